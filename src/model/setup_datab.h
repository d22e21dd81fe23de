#pragma once
// Root of the configuration document: the product it is made for, the change marks
// behind the unsaved-changes caption, and the setup features in force.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "setup_Constants.h"
#include "setup_enumset.h"

namespace gw {

class TProductConfSettings;
class TUpAddrCounter;
class TFrmParser;
class TGWSetupBaseData;

enum TGWSetupFeature : std::uint8_t {
  sf_None,
  sf_AOScalingFilters104S_R4637,
  sf_AOScalingFiltersMB_R5394,
  sf_ForbidSpecialEvgenCounterTypes_R4912,
  sf_AllowSpecialEvgenCounterTypesInWebServer_R4912,
  sf_FormulaIFNoZeroDB_R5112,
  sf_AINoZeroDB_R5416
};
inline constexpr std::size_t TGWSetupFeatureCount = sf_AINoZeroDB_R5416 + 1;
using TGWSetupFeatureSet = TEnumSet<TGWSetupFeature, TGWSetupFeatureCount>;

// The one application setting the document base reads (Experimental/XML_AO_Filter).
// The program passes an adapter over its settings; tests pass their own values.
class TGWSetupSettings {
 public:
  virtual ~TGWSetupSettings() = default;
  virtual bool XML_AO_Filter() const = 0;
};

class TGWSetupCData {
 public:
  using TNotifyEvent = std::function<void(TGWSetupCData* sender)>;

  // settings: none falls back to DefaultSettings(), and none there means the option
  // is off.
  explicit TGWSetupCData(const TGWSetupSettings* settings = nullptr);
  virtual ~TGWSetupCData();
  TGWSetupCData(const TGWSetupCData&) = delete;
  TGWSetupCData& operator=(const TGWSetupCData&) = delete;

  // The whole document this is part of, if it is one; cheaper than a dynamic_cast on
  // paths that ask for every object.
  virtual TGWSetupBaseData* AsBaseData() { return nullptr; }

  // Settings used by documents created without their own.
  static void SetDefaultSettings(const TGWSetupSettings* settings);
  static const TGWSetupSettings* DefaultSettings();

  TProductConfSettings* product() const { return Fproduct; }
  // None restores the document's own product settings; an assigned one stays its
  // owner's.
  void Setproduct(TProductConfSettings* value);

  bool isDefaultConf() const { return FdefaultConf; }
  void SetisDefaultConf(bool v) { FdefaultConf = v; }
  bool confChanged() const { return FconfChanged; }
  bool confChangedTest() const { return FconfChangedTest; }
  std::int32_t confChangedCount() const { return FconfChangedCount; }
  std::int32_t confChangedCountTotal() const { return FconfChangedCountTotal; }
  const TNotifyEvent& onConfChange() const { return FonConfChange; }
  void SetonConfChange(TNotifyEvent e) { FonConfChange = std::move(e); }

  std::int32_t gwVersion() const;
  TForm_SetupVer gwVersion2() const;

  void confChange(bool test);
  void confSaved();
  void initConfChangedTest() { FconfChangedTest = false; }
  void defaultFeatures();

  TGWSetupFeatureSet features;
  TGWSetupFeatureSet featuresForced;

  // ---- Hooks that the full document fills; the base answers as a bare root. ----

  // The counter that data objects register their keys in; none here.
  virtual TUpAddrCounter* GlobalUpAddrCounterPtr() { return nullptr; }
  // An object name or a number to an up address; here the decimal number only.
  virtual std::uint32_t NameToAddrHook(std::string_view text);
  // Called when a formula object hands out its parser: the full document installs
  // its address and Python checks and the default dialect. Returns whether it did.
  virtual bool WireFormulaParser(TFrmParser& /*parser*/) { return false; }
  // Called each time a wired formula hands out its parser again: the full document
  // brings its judge and default dialect up to date (the setters do nothing when they
  // stay).
  virtual void UpdateFormulaParser(TFrmParser& /*parser*/) {}

 private:
  std::unique_ptr<TProductConfSettings> FproductDef;
  TProductConfSettings* Fproduct;
  const TGWSetupSettings* FSettings;
  bool FdefaultConf = true;
  bool FconfChanged = false;
  std::int32_t FconfChangedCount = 0;
  std::int32_t FconfChangedCountTotal = 0;
  bool FconfChangedTest = false;
  TNotifyEvent FonConfChange;
};

}  // namespace gw
