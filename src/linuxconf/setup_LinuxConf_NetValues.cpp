#include "setup_LinuxConf_NetValues.h"

#include <algorithm>

#include "gw_text.h"
#include "setup_general.h"

namespace gw {

namespace {

bool IsAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool IsIfNameWithExtra(std::string_view text, std::string_view extra) {
  if (text.empty() || text.size() > 15 || text == "." || text == ".." || text.front() == '-') return false;
  return std::all_of(text.begin(), text.end(), [&](char c) {
    return IsAsciiAlnum(c) || c == '_' || c == '-' || c == '.' || extra.find(c) != std::string_view::npos;
  });
}

// Words at runs of blanks and tabs.
TStrings Words(std::string_view text) {
  TStrings words;
  std::string w;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!w.empty()) words.push_back(std::move(w));
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) words.push_back(std::move(w));
  return words;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

bool IsValidIfName(std::string_view text) { return IsIfNameWithExtra(text, ""); }

bool IsValidIfLabel(std::string_view text) { return IsIfNameWithExtra(text, ":"); }

bool IsValidListedIfName(std::string_view text) {
  if (IsValidIfLabel(text) || IsIfNameWithExtra(text, "+")) return true;
  if (text.size() > 64) return false;
  if (text.starts_with("pppX(") && text.ends_with(")") && text.size() > 6) {
    static constexpr std::string_view forbidden = "\"'`$\\;#[]*,()=&|<>";
    const std::string_view user = text.substr(5, text.size() - 6);
    return std::all_of(user.begin(), user.end(), [](char c) {
      const auto u = static_cast<unsigned char>(c);
      return u > 0x20 && u != 0x7F && forbidden.find(c) == std::string_view::npos;
    });
  }
  if (!text.starts_with("ipsec")) return false;
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 5 || colon > 8) return false;
  const std::string_view number = text.substr(5, colon - 5);
  const std::string_view local = text.substr(colon + 1);
  if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  // The local side names an interface, or is a network (IPv4 or IPv6).
  return IsValidIfLabel(local) ||
         (local.find('/') != std::string_view::npos &&
          std::all_of(local.begin(), local.end(), [](char c) { return IsHex(c) || c == '.' || c == ':' || c == '/'; }));
}

bool IsValidMacAddress(std::string_view text) {
  if (text.size() != 17) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i % 3 == 2) {
      if (text[i] != ':') return false;
    } else if (!IsHex(text[i])) {
      return false;
    }
  }
  return true;
}

bool IsValidLinkAddrCommand(std::string_view text) {
  if (!IsSingleLineText(text)) return false;
  TStrings w = Words(text);
  if (w.size() == 7 && w[3] == "dev") w.erase(w.begin() + 3);
  return w.size() == 6 && w[0] == "ip" && w[1] == "link" && w[2] == "set" && IsValidIfName(w[3]) &&
         w[4] == "address" && IsValidMacAddress(w[5]);
}

bool IsValidDnsName(std::string_view text) {
  if (text.empty() || text.size() > 253) return false;
  for (const std::string& label : SplitString(text, ".")) {
    if (label.empty() || label.size() > 63 || label.front() == '-') return false;
    for (char c : label)
      if (!IsAsciiAlnum(c) && c != '-' && c != '_') return false;
  }
  return true;
}

bool IsValidIPv4Address(std::string_view text) { return IsValidIPv4Text(text, kIPv4Plain); }

bool IsValidIPv4NetworkText(std::string_view text) { return IsValidIPv4Text(text, kIPv4NetworkPrefix); }

bool IsValidIPv4AddressOrNetwork(std::string_view text) {
  return IsValidIPv4Text(text, kIPv4Plain | kIPv4NetworkPrefix);
}

bool IsValidGatewayText(std::string_view text) {
  if (IsValidIPv4Address(text)) return true;
  return IsValidIfName(text) && std::any_of(text.begin(), text.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
         });
}

bool IsNoGatewayAddress(std::string_view text) { return text == "0.0.0.0"; }

bool IsValidDecimalText(std::string_view text) {
  return !text.empty() && text.size() <= 9 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsSingleLineText(std::string_view text) {
  return std::none_of(text.begin(), text.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 32 && c != '\t'; }) &&
         text.find('\x7f') == std::string_view::npos;
}

