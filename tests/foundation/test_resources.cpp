/*
 * Runs resource loading against a small fixed table, then against the built-in resources under
 * several code pages, and finally checks how external tools are located. The table override and
 * the default code page are state shared by the whole process, so whoever changes one puts it back
 * for the next test. Most loads start from a list that already has content, which shows whether a
 * call replaces, clears or leaves it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "gw_text.h"
#include "setup_resources.h"
#include "test_fixture_dir.h"

namespace fs = std::filesystem;

namespace gw {
namespace {

using test::ScratchDir;

const unsigned char kPlain[] = "line1\r\nline2\n\nlast";
const unsigned char kCp1252[] = "caf\xE9\n";
// The literal is split after the mark because a hex escape takes as many hex digits as follow: the
// c, a and f of the text would otherwise join \xBF.
const unsigned char kUtf8Bom[] = "\xEF\xBB\xBF" "caf\xC3\xA9\n";
const unsigned char kUtf16Le[] = {0xFF, 0xFE, 'a', 0, 0xE9, 0, '\n', 0, 'b', 0};
const unsigned char kUtf16Be[] = {0xFE, 0xFF, 0, 'a', 0, 0xE9, 0, '\r', 0, '\n', 0, 'b'};
const unsigned char kQbmOnly[] = "nameserver 127.0.0.1\n";
const unsigned char kVu6[] = "vu6 hosts\n";

// String literals carry a terminating NUL that must not count as data, hence the minus one. The
// UTF-16 arrays are brace lists without a terminator and use their full size.
const res::ResourceEntry kTable[] = {
    {"A", "PLAIN", kPlain, sizeof kPlain - 1},
    {"A", "CP", kCp1252, sizeof kCp1252 - 1},
    {"A", "BOM8", kUtf8Bom, sizeof kUtf8Bom - 1},
    {"A", "LE", kUtf16Le, sizeof kUtf16Le},
    {"A", "BE", kUtf16Be, sizeof kUtf16Be},
    {"QBM", "DNSCONF", kQbmOnly, sizeof kQbmOnly - 1},
    {"QBM", "HOSTS", kQbmOnly, sizeof kQbmOnly - 1},
    {"VU6", "HOSTS", kVu6, sizeof kVu6 - 1},
};

// The override is cleared after each test so that the tests outside this fixture see the built-in
// table again.
class Resources : public ::testing::Test {
 protected:
  void SetUp() override { SetResourceTableOverride(kTable); }
  void TearDown() override { SetResourceTableOverride({}); }
};

// Names and types are asked for in mixed case, such as "bom8" of type "a", so the lookup has to
// ignore case. The old entry must be gone afterwards: loading replaces, it does not append.
TEST_F(Resources, LinesByEncoding) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"plain", {"line1", "line2", "", "last"}},
      {"CP", {"caf\xC3\xA9"}},  // no byte-order mark: the 8-bit code page
      {"bom8", {"caf\xC3\xA9"}},
      {"le", {"a\xC3\xA9", "b"}},
      {"BE", {"a\xC3\xA9", "b"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> list{"old"};
    LoadResourceLines(c.name, "a", list);
    EXPECT_EQ(list, c.lines) << c.name;
  }
  // Every line comes back ended by a plain \n: the CR is dropped and the unterminated "last" gains
  // an ending.
  EXPECT_EQ(LoadResourceText("PLAIN", "A"), "line1\nline2\n\nlast\n");
}

TEST_F(Resources, MissingResourceChangesNothing) {
  std::vector<std::string> list{"kept"};
  LoadResourceLines("NOPE", "A", list);
  EXPECT_EQ(list, std::vector<std::string>{"kept"});
  EXPECT_EQ(LoadResourceText("NOPE", "A"), "");
  ScratchDir dir("res");
  SaveResourceToFile("NOPE", "A", dir.file("out"));
  EXPECT_FALSE(fs::exists(dir.file("out")));
}

TEST_F(Resources, SaveResourceToFileWritesTheBytes) {
  ScratchDir dir("res");
  std::string target = dir.write("out.txt", "previous content that is longer");
  // The old content is 31 bytes and the resource 10, so a write that failed to truncate would
  // leave a visible tail. The byte-order mark is saved too, since nothing is decoded.
  SaveResourceToFile("le", "A", target);
  EXPECT_EQ(ScratchDir::read(target), std::string(reinterpret_cast<const char*>(kUtf16Le), sizeof kUtf16Le));
  EXPECT_ANY_THROW(SaveResourceToFile("le", "A", dir.file("no/such/folder/out")));
}

TEST_F(Resources, FallbackLoading) {
  std::vector<std::string> list{"x"};
  LoadResourceLinesWithFallback(list, "DNSCONF", "VU6", "QBM");
  EXPECT_EQ(list, std::vector<std::string>{"nameserver 127.0.0.1"});
  LoadResourceLinesWithFallback(list, "HOSTS", "VU6", "QBM");
  EXPECT_EQ(list, std::vector<std::string>{"vu6 hosts"});
  // Neither type holds the name, and here that empties the list, whereas LoadResourceLines leaves
  // it as it was.
  LoadResourceLinesWithFallback(list, "DNSCONF", "ZRKA", "");
  EXPECT_TRUE(list.empty());
  list = {"x"};
  LoadResourceLinesWithFallback(list, "", "QBM", "QBM");
  EXPECT_TRUE(list.empty());
}

TEST_F(Resources, KindTypesAndFallback) {
  struct Case {
    TForm_SetupVer kind;
    const char* type;
    const char* fallback;
    std::vector<std::string> dnsconf;
  };
  const std::vector<std::string> qbm{"nameserver 127.0.0.1"};
  const Case cases[] = {
      {svVU6, "VU6", "QBM", qbm},       {svVU6e, "VU6E", "QBM", qbm}, {svQB7, "VU6E", "QBM", qbm},
      {svZRK_A, "ZRKA", "", {}},        {svZRK_XA, "ZRKA", "", {}},   {svQBMC, "QBM", "", qbm},
      {svQBM, "QBM", "", qbm},          {svVUV, "HLK", "QBM", qbm},   {svHLG, "HLK", "QBM", qbm},
      {svQB5, "QBM", "", qbm},          {svNone, "QBM", "", qbm},     {svUnknown, "QBM", "", qbm},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KindResourceType(c.kind), c.type) << int(c.kind);
    EXPECT_EQ(KindFallbackResourceType(c.kind), c.fallback) << int(c.kind);
    std::vector<std::string> list{"stale"};
    LoadKindResourceLines(list, "dnsconf", c.kind);
    EXPECT_EQ(list, c.dnsconf) << int(c.kind);
  }
  // The kind's own resource wins over the fallback.
  EXPECT_EQ(LoadKindResourceText("HOSTS", svVU6), "vu6 hosts\n");
  // HLK has no HOSTS entry, so the QBM one is used.
  EXPECT_EQ(LoadKindResourceText("HOSTS", svHLG), "nameserver 127.0.0.1\n");
  EXPECT_EQ(LoadKindResourceText("MISSING", svQBM), "");
}

// The built-in resources are decoded once per code page and handed out as copies: every
// load gives what decoding the bytes gives, whatever a caller did to an earlier copy.
TEST(BuiltinResources, EveryLoadEqualsADecodeOfTheBytes) {
  const std::string saved = DefaultCodePage();
  // Going back to CP1252 after CP1251 would expose decoded lines kept from the wrong code page.
  for (const char* cp : {"CP1252", "CP1251", "CP1252"}) {
    SetDefaultCodePage(cp);
    for (const res::ResourceEntry& e : res::AllResources()) {
      SCOPED_TRACE(std::string(cp) + " " + e.type + "/" + e.name);
      std::vector<std::string> expected;
      bool decodes = true;
      try {
        expected = TextBytesToLines(std::string_view(reinterpret_cast<const char*>(e.data), e.size));
      } catch (const std::exception&) {
        decodes = false;
      }
      // The second round loads again after the first has altered its copy; lines shared with the
      // cache would then differ from expected.
      for (int round = 0; round < 2; ++round) {
        std::vector<std::string> list{"stale"};
        if (!decodes) {
          EXPECT_ANY_THROW(LoadResourceLines(e.name, e.type, list));
          continue;
        }
        LoadResourceLines(e.name, e.type, list);
        EXPECT_EQ(list, expected);
        // A caller's change stays in its copy.
        list.push_back("changed");
        if (!list.empty()) list.front() += "x";
      }
    }
  }
  SetDefaultCodePage(saved);
}

TEST(ToolSearch, OrderIniThenProgramFolderThenPath) {
  ScratchDir dir("tools");
  auto makeExe = [&](const std::string& rel) {
    std::string p = dir.write(rel, "#!/bin/sh\n");
    ::chmod(p.c_str(), 0755);
    return p;
  };
  std::string iniTool = makeExe("ini/myplink");
  std::string plainFile = dir.write("ini/notexec", "x");
  std::string beside = makeExe("app/plink");
  std::string onPath = makeExe("bin/plink");
  std::string zz = makeExe("bin/7zz");
  std::string app = dir.path() + "app/";
  // The search has to get past a relative entry, a folder that does not exist and an empty entry
  // before it reaches bin.
  std::string path = "relative:" + dir.path() + "empty::" + dir.path() + "bin";

  EXPECT_EQ(ResolveToolPath("plink", {iniTool, app, path}), iniTool);
  // A configured path that is no executable file is ignored.
  EXPECT_EQ(ResolveToolPath("plink", {plainFile, app, path}), beside);
  EXPECT_EQ(ResolveToolPath("plink", {dir.path() + "ini", app, path}), beside);
  EXPECT_EQ(ResolveToolPath("plink", {"FILE NOT FOUND", app, path}), beside);
  EXPECT_EQ(ResolveToolPath("plink", {"FILE NOT FOUND", dir.path() + "none/", path}), onPath);
  // The tool a7z is looked up under its program name 7zz, which is why bin/7zz is found.
  EXPECT_EQ(ResolveToolPath("a7z", {"FILE NOT FOUND", app, path}), zz);
  EXPECT_EQ(ResolveToolPath("pscp", {"FILE NOT FOUND", app, path}), "");
  EXPECT_EQ(ToolProgramName("a7z"), "7zz");
  EXPECT_EQ(ToolProgramName("putty"), "putty");
}

TEST(ToolSearch, NothingIsExtractedFromTheProgram) {
  ScratchDir dir("extract");
  // No override is active here, so the lookup runs on the built-in table. Extraction must not even
  // create the target folder.
  for (const char* t : {"plink", "pscp", "putty", "a7z"}) {
    EXPECT_FALSE(ResourceExists(std::string(t) + "_EXE", "EXE")) << t;
    ExtractEmbeddedTool(t, dir.path() + "tools/", "");
  }
  EXPECT_FALSE(fs::exists(dir.path() + "tools"));
}

}  // namespace
}  // namespace gw
