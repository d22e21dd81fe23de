#include "setup_ObjCache.h"

#include <algorithm>
#include <deque>
#include <string>
#include <unordered_set>

#include "setup_UpAddrCounting.h"
#include "setup_data_device.h"
#include "setup_datab_doc.h"
#include "setup_frm.h"
#include "setup_typeDefs_frm.h"
#include "setup_typeDefs_io.h"

namespace gw {

TSetupObjCache::TSetupObjCache(TGWSetupBaseData* data) : FData(data) {}

TSetupObjCache::~TSetupObjCache() = default;

namespace {
std::uint64_t CounterGeneration(TGWSetupBaseData* d) {
  return d->GlobalUpAddrCounter ? d->GlobalUpAddrCounter->Generation() : 0;
}
}  // namespace

void TSetupObjCache::Clear() {
  FFC = FData->confChangedCountTotal();
  FGeneration = CounterGeneration(FData);
  FInvalid = false;
  FFrmObjCountDD.clear();
  FFrmObjCountLD.clear();
  FFrmNotInUseDict.clear();
  FFrmInUseList.clear();
  FInUseDone = false;
}

void TSetupObjCache::CheckValid() {
  if (FInvalid || FData->confChangedCountTotal() != FFC || CounterGeneration(FData) != FGeneration) Clear();
}

const TCounterDict<Objekt*>& TSetupObjCache::FrmObjCountDict(ObjektFrm* frm) {
  CheckValid();
  auto& slot = FFrmObjCountDD[frm];
  if (!slot) {
    slot = std::make_unique<TCounterDict<Objekt*>>();
    for (const TFrmToken& t : frm->parser().GetaddrList()) {
      Objekt* obj = nullptr;
      if (FData->GetObjectByUpAddrOrName(t.addr(), obj)) slot->Inc(obj);
    }
  }
  return *slot;
}

const TSetupObjCache::TObjCountList& TSetupObjCache::FrmObjCountList(ObjektFrm* frm) {
  CheckValid();
  auto& slot = FFrmObjCountLD[frm];
  if (!slot) {
    const TCounterDict<Objekt*>& dict = FrmObjCountDict(frm);
    std::vector<std::pair<std::string, TObjCount>> keyed;
    keyed.reserve(static_cast<std::size_t>(dict.Count()));
    for (const auto& [obj, count] : dict) keyed.emplace_back(std::to_string(obj->objectAddrUp()), TObjCount{obj, count});
    // Ordered as texts: 100 before 20.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    slot = std::make_unique<TObjCountList>();
    slot->reserve(keyed.size());
    for (auto& k : keyed) slot->push_back(k.second);
  }
  return *slot;
}

const std::vector<ObjektFrm*>& TSetupObjCache::GetFormulaInUse() {
  CheckValid();
  if (!FInUseDone) AnalyseInUse();
  return FFrmInUseList;
}

const std::unordered_map<ObjektFrm*, Objekt*>& TSetupObjCache::GetFormulaNotInUse() {
  CheckValid();
  if (!FInUseDone) AnalyseInUse();
  return FFrmNotInUseDict;
}

// The passes of the analysis, done as one walk: a formula dropped in pass k refers to
// one dropped in pass k - 1 (or to a formula object that was never a candidate), so
// the pass of each formula is its distance from the directly unused ones along the
// references, which a breadth-first walk over the reversed references finds in time
// linear in the references. The object recorded is the first reference, in the
// counter's order, that was gone before the formula's own pass, as in the passes.
void TSetupObjCache::AnalyseInUse() {
  FInUseDone = true;
  const std::int32_t n = FData->FormulaCount();
  std::vector<ObjektFrm*> formulas;
  formulas.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i)
    if (ObjektFrm* f = FData->GetFrmObjX(i)) formulas.push_back(f);
  std::unordered_set<const Objekt*> isFormula(formulas.begin(), formulas.end());

  // Pass of each dropped formula object; a formula object that is no formula of the
  // document is never a candidate, so it counts as dropped before the first pass.
  std::unordered_map<const Objekt*, std::int32_t> pass;
  std::unordered_map<const Objekt*, std::vector<ObjektFrm*>> referencedBy;
  std::deque<const Objekt*> queue;
  for (ObjektFrm* f : formulas) {
    for (const auto& [obj, count] : FrmObjCountDict(f)) {
      if (dynamic_cast<ObjektFrm*>(obj) || dynamic_cast<ObjektZRK*>(obj)) continue;
      Device* dev = obj->OwnerDevice();
      if (dev && !dev->InUse()) {
        FFrmNotInUseDict.emplace(f, obj);
        pass.emplace(f, 0);
        queue.push_back(f);
        break;
      }
    }
  }
  for (ObjektFrm* f : formulas) {
    if (pass.count(f)) continue;
    for (const auto& [obj, count] : FrmObjCountDict(f)) {
      if (!dynamic_cast<ObjektFrm*>(obj) || obj == f) continue;
      referencedBy[obj].push_back(f);
      if (!isFormula.count(obj) && pass.emplace(obj, 0).second) queue.push_back(obj);
    }
  }
  while (!queue.empty()) {
    const Objekt* g = queue.front();
    queue.pop_front();
    auto it = referencedBy.find(g);
    if (it == referencedBy.end()) continue;
    for (ObjektFrm* f : it->second)
      if (pass.emplace(f, pass[g] + 1).second) queue.push_back(f);
  }
  for (ObjektFrm* f : formulas) {
    auto p = pass.find(f);
    if (p == pass.end()) {
      FFrmInUseList.push_back(f);
      continue;
    }
    if (p->second == 0) continue;
    for (const auto& [obj, count] : FrmObjCountDict(f)) {
      auto q = pass.find(obj);
      if (q != pass.end() && q->second < p->second && dynamic_cast<ObjektFrm*>(obj)) {
        FFrmNotInUseDict.emplace(f, obj);
        break;
      }
    }
  }
}

}  // namespace gw
