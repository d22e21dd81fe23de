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
    EXPECT_EQ(p, i >= 0 ? doc.GetPrt(i) : doc.PortOutOfRange()) << int(c.gps);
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

namespace gw {
namespace {

using test::TestDoc;

std::vector<std::int32_t> Groups(TGWSetupBaseData& doc, std::int32_t (Port::*get)() const) {
  std::vector<std::int32_t> r;
  for (Port* p : *doc.PortList) r.push_back((p->*get)());
  return r;
}

TEST(PortGroups, GroupIndexesFromTheGeneralSettings) {
  struct Case {
    const char* what;
    const char* mirror;
    const char* trans;
    const char* transparent;
    std::vector<std::int32_t> inMirror, inTrans, inTransparent;
  };
  const Case cases[] = {
      {"ports 2 and 5 redundant", "2,5", "", "", {-1, 1, -1, -1, 1, -1}, {-1, -1, -1, -1, -1, -1},
       {-1, -1, -1, -1, -1, -1}},
      {"two mirror groups and a translation pair", "1..2\r\n4,6", "3,5", "", {0, 0, -1, 3, -1, 3},
       {-1, -1, 2, -1, 2, -1}, {-1, -1, -1, -1, -1, -1}},
      {"transparent group named by its protocol 18 port", "", "", "1,3,4", {-1, -1, -1, -1, -1, -1},
       {-1, -1, -1, -1, -1, -1}, {2, -1, 2, 2, -1, -1}},
      {"transparent group without a protocol 18 port", "", "", "1,2", {-1, -1, -1, -1, -1, -1},
       {-1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1}},
      {"a range naming port 9 of 6", "9", "", "", {-1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1},
       {-1, -1, -1, -1, -1, -1}},
      // "all" starts at 0, so its group value is -1; it must not walk every number.
      {"every number at once", "all", "", "", {-1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1},
       {-1, -1, -1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    TestDoc doc;
    doc.AddPortsPS(nullptr, -1, 6);
    doc.GetPrt(2)->Protocol = 18;
    doc.GetPrt(3)->SetinMirrorGroup(5);  // an old value goes
    doc.GeneralConf->SetPortMirroring(c.mirror);
    doc.GeneralConf->SetDirectProtoTrans(c.trans);
    doc.GeneralConf->transparent().Setlist(c.transparent);
    doc.PortGroupsFromGeneral();
    EXPECT_EQ(Groups(doc, &Port::inMirrorGroup), c.inMirror) << c.what;
    EXPECT_EQ(Groups(doc, &Port::inTranslationGroup), c.inTrans) << c.what;
    EXPECT_EQ(Groups(doc, &Port::inTransparentGroup), c.inTransparent) << c.what;
    EXPECT_EQ(doc.PortOutOfRange()->inMirrorGroup(), -1) << c.what;
    EXPECT_EQ(doc.VirtualPort()->inMirrorGroup(), -1) << c.what;
  }
  TestDoc doc;
  doc.AddPortsPS(nullptr, -1, 6);
  doc.GeneralConf->SetPortMirroring("2,5");
  EXPECT_EQ(doc.isRedundantPort(4), 1);
  EXPECT_EQ(doc.isRedundantPort(0), -1);
  EXPECT_EQ(doc.FirstRedundantPort(0), 0);
  EXPECT_EQ(doc.FirstRedundantPort(4), 1);
  EXPECT_EQ(doc.isInRedundantPortGroup(1), 0);
  EXPECT_EQ(doc.isInRedundantPortGroup(2), -1);
  EXPECT_EQ(doc.isInRedundantPortGroupIR(2), nullptr);
  ASSERT_NE(doc.isInRedundantPortGroupIR(4), nullptr);
  EXPECT_EQ(doc.isInRedundantPortGroupIR(4)->rangeString(), "2,5");
}

// The pseudo ports past the last port are reached by the groups too.
TEST(PortGroups, PseudoPortsTakePartInGroups) {
  TestDoc doc("QBM-C1-D-M1");
  doc.GeneralConf->GPRSModem_enabled = true;
  doc.AddPortsPS(nullptr, -1, 2);
  doc.GeneralConf->SetDirectProtoTrans("2,4");  // port 2 and the QBM I/O after the modem
  doc.PortGroupsFromGeneral();
  EXPECT_EQ(doc.qbmio0->prt()->inTranslationGroup(), 1);
  EXPECT_EQ(doc.gprs->prt()->inTranslationGroup(), -1);
  doc.GeneralConf->SetDirectProtoTrans("");
  doc.PortGroupsFromGeneral();
  EXPECT_EQ(doc.qbmio0->prt()->inTranslationGroup(), -1);
}

TEST(PortGroups, TranslationPairs) {
  TestDoc doc;
  doc.AddPortsPS(nullptr, -1, 3);
  doc.GetPrt(0)->Protocol = 1;  // side A
  doc.GetPrt(1)->SetupProtocolSubVersion(4);  // side B: IEC 104 up
  doc.GetPrt(2)->SetupProtocolSubVersion(2);
  EXPECT_TRUE(doc.isValidTranslationPair(doc.GetPrt(0), doc.GetPrt(1)));
  EXPECT_FALSE(doc.isValidTranslationPair(doc.GetPrt(0), doc.GetPrt(2)));
  EXPECT_FALSE(doc.isValidTranslationPair(doc.GetPrt(1), doc.GetPrt(1)));
}

// Past the real ports FindPrt answers with the modem's or the built-in I/O's port: the
// GPS choice never takes one of those (the next save would write a second one).
TEST(PortGroups, OnlyARealPortIsTheGpsPort) {
  for (const bool modem : {false, true}) {
    SCOPED_TRACE(modem ? "modem on" : "modem off");
    TestDoc doc("QBM-C1-D-M1");  // GPS on C1, the first port
    doc.GeneralConf->GPRSModem_enabled = modem;
    ASSERT_EQ(doc.PortCount(), 0);
    const std::int32_t qbmioProtocol = doc.qbmio0->prt()->Protocol;
    const std::int32_t modemProtocol = doc.gprs->prt()->Protocol;
    doc.GeneralConf->GPSEnabled = 1;
    doc.GeneralConf->SetGPSPort(gw_gpsC1);
    EXPECT_EQ(doc.getActiveGPSPort(), nullptr);
    doc.convertGPSPort();
    doc.setGPSPort(true, gw_gpsC1);
    EXPECT_EQ(doc.qbmio0->prt()->Protocol, qbmioProtocol);
    EXPECT_EQ(doc.gprs->prt()->Protocol, modemProtocol);
    EXPECT_FALSE(doc.isConfiguredAsGPSPort(doc.qbmio0->prt()));
    EXPECT_FALSE(doc.isConfiguredAsGPSPort(doc.gprs->prt()));
    // A real first port is the GPS port.
    doc.AddPortsPS(nullptr, -1, 1);
    doc.convertGPSPort();
    EXPECT_EQ(doc.getActiveGPSPort(), doc.GetPrt(0));
    EXPECT_EQ(doc.GetPrt(0)->Protocol, 31);
  }
}

TEST(PortGroups, GpsChoicesAndTheGpsPort) {
  struct Name {
    const char* code;
    TGWGeneralGPSPort gps;
    const char* name;
  } names[] = {
      {"QBM-C", gw_gpsC1, "C1"},          {"ZRK-A", gw_gpsC1, "-"},         {"ZRK-A", gw_gpsOptical, "C1"},
      {"VU6", gw_gpsHLKOptical, ""},      {"VU6", gw_gpsRS232, "3-RS232"},  {"HLK-CL-S4-N", gw_gpsRS422, "C4-RS485"},
      {"VU6e", gw_gpsHLKOptical, "C4"},   {"QB5", gw_gpsRS422, "5-RS422"},
  };
  for (const Name& n : names) EXPECT_EQ(TestDoc(n.code).getGPSPortName(n.gps), n.name) << n.code;

  TestDoc doc("VU6");  // RS232 on port 2, RS422 on port 4
  doc.AddPortsPS(nullptr, -1, 6);
  doc.GetPrt(2)->Protocol = 3;
  doc.GetPrt(2)->baudRate = 2;
  doc.setGPSPort(true, gw_gpsRS232);
  EXPECT_EQ(doc.getActiveGPSPort(), doc.GetPrt(2));
  EXPECT_EQ(doc.GetPrt(2)->Protocol, 31);
  EXPECT_TRUE(doc.isConfiguredAsGPSPort(doc.GetPrt(2)));
  EXPECT_FALSE(doc.isConfiguredAsGPSPort(doc.GetPrt(4)));
  EXPECT_FALSE(doc.isConfiguredAsGPSPort(doc.VirtualPort()));
  // Moving the choice returns the former port to the default port's settings.
  doc.setGPSPort(true, gw_gpsRS422);
  EXPECT_EQ(doc.GetPrt(2)->Protocol, doc.defaultPort()->Protocol);
  EXPECT_EQ(doc.GetPrt(2)->baudRate, doc.defaultPort()->baudRate);
  EXPECT_EQ(doc.GetPrt(4)->Protocol, 31);
  doc.setGPSPort(false, gw_gpsOptical);
  EXPECT_EQ(doc.getActiveGPSPort(), nullptr);
  for (Port* p : *doc.PortList) EXPECT_NE(p->Protocol, 31);
  EXPECT_FALSE(doc.isConfiguredAsGPSPort(doc.GetPrt(4)));
  // The optical input has no port; after a load the chosen port takes protocol 31.
  doc.GeneralConf->GPSEnabled = 1;
  doc.GeneralConf->SetGPSPort(gw_gpsOptical);
  EXPECT_EQ(doc.getActiveGPSPort(), nullptr);
  doc.GeneralConf->SetGPSPort(gw_gpsRS232);
  doc.convertGPSPort();
  EXPECT_EQ(doc.GetPrt(2)->Protocol, 31);
}

TEST(PortGroups, TimeZoneMarks) {
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {{"LocalTime", true}, {"Helsinki,Finland", true}, {"EET-2EEST,M3.5.0/3,M10.5.0/4", true},
               {"UTC", true}, {"no zone at all", false}, {"", false}};
  TestDoc doc;
  doc.AddPortsPS(nullptr, -1, static_cast<std::int32_t>(std::size(cases)));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    doc.GetPrt(static_cast<std::int32_t>(i))->TimezoneName = cases[i].name;
    doc.GetPrt(static_cast<std::int32_t>(i))->TZ_OK = !cases[i].ok;
  }
  doc.RefreshPortTzOK();
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(doc.GetPrt(static_cast<std::int32_t>(i))->TZ_OK, cases[i].ok) << cases[i].name;
}

}  // namespace
}  // namespace gw
