#pragma once
// The configuration document of one device: its ports, devices (each owning its
// objects), formulas, built-in I/O devices, pseudo ports, general settings, the
// prototypes that new records copy, the list limits, the lookups by index, and the
// adding and removing of records with their delete queries and change events.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "iec61850_data.h"
#include "setup_LinuxConf_Base.h"
#include "setup_TSSDictionary.h"
#include "setup_dataLists.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_datab.h"
#include "setup_generalConf.h"
#include "setup_modemSetup.h"
#include "setup_prisec.h"

namespace gw {

class TLinuxConf;
class TTimeZoneList;
class TUniqueStringList;
class T61850DataList;
class ObjektZRK;
class ObjektFrm;
class VirtualPrt;
class ZRKioPrt;
class FormulaPrt;
class TSpecialPort;
class TQBMGPRSData;
class TXioData;
class TQBMioData;
class TSLCioData;
class TSetupObjCache;

// Data kinds of the change events.
enum : std::int32_t { dkAll = 0, dkPorts = 7, dkDevices = 8, dkObjects = 9, dkFormulas = 10 };

class TGWSetupBaseData;
using TDataChangedEvent = std::function<void(TGWSetupBaseData* Sender, std::int32_t data, std::int32_t id1,
                                             std::int32_t id2)>;
using TDataBeforeDelete = std::function<void(TGWSetupBaseData* Sender, std::int32_t data, std::int32_t index,
                                             std::int32_t count, bool& Allow)>;
// A status report about subject (a record of the document, or none): a short status
// word ("OK", "Error") and the text.
using TStatusMessageEvent = std::function<void(TGWSetupBaseData* Sender, const void* subject,
                                               const std::string& status, const std::string& msg)>;

class TGWSetupBaseData : public TGWSetupCData, public TLinuxConfDocument {
 public:
  explicit TGWSetupBaseData(const TGWSetupSettings* settings = nullptr);
  ~TGWSetupBaseData() override;
  TGWSetupBaseData* AsBaseData() override { return this; }

  // ---- Hooks of the document base and the Linux side ----
  TUpAddrCounter* GlobalUpAddrCounterPtr() override { return GlobalUpAddrCounter.get(); }
  TForm_SetupVer GetgwVersion2() const override { return gwVersion2(); }
  const TProductConfSettings* GetProduct() const override { return product(); }
  std::uint8_t GetGPSEnabled() const override { return GeneralConf ? GeneralConf->GPSEnabled : 0; }
  bool GetGPRSModemEnabled() const override { return GeneralConf && GeneralConf->GPRSModem_enabled; }
  TGWGeneralGPSPort GetGPSPort() const override { return GeneralConf ? GeneralConf->GPSPort() : gw_gpsOptical; }
  // The Linux configuration, none until the full document provides one.
  virtual TLinuxConf* LinuxConfBase() { return nullptr; }
  // The address of a Linux interface; empty while there is no Linux configuration.
  virtual std::string InterfaceIPAddress(const std::string& ifname);

  // ---- Resets ----
  virtual void initDefaults();
  virtual void ResetArrays();
  // After a load: the loaded copy of the built-in I/O device becomes the holder's.
  virtual void RelinkQBMioDevice();
  virtual void RelinkSLCioDevice();
  // After a load: the loaded modem device (or port) becomes the modem holder's.
  void RelinkModemDevice();
  void setDefaultsFromCurrentConf();
  // The port limit never exceeds 100: list positions from 100 on are special port numbers.
  void SetLimits(std::int32_t p, std::int32_t d, std::int32_t o, std::int32_t f);
  Objekt* getDefaultStatusObject();

