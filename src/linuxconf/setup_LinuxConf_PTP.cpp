#include "setup_LinuxConf_PTP.h"

namespace gw {

TLinuxConf_PTP::TLinuxConf_PTP()
    : Fptp4lF(std::make_unique<TPTP4LFormat>()), Fptp4lC(std::make_unique<TPTP4LConf>()) {
  file_ptp4l_conf = AddConfFile("etc\\ptp4l.d\\ptp4l.0.cfg", "");
}

TLinuxConf_PTP::~TLinuxConf_PTP() { delete file_ptp4l_conf; }

TLinuxConfFile* TLinuxConf_PTP::Getconf() {
  file_ptp4l_conf->SetLinuxPath("etc\\ptp4l.d\\ptp4l." + Fptp4lC->id() + ".cfg");
  return file_ptp4l_conf;
}

void TLinuxConf_PTP::fromData() {
  Fptp4lC->ToConf(*Fptp4lF);
  TStrings lines;
  Fptp4lF->GetStrings(lines);
  file_ptp4l_conf->Setdata(lines);
}

void TLinuxConf_PTP::toData() {
  Fptp4lF->SetStrings(file_ptp4l_conf->data());
  Fptp4lC->FromConf(*Fptp4lF);
}

std::unique_ptr<TLinuxConf_PTP> TLinuxConf_PTP::Clone() const {
  auto c = std::make_unique<TLinuxConf_PTP>();
  c->Fptp4lF->CopyConf(*Fptp4lF);
  c->Fptp4lC->CopySettings(*Fptp4lC);
  return c;
}

TLinuxConf_Manual_PTP::TLinuxConf_Manual_PTP() {
  file_manual_ptp4l = AddConfFile("etc\\ptp4l.d\\ptp4l.cfg", "");
  file_manual_phc2sys = AddConfFile("etc\\ptp4l.d\\phc2sys.cfg", "");
  file_manual_cliopt = AddConfFile("etc\\ptp4l.d\\cliopt", "");
  loadDefaults();
}

TLinuxConf_Manual_PTP::~TLinuxConf_Manual_PTP() {
  delete file_manual_ptp4l;
  delete file_manual_phc2sys;
  delete file_manual_cliopt;
}

void TLinuxConf_Manual_PTP::loadDefaults() {
  LoadFileDefaults(file_manual_ptp4l);
  LoadFileDefaults(file_manual_phc2sys);
  LoadFileDefaults(file_manual_cliopt);
}

bool TLinuxConf_Manual_PTP::enabled() const {
  return !file_manual_ptp4l->data().empty() || !file_manual_phc2sys->data().empty() ||
         !file_manual_cliopt->data().empty();
}

TLinuxConf_PTP_List::TLinuxConf_PTP_List() : FManualPTP(std::make_unique<TLinuxConf_Manual_PTP>()) {
  loadDefaults();
}

TLinuxConf_PTP_List::~TLinuxConf_PTP_List() {
  FManualPTP.reset();
  FItems.clear();
}

bool TLinuxConf_PTP_List::enabled() const { return !FItems.empty() || FManualPTP->enabled(); }

void TLinuxConf_PTP_List::loadDefaults() {
  FItems.clear();
  FManualPTP->loadDefaults();
}

TLinuxConf_PTP* TLinuxConf_PTP_List::AddPTP(const std::string& id) {
  // Past the tenth, every instance would be numbered -1 and share one file and socket.
  if (Count() >= MaxInstances)
    throw EPTPListError("PTP instance " + std::to_string(Count() + 1) + " refused: the device runs at most " +
                        std::to_string(MaxInstances) + " ptp4l instances");
  auto p = std::make_unique<TLinuxConf_PTP>();
  p->ptp4l().Setid(id);
  FItems.push_back(std::move(p));
  return FItems.back().get();
}

void TLinuxConf_PTP_List::Delete(int i) { FItems.erase(FItems.begin() + i); }

void TLinuxConf_PTP_List::DropWithoutInterfaces() {
  for (int i = Count() - 1; i >= 0; --i)
    if (Items(i)->ptp4l().eth().empty()) Delete(i);
}

void TLinuxConf_PTP_List::fromData() {
  DropWithoutInterfaces();
  for (int i = 0; i < Count(); ++i) {
    Items(i)->ptp4l().Setid(std::to_string(i));
    Items(i)->fromData();
    // The file is written under its new number.
    Items(i)->Getconf();
  }
}

void TLinuxConf_PTP_List::toData() {
  for (int i = 0; i < Count(); ++i) {
    Items(i)->ptp4l().Setid(std::to_string(i));
    Items(i)->toData();
  }
  DropWithoutInterfaces();
}

void TLinuxConf_PTP_List::CopyFiles(const TLinuxConf_PTP_List& src) {
  FItems.clear();
  FManualPTP->file_manual_ptp4l->Setdata(src.FManualPTP->file_manual_ptp4l->data());
  FManualPTP->file_manual_phc2sys->Setdata(src.FManualPTP->file_manual_phc2sys->data());
  FManualPTP->file_manual_cliopt->Setdata(src.FManualPTP->file_manual_cliopt->data());
  for (const auto& s : src.FItems) AddPTP("0")->file()->Setdata(s->file()->data());
}

}  // namespace gw
