#include "AppParamsConfig.h"

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>

#include "gw_text.h"
#include "setup_fileFunctions.h"
#include "setup_resources.h"

#ifndef GW_VERSION_TEXT
#define GW_VERSION_TEXT "0.0.0.0"
#endif

namespace fs = std::filesystem;

namespace gw {

TZXTCommunicationIni::TZXTCommunicationIni() : TKalvexIni("Communication") {
  AddInteger("PortNumber", FPortNumber, 1);
  AddInteger("BaudRate", FBaudRate, 9600);
  AddString("Parity", FParity, "None");
  AddString("FlowControl", FFlowControl, "None");
  AddInteger("CommunicationDelay", FCommunicationDelay, 1);
  AddInteger("LinkAddress", FLinkAddress, 1);
  AddInteger("ASDUAddress", FASDUAddress, 1);
  AddInteger("ASDUAddressLength", FASDUAddressLength, 2);
  AddInteger("ObjectAddressLength", FObjectAddressLength, 2);
  AddBoolean("UseSerial", FUseSerial, false);
  AddBoolean("UseNetwork", FUseNetwork, false);
  AddString("NetworkIP", FNetworkIP, "");
  AddInteger("NetworkPort", FNetworkPort, 2404);
  AddInteger("NetworkIEC", FNetworkIEC, 101);
  AddBoolean("VU6USBInterface", FVU6USBInterface, false);
  AddBoolean("UseSSH", FUseSSH, true);
  AddString("ssh_ip", Fssh_ip, "");
  AddString("ssh_user", Fssh_user, "kalvex");
  AddString("ssh_ip_list", Fssh_ip_list, "192.168.0.111");
  AddString("ssh_pw", Fssh_pw, "");
}

std::int32_t TZXTCommunicationIni::FlowControlIndex() const { return FFlowControl == "RTS/CTS" ? 1 : 0; }

std::int32_t TZXTCommunicationIni::ParityIndex() const {
  if (FParity == "Odd") return 1;
  if (FParity == "Even") return 2;
  return 0;
}

TZXTOptionsIni::TZXTOptionsIni() : TKalvexIni("Options") {
  AddChar("ListSeparator", FListSeparator, DefaultListSeparator);
  AddChar("DecimalSeparator", FDecimalSeparator, DefaultDecimalSeparator);
  AddString("TempFolder", FTempFolder, "$TEMP/RuriruRAD/");
  AddString("BackupFolder", FBackupFolder, "$TEMP/RuriruRAD/backup/");
  AddString("TemplateFolder", FTemplateFolder, "$APP/templates/");
  AddString("CacheFolder", FCacheFolder, "");
  AddInteger("AutoSaveInterval", FAutoSaveInterval, 0);
  AddBoolean("BackupEnabled", FBackupEnabled, false);
  AddBoolean("AutoCheckUpdates", FAutoCheckUpdates, true);
  AddString("SIMDefaultPIN", FSIMDefaultPIN, "7391");
  AddString("VMX53SIMDefaultPIN", FVMX53SIMDefaultPIN, "9738");
  AddString("PLCEditorInterpreter", FPLCEditorInterpreter, "/usr/bin/python3");
}

TZXTInternalIni::TZXTInternalIni() : TKalvexIni("Internal") { AddBoolean("AutoInternalTab", FAutoInternalTab, false); }

TZXTExperimentalIni::TZXTExperimentalIni() : TKalvexIni("Experimental") {
  AddBoolean("XML_AO_Filter", FXML_AO_Filter, false);
}

TSettingsStartup TSettingsStartup::FromPlatform(const std::vector<std::string>& args) {
  TSettingsStartup s;
  std::error_code ec;
  s.exeName = fs::read_symlink("/proc/self/exe", ec).string();
  s.workingDir = fs::current_path(ec).string();
  s.tempDir = GetTempDir();
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  std::string base;
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    if (home && home[0] == '/') {
      base = home;
    } else if (const passwd* pw = ::getpwuid(::geteuid())) {
      base = pw->pw_dir;
    }
    base += "/.config";
  }
  s.configDir = CollapseDoubleSlashes(base + "/vanko-gw-configurator/");
  const char* path = std::getenv("PATH");
  s.searchPath = path ? path : "";
  s.args = args;
  s.pid = ::getpid();
  if (const passwd* pw = ::getpwuid(::geteuid())) s.userName = pw->pw_name;
  char host[257] = {};
  if (::gethostname(host, sizeof host - 1) == 0) s.computerName = host;
  return s;
}

