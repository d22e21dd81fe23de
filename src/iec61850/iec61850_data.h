#pragma once
// The model of one loaded SCL file: its IEDs, their datasets, the data objects the
// configuration turns into objects of its own, and the report control block names.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gw_error.h"

namespace gw {

class TIEDItem;
class TDatasetItem;
class T61850Obj;
class T61850Data;

// Set to 3 by every construction of a loader; 0 before the first.
extern std::int32_t currentParserVersion;

// A calling of an operation that only subclasses provide.
class EAbstractError : public Error {
 public:
  using Error::Error;
};

// A line of a string list carrying the object it stands for.
template <class T>
struct TStrObj {
  std::string text;
  T* object = nullptr;
};
template <class T>
using TStrObjList = std::vector<TStrObj<T>>;

// Ordinal comparison by UTF-16 code unit, fast on the ASCII keys that occur. Bytes that
// are no UTF-8 sort after every character, by value: only equal bytes compare equal, so
// sorting and finding agree.
int CompareOrdinal(std::string_view a, std::string_view b);

// A list sorted by ordinal, case-sensitive key. It is filled by Add and ordered once by
// Sort, so that building a list of n keys costs n log n. Duplicates are either ignored
// (the first added wins) or accepted (a lookup yields the most recently added).
template <class V>
class T61850SearchList {
 public:
  enum TDuplicates : std::uint8_t { dupIgnore, dupAccept };
  struct TItem {
    std::string key;
    V value;
  };

  explicit T61850SearchList(TDuplicates dup) : FDuplicates(dup) {}

  TDuplicates Duplicates() const { return FDuplicates; }
  // Appends; the list is unordered until Sort (or the next lookup) runs.
  void Add(std::string key, V value) {
    FItems.push_back(TItem{std::move(key), std::move(value)});
    FSorted = FItems.size() <= 1;
  }
  // Inserts at the sorted place (for lists that grow between lookups).
  void InsertSorted(std::string key, V value) {
    Sort();
    auto it = LowerBound(key);
    if (it != FItems.end() && it->key == key && FDuplicates == dupIgnore) return;
    FItems.insert(it, TItem{std::move(key), std::move(value)});
  }
  void Sort() const {
    if (FSorted) return;
    // Keys and positions are sorted, not the items: moving long keys costs more.
    struct TRef {
      std::string_view key;
      std::uint32_t at;
    };
    std::vector<TRef> refs(FItems.size());
    for (std::size_t i = 0; i < refs.size(); ++i) refs[i] = TRef{FItems[i].key, static_cast<std::uint32_t>(i)};
    // ASCII keys sort by their bytes as by their UTF-16 code units.
    bool ascii = true;
    for (std::size_t i = 0; i < refs.size() && ascii; ++i)
      for (unsigned char ch : refs[i].key)
        if (ch >= 0x80) {
          ascii = false;
          break;
        }
    if (ascii) {
      std::sort(refs.begin(), refs.end(), [](const TRef& a, const TRef& b) {
        const int c = a.key.compare(b.key);
        return c != 0 ? c < 0 : a.at < b.at;  // equal keys stay in adding order
      });
    } else {
      std::sort(refs.begin(), refs.end(), [](const TRef& a, const TRef& b) {
        const int c = CompareOrdinal(a.key, b.key);
        return c != 0 ? c < 0 : a.at < b.at;
      });
    }
    std::vector<std::uint32_t> order(refs.size());
    for (std::size_t i = 0; i < refs.size(); ++i) order[i] = refs[i].at;
    refs = {};
    std::vector<TItem> out;
    out.reserve(FItems.size());
    for (std::size_t i = 0; i < order.size();) {
      std::size_t j = i + 1;
      while (j < order.size() && FItems[order[j]].key == FItems[order[i]].key) ++j;
      if (FDuplicates == dupIgnore) {
        out.push_back(std::move(FItems[order[i]]));
      } else {
        for (std::size_t k = j; k > i; --k) out.push_back(std::move(FItems[order[k - 1]]));
      }
      i = j;
    }
    FItems = std::move(out);
    FSorted = true;
  }
  bool Find(std::string_view key, V& out) const {
    Sort();
    auto it = LowerBound(key);
    if (it == FItems.end() || it->key != key) return false;
    out = it->value;
    return true;
  }
  void Clear() {
    FItems.clear();
    FSorted = true;
  }
  void Reserve(std::size_t n) { FItems.reserve(n); }
  std::size_t Count() const { return FItems.size(); }
  // In sorted order once sorted.
  const TItem& Items(std::size_t i) const {
    Sort();
    return FItems.at(i);
  }

