/*
 * Loads the network settings into the embedded frame when the dialog is shown and, on OK, carries
 * them back to the shared Linux configuration and the setup data. Both directions go through the
 * configuration's network model: showing rebuilds it and fills the frame from it, and OK stores
 * the frame into it before the configuration files are produced. The NAT flag and the firewall
 * mode travel beside that model, so they are copied separately each way. Cancel rebuilds the model
 * and closes.
 */
#include "setup_NetworkSettings_Form.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "gw_error.h"
#include "gw_text.h"
#include "setup_Frame_InterfaceConfig.h"
#include "setup_IntegerRange.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Frame.h"
#include "setup_LinuxConf_L2TP.h"
#include "setup_LinuxConf_Net.h"
#include "setup_LinuxConf_SNMP.h"
#include "setup_MainAccess.h"
#include "setup_NetSettings_Frame.h"
#include "setup_data.h"
#include "setup_data_port.h"
#include "setup_forms.h"
#include "setup_general.h"
#include "setup_generalConf.h"
#include "setup_messages.h"

namespace gw {

namespace {

std::string NoBlanks(std::string s) {
  std::erase_if(s, [](char c) { return c == ' ' || c == '\t'; });
  return s;
}

void Refuse(const std::string& what) { ShowMessage(what, "Error", mtError); }

}  // namespace

TNetworkSettingsForm::TNetworkSettingsForm(QWidget* parent) : QDialog(parent) {
  setObjectName("NetworkSettingsForm");
  setWindowTitle("TCP/IP Settings");
  auto* l = new QVBoxLayout(this);
  NetSettingsFrame1 = new TNetSettingsFrame(this);
  NetSettingsFrame1->setObjectName("NetSettingsFrame1");
  l->addWidget(NetSettingsFrame1, 1);
  PanelX = new QWidget(this);
  PanelX->setObjectName("PanelX");
  auto* b = new QHBoxLayout(PanelX);
  b->setContentsMargins(0, 0, 0, 0);
  Button1 = new QPushButton("OK", PanelX);
  Button1->setObjectName("Button1");
  Button1->setDefault(true);
  Button_Cancel = new QPushButton("Cancel", PanelX);
  Button_Cancel->setObjectName("Button_Cancel");
  b->addStretch(1);
  b->addWidget(Button1);
  b->addWidget(Button_Cancel);
  l->addWidget(PanelX);
  setMinimumSize(310, 300);
  resize(560, 648);
  connect(Button1, &QPushButton::clicked, this, GuardSlot([this] { Button1Click(); }));
  connect(Button_Cancel, &QPushButton::clicked, this, GuardSlot([this] { Button_CancelClick(); }));
}

void TNetworkSettingsForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored; loading again then would overwrite what the user has typed.
  if (!event->spontaneous()) Guarded([this] { FormShow(); });
}

void TNetworkSettingsForm::FormShow() {
  // The main frame stores its controls first, so the network model below is built from the current
  // state.
  if (TLinuxConfFrame* f = MainLinuxConfFrame()) f->toLinuxConf();
  TLinuxConf* lc = MainLinuxConf();
  TGWSetupData* d = MainConfigData();
  if (!lc) return;
  lc->toNetwork1();
  TLinuxConf_Network1* net = lc->network1();
  NetSettingsFrame1->SetifUseList(d ? d->getIFNamePortNrPairs() : std::string());
  // Up to setup version 3 the general configuration overrides the first Ethernet interface and the
  // gateway. A value that fails its check leaves the model's own value in place.
  if (d && d->GeneralConf && d->GeneralConf->setupVer() <= 3 && net->eth().Count() > 0) {
    TLinuxConf_Network_ethX* e = net->eth().Items(0);
    // Only what the interface can carry: a mask of 0 would drop its address line.
    if (const std::string ip = NoBlanks(d->GeneralConf->IpAddress); IsValidIPv4(ip)) e->ipAddr = ip;
    if (const std::uint8_t m = d->GeneralConf->netMaskBitCount; m >= 1 && m <= 32) e->mask = m;
    const std::string g = NoBlanks(d->GeneralConf->GWIpAddress());
    // An empty gateway passes too and clears the one in the model.
    if (g.empty() || IsValidGatewayText(g)) net->Setgwip(g);
  }
  NetSettingsFrame1->initFrame();
  NetSettingsFrame1->CheckBox_enableNAT->setChecked(lc->enableNAT);
  const TLinuxConfFileMode mode = lc->file_S39iptables ? lc->file_S39iptables->mode() : lcm_Manual;
  // A semi-automatic file shows no mode checked.
  for (QRadioButton* r : {NetSettingsFrame1->RadioButton_FW_Automatic, NetSettingsFrame1->RadioButton_FW_Manual,
                          NetSettingsFrame1->RadioButton_FW_OFF}) {
    // Qt keeps the checked button of an exclusive group checked, so exclusivity is lifted while
    // clearing; otherwise the previous mode would survive.
    r->setAutoExclusive(false);
    r->setChecked(false);
    r->setAutoExclusive(true);
  }
  if (mode == lcm_FullAutomatic) NetSettingsFrame1->RadioButton_FW_Automatic->setChecked(true);
  if (mode == lcm_Manual) NetSettingsFrame1->RadioButton_FW_Manual->setChecked(true);
  if (mode == lcm_FullAutomaticOFF) NetSettingsFrame1->RadioButton_FW_OFF->setChecked(true);
  // setChecked does not emit clicked, so the handler is called directly for the mode just set.
  NetSettingsFrame1->RadioButton_FW_AutomaticClick();
  NetSettingsFrame1->SetlinuxConfNet(net);
}

