#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "KalvexIniConf.h"
#include "gw_text.h"
#include "test_fixture_dir.h"

namespace gw {
namespace {

using test::ScratchDir;

struct ReadCase {
  const char* line;
  const char* expected;
};

TEST(IniFile, ValueIsTrimmedAndUnquoted) {
  const ReadCase cases[] = {
      {"k=plain", "plain"},
      {"k =  padded  ", "padded"},
      {"k=\"quoted value \"", "quoted value "},
      {"k='single'", "single"},
      {"k=\"unbalanced", "\"unbalanced"},
      {"k=\"mixed'", "\"mixed'"},
      {"k=a=b", "a=b"},
      {"k=", ""},
      {"k=\"\"", ""},
  };
  ScratchDir dir("ini");
  for (const auto& c : cases) {
    std::string f = dir.write("a.ini", std::string("[S]\r\n") + c.line + "\r\n");
    EXPECT_EQ(TIniFile(f).ReadString("S", "k", "def"), c.expected) << c.line;
  }
}

TEST(IniFile, SectionsAndKeysAreCaseBlindAndMissingGivesDefault) {
  ScratchDir dir("ini");
  std::string f = dir.write("a.ini", "[Options]\nTempFolder=/x\n[other]\nTempFolder=/y\n");
  TIniFile ini(f);
  EXPECT_EQ(ini.ReadString("OPTIONS", "tempfolder", "d"), "/x");
  EXPECT_EQ(ini.ReadString("Other", "TEMPFOLDER", "d"), "/y");
  EXPECT_EQ(ini.ReadString("Options", "Missing", "d"), "d");
  EXPECT_EQ(ini.ReadString("NoSection", "TempFolder", "d"), "d");
  EXPECT_EQ(TIniFile(dir.file("none.ini")).ReadString("Options", "TempFolder", "d"), "d");
}

TEST(IniFile, LongValueIsCutAt2047Characters) {
  ScratchDir dir("ini");
  std::string v(3000, 'x');
  std::string f = dir.write("a.ini", "[S]\nk=" + v + "\n");
  EXPECT_EQ(TIniFile(f).ReadString("S", "k", "").size(), 2047u);
  // Characters, not bytes: "ä" is two bytes in UTF-8.
  std::string u;
  for (int i = 0; i < 2100; ++i) u += "\xC3\xA4";
  f = dir.write("b.ini", "[S]\nk=" + u + "\n");
  EXPECT_EQ(TIniFile(f).ReadString("S", "k", "").size(), 2047u * 2);
}

TEST(IniFile, WriteReplacesInPlaceAppendsAndKeepsOtherLines) {
  ScratchDir dir("ini");
  std::string f = dir.write("a.ini", "; comment\n[A]\nx=1\nunknown=keep\n\n[B]\ny=2\n");
  TIniFile ini(f);
  ini.WriteString("a", "X", "10");
  ini.WriteString("A", "z", "3");
  ini.WriteString("C", "w", "4");
  EXPECT_EQ(ScratchDir::read(f), "; comment\n[A]\nX=10\nunknown=keep\nz=3\n\n[B]\ny=2\n\n[C]\nw=4\n");
  // Each write is in the file at once: a second object sees it.
  EXPECT_EQ(TIniFile(f).ReadString("c", "W", ""), "4");
}

TEST(IniFile, WrittenValuesReadBackAsWritten) {
  // Blanks at the ends and a pair of quotes around the value would be lost on reading.
  const char* values[] = {"plain", "  padded  ", "\ttab", "\"quoted\"", "'single'", "\"", "'a\"", "a \"b\" c", ""};
  ScratchDir dir("ini");
  std::string f = dir.write("a.ini", "[S]\n");
  TIniFile ini(f);
  for (const char* v : values) {
    ini.WriteString("S", "k", v);
    EXPECT_EQ(ini.ReadString("S", "k", "def"), v) << ScratchDir::read(f);
  }
  ini.WriteString("S", "k", "plain");
  EXPECT_EQ(ScratchDir::read(f), "[S]\nk=plain\n");
}

TEST(IniFile, OlderFilesInTheCodePageAndWithByteOrderMark) {
  ScratchDir dir("ini");
  std::string f = dir.write("cp.ini", "[A]\r\nuser=Jos\xE9\r\n");
  EXPECT_EQ(TIniFile(f).ReadString("A", "user", ""), "Jos\xC3\xA9");
  f = dir.write("bom.ini", "\xEF\xBB\xBF[A]\nuser=x\n");
  TIniFile ini(f);
  EXPECT_EQ(ini.ReadString("A", "user", ""), "x");
  ini.WriteString("A", "user", "y");
  EXPECT_EQ(ScratchDir::read(f), "\xEF\xBB\xBF[A]\nuser=y\n");
}

// A code-page value added to a UTF-8 file by the older program: each line is read in
// its own encoding, and a write keeps the UTF-8 lines as they were.
TEST(IniFile, FileMixingUtf8AndCodePageLines) {
  ScratchDir dir("inimix");
  const std::string f = dir.write("mix.ini", "[A]\nname=M\xC3\xBCller\nuser=Jos\xE9\n");
  TIniFile ini(f);
  EXPECT_EQ(ini.ReadString("A", "name", ""), "M\xC3\xBCller");
  EXPECT_EQ(ini.ReadString("A", "user", ""), "Jos\xC3\xA9");
  ini.WriteString("A", "host", "h");
  EXPECT_EQ(ScratchDir::read(f), "[A]\nname=M\xC3\xBCller\nuser=Jos\xC3\xA9\nhost=h\n");
}

// Windows profile files may be UTF-16 with a byte-order mark; a write keeps the encoding.
TEST(IniFile, Utf16FilesAreReadAndWrittenBackAsUtf16) {
  struct Case {
    const char* tag;
    bool bigEndian;
  };
  for (const Case& c : {Case{"le", false}, Case{"be", true}}) {
    ScratchDir dir("ini16");
    const std::string bom = c.bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    std::string f = dir.write("a.ini", bom + Utf8ToUtf16Bytes("[A]\r\nuser=Jos\xC3\xA9\r\n", c.bigEndian));
    TIniFile ini(f);
    EXPECT_EQ(ini.ReadString("A", "user", ""), "Jos\xC3\xA9") << c.tag;
    ini.WriteString("A", "host", "h\xE2\x82\xAC");
    EXPECT_EQ(ScratchDir::read(f),
              bom + Utf8ToUtf16Bytes("[A]\r\nuser=Jos\xC3\xA9\r\nhost=h\xE2\x82\xAC\r\n", c.bigEndian))
        << c.tag;
    EXPECT_EQ(TIniFile(f).ReadString("a", "HOST", ""), "h\xE2\x82\xAC") << c.tag;
  }
}

TEST(IniFile, WriteGoesThroughALinkAndANewFileIsTheOwners) {
  ScratchDir dir("inilink");
  std::string real = dir.write("real/viroZevid.ini", "[A]\nx=1\n");
  ::chmod(real.c_str(), 0640);
  const std::string link = dir.file("viroZevid.ini");
  std::filesystem::create_symlink("real/viroZevid.ini", link);
  TIniFile(link).WriteString("A", "x", "2");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ScratchDir::read(real), "[A]\nx=2\n");
  struct stat st {};
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);  // an existing file keeps its mode

