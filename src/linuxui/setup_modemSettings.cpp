#include "setup_modemSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gw_text.h"
#include "setup_Constants.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Frame.h"
#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_forms.h"
#include "setup_messages.h"
#include "setup_resources.h"
#include "setup_validColour.h"

namespace gw {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The fields of one line: "," delimited, double quotes around a field, doubled inside.
std::vector<std::string> CsvFields(const std::string& line) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        out.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        out.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

bool WholeNumber(const std::string& s) {
  return !s.empty() && s.size() <= 9 && s.find_first_not_of("0123456789") == std::string::npos;
}
}  // namespace

std::string OperatorCodeOf(const std::string& line) {
  const std::vector<std::string> f = CsvFields(line);
  return f.size() > 1 ? f[1] : std::string();
}

int ResolveOperator(std::vector<std::string>& items, const std::string& code) {
  if (code.empty()) return 0;
  for (std::size_t i = 1; i < items.size(); ++i)
    if (OperatorCodeOf(items[i]) == code) return static_cast<int>(i);
  if (!WholeNumber(code)) return 0;
  items.push_back("," + code + ",Custom");
  return static_cast<int>(items.size() - 1);
}

std::vector<std::string> OperatorItems() {
  std::vector<std::string> lines;
  LoadResourceLines("OPERATORS_CSV", "QBM", lines);
  std::erase_if(lines, [](const std::string& l) { return Trim(l).empty(); });
  lines.insert(lines.begin(), "auto");
  return lines;
}

// ---- one SIM ----

TFrame_SIM_Modem_Settings::TFrame_SIM_Modem_Settings(const QString& caption, QWidget* parent)
    : QGroupBox(caption, parent) {
  auto* form = new QFormLayout(this);
  ComboBox_Network = new QComboBox(this);
  ComboBox_Network->setObjectName("ComboBox_Network");
  for (int v = gw_mGSM_EDGE; v <= gw_mLatest; ++v)
    ComboBox_Network->addItem(Q(std::string(ModemNetworkSelectionNames[static_cast<std::size_t>(v)])), v);
  ComboBox_Network->setCurrentIndex(ComboBox_Network->findData(int(gw_mAutomatic)));
  Edit_SIM_APN = new QLineEdit(this);
  Edit_SIM_APN->setObjectName("Edit_SIM_APN");
  Edit_SIM_PIN = new QLineEdit(this);
  Edit_SIM_PIN->setObjectName("Edit_SIM_PIN");
  Edit_SIM_PIN->setEchoMode(QLineEdit::Password);
  ComboBox_Operator = new QComboBox(this);
  ComboBox_Operator->setObjectName("ComboBox_Operator");
  ComboBox_Operator->setEditable(true);
  ComboBox_Operator->setInsertPolicy(QComboBox::NoInsert);
  ComboBox_Operator->setMaxVisibleItems(16);
  ComboBox_Operator->setMinimumContentsLength(24);
  Foperators = OperatorItems();
  for (const std::string& l : Foperators) ComboBox_Operator->addItem(Q(l));
  CheckBox_QoS = new QCheckBox("Quality of Service", this);
  CheckBox_QoS->setObjectName("CheckBox_QoS");
  CheckBox_QoS->setVisible(false);
  form->addRow("Network Selection:", ComboBox_Network);
  form->addRow("APN:", Edit_SIM_APN);
  form->addRow("PIN:", Edit_SIM_PIN);
  form->addRow("Operator Selection:", ComboBox_Operator);
  connect(Edit_SIM_APN, &QLineEdit::textChanged, this, GuardSlot([this] { updateVisual(); }));
}

void TFrame_SIM_Modem_Settings::selectOperator(const std::string& code) {
  const std::size_t before = Foperators.size();
  const int i = ResolveOperator(Foperators, code);
  for (std::size_t k = before; k < Foperators.size(); ++k) ComboBox_Operator->addItem(Q(Foperators[k]));
  ComboBox_Operator->setCurrentIndex(i);
  ComboBox_Operator->setEditText(ComboBox_Operator->itemText(i));
}

void TFrame_SIM_Modem_Settings::Setdata(const TLinuxConf_ChatFile& model) {
  FData = model;
  Edit_SIM_APN->setText(Q(model.apn));
  Edit_SIM_PIN->setText(Q(model.pin));
  ComboBox_Network->setCurrentIndex(ComboBox_Network->findData(int(model.network())));
  selectOperator(model.operatorcode);
  CheckBox_QoS->setChecked(model.QoS);
  updateVisual();
}

