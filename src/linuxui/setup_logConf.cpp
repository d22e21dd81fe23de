/*
 * Lets the user spread the ports over several log groups, each with a name, a size, an iteration
 * count and a level. On show, TLogConfForm turns the lt_ports appenders of the log XML into
 * TLogConfFrame groups; on close it checks the names, collects each group's data and rewrites
 * those appenders. TFrame_LogConfList ties the groups together: it holds the sum of sizes to
 * kLogSizeTotalMB and greys out ports another group has ticked. That display rests on PortsToGray,
 * so portUsage has to run before paintLists after any change of ticks.
 */
#include "setup_logConf.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "gw_text.h"
#include "setup_Constants.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Frame.h"
#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_forms.h"
#include "setup_validColour.h"

namespace gw {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
// An empty name: orange, as a field still to fill.
const QColor kEmptyNameColour{255, 140, 0};
}  // namespace

// The suffix is the port's position in the document, counted from 1, not its row in the list.
// Ports commented "A", "" and "B" give "A-1" and "B-3".
std::vector<std::string> LogPortItems(TGWSetupData& doc) {
  std::vector<std::string> items;
  for (std::int32_t i = 0; i < doc.PortCount(); ++i) {
    const std::string& c = doc.GetPrt(i)->Comment();
    if (!c.empty()) items.push_back(c + "-" + std::to_string(i + 1));
  }
  return items;
}

std::string LogItemComment(const std::string& item) {
  // Searching from the right keeps hyphens that belong to the comment: "Bay-7-3" gives "Bay-7".
  const std::size_t p = item.rfind('-');
  return p == std::string::npos ? item : item.substr(0, p);
}

std::int32_t LogItemPort(const std::string& item) {
  const std::size_t p = item.rfind('-');
  // Port numbers start at 1, so 0 matches no port.
  return p == std::string::npos ? 0 : StrToIntDef(item.substr(p + 1), 0);
}

// Takes the whole excess from the entry just changed and leaves the others alone. With a limit of
// 100 and sizes 60 and 50, changing the second makes it 40. The result is true as soon as the
// total reaches the limit, even with no excess; an index past the end cuts nothing and only
// reports.
bool LimitLogSize(std::vector<int>& sizes, std::size_t changed) {
  int total = 0;
  for (int s : sizes) total += s;
  if (total < kLogSizeTotalMB) return false;
  if (changed < sizes.size()) sizes[changed] -= total - kLogSizeTotalMB;
  return true;
}

// Text that is not a number, or a mode not among LogConfLevelNames, leaves the default of
// TLogGroupData in place. Numbers out of range are clamped: iterations "500" become 99 and "0"
// becomes 1.
TLogGroupData LogGroupOf(const TLogConf& appender) {
  TLogGroupData g;
  g.name = appender.aName;
  std::int32_t n = 0;
  if (TryStrToInt(Trim(appender.Iterations), n)) g.iterations = std::clamp(n, 1, 99);
  std::string size = Trim(appender.MaxSize);
  // Sizes are stored with their unit, so "10 MB" has to be cut to "10" before it can be read as a
  // number.
  if (EndsText("MB", size)) size = Trim(size.substr(0, size.size() - 2));
  if (TryStrToInt(size, n)) g.size = std::clamp(n, 1, kLogSizeTotalMB);
  for (std::size_t i = 0; i < LogConfLevelNames.size(); ++i)
    if (appender.Mode == LogConfLevelNames[i]) g.level = std::string(LogConfLevelNames[i]);
  g.comments = appender.PortCommentLines();
  return g;
}

void StoreLogGroups(TLogConfXML& xml, const std::vector<TLogGroupData>& groups) {
  // All port appenders are dropped and built anew, so renamed and removed groups leave no old
  // entry behind.
  xml.ClearZXT(lt_ports);
  for (const TLogGroupData& g : groups) {
    // A group without a ticked port is not stored and will not be there at the next show.
    if (g.comments.empty()) continue;
    TLogConf c;
    c.Init(lt_ports);
    c.aName = g.name;
    c.Iterations = std::to_string(g.iterations);
    c.MaxSize = std::to_string(g.size) + "MB";
    c.Mode = g.level;
    c.PortComments.clear();
    for (const std::string& l : g.comments) c.PortComments += l + "\n";
    xml.Add(c);
  }
}

