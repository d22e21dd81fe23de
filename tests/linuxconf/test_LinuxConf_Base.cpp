#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "gw_test_support.h"
#include "setup_LinuxConf_Base.h"
#include "setup_fileFunctions.h"
#include "setup_resources.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using Lines = std::vector<std::string>;

class TempTree {
 public:
  TempTree() {
    static int n = 0;
    root_ = fs::temp_directory_path() / ("gw_lcb_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    fs::create_directories(root_);
  }
  ~TempTree() { fs::remove_all(root_); }
  // Folder text with the trailing separator the file functions expect.
  std::string folder() const { return root_.string() + "/"; }
  std::string path(const std::string& rel) const { return (root_ / rel).string(); }
  void write(const std::string& rel, const std::string& bytes) const {
    fs::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel, std::ios::binary) << bytes;
  }
  std::string read(const std::string& rel) const {
    std::ifstream in(root_ / rel, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

 private:
  fs::path root_;
};

struct FakeDoc : TLinuxConfDocument {
  explicit FakeDoc(TForm_SetupVer k) : kind(k) {}
  TForm_SetupVer GetgwVersion2() const override { return kind; }
  TForm_SetupVer kind;
};

// Default texts for the tests: "ntp.conf" exists for QBM and VU6, "only.qbm" for QBM alone,
// "zrk.only" for the ZRK set.
const unsigned char kQbmNtp[] = "server qbm\n";
const unsigned char kVu6Ntp[] = "server vu6\n";
const unsigned char kQbmOnly[] = "qbm only\n";
const unsigned char kZrkOnly[] = "zrk only\n";
const unsigned char kNet[] = "ip address add dev eth[XYZ] local 192.168.[XYZ].111/24\n# eth[XYZ]\n";
const res::ResourceEntry kTable[] = {
    {"QBM", "ntp.conf", kQbmNtp, sizeof kQbmNtp - 1},     {"VU6", "ntp.conf", kVu6Ntp, sizeof kVu6Ntp - 1},
    {"QBM", "only.qbm", kQbmOnly, sizeof kQbmOnly - 1},   {"ZRKA", "zrk.only", kZrkOnly, sizeof kZrkOnly - 1},
    {"QBM", "S40NETWORK", kNet, sizeof kNet - 1},
};

class LinuxConfDefaults : public ::testing::Test {
 protected:
  void SetUp() override { SetResourceTableOverride(kTable); }
  void TearDown() override { SetResourceTableOverride({}); }
};

TEST(LinuxConfFile, ReadingLineBreaksAndMarks) {
  struct Case {
    std::string bytes;
    Lines lf;
    Lines crlf;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}, {"a", "b"}},
      {"a\nb", {"a", "b"}, {"a", "b"}},
      {"a\rb\n", {"ab"}, {"a", "b"}},
      {"", {}, {}},
      {"\n", {""}, {""}},
      {"a\n\nb\n", {"a", "", "b"}, {"a", "", "b"}},
      {"\xEF\xBB\xBF" "a\r\n", {"a"}, {"a"}},
      {"\xFF\xFE" "a\0\r\0\n\0b\0"s, {"a", "b"}, {"a", "b"}},
      {"caf\xE9\n", {"caf\xC3\xA9"}, {"caf\xC3\xA9"}},  // no mark: the 8-bit code page
  };
  TempTree t;
  for (const auto& c : cases) {
    t.write("f.txt", c.bytes);
    TLinuxConfFile f("etc\\f.txt", "");
    f.Setdata({"old"});
    EXPECT_TRUE(f.linuxFormat());
    ASSERT_TRUE(f.LoadAsLinuxFile(t.path("f.txt")));
    EXPECT_EQ(f.data(), c.lf) << c.bytes;
    f.SetwinFormat(true);
    ASSERT_TRUE(f.LoadAsLinuxFile(t.path("f.txt")));
    EXPECT_EQ(f.data(), c.crlf) << c.bytes;
  }
  t.write("u.txt", "caf\xC3\xA9\n");
  TLinuxConfFile f("u.txt", "");
  ASSERT_TRUE(f.LoadAsLinuxFile(t.path("u.txt"), TEncoding::UTF8()));
  EXPECT_EQ(f.data(), Lines{"caf\xC3\xA9"});
  EXPECT_FALSE(f.updated());
  // A missing file: false and no text.
  EXPECT_FALSE(f.LoadAsLinuxFile(t.path("missing.txt")));
  EXPECT_TRUE(f.data().empty());
}

