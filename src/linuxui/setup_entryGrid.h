#pragma once
// An editable list grid with one empty entry row at the bottom: column 0 numbers the
// rows above it, an optional column shows "X" that removes its row, cell colours advise.
#include <QTableWidget>
#include <functional>
#include <string>
#include <vector>

namespace gw {

class TEntryGrid : public QTableWidget {
  Q_OBJECT
 public:
  enum TRemoveRule { rrCellEmpty, rrRowEmpty };
  // captions of every column; dataCol: the first data column (after number and "X").
  TEntryGrid(const QStringList& captions, int dataCol, bool deleteColumn, int maxEntries, TRemoveRule rule,
             QWidget* parent = nullptr);

  using TRow = std::vector<std::string>;
  // The entries, then the empty entry row.
  void SetEntries(const std::vector<TRow>& rows);
  // Every row, the entry row included (data columns only, as typed).
  std::vector<TRow> Rows() const;
  int Entries() const { return rowCount() - 1; }
  std::string Cell(int row, int col) const;
  void SetCell(int row, int col, const std::string& text);
  // A number the caller ties to a row (where it came from); it moves with the row. -1: none.
  void SetRowOrigin(int row, int origin);
  int RowOrigin(int row) const;

  // 1 valid, -1 invalid, 0 uncoloured; the row's data cells as typed.
  std::function<int(int row, int col, const TRow& cells)> Verdict;
  // What a data cell shows in place of its text when not edited (empty: the text).
  std::function<std::string(int row, int col, const std::string& text)> Display;
  // Choices of an editable drop-down in that column; empty: plain editor.
  std::function<std::vector<std::string>(int col)> Choices;
  std::function<void()> OnChanged;

  // The first row whose cells carry an invalid verdict (-1: none), its column in col.
  int FirstInvalid(int& col) const;
  // The verdict of the row with the cell's text as typed so far.
  int EditorVerdict(int row, int col, const std::string& text) const;
  void Recolour();
  void FitHeight();

  void CellEdited(int row, int col);
  void CellClicked(int row, int col);

 private:
  void Decorate();
  void EnsureEntryRow();
  int FDataCol;
  bool FDeleteColumn;
  int FMaxEntries;
  TRemoveRule FRule;
  bool FBusy = false;
};

}  // namespace gw
