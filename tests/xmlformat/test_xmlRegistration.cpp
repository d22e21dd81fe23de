// The XML format registered with the loader/saver: XML files open and save like the other
// formats, and the BIN image carries the XML part.
#include <fstream>
#include <iterator>

#include "xml_fixture.h"
#include "setup_BINFormat.h"
#include "setup_ConfLoaderSaver.h"
#include "setup_bzip.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs.h"
#include "setup_typeDefs_frm.h"

namespace gw::test {
namespace {

// Registration runs once for the suite, ahead of its first test, because the tests below save and
// load by format constant and count on the loader/saver knowing the XML format.
struct Registered : ::testing::Test {
  static void SetUpTestSuite() { RegisterKalvexXMLFormat(); }
};

// A configuration with a master device on port 1 whose XML-only fields
// differ from the defaults.
void Fill(TGWSetupDataFile& doc, const char* code) {
  InstallXmlTestSettings();
  doc.product()->SetCode(code);
  doc.initDefaults();
  // The document is emptied first, ports from the last index down, so that the items added below
  // sit at known indexes: the first new port is Items(0) and the new device is the only one.
  doc.ResetArrays();
  doc.RemoveAllDevicesS();
  while (doc.PortCount() > 0) doc.RemovePorts(doc.PortCount() - 1, 1);
  doc.AddPortsPS(nullptr, -1, 2);
  doc.PortList->Items(0)->Protocol = 1;
  Device* d = doc.AddDevicesPS(nullptr, false, -1, 1);
  // Devices refer to their port by zero-based index, so 0 means the first of the two ports just
  // added.
  d->SetPortNr(0);
  d->SetInUse(true);
  // This flag and noCsvLog below are the two values the tests read back after a load. If either
  // were left at its default, a load that dropped the XML would go unnoticed.
  d->iec10XExpectActTerm = false;
  // The device already holds a status object at index 0, so the object added here lands at index
  // 1. That is why the tests expect objectCount() to be 2 and look at Items(1).
  Objekt* o = doc.AddObjectsPS(d, nullptr, -1, 1);
  o->SetioType(otDI);
  o->SetobjectAddrUp(5);
  o->SetobjectAddrDown(3);
  o->noCsvLog = true;
}

TEST_F(Registered, BinImageCarriesTheXmlPart) {
  TGWSetupDataFile a;
  // A VU6 image has room for the XML part (a QB5 one has none).
  Fill(a, "VU6");
  const std::string path = FreshDir("reg_bin") + "gwSetup.bin";
  // Save can write the format it used back into this variable, as the XML test below shows with
  // gw_fileAny. It is therefore set again before a later call instead of being relied on to keep
  // its value.
  TGW_SaveType typ = gw_fileBIN;
  ASSERT_TRUE(a.ls().Save(path, typ)) << a.ls().LastError();
  TGWSetupDataFile b;
  InstallXmlTestSettings();
  std::string code;
  typ = gw_fileBIN;
  ASSERT_TRUE(b.ls().GetConfProductCode(path, code, typ));
  // The image names its product now.
  EXPECT_EQ(code, "VU6");
  // The receiving document gets its product from the code found in the image, before Load runs, so
  // this also shows that the code read is usable as it stands.
  b.product()->SetCode(code);
  ASSERT_TRUE(b.ls().Load(path, typ)) << b.ls().LastError();
  // Checked ahead of the fields, so that a failure tells an image without its XML part from an XML
  // part that was there but not applied.
  EXPECT_FALSE(b.ls().bin().XMLLines().empty());
  ASSERT_EQ(b.DeviceCount(), 1);
  Device* d = b.DeviceList->Items(0);
  EXPECT_FALSE(d->iec10XExpectActTerm);
  ASSERT_EQ(d->objectCount(), 2);
  EXPECT_TRUE(d->ObjectList().Items(1)->noCsvLog);
}

// An image whose XML part cannot be read names no product either, but it is told as a
// damaged part, not as a missing one.
TEST_F(Registered, ImageWithoutItsProductSaysWhetherItHadAnXmlPart) {
  TGWSetupDataFile a;
  Fill(a, "VU6");
  const std::string dir = FreshDir("reg_bin_reason");
  TGW_SaveType typ = gw_fileBIN;
  ASSERT_TRUE(a.ls().Save(dir + "whole.bin", typ)) << a.ls().LastError();
  std::string raw;
  {
    // Binary mode and a stream buffer iterator keep each byte as stored, including whitespace and
    // line ends. The block closes the file before the work on its bytes begins.
    std::ifstream in(dir + "whole.bin", std::ios::binary);
    raw.assign(std::istreambuf_iterator<char>(in), {});
  }
  // This is how a bzip2 stream with block size 9 begins: the "BZh9" header followed by the marker
  // of its first block. Whatever precedes it in the image is copied unchanged into the damaged
  // one.
  const std::size_t start = raw.find("BZh91AY&SY");
  ASSERT_NE(start, std::string::npos);
  // The image is summed as 16-bit words below, so the compressed part is expected to begin on a
  // word boundary.
  ASSERT_EQ(start % 2, 0u);
  std::string text;
  // The last two bytes are the checksum word and not part of the compressed data. With start at
  // 100 and an image of 1000 bytes, 898 bytes are passed on.
  ASSERT_TRUE(Bzip2DecompressRetry(text, raw.substr(start, raw.size() - 2 - start)));
  // The XML follows other text in the same compressed stream. With 1000 characters in total and
  // the XML starting at 600, the cut below keeps 800: the text before the XML stays whole and the
  // XML loses its second half.
  const std::size_t xmlAt = text.find("<Setup");
  ASSERT_NE(xmlAt, std::string::npos) << text.substr(text.size() > 300 ? text.size() - 300 : 0);
  // The XML part cut in its middle, packed again and the image resealed.
  std::string damaged = raw.substr(0, start) + Bzip2Compress(text.substr(0, xmlAt + (text.size() - xmlAt) / 2));
  // An odd length is padded to whole words, then one zero word is added to receive the checksum. A
  // length of 1001 bytes becomes 1002, then 1004, which makes 502 words.
  if (damaged.size() % 2) damaged.push_back('\0');
  damaged.append(2, '\0');
  const std::size_t words = damaged.size() / 2;
  // Words are stored low byte first, so the bytes 34 12 (hex) read as 0x1234. The casts to an
  // unsigned byte matter where char is signed: a byte of 0x80 or more would otherwise extend its
  // sign over the high byte.
  auto word = [&](std::size_t i) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(damaged[2 * i]) |
                                      static_cast<std::uint8_t>(damaged[2 * i + 1]) << 8);
  };
  auto put = [&](std::size_t i, std::uint16_t v) {
    damaged[2 * i] = static_cast<char>(v & 0xFF);
    damaged[2 * i + 1] = static_cast<char>(v >> 8);
  };
  // Word 0 holds the image length in words. It has to be written before the sum is taken, because
  // the sum covers it.
  put(0, static_cast<std::uint16_t>(words));
  // The sum starts from 0x0F0F, adds each word except the last and wraps at 16 bits. For the words
  // 4, 1, 2 and the checksum place it gives 0x0F0F + 7 = 0x0F16. Without a matching sum, the test
  // could fail on the checksum and not reach the damaged XML.
  std::uint16_t sum = 0x0F0F;
  for (std::size_t i = 0; i + 1 < words; ++i) sum = static_cast<std::uint16_t>(sum + word(i));
  put(words - 1, sum);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is read below.
  std::ofstream(dir + "damaged.bin", std::ios::binary) << damaged;

