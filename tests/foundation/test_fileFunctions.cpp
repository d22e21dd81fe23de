#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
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
      // Entities of a DTD are not expanded, so a document that declares them is refused.
      {"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", false, "(line : 1; Character Position : 14;"},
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
  // The entity's text would break the document if it were read: the verdict shows it was not.
  ScratchDir dir("xxe");
  std::string secret = dir.write("secret.txt", "SECRET<b>");
  std::string dtd = dir.write("secret.dtd", "<!ENTITY e SYSTEM \"file://" + secret + "\">");
  struct Case {
    std::string xml;
    const char* error;
  } cases[] = {
      {"<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + secret + "\">]><a>&e;</a>",
       "Error Code : 107; Msg : Entity declarations are not supported (line : 1; Character Position : 35;"},
      {"<?xml version=\"1.0\"?><!DOCTYPE a SYSTEM \"file://" + dtd + "\"><a>&e;</a>",
       "Error Code : 105; Msg : Undefined entity \"&e;\""},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_FALSE(LoadXMLWithErrorText(c.xml, err));
    EXPECT_EQ(err.rfind(c.error, 0), 0u) << err;
    EXPECT_EQ(err.find("SECRET"), std::string::npos) << err;
  }
}

// What the check let through before although it is not XML, and what it took for an error.
TEST(FileFunctions, XmlCheckIsTheWholeGrammar) {
  struct Case {
    std::string xml;
    int code;  // 0: well formed
    const char* where;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>", 0, ""},
      {"\xEF\xBB\xBF<a/>", 0, ""},
      {"<a>x ]]> y</a>", 8, "(line : 1; Character Position : 6;"},
      {"<a>x]]</a>", 0, ""},
      {"<a>\x01</a>", 1, "(line : 1; Character Position : 4;"},
      {"<a x='\x1f'/>", 1, "(line : 1; Character Position : 7;"},
      {"<a>\x0b</a>", 1, ""},
      {"<a><!-- a -- b --></a>", 7, "(line : 1; Character Position : 11;"},
      {"<a><!-- ends in ---></a>", 7, ""},
      {"<a>&#0;</a>", 105, "(line : 1; Character Position : 4;"},
      {"<a>&#xD800;</a>", 105, ""},
      {"<a x='&#x110000;'/>", 105, ""},
      {"<a>&#99999999999999999999;</a>", 105, ""},
      {"<a>&#x10FFFF;&#9;&#xE000;</a>", 0, ""},
      {"<a>caf\xE9</a>", 2, "(line : 1; Character Position : 7;"},
      {"<a>\xC0\xAF</a>", 2, ""},
      {"<a>\xED\xA0\x80</a>", 2, ""},
      {"<a>\xEF\xBF\xBF</a>", 1, ""},
      {"<a>K\xC3\xA4se \xF0\x9F\x98\x80</a>", 0, ""},
      {"<?XML version=\"1.0\"?><a/>", 9, ""},
      {"<a><?xml-stylesheet href='s'?></a>", 0, ""},
      {"<!DOCTYPE a><!DOCTYPE a><a/>", 103, "(line : 1; Character Position : 13;"},
      {std::string("<a/>\0<b/>", 9), 1, "(line : 1; Character Position : 5;"},
      {std::string("<a>x\0y</a>", 10), 1, ""},
      {"<x:a/>", 12, "(line : 1; Character Position : 2;"},
      {"<a x:b='1'/>", 12, ""},
      {"<x:a xmlns:x='u'><x:b y:c='1' xmlns:y='v'/></x:a>", 0, ""},
      {"<a xmlns:x='u'/><!-- x is gone -->", 0, ""},
      {"<a><b xmlns:x='u'/><x:c/></a>", 12, ""},
      {"<a xmlns:x=''/>", 13, ""},
      {"<a xmlns:xmlns='u'/>", 13, ""},
      {"<a xmlns:x='u' xmlns:y='u' x:k='1' y:k='2'/>", 106, "(line : 1; Character Position : 36;"},
      {"<a xmlns='u' xmlns='u'/>", 106, ""},
      {"<a x='1'y='2'/>", 6, ""},
      {"<a>&foo;</a>", 105, ""},
      {"<!DOCTYPE a [ <!-- it's --> <?pi ' ?> <!ELEMENT a (#PCDATA|b)*> <!ATTLIST a x CDATA #IMPLIED> ]><a/>",
       0, ""},
      {"<!DOCTYPE a [ <!ATTLIST a x CDATA 'dflt'> ]><a/>", 107, ""},
      {"<!DOCTYPE a [ %pe; ]><a/>", 107, ""},
      {"<a><![CDATA[ <x> & ]] ]]></a>", 0, ""},
      {"<?xml version=\"2.0\"?><a/>", 10, ""},
      {"<a></b>", 5, "(line : 1; Character Position : 4;"},
      {"<a>", 3, ""},
  };
  for (const auto& c : cases) {
    std::string err = "untouched";
    EXPECT_EQ(LoadXMLWithErrorText(c.xml, err), c.code == 0) << c.xml << " -> " << err;
    if (c.code == 0) continue;
    EXPECT_EQ(err.rfind("Error Code : " + std::to_string(c.code) + ";", 0), 0u) << c.xml << " -> " << err;
    EXPECT_NE(err.find(c.where), std::string::npos) << c.xml << " -> " << err;
  }
}

