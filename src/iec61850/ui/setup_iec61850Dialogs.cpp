/*
 * Builds the Qt windows for IEC 61850 setup and ties them to the presenter code, which makes the
 * decisions: loading ICD/SCD files, picking an IED for a device, editing report control blocks,
 * comparing device and file objects. A widget signal runs a slot that changes the presenter or
 * model, and a refill then copies the new state back to the widgets. Refills must not pass for
 * user input, so signals are blocked or a flag is raised meanwhile. EditBRCB, EditIEDPick and
 * OpenCompare61850 set the device before they show the window, because showing it reads that
 * device.
 */
#include "setup_iec61850Dialogs.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "AppParamsConfig.h"
#include "iec61850_filter.h"
#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_fileDialogs.h"
#include "setup_forms.h"

namespace gw {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The height is fixed to the number of lines the caller will write, plus 10 pixels for the
// margins: 3 lines at a spacing of 16 give 58. More lines than that would be cut off, as the
// scroll bar is off. The fixed-width font keeps padded columns such as "%-15s %6d" aligned.
QPlainTextEdit* InfoMemo(QWidget* parent, int lines) {
  auto* m = new QPlainTextEdit(parent);
  m->setObjectName("Memo_info");
  m->setReadOnly(true);
  m->setFrameShape(QFrame::NoFrame);
  m->setLineWrapMode(QPlainTextEdit::NoWrap);
  m->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  m->setBackgroundRole(QPalette::Button);
  m->viewport()->setBackgroundRole(QPalette::Button);
  m->setFixedHeight(m->fontMetrics().lineSpacing() * lines + 10);
  m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return m;
}

QToolButton* AdvButton(QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName("SpeedButton_adv");
  b->setText("Adv");
  b->setCheckable(true);
  b->setAutoRaise(true);
  return b;
}

// Hands the two buttons back through the reference parameters, so the caller can store and connect
// them; nothing is connected here. A left button goes in before the stretch and so sits at the
// left edge, away from OK and Cancel. It gets the panel as its new parent when the layout takes
// it.
QWidget* OkCancel(QWidget* parent, QPushButton*& ok, QPushButton*& cancel, QPushButton* left = nullptr) {
  auto* panel = new QWidget(parent);
  panel->setObjectName("PanelX");
  auto* h = new QHBoxLayout(panel);
  h->setContentsMargins(0, 0, 0, 0);
  if (left) h->addWidget(left);
  h->addStretch(1);
  ok = new QPushButton("OK", panel);
  ok->setObjectName("Button_OK");
  ok->setDefault(true);
  cancel = new QPushButton("Cancel", panel);
  cancel->setObjectName("Button_Cancel");
  h->addWidget(ok);
  h->addWidget(cancel);
  return panel;
}

// The line break goes in front of a line once there is text, so {"a", "b"} gives "a\nb" with no
// break at the end. A trailing break would add an empty line to a memo whose height is counted in
// lines.
void SetLines(QPlainTextEdit* m, const std::vector<std::string>& lines) {
  QString t;
  for (const auto& l : lines) t += (t.isEmpty() ? "" : "\n") + Q(l);
  m->setPlainText(t);
}

// Asked for again at each use instead of being kept by the Load dialog, since the main document
// can change between two showings. The result can be null, in which case the Load dialog shows an
// empty file list.
TGWSetupData* Doc() { return MainConfigData(); }

}  // namespace

// ---- Load ICD/SCD ----

