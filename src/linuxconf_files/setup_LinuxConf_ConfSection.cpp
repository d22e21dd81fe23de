#include "setup_LinuxConf_ConfSection.h"

#include <algorithm>
#include <utility>

#include "gw_text.h"

namespace gw {

namespace {
// Separates a repeated key from its counter in the inner name; never part of a trimmed key's end.
constexpr char kRepeatMark = '\x1F';

bool IsComment(std::string_view s) { return !s.empty() && s[0] == '#'; }
}  // namespace

TConfSection::TConfSection(std::string delim) : Fdelim(std::move(delim)) {}

TConfSection::~TConfSection() { Clear(); }

void TConfSection::SetStrings(const TStrings&) { Clear(); }

void TConfSection::GetStrings(TStrings& lines) const { lines.clear(); }

void TConfSection::Clear() {
  for (auto& [name, child] : FSections) child->Clear();
  FSections.clear();
  FKVP.clear();
  FSort.clear();
  FRepeats.clear();
}

void TConfSection::SplitFirst(std::string_view text, std::string_view separator, std::string& head,
                              std::string& tail) {
  const std::size_t p = separator.empty() ? std::string_view::npos : text.find(separator);
  if (p == std::string_view::npos) {
    head = std::string(text);
    tail.clear();
  } else {
    head = std::string(text.substr(0, p));
    tail = std::string(text.substr(p + separator.size()));
  }
}

void TConfSection::SplitLast(std::string_view text, std::string_view separators, std::string& head,
                             std::string& tail) {
  const std::size_t p = text.find_last_of(separators);
  if (p == std::string_view::npos) {
    head.clear();
    tail = std::string(text);
  } else {
    head = std::string(text.substr(0, p));
    tail = std::string(text.substr(p + 1));
  }
}

void TConfSection::SplitHead(std::string_view path, std::string& first, std::string& rest) const {
  SplitFirst(path, Fdelim, first, rest);
}

void TConfSection::SplitPath(std::string_view keyPath, std::string& sectionPath, std::string& key) const {
  SplitLast(keyPath, Fdelim, sectionPath, key);
}

void TConfSection::SetLocalKVP(const std::string& key, const std::string& value) {
  std::string k = Trim(key);
  auto it = FKVP.find(k);
  if (it == FKVP.end()) {
    FSort.push_back(k);
    FKVP.emplace(std::move(k), Trim(value));
  } else {
    it->second = Trim(value);
  }
}

TConfSection* TConfSection::GetLocalSection(const std::string& name) {
  const std::string n = Trim(name);
  if (n.empty()) return this;
  auto it = FSections.find(n);
  if (it != FSections.end()) return it->second.get();
  auto child = std::make_unique<TConfSection>(Fdelim);
  TConfSection* c = child.get();
  FSections.emplace(n, std::move(child));
  SetLocalKVP(n, "");
  return c;
}

const TConfSection* TConfSection::FindLocalSection(const std::string& name) const {
  auto it = FSections.find(name);
  return it == FSections.end() ? nullptr : it->second.get();
}

bool TConfSection::RenameLocalSection(const std::string& from, const std::string& to) {
  auto it = FSections.find(from);
  if (it == FSections.end() || from == to || FKVP.count(to) != 0 || FSections.count(to) != 0) return false;
  std::unique_ptr<TConfSection> child = std::move(it->second);
  FSections.erase(it);
  FSections.emplace(to, std::move(child));
  FKVP.erase(from);
  FKVP.emplace(to, "");
  std::replace(FSort.begin(), FSort.end(), from, to);
  return true;
}

void TConfSection::SplitHeadExisting(const std::string& path, std::string& first, std::string& rest) const {
  // A child read from a file may hold the delimiter in its name ("conn office.lan"); the
  // longest leading part of the path that names an existing child is that child.
  if (!Fdelim.empty() && !FSections.empty()) {
    std::size_t p = path.size();
    while (p != std::string::npos && p > 0) {
      const std::string head = Trim(std::string_view(path).substr(0, p));
      if (head.find(Fdelim) != std::string::npos && FSections.count(head) != 0) {
        first = head;
        rest = p >= path.size() ? std::string() : path.substr(p + Fdelim.size());
        return;
      }
      p = p == 0 ? std::string::npos : path.rfind(Fdelim, p - 1);
    }
  }
  SplitHead(path, first, rest);
}

TConfSection* TConfSection::GetSection(const std::string& path) {
  TConfSection* cur = this;
  std::string rest = path;
  while (true) {
    std::string first, tail;
    cur->SplitHeadExisting(rest, first, tail);
    first = Trim(first);
    if (!first.empty()) cur = cur->GetLocalSection(first);
    if (tail.empty()) return cur;
    rest = std::move(tail);
  }
}

bool TConfSection::TryGetSection(const std::string& path, const TConfSection*& section) const {
  const TConfSection* cur = this;
  std::string rest = path;
  while (true) {
    std::string first, tail;
    cur->SplitHeadExisting(rest, first, tail);
    first = Trim(first);
    if (!first.empty()) {
      cur = cur->FindLocalSection(first);
      if (!cur) {
        section = nullptr;
        return false;
      }
    }
    if (tail.empty()) {
      section = cur;
      return true;
    }
    rest = std::move(tail);
  }
}

bool TConfSection::TryGetSection(const std::string& path, TConfSection*& section) {
  const TConfSection* c = nullptr;
  const bool ok = std::as_const(*this).TryGetSection(path, c);
  section = const_cast<TConfSection*>(c);
  return ok;
}

std::string TConfSection::LocalValue(const std::string& key) const {
  // A key the file repeats reads as its last line, as strongSwan takes it.
  auto r = FRepeats.find(key);
  if (r != FRepeats.end() && !r->second.empty()) {
    auto it = FKVP.find(r->second.back());
    if (it != FKVP.end()) return it->second;
  }
  auto it = FKVP.find(key);
  return it == FKVP.end() ? std::string() : it->second;
}

const std::string* TConfSection::LocalEntry(const std::string& name) const {
  auto it = FKVP.find(name);
  return it == FKVP.end() ? nullptr : &it->second;
}

std::string TConfSection::KeyName(const std::string& name) {
  // A comment is never repeated under an inner name, and its text may hold the mark.
  if (IsComment(name)) return name;
  const std::size_t p = name.rfind(kRepeatMark);
  if (p == std::string::npos || p + 1 == name.size()) return name;
  for (std::size_t i = p + 1; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return name;
  return name.substr(0, p);
}

void TConfSection::EraseName(const std::string& name) {
  FSections.erase(name);
  FKVP.erase(name);
  FSort.erase(std::remove(FSort.begin(), FSort.end(), name), FSort.end());
}

void TConfSection::DropRepeats(const std::string& key) {
  auto r = FRepeats.find(key);
  if (r == FRepeats.end()) return;
  const TStrings inner = std::move(r->second);
  FRepeats.erase(r);
  for (const auto& n : inner) EraseName(n);
}

void TConfSection::AddLocalKVP(const std::string& key, const std::string& value, bool exactValue) {
  const std::string k = Trim(key);
  if (FKVP.count(k) == 0 || IsComment(k) || FSections.count(k) != 0) {
    SetLocalKVP(k, value);
    if (exactValue && !IsComment(k)) FKVP[k] = value;
    return;
  }
  TStrings& inner = FRepeats[k];
  std::string name;
  for (std::size_t n = inner.size() + 1;; ++n) {
    name = k + kRepeatMark + std::to_string(n);
    if (FKVP.count(name) == 0) break;
  }
  inner.push_back(name);
  FSort.push_back(name);
  FKVP.emplace(name, exactValue ? value : Trim(value));
}

bool TConfSection::FindDelimitedKey(const std::string& keyPath, const TConfSection*& section,
                                    std::string& key) const {
  if (Fdelim.empty()) return false;
  const TConfSection* cur = this;
  std::string rest = keyPath;
  while (true) {
    if (rest.find(Fdelim) == std::string::npos) return false;
    if (cur->FKVP.count(rest) != 0) {
      section = cur;
      key = rest;
      return true;
    }
    std::string first, tail;
    cur->SplitHeadExisting(rest, first, tail);
    if (tail.empty()) return false;
    first = Trim(first);
    if (!first.empty()) {
      cur = cur->FindLocalSection(first);
      if (!cur) return false;
    }
    rest = std::move(tail);
  }
}

std::string TConfSection::GetKVP(const std::string& keyPath) {
  if (IsComment(keyPath)) return LocalValue(keyPath);
  const TConfSection* found = nullptr;
  std::string key;
  if (FindDelimitedKey(keyPath, found, key)) return found->LocalValue(key);
  std::string sectionPath;
  SplitPath(keyPath, sectionPath, key);
  return GetSection(sectionPath)->LocalValue(key);
}

void TConfSection::SetKVP(const std::string& keyPath, const std::string& value) {
  if (keyPath.empty()) return;
  if (IsComment(keyPath)) {
    SetLocalKVP(keyPath, value);
    return;
  }
  const TConfSection* found = nullptr;
  std::string key;
  TConfSection* s = nullptr;
  if (FindDelimitedKey(keyPath, found, key)) {
    s = const_cast<TConfSection*>(found);
  } else {
    std::string sectionPath;
    SplitPath(keyPath, sectionPath, key);
    s = GetSection(sectionPath);
  }
  s->SetLocalKVP(key, value);
  s->DropRepeats(Trim(key));
}

bool TConfSection::TryGetValue(const std::string& key, std::string& value) const {
  value.clear();
  if (FKVP.count(key) == 0) return false;
  value = LocalValue(key);
  return true;
}

bool TConfSection::HasKey(const std::string& keyPath) const {
  if (IsComment(keyPath)) return FKVP.count(keyPath) != 0;
  const TConfSection* s = nullptr;
  std::string sectionPath, key;
  if (FindDelimitedKey(keyPath, s, key)) return true;
  SplitPath(keyPath, sectionPath, key);
  return TryGetSection(sectionPath, s) && s->FKVP.count(key) != 0;
}

void TConfSection::SetDefault(const std::string& keyPath, const std::string& value) {
  if (!HasKey(keyPath)) SetKVP(keyPath, value);
}

void TConfSection::SetDefault2(const std::string& keyPath, const std::string& expected, const std::string& value) {
  if (!HasKey(keyPath) || GetKVP(keyPath) == expected) SetKVP(keyPath, value);
}

bool TConfSection::RemoveEverywhere(std::string_view rest) {
  bool removed = false;
  const std::size_t first = Fdelim.empty() ? std::string_view::npos : rest.find(Fdelim);
  if (first != std::string_view::npos) {
    // The name up to the first delimiter (none: this section), then the rest within it.
    const std::string head = Trim(rest.substr(0, first));
    TConfSection* child = head.empty() ? this : const_cast<TConfSection*>(FindLocalSection(head));
    if (child && child->RemoveEverywhere(rest.substr(first + Fdelim.size()))) removed = true;
    // A child read from a file with the delimiter in its name takes more of the path.
    std::size_t lead = 0;
    while (lead < rest.size() && static_cast<unsigned char>(rest[lead]) <= ' ') ++lead;
    for (auto& [name, section] : FSections) {
      if (name.find(Fdelim) == std::string::npos || rest.substr(lead).substr(0, name.size()) != name) continue;
      std::size_t p = lead + name.size();
      while (p < rest.size() && static_cast<unsigned char>(rest[p]) <= ' ' && rest.substr(p, Fdelim.size()) != Fdelim)
        ++p;
      if (rest.substr(p, Fdelim.size()) == Fdelim && section->RemoveEverywhere(rest.substr(p + Fdelim.size())))
        removed = true;
    }
  }
  const std::string key(rest);
  if (FKVP.count(key) != 0) {
    DropRepeats(key);
    EraseName(key);
    removed = true;
  }
  return removed;
}

void TConfSection::Remove(const std::string& keyPath) {
  if (IsComment(keyPath)) {
    DropRepeats(keyPath);
    EraseName(keyPath);
    return;
  }
  // A name read from a file may hold the delimiter ("connections.office {" beside
  // "connections { office {"): the path then reaches more than one entry, and the daemon
  // reads the nested one where this tree finds the dotted one first. All of them go.
  RemoveEverywhere(keyPath);
}

void TConfSection::CopyConf(const TConfSection& source) {
  TStrings lines;
  source.GetStrings(lines);
  SetStrings(lines);
}

}  // namespace gw
