#pragma once
// One outstation, meter, relay or IED reached through a port (or a pseudo device of
// the built-in I/O and formulas): its link settings, protocol sub-version, IEC 61850
// and DNP3 settings, and its data objects, which it owns.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "setup_Constants.h"
#include "setup_dataLists.h"
#include "setup_devProtSubVer.h"
#include "setup_typeDefs.h"
#include "setup_typeDefs2.h"

namespace gw {

class Port;
class T61850Filter;
class ObjektZRK;
class TUniqueString;
class TGWSetupBaseData;

// A test over one object; it must set ret on every call.
using TTestObjProc = std::function<void(Objekt* obj, bool& ret)>;

class Device : public TObjOwnerDevice {
 public:
  explicit Device(const Device* copyFrom = nullptr);
  ~Device() override;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  void initDef();
  void CopyDev(const Device* copyFrom);

  TGWSetupBaseData* Doc() const;

  // ---- TObjOwnerDevice ----
  TObjOwnerPort* GetOwnerPortBase() override;
  std::uint8_t GetProtocol() override { return Protocol(); }
  std::int32_t GetProtocolSubVersionNr() override { return ProtocolSubVersionNr(); }
  const std::string& GetComment() override { return FComment; }
  bool GetInUse() override { return FInUse; }
  bool GethasStatusObject() override { return hasStatusObject; }
  bool GetisPortStatusDev() override { return isPortStatusDev(); }
  std::int32_t GetPortNr() override { return FPortNr; }
  std::int32_t GetOPCLinkID() override { return FOPCLinkID; }
  std::uint8_t GetloDevObjAddrLen() override { return loDevObjAddrLen; }

  // ---- Port and protocol ----
  // The index of the owner port in the document's port list; 100 and 101 are the
  // built-in I/O ports, 102 the virtual (formula) port, 65501 the QBM I/O port.
  std::int32_t PortNr() const { return FPortNr; }
  // A move to another port: the sub-version word and the objects' down sub-types take
  // the meaning the new port gives them.
  void SetPortNr(std::int32_t v);
  // Stores the number alone: the pseudo ports entering and leaving the lists keep
  // their objects exactly as they are.
  void StorePortNr(std::int32_t v) { FPortNr = v; }
  // Repairs the sub-version word and the down sub-types of the objects for the port
  // the device is on; nothing while that port is not known.
  void RepairForPort();
  Port* OwnerPort();
  // The owner port as OwnerPort finds it, but never raising and never stored.
  Port* OwnerPortQuiet() const;
  void SetOwnerPort(Port* p) { FOwnerPort = p; }
  std::uint8_t Protocol();
  std::int32_t ProtocolSubVersionNr();
  std::string DeviceProtSubVersionFromNrToStr();
  bool canbeASDUTransfer();
  TGWDeviceFieldsSet getEnabledFields(bool checkInUse);

