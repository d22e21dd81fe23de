#pragma once
// Shared pieces of the CSV harnesses: the program's settings and the documents they read
// into, and a format that answers every message without asking.
#include <memory>
#include <string>

#include "AppParamsConfig.h"
#include "setup_CSVFileFormat.h"
#include "setup_data.h"
#include "setup_fileFunctions.h"
#include "setup_productConfSettings.h"

namespace gw::fuzz {

// A new document of the product with its defaults; the settings are made at the first call.
inline std::unique_ptr<TGWSetupData> NewCSVDocument(const char* code) {
  static const bool settings = [] {
    TSettingsStartup start;
    start.exeName = "/opt/gw/gwconf";
    start.tempDir = GetTempDir();
    start.exeDirWritable = true;
    TSettings::SetInstance(std::make_unique<TSettings>(start));
    return true;
  }();
  (void)settings;
  auto doc = std::make_unique<TGWSetupData>();
  doc->product()->SetCode(code);
  doc->initDefaults();
  doc->ResetArrays();
  return doc;
}

inline void Quiet(TCSVFormat& f) {
  f.SetOnCSVNotify([](TCSVFormat*, std::int32_t, const std::string&, const std::string&, std::int32_t& ret) {
    ret = 0;
  });
}

}  // namespace gw::fuzz