TForm_iec61850Load::TForm_iec61850Load(QWidget* parent) : QDialog(parent) {
  setObjectName("Form_iec61850Load");
  setWindowTitle("Load ICD/SCD");
  auto* v = new QVBoxLayout(this);
  // Ties the dialog's size to its layout, so it grows and shrinks when the Adv panel is shown or
  // hidden, and the user can't resize it.
  v->setSizeConstraint(QLayout::SetFixedSize);
  GroupBox1 = new QGroupBox("List", this);
  GroupBox1->setObjectName("GroupBox1");
  auto* gv = new QVBoxLayout(GroupBox1);
  auto* addRem = new QWidget(GroupBox1);
  addRem->setObjectName("Panel_AddRemove");
  auto* ah = new QHBoxLayout(addRem);
  ah->setContentsMargins(0, 0, 0, 0);
  Button_Add = new QPushButton("Add", addRem);
  Button_Add->setObjectName("Button_Add");
  Button_Remove = new QPushButton("Remove", addRem);
  Button_Remove->setObjectName("Button_Remove");
  ah->addWidget(Button_Add);
  ah->addWidget(Button_Remove);
  ah->addStretch(1);
  gv->addWidget(addRem);
  ListBox_files = new QListWidget(GroupBox1);
  ListBox_files->setObjectName("ListBox_files");
  ListBox_files->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListBox_files->setMinimumWidth(320);
  ListBox_files->setFixedHeight(100);
  gv->addWidget(ListBox_files);
  v->addWidget(GroupBox1);
  auto* create = new QWidget(this);
  create->setObjectName("Panel_Create");
  auto* ch = new QHBoxLayout(create);
  ch->setContentsMargins(0, 0, 0, 0);
  CheckBox_Create = new QCheckBox("Create or update devices and objects", create);
  CheckBox_Create->setObjectName("CheckBox_Create");
  SpeedButton_adv = AdvButton(create);
  ch->addWidget(CheckBox_Create);
  ch->addStretch(1);
  ch->addWidget(SpeedButton_adv);
  v->addWidget(create);
  Panel_ObjSelection = new QWidget(this);
  Panel_ObjSelection->setObjectName("Panel_ObjSelection");
  auto* pv = new QVBoxLayout(Panel_ObjSelection);
  pv->setContentsMargins(0, 0, 0, 0);
  ListBox_IED = new QListWidget(Panel_ObjSelection);
  ListBox_IED->setObjectName("ListBox_IED");
  ListBox_IED->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListBox_IED->setFixedHeight(100);
  pv->addWidget(ListBox_IED);
  CheckBox_CreateDO = new QCheckBox("Create DO objects", Panel_ObjSelection);
  CheckBox_CreateDO->setObjectName("CheckBox_CreateDO");
  CheckBox_CreateDO->setChecked(true);
  CheckBox_CreateAO = new QCheckBox("Create AO objects", Panel_ObjSelection);
  CheckBox_CreateAO->setObjectName("CheckBox_CreateAO");
  pv->addWidget(CheckBox_CreateDO);
  pv->addWidget(CheckBox_CreateAO);
  // Matches the Adv button, which starts unchecked. FormShow sets the visibility again from the
  // button at each showing.
  Panel_ObjSelection->hide();
  v->addWidget(Panel_ObjSelection);
  Memo_info = InfoMemo(this, 3);
  v->addWidget(Memo_info);
  v->addWidget(OkCancel(this, Button_OK, Button_Cancel));

  connect(Button_Add, &QPushButton::clicked, this, GuardSlot([this] { Button_AddClick(); }));
  connect(Button_Remove, &QPushButton::clicked, this, GuardSlot([this] { Button_RemoveClick(); }));
  connect(ListBox_files, &QListWidget::itemSelectionChanged, this, GuardSlot([this] { ListBox_filesClick(); }));
  // Picking IEDs changes the counts alone, while picking files also rebuilds the IED list, hence
  // the two different slots.
  connect(ListBox_IED, &QListWidget::itemSelectionChanged, this, GuardSlot([this] { showInfo(); }));
  connect(SpeedButton_adv, &QToolButton::clicked, this, GuardSlot([this] { SpeedButton_advClick(); }));
  connect(Button_OK, &QPushButton::clicked, this, GuardSlot([this] { Button_OKClick(); }));
  connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm_iec61850Load::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Guarded([this] { FormShow(); });
}

// Leaves the list with nothing selected and, as signals are blocked, without a call of
// ListBox_filesClick. The caller therefore has to select what it wants and then run fillIEDList
// and showInfo, in that order.
void TForm_iec61850Load::fillFileList() {
  const QSignalBlocker b(ListBox_files);
  ListBox_files->clear();
  TStrObjList<T61850Data> list;
  if (TGWSetupData* d = Doc()) d->iec61850List->GetList(list);
  for (const auto& l : list) {
    auto* it = new QListWidgetItem(Q(l.text), ListBox_files);
    // A bare pointer to an object that belongs to the document's list. It goes stale once
    // RemoveAndFreeData has freed the file, so the list box must be refilled before the pointer is
    // used again.
    it->setData(Qt::UserRole, QVariant::fromValue<void*>(l.object));
  }
}

// Lists the IEDs of the selected files in file order, then in the order within the file. Two files
// that both hold an IED of the same name give two entries, told apart by their pointers. The new
// entries are unselected, so an earlier IED selection is lost.
void TForm_iec61850Load::fillIEDList() {
  const QSignalBlocker b(ListBox_IED);
  ListBox_IED->clear();
  for (T61850Data* d : selectedFiles())
    for (const auto& ied : d->iedList()) {
      auto* it = new QListWidgetItem(Q(ied->name()), ListBox_IED);
      it->setData(Qt::UserRole, QVariant::fromValue<void*>(ied.get()));
    }
}

// Goes through the rows by index instead of asking for the selected items, because LoadApply
// expects the files in list order and not in the order of clicking. The void pointer must be cast
// back to the type that fillFileList stored.
std::vector<T61850Data*> TForm_iec61850Load::selectedFiles() const {
  std::vector<T61850Data*> out;
  for (int i = 0; i < ListBox_files->count(); ++i)
    if (ListBox_files->item(i)->isSelected())
      out.push_back(static_cast<T61850Data*>(ListBox_files->item(i)->data(Qt::UserRole).value<void*>()));
  return out;
}

std::vector<TIEDItem*> TForm_iec61850Load::selectedIEDs() const {
  std::vector<TIEDItem*> out;
  for (int i = 0; i < ListBox_IED->count(); ++i)
    if (ListBox_IED->item(i)->isSelected())
      out.push_back(static_cast<TIEDItem*>(ListBox_IED->item(i)->data(Qt::UserRole).value<void*>()));
  return out;
}

