#pragma once
// The SCL files loaded for one configuration, each once, keyed by the MD5 of its bytes:
// found by full name, short name or MD5; loaded from a parse cache where one can stand
// for the file, parsed otherwise; with a cache folder, a cache copy of every file loaded
// is kept there under its MD5 and looked for before a file is parsed.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "iec61850_data.h"

namespace gw {

enum T61850ListAction : std::uint8_t { la61850Added, la61850Extracted, la61850Removed };

class T61850_Loader;

class T61850DataList {
 public:
  using TNotify = std::function<void(T61850Data* item, T61850ListAction action)>;

  T61850DataList() = default;
  // Frees what the list still holds (its owner normally empties it first).
  ~T61850DataList();
  T61850DataList(const T61850DataList&) = delete;
  T61850DataList& operator=(const T61850DataList&) = delete;

  std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
  T61850Data* Items(std::int32_t i) const { return FItems.at(static_cast<std::size_t>(i)).get(); }

  // Adds a model just read, unless one of the same MD5 is loaded: then the given one is
  // freed. Returns the model the list holds for that MD5.
  T61850Data* Add(std::unique_ptr<T61850Data> data);
  // The loaded model of the same MD5, or a new copy of the given one added to this list.
  T61850Data* AddCopy(const T61850Data& data);
  // Loads a parse cache file (a cache of an older parser refused when cancelOnLowParserVer).
  T61850Data* AddFromCSV(const std::string& FileName, bool cancelOnLowParserVer);
  // Loads an SCL file the user chose: by its cache-folder copy when there is one.
  T61850Data* AddFromXML(const std::string& FileName);
  // The file a configuration names: the loaded one of that MD5, else of that full name,
  // else of that short name;
  // else the file of that base name in the search folders, from its cache beside it when
  // the cache is of that very file, else parsed. Nil when it is found nowhere.
  T61850Data* AddIfNotLoaded(const std::string& FileName, const std::string& md5);

  // A folder text is a prefix: a candidate is the text followed directly by the name.
  void addSearchFolder(const std::string& folder) { FsearchFolderList.push_back(folder); }
  void clearSearchFolderList() { FsearchFolderList.clear(); }
  const std::vector<std::string>& searchFolders() const { return FsearchFolderList; }

  // Frees every loaded file and empties the list.
  void ClearAndFreeData();
  // This list's files replaced by copies of the source's; the search folders taken over.
  void CopyData(const T61850DataList& source);

  T61850Data* findByFilename(const std::string& name) const;
  T61850Data* findByShortFilename(const std::string& name) const;
  T61850Data* findByMD5(const std::string& md5) const;
  bool FindByObjAddr(std::string_view addr, T61850Data*& data, T61850Obj*& obj) const;
  // One line per file, its short name carrying the model.
  void GetList(TStrObjList<T61850Data>& list) const;
  void initSearchLists();
  // Takes the model out (and frees it); its former index, or -1.
  std::int32_t Remove(T61850Data* data);
  std::int32_t RemoveAndFreeData(T61850Data* data);

  // The program's cache folder: used only when it exists, is a folder of the current user
  // and no one else may write to it.
  std::string CachDeir;
  // Told of every addition and removal; the document reacts to removals.
  TNotify OnNotify;
  // "WARNING: ..." lines of the loads run, values of files left out; the caller empties it.
  std::vector<std::string> Warnings;

  // Files larger than this are neither parsed nor read as caches.
  std::uint64_t MaxFileBytes = std::uint64_t{1} << 30;

 private:
  bool findFile(std::string& FileName) const;
  // A regular file of that base name in a search folder (the path found, or empty).
  std::string findInSearchFolders(const std::string& baseName) const;
  T61850Data* loadWith(std::string FileName, T61850_Loader& loader, bool cancelOnLowParserVer, bool useCacheFolder);
  // A cache read as the file whose path it gets; the MD5 it must name, when known.
  T61850Data* loadCache(const std::string& cacheFile, bool cancelOnLowParserVer, const std::string& expectedMD5,
                        const std::string& sclPath);
  T61850Data* loadFromCacheFolder(const std::string& md5, const std::string& sclPath);
  std::string cacheFolderFile(const std::string& md5) const;
  void addToSearchLists(T61850Data* data);
  void saveToCacheFolder(const T61850Data& data, bool overwrite);

  std::vector<std::unique_ptr<T61850Data>> FItems;
  T61850SearchList<T61850Data*> FsearchFname{T61850SearchList<T61850Data*>::dupIgnore};
  T61850SearchList<T61850Data*> FsearchFnameShort{T61850SearchList<T61850Data*>::dupIgnore};
  T61850SearchList<T61850Data*> FsearchMD5{T61850SearchList<T61850Data*>::dupIgnore};
  std::vector<std::string> FsearchFolderList;
};

}  // namespace gw
