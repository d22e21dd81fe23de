// Faults found by trying the loader/saver and the SCADA list from outside; disabled
// until mended.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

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

const std::string kHeader =
    "ID,TYPE,AT_KONTR,AT_OBJ,AT_FIELD_TYPE,KONV_TYPE,YT_KONTR_1,YT_OBJ,NAME,MIN_MAST_V,MAX_MAST_V,VALUE,CHANGE_TIME,"
    "CHANGES,RESET_TIME,STATION,NORMAL_STATE,ATTRIBUTES,DEADBAND,UNIT,PLACES,PRECISION,ALARM_MIN,ALARM_MAX,"
    "CRITICAL_ALARM_MIN,CRITICAL_ALARM_MAX,PROTECTION TYPE,PROTECTION_CURRENT,TRANSFORMER'S NOM. CURRENT,"
    "YT_MAN_CANAL,YT_KONTR_2,YT_KONTR_3,YT_KONTR_4,YT_KONTR_5,GROUP_IP,DSIGN_ID,PRIORITY,NULL_EDGE,EVENT_RECORD,"
    "PERIOD_RECORD,PERIOD_RECORD_INTERVAL,GLOBAL_ID,COMMENT,PASS_NAME,ACT_NAME,PASS_NAME2,ACT_NAME2,NAME_IN_LAYOUT,"
    "SHIEL_KONTR,KK_OUTPUT,103_INF_NR";

// rows lines, row i on device "Dev<i % devices>".
std::string ScadaList(int rows, int devices) {
  std::string s = kHeader + "\r\n";
  for (int i = 0; i < rows; ++i)
    s += std::to_string(i) + ",AI,Dev" + std::to_string(i % devices) + "," + std::to_string(i) + ",0,,0," +
         std::to_string(i + 1) + ",Obj" + std::to_string(i) + "\r\n";
  return s;
}

std::string Bytes(const std::string& path) {
  std::string b;
  EXPECT_EQ(ReadFileBytes(path, b), frOK) << path;
  return b;
}

// The CSV reader keeps at most ObjectHardLimit objects per device: an import past it is
// saved fine, but the saved configuration loads with the surplus dropped.
TEST(ConfLoaderSaverOutside, DISABLED_ScadaImportKeepsTheObjectLimitOfADevice) {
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
TEST(ConfLoaderSaverOutside, DISABLED_ScadaImportOverTheDeviceLimitIsNotASilentSuccess) {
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

// The exports are written in the code page: a name it cannot hold comes out as "?" and
// the save answers plain success (the CSV configuration switches to UTF-8 instead).
TEST(ConfLoaderSaverOutside, DISABLED_ExportsDoNotTurnNamesIntoQuestionMarksSilently) {
  const std::string dir = Dir("names");
  for (TGW_SaveType type : {gw_file2000CSV, gw_fileSTCSV}) {
    SCOPED_TRACE(int(type));
    auto doc = MakeDoc("VU6");
    TConfLoaderSaver ls;
    ls.SetGWSetup(doc.get());
    Device* d = doc->AddDevicesPS(nullptr, false, -1, 1);
    Objekt* o = doc->AddObjectsPS(d, nullptr, -1, 1);
    o->SetobjectAddrUp(77);
    o->SetComment("\xD0\x96\xD1\x83\xD0\xBA");  // Cyrillic "Zhuk", not in Windows-1252
    TGW_SaveType typ = type;
    const bool ok = ls.Save(dir + "export.csv", typ);
    if (!ok) continue;  // refused with a reason: fine
    const std::string bytes = Bytes(dir + "export.csv");
    EXPECT_EQ(bytes.find("???"), std::string::npos) << "the name was written as question marks";
  }
}

// The type probe does not wait on a pipe, but the CSV format's read then does: Load of a
// pipe named *.csv with no writer never returns.
TEST(ConfLoaderSaverOutside, DISABLED_LoadOfAPipeWithoutAWriterReturns) {
  const std::string dir = Dir("pipe");
  ASSERT_EQ(mkfifo((dir + "pipe.csv").c_str(), 0600), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto doc = MakeDoc("VU6");
    TConfLoaderSaver ls;
    ls.SetGWSetup(doc.get());
    TGW_SaveType typ = gw_fileAny;
    const bool ok = ls.Load(dir + "pipe.csv", typ);
    _exit(ok ? 1 : 0);
  }
  int status = 0;
  bool done = false;
  for (int i = 0; i < 50 && !done; ++i) {
    done = waitpid(child, &status, WNOHANG) == child;
    if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!done) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  EXPECT_TRUE(done) << "Load waited more than 5 s on the pipe";
  EXPECT_TRUE(done && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a pipe loaded as a configuration";
}

}  // namespace
