// Faults found trying the XML reader from outside; each test holds the behaviour expected.
#include "xml_fixture.h"
#include <fstream>
#include "setup_ConfLoaderSaver.h"

namespace gw::test {
namespace {

// A configuration created from an XML document keeps each channel's comment as its port's comment.
TEST(XmlOutsideNext, CreateConfKeepsPortComments) {
  XmlConf t("VU6", 0);
  t.xml.LoadST(
      "<Setup device='Gateway'><Device id='Gateway'>"
      "<Channel id='chan_0' comment='Feeder A' logger='Feeder A'><Port name='1'/></Channel>"
      "<Channel id='chan_1' comment='Feeder B' logger='Feeder B'><Port name='2'/></Channel>"
      "</Device></Setup>");
  t.xml.CreateConfFromXML();
  ASSERT_EQ(t.doc->PortCount(), 2);
  EXPECT_EQ(t.P(0).Comment(), "Feeder A");
  EXPECT_EQ(t.P(1).Comment(), "Feeder B");
}

// An XML file cut short is refused with a reason that says where it broke off, not only that it failed.
TEST(XmlOutsideNext, ACutFileIsRefusedWithItsReason) {
  RegisterKalvexXMLFormat();
  InstallXmlTestSettings();
  const std::string path = FreshDir("cut") + "cut.xml";
  {
    std::ofstream out(path, std::ios::binary);
    out << "<Setup device=\"Gateway\">\r\n  <Device id=\"Gateway\">\r\n    <ZXT>\r\n      <SetupDevice>VU";
  }
  TGWSetupDataFile b;
  std::string code;
  TGW_SaveType typ = gw_fileXML;
  const bool named = b.ls().GetConfProductCode(path, code, typ);
  const bool loaded = named && b.ls().Load(path, typ);
  EXPECT_FALSE(loaded);
  EXPECT_FALSE(b.ls().LastError().empty());
  EXPECT_NE(b.ls().LastError().find("cut.xml"), std::string::npos) << b.ls().LastError();
  // The parser's reason with the place: the fourth line, where the text stops.
  EXPECT_NE(b.ls().LastError().find("not closed"), std::string::npos) << b.ls().LastError();
  EXPECT_NE(b.ls().LastError().find("line 4"), std::string::npos) << b.ls().LastError();
}

}  // namespace
}  // namespace gw::test
