#include <gtest/gtest.h>

#include <algorithm>

#include "linux_test_doc.h"
#include "setup_LinuxConf_Serial.h"

namespace gw {
namespace {

using test::Lines;
using L = std::vector<std::string>;

std::string Key(const TLinuxConf_SerialIF_data& s, const char* key) { return KeyLineValue(s.conf()->data(), key); }

TEST(SerialInterface, DefaultFileAndReading) {
  TLinuxConf_SerialIF_data s;
  EXPECT_EQ(s.conf()->LinuxPathN(), "/etc/ppp/serial0.conf");
  EXPECT_EQ(s.conf()->mode(), lcm_SAutomatic);
  EXPECT_EQ(s.baudrate(), 9600);
  EXPECT_EQ(s.mtu(), 200);
  EXPECT_EQ(s.mru(), 200);
  EXPECT_EQ(s.ifname(), "serial0");

  struct Case {
    L text;
    int tty, baud, mru, mtu;
    const char* local;
    bool defRoute;
  };
  const Case cases[] = {
      {Lines({"PORT_TTY=\"x\"", "SERIALIF_BAUDRATE=\"115200\"", "MTU=\"576\"", "DEFAULT_ROUTE=\"yes\""}), 0, 115200,
       200, 576, "", true},
      {Lines({"PORT_TTY=3", "SERIALIF_LOCAL_IP=\"10.0.0.1\"", "DEFAULT_ROUTE=\"Yes\""}), 3, 9600, 200, 200,
       "10.0.0.1", false},
      // The device's file writes PORT_TTY; "port_tty" is another variable to the shell.
      {Lines({"port_tty=\"2\"", "MRU=\"1500\""}), 0, 9600, 1500, 200, "", false},
  };
  for (const Case& c : cases) {
    s.conf()->Setdata(c.text);
    s.toData();
    EXPECT_EQ(s.tty(), c.tty) << c.text[0];
    EXPECT_EQ(s.baudrate(), c.baud) << c.text[0];
    EXPECT_EQ(s.mru(), c.mru) << c.text[0];
    EXPECT_EQ(s.mtu(), c.mtu) << c.text[0];
    EXPECT_EQ(s.local_ip(), c.local) << c.text[0];
    EXPECT_EQ(s.defRoute(), c.defRoute) << c.text[0];
  }
}

TEST(SerialInterface, WritingKeysInPlace) {
  TLinuxConf_SerialIF_data s;
  s.conf()->Setdata(Lines({"# own comment", "MTU=\"1\"", "SERIALIF_UNIT=\"7\"", "EXTRA=1"}));
  s.toData();
  s.Settty(2);
  s.Setlocal_ip("10.0.0.1");
  s.Setremote_ip("10.0.0.2");
  s.SetdefRoute(true);
  s.Setid(4);
  s.fromData();
  EXPECT_EQ(s.conf()->data(),
            Lines({"# own comment", "MTU=\"1\"", "SERIALIF_UNIT=\"204\"", "EXTRA=1", "PORT_TTY=\"2\"",
                   "SERIALIF_BAUDRATE=\"9600\"", "MRU=\"200\"", "SERIALIF_LOCAL_IP=\"10.0.0.1\"",
                   "SERIALIF_REMOTE_IP=\"10.0.0.2\"", "IF_NUMBER=\"4\"", "DEFAULT_ROUTE=\"yes\""}));
  EXPECT_EQ(s.conf()->LinuxPath(), "etc\\ppp\\serial4.conf");
  EXPECT_EQ(s.unitnr(), 204);
}

TEST(SerialInterface, FileFoundUnderAnotherNumber) {
  test::TempDir tree;
  tree.write("etc/ppp/serial3.conf", "IF_NUMBER=\"0\"\nSERIALIF_LOCAL_IP=\"10.3.0.1\"\n");
  tree.write("etc/ppp/serial5.conf", "SERIALIF_LOCAL_IP=\"10.5.0.1\"\n");  // no number: keeps 5
  test::ProductDoc doc("QBM-C");
  TLinuxConf lc(&doc);
  TLinuxConf_Network1& net = *lc.network1();
  net.loadSerialFiles(tree.folder());
  ASSERT_EQ(net.sx().Count(), 2);
  EXPECT_EQ(net.sx().Items(0)->id(), 0);
  EXPECT_EQ(net.sx().Items(0)->Getconf()->LinuxPath(), "etc\\ppp\\serial0.conf");
  EXPECT_EQ(net.sx().Items(1)->id(), 5);
  net.fromData();
  EXPECT_EQ(Key(*net.sx().Items(0), "SERIALIF_UNIT"), "\"200\"");
  // Saving renumbers: the file under the old number goes, so a later load finds one copy.
  net.saveSerialFiles(tree.folder());
  EXPECT_TRUE(tree.exists("etc/ppp/serial0.conf"));
  EXPECT_FALSE(tree.exists("etc/ppp/serial3.conf"));
  EXPECT_TRUE(tree.exists("etc/ppp/serial5.conf"));
  net.loadSerialFiles(tree.folder());
  ASSERT_EQ(net.sx().Count(), 2);
  EXPECT_EQ(net.sx().Items(0)->local_ip(), "10.3.0.1");
}

TEST(SerialInterface, TwoFilesOnOneNumberAreBothKept) {
  test::TempDir tree;
  tree.write("etc/ppp/serial0.conf", "IF_NUMBER=\"0\"\nSERIALIF_LOCAL_IP=\"10.0.0.1\"\n");
  tree.write("etc/ppp/serial3.conf", "IF_NUMBER=\"0\"\nSERIALIF_LOCAL_IP=\"10.3.0.1\"\n");
  test::ProductDoc doc("QBM-C");
  TLinuxConf lc(&doc);
  lc.network1()->loadSerialFiles(tree.folder());
  lc.network1()->saveSerialFiles(tree.folder());
  // Both write serial0.conf; deleting serial3.conf would lose the second interface.
  EXPECT_TRUE(tree.exists("etc/ppp/serial3.conf"));
}

TEST(SerialInterface, AddressesAreCheckedBothWays) {
  TLinuxConf_SerialIF_data s;
  for (const char* bad : {"10.0.0.1\"; reboot; \"", "$(reboot)", "10.0.0.256", "10.0.0.1 "}) {
    EXPECT_THROW(s.Setlocal_ip(bad), ENetworkValueError) << bad;
    EXPECT_THROW(s.Setremote_ip(bad), ENetworkValueError) << bad;
  }
  EXPECT_THROW(s.Setid(-1), ENetworkValueError);
  s.conf()->Setdata(Lines({"SERIALIF_LOCAL_IP=\"$(reboot)\"", "SERIALIF_REMOTE_IP=\"10.0.0.9\"", "IF_NUMBER=\"-3\""}));
  s.toData();
  EXPECT_EQ(s.local_ip(), "");
  EXPECT_EQ(s.remote_ip(), "10.0.0.9");
  EXPECT_EQ(s.id(), 0);
  ASSERT_EQ(s.problems().size(), 1U);
  EXPECT_EQ(s.problems()[0],
            "WARNING: etc\\ppp\\serial0.conf: SERIALIF_LOCAL_IP \"$(reboot)\" is not an IPv4 address; it is left empty");
  s.fromData();
  EXPECT_EQ(Key(s, "SERIALIF_LOCAL_IP"), "\"\"");
}

// The file is sourced by the shell: a hand-written file in the shell's freedom of form
// is read as the shell reads it, and a write changes the value where it stands instead
// of adding a second line that would win.
TEST(SerialInterface, HandWrittenShellFormsAreReadAndWrittenInPlace) {
  struct Case {
    std::string line;
    int mtu;
    std::string written;
  };
  const Case cases[] = {
      {"MTU=\"1500\"   # jumbo frames", 1500, "MTU=\"1400\"   # jumbo frames"},
      {"MTU=1500", 1500, "MTU=\"1400\""},
      {"MTU='1500'", 1500, "MTU=\"1400\""},
      {"  MTU=\"1500\"", 1500, "  MTU=\"1400\""},
      {"\tMTU=1500 # tab", 1500, "\tMTU=\"1400\" # tab"},
      {"export MTU=1500", 1500, "export MTU=\"1400\""},
      // The command after it is the user's: it stays, the value changes.
      {"MTU=\"1500\"; reboot", 1500, "MTU=\"1400\"; reboot"},
  };
  for (const Case& c : cases) {
    TLinuxConf_SerialIF_data s;
    s.conf()->Setdata(Lines({"# link to the substation", c.line.c_str(), "SERIALIF_REMOTE_IP=\"10.0.0.2\" # peer"}));
    s.toData();
    EXPECT_EQ(s.mtu(), c.mtu) << c.line;
    EXPECT_EQ(s.remote_ip(), "10.0.0.2") << c.line;
    s.Setmtu(1400);
    s.fromData();
    const L& d = s.conf()->data();
    ASSERT_GE(d.size(), 3U);
    EXPECT_EQ(d[1], c.written);
    EXPECT_EQ(d[2], "SERIALIF_REMOTE_IP=\"10.0.0.2\" # peer");
    EXPECT_EQ(std::count_if(d.begin(), d.end(), [](const std::string& l) { return l.find("MTU=") != l.npos; }), 1)
        << c.line;
  }
}

// The shell keeps the last assignment of a key: that one is read, and a write leaves no
// line standing with another value.
TEST(SerialInterface, RepeatedKeysAreReadAndWrittenAsTheShellSeesThem) {
  TLinuxConf_SerialIF_data s;
  s.conf()->Setdata(Lines({"SERIALIF_REMOTE_IP=\"10.0.0.1\"", "MTU=1500", "SERIALIF_REMOTE_IP=\"10.0.0.5 $(reboot)\"",
                           "MTU=\"1400\" # last"}));
  s.toData();
  EXPECT_EQ(s.remote_ip(), "");
  EXPECT_EQ(s.mtu(), 1400);
  ASSERT_EQ(s.problems().size(), 1U);
  s.fromData();
  const L& d = s.conf()->data();
  ASSERT_GE(d.size(), 4U);
  EXPECT_EQ(L(d.begin(), d.begin() + 4), Lines({"SERIALIF_REMOTE_IP=\"\"", "MTU=\"1400\"", "SERIALIF_REMOTE_IP=\"\"",
                                              "MTU=\"1400\" # last"}));
  EXPECT_EQ(std::count_if(d.begin(), d.end(), [](const std::string& l) { return l.find("REMOTE_IP") != l.npos; }), 2);
}

// In "KEY= word" the shell sets the key empty and runs the word as a command: the word is
// no value; the command is reported and stays the user's, after the model's own line.
TEST(SerialInterface, ABlankAfterTheEqualsSignLeavesTheKeyEmpty) {
  struct Case {
    std::string line;
    std::string written;
    bool reported;
  };
  const Case cases[] = {
      {"SERIALIF_REMOTE_IP= \"10.0.0.2\"", "SERIALIF_REMOTE_IP=\"10.0.0.9\"", true},
      {"SERIALIF_REMOTE_IP=\t10.0.0.2\"", "SERIALIF_REMOTE_IP=\"10.0.0.9\"", true},
      {"SERIALIF_REMOTE_IP= # none yet", "SERIALIF_REMOTE_IP=\"10.0.0.9\" # none yet", false},
  };
  for (const Case& c : cases) {
    TLinuxConf_SerialIF_data s;
    s.conf()->Setdata(Lines({c.line.c_str(), "MTU=1500"}));
    s.toData();
    EXPECT_EQ(s.remote_ip(), "") << c.line;
    EXPECT_EQ(s.problems().size(), c.reported ? 1U : 0U) << c.line;
    s.Setremote_ip("10.0.0.9");
    s.fromData();
    const L& d = s.conf()->data();
    const auto own = std::find(d.begin(), d.end(), c.written);
    EXPECT_TRUE(own != d.end()) << LinesToText(d, "\n");
    if (c.reported) {
      EXPECT_TRUE(std::find(own, d.end(), c.line) != d.end()) << LinesToText(d, "\n");
    } else {
      EXPECT_EQ(own, d.begin());
    }
  }
}

// What dash prints after sourcing the file: its standard output, then the two values.
std::string DashSources(const L& lines) {
  test::TempDir dir;
  dir.write("serial.conf", LinesToText(lines, "\n") + "\n");
  const test::TToolRun r = test::RunTool(
      {"dash", "-c", ". \"$1\"; printf '[%s|%s]' \"$SERIALIF_LOCAL_IP\" \"$MTU\"", "dash", dir.path("serial.conf")});
  return r.output;
}

// dash sources the file: a line that runs more than assignments is reported with its line
// and kept as written, nothing is added to it, and dash does with the file what it did
// before a load and save, and takes the model's value after an edit.
TEST(SerialInterface, CommandsInTheFileAreReportedKeptAndRunAsBefore) {
  ASSERT_TRUE(test::ToolOnPath("dash"));
  struct Case {
    std::string line;
    const char* local;  // what the model reads
    const char* shown;  // the command as the problem names it
    const char* before;  // dash's output
    const char* edited;
  };
  const Case cases[] = {
      // A control byte is no blank for dash: it is a command, run with the value set for it alone.
      {"SERIALIF_LOCAL_IP=\"10.0.0.1\" \x01", "", R"("SERIALIF_LOCAL_IP="10.0.0.1" \x01")", "[|1500]",
       "[10.0.0.9|1500]"},
      {"SERIALIF_LOCAL_IP=\"10.0.0.1\" \x01#x", "", R"("SERIALIF_LOCAL_IP="10.0.0.1" \x01#x")", "[|1500]",
       "[10.0.0.9|1500]"},
      {"SERIALIF_LOCAL_IP=\"10.0.0.1\" echo RAN", "", R"("SERIALIF_LOCAL_IP="10.0.0.1" echo RAN")", "RAN\n[|1500]",
       "RAN\n[10.0.0.9|1500]"},
      {"SERIALIF_LOCAL_IP=\"10.0.0.1\"; echo RAN", "10.0.0.1", R"("echo RAN")", "RAN\n[10.0.0.1|1500]",
       "RAN\n[10.0.0.9|1500]"},
      {"SERIALIF_LOCAL_IP=\"10.0.0.1\" | echo RAN", "", R"("SERIALIF_LOCAL_IP="10.0.0.1" |")", "RAN\n[|1500]", "RAN\n[10.0.0.9|1500]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const L file = Lines({"# link to the substation", c.line.c_str(), "MTU=1500"});
    TLinuxConf_SerialIF_data s;
    s.conf()->Setdata(file);
    s.toData();
    EXPECT_EQ(s.local_ip(), c.local);
    EXPECT_EQ(s.mtu(), 1500);
    const std::string problem = std::string("WARNING: etc\\ppp\\serial0.conf: line 2 ") + c.shown;
    EXPECT_TRUE(std::any_of(s.problems().begin(), s.problems().end(),
                            [&](const std::string& p) { return p.starts_with(problem); }))
        << ::testing::PrintToString(s.problems());
    ASSERT_EQ(DashSources(file), c.before);
    s.fromData();
    const L once = s.conf()->data();
    EXPECT_EQ(DashSources(once), c.before) << LinesToText(once, "\n");
    // The user's text is all there is of the command: no line of the model's holds it.
    for (const std::string& l : once) {
      if (l.find("RAN") != std::string::npos || l.find('\x01') != std::string::npos) {
        EXPECT_EQ(l, c.line);
      }
    }
    s.toData();
    s.fromData();
    EXPECT_EQ(s.conf()->data(), once);
    s.Setlocal_ip("10.0.0.9");
    s.fromData();
    EXPECT_EQ(DashSources(s.conf()->data()), c.edited) << LinesToText(s.conf()->data(), "\n");
  }
}

// An open quote swallows the rest of the file: the shell takes nothing from there on, so the
// model's lines go before it and the quote is never closed by a write.
TEST(SerialInterface, AnOpenQuoteIsKeptLastAndTheModelsLinesGoBeforeIt) {
  TLinuxConf_SerialIF_data s;
  s.conf()->Setdata(Lines({"MTU=1500", "SERIALIF_LOCAL_IP=\"10.0.0.1", "reboot", "DEFAULT_ROUTE=yes"}));
  s.toData();
  EXPECT_EQ(s.mtu(), 1500);
  EXPECT_EQ(s.local_ip(), "");
  EXPECT_FALSE(s.defRoute());
  ASSERT_EQ(s.problems().size(), 1U);
  EXPECT_EQ(s.problems()[0].rfind(R"(WARNING: etc\ppp\serial0.conf: line 2 "SERIALIF_LOCAL_IP="10.0.0.1" is a command)", 0), 0U)
      << s.problems()[0];
  s.Setlocal_ip("10.0.0.9");
  s.fromData();
  const L& d = s.conf()->data();
  ASSERT_GE(d.size(), 4U);
  EXPECT_EQ(L(d.end() - 3, d.end()), Lines({"SERIALIF_LOCAL_IP=\"10.0.0.1", "reboot", "DEFAULT_ROUTE=yes"}));
  const auto own = std::find(d.begin(), d.end(), "SERIALIF_LOCAL_IP=\"10.0.0.9\"");
  EXPECT_TRUE(own < d.end() - 3) << LinesToText(d, "\n");
  const L once = d;
  s.toData();
  s.fromData();
  EXPECT_EQ(s.conf()->data(), once);
}

// A quote over two lines makes one value of both: the second line is no command, and the
// write that replaces the value leaves none behind.
TEST(SerialInterface, AValueQuotedOverLinesIsReplacedWhole) {
  TLinuxConf_SerialIF_data s;
  s.conf()->Setdata(Lines({"SERIALIF_LOCAL_IP=\"10.0.0.1", "reboot\"", "MTU=1500"}));
  s.toData();
  EXPECT_EQ(s.local_ip(), "");
  EXPECT_EQ(s.mtu(), 1500);
  EXPECT_EQ(s.problems(), Lines({R"(WARNING: etc\ppp\serial0.conf: SERIALIF_LOCAL_IP "10.0.0.1\nreboot" is not an IPv4 address; it is left empty)"}));
  s.fromData();
  const L& d = s.conf()->data();
  ASSERT_GE(d.size(), 2U);
  EXPECT_EQ(L(d.begin(), d.begin() + 2), Lines({"SERIALIF_LOCAL_IP=\"\"", "MTU=\"1500\""}));
  EXPECT_EQ(std::count_if(d.begin(), d.end(), [](const std::string& l) { return l.find("reboot") != l.npos; }), 0);
}

TEST(SerialInterface, TheShellReadsTheValuesWritten) {
  ASSERT_TRUE(test::ToolOnPath("dash")) << "dash is not installed (scripts/deps installs it)";
  TLinuxConf_SerialIF_data s;
  s.Setid(2);
  s.Settty(1);
  s.Setlocal_ip("192.168.50.1");
  s.Setremote_ip("192.168.50.2");
  s.SetdefRoute(true);
  s.fromData();
  test::TempDir dir;
  ASSERT_TRUE(s.Getconf()->SaveAsLinuxFileD(dir.folder()));
  const std::string file = dir.path("etc/ppp/serial2.conf");
  const test::TToolRun r = test::RunTool(
      {"dash", "-c",
       ". \"$1\"; printf '%s|%s|%s|%s|%s|%s' \"$PORT_TTY\" \"$SERIALIF_LOCAL_IP\" \"$SERIALIF_REMOTE_IP\" "
       "\"$SERIALIF_UNIT\" \"$IF_NUMBER\" \"$DEFAULT_ROUTE\"",
       "dash", file},
      true);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output, "1|192.168.50.1|192.168.50.2|202|2|yes");
}

TEST(SerialInterface, CopiesFieldsNotLines) {
  TLinuxConf_SerialIF_data a;
  a.Setid(3);
  a.Setmtu(1000);
  a.Setlocal_ip("10.1.1.1");
  a.conf()->Setdata(Lines({"MARK=1"}));
  TLinuxConf_serialXList list;
  TLinuxConf_SerialIF_data* b = list.AddCopy(a);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(b->id(), 3);
  EXPECT_EQ(b->mtu(), 1000);
  EXPECT_EQ(b->local_ip(), "10.1.1.1");
  EXPECT_EQ(b->Getconf()->LinuxPath(), "etc\\ppp\\serial3.conf");
  EXPECT_NE(b->conf()->data(), a.conf()->data());
}

}  // namespace
}  // namespace gw