TLinuxConf_ChatFile TFrame_SIM_Modem_Settings::data() {
  TLinuxConf_ChatFile m = FData;
  m.apn = Trim(Edit_SIM_APN->text().toStdString());
  m.pin = Trim(Edit_SIM_PIN->text().toStdString());
  // A selection that is none of the five keeps what the model held.
  if (ComboBox_Network->currentIndex() >= 0)
    m.Setnetwork(static_cast<TGWModemNetworkSelection>(ComboBox_Network->currentData().toInt()));
  const int cur = ComboBox_Operator->currentIndex();
  if (cur < 0 || ComboBox_Operator->currentText() != ComboBox_Operator->itemText(cur))
    selectOperator(Trim(ComboBox_Operator->currentText().toStdString()));
  const int sel = ComboBox_Operator->currentIndex();
  m.operatorcode = sel > 0 ? OperatorCodeOf(Foperators[std::size_t(sel)]) : std::string();
  m.QoS = CheckBox_QoS->isChecked();
  return m;
}

void TFrame_SIM_Modem_Settings::updateVisual() {
  const bool on = isEnabled();
  for (QWidget* w : std::initializer_list<QWidget*>{Edit_SIM_APN, Edit_SIM_PIN, CheckBox_QoS, ComboBox_Network,
                                                    ComboBox_Operator})
    w->setEnabled(on);
  SetValidColour(Edit_SIM_APN, !Trim(Edit_SIM_APN->text().toStdString()).empty());
  UpdateEditColour(Edit_SIM_APN);
  UpdateEditColour(Edit_SIM_PIN);
}

// ---- the modem ----

TFrame_Modem_settings2::TFrame_Modem_settings2(QWidget* parent) : QWidget(parent) {
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(0, 0, 0, 0);
  CheckBox_GPRSModem_enable = new QCheckBox("4G/3G/GPRS modem enabled (ppp0)", this);
  CheckBox_GPRSModem_enable->setObjectName("CheckBox_GPRSModem_enable");
  top->addWidget(CheckBox_GPRSModem_enable);
  auto* sims = new QHBoxLayout();
  Frame_SIM_Modem_Settings1 = new TFrame_SIM_Modem_Settings("SIM1", this);
  Frame_SIM_Modem_Settings1->setObjectName("Frame_SIM_Modem_Settings1");
  Frame_SIM_Modem_Settings2 = new TFrame_SIM_Modem_Settings("SIM2", this);
  Frame_SIM_Modem_Settings2->setObjectName("Frame_SIM_Modem_Settings2");
  sims->addWidget(Frame_SIM_Modem_Settings1);
  sims->addWidget(Frame_SIM_Modem_Settings2);
  top->addLayout(sims);
  Panel_UpAddr = new QWidget(this);
  Panel_UpAddr->setObjectName("Panel_UpAddr");
  auto* up = new QHBoxLayout(Panel_UpAddr);
  up->addWidget(new QLabel("Status object up addr.:", Panel_UpAddr));
  Edit_GPRSModem_UpAddr = new QLineEdit(Panel_UpAddr);
  Edit_GPRSModem_UpAddr->setObjectName("Edit_GPRSModem_UpAddr");
  up->addWidget(Edit_GPRSModem_UpAddr);
  top->addWidget(Panel_UpAddr);
  Panel_UpAddr->setVisible(false);
  connect(CheckBox_GPRSModem_enable, &QCheckBox::clicked, this, GuardSlot([this] { updateVisual(); }));
}

void TFrame_Modem_settings2::Setsim(int index, const TLinuxConf_ChatFile& model) {
  (index == 0 ? Frame_SIM_Modem_Settings1 : Frame_SIM_Modem_Settings2)->Setdata(model);
}

TLinuxConf_ChatFile TFrame_Modem_settings2::sim(int index) {
  return (index == 0 ? Frame_SIM_Modem_Settings1 : Frame_SIM_Modem_Settings2)->data();
}

void TFrame_Modem_settings2::updateVisual() {
  const bool on = CheckBox_GPRSModem_enable->isChecked();
  Frame_SIM_Modem_Settings1->setEnabled(on);
  Frame_SIM_Modem_Settings2->setEnabled(on && Fsim2Enabled);
  Frame_SIM_Modem_Settings1->updateVisual();
  Frame_SIM_Modem_Settings2->updateVisual();
}

