// The setup archive: the tree it writes, md5sum.txt as md5sum reads it, 7-Zip's packing
// as xz, tar and 7zz read it, loading back (which CSV, which fallback, instance ranges)
// and archives that must be refused before anything is unpacked.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "csv_fixture.h"
#include "gw_text.h"
#include "iec61850_data.h"
#include "iec61850_dataList.h"
#include "setup_ConfLoaderSaver.h"
#include "setup_KalvexXMLFileFormat.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_L2TP.h"
#include "setup_LinuxConf_Net.h"
#include "setup_TarXzFormat.h"
#include "setup_XMLFormatRegistry.h"
#include "setup_saveHistoryData.h"

using namespace gw;
using namespace gw::test;

namespace {

namespace fs = std::filesystem;

constexpr const char* kProduct = "HLK-CL-S4-N";

// Runs argv in folder (empty: here); the exit code, output in out.
int RunTool(const std::vector<std::string>& argv, const std::string& folder = "", std::string* out = nullptr) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
    dup2(pipefd[1], 1);
    dup2(pipefd[1], 2);
    close(pipefd[0]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(pipefd[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(pipefd[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every file below the folder by its "/"-path, with its bytes.
std::map<std::string, std::string> Tree(const std::string& folder) {
  std::map<std::string, std::string> r;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) r[e.path().lexically_relative(folder).string()] = FileBytes(e.path().string());
  return r;
}

bool Has(const TStrings& list, const std::string& s) { return std::find(list.begin(), list.end(), s) != list.end(); }

struct Archive : ::testing::Test {
  std::string dir;
  std::unique_ptr<TGWSetupData> doc;
  std::unique_ptr<TConfLoaderSaver> ls;

  void SetUp() override {
    // Settings that find 7zz on the path and give this process its work folders.
    const std::string root = GetTempDir() + "gw_tarxz_settings_" + std::to_string(::getpid()) + "/";
    InstallArchiveTestSettings(root);
    RegisterKalvexXMLFormat();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = FreshTempDir(std::string("tarxz_") + info->name());
    doc = MakeDoc(kProduct);
    ls = Loader(*doc);
  }
  void TearDown() override {
    RegisterXMLFormat({});
    // The other tests of the program see the settings they were written against.
    TSettings::SetInstance(MakeTestSettings());
  }

  std::unique_ptr<TConfLoaderSaver> Loader(TGWSetupData& d, const std::string& sub = "a") {
    auto l = std::make_unique<TConfLoaderSaver>();
    l->SetGWSetup(&d);
    l->tarxz().SetTempFolders(dir + sub + "_save/", dir + sub + "_open/");
    l->csv().SetUseDate(kSaveDate);
    return l;
  }
  TTarXzFileFormat& tar() { return ls->tarxz(); }
  std::string Saved(const std::string& rel) { return tar().TempSaveFolder() + rel; }
  // The last saved tree as an unpacked one, for the loading tests.
  void SavedTreeToOpen() {
    fs::remove_all(tar().TempOpenFolder());
    fs::copy(tar().TempSaveFolder(), tar().TempOpenFolder(), fs::copy_options::recursive);
  }
};

TEST_F(Archive, TreeHoldsTheConfigurationAndDeviceFilesAtTheirPaths) {
  ASSERT_TRUE(ls->Save(dir + "x.tar.xz")) << ls->LastError();
  for (const char* p : {"ZXT/zxt.info.txt", "ZXT/zxt.conf.txt", "ZXT/setup.csv", "ZXT/setup.utf8.csv",
                        "usr/local/etc/vanko/gwSetup.bin", "usr/local/etc/vanko/setup.xml", "ZXT/md5sum.txt",
                        "etc/hostname", "etc/hosts", "etc/sshd_config", "etc/TZ", "etc/init.d/S39iptables",
                        "etc/default/ntpd"}) {
    SCOPED_TRACE(p);
    EXPECT_TRUE(fs::is_regular_file(Saved(p)));
  }
  // Always made, also when empty; no SCL files, no files folder.
  EXPECT_TRUE(fs::is_directory(Saved("etc/protocol/opc-ua/https-client")));
  EXPECT_FALSE(fs::exists(Saved("ZXT/files")));
  // The product code is in the main configuration.
  EXPECT_NE(FileBytes(Saved("ZXT/zxt.conf.txt")).find(std::string("SetupDevice=") + kProduct), std::string::npos);
  // setup.xml is compact, has its declaration and CR LF.
  const std::string xml = FileBytes(Saved("usr/local/etc/vanko/setup.xml"));
  EXPECT_EQ(xml.rfind("<?xml", 0), 0u);
  EXPECT_NE(xml.find("\r\n"), std::string::npos);
  // The UTF-8 CSV has no byte-order mark.
  EXPECT_NE(FileBytes(Saved("ZXT/setup.utf8.csv")).rfind("\xEF\xBB\xBF", 0), 0u);
}

TEST_F(Archive, Md5sumListIsSortedAndAcceptedByMd5sum) {
  ASSERT_TRUE(ls->Save(dir + "x.tar.xz")) << ls->LastError();
  const std::string text = FileBytes(Saved("ZXT/md5sum.txt"));
  EXPECT_EQ(text.find('\r'), std::string::npos);
  std::vector<std::string> names;
  const std::regex line("^[0-9a-f]{32}  \\.\\.(/.+)$");
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l, m, line)) << l;
    names.push_back(m[1]);
  }
  ASSERT_GT(names.size(), 10u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
                             [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; }));
  EXPECT_TRUE(Has(names, "/ZXT/setup.csv"));
  EXPECT_FALSE(Has(names, "/ZXT/md5sum.txt"));
  // /etc before /usr before /ZXT.
  const auto at = [&](const std::string& p) {
    return std::find_if(names.begin(), names.end(), [&](const std::string& n) { return n.rfind(p, 0) == 0; }) -
           names.begin();
  };
  EXPECT_LT(at("/etc/"), at("/usr/"));
  EXPECT_LT(at("/usr/"), at("/ZXT/"));
  std::string out;
  EXPECT_EQ(RunTool({"md5sum", "-c", "--strict", "md5sum.txt"}, Saved("ZXT"), &out), 0) << out;
}

TEST_F(Archive, PackedArchiveIsReadByXzTarAnd7zz) {
  const std::string path = dir + "x.tar.xz";
  ASSERT_TRUE(ls->Save(path)) << ls->LastError();
  std::string out;
  EXPECT_EQ(RunTool({"xz", "-t", path}, "", &out), 0) << out;
  EXPECT_EQ(RunTool({"7zz", "t", path}, "", &out), 0) << out;
  ASSERT_EQ(RunTool({"tar", "-tJf", path}, "", &out), 0) << out;
  // Paths relative to the tree root.
  EXPECT_NE(out.find("ZXT/setup.csv\n"), std::string::npos) << out;
  EXPECT_NE(out.find("usr/local/etc/vanko/gwSetup.bin\n"), std::string::npos) << out;
  EXPECT_EQ(out.find(dir), std::string::npos) << out;
  // Folders as the device keeps them, not as private as the work folder.
  ASSERT_EQ(RunTool({"tar", "-tvJf", path}, "", &out), 0) << out;
  std::istringstream listing(out);
  int folders = 0;
  for (std::string l; std::getline(listing, l);) {
    if (l.empty() || l[0] != 'd') continue;
    ++folders;
    EXPECT_EQ(l.substr(0, 10), "drwxr-xr-x") << l;
  }
  EXPECT_GT(folders, 3);
  // No intermediate file stays beside the target.
  std::vector<std::string> beside;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) beside.push_back(e.path().filename().string());
  EXPECT_EQ(beside, std::vector<std::string>{"x.tar.xz"});
}

