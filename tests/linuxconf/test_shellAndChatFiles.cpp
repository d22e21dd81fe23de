// Key=value files read as the device's shell (dash) reads them, and chat scripts run
// through the real chat against a pseudo-terminal that answers as a modem.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "chat_modem.h"
#include "gw_text.h"
#include "linux_test_doc.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Terminal.h"

namespace gw {
namespace {

using test::Lines;

// The document the tests in this file build the configuration from. Version and GPS port are
// fixed; gps is the one value a test sets, and 0 is its start value. With gps at 1, toGPSConf is
// expected to write GPSENABLED as yes and PORT as C4-RS485.
struct GPSDoc : TLinuxConfDocument {
  std::uint8_t gps = 0;
  TForm_SetupVer GetgwVersion2() const override { return svQBM; }
  std::uint8_t GetGPSEnabled() const override { return gps; }
  TGWGeneralGPSPort GetGPSPort() const override { return gw_gpsRS422; }
};

// A configuration with its defaults loaded, ready for a test to put lines or fields into. doc
// stands before lc because lc is built with its address: members are built in the order declared
// and destroyed in reverse, so the document outlives the configuration that points to it.
struct Aggregate {
  GPSDoc doc;
  TLinuxConf lc{&doc};
  Aggregate() { lc.loadDefaults(); }
  // Counts from 0: sim(0) is the SIM of file_sim1_conf and file_sim1_chat, which the messages call
  // "SIM 1". The reference points into lc, so an edit through it is what the next fromChatFiles
  // writes.
  TLinuxConf_ChatFile& sim(int i) { return *lc.chatfiles(i); }
};

// What dash makes of the key after sourcing the lines; nullopt when dash fails.
std::string DashValue(const TStrings& lines, const std::string& key) {
  test::TempDir dir;
  dir.write("f", LinesToText(lines, "\n"));
  // The word after the -c script becomes $0, which is how the path gets in without quoting. printf
  // runs only if sourcing ends with status 0, and %s adds no newline, so the output is exactly the
  // value. An unset key and an empty one both give "". A return in the file ends the sourcing
  // only, so printf still runs.
  const test::TToolRun r =
      test::RunTool({"dash", "-c", ". \"$0\" && printf %s \"$" + key + "\"", dir.path("f")}, false);
  // EXPECT, not ASSERT: gtest's ASSERT macros return without a value and don't compile in a
  // function that returns a string.
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exitCode, 0) << JoinStrings(lines, "|");
  return r.output;
}

// Counts plain and exported assignments, indented or not. Comment lines don't count, nor do other
// forms such as "readonly K=b" or "{ K=b; }", so it suits files written in the simple forms only.
long CountKeyLines(const TStrings& lines, const std::string& key) {
  return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
    const std::string t = Trim(l);
    return t.starts_with(key + "=") || t.starts_with("export " + key + "=");
  });
}

// Reads the lines into a fresh model and returns the string field the member pointer picks. The
// file object only carries the lines; it is not saved, so its path "x" has no effect.
std::string ReadSim(const TStrings& lines, std::string TLinuxConf_ChatFile::*field) {
  TLinuxConfFile f("x", "");
  f.Setdata(lines);
  TLinuxConf_ChatFile m;
  ReadSimConf(m, f);
  return m.*field;
}

// One key file with two readers: dash, asked for key, and model, which returns the same value as
// text so the two compare directly. The start of what also matters: the write-back test picks the
// model to run from it.
struct ShellCase {
  const char* what;
  TStrings lines;
  const char* key;
  std::function<std::string(const TStrings&)> model;
};

