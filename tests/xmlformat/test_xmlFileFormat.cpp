// The XML file format: the generation bracket, indented and compact files, parsing from
// a file or a text, the product code of a text.
#include "xml_fixture.h"
#include "gw_error.h"
#include "setup_LinuxConf_timezone.h"
#include "setup_saveHistoryData.h"
#include "xml_binding.h"

namespace gw::test {
namespace {

// Builds XML from a gateway configuration, writes and reads it as files or text, and checks the
// exact bytes, the tree and the return values. The earlier tests each work on their own XmlFile,
// where t.doc is the configuration, t.f the format object and t.dxml() the XML tree it holds. Data
// runs from the configuration through CreateXml or a save into the tree and a file; LoadST and
// FileLoad fill the tree alone, and FileLoadC carries a file on into the configuration. The last
// two tests bind a TKalvexXMLFileFormat to an XmlConf with SetGWSetup before they use it.
TEST(XmlFileFormat, NestedBracketsBuildOnce) {
  XmlFile t;
  t.f.BeginGenOnce();
  t.f.BeginGenOnce();
  EXPECT_FALSE(t.f.CreateXml());  // the build itself answers false
  const pugi::xml_node built = t.dxml().mXML();
  ASSERT_TRUE(built);
  // Two brackets are open and the tree exists, so the call reuses it and answers true.
  EXPECT_TRUE(t.f.CreateXml());
  // The depth goes from 2 to 1. The outer bracket still holds, so the next CreateXml must reuse
  // the tree as well.
  t.f.EndGenOnce();
  EXPECT_TRUE(t.f.CreateXml());
  EXPECT_EQ(t.dxml().mXML(), built);
  // CreateXml has run three times by now, yet only the first call built.
  EXPECT_EQ(t.f.GenCount(), 1);
  t.f.EndGenOnce();
  EXPECT_EQ(t.f.GenDepth(), 0);
  // Without a bracket every call builds anew.
  EXPECT_FALSE(t.f.CreateXml());
  // Comparing pugi nodes compares the nodes they point to, not their content, so inequality means
  // that a new tree replaced the old one.
  EXPECT_NE(t.dxml().mXML(), built);
  // One End more than there were Begins: the depth must stay at 0 and not go negative, or the next
  // bracket would not count as the outermost.
  t.f.EndGenOnce();
  EXPECT_EQ(t.f.GenDepth(), 0);
  // A new outermost bracket builds again once.
  t.f.BeginGenOnce();
  // Taken after the bracket opened but before CreateXml, so the new root that follows comes from
  // the call and not from BeginGenOnce.
  const pugi::xml_node before = t.dxml().mXML();
  EXPECT_FALSE(t.f.CreateXml());
  EXPECT_NE(t.dxml().mXML(), before);
  EXPECT_TRUE(t.f.CreateXml());
  t.f.EndGenOnce();
}

TEST(XmlFileFormat, IndentedAndCompactFiles) {
  XmlFile t;
  t.doc->PortList->Items(0)->SetComment("line one");
  const std::string dir = FreshDir("files");
  // The second argument selects the layout: true indents, false writes without added white space.
  ASSERT_TRUE(t.f.FileSaveF(dir + "indented.xml", true));
  ASSERT_TRUE(t.f.FileSaveF(dir + "compact.xml", false));
  const std::string ind = FileBytes(dir + "indented.xml");
  const std::string cmp = FileBytes(dir + "compact.xml");

  // rfind with position 0 can match only at the start, so a result of 0 means "starts with". The
  // indented form begins directly with Setup, the compact one with the XML declaration.
  EXPECT_EQ(ind.rfind("<Setup device=\"Gateway\">\r\n  <Device id=\"Gateway\">\r\n    <ZXT>\r\n", 0), 0u) << ind;
  EXPECT_EQ(cmp.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Setup device=\"Gateway\"><Device id=\"Gateway\"><ZXT>", 0),
            0u)
      << cmp;
  for (const std::string* s : {&ind, &cmp}) {
    // Neither layout may start with the three bytes of a UTF-8 byte order mark.
    EXPECT_NE(s->substr(0, 3), "\xEF\xBB\xBF");
    ASSERT_GE(s->size(), 2u);
    EXPECT_EQ(s->substr(s->size() - 2), "\r\n");
    // Each LF needs a CR before it; the check i > 0 comes first so that a leading LF does not
    // index before the string.
    for (std::size_t i = 0; i < s->size(); ++i) {
      if ((*s)[i] == '\n') {
        ASSERT_TRUE(i > 0 && (*s)[i - 1] == '\r') << "bare LF at " << i;
      }
    }
  }
  // The compact file is one line: no white space was added.
  EXPECT_EQ(cmp.find("\r\n"), cmp.size() - 2);
  EXPECT_EQ(ind.find("<?xml"), std::string::npos);
  EXPECT_TRUE(XmllintAccepts(dir + "indented.xml"));
  EXPECT_TRUE(XmllintAccepts(dir + "compact.xml"));
  // Two blanks per level: Setup has 0, Device 2, ZXT 4 and its children 6.
  EXPECT_NE(ind.find("      <Date>09.12.2025</Date>\r\n      <Time>12:00:00</Time>\r\n"), std::string::npos) << ind;
  // Each save leaves an empty skeleton behind.
  EXPECT_EQ(ChildNames(t.dxml().mXML().child("Device")), "ZXT");
}

TEST(XmlFileFormat, SaveFailureKeepsTheDocument) {
  XmlFile t;
  const std::string dir = FreshDir("savefail");
  // The parent directories do not exist. The save has to throw and must not create them. The
  // Interfaces element is still in the tree afterwards, whereas a successful save leaves only ZXT
  // under Device.
  EXPECT_THROW(t.f.FileSaveF(dir + "missing/sub/x.xml", true), Error);
  EXPECT_TRUE(t.dxml().mXML().child("Device").child("Interfaces"));
  EXPECT_FALSE(std::filesystem::exists(dir + "missing"));
}

TEST(XmlFileFormat, ProductCodeOfText) {
  // How the product settings hold a cleared code.
  const char* const kNoCode = "Unknown()";
  // Holds the answer of LoadInfoStl and the code left in saveType, which are independent: a Setup
  // with a Device gives true even when no SetupDevice names a code.
  struct Case {
    const char* text;
    bool result;
    const char* code;
  };
  const Case cases[] = {
      {"this is no XML", false, kNoCode},
      {"<Setup><Device id=\"Gateway\"><ZXT></ZXT></Device>", false, kNoCode},
      {"<Setup device=\"Gateway\"/>", false, kNoCode},
      {"<Other><Device/></Other>", false, kNoCode},
      {"<Setup><Device id=\"Gateway\"/></Setup>", true, kNoCode},
      {"<Setup><Device><ZXT><Version>1</Version></ZXT></Device></Setup>", true, kNoCode},
      {"<Setup><Device><ZXT><SetupDevice>VU6</SetupDevice></ZXT></Device></Setup>", true, "VU6"},
      {"<?xml version=\"1.0\"?>\n<Setup>\n  <Device>\n    <ZXT><SetupDevice>QB5</SetupDevice></ZXT>\n  </Device>\n</Setup>",
       true, "QB5"},
  };
  for (const Case& c : cases) {
    XmlFile t;
    // A code is set beforehand, so a row expecting kNoCode proves that the call cleared it and did
    // not just find it empty.
    t.f.saveType().SetCode("ZRK-A");
    EXPECT_EQ(t.f.LoadInfoStl(TextToLines(c.text)), c.result) << c.text;
    EXPECT_EQ(t.f.saveType().code(), c.code) << c.text;
  }
}

TEST(XmlFileFormat, LoadInfoOfAFile) {
  XmlFile t;
  const std::string dir = FreshDir("info");
  ASSERT_TRUE(t.f.FileSave(dir + "a.xml"));
  XmlFile u;
  EXPECT_TRUE(u.f.LoadInfo(dir + "a.xml"));
  EXPECT_EQ(u.f.saveType().code(), "QB5");
  // A missing file throws, while a file that can be read but holds no XML only answers false, as
  // the next test shows.
  EXPECT_THROW(u.f.LoadInfo(dir + "none.xml"), Error);
}

TEST(XmlFileFormat, LoadInfoOfFilesInOtherEncodings) {
  const std::string dir = FreshDir("info_enc");
  struct Case {
    const char* name;
    std::string bytes;
    bool found;
    const char* code;
  };
  // The byte F6 followed by "rg" is not valid UTF-8, so these files can only be read through a
  // single-byte encoding. The escape ends before the r because r is no hex digit; a name going on
  // with a to f would be swallowed by it.
  const std::string zxt = "<ZXT><UserName>J\xF6rg</UserName><SetupDevice>QB5</SetupDevice></ZXT>";
  const Case cases[] = {
      // a code page file without declaration reads as the code page
      {"ansi", "<Setup><Device>" + zxt + "</Device></Setup>", true, "QB5"},
      {"latin1_declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Setup><Device>" + zxt + "</Device></Setup>",
       true, "QB5"},
      // how the product settings hold a cleared code
      {"no_device", "<Setup><Other/></Setup>", false, "Unknown()"},
      {"not_xml", "QB5", false, "Unknown()"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(WriteFileReplacing(dir + c.name, c.bytes), fwOK);
    XmlFile u;
    EXPECT_EQ(u.f.LoadInfo(dir + c.name), c.found) << c.name;
    EXPECT_EQ(u.f.saveType().code(), c.code) << c.name;
  }
}

TEST(XmlFileFormat, ParseErrorsKeepOrDropTheDocument) {
  XmlFile t;
  t.f.LoadST("<Setup device=\"Gateway\"><Device id=\"first\"/></Setup>");
  const pugi::xml_node root = t.dxml().mXML();
  ASSERT_TRUE(root);
  // A malformed text: the error names where, the document stays.
  try {
    // Device is closed by the end tag of Setup. A try block is used instead of EXPECT_THROW
    // because the message is examined too; ADD_FAILURE reports the case where nothing is thrown.
    t.f.LoadST("<Setup><Device></Setup>");
    ADD_FAILURE() << "no error";
  } catch (const EXMLParseError& e) {
    EXPECT_NE(std::string(e.what()).find("line 1"), std::string::npos) << e.what();
  }
  // The same node as before, so the old tree was kept and not rebuilt with equal content.
  EXPECT_EQ(t.dxml().mXML(), root);
  EXPECT_STREQ(t.dxml().mXML().child("Device").attribute("id").value(), "first");
  // A missing file: the same.
  EXPECT_THROW(t.f.FileLoad(FreshDir("parse") + "missing.xml"), Error);
  EXPECT_EQ(t.dxml().mXML(), root);
  // Well-formed with another top-level element: replaced, and no root afterwards.
  EXPECT_THROW(t.f.LoadST("<Other/>"), EXMLDocError);
  // The text parsed, so it had already taken the place of the old tree when its top element was
  // refused. Checks that rely on the kept document have to come before this step.
  EXPECT_FALSE(t.dxml().mXML());
  // An empty skeleton comes back with Clear.
  t.f.Clear();
  EXPECT_STREQ(t.dxml().mXML().attribute("device").value(), "Gateway");
}

TEST(XmlFileFormat, HostileTextsAreRefused) {
  XmlFile t;
  std::string deep = "<Setup>";
  for (int i = 0; i < 5000; ++i) deep += "<a>";
  // Well-formed XML in which b stands for five times the ten letters of a, 50 characters in all;
  // it must still end in a parse error.
  const std::string entity =
      "<!DOCTYPE Setup [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]><Setup>&b;</Setup>";
  EXPECT_THROW(t.f.LoadST(deep), EXMLParseError);
  EXPECT_THROW(t.f.LoadST(entity), EXMLParseError);
}

TEST(XmlFileFormat, FileLoadLeavesTheConfigurationAlone) {
  XmlFile t;
  const std::string dir = FreshDir("load");
  // Differs from the configuration in its product code, so any value taken over from the file
  // would show up below.
  const std::string other =
      "<Setup device=\"Gateway\"><Device id=\"Gateway\"><ZXT><SetupDevice>VU6</SetupDevice></ZXT>"
      "<Channel id=\"chan_0\"><Port name=\"1\"><Name>1</Name></Port></Channel></Device></Setup>";
  ASSERT_EQ(WriteFileReplacing(dir + "a.xml", other), fwOK);
  // Values are noted before the load, because FileLoad may change the tree only; taking a file
  // into the configuration is the work of FileLoadC.
  const std::int32_t ports = t.doc->PortCount();
  const std::int32_t devices = t.doc->DeviceCount();
  const std::string comment = t.doc->PortList->Items(0)->Comment();
  EXPECT_TRUE(t.f.FileLoad(dir + "a.xml"));
  EXPECT_EQ(t.doc->PortCount(), ports);
  EXPECT_EQ(t.doc->DeviceCount(), devices);
  EXPECT_EQ(t.doc->PortList->Items(0)->Comment(), comment);
  EXPECT_EQ(t.doc->product()->code(), "QB5");
  EXPECT_STREQ(t.dxml().mXML().child("Device").child("Channel").attribute("id").value(), "chan_0");
}

TEST(XmlFileFormat, TextForms) {
  XmlFile t;
  t.f.LoadST("<Setup device=\"Gateway\"><Device id=\"Gateway\"><Timezone>CET-1</Timezone></Device></Setup>");
  // Three forms of one tree: utf8Text has neither declaration nor added white space, FormattedText
  // indents with bare LF and no final line end, unlike the CRLF of a saved file, and XMLText puts
  // the declaration before the compact form.
  EXPECT_EQ(t.f.utf8Text(), "<Setup device=\"Gateway\"><Device id=\"Gateway\"><Timezone>CET-1</Timezone></Device></Setup>");
  EXPECT_EQ(t.f.FormattedText(),
            "<Setup device=\"Gateway\">\n  <Device id=\"Gateway\">\n    <Timezone>CET-1</Timezone>\n  </Device>\n"
            "</Setup>");
  EXPECT_EQ(t.f.parser().XMLText(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Setup device=\"Gateway\"><Device id=\"Gateway\"><Timezone>CET-1"
            "</Timezone></Device></Setup>");
}

}  // namespace
}  // namespace gw::test

namespace gw::test {
namespace {

TEST(XmlFileFormat, WholeDocumentCanonically) {
  XmlConf t("QB5", 2);
  // The settings below are set one by one, so that the result does not hang on the defaults of a
  // new configuration.
  t.doc->TimeZoneList().Clear();
  t.doc->TimeZoneList().SetbyName("localtime", "CET-1CEST,M3.5.0,M10.5.0/3");
  t.doc->saveHistory->ClearAndFree();
  t.doc->features = TGWSetupFeatureSet{};
  t.doc->prisec.Default();
  t.doc->appConfig->Clear();
  t.doc->GeneralConf->IpAddress = "192.168.0.111";
  t.doc->GeneralConf->netMaskBitCount = 24;
  t.doc->GeneralConf->SetGWIpAddress("0.0.0.0");
  t.doc->GeneralConf->DevInitTimeout = 30;
  Port& a = t.P(0);
  a.Protocol = 1;
  a.SetComment("Line A");
  a.SetconnectionType(gw_pctNoControl);
  a.baudRate = 6;
  a.dataBits = a.stopBits = a.Parity = a.supressEcho = 0;
  Port& b = t.P(1);
  b.Protocol = 0;
  b.SetComment("SCADA");
  b.SetconnectionType(gw_pctTcpIP);
  b.tcp_ipRef().SetIPText("10.0.0.0");
  b.tcp_ipRef().SetNetworkText("0.0.0.0");
  b.tcp_ipRef().SetPort(2404);
  t.AddDev(0);

  TKalvexXMLFileFormat f;
  f.SetGWSetup(t.doc.get());
  // Fixes the date that goes into the file; with the current time the comparison with the stored
  // file would fail on each run.
  f.parser().SetUseDate(46000.5);
  const std::string path = FreshDir("whole") + "two_ports.xml";
  ASSERT_TRUE(f.FileSave(path));
  // Both files pass through Canonical, so the comparison is between canonical forms and not
  // between raw bytes.
  EXPECT_EQ(Canonical(path), Canonical(std::string(GW_TEST_FIXTURES) + "/xmlformat/two_ports.xml"));
}

}  // namespace
}  // namespace gw::test

namespace gw::test {
namespace {

TEST(XmlFileFormat, WholeConfigurationFromAFile) {
  XmlConf t("QB5", 3);
  t.P(0).Protocol = 1;
  Device& d = t.AddDev(0);
  // Gives two objects with up addresses 7 and 8, down addresses 107 and 108 and comments obj7 and
  // obj8, by which they are recognised after the load.
  for (std::uint32_t up : {7U, 8U}) {
    Objekt* o = t.doc->AddObjectsPS(&d, nullptr, -1, 1);
    o->SetobjectAddrUp(up);
    o->SetobjectAddrDown(up + 100);
    o->SetComment("obj" + std::to_string(up));
  }
  TKalvexXMLFileFormat f;
  f.SetGWSetup(t.doc.get());
  const std::string dir = FreshDir("loadc");
  ASSERT_TRUE(f.FileSave(dir + "a.xml"));
  // A file that does not parse leaves the configuration as it was.
  ASSERT_EQ(WriteFileReplacing(dir + "bad.xml", "<Setup><Device>"), fwOK);
  // Both elements are left open, so parsing fails before anything is taken; the 3 ports and 1
  // device must survive.
  EXPECT_THROW(f.FileLoadC(dir + "bad.xml"), Error);
  EXPECT_EQ(t.doc->PortCount(), 3);
  EXPECT_EQ(t.doc->DeviceCount(), 1);

  ASSERT_TRUE(f.FileLoadC(dir + "a.xml"));
  EXPECT_EQ(t.doc->PortCount(), 3);
  ASSERT_EQ(t.doc->DeviceCount(), 1);
  // Fetched from the list again instead of using d, so the check holds whether or not the load
  // replaced the device object.
  Device* back = t.doc->DeviceList->Items(0);
  ASSERT_EQ(back->objectCount(), 3);  // the status object and the two
  EXPECT_EQ(back->ObjectList().Items(1)->Comment(), "obj7");
  EXPECT_EQ(back->ObjectList().Items(2)->Comment(), "obj8");
}

}  // namespace
}  // namespace gw::test