TEST_F(Archive, LoadThenSaveWithoutEditGivesTheSameTree) {
  doc->AddPortsPS(nullptr, -1, 2);
  doc->LinuxConf().network1()->file_hostname->Setdata({"gw-north"});
  const std::string first = dir + "first.tar.xz";
  ASSERT_TRUE(ls->Save(first)) << ls->LastError();
  const auto before = Tree(tar().TempSaveFolder());

  auto doc2 = MakeDoc(kProduct);
  auto ls2 = Loader(*doc2, "b");
  ASSERT_TRUE(ls2->Load(first)) << ls2->LastError();
  EXPECT_EQ(doc2->PortCount(), doc->PortCount());
  EXPECT_EQ(doc2->LinuxConf().network1()->file_hostname->data(), TStrings{"gw-north"});
  EXPECT_TRUE(Has(ls2->tarxz().LoadedList(), "/ZXT/setup.utf8.csv"));
  EXPECT_FALSE(Has(ls2->tarxz().LoadedList(), "/ZXT/setup.csv"));
  ASSERT_TRUE(ls2->Save(dir + "second.tar.xz")) << ls2->LastError();
  const auto after = Tree(ls2->tarxz().TempSaveFolder());

  // What carries the save's date and history row, and the list of digests, differ.
  const std::vector<std::string> dated{"ZXT/setup.csv", "ZXT/setup.utf8.csv", "usr/local/etc/vanko/gwSetup.bin",
                                       "usr/local/etc/vanko/setup.xml", "ZXT/md5sum.txt", "ZXT/zxt.info.txt"};
  std::vector<std::string> namesBefore, namesAfter;
  for (const auto& [k, v] : before) namesBefore.push_back(k);
  for (const auto& [k, v] : after) namesAfter.push_back(k);
  EXPECT_EQ(namesBefore, namesAfter);
  for (const auto& [name, bytes] : before) {
    if (std::find(dated.begin(), dated.end(), name) != dated.end()) continue;
    SCOPED_TRACE(name);
    // The main configuration names the time of its save on one line.
    const auto dateless = [](const std::string& t) { return std::regex_replace(t, std::regex("(^|\n)time=[^\n]*"), "$1"); };
    EXPECT_EQ(after.count(name) ? dateless(after.at(name)) : "<missing>", dateless(bytes));
  }
}

