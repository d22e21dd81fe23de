/*
 * Asks which interface should take over the ports of one about to be deleted, and rewrites the
 * port list once the user agrees. The caller hands over the interface name and two list pointers
 * before showing the dialog; FormShow reads them afresh on each showing and rebuilds the texts and
 * choices. OK passes the trimmed choice to ReplaceInterface, which works on the caller's own list,
 * while Cancel closes the dialog and leaves that list as it was.
 */
#include "setup_Form_ReplaceIF.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "gw_text.h"
#include "setup_forms.h"
#include "setup_netSettingsRules.h"

namespace gw {

TForm_ReplaceIF::TForm_ReplaceIF(QWidget* parent) : QDialog(parent) {
  setObjectName("Form_ReplaceIF");
  auto* l = new QVBoxLayout(this);
  Label_C1 = new QLabel("Interface %s is used by port(s):", this);
  Label_C1->setObjectName("Label_C1");
  Label_portList = new QLabel("None", this);
  Label_portList->setObjectName("Label_portList");
  Label_portList->setWordWrap(true);
  Label_C2 = new QLabel("Replace with Interface:", this);
  Label_C2->setObjectName("Label_C2");
  ComboBox_Interface = new QComboBox(this);
  ComboBox_Interface->setObjectName("ComboBox_Interface");
  ComboBox_Interface->setEditable(true);
  Button_Cancel = new QPushButton("Cancel", this);
  Button_Cancel->setObjectName("Button_Cancel");
  Button_OK = new QPushButton("OK", this);
  Button_OK->setObjectName("Button_OK");
  Button_OK->setDefault(true);
  l->addWidget(Label_C1);
  l->addWidget(Label_portList);
  l->addWidget(Label_C2);
  l->addWidget(ComboBox_Interface);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(Button_Cancel);
  buttons->addWidget(Button_OK);
  l->addLayout(buttons);
  setMinimumSize(270, 125);
  setMaximumSize(350, 200);
  connect(Button_OK, &QPushButton::clicked, this, GuardSlot([this] { Button_OKClick(); }));
  connect(Button_Cancel, &QPushButton::clicked, this, GuardSlot([this] { reject(); }));
}

void TForm_ReplaceIF::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored; refilling the dialog then would throw away what the user has typed or picked.
  if (!event->spontaneous()) Guarded([this] { FormShow(); });
}

void TForm_ReplaceIF::FormShow() {
  const QString name = QString::fromStdString(Fifname);
  setWindowTitle("Replace " + name);
  Label_C1->setText(QString("Interface %1 is used by port(s):").arg(name));
  Label_portList->setText(FIFPortList ? QString::fromStdString(UsedPorts(*FIFPortList, Fifname)) : QString("None"));
  ComboBox_Interface->clear();
  if (FallInterfaces)
    for (const std::string& n : *FallInterfaces)
      if (n != Fifname) ComboBox_Interface->addItem(QString::fromStdString(n));
  // The box is editable, so this text is set even when the list holds no such entry.
  ComboBox_Interface->setCurrentText("eth0");
  adjustSize();
}

void TForm_ReplaceIF::Button_OKClick() {
  const std::string target = Trim(ComboBox_Interface->currentText().toStdString());
  // Ports without an interface name would lose their network: an empty choice is no choice.
  if (target.empty()) return;
  // Without a port list there is nothing to rewrite, yet OK still closes the dialog as accepted.
  if (FIFPortList) ReplaceInterface(*FIFPortList, Fifname, target);
  accept();
}

TForm_ReplaceIF* GetForm_ReplaceIF() { return GetForm<TForm_ReplaceIF>(); }

}  // namespace gw
