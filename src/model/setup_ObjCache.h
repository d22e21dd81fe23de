#pragma once
// Which objects each formula refers to and how often, and which formulas are in use:
// a formula that depends, directly or through other formulas, on an object of a
// device not in use is not. Answers are computed on demand and kept until the
// document changes: a change mark, an add or remove, or an edit the up-address counter
// follows.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "setup_counterdict.h"

namespace gw {

class Objekt;
class ObjektFrm;
class TGWSetupBaseData;

class TSetupObjCache {
 public:
  using TObjCount = std::pair<Objekt*, std::int32_t>;
  using TObjCountList = std::vector<TObjCount>;

  explicit TSetupObjCache(TGWSetupBaseData* data);
  ~TSetupObjCache();
  TSetupObjCache(const TSetupObjCache&) = delete;
  TSetupObjCache& operator=(const TSetupObjCache&) = delete;

  // Empties every answer; they belong to the document's change count from now on.
  void Clear();
  // The next question rebuilds: records were added or removed. Cheap, so every add
  // and remove of the document calls it; the cache never keeps a freed object.
  void Invalidate() { FInvalid = true; }
  std::int32_t FC() const { return FFC; }

  // The objects the formula refers to with their counts (unknown names and objects
  // with up address 0 not counted). Valid until the document changes.
  const TCounterDict<Objekt*>& FrmObjCountDict(ObjektFrm* frm);
  // The same pairs ordered by the decimal text of the objects' up addresses.
  const TObjCountList& FrmObjCountList(ObjektFrm* frm);
  // The formulas in use, in formula order.
  const std::vector<ObjektFrm*>& GetFormulaInUse();
  // The formulas not in use, each with the object that makes it so.
  const std::unordered_map<ObjektFrm*, Objekt*>& GetFormulaNotInUse();

 private:
  void CheckValid();
  void AnalyseInUse();

  TGWSetupBaseData* FData;
  std::unordered_map<ObjektFrm*, std::unique_ptr<TCounterDict<Objekt*>>> FFrmObjCountDD;
  std::unordered_map<ObjektFrm*, std::unique_ptr<TObjCountList>> FFrmObjCountLD;
  std::unordered_map<ObjektFrm*, Objekt*> FFrmNotInUseDict;
  std::vector<ObjektFrm*> FFrmInUseList;
  bool FInUseDone = false;
  bool FInvalid = false;
  std::int32_t FFC = -1;
  // The up-address counter's generation the answers belong to: edits that mark no
  // change (a device's use, an address, a name) still make them stale.
  std::uint64_t FGeneration = 0;
};

}  // namespace gw
