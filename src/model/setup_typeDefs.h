#pragma once
// Data objects of the configuration: the base records, the owner hooks that ports
// and devices fill, the up-address holder and the data object itself.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "setup_Constants.h"
#include "setup_IntegerRangeFP.h"
#include "setup_UpAddrCounting.h"
#include "setup_datab.h"

namespace gw {

class Objekt;
class Port;
class Device;

class TBaseType {
 public:
  virtual ~TBaseType() = default;
  std::int32_t id() const { return Fid; }
  void Setid(std::int32_t v) { Fid = v; }

 protected:
  std::int32_t Fid = 0;
};

// A list whose items' ids (their positions) are brought up to date when one is read:
// a removal near the front then costs nothing for the items behind it, however many.
class TLazyIds {
 public:
  bool IdsStale() const { return FIdsStaleFrom != kFresh; }
  // The ids from the first stale position on.
  virtual void RenumberStale() const = 0;
  // What the stored ids are ahead of the positions.
  virtual std::int32_t IdOffset() const = 0;

 protected:
  ~TLazyIds() = default;
  static constexpr std::size_t kFresh = static_cast<std::size_t>(-1);
  mutable std::size_t FIdsStaleFrom = kFresh;
};

// What a data object asks the port its device hangs on. Port derives from it.
class TObjOwnerPort : public TBaseType {
 public:
  virtual std::uint8_t GetProtocol() = 0;
  virtual bool GetisVirtualPort() = 0;
};

// What a data object asks its device. Device derives from it; the grid and file code
// reach the full Device through Objekt::OwnerDevice().
class TObjOwnerDevice : public TBaseType {
 public:
  // The owner port as the device finds it in its document; none without one.
  virtual TObjOwnerPort* GetOwnerPortBase() = 0;
  // The owner port's protocol, 22 without a port.
  virtual std::uint8_t GetProtocol() = 0;
  // The sub-version number for the port's protocol, 99 without a port.
  virtual std::int32_t GetProtocolSubVersionNr() = 0;
  virtual const std::string& GetComment() = 0;
  virtual bool GetInUse() = 0;
  virtual bool GethasStatusObject() = 0;
  virtual bool GetisPortStatusDev() = 0;
  virtual std::int32_t GetPortNr() = 0;
  virtual std::int32_t GetOPCLinkID() = 0;
  virtual std::uint8_t GetloDevObjAddrLen() = 0;

  // The device's object list, whose ids its objects read through.
  const TLazyIds* ObjectIds() const { return FObjectIds; }

 protected:
  const TLazyIds* FObjectIds = nullptr;
};

class TBaseObject : public TBaseType {
 public:
  TGWSetupCData* parent() const { return Fparent; }
  virtual void Setparent(TGWSetupCData* value) { Fparent = value; }

 protected:
  TGWSetupCData* Fparent = nullptr;
};

// The 32 bits of an up address as bytes, D least significant, A most.
struct T4Bytes {
  std::uint8_t D = 0, C = 0, B = 0, A = 0;
  static T4Bytes From(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
  }
  std::uint32_t Value() const {
    return static_cast<std::uint32_t>(D) | static_cast<std::uint32_t>(C) << 8 | static_cast<std::uint32_t>(B) << 16 |
           static_cast<std::uint32_t>(A) << 24;
  }
};

class TGWObjectAddrUpType {
 public:
  virtual ~TGWObjectAddrUpType() = default;
  std::uint32_t objectAddrUp() const { return FobjectAddrUp; }
  std::uint32_t objectAddrUpBin() const { return FobjectAddrUp; }
  void SetobjectAddrUpBin(std::uint32_t v) { SetobjectAddrUp(v); }
  T4Bytes objectAddrUp4B() const { return T4Bytes::From(FobjectAddrUp); }
  virtual void SetobjectAddrUp(std::uint32_t value) { FobjectAddrUp = value; }

