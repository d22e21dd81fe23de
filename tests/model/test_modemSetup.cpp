/*
 * Checks how ModemSetup packs phone numbers, timeouts and flags into an array of 16-bit words. A
 * number takes three words plus a 4-bit digit count that lives in the word before them, next to
 * other settings. The tests therefore look at raw words as well as getters, to show that writing
 * one field leaves its neighbours alone.
 */
#include <gtest/gtest.h>

#include "gw_error.h"
#include "setup_modemSetup.h"

namespace gw {
namespace {

// tail holds the last nine digits, lead the digits before them plus 10000 for a "+", and count the
// digits without the "+". "+4123456789" has ten digits: lead 10000 + 4, tail 123456789.
struct PhoneCase {
  const char* text;
  std::uint16_t lead;
  std::int32_t tail;
  std::uint16_t count;
};

TEST(ModemSetup, PhoneNumberPacking) {
  const PhoneCase cases[] = {
      {"0123456789", 0, 123456789, 10},      // a leading 0 comes back through the digit count
      {"+4123456789", 10004, 123456789, 10},  // "+" and ten digits
      {"+123", 10000, 123, 3},
      {"1000000005", 1, 5, 10},
      {"", 0, 0, 0},
      {"0", 0, 0, 1},
      {"000", 0, 0, 3},
      {"+0123", 10000, 123, 4},
      {"+0123456789", 10000, 123456789, 10},
      {"+4000000000", 10004, 0, 10},
      {"1000000000", 1, 0, 10},
      {"999999999", 0, 999999999, 9},
      {"1234567890123", 1234, 567890123, 13},
      {"+9999999999999", 19999, 999999999, 13},
      {"00000000000", 0, 0, 11},
  };
  // The slot at 1 keeps its count in bits 4 to 7 of word 0; the others use the low four bits of
  // the word before.
  for (std::size_t idx : {1U, 7U, 11U, 15U, 19U, 23U}) {
    for (const auto& c : cases) {
      ModemSetup m;
      // Starting from all ones makes a wrongly cleared neighbour bit visible.
      m.Data.fill(0xFFFF);
      m.SetPhoneNr(idx, c.text);
      EXPECT_EQ(m.Data[idx], c.lead) << c.text << " @" << idx;
      EXPECT_EQ(static_cast<std::int32_t>(m.Data[idx + 1] | (m.Data[idx + 2] << 16)), c.tail) << c.text;
      const std::uint16_t countBits = idx == 1 ? (m.Data[0] >> 4) & 0xF : m.Data[idx - 1] & 0xF;
      EXPECT_EQ(countBits, c.count) << c.text << " @" << idx;
      // The other bits of the count word stay.
      if (idx == 1)
        EXPECT_EQ(m.Data[0] | 0x00F0, 0xFFFF);
      else
        EXPECT_EQ(m.Data[idx - 1] | 0x000F, 0xFFFF);
      EXPECT_EQ(m.GetPhoneNr(idx), c.text) << "@" << idx;
    }
  }
}

// A valid number is stored first, so a setter that wrote some words before throwing would differ
// from the copy. Thirteen digits is the longest accepted.
TEST(ModemSetup, BadNumbersAreRefusedWhole) {
  for (const char* bad : {"12a4", "+", "+12 3", " 123", "12345678901234", "+12345678901234", "-5", "$10"}) {
    ModemSetup m;
    m.SetCallIn2Nr("5551234");
    const ModemSetup before = m;
    EXPECT_THROW(m.SetCallIn2Nr(bad), EConvertError) << bad;
    EXPECT_EQ(m, before) << bad;
  }
}

TEST(ModemSetup, FieldsShareWordsWithoutTouchingEachOther) {
  ModemSetup m;
  m.SetCallOutNr("0123456789");
  m.SetConnTimeout(200);
  m.SetNRCheckingEnabled(true);
  EXPECT_EQ(m.GetCallOutNr(), "0123456789");
  EXPECT_EQ(m.GetConnTimeout(), 200);
  EXPECT_TRUE(m.GetNRCheckingEnabled());
  m.SetNRCheckingEnabled(false);
  EXPECT_FALSE(m.GetNRCheckingEnabled());
  EXPECT_EQ(m.GetConnTimeout(), 200);
  EXPECT_EQ(m.GetCallOutNr(), "0123456789");
  // Timeout in the high byte, digit count 10 in bits 4 to 7: 51200 + 160 = 51360.
  EXPECT_EQ(m.Data[0], (200 << 8) | (10 << 4));

  m.SetCallIn1Nr("+37255512345");
  m.SetMinCallLen(9);
  EXPECT_EQ(m.GetMinCallLen(), 9);
  EXPECT_EQ(m.GetCallIn1Nr(), "+37255512345");
  EXPECT_EQ(m.Data[6], (9 << 8) | 11);
  m.SetMaxConnDur(600);
  m.SetDevId(0xBEEF);
  EXPECT_EQ(m.Data[4], 600);
  EXPECT_EQ(m.Data[5], 0xBEEF);

  m.SetCallIn2Nr("2");
  m.SetCallIn3Nr("33");
  m.SetCallIn4Nr("+444");
  m.SetCallIn5Nr("05555555555");
  EXPECT_EQ(m.GetCallIn2Nr(), "2");
  EXPECT_EQ(m.GetCallIn3Nr(), "33");
  EXPECT_EQ(m.GetCallIn4Nr(), "+444");
  EXPECT_EQ(m.GetCallIn5Nr(), "05555555555");
  EXPECT_EQ(m.GetCallIn1Nr(), "+37255512345");

  // Each word is written low byte first.
  const auto bytes = m.ToBytes();
  EXPECT_EQ(bytes[0], m.Data[0] & 0xFF);
  EXPECT_EQ(bytes[1], m.Data[0] >> 8);
  ModemSetup copy;
  copy.FromBytes(bytes.data());
  EXPECT_EQ(copy, m);
}

}  // namespace
}  // namespace gw
