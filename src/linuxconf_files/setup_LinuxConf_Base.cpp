#include "setup_LinuxConf_Base.h"


#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>

#include "gw_text.h"
#include "setup_fileFunctions.h"
#include "setup_resources.h"

namespace fs = std::filesystem;

namespace gw {

// ---- device paths ----

namespace {

TStrings PathComponents(std::string_view path) {
  TStrings parts;
  std::string cur;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  parts.push_back(cur);
  return parts;
}


}  // namespace

bool IsSafeDevicePath(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return false;
  if (!path.empty() && (path[0] == '\\' || path[0] == '/')) return false;
  for (const std::string& part : PathComponents(path))
    if (part == "..") return false;
  return true;
}

bool IsSafeDeviceName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("\\/\0", 3)) ==
                                                                std::string_view::npos;
}

const std::string& CheckDevicePath(const std::string& path) {
  if (!IsSafeDevicePath(path)) throw EDevicePathError("Device path \"" + path + "\" leaves the device folder tree");
  return path;
}

const std::string& CheckDeviceName(const std::string& name) {
  if (!IsSafeDeviceName(name)) throw EDevicePathError("\"" + name + "\" is not a valid device file name");
  return name;
}

std::string DevicePathToLocal(std::string_view path) {
  std::string r(path);
  std::replace(r.begin(), r.end(), '\\', '/');
  return r;
}

namespace {
bool IsInside(const fs::path& p, const fs::path& root) {
  auto r = root.begin(), q = p.begin();
  for (; r != root.end(); ++r, ++q) {
    if (r->empty()) continue;  // a trailing separator of the root
    if (q == p.end() || *q != *r) return false;
  }
  return true;
}
}  // namespace

std::string TreeFileName(const std::string& folder, const std::string& devicePath) {
  CheckDevicePath(devicePath);
  const std::string local = DevicePathToLocal(devicePath);
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(fs::absolute(folder.empty() ? fs::path(".") : fs::path(folder), ec), ec);
  fs::path cur = root;
  for (const fs::path& part : fs::path(local)) {
    if (part.empty() || part == ".") continue;
    cur /= part;
    if (!fs::is_symlink(fs::symlink_status(cur, ec))) continue;
    // Where the link leads, with every link on its way followed.
    fs::path target = fs::read_symlink(cur, ec);
    if (target.is_relative()) target = cur.parent_path() / target;
    const fs::path resolved = fs::weakly_canonical(target, ec);
    if (ec || !IsInside(resolved, root))
      throw EDevicePathError("Device path \"" + devicePath + "\" leaves the folder \"" + folder +
                             "\" through the link \"" + cur.string() + "\"");
    cur = resolved;
  }
  return folder + local;
}

// ---- name=value pairs ----

void TNameValueList::SetValue(const std::string& name, const std::string& value) {
  auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto& p) { return p.first == name; });
  if (value.empty()) {
    if (it != FItems.end()) FItems.erase(it);
  } else if (it != FItems.end()) {
    it->second = value;
  } else {
    FItems.emplace_back(name, value);
  }
}

std::string TNameValueList::Value(const std::string& name) const {
  for (const auto& [n, v] : FItems)
    if (n == name) return v;
  return {};
}

bool TNameValueList::Has(const std::string& name) const {
  return std::any_of(FItems.begin(), FItems.end(), [&](const auto& p) { return p.first == name; });
}

// ---- general ----

TLinuxConfGeneral::~TLinuxConfGeneral() {
  FZXTData = nullptr;
  FLinuxConfFileList = nullptr;
}

void TLinuxConfGeneral::SetZXTData(TLinuxConfDocument* doc) {
  FZXTData = doc;
  if (FLinuxConfFileList)
    for (TLinuxConfFile* f : *FLinuxConfFileList) f->SetZXTData(doc);
}

TDateTime TLinuxConfGeneral::DateOrNow() const {
  if (FUseDate != 0) return FUseDate;
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // Local wall-clock seconds since 1970 over days, moved to the 1899-12-30 epoch.
  const double local = static_cast<double>(now) + static_cast<double>(tm.tm_gmtoff);
  return local / 86400.0 + 25569.0;
}

void TLinuxConfGeneral::LoadDefaultLines(const std::string& resName, TStrings& lines, TForm_SetupVer kind) const {
  lines.clear();
  if (kind == svNone && FZXTData) kind = FZXTData->GetgwVersion2();
  LoadKindResourceLines(lines, resName, kind);
}

