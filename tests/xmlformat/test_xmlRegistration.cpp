// The XML format registered with the loader/saver: XML files open and save like the other
// formats, and the BIN image carries the XML part.
#include "xml_fixture.h"
#include "setup_BINFormat.h"
#include "setup_ConfLoaderSaver.h"
#include "setup_typeDefs.h"

namespace gw::test {
namespace {

struct Registered : ::testing::Test {
  static void SetUpTestSuite() { RegisterKalvexXMLFormat(); }
};

// A configuration with a master device on port 1 whose XML-only fields
// differ from the defaults.
void Fill(TGWSetupDataFile& doc, const char* code) {
  InstallXmlTestSettings();
  doc.product()->SetCode(code);
  doc.initDefaults();
  doc.ResetArrays();
  doc.RemoveAllDevicesS();
  while (doc.PortCount() > 0) doc.RemovePorts(doc.PortCount() - 1, 1);
  doc.AddPortsPS(nullptr, -1, 2);
  doc.PortList->Items(0)->Protocol = 1;
  Device* d = doc.AddDevicesPS(nullptr, false, -1, 1);
  d->SetPortNr(0);
  d->SetInUse(true);
  d->iec10XExpectActTerm = false;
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
  TGW_SaveType typ = gw_fileBIN;
  ASSERT_TRUE(a.ls().Save(path, typ)) << a.ls().LastError();
  TGWSetupDataFile b;
  InstallXmlTestSettings();
  std::string code;
  typ = gw_fileBIN;
  ASSERT_TRUE(b.ls().GetConfProductCode(path, code, typ));
  // The image names its product now.
  EXPECT_EQ(code, "VU6");
  b.product()->SetCode(code);
  ASSERT_TRUE(b.ls().Load(path, typ)) << b.ls().LastError();
  EXPECT_FALSE(b.ls().bin().XMLLines().empty());
  ASSERT_EQ(b.DeviceCount(), 1);
  Device* d = b.DeviceList->Items(0);
  EXPECT_FALSE(d->iec10XExpectActTerm);
  ASSERT_EQ(d->objectCount(), 2);
  EXPECT_TRUE(d->ObjectList().Items(1)->noCsvLog);
}

TEST_F(Registered, XmlFileOpensAndSavesThroughTheLoaderSaver) {
  TGWSetupDataFile a;
  Fill(a, "QB5");
  const std::string dir = FreshDir("reg_xml");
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