  // ---- Prototypes ----
  Device* defaultDevice() const { return FDefaultDevices[0].get(); }
  Device* DeviceOutOfRange() const { return FDefaultDevices[1].get(); }
  void SetdefaultDevice(const Device* v);
  Objekt* defaultStatusObject() const { return FdefaultObjects[0].get(); }
  Objekt* defaultFormulaObject() const { return FdefaultObjects[1].get(); }
  Objekt* defaultZRKObject() const { return FdefaultObjects[2].get(); }
  Objekt* ObjektOutOfRange() const { return FdefaultObjects[3].get(); }
  void SetdefaultObject(std::int32_t i, const Objekt* v);
  void SetdefaultStatusObject(const Objekt* v) { SetdefaultObject(0, v); }
  void SetdefaultFormulaObject(const Objekt* v) { SetdefaultObject(1, v); }
  void SetdefaultZRKObject(const Objekt* v) { SetdefaultObject(2, v); }
  Port* defaultPortN(std::int32_t i) const { return FdefaultPorts.at(static_cast<std::size_t>(i)).get(); }
  Port* defaultPort() const { return defaultPortN(0); }
  Port* defaultPort61850() const { return defaultPortN(1); }
  Port* defaultPortWebServer() const { return defaultPortN(2); }
  Port* defaultPortModBus() const { return defaultPortN(3); }
  Port* defaultPortIEC() const { return defaultPortN(4); }
  Port* defaultPortIEC104() const { return defaultPortN(5); }
  Port* PortOutOfRange() const { return defaultPortN(6); }
  void SetdefaultPortN(std::int32_t i, const Port* v);
  Objekt* baseDefaultObject() const { return FdefaultObject.get(); }
  Objekt* baseDefaultFormula() const { return FdefaultFormula.get(); }
  Port* baseDefaultPort() const { return FdefaultPort.get(); }
  TGeneralConf* defaultGeneralConf() const { return FdefaultGeneralConf.get(); }

  // ---- Limits ----
  bool limited() const { return FLimited; }
  void Setlimited(bool v);
  std::int32_t PortHardLimit() const { return FPortHardLimit; }
  std::int32_t ObjectHardLimit() const { return FObjectHardLimit; }
  std::int32_t DeviceHardLimit() const { return FDeviceHardLimit; }
  std::int32_t FormulaHardLimit() const { return FFormulaHardLimit; }
  std::int32_t FormulaMembersHardLimit() const { return FFormulaMembersHardLimit; }
  // Ports and devices a file reader may add beyond the limits: the rows of the pseudo
  // ports and devices a save writes, which the after-load fixes take out again. 0
  // outside a load.
  void SetLoadRoom(std::int32_t ports, std::int32_t devices) {
    FPortLoadRoom = ports;
    FDeviceLoadRoom = devices;
  }

  // ---- Counts and lookups ----
  std::int32_t PortCount() const { return PortList->Count(); }
  std::int32_t DeviceCount() const { return DeviceList->Count(); }
  std::int32_t FormulaCount() const { return FFormulaDevice->objectCount(); }
  std::int32_t TotalObjectCount() const;
  Port* GetPrt(std::int32_t i);
  // The port GetPrt answers with, none where GetPrt answers out of range; never raises.
  Port* FindPrt(std::int32_t i) const;
  Device* GetDev(std::int32_t i);
  Objekt* GetObj(std::int32_t i, std::int32_t j);
  Objekt* GetFrmObj(std::int32_t i);
  // The formula, none outside the list; never raises.
  ObjektFrm* GetFrmObjX(std::int32_t i);
  Device* GetDevF(std::int32_t i) const { return DeviceList->Items(i); }
  // Whether the record is one the document holds now (listed, built in or a prototype).
  // A pointer kept across removals or a reset is checked with these before it is followed:
  // they compare addresses only.
  bool HoldsPort(const Port* p) const;
  bool HoldsDevice(const Device* d) const;
  // An object of a device the document holds.
  bool HoldsObject(const Objekt* o) const;
  Objekt* GetObjF(std::int32_t i, std::int32_t j) const { return DeviceList->Items(i)->ObjectList().Items(j); }
  ObjektZRK* GetDIDOobj(std::int32_t i, std::int32_t j) const;
  ObjektZRK* GetZRKDIDOAIobj(std::int32_t i) const;
  // The list index of the first port with a polling protocol; 102 when none.
  std::int32_t getFirstDownPort() const;
  TXioData* xio() const;

