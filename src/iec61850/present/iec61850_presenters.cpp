/*
 * Holds the state and logic behind four SCL views: loading files into the configuration, picking
 * an IED and its datasets for a device, editing report control blocks as a text grid, and
 * comparing device references with files. The pick presenter works on its own copy of the
 * selection; a choice refills the lists below it and recounts, and the device is written in Ok.
 * The grid copies a list in with Load and back with Store. The compare model owns its files, and
 * its rows point into them, so Build must run again after the files change.
 */
#include "iec61850_presenters.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "gw_text.h"
#include "iec61850_fileDigest.h"
#include "iec61850_filter.h"
#include "setup_IntegerRangeFP.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_datab_doc.h"

namespace gw {

namespace {

// The format must take a string and then an int, in that order. Text beyond 127 characters is cut
// off.
std::string Fmt(const char* f, const char* label, std::int32_t n) {
  char buf[128];
  std::snprintf(buf, sizeof buf, f, label, static_cast<int>(n));
  return buf;
}

std::int32_t Size(std::size_t n) { return static_cast<std::int32_t>(n); }

}  // namespace

// ---- Load ICD/SCD ----

std::string LoadSelectionText(bool createDO, bool createAO) {
  T61850DSObjectSelection sel;
  sel.Clear();
  sel.SetallDS(true);
  if (createDO) sel.SettDO(true);
  if (createAO) sel.SettAO(true);
  return sel.stl().Text();
}

T61850Counts CountFiles(const std::vector<T61850Data*>& files) {
  T61850Counts c;
  for (const T61850Data* d : files) {
    c.ieds += Size(d->iedList().size());
    c.datasets += Size(d->datasets().size());
    c.objects += Size(d->objList().size());
  }
  return c;
}

T61850Counts CountIEDs(const std::vector<TIEDItem*>& ieds) {
  T61850Counts c;
  c.ieds = Size(ieds.size());
  for (const TIEDItem* i : ieds) {
    c.datasets += Size(i->datasets().size());
    c.objects += Size(i->objList().size());
  }
  return c;
}

std::vector<std::string> LoadInfoLines(const T61850Counts& c) {
  return {Fmt("%-15s %6d", "IED count:", c.ieds), Fmt("%-15s %6d", "Dataset count:", c.datasets),
          Fmt("%-15s %6d", "Obejct count:", c.objects)};
}

// In IED mode the chosen IEDs go in with a selection made from the DO and AO flags. In file mode
// those flags are not used and each file is added with the fixed text "keep-as-is". The result is
// ok even when some devices could not be created; those are listed in notCreated.
TLoadResult LoadApply(TGWSetupBaseData& doc, const TLoadChoice& choice) {
  TLoadResult r;
  if (!choice.create) return r;
  r.ok = true;
  if (choice.iedMode) {
    r.notCreated = doc.Add61850Devices(choice.ieds, LoadSelectionText(choice.createDO, choice.createAO));
  } else {
    for (T61850Data* d : choice.files) {
      auto left = doc.Add61850Devices(d, "keep-as-is");
      r.notCreated.insert(r.notCreated.end(), left.begin(), left.end());
    }
  }
  return r;
}

// ---- IED pick ----

std::string DatasetsText(const std::vector<std::string>& names, const std::vector<bool>& checked) {
  // Positions count from 1. With A, B and C where A and C are checked, the set holds 1 and 3 and
  // its text is followed by ": A,C". When all or none are checked, the set's own text says enough
  // and the names are left out.
  TIntegerRangeForbiddenPorts set;
  set.MinMaxAddVal(1, Size(names.size()));
  std::string list;
  for (std::size_t i = 0; i < names.size() && i < checked.size(); ++i) {
    if (!checked[i]) continue;
    set.Add(Size(i) + 1);
    if (!list.empty()) list += ',';
    list += names[i];
  }
  if (set.isMaxRange() || set.isEmpty()) return set.txt();
  return set.txt() + ": " + list;
}

std::vector<std::string> IEDPickInfoLines(std::int32_t datasets, std::int32_t objects, std::int32_t base,
                                          std::int32_t added, std::int32_t dropped) {
  // Reads as base, added, dropped: 12, 3 and 1 give "(12+3-1)". Three 32-bit numbers with their
  // signs take at most 37 characters, so the buffer holds them.
  char counts[64];
  std::snprintf(counts, sizeof counts, "(%d+%d-%d)", static_cast<int>(base), static_cast<int>(added),
                static_cast<int>(dropped));
  char line[128];
  std::snprintf(line, sizeof line, "%-15s %4d %-15s", "Obejct count:", static_cast<int>(objects), counts);
  return {Fmt("%-15s %4d", "Dataset count:", datasets), line};
}

// Copies the device's selection as text, so later clicks change FSel and not the device until Ok.
// The lists still show the previous device until Show is called.
void T61850IEDPickPresenter::Setdev(Device* dev) {
  FDev = dev;
  if (dev) {
    T61850Filter& f = dev->iec61850F();
    FDat = f.data;
    FIed = f.ied;
    FSel.stl().SetText(f.dsList().stl().Text());
  } else {
    FDat = nullptr;
    FIed = nullptr;
    FSel.Clear();
  }
}

// The order matters: each fill may correct the current file or IED, and the next one reads the
// corrected value. The check marks can be set only once the datasets are listed.
void T61850IEDPickPresenter::Show() {
  adv = false;
  fillFiles();
  fillIEDs();
  fillDatasets();
  selectionToControls();
  updateInfo();
}

// FFiles and FFileTexts run in parallel, and entry 0 is the "-" line with a null file. A file that
// is no longer in the document's list falls back to that line.
void T61850IEDPickPresenter::fillFiles() {
  FFiles = {nullptr};
  FFileTexts = {"-"};
  TStrObjList<T61850Data> list;
  FDoc.iec61850List->GetList(list);
  for (const auto& l : list) {
    FFiles.push_back(l.object);
    FFileTexts.push_back(l.text);
  }
  auto it = std::find(FFiles.begin(), FFiles.end(), FDat);
  if (it == FFiles.end()) {
    FDat = nullptr;
    it = FFiles.begin();
  }
  FFileIndex = Size(it - FFiles.begin());
}

void T61850IEDPickPresenter::fillIEDs() {
  FIEDs = {nullptr};
  FIEDTexts = {"-"};
  if (FDat) {
    for (const auto& i : FDat->iedList()) {
      FIEDs.push_back(i.get());
      FIEDTexts.push_back(i->name());
    }
  }
  auto it = std::find(FIEDs.begin(), FIEDs.end(), FIed);
  // After a change of file the old IED belongs to another model, so the IED of the same name in
  // the new file takes its place, if there is one.
  if (FDat && it == FIEDs.end()) {
    FIed = FIed ? FDat->GetIED(FIed->name()) : nullptr;
    it = std::find(FIEDs.begin(), FIEDs.end(), FIed);
  }
  const std::int32_t p = it == FIEDs.end() ? -1 : Size(it - FIEDs.begin());
  // Gives 1 when the file has an IED and 0 when there is only the "-" line. With three IEDs and
  // none matching, p is 0 and c is 1, so the first IED is picked; without a file both lead to
  // index 0 and a null IED.
  const std::int32_t c = std::min(std::max(Size(FIEDs.size()) - 1, 0), 1);
  FIEDIndex = std::max(p, c);
  FIed = FIEDs[static_cast<std::size_t>(FIEDIndex)];
}

// Fills three parallel lists with every dataset unchecked; selectionToControls must follow to set
// the marks from the selection.
void T61850IEDPickPresenter::fillDatasets() {
  FDS.clear();
  FDSTexts.clear();
  FDSChecks.clear();
  if (!FIed) return;
  for (const auto& ds : FIed->datasets()) {
    FDS.push_back(ds.get());
    FDSTexts.push_back(ds->LNDS() + " (" + std::to_string(ds->objList().size()) + ")");
    FDSChecks.push_back(false);
  }
}

std::string T61850IEDPickPresenter::captionDO() const {
  if (!FIed) return "Create DO objects";
  return "Create DO objects (" + std::to_string(FIed->objListT().CountTyp(100)) + ")";
}

std::string T61850IEDPickPresenter::captionAO() const {
  if (!FIed) return "Create AO objects";
  return "Create AO objects (" + std::to_string(FIed->objListT().CountTyp(101)) + ")";
}

void T61850IEDPickPresenter::selectionToControls() {
  // The device's own selection decides "Adv"; an empty one counts as everything.
  adv = !FSel.def();
  // A selection may name a dataset by LNDS or by its bare name. controlsToSelection writes back
  // the LNDS, so bare names and "all datasets" become explicit entries the first time the controls
  // are stored.
  for (std::size_t i = 0; i < FDS.size(); ++i)
    FDSChecks[i] = FSel.allDS() || FSel.GetS(FDS[i]->LNDS()) || FSel.GetS(FDS[i]->name());
  createDO = FSel.tDO();
  createAO = FSel.tAO();
}

void T61850IEDPickPresenter::controlsToSelection(T61850DSObjectSelection& sel) const {
  // With object creation off, the selection stays as it was, both the working copy and the
  // device's own.
  if (!createObjects) return;
  sel.Clear();
  for (std::size_t i = 0; i < FDS.size(); ++i) sel.SetS(FDS[i]->LNDS(), FDSChecks[i]);
  sel.SettDO(createDO);
  sel.SettAO(createAO);
  // Nothing chosen must mean nothing: an empty selection would take every object.
  if (sel.stl().Count() == 0) sel.Setnone(true);
}

std::string T61850IEDPickPresenter::datasetsText() const {
  std::vector<std::string> names;
  for (const TDatasetItem* d : FDS) names.push_back(d->name());
  return DatasetsText(names, FDSChecks);
}

// Stores the controls in FSel first, so the numbers match what is on screen. The reference list is
// made sorted and free of duplicates before it is compared, so an object listed twice counts once.
// The object total covers the whole IED, while the numbers in brackets cover the selection.
// Without an IED the info stays empty.
void T61850IEDPickPresenter::updateInfo() {
  FInfo.clear();
  if (!FIed) return;
  controlsToSelection(FSel);
  TStrObjList<T61850Obj> objs;
  FIed->GetObjects(objs, &FSel);
  std::vector<std::string> refs;
  refs.reserve(objs.size());
  for (const auto& o : objs) refs.push_back(o.text);
  std::sort(refs.begin(), refs.end(), [](const std::string& a, const std::string& b) { return CompareOrdinal(a, b) < 0; });
  refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
  std::int32_t base = 0, added = 0, dropped = 0;
  // Without a device there is nothing to compare with, so every reference counts as added.
  if (FDev) FDoc.compare61850(FDev, refs, base, added, dropped);
  else added = Size(refs.size());
  FInfo = IEDPickInfoLines(Size(FIed->datasets().size()), Size(FIed->objList().size()), base, added, dropped);
}

// An unknown text changes nothing and returns false. FSel and the old IED are kept, so an IED of
// the same name is chosen again and its datasets are checked where their names match the earlier
// selection.
bool T61850IEDPickPresenter::ChooseFile(const std::string& text) {
  auto it = std::find(FFileTexts.begin(), FFileTexts.end(), text);
  if (it == FFileTexts.end()) return false;
  FFileIndex = Size(it - FFileTexts.begin());
  FDat = FFiles[static_cast<std::size_t>(FFileIndex)];
  fillIEDs();
  fillDatasets();
  selectionToControls();
  updateInfo();
  return true;
}

bool T61850IEDPickPresenter::ChooseIED(const std::string& text) {
  auto it = std::find(FIEDTexts.begin(), FIEDTexts.end(), text);
  if (it == FIEDTexts.end()) return false;
  FIEDIndex = Size(it - FIEDTexts.begin());
  FIed = FIEDs[static_cast<std::size_t>(FIEDIndex)];
  fillDatasets();
  selectionToControls();
  updateInfo();
  return true;
}

void T61850IEDPickPresenter::SetDatasetChecked(std::size_t i, bool on) {
  if (i >= FDSChecks.size()) return;
  FDSChecks[i] = on;
  controlsToSelection(FSel);
  updateInfo();
}

void T61850IEDPickPresenter::SetCreateDO(bool on) {
  createDO = on;
  updateInfo();
}

void T61850IEDPickPresenter::SetCreateAO(bool on) {
  createAO = on;
  updateInfo();
}

void T61850IEDPickPresenter::SetAdv(bool on) {
  adv = on;
  updateInfo();
}

// Binds first, then writes the selection, then updates the objects, so the update finds the device
// in its new state. Without a device nothing is written, and the result tells just whether objects
// are to be created.
T61850IEDPickPresenter::TResult T61850IEDPickPresenter::Ok() {
  TResult r;
  if (!FDev) {
    r.ok = createObjects;
    return r;
  }
  T61850Filter& f = FDev->iec61850();
  const std::string before = f.FileAndIEDDS();
  const T61850Data* oldData = f.data;
  const TIEDItem* oldIed = f.ied;
  // The same file and IED again keep the names the filter holds: a bare file name stays bare,
  // and a file that is not loaded is not forgotten.
  if (f.data != FDat || f.ied != FIed) f.setDatIED(FDat, FIed);
  controlsToSelection(FDev->iec61850F().dsList());
  // The text compared includes the datasets, so a change of selection alone counts as a new
  // binding. The pointers are compared too, since the same names can now stand for a newly loaded
  // file.
  r.bound = f.FileAndIEDDS() != before || f.data != oldData || f.ied != oldIed;
  if (createObjects) {
    const std::int32_t n = FDev->objectCount();
    FDoc.Update61850Objects(FDev, true);
    // An equal count does not prove that nothing changed, so with an IED chosen the objects are
    // reported as updated in any case.
    r.objectsUpdated = FDev->objectCount() != n || FIed != nullptr;
  }
  if (updateNet && FIed) {
    if (Port* prt = FDev->OwnerPortQuiet()) {
      TCPIP& tcp = prt->tcp_ipRef();
      const std::string ip = FIed->ip();
      const std::string oldIp = tcp.GetIPText();
      const std::uint16_t oldPort = tcp.GetPort();
      // A file that gives no address must not wipe the port's own one.
      if (!Trim(ip).empty() && ip != "0.0.0.0") tcp.SetIPText(ip);
      tcp.SetPort(7001);
      // Compares the values read back from the port, so writing the same address and port again is
      // no change.
      r.networkUpdated = tcp.GetIPText() != oldIp || tcp.GetPort() != oldPort;
    }
  }
  // What was applied is reported as OK, so the caller redraws and the change counts.
  r.ok = createObjects || r.bound || r.networkUpdated;
  // Being ok is not enough to mark the configuration changed: with object creation on, no IED, the
  // same binding and an equal object count, the result is ok but nothing is marked.
  if (r.bound || r.objectsUpdated || r.networkUpdated) FDoc.confChange(true);
  return r;
}

// ---- Report control blocks ----

const std::array<const char*, TBRCBGrid::kCols>& TBRCBGrid::Headers() {
  static const std::array<const char*, kCols> h = {"Nr",          "",
                                                   "BRCB/URCB",   "DataSet",
                                                   "data-change", "quality-change",
                                                   "data-update", "general-interrogation",
                                                   "integrity-period (msec)"};
  return h;
}

// Turns each block into a row of texts. Column 1 is left empty because Text supplies its "X".
void TBRCBGrid::Load(const T61850RCList& list) {
  createFirst = list.createFirstRPC();
  iedSettings = list.IEDSettings();
  polling = list.pollingMode();
  FRows.clear();
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    const T61850RCItem* it = list.Items(i);
    std::array<std::string, kCols> r;
    r[0] = std::to_string(i + 1);
    r[2] = it->RCBPath();
    r[3] = it->DSPath();
    r[4] = it->dataChange() ? "Yes" : "No";
    r[5] = it->qualityChange() ? "Yes" : "No";
    r[6] = it->dataUpdate() ? "Yes" : "No";
    r[7] = it->generalInterrogation() ? "Yes" : "No";
    r[8] = std::to_string(it->integrityPeriod());
    FRows.push_back(r);
  }
  // An empty list still shows one blank row to type into; Store skips it while it has no RCB path.
  if (FRows.empty()) FRows.emplace_back();
}

