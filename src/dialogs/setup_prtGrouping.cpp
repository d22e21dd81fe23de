/*
 * Edits groups of ports by check boxes or typed range text. A group keeps its ports in one integer
 * range: ticks, the None/All pair and Enter change the range first, then Changed() lets the owning
 * list correct it and updateAll() redraws the controls from it. The list applies the rules between
 * groups, a limit on the number of ports and the removal of repeats. Redrawing sets check states,
 * which signal like user input, so FUpdating is raised around it. The dialog supplies item texts
 * and greyed ports, sizes itself on show, and on OK first applies text still waiting in a range
 * line.
 */
#include "setup_prtGrouping.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_forms.h"
#include "setup_messages.h"
#include "setup_productConfSettings.h"

namespace gw {

namespace {
// Item data that holds the port number. isGreyed is asked by row instead; row and port number
// minus 1 agree only while the list starts at port 1.
constexpr int kPortRole = Qt::UserRole;

// fmt must hold exactly one %d. The result is cut to 63 characters.
std::string Format(const char* fmt, int n) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, n);
  return buf;
}
}  // namespace

// Builds the normal form item by item: with bounds 1..256, "1, 3 .. 5,7..7" gives "1,3..5,7".
// Empty text and "none" succeed with an empty normal. After a refusal normal may still hold the
// items accepted so far, so use it only when the result is true.
bool CheckRangeText(const std::string& text, std::int32_t lo, std::int32_t hi, const std::string& what,
                    std::string& normal, std::string& reason) {
  auto trim = [](std::string t) {
    const auto b = t.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    return t.substr(b, t.find_last_not_of(" \t") - b + 1);
  };
  auto number = [&](const std::string& t, std::int64_t& n) {
    // At most 9 digits, so stoll can neither throw nor overflow; "999999999" is read and left to
    // the bounds check. A sign or an inner blank is refused.
    if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos) return false;
    n = std::stoll(t);
    return true;
  };
  const std::string whole = trim(text);
  normal.clear();
  std::string lower = whole;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "all") {
    normal = "All";
    return true;
  }
  if (lower == "none") return true;
  const std::string bounds = " (" + what + "s " + std::to_string(lo) + ".." + std::to_string(hi) + ")";
  std::size_t i = 0;
  // The test is <= because of a comma at the end: in "3," the first item leaves i at 2, equal to
  // the size, and one more round finds the empty item and refuses it. For "3" alone i also becomes
  // 2, past the size of 1, and the loop stops.
  while (i <= whole.size() && !whole.empty()) {
    std::size_t e = whole.find(',', i);
    if (e == std::string::npos) e = whole.size();
    const std::string item = trim(whole.substr(i, e - i));
    i = e + 1;
    if (item.empty()) {
      reason = "\"" + whole + "\" holds an empty item.";
      return false;
    }
    std::int64_t a = 0, b = 0;
    const std::size_t dots = item.find("..");
    // A single number counts as a span of one, with b set to a, so the checks below serve both
    // forms.
    const bool ok = dots == std::string::npos
                        ? number(item, a) && (b = a, true)
                        : number(trim(item.substr(0, dots)), a) && number(trim(item.substr(dots + 2)), b);
    if (!ok) {
      reason = "\"" + item + "\" is no " + what + " number nor a span A..B" + bounds + ".";
      return false;
    }
    // Four tests, because a span may still run backwards here: with 1..256, "300..5" is caught by
    // a > hi and "5..0" by b < lo, while "5..2" passes and is refused next for its order.
    if (a < lo || b > hi || a > hi || b < lo) {
      reason = "\"" + item + "\" lies outside the " + what + "s" + bounds + ".";
      return false;
    }
    if (a > b) {
      reason = "\"" + item + "\" ends before it starts.";
      return false;
    }
    if (!normal.empty()) normal += ",";
    normal += a == b ? std::to_string(a) : std::to_string(a) + ".." + std::to_string(b);
  }
  return true;
}

// ---- one group ----

