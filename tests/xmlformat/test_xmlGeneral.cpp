// The general sections of the gateway device: ZXT with history and features, PriSec,
// Config and Interfaces, written and read back.
#include "xml_fixture.h"
#include "gw_error.h"
#include "setup_TSSDictionary.h"
#include "setup_saveHistoryData.h"

namespace gw::test {
namespace {

// Checks the ZXT, PriSec, Config and Interfaces sections of the device element in both directions.
// For writing, a test sets fields of the configuration, calls Build and compares the elements,
// mostly flattened to strings by small helpers such as this one, which joins the texts of
// like-named children with commas. For reading, LoadST parses a text and UpdateConfFromXML then
// moves it into the configuration; before that call the configuration is untouched. A value that
// cannot be converted stops the update before any section is taken over.
std::string Items(pugi::xml_node n, const char* name) {
  std::string s;
  for (pugi::xml_node c : n.children(name)) s += (s.empty() ? "" : ",") + std::string(c.text().get());
  return s;
}

// Writes the number of each contained feature as one digit, in ascending order, so "16" means
// features 1 and 6. One digit each is enough because the loop ends at 6.
std::string FeatureNumbers(const TGWSetupFeatureSet& f) {
  std::string s;
  for (int i = 0; i < 7; ++i)
    if (f.Contains(static_cast<TGWSetupFeature>(i))) s += std::to_string(i);
  return s;
}

std::unique_ptr<TFileSaveHistoryDataElem> Row(std::int32_t id, const char* platform, const char* devID) {
  auto r = std::make_unique<TFileSaveHistoryDataElem>();
  r->id = id;
  // The day is id + 1 behind a fixed 0, so id 0 gives 2025-01-01 and id 1 gives 2025-01-02. Ids
  // above 8 would make a three-digit day.
  r->dt = "2025-01-0" + std::to_string(id + 1) + "T10:00:00";
  r->savedFor = "QB5";
  r->savedIn = "CSV";
  r->saveMedium = "SSH";
  r->zxtVer = "6.0.5.1535";
  r->zxtPlatform = platform;
  r->fwVer = "4.2";
  r->devCode = "QB5-X";
  r->devID = devID;
  r->Setuser("ann");
  r->pcName = "pc1";
  return r;
}

TEST(XmlGeneral, ZXTSection) {
  XmlConf t("QB5", 1);
  // Rows that a new configuration may already have would shift the count and the ids, so the list
  // is emptied first.
  t.doc->saveHistory->ClearAndFree();
  t.doc->saveHistory->Add(Row(0, "Win64", ""));
  // The two rows complement each other: the first has a platform and no device ID, the second the
  // reverse. An empty field must leave out its attribute, here p or devID, instead of writing it
  // empty.
  t.doc->saveHistory->Add(Row(1, "", "0815"));
  t.doc->features = TGWSetupFeatureSet{sf_AOScalingFiltersMB_R5394, sf_FormulaIFNoZeroDB_R5112};
  const pugi::xml_node z = t.Build().child("ZXT");
  EXPECT_EQ(ChildNames(z), "Version,Platform,SetupDevice,Date,Time,UserName,ComputerNetName,History,Features");
  EXPECT_STREQ(z.child_value("Version"), "6.0.5.1535");
  EXPECT_STREQ(z.child_value("Platform"), "Win64");
  EXPECT_STREQ(z.child_value("SetupDevice"), "QB5");
  EXPECT_STREQ(z.child_value("Date"), "09.12.2025");
  EXPECT_STREQ(z.child_value("Time"), "12:00:00");
  EXPECT_STREQ(z.child_value("UserName"), "tester");
  EXPECT_STREQ(z.child_value("ComputerNetName"), "bench");
  const std::vector<pugi::xml_node> saves = Children(z.child("History"), "Save");
  ASSERT_EQ(saves.size(), 2u);
  EXPECT_EQ(Attrs(saves[0]),
            "id=0 dt=2025-01-01T10:00:00 for=QB5 in=CSV med=SSH zxt=6.0.5.1535 p=Win64 fw=4.2 code=QB5-X user=ann pcName=pc1");
  EXPECT_EQ(Attrs(saves[1]),
            "id=1 dt=2025-01-02T10:00:00 for=QB5 in=CSV med=SSH zxt=6.0.5.1535 fw=4.2 code=QB5-X devID=0815 user=ann pcName=pc1");
  EXPECT_EQ(Items(z.child("Features"), "Item"), "AO_SCALING_XML_MB,FRM_IF_NO_ZERO_DB");

  // No history without rows or when the parser leaves it out; Features always.
  t.xml.SetIncludeHistory(false);
  // Leaving out the history takes away only that one element; the rows themselves stay in the
  // configuration.
  EXPECT_EQ(ChildNames(t.Build().child("ZXT")), "Version,Platform,SetupDevice,Date,Time,UserName,ComputerNetName,Features");
  t.xml.SetIncludeHistory(true);
  t.doc->saveHistory->ClearAndFree();
  t.doc->features = TGWSetupFeatureSet{};
  const pugi::xml_node z2 = t.Build().child("ZXT");
  EXPECT_FALSE(z2.child("History"));
  EXPECT_TRUE(z2.child("Features"));
  EXPECT_FALSE(z2.child("Features").first_child());
}

TEST(XmlGeneral, HistoryReadsBack) {
  XmlConf t("QB5", 1);
  t.doc->saveHistory->ClearAndFree();
  t.doc->saveHistory->Add(Row(0, "Win64", ""));
  t.doc->saveHistory->Add(Row(1, "", "0815"));
  t.Build();
  const std::string text = t.xml.utf8Text();
  // Starts with another product code, so the QB5 found below can only come from the text.
  XmlConf u("VU6", 1);
  u.doc->saveHistory->ClearAndFree();
  u.xml.LoadST(text);
  u.xml.UpdateConfFromXML();
  EXPECT_EQ(u.xml.saveType().code(), "QB5");
  ASSERT_EQ(u.doc->saveHistory->Count(), 2);
  const TFileSaveHistoryDataElem& a = u.doc->saveHistory->GetItem(0);
  const TFileSaveHistoryDataElem& b = u.doc->saveHistory->GetItem(1);
  // All fields are joined into one string, in which the empty device ID shows as two bars in a
  // row.
  EXPECT_EQ(a.dt + "|" + a.savedFor + "|" + a.savedIn + "|" + a.saveMedium + "|" + a.zxtVer + "|" + a.zxtPlatform + "|" +
                a.fwVer + "|" + a.devCode + "|" + a.devID + "|" + a.user() + "|" + a.pcName,
            "2025-01-01T10:00:00|QB5|CSV|SSH|6.0.5.1535|Win64|4.2|QB5-X||ann|pc1");
  EXPECT_EQ(b.id, 1);
  EXPECT_EQ(b.devID, "0815");
  EXPECT_EQ(b.zxtPlatform, "");
}

TEST(XmlGeneral, HistoryFromTheZXTItself) {
  // Without any Save element the read makes one row with id 0 from the ZXT fields. The date is
  // trimmed and turned round, so " 09.12.2025 " with 12:30:00 becomes 2025-12-09T12:30:00. A date
  // alone gives no time part, a time alone gives an empty dt, and a missing SetupDevice becomes
  // "?".
  struct Case {
    const char* zxt;
    const char* row;  // id|for|dt|zxt|p|user|pc
  };
  const Case cases[] = {
      {"<Version>6.1</Version><Platform>Win64</Platform><SetupDevice>VU6</SetupDevice><Date> 09.12.2025 </Date>"
       "<Time>12:30:00</Time><UserName>u</UserName><ComputerNetName>c</ComputerNetName>",
       "0|VU6|2025-12-09T12:30:00|6.1|Win64|u|c"},
      {"<Date>01.02.2024</Date>", "0|?|2024-02-01||||"},
      {"<Time>12:30:00</Time>", "0|?|||||"},
      {"<History/>", "0|?|||||"},
  };
  for (const Case& c : cases) {
    XmlConf t("QB5", 1);
    t.doc->saveHistory->ClearAndFree();
    t.xml.LoadST(std::string("<Setup><Device><ZXT>") + c.zxt + "</ZXT></Device></Setup>");
    t.xml.UpdateConfFromXML();
    ASSERT_EQ(t.doc->saveHistory->Count(), 1) << c.zxt;
    const TFileSaveHistoryDataElem& r = t.doc->saveHistory->GetItem(0);
    EXPECT_EQ(std::to_string(r.id) + "|" + r.savedFor + "|" + r.dt + "|" + r.zxtVer + "|" + r.zxtPlatform + "|" + r.user() +
                  "|" + r.pcName,
              c.row)
        << c.zxt;
  }
}

TEST(XmlGeneral, BadValuesStopTheRead) {
  // Each text has one value that does not convert: a date, an id, a Date not in day.month.year
  // form, or a port. Cut to 16 bits, 70000 would turn into 4464 and -1 into 65535.
  const char* cases[] = {
      "<ZXT><History><Save dt=\"x\"/></History></ZXT>",
      "<ZXT><History><Save id=\"one\"/></History></ZXT>",
      "<ZXT><Date>2025-12-09</Date></ZXT>",
      "<ZXT/><PriSec wsport=\"port\"/>",
      // cut to 16 bits these would name other ports
      "<ZXT><Features><Item>AI_NO_ZERO_DB</Item></Features></ZXT><PriSec mode=\"pri\" wsport=\"70000\"/>",
      "<ZXT><Features><Item>AI_NO_ZERO_DB</Item></Features></ZXT><PriSec mode=\"pri\" wsport=\"-1\"/>",
  };
  for (const char* c : cases) {
    XmlConf t("QB5", 1);
    t.doc->saveHistory->ClearAndFree();
    // The starting values differ from those in the texts, so even a partly applied read would be
    // seen.
    t.doc->features = TGWSetupFeatureSet{sf_AOScalingFilters104S_R4637};
    t.doc->prisec.mode = psm_sec;
    t.doc->prisec.wsport = 1234;
    t.doc->appConfig->Clear();
    t.doc->appConfig->AddOrSetValue("kept", "1");
    // A valid Config follows the bad value in each text, and in the last two valid Features and a
    // valid mode come before it. The read therefore has to convert everything before it stores
    // anything.
    t.xml.LoadST(std::string("<Setup><Device>") + c + "<Config><item key=\"new\" value=\"2\"/></Config></Device></Setup>");
    EXPECT_THROW(t.xml.UpdateConfFromXML(), EConvertError) << c;
    // Nothing of the document is taken.
    EXPECT_EQ(t.doc->saveHistory->Count(), 0) << c;
    // The digit 1 is the feature set above; the 6 of AI_NO_ZERO_DB must not have been added.
    EXPECT_EQ(FeatureNumbers(t.doc->features), "1") << c;
    EXPECT_EQ(t.doc->prisec.mode, psm_sec) << c;
    EXPECT_EQ(t.doc->prisec.wsport, 1234) << c;
    EXPECT_EQ(t.doc->appConfig->Count(), 1u) << c;
    EXPECT_TRUE(t.doc->appConfig->ContainsKey("kept")) << c;
  }
}

TEST(XmlGeneral, FeaturesRead) {
  // A Features element replaces the set by the forced features plus the known names in any case,
  // so feature 6 and the forced 1 give "16" and an empty element gives "1". A ZXT without Features
  // drops only feature 0 and does not add the forced one; without a ZXT the set stays as it is.
  struct Case {
    const char* device;
    const char* features;
  };
  // Forced 1, present 3 and 0 beforehand.
  const Case cases[] = {
      {"<ZXT><Features><Item>ai_no_zero_db</Item><Item>NOT_A_FEATURE</Item></Features></ZXT>", "16"},
      {"<ZXT><Features/></ZXT>", "1"},
      {"<ZXT><Version>1</Version></ZXT>", "3"},
      {"", "03"},
  };
  for (const Case& c : cases) {
    XmlConf t("QB5", 1);
    t.doc->featuresForced = TGWSetupFeatureSet{sf_AOScalingFilters104S_R4637};
    t.doc->features = TGWSetupFeatureSet{sf_None, sf_ForbidSpecialEvgenCounterTypes_R4912};
    t.xml.LoadST(std::string("<Setup><Device>") + c.device + "</Device></Setup>");
    t.xml.UpdateConfFromXML();
    EXPECT_EQ(FeatureNumbers(t.doc->features), c.features) << c.device;
  }
}

TEST(XmlGeneral, PriSecWrittenAndRead) {
  struct Case {
    TPriSecMode mode;
    std::uint32_t id;
    std::uint16_t port;
    const char* ip;
    const char* attrs;  // empty: no element
  };
  // With mode off, id 0 and no address, the ports 10000 and 0 both count as nothing to write.
  // Another port or an id other than 0 brings the element back, even though the id itself is not
  // among its attributes.
  const Case cases[] = {
      {psm_off, 0, 10000, "", ""},
      {psm_off, 0, 0, "", ""},
      {psm_off, 0, 5000, "", "mode=off wsport=5000 wsip="},
      {psm_off, 3, 10000, "", "mode=off wsport=10000 wsip="},
      {psm_sec, 0, 10000, "10.1.1.2", "mode=sec wsport=10000 wsip=10.1.1.2"},
  };
  for (const Case& c : cases) {
    XmlConf t("QB5", 1);
    t.doc->prisec.mode = c.mode;
    t.doc->prisec.id = c.id;
    t.doc->prisec.wsport = c.port;
    t.doc->prisec.SetWsip(c.ip);
    // A missing element has no attributes and gives an empty string, so one comparison covers both
    // kinds of row.
    EXPECT_EQ(Attrs(t.Build().child("PriSec")), c.attrs);
  }
  struct ReadCase {
    const char* elem;
    TPriSecMode mode;
    std::uint16_t port;
    const char* ip;
  };
  // An unknown mode switches to off, while a missing attribute or element keeps the value set
  // before. The mode is read in any case, the ports 0 and 65535 are both accepted, and an address
  // is cut to 15 characters, the length of 123.123.123.123.
  const ReadCase reads[] = {
      {"<PriSec mode=\"Primary\"/>", psm_off, 1234, "1.2.3.4"},
      {"<PriSec mode=\"PRI\"/>", psm_pri, 1234, "1.2.3.4"},
      {"<PriSec wsport=\"65535\" wsip=\"123.123.123.123.99\"/>", psm_sec, 65535, "123.123.123.123"},
      {"<PriSec wsport=\"0\"/>", psm_sec, 0, "1.2.3.4"},
      {"", psm_sec, 1234, "1.2.3.4"},
  };
  for (const ReadCase& r : reads) {
    XmlConf t("QB5", 1);
    // Values that differ from a new configuration, so "kept" and "reset" can be told apart in the
    // results.
    t.doc->prisec.mode = psm_sec;
    t.doc->prisec.wsport = 1234;
    t.doc->prisec.SetWsip("1.2.3.4");
    t.xml.LoadST(std::string("<Setup><Device>") + r.elem + "</Device></Setup>");
    t.xml.UpdateConfFromXML();
    EXPECT_EQ(t.doc->prisec.mode, r.mode) << r.elem;
    EXPECT_EQ(t.doc->prisec.wsport, r.port) << r.elem;
    EXPECT_EQ(t.doc->prisec.wsip, r.ip) << r.elem;
  }
}

TEST(XmlGeneral, ConfigWrittenSortedAndRead) {
  XmlConf t("QB5", 1);
  // Added in an order other than the expected one, so the test would notice if insertion order
  // were written.
  t.doc->appConfig->AddOrSetValue("zeta", "1");
  t.doc->appConfig->AddOrSetValue("Alpha", "2");
  t.doc->appConfig->AddOrSetValue("beta", "a\"b<c");
  const pugi::xml_node cfg = t.Build().child("Config");
  std::string s;
  // pugi returns attribute values unescaped, so the quote and the less-than sign appear here as
  // entered; whether they are escaped properly in the text is left to xmllint.
  for (pugi::xml_node i : cfg.children("item")) s += Attrs(i) + ";";
  EXPECT_EQ(s, "key=Alpha value=2;key=beta value=a\"b<c;key=zeta value=1;");
  const std::string text = t.xml.utf8Text();
  EXPECT_TRUE(XmllintAcceptsText(text, "config"));

  XmlConf u("QB5", 1);
  // An entry missing from the text: it must be gone after the read, since Config replaces the list
  // and does not merge into it.
  u.doc->appConfig->AddOrSetValue("old", "x");
  u.xml.LoadST(text);
  u.xml.UpdateConfFromXML();
  EXPECT_EQ(u.doc->appConfig->Count(), 3u);
  std::string v;
  EXPECT_TRUE(u.doc->appConfig->TryGetValue("beta", v));
  EXPECT_EQ(v, "a\"b<c");
  EXPECT_FALSE(u.doc->appConfig->ContainsKey("old"));

  // Items in any case, later keys win, incomplete items are skipped; no element empties.
  u.xml.LoadST("<Setup><Device><Config><ITEM key=\"a\" value=\"1\"/><item key=\"a\" value=\"2\"/><item key=\"b\"/>"
               "</Config></Device></Setup>");
  u.xml.UpdateConfFromXML();
  EXPECT_EQ(u.doc->appConfig->Count(), 1u);
  EXPECT_TRUE(u.doc->appConfig->TryGetValue("a", v));
  EXPECT_EQ(v, "2");
  // A missing Config element means an empty list, unlike a missing PriSec element, which leaves
  // its settings alone.
  u.xml.LoadST("<Setup><Device/></Setup>");
  u.xml.UpdateConfFromXML();
  EXPECT_EQ(u.doc->appConfig->Count(), 0u);
}

TEST(XmlGeneral, NoDeviceChangesNothing) {
  XmlConf t("QB5", 1);
  t.doc->appConfig->AddOrSetValue("k", "v");
  // Without a Device the code set here stays. LoadInfoStl on the same text would clear it to
  // "Unknown()".
  t.xml.saveType().SetCode("VU6");
  t.xml.LoadST("<Setup device=\"Gateway\"/>");
  t.xml.UpdateConfFromXML();
  EXPECT_EQ(t.doc->appConfig->Count(), 1u);
  EXPECT_EQ(t.xml.saveType().code(), "VU6");
}

std::string InterfaceList(pugi::xml_node gw) {
  std::string s;
  for (pugi::xml_node i : gw.child("Interfaces").children("Interface")) {
    s += (s.empty() ? "" : " ") + std::string(i.attribute("name").value()) + "=" + i.child_value("IpAddress") + "/" +
         i.child_value("Netmask");
    // The gateway part is added when the element exists, even if it is empty, so "/gw:" with
    // nothing after it differs from having no gateway at all.
    if (i.child("Gateway")) s += std::string("/gw:") + i.child_value("Gateway");
  }
  return s;
}

TEST(XmlGeneral, InterfacesWithAliases) {
  XmlConf t("QB5", 4);
  t.doc->GeneralConf->IpAddress = "192.168.0.111";
  t.doc->GeneralConf->netMaskBitCount = 24;
  t.doc->GeneralConf->SetGWIpAddress("192.168.0.1");
  // The second address equals that of the gateway itself and needs no alias. The first and third
  // are the same and share eth0:1, and the fourth becomes eth0:2.
  const char* own[] = {"10.0.0.5", "192.168.0.111", "10.0.0.5", "10.0.1.7"};
  for (std::int32_t i = 0; i < 4; ++i) {
    t.P(i).Protocol = 1;
    t.P(i).SetconnectionType(gw_pctTcpIPClient);
    t.P(i).tcp_ipRef().SetNetworkText(own[i]);
    t.P(i).tcp_ipRef().SetMaskBits(static_cast<std::uint8_t>(16 + i));
  }
  const pugi::xml_node gw = t.Build();
  EXPECT_EQ(InterfaceList(gw),
            "eth0=192.168.0.111/255.255.255.0/gw:192.168.0.1 eth0:1=10.0.0.5/255.255.0.0 eth0:2=10.0.1.7/255.255.224.0");
  std::string ifaces;
  for (pugi::xml_node ch : gw.children("Channel")) ifaces += std::string(ch.child("Port").child_value("Interface")) + ";";
  // One entry per port in channel order: ports sharing an address name the same alias.
  EXPECT_EQ(ifaces, "eth0:1;eth0;eth0:1;eth0:2;");
  // The list of interfaces comes after the channels whose ports refer to its entries.
  EXPECT_STREQ(gw.last_child().name(), "Interfaces");
  // A second build numbers the aliases from 1 again.
  EXPECT_EQ(InterfaceList(t.Build()).substr(0, 60), InterfaceList(gw).substr(0, 60));
}

TEST(XmlGeneral, InterfacesOfTheNewerNetworkSettings) {
  XmlConf t("VU6E", 3);
  t.doc->GeneralConf->IpAddress = "192.168.7.1";
  t.doc->GeneralConf->netMaskBitCount = 16;
  // Here a port picks its interface by name instead of getting an alias from its address. The
  // order is mixed so that port order, list order and number order can be told apart.
  const char* ifname[] = {"eth1", "eth0", "eth2"};
  for (std::int32_t i = 0; i < 3; ++i) {
    t.P(i).Protocol = 1;
    t.P(i).SetconnectionType(gw_pctTcpIPClient);
    t.P(i).ifname = ifname[i];
  }
  const pugi::xml_node gw = t.Build();
  const std::string list = InterfaceList(gw);
  // Further interfaces in reverse pair order before eth0, with an empty gateway.
  EXPECT_EQ(list.substr(0, list.find(" eth0=")).find("eth2="), 0u) << list;
  EXPECT_NE(list.find(" eth1="), std::string::npos) << list;
  EXPECT_LT(list.find("eth2="), list.find("eth1="));
  EXPECT_NE(list.find("eth0=192.168.7.1/255.255.0.0/gw:"), std::string::npos) << list;
  // The blank straight after "/gw:" shows that the entry before eth1 has a Gateway element without
  // content.
  EXPECT_NE(list.find("/gw: eth1"), std::string::npos) << list;
  std::string ifaces;
  for (pugi::xml_node ch : gw.children("Channel")) ifaces += std::string(ch.child("Port").child_value("Interface")) + ";";
  // The ports keep their own names in port order, whatever the order of the interface list.
  EXPECT_EQ(ifaces, "eth1;eth0;eth2;");
}

}  // namespace
}  // namespace gw::test
