// The two exports written through the loader/saver as files, for the outside reader
// (export_files.py) to parse: GW_EXPORT_DIR names the folder, else a private one is used.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "csv_fixture.h"
#include "setup_ConfLoaderSaver.h"
#include "setup_DateUtils.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Net.h"
#include "setup_saveHistoryData.h"

using namespace gw;
using namespace gw::test;

namespace {

namespace fs = std::filesystem;

TEST(ExportFiles, SignalTableAndScadaListAreWrittenInTheCodePage) {
  const char* env = std::getenv("GW_EXPORT_DIR");
  // A variable that is set but empty counts as unset. File names are appended directly to dir, so
  // it must end in a slash. Nothing here deletes the folder afterwards.
  const std::string dir = env && *env ? std::string(env) + "/" : GetTempDir() + "gw_exportFiles/";
  fs::create_directories(dir);

  auto doc = MakeDoc("VU6");
  // Clearing the document first means that the ports, device and objects added below are the only
  // ones exported.
  doc->RemoveAllDevicesS();
  doc->RemoveAllPorts();
  doc->LinuxConf().network1()->Sethostname("gw-south");
  doc->saveHistory->SetUseDate(1735653907);
  Port* up = doc->AddPortsPS(nullptr, -1, 1);
  up->Protocol = 0;
  up->SetComment("SCADA 1");
  Port* down = doc->AddPortsPS(nullptr, -1, 1);
  down->Protocol = 1;
  down->SetComment("Lines");
  Device* d = doc->AddDevicesPS(nullptr, false, -1, 1);
  d->SetPortNr(down->id());
  d->ProtocolSubVersion().SetSubVerProto1(4);
  d->SetComment("Sch\xC3\xBCtz");
  // A new device can come with objects of its own; they're removed so that the table rows are its
  // whole content.
  d->RemoveObjects(0, d->objectCount(), 0);
  doc->RecordsChanged(true);
  // Rows that strain a CSV writer: quotes inside and at the start, a semicolon, address 0 and a
  // non-ASCII letter. The literal is split before "A" because a hex escape would otherwise take
  // that letter as another digit.
  const struct {
    std::uint8_t type, up;
    std::uint32_t addr;
    const char* name;
  } objects[] = {{0, 0, 101, "Breaker \"A\""}, {1, 0, 0, "no address"}, {1, 1, 102, "I \xC2\xB5" "A"},
                 {2, 0, 103, "Energy;total"}, {0, 0, 104, "\"Quoted\" start"}};
  for (const auto& o : objects) {
    Objekt* x = doc->AddObjectsPS(d, nullptr, -1, 1);
    x->SetioType(o.type);
    x->SetSubTypeUp(o.up);
    x->SetobjectAddrUp(o.addr);
    x->SetComment(o.name);
  }

  TConfLoaderSaver ls;
  ls.SetGWSetup(doc.get());
  TDateTime date = 0;
  ASSERT_TRUE(TryEncodeDateTime({2024, 3, 5, 14, 7, 9, 0}, date));
  ls.csvST().SetUseDate(date);
  // Both names end in .csv, so typ, not the extension, tells the two formats apart.
  TGW_SaveType typ = gw_fileSTCSV;
  ASSERT_TRUE(ls.Save(dir + "signals.csv", typ)) << ls.LastError();
  typ = gw_file2000CSV;
  ASSERT_TRUE(ls.Save(dir + "scada.csv", typ)) << ls.LastError();
  // One history entry for each of the two saves.
  EXPECT_EQ(doc->saveHistory->Count(), 2);
}

}  // namespace