std::string TLinuxConfGeneral::DefaultText(const std::string& resName, TForm_SetupVer kind) const {
  TStrings lines;
  LoadDefaultLines(resName, lines, kind);
  return LinesToText(lines, "\r\n");
}

// ---- one file ----

TLinuxConfFile::TLinuxConfFile() = default;

TLinuxConfFile::TLinuxConfFile(const std::string& path, const std::string& resName)
    : FLinuxPath(CheckDevicePath(path)), FResName(resName) {}

TLinuxConfFile::~TLinuxConfFile() {
  if (FLinuxConfFileList) {
    TLinuxConfFileList* list = FLinuxConfFileList;
    FLinuxConfFileList = nullptr;
    list->Remove(this);
  }
  for (TConfDestroyEvent* ev : {&onDestroy_F, &onDestroy_LCF}) {
    if (!*ev) continue;
    try {
      (*ev)(this);
    } catch (...) {
      // a file is always freed
    }
  }
}

void TLinuxConfFile::Setdata(const TStrings& lines) {
  FData = lines;
  Fupdated = true;
}

std::string TLinuxConfFile::content() const { return LinesToText(FData, "\r\n"); }

void TLinuxConfFile::Setcontent(const std::string& text) {
  FData = TextToLines(text);
  Fupdated = true;
}

void TLinuxConfFile::SetLinuxPath(const std::string& path) { FLinuxPath = CheckDevicePath(path); }

std::string TLinuxConfFile::fname() const {
  const std::size_t p = FLinuxPath.find_last_of('\\');
  return p == std::string::npos ? FLinuxPath : FLinuxPath.substr(p + 1);
}

std::string TLinuxConfFile::LinuxPathN() const {
  std::string r;
  r.reserve(FLinuxPath.size() + 1);
  r += '/';
  r += DevicePathToLocal(FLinuxPath);
  return r;
}

bool TLinuxConfFile::GetFormat(int index) const { return index == 1 ? FCRLF : !FCRLF; }

void TLinuxConfFile::SetFormat(int index, bool value) {
  if (value) FCRLF = index == 1;
}

void TLinuxConfFile::addAlterPath(const std::string& path) { FalternativePaths.push_back(CheckDevicePath(path)); }

bool TLinuxConfFile::LoadAsLinuxFile(const std::string& fileName, const std::optional<TEncoding>& encoding) {
  FData.clear();
  FReadEncoding.reset();
  FDroppedCRs = 0;
  FFirstCRLine = -1;
  std::error_code ec;
  if (!fs::is_regular_file(fileName, ec)) return false;
  std::string bytes;
  if (ReadFileBytes(fileName, bytes) != frOK) throw Error("Cannot open file \"" + fileName + "\"");
  if (!FCRLF) {
    int line = 0;
    for (char c : bytes) {
      if (c == '\n') ++line;
      if (c == '\r' && FDroppedCRs++ == 0) FFirstCRLine = line;
    }
  }
  std::size_t mark = 0;
  TEncoding enc;
  if (encoding) {
    enc = *encoding;
    const std::string pre = enc.Preamble();
    if (!pre.empty() && std::string_view(bytes).substr(0, pre.size()) == pre) mark = pre.size();
  } else {
    enc = DetectTextEncoding(bytes, mark);
    // Carriage returns are dropped below; one that splits a UTF-8 character must not make
    // the text the code page's (written back so, it would read as UTF-8 the next time).
    if (mark == 0 && !FCRLF && bytes.find('\r') != std::string::npos) {
      std::erase(bytes, '\r');
      enc = DetectTextEncoding(bytes, mark);
    }
  }
  const std::string text = enc.Decode(std::string_view(bytes).substr(mark));
  FReadEncoding = enc;
  if (FCRLF) {
    FData = TextToLines(text);
  } else {
    // Only LF ends a line; carriage returns are dropped wherever they stand.
    std::string t;
    t.reserve(text.size());
    for (char c : text)
      if (c != '\r') t += c;
    std::size_t i = 0;
    while (i < t.size()) {
      const std::size_t j = t.find('\n', i);
      if (j == std::string::npos) {
        FData.push_back(t.substr(i));
        break;
      }
      FData.push_back(t.substr(i, j - i));
      i = j + 1;
    }
  }
  return true;
}

bool TLinuxConfFile::LoadAsLinuxFileD(const std::string& folder, const std::optional<TEncoding>& encoding) {
  if (LoadAsLinuxFile(TreeFileName(folder, FLinuxPath), encoding)) return true;
  for (const std::string& alt : FalternativePaths)
    if (LoadAsLinuxFile(TreeFileName(folder, alt), encoding)) return true;
  return false;
}

