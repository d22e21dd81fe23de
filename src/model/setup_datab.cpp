#include "setup_datab.h"

#include "gw_text.h"
#include "setup_productConfSettings.h"

namespace gw {

namespace {
const TGWSetupSettings* gDefaultSettings = nullptr;
}

void TGWSetupCData::SetDefaultSettings(const TGWSetupSettings* settings) { gDefaultSettings = settings; }
const TGWSetupSettings* TGWSetupCData::DefaultSettings() { return gDefaultSettings; }

TGWSetupCData::TGWSetupCData(const TGWSetupSettings* settings)
    : FproductDef(std::make_unique<TProductConfSettings>()),
      Fproduct(FproductDef.get()),
      FSettings(settings ? settings : gDefaultSettings) {
  FconfChangedCountTotal = 0;
  FdefaultConf = true;
  featuresForced = {sf_AOScalingFilters104S_R4637, sf_AOScalingFiltersMB_R5394, sf_FormulaIFNoZeroDB_R5112,
                    sf_AINoZeroDB_R5416};
  defaultFeatures();
}

TGWSetupCData::~TGWSetupCData() { Fproduct = nullptr; }

void TGWSetupCData::Setproduct(TProductConfSettings* value) { Fproduct = value ? value : FproductDef.get(); }

std::int32_t TGWSetupCData::gwVersion() const { return Fproduct->baseForm() == svQB5 ? 5 : 6; }

TForm_SetupVer TGWSetupCData::gwVersion2() const {
  auto f = static_cast<std::uint8_t>(Fproduct->baseForm());
  return f <= svUnknown ? static_cast<TForm_SetupVer>(f) : svQB5;
}

void TGWSetupCData::confChange(bool test) {
  if (!test) return;
  bool wasChanged = FconfChanged;
  FdefaultConf = false;
  FconfChangedTest = true;
  FconfChanged = true;
  ++FconfChangedCount;
  ++FconfChangedCountTotal;
  if (!wasChanged && FonConfChange) FonConfChange(this);
}

void TGWSetupCData::confSaved() {
  FconfChanged = false;
  FconfChangedCount = 0;
  if (FonConfChange) FonConfChange(this);
}

void TGWSetupCData::defaultFeatures() {
  features = featuresForced;
  features.Include(sf_ForbidSpecialEvgenCounterTypes_R4912);
  features.Include(sf_FormulaIFNoZeroDB_R5112);
  features.Include(sf_AINoZeroDB_R5416);
  if (FSettings && FSettings->XML_AO_Filter()) {
    features.Include(sf_AOScalingFilters104S_R4637);
    features.Include(sf_AOScalingFiltersMB_R5394);
  }
}

std::uint32_t TGWSetupCData::NameToAddrHook(std::string_view text) {
  return static_cast<std::uint32_t>(StrToIntDef(text, 0));
}

}  // namespace gw