 protected:
  std::uint32_t FobjectAddrUp = 0;
};

// The holder that keeps the owning object's up-address state current.
class TGWObjectAddrUpTypeReg : public TGWObjectAddrUpType {
 public:
  explicit TGWObjectAddrUpTypeReg(Objekt* Aobj);
  Objekt* obj() const { return Fobj; }
  void SetobjectAddrUp(std::uint32_t value) override;

 private:
  Objekt* Fobj;
};

// API publishing settings of an analog value.
struct TCPSAPIAI {
  std::int32_t Period = 60;
  std::string URL;
  std::string APIKey;
  void Init() { *this = TCPSAPIAI{}; }
};

// Object type codes.
enum : std::uint8_t {
  otDI = 0, otAI = 1, otCN = 2, otTX = 3, otST = 4,
  otDO = 100, otAO = 101, otDO_FN = 102, otDO_P139 = 103
};

// A set of object type codes (the up types 0..4 and the down types 100..103).
class TGWObjTypeInOutSet {
 public:
  TGWObjTypeInOutSet() = default;
  TGWObjTypeInOutSet(std::initializer_list<std::uint8_t> l) {
    for (auto t : l) Include(t);
  }
  void Include(std::uint8_t t) { if (auto b = Bit(t)) m_ |= b; }
  bool Contains(std::uint8_t t) const { return (m_ & Bit(t)) != 0; }
  bool Empty() const { return m_ == 0; }

 private:
  static std::uint32_t Bit(std::uint8_t t) {
    if (t < 5) return 1U << t;
    if (t >= 100 && t <= 103) return 1U << (t - 100 + 8);
    return 0;
  }
  std::uint32_t m_ = 0;
};

// The member defaults below are the values initDef sets.
class Objekt : public TBaseObject, public TUpAddrObject {
 public:
  explicit Objekt(Objekt* copyFrom = nullptr, bool reg = true);
  // The position in its device's list: the list renumbers what a removal moved only
  // when an id is read.
  std::int32_t id() const {
    const TLazyIds* ids = FOwnerDevice ? FOwnerDevice->ObjectIds() : nullptr;
    if (!ids) return Fid;
    if (ids->IdsStale()) ids->RenumberStale();
    return Fid - ids->IdOffset();
  }
  ~Objekt() override;
  Objekt(const Objekt&) = delete;
  Objekt& operator=(const Objekt&) = delete;
  // A load frees a document's objects and makes as many again: the memory of plain
  // objects is kept for reuse (subclasses, and every object under AddressSanitizer, take
  // the general allocator).
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

  // ---- Virtual operations ----
  void Setparent(TGWSetupCData* value) override;
  virtual std::uint32_t GetobjectAddrUp() const;
  virtual std::string GetobjectAddrDownStr() const;
  // False when the text has the wrong number of "/" parts for the object: the
  // addresses are then kept as they were (DownAddrPartsWarning tells why).
  virtual bool SetobjectAddrDownStr(const std::string& value);
  // SetobjectAddrDownStr of the number's decimal text, which every object takes,
  // without making the text. A class that overrides the one overrides the other.
  virtual void SetobjectAddrDownStrNr(std::uint32_t value);
  virtual std::uint32_t GetobjectAddrDown() const;
  virtual void SetobjectAddrDown(std::uint32_t value);
  virtual std::string GetdevName() const;
  virtual bool hasProtocol(TGWPRTProtocolSet protocols) const;
  virtual bool inOPC(std::uint16_t linkAddr) const;
  virtual void initDef(bool reg);
  virtual void CopyObj(const Objekt* copyFrom);

  // ---- Type ----
  std::uint8_t objectType() const { return FobjectType; }
  void SetobjectType(std::uint8_t v);
  std::uint8_t GetioType() const { return FobjectType; }
  // Changes the type and resets the dead bands for it.
  void SetioType(std::uint8_t code);
  std::string ioTypeS() const;
  void SetioTypeS(const std::string& text);
  SLObjectBaseTypes BaseType() const;
  bool isOutput() const { return FobjectType >= 100; }

