// Faults found by trying the loader/saver and the SCADA list from outside.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "csv_fixture.h"
#include "setup_ConfLoaderSaver.h"
#include "setup_data_device.h"

using namespace gw;
using namespace gw::test;

namespace {

namespace fs = std::filesystem;

std::string Dir(const std::string& name) {
  const std::string dir = GetTempDir() + "gw_confLS_outside_" + name + "/";
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// rows lines, row i on device "Dev<i % devices>".
std::string ScadaList(int rows, int devices) {
  std::string s = kScadaHeader + "\r\n";
  for (int i = 0; i < rows; ++i)
    s += std::to_string(i) + ",AI,Dev" + std::to_string(i % devices) + "," + std::to_string(i) + ",0,,0," +
         std::to_string(i + 1) + ",Obj" + std::to_string(i) + "\r\n";
  return s;
}

std::string Bytes(const std::string& path) { return FileBytes(path); }

// The CSV reader keeps at most ObjectHardLimit objects per device: an import past it is
// saved fine, but the saved configuration loads with the surplus dropped.
TEST(ConfLoaderSaverOutside, ScadaImportKeepsTheObjectLimitOfADevice) {
  const std::string dir = Dir("objlimit");
  auto doc = MakeDoc("VU6");
  TConfLoaderSaver ls;
  ls.SetGWSetup(doc.get());
  const int limit = doc->ObjectHardLimit();
  ASSERT_GT(limit, 0);
  ASSERT_EQ(WriteFileReplacing(dir + "list.csv", ScadaList(limit + 100, 1)), fwOK);
  const bool ok = ls.Load(dir + "list.csv");
  Device* d = doc->GetDevF(doc->DeviceCount() - 1);
  EXPECT_LE(d->objectCount(), limit);
  EXPECT_TRUE(!ok || !ls.LastError().empty()) << "rows over the limit were taken or left out without a word";
}

// Past the device limit the import stops at the first new device it cannot make: rows of
// devices it already made are dropped too, and the load answers plain success.
TEST(ConfLoaderSaverOutside, ScadaImportOverTheDeviceLimitIsNotASilentSuccess) {
  const std::string dir = Dir("devlimit");
  auto doc = MakeDoc("VU6");
  TConfLoaderSaver ls;
  ls.SetGWSetup(doc.get());
  const int devices = doc->DeviceHardLimit() + 44;
  // Two rows per device; each device's second row comes after the limit is reached.
  ASSERT_EQ(WriteFileReplacing(dir + "list.csv", ScadaList(2 * devices, devices)), fwOK);
  const int before = doc->DeviceCount();
  const bool ok = ls.Load(dir + "list.csv");
  ASSERT_GT(doc->DeviceCount(), before);
  Device* dev0 = doc->GetDevF(before);
  ASSERT_EQ(dev0->Comment(), "Dev0");
  EXPECT_EQ(dev0->objectCount(), 1 + 2) << "the status object and both rows of Dev0";
  EXPECT_TRUE(!ok || !ls.LastError().empty()) << "devices left out without a word";
}

// Every row left out is named with its line and the reason, the rest is taken.
TEST(ConfLoaderSaverOutside, ScadaImportNamesTheRowsItLeftOut) {
  const std::string dir = Dir("leftout");
  struct Case {
    const char* what;
    int rows, devices;
    bool fillPorts;
    bool loads;
    std::string warning;
  };
  const Case cases[] = {
      {"objects", 8192 + 100, 1, false, true,
       "Lines 8193-8293 not imported: device \"Dev0\" holds its limit of 8192 objects"},
      // 300 devices, rows 0..299 then 300..599: Dev256 is first met on line 258.
      {"devices", 600, 300, false, true,
       "Lines 258, 558 not imported: device \"Dev256\" not made: the configuration holds its limit of 256 "
       "devices"},
      {"ports", 3, 2, true, false,
       "Lines 2-4 not imported: no port for the list's devices: the configuration holds its limit of "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = MakeDoc("VU6");
    ASSERT_EQ(doc->ObjectHardLimit(), 8192);
    ASSERT_EQ(doc->DeviceHardLimit(), 256);
    TConfLoaderSaver ls;
    ls.SetGWSetup(doc.get());
    if (c.fillPorts) doc->AddPortsPS(nullptr, -1, doc->PortHardLimit());
    doc->confSaved();
    std::vector<std::string> told;
    ls.csv2000().SetOnWarning([&](const std::string& m) { told.push_back(m); });
    const int ports = doc->PortCount(), devices = doc->DeviceCount();
    ASSERT_EQ(WriteFileReplacing(dir + "list.csv", ScadaList(c.rows, c.devices)), fwOK);
    EXPECT_EQ(ls.Load(dir + "list.csv"), c.loads);
    EXPECT_FALSE(ls.LastError().empty());
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(std::find_if(told.begin(), told.end(), [&](const std::string& m) {
                  return m.starts_with(c.warning);
                }) != told.end())
        << told.front();
    EXPECT_EQ(told, ls.csv2000().Warnings());
    if (c.loads) {
      EXPECT_TRUE(doc->confChanged());
      EXPECT_EQ(doc->PortCount(), ports + 1);
    } else {
      EXPECT_FALSE(doc->confChanged()) << "nothing was imported";
      EXPECT_EQ(doc->PortCount(), ports);
      EXPECT_EQ(doc->DeviceCount(), devices);
    }
  }
}

// A list with only its header adds nothing: the configuration stays saved.
TEST(ConfLoaderSaverOutside, AScadaListWithoutRowsLeavesTheConfigurationSaved) {
  const std::string dir = Dir("headeronly");
  auto doc = MakeDoc("VU6");
  TConfLoaderSaver ls;
  ls.SetGWSetup(doc.get());
  doc->confSaved();
  ASSERT_EQ(WriteFileReplacing(dir + "list.csv", ScadaList(0, 1) + std::string(300, ' ') + "\r\n"), fwOK);
  const int devices = doc->DeviceCount();
  EXPECT_TRUE(ls.Load(dir + "list.csv"));
  EXPECT_EQ(doc->DeviceCount(), devices);
  EXPECT_FALSE(doc->confChanged());
  EXPECT_TRUE(ls.LastError().empty()) << ls.LastError();
}

// The exports are written in the code page their readers expect: a name it cannot hold
// comes out with "?", and the save tells so, naming it (the file is not switched to UTF-8).
TEST(ConfLoaderSaverOutside, ExportsDoNotTurnNamesIntoQuestionMarksSilently) {
  const std::string dir = Dir("names");
  const std::string cyrillic = "\xD0\x96\xD1\x83\xD0\xBA";  // "Zhuk", not in Windows-1252
  const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC";
  for (TGW_SaveType type : {gw_file2000CSV, gw_fileSTCSV}) {
    SCOPED_TRACE(int(type));
    auto doc = MakeDoc("VU6");
    TConfLoaderSaver ls;
    ls.SetGWSetup(doc.get());
    Device* d = doc->AddDevicesPS(nullptr, false, -1, 1);
    Objekt* o = doc->AddObjectsPS(d, nullptr, -1, 1);
    o->SetobjectAddrUp(77);
    o->SetComment(cyrillic);
    Objekt* o2 = doc->AddObjectsPS(d, nullptr, -1, 1);
    o2->SetobjectAddrUp(78);
    o2->SetComment("Bay " + japanese);
    std::vector<std::string> told;
    ls.csv2000().SetOnWarning([&](const std::string& m) { told.push_back(m); });
    ls.csvST().SetOnWarning([&](const std::string& m) { told.push_back(m); });
    TGW_SaveType typ = type;
    const bool ok = ls.Save(dir + "export.csv", typ);
    if (!ok) continue;  // refused with a reason: fine
    const std::string bytes = Bytes(dir + "export.csv");
    EXPECT_EQ(bytes.find(cyrillic), std::string::npos) << "the file left the code page";
    if (bytes.find("???") == std::string::npos) continue;
    EXPECT_NE(ls.LastError().find(cyrillic), std::string::npos) << "names written as question marks unsaid";
    for (const std::string& name : {cyrillic, japanese})
      EXPECT_TRUE(std::any_of(told.begin(), told.end(),
                              [&](const std::string& m) { return m.find(name) != std::string::npos; }))
          << name;
  }
}

}  // namespace
