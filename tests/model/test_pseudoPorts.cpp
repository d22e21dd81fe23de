// The modem and built-in I/O pseudo ports: their holders, and the loaded copies of
// their ports and devices.
#include <gtest/gtest.h>

#include "doc_fixture.h"
#include "setup_data_pseudo.h"
#include "setup_typeDefs_io.h"

namespace gw {
namespace {

using test::TestDoc;

// A loaded copy of a holder's port and device, as a file gives them: a port and a
// device like the holder's, with objects in file order.
Device* LoadCopyOf(TGWSetupBaseData& doc, TSpecialPort& h) {
  Port* p = doc.AddPortsPS(h.prt(), -1, 1);
  Device* d = doc.AddDevicesPS(h.dev(), false, -1, 1);
  d->SetPortNr(p->id());
  d->RemoveObjects(0, d->objectCount(), 0);
  return d;
}

Objekt* AddLoaded(TGWSetupBaseData& doc, Device* d, std::uint8_t type, std::uint32_t down, std::uint32_t up) {
  Objekt* o = doc.AddObjectsPS(d, nullptr, -1, 1);
  o->SetobjectType(type);
  o->SetobjectAddrDown(down);
  o->SetobjectAddrUp(up);
  return o;
}

TEST(PseudoPorts, LoadedBuiltInIoDevicesAreTakenOver) {
  struct Case {
    const char* code;
    bool qbm;
    std::uint32_t doDown;   // a down address of output 1 in a file
    std::uint32_t badDown;  // an output address the layout lacks
  } cases[] = {{"QBM-C1-D-M1", true, 102, 104}, {"HLK-LA-R4-HH", false, 2, 9}};
  for (const Case& c : cases) {
    TestDoc doc(c.code);
    doc.AddPortsPS(nullptr, -1, 1);
    TXioData& h = c.qbm ? static_cast<TXioData&>(*doc.qbmio0) : *doc.slcio0;
    Device* d = LoadCopyOf(doc, h);
    AddLoaded(doc, d, otDI, 0, 500)->SetComment("status");
    AddLoaded(doc, d, otDI, 2, 501);
    AddLoaded(doc, d, otDO, c.doDown, 502);
    AddLoaded(doc, d, otDO, c.badDown, 503);
    AddLoaded(doc, d, otAI, 1, 504);
    if (c.qbm) doc.RelinkQBMioDevice();
    else doc.RelinkSLCioDevice();
    EXPECT_EQ(h.devTmp(), d) << c.code;
    EXPECT_EQ(h.prtTmp(), doc.GetPrt(1)) << c.code;
    EXPECT_EQ(h.obj().Items(0)->objectAddrUp(), 500U) << c.code;
    EXPECT_EQ(h.GetoDI(1)->objectAddrUp(), 501U) << c.code;
    EXPECT_EQ(h.GetoDI(1)->objectAddrDown(), 2U) << c.code;
    EXPECT_EQ(h.GetoDO(1)->objectAddrUp(), 502U) << c.code;
    EXPECT_EQ(h.GetoDO(1)->objectType(), otDO) << c.code;
    for (std::int32_t i = 0; i < h.countDO(); ++i) EXPECT_NE(h.GetoDO(i)->objectAddrUp(), 503U) << c.code;
    EXPECT_EQ(h.GetoDI(0)->objectAddrUp(), 0U) << c.code;  // the file had no such input
  }
}

TEST(PseudoPorts, RelinkNeedsTheSameNamesAndAddresses) {
  TestDoc doc("QBM-C1-D-M1");
  Device* d = LoadCopyOf(doc, *doc.qbmio0);
  d->SetloDevLINKaddr(78);
  doc.RelinkQBMioDevice();
  EXPECT_EQ(doc.qbmio0->devTmp(), doc.qbmio0->dev());
  d->SetloDevLINKaddr(77);
  doc.GetPrt(0)->SetComment("other");
  doc.RelinkQBMioDevice();
  EXPECT_EQ(doc.qbmio0->devTmp(), doc.qbmio0->dev());
  doc.GetPrt(0)->SetComment("QBMIO");
  doc.RelinkQBMioDevice();
  EXPECT_EQ(doc.qbmio0->devTmp(), d);
  // The old QBM io type has nothing to relink.
  TestDoc old("QBM-C");
  Device* od = LoadCopyOf(old, *old.qbmio0);
  old.RelinkQBMioDevice();
  EXPECT_NE(old.qbmio0->devTmp(), od);
}

}  // namespace
}  // namespace gw
