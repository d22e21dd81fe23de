// Hand-edited key files through the reader and the writer, then dash on both.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "chat_modem.h"
#include "gw_text.h"
#include "linux_test_doc.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Terminal.h"

namespace gw {
namespace {

// A document with fixed answers, so the SIM results depend on the text under test and not on a
// product code. RunSim builds its configuration on it.
struct GPSDoc : TLinuxConfDocument {
  TForm_SetupVer GetgwVersion2() const override { return svQBM; }
  std::uint8_t GetGPSEnabled() const override { return 0; }
  TGWGeneralGPSPort GetGPSPort() const override { return gw_gpsRS422; }
};

// What dash assigns the key after sourcing text (raw bytes, as on the device).
std::string Dash(const std::string& text, const std::string& key) {
  test::TempDir dir;
  dir.write("f", text);
  // The file path arrives as $0, so it needs no quoting inside the script, while the key is pasted
  // in and must be a plain variable name. Output of the sourced text is discarded and printf adds
  // no newline, so the result is the bare value. A key that neither the text nor the environment
  // sets gives an empty string.
  const test::TToolRun r =
      test::RunTool({"dash", "-c", ". \"$0\" >/dev/null 2>&1; printf %s \"$" + key + "\"", dir.path("f")}, false);
  return r.output;
}

// The same text goes to our reader and to dash, and key is the one variable compared. A text that
// sets two keys needs a row for each, as "two assignments on a line" has.
struct Case {
  const char* what;
  std::string text;
  const char* key;
  bool open = false;  // not mended: run only by the DISABLED_ tests below
};

// SIM 1 settings file read and written back with no edit.
struct SimRun {
  std::string apn, pin, after;
  TStrings problems;
};
// The defaults are loaded first so that the given text replaces the default SIM file. The result
// holds copies because the configuration and its document end with this function.
SimRun RunSim(const std::string& text) {
  GPSDoc doc;
  TLinuxConf lc(&doc);
  lc.loadDefaults();
  lc.file_sim1_conf->Setcontent(text);
  lc.toChatFiles();
  SimRun r{lc.chatfiles(0)->apn, lc.chatfiles(0)->pin, LinesToText(lc.file_sim1_conf->data(), "\n"), lc.problems()};
  return r;
}

// No expected value is listed, since dash supplies it. The line continuation joins to
// internet.apn. The heredoc body is only input to the no-op ":", so APN stays real.apn, and for a
// key given twice the last one, b.apn, wins. A carriage return is an ordinary character to the
// shell: with the lone CR, PIN is never assigned and reads as empty, and with CRLF the value keeps
// a trailing CR.
const Case kSimCases[] = {
    {"line continuation", "APN=inter\\\nnet.apn\nPIN=1234\n", "APN"},
    {"two assignments after ;", "PIN=1234; APN=my.apn\n", "APN"},
    {"export of two", "export PIN=1234 APN=my.apn\n", "APN"},
    {"two assignments on a line", "APN=my.apn PIN=1234\n", "APN"},
    {"two assignments on a line, PIN", "APN=my.apn PIN=1234\n", "PIN"},
    {"trailing semicolon", "APN=my.apn;\n", "APN"},
    {"heredoc block comment", "APN=real.apn\n: <<'EOF'\nAPN=old.apn\nEOF\n", "APN"},
    {"if false block", "APN=real.apn\nif false; then\n  APN=old.apn\nfi\n", "APN"},
    {"multi-line single quote", "APN=real.apn\nNOTE='see\nAPN=old.apn\n'\n", "APN"},
    {"double quoted continuation", "APN=\"inter\\\nnet.apn\"\n", "APN"},
    {"lone CR", "APN=a.apn\rPIN=1234\n", "PIN", true},
    {"CRLF", "APN=my.apn\r\nPIN=1234\r\n", "APN", true},
    {"same key twice on a line", "APN=a.apn; APN=b.apn\n", "APN"},
    {"comment line", "APN=my.apn\n# APN=old.apn\n", "APN"},
    // dash reads my.apn#x, which no chat script can carry: refused with the reason.
    {"hash in word", "APN=my.apn#x\n", "APN", true},
};

void CheckSimReadAsDash(bool open) {
  for (const Case& c : kSimCases) {
    if (c.open != open) continue;
    const SimRun r = RunSim(c.text);
    // A key other than APN is taken as PIN, so a new row in the SIM table must use one of these
    // two.
    const std::string ours = std::string(c.key) == "APN" ? r.apn : r.pin;
    EXPECT_EQ(ours, Dash(c.text, c.key)) << c.what << "\nproblems: " << JoinStrings(r.problems, " / ");
  }
}
TEST(OutsideShellFiles, SimReadAsDash) { CheckSimReadAsDash(false); }
// GoogleTest skips DISABLED_ names unless told to run them. The open flag puts each row in exactly
// one test of such a pair.
TEST(OutsideShellFiles, DISABLED_SimReadAsDashOpenCases) { CheckSimReadAsDash(true); }

// Both sides are evaluated by dash, so the writer may change quoting and layout as long as the key
// keeps its value.
void CheckSimWrittenBackDashReadsTheSame(bool open) {
  for (const Case& c : kSimCases) {
    if (c.open != open) continue;
    const SimRun r = RunSim(c.text);
    EXPECT_EQ(Dash(r.after, c.key), Dash(c.text, c.key))
        << c.what << "\nafter:\n" << r.after << "problems: " << JoinStrings(r.problems, " / ");
  }
}
TEST(OutsideShellFiles, SimWrittenBackDashReadsTheSame) { CheckSimWrittenBackDashReadsTheSame(false); }
TEST(OutsideShellFiles, DISABLED_SimWrittenBackDashReadsTheSameOpenCases) { CheckSimWrittenBackDashReadsTheSame(true); }

// Quoting decides these values. The mixed quotes give /data 1/x. Inside double quotes a doubled
// backslash becomes one, but a backslash before q stays, giving /data/a\b\q.
const Case kComtradeCases[] = {
    {"hash in quotes", "FILES_PATH=\"/data/#1\"  # card\n", "FILES_PATH"},
    {"single quoted blank", "FILES_PATH='/data/a b'\n", "FILES_PATH"},
    {"escaped blank", "FILES_PATH=/data/a\\ b\n", "FILES_PATH"},
    {"backslash in double quotes", "FILES_PATH=\"/data/a\\\\b\\q\"\n", "FILES_PATH"},
    {"unicode", "FILES_PATH=\"/data/\xc3\xa4\xe2\x82\xac\"\n", "FILES_PATH"},
    {"continuation", "FILES_PATH=/data/\\\nsub\n", "FILES_PATH"},
    {"export of two", "export MOUNT_SD=yes FILES_PATH=/data\n", "FILES_PATH"},
    {"mixed quotes", "FILES_PATH=/da'ta 1'\"/x\"\n", "FILES_PATH"},
    {"crlf", "FILES_PATH=/data\r\n", "FILES_PATH", true},
};

void CheckComtradeReadAndWrittenAsDash(bool open) {
  for (const Case& c : kComtradeCases) {
    if (c.open != open) continue;
    TLinuxConf_Comtrade_settings s;
    s.conf()->Setcontent(c.text);
    s.toData();
    // Taken from the original text, this value serves as the reference for both the read and the
    // written-back check.
    const std::string before = Dash(c.text, c.key);
    EXPECT_EQ(s.path, before) << c.what;
    try {
      s.fromData();
    } catch (const std::exception& e) {
      // The failure is recorded and the loop goes on. An exception leaving the loop would end the
      // test and hide the remaining rows.
      ADD_FAILURE() << c.what << ": " << e.what();
      continue;
    }
    const std::string after = LinesToText(s.conf()->data(), "\n");
    EXPECT_EQ(Dash(after, c.key), before) << c.what << "\nafter:\n" << after;
  }
}
TEST(OutsideShellFiles, ComtradeReadAndWrittenAsDash) { CheckComtradeReadAndWrittenAsDash(false); }
TEST(OutsideShellFiles, DISABLED_ComtradeReadAndWrittenAsDashOpenCases) { CheckComtradeReadAndWrittenAsDash(true); }

const Case kTerminalCases[] = {
    {"export of two", "export PORT=3 BAUDRATE=19200\n", "BAUDRATE"},
    {"semicolon", "PORT=3; BAUDRATE=19200\n", "BAUDRATE"},
    {"continuation", "PORT=3\nBAUDRATE=192\\\n00\n", "BAUDRATE"},
    {"crlf", "PORT=3\r\nBAUDRATE=19200\r\n", "BAUDRATE", true},
};

void CheckTerminalReadAndWrittenAsDash(bool open) {
  for (const Case& c : kTerminalCases) {
    if (c.open != open) continue;
    TLinuxConf_Terminal t;
    t.conf()->Setcontent(c.text);
    // The baud rate is compared whatever key the row names, so each row here must use BAUDRATE. It
    // is a number turned back into text, which cannot match a shell value with a trailing CR.
    t.toData();
    const std::string before = Dash(c.text, c.key);
    EXPECT_EQ(std::to_string(t.baudrate()), before) << c.what;
    t.fromData();
    const std::string after = LinesToText(t.conf()->data(), "\n");
    EXPECT_EQ(Dash(after, c.key), before) << c.what << "\nafter:\n" << after;
  }
}
TEST(OutsideShellFiles, TerminalReadAndWrittenAsDash) { CheckTerminalReadAndWrittenAsDash(false); }
TEST(OutsideShellFiles, DISABLED_TerminalReadAndWrittenAsDashOpenCases) { CheckTerminalReadAndWrittenAsDash(true); }

}  // namespace
}  // namespace gw


