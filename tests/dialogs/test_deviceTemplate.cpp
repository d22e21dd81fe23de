// Device template files: merging them into a configuration, writing them, listing and naming them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "gw_error.h"
#include "gw_file_test_support.h"
#include "setup_CSVFileFormat_file.h"
#include "setup_ConfLoaderSaver.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_deviceTemplate.h"
#include "setup_typeDefs.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

// A document whose ports use the given protocols.
void Ports(TGWSetupData& d, const std::vector<int>& protocols) {
  for (int p : protocols) {
    d.AddPortsP(nullptr, -1, 1);
    d.GetPrt(d.PortCount() - 1)->SetProtocol(static_cast<std::uint8_t>(p));
  }
}

Device* AddDevice(TGWSetupData& d, std::int32_t port, const std::string& comment) {
  Device* dev = d.AddDevicesP(nullptr, false, -1, 1);
  dev->StorePortNr(port);
  dev->SetComment(comment);
  d.AddObjectsP(d.DeviceCount() - 1, nullptr, 1, 2);
  return dev;
}

class DeviceTemplate : public ::testing::Test {
 protected:
  void SetUp() override { dir = test::FreshTempDir("devtemplate"); }
  void TearDown() override { fs::remove_all(dir); }
  // A template of one port of protocol 1 (none with noPort) and one device on it (on
  // 102 with virtualDevice), written by the configuration writer with the mark.
  std::string Template(const std::string& mark, bool noPort = false, bool virtualDevice = false) {
    TGWSetupDataFile t;
    if (!noPort) Ports(t, {1});
    AddDevice(t, virtualDevice ? 102 : 0, "templ dev");
    t.AddFormulasP(nullptr, -1, 1);
    const std::string file = dir + mark + (noPort ? "n" : "") + (virtualDevice ? "v" : "") + ".csv";
    EXPECT_TRUE(t.csvFormat().saveTemplate(file, mark, TEncoding::UTF8()));
    return file;
  }
  std::vector<int> DevicePorts(TGWSetupData& d) {
    std::vector<int> v;
    for (int i = 0; i < d.DeviceCount(); ++i) v.push_back(d.GetDevF(i)->PortNr());
    return v;
  }
  std::string dir;
};

struct InsertCase {
  const char* what;
  const char* mark;
  std::vector<int> protocols;  // of the configuration's ports
  bool virtualDevice;
  int portsAfter;
  int devicePort;
};

TEST_F(DeviceTemplate, InsertionPlacesPortsAndDevicesByTheMark) {
  const InsertCase cases[] = {
      {"Req with protocol-1 ports 3 and 5", "Req", {0, 0, 1, 0, 1}, false, 5, 2},
      {"Req without a protocol-1 port", "Req", {0, 3}, false, 3, 2},
      {"Temp with the first polling port at index 4", "Temp", {0, 0, 2, 0, 3, 1}, false, 6, 4},
      {"Temp without a polling port", "Temp", {0, 2}, false, 2, 102},
      {"unmarked", "", {0, 1}, false, 3, 2},
      {"virtual device, unmarked", "", {0, 1}, true, 3, 102},
      {"virtual device, Temp", "Temp", {1}, true, 1, 102},
  };
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = Template(c.mark, false, c.virtualDevice);
    TGWSetupData d;
    Ports(d, c.protocols);
    const int formulas = d.FormulaCount();
    ASSERT_TRUE(InsertTemplateFile(d, file));
    EXPECT_EQ(d.PortCount(), c.portsAfter);
    ASSERT_EQ(d.DeviceCount(), 1);
    EXPECT_EQ(d.GetDevF(0)->PortNr(), c.devicePort);
    EXPECT_EQ(d.GetDevF(0)->Comment(), "templ dev");
    EXPECT_EQ(d.GetDevF(0)->objectCount(), 3);
    EXPECT_EQ(d.FormulaCount(), formulas + 1);
  }
}

TEST_F(DeviceTemplate, UnmarkedTwiceGivesEachDeviceItsOwnPort) {
  const std::string file = Template("");
  TGWSetupData d;
  Ports(d, {0});
  ASSERT_TRUE(InsertTemplateFile(d, file));
  ASSERT_TRUE(InsertTemplateFile(d, file));
  EXPECT_EQ(d.PortCount(), 3);
  EXPECT_EQ(DevicePorts(d), (std::vector<int>{1, 2}));
  EXPECT_EQ(d.GetPrt(1)->protocol(), 1);
  EXPECT_FALSE(d.GetPrt(1)->templateReq() || d.GetPrt(1)->templateTemp());
}

TEST_F(DeviceTemplate, WithoutPortSectionDevicesGoToTheFirstPollingPort) {
  const std::string file = Template("", true);
  TGWSetupData d;
  Ports(d, {0, 0, 3});
  ASSERT_TRUE(InsertTemplateFile(d, file));
  EXPECT_EQ(d.PortCount(), 3);
  EXPECT_EQ(DevicePorts(d), (std::vector<int>{2}));
}

