#pragma once
// Access to what the main window holds, for the windows of other folders: its document,
// its loader/saver, the document's Linux side and the "Conf" tab's frame. The main window
// registers itself; the first call made before it exists creates it through the factory
// the program installs. Callers ask at the point of use: the document can be replaced.
#include <functional>

namespace gw {

class TMainform_qb5;
class TGWSetupData;
class TConfLoaderSaver;
class TLinuxConf;
class TLinuxConfFrame;

class TMainAccess {
 public:
  virtual ~TMainAccess() = default;
  virtual TMainform_qb5* MainForm() = 0;
  virtual TGWSetupData* ZXTData() = 0;
  virtual TConfLoaderSaver* ZXTDataLS() = 0;
  virtual TLinuxConfFrame* LinuxConfFrame1() = 0;
};

// The window (or a test's stand-in) that answers; none unregisters it.
void RegisterMainAccess(TMainAccess* access);
void UnregisterMainAccess(TMainAccess* access);
// Makes the main window, which registers itself; installed by the program.
void SetMainFormFactory(std::function<void()> factory);

TMainform_qb5* MainConfigForm();
// Whether the main window exists; asks without making it.
bool MainConfigFormMade();
TGWSetupData* MainConfigData();
TConfLoaderSaver* MainConfigLoaderSaver();
TLinuxConf* MainLinuxConf();
TLinuxConfFrame* MainLinuxConfFrame();

}  // namespace gw
