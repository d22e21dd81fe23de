// The document frame: channels grouped from the ports, their devices' identifiers, the
// running "unique" numbers, time zones, and the down addresses a build renumbers.
#include "xml_fixture.h"
#include "setup_LinuxConf_timezone.h"
#include "setup_typeDefs.h"
#include "xml_binding.h"

namespace gw::test {
namespace {

// "chan_N[Port...;Device...]" per channel: the port elements by name (or class and ref)
// and the device ids, so a whole frame compares as one text.
std::string Frame(pugi::xml_node gw) {
  std::string s;
  for (pugi::xml_node ch : gw.children("Channel")) {
    // One space parts the channels and one comma the items inside, neither before the first, so a
    // channel without a listed child still reads "chan_N[]" and stays visible in a comparison.
    s += (s.empty() ? "" : " ") + std::string(ch.attribute("id").value()) + "[";
    std::string inner;
    for (pugi::xml_node c : ch.children()) {
      std::string item;
      const std::string n = c.name();
      // Every port form starts with one letter: "V" and the "Ref" for a virtual port, "D" and the
      // bus number for a DALI port, otherwise the first letter of the element, so a TxPort reads
      // "T" and an RxPort "R".
      if (n == "Port" || n == "TxPort" || n == "RxPort") {
        const std::string cls = c.attribute("class").value();
        if (cls == "VirtualPort") item = "V" + std::string(c.child_value("Ref"));
        else if (cls == "DaliPort") item = "D" + std::string(c.child_value("BusNr"));
        else item = n.substr(0, 1) + c.attribute("name").value();
      } else if (n == "Device") {
        item = std::string(c.attribute("id").value()) + "/" + c.child("Protocol").attribute("unique").value();
      } else if (n == "p") {
        item = std::string("p:") + c.attribute("v").value();
      }
      // Children that set no item, such as "Timezone" or "PriorityChannel", drop out here, so a
      // change to them does not disturb the frames expected below.
      if (!item.empty()) inner += (inner.empty() ? "" : ",") + item;
    }
    s += inner + "]";
  }
  return s;
}

// A channel takes the 0-based index of its leading port. In a device id a master device has its
// own port's index first, a slave port the channel's; the second number counts on through the
// channel. Two devices on port index 2 behind one on port index 1 therefore read dev_2_1 and
// dev_2_2.
TEST(XmlChannels, GroupsOfPorts) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> protocols;
    std::vector<std::uint16_t> links;
    const char* mirror;
    const char* transparent;
    std::vector<std::int32_t> devicePorts;
    const char* frame;
  };
  // In "unused device" the idle device uses up position 1 but no "unique" number, so the next one
  // reads dev_0_2/2. In "no protocol leads" the group's leading port has no channel, and its
  // second port and that port's device vanish with it, while port 3 keeps the number chan_2.
  const Case cases[] = {
      {"transparent pair", {18, 1, 18}, {7, 0, 7}, "", "", {}, "chan_0[P1,P3,dev_0_0/1,dev_0_1/2] chan_1[P2]"},
      {"different links", {18, 18}, {7, 8}, "", "", {}, "chan_0[P1,dev_0_0/1] chan_1[P2,dev_1_0/2]"},
      {"mirror group", {0, 1, 1}, {}, "2,3", "", {1, 2, 2}, "chan_0[P1,dev_0_0/1] chan_1[P2,P3,dev_1_0/2,dev_2_1/3,dev_2_2/4]"},
      {"slave ports", {0, 2, 4}, {}, "1..3", "", {}, "chan_0[P1,P2,P3,dev_0_0/1,dev_0_1/2,dev_0_2/3]"},
      {"transparent group",
       {18, 1, 1},
       {3, 0, 0},
       "",
       "1..3",
       {1},
       "chan_0[p:Transparent,P1,V2,V3,dev_1_0/1] chan_1[P2] chan_2[P3]"},
      {"transparent group without devices", {18, 0, 0}, {3, 0, 0}, "", "1..3", {}, "chan_0[p:Transparent,P1,V2,V3] chan_1[P2,dev_1_0/1] chan_2[P3,dev_2_0/2]"},
      {"no protocol leads", {22, 1, 0}, {}, "1,2", "", {1}, "chan_2[P3,dev_2_0/1]"},
      {"SMS port", {26, 1}, {}, "", "", {}, "chan_0[dev_0_0/1] chan_1[P2]"},
      {"DALI port", {37, 0}, {5, 0}, "", "", {}, "chan_0[D4] chan_1[P2,dev_1_0/1]"},
      {"unused device", {1}, {}, "", "", {0, -1, 0}, "chan_0[P1,dev_0_0/1,dev_0_2/2]"},
  };
  for (const Case& c : cases) {
    XmlConf t("QB5", static_cast<std::int32_t>(c.protocols.size()));
    for (std::size_t i = 0; i < c.protocols.size(); ++i) {
      t.P(static_cast<std::int32_t>(i)).Protocol = c.protocols[i];
      // A link list shorter than the protocols leaves the remaining ports at their default link
      // address.
      if (i < c.links.size()) t.P(static_cast<std::int32_t>(i)).portLinkaddress = c.links[i];
    }
    // The group texts count ports from 1, devicePorts from 0: the group "2,3" holds the ports with
    // index 1 and 2.
    t.doc->GeneralConf->SetPortMirroring(c.mirror);
    t.doc->GeneralConf->transparent().Setlist(c.transparent);
    for (const std::int32_t p : c.devicePorts) {
      // -1: a device of the port before it that is not in use.
      if (p < 0) t.AddDev(0, false);
      else t.AddDev(p);
    }
    EXPECT_EQ(Frame(t.Build()), c.frame) << c.name;
    // A member of a transparent group that leads its own channel says it is virtual.
    if (std::string(c.name) == "transparent group") {
      const pugi::xml_node ch1 = t.xml.mXML().child("Device").find_child_by_attribute("Channel", "id", "chan_1");
      EXPECT_EQ(Attrs(ch1.child("Port").child("p")), "n=hw-type v=Virtual");
      EXPECT_EQ(ChildNames(ch1.child("Port")).substr(0, 7), "p,Name,");
    }
  }
}

