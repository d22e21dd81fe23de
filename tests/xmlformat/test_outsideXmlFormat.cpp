// Faults found by trying the XML configuration format from outside: files other tools
// write, hand-edited documents, reads that stop half-way, values at their limits.
#include <cstdlib>
#include <map>
#include <set>

#include "xml_fixture.h"
#include "gw_error.h"
#include "gw_text.h"
#include "setup_KalvexXMLUtils.h"
#include "setup_TSSDictionary.h"
#include "setup_saveHistoryData.h"
#include "xml_binding.h"

namespace gw::test {
namespace {

// What xmllint reads as the string value of the first node the path selects.
std::string XmllintString(const std::string& path, const std::string& xpath) {
  const TToolRun r = RunTool({GW_XMLLINT, "--xpath", "string(" + xpath + ")", path}, true);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::string s = r.output;
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

std::string Utf16(const std::string& ascii, bool bigEndian, bool mark) {
  std::string s = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
  for (const char c : ascii) {
    if (bigEndian) s += '\0';
    s += c;
    if (!bigEndian) s += '\0';
  }
  return s;
}

// The product code of a UTF-16 file is found as in a UTF-8 one: xmllint and FileLoad read
// these files, LoadInfo answers false with no code.
TEST(OutsideXmlFormat, LoadInfoReadsUtf16Files) {
  const std::string body =
      "<Setup device=\"Gateway\"><Device id=\"Gateway\"><ZXT><SetupDevice>QB5</SetupDevice></ZXT></Device></Setup>";
  const std::string decl16 = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>";
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"utf8_bom", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body},
      {"utf16le_bom", Utf16(decl16 + body, false, true)},
      {"utf16be_bom", Utf16(decl16 + body, true, true)},
      {"utf16le_no_bom", Utf16(decl16 + body, false, false)},
  };
  const std::string dir = FreshDir("outside_utf16");
  for (const Case& c : cases) {
    const std::string path = dir + c.name + ".xml";
    ASSERT_EQ(WriteFileReplacing(path, c.bytes), fwOK);
    ASSERT_TRUE(XmllintAccepts(path)) << c.name;
    XmlFile t;
    ASSERT_NO_THROW(t.f.FileLoad(path)) << c.name;
    XmlFile u;
    EXPECT_TRUE(u.f.LoadInfo(path)) << c.name;
    EXPECT_EQ(u.f.saveType().code(), "QB5") << c.name;
  }
}

// A general section that cannot be read leaves the configuration as it was: now the rows
// and features read before the bad value stay taken.
TEST(OutsideXmlFormat, FailedGeneralReadLeavesTheConfiguration) {
  const char* cases[] = {
      // the second history row has no number
      "<ZXT><SetupDevice>VU6</SetupDevice><History><Save id=\"4\" dt=\"2025-01-01T10:00:00\" user=\"ann\"/>"
      "<Save id=\"x\" dt=\"2025-01-02T10:00:00\"/></History><Features><Item>AI_NO_ZERO_DB</Item></Features></ZXT>",
      // a date another tool wrote, after the features
      "<ZXT><SetupDevice>VU6</SetupDevice><Date>2025-12-09</Date><Features><Item>AI_NO_ZERO_DB</Item></Features></ZXT>",
  };
  for (const char* c : cases) {
    XmlFile t;
    t.doc->saveHistory->ClearAndFree();
    t.doc->features = TGWSetupFeatureSet{sf_AOScalingFilters104S_R4637};
    t.doc->appConfig->AddOrSetValue("kept", "1");
    t.f.LoadST(std::string("<Setup device=\"Gateway\"><Device id=\"Gateway\">") + c +
               "<Config><item key=\"new\" value=\"2\"/></Config></Device></Setup>");
    EXPECT_THROW(t.f.UpdateConfFromXML(), EConvertError) << c;
    EXPECT_EQ(t.doc->saveHistory->Count(), 0) << c;
    EXPECT_TRUE(t.doc->features.Contains(sf_AOScalingFilters104S_R4637)) << c;
    EXPECT_FALSE(t.doc->features.Contains(sf_AINoZeroDB_R5416)) << c;
    EXPECT_EQ(t.doc->appConfig->Count(), 1u) << c;
  }
}

// A hand-edited product code split by a comment or a CDATA section reads as xmllint reads
// it; now only the text before the split is taken ("QB").
TEST(OutsideXmlFormat, ProductCodeReadAsXmllintReadsIt) {
  const char* cases[] = {"QB<!-- edited -->5", "QB<![CDATA[5]]>", "\n  QB5\n  "};
  const std::string dir = FreshDir("outside_code");
  int n = 0;
  for (const char* c : cases) {
    const std::string text =
        std::string("<Setup device=\"Gateway\"><Device id=\"Gateway\"><ZXT><SetupDevice>") + c +
        "</SetupDevice></ZXT></Device></Setup>";
    const std::string path = dir + std::to_string(n++) + ".xml";
    ASSERT_EQ(WriteFileReplacing(path, text), fwOK);
    std::string expected = XmllintString(path, "//SetupDevice");
    expected = Trim(expected);
    ASSERT_EQ(expected, "QB5") << c;
    XmlFile t;
    EXPECT_TRUE(t.f.LoadInfo(path)) << c;
    EXPECT_EQ(t.f.saveType().code(), expected) << c;
  }
}

// A chat script holding the CDATA markers comes back as it was saved; now the reader drops
// every "]]>" and "<![CDATA[" that the writer kept (xmllint reads them in the file).
TEST(OutsideXmlFormat, ChatScriptWithCDATAMarkersComesBack) {
  const char* chats[] = {"ABORT ']]>'\r\nOK", "SAY '<![CDATA['\r\nOK"};
  const std::string dir = FreshDir("outside_chat");
  int n = 0;
  for (const char* chat : chats) {
    XmlFile t;
    t.doc->AddPortsPS(nullptr, -1, 1);
    Port& p = *t.doc->PortList->Items(1);
    p.Protocol = 17;
    p.SetconnectionType(gw_pctModemCallout);
    p.SetchatFileText(chat);
    const std::string path = dir + std::to_string(n++) + ".xml";
    ASSERT_TRUE(t.f.FileSaveF(path, true));
    std::string lf = chat;
    lf.erase(lf.find('\r'), 1);
    ASSERT_EQ(XmllintString(path, "//ChatFile"), lf) << chat;
    XmlFile back;
    back.f.FileLoad(path);
    const pugi::xml_node cf = static_cast<TKalvexXMLConf_DXML&>(back.f.parser())
                                  .mXML()
                                  .find_node([](pugi::xml_node e) { return std::string_view(e.name()) == "ChatFile"; });
    ASSERT_TRUE(cf);
    EXPECT_EQ(GetCDATAText(cf, "none"), chat);
  }
}

// Texts that are no number, or no time of day, are refused or give the default; a number
// too small for a double reads 0 as strtod reads it.
TEST(OutsideXmlFormat, ValueReadersAtTheirLimits) {
  for (const char* bad : {"+-1", "+-0.5"}) EXPECT_THROW(XMLStrToFloat(bad), EConvertError) << bad;
  double tiny = -1;
  EXPECT_NO_THROW(tiny = XMLStrToFloat("1e-400"));
  EXPECT_EQ(tiny, std::strtod("1e-400", nullptr));
  const double def = -1;
  for (const char* t : {"99999999999:00:00.000", "4294967296:00:00.000", "00:4294967356:00.000"})
    EXPECT_EQ(XMLStrToTime(t, "hh:nn:ss.zzz", def), def) << t;
}

// A comment XML cannot hold names the port whose comment it is; now the message names only
// the element kind "Channel", which every port has.
TEST(OutsideXmlFormat, BuildErrorNamesThePort) {
  XmlConf t("QB5", 3);
  t.P(2).SetComment("ab\xEF\xBF\xBE");
  try {
    t.xml.CreateXml();
    ADD_FAILURE() << "no error";
  } catch (const EXMLValueError& e) {
    const std::string m = e.what();
    EXPECT_TRUE(m.find("chan_2") != std::string::npos || m.find("port 3") != std::string::npos ||
                m.find("Port 3") != std::string::npos)
        << m;
  }
}


// A history row read with the largest id leaves room for the row of the next save (the CSV
// reader renumbers then); now every later save fails with "no row id left".
TEST(OutsideXmlFormat, HistoryWithTheLargestIdLeavesTheNextSave) {
  XmlFile t;
  t.doc->saveHistory->ClearAndFree();
  t.f.LoadST(
      "<Setup device=\"Gateway\"><Device id=\"Gateway\"><ZXT><History>"
      "<Save id=\"2147483647\" dt=\"2025-01-01T10:00:00\" for=\"QB5\" user=\"ann\"/>"
      "</History></ZXT></Device></Setup>");
  t.f.UpdateConfFromXML();
  ASSERT_EQ(t.doc->saveHistory->Count(), 1);
  if (!t.doc->saveHistory->settings()) t.doc->saveHistory->Setsettings(&TSettings::Instance());
  EXPECT_NO_THROW(t.doc->saveHistory->AddNew());
  EXPECT_EQ(t.doc->saveHistory->Count(), 2);
  EXPECT_EQ(t.doc->saveHistory->GetItem(0).user(), "ann");
}

// Where port groups meet, every "id" of the built document stays unique and the two ports
// of a transparent pair still cross their buffers. Now a pair port that is also in a mirror
// group opens a channel of its own: both ports define portBufferIn0/Out0 and both read In
// and write Out; and a group member's own channel repeats the id of a device of the group.
TEST(OutsideXmlFormat, IdsStayUniqueWhereGroupsMeet) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> protocols;
    const char* mirror;
    const char* transparent;
    std::vector<std::int32_t> devicePorts;
  };
  const Case cases[] = {
      {"pair port in a mirror group", {18, 18, 1}, "2,3", "", {}},
      {"device on a member of a transparent group", {18, 1, 0}, "", "1..3", {2}},
  };
  for (const Case& c : cases) {
    XmlConf t("QB5", static_cast<std::int32_t>(c.protocols.size()));
    for (std::size_t i = 0; i < c.protocols.size(); ++i) {
      t.P(static_cast<std::int32_t>(i)).Protocol = c.protocols[i];
      t.P(static_cast<std::int32_t>(i)).portLinkaddress = 0;
    }
    t.doc->GeneralConf->SetPortMirroring(c.mirror);
    t.doc->GeneralConf->transparent().Setlist(c.transparent);
    for (const std::int32_t p : c.devicePorts) t.AddDev(p);
    t.Build();
    std::map<std::string, int> seen;
    for (pugi::xpath_node x : t.xml.mXML().select_nodes("//*[@id]")) ++seen[x.node().attribute("id").value()];
    for (const auto& [id, n] : seen) EXPECT_EQ(n, 1) << c.name << ": " << id;
    std::set<std::string> io;
    for (pugi::xpath_node x : t.xml.mXML().select_nodes("//Port/IoBuffer"))
      io.insert(std::string(x.node().attribute("in").value()) + ">" + x.node().attribute("out").value());
    EXPECT_NE(io.size(), 1u) << c.name << ": the pair's ports share one direction";
  }
}

}  // namespace
}  // namespace gw::test
