#include "setup_launcher.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "setup_Constants.h"
#include "setup_MainAccess.h"
#include "setup_about.h"
#include "setup_fileDialogs.h"
#include "setup_forms.h"
#include "setup_main.h"
#include "setup_messages.h"
#include "setup_orderCodeHelp.h"
#include "setup_productConfSettings.h"
#include "setup_validColour.h"

namespace gw {

const std::vector<TLauncherKind>& TLauncherForm::Kinds() {
  static const std::vector<TLauncherKind> kinds = {
      {"QB5/ZRK", "QB5", svQB5},   {"VU6", "VU6", svVU6},    {"VU6e", "", svVU6e},   {"ZRK-A", "ZRK-A", svZRK_A},
      {"ZRK II", "ZRK-A", svZRK_A}, {"ZRK-XA", "ZRK-XA", svZRK_XA}, {"QBM-C", "QBM-C", svQBMC}, {"QBM", "QBM", svQBM},
      {"QB7", "QB7", svQB7},       {"VUV", "", svVUV},       {"HLG", "", svHLG},
  };
  return kinds;
}

TLauncherForm::TLauncherForm(QWidget* parent) : QWidget(parent) {
  setObjectName("TLauncherForm");
  setWindowTitle(kApplicationTitle);
  setAcceptDrops(true);
  auto* top = new QVBoxLayout(this);

  auto* kinds = new QGroupBox("Device kind", this);
  kinds->setObjectName("GroupBox_Kinds");
  auto* grid = new QGridLayout(kinds);
  const auto& all = Kinds();
  for (std::size_t i = 0; i < all.size(); ++i) {
    auto* b = new QPushButton(all[i].caption, kinds);
    b->setObjectName(QString("Button_Kind%1").arg(i));
    b->setMinimumWidth(100);
    connect(b, &QPushButton::clicked, this, GuardSlot([this, i] { KindClick(i); }));
    grid->addWidget(b, int(i / 4), int(i % 4));
  }
  top->addWidget(kinds);

  auto* order = new QGroupBox("Order code", this);
  order->setObjectName("GroupBox_OrderCode");
  auto* ol = new QVBoxLayout(order);
  auto* row = new QHBoxLayout;
  FOrderCode = new QLineEdit(order);
  FOrderCode->setObjectName("Edit_OrderCode");
  FOrderCode->setPlaceholderText("HLK-CL-S4-N");
  FOrderCode->setMinimumWidth(260);
  connect(FOrderCode, &QLineEdit::textChanged, this, GuardSlot([this](const QString&) { OrderCodeChange(); }));
  connect(FOrderCode, &QLineEdit::returnPressed, this, GuardSlot([this] { NewClick(); }));
  FNew = new QPushButton("New", order);
  FNew->setObjectName("Button_New");
  connect(FNew, &QPushButton::clicked, this, GuardSlot([this] { NewClick(); }));
  row->addWidget(FOrderCode, 1);
  row->addWidget(FNew);
  ol->addLayout(row);
  // The help of the next field can be long: it scrolls instead of pushing the window.
  FOrderHint = new QPlainTextEdit(order);
  FOrderHint->setObjectName("Memo_OrderHint");
  FOrderHint->setReadOnly(true);
  FOrderHint->setFrameShape(QFrame::NoFrame);
  FOrderHint->setFixedHeight(FOrderHint->fontMetrics().lineSpacing() * 6 + 8);
  ol->addWidget(FOrderHint);
  top->addWidget(order);

  auto* bottom = new QHBoxLayout;
  auto* open = new QPushButton("Open Configuration", this);
  open->setObjectName("Button_Open");
  connect(open, &QPushButton::clicked, this, GuardSlot([this] { OpenClick(); }));
  auto* about = new QPushButton("About...", this);
  about->setObjectName("Button_About");
  connect(about, &QPushButton::clicked, this, GuardSlot([this] { AboutClick(); }));
  bottom->addWidget(open);
  bottom->addStretch();
  bottom->addWidget(about);
  top->addLayout(bottom);
  auto* drop = new QLabel("Configuration files dropped here are opened.", this);
  drop->setObjectName("Label_Drop");
  top->addWidget(drop);
  OrderCodeChange();
}

void TLauncherForm::OrderCodeChange() {
  const std::string typed = FOrderCode->text().trimmed().toStdString();
  TProductConfSettings p;
  p.SetCode(typed);
  const bool valid = p.isValidCode();
  // Nothing typed is no mistake yet.
  SetValidColour(FOrderCode, valid || typed.empty());
  FNew->setEnabled(valid);
  std::string hint = typed.empty() ? OrderCodeExamples("") : OrderCodeExamples(typed);
  for (std::size_t pos; (pos = hint.find("\r\n")) != std::string::npos;) hint.replace(pos, 2, "\n");
  FOrderHint->setPlainText(QString::fromStdString(hint));
}

bool TLauncherForm::ReleaseMainForm() {
  TMainform_qb5* m = MainConfigForm();
  if (!m->isVisible()) return m->CloseQuery();
  return m->close();
}

void TLauncherForm::ShowMainForm() {
  TMainform_qb5* m = MainConfigForm();
  ShowModeless(*m);
}

void TLauncherForm::KindClick(std::size_t kind) {
  const TLauncherKind& k = Kinds().at(kind);
  if (!*k.code) {
    ShowMessage(std::string("Please type the order code of the ") + k.caption +
                    " device into the order-code field and press \"New\".",
                k.caption, mtInformation);
    FOrderCode->setFocus();
    return;
  }
  if (!ReleaseMainForm()) return;
  if (MainConfigForm()->SetProductCode(k.code)) ShowMainForm();
}

void TLauncherForm::NewClick() {
  const std::string code = FOrderCode->text().trimmed().toStdString();
  TProductConfSettings p;
  p.SetCode(code);
  if (!p.isValidCode()) {
    ShowMessage("\"" + code + "\" is not a valid order code.", "Order code", mtError);
    return;
  }
  if (!ReleaseMainForm()) return;
  if (MainConfigForm()->SetProductCode(code)) ShowMainForm();
}

void TLauncherForm::OpenClick() {
  TFileDialogRequest r;
  r.title = "Open Configuration";
  r.filter = std::string(SaveTypeFilters[gw_fileCSV]) + "|" + std::string(SaveTypeFilters[gw_fileBIN]) + "|" +
             std::string(SaveTypeFilters[gw_fileAny]);
  const std::string name = AskFileName(r, this);
  if (!name.empty()) OpenFile(name);
}

bool TLauncherForm::OpenFile(const std::string& fileName) {
  if (!ReleaseMainForm()) return false;
  const std::string typed = FOrderCode->text().trimmed().toStdString();
  if (!MainConfigForm()->OpenFile(fileName, typed)) return false;
  ShowMainForm();
  return true;
}

void TLauncherForm::AboutClick() { ShowModal(*GetAboutBox()); }

void TLauncherForm::closeEvent(QCloseEvent* e) {
  bool ok = true;
  Guarded([&] {
    if (MainConfigFormMade()) {
      TMainform_qb5* m = MainConfigForm();
      ok = m->isVisible() ? m->close() : m->CloseQuery();
    }
  });
  if (ok)
    e->accept();
  else
    e->ignore();
}

void TLauncherForm::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void TLauncherForm::dropEvent(QDropEvent* e) {
  const auto urls = e->mimeData()->urls();
  Guarded([&] {
    for (const QUrl& u : urls)
      if (u.isLocalFile()) {
        OpenFile(u.toLocalFile().toStdString());
        break;
      }
  });
}

}  // namespace gw