  // ---- Up sub-type ----
  std::uint8_t objectSubTypeUp() const { return FobjectSubTypeUp; }
  void SetobjectSubTypeUp(std::uint8_t v) { FobjectSubTypeUp = v; }
  std::uint8_t SubTypeUp() const { return FobjectSubTypeUp & 7; }
  void SetSubTypeUp(std::uint8_t v) { FobjectSubTypeUp = static_cast<std::uint8_t>((FobjectSubTypeUp & ~7U) | (v & 7U)); }
  std::uint8_t TimeTypeUp() const { return FobjectSubTypeUp >> 5; }
  void SetTimeTypeUp(std::uint8_t v) {
    FobjectSubTypeUp = static_cast<std::uint8_t>((FobjectSubTypeUp & 0x1F) | ((v << 5) & 0xE0));
  }

  // ---- Names and status ----
  const std::string& AddrName() const { return FAddrName; }
  void SetAddrName(std::string_view v);
  std::string AddrFullName() const;
  const std::string& Comment() const { return FComment; }
  void SetComment(std::string_view v) { FComment = v; }
  const std::string& DisplayName() const { return FComment; }
  void SetDisplayName(const std::string& v) { FComment = v; }
  std::string devName() const { return GetdevName(); }
  const std::string& S61850() const { return FS61850; }
  void SetS61850(std::string_view v) { FS61850 = v; }
  std::int32_t IoOpcId() const { return FIoOpcId; }
  void SetIoOpcId(std::int32_t v) { FIoOpcId = v; }
  bool status() const;
  std::string portStatusID() const;
  TGWPreCommit preCommit() const { return FpreCommit; }
  void SetpreCommit(TGWPreCommit v) { FpreCommit = v; }
  bool RegisterObjAddr() const { return FRegisterObjAddr; }
  void SetRegisterObjAddr(bool v) { FRegisterObjAddr = v; }
  bool usedInFormulas() const { return FusedInFormulas; }
  void SetusedInFormulas(bool v) { FusedInFormulas = v; }
  std::uint8_t usedInFormulasBin() const { return FusedInFormulas ? 1 : 0; }
  void SetusedInFormulasBin(std::uint8_t v) { FusedInFormulas = v != 0; }
  bool duplicateUpAddr() const { return FUpAddrState.isDuplicateUpAddr(); }
  TUpAddrState* upAddrState() const { return &FUpAddrState; }

  // ---- Owner ----
  TObjOwnerDevice* OwnerDeviceBase() const { return FOwnerDevice; }
  void SetOwnerDevice(TObjOwnerDevice* v) { FOwnerDevice = v; }
  TObjOwnerPort* OwnerPortBase() const { return FOwnerDevice ? FOwnerDevice->GetOwnerPortBase() : nullptr; }
  // The full classes, for code that knows them.
  template <class D = Device>
  D* OwnerDevice() const {
    return static_cast<D*>(FOwnerDevice);
  }
  template <class P = Port>
  P* OwnerPort() const {
    return static_cast<P*>(OwnerPortBase());
  }
  std::uint8_t GetPortProtocol() const { return FOwnerDevice ? FOwnerDevice->GetProtocol() : 22; }
  // The parent document's generation (5 or 6).
  std::int32_t GetgwVersion() const;

  // ---- Forbidden ports ----
  TIntegerRangeForbiddenPorts& forbiddenPorts2() const { return FforbiddenPorts2; }
  std::uint16_t forbiddenPorts() const;
  void SetforbiddenPorts(std::uint16_t v);
  std::string string_forbiddenPorts() const;
  void Setstring_forbiddenPorts(const std::string& v);
  std::string BinStr_forbiddenPorts() const;
  void SetBinStr_forbiddenPorts(const std::string& v);
  bool isPortForbidden(std::int32_t p) const;
  std::int32_t Getint_forbiddenPorts2(std::int32_t I) const;
  void SetforbiddenPort_conf(TForm_SetupVer ver, std::uint16_t value);