void CheckIfName(std::string_view text, std::string_view what) {
  if (!IsValidIfName(text))
    throw ENetworkValueError(std::string(what) + " " + Quoted(text) + " is not a valid interface name");
}

void CheckIPv4Address(std::string_view text, std::string_view what) {
  if (!IsValidIPv4Address(text))
    throw ENetworkValueError(std::string(what) + " " + Quoted(text) + " is not an IPv4 address");
}

void CheckIPv4AddressOrNetwork(std::string_view text, std::string_view what) {
  if (!IsValidIPv4AddressOrNetwork(text))
    throw ENetworkValueError(std::string(what) + " " + Quoted(text) + " is neither an IPv4 address nor a network");
}

// ---- name=value pairs ----

namespace {
// Below this a scan is quicker than the index.
constexpr std::size_t kIndexedFrom = 16;
}  // namespace

int TNameValueStrings::IndexOfName(std::string_view name) const {
  if (FItems.size() < kIndexedFrom) {
    for (std::size_t i = 0; i < FItems.size(); ++i)
      if (SameText(FItems[i].first, name)) return static_cast<int>(i);
    return -1;
  }
  if (!FIndexed) {
    FIndex.clear();
    FIndex.reserve(FItems.size());
    for (std::size_t i = 0; i < FItems.size(); ++i) FIndex.try_emplace(LowerCase(FItems[i].first), static_cast<int>(i));
    FIndexed = true;
  }
  const auto it = FIndex.find(LowerCase(name));
  return it == FIndex.end() ? -1 : it->second;
}

void TNameValueStrings::Appended() const {
  if (FIndexed) FIndex.try_emplace(LowerCase(FItems.back().first), static_cast<int>(FItems.size() - 1));
}

void TNameValueStrings::Clear() {
  FItems.clear();
  FIndex.clear();
  FIndexed = false;
}

std::string TNameValueStrings::Values(std::string_view name) const {
  const int i = IndexOfName(name);
  return i < 0 ? std::string() : FItems[static_cast<std::size_t>(i)].second;
}

void TNameValueStrings::SetValues(const std::string& name, const std::string& value) {
  const int i = IndexOfName(name);
  if (value.empty()) {
    if (i >= 0) Delete(i);
  } else if (i >= 0) {
    FItems[static_cast<std::size_t>(i)].second = value;
  } else {
    Add(name, value);
  }
}

void TNameValueStrings::Add(const std::string& name, const std::string& value) {
  FItems.emplace_back(name, value);
  Appended();
}

void TNameValueStrings::AppendToValue(int i, std::string_view item) {
  std::string& v = FItems.at(static_cast<std::size_t>(i)).second;
  if (!v.empty()) v += ',';
  v += item;
}

void TNameValueStrings::Delete(int i) {
  FItems.erase(FItems.begin() + i);
  FIndex.clear();
  FIndexed = false;
}

// ---- key=value lines ----

int KeyLineIndex(const TStrings& lines, std::string_view key, char separator) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t p = lines[i].find(separator);
    if (p != std::string::npos && SameText(Trim(std::string_view(lines[i]).substr(0, p)), key))
      return static_cast<int>(i);
  }
  return -1;
}

std::string KeyLineValue(const TStrings& lines, std::string_view key, char separator) {
  const int i = KeyLineIndex(lines, key, separator);
  if (i < 0) return {};
  const std::string& line = lines[static_cast<std::size_t>(i)];
  return Trim(std::string_view(line).substr(line.find(separator) + 1));
}

void SetKeyLineValue(TStrings& lines, const std::string& key, const std::string& value, char separator) {
  const int i = KeyLineIndex(lines, key, separator);
  if (value.empty()) {
    if (i >= 0) lines.erase(lines.begin() + i);
    return;
  }
  std::string line = key + separator + value;
  if (i >= 0)
    lines[static_cast<std::size_t>(i)] = std::move(line);
  else
    lines.push_back(std::move(line));
}

// ---- comma lists ----

TStrings SplitCommaList(std::string_view text) {
  if (text.empty()) return {};
  return SplitString(text, ",");
}

std::string JoinCommaList(const TStrings& items) { return JoinStrings(items, ","); }

bool CommaListHas(std::string_view list, std::string_view item) {
  const TStrings items = SplitCommaList(list);
  return std::find(items.begin(), items.end(), item) != items.end();
}

}  // namespace gw
