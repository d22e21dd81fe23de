#pragma once
// Documents, settings and message capture for the file-format tests.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppParamsConfig.h"
#include "gw_file_test_support.h"
#include "setup_CSVFileFormat.h"
#include "setup_CSVFileFormat_file.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_fileFunctions.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs_frm.h"

namespace gw::test {

// The settings the formats read: a fixed program version and platform, nothing read
// from disk.
inline void InstallTestSettings() {
  static const bool done = [] {
    TSettings::SetInstance(MakeTestSettings());
    return true;
  }();
  (void)done;
}

// Settings of a real start below root (made afresh, removed at exit): 7zz found on the
// path, this process's work folders in root's tmp, a fixed program version and platform.
inline void InstallArchiveTestSettings(const std::string& root) {
  InstallTestSettings();
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root + "app");
  std::filesystem::create_directories(root + "tmp");
  RemoveAtExit(root);
  TSettingsStartup start;
  start.exeName = root + "app/gwconf";
  start.workingDir = root;
  start.tempDir = root + "tmp/";
  start.configDir = root + "config/";
  const char* path = std::getenv("PATH");
  start.searchPath = path ? path : "";
  start.pid = ::getpid();
  auto settings = std::make_unique<TSettings>(start);
  settings->Load();
  settings->Load2();
  settings->SetFileVersion("6.0.5.1535");
  settings->SetPlatform("Win64");
  TSettings::SetInstance(std::move(settings));
}

inline std::unique_ptr<TGWSetupData> MakeDoc(const char* code) {
  InstallTestSettings();
  auto doc = std::make_unique<TGWSetupData>();
  doc->product()->SetCode(code);
  doc->initDefaults();
  doc->ResetArrays();
  return doc;
}

// Every notification as "<code> <text>", a question with " [<caption>]"; questions get
// the given answer.
struct Messages {
  std::vector<std::string> lines;
  std::int32_t answer = 0;

  void Install(TCSVFormat& f) {
    f.SetOnCSVNotify([this](TCSVFormat*, std::int32_t typ, const std::string& m1, const std::string& m2,
                            std::int32_t& ret) {
      lines.push_back(std::to_string(typ) + " " + m1 + (m2.empty() ? "" : " [" + m2 + "]"));
      if (typ == csvnQuestion) ret = answer;
    });
  }
  // The lines of one code.
  std::vector<std::string> Of(std::int32_t typ) const {
    std::vector<std::string> r;
    const std::string p = std::to_string(typ) + " ";
    for (const std::string& l : lines)
      if (l.rfind(p, 0) == 0) r.push_back(l.substr(p.size()));
    return r;
  }
};

inline constexpr double kSaveDate = 45657.58688657407;  // 2024-12-31 14:05:07

// Saves name the fixed date: two saves in one test compare equal whatever the clock did.
struct CSVFixture {
  std::unique_ptr<TGWSetupData> doc;
  TCSVFormat f;
  Messages m;

  explicit CSVFixture(const char* code = "VU6") : doc(MakeDoc(code)) {
    f.SetGWSetup(doc.get());
    f.SetUseDate(kSaveDate);
    m.Install(f);
  }
};

// A whole-file format on a document of its own, saving with a fixed date.

struct FileFixture {
  std::unique_ptr<TGWSetupData> doc;
  TCSVFileFormat f;
  Messages m;

  explicit FileFixture(const char* code) : doc(MakeDoc(code)) {
    f.SetGWSetup(doc.get());
    f.SetUseDate(kSaveDate);
    m.Install(f);
  }
};

// The SCADA export's header, written out here rather than taken from the format.
inline const std::string kScadaHeader =
    "ID,TYPE,AT_KONTR,AT_OBJ,AT_FIELD_TYPE,KONV_TYPE,YT_KONTR_1,YT_OBJ,NAME,MIN_MAST_V,MAX_MAST_V,VALUE,CHANGE_TIME,"
    "CHANGES,RESET_TIME,STATION,NORMAL_STATE,ATTRIBUTES,DEADBAND,UNIT,PLACES,PRECISION,ALARM_MIN,ALARM_MAX,"
    "CRITICAL_ALARM_MIN,CRITICAL_ALARM_MAX,PROTECTION TYPE,PROTECTION_CURRENT,TRANSFORMER'S NOM. CURRENT,"
    "YT_MAN_CANAL,YT_KONTR_2,YT_KONTR_3,YT_KONTR_4,YT_KONTR_5,GROUP_IP,DSIGN_ID,PRIORITY,NULL_EDGE,EVENT_RECORD,"
    "PERIOD_RECORD,PERIOD_RECORD_INTERVAL,GLOBAL_ID,COMMENT,PASS_NAME,ACT_NAME,PASS_NAME2,ACT_NAME2,NAME_IN_LAYOUT,"
    "SHIEL_KONTR,KK_OUTPUT,103_INF_NR";

}  // namespace gw::test