TEST_F(Archive, LoadingPrefersTheUtf8CsvAndFallsBackToTheImage) {
  ASSERT_TRUE(tar().saveLinuxFiles()) << tar().LastError();
  const struct {
    const char* what;
    std::vector<std::string> removed;
    bool ok;
    const char* loaded;     // in LoadedList
    const char* notLoaded;  // in NotLoadedList
  } cases[] = {
      {"both CSV files", {}, true, "/ZXT/setup.utf8.csv", nullptr},
      {"only the ANSI CSV", {"ZXT/setup.utf8.csv"}, true, "/ZXT/setup.csv", nullptr},
      {"no setup.xml", {"usr/local/etc/vanko/setup.xml"}, true, "/usr/local/etc/vanko/gwSetup.bin",
       "/usr/local/etc/vanko/setup.xml"},
      {"no CSV", {"ZXT/setup.utf8.csv", "ZXT/setup.csv"}, true, "/usr/local/etc/vanko/gwSetup.bin", "/ZXT/setup.csv"},
      {"neither CSV nor image",
       {"ZXT/setup.utf8.csv", "ZXT/setup.csv", "usr/local/etc/vanko/gwSetup.bin"},
       false,
       nullptr,
       "/usr/local/etc/vanko/gwSetup.bin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SavedTreeToOpen();
    for (const std::string& r : c.removed) fs::remove(tar().TempOpenFolder() + r);
    auto d = MakeDoc(kProduct);
    d->AddPortsPS(nullptr, -1, 5);
    auto l = Loader(*d);
    l->tarxz().SetbaseConfType(gw_fileCSV);
    EXPECT_EQ(l->tarxz().loadLinuxFiles(), c.ok) << l->tarxz().LastError();
    // A tree without a configuration leaves the open one as it was.
    if (!c.ok) {
      EXPECT_EQ(d->PortCount(), 5);
    }
    if (c.loaded) {
      EXPECT_TRUE(Has(l->tarxz().LoadedList(), c.loaded));
    }
    if (c.notLoaded) {
      EXPECT_TRUE(Has(l->tarxz().NotLoadedList(), c.notLoaded));
    }
    if (c.ok) {
      EXPECT_EQ(l->tarxz().saveType().code(), kProduct);
    } else {
      EXPECT_NE(l->tarxz().LastError().find("no readable configuration"), std::string::npos);
    }
  }
}

TEST_F(Archive, InstanceFilesAreReadOnlyWithinTheirRanges) {
  ASSERT_TRUE(tar().saveLinuxFiles()) << tar().LastError();
  SavedTreeToOpen();
  const std::string o = tar().TempOpenFolder();
  const auto put = [&](const std::string& rel, const std::string& text) {
    fs::create_directories(fs::path(o + rel).parent_path());
    std::ofstream(o + rel) << text;
  };
  const struct {
    const char* inRange;
    const char* outOfRange;
  } cases[] = {
      {"etc/ptp4l.d/ptp4l.9.cfg", "etc/ptp4l.d/ptp4l.10.cfg"},
      {"etc/ppp/serial150.conf", "etc/ppp/serial151.conf"},
      {"etc/terminals/terminal-30.conf", "etc/terminals/terminal-31.conf"},
      {"etc/l2tp/ppp3_options", "etc/l2tp/ppp151_options"},
      {"etc/openvpn/client150.conf", "etc/openvpn/client151.conf"},
  };
  for (const auto& c : cases) {
    put(c.inRange, "# in\n");
    put(c.outOfRange, "# out\n");
  }
  auto d = MakeDoc(kProduct);
  auto l = Loader(*d);
  ASSERT_TRUE(l->tarxz().loadLinuxFiles()) << l->tarxz().LastError();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inRange);
    EXPECT_TRUE(Has(l->tarxz().LoadedList(), std::string("/") + c.inRange));
    EXPECT_FALSE(Has(l->tarxz().LoadedList(), std::string("/") + c.outOfRange));
  }
  // The L2TP client list is what the tree holds, read or not yet written.
  const TLACLNSStringList& lacs = d->LinuxConf().l2tp()->laclnsList();
  bool found = false;
  for (int i = 0; i < lacs.Count(); ++i)
    if (lacs.GetLACLNSObjects(i) && lacs.GetLACLNSObjects(i)->pppoptfile == "/etc/l2tp/ppp3_options") found = true;
  EXPECT_TRUE(found);
}

