/*
 * Checks the primary/secondary settings: their defaults, when they count as active or default, and
 * how the mode is read from text and written back.
 */
#include <gtest/gtest.h>

#include "setup_prisec.h"

namespace gw {
namespace {

TEST(PriSec, DefaultAndActive) {
  TPriSec p;
  p.mode = psm_sec;
  p.wsport = 1;
  p.wsip = "10.0.0.1";
  p.id = 3;
  p.Default();
  EXPECT_TRUE(p.IsDefault());
  EXPECT_FALSE(p.IsActive());
  EXPECT_EQ(p.wsport, 10000);
  EXPECT_EQ(p.wsip, "");
  EXPECT_EQ(p.id, 0U);
  struct Case {
    TPriSecMode mode;
    std::uint16_t port;
    const char* ip;
    std::uint32_t id;
    bool active, isDefault;
  };
  // Active takes mode pri or sec and a port other than 0; the address may be empty. Default takes
  // mode off, no address and port 0 or 10000. The id plays no part, as the row with 7 shows.
  const Case cases[] = {
      {psm_pri, 0, "", 0, false, false},      {psm_pri, 10000, "", 0, true, false},
      {psm_sec, 80, "10.0.0.2", 0, true, false}, {psm_off, 0, "", 7, false, true},
      {psm_off, 80, "", 0, false, false},     {psm_off, 10000, "10.0.0.2", 0, false, false},
  };
  for (const auto& c : cases) {
    TPriSec r;
    r.mode = c.mode;
    r.wsport = c.port;
    r.wsip = c.ip;
    r.id = c.id;
    EXPECT_EQ(r.IsActive(), c.active) << int(c.mode) << " " << c.port;
    EXPECT_EQ(r.IsDefault(), c.isDefault) << int(c.mode) << " " << c.port;
  }
}

TEST(PriSec, ModeTexts) {
  struct Case {
    bool shortForm;
    const char* text;
    TPriSecMode mode;
  };
  const Case cases[] = {
      {true, "PRI", psm_pri},        {true, "sec", psm_sec},         {true, "primary", psm_off},
      {true, "off", psm_off},        {true, "", psm_off},            {false, "Secondary", psm_sec},
      {false, "PRIMARY", psm_pri},   {false, "pri", psm_off},        {false, "x", psm_off},
  };
  for (const auto& c : cases) {
    TPriSec p;
    // Starting from sec shows that an unknown text sets the mode to off and does not leave it as
    // it was.
    p.mode = psm_sec;
    if (c.shortForm)
      p.ModeFromShortText(c.text);
    else
      p.ModeFromText(c.text);
    EXPECT_EQ(p.mode, c.mode) << c.text;
  }
  TPriSec p;
  // Mode 3 has no name of its own and reads as "off".
  const char* texts[] = {"off", "pri", "sec", "off"};
  for (int m = 0; m < 4; ++m) {
    p.mode = static_cast<TPriSecMode>(m);
    EXPECT_EQ(p.ModeToText(), texts[m]);
  }
  // Only the 15 characters of the address are kept, without the ":1".
  p.SetWsip("192.168.100.200:1");
  EXPECT_EQ(p.wsip, "192.168.100.200");
}

}  // namespace
}  // namespace gw
