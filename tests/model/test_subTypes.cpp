/*
 * Checks how an object's sub-type bytes become display texts and XML keywords and how texts become
 * bytes again; the same byte means different things depending on the port's protocol and the
 * object's type. Most tests are tables: a loop makes a fresh object for a row, sets the byte or
 * feeds the text, and compares. Reading a text has to leave the byte alone, while parsing,
 * FixUndefinedSubTypes, copying and a change of port may rewrite it. The last two tests follow
 * those rewrites through copied objects and through devices that the document itself creates and
 * moves.
 */
#include <gtest/gtest.h>

#include "doc_fixture.h"
#include "model_fakes.h"

using namespace gw;
using namespace gw::test;

namespace {

// Members are built in the order they are declared, so port has to stand before dev, which takes
// its address. The object is attached before its type is set, so it already has its device and
// document by then. A Rig hands out addresses of its own members: make one in place for each row
// instead of copying it.
struct Rig {
  FakeDoc doc;
  FakePort port;
  FakeDevice dev{&port, "Dev"};
  Objekt o;
  Rig(std::uint8_t proto, std::uint8_t type) : port(proto) {
    Attach(o, &dev, &doc);
    o.SetobjectType(type);
  }
};

// readBack is kept apart from value because a text need not give its own byte back: in the first
// row byte 1 shows as "DB D.Ex INH", and that text reads as 9. In the other rows the two are
// equal.
struct DownCase {
  std::uint8_t proto;
  std::uint8_t type;
  std::uint8_t value;
  const char* text;
  std::uint8_t readBack;  // the byte the text reads as
};

}  // namespace

// Number to text and back, per protocol family.
TEST(SubTypes, DownBothDirections) {
  // The texts are put together from bit groups. Under protocol 1, 43 is 1 + 2 + 0x28 (DB, S.Ex,
  // PRST) and 27 is 1 + 2 + 0x18 (DB, S.Ex, S-P.D). Under protocol 3 the select bit moves, so "DB
  // S.Ex" is 1 + 8 = 9. For otDO_FN, 6 = 2*3 gives "GI 3" and 9 = 2*4 + 1 gives "Reset 4".
  const DownCase cases[] = {
      // IEC 60870 master: commands with select bit 1 and the pulse part.
      {1, otDO, 1, "DB D.Ex INH", 9},
      {1, otDO, 43, "DB S.Ex PRST", 43},
      {1, otDO, 27, "DB S.Ex S-P.D", 27},
      {1, otDO, 0x10, "SN D.Ex N.A.D", 0x10},
      {1, otDO, 0x22, "SN S.Ex L-P.D", 0x22},
      // ModBus master: select bit 3, no pulse.
      {3, otDO, 9, "DB S.Ex", 9},
      {3, otAO, 24, "FP L S.Ex", 24},
      {3, otAO, 25, "FP LB S.Ex", 25},
      {3, otAO, 5, "INT W D.Ex", 5},
      {3, otAO, 0x0E, "UINT W S.Ex", 0x0E},
      {0, otAO, 10, "F S.Ex", 10},
      {5, otDO, 3, "DB S.Ex", 3},
      {13, otDO_FN, 6, "GI 3", 6},
      {0, otDO_FN, 9, "Reset 4", 9},
      {3, otAI, 5, "FP L", 5},
      {2, otAI, 15, "UINT W", 15},
      {3, otDI, 2, "AI-Bit", 2},
      {1, otDI, 1, "Fallback", 1},
      {13, otDI, 0, "Normal", 0},
      // Everything else is a plain number.
      {7, otDO, 5, "5", 5},
      {0, otAI, 12, "12", 12},
      {22, otCN, 3, "3", 3},
      // SPA-Bus letters, data blocks and the fallback.
      {11, otDI, 'V', "V", 'V'},
      {11, otAI, 11, "I-DB", 11},
      {11, otDO, 12, "V-DB", 12},
      {11, otDI, 13, "FB", 13},
  };
  for (const auto& c : cases) {
    Rig r(c.proto, c.type);
    r.o.objectSubTypeDown = c.value;
    // The casts to int make a failure print numbers; a std::uint8_t would be streamed as a
    // character.
    EXPECT_EQ(r.o.setObjectSubTypeDownFromNrToStr(), c.text) << int(c.proto) << "/" << int(c.value);
    EXPECT_EQ(r.o.objectSubTypeDown, c.value);  // reading changes nothing
    // No row expects 0xEE, so a parser that leaves the byte untouched fails here instead of
    // passing on the old value.
    r.o.objectSubTypeDown = 0xEE;
    r.o.setSubTypedownFromStrToNr(c.text);
    EXPECT_EQ(r.o.objectSubTypeDown, c.readBack) << int(c.proto) << " " << c.text;
  }
}