// Both builds run on the same object and must give the same text; a counter carried over from the
// first build would start the second one at 4.
TEST(XmlChannels, UniqueRestartsWithEveryBuild) {
  XmlConf t("QB5", 2);
  t.P(0).Protocol = 1;
  t.P(1).Protocol = 0;
  t.AddDev(0);
  t.AddDev(0);
  EXPECT_EQ(Frame(t.Build()), "chan_0[P1,dev_0_0/1,dev_0_1/2] chan_1[P2,dev_1_0/3]");
  EXPECT_EQ(Frame(t.Build()), "chan_0[P1,dev_0_0/1,dev_0_1/2] chan_1[P2,dev_1_0/3]");
  const pugi::xml_node p = t.xml.mXML().child("Device").child("Channel").child("Device").child("Protocol");
  EXPECT_EQ(Attrs(p), "id=prot_0_0 comment=Device1 unique=1");
}

// Port 4 is the GPS port and also leads the mirror group "4,5". The GPS use wins, so chan_3 is
// missing, and the port before it keeps its channel.
TEST(XmlChannels, ActiveGpsPortHasNoChannel) {
  XmlConf t("VU6E", 5);
  for (std::int32_t i = 0; i < 5; ++i) t.P(i).Protocol = 1;
  t.doc->GeneralConf->GPSEnabled = 1;
  t.doc->GeneralConf->SetGPSPort(gw_gpsRS422);
  t.doc->GeneralConf->SetPortMirroring("4,5");
  const std::string frame = Frame(t.Build());
  EXPECT_EQ(frame.find("chan_3"), std::string::npos) << frame;
  EXPECT_NE(frame.find("chan_2[P3]"), std::string::npos) << frame;
}

TEST(XmlChannels, ChannelElements) {
  XmlConf t("QB5", 4);
  t.doc->TimeZoneList().SetbyName("Berlin", "CET-1CEST,M3.5.0,M10.5.0/3");
  t.doc->TimeZoneList().SetbyName("localtime", "EET-2");
  t.doc->GeneralConf->DevInitTimeout = 45;
  // Four outcomes: "LocalTime" writes no element because the channel follows the device, an empty
  // name writes an empty element, a listed name writes its rule, and an unknown name is written as
  // it stands.
  const char* zones[] = {"LocalTime", "", "Berlin", "Nowhere"};
  for (std::int32_t i = 0; i < 4; ++i) {
    t.P(i).Protocol = 1;
    t.P(i).TimezoneName = zones[i];
  }
  // The logger name is made from the comment with the dot and the spaces turned into underscores,
  // while the comment attribute keeps the text unchanged.
  t.P(2).SetComment("Line 2.a b");
  const pugi::xml_node gw = t.Build();
  EXPECT_STREQ(gw.child_value("Timezone"), "EET-2");
  const std::vector<pugi::xml_node> ch = Children(gw, "Channel");
  ASSERT_EQ(ch.size(), 4u);
  EXPECT_EQ(ChildNames(ch[0]), "InitializationTimeout,PriorityChannel,Port");
  EXPECT_EQ(ChildNames(ch[1]), "Timezone,InitializationTimeout,PriorityChannel,Port");
  EXPECT_STREQ(ch[1].child_value("Timezone"), "");
  EXPECT_STREQ(ch[2].child_value("Timezone"), "CET-1CEST,M3.5.0,M10.5.0/3");
  EXPECT_STREQ(ch[3].child_value("Timezone"), "Nowhere");
  EXPECT_EQ(Attrs(ch[2]), "id=chan_2 comment=Line 2.a b logger=Line_2_a_b");
  EXPECT_EQ(Attrs(ch[0].child("InitializationTimeout")), "unit=second");
  EXPECT_STREQ(ch[0].child_value("InitializationTimeout"), "45");
  EXPECT_STREQ(ch[0].child_value("PriorityChannel"), "false");
  // Without a local zone the device's time zone is empty.
  XmlConf u("QB5", 1);
  u.doc->TimeZoneList().Clear();
  EXPECT_STREQ(u.Build().child_value("Timezone"), "");
}

