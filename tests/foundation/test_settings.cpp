/*
 * Checks the settings object from start to save: defaults, the layering of settings files, folder
 * expansion, login and tool lookup, and what ends up on disk. Most tests prepare an Install,
 * adjust its start values or write a settings file, and only then call make(), because that is
 * when the files are read. Saved values are checked through a further make() or by reading the
 * file directly. Some tests fork real processes to cover simultaneous saves and folders left by
 * ended runs.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "AppParamsConfig.h"
#include "gw_text.h"
#include "test_fixture_dir.h"

namespace fs = std::filesystem;

namespace gw {
namespace {

using test::ScratchDir;

// A program installed in <scratch>/app with its temporary folder <scratch>/tmp/.
struct Install {
  // The fixed pid and names make derived values predictable, for example the folder name g4242.
  // The configuration folder is only named here and not created, so a test can tell whether the
  // settings code creates it.
  explicit Install(const std::string& tag) : dir(tag) {
    fs::create_directories(dir.path() + "app");
    fs::create_directories(dir.path() + "tmp");
    start.exeName = dir.path() + "app/gwconf";
    start.workingDir = dir.path();
    start.tempDir = dir.path() + "tmp/";
    start.configDir = dir.path() + "config/vanko-gw-configurator/";
    start.pid = 4242;
    start.userName = "tester";
    start.computerName = "bench";
  }
  // Each call builds a fresh object from the same start values, so a second call stands for the
  // next program start and sees whatever the files hold by then.
  std::unique_ptr<TSettings> make() {
    auto s = std::make_unique<TSettings>(start);
    s->Load();
    s->Load2();
    return s;
  }
  // With a writable program folder this is the file that gets saved. With exeDirWritable set to
  // false it becomes the installation's file, which is read for defaults and not written.
  std::string ini() const { return dir.path() + "app/viroZevid.ini"; }
  ScratchDir dir;
  TSettingsStartup start;
};

TEST(Settings, DefaultsOfEverySection) {
  Install in("setdef");
  auto s = in.make();
  auto& c = s->Communication();
  EXPECT_EQ(c.PortNumber(), 1);
  EXPECT_EQ(c.BaudRate(), 9600);
  EXPECT_EQ(c.Parity(), "None");
  EXPECT_EQ(c.FlowControl(), "None");
  EXPECT_EQ(c.CommunicationDelay(), 1);
  EXPECT_EQ(c.LinkAddress(), 1);
  EXPECT_EQ(c.ASDUAddress(), 1);
  EXPECT_EQ(c.ASDUAddressLength(), 2);
  EXPECT_EQ(c.ObjectAddressLength(), 2);
  EXPECT_FALSE(c.UseSerial());
  EXPECT_FALSE(c.UseNetwork());
  EXPECT_EQ(c.NetworkIP(), "");
  EXPECT_EQ(c.NetworkPort(), 2404);
  EXPECT_EQ(c.NetworkIEC(), 101);
  EXPECT_FALSE(c.VU6USBInterface());
  EXPECT_TRUE(c.UseSSH());
  EXPECT_EQ(c.ssh_ip(), "");
  EXPECT_EQ(c.ssh_user(), "kalvex");
  EXPECT_EQ(c.ssh_ip_list(), "192.168.0.111");
  EXPECT_EQ(c.ssh_pw(), "");  // no password is built in
  auto& o = s->Options();
  EXPECT_EQ(o.ListSeparator(), ';');
  EXPECT_EQ(o.DecimalSeparator(), '.');
  // The section returns folders as stored, with $TEMP and $APP still in place. Expansion happens
  // in the getters of TSettings, such as KalvexTempFolder().
  EXPECT_EQ(o.TempFolder(), "$TEMP/RuriruRAD/");
  EXPECT_EQ(o.BackupFolder(), "$TEMP/RuriruRAD/backup/");
  EXPECT_EQ(o.TemplateFolder(), "$APP/templates/");
  EXPECT_EQ(o.CacheFolder(), "");
  EXPECT_EQ(o.AutoSaveInterval(), 0);
  EXPECT_FALSE(o.BackupEnabled());
  EXPECT_TRUE(o.AutoCheckUpdates());
  // The SIM PINs of the default modem chat scripts.
  EXPECT_EQ(o.SIMDefaultPIN(), "7391");
  EXPECT_EQ(o.VMX53SIMDefaultPIN(), "9738");
  EXPECT_EQ(o.PLCEditorInterpreter(), "/usr/bin/python3");
  EXPECT_FALSE(s->Internal().AutoInternalTab());
  EXPECT_FALSE(s->Experiment().XML_AO_Filter());
  EXPECT_EQ(s->ssh_pw(), "");
  EXPECT_FALSE(fs::exists(in.ini()));  // loading writes nothing
}

// The whole file is compared, which fixes the format: sections in a set order with a blank line
// between them, keys sorted without regard to case, and booleans written as True or False. That
// sorting puts ssh_user between PortNumber and UseNetwork.
TEST(Settings, SaveWritesEverySectionAndRoundTrips) {
  Install in("setsave");
  {
    auto s = in.make();
    s->SaveINI();
  }
  const std::string text = ScratchDir::read(in.ini());
  EXPECT_EQ(text,
            "[Communication]\nASDUAddress=1\nASDUAddressLength=2\nBaudRate=9600\nCommunicationDelay=1\n"
            "FlowControl=None\nLinkAddress=1\nNetworkIEC=101\nNetworkIP=\nNetworkPort=2404\nObjectAddressLength=2\n"
            "Parity=None\nPortNumber=1\nssh_ip=\nssh_ip_list=192.168.0.111\nssh_pw=\nssh_user=kalvex\nUseNetwork=False\n"
            "UseSerial=False\nUseSSH=True\nVU6USBInterface=False\n\n"
            "[Options]\nAutoCheckUpdates=True\nAutoSaveInterval=0\nBackupEnabled=False\n"
            "BackupFolder=$TEMP/RuriruRAD/backup/\nCacheFolder=\nDecimalSeparator=.\nListSeparator=;\n"
            "PLCEditorInterpreter=/usr/bin/python3\nSIMDefaultPIN=7391\nTempFolder=$TEMP/RuriruRAD/\nTemplateFolder=$APP/templates/\n"
            "VMX53SIMDefaultPIN=9738\n\n"
            "[Internal]\nAutoInternalTab=False\n\n[Experimental]\nXML_AO_Filter=False\n");
  {
    // The block destroys this object before the next one loads, so the values checked below can
    // have come only from the file.
    auto s = in.make();
    s->Communication().SetBaudRate(115200);
    s->Communication().SetParity("Even");
    s->Communication().SetUseSSH(false);
    // Two characters: one for both is refused on read.
    s->Options().SetListSeparator('|');
    s->Options().SetDecimalSeparator(',');
    s->Options().SetCacheFolder("/var/cache/gw");
    s->Internal().SetAutoInternalTab(true);
    s->Experiment().SetXML_AO_Filter(true);
    s->SaveINI();
  }
  auto r = in.make();
  EXPECT_EQ(r->Communication().BaudRate(), 115200);
  // "Even" is the third parity choice, counted from zero.
  EXPECT_EQ(r->Communication().ParityIndex(), 2);
  EXPECT_FALSE(r->Communication().UseSSH());
  EXPECT_EQ(r->Options().ListSeparator(), '|');
  EXPECT_EQ(r->Options().DecimalSeparator(), ',');
  EXPECT_EQ(r->CacheFolder(), "/var/cache/gw");
  EXPECT_TRUE(r->Internal().AutoInternalTab());
  EXPECT_TRUE(r->Experiment().XML_AO_Filter());
}

TEST(Settings, SaveKeepsUnknownAndToolKeys) {
  Install in("setkeep");
  // The file mixes a tool key, an unknown key and a foreign section with one known setting. A save
  // has to merge into such a file instead of rewriting it from the known settings alone.
  in.dir.write("app/viroZevid.ini",
               "[Options]\nplink=/opt/putty/plink\nListSeparator=;\nSomethingNew=1\n[Mine]\nx=y\n");
  auto s = in.make();
  EXPECT_EQ(s->Options().ListSeparator(), ';');
  s->SaveINI();
  TIniFile ini(in.ini());
  EXPECT_EQ(ini.ReadString("Options", "plink", ""), "/opt/putty/plink");
  EXPECT_EQ(ini.ReadString("Options", "SomethingNew", ""), "1");
  EXPECT_EQ(ini.ReadString("Mine", "x", ""), "y");
  // Tool paths are not among the settings a save writes out: plink stays because it was there, and
  // a7z is not added.
  EXPECT_FALSE(ini.ValueExists("Options", "a7z"));
  // The value is a lone semicolon, so the reader must not take it for the start of a comment.
  EXPECT_EQ(ini.ReadString("Options", "ListSeparator", ""), ";");
}

TEST(Settings, FolderLayoutWithoutIni) {
  Install in("setfold");
  auto s = in.make();
  const std::string tmp = in.start.tempDir;
  const std::string app = in.dir.path() + "app/";
  EXPECT_EQ(s->ExeDir(), app);
  EXPECT_EQ(s->WinTempDir(), tmp);
  EXPECT_EQ(s->IniFilename(), app + "viroZevid.ini");
  // The process id gives each running program its own subfolder below Open, Save and RW, so two
  // instances do not share work files.
  EXPECT_EQ(s->IDString(), "g4242");
  EXPECT_EQ(s->KalvexTempFolder(), tmp + "RuriruRAD/");
  EXPECT_EQ(s->TempOpenFolder(), tmp + "RuriruRAD/Open/g4242/");
  EXPECT_EQ(s->TempSaveFolder(), tmp + "RuriruRAD/Save/g4242/");
  EXPECT_EQ(s->TempRWFolder(), tmp + "RuriruRAD/RW/g4242/");
  EXPECT_EQ(s->KalvexBackupFolder(), tmp + "RuriruRAD/backup/");
  EXPECT_EQ(s->TemplateDir(), app + "templates/");
  // Unlike the other folders here, this one comes without a trailing slash; code that appends a
  // file name has to add it.
  EXPECT_EQ(s->TemplateDirBuiltIn(), tmp + "RuriruRAD/templates");
  EXPECT_EQ(s->CacheFolder(), "");
  // The work folders exist and are private to the user.
  for (const auto& f : {s->TempOpenFolder(), s->TempSaveFolder(), s->TempRWFolder()}) {
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0) << f;
    // The mask picks the group and other permission bits: 0700 passes, while 0750 would leave 050
    // and fail.
    EXPECT_EQ(st.st_mode & 077, 0u) << f;
  }
}

TEST(Settings, DefaultWorkFoldersOfThePlatformContainZXT) {
  TSettingsStartup start = TSettingsStartup::FromPlatform({});
  // With false, the settings file would be the one in the user's configuration folder; the value
  // is forced so the outcome does not depend on where the test program is installed.
  start.exeDirWritable = true;
  TSettings s(start);
  s.Load2();
  EXPECT_NE(s.TempRWFolder().find("ZXT"), std::string::npos) << s.TempRWFolder();
  EXPECT_NE(s.TempOpenFolder().find("ZXT"), std::string::npos) << s.TempOpenFolder();
  EXPECT_EQ(s.WinTempDir(), GetTempDir());
  // The real process id is expected here, in contrast to the fixed 4242 of Install.
  EXPECT_EQ(s.IDString(), "g" + std::to_string(::getpid()));
}

TEST(Settings, FolderExpansion) {
  // Expected values depend on scratch paths that exist only once the Install of a case is built,
  // so each row carries functions instead of strings. The lambdas capture nothing and therefore
  // convert to plain function pointers.
  struct Case {
    const char* key;
    const char* value;
    std::string (*expected)(const std::string& tmp, const std::string& app);
    std::string (*actual)(TSettings&);
  };
  const Case cases[] = {
      {"TempFolder", "", [](const std::string& t, const std::string&) { return t + "Kalvex/"; },
       [](TSettings& s) { return s.KalvexTempFolder(); }},
      {"TemplateFolder", "$APP/tpl/$APP", [](const std::string&, const std::string& a) { return a + "tpl/$APP"; },
       [](TSettings& s) { return s.TemplateDir(); }},
      {"TemplateFolder", "$APP\\tpl\\$APP", [](const std::string&, const std::string& a) { return a + "tpl/$APP"; },
       [](TSettings& s) { return s.TemplateDir(); }},
      {"BackupFolder", "$TEMP\\RuriruRAD\\\\backup\\", [](const std::string& t, const std::string&) {
         return t + "RuriruRAD/backup/"; },
       [](TSettings& s) { return s.KalvexBackupFolder(); }},
      {"CacheFolder", "$temp/x", [](const std::string&, const std::string&) { return std::string("$temp/x"); },
       [](TSettings& s) { return s.CacheFolder(); }},
      {"PLCEditorInterpreter", "$APP\\plcEditor\\bin\\python3", [](const std::string&, const std::string& a) {
         return a + "plcEditor/bin/python3"; },
       [](TSettings& s) { return s.PLCEditorInterpreter(); }},
  };
  for (const auto& c : cases) {
    // A new Install for each row keeps the settings file of one case from reaching the next.
    Install in("setexp");
    in.dir.write("app/viroZevid.ini", std::string("[Options]\n") + c.key + "=" + c.value + "\n");
    TSettings s(in.start);
    s.Load();
    s.Load2();
    EXPECT_EQ(c.actual(s), c.expected(in.start.tempDir, in.dir.path() + "app/")) << c.key << "=" << c.value;
  }
}

TEST(Settings, SettingsFileMovesToConfigFolderWhenProgramFolderIsNotWritable) {
  Install in("setcfg");
  in.start.exeDirWritable = false;
  auto s = in.make();
  EXPECT_EQ(s->IniFilename(), in.start.configDir + "viroZevid.ini");
  s->Communication().Setssh_user("other");
  s->SaveINI();
  // Install did not create this folder, so its existence shows that the settings code made it. It
  // may hold a password, so group and others must have no access.
  EXPECT_TRUE(fs::exists(in.start.configDir + "viroZevid.ini"));
  EXPECT_FALSE(fs::exists(in.ini()));
  struct stat st {};
  ASSERT_EQ(::stat(in.start.configDir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST(Settings, InstallationFileGivesDefaultsBeneathTheUsersFile) {
  Install in("setinst");
  in.start.exeDirWritable = false;
  const std::string installed =
      "[Communication]\nssh_pw=factory8\nssh_user=installer\nBaudRate=19200\n[Options]\nplink=/opt/putty/plink\n";
  in.dir.write("app/viroZevid.ini", installed);
  // Section and key are spelled in another case than in the installation's file; SSH_USER must
  // still override ssh_user.
  in.dir.write("config/vanko-gw-configurator/viroZevid.ini", "[communication]\nSSH_USER=me\n");
  {
    auto s = in.make();
    EXPECT_EQ(s->ssh_pw(), "factory8");                  // only the installation has it
    EXPECT_EQ(s->ssh_user(), "me");                      // the user's file wins key by key
    EXPECT_EQ(s->Communication().BaudRate(), 19200);
    EXPECT_EQ(s->Communication().PortNumber(), 1);       // in neither file
    // Raw reads through IniFile() fall back to the installation's file as well, which is how a
    // plink path set there reaches the user.
    EXPECT_EQ(s->IniFile().ReadString("Options", "plink", ""), "/opt/putty/plink");
    s->Communication().SetBaudRate(57600);
    s->SaveINI();
  }
  EXPECT_EQ(ScratchDir::read(in.ini()), installed);  // never written
  TIniFile user(in.start.configDir + "viroZevid.ini");
  EXPECT_EQ(user.ReadString("Communication", "BaudRate", ""), "57600");
  EXPECT_EQ(user.ReadString("Communication", "ssh_user", ""), "me");
  EXPECT_FALSE(user.ValueExists("Options", "plink"));  // the tool keys are not copied
  auto again = in.make();
  // The changed rate comes from the user's file and the password still from the installation's, so
  // the layering survives a save.
  EXPECT_EQ(again->Communication().BaudRate(), 57600);
  EXPECT_EQ(again->ssh_pw(), "factory8");
}

// A save keeps in the user's file only what the user set: an installation value the
// user never changed follows a later change of the installation's file.
TEST(Settings, InstallationValuesStayTheInstallationsAfterASave) {
  Install in("setinst2");
  in.start.exeDirWritable = false;
  in.dir.write("app/viroZevid.ini", "[Communication]\nssh_pw=factory8\nBaudRate=19200\n");
  {
    auto s = in.make();
    s->Communication().SetBaudRate(57600);
    s->SaveINI();
  }
  TIniFile user(in.start.configDir + "viroZevid.ini");
  // The password was loaded and is in effect, yet it must not be copied into the user's file; a
  // copy would hide later changes by the installation.
  EXPECT_FALSE(user.ValueExists("Communication", "ssh_pw"));
  EXPECT_EQ(user.ReadString("Communication", "BaudRate", ""), "57600");
  EXPECT_EQ(user.ReadString("Communication", "PortNumber", ""), "1");  // in neither file: the default is saved
  // Both installation values change between two starts. The untouched password follows to
  // factory9, while the rate stays at the user's 57600 and ignores the new 9600.
  in.dir.write("app/viroZevid.ini", "[Communication]\nssh_pw=factory9\nBaudRate=9600\n");
  auto again = in.make();
  EXPECT_EQ(again->ssh_pw(), "factory9");
  EXPECT_EQ(again->Communication().BaudRate(), 57600);
}

// A folder in the file's place makes the write fail even for root, whom permission bits would not
// stop.
TEST(Settings, UnwritableSettingsFileRaises) {
  Install in("setro");
  // The program's folder holds a folder where the settings file should be.
  fs::create_directories(in.ini());
  // Loading must cope with the unreadable path and fall back to defaults; only the save reports
  // the problem.
  auto s = in.make();
  EXPECT_EQ(s->Communication().BaudRate(), 9600);
  try {
    s->SaveINI();
    // Reached only if SaveINI() returns normally, so a silently lost save fails the test.
    FAIL() << "no exception";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + in.ini());
  }
}

// Each login field is resolved on its own: command line first, then settings file, then default.
// In the row with --ssh-pw the password is "given" although the file says factory8, while the
// address h still comes from the file. An address on the command line does not override
// UseSSH=False.
TEST(Settings, LoginResolution) {
  struct Case {
    std::vector<std::string> args;
    const char* ini;
    std::string ip, user, pw;
    bool useSSH;
  };
  const Case cases[] = {
      {{}, "", "", "kalvex", "", false},  // both addresses empty: no SSH
      {{}, "[Communication]\nssh_ip=10.1.1.1\nssh_pw=factory8\n", "10.1.1.1", "kalvex", "factory8", true},
      {{"--ssh-ip", "10.2.2.2", "--ssh-user", "root"}, "[Communication]\nssh_ip=10.1.1.1\n", "10.2.2.2", "root", "",
       true},
      {{"--ssh-ip", "10.2.2.2"}, "[Communication]\nUseSSH=False\n", "10.2.2.2", "kalvex", "", false},
      {{"--ssh-pw", "given"}, "[Communication]\nssh_pw=factory8\nssh_ip=h\n", "h", "kalvex", "given", true},
      {{"--uri", "rurirurad://u:p@10.3.3.3"}, "[Communication]\nssh_pw=factory8\n", "10.3.3.3", "u", "p", true},
  };
  for (const auto& c : cases) {
    Install in("setlogin");
    in.start.args = c.args;
    if (*c.ini) in.dir.write("app/viroZevid.ini", c.ini);
    auto s = in.make();
    EXPECT_EQ(s->ssh_ip(), c.ip) << c.ini;
    EXPECT_EQ(s->ssh_user(), c.user) << c.ini;
    EXPECT_EQ(s->ssh_pw(), c.pw) << c.ini;
    // The command line object has to report the resolved password too, including one that came
    // from the settings file, as with factory8 in the second row.
    EXPECT_EQ(s->cmd().ssh_pw(), c.pw) << c.ini;
    EXPECT_EQ(s->UseSSH(), c.useSSH) << c.ini;
  }
}

// Matching is case-sensitive, and text that is not recognised gives index 0, the same as "None".
// Each text goes to both setters, so "Odd" yields parity 1 but flow control 0.
TEST(Settings, ParityAndFlowControlIndexes) {
  struct Case {
    const char* text;
    std::int32_t parity, flow;
  };
  const Case cases[] = {{"None", 0, 0}, {"Odd", 1, 0}, {"odd", 0, 0}, {"Even", 2, 0}, {"RTS/CTS", 0, 1},
                        {"rts/cts", 0, 0}};
  // One object serves all rows, so an index left over from the previous text would show up as
  // well.
  TZXTCommunicationIni c;
  for (const auto& k : cases) {
    c.SetParity(k.text);
    c.SetFlowControl(k.text);
    EXPECT_EQ(c.ParityIndex(), k.parity) << k.text;
    EXPECT_EQ(c.FlowControlIndex(), k.flow) << k.text;
  }
}

TEST(Settings, IdentityAndTools) {
  Install in("setid");
  auto makeExe = [&](const std::string& rel) {
    std::string p = in.dir.write(rel, "#!/bin/sh\n");
    ::chmod(p.c_str(), 0755);
    return p;
  };
  std::string beside = makeExe("app/pscp");
  std::string sys7z = makeExe("bin/7zz");
  std::string iniPlink = makeExe("opt/plink");
  // The search path is confined to the scratch folder, so tools installed on the machine cannot
  // influence the result.
  in.start.searchPath = in.dir.path() + "bin";
  // The plink entry names a real executable and wins. The putty entry names a missing file and is
  // ignored, and since no putty lies beside the program or on the path, the result is empty.
  in.dir.write("app/viroZevid.ini", "[Options]\nplink=" + iniPlink + "\nputty=" + in.dir.path() + "missing\n");
  auto s = in.make();
  EXPECT_EQ(s->PlinkPath(), iniPlink);
  EXPECT_EQ(s->PscpPath(), beside);
  EXPECT_EQ(s->a7zPath(), sys7z);
  EXPECT_EQ(s->PuttyPath(), "");
  // Cached after the first read.
  fs::remove(sys7z);
  EXPECT_EQ(s->a7zPath(), sys7z);

  EXPECT_EQ(s->UserName(), "tester");
  EXPECT_EQ(s->ComputerNetName(), "bench");
  EXPECT_EQ(s->FilePlatform(), "Win64");
  EXPECT_EQ(SplitString(s->FileVersion(), ".").size(), 4u);
  s->SetFileVersion("1.2.3.4567");
  EXPECT_EQ(s->FileVersion(), "1.2.3.4567");
  // The build is the last of the four dotted parts of the version.
  EXPECT_EQ(s->build(), "4567");
  s->SetUserName(std::string(300, 'u'));
  EXPECT_EQ(s->UserName().size(), 255u);
  // Characters, not bytes: "ä" is two bytes in UTF-8.
  std::string umlauts;
  // 300 characters make 600 bytes. The user name keeps 255 characters, which is 510 bytes; a cut
  // at 255 bytes would fall in the middle of a character. The computer name has a limit of 256
  // characters, so 512 bytes remain.
  for (int i = 0; i < 300; ++i) umlauts += "\xC3\xA4";
  s->SetUserName(umlauts);
  EXPECT_EQ(s->UserName(), umlauts.substr(0, 255 * 2));
  s->SetComputerNetName(umlauts);
  EXPECT_EQ(s->ComputerNetName(), umlauts.substr(0, 256 * 2));
  EXPECT_TRUE(s->InfoList().empty());
  EXPECT_TRUE(s->zxtBuildList().empty() || !s->zxtBuildList().front().empty());
}

// The SSH password in a settings file others could read: the file becomes the owner's
// only, also when it was there before; without a password its mode stays.
TEST(Settings, AFileWithThePasswordIsTheOwnersOnly) {
  Install in("setpw");
  ScratchDir::read(in.dir.write("app/viroZevid.ini", "[Options]\nCacheFolder=\n"));
  // The mode is set explicitly so that the umask of the test run does not decide the starting
  // point.
  ASSERT_EQ(::chmod(in.ini().c_str(), 0644), 0);
  auto s = in.make();
  // No password is set yet, so this save must leave 0644 alone.
  s->SaveINI();
  struct stat st {};
  ASSERT_EQ(::stat(in.ini().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  s->Communication().Setssh_pw("secret");
  s->SaveINI();
  ASSERT_EQ(::stat(in.ini().c_str(), &st), 0);
  // The existing file is narrowed from 0644 to 0600 once a password goes into it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(in.make()->Communication().ssh_pw(), "secret");
  // Saved on its own into a file of its own, the section takes its secret along.
  const std::string own = in.dir.write("own.ini", "[Communication]\n");
  ASSERT_EQ(::chmod(own.c_str(), 0644), 0);
  TZXTCommunicationIni c;
  c.Setssh_pw("secret");
  // Saving the section by itself bypasses SaveINI(), so the narrowing has to happen on this path
  // too.
  c.SaveFile(own);
  ASSERT_EQ(::stat(own.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Two programs saving their settings at the same moments: the file holds the one set or
// the other, never keys of both.
TEST(Settings, SavesOfTwoProgramsDoNotMix) {
  Install in("setmix");
  // A complete file is in place before the children start, so both of them load and update the
  // same set of keys.
  in.make()->SaveINI();
  constexpr int kRounds = 15;
  std::vector<pid_t> children;
  for (const char* tag : {"A", "B"}) {
    const pid_t p = ::fork();
    // The child ends with _exit, so the stack is not unwound and no exit handlers run: its copies
    // of the Install and of the test framework's state are never torn down.
    if (p == 0) {
      auto s = in.make();
      for (int r = 0; r < kRounds; ++r) {
        // One value, for example A3, goes into five keys across two sections, so a mixture of two
        // saves can be recognised afterwards.
        const std::string v = std::string(tag) + std::to_string(r);
        s->Communication().Setssh_ip(v);
        s->Communication().Setssh_user(v);
        s->Communication().SetNetworkIP(v);
        s->Options().SetCacheFolder(v);
        s->Options().SetTemplateFolder(v);
        s->SaveINI();
      }
      ::_exit(0);
    }
    children.push_back(p);
  }
  for (pid_t p : children) {
    int st = 0;
    ::waitpid(p, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  }
  TIniFile ini(in.ini());
  // Whichever program saved last left its value here, for instance B14, and the four other keys
  // must agree with it.
  const std::string v = ini.ReadString("Communication", "ssh_ip", "");
  ASSERT_FALSE(v.empty());
  for (const auto& [section, key] : std::vector<std::pair<const char*, const char*>>{
           {"Communication", "ssh_user"}, {"Communication", "NetworkIP"}, {"Options", "CacheFolder"},
           {"Options", "TemplateFolder"}})
    EXPECT_EQ(ini.ReadString(section, key, ""), v) << key;
}

// Work folders of runs that were killed stay empty behind: the next start removes the
// empty ones of processes that are gone.
TEST(Settings, EmptyWorkFoldersOfEndedRunsGoAtTheNextStart) {
  Install in("setstale");
  // A child that exits at once and is waited for yields a process id that has really ended.
  // Without the wait it would remain a zombie, which still counts as an existing process.
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  int st = 0;
  ::waitpid(dead, &st, 0);
  const std::string base = in.dir.path() + "tmp/RuriruRAD/";
  const std::string g = "g" + std::to_string(dead);
  for (const char* kind : {"Open", "Save", "RW"}) fs::create_directories(base + kind + "/" + g);
  // This folder belongs to the same dead process but holds a file, so the cleanup has to leave it.
  in.dir.write("tmp/RuriruRAD/Save/" + g + "/left.csv", "kept for a look");
  fs::create_directories(base + "RW/g1");  // pid 1 runs
  fs::create_directories(base + "RW/gx");  // no process folder
  auto s = in.make();
  // The checks below mean something only if the program really uses this base folder, so the test
  // stops here otherwise.
  ASSERT_EQ(s->KalvexTempFolder(), base);
  EXPECT_FALSE(fs::exists(base + "Open/" + g));
  EXPECT_FALSE(fs::exists(base + "RW/" + g));
  EXPECT_TRUE(fs::exists(base + "Save/" + g + "/left.csv"));
  EXPECT_TRUE(fs::exists(base + "RW/g1"));
  EXPECT_TRUE(fs::exists(base + "RW/gx"));
  // The program's own new folder is empty as well and must survive the cleanup of the same start.
  EXPECT_TRUE(fs::is_directory(s->TempOpenFolder()));
}

}  // namespace
}  // namespace gw
