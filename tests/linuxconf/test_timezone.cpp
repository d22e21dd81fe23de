/*
 * Tests the zone rule text, the list of named zones and the rule written for the device. A rule
 * shown to the user counts offsets east of Greenwich and gives the daylight offset as an addition
 * to standard time, while the device form follows POSIX, which counts west and gives both offsets
 * in full. Table tests pin down which texts are taken and what each setter leaves behind. Two
 * further tests set TZ to the device form and compare what the C library makes of it with the
 * zone's own transitions and offsets. TZ belongs to the whole process, so those tests put the old
 * value back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <utility>
#include <vector>
#include <functional>

#include "setup_LinuxConf_timezone.h"

namespace gw {
namespace {

using TZ = TPosixTimezoneString;

// The daylight offset is judged by its sum with the standard offset, not alone: +23 and +1 give 24
// hours and pass, +23 and +23 give 46 and fail, -23 and -2 give -25 and fail.
TEST(PosixTimezone, ValidityTable) {
  struct Case {
    const char* rule;
    bool valid;
  } cases[] = {
      {"UTC", true},
      {"CET-1", true},
      {"EET+2EEST+1,M3.5.0/03:00:00,M10.5.0/04:00:00", true},
      {"EET+2EEST,M3.5.0/3,M10.5.0/4", true},
      {"IST+5:30", true},
      {"NST-3:30NDT+1,M3.2.0,M11.1.0", true},
      {"XST+1XDT+1,J1,0", true},
      {"XST+1XDT+1,J1/2,365", true},
      {"XST+1XDT+1,M3.5.0/-1,M10.5.0/+2", true},
      {"XYZ+0:0:59", true},
      // Names as POSIX has them: three or more letters of any case, or quoted.
      {"cet-1", true},
      {"ChST+10", true},
      {"EET+2eest+1,M3.5.0,M10.5.0", true},
      {"<+0330>+3:30", true},
      {"<-04>-4<-03>,M9.1.6/24,M4.1.6/24", true},
      {"<-00>+0", true},
      {"<+1030>+10:30<+11>+0:30,M10.1.0,M4.1.0", true},
      {"X+0:0:59", false},
      {"XX+1", false},
      {"E T+1", false},
      {"A<B+3", false},
      {"\xC3\x84ST+1", false},
      {"EET.+2", false},
      {"<AB>+1", false},
      {"<ABC+1", false},
      {"<A_B>+1", false},
      {"EET+2EEST+1,M3.5.0,M10.5.0,", false},
      // Offsets: one sign in front, a daylight offset glibc can hold.
      {"EST1-2", false},
      {"EST+-1", false},
      {"CET+23CEST+23,M3.5.0,M10.5.0", false},
      {"CET+23CEST+1,M3.5.0,M10.5.0", true},
      {"CET-23CEST-2,M3.5.0,M10.5.0", false},
      // Rule times reach 167 hours either side of midnight.
      {"IST+2IDT,M3.4.4/26,M10.5.0", true},
      {"EET+2EEST,M4.5.5/0,M10.5.4/24", true},
      {"EET+2EEST,M3.4.4/50,M10.4.4/50", true},
      {"<-02>-2<-01>+1,M3.5.0/-1,M10.5.0/0", true},
      {"XST+1XDT,M3.5.0/167,M10.5.0/-167:59:59", true},
      {"XST+1XDT,M3.5.0/168,M10.5.0", false},
      {"XST+1XDT,M3.5.0/1-2,M10.5.0", false},
      {"XST+1XDT,M3.5.0/1000,M10.5.0", false},
      {"UTC+24", false},
      {"EET+2EEST", false},
      {"EET+2EEST+1,M3.5.0", false},
      {"EET+2EEST+1,M13.1.0,M10.5.0", false},
      {"EET+2EEST+1,M3.6.0,M10.5.0", false},
      {"EET+2EEST+1,M3.5.7,M10.5.0", false},
      {"EET+2EEST+1,J366,M10.5.0", false},
      {"EET+2EEST+1,J0,M10.5.0", false},
      {"EET+2EEST+1,366,M10.5.0", false},
      {"EET+2EEST+1,M3.5.0/3:,M10.5.0", false},
      {"EET+2EEST+1,M3.5.0,M10.5.0,M11.1.0", false},
      {"EET2EEST+1X,M3.5.0,M10.5.0", false},
      {"EETEEST+1,M3.5.0,M10.5.0", false},
      {"EET+2:60", false},
      {"EET+1:2:3:4", false},
      {"EET+2 ", false},
      {"", false},
  };
  // The rule goes into the message because every row fails on this same line.
  for (const auto& c : cases) EXPECT_EQ(TZ::validateStr(c.rule), c.valid) << c.rule;
}

TEST(PosixTimezone, PartValidators) {
  // The second argument decides whether an empty offset passes; a complete rule such as "UTC" has
  // none.
  EXPECT_TRUE(TZ::validateOffset("", true));
  EXPECT_FALSE(TZ::validateOffset("", false));
  EXPECT_TRUE(TZ::validateOffset("-23:59:59", false));
  EXPECT_FALSE(TZ::validateOffset("+-1", false));
  EXPECT_FALSE(TZ::validateOffset("123", false));
  EXPECT_TRUE(TZ::validateTime(""));
  EXPECT_TRUE(TZ::validateDateTimePart("M10.5.0"));
  EXPECT_TRUE(TZ::validateDateTimePart("M10.5.0/"));  // the time may be left out
  EXPECT_FALSE(TZ::validateDate("M3.5"));
  EXPECT_FALSE(TZ::validateDate("K3"));
  // Here the flag says whether the standard name may stand without an offset. Before a daylight
  // name it may not, since nothing would mark where the first name ends.
  EXPECT_TRUE(TZ::validateStdPart("UTC", true));
  EXPECT_FALSE(TZ::validateStdPart("UTC", false));
  EXPECT_TRUE(TZ::validateStdPart("EET+2EEST", false));
}

TEST(PosixTimezone, PartsAndTextForms) {
  // A default zone is a complete one, Tallinn with its daylight rules, and the later tests lean on
  // these starting values. Its name has a blank after the comma, which the list's names lack.
  TZ z;
  EXPECT_EQ(z.name(), "Tallinn, Estonia");
  EXPECT_EQ(z.str(), "EET+2EEST+1,M3.5.0/03:00:00,M10.5.0/04:00:00");
  EXPECT_EQ(z.std(), "EET");
  EXPECT_EQ(z.offset1(), "+2");
  EXPECT_EQ(z.dst(), "EEST");
  EXPECT_EQ(z.offset2(), "+1");
  EXPECT_EQ(z.startDate(), "M3.5.0");
  EXPECT_EQ(z.time1(), "03:00:00");
  EXPECT_EQ(z.endDate(), "M10.5.0");
  EXPECT_EQ(z.time2(), "04:00:00");
  // Both offsets change sign and the daylight one becomes absolute: +2 turns into -2, and +2 with
  // +1 added is 3 hours east, written -3. Dates and times pass through untouched.
  EXPECT_EQ(z.TZFileFormat(), "EET-2EEST-3,M3.5.0/03:00:00,M10.5.0/04:00:00");
  z.Setname("Tallinn,Estonia");
  // The separator replaces the commas of both the name and the rule, and two of them in a row part
  // the name from the rule. A single one can therefore not be taken for that boundary.
  EXPECT_EQ(z.GetstrAndNameSep("#"), "Tallinn#Estonia##EET+2EEST+1#M3.5.0/03:00:00#M10.5.0/04:00:00");
  EXPECT_EQ(z.strAndName(), "Tallinn,Estonia\r\nEET+2EEST+1,M3.5.0/03:00:00,M10.5.0/04:00:00");

  TZ y;
  y.SetstrAndNameSep("#", "Stockholm#Sweden##CET+1CEST+1#M3.5.0/02:00:00#M10.5.0/03:00:00");
  EXPECT_EQ(y.name(), "Stockholm,Sweden");
  EXPECT_EQ(y.TZFileFormat(), "CET-1CEST-2,M3.5.0/02:00:00,M10.5.0/03:00:00");
  // Text without a line break holds no name and rule pair, so even the name stays as it was.
  y.SetstrAndName("only one line");
  EXPECT_EQ(y.name(), "Stockholm,Sweden");

  // A refused rule changes nothing, the text included.
  EXPECT_FALSE(y.Setstr("CET+1CEST+1,M13.5.0,M10.5.0/03:00:00"));
  EXPECT_EQ(y.str(), "CET+1CEST+1,M3.5.0/02:00:00,M10.5.0/03:00:00");
  EXPECT_EQ(y.startDate(), "M3.5.0");
  EXPECT_EQ(y.endDate(), "M10.5.0");
  EXPECT_TRUE(y.Setstr("UTC"));
  EXPECT_EQ(y.dst(), "");
  // POSIX demands an offset after the standard name, so a rule without one is written with an
  // explicit 0.
  EXPECT_EQ(y.TZFileFormat(), "UTC0");
  // Part setters on a zone without daylight saving leave the rules out.
  y.SetstartDate("M4.1.0");
  // The steps pass through "UTC-5" before the name changes, so the text is a valid rule after each
  // of them.
  y.Setoffset1("-5");
  y.Setstd("EST");
  EXPECT_EQ(y.str(), "EST-5");
  EXPECT_EQ(y.TZFileFormat(), "EST5");
  z.removeDST();
  // Removing daylight saving takes the daylight name, its offset and both date rules out of the
  // text and leaves the standard part.
  EXPECT_EQ(z.str(), "EET+2");
}

// Whatever path a refused text takes, the zone stays whole: its text, its parts, its device
// form and its offsets are those of the rule it had, and the setter answers false.
TEST(PosixTimezone, RefusedTextsChangeNothing) {
  // The parts are kept beside the text because a setter could restore one and leave the other
  // changed. The defaulted comparison covers each field, so a field added here is compared without
  // further work.
  struct Snapshot {
    std::string str, name, parts, file;
    std::int32_t std, dst;
    bool operator==(const Snapshot&) const = default;
  };
  auto snap = [](const TZ& z) {
    // The bars keep neighbouring parts apart, so a character that moved from one part to the next
    // would still show as a difference.
    return Snapshot{z.str(),
                    z.name(),
                    z.std() + "|" + z.offset1() + "|" + z.dst() + "|" + z.offset2() + "|" + z.startDate() + "|" +
                        z.time1() + "|" + z.endDate() + "|" + z.time2(),
                    z.TZFileFormat(),
                    z.StdOffsetSeconds(),
                    z.DstOffsetSeconds()};
  };
  struct Case {
    const char* what;
    // A callable for each row lets setters with different names and arguments share one loop. The
    // default zone makes the rows work: "+23" is refused as a daylight offset because 2 + 23 is 25
    // hours.
    std::function<bool(TZ&)> set;
  } cases[] = {
      {"a rule with a month 13", [](TZ& z) { return z.Setstr("CET+1CEST+1,M13.5.0,M10.5.0/03:00:00"); }},
      {"a name of two letters", [](TZ& z) { return z.Setstr("XX+1"); }},
      {"a trailing comma", [](TZ& z) { return z.Setstr("CET+1CEST+1,M4.1.0,M9.1.0,"); }},
      {"an empty rule", [](TZ& z) { return z.Setstr(""); }},
      {"name and a refused rule", [](TZ& z) { return z.SetstrAndName("Nowhere\r\nEST1-2"); }},
      {"the CSV form of a refused rule", [](TZ& z) { return z.SetstrAndNameSep("#", "Nowhere##EET.+2"); }},
      {"a standard name cut short", [](TZ& z) { return z.Setstd("E"); }},
      {"an offset out of range", [](TZ& z) { return z.Setoffset1("+24"); }},
      {"a daylight name with a blank", [](TZ& z) { return z.Setdst("E ST"); }},
      {"a daylight offset beyond a day", [](TZ& z) { return z.Setoffset2("+23"); }},
      {"a start rule in week 6", [](TZ& z) { return z.SetstartDate("M3.6.0"); }},
      {"an end rule without a date", [](TZ& z) { return z.SetendDate(""); }},
      {"a rule time of 168 hours", [](TZ& z) { return z.Settime1("168"); }},
      {"a rule time with a minus inside", [](TZ& z) { return z.Settime2("1-2"); }},
  };
  for (const auto& c : cases) {
    // Each row starts from a fresh default zone, so a setter that does damage fails its own row
    // only.
    TZ z;
    const Snapshot before = snap(z);
    EXPECT_FALSE(c.set(z)) << c.what;
    EXPECT_TRUE(snap(z) == before) << c.what << ": " << z.str() << " / " << z.TZFileFormat();
  }
  // Hidden parts of a zone without daylight saving are checked too, and taken in later.
  TZ utc;
  // Going to "UTC" clears the daylight name but keeps the dates, times and daylight offset of the
  // default zone out of sight, which is what the last check of this test relies on.
  ASSERT_TRUE(utc.Setstr("UTC"));
  EXPECT_FALSE(utc.SetstartDate("M13.1.0"));
  EXPECT_TRUE(utc.SetstartDate("M4.1.0"));
  EXPECT_EQ(utc.str(), "UTC");
  EXPECT_FALSE(utc.Setdst("UTCS"));  // "UTCUTCS+1,...": a daylight name needs an offset before it
  // With "+0" between them the two names can be told apart, so the same call that was refused now
  // succeeds.
  ASSERT_TRUE(utc.Setoffset1("+0"));
  EXPECT_TRUE(utc.Setdst("UTCS"));
  // The start date set while hidden appears here together with the default end date, times and +1.
  EXPECT_EQ(utc.str(), "UTC+0UTCS+1,M4.1.0/03:00:00,M10.5.0/04:00:00");
}

TEST(TimeZoneList, RefusedRulesChangeNothing) {
  TTimeZoneList l;
  // Taken before any call, so the later checks compare with the rule the list really began with.
  const std::string tallinn = l.GetbyName("Tallinn,Estonia");
  EXPECT_FALSE(l.SetbyName("Tallinn,Estonia", "EET+2EEST+1,M4.5.5/0"));
  EXPECT_EQ(l.GetbyName("Tallinn,Estonia"), tallinn);
  EXPECT_EQ(l.Strings(0), "Tallinn,Estonia##" + tallinn);
  // A new name with a refused rule is not added with some other rule.
  EXPECT_FALSE(l.SetbyName("Nowhere", "XX+1"));
  // Each entry point reports refusal in its own way: false, a null pointer or the index -1.
  // Callers must test for the one that belongs to the method they use.
  EXPECT_EQ(l.SetbyNameObj("Nowhere", "XX+1"), nullptr);
  EXPECT_EQ(l.Add("Nowhere##E T+1"), -1);
  EXPECT_EQ(l.Add("no zone here"), -1);
  EXPECT_FALSE(l.AddNotFound("Nowhere##A<B+3"));
  EXPECT_FALSE(l.Setlocaltime("CET+23CEST+23,M3.5.0,M10.5.0"));
  EXPECT_FALSE(l.SetlocaltimeCsv("Nowhere##EST1-2"));
  // One count at the end covers all the refused additions above, since a single stray zone would
  // make it 5.
  EXPECT_EQ(l.Count(), 4);
  EXPECT_FALSE(l.hasName("Nowhere"));
  EXPECT_EQ(l.localtime(), tallinn);
  EXPECT_EQ(l.localtimeObj(), l.GetTz(0));

  // Rules glibc reads are taken whole.
  struct Case {
    const char* name;
    const char* rule;
    const char* file;
    // Seconds east of Greenwich, so "+3:30" is 3 * 3600 + 30 * 60 = 12600.
    std::int32_t stdOffset;
  } cases[] = {
      {"Tehran,Iran", "<+0330>+3:30", "<+0330>-3:30", 12600},
      {"Cairo,Egypt", "EET+2EEST,M4.5.5/0,M10.5.4/24", "EET-2EEST-3,M4.5.5/0,M10.5.4/24", 7200},
      {"Guam", "ChST+10", "ChST-10", 36000},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(l.SetbyName(c.name, c.rule)) << c.name;
    const TZ* z = l.GetbyNameObj(c.name);
    ASSERT_NE(z, nullptr) << c.name;
    EXPECT_EQ(z->str(), c.rule);
    EXPECT_EQ(z->TZFileFormat(), c.file);
    EXPECT_EQ(z->StdOffsetSeconds(), c.stdOffset);
  }
  // The rule replaces that of the local zone, which stays at index 0. Without a daylight offset
  // one hour is added: -4 becomes -3, written as 3 in the device form.
  EXPECT_TRUE(l.Setlocaltime("<-04>-4<-03>,M9.1.6/24,M4.1.6/24"));
  EXPECT_EQ(l.GetTz(0)->TZFileFormat(), "<-04>4<-03>3,M9.1.6/24,M4.1.6/24");
  EXPECT_TRUE(l.AddNotFound("Gaza##EET+2EEST#M3.4.4/50#M10.4.4/50"));
  EXPECT_EQ(l.GetbyName("Gaza"), "EET+2EEST,M3.4.4/50,M10.4.4/50");
}

// "##" is what a list without a local zone writes; read back it leaves none local.
TEST(TimeZoneList, NoLocalZoneReadsBackAsNone) {
  TTimeZoneList l;
  // This name is among the default zones, so the call updates that entry and the count below stays
  // 4.
  l.AddNotFound("Stockholm#Sweden##CET+1CEST+1#M3.5.0/02:00:00#M10.5.0/03:00:00");
  // The empty name and rule are accepted as "no local zone". They must not be added as a zone,
  // hence the count after it.
  EXPECT_TRUE(l.SetlocaltimeCsv("##"));
  EXPECT_EQ(l.localtimeObj(), nullptr);
  EXPECT_EQ(l.localtimeCsv(), "##");
  EXPECT_EQ(l.Count(), 4);
  TTimeZoneList cleared;
  cleared.Clear();
  // An emptied list must be able to read back its own output, still without gaining an entry.
  EXPECT_TRUE(cleared.SetlocaltimeCsv(cleared.localtimeCsv()));
  EXPECT_EQ(cleared.Count(), 0);
  EXPECT_EQ(cleared.localtimeObj(), nullptr);
}

TEST(PosixTimezone, DeviceFormTable) {
  struct Case {
    const char* rule;
    const char* file;
  } cases[] = {
      {"CET+1CEST+1,M3.5.0/02:00:00,M10.5.0/03:00:00", "CET-1CEST-2,M3.5.0/02:00:00,M10.5.0/03:00:00"},
      {"UTC", "UTC0"},
      {"EST-5", "EST5"},
      {"CET-1", "CET1"},
      // No daylight offset: one hour more than standard time.
      {"EET+2EEST,M3.5.0/3,M10.5.0/4", "EET-2EEST-3,M3.5.0/3,M10.5.0/4"},
      // Offsets with minutes keep them.
      {"IST+5:30", "IST-5:30"},
      {"NST-3:30NDT+1,M3.2.0,M11.1.0", "NST3:30NDT2:30,M3.2.0,M11.1.0"},
      {"XST+5:45:30", "XST-5:45:30"},
      {"AEST+10AEDT+1,M10.1.0,M4.1.0/3", "AEST-10AEDT-11,M10.1.0,M4.1.0/3"},
  };
  // For "NST-3:30NDT+1" the daylight total is -3:30 + 1:00 = -2:30, which is 2:30 once the sign is
  // turned. Adding to the hours alone without regard to the sign would give a wrong minute part.
  for (const auto& c : cases) {
    TZ z;
    z.Setstr(c.rule);
    EXPECT_EQ(z.TZFileFormat(), c.file) << c.rule;
  }
}

// glibc reads the device's form; every instant must fall where the rule says.
TEST(PosixTimezone, DeviceFormAgreesWithGlibc) {
  const char* saved = std::getenv("TZ");
  // Copied at once, because the pointer from getenv may no longer hold the old text after setenv.
  // Later only its being null or not is used, to tell an unset TZ from an empty one.
  const std::string savedTz = saved ? saved : "";
  auto restore = [&] {
    if (saved)
      setenv("TZ", savedTz.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  };
  if (setenv("TZ", "ABC-3", 1) != 0) GTEST_SKIP() << "TZ cannot be set here";
  // localtime_r need not read TZ again by itself, so tzset follows each change of the variable.
  tzset();
  std::tm probe{};
  std::time_t t0 = 0;
  // "ABC-3" means three hours east, 10800 seconds. A library that ignores such rules would give
  // another offset, and every comparison below would then be meaningless.
  if (!localtime_r(&t0, &probe) || probe.tm_gmtoff != 10800) {
    // GTEST_SKIP leaves the test at once, so TZ has to be put back first.
    restore();
    GTEST_SKIP() << "the C library does not apply POSIX TZ rules";
  }

  const char* zones[] = {
      "EET+2EEST+1,M3.5.0/03:00:00,M10.5.0/04:00:00",
      "CET+1CEST+1,M3.5.0/02:00:00,M10.5.0/03:00:00",
      "UTC",
      "CET-1",
      "EST-5",
      "IST+5:30",
      "EET+2EEST,M3.5.0/3,M10.5.0/4",
      "NST-3:30NDT+1,M3.2.0,M11.1.0",
      "AEST+10AEDT+1,M10.1.0,M4.1.0/3",
      "XST+1XDT+2,J60/1:30,J300",
      "YST-2YDT+1,59,300/-1",
      "EET+2EEST+1,M3.5.0",  // refused: not checked
  };
  int checked = 0;
  for (const char* rule : zones) {
    if (!TZ::validateStr(rule)) continue;
    TZ z;
    z.Setstr(rule);
    const std::string file = z.TZFileFormat();
    ASSERT_EQ(setenv("TZ", file.c_str(), 1), 0);
    tzset();
    // The result goes out through a reference because ASSERT_NE needs a function that returns
    // void. A failure there leaves only this lambda, not the test.
    auto at = [&](std::int64_t utc, std::tm& tm) {
      std::time_t t = static_cast<std::time_t>(utc);
      ASSERT_NE(localtime_r(&t, &tm), nullptr);
    };
    ++checked;
    for (int year = 2023; year <= 2028; ++year) {
      std::int64_t start = 0, end = 0;
      if (!z.DstTransitionsUtc(year, start, end)) {
        std::tm tm{};
        // 31556952 seconds are 365.2425 days, so the product falls within hours of 1 January, and
        // 180 days more reach the middle of the year. A daylight rule wrongly left in the device
        // form would show there for a northern zone.
        at(static_cast<std::int64_t>(year - 1970) * 31556952 + 86400 * 180, tm);
        EXPECT_EQ(tm.tm_gmtoff, z.StdOffsetSeconds()) << file << " " << year;
        EXPECT_EQ(tm.tm_isdst, 0) << file;
        continue;
      }
      struct Probe {
        std::int64_t utc;
        // Each transition is tested one second before and at the instant itself, so an error of a
        // single second is seen. The pairs hold also when the end comes first in the year, as they
        // describe only the two sides of each change.
        bool dst;
      } probes[] = {{start - 1, false}, {start, true}, {end - 1, true}, {end, false}};
      for (const auto& p : probes) {
        std::tm tm{};
        at(p.utc, tm);
        EXPECT_EQ(tm.tm_isdst != 0, p.dst) << file << " at " << p.utc;
        EXPECT_EQ(tm.tm_gmtoff, p.dst ? z.DstOffsetSeconds() : z.StdOffsetSeconds()) << file << " at " << p.utc;
      }
    }
  }
  restore();
  // Twelve rules are listed and one is refused. Without this count a validator that refused
  // everything would let the test pass with nothing compared.
  EXPECT_EQ(checked, 11);
}

// The POSIX rule at the end of a TZif file of version 2 or later (between its last two line
// feeds); empty when the file has none.
std::string TzifFooter(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The fifth byte is the version; version 1 has a zero byte there and no footer. The smallest
  // size covers the bytes read here.
  if (b.size() < 6 || b.compare(0, 4, "TZif") != 0 || b[4] < '2' || b.back() != '\n') return {};
  // The search begins before the final line feed, or it would find that one. For a file ending in
  // "\nUTC0\n" it finds the feed before "UTC0", and the length below comes to 4; two feeds in a
  // row give an empty rule.
  const std::size_t i = b.rfind('\n', b.size() - 2);
  return i == std::string::npos ? std::string() : b.substr(i + 1, b.size() - i - 2);
}

// "[+|-]h[:mm[:ss]]" of seconds, the sign always written.
std::string DisplayOffset(long v) {
  // The sign is taken before the value is made positive, since "-0:30" has no negative hour to
  // carry it. Zero gives "+0".
  std::string r = v < 0 ? "-" : "+";
  v = std::labs(v);
  r += std::to_string(v / 3600);
  char buf[8];
  // This tests the remainder of the hour, not the minutes alone: 45 seconds must become
  // "+0:00:45", as ":45" by itself would read as minutes.
  if (v % 3600 != 0) {
    std::snprintf(buf, sizeof buf, ":%02ld", (v / 60) % 60);
    r += buf;
  }
  if (v % 60 != 0) {
    std::snprintf(buf, sizeof buf, ":%02ld", v % 60);
    r += buf;
  }
  return r;
}

// A POSIX rule in the form the program shows: offsets east of Greenwich, the daylight
// offset as an addition to standard time. Empty when the rule is not of the form
// STD offset [DST [offset] ,rule,rule].
std::string PosixToDisplay(const std::string& posix) {
  // The reading position both lambdas share. Each leaves it after what it consumed, so they must
  // be called in the order of the text.
  std::size_t i = 0;
  auto name = [&]() -> std::string {
    const std::size_t start = i;
    if (i < posix.size() && posix[i] == '<') {
      i = posix.find('>', i);
      // The position is now npos. A following offset() reads nothing, since each access is guarded
      // by the size, and the caller gives up on the empty name.
      if (i == std::string::npos) return {};
      ++i;
    } else {
      while (i < posix.size() && std::isalpha(static_cast<unsigned char>(posix[i]))) ++i;
    }
    return posix.substr(start, i - start);
  };
  // Returns seconds with the sign as written, so positive is west. An absent offset and "0" both
  // give 0, and only the flag tells them apart.
  auto offset = [&](bool& present) -> long {
    const std::size_t start = i;
    long sign = 1;
    if (i < posix.size() && (posix[i] == '+' || posix[i] == '-')) sign = posix[i++] == '-' ? -1 : 1;
    long v = 0, unit = 3600, part = 0;
    bool digits = false;
    for (; i < posix.size() && (std::isdigit(static_cast<unsigned char>(posix[i])) || posix[i] == ':'); ++i) {
      if (posix[i] == ':') {
        // The unit shrinks from 3600 to 60 to 1 at each colon. For "3:30" this adds 10800, and the
        // part left after the loop adds 30 * 60, making 12600.
        v += part * unit;
        unit /= 60;
        part = 0;
      } else {
        part = part * 10 + (posix[i] - '0');
        digits = true;
      }
    }
    v += part * unit;
    present = digits && i > start;
    return sign * v;
  };
  const std::string stdName = name();
  bool has = false;
  const long stdWest = offset(has);
  if (stdName.empty() || !has) return {};
  std::string display = stdName + DisplayOffset(-stdWest);
  if (i == posix.size()) return display;
  const std::string dstName = name();
  if (dstName.empty()) return {};
  bool hasDst = false;
  const long dstWest = offset(hasDst);
  display += dstName;
  // Both values count west, so standard minus daylight is the gain toward the east: for -10:30 and
  // -11 it is -37800 + 39600 = 1800, shown as "+0:30". An omitted offset stays omitted, since both
  // forms then mean one hour.
  if (hasDst) display += DisplayOffset(stdWest - dstWest);
  return display + posix.substr(i);
}

struct LocalTime {
  long gmtoff;
  int isdst;
  std::string zone;
  bool operator==(const LocalTime&) const = default;
};

std::ostream& operator<<(std::ostream& os, const LocalTime& t) {
  return os << t.gmtoff << (t.isdst ? " dst " : " std ") << t.zone;
}

// Answers for whatever zone was last set through TZ and tzset, so callers must set it first. The
// abbreviation is copied into a string, as tm_zone points to memory of the C library that a later
// zone change may overwrite.
LocalTime LocalAt(std::int64_t utc) {
  std::tm tm{};
  const auto t = static_cast<std::time_t>(utc);
  localtime_r(&t, &tm);
  return {tm.tm_gmtoff, tm.tm_isdst > 0 ? 1 : 0, tm.tm_zone ? tm.tm_zone : ""};
}

// What the zone's own parts say at an instant, by the rule glibc applies: the transitions
// of the instant's UTC year, daylight time between them (or outside them when the end
// comes first in the year).
std::pair<long, int> ModelAt(const TZ& z, std::int64_t utc) {
  std::tm tm{};
  const auto t = static_cast<std::time_t>(utc);
  gmtime_r(&t, &tm);
  std::int64_t start = 0, end = 0;
  if (!z.DstTransitionsUtc(tm.tm_year + 1900, start, end)) return {z.StdOffsetSeconds(), 0};
  // With start after end, as in the south, daylight time covers both ends of the year. Start
  // belongs to daylight time and end to standard time, which matches the probes on either side of
  // a transition.
  const bool dst = start > end ? (utc < end || utc >= start) : (utc >= start && utc < end);
  return {dst ? z.DstOffsetSeconds() : z.StdOffsetSeconds(), dst ? 1 : 0};
}

// Restoring in the destructor covers each way out of a test, including a failed ASSERT and a skip.
class ScopedTZ {
 public:
  ScopedTZ() {
    const char* v = std::getenv("TZ");
    // Kept apart from the text, because an empty TZ and an unset one mean different things to the
    // C library.
    had_ = v != nullptr;
    if (had_) saved_ = v;
  }
  ~ScopedTZ() {
    if (had_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  static void Set(const std::string& tz) {
    setenv("TZ", tz.c_str(), 1);
    tzset();
  }

 private:
  bool had_ = false;
  std::string saved_;
};

// Every rule the installed time-zone database holds is taken in its display form, and the
// device form glibc reads from it keeps local time, daylight flag and zone abbreviation
// of the original rule at every transition of 2024-2027 and at hours spread over the years.
TEST(PosixTimezone, EveryRuleOfTheTimeZoneDatabase) {
  namespace fs = std::filesystem;
  const fs::path zoneinfo = "/usr/share/zoneinfo";
  ASSERT_TRUE(fs::is_directory(zoneinfo)) << "no time-zone database at " << zoneinfo
                                          << " (scripts/deps installs the package tzdata)";
  // Many files share a footer; keyed by it, each rule is checked once, and the first file met is
  // named in failures.
  std::map<std::string, std::string> rules;  // footer -> one file that holds it
  for (const auto& e : fs::recursive_directory_iterator(zoneinfo, fs::directory_options::skip_permission_denied)) {
    if (!e.is_regular_file()) continue;
    const std::string footer = TzifFooter(e.path());
    if (!footer.empty()) rules.emplace(footer, e.path().string());
  }
  // Guards against a pass over a database whose files yield few or no footers.
  ASSERT_GE(rules.size(), 80U) << "too few rules found under " << zoneinfo;

  ScopedTZ restore;
  ScopedTZ::Set("ABC-3");
  if (LocalAt(0).gmtoff != 10800) GTEST_SKIP() << "the C library does not apply POSIX TZ rules";

  const std::int64_t from = 1704067200;  // 2024-01-01 00:00 UTC
  const std::int64_t to = 1830297600;    // 2028-01-01 00:00 UTC
  const std::int64_t step = 5 * 3600;    // five hours: every hour of the day comes round
  int accepted = 0;
  for (const auto& [posix, file] : rules) {
    const std::string display = PosixToDisplay(posix);
    ASSERT_FALSE(display.empty()) << posix << " (" << file << ")";
    TZ z;
    if (!z.Setstr(display)) {
      ADD_FAILURE() << display << " refused (" << posix << ", " << file << ")";
      // One refused rule does not stop the others from being checked; the count at the end fails
      // as well.
      continue;
    }
    ++accepted;
    ASSERT_TRUE(TZ::validateStr(display)) << display;
    const std::string device = z.TZFileFormat();

    // Instants: the samples, the transitions of the original rule (found by halving between
    // samples that differ) and those of the zone's parts, each with the second before it.
    ScopedTZ::Set(posix);
    std::vector<std::int64_t> instants;
    // Starting from the first sample means the first pass finds no change, so t - step never falls
    // before the range.
    LocalTime prev = LocalAt(from);
    for (std::int64_t t = from; t < to; t += step) {
      const LocalTime cur = LocalAt(t);
      if (!(cur == prev)) {
        std::int64_t lo = t - step, hi = t;
        // Throughout, lo reads as the previous sample and hi does not. When they are one second
        // apart, hi is the first second of the new state; a gap of 18000 seconds takes at most 15
        // halvings.
        while (hi - lo > 1) {
          const std::int64_t mid = lo + (hi - lo) / 2;
          (LocalAt(mid) == prev ? lo : hi) = mid;
        }
        instants.push_back(hi - 1);
        instants.push_back(hi);
      }
      instants.push_back(t);
      prev = cur;
    }
    // The zone's own transitions are added as well, so a change that its parts put at a wrong
    // instant is tested right where it would show.
    for (int year = 2024; year <= 2027; ++year) {
      std::int64_t start = 0, end = 0;
      if (!z.DstTransitionsUtc(year, start, end)) continue;
      for (std::int64_t t : {start - 1, start, end - 1, end}) instants.push_back(t);
    }
    std::vector<LocalTime> original;
    original.reserve(instants.size());
    // All answers under the original rule are gathered before TZ changes, as only one zone can be
    // in force at a time.
    for (std::int64_t t : instants) original.push_back(LocalAt(t));

    ScopedTZ::Set(device);
    int failures = 0;
    // Stops after three failures for a rule, since one wrong offset would otherwise repeat for
    // thousands of samples.
    for (std::size_t k = 0; k < instants.size() && failures < 3; ++k) {
      const LocalTime got = LocalAt(instants[k]);
      const auto [offset, dst] = ModelAt(z, instants[k]);
      // Two separate checks meet here: the device text read by glibc, and the zone's parts through
      // ModelAt, which works in UTC and does not depend on TZ. Either may be wrong while the other
      // is right.
      if (!(got == original[k]) || offset != original[k].gmtoff || dst != original[k].isdst) {
        ++failures;
        ADD_FAILURE() << posix << " shown as " << display << ", written as " << device << " at " << instants[k]
                      << ": glibc gives " << got << " instead of " << original[k] << "; the parts say " << offset
                      << (dst ? " dst" : " std");
      }
    }
  }
  EXPECT_EQ(accepted, static_cast<int>(rules.size()));
}

TEST(TimeZoneList, DefaultsAndLookups) {
  TTimeZoneList l;
  ASSERT_EQ(l.Count(), 4);
  EXPECT_EQ(l.Strings(3), "UTC##UTC");
  EXPECT_EQ(l.localtimeObj(), l.GetTz(0));
  EXPECT_EQ(l.localtime(), "EET+2EEST+1,M3.5.0/03:00:00,M10.5.0/04:00:00");
  struct Case {
    const char* name;
    // The rows show that zone names match by case but not by blanks around their parts, while
    // "localtime" in either case stands for the local zone.
    int index;
  } cases[] = {{"Tallinn,Estonia", 0}, {"tallinn,estonia", -1}, {"Tallinn, Estonia", 0}, {" Helsinki , Finland", 1},
               {"LOCALTIME", 0},       {"localtime", 0},         {"UTC", 3},              {"Nowhere", -1}};
  for (const auto& c : cases) EXPECT_EQ(l.IndexOf(c.name), c.index) << c.name;
  // For a name that is not in the list this lookup hands the text back, so a bare rule can be
  // passed as a name; GetbyName answers with an empty string.
  EXPECT_EQ(l.GetbyNameD("EST-5"), "EST-5");
  EXPECT_EQ(l.GetbyName("EST-5"), "");
  EXPECT_EQ(l.GetbyName("Stockholm,Sweden"), "CET+1CEST+1,M3.5.0/02:00:00,M10.5.0/03:00:00");
  EXPECT_EQ(l.GetTz(4), nullptr);
  EXPECT_EQ(l.GetTz(-1), nullptr);
  EXPECT_EQ(l.GettzCsv(2), "Stockholm#Sweden##CET+1CEST+1#M3.5.0/02:00:00#M10.5.0/03:00:00");
  EXPECT_EQ(l.localtimeCsv(), "Tallinn#Estonia##EET+2EEST+1#M3.5.0/03:00:00#M10.5.0/04:00:00");
}

TEST(TimeZoneList, AddingSettingAndLocalTime) {
  TTimeZoneList l;
  l.Clear();
  EXPECT_EQ(l.localtimeObj(), nullptr);
  EXPECT_EQ(l.localtimeCsv(), "##");
  EXPECT_EQ(l.localtime(), "");
  EXPECT_EQ(l.IndexOf("localtime"), -1);
  // The first zone becomes the local time; the CSV form with "#" for "," is accepted.
  EXPECT_EQ(l.Add("Riga,Latvia##EET+2EEST+1#M3.5.0/03:00:00#M10.5.0/04:00:00"), 0);
  EXPECT_EQ(l.localtimeObj(), l.GetTz(0));
  EXPECT_EQ(l.GetTz(0)->name(), "Riga,Latvia");
  EXPECT_EQ(l.GetTz(0)->endDate(), "M10.5.0");
  l.Add("UTC##UTC");
  // Only the first zone of an emptied list becomes local by being added; later ones leave the
  // choice alone.
  EXPECT_EQ(l.localtimeObj(), l.GetTz(0));

  l.SetbyName("UTC", "GMT");
  EXPECT_EQ(l.Strings(1), "UTC##GMT");
  l.SetbyName("Tokyo,Japan", "JST+9");
  ASSERT_EQ(l.Count(), 3);
  EXPECT_EQ(l.Strings(2), "Tokyo,Japan##JST+9");

  // With three fields the last one is the rule, so "JST+9" in the middle is passed over. The name
  // exists already, so its entry is updated.
  l.AddNotFound("Tokyo#Japan##JST+9##JST+10");
  EXPECT_EQ(l.GetbyName("Tokyo,Japan"), "JST+10");
  l.AddNotFound("Oslo#Norway##CET+1CEST+1#M3.5.0/02:00:00#M10.5.0/03:00:00");
  EXPECT_EQ(l.Count(), 4);
  EXPECT_EQ(l.GetbyName("Oslo,Norway"), "CET+1CEST+1,M3.5.0/02:00:00,M10.5.0/03:00:00");
  l.AddNotFound("no zone here");
  EXPECT_EQ(l.Count(), 4);

  l.Setlocaltime("EET+2");
  EXPECT_EQ(l.GetbyName("Riga,Latvia"), "EET+2");
  // A name in the text does two things: the named zone gets the rule and becomes the local one.
  l.SetlocaltimeCsv("Oslo#Norway##CET+1");
  EXPECT_EQ(l.localtimeObj(), l.GetbyNameObj("Oslo,Norway"));
  EXPECT_EQ(l.localtime(), "CET+1");
  l.SetlocaltimeCsv("CET+2");  // no "##": the local zone's rule
  EXPECT_EQ(l.GetbyName("Oslo,Norway"), "CET+2");

  TZ z;
  z.Setname("Kyiv,Ukraine");
  l.SetlocaltimeObj(&z);
  EXPECT_EQ(l.localtimeObj(), l.GetbyNameObj("Kyiv,Ukraine"));
  EXPECT_EQ(l.Count(), 5);
  // A null pointer keeps the current local zone; it is not a way to clear it.
  l.SetlocaltimeObj(nullptr);
  EXPECT_EQ(l.localtimeObj(), l.GetbyNameObj("Kyiv,Ukraine"));
}

TEST(TimeZoneList, LocaltimeOnAnEmptyListAndRenames) {
  TTimeZoneList l;
  l.Clear();
  // With no zone to write to, the rule goes into a new one named "localtime", which becomes local
  // as the first entry.
  l.Setlocaltime("UTC");
  ASSERT_EQ(l.Count(), 1);
  EXPECT_EQ(l.GetTz(0)->name(), "localtime");
  EXPECT_EQ(l.localtimeObj(), l.GetTz(0));

  // Without a local zone a zone named "localtime" is found by its name, not added again.
  TTimeZoneList none;
  ASSERT_TRUE(none.SetlocaltimeCsv("##"));
  const int before = none.Count();
  for (const char* rule : {"UTC-3", "UTC-4"}) ASSERT_TRUE(none.Setlocaltime(rule));
  EXPECT_EQ(none.Count(), before + 1);
  EXPECT_EQ(none.GetbyName("localtime"), "UTC-4");
  // Unlike on an empty list, the zone added here does not become local, so the list still reports
  // none.
  EXPECT_EQ(none.localtimeObj(), nullptr);

  l.initDef();
  TZ z;
  z.Setname("Vilnius,Lithuania");
  z.Setstr("EET+2EEST+1,M3.5.0/03:00:00,M10.5.0/04:00:00");
  // The entry keeps its place in the list but takes the new zone's name along with its rule, so
  // the old name is gone.
  l.ReplaceOrAdd("Helsinki,Finland", z);
  EXPECT_EQ(l.Count(), 4);
  EXPECT_EQ(l.Strings(1), "Vilnius,Lithuania");
  EXPECT_EQ(l.IndexOf("Vilnius,Lithuania"), 1);
  EXPECT_EQ(l.IndexOf("Helsinki,Finland"), -1);
  // The zone's name already in the list: its rule is set instead.
  z.Setname("UTC");
  z.Setstr("GMT");
  l.ReplaceOrAdd("Tallinn,Estonia", z);
  EXPECT_EQ(l.GetbyName("UTC"), "GMT");
  EXPECT_EQ(l.IndexOf("Tallinn,Estonia"), 0);
  z.Setname("Paris,France");
  // Neither the name to replace nor the zone's own is in the list, so it is appended.
  l.ReplaceOrAdd("Nowhere", z);
  EXPECT_EQ(l.Count(), 5);
}

}  // namespace
}  // namespace gw
