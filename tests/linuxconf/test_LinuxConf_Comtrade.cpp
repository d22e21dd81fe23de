/*
 * Drives the Comtrade configuration model through its text. Setdata puts lines into a file object,
 * toData parses them into fields or list items, and fromData turns those back into lines that are
 * compared with conf()->data(). The settings are shell assignments, so one test has dash read the
 * written file and compares the result with the model. Provider and server files are CSV lines,
 * one item per line. Fields and text are separate states: a change in one shows in the other only
 * after the matching toData or fromData.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gw_test_support.h"
#include "linux_test_doc.h"
#include "setup_LinuxConf_Comtrade.h"

namespace gw {
namespace {

using Lines = std::vector<std::string>;

TEST(Comtrade, FilesPathsModesAndDefaults) {
  TLinuxConf_Comtrade c;
  struct Case {
    TLinuxConfFile* file;
    const char* path;
    const char* res;
    TLinuxConfFileMode mode;
  };
  // The rows hold pointers to file objects reached through c, so c has to outlive the table.
  const Case cases[] = {
      {c.settings()->conf(), "etc\\default\\comtraded", "COMTRADED", lcm_SAutomatic},
      {c.providers()->conf(), "etc\\comtrade.conf", "", lcm_SAutomatic},
      {c.servers()->conf(), "etc\\comtradessh.conf", "", lcm_SAutomatic},
      {c.comtrade_id(), "etc\\comtrade_id", "", lcm_Manual},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(k.file->LinuxPath(), k.path);
    EXPECT_EQ(k.file->ResName(), k.res);
    EXPECT_EQ(k.file->mode(), k.mode) << k.path;
  }
  // The default settings text.
  const TLinuxConf_Comtrade_settings& s = *c.settings();
  // 10 comes from the default text. A text without an IED_FILES_SIZE_MAX line gives 20 instead, as
  // the next test shows.
  EXPECT_EQ(s.IEDCapacity, 10);
  EXPECT_EQ(s.capacity, 1024);
  EXPECT_FALSE(s.mountSD);
  EXPECT_TRUE(s.deleteOld);
  EXPECT_FALSE(s.path.empty());
  EXPECT_EQ(c.providers()->list().Count(), 0);
  EXPECT_EQ(c.servers()->list().Count(), 0);
  EXPECT_TRUE(c.comtrade_id()->data().empty());

  // defaults: the files go back, the lists empty, the fields wait for toData.
  c.settings()->conf()->Setdata({"IED_FILES_SIZE_MAX=\"55\""});
  c.toData();
  c.providers()->list().Add("127.0.0.1,7001,10.0.0.9,/rec");
  c.servers()->list().Add("user,host,/in");
  c.comtrade_id()->Setdata({"gw-17"});
  c.defaults();
  // Still the 55 parsed before defaults(), which replaced the text but not the parsed field. The
  // toData below reads the default text and brings back 10.
  EXPECT_EQ(c.settings()->IEDCapacity, 55);
  EXPECT_EQ(c.providers()->list().Count(), 0);
  EXPECT_EQ(c.servers()->list().Count(), 0);
  EXPECT_TRUE(c.comtrade_id()->data().empty());
  c.toData();
  EXPECT_EQ(c.settings()->IEDCapacity, 10);
}

// A missing key or an unreadable number falls back to 1024 and 20, and a flag is true only for the
// exact value yes, quoted or not. So FILES_SIZE_MAX=lots gives 1024, MOUNT_SD="Yes" gives false
// and DELETE_OLDEST=yes gives true.
TEST(Comtrade, SettingsAreReadWithTheirDefaults) {
  struct Case {
    Lines text;
    const char* path;
    std::int32_t capacity, iedCapacity;
    bool mountSD, deleteOld;
  };
  const Case cases[] = {
      {{}, "", 1024, 20, false, false},
      {{"FILES_PATH=\"/data/rec\"", "FILES_SIZE_MAX=\"2048\"", "IED_FILES_SIZE_MAX=\"30\"", "MOUNT_SD=\"yes\"",
        "DELETE_OLDEST=\"yes\""},
       "/data/rec", 2048, 30, true, true},
      {{"IED_FILES_SIZE_MAX=", "FILES_SIZE_MAX=lots", "MOUNT_SD=\"Yes\"", "DELETE_OLDEST=yes"}, "", 1024, 20, false,
       true},
      // Letter case counts in keys, as in the shell, and in values.
      {{"files_path=/x", "mount_sd=\"yes\"", "MOUNT_SD=\"YES\""}, "", 1024, 20, false, false},
  };
  for (const Case& k : cases) {
    TLinuxConf_Comtrade_settings s;
    s.conf()->Setdata(k.text);
    s.toData();
    EXPECT_EQ(s.path, k.path);
    EXPECT_EQ(s.capacity, k.capacity);
    EXPECT_EQ(s.IEDCapacity, k.iedCapacity);
    EXPECT_EQ(s.mountSD, k.mountSD);
    EXPECT_EQ(s.deleteOld, k.deleteOld);
  }
}

TEST(Comtrade, SettingsAreWrittenInPlaceAndTheSizeLineGoes) {
  TLinuxConf_Comtrade_settings s;
  s.conf()->Setdata({"# settings", "MOUNT_SD=\"Yes\"", "FILES_SIZE_MAX=\"4096\"", "OTHER=1"});
  s.toData();
  EXPECT_EQ(s.capacity, 4096);
  s.path = "/data/rec";
  s.IEDCapacity = 12;
  s.fromData();
  // MOUNT_SD keeps its place but turns to "no", because "Yes" was read as false. Keys without a
  // line are appended after OTHER=1, and the FILES_SIZE_MAX line is dropped.
  EXPECT_EQ(s.conf()->data(), (Lines{"# settings", "MOUNT_SD=\"no\"", "OTHER=1", "FILES_PATH=\"/data/rec\"",
                                     "IED_FILES_SIZE_MAX=\"12\"", "DELETE_OLDEST=\"no\""}));
  s.toData();
  // With its line gone, the size falls from 4096 to the fallback of 1024.
  EXPECT_EQ(s.capacity, 1024);

  // The shell takes the last of repeated lines, and so does the model: that one line stays.
  s.conf()->Setdata({"FILES_PATH=\"/a\"", "FILES_SIZE_MAX=1", "x=1", "FILES_PATH=\"/b\"", "FILES_SIZE_MAX=2"});
  s.toData();
  EXPECT_EQ(s.path, "/b");
  s.fromData();
  // The surviving FILES_PATH line is the later one, so it stands behind x=1. Both size lines go,
  // and 20 is the fallback for the key the text lacked.
  EXPECT_EQ(s.conf()->data(), (Lines{"x=1", "FILES_PATH=\"/b\"", "IED_FILES_SIZE_MAX=\"20\"", "MOUNT_SD=\"no\"",
                                     "DELETE_OLDEST=\"no\""}));
}

// The device's shell reads every path exactly as the model holds it, and runs no part of it.
TEST(Comtrade, TheSettingsFileReadsBackInTheShellAsTheModelHoldsIt) {
  if (!test::ToolOnPath("dash")) GTEST_SKIP() << "no dash on this machine";
  test::TempDir dir;
  // Each path holds something the shell treats specially: quotes, substitutions, a backslash, a
  // comment sign or blanks. A quoting mistake would change the printed value or create the file
  // TOUCHED.
  for (const char* path : {"/data/comtrade rec", "/x\"; touch TOUCHED; echo \"", "/home/$USER/`id`/\\n",
                           "it's", "'; touch TOUCHED; '", "  blanks around  ", "tab\there", "#not a comment",
                           "\\", "$(touch TOUCHED)", "\xC3\xA4"}) {
    TLinuxConf_Comtrade_settings s;
    s.path = path;
    s.mountSD = true;
    s.fromData();
    ASSERT_TRUE(s.conf()->SaveAsLinuxFileD(dir.folder()));
    const std::string file = dir.path("etc/default/comtraded");
    // With dash -c the words after the script become $0, $1 and $2: the name dash, the settings
    // file and the temporary folder. The cd comes first so that a touch run by mistake lands in
    // the folder where dir.exists looks.
    const test::TToolRun r = test::RunTool(
        {"dash", "-c", "cd \"$2\" && . \"$1\" && printf '%s|%s|%s' \"$FILES_PATH\" \"$MOUNT_SD\" \"$IED_FILES_SIZE_MAX\"",
         "dash", file, dir.folder()},
        true);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, std::string(path) + "|yes|10");
    EXPECT_FALSE(dir.exists("TOUCHED")) << path;
    // And the model reads what it wrote.
    s.path.clear();
    // The path was cleared first, so the comparison can succeed only if toData reads it from the
    // text.
    s.toData();
    EXPECT_EQ(s.path, path);
  }
}

// Written out, the first path would add a second FILES_PATH line, and the shell would take /b from
// it. fromData reports an error instead, in a text that holds no line feed itself.
TEST(Comtrade, APathTheSettingsLineCannotHoldIsRefused) {
  for (const char* path : {"/a\nFILES_PATH=/b", "/a\r", "/a\x01"}) {
    TLinuxConf_Comtrade_settings s;
    // Plain auto makes a copy. A reference would follow the text, and the comparison at the end
    // could not notice a partial write.
    const auto before = s.conf()->data();
    s.path = path;
    const std::string e = test::ErrorOf([&] { s.fromData(); });
    EXPECT_NE(e.find("COMTRADE files path"), std::string::npos) << e;
    EXPECT_NE(e.find("line break"), std::string::npos) << e;
    EXPECT_EQ(e.find('\n'), std::string::npos) << e;
    EXPECT_EQ(s.conf()->data(), before) << path;
  }
}

// A file edited on the device is read as its shell reads it.
TEST(Comtrade, AnEditedSettingsFileIsReadAsTheShellReadsIt) {
  const struct {
    const char* line;
    const char* path;
    // Unless a row says otherwise, an empty path expects one problem and a readable path none. The
    // initializer reads path, so path must be declared before it. The row with "; reboot" sets 1
    // itself because it has both a path and a problem.
    std::size_t problems = std::string_view(path).empty() ? 1u : 0u;
  } cases[] = {
      {"FILES_PATH='/data/rec'", "/data/rec"},
      {"FILES_PATH=/data/rec # the card", "/data/rec"},
      {"FILES_PATH=\"/a \\\"b\\\"\"", "/a \"b\""},
      {"FILES_PATH=/a\\ b", "/a b"},
      {"FILES_PATH=\"/a\\n\"", "/a\\n"},
      // What the shell would expand or run is no path the model can show: left out.
      {"FILES_PATH=\"$HOME/rec\"", ""},
      // The assignment before a command counts; the command is named and kept.
      {"FILES_PATH=/rec; reboot", "/rec", 1},
      {"FILES_PATH=/rec reboot", ""},
      {"FILES_PATH=\"/rec", ""},
  };
  // "FILES_PATH=/rec reboot" yields no path because the shell then sets the variable only for the
  // command reboot, whereas a semicolon ends the assignment first.
  for (const auto& c : cases) {
    TLinuxConf_Comtrade_settings s;
    s.conf()->Setdata({c.line});
    s.toData();
    EXPECT_EQ(s.path, c.path) << c.line;
    EXPECT_EQ(s.problems().size(), c.problems) << c.line;
  }
}

// A line needs at least three fields; with fewer the record stays empty and is written as ",0,,".
// A port that is not a plain number becomes 7001, even " 1 " with its blanks, while "b " keeps its
// trailing blank.
TEST(Comtrade, ProviderLines) {
  struct Case {
    const char* line;
    const char* providerIP;
    std::int32_t port;
    const char* iedIP;
    const char* folder;
    const char* written;
  };
  const Case cases[] = {
      {"127.0.0.1,7001,10.0.0.9,/rec/ied1", "127.0.0.1", 7001, "10.0.0.9", "/rec/ied1",
       "127.0.0.1,7001,10.0.0.9,/rec/ied1"},
      {"127.0.0.1,7002,10.0.0.9", "127.0.0.1", 7002, "10.0.0.9", "", "127.0.0.1,7002,10.0.0.9,"},
      {"127.0.0.1,port,10.0.0.9,/r", "127.0.0.1", 7001, "10.0.0.9", "/r", "127.0.0.1,7001,10.0.0.9,/r"},
      {"10.0.0.1,7001", "", 0, "", "", ",0,,"},
      {"", "", 0, "", "", ",0,,"},
      {"a,1,b,\"/rec,one\"", "a", 1, "b", "/rec,one", "a,1,b,\"/rec,one\""},
      {"a,1,b,\"say \"\"hi\"\"\"", "a", 1, "b", "say \"hi\"", "a,1,b,\"say \"\"hi\"\"\""},
      {"a, 1 ,b ,c", "a", 7001, "b ", "c", "a,7001,b ,c"},
  };
  for (const Case& k : cases) {
    TLinuxConf_Comtrade_data d;
    d.fromCSV(k.line);
    EXPECT_EQ(d.providerIP, k.providerIP) << k.line;
    EXPECT_EQ(d.providerPort, k.port) << k.line;
    EXPECT_EQ(d.iedIP, k.iedIP) << k.line;
    EXPECT_EQ(d.folder, k.folder) << k.line;
    EXPECT_EQ(d.toCSV(), k.written) << k.line;
  }
  // A line break in a folder would make a second provider line.
  TLinuxConf_Comtrade_data d;
  d.folder = "/rec\n127.0.0.1,1,2";
  // The line break becomes a blank, and the comma inside the folder makes the field quoted.
  EXPECT_EQ(d.toCSV(), ",0,,\"/rec 127.0.0.1,1,2\"");
}

// Blank and short lines become empty items, so item numbers match line numbers. Writing back does
// not restore their text: "short,line" returns as ",,", and a fourth server field is dropped.
TEST(Comtrade, ListFilesKeepEveryLineAsAnItem) {
  TLinuxConf_Comtrade c;
  c.providers()->conf()->Setdata({"127.0.0.1,7001,10.0.0.9,/rec", "", "10.0.0.1,7001"});
  c.servers()->conf()->Setdata({"user,backup.example,/in", "short,line", "a,\"b,c\",d,extra"});
  c.toData();
  // ASSERT rather than EXPECT, so that Items is not indexed in a list that came out too short.
  ASSERT_EQ(c.providers()->list().Count(), 3);
  EXPECT_EQ(c.providers()->list().Items(0)->iedIP, "10.0.0.9");
  ASSERT_EQ(c.servers()->list().Count(), 3);
  EXPECT_EQ(c.servers()->list().Items(0)->server, "backup.example");
  EXPECT_EQ(c.servers()->list().Items(1)->account, "");
  EXPECT_EQ(c.servers()->list().Items(2)->server, "b,c");
  c.fromData();
  EXPECT_EQ(c.providers()->conf()->data(), (Lines{"127.0.0.1,7001,10.0.0.9,/rec", ",0,,", ",0,,"}));
  EXPECT_EQ(c.servers()->conf()->data(), (Lines{"user,backup.example,/in", ",,", "a,\"b,c\",d"}));
}

}  // namespace
}  // namespace gw
