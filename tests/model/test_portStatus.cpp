// The GPS port and the port-status device.
#include <gtest/gtest.h>

#include "doc_fixture.h"
#include "setup_data_pseudo.h"

namespace gw {
namespace {

using test::TestDoc;

TEST(PortStatus, OneObjectPerPortWithAStatusAddress) {
  TestDoc doc;
  doc.AddPortsPS(nullptr, -1, 4);
  doc.GetPrt(0)->statusAddr = 10;
  doc.GetPrt(1)->Protocol = 1;
  doc.GetPrt(1)->statusAddr = 15;  // a polling port has no status object
  doc.GetPrt(2)->Protocol = 2;
  doc.GetPrt(2)->statusAddr = 20;
  doc.PortStatus_update();
  ASSERT_NE(doc.PortStatusDev, nullptr);
  Device* d = doc.PortStatusDev.get();
  EXPECT_TRUE(d->isPortStatusDev());
  ASSERT_EQ(d->objectCount(), 3);
  const std::uint32_t up[] = {0, 10, 20};
  for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(d->ObjectList()[i]->objectAddrUp(), up[i]);
  Objekt* first = d->ObjectList()[1];
  EXPECT_TRUE(first->isPortForbidden(0));
  EXPECT_FALSE(first->isPortForbidden(2));
  EXPECT_EQ(first->Comment(), doc.GetPrt(0)->Comment());
  EXPECT_EQ(doc.GetPrt(0)->statusObj, first);
  EXPECT_EQ(doc.GetPrt(0)->statusObjID(), "pst_0");
  EXPECT_EQ(doc.GetPrt(2)->statusObjID(), "pst_2");
  EXPECT_EQ(doc.GetPrt(1)->statusObj, nullptr);
  EXPECT_EQ(doc.GetPrt(1)->statusObjID(), "");
  EXPECT_EQ(doc.DeviceCount(), 0);  // outside a save it stands in no list

  // Repeated updates rebuild rather than pile up; with no status address it goes.
  doc.GetPrt(2)->statusAddr = 0;
  doc.PortStatus_update();
  EXPECT_EQ(doc.PortStatusDev->objectCount(), 2);
  EXPECT_EQ(doc.GetPrt(2)->statusObj, nullptr);
  doc.GetPrt(0)->statusAddr = 0;
  doc.PortStatus_update();
  EXPECT_EQ(doc.PortStatusDev, nullptr);
  EXPECT_EQ(doc.GetPrt(0)->statusObjID(), "");
}

TEST(PortStatus, IntoTheDeviceListAndOut) {
  TestDoc doc;
  doc.AddPortsPS(nullptr, -1, 1);
  doc.AddDevicesPS(nullptr, false, -1, 1);
  doc.GetPrt(0)->statusAddr = 10;
  doc.PortStatus_add();
  ASSERT_EQ(doc.DeviceCount(), 2);
  EXPECT_EQ(doc.GetDev(1), doc.PortStatusDev.get());
  EXPECT_EQ(doc.GetDev(1)->id(), 1);
  doc.PortStatus_remove();
  EXPECT_EQ(doc.DeviceCount(), 1);
  ASSERT_NE(doc.PortStatusDev, nullptr);
  EXPECT_EQ(doc.PortStatusDev->objectCount(), 2);

  // A loaded one, anywhere in the list, becomes the document's; the rest move up.
  doc.AddDevicesPS(nullptr, false, 0, 1);
  Device* loaded = doc.GetDev(0);
  loaded->SetisPortStatusDev(true);
  doc.PortStatus_remove();
  EXPECT_EQ(doc.PortStatusDev.get(), loaded);
  ASSERT_EQ(doc.DeviceCount(), 1);
  EXPECT_EQ(doc.GetDev(0)->id(), 0);
  EXPECT_EQ(loaded->objectCount(), 2);
  EXPECT_EQ(doc.GetPrt(0)->statusObj, loaded->ObjectList()[1]);
  // In the list during a save, clearing the list leaves it to the document.
  doc.PortStatus_add();
  doc.RemoveAllDevices();
  EXPECT_EQ(doc.PortStatusDev.get(), loaded);
}

TEST(PortStatus, GpsPortOfTheProduct) {
  TestDoc doc("VU6");  // RS232 on port 2, RS422 on port 4, the optical input without a port
  doc.AddPortsPS(nullptr, -1, 6);
  struct Case {
    TGWGeneralGPSPort gps;
  } cases[] = {{gw_gpsOptical}, {gw_gpsRS232}, {gw_gpsRS422}, {gw_gpsC1}, {gw_gpsHLKOptical}};
  for (const Case& c : cases) {
    const int i = doc.product()->GetGPSPorts(c.gps);
    Port* p = doc.getGPSPort(c.gps);
    if (i >= 0) EXPECT_EQ(p, doc.GetPrt(i)) << int(c.gps);
    else EXPECT_EQ(p, doc.PortOutOfRange()) << int(c.gps);
  }
  doc.SetErrorOnOutOfRange(true);
  for (const Case& c : cases) {
    if (doc.product()->GetGPSPorts(c.gps) >= 0) continue;
    try {
      doc.getGPSPort(c.gps);
      ADD_FAILURE() << int(c.gps);
    } catch (const ERangeError& e) {
      EXPECT_STREQ(e.what(), "getGPSPort out of range");
    }
  }
}

}  // namespace
}  // namespace gw