// A null IED keeps the suggestions given before.
void TBRCBGrid::SetSuggestions(const TIEDItem* ied) {
  if (!ied) return;
  FBRCB = ied->rpcList();
  FDS = ied->datasetList();
}

// Row 0 is the heading, and row 1 shows FRows[0]. The number in column 0 comes from the row
// itself, so it stays right after a row is removed. Blank flags read as "Yes" and a blank period
// as "60000"; Store reads through here, so these defaults are also what gets saved.
std::string TBRCBGrid::Text(int col, std::int32_t row) const {
  if (row == 0) return col >= 0 && col < kCols ? Headers()[static_cast<std::size_t>(col)] : "";
  if (row < 0 || row >= RowCount() || col < 0 || col >= kCols) return {};
  const std::string& v = FRows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col)];
  switch (col) {
    case 0: return std::to_string(row);
    case 1: return "X";
    case 4: case 5: case 6: case 7: return Trim(v).empty() ? "Yes" : v;
    case 8: return Trim(v).empty() ? "60000" : v;
    default: return v;
  }
}

// The number and "X" columns cannot be written. A period that is not valid is dropped without a
// message, and the old value stays.
void TBRCBGrid::SetText(int col, std::int32_t row, const std::string& v) {
  if (row < 1 || row >= RowCount() || col < 2 || col >= kCols) return;
  if (col == 8 && !ValidPeriod(v)) return;
  FRows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col)] = v;
}