namespace {

std::vector<std::string>& ProgramArgs() {
  static std::vector<std::string> args;
  return args;
}

std::unique_ptr<TSettings>& InstanceSlot() {
  static std::unique_ptr<TSettings> s;
  return s;
}

std::string ReplaceFirst(const std::string& s, const std::string& from, const std::string& to) {
  std::size_t p = s.find(from);
  if (p == std::string::npos) return s;
  return s.substr(0, p) + to + s.substr(p + from.size());
}

// The first n characters (UTF-16 code units, a pair never split) of a UTF-8 text.
std::string LeftChars(const std::string& s, std::size_t n) {
  if (s.size() <= n) return s;
  std::u16string w = Utf8ToUtf16(s);
  if (w.size() <= n) return s;
  w.resize(n);
  if (w.back() >= 0xD800 && w.back() <= 0xDBFF) w.pop_back();
  return Utf16ToUtf8(w);
}

// The empty work folders ("g<pid>") of runs that were killed before they could remove
// their own: their process is gone. A folder with something left in it stays.
void RemoveStaleWorkFolders(const std::string& base) {
  for (const char* kind : {"Open", "Save", "RW"}) {
    std::error_code ec;
    const fs::path folder = fs::path(base) / kind;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const std::string name = it->path().filename().string();
      long pid = 0;
      const char* last = name.data() + name.size();
      if (name.size() < 2 || name[0] != 'g') continue;
      const auto r = std::from_chars(name.data() + 1, last, pid);
      if (r.ec != std::errc() || r.ptr != last || pid <= 0 || pid == ::getpid()) continue;
      if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
      struct stat st {};
      if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
      ::rmdir(it->path().c_str());  // only when empty
    }
  }
}

}  // namespace

TSettings& TSettings::Instance() {
  auto& slot = InstanceSlot();
  if (!slot) {
    slot = std::make_unique<TSettings>(TSettingsStartup::FromPlatform(ProgramArgs()));
    slot->Load();
    slot->Load2();
  }
  return *slot;
}

void TSettings::SetProgramArguments(const std::vector<std::string>& args) { ProgramArgs() = args; }

void TSettings::SetInstance(std::unique_ptr<TSettings> s) { InstanceSlot() = std::move(s); }

TSettings::TSettings(const TSettingsStartup& start) {
  FexeName = start.exeName;
  FExeDir = fs::path(FexeName).parent_path().string();
  if (FExeDir.empty() || FExeDir.back() != '/') FExeDir += '/';
  FWorkingDir = start.workingDir;
  FWinTempDir = start.tempDir;
  if (FWinTempDir.empty() || FWinTempDir.back() != '/') FWinTempDir += '/';
  bool writable = start.exeDirWritable.has_value() ? *start.exeDirWritable : ::access(FExeDir.c_str(), W_OK) == 0;
  // Under a read-only program folder the user's own file is written, and the program
  // folder's file, when there is one, gives the installation's defaults beneath it.
  std::string installIni;
  if (writable) {
    FIniFilename = FExeDir + IniName;
  } else {
    std::string dir = start.configDir;
    if (dir.empty() || dir.back() != '/') dir += '/';
    ForceDirectory(dir);
    FIniFilename = dir + IniName;
    installIni = FExeDir + IniName;
  }
  SetFileVersion(GW_VERSION_TEXT);
  SetUserName(start.userName);
  SetComputerNetName(start.computerName);
  FIDString = std::to_string(start.pid).insert(0, 1, 'g');
  FSearchPath = start.searchPath;

  FCommunication = std::make_unique<TZXTCommunicationIni>();
  FOptions = std::make_unique<TZXTOptionsIni>();
  FInternal = std::make_unique<TZXTInternalIni>();
  FExperiment = std::make_unique<TZXTExperimentalIni>();
  Fcmd = std::make_unique<TZXT_CLIparams>(start.args);
  FIniFile = std::make_unique<TIniFile>(FIniFilename, installIni);
  FIniFile->SetSecretKeys(FCommunication->SecretKeys());
  for (TKalvexIni* s : std::initializer_list<TKalvexIni*>{FCommunication.get(), FOptions.get(), FInternal.get(),
                                                           FExperiment.get()})
    s->SetIniFile(FIniFile.get());
}

TSettings::~TSettings() {
  // This process's work folders go when empty; anything left in them stays for a look.
  std::error_code ec;
  for (const auto* f : {&FTempOpenFolder, &FTempSaveFolder, &FTempRWFolder})
    if (!f->empty()) fs::remove(*f, ec);
}

void TSettings::Load() {
  // The file is read once for all four sections.
  const auto snap = FIniFile->Snapshot();
  FCommunication->TIniConfiguration::Load(*snap);
  FOptions->TIniConfiguration::Load(*snap);
  // The options dialog refuses one character for both separators; a hand-edited file
  // that has it gets the defaults, as a CSV file could not be read back otherwise.
  FLoadProblem.clear();
  if (FOptions->ListSeparator() == FOptions->DecimalSeparator()) {
    FLoadProblem = "[Options] ListSeparator and DecimalSeparator are both code " +
                   std::to_string(static_cast<unsigned char>(FOptions->ListSeparator())) + ": the defaults \"" +
                   TZXTOptionsIni::DefaultListSeparator + "\" and \"" + TZXTOptionsIni::DefaultDecimalSeparator +
                   "\" are used";
    FOptions->SetListSeparator(TZXTOptionsIni::DefaultListSeparator);
    FOptions->SetDecimalSeparator(TZXTOptionsIni::DefaultDecimalSeparator);
  }
  FInternal->TIniConfiguration::Load(*snap);
  FExperiment->TIniConfiguration::Load(*snap);
  Fcmd->ApplyDefaultPassword(FCommunication->ssh_pw());
}