// The counts follow the mode that OK will use: with Adv down they cover the selected IEDs,
// otherwise the whole selected files. With Adv down and no IED selected, an empty list is counted.
void TForm_iec61850Load::showInfo() {
  SetLines(Memo_info, LoadInfoLines(SpeedButton_adv->isChecked() ? CountIEDs(selectedIEDs())
                                                                  : CountFiles(selectedFiles())));
}

void TForm_iec61850Load::FormShow() {
  fillFileList();
  if (ListBox_files->count() > 0) {
    // The selection signal is held back because fillIEDList and showInfo run below in any case,
    // also when the list is empty and nothing could be selected.
    const QSignalBlocker b(ListBox_files);
    ListBox_files->item(0)->setSelected(true);
  }
  fillIEDList();
  Panel_ObjSelection->setVisible(SpeedButton_adv->isChecked());
  showInfo();
}

void TForm_iec61850Load::Button_AddClick() {
  TFileDialogRequest r;
  r.title = "Load ICD/SCD";
  r.filter = "ICD & SCD|*.cid;*.icd;*.scd|XML|*.xml|All|*.*";
  const std::vector<std::string> names = AskFileNames(r, this);
  // Refills the lists from its destructor, so this happens on each way out from here on: no names,
  // no document, the normal end, or an exception from AddFromXML. Files read before a failing one
  // are then visible.
  struct TRefill {
    TForm_iec61850Load* f;
    ~TRefill() {
      // A destructor is noexcept by default, so an exception that left it would end the program.
      // The refill therefore runs inside Guarded.
      Guarded([this] { refill(); });
    }
    void refill() {
      f->fillFileList();
      if (const int n = f->ListBox_files->count()) {
        const QSignalBlocker b(f->ListBox_files);
        // Selects the last entry: with three files in the list, n is 3 and item(2) is selected.
        // The IED list and the counts below are built from this selection.
        f->ListBox_files->item(n - 1)->setSelected(true);
      }
      f->fillIEDList();
      f->showInfo();
    }
  } refill{this};
  TGWSetupData* d = Doc();
  if (!d) return;
  for (const std::string& n : names) {
    d->iec61850List->AddFromXML(n);
    // Marked after each file and not once after the loop, so files already added count as a change
    // even when a later one throws.
    d->confChange(true);
  }
}

void TForm_iec61850Load::Button_RemoveClick() {
  if (TGWSetupData* d = Doc()) {
    // selectedFiles() returns its own vector, which lives until the loop ends, so freeing a file
    // doesn't disturb the iteration. The items in both list boxes hold stale pointers from here
    // until the refills below.
    for (T61850Data* f : selectedFiles()) {
      d->iec61850List->RemoveAndFreeData(f);
      d->confChange(true);
    }
  }
  // The file list has to come first, as fillIEDList reads the files through its items. Nothing is
  // selected afterwards, so the IED list ends up empty.
  fillFileList();
  fillIEDList();
  showInfo();
}

void TForm_iec61850Load::ListBox_filesClick() {
  fillIEDList();
  showInfo();
}

void TForm_iec61850Load::SpeedButton_advClick() {
  // Both opening and closing the panel select every IED, so the IED mode starts from the full
  // content of the selected files and the user takes entries away.
  ListBox_IED->selectAll();
  Panel_ObjSelection->setVisible(SpeedButton_adv->isChecked());
  // Needed although selectAll can already have run showInfo through the selection signal. If all
  // IEDs were selected before, or the list is empty, no signal comes, yet the switch of mode
  // changes what is counted.
  showInfo();
}

void TForm_iec61850Load::Button_OKClick() {
  TLoadChoice c;
  c.create = CheckBox_Create->isChecked();
  c.iedMode = SpeedButton_adv->isChecked();
  c.createDO = CheckBox_CreateDO->isChecked();
  c.createAO = CheckBox_CreateAO->isChecked();
  c.files = selectedFiles();
  c.ieds = selectedIEDs();
  // Cleared first, so the result of an earlier OK isn't read as this one's. Without a document it
  // stays at ok = false and the dialog closes through reject.
  FResult = TLoadResult{};
  if (TGWSetupData* d = Doc()) FResult = LoadApply(*d, c);
  if (FResult.ok) accept();
  else reject();
}

TForm_iec61850Load* GetForm_iec61850Load() { return GetForm<TForm_iec61850Load>(); }

// ---- IED pick ----

