#pragma once
// The built-in I/O page's frames: the grids of the product's own inputs and outputs, one
// under another, each in a group box that is titled when the frame shows more than one.
// Every grid is as large as its rows and columns; the page scrolls, not the grids.
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "setup_dataToGridIO.h"

class QGroupBox;

namespace gw {

class TGWSetupData;
class TQtGrid;
class TDataToGridCommonSettings;

class TFrame_IO : public QWidget {
  Q_OBJECT
 public:
  struct TSection {
    QGroupBox* box = nullptr;
    TQtGrid* grid = nullptr;
    TDataToGridIOBase* adapter = nullptr;
    const char* caption = "";
  };

  explicit TFrame_IO(QWidget* parent);
  ~TFrame_IO() override;

  void Setcom(TDataToGridCommonSettings* c);
  // Rebuilds the grids; with colChangeOnly only when their columns would change.
  virtual void dataToGrid(TGWSetupData* data, bool colChangeOnly = false) = 0;
  // Drops every row's object, events off: nothing points into a holder the frame no longer shows.
  void ClearGridObjects();
  void disableEvents();
  // The grids' Shift marks go (the document is being replaced).
  void DropCopyMarks();

  const std::vector<TSection>& Sections() const { return FSections; }
  // The sections the product has, in page order.
  std::vector<const TSection*> ShownSections() const;

 protected:
  // A grid in a group box below the others, its adapter taking the grid by Tag.
  void AddSection(std::unique_ptr<TDataToGridIOBase> adapter, std::int32_t tag, const char* caption);
  // Shows the sections asked for, titles them when there is more than one, fits the grids.
  void ShowSections(const std::vector<bool>& shown);

 private:
  std::vector<TSection> FSections;
  std::vector<std::unique_ptr<TDataToGridIOBase>> FAdapters;
};

// Inputs (Tag 0), outputs (1) and the other objects (2) of the QBM built-in I/O.
class TFrame_QBMio : public TFrame_IO {
  Q_OBJECT
 public:
  explicit TFrame_QBMio(QWidget* parent = nullptr);
  void dataToGrid(TGWSetupData* data, bool colChangeOnly = false) override;
  TDataToGridQBMIO& adapter(std::int32_t tag) const;
};

// Inputs (Tag 0) and outputs (1) of the street-light controller.
class TFrame_SLCio : public TFrame_IO {
  Q_OBJECT
 public:
  explicit TFrame_SLCio(QWidget* parent = nullptr);
  void dataToGrid(TGWSetupData* data, bool colChangeOnly = false) override;
  TDataToGridHLKLIO& adapter(std::int32_t tag) const;
};

// The ZRK modules: the main module's inputs (Tag 0), outputs (3), combined inputs/outputs (6)
// and analogue points (7); expansion module 1 (1, 4) and 2 (2, 5); the buttons (8). The
// ZRK-A layout has the main module only.
class TFrame_ZRKio : public TFrame_IO {
  Q_OBJECT
 public:
  explicit TFrame_ZRKio(QWidget* parent = nullptr);
  void dataToGrid(TGWSetupData* data, bool colChangeOnly = false) override;
  TDataToGridZRKObjects& adapter(std::int32_t tag) const;
};

}  // namespace gw
