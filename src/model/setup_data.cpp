/*
 * Runs the configuration document's life cycle: construction, resets, copying, the save bracket,
 * repairs after loading, queries and bulk edits. The Linux configuration is made on first use and
 * reached through LinuxConf by the resets, the copy and the check before a save. The outermost
 * SaveBegin writes the check report, then inserts the pseudo ports and notes in flags what went
 * in; the matching SaveEnd takes out what the flags name. A change of the setup version arrives in
 * SetupVerChanged, which exchanges settings with the Linux side before the outside listener hears
 * of it.
 */
#include "setup_data.h"

#include <algorithm>
#include <unordered_map>

#include "gw_text.h"
#include "iec61850_dataList.h"
#include "setup_IntegerRange.h"
#include "setup_IntegerRangeFP.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_timezone.h"
#include "setup_checkConf.h"
#include "setup_data_pseudo.h"
#include "setup_objectFieldVisibility.h"
#include "setup_productConfSettings.h"
#include "setup_saveHistoryData.h"
#include "setup_typeDefs_frm.h"
#include "setup_typeDefs_io.h"

namespace gw {

// The history has to exist before ResetArrays, which clears it and gives it the product's code.
// Both resets are virtual and are called again here because a base constructor can reach only the
// base versions.
TGWSetupData::TGWSetupData(const TGWSetupSettings* settings) : TGWSetupBaseData(settings) {
  saveHistory = std::make_unique<TFileSaveHistoryData>();
  InstallSetupVerHandler();
  initDefaults();
  ResetArrays();
}

// The listener runs first, while the document is still whole; the members go afterwards, and the
// base class's part last.
TGWSetupData::~TGWSetupData() {
  if (OnDestroy) {
    try {
      OnDestroy(this);
    } catch (...) {
      // A listener's failure must not keep the document alive or half freed.
    }
  }
  FDestroying = true;
  saveHistory.reset();
  PLCString.clear();
  FLinuxConf.reset();
}

void TGWSetupData::InstallSetupVerHandler() {
  GeneralConf->SetonSetupVerChange(
      [this](void*, std::int32_t oldVer, std::int32_t newVer) { SetupVerChanged(oldVer, newVer); });
}

// ---------------------------------------------------------------------------------------
// Resets

void TGWSetupData::initDefaults() {
  TGWSetupBaseData::initDefaults();
  // A reset forgets an open save bracket, count and flags alike. A SaveEnd that still follows
  // finds zero and returns.
  Fsaving = 0;
  Frem_gprs = Frem_qbmio = Frem_slcio = Frem_portStatus = false;
}

void TGWSetupData::ResetArrays() {
  TGWSetupBaseData::ResetArrays();
  PLCString.clear();
  LinuxConf().loadDefaults();
  saveHistory->ClearAndFree();
  saveHistory->Setcode(product()->code());
}

TLinuxConf& TGWSetupData::LinuxConf() {
  if (!FLinuxConf) {
    // The pointer is set before the defaults are loaded, so a call back into LinuxConf during the
    // loading finds this object instead of making a second one.
    FLinuxConf = std::make_unique<TLinuxConf>(this);
    FLinuxConf->loadDefaults();
  }
  return *FLinuxConf;
}

// Creates on demand as LinuxConf does, except during destruction: once the configuration is freed
// the answer is null, so nothing new is made in a dying document.
TLinuxConf* TGWSetupData::LinuxConfBase() {
  if (FLinuxConf || FDestroying) return FLinuxConf.get();
  return &LinuxConf();
}

// ---------------------------------------------------------------------------------------
// Copy

void TGWSetupData::CopyFrom(TGWSetupData* src, bool convert) {
  if (!src || src == this) return;
  // The order code comes before the resets, because ResetArrays stamps the history with whatever
  // code the product has at that moment.
  if (!convert) product()->SetCode(src->product()->code());
  initDefaults();
  features = src->features;
  prisec = src->prisec;
  appConfig->Assign(*src->appConfig);

  SetdefaultDevice(src->defaultDevice());
  // The default device's status object is preferred, then its first object; with neither, the
  // default status object stays as it was.
  if (Objekt* st = defaultDevice()->statusObj()) SetdefaultStatusObject(st);
  else if (defaultDevice()->objectCount() > 0) SetdefaultStatusObject(defaultDevice()->ObjectList().Items(0));
  defaultStatusObjectNr = 65000;
  defaultStatusObject()->SetobjectAddrUp(0);
  SetdefaultFormulaObject(src->defaultFormulaObject());
  for (std::int32_t i = 0; i < 6; ++i) SetdefaultPortN(i, src->defaultPortN(i));

  gprs->init();
  qbmio0->init(qbmio());
  slcio0->init();
  // Empties the lists before anything is added below, so the copy does not append to this
  // document's old content.
  ResetArrays();

  const TProductConfSettings& mine = *product();
  const TProductConfSettings& theirs = *src->product();
  // Optional parts are copied only when both products have them. With convert the two can differ,
  // and a part unknown to either side keeps its reset state.
  if (mine.bsetupGroup_61850() && theirs.bsetupGroup_61850()) iec61850List->CopyData(*src->iec61850List);

  // Closes the update in a destructor, so EndUpdate also runs when one of the copy steps below
  // raises.
  struct UpdateScope {
    TGWSetupBaseData& d;
    explicit UpdateScope(TGWSetupBaseData& doc) : d(doc) { d.BeginUpdate(); }
    ~UpdateScope() { d.EndUpdate(); }
  } scope(*this);

  GeneralConf->CopyGen(src->GeneralConf.get());
  for (int i = 0; i < src->TimeZoneList().Count(); ++i) TimeZoneList().AddNotFound(src->TimeZoneList().Strings(i));
  for (Port* p : *src->PortList) AddPortsP(p, -1, 1);
  for (Device* d : *src->DeviceList) AddDevicesP(d, true, -1, 1);
  for (Objekt* f : src->FormulaDev()->ObjectList()) AddFormulasP(f, -1, 1);

  if (mine.bsetupGroup_GPRSModem() && theirs.bsetupGroup_GPRSModem()) {
    gprs->prt()->CopyPrt(src->gprs->prt());
    gprs->dev()->CopyDev(src->gprs->dev());
    if (mine.baseForm() != svHLG && gprs->obj().Count() > 0 && src->gprs->obj().Count() > 0)
      gprs->obj().Items(0)->CopyObj(src->gprs->obj().Items(0));
  }
  if (mine.hasQBMio() && theirs.hasQBMio()) qbmio0->Copy(*src->qbmio0);
  if (mine.hasSLCio() && theirs.hasSLCio()) slcio0->Copy(*src->slcio0);

  // These devices are copied in place, not added, so only positions present on both sides are
  // filled. With four here and two in the source, the first two are overwritten and the others
  // keep their state; the objects within each device follow the same rule.
  const std::int32_t nz = std::min(ZRKDevices->Count(), src->ZRKDevices->Count());
  for (std::int32_t i = 0; i < nz; ++i) {
    Device* d = ZRKDevices->Items(i);
    const Device* s = src->ZRKDevices->Items(i);
    d->CopyDev(s);
    const std::int32_t no = std::min(d->objectCount(), s->objectCount());
    for (std::int32_t j = 0; j < no; ++j) d->ObjectList().Items(j)->CopyObj(s->ObjectList().Items(j));
  }

  // The Linux files and the history come last and replace what ResetArrays put there as defaults.
  LinuxConf().CopyByFiles(src->LinuxConf());
  saveHistory->CopyData(*src->saveHistory);
}

// ---------------------------------------------------------------------------------------
// Save bracket

bool TGWSetupData::CheckIntoCheckFile() {
  TLinuxConfFile* f = LinuxConf().file_check;
  // The report is emptied first, so it holds the findings of this run alone, which SaveCheckErrors
  // later reads back.
  f->data().clear();
  bool hasFatal = false;
  try {
    // The device information kept in the save history is passed along, so the check can also
    // compare the document with that device.
    FSaveCheckOK = CheckConfiguration(this, saveHistory->dev(), f->data(), hasFatal, 9999);
  } catch (const std::exception& e) {
    // The check never stops a save: what stopped it is the last line of its report.
    f->data().push_back(std::string("ERROR: the check stopped: ") + e.what());
    FSaveCheckOK = false;
  }
  return FSaveCheckOK;
}

// Picks lines by their prefix at position 0, so warnings and the words "ERROR: " further inside a
// line do not count. Without a Linux configuration there was no report, and the result is empty.
std::vector<std::string> TGWSetupData::SaveCheckErrors() const {
  std::vector<std::string> out;
  if (!FLinuxConf) return out;
  for (const std::string& l : FLinuxConf->file_check->data())
    if (l.rfind("ERROR: ", 0) == 0 || l.rfind("FATAL: ", 0) == 0) out.push_back(l);
  return out;
}

void TGWSetupData::RemoveSaveInserts() {
  // Exactly what went in: the flags are set only for the kinds with pseudo ports, and
  // a product changed meanwhile must not leave them in the lists.
  if (Frem_gprs) gprs->Remove();
  if (Frem_qbmio) qbmio0->Remove();
  if (Frem_slcio) slcio0->Remove();
  Frem_gprs = Frem_qbmio = Frem_slcio = false;
  // The document's own port-status device, not the first one the list holds: a file may
  // have brought another, which stays where it was.
  if (Frem_portStatus && PortStatusDev) {
    const std::int32_t at = DeviceList->IndexOf(PortStatusDev.get());
    if (at >= 0) {
      // The device belongs to PortStatusDev, so it is taken out of the list without being freed.
      // The devices behind it move up one place, hence the new IDs from that position on.
      DeviceList->Extract(PortStatusDev.get());
      DeviceList->UpdateIDs(at);
    }
  }
  Frem_portStatus = false;
}

// Nested calls only raise the count, which happens last: a step that raises leaves it unchanged,
// and the caller must then not call SaveEnd. The check runs before the inserts, so it judges the
// document without the pseudo ports.
void TGWSetupData::SaveBegin() {
  if (Fsaving == 0) {
    FFrmAnswers.clear();
    // From here to the outermost SaveEnd, formula conversions may be answered from the kept
    // results. Both failure paths switch this off again, so no answer outlives its save.
    FFrmAnswersKept = true;
    try {
      CheckIntoCheckFile();
    } catch (...) {
      FFrmAnswersKept = false;
      FFrmAnswers.clear();
      throw;
    }
    Frem_gprs = Frem_qbmio = Frem_slcio = Frem_portStatus = false;
    try {
      // SaveEnd takes back only the inserted ports and the status device; what these three calls
      // write into the document stays.
      updateIOObjectsEnabled();
      updateIOObjectsPulseCount();
      if (SetDisabledCellsToDefault) ResetDisabledObjectFields(this);
      const TForm_SetupVer kind = gwVersion2();
      if (kind == svQBMC || kind == svQBM || kind == svHLG) {
        Frem_gprs = AddModemPort();
        Frem_qbmio = AddQBMioPort();
      } else if (kind == svVUV) {
        Frem_slcio = AddSLCioPort();
        Frem_gprs = AddModemPort();
      }
      auto ownStatusListed = [this] { return PortStatusDev && DeviceList->IndexOf(PortStatusDev.get()) >= 0; };
      // Asked before and after PortStatus_add, so the flag is set only when this save put the
      // device in. One that was listed already stays listed after SaveEnd.
      const bool wasListed = ownStatusListed();
      PortStatus_add();
      Frem_portStatus = !wasListed && ownStatusListed();
    } catch (...) {
      // No bracket was opened: the lists go back to what they were outside a save.
      FFrmAnswersKept = false;
      FFrmAnswers.clear();
      try {
        RemoveSaveInserts();
      } catch (...) {
      }
      throw;
    }
  }
  ++Fsaving;
}

void TGWSetupData::SaveEnd() {
  // An unmatched SaveEnd must not open a bracket below zero.
  if (Fsaving <= 0) return;
  --Fsaving;
  // Only the last close cleans up. With two nested brackets the count goes 2, 1, 0, and the
  // inserts stay in the lists for the outer writer until 0.
  if (Fsaving == 0) {
    FFrmAnswersKept = false;
    FFrmAnswers.clear();
    RemoveSaveInserts();
  }
}

void TGWSetupData::FixUndefinedAfterLoad() {
  // A device's objects are its own: its port's protocol is looked up once for all of
  // them rather than once by each.
  for (Device* d : *DeviceList) {
    const std::uint8_t proto = d->Protocol();
    d->ProtocolSubVersion().RepairUndefined(proto);
    for (Objekt* o : d->ObjectList()) o->FixUndefinedSubTypes(proto);
  }
  // Asked only where there are objects, as before (the look-up notes the port).
  if (!FormulaDev()->ObjectList().Empty()) {
    const std::uint8_t proto = FormulaDev()->Protocol();
    for (Objekt* o : FormulaDev()->ObjectList()) o->FixUndefinedSubTypes(proto);
  }
  // Devices without objects are skipped before their protocol is looked up.
  for (Device* d : *ZRKDevices) {
    if (d->ObjectList().Empty()) continue;
    const std::uint8_t proto = d->Protocol();
    for (Objekt* o : d->ObjectList()) o->FixUndefinedSubTypes(proto);
  }
  for (TSpecialPort* h : {static_cast<TSpecialPort*>(gprs.get()), static_cast<TSpecialPort*>(qbmio0.get()),
                          static_cast<TSpecialPort*>(slcio0.get())}) {
    // A special port may have no device, depending on the product.
    if (!h->dev()) continue;
    h->dev()->ProtocolSubVersion().RepairUndefined(h->dev()->Protocol());
    for (Objekt* o : h->obj()) o->FixUndefinedSubTypes();
  }
  // When the status device is listed, the first loop has already handled its objects.
  if (PortStatusDev && DeviceList->IndexOf(PortStatusDev.get()) < 0)
    for (Objekt* o : PortStatusDev->ObjectList()) o->FixUndefinedSubTypes();
}

// ---------------------------------------------------------------------------------------
// Loading

void TGWSetupData::doFixLogSettings() {
  if (!FCanFixLogSettings) return;
  std::int32_t build = 0;
  // Without a history entry, or with a build text that is no number, build stays 0 and the fix
  // runs. A last entry of "2022" runs it too, "2023" does not.
  if (saveHistory->Count() > 0) build = StrToIntDef(saveHistory->Last().zxtBuild(), 0);
  if (build < 2023) logSettingsFix();
}

// ---------------------------------------------------------------------------------------
// Queries

bool TGWSetupData::CanSaveOPC() const { return gwVersion2() == svVUV || CanSaveOPCElectric(); }

// The listed kinds qualify only with at least one port of protocol 34; any other kind is refused
// without looking at the ports.
bool TGWSetupData::CanSaveOPCElectric() const {
  const TForm_SetupVer v = gwVersion2();
  if (v != svVU6e && v != svQBMC && v != svQBM && v != svHLG) return false;
  return getFirstPortWith(std::uint8_t{34}) != nullptr;
}

Port* TGWSetupData::getFirstPortWith(std::uint8_t protocol) const {
  for (Port* p : *PortList)
    if (p->Protocol == protocol) return p;
  return nullptr;
}

Device* TGWSetupData::getFirstDeviceWith(std::uint8_t protocol) {
  for (Device* d : *DeviceList)
    if (d->Protocol() == protocol) return d;
  return nullptr;
}

Device* TGWSetupData::getFirstDeviceWith(std::uint8_t protocol, std::uint8_t subVersion) {
  for (Device* d : *DeviceList)
    if (d->Protocol() == protocol && d->ProtocolSubVersionNr() == subVersion) return d;
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Bulk forbidden-port edits

template <class F>
void TGWSetupData::ForEachListedDevice(const std::string& AdeviceList, F&& f) {
  TIntegerRange range;
  range.MinMaxAddVal(1, 9999);
  range.SetrangeString(AdeviceList);
  // The range yields its numbers in ascending order, so no more than DeviceCount of them can name
  // a device. With three devices and the numbers 2 to 5, n is 3: 2 and 3 reach the indexes 1 and
  // 2, and 4 ends the loop.
  const std::int64_t n = std::min<std::int64_t>(range.Count(), DeviceCount());
  for (std::int64_t k = 0; k < n; ++k) {
    const std::int32_t d = range.Getnumber(static_cast<std::int32_t>(k));
    if (d > DeviceCount()) break;
    f(DeviceList->Items(d - 1));
  }
}

void TGWSetupData::ForbPortsAdd(const std::string& forbportList, const std::string& AdeviceList) {
  ForEachListedDevice(AdeviceList, [&](Device* d) { d->ForbPortsAdd(forbportList); });
}

void TGWSetupData::ForbPortsRemove(const std::string& forbportList, const std::string& AdeviceList) {
  ForEachListedDevice(AdeviceList, [&](Device* d) { d->ForbPortsRemove(forbportList); });
}

void TGWSetupData::ForbPortsSet(const std::string& forbportList, const std::string& AdeviceList) {
  ForEachListedDevice(AdeviceList, [&](Device* d) { d->ForbPortsSet(forbportList); });
}

// Unlike the edits by device list, this also reaches the formulas and the built-in inputs and
// outputs, the latter only where the product has them.
void TGWSetupData::ForbPortsAddAll(const std::string& forbportList) {
  auto add = [&](Objekt* o) { o->forbiddenPorts2().Add(forbportList); };
  for (Device* d : *DeviceList) d->ForbPortsAdd(forbportList);
  for (Objekt* f : FormulaDev()->ObjectList()) add(f);
  if (product()->ioType() == gw_iotZRK)
    for (Device* d : *ZRKDevices) d->ForbPortsAdd(forbportList);
  if (product()->ioType() == gw_iotZRKA)
    for (ObjektZRK* o : zrkA()) add(o);
  if (product()->hasQBMio())
    for (Objekt* o : qbmio0->obj()) add(o);
  if (product()->hasSLCio())
    for (Objekt* o : slcio0->obj()) add(o);
}

// ---------------------------------------------------------------------------------------
// IEC 61850

void TGWSetupData::setObject61850DownAdresses() {
  // The map is made anew for each device, so equal references in two devices do not share an
  // address.
  for (Device* d : *DeviceList) {
    const std::uint8_t proto = d->Protocol();
    if (proto != 9 && proto != 13) continue;
    // Reference -> the down address its first object got.
    std::unordered_map<std::string, std::uint32_t> first;
    std::int32_t j = 0;
    for (Objekt* o : d->ObjectList()) {
      auto it = first.find(o->S61850());
      if (it != first.end() && it->second >= 1) {
        o->SetobjectAddrDown(it->second);
      } else {
        // A new address is the object's 1-based position, and j also advances past sharing
        // objects. References A, B, A, C therefore get 1, 2, 1, 4. An object without a reference
        // is never remembered and gets its own position.
        const auto a = static_cast<std::uint32_t>(j + 1);
        o->SetobjectAddrDown(a);
        if (!o->S61850().empty()) first[o->S61850()] = a;
      }
      ++j;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Setup version

void TGWSetupData::SetupVerChanged(std::int32_t oldVer, std::int32_t newVer) {
  // Only crossing the border between 3 and 4 exchanges settings: 3 to 4 fills the Linux side, 4 to
  // 3 reads it back, 4 to 5 does neither. The product's v4 setting follows the exchange, and the
  // listener is called last, on each change.
  if (oldVer < 4 && newVer >= 4) toLinuxConf();
  else if (oldVer >= 4 && newVer < 4) fromLinuxConfTov3();
  product()->Setv4(newVer >= 4);
  if (FonSetupVerChange) FonSetupVerChange(this, oldVer, newVer);
}

}  // namespace gw