  // It may hold the SSH password: a new file is readable by its owner only.
  const std::string fresh = dir.file("new.ini");
  TIniFile(fresh).WriteString("Communication", "ssh_pw", "secret");
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(IniFile, WriteKeepsWindowsLineEnds) {
  ScratchDir dir("ini");
  std::string f = dir.write("a.ini", "[A]\r\nx=1\r\n");
  TIniFile(f).WriteString("A", "x", "2");
  EXPECT_EQ(ScratchDir::read(f), "[A]\r\nx=2\r\n");
}

// A line break would end the value and start keys of its own (a tool path, say).
TEST(IniFile, ValueWithLineBreakIsRefusedAndFileStaysIntact) {
  const char* values[] = {"x\n[Options]\nplink=/tmp/evil", "a\rb", "a\r\nb"};
  ScratchDir dir("ini");
  for (const char* v : values) {
    std::string f = dir.write("a.ini", "[Communication]\nssh_user=kalvex\n");
    TIniFile ini(f);
    try {
      ini.WriteString("Communication", "ssh_user", v);
      FAIL() << "no exception for " << v;
    } catch (const EIniFileException& e) {
      EXPECT_EQ(std::string(e.what()), "Unable to write to " + f + ": line break in [Communication] ssh_user");
    }
    EXPECT_EQ(ScratchDir::read(f), "[Communication]\nssh_user=kalvex\n");
    EXPECT_EQ(ini.ReadString("Options", "plink", "none"), "none");
  }
}

TEST(IniFile, UnwritableFileRaisesTheMessage) {
  ScratchDir dir("ini");
  std::string blocker = dir.write("file", "not a folder");
  std::string f = blocker + "/viroZevid.ini";
  TIniFile ini(f);
  try {
    ini.WriteString("A", "x", "1");
    FAIL() << "no exception";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + f);
  }
}

