// Tried from outside: zone names the zone editor takes, through a CSV save and load.
#include <gtest/gtest.h>

#include "csv_section_trip.h"
#include "setup_LinuxConf_timezone.h"

namespace gw {
namespace {

using test::CSVSectionTrip;

// A name the zone editor stores ("#" in it) reads back as it was written, with its rule,
// and as the local zone too; or the list refuses it up front.
TEST(CSVZoneNamesOutside, ANameWithAHashReadsBackAsWritten) {
  for (const char* name : {"Plant #2", "Zone#", "A#B,C"}) {
    SCOPED_TRACE(name);
    CSVSectionTrip t("VU6");
    TTimeZoneList& src = t.src.doc->TimeZoneList();
    if (!src.SetbyName(name, "PET-5")) continue;  // refused up front: fine
    src.SetlocaltimeObj(src.GetbyNameObj(name));
    ASSERT_NE(src.localtimeObj(), nullptr);
    t.Run();
    const TTimeZoneList& dst = t.dst.doc->TimeZoneList();
    EXPECT_EQ(dst.GetbyName(name), "PET-5");
    EXPECT_EQ(dst.Count(), src.Count());
    ASSERT_NE(dst.localtimeObj(), nullptr);
    EXPECT_EQ(dst.localtimeObj()->name(), name);
  }
}

}  // namespace
}  // namespace gw
