/*
 * Exercises a Device alone and inside a document: its defaults, address fields, object list,
 * address searches, and copying. A device reaches its document through its parent and its protocol
 * through the port whose number it holds, so tests that depend on the protocol build a document
 * with a port first. The port's protocol then decides which fields are enabled and which object
 * address counts as a duplicate. The copy tests compare a copied 61850 selection with the result
 * of reading the source's text form.
 */
#include <gtest/gtest.h>

#include "doc_fixture.h"
#include "iec61850_filter.h"
#include "setup_IntegerRangeFP.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_typeDefs_io.h"

namespace gw {
namespace {

using test::TestDoc;
using S = TGWDeviceFieldsSet;

// Devices and ports find their document only when their parent is a whole one.
TEST(Device, DocumentOfTheParent) {
  TGWSetupCData bare;
  Device d;
  Port p;
  EXPECT_EQ(d.Doc(), nullptr);
  EXPECT_EQ(p.Doc(), nullptr);
  d.parent = p.parent = &bare;
  EXPECT_EQ(d.Doc(), nullptr);
  EXPECT_EQ(p.Doc(), nullptr);
  TestDoc doc;
  d.parent = p.parent = &doc;
  EXPECT_EQ(d.Doc(), static_cast<TGWSetupBaseData*>(&doc));
  EXPECT_EQ(p.Doc(), static_cast<TGWSetupBaseData*>(&doc));
  TGWSetupCData* asPart = &doc;
  // AsBaseData has to give the same answer as a dynamic_cast: the document itself for a whole one,
  // null for a bare part.
  EXPECT_EQ(asPart->AsBaseData(), dynamic_cast<TGWSetupBaseData*>(asPart));
  EXPECT_EQ(bare.AsBaseData(), nullptr);
  // doc is declared last and so destroyed first; without this line d and p would still point at it
  // when their own destructors run.
  d.parent = p.parent = nullptr;
}

TEST(Device, Defaults) {
  Device d;
  EXPECT_FALSE(d.InUse());
  EXPECT_EQ(d.loDevLINKaddr(), 0);
  EXPECT_EQ(d.EN62056Address(), "0");
  EXPECT_EQ(d.EN62056MCC(), "0");
  EXPECT_EQ(d.LinkAddrLen, 1);
  EXPECT_EQ(d.ASDUaddrLen, 1);
  EXPECT_EQ(d.loDevObjAddrLen, 1);
  EXPECT_EQ(d.TimeSyncInterval(), 30);
  EXPECT_EQ(d.minTimeSyncBin(), 0);
  EXPECT_EQ(d.timeSyncForwardBin(), 0);
  EXPECT_EQ(d.ASDUtransfer, -1);
  EXPECT_TRUE(d.IEC61850_CheckIed);
  // With no parent there is no port to ask, so the protocol falls back to 22, and the sub-version
  // number to 99.
  EXPECT_EQ(d.Protocol(), 22);
  EXPECT_EQ(d.ProtocolSubVersionNr(), 99);
}

TEST(Device, AddressTextsMirrorTheAddresses) {
  Device d;
  d.SetEN62056Address("12");
  EXPECT_EQ(d.loDevLINKaddr(), 12);
  d.SetEN62056MCC("70000");
  // The number keeps 16 bits: 70000 - 65536 = 4464.
  EXPECT_EQ(d.loDevASDUaddr(), 4464);
  d.SetloDevLINKaddr(7);
  EXPECT_EQ(d.EN62056Address(), "7");
  d.SetEN62056Address("x");
  // Text that is no number gives address 0 and does not leave the earlier 7 standing.
  EXPECT_EQ(d.loDevLINKaddr(), 0);
}

// A document with one port of the given protocol and one device on it.
struct OnePort : TestDoc {
  Device* dev;
  Port* port;
  // The port must exist before the device is pointed at number 0, because the device takes its
  // protocol from there. The device is switched on at the end, since one that is not in use
  // enables nothing but its in-use flag and comment.
  OnePort(std::uint8_t protocol, std::uint8_t conn = 0) {
    AddPortsPS(nullptr, -1, 1);
    port = GetPrt(0);
    port->Protocol = protocol;
    port->SetconnectionType(conn);
    AddDevicesPS(nullptr, false, -1, 1);
    dev = GetDev(0);
    dev->SetPortNr(0);
    dev->SetInUse(true);
  }
};

TEST(Device, EnabledFieldsTable) {
  // The three fields taken out here belong to certain protocols, so each row adds back those it
  // expects; DNP3, for instance, gets gw_dfBRCB alone.
  const S base = AllDeviceFields - S{gw_dfCauseOfTransmissionLength, gw_dfLoadXML, gw_dfBRCB};
  struct Case {
    const char* what;
    std::uint8_t protocol;
    std::uint8_t conn;
    std::int32_t iecNr;  // sub-version number for protocol 1, -1 to leave it
    // Numbers 100 and 102 name built-in ports, not the port at 0. Their rows expect a short fixed
    // set, although protocol 1 on port 0 would enable far more.
    std::int32_t portNr;
    // Switching this off takes just the interval field away; the switch itself stays enabled so
    // that it can be turned on again.
    bool minTimeSync;
    S expected;
  };
  const Case cases[] = {
      {"101 unbalanced", 1, 0, 1, 0, true, base + gw_dfCauseOfTransmissionLength},
      {"104", 1, 3, 4, 0, true, base - S{gw_dfLinkaddr, gw_dfLinkaddrlen}},
      {"103", 1, 0, 3, 0, true, base - gw_dfObjectaddrlen},
      {"Modbus", 3, 0, -1, 0, true, base - S{gw_dfASDUaddr, gw_dfASDUaddrlen, gw_dfObjectaddrlen}},
      {"DNP3", 5, 0, -1, 0, true, base + gw_dfBRCB},
      {"62056", 9, 0, -1, 0, true, base - S{gw_dfMinuteTimeSync, gw_dfTimeSyncInterval, gw_dfTimeSyncForward}},
      {"SPA", 11, 0, -1, 0, true, base - S{gw_dfLinkaddrlen, gw_dfASDUaddr, gw_dfASDUaddrlen, gw_dfObjectaddrlen}},
      {"61850 serial", 13, 0, -1, 0, true, base + gw_dfLoadXML + gw_dfBRCB},
      {"61850 TCP", 13, 3, -1, 0, true,
       base + gw_dfLoadXML + gw_dfBRCB -
           S{gw_dfLinkaddr, gw_dfLinkaddrlen, gw_dfASDUaddr, gw_dfASDUaddrlen, gw_dfObjectaddrlen,
             gw_dfMinuteTimeSync, gw_dfTimeSyncInterval, gw_dfTimeSyncForward}},
      {"ICMP", 29, 3, -1, 0, true, S{gw_dfObjects, gw_dfInUse, gw_dfPort, gw_dfComment}},
      {"DALI", 37, 0, -1, 0, true,
       S{gw_dfObjects, gw_dfLinkaddr, gw_dfASDUaddr, gw_dfInUse, gw_dfPort, gw_dfProtocol, gw_dfOPCLinkID,
         gw_dfComment}},
      {"101 without minute sync", 1, 0, 1, 0, false,
       base + gw_dfCauseOfTransmissionLength - gw_dfTimeSyncInterval},
      {"built-in I/O", 1, 0, -1, 100, true,
       S{gw_dfObjects, gw_dfLinkaddr, gw_dfASDUaddr, gw_dfInUse, gw_dfPort, gw_dfComment}},
      {"virtual port", 1, 0, -1, 102, true, S{gw_dfObjects, gw_dfInUse, gw_dfPort, gw_dfOPCLinkID, gw_dfComment}},
  };
  for (const Case& c : cases) {
    OnePort doc(c.protocol, c.conn);
    if (c.iecNr >= 0) doc.dev->ProtocolSubVersion().SetSubVerProto1(c.iecNr);
    doc.dev->SetPortNr(c.portNr);
    doc.dev->SetminTimeSync(c.minTimeSync);
    EXPECT_TRUE(doc.dev->getEnabledFields(true) == c.expected) << c.what;
  }
  OnePort idle(1);
  idle.dev->SetInUse(false);
  EXPECT_TRUE(idle.dev->getEnabledFields(true) == (S{gw_dfInUse, gw_dfComment}));
}

TEST(Device, RemoveObjectsClampsToFixedAndCount) {
  struct Case {
    std::int32_t index, count, fixed, removed, left;
  };
  // The fixed argument protects that many leading objects. With three objects, index 0, count 5
  // and fixed 1, removal starts at 1 and stops at the end, so 2 go and 1 stays. With fixed 3
  // nothing may go, index -1 still removes one object, and index 3 lies past the end and removes
  // none.
  for (const Case& c : {Case{0, 5, 1, 2, 1}, Case{0, 1, 3, 0, 3}, Case{-1, 1, 0, 1, 2}, Case{3, 1, 0, 0, 3}}) {
    Device d;
    d.AddObjectsP(nullptr, -1, 3);
    EXPECT_EQ(d.RemoveObjects(c.index, c.count, c.fixed), c.removed) << c.index << "," << c.count << "," << c.fixed;
    EXPECT_EQ(d.objectCount(), c.left);
    // Ids must equal list positions again after the removal.
    for (std::int32_t i = 0; i < d.objectCount(); ++i) EXPECT_EQ(d.ObjectList()[i]->id(), i);
  }
}

TEST(Device, DuplicateDownAddresses) {
  struct Obj {
    std::uint32_t down;
    // Used under protocol 3 once it is large: two objects at 1000001 clash although their down
    // addresses are 1 and 2, whereas two at 400001 are told apart by those down addresses.
    std::int64_t modbus;
    const char* ref;
  };
  struct Case {
    const char* what;
    std::uint8_t protocol;
    Obj a, b;
    bool duplicate;
  };
  const Case cases[] = {
      {"big Modbus addresses decide", 3, {1, 1000001, ""}, {2, 1000001, ""}, true},
      {"small Modbus addresses: the down address decides", 3, {1, 400001, ""}, {2, 400001, ""}, false},
      {"same down address", 1, {5, 0, ""}, {5, 0, ""}, true},
      {"61850 references are case-sensitive", 13, {1, 0, "LD0/GGIO1.Ind1"}, {1, 0, "ld0/ggio1.ind1"}, false},
      {"same 61850 reference", 13, {1, 0, "LD0/GGIO1.Ind1"}, {2, 0, "LD0/GGIO1.Ind1"}, true},
  };
  for (const Case& c : cases) {
    OnePort doc(c.protocol);
    doc.AddObjectsPS(doc.dev, nullptr, -1, 2);
    // The document gives a new device one object at index 0, so the two added here sit at 1 and 2.
    Objekt* o[2] = {doc.dev->ObjectList()[1], doc.dev->ObjectList()[2]};
    const Obj* given[2] = {&c.a, &c.b};
    for (int i = 0; i < 2; ++i) {
      o[i]->SetobjectAddrDown(given[i]->down);
      o[i]->SetModbusAddrDown(given[i]->modbus);
      o[i]->SetS61850(given[i]->ref);
    }
    doc.dev->findDuplicateDownObjectAddresses();
    // Both partners of a pair are marked, not just the later one.
    EXPECT_EQ(o[0]->duplicateDownAddr, c.duplicate) << c.what;
    EXPECT_EQ(o[1]->duplicateDownAddr, c.duplicate) << c.what;
  }
}

TEST(Device, PortStatusDeviceOnAnEmptyDevice) {
  Device d;
  // Turning the flag on creates the status object if the list is empty, and also sets the link
  // address to 88.
  d.SetisPortStatusDev(true);
  ASSERT_EQ(d.objectCount(), 1);
  EXPECT_TRUE(d.isPortStatusDev());
  EXPECT_EQ(d.statusObj()->objectAddrUp(), 0U);
  EXPECT_EQ(d.statusObj()->Comment(), "PortStatusDev");
  EXPECT_EQ(d.EN62056Address(), "88");
}

TEST(Device, ObjectsFollowTheDeviceAndLeaveTheCounter) {
  TestDoc doc;
  doc.AddDevicesPS(nullptr, false, -1, 1);
  Device* d = doc.GetDev(0);
  doc.AddObjectsPS(d, nullptr, -1, 2);
  d->ObjectList()[1]->SetobjectAddrUp(500);
  d->ObjectList()[2]->SetobjectAddrUp(500);
  EXPECT_EQ(d->ObjectList()[1]->OwnerDeviceBase(), d);
  EXPECT_EQ(doc.GlobalUpAddrCounter->GetAddrCount(500), 2);
  EXPECT_EQ(d->CountAddr(500), 2);
  // One of the two objects at address 500 goes away, and the document's counter must drop from 2
  // to 1 with it; a stale count would keep reporting the address as used twice.
  doc.RemoveObjects(0, 2, 1);
  EXPECT_EQ(doc.GlobalUpAddrCounter->GetAddrCount(500), 1);
  Objekt* found = nullptr;
  EXPECT_TRUE(d->findByObjAddrUp(500, found));
  EXPECT_EQ(found, d->ObjectList()[1]);
}

TEST(Device, CacheFindsSimilarDownAddresses) {
  OnePort doc(1);
  doc.AddObjectsPS(doc.dev, nullptr, -1, 3);
  for (std::int32_t i = 1; i <= 3; ++i) {
    // The up address must not be 0, because the sorted cache ignores objects without one.
    doc.dev->ObjectList()[i]->SetobjectAddrUp(static_cast<std::uint32_t>(i));
    doc.dev->ObjectList()[i]->SetobjectAddrDown(i == 3 ? 9 : 4);
  }
  // Runs after the addresses are set, since the cache files objects by them.
  doc.dev->initObjCache();
  TGWObjectListSorted found;
  EXPECT_TRUE(doc.dev->findAllObjectsWithDownAddrSimiliarTo(doc.dev->ObjectList()[1], found));
  // Objects 1 and 2 share address 4, and the object searched with is part of the result.
  EXPECT_EQ(found.Count(), 2);
}

TEST(Device, ForbiddenPortsOfEveryObject) {
  Device d;
  d.AddObjectsP(nullptr, -1, 2);
  d.ForbPortsSet("1..3");
  d.ForbPortsAdd("5");
  d.ForbPortsRemove("2");
  // 1..3 plus 5 minus 2 leaves 1, 3 and 5, with no run left to write as a range.
  for (Objekt* o : d.ObjectList()) EXPECT_EQ(o->forbiddenPorts2().rangeString(), "1,3,5");
}

TEST(Device, CopyCarriesFilterTextAndSettings) {
  Device src;
  src.iec61850().SetFileAndIEDDS("plant.scd->IED1->DS1+DS2");
  src.SetloDevLINKaddr(5);
  src.hasStatusObject = true;
  src.SetComment("Relay");
  src.AddObjectsP(nullptr, -1, 2);
  Device dst(&src);
  EXPECT_EQ(dst.iec61850().FileAndIEDDS(), "plant.scd->IED1->DS1+DS2");
  EXPECT_EQ(dst.iec61850().iedName, "IED1");
  EXPECT_EQ(dst.loDevLINKaddr(), 5);
  EXPECT_EQ(dst.Comment(), "Relay");
  // The flag is copied as a setting, so the copy has it set while its object list is still empty.
  EXPECT_TRUE(dst.hasStatusObject);
  EXPECT_EQ(dst.objectCount(), 0);  // objects are not copied
}

// A copy's selection is what reading the source's text form onto the target gives, for
// an empty source too (which keeps the target's datasets); the file's digest and path go
// along, so the copy is bound to the very file of its source.
TEST(Device, CopiedSelectionEqualsReadingTheSourcesText) {
  // "" is a new device's selection; the rest cover plain parts, dashes and '>' that form
  // no separator, quotes, empty dataset items, missing parts, and values set directly that
  // the text form cannot carry (a separator or line break in a name, odd dataset lines).
  struct Source {
    // Read through the text form first; file, ied and line are then written straight into the
    // fields, and clearDatasets empties the list last. An empty text is not read at all, which
    // leaves the selection of a new device.
    const char* text;
    const char* file = nullptr;
    const char* ied = nullptr;
    const char* line = nullptr;
    bool clearDatasets = false;
  };
  const Source sources[] = {{""}, {"->->"}, {"plant.scd"}, {"->IED2"}, {"a->b->DS1+\"x+y\""}, {"f->i->"},
                            {"->->DS9"}, {"pl-ant-->I-D->D-1+>S2+z-"}, {"f->i->+x"}, {"f->i->x+"},
                            {"f->i->B+a+B"}, {"f->i->\"q\""}, {"f\r->i\n->d"},
                            {"", "a->b"}, {"", "f", "i\r\nj"}, {"", "f-", ">i"}, {"", nullptr, nullptr, "p+q"},
                            {"", nullptr, nullptr, ""}, {"", nullptr, nullptr, "x->y"}, {"", nullptr, nullptr, "\"q"},
                            {"f->i", nullptr, nullptr, nullptr, true}};
  const char* targets[] = {"", "old.cid->IEDX->DS3+DS4", "->->DS5"};
  for (const Source& from : sources)
    for (const char* to : targets) {
      SCOPED_TRACE(std::string(from.text) + (from.file ? from.file : "") + (from.ied ? from.ied : "") +
                   (from.line ? from.line : "") + " onto " + to);
      Device src;
      T61850Filter& sf = src.iec61850();
      if (*from.text) sf.SetFileAndIEDDS(from.text);
      if (from.file) sf.FileName = from.file;
      if (from.ied) sf.iedName = from.ied;
      if (from.line) sf.dsList().stl().Add(from.line);
      if (from.clearDatasets) sf.dsList().Clear();
      sf.md5sum = "5F5CDD6D7939329D73F094FFC300C58F";
      sf.FilePath = "/files/a/plant.scd";
      Device dst;
      if (*to) dst.iec61850().SetFileAndIEDDS(to);
      // A marker that must be gone after the copy: the digest comes from the source even if the
      // target's datasets are kept.
      dst.iec61850().md5sum = "kept";
      T61850Filter expected;
      if (*to) expected.SetFileAndIEDDS(to);
      expected.md5sum = "kept";
      // The expected value is built by the text route itself, not by copying fields. A file name
      // set to "a->b" holds the separator, so it cannot come back as one name, and the copy has to
      // show the same result.
      expected.SetFileAndIEDDS(src.iec61850().FileAndIEDDS());
      expected.md5sum = "5F5CDD6D7939329D73F094FFC300C58F";
      expected.FilePath = "/files/a/plant.scd";
      dst.CopyDev(&src);
      const T61850Filter& got = dst.iec61850();
      EXPECT_EQ(got.FileName, expected.FileName);
      EXPECT_EQ(got.iedName, expected.iedName);
      EXPECT_EQ(got.md5sum, expected.md5sum);
      EXPECT_EQ(got.FilePath, expected.FilePath);
      EXPECT_EQ(got.dsList().stl().DelimitedText(), expected.dsList().stl().DelimitedText());
      // Compared besides the joined text, so that the check does not hinge on how that text writes
      // an empty item.
      EXPECT_EQ(got.dsList().stl().Count(), expected.dsList().stl().Count());
      // The source was never bound to a loaded file, so the copy must carry no pointers into one.
      EXPECT_EQ(got.data, nullptr);
      EXPECT_EQ(got.ied, nullptr);
    }
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

TEST(Device, SameSpaObjectsAndBuiltInSearch) {
  Device d;
  d.AddObjectsP(nullptr, -1, 3);
  for (std::int32_t i = 0; i < 3; ++i) {
    Objekt* o = d.ObjectList()[i];
    o->channelNr = 2;
    o->SetobjectAddrDown(i == 2 ? 8 : 7);
    o->objectSubTypeDown = 1;
  }
  // True needs at least two objects with the same channel, address and subtype: 7 is held by
  // objects 0 and 1, while 8 is held by object 2 alone and gives false.
  EXPECT_TRUE(d.isSpabusObjectSame(2, 7, 1, otDI));
  EXPECT_FALSE(d.isSpabusObjectSame(2, 8, 1, otDI));
  EXPECT_FALSE(d.isSpabusObjectSame(2, 7, 2, otDI));
  d.ObjectList()[1]->SetobjectAddrUp(44);
  ObjektZRK* zrk = nullptr;
  // A plain object with the address is no answer: never true without the object.
  EXPECT_FALSE(d.findByObjZRKAddrUp(44, zrk));
  EXPECT_EQ(zrk, nullptr);
  d.AddObjectsZRK(nullptr, -1, 1);
  d.ObjectList()[3]->SetobjectAddrUp(45);
  EXPECT_TRUE(d.findByObjZRKAddrUp(45, zrk));
  EXPECT_EQ(zrk, d.ObjectList()[3]);
  // Now plain object 1 and the ZRK object both have address 44; the search must pass over the
  // plain one, though it comes first in the list.
  d.ObjectList()[3]->SetobjectAddrUp(44);
  EXPECT_TRUE(d.findByObjZRKAddrUp(44, zrk));
  EXPECT_EQ(zrk, d.ObjectList()[3]);
}

}  // namespace
}  // namespace gw
