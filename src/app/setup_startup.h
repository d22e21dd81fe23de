#pragma once
// Start-up of the windowed program: the main window made on first use, the launcher,
// and the command line's actions carried out once the launcher shows.
#include <string>

namespace gw {

class TZXT_CLIparams;
class TLauncherForm;

// The main window is made by the first accessor call and ended by DestroyMainForm.
void InstallMainFormFactory();
void DestroyMainForm();
// The command line's product, file and developer mode applied to the main window.
void RunCommandLineActions(const TZXT_CLIparams& cmd);
// The whole windowed run; its exit status.
int RunGUI(int& argc, char** argv, const TZXT_CLIparams& cmd);

}  // namespace gw
