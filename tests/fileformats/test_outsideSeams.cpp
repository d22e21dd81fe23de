// Where the CSV reader, the BIN image and the Linux side meet, tried from outside.
#include <gtest/gtest.h>

#include <fstream>

#include "csv_fixture.h"
#include "gw_error.h"
#include "setup_BINFormat.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Base.h"
#include "setup_generalConf.h"

namespace gw::test {
namespace {

// ---- A device address or gateway that is no IPv4 address ----

// The general row of a Linux product with the given address and gateway cells.
struct GeneralRow {
  CSVFixture x{"HLK-CL-S4-N"};
  bool ok = false;
  GeneralRow(const std::string& ip, const std::string& gw) {
    const std::string row = "'4,'" + ip + ",'24,'" + gw +
                            ",'0,'0,'0,'0,'0,'0,'Tallinn#Estonia##EET+2EEST+1#M3.5.0/03:00:00#M10.5.0/04:00:00,'0,'0,'0,'2,'4,'8,'1";
    ok = x.f.loadCSVConf(TStrings{",.,74,HLK-CL-S4-N", "#General Configuration",
                                  "#SetupVer,Interface IpAddress,NetMaskBitCount,GW IpAddress,EthernetPort,DevInitTimeout,"
                                  "DaySavNotInUse,EnableGPS,GPSPort,TimeZoneCorr,DeviceTimeZone,PortMirrMask1,"
                                  "PortMirrMask2,PortMirrMask3,AnalogGroup1,AnalogGroup2,AnalogGroup3,disableGwXmlGeneration",
                                  row});
  }
  // Some error or warning names the text.
  bool Named(const std::string& text) const {
    for (std::int32_t typ : {csvnError, csvnWarning})
      for (const std::string& l : x.m.Of(typ))
        if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST(OutsideSeams, AnAddressThatIsNoIPv4AddressIsNotSilentlyReplaced) {
  struct Case {
    const char* ip;
    const char* gw;
    const char* bad;  // the cell that must be named (or the load refused)
  };
  const Case cases[] = {
      {"300.1.1.1", "10.9.8.1", "300.1.1.1"},
      {"192.168.0.256", "10.9.8.1", "192.168.0.256"},
      {"10.9.8.7", "10.9.8.999", "10.9.8.999"},
  };
  for (const Case& c : cases) {
    GeneralRow r(c.ip, c.gw);
    // Observed: taken without a word, the address (or gateway) then 192.168.0.1.
    EXPECT_TRUE(!r.ok || r.Named(c.bad)) << c.bad << ": read as " << r.x.doc->GeneralConf->IpAddress << " / "
                                         << r.x.doc->GeneralConf->GWIpAddress();
  }
}

// The same row with good addresses is taken as it stands (the fixture itself reads).
TEST(OutsideSeams, GoodAddressesOfTheGeneralRowAreTaken) {
  GeneralRow r("10.9.8.7", "10.9.8.1");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.x.doc->GeneralConf->IpAddress, "10.9.8.7");
  EXPECT_EQ(r.x.doc->GeneralConf->GWIpAddress(), "10.9.8.1");
}

// A gateway outside the device's network: the start script's "ip route add default via"
// is refused by the kernel ("Nexthop has invalid gateway") and the device has no default
// route; the file is read and the scripts written without a word.
TEST(OutsideSeams, AGatewayOutsideTheDeviceNetworkIsReported) {
  GeneralRow r("10.9.8.7", "192.168.5.1");
  TLinuxConf& lc = r.x.doc->LinuxConf();
  lc.regenerateALL();
  std::string script;
  for (TLinuxConfFile* f : *lc.LinuxConfFileList())
    if (f->LinuxPathN() == "/etc/init.d/S40network") script = f->content();
  ASSERT_NE(script.find("ip route add default via 192.168.5.1"), std::string::npos) << script;
  bool reported = !r.ok || r.Named("192.168.5.1");
  for (const std::string& p : lc.problems()) reported = reported || p.find("192.168.5.1") != std::string::npos;
  EXPECT_TRUE(reported);
}

// A gateway in the device's network gives no such warning.
TEST(OutsideSeams, AGatewayInsideTheDeviceNetworkIsNotReported) {
  GeneralRow r("10.9.8.7", "10.9.8.1");
  ASSERT_TRUE(r.ok);
  TLinuxConf& lc = r.x.doc->LinuxConf();
  lc.regenerateALL();
  for (const std::string& p : lc.problems()) EXPECT_EQ(p.find("10.9.8.1"), std::string::npos) << p;
}

// ---- BIN image round trips ----

struct BinDoc {
  std::unique_ptr<TGWSetupData> doc;
  TCSVFileFormat csv;
  TBINFileFormat bin;
  std::vector<std::string> errors;
  explicit BinDoc(const char* code) : doc(MakeDoc(code)) {
    csv.SetGWSetup(doc.get());
    EXPECT_TRUE(csv.FileLoad(TCSVFileFormat::DefaultsName));
    bin.SetGWSetup(doc.get());
    bin.SetcsvFormat(&csv);
    bin.SetOnError([this](const std::string& m, const std::string& t, std::int32_t& r) {
      errors.push_back(t + "|" + m);
      r = 0;
    });
  }
};

// The analog objects' rows of the configuration as the CSV writer gives it (the rows of the
// built-in I/O are added by a save only).
std::vector<std::string> AnalogRows(BinDoc& t) {
  t.csv.generateCSV(false, 0);
  std::vector<std::string> out;
  for (const std::string& l : t.csv.CSVStringList())
    if (l.find("'AI") != std::string::npos) out.push_back(l);
  return out;
}

// A new QBM-C1-B configuration's built-in analog input is kept out of both logs; after the
// image of it is read back it is logged (both flags off).
TEST(OutsideSeams, BinImageKeepsTheLogFlagsOfAnalogObjects) {
  const std::string dir = FreshTempDir("seams_logflags");
  BinDoc src("QBM-C1-B");
  const std::vector<std::string> before = AnalogRows(src);
  ASSERT_FALSE(before.empty());
  // ... NoCsvLog, NoMainLog, GIOff, FilterChange, ObjName
  ASSERT_NE(before[0].find("'1,'1,'0,'1,'"), std::string::npos) << before[0];
  ASSERT_TRUE(src.bin.BinaryFileWrite(dir + "gwSetup.bin", 3, true));

  BinDoc back("QBM-C1-B");
  ASSERT_TRUE(back.bin.BinaryFileRead(dir + "gwSetup.bin")) << (back.errors.empty() ? "" : back.errors[0]);
  EXPECT_EQ(AnalogRows(back), before);
}

// A file of an odd number of bytes: its last byte is dropped and the rest read as a good
// image. Kept off: an odd last byte belongs to no word and is ignored by design (the checksum
// covers every word, and two joined images fail the length word); BinRead.FilesOverEightMiBAndOddBytes
// pins that.
TEST(OutsideSeams, DISABLED_BinFileOfAnOddByteCountIsRefused) {
  const std::string dir = FreshTempDir("seams_odd");
  BinDoc src("QBM-C1-B");
  ASSERT_TRUE(src.bin.BinaryFileWrite(dir + "gwSetup.bin", 3, true));
  std::ofstream(dir + "gwSetup.bin", std::ios::binary | std::ios::app) << 'X';

  BinDoc back("QBM-C1-B");
  bool read = false;
  try {
    read = back.bin.BinaryFileRead(dir + "gwSetup.bin");
  } catch (const Error&) {
  }
  EXPECT_FALSE(read);
}

// The image's first word counts its words; one that disagrees with the file (a cut image
// resealed, or two images joined) is read without a word when the checksum is right.
TEST(OutsideSeams, BinImageWhoseLengthWordDisagreesIsRefused) {
  BinDoc src("QBM-C1-B");
  src.doc->GeneralConf->SetsoftWver(1171);
  std::vector<std::uint16_t> w;
  ASSERT_TRUE(src.bin.ObjectsToArray(w, 3, true));
  ASSERT_EQ(w[0], w.size());
  for (std::uint16_t len : {static_cast<std::uint16_t>(w.size() + 100), static_cast<std::uint16_t>(10)}) {
    std::vector<std::uint16_t> v = w;
    v[0] = len;
    std::uint32_t s = 0x0F0F;
    for (std::size_t i = 0; i + 1 < v.size(); ++i) s += v[i];
    v.back() = static_cast<std::uint16_t>(s);
    BinDoc back("QBM-C1-B");
    bool read = false;
    try {
      read = back.bin.LoadImage(v.data(), v.size());
    } catch (const Error&) {
    }
    EXPECT_FALSE(read) << "length word " << len << " in an image of " << v.size() << " words";
    ASSERT_EQ(back.errors.size(), 1u);
    EXPECT_EQ(back.errors[0], "Damaged image|The image's length word says " + std::to_string(len) +
                                  " words, but the image has " + std::to_string(v.size()));
  }
}

// ---- A TCP/IP port on an interface the Linux side does not have ----

// A save takes a port's network from its interface; an interface the Linux files do not
// set up (an alias an older file's port made, a bridge, a missing port) has none, and the
// port's network is saved as 0.0.0.0 without a word.
TEST(OutsideSeams, APortOnAnInterfaceWithoutAddressKeepsItsNetworkOnSave) {
  for (const char* ifname : {"eth0", "eth0:5", "eth9", "br0"}) {
    SCOPED_TRACE(ifname);
    const std::string dir = FreshTempDir("seams_ifnet");
    {
      auto doc = MakeDoc("HLK-CL-S4-N");
      TCSVFileFormat csv;
      csv.SetGWSetup(doc.get());
      ASSERT_TRUE(csv.FileLoad(TCSVFileFormat::DefaultsName));
      doc->GeneralConf->TcpIPConfigured = true;
      doc->GeneralConf->IpAddress = "10.9.8.7";
      doc->GeneralConf->netMaskBitCount = 24;
      doc->toLinuxConf();
      Port* p = doc->AddPortsPS(nullptr, -1, 1);
      ASSERT_NE(p, nullptr);
      p->SetconnectionType(3);
      p->ifname = ifname;
      TCPIP ip = p->tcp_ip();
      ip.SetIPOrName("10.0.0.5");
      ip.setMask("24");
      ip.SetPort(2404);
      ip.SetNetworkText("10.9.8.7");
      p->Settcp_ip(ip);
      ASSERT_TRUE(csv.FileSave(dir + "x.csv"));
    }
    auto back = MakeDoc("HLK-CL-S4-N");
    TCSVFileFormat csv;
    csv.SetGWSetup(back.get());
    ASSERT_TRUE(csv.FileLoad(dir + "x.csv"));
    const Port* found = nullptr;
    for (Port* q : *back->PortList)
      if (q->ifname == ifname) found = q;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->tcp_ip().GetNetworkText(), "10.9.8.7");
    EXPECT_EQ(found->tcp_ip().GetMaskBits(), 24);
  }
}

}  // namespace
}  // namespace gw::test
