/*
 * Checks Objekt on its own and bound to fake documents, ports and devices. Attach binds an object
 * to a device and a document; from then on changes to its address, name or type must show in the
 * document's counter, which the duplicate checks and lookups read. The middle tests cover the text
 * and number forms of the forbidden ports, whose meaning depends on the product generation of the
 * document. The later ones turn whole objects into strings with Fingerprint and compare new,
 * reset, copied and reused objects. The tests at the end are built only under AddressSanitizer,
 * because they touch freed memory.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "model_fakes.h"
#include "setup_IntegerRangeFP.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with this macro, while Clang answers through __has_feature.
#define GW_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature query has an #if of its own because a preprocessor without __has_feature cannot
// parse the call, even behind a defined() on the same line.
#define GW_TEST_ASAN 1
#endif
#endif
#ifdef GW_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

using namespace gw;
using namespace gw::test;

// Unset is not zero throughout: channels and wtime start at -1, event numbers at 65, index at 1
// and FilterChange at true. Code that tests for "not set" has to use these values.
TEST(Objekt, Defaults) {
  Objekt o;
  EXPECT_EQ(o.objectType(), otDI);
  EXPECT_EQ(o.index, 1);
  EXPECT_EQ(o.HighDeadBand, 4);
  EXPECT_EQ(o.MidDeadBand, 0);
  EXPECT_EQ(o.intermediateEvNr, 65);
  EXPECT_EQ(o.errorEvNr, 65);
  EXPECT_EQ(o.onCh(), -1);
  EXPECT_EQ(o.offCh(), -1);
  EXPECT_EQ(o.medCh(), -1);
  EXPECT_EQ(o.errorCh(), -1);
  EXPECT_EQ(o.wtime, -1);
  EXPECT_EQ(o.FType, 1);
  EXPECT_EQ(o.UnitStr, "-");
  EXPECT_TRUE(o.FilterChange);
  EXPECT_EQ(o.portStID, -1);
  EXPECT_EQ(o.CPS_API_AI.Period, 60);
  EXPECT_TRUE(o.CPS_API_AI.URL.empty());
  EXPECT_FALSE(o.status());
  // The full name is device, address and lower-case type. Without a device the first part is a
  // question mark.
  EXPECT_EQ(o.AddrFullName(), "?.0.di");
  EXPECT_EQ(o.devName(), "?");
  // Without a document the generation is taken as 5, which is why the forbidden ports below print
  // as ten binary digits and not as a list.
  EXPECT_EQ(o.GetgwVersion(), 5);
  EXPECT_EQ(o.forbiddenPorts(), 0);
  EXPECT_EQ(o.string_forbiddenPorts(), "0000000000");
  EXPECT_EQ(o.preCommit(), gw_pcNone);
  EXPECT_TRUE(o.RegisterObjAddr());
  // With no port to ask, the protocol reads 22 and the port pointer is null.
  EXPECT_EQ(o.GetPortProtocol(), 22);
  EXPECT_EQ(o.OwnerPortBase(), nullptr);
}

// Codes outside the known set, such as 7 and 255, give the text "-" and count as DI, so BaseType
// has an answer for them too. Several codes share a base: 100, 102 and 103 are all DO.
TEST(Objekt, TypeCodesAndTexts) {
  struct Case {
    std::uint8_t code;
    const char* text;
    SLObjectBaseTypes base;
  } cases[] = {{0, "DI", sl_btDI},       {1, "AI", sl_btAI},       {2, "CN", sl_btCN},
               {3, "TX", sl_btTX},       {4, "ST", sl_btST},       {100, "DO", sl_btDO},
               {101, "AO", sl_btAO},     {102, "DO_FN", sl_btDO},  {103, "DO_P139", sl_btDO},
               {7, "-", sl_btDI},        {255, "-", sl_btDI}};
  for (const auto& c : cases) {
    Objekt o;
    o.SetobjectType(c.code);
    EXPECT_EQ(o.ioTypeS(), c.text);
    EXPECT_EQ(o.BaseType(), c.base) << int(c.code);
  }
}

// Type texts are read without regard to case or surrounding blanks. TX and ST are printed for
// codes 3 and 4 but as input they end at 0 like an unknown text, so writing and reading a type is
// not symmetric.
TEST(Objekt, TypeByTextAndDeadBands) {
  struct Case {
    const char* text;
    std::uint8_t type;
  } cases[] = {{"  do_fn ", 102}, {"ai", 1}, {"AO", 101}, {"Do_P139", 103}, {"TX", 0}, {"ST", 0}, {"x", 0}};
  for (const auto& c : cases) {
    Objekt o;
    o.SetioTypeS(c.text);
    EXPECT_EQ(o.objectType(), c.type) << c.text;
  }
  Objekt o;
  // Changing the type through SetioType also sets the dead bands that go with it: CN gets 0 and 0,
  // AI gets 200 and 4.
  o.SetioType(2);
  EXPECT_EQ(o.MidDeadBand, 0);
  EXPECT_EQ(o.HighDeadBand, 0);
  o.SetioType(1);
  EXPECT_EQ(o.MidDeadBand, 200);
  EXPECT_EQ(o.HighDeadBand, 4);
  // 7 is none of the values set by a type change, so it shows whether the next call rewrites the
  // dead band.
  o.MidDeadBand = 7;
  o.SetioType(1);  // same type: nothing changes
  EXPECT_EQ(o.MidDeadBand, 7);
  o.SetobjectType(2);  // the plain write keeps the dead bands
  EXPECT_EQ(o.MidDeadBand, 7);
}

TEST(Objekt, ScaledFields) {
  Objekt o;
  // The high dead band and both crit values are stored in halves, cut off and not rounded: 1.99
  // becomes 3.98, is stored as 3 and reads back as 1.5.
  o.SetHighDeadBandF(2.5f);
  EXPECT_FLOAT_EQ(o.HighDeadBandF(), 2.5f);
  o.SetHighDeadBandF(1.99f);
  EXPECT_EQ(o.HighDeadBand, 3);
  EXPECT_FLOAT_EQ(o.HighDeadBandF(), 1.5f);
  o.SetCritMaxF(0.7f);
  EXPECT_EQ(o.critMax, 1);
  EXPECT_FLOAT_EQ(o.CritMaxF(), 0.5f);
  o.SetCritMinF(3.0f);
  EXPECT_EQ(o.critMin, 6);
  // The middle dead band is stored in hundredths, also cut off: 0.125 gives 12.5 and is stored as
  // 12.
  o.SetMidDeadBandF(0.125f);
  EXPECT_EQ(o.MidDeadBand, 12);
  o.SetMidDeadBandF(1.25f);
  EXPECT_EQ(o.MidDeadBand, 125);
  EXPECT_FLOAT_EQ(o.MidDeadBandF(), 1.25f);

  // One byte carries two values. The time type sits from bit 5 up, so 2 adds 0x40 and 0x1B becomes
  // 0x5B. The subtype is the low three bits, so 5 replaces the 3 there and gives 0x5D. Each setter
  // must leave the other bits alone, including bits 3 and 4, which belong to neither value.
  o.SetobjectSubTypeUp(0x1B);
  o.SetTimeTypeUp(2);
  EXPECT_EQ(o.objectSubTypeUp(), 0x5B);
  o.SetSubTypeUp(5);
  EXPECT_EQ(o.objectSubTypeUp(), 0x5D);
  EXPECT_EQ(o.SubTypeUp(), 5);
  EXPECT_EQ(o.TimeTypeUp(), 2);

  // The number is reduced to a flag: 7 is stored as true and reads back as 1.
  o.SetusedInFormulasBin(7);
  EXPECT_TRUE(o.usedInFormulas());
  EXPECT_EQ(o.usedInFormulasBin(), 1);
  o.SetusedInFormulasBin(0);
  EXPECT_FALSE(o.usedInFormulas());
}

TEST(Objekt, PropertyFlagsText) {
  const std::vector<TGWObjectFields> fields = {gw_ofNoFlags, gw_ofNoCsvLog, gw_ofNoMainLog, gw_ofFilterChange};
  Objekt fresh;
  // The letters follow the order of the field list handed in, so text and list have to be kept
  // together.
  EXPECT_EQ(fresh.GetProps(fields), "n,n,n,y");
  // A field that is not one of the yes/no properties is skipped and leaves no empty item behind.
  EXPECT_EQ(fresh.GetProps({gw_ofComment, gw_ofFilterChange}), "y");

  struct Case {
    std::uint8_t type;
    const char* text;
    std::uint8_t noFlags;
    bool csv, main, filter;
  } cases[] = {
      {otAI, "y", 1, true, true, true},       {otDO, "y", 1, false, false, true},
      {otDI, "n,n,n,n", 0, false, false, false}, {otCN, "", 0, true, true, true},
      {otDI, "yes yes,no", 1, true, false, true}, {otDI, "\"y\",x", 1, false, false, true},
      // A blank after the last comma adds no item; text after a closing quote is the next item.
      {otAI, "y, ", 1, true, true, true},          {otDI, "\"y\"y", 1, true, false, true},
  };
  for (const auto& c : cases) {
    Objekt o;
    o.SetobjectType(c.type);
    // Items are matched to the fields by position and may be parted by commas or blanks. What the
    // text leaves out depends on the type: after "y" an AI ends with noCsvLog and noMainLog true,
    // a DO with both false, and FilterChange is true in both.
    o.SetProps(c.text, fields);
    EXPECT_EQ(o.noFlags, c.noFlags) << c.text;
    EXPECT_EQ(o.noCsvLog, c.csv) << c.text;
    EXPECT_EQ(o.noMainLog, c.main) << c.text;
    EXPECT_EQ(o.FilterChange, c.filter) << c.text;
  }
}

TEST(Objekt, ForbiddenPortsByGeneration) {
  Objekt o;
  o.forbiddenPorts2().Settxt("All");
  // Slot 0 tells whether all ports are forbidden; the slots after it hold single port numbers.
  EXPECT_EQ(o.Getint_forbiddenPorts2(0), 1);
  o.forbiddenPorts2().Settxt("3,5,40");
  EXPECT_EQ(o.Getint_forbiddenPorts2(0), 0);
  EXPECT_EQ(o.Getint_forbiddenPorts2(1), 3);
  EXPECT_EQ(o.Getint_forbiddenPorts2(2), 5);
  EXPECT_EQ(o.Getint_forbiddenPorts2(3), 0);  // 40 is beyond the 5-bit form
  EXPECT_EQ(o.Getint_forbiddenPorts2(4), 0);
  // The argument counts from 0 while the list counts from 1: 2 asks for port 3, which is listed,
  // and 3 asks for port 4, which is not.
  EXPECT_TRUE(o.isPortForbidden(2));
  EXPECT_FALSE(o.isPortForbidden(3));

  // Generation 5 uses the QB5 forms, generation 6 the VU6 word and the plain text.
  FakeDoc qb5, vu6;
  qb5.product()->SetCode("QB5");
  vu6.product()->SetCode("VU6");
  // The generation follows from the product code. The test stops here if that fails, since the
  // expectations below depend on it.
  ASSERT_EQ(qb5.gwVersion(), 5);
  ASSERT_EQ(vu6.gwVersion(), 6);
  Objekt a, b;
  a.Setparent(&qb5);
  b.Setparent(&vu6);
  // In the QB5 form bit 0 is port 1 and stands at the right end of the text, so 0x0005 forbids
  // ports 1 and 3.
  a.SetforbiddenPorts(0x0005);
  EXPECT_EQ(a.string_forbiddenPorts(), "0000000101");
  EXPECT_EQ(a.forbiddenPorts(), 0x0005);
  // The VU6 word packs three ports of five bits each, the first one highest: 4 * 1024 + 9 * 32 +
  // 12 reads as 4, 9 and 12.
  b.SetforbiddenPorts(4 * 1024 + 9 * 32 + 12);
  EXPECT_EQ(b.string_forbiddenPorts(), "4,9,12");
  // The binary text has ten places, so ports 4 and 9 show as bits 3 and 8 while port 12 has no
  // place in it.
  EXPECT_EQ(b.BinStr_forbiddenPorts(), "0100001000");
  // File readers choose the layout of the file.
  b.SetforbiddenPort_conf(svQB5, 0x0003);
  EXPECT_EQ(b.string_forbiddenPorts(), "1,2");
  // The layout named in the call decides, not the document: 7 read as a VU6 word is the single
  // port 7, where a QB5 mask would mean ports 1 to 3.
  a.SetforbiddenPort_conf(svVU6, 7);
  EXPECT_EQ(a.forbiddenPorts2().txt(), "7");
  a.SetforbiddenPort_conf(svNone, 1);
  EXPECT_EQ(a.forbiddenPorts2().txt(), "1");
}

TEST(Objekt, CopyKeepsIdentityFields) {
  FakeDoc doc;
  FakePort port(1);
  FakeDevice dev(&port, "Feeder 1");
  Objekt src;
  // The source is bound before its fields are set, so that its address is counted and the copy
  // finds a document to take over.
  Attach(src, &dev, &doc);
  src.SetioTypeS("AI");
  src.SetobjectAddrUp(55);
  src.SetAddrName("flow");
  src.SetComment("c");
  src.forbiddenPorts2().Settxt("2,4");
  src.critMax = 9;
  src.SetoffCh(3);
  src.fallback = true;
  src.portStID = 4;
  src.Setid(7);
  src.CPS_API_AI.URL = "u";
  src.UnitStr = "kW";

  Objekt copy(&src);
  EXPECT_EQ(copy.parent(), &doc);  // taken from the source when none
  // The owner device is not copied; whoever makes the copy has to place it in a device.
  EXPECT_EQ(copy.OwnerDeviceBase(), nullptr);
  EXPECT_EQ(copy.objectType(), otAI);
  EXPECT_EQ(copy.objectAddrUp(), 55u);
  EXPECT_EQ(copy.AddrName(), "flow");
  EXPECT_EQ(copy.forbiddenPorts2().txt(), "2,4");
  EXPECT_EQ(copy.critMax, 9);
  EXPECT_EQ(copy.offCh(), 3);
  EXPECT_EQ(copy.CPS_API_AI.URL, "u");
  EXPECT_EQ(copy.UnitStr, "kW");
  // fallback, portStID and id describe the object's place and not its settings, so the copy keeps
  // the values of a new object.
  EXPECT_FALSE(copy.fallback);
  EXPECT_EQ(copy.portStID, -1);
  EXPECT_EQ(copy.id(), 0);
  // The copy is counted in the document like the source.
  EXPECT_EQ(doc.counter.GetAddrCount(55), 2);
  EXPECT_TRUE(src.duplicateUpAddr());

  // An object with ifr 1 reads address 0, and so does its copy.
  Objekt n;
  n.SetobjectAddrUp(9);
  n.Setifr(1);
  Objekt c2(&n);
  EXPECT_EQ(c2.objectAddrUp(), 0u);
  EXPECT_EQ(c2.ifr(), 1);
}

TEST(Objekt, NamesStatusAndOwner) {
  FakeDoc doc;
  FakePort port(1);
  struct Case {
    const char* comment;
    const char* dev;
  } cases[] = {{"Feeder 1", "feeder_1"}, {" 1 Line", "__line"}, {"Ab-C", "ab_c"}, {"", ""}};
  // The device name is the comment in lower case with blanks and dashes turned into underscores. A
  // digit may not open it: the three characters before "Line" come out as two underscores.
  for (const auto& c : cases) {
    FakeDevice dev(&port, c.comment);
    Objekt o;
    Attach(o, &dev, &doc);
    EXPECT_EQ(o.devName(), c.dev) << c.comment;
  }
  FakeDevice dev(&port, "Feeder 1");
  Objekt o;
  Attach(o, &dev, &doc);
  o.SetobjectAddrUp(5);
  EXPECT_EQ(o.AddrFullName(), "feeder_1.5.di");
  // A name takes the place of the address number in the full name and keeps its capitals.
  o.SetAddrName("Flow");
  o.SetioType(otAI);
  EXPECT_EQ(o.AddrFullName(), "feeder_1.Flow.ai");
  EXPECT_EQ(o.GetPortProtocol(), 1);
  EXPECT_EQ(o.OwnerDevice<FakeDevice>(), &dev);
  EXPECT_EQ(o.OwnerPort<FakePort>(), &port);

  // Status: object 0 of a device with a status object, or a port-status object.
  EXPECT_FALSE(o.status());
  dev.hasStatusObject = true;
  // The object still has id 0 here; once it gets id 1 the device's status object no longer
  // concerns it.
  EXPECT_TRUE(o.status());
  o.Setid(1);
  EXPECT_FALSE(o.status());
  o.portStID = 2;
  // portStID alone is not enough: the device must be a port-status device too. When both hold, the
  // object counts as status although its id is 1.
  EXPECT_EQ(o.portStatusID(), "");
  dev.portStatusDev = true;
  EXPECT_EQ(o.portStatusID(), "pst_2");
  EXPECT_TRUE(o.status());

  // OPC: the device's link id or the object's own.
  dev.opcLinkId = 4;
  o.SetIoOpcId(6);
  EXPECT_TRUE(o.inOPC(4));
  EXPECT_TRUE(o.inOPC(6));
  // 5 is neither the device's link nor the object's own, so belonging to some link does not count
  // as belonging to this one.
  EXPECT_FALSE(o.inOPC(5));
}

TEST(Objekt, HasProtocol) {
  FakePort iec(1), mb(3);
  FakeDevice d1(&iec), d3(&mb), none;
  Objekt o;
  EXPECT_FALSE(o.hasProtocol(TGWPRTProtocolSet{1, 3}));
  o.SetOwnerDevice(&none);
  EXPECT_FALSE(o.hasProtocol(TGWPRTProtocolSet{1, 3, 22}));  // a device without a port
  o.SetOwnerDevice(&d3);
  EXPECT_TRUE(o.hasProtocol(TGWPRTProtocolSet{3}));
  EXPECT_FALSE(o.hasProtocol(TGWPRTProtocolSet{1}));
  o.SetOwnerDevice(&d1);
  EXPECT_TRUE(o.hasProtocol(TGWPRTProtocolSet{1}));
  d1.subVer.SetSubVerProto1(3);  // IEC 103: only DO_P139 objects count
  EXPECT_FALSE(o.hasProtocol(TGWPRTProtocolSet{1}));
  o.SetobjectType(otDO_P139);
  EXPECT_TRUE(o.hasProtocol(TGWPRTProtocolSet{1}));
}

TEST(Objekt, InitDefResetsAndUnbinds) {
  FakeDoc doc;
  FakeDevice dev;
  Objekt o;
  Attach(o, &dev, &doc);
  o.SetobjectAddrUp(12);
  EXPECT_EQ(doc.counter.GetAddrCount(12), 1);
  o.initDef(true);
  // The reset cuts the ties to document and device as well as restoring the fields, so a caller
  // that wants to go on using the object has to bind it again.
  EXPECT_EQ(o.parent(), nullptr);
  EXPECT_EQ(o.OwnerDeviceBase(), nullptr);
  EXPECT_EQ(o.objectAddrUp(), 0u);
  EXPECT_EQ(doc.counter.GetAddrCount(12), 0);
  // The object now reads address 0, but it must not appear in the counter under 0 in place of 12.
  EXPECT_EQ(doc.counter.GetAddrCount(0), 0);

  // An object made without registration is never counted.
  Objekt q(nullptr, false);
  q.Setparent(&doc);
  q.SetobjectAddrUp(3);
  EXPECT_EQ(doc.counter.GetAddrCount(3), 0);
}

// An object is entered under its address and its name, each in four forms: bare, with device and
// type, with type, and with device. That makes the eight keys below.
TEST(Objekt, NameKeysInTheDocumentCounter) {
  FakeDoc doc;
  FakePort port(3);
  FakeDevice dev(&port, "Pump 2");
  Objekt o;
  Attach(o, &dev, &doc);
  o.SetioTypeS("AI");
  o.SetobjectAddrUp(1201);
  o.SetAddrName("flow");
  const std::set<std::string> keys = {"1201", "pump_2.1201.ai", "1201.ai", "pump_2.1201",
                                      "flow", "pump_2.flow.ai", "flow.ai", "pump_2.flow"};
  EXPECT_EQ(o.upAddrState()->Names(), keys);
  for (const auto& k : keys) EXPECT_EQ(doc.counter.GetNameCount(k), 1) << k;
  TUpAddrObject* found = nullptr;
  // The lookup ignores case. ASSERT is used because the next line works with the object found.
  ASSERT_TRUE(doc.counter.GetObjectByName("PUMP_2.FLOW", found));
  EXPECT_EQ(AsObjekt(found), &o);
  ASSERT_TRUE(doc.counter.GetObjectByUpAddr(1201, found));
  EXPECT_EQ(AsObjekt(found), &o);

  // A retype moves the typed keys; a device without use keeps the address counted.
  o.SetioTypeS("CN");
  EXPECT_EQ(doc.counter.GetNameCount("flow.ai"), 0);
  EXPECT_EQ(doc.counter.GetNameCount("flow.cn"), 1);
  // This key joins address, type and whether the device is in use.
  EXPECT_EQ(o.upAddrState()->Id(cidAddrTypeInUse), "1201_CN_1");
  dev.inUse = false;
  // The fake's flag is changed directly and tells nobody, so the object's entry has to be
  // refreshed by hand.
  o.upAddrState()->Update();
  EXPECT_EQ(o.upAddrState()->Id(cidAddrTypeInUse), "1201_CN_0");
}

// A stored port list must never be read as a QB5 mask outside QB5 documents.
TEST(Objekt, ForbiddenPortsTextPerGeneration) {
  FakeDoc qb5, vu6;
  qb5.product()->SetCode("QB5");
  vu6.product()->SetCode("VU6");
  FakeDevice dev;
  struct Case {
    FakeDoc* doc;
    const char* text;
    const char* back;
  } cases[] = {
      {&vu6, "100", "100"},          {&vu6, "101", "101"},   {&vu6, "110", "110"},
      {&vu6, "111", "111"},          {&vu6, "1,5,7", "1,5,7"}, {&vu6, "All", "All"},
      {&qb5, "0000000101", "0000000101"}, {&qb5, "100", "0000000100"},
  };
  for (const auto& c : cases) {
    Objekt o;
    Attach(o, &dev, c.doc);
    o.Setstring_forbiddenPorts(c.text);
    EXPECT_EQ(o.string_forbiddenPorts(), c.back) << c.text;
  }
}

// Whatever changes the address the counter sees updates the counter: ifr and a reset
// without registration included.
TEST(Objekt, CounterFollowsIfrAndReset) {
  FakeDoc doc;
  FakeDevice dev;
  Objekt a, b;
  Attach(a, &dev, &doc);
  Attach(b, &dev, &doc);
  a.SetobjectAddrUp(77);
  b.SetobjectAddrUp(77);
  ASSERT_TRUE(b.duplicateUpAddr());
  a.Setifr(1);
  // While ifr is 1 the address reads 0 but stays stored, so setting ifr back to 0 below restores
  // 77 and the duplicate with it.
  EXPECT_EQ(a.objectAddrUp(), 0u);
  EXPECT_FALSE(b.duplicateUpAddr());
  EXPECT_EQ(doc.counter.GetAddrCount(77), 1);
  a.Setifr(0);
  EXPECT_TRUE(b.duplicateUpAddr());

  // Passing false also ends the registration, so the counter must drop the object now, leaving b
  // alone at 77.
  a.initDef(false);
  EXPECT_FALSE(b.duplicateUpAddr());
  EXPECT_EQ(doc.counter.GetAddrCount(77), 1);
  EXPECT_EQ(doc.counter.GetAddrCount(0), 0);
  // Without registration it stays out however it is bound.
  a.Setparent(&doc);
  a.SetobjectAddrUp(77);
  EXPECT_FALSE(b.duplicateUpAddr());
}

// A copy takes the prototype's ports as they stand, whether the set is settled, has
// single-member changes still unmerged, or has its encodings already worked out.
TEST(Objekt, CopyTakesForbiddenPortsAsTheyStand) {
  struct Case {
    const char* text;
    // 0 in add or remove means that no such change is made.
    std::int32_t add;
    std::int32_t remove;
    bool readEncodings;
    const char* want;
  } cases[] = {
      {"", 0, 0, false, ""},
      {"all", 0, 0, true, "1..256"},
      {"1,3..8", 0, 0, true, "1,3..8"},
      {"1,3..8", 20, 4, false, "1,3,5..8,20"},
      {"2..3", 9, 0, true, "2,3,9"},
  };
  for (const auto& c : cases) {
    Objekt proto;
    proto.forbiddenPorts2().SetrangeString(c.text);
    // The results are not needed; reading them makes the set work out its encodings before the
    // changes below. In the last row port 9 is added afterwards, so encodings worked out for
    // "2..3" must not reach the copy.
    if (c.readEncodings) {
      proto.forbiddenPorts2().QB5Bin();
      proto.forbiddenPorts2().VU6Bin();
    }
    if (c.add) proto.forbiddenPorts2().Add(c.add);
    if (c.remove) proto.forbiddenPorts2().Remove(c.remove);
    // The prototype is not read between the changes and the copy, since a read could merge the
    // pending changes and hide the case being tested.
    Objekt copy(&proto, false);
    // Two neighbours are written singly and longer runs as a range: "2..3" plus 9 gives "2,3,9",
    // while 5 to 8 stays "5..8".
    EXPECT_EQ(copy.forbiddenPorts2().rangeString(), c.want) << c.text;
    EXPECT_EQ(copy.forbiddenPorts2().QB5Bin(), proto.forbiddenPorts2().QB5Bin()) << c.text;
    EXPECT_EQ(copy.forbiddenPorts2().VU6Bin(), proto.forbiddenPorts2().VU6Bin()) << c.text;
    EXPECT_EQ(copy.forbiddenPorts2().txt(), proto.forbiddenPorts2().txt()) << c.text;
    // The copy is its own set from then on.
    copy.forbiddenPorts2().Add(100);
    copy.forbiddenPorts2().Remove(1);
    // Reading the copy makes it merge its changes before the prototype is looked at, so storage
    // shared by the two would show up.
    copy.forbiddenPorts2().rangeString();
    EXPECT_EQ(proto.forbiddenPorts2().rangeString(), c.want) << c.text;
  }
}

namespace {
// Every value of an object a caller can read, as one text.
std::string Fingerprint(Objekt& o) {
  std::string s;
  auto put = [&s](const auto& v) {
    // Strings are appended as they are. The unary plus turns bool and 8-bit values into int, so
    // they are written as numbers.
    if constexpr (std::is_convertible_v<decltype(v), std::string>)
      s += std::string(v);
    else
      s += std::to_string(+v);
    // The separator keeps neighbours apart: without it 1 and 12 would read the same as 11 and 2.
    s += '|';
  };
  put(o.id());
  // Pointers count just as set or not set, because their addresses would differ between objects
  // that are otherwise alike.
  put(o.parent() != nullptr);
  put(o.OwnerDeviceBase() != nullptr);
  put(o.GetgwVersion());
  put(o.objectType());
  put(o.objectSubTypeUp());
  put(o.objectSubTypeDown);
  put(o.ifr());
  put(o.objectAddrUp());
  put(o.AddrUpHolder().objectAddrUp());
  put(o.objectAddrDown());
  put(o.onAddr());
  put(o.offAddr());
  put(o.execAddr());
  put(o.ModbusAddrDown());
  put(o.onCh());
  put(o.offCh());
  put(o.medCh());
  put(o.errorCh());
  put(o.IoOpcId());
  put(o.usedInFormulas());
  put(o.RegisterObjAddr());
  put(o.preCommit());
  put(o.AddrName());
  put(o.Comment());
  put(o.S61850());
  put(o.forbiddenPorts2().rangeString());
  put(o.forbiddenPorts());
  put(o.duplicateDownAddr);
  put(o.fallback);
  put(o.invertResult);
  put(o.fnCode);
  put(o.infoCode);
  put(o.index);
  put(o.critMin);
  put(o.critMax);
  put(o.HighDeadBand);
  put(o.callingforbidden);
  put(o.analogGroup);
  put(o.intermediateEvNr);
  put(o.errorEvNr);
  put(o.steppoint);
  put(o.wtime);
  put(o.MidDeadBand);
  put(o.channelNr);
  put(o.ZeroDeadBand);
  put(o.LowMax);
  put(o.LowMin);
  put(o.HiMin);
  put(o.HiMax);
  put(o.noFlags);
  put(o.noCsvLog);
  put(o.noMainLog);
  put(o.GIOff);
  put(o.profile);
  put(o.CPS_API_AI.Period);
  put(o.CPS_API_AI.URL);
  put(o.CPS_API_AI.APIKey);
  put(o.FilterChange);
  put(o.preCommitFlag);
  put(o.portStID);
  put(o.SlID);
  put(o.Feeder);
  put(o.Position);
  put(o.FType);
  put(o.Used);
  put(o.PeriodicSave);
  put(o.BrowseName);
  put(o.OffState);
  put(o.OnState);
  put(o.UnitStr);
  put(o.AlarmCheck);
  put(o.AlarmMin);
  put(o.AlarmMax);
  put(o.FeedbackID);
  put(o.NodeID);
  put(o.PosInBin);
  return s;
}
}  // namespace

// A new object, plain or copied, is what the reset of every field would have made of it.
TEST(Objekt, NewObjectsStartFromTheResetValues) {
  Objekt proto(nullptr, false);
  proto.SetioType(otAI);
  proto.SetobjectAddrUp(77);
  proto.SetAddrName("Flow");
  proto.SetComment("Inlet");
  proto.forbiddenPorts2().SetrangeString("2,4");
  proto.UnitStr = "m3/h";
  proto.CPS_API_AI.URL = "https://example.invalid/api";
  // Registration on and off, each with and without a prototype, gives four ways to construct an
  // object.
  for (bool reg : {true, false}) {
    // The cast gives both list elements one type; with a bare nullptr the type of the braced list
    // could not be deduced.
    for (Objekt* from : {static_cast<Objekt*>(nullptr), &proto}) {
      Objekt made(from, reg);
      Objekt reset(nullptr, reg);
      // The object is changed first so that the reset has something to undo. SetioType(otCN) also
      // sets the dead bands to 0, which have to come back as 0 and 4.
      reset.SetioType(otCN);
      reset.SetComment("something else");
      reset.UnitStr = "V";
      reset.forbiddenPorts2().SetrangeString("7");
      reset.initDef(reg);
      // Constructing from a prototype has to equal a reset followed by CopyObj, so a change to one
      // path must be made in the other.
      if (from) reset.CopyObj(from);
      EXPECT_EQ(Fingerprint(made), Fingerprint(reset)) << reg << " " << (from != nullptr);
    }
  }
  // A copy onto a used object takes every value, the empty ones too.
  Objekt plain(nullptr, false), used(&proto, false);
  // The target starts full, so a copy that skipped empty strings or zeros would leave the
  // prototype's "Flow" or its URL behind.
  used.CopyObj(&plain);
  EXPECT_EQ(Fingerprint(used), Fingerprint(plain));
}

// Freed objects' memory makes the next objects: they start as objects in fresh memory do.
TEST(Objekt, ObjectsInReusedMemoryStartAsNewOnes) {
  Objekt proto(nullptr, false);
  proto.SetioType(otAI);
  proto.SetobjectAddrUp(12);
  proto.SetAddrName("Level");
  proto.forbiddenPorts2().SetrangeString("3");
  proto.UnitStr = "a unit text longer than the short-string buffer";
  proto.wtime = 9;
  for (int round = 0; round < 3; ++round) {
    std::vector<Objekt*> used;
    // All 40 are alive together before the first is deleted, which leaves 40 separate blocks for
    // later allocations to pick up.
    for (int k = 0; k < 40; ++k) used.push_back(new Objekt(&proto, false));
    for (Objekt* o : used) delete o;
    for (Objekt* from : {static_cast<Objekt*>(nullptr), &proto}) {
      // This object is on the heap, where it can land in one of the freed blocks; the one it is
      // compared with lives on the stack.
      std::unique_ptr<Objekt> again(new Objekt(from, false));
      Objekt fresh(from, false);
      EXPECT_EQ(Fingerprint(*again), Fingerprint(fresh)) << round << " " << (from != nullptr);
    }
  }
}

// Whatever bytes a new object's memory held before, the object reads the same: no value
// of a freed object comes along into one made from its memory.
TEST(Objekt, NewObjectsReadAlikeWhateverTheirMemoryHeld) {
  Objekt proto(nullptr, false);
  proto.SetioType(otAO);
  proto.SetobjectAddrUp(31);
  proto.SetAddrName("Valve");
  proto.critMin = 7;
  for (Objekt* from : {static_cast<Objekt*>(nullptr), &proto}) {
    std::vector<std::string> prints;
    // A member the constructor forgot would keep the fill byte and make the three strings differ.
    for (const unsigned char fill : {0x00, 0xA5, 0xFF}) {
      // A plain byte array has no alignment for Objekt, so it has to be asked for.
      alignas(Objekt) unsigned char memory[sizeof(Objekt)];
      std::memset(memory, fill, sizeof memory);
      // The global placement form builds the object in this very buffer and passes by any operator
      // new of the class.
      Objekt* o = ::new (static_cast<void*>(memory)) Objekt(from, false);
      prints.push_back(Fingerprint(*o));
      // Placement new has no matching delete here, so the destructor is called by hand to release
      // the strings before the buffer is filled again.
      o->~Objekt();
    }
    Objekt fresh(from, false);
    for (const std::string& p : prints) EXPECT_EQ(p, Fingerprint(fresh)) << (from != nullptr);
  }
}

// Under AddressSanitizer a freed object's memory reads as freed.
#ifdef GW_TEST_ASAN
TEST(Objekt, FreedObjectsReadAsFreedUnderAddressSanitizer) {
  auto* gone = new Objekt(nullptr, false);
  // The address is taken before the delete and is later just handed to the sanitizer, not read
  // through.
  const auto* bytes = reinterpret_cast<const char*>(gone);
  delete gone;
  EXPECT_TRUE(__asan_address_is_poisoned(bytes));
  // Testing the last byte as well as the first shows that the mark reaches both ends of the
  // object.
  EXPECT_TRUE(__asan_address_is_poisoned(bytes + sizeof(Objekt) - 1));
}

// A reader that kept a pointer to a freed object is caught even after new objects were
// made: kept memory must not go to the next object while AddressSanitizer watches.
TEST(ObjektDeathTest, AUseAfterFreeIsCaughtOnceNewObjectsAreMade) {
  // The block runs in a child process that has to die with a sanitizer report containing
  // "use-after". The new object is made before the read on purpose: if it were given the freed
  // block, the stale pointer would see live memory and nothing would be reported. The volatile
  // keeps the read from being optimised away.
  EXPECT_DEATH(
      {
        auto* gone = new Objekt(nullptr, false);
        delete gone;
        std::unique_ptr<Objekt> next(new Objekt(nullptr, false));
        volatile std::int8_t w = gone->wtime;
        (void)w;
      },
      "use-after");
}
#endif