  // ---- Notification control ----
  void BeginUpdate() { ++FUpdateLock; }
  void EndUpdate();
  std::int32_t UpdateLock() const { return FUpdateLock; }
  // Between BeginBulkLoad and the matching EndBulkLoad what the document can bring up
  // to date once waits for the end: the objects' up-address and name counts go in at the
  // outermost EndBulkLoad (or before the first read of them), as they would have one by
  // one. TGWBulkLoad does both.
  void BeginBulkLoad();
  void EndBulkLoad();
  // Both hold for the next add or remove operation only.
  void silent() { Fsilent = FnoQuery = true; }
  void noQuery() { FnoQuery = true; }
  bool isSilent() const { return Fsilent; }
  bool isNoQuery() const { return FnoQuery; }
  const TDataChangedEvent& OnDataChanged() const { return FOnDataChanged; }
  void SetOnDataChanged(TDataChangedEvent e) { FOnDataChanged = std::move(e); }
  const TDataBeforeDelete& OnBeforeDelete() const { return FOnBeforeDelete; }
  void SetOnBeforeDelete(TDataBeforeDelete e) { FOnBeforeDelete = std::move(e); }
  const TNotifyEvent& OnResetData() const { return FOnResetData; }
  void SetOnResetData(TNotifyEvent e) { FOnResetData = std::move(e); }
  TStatusMessageEvent OnStatusMessage;

  // ---- Adding ----
  Port* AddPortsP(const Port* p, std::int32_t Index, std::int32_t AddCount);
  Port* AddPortsPS(const Port* p, std::int32_t Index, std::int32_t AddCount);
  void AddPorts(const Port* copyFrom, std::int32_t Index, std::int32_t AddCount) { AddPortsP(copyFrom, Index, AddCount); }
  void AddPorts(std::int32_t copyFrom, std::int32_t Index, std::int32_t AddCount);
  Device* AddDevicesP(const Device* p, bool copyObjects, std::int32_t Index, std::int32_t AddCount);
  Device* AddDevicesPS(const Device* p, bool copyObjects, std::int32_t Index, std::int32_t AddCount);
  // A new default device at the end with no object, for a reader whose file holds the
  // status object as the device's first object row: the document ends as after
  // AddDevicesPS and removing the status object (its status number is taken).
  Device* AddDeviceWithoutObjectsPS();
  void AddDevices(const Device* copyFrom, bool copyObjects, std::int32_t Index, std::int32_t AddCount) {
    AddDevicesP(copyFrom, copyObjects, Index, AddCount);
  }
  void AddDevices(std::int32_t copyFrom, bool copyObjects, std::int32_t Index, std::int32_t AddCount);
  Objekt* AddObjectsP(Device* Dev, const Objekt* p, std::int32_t Index, std::int32_t AddCount);
  Objekt* AddObjectsPS(Device* Dev, const Objekt* p, std::int32_t Index, std::int32_t AddCount);
  Objekt* AddObjectsP(std::int32_t DevID, const Objekt* p, std::int32_t Index, std::int32_t AddCount);
  Objekt* AddObjectsPS(std::int32_t DevID, const Objekt* p, std::int32_t Index, std::int32_t AddCount);
  void AddObjects(std::int32_t DevID, const Objekt* copyFrom, std::int32_t Index, std::int32_t AddCount) {
    AddObjectsP(DevID, copyFrom, Index, AddCount);
  }
  void AddObjects(std::int32_t DevID, std::int32_t cDevID, std::int32_t cObjID, std::int32_t Index,
                  std::int32_t AddCount);
  Objekt* AddFormulasP(const Objekt* p, std::int32_t Index, std::int32_t AddCount);
  void AddFormulasPS(const Objekt* p, std::int32_t Index, std::int32_t AddCount);
  void AddFormulas(const Objekt* copyFrom, std::int32_t Index, std::int32_t AddCount) {
    AddFormulasP(copyFrom, Index, AddCount);
  }
  void AddFormulas(std::int32_t copyFrom, std::int32_t Index, std::int32_t AddCount);

