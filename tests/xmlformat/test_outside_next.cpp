// Faults found trying the XML reader from outside; each test holds the behaviour expected.
#include "xml_fixture.h"

namespace gw::test {
namespace {

// A configuration created from an XML document keeps each channel's comment as its port's comment.
TEST(XmlOutsideNext, DISABLED_CreateConfKeepsPortComments) {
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

}  // namespace
}  // namespace gw::test
