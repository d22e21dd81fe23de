#pragma once
// The consistency check of a configuration document: one "ERROR: ", "WARNING: " or
// "FATAL: " line per finding, appended to the caller's list, with limits per kind after
// which the checks' loops stop. Network, ports and their groups, devices, objects,
// formulas, the Linux files and, given a connected device's information, what its
// firmware lacks.
#include <cstdint>
#include <string>
#include <vector>

#include "setup_LinuxConf_Strings.h"

namespace gw {

class TGWSetupData;
class TLinuxDeviceInfo;
class TIntegerRange;
class Device;
class Objekt;
class ObjektFrm;
class Port;

class TGWSetupCheck {
 public:
  TGWSetupCheck() = default;

  // The document checks; true when the run wrote no error and no fatal line.
  bool checkConf(TGWSetupData* Aconf, TStrings* Adest, std::int32_t AmaxErrors);
  // The same, then the checks against the connected device when its information is
  // complete and the run may go on.
  bool checkConf(TGWSetupData* Aconf, const TLinuxDeviceInfo* devinfo, TStrings* Adest, std::int32_t AmaxErrors);

  std::int32_t CErrors() const { return cnt_errors; }
  std::int32_t CWarnings() const { return cnt_warnings; }
  std::int32_t CFatalErrors() const { return cnt_fatalErrors; }
  bool Continue() const { return cont; }
  const std::vector<Port*>& UpPorts() const { return upPorts; }
  const std::vector<Port*>& TimesyncPorts() const { return timesyncPorts; }

  // Once any kind has reached its limit (a fatal line at once) the run stops going on;
  // a later line of another kind does not make it go on again.
  void AddError(const std::string& text);
  void AddWarning(const std::string& text);
  void AddFatal(const std::string& text);
  void AddErrorWarning(const std::string& errorText, const std::string& warningText);

  // The largest address of that many bytes: 1 -> 255, 2 -> 65535, else 16777215.
  static std::uint32_t AddrLenMask(std::int32_t len);
  // "port " + text for fewer than two members, else "ports " + text.
  static std::string PortsText(const TIntegerRange& range);

  // Sets the document, limits and list for a run by hand (PrepareRun included).
  void Begin(TGWSetupData* Aconf, TStrings* Adest, std::int32_t AmaxErrors);
  // One object's up address against every up port it may reach.
  void CheckObjectUpAddrSize(Objekt* obj);
  // The checks against the connected device's features and firmware date.
  void CheckDevice(const TLinuxDeviceInfo& devinfo);

 private:
  void PrepareRun();
  void CheckInterfaces();
  void CheckNames();
  void CheckIPsec();
  void CheckSerialPPP();
  void CheckPortGroups();
  void CheckRedundantGroup(const TIntegerRange& range);
  void CheckTransparentGroup(const TIntegerRange& range);
  void CheckTranslationGroup(const TIntegerRange& range);
  void CheckRepeatingTcpAddress();
  void CheckLinkAddressSize();
  void CheckProtocolSupport();
  void CheckQueryTimeouts();
  void CheckPortsWithoutDevice();
  void CheckRepeatingUpAddress();
  void CheckRepeatingInterfaceIP();
  void CheckQBMBDevices();
  void CheckNewerProgram();
  void CheckDevices();
  void CheckASDUTransfer();
  void CheckDownAddrSizes();
  void Check61850Objects();
  void Check61850ProviderPorts();
  void CheckUpAddrSizes();
  void CheckTimeSync();
  void CheckFormulasNotInUse();
  void CheckFormulas();
  void CheckLogConfValid();
  void CheckLogLevels();
  void CheckLinuxFiles();
  // The owner port as the device checks judge it; the port sentinel without one.
  Port* DevicePort(Device* d);
  bool IsGPSPort(const Port* p);
  void SetContinue();

  std::int32_t cnt_errors = 0;
  std::int32_t cnt_warnings = 0;
  std::int32_t cnt_fatalErrors = 0;
  bool cont = true;
  std::int32_t maxErrors = 100;
  std::int32_t maxWarnings = 200;
  std::int32_t maxFatalErrors = 0;
  TStrings* dest = nullptr;
  TGWSetupData* conf = nullptr;
  std::vector<Port*> upPorts;
  // "port(s) …" of all up ports of each address length (1 to 3), made once per run: an
  // object that forbids no port is too large in all of them alike.
  std::string upPortsByLen[4];
  std::vector<Port*> timesyncPorts;
};

// A check run into dest; hasFatal tells whether it wrote a fatal line.
bool CheckConfiguration(TGWSetupData* conf, TStrings& dest, bool& hasFatal, std::int32_t maxErrors);
bool CheckConfiguration(TGWSetupData* conf, const TLinuxDeviceInfo* devinfo, TStrings& dest, bool& hasFatal,
                        std::int32_t maxErrors);

// The formula's output reference (DOAOName) and forbid-output reference
// (FormulaDenyDOName); at most one of the two texts is set. "0" is an unset reference.
void CheckFormulaDOAOAddress(TGWSetupData* conf, ObjektFrm* formula, std::string& errorText,
                             std::string& warningText);
void CheckFormulaDenyDOAddress(TGWSetupData* conf, ObjektFrm* formula, std::string& errorText,
                               std::string& warningText);

}  // namespace gw
