/*
 * Builds the widgets of the interface tabs and keeps lists of pointers to them. A caller takes a
 * hidden sheet from the tab list, passes it as parent to the interface or bridge list, and then
 * sets the caption and shows the tab. The frames belong to their sheet through Qt, so deleting the
 * sheets frees them too. The interface and bridge lists must then be cleared before anyone walks
 * them, because their pointers dangle.
 */
#include "setup_NetSettingsFrameClasses.h"

#include <QCheckBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace gw {

namespace {
// A widget can have one layout, so an existing one is reused and a new one is made without
// margins.
QVBoxLayout* LayoutOf(QWidget* parent) {
  if (auto* l = qobject_cast<QVBoxLayout*>(parent->layout())) return l;
  auto* l = new QVBoxLayout(parent);
  l->setContentsMargins(0, 0, 0, 0);
  return l;
}
}  // namespace

QWidget* TTabSheetControlList::Add(QTabWidget* pageControl) {
  auto* sheet = new QWidget(pageControl);
  sheet->setObjectName(QString("TabSheet_n%1").arg(NextCompIndex()));
  const int index = pageControl->addTab(sheet, "LACx");
  pageControl->setTabVisible(index, false);
  FItems.push_back(sheet);
  return sheet;
}

void TTabSheetControlList::ClearAndFree() {
  // The list is emptied before the first delete, so code that runs during a deletion finds no
  // dying sheet in it.
  std::vector<QWidget*> sheets = std::move(FItems);
  FItems.clear();
  for (QWidget* s : sheets) delete s;
}

TFrame_InterfaceConfig* TEthTabControlList::Add(QWidget* parent, TLinuxConf_Network_ethX* ethX) {
  auto* f = new TFrame_InterfaceConfig(parent);
  FItems.push_back(f);
  f->hide();
  f->setObjectName(QString("Frame_InterfaceConfig%1").arg(NextCompIndex()));
  LayoutOf(parent)->addWidget(f, 1);
  f->SetethX(ethX);
  f->UpdateVisual();
  f->show();
  return f;
}

void TEthTabControlList::Apply() {
  for (TFrame_InterfaceConfig* f : FItems) f->Apply();
}

TBridgeTabControlItem::TBridgeTabControlItem(QWidget* owner)
    : br(new TFrame_Bridge(owner)), eth(new TFrame_InterfaceConfig(owner)) {}

void TBridgeTabControlItem::Apply() {
  eth->Apply();
  br->Apply();
}

bool TBridgeTabControlItem::isInBridge(const TFrame_InterfaceConfig* ifframe) const {
  return br->isInBridge(ifframe->ethBaseName());
}

TBridgeTabControlList::~TBridgeTabControlList() = default;

TBridgeTabControlItem* TBridgeTabControlList::Add(QWidget* parent, TLinuxConf_Network_ethBrX* brX) {
  auto item = std::make_unique<TBridgeTabControlItem>(parent);
  TBridgeTabControlItem* it = item.get();
  Fowned.push_back(std::move(item));
  FItems.push_back(it);
  QVBoxLayout* layout = LayoutOf(parent);
  it->br->hide();
  it->br->setObjectName(QString("Frame_Bridge%1").arg(NextCompIndex()));
  layout->addWidget(it->br);
  // The frames, not the item: the item may be freed before the tab sheet that holds them.
  TFrame_Bridge* br = it->br;
  TFrame_InterfaceConfig* eth = it->eth;
  QObject::connect(br->CheckBox_EnableBridge, &QCheckBox::clicked, br, [br, eth](bool checked) {
    eth->setVisible(checked);
    br->CheckBox_EnableBridgeClick();
  });
  it->br->SetbrX(brX);
  it->br->updateVisual();
  it->br->show();
  it->eth->hide();
  it->eth->setObjectName(QString("Frame_BInterfaceConfig%1").arg(NextCompIndex()));
  layout->addWidget(it->eth, 1);
  it->eth->SetethX(brX);
  it->eth->UpdateVisual();
  // The signal clicked comes from the user and not from setChecked, so the state loaded by SetbrX
  // has to be applied here by hand.
  it->eth->setVisible(it->br->CheckBox_EnableBridge->isChecked());
  return it;
}

void TBridgeTabControlList::Apply() {
  for (TBridgeTabControlItem* it : FItems) it->Apply();
}

void TBridgeTabControlList::ClearAndFreeItems() {
  // The plain pointers go before their owners. The frames stay alive until their sheet is deleted.
  FItems.clear();
  Fowned.clear();
}

TBridgeTabControlItem* TBridgeTabControlList::isInBridge(const TFrame_InterfaceConfig* ifframe) const {
  for (TBridgeTabControlItem* it : FItems)
    if (it->isInBridge(ifframe)) return it;
  return nullptr;
}

}  // namespace gw