// Accepts digits only, so "-5" is refused. Ten digits cannot overflow the sum, and the last test
// then keeps it within a signed 32-bit number: 2147483647 passes, 2147483648 does not.
bool TBRCBGrid::ValidPeriod(const std::string& text) {
  if (text.empty() || text.size() > 10) return false;
  long long n = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    n = n * 10 + (ch - '0');
  }
  return n <= 0x7FFFFFFF;
}

void TBRCBGrid::ClickCell(int col, std::int32_t row) {
  if (col != 1 || row < 1 || row >= RowCount()) return;
  // The last remaining row is not removed, so the grid keeps a line to type into. Only its two
  // paths are cleared; without an RCB path Store leaves it out.
  if (FRows.size() < 2) {
    FRows[0][2].clear();
    FRows[0][3].clear();
  } else {
    FRows.erase(FRows.begin() + (row - 1));
  }
}

// Adds a row only when the last one has an RCB path, so repeated calls do not pile up blank rows.
void TBRCBGrid::AddEmptyRow() {
  if (FRows.empty() || !FRows.back()[2].empty()) FRows.emplace_back();
}

// The path columns start with an empty choice so that a cell can be cleared again. Columns without
// fixed choices get an empty list.
std::vector<std::string> TBRCBGrid::EditorItems(int col) const {
  std::vector<std::string> out;
  if (col == 2 || col == 3) {
    out.emplace_back();
    const auto& s = col == 2 ? FBRCB : FDS;
    out.insert(out.end(), s.begin(), s.end());
  } else if (col >= 4 && col <= 7) {
    out = {"No", "Yes"};
  }
  return out;
}