  // ---- Removing ----
  // Only the records go: devices keep their port numbers, groups their members.
  std::int32_t RemovePorts(std::int32_t Index, std::int32_t RemCount);
  std::int32_t RemoveDevices(std::int32_t Index, std::int32_t RemCount);
  std::int32_t RemoveFormulas(std::int32_t Index, std::int32_t RemCount);
  std::int32_t RemoveObjects(std::int32_t DevID, std::int32_t Index, std::int32_t RemCount);
  std::int32_t RemoveObjectsP(const TTestObjProc& testproc);
  std::int32_t RemoveObjectsP(Device* Dev, const TTestObjProc& testproc);
  std::int32_t RemoveObjectsPS(Device* Dev, const TTestObjProc& testproc);
  void RemoveAllPorts();
  void RemoveAllDevices();
  void RemoveAllDevicesS();
  void RemoveAllFormulas();
  void RemoveAllFormulasS();
  void RemoveAllObjects(std::int32_t DevID);
  void MarkObjects(TGWPreCommit color, const TTestObjProc& testproc);
  void MarkObjects(TGWPreCommit color, const TTestObjProc& testproc, Device* Dev);
  std::int32_t deleteColored(TGWPreCommit color);
  // The number of objects of every device for which the test answers true.
  std::int32_t CountObj(const TTestObjProc& testproc) const { return CountObj(testproc, nullptr); }

  // ---- Pseudo ports ----
  // Each puts one pseudo port with its device at the end of the lists (a save runs);
  // true when something went in.
  bool AddModemPort();
  bool AddQBMioPort();
  bool AddSLCioPort();
  // After a load: binds the loaded pseudo ports to their holders and takes them (and
  // the port-status device) out of the lists.
  void findRemoveAllSpecial(bool rem_gprs, bool rem_qbmio, bool rem_slcio);
  // Port number k (from 1) in the groups and the forbidden ports becomes to[k], 0 leaves
  // it out; numbers past the table stay.
  void RenumberPortReferences(const std::vector<std::int32_t>& to);
  // Every pseudo port of the device kind out of the lists.
  void removeAllSpecial();
  // Double inputs disable their second half, and some VUV outputs are not free.
  bool updateIOObjectsEnabled();
  void updateIOObjectsPulseCount();

  // ---- Port groups ----
  // The three group indexes of every port from the general settings.
  void PortGroupsFromGeneral();
  // The list index of the first port of prt's redundancy group, -1 outside one.
  std::int32_t isRedundantPort(std::int32_t prt);
  std::int32_t FirstRedundantPort(std::int32_t prt);
  // The position of the redundancy range holding port number prt + 1, -1 none.
  std::int32_t isInRedundantPortGroup(std::int32_t prt);
  TIntegerRange* isInRedundantPortGroupIR(std::int32_t prt);
  bool isValidTranslationPair(const Port* prt1, const Port* prt2) const;
  // Every port's time-zone mark from its name.
  void RefreshPortTzOK();