TForm_iec61850IEDPick::TForm_iec61850IEDPick(QWidget* parent) : QDialog(parent) {
  setObjectName("Form_iec61850IEDPick");
  setWindowTitle("IED Pick");
  auto* v = new QVBoxLayout(this);
  v->setSizeConstraint(QLayout::SetFixedSize);
  auto* g = new QGridLayout();
  auto* l1 = new QLabel("File:", this);
  l1->setObjectName("Label1");
  cbFile = new QComboBox(this);
  cbFile->setObjectName("cbFile");
  cbFile->setEditable(true);
  cbFile->setMinimumWidth(300);
  auto* l2 = new QLabel("IED:", this);
  l2->setObjectName("Label2");
  cbIED = new QComboBox(this);
  cbIED->setObjectName("cbIED");
  cbIED->setEditable(true);
  g->addWidget(l1, 0, 0);
  g->addWidget(cbFile, 0, 1);
  g->addWidget(l2, 1, 0);
  g->addWidget(cbIED, 1, 1);
  v->addLayout(g);
  auto* ch = new QHBoxLayout();
  CheckBox_Create = new QCheckBox("Create objects", this);
  CheckBox_Create->setObjectName("CheckBox_Create");
  SpeedButton_adv = AdvButton(this);
  ch->addWidget(CheckBox_Create);
  ch->addStretch(1);
  ch->addWidget(SpeedButton_adv);
  v->addLayout(ch);
  Panel_ObjSelection = new QWidget(this);
  Panel_ObjSelection->setObjectName("Panel_ObjSelection");
  auto* pg = new QGridLayout(Panel_ObjSelection);
  pg->setContentsMargins(0, 0, 0, 0);
  auto* l3 = new QLabel("DS:", Panel_ObjSelection);
  l3->setObjectName("Label3");
  AdvControlDropDown_Datasets = new QLineEdit(Panel_ObjSelection);
  AdvControlDropDown_Datasets->setObjectName("AdvControlDropDown_Datasets");
  AdvControlDropDown_Datasets->setReadOnly(true);
  cbDatasets = new QListWidget(Panel_ObjSelection);
  cbDatasets->setObjectName("cbDatasets");
  cbDatasets->setFixedHeight(90);
  pg->addWidget(l3, 0, 0);
  pg->addWidget(AdvControlDropDown_Datasets, 0, 1);
  pg->addWidget(cbDatasets, 1, 1);
  CheckBox_CreateDO = new QCheckBox("Create DO objects", Panel_ObjSelection);
  CheckBox_CreateDO->setObjectName("CheckBox_CreateDO");
  CheckBox_CreateDO->setChecked(true);
  CheckBox_CreateAO = new QCheckBox("Create AO objects", Panel_ObjSelection);
  CheckBox_CreateAO->setObjectName("CheckBox_CreateAO");
  pg->addWidget(CheckBox_CreateDO, 2, 0, 1, 2);
  pg->addWidget(CheckBox_CreateAO, 3, 0, 1, 2);
  v->addWidget(Panel_ObjSelection);
  auto* net = new QWidget(this);
  net->setObjectName("Panel_Net");
  auto* nh = new QHBoxLayout(net);
  nh->setContentsMargins(0, 0, 0, 0);
  CheckBox_UpdNet = new QCheckBox("Update network settings", net);
  CheckBox_UpdNet->setObjectName("CheckBox_UpdNet");
  nh->addWidget(CheckBox_UpdNet);
  v->addWidget(net);
  Memo_info = InfoMemo(this, 2);
  v->addWidget(Memo_info);
  Button_Compare = new QPushButton("Compare", this);
  Button_Compare->setObjectName("Button_Compare");
  v->addWidget(OkCancel(this, Button_OK, Button_Cancel, Button_Compare));

  // Makes the slot for one of the two combo boxes; the file argument picks which presenter call
  // gets the text. The boxes are editable, so this runs for each typed character. While the text
  // matches no entry the presenter returns false, and the controls aren't refilled, which would
  // wipe out the half-typed text.
  auto change = [this](QComboBox* box, bool file) {
    return GuardSlot([this, box, file] {
      if (FFilling) return;
      if (file ? presenter().ChooseFile(box->currentText().toStdString())
               : presenter().ChooseIED(box->currentText().toStdString()))
        toControls();
    });
  };
  connect(cbFile, &QComboBox::currentTextChanged, this, change(cbFile, true));
  connect(cbIED, &QComboBox::currentTextChanged, this, change(cbIED, false));
  // The check boxes and the Adv button use clicked, which Qt sends for user actions but not for
  // setChecked. Their slots therefore need no FFilling test, unlike those of the combo boxes and
  // the dataset list.
  connect(CheckBox_Create, &QCheckBox::clicked, this, GuardSlot([this] {
            presenter().SetCreateObjects(CheckBox_Create->isChecked());
            toControls();
          }));
  connect(CheckBox_UpdNet, &QCheckBox::clicked, this,
          GuardSlot([this] { presenter().updateNet = CheckBox_UpdNet->isChecked(); }));
  connect(SpeedButton_adv, &QToolButton::clicked, this, GuardSlot([this] {
            presenter().SetAdv(SpeedButton_adv->isChecked());
            toControls();
          }));
  connect(CheckBox_CreateDO, &QCheckBox::clicked, this, GuardSlot([this] {
            presenter().SetCreateDO(CheckBox_CreateDO->isChecked());
            toControls();
          }));
  connect(CheckBox_CreateAO, &QCheckBox::clicked, this, GuardSlot([this] {
            presenter().SetCreateAO(CheckBox_CreateAO->isChecked());
            toControls();
          }));
  connect(cbDatasets, &QListWidget::itemChanged, this, GuardSlot([this](QListWidgetItem* it) {
            if (FFilling) return;
            presenter().SetDatasetChecked(static_cast<std::size_t>(cbDatasets->row(it)),
                                          it->checkState() == Qt::Checked);
            toControls();
          }));
  connect(Button_OK, &QPushButton::clicked, this, GuardSlot([this] { Button_OKClick(); }));
  connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Button_Compare, &QPushButton::clicked, this, GuardSlot([this] { Button_CompareClick(); }));
}