TFrame_prtGroup::TFrame_prtGroup(QWidget* parent) : QFrame(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  GroupBox1 = new QGroupBox("Group", this);
  GroupBox1->setObjectName("GroupBox1");
  outer->addWidget(GroupBox1);
  auto* lay = new QVBoxLayout(GroupBox1);
  lay->setContentsMargins(4, 4, 4, 4);
  GCheckListBox1 = new QListWidget(GroupBox1);
  GCheckListBox1->setObjectName("GCheckListBox1");
  GCheckListBox1->setSelectionMode(QAbstractItemView::NoSelection);
  lay->addWidget(GCheckListBox1, 1);
  Panel_Edit = new QWidget(GroupBox1);
  Panel_Edit->setObjectName("Panel_Edit");
  auto* el = new QHBoxLayout(Panel_Edit);
  el->setContentsMargins(0, 0, 0, 0);
  GEdit1 = new QLineEdit("Ports", Panel_Edit);
  GEdit1->setObjectName("GEdit1");
  Button_Delete = new QPushButton("D", Panel_Edit);
  Button_Delete->setObjectName("Button_Delete");
  Button_Delete->setAutoDefault(false);
  Button_Delete->setFixedWidth(28);
  el->addWidget(GEdit1, 1);
  el->addWidget(Button_Delete);
  lay->addWidget(Panel_Edit);
  CheckListBox_NoneAll = new QListWidget(GroupBox1);
  CheckListBox_NoneAll->setObjectName("CheckListBox_NoneAll");
  CheckListBox_NoneAll->setFlow(QListView::LeftToRight);
  CheckListBox_NoneAll->setSelectionMode(QAbstractItemView::NoSelection);
  CheckListBox_NoneAll->setFixedHeight(28);
  // Filled before the signals are connected below, so this setup does not reach
  // NoneAllItemChanged(). Row 0 is None and row 1 is All; the handlers rely on these numbers.
  for (const char* t : {"None", "All"}) {
    auto* it = new QListWidgetItem(t, CheckListBox_NoneAll);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Unchecked);
  }
  lay->addWidget(CheckListBox_NoneAll);
  Frange.MinMaxAddVal(1, 256);
  connect(GCheckListBox1, &QListWidget::itemChanged, this, GuardSlot([this](QListWidgetItem* it) { PortItemChanged(it); }));
  connect(CheckListBox_NoneAll, &QListWidget::itemChanged, this,
          GuardSlot([this](QListWidgetItem* it) { NoneAllItemChanged(it); }));
  connect(GEdit1, &QLineEdit::returnPressed, this, GuardSlot([this] { EditEnter(); }));
}

std::string TFrame_prtGroup::Caption() const { return GroupBox1->title().toStdString(); }
void TFrame_prtGroup::SetCaption(const std::string& v) { GroupBox1->setTitle(QString::fromStdString(v)); }

void TFrame_prtGroup::Setcolumns(std::int32_t v) {
  // At least one column, as minHeight() divides by this value.
  Fcolumns = std::max(1, v);
  // Columns fill top to bottom and wrap, as a multi-column check list does.
  GCheckListBox1->setFlow(QListView::TopToBottom);
  GCheckListBox1->setWrapping(Fcolumns > 1);
  GCheckListBox1->setResizeMode(QListView::Adjust);
}

// Rebuilds the boxes for ports a..b, all unticked and without looking at the range, so
// updatePortList() must follow to show it. The text callback gets n - 1: port 1 is index 0.
void TFrame_prtGroup::initPorts(std::int32_t a, std::int32_t b) {
  FUpdating = true;
  GCheckListBox1->clear();
  for (std::int32_t n = a; n <= b; ++n) {
    std::string txt = Format("Port%d", n);
    if (onInitItemText) onInitItemText(this, n - 1, txt);
    auto* it = new QListWidgetItem(QString::fromStdString(txt), GCheckListBox1);
    it->setData(kPortRole, n);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Unchecked);
  }
  FUpdating = false;
}

