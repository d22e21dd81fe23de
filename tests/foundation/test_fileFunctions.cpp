#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "gw_error.h"
#include "setup_fileFunctions.h"
#include "test_fixture_dir.h"

namespace fs = std::filesystem;

namespace gw {
namespace {

using test::ScratchDir;

TEST(FileFunctions, CollapseDoubledSeparators) {
  EXPECT_EQ(CollapseDoubleBackslashes("C:\\\\a\\\\\\b"), "C:\\a\\\\b");
  EXPECT_EQ(CollapseDoubleBackslashes("plain"), "plain");
  EXPECT_EQ(CollapseDoubleSlashes("/tmp//a///b/"), "/tmp/a//b/");
}

TEST(FileFunctions, TempDirIsPrivateToTheUser) {
  std::string t = GetTempDir();
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t.back(), '/');
  EXPECT_NE(t.find("ZXT"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::lstat(t.substr(0, t.size() - 1).c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_uid, ::geteuid());
  EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST(FileFunctions, TakenTempNameIsNotUsed) {
  ScratchDir dir("tmpbase");
  // Someone planted a link where the private folder would be.
  std::string name = dir.path() + "vanko-gw-ZXT-" + std::to_string(::geteuid());
  fs::create_directory_symlink(dir.path(), name);
  std::string t = PrivateTempDirUnder(dir.path());
  EXPECT_NE(t, name + "/");
  EXPECT_EQ(t.rfind(name + "-", 0), 0u) << t;
  struct stat st {};
  ASSERT_EQ(::lstat(t.substr(0, t.size() - 1).c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 077, 0u);
}

// With no private folder to be had, the program stops rather than share one.
TEST(FileFunctions, NoPrivateTempFolderIsAnError) {
  ScratchDir dir("tmpbase2");
  // A file where the base folder should be: neither the name nor a fresh folder can be made.
  std::string base = dir.path() + "plainfile";
  { std::ofstream(base) << "x"; }
  EXPECT_THROW(PrivateTempDirUnder(base), Error);
}

TEST(FileFunctions, ForceDirectoryCreatesPrivateParents) {
  ScratchDir dir("force");
  std::string p = dir.path() + "a/b/c";
  EXPECT_TRUE(ForceDirectory(p));
  EXPECT_TRUE(fs::is_directory(p));
  struct stat st {};
  ASSERT_EQ(::stat((dir.path() + "a").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
  EXPECT_TRUE(ForceDirectory(p));  // already there
  std::string blocker = dir.write("file", "x");
  EXPECT_FALSE(ForceDirectory(blocker + "/sub"));
}

TEST(FileFunctions, DeleteDirectoryTreeRefusals) {
  ScratchDir dir("del");
  struct Case {
    std::string path;
    bool result;
  };
  const Case cases[] = {
      {"/", false},
      {"C:\\", false},
      {"    x", false},
      {"/tmp", false},               // short
      {"/usr/share", false},         // outside the work folders
      {dir.path() + "missing", true},  // nothing to delete
      {"/nonexistent/gw-folder", true},  // nothing there to delete
  };
  for (const auto& c : cases) EXPECT_EQ(DeleteDirectoryTree(c.path), c.result) << c.path;
  EXPECT_TRUE(fs::exists("/usr/share"));

  // A sibling whose name merely starts like the private folder is outside it.
  fs::path base = fs::path(GetTempDir()).parent_path();
  std::string sibling = base.string() + "x-" + std::to_string(::getpid());
  fs::create_directories(sibling + "/inner");
  EXPECT_FALSE(DeleteDirectoryTree(sibling));
  EXPECT_FALSE(DeleteDirectoryTree(dir.path() + "../../" + fs::path(sibling).filename().string()));
  EXPECT_TRUE(fs::exists(sibling + "/inner"));
  fs::remove_all(sibling);
}

TEST(FileFunctions, DeleteDirectoryTreeDeletesButNeverFollowsLinks) {
  ScratchDir work("delwork");
  ScratchDir outside("deloutside");
  std::string keep = outside.write("keep.txt", "precious");
  std::string tree = work.path() + "tree";
  work.write("tree/a/b.txt", "1");
  fs::create_directory_symlink(outside.path(), tree + "/link");
  EXPECT_TRUE(DeleteDirectoryTree(tree));
  EXPECT_FALSE(fs::exists(tree));
  EXPECT_TRUE(fs::exists(keep));

  // A path that goes through a link to a folder outside is refused.
  ScratchDir other("delother");
  std::string foreign = "/var/tmp/gw-delete-test-" + std::to_string(::getpid());
  fs::create_directories(foreign + "/inner");
  fs::create_directory_symlink(foreign, other.path() + "jump");
  EXPECT_FALSE(DeleteDirectoryTree(other.path() + "jump/inner"));
  EXPECT_TRUE(fs::exists(foreign + "/inner"));
  fs::remove_all(foreign);
}

TEST(FileFunctions, ListingsAndSizes) {
  ScratchDir dir("list");
  dir.write("ten.bin", std::string(10, 'a'));
  dir.write("twenty.bin", std::string(20, 'b'));
  dir.write(".cache/five.bin", std::string(5, 'c'));
  dir.write("sub/seven.bin", std::string(7, 'd'));
  std::string folder = dir.path().substr(0, dir.path().size() - 1);

  EXPECT_EQ(DirectorySize(folder, false), 30u);
  EXPECT_EQ(DirectorySize(folder, true), 37u);  // ".cache" is skipped
  EXPECT_EQ(DirectorySize(folder + "/none", true), 0u);

  std::vector<std::string> files;
  ListFiles(folder, false, files);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{folder + "/ten.bin", folder + "/twenty.bin"}));
  files.clear();
  ListFiles(folder, true, files);
  EXPECT_EQ(files.size(), 4u);

  std::vector<std::string> subs;
  ListSubfolders(folder, subs, true);
  std::sort(subs.begin(), subs.end());
  EXPECT_EQ(subs, (std::vector<std::string>{".cache", "sub"}));
  subs.clear();
  ListSubfolders(folder, subs, false);
  std::sort(subs.begin(), subs.end());
  EXPECT_EQ(subs, (std::vector<std::string>{folder + "/.cache", folder + "/sub"}));

  EXPECT_EQ(FileSizeOf(folder + "/twenty.bin"), 20);
  EXPECT_EQ(FileSizeOf(folder + "/nothing"), -1);
}

TEST(FileFunctions, Md5OfTextsAndFiles) {
  EXPECT_EQ(StringMD5Hex("abc"), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(StringMD5Hex(""), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(StringMD5Hex("\xC3\xA4"), StringMD5Hex("?"));          // one code unit above 127
  EXPECT_EQ(StringMD5Hex("\xF0\x9F\x98\x80"), StringMD5Hex("??"));  // a surrogate pair is two
  ScratchDir dir("md5");
  std::string f = dir.write("abc.txt", "abc");
  EXPECT_EQ(FileMD5Hex(f), "900150983CD24FB0D6963F7D28E17F72");
  std::string big = dir.write("big.bin", std::string(200000, '\x01') + "tail");
  EXPECT_EQ(FileMD5Hex(big), BytesMD5Hex(ScratchDir::read(big)));
  EXPECT_THROW(FileMD5Hex(dir.file("missing")), Error);
}

TEST(FileFunctions, XmlCheck) {
  std::string err = "untouched";
  EXPECT_TRUE(LoadXMLWithErrorText("<a/>", err));
  EXPECT_EQ(err, "untouched");
  EXPECT_TRUE(LoadXMLWithErrorText("<?xml version=\"1.0\"?>\n<a x=\"1\"><b>t</b></a>", err));

  const char* broken[] = {"<a><b></a>", "", "<a/><b/>", "<a>\n  <b x=1/>\n</a>", "text"};
  for (const char* x : broken) {
    err.clear();
    EXPECT_FALSE(LoadXMLWithErrorText(x, err)) << x;
    EXPECT_EQ(err.rfind("Error Code : ", 0), 0u) << err;
    EXPECT_NE(err.find("; Msg : "), std::string::npos) << err;
    EXPECT_NE(err.find("Pos in file : "), std::string::npos) << err;
  }
  LoadXMLWithErrorText("<a>\n  <b x=1/>\n</a>", err);
  EXPECT_NE(err.find("(line : 2; Character Position : "), std::string::npos) << err;
}

// Texts the parser alone would let through although they are not well-formed XML.
TEST(FileFunctions, XmlCheckRefusesWhatIsNotWellFormed) {
  struct Case {
    const char* xml;
    bool ok;
    const char* where;  // "(line : L; Character Position : C" of the fault
  };
  const Case cases[] = {
      {"abc<a/>", false, "(line : 1; Character Position : 1;"},
      {"<a/>\n  tail", false, "(line : 2; Character Position : 3;"},
      {"<![CDATA[x]]><a/>", false, "(line : 1; Character Position : "},
      {"\n<?xml version=\"1.0\"?><a/>", false, "(line : 2; Character Position : 1;"},
      {"<a/><!DOCTYPE a>", false, "(line : 1; Character Position : 5;"},
      {"<a x=\"1\" y=\"2\" x=\"3\"/>", false, "(line : 1; Character Position : 16;"},
      {"<a x=\"1<2\"/>", false, "(line : 1; Character Position : 8;"},
      {"<a>fish & chips</a>", false, "(line : 1; Character Position : 9;"},
      {"<a>&nbsp;</a>", false, "(line : 1; Character Position : 4;"},
      {"<a x=\"&#xZZ;\"/>", false, "(line : 1; Character Position : 7;"},
      {"<a><b>&amp;x</b>\n<c y='&bad;'/></a>", false, "(line : 2; Character Position : 7;"},
      {"", false, "(line : 1; Character Position : 1;"},
      // What well-formed XML may hold.
      {"\n  <a/>\n  ", true, ""},
      {"<?xml version=\"1.0\"?>\n<!-- c --><!DOCTYPE a SYSTEM \"a.dtd\"><a/><!-- end -->\n", true, ""},
      {"<a x='&lt;&gt;&amp;&quot;&apos;&#65;&#x41;'>&lt;<![CDATA[& <]]><?pi x?></a>", true, ""},
      // Entities declared in the document's own DTD are not judged.
      {"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", true, ""},
  };
  for (const auto& c : cases) {
    std::string err = "untouched";
    EXPECT_EQ(LoadXMLWithErrorText(c.xml, err), c.ok) << c.xml << " -> " << err;
    if (c.ok) {
      EXPECT_EQ(err, "untouched") << c.xml;
    } else {
      EXPECT_EQ(err.rfind("Error Code : ", 0), 0u) << c.xml << " -> " << err;
      EXPECT_NE(err.find(c.where), std::string::npos) << c.xml << " -> " << err;
    }
  }
}

TEST(FileFunctions, XmlCheckLoadsNoExternalEntity) {
  ScratchDir dir("xxe");
  std::string secret = dir.write("secret.txt", "SECRET");
  std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + secret +
                    "\">]><a>&e;</a>";
  std::string err;
  LoadXMLWithErrorText(xml, err);
  EXPECT_EQ(err.find("SECRET"), std::string::npos);
}

TEST(FileFunctions, WholeFileReadAndReplacingWrite) {
  ScratchDir dir("rw");
  const std::string file = dir.path() + "a.sh";
  ASSERT_EQ(WriteFileReplacing(file, "one"), fwOK);
  ::chmod(file.c_str(), 0750);
  ASSERT_EQ(WriteFileReplacing(file, "two"), fwOK);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0750u);  // a replaced file keeps its mode
  ASSERT_EQ(WriteFileReplacing(file, "three", nullptr, 0600), fwOK);
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  std::string bytes;
  EXPECT_EQ(ReadFileBytes(file, bytes), frOK);
  EXPECT_EQ(bytes, "three");
  int err = 0;
  EXPECT_EQ(ReadFileBytes(dir.path() + "missing", bytes, &err), frCannotOpen);
  EXPECT_EQ(err, ENOENT);
  EXPECT_EQ(ReadFileBytes(dir.path(), bytes, &err), frCannotRead);  // a folder is no empty file
  EXPECT_EQ(err, EISDIR);

  fs::create_directory(dir.path() + "sub");
  EXPECT_EQ(WriteFileReplacing(dir.path() + "sub", "x", &err), fwCannotReplace);
  EXPECT_EQ(err, EISDIR);
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// A link stays a link: the file it leads to is what gets replaced.
TEST(FileFunctions, ReplacingWriteGoesThroughLinks) {
  struct Case {
    const char* tag;
    std::vector<std::pair<std::string, std::string>> links;  // link name, what it points to
    const char* target;                                       // the file that receives the bytes
    bool targetExists;
  };
  const Case cases[] = {
      {"relative", {{"a.ini", "real/a.ini"}}, "real/a.ini", true},
      {"absolute", {{"a.ini", "<dir>real/a.ini"}}, "real/a.ini", true},
      {"chain", {{"a.ini", "b.ini"}, {"b.ini", "real/a.ini"}}, "real/a.ini", true},
      {"dangling", {{"a.ini", "real/new.ini"}}, "real/new.ini", false},
  };
  for (const auto& c : cases) {
    ScratchDir dir("link");
    fs::create_directories(dir.path() + "real");
    if (c.targetExists) dir.write(c.target, "old");
    for (const auto& [name, to] : c.links) {
      std::string t = to.rfind("<dir>", 0) == 0 ? dir.path() + to.substr(5) : to;
      fs::create_symlink(t, dir.file(name));
    }
    int err = 0;
    ASSERT_EQ(WriteFileReplacing(dir.file("a.ini"), "new", &err), fwOK) << c.tag << " errno " << err;
    for (const auto& [name, to] : c.links) EXPECT_TRUE(fs::is_symlink(dir.file(name))) << c.tag << " " << name;
    EXPECT_EQ(ScratchDir::read(dir.file(c.target)), "new") << c.tag;
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << c.tag << " " << e.path();
  }
  ScratchDir dir("loop");
  fs::create_symlink("b", dir.file("a"));
  fs::create_symlink("a", dir.file("b"));
  int err = 0;
  EXPECT_EQ(WriteFileReplacing(dir.file("a"), "x", &err), fwCannotCreate);
  EXPECT_EQ(err, ELOOP);
}

TEST(FileFunctions, ReplacingWriteGivesANewFileItsMode) {
  ScratchDir dir("newmode");
  const std::string file = dir.file("s.ini");
  ASSERT_EQ(WriteFileReplacing(file, "a", nullptr, -1, 0600), fwOK);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ::chmod(file.c_str(), 0644);
  ASSERT_EQ(WriteFileReplacing(file, "b", nullptr, -1, 0600), fwOK);
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);  // only a new file gets it
}

}  // namespace
}  // namespace gw
