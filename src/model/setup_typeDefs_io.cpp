/*
 * Builds the built-in I/O objects with their three filter parts and converts those parts to and
 * from the packed word records. The public constructors make the parts through the parts-only
 * constructor before they call Construct, because initDef and CopyObj dereference them. The
 * enabled flag decides whether an object reports its stored up address or 0.
 */
#include "setup_typeDefs_io.h"

#include "setup_productConfSettings.h"

namespace gw {

ObjektFilters::ObjektFilters(TFiltersPartsOnly) : Objekt(TPartsOnly{}) {
  FfAI = std::make_unique<FilterAIClass>();
  FfDI = std::make_unique<FilterDIClass>();
  FfDO = std::make_unique<FilterDOClass>();
}

ObjektFilters::ObjektFilters(Objekt* copyFrom, bool reg) : ObjektFilters(TFiltersPartsOnly{}) {
  Construct(copyFrom, reg);
}

// Goes past the public ObjektFilters constructor so that Construct runs once, in this body, where
// virtual calls already reach the overrides of ObjektZRK.
ObjektZRK::ObjektZRK(Objekt* copyFrom, bool reg) : ObjektFilters(TFiltersPartsOnly{}) { Construct(copyFrom, reg); }

void ObjektFilters::Setenabled(bool v) {
  if (v == Fenabled) return;
  Fenabled = v;
  // The reported address changes with the flag.
  FUpAddrState.Update();
}

FilterDI ObjektFilters::fDIbr() const {
  FilterDI r;
  r.word0 = FfDI->tolerantPhase;
  r.intolerantPhase = FfDI->intolerantPhase;
  r.filterBasePeriod = FfDI->filterBasePeriod;
  // The defaults, bounceCnt 5 and lockDownMult 1, pack to 0x0501.
  r.word3 = static_cast<std::uint16_t>(FfDI->bounceCnt << 8 | FfDI->lockDownMult);
  r.counterImpulseCount = FfDI->counterImpulseCount;
  return r;
}

void ObjektFilters::SetfDIbr(const FilterDI& r) {
  // The high byte of the word is dropped: 0x0105 gives 5.
  FfDI->tolerantPhase = static_cast<std::uint8_t>(r.word0);
  FfDI->intolerantPhase = r.intolerantPhase;
  FfDI->filterBasePeriod = r.filterBasePeriod;
  FfDI->bounceCnt = static_cast<std::uint8_t>(r.word3 >> 8);
  FfDI->lockDownMult = static_cast<std::uint8_t>(r.word3);
  FfDI->counterImpulseCount = r.counterImpulseCount;
}

FilterAI ObjektFilters::fAIbr() const {
  FilterAI r;
  r.averagePeriod = FfAI->averagePeriod;
  r.word1 = FfAI->zeroZone;
  return r;
}

void ObjektFilters::SetfAIbr(const FilterAI& r) {
  FfAI->averagePeriod = r.averagePeriod;
  FfAI->zeroZone = static_cast<std::uint8_t>(r.word1);
}

FilterDO ObjektFilters::fDObr() const {
  FilterDO r;
  r.pulseLength = FfDO->pulseLength;
  return r;
}

std::uint32_t ObjektFilters::GetobjectAddrUp() const { return Fenabled ? Objekt::GetobjectAddrUp() : 0; }

bool ObjektFilters::hasProtocol(TGWPRTProtocolSet protocols) const {
  if (!Fparent) return false;
  if (Objekt::hasProtocol(protocols)) return true;
  TProductConfSettings* p = Fparent->product();
  return p && (p->hasQBMio() || p->hasSLCio());
}

void ObjektFilters::initDef(bool reg) {
  Objekt::initDef(reg);
  *FfDI = FilterDIClass{};
  *FfAI = FilterAIClass{};
  *FfDO = FilterDOClass{};
  Setenabled(true);
}

void ObjektFilters::CopyObj(const Objekt* copyFrom) {
  if (copyFrom == this) return;
  Objekt::CopyObj(copyFrom);
  // A null source or one without filters fails the cast, and the filter settings stay as they are.
  if (auto f = dynamic_cast<const ObjektFilters*>(copyFrom)) {
    FfDI->CopyObj(*f->FfDI);
    FfDO->CopyObj(*f->FfDO);
    FfAI->CopyObj(*f->FfAI);
  }
}

}  // namespace gw