 private:
  typename std::vector<TItem>::iterator LowerBound(std::string_view key) const {
    return std::lower_bound(FItems.begin(), FItems.end(), key, [](const TItem& a, std::string_view k) {
      return CompareOrdinal(a.key, k) < 0;
    });
  }

  TDuplicates FDuplicates;
  // Sorting on first lookup keeps lookups const.
  mutable std::vector<TItem> FItems;
  mutable bool FSorted = true;
};

// References to data objects; never owns them.
class T61850ObjList : public std::vector<T61850Obj*> {
 public:
  std::int32_t CountTyp(std::uint8_t typ) const;
};

// The lines of a selection: sorted, case-blind, duplicates ignored.
class TSelectionStrings {
 public:
  std::size_t Count() const { return FLines.size(); }
  const std::string& Strings(std::size_t i) const { return FLines.at(i); }
  // Index of the line (case-blind), or -1.
  std::int32_t IndexOf(std::string_view s) const;
  void Add(std::string_view s);
  void Delete(std::size_t i) { FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(i)); }
  void Clear() { FLines.clear(); }
  // Every line followed by CR LF.
  std::string Text() const;
  void SetText(std::string_view text);
  // The lines joined by "+"; only "+" separates, a quoted item may hold one.
  std::string DelimitedText() const;
  void SetDelimitedText(std::string_view text);

 private:
  std::vector<std::string> FLines;
};

// A choice of datasets and object kinds.
class T61850DSObjectSelection {
 public:
  T61850DSObjectSelection();

  TSelectionStrings& stl() { return FStl; }
  const TSelectionStrings& stl() const { return FStl; }

  void Clear() { FStl.Clear(); }
  bool GetSReal(std::string_view line) const { return FStl.IndexOf(line) >= 0; }
  bool GetS(std::string_view line) const { return GetSReal(line) || all(); }
  void SetSReal(std::string_view line, bool on);
  void SetS(std::string_view line, bool on) { SetSReal(line, on); }

  bool all() const { return FStl.Count() == 0 || GetSReal("<ALL>"); }
  void Setall(bool v);
  bool allDS() const { return GetS("<ALLDS>"); }
  void SetallDS(bool v) { SetS("<ALLDS>", v); }
  bool tDO() const { return GetS("<DO>"); }
  void SettDO(bool v) { SetSReal("<DO>", v); }
  bool tAO() const { return GetS("<AO>"); }
  void SettAO(bool v) { SetSReal("<AO>", v); }
  bool none() const { return GetSReal("<NONE>"); }
  void Setnone(bool v);
  bool def() const;
  void Setdef(bool v);

 private:
  TSelectionStrings FStl;
};

class T61850Obj {
 public:
  std::uint8_t typ() const { return Ftyp; }
  void Settyp(std::uint8_t v) { Ftyp = v; }
  const std::string& desc() const { return Fdesc; }
  void Setdesc(std::string v) { Fdesc = std::move(v); }
  const std::string& addr() const { return Faddr; }
  void Setaddr(std::string v) { Faddr = std::move(v); }
  std::uint16_t subType() const { return FsubType; }
  void SetsubType(std::uint16_t v) { FsubType = v; }
  std::uint16_t subTypeDown() const { return FsubTypeDown; }
  void SetsubTypeDown(std::uint16_t v) { FsubTypeDown = v; }
  TDatasetItem* dataset() const { return Fdataset; }
  void Setdataset(TDatasetItem* v) { Fdataset = v; }
  TIEDItem* ied() const { return Fied; }
  void Setied(TIEDItem* v) { Fied = v; }
  std::int32_t IECaddr() const { return FIECaddr; }
  void SetIECaddr(std::int32_t v) { FIECaddr = v; }
  const std::string& ctlModel() const { return FCtlModel; }
  void SetctlModel(std::string v) { FCtlModel = std::move(v); }
  std::int32_t datSetIndx() const { return FdatSetIndx; }
  void SetdatSetIndx(std::int32_t v) { FdatSetIndx = v; }

  std::uint16_t subTypeDownNewFormat() const;
  void doCopy(const T61850Obj& source);
  void init() { FCtlModel.clear(); }

 private:
  std::uint8_t Ftyp = 0;
  std::string Fdesc;
  std::string Faddr;
  std::uint16_t FsubType = 0;
  std::uint16_t FsubTypeDown = 0;
  TDatasetItem* Fdataset = nullptr;
  TIEDItem* Fied = nullptr;
  std::int32_t FIECaddr = 0;
  std::string FCtlModel;
  std::int32_t FdatSetIndx = 0;
};