  TGWSetupDataFile b;
  InstallXmlTestSettings();
  std::string code;
  typ = gw_fileBIN;
  // The call succeeds even though the XML part is damaged. The missing product shows only in the
  // code it returns, so callers have to check that code as well as the result.
  ASSERT_TRUE(b.ls().GetConfProductCode(dir + "damaged.bin", code, typ));
  TProductConfSettings declared;
  declared.SetCode(code);
  EXPECT_FALSE(declared.isValidCode()) << code;
  // The reason depends on the image this loader read last, not only on the format passed in: the
  // same call with the same format gives another text after the QB5 image below.
  EXPECT_EQ(b.ls().NoProductReason(typ),
            "the image's XML part names no product (it is damaged or holds no product code)");
  // A QB5 image has no XML part at all.
  TGWSetupDataFile q;
  Fill(q, "QB5");
  typ = gw_fileBIN;
  ASSERT_TRUE(q.ls().Save(dir + "qb5.bin", typ)) << q.ls().LastError();
  typ = gw_fileBIN;
  // The same loader is used again on purpose: what it remembered of the damaged image must give
  // way to what it finds in this one.
  ASSERT_TRUE(b.ls().GetConfProductCode(dir + "qb5.bin", code, typ));
  EXPECT_EQ(b.ls().NoProductReason(typ), "the image names no product (it has no XML part)");
  EXPECT_EQ(b.ls().NoProductReason(gw_fileXML), "the file names no product");
}

