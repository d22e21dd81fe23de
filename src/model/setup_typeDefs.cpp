#include "setup_typeDefs.h"

#include <cmath>
#include <atomic>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define GW_OBJEKT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GW_OBJEKT_ASAN 1
#endif
#endif
#ifndef GW_OBJEKT_ASAN
#define GW_OBJEKT_ASAN 0
#endif

#include "gw_text.h"
#include "setup_IntegerRangeFP.h"
#include "setup_general.h"
#include "setup_modelRoutines.h"

namespace gw {

// ---- TGWObjectAddrUpTypeReg ----

TGWObjectAddrUpTypeReg::TGWObjectAddrUpTypeReg(Objekt* Aobj) : Fobj(Aobj) { FobjectAddrUp = 0; }

void TGWObjectAddrUpTypeReg::SetobjectAddrUp(std::uint32_t value) {
  if (value == FobjectAddrUp) return;
  FobjectAddrUp = value;
  if (Fobj && Fobj->upAddrState()) Fobj->upAddrState()->Update();
}

// ---- Objekt: memory ----

namespace {
// Freed plain objects, for the next ones made. A load of a large configuration frees
// and makes thousands in a row; a block from the allocator costs several times a pop.
class TObjektMemory {
 public:
#if GW_OBJEKT_ASAN
  // Reused memory would hide a use after free behind the next object made in it: under
  // AddressSanitizer every object comes from the allocator and goes back to it.
  void* Take() { return ::operator new(sizeof(Objekt)); }
  void Give(void* p) noexcept { ::operator delete(p); }
#else
  void* Take() {
    {
      const TLock lock(FBusy);
      if (!FFree.empty()) {
        void* p = FFree.back();
        FFree.pop_back();
        return p;
      }
    }
    return ::operator new(sizeof(Objekt));
  }
  void Give(void* p) noexcept {
    {
      const TLock lock(FBusy);
      if (FFree.size() < kKeep) {
        try {
          FFree.push_back(p);
          return;
        } catch (...) {
        }
      }
    }
    ::operator delete(p);
  }