bool TLinuxConfFile::SaveAsLinuxFile(const std::string& fileName, const std::optional<TEncoding>& encoding) {
  if (FData.empty()) return false;
  const TEncoding enc = encoding ? *encoding : FReadEncoding ? *FReadEncoding : TEncoding::UTF8();
  const std::string text = LinesToText(FData, FCRLF ? "\r\n" : "\n");
  std::size_t at = 0;
  const std::string bad = enc.FirstUnencodable(text, &at);
  if (!bad.empty()) {
    const auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
    throw Error("Cannot write file \"" + fileName + "\": line " + std::to_string(line) + " holds \"" + bad +
                "\", which the encoding " + EncodingToName(enc) + " cannot hold");
  }
  const fs::path target(fileName);
  if (target.has_parent_path()) {
    // Ordinary folder modes: the tree is packed for the device as it stands.
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (!fs::is_directory(target.parent_path()))
      throw Error("Cannot create the folder of \"" + fileName + "\"");
  }
  std::string bytes = enc.Encode(text);
  // UTF-8 goes without a mark, unless the text starts with U+FEFF: a reader would take
  // that character for the mark.
  if (enc.Kind() != ek_UTF8 || bytes.rfind(enc.Preamble(), 0) == 0) bytes.insert(0, enc.Preamble());
  // A replaced file keeps its permissions (an init script stays executable); passwords
  // and keys are for the owner only, from the moment the file exists.
  if (WriteFileReplacing(fileName, bytes, nullptr, Fsecret ? 0600 : Fexecutable ? 0755 : -1) != fwOK)
    throw Error("Cannot write file \"" + fileName + "\"");
  return true;
}

bool TLinuxConfFile::SaveAsLinuxFileD(const std::string& folder, const std::optional<TEncoding>& encoding) {
  return SaveAsLinuxFile(TreeFileName(folder, FLinuxPath), encoding);
}

void TLinuxConfFile::LoadDefaults(const std::string& resName) {
  LoadDefaultLines(resName.empty() ? FResName : resName, FData, svNone);
  FReadEncoding.reset();  // a default text is written as UTF-8
  FDroppedCRs = 0;
  FFirstCRLine = -1;
  ReplacePlaceholders();
  Fupdated = true;
}

void TLinuxConfFile::rename(const std::string& newName) {
  CheckDeviceName(newName);
  const std::size_t p = FLinuxPath.find_last_of('\\');
  FLinuxPath = p == std::string::npos ? newName : FLinuxPath.substr(0, p + 1) + newName;
}

void TLinuxConfFile::ReplacePlaceholders() {
  for (const auto& [name, value] : Fdefaults.Items()) {
    if (name.empty()) continue;
    // Most lines hold no placeholder: they stay as they are, without a copy.
    for (std::string& line : FData)
      if (line.find(name) != std::string::npos) line = StringReplaceAll(line, name, value);
  }
}

// ---- file lists ----

TLinuxConfFileList::TLinuxConfFileList(TLinuxConfFileList* parentList) : FparentList(parentList) {
  if (FparentList) FparentList->FChildren.push_back(this);
}