TEST_F(Registered, XmlFileOpensAndSavesThroughTheLoaderSaver) {
  TGWSetupDataFile a;
  Fill(a, "QB5");
  const std::string dir = FreshDir("reg_xml");
  // With gw_fileAny the choice of format is left to Save, which reports it through the same
  // variable. For this path it has to come back as gw_fileXML.
  TGW_SaveType typ = gw_fileAny;
  ASSERT_TRUE(a.ls().Save(dir + "a.xml", typ)) << a.ls().LastError();
  EXPECT_EQ(typ, gw_fileXML);
  EXPECT_TRUE(XmllintAccepts(dir + "a.xml"));
  TGWSetupDataFile b;
  InstallXmlTestSettings();
  b.product()->SetCode("QB5");
  typ = gw_fileAny;
  ASSERT_TRUE(b.ls().Load(dir + "a.xml", typ)) << b.ls().LastError();
  EXPECT_EQ(b.PortCount(), 2);
  ASSERT_EQ(b.DeviceCount(), 1);
  Device* d = b.DeviceList->Items(0);
  EXPECT_EQ(d->PortNr(), 0);
  EXPECT_FALSE(d->iec10XExpectActTerm);
  ASSERT_EQ(d->objectCount(), 2);
  EXPECT_TRUE(d->ObjectList().Items(1)->noCsvLog);
  // The loader/saver builds the XML document inside its own save bracket.
  EXPECT_TRUE(b.ls().CreateXML());
}

}  // namespace
}  // namespace gw::test

