#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "setup_LinuxConf_timezone.h"

namespace gw {
namespace {

using TZ = TPosixTimezoneString;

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
      {"X+0:0:59", true},
      {"cet-1", false},
      {"UTC+24", false},
      {"EET+2EEST", false},
      {"EET+2EEST+1,M3.5.0", false},
      {"EET+2EEST+1,M13.1.0,M10.5.0", false},
      {"EET+2EEST+1,M3.6.0,M10.5.0", false},
      {"EET+2EEST+1,M3.5.7,M10.5.0", false},
      {"EET+2EEST+1,J366,M10.5.0", false},
      {"EET+2EEST+1,J0,M10.5.0", false},
      {"EET+2EEST+1,366,M10.5.0", false},
      {"EET+2EEST+1,M3.5.0/25,M10.5.0", false},
      {"EET+2EEST+1,M3.5.0/3:,M10.5.0", false},
      {"EET+2EEST+1,M3.5.0,M10.5.0,M11.1.0", false},
      {"EET+2eest+1,M3.5.0,M10.5.0", false},
      {"EET2EEST+1X,M3.5.0,M10.5.0", false},
      {"EETEEST+1,M3.5.0,M10.5.0", false},
      {"EET+2:60", false},
      {"EET+1:2:3:4", false},
      {"EET+2 ", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(TZ::validateStr(c.rule), c.valid) << c.rule;
}

TEST(PosixTimezone, PartValidators) {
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
  EXPECT_TRUE(TZ::validateStdPart("UTC", true));
  EXPECT_FALSE(TZ::validateStdPart("UTC", false));
  EXPECT_TRUE(TZ::validateStdPart("EET+2EEST", false));
}

TEST(PosixTimezone, PartsAndTextForms) {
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
  EXPECT_EQ(z.TZFileFormat(), "EET-2EEST-3,M3.5.0/03:00:00,M10.5.0/04:00:00");
  z.Setname("Tallinn,Estonia");
  EXPECT_EQ(z.GetstrAndNameSep("#"), "Tallinn#Estonia##EET+2EEST+1#M3.5.0/03:00:00#M10.5.0/04:00:00");
  EXPECT_EQ(z.strAndName(), "Tallinn,Estonia\r\nEET+2EEST+1,M3.5.0/03:00:00,M10.5.0/04:00:00");

  TZ y;
  y.SetstrAndNameSep("#", "Stockholm#Sweden##CET+1CEST+1#M3.5.0/02:00:00#M10.5.0/03:00:00");
  EXPECT_EQ(y.name(), "Stockholm,Sweden");
  EXPECT_EQ(y.TZFileFormat(), "CET-1CEST-2,M3.5.0/02:00:00,M10.5.0/03:00:00");
  y.SetstrAndName("only one line");
  EXPECT_EQ(y.name(), "Stockholm,Sweden");

  // A rule that fails keeps the earlier parts.
  y.Setstr("CET+1CEST+1,M13.5.0,M10.5.0/03:00:00");
  EXPECT_EQ(y.startDate(), "M3.5.0");
  EXPECT_EQ(y.endDate(), "M10.5.0");
  y.Setstr("UTC");
  EXPECT_EQ(y.dst(), "");
  EXPECT_EQ(y.TZFileFormat(), "UTC0");
  // Part setters on a zone without daylight saving leave the rules out.
  y.SetstartDate("M4.1.0");
  y.Setoffset1("-5");
  y.Setstd("EST");
  EXPECT_EQ(y.str(), "EST-5");
  EXPECT_EQ(y.TZFileFormat(), "EST5");
  z.removeDST();
  EXPECT_EQ(z.str(), "EET+2");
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
  for (const auto& c : cases) {
    TZ z;
    z.Setstr(c.rule);
    EXPECT_EQ(z.TZFileFormat(), c.file) << c.rule;
  }
}

// glibc reads the device's form; every instant must fall where the rule says.
TEST(PosixTimezone, DeviceFormAgreesWithGlibc) {
  const char* saved = std::getenv("TZ");
  const std::string savedTz = saved ? saved : "";
  auto restore = [&] {
    if (saved)
      setenv("TZ", savedTz.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  };
  if (setenv("TZ", "ABC-3", 1) != 0) GTEST_SKIP() << "TZ cannot be set here";
  tzset();
  std::tm probe{};
  std::time_t t0 = 0;
  if (!localtime_r(&t0, &probe) || probe.tm_gmtoff != 10800) {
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
    auto at = [&](std::int64_t utc, std::tm& tm) {
      std::time_t t = static_cast<std::time_t>(utc);
      ASSERT_NE(localtime_r(&t, &tm), nullptr);
    };
    ++checked;
    for (int year = 2023; year <= 2028; ++year) {
      std::int64_t start = 0, end = 0;
      if (!z.DstTransitionsUtc(year, start, end)) {
        std::tm tm{};
        at(static_cast<std::int64_t>(year - 1970) * 31556952 + 86400 * 180, tm);
        EXPECT_EQ(tm.tm_gmtoff, z.StdOffsetSeconds()) << file << " " << year;
        EXPECT_EQ(tm.tm_isdst, 0) << file;
        continue;
      }
      struct Probe {
        std::int64_t utc;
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
  EXPECT_EQ(checked, 11);
}

TEST(TimeZoneList, DefaultsAndLookups) {
  TTimeZoneList l;
  ASSERT_EQ(l.Count(), 4);
  EXPECT_EQ(l.Strings(3), "UTC##UTC");
  EXPECT_EQ(l.localtimeObj(), l.GetTz(0));
  EXPECT_EQ(l.localtime(), "EET+2EEST+1,M3.5.0/03:00:00,M10.5.0/04:00:00");
  struct Case {
    const char* name;
    int index;
  } cases[] = {{"Tallinn,Estonia", 0}, {"tallinn,estonia", -1}, {"Tallinn, Estonia", 0}, {" Helsinki , Finland", 1},
               {"LOCALTIME", 0},       {"localtime", 0},         {"UTC", 3},              {"Nowhere", -1}};
  for (const auto& c : cases) EXPECT_EQ(l.IndexOf(c.name), c.index) << c.name;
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
  EXPECT_EQ(l.localtimeObj(), l.GetTz(0));

  l.SetbyName("UTC", "GMT");
  EXPECT_EQ(l.Strings(1), "UTC##GMT");
  l.SetbyName("Tokyo,Japan", "JST+9");
  ASSERT_EQ(l.Count(), 3);
  EXPECT_EQ(l.Strings(2), "Tokyo,Japan##JST+9");

  l.AddNotFound("Tokyo#Japan##JST+9##JST+10");
  EXPECT_EQ(l.GetbyName("Tokyo,Japan"), "JST+10");
  l.AddNotFound("Oslo#Norway##CET+1CEST+1#M3.5.0/02:00:00#M10.5.0/03:00:00");
  EXPECT_EQ(l.Count(), 4);
  EXPECT_EQ(l.GetbyName("Oslo,Norway"), "CET+1CEST+1,M3.5.0/02:00:00,M10.5.0/03:00:00");
  l.AddNotFound("no zone here");
  EXPECT_EQ(l.Count(), 4);

  l.Setlocaltime("EET+2");
  EXPECT_EQ(l.GetbyName("Riga,Latvia"), "EET+2");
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
  l.SetlocaltimeObj(nullptr);
  EXPECT_EQ(l.localtimeObj(), l.GetbyNameObj("Kyiv,Ukraine"));
}

TEST(TimeZoneList, LocaltimeOnAnEmptyListAndRenames) {
  TTimeZoneList l;
  l.Clear();
  l.Setlocaltime("UTC");
  ASSERT_EQ(l.Count(), 1);
  EXPECT_EQ(l.GetTz(0)->name(), "localtime");
  EXPECT_EQ(l.localtimeObj(), l.GetTz(0));

  l.initDef();
  TZ z;
  z.Setname("Vilnius,Lithuania");
  z.Setstr("EET+2EEST+1,M3.5.0/03:00:00,M10.5.0/04:00:00");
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
  l.ReplaceOrAdd("Nowhere", z);
  EXPECT_EQ(l.Count(), 5);
}

}  // namespace
}  // namespace gw
