#include "iec61850_dataList.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "gw_text.h"
#include "iec61850_CSV_Loader.h"
#include "iec61850_SCL_Loader.h"
#include "iec61850_fileDigest.h"

namespace gw {

namespace {

// The name without folder, Windows folders included: configurations come from either.
std::string BaseName(const std::string& name) {
  const auto p = name.find_last_of("/\\");
  return p == std::string::npos ? name : name.substr(p + 1);
}

std::string FolderOf(const std::string& path) {
  const auto p = path.find_last_of('/');
  return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

bool Blank(const std::string& s) {
  for (unsigned char c : s)
    if (c > 32) return false;
  return true;
}

// A regular file that is no symbolic link: a name from a configuration never leads
// out of the folders the list was given.
bool PlainFile(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// A folder of the user's own that nobody else may write to: a cache planted there by
// someone else would put objects of their choice into the configuration.
bool PrivateFolder(const std::string& folder) {
  struct stat st {};
  if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

T61850DataList::~T61850DataList() {
  OnNotify = nullptr;
  ClearAndFreeData();
}

// --- lookups

T61850Data* T61850DataList::findByFilename(const std::string& name) const {
  T61850Data* d = nullptr;
  if (FsearchFname.Find(LowerCase(name), d)) return d;
  if (FsearchFname.Find(LowerCase(BaseName(name)), d)) return d;
  return nullptr;
}

T61850Data* T61850DataList::findByShortFilename(const std::string& name) const {
  T61850Data* d = nullptr;
  if (FsearchFnameShort.Find(LowerCase(name), d)) return d;
  if (FsearchFnameShort.Find(LowerCase(BaseName(name)), d)) return d;
  return nullptr;
}

T61850Data* T61850DataList::findByMD5(const std::string& md5) const {
  T61850Data* d = nullptr;
  return FsearchMD5.Find(LowerCase(md5), d) ? d : nullptr;
}

bool T61850DataList::FindByObjAddr(std::string_view addr, T61850Data*& data, T61850Obj*& obj) const {
  for (const auto& d : FItems) {
    data = d.get();
    if (d->FindByAddr(addr, obj)) return true;
  }
  return false;
}

void T61850DataList::GetList(TStrObjList<T61850Data>& list) const {
  for (const auto& d : FItems) list.push_back(TStrObj<T61850Data>{d->FileNameOnly(), d.get()});
}

void T61850DataList::addToSearchLists(T61850Data* data) {
  FsearchFname.InsertSorted(LowerCase(data->FileName()), data);
  FsearchFnameShort.InsertSorted(LowerCase(data->FileNameOnly()), data);
  FsearchMD5.InsertSorted(LowerCase(data->md5sum()), data);
}

void T61850DataList::initSearchLists() {
  FsearchFname.Clear();
  FsearchFnameShort.Clear();
  FsearchMD5.Clear();
  for (const auto& d : FItems) addToSearchLists(d.get());
}

// --- adding

T61850Data* T61850DataList::Add(std::unique_ptr<T61850Data> data) {
  if (T61850Data* loaded = findByMD5(data->md5sum())) return loaded;
  FItems.push_back(std::move(data));
  T61850Data* d = FItems.back().get();
  if (OnNotify) OnNotify(d, la61850Added);
  addToSearchLists(d);
  saveToCacheFolder(*d, !d->fromCache());
  return d;
}

T61850Data* T61850DataList::AddCopy(const T61850Data& data) {
  if (T61850Data* loaded = findByMD5(data.md5sum())) return loaded;
  auto copy = std::make_unique<T61850Data>();
  copy->doCopy(data);
  return Add(std::move(copy));
}

bool T61850DataList::findFile(std::string& FileName) const {
  if (Blank(FileName)) return false;
  if (Exists(FileName)) return true;
  std::string candidate = FileName;
  for (const std::string& folder : FsearchFolderList) {
    candidate = folder + FileName;
    if (Exists(candidate)) {
      FileName = candidate;
      return true;
    }
  }
  FileName = candidate;
  return false;
}

std::string T61850DataList::findInSearchFolders(const std::string& baseName) const {
  if (Blank(baseName) || baseName == "." || baseName == "..") return {};
  for (const std::string& folder : FsearchFolderList) {
    const std::string candidate = folder + baseName;
    if (PlainFile(candidate)) return candidate;
  }
  return {};
}

T61850Data* T61850DataList::loadWith(std::string FileName, T61850_Loader& loader, bool cancelOnLowParserVer,
                                     bool useCacheFolder) {
  if (!findFile(FileName)) return nullptr;
  auto* xml = dynamic_cast<T61850SCL_DXML*>(&loader);
  if (xml) xml->Limits.MaxFileBytes = MaxFileBytes;
  auto model = std::make_unique<T61850Data>();
  loader.InitData(FileName, *model);
  T61850Data* found = findByMD5(model->md5sum());
  if (!found && useCacheFolder) found = loadFromCacheFolder(model->md5sum(), model->FileName());
  if (found) return found;
  if (cancelOnLowParserVer && model->isLowParserVer()) return nullptr;
  try {
    loader.Load(FileName, *model);
  } catch (...) {
    if (xml) Warnings.insert(Warnings.end(), xml->Warnings.begin(), xml->Warnings.end());
    throw;
  }
  if (xml) Warnings.insert(Warnings.end(), xml->Warnings.begin(), xml->Warnings.end());
  return Add(std::move(model));
}

T61850Data* T61850DataList::loadCache(const std::string& cacheFile, bool cancelOnLowParserVer,
                                      const std::string& expectedMD5, const std::string& sclPath) {
  struct stat st {};
  if (::stat(cacheFile.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) > MaxFileBytes)
    return nullptr;
  // A cache stands for its SCL file only when it names that file's digest, a digest at all.
  auto usable = [&expectedMD5](const T61850Data& m) {
    return IsMD5Hex(m.md5sum()) && (expectedMD5.empty() || SameText(m.md5sum(), expectedMD5));
  };
  // Read whole at once: the header alone would cost a second read of the file.
  T61850CSV csv;
  auto model = std::make_unique<T61850Data>();
  try {
    csv.Load(cacheFile, *model);
  } catch (const E61850CacheStale&) {
    return nullptr;  // cut short or no cache: the SCL file is parsed instead
  }
  if (!usable(*model)) return nullptr;
  if (T61850Data* loaded = findByMD5(model->md5sum())) return loaded;
  if (cancelOnLowParserVer && model->isLowParserVer()) return nullptr;
  // The path a cache records is never taken: the model names the file it was taken for.
  model->SetFileName(sclPath);
  model->SetdigestChecked(!expectedMD5.empty());
  return Add(std::move(model));
}

T61850Data* T61850DataList::AddFromCSV(const std::string& FileName, bool cancelOnLowParserVer) {
  std::string cache = FileName;
  if (!findFile(cache)) return nullptr;
  // The SCL file a cache stands for is the one of its own name beside it.
  std::string scl = BaseName(cache);
  static const std::string kExt = ".cache.csv";
  if (scl.size() > kExt.size() && EndsText(kExt, scl)) scl.resize(scl.size() - kExt.size());
  return loadCache(cache, cancelOnLowParserVer, "", FolderOf(cache) + scl);
}

T61850Data* T61850DataList::AddFromXML(const std::string& FileName) {
  T61850SCL_DXML loader;
  return loadWith(FileName, loader, false, true);
}

T61850Data* T61850DataList::AddIfNotLoaded(const std::string& FileName, const std::string& md5) {
  // The digest names the very file; a name may stand for several loaded ones (the file
  // changed and was added again, or files of one name in different folders), and the
  // short name is the last resort, for a configuration made with the files elsewhere.
  if (!md5.empty())
    if (T61850Data* d = findByMD5(md5)) return d;
  if (T61850Data* d = findByFilename(FileName)) return d;
  if (T61850Data* d = findByShortFilename(FileName)) return d;
  // A configuration names its files; they are looked for by name in the search folders
  // only, wherever the configuration says they were.
  const std::string base = BaseName(FileName);
  const std::string scl = findInSearchFolders(base);
  const std::string cache = findInSearchFolders(base + ".cache.csv");
  if (!cache.empty()) {
    const std::string expected = scl.empty() ? std::string() : FileMD5HexKnown(scl, MaxFileBytes);
    if (T61850Data* d = loadCache(cache, !scl.empty(), expected, scl.empty() ? FolderOf(cache) + base : scl))
      return d;
  }
  if (scl.empty()) return nullptr;
  return AddFromXML(scl);
}

// --- the cache folder

std::string T61850DataList::cacheFolderFile(const std::string& md5) const {
  // The name is the digest itself, so it cannot lead anywhere else.
  if (!IsMD5Hex(md5) || !PrivateFolder(CachDeir)) return {};
  return (std::filesystem::path(CachDeir) / UpperCase(md5)).string();
}

T61850Data* T61850DataList::loadFromCacheFolder(const std::string& md5, const std::string& sclPath) {
  const std::string path = cacheFolderFile(md5);
  if (path.empty() || !PlainFile(path)) return nullptr;
  return loadCache(path, true, md5, sclPath);
}

void T61850DataList::saveToCacheFolder(const T61850Data& data, bool overwrite) {
  // Only a digest read from the SCL file names a cache-folder copy.
  if (!data.digestChecked()) return;
  const std::string path = cacheFolderFile(data.md5sum());
  if (path.empty()) return;
  if (!overwrite && Exists(path)) return;
  T61850CSV csv;
  csv.Save(path, data);
}

// --- removing

std::int32_t T61850DataList::Remove(T61850Data* data) {
  for (std::size_t i = 0; i < FItems.size(); ++i) {
    if (FItems[i].get() != data) continue;
    std::unique_ptr<T61850Data> keep = std::move(FItems[i]);
    FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(i));
    if (OnNotify) OnNotify(data, la61850Removed);
    initSearchLists();
    keep.release();  // the caller's from here on
    return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::int32_t T61850DataList::RemoveAndFreeData(T61850Data* data) {
  const std::int32_t i = Remove(data);
  if (i >= 0) delete data;
  return i;
}

void T61850DataList::ClearAndFreeData() {
  auto items = std::move(FItems);
  FItems.clear();
  for (auto& d : items)
    if (OnNotify) OnNotify(d.get(), la61850Removed);
  items.clear();
  initSearchLists();
}

void T61850DataList::CopyData(const T61850DataList& source) {
  if (&source == this) return;
  ClearAndFreeData();
  for (const auto& d : source.FItems) AddCopy(*d);
  FsearchFolderList = source.FsearchFolderList;
}

}  // namespace gw