// Replaces the whole content of the list. A row where just the RCB path was typed is stored with
// all four flags true and a period of 60000, the defaults Text shows for it.
void TBRCBGrid::Store(T61850RCList& list) const {
  list.ClearAndFree();
  for (std::int32_t row = 1; row < RowCount(); ++row) {
    if (Text(2, row).empty()) continue;
    T61850RCItem* it = list.AddNew();
    it->SetRCBPath(Text(2, row));
    it->SetDSPath(Text(3, row));
    it->SetdataChange(Text(4, row) == "Yes");
    it->SetqualityChange(Text(5, row) == "Yes");
    it->SetdataUpdate(Text(6, row) == "Yes");
    it->SetgeneralInterrogation(Text(7, row) == "Yes");
    // The text was written by Load, let through by ValidPeriod or is the default, so stoll gets a
    // number.
    it->SetintegrityPeriod(static_cast<std::int32_t>(std::stoll(Text(8, row))));
  }
  list.SetcreateFirstRPC(createFirst);
  list.SetIEDSettings(iedSettings);
  list.SetpollingMode(polling);
}

// ---- Compare ----

const char* T61850CompareModel::Heading(int col) {
  static const char* h[kCols] = {"Nr.", "Dev", "Obj", "Comment", "61850", "IED/dataset", "desc"};
  return col >= 0 && col < kCols ? h[col] : "";
}

