#pragma once
// What the IEC 61850 dialogs decide, without a window: the Load ICD/SCD dialog, the IED
// pick dialog, the report control block grid and the compare rows.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "iec61850_dataList.h"

namespace gw {

class TGWSetupBaseData;
class Device;
class Objekt;
class T61850RCList;

// ---- Load ICD/SCD ----

// "<ALLDS>" and the chosen object kinds, sorted, each line ended by CR LF.
std::string LoadSelectionText(bool createDO, bool createAO);

struct T61850Counts {
  std::int32_t ieds = 0, datasets = 0, objects = 0;
};
T61850Counts CountFiles(const std::vector<T61850Data*>& files);
T61850Counts CountIEDs(const std::vector<TIEDItem*>& ieds);
// Three lines "%-15s %6d".
std::vector<std::string> LoadInfoLines(const T61850Counts& c);

struct TLoadChoice {
  bool create = false;  // "Create or update devices and objects"
  bool iedMode = false;  // the "Adv" panel is open
  bool createDO = true;
  bool createAO = false;
  std::vector<T61850Data*> files;  // selected files, in list order
  std::vector<TIEDItem*> ieds;     // selected IEDs, in list order
};
struct TLoadResult {
  bool ok = false;                     // false: closes as Cancel
  std::vector<TIEDItem*> notCreated;   // IEDs that got no device (lists full)
};
TLoadResult LoadApply(TGWSetupBaseData& doc, const TLoadChoice& choice);

// ---- IED pick ----

// "All", "None" or "positions: names" for the checked datasets.
std::string DatasetsText(const std::vector<std::string>& names, const std::vector<bool>& checked);

// Two lines: the dataset count, and the object count with "(base+added-dropped)".
std::vector<std::string> IEDPickInfoLines(std::int32_t datasets, std::int32_t objects, std::int32_t base,
                                          std::int32_t added, std::int32_t dropped);

class T61850IEDPickPresenter {
 public:
  explicit T61850IEDPickPresenter(TGWSetupBaseData& doc) : FDoc(doc) {}

  // Kept from one showing to the next, as the check boxes are.
  bool createObjects = false;
  bool updateNet = false;
  bool createDO = true;
  bool createAO = false;
  bool adv = false;

  void Setdev(Device* dev);
  Device* dev() const { return FDev; }
  // Refills the lists and the check marks from the working selection.
  void Show();

  const std::vector<std::string>& fileTexts() const { return FFileTexts; }
  std::int32_t fileIndex() const { return FFileIndex; }
  const std::vector<std::string>& iedTexts() const { return FIEDTexts; }
  std::int32_t iedIndex() const { return FIEDIndex; }
  T61850Data* dat() const { return FDat; }
  TIEDItem* ied() const { return FIed; }

  // Entry texts of the dataset check list and their marks.
  const std::vector<std::string>& datasetTexts() const { return FDSTexts; }
  const std::vector<bool>& datasetChecks() const { return FDSChecks; }
  std::string captionDO() const;
  std::string captionAO() const;
  std::string datasetsText() const;
  const std::vector<std::string>& infoLines() const { return FInfo; }
  bool panelVisible() const { return adv && createObjects; }
  bool advVisible() const { return createObjects; }
  const T61850DSObjectSelection& selection() const { return FSel; }

  // A typed or picked text; false (and no change) when no entry has it.
  bool ChooseFile(const std::string& text);
  bool ChooseIED(const std::string& text);
  void SetDatasetChecked(std::size_t i, bool on);
  void SetCreateDO(bool on);
  void SetCreateAO(bool on);
  void SetCreateObjects(bool on) { createObjects = on; }
  void SetAdv(bool on);

  struct TResult {
    bool ok = false;              // the modal result
    bool bound = false;           // the filter's file, IED or selection changed
    bool objectsUpdated = false;
    bool networkUpdated = false;
  };
  TResult Ok();

 private:
  void fillFiles();
  void fillIEDs();
  void fillDatasets();
  void selectionToControls();
  void controlsToSelection(T61850DSObjectSelection& sel) const;
  void updateInfo();