// Creates the presenter at first use and replaces it when the main document is another one,
// because a presenter holds a reference to its document for life. A new presenter has no device,
// file or IED until Setdev and Show have run.
T61850IEDPickPresenter& TForm_iec61850IEDPick::presenter() {
  TGWSetupData* d = Doc();
  if (!FP || FDoc != d) {
    // Another document: a presenter for it, keeping the check boxes.
    auto p = std::make_unique<T61850IEDPickPresenter>(*d);
    if (FP) {
      p->createObjects = FP->createObjects;
      p->updateNet = FP->updateNet;
    }
    FP = std::move(p);
    FDoc = d;
  }
  return *FP;
}

void TForm_iec61850IEDPick::Setdev(Device* dev) {
  // Kept here as well as in the presenter, because Button_CompareClick passes it on to the compare
  // window.
  FDev = dev;
  presenter().Setdev(dev);
}

void TForm_iec61850IEDPick::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Guarded([this] { FormShow(); });
}

void TForm_iec61850IEDPick::FormShow() {
  presenter().Show();
  toControls();
}

// Copies the whole presenter state to the widgets. The slots that change what is shown call it
// after changing the presenter, so a choice that affects other controls, such as a new file
// changing the IEDs and datasets, shows everywhere at once.
void TForm_iec61850IEDPick::toControls() {
  T61850IEDPickPresenter& p = presenter();
  // Clearing and filling a combo box sends currentTextChanged, and setting a check mark sends
  // itemChanged. Without the flag these would reach the presenter as user choices, for instance an
  // empty file name right after clear().
  FFilling = true;
  cbFile->clear();
  for (const auto& t : p.fileTexts()) cbFile->addItem(Q(t));
  // Set explicitly because Qt makes the first entry current when it is added to an empty combo
  // box.
  cbFile->setCurrentIndex(p.fileIndex());
  cbIED->clear();
  for (const auto& t : p.iedTexts()) cbIED->addItem(Q(t));
  cbIED->setCurrentIndex(p.iedIndex());
  CheckBox_Create->setChecked(p.createObjects);
  CheckBox_UpdNet->setChecked(p.updateNet);
  SpeedButton_adv->setChecked(p.adv);
  SpeedButton_adv->setVisible(p.advVisible());
  Panel_ObjSelection->setVisible(p.panelVisible());
  cbDatasets->clear();
  for (std::size_t i = 0; i < p.datasetTexts().size(); ++i) {
    auto* it = new QListWidgetItem(Q(p.datasetTexts()[i]), cbDatasets);
    // Without the selectable and editable flags a click can change the check mark but not select
    // or rename the entry.
    it->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    it->setCheckState(p.datasetChecks()[i] ? Qt::Checked : Qt::Unchecked);
  }
  AdvControlDropDown_Datasets->setText(Q(p.datasetsText()));
  CheckBox_CreateDO->setText(Q(p.captionDO()));
  CheckBox_CreateAO->setText(Q(p.captionAO()));
  CheckBox_CreateDO->setChecked(p.createDO);
  CheckBox_CreateAO->setChecked(p.createAO);
  SetLines(Memo_info, p.infoLines());
  FFilling = false;
}

void TForm_iec61850IEDPick::Button_OKClick() {
  FResult = presenter().Ok();
  if (FResult.ok) accept();
  else reject();
}

void TForm_iec61850IEDPick::Button_CompareClick() {
  T61850Data* dat = presenter().dat();
  // Without a chosen file there is nothing to compare, and the window isn't opened.
  if (!dat) return;
  TForm_Compare61850* c = GetForm_Compare61850();
  // Device and file go in before the window is shown, since its FormShow builds the rows from
  // both. SetFile works on a copy, so the compare window doesn't rest on this dialog's choice
  // afterwards.
  c->Setgdev(FDev);
  c->Setgdat(dat);
  ShowModeless(*c);
}

TForm_iec61850IEDPick* GetForm_iec61850IEDPick() { return GetForm<TForm_iec61850IEDPick>(); }

// ---- Report control blocks ----

