/*
 * Answers yes-or-no and lookup questions about objects from their fields and the configuration,
 * without changing either.
 */
#include "setup_KalvexXMLObjUtils.h"

#include "setup_datab_doc.h"
#include "setup_typeDefs.h"
#include "setup_typeDefs_frm.h"

namespace gw {

namespace {
bool VHPReady18(const Objekt& o) { return o.isVHPReadySubtype() && o.objectSubTypeDown == 18; }
}  // namespace

// Type 0 ignores the depth asked for: 5 becomes 20, while for type 1 it stays 5.
std::int32_t BufferDepth(std::uint8_t type, std::int32_t depth) { return type == 0 ? 20 : depth; }

bool NeedsChangeFilter(const Objekt& o, std::initializer_list<std::uint8_t> types) {
  if (!o.FilterChange || VHPReady18(o)) return false;
  for (const std::uint8_t t : types)
    if (t == o.objectType()) return true;
  return false;
}

bool NeedsDeadband(const TGWSetupBaseData& conf, const Objekt& o) {
  if (VHPReady18(o)) return false;
  // Types other than 1 need a deadband without asking; for type 1 the configuration decides.
  return o.objectType() != 1 || conf.AINeedsDeadband(&o);
}

bool HasNoFlags(const Objekt& o, bool builtIn) { return o.noFlags == 1 && !builtIn; }

ObjektFrm* FindFormulaByAlarmNr(const TGWSetupBaseData& conf, std::int32_t n) {
  const Device* frm = conf.FormulaDev();
  if (!frm) return nullptr;
  // The cast yields null for entries that are no formula, so they are skipped. The pointer
  // returned is the list's own entry, not a copy.
  for (Objekt* o : frm->ObjectList())
    if (auto* f = dynamic_cast<ObjektFrm*>(o); f && f->alarmNr == n) return f;
  return nullptr;
}

bool ObjectIdComparer(const Objekt* a, const Objekt* b) { return a->id() < b->id(); }

}  // namespace gw