// ZXT, PriSec and Config are present just while there is something to write for them; the second
// half takes all three away and the rest must keep its order.
TEST(XmlChannels, SectionOrderOfTheGatewayDevice) {
  XmlConf t("QB5", 1);
  t.P(0).Protocol = 1;
  t.doc->prisec.mode = psm_pri;
  t.doc->appConfig->AddOrSetValue("k", "v");
  EXPECT_EQ(ChildNames(t.Build()), "ZXT,PriSec,Config,Timezone,Channel,Interfaces");
  t.xml.SetIncludeZXTSection(false);
  t.doc->prisec.Default();
  t.doc->appConfig->Clear();
  EXPECT_EQ(ChildNames(t.Build()), "Timezone,Channel,Interfaces");
  EXPECT_EQ(Attrs(t.xml.mXML()), "device=Gateway");
}

// The build writes the new addresses back into the document's objects. The addresses start out
// falling, 90, 89, 88, so numbering by address instead of by list position would give the reverse
// result.
TEST(XmlChannels, ClientObjectsAreNumberedInListOrder) {
  XmlConf t("QB5", 1);
  t.P(0).Protocol = 13;
  Device& d = t.AddDev(0);
  t.doc->AddObjectsPS(&d, nullptr, -1, 3);
  const std::int32_t n = d.ObjectList().Count();
  ASSERT_GE(n, 3);
  for (std::int32_t j = 0; j < n; ++j) d.ObjectList().Items(j)->SetobjectAddrDown(static_cast<std::uint32_t>(90 - j));
  t.Build();
  for (std::int32_t j = 0; j < n; ++j)
    EXPECT_EQ(d.ObjectList().Items(j)->GetobjectAddrDown(), static_cast<std::uint32_t>(j + 1)) << j;
}

TEST(XmlChannels, CommentXmlCannotHoldFailsTheBuild) {
  XmlConf t("QB5", 1);
  // The hex escape ends at the "n", which is no hex digit, so the text holds the single character
  // U+0002 as its fourth byte, and the message counts bytes from 1.
  t.P(0).SetComment(std::string("bad\x02name"));
  try {
    t.xml.CreateXml();
    ADD_FAILURE() << "no error";
  } catch (const EXMLValueError& e) {
    EXPECT_EQ(std::string(e.what()),
              "The attribute \"comment\" of the XML element \"Channel\" id=\"chan_0\" cannot hold the text: "
              "the character U+0002, which XML does not allow (at byte 4)");
  }
  // The exception must not leave the save depth raised, or the document would still count as being
  // saved.
  EXPECT_EQ(t.doc->SaveDepth(), 0);
}

}  // namespace
}  // namespace gw::test

namespace gw::test {
namespace {

// For sub-version 3 the function number goes into the low byte and the information number into the
// next one: 5 and 7 give 5 + 7 * 256 = 1797. The start value 1 differs from that, so the rewrite
// shows.
TEST(XmlChannels, Iec103ObjectsTakeTheirFunctionAndInformationNumbers) {
  XmlConf t("QB5", 1);
  t.P(0).Protocol = 1;
  Device& d = t.AddDev(0);
  d.ProtocolSubVersion().SetSubVerProto1(3);
  ASSERT_EQ(d.ProtocolSubVersionNr(), 3);
  Objekt* o = t.doc->AddObjectsPS(&d, nullptr, -1, 1);
  o->SetobjectType(0);
  o->fnCode = 5;
  o->infoCode = 7;
  o->SetobjectAddrDown(1);
  t.Build();
  EXPECT_EQ(o->GetobjectAddrDown(), 5u | (7u << 8));
  // Another sub-version keeps its address.
  d.ProtocolSubVersion().SetSubVerProto1(1);
  // The first build left 1797 in the object, so the address is set again before the sub-version
  // that must not touch it.
  o->SetobjectAddrDown(1);
  t.Build();
  EXPECT_EQ(o->GetobjectAddrDown(), 1u);
}

// The comment "QBMIO" has to match as a whole: "QBMIO2" stays idle. The closing bracket in the
// expected text also shows that no second device follows in the channel.
TEST(XmlChannels, BuiltInDeviceOfTheHlgIsTakenIntoUse) {
  XmlConf t("HLK-BL-S4-D", 1);
  t.P(0).Protocol = 1;
  Device& io = t.AddDev(0, false);
  io.SetComment("QBMIO");
  Device& other = t.AddDev(0, false);
  other.SetComment("QBMIO2");
  const std::string frame = Frame(t.Build());
  EXPECT_TRUE(io.InUse());
  EXPECT_FALSE(other.InUse());
  EXPECT_NE(frame.find("chan_0[P1,dev_0_0/1]"), std::string::npos) << frame;
}

}  // namespace
}  // namespace gw::test