// A duplicate among very many attributes is found; the search is linear (see bench_xml).
TEST(FileFunctions, XmlCheckFindsDuplicatesAmongManyAttributes) {
  std::string xml = "<a xmlns:p='u' xmlns:q='u'";
  for (int i = 0; i < 20000; ++i) xml += " a" + std::to_string(i) + "='1'";
  std::string err;
  EXPECT_TRUE(LoadXMLWithErrorText(xml + "/>", err)) << err;
  EXPECT_FALSE(LoadXMLWithErrorText(xml + " a17='2'/>", err));
  EXPECT_EQ(err.rfind("Error Code : 106; Msg : Duplicate attribute \"a17\"", 0), 0u) << err;
  EXPECT_FALSE(LoadXMLWithErrorText(xml + " p:k='1' q:k='2'/>", err));
  EXPECT_EQ(err.rfind("Error Code : 106; Msg : Duplicate attribute \"q:k\"", 0), 0u) << err;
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

// What is no regular file is never swapped for one, also behind a link: a link to
// /dev/null saved by root would otherwise put a file in the device's place.
TEST(FileFunctions, ReplacingWriteRefusesWhatIsNoFile) {
  ScratchDir dir("nofile");
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sockPath = dir.file("sock");
  ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, sockPath.c_str(), sockPath.size() + 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  fs::create_symlink(dir.file("fifo"), dir.file("to-fifo"));
  struct Case {
    const char* name;
    const char* thing;  // what stays in place
    fs::file_type type;
  } cases[] = {
      {"fifo", "fifo", fs::file_type::fifo},
      {"to-fifo", "fifo", fs::file_type::fifo},
      {"sock", "sock", fs::file_type::socket},
  };
  for (const auto& c : cases) {
    int err = 0;
    EXPECT_EQ(WriteFileReplacing(dir.file(c.name), "x", &err), fwCannotReplace) << c.name;
    EXPECT_EQ(err, EINVAL) << c.name;
    EXPECT_EQ(fs::symlink_status(dir.file(c.thing)).type(), c.type) << c.name;
  }
  ::close(sock);
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST(FileFunctions, ReplacingWriteKeepsTheOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  ScratchDir dir("owner");
  const std::string file = dir.write("viroZevid.ini", "old");
  ASSERT_EQ(::chown(file.c_str(), 4321, 4322), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  ASSERT_EQ(WriteFileReplacing(file, "new"), fwOK);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4322u);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(ScratchDir::read(file), "new");
}

// Two threads saving one file: each save succeeds and the file holds one of them whole.
TEST(FileFunctions, ReplacingWritesFromTwoThreads) {
  ScratchDir dir("threads");
  const std::string file = dir.file("a.xml");
  const std::string a(1 << 16, 'a'), b(1 << 16, 'b');
  int failures = 0;
  for (int round = 0; round < 50; ++round) {
    TFileWriteResult ra = fwOK, rb = fwOK;
    std::thread ta([&] { ra = WriteFileReplacing(file, a); });
    std::thread tb([&] { rb = WriteFileReplacing(file, b); });
    ta.join();
    tb.join();
    failures += (ra != fwOK) + (rb != fwOK);
    const std::string now = ScratchDir::read(file);
    ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
  }
  EXPECT_EQ(failures, 0);
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// A process id that is surely gone: a child that has ended and was reaped.
long DeadPid() {
  const pid_t p = ::fork();
  if (p == 0) ::_exit(0);
  int st = 0;
  ::waitpid(p, &st, 0);
  return p;
}

// The cap holds for what gives no size: a device is refused at the cap, not read until
// the memory runs out; a pipe without a writer does not hold up a reader of files only.
TEST(FileReading, EveryInputIsReadUpToTheCapOnly) {
  ScratchDir dir("cap");
  const std::string ten = dir.write("ten", "0123456789");
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    std::uint64_t cap;
    bool regularOnly;
    TFileReadResult result;
    std::size_t size;
  } cases[] = {
      {ten, 10, false, frOK, 10},           {ten, 9, false, frTooLarge, 0},
      {ten, 10, true, frOK, 10},            {"/dev/zero", 1 << 20, false, frTooLarge, 0},
      {"/dev/zero", 1 << 20, true, frNotRegular, 0}, {fifo, 1 << 20, true, frNotRegular, 0},
      {"/dev/null", 10, false, frOK, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " cap " + std::to_string(c.cap));
    std::string bytes = "old";
    int err = 0;
    EXPECT_EQ(ReadFileBytes(c.path, bytes, &err, c.cap, c.regularOnly), c.result);
    EXPECT_EQ(bytes.size(), c.size);
  }
  std::string bytes;
  int err = 0;
  const TFileReadResult r = ReadFileBytes("/dev/zero", bytes, &err, 1 << 20);
  EXPECT_EQ(FileReadFailureText(r, err, 1 << 20), "larger than the 1048576 bytes such a file may have");
  EXPECT_EQ(FileReadFailureText(frNotRegular, EINVAL), "not a regular file");
}

// Input without a size over several blocks comes back whole, in order; one byte more
// than the cap is refused.
TEST(FileReading, APipeLargerThanABlockIsJoinedInOrder) {
  ScratchDir dir("pipeblocks");
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string sent(40u << 20, '\0');
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>('a' + (i * 7 + i / 65536) % 26);
  for (const std::uint64_t cap : {std::uint64_t{sent.size()}, std::uint64_t{sent.size() - 1}}) {
    SCOPED_TRACE(cap);
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << sent; });
    std::string bytes;
    int err = 0;
    const TFileReadResult r = ReadFileBytes(fifo, bytes, &err, cap);
    writer.join();
    if (cap == sent.size()) {
      EXPECT_EQ(r, frOK);
      EXPECT_TRUE(bytes == sent);
    } else {
      EXPECT_EQ(r, frTooLarge);
      EXPECT_TRUE(bytes.empty());
    }
  }
}

