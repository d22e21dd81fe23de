/*
 * Checks how durations are turned into text and back, and how small value types built on them
 * behave at their limits. Text is parsed into milliseconds or seconds with rounding and an upper
 * limit, and printed in a unit that leaves no remainder. The delay type adds a packed form, one
 * byte plus a flag for minutes, whose unit has to be set before the byte is applied. Two further
 * types hold a mode with a default state and a time window that may be unset.
 */
#include <gtest/gtest.h>

#include "setup_typeDefs2.h"

namespace gw {
namespace {

TEST(Durations, FormatDurationMs) {
  struct Case {
    std::uint64_t ms;
    const char* text;
  };
  // The unit is the largest that divides the value without remainder: 5400000 ms is one and a half
  // hours, so it prints as 90m, and 90000000 ms is no whole number of days, so it prints as 25h.
  const Case cases[] = {
      {0, "0"},          {60000, "1m"},       {90000, "90s"},          {3600000, "1h"},
      {172800000, "2d"}, {1001, "1001ms"},    {1000, "1s"},            {5400000, "90m"},
      {90000000, "25h"}, {4294967295ULL, "4294967295ms"},              {86400000ULL * 100, "100d"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDurationMs(c.ms, "0"), c.text) << c.ms;
  // The second argument is the text given for zero, whatever it is.
  EXPECT_EQ(FormatDurationMs(0, "-"), "-");
  EXPECT_EQ(FormatDurationS(90, "0"), "90s");
  EXPECT_EQ(FormatDurationS(0, "x"), "x");
  // Seconds past the 32-bit millisecond range still print exactly.
  EXPECT_EQ(FormatDurationS(8640000, "0"), "100d");
}

TEST(Durations, ParseDurationMs) {
  struct Case {
    const char* text;
    const char* unit;
    std::uint32_t ms;
  };
  // The unit given beside the text applies to a bare number only. A unit without a number counts
  // as one of it, so m is 60000, while empty text is 0 even with a unit. Halves go to the even
  // number: 0.0025s is 2.5 ms and gives 2, 3.5 gives 4. 49d is 4233600000 and still fits into 32
  // bits.
  const Case cases[] = {
      {"2m", "", 120000},     {"1,5s", "", 1500},   {"1.5s", "", 1500},    {"500ms", "", 500},
      {"500", "s", 500000},   {"500", "", 500},     {"m", "", 60000},      {"s", "", 1000},
      {"h", "", 3600000},     {"ms", "", 1},        {"10x", "", 0},        {"", "", 0},
      {"", "s", 0},           {"2M", "", 0},        {"1.5m", "", 90000},   {" 3s ", "", 3000},
      {"0.0005s", "", 0},     {"0.0015s", "", 2},   {"0.0025s", "", 2},   {"2.5", "", 2},
      {"3.5", "", 4},         {"1,5", "s", 1500},   {"1,5.0s", "", 0},     {"1e3", "", 1000},
      {"+2s", "", 2000},      {"1d", "", 86400000}, {".5s", "", 500},      {"inf", "", 0},
      {"nan", "", 0},         {"0x10", "", 0},      {"5 s", "", 5000},     {"49d", "", 4233600000U},
      // Beyond 32 bits the count stops at the largest value instead of wrapping.
      {"50d", "", 4294967295U}, {"99999999999", "", 4294967295U},     {"-5s", "", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDurationMs(c.text, c.unit), c.ms) << '"' << c.text << "\" " << c.unit;
}

TEST(Durations, ParseDurationS) {
  struct Case {
    const char* text;
    std::uint32_t s;
  };
  // Rounding to seconds also takes halves to the even number: 1500ms gives 2, 2500ms gives 2 and
  // 3500ms gives 4. A bare number counts seconds.
  const Case cases[] = {
      {"1500ms", 2}, {"2500ms", 2}, {"3500ms", 4}, {"90", 90}, {"2m", 120}, {"", 0},
      {"1,5", 2},    {"100d", 8640000}, {"1000000d", 4294967295U},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDurationS(c.text), c.s) << c.text;
}

TEST(Durations, RoundHalfEven) {
  const double in[] = {0.5, 1.5, 2.5, -0.5, -1.5, 2.4999, 2.5001, 3.0};
  // The sign of the zero made from -0.5 is not checked here, because 0 and -0.0 compare equal.
  const double out[] = {0, 2, 2, -0.0, -2, 2, 3, 3};
  for (std::size_t i = 0; i < std::size(in); ++i) EXPECT_EQ(RoundHalfEven(in[i]), out[i]) << in[i];
}

TEST(DurationRecords, UInt32ms) {
  TUINT32ms t;
  EXPECT_EQ(t.FromText("1,5s"), 1500U);
  EXPECT_EQ(t.val, 1500U);
  EXPECT_EQ(t.ToText(), "1500ms");
  EXPECT_EQ(t.ToIntText(), "1500");
  // A bare number counts as seconds here, where FromText would take it as milliseconds.
  EXPECT_EQ(t.FromTextDefSec("3"), 3000U);
  EXPECT_EQ(t.ToText(), "3s");
  t = 0;
  EXPECT_EQ(t.ToText(), "0");
  EXPECT_EQ(t.ToDispText(), "-");
  // Narrowing stops at the largest value of the target type and does not wrap; 70000 would
  // otherwise leave 4464 in 16 bits.
  t = 70000;
  EXPECT_EQ(t.ToWord(), 65535);
  EXPECT_EQ(t.ToByte(), 255);
  t = 200;
  EXPECT_EQ(t.ToWord(), 200);
  EXPECT_EQ(t.ToByte(), 200);
  struct TestCase {
    const char* text;
    bool canonical;
  };
  // Accepted is a plain count of milliseconds or the text that printing the value would give, with
  // blanks around it ignored. 60s fails because 60000 prints as 1m, and 1.5s because 1500 prints
  // as 1500ms.
  const TestCase tests[] = {
      {"90s", true}, {"90000", true}, {"1m", true}, {" 1m ", true}, {"60s", false},
      {"1.5s", false}, {"1500ms", true}, {"0", true}, {"", false}, {"abc", false},
  };
  for (const auto& c : tests) EXPECT_EQ(t.test(c.text), c.canonical) << c.text;
  TUINT32ms a = 5, b = 7;
  EXPECT_TRUE(a < b);
  EXPECT_TRUE(a <= b);
  EXPECT_TRUE(b > a);
  EXPECT_TRUE(b >= a);
  EXPECT_TRUE(a != b);
  EXPECT_TRUE(a == TUINT32ms(5));
  EXPECT_TRUE(TUINT32ms(4000000000U) > TUINT32ms(1));  // unsigned comparison
}

TEST(DurationRecords, UInt32s) {
  TUINT32s s;
  EXPECT_EQ(s.FromText("90"), 90U);
  EXPECT_EQ(s.ToText(), "90s");
  EXPECT_EQ(s.FromText("2h"), 7200U);
  EXPECT_EQ(s.ToText(), "2h");
  EXPECT_EQ(s.ToIntText(), "7200");
  s = 0;
  EXPECT_EQ(s.ToText(), "0");
  s = 86400U * 60;
  EXPECT_EQ(s.ToText(), "60d");
  EXPECT_TRUE(TUINT32s(3) < TUINT32s(4));
}

TEST(FormulaDelay, TextForms) {
  TFrmDelayMs d;
  // A bare number counts tenths of a second, so 15 is 1500 ms, while a number with a unit keeps
  // its usual meaning.
  d.FromText("15");
  EXPECT_EQ(d.val, 1500U);
  EXPECT_EQ(d.ToText(), "15");
  EXPECT_EQ(d.ToSecondsText(), "1.5s");
  EXPECT_EQ(d.ToSecondsText(','), "1,5s");
  d.FromText("2m");
  EXPECT_EQ(d.val, 120000U);
  EXPECT_EQ(d.ToText(), "2m");
  EXPECT_EQ(d.ToSecondsText(), "2m");
  struct Case {
    std::uint32_t ms;
    const char* text;
    const char* seconds;
  };
  // ToText cuts to whole tenths and ToSecondsText rounds to the nearest, halves to even: 1150 ms
  // is 11.5 tenths, printed as 11 and as 1.2s, and 1050 ms is 10.5 tenths, printed as 10 and as
  // 1s. Whole minutes print as minutes in both.
  const Case cases[] = {
      {0, "0", "0"},          {40, "0", "0"},         {3000, "30", "3s"},     {1500, "15", "1.5s"},
      {1050, "10", "1s"},     {1150, "11", "1.2s"},   {60000, "1m", "1m"},    {61000, "610", "61s"},
      {25500, "255", "25.5s"}, {99, "0", "0.1s"},       {3040, "30", "3s"},
  };
  for (const auto& c : cases) {
    TFrmDelayMs x(c.ms);
    EXPECT_EQ(x.ToText(), c.text) << c.ms;
    EXPECT_EQ(x.ToSecondsText(), c.seconds) << c.ms;
  }
  d.FromText(" 7 ");
  EXPECT_EQ(d.val, 700U);
  d.FromText("1.5s");
  EXPECT_EQ(d.val, 1500U);
  d.FromText("");
  EXPECT_EQ(d.val, 0U);
}

TEST(FormulaDelay, BareNumbersCountTenthsOfASecond) {
  struct Case {
    const char* text;
    std::uint32_t ms;
  };
  const Case cases[] = {
      {"15", 1500},   {"0", 0},       {"255", 25500}, {"1.5", 150},  {"1,5", 150},
      {"2.55", 255},  {"0.05", 5},    {" 3.2 ", 320}, {"1.5s", 1500}, {"150ms", 150},
      {"1.5m", 90000}, {"x1.5", 0},
  };
  for (const auto& c : cases) {
    // The start value 77 shows that text which cannot be read sets 0 and does not leave the old
    // delay.
    TFrmDelayMs d(77);
    d.FromText(c.text);
    EXPECT_EQ(d.val, c.ms) << '"' << c.text << '"';
  }
}

TEST(FormulaDelay, PackedByteIsTheNearestDelay) {
  struct Case {
    std::uint32_t ms;
    bool minutes;
    std::uint8_t byte;
  };
  // The switch to minutes lies halfway between 25500 and 60000, at 42750 ms. The same rule inside
  // minutes makes 90000 the first delay packed as 2.
  const Case cases[] = {
      {0, false, 0},         {1500, false, 15},      {25500, false, 255},   {25599, false, 255},
      // Within a unit the nearest count, halves up.
      {49, false, 0},        {50, false, 1},         {149, false, 1},       {150, false, 2},
      {1549, false, 15},     {1550, false, 16},
      // 25.6 s to 59.9 s: the byte holds 25.5 s or one minute, whichever is nearer.
      {25600, false, 255},   {42749, false, 255},    {42750, true, 1},      {59900, true, 1},
      {60000, true, 1},      {89999, true, 1},       {90000, true, 2},      {119999, true, 2},
      {120000, true, 2},     {15300000, true, 255},  {15329999, true, 255}, {4294967295U, true, 255},
  };
  for (const auto& c : cases) {
    TFrmDelayMs d(c.ms);
    EXPECT_EQ(d.IsMinutes(), c.minutes) << c.ms;
    EXPECT_EQ(d.ToByte(), c.byte) << c.ms;
    // Reading the packed byte back never gives zero for a non-zero delay of 100 ms or more.
    TFrmDelayMs back;
    // SetUnit first puts one unit into the value, and Scale then multiplies it, so the order
    // matters: minutes with byte 3 give 60000 and then 180000.
    back.SetUnit(d.IsMinutes());
    back.Scale(d.ToByte());
    if (c.ms >= 100) {
      EXPECT_GT(back.val, 0U) << c.ms;
    }
  }
  // Every byte written with its flag reads back as itself.
  for (int minutes = 0; minutes < 2; ++minutes)
    for (int b = minutes; b < 256; ++b) {
      TFrmDelayMs d;
      d.SetUnit(minutes == 1);
      d.Scale(static_cast<std::uint8_t>(b));
      if (b == 0) continue;
      EXPECT_EQ(d.IsMinutes(), minutes == 1) << b;
      EXPECT_EQ(d.ToByte(), b) << b;
    }
}

TEST(FormulaDelay, Units) {
  TFrmDelayMs d;
  d.SetUnit(true);
  EXPECT_EQ(d.val, 60000U);
  d.Scale(3);
  EXPECT_EQ(d.val, 180000U);
  // IncU adds in the unit the delay is in: 180000 plus 2 minutes is 300000, and after the change
  // to tenths 100 plus 4 tenths is 500. Going below zero stops at 0.
  d.IncU(2);
  EXPECT_EQ(d.val, 300000U);
  d.SetUnit(false);
  EXPECT_EQ(d.val, 100U);
  d.IncU(4);
  EXPECT_EQ(d.val, 500U);
  d.IncU(-10);
  EXPECT_EQ(d.val, 0U);
  // Past 32 bits the delay stops at the largest value instead of wrapping.
  TFrmDelayMs big(4000000000U);
  big.Scale(2);
  EXPECT_EQ(big.val, 4294967295U);
  big.IncU(5);
  EXPECT_EQ(big.val, 4294967295U);
}

TEST(ModbusBatch, ModeAndWindow) {
  struct Case {
    const char* text;
    TModbusAOBatchModeEnum mode;
    const char* out;
    const char* disp;
  };
  // Letter case is ignored but blanks are not, so a leading blank makes the word unknown. Unknown
  // text gives the default mode, which prints as nothing and displays as a dash.
  const Case cases[] = {
      {"FILL", aobm_fill, "fill", "fill"}, {"Fill", aobm_fill, "fill", "fill"}, {"off", aobm_off, "off", "off"},
      {"single", aobm_single, "single", "single"}, {"NACK", aobm_nack, "nack", "nack"},
      {"", aobm_def, "", "-"},            {"-", aobm_def, "", "-"},            {" fill", aobm_def, "", "-"},
  };
  for (const auto& c : cases) {
    // Starting from another mode proves that unknown text sets the default.
    TModbusAOBatchMode m(aobm_off);
    EXPECT_EQ(m.FromText(c.text), c.mode) << c.text;
    EXPECT_EQ(m.ToText(), c.out) << c.text;
    EXPECT_EQ(m.ToDispText(), c.disp) << c.text;
    EXPECT_EQ(m.IsSet(), c.mode != aobm_def) << c.text;
  }
  TModbusAOWindowMs w;
  EXPECT_FALSE(w.IsSet());
  EXPECT_EQ(w.ToText(), "");
  EXPECT_EQ(w.FromText("1.5s"), 1500U);
  EXPECT_TRUE(w.IsSet());
  // The window prints its bare count of milliseconds, without a unit, and prints nothing while it
  // is unset.
  EXPECT_EQ(w.ToText(), "1500");
  EXPECT_EQ(w.FromText("250"), 250U);
}

}  // namespace
}  // namespace gw
