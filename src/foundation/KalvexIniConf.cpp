#include "KalvexIniConf.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "gw_text.h"
#include "setup_fileFunctions.h"

namespace gw {

namespace {

// How the file's bytes were written; a write keeps it.
enum TIniEncoding : std::uint8_t { ieUtf8, ieUtf8Bom, ieUtf16LE, ieUtf16BE };

}  // namespace

struct IniText {
  std::vector<std::string> lines;
  bool crlf = false;
  TIniEncoding encoding = ieUtf8;
};

struct TIniSnapshot {
  IniText user, defaults;
};

namespace {

// problem gets why a file that is there was not read.
IniText ReadIniText(const std::string& fileName, std::string* problem = nullptr) {
  IniText t;
  std::string raw;
  if (problem) problem->clear();
  if (fileName.empty()) return t;
  int err = 0;
  // Only a regular file: a pipe would hang the start and a device fill the memory.
  const TFileReadResult r = ReadFileBytes(fileName, raw, &err, TIniFile::MaxFileBytes, true);
  if (r != frOK) {
    // A missing file is no problem; one that is there but cannot be opened is.
    const bool missing = r == frCannotOpen && (err == ENOENT || err == ENOTDIR);
    if (problem && !missing) *problem = FileReadFailureText(r, err, TIniFile::MaxFileBytes);
    return t;
  }
  bool codePage = false;
  if (raw.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    t.encoding = ieUtf8Bom;
    raw.erase(0, 3);
  } else if (raw.compare(0, 2, "\xFF\xFE") == 0 || raw.compare(0, 2, "\xFE\xFF") == 0) {
    // Windows profile files may be UTF-16 with a byte-order mark.
    t.encoding = raw[0] == '\xFF' ? ieUtf16LE : ieUtf16BE;
    raw = Utf16BytesToUtf8(std::string_view(raw).substr(2), t.encoding == ieUtf16BE);
  } else {
    // An INI file written by the older program is in the 8-bit code page. Line by
    // line: a value the older program added to our UTF-8 file must not turn the other
    // lines into code-page text, which the next write would store doubly encoded.
    codePage = !IsValidUtf8(raw);
  }
  t.crlf = raw.find("\r\n") != std::string::npos;
  auto add = [&](std::string line) {
    t.lines.push_back(codePage && !IsValidUtf8(line) ? CodePageToUtf8(line) : std::move(line));
  };
  std::size_t start = 0;
  while (start < raw.size()) {
    std::size_t e = raw.find_first_of("\r\n", start);
    if (e == std::string::npos) {
      add(raw.substr(start));
      break;
    }
    add(raw.substr(start, e - start));
    start = e + ((raw[e] == '\r' && e + 1 < raw.size() && raw[e + 1] == '\n') ? 2 : 1);
  }
  return t;
}

// The section name of a header line, or false.
bool SectionHeader(std::string_view line, std::string& name) {
  std::string t = Trim(line);
  if (t.empty() || t[0] != '[') return false;
  std::size_t e = t.find(']');
  if (e == std::string::npos) return false;
  name = Trim(std::string_view(t).substr(1, e - 1));
  return true;
}

bool KeyLine(std::string_view line, std::string& key, std::string& value) {
  std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(line.substr(0, eq));
  value = std::string(line.substr(eq + 1));
  return true;
}

std::string CleanValue(std::string_view raw) {
  std::string v = Trim(raw);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  if (v.size() > TIniFile::MaxValueLength && Utf16Length(v) > TIniFile::MaxValueLength) {
    std::u16string w = Utf8ToUtf16(v).substr(0, TIniFile::MaxValueLength);
    if (!w.empty() && w.back() >= 0xD800 && w.back() <= 0xDBFF) w.pop_back();
    v = Utf16ToUtf8(w);
  }
  return v;
}

// Range [first, end) of the lines belonging to the section's body; false when missing.
bool FindSection(const std::vector<std::string>& lines, std::string_view section, std::size_t& first,
                 std::size_t& end) {
  std::string name;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (SectionHeader(lines[i], name) && SameText(name, section)) {
      first = i + 1;
      end = first;
      std::string other;
      while (end < lines.size() && !SectionHeader(lines[end], other)) ++end;
      return true;
    }
  }
  return false;
}

// The settings may hold the SSH password: a new file is for its owner only.
constexpr int kNewIniMode = 0600;

void WriteIniText(const std::string& fileName, const IniText& t, bool secret) {
  const std::string fail = "Unable to write to " + fileName;
  // A read-only file stays untouched, as the platform's profile files behave (the
  // writer refuses it).
  std::string body;
  const char* eol = t.crlf ? "\r\n" : "\n";
  for (const auto& l : t.lines) {
    body += l;
    body += eol;
  }
  switch (t.encoding) {
    case ieUtf8: break;
    case ieUtf8Bom: body.insert(0, "\xEF\xBB\xBF"); break;
    case ieUtf16LE: body = "\xFF\xFE" + Utf8ToUtf16Bytes(body, false); break;
    case ieUtf16BE: body = "\xFE\xFF" + Utf8ToUtf16Bytes(body, true); break;
  }
  if (WriteFileReplacing(fileName, body, nullptr, secret ? kNewIniMode : -1, kNewIniMode) != fwOK)
    throw EIniFileException(fail);
}

// The value of the key, or false when the file has no such key in that section.
bool FindValue(const IniText& t, std::string_view section, std::string_view key, std::string& value) {
  std::size_t first = 0, end = 0;
  if (!FindSection(t.lines, section, first, end)) return false;
  std::string k, v;
  for (std::size_t i = first; i < end; ++i) {
    if (KeyLine(t.lines[i], k, v) && SameText(k, key)) {
      value = v;
      return true;
    }
  }
  return false;
}

}  // namespace