// Every occurrence of each placeholder is replaced, in the order the placeholders were
// set; lines without one stay as they are, and a placeholder without a name is none.
TEST(LinuxConfFile, PlaceholdersAreReplacedWhereTheyStand) {
  TLinuxConfFile f("etc\\x.conf", "");
  f.defaults().SetValue("%PIN%", "1234");
  f.defaults().SetValue("%APN%", "web%PIN%");
  f.defaults().SetValue("", "never");
  f.Setdata(Lines{"plain", "", "pin=%PIN% again %PIN%", "apn=%APN%", "%PIN%%APN%", "%PI N%"});
  f.ReplacePlaceholders();
  EXPECT_EQ(f.data(), (Lines{"plain", "", "pin=1234 again 1234", "apn=web%PIN%", "1234web%PIN%", "%PI N%"}));
}

TEST(LinuxConfFile, WritingExactBytes) {
  struct Case {
    const char* what;
    Lines lines;
    bool crlf;
    std::optional<TEncoding> enc;
    std::string bytes;
  } cases[] = {
      {"linux default", {"a", "b"}, false, std::nullopt, "a\nb\n"},
      {"windows", {"a", "b"}, true, std::nullopt, "a\r\nb\r\n"},
      {"utf8 never has a mark", {"\xC3\xA4"}, false, TEncoding::UTF8(), "\xC3\xA4\n"},
      // Unless the text starts with U+FEFF, which a reader would take for the mark.
      {"utf8 text starting with U+FEFF", {"\xEF\xBB\xBF" "a"}, false, TEncoding::UTF8(), "\xEF\xBB\xBF\xEF\xBB\xBF" "a\n"},
      {"utf16 le", {"a"}, false, TEncoding::Unicode(), "\xFF\xFE" "a\0\n\0"s},
      {"utf16 be", {"a"}, false, TEncoding::BigEndianUnicode(), "\xFE\xFF\0a\0\n"s},
      {"code page", {"\xC3\xA4"}, true, TEncoding::FromCodePage(1252), "\xE4\r\n"},
      {"one empty line", {""}, false, std::nullopt, "\n"},
  };
  TempTree t;
  for (const auto& c : cases) {
    TLinuxConfFile f("etc\\x.conf", "");
    f.Setdata(c.lines);
    if (c.crlf) f.SetwinFormat(true);
    ASSERT_TRUE(f.SaveAsLinuxFileD(t.folder(), c.enc)) << c.what;
    EXPECT_EQ(t.read("etc/x.conf"), c.bytes) << c.what;
  }
  // Nothing but the target is left in its folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(t.path("etc")), fs::directory_iterator()), 1);
  // An empty file is not written, not even its folder.
  TLinuxConfFile empty("var\\empty.conf", "");
  EXPECT_FALSE(empty.SaveAsLinuxFileD(t.folder()));
  EXPECT_FALSE(fs::exists(t.path("var")));
  // A file that is replaced keeps its permissions.
  t.write("etc/init.d/S40network", "old\n");
  fs::permissions(t.path("etc/init.d/S40network"), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  TLinuxConfFile script("etc\\init.d\\S40network", "");
  script.Setdata({"#!/bin/sh"});
  ASSERT_TRUE(script.SaveAsLinuxFileD(t.folder()));
  EXPECT_EQ(t.read("etc/init.d/S40network"), "#!/bin/sh\n");
  EXPECT_EQ(fs::status(t.path("etc/init.d/S40network")).permissions(),
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  // Folders that cannot be made raise.
  t.write("blocker", "x");
  TLinuxConfFile blocked("blocker\\x.conf", "");
  blocked.Setdata({"a"});
  EXPECT_THROW(blocked.SaveAsLinuxFileD(t.folder()), Error);
}

// A file loaded and saved with the default arguments keeps its bytes: valid UTF-8 without a
// mark is read as UTF-8, anything else in the code page, and each is written back as read.
TEST(LinuxConfFile, DefaultLoadAndSaveKeepTheBytes) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string saved;  // empty: the same bytes
  } cases[] = {
      {"UTF-8", "J\xC3\xBCrgen \xE2\x82\xAC\n", ""},
      {"ASCII", "server pool.ntp.org iburst\n", ""},
      {"the code page", "caf\xE9 J\xFCrgen\n", ""},
      {"UTF-16 with its mark", "\xFF\xFE" "\xFC\0\n\0"s, ""},
      {"UTF-8 with a mark loses the mark", "\xEF\xBB\xBF" "J\xC3\xBCrgen\n", "J\xC3\xBCrgen\n"},
  };
  TempTree t;
  for (const auto& c : cases) {
    t.write("f.conf", c.bytes);
    TLinuxConfFile f("f.conf", "");
    for (int cycle = 0; cycle < 2; ++cycle) {
      ASSERT_TRUE(f.LoadAsLinuxFile(t.path("f.conf"))) << c.what;
      ASSERT_TRUE(f.SaveAsLinuxFile(t.path("f.conf"))) << c.what;
      EXPECT_EQ(t.read("f.conf"), c.saved.empty() ? c.bytes : c.saved) << c.what << " cycle " << cycle;
    }
  }
  // A carriage return inside a UTF-8 character does not make the text the code page's.
  t.write("cr.conf", "J\xC3\r\xBCrgen\r\n");
  TLinuxConfFile cr("cr.conf", "");
  ASSERT_TRUE(cr.LoadAsLinuxFile(t.path("cr.conf")));
  EXPECT_EQ(cr.data(), TStrings{"J\xC3\xBCrgen"});
  EXPECT_EQ(cr.readEncoding()->Kind(), ek_UTF8);
  // Default texts and files never read are written as UTF-8.
  TLinuxConfFile g("g.conf", "");
  g.Setdata({"\xC3\xBC"});
  ASSERT_TRUE(g.SaveAsLinuxFile(t.path("g.conf")));
  EXPECT_EQ(t.read("g.conf"), "\xC3\xBC\n");
  t.write("cp.conf", "\xFC\n");
  ASSERT_TRUE(g.LoadAsLinuxFile(t.path("cp.conf")));
  ASSERT_TRUE(g.readEncoding().has_value());
  EXPECT_EQ(g.readEncoding()->Kind(), ek_CodePage);
  g.LoadDefaults("none");
  EXPECT_FALSE(g.readEncoding().has_value());
}