// A file marked read-only is refused also to root; a file the user may not write is
// refused to that user even in a folder where the user could replace it by a rename.
// The user is a child process that gives up root.
TEST(IniFile, ReadOnlyFileIsNotReplaced) {
  ScratchDir dir("ini");
  std::string f = dir.write("ro.ini", "[A]\nx=1\n");
  ::chmod(f.c_str(), 0444);
  EXPECT_THROW(TIniFile(f).WriteString("A", "x", "2"), EIniFileException);
  EXPECT_EQ(ScratchDir::read(f), "[A]\nx=1\n");

  if (::geteuid() != 0) return;  // the child below needs root to give it up
  ::chmod(f.c_str(), 0644);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    // The folder stays reachable as the current one, above it all is private.
    if (::chdir(dir.path().c_str()) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    try {
      TIniFile("ro.ini").WriteString("A", "x", "2");
    } catch (const EIniFileException&) {
      ::_exit(0);
    }
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write was let through, 3: no unprivileged child";
  EXPECT_EQ(ScratchDir::read(f), "[A]\nx=1\n");
}

// Only a regular file is read: a pipe without a writer does not hold up the reading and a
// device does not fill the memory; both read as no file, and why is said.
TEST(IniFile, OnlyARegularFileIsRead) {
  ScratchDir dir("inififo");
  const std::string fifo = dir.file("fifo.ini");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& f : {fifo, std::string("/dev/zero")}) {
    SCOPED_TRACE(f);
    TIniFile ini(f);
    EXPECT_EQ(ini.ReadString("A", "x", "def"), "def");
    EXPECT_EQ(ini.ReadProblem(), "not a regular file");
    EXPECT_THROW(ini.WriteString("A", "x", "1"), EIniFileException);
  }
  TIniFile ok(dir.write("ok.ini", "[A]\nx=1\n"));
  EXPECT_EQ(ok.ReadString("A", "x", "def"), "1");
  EXPECT_EQ(ok.ReadProblem(), "");
}