namespace {

// Edits the cells of TBRCBConf. The table widget is just a view of the TBRCBGrid, so edits are
// written to the grid and the table is filled from it again, passing over the item model that Qt
// hands in.
class TBRCBDelegate : public QStyledItemDelegate {
 public:
  TBRCBDelegate(TBRCBConf* form) : QStyledItemDelegate(form), FForm(form) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& idx) const override {
    const int col = idx.column();
    // Columns 2 to 7 get a combo box. In 2 and 3 the entries are suggestions and other text can be
    // typed; in 4 to 7 one of the entries must be taken. Column 8, the last that CanEdit lets
    // through, gets the line edit, whose limit of 10 characters equals that of ValidPeriod.
    if (col >= 2 && col <= 7) {
      auto* cb = new QComboBox(parent);
      cb->setEditable(col <= 3);
      for (const auto& s : FForm->grid().EditorItems(col)) cb->addItem(Q(s));
      return cb;
    }
    auto* e = new QLineEdit(parent);
    e->setMaxLength(10);
    (void)o;
    return e;
  }
  void setEditorData(QWidget* ed, const QModelIndex& idx) const override {
    const QString t = idx.data(Qt::DisplayRole).toString();
    // In a combo box that isn't editable, setCurrentText selects the entry with that text and does
    // nothing if there is none.
    if (auto* cb = qobject_cast<QComboBox*>(ed)) cb->setCurrentText(t);
    else static_cast<QLineEdit*>(ed)->setText(t);
  }
  void setModelData(QWidget* ed, QAbstractItemModel*, const QModelIndex& idx) const override {
    const QString t =
        qobject_cast<QComboBox*>(ed) ? static_cast<QComboBox*>(ed)->currentText() : static_cast<QLineEdit*>(ed)->text();
    // Table rows count from 0 and the grid's data rows from 1, so table row 0 is grid row 1.
    FForm->grid().SetText(idx.column(), idx.row() + 1, t.toStdString());
    FForm->grid().AddEmptyRow();
    // Reads the text back from the grid, so the cell shows what SetText made of the input and not
    // the input itself, and a row added by AddEmptyRow appears.
    FForm->fillGrid();
  }

 private:
  TBRCBConf* FForm;
};

}  // namespace

TBRCBConf::TBRCBConf(QWidget* parent) : QDialog(parent) {
  setObjectName("BRCBConf");
  setWindowTitle("BRCBConf");
  resize(1000, 230);
  auto* v = new QVBoxLayout(this);
  AdvStringGrid1 = new QTableWidget(this);
  AdvStringGrid1->setObjectName("AdvStringGrid1");
  AdvStringGrid1->setColumnCount(TBRCBGrid::kCols);
  AdvStringGrid1->verticalHeader()->hide();
  AdvStringGrid1->verticalHeader()->setDefaultSectionSize(20);
  // A view doesn't take ownership of its delegate; the form, given as parent, deletes it.
  AdvStringGrid1->setItemDelegate(new TBRCBDelegate(this));
  QStringList head;
  for (const char* h : TBRCBGrid::Headers()) head << h;
  AdvStringGrid1->setHorizontalHeaderLabels(head);
  v->addWidget(AdvStringGrid1, 1);
  auto* h = new QHBoxLayout();
  CheckCreateFirst = new QCheckBox("Create first dataset", this);
  CheckCreateFirst->setObjectName("CheckCreateFirst");
  CheckIEDSettings = new QCheckBox("IED Settings", this);
  CheckIEDSettings->setObjectName("CheckIEDSettings");
  pollingChk = new QCheckBox("Polling mode", this);
  pollingChk->setObjectName("pollingChk");
  h->addWidget(CheckCreateFirst);
  h->addWidget(CheckIEDSettings);
  h->addWidget(pollingChk);
  h->addStretch(1);
  Button_Cancel = new QPushButton("Cancel", this);
  Button_Cancel->setObjectName("Button_Cancel");
  Button_OK = new QPushButton("OK", this);
  Button_OK->setObjectName("Button_OK");
  h->addWidget(Button_Cancel);
  h->addWidget(Button_OK);
  v->addLayout(h);
  // Passed on at once because CanEdit and Grey depend on it, so the table has to be drawn again.
  // The other two boxes have no effect on the cells and are read at OK.
  connect(CheckIEDSettings, &QCheckBox::clicked, this, GuardSlot([this] {
            FGrid.iedSettings = CheckIEDSettings->isChecked();
            fillGrid();
          }));
  connect(AdvStringGrid1, &QTableWidget::cellClicked, this, GuardSlot([this](int row, int col) {
            FGrid.ClickCell(col, row + 1);
            FGrid.AddEmptyRow();
            fillGrid();
          }));
  connect(Button_OK, &QPushButton::clicked, this, GuardSlot([this] { Button_OKClick(); }));
  connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Loads a working copy of the device's list; edits stay in FGrid until OK stores them, so Cancel
// leaves the device as it was. The device must not be null. Call this before showing the form, as
// FormShow takes the suggestions from the device's IED.
void TBRCBConf::Setdev(Device* dev) {
  FDev = dev;
  FGrid.Load(dev->iec61850RCList());
  CheckCreateFirst->setChecked(FGrid.createFirst);
  CheckIEDSettings->setChecked(FGrid.iedSettings);
  pollingChk->setChecked(FGrid.polling);
  fillGrid();
}

void TBRCBConf::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Guarded([this] { FormShow(); });
}

void TBRCBConf::FormShow() {
  if (FDev) FGrid.SetSuggestions(FDev->iec61850F().ied);
}