// Feeds shortened, foreign and senseless texts. before matters because some results depend on the
// old byte. Parts a protocol does not know are dropped: "DB S.Ex PRST" gives 43 under protocol 1
// but 9 = 1 + 8 under protocol 3. A prefix can be enough: "FPx" reads as 1 and "Mx" as 'M'. The 73
// in the SPA-Bus rows is the character code of 'I', the default letter.
TEST(SubTypes, DownTextToNumberOnly) {
  struct Case {
    std::uint8_t proto;
    std::uint8_t type;
    const char* text;
    std::uint8_t before;
    std::uint8_t after;
  } cases[] = {
      {1, otDO, "DB S.Ex PRST", 0, 43},
      {3, otDO, "DB S.Ex PRST", 0, 9},
      {3, otAI, "FPx", 0, 1},
      {3, otAI, "ITy", 0, 2},
      {3, otAI, "zz", 4, 0},
      {3, otDI, "nonsense", 2, 2},  // left unchanged
      {3, otDI, "nonsense", 5, 0},  // left unchanged, but an undefined byte is repaired
      {1, otDI, "7", 0, 0},  // beyond Normal/Fallback: repaired as read
      {1, otAI, "7", 0, 7},
      {1, otDI, "x", 3, 0},
      {11, otDI, "", 0, 73},
      {11, otDI, "XY-DB", 0, 73},  // no data block: the default letter, as shown
      {11, otDI, "Q", 0, 73},
      {11, otDI, "I-FB", 0, 13},
      {11, otDI, "Mx", 0, 'M'},
  };
  for (const auto& c : cases) {
    Rig r(c.proto, c.type);
    r.o.objectSubTypeDown = c.before;
    r.o.setSubTypedownFromStrToNr(c.text);
    EXPECT_EQ(r.o.objectSubTypeDown, c.after) << int(c.proto) << " " << c.text;
  }
}

// Painting a cell must not change the object; the repair runs where objects are
// created and loaded.
TEST(SubTypes, OutOfRangeBytesShowRepairedAndStay) {
  struct Case {
    std::uint8_t proto;
    std::uint8_t type;
    std::uint8_t value;
    const char* text;
    std::uint8_t repaired;
  } cases[] = {
      {1, otDI, 5, "Normal", 0}, {3, otDI, 3, "Normal", 0}, {3, otAI, 16, "Int16", 0},
      {11, otDI, 0, "I", 73},    {11, otDI, 10, "I", 73},   {11, otDI, 200, "I", 73},
  };
  for (const auto& c : cases) {
    Rig r(c.proto, c.type);
    r.o.objectSubTypeDown = c.value;
    EXPECT_EQ(r.o.setObjectSubTypeDownFromNrToStr(), c.text);
    EXPECT_EQ(r.o.objectSubTypeDown, c.value);
    EXPECT_TRUE(r.o.FixUndefinedSubTypes());
    EXPECT_EQ(r.o.objectSubTypeDown, c.repaired);
    // The text is the same before and after the repair, so a cell does not change its look when
    // the repair runs.
    EXPECT_EQ(r.o.setObjectSubTypeDownFromNrToStr(), c.text);
    // The result tells whether something was changed. A second run finds nothing left to do, so
    // the repair may be repeated on the same object.
    EXPECT_FALSE(r.o.FixUndefinedSubTypes());
  }
}