// A character the chosen encoding cannot hold is reported with its line, and the file on
// disk stays as it was.
TEST(LinuxConfFile, CharactersTheEncodingCannotHoldAreReported) {
  struct Case {
    TEncoding enc;
    Lines lines;
    const char* message;
  } cases[] = {
      {TEncoding::FromCodePage(1252), {"ok", "\xD0\x96" "ar"}, "line 2 holds \"\xD0\x96\""},
      {TEncoding::ASCII(), {"J\xC3\xBCrgen"}, "line 1 holds \"\xC3\xBC\""},
      {TEncoding::FromCodePage(1257), {"a", "b", "\xE2\x82\xAC \xE2\x9C\x93"}, "line 3 holds \"\xE2\x9C\x93\""},
  };
  TempTree t;
  for (const auto& c : cases) {
    t.write("f.conf", "old\n");
    TLinuxConfFile f("f.conf", "");
    f.Setdata(c.lines);
    const std::string error = test::ErrorOf([&] { f.SaveAsLinuxFile(t.path("f.conf"), c.enc); });
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_NE(error.find(t.path("f.conf")), std::string::npos) << error;
    EXPECT_EQ(t.read("f.conf"), "old\n");
  }
  // A file read in the code page and given a character it cannot hold says so too.
  t.write("cp.conf", "\xFC\n");
  TLinuxConfFile f("cp.conf", "");
  ASSERT_TRUE(f.LoadAsLinuxFile(t.path("cp.conf")));
  f.data().push_back("\xE2\x9C\x93");
  EXPECT_THROW(f.SaveAsLinuxFile(t.path("cp.conf")), Error);
  EXPECT_EQ(t.read("cp.conf"), "\xFC\n");
  EXPECT_TRUE(f.SaveAsLinuxFile(t.path("cp.conf"), TEncoding::UTF8()));
}