// Every refusal returns before accept(), which keeps the dialog open with the user's input.
void TNetworkSettingsForm::Button1Click() {
  TLinuxConf* lc = MainLinuxConf();
  TGWSetupData* d = MainConfigData();
  if (!lc) return;
  // Routes, hosts, NAT pairs and manager lists end up in device scripts: what is marked
  // invalid is not stored.
  if (const std::string bad = NetSettingsFrame1->FirstInvalidField(); !bad.empty()) {
    Refuse(bad + " is not valid.");
    return;
  }
  TLinuxConf_Network1* net = nullptr;
  // The controls are written into the model before it is checked, so a refusal here can leave
  // changed values in it; the configuration files are not touched yet.
  try {
    net = NetSettingsFrame1->linuxConfNet();
    net->checkBeforeWrite();
  } catch (const Error& e) {
    Refuse(e.what());
    return;
  }
  if (!net) return;
  lc->enableNAT = NetSettingsFrame1->CheckBox_enableNAT->isChecked();
  if (lc->file_S39iptables) {
    TLinuxConfFileMode m = lcm_Manual;
    if (NetSettingsFrame1->RadioButton_FW_Automatic->isChecked()) m = lcm_FullAutomatic;
    else if (NetSettingsFrame1->RadioButton_FW_OFF->isChecked()) m = lcm_FullAutomaticOFF;
    lc->file_S39iptables->Setmode(m);
  }
  // The NAT flag and firewall mode are already set when the files are produced, and the main frame
  // is refreshed last so it shows the result.
  lc->fromNetwork1();
  lc->snmp()->toFile();
  lc->toIPtablesFile();
  lc->l2tp()->fromData();
  lc->genFileZXT();
  if (TLinuxConfFrame* f = MainLinuxConfFrame()) f->fromLinuxConf();
  if (d) {
    // Port numbers count from 1 and GetPrt from 0: a range covering 1 to 3 names the ports at
    // indexes 0, 1 and 2. Numbers beyond the port count are skipped, ports in no range keep their
    // name, and for a port listed twice the later entry wins.
    for (const auto& [name, range] : NetSettingsFrame1->useList()) {
      const TIntegerRange r(range);
      for (std::int64_t k = 0; k < r.Count(); ++k) {
        const std::int32_t n = r.Getnumber(static_cast<std::int32_t>(k));
        if (n >= 1 && n <= d->PortCount()) d->GetPrt(n - 1)->ifname = name;
      }
    }
    if (d->GeneralConf && net->eth().Count() > 0) {
      d->GeneralConf->IpAddress = net->eth().Items(0)->ipAddr;
      d->GeneralConf->SetGWIpAddress(net->gwip());
      // A dotted mask counts as the prefix it means.
      const auto& pages = NetSettingsFrame1->eth().items();
      const std::int32_t m = pages.empty() ? 24 : pages.front()->Edit_Mask->prefix(24);
      // Clamping comes before the narrowing to eight bits, where 300 would otherwise wrap to 44
      // instead of becoming 32.
      d->GeneralConf->netMaskBitCount = static_cast<std::uint8_t>(std::clamp(m, 0, 32));
    }
    d->confChange(true);
  }
  accept();
}

void TNetworkSettingsForm::Button_CancelClick() {
  // Rebuilding the model drops values left in it by a refused OK or by the overrides applied on
  // showing.
  if (TLinuxConf* lc = MainLinuxConf()) lc->toNetwork1();
  reject();
}

TNetworkSettingsForm* GetNetworkSettingsForm() { return GetForm<TNetworkSettingsForm>(); }

}  // namespace gw
