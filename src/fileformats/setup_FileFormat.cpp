#include "setup_FileFormat.h"

#include <algorithm>
#include <set>

#include "AppParamsConfig.h"
#include "iec61850_dataList.h"
#include "iec61850_filter.h"
#include "setup_LinuxConf.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_general.h"
#include "gw_text.h"
#include "setup_LinuxConf_encoding.h"
#include "setup_productConfSettings.h"

namespace gw {

TFileFormatEventsI::TFileFormatEventsI()
    : FtffeventsBase(std::make_unique<TFileFormatEvents>()), Ftffevents(FtffeventsBase.get()) {}

TFileFormatEventsI::~TFileFormatEventsI() = default;

void TFileFormatEventsI::DoBeforeLoad() {
  BeforeLoad();
  if (const auto& e = Ftffevents->onBeforeLoadF()) e(this);
}

void TFileFormatEventsI::DoBeforeSave() {
  BeforeSave();
  if (const auto& e = Ftffevents->onBeforeSaveF()) e(this);
}

void TFileFormatEventsI::DoFinishLoad() {
  FinishLoad();
  if (const auto& e = Ftffevents->onFinishLoadF()) e(this);
}

void TFileFormatEventsI::DoFinishSave() {
  FinishSave();
  if (const auto& e = Ftffevents->onFinishSaveF()) e(this);
}

std::string UnencodableIn(std::string_view utf8) {
  // Most names are ASCII, which every code page here holds.
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return {};
  return TEncoding::ANSI().FirstUnencodable(utf8);
}

TFileFormat::TFileFormat() : saveTyp(std::make_unique<TProductConfSettings>()) {
  FTempReadWriteFolder = TSettings::Instance().TempRWFolder();
}

TFileFormat::~TFileFormat() = default;

TDateTime TFileFormat::GetSaveDate() const { return FUseDate != 0 ? FUseDate : NowLocalDateTime(); }

bool TFileFormat::LoadInfo(const std::string& /*fileName*/) { return false; }

bool TFileFormat::FileSave(const std::string& /*fileName*/) { return false; }

bool TFileFormat::FileLoad(const std::string& /*fileName*/) {
  saveTyp->SetCode("");
  return false;
}

void TFileFormat::BeforeSave() {
  TGWSetupData* doc = FZXTData;
  if (!doc) return;
  doc->SaveBegin();
  if (!doc->product()->bsetupGroup_newLinuxConf()) return;
  TLinuxConf& linux = doc->LinuxConf();
  for (Port* p : *doc->PortList) {
    const std::uint8_t ct = p->connectionType();
    if ((ct != gw_pctTcpIP && ct != gw_pctTcpIPClient && ct != gw_pctTcpIPServer) || p->ifname.empty()) continue;
    // An interface the Linux files give no address (an alias, a bridge, a missing port)
    // has no network to copy: the port keeps its own.
    if (linux.getEthIPAndMask(p->ifname).empty()) continue;
    const TIPv4_Network net = linux.getIFnet(p->ifname);
    if (net.Fs_ip == "0.0.0.0") continue;
    const std::int32_t prefix = IPv4MaskToPrefix(net.Fs_mask);
    // A mask with no prefix length keeps the port's own instead of storing 255.
    if (prefix >= 0) p->tcp_ipRef().SetMaskBits(static_cast<std::uint8_t>(prefix));
    p->tcp_ipRef().SetNetworkText(net.Fs_ip);
  }
}

namespace {

// Every SCL file the IEC 61850 client devices name, each once, bound to the document's
// list where it is loaded.
void Preload61850Files(TGWSetupData& doc) {
  const auto caseBlind = [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; };
  std::set<std::string, decltype(caseBlind)> names(caseBlind);
  for (Device* d : *doc.DeviceList)
    if (d->Protocol() == 13 && !d->iec61850().FileName.empty()) names.insert(d->iec61850().FileName);
  for (const std::string& n : names) doc.iec61850List->AddIfNotLoaded(n, "");
}

}  // namespace

void TFileFormat::FinishLoad() {
  TGWSetupData* doc = FZXTData;
  if (!doc || FDocumentUntouched) return;
  doc->findRemoveAllSpecial(true, true, true);
  doc->convertGPSPort();
  // After the GPS port took its protocol, so that its devices' words follow it.
  doc->FixUndefinedAfterLoad();
  doc->doFixLogSettings();
  Preload61850Files(*doc);
  doc->SetisDefaultConf(false);
}

void TFileFormat::FinishSave() {
  if (FZXTData) FZXTData->SaveEnd();
}

}  // namespace gw