  // ---- Objects ----
  TGWObjektList& ObjectList() { return *FObjectList; }
  const TGWObjektList& ObjectList() const { return *FObjectList; }
  std::int32_t objectCount() const { return FObjectList->Count(); }
  // Frees every object, last first, as ObjectList().Clear() does, with what the deletions
  // tell the document and the cache told once for all.
  void ClearObjects();
  Objekt* statusObj() const;
  void SetstatusObj(const Objekt* o);
  Objekt* AddObjectsP(const Objekt* cobj, std::int32_t Index, std::int32_t AddCount);
  // What the document found for the device's port before adding copies: its protocol,
  // no port, or nothing looked up (each copy then asks on entering the list, as any
  // insertion does).
  struct TAddPort {
    static constexpr std::int16_t kLookUp = -1, kNone = -2;
    std::int16_t proto = kLookUp;
    TAddPort() = default;
    explicit TAddPort(std::uint8_t p) : proto(p) {}
    static TAddPort NoPort() {
      TAddPort a;
      a.proto = kNone;
      return a;
    }
  };
  // The document's copies onto the port it found; each copy gets up address 0 with
  // zeroAddr and the event numbers 65 with spaEvents before it enters the list.
  Objekt* AddObjectsOnPort(const Objekt* cobj, std::int32_t Index, std::int32_t AddCount, TAddPort port,
                           bool zeroAddr, bool spaEvents);
  Objekt* AddObjectsFrm(const Objekt* cobj, std::int32_t Index, std::int32_t AddCount);
  Objekt* AddObjectsZRK(const Objekt* cobj, std::int32_t Index, std::int32_t AddCount);
  std::int32_t RemoveObjects(std::int32_t Index, std::int32_t RemCount, std::int32_t fixed);
  std::int32_t Count(std::uint8_t typeCode) const;
  std::int32_t CountAddr(std::uint32_t addr) const;
  std::int32_t CountObj(const TTestObjProc& testproc) const;
  std::int32_t nonzeroObjCount() const;
  bool findByObjAddrUp(std::uint32_t addr, Objekt*& obj) const;
  // The first built-in I/O object with that up address; true only with it.
  bool findByObjZRKAddrUp(std::uint32_t addr, ObjektZRK*& obj) const;
  bool findObjekt(std::uint8_t typeCode, std::uint32_t addrDown, Objekt*& obj) const;
  bool isSpabusObjectSame(std::uint16_t chNr, std::uint32_t AddrDown, std::uint8_t SubtypeDown,
                          std::uint8_t ObjType) const;
  // Adds the AI objects that can serve ForObj's VHP sub-type; list is not cleared.
  bool findAllVHPReadyAIObjects(Objekt* ForObj, TGWObjectListSorted& list) const;
  bool isSameIoType(std::uint8_t typeCode, std::uint32_t addrUp) const;
  bool findAllObjectsWithDownAddrSimiliarTo(Objekt* obj, TGWObjectListSorted& list);
  void findDuplicateDownObjectAddresses();
  void initObjCache();
  void ForbPortsAdd(const std::string& forbportList);
  void ForbPortsRemove(const std::string& forbportList);
  void ForbPortsSet(const std::string& forbportList);
  TGWDeviceSortedObjectsCache& objCache() { return *FobjCache; }
  // The first index that may be removed, 1 with a status object.
  std::int32_t FirstFreeIndex() const { return hasStatusObject ? 1 : 0; }

  // ---- Properties with behaviour ----
  const std::string& Comment() const { return FComment; }
  void SetComment(const std::string& v);
  bool hasRepeatedComment() const;
  // The comment leaves the document's name list; the device stays where it is.
  void ReleaseComment();
  // The device enters the document's device list: from now on its name counts.
  void AttachComment();
  // The device leaves the document's device list: its name no longer counts.
  void DetachComment();
  bool InUse() const { return FInUse; }
  void SetInUse(bool v);
  std::uint8_t InUseBin() const { return FInUse ? 1 : 0; }
  void SetInUseBin(std::uint8_t v) { SetInUse(v != 0); }
  bool minTimeSync() const { return FminTimeSync; }
  void SetminTimeSync(bool v) { FminTimeSync = v; }
  bool timeSyncForward() const { return FtimeSyncForward; }
  void SettimeSyncForward(bool v) { FtimeSyncForward = v; }
  std::uint8_t minTimeSyncBin() const { return FminTimeSync ? 0 : 1; }
  void SetminTimeSyncBin(std::uint8_t v) { FminTimeSync = v == 0; }
  std::uint8_t timeSyncForwardBin() const { return FtimeSyncForward ? 0 : 1; }
  void SettimeSyncForwardBin(std::uint8_t v) { FtimeSyncForward = v == 0; }
  std::uint16_t loDevLINKaddr() const { return FloDevLINKaddr; }
  void SetloDevLINKaddr(std::uint16_t v);
  std::uint8_t byte_loDevLINKaddr() const { return static_cast<std::uint8_t>(FloDevLINKaddr); }
  void Setbyte_loDevLINKaddr(std::uint8_t v) { SetloDevLINKaddr(v); }
  std::uint16_t loDevASDUaddr() const { return FloDevASDUaddr; }
  void SetloDevASDUaddr(std::uint16_t v);
  const std::string& EN62056Address() const { return FEN62056Address; }
  void SetEN62056Address(const std::string& v);
  const std::string& EN62056MCC() const { return FEN62056MCC; }
  void SetEN62056MCC(const std::string& v);
  std::uint8_t CauseOfTransmissionLength();
  void SetCauseOfTransmissionLength(std::uint8_t v) { FCauseOfTransmissionLength = v; }
  TDeviceProtSubVer& ProtocolSubVersion() { return *FDeviceProtSubVer; }
  std::uint16_t ProtocolSubVersionBin() const { return FDeviceProtSubVer->ProtocolSubVersionBin(); }
  void SetProtocolSubVersionBin(std::uint16_t v) { FDeviceProtSubVer->SetProtocolSubVersionBin(v); }
  std::int32_t TimeSyncInterval() const { return FTimeSyncInterval; }
  void SetTimeSyncInterval(std::int32_t v) { FTimeSyncInterval = v; }
  bool preview() const { return Fpreview; }
  void Setpreview(bool v) { Fpreview = v; }
  bool isPortStatusDev() const;
  void SetisPortStatusDev(bool v);
  std::int32_t OPCLinkID() const { return FOPCLinkID; }
  void SetOPCLinkID(std::int32_t v) { FOPCLinkID = v; }
  std::int32_t DNPIntegrityScanPeriod() const { return FIntegrityScan; }
  void SetDNPIntegrityScanPeriod(std::int32_t v) { FIntegrityScan = v; }
  std::int32_t DNPScan1Period() const { return FDNPClass1Scan; }
  void SetDNPScan1Period(std::int32_t v) { FDNPClass1Scan = v; }
  std::int32_t DNPScan2Period() const { return FDNPClass2Scan; }
  void SetDNPScan2Period(std::int32_t v) { FDNPClass2Scan = v; }
  std::int32_t DNPScan3Period() const { return FDNPClass3Scan; }
  void SetDNPScan3Period(std::int32_t v) { FDNPClass3Scan = v; }
  T61850Filter& iec61850() { return *Fiec61850; }
  // The filter, bound first to the document's loaded files when it has no IED yet.
  T61850Filter& iec61850F();
  T61850RCList& iec61850RCList() { return *Fiec61850RCList; }
  void iec61850reset();