std::vector<ShellCase> ShellCases() {
  auto apn = [](const TStrings& l) { return ReadSim(l, &TLinuxConf_ChatFile::apn); };
  auto pin = [](const TStrings& l) { return ReadSim(l, &TLinuxConf_ChatFile::pin); };
  auto path = [](const TStrings& l) {
    TLinuxConf_Comtrade_settings s;
    s.conf()->Setdata(l);
    s.toData();
    return s.path;
  };
  // Gives a reader for the port (0) or the baud rate (anything else). Both are numbers in the
  // model and become text again to match dash, so BAUDRATE="19200" must come out as 19200 without
  // its quotes.
  auto terminal = [](int what) {
    return [what](const TStrings& l) {
      TLinuxConf_Terminal t;
      t.conf()->Setdata(l);
      t.toData();
      return std::to_string(what == 0 ? t.port() : t.baudrate());
    };
  };
  return {
      {"sim export", Lines({"export APN=my.apn"}), "APN", apn},
      {"sim comment", Lines({"APN=my.apn   # operator X"}), "APN", apn},
      {"sim repeated", Lines({"APN=first.apn", "PIN=1111", "APN=second.apn"}), "APN", apn},
      {"pin comment", Lines({"APN=a", "PIN=1234 # pin"}), "PIN", pin},
      {"pin export indented", Lines({"APN=a", "  export PIN='4321'"}), "PIN", pin},
      {"network quoted", Lines({"APN=a", "NETWORK=\"12\""}), "NETWORK",
       [](const TStrings& l) {
         // Spelled out instead of using ReadSim, which reaches string fields only; network_old()
         // is a call whose result is turned into text.
         TLinuxConfFile f("x", "");
         f.Setdata(l);
         TLinuxConf_ChatFile m;
         ReadSimConf(m, f);
         return std::to_string(m.network_old());
       }},
      {"comtrade export", Lines({"export FILES_PATH=\"/data\""}), "FILES_PATH", path},
      {"comtrade repeated", Lines({"FILES_PATH=/a", "FILES_PATH=/b # card"}), "FILES_PATH", path},
      {"terminal export", Lines({"export PORT=3"}), "PORT", terminal(0)},
      {"terminal repeated", Lines({"PORT=2", "BAUDRATE=9600", "BAUDRATE=\"19200\""}), "BAUDRATE", terminal(1)},
  };
}

TEST(ShellKeyFiles, ReadAsDashReadsThem) {
  // No expected values are listed: dash itself supplies them. For "sim repeated" it prints
  // second.apn, the last assignment, and the model must agree.
  for (const ShellCase& c : ShellCases()) EXPECT_EQ(c.model(c.lines), DashValue(c.lines, c.key)) << c.what;
}

// Loaded and written back with no edit: dash reads what it read before, from one line.
TEST(ShellKeyFiles, WrittenBackDashReadsTheSameFromOneLine) {
  for (const ShellCase& c : ShellCases()) {
    SCOPED_TRACE(c.what);
    const std::string before = DashValue(c.lines, c.key);
    TStrings after;
    // The case name selects the branch, and whatever matches none of the names lands in the
    // terminal branch. A new case needs a name that starts with the word of its model.
    if (std::string(c.what).starts_with("sim") || std::string(c.what).starts_with("pin") ||
        std::string(c.what).starts_with("network")) {
      Aggregate a;
      a.lc.file_sim1_conf->Setdata(c.lines);
      // One call does both halves here: it reads the SIM file into the model and writes the file
      // and the chat script again, so both results can be checked right after it.
      a.lc.toChatFiles();
      after = a.lc.file_sim1_conf->data();
      EXPECT_EQ(parseAPN(a.lc.file_sim1_chat->data()), DashValue(c.lines, "APN"));
      // The PIN the shell reads is the chat script's PIN step.
      if (const std::string pin = DashValue(c.lines, "PIN"); !pin.empty()) {
        EXPECT_EQ(parsePIN(a.lc.file_sim1_chat->data()), pin);
      }
    } else if (std::string(c.what).starts_with("comtrade")) {
      TLinuxConf_Comtrade_settings s;
      s.conf()->Setdata(c.lines);
      s.toData();
      s.fromData();
      after = s.conf()->data();
    } else {
      TLinuxConf_Terminal t;
      t.conf()->Setdata(c.lines);
      t.toData();
      t.fromData();
      after = t.conf()->data();
      // The terminal's file is named after its port: PORT=3 gives terminal-3.conf, so the port
      // read decides where a save goes.
      EXPECT_EQ(t.Getconf()->LinuxPath(), "etc\\terminals\\terminal-" + DashValue(c.lines, "PORT") + ".conf");
    }
    EXPECT_EQ(DashValue(after, c.key), before) << JoinStrings(after, "|");
    // The value alone would not show leftovers: with FILES_PATH=/a still standing above
    // FILES_PATH=/b, dash would read /b all the same.
    EXPECT_EQ(CountKeyLines(after, c.key), 1) << JoinStrings(after, "|");
  }
  // A trailing comment and "export" stay on the line written.
  Aggregate a;
  a.lc.file_sim1_conf->Setdata(Lines({"export APN=old.apn  # operator X"}));
  a.lc.toChatFiles();
  // The edit goes between the two calls: toChatFiles fills the model from the file, fromChatFiles
  // puts the model's value back into the line.
  a.sim(0).apn = "new.apn";
  a.lc.fromChatFiles();
  EXPECT_EQ(a.lc.file_sim1_conf->data()[0], "export APN=new.apn  # operator X");
}