std::string TSettings::ExpandFolder(const std::string& s) const {
  std::string r = ReplaceFirst(s, "$TEMP", FWinTempDir);
  r = ReplaceFirst(r, "$APP", FExeDir);
  // A setting written on the older platform uses "\" between folders.
  r = StringReplaceAll(r, "\\", "/");
  return CollapseDoubleSlashes(r);
}

void TSettings::Load2() {
  std::string base = FOptions->TempFolder();
  if (base.empty()) base = FWinTempDir + "/Kalvex/";
  FKalvexTempFolder = ExpandFolder(base);
  FTempOpenFolder = CollapseDoubleSlashes(FKalvexTempFolder + "/Open/" + FIDString + "/");
  FTempSaveFolder = CollapseDoubleSlashes(FKalvexTempFolder + "/Save/" + FIDString + "/");
  FTempRWFolder = CollapseDoubleSlashes(FKalvexTempFolder + "/RW/" + FIDString + "/");
  FKalvexBackupFolder = ExpandFolder(FOptions->BackupFolder());
  FTemplateDir = ExpandFolder(FOptions->TemplateFolder());
  FTemplateDirBuiltIn = ExpandFolder(FKalvexTempFolder + "/templates");
  FCacheFolder = ExpandFolder(FOptions->CacheFolder());
  RemoveStaleWorkFolders(FKalvexTempFolder);
  // The work folders are private to the user, even under a shared base.
  for (const auto* f : {&FTempOpenFolder, &FTempSaveFolder, &FTempRWFolder}) {
    ForceDirectory(*f);
    AddDeletableRoot(*f);
  }
  AddDeletableRoot(FTemplateDirBuiltIn);
  FInfoList.clear();
  LoadResourceLines("INFO", "EXE", FInfoList);
}

void TSettings::SaveINI() {
  // One replace of the file for all four sections.
  std::vector<TIniWrite> writes;
  FCommunication->CollectWrites(writes);
  FOptions->CollectWrites(writes);
  FInternal->CollectWrites(writes);
  FExperiment->CollectWrites(writes);
  FIniFile->WriteStrings(writes);
}

void TSettings::SetComputerNetName(const std::string& v) { FComputerNetName = LeftChars(v, 256); }

void TSettings::SetUserName(const std::string& v) { FUserName = LeftChars(v, 255); }

void TSettings::SetFileVersion(const std::string& v) {
  std::vector<std::string> parts = SplitString(v, ".");
  while (parts.size() < 4) parts.emplace_back("0");
  std::string text;
  for (std::size_t i = 0; i < 4; ++i) {
    if (i) text += '.';
    text += std::to_string(StrToIntDef(parts[i], 0));
  }
  FFileVersion = text;
  Fbuild = std::to_string(StrToIntDef(parts[3], 0));
}

std::string TSettings::ResolveToolPath(const std::string& tool) const {
  TToolSearch search{FIniFile->ReadString("Options", tool, "FILE NOT FOUND"), FExeDir, FSearchPath};
  return gw::ResolveToolPath(tool, search);
}

// Tools are looked up once per run: the search touches the disk.
const std::string& TSettings::CachedToolPath(std::optional<std::string>& slot, const char* tool) {
  if (!slot) slot = ResolveToolPath(tool);
  return *slot;
}

const std::string& TSettings::PlinkPath() { return CachedToolPath(FPlinkPath, "plink"); }

const std::string& TSettings::PscpPath() { return CachedToolPath(FPscpPath, "pscp"); }

const std::string& TSettings::PuttyPath() { return CachedToolPath(FPuttyPath, "putty"); }

const std::string& TSettings::a7zPath() { return CachedToolPath(Fa7zPath, "a7z"); }

const std::vector<std::string>& TSettings::zxtBuildList() {
  if (!FzxtBuildList) {
    FzxtBuildList.emplace();
    LoadResourceLines("ZXTBUILDS", "A", *FzxtBuildList);
  }
  return *FzxtBuildList;
}

const std::vector<std::string>& TSettings::QB5ErrorList() {
  if (!FQB5ErrorList) {
    FQB5ErrorList.emplace();
    LoadResourceLines("QB5ERRORS", "A", *FQB5ErrorList);
  }
  return *FQB5ErrorList;
}

std::string TSettings::ssh_ip() const {
  return Fcmd->ssh_ip().empty() ? FCommunication->ssh_ip() : Fcmd->ssh_ip();
}

std::string TSettings::ssh_user() const {
  return Fcmd->ssh_user().empty() ? FCommunication->ssh_user() : Fcmd->ssh_user();
}

bool TSettings::UseSSH() const { return FCommunication->UseSSH() && !ssh_ip().empty(); }

}  // namespace gw