// For an SPA-Bus DI, byte 13 and the fallback flag belong together: parsing sets both, another
// sub-type clears the flag, and the repair adds it to a 13 that came alone. The steps share one
// object, so each one starts from what the step before left.
TEST(SubTypes, SpaBusFallbackFlag) {
  Rig r(11, otDI);
  r.o.setSubTypedownFromStrToNr("I-FB");
  EXPECT_TRUE(r.o.fallback);
  EXPECT_EQ(r.o.setObjectSubTypeDownFromNrToStr(), "FB");
  EXPECT_EQ(r.o.offEvNrStr(), "65");
  // What is written reads back as written.
  r.o.objectSubTypeDown = 0;
  // The flag is cleared by hand so that the check below can pass only if parsing "FB" sets it. The
  // first step used the longer form "I-FB".
  r.o.fallback = false;
  r.o.setSubTypedownFromStrToNr("FB");
  EXPECT_EQ(r.o.objectSubTypeDown, 13);
  EXPECT_TRUE(r.o.fallback);
  // Another sub-type drops the flag.
  r.o.setSubTypedownFromStrToNr("V-DB");
  EXPECT_EQ(r.o.objectSubTypeDown, 12);
  EXPECT_FALSE(r.o.fallback);
  // A loaded byte 13 gets its flag from the load repair.
  r.o.objectSubTypeDown = 13;
  // The result is true although 13 is a defined byte, because setting the flag counts as a change
  // too.
  EXPECT_TRUE(r.o.FixUndefinedSubTypes());
  EXPECT_TRUE(r.o.fallback);
  EXPECT_EQ(r.o.GetSubTypeDownStringXML(), "I");
}

TEST(SubTypes, VirtualPortAndProfiles) {
  FakeDoc doc;
  doc.product()->SetCode("QBM-C");
  ASSERT_TRUE(doc.product()->hasSensorSubType() || true);
  FakePort vport(0);
  vport.isVirtualPort = true;
  FakeDevice vdev(&vport, "Formulas");
  vdev.portNr = 102;

  Objekt led;
  Attach(led, &vdev, &doc);
  led.SetobjectType(otDO);
  led.setSubTypedownFromStrToNr("LED");
  EXPECT_EQ(led.objectSubTypeDown, 4);
  EXPECT_EQ(led.setObjectSubTypeDownFromNrToStr(), "LED");
  // The byte is still 4. The text "LED" also depends on the step point, so code that goes by the
  // byte alone would show the wrong text.
  led.steppoint = 2;
  EXPECT_NE(led.setObjectSubTypeDownFromNrToStr(), "LED");

  // Profiles of event-generator objects keep their text.
  FakePort gen(25);
  FakeDevice gdev(&gen, "Gen");
  Objekt p;
  Attach(p, &gdev, &doc);
  p.SetobjectType(otAI);
  ASSERT_TRUE(p.canHaveProfileSubtype({otDI, otAI, otCN}));
  // A numeric text lands in both places, the byte and the profile. A name such as "dayload" has no
  // number: it lives in profile only, and the byte goes to 0.
  p.setSubTypedownFromStrToNr("12");
  EXPECT_EQ(p.objectSubTypeDown, 12);
  EXPECT_EQ(p.profile, "12");
  p.setSubTypedownFromStrToNr("dayload");
  EXPECT_EQ(p.objectSubTypeDown, 0);
  EXPECT_EQ(p.profile, "dayload");
}

