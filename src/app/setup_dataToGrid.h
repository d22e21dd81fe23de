#pragma once
// The main window's list grids: ports, the objects of every device, and formulas. Each
// row is one record of the document; texts are asked of the model as cells are painted,
// and an accepted edit goes into the model at once and marks the document changed.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "setup_dataToGridMain.h"

namespace gw {

class TGWSetupData;
class Port;
class Objekt;
class ObjektFrm;

// One column of a list grid: its caption, its text, and, for editable ones, the writer.
struct TListColumn {
  std::string caption;
  std::int32_t width;
};

class TDataToGridList : public TDataToGridMain {
 public:
  explicit TDataToGridList(TGridView* Grid) : TDataToGridMain(Grid) {}
  // Rebuilds the rows from the document, in the order every adapter refills its grid.
  void dataToGrid(TGWSetupData* doc);
  void HookGridEvents() override;
  std::string FieldName(std::int32_t ACol) override;
  // Scrolls to the record with that index and makes its row current.
  void ShowItem(std::int32_t index);

 protected:
  TGWSetupData* Doc() const;
  virtual std::vector<TListColumn> Columns() const = 0;
  virtual std::int32_t ItemCount() = 0;
  virtual void PrepareRows() {}
  virtual std::string Text(std::int32_t item, std::int32_t col) = 0;
  virtual bool Editable(std::int32_t /*col*/) const { return false; }
  // Writes an accepted edit; false leaves the model as it was.
  virtual bool Write(std::int32_t /*item*/, std::int32_t /*col*/, const std::string& /*value*/) { return false; }
  virtual void* RowObject(std::int32_t item) = 0;
  void ClickCell(std::int32_t ARow, std::int32_t ACol) override;
};

// Every object of every device in one flat list: the built-in I/O page until it has its own grid.
class TDataToGridObjectsList : public TDataToGridList {
 public:
  using TDataToGridList::TDataToGridList;

 protected:
  std::vector<TListColumn> Columns() const override;
  std::int32_t ItemCount() override { return static_cast<std::int32_t>(FRows.size()); }
  void PrepareRows() override;
  std::string Text(std::int32_t item, std::int32_t col) override;
  bool Editable(std::int32_t col) const override { return col == 4; }
  bool Write(std::int32_t item, std::int32_t col, const std::string& value) override;
  void* RowObject(std::int32_t item) override;
  void ClickCell(std::int32_t ARow, std::int32_t ACol) override;

 private:
  std::vector<std::pair<std::int32_t, std::int32_t>> FRows;  // (device, object)
};


}  // namespace gw