T61850CompareModel::T61850CompareModel(std::string cacheFolder) : FList(std::make_unique<T61850DataList>()) {
  FList->CachDeir = std::move(cacheFolder);
}

// Works on a copy, so the comparison does not depend on how long the document keeps its file. Rows
// built earlier point into the files freed here, so Build must run before they are read again.
void T61850CompareModel::SetFile(const T61850Data& dat) {
  FList->ClearAndFreeData();
  FList->AddCopy(dat);
}

// Two paths with the same content are taken once. A file the document has loaded is copied instead
// of being read from its path again. A path that cannot be read throws, and the files before it
// stay in the list. As after SetFile, Build must follow.
void T61850CompareModel::OpenFiles(const std::vector<std::string>& paths, const T61850DataList& docList) {
  FList->ClearAndFreeData();
  for (const std::string& p : paths) {
    const std::string md5 = FileMD5HexKnown(p, FList->MaxFileBytes);
    if (FList->findByMD5(md5)) continue;
    if (const T61850Data* d = docList.findByMD5(md5)) FList->AddCopy(*d);
    else FList->AddFromXML(p);
  }
}

bool T61850CompareModel::deviceSide(const TRow& r) const { return r.obj && r.obj->OwnerDevice(); }

// Makes one row for each device object with a reference, joined with the file object of that
// address if there is one. File objects whose address no collected device object uses then get
// rows of their own. A given device is compared whatever its protocol; without one, the devices of
// protocol 13 are.
void T61850CompareModel::Build(TGWSetupBaseData& doc, Device* dev) {
  FRows.clear();
  FVisible.clear();
  std::unordered_set<std::string_view> refs;
  auto collect = [&](Device* d) {
    TGWObjektList& l = d->ObjectList();
    for (std::int32_t i = 1; i < l.Count(); ++i) {
      Objekt* o = l.Items(i);
      if (Trim(o->S61850()).empty()) continue;
      TRow r;
      r.obj = o;
      T61850Data* data = nullptr;
      FList->FindByObjAddr(o->S61850(), data, r.file);
      FRows.push_back(r);
      refs.insert(o->S61850());
    }
  };
  if (dev) {
    collect(dev);
  } else {
    for (std::int32_t i = 0; i < doc.DeviceCount(); ++i) {
      Device* d = doc.GetDevF(i);
      if (d->GetProtocol() == 13) collect(d);
    }
  }
  for (std::int32_t f = 0; f < FList->Count(); ++f) {
    for (const auto& ied : FList->Items(f)->iedList()) {
      auto add = [&](T61850Obj* o) {
        if (!refs.count(o->addr())) FRows.push_back(TRow{nullptr, o});
      };
      for (T61850Obj* o : ied->objListT()) add(o);
      for (const auto& ds : ied->datasets())
        for (T61850Obj* o : ds->objList()) add(o);
    }
  }
  // Sorting also runs applyFilter, which fills FVisible again, so filters set earlier hold for the
  // new rows.
  SortBy(4, true);
}

