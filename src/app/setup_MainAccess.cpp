/*
 * Holds the one registered main window access and forwards every getter to it, creating the window
 * on first need.
 */
#include "setup_MainAccess.h"

#include "gw_error.h"
#include "setup_data.h"

namespace gw {

namespace {
TMainAccess* gAccess = nullptr;
std::function<void()> gFactory;

TMainAccess& Access() {
  // The factory must end up calling RegisterMainAccess, since only gAccess is looked at
  // afterwards; otherwise the caller gets the Error.
  if (!gAccess && gFactory) gFactory();
  if (!gAccess) throw Error("There is no main window");
  return *gAccess;
}
}  // namespace

void RegisterMainAccess(TMainAccess* access) { gAccess = access; }

// Clears only its own registration, so an old window that goes late does not remove its successor.
void UnregisterMainAccess(TMainAccess* access) {
  if (gAccess == access) gAccess = nullptr;
}

void SetMainFormFactory(std::function<void()> factory) { gFactory = std::move(factory); }

TMainform_qb5* MainConfigForm() { return Access().MainForm(); }
bool MainConfigFormMade() { return gAccess != nullptr; }
TGWSetupData* MainConfigData() { return Access().ZXTData(); }
TConfLoaderSaver* MainConfigLoaderSaver() { return Access().ZXTDataLS(); }
// Needs a document: the pointer is dereferenced here.
TLinuxConf* MainLinuxConf() { return &MainConfigData()->LinuxConf(); }
TLinuxConfFrame* MainLinuxConfFrame() { return Access().LinuxConfFrame1(); }

}  // namespace gw