// A symbolic link in the tree may lead elsewhere in the tree, never out of it.
TEST(LinuxConfFile, TreesAreNotLeftThroughSymbolicLinks) {
  TempTree t;
  t.write("outside/ntp.conf", "host file\n");
  t.write("tree/rc.d/S40network", "in the tree\n");
  fs::create_directories(t.path("tree/etc"));
  fs::create_directory_symlink(t.path("outside"), t.path("tree/etc/ppp"));
  fs::create_directory_symlink("../rc.d", t.path("tree/etc/init.d"));
  fs::create_symlink(t.path("outside/ntp.conf"), t.path("tree/etc/ntp.conf"));
  fs::create_directory_symlink("..", t.path("tree/etc/up"));
  fs::create_directory_symlink("up/..", t.path("tree/etc/upup"));
  const std::string tree = t.path("tree") + "/";

  struct Case {
    const char* path;
    bool leaves;
  } cases[] = {
      {"etc\\ppp\\ntp.conf", true},  {"etc\\ppp\\new.conf", true},    {"etc\\ntp.conf", true},
      {"etc\\upup\\x.conf", true},   {"etc\\init.d\\S40network", false}, {"etc\\up\\rc.d\\x", false},
      {"etc\\other.conf", false},
  };
  for (const auto& c : cases) {
    TLinuxConfFile f(c.path, "");
    f.Setdata({"written"});
    if (c.leaves) {
      EXPECT_THROW(f.SaveAsLinuxFileD(tree), EDevicePathError) << c.path;
      EXPECT_THROW(f.LoadAsLinuxFileD(tree), EDevicePathError) << c.path;
    } else {
      EXPECT_NO_THROW(f.SaveAsLinuxFileD(tree)) << c.path;
      EXPECT_TRUE(f.LoadAsLinuxFileD(tree)) << c.path;
      EXPECT_EQ(f.data(), Lines{"written"}) << c.path;
    }
  }
  EXPECT_EQ(t.read("outside/ntp.conf"), "host file\n");
  EXPECT_FALSE(fs::exists(t.path("outside/new.conf")));
  EXPECT_EQ(t.read("tree/rc.d/S40network"), "written\n");
  // An alternative path that leaves the tree is refused as well.
  TLinuxConfFile alt("etc\\missing.conf", "");
  alt.addAlterPath("etc\\ppp\\ntp.conf");
  const std::string error = test::ErrorOf([&] { alt.LoadAsLinuxFileD(tree); });
  EXPECT_NE(error.find("etc\\ppp\\ntp.conf"), std::string::npos) << error;
  EXPECT_TRUE(alt.data().empty());
}

