#include "iec61850_data.h"

#include <future>

#include "gw_text.h"
#include "setup_general.h"

namespace gw {

std::int32_t currentParserVersion = 0;

namespace {

// The order of the character at s[i] (i moves past it): UTF-16 code unit order for
// characters, as the platform compares, and after every character the bytes that are no
// UTF-8, by their value. Two texts then compare equal only when their bytes are equal.
std::uint32_t OrdinalKey(std::string_view s, std::size_t& i) {
  const std::size_t at = i;
  const char32_t c = DecodeUtf8(s, i);
  if (c == 0xFFFD && i == at + 1) return 0x200000u + static_cast<unsigned char>(s[at]);
  if (c < 0xD800) return c;
  if (c >= 0x10000) return 0xD800u + (c - 0x10000u);  // as surrogate pairs: before U+E000
  return c + 0x100000u;
}

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

int CompareOrdinal(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t k = 0;
  while (k < n && a[k] == b[k]) ++k;
  if (k == a.size() && k == b.size()) return 0;
  // Where the shared part ends in an ASCII character, both texts start a character next:
  // an ASCII one sorts before every other character and before every byte that is no UTF-8.
  if (k == 0 || static_cast<unsigned char>(a[k - 1]) < 0x80) {
    const unsigned ca = k < a.size() ? static_cast<unsigned char>(a[k]) : 0x100;
    const unsigned cb = k < b.size() ? static_cast<unsigned char>(b[k]) : 0x100;
    if (ca == 0x100) return -1;  // a ends: the shorter first
    if (cb == 0x100) return 1;
    if (ca < 0x80 || cb < 0x80) return ca < cb ? -1 : 1;
  }
  // Back to a character start both texts share, then character by character.
  std::size_t p = k == 0 ? 0 : k - 1;
  while (p > 0 && IsContinuation(a[p])) --p;
  std::size_t i = p, j = p;
  while (i < a.size() && j < b.size()) {
    const std::uint32_t ka = OrdinalKey(a, i), kb = OrdinalKey(b, j);
    if (ka != kb) return ka < kb ? -1 : 1;
  }
  return i < a.size() ? 1 : (j < b.size() ? -1 : 0);
}

std::int32_t T61850ObjList::CountTyp(std::uint8_t typ) const {
  std::int32_t n = 0;
  for (const T61850Obj* o : *this) {
    if (o->typ() == typ) ++n;
  }
  return n;
}

// --- selection lines

std::int32_t TSelectionStrings::IndexOf(std::string_view s) const {
  auto it = std::lower_bound(FLines.begin(), FLines.end(), s,
                             [](const std::string& a, std::string_view b) { return CompareText(a, b) < 0; });
  if (it == FLines.end() || CompareText(*it, s) != 0) return -1;
  return static_cast<std::int32_t>(it - FLines.begin());
}

void TSelectionStrings::Add(std::string_view s) {
  auto it = std::lower_bound(FLines.begin(), FLines.end(), s,
                             [](const std::string& a, std::string_view b) { return CompareText(a, b) < 0; });
  if (it != FLines.end() && CompareText(*it, s) == 0) return;
  FLines.insert(it, std::string(s));
}

std::string TSelectionStrings::Text() const {
  std::string out;
  for (const auto& l : FLines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

void TSelectionStrings::SetText(std::string_view text) {
  FLines.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = i;
    while (j < text.size() && text[j] != '\r' && text[j] != '\n') ++j;
    Add(text.substr(i, j - i));
    if (j < text.size() && text[j] == '\r') ++j;
    if (j < text.size() && text[j] == '\n') ++j;
    i = j;
  }
}

std::string TSelectionStrings::DelimitedText() const {
  std::string out;
  for (std::size_t i = 0; i < FLines.size(); ++i) {
    if (i) out += '+';
    const std::string& l = FLines[i];
    if (l.find_first_of("+\"") != std::string::npos) {
      out += '"';
      for (char c : l) {
        if (c == '"') out += '"';
        out += c;
      }
      out += '"';
    } else {
      out += l;
    }
  }
  return out;
}

void TSelectionStrings::SetDelimitedText(std::string_view text) {
  FLines.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    std::string item;
    if (text[i] == '"') {
      item = ReadQuotedItem(text, i);
      while (i < text.size() && text[i] != '+') item += text[i++];
    } else {
      while (i < text.size() && text[i] != '+') item += text[i++];
    }
    Add(item);
    if (i < text.size() && text[i] == '+') {
      ++i;
      if (i == text.size()) Add("");
    }
  }
}

// --- selection

static constexpr std::string_view kDefaultSelection = "<ALLDS>\r\n<DO>\r\n";

namespace {
// The default lines, read once: every device's filter starts from them.
const TSelectionStrings& DefaultSelection() {
  static const TSelectionStrings lines = [] {
    TSelectionStrings t;
    t.SetText(kDefaultSelection);
    return t;
  }();
  return lines;
}
}  // namespace

T61850DSObjectSelection::T61850DSObjectSelection() : FStl(DefaultSelection()) {}

void T61850DSObjectSelection::SetSReal(std::string_view line, bool on) {
  std::int32_t i = FStl.IndexOf(line);
  if (on) {
    if (i < 0) FStl.Add(line);
  } else if (i >= 0) {
    FStl.Delete(static_cast<std::size_t>(i));
  }
}

void T61850DSObjectSelection::Setall(bool v) {
  if (v) FStl.SetText("<ALL>");
}

void T61850DSObjectSelection::Setnone(bool v) {
  if (v) FStl.SetText("<NONE>");
}

bool T61850DSObjectSelection::def() const { return FStl.Text() == kDefaultSelection; }

void T61850DSObjectSelection::Setdef(bool) { FStl.SetText(kDefaultSelection); }

// --- objects

std::uint16_t T61850Obj::subTypeDownNewFormat() const {
  if (Ftyp != 100) return FsubTypeDown;
  if (FsubTypeDown & 2) return static_cast<std::uint16_t>(FsubTypeDown | 8);
  return static_cast<std::uint16_t>(FsubTypeDown & 1);
}

void T61850Obj::doCopy(const T61850Obj& source) {
  Ftyp = source.Ftyp;
  Fdesc = source.Fdesc;
  Faddr = source.Faddr;
  FsubType = source.FsubType;
  FsubTypeDown = source.FsubTypeDown;
  FCtlModel = source.FCtlModel;
  FdatSetIndx = source.FdatSetIndx;
  FIECaddr = source.FIECaddr;
}

// --- datasets

std::string TDatasetItem::LNDS() const {
  auto p = FAddr.find('/');
  return p == std::string::npos ? std::string() : FAddr.substr(p + 1);
}

std::string TDatasetItem::LN() const {
  std::string s = LNDS();
  auto p = s.find('$');
  return p == std::string::npos ? std::string() : s.substr(0, p);
}

void TDatasetItem::doCopy(const TDatasetItem& source) {
  FName = source.FName;
  FDesc = source.FDesc;
  FAddr = source.FAddr;
  FrpcList = source.FrpcList;
  for (const T61850Obj* so : source.FobjList) {
    T61850Obj* o = Fied->NewObj();
    o->Setdataset(this);
    o->Setied(Fied);
    o->doCopy(*so);
    FobjList.push_back(o);
  }
}

// --- IEDs

T61850Obj* TIEDItem::NewObj() {
  if (FObjStore.empty() || FObjStore.back().size() == FObjStore.back().capacity()) {
    const std::size_t room = FObjStore.empty() ? 8 : std::min<std::size_t>(FObjStore.back().capacity() * 2, 512);
    FObjStore.emplace_back().reserve(room);
  }
  return &FObjStore.back().emplace_back();
}

void TIEDItem::DiscardNewObj(T61850Obj* obj) {
  if (!FObjStore.empty() && !FObjStore.back().empty() && &FObjStore.back().back() == obj) FObjStore.back().pop_back();
}

TDatasetItem* TIEDItem::AddDataset() {
  Fdatasets.push_back(std::make_unique<TDatasetItem>());
  Fdatasets.back()->Setied(this);
  return Fdatasets.back().get();
}

void TIEDItem::doCopy(const TIEDItem& source) {
  Fname = source.Fname;
  Fdesc = source.Fdesc;
  Fip = source.Fip;
  FosiTsel = source.FosiTsel;
  FosiSsel = source.FosiSsel;
  FosiPsel = source.FosiPsel;
  FosiApTitle = source.FosiApTitle;
  FosiApInvoke = source.FosiApInvoke;
  FosiAeQualifier = source.FosiAeQualifier;
  FosiAeInvoke = source.FosiAeInvoke;
  FreportSettingsXml = source.FreportSettingsXml;
  FdynDataSetXml = source.FdynDataSetXml;
  // A copy stands for the same file: what the file gave is kept, so that a copied
  // document writes the same configuration as its source.
  FosiTselSupplied = source.FosiTselSupplied;
  FosiSselSupplied = source.FosiSselSupplied;
  FosiPselSupplied = source.FosiPselSupplied;
  FosiApTitleSupplied = source.FosiApTitleSupplied;
  FosiApInvokeSupplied = source.FosiApInvokeSupplied;
  FosiAeQualifierSupplied = source.FosiAeQualifierSupplied;
  FosiAeInvokeSupplied = source.FosiAeInvokeSupplied;
  FrpcList = source.FrpcList;
  for (const auto& sd : source.Fdatasets) AddDataset()->doCopy(*sd);
  for (const T61850Obj* so : source.FobjListT) {
    T61850Obj* o = NewObj();
    o->Setied(this);
    o->doCopy(*so);
    FobjListT.push_back(o);
  }
}

void TIEDItem::GetObjects(TStrObjList<T61850Obj>& destination, const T61850DSObjectSelection* selection) const {
  auto add = [&destination](T61850Obj* o) { destination.push_back(TStrObj<T61850Obj>{o->addr(), o}); };
  if (!selection) {
    for (T61850Obj* o : FobjList) add(o);
    return;
  }
  const bool allDS = selection->allDS();
  for (const auto& ds : Fdatasets) {
    if (!allDS && !selection->GetS(ds->LNDS())) continue;
    for (T61850Obj* o : ds->objList()) add(o);
  }
  const bool tDO = selection->tDO();
  const bool tAO = selection->tAO();
  if (!tDO && !tAO) return;
  for (T61850Obj* o : FobjListT) {
    const std::uint8_t t = o->typ();
    if ((tDO && t == 100) || (tAO && t == 101) || t == 0 || t == 1 || t == 2) add(o);
  }
}

// --- the model

T61850Data::T61850Data() = default;

T61850Data::~T61850Data() { clearLists(); }

std::string T61850Data::FileNameOnly() const {
  auto p = FFileName.find_last_of("/\\:");
  return p == std::string::npos ? FFileName : FFileName.substr(p + 1);
}

TIEDItem* T61850Data::AddIED() {
  FiedList.push_back(std::make_unique<TIEDItem>());
  return FiedList.back().get();
}

void T61850Data::FreeIEDs() {
  std::vector<std::size_t> blocks = std::move(FIEDBlocks);
  FIEDBlocks.clear();
  if (blocks.size() < 2 || blocks.front() != 0 || !std::is_sorted(blocks.begin(), blocks.end()) ||
      blocks.back() >= FiedList.size()) {
    FiedList.clear();
    return;
  }
  blocks.push_back(FiedList.size());
  auto free = [this, &blocks](std::size_t k) {
    for (std::size_t i = blocks[k]; i < blocks[k + 1]; ++i) FiedList[i].reset();
  };
  std::vector<std::future<void>> running;
  running.reserve(blocks.size() - 2);
  // Run here at the wait where no thread can be had.
  for (std::size_t k = 1; k + 1 < blocks.size(); ++k)
    running.push_back(std::async(std::launch::async | std::launch::deferred, free, k));
  free(0);
  for (auto& r : running) r.get();
  FiedList.clear();
}

void T61850Data::clearLists() {
  FrpcList.clear();
  FrpcListBuilt = false;
  FAddrIndex.clear();
  FAddrIndexBuilt = false;
  FreeIEDs();
  Fdatasets.clear();
  FdatasetsBuilt = false;
  FobjList.clear();
  FIEDSearchList.Clear();
}

void T61850Data::updateLists() {
  std::size_t objects = FobjList.size();
  for (const auto& iedp : FiedList) {
    objects += iedp->FobjListT.size();
    for (const auto& ds : iedp->Fdatasets) objects += ds->objList().size();
  }
  FobjList.reserve(objects);
  for (const auto& iedp : FiedList) {
    TIEDItem& ied = *iedp;
    ied.FParent = this;
    ied.FdatasetList.clear();
    ied.FdatasetListBuilt = false;
    std::size_t own = ied.FobjList.size() + ied.FobjListT.size();
    for (const auto& ds : ied.Fdatasets) own += ds->objList().size();
    ied.FobjList.reserve(own);
    for (const auto& ds : ied.Fdatasets)
      ied.FobjList.insert(ied.FobjList.end(), ds->objList().begin(), ds->objList().end());
    ied.FobjList.insert(ied.FobjList.end(), ied.FobjListT.begin(), ied.FobjListT.end());
    FobjList.insert(FobjList.end(), ied.FobjList.begin(), ied.FobjList.end());
    FIEDSearchList.Add(ied.Fname, &ied);
  }
  FIEDSearchList.Sort();
  // The lists of report control blocks and dataset addresses, and the address index, are
  // made on first use: a load needs none of them.
  FrpcList.clear();
  FrpcListBuilt = false;
  Fdatasets.clear();
  FdatasetsBuilt = false;
  FAddrIndex.clear();
  FAddrIndexBuilt = false;
}

const std::vector<std::string>& T61850Data::rpcList() const {
  if (!FrpcListBuilt) {
    std::size_t n = 0;
    for (const auto& ied : FiedList) n += ied->FrpcList.size();
    FrpcList.reserve(n);
    for (const auto& ied : FiedList) FrpcList.insert(FrpcList.end(), ied->FrpcList.begin(), ied->FrpcList.end());
    FrpcListBuilt = true;
  }
  return FrpcList;
}

const std::vector<std::string>& T61850Data::datasets() const {
  if (!FdatasetsBuilt) {
    std::size_t n = 0;
    for (const auto& ied : FiedList) n += ied->Fdatasets.size();
    Fdatasets.reserve(n);
    for (const auto& ied : FiedList)
      for (const auto& ds : ied->Fdatasets) Fdatasets.push_back(ds->addr());
    FdatasetsBuilt = true;
  }
  return Fdatasets;
}

std::vector<std::string>& TIEDItem::datasetList() {
  if (!FdatasetListBuilt) {
    FdatasetList.reserve(FdatasetList.size() + Fdatasets.size());
    for (const auto& ds : Fdatasets) FdatasetList.push_back(ds->addr());
    FdatasetListBuilt = true;
  }
  return FdatasetList;
}

const std::vector<std::string>& TIEDItem::datasetList() const { return const_cast<TIEDItem*>(this)->datasetList(); }

void T61850Data::doCopy(const T61850Data& source) {
  if (&source == this) return;
  clearLists();
  FFileName = source.FFileName;
  Fmd5sum = source.Fmd5sum;
  FVersion = source.FVersion;
  FparserVer = source.FparserVer;
  FdigestChecked = source.FdigestChecked;
  for (const auto& si : source.FiedList) AddIED()->doCopy(*si);
  updateLists();
}

bool T61850Data::FindByAddr(std::string_view addr, T61850Obj*& obj) const {
  obj = nullptr;
  if (!FAddrIndexBuilt) {
    FAddrIndex.reserve(FobjList.size());
    for (T61850Obj* o : FobjList) FAddrIndex.insert_or_assign(std::string_view(o->addr()), o);
    FAddrIndexBuilt = true;
  }
  const auto it = FAddrIndex.find(addr);
  if (it == FAddrIndex.end()) return false;
  obj = it->second;
  return true;
}

TIEDItem* T61850Data::GetIED(std::string_view name) const {
  TIEDItem* ied = nullptr;
  FIEDSearchList.Find(name, ied);
  return ied;
}

void T61850Data::GetIEDList(TStrObjList<TIEDItem>& destination) const {
  for (const auto& ied : FiedList) destination.push_back(TStrObj<TIEDItem>{ied->name(), ied.get()});
}

// --- the loader

// 3: whole measured members give each sub-data object its own address, ioa beyond 24 bits
// or no digits leave out their object, a type's control model is the default, names are
// one line. A cache of version 2 holds the older objects: the file is parsed again.
T61850_Loader::T61850_Loader() { currentParserVersion = 3; }

void T61850_Loader::InitData(const std::string&, T61850Data&) { throw EAbstractError("Abstract Error"); }

void T61850_Loader::Load(const std::string&, T61850Data&) { throw EAbstractError("Abstract Error"); }

}  // namespace gw
