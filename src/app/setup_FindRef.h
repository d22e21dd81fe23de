#pragma once
// The Find window: every object, device and port of the main window's document that
// refers to a typed address or name, in one read-only table. It searches by itself
// 400 ms after it is shown or after the last change of the text.
#include <QWidget>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QTableWidget;
class QTimer;
class QWidget;

namespace gw {

class TGWSetupBaseData;

// One table row: id, type, comment, location text.
using TFindRefRow = std::array<std::string, 4>;
// The rows of one search (objects, then devices, then ports), without the header row.
std::vector<TFindRefRow> FindRefRows(TGWSetupBaseData& conf, const std::string& findAddr);

class TFindRefForm : public QWidget {
 public:
  static constexpr std::int32_t DebounceMs = 400;

  explicit TFindRefForm(QWidget* parent = nullptr);

  std::string findAddr() const;
  void SetfindAddr(const std::string& v);

  void FillRefGrid();
  // The debounce ran out: one search, unless the text is blank.
  void Timer1Timer();
  QTimer* Timer1() const { return FTimer1; }
  QTableWidget* RefGrid() const { return FRefGrid; }
  // How many searches ran, for the window's users to tell a search from none.
  std::int32_t SearchCount() const { return FSearchCount; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void EditAddrChange();

  QWidget* FOptPanel;
  QLabel* FLabel1;
  QLineEdit* FEditAddr;
  QTableWidget* FRefGrid;
  QTimer* FTimer1;
  std::int32_t FSearchCount = 0;
};

TFindRefForm* GetFindRefForm();

}  // namespace gw