TEST_F(Archive, MissingOpenFolderFailsWithOnlyTheDateLine) {
  tar().SetTempFolders(dir + "s/", dir + "nothing_here/");
  EXPECT_FALSE(tar().loadLinuxFiles());
  EXPECT_EQ(tar().LoadedList().size(), 1u);
  EXPECT_EQ(tar().NotLoadedList().size(), 1u);
  EXPECT_FALSE(tar().readTreeProductCode());
}

TEST_F(Archive, ProductCodeComesFromTheArchiveWithoutTouchingTheDocument) {
  const std::string path = dir + "x.tar.xz";
  ASSERT_TRUE(ls->Save(path));
  auto d = MakeDoc("VU6");
  auto l = Loader(*d, "c");
  std::string code;
  TGW_SaveType typ = gw_fileAny;
  ASSERT_TRUE(l->GetConfProductCode(path, code, typ)) << l->LastError();
  EXPECT_EQ(typ, gw_fileTARXZ);
  EXPECT_EQ(code, kProduct);
  EXPECT_EQ(d->product()->code(), "VU6");
}

TEST_F(Archive, BadArchivesAreRefusedBeforeAnythingIsUnpacked) {
  doc->AddPortsPS(nullptr, -1, 3);
  const std::int32_t ports = doc->PortCount();
  tar().SetLimits({1u << 20, 1000});
  const struct {
    const char* make;  // a hostile_archive.py case, or a file of our own
    const char* reason;
  } cases[] = {
      {"dotdot", "would leave its folder"}, {"absolute", "would leave its folder"},
      {"symlink", "the link"},              {"hardlink", "the link"},
      {"device", "device or special file"}, {"fifo", "device or special file"},
      {"bomb", "more than"},                {"damaged", "7-Zip ended with exit code"},
      {"missing", "does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.make);
    const std::string path = dir + c.make + ".tar.xz";
    if (std::string(c.make) == "damaged") {
      std::ofstream(path) << "\xFD" "7zXZ but not really an archive";
    } else if (std::string(c.make) != "missing") {
      ASSERT_EQ(RunTool({"python3", GW_TEST_SOURCE_DIR "/hostile_archive.py", c.make, path}), 0);
    }
    const std::string before = std::string(c.make) == "missing" ? "" : FileBytes(path);
    TGW_SaveType typ = gw_fileTARXZ;
    EXPECT_FALSE(ls->Load(path, typ));
    EXPECT_NE(ls->LastError().find(c.reason), std::string::npos) << ls->LastError();
    // Nothing is lost: the document and the archive are as they were, nothing is unpacked.
    EXPECT_EQ(doc->PortCount(), ports);
    if (!before.empty()) {
      EXPECT_EQ(FileBytes(path), before);
    }
    EXPECT_TRUE(fs::is_empty(tar().TempOpenFolder()));
    EXPECT_FALSE(fs::exists("/tmp/gw_absolute_escape.txt"));
    EXPECT_FALSE(fs::exists(dir + "escaped.txt"));
  }
}

TEST_F(Archive, FailedPackKeepsThePreviousArchive) {
  const std::string path = dir + "x.tar.xz";
  std::string rw = tar().TempReadWriteFolder();
  if (!rw.ends_with("/")) rw += '/';
  // A folder of that name is in the way: 7-Zip cannot write the packed archive in the work
  // folder, or it cannot be written beside the target.
  const struct {
    std::string blocked;
    const char* why;
  } cases[] = {{rw + "setup.tar.xz", "7-Zip ended"},
               {path + ".tmp" + std::to_string(getpid()), "cannot create a file in the folder"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blocked);
    std::ofstream(path) << "previous";
    fs::create_directories(c.blocked + "/blocked");
    EXPECT_FALSE(ls->Save(path));
    EXPECT_NE(ls->LastError().find(c.why), std::string::npos) << ls->LastError();
    EXPECT_EQ(FileBytes(path), "previous");
    fs::remove_all(c.blocked);
  }
}

TEST_F(Archive, SclFilesOnlyFromTheFileThatWasParsed) {
  // One SCL file whose recorded name is gone, one whose name points at another file.
  const std::string other = dir + "other.scd";
  std::ofstream(other) << "not the parsed file";
  const struct {
    std::string name;
    std::string md5;
  } scl[] = {{dir + "gone.scd", "0123456789abcdef0123456789abcdef"}, {other, "fedcba9876543210fedcba9876543210"}};
  for (const auto& s : scl) {
    auto d = std::make_unique<T61850Data>();
    d->SetFileName(s.name);
    d->Setmd5sum(s.md5);
    doc->iec61850List->Add(std::move(d));
  }
  ASSERT_TRUE(ls->Save(dir + "x.tar.xz")) << ls->LastError();
  EXPECT_NE(ls->LastError().find("gone.scd"), std::string::npos) << ls->LastError();
  EXPECT_NE(ls->LastError().find("other.scd"), std::string::npos) << ls->LastError();
  EXPECT_FALSE(fs::exists(Saved("ZXT/files/61850/gone.scd")));
  EXPECT_FALSE(fs::exists(Saved("ZXT/files/61850/other.scd")));
}

}  // namespace