// ---- the dialog ----

TForm_QBM_Modem_Settings::TForm_QBM_Modem_Settings(QWidget* parent) : QDialog(parent) {
  setObjectName("Form_QBM_Modem_Settings");
  setWindowTitle("Modem Settings");
  auto* top = new QVBoxLayout(this);
  Frame_Modem_settings21 = new TFrame_Modem_settings2(this);
  Frame_Modem_settings21->setObjectName("Frame_Modem_settings21");
  top->addWidget(Frame_Modem_settings21);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  Button_OK = new QPushButton("OK", this);
  Button_OK->setObjectName("Button_OK");
  Button_OK->setDefault(true);
  Button_Cancel = new QPushButton("Cancel", this);
  Button_Cancel->setObjectName("Button_Cancel");
  buttons->addWidget(Button_OK);
  buttons->addWidget(Button_Cancel);
  top->addLayout(buttons);
  connect(Button_OK, &QPushButton::clicked, this, GuardSlot([this] { Button_OKClick(); }));
  connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm_QBM_Modem_Settings::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Guarded([this] { FormShow(); });
}

void TForm_QBM_Modem_Settings::FormShow() {
  if (TLinuxConfFrame* f = MainLinuxConfFrame()) f->toLinuxConf();
  TGWSetupData* d = MainConfigData();
  TLinuxConf& lc = d->LinuxConf();
  TFrame_Modem_settings2* fr = Frame_Modem_settings21;
  fr->Setsim(0, *lc.chatfiles(0));
  fr->Setsim(1, *lc.chatfiles(1));
  fr->CheckBox_GPRSModem_enable->setChecked(d->GeneralConf->GPRSModem_enabled);
  FupAddrShown = std::to_string(d->GeneralConf->GPRSModem_upAddr);
  fr->Edit_GPRSModem_UpAddr->setText(Q(FupAddrShown));
  fr->Setsim2Enabled(d->gwVersion2() != svVUV);
  fr->updateVisual();
}

void TForm_QBM_Modem_Settings::Button_OKClick() {
  TGWSetupData* d = MainConfigData();
  TLinuxConf& lc = d->LinuxConf();
  TFrame_Modem_settings2* fr = Frame_Modem_settings21;
  const bool enabled = fr->CheckBox_GPRSModem_enable->isChecked();
  TLinuxConf_ChatFile s1 = *lc.chatfiles(0);
  TLinuxConf_ChatFile s2 = *lc.chatfiles(1);
  if (enabled) {
    s1 = fr->sim(0);
    s2 = fr->sim(1);
  } else if ((!s1.apn.empty() || !s2.apn.empty()) &&
             Confirm("The modem is switched off. Clear the APNs of both SIMs as well? Their chat scripts and SIM "
                     "files are then emptied.",
                     "Modem Settings", mtConfirmation, mbYesNo, mbNo) == mbYes) {
    s1.apn.clear();
    s2.apn.clear();
  }
  try {
    s1.CheckValues(1);
    s2.CheckValues(2);
  } catch (const EChatValueError& e) {
    ShowMessage(e.what(), "Error", mtError);
    return;
  }
  // The address is only written when the user changed it.
  std::int32_t upAddr = d->GeneralConf->GPRSModem_upAddr;
  const std::string upText = Trim(fr->Edit_GPRSModem_UpAddr->text().toStdString());
  if (upText != FupAddrShown && !TryStrToInt(upText, upAddr)) {
    ShowMessage("\"" + upText + "\" is no status object address.", "Error", mtError);
    return;
  }
  d->GeneralConf->GPRSModem_upAddr = upAddr;
  d->GeneralConf->GPRSModem_enabled = enabled;
  *lc.chatfiles(0) = s1;
  *lc.chatfiles(1) = s2;
  lc.fromChatFiles();
  lc.toIPtablesFile();
  if (TLinuxConfFrame* f = MainLinuxConfFrame()) f->fromLinuxConf();
  d->confChange(true);
  accept();
}

TForm_QBM_Modem_Settings* GetForm_QBM_Modem_Settings() { return GetForm<TForm_QBM_Modem_Settings>(); }

}  // namespace gw