 private:
  // The largest configuration's objects; beyond that the allocator has them back.
  static constexpr std::size_t kKeep = 16384;
  // Held for a few instructions only: a spin costs less than a mutex's calls.
  struct TLock {
    explicit TLock(std::atomic_flag& f) : busy(f) {
      while (busy.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    ~TLock() { busy.clear(std::memory_order_release); }
    TLock(const TLock&) = delete;
    TLock& operator=(const TLock&) = delete;
    std::atomic_flag& busy;
  };
  std::atomic_flag FBusy = ATOMIC_FLAG_INIT;
  std::vector<void*> FFree;
#endif
};

// Never destroyed: objects of static documents may be freed after every destructor ran.
TObjektMemory& ObjektMemory() {
  static auto* m = new TObjektMemory;
  return *m;
}
}  // namespace

void* Objekt::operator new(std::size_t size) {
  if (size != sizeof(Objekt)) return ::operator new(size);
  return ObjektMemory().Take();
}

void Objekt::operator delete(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (size != sizeof(Objekt)) {
    ::operator delete(p);
    return;
  }
  ObjektMemory().Give(p);
}

// ---- Objekt: construction ----

namespace {
// Most texts of a copy are empty or equal already: only a different one is assigned.
inline void CopyText(std::string& dst, const std::string& src) {
  if (dst.size() != src.size() || (!src.empty() && dst.compare(src) != 0)) dst = src;
}
}  // namespace

Objekt::Objekt(TPartsOnly) {
  FforbiddenPorts2.MinMaxAddVal(1, 256);
}

Objekt::Objekt(Objekt* copyFrom, bool reg) : Objekt(TPartsOnly{}) {
  // The member defaults are what initDef sets: a plain new object needs only the flag.
  FRegisterObjAddr = reg;
  if (copyFrom) CopyFields(copyFrom, true);
}

void Objekt::Construct(Objekt* copyFrom, bool reg) {
  initDef(reg);
  if (copyFrom) CopyObj(copyFrom);
}

Objekt::~Objekt() {
  // The object leaves its counter before any of its parts go; nothing reads its key
  // texts any more.
  FUpAddrState.Leave();
}

void Objekt::Setparent(TGWSetupCData* value) {
  Fparent = value;
  // An object that takes no part in the counting is in no counter.
  FUpAddrState.SetCounter(FRegisterObjAddr && value ? value->GlobalUpAddrCounterPtr() : nullptr);
}

// Keep in step with the member defaults in the header: a new plain object starts from
// those without running this.
void Objekt::initDef(bool reg) {
  FRegisterObjAddr = reg;
  Setparent(nullptr);
  FOwnerDevice = nullptr;
  FgwVersion = 5;
  FoffAddr = FonAddr = FexecAddr = 0;
  FerrorCh = FmedCh = FonCh = FoffCh = -1;
  FIoOpcId = 0;
  FusedInFormulas = false;
  SetobjectType(0);
  FAddrName.clear();
  duplicateDownAddr = false;
  fallback = false;
  invertResult = 0;
  fnCode = 0;
  infoCode = 0;
  index = 1;
  SetobjectSubTypeUp(0);
  objectSubTypeDown = 0;
  critMin = critMax = 0;
  HighDeadBand = 4;
  callingforbidden = 0;
  analogGroup = 0;
  intermediateEvNr = 65;
  errorEvNr = 65;
  Setifr(0);
  steppoint = 0;
  wtime = -1;
  SetobjectAddrUp(0);
  FModbusAddrDown = 0;
  SetobjectAddrDown(0);
  MidDeadBand = 0;
  channelNr = 0;
  ZeroDeadBand = 0;
  LowMax = LowMin = HiMin = HiMax = 0;
  SetforbiddenPorts(0);
  FS61850.clear();
  FComment.clear();
  noFlags = 0;
  noCsvLog = noMainLog = GIOff = false;
  profile.clear();
  CPS_API_AI.Init();
  FilterChange = true;
  SetpreCommit(gw_pcNone);
  portStID = -1;
  SlID = Feeder = Position = 0;
  FType = 1;
  Used = PeriodicSave = false;
  BrowseName.clear();
  OffState.clear();
  OnState.clear();
  if (UnitStr != "-") UnitStr = "-";
  AlarmCheck.clear();
  AlarmMin = AlarmMax = 0;
  FeedbackID = NodeID = 0;
}

void Objekt::CopyObj(const Objekt* c) {
  if (!c || c == this) return;
  CopyFields(c, false);
}

void Objekt::CopyFields(const Objekt* c, bool fresh) {
  if (!Fparent) Setparent(c->Fparent);
  FusedInFormulas = c->FusedInFormulas;
  duplicateDownAddr = c->duplicateDownAddr;
  invertResult = c->invertResult;
  SetobjectType(c->FobjectType);
  FobjectSubTypeUp = c->FobjectSubTypeUp;
  objectSubTypeDown = c->objectSubTypeDown;
  fnCode = c->fnCode;
  infoCode = c->infoCode;
  index = c->index;
  // The flag first: under a flag still set the address would be stored as 0.
  Setifr(c->Fifr);
  SetobjectAddrUp(c->GetobjectAddrUp());
  SetobjectAddrDown(c->GetobjectAddrDown());
  FonAddr = c->FonAddr;
  FoffAddr = c->FoffAddr;
  FexecAddr = c->FexecAddr;
  FModbusAddrDown = c->FModbusAddrDown;
  MidDeadBand = c->MidDeadBand;
  HighDeadBand = c->HighDeadBand;
  ZeroDeadBand = c->ZeroDeadBand;
  // Under the same bounds the members carry over as they are; reading the text back
  // would clip them to these bounds.
  if (FforbiddenPorts2.minAddVal() == c->FforbiddenPorts2.minAddVal() &&
      FforbiddenPorts2.maxAddVal() == c->FforbiddenPorts2.maxAddVal()) {
    // Two empty sets under the same bounds read alike already (the common case).
    // A new object's set is empty.
    if ((!fresh && !FforbiddenPorts2.isEmpty()) || !c->FforbiddenPorts2.isEmpty())
      FforbiddenPorts2 = c->FforbiddenPorts2;
  } else {
    FforbiddenPorts2.SetrangeString(c->FforbiddenPorts2.rangeString());
  }
  LowMax = c->LowMax;
  LowMin = c->LowMin;
  HiMin = c->HiMin;
  HiMax = c->HiMax;
  critMin = c->critMin;
  critMax = c->critMax;
  intermediateEvNr = c->intermediateEvNr;
  errorEvNr = c->errorEvNr;
  FerrorCh = c->FerrorCh;
  FmedCh = c->FmedCh;
  FonCh = c->FonCh;
  FoffCh = c->FoffCh;
  callingforbidden = c->callingforbidden;
  channelNr = c->channelNr;
  analogGroup = c->analogGroup;
  CopyText(FS61850, c->FS61850);
  noFlags = c->noFlags;
  FpreCommit = c->FpreCommit;
  CopyText(FComment, c->FComment);
  // SetAddrName without assigning an equal text.
  CopyText(FAddrName, c->FAddrName);
  FUpAddrState.Update();
  noCsvLog = c->noCsvLog;
  noMainLog = c->noMainLog;
  GIOff = c->GIOff;
  CopyText(profile, c->profile);
  wtime = c->wtime;
  steppoint = c->steppoint;
  SlID = c->SlID;
  Feeder = c->Feeder;
  Position = c->Position;
  FType = c->FType;
  CopyText(BrowseName, c->BrowseName);
  CopyText(OffState, c->OffState);
  CopyText(OnState, c->OnState);
  Used = c->Used;
  AlarmMin = c->AlarmMin;
  AlarmMax = c->AlarmMax;
  CopyText(AlarmCheck, c->AlarmCheck);
  PeriodicSave = c->PeriodicSave;
  CopyText(UnitStr, c->UnitStr);
  FeedbackID = c->FeedbackID;
  NodeID = c->NodeID;
  FIoOpcId = c->FIoOpcId;
  FilterChange = c->FilterChange;
  CPS_API_AI.Period = c->CPS_API_AI.Period;
  CopyText(CPS_API_AI.URL, c->CPS_API_AI.URL);
  CopyText(CPS_API_AI.APIKey, c->CPS_API_AI.APIKey);
  // A copy is a new object: its down byte takes the meaning its own port gives it.
  // Without an owner there is no port, and no port repairs nothing.
  if (FOwnerDevice) FixUndefinedSubTypes();
}

// ---- Type ----

void Objekt::SetobjectType(std::uint8_t v) {
  FobjectType = v;
  FUpAddrState.Update();
}

void Objekt::SetioType(std::uint8_t code) {
  if (code == FobjectType) return;
  SetobjectType(code);
  if (code == otCN) {
    MidDeadBand = 0;
    HighDeadBand = 0;
  } else {
    MidDeadBand = 200;
    HighDeadBand = 4;
  }
}

namespace {
std::string_view IoTypeText(std::uint8_t type) {
  switch (type) {
    case otDI: return "DI";
    case otAI: return "AI";
    case otCN: return "CN";
    case otTX: return "TX";
    case otST: return "ST";
    case otDO: return "DO";
    case otAO: return "AO";
    case otDO_FN: return "DO_FN";
    case otDO_P139: return "DO_P139";
    default: return "-";
  }
}
}  // namespace

std::string Objekt::ioTypeS() const { return std::string(IoTypeText(FobjectType)); }

void Objekt::SetioTypeS(const std::string& text) {
  std::string t = UpperCase(Trim(text));
  static const struct {
    const char* text;
    std::uint8_t code;
  } kTypes[] = {{"DI", otDI}, {"AI", otAI}, {"CN", otCN}, {"DO", otDO}, {"DO_FN", otDO_FN}, {"DO_P139", otDO_P139},
                {"AO", otAO}};
  for (const auto& k : kTypes)
    if (t == k.text) {
      SetioType(k.code);
      return;
    }
}

SLObjectBaseTypes Objekt::BaseType() const {
  switch (FobjectType) {
    case otAI: return sl_btAI;
    case otCN: return sl_btCN;
    case otTX: return sl_btTX;
    case otST: return sl_btST;
    case otDO:
    case otDO_FN:
    case otDO_P139: return sl_btDO;
    case otAO: return sl_btAO;
    default: return sl_btDI;
  }
}

// ---- Names and status ----

void Objekt::SetAddrName(std::string_view v) {
  FAddrName = v;
  FUpAddrState.Update();
}

std::string Objekt::GetdevName() const {
  if (!FOwnerDevice) return "?";
  // The objects of one device come one after another: the last name made is kept.
  thread_local std::string lastComment, lastName;
  thread_local bool made = false;
  const std::string& comment = FOwnerDevice->GetComment();
  if (!made || comment != lastComment) {
    std::string name = SanitizeIdentifier(comment);
    made = false;
    lastComment = comment;
    lastName = std::move(name);
    made = true;
  }
  return lastName;
}

std::string Objekt::AddrFullName() const {
  std::string name = FAddrName.empty() ? std::to_string(GetobjectAddrUp()) : FAddrName;
  return GetdevName() + "." + name + "." + LowerCase(ioTypeS());
}

std::string Objekt::portStatusID() const {
  if (portStID >= 0 && FOwnerDevice && FOwnerDevice->GetisPortStatusDev()) return "pst_" + std::to_string(portStID);
  return {};
}

bool Objekt::status() const {
  if (id() == 0 && FOwnerDevice && FOwnerDevice->GethasStatusObject()) return true;
  return !portStatusID().empty();
}

std::string Objekt::CounterInUse() {
  if (AlwaysInUse()) return "1";
  if (!FOwnerDevice) return "?";
  return FOwnerDevice->GetInUse() ? "1" : "0";
}

bool Objekt::CounterTypeInUse(std::string_view& ioType, std::string_view& inUse) {
  ioType = IoTypeText(FobjectType);
  inUse = AlwaysInUse() ? "1" : !FOwnerDevice ? "?" : FOwnerDevice->GetInUse() ? "1" : "0";
  return true;
}

bool Objekt::hasProtocol(TGWPRTProtocolSet protocols) const {
  if (!FOwnerDevice) return false;
  TObjOwnerPort* p = FOwnerDevice->GetOwnerPortBase();
  if (!p) return false;
  if (!protocols.Contains(p->GetProtocol())) return false;
  return FOwnerDevice->GetProtocolSubVersionNr() != 3 || FobjectType == otDO_P139;
}

bool Objekt::inOPC(std::uint16_t linkAddr) const {
  // The caller guarantees an owner device; without one only the object's own id counts.
  if (FOwnerDevice && FOwnerDevice->GetOPCLinkID() == linkAddr) return true;
  return FIoOpcId == linkAddr;
}

std::int32_t Objekt::GetgwVersion() const {
  if (Fparent) FgwVersion = Fparent->gwVersion();
  return FgwVersion;
}

// ---- Forbidden ports ----

std::uint16_t Objekt::forbiddenPorts() const {
  return GetgwVersion() == 5 ? FforbiddenPorts2.QB5Bin() : FforbiddenPorts2.VU6Bin();
}

void Objekt::SetforbiddenPorts(std::uint16_t v) {
  if (GetgwVersion() == 5)
    FforbiddenPorts2.SetQB5Bin(v);
  else
    FforbiddenPorts2.SetVU6Bin(v);
}

std::string Objekt::string_forbiddenPorts() const {
  return GetgwVersion() == 5 ? FforbiddenPorts2.QB5Str() : FforbiddenPorts2.txt();
}

// Only QB5 documents show the ports as a mask; elsewhere the text is the port list that
// files store, so "100" must stay port 100 and not become the mask of port 3.
void Objekt::Setstring_forbiddenPorts(const std::string& v) {
  if (GetgwVersion() == 5)
    FforbiddenPorts2.Settxt(v);
  else
    FforbiddenPorts2.SetPortsText(v);
}

std::string Objekt::BinStr_forbiddenPorts() const { return FforbiddenPorts2.QB5Str(); }

void Objekt::SetBinStr_forbiddenPorts(const std::string& v) { FforbiddenPorts2.SetQB5Str(v); }

bool Objekt::isPortForbidden(std::int32_t p) const { return FforbiddenPorts2.IsInRange(p + 1); }

std::int32_t Objekt::Getint_forbiddenPorts2(std::int32_t I) const {
  if (I == 0) return FforbiddenPorts2.txt() == "All" ? 1 : 0;
  if (I < 0) return 0;
  // The I-th member in ascending order; members of 32 and more read as 0.
  std::int64_t n = 0;
  const auto& fp = FforbiddenPorts2;
  for (std::size_t k = 0; k < fp.IntervalCount(); ++k) {
    std::int64_t lo = fp.IntervalMin(k), hi = fp.IntervalMax(k);
    if (n + (hi - lo + 1) >= I) {
      std::int64_t port = lo + (I - n - 1);
      return port < 32 ? static_cast<std::int32_t>(port) : 0;
    }
    n += hi - lo + 1;
  }
  return 0;
}

void Objekt::SetforbiddenPort_conf(TForm_SetupVer ver, std::uint16_t value) {
  if (ver == svNone)
    SetforbiddenPorts(value);
  else if (ver == svQB5)
    FforbiddenPorts2.SetQB5Bin(value);
  else
    FforbiddenPorts2.SetVU6Bin(value);
}

// ---- Dead bands ----

void Objekt::SetMidDeadBandF(float v) {
  // Halves go to the even neighbour.
  MidDeadBand = static_cast<std::uint16_t>(static_cast<std::int64_t>(std::nearbyint(static_cast<double>(v) * 100.0)));
}

// ---- Property flags text ----

namespace {
const char* YN(bool b) { return b ? "y" : "n"; }

// A comma-delimited list in which blanks also separate items and double quotes group.
std::vector<std::string> SplitDelimited(const std::string& s) {
  std::vector<std::string> items;
  std::size_t i = 0, n = s.size();
  auto skipBlanks = [&] {
    while (i < n && s[i] > 0 && s[i] <= ' ') ++i;
  };
  skipBlanks();
  while (i < n) {
    std::string item;
    if (s[i] == '"') {
      item = ReadQuotedItem(s, i);
      // What follows the closing quote starts the next item.
    } else {
      while (i < n && s[i] != ',' && !(s[i] > 0 && s[i] <= ' ')) item += s[i++];
    }
    items.push_back(item);
    skipBlanks();
    if (i < n && s[i] == ',') {
      // Only a comma that ends the text adds an empty last item.
      if (++i >= n) items.emplace_back();
      skipBlanks();
    }
  }
  return items;
}
}  // namespace

std::string Objekt::GetProps(const std::vector<TGWObjectFields>& fields) const {
  std::vector<std::string> items;
  for (auto f : fields) {
    switch (f) {
      case gw_ofNoFlags: items.emplace_back(YN(noFlags & 1)); break;
      case gw_ofNoCsvLog: items.emplace_back(YN(noCsvLog)); break;
      case gw_ofNoMainLog: items.emplace_back(YN(noMainLog)); break;
      case gw_ofFilterChange: items.emplace_back(YN(FilterChange)); break;
      default: break;
    }
  }
  return JoinStrings(items, ",");
}

void Objekt::SetProps(const std::string& text, const std::vector<TGWObjectFields>& fields) {
  std::vector<std::string> items = SplitDelimited(text);
  bool aiOrCn = FobjectType == otAI || FobjectType == otCN;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::string v = i < items.size() ? LowerCase(items[i]) : std::string("d");
    bool yes = v == "y" || v == "yes";
    switch (fields[i]) {
      case gw_ofNoFlags: noFlags = yes ? 1 : 0; break;
      case gw_ofNoCsvLog: noCsvLog = yes || (v == "d" && aiOrCn); break;
      case gw_ofNoMainLog: noMainLog = yes || (v == "d" && aiOrCn); break;
      case gw_ofFilterChange: FilterChange = yes || v == "d"; break;
      default: break;
    }
  }
}

}  // namespace gw