TEST_F(DeviceTemplate, FullDeviceListTakesPortsAndFormulasButNoDevice) {
  const std::string file = Template("");
  TGWSetupData d;
  Ports(d, {0});
  d.AddDevicesP(nullptr, false, -1, d.DeviceHardLimit());
  ASSERT_EQ(d.DeviceCount(), d.DeviceHardLimit());
  const int formulas = d.FormulaCount();
  ASSERT_TRUE(InsertTemplateFile(d, file));
  EXPECT_EQ(d.DeviceCount(), d.DeviceHardLimit());
  EXPECT_EQ(d.PortCount(), 2);
  EXPECT_EQ(d.FormulaCount(), formulas + 1);
}

TEST_F(DeviceTemplate, InsertionNotifiesOnceThatEverythingChanged) {
  const std::string file = Template("");
  TGWSetupData d;
  Ports(d, {0});
  std::vector<int> kinds;
  d.SetOnDataChanged([&](TGWSetupBaseData*, std::int32_t kind, std::int32_t, std::int32_t) { kinds.push_back(kind); });
  ASSERT_TRUE(InsertTemplateFile(d, file));
  EXPECT_EQ(kinds, (std::vector<int>{dkAll}));
}

TEST_F(DeviceTemplate, MissingFileRaisesAndLeavesTheDocument) {
  TGWSetupData d;
  Ports(d, {0, 1});
  AddDevice(d, 1, "mine");
  EXPECT_THROW(InsertTemplateFile(d, dir + "none.csv"), Error);
  EXPECT_EQ(d.PortCount(), 2);
  EXPECT_EQ(d.DeviceCount(), 1);
}

TEST_F(DeviceTemplate, CapitalPortKeywordReadsWithItsMark) {
  const std::string file = Template("Req");
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  in.close();
  const auto at = text.find("#ReqPort Configuration");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 22, "#REQPORT CONFIGURATION");
  std::ofstream(file, std::ios::binary) << text;
  TGWSetupData d;
  Ports(d, {0, 1});
  ASSERT_TRUE(InsertTemplateFile(d, file));
  EXPECT_EQ(d.PortCount(), 2);
  EXPECT_EQ(DevicePorts(d), (std::vector<int>{1}));
}

TEST_F(DeviceTemplate, WrittenDeviceTemplateInsertsBack) {
  TGWSetupData src;
  Ports(src, {0, 1});
  Device* dev = AddDevice(src, 1, "meter");
  src.AddFormulasP(nullptr, -1, 2);
  const std::string file = dir + "meter.csv";
  WriteDeviceTemplate(src, {dev, nullptr}, true, "", file, -1, "", TEncoding::ANSI());
  TGWSetupData d;
  Ports(d, {0});
  const int formulas = d.FormulaCount();
  ASSERT_TRUE(InsertTemplateFile(d, file));
  EXPECT_EQ(d.PortCount(), 2);
  EXPECT_EQ(d.GetPrt(1)->protocol(), 1);
  ASSERT_EQ(d.DeviceCount(), 1);
  EXPECT_EQ(d.GetDevF(0)->Comment(), "meter");
  EXPECT_EQ(d.GetDevF(0)->PortNr(), 1);
  EXPECT_EQ(d.GetDevF(0)->objectCount(), 3);
  // The defaults' formulas come along with the two copied ones.
  EXPECT_GE(d.FormulaCount(), formulas + 2);
}

TEST_F(DeviceTemplate, VirtualDeviceTemplateHasNoPortRowsButItsMark) {
  TGWSetupData src;
  Ports(src, {0, 1});
  Device* dev = AddDevice(src, 102, "calc");
  const std::string file = dir + "calc.csv";
  WriteDeviceTemplate(src, {dev, nullptr}, false, "Temp", file, -1, "", TEncoding::ANSI());
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("#TempPort Configuration"), std::string::npos);
  TGWSetupData d;
  Ports(d, {1});
  ASSERT_TRUE(InsertTemplateFile(d, file));
  EXPECT_EQ(d.PortCount(), 1);
  EXPECT_EQ(DevicePorts(d), (std::vector<int>{102}));
}

