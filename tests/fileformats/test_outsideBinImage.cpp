// BIN images tried from outside: damaged images with a right checksum, hostile text bytes,
// the words at their table positions, sizes at the limits.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "bin_fixture.h"
#include "csv_fixture.h"
#include "gw_error.h"
#include "setup_BINFormat.h"
#include "setup_ConfLoaderSaver.h"
#include "setup_LinuxConf_timezone.h"
#include "setup_bzip.h"
#include "IPTypes.h"
#include "setup_typeDefs_io.h"

namespace gw::test {
namespace {

using Bin = BinFixture;

// A load that is refused leaves the configuration that was open: not a reset one holding
// the records read before the damage.
TEST(OutsideBinImage, ADamagedImageWithARightChecksumLeavesTheConfiguration) {
  Bin src("VU6");
  src.EnsurePorts(5);
  const std::vector<std::uint16_t> good = src.Write();
  const std::size_t text = TextPartStart(good);
  ASSERT_GT(text, 0u);
  struct Case {
    const char* what;
    std::vector<std::uint16_t> w;
  };
  std::vector<Case> cases;
  {
    std::vector<std::uint16_t> w = good;
    w[24] = 0xFF;  // device records past the end
    Reseal(w);
    cases.push_back({"device count", w});
  }
  {
    std::vector<std::uint16_t> w = good;
    for (std::size_t k = w.size() - 4; k + 1 < w.size(); ++k) w[k] ^= 0x1111;  // text part does not unpack
    Reseal(w);
    cases.push_back({"text part", w});
  }
  const std::string dir = FreshTempDir("outside_bin_damaged");
  for (const Case& c : cases) {
    for (bool viaFile : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (viaFile ? " file" : " serial"));
      auto doc = MakeDoc("VU6");
      TConfLoaderSaver ls;
      ls.SetGWSetup(doc.get());
      ASSERT_TRUE(ls.csv().FileLoad(TCSVFileFormat::DefaultsName));
      doc->AddPortsPS(nullptr, 0, 2);
      doc->GetPrt(1)->SetComment("mine");
      bool ok = true;
      if (viaFile) {
        WriteImageFile(dir + "d.bin", c.w);
        TGW_SaveType typ = gw_fileAny;
        ok = ls.Load(dir + "d.bin", typ);
      } else {
        ok = ls.LoadCOM(c.w.data(), static_cast<std::int32_t>(c.w.size()));
      }
      EXPECT_FALSE(ok);
      EXPECT_FALSE(ls.LastError().empty());
      EXPECT_EQ(doc->PortCount(), 2);
      if (doc->PortCount() >= 2) {
        EXPECT_EQ(doc->GetPrt(1)->Comment(), "mine");
      }
    }
  }
}

// Bytes a device or another tool put in the text part that the code page leaves undefined,
// and characters the code page cannot hold: the load goes on and keeps the other texts.
TEST(OutsideBinImage, HostileAndForeignTextBytes) {
  Bin src("VU6");
  src.EnsurePorts(2);
  src.doc->GetPrt(0)->SetComment("AAAA");
  src.doc->GetPrt(1)->SetComment("after");
  const std::vector<std::uint16_t> good = src.Write();
  std::string text = TextPartOf(good);
  const std::size_t at = text.find("AAAA");
  ASSERT_NE(at, std::string::npos);
  const struct {
    std::string bytes;
  } cases[] = {{"\x81\x8D\x8F\x90"}, {std::string("a\0b", 3)}, {"\x9D\xFF\xC3"}, {"\xEF\xBB\xBF"}};
  for (const auto& c : cases) {
    std::string t = text;
    t.replace(at, 4, c.bytes);
    const std::vector<std::uint16_t> w = WithTextPart(good, t);
    Bin r("VU6");
    r.doc->ResetArrays();
    bool ok = false;
    EXPECT_NO_THROW(ok = r.bin.ArrayToObjects(w.data(), w.size()));
    EXPECT_TRUE(ok);
    ASSERT_EQ(r.doc->PortCount(), 2);
    EXPECT_FALSE(r.doc->GetPrt(0)->Comment().empty());
    EXPECT_EQ(r.doc->GetPrt(1)->Comment(), "after");
  }
  // Written: the code page's own letters come back, others as a stand-in, never a throw.
  const struct {
    const char* in;
    const char* out;
  } texts[] = {{"€ Š œ Ÿ ä", "€ Š œ Ÿ ä"}, {"Ωmega ж", "?mega ?"}, {"bad \xFF\xFE utf-8", nullptr}};
  for (const auto& c : texts) {
    SCOPED_TRACE(c.in);
    Bin s("VU6");
    s.EnsurePorts(1);
    s.doc->GetPrt(0)->SetComment(c.in);
    std::vector<std::uint16_t> w;
    bool ok = false;
    EXPECT_NO_THROW(ok = s.bin.ObjectsToArray(w, 3, true));
    ASSERT_TRUE(ok);
    Bin r("VU6");
    r.doc->ResetArrays();
    ASSERT_TRUE(r.bin.ArrayToObjects(w.data(), w.size()));
    ASSERT_EQ(r.doc->PortCount(), 1);
    if (c.out) {
      EXPECT_EQ(r.doc->GetPrt(0)->Comment(), c.out);
    }
  }
}

// The words at the positions of the layout tables, read by hand: the port, device, object
// and formula records and the header counts.
TEST(OutsideBinImage, RecordWordsAtTheirTablePositions) {
  Bin t("VU6");
  TGWSetupData& d = *t.doc;
  // Fields the object's kind does not use are not reset: every word keeps what was set.
  d.SetDisabledCellsToDefault = false;
  d.GeneralConf->SetsoftWver(1171);
  t.EnsurePorts(1);
  Port* p = d.GetPrt(0);
  p->portLinkaddress = 0x1234;
  p->IECportASDUaddress = 0x0456;
  p->pollDelay = TUINT32ms(70000);  // clamped
  p->queryTimeout = TUINT32ms(300);
  p->timeoutCount = 7;
  p->disableTimeout = TUINT32s(999);  // clamped
  Device* dev = d.AddDevicesPS(nullptr, false, d.DeviceCount(), 1);
  ASSERT_NE(dev, nullptr);
  dev->SetPortNr(0);
  dev->SetloDevASDUaddr(0x0203);
  dev->SignalBlocking = 0x00ABCDEF;
  dev->ClearObjects();
  Objekt* o = d.AddObjectsPS(dev, nullptr, 0, 1);
  ASSERT_NE(o, nullptr);
  o = dev->ObjectList().Items(0);
  o->SetobjectType(4);
  o->SetobjectAddrUp(0x123456);
  o->SetobjectAddrDown(0x0789AB);
  o->index = 0;
  o->MidDeadBand = 0x4321;
  o->LowMax = 1.0f;  // 0x3F800000
  o->HiMin = -2.0f;  // 0xC0000000
  o->channelNr = 0x55;
  d.AddFormulasPS(nullptr, 0, 1);
  ObjektFrm* f = d.GetFrmObjX(0);
  f->SetobjectAddrUp(0x000999);
  f->SetFormulaL("@" + std::to_string(0x123456) + " + 1");
  f->FormulaDelay = TFrmDelayMs(120000);
  const std::vector<std::uint16_t> w = t.Write(3);
  ASSERT_GT(w.size(), 64u);
  EXPECT_EQ(w[0], static_cast<std::uint16_t>(w.size()));
  EXPECT_EQ(w[9], 1171);
  EXPECT_EQ(w[21], 0);             // software 1171 on this product: no filter block
  EXPECT_EQ(w[22] & 1, 1);         // modem block
  EXPECT_EQ(w[23] >> 8, 1);        // one port (newer layout: high byte)
  EXPECT_EQ(w[24], 2);             // one device and the formula device
  EXPECT_EQ(w[25], 2);             // one object, one formula
  const std::size_t port = 32 + 32;
  EXPECT_EQ(w[port + 3], 0x1234);
  EXPECT_EQ(w[port + 4], 0x0456);
  EXPECT_EQ(w[port + 5], 65535);
  EXPECT_EQ(w[port + 9], 0);
  EXPECT_EQ(w[port + 13], 300);
  EXPECT_EQ(w[port + 14], 0xFF07);
  const std::size_t dv = port + 16;
  EXPECT_EQ(w[dv + 0], 1);
  EXPECT_EQ(w[dv + 2], 0x0203);
  EXPECT_EQ(w[dv + 5], 0);
  EXPECT_EQ(w[dv + 8], 0xEF00);
  EXPECT_EQ(w[dv + 9], 0xABCD);
  const std::size_t fd = dv + 10;
  EXPECT_EQ(w[fd + 0], 1);
  EXPECT_EQ(w[fd + 1], 0x0100);
  EXPECT_EQ(w[fd + 5], 0xFFFF);
  const std::size_t ob = fd + 10;
  EXPECT_EQ(w[ob + 0] & 0x7F, 3);  // type 4 written as 3
  EXPECT_EQ(w[ob + 2], 0x89AB);
  EXPECT_EQ(w[ob + 3], 0x0007);    // index 0 written as 1: high byte 0
  EXPECT_EQ(w[ob + 4], 0x3456);
  EXPECT_EQ(w[ob + 5] & 0xFF, 0x12);
  EXPECT_EQ(w[ob + 6], 0x4321);
  EXPECT_EQ(w[ob + 8], 0x0000);
  EXPECT_EQ(w[ob + 9], 0x3F80);
  EXPECT_EQ(w[ob + 14], 0x0000);
  EXPECT_EQ(w[ob + 15], 0xC000);
  EXPECT_EQ(w[ob + 17], 0x55);
  const std::size_t fr = ob + 18;
  EXPECT_EQ(w[fr + 1] & 0x8, 0x8);  // minutes
  EXPECT_EQ(w[fr + 4], 0x0999);
  EXPECT_EQ(w[fr + 8] & 0xFF, 2);
  EXPECT_EQ(w[fr + 17] & 0xFF, 1);  // DIDO
  const std::size_t mem = fr + 18;
  const std::size_t K = w[26];
  ASSERT_GE(K, 1u);
  // The object reference is position 0, the only device object.
  bool ref = false;
  for (std::size_t m = 0; m < K; ++m)
    if ((w[mem + 4 * m + 1] >> 8) == 0 && w[mem + 4 * m + 2] == 0 && w[mem + 4 * m + 3] == 0) ref = true;
  EXPECT_TRUE(ref);
  const std::size_t ref61850 = mem + 4 * K;  // no TCP/IP ports
  EXPECT_EQ(w[ref61850], 1);                 // one empty string: a length byte and its pad
  EXPECT_EQ(TextPartStart(w), ref61850 + 2);
}

// A file of exactly 8 MiB is the largest read: its words all come in.
TEST(OutsideBinImage, AFileOfExactlyEightMiBIsRead) {
  const std::string dir = FreshTempDir("outside_bin_8mib");
  std::ofstream(dir + "big.bin", std::ios::binary) << std::string(8u * 1024u * 1024u, '\x01');
  std::vector<std::uint16_t> read;
  EXPECT_NO_THROW(read = TBINFileFormat::ReadWords(dir + "big.bin"));
  ASSERT_EQ(read.size(), 4194304u);
  EXPECT_EQ(read.back(), 0x0101);
}

// Cut after every word and resealed: every cut image is refused, none read past its end.
TEST(OutsideBinImage, CutAfterEveryWordIsRefused) {
  for (const char* code : {"QB5", "ZRK-A", "VU6"}) {
    SCOPED_TRACE(code);
    Bin t(code);
    t.EnsurePorts(2);
    t.doc->GetPrt(0)->SetComment("p");
    const std::vector<std::uint16_t> good = t.Write();
    for (std::size_t n = 0; n < good.size(); ++n) {
      std::vector<std::uint16_t> w(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
      if (!w.empty()) Reseal(w);
      Bin r(code);
      r.doc->ResetArrays();
      EXPECT_FALSE(r.bin.ArrayToObjects(w.data(), w.size())) << n;
    }
  }
}

// Device counts at what the header's byte holds: 254 real devices come back, 255 are refused.
TEST(OutsideBinImage, DeviceCountAtTheByteLimit) {
  for (std::int32_t n : {254, 255}) {
    SCOPED_TRACE(n);
    Bin t("VU6");
    t.doc->GeneralConf->SetsoftWver(1171);
    t.EnsurePorts(1);
    while (t.doc->DeviceCount() < n) {
      Device* dv = t.doc->AddDevicesPS(nullptr, false, t.doc->DeviceCount(), 1);
      ASSERT_NE(dv, nullptr) << t.doc->DeviceCount();
      dv->SetPortNr(0);
    }
    std::vector<std::uint16_t> w;
    const bool ok = t.bin.ObjectsToArray(w, 3, true);
    if (n == 255) {
      EXPECT_FALSE(ok);
      EXPECT_FALSE(t.errors.empty());
      continue;
    }
    ASSERT_TRUE(ok);
    Bin r("VU6");
    r.doc->ResetArrays();
    ASSERT_TRUE(r.bin.ArrayToObjects(w.data(), w.size())) << (r.errors.empty() ? "" : r.errors.back());
    EXPECT_EQ(r.doc->DeviceCount(), n);
  }
}

// A PLC project comes back whole: its XML declaration line is not dropped by the reader.
TEST(OutsideBinImage, PLCProjectLinesComeBackWhole) {
  Bin t("VU6");
  t.doc->PLCString = {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", "<project name=\"p\">", "  <body/>",
                      "</project>"};
  const std::vector<std::uint16_t> w = t.Write();
  Bin r("VU6");
  r.doc->ResetArrays();
  ASSERT_TRUE(r.bin.ArrayToObjects(w.data(), w.size()));
  EXPECT_EQ(r.doc->PLCString, t.doc->PLCString);
}

// Random words changed in a written image, the checksum put right: never a throw or a read
// past the end; an image taken is written again.
TEST(OutsideBinImage, MutatedImagesNeverThrow) {
  for (const char* code : {"QB5", "ZRK-A", "VU6", "QBM"}) {
    SCOPED_TRACE(code);
    Bin t(code);
    t.EnsurePorts(3);
    Device* dv = t.doc->AddDevicesPS(nullptr, false, 0, 1);
    ASSERT_NE(dv, nullptr);
    dv->SetPortNr(0);
    t.doc->AddFormulasPS(nullptr, 0, 1);
    t.doc->GetFrmObjX(0)->SetFormulaL("1 + 2");
    const std::vector<std::uint16_t> good = t.Write();
    const std::size_t text = TextPartStart(good);
    std::mt19937 rng(7);
    for (int k = 0; k < 300; ++k) {
      std::vector<std::uint16_t> w = good;
      const int changes = 1 + static_cast<int>(rng() % 3);
      for (int c = 0; c < changes; ++c) {
        const std::size_t at = rng() % text;
        w[at] = (rng() % 2) ? static_cast<std::uint16_t>(rng()) : static_cast<std::uint16_t>(w[at] ^ (1u << (rng() % 16)));
      }
      Reseal(w);
      Bin r(code);
      r.doc->ResetArrays();
      bool ok = false;
      EXPECT_NO_THROW(ok = r.bin.ArrayToObjects(w.data(), w.size())) << k;
      if (!ok) continue;
      std::vector<std::uint16_t> again;
      EXPECT_NO_THROW(r.bin.ObjectsToArray(again, 3, true)) << k;
    }
  }
}

// A built-in I/O object record's word 3 holds bits 16-31 of the down address, as the
// device reads it, not the object's index.
TEST(OutsideBinImage, BuiltInObjectWord3IsTheDownAddressHighWord) {
  Bin t("ZRK-A");
  ObjektZRK* o = t.doc->GetDIDOobj(0, 0);
  ASSERT_NE(o, nullptr);
  o->index = 3;
  o->SetobjectAddrDown(5);
  const std::vector<std::uint16_t> w = t.Write(3);
  ASSERT_TRUE(w[21] & 0x0800);
  const std::size_t U = w[21] >> 12;
  ASSERT_EQ(w[23] & 0xFF, 0);  // no ports
  ASSERT_EQ(w[24], U + 2);     // no real devices
  const std::size_t first = 32 + 26 + 106 * U + ((w[22] & 1) ? 32 : 0) + 10 * (U + 2);
  EXPECT_EQ(w[first + 2], 5);
  EXPECT_EQ(w[first + 3], 0);
}

// IEC 61850 references in the code page, cut at 255 bytes, come back as written.
TEST(OutsideBinImage, ReferencesInTheCodePageCutAt255Bytes) {
  Bin t("VU6");
  t.doc->GeneralConf->SetsoftWver(1171);
  t.EnsurePorts(1);
  Device* dv = t.doc->AddDevicesPS(nullptr, false, 0, 1);
  ASSERT_NE(dv, nullptr);
  dv->SetPortNr(0);
  ASSERT_GE(dv->objectCount(), 1);
  const std::string head = "LD0/MMXU1.TotW.mag.f \xC3\xA4";  // 22 bytes in the code page
  dv->ObjectList().Items(0)->SetS61850(head + std::string(300, 'x'));
  const std::vector<std::uint16_t> w = t.Write();
  Bin r("VU6");
  r.doc->ResetArrays();
  ASSERT_TRUE(r.bin.ArrayToObjects(w.data(), w.size()));
  ASSERT_EQ(r.doc->DeviceCount(), 1);
  EXPECT_EQ(r.doc->GetDev(0)->ObjectList().Items(0)->S61850(), head + std::string(255 - 22, 'x'));
}

// Devices of differing object counts, one of them without objects: every object's comment
// and reference come back on that object, every device's name on that device.
TEST(OutsideBinImage, CommentsAndReferencesLandOnTheirOwnObjects) {
  struct Dev {
    const char* name;
    std::vector<std::pair<std::string, std::string>> objects;  // comment, reference
  };
  const std::vector<Dev> devs = {
      {"feeder A", {{"breaker", "LD0/XCBR1.Pos.stVal"}, {"", "LD0/MMXU1.TotW.mag.f"}, {"volts", ""}}},
      {"empty bay", {}},
      {"", {{"alarm", "LD1/GGIO1.Ind1.stVal"}, {"trip \xC3\xA4", "LD1/GGIO1.Ind2.stVal"}}},
  };
  Bin t("VU6");
  t.doc->GeneralConf->SetsoftWver(1171);
  t.EnsurePorts(1);
  for (const Dev& d : devs) {
    Device* dv = t.doc->AddDevicesPS(nullptr, false, -1, 1);
    ASSERT_NE(dv, nullptr);
    dv->SetPortNr(0);
    dv->SetComment(d.name);
    dv->RemoveObjects(0, dv->objectCount(), 0);
    if (!d.objects.empty()) t.doc->AddObjectsPS(dv, nullptr, -1, static_cast<std::int32_t>(d.objects.size()));
    ASSERT_EQ(dv->objectCount(), static_cast<std::int32_t>(d.objects.size()));
    for (std::size_t k = 0; k < d.objects.size(); ++k) {
      dv->ObjectList().Items(static_cast<std::int32_t>(k))->SetComment(d.objects[k].first);
      dv->ObjectList().Items(static_cast<std::int32_t>(k))->SetS61850(d.objects[k].second);
    }
  }
  const std::vector<std::uint16_t> w = t.Write();
  Bin r("VU6");
  r.doc->ResetArrays();
  ASSERT_TRUE(r.bin.ArrayToObjects(w.data(), w.size()));
  ASSERT_EQ(r.doc->DeviceCount(), static_cast<std::int32_t>(devs.size()));
  for (std::size_t i = 0; i < devs.size(); ++i) {
    SCOPED_TRACE(i);
    const Device* dv = r.doc->GetDev(static_cast<std::int32_t>(i));
    EXPECT_EQ(dv->Comment(), devs[i].name);
    ASSERT_EQ(dv->objectCount(), static_cast<std::int32_t>(devs[i].objects.size()));
    for (std::size_t k = 0; k < devs[i].objects.size(); ++k) {
      const Objekt* o = dv->ObjectList().Items(static_cast<std::int32_t>(k));
      EXPECT_EQ(o->Comment(), devs[i].objects[k].first) << k;
      EXPECT_EQ(o->S61850(), devs[i].objects[k].second) << k;
    }
  }
}

// The ports' time zones and the local zone as written come back: a known zone with its
// rule, "localtime" in any case, a name the list does not know.
TEST(OutsideBinImage, TimeZonesWrittenComeBack) {
  int tried = 0;
  for (const char* code : {"VU6", "ZRK-A"}) {
    SCOPED_TRACE(code);
    Bin t(code);
    if (!t.doc->product()->bsetupGroup_Timezone()) continue;
    ++tried;
    t.EnsurePorts(3);
    TTimeZoneList& z = t.doc->TimeZoneList();
    ASSERT_TRUE(z.AddNotFound("Europe/Tallinn##EET-2EEST#M3.5.0/3#M10.5.0/4"));
    ASSERT_TRUE(z.SetlocaltimeCsv("Europe/Tallinn##EET-2EEST#M3.5.0/3#M10.5.0/4"));
    t.doc->GetPrt(0)->TimezoneName = "Europe/Tallinn";
    t.doc->GetPrt(1)->TimezoneName = "LocalTime";
    t.doc->GetPrt(2)->TimezoneName = "Mars/Olympus";
    const std::vector<std::uint16_t> w = t.Write();
    Bin r(code);
    r.doc->ResetArrays();
    ASSERT_TRUE(r.bin.ArrayToObjects(w.data(), w.size()));
    ASSERT_EQ(r.doc->PortCount(), 3);
    EXPECT_EQ(r.doc->GetPrt(0)->TimezoneName, "Europe/Tallinn");
    EXPECT_EQ(r.doc->GetPrt(1)->TimezoneName, "localtime");
    EXPECT_EQ(r.doc->GetPrt(2)->TimezoneName, "Mars/Olympus");
    const TPosixTimezoneString* zone = r.doc->TimeZoneList().GetbyNameObj("Europe/Tallinn");
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->str(), "EET-2EEST,M3.5.0/3,M10.5.0/4");
    EXPECT_EQ(r.doc->TimeZoneList().localtimeCsv(), "Europe/Tallinn##EET-2EEST#M3.5.0/3#M10.5.0/4");
  }
  EXPECT_GT(tried, 0);
}

// A TCP/IP port's address comes back as the configuration shows and saves it, not only in
// the entry's words: a CSV saved after opening the image holds the address.
TEST(OutsideBinImage, TCPIPAddressComesBackAsItsText) {
  Bin t("VU6");
  t.doc->GeneralConf->SetsoftWver(1171);
  t.EnsurePorts(2);
  Port* p = t.doc->GetPrt(1);
  p->SetconnectionType(3);
  TCPIP ip = p->tcp_ip();
  ip.SetIPOrName("10.0.0.5");
  ip.SetNetworkText("10.0.0.0");
  ip.setMask("24");
  ip.SetPort(2404);
  p->Settcp_ip(ip);
  auto csvHolds = [](TCSVFileFormat& csv, const std::string& text) {
    csv.generateCSV(false, 0);
    for (const std::string& l : csv.CSVStringList())
      if (l.find(text) != std::string::npos) return true;
    return false;
  };
  ASSERT_TRUE(csvHolds(t.csv, "10.0.0.5"));
  const std::vector<std::uint16_t> w = t.Write();
  ASSERT_EQ(w[23] & 0xFF, 1);  // one TCP/IP entry
  Bin r("VU6");
  r.doc->ResetArrays();
  ASSERT_TRUE(r.bin.ArrayToObjects(w.data(), w.size()));
  ASSERT_EQ(r.doc->PortCount(), 2);
  const TCPIP& back = r.doc->GetPrt(1)->tcp_ip();
  EXPECT_EQ(back.GetIPText(), "10.0.0.5");
  EXPECT_EQ(back.GetPort(), 2404);
  EXPECT_EQ(back.IPorName(), "10.0.0.5");
  EXPECT_TRUE(csvHolds(r.csv, "10.0.0.5"));
}

// A save that cannot be made leaves the file that was there.
TEST(OutsideBinImage, AFailedSaveLeavesTheOldFile) {
  const std::string dir = FreshTempDir("outside_bin_save");
  std::ofstream(dir + "old.bin", std::ios::binary) << "old";
  Bin t("VU6");
  t.doc->GeneralConf->SetGWIpAddress("300.1.1.1");
  EXPECT_FALSE(t.bin.FileSave(dir + "old.bin"));
  EXPECT_EQ(FileBytes(dir + "old.bin"), "old");
  t.doc->GeneralConf->SetGWIpAddress("10.0.0.1");
  EXPECT_FALSE(t.bin.FileSave(dir + "missing/new.bin"));
  ASSERT_FALSE(t.errors.empty());
  EXPECT_NE(t.errors.back().find("missing"), std::string::npos) << t.errors.back();
}

}  // namespace
}  // namespace gw::test