  // ---- Dead bands and limits ----
  float MidDeadBandF() const { return static_cast<float>(MidDeadBand) / 100.0f; }
  void SetMidDeadBandF(float v);
  float HighDeadBandF() const { return static_cast<float>(HighDeadBand) / 2.0f; }
  void SetHighDeadBandF(float v) { HighDeadBand = static_cast<std::uint8_t>(static_cast<std::int64_t>(v * 2.0f)); }
  float CritMinF() const { return static_cast<float>(critMin) / 2.0f; }
  void SetCritMinF(float v) { critMin = static_cast<std::uint8_t>(static_cast<std::int64_t>(v * 2.0f)); }
  float CritMaxF() const { return static_cast<float>(critMax) / 2.0f; }
  void SetCritMaxF(float v) { critMax = static_cast<std::uint8_t>(static_cast<std::int64_t>(v * 2.0f)); }

  // ---- Property flags text ----
  std::string GetProps(const std::vector<TGWObjectFields>& fields) const;
  void SetProps(const std::string& text, const std::vector<TGWObjectFields>& fields);

  // ---- Up address ----
  std::uint32_t objectAddrUp() const { return GetobjectAddrUp(); }
  void SetobjectAddrUp(std::uint32_t v);
  T4Bytes objectAddrUp4B() const { return T4Bytes::From(GetobjectAddrUp()); }
  // 1: the object has no up address (reads 0). The counter follows at once.
  std::uint8_t ifr() const { return Fifr; }
  void Setifr(std::uint8_t v);
  // The stored address, whatever ifr or enabled say.
  const TGWObjectAddrUpTypeReg& AddrUpHolder() const { return FAddrUp; }

  // ---- Down addresses ----
  std::uint32_t objectAddrDown() const { return GetobjectAddrDown(); }
  std::string objectAddrDownStr() const { return GetobjectAddrDownStr(); }
  std::uint32_t onAddr() const { return FonAddr; }
  void SetonAddr(std::uint32_t v) { FonAddr = v; }
  std::uint32_t offAddr() const { return FoffAddr; }
  void SetoffAddr(std::uint32_t v) { FoffAddr = v; }
  std::uint32_t execAddr() const { return FexecAddr; }
  void SetexecAddr(std::uint32_t v) { FexecAddr = v; }
  std::int64_t ModbusAddrDown() const { return FModbusAddrDown; }
  void SetModbusAddrDown(std::int64_t v) { FModbusAddrDown = v; }
  std::uint32_t DownAddressLimit() const;
  std::int32_t MaxDownAddressCount() const;
  // MaxDownAddressCount for an object of the type on a port of the protocol (22: no
  // port) and the device's sub-version number.
  static std::int32_t MaxDownAddressCountFor(std::uint8_t type, std::uint8_t proto, std::int32_t sub);
  std::uint32_t GetobjectAddrDownIEC103() const;
  static std::int64_t PackThreeAddr(std::uint32_t on, std::uint32_t off, std::uint32_t exec);
  // Empty when the text suits the object, else a "WARNING: " line naming the object.
  std::string DownAddrPartsWarning(const std::string& value) const;