std::string T61850CompareModel::Text(std::size_t row, int col) const {
  // The number is the position on screen, so it does not move with the row when the order changes.
  if (col == 0) return std::to_string(row + 1);
  return rowText(Row(row), col);
}

// The file side is asked first and the device side fills what is left. The address thus comes from
// either side, columns 5 and 6 need a file object, and columns 1 to 3 need a device. Ids count
// from 0 and are shown from 1.
std::string T61850CompareModel::rowText(const TRow& r, int col) const {
  if (r.file) {
    switch (col) {
      case 4: return r.file->addr();
      case 5: {
        const std::string ied = r.file->ied() ? r.file->ied()->name() : std::string();
        return r.file->dataset() ? ied + "/" + r.file->dataset()->name() : ied;
      }
      case 6: return r.file->desc();
      default: break;
    }
  }
  if (deviceSide(r)) {
    switch (col) {
      case 1: return std::to_string(r.obj->OwnerDevice()->id() + 1);
      case 2: return std::to_string(r.obj->id() + 1);
      case 3: return r.obj->Comment();
      case 4: return r.obj->S61850();
      default: break;
    }
  }
  return {};
}

bool T61850CompareModel::Coloured(std::size_t row) const {
  const TRow& r = Row(row);
  // True when exactly one side is present: a reference missing from the files, or a file object
  // that no device uses.
  return deviceSide(r) != (r.file != nullptr);
}