TEST(LinuxConfFile, AlternativePathsOnlyForLoading) {
  TempTree t;
  t.write("etc/init.d/S82iptables", "#!/bin/sh\niptables -F\n");
  TLinuxConfFile f("etc\\init.d\\S39iptables", "");
  EXPECT_FALSE(f.LoadAsLinuxFileD(t.folder()));
  EXPECT_TRUE(f.data().empty());
  f.addAlterPath("etc\\init.d\\S82iptables");
  ASSERT_TRUE(f.LoadAsLinuxFileD(t.folder()));
  EXPECT_EQ(f.data(), (Lines{"#!/bin/sh", "iptables -F"}));
  EXPECT_EQ(f.LinuxPath(), "etc\\init.d\\S39iptables");
  EXPECT_EQ(f.LinuxPathN(), "/etc/init.d/S39iptables");
  // The main path wins when both exist; saving goes to the main path.
  t.write("etc/init.d/S39iptables", "main\n");
  ASSERT_TRUE(f.LoadAsLinuxFileD(t.folder()));
  EXPECT_EQ(f.data(), Lines{"main"});
  f.Setdata({"saved"});
  f.SaveAsLinuxFileD(t.folder());
  EXPECT_EQ(t.read("etc/init.d/S39iptables"), "saved\n");
  EXPECT_EQ(t.read("etc/init.d/S82iptables"), "#!/bin/sh\niptables -F\n");
}

TEST(LinuxConfFile, TextPropertiesAndRename) {
  TLinuxConfFile f("etc\\init.d\\S40network", "");
  EXPECT_EQ(f.fname(), "S40network");
  f.Setcontent("a\r\nb\nc");
  EXPECT_TRUE(f.updated());
  EXPECT_EQ(f.data(), (Lines{"a", "b", "c"}));
  EXPECT_EQ(f.content(), "a\r\nb\r\nc\r\n");
  f.SetlinuxFormat(false);  // false changes nothing
  EXPECT_TRUE(f.linuxFormat());
  f.SetwinFormat(true);
  EXPECT_TRUE(f.winFormat());
  EXPECT_FALSE(f.linuxFormat());
  f.rename("S41network");
  EXPECT_EQ(f.LinuxPath(), "etc\\init.d\\S41network");
  TLinuxConfFile g("hosts", "");
  g.rename("hostname");
  EXPECT_EQ(g.LinuxPath(), "hostname");
  EXPECT_EQ(g.mode(), lcm_Manual);
}

TEST(LinuxConfFile, DevicePathsStayInsideTheirTree) {
  struct Case {
    const char* path;
    bool safe;
  } cases[] = {
      {"etc\\ntp.conf", true},        {"etc\\.hidden", true},          {"a..b\\c", true},
      {"", true},                     {"etc\\network\\if-up.d\\ppp0", true},
      {"..\\etc\\passwd", false},     {"etc\\..\\..\\x", false},       {"etc/../x", false},
      {"\\etc\\shadow", false},       {"/etc/shadow", false},          {"etc\\..", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsSafeDevicePath(c.path), c.safe) << c.path;
    if (c.safe) {
      EXPECT_NO_THROW(TLinuxConfFile(c.path, "")) << c.path;
    } else {
      EXPECT_THROW(TLinuxConfFile(c.path, ""), EDevicePathError) << c.path;
    }
  }
  TLinuxConfFile f("etc\\ppp\\peers\\x", "");
  for (const char* bad : {"..", ".", "", "a\\b", "a/b", "../../root"}) {
    EXPECT_THROW(f.rename(bad), EDevicePathError) << bad;
  }
  EXPECT_EQ(f.LinuxPath(), "etc\\ppp\\peers\\x");
  EXPECT_THROW(f.addAlterPath("..\\x"), EDevicePathError);
  EXPECT_THROW(f.SetLinuxPath("/root/x"), EDevicePathError);
  try {
    f.SetLinuxPath("..\\evil");
  } catch (const EDevicePathError& e) {
    EXPECT_NE(std::string(e.what()).find("..\\evil"), std::string::npos);
  }
}