  // ---- Plain fields ----
  TGWSetupCData* parent = nullptr;
  std::uint8_t LinkAddrLen = 1;
  std::uint8_t ASDUaddrLen = 1;
  std::uint8_t loDevObjAddrLen = 1;
  std::uint8_t resetEventHours = 0;
  std::int32_t ASDUtransfer = -1;
  std::uint8_t TakeOver = 0;
  std::uint32_t SignalBlocking = 0;
  std::uint8_t ForwardGI = 0;
  std::int32_t nodeStart = 0;
  bool nodeOpen = false;
  bool repeatedComment = false;
  bool hasStatusObject = false;
  bool iec10XExpectActTerm = true;
  bool All_ClearOutputBufOnEvent = false;
  bool IEC61850_CheckIed = true;
  TModbusAOBatchMode modbus_AOBatchMode;
  TModbusAOWindowMs modbus_AOBatchWindowMs;
  std::int32_t binObjectCount = 0;

  // An object left the list: the cache is emptied and filled again before its next use.
  void InvalidateObjCache();

 private:
  void ObjectNotify(Objekt* o, TListNotification action);
  // What each freed object would tell the document and the cache, told once for all.
  void AnnounceObjectsFreed();
  template <class Make>
  Objekt* InsertCopies(std::int32_t Index, std::int32_t AddCount, Make make);

  // The port is one the document knows (or, without a document, one set directly).
  bool PortKnown() const;
  std::uint8_t CauseOfTransmissionLengthOn(const Port* p) const;

  Port* FOwnerPort = nullptr;
  std::int32_t FPortNr = 0;
  // While AddObjectsOnPort inserts: the port the new objects take.
  TAddPort FAddingPort;
  std::unique_ptr<T61850Filter> Fiec61850;
  std::unique_ptr<T61850RCList> Fiec61850RCList;
  std::string FEN62056Address = "0";
  std::string FEN62056MCC = "0";
  bool Fpreview = false;
  std::int32_t FIntegrityScan = 0, FDNPClass1Scan = 0, FDNPClass2Scan = 0, FDNPClass3Scan = 0;
  std::unique_ptr<TDeviceProtSubVer> FDeviceProtSubVer;
  std::uint16_t FloDevLINKaddr = 0;
  bool FInUse = false;
  std::string FComment;
  TUniqueString* FUniqueComment = nullptr;
  // In the document's device list: only listed devices count their names.
  bool FListed = false;
  std::uint8_t FCauseOfTransmissionLength = 1;
  bool FminTimeSync = true;
  bool FtimeSyncForward = true;
  std::int32_t FTimeSyncInterval = 30;
  std::unique_ptr<TGWDeviceSortedObjectsCache> FobjCache;
  bool FobjCacheStale = false;
  std::uint16_t FloDevASDUaddr = 0;
  std::int32_t FOPCLinkID = 0;
  std::unique_ptr<TGWObjektList> FObjectList;
};

}  // namespace gw