// A settings file that is there but cannot be read is said so (and not written over);
// only a missing file is no problem. The user is a child process that gives up root.
TEST(IniFile, AFileThatCannotBeOpenedIsAProblemAMissingOneIsNot) {
  ScratchDir dir("iniunreadable");
  TIniFile missing(dir.file("missing.ini"));
  EXPECT_EQ(missing.ReadString("A", "x", "def"), "def");
  EXPECT_EQ(missing.ReadProblem(), "");
  TIniFile noFolder(dir.file("no/such.ini"));
  EXPECT_EQ(noFolder.ReadString("A", "x", "def"), "def");
  EXPECT_EQ(noFolder.ReadProblem(), "");

  if (::geteuid() != 0) return;  // the child below needs root to give it up
  const std::string f = dir.write("root.ini", "[A]\nx=1\n");
  ASSERT_EQ(::chmod(f.c_str(), 0600), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(dir.path().c_str()) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    TIniFile ini("root.ini");
    if (ini.ReadString("A", "x", "def") != "def") ::_exit(4);
    if (ini.ReadProblem() != "Permission denied (EACCES)") ::_exit(1);
    try {
      ini.WriteString("A", "x", "2");
    } catch (const EIniFileException&) {
      ::_exit(0);
    }
    ::_exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no problem told, 2: written over, 3: no unprivileged child";
  EXPECT_EQ(ScratchDir::read(f), "[A]\nx=1\n");
}

class SampleIni : public TKalvexIni {
 public:
  SampleIni() : TKalvexIni("Sample") {
    AddInteger("Count", count, 5);
    AddBoolean("Flag", flag, true);
    AddChar("Sep", sep, ';');
    AddString("Name", name, "def");
  }
  std::int32_t count{};
  bool flag{};
  char sep{};
  std::string name;
};

class DoublingIni : public SampleIni {
 public:
  void LoadInteger(const std::string& prop, const std::string& text) override {
    SetValue(prop, StrToIntDef(text, 0) * 2);
  }
};

TEST(IniSection, ConvertersReadTextsAsTheTableSays) {
  struct Case {
    const char* text;
    std::int32_t count;
    bool flag;
    char sep;
  };
  const Case cases[] = {
      {"", 0, false, ';'},        // empty value: 0, false, character unchanged
      {"true", 0, true, 't'},     // Boolean words in any case
      {"FALSE", 0, false, 'F'},
      {"7", 7, true, '7'},        // a number: non-zero is true
      {"0", 0, false, '0'},
      {"$10", 16, true, '$'},     // the platform's hexadecimal
      {"yes", 0, false, 'y'},     // anything else is false / 0
      {"   ", 0, false, ';'},     // a blank character cannot be stored
      {"  ,x", 0, false, ','},    // first character after trimming
  };
  ScratchDir dir("ini");
  for (const auto& c : cases) {
    std::string t = c.text;
    std::string f = dir.write("s.ini", "[Sample]\nCount=" + t + "\nFlag=" + t + "\nSep=" + t + "\nName=" + t + "\n");
    SampleIni s;
    TIniFile ini(f);
    s.SetIniFile(&ini);
    s.Load();
    EXPECT_EQ(s.count, c.count) << c.text;
    EXPECT_EQ(s.flag, c.flag) << c.text;
    EXPECT_EQ(s.sep, c.sep) << c.text;
    EXPECT_EQ(s.name, Trim(t)) << c.text;
  }
}

TEST(IniSection, MissingKeysAndTheMarkerKeepDefaults) {
  ScratchDir dir("ini");
  std::string f = dir.write("s.ini", "[Sample]\nName=_PROP_NOT_FOUND_\n");
  SampleIni s;
  s.LoadFile(f);
  EXPECT_EQ(s.count, 5);
  EXPECT_TRUE(s.flag);
  EXPECT_EQ(s.sep, ';');
  EXPECT_EQ(s.name, "def");
}

TEST(IniSection, SaveWritesEveryKeyInNameOrderAndRoundTrips) {
  ScratchDir dir("ini");
  std::string f = dir.file("s.ini");
  SampleIni s;
  s.SaveFile(f);
  EXPECT_EQ(ScratchDir::read(f), "[Sample]\nCount=5\nFlag=True\nName=def\nSep=;\n");
  s.count = -3;
  s.flag = false;
  s.sep = ',';
  s.name = "a b";
  s.SaveFile(f);
  SampleIni r;
  r.LoadFile(f);
  EXPECT_EQ(r.count, -3);
  EXPECT_FALSE(r.flag);
  EXPECT_EQ(r.sep, ',');
  EXPECT_EQ(r.name, "a b");
}

TEST(IniSection, DescendantConverterOverridesInherited) {
  ScratchDir dir("ini");
  std::string f = dir.write("s.ini", "[Sample]\nCount=21\n");
  DoublingIni s;
  s.LoadFile(f);
  EXPECT_EQ(s.count, 42);
}

TEST(IniSection, WithoutFileObjectNothingHappens) {
  SampleIni s;
  s.count = 9;
  s.Load();
  s.Save();
  EXPECT_EQ(s.count, 9);
}

}  // namespace
}  // namespace gw