  // ---- Object queries ----
  // The first object the up-address counter holds under addr; none when there is none.
  bool GetObjectByUpAddr(std::uint32_t addr, Objekt*& obj) const;
  // False for address 0 (obj left as it was).
  bool GetObjectByUpAddrGT0(std::uint32_t addr, Objekt*& obj) const;
  // The object of that name (or address text); true when its up address is not 0.
  bool GetObjectByUpAddrOrName(const std::string& addr, Objekt*& obj) const;
  // False for an empty text (obj left as it was).
  bool GetObjectByUpAddrOrNameGT0(const std::string& addr, Objekt*& obj) const;
  // A decimal number as it is, else the up address of the object of that name, else 0.
  std::uint32_t NameToAddr(const std::string& st) const;
  std::uint32_t NameToAddrHook(std::string_view text) override { return NameToAddr(std::string(text)); }
  // The object the formula's output names, when it has an up address and its device is
  // in use.
  bool GetObjectOfFormulaDOAO(ObjektFrm* frm, Objekt*& obj) const;
  // Over devList (none: the device list), status objects not counted.
  std::int32_t CountAddr(std::int32_t addr, const TGWBaseTypeList<Device>* devList = nullptr) const;
  std::int32_t CountObj(const TTestObjProc& testproc, const TGWBaseTypeList<Device>* devList) const;
  std::int32_t CountDevProto(std::uint8_t proto);
  std::int32_t webServerCount() const;
  // Ports with protocol 26 (SMS) whose settings have a phone number.
  std::int32_t ValidSMSPortCount() const;
  Port* getFirstPortWith(TGWPortConnType conTyp) const;
  // The devices on prt, in list order.
  void getPortDeviceList(const Port* prt, std::vector<Device*>& list);
  // The ports of the 1-based numbers of range; the list does not own them.
  void getPortListFromRange(const TIntegerRange* range, std::vector<Port*>& list);
  bool getPortASDUtransfer(const Port* prt, std::vector<std::string>& dest) const;
  // Whether the up-direction port prt forwards obj.
  bool IsObjForUpChannel(Port* prt, Objekt* obj);
  // Its port side: false when prt forwards no object at all.
  bool IsUpChannel(Port* prt);
  bool ForbidEvgenUp(const Port* prt, const Objekt* obj) const;
  // Every object prt forwards, in the order of the binary image's channels.
  bool GetObjectListForUpChannel(Port* prt, std::vector<Objekt*>& list, bool saveMode);
  bool AINeedsDeadband(const Objekt* obj) const;
  bool FormulaNeedsDeadband(const ObjektFrm* frm) const;
  // Every object numbered in the order of the binary image.
  void setObjektPosInBin();
  void logSettingsFix();
  void initDuplicateDownObjectAddresses();
  // b true: refilled with the DI objects of the devices on the virtual port whose up
  // sub-type is 2 or 3; false: as it stands. Owned by the document.
  const std::vector<Objekt*>& GetDiagnosticObjects(bool b);

  // ---- IEC 61850 devices (setup_data_61850.cpp) ----
  // The device of an IED, made with its port when there is none, bound to the IED, its
  // selection set from DSString ("keep-as-is" keeps it) and its objects brought up to date;
  // none for an IED without objects (or when no port or device may be added: then
  // neither is made).
  Device* Add61850Device(TIEDItem* ied, const std::string& DSString);
  // The same for each IED; the IEDs with objects that got no device (the port or device
  // list was full), in their order.
  std::vector<TIEDItem*> Add61850Devices(T61850Data* dat, const std::string& DSString);
  std::vector<TIEDItem*> Add61850Devices(const std::vector<TIEDItem*>& list, const std::string& DSString);
  std::vector<TIEDItem*> Add61850Devices(const TStrObjList<TIEDItem>& stl, const std::string& DSString);
  // The device's objects marked against its IED's (loaded when needed): found again,
  // added, or left to be deleted; nothing changes without file and IED.
  void Update61850Objects(Device* dev, bool filtered);
  void Set61850Objects(Device* dev, const TStrObjList<T61850Obj>& objList);
  void Set61850Objects(Device* dev, const T61850ObjList& objList);
  // How many distinct references the device holds (cbase), how many of them the list does
  // not (cdel) and how many of the list's the device does not (cadd). objList must be in
  // ordinal order.
  void compare61850(Device* dev, const std::vector<std::string>& objList, std::int32_t& cbase, std::int32_t& cadd,
                    std::int32_t& cdel);
  void compare61850(Device* dev, const T61850ObjList& objList, std::int32_t& cbase, std::int32_t& cadd,
                    std::int32_t& cdel);
  Device* findDevByIED(const std::string& iedName) const;
  // The first object from index 1 (never the status object) of that reference.
  Objekt* findObjBy61850(Device* dev, const std::string& st) const;
  // The file names of the IEC 61850 client devices, appended to dest.
  void GetRequired61850FileNameList(std::vector<std::string>& dest) const;
  // Every file the devices name, loaded into iec61850List when not loaded yet.
  void preload61850Files();