TEST_F(LinuxConfDefaults, DefaultTextsFollowTheDeviceKind) {
  struct Case {
    TForm_SetupVer kind;
    const char* res;
    Lines lines;
  } cases[] = {
      {svVU6, "ntp.conf", {"server vu6"}},  {svVU6, "only.qbm", {"qbm only"}},  {svVU6e, "only.qbm", {"qbm only"}},
      {svQB7, "only.qbm", {"qbm only"}},    {svVUV, "only.qbm", {"qbm only"}},  {svHLG, "ntp.conf", {"server qbm"}},
      {svZRK_A, "only.qbm", {}},            {svZRK_XA, "ntp.conf", {}},         {svZRK_A, "zrk.only", {"zrk only"}},
      {svQBMC, "ntp.conf", {"server qbm"}}, {svQB5, "only.qbm", {"qbm only"}},  {svUnknown, "ntp.conf", {"server qbm"}},
      {svQBM, "missing", {}},               {svQBM, "", {}},
  };
  for (const auto& c : cases) {
    FakeDoc doc(c.kind);
    TLinuxConfFile f("etc\\ntp.conf", c.res);
    f.SetZXTData(&doc);
    f.Setdata({"old"});
    f.Setupdated(false);
    f.LoadDefaults();
    EXPECT_EQ(f.data(), c.lines) << int(c.kind) << " " << c.res;
    EXPECT_TRUE(f.updated());
  }
  // Without a document the QBM set is used; an explicit name overrides ResName.
  TLinuxConfFile f("etc\\ntp.conf", "ntp.conf");
  f.LoadDefaults();
  EXPECT_EQ(f.data(), Lines{"server qbm"});
  f.LoadDefaults("only.qbm");
  EXPECT_EQ(f.data(), Lines{"qbm only"});
  TLinuxConfGeneral g;
  EXPECT_EQ(g.DefaultText("ntp.conf", svVU6), "server vu6\r\n");
}

TEST_F(LinuxConfDefaults, PlaceholdersAreReplacedEverywhere) {
  TLinuxConfFile f("etc\\init.d\\S40network_2", "S40NETWORK");
  f.defaults().SetValue("[XYZ]", "2");
  f.LoadDefaults();
  EXPECT_EQ(f.data(), (Lines{"ip address add dev eth2 local 192.168.2.111/24", "# eth2"}));
  f.defaults().SetValue("[XYZ]", "");
  EXPECT_EQ(f.defaults().Count(), 0U);
}

TEST(LinuxConfFileList, ChildListsMirrorIntoTheirParent) {
  TLinuxConfFileList parent;
  TLinuxConfFileList child(&parent);
  FakeDoc doc(svVU6);
  TLinuxConfFile* a = child.AddLinuxConfFile("etc\\a", "", &doc);
  TLinuxConfFile* b = parent.AddLinuxConfFile("etc\\b", "", nullptr);
  EXPECT_EQ(child.Count(), 1);
  EXPECT_EQ(parent.Count(), 2);
  EXPECT_EQ(a->LinuxConfFileList(), &child);
  EXPECT_EQ(a->ZXTData(), &doc);
  std::vector<std::string> events;
  a->onDestroy_F = [&](TLinuxConfFile*) { events.push_back("F"); throw std::runtime_error("ignored"); };
  a->onDestroy_LCF = [&](TLinuxConfFile* f) { events.push_back("LCF " + f->LinuxPath()); };
  delete a;
  EXPECT_EQ(events, (Lines{"F", "LCF etc\\a"}));
  EXPECT_EQ(child.Count(), 0);
  EXPECT_EQ(parent.Count(), 1);
  EXPECT_EQ(parent.GetItems(0), b);
  // Freeing through the parent leaves no freed file in the child.
  child.AddLinuxConfFile("etc\\c", "", nullptr);
  EXPECT_EQ(parent.Count(), 2);
  parent.ClearAndFree();
  EXPECT_EQ(parent.Count(), 0);
  EXPECT_EQ(child.Count(), 0);
}