namespace gw::test {
namespace {

// What one configuration holds of the fields the XML carries back.
struct TXmlFields {
  // One readable line per device, object, formula and port, so a failed comparison prints the very
  // item that differs.
  std::vector<std::string> text;
  bool operator==(const TXmlFields&) const = default;
};

// Lines are gathered in document order, so two configurations match only if they have the same
// items in the same order. Status objects are included here, unlike in AloneFieldsOf below.
TXmlFields FieldsOf(TGWSetupData& doc) {
  TXmlFields f;
  for (const Device* d : *doc.DeviceList) {
    f.text.push_back("dev " + d->Comment() + " act=" + std::to_string(d->iec10XExpectActTerm) +
                     " clear=" + std::to_string(d->All_ClearOutputBufOnEvent) + " gi=" + std::to_string(d->ForwardGI));
    for (const Objekt* o : d->ObjectList())
      f.text.push_back("obj " + o->Comment() + " t=" + std::to_string(o->objectType()) + " csv=" +
                       std::to_string(o->noCsvLog) + " main=" + std::to_string(o->noMainLog) +
                       " gi=" + std::to_string(o->GIOff) + " profile=" + o->profile + " " + o->CPS_API_AI.URL + " " +
                       std::to_string(o->CPS_API_AI.Period));
  }
  // A formula index for which no object is returned adds no line.
  for (std::int32_t i = 0; i < doc.FormulaCount(); ++i)
    if (const ObjektFrm* fr = doc.GetFrmObjX(i))
      f.text.push_back("frm main=" + std::to_string(fr->noMainLog) + " hi=" + std::to_string(fr->HiMax) +
                       " lo=" + std::to_string(fr->LowMax));
  for (const Port* p : *doc.PortList) f.text.push_back("port dtr=" + std::to_string(p->UseDtrAsPower));
  return f;
}

// Builds three ports, with one device on each of the first two and none on the third. The values
// are spread so that neighbouring items differ, which makes a value restored to the wrong item
// visible.
void FillKind(TGWSetupDataFile& doc, const char* code) {
  InstallXmlTestSettings();
  doc.product()->SetCode(code);
  doc.initDefaults();
  doc.ResetArrays();
  doc.RemoveAllDevicesS();
  while (doc.PortCount() > 0) doc.RemovePorts(doc.PortCount() - 1, 1);
  doc.AddPortsPS(nullptr, -1, 3);
  doc.PortList->Items(0)->Protocol = 1;
  // Objects of this protocol carry event-generator profiles.
  doc.PortList->Items(1)->Protocol = 25;
  doc.PortList->Items(2)->Protocol = 0;
  // Counts on across both devices: the first gets objects 1 to 3, the second 4 to 6, each time in
  // the order DI, AI, CN. The comments "o1" to "o6" carry the same number.
  std::uint32_t up = 1;
  for (std::int32_t p = 0; p < 2; ++p) {
    Device* d = doc.AddDevicesPS(nullptr, false, -1, 1);
    d->SetPortNr(p);
    d->SetInUse(true);
    d->SetComment("dev" + std::to_string(p));
    // Only an IEC 60870-5-101 master has the flag.
    d->iec10XExpectActTerm = p != 0;
    d->All_ClearOutputBufOnEvent = p == 1;
    for (std::uint8_t t : {otDI, otAI, otCN}) {
      Objekt* o = doc.AddObjectsPS(d, nullptr, -1, 1);
      o->SetioType(t);
      o->SetobjectAddrUp(up);
      o->SetobjectAddrDown(up);
      o->SetComment("o" + std::to_string(up));
      // Over the six objects, noCsvLog is set on 2, 4 and 6 and GIOff on 3 and 6, so the
      // combinations none, one and both occur.
      o->noCsvLog = up % 2 == 0;
      o->GIOff = up % 3 == 0;
      // Only object 5, the AI of the second device, meets this condition. It sits on the port
      // whose protocol carries such profiles.
      if (t == otAI && p == 1) {
        o->profile = "cps-api-ai";
        o->CPS_API_AI.URL = "https://feed.example/v1";
        o->CPS_API_AI.Period = 30;
      }
      ++up;
    }
  }
  doc.AddFormulasPS(nullptr, -1, 1);
  ObjektFrm* f = doc.GetFrmObjX(0);
  f->SetioType(otAI);
  f->SetobjectAddrUp(50);
  f->SetFormula("@1+@2");
  f->noMainLog = true;
  // The two limits differ, so exchanging them while writing or reading would show.
  f->LowMax = 10;
  f->HiMax = 20;
}

TEST_F(Registered, PropertiesComeBackThroughCoreAndXmlPerKind) {
  for (const char* code : {"QB5", "VU6", "ZRK-A", "QBM-C", "HLK-LB-R4-HH", "HLK-CL-S4-N"}) {
    for (const TGW_SaveType core : {gw_fileCSV, gw_fileBIN}) {
      TGWSetupDataFile a;
      FillKind(a, code);
      // Taken before the save, so the expectation is what was filled in and not what saving may
      // have left behind.
      const TXmlFields want = FieldsOf(a);
      const std::string dir = FreshDir(std::string("kind_") + code);
      const std::string corePath = dir + (core == gw_fileCSV ? "c.csv" : "c.bin");
      TGW_SaveType typ = core;
      ASSERT_TRUE(a.ls().Save(corePath, typ)) << code << ": " << a.ls().LastError();
      // The document built inside a save, as the archive takes it.
      TKalvexXMLConf_DXML x;
      // The setup has to be attached before CreateXml, which builds the document from it. XMLText
      // then gives that document as text.
      x.SetGWSetup(&a);
      x.CreateXml();
      const std::string xml = x.XMLText();
      ASSERT_TRUE(XmllintAcceptsText(xml, "kind"));

      TGWSetupDataFile b;
      b.product()->SetCode(code);
      typ = core;
      // The core file is loaded first because it brings the devices and objects; the XML is then
      // applied on top of them. LoadST only takes in the text, and UpdateConfFromXML carries its
      // values into b.
      ASSERT_TRUE(b.ls().Load(corePath, typ)) << code << ": " << b.ls().LastError();
      TKalvexXMLConf_DXML r;
      r.SetGWSetup(&b);
      r.LoadST(xml);
      r.UpdateConfFromXML();
      EXPECT_EQ(FieldsOf(b).text, want.text) << code << (core == gw_fileCSV ? " CSV" : " BIN");
    }
  }
}

}  // namespace
}  // namespace gw::test

