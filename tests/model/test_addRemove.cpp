/*
 * Exercises adding, removing, marking and batch updating of a configuration document's ports,
 * devices, objects and formulas, and the events these steps raise. Most tests build a document
 * with the PS calls, install an EventLog afterwards so that building leaves no lines in it, run
 * the operation and compare the log text, the counts and the ids. A second group builds the same
 * content in several ways, such as one block add, single adds and adds under a TGWBulkLoad, and
 * demands equal results. The last test checks a device's object list against a plain vector that
 * goes through the same steps.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "doc_fixture.h"
#include "iec61850_filter.h"
#include "setup_data_pseudo.h"

namespace gw {
namespace {

using test::EventLog;
using test::TestDoc;

// A document with two ports, two devices (each with its status object and two more
// objects) and two formulas, built silently.
struct Filled : TestDoc {
  // Devices are addressed by position here, so 0 and 1 are the two just added. Each ends with
  // three objects, the status object at 0 and ordinary ones at 1 and 2, which makes six objects in
  // all. The expected numbers in the tests below depend on these counts.
  Filled() {
    AddPortsPS(nullptr, -1, 2);
    AddDevicesPS(nullptr, false, -1, 2);
    AddObjectsPS(0, nullptr, -1, 2);
    AddObjectsPS(1, nullptr, -1, 2);
    AddFormulasPS(nullptr, -1, 2);
  }
};

// Ids count from 0 and the status object holds 0, so id 2 is the second ordinary object. The
// formula device has no status object in front: its two formulas have ids 0 and 1, and this test
// matches neither of them.
bool IsSecond(Objekt* o) { return o->id() == 2; }

// In the expected texts data code 7 stands for ports, 8 for devices, 9 for objects and 10 for
// formulas. An add of several records raises its events once, for the last record: three ports
// added to two get ids 2, 3 and 4, so the event and the result both say 4. Adding or removing
// devices tells an object event after the device event.
TEST(AddRemove, EventsOfEachOperation) {
  // Every op returns one number, either the id of the last added record, the number removed or a
  // count left over, so that one table can hold all the operations.
  struct Case {
    const char* what;
    std::function<std::int32_t(TGWSetupBaseData&)> op;
    const char* events;
    std::int32_t result;
  };
  // The verdict goes out through the reference parameter, not as a return value. The table's
  // lambdas capture this object by copy.
  const TTestObjProc second = [](Objekt* o, bool& r) { r = IsSecond(o); };
  // Index -1 means the end, also for removals: RemoveFormulas(-1, 1) asks about index 1, the last
  // of two. A count is cut to what exists before the query, so RemovePorts(0, 5) asks for 2. A
  // start past the end still asks, with count 0, but raises no change event. Removals by a test
  // ask with code 9 even for formulas and give the device's id as the index, or -1 for the whole
  // document. The RemoveAll calls do not ask.
  const Case cases[] = {
      {"add ports", [](auto& d) { return d.AddPortsP(nullptr, -1, 3)->id(); }, "C 7,4,-1", 4},
      {"add no port", [](auto& d) { return d.AddPortsP(nullptr, -1, 0) ? 1 : 0; }, "", 0},
      {"add devices", [](auto& d) { return d.AddDevicesP(nullptr, false, 0, 2)->id(); }, "C 8,1,-1 | C 9,1,0", 1},
      {"add objects", [](auto& d) { return d.AddObjectsP(1, nullptr, 1, 2)->id(); }, "C 9,1,3", 2},
      {"add formulas", [](auto& d) { return d.AddFormulasP(nullptr, -1, 1)->id(); }, "C 10,2,-1", 2},
      {"remove ports", [](auto& d) { return d.RemovePorts(0, 5); }, "Q 7,0,2 | C 7,0,-1", 2},
      {"remove past the end", [](auto& d) { return d.RemovePorts(d.PortCount(), 1); }, "Q 7,2,0", 0},
      {"remove devices", [](auto& d) { return d.RemoveDevices(1, 1); }, "Q 8,1,1 | C 8,1,-1 | C 9,1,-1", 1},
      {"remove formulas", [](auto& d) { return d.RemoveFormulas(-1, 1); }, "Q 10,1,1 | C 10,1,-1", 1},
      {"remove objects", [](auto& d) { return d.RemoveObjects(0, 0, 1); }, "Q 9,0,1 | C 9,0,0", 1},
      {"remove objects of a device with only its status object",
       [](auto& d) {
         // The new device gets id 2 and holds nothing but its status object. The removal then
         // returns 0 without even asking, unlike the port removal past the end, which asks with
         // count 0.
         d.AddDevicesPS(nullptr, false, -1, 1);
         return d.RemoveObjects(2, 0, 1);
       },
       "", 0},
      {"remove objects by test", [=](auto& d) { return d.RemoveObjectsP(d.GetDev(1), second); },
       "Q 9,1,1 | C 9,1,0", 1},
      {"remove formulas by test", [=](auto& d) { return d.RemoveObjectsP(d.FormulaDev(), second); },
       "Q 9,0,0", 0},
      {"remove a formula by test",
       [](auto& d) { return d.RemoveObjectsP(d.FormulaDev(), [](Objekt* o, bool& r) { r = o->id() == 1; }); },
       "Q 9,0,1 | C 10,0,-1", 1},
      {"remove objects by test everywhere", [=](auto& d) { return d.RemoveObjectsP(second); },
       "Q 9,-1,2 | C 9,0,0", 2},
      {"remove objects silently by test", [=](auto& d) { return d.RemoveObjectsPS(d.GetDev(0), second); }, "", 1},
      {"remove all ports", [](auto& d) { d.RemoveAllPorts(); return d.PortCount(); }, "C 7,1,-1", 0},
      {"remove all devices", [](auto& d) { d.RemoveAllDevices(); return d.DeviceCount(); }, "C 8,1,-1 | C 9,1,-1", 0},
      {"remove all devices silently", [](auto& d) { d.RemoveAllDevicesS(); return d.DeviceCount(); }, "", 0},
      {"remove all formulas", [](auto& d) { d.RemoveAllFormulas(); return d.FormulaCount(); }, "C 10,1,-1", 0},
      {"remove all objects", [](auto& d) { d.RemoveAllObjects(1); return d.GetDev(1)->objectCount(); }, "C 9,1,1", 1},
      {"delete colored", [](auto& d) {
         // Marks one object in each device. Both go in one call that asks no query and raises a
         // single event, for device 1, while the result counts both.
         d.GetObj(0, 2)->SetpreCommit(gw_pcDelete);
         d.GetObj(1, 1)->SetpreCommit(gw_pcDelete);
         return d.deleteColored(gw_pcDelete);
       }, "C 9,1,1", 2},
      {"delete a color nobody has", [](auto& d) { return d.deleteColored(gw_pcToPLC); }, "", 0},
  };
  for (const Case& c : cases) {
    // A fresh document for each case keeps the expected ids independent of the table's order.
    Filled doc;
    EventLog log;
    log.Install(doc);
    EXPECT_EQ(c.op(doc), c.result) << c.what;
    EXPECT_EQ(log.Text(), c.events) << c.what;
    // Whatever the operation did, ids must equal positions again at all levels, since callers use
    // an id as the index for the next call.
    for (std::int32_t i = 0; i < doc.PortCount(); ++i) EXPECT_EQ(doc.GetPrt(i)->id(), i) << c.what;
    for (std::int32_t i = 0; i < doc.DeviceCount(); ++i) {
      EXPECT_EQ(doc.GetDev(i)->id(), i) << c.what;
      for (std::int32_t j = 0; j < doc.GetDev(i)->objectCount(); ++j) EXPECT_EQ(doc.GetObj(i, j)->id(), j) << c.what;
    }
    // An operation must not leave the one-shot silent or no-query state behind, or the next call
    // would lose its events or its question.
    EXPECT_FALSE(doc.isSilent() || doc.isNoQuery()) << c.what;
  }
}

// A query handler that throws counts as a refusal: the exception stays inside the document, the
// removal returns 0 and no change event follows. The log line is written before the throw, so both
// passes expect the same text. For RemoveObjects(0, 1, 1) the query carries the object's index 1,
// not the device's 0.
TEST(AddRemove, RefusedOrFailingQueryRemovesNothing) {
  for (bool throws : {false, true}) {
    Filled doc;
    EventLog log;
    log.Install(doc);
    log.allow = false;
    log.throwInQuery = throws;
    EXPECT_EQ(doc.RemoveDevices(0, 1), 0);
    EXPECT_EQ(doc.RemovePorts(0, 1), 0);
    EXPECT_EQ(doc.RemoveObjects(0, 1, 1), 0);
    EXPECT_EQ(doc.DeviceCount(), 2);
    EXPECT_EQ(doc.PortCount(), 2);
    EXPECT_EQ(doc.GetDev(0)->objectCount(), 3);
    EXPECT_EQ(log.Text(), "Q 8,0,1 | Q 7,0,1 | Q 9,1,1") << throws;
  }
}

// The port is in the list before the listener is called, so its exception is swallowed and the add
// stands: two ports become three.
TEST(AddRemove, FailingListenerDoesNotReachTheCaller) {
  Filled doc;
  EventLog log;
  log.Install(doc);
  log.throwInChange = true;
  EXPECT_NO_THROW(doc.AddPortsP(nullptr, -1, 1));
  EXPECT_EQ(doc.PortCount(), 3);
}

// silent() and noQuery() each cover just the next operation, which uses them up.
TEST(AddRemove, SilenceHoldsForOneOperationOnly) {
  Filled doc;
  EventLog log;
  log.Install(doc);
  doc.silent();
  doc.AddObjectsP(0, nullptr, -1, 2);
  // A silent add also leaves the device's node closed. The next add, no longer silent, opens it
  // and writes the only line of the log so far.
  EXPECT_FALSE(doc.GetDev(0)->nodeOpen);
  doc.AddObjectsP(0, nullptr, -1, 1);
  EXPECT_TRUE(doc.GetDev(0)->nodeOpen);
  EXPECT_EQ(log.Text(), "C 9,0,0");
  // An operation that changes nothing ends the silence as well.
  log.lines.clear();
  // Adding zero ports uses up the silence, so the removal after it asks again. It matches nothing,
  // hence count 0 for device 1 and no change event.
  doc.silent();
  doc.AddPortsP(nullptr, -1, 0);
  doc.RemoveObjectsP(doc.GetDev(1), [](Objekt*, bool& r) { r = false; });
  EXPECT_EQ(log.Text(), "Q 9,1,0");
  log.lines.clear();
  // Only the first of the two removals goes without a question; the log shows its change event,
  // then query and change of the second.
  doc.noQuery();
  doc.RemovePorts(0, 1);
  doc.RemovePorts(0, 1);
  EXPECT_EQ(log.Text(), "C 7,0,-1 | Q 7,0,1 | C 7,0,-1");
}

// Brackets nest, and the outermost EndUpdate alone reports. Inside them neither the change events
// nor the delete query of RemoveDevices reach the log; one general event with data code 0 replaces
// them all.
TEST(AddRemove, UpdateBracketBatches) {
  Filled doc;
  EventLog log;
  log.Install(doc);
  doc.BeginUpdate();
  doc.BeginUpdate();
  doc.AddPortsP(nullptr, -1, 1);
  doc.RemoveDevices(0, 1);
  doc.EndUpdate();
  EXPECT_TRUE(log.lines.empty());
  doc.EndUpdate();
  EXPECT_EQ(log.Text(), "C 0,0,-1");
  doc.EndUpdate();  // unbalanced: fires again, the lock stays at 0
  EXPECT_EQ(doc.UpdateLock(), 0);
  EXPECT_EQ(log.lines.size(), 2U);
}

// New ports are copies of shared prototypes, with name and connection type adjusted by product and
// position. The adjustment must land on the copy: written into the prototype, it would leak into
// every port made later.
TEST(AddRemove, NewPortsByDeviceKindLeaveThePrototypesAlone) {
  struct Case {
    const char* code;
    std::int32_t count;
    std::uint8_t firstConn, lastConn;
  };
  for (const Case& c : {Case{"VU6E", 13, 0, 3}, Case{"VU6", 14, 0, 3}, Case{"QBM-C", 5, 0, 3}, Case{"QB5", 6, 0, 0}}) {
    TestDoc doc(c.code);
    doc.defaultPortIEC104()->SetconnectionType(gw_pctRTS_CTS_Control);
    // Read back after the set, so that the later comparison holds whatever value the setter really
    // stored.
    const std::uint8_t protoConn = doc.defaultPortIEC104()->connectionType();
    Port* last = doc.AddPortsP(nullptr, -1, c.count);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(doc.GetPrt(0)->Comment(), "Port1") << c.code;
    EXPECT_EQ(last->Comment(), "Port" + std::to_string(c.count)) << c.code;
    EXPECT_EQ(last->connectionType(), c.lastConn) << c.code;
    // Later low positions are not affected by the high ones.
    doc.AddPortsP(nullptr, 0, 1);
    // After high positions have been filled, a port inserted at 0 must still come out with
    // connection type 0, not with the 3 of the last one.
    if (std::string(c.code) == "VU6E") {
      EXPECT_EQ(doc.GetPrt(0)->connectionType(), c.firstConn);
    }
    if (std::string(c.code) != "QB5") {
      EXPECT_EQ(doc.defaultPortIEC104()->connectionType(), protoConn) << c.code;
      EXPECT_EQ(doc.defaultPortIEC104()->Comment(), "") << c.code;
    }
    EXPECT_EQ(doc.defaultPort()->Comment(), "") << c.code;
  }
}

// Adds are shortened to the room left instead of failing. With 99 ports and a limit of 100, a
// request for five at the front adds one, which gets id 0. Once the list is full the add returns
// null and raises no event, so callers must check the pointer.
TEST(AddRemove, LimitsShortenAdds) {
  TestDoc doc;
  doc.AddPortsPS(nullptr, -1, 99);
  EventLog log;
  log.Install(doc);
  Port* p = doc.AddPortsP(nullptr, 0, 5);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->id(), 0);
  EXPECT_EQ(doc.PortCount(), 100);
  EXPECT_EQ(log.Text(), "C 7,0,-1");
  EXPECT_EQ(doc.AddPortsP(nullptr, 0, 1), nullptr);
  EXPECT_EQ(log.lines.size(), 1U);
  // The second argument limits the devices: three are asked for and one is made.
  doc.SetLimits(256, 1, 8192, 1024);
  doc.AddDevicesPS(nullptr, false, -1, 3);
  EXPECT_EQ(doc.DeviceCount(), 1);
}

TEST(AddRemove, DevicesFromPrototypeOrCopy) {
  TestDoc doc;
  doc.AddPortsPS(nullptr, -1, 2);
  doc.GetPrt(1)->Protocol = 3;
  Device* d = doc.AddDevicesP(nullptr, true, -1, 1);
  EXPECT_EQ(d->objectCount(), 1);  // copyObjects is ignored for the prototype
  EXPECT_EQ(d->PortNr(), 1);         // the first polling port
  EXPECT_EQ(d->Comment(), "Device1");
  EXPECT_EQ(doc.defaultDevice()->PortNr(), 0);  // the prototype keeps its port
  doc.AddObjectsPS(d, nullptr, -1, 3);
  Device* copy = doc.AddDevicesP(d, true, -1, 1);
  EXPECT_EQ(copy->objectCount(), 4);
  // Copied objects must belong to the new device; an owner left at the source would tie them to
  // the wrong device's port and protocol.
  EXPECT_EQ(copy->ObjectList()[3]->OwnerDeviceBase(), copy);
  Device* plain = doc.AddDevicesP(d, false, -1, 1);
  EXPECT_EQ(plain->objectCount(), 1);
  EXPECT_GT(plain->ObjectList()[0]->objectAddrUp(), 65000U);
  TestDoc none;
  EXPECT_EQ(none.AddObjectsP(0, nullptr, -1, 1), nullptr);  // no devices: nothing happens
  // Without any port the device falls back to number 102, the one under which GetPrt finds the
  // virtual port.
  EXPECT_EQ(none.AddDevicesP(nullptr, false, -1, 1)->PortNr(), 102);
  // Device 0 in an empty document gave null above, but an index beyond the devices present raises
  // ERangeError.
  EXPECT_THROW(none.AddObjectsP(5, nullptr, -1, 1), ERangeError);
}

// Port positions never reach the special port numbers 100, 101, 102 and 65501.
TEST(AddRemove, RealPortsStayBelowTheSpecialPortNumbers) {
  for (bool limited : {true, false}) {
    TestDoc doc("QBM-C");
    doc.Setlimited(limited);
    // The hard limit stays 100 whether or not the document is limited, so real ports take
    // positions 0 to 99 at most. GetPrt(102) can therefore mean the virtual port without clashing
    // with a real one.
    EXPECT_EQ(doc.PortHardLimit(), 100) << limited;
    doc.AddPortsPS(nullptr, -1, 110);
    EXPECT_EQ(doc.PortCount(), 100) << limited;
    EXPECT_EQ(doc.GetPrt(102), static_cast<Port*>(doc.VirtualPort()));
    doc.GetPrt(99)->Protocol = 1;
    // Leaves position 99 as the sole port with a nonzero protocol, so the new device has to pick
    // the highest position there can be.
    for (std::int32_t i = 0; i < 99; ++i) doc.GetPrt(i)->Protocol = 0;
    Device* d = doc.AddDevicesP(nullptr, false, -1, 1);
    EXPECT_EQ(d->PortNr(), 99) << limited;
    EXPECT_EQ(d->Protocol(), 1) << limited;
  }
  TestDoc doc;
  doc.SetLimits(300, 10, 10, 10);
  EXPECT_EQ(doc.PortHardLimit(), 100);
}

// A copy with its objects gives its status object the next status address, as a copy
// without them does.
TEST(AddRemove, CopiedDevicesTakeTheNextStatusAddress) {
  TestDoc doc;
  // Restarts the numbering so that the addresses are known: the three devices take 65001, 65002
  // and 65003 in the order they are made.
  doc.defaultStatusObjectNr = 0;
  Device* a = doc.AddDevicesP(nullptr, false, -1, 1);
  doc.AddObjectsPS(a, nullptr, -1, 2);
  Device* withObjects = doc.AddDevicesP(a, true, -1, 1);
  Device* without = doc.AddDevicesP(a, false, -1, 1);
  EXPECT_EQ(a->statusObj()->objectAddrUp(), 65001U);
  EXPECT_EQ(withObjects->statusObj()->objectAddrUp(), 65002U);
  EXPECT_EQ(without->statusObj()->objectAddrUp(), 65003U);
  EXPECT_EQ(withObjects->objectCount(), 3);
  // Had the copy kept its source's status address, even for a moment that the counter did not
  // undo, this count would be 2.
  EXPECT_EQ(doc.GlobalUpAddrCounter->GetAddrCount(65001), 1);
}

// On a port with protocol 11 a new object whose critMin and critMax are both 0 gets 65 in both. A
// prototype with either value set keeps its own, as the 3 below shows. The default must go to the
// copy, so the shared default status object is checked to be still 0.
TEST(AddRemove, SpaBusObjectsGetDefaultEventNumbers) {
  TestDoc doc;
  doc.AddPortsPS(nullptr, -1, 1);
  doc.GetPrt(0)->Protocol = 11;
  doc.AddDevicesPS(nullptr, false, -1, 1);
  Objekt* o = doc.AddObjectsP(0, nullptr, -1, 1);
  EXPECT_EQ(o->critMin, 65);
  EXPECT_EQ(o->critMax, 65);
  EXPECT_EQ(o->objectAddrUp(), 0U);
  EXPECT_EQ(doc.defaultStatusObject()->critMin, 0);
  Objekt proto(nullptr, false);
  proto.critMin = 3;
  EXPECT_EQ(doc.AddObjectsP(0, &proto, -1, 1)->critMin, 3);
}

// A reader adds its rows one call at a time, within a bulk load: the objects must end
// up as one block add of the same count (or single adds outside a load) leave them, in
// place, ids, owner, counts, duplicates and repaired sub-types.
TEST(AddRemove, OneByOneAndBulkAddsMatchABlockAdd) {
  struct Case {
    const char* what;
    std::uint8_t protocol;
    bool fromPrototype;
    std::int32_t index;
  };
  const Case cases[] = {
      {"defaults at the end", 0, false, -1},
      {"defaults after the status object", 0, false, 1},
      {"SPA-Bus defaults at the end", 11, false, -1},
      {"Modbus copies in the middle", 3, true, 2},
      {"IEC copies past the end", 1, true, 99},
  };
  enum Way { kBlock, kOneByOne, kBulkLoad };
  struct Built {
    TestDoc doc;
    Device* dev = nullptr;
  };
  for (const Case& c : cases) {
    auto build = [&c](Built& b, Way way) {
      b.doc.AddPortsPS(nullptr, -1, 1);
      b.doc.GetPrt(0)->Protocol = c.protocol;
      b.dev = b.doc.AddDevicesPS(nullptr, false, -1, 1);
      b.doc.AddObjectsPS(b.dev, nullptr, -1, 2);
      // Address 300 is given to an existing object and to the prototype as well, so the copies
      // become duplicates and the duplicate flags have something to differ in.
      b.dev->ObjectList()[1]->SetobjectAddrUp(7);
      b.dev->ObjectList()[2]->SetobjectAddrUp(300);
      Objekt proto(nullptr, false);
      proto.SetioType(otAI);
      proto.objectSubTypeDown = 40;
      proto.SetobjectAddrUp(300);
      proto.SetAddrName("Feed");
      const Objekt* p = c.fromPrototype ? &proto : nullptr;
      if (way == kBlock) {
        b.doc.AddObjectsP(b.dev, p, c.index, 3);
        return;
      }
      // The optional keeps the load open to the end of the lambda. It closes there, before the
      // comparisons read any ids, flags or counts.
      std::optional<TGWBulkLoad> bulk;
      if (way == kBulkLoad) bulk.emplace(b.doc);
      for (std::int32_t k = 0; k < 3; ++k) {
        // Moves the insert position on with each single add to keep the block's order: index 2
        // becomes 2, 3, 4. Index -1 and index 99 are passed unchanged, since they mean the end
        // each time; the count grows only from 3 to 6 and never reaches 99.
        const std::int32_t at = c.index >= 0 && c.index <= b.dev->objectCount() ? c.index + k : c.index;
        Objekt* o = b.doc.AddObjectsPS(b.dev, p, at, 1);
        // As a row reader does: the values change after the object is in.
        if (way == kBulkLoad) o->SetobjectAddrUp(o->objectAddrUp());
      }
    };
    Built block, single, bulk;
    build(block, kBlock);
    build(single, kOneByOne);
    build(bulk, kBulkLoad);
    for (Built* other : {&single, &bulk}) {
      const std::string what = std::string(c.what) + (other == &bulk ? " (bulk load)" : " (one by one)");
      ASSERT_EQ(other->dev->objectCount(), block.dev->objectCount()) << what;
      for (std::int32_t i = 0; i < block.dev->objectCount(); ++i) {
        const Objekt* x = block.dev->ObjectList()[i];
        const Objekt* y = other->dev->ObjectList()[i];
        EXPECT_EQ(x->id(), i) << what << " " << i;
        EXPECT_EQ(y->id(), i) << what << " " << i;
        EXPECT_EQ(y->OwnerDeviceBase(), other->dev) << what << " " << i;
        EXPECT_EQ(y->parent(), &other->doc) << what << " " << i;
        EXPECT_EQ(y->objectAddrUp(), x->objectAddrUp()) << what << " " << i;
        EXPECT_EQ(y->ioTypeS(), x->ioTypeS()) << what << " " << i;
        EXPECT_EQ(y->objectSubTypeDown, x->objectSubTypeDown) << what << " " << i;
        EXPECT_EQ(y->fallback, x->fallback) << what << " " << i;
        EXPECT_EQ(y->critMin, x->critMin) << what << " " << i;
        EXPECT_EQ(y->critMax, x->critMax) << what << " " << i;
        EXPECT_EQ(y->AddrName(), x->AddrName()) << what << " " << i;
        EXPECT_EQ(y->duplicateUpAddr(), x->duplicateUpAddr()) << what << " " << i;
        EXPECT_EQ(y->upAddrState()->isDuplicateType(), x->upAddrState()->isDuplicateType()) << what << " " << i;
      }
      for (std::int64_t addr : {0, 7, 300, 65001})
        EXPECT_EQ(other->doc.GlobalUpAddrCounter->GetAddrCount(addr), block.doc.GlobalUpAddrCounter->GetAddrCount(addr))
            << what << " " << addr;
      EXPECT_EQ(other->doc.GlobalUpAddrCounter->GetNameCount("feed"), block.doc.GlobalUpAddrCounter->GetNameCount("feed"))
          << what;
      EXPECT_EQ(other->doc.TotalObjectCount(), block.doc.TotalObjectCount()) << what;
    }
  }
}

// At a configuration's size: 100,000 objects added one call at a time (plainly and under
// a bulk load) end as one call for all leaves them, in the list and in the counts, and
// a removal and changed addresses afterwards leave them alike again.
TEST(AddRemove, AHundredThousandObjectsOneByOneAsInOneCall) {
  constexpr std::int32_t kCount = 100000;
  struct Built {
    TestDoc doc;
    Device* dev = nullptr;
  };
  Objekt proto(nullptr, false);
  proto.SetioType(otAI);
  proto.SetobjectAddrUp(900);
  proto.SetAddrName("Level");
  Built block, single, bulk;
  for (Built* b : {&block, &single, &bulk}) {
    b->doc.AddPortsPS(nullptr, -1, 1);
    b->dev = b->doc.AddDevicesPS(nullptr, false, -1, 1);
  }
  block.doc.AddObjectsPS(block.dev, &proto, -1, kCount);
  for (std::int32_t k = 0; k < kCount; ++k) single.doc.AddObjectsPS(single.dev, &proto, -1, 1);
  {
    // The braces end the bulk load before the first comparison.
    TGWBulkLoad load(bulk.doc);
    for (std::int32_t k = 0; k < kCount; ++k) bulk.doc.AddObjectsPS(bulk.dev, &proto, -1, 1);
  }
  // An ASSERT in a lambda leaves only the lambda, so after a wrong count the test goes on to its
  // next step.
  auto compare = [&](const char* step) {
    for (Built* other : {&single, &bulk}) {
      const std::string what = std::string(step) + (other == &bulk ? " (bulk load)" : " (one by one)");
      ASSERT_EQ(other->dev->objectCount(), block.dev->objectCount()) << what;
      // Differences are counted and checked once, as one expectation per object could print a
      // hundred thousand failures.
      std::int32_t differing = 0;
      for (std::int32_t i = 0; i < block.dev->objectCount(); ++i) {
        const Objekt* x = block.dev->ObjectList()[i];
        const Objekt* y = other->dev->ObjectList()[i];
        if (y->id() != i || x->id() != i || y->objectAddrUp() != x->objectAddrUp() ||
            y->duplicateUpAddr() != x->duplicateUpAddr() || y->AddrName() != x->AddrName() ||
            y->OwnerDeviceBase() != other->dev)
          ++differing;
      }
      EXPECT_EQ(differing, 0) << what;
      for (std::int64_t addr : {0, 900, 1000, 1002, 150000})
        EXPECT_EQ(other->doc.GlobalUpAddrCounter->GetAddrCount(addr), block.doc.GlobalUpAddrCounter->GetAddrCount(addr))
            << what << " " << addr;
      EXPECT_EQ(other->doc.GlobalUpAddrCounter->GetNameCount("level"),
                block.doc.GlobalUpAddrCounter->GetNameCount("level"))
          << what;
    }
  };
  compare("added");
  EXPECT_EQ(block.doc.GlobalUpAddrCounter->GetAddrCount(900), kCount);
  for (Built* b : {&block, &single, &bulk}) {
    // Gives positions 1, 3, 5 and so on the distinct addresses 1001, 1003, 1005, while the others
    // keep the address they were added with. The removal then takes positions 1000 to 50999 and
    // leaves 50001 objects. Position 1 lies before that range, so its address 1001 must still be
    // counted once.
    for (std::int32_t i = 1; i <= kCount; i += 2) b->dev->ObjectList()[i]->SetobjectAddrUp(1000 + static_cast<std::uint32_t>(i));
    b->doc.RemoveObjects(b->dev->id(), 1000, 50000);
  }
  compare("changed and removed");
  EXPECT_EQ(block.dev->objectCount(), kCount + 1 - 50000);
  EXPECT_EQ(block.doc.GlobalUpAddrCounter->GetAddrCount(1001), 1);
}

// The document's adds look the device's port up once for all copies; the list's own
// notification looks it up for each. Both must repair the same objects alike.
TEST(AddRemove, DocumentAddsRepairLikeTheListsOwnLookup) {
  struct Proto {
    std::uint8_t type;
    std::uint8_t subDown;
  };
  const Proto protos[] = {{otDI, 0}, {otDI, 9}, {otAI, 40}, {otDO, 200}, {otDI, 13}};
  // 99: a port number no port has.
  for (std::uint8_t protocol : {0, 1, 2, 3, 5, 11, 13, 99}) {
    // Round -1 adds without a prototype. The cast to int matters: compared with an unsigned size,
    // -1 would turn into a huge number and the loop would not run at all.
    for (int pi = -1; pi < static_cast<int>(std::size(protos)); ++pi) {
      TestDoc doc;
      doc.AddPortsPS(nullptr, -1, 1);
      if (protocol != 99) doc.GetPrt(0)->Protocol = protocol;
      Device* viaDoc = doc.AddDevicesPS(nullptr, false, -1, 1);
      Device* viaList = doc.AddDevicesPS(nullptr, false, -1, 1);
      if (protocol == 99) {
        viaDoc->StorePortNr(50);
        viaList->StorePortNr(50);
      }
      Objekt proto(nullptr, false);
      if (pi >= 0) {
        proto.SetioType(protos[pi].type);
        proto.objectSubTypeDown = protos[pi].subDown;
        proto.SetobjectAddrUp(40);
      }
      const Objekt* p = pi >= 0 ? &proto : nullptr;
      const std::string what = std::to_string(protocol) + "/" + std::to_string(pi);
      Objekt* x = doc.AddObjectsPS(viaDoc, p, -1, 1);
      // The old way: a plain copy, adjusted as the document adjusts it, put in the list.
      const bool spa = viaList->Protocol() == 11;
      Objekt* y = viaList->AddObjectsP(p ? p : doc.defaultStatusObject(), -1, 1);
      if (!p) y->SetobjectAddrUp(0);
      // Repeats by hand what the document's add does for protocol 11, together with the zeroed
      // address above; the list's own add does neither. A change to those rules in the document
      // has to be made here too.
      if (spa && (!p || (p->critMin == 0 && p->critMax == 0))) y->critMin = y->critMax = 65;
      ASSERT_NE(x, nullptr) << what;
      EXPECT_EQ(x->OwnerDeviceBase(), viaDoc) << what;
      EXPECT_EQ(x->parent(), y->parent()) << what;
      EXPECT_EQ(x->id(), y->id()) << what;
      EXPECT_EQ(x->objectType(), y->objectType()) << what;
      EXPECT_EQ(x->objectSubTypeDown, y->objectSubTypeDown) << what;
      EXPECT_EQ(x->fallback, y->fallback) << what;
      EXPECT_EQ(x->objectAddrUp(), y->objectAddrUp()) << what;
      EXPECT_EQ(x->critMin, y->critMin) << what;
      EXPECT_EQ(x->critMax, y->critMax) << what;
      EXPECT_EQ(viaDoc->OwnerPort(), viaList->OwnerPort()) << what;
    }
  }
  // A device on a port the document lacks, with look-ups that raise: the add raises as the
  // device's own protocol look-up does, before any object is made.
  TestDoc doc;
  Device* dev = doc.AddDevicesPS(nullptr, false, -1, 1);
  dev->StorePortNr(50);
  const std::int32_t before = dev->objectCount();
  // Switched on only after the device exists and has its port number, so that just the look-ups
  // tested below can raise.
  doc.SetErrorOnOutOfRange(true);
  EXPECT_THROW(dev->Protocol(), ERangeError);
  EXPECT_THROW(doc.AddObjectsPS(dev, nullptr, -1, 1), ERangeError);
  EXPECT_EQ(dev->objectCount(), before);
}

// Devices added one call at a time end up as one block add of the same count leaves
// them: names, ports, ids, status objects, selections and the events told.
TEST(AddRemove, DevicesAddedOneByOneMatchABlockAdd) {
  for (std::int32_t index : {-1, 0, 1}) {
    TestDoc block, single;
    EventLog blockLog, singleLog;
    for (TestDoc* d : {&block, &single}) {
      d->AddPortsPS(nullptr, -1, 2);
      d->GetPrt(1)->Protocol = 1;
      d->AddDevicesPS(nullptr, false, -1, 1);
    }
    blockLog.Install(block);
    singleLog.Install(single);
    block.AddDevicesP(nullptr, false, index, 2);
    // Index 0 becomes 0 and then 1, so the second device follows the first as it does in a block;
    // repeating 0 would reverse them.
    for (std::int32_t k = 0; k < 2; ++k) single.AddDevicesP(nullptr, false, index < 0 ? -1 : index + k, 1);
    const std::string what = std::to_string(index);
    ASSERT_EQ(single.DeviceCount(), block.DeviceCount()) << what;
    for (std::int32_t i = 0; i < block.DeviceCount(); ++i) {
      Device* x = block.GetDev(i);
      Device* y = single.GetDev(i);
      EXPECT_EQ(y->id(), x->id()) << what << " " << i;
      EXPECT_EQ(y->Comment(), x->Comment()) << what << " " << i;
      EXPECT_EQ(y->PortNr(), x->PortNr()) << what << " " << i;
      EXPECT_EQ(y->objectCount(), x->objectCount()) << what << " " << i;
      EXPECT_EQ(y->statusObj()->objectAddrUp(), x->statusObj()->objectAddrUp()) << what << " " << i;
      EXPECT_EQ(y->iec61850().dsList().stl().DelimitedText(), x->iec61850().dsList().stl().DelimitedText())
          << what << " " << i;
    }
    // A block tells its last device; one by one tells each.
    EXPECT_EQ(blockLog.lines.size() * 2, singleLog.lines.size()) << what;
    EXPECT_EQ(singleLog.lines.back(), blockLog.lines.back()) << what;
  }
}

// Removing ports does not renumber or clear the port number of a device. Device 1 keeps number 1
// with no port left, and its owner port is then the PortOutOfRange object rather than null.
TEST(AddRemove, RemovingPortsLeavesDevicesAsTheyAre) {
  Filled doc;
  doc.GetDev(1)->SetPortNr(1);
  EXPECT_EQ(doc.RemovePorts(0, 2), 2);
  EXPECT_EQ(doc.GetDev(1)->PortNr(), 1);
  EXPECT_EQ(doc.GetDev(1)->OwnerPort(), doc.PortOutOfRange());
}

// The test accepts every object, yet status objects stay unmarked. Of six objects the four
// ordinary ones are marked and deleted, which leaves the two status objects.
TEST(AddRemove, MarkObjectsSkipsStatusObjects) {
  Filled doc;
  doc.MarkObjects(gw_pcAdd, [](Objekt*, bool& r) { r = true; });
  EXPECT_EQ(doc.GetObj(0, 0)->preCommit(), gw_pcNone);
  EXPECT_EQ(doc.GetObj(1, 2)->preCommit(), gw_pcAdd);
  EXPECT_TRUE(doc.GetDev(1)->preview());
  EXPECT_EQ(doc.deleteColored(gw_pcAdd), 4);
  EXPECT_EQ(doc.TotalObjectCount(), 2);
}

// What a reader's device without objects leaves behind equals making a default device and
// removing its status object at once: the device, the status number, the events and the
// sorted objects the device finds once objects join it.
TEST(AddRemove, ADeviceWithoutObjectsEqualsOneWhoseStatusObjectWasRemoved) {
  struct Case {
    const char* name;
    std::int32_t ports;
    std::int32_t devicesBefore;
    std::uint8_t protocol;
  };
  const Case cases[] = {{"no port", 0, 0, 0}, {"IEC port", 2, 0, 0}, {"Modbus, devices before", 2, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDoc a, b;
    for (TestDoc* d : {&a, &b}) {
      d->AddPortsPS(nullptr, -1, c.ports);
      if (c.ports > 0) d->GetPrt(0)->Protocol = c.protocol;
      if (c.devicesBefore > 0) d->AddDevicesPS(nullptr, false, -1, c.devicesBefore);
    }
    EventLog la, lb;
    la.Install(a);
    lb.Install(b);
    Device* da = a.AddDevicesPS(nullptr, false, -1, 1);
    // Document a takes the long way, making the status object and removing it, which uses up a
    // status number. AddDeviceWithoutObjectsPS must use up that number too, or the status objects
    // added at the end would differ.
    da->RemoveObjects(0, da->objectCount(), 0);
    a.RecordsChanged(true);
    Device* db = b.AddDeviceWithoutObjectsPS();
    b.RecordsChanged(true);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(lb.Text(), la.Text());
    EXPECT_EQ(b.DeviceCount(), a.DeviceCount());
    EXPECT_EQ(db->objectCount(), 0);
    EXPECT_EQ(db->id(), da->id());
    EXPECT_EQ(db->Comment(), da->Comment());
    EXPECT_EQ(db->PortNr(), da->PortNr());
    EXPECT_EQ(db->hasStatusObject, da->hasStatusObject);
    EXPECT_EQ(db->hasRepeatedComment(), da->hasRepeatedComment());
    EXPECT_EQ(b.defaultStatusObjectNr, a.defaultStatusObjectNr);
    EXPECT_EQ(b.defaultStatusObject()->objectAddrUp(), a.defaultStatusObject()->objectAddrUp());
    // Objects read into the device afterwards are found among its sorted objects.
    for (auto [doc, dev] : {std::pair{&a, da}, std::pair{&b, db}}) {
      doc->AddObjectsPS(dev, nullptr, -1, 3);
      // The first two objects share down address 4 and the third has 9, so the search from the
      // first object has both a match and a non-match. With no status object, position 0 is an
      // ordinary object here.
      for (std::int32_t i = 0; i < 3; ++i) dev->ObjectList()[i]->SetobjectAddrDown(i == 2 ? 9 : 4);
    }
    TGWObjectListSorted fa, fb;
    EXPECT_EQ(db->findAllObjectsWithDownAddrSimiliarTo(db->ObjectList()[0], fb),
              da->findAllObjectsWithDownAddrSimiliarTo(da->ObjectList()[0], fa));
    EXPECT_EQ(fb.Count(), fa.Count());
    // The next device's status object takes the same number in both.
    Device* na = a.AddDevicesPS(nullptr, false, -1, 1);
    Device* nb = b.AddDevicesPS(nullptr, false, -1, 1);
    EXPECT_EQ(nb->ObjectList()[0]->objectAddrUp(), na->ObjectList()[0]->objectAddrUp());
  }
}

// Removals one at a time from the front leave the ids to be renumbered when read, and the
// list room in front: whatever comes after (more removals anywhere, adds at the front,
// in the middle, at the end, formulas), every object reads its position and the order is
// the one a plain vector of the same steps gives.
TEST(AddRemove, ObjectsRemovedOneByOneFromTheFrontKeepIdsAndOrder) {
  TestDoc doc("VU6");
  doc.Setlimited(false);
  doc.AddPortsPS(nullptr, -1, 2);
  doc.GetPrt(1)->Protocol = 1;
  Device* dev = doc.AddDevicesPS(nullptr, false, -1, 1);
  doc.AddObjectsPS(dev, nullptr, -1, 600);
  std::vector<std::uint32_t> model{0};  // the status object
  for (std::int32_t i = 1; i < dev->objectCount(); ++i) {
    dev->ObjectList()[i]->SetobjectAddrUp(static_cast<std::uint32_t>(i));
    model.push_back(static_cast<std::uint32_t>(i));
  }
  std::uint32_t next = 10000;
  auto add = [&](std::int32_t at) {
    Objekt* o = doc.AddObjectsPS(dev, nullptr, at, 1);
    o->SetobjectAddrUp(next);
    // The vector takes the same number the object has just been given, and only then does the
    // counter move on. Numbers from 10000 up cannot meet the original 1 to 600.
    model.insert(at < 0 ? model.end() : model.begin() + at, next++);
  };
  auto remove = [&](std::int32_t at) {
    // If the removal fails, the ASSERT returns before the erase, so the model changes only along
    // with the list.
    ASSERT_EQ(doc.RemoveObjects(0, at, 1), 1);
    model.erase(model.begin() + at);
  };
  auto check = [&](const char* when) {
    ASSERT_EQ(dev->objectCount(), static_cast<std::int32_t>(model.size())) << when;
    // Starts at 1 because the model holds a placeholder 0 for the status object, not its real
    // address.
    for (std::int32_t i = 1; i < dev->objectCount(); ++i) {
      EXPECT_EQ(dev->ObjectList()[i]->id(), i) << when;
      EXPECT_EQ(dev->ObjectList()[i]->objectAddrUp(), model[static_cast<std::size_t>(i)]) << when << " " << i;
    }
  };
  for (int k = 0; k < 250; ++k) remove(1);
  check("250 from the front");
  add(1);
  add(1);
  remove(2);
  add(dev->objectCount() / 2);
  remove(dev->objectCount() - 1);
  // Cycles through positions 1, 2 and 3, so that gaps arise close to the front but not in one
  // spot.
  for (int k = 0; k < 200; ++k) remove(1 + k % 3);
  add(-1);
  check("mixed");
  // The caller reads an id between removals, as grids do.
  for (int k = 0; k < 100; ++k) {
    remove(dev->ObjectList()[1]->id());
    ASSERT_EQ(dev->ObjectList()[0]->id(), 0);
    ASSERT_EQ(dev->ObjectList()[dev->objectCount() - 1]->id(), dev->objectCount() - 1);
  }
  check("reading ids between removals");
  add(1);
  remove(dev->objectCount() - 2);
  remove(3);
  EXPECT_EQ(dev->ObjectList()[5]->id(), 5);
  remove(1);
  // A removal by a test renumbers from its first gap.
  doc.RemoveObjectsPS(dev, [](Objekt* o, bool& r) { r = o->objectAddrUp() % 7 == 0; });
  // Runs from the back so that an erase does not shift entries still to be visited. It stops
  // before 0, since the placeholder there is divisible by 7 and would be erased although the
  // status object stays.
  for (std::size_t i = model.size() - 1; i > 0; --i)
    if (model[i] % 7 == 0) model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
  check("after a removal by a test");
  EXPECT_EQ(dev->ObjectList()[0]->id(), 0);
  // Formulas are objects of their own device, removed the same way.
  doc.AddFormulasPS(nullptr, -1, 5);
  // Two removals at the front, with no id read in between, must leave the remaining formulas with
  // ids counting from 0.
  doc.RemoveFormulas(0, 1);
  doc.RemoveFormulas(0, 1);
  for (std::int32_t i = 0; i < doc.FormulaCount(); ++i) EXPECT_EQ(doc.GetFrmObj(i)->id(), i);
}

}  // namespace
}  // namespace gw