  // ---- Event numbers ----
  std::string onEvNrStr() const { return EvNrToStr(FonCh, critMin); }
  void SetonEvNrStr(std::string_view v) { ParseEvNrStr(v, FonCh, critMin); }
  std::string offEvNrStr() const { return fallback ? std::string("65") : EvNrToStr(FoffCh, critMax); }
  void SetoffEvNrStr(std::string_view v) { ParseEvNrStr(v, FoffCh, critMax); }
  std::string medEvNrStr() const { return EvNrToStr(FmedCh, intermediateEvNr); }
  void SetmedEvNrStr(std::string_view v) { ParseEvNrStr(v, FmedCh, intermediateEvNr); }
  std::string errEvNrStr() const { return EvNrToStr(FerrorCh, errorEvNr); }
  void SeterrEvNrStr(std::string_view v) { ParseEvNrStr(v, FerrorCh, errorEvNr); }
  std::int32_t onCh() const { return FonCh; }
  std::int32_t offCh() const { return FoffCh; }
  std::int32_t medCh() const { return FmedCh; }
  std::int32_t errorCh() const { return FerrorCh; }
  void SetonCh(std::int32_t v) { FonCh = v; }
  void SetoffCh(std::int32_t v) { FoffCh = v; }
  void SetmedCh(std::int32_t v) { FmedCh = v; }
  void SeterrorCh(std::int32_t v) { FerrorCh = v; }
  static std::string EvNrToStr(std::int32_t channel, std::uint8_t number);
  static void ParseEvNrStr(std::string_view text, std::int32_t& channel, std::uint8_t& number);
  // The forms an event number text may take: "N" or "C-N".
  static bool IsEvNrText(std::string_view text);

  // ---- Sub-types ----
  bool isVirtual(const TGWObjTypeInOutSet& types = {}) const;
  bool canBeSensorSubType() const;
  bool isSensorSubType() const;
  bool canBeVHPReadySubType() const;
  bool isVHPReadySubtype() const;
  bool canHaveProfileSubtype(const TGWObjTypeInOutSet& types) const;
  // Down byte to grid/file text. Never changes the object: an out-of-range byte reads
  // as the text of 0 (FixUndefinedSubTypes makes the byte agree).
  std::string setObjectSubTypeDownFromNrToStr() const;
  // Text to down byte; a number the text gives beyond the defined values is repaired
  // at once, so that what is shown, saved as CSV and written as BIN agree.
  void setSubTypedownFromStrToNr(std::string_view subTypeStr);
  // The same with the port protocol the caller has looked up for this object.
  void setSubTypedownFromStrToNr(std::string_view subTypeStr, std::uint8_t portProtocol);
  std::string SPABusObjectSubTypeDownFromNrToStr() const;
  std::uint8_t SPABusObjectSubTypeDownFromStrToNr(std::string_view subTypeStr);
  std::string setObjectSubTypeUpFromNrToStr() const;
  std::string setObjectSubTypeUpFromNrToStrFirstHalf() const;
  void setSubTypeUpFromStrToNr(std::string_view subTypeStr);
  std::string SubTypeUpString() const;
  std::string GetSubTypeUpStringXML() const;
  std::string GetSubTypeDownStringXML() const;
  std::string GetSubTypeDownStringXMLexec() const;
  std::string GetSubTypeDownStringXMLparameter() const;
  std::string GetSubTypeDownStringXMLpulse() const;
  std::string GetSubTypeDownStringXMLtime() const;
  // Puts the down byte where its text says it is: an out-of-range byte of a Modbus AI
  // or of a DI on the IEC, DNP3 and 61850 ports becomes 0, and the SPA-Bus fallback
  // flag follows the byte. Called where objects are created, loaded or moved to
  // another port; true when something changed.
  bool FixUndefinedSubTypes();
  // The same with the port protocol already looked up.
  bool FixUndefinedSubTypes(std::uint8_t proto);

  // ---- TUpAddrObject ----
  std::uint32_t CounterAddrUp() override { return GetobjectAddrUp(); }
  std::string CounterIoTypeS() override { return ioTypeS(); }
  std::string CounterAddrName() override { return FAddrName; }
  std::string CounterDevName() override { return GetdevName(); }
  std::string CounterInUse() override;
  bool CounterTypeInUse(std::string_view& ioType, std::string_view& inUse) override;

