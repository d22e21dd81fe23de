// The built-in I/O channels of the ZRK-A, QBM and VUV devices and their status objects.
#include "xml_fixture.h"
#include "setup_KalvexXMLUtils.h"
#include "setup_data_pseudo.h"
#include "setup_typeDefs.h"
#include "setup_typeDefs_frm.h"
#include "setup_typeDefs_io.h"

namespace gw::test {
namespace {

// Looks only at the direct Channel children and gives a null node when none matches. A null pugi
// node tests false and its lookups read as empty, so a missing channel shows up as a failed
// expectation rather than a crash.
pugi::xml_node ChannelById(pugi::xml_node gw, const char* id) {
  for (pugi::xml_node c : gw.children("Channel"))
    if (std::string(c.attribute("id").value()) == id) return c;
  return {};
}

// Compares the id of each child whatever its element name, so the same lookup serves DI and DO
// elements.
pugi::xml_node ObjectById(pugi::xml_node objs, const std::string& id) {
  for (pugi::xml_node c : objs.children())
    if (id == c.attribute("id").value()) return c;
  return {};
}

// Starts below the given element and goes down through the first Filter child of each level,
// joining the classes with ">". A Filter nested in a Change filter nested in UpdateValue gives
// "UpdateValue>Change>" and then its own class; sibling filters are not visited.
std::string Chain(pugi::xml_node e) {
  std::string s;
  for (pugi::xml_node f = e.child("Filter"); f; f = f.child("Filter"))
    s += (s.empty() ? "" : ">") + std::string(f.attribute("class").value());
  return s;
}

// Every built-in object of ZRK-A without up address.
void Quiet(XmlConf& t) {
  for (std::int32_t i = 0; i < t.doc->zrkA().Count(); ++i) t.doc->zrkA().Items(i)->SetobjectAddrUp(0);
}

// Takes the first match in list order; the object stays in the configuration's list, so changing
// it through the pointer changes what Build writes. Null when the type does not occur.
ObjektZRK* FirstOfType(XmlConf& t, std::uint8_t type) {
  for (std::int32_t i = 0; i < t.doc->zrkA().Count(); ++i)
    if (t.doc->zrkA().Items(i)->objectType() == type) return t.doc->zrkA().Items(i);
  return nullptr;
}

// With every up address at 0 the channel, its Status reference and the DI_A object are still
// written. DI_A stands in the gateway's own Objects, not in those of the built-in device.
TEST(XmlBuiltinIO, ZrkAChannelAndStatusWithoutObjects) {
  XmlConf t("ZRK-A", 1);
  Quiet(t);
  const pugi::xml_node gw = t.Build();
  const pugi::xml_node ch = ChannelById(gw, "chan_65534");
  ASSERT_TRUE(ch) << t.xml.FormattedText();
  EXPECT_EQ(Attrs(ch), "id=chan_65534 comment=GwModule logger=GwModule");
  EXPECT_EQ(ChildNames(ch.child("Port")), "BaudRate,DataBits,StopBits,Name,Parity,FlowControl");
  EXPECT_STREQ(ch.child("Port").child_value("Name"), "5");
  const pugi::xml_node dev = ch.child("Device");
  EXPECT_EQ(Attrs(dev), "id=dev_65534_0 logger=DSP");
  const pugi::xml_node p = dev.child("Protocol");
  EXPECT_EQ(ChildNames(p), "Type,Address,Status");
  EXPECT_EQ(Attrs(p.child("Type")), "SubVersion=0 isMaster=true");
  EXPECT_STREQ(p.child_value("Type"), "GwModule");
  EXPECT_STREQ(p.child("Status").attribute("ref").value(), "DI_A");
  const pugi::xml_node s = ObjectById(gw.child("Objects"), "DI_A");
  ASSERT_TRUE(s);
  EXPECT_EQ(Attrs(s), "type=DI id=DI_A comment=ZRK-A");
  EXPECT_EQ(ChildNames(s), "MxValue,Filter");
  EXPECT_STREQ(s.child("MxValue").child_value("Value"), "2");
  EXPECT_STREQ(s.child("Filter").child("Target").attribute("ref").value(), "DI_A_value");
}

TEST(XmlBuiltinIO, ZrkAInputsWithRelayAndCompanion) {
  struct Case {
    std::uint32_t down, up;
    bool formula;  // one with the input's alarm number
    const char* chain;  // "" without an input element
    bool companion;
  };
  // Down address 3 with up address 20 gives both elements, while 17 with the same up address gives
  // a plain input without relay companion. At up address 0 the input element goes, and the
  // companion stays only if a formula carries the alarm number.
  const Case cases[] = {
      {3, 20, false, "UpdateValue>Change>Proxy>OutputController>Assert>AddToBuffer", true},
      {17, 20, false, "UpdateValue>Change>AddToBuffer", false},
      {3, 0, true, "", true},
      {3, 0, false, "", false},
  };
  for (const Case& c : cases) {
    XmlConf t("ZRK-A", 1);
    Quiet(t);
    ObjektZRK* in = FirstOfType(t, otDI);
    ASSERT_TRUE(in);
    in->SetobjectAddrDown(c.down);
    in->SetobjectAddrUp(c.up);
    if (c.formula) {
      t.doc->AddFormulasPS(nullptr, -1, 1);
      ObjektFrm* f = t.doc->GetFrmObjX(t.doc->FormulaCount() - 1);
      // The formula belongs to the input through equal numbers: alarm number 3 matches down
      // address 3.
      f->alarmNr = static_cast<std::uint8_t>(c.down);
      f->FormulaBlinkLED = true;
    }
    const pugi::xml_node objs = ChannelById(t.Build(), "chan_65534").child("Device").child("Objects");
    // Element ids count from one, the object's id from zero: id 0 gives "DI_r1" and "DO_r1".
    const std::string base = "r" + std::to_string(in->id() + 1);
    const pugi::xml_node e = ObjectById(objs, "DI_" + base);
    EXPECT_EQ(e ? Chain(e) : std::string(), c.chain) << c.down << "/" << c.up;
    const pugi::xml_node d = ObjectById(objs, "DO_" + base);
    EXPECT_EQ(static_cast<bool>(d), c.companion) << c.down << "/" << c.up;
    if (d) {
      EXPECT_EQ(ChildNames(d), c.formula ? "Address,SubType,Buffer,LedBlinking" : "Address,SubType,Buffer");
      EXPECT_STREQ(d.child("Buffer").attribute("id").value(), ("DO_" + base + "_buf").c_str());
      if (c.formula) {
        EXPECT_STREQ(d.child_value("LedBlinking"), "true");
      }
    }
    // Holds for the first case alone. Its Assert filter refers to DI_A_value, the target that the
    // status object DI_A fills, and passes on to the buffer of the DO companion, so both ids must
    // match exactly.
    if (c.chain[0] == 'U' && c.companion) {
      const pugi::xml_node as = e.select_node(".//Filter[@class='Assert']").node();
      EXPECT_STREQ(as.child_value("Ref"), "DI_A_value");
      EXPECT_STREQ(as.child("Filter").child("Target").attribute("ref").value(), ("DO_" + base + "_buf").c_str());
    }
  }
}

// The built-in channel's serial port is also named "5", so both ports compete for the cache key
// "Port_5".
TEST(XmlBuiltinIO, BuiltInPortDoesNotStandForPortFive) {
  XmlConf t("ZRK-A", 5);
  t.P(4).Protocol = 0;
  t.Build();
  std::vector<pugi::xml_node> channels;
  for (pugi::xml_node c : t.xml.mXML().child("Device").children("Channel")) channels.push_back(c);
  t.xml.FillNodeCache(channels);
  const pugi::xml_node p5 = t.xml.CachedNode("Port_5");
  ASSERT_TRUE(p5);
  // The configuration's port 5, not the built-in module's serial port.
  EXPECT_STREQ(p5.attribute("name").value(), "5");
  EXPECT_STRNE(p5.parent().attribute("id").value(), "chan_65534");
}

TEST(XmlBuiltinIO, QbmAndVuvChannels) {
  struct Case {
    const char* code;
    const char* channels;  // the built-in ones, in order
  };
  const Case cases[] = {{"QBM-C", "chan_QBM"}, {"HLK-LB-R4-HH", "chan_VUV"}, {"QB5", ""}, {"QBM-C1-D-M1", ""}};
  for (const Case& c : cases) {
    XmlConf t(c.code, 1);
    const pugi::xml_node gw = t.Build();
    std::string got;
    // Collects the built-in ids in document order and ignores ordinary channels, so an empty
    // result means the product has none.
    for (pugi::xml_node ch : gw.children("Channel")) {
      const std::string id = ch.attribute("id").value();
      if (id == "chan_QBM" || id == "chan_VUV" || id == "chan_65534") got += (got.empty() ? "" : ",") + id;
    }
    EXPECT_EQ(got, c.channels) << c.code;
    if (std::string(c.code) == "HLK-LB-R4-HH") {
      // The status object is always there; the protocol names it only with an up address.
      EXPECT_TRUE(ObjectById(gw.child("Objects"), "DI_SLCIO")) << c.code;
      const pugi::xml_node p = ChannelById(gw, "chan_VUV").child("Device").child("Protocol");
      // The 35 characters end right after "unique=", which leaves the value of that attribute
      // open.
      EXPECT_EQ(Attrs(p).substr(0, 35), "id=prot_SLCIO comment=SLCIO unique=");
      EXPECT_STREQ(p.child_value("Type"), "SLCIO");
    }
    if (std::string(c.code) == "QBM-C") {
      const pugi::xml_node p = ChannelById(gw, "chan_QBM").child("Device").child("Protocol");
      EXPECT_STREQ(p.child_value("Type"), "FTDIBitBang");
      // No built-in object has an up address here: no status reference and no status object.
      EXPECT_FALSE(p.child("Status"));
      EXPECT_FALSE(ObjectById(gw.child("Objects"), "DI_QBMIO"));
    }
  }
}

}  // namespace
}  // namespace gw::test
