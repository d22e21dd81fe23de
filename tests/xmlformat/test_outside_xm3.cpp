// A configuration from its XML alone, tried from outside: values near the limits of their
// fields, and hand-edited values the fields cannot hold.
#include <gtest/gtest.h>

#include "gw_error.h"
#include "xml_fixture.h"
#include "setup_dataLists.h"

namespace {

using namespace gw;
using namespace gw::test;

// One IEC 101 master port with one device, built, written and read back from the XML alone.
struct AloneTrip {
  XmlConf from{"VU6", 1};
  XmlConf back{"VU6", 0};
  AloneTrip() {
    from.P(0).SetProtocol(1);
    from.AddDev(0).SetloDevLINKaddr(1);
  }
  std::string Text() {
    from.Build();
    return from.xml.XMLText();
  }
  void Read(const std::string& text) {
    back.xml.LoadST(text);
    back.xml.CreateConfFromXML();
  }
};

// Delays and timeouts above 2^31 ms are taken by CSV and written to the XML: the XML alone
// reads them back as written instead of 0.
TEST(OutsideXmlAlone, PortTimesAbove31BitsComeBack) {
  const struct {
    const char* what;
    std::uint32_t& (*field)(Port&);
    std::uint32_t value;
  } cases[] = {
      {"CommunicationDelay", [](Port& p) -> std::uint32_t& { return p.pollDelay.val; }, 3000000000u},
      {"PollingTimeout", [](Port& p) -> std::uint32_t& { return p.queryTimeout.val; }, 2500000000u},
      {"TimeoutRemoveTime", [](Port& p) -> std::uint32_t& { return p.disableTimeout.val; }, 4294967295u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AloneTrip t;
    c.field(t.from.P(0)) = c.value;
    const std::string text = t.Text();
    ASSERT_NE(text.find(std::to_string(c.value)), std::string::npos) << "written";
    t.Read(text);
    ASSERT_EQ(t.back.doc->PortCount(), 1);
    EXPECT_EQ(c.field(t.back.P(0)), c.value);
  }
}

// A hand-edited link address above 65535 must not turn into another valid address
// (70000 became 4464, 70000 - 65536, without a word): it is refused naming the value.
TEST(OutsideXmlAlone, LinkAddressAbove16BitsIsNotWrapped) {
  const struct {
    const char* text;
    bool taken;
    std::uint16_t address;
  } cases[] = {{"65535", true, 65535}, {"0", true, 0}, {"70000", false, 0}, {"-1", false, 0},
               {"99999999999999999999", false, 0},
               // Nor does text that is no decimal number become address 0; no text at all is 0.
               {"abc", false, 0}, {"0x10", false, 0}, {"", true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    AloneTrip t;
    std::string text = t.Text();
    const std::string from = "<LinkAddress>1</LinkAddress>";
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, from.size(), std::string("<LinkAddress>") + c.text + "</LinkAddress>");
    if (c.taken) {
      t.Read(text);
      ASSERT_EQ(t.back.doc->DeviceCount(), 1);
      EXPECT_EQ(t.back.doc->DeviceList->Items(0)->loDevLINKaddr(), c.address);
      continue;
    }
    try {
      t.Read(text);
      ADD_FAILURE() << "taken";
    } catch (const EConvertError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("'") + c.text + "'"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("LinkAddress"), std::string::npos) << e.what();
    }
  }
}

// The setup version of the newer products (4, what gwconf --setup-form gives them) comes back
// from the XML alone; it became 0, and a CSV saved from it then says 0.
TEST(OutsideXmlAlone, SetupVersionOfTheNewerProductsComesBack) {
  for (const char* product : {"VU6e", "QBM-C", "QB7", "HLK-CL-S4-N"}) {
    SCOPED_TRACE(product);
    XmlConf from{product, 1};
    const std::uint16_t version = 4;
    from.doc->GeneralConf->SetsetupVer(version);
    from.Build();
    XmlConf back{product, 0};
    back.xml.LoadST(from.xml.XMLText());
    back.xml.CreateConfFromXML();
    EXPECT_EQ(back.doc->GeneralConf->setupVer(), version);
  }
}

// A SPA-bus object's event numbers and channel stand in the attributes of its "Address"; the
// XML alone takes only "index" and leaves the events at their defaults (0 became 65).
TEST(OutsideXmlAlone, SpaBusObjectEventsComeBack) {
  XmlConf from{"VU6", 1};
  from.P(0).SetProtocol(11);
  Device& dev = from.AddDev(0);
  Objekt* o = from.doc->AddObjectsPS(&dev, nullptr, -1, 1);
  ASSERT_NE(o, nullptr);
  o->SetioType(otDI);
  o->SetobjectAddrUp(1);
  o->SetobjectAddrDown(5);
  o->SetComment("spa");
  o->SetonEvNrStr("0");
  o->SetoffEvNrStr("3");
  o->SetmedEvNrStr("4");
  o->SeterrEvNrStr("5");
  o->channelNr = 2;
  from.Build();
  const std::string text = from.xml.XMLText();
  ASSERT_NE(text.find("offEvent=\"3\""), std::string::npos) << text.substr(text.find("<Channel"), 2500);
  XmlConf back{"VU6", 0};
  back.xml.LoadST(text);
  back.xml.CreateConfFromXML();
  ASSERT_EQ(back.doc->DeviceCount(), 1);
  const Device& d = *back.doc->DeviceList->Items(0);
  const Objekt* r = nullptr;
  for (std::int32_t i = 0; i < d.objectCount(); ++i)
    if (d.ObjectList().Items(i)->Comment() == "spa") r = d.ObjectList().Items(i);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->onEvNrStr(), "0");
  EXPECT_EQ(r->offEvNrStr(), "3");
  EXPECT_EQ(r->medEvNrStr(), "4");
  EXPECT_EQ(r->errEvNrStr(), "5");
  EXPECT_EQ(r->channelNr, 2);
}

// The comment of a port is its channel's "comment"; an SMS channel, written without a "Port"
// element, came back with a made-up "Port1" instead.
TEST(OutsideXmlAlone, SmsPortKeepsItsComment) {
  const struct {
    const char* what;
    std::uint8_t protocol;
  } cases[] = {{"IEC 101 slave", 0}, {"SMS", 26}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    XmlConf from{"VU6", 1};
    from.P(0).SetProtocol(c.protocol);
    from.P(0).SetComment("north modem");
    from.Build();
    const std::string text = from.xml.XMLText();
    ASSERT_NE(text.find("comment=\"north modem\""), std::string::npos);
    XmlConf back{"VU6", 0};
    back.xml.LoadST(text);
    back.xml.CreateConfFromXML();
    ASSERT_EQ(back.doc->PortCount(), 1);
    EXPECT_EQ(back.P(0).Comment(), "north modem");
  }
}

}  // namespace