class TDatasetItem {
 public:
  const std::string& desc() const { return FDesc; }
  void Setdesc(std::string v) { FDesc = std::move(v); }
  std::vector<std::string>& rpcList() { return FrpcList; }
  const std::vector<std::string>& rpcList() const { return FrpcList; }
  const std::string& name() const { return FName; }
  void Setname(std::string v) { FName = std::move(v); }
  // Member objects in member order; they belong to the IED.
  T61850ObjList& objList() { return FobjList; }
  const T61850ObjList& objList() const { return FobjList; }
  const std::string& addr() const { return FAddr; }
  void Setaddr(std::string v) { FAddr = std::move(v); }
  TIEDItem* ied() const { return Fied; }
  void Setied(TIEDItem* v) { Fied = v; }

  // addr after its first "/".
  std::string LNDS() const;
  // LNDS up to its first "$".
  std::string LN() const;

  void doCopy(const TDatasetItem& source);

 private:
  std::string FDesc;
  std::vector<std::string> FrpcList;
  std::string FName;
  T61850ObjList FobjList;
  std::string FAddr;
  TIEDItem* Fied = nullptr;
};

class TIEDItem {
 public:
  TIEDItem() = default;
  TIEDItem(const TIEDItem&) = delete;
  TIEDItem& operator=(const TIEDItem&) = delete;

  T61850Data* parent() const { return FParent; }
  const std::string& name() const { return Fname; }
  void Setname(std::string v) { Fname = std::move(v); }
  const std::string& desc() const { return Fdesc; }
  void Setdesc(std::string v) { Fdesc = std::move(v); }
  std::vector<std::unique_ptr<TDatasetItem>>& datasets() { return Fdatasets; }
  const std::vector<std::unique_ptr<TDatasetItem>>& datasets() const { return Fdatasets; }
  std::vector<std::string>& rpcList() { return FrpcList; }
  const std::vector<std::string>& rpcList() const { return FrpcList; }
  // Every object of the IED once (built by the model's updateLists).
  T61850ObjList& objList() { return FobjList; }
  const T61850ObjList& objList() const { return FobjList; }
  // The control and setpoint objects, which belong to no dataset.
  T61850ObjList& objListT() { return FobjListT; }
  const T61850ObjList& objListT() const { return FobjListT; }
  const std::string& ip() const { return Fip; }
  void Setip(std::string v) { Fip = std::move(v); }
  const std::string& osiTsel() const { return FosiTsel; }
  void SetosiTsel(std::string v) { FosiTsel = std::move(v); }
  const std::string& osiSsel() const { return FosiSsel; }
  void SetosiSsel(std::string v) { FosiSsel = std::move(v); }
  const std::string& osiPsel() const { return FosiPsel; }
  void SetosiPsel(std::string v) { FosiPsel = std::move(v); }
  const std::string& osiApTitle() const { return FosiApTitle; }
  void SetosiApTitle(std::string v) { FosiApTitle = std::move(v); }
  const std::string& osiApInvoke() const { return FosiApInvoke; }
  void SetosiApInvoke(std::string v) { FosiApInvoke = std::move(v); }
  const std::string& osiAeQualifier() const { return FosiAeQualifier; }
  void SetosiAeQualifier(std::string v) { FosiAeQualifier = std::move(v); }
  const std::string& osiAeInvoke() const { return FosiAeInvoke; }
  void SetosiAeInvoke(std::string v) { FosiAeInvoke = std::move(v); }
  const std::string& reportSettingsXml() const { return FreportSettingsXml; }
  void SetreportSettingsXml(std::string v) { FreportSettingsXml = std::move(v); }
  const std::string& dynDataSetXml() const { return FdynDataSetXml; }
  void SetdynDataSetXml(std::string v) { FdynDataSetXml = std::move(v); }
  // The addresses of its datasets, made on first use after the model's lists were updated.
  std::vector<std::string>& datasetList();
  const std::vector<std::string>& datasetList() const;

  // A new object owned by this IED (freed with it); the caller puts it into a
  // dataset's objList or into objListT.
  T61850Obj* NewObj();
  // Frees an object made by NewObj that no list refers to; only the latest one made.
  void DiscardNewObj(T61850Obj* obj);
  // A new dataset appended to datasets, its ied set to this IED.
  TDatasetItem* AddDataset();

  void doCopy(const TIEDItem& source);
  void GetObjects(TStrObjList<T61850Obj>& destination, const T61850DSObjectSelection* selection) const;

  bool FosiTselSupplied = false;
  bool FosiSselSupplied = false;
  bool FosiPselSupplied = false;
  bool FosiApTitleSupplied = false;
  bool FosiApInvokeSupplied = false;
  bool FosiAeQualifierSupplied = false;
  bool FosiAeInvokeSupplied = false;

 private:
  friend class T61850Data;