// Rebuilds all cells from FGrid. RowCount() includes the heading row, which the table widget keeps
// apart: with 3 data rows it returns 4, the table gets 3, and r runs from 1 to 3.
void TBRCBConf::fillGrid() {
  FFilling = true;
  AdvStringGrid1->setRowCount(FGrid.RowCount() - 1);
  for (int r = 1; r < FGrid.RowCount(); ++r)
    for (int c = 0; c < TBRCBGrid::kCols; ++c) {
      auto* it = new QTableWidgetItem(Q(FGrid.Text(c, r)));
      Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
      // With iedSettings on, columns 2 and 3 can be edited while 4 to 8 are grey and locked; with
      // it off, 2 to 8 can be edited. Columns 0 and 1 are locked and grey in both cases.
      if (FGrid.CanEdit(c)) f |= Qt::ItemIsEditable;
      it->setFlags(f);
      if (c < 2 || FGrid.Grey(c)) it->setBackground(palette().button());
      // The table takes ownership of the item and deletes the one that was in the cell before.
      AdvStringGrid1->setItem(r - 1, c, it);
    }
  AdvStringGrid1->resizeColumnsToContents();
  FFilling = false;
}

void TBRCBConf::Button_OKClick() {
  // The boxes must be copied to FGrid before Store, which writes the grid's state to the device.
  FGrid.createFirst = CheckCreateFirst->isChecked();
  FGrid.iedSettings = CheckIEDSettings->isChecked();
  FGrid.polling = pollingChk->isChecked();
  if (FDev) FGrid.Store(FDev->iec61850RCList());
  accept();
}

TBRCBConf* GetBRCBConf() { return GetForm<TBRCBConf>(); }

namespace {
// Turns a list into one text so that two states can be compared with ==. The first line holds the
// three list flags, for example "110" for on, on, off; then follows a line per entry with its
// paths, four flags and period. The order of entries counts too. A new field that can be edited
// has to be added here, or EditBRCB won't notice its change.
std::string RCText(const T61850RCList& l) {
  std::string s = std::to_string(l.createFirstRPC()) + std::to_string(l.IEDSettings()) + std::to_string(l.pollingMode());
  for (std::int32_t i = 0; i < l.Count(); ++i) {
    const T61850RCItem* it = l.Items(i);
    s += "\n" + it->RCBPath() + "\t" + it->DSPath() + "\t" + std::to_string(it->dataChange()) +
         std::to_string(it->qualityChange()) + std::to_string(it->dataUpdate()) +
         std::to_string(it->generalInterrogation()) + "\t" + std::to_string(it->integrityPeriod());
  }
  return s;
}
}  // namespace

// Returns true when OK was pressed and the stored list differs from before; the document is then
// marked as changed. The text from before must be taken ahead of ShowModal, because OK writes into
// the same list.
bool EditBRCB(Device& dev) {
  TBRCBConf* f = GetBRCBConf();
  f->Setdev(&dev);
  const std::string before = RCText(dev.iec61850RCList());
  if (ShowModal(*f) != QDialog::Accepted) return false;
  // OK without an edit is no change of the configuration.
  if (RCText(dev.iec61850RCList()) == before) return false;
  if (TGWSetupData* d = Doc()) d->confChange(true);
  return true;
}

// ---- Compare ----

class TCompareTableModel : public QAbstractTableModel {
 public:
  TCompareTableModel(T61850CompareModel& m, QObject* parent) : QAbstractTableModel(parent), FM(m) {}
  // A valid parent index asks for the children of a cell, and a flat table has none.
  int rowCount(const QModelIndex& p) const override { return p.isValid() ? 0 : static_cast<int>(FM.RowCount()); }
  int columnCount(const QModelIndex& p) const override { return p.isValid() ? 0 : T61850CompareModel::kCols; }
  QVariant data(const QModelIndex& i, int role) const override {
    const std::size_t r = static_cast<std::size_t>(i.row());
    if (role == Qt::DisplayRole) return Q(FM.Text(r, i.column()));
    if (role == Qt::BackgroundRole && i.column() == 4 && FM.Coloured(r)) return QColor(0xFF, 0xA0, 0x7A);
    return {};
  }
  QVariant headerData(int s, Qt::Orientation o, int role) const override {
    if (o == Qt::Horizontal && role == Qt::DisplayRole) return QString(T61850CompareModel::Heading(s));
    return {};
  }
  void sort(int col, Qt::SortOrder order) override {
    // Column 0 can't be sorted; a click on its heading leaves the rows in their order.
    if (!T61850CompareModel::CanSort(col)) return;
    beginResetModel();
    FM.SortBy(col, order == Qt::AscendingOrder);
    endResetModel();
  }
  // Runs f between the begin and end of a model reset. The end comes from a destructor, so the
  // view is released even when f throws; otherwise it would stay in the reset state and show
  // nothing reliable.
  void Reset(const std::function<void()>& f) {
    beginResetModel();
    struct TEnd {
      TCompareTableModel* m;
      ~TEnd() { m->endResetModel(); }
    } end{this};
    f();
  }

 private:
  T61850CompareModel& FM;
};