  // ---- Formula object cache ----
  TSetupObjCache& cache() const { return *FFrmObjCache; }
  const std::vector<ObjektFrm*>& GetFormulaInUse();
  const std::unordered_map<ObjektFrm*, Objekt*>& GetFormulaNotInUse();
  // A port, device or object entered or left a list: what the document keeps about
  // its records is dropped, so that nothing hands out a freed record.
  void RecordsChanged(bool removal);

  // ---- GPS and port status ----
  // The port the product gives the GPS choice; PortOutOfRange without one (raising
  // "getGPSPort out of range" when lookups raise).
  Port* getGPSPort(TGWGeneralGPSPort gps);
  // The configured GPS port when GPS is on and the product gives one; none otherwise.
  Port* getActiveGPSPort();
  // The virtual port and the ports of the modem and of the built-in I/O.
  bool IsPseudoPort(const Port* p) const;
  bool isConfiguredAsGPSPort(const Port* prt);
  std::string getGPSPortName(TGWGeneralGPSPort gps) const;
  // The former GPS port goes back to the default port's settings; the new one takes
  // protocol 31.
  void setGPSPort(bool enable, TGWGeneralGPSPort gpsprt);
  void convertGPSPort();
  // Rebuilds the port-status device from the ports with a status address.
  void PortStatus_update();
  // PortStatus_update, then the port-status device into the device list.
  void PortStatus_add();
  // The port-status device out of the device list; a loaded one becomes the document's.
  void PortStatus_remove();

  // ---- Other members ----
  TTimeZoneList& TimeZoneList() const { return *FTimeZoneList; }
  TUniqueStringList& Port_USTL() const { return *FPort_USTL; }
  TUniqueStringList& Device_USTL() const { return *FDevice_USTL; }
  bool ErrorOnOutOfRange() const { return FErrorOnOutOfRange; }
  void SetErrorOnOutOfRange(bool v) { FErrorOnOutOfRange = v; }
  VirtualPrt* VirtualPort() const { return FVirtualPort.get(); }
  Device* FormulaDev() const { return FFormulaDevice.get(); }
  TGWBaseTypeList<ObjektZRK>& zrkA() const { return *FzrkAobjList; }
  TGWBaseTypeList<ObjektZRK>& qbmio() const { return *FQBMioOldObjList; }

  std::int32_t defaultStatusObjectNr = 0;
  bool IsCompatibleWithZXT2108 = false;
  std::unique_ptr<TUpAddrCounter> GlobalUpAddrCounter;
  std::unique_ptr<TQBMGPRSData> gprs;
  std::unique_ptr<TQBMioData> qbmio0;
  std::unique_ptr<TSLCioData> slcio0;
  // Made on demand; never freed by the device list while it stands in it.
  std::unique_ptr<Device> PortStatusDev;
  std::unique_ptr<TGeneralConf> GeneralConf;
  std::unique_ptr<TGWBaseTypeList<Port>> PortList;
  std::unique_ptr<TGWDeviceListC> DeviceList;
  std::unique_ptr<TGWDeviceListC> ZRKDevices;
  std::array<bool, 8> LEDPanelIndicatorStates{};
  ModemSetup ModemStp;
  std::unique_ptr<T61850DataList> iec61850List;
  TPriSec prisec;
  std::unique_ptr<TSSDictionary> appConfig;

