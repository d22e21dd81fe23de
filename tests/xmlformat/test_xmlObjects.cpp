// Object elements, their filter chains and detail children.
#include "xml_fixture.h"
#include "setup_KalvexXMLUtils.h"
#include "setup_typeDefs.h"
#include "setup_typeDefs_frm.h"
#include "setup_typeDefs_io.h"

namespace gw::test {
namespace {

// Object ids count up from 1 in the order of the calls, because 0 is the device's status object:
// the first DI added to device 0 is DI_0_1, the next DI_0_2. The expected ids in the tests rest on
// this order, so putting a call in between renumbers those after it. Further fields are set
// through the returned reference before Build().
Objekt& AddObj(XmlConf& t, Device& d, std::uint8_t type, std::uint32_t up, std::uint32_t down) {
  Objekt* o = t.doc->AddObjectsPS(&d, nullptr, -1, 1);
  o->SetioType(type);
  o->SetobjectAddrUp(up);
  o->SetobjectAddrDown(down);
  return *o;
}

// The search is relative to root and returns the first match in document order. Passing a device
// instead of the gateway limits it to that device's objects. No match gives an empty node, which
// tests as false and yields empty texts, so callers can chain calls on it.
pugi::xml_node ObjectById(pugi::xml_node root, const std::string& id) {
  for (pugi::xpath_node n : root.select_nodes(".//Objects/*"))
    if (id == n.node().attribute("id").value()) return n.node();
  return {};
}

// Finds devices that stand directly under a Channel. An unknown id gives an empty node, and
// child("Objects") on that is empty too.
pugi::xml_node DeviceById(pugi::xml_node gw, const std::string& id) {
  for (pugi::xpath_node n : gw.select_nodes(".//Channel/Device"))
    if (id == n.node().attribute("id").value()) return n.node();
  return {};
}

// The classes of a filter chain from an element down its first branch: "A>B>C".
std::string Chain(pugi::xml_node e) {
  std::string s;
  // The class of e itself is left out, and further branches at any level are not seen. A Proxy's
  // second branch therefore has to be passed in on its own.
  for (pugi::xml_node f = e.child("Filter"); f; f = f.child("Filter"))
    s += (s.empty() ? "" : ">") + std::string(f.attribute("class").value());
  return s;
}

TEST(XmlObjects, DownAddressGroupIsOneElement) {
  // Objects 1 and 2 share down address 10 and form one element, which takes the id of the first.
  // Object 3 has that address too but no up address, so it adds no value. Object 4 is alone on 11.
  XmlConf t("QB5", 1);
  t.P(0).Protocol = 5;
  Device& d = t.AddDev(0);
  AddObj(t, d, otDI, 5, 10);
  AddObj(t, d, otDI, 7, 10);
  AddObj(t, d, otDI, 0, 10);  // no up address: no element, no member
  AddObj(t, d, otDI, 8, 11);
  const pugi::xml_node gw = t.Build();
  const pugi::xml_node objs = DeviceById(gw, "dev_0_0").child("Objects");
  std::string ids;
  for (pugi::xml_node o : objs.children("Object")) ids += (ids.empty() ? "" : ",") + std::string(o.attribute("id").value());
  EXPECT_EQ(ids, "DI_0_1,DI_0_4");
  const pugi::xml_node g = ObjectById(gw, "DI_0_1");
  std::string mx;
  for (pugi::xml_node m : g.children("MxValue")) mx += (mx.empty() ? "" : ",") + std::string(m.attribute("id").value());
  EXPECT_EQ(mx, "DI_0_1_value,DI_0_2_value");
  const pugi::xml_node proxy = g.child("Filter");
  EXPECT_EQ(Attrs(proxy), "class=Proxy");
  const std::vector<pugi::xml_node> branches = Children(proxy, "Filter");
  ASSERT_EQ(branches.size(), 2U);
  EXPECT_EQ(Attrs(branches[0].child("Target")), "ref=DI_0_1_value");
  EXPECT_EQ(Attrs(branches[1].child("Target")), "ref=DI_0_2_value");
  // The branch passed in is itself a filter, so the text begins one step later than the lone
  // object's chain below.
  EXPECT_EQ(Chain(branches[0]), "Change>AddToBuffer");
  // A lone object has no Proxy.
  EXPECT_EQ(Chain(ObjectById(gw, "DI_0_4")), "UpdateValue>Change>AddToBuffer");
  // The status object stands with the gateway.
  EXPECT_EQ(std::string(ObjectById(gw, "DI_0_0").parent().parent().attribute("id").value()), "Gateway");
  EXPECT_FALSE(ObjectById(gw, "DI_0_3"));
}

// Which objects of a device share an element: the same type and down address; on
// Modbus the same Modbus address, whatever the down address.
TEST(XmlObjects, DownAddressGroupsByProtocol) {
  struct Case {
    const char* name;
    std::uint8_t protocol;
    std::uint8_t type2;
    std::uint32_t down2, modbus2;  // of the second object; the first has 10 and 10
    std::size_t elements;          // of the three objects
  };
  // The third object has addresses of its own and counts as one element in every row. So 2 means
  // that the first two objects were merged, and 3 that they were kept apart.
  const Case cases[] = {
      {"DNP3, same type", 5, otDI, 10, 10, 2},
      {"DNP3, another type", 5, otAI, 10, 10, 3},
      {"DNP3, another down address", 5, otDI, 12, 10, 3},
      {"Modbus, same address", 3, otDI, 10, 10, 2},
      {"Modbus, another Modbus address", 3, otDI, 10, 12, 3},
      {"Modbus, same Modbus address", 3, otDI, 12, 10, 2},
  };
  for (const Case& c : cases) {
    XmlConf t("QB5", 1);
    t.P(0).Protocol = c.protocol;
    Device& d = t.AddDev(0);
    // Down address and Modbus address are set separately, so that a row can change one and keep
    // the other.
    auto add = [&](std::uint8_t type, std::uint32_t up, std::uint32_t down, std::uint32_t modbus) {
      AddObj(t, d, type, up, down).SetModbusAddrDown(modbus);
    };
    add(otDI, 5, 10, 10);
    add(c.type2, 6, c.down2, c.modbus2);
    add(otDI, 7, 11, 11);
    const pugi::xml_node objs = DeviceById(t.Build(), "dev_0_0").child("Objects");
    EXPECT_EQ(Children(objs, "Object").size(), c.elements) << c.name;
  }
}

TEST(XmlObjects, WhichObjectsGetAnElement) {
  XmlConf t("QB5", 1);
  t.P(0).Protocol = 5;
  Device& d = t.AddDev(0);
  // An output without an up address is still written when ifr is 1; object 2 is the same but for
  // ifr and its down address, and is left out.
  AddObj(t, d, otDO, 0, 1).Setifr(1);  // 1: written
  AddObj(t, d, otDO, 0, 2);            // 2: no
  AddObj(t, d, otAI, 0, 3);            // 3: no
  // This one has an up address, so it is its type that keeps it out.
  AddObj(t, d, otTX, 9, 4);            // 4: no
  // Not in use: neither its object DI_1_1 nor its status object DI_1_0 may appear. It still takes
  // device number 1, which makes the virtual device number 2.
  Device& idle = t.AddDev(0, false);
  AddObj(t, idle, otDI, 5, 5);
  Device& v = t.AddDev(102);
  AddObj(t, v, otDO, 6, 6);  // virtual output: no element
  AddObj(t, v, otDI, 7, 7);
  const pugi::xml_node gw = t.Build();
  EXPECT_TRUE(ObjectById(gw, "DO_0_1"));
  for (const char* id : {"DO_0_2", "AI_0_3", "TX_0_4", "DI_1_1", "DI_1_0", "DO_2_1"}) EXPECT_FALSE(ObjectById(gw, id)) << id;
  // The virtual device's input stands with the gateway; its status object nowhere.
  EXPECT_EQ(std::string(ObjectById(gw, "DI_2_2").parent().parent().attribute("id").value()), "Gateway");
  EXPECT_FALSE(ObjectById(gw, "DI_2_0"));
}

TEST(XmlObjects, Attributes) {
  struct Case {
    std::int32_t posInBin;
    const char* comment;
    const char* attrs;
  };
  // A PosInBin of -1 means no old id, and the attribute is left out. 0 is a valid one and has to
  // be written. The comment attribute stays even when it is empty.
  const Case cases[] = {
      {-1, "", "type=AI id=AI_0_1 comment="},
      {0, "Feeder 1", "type=AI id=AI_0_1 oldId=0 comment=Feeder 1"},
      {17, "", "type=AI id=AI_0_1 oldId=17 comment="},
  };
  for (const Case& c : cases) {
    XmlConf t("QB5", 1);
    t.P(0).Protocol = 5;
    Device& d = t.AddDev(0);
    Objekt& o = AddObj(t, d, otAI, 3, 3);
    o.SetComment(c.comment);
    o.PosInBin = c.posInBin;
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("Object");
    // Called directly rather than through Build(), so that PosInBin keeps the value of the case.
    // The last argument, -1, leaves the id without a leading number; the 4 further down gives
    // AI_4_0_1.
    t.xml.SetObjAttributes(e, &o, -1);
    EXPECT_EQ(Attrs(e), c.attrs);
    pugi::xml_node u = doc.append_child("Object");
    t.xml.SetObjAttributes(u, &o, 4);
    EXPECT_EQ(std::string(u.attribute("id").value()), "AI_4_0_1");
  }
  // bitIndex only for a Modbus DI of down sub-type 2; the built document says oldId too.
  XmlConf t("QB5", 1);
  t.P(0).Protocol = 3;
  Device& d = t.AddDev(0);
  Objekt& o = AddObj(t, d, otDI, 3, 3);
  o.objectSubTypeDown = 2;
  o.index = 6;
  EXPECT_EQ(Attrs(ObjectById(t.Build(), "DI_0_1")), "type=DI bitIndex=6 id=DI_0_1 oldId=1 comment=");
}

TEST(XmlObjects, AddressByProtocol) {
  struct Case {
    const char* name;
    std::uint8_t protocol;
    std::int32_t subVer;
    std::uint8_t type;
    const char* address;  // attributes|text
  };
  // A save resets the fields an object does not use: a SPA-Bus DI's index reads 1.
  const Case cases[] = {
      {"IEC 103", 1, 3, otAI, "fnCode=160 infoNr=92 index=2|"},
      {"IEC 101", 1, 2, otDI, "|300"},
      {"Modbus", 3, -1, otDI, "|300"},
      {"DNP3", 5, -1, otDI, "|300"},
      {"SPA-Bus", 11, 9, otDI, "index=1 onEvent=1 offEvent=65 medEvent=65 errorEvent=65 channelNumber=4 dataType=I-FB|300"},
  };
  for (const Case& c : cases) {
    XmlConf t("QB5", 1);
    t.P(0).Protocol = c.protocol;
    Device& d = t.AddDev(0);
    if (c.protocol == 1) d.ProtocolSubVersion().SetSubVerProto1(c.subVer);
    if (c.protocol == 11) d.ProtocolSubVersion().SetSubVerProto11(c.subVer);
    // Every row gets the same field values, so the expected text shows which of them its protocol
    // writes. IEC 103 takes the function code, info code and index and leaves the text empty,
    // while IEC 101, Modbus and DNP3 write just the down address 300.
    Objekt& o = AddObj(t, d, c.type, 5, 300);
    o.SetobjectAddrDownStr("300");
    o.fnCode = 160;
    o.infoCode = 92;
    o.index = 2;
    o.channelNr = 4;
    o.SetonEvNrStr("1");
    o.fallback = true;
    const pugi::xml_node a = ObjectById(t.Build(), std::string(c.type == otAI ? "AI" : "DI") + "_0_1").child("Address");
    ASSERT_TRUE(a) << c.name;
    EXPECT_EQ(Attrs(a) + "|" + a.child_value(), c.address) << c.name;
  }
  // IEC 103 without index: no "index".
  XmlConf t("QB5", 1);
  t.P(0).Protocol = 1;
  Device& d = t.AddDev(0);
  d.ProtocolSubVersion().SetSubVerProto1(3);
  // An index of 0 counts as none and is left out, but a function code and info number of 0 are
  // still written.
  AddObj(t, d, otAI, 5, 0).index = 0;
  EXPECT_EQ(Attrs(ObjectById(t.Build(), "AI_0_1").child("Address")), "fnCode=0 infoNr=0");
}

TEST(XmlObjects, FlagsAndValues) {
  XmlConf t("QB5", 1);
  t.P(0).Protocol = 5;
  Device& d = t.AddDev(0);
  Objekt& a = AddObj(t, d, otAI, 5, 1);
  a.noFlags = 1;
  a.noCsvLog = true;
  a.GIOff = true;
  a.FilterChange = false;
  AddObj(t, d, otCN, 6, 2);
  const pugi::xml_node gw = t.Build();
  const pugi::xml_node ai = ObjectById(gw, "AI_0_1");
  // The comparison covers the leading 52 characters, which end after "MxValue,". It fixes the
  // order of these children and leaves open what follows them.
  EXPECT_EQ(ChildNames(ai).substr(0, 52), "Address,NoFlags,NoCsvLog,GIOff,FilterChange,MxValue,");
  EXPECT_STREQ(ai.child_value("FilterChange"), "false");
  EXPECT_EQ(ChildNames(ai.child("MxValue")), "Value");
  EXPECT_STREQ(ai.child("MxValue").child_value("Value"), "0");
  const pugi::xml_node cn = ObjectById(gw, "CN_0_2");
  // With the flags left at their defaults, none of the flag elements stands between Address and
  // MxValue.
  EXPECT_EQ(ChildNames(cn).substr(0, 16), "Address,MxValue,");
  EXPECT_EQ(ChildNames(cn.child("MxValue")), "Value,Bitmask");
  EXPECT_EQ(ChildNames(cn.child("MxValue").child("Bitmask")), "Bit,Bit");
  const pugi::xml_node st = ObjectById(gw, "DI_0_0");
  // A status object starts with the value 1, where the analog input above starts with 0.
  EXPECT_STREQ(st.child("MxValue").child_value("Value"), "1");
}

TEST(XmlObjects, UpObjectsOfASlavePort) {
  // Port 0 is the slave that publishes upward, port 1 holds the real device, and port 2 is the
  // setup port. An up object's id puts the slave port's number before the object's own: DI_0_1
  // becomes DI_0_0_1.
  XmlConf t("QB5", 3);
  t.P(0).Protocol = 0;
  t.P(1).Protocol = 1;
  t.P(2).Protocol = 20;
  Device& d = t.AddDev(1);
  AddObj(t, d, otDI, 5, 1);
  AddObj(t, d, otDO, 6, 2);
  const pugi::xml_node gw = t.Build();
  const pugi::xml_node slave = DeviceById(gw, "dev_0_0");
  const pugi::xml_node di = ObjectById(slave, "DI_0_0_1");
  ASSERT_TRUE(di);
  // The address here is the up address 5, not the down address 1.
  EXPECT_STREQ(di.child_value("Address"), "5");
  EXPECT_EQ(Attrs(di.child("Buffer")), "id=DI_0_0_1_buf");
  EXPECT_STREQ(di.child("Buffer").child_value("Depth"), "20");
  // The slave port keeps no value of its own: it refers to the value of the real object, so the
  // element has no children. Having no Filter fits this, as the chain of the real input fills the
  // buffer.
  EXPECT_EQ(Attrs(di.child("MxValue")), "ref=DI_0_1_value");
  EXPECT_FALSE(di.child("MxValue").first_child());
  EXPECT_FALSE(di.child("Filter"));
  const pugi::xml_node dout = ObjectById(slave, "DO_0_0_2");
  ASSERT_TRUE(dout);
  EXPECT_STREQ(dout.child("Buffer").child_value("Depth"), "5");
  // The answer to a command goes back into the same slave port's buffer for that output.
  EXPECT_EQ(Attrs(dout.child("Response").child("Filter")), "class=AddToBuffer");
  EXPECT_EQ(Attrs(dout.child("Response").child("Filter").child("Target")), "ref=DO_0_0_2_buf");
  EXPECT_EQ(Chain(dout), "Assert>UpdateValue>AddToBuffer");
  // The Assert at the head of the chain refers to the status value of the device that the command
  // is meant for.
  EXPECT_STREQ(dout.child("Filter").child_value("Ref"), "DI_0_0_value");
  // The input's chain puts its value into the slave port's buffer of it.
  const pugi::xml_node down = ObjectById(DeviceById(gw, "dev_1_0"), "DI_0_1");
  EXPECT_TRUE(down.select_node(".//Filter[@class='AddToBuffer']/Target[@ref='DI_0_0_1_buf']")) << ChildNames(down);
  // The setup port gets no objects.
  EXPECT_FALSE(DeviceById(gw, "dev_2_0").child("Objects"));
  // A slave port that sends nothing has no "Objects".
  d.SetInUse(false);
  EXPECT_FALSE(DeviceById(t.Build(), "dev_0_0").child("Objects"));
}

TEST(XmlObjects, DebugCommentsNameTheConsumers) {
  XmlConf t("QB5", 2);
  t.P(0).Protocol = 0;
  // The comment text holds a double hyphen on purpose, as XML does not allow one inside a comment.
  t.P(0).SetComment("SCADA--A");
  t.P(1).Protocol = 1;
  AddObj(t, t.AddDev(1), otDI, 5, 1);
  for (const bool debug : {false, true}) {
    t.xml.SetdebugXML(debug);
    const pugi::xml_node f =
        ObjectById(t.Build(), "DI_0_1").select_node(".//Filter[@class='AddToBuffer']").node();
    ASSERT_TRUE(f);
    const pugi::xml_node c = f.first_child();
    if (!debug) {
      // Without debug output the filter starts directly with an element.
      EXPECT_EQ(c.type(), pugi::node_element);
      continue;
    }
    ASSERT_EQ(c.type(), pugi::node_comment);
    // The hyphens are written as character references. XML does not expand these inside a comment,
    // so they are read back literally.
    EXPECT_STREQ(c.value(), " (P0) SCADA&#45;&#45;A, DI_0_0_1_buf ");
  }
}

TEST(XmlObjects, PendingFilterIdOnlyOnTheVirtualPort) {
  XmlConf t("QB5", 1);
  t.P(0).Protocol = 5;
  Device& d = t.AddDev(0);
  AddObj(t, d, otDI, 5, 1);
  Device& v = t.AddDev(102);
  AddObj(t, v, otDI, 7, 8);
  const pugi::xml_node gw = t.Build();
  // The virtual device is number 1, and its input's first filter carries the id.
  EXPECT_EQ(Attrs(ObjectById(gw, "DI_1_1").child("Filter")), "class=UpdateValue id=DI_1_1_filter");
  // A count of 1 over the whole gateway shows that the DNP3 device's input got no filter id.
  EXPECT_EQ(gw.select_nodes(".//Filter[@id]").size(), 1U);
}

// ---------------------------------------------------------------------------------------
// Filters

struct FilterT {
  XmlConf t{"QB5", 1};
  Objekt* o = nullptr;
  pugi::xml_document doc;
  pugi::xml_node cursor;
  explicit FilterT(std::uint8_t type) {
    t.P(0).Protocol = 5;
    Device& d = t.AddDev(0);
    o = &AddObj(t, d, type, 5, 1);
    cursor = doc.append_child("Object");
  }
  // The written filter as "attrs{child(attrs)text ...}", or "-" for none.
  std::string Text(bool written) {
    if (!written) return "-";
    std::string s = Attrs(cursor) + "{";
    for (pugi::xml_node c : cursor.children())
      s += std::string(c.name()) + "(" + Attrs(c) + ")" + c.child_value() + " ";
    return s + "}";
  }
};

TEST(XmlFilters, Normalization) {
  struct Case {
    float lowMin, lowMax;
    const char* text;
  };
  // Equal limits span no range, so no filter is written. The range 0 to 100 is mapped to -1...1,
  // while the two ranges with a LowMin other than 0 go to 0...1. Max is written before Min.
  const Case cases[] = {
      {0, 100, "class=Normalization{To()-1...1 Max()100 Min()0 }"},
      {4, 20, "class=Normalization{To()0...1 Max()20 Min()4 }"},
      {-10, 10.5f, "class=Normalization{To()0...1 Max()10.5 Min()-10 }"},
      {7, 7, "-"},
  };
  for (const Case& c : cases) {
    FilterT f(otAI);
    f.o->LowMin = c.lowMin;
    f.o->LowMax = c.lowMax;
    EXPECT_EQ(f.Text(f.t.xml.AddNormalizationFilter(f.o, f.cursor)), c.text) << c.lowMin << ".." << c.lowMax;
  }
}

TEST(XmlFilters, Scale) {
  struct Case {
    float hiMin, hiMax;
    const char* text;
  };
  // The two limits are not treated alike: a Min of 0 is left out, but a Max of 0 is written when
  // Min is set. No filter results when both are 0.
  const Case cases[] = {
      {0, 0, "-"},
      {-5, 0, "class=Scale{Max()0 Min()-5 }"},
      {0, 10, "class=Scale{Max()10 }"},
      {1.25f, 2.5f, "class=Scale{Max()2.5 Min()1.25 }"},
  };
  for (const Case& c : cases) {
    FilterT f(otAI);
    f.o->HiMin = c.hiMin;
    f.o->HiMax = c.hiMax;
    EXPECT_EQ(f.Text(f.t.xml.AddScaleFilter(f.o, f.cursor)), c.text) << c.hiMin << "/" << c.hiMax;
  }
}

TEST(XmlFilters, Deadbands) {
  struct Case {
    const char* kind;
    std::uint16_t mid;
    std::uint8_t high;
    float hiMin, hiMax;
    std::uint8_t critMin, critMax;
    const char* text;
  };
  // MidDeadBand is held in hundredths, so 150 is written as 1.5, while HighDeadBand and the
  // critical limits are held in halves, so 4 gives 2 and 3 gives 1.5. Absolute looks at
  // MidDeadBand alone and writes nothing for 0 even with HighDeadBand at 4. Legacy still writes a
  // filter then, with db1=0. Scale and Critical appear when their limits are set.
  const Case cases[] = {
      {"Absolute", 0, 4, 0, 0, 0, 0, "-"},
      {"Absolute", 150, 4, 0, 0, 0, 0, "class=Deadband{Type()Absolute Threshold()1.5 }"},
      {"Legacy", 0, 0, 0, 0, 0, 0, "-"},
      {"Legacy", 0, 4, 0, 0, 0, 0, "class=Deadband{Type()Legacy Threshold(db1=0 db2=2) }"},
      {"Legacy", 125, 4, -5, 0, 3, 8,
       "class=Deadband{Type()Legacy Scale(min=-5 max=0) Threshold(db1=1.25 db2=2) Critical(min=1.5 max=4) }"},
  };
  for (const Case& c : cases) {
    FilterT f(otAI);
    f.o->MidDeadBand = c.mid;
    f.o->HighDeadBand = c.high;
    f.o->HiMin = c.hiMin;
    f.o->HiMax = c.hiMax;
    f.o->critMin = c.critMin;
    f.o->critMax = c.critMax;
    EXPECT_EQ(f.Text(f.t.xml.AddDeadbandFilter(f.o, f.cursor, c.kind)), c.text) << c.kind << " " << c.mid;
  }
}

TEST(XmlFilters, InputChains) {
  struct Case {
    std::uint8_t type;
    std::uint8_t invert, subDown;
    bool fallback;
    std::uint16_t mid;
    float lowMax;
    const char* chain;
  };
  // Inversion, Normalization and Fallback come before UpdateValue, Change and Deadband after it.
  // In the second row the Fallback comes from down sub-type 1, since the fallback field is false
  // there; in the third it comes from the field. A MidDeadBand of 150 brings in the Deadband for
  // AI and CN alike.
  const Case cases[] = {
      {otDI, 0, 0, false, 0, 0, "UpdateValue>Change>AddToBuffer"},
      {otDI, 1, 1, false, 0, 0, "Inversion>Fallback>UpdateValue>Change>AddToBuffer"},
      {otAI, 0, 0, true, 150, 100, "Normalization>Fallback>UpdateValue>Change>Deadband>AddToBuffer"},
      {otCN, 0, 0, false, 150, 0, "UpdateValue>Change>Deadband>AddToBuffer"},
      {otCN, 0, 0, false, 0, 0, "UpdateValue>Change>AddToBuffer"},
  };
  for (const Case& c : cases) {
    XmlConf t("QB5", 1);
    t.P(0).Protocol = 5;
    Device& d = t.AddDev(0);
    Objekt& o = AddObj(t, d, c.type, 5, 1);
    o.invertResult = c.invert;
    o.objectSubTypeDown = c.subDown;
    o.fallback = c.fallback;
    o.MidDeadBand = c.mid;
    o.LowMax = c.lowMax;
    const pugi::xml_node gw = t.Build();
    const pugi::xml_node e = DeviceById(gw, "dev_0_0").child("Objects").child("Object");
    EXPECT_EQ(Chain(e), c.chain) << int{c.type};
  }
}

// Commands from above are converted and then buffered; unlike the inputs, these chains have
// neither UpdateValue nor Change. Each output has a buffer of its own, and its chain ends there.
TEST(XmlFilters, OutputChains) {
  XmlConf t("QB5", 1);
  t.P(0).Protocol = 5;
  Device& d = t.AddDev(0);
  Objekt& dout = AddObj(t, d, otDO, 5, 1);
  dout.invertResult = 1;
  Objekt& ao = AddObj(t, d, otAO, 6, 2);
  ao.LowMin = 4;
  ao.LowMax = 20;
  const pugi::xml_node gw = t.Build();
  const pugi::xml_node a = ObjectById(gw, "DO_0_1");
  EXPECT_EQ(ChildNames(a).substr(0, 23), "Address,Buffer,MxValue,");
  EXPECT_EQ(Attrs(a.child("Buffer")), "id=DO_0_1_buf");
  EXPECT_STREQ(a.child("Buffer").child_value("Depth"), "5");
  EXPECT_EQ(Chain(a), "Inversion>AddToBuffer");
  EXPECT_EQ(Chain(ObjectById(gw, "AO_0_2")), "Normalization>AddToBuffer");
  EXPECT_TRUE(ObjectById(gw, "AO_0_2").select_node(".//Filter[@class='AddToBuffer']/Target[@ref='AO_0_2_buf']"));
}

// A virtual command sent upward: one branch per VHP-ready input sharing its down
// address and one to the input it maps to, under a Proxy that takes the filter id. An
// input of a real device heads no chain with a filter id: it is named by value only.
TEST(XmlFilters, VirtualUpOutputBranches) {
  // Both runs have the same ports and devices and differ in where the mapped input stands. On the
  // virtual device it is that device's third object, AI_1_3; on the real one it is the first,
  // AI_0_1.
  for (const bool mappedOnVirtual : {true, false}) {
    XmlConf t("VU6-e0112-L1XX-C0", 2);
    t.P(0).Protocol = 0;
    t.P(1).Protocol = 5;
    Device& m = t.AddDev(1);
    Device& v = t.AddDev(102);
    // Down address 50 is shared with the command added next, which is what ties the two together.
    Objekt& ai = AddObj(t, v, otAI, 31, 50);
    ai.objectSubTypeDown = 19;
    Objekt& ao = AddObj(t, v, otAO, 40, 50);
    ao.objectSubTypeDown = 0x10;
    // The mapped input: up address = the command's down address.
    AddObj(t, mappedOnVirtual ? v : m, otAI, 50, 1);
    // The branches checked below depend on both sub-types counting as VHP-ready, so the test stops
    // here if they do not.
    ASSERT_TRUE(ai.isVHPReadySubtype());
    ASSERT_TRUE(ao.isVHPReadySubtype());
    const pugi::xml_node gw = t.Build();
    // The id reads as slave port 0, device 1, object 2.
    const pugi::xml_node o = ObjectById(DeviceById(gw, "dev_0_0"), "AO_0_1_2");
    ASSERT_TRUE(o);
    // The command's value is that of the mapped input in both runs, even where no filter branch
    // leads to it.
    EXPECT_EQ(Attrs(o.child("MxValue")), mappedOnVirtual ? "ref=AI_1_3_value" : "ref=AI_0_1_value");
    if (mappedOnVirtual) {
      const pugi::xml_node proxy = o.child("Filter");
      EXPECT_EQ(Attrs(proxy), "class=Proxy id=AO_0_1_2_filter");
      const std::vector<pugi::xml_node> b = Children(proxy, "Filter");
      ASSERT_EQ(b.size(), 2U);
      // The Transform stands before the Ref to the VHP-ready input; the mapped input is referred
      // to without one.
      EXPECT_EQ(Attrs(b[0]), "class=Transform type=VHPReady_t1");
      EXPECT_EQ(Attrs(b[0].child("Filter")), "class=Ref ref=AI_1_1_filter");
      EXPECT_EQ(Attrs(b[1]), "class=Ref ref=AI_1_3_filter");
      EXPECT_EQ(std::string(ObjectById(gw, "AI_1_3").child("Filter").attribute("id").value()), "AI_1_3_filter");
    } else {
      // One branch left: no Proxy, the Transform takes the filter id.
      const pugi::xml_node f = o.child("Filter");
      EXPECT_EQ(Attrs(f), "class=Transform id=AO_0_1_2_filter type=VHPReady_t1");
      EXPECT_EQ(Attrs(f.child("Filter")), "class=Ref ref=AI_1_1_filter");
      EXPECT_FALSE(o.select_node(".//Filter[@ref='AI_0_1_filter']"));
    }
    // The VHP-ready input's own chain begins with its filter id, which the Ref names.
    EXPECT_EQ(std::string(ObjectById(gw, "AI_1_1").child("Filter").attribute("id").value()), "AI_1_1_filter");
  }
}

TEST(XmlFilters, DenyAssertsOfTwoFormulas) {
  XmlConf t("QB5", 2);
  t.P(0).Protocol = 0;
  t.P(1).Protocol = 1;
  Device& d = t.AddDev(1);
  AddObj(t, d, otDO, 40, 1);
  // Both formulas name the output by its up address, 40, and have different up addresses of their
  // own.
  for (std::uint32_t up : {50U, 51U}) {
    t.doc->AddFormulasPS(nullptr, -1, 1);
    // A new formula goes to the end of the list, so the last index is the one just added.
    ObjektFrm* f = t.doc->GetFrmObjX(t.doc->FormulaCount() - 1);
    ASSERT_TRUE(f);
    f->SetobjectAddrUp(up);
    f->SetFormulaDenyDOName("40");
  }
  const pugi::xml_node slave = DeviceById(t.Build(), "dev_0_0");
  const pugi::xml_node o = ObjectById(slave, "DO_0_0_1");
  ASSERT_TRUE(o);
  // One Assert is for the device status, as for any output on a slave port, and one comes from
  // each formula. A single formula would give two.
  EXPECT_TRUE(Chain(o).starts_with("Assert>Assert>Assert>")) << Chain(o);
}

// ---------------------------------------------------------------------------------------
// Details

TEST(XmlDetails, PulseDebounceChatter) {
  struct Case {
    std::uint16_t length, count;
    const char* pulse;  // empty: none
  };
  // The length is in milliseconds: 65535 is 65.535 seconds, which carries over into one minute and
  // 5.535 seconds. A length or a count of 0 means no pulse, and the missing element then reads as
  // an empty text.
  const Case cases[] = {{250, 3, "length=00:00:00.250 count=3"}, {0, 3, ""}, {250, 0, ""}, {65535, 1, "length=00:01:05.535 count=1"}};
  for (const Case& c : cases) {
    XmlConf t("QB5", 0);
    // The object belongs to no device and the configuration has no ports, as the detail writers
    // are called directly on it.
    ObjektZRK z(nullptr, false);
    z.SetioType(otDO);
    z.fDO().pulseLength = c.length;
    z.fDO().pulseCount = c.count;
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("Object");
    t.xml.AddPulse(&z, e);
    EXPECT_EQ(Attrs(e.child("Pulse")), c.pulse) << c.length << "/" << c.count;
  }
  XmlConf t("QB5", 0);
  ObjektZRK z(nullptr, false);
  z.fDI().tolerantPhase = 3;
  z.fDI().intolerantPhase = 700;
  z.fDI().bounceCnt = 9;
  z.fDI().filterBasePeriod = 1000;
  z.fDI().lockDownMult = 2;
  pugi::xml_document doc;
  pugi::xml_node e = doc.append_child("Object");
  t.xml.AddDebounce(&z, e);
  t.xml.AddChatter(&z, e);
  // Each field has a different number, so that a mix-up between the attributes would show.
  EXPECT_EQ(Attrs(e.child("Debounce")), "tolerant=3 intolerant=700");
  EXPECT_EQ(Attrs(e.child("Chatter")), "times=9 baseTime=1000 lockOutMult=2");
}

TEST(XmlDetails, Iec61850ObjectsMissingFromTheIed) {
  XmlConf t("QB5", 1);
  t.P(0).Protocol = 13;
  Device& d = t.AddDev(0);
  AddObj(t, d, otDI, 5, 0).SetS61850("LD0/GGIO1.Ind1.stVal");
  AddObj(t, d, otDO, 6, 0).SetS61850("LD0/GGIO1.SPCSO1");
  const pugi::xml_node gw = t.Build();
  const pugi::xml_node in = ObjectById(gw, "DI_0_1");
  ASSERT_TRUE(in);
  // The reference text serves as the address, in place of a down address.
  EXPECT_STREQ(in.child_value("Address"), "LD0/GGIO1.Ind1.stVal");
  // The two directions differ when nothing is found for the reference: an input gets no Iec61850
  // element, an output gets an empty one.
  EXPECT_FALSE(in.child("Iec61850"));
  const pugi::xml_node out = ObjectById(gw, "DO_0_2");
  ASSERT_TRUE(out.child("Iec61850"));
  EXPECT_FALSE(out.child("Iec61850").first_child());
}

TEST(XmlDetails, OpcUaPublication) {
  XmlConf t("QB5", 2);
  t.P(0).Protocol = 34;
  // The port and the device further down carry the same link id, 4.
  t.P(0).portLinkaddress = 4;
  t.P(1).Protocol = 1;
  Device& d = t.AddDev(1);
  d.SetOPCLinkID(4);
  Objekt& o = AddObj(t, d, otDI, 5, 1);
  o.SetComment("Breaker");
  o.NodeID = 77;
  o.Feeder = 2;
  o.Used = true;
  o.UnitStr = "kV";
  o.AlarmMin = -3;
  const pugi::xml_node u = ObjectById(DeviceById(t.Build(), "dev_0_0"), "DI_0_0_1").child("OPCUA");
  ASSERT_TRUE(u);
  EXPECT_EQ(ChildNames(u), "LCBC,NodeID,Attributes");
  EXPECT_STREQ(u.child_value("LCBC"), "4");  // the device's link id: the object has none
  EXPECT_STREQ(u.child_value("NodeID"), "77");
  const pugi::xml_node a = u.child("Attributes");
  EXPECT_EQ(ChildNames(a),
            "FeederIdx,Type,FeederCtx,DisplayName,BrowseName,Position,OffText,OnText,InUse,Unit,FeedbackId,Flags,"
            "AlarmLow,AlarmHigh,AlarmValidTime,Periodic,History");
  // Six values are joined so that one comparison covers them. The display name comes from the
  // object's comment and AlarmLow from AlarmMin; History is true without the test setting it.
  EXPECT_EQ(std::string(a.child_value("FeederIdx")) + "/" + a.child_value("DisplayName") + "/" + a.child_value("InUse") + "/" +
                a.child_value("Unit") + "/" + a.child_value("AlarmLow") + "/" + a.child_value("History"),
            "2/Breaker/true/kV/-3/true");
}

TEST(XmlDetails, EventGeneratorProfiles) {
  struct Case {
    std::uint8_t type;
    const char* profile;
    const char* attrs;  // nullptr: no element
  };
  // The API settings are written for an AI with the cps-api-ai profile; a DI with the same profile
  // gets the element without them. A profile of blanks counts as none.
  const Case cases[] = {
      {otAI, "cps-api-ai", "url=https://api.example/v1 period=30 apikey=k-1"},
      {otDI, "cps-api-ai", ""},
      {otCN, "  ", nullptr},
      {otAI, " sine ", ""},
  };
  for (const Case& c : cases) {
    XmlConf t("QB5", 1);
    t.P(0).Protocol = 25;
    Device& d = t.AddDev(0);
    Objekt& o = AddObj(t, d, c.type, 5, 1);
    o.profile = c.profile;
    // Set in every row, so that the rows without attributes show that the settings were left out,
    // not that they were empty.
    o.CPS_API_AI.URL = "https://api.example/v1";
    o.CPS_API_AI.Period = 30;
    o.CPS_API_AI.APIKey = "k-1";
    const pugi::xml_node e = DeviceById(t.Build(), "dev_0_0").child("Objects").child("Object");
    ASSERT_TRUE(e) << c.profile;
    const pugi::xml_node p = e.child("Profile");
    // A missing element and one without attributes both read as an empty text, so presence is
    // checked first.
    EXPECT_EQ(static_cast<bool>(p), c.attrs != nullptr) << c.profile;
    if (!c.attrs) continue;
    EXPECT_EQ(Attrs(p), c.attrs) << c.profile;
    // The profile is written as entered: " sine " keeps its blanks.
    EXPECT_STREQ(p.child_value(), c.profile);
  }
}

}  // namespace
}  // namespace gw::test