// An endless device is refused holding little more than the cap: the reading does not
// need twice the cap of memory. The child's address space is limited to the cap and a
// little more.
TEST(FileReading, AnEndlessDeviceIsRefusedWithinTheCapOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer reserves address space of its own";
#endif
  const pid_t p = ::fork();
  if (p == 0) {
    std::ifstream status("/proc/self/status");
    std::string line;
    std::uint64_t vmKiB = 0;
    while (std::getline(status, line))
      if (line.rfind("VmSize:", 0) == 0) vmKiB = std::stoull(line.substr(7));
    if (vmKiB == 0) ::_exit(3);
    const rlim_t room = static_cast<rlim_t>(vmKiB * 1024 + kMaxFileReadBytes + (64u << 20));
    const struct rlimit lim {room, room};
    if (::setrlimit(RLIMIT_AS, &lim) != 0) ::_exit(3);
    try {
      std::string bytes;
      ::_exit(ReadFileBytes("/dev/zero", bytes) == frTooLarge ? 0 : 2);
    } catch (const std::bad_alloc&) {
      ::_exit(1);
    }
  }
  ASSERT_GT(p, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(p, &status, 0), p);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: out of memory, 2: not refused, 3: no limit set";
}

// A file marked read-only stays as it was, also for root, who may write anything.
TEST(FileFunctions, ReplacingWriteRefusesAReadOnlyFile) {
  ScratchDir dir("ro");
  const std::string f = dir.write("ro.csv", "old");
  ASSERT_EQ(::chmod(f.c_str(), 0444), 0);
  int err = 0;
  EXPECT_EQ(WriteFileReplacing(f, "new", &err), fwReadOnly);
  EXPECT_EQ(ScratchDir::read(f), "old");
  EXPECT_EQ(WriteFailureText(f, fwReadOnly, err), "the file is read-only; it was left as it is");
  for (const auto& e : fs::directory_iterator(dir.path())) EXPECT_EQ(e.path().filename(), "ro.csv");
}