namespace gw {
namespace {

// A save folder whose subfolder is a link out of it: the pages land outside.
TEST(OutsidePageCopy, ALinkedFolderInTheSaveFolderIsNotWrittenThrough) {
  namespace fs = std::filesystem;
  // The process id keeps parallel runs apart, and the removal below clears what an earlier run
  // with the same id may have left.
  const fs::path top = fs::temp_directory_path() / ("gw_v9try_" + std::to_string(::getpid()));
  fs::remove_all(top);
  fs::create_directories(top / "ZXT_w");
  fs::create_directories(top / "pages/sub");
  fs::create_directories(top / "outside");
  fs::create_directories(top / "save");
  std::ofstream(top / "pages/sub/index.html") << "page";
  // With this link, writing save/sub/index.html would create outside/index.html.
  fs::create_directory_symlink(top / "outside", top / "save/sub");
  {
    TLinuxConfDir d((top / "ZXT_w").string());
    d.Load((top / "pages").string());
    try {
      d.Save((top / "save").string());
      // This does not stop the test, so the check on the disk below still runs.
      ADD_FAILURE() << "the save reports success";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("sub/"), std::string::npos) << e.what();
    }
  }
  // Checked even when Save threw, because an exception alone does not prove that nothing was
  // written before it.
  EXPECT_FALSE(fs::exists(top / "outside/index.html")) << "written through save/sub -> outside";
  fs::remove_all(top);
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// The commands chat sends a modem answering OK (CONNECT to atd).
TStrings ChatSends(const std::string& script) {
  return test::RunChatAgainstModem("chat", script, 3, 30).commands;
}

void ExpectReadAsChatSends(const char* text) {
  namespace fs = std::filesystem;
  const fs::path p = fs::temp_directory_path() / ("gw_v9try_chat_" + std::to_string(::getpid()));
  std::ofstream(p) << text;
  const TStrings sent = ChatSends(p.string());
  fs::remove(p);
  std::string lastAPN, lastPIN;
  for (const std::string& c : sent) {
    // The prefix is 19 characters long, so the name starts at index 19 and runs to the next quote:
    // for my.apn that quote is at 25, giving 6 characters. Later commands overwrite earlier ones,
    // so the last context wins.
    if (c.rfind("at+cgdcont=1,\"IP\",\"", 0) == 0) lastAPN = c.substr(19, c.find('"', 19) - 19);
    // The "=" in the prefix keeps the query at+cpin? from being taken as a PIN.
    if (c.rfind("at+cpin=", 0) == 0) lastPIN = c.substr(8);
  }
  const TStrings lines = TextToLines(text);
  // If chat sent no such command the expected value is empty, so the parser must find none either.
  EXPECT_EQ(parseAPN(lines), lastAPN) << text << "sent: " << JoinStrings(sent, " | ");
  EXPECT_EQ(parsePIN(lines), lastPIN) << text << "sent: " << JoinStrings(sent, " | ");
}

// chat takes only a "#" in the first column for a comment; an indented one shifts every
// expect/send pair after it, which the reader does not model.
TEST(OutsideChat, DISABLED_AnIndentedCommentReadsAsChatSendsIt) {
  // Split into words, chat pairs these as expect "#", send OK, then expect at+cpin=1111, send OK,
  // and so on. Both PIN commands land in the expect position and are not sent.
  ExpectReadAsChatSends(
      "\"\" at\n  # OK at+cpin=1111\nOK at+cpin=2222\nOK 'at+cgdcont=1,\"IP\",\"my.apn\"'\nOK atd*99#\nCONNECT \"\"\n");
}

TEST(OutsideChat, HandEditedScriptsReadAsChatSendsThem) {
  const char* scripts[] = {
      // Two APN steps: the modem keeps the last context 1.
      "ABORT BUSY\n\"\" at\nOK 'at+cgdcont=1,\"IP\",\"old.apn\"'\nOK 'at+cgdcont=1,\"IP\",\"new.apn\"'\nOK atd*99#\nCONNECT \"\"\n",
      // A query before the PIN step.
      "\"\" at+cpin?\nOK at+cpin=3333\nOK 'at+cgdcont=1,\"IP\",\"my.apn\"'\nOK atd*99#\nCONNECT \"\"\n",
      // Tabs between expect and send.
      "\"\"\tat\nOK\tat+cpin=4444\nOK\t'at+cgdcont=1,\"IP\",\"tab.apn\"'\nOK\tatd*99#\nCONNECT\t\"\"\n",
  };
  for (const char* text : scripts) ExpectReadAsChatSends(text);
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// What the model does not hold is named with its line when the file is read.
TEST(OutsideShellFiles, BlocksAndCommandsAreNamedWithTheirLine) {
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"APN=real.apn\n: <<'EOF'\nAPN=old.apn\nEOF\n", "line 2 "},
      {"APN=real.apn\nif false; then\n  APN=old.apn\nfi\n", "line 2 "},
      {"APN=real.apn\nAPN=x.apn reboot\n", "line 2 "},
      {"APN=real.apn; reboot\n", "line 1 "},
  };
  for (const auto& c : cases) {
    const SimRun r = RunSim(c.text);
    EXPECT_TRUE(std::any_of(r.problems.begin(), r.problems.end(),
                            [&](const std::string& p) { return p.find(c.line) != std::string::npos; }))
        << c.text << JoinStrings(r.problems, " / ");
    // Compared with a literal because Dash would execute the texts, including the reboot command.
    // In "APN=x.apn reboot" the assignment applies only to that command's environment, so APN
    // remains real.apn.
    EXPECT_EQ(r.apn, "real.apn") << c.text;
  }
}

}  // namespace
}  // namespace gw