TEST_F(DeviceTemplate, PortTemplateDescribesTheOtherSideOfTheLink) {
  TGWSetupData src;
  Ports(src, {0, 1});
  Port* up = src.GetPrt(0);
  up->portLinkaddress = 5;
  up->IECportASDUaddress = 7;
  up->SetconnectionType(5);
  up->SetComment("to SCADA");
  AddDevice(src, 1, "relay")->SetInUse(true);
  Objekt* o = src.GetObjF(0, 1);
  o->SetobjectAddrUp(12);
  o->SetComment("breaker");
  std::vector<Objekt*> sent;
  src.GetObjectListForUpChannel(up, sent, false);
  ASSERT_EQ(std::count(sent.begin(), sent.end(), o), 1);
  const std::pair<std::int32_t, std::uint32_t> cases[] = {{10000, 10012}, {-1, 0}};
  for (const auto& [increment, upAfter] : cases) {
    SCOPED_TRACE(increment);
    const std::string file = dir + "port" + std::to_string(increment) + ".csv";
    WriteDeviceTemplate(src, {nullptr, up}, false, "", file, increment, "B: ", TEncoding::ANSI());
    TGWSetupData d;
    ASSERT_TRUE(InsertTemplateFile(d, file));
    ASSERT_EQ(d.PortCount(), 1);
    EXPECT_EQ(d.GetPrt(0)->protocol(), 1);
    EXPECT_EQ(d.GetPrt(0)->connectionType(), 4);
    EXPECT_EQ(d.GetPrt(0)->Comment(), "B: to SCADA");
    ASSERT_EQ(d.DeviceCount(), 1);
    Device* dev = d.GetDevF(0);
    EXPECT_EQ(dev->PortNr(), 0);
    EXPECT_EQ(dev->loDevLINKaddr(), 5);
    EXPECT_EQ(dev->loDevASDUaddr(), 7);
    EXPECT_EQ(dev->Comment(), "B: to SCADA");
    bool found = false;
    for (int j = 0; j < dev->objectCount(); ++j) {
      Objekt* c = d.GetObjF(0, j);
      if (c->Comment() != "B: breaker") continue;
      found = true;
      EXPECT_EQ(c->GetobjectAddrDown(), 12u);
      EXPECT_EQ(c->GetobjectAddrUp(), upAfter);
    }
    EXPECT_TRUE(found);
  }
}

TEST_F(DeviceTemplate, NonLatinCommentIsKeptInUtf8) {
  TGWSetupData src;
  Ports(src, {1});
  Device* dev = AddDevice(src, 0, "Счётчик 1");
  const std::string file = dir + "ru.csv";
  const TEncoding used = WriteDeviceTemplate(src, {dev, nullptr}, false, "", file, -1, "", TEncoding::ANSI());
  EXPECT_EQ(used.Kind(), ek_UTF8);
  TGWSetupData d;
  ASSERT_TRUE(InsertTemplateFile(d, file));
  ASSERT_EQ(d.DeviceCount(), 1);
  EXPECT_EQ(d.GetDevF(0)->Comment(), "Счётчик 1");
}

TEST_F(DeviceTemplate, LatinCommentStaysAnsi) {
  TGWSetupData src;
  Ports(src, {1});
  Device* dev = AddDevice(src, 0, "Zähler");
  const TEncoding used = WriteDeviceTemplate(src, {dev, nullptr}, false, "", dir + "de.csv", -1, "", TEncoding::ANSI());
  EXPECT_EQ(used.Kind(), ek_CodePage);
}

TEST(TemplateName, NamesThatWouldLeaveTheFolderAreRefused) {
  const std::pair<const char*, bool> cases[] = {
      {"template", true}, {"RTU 5 meter", true}, {"Zähler", true}, {"", false},        {"../x", false},
      {"..", false},      {"a/b", false},        {"a\\b", false},  {".hidden", false}, {"/etc/passwd", false},
      {"x\ny", false},    {"a:b", false},        {" lead", false},
  };
  for (const auto& [name, ok] : cases) {
    std::string reason;
    EXPECT_EQ(CheckTemplateName(name, reason), ok) << name;
    EXPECT_EQ(reason.empty(), ok) << name;
  }
  EXPECT_EQ(TemplateFileName("/t/templates", "meter"), "/t/templates/meter.csv");
}

TEST_F(DeviceTemplate, ListingTakesCsvFilesTwoLevelsDown) {
  const auto touch = [&](const std::string& rel) {
    fs::create_directories(fs::path(dir + rel).parent_path());
    std::ofstream(dir + rel) << "x";
  };
  touch("b.csv");
  touch("a.csv");
  touch("upper.CSV");
  touch("note.txt");
  touch("one/c.csv");
  touch("one/two/d.csv");
  touch("one/two/three/e.csv");
  touch("empty/readme.txt");
  const auto list = ListTemplateFiles(dir);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].name, "one");
  EXPECT_TRUE(list[0].path.empty());
  EXPECT_EQ(list[1].name, "a");
  EXPECT_EQ(list[1].path, dir + "a.csv");
  EXPECT_EQ(list[2].name, "b");
  ASSERT_EQ(list[0].children.size(), 2u);
  EXPECT_EQ(list[0].children[0].name, "two");
  ASSERT_EQ(list[0].children[0].children.size(), 1u);
  EXPECT_EQ(list[0].children[0].children[0].name, "d");
  EXPECT_EQ(list[0].children[1].name, "c");
}

}  // namespace
}  // namespace gw