TEST_F(Archive, AConfigurationCopyEditedAfterTheSaveIsNamedWhenPassedOver) {
  ASSERT_TRUE(tar().saveLinuxFiles()) << tar().LastError();
  const auto edit = [&](const std::string& rel, const std::string& from, const std::string& to) {
    const std::string path = tar().TempOpenFolder() + rel;
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << rel;
    text.replace(at, from.size(), to);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  };
  const struct {
    const char* what;
    const char* file;       // edited, nothing when none
    const char* from;
    const char* to;
    bool dropDigest;        // its md5sum.txt line taken out
    const char* named;      // in the warning, nothing when none is wanted
  } cases[] = {
      {"untouched", nullptr, nullptr, nullptr, false, nullptr},
      {"ANSI CSV, digest listed", "ZXT/setup.csv", "#General", "#Generel", false,
       "/ZXT/setup.csv differs from its digest"},
      {"ANSI CSV, no digest", "ZXT/setup.csv", "#General", "#Generel", true,
       "/ZXT/setup.csv differs from /ZXT/setup.utf8.csv"},
      {"image", "usr/local/etc/vanko/gwSetup.bin", "\x01", "\x02", false,
       "/usr/local/etc/vanko/gwSetup.bin differs from its digest"},
      // Read as it stands, but the two no longer say the same.
      {"the UTF-8 CSV", "ZXT/setup.utf8.csv", "#General", "#Generel", false,
       "/ZXT/setup.csv differs from /ZXT/setup.utf8.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SavedTreeToOpen();
    if (c.file) edit(c.file, c.from, c.to);
    if (c.dropDigest) edit("ZXT/md5sum.txt", std::string("  ../") + c.file, "  ../gone");
    auto d = MakeDoc(kProduct);
    auto l = Loader(*d);
    l->tarxz().SetbaseConfType(gw_fileCSV);
    ASSERT_TRUE(l->tarxz().loadLinuxFiles()) << l->tarxz().LastError();
    const std::string& said = l->tarxz().LastError();
    if (c.named) {
      EXPECT_NE(said.find(c.named), std::string::npos) << said;
      EXPECT_NE(said.find("read from /ZXT/setup.utf8.csv"), std::string::npos) << said;
    } else {
      EXPECT_EQ(said.find("differs"), std::string::npos) << said;
    }
  }
  // A character the ANSI copy cannot hold is "?" there: the two still say the same.
  SavedTreeToOpen();
  edit("ZXT/setup.utf8.csv", "#General", "#General\xCE\x94");
  edit("ZXT/setup.csv", "#General", "#General?");
  edit("ZXT/md5sum.txt", "  ../ZXT/setup.csv", "  ../gone");
  auto d = MakeDoc(kProduct);
  auto l = Loader(*d);
  l->tarxz().SetbaseConfType(gw_fileCSV);
  ASSERT_TRUE(l->tarxz().loadLinuxFiles()) << l->tarxz().LastError();
  EXPECT_EQ(l->tarxz().LastError().find("differs"), std::string::npos) << l->tarxz().LastError();
}
