// The rules of the settings dialogs, without a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup_TSSDictionary.h"
#include "setup_modemSetup.h"
#include "setup_olderSettings.h"
#include "setup_options.h"
#include "setup_prisec.h"
#include "setup_setupFeatures.h"

namespace gw {
namespace {

// CheckSeparators reports a refusal by its message, so an empty text means that the pair was
// accepted.
constexpr const char* kOk = "";

// Each row gives both groups their mode, character and code text. Only the field belonging to the
// group's mode is read: in code mode "44" means a comma and clashes with a decimal comma given as
// a character. Every accepted row therefore ends with two different characters of code 1 to 255.
TEST(SettingsLogic, SeparatorChecksFollowTheModesOfBothGroups) {
  struct Case {
    bool listCode;
    const char16_t* listChar;
    const char* listCodeText;
    bool decCode;
    const char16_t* decChar;
    const char* decCodeText;
    const char* message;  // kOk: accepted
    // The expected characters; they are compared only for accepted rows, so refused rows just
    // carry 0.
    char list, dec;
  };
  const Case cases[] = {
      {false, u";", "", false, u",", "", kOk, ';', ','},
      {false, u";", "", false, u";", "", kColumnClash, 0, 0},
      {false, u";x", "", false, u";", "", kColumnClash, 0, 0},  // only the first character counts
      {false, u";", "", true, u"", "59", kColumnClash, 0, 0},
      {false, u";", "", true, u"", "x", "Invalid decimal separator character code entered!", 0, 0},
      {false, u";", "", true, u"", "300", "Decimal separator ASCII code must be in range 1 - 255.", 0, 0},
      {false, u";", "", true, u"", "46", kOk, ';', '.'},
      {true, u"", "abc", false, u",", "", "Invalid separator character code entered!", 0, 0},
      {true, u"", "0", false, u",", "", "Coloumn separator ASCII code must be in range 1 - 255.", 0, 0},
      {true, u"", "44", false, u",", "", kColumnClash, 0, 0},
      {true, u"", "9", false, u",", "", kOk, '\t', ','},
      {true, u"", "0", true, u"", "44", "Separator ASCII code must be in range 1 - 255.", 0, 0},
      {true, u"", "256", true, u"", "44", "Separator ASCII code must be in range 1 - 255.", 0, 0},
      {true, u"", "59", true, u"", "", "Invalid separator character code entered!", 0, 0},
      {true, u"", "59", true, u"", "59", kColumnClash, 0, 0},
      {true, u"", "124", true, u"", "44", kOk, '|', ','},
      // No separator at all, or one that does not fit a byte, would make an unreadable file.
      {false, u"", "", false, u",", "", "Coloumn separator ASCII code must be in range 1 - 255.", 0, 0},
      {false, u";", "", false, u"\u20ac", "", "Decimal separator ASCII code must be in range 1 - 255.", 0, 0},
  };
  for (const Case& c : cases) {
    // Names the row in a failure, as the message alone occurs in several of them.
    SCOPED_TRACE(std::string(c.listCodeText) + "/" + c.decCodeText + " " + c.message);
    char l = 0, d = 0;
    const std::string m =
        CheckSeparators({c.listCode, c.listChar, c.listCodeText}, {c.decCode, c.decChar, c.decCodeText}, l, d);
    EXPECT_EQ(m, c.message);
    if (m.empty()) {
      EXPECT_EQ(l, c.list);
      EXPECT_EQ(d, c.dec);
    }
  }
  EXPECT_EQ(SeparatorCodeText(u";"), "59");
  EXPECT_EQ(SeparatorCodeText(u""), "");
}

TEST(SettingsLogic, FeaturesShownAndStored) {
  // Every feature code, in the dialog's order: the ones with a check box and their captions.
  std::vector<std::string> shown;
  // Runs through all codes and leaves out those without a caption, for example 0 and 2. The number
  // in front of each caption also pins down the order.
  for (std::size_t o = 0; o < TGWSetupFeatureCount; ++o)
    if (const char* c = SetupFeatureCaption(static_cast<TGWSetupFeature>(o)))
      shown.push_back(std::to_string(o) + ": " + c);
  const std::vector<std::string> expected = {
      "1: New AO Filters (R4637)",
      "3: Forbid all Event generator counters (R4912)",
      "4: Allow Event generator counters only on WebServer (R4912)",
      "5: Remove zero deadband filter in AI formula with if-function (R5112)",
      "6: Remove zero deadband filter from all AI (R5416)",
  };
  EXPECT_EQ(shown, expected);
  TGWSetupFeatureSet s{sf_None, sf_AINoZeroDB_R5416};
  // The feature asked for is already set, yet the result is true, because dropping sf_None changes
  // the set.
  EXPECT_TRUE(ApplySetupFeatures(s, {{sf_AINoZeroDB_R5416, true}}));  // sf_None goes
  EXPECT_EQ(s, (TGWSetupFeatureSet{sf_AINoZeroDB_R5416}));
  // Setting a feature that is present and clearing one that is absent changes nothing, so the
  // result is false.
  EXPECT_FALSE(ApplySetupFeatures(s, {{sf_AINoZeroDB_R5416, true}, {sf_AOScalingFilters104S_R4637, false}}));
  EXPECT_TRUE(ApplySetupFeatures(s, {{sf_ForbidSpecialEvgenCounterTypes_R4912, true}}));
  EXPECT_TRUE(s.Contains(sf_ForbidSpecialEvgenCounterTypes_R4912));
}

// KVEditDone tidies the rows after a single edit and KVStore writes them to the dictionary. In the
// rows, a last one with an empty key is the entry row: a key typed there adds a new empty row, a
// value without a key is blanked if an entry stands above it, and a row above whose key becomes
// blank is removed.
TEST(SettingsLogic, KeyValueRowsAfterAnEditAndOnStore) {
  using R = TKVRows;
  struct Case {
    const char* what;
    R rows;
    std::size_t edited;
    R after;
  };
  const Case cases[] = {
      {"value only in the entry row, with an entry above", {{"a", "1"}, {"", "v"}}, 1, {{"a", "1"}, {"", ""}}},
      {"value only, no entry: it stays", {{"", "v"}}, 0, {{"", "v"}}},
      {"key typed in the entry row", {{"a", "1"}, {"b", ""}}, 1, {{"a", "1"}, {"b", ""}, {"", ""}}},
      {"key emptied above the entry row", {{"a", "1"}, {" ", "2"}, {"", ""}}, 1, {{"a", "1"}, {"", ""}}},
  };
  for (const Case& c : cases) {
    // The rows are changed in place, so each case works on a copy.
    R rows = c.rows;
    KVEditDone(rows, c.edited);
    EXPECT_EQ(rows, c.after) << c.what;
  }
  TSSDictionary d;
  // This key is not among the rows stored next, so it must be gone afterwards: storing replaces
  // the content instead of merging into it.
  d.AddOrSetValue("old", "x");
  EXPECT_TRUE(KVStore({{"db.buffer.policy", "sqlite"}, {"  k  ", "  v "}, {"db.buffer.policy", "memory"}, {"", "z"}},
                      d));
  // For a repeated key the later value wins, so sqlite gives way to memory. Keys and values are
  // trimmed, and the row without a key is skipped.
  EXPECT_EQ(d.sorted(), (TSSDictionary::TPairList{{"db.buffer.policy", "memory"}, {"k", "v"}}));
  // Storing the dictionary's own rows again changes nothing and returns false.
  EXPECT_FALSE(KVStore(KVRowsOf(d), d));
  // The key is trimmed before the lookup, so suggestions appear even with blanks around it.
  EXPECT_EQ(KVOfferedValues(" db.buffer.policy "), (std::vector<std::string>{"sqlite", "memory"}));
  EXPECT_EQ(KVOfferedValues("db.sync.output.presync"), (std::vector<std::string>{"true", "false"}));
  EXPECT_TRUE(KVOfferedValues("other").empty());
}

TEST(SettingsLogic, PriSecStore) {
  struct Case {
    int mode;
    const char* port;
    const char* ip;
    TPriSecMode wantMode;
    std::uint16_t wantPort;
    const char* wantIp;
  };
  // A port that is empty, not a number or above 65535 falls back to 10000, and mode -1, which
  // means no button is checked, becomes off. In the third row the address loses its sixteenth
  // character, leaving the 15 that the longest dotted address needs.
  const Case cases[] = {
      {0, "10000", "", psm_off, 10000, ""},
      {1, "", " 10.0.0.1 ", psm_pri, 10000, "10.0.0.1"},
      {2, "65535", "192.168.100.200x", psm_sec, 65535, "192.168.100.200"},
      {1, "70000", "", psm_pri, 10000, ""},  // does not fit 16 bits
      {1, "12a", "", psm_pri, 10000, ""},
      {-1, "1", "", psm_off, 1, ""},
  };
  for (const Case& c : cases) {
    TPriSec p;
    ApplyPriSec({c.mode, c.port, c.ip}, p);
    EXPECT_EQ(p.mode, c.wantMode) << c.port;
    EXPECT_EQ(p.wsport, c.wantPort) << c.port;
    EXPECT_EQ(p.wsip, c.wantIp) << c.port;
  }
  TPriSec p;
  // A new TPriSec already holds mode off, port 10000 and no address, so these values count as no
  // change; port 10001 does.
  EXPECT_FALSE(ApplyPriSec({0, "10000", ""}, p));
  EXPECT_TRUE(ApplyPriSec({0, "10001", ""}, p));
}

TEST(SettingsLogic, OlderTcpIpFields) {
  const struct {
    const char* text;
    bool wellFormed;
    const char* valid;
  } ips[] = {{"10.0.0", false, ""},
             {"192.168.0.1", true, "192.168.0.1"},
             {"192. 168.0.1", true, "192.168.0.1"},
             {"255.255.255.255", true, "255.255.255.255"},
             {"a.b.c.d", true, "255.255.255.255"}};
  for (const auto& c : ips) {
    EXPECT_EQ(IPTextWellFormed(c.text), c.wellFormed) << c.text;
    EXPECT_EQ(isValidIP(c.text), c.valid) << c.text;
  }
  // A number outside 0 to 32 gives 24, while a text that is no number gives 0. For 9 bits the
  // first byte is full and the second has its top bit set, hence 255.128.0.0.
  const struct {
    const char* text;
    int pos;
    const char* dotted;
  } masks[] = {{"24", 24, "255.255.255.0"}, {"33", 24, "255.255.255.0"}, {"-1", 24, "255.255.255.0"},
               {"x", 0, "0.0.0.0"},         {" 32 ", 32, "255.255.255.255"}, {"0", 0, "0.0.0.0"},
               {"9", 9, "255.128.0.0"}};
  for (const auto& c : masks) {
    EXPECT_EQ(NetMaskPosition(c.text), c.pos) << c.text;
    EXPECT_EQ(DottedNetMask(NetMaskPosition(c.text)), c.dotted) << c.text;
  }
  // Ports are limited to 1 to 65534, and a text that is no number becomes 1.
  const struct {
    const char* text;
    const char* after;
  } ports[] = {{"70000", "65534"}, {"0", "1"}, {"x", "1"}, {"", "1"}, {"2404", "2404"}, {"65534", "65534"}};
  for (const auto& c : ports) EXPECT_EQ(PortText(c.text), c.after) << c.text;
  EXPECT_EQ(ControllerText("300"), "255");
  EXPECT_EQ(ControllerText("255"), "255");
  EXPECT_EQ(ControllerText("12"), "12");
  // An empty controller stays empty, unlike an empty port, which becomes 1.
  EXPECT_EQ(ControllerText(""), "");
}

TEST(SettingsLogic, TimeCorrectionIndexStaysInTheList) {
  // The index is the offset plus 12, so "2" gives 14 and "-12" gives 0. Offsets beyond 12 either
  // way and unreadable ones select index 12, the zero correction.
  const struct {
    const char* offset1;
    int index;
  } zones[] = {{"2", 14}, {"-2", 10}, {"0", 12}, {"x", 12}, {"", 12}, {"12", 24}, {"-12", 0},
               {"13", 12}, {"-20", 12}, {"24", 12}};
  for (const auto& c : zones) EXPECT_EQ(ZoneCorrectionIndex(c.offset1), c.index) << c.offset1;
  EXPECT_EQ(CorrectionIndexOf(0), 12);
  EXPECT_EQ(CorrectionIndexOf(-12), 0);
  EXPECT_EQ(CorrectionIndexOf(12), 24);
  // Here a number outside the list gives -1, no selection, and not the zero entry used for zone
  // offsets.
  EXPECT_EQ(CorrectionIndexOf(13), -1);
  EXPECT_EQ(CorrectionIndexOf(-13), -1);
}

TEST(SettingsLogic, PhoneNumbersPackAndComeBack) {
  // A plus sign may only lead and needs digits after it. Fourteen digits are taken when the first
  // is 0 and refused when it is 1, and blanks are refused.
  const struct {
    const char* number;
    bool taken;
  } cases[] = {{"+12345678901", true},   {"0012345678901", true}, {"12034567890", true}, {"", true},
               {"1234567890123", true},  {"+1234567890123", true}, {"12+34", false},    {"+", false},
               {"01234567890123", true}, {"11234567890123", false}, {"1 2", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    ModemSetup m;
    TModemEntry e = ModemEntryOf(m);
    // The same text goes into each number field, so all of them must store it and return it alike.
    for (std::string& n : e.numbers) n = c.number;
    const ModemSetup before = m;
    EXPECT_EQ(ApplyModemEntry(e, m), c.taken);
    if (!c.taken) {
      // A refusal must leave the whole setup equal to the copy taken before, not just the number
      // fields.
      EXPECT_TRUE(m == before);
      continue;
    }
    const TModemEntry back = ModemEntryOf(m);
    // The text has to come back exactly, with its plus sign or leading zeros.
    for (const std::string& n : back.numbers) EXPECT_EQ(n, c.number);
  }
  EXPECT_EQ(ClampNumberText("300", 255), "255");
  EXPECT_EQ(ClampNumberText("70000", 65535), "65535");
  EXPECT_EQ(ClampNumberText("255", 255), "255");
  EXPECT_EQ(ClampNumberText("", 255), "");
}

// A bad field stores nothing: the fields before it keep their old values too.
TEST(SettingsLogic, ModemEntryIsStoredWholeOrNotAtAll) {
  ModemSetup m;
  m.SetConnTimeout(10);
  TModemEntry e = ModemEntryOf(m);
  // The timeout is valid and changed, so storing field by field would show as 200 in a refused
  // copy.
  e.connTimeout = "200";
  e.nrChecking = true;
  // Each round spoils one field of an otherwise valid entry: empty, not a number, too large, or
  // with a plus sign inside.
  for (const char* field : {"maxConnDur", "devId", "minCallLen", "number"}) {
    TModemEntry bad = e;
    if (std::string(field) == "maxConnDur") bad.maxConnDur = "";
    if (std::string(field) == "devId") bad.devId = "x";
    if (std::string(field) == "minCallLen") bad.minCallLen = "300";
    if (std::string(field) == "number") bad.numbers[5] = "1+2";
    ModemSetup copy = m;
    EXPECT_FALSE(ApplyModemEntry(bad, copy)) << field;
    EXPECT_EQ(copy.GetConnTimeout(), 10) << field;
    EXPECT_FALSE(copy.GetNRCheckingEnabled()) << field;
  }
  // The same entry without a spoiled field is accepted, which shows that the refusals above came
  // from that one field.
  ASSERT_TRUE(ApplyModemEntry(e, m));
  EXPECT_EQ(m.GetConnTimeout(), 200);
  EXPECT_TRUE(m.GetNRCheckingEnabled());
}

}  // namespace
}  // namespace gw