// ---- one group ----

TLogConfFrame::TLogConfFrame(TFrame_LogConfList* list, int groupNumber, QWidget* parent)
    : QGroupBox(parent), Flist(list), FLoggerID(groupNumber) {
  // groupNumber counts from 0, object names from 1: group 0 is Frame_LogConf1.
  setObjectName(QString("Frame_LogConf%1").arg(groupNumber + 1));
  auto* form = new QFormLayout(this);
  edtConfName = new QLineEdit(this);
  edtConfName->setObjectName("edtConfName");
  edtConfName->setMaxLength(12);
  chkLstConfPorts = new QListWidget(this);
  chkLstConfPorts->setObjectName("chkLstConfPorts");
  chkLstConfPorts->setProperty("group", groupNumber + 1);
  chkLstConfPorts->setMinimumHeight(120);
  spnIterations = new QSpinBox(this);
  spnIterations->setObjectName("spnIterations");
  spnIterations->setRange(1, 99);
  spnSize = new QSpinBox(this);
  spnSize->setObjectName("spnSize");
  spnSize->setRange(1, kLogSizeTotalMB);
  lblSize = new QLabel("Max. Size(MB):", this);
  lblSize->setObjectName("lblSize");
  cmbMode = new QComboBox(this);
  cmbMode->setObjectName("cmbMode");
  form->addRow(edtConfName);
  form->addRow(new QLabel("Ports to log:", this));
  form->addRow(chkLstConfPorts);
  form->addRow("Iterations:", spnIterations);
  form->addRow(lblSize, spnSize);
  form->addRow("Mode:", cmbMode);
  setMinimumWidth(200);
  connect(edtConfName, &QLineEdit::textChanged, this, GuardSlot([this](const QString& t) {
            // The title follows the name field and is what Caption returns, so it serves as the
            // group's current name.
            setTitle(t);
            QPalette p = edtConfName->palette();
            p.setColor(QPalette::Base, t.isEmpty() ? kEmptyNameColour : WindowColour());
            edtConfName->setPalette(p);
          }));
  connect(spnSize, &QSpinBox::valueChanged, this, GuardSlot([this] { Flist->sizeLimit(this); }));
  connect(chkLstConfPorts, &QListWidget::itemChanged, this, GuardSlot([this] {
            // Ownership is recomputed first, because paintLists only reads what portUsage
            // recorded.
            Flist->portUsage();
            Flist->paintLists();
          }));
}

std::string TLogConfFrame::Caption() const { return title().toStdString(); }

void TLogConfFrame::SetCaption(const std::string& caption) {
  edtConfName->setText(Q(caption));
  // The field cuts names at 12 characters, and its signal would leave the cut name in the title.
  // Setting the title afterwards keeps a longer stored name whole until the user edits it.
  setTitle(Q(caption));
}

std::string TLogConfFrame::SelectedPortComments() const {
  std::string out;
  for (int i = 0; i < chkLstConfPorts->count(); ++i)
    if (chkLstConfPorts->item(i)->checkState() == Qt::Checked)
      out += LogItemComment(chkLstConfPorts->item(i)->text().toStdString()) + "\n";
  return out;
}