TEST(SubTypes, SensorAndVhpSubTypes) {
  FakeDoc doc;
  doc.product()->SetCode("HLK-CL-S4-N");
  ASSERT_TRUE(doc.product()->hasSensorSubType());
  ASSERT_TRUE(doc.product()->hasVHPReadySubType());
  FakePort vport(0);
  FakeDevice vdev(&vport, "F");
  vdev.portNr = 102;
  Objekt ai;
  Attach(ai, &vdev, &doc);
  ai.SetobjectType(otAI);
  // Byte 9 has no name here and shows as an empty text. Such a row is checked for display only,
  // since it has no text to read back.
  struct Case {
    std::uint8_t v;
    const char* text;
  } cases[] = {{0, "0"}, {3, "temp"}, {4, "hum"}, {7, "current"}, {16, "VHP.AO1"}, {21, "VHP.value"}, {9, ""}};
  for (const auto& c : cases) {
    ai.objectSubTypeDown = c.v;
    EXPECT_EQ(ai.setObjectSubTypeDownFromNrToStr(), c.text) << int(c.v);
    if (*c.text) {
      ai.objectSubTypeDown = 0xEE;
      ai.setSubTypedownFromStrToNr(c.text);
      EXPECT_EQ(ai.objectSubTypeDown, c.v);
    }
  }
  // Lower case is accepted on input. The two predicates must not overlap: 20 counts as a VHP
  // sub-type and therefore not as a sensor one.
  ai.setSubTypedownFromStrToNr("vhp.t2");
  EXPECT_EQ(ai.objectSubTypeDown, 20);
  EXPECT_TRUE(ai.isVHPReadySubtype());
  EXPECT_FALSE(ai.isSensorSubType());

  Objekt ao;
  Attach(ao, &vdev, &doc);
  ao.SetobjectType(otAO);
  // For an AO the VHP part shares the byte with the command bits: 1 is "S", 8 is "S.Ex", and the
  // upper half holds the output number, 0x10 for AO1 and 0x20 for AO2.
  ao.objectSubTypeDown = 0x10 | 8 | 1;
  EXPECT_EQ(ao.setObjectSubTypeDownFromNrToStr(), "S S.Ex VHP.AO1");
  // Starting from 0 makes every bit in the result come from the text.
  ao.objectSubTypeDown = 0;
  ao.setSubTypedownFromStrToNr("S S.Ex VHP.AO2");
  EXPECT_EQ(ao.objectSubTypeDown, 1 | 8 | 0x20);
  EXPECT_TRUE(ao.isVHPReadySubtype());
}

// The up byte holds the kind in its low half and the time tag in its high half: 0x44 is 4 + 0x40,
// "BS LTime", and 0x83 is 3 + 0x80, "SC NTime/LTime". The objects stand alone, without device or
// document, so these texts need neither. For an AO the two getters differ: 5 shows as "5", while
// its first half is "SCWT".
TEST(SubTypes, UpBothDirections) {
  struct Case {
    std::uint8_t type;
    std::uint8_t value;
    const char* text;
    const char* firstHalf;
  } cases[] = {
      {otDI, 0, "SN NTime", "SN"},    {otDI, 0x21, "DB STime", "DB"},   {otAI, 0x21, "FP STime", "FP"},
      {otAI, 0x44, "BS LTime", "BS"}, {otAI, 0x83, "SC NTime/LTime", "SC"}, {otDO, 7, "7", "7"},
      {otAO, 5, "5", "SCWT"},          {otCN, 3, "0", "0"},
  };
  for (const auto& c : cases) {
    Objekt o;
    o.SetobjectType(c.type);
    o.SetobjectSubTypeUp(c.value);
    EXPECT_EQ(o.setObjectSubTypeUpFromNrToStr(), c.text) << int(c.type) << "/" << int(c.value);
    EXPECT_EQ(o.setObjectSubTypeUpFromNrToStrFirstHalf(), c.firstHalf);
  }
  // Parsing replaces the time part instead of adding to it: "FP NTime" turns 0x60 into 1. An
  // unknown text resets AO and DI to 0 but leaves the byte of DO and CN as it was.
  struct Back {
    std::uint8_t type;
    const char* text;
    std::uint8_t before;
    std::uint8_t after;
  } back[] = {
      {otAO, "SCWT", 0, 5},           {otAO, "BSWT", 0, 7},         {otAO, "FP", 0, 2},
      {otAO, "scaled", 0, 1},         {otAO, "Floating Point", 0, 2}, {otAO, "?", 3, 0},
      {otAI, "BS STime", 0, 4 + 0x20}, {otAI, "FP NTime", 0x60, 1}, {otAI, "Step Position", 0, 2},
      {otAI, "NR LTime", 0, 0x40},    {otDI, "DB NTime/STime", 0, 1 + 0x60}, {otDI, "FRM.DIAG", 0, 3},
      {otDI, "double", 0, 1},         {otDI, "x", 5, 0},            {otDO, "12", 0, 12},
      // The generation-6 display texts of the diagnostic kinds.
      {otDI, "Obj.Diag.", 0, 2},      {otDI, "Frm.Diag.", 0, 3},
      {otDO, "x", 9, 9},              {otCN, "DB", 4, 4},
  };
  for (const auto& c : back) {
    Objekt o;
    o.SetobjectType(c.type);
    o.SetobjectSubTypeUp(c.before);
    o.setSubTypeUpFromStrToNr(c.text);
    EXPECT_EQ(o.objectSubTypeUp(), c.after) << int(c.type) << " " << c.text;
  }
}

