// Records that outlive their list or their document, copies of records, and lists
// that must stay whole when an operation fails half way.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "doc_fixture.h"
#include "setup_data_pseudo.h"
#include "setup_UpAddrCounting.h"
#include "setup_typeDefs_frm.h"

namespace gw {
namespace {

using test::TestDoc;

// A document with two ports and two devices, each device with two objects besides
// its status object.
struct Small : TestDoc {
  Small() {
    AddPortsPS(nullptr, -1, 2);
    GetPrt(1)->Protocol = 1;
    AddDevicesPS(nullptr, false, -1, 2);
    AddObjectsPS(0, nullptr, -1, 2);
    AddObjectsPS(1, nullptr, -1, 2);
  }
};

// A window that keeps a record asks the document before following it: held while listed or
// built in, not once removed (the address alone is compared).
TEST(RecordLifetimes, TheDocumentTellsWhichRecordsItStillHolds) {
  Small doc;
  Port* keptPort = doc.GetPrt(0);
  Port* removedPort = doc.GetPrt(1);
  Device* keptDev = doc.GetDev(0);
  Device* removedDev = doc.GetDev(1);
  Objekt* keptObj = doc.GetObj(0, 1);
  Objekt* removedObj = doc.GetObj(0, 2);
  Objekt* objOfRemovedDev = doc.GetObj(1, 1);
  ASSERT_TRUE(doc.HoldsPort(removedPort) && doc.HoldsDevice(removedDev) && doc.HoldsObject(removedObj) &&
              doc.HoldsObject(objOfRemovedDev));
  ASSERT_EQ(doc.RemovePorts(1, 1), 1);
  ASSERT_EQ(doc.RemoveDevices(1, 1), 1);
  ASSERT_EQ(doc.RemoveObjects(0, 2, 1), 1);
  const struct {
    const char* what;
    bool held;
    bool expected;
  } cases[] = {
      {"listed port", doc.HoldsPort(keptPort), true},
      {"removed port", doc.HoldsPort(removedPort), false},
      {"port out of range", doc.HoldsPort(doc.PortOutOfRange()), true},
      {"formula device's port", doc.HoldsPort(doc.FormulaDev()->OwnerPortQuiet()), true},
      {"modem port", doc.HoldsPort(doc.gprs->prt()), true},
      {"listed device", doc.HoldsDevice(keptDev), true},
      {"removed device", doc.HoldsDevice(removedDev), false},
      {"formula device", doc.HoldsDevice(doc.FormulaDev()), true},
      {"device out of range", doc.HoldsDevice(doc.DeviceOutOfRange()), true},
      {"listed object", doc.HoldsObject(keptObj), true},
      {"status object", doc.HoldsObject(doc.GetObj(0, 0)), true},
      {"removed object", doc.HoldsObject(removedObj), false},
      {"object of a removed device", doc.HoldsObject(objOfRemovedDev), false},
      {"no port", doc.HoldsPort(nullptr), false},
      {"no device", doc.HoldsDevice(nullptr), false},
      {"no object", doc.HoldsObject(nullptr), false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.held, c.expected) << c.what;
}

// A name counts while its record is in the document's list, and only then.
TEST(RecordLifetimes, CopiesCountInNoListAndRecordsReleaseTheirNames) {
  Small doc;
  Port* p = doc.GetPrt(0);
  Device* d = doc.GetDev(0);
  {
    Port tmp(p);
    Device dtmp(d);
    EXPECT_EQ(tmp.Comment(), p->Comment());
    EXPECT_EQ(dtmp.Comment(), d->Comment());
    EXPECT_FALSE(p->hasRepeatedComment());
    EXPECT_FALSE(d->hasRepeatedComment());
    tmp.SetComment("x");
    dtmp.SetComment("y");
  }
  EXPECT_FALSE(p->hasRepeatedComment());
  EXPECT_FALSE(d->hasRepeatedComment());

  // A record taken out of its list (as the pseudo ports are after a save) no longer
  // counts, and counts again when it comes back.
  Port* second = doc.GetPrt(1);
  second->SetComment(p->Comment());
  EXPECT_TRUE(p->hasRepeatedComment());
  doc.PortList->Extract(second);
  EXPECT_FALSE(p->hasRepeatedComment());
  doc.PortList->Add(second);
  EXPECT_TRUE(p->hasRepeatedComment());
}

// Copies kept past the deletion of the document they were made from.
// However a device goes, its objects leave the up-address counts and the lists the
// document keeps of them: none is handed out after it was freed.
TEST(RecordLifetimes, ObjectsGoWithTheirDevice) {
  const struct {
    const char* what;
    std::function<void(TestDoc&)> drop;
  } cases[] = {
      {"removed", [](TestDoc& d) { d.RemoveDevices(0, 1); }},
      {"all removed", [](TestDoc& d) { d.RemoveAllDevices(); }},
      {"reset", [](TestDoc& d) { d.ResetArrays(); }},
      {"replaced", [](TestDoc& d) { d.DeviceList->SetItems(0, new Device()); }},
  };
  for (const auto& c : cases) {
    TestDoc doc;
    Device* d = doc.AddDevicesPS(nullptr, false, -1, 1);  // no ports: on the virtual port
    for (std::uint32_t k = 0; k < 3; ++k) {
      Objekt* o = doc.AddObjectsPS(d, nullptr, -1, 1);
      o->SetSubTypeUp(2);
      o->SetobjectAddrUp(600);
      o->SetAddrName("Pump" + std::to_string(k));
    }
    ASSERT_EQ(doc.GetDiagnosticObjects(true).size(), 3U) << c.what;
    ASSERT_EQ(doc.GlobalUpAddrCounter->GetAddrCount(600), 3) << c.what;
    ASSERT_EQ(doc.GlobalUpAddrCounter->GetNameCount("pump1"), 1) << c.what;
    c.drop(doc);
    EXPECT_TRUE(doc.GetDiagnosticObjects(false).empty()) << c.what;
    EXPECT_EQ(doc.GlobalUpAddrCounter->GetAddrCount(600), 0) << c.what;
    EXPECT_EQ(doc.GlobalUpAddrCounter->GetNameCount("pump1"), 0) << c.what;
    Objekt* found = nullptr;
    EXPECT_FALSE(doc.GetObjectByUpAddr(600, found)) << c.what;
  }
}

// A freed object leaves its counter whether it had counted already or still waited for
// a deferred registration: the others under its keys see it gone, and none finds it.
TEST(RecordLifetimes, FreedObjectsLeaveTheirCounter) {
  for (const bool deferred : {false, true}) {
    TestDoc doc;
    Device* d = doc.AddDevicesPS(nullptr, false, -1, 1);
    Objekt* kept = doc.AddObjectsPS(d, nullptr, -1, 1);
    kept->SetobjectAddrUp(600);
    kept->SetAddrName("Pump");
    {
      TUpAddrDeferScope defer(deferred ? doc.GlobalUpAddrCounter.get() : nullptr);
      Objekt* gone = doc.AddObjectsPS(d, nullptr, -1, 1);
      gone->SetobjectAddrUp(600);
      gone->SetAddrName("Pump");
      if (!deferred) {
        ASSERT_TRUE(kept->duplicateUpAddr());
        ASSERT_EQ(doc.GlobalUpAddrCounter->GetNameCount("pump"), 2);
      }
      delete d->ObjectList().Extract(gone);
    }
    EXPECT_EQ(doc.GlobalUpAddrCounter->GetAddrCount(600), 1) << deferred;
    EXPECT_EQ(doc.GlobalUpAddrCounter->GetNameCount("pump"), 1) << deferred;
    EXPECT_FALSE(kept->duplicateUpAddr()) << deferred;
    Objekt* found = nullptr;
    ASSERT_TRUE(doc.GetObjectByUpAddr(600, found)) << deferred;
    EXPECT_EQ(found, kept) << deferred;
  }
}

// A reset frees the formulas: none stays counted, in the formula lists the document keeps,
// or in what it hands out after.
TEST(RecordLifetimes, FormulasGoWithAReset) {
  TestDoc doc;
  doc.AddFormulasPS(nullptr, -1, 3);
  for (std::int32_t i = 0; i < 3; ++i) {
    doc.GetFrmObj(i)->SetobjectAddrUp(800);
    doc.GetFrmObj(i)->SetAddrName("Sum" + std::to_string(i));
  }
  ASSERT_EQ(doc.GetFormulaInUse().size(), 3U);
  ASSERT_EQ(doc.GlobalUpAddrCounter->GetAddrCount(800), 3);
  doc.ResetArrays();
  EXPECT_EQ(doc.FormulaCount(), 0);
  EXPECT_TRUE(doc.GetFormulaInUse().empty());
  EXPECT_EQ(doc.GlobalUpAddrCounter->GetAddrCount(800), 0);
  EXPECT_EQ(doc.GlobalUpAddrCounter->GetNameCount("sum1"), 0);
  Objekt* found = nullptr;
  EXPECT_FALSE(doc.GetObjectByUpAddr(800, found));
  // The list still tells the document of what comes next.
  doc.AddFormulasPS(nullptr, -1, 1);
  EXPECT_EQ(doc.GetFormulaInUse().size(), 1U);
  EXPECT_EQ(doc.GetFrmObj(0)->OwnerDeviceBase(), doc.FormulaDev());
}

// A device copied with its objects, then the source device removed: the copies keep
// their values and are all the counter still holds; removing them too leaves nothing.
TEST(RecordLifetimes, CopiedObjectsOutliveTheirSourceDevice) {
  for (const bool block : {false, true}) {
    Small doc;
    Device* src = doc.GetDev(1);
    for (std::int32_t i = 1; i < src->objectCount(); ++i) {
      src->ObjectList()[i]->SetobjectAddrUp(4700);
      src->ObjectList()[i]->SetAddrName("Pump" + std::to_string(i));
    }
    Device* copy = doc.AddDevicesPS(src, true, -1, block ? 3 : 1);
    ASSERT_NE(copy, nullptr);
    const std::int32_t copies = block ? 3 : 1;
    ASSERT_EQ(doc.GlobalUpAddrCounter->GetAddrCount(4700), 2 * (copies + 1)) << block;
    doc.RemoveDevices(1, 1);
    ASSERT_EQ(doc.DeviceCount(), 1 + copies) << block;
    EXPECT_EQ(doc.GlobalUpAddrCounter->GetAddrCount(4700), 2 * copies) << block;
    EXPECT_EQ(doc.GlobalUpAddrCounter->GetNameCount("pump1"), copies) << block;
    for (std::int32_t d = 1; d < doc.DeviceCount(); ++d) {
      Device* dev = doc.GetDev(d);
      ASSERT_EQ(dev->objectCount(), 3) << block;
      for (std::int32_t i = 1; i < 3; ++i) {
        Objekt* o = dev->ObjectList()[i];
        EXPECT_EQ(o->objectAddrUp(), 4700u) << block;
        EXPECT_EQ(o->AddrName(), "Pump" + std::to_string(i)) << block;
        EXPECT_EQ(o->OwnerDeviceBase(), dev) << block;
        EXPECT_TRUE(o->duplicateUpAddr()) << block;
      }
    }
    Objekt* found = nullptr;
    ASSERT_TRUE(doc.GetObjectByUpAddr(4700, found)) << block;
    EXPECT_EQ(found->objectAddrUp(), 4700u) << block;
    doc.RemoveDevices(1, copies);
    EXPECT_EQ(doc.GlobalUpAddrCounter->GetAddrCount(4700), 0) << block;
    EXPECT_EQ(doc.GlobalUpAddrCounter->GetNameCount("pump1"), 0) << block;
    EXPECT_FALSE(doc.GetObjectByUpAddr(4700, found)) << block;
  }
}

// An object taken out of one device and put into another (a move) counts once all
// along, takes the down meaning of its new port and is freed with its new device.
TEST(RecordLifetimes, AMovedObjectCountsOnceAndGoesWithItsNewDevice) {
  Small doc;
  doc.GetPrt(1)->Protocol = 11;
  Device* from = doc.GetDev(0);
  Device* to = doc.GetDev(1);
  to->SetPortNr(1);
  Objekt* o = from->ObjectList()[1];
  o->SetobjectAddrUp(4800);
  o->SetAddrName("Moved");
  o->objectSubTypeDown = 40;
  ASSERT_EQ(doc.GlobalUpAddrCounter->GetAddrCount(4800), 1);
  ASSERT_EQ(from->ObjectList().Extract(o), o);
  from->ObjectList().UpdateIDs(0);
  to->ObjectList().Insert(1, o);
  to->ObjectList().UpdateIDs(0);
  EXPECT_EQ(o->OwnerDeviceBase(), to);
  EXPECT_EQ(o->objectSubTypeDown, 73);
  EXPECT_EQ(doc.GlobalUpAddrCounter->GetAddrCount(4800), 1);
  EXPECT_EQ(doc.GlobalUpAddrCounter->GetNameCount("moved"), 1);
  Objekt* found = nullptr;
  ASSERT_TRUE(doc.GetObjectByUpAddr(4800, found));
  EXPECT_EQ(found, o);
  doc.RemoveDevices(1, 1);
  EXPECT_EQ(doc.GlobalUpAddrCounter->GetAddrCount(4800), 0);
  EXPECT_EQ(doc.GlobalUpAddrCounter->GetNameCount("moved"), 0);
  EXPECT_FALSE(doc.GetObjectByUpAddr(4800, found));
  EXPECT_EQ(from->objectCount(), 2);
}

// An object counted by its name only (up address 0) leaves the name's count when it goes,
// however it goes.
TEST(RecordLifetimes, ObjectsCountedByNameOnlyLeaveWhenTheyGo) {
  const struct {
    const char* what;
    std::function<void(TestDoc&, Objekt*)> drop;
  } cases[] = {
      {"object removed", [](TestDoc& d, Objekt*) { d.RemoveObjects(0, 1, 1); }},
      {"object freed", [](TestDoc& d, Objekt* o) { delete d.GetDev(0)->ObjectList().Extract(o); }},
      {"device removed", [](TestDoc& d, Objekt*) { d.RemoveDevices(0, 1); }},
      {"reset", [](TestDoc& d, Objekt*) { d.ResetArrays(); }},
  };
  for (const auto& c : cases) {
    TestDoc doc;
    Device* d = doc.AddDevicesPS(nullptr, false, -1, 1);
    Objekt* o = doc.AddObjectsPS(d, nullptr, -1, 1);
    o->SetobjectAddrUp(0);
    o->SetAddrName("Solo");
    Objekt* other = doc.AddObjectsPS(doc.AddDevicesPS(nullptr, false, -1, 1), nullptr, -1, 1);
    other->SetobjectAddrUp(0);
    other->SetAddrName("Solo");
    ASSERT_EQ(doc.GlobalUpAddrCounter->GetNameCount("solo"), 2) << c.what;
    c.drop(doc, o);
    EXPECT_EQ(doc.GlobalUpAddrCounter->GetNameCount("solo"), c.what == std::string("reset") ? 0 : 1) << c.what;
    if (c.what != std::string("reset")) {
      TUpAddrObject* found = nullptr;
      ASSERT_TRUE(doc.GlobalUpAddrCounter->GetObjectByName("solo", found)) << c.what;
      EXPECT_EQ(found, other) << c.what;
    }
  }
}

// Objects freed from a counted document (some registered, some still waiting for a
// deferred registration) and new ones made after them, from the same memory where it
// is kept: the new ones start uncounted and alone under their own keys.
TEST(RecordLifetimes, ObjectsMadeAfterCountedOnesWentStartUncounted) {
  auto first = std::make_unique<TestDoc>();
  Device* d = first->AddDevicesPS(nullptr, false, -1, 1);
  for (std::uint32_t k = 0; k < 60; ++k) {
    Objekt* o = first->AddObjectsPS(d, nullptr, -1, 1);
    o->SetobjectAddrUp(600 + k % 3);
    o->SetAddrName("Pump" + std::to_string(k % 4));
  }
  {
    TUpAddrDeferScope defer(first->GlobalUpAddrCounter.get());
    for (std::uint32_t k = 0; k < 20; ++k) first->AddObjectsPS(d, nullptr, -1, 1)->SetobjectAddrUp(600);
    first->RemoveDevices(0, 1);
  }
  first.reset();
  TestDoc second;
  Device* e = second.AddDevicesPS(nullptr, false, -1, 1);
  std::vector<Objekt*> made;
  for (std::uint32_t k = 0; k < 80; ++k) {
    Objekt* o = second.AddObjectsPS(e, nullptr, -1, 1);
    EXPECT_FALSE(o->duplicateUpAddr()) << k;
    EXPECT_EQ(o->AddrName(), "") << k;
    o->SetobjectAddrUp(700 + k);
    made.push_back(o);
  }
  for (std::uint32_t k = 0; k < 80; ++k) {
    EXPECT_FALSE(made[k]->duplicateUpAddr()) << k;
    EXPECT_EQ(second.GlobalUpAddrCounter->GetAddrCount(700 + k), 1) << k;
  }
  EXPECT_EQ(second.GlobalUpAddrCounter->GetAddrCount(600), 0);
  EXPECT_EQ(second.GlobalUpAddrCounter->GetNameCount("pump1"), 0);
}

TEST(RecordLifetimes, CopiesOutliveTheirDocument) {
  auto doc = std::make_unique<Small>();
  auto port = std::make_unique<Port>(doc->GetPrt(0));
  auto dev = std::make_unique<Device>(doc->GetDev(1));
  doc.reset();
  EXPECT_TRUE(port->hasRepeatedComment());
  EXPECT_TRUE(dev->hasRepeatedComment());
  port.reset();
  dev.reset();
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// A device copied for the clipboard, its document deleted, pasted into another.
TEST(RecordLifetimes, ClipboardDeviceOutlivesItsDocument) {
  auto src = std::make_unique<Small>();
  Device* from = src->GetDev(1);
  from->ObjectList()[1]->SetobjectAddrUp(4711);
  from->ObjectList()[1]->SetAddrName("pump");
  Device clip(from);
  for (Objekt* o : from->ObjectList()) clip.AddObjectsP(o, -1, 1);
  src->AddFormulasPS(nullptr, -1, 1);
  static_cast<ObjektFrm*>(src->GetFrmObj(0))->SetobjectAddrDownStr("pump");
  Device frmClip(src->FormulaDev());
  frmClip.AddObjectsFrm(src->GetFrmObj(0), -1, 1);
  src.reset();

  Small dst;
  Device* pasted = dst.AddDevicesP(&clip, true, -1, 1);
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->objectCount(), 3);
  EXPECT_EQ(pasted->ObjectList()[1]->objectAddrUp(), 4711u);
  EXPECT_EQ(dst.GlobalUpAddrCounter->GetAddrCount(4711), 1);
  EXPECT_EQ(pasted->PortNr(), 1);
  EXPECT_EQ(pasted->OwnerPort(), dst.GetPrt(1));
  // The formula's output was resolved when it was copied.
  Objekt* f = dst.AddFormulasP(frmClip.ObjectList()[0], -1, 1);
  EXPECT_EQ(f->objectAddrDownStr(), "4711");
}

// The first device of a configuration without ports, while lookups raise.
TEST(RecordLifetimes, FirstDeviceOfAnEmptyConfigurationWhileLookupsRaise) {
  TestDoc doc;
  doc.SetErrorOnOutOfRange(true);
  Device* d = doc.AddDevicesP(nullptr, false, -1, 1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->PortNr(), 102);
  EXPECT_EQ(doc.DeviceCount(), 1);
  // A copy whose port this document lacks fails whole: nothing is added, nothing leaks.
  Small other;
  other.AddObjectsPS(1, nullptr, -1, 1);
  EXPECT_THROW(doc.AddDevicesP(other.GetDev(1), true, -1, 2), ERangeError);
  EXPECT_EQ(doc.DeviceCount(), 1);
  EXPECT_EQ(doc.TotalObjectCount(), 1);
}

// A test that raises half way leaves the object list packed and renumbered.
TEST(RecordLifetimes, ThrowingTestLeavesTheListWhole) {
  struct Case {
    const char* what;
    std::function<void(TGWSetupBaseData&, const TTestObjProc&)> remove;
  };
  const Case cases[] = {
      {"one device", [](auto& d, const auto& t) { d.RemoveObjectsP(d.GetDev(0), t); }},
      {"one device silently", [](auto& d, const auto& t) { d.RemoveObjectsPS(d.GetDev(0), t); }},
      {"every device", [](auto& d, const auto& t) { d.RemoveObjectsP(t); }},
  };
  for (const Case& c : cases) {
    Small doc;
    doc.AddObjectsPS(0, nullptr, -1, 2);
    std::int32_t asked = 0;
    const TTestObjProc test = [&](Objekt*, bool& r) {
      if (++asked == 3) throw std::runtime_error("test failed");
      r = true;
    };
    EXPECT_THROW(c.remove(doc, test), std::runtime_error) << c.what;
    Device* d = doc.GetDev(0);
    EXPECT_EQ(d->objectCount(), 5) << c.what;
    for (std::int32_t i = 0; i < d->objectCount(); ++i) {
      ASSERT_NE(d->ObjectList()[i], nullptr) << c.what;
      EXPECT_EQ(d->ObjectList()[i]->id(), i) << c.what;
    }
    EXPECT_EQ(d->Count(otDI), 5) << c.what;
  }
}

// Objects removed after the cache was filled are never handed out.
TEST(RecordLifetimes, RemovedObjectsLeaveTheDownAddressCache) {
  Small doc;
  Device* d = doc.GetDev(1);
  doc.AddObjectsPS(d, nullptr, -1, 2);
  for (std::int32_t i = 1; i < d->objectCount(); ++i) {
    d->ObjectList()[i]->SetobjectAddrUp(static_cast<std::uint32_t>(100 + i));
    d->ObjectList()[i]->SetobjectAddrDown(7);
  }
  d->initObjCache();
  Objekt probe(d->ObjectList()[1], false);
  doc.RemoveObjects(1, 1, 2);
  doc.RemoveObjectsPS(d, [](Objekt* o, bool& r) { r = o->id() == 2; });
  TGWObjectListSorted found;
  ASSERT_TRUE(d->findAllObjectsWithDownAddrSimiliarTo(&probe, found));
  ASSERT_EQ(found.Count(), 1);
  EXPECT_EQ(found.GetItem(0), d->ObjectList()[1]);
}

}  // namespace
}  // namespace gw
