#include <gtest/gtest.h>

#include "setup_general.h"

namespace gw {
namespace {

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
      {1048575, 0, "1024.0 KiB"},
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

}  // namespace
}  // namespace gw
