#pragma once
// The grid on screen: a QTableView over a model that asks the grid's callbacks for every
// cell as it is painted, so nothing is copied per cell and large lists scroll smoothly.
// The last fixed row becomes the column header and the last fixed column the row header.
#include <QAbstractTableModel>
#include <QTableView>

#include "setup_gridView.h"

namespace gw {

class TQtGrid;

class TQtGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TQtGridModel(TQtGrid& grid);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void Reset();
  void CellChanged(std::int32_t gridCol, std::int32_t gridRow);

 private:
  TQtGrid& FGrid;
};

class TQtGrid : public QTableView, public TGridView {
  Q_OBJECT
 public:
  explicit TQtGrid(QWidget* parent = nullptr);

  // Model index to grid cell and back (fixed rows and columns are the headers).
  std::int32_t GridRow(int modelRow) const { return modelRow + FixedRows(); }
  std::int32_t GridCol(int modelCol) const { return modelCol + FixedCols(); }
  TQtGridModel& model_() { return FModel; }

  void Repaint() override;
  void RepaintCell(std::int32_t col, std::int32_t row) override;
  void SetFocus() override { setFocus(); }
  bool Focused() const override { return hasFocus(); }
  void HideInplaceEdit() override;
  std::int32_t CellTextWidth(std::int32_t col, std::int32_t row) override;
  std::int32_t CellTextHeight(std::int32_t col, std::int32_t row) override;
  void SetEnabled(bool v) override;
  void SetColor(std::uint32_t c) override;
  void ScrollInView(std::int32_t col, std::int32_t row) override;

 protected:
  void ShapeChanged() override;
  void CurrentChanged() override;
  void NodesChanged() override;
  void SizesChanged() override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  TQtGridModel FModel;
  bool FApplying = false;
};

}  // namespace gw