 private:
  class TOpScope;
  bool DeleteQuery(std::int32_t data, std::int32_t index, std::int32_t count);
  void ChangeEvent(std::int32_t data, std::int32_t id1, std::int32_t id2);
  void EndSilence() { Fsilent = FnoQuery = false; }
  void PortNotify(Port* p, TListNotification action);
  // Built-in devices (named false) keep their empty names out of the device name count.
  void DeviceNotify(Device* d, TListNotification action, bool named);
  // A new port for position pos when no prototype is given.
  Port* NewDefaultPort(std::int32_t pos);
  Port* NewPortFrom(const Port* proto);
  void RelinkXio(TXioData& holder);
  // A device copied from p with its objects (or a fresh status object); nameNr > 0
  // names it and puts it on the first polling port.
  std::unique_ptr<Device> NewDeviceFrom(const Device* p, bool copyObjects, std::int32_t nameNr,
                                        bool statusObject = true);
  Device* AddDevicesCore(const Device* p, bool copyObjects, std::int32_t Index, std::int32_t AddCount,
                         bool statusObject);
  std::int32_t RemoveObjectsCore(Device* Dev, const TTestObjProc& testproc);
  void BuildZRKDevices();
  [[noreturn]] void RaiseOutOfRange(const char* name) const;
  // GetPrt's answer where FindPrt found the port or nothing.
  Port* FoundOrOutOfRange(Port* found);

  std::int32_t FUpdateLock = 0;
  std::int32_t FOpDepth = 0;
  std::array<std::unique_ptr<Device>, 2> FDefaultDevices;
  std::array<std::unique_ptr<Objekt>, 4> FdefaultObjects;
  std::array<std::unique_ptr<Port>, 7> FdefaultPorts;
  std::int32_t FPortHardLimit = 0, FObjectHardLimit = 0, FDeviceHardLimit = 0, FFormulaHardLimit = 0,
               FFormulaMembersHardLimit = 0, FPortLoadRoom = 0, FDeviceLoadRoom = 0;
  bool FLimited = false;
  bool Fsilent = false;
  bool FnoQuery = false;
  TDataChangedEvent FOnDataChanged;
  TDataBeforeDelete FOnBeforeDelete;
  std::unique_ptr<VirtualPrt> FVirtualPort;
  std::unique_ptr<ZRKioPrt> FPort100, FPort101;
  std::unique_ptr<FormulaPrt> FFormulaPort;
  TNotifyEvent FOnResetData;
  std::unique_ptr<TTimeZoneList> FTimeZoneList;
  std::unique_ptr<TUniqueStringList> FPort_USTL, FDevice_USTL;
  bool FErrorOnOutOfRange = false;
  std::unique_ptr<Objekt> FdefaultObject;
  std::unique_ptr<Objekt> FdefaultFormula;
  std::unique_ptr<Port> FdefaultPort;
  std::unique_ptr<TGeneralConf> FdefaultGeneralConf;
  std::unique_ptr<Device> FFormulaDevice;
  std::unique_ptr<TGWBaseTypeList<ObjektZRK>> FzrkAobjList;
  std::unique_ptr<TGWBaseTypeList<ObjektZRK>> FQBMioOldObjList;
  std::unique_ptr<TSetupObjCache> FFrmObjCache;
  std::unique_ptr<std::vector<Objekt*>> FDiagObj;
  // Objects left a list since the diagnostic list was filled: it is filled again.
  bool FDiagObjStale = false;
};

// BeginBulkLoad on construction, EndBulkLoad on destruction: a load that raises
// half-way still leaves every count right.
class TGWBulkLoad {
 public:
  explicit TGWBulkLoad(TGWSetupBaseData& doc) : Fdoc(doc) { Fdoc.BeginBulkLoad(); }
  ~TGWBulkLoad();
  TGWBulkLoad(const TGWBulkLoad&) = delete;
  TGWBulkLoad& operator=(const TGWBulkLoad&) = delete;

 private:
  TGWSetupBaseData& Fdoc;
};

}  // namespace gw
