/*
 * Checks that the modem settings of two SIMs survive the trip between the TLinuxConf_ChatFile
 * models, the chat scripts and the sim*.conf key files. A typical test builds an Aggregate,
 * changes a model through sim(i), calls fromChatFiles() to write the files and compares their
 * lines. The way back runs through toChatFiles(), which fills the models, or fromFiles(), after
 * which the other files of the SIM follow too. Default PINs come from the TSettings singleton
 * shared by the tests, so a test that changes one restores it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "AppParamsConfig.h"
#include "gw_text.h"
#include "linux_test_doc.h"
#include "setup_LinuxConf.h"

namespace gw {
namespace {

using test::Lines;

// Document stub that reports the kind given at construction, so a test can choose which default
// scripts apply.
struct KindDoc : TLinuxConfDocument {
  TForm_SetupVer kind;
  explicit KindDoc(TForm_SetupVer k = svQBM) : kind(k) {}
  TForm_SetupVer GetgwVersion2() const override { return kind; }
};

// doc must stay declared before lc: members are built in declaration order and destroyed in
// reverse, so lc gets the address of a finished document that outlives it.
struct Aggregate {
  KindDoc doc;
  TLinuxConf lc;
  explicit Aggregate(TForm_SetupVer k = svQBM) : doc(k), lc(&doc) { lc.loadDefaults(); }
  // The index counts from 0 while the file names count from 1: sim(0) belongs to the sim1 files,
  // sim(1) to the sim2 files.
  TLinuxConf_ChatFile& sim(int i) { return *lc.chatfiles(i); }
  // The kind's default script as the file loads it.
  TStrings Default(const char* res, bool vmx53 = false) {
    TLinuxConfFile f("x", res);
    f.SetZXTData(&doc);
    // The PIN has to be set before LoadDefaults(), so that the loaded lines carry it: 7391 for
    // SIM1CHAT, 9738 with vmx53.
    f.defaults().SetValue(kSIMPINPlaceholder, SIMDefaultPIN(vmx53));
    f.LoadDefaults();
    return f.data();
  }
};

// Takes the lines by value, so the caller's list is untouched. first + count must not exceed the
// size, or the erase range runs past the end.
TStrings Without(TStrings lines, std::size_t first, std::size_t count) {
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first),
              lines.begin() + static_cast<std::ptrdiff_t>(first + count));
  return lines;
}

TEST(ChatFile, NetworkSelectionForms) {
  struct Case {
    TGWModemNetworkSelection n;
    int old;
    const char* v2;
  };
  // The number form is ambiguous: 25 stands for 4G and Auto, 22 for 3G and max. Only the v2 text
  // tells them apart.
  for (const Case& c : {Case{gw_mGSM_EDGE, 12, "2G"}, Case{gw_mUTRAN, 22, "3G"}, Case{gw_m4G, 25, "4G"},
                        Case{gw_mAutomatic, 25, "Auto"}, Case{gw_mLatest, 22, "max"}}) {
    TLinuxConf_ChatFile f;
    f.Setnetwork(c.n);
    EXPECT_EQ(f.network_old(), c.old);
    EXPECT_EQ(f.network_v2(), c.v2);
  }
  TLinuxConf_ChatFile f;
  EXPECT_EQ(f.network(), gw_mAutomatic);
  f.Setnetwork_old(25);
  EXPECT_EQ(f.network(), gw_mAutomatic);
  f.Setnetwork(gw_mLatest);
  // An ambiguous number does not keep the current selection: 22 turns gw_mLatest into gw_mUTRAN.
  f.Setnetwork_old(22);
  EXPECT_EQ(f.network(), gw_mUTRAN);
  // Unknown numbers and texts leave the selection as it is; known texts match in any case.
  f.Setnetwork_old(99);
  EXPECT_EQ(f.network(), gw_mUTRAN);
  f.Setnetwork_v2("MAX");
  EXPECT_EQ(f.network(), gw_mLatest);
  f.Setnetwork_v2("5G");
  EXPECT_EQ(f.network(), gw_mLatest);
  f.Setnetwork(gw_mNone);
  EXPECT_EQ(f.network(), gw_mNone);
  // gw_mNone has no text of its own and is written like gw_mLatest.
  EXPECT_EQ(f.network_v2(), "max");
}

TEST(ChatScript, ReadersOnTheDefaultScript) {
  Aggregate a;
  for (const char* res : {"SIM1CHAT", "VMX53SIM1CHAT"}) {
    const bool vmx = std::string(res) == "VMX53SIM1CHAT";
    const TStrings l = a.Default(res, vmx);
    EXPECT_EQ(parseAPN(l), "internet") << res;
    EXPECT_EQ(parsePIN(l), vmx ? "9738" : "7391") << res;
    EXPECT_EQ(parseNetwork(l), gw_mAutomatic) << res;
    EXPECT_EQ(parseOperatorCode(l), "") << res;
    EXPECT_EQ(parseQoS(l), !vmx) << res;
  }
  // PatchedFromTheDefault cuts lines out of this script by index, so a change of its length means
  // checking those indexes too.
  EXPECT_EQ(a.Default("SIM1CHAT").size(), 80U);
  EXPECT_EQ(parseOperatorCode(Lines({"\"\" AT+COPS=1,2,\"29340\""})), "29340");
  EXPECT_EQ(parseNetwork(Lines({"\"\" at+ws46=12"})), gw_mGSM_EDGE);
  // A code that is no number, or a script without the command, reads as automatic.
  EXPECT_EQ(parseNetwork(Lines({"\"\" at+ws46=x"})), gw_mAutomatic);
  EXPECT_EQ(parseNetwork({}), gw_mAutomatic);
  EXPECT_EQ(parseAPN({}), "");
}

TEST(ChatScript, AfterDefaultsNoSIMIsInUse) {
  Aggregate a;
  for (const TLinuxConfFile* f : {a.lc.file_sim1_chat, a.lc.file_sim2_chat, a.lc.file_VMX53_sim1_chat,
                                  a.lc.file_VMX53_sim2_chat, a.lc.file_sim1_conf, a.lc.file_sim2_conf})
    EXPECT_TRUE(f->data().empty()) << f->LinuxPath();
  // Parsing the empty files back changes no model.
  a.sim(1).apn = "kept";
  a.lc.toChatFiles();
  EXPECT_EQ(a.sim(1).apn, "kept");
  EXPECT_EQ(a.sim(0).apn, "");
  // The single-modem script is only the default, with the PIN of the settings.
  EXPECT_EQ(parsePIN(a.lc.file_modem_chat->data()), "7391");
}

TEST(ChatScript, PatchedFromTheDefault) {
  struct Case {
    const char* name;
    const char* pin;
    bool qos;
    const char* op;
    TGWModemNetworkSelection net;
  };
  const Case cases[] = {
      {"no PIN, no QoS", "", false, "", gw_mAutomatic},
      {"PIN and QoS", "1234", true, "", gw_mAutomatic},
      {"operator, 3G", "1234", true, "29340", gw_mUTRAN},
  };
  for (const Case& c : cases) {
    Aggregate a;
    TLinuxConf_ChatFile& s = a.sim(0);
    s.apn = "m2m.example";
    s.pin = c.pin;
    s.QoS = c.qos;
    s.operatorcode = c.op;
    s.Setnetwork(c.net);
    a.lc.fromChatFiles();
    // The expected script is the default with the same edits made by plain text replacement,
    // independent of the code under test.
    TStrings expected = a.Default("SIM1CHAT");
    for (std::string& l : expected) {
      l = StringReplaceAll(l, "internet", "m2m.example");
      l = StringReplaceAll(l, "cpin=7391", std::string("cpin=") + c.pin);
      if (c.net == gw_mUTRAN) l = StringReplaceAll(l, "at+ws46=25", "at+ws46=22");
      // The whole line is compared, so other lines that mention cops stay as they are.
      if (*c.op && l == "\"\" at+cops=0") l = std::string("\"\" at+cops=1,2,\"") + c.op + "\"";
    }
    if (!c.qos) expected = Without(expected, 43, 6);
    if (!*c.pin) expected = Without(expected, 13, 3);
    EXPECT_EQ(a.lc.file_sim1_chat->data(), expected) << c.name;
    EXPECT_TRUE(a.lc.file_sim1_chat->updated());
    // The script reads back as the model.
    TLinuxConf_ChatFile back;
    // Read into a fresh model, so the values below can come only from the script.
    ASSERT_TRUE(ReadChatScript(back, *a.lc.file_sim1_chat));
    EXPECT_EQ(back.apn, "m2m.example") << c.name;
    EXPECT_EQ(back.pin, c.pin) << c.name;
    EXPECT_EQ(back.QoS, c.qos) << c.name;
    EXPECT_EQ(back.operatorcode, c.op) << c.name;
    EXPECT_EQ(back.network(), c.net) << c.name;
    // SIM 2 stays out of use.
    EXPECT_TRUE(a.lc.file_sim2_chat->data().empty());
  }
}

TEST(ChatScript, VMX53ScriptLosesThePINStep) {
  Aggregate a;
  a.sim(0).apn = "m2m.example";
  a.lc.fromChatFiles();
  const TStrings& l = a.lc.file_VMX53_sim1_chat->data();
  // Without a PIN the three lines of the unlock step go, among them the SAY line counted below.
  EXPECT_EQ(l.size(), a.Default("VMX53SIM1CHAT", true).size() - 3);
  EXPECT_EQ(parsePIN(l), "");
  EXPECT_EQ(std::count(l.begin(), l.end(), "SAY \"Unlock SIM with password xxxx\\n\""), 0);
  EXPECT_EQ(parseAPN(l), "m2m.example");
}

TEST(SimConf, KeysFromTheModel) {
  struct Case {
    const char* pin;
    TGWModemNetworkSelection net;
    std::vector<std::string> expected;
  };
  // Without a PIN the default one is written as a "#PIN" hint, which a shell skips as a comment.
  // An empty operator code writes no OPERATOR line.
  const Case cases[] = {
      {"1234", gw_mUTRAN, {"APN=m2m.example", "PIN=1234", "NETWORK=22", "NETWORK_V2=3G"}},
      {"", gw_mAutomatic, {"APN=m2m.example", "#PIN=7391", "NETWORK=25", "NETWORK_V2=Auto"}},
  };
  for (const Case& c : cases) {
    Aggregate a;
    a.sim(0).apn = "m2m.example";
    a.sim(0).pin = c.pin;
    a.sim(0).Setnetwork(c.net);
    a.lc.fromChatFiles();
    EXPECT_EQ(a.lc.file_sim1_conf->data(), c.expected);
  }
  // Existing lines stay, a PIN replaces the hint, an operator is added.
  Aggregate a;
  a.lc.file_sim1_conf->Setdata(Lines({"# sim 1", "APN=old", "#PIN=7391"}));
  a.sim(0).apn = "new";
  a.sim(0).pin = "4321";
  a.sim(0).operatorcode = "24601";
  a.lc.fromChatFiles();
  // Keys that exist are replaced where they stand, the hint line included; missing keys are
  // appended.
  EXPECT_EQ(a.lc.file_sim1_conf->data(),
            Lines({"# sim 1", "APN=new", "PIN=4321", "NETWORK=25", "NETWORK_V2=Auto", "OPERATOR=24601"}));
}

TEST(SimConf, ReadBack) {
  struct Case {
    std::vector<std::string> lines;
    TGWModemNetworkSelection net;
    const char* pin;
    const char* op;
  };
  // A NETWORK_V2 that is recognised wins over NETWORK: '4' gives 4G although NETWORK is 12. One
  // that is not, such as "other", falls back to NETWORK. Quotes and surrounding blanks are
  // dropped, the abbreviations 4 and A are accepted, an OPERATOR that is no number reads as empty,
  // and the "#PIN" hint is not taken for a PIN.
  const Case cases[] = {
      {{"APN=a", "NETWORK=12", "NETWORK_V2='4'", "OPERATOR=x"}, gw_m4G, "", ""},
      {{"APN=a", "NETWORK= 22 ", "#PIN=7391", "OPERATOR=24601"}, gw_mUTRAN, "", "24601"},
      {{"APN=a", "PIN=1111", "NETWORK=12", "NETWORK_V2=\"other\""}, gw_mGSM_EDGE, "1111", ""},
      {{"APN=a", "NETWORK_V2=A"}, gw_mAutomatic, "", ""},
      {{"APN=a", "NETWORK=12", "NETWORK_V2=max"}, gw_mLatest, "", ""},
  };
  for (const Case& c : cases) {
    TLinuxConfFile f("x", "");
    f.Setdata(c.lines);
    TLinuxConf_ChatFile m;
    ASSERT_TRUE(ReadSimConf(m, f));
    EXPECT_EQ(m.apn, "a");
    EXPECT_EQ(m.network(), c.net) << c.lines[1];
    EXPECT_EQ(m.pin, c.pin) << c.lines[1];
    EXPECT_EQ(m.operatorcode, c.op) << c.lines[1];
  }
  TLinuxConfFile empty("x", "");
  TLinuxConf_ChatFile m;
  m.apn = "kept";
  // An empty file returns false and leaves the model alone.
  EXPECT_FALSE(ReadSimConf(m, empty));
  EXPECT_EQ(m.apn, "kept");
}

TEST(SimConf, ReadsBackThroughTheShell) {
  Aggregate a;
  a.sim(1).apn = "m2m.example";
  a.sim(1).pin = "1234";
  a.sim(1).operatorcode = "24601";
  a.sim(1).Setnetwork(gw_m4G);
  a.lc.fromChatFiles();
  test::TempDir dir;
  ASSERT_TRUE(a.lc.file_sim2_conf->SaveAsLinuxFileD(dir.folder()));
  struct Case {
    const char* key;
    const char* value;
  };
  for (const Case& c : {Case{"APN", "m2m.example"}, Case{"PIN", "1234"}, Case{"NETWORK", "25"},
                        Case{"NETWORK_V2", "4G"}, Case{"OPERATOR", "24601"}}) {
    // sh -c puts the argument after the script into $0, so the path needs no quoting inside the
    // command. For APN the shell runs: . "$0"; printf %s "$APN".
    const test::TToolRun r = test::RunTool(
        {"sh", "-c", std::string(". \"$0\"; printf %s \"$") + c.key + "\"", dir.path("etc/ppp/peers/sim2.conf")});
    EXPECT_EQ(r.output, c.value) << c.key;
  }
}

TEST(ChatFiles, AHandEditedScriptIsReadAndAllFilesFollow) {
  Aggregate a;
  a.sim(1).apn = "first";
  a.lc.fromChatFiles();
  TStrings edited = a.lc.file_sim2_chat->data();
  for (std::string& l : edited) l = StringReplaceAll(l, "first", "second");
  edited.push_back("# my own note");
  a.lc.file_sim2_chat->Setdata(edited);
  // The named file is the source for its SIM. The name may use backslashes and lack the leading
  // slash.
  a.lc.fromFiles("etc\\ppp\\peers\\sim2_chat");
  EXPECT_EQ(a.sim(1).apn, "second");
  EXPECT_EQ(parseAPN(a.lc.file_VMX53_sim2_chat->data()), "second");
  EXPECT_EQ(KeyLineValue(a.lc.file_sim2_conf->data(), "APN"), "second");
  // The script is rebuilt from its default: the own note is gone.
  EXPECT_EQ(a.lc.file_sim2_chat->data().back(), "# Done");
  // The SIM settings file is read first when no file is named.
  SetKeyLineValue(a.lc.file_sim2_conf->data(), "APN", "third");
  a.lc.fromFiles();
  EXPECT_EQ(parseAPN(a.lc.file_sim2_chat->data()), "third");
  // sim1.conf named: only SIM 1 is read from it.
  a.lc.file_sim1_conf->Setdata(Lines({"APN=one"}));
  a.lc.toChatFiles("/etc/ppp/peers/sim1.conf");
  EXPECT_EQ(a.sim(0).apn, "one");
  EXPECT_EQ(a.sim(1).apn, "third");
}

TEST(ChatFiles, ZRKHasNoVMX53Script) {
  Aggregate a(svZRK_A);
  a.sim(0).apn = "m2m.example";
  a.lc.fromChatFiles();
  EXPECT_TRUE(a.lc.file_VMX53_sim1_chat->data().empty());
  ASSERT_FALSE(a.lc.file_sim1_chat->data().empty());
  EXPECT_NE(a.lc.file_sim1_chat->data()[1], "ABORT ERROR ABORT 'NO CARRIER' ABORT BUSY");
}

TEST(ChatFiles, TravelWithCopyByFiles) {
  Aggregate src, dst;
  src.sim(0).apn = "m2m.example";
  src.sim(0).pin = "2468";
  src.lc.fromChatFiles();
  // The models of dst are filled as well as its files; the unused SIM 2 stays empty.
  dst.lc.CopyByFiles(src.lc);
  EXPECT_EQ(dst.sim(0).apn, "m2m.example");
  EXPECT_EQ(dst.sim(0).pin, "2468");
  EXPECT_EQ(dst.lc.file_sim1_chat->data(), src.lc.file_sim1_chat->data());
  EXPECT_TRUE(dst.lc.file_sim2_conf->data().empty());
}

// No value can end a chat string, add an expect/send pair or a line, or be expanded by
// the shell that reads the SIM settings file.
TEST(ChatFiles, ValuesThatWouldChangeAScriptAreRefused) {
  struct Case {
    // A pointer to member lets one table put bad values into different fields.
    std::string TLinuxConf_ChatFile::*field;
    const char* value;
  };
  const Case cases[] = {
      {&TLinuxConf_ChatFile::apn, "internet\"\nOK atd*99#"},
      {&TLinuxConf_ChatFile::apn, "two words"},
      {&TLinuxConf_ChatFile::apn, "net'x"},
      {&TLinuxConf_ChatFile::apn, "net$(reboot)"},
      {&TLinuxConf_ChatFile::pin, "12\n34"},
      {&TLinuxConf_ChatFile::pin, "12 34"},
      {&TLinuxConf_ChatFile::operatorcode, "246\",\"01"},
  };
  for (const Case& c : cases) {
    Aggregate a;
    // A valid APN puts SIM 2 in use, so that a bad PIN or operator code gets as far as the check.
    // The empty script afterwards shows that nothing was written before the throw.
    a.sim(1).apn = "m2m.example";
    a.sim(1).*c.field = c.value;
    EXPECT_THROW(a.lc.fromChatFiles(), EChatValueError) << c.value;
    EXPECT_TRUE(a.lc.file_sim1_chat->data().empty());
    EXPECT_TRUE(a.lc.file_sim2_chat->data().empty());
  }
}

TEST(ChatFiles, DefaultPINComesFromTheSettings) {
  TZXTOptionsIni& o = TSettings::Instance().Options();
  const std::string saved = o.SIMDefaultPIN();
  // Must precede the Aggregate, whose constructor loads the defaults that take up this PIN.
  o.SetSIMDefaultPIN("5555");
  Aggregate a;
  a.sim(0).apn = "m2m.example";
  a.lc.fromChatFiles();
  EXPECT_EQ(parsePIN(a.lc.file_modem_chat->data()), "5555");
  EXPECT_EQ(KeyLineValue(a.lc.file_sim1_conf->data(), "#PIN"), "5555");
  a.sim(0).pin = "1212";
  a.lc.fromChatFiles();
  EXPECT_EQ(parsePIN(a.lc.file_sim1_chat->data()), "1212");
  // A failed EXPECT does not leave the test, so the setting is restored after one as well.
  o.SetSIMDefaultPIN(saved);
}

TEST(ChatFiles, ADefaultPINSettingThatIsNoPINIsNeverWritten) {
  struct Setting {
    const char* name;
    const std::string& (TZXTOptionsIni::*get)() const;
    void (TZXTOptionsIni::*set)(const std::string&);
  } settings[] = {
      {"SIMDefaultPIN", &TZXTOptionsIni::SIMDefaultPIN, &TZXTOptionsIni::SetSIMDefaultPIN},
      {"VMX53SIMDefaultPIN", &TZXTOptionsIni::VMX53SIMDefaultPIN, &TZXTOptionsIni::SetVMX53SIMDefaultPIN},
  };
  const std::string refused[] = {"", "12 34", "12$(reboot)", "1234\"\n\"\" ATD0", "abcd", "123456789", "\xD9\xA1\xD9\xA2"};
  TZXTOptionsIni& o = TSettings::Instance().Options();
  for (const Setting& s : settings) {
    // The getter returns a reference, so a copy is needed here; a reference could change with the
    // set call below.
    const std::string saved = (o.*s.get)();
    for (const std::string& value : refused) {
      SCOPED_TRACE(std::string(s.name) + " " + value);
      (o.*s.set)(value);
      Aggregate a;
      a.sim(0).apn = "m2m.example";
      a.lc.fromChatFiles();
      // The built-in PINs stand in the default scripts and the hint.
      EXPECT_EQ(parsePIN(a.lc.file_modem_chat->data()), "7391");
      EXPECT_EQ(KeyLineValue(a.lc.file_sim1_conf->data(), "#PIN"), "7391");
      // A PIN of the user's still replaces them.
      a.sim(0).pin = "2468";
      a.lc.fromChatFiles();
      EXPECT_EQ(parsePIN(a.lc.file_sim1_chat->data()), "2468");
      EXPECT_EQ(parsePIN(a.lc.file_VMX53_sim1_chat->data()), "2468");
      // find("") succeeds at position 0 in any string, so an empty value cannot be searched for.
      // The same holds for the problem lines below.
      if (!value.empty()) {
        for (const TLinuxConfFile* f : {a.lc.file_modem_chat, a.lc.file_sim1_chat, a.lc.file_VMX53_sim1_chat,
                                        a.lc.file_sim2_chat, a.lc.file_VMX53_sim2_chat, a.lc.file_sim1_conf})
          EXPECT_EQ(f->content().find(value), std::string::npos) << f->LinuxPath();
      }
      a.lc.fromFiles();
      const TStrings& p = a.lc.problems();
      // The problem line has to name the setting without repeating the refused value.
      EXPECT_TRUE(std::any_of(p.begin(), p.end(), [&](const std::string& l) {
        return l.find(s.name) != std::string::npos && (value.empty() || l.find(value) == std::string::npos);
      })) << JoinStrings(p, "\n");
    }
    (o.*s.set)(saved);
    // With the saved value back, no problem line may mention the setting.
    Aggregate a;
    a.lc.fromFiles();
    for (const std::string& l : a.lc.problems()) EXPECT_EQ(l.find(s.name), std::string::npos) << l;
  }
}

}  // namespace
}  // namespace gw
