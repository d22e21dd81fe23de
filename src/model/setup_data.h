#pragma once
// The configuration document as the program holds it: the document of ports, devices,
// objects and formulas plus the device's Linux side, the save history, the PLC project
// text, the formula options, the save bracket every file writer wraps around its work,
// the formula services its parsers call back into, and the exchange of network settings
// with the Linux configuration.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "setup_LinuxConf_Strings.h"
#include "setup_datab_doc.h"
#include "setup_frmc.h"

namespace gw {

class TLinuxConf;
class TFileSaveHistoryData;

class TGWSetupData : public TGWSetupBaseData {
 public:
  using TDestroyEvent = std::function<void(TGWSetupData* Sender)>;
  using TSetupVerChangeEvent = std::function<void(TGWSetupData* Sender, std::int32_t oldVer, std::int32_t newVer)>;

  explicit TGWSetupData(const TGWSetupSettings* settings = nullptr);
  ~TGWSetupData() override;

  // ---- Resets ----
  void initDefaults() override;
  void ResetArrays() override;

  // ---- Linux side ----
  // Made with the device kind's defaults on first use.
  TLinuxConf& LinuxConf();
  bool LinuxConfAssigned() const { return FLinuxConf != nullptr; }
  TLinuxConf* LinuxConfBase() override;
  std::string InterfaceIPAddress(const std::string& ifname) override;

  // Makes this document a copy of src; convert keeps this document's own order code.
  void CopyFrom(TGWSetupData* src, bool convert);

  // ---- Save bracket ----
  // Every writer of a configuration file calls SaveBegin before it reads the document
  // and SaveEnd afterwards (TSaveBracket does both); only the outermost pair works.
  // A SaveBegin that raises leaves the document as it found it, count included.
  void SaveBegin();
  void SaveEnd();
  std::int32_t SaveDepth() const { return Fsaving; }
  // The check into the Linux configuration's check file; false when it wrote an error
  // or fatal line (the save goes on either way).
  bool CheckIntoCheckFile();
  // What the outermost SaveBegin of the current (or last) save found: its result and
  // the "ERROR: " and "FATAL: " lines it wrote into the check file.
  bool SaveCheckOK() const { return FSaveCheckOK; }
  std::vector<std::string> SaveCheckErrors() const;

  // After a file is read: the undefined sub-type words of every object and the
  // undefined sub-version words of every device are set to what they are shown as,
  // so that grid, CSV and BIN image of the configuration agree.
  void FixUndefinedAfterLoad();

  // ---- Loading ----
  bool canFixLogSettings() const { return FCanFixLogSettings; }
  void SetcanFixLogSettings(bool v) { FCanFixLogSettings = v; }
  void doFixLogSettings();

  // ---- Queries ----
  bool CanSaveOPC() const;
  bool CanSaveOPCElectric() const;
  using TGWSetupBaseData::getFirstDownPort;
  using TGWSetupBaseData::getFirstPortWith;
  Port* getFirstPortWith(std::uint8_t protocol) const;
  Port* getFirstDownPort(std::uint8_t protocol) const { return getFirstPortWith(protocol); }
  Device* getFirstDeviceWith(std::uint8_t protocol);
  Device* getFirstDeviceWith(std::uint8_t protocol, std::uint8_t subVersion);

  // ---- Bulk forbidden-port edits (integer-range texts) ----
  void ForbPortsAdd(const std::string& forbportList, const std::string& AdeviceList);
  void ForbPortsRemove(const std::string& forbportList, const std::string& AdeviceList);
  void ForbPortsSet(const std::string& forbportList, const std::string& AdeviceList);
  void ForbPortsAddAll(const std::string& forbportList);

  // Objects of IEC 61850 devices sharing a reference share the down address of the
  // first of them.
  void setObject61850DownAdresses();

