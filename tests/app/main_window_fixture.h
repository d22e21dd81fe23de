#pragma once
// The main window's tests: no real file dialog, every modal window accepted, and on the way
// out nothing left to ask and every form gone.
#include <gtest/gtest.h>

#include <QDialog>

#include "gw_qt_test_support.h"
#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_fileDialogs.h"
#include "setup_forms.h"
#include "setup_main.h"
#include "setup_startup.h"

namespace gw::test {

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QtApp();
    SetFileDialogRunner([](TFileDialogRequest&) { return std::string(); });
    InstallMainFormFactory();
    FOldRunner = SetModalRunner([](QDialog&) { return int(QDialog::Accepted); });
  }
  void TearDown() override {
    SetModalRunner(std::move(FOldRunner));
    SetFileDialogRunner({});
    if (TMainform_qb5* m = MainConfigForm()) m->ZXTData()->confSaved();
    DestroyForms();
    DestroyMainForm();
  }

 private:
  TModalRunner FOldRunner;
};

}  // namespace gw::test