// Lists and files go away in any order without a list keeping a freed file or a file
// reaching a freed list.
TEST(LinuxConfFileList, ListsAndFilesGoAwayInAnyOrder) {
  {  // the child list first: its files leave the parent and forget the child
    TLinuxConfFileList parent;
    auto child = std::make_unique<TLinuxConfFileList>(&parent);
    auto* a = child->AddLinuxConfFile("etc\\a", "", nullptr);
    TLinuxConfFile* b = parent.AddLinuxConfFile("etc\\b", "", nullptr);
    child.reset();
    EXPECT_EQ(parent.Count(), 1);
    EXPECT_EQ(parent.GetItems(0), b);
    EXPECT_EQ(a->LinuxConfFileList(), nullptr);
    parent.makeDef();
    delete a;
    EXPECT_EQ(parent.Count(), 1);
    parent.ClearAndFree();
  }
  {  // the parent first: the child keeps its files and no parent
    auto parent = std::make_unique<TLinuxConfFileList>();
    TLinuxConfFileList child(parent.get());
    TLinuxConfFileList grandchild(&child);
    auto* a = grandchild.AddLinuxConfFile("etc\\a", "", nullptr);
    auto* b = parent->AddLinuxConfFile("etc\\b", "", nullptr);
    EXPECT_EQ(parent->Count(), 1 + 1);
    parent.reset();
    EXPECT_EQ(child.parentList(), nullptr);
    EXPECT_EQ(child.Count(), 1);
    EXPECT_EQ(b->LinuxConfFileList(), nullptr);
    delete b;
    delete a;
    EXPECT_EQ(child.Count(), 0);
    EXPECT_EQ(grandchild.Count(), 0);
  }
  {  // a list in the middle: its files leave the lists above it, the one below stays whole
    TLinuxConfFileList top;
    auto middle = std::make_unique<TLinuxConfFileList>(&top);
    TLinuxConfFileList bottom(middle.get());
    auto* a = bottom.AddLinuxConfFile("etc\\a", "", nullptr);
    EXPECT_EQ(top.Count(), 1);
    middle.reset();
    EXPECT_EQ(top.Count(), 0);
    EXPECT_EQ(bottom.parentList(), nullptr);
    EXPECT_EQ(a->LinuxConfFileList(), &bottom);
    bottom.makeDef();
    delete a;
    EXPECT_EQ(bottom.Count(), 0);
  }
}

class KeyValueFile : public TLinuxConf_FileParser {
 public:
  KeyValueFile() : TLinuxConf_FileParser("etc\\kv.conf", "ntp.conf") { toData(); }
  void readLines(const TStrings& lines) override { first = lines.empty() ? "" : lines[0]; }
  void writeLines(TStrings& lines) override { lines = {"server " + value}; }
  std::string first, value = "pool";
};

TEST_F(LinuxConfDefaults, ModelsOwnTheirFiles) {
  KeyValueFile m;
  ASSERT_NE(m.conf(), nullptr);
  EXPECT_EQ(m.conf()->mode(), lcm_SAutomatic);
  EXPECT_EQ(m.first, "server qbm");  // created without a document: the QBM set
  EXPECT_EQ(m.LinuxConfFileList()->Count(), 1);
  m.fromData();
  EXPECT_EQ(m.conf()->data(), Lines{"server pool"});
  FakeDoc doc(svVU6);
  m.SetZXTData(&doc);
  EXPECT_EQ(m.conf()->ZXTData(), &doc);
  m.conf()->LoadDefaults();
  m.toData();
  EXPECT_EQ(m.first, "server vu6");

  TLinuxConfGeneralMain model;
  model.SetZXTData(&doc);
  TLinuxConfFile* f = model.AddConfFile("etc\\x", "ntp.conf");
  EXPECT_EQ(f->ZXTData(), &doc);
  model.LoadFileDefaults(f);
  EXPECT_EQ(f->data(), Lines{"server vu6"});
  model.AddConfFile("etc\\y", "");
  EXPECT_EQ(model.LinuxConfFileList()->Count(), 2);
  model.FreeConfFiles();
  EXPECT_EQ(model.LinuxConfFileList()->Count(), 0);
}