// Matches by comment without the port number, as that is all the configuration stores; ports that
// share a comment are ticked together.
void TLogConfFrame::SetSelectedPortComments(const std::string& lines) {
  const std::vector<std::string> wanted = SplitLines(lines);
  for (int i = 0; i < chkLstConfPorts->count(); ++i) {
    const std::string c = LogItemComment(chkLstConfPorts->item(i)->text().toStdString());
    const bool on = std::find(wanted.begin(), wanted.end(), c) != wanted.end();
    chkLstConfPorts->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
}

void TLogConfFrame::initItems() {
  // Filling the list would otherwise raise itemChanged for its items and recompute the ownership
  // from a half-built list.
  const QSignalBlocker block(chkLstConfPorts);
  chkLstConfPorts->clear();
  if (TGWSetupData* d = MainConfigData())
    for (const std::string& item : LogPortItems(*d)) {
      auto* it = new QListWidgetItem(Q(item), chkLstConfPorts);
      it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
      it->setCheckState(Qt::Unchecked);
    }
  // The levels are added only once, while the port list is rebuilt on each call.
  if (cmbMode->count() == 0)
    for (std::size_t i = 0; i < LogConfLevelNames.size(); ++i) cmbMode->addItem(Q(std::string(LogConfLevelNames[i])));
  cmbMode->setCurrentIndex(0);
}

// Rebuilds the list and restores the ticks by port number, so a port keeps its tick when its
// comment has changed. The ticks come from CheckedPorts, which portUsage must have filled
// beforehand.
void TLogConfFrame::refreshItems() {
  std::vector<std::int32_t> ports;
  for (const std::string& c : CheckedPorts) ports.push_back(LogItemPort(c));
  // initItems sets the level back to the first entry, so the choice is saved around the call.
  const int level = cmbMode->currentIndex();
  initItems();
  cmbMode->setCurrentIndex(level);
  const QSignalBlocker block(chkLstConfPorts);
  for (int i = 0; i < chkLstConfPorts->count(); ++i) {
    const std::int32_t p = LogItemPort(chkLstConfPorts->item(i)->text().toStdString());
    if (std::find(ports.begin(), ports.end(), p) != ports.end()) chkLstConfPorts->item(i)->setCheckState(Qt::Checked);
  }
}

TLogGroupData TLogConfFrame::data() const {
  TLogGroupData g;
  g.name = Caption();
  g.iterations = spnIterations->value();
  g.size = spnSize->value();
  g.level = cmbMode->currentText().toStdString();
  g.comments = SplitLines(SelectedPortComments());
  return g;
}

// ---- the groups side by side ----

TFrame_LogConfList::TFrame_LogConfList(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  btnRemove = new QPushButton("-", this);
  btnRemove->setObjectName("btnRemove");
  btnAdd = new QPushButton("+", this);
  btnAdd->setObjectName("btnAdd");
  for (QPushButton* b : {btnRemove, btnAdd}) b->setFixedWidth(28);
  scroll = new QScrollArea(this);
  scroll->setObjectName("scrollGroups");
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Fholder = new QWidget(scroll);
  FgroupsLayout = new QHBoxLayout(Fholder);
  // The stretch stays the last layout item and pushes the groups to the left; AddGroup therefore
  // inserts at count() - 1.
  FgroupsLayout->addStretch();
  scroll->setWidget(Fholder);
  row->addWidget(btnRemove, 0, Qt::AlignTop);
  row->addWidget(scroll, 1);
  row->addWidget(btnAdd, 0, Qt::AlignTop);
  connect(btnAdd, &QPushButton::clicked, this, GuardSlot([this] {
            // Once the total is used up, not even the minimum of 1 MB is left for another group.
            if (LogSize() < kLogSizeTotalMB) AddGroup();
          }));
  connect(btnRemove, &QPushButton::clicked, this, GuardSlot([this] { removeLastGroup(); }));
}

TLogConfFrame* TFrame_LogConfList::AddGroup() {
  auto* g = new TLogConfFrame(this, CompIndex, Fholder);
  // CompIndex is not lowered when groups go, so after "Logging(0)" and "Logging(1)" a removal and
  // a new group give "Logging(2)", not a repeated name.
  const std::string caption = "Logging(" + std::to_string(CompIndex) + ")";
  ++CompIndex;
  g->initItems();
  g->SetCaption(caption);
  FgroupsLayout->insertWidget(FgroupsLayout->count() - 1, g);
  g->show();
  // Has to precede sizeLimit, which looks the group up in GroupFrms and could not trim its size if
  // it were missing.
  GroupFrms.push_back(g);
  sizeLimit(g);
  paintLists();
  scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
  return g;
}

void TFrame_LogConfList::removeLastGroup() {
  if (GroupFrms.empty()) return;
  delete GroupFrms.back();
  GroupFrms.pop_back();
  // Releases the ports the deleted group held, so that the repaint makes them available to the
  // others.
  portUsage();
  paintLists();
}

void TFrame_LogConfList::removeAll() {
  for (TLogConfFrame* g : GroupFrms) delete g;
  GroupFrms.clear();
  PortsToGray.clear();
}

int TFrame_LogConfList::LogSize() const {
  int total = 0;
  for (const TLogConfFrame* g : GroupFrms) total += g->spnSize->value();
  return total;
}

void TFrame_LogConfList::sizeLimit(TLogConfFrame* changed) {
  std::vector<int> sizes;
  // One past the end stands for not found; LimitLogSize then trims nothing.
  std::size_t at = GroupFrms.size();
  for (std::size_t i = 0; i < GroupFrms.size(); ++i) {
    sizes.push_back(GroupFrms[i]->spnSize->value());
    if (GroupFrms[i] == changed) at = i;
  }
  const bool full = LimitLogSize(sizes, at);
  // The limit concerns the sum, so the size label turns red in all groups, not just in the changed
  // one.
  for (TLogConfFrame* g : GroupFrms) {
    QPalette p = g->lblSize->palette();
    p.setColor(QPalette::WindowText, full ? QColor(Qt::red) : WindowTextColour());
    g->lblSize->setPalette(p);
  }
  if (at < GroupFrms.size() && sizes[at] != changed->spnSize->value()) {
    // Without the blocker, setting the trimmed value would call sizeLimit again from inside
    // itself.
    const QSignalBlocker block(changed->spnSize);
    changed->spnSize->setValue(sizes[at]);
  }
}

void TFrame_LogConfList::portUsage() {
  PortsToGray.clear();
  for (std::size_t g = 0; g < GroupFrms.size(); ++g) {
    TLogConfFrame* f = GroupFrms[g];
    f->CheckedPorts.clear();
    for (int i = 0; i < f->chkLstConfPorts->count(); ++i)
      if (f->chkLstConfPorts->item(i)->checkState() == Qt::Checked) {
        // An entry "3=2" says that list row 3 is ticked in group 2, both counted from 1. The row
        // number works across groups because the lists are filled from the same LogPortItems.
        PortsToGray.push_back(std::to_string(i + 1) + "=" + std::to_string(g + 1));
        f->CheckedPorts.push_back(f->chkLstConfPorts->item(i)->text().toStdString());
      }
  }
}

int TFrame_LogConfList::ownerOf(int item) const {
  // The "=" belongs to the key, so looking for row 1 does not hit the entry of row 12. If two
  // groups tick a row, the lower group number is found first.
  const std::string key = std::to_string(item) + "=";
  for (const std::string& e : PortsToGray)
    if (e.starts_with(key)) return StrToIntDef(e.substr(key.size()), 0);
  return 0;
}

void TFrame_LogConfList::paintLists() {
  if (Fpainting) return;
  Fpainting = true;
  for (std::size_t g = 0; g < GroupFrms.size(); ++g) {
    QListWidget* l = GroupFrms[g]->chkLstConfPorts;
    // Flags, font and colour changes raise itemChanged too, which would lead back here through
    // portUsage.
    const QSignalBlocker block(l);
    for (int i = 0; i < l->count(); ++i) {
      QListWidgetItem* it = l->item(i);
      const int owner = ownerOf(i + 1);
      // Usable when free, when this group holds it, or while this group also checks it.
      const bool usable = owner == 0 || owner == int(g + 1) || it->checkState() == Qt::Checked;
      it->setFlags(usable ? (Qt::ItemIsEnabled | Qt::ItemIsUserCheckable) : Qt::ItemFlags());
      QFont f = it->font();
      f.setStrikeOut(!usable);
      it->setFont(f);
      it->setForeground(usable ? l->palette().text() : QBrush(Qt::gray));
    }
  }
  Fpainting = false;
}

// The first portUsage saves the ticks in CheckedPorts for refreshItems. The second is needed
// because the rebuilt lists may have other rows, which makes the recorded row numbers stale, and
// the new items still need their greying.
void TFrame_LogConfList::refreshAll() {
  portUsage();
  paintLists();
  for (TLogConfFrame* g : GroupFrms) g->refreshItems();
  portUsage();
  paintLists();
}

// ---- the window ----

TLogConfForm::TLogConfForm(QWidget* parent) : QDialog(parent) {
  setObjectName("LogConfForm");
  setWindowTitle("Logging configuration");
  auto* top = new QVBoxLayout(this);
  Frame_LogConfList = new TFrame_LogConfList(this);
  Frame_LogConfList->setObjectName("Frame_LogConfList");
  top->addWidget(Frame_LogConfList);
  resize(720, 360);
}

void TLogConfForm::FormShow() {
  if (TLinuxConfFrame* f = MainLinuxConfFrame()) f->toLinuxConf();
  TFrame_LogConfList* list = Frame_LogConfList;
  list->removeAll();
  TLogConfXML* xml = MainLinuxConf()->FromLogConf();
  TStrings names;
  xml->GetAppenders(names, lt_ports);
  for (const std::string& name : names) {
    TLogConf key;
    key.Init(lt_ports);
    key.aName = name;
    const TLogGroupData g = LogGroupOf(xml->GetLogConf(key));
    TLogConfFrame* f = list->AddGroup();
    f->SetCaption(name);
    f->spnIterations->setValue(g.iterations);
    // Raises sizeLimit, so stored sizes are held to the total while loading: with a limit of 100,
    // groups of 60 and 60 load as 60 and 40.
    f->spnSize->setValue(g.size);
    f->cmbMode->setCurrentText(Q(g.level));
    std::string lines;
    for (const std::string& c : g.comments) lines += c + "\n";
    {
      // Keeps each tick from recomputing all groups while some are still to come; refreshAll does
      // it once at the end.
      const QSignalBlocker block(f->chkLstConfPorts);
      f->SetSelectedPortComments(lines);
    }
  }
  // With no appender stored, the user still gets one group to fill in.
  if (list->ListSize() == 0) list->AddGroup();
  list->refreshAll();
}

// Goes through all groups without stopping at the first empty name, so each one is marked. Typing
// a name later restores the normal colour through the textChanged handler.
bool TLogConfForm::FormCloseQuery() {
  bool ok = true;
  for (TLogConfFrame* g : Frame_LogConfList->Loggers())
    if (g->Caption().empty()) {
      QPalette p = g->edtConfName->palette();
      p.setColor(QPalette::Base, Qt::red);
      g->edtConfName->setPalette(p);
      ok = false;
    }
  return ok;
}

void TLogConfForm::FormHide() {
  TLinuxConf* lc = MainLinuxConf();
  TLogConfXML* xml = lc->FromLogConf();
  std::vector<TLogGroupData> groups;
  for (TLogConfFrame* g : Frame_LogConfList->Loggers()) groups.push_back(g->data());
  // StoreLogGroups changes the XML in place, so the text to compare with must be taken before it.
  const std::string before = xml->xmlfs();
  StoreLogGroups(*xml, groups);
  // Nothing changed: the files stay as they are (the information file would get a new
  // time line).
  if (xml->xmlfs() == before) return;
  lc->ToLogConf();
  if (TLinuxConfFrame* f = MainLinuxConfFrame()) f->fromLinuxConf();
  if (TGWSetupData* d = MainConfigData()) d->confChange(true);
}

void TLogConfForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Guarded([this] { FormShow(); });
}

void TLogConfForm::closeEvent(QCloseEvent* event) {
  // Starts as false, so a check that does not run to its end keeps the window open.
  bool ok = false;
  Guarded([&] { ok = FormCloseQuery(); });
  if (!ok) {
    event->ignore();
    return;
  }
  Guarded([this] { FormHide(); });
  event->accept();
  // Ends the modal loop; QDialog's own close handling would call our reject again.
  QDialog::reject();
}

// Sends Escape the same way as the close button, through closeEvent with its name check and
// FormHide. Escape therefore stores the changes too; it does not discard them.
void TLogConfForm::reject() { close(); }

TLogConfForm* GetLogConfForm() { return GetForm<TLogConfForm>(); }

}  // namespace gw