// onAfterUpdate must come last: updatePortList() enables the boxes that are not greyed, and the
// owner then disables some again if the limit is reached.
void TFrame_prtGroup::updateAll() {
  updateEdit();
  updateNoneAllList();
  updatePortList();
  if (onAfterUpdate) onAfterUpdate(this);
}

// Overwrites what is in the text line and remembers it in FShownText, so that EditPending() can
// tell typing from text set here. CheckRangeText() takes the words "All" and "None" back.
void TFrame_prtGroup::updateEdit() {
  if (Frange.isMaxRange())
    FShownText = "All";
  else if (Frange.isEmpty())
    FShownText = "None";
  else
    FShownText = QString::fromStdString(Frange.rangeString());
  GEdit1->setText(FShownText);
}

// isHidden() asks whether the panel itself was hidden, so unlike isVisible() it also works before
// the window is on screen.
bool TFrame_prtGroup::EditPending() const { return !Panel_Edit->isHidden() && GEdit1->text() != FShownText; }

// Both boxes off is a normal state: the range is neither empty nor full.
void TFrame_prtGroup::updateNoneAllList() {
  FUpdating = true;
  CheckListBox_NoneAll->item(0)->setCheckState(Frange.isEmpty() ? Qt::Checked : Qt::Unchecked);
  CheckListBox_NoneAll->item(1)->setCheckState(Frange.isMaxRange() ? Qt::Checked : Qt::Unchecked);
  FUpdating = false;
}

// Greying wins over enabled: a greyed box stays disabled and struck out whatever is asked. The
// changes made here can signal itemChanged, so callers must hold FUpdating raised.
void TFrame_prtGroup::SetItemEnabled(QListWidgetItem* item, bool enabled) {
  const int i = GCheckListBox1->row(item);
  const bool grey = isGreyed && isGreyed(i);
  Qt::ItemFlags f = Qt::ItemIsUserCheckable;
  if (enabled && !grey) f |= Qt::ItemIsEnabled;
  item->setFlags(f);
  QFont font = item->font();
  font.setStrikeOut(grey);
  item->setFont(font);
  item->setForeground(grey ? QBrush(Qt::gray) : QBrush());
}

void TFrame_prtGroup::updatePortList() {
  FUpdating = true;
  for (int i = 0; i < GCheckListBox1->count(); ++i) {
    QListWidgetItem* it = GCheckListBox1->item(i);
    it->setCheckState(Frange.IsInRange(it->data(kPortRole).toInt()) ? Qt::Checked : Qt::Unchecked);
    // Gives true for each box that is not greyed, even one that enableUnchecked(false) had
    // disabled. For a greyed box SetItemEnabled() has the last word.
    SetItemEnabled(it, it->flags().testFlag(Qt::ItemIsEnabled) || !(isGreyed && isGreyed(i)));
  }
  FUpdating = false;
}

void TFrame_prtGroup::enableChecked(bool b) {
  FUpdating = true;
  for (int i = 0; i < GCheckListBox1->count(); ++i)
    if (GCheckListBox1->item(i)->checkState() == Qt::Checked) SetItemEnabled(GCheckListBox1->item(i), b);
  FUpdating = false;
}

void TFrame_prtGroup::enableUnchecked(bool b) {
  FUpdating = true;
  for (int i = 0; i < GCheckListBox1->count(); ++i)
    if (GCheckListBox1->item(i)->checkState() != Qt::Checked) SetItemEnabled(GCheckListBox1->item(i), b);
  FUpdating = false;
}