// In a sticky folder anyone may write to, a link is followed only when the writer or the
// folder's owner owns it, as the kernel's protected links rule has it.
TEST(FileFunctions, ReplacingWriteFollowsNoPlantedLinkInASharedFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "links of another owner need root to be made";
  ScratchDir dir("sticky");
  const std::string target = dir.write("target.csv", "old");
  const std::string shared = dir.path() + "shared";
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const uid_t other = 65534;
  const struct {
    const char* tag;
    uid_t linkOwner;
    uid_t folderOwner;
    TFileWriteResult result;
  } cases[] = {
      {"planted by another user", other, 0, fwLinkRefused},
      {"the writer's own", 0, 0, fwOK},
      {"the folder owner's", other, other, fwOK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, 0), 0);
    const std::string link = shared + "/conf.csv";
    fs::remove(link);
    fs::create_symlink(target, link);
    ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, 0), 0);
    ASSERT_EQ(WriteFileReplacing(target, "old"), fwOK);
    int err = 0;
    EXPECT_EQ(WriteFileReplacing(link, "new", &err), c.result);
    EXPECT_EQ(ScratchDir::read(target), c.result == fwOK ? "new" : "old");
    EXPECT_TRUE(fs::is_symlink(link));
    if (c.result != fwOK) {
      EXPECT_EQ(WriteFailureText(link, fwLinkRefused, err),
                "the symbolic link \"" + link + "\" is in the folder \"" + shared +
                    "\", which anyone may write to, and neither you nor the folder's owner owns the link; it was "
                    "not followed");
    }
  }
  // The writer's own link in a private folder leading to a planted one: the planted link
  // is refused, and the message names it, not the writer's.
  {
    ASSERT_EQ(::chown(shared.c_str(), 0, 0), 0);
    const std::string planted = shared + "/conf.csv";
    fs::remove(planted);
    fs::create_symlink(target, planted);
    ASSERT_EQ(::lchown(planted.c_str(), other, 0), 0);
    const std::string own = dir.path() + "own.csv";
    fs::create_symlink(planted, own);
    ASSERT_EQ(WriteFileReplacing(target, "old"), fwOK);
    int err = 0;
    EXPECT_EQ(WriteFileReplacing(own, "new", &err), fwLinkRefused);
    EXPECT_EQ(ScratchDir::read(target), "old");
    EXPECT_EQ(WriteFailureText(own, fwLinkRefused, err),
              "the symbolic link \"" + planted + "\" is in the folder \"" + shared +
                  "\", which anyone may write to, and neither you nor the folder's owner owns the link; it was "
                  "not followed");
    fs::remove(own);
  }
  // A folder that is not world-writable follows any link.
  ASSERT_EQ(::chmod(shared.c_str(), 01755), 0);
  EXPECT_EQ(WriteFileReplacing(shared + "/conf.csv", "other"), fwOK);
  EXPECT_EQ(ScratchDir::read(target), "other");
}

