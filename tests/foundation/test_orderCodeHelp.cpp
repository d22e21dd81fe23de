/*
 * Checks the help shown while an order code is being typed. MatchPrefix compares a partial code
 * with a starred pattern, and FindPattern picks the pattern for a code. On top of these,
 * OrderCodeExamples lists sample codes with the options for the next position, and
 * OrderCodeFieldHelp explains the positions already filled. The expected texts are compared whole,
 * with line breaks and indents, so a change to an option's wording or order needs the same change
 * here.
 */
#include <gtest/gtest.h>

#include <string>

#include "setup_orderCodeHelp.h"

namespace gw {
namespace {

TEST(OrderCodeHelp, MatchPrefixIgnoresCaseAndCountsStars) {
  struct Case {
    const char* code;
    const char* pattern;
    bool match;
    int stars;
  };
  // A star takes one character of any kind, and the count tells how many were passed before the
  // code ended: "hlk-cl" passes two, while the L in "HLK-L" meets a literal L and passes none. An
  // empty code fits the start of a pattern, but an empty pattern fits nothing.
  const Case cases[] = {
      {"hlk-cl", "HLK-**-**-**-***", true, 2},
      {"HLK-L", "HLK-L*-**-**", true, 0},
      {"vu6-E11", "VU6-e****-****-C*", true, 2},
      {"", "QB5/ZRK", true, 0},
      {"VU6", "VU6e", true, 0},
      {"VU6e1", "VU6e", false, 0},  // longer than the pattern
      {"abc", "", false, 0},
      {"", "", false, 0},
      {"QBM-C1-X", "QBM-**-*-M*", true, 3},
      {"QBM-C1-DX", "QBM-**-*-M*", false, 3},
  };
  for (const auto& c : cases) {
    int stars = -1;
    EXPECT_EQ(MatchPrefix(c.code, c.pattern, stars), c.match) << c.code << " / " << c.pattern;
    // The count is compared only after a match, so the 3 in the "QBM-C1-DX" row is not checked.
    if (c.match) {
      EXPECT_EQ(stars, c.stars) << c.code << " / " << c.pattern;
    }
  }
}

TEST(OrderCodeHelp, FindPatternIsCaseSensitive) {
  struct Case {
    const char* code;
    const char* pattern;
  };
  // Where several patterns fit, their order decides. "HLK-LB-R4-HH" would also fit the general HLK
  // pattern, yet the narrower light one has to win, since it leads to a different list of power
  // options.
  const Case cases[] = {
      {"VU6", "VU6-e****-****-C*"},  // the pattern comes before the kind name
      {"VU6-e1112-R211-C0", "VU6-e****-****-C*"},
      {"VU6-E1112-R211-C0", ""},
      {"vu6", ""},
      {"VU6e", "VU6e"},
      {"QB5/ZRK", "QB5/ZRK"},
      {"QBM-C", "QBM-**-*-M*"},
      {"HLK", "HLK-L*-**-**"},
      {"HLK-LB-R4-HH", "HLK-L*-**-**"},
      {"HLK-CL-S4-N", "HLK-**-**-**-***"},
      {"HLK-CL-S4-DD-PI", "HLK-**-**-**-***"},
      {"hlk-cl", ""},
      {"VU", ""},  // two characters are too few for a pattern
      {"", ""},
      {"VU6-e1112-R211-C0-X", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FindPattern(c.code), c.pattern) << c.code;
}

TEST(OrderCodeHelp, Examples) {
  struct Case {
    const char* code;
    std::string expected;
  };
  // Examples need not begin with the typed text. "HLK-L" also fits the general HLK pattern, so the
  // HLK-CL codes stay in its list. The options come from the one pattern that FindPattern picks,
  // which is why the power choices there are only A and B.
  const Case cases[] = {
      {"VU6", "Examples: VU6, VU6e, VU6-e1112-R211-C0"},
      {"HLK-",
       "Examples: HLK-LB-R4-HH, HLK-CL-S4-N, HLK-CL-S4-DD-PI\r\nOptions: \r\n  Model"
       "\r\n    L - Light\r\n    B - Base\r\n    C - Concentrator\r\n    E - Concentrator + IEC61850"
       "\r\n    R - B +SFP\r\n    G - C +SFP"},
      {"HLK-L",
       "Examples: HLK-LB-R4-HH, HLK-CL-S4-N, HLK-CL-S4-DD-PI\r\nOptions: \r\n  Power"
       "\r\n    A - 230V AC 8/19xDI 4xDO\r\n    B - 230V AC 15xDI 4xDO"},
      {"QBM-C1-",
       "Examples: QBM-C1-D-M1\r\nOptions: \r\n  Expansion card\r\n    N - No card\r\n    D - 8 DI and 3 DO"
       "\r\n    E - 16 DI and 6 DO\r\n    L - 3xRJ45 LAN\r\n    O - 1xRJ45 + 2xOptical LAN"},
      {"VU6-e", "Examples: VU6-e1112-R211-C0"},  // the first option position has no explanation
      {"VU6-e1",
       "Examples: VU6-e1112-R211-C0\r\nOptions: \r\n  Processor\r\n    1 - Base model\r\n    2 - Custom model"},
      {"VU6-e1112-R211-C0", "Examples: VU6-e1112-R211-C0"},  // complete: no options
      {"hlk-cl", "Examples: HLK-CL-S4-N, HLK-CL-S4-DD-PI"},  // listed, but no pattern for options
      {"VU6-e1112-R211-C0-X", "No examples"},
      {"XYZ", "No examples"},
      {"", "Examples: QB5/ZRK, VU6, VU6e, QBM, QBM-C, ZRK-A, HLK, VU6-e1112-R211-C0, QBM-C1-D-M1, HLK-LB-R4-HH, "
           "HLK-CL-S4-N, HLK-CL-S4-DD-PI"},
  };
  for (const auto& c : cases) EXPECT_EQ(OrderCodeExamples(c.code), c.expected) << c.code;
}

TEST(OrderCodeHelp, FieldHelp) {
  struct Case {
    const char* code;
    std::string expected;
  };
  // Each starred position with a known field name gives one line, in the order of the code. In
  // "e1112" the first digit has no name, so four digits give three lines: processor 1, port C1 1
  // and GPS sync 2. "VU6" has not reached a star yet and gives the code alone; a code without a
  // pattern gives an empty text.
  const Case cases[] = {
      {"HLK-CL-S4-DD-PI",
       "HLK-CL-S4-DD-PI\r\n  Model: C - Concentrator\r\n  Power: L - 11..33V DC\r\n  Optional interface: S - C4 serial"
       "\r\n  Modem: 4 - 4G\r\n  Extension card1: D - 8xDI 3xDO\r\n  Extension card2: D - 8xDI 3xDO"
       "\r\n  IEC61850: P - yes\r\n  DI wetting voltage: I - Internal"},
      {"HLK-LB-R4-HH",
       "HLK-LB-R4-HH\r\n  Model: L - Light\r\n  Power: B - 230V AC 15xDI 4xDO\r\n  Optional interface: R - Radio module"
       "\r\n  Modem: 4 - 4G\r\n  Extension card1: H - 12xDI 230V AC 2xDO\r\n  Extension card2: H - 12xDI 230V AC 2xDO"},
      {"VU6-e1112-R211-C0",
       "VU6-e1112-R211-C0\r\n  Processor: 1 - Base model\r\n  Port C1: 1 - COM1 or GPS\r\n  GPS sync: 2 - GPS optical input"
       "\r\n  Expansion card 1: R - Card R\r\n  Port C2 conf.: 2 - 2-wire RS485\r\n  GPS optics: 1 - VL (plastic)"
       "\r\n  Port C3 optics: 1 - VL (plastic)\r\n  Secondary power: 0 - Not supported"},
      {"QBM-C1-D-M1",
       "QBM-C1-D-M1\r\n  Processor: 1 - Base model\r\n  Expansion card: D - 8 DI and 3 DO"
       "\r\n  Modem: 1 - 3G modem"},
      {"HLK-CL-X4-N",  // a character without an option has no description
       "HLK-CL-X4-N\r\n  Model: C - Concentrator\r\n  Power: L - 11..33V DC\r\n  Optional interface: X "
       "\r\n  Modem: 4 - 4G\r\n  Extension card1: N - Nothing"},
      {"VU6", "VU6"},
      {"VU6e", "VU6e"},
      {"VU6-E1112-R211-C0", ""},
      {"hlk-cl-s4-n", ""},
      {"VU6-e1112-R211-C0-X", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(OrderCodeFieldHelp(c.code), c.expected) << c.code;
}

// A light model's fifth part is explained; a position is a character, not a byte.
TEST(OrderCodeHelp, FifthPartOfTheLightModelAndCharactersNotBytes) {
  // The light pattern has four parts, so a fifth one moves the code to the general HLK pattern,
  // which names the last two positions.
  EXPECT_EQ(OrderCodeFieldHelp("HLK-LB-R4-HH-PI"),
            "HLK-LB-R4-HH-PI\r\n  Model: L - Light\r\n  Power: B - 230V AC 15xDI 4xDO\r\n  Optional interface: R - Radio "
            "module\r\n  Modem: 4 - 4G\r\n  Extension card1: H - 12xDI 230V AC 2xDO\r\n  Extension card2: H - 12xDI 230V "
            "AC 2xDO\r\n  IEC61850: P - yes\r\n  DI wetting voltage: I - Internal");
  EXPECT_EQ(OrderCodeExamples("HLK-LB-R4-HH-"),
            "Examples: HLK-CL-S4-N, HLK-CL-S4-DD-PI\r\nOptions: \r\n  IEC61850\r\n    N - no\r\n    P - yes");
  // "\xC3\x84" is one character in the first position of part 3: card 2 comes next.
  EXPECT_EQ(OrderCodeExamples("HLK-CL-S4-\xC3\x84"),
            "Examples: HLK-CL-S4-N, HLK-CL-S4-DD-PI\r\nOptions: \r\n  Extension card2\r\n    C - COM4"
            "\r\n    D - 8xDI 3xDO\r\n    N - Nothing");
  // The literal is split before the D because D is a hex digit and would otherwise be read as part
  // of the \x84 escape.
  EXPECT_EQ(OrderCodeFieldHelp("HLK-CL-S4-\xC3\x84" "D"),
            "HLK-CL-S4-\xC3\x84" "D\r\n  Model: C - Concentrator\r\n  Power: L - 11..33V DC\r\n  Optional interface: S - "
            "C4 serial\r\n  Modem: 4 - 4G\r\n  Extension card1: \xC3\x84 \r\n  Extension card2: D - 8xDI 3xDO");
  int stars = 0;
  // Two bytes, one character: only one star may be used up. Counting bytes would give 2.
  EXPECT_TRUE(MatchPrefix("QBM-\xC3\x84", "QBM-**-*-M*", stars));
  EXPECT_EQ(stars, 1);
}

}  // namespace
}  // namespace gw
