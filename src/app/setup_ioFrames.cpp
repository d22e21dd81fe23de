#include "setup_ioFrames.h"

#include <QGroupBox>
#include <algorithm>
#include <QHeaderView>
#include <QVBoxLayout>

#include "setup_data.h"
#include "setup_data_pseudo.h"
#include "setup_productConfSettings.h"
#include "setup_qtGrid.h"

namespace gw {

namespace {

// As large as its header, rows and columns: the page scrolls, the grid never does, so the
// grids of one frame read as one list. Refitted whenever its rows or widths change.
class TIoGrid : public TQtGrid {
 public:
  explicit TIoGrid(QWidget* parent) : TQtGrid(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }

 protected:
  void SizesChanged() override {
    TQtGrid::SizesChanged();
    if (Updating()) return;
    int w = 2 * frameWidth();
    if (FixedCols() > 0) w += std::max(ColWidths(FixedCols() - 1), 20);
    for (std::int32_t c = FixedCols(); c < ColCount(); ++c) w += std::max(ColWidths(c), 0);
    int h = 2 * frameWidth() + verticalHeader()->length();
    // Hidden, not merely off screen: the frame may not be shown yet.
    if (!horizontalHeader()->isHidden()) h += horizontalHeader()->sizeHint().height();
    setMinimumWidth(w);
    setFixedHeight(h);
  }
};

}  // namespace

TFrame_IO::TFrame_IO(QWidget* parent) : QWidget(parent) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
}

TFrame_IO::~TFrame_IO() {
  // The grids go with the widget after the adapters: nothing may call into a gone adapter.
  disableEvents();
}

void TFrame_IO::Setcom(TDataToGridCommonSettings* c) {
  for (auto& a : FAdapters) a->Setcom(c);
}

void TFrame_IO::ClearGridObjects() {
  for (auto& a : FAdapters) {
    a->disableEvents();
    a->ClearGridObjects();
    a->enableEvents(true);
  }
}

void TFrame_IO::DropCopyMarks() {
  for (auto& a : FAdapters) a->DropCopyMark();
}

void TFrame_IO::disableEvents() {
  for (auto& a : FAdapters) a->disableEvents();
}

std::vector<const TFrame_IO::TSection*> TFrame_IO::ShownSections() const {
  std::vector<const TSection*> r;
  for (const TSection& s : FSections)
    if (!s.box->isHidden()) r.push_back(&s);
  return r;
}

void TFrame_IO::AddSection(std::unique_ptr<TDataToGridIOBase> adapter, std::int32_t tag, const char* caption) {
  TSection s;
  s.caption = caption;
  s.box = new QGroupBox(this);
  s.box->setObjectName(QStringLiteral("GroupBox%1").arg(tag));
  auto* l = new QVBoxLayout(s.box);
  l->setContentsMargins(2, 2, 2, 2);
  s.grid = static_cast<TQtGrid*>(adapter->grid());
  s.grid->setParent(s.box);
  s.grid->setObjectName(QStringLiteral("AdvStringGrid%1").arg(tag));
  l->addWidget(s.grid);
  adapter->SetTag(tag);
  s.adapter = adapter.get();
  layout()->addWidget(s.box);
  FSections.push_back(s);
  FAdapters.push_back(std::move(adapter));
}

void TFrame_IO::ShowSections(const std::vector<bool>& shown) {
  int n = 0;
  for (std::size_t i = 0; i < FSections.size(); ++i)
    if (i < shown.size() && shown[i]) ++n;
  for (std::size_t i = 0; i < FSections.size(); ++i) {
    TSection& s = FSections[i];
    const bool on = i < shown.size() && shown[i];
    s.box->setVisible(on);
    // One grid needs no title: the page's tab names it.
    s.box->setTitle(n > 1 ? QString::fromUtf8(s.caption) : QString());
  }
}

// ---- QBM ----

TFrame_QBMio::TFrame_QBMio(QWidget* parent) : TFrame_IO(parent) {
  setObjectName("Frame_QBMio1");
  const char* captions[] = {"Inputs", "Outputs", "Other objects"};
  for (std::int32_t tag = 0; tag < 3; ++tag)
    AddSection(std::make_unique<TDataToGridQBMIO>(new TIoGrid(this)), tag, captions[tag]);
  adapter(0).Relate(&adapter(1));
  adapter(0).Relate(&adapter(2));
}

