// Hand-edited key files through the reader and the writer, then dash on both.
#include <gtest/gtest.h>

#include "gw_text.h"
#include "linux_test_doc.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Terminal.h"

namespace gw {
namespace {

struct GPSDoc : TLinuxConfDocument {
  TForm_SetupVer GetgwVersion2() const override { return svQBM; }
  std::uint8_t GetGPSEnabled() const override { return 0; }
  TGWGeneralGPSPort GetGPSPort() const override { return gw_gpsRS422; }
};

// What dash assigns the key after sourcing text (raw bytes, as on the device).
std::string Dash(const std::string& text, const std::string& key) {
  test::TempDir dir;
  dir.write("f", text);
  const test::TToolRun r =
      test::RunTool({"dash", "-c", ". \"$0\" >/dev/null 2>&1; printf %s \"$" + key + "\"", dir.path("f")}, false);
  return r.output;
}

struct Case {
  const char* what;
  std::string text;
  const char* key;
};

// SIM 1 settings file read and written back with no edit.
struct SimRun {
  std::string apn, pin, after;
  TStrings problems;
};
SimRun RunSim(const std::string& text) {
  GPSDoc doc;
  TLinuxConf lc(&doc);
  lc.loadDefaults();
  lc.file_sim1_conf->Setcontent(text);
  lc.toChatFiles();
  SimRun r{lc.chatfiles(0)->apn, lc.chatfiles(0)->pin, LinesToText(lc.file_sim1_conf->data(), "\n"), lc.problems()};
  return r;
}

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
    {"lone CR", "APN=a.apn\rPIN=1234\n", "PIN"},
    {"CRLF", "APN=my.apn\r\nPIN=1234\r\n", "APN"},
    {"same key twice on a line", "APN=a.apn; APN=b.apn\n", "APN"},
    {"comment line", "APN=my.apn\n# APN=old.apn\n", "APN"},
    {"hash in word", "APN=my.apn#x\n", "APN"},
};

TEST(OutsideShellFiles, DISABLED_SimReadAsDash) {
  for (const Case& c : kSimCases) {
    const SimRun r = RunSim(c.text);
    const std::string ours = std::string(c.key) == "APN" ? r.apn : r.pin;
    EXPECT_EQ(ours, Dash(c.text, c.key)) << c.what << "\nproblems: " << JoinStrings(r.problems, " / ");
  }
}

TEST(OutsideShellFiles, DISABLED_SimWrittenBackDashReadsTheSame) {
  for (const Case& c : kSimCases) {
    const SimRun r = RunSim(c.text);
    EXPECT_EQ(Dash(r.after, c.key), Dash(c.text, c.key))
        << c.what << "\nafter:\n" << r.after << "problems: " << JoinStrings(r.problems, " / ");
  }
}

const Case kComtradeCases[] = {
    {"hash in quotes", "FILES_PATH=\"/data/#1\"  # card\n", "FILES_PATH"},
    {"single quoted blank", "FILES_PATH='/data/a b'\n", "FILES_PATH"},
    {"escaped blank", "FILES_PATH=/data/a\\ b\n", "FILES_PATH"},
    {"backslash in double quotes", "FILES_PATH=\"/data/a\\\\b\\q\"\n", "FILES_PATH"},
    {"unicode", "FILES_PATH=\"/data/\xc3\xa4\xe2\x82\xac\"\n", "FILES_PATH"},
    {"continuation", "FILES_PATH=/data/\\\nsub\n", "FILES_PATH"},
    {"export of two", "export MOUNT_SD=yes FILES_PATH=/data\n", "FILES_PATH"},
    {"mixed quotes", "FILES_PATH=/da'ta 1'\"/x\"\n", "FILES_PATH"},
    {"crlf", "FILES_PATH=/data\r\n", "FILES_PATH"},
};

TEST(OutsideShellFiles, DISABLED_ComtradeReadAndWrittenAsDash) {
  for (const Case& c : kComtradeCases) {
    TLinuxConf_Comtrade_settings s;
    s.conf()->Setcontent(c.text);
    s.toData();
    const std::string before = Dash(c.text, c.key);
    EXPECT_EQ(s.path, before) << c.what;
    try {
      s.fromData();
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.what << ": " << e.what();
      continue;
    }
    const std::string after = LinesToText(s.conf()->data(), "\n");
    EXPECT_EQ(Dash(after, c.key), before) << c.what << "\nafter:\n" << after;
  }
}

const Case kTerminalCases[] = {
    {"export of two", "export PORT=3 BAUDRATE=19200\n", "BAUDRATE"},
    {"semicolon", "PORT=3; BAUDRATE=19200\n", "BAUDRATE"},
    {"continuation", "PORT=3\nBAUDRATE=192\\\n00\n", "BAUDRATE"},
    {"crlf", "PORT=3\r\nBAUDRATE=19200\r\n", "BAUDRATE"},
};

TEST(OutsideShellFiles, DISABLED_TerminalReadAndWrittenAsDash) {
  for (const Case& c : kTerminalCases) {
    TLinuxConf_Terminal t;
    t.conf()->Setcontent(c.text);
    t.toData();
    const std::string before = Dash(c.text, c.key);
    EXPECT_EQ(std::to_string(t.baudrate()), before) << c.what;
    t.fromData();
    const std::string after = LinesToText(t.conf()->data(), "\n");
    EXPECT_EQ(Dash(after, c.key), before) << c.what << "\nafter:\n" << after;
  }
}

}  // namespace
}  // namespace gw
