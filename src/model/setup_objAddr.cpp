// Up and down addresses and event numbers of data objects.
#include <algorithm>

#include "gw_text.h"
#include "setup_modelRoutines.h"
#include "setup_typeDefs.h"

namespace gw {

// ---- Up address ----

std::uint32_t Objekt::GetobjectAddrUp() const { return Fifr == 1 ? 0 : FAddrUp.objectAddrUp(); }

void Objekt::SetobjectAddrUp(std::uint32_t v) { FAddrUp.SetobjectAddrUp(Fifr == 1 ? 0 : v); }

void Objekt::Setifr(std::uint8_t v) {
  if (v == Fifr) return;
  Fifr = v;
  // The address the counter sees changes with the flag.
  FUpAddrState.Update();
}

// ---- Down address ----

std::uint32_t Objekt::GetobjectAddrDown() const { return FobjectAddrDown; }

void Objekt::SetobjectAddrDown(std::uint32_t value) { FobjectAddrDown = value; }

std::uint32_t Objekt::DownAddressLimit() const {
  if (!FOwnerDevice) return 16777215;
  TObjOwnerPort* port = FOwnerDevice->GetOwnerPortBase();
  if (!port) return 16777215;
  std::uint32_t r;
  switch (FOwnerDevice->GetloDevObjAddrLen()) {
    case 1: r = 255; break;
    case 2: r = 65535; break;
    default: r = 16777215; break;
  }
  if (port->GetisVirtualPort()) r = 16777215;
  std::uint8_t proto = port->GetProtocol();
  std::int32_t sub = FOwnerDevice->GetProtocolSubVersionNr();
  if (proto == 11 && (sub == 9 || sub == 10)) r = 32767;
  if (proto == 3) r = 999999;
  if (proto == 11 && sub == 21) r = 999999;
  return r;
}

std::int32_t Objekt::MaxDownAddressCount() const {
  if (!FOwnerDevice) return 1;
  // Only commands may have more than one: the port is looked up for them alone.
  if (FobjectType != otDO) return 1;
  TObjOwnerPort* port = FOwnerDevice->GetOwnerPortBase();
  if (!port) return 1;
  return MaxDownAddressCountFor(FobjectType, port->GetProtocol(), FOwnerDevice->GetProtocolSubVersionNr());
}

std::int32_t Objekt::MaxDownAddressCountFor(std::uint8_t type, std::uint8_t proto, std::int32_t sub) {
  if (type != otDO) return 1;
  if (proto == 1 && (sub == 1 || sub == 2)) return 2;
  if (proto == 11 && (sub == 9 || sub == 10)) return 2;
  if (proto == 3) return 3;
  if (proto == 11 && sub == 21) return 3;
  if (proto == 37) return 2;
  return 1;
}

std::int64_t Objekt::PackThreeAddr(std::uint32_t on, std::uint32_t off, std::uint32_t exec) {
  return (static_cast<std::int64_t>(on) << 42) + (static_cast<std::int64_t>(off) << 21) +
         static_cast<std::int64_t>(exec & 0xFFFFF);
}

std::string Objekt::GetobjectAddrDownStr() const {
  std::int32_t n = MaxDownAddressCount();
  if (n == 2 && (FonAddr != 0 || FoffAddr != 0)) return std::to_string(FonAddr) + "/" + std::to_string(FoffAddr);
  if (n == 3 && (FonAddr != 0 || FoffAddr != 0 || FexecAddr != 0))
    return std::to_string(FonAddr) + "/" + std::to_string(FoffAddr) + "/" + std::to_string(FexecAddr);
  return std::to_string(GetobjectAddrDown());
}

namespace {

bool PartsFit(std::int32_t maxCount, std::size_t parts) {
  if (maxCount == 2) return parts == 1 || parts == 2;
  if (maxCount == 3) return parts == 1 || parts == 3;
  return parts == 1;
}

// One part of a down-address text. An unreadable part is 0; a part that holds a
// number the plain reading would lose (a sign, blanks after it) or a number beyond
// 32 bits is refused, so that a typing slip never clears or wraps the address.
bool ReadDownPart(const std::string& part, std::uint32_t limit, std::uint32_t& value) {
  std::int64_t v = 0;
  // Up to nine plain digits, the text of nearly every address, read here.
  bool plain = !part.empty() && part.size() <= 9;
  for (std::size_t i = 0; plain && i < part.size(); ++i) {
    plain = part[i] >= '0' && part[i] <= '9';
    v = v * 10 + (part[i] - '0');
  }
  if (plain) {
    value = std::min(static_cast<std::uint32_t>(v), limit);
    return true;
  }
  v = 0;
  if (!TryStrToInt64(part, v)) {
    value = 0;
    return !TryStrToInt64(Trim(part), v);
  }
  if (v < 0 || v > 0xFFFFFFFFLL) return false;
  value = std::min(static_cast<std::uint32_t>(v), limit);
  return true;
}

// The parts of the text, each lowered to limit; false with the offending part when
// one of them cannot be taken.
bool ReadDownParts(const std::string& text, std::uint32_t limit, std::vector<std::uint32_t>& values,
                   std::string& bad) {
  values.clear();
  for (const std::string& part : SplitString(text, "/")) {
    std::uint32_t v = 0;
    if (!ReadDownPart(part, limit, v)) {
      bad = part;
      return false;
    }
    values.push_back(v);
  }
  return true;
}

}  // namespace

std::string Objekt::DownAddrPartsWarning(const std::string& value) const {
  std::int32_t n = MaxDownAddressCount();
  std::size_t parts = SplitString(value, "/").size();
  const std::string kept = "; the down address is kept as " + GetobjectAddrDownStr();
  if (!PartsFit(n, parts)) {
    const char* wanted = n == 3 ? "1 or 3" : n == 2 ? "1 or 2" : "1";
    return "WARNING: " + ObjectDisplayId(*this) + ": down address \"" + value + "\" has " + std::to_string(parts) +
           " parts separated by \"/\" where " + wanted + " are allowed" + kept;
  }
  std::vector<std::uint32_t> values;
  std::string bad;
  // Without a limit here: only the refusal matters, not the lowered values.
  if (ReadDownParts(value, 0xFFFFFFFFU, values, bad)) return {};
  return "WARNING: " + ObjectDisplayId(*this) + ": down address \"" + value + "\": \"" + bad +
         "\" is no address from 0 to 4294967295" + kept;
}

bool Objekt::SetobjectAddrDownStr(const std::string& value) {
  std::int32_t n = MaxDownAddressCount();
  if (value.find('/') == std::string::npos) {
    // One part, the text of nearly every object: no split, no list.
    std::uint32_t v = 0;
    if (!ReadDownPart(value, n <= 1 ? 0xFFFFFFFFU : DownAddressLimit(), v)) return false;
    FonAddr = FoffAddr = FexecAddr = 0;
    FobjectAddrDown = v;
    FModbusAddrDown = n == 2 ? 0 : v;
    return true;
  }
  std::size_t parts = SplitString(value, "/").size();
  // A text the object cannot take keeps the addresses it has.
  if (!PartsFit(n, parts)) return false;
  std::vector<std::uint32_t> a;
  std::string bad;
  // One-address objects take the number as given, unlimited.
  if (!ReadDownParts(value, n <= 1 ? 0xFFFFFFFFU : DownAddressLimit(), a, bad)) return false;
  FonAddr = FoffAddr = FexecAddr = 0;
  FobjectAddrDown = 0;
  FModbusAddrDown = 0;
  if (n <= 1) {
    FobjectAddrDown = a[0];
    FModbusAddrDown = a[0];
    return true;
  }
  if (n == 2) {
    if (a.size() == 1) {
      FobjectAddrDown = a[0];
    } else {
      FonAddr = a[0];
      FoffAddr = a[1];
    }
    return true;
  }
  if (a.size() == 1) {
    FobjectAddrDown = a[0];
    FModbusAddrDown = a[0];
  } else {
    FonAddr = a[0];
    FoffAddr = a[1];
    FexecAddr = a[2];
    FModbusAddrDown = PackThreeAddr(a[0], a[1], a[2]);
    FobjectAddrDown = a[2];
  }
  return true;
}

void Objekt::SetobjectAddrDownStrNr(std::uint32_t value) {
  // The one-part branch of SetobjectAddrDownStr: a number always fits.
  const std::int32_t n = MaxDownAddressCount();
  const std::uint32_t v = n <= 1 ? value : std::min(value, DownAddressLimit());
  FonAddr = FoffAddr = FexecAddr = 0;
  FobjectAddrDown = v;
  FModbusAddrDown = n == 2 ? 0 : v;
}

std::uint32_t Objekt::GetobjectAddrDownIEC103() const {
  std::uint32_t hi = FobjectType;
  if (FobjectType == otAI) hi += static_cast<std::uint32_t>(index) * 102;
  return fnCode | (static_cast<std::uint32_t>(infoCode) << 8) | ((hi & 0xFFFF) << 16);
}

// ---- Event numbers ----

std::string Objekt::EvNrToStr(std::int32_t channel, std::uint8_t number) {
  if (channel < 0) return std::to_string(number);
  return std::to_string(channel) + "-" + std::to_string(number);
}

namespace {

std::size_t DigitRun(std::string_view s, std::size_t from) {
  std::size_t i = from;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  return i - from;
}

}  // namespace

bool Objekt::IsEvNrText(std::string_view text) {
  // One or two digits, or one to three digits, a dash and one or two digits.
  const std::size_t head = DigitRun(text, 0);
  if (head == text.size()) return head >= 1 && head <= 2;
  if (head < 1 || head > 3 || text[head] != '-') return false;
  const std::size_t tail = DigitRun(text, head + 1);
  return tail >= 1 && tail <= 2 && head + 1 + tail == text.size();
}

void Objekt::ParseEvNrStr(std::string_view text, std::int32_t& channel, std::uint8_t& number) {
  // The forms of IsEvNrText, read in one pass. A run longer than the forms allow is
  // refused below; unsigned, its value may wrap on the way there.
  std::size_t i = 0;
  std::uint32_t head = 0, tail = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9')
    head = head * 10 + static_cast<std::uint32_t>(text[i++] - '0');
  const std::size_t headLen = i;
  if (headLen == text.size() && headLen >= 1 && headLen <= 2) {
    number = static_cast<std::uint8_t>(head);
    channel = -1;
    return;
  }
  if (headLen >= 1 && headLen <= 3 && headLen < text.size() && text[headLen] == '-') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
      tail = tail * 10 + static_cast<std::uint32_t>(text[i++] - '0');
    const std::size_t tailLen = i - headLen - 1;
    if (tailLen >= 1 && tailLen <= 2 && i == text.size()) {
      channel = static_cast<std::int32_t>(head);
      number = static_cast<std::uint8_t>(tail);
      return;
    }
  }
  number = 65;
  channel = -1;
}

}  // namespace gw
