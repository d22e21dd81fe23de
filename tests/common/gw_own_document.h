#pragma once
// A test's own document registered in place of the main window's (RegisterMainAccess).
#include "setup_ConfLoaderSaver.h"
#include "setup_MainAccess.h"
#include "setup_data.h"

namespace gw::test {

struct OwnDocument : TMainAccess {
  TGWSetupData doc;
  TConfLoaderSaver ls;
  TMainform_qb5* MainForm() override { return nullptr; }
  TGWSetupData* ZXTData() override { return &doc; }
  TConfLoaderSaver* ZXTDataLS() override { return &ls; }
  TLinuxConfFrame* LinuxConfFrame1() override { return nullptr; }
};

}  // namespace gw::test