// Measures the list if it is shown, else the None/All row, else the text line. Example: 32 rows of
// 16 pixels in one column give 512, plus the list's y and 8. The text line and the None/All row
// are added if shown, with 6 pixels for each, and 25 at the end.
std::int32_t TFrame_prtGroup::minHeight() const {
  std::int32_t h = 100;
  if (!GCheckListBox1->isHidden()) {
    const int ih = GCheckListBox1->count() ? GCheckListBox1->sizeHintForRow(0) : 16;
    h = ih * GCheckListBox1->count() / Fcolumns + GCheckListBox1->y() + 8;
  } else if (!CheckListBox_NoneAll->isHidden()) {
    h = CheckListBox_NoneAll->y() + CheckListBox_NoneAll->height();
  } else if (!Panel_Edit->isHidden()) {
    h = Panel_Edit->y() + Panel_Edit->height();
  }
  const int edit = Panel_Edit->isHidden() ? 0 : Panel_Edit->sizeHint().height() + 6;
  const int noneAll = CheckListBox_NoneAll->isHidden() ? 0 : CheckListBox_NoneAll->height() + 6;
  return h + edit + noneAll + 5 + 20;
}

// The owner goes first because it may cut the range; updateAll() then shows the final range.
void TFrame_prtGroup::Changed() {
  if (onGroupChanged) onGroupChanged(this);
  updateAll();
}

void TFrame_prtGroup::PortItemChanged(QListWidgetItem* item) {
  if (FUpdating) return;
  const int n = item->data(kPortRole).toInt();
  const bool on = item->checkState() == Qt::Checked;
  if (on)
    Frange.Add(n);
  else
    Frange.Remove(n);
  Changed();
  // Uses the values read on entry: it tells what the user did, even if the owner has cut the range
  // since.
  emit portToggled(n, on);
}