TIniFile::TIniFile(std::string fileName, std::string defaultsFileName)
    : FFileName(std::move(fileName)), FDefaultsFileName(std::move(defaultsFileName)) {}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
  std::string v;
  if (FindValue(ReadIniText(FFileName, &FReadProblem), section, key, v)) return CleanValue(v);
  if (FindValue(ReadIniText(FDefaultsFileName), section, key, v)) return CleanValue(v);
  return std::string(def);
}

std::shared_ptr<const TIniSnapshot> TIniFile::Snapshot() const {
  auto s = std::make_shared<TIniSnapshot>();
  s->user = ReadIniText(FFileName, &FReadProblem);
  s->defaults = ReadIniText(FDefaultsFileName);
  return s;
}

std::string TIniFile::ReadString(const TIniSnapshot& snap, std::string_view section, std::string_view key,
                                 std::string_view def) {
  std::string v;
  if (FindValue(snap.user, section, key, v)) return CleanValue(v);
  if (FindValue(snap.defaults, section, key, v)) return CleanValue(v);
  return std::string(def);
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
  std::string v;
  return FindValue(ReadIniText(FFileName), section, key, v) ||
         FindValue(ReadIniText(FDefaultsFileName), section, key, v);
}

bool TIniFile::SectionExists(std::string_view section) const {
  std::size_t first = 0, end = 0;
  return FindSection(ReadIniText(FFileName).lines, section, first, end) ||
         FindSection(ReadIniText(FDefaultsFileName).lines, section, first, end);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  WriteStrings({TIniWrite{std::string(section), std::string(key), std::string(value)}});
}