TForm_Compare61850::TForm_Compare61850(QWidget* parent) : QDialog(parent) {
  setObjectName("Form_Compare61850");
  setWindowTitle("Compare");
  setWindowFlags(Qt::Window);
  resize(643, 304);
  // Has to exist before FTable, which keeps a reference to it.
  FModel = std::make_unique<T61850CompareModel>(TSettings::Instance().CacheFolder());
  auto* v = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  Button_open = new QPushButton("Open scd/icd", this);
  Button_open->setObjectName("Button_open");
  LabelFlist = new QLabel("-", this);
  LabelFlist->setObjectName("LabelFlist");
  top->addWidget(Button_open);
  top->addWidget(LabelFlist, 1);
  v->addLayout(top);
  grid = new QTableView(this);
  grid->setObjectName("grid");
  FTable = new TCompareTableModel(*FModel, grid);
  grid->setModel(FTable);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setFixedHeight(22);
  grid->setSortingEnabled(true);
  // With sorting enabled, a change of the indicator sorts the model, so the table starts in
  // ascending order of column 4, the one that can be coloured.
  grid->horizontalHeader()->setSortIndicator(4, Qt::AscendingOrder);
  v->addWidget(grid, 1);
  connect(Button_open, &QPushButton::clicked, this, GuardSlot([this] { Button_openClick(); }));
  // The filter drop-downs of "Dev" and "IED/dataset": a menu of their values on the header.
  grid->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid->horizontalHeader(), &QWidget::customContextMenuRequested, this, GuardSlot([this](const QPoint& at) {
            const int col = grid->horizontalHeader()->logicalIndexAt(at);
            // Beside the last heading logicalIndexAt returns -1, for which HasFilter is false, so
            // no menu opens there.
            if (!T61850CompareModel::HasFilter(col)) return;
            QMenu menu(this);
            for (const auto& v : FModel->FilterValues(col)) menu.addAction(Q(v));
            // exec returns null when the menu is closed without a choice, and the filter then
            // stays as it is. The entry "(All)" goes to SetFilter like a value and clears the
            // filter.
            if (QAction* a = menu.exec(grid->horizontalHeader()->mapToGlobal(at)))
              FTable->Reset([&] { FModel->SetFilter(col, a->text().toStdString()); });
          }));
}

TForm_Compare61850::~TForm_Compare61850() = default;

// Null keeps the files the window already has. The comparison itself isn't redone here but in
// rebuild, which FormShow calls.
void TForm_Compare61850::Setgdat(T61850Data* dat) {
  if (dat) FTable->Reset([&] { FModel->SetFile(*dat); });
}

void TForm_Compare61850::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Guarded([this] { FormShow(); });
}

void TForm_Compare61850::FormShow() { rebuild(); }

// Compares the current document with the window's files anew. It runs at each showing and after
// Button_openClick, so changes made to the document in between are picked up.
void TForm_Compare61850::rebuild() {
  TGWSetupData* d = Doc();
  FTable->Reset([&] {
    if (d) FModel->Build(*d, FDev);
  });
  LabelFlist->setText(Q(FModel->FileListText()));
  // If the user had sorted by another column, this change of the indicator sorts by column 4
  // again.
  grid->horizontalHeader()->setSortIndicator(4, Qt::AscendingOrder);
  // Sizing 100,000 rows by their contents would stall: the first rows decide.
  grid->horizontalHeader()->setResizeContentsPrecision(200);
  grid->resizeColumnsToContents();
}

void TForm_Compare61850::Button_openClick() {
  TFileDialogRequest r;
  r.title = "Open scd/icd";
  r.filter = "ICD & SCD|*.icd;*.scd|XML|*.xml|All|*.*";
  const std::vector<std::string> names = AskFileNames(r, this);
  // Calls rebuild on each way out, even with no names chosen or when OpenFiles throws. As it was
  // declared before the Reset call, it is destroyed after that reset has ended, so the reset
  // inside rebuild doesn't fall within another one.
  struct TRebuild {
    TForm_Compare61850* f;
    ~TRebuild() {
      Guarded([this] { f->rebuild(); });
    }
  } after{this};
  if (names.empty()) return;
  TGWSetupData* d = Doc();
  // Stands in for the document's list when there is no document. No MD5 can match in it, so the
  // files are read from disk.
  T61850DataList empty;
  FTable->Reset([&] { FModel->OpenFiles(names, d ? *d->iec61850List : empty); });
}

TForm_Compare61850* GetForm_Compare61850() { return GetForm<TForm_Compare61850>(); }

bool EditIEDPick(Device& dev) {
  TForm_iec61850IEDPick* f = GetForm_iec61850IEDPick();
  f->Setdev(&dev);
  return ShowModal(*f) == QDialog::Accepted;
}

// A null dev is allowed and compares all IEC 61850 client devices. No file is set here, so the
// window keeps those it has.
void OpenCompare61850(Device* dev) {
  TForm_Compare61850* f = GetForm_Compare61850();
  f->Setgdev(dev);
  ShowModeless(*f);
}

// Stops at the first device that matches; a document without devices gives false.
bool Has61850Device(TGWSetupBaseData& doc) {
  for (std::int32_t i = 0; i < doc.DeviceCount(); ++i)
    if (doc.GetDevF(i)->GetProtocol() == 13) return true;
  return false;
}

}  // namespace gw