TEST(ShellKeyFiles, RepeatedGPSKeysLeaveTheOneWritten) {
  Aggregate a;
  a.doc.gps = 1;
  // Both keys stand twice with values that differ from the document's, so a write that changed
  // just one line of a pair would fail the count even where dash reads the right value.
  a.lc.file_vanko_gps_conf->Setdata(Lines({"GPSENABLED=no", "# x", "GPSENABLED=no", "PORT=a", "PORT=b"}));
  a.lc.toGPSConf();
  const TStrings& l = a.lc.file_vanko_gps_conf->data();
  EXPECT_EQ(DashValue(l, "GPSENABLED"), "yes");
  EXPECT_EQ(DashValue(l, "PORT"), "C4-RS485");
  EXPECT_EQ(CountKeyLines(l, "GPSENABLED"), 1);
  EXPECT_EQ(CountKeyLines(l, "PORT"), 1);
}

// Forms that set, clear or end a key for good: read as dash ends with them, and a value
// set is the one dash ends with, the rest of the file as it was.
TEST(ShellKeyFiles, ReadonlyGroupsUnsetAndReturnAsDashRunsThem) {
  const struct {
    const char* what;
    TStrings lines;
    const char* read;  // what dash ends with
  } cases[] = {
      {"readonly", Lines({"K=a", "readonly K=b"}), "b"},
      {"readonly, name alone", Lines({"K=a", "readonly K"}), "a"},
      {"group on a line", Lines({"K=a", "{ K=b; }"}), "b"},
      {"group over lines", Lines({"K=a", "{", "  K=b", "}"}), "b"},
      {"unset", Lines({"K=a", "unset K"}), ""},
      {"unset -v of two", Lines({"K=a", "unset -v J K", "J=c"}), ""},
      {"unset, then set", Lines({"unset K", "K=b"}), "b"},
      {"return", Lines({"K=a", "return 0", "K=b"}), "a"},
      {"return in a group", Lines({"K=a", "{ return; }", "K=b"}), "a"},
      {"conditional return", Lines({"K=a", "false && return", "K=b"}), "b"},
      {"function body", Lines({"K=a", "f() { K=b; }"}), "a"},
      {"function body, brace below", Lines({"K=a", "f()", "{", "  K=b", "}"}), "a"},
      {"subshell", Lines({"K=a", "( K=b )"}), "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Checks the table against dash first. ASSERT stops here on a wrong expectation, before
    // ShellKeyValue is judged by it.
    ASSERT_EQ(DashValue(c.lines, "K"), c.read);
    EXPECT_EQ(ShellKeyValue(c.lines, "K"), c.read);
    TStrings set = c.lines;
    SetShellKey(set, "K", "new");
    // Where the new value goes matters. After "return 0" it would never run, and after "readonly
    // K" dash refuses the assignment and stops, so in those files it has to take effect earlier.
    // After "unset -v J K" it has to come later, or the unset would clear it.
    EXPECT_EQ(DashValue(set, "K"), "new") << JoinStrings(set, "|");
    // What the file says apart from the key is still there.
    for (const std::string& l : c.lines) {
      // Lines that assign K, and a bare "unset K", may be changed or dropped by the write.
      // Everything else must survive word for word, including "readonly K" and "unset -v J K".
      if (l.find("K=") == std::string::npos && l != "unset K") {
        EXPECT_NE(std::find(set.begin(), set.end(), l), set.end()) << l << ": " << JoinStrings(set, "|");
      }
    }
  }
  // What follows a return is named as never run.
  EXPECT_EQ(ShellUnmodelled(Lines({"K=a", "return 0", "K=b"})),
            Lines({"line 2 \"return 0\" is a command or a block the shell runs; no value is read from it and it is "
                   "kept as written",
                   "line 3 \"K=b\" follows the file's return or exit, where the shell stops; no value is read from it "
                   "and it is kept as written"}));
}

// A refused APN switches the SIM off: the warning says so.
TEST(ShellKeyFiles, ARefusedAPNSaysTheSIMGoesOutOfUse) {
  Aggregate a;
  // $(reboot) is a command substitution: the shell would run it on sourcing the file, so such text
  // can't pass as an APN.
  a.lc.file_sim1_conf->Setdata(Lines({"APN=net$(reboot)", "PIN=1234"}));
  a.lc.toChatFiles();
  const TStrings& p = a.lc.problems();
  EXPECT_TRUE(std::any_of(p.begin(), p.end(), [](const std::string& l) {
    return l.find("SIM 1 is not used") != std::string::npos;
  })) << JoinStrings(p, "\n");
}

TEST(ChatFiles, ValuesChatCannotCarryAreRefused) {
  struct Case {
    std::string TLinuxConf_ChatFile::*field;
    std::string value;
    bool ok;
  };
  // 63 is the longest label DNS allows. With the dot, 63 + 1 + 36 = 100 octets is accepted and one
  // more is refused; a label of 64 is refused however short the whole name is.
  const std::string label63(63, 'a');
  const Case cases[] = {
      {&TLinuxConf_ChatFile::apn, std::string(100, 'a'), false},  // one label of 100
      {&TLinuxConf_ChatFile::apn, label63 + "." + std::string(36, 'b'), true},
      {&TLinuxConf_ChatFile::apn, label63 + "." + std::string(37, 'b'), false},  // 101 octets
      {&TLinuxConf_ChatFile::apn, std::string(64, 'a') + ".b", false},
      {&TLinuxConf_ChatFile::apn, std::string(1045, 'a'), false},
      {&TLinuxConf_ChatFile::pin, "12", false},
      {&TLinuxConf_ChatFile::pin, "123", false},
      {&TLinuxConf_ChatFile::pin, "1234", true},
      {&TLinuxConf_ChatFile::pin, "12345678", true},
      {&TLinuxConf_ChatFile::pin, "123456789", false},
      {&TLinuxConf_ChatFile::pin, std::string(1100, '1'), false},
      {&TLinuxConf_ChatFile::operatorcode, "2460", false},
      {&TLinuxConf_ChatFile::operatorcode, "24601", true},
      {&TLinuxConf_ChatFile::operatorcode, "246012", true},
      {&TLinuxConf_ChatFile::operatorcode, "2460123", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.substr(0, 80));
    Aggregate a;
    // A good APN first, so that a PIN or operator case can fail on its own field only. In the APN
    // cases the next line overwrites it.
    a.sim(0).apn = "m2m.example";
    a.sim(0).*c.field = c.value;
    if (c.ok) {
      EXPECT_NO_THROW(a.lc.fromChatFiles());
      continue;
    }
    const std::string e = test::ErrorOf([&] { a.lc.fromChatFiles(); });
    EXPECT_TRUE(e.starts_with("SIM 1 ")) << e;
    // The refusal comes before anything is written: no script with a half-set SIM is left behind.
    EXPECT_TRUE(a.lc.file_sim1_chat->data().empty());
    // The same value typed into the SIM file is left out with a warning.
    Aggregate b;
    // Starts from three good values and spoils one. Reading differs from writing here: a bad value
    // in a file must not stop the load, so it gives a problem and an empty field, not an exception
    // and not a shortened value.
    b.lc.file_sim1_conf->Setdata(Lines({"APN=m2m.example", "PIN=1234", "OPERATOR=24601"}));
    SetKeyLineValue(b.lc.file_sim1_conf->data(),
                    c.field == &TLinuxConf_ChatFile::apn   ? "APN"
                    : c.field == &TLinuxConf_ChatFile::pin ? "PIN"
                                                           : "OPERATOR",
                    c.value);
    ASSERT_NO_THROW(b.lc.toChatFiles());
    EXPECT_FALSE(b.lc.problems().empty());
    EXPECT_EQ(b.sim(0).*c.field, "");
  }
}

// What chat does not read is not read: comment lines; and chat's quotes of either kind
// are no part of a value.
TEST(ChatScript, ReadAsChatReadsIt) {
  // The commented lines come first and hold other values (old.apn, 1111, a QoS command), so a
  // parser that didn't skip them would return those.
  const TStrings lines = Lines({"# \"\" at+cgdcont=1,\"IP\",\"old.apn\"", "# \"\" at+cpin=1111", "# OK at+cgqmin=1",
                                "\"\" 'at+cpin=2468'", "OK 'at+cgdcont=1,\"IP\",\"new.apn\"'",
                                "OK 'at+cops=1,2,\"24601\"'"});
  EXPECT_EQ(parseAPN(lines), "new.apn");
  EXPECT_EQ(parsePIN(lines), "2468");
  EXPECT_EQ(parseOperatorCode(lines), "24601");
  EXPECT_FALSE(parseQoS(lines));
}

// Hand edits chat would read are named when the scripts are written anew.
TEST(ChatFiles, HandEditsToAScriptAreReported) {
  Aggregate a;
  a.sim(0).apn = "m2m.example";
  a.lc.fromChatFiles();
  TStrings edited = a.lc.file_sim1_chat->data();
  edited.insert(edited.begin() + 2, "ABORT 'NO DIALTONE'");
  for (std::string& l : edited) l = StringReplaceAll(l, "atd*99***1#", "atd*99#");
  edited.push_back("# only a comment");
  a.lc.file_sim1_chat->Setdata(edited);
  a.lc.toChatFiles("/etc/ppp/peers/sim1_chat");
  const TStrings& p = a.lc.problems();
  // One problem line has to hold all three parts: the script's path, the text asked for and "not
  // kept". Parts spread over several problems don't count.
  auto named = [&](const std::string& text) {
    return std::any_of(p.begin(), p.end(), [&](const std::string& l) {
      return l.find(a.lc.file_sim1_chat->LinuxPath()) != std::string::npos && l.find(text) != std::string::npos &&
             l.find("not kept") != std::string::npos;
    });
  };
  EXPECT_TRUE(named("line 3 \"ABORT 'NO DIALTONE'\"")) << JoinStrings(p, "\n");
  EXPECT_TRUE(named("atd*99#")) << JoinStrings(p, "\n");
  EXPECT_FALSE(named("only a comment")) << JoinStrings(p, "\n");
  // A script as written reports nothing.
  Aggregate b;
  b.sim(0).apn = "m2m.example";
  b.lc.fromChatFiles();
  b.lc.toChatFiles();
  EXPECT_TRUE(b.lc.problems().empty()) << JoinStrings(b.lc.problems(), "\n");
}

using test::ChatRun;

ChatRun RunChatAgainstModem(const std::string& chat, const std::string& script) {
  // A send with six one-second pauses must fit in chat's timeout.
  return test::RunChatAgainstModem(chat, script, 10, 60);
}

// Whether the wanted commands come in this order among the received ones.
bool InOrder(const TStrings& got, const TStrings& wanted) {
  auto it = got.begin();
  for (const std::string& w : wanted) {
    // The search goes on from just past the last match, so other commands may stand between the
    // wanted ones, and one received command can't serve for two. With {a, x, b} received, {a, b}
    // is in order and {b, a} is not.
    it = std::find(it, got.end(), w);
    if (it == got.end()) return false;
    ++it;
  }
  return true;
}

TEST(ChatInterop, TheRealChatSendsTheValuesToTheModem) {
  const std::string chat = test::FindTool("chat");
  // A machine without chat skips this test instead of failing it.
  if (chat.empty()) GTEST_SKIP() << "no chat on this machine";
  // The longest APN and PIN the setters take.
  const std::string apn = std::string(63, 'a') + "." + std::string(36, 'b');
  Aggregate a;
  a.sim(0).apn = apn;
  a.sim(0).pin = "12345678";
  a.sim(0).operatorcode = "246012";
  a.sim(0).Setnetwork(gw_mUTRAN);
  // Builds the scripts in memory from the fields set above; the saves below write what is there,
  // so this has to come first.
  a.lc.fromChatFiles();
  test::TempDir dir;
  ASSERT_TRUE(a.lc.file_sim1_chat->SaveAsLinuxFileD(dir.folder()));
  ASSERT_TRUE(a.lc.file_VMX53_sim1_chat->SaveAsLinuxFileD(dir.folder()));
  // Both variants of the script must send the same commands: PIN, operator, network mode
  // (gw_mUTRAN as at+ws46=22), the context with the APN, then the dial command.
  for (const char* script : {"etc/ppp/peers/sim1_chat", "etc/ppp/peers/VMX53/sim1_chat"}) {
    SCOPED_TRACE(script);
    const ChatRun r = RunChatAgainstModem(chat, dir.path(script));
    EXPECT_EQ(r.exitCode, 0) << JoinStrings(r.commands, "\n");
    EXPECT_TRUE(InOrder(r.commands, {"at+cpin=12345678", "at+cops=1,2,\"246012\"", "at+ws46=22",
                                     "at+cgdcont=1,\"IP\",\"" + apn + "\",\"0.0.0.0\",2,4", "atd*99***1#"}))
        << JoinStrings(r.commands, "\n");
  }
}

}  // namespace
}  // namespace gw