namespace gw::test {
namespace {

// What a configuration read from its XML alone has to show of ports, devices and objects.
std::vector<std::string> AloneFieldsOf(TGWSetupData& doc) {
  std::vector<std::string> f;
  for (const Port* p : *doc.PortList) {
    const TCPIP& ip = p->tcp_ip();
    f.push_back("port " + std::to_string(p->id()) + " prot=" + std::to_string(p->Protocol) +
                " conn=" + std::to_string(p->connectionType()) + " ip=" + ip.IPorName() + ":" +
                std::to_string(ip.GetPort()) + " baud=" + std::to_string(p->baudRate) +
                " parity=" + std::to_string(p->Parity) + " link=" + std::to_string(p->portLinkaddress) +
                " asdu=" + std::to_string(p->IECportASDUaddress) + " sub=" + std::to_string(p->upProtocolSubVersion()) +
                " comment=" + p->Comment());
  }
  for (Device* d : *doc.DeviceList) {
    f.push_back("dev port=" + std::to_string(d->PortNr()) + " use=" + std::to_string(d->InUse()) +
                " link=" + std::to_string(d->loDevLINKaddr()) + " asdu=" + std::to_string(d->loDevASDUaddr()) +
                " sub=" + std::to_string(d->ProtocolSubVersionNr()) + " " + d->Comment());
    // Status objects are left out, so the comparison covers the ordinary objects only.
    for (const Objekt* o : d->ObjectList())
      if (!o->status())
        f.push_back("obj t=" + std::to_string(o->objectType()) + " up=" + std::to_string(o->objectAddrUp()) +
                    " down=" + std::to_string(o->objectAddrDown()) + " " + o->Comment());
  }
  return f;
}

// Here no CSV or BIN file is loaded first: ports, devices, objects and their addresses have to be
// rebuilt from the XML file alone.
TEST_F(Registered, XmlAloneGivesPortsDevicesAndAddressesPerKind) {
  for (const char* code : {"QB5", "VU6", "QBM-C", "HLK-LB-R4-HH", "HLK-CL-S4-N"}) {
    TGWSetupDataFile a;
    FillKind(a, code);
    Port& client = *a.PortList->Items(0);
    // The three ports cover different connections: a TCP client, a port with serial settings and a
    // TCP port for the slave side.
    client.SetconnectionType(gw_pctTcpIPClient);
    client.tcp_ipRef().SetIPOrName("10.1.2.3");
    client.tcp_ipRef().SetPort(2404);
    client.SetComment("client");
    Port& serial = *a.PortList->Items(1);
    serial.baudRate = 9;
    serial.Parity = 2;
    Port& slave = *a.PortList->Items(2);
    slave.SetupProtocolSubVersion(4);
    slave.SetconnectionType(gw_pctTcpIP);
    slave.tcp_ipRef().SetIPText("0.0.0.0");
    slave.tcp_ipRef().SetPort(2405);
    // Link and ASDU addresses are 7 and 9 on the port but 3 and 4 on the device, so a mix-up
    // between the two levels or the two kinds would show.
    slave.portLinkaddress = 7;
    slave.IECportASDUaddress = 9;
    Device& d = *a.DeviceList->Items(0);
    d.SetloDevLINKaddr(3);
    d.SetloDevASDUaddr(4);
    d.ProtocolSubVersion().SetSubVerProto1(4);
    // The replacement below matches the whole line of object 6, the counter of the second device.
    // If the numbering or comments in FillKind change, it no longer matches and the expectation
    // stays at up=6.
    std::vector<std::string> want = AloneFieldsOf(a);
    // The slave port sends no counter of the event generator: no element holds its up
    // address. It gets the first one above those in use (the devices' status objects have
    // 65001 and 65002), or the next save would leave it out.
    for (std::string& w : want)
      if (w == "obj t=2 up=6 down=6 o6") w = "obj t=2 up=65003 down=6 o6";

    const std::string path = FreshDir(std::string("alone_") + code) + "a.xml";
    TGW_SaveType typ = gw_fileXML;
    ASSERT_TRUE(a.ls().Save(path, typ)) << code << ": " << a.ls().LastError();
    TGWSetupDataFile b;
    InstallXmlTestSettings();
    b.product()->SetCode(code);
    // The file was saved as XML by name, but the load has to find out the format by itself.
    typ = gw_fileAny;
    ASSERT_TRUE(b.ls().Load(path, typ)) << code << ": " << b.ls().LastError();
    EXPECT_EQ(AloneFieldsOf(b), want) << code;
  }
}

}  // namespace
}  // namespace gw::test