TEST(LinuxConfBaseList, ClearAndFreeEmptiesTheList) {
  struct Item {
    explicit Item(int& c) : count(c) {}
    ~Item() { ++count; }
    int& count;
  };
  int freed = 0;
  TLinuxConf_BaseList<Item> l;
  l.Add(std::make_unique<Item>(freed));
  l.Add(std::make_unique<Item>(freed));
  l.ClearAndFree();
  EXPECT_EQ(freed, 2);
  EXPECT_EQ(l.Count(), 0);
}

TEST(LinuxConfDir, InertOutsideTheWorkFolders) {
  TempTree t;
  t.write("src/etc/a", "1");
  {
    TLinuxConfDir d(t.path("plain"));
    EXPECT_EQ(d.dir(), "");
    d.Load(t.path("src"));
    d.Save(t.path("out"));
    d.Clear();
  }
  EXPECT_FALSE(fs::exists(t.path("out")));
  EXPECT_FALSE(fs::exists(t.path("plain")));
  EXPECT_TRUE(fs::exists(t.path("src/etc/a")));
}

TEST(LinuxConfDir, ScratchCopyBelowAWorkFolder) {
  const std::string storage = GetTempDir();  // the per-user work folder holds "ZXT"
  ASSERT_NE(storage.find("ZXT"), std::string::npos);
  TempTree t;
  t.write("src/etc/a.conf", "alpha");
  std::string scratch;
  {
    TLinuxConfDir d(storage);
    scratch = d.dir();
    ASSERT_EQ(scratch.rfind(storage, 0), 0U);
    std::string tail = scratch.substr(storage.size());
    if (!tail.empty() && tail[0] == '/') tail.erase(0, 1);
    ASSERT_EQ(tail.size(), 9U);
    EXPECT_EQ(tail[0], 'h');
    EXPECT_FALSE(fs::exists(scratch));  // nothing on disk before a load
    d.Load(t.path("src"));
    EXPECT_TRUE(fs::exists(scratch + "/etc/a.conf"));
    d.Save(t.path("out"));
    EXPECT_EQ(t.read("out/etc/a.conf"), "alpha");
    d.Load(t.path("nothing-here"));  // clears, copies nothing
    EXPECT_FALSE(fs::exists(scratch));
    d.Load(t.path("src"));
  }
  EXPECT_FALSE(fs::exists(scratch));
}

TEST(LinuxConfText, Helpers) {
  struct Case {
    const char* text;
    Lines words;
  } cases[] = {
      {"a \"b c\" d", {"a", "\"b c\"", "d"}},
      {"  one   two  ", {"one", "two"}},
      {"", {}},
      {"x\"y z\"w v", {"x\"y z\"w", "v"}},
      {"\"open quote runs", {"\"open quote runs"}},
  };
  for (const auto& c : cases) {
    Lines l{"stale"};
    SplitQuotedWords(c.text, l);
    EXPECT_EQ(l, c.words) << c.text;
  }
  struct Collapse {
    const char* in;
    const char* out;
  } collapse[] = {{"  a   b  c ", "a b c"}, {"", ""}, {"    ", ""}, {"a\t\tb", "a\t\tb"}, {"\ta  b\t", "a b"}};
  for (const auto& c : collapse) EXPECT_EQ(CollapseSpaces(c.in), c.out) << c.in;
  Lines ls{" x  y", "z  "};
  CollapseSpacesInLines(ls);
  EXPECT_EQ(ls, (Lines{"x y", "z"}));
  std::bitset<256> digits;
  for (char c = '0'; c <= '9'; ++c) digits.set(static_cast<unsigned char>(c));
  digits.set(0xE4);
  EXPECT_EQ(KeepCharsInSet("a1b2\xC3\xA4\xE2\x82\xAC" "3", digits), "12\xC3\xA4" "3");
}

}  // namespace
}  // namespace gw