TLinuxConfFileList::~TLinuxConfFileList() {
  for (TLinuxConfFile* f : FItems) {
    if (f->LinuxConfFileList() == this) f->SetOwnerList(nullptr);
    if (FparentList) FparentList->Remove(f);
  }
  for (TLinuxConfFileList* child : FChildren) child->FparentList = nullptr;
  if (FparentList) {
    auto& siblings = FparentList->FChildren;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

int TLinuxConfFileList::IndexOf(const TLinuxConfFile* file) const {
  auto it = std::find(FItems.begin(), FItems.end(), file);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TLinuxConfFileList::Add(TLinuxConfFile* file) {
  FItems.push_back(file);
  if (FparentList) FparentList->Add(file);
}

void TLinuxConfFileList::Remove(TLinuxConfFile* file) {
  const int i = IndexOf(file);
  if (i >= 0) FItems.erase(FItems.begin() + i);
  if (FparentList) FparentList->Remove(file);
}

void TLinuxConfFileList::SetItems(int index, TLinuxConfFile* file) {
  TLinuxConfFile*& slot = FItems.at(static_cast<std::size_t>(index));
  TLinuxConfFile* old = slot;
  if (old == file) return;
  slot = file;
  if (FparentList) {
    FparentList->Remove(old);
    FparentList->Add(file);
  }
}

TLinuxConfFile* TLinuxConfFileList::AddLinuxConfFile(const std::string& path, const std::string& resName,
                                                     TLinuxConfDocument* doc) {
  auto* f = new TLinuxConfFile(path, resName);
  Add(f);
  f->SetZXTData(doc);
  f->SetOwnerList(this);
  return f;
}

void TLinuxConfFileList::makeDef() {
  for (TLinuxConfFile* f : FItems) f->LoadDefaults("");
}

void TLinuxConfFileList::ClearAndFree() {
  const std::vector<TLinuxConfFile*> items = FItems;
  while (!FItems.empty()) Remove(FItems.back());
  for (TLinuxConfFile* f : items) {
    // A file registered in a child list leaves that one too, so no list keeps a freed file.
    TLinuxConfFileList* owner = f->LinuxConfFileList();
    f->SetOwnerList(nullptr);
    if (owner && owner != this) owner->Remove(f);
    delete f;
  }
}

// ---- models ----

TLinuxConfGeneralMain::TLinuxConfGeneralMain() : FOwnList(std::make_unique<TLinuxConfFileList>()) {
  FLinuxConfFileList = FOwnList.get();
}

TLinuxConfGeneralMain::~TLinuxConfGeneralMain() {
  FreeConfFiles();
  FLinuxConfFileList = nullptr;
}

TLinuxConfFile* TLinuxConfGeneralMain::AddConfFile(const std::string& path, const std::string& resName) {
  auto* f = new TLinuxConfFile(path, resName);
  f->SetZXTData(FZXTData);
  f->SetOwnerList(FLinuxConfFileList);
  FLinuxConfFileList->Add(f);
  return f;
}

void TLinuxConfGeneralMain::LoadFileDefaults(TLinuxConfFile* file) {
  if (file) file->LoadDefaults("");
}

void TLinuxConfGeneralMain::FreeConfFiles() {
  if (!FLinuxConfFileList) return;
  for (TLinuxConfFile* f : std::vector<TLinuxConfFile*>(FLinuxConfFileList->FItems)) f->SetZXTData(nullptr);
  FLinuxConfFileList->ClearAndFree();
}

TLinuxConf_FileParser::TLinuxConf_FileParser(const std::string& path, const std::string& resName) {
  Fconf = AddConfFile(path, resName);
  Fconf->Setmode(lcm_SAutomatic);
  LoadFileDefaults(Fconf);
  toData();
}

TLinuxConf_FileParser::~TLinuxConf_FileParser() {
  TLinuxConfFile* f = Fconf;
  Fconf = nullptr;
  delete f;
}

void TLinuxConf_FileParser::writeLines(TStrings&) {}
void TLinuxConf_FileParser::readLines(const TStrings&) {}

void TLinuxConf_FileParser::fromData() {
  if (Fconf) writeLines(Fconf->data());
}

void TLinuxConf_FileParser::toData() {
  if (Fconf) readLines(Fconf->data());
}

// ---- scratch folder ----

TLinuxConfDir::TLinuxConfDir(const std::string& storage) {
  if (storage.find("ZXT") == std::string::npos) return;
  static std::atomic<int> counter{0};
  std::random_device rd;
  std::uniform_int_distribution<int> pick(0, 12344);
  char buf[64];
  std::snprintf(buf, sizeof buf, "p%d_%d", ++counter, pick(rd));
  std::string base = storage;
  if (!base.empty() && base.back() != '/') base += '/';
  FStorage = base + "h" + StringMD5Hex(buf).substr(0, 8);
}

TLinuxConfDir::~TLinuxConfDir() { Clear(); }

void TLinuxConfDir::Clear() {
  FMissing.clear();
  if (FStorage.empty()) return;
  try {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(FStorage, ec))) DeleteDirectoryTree(FStorage);
  } catch (...) {
  }
}

namespace {

// Copies the regular files below from into to, making folders as needed. failed gets a
// line for each file or folder that could not be read or copied, skipped one for each
// entry that is no regular file or folder; paths relative to from.
void CopyTree(const fs::path& from, const fs::path& to, TStrings& failed, TStrings& skipped) {
  std::error_code ec;
  // No folder is no page; one that cannot be looked at is a folder not copied.
  const fs::file_status top = fs::status(from, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) {
    failed.push_back(from.generic_string() + ": the folder could not be read: " + ec.message());
    return;
  }
  if (!fs::is_directory(top)) return;
  auto rel = [&](const fs::path& p) { return p.lexically_relative(from).generic_string(); };
  std::vector<fs::path> folders{from};
  while (!folders.empty()) {
    const fs::path folder = folders.back();
    folders.pop_back();
    const fs::path target = to / folder.lexically_relative(from);
    // Folders are made top down, so checking each one covers every part of the path: a link
    // standing for a folder in the target would carry the pages out of it.
    if (folder != from) {
      std::error_code e;
      if (const fs::file_status d = fs::symlink_status(target, e); fs::is_symlink(d) ||
                                                                    (fs::exists(d) && !fs::is_directory(d))) {
        failed.push_back(rel(folder) + "/: a link or a file stands in the folder's place in the copy; "
                                       "nothing is written through it");
        continue;
      }
    }
    if (fs::create_directories(target, ec); ec) {
      failed.push_back(rel(folder) + "/: the folder could not be made: " + ec.message());
      continue;
    }
    fs::directory_iterator it(folder, ec);
    if (ec) {
      failed.push_back(rel(folder) + "/: the folder could not be read: " + ec.message());
      continue;
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      const fs::path p = it->path();
      std::error_code e;
      const fs::file_status st = it->symlink_status(e);
      if (fs::is_directory(st)) {
        folders.push_back(p);
      } else if (fs::is_regular_file(st)) {
        const fs::path dst = target / p.filename();
        // What stands in the target's place and is no regular file is not written through.
        if (const fs::file_status d = fs::symlink_status(dst, e); fs::exists(d) && !fs::is_regular_file(d))
          fs::remove_all(dst, e);
        e.clear();
        fs::copy_file(p, dst, fs::copy_options::overwrite_existing, e);
        if (e) failed.push_back(rel(p) + ": " + e.message());
      } else {
        skipped.push_back(rel(p) + ": no regular file; left out");
      }
    }
    if (ec) failed.push_back(rel(folder) + "/: the folder could not be read to its end: " + ec.message());
  }
  std::sort(failed.begin(), failed.end());
  std::sort(skipped.begin(), skipped.end());
}

std::string CopyFailures(const TStrings& failed) {
  std::string r;
  for (const std::string& f : failed) r += (r.empty() ? "" : "; ") + f;
  return r;
}

}  // namespace

TStrings TLinuxConfDir::Load(const std::string& folder) {
  FMissing.clear();
  if (FStorage.empty()) return {};
  Clear();
  TStrings skipped;
  CopyTree(folder, FStorage, FMissing, skipped);
  TStrings r;
  for (const std::string& f : FMissing) r.push_back(f + "; it could not be copied");
  r.insert(r.end(), skipped.begin(), skipped.end());
  return r;
}

void TLinuxConfDir::Save(const std::string& folder) {
  if (FStorage.empty()) return;
  TStrings failed, skipped;
  CopyTree(FStorage, folder, failed, skipped);
  TStrings all = FMissing;
  all.insert(all.end(), failed.begin(), failed.end());
  if (!all.empty())
    throw ETreeCopyError("These files are missing from the copy of " + folder + ": " + CopyFailures(all));
}

// ---- text helpers ----

void SplitQuotedWords(std::string_view text, TStrings& list) {
  list.clear();
  std::string word;
  bool quoted = false, have = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      word += c;
      have = true;
    } else if (c == ' ' && !quoted) {
      if (have) list.push_back(word);
      word.clear();
      have = false;
    } else {
      word += c;
      have = true;
    }
  }
  if (have) list.push_back(word);
}

std::string KeepCharsInSet(std::string_view text, const std::bitset<256>& set) {
  std::u16string out;
  for (char16_t c : Utf8ToUtf16(text))
    if (c < 256 && set.test(c)) out += c;
  return Utf16ToUtf8(out);
}

std::string CollapseSpaces(std::string_view text) {
  const std::string t = Trim(text);
  std::string r;
  r.reserve(t.size());
  for (char c : t) {
    if (c == ' ' && !r.empty() && r.back() == ' ') continue;
    r += c;
  }
  return r;
}

void CollapseSpacesInLines(TStrings& list) {
  for (std::string& l : list) l = CollapseSpaces(l);
}

std::string FileWarning(const TLinuxConfFile* file, const std::string& text) {
  return file ? FileWarning(file->LinuxPath(), text) : "WARNING: " + text;
}

std::string FileWarning(const std::string& devicePath, const std::string& text) {
  return "WARNING: " + devicePath + ": " + text;
}

}  // namespace gw
