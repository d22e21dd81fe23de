// Up and down sub-types of data objects: bytes to grid/file texts, XML keywords and
// back, per object type and port protocol.
#include "gw_text.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs.h"

namespace gw {

namespace {

std::string S(std::string_view v) { return std::string(v); }

bool In(std::uint8_t p, std::initializer_list<std::uint8_t> l) {
  for (auto x : l)
    if (x == p) return true;
  return false;
}

// Blank-separated words counted from 0; a missing word is empty.
std::string Word(std::string_view s, std::size_t n) {
  auto words = SplitString(s, " ");
  return n < words.size() ? words[n] : std::string();
}

std::uint8_t DecimalByte(std::string_view s) { return static_cast<std::uint8_t>(StrToIntDef(s, 0)); }

bool IsSpaLetter(std::uint8_t v) {
  if (v == 0) return false;
  for (char c : SpaBusCategoryLetters)
    if (static_cast<std::uint8_t>(c) == v) return true;
  return false;
}

const std::uint8_t kCmdProtocols[] = {0, 1, 3, 5, 13};
bool IsCmdProtocol(std::uint8_t p) {
  for (auto x : kCmdProtocols)
    if (x == p) return true;
  return false;
}

}  // namespace

// ---- Predicates ----

bool Objekt::isVirtual(const TGWObjTypeInOutSet& types) const {
  return FOwnerDevice && FOwnerDevice->GetPortNr() == 102 && (types.Empty() || types.Contains(FobjectType));
}

bool Objekt::canBeSensorSubType() const {
  return isVirtual({otAI}) && Fparent && Fparent->product() && Fparent->product()->hasSensorSubType();
}

bool Objekt::isSensorSubType() const {
  return canBeSensorSubType() && objectSubTypeDown >= 3 && objectSubTypeDown <= 7;
}

bool Objekt::canBeVHPReadySubType() const {
  return isVirtual({otAI, otAO}) && Fparent && Fparent->product() && Fparent->product()->hasVHPReadySubType();
}

bool Objekt::isVHPReadySubtype() const {
  if (!canBeVHPReadySubType()) return false;
  if (FobjectType == otAI) return objectSubTypeDown >= 16 && objectSubTypeDown <= 21;
  return (objectSubTypeDown & 0x30) != 0;
}

bool Objekt::canHaveProfileSubtype(const TGWObjTypeInOutSet& types) const {
  TObjOwnerPort* p = OwnerPortBase();
  return p && p->GetProtocol() == 25 && !status() && types.Contains(FobjectType);
}

std::uint8_t Objekt::SelectBit() const {
  std::uint8_t v = objectSubTypeDown;
  return hasProtocol(TGWPRTProtocolSet{1, 5}) ? ((v >> 1) & 1) : ((v >> 3) & 1);
}

// ---- SPA-Bus ----

std::string Objekt::SPABusObjectSubTypeDownFromNrToStr() const {
  std::uint8_t v = objectSubTypeDown;
  if (v == 11 || v == 12) return S(DBKindNames[v - 11]);
  if (v == 13) return "FB";
  if (!IsSpaLetter(v)) v = 73;
  return std::string(1, static_cast<char>(v));
}

std::uint8_t Objekt::SPABusObjectSubTypeDownFromStrToNr(std::string_view s) {
  std::uint8_t r;
  if (s.empty()) {
    r = 73;
  } else if (s == "FB" || s == "I-FB") {
    // "FB" is what the number-to-text direction writes; both read back as fallback.
    r = 13;
  } else if (s.size() <= 2) {
    auto c = static_cast<std::uint8_t>(s[0]);
    r = IsSpaLetter(c) ? c : 73;
  } else {
    int idx = -1;
    for (std::size_t i = 0; i < DBKindNames.size(); ++i)
      if (s == DBKindNames[i]) idx = static_cast<int>(i);
    r = static_cast<std::uint8_t>(11 + idx);
  }
  // The flag follows the byte, as the grid shows it.
  fallback = r == 13;
  return r;
}

// ---- Down byte and text ----

std::string Objekt::DownTextOf(std::uint8_t v) const {
  std::uint8_t proto = GetPortProtocol();
  std::string pulse;
  if (hasProtocol(TGWPRTProtocolSet{1})) pulse = S(v < 8 ? DOPulseSuffixes[0] : DOPulseSuffixes[v / 8 - 1]);
  if (isVirtual() && FobjectType == otDO && (v & 4) && steppoint != 2) return "LED";
  if (canBeSensorSubType()) {
    if (v == 0) return "0";
    if (v >= 3 && v <= 7) {
      static const char* const kSensor[] = {"temp", "hum", "light", "voltage", "current"};
      return kSensor[v - 3];
    }
    if (isVHPReadySubtype()) return S(VHPSignalNames[static_cast<std::size_t>(v - 16)]);
    return {};
  }
  if (proto == 11) return SPABusObjectSubTypeDownFromNrToStr();
  if (FobjectType == otAI && (proto == 2 || proto == 3)) return S(ModbusValueFormatCodes[v > 15 ? 0 : v]);
  if (FobjectType == otDI && proto == 3) return S(AOFallbackBitNames[v > 2 ? 0 : v]);
  if (FobjectType == otDI && In(proto, {0, 1, 5, 13})) return S(AOFallbackNames[v > 1 ? 0 : v]);
  if (FobjectType >= 100 && IsCmdProtocol(proto)) {
    switch (FobjectType) {
      case otDO:
      case otDO_P139: {
        std::uint8_t sel = hasProtocol(TGWPRTProtocolSet{1, 5}) ? ((v >> 1) & 1) : ((v >> 3) & 1);
        return S(DOSubTypeCodes[static_cast<std::size_t>((v & 1) + steppoint)]) + S(ExecuteModeSuffixes[sel]) + pulse;
      }
      case otAO: {
        std::string r = S(AOModbusSubTypeCodes[proto == 3 ? (v & 0x37) : (v & 7)]) + S(ExecuteModeSuffixes[(v >> 3) & 1]);
        std::uint8_t k = (v >> 4) & 3;
        if (isVirtual({otAO}) && (k == 1 || k == 2)) r += " " + S(VHPAONames[k]);
        return r;
      }
      case otDO_FN:
        return S(DOSpecialPrefixes[v & 1]) + std::to_string(v >> 1);
      default:
        break;
    }
  }
  return std::to_string(v);
}

std::string Objekt::setObjectSubTypeDownFromNrToStr() const { return DownTextOf(objectSubTypeDown); }

bool Objekt::FixUndefinedSubTypes() { return FixUndefinedSubTypes(GetPortProtocol()); }

bool Objekt::FixUndefinedSubTypes(std::uint8_t proto) {
  std::uint8_t v = objectSubTypeDown;
  bool fb = fallback;
  if (canBeSensorSubType() || (isVirtual() && FobjectType == otDO)) {
    // Virtual-port bytes have no undefined values to repair.
  } else if (proto == 11) {
    if (v != 11 && v != 12 && v != 13 && !IsSpaLetter(v)) v = 73;
    fb = v == 13;
  } else if (FobjectType == otAI && (proto == 2 || proto == 3)) {
    if (v > 15) v = 0;
  } else if (FobjectType == otDI && proto == 3) {
    if (v > 2) v = 0;
  } else if (FobjectType == otDI && In(proto, {0, 1, 5, 13})) {
    if (v > 1) v = 0;
  }
  bool changed = v != objectSubTypeDown || fb != fallback;
  objectSubTypeDown = v;
  fallback = fb;
  return changed;
}

void Objekt::setSubTypedownFromStrToNr(std::string_view s) {
  // The port is looked up once for the reading and the repair.
  setSubTypedownFromStrToNr(s, GetPortProtocol());
}

void Objekt::setSubTypedownFromStrToNr(std::string_view s, std::uint8_t proto) {
  ReadSubTypeDown(s, proto);
  // A text read is a load: the byte becomes what the grid will show for it.
  FixUndefinedSubTypes(proto);
}

void Objekt::ReadSubTypeDown(std::string_view s, std::uint8_t proto) {
  if (isVirtual()) {
    static const struct {
      const char* t;
      std::uint8_t v;
    } kVirt[] = {{"LED", 4}, {"temp", 3}, {"hum", 4}, {"light", 5}, {"voltage", 6}, {"current", 7}};
    for (const auto& k : kVirt)
      if (s == k.t) {
        objectSubTypeDown = k.v;
        return;
      }
    for (std::size_t i = 0; i < VHPSignalNames.size(); ++i)
      if (SameText(s, VHPSignalNames[i])) {
        objectSubTypeDown = static_cast<std::uint8_t>(16 + i);
        return;
      }
  }
  // canHaveProfileSubtype with the protocol at hand (25 only with a port).
  if (proto == 25 && TGWObjTypeInOutSet{otDI, otAI, otCN}.Contains(FobjectType) && !status()) {
    objectSubTypeDown = DecimalByte(s);
    profile = s;
    return;
  }
  if (proto == 11) {
    objectSubTypeDown = SPABusObjectSubTypeDownFromStrToNr(s);
    return;
  }
  if (FobjectType == otAI && (proto == 2 || proto == 3)) {
    for (std::size_t i = 0; i < ModbusValueFormatCodes.size(); ++i)
      if (s == ModbusValueFormatCodes[i]) {
        objectSubTypeDown = static_cast<std::uint8_t>(i);
        return;
      }
    const std::string_view two = s.substr(0, 2);
    objectSubTypeDown = two == "FP" ? 1 : two == "IT" ? 2 : 0;
    return;
  }
  if (FobjectType == otDI && proto == 3) {
    for (std::size_t i = 0; i < AOFallbackBitNames.size(); ++i)
      if (s == AOFallbackBitNames[i]) {
        objectSubTypeDown = static_cast<std::uint8_t>(i);
        return;
      }
    return;
  }
  if (FobjectType == otDI && In(proto, {0, 1, 5, 13})) {
    objectSubTypeDown = s == "Fallback" ? 1 : s == "Normal" ? 0 : DecimalByte(s);
    return;
  }
  if (FobjectType < 100) {
    objectSubTypeDown = DecimalByte(s);
    return;
  }
  if (IsCmdProtocol(proto)) {
    std::uint32_t v = 0;
    switch (FobjectType) {
      case otDO:
      case otDO_P139: {
        if (s.compare(0, 2, "DB") == 0) v |= 1;
        // "RS" is what a regulating-step command shows: its byte keeps the bit that
        // makes it one.
        if (s.compare(0, 2, "RS") == 0) v |= 4;
        if (" " + Word(s, 1) == " S.Ex") v |= hasProtocol(TGWPRTProtocolSet{1, 5}) ? 2 : 8;
        if (hasProtocol(TGWPRTProtocolSet{1})) {
          std::string w = " " + Word(s, 2);
          v |= w == " INH" ? 0x08 : w == " PRST" ? 0x28 : w == " S-P.D" ? 0x18 : w == " L-P.D" ? 0x20 : 0x10;
        }
        objectSubTypeDown = static_cast<std::uint8_t>(v);
        return;
      }
      case otAO: {
        std::string w0 = Word(s, 0);
        v = w0 == "S" ? 1 : w0 == "F" ? 2 : w0 == "INT" ? 3 : w0 == "UINT" ? 4 : 0;
        if (s.rfind("INT W", 0) == 0)
          v = 5;
        else if (s.rfind("UINT W", 0) == 0)
          v = 6;
        if (s.rfind("FP BB", 0) == 0)
          v = 7;
        else if (s.rfind("FP LB", 0) == 0)
          v = 17;
        else if (s.rfind("FP L", 0) == 0)
          v = 16;
        bool twoWords = v == 5 || v == 6 || v == 7 || v == 16 || v == 17;
        if (" " + Word(s, twoWords ? 2 : 1) == " S.Ex") v |= 8;
        std::string w2 = Word(s, 2);
        for (std::size_t i = 0; i < VHPAONames.size(); ++i)
          if (SameText(w2, VHPAONames[i])) {
            v += static_cast<std::uint32_t>(16 * i);
            break;
          }
        objectSubTypeDown = static_cast<std::uint8_t>(v);
        return;
      }
      case otDO_FN: {
        v = static_cast<std::uint32_t>(StrToIntDef(Word(s, 1), 0)) * 2;
        if (Word(s, 0) + " " == "Reset ") v += 1;
        objectSubTypeDown = static_cast<std::uint8_t>(v);
        return;
      }
      default:
        break;
    }
  }
  objectSubTypeDown = DecimalByte(s);
}

// ---- Up byte and text ----

std::string Objekt::SubTypeUpString() const {
  std::uint8_t st = SubTypeUp();
  switch (FobjectType) {
    case otAO:
      switch (st) {
        case 0: return wtime == 1 ? "Normalized w.T" : wtime == 2 ? "Any" : "Normalized";
        case 1: return wtime == 1 ? "Scaled w.T" : "Scaled";
        case 2: return wtime == 1 ? "Float w.T" : "Float";
        case 3: return wtime == 1 ? "Bitstring w.T" : "";
        default: return {};
      }
    case otDO:
      switch (st) {
        case 0: return "Any";
        case 1: return "NTime";
        case 2: return "WTime";
        default: return {};
      }
    case otDI:
      switch (st) {
        case 0: return "Single";
        case 1: return "Double";
        case 2: return "Obj.Diag.";
        default: return "Frm.Diag.";
      }
    case otAI:
      return S(ObjectValueTypeNames[st == 4 ? 8 : st + 2]);
    default:
      return S(ObjectValueTypeNames[st]);
  }
}

std::string Objekt::setObjectSubTypeUpFromNrToStr() const {
  if (GetgwVersion() == 6) return SubTypeUpString();
  if (FobjectType >= 100) return std::to_string(FobjectSubTypeUp);
  if (FobjectType == otDI) return S(DISubTypeCodes[FobjectSubTypeUp & 1]) + S(TimeTagSuffixes[TimeTypeUp()]);
  if (FobjectType == otAI) return S(AISubTypeCodes[SubTypeUp()]) + S(TimeTagSuffixes[TimeTypeUp()]);
  return "0";
}

std::string Objekt::setObjectSubTypeUpFromNrToStrFirstHalf() const {
  if (FobjectType == otAO) return S(AITimeTagCodes[SubTypeUp()]);
  if (FobjectType >= 100) return std::to_string(FobjectSubTypeUp);
  if (FobjectType == otDI) return S(DISubTypeCodes[SubTypeUp()]);
  if (FobjectType == otAI) return S(AISubTypeCodes[SubTypeUp()]);
  return "0";
}

void Objekt::setSubTypeUpFromStrToNr(std::string_view s) {
  if (FobjectType == otAO) {
    for (std::size_t i : {4, 5, 6, 7, 0, 1, 2, 3})
      if (s == AITimeTagCodes[i]) {
        FobjectSubTypeUp = static_cast<std::uint8_t>(i);
        return;
      }
    FobjectSubTypeUp = SameText(s, "SCALED") ? 1 : SameText(s, "FLOATING POINT") ? 2 : 0;
    return;
  }
  if (FobjectType >= 100) {
    std::int32_t v;
    if (TryStrToInt(s, v)) FobjectSubTypeUp = static_cast<std::uint8_t>(v);
    return;
  }
  if (FobjectType != otDI && FobjectType != otAI) return;
  // Case-blind comparisons against upper-case words: no upper-case copy.
  const std::string_view two = s.substr(0, 2);
  // The display texts "Obj.Diag." and "Frm.Diag." must read back as what they show.
  const std::string_view eight = s.substr(0, 8);
  std::uint8_t v;
  if (FobjectType == otDI) {
    v = two == "DB" ? 1 : SameText(eight, "OBJ.DIAG") ? 2 : SameText(eight, "FRM.DIAG") ? 3 : SameText(s, "DOUBLE") ? 1 : 0;
  } else {
    v = two == "FP"   ? 1
        : two == "SP" ? 2
        : two == "SC" ? 3
        : two == "BS" ? 4
        : SameText(s, "FLOATING POINT") ? 1
        : SameText(s, "STEP POSITION")  ? 2
        : SameText(s, "SCALED")         ? 3
                                        : 0;
  }
  const std::string_view rest = s.size() > 2 ? s.substr(2) : std::string_view();
  for (std::uint8_t k = 1; k <= 4; ++k)
    if (rest == TimeTagSuffixes[k]) v = static_cast<std::uint8_t>(v | (k << 5));
  FobjectSubTypeUp = v;
}

// ---- XML keywords ----

namespace {
bool NoXml(std::uint8_t proto) { return proto == 9 || proto == 17 || proto == 25; }
}  // namespace

std::string Objekt::GetSubTypeUpStringXML() const {
  std::uint8_t proto = GetPortProtocol();
  if (NoXml(proto) || (FobjectType >= 100 && proto == 11)) return {};
  std::uint8_t st = SubTypeUp();
  bool dbl = objectSubTypeDown & 1;
  switch (FobjectType) {
    case otDI: {
      static const char* const k[] = {"Single", "Double", "ObjectDiagnostics", "FormulaDiagnostics"};
      return st < 4 ? k[st] : "";
    }
    case otAI: {
      static const char* const k[] = {"Normalized", "Float", "Step", "Scaled", "Bitstring32"};
      return st < 5 ? k[st] : "";
    }
    case otAO: {
      static const char* const k[] = {"Normalized", "Scaled", "Float", "Bitstring32"};
      return st < 4 ? k[st] : "";
    }
    case otDO: return steppoint == 2 ? "RegStep" : dbl ? "Double" : "Single";
    case otDO_FN: return dbl ? "Reset" : "GI";
    case otDO_P139: return dbl ? "Double" : "Single";
    default: return {};
  }
}

std::string Objekt::GetSubTypeDownStringXML() const {
  std::uint8_t proto = GetPortProtocol();
  if (NoXml(proto)) return {};
  std::uint8_t v = objectSubTypeDown;
  if (proto == 11) {
    if (v == 11 || v == 13) return "I";
    if (v == 12) return "V";
    // A byte that is no category letter (from a file) is written as the default "I".
    return std::string(1, static_cast<char>(IsSpaLetter(v) ? v : 73));
  }
  bool dbl = v & 1;
  switch (FobjectType) {
    case otDI: {
      static const char* const k[] = {"Single", "Double", "ObjectDiagnostics", "FormulaDiagnostics"};
      std::uint8_t st = SubTypeUp();
      return st < 4 ? k[st] : "";
    }
    case otAI: return proto == 3 && v <= 15 ? S(ModbusValueFormatCodes[v]) : "";
    case otDO:
    case otDO_P139: return steppoint == 2 ? "RegStep" : dbl ? "Double" : "Single";
    case otAO:
      switch (v & 0x37) {
        case 0: return "Normalized";
        case 1: return "Scaled";
        case 2: return "Float";
        case 3: return "int32";
        case 4: return "uint32";
        case 5: return "INT W";
        case 6: return "UINT W";
        case 7: return "FP BB";
        case 16: return "FP L";
        case 17: return "FP LB";
        default: return {};
      }
    case otDO_FN: return dbl ? "Reset" : "GI";
    default: return {};
  }
}

std::string Objekt::GetSubTypeDownStringXMLexec() const {
  std::uint8_t proto = GetPortProtocol();
  if (NoXml(proto) || proto == 11) return {};
  if (FobjectType == otDO || FobjectType == otDO_P139) return SelectBit() ? "Select" : "Direct";
  if (FobjectType == otAO) return (objectSubTypeDown & 8) ? "Select" : "Direct";
  return {};
}

std::string Objekt::GetSubTypeDownStringXMLparameter() const {
  std::uint8_t proto = GetPortProtocol();
  if (NoXml(proto) || proto == 11 || FobjectType != otDO_FN) return {};
  return std::to_string(objectSubTypeDown >> 1);
}

std::string Objekt::GetSubTypeDownStringXMLpulse() const {
  std::uint8_t proto = GetPortProtocol();
  if (NoXml(proto) || !hasProtocol(TGWPRTProtocolSet{1}) || (FobjectType != otDO && FobjectType != otDO_P139)) return {};
  std::uint8_t v = objectSubTypeDown;
  if (v <= 15) return "Inherited";
  if (v <= 23) return "No additional definition";
  if (v <= 31) return "Short-pulse duration";
  if (v <= 39) return "Long-pulse duration";
  if (v <= 47) return "Persistent output";
  return {};
}

std::string Objekt::GetSubTypeDownStringXMLtime() const {
  std::uint8_t proto = GetPortProtocol();
  if (NoXml(proto) || proto == 11) return {};
  switch (FobjectType) {
    case otAI: return wtime == 1 ? "yes" : "";
    case otDO:
      switch (SubTypeUp()) {
        case 0: return "any";
        case 1: return "no";
        case 2: return "yes";
        default: return {};
      }
    case otAO:
      switch (wtime) {
        case 0: return "no";
        case 1: return "yes";
        case 2: return "any";
        default: return {};
      }
    default: return {};
  }
}

}  // namespace gw