  // ---- Formula services ----
  // "L", "C" or "B": the dialect of texts without marker.
  char GetDefaultFormulaParser() const;
  TFrmToken CheckFrmAddr(const TFrmToken& token) const;
  TFrmToken CheckFrmPy(const TFrmToken& token);
  bool formulaToRPN(ObjektFrm* formula, std::string& errCode);
  bool formulaToRPNTest(ObjektFrm* formula);
  bool formulaToRPN_e(ObjektFrm* formula);
  // The formula's binary steps become the one step "constant 0", so that a BIN image
  // still holds a valid formula. The result tells whether the formula itself converts;
  // when it does not, errCode gets "Formula N: " and the parser's error, so that the
  // writer reports it instead of saving the constant as if it were the formula.
  bool formulaToRPN0(ObjektFrm* formula, std::string& errCode);
  bool hasPy();
  bool WireFormulaParser(TFrmParser& parser) override;
  void UpdateFormulaParser(TFrmParser& parser) override;

  // ---- Linux configuration sync ----
  void toLinuxConf();
  void fromLinuxConf();
  void fromLinuxConfTov3();
  void fixv3AdditionalIP();
  void updateComtradeFromPorts();
  void updateComtradeToPorts();
  void getIfnameListStl(TStrings& stl);
  std::string getIfnameList();
  void getIfNameWithCommentListStl(TStrings& stl);
  std::string GetInvalidPortIF(const Port* prt);
  std::string getIFnameAndTCPPorts() const override;
  std::string getIFNameNetPortPairs();
  std::string getIFNamePortNrPairs();
  std::string getWebServerUrl(const Port* prt, const std::string& defIP);

  // ---- Events ----
  TDestroyEvent OnDestroy;
  const TSetupVerChangeEvent& onSetupVerChange() const { return FonSetupVerChange; }
  void SetonSetupVerChange(TSetupVerChangeEvent e) { FonSetupVerChange = std::move(e); }

  // ---- Fields ----
  std::unique_ptr<TFileSaveHistoryData> saveHistory;
  TStrings PLCString;
  bool supportFormulaNegativeNumbers = false;
  bool UseLegacyFormula = false;
  bool SetDisabledCellsToDefault = true;

 private:
  // The reaction to the general settings' setup version crossing 3/4.
  void SetupVerChanged(std::int32_t oldVer, std::int32_t newVer);
  void InstallSetupVerHandler();
  // The device's functions.py: whether it has lines, and the parameter count of the
  // function of that name (-1 when it declares none).
  bool FunctionsPyHasLines();
  std::int32_t FunctionsPyArgc(const std::string& name);
  // What SaveBegin put in goes out again, in SaveEnd's order.
  void RemoveSaveInserts();
  // The devices named by the 1-based range text, as the bulk edits walk them.
  template <class F>
  void ForEachListedDevice(const std::string& AdeviceList, F&& f);

  std::unique_ptr<TLinuxConf> FLinuxConf;
  bool FDestroying = false;
  TSetupVerChangeEvent FonSetupVerChange;
  bool FCanFixLogSettings = false;
  std::int32_t Fsaving = 0;
  bool Frem_gprs = false;
  bool Frem_qbmio = false;
  bool Frem_slcio = false;
  bool Frem_portStatus = false;
  bool FSaveCheckOK = true;
  // Within one save the check and the writers convert each formula alike: an answer is
  // kept for the formula's text while nothing the counter follows changes.
  struct TFrmAnswer {
    std::uint64_t generation = 0;
    std::string text;
    char dialect = 0;
    bool ok = false;
    std::string err;
  };
  bool FFrmAnswersKept = false;
  std::unordered_map<const ObjektFrm*, TFrmAnswer> FFrmAnswers;
};

// SaveBegin on construction, SaveEnd on destruction: a writer that raises still closes
// the bracket.
class TSaveBracket {
 public:
  explicit TSaveBracket(TGWSetupData& doc) : Fdoc(doc) { Fdoc.SaveBegin(); }
  ~TSaveBracket() { Fdoc.SaveEnd(); }
  TSaveBracket(const TSaveBracket&) = delete;
  TSaveBracket& operator=(const TSaveBracket&) = delete;

 private:
  TGWSetupData& Fdoc;
};

}  // namespace gw
