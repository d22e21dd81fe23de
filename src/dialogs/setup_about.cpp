#include "setup_about.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "AppParamsConfig.h"
#include "setup_forms.h"

namespace gw {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName("TAboutBox");
  setWindowTitle("About");
  auto* top = new QVBoxLayout(this);
  FPanel1 = new QFrame(this);
  FPanel1->setObjectName("Panel1");
  FPanel1->setFrameShape(QFrame::StyledPanel);
  auto* panel = new QHBoxLayout(FPanel1);
  FProgramIcon = new QLabel(FPanel1);
  FProgramIcon->setObjectName("ProgramIcon");
  FProgramIcon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));
  FProgramIcon->setAlignment(Qt::AlignTop);
  panel->addWidget(FProgramIcon);
  auto* texts = new QVBoxLayout;
  FProductName = new QLabel("Vanko devices configuration software", FPanel1);
  FProductName->setObjectName("ProductName");
  QFont f = FProductName->font();
  f.setBold(true);
  FProductName->setFont(f);
  FVersion = new QLabel(FPanel1);
  FVersion->setObjectName("Version");
  FComments = new QLabel("Vanko GW's configurator for Linux", FPanel1);
  FComments->setObjectName("Comments");
  texts->addWidget(FProductName);
  texts->addWidget(FVersion);
  texts->addWidget(FComments);
  texts->addStretch();
  panel->addLayout(texts);
  top->addWidget(FPanel1);
  FOKButton = new QPushButton("OK", this);
  FOKButton->setObjectName("OKButton");
  FOKButton->setDefault(true);
  connect(FOKButton, &QPushButton::clicked, this, &QDialog::accept);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(FOKButton);
  row->addStretch();
  top->addLayout(row);
  FormCreate();
}

void TAboutBox::FormCreate() {
  const TSettings& s = TSettings::Instance();
  FVersion->setText(QString::fromStdString(s.FileVersion() + "  (" + s.FilePlatform() + ")"));
}

void TAboutBox::keyPressEvent(QKeyEvent* e) {
  // Escape closes with OK, as the button does.
  if (e->key() == Qt::Key_Escape) {
    accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

const char* const ThelpForm::kHintLines[] = {
    "Tips:",
    "",
    "Copying and Pasting is achieved through Ctrl and Shift Keys.",
    "Shift + Left Click on a Object's value will copy it and Ctrl + Left Click",
    "will Paste it to another Object. Copying and Pasting is allowed only on",
    "indentical parameters, for example Copying some Object's SubTypeUp",
    "to another Object's SubTypeUp will succeed, but Copying some",
    "Object's SubTypeUp to another Object's SubTypeDown will fail.",
    "",
    "The small red triangle on some cells means there is a hint there, if you",
    "pause your mouse cursor on it for few seconds, the hint is displayed.",
    nullptr,
};

ThelpForm::ThelpForm(QWidget* parent) : QDialog(parent) {
  setObjectName("ThelpForm");
  setWindowTitle("General Hints");
  setModal(false);
  auto* top = new QVBoxLayout(this);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  QStringList lines;
  for (const char* const* l = kHintLines; *l; ++l) lines << QString::fromUtf8(*l);
  Memo1->setPlainText(lines.join('\n'));
  top->addWidget(Memo1);
  const QFontMetrics fm(Memo1->font());
  resize(fm.horizontalAdvance(lines[3]) + 60, fm.lineSpacing() * (lines.size() + 2) + 40);
}

void ThelpForm::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QDialog::keyPressEvent(e);
}

TconfLoadErrorForm::TconfLoadErrorForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TconfLoadErrorForm");
  setWindowTitle("Errors Captured During Reading");
  setModal(false);
  auto* top = new QVBoxLayout(this);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  top->addWidget(Memo1);
  Button1 = new QPushButton("OK", this);
  Button1->setObjectName("Button1");
  connect(Button1, &QPushButton::clicked, this, GuardSlot([this] { Button1Click(); }));
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(Button1);
  top->addLayout(row);
  resize(600, 360);
}

void TconfLoadErrorForm::Button1Click() { hide(); }

void TconfLoadErrorForm::StartReading(const std::string& fileName) {
  hide();
  Memo1->clear();
  Memo1->appendPlainText(QString::fromStdString(fileName));
}

void TconfLoadErrorForm::AddError(const std::string& line) {
  Memo1->appendPlainText(QString::fromStdString(line));
  ShowModeless(*this);
}

void TconfLoadErrorForm::AddWarning(const std::string& line) {
  Memo1->appendPlainText(QString::fromStdString("WARNING: " + line));
  ShowModeless(*this);
}

void TconfLoadErrorForm::AddInfo(const std::string& line) {
  Memo1->appendPlainText(QString::fromStdString("INFO: " + line));
}

std::string TconfLoadErrorForm::Text() const { return Memo1->toPlainText().toStdString(); }

TAboutBox* GetAboutBox() { return GetForm<TAboutBox>(); }
ThelpForm* GetHelpForm() { return GetForm<ThelpForm>(); }
TconfLoadErrorForm* GetConfLoadErrorForm() { return GetForm<TconfLoadErrorForm>(); }

}  // namespace gw