// The temporary name stays within a folder's longest name.
TEST(FileFunctions, ReplacingWriteSavesTheLongestNames) {
  ScratchDir dir("long");
  for (std::size_t n : {240u, 248u, 250u, 255u}) {
    SCOPED_TRACE(n);
    const std::string name = std::string(n - 4, 'a') + ".csv";
    const std::string f = dir.file(name);
    ASSERT_EQ(WriteFileReplacing(f, "one"), fwOK);
    ASSERT_EQ(WriteFileReplacing(f, "two"), fwOK);
    EXPECT_EQ(ScratchDir::read(f), "two");
    fs::remove(f);
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A save that was killed left its temporary file: the next save of that file removes it,
// and only such files of processes that are gone.
TEST(FileFunctions, ReplacingWriteRemovesTemporaryFilesOfKilledSaves) {
  ScratchDir dir("stale");
  const std::string f = dir.write("out.csv", "old");
  const std::string dead = std::to_string(DeadPid());
  const std::string stale = dir.write("out.csv.tmp" + dead, "half");
  const std::string alive = dir.write("out.csv.tmp1", "pid 1 runs");           // init is alive
  const std::string other = dir.write("other.csv.tmp" + dead, "another file's");  // not this target
  const std::string named = dir.write("out.csv.tmpx" + dead, "not a pid");
  ASSERT_EQ(WriteFileReplacing(f, "new"), fwOK);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(alive));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(fs::exists(named));
  EXPECT_EQ(ScratchDir::read(f), "new");
}

// Where the folder is the cause, the message names it and the errno.
TEST(FileFunctions, WriteFailuresNameTheFolderAndTheErrno) {
  ScratchDir dir("why");
  const std::string f = dir.path() + "missing/out.csv";
  int err = 0;
  const TFileWriteResult r = WriteFileReplacing(f, "x", &err);
  ASSERT_EQ(r, fwCannotCreate);
  EXPECT_EQ(WriteFailureText(f, r, err),
            "cannot create a file in the folder \"" + dir.path() + "missing\": No such file or directory (ENOENT)");
  EXPECT_EQ(ErrnoText(EACCES), "Permission denied (EACCES)");
  // A target that is no file says so.
  const struct {
    std::string target;
    const char* why;
  } targets[] = {{dir.path(), "it is a folder"},
                 {"/dev/null", "it is no regular file (a device or a pipe); it was left as it is"}};
  for (const auto& t : targets) {
    const TFileWriteResult w = WriteFileReplacing(t.target, "x", &err);
    EXPECT_EQ(WriteFailureText(t.target, w, err), t.why) << t.target;
  }
}

// The bytes of a file another program wrote, put in the target's place the same way: a
// source larger than one read, the replaced file's mode kept; a source that cannot be read
// leaves the target as it was and no temporary file beside it.
TEST(FileFunctions, CopyReplacingPutsAnotherFilesBytesInPlace) {
  ScratchDir dir("copy");
  std::string big(200000, '\0');
  for (std::size_t k = 0; k < big.size(); ++k) big[k] = static_cast<char>('a' + k % 23);
  const std::string source = dir.write("packed", big);
  const std::string f = dir.write("out.tar.xz", "old");
  ::chmod(f.c_str(), 0640);
  ASSERT_EQ(CopyFileReplacing(f, source), fwOK);
  EXPECT_EQ(ScratchDir::read(f), big);
  struct stat st {};
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  int err = 0;
  EXPECT_EQ(CopyFileReplacing(f, dir.path() + "gone", &err), fwCannotWrite);
  EXPECT_EQ(err, ENOENT);
  EXPECT_EQ(ScratchDir::read(f), big);
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST(FileFunctions, BackupCopiesAreTimeStampedAndNeverOverwritten) {
  ScratchDir dir("backup");
  const std::string folder = dir.path() + "backup/sub";
  std::tm tm{};
  tm.tm_year = 2026 - 1900;
  tm.tm_mon = 11;
  tm.tm_mday = 29;
  tm.tm_hour = 11;
  tm.tm_min = 39;
  tm.tm_sec = 21;
  tm.tm_isdst = -1;
  const std::time_t when = std::mktime(&tm);
  const struct {
    const char* target;
    std::string copy;
  } cases[] = {
      {"/x/conf.csv", folder + "/conf_2026-12-29_113921.csv"},
      {"/x/conf.csv", folder + "/conf_2026-12-29_113921_2.csv"},
      {"/y/conf.csv", folder + "/conf_2026-12-29_113921_3.csv"},
      {"/x/dev.tar.xz", folder + "/dev_2026-12-29_113921.tar.xz"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.copy);
    std::string copy;
    const std::string bytes = "bytes " + std::to_string(++n);
    ASSERT_TRUE(WriteBackupCopy(c.target, bytes, folder, when, copy));
    EXPECT_EQ(copy, c.copy);
    EXPECT_EQ(ScratchDir::read(copy), bytes);
    struct stat st {};
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
  }
}

// Two saves in the same second (two programs, or two threads) each keep their copy: none
// takes the name the other picked a moment before and writes over it.
TEST(FileFunctions, BackupCopiesOfTheSameSecondFromTwoWritersAreAllKept) {
  ScratchDir dir("backuprace");
  const std::string folder = dir.path() + "backup";
  const std::time_t when = 1798544361;
  constexpr int kThreads = 8, kEach = 10;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int k = 0; k < kEach; ++k) {
        std::string copy;
        WriteBackupCopy("/x/conf.csv", "copy " + std::to_string(t * kEach + k), folder, when, copy);
      }
    });
  for (auto& t : threads) t.join();
  std::size_t copies = 0;
  std::set<std::string> texts;
  for (const auto& e : fs::directory_iterator(folder)) {
    copies += e.is_regular_file() ? 1 : 0;
    texts.insert(ScratchDir::read(e.path().string()));
    EXPECT_EQ(e.path().filename().string().rfind("conf_", 0), 0u) << e.path();  // no temporary left
  }
  EXPECT_EQ(copies, static_cast<std::size_t>(kThreads * kEach));
  EXPECT_EQ(texts.size(), static_cast<std::size_t>(kThreads * kEach)) << "each save's own bytes";
}