  // ---- Public fields ----
  bool FduplicateUpAddr = false;
  bool duplicateDownAddr = false;
  bool fallback = false;
  std::uint8_t invertResult = 0;
  std::uint8_t fnCode = 0;
  std::uint8_t infoCode = 0;
  std::uint8_t index = 1;
  std::uint8_t objectSubTypeDown = 0;
  std::uint8_t critMin = 0;
  std::uint8_t critMax = 0;
  std::uint8_t HighDeadBand = 4;
  std::uint8_t callingforbidden = 0;
  std::uint8_t analogGroup = 0;
  std::uint8_t intermediateEvNr = 65;
  std::uint8_t errorEvNr = 65;
  std::uint8_t steppoint = 0;
  std::int8_t wtime = -1;
  std::uint16_t MidDeadBand = 0;
  std::uint16_t channelNr = 0;
  std::uint16_t ZeroDeadBand = 0;
  float LowMax = 0;
  float LowMin = 0;
  float HiMin = 0;
  float HiMax = 0;
  std::uint8_t noFlags = 0;
  bool noCsvLog = false;
  bool noMainLog = false;
  bool GIOff = false;
  std::string profile;
  TCPSAPIAI CPS_API_AI;
  bool FilterChange = true;
  TGWPreCommit preCommitFlag = gw_pcNone;
  std::int32_t portStID = -1;
  std::int32_t SlID = 0;
  std::int32_t Feeder = 0;
  std::int32_t Position = 0;
  std::uint8_t FType = 1;
  bool Used = false;
  bool PeriodicSave = false;
  std::string BrowseName;
  std::string OffState;
  std::string OnState;
  std::string UnitStr = "-";
  std::string AlarmCheck;
  std::int32_t AlarmMin = 0;
  std::int32_t AlarmMax = 0;
  std::int32_t FeedbackID = 0;
  std::int32_t NodeID = 0;
  std::int32_t PosInBin = 0;

 protected:
  // For subclasses: builds the owned parts only; the subclass constructor then calls
  // Construct so that its own initDef and CopyObj run.
  struct TPartsOnly {};
  explicit Objekt(TPartsOnly);
  void Construct(Objekt* copyFrom, bool reg);
  // CopyObj's work; fresh: this object is new, as the member defaults left it.
  void CopyFields(const Objekt* c, bool fresh);
  // Formula and built-in I/O objects always count as in use.
  virtual bool AlwaysInUse() const { return false; }
  // Selects the select-before-execute bit of a command by the port protocol.
  std::uint8_t SelectBit() const;
  std::string DownTextOf(std::uint8_t value) const;
  void ReadSubTypeDown(std::string_view subTypeStr, std::uint8_t proto);

  TGWPreCommit FpreCommit = gw_pcNone;
  // Parts of the object itself rather than separate allocations: loads make and free
  // objects by the hundred thousand.
  TGWObjectAddrUpTypeReg FAddrUp{this};
  mutable TUpAddrState FUpAddrState{this, nullptr};
  mutable TIntegerRangeForbiddenPorts FforbiddenPorts2;
  mutable std::int32_t FgwVersion = 5;
  TObjOwnerDevice* FOwnerDevice = nullptr;
  std::uint32_t FoffAddr = 0;
  std::uint32_t FonAddr = 0;
  std::uint32_t FexecAddr = 0;
  std::int32_t FerrorCh = -1;
  std::int32_t FmedCh = -1;
  std::int32_t FonCh = -1;
  std::int32_t FoffCh = -1;
  std::int32_t FIoOpcId = 0;
  bool FusedInFormulas = false;
  bool FRegisterObjAddr = true;
  std::uint8_t FobjectType = 0;
  std::uint8_t FobjectSubTypeUp = 0;
  std::uint8_t Fifr = 0;
  std::string FAddrName;
  std::int64_t FModbusAddrDown = 0;
  std::uint32_t FobjectAddrDown = 0;
  std::string FS61850;
  std::string FComment;
};

// The object behind a counter entry.
inline Objekt* AsObjekt(TUpAddrObject* o) { return dynamic_cast<Objekt*>(o); }

}  // namespace gw