TDataToGridQBMIO& TFrame_QBMio::adapter(std::int32_t tag) const {
  return static_cast<TDataToGridQBMIO&>(*Sections()[std::size_t(tag)].adapter);
}

void TFrame_QBMio::dataToGrid(TGWSetupData* data, bool colChangeOnly) {
  if (colChangeOnly && !adapter(0).needsColChange(data)) return;
  for (std::int32_t tag = 0; tag < 3; ++tag) adapter(tag).dataToGrid(data);
  const TQBMioData* io = data ? data->qbmio0.get() : nullptr;
  ShowSections({true, io && io->countDO() > 0, io && io->countXX() > 0});
}

// ---- street-light ----

TFrame_SLCio::TFrame_SLCio(QWidget* parent) : TFrame_IO(parent) {
  setObjectName("Frame_SLCio1");
  AddSection(std::make_unique<TDataToGridHLKLIO>(new TIoGrid(this)), 0, "Inputs");
  AddSection(std::make_unique<TDataToGridHLKLIO>(new TIoGrid(this)), 1, "Outputs");
  adapter(0).Relate(&adapter(1));
}

TDataToGridHLKLIO& TFrame_SLCio::adapter(std::int32_t tag) const {
  return static_cast<TDataToGridHLKLIO&>(*Sections()[std::size_t(tag)].adapter);
}

void TFrame_SLCio::dataToGrid(TGWSetupData* data, bool colChangeOnly) {
  // Its columns do not depend on the document.
  if (colChangeOnly) return;
  for (std::int32_t tag = 0; tag < 2; ++tag) adapter(tag).dataToGrid(data);
  const TSLCioData* io = data ? data->slcio0.get() : nullptr;
  ShowSections({true, io && io->countDO() > 0});
}

// ---- ZRK ----

namespace {

struct TZRKSection {
  std::int32_t tag;
  const char* caption;
};
// Page order: module by module.
constexpr TZRKSection kZRKSections[] = {
    {0, "Main module: inputs"},        {3, "Main module: outputs"},
    {6, "Main module: inputs/outputs"}, {7, "Main module: analogue points"},
    {1, "Expansion module 1: inputs"}, {4, "Expansion module 1: outputs"},
    {2, "Expansion module 2: inputs"}, {5, "Expansion module 2: outputs"},
    {8, "Buttons"},
};

}  // namespace

TFrame_ZRKio::TFrame_ZRKio(QWidget* parent) : TFrame_IO(parent) {
  setObjectName("Frame_ZRKio1");
  for (const TZRKSection& s : kZRKSections)
    AddSection(std::make_unique<TDataToGridZRKObjects>(new TIoGrid(this)), s.tag, s.caption);
  // The grids of one module.
  adapter(0).Relate(&adapter(3));
  adapter(0).Relate(&adapter(6));
  adapter(0).Relate(&adapter(7));
  adapter(1).Relate(&adapter(4));
  adapter(2).Relate(&adapter(5));
}

TDataToGridZRKObjects& TFrame_ZRKio::adapter(std::int32_t tag) const {
  for (const TSection& s : Sections())
    if (s.adapter->Tag() == tag) return static_cast<TDataToGridZRKObjects&>(*s.adapter);
  return static_cast<TDataToGridZRKObjects&>(*Sections().front().adapter);
}

void TFrame_ZRKio::dataToGrid(TGWSetupData* data, bool colChangeOnly) {
  if (colChangeOnly) return;
  // ZRK-A keeps the main module's objects only; the others are no part of its configuration.
  const bool mainOnly = data && data->product()->ioType() == gw_iotZRKA;
  std::vector<bool> shown;
  for (const TSection& s : Sections()) {
    const std::int32_t tag = s.adapter->Tag();
    const bool main = tag == 0 || tag == 3 || tag == 6 || tag == 7;
    shown.push_back(main || !mainOnly);
    static_cast<TDataToGridZRKObjects*>(s.adapter)->dataToGrid(data);
  }
  ShowSections(shown);
}

}  // namespace gw