// An index outside the list gives a null item and is ignored, like a click on a disabled box. The
// new state reaches PortItemChanged() through itemChanged, as with the mouse.
void TFrame_prtGroup::ClickPort(std::int32_t itemIndex) {
  QListWidgetItem* it = GCheckListBox1->item(itemIndex);
  if (!it || !it->flags().testFlag(Qt::ItemIsEnabled)) return;
  it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Changes the range only: the owner is not told and the controls are not redrawn.
void TFrame_prtGroup::ApplyEditText() { Frange.SetrangeString(GEdit1->text().toStdString()); }

// The range is touched only after the check has passed. Changed() then replaces the typed text
// with the range's own text, which also ends EditPending().
bool TFrame_prtGroup::EditEnter() {
  if (onCheckEditText) {
    std::string text = GEdit1->text().toStdString();
    if (!onCheckEditText(text)) return false;
    Frange.SetrangeString(text);
  } else {
    ApplyEditText();
  }
  Changed();
  return true;
}

void TFrame_prtGroup::NoneAllItemChanged(QListWidgetItem* item) {
  if (FUpdating) return;
  const int i = CheckListBox_NoneAll->row(item);
  FUpdating = true;
  // The pair works as a switch: unticking None ticks All and so selects everything. The other row
  // is 1 - i, and FUpdating keeps this change from entering the handler again.
  CheckListBox_NoneAll->item(1 - i)->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  FUpdating = false;
  if (CheckListBox_NoneAll->item(0)->checkState() == Qt::Checked)
    Frange.Clear();
  else if (CheckListBox_NoneAll->item(1)->checkState() == Qt::Checked)
    Frange.SetrangeString("all");
  Changed();
}

// i must be 0 or 1, as the item is used without a null check.
void TFrame_prtGroup::ClickNoneAll(std::int32_t i) {
  QListWidgetItem* it = CheckListBox_NoneAll->item(i);
  it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// ---- the list of groups ----

TFrame_prtGroupList::TFrame_prtGroupList(QWidget* parent) : QFrame(parent) {
  FLayout = new QHBoxLayout(this);
  FLayout->setContentsMargins(0, 0, 0, 0);
  FLayout->setSpacing(2);
  // Holds the frame at the layout's size hint, so its width follows the number of groups.
  FLayout->setSizeConstraint(QLayout::SetFixedSize);
}

bool TFrame_prtGroupList::Greyed(std::int32_t index) const {
  return std::find(PortsToGray.begin(), PortsToGray.end(), std::to_string(index)) != PortsToGray.end();
}

// Kept as decimal text, the form Greyed() searches for. Each new group may add the same index
// again, which does not alter the lookup.
void TFrame_prtGroupList::setSpecialCheckbox(std::int32_t index) { PortsToGray.push_back(std::to_string(index)); }

// Returns null once maxCount is reached. rangeText is taken as given: GroupChanged(), with the
// limit and the removal of repeats, runs on the user's changes, not here.
TFrame_prtGroup* TFrame_prtGroupList::AddGroup(const std::string& rangeText) {
  if (count() >= maxCount) return nullptr;
  auto* g = new TFrame_prtGroup(this);
  // Not lowered on removal, so object names do not repeat, while Recaption() renumbers the
  // captions.
  ++CompIndex;
  g->setObjectName(QString::fromStdString(Format("Frame_prtGroup%d", CompIndex)));
  g->setFixedWidth(150);
  g->Panel_Edit->setVisible(showTextEdit);
  g->Button_Delete->setVisible(showDeleteBtn);
  g->CheckListBox_NoneAll->setVisible(showNoneAll);
  g->isGreyed = [this](std::int32_t i) { return Greyed(i); };
  // Must be set before initPorts(), which asks it for the texts. The dialog's handler also marks
  // greyed ports during that call, so updateAll() below already finds them.
  g->onInitItemText = onInitItemText;
  g->initPorts(PortStart, PortEnd);
  g->range().MinMaxAddVal(1, 256);
  g->range().SetrangeString(rangeText);
  // Enter and OK take a typed text only as a whole: one that is no port list is refused
  // with the reason and stays for correction.
  g->onCheckEditText = [g](std::string& text) {
    std::string normal, reason;
    if (!CheckRangeText(text, g->range().minAddVal(), g->range().maxAddVal(), "port", normal, reason)) {
      ShowMessage(reason, "Error", mtError);
      g->GEdit1->setFocus();
      return false;
    }
    text = normal;
    return true;
  };
  g->onGroupChanged = [this](QObject* s) { GroupChanged(static_cast<TFrame_prtGroup*>(s)); };
  g->onAfterUpdate = [this](QObject* s) { GroupAfterUpdate(static_cast<TFrame_prtGroup*>(s)); };
  connect(g->Button_Delete, &QPushButton::clicked, this, GuardSlot([this, g] {
            RemoveGroup(g);
            Recaption();
          }));
  GroupFrms.push_back(g);
  FLayout->addWidget(g);
  g->updateAll();
  g->setVisible(true);
  Recaption();
  return g;
}

void TFrame_prtGroupList::Recaption() {
  for (std::size_t i = 0; i < GroupFrms.size(); ++i) GroupFrms[i]->SetCaption(Format("Group %d", static_cast<int>(i + 1)));
}

// A group that is not in the list is ignored, and at minCount the group is emptied instead of
// removed. The deletion has to be deferred, because the call comes from the click of a button
// inside the group; clearing the parent takes it out of the row at once.
void TFrame_prtGroupList::RemoveGroup(TFrame_prtGroup* group) {
  auto it = std::find(GroupFrms.begin(), GroupFrms.end(), group);
  if (it == GroupFrms.end()) return;
  if (count() > minCount) {
    GroupFrms.erase(it);
    group->hide();
    group->deleteLater();
    group->setParent(nullptr);
  } else {
    group->range().Clear();
    group->updateAll();
  }
}

// Deletes at once, so it must not be called from a handler of one of these groups.
void TFrame_prtGroupList::Clear() {
  for (TFrame_prtGroup* g : GroupFrms) delete g;
  GroupFrms.clear();
}

// Example with noRepeats: group 1 holds 1..4 and the user ticks 3 in group 2, which leaves group 1
// with 1, 2 and 4. The cut comes first, so the others lose only what g keeps. They get updateAll()
// and not Changed(), so they do not call back here.
void TFrame_prtGroupList::GroupChanged(TFrame_prtGroup* g) {
  if (maxCheckCount > 0 && g->range().Count() > maxCheckCount) g->range().cut(maxCheckCount);
  if (!noRepeats) return;
  for (TFrame_prtGroup* o : GroupFrms) {
    if (o == g) continue;
    o->range().Remove(g->range());
    o->updateAll();
  }
}

// A limit of 0 or less means none. At the limit the unticked boxes are disabled and the ticked
// ones stay enabled, so the user can untick one and choose again.
void TFrame_prtGroupList::GroupAfterUpdate(TFrame_prtGroup* g) {
  if (maxCheckCount <= 0) return;
  if (g->range().Count() >= maxCheckCount) {
    g->enableUnchecked(false);
    g->enableChecked(true);
  } else {
    g->enableUnchecked(true);
  }
}

std::string TFrame_prtGroupList::rangeListSt() const {
  std::string s;
  for (TFrame_prtGroup* g : GroupFrms) s += g->range().rangeString() + "\r\n";
  return s;
}

// Makes a group for each element up to maxCount, then adds empty groups up to minCount. minCount
// must not exceed maxCount: AddGroup() would refuse and the filling loop would never end.
void TFrame_prtGroupList::SetrangeListSt(const std::string& text) {
  TIntegerRangeList l(text);
  Clear();
  for (std::int32_t i = 0; i < l.Count() && i < maxCount; ++i) {
    TIntegerRange* r = l.GetElem(i);
    AddGroup(r ? r->rangeString() : std::string());
  }
  while (count() < minCount) AddGroup("");
}

// ---- the dialog ----

TForm_prtGrouping::TForm_prtGrouping(QWidget* parent) : QDialog(parent) {
  setObjectName("Form_prtGrouping");
  setWindowTitle("Port Grouping");
  auto* v = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName("ScrollBox1");
  ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Made without a parent, as setWidget() takes ownership.
  Frame_prtGroupList1 = new TFrame_prtGroupList();
  Frame_prtGroupList1->setObjectName("Frame_prtGroupList1");
  ScrollBox1->setWidget(Frame_prtGroupList1);
  ScrollBox1->setWidgetResizable(false);
  top->addWidget(ScrollBox1, 1);
  Panel_Add = new QWidget(this);
  Panel_Add->setObjectName("Panel_Add");
  auto* al = new QVBoxLayout(Panel_Add);
  al->setContentsMargins(0, 0, 0, 0);
  Button_Add = new QPushButton("+", Panel_Add);
  Button_Add->setObjectName("Button_Add");
  Button_Add->setAutoDefault(false);
  Button_Add->setFixedWidth(30);
  al->addWidget(Button_Add);
  al->addStretch(1);
  top->addWidget(Panel_Add);
  v->addLayout(top, 1);
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  auto* bl = new QHBoxLayout(Panel1);
  bl->setContentsMargins(0, 0, 0, 0);
  bl->addStretch(1);
  Button_OK = new QPushButton("OK", Panel1);
  Button_OK->setObjectName("Button_OK");
  Button_cancel = new QPushButton("Cancel", Panel1);
  Button_cancel->setObjectName("Button_cancel");
  // Enter in a range line applies the line; it must not close the dialog.
  Button_OK->setAutoDefault(false);
  Button_cancel->setAutoDefault(false);
  bl->addWidget(Button_OK);
  bl->addWidget(Button_cancel);
  v->addWidget(Panel1);
  connect(Button_OK, &QPushButton::clicked, this, GuardSlot([this] { Button_OKClick(); }));
  connect(Button_cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Button_Add, &QPushButton::clicked, this, GuardSlot([this] { Button_AddClick(); }));
  // Set while the list is still empty, since AddGroup() copies it into each group.
  Frame_prtGroupList1->onInitItemText = [this](QObject*, std::int32_t i, std::string& t) { InitItemText(i, t); };
}

void TForm_prtGrouping::Button_AddClick() {
  Frame_prtGroupList1->AddGroup("");
  // The frame needs its new width before the scroll bar's maximum is read, or the view would stop
  // short of the new group.
  Frame_prtGroupList1->adjustSize();
  if (Frame_prtGroupList1->count() > 3) ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ScrollBox1->horizontalScrollBar()->setValue(ScrollBox1->horizontalScrollBar()->maximum());
}

void TForm_prtGrouping::Button_OKClick() {
  // A refused text ends the method with the dialog still open; texts already applied in earlier
  // groups stay applied.
  for (std::int32_t i = 0; i < Frame_prtGroupList1->count(); ++i)
    if (TFrame_prtGroup* g = Frame_prtGroupList1->GetGroup(i); g->EditPending() && !g->EditEnter()) return;
  accept();
}

void TForm_prtGrouping::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Guarded([this] { FormShow(); });
}

void TForm_prtGrouping::FormShow() {
  // GetGroup(0) would throw on an empty list.
  if (Frame_prtGroupList1->count() == 0) return;
  TFrame_prtGroupList* l = Frame_prtGroupList1;
  l->adjustSize();
  TFrame_prtGroup* g = l->GetGroup(0);
  // The first group sets the height for all of them, at least 160.
  const int gh = std::max(g->minHeight(), 160);
  const int sb = ScrollBox1->horizontalScrollBar()->sizeHint().height();
  const QMargins m = layout()->contentsMargins();
  // Up to three groups side by side; more scroll.
  const int content = l->count() <= 3 ? l->sizeHint().width() : l->GetGroup(3)->x();
  ScrollBox1->setHorizontalScrollBarPolicy(l->count() <= 3 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
  // Groups are 150 wide with 2 between them, so two give a content of 302. Above three, the x of
  // the fourth counts: 3 * 152 = 456.
  const int w = content + 2 * ScrollBox1->frameWidth() + 4 + m.left() + m.right() +
                (Panel_Add->isHidden() ? 0 : Panel_Add->sizeHint().width() + layout()->spacing() + 4);
  const int h = gh + sb + Panel1->sizeHint().height() + 30;
  for (int i = 0; i < l->count(); ++i) l->GetGroup(i)->setFixedHeight(gh);
  l->adjustSize();
  if (FFixedBorder)
    setFixedSize(w, h);
  else
    resize(w, h);
}

// i is 0-based. Example with PortCount() 4: items 0..3 are the ports themselves. With the modem
// enabled, item 4 becomes "Port 5 (GPRS)" and item 5 shows the extra port's comment; without it,
// that comment goes to item 4 if the product hasQBMio(). Later items keep their text.
void TForm_prtGrouping::InitItemText(std::int32_t i, std::string& txt) {
  TGWSetupData* d = MainConfigData();
  // The window title decides on the greying, so it must be set before the groups are built.
  const bool redundant = windowTitle() == "Redundant Connections";
  const std::int32_t pc = d->PortCount();
  const bool gprs = d->GeneralConf && d->GeneralConf->GPRSModem_enabled;
  auto named = [&](const std::string& c) { txt = "Port " + std::to_string(i + 1) + " (" + c + ")"; };
  auto ioComment = [&]() -> std::string {
    // With the modem on, the extra port sits one place further. If none is found the comment is
    // empty and the item reads like "Port 5 ()".
    Port* p = d->FindPrt(gprs ? pc + 1 : pc);
    return p ? p->Comment() : std::string();
  };
  if (i < pc) {
    Port* p = d->GetPrt(i);
    named(p->Comment());
    static constexpr int kGrey[] = {1, 3, 7, 9, 11, 13, 14, 15, 18, 20, 23};
    if (redundant && std::find(std::begin(kGrey), std::end(kGrey), p->protocol()) != std::end(kGrey))
      Frame_prtGroupList1->setSpecialCheckbox(i);
  } else if (i == pc) {
    if (gprs)
      named("GPRS");
    else if (d->product() && d->product()->hasQBMio())
      named(ioComment());
    if (redundant) Frame_prtGroupList1->setSpecialCheckbox(i);
  } else if (i == pc + 1 && gprs) {
    named(ioComment());
    if (redundant) Frame_prtGroupList1->setSpecialCheckbox(i);
  }
}

TForm_prtGrouping* GetForm_prtGrouping() { return GetForm<TForm_prtGrouping>(); }

}  // namespace gw