namespace {

// Sets one value in the text; false when the installation's defaults give it already.
bool SetValueLine(IniText& t, const IniText* defaults, std::string_view section, std::string_view key,
                  std::string_view value) {
  // A value the installation gives and the user has not set stays the installation's,
  // so that a later change there still reaches this user.
  std::string v;
  if (defaults && !FindValue(t, section, key, v) && FindValue(*defaults, section, key, v) && CleanValue(v) == value)
    return false;
  // Reading trims the value and drops a pair of quotes around it: a value that either
  // would change goes in double quotes, so that it reads back as written.
  const bool quote = !value.empty() && (static_cast<unsigned char>(value.front()) <= ' ' ||
                                        static_cast<unsigned char>(value.back()) <= ' ' ||
                                        (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                                         value.back() == value.front()));
  std::string line = std::string(key) + "=" + (quote ? "\"" + std::string(value) + "\"" : std::string(value));
  std::size_t first = 0, end = 0;
  if (!FindSection(t.lines, section, first, end)) {
    if (!t.lines.empty() && !Trim(t.lines.back()).empty()) t.lines.emplace_back();
    std::string header(1, '[');
    header += section;
    header += ']';
    t.lines.push_back(header);
    t.lines.push_back(line);
    return true;
  }
  std::string k;
  for (std::size_t i = first; i < end; ++i) {
    if (KeyLine(t.lines[i], k, v) && SameText(k, key)) {
      t.lines[i] = line;
      return true;
    }
  }
  // After the section's last non-blank line, so the blank separator stays.
  std::size_t at = end;
  while (at > first && Trim(t.lines[at - 1]).empty()) --at;
  t.lines.insert(t.lines.begin() + static_cast<std::ptrdiff_t>(at), line);
  return true;
}

bool HoldsSecret(const IniText& t, const std::vector<std::string>& keys) {
  if (keys.empty()) return false;
  std::string k, v;
  for (const auto& line : t.lines)
    if (KeyLine(line, k, v) && !CleanValue(v).empty())
      for (const auto& s : keys)
        if (SameText(k, s)) return true;
  return false;
}

// The writers of one settings folder take turns: the lock is on the folder, which the
// replace by rename leaves in place (a lock on the file would go with the old file).
class TFolderLock {
 public:
  explicit TFolderLock(const std::string& file) {
    std::string folder = std::filesystem::path(file).parent_path().string();
    if (folder.empty()) folder = ".";
    FFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (FFd >= 0)
      while (::flock(FFd, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~TFolderLock() {
    if (FFd >= 0) ::close(FFd);
  }
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;

 private:
  int FFd = -1;
};

}  // namespace

void TIniFile::WriteStrings(const std::vector<TIniWrite>& writes) {
  // A line break would end the value and start lines of its own.
  for (const auto& w : writes)
    if (w.value.find_first_of("\r\n") != std::string::npos)
      throw EIniFileException("Unable to write to " + FFileName + ": line break in [" + w.section + "] " + w.key);
  TFolderLock lock(FFileName);
  IniText t = ReadIniText(FFileName, &FReadProblem);
  // A file that is there but cannot be read is not replaced by one made of these values.
  if (!FReadProblem.empty()) throw EIniFileException("Unable to write to " + FFileName);
  IniText defaults;
  if (!FDefaultsFileName.empty()) defaults = ReadIniText(FDefaultsFileName);
  bool changed = false;
  for (const auto& w : writes)
    changed |= SetValueLine(t, FDefaultsFileName.empty() ? nullptr : &defaults, w.section, w.key, w.value);
  if (!changed) return;
  WriteIniText(FFileName, t, HoldsSecret(t, FSecretKeys));
}

const char* IniPropTypeName(TIniPropType t) {
  switch (t) {
    case iptInteger: return "Integer";
    case iptBoolean: return "Boolean";
    case iptChar: return "Char";
    case iptString: return "string";
  }
  return "";
}

TIniConfiguration::TIniConfiguration(std::string section) : FSection(std::move(section)) {}

void TIniConfiguration::AddInteger(const char* name, std::int32_t& field, std::int32_t def) {
  std::int32_t* f = &field;
  FProps.push_back({name, iptInteger, def, [f] { return TIniValue(*f); },
                    [f](const TIniValue& v) { *f = std::get<std::int32_t>(v); }});
  field = def;
}

void TIniConfiguration::AddBoolean(const char* name, bool& field, bool def) {
  bool* f = &field;
  FProps.push_back(
      {name, iptBoolean, def, [f] { return TIniValue(*f); }, [f](const TIniValue& v) { *f = std::get<bool>(v); }});
  field = def;
}

void TIniConfiguration::AddChar(const char* name, char& field, char def) {
  char* f = &field;
  FProps.push_back(
      {name, iptChar, def, [f] { return TIniValue(*f); }, [f](const TIniValue& v) { *f = std::get<char>(v); }});
  field = def;
}

void TIniConfiguration::AddString(const char* name, std::string& field, std::string def) {
  std::string* f = &field;
  field = def;
  FProps.push_back({name, iptString, std::move(def), [f] { return TIniValue(*f); },
                    [f](const TIniValue& v) { *f = std::get<std::string>(v); }});
}

std::vector<const TIniProp*> TIniConfiguration::Props() const {
  std::vector<const TIniProp*> r;
  for (const auto& p : FProps) r.push_back(&p);
  std::stable_sort(r.begin(), r.end(),
                   [](const TIniProp* a, const TIniProp* b) { return CompareText(a->name, b->name) < 0; });
  return r;
}

const TIniProp* TIniConfiguration::FindProp(std::string_view name) const {
  for (const auto& p : FProps)
    if (SameText(p.name, name)) return &p;
  return nullptr;
}

void TIniConfiguration::LoadDefaults() {
  for (auto& p : FProps) p.set(p.def);
}

void TIniConfiguration::SetValue(const std::string& prop, const TIniValue& v) {
  const TIniProp* p = FindProp(prop);
  if (p && p->def.index() == v.index()) p->set(v);
}

TIniValue TIniConfiguration::GetValue(const std::string& prop) const {
  const TIniProp* p = FindProp(prop);
  return p ? p->get() : TIniValue(std::string());
}

void TIniConfiguration::Load(const TIniFile& ini) { Load(*ini.Snapshot()); }

void TIniConfiguration::Load(const TIniSnapshot& snap) {
  for (const TIniProp* p : Props()) {
    std::string text = TIniFile::ReadString(snap, FSection, p->name, NotFoundMarker);
    if (text == NotFoundMarker) continue;
    switch (p->type) {
      case iptInteger: LoadInteger(p->name, text); break;
      case iptBoolean: LoadBoolean(p->name, text); break;
      case iptChar: LoadChar(p->name, text); break;
      case iptString: LoadString(p->name, text); break;
    }
  }
}

void TIniConfiguration::Save(TIniFile& ini) {
  std::vector<TIniWrite> writes;
  CollectWrites(writes);
  ini.WriteStrings(writes);
}

void TIniConfiguration::CollectWrites(std::vector<TIniWrite>& writes) {
  for (const TIniProp* p : Props()) {
    std::string text;
    switch (p->type) {
      case iptInteger: SaveInteger(p->name, text); break;
      case iptBoolean: SaveBoolean(p->name, text); break;
      case iptChar: SaveChar(p->name, text); break;
      case iptString: SaveString(p->name, text); break;
    }
    writes.push_back({FSection, p->name, std::move(text)});
  }
}

void TIniConfiguration::LoadFile(const std::string& fileName) {
  TIniFile ini(fileName);
  Load(ini);
}

void TIniConfiguration::SaveFile(const std::string& fileName) {
  TIniFile ini(fileName);
  ini.SetSecretKeys(SecretKeys());
  Save(ini);
}

void TIniConfiguration::LoadBoolean(const std::string& prop, const std::string& text) {
  bool b = false;
  std::int32_t n = 0;
  if (SameText(text, "True"))
    b = true;
  else if (SameText(text, "False"))
    b = false;
  else if (TryStrToInt(text, n))
    b = n != 0;
  SetValue(prop, b);
}

void TIniConfiguration::LoadInteger(const std::string& prop, const std::string& text) {
  SetValue(prop, StrToIntDef(text, 0));
}

void TIniConfiguration::LoadChar(const std::string& prop, const std::string& text) {
  // The reader has trimmed the value outside its quotes already: a tab or blank written
  // in quotes is the value itself. The separators are single bytes; a character beyond
  // ASCII cannot be one.
  if (!text.empty() && static_cast<unsigned char>(text[0]) < 0x80) SetValue(prop, text[0]);
}

void TIniConfiguration::LoadString(const std::string& prop, const std::string& text) { SetValue(prop, text); }

void TIniConfiguration::SaveBoolean(const std::string& prop, std::string& text) {
  TIniValue v = GetValue(prop);
  text = (std::holds_alternative<bool>(v) && std::get<bool>(v)) ? "True" : "False";
}

void TIniConfiguration::SaveInteger(const std::string& prop, std::string& text) {
  TIniValue v = GetValue(prop);
  text = std::to_string(std::holds_alternative<std::int32_t>(v) ? std::get<std::int32_t>(v) : 0);
}

void TIniConfiguration::SaveChar(const std::string& prop, std::string& text) {
  TIniValue v = GetValue(prop);
  text = std::holds_alternative<char>(v) ? std::string(1, std::get<char>(v)) : std::string();
}

void TIniConfiguration::SaveString(const std::string& prop, std::string& text) {
  TIniValue v = GetValue(prop);
  text = std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string();
}

void TKalvexIni::Load() {
  if (FIniFile) TIniConfiguration::Load(*FIniFile);
}

void TKalvexIni::Save() {
  if (FIniFile) TIniConfiguration::Save(*FIniFile);
}

}  // namespace gw