  TGWSetupBaseData& FDoc;
  Device* FDev = nullptr;
  T61850Data* FDat = nullptr;
  TIEDItem* FIed = nullptr;
  T61850DSObjectSelection FSel;
  std::vector<T61850Data*> FFiles;
  std::vector<std::string> FFileTexts;
  std::int32_t FFileIndex = 0;
  std::vector<TIEDItem*> FIEDs;
  std::vector<std::string> FIEDTexts;
  std::int32_t FIEDIndex = 0;
  std::vector<TDatasetItem*> FDS;
  std::vector<std::string> FDSTexts;
  std::vector<bool> FDSChecks;
  std::vector<std::string> FInfo;
};

// ---- Report control blocks ----

class TBRCBGrid {
 public:
  static constexpr int kCols = 9;
  static const std::array<const char*, kCols>& Headers();

  void Load(const T61850RCList& list);
  // Suggestions from the device's IED; left as they are without one.
  void SetSuggestions(const TIEDItem* ied);
  const std::vector<std::string>& rcbSuggestions() const { return FBRCB; }
  const std::vector<std::string>& dsSuggestions() const { return FDS; }

  std::int32_t RowCount() const { return static_cast<std::int32_t>(FRows.size()) + 1; }
  // What a cell shows and what every read of it returns.
  std::string Text(int col, std::int32_t row) const;
  void SetText(int col, std::int32_t row, const std::string& v);
  // A period is an integer of 0 or more, at most 10 characters.
  static bool ValidPeriod(const std::string& text);
  bool CanEdit(int col) const { return col >= 2 && (!iedSettings || col < 4); }
  bool Grey(int col) const { return iedSettings && col >= 4; }
  // Column 1: empties the only row, else removes the row.
  void ClickCell(int col, std::int32_t row);
  void AddEmptyRow();
  // Combo items for a column: empty entry first.
  std::vector<std::string> EditorItems(int col) const;
  void Store(T61850RCList& list) const;

  bool createFirst = false;
  bool iedSettings = true;
  bool polling = false;

 private:
  std::vector<std::array<std::string, kCols>> FRows;
  std::vector<std::string> FBRCB, FDS;
};

// ---- Compare ----

class T61850CompareModel {
 public:
  static constexpr int kCols = 7;
  static const char* Heading(int col);

  explicit T61850CompareModel(std::string cacheFolder = {});
  T61850DataList& files() { return *FList; }
  // One copy of dat in the window's own list (gdat).
  void SetFile(const T61850Data& dat);
  // Files by path: a file of the document's MD5 is copied from it, others are read.
  void OpenFiles(const std::vector<std::string>& paths, const T61850DataList& docList);

  // dev none: every IEC 61850 client device of the document.
  void Build(TGWSetupBaseData& doc, Device* dev);

  struct TRow {
    Objekt* obj = nullptr;
    T61850Obj* file = nullptr;
  };
  // The rows the filters let through, in their order.
  std::size_t RowCount() const { return FVisible.size(); }
  const TRow& Row(std::size_t i) const { return FRows.at(FVisible.at(i)); }
  std::string Text(std::size_t row, int col) const;
  // The "61850" cell of a row with one side only.
  bool Coloured(std::size_t row) const;
  static bool CanSort(int col) { return col > 0; }
  // Stable sort by a column; numbers for "Dev" and "Obj", text without case otherwise.
  void SortBy(int col, bool ascending);
  std::string FileListText() const;

  // Filter drop-downs of "Dev" and "IED/dataset": "(All)" first, then the values.
  static bool HasFilter(int col) { return col == 1 || col == 5; }
  std::vector<std::string> FilterValues(int col) const;
  // "(All)" or an empty text clears the column's filter.
  void SetFilter(int col, const std::string& value);

 private:
  bool deviceSide(const TRow& r) const;
  std::string rowText(const TRow& r, int col) const;
  void applyFilter();
  std::unique_ptr<T61850DataList> FList;
  std::vector<TRow> FRows;
  std::vector<std::size_t> FVisible;
  std::string FFilterDev, FFilterIED;
};

}  // namespace gw
