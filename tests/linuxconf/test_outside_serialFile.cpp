// Hand-edited serial interface files, loaded from disk and saved back, with dash sourcing
// the file before and after.
#include <gtest/gtest.h>

#include <algorithm>

#include "linux_test_doc.h"
#include "setup_LinuxConf_Serial.h"

namespace gw {
namespace {

// What dash prints after sourcing text: the file's own output, then [LOCAL_IP|MTU|PORT_TTY].
std::string DashReads(const std::string& text) {
  test::TempDir dir;
  dir.write("serial0.conf", text);
  const test::TToolRun r = test::RunTool(
      {"dash", "-c", ". \"$1\" 2>/dev/null; printf '[%s|%s|%s]' \"$SERIALIF_LOCAL_IP\" \"$MTU\" \"$PORT_TTY\"",
       "dash", dir.path("serial0.conf")});
  return r.output;
}

struct Round {
  std::string saved;
  TStrings problems;
  int mtu = 0;
};

// The file as the program loads it from disk; edit runs between the load and the save.
template <typename Edit>
Round LoadSave(const std::string& text, Edit edit) {
  test::TempDir dir;
  dir.write("etc/ppp/serial0.conf", text);
  TLinuxConf_SerialIF_data s;
  EXPECT_TRUE(s.conf()->LoadAsLinuxFile(dir.path("etc/ppp/serial0.conf")));
  s.toData();
  Round r;
  r.problems = s.problems();
  r.mtu = s.mtu();
  edit(s);
  s.fromData();
  test::TempDir out;
  EXPECT_TRUE(s.Getconf()->SaveAsLinuxFileD(out.folder()));
  r.saved = test::ReadFile(out.path("etc/ppp/serial0.conf"));
  return r;
}

Round LoadSave(const std::string& text) {
  return LoadSave(text, [](TLinuxConf_SerialIF_data&) {});
}

// What dash assigns MTU after sourcing text.
std::string DashMTU(const std::string& text) {
  const std::string r = DashReads(text);
  const std::size_t a = r.find('|'), b = r.rfind('|');
  return a == std::string::npos ? r : r.substr(a + 1, b - a - 1);
}

// A load and a save with no edit leave what dash assigns unchanged, or the load names the line
// whose value it cannot hold. Here the model writes its default over a value built by the shell.
TEST(OutsideSerialFile, NoEditKeepsWhatDashAssignsOrReportsIt) {
  ASSERT_TRUE(test::ToolOnPath("dash"));
  const std::string cases[] = {"BASE=1400\nMTU=\"$BASE\"\n", "MTU=$((1400 + 100))\n",
                               // dash's value is "1500#x": no number, replaced without a word.
                               "MTU=1500#x\n"};
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    const Round r = LoadSave(text);
    if (DashMTU(r.saved) != DashMTU(text)) {
      EXPECT_FALSE(r.problems.empty()) << "dash's MTU was " << DashMTU(text) << ", is " << DashMTU(r.saved) << ":\n"
                                       << r.saved;
    }
  }
}

// The model shows the value dash assigns.
TEST(OutsideSerialFile, TheModelReadsWhatDashAssigns) {
  struct Case {
    std::string text;
    int mtu;
  };
  const Case cases[] = {
      // A one-line loop or case hides every later line from the model, unreported.
      {"for i in 1; do :; done\nMTU=\"1500\"\n", 1500},
      {"case x in x) : ;; esac\nMTU=\"1500\"\n", 1500},
      {"for x in if then; do :; done\nMTU=\"1500\"\n", 1500},
      // A quoted ")" in a command substitution is taken as its end.
      {"x=$(echo ')')\nMTU=\"1500\"\n", 1500},
      {"x=$(\necho ')'\n)\nMTU=\"1500\"\n", 1500},
      // A key in another case is another variable to dash.
      {"MTU=\"1500\"\nmtu=\"1400\"\n", 1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LoadSave(c.text).mtu, c.mtu);
  }
}

// After an edit dash takes the model's value, whatever else the file holds.
TEST(OutsideSerialFile, AnEditedValueIsWhatDashAssigns) {
  ASSERT_TRUE(test::ToolOnPath("dash"));
  const std::string cases[] = {
      // A key in another case only: it is rewritten and no MTU line is added.
      "mtu=\"1500\"\n",
      // Lines after a one-line loop or case are not seen: MTU is added before them and the old
      // value still wins.
      "for i in 1; do :; done\nMTU=\"1500\"\n",
      "case x in x) : ;; esac\nMTU=\"1500\"\n",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    const Round r = LoadSave(text, [](TLinuxConf_SerialIF_data& s) { s.Setmtu(1400); });
    EXPECT_EQ(DashMTU(r.saved), "1400") << r.saved;
  }
}

// A line joined to the one before by "\\" keeps its key: the value is replaced after the key's
// "=", not two bytes into the key ("SERIALIF_LOCAL_I\"10.0.0.1\"" runs as a command).
TEST(OutsideSerialFile, AnAssignmentOnAJoinedLineIsReplacedAfterItsKey) {
  ASSERT_TRUE(test::ToolOnPath("dash"));
  const std::string cases[] = {
      "MTU=1500 \\\nSERIALIF_LOCAL_IP=10.0.0.1\n",
      "export MTU=1500 \\\n\tSERIALIF_LOCAL_IP=\"10.0.0.1\"\n",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    ASSERT_EQ(DashReads(text), "[10.0.0.1|1500|]");
    const Round r = LoadSave(text);
    EXPECT_EQ(DashReads(r.saved), "[10.0.0.1|1500|0]") << r.saved;
    const Round e = LoadSave(text, [](TLinuxConf_SerialIF_data& s) { s.Setlocal_ip("10.0.0.9"); });
    EXPECT_EQ(DashReads(e.saved), "[10.0.0.9|1500|0]") << e.saved;
  }
}

// A carriage return is an ordinary byte to dash: "1500\r" is not what the model shows or writes,
// so a load that drops it names the line (a Windows editor saved the file).
TEST(OutsideSerialFile, CarriageReturnsDashKeepsAreReported) {
  ASSERT_TRUE(test::ToolOnPath("dash"));
  const std::string text = "MTU=\"1500\"\r\nSERIALIF_LOCAL_IP=\"10.0.0.1\"\r\n";
  const Round r = LoadSave(text);
  ASSERT_NE(DashReads(r.saved), DashReads(text));
  ASSERT_FALSE(r.problems.empty()) << r.saved;
  EXPECT_NE(r.problems.front().find(": line 1: 2 carriage return(s) dropped"), std::string::npos) << r.problems.front();
  // A file with a carriage return only on its third line names that line.
  const Round third = LoadSave("MTU=\"1500\"\nMRU=\"1500\"\nSERIALIF_LOCAL_IP=\"10.0.0.1\"\r\n");
  ASSERT_FALSE(third.problems.empty());
  EXPECT_NE(third.problems.front().find(": line 3: 1 carriage return(s) dropped"), std::string::npos)
      << third.problems.front();
  EXPECT_TRUE(LoadSave("MTU=\"1500\"\n").problems.empty());
}

// A new key's line goes where dash runs it: before the user's commands, after a leading "#!" line.
TEST(OutsideSerialFile, AKeyAddedBeforeACommandKeepsTheInterpreterLineFirst) {
  const Round r = LoadSave("#!/bin/sh\n[ -n \"$MTU\" ] || MTU=1500\n");
  EXPECT_TRUE(r.saved.starts_with("#!/bin/sh\n")) << r.saved;
}

}  // namespace
}  // namespace gw