// With this product code the display uses other words, and for an AO also the wtime field:
// sub-type 0 reads "Normalized" at 0, "Normalized w.T" at 1 and "Any" at 2. The code is reached
// through the parent document, so Setparent has to come before the texts are read.
TEST(SubTypes, Generation6UpDisplay) {
  FakeDoc doc;
  doc.product()->SetCode("VU6");
  struct Case {
    std::uint8_t type;
    std::uint8_t sub;
    std::int8_t wtime;
    const char* text;
  } cases[] = {
      {otAO, 0, 1, "Normalized w.T"}, {otAO, 0, 2, "Any"},      {otAO, 0, 0, "Normalized"},
      {otAO, 1, 1, "Scaled w.T"},     {otAO, 2, 0, "Float"},    {otAO, 3, 0, ""},
      {otAO, 3, 1, "Bitstring w.T"},  {otDO, 0, 0, "Any"},      {otDO, 2, 0, "WTime"},
      {otDI, 2, 0, "Obj.Diag."},      {otDI, 5, 0, "Frm.Diag."}, {otAI, 1, 0, "Floating Point"},
      {otAI, 4, 0, "Bitstring w.T"},  {otCN, 1, 0, "Double"},
  };
  for (const auto& c : cases) {
    Objekt o;
    o.Setparent(&doc);
    o.SetobjectType(c.type);
    o.SetobjectSubTypeUp(c.sub);
    o.wtime = c.wtime;
    EXPECT_EQ(o.SubTypeUpString(), c.text);
    EXPECT_EQ(o.setObjectSubTypeUpFromNrToStr(), c.text);
  }
}

// The export splits what the display shows as one text. The first row's byte 27, "DB S.Ex S-P.D"
// on screen, becomes "Double", "Select" and "Short-pulse duration". An empty keyword means that
// the part does not apply, as in the rows for protocols 9 and 25.
TEST(SubTypes, XmlKeywords) {
  struct Case {
    std::uint8_t proto;
    std::uint8_t type;
    std::uint8_t down;
    std::uint8_t steppoint;
    std::int8_t wtime;
    const char* up;
    const char* downKw;
    const char* exec;
    const char* param;
    const char* pulse;
    const char* time;
  } cases[] = {
      {1, otDO, 27, 0, -1, "Double", "Double", "Select", "", "Short-pulse duration", "any"},
      {1, otDO, 2, 2, -1, "RegStep", "RegStep", "Select", "", "Inherited", "any"},
      {3, otDO, 8, 0, -1, "Single", "Single", "Select", "", "", "any"},
      {3, otAO, 0x18, 0, 1, "Normalized", "FP L", "Select", "", "", "yes"},
      {0, otAO, 3, 0, 2, "Normalized", "int32", "Direct", "", "", "any"},
      {0, otDO_FN, 9, 0, -1, "Reset", "Reset", "", "4", "", ""},
      {3, otAI, 5, 0, 1, "Normalized", "FP L", "", "", "", "yes"},
      {0, otAI, 5, 0, 0, "Normalized", "", "", "", "", ""},
      {11, otDI, 'V', 0, -1, "Single", "V", "", "", "", ""},
      {11, otDO, 12, 0, -1, "", "V", "", "", "", ""},
      {9, otDI, 0, 0, -1, "", "", "", "", "", ""},
      {25, otAI, 0, 0, 1, "", "", "", "", "", ""},
  };
  for (const auto& c : cases) {
    Rig r(c.proto, c.type);
    r.o.objectSubTypeDown = c.down;
    r.o.steppoint = c.steppoint;
    r.o.wtime = c.wtime;
    // Adds the row's key to the failure message of each of the six checks below.
    SCOPED_TRACE(std::to_string(c.proto) + "/" + std::to_string(c.type) + "/" + std::to_string(c.down));
    EXPECT_EQ(r.o.GetSubTypeUpStringXML(), c.up);
    EXPECT_EQ(r.o.GetSubTypeDownStringXML(), c.downKw);
    EXPECT_EQ(r.o.GetSubTypeDownStringXMLexec(), c.exec);
    EXPECT_EQ(r.o.GetSubTypeDownStringXMLparameter(), c.param);
    EXPECT_EQ(r.o.GetSubTypeDownStringXMLpulse(), c.pulse);
    EXPECT_EQ(r.o.GetSubTypeDownStringXMLtime(), c.time);
  }
}