// A file someone else planted in a sticky folder anyone may write to (/tmp) is not given
// the save: replacing it keeps its owner and its mode, so that user reads the
// configuration. The kernel's protection of such files (fs.protected_regular) refuses
// to open it for writing, also for root.
TEST(FileFunctions, ReplacingWriteGivesNoSaveToAFilePlantedInASharedFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "a file of another owner needs root to be made";
  ScratchDir dir("plantedfile");
  const std::string shared = dir.path() + "shared";
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string f = shared + "/out.csv";
  { std::ofstream(f) << "planted"; }
  ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(f.c_str(), 0666), 0);
  int err = 0;
  const TFileWriteResult r = WriteFileReplacing(f, "password=secret", &err);
  struct stat st {};
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  EXPECT_FALSE(r == fwOK && st.st_uid == 65534) << "the save went to a file of user 65534, mode " << std::oct
                                                << (st.st_mode & 07777);
  EXPECT_EQ(r, fwLinkRefused);
  EXPECT_EQ(ScratchDir::read(f), "planted");
  EXPECT_EQ(WriteFailureText(f, r, err), "the file \"" + f + "\" is in the folder \"" + shared +
                                             "\", which anyone may write to, and neither you nor the folder's "
                                             "owner owns it; it was not written");
  // The writer's own file there, and any file in a folder that is not sticky, is saved.
  ASSERT_EQ(::chown(f.c_str(), 0, 0), 0);
  EXPECT_EQ(WriteFileReplacing(f, "mine"), fwOK);
  ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
  EXPECT_EQ(WriteFileReplacing(f, "not sticky"), fwOK);
  EXPECT_EQ(ScratchDir::read(f), "not sticky");
  // A link loop says so.
  const std::string loop = dir.path() + "loop.csv";
  fs::create_symlink(loop, loop);
  EXPECT_EQ(WriteFileReplacing(loop, "x", &err), fwCannotCreate);
  EXPECT_EQ(WriteFailureText(loop, fwCannotCreate, err),
            "its symbolic links form a loop (or more than 40 links follow each other)");
}

}  // namespace
}  // namespace gw
