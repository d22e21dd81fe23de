#include "setup_checkConf.h"

#include <algorithm>

#include "gw_text.h"
#include "setup_IntegerRange.h"
#include "setup_IntegerRangeFP.h"
#include "setup_data.h"
#include "setup_data_pseudo.h"
#include "setup_linuxDeviceInfo.h"
#include "setup_typeDefs_frm.h"
#include "setup_typeDefs_io.h"

namespace gw {

namespace {

std::string Num(std::int64_t v) { return std::to_string(v); }

bool IsDecimal(const std::string& s) {
  if (s.empty() || s.size() > 10) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The objects a reference names. A reference held as a decimal number (a copied formula
// stores its output so) is an up address, as the formula's own lookup reads it.
std::vector<TUpAddrObject*> ObjectsOfReference(TGWSetupData* conf, const std::string& ref) {
  std::vector<TUpAddrObject*> objs;
  if (IsDecimal(ref)) conf->GlobalUpAddrCounter->GetObjectsByUpAddr(ref, objs);
  else conf->GlobalUpAddrCounter->GetObjectsByName(ref, objs);
  return objs;
}

bool IsBuiltInOrFormula(const Objekt* o) {
  return dynamic_cast<const ObjektFrm*>(o) != nullptr || dynamic_cast<const ObjektZRK*>(o) != nullptr;
}

bool OwnerNotInUse(const Objekt* o) {
  const TObjOwnerDevice* d = o->OwnerDeviceBase();
  return d && !const_cast<TObjOwnerDevice*>(d)->GetInUse();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Lines and limits

void TGWSetupCheck::AddError(const std::string& text) {
  ++cnt_errors;
  if (dest) dest->push_back("ERROR: " + text);
  cont = cnt_errors < maxErrors;
}

void TGWSetupCheck::AddWarning(const std::string& text) {
  ++cnt_warnings;
  if (dest) dest->push_back("WARNING: " + text);
  cont = cnt_warnings < maxWarnings;
}

void TGWSetupCheck::AddFatal(const std::string& text) {
  ++cnt_fatalErrors;
  if (dest) dest->push_back("FATAL: " + text);
  cont = cnt_fatalErrors < maxFatalErrors;
}

void TGWSetupCheck::AddErrorWarning(const std::string& errorText, const std::string& warningText) {
  if (!errorText.empty()) AddError(errorText);
  if (!warningText.empty()) AddWarning(warningText);
}

std::uint32_t TGWSetupCheck::AddrLenMask(std::int32_t len) {
  switch (len) {
    case 1: return 255;
    case 2: return 65535;
    default: return 16777215;
  }
}

std::string TGWSetupCheck::PortsText(const TIntegerRange& range) {
  return (range.Count() < 2 ? "port " : "ports ") + range.rangeString();
}

// ---------------------------------------------------------------------------------------
// Runs

void TGWSetupCheck::Begin(TGWSetupData* Aconf, TStrings* Adest, std::int32_t AmaxErrors) {
  conf = Aconf;
  maxErrors = AmaxErrors;
  maxWarnings = 2 * AmaxErrors;
  dest = Adest;
  PrepareRun();
}

void TGWSetupCheck::PrepareRun() {
  cnt_errors = cnt_warnings = 0;
  cont = true;
  upPorts.clear();
  timesyncPorts.clear();
  for (Port* p : *conf->PortList) {
    if (conf->isConfiguredAsGPSPort(p)) continue;
    if (p->Protocol != 0 && p->Protocol != 2) continue;
    upPorts.push_back(p);
    if (p->Protocol == 0 && p->allowTimeSync() == 1) timesyncPorts.push_back(p);
  }
}

bool TGWSetupCheck::checkConf(TGWSetupData* Aconf, TStrings* Adest, std::int32_t AmaxErrors) {
  Begin(Aconf, Adest, AmaxErrors);
  // Run order; the network, port, device and file checks take their places between
  // these as they come.
  CheckUpAddrSizes();
  CheckFormulasNotInUse();
  CheckFormulas();
  return cnt_errors == 0 && cnt_fatalErrors == 0;
}

bool TGWSetupCheck::checkConf(TGWSetupData* Aconf, const TLinuxDeviceInfo* devinfo, TStrings* Adest,
                              std::int32_t AmaxErrors) {
  checkConf(Aconf, Adest, AmaxErrors);
  // The checks against the connected device run here when cont holds and devinfo is
  // complete (devinfo->dataOK()); none of them is built yet.
  (void)devinfo;
  return cnt_errors == 0 && cnt_fatalErrors == 0;
}

bool CheckConfiguration(TGWSetupData* conf, TStrings& dest, bool& hasFatal, std::int32_t maxErrors) {
  TGWSetupCheck check;
  const bool ok = check.checkConf(conf, &dest, maxErrors);
  hasFatal = check.CFatalErrors() > 0;
  return ok;
}

bool CheckConfiguration(TGWSetupData* conf, const TLinuxDeviceInfo* devinfo, TStrings& dest, bool& hasFatal,
                        std::int32_t maxErrors) {
  TGWSetupCheck check;
  const bool ok = check.checkConf(conf, devinfo, &dest, maxErrors);
  hasFatal = check.CFatalErrors() > 0;
  return ok;
}

// ---------------------------------------------------------------------------------------
// Up address size

void TGWSetupCheck::CheckObjectUpAddrSize(Objekt* obj) {
  TIntegerRange byLen[4];
  const std::uint32_t a = obj->objectAddrUp();
  for (Port* p : upPorts) {
    if (!cont) break;
    if (obj->isPortForbidden(p->id())) continue;
    const std::int32_t len = p->IECobjAddrLength;
    if (len < 1 || len > 3) continue;
    if ((a & ~AddrLenMask(len)) != 0) byLen[len].Add(p->id() + 1);
  }
  for (std::int32_t len = 1; len <= 3; ++len) {
    if (byLen[len].isEmpty()) continue;
    std::string what;
    if (dynamic_cast<ObjektFrm*>(obj)) what = "formula";
    else if (dynamic_cast<ObjektZRK*>(obj)) what = "io object";
    else what = "device " + Num((obj->OwnerDeviceBase() ? obj->OwnerDeviceBase()->id() : -1) + 1) + " object";
    AddError(what + " " + Num(obj->id() + 1) + " up.addr " + Num(a) + " is larger than " + Num(AddrLenMask(len)) +
             " (" + Num(len) + " bytes) in " + PortsText(byLen[len]) + " ");
  }
}

void TGWSetupCheck::CheckUpAddrSizes() {
  // The masks nest (one byte within two within three): an address within the shortest
  // length an up port uses is within every port's, and its object needs no port walk.
  std::int32_t shortest = 0;
  for (const Port* p : upPorts) {
    const std::int32_t len = p->IECobjAddrLength;
    if (len >= 1 && len <= 3 && (shortest == 0 || len < shortest)) shortest = len;
  }
  if (shortest == 0) return;
  const std::uint32_t fitsAll = AddrLenMask(shortest);
  const auto check = [&](Objekt* o) {
    if ((o->objectAddrUp() & ~fitsAll) != 0) CheckObjectUpAddrSize(o);
  };
  for (Device* d : *conf->DeviceList) {
    if (!cont) return;
    if (!d->InUse()) continue;
    for (Objekt* o : d->ObjectList()) {
      if (!cont) return;
      check(o);
    }
  }
  for (Objekt* f : conf->FormulaDev()->ObjectList()) {
    if (!cont) return;
    check(f);
  }
  if (conf->qbmio0->dev())
    for (Objekt* o : conf->qbmio0->obj()) {
      if (!cont) return;
      check(o);
    }
  for (Device* d : *conf->ZRKDevices) {
    if (!cont) return;
    for (Objekt* o : d->ObjectList()) {
      if (!cont) return;
      check(o);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Formulas

void TGWSetupCheck::CheckFormulasNotInUse() {
  const auto& notInUse = conf->GetFormulaNotInUse();
  if (!notInUse.empty()) AddWarning("There are " + Num(static_cast<std::int64_t>(notInUse.size())) +
                                    " not in use formulas");
}

void TGWSetupCheck::CheckFormulas() {
  for (Objekt* o : conf->FormulaDev()->ObjectList()) {
    if (!cont) return;
    auto* f = dynamic_cast<ObjektFrm*>(o);
    if (!f) continue;
    const std::string nr = Num(f->id() + 1);
    if (cont && f->FormulaExecutionCount != gw_etNone && f->objectAddrDown() == 0)
      AddError("Formula " + nr + " DO/AO control address is not set");
    if (cont && f->objectAddrDown() != 0 && f->FormulaExecutionCount == gw_etNone)
      AddError("Formula " + nr + " execution count is not set");
    TFormulaUpAddrCounter& addrs = f->addresses();
    for (std::int32_t i = 0; i < addrs.Count(); ++i) {
      if (!cont) break;
      const std::int32_t a = addrs.GetSortedItem(i);
      if (a <= 0) {
        AddError("Formula " + nr + " uses invalid address 0");
        continue;
      }
      std::vector<TUpAddrObject*> objs;
      conf->GlobalUpAddrCounter->GetObjectsByUpAddr(static_cast<std::int64_t>(a), objs);
      if (objs.empty()) AddError("Formula " + nr + " address " + Num(a) + " does not exist");
      else if (objs.size() > 1) AddError("Formula " + nr + " address " + Num(a) + " references multiple objects");
    }
    std::string err, warn;
    CheckFormulaDOAOAddress(conf, f, err, warn);
    AddErrorWarning(err, warn);
    CheckFormulaDenyDOAddress(conf, f, err, warn);
    AddErrorWarning(err, warn);
    std::string code;
    if (!conf->formulaToRPN(f, code)) AddError("Formula " + nr + ": " + code);
  }
}

void CheckFormulaDOAOAddress(TGWSetupData* conf, ObjektFrm* formula, std::string& errorText,
                             std::string& warningText) {
  errorText.clear();
  warningText.clear();
  const std::string& name = formula->DOAOName();
  if (name == "0") return;
  const std::string pre = "Formula " + Num(formula->id() + 1) + " ";
  const auto objs = ObjectsOfReference(conf, name);
  if (objs.empty()) {
    errorText = pre + "DO address \"" + name + "\" does not exist";
  } else if (objs.size() > 1) {
    errorText = pre + "DO address \"" + name + "\" references multiple objects";
  } else if (const Objekt* o = AsObjekt(objs.front())) {
    if (o->objectType() < otDO || o->objectType() > otDO_P139)
      errorText = pre + "DO/AO address \"" + name + "\" should be referencing DO/AO object";
    else if (!IsBuiltInOrFormula(o) && OwnerNotInUse(o))
      warningText = pre + "DO/AO address \"" + name + "\" is not in use";
  }
}

void CheckFormulaDenyDOAddress(TGWSetupData* conf, ObjektFrm* formula, std::string& errorText,
                               std::string& warningText) {
  errorText.clear();
  warningText.clear();
  const std::string& name = formula->FormulaDenyDOName();
  if (name == "0") return;
  const std::string pre = "Formula " + Num(formula->id() + 1) + " Forbid DO address \"" + name + "\" ";
  const auto objs = ObjectsOfReference(conf, name);
  if (objs.empty()) {
    errorText = pre + "does not exist";
  } else if (objs.size() > 1) {
    errorText = pre + "references multiple objects";
  } else if (const Objekt* o = AsObjekt(objs.front())) {
    if (formula->objectType() == otDI && o->objectType() != otDO)
      errorText = pre + "should be referencing DO object";
    else if (!IsBuiltInOrFormula(o) && OwnerNotInUse(o))
      warningText = pre + "is not in use";
  }
}

}  // namespace gw
