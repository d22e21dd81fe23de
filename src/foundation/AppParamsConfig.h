#pragma once
// The program's settings: the four sections of "viroZevid.ini", the work folders of
// this process, the external tools, identity facts and the parsed command line.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KalvexIniConf.h"
#include "setup_cliParams.h"

namespace gw {

// A persistent value of a section: field F<Name>, getter Name(), setter SetName().
#define GW_INI_VALUE(Type, Name)                 \
 public:                                         \
  const Type& Name() const { return F##Name; }   \
  void Set##Name(const Type& v) { F##Name = v; } \
                                                 \
 private:                                        \
  Type F##Name {}

class TZXTCommunicationIni : public TKalvexIni {
 public:
  TZXTCommunicationIni();
  std::vector<std::string> SecretKeys() const override { return {"ssh_pw"}; }
  // 1 for exactly "RTS/CTS", else 0.
  std::int32_t FlowControlIndex() const;
  // 1 for exactly "Odd", 2 for exactly "Even", else 0.
  std::int32_t ParityIndex() const;

  GW_INI_VALUE(std::int32_t, PortNumber);
  GW_INI_VALUE(std::int32_t, BaudRate);
  GW_INI_VALUE(std::string, Parity);
  GW_INI_VALUE(std::string, FlowControl);
  GW_INI_VALUE(std::int32_t, CommunicationDelay);
  GW_INI_VALUE(std::int32_t, LinkAddress);
  GW_INI_VALUE(std::int32_t, ASDUAddress);
  GW_INI_VALUE(std::int32_t, ASDUAddressLength);
  GW_INI_VALUE(std::int32_t, ObjectAddressLength);
  GW_INI_VALUE(bool, UseSerial);
  GW_INI_VALUE(bool, UseNetwork);
  GW_INI_VALUE(std::string, NetworkIP);
  GW_INI_VALUE(std::int32_t, NetworkPort);
  GW_INI_VALUE(std::int32_t, NetworkIEC);
  GW_INI_VALUE(bool, VU6USBInterface);
  GW_INI_VALUE(bool, UseSSH);
  GW_INI_VALUE(std::string, ssh_ip);
  GW_INI_VALUE(std::string, ssh_user);
  GW_INI_VALUE(std::string, ssh_ip_list);
  // The devices' factory SSH password, given by the installation; empty by default.
  GW_INI_VALUE(std::string, ssh_pw);
};

class TZXTOptionsIni : public TKalvexIni {
 public:
  // There is no system list or decimal separator to ask here: fixed values.
  static constexpr char DefaultListSeparator = ';';
  static constexpr char DefaultDecimalSeparator = '.';

  TZXTOptionsIni();
  char sysListSeparator() const { return DefaultListSeparator; }
  char sysDecimalSeparator() const { return DefaultDecimalSeparator; }

  GW_INI_VALUE(char, ListSeparator);
  GW_INI_VALUE(char, DecimalSeparator);
  GW_INI_VALUE(std::string, TempFolder);
  GW_INI_VALUE(std::string, BackupFolder);
  GW_INI_VALUE(std::string, TemplateFolder);
  GW_INI_VALUE(std::string, CacheFolder);
  GW_INI_VALUE(std::int32_t, AutoSaveInterval);
  GW_INI_VALUE(bool, BackupEnabled);
  GW_INI_VALUE(bool, AutoCheckUpdates);
  // The SIM PIN of the default modem chat scripts (and the hint in a SIM settings file
  // without a PIN), and that of the VMX53 board's script.
  GW_INI_VALUE(std::string, SIMDefaultPIN);
  GW_INI_VALUE(std::string, VMX53SIMDefaultPIN);
  // The interpreter that runs the outside PLC editor; "$APP" is the program's folder.
  GW_INI_VALUE(std::string, PLCEditorInterpreter);
};

class TZXTInternalIni : public TKalvexIni {
 public:
  TZXTInternalIni();
  GW_INI_VALUE(bool, AutoInternalTab);
};

class TZXTExperimentalIni : public TKalvexIni {
 public:
  TZXTExperimentalIni();
  GW_INI_VALUE(bool, XML_AO_Filter);
};

#undef GW_INI_VALUE

// What the settings take from the platform at start; tests give their own.
struct TSettingsStartup {
  std::string exeName;     // full path of the program
  std::string workingDir;  // current folder at start
  std::string tempDir;     // the user's private temporary folder, "/" at the end
  std::string configDir;   // per-user settings folder, used when the program's folder is not writable
  std::string searchPath;  // the system path list for the tools
  std::vector<std::string> args;  // arguments 1..N
  std::int64_t pid = 0;
  std::string userName;
  std::string computerName;
  std::optional<bool> exeDirWritable;  // unset: ask the file system

  static TSettingsStartup FromPlatform(const std::vector<std::string>& args);
};

class TSettings {
 public:
  static constexpr const char* IniName = "viroZevid.ini";

  // The single instance; the first call creates it from the platform and the arguments
  // given to SetProgramArguments, then runs Load and Load2.
  static TSettings& Instance();
  static void SetProgramArguments(const std::vector<std::string>& args);
  // Replaces the single instance (tests); null frees it.
  static void SetInstance(std::unique_ptr<TSettings> s);

  // Computes the start-up values, creates the sections and parses the command line;
  // reads no file.
  explicit TSettings(const TSettingsStartup& start);
  ~TSettings();
  TSettings(const TSettings&) = delete;
  TSettings& operator=(const TSettings&) = delete;

  // Loads the four sections in the order Communication, Options, Internal, Experimental.
  void Load();
  // What the last Load refused of the file's values (and kept the default of); empty when nothing.
  const std::string& LoadProblem() const { return FLoadProblem; }
  // Computes the folders and reads the tool digest list.
  void Load2();
  // Saves the four sections in the same order; keys it does not know stay in the file.
  void SaveINI();

  TZXTCommunicationIni& Communication() { return *FCommunication; }
  TZXTOptionsIni& Options() { return *FOptions; }
  TZXTInternalIni& Internal() { return *FInternal; }
  TZXTExperimentalIni& Experiment() { return *FExperiment; }
  TZXT_CLIparams& cmd() { return *Fcmd; }
  TIniFile& IniFile() { return *FIniFile; }
  const TZXTCommunicationIni& Communication() const { return *FCommunication; }
  const TZXTOptionsIni& Options() const { return *FOptions; }
  const TZXTInternalIni& Internal() const { return *FInternal; }
  const TZXTExperimentalIni& Experiment() const { return *FExperiment; }
  const TZXT_CLIparams& cmd() const { return *Fcmd; }

  const std::string& exeName() const { return FexeName; }
  const std::string& ExeDir() const { return FExeDir; }
  const std::string& WorkingDir() const { return FWorkingDir; }
  const std::string& WinTempDir() const { return FWinTempDir; }
  const std::string& IniFilename() const { return FIniFilename; }
  const std::string& IDString() const { return FIDString; }
  const std::string& KalvexTempFolder() const { return FKalvexTempFolder; }
  const std::string& TempOpenFolder() const { return FTempOpenFolder; }
  const std::string& TempSaveFolder() const { return FTempSaveFolder; }
  const std::string& TempRWFolder() const { return FTempRWFolder; }
  const std::string& KalvexBackupFolder() const { return FKalvexBackupFolder; }
  const std::string& TemplateDir() const { return FTemplateDir; }
  const std::string& TemplateDirBuiltIn() const { return FTemplateDirBuiltIn; }
  const std::string& CacheFolder() const { return FCacheFolder; }
  // The Options setting PLCEditorInterpreter with "$TEMP" and "$APP" expanded.
  std::string PLCEditorInterpreter() const { return ExpandFolder(FOptions->PLCEditorInterpreter()); }
  const std::string& FileVersion() const { return FFileVersion; }
  const std::string& build() const { return Fbuild; }
  const std::string& FilePlatform() const { return FFilePlatform; }
  const std::string& UserName() const { return FUserName; }
  const std::string& ComputerNetName() const { return FComputerNetName; }

  // Tool paths, resolved on first read (empty when the tool is not found).
  const std::string& PlinkPath();
  const std::string& PscpPath();
  const std::string& PuttyPath();
  const std::string& a7zPath();
  // The search for one of "plink", "pscp", "putty", "a7z" (not cached).
  std::string ResolveToolPath(const std::string& tool) const;

  const std::vector<std::string>& zxtBuildList();
  const std::vector<std::string>& QB5ErrorList();
  const std::vector<std::string>& InfoList() const { return FInfoList; }

  // The command line's value when given, else the section's.
  std::string ssh_ip() const;
  std::string ssh_user() const;
  const std::string& ssh_pw() const { return Fcmd->ssh_pw(); }
  bool UseSSH() const;

  // Folder expansion: first "$TEMP" and first "$APP" replaced, "\" read as "/",
  // doubled "/" collapsed.
  std::string ExpandFolder(const std::string& s) const;

  // Kept to their first 256 and 255 characters.
  void SetComputerNetName(const std::string& v);
  void SetExeName(const std::string& v) { FexeName = v; }
  void SetFileVersion(const std::string& v);
  void SetPlatform(const std::string& v) { FFilePlatform = v; }
  void SetUserName(const std::string& v);

 private:
  std::unique_ptr<TZXTCommunicationIni> FCommunication;
  std::unique_ptr<TZXTOptionsIni> FOptions;
  std::unique_ptr<TZXTInternalIni> FInternal;
  std::unique_ptr<TZXTExperimentalIni> FExperiment;
  std::unique_ptr<TZXT_CLIparams> Fcmd;
  std::unique_ptr<TIniFile> FIniFile;

  std::string FexeName, FExeDir, FWorkingDir, FWinTempDir, FIniFilename, FIDString;
  std::string FKalvexTempFolder, FTempOpenFolder, FTempSaveFolder, FTempRWFolder, FKalvexBackupFolder;
  std::string FTemplateDir, FTemplateDirBuiltIn, FCacheFolder;
  std::string FFileVersion, Fbuild, FFilePlatform = "Win64", FUserName, FComputerNetName;
  std::string FSearchPath, FLoadProblem;
  const std::string& CachedToolPath(std::optional<std::string>& slot, const char* tool);
  std::optional<std::string> FPlinkPath, FPscpPath, FPuttyPath, Fa7zPath;
  std::optional<std::vector<std::string>> FzxtBuildList, FQB5ErrorList;
  std::vector<std::string> FInfoList;
};

}  // namespace gw