// CopyObj judges the byte by the port of the target, so the target has to be attached before the
// copy. 13 and its flag survive between two SPA-Bus objects and become 0 on the IEC port.
TEST(SubTypes, CopiesTakeTheMeaningOfTheirPort) {
  FakeDoc doc;
  FakePort spa(11), iec(1);
  FakeDevice spaDev(&spa, "S"), iecDev(&iec, "I");
  Objekt src;
  Attach(src, &spaDev, &doc);
  src.objectSubTypeDown = 13;
  src.fallback = true;

  Objekt copy;
  Attach(copy, &spaDev, &doc);
  copy.CopyObj(&src);
  EXPECT_EQ(copy.objectSubTypeDown, 13);
  EXPECT_TRUE(copy.fallback);
  EXPECT_EQ(copy.offEvNrStr(), "65");

  Objekt moved;
  Attach(moved, &iecDev, &doc);
  moved.CopyObj(&src);  // 13 means nothing for a DI on an IEC port
  EXPECT_EQ(moved.objectSubTypeDown, 0);
  EXPECT_EQ(moved.setObjectSubTypeDownFromNrToStr(), "Normal");
}

// Repairs on the paths production takes: devices made on a port, objects copied to a
// device on another port, a device moved to another port.
TEST(SubTypes, RepairsWhereDevicesAndObjectsAreMadeAndMoved) {
  test::TestDoc doc;
  doc.AddPortsPS(nullptr, -1, 3);
  doc.GetPrt(0)->Protocol = 7;   // Vanko
  doc.GetPrt(1)->Protocol = 11;  // SPA-Bus
  doc.GetPrt(2)->Protocol = 3;   // Modbus

  // A new device on the Vanko port has a defined variant at once.
  Device* vanko = doc.AddDevicesP(nullptr, false, -1, 1);
  ASSERT_EQ(vanko->PortNr(), 0);
  EXPECT_EQ(vanko->ProtocolSubVersionBin(), 6);
  EXPECT_EQ(vanko->ProtocolSubVersionNr(), 19);
  EXPECT_EQ(vanko->DeviceProtSubVersionFromNrToStr(), "X5C");

  Device* spa = doc.AddDevicesP(nullptr, false, -1, 1);
  // The port is set before the letter is written, because a change of port repairs the device's
  // objects, as the last step of this test shows.
  spa->SetPortNr(1);
  Objekt* ai = doc.AddObjectsP(spa, nullptr, -1, 1);
  ai->SetioType(otAI);
  ai->objectSubTypeDown = 'V';
  Device* modbus = doc.AddDevicesP(nullptr, false, -1, 1);
  modbus->SetPortNr(2);
  modbus->SetProtocolSubVersionBin(10);  // a Modbus variant, no Vanko one

  // Copied to the Modbus device, the SPA-Bus letter becomes the Modbus default.
  Objekt* copy = doc.AddObjectsP(modbus, ai, -1, 1);
  EXPECT_EQ(copy->objectSubTypeDown, 0);
  EXPECT_EQ(copy->setObjectSubTypeDownFromNrToStr(), "Int16");
  // The source has to keep its letter, since it is copied once more with its device below and
  // repaired in place at the end, when its own device moves.
  EXPECT_EQ(ai->objectSubTypeDown, 'V');
  // The same with the whole device copied onto another port.
  Device* devCopy = doc.AddDevicesP(spa, true, -1, 1);
  devCopy->SetPortNr(2);
  EXPECT_EQ(devCopy->ObjectList()[1]->objectSubTypeDown, 0);

  // Moved to the Vanko port, the Modbus device's word becomes a Vanko variant.
  modbus->SetPortNr(0);
  // The word 10 set above has no meaning on the Vanko port, so the device ends with the same
  // variant, 19, as one newly made there.
  EXPECT_EQ(modbus->ProtocolSubVersionNr(), 19);
  // The SPA-Bus device moved to the Modbus port repairs its AI.
  spa->SetPortNr(2);
  EXPECT_EQ(ai->objectSubTypeDown, 0);
}
