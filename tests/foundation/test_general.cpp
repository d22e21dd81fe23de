#include <gtest/gtest.h>

#include "setup_general.h"

namespace gw {
namespace {

TEST(AddressTexts, FormatAndParse) {
  struct Case {
    std::uint32_t value;
    TAddrNumberFormat format;
    int groups;
    const char* text;
  };
  const Case cases[] = {
      {0x0102A3, anf_bytegroups, 3, "1-2-163"},      {0x0102A3, anf_hexbytegroups, 3, "01-02-A3"},
      {0x0102A3, anf_bytegroups, 4, "0-1-2-163"},    {0x0102A3, anf_bytegroups, 0, "0-1-2-163"},
      {0x0102A3, anf_bytegroups, 5, "0-1-2-163"},    {0x0102A3, anf_bytegroups, 1, "163"},
      {0x0102A3, anf_hexbytegroups, 2, "02-A3"},     {0x0102A3, anf_int, 3, "66211"},
      {0xFFFFFFFF, anf_int, 3, "4294967295"},        {0xFFFFFFFF, anf_hexbytegroups, 4, "FF-FF-FF-FF"},
      {7, static_cast<TAddrNumberFormat>(9), 2, "7"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatAddrNumber(c.value, c.format, c.groups), c.text) << c.text;

  struct ParseCase {
    const char* text;
    TAddrNumberFormat format;
    std::uint32_t value;
    bool complete;  // TryParseAddrNumber
  };
  const ParseCase parses[] = {
      {"1-2-163", anf_bytegroups, 0x0102A3, true},
      {"300", anf_bytegroups, 44, false},  // only the low byte of 300
      {"01-02-A3", anf_hexbytegroups, 0x0102A3, true},
      {"5-0-1-2-163", anf_bytegroups, 0x000102A3, false},  // parts before the last four are ignored
      {"1-x-3", anf_bytegroups, 0x010003, false},
      {"-1", anf_bytegroups, 1, false},                      // "" and "1"
      {"1-2-", anf_bytegroups, 0x010200, false},
      {"0x10-1", anf_hexbytegroups, 0x0001, false},
      {"66211", anf_int, 66211, true},
      {"abc", anf_int, 0, false},
      {"2147483647", anf_int, 2147483647U, true},
      {"3000000000", anf_int, 3000000000U, true},     // the whole unsigned range reads
      {"4294967295", anf_int, 4294967295U, true},
      {"4294967296", anf_int, 0, false},              // beyond 32 bits: 0, as for any longer number
      {"9999999999", anf_int, 0, false},
      {"99999999999999999999", anf_int, 0, false},    // beyond 64 bits
      {"-2147483649", anf_int, 0, false},
      {"-1", anf_int, 0xFFFFFFFFU, true},
      {"$FFFFFFFF", anf_int, 0xFFFFFFFFU, true},
  };
  for (const auto& c : parses) {
    EXPECT_EQ(ParseAddrNumber(c.text, c.format), c.value) << c.text;
    std::uint32_t v = 12345;
    EXPECT_EQ(TryParseAddrNumber(c.text, c.format, v), c.complete) << c.text;
    EXPECT_EQ(v, c.complete ? c.value : 12345U) << c.text;
  }
  // Every value survives its own text in every format.
  for (std::uint32_t v : {0U, 1U, 255U, 256U, 0x0102A3U, 0x7FFFFFFFU, 0x80000000U, 0xFFFFFFFFU})
    for (TAddrNumberFormat f : {anf_int, anf_bytegroups, anf_hexbytegroups})
      EXPECT_EQ(ParseAddrNumber(FormatAddrNumber(v, f, 4), f), v) << v << " " << int(f);
}

TEST(FileTypes, FiltersAndNames) {
  EXPECT_EQ(SaveTypesToFilter(TGWSaveTypeSet{gw_fileXML, gw_fileCSV}),
            "Comma Separated Values (*.csv)|*.csv|XML(*.xml)|*.xml");
  EXPECT_EQ(SaveTypesToFilter(TGWSaveTypeSet{}), "");
  struct Case {
    const char* name;
    TGW_SaveType type;
  };
  const Case cases[] = {
      {"a.CSV", gw_fileNone},      {"a.csv", gw_fileCSV},       {"a.tar.xz.tmp", gw_fileTARXZ},
      {"a.xz", gw_fileNone},       {"a.tar.xz", gw_fileTARXZ},  {"dir/gwSetup.bin", gw_fileBIN},
      {"a.xml.tmp", gw_fileXML},   {"a.tmp", gw_fileNone},      {"a", gw_fileNone},
      {"a.csv.bak", gw_fileNone},
  };
  for (const auto& c : cases) EXPECT_EQ(SaveTypeOfFileName(c.name), c.type) << c.name;
}

TEST(OrderCodes, KindAndNormalForm) {
  EXPECT_EQ(OrderCodeBaseForm("HLK-CL-S4-N"), svHLG);
  EXPECT_EQ(OrderCodeBaseForm("Foo"), svNone);
  EXPECT_TRUE(IsKnownValidOrderCode("HLK-CL-S4-N"));
  EXPECT_FALSE(IsKnownValidOrderCode("Foo-bar"));
  EXPECT_FALSE(IsKnownValidOrderCode(""));
  std::string out;
  EXPECT_TRUE(NormalizeOrderCode("  HLK-CL-S4-N\t", out));
  EXPECT_EQ(out, "HLK-CL-S4-N");
  EXPECT_FALSE(NormalizeOrderCode("Foo-bar", out));
  EXPECT_EQ(out, "Foo-bar");
}

TEST(MaskPasswordArgs, Table) {
  struct Case {
    const char* line;
    const char* masked;
  };
  const Case cases[] = {
      {"plink -ssh root@10.0.0.1 ls", "plink -ssh root@10.0.0.1 ls"},
      {"plink -ssh -pw secret root@10.0.0.1 ls", "plink -ssh -pw * root@10.0.0.1 ls"},
      {"plink -pw \"my secret pw\" -batch host", "plink -pw * -batch host"},
      {"plink -pw 'a b' host", "plink -pw * host"},
      {"pscp -pw one a -pw two b", "pscp -pw * a -pw * b"},
      {"pscp -pw   spaced    b", "pscp -pw * b"},
      {"plink -pw", "plink -pw * "},
      {"plink -pw \"unterminated pw", "plink -pw * "},
      {"x --pwfile f y", "x --pw * f y"},
      {"plink -PW keep", "plink -PW keep"},
      {"plink -pw \"q\"tail next", "plink -pw * next"},
      {"plink -pw\tsecret\thost", "plink -pw * host"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskPasswordArgs(c.line), c.masked) << c.line;
}

TEST(MaskPasswordArgs, UriUserInfo) {
  struct Case {
    const char* line;
    const char* masked;
  };
  const Case cases[] = {
      {"gwconf --uri rurirurad://admin:s3cret@10.0.0.7:22/etc?setup-form=X",
       "gwconf --uri rurirurad://admin:*@10.0.0.7:22/etc?setup-form=X"},
      {"gwconf --uri rurirurad:admin:s3cret@10.0.0.7", "gwconf --uri rurirurad:admin:*@10.0.0.7"},
      {"gwconf --uri \"https://u:p@host/x\"", "gwconf --uri \"https://u:*@host/x\""},
      {"gwconf --uri rurirurad://admin@10.0.0.7", "gwconf --uri rurirurad://admin@10.0.0.7"},
      {"pscp file root@10.0.0.1:/tmp/x", "pscp file root@10.0.0.1:/tmp/x"},
      {"get http://host/a?x=u:p@b", "get http://host/a?x=u:p@b"},
      {"plink -pw pw1 ssh://u:pw2@h", "plink -pw * ssh://u:*@h"},
      // The password runs to the last "@" and may hold "/"; quoted, it may hold blanks.
      {"get http://u:p@ss@host/", "get http://u:*@host/"},
      {"gwconf --uri rurirurad://u:pa/ss@h/etc", "gwconf --uri rurirurad://u:*@h/etc"},
      {"plink \"rurirurad://u:p w@h\" ls", "plink \"rurirurad://u:*@h\" ls"},
      {"gwconf --uri='rurirurad://u:p w@h'", "gwconf --uri='rurirurad://u:*@h'"},
      {"gwconf --uri=rurirurad://u:secret@h", "gwconf --uri=rurirurad://u:*@h"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskPasswordArgs(c.line), c.masked) << c.line;
}

TEST(DelimitedItems, Table) {
  struct Case {
    const char* text;
    int index;
    char delim;
    const char* item;
  };
  const Case cases[] = {
      {"a;b;", 2, ';', ""},          {"a;b;", -1, ';', ""},       {"a;b;", 3, ';', ""},
      {"a;b;", 1, ';', "b"},         {" a ; b", 1, ';', " b"},   {"\"x;y\";z", 0, ';', "x;y"},
      {"\"x;y\";z", 1, ';', "z"},    {"\"say \"\"hi\"\"\"", 0, ';', "say \"hi\""},
      {"", 0, ';', ""},              {";", 1, ';', ""},           {"\"ab\"cd;e", 1, ';', "cd"},
      {"\"ab\"cd;e", 2, ';', "e"},   {"1.2.3.4,5.6.7.8", 1, ',', "5.6.7.8"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetDelimitedItem(c.text, c.index, c.delim), c.item) << c.text << " #" << c.index;
    EXPECT_EQ(GetDelimitedItemChecked(c.text, c.index, c.delim), c.item) << c.text << " #" << c.index;
  }
  EXPECT_EQ(SplitDelimitedStrict("", ';').size(), 0U);
  EXPECT_EQ(SplitDelimitedStrict(";", ';').size(), 2U);
}

TEST(CollapseBlanksInLines, QuotedPartsStayWhole) {
  std::vector<std::string> lines = {"  a   b  ", "x  'q  r'  \"s  t\"  y", "", "   ", "cmd a\"b  c\"d"};
  CollapseBlanksInLines(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"a b", "x 'q  r' \"s  t\" y", "", "", "cmd a\"b  c\"d"}));
}

TEST(SlashTriples, ParseAndNormalize) {
  struct Case {
    const char* text;
    const char* pair;
    const char* triple;
  };
  const Case cases[] = {
      {"12/13", "12/13", "0"},      {"12/13/14", "0", "12/13/14"}, {"12", "12", "12"},
      {"2000/1", "1000/1", "0"},     {"", "0", "0"},                {"x/5", "0/5", "0"},
      {"/", "0/0", "0"},             {"1//3", "0", "1/0/3"},       {"-5/7", "-5/7", "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NormalizeSlashPair(c.text, 1000), c.pair) << c.text;
    EXPECT_EQ(NormalizeSlashTriple(c.text, 1000), c.triple) << c.text;
  }
  std::int32_t count = -1, a = 11, b = 22, c = 33;
  ParseSlashTriple("7", 1000, count, a, b, c);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 22);  // parts that do not exist leave the outputs alone
  EXPECT_EQ(c, 33);
  ParseSlashTriple2("4/5/6", 5, count, a, b);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 5);
}

TEST(DisplayTexts, ByteSizeAndShortDuration) {
  struct SizeCase {
    std::int64_t bytes;
    int row;
    const char* text;
  };
  const SizeCase sizes[] = {
      {0, 0, "0 B"},
      {1023, 0, "1023 B"},
      {1024, 0, "1.0 KiB"},
      {1536, 0, "1.5 KiB"},
      {1500, 1, "1.5 kB"},
      {999, 1, "999 B"},
      {1000000, 1, "1.0 MB"},
      {3 * 1024 * 1024, 0, "3.0 MiB"},
      // A value that rounds up to the next unit is shown in that unit.
      {1048575, 0, "1.0 MiB"},
      {1048524, 0, "1023.9 KiB"},
      {1048525, 0, "1.0 MiB"},
      {999950, 1, "1.0 MB"},
      {999949, 1, "999.9 kB"},
      {1073741823, 0, "1.0 GiB"},
      {1152921504606846975, 0, "1.0 EiB"},
      {INT64_MAX, 0, "8.0 EiB"},
      {INT64_MAX, 1, "9.2 EB"},
  };
  for (const auto& c : sizes) EXPECT_EQ(FormatByteSize(c.bytes, c.row), c.text) << c.bytes;
  EXPECT_EQ(FormatByteSize(1536, 0, ','), "1,5 KiB");

  struct DurCase {
    std::int64_t ms;
    const char* text;
  };
  constexpr std::int64_t s = 1000, m = 60 * s, h = 60 * m, d = 24 * h;
  const DurCase durs[] = {
      {4 * d, "96h"},  {4 * d + 1, "4d"}, {150 * s, "2m"}, {120 * s, "120s"},
      {2 * h, "120m"}, {2 * h + 1, "2h"}, {999, "0s"},     {0, "0s"},
  };
  for (const auto& c : durs) EXPECT_EQ(FormatDurationMsShort(c.ms), c.text) << c.ms;
}

TEST(FileNames, ConfigFileExtension) {
  struct Case {
    const char* name;
    const char* ext;
  };
  const Case cases[] = {
      {"a.csv", ".csv"},           {"a.CSV", ".CSV"},          {"dir.x/a", ""},
      {"a.tar.xz", ".tar.xz"},     {"a.tar.xz.tmp", ".tar.xz.tmp"}, {"a.xz", ".xz"},
      {"a.bin.tmp", ".bin.tmp"},   {"a.tmp", ".tmp"},          {"/tmp/g12/gwSetup.bin", ".bin"},
      {"a.TAR.xz", ".xz"},         {"noext", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ConfigFileExtension(c.name), c.ext) << c.name;
}

TEST(DifferentHour, ComparesHoursOfDayOnly) {
  const double h = 1.0 / 24;
  EXPECT_FALSE(DifferentHour(45000 + 10.2 * h, 45001 + 10.9 * h));
  EXPECT_TRUE(DifferentHour(45000 + 10.9 * h, 45000 + 11.1 * h));
  EXPECT_FALSE(DifferentHour(45000, 45100));
}

TEST(IPv4Validators, PlainAndPrefixForms) {
  struct Case {
    const char* text;
    bool plain;
    bool withPrefix;  // flag 2
    bool network;     // flag 4
  };
  const Case cases[] = {
      {"10.0.0.5", true, false, false},         {"10.0.0.5/24", false, true, false},
      {"10.0.0.5/255.255.255.0", false, false, false}, {"10.0.0.0/24", false, true, true},
      {"10.0.0.0/8", false, true, true},        {"010.0.0.5", false, false, false},
      {" 10.0.0.5", false, false, false},       {"10.0.0.5 ", false, false, false},
      {"10.0.0", false, false, false},          {"10.0.0.5.6", false, false, false},
      {"256.0.0.1", false, false, false},       {"10.0.0.5/33", false, false, false},
      {"10.0.0.5/", false, false, false},       {"", false, false, false},
      {"0.0.0.0", true, false, false},          {"10.0.0.1/32", false, true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidIPv4(c.text), c.plain) << c.text;
    EXPECT_EQ(IsValidIPv4Text(c.text, kIPv4Plain), c.plain) << c.text;
    EXPECT_EQ(IsValidIPv4Text(c.text, kIPv4WithPrefix), c.withPrefix) << c.text;
    EXPECT_EQ(IsValidIPv4Text(c.text, kIPv4NetworkPrefix), c.network) << c.text;
    EXPECT_EQ(IsValidIPv4Text(c.text, 7), c.plain || c.withPrefix || c.network) << c.text;
    EXPECT_FALSE(IsValidIPv4Text(c.text, 0)) << c.text;
  }
}

TEST(IPv4Validators, WithPrefixModes) {
  struct Case {
    const char* text;
    bool mode0, mode1, mode2;
  };
  const Case cases[] = {
      {"10.0.0.5", true, false, true},      {"10.0.0.5/8", false, true, true},
      {"10.0.0.5/32", false, false, false}, {"10.0.0.5/0", false, false, false},
      {"10.0.0.5/31", false, true, true},   {"10.0.0.5/", true, false, true},
      {"10.0.0.5//8", false, false, false}, {"/8", false, false, false},
      {"10.0.0.5/x", false, false, false},  {"10.0.0.05/8", false, false, false},
      {"10.0.0.5/08", false, true, true},   {"", false, false, false},
      // Exactly one address and one prefix: these would be read as more in a script.
      {"10.0.0.5/8/", false, false, false}, {"10.0.0.5\n8", false, false, false},
      {"10.0.0.5\r\n8", false, false, false}, {"10.0.0.5/8\n", false, false, false},
      {"10.0.0.5\n", false, false, false},  {"10.0.0.5/ 8", false, false, false},
      {"10.0.0.5/$8", false, false, false},  {"10.0.0.5/+8", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidIPv4WithPrefix(c.text, 0), c.mode0) << c.text;
    EXPECT_EQ(IsValidIPv4WithPrefix(c.text, 1), c.mode1) << c.text;
    EXPECT_EQ(IsValidIPv4WithPrefix(c.text, 2), c.mode2) << c.text;
  }
}

TEST(IPv4Validators, MasksAndPrefixes) {
  const char* masks[] = {"0.0.0.0", "128.0.0.0", "255.0.0.0", "255.255.255.0", "255.255.255.254",
                         "255.255.255.255"};
  const int prefixes[] = {0, 1, 8, 24, 31, 32};
  for (std::size_t i = 0; i < std::size(masks); ++i) {
    EXPECT_EQ(PrefixToIPv4Mask(prefixes[i]), masks[i]);
    EXPECT_EQ(IPv4MaskToPrefix(masks[i]), prefixes[i]);
  }
  EXPECT_EQ(PrefixToIPv4Mask(-1), "");
  EXPECT_EQ(PrefixToIPv4Mask(33), "");
  EXPECT_EQ(IPv4MaskToPrefix("255.0.255.0"), 16);
  EXPECT_EQ(IPv4MaskToPrefix(""), -1);
  EXPECT_EQ(IPv4MaskToPrefix("255.255"), -1);

  struct Case {
    const char* text;
    bool valid;
  };
  // A mask judged on its own, unlike the prefix part of IsValidIPv4WithPrefix (1..31).
  const Case cases[] = {
      {"24", true},          {"32", true},           {"1", true},             {"0", false},
      {"33", false},         {"08", false},          {"+8", false},           {"0x8", false},
      {"255.255.255.0", true}, {"0.0.0.0", true},    {"255.255.255.255", true}, {"255.0.255.0", false},
      {"255.255.255.00", false}, {"255.255.255.0 ", false}, {"", false},        {"abc", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidIPv4MaskText(c.text), c.valid) << c.text;
  EXPECT_TRUE(IsValidIPv4MaskText("32"));
  EXPECT_FALSE(IsValidIPv4WithPrefix("10.0.0.1/32", 2));
}

TEST(IPv4Validators, Lists) {
  struct Case {
    const char* text;
    int flags;
    bool list, listTrim;
  };
  const Case cases[] = {
      {"", 1, true, true},
      {"10.0.0.1,10.0.0.2", 1, true, true},
      {"10.0.0.1, 10.0.0.2", 1, false, true},
      {"10.0.0.1,10.0.0.0/24", 1, false, false},
      {"10.0.0.1,10.0.0.0/24", 5, true, true},
      {"10.0.0.1,", 1, false, false},  // a list ends with an address, not a ","
      {"10.0.0.1,,10.0.0.2", 1, false, false},
      {"10.0.0.1\n10.0.0.2", 1, false, false},
      {"10.0.0.1\r\n10.0.0.2", 5, false, false},
      {"10.0.0.1, 10.0.0.2 ", 1, false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidIPv4List(c.text, c.flags), c.list) << c.text;
    EXPECT_EQ(IsValidIPv4ListTrim(c.text, c.flags), c.listTrim) << c.text;
  }
  EXPECT_EQ(FirstValidIPv4ItemInList({"x", "10.0.0.0/8", "10.0.0.1"}, 1), "10.0.0.1");
  EXPECT_EQ(FirstValidIPv4ItemInList({"x", "10.0.0.0/8", "10.0.0.1"}, 4), "10.0.0.0/8");
  EXPECT_EQ(FirstValidIPv4ItemInList({"x"}, 7), "");
  EXPECT_EQ(FirstValidIPv4Item("a; 1.2.3.4;\"1.2.3.5\";1.2.3.6", ';', 1), "1.2.3.5");
  EXPECT_EQ(FirstValidIPv4Item("", ';', 1), "");
}

TEST(HostNamesAndPorts, Table) {
  struct Case {
    const char* text;
    bool host;
  };
  const std::string label63(63, 'a');
  const std::string label64(64, 'a');
  const Case hosts[] = {
      {"gw-1.local", true}, {"Gw1", false}, {"1gw", false}, {"gw-", false}, {"a..b", false},
      {"host.", false},     {".host", false}, {"a", true},  {"a1", true},   {"a-b-c.d9", true},
      {"", false},          {"gw_1", false}, {label63.c_str(), true}, {label64.c_str(), false},
  };
  for (const auto& c : hosts) EXPECT_EQ(IsValidHostName(c.text), c.host) << c.text;
  const std::string name255 = label63 + "." + label63 + "." + label63 + "." + label63;
  EXPECT_TRUE(IsValidHostName(name255));
  EXPECT_FALSE(IsValidHostName(name255 + ".a"));
  EXPECT_TRUE(IsValidIPv4OrHostName("10.0.0.1"));
  EXPECT_TRUE(IsValidIPv4OrHostName("plc-3"));
  EXPECT_FALSE(IsValidIPv4OrHostName("10.0.0.01"));  // neither an address nor a label start

  struct PortCase {
    const char* text;
    bool valid;
  };
  const PortCase ports[] = {
      {"22", true},   {"1", true},     {"65535", true}, {"+22", true},  {"022", true}, {"0x16", true},
      {"0", false},   {"65536", false}, {"abc", false}, {" 22", false}, {"22 ", false}, {"", false},
      {"-22", false},
  };
  for (const auto& c : ports) EXPECT_EQ(IsValidPortText(c.text), c.valid) << c.text;

  EXPECT_TRUE(IsIntTextInRange("5", 1, 10));
  EXPECT_FALSE(IsIntTextInRange("0", 1, 10));
  EXPECT_FALSE(IsIntTextInRange("x", 1, 10));
  EXPECT_FALSE(IsIntTextInRange("x", INT32_MIN, INT32_MAX));
  EXPECT_TRUE(IsIntTextInRange("-2147483648", INT32_MIN, INT32_MAX));
}

}  // namespace
}  // namespace gw