// Builds each row's text once, with its index, instead of at every comparison. Rows with equal
// keys keep their former order in both directions, so sorting by one column and then another
// groups by the second. Device and object numbers compare as numbers, so 9 comes before 10, and
// rows without a number count as -1.
void T61850CompareModel::SortBy(int col, bool ascending) {
  if (!CanSort(col)) return;
  std::vector<std::pair<std::string, std::size_t>> keys(FRows.size());
  for (std::size_t i = 0; i < FRows.size(); ++i) keys[i] = {rowText(FRows[i], col), i};
  const bool numeric = col == 1 || col == 2;
  std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
    int c;
    if (numeric) {
      const long long x = a.first.empty() ? -1 : std::stoll(a.first), y = b.first.empty() ? -1 : std::stoll(b.first);
      c = x < y ? -1 : (x > y ? 1 : 0);
    } else {
      c = CompareText(a.first, b.first);
    }
    return ascending ? c < 0 : c > 0;
  });
  std::vector<TRow> out;
  out.reserve(FRows.size());
  for (const auto& k : keys) out.push_back(FRows[k.second]);
  FRows = std::move(out);
  applyFilter();
}

// FVisible holds indexes into FRows and must be made again whenever the rows are reordered. A row
// has to match both filters exactly; an empty filter lets every row pass.
void T61850CompareModel::applyFilter() {
  FVisible.clear();
  FVisible.reserve(FRows.size());
  for (std::size_t i = 0; i < FRows.size(); ++i) {
    if (!FFilterDev.empty() && rowText(FRows[i], 1) != FFilterDev) continue;
    if (!FFilterIED.empty() && rowText(FRows[i], 5) != FFilterIED) continue;
    FVisible.push_back(i);
  }
}

std::vector<std::string> T61850CompareModel::FilterValues(int col) const {
  if (!HasFilter(col)) return {};
  std::vector<std::string> v;
  // Takes the values from all rows, not just the visible ones, so a filter in use does not shorten
  // the choices.
  for (const TRow& r : FRows) v.push_back(rowText(r, col));
  std::sort(v.begin(), v.end(), [col](const std::string& a, const std::string& b) {
    // A shorter number is a smaller one, which puts "9" before "10".
    if (col == 1 && a.size() != b.size()) return a.size() < b.size();  // device numbers as numbers
    return CompareText(a, b) < 0;
  });
  v.erase(std::unique(v.begin(), v.end()), v.end());
  v.insert(v.begin(), "(All)");
  return v;
}

// "(All)" is kept as an empty text, which applyFilter reads as no filter. Columns other than 1 and
// 5 are ignored.
void T61850CompareModel::SetFilter(int col, const std::string& value) {
  const std::string v = value == "(All)" ? std::string() : value;
  if (col == 1) FFilterDev = v;
  else if (col == 5) FFilterIED = v;
  else return;
  applyFilter();
}

// Sorted, so the text does not depend on the order of loading: b.icd and a.scd give "a.scd,b.icd".
std::string T61850CompareModel::FileListText() const {
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < FList->Count(); ++i) names.push_back(FList->Items(i)->FileNameOnly());
  std::sort(names.begin(), names.end());
  std::string s;
  for (const auto& n : names) s += (s.empty() ? "" : ",") + n;
  return s.empty() ? "-" : s;
}

}  // namespace gw
