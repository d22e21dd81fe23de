#include <gtest/gtest.h>

#include "model_fakes.h"
#include "setup_typeDefs_io.h"

using namespace gw;
using namespace gw::test;

TEST(ObjektFilters, DefaultsAndRecords) {
  ObjektZRK o;
  FilterDI di = o.fDIbr();
  EXPECT_EQ(di.word0, 5);
  EXPECT_EQ(di.intolerantPhase, 5);
  EXPECT_EQ(di.filterBasePeriod, 500);
  EXPECT_EQ(di.word3, 0x0501);
  EXPECT_EQ(di.counterImpulseCount, 0);
  EXPECT_EQ(di.reserved5, 0);
  EXPECT_EQ(o.fAIbr().averagePeriod, 0);
  EXPECT_EQ(o.fAIbr().word1, 0);
  EXPECT_EQ(o.fDObr().pulseLength, 1500);
  EXPECT_EQ(o.fDO().pulseCount, 1);
  EXPECT_TRUE(o.enabled());
  EXPECT_EQ(o.devName(), "io");

  FilterDI in{0x1207, 11, 250, 0x0302, 9, 0};
  o.SetfDIbr(in);
  EXPECT_EQ(o.fDI().tolerantPhase, 7);  // the high byte of word 0 is not used
  EXPECT_EQ(o.fDI().bounceCnt, 3);
  EXPECT_EQ(o.fDI().lockDownMult, 2);
  EXPECT_EQ(o.fDIbr().word0, 7);
  EXPECT_EQ(o.fDIbr().word3, 0x0302);
  o.SetfAIbr({300, 0x0104});
  EXPECT_EQ(o.fAI().averagePeriod, 300);
  EXPECT_EQ(o.fAI().zeroZone, 4);
  o.fDO().pulseCount = 7;
  o.SetfDObr({900});
  EXPECT_EQ(o.fDO().pulseLength, 900);
  EXPECT_EQ(o.fDO().pulseCount, 7);

  DIDOfilterUnit u{0xFFE0};
  u.Setunit(5);
  EXPECT_EQ(u.word0, 0xFFE5);
  EXPECT_EQ(u.unit(), 5);
}

TEST(ObjektFilters, DisabledHidesAddressAndCounts) {
  FakeDoc doc;
  FakeDevice dev;
  ObjektZRK a;
  Objekt b;
  Attach(a, &dev, &doc);
  Attach(b, &dev, &doc);
  a.SetobjectAddrUp(3);
  b.SetobjectAddrUp(3);
  EXPECT_EQ(a.AddrFullName(), "io.3.di");
  EXPECT_TRUE(b.duplicateUpAddr());
  a.Setenabled(false);
  EXPECT_EQ(a.objectAddrUp(), 0u);
  EXPECT_EQ(a.AddrUpHolder().objectAddrUp(), 3u);
  EXPECT_FALSE(b.duplicateUpAddr());  // the counter follows what is reported
  a.Setenabled(true);
  EXPECT_EQ(a.objectAddrUp(), 3u);
  EXPECT_TRUE(b.duplicateUpAddr());
  // Built-in I/O objects are always in use for the counter.
  dev.inUse = false;
  a.upAddrState()->Update();
  EXPECT_EQ(a.upAddrState()->InUse(), "1");
  b.upAddrState()->Update();
  EXPECT_EQ(b.upAddrState()->InUse(), "0");
}

TEST(ObjektFilters, CopyAndProtocol) {
  ObjektZRK src;
  src.fDI().bounceCnt = 9;
  src.fAI().zeroZone = 2;
  src.fDO().pulseCount = 4;
  src.Setenabled(false);
  src.SetobjectAddrUp(5);
  ObjektZRK copy(&src);
  EXPECT_EQ(copy.fDI().bounceCnt, 9);
  EXPECT_EQ(copy.fAI().zeroZone, 2);
  EXPECT_EQ(copy.fDO().pulseCount, 4);
  EXPECT_TRUE(copy.enabled());  // not copied
  EXPECT_EQ(copy.objectAddrUp(), 0u);  // the disabled source reports 0

  Objekt plain;
  plain.SetobjectAddrUp(6);
  ObjektZRK fromPlain;
  fromPlain.fDI().bounceCnt = 8;
  fromPlain.Setenabled(false);
  fromPlain.CopyObj(&plain);
  EXPECT_EQ(fromPlain.fDI().bounceCnt, 8);
  EXPECT_FALSE(fromPlain.enabled());

  // Without a document never; with QBM or VUV io always.
  FakeDoc qbm, vu6;
  ObjektZRK io;
  EXPECT_FALSE(io.hasProtocol(TGWPRTProtocolSet{1}));
  qbm.product()->SetCode("QBM-C");
  vu6.product()->SetCode("VU6");
  ASSERT_TRUE(qbm.product()->hasQBMio());
  io.Setparent(&qbm);
  EXPECT_TRUE(io.hasProtocol(TGWPRTProtocolSet{1}));
  io.Setparent(&vu6);
  EXPECT_FALSE(io.hasProtocol(TGWPRTProtocolSet{1}));
}