  T61850Data* FParent = nullptr;
  std::string Fname;
  std::string Fdesc;
  std::vector<std::unique_ptr<TDatasetItem>> Fdatasets;
  std::vector<std::string> FrpcList;
  T61850ObjList FobjList;
  T61850ObjList FobjListT;
  std::string Fip = "0.0.0.0";
  std::string FosiTsel = "0001";
  std::string FosiSsel = "0001";
  std::string FosiPsel = "00000001";
  std::string FosiApTitle = "41,999,1";
  std::string FosiApInvoke = "0";
  std::string FosiAeQualifier = "12";
  std::string FosiAeInvoke = "0";
  std::string FreportSettingsXml;
  std::string FdynDataSetXml;
  mutable std::vector<std::string> FdatasetList;
  mutable bool FdatasetListBuilt = false;
  // Storage of every object the IED has, whichever list refers to it; in blocks, so that a
  // file of many objects does not cost an allocation for each.
  // Each block is filled to its capacity and never grows, so objects stay where they are.
  std::vector<std::vector<T61850Obj>> FObjStore;
};

class T61850Data {
 public:
  T61850Data();
  ~T61850Data();
  T61850Data(const T61850Data&) = delete;
  T61850Data& operator=(const T61850Data&) = delete;

  const std::string& version() const { return FVersion; }
  void Setversion(std::string v) { FVersion = std::move(v); }
  std::vector<std::unique_ptr<TIEDItem>>& iedList() { return FiedList; }
  const std::vector<std::unique_ptr<TIEDItem>>& iedList() const { return FiedList; }
  // The report control blocks of the IEDs and the dataset addresses, made on first use.
  const std::vector<std::string>& rpcList() const;
  const T61850ObjList& objList() const { return FobjList; }
  const std::vector<std::string>& datasets() const;
  const std::string& FileName() const { return FFileName; }
  void SetFileName(std::string v) { FFileName = std::move(v); }
  const std::string& md5sum() const { return Fmd5sum; }
  void Setmd5sum(std::string v) { Fmd5sum = std::move(v); }
  std::int32_t parserVer() const { return FparserVer; }
  void SetparserVer(std::int32_t v) { FparserVer = v; }
  bool fromCache() const { return FfromCache; }
  void SetfromCache(bool v) { FfromCache = v; }
  // md5sum is the digest of the SCL file's bytes as read here (a parse, or a cache
  // compared with its SCL file), not only what a cache says of itself.
  bool digestChecked() const { return FdigestChecked; }
  void SetdigestChecked(bool v) { FdigestChecked = v; }
  // FileName without its folder (Windows folders too: caches come from Windows copies).
  std::string FileNameOnly() const;

  // A new IED appended to iedList.
  TIEDItem* AddIED();
  // The IEDs from each of these places in iedList on were made on a thread of their own
  // (in their own heap); clearing frees them so too, which is faster.
  void SetIEDBlocks(std::vector<std::size_t> firstIEDs) { FIEDBlocks = std::move(firstIEDs); }

  void clearLists();
  void updateLists();
  void doCopy(const T61850Data& source);
  bool FindByAddr(std::string_view addr, T61850Obj*& obj) const;
  TIEDItem* GetIED(std::string_view name) const;
  void GetIEDList(TStrObjList<TIEDItem>& destination) const;
  bool isLowParserVer() const { return FparserVer < currentParserVersion; }

 private:
  std::string FVersion;
  std::vector<std::unique_ptr<TIEDItem>> FiedList;
  // Derived lists a load does not need are made on first use; each object's address is set
  // before updateLists (the index holds views of the addresses).
  mutable std::vector<std::string> FrpcList;
  mutable bool FrpcListBuilt = false;
  T61850ObjList FobjList;
  mutable std::vector<std::string> Fdatasets;
  mutable bool FdatasetsBuilt = false;
  T61850SearchList<TIEDItem*> FIEDSearchList{T61850SearchList<TIEDItem*>::dupIgnore};
  // Of objects with one address, the last in objList.
  mutable std::unordered_map<std::string_view, T61850Obj*> FAddrIndex;
  mutable bool FAddrIndexBuilt = false;
  std::string FFileName;
  std::string Fmd5sum;
  std::int32_t FparserVer = 0;
  bool FfromCache = false;
  bool FdigestChecked = false;
  std::vector<std::size_t> FIEDBlocks;
  void FreeIEDs();
};

// The loader of one source into a model.
class T61850_Loader {
 public:
  T61850_Loader();
  virtual ~T61850_Loader() = default;
  // Fills the model's header without reading the content.
  virtual void InitData(const std::string& FileName, T61850Data& data);
  // Fills the whole model.
  virtual void Load(const std::string& FileName, T61850Data& data);
};

}  // namespace gw
