#pragma once
// Where in a configuration an address or a name is used: the objects, devices and ports
// that refer to a search text, each with the places (table columns) the reference
// stands in. The finder keeps no state; the items stay the document's.
#include <cstdint>
#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace gw {

class TGWSetupBaseData;
class Objekt;
class Device;
class Port;

enum TAddrRefLocation : std::uint8_t {
  orl_upAddr,
  orl_name,
  orl_downAddr,
  orl_formula,
  orl_DOAO,
  orl_forbidDO,
  orl_dev_block,
  orl_prt_status
};
// Bit n stands for location n.
using TAddrRefLocationSet = std::uint8_t;

// The caption of a location; "?" for a value outside the enumeration.
std::string AddrRefLocationText(std::uint8_t location);
// The captions of the members in their fixed order, those with a blank quoted, joined by ", ".
std::string AddrRefLocationSetText(TAddrRefLocationSet set);

template <class K, class V>
struct TPair {
  K Key;
  V Value;
  TPair() = default;
  TPair(K AKey, V AValue) : Key(std::move(AKey)), Value(std::move(AValue)) {}
};

template <class T>
using TAddrRefResult = std::vector<TPair<T*, std::string>>;

template <class T>
class TAddrRef {
 public:
  class TRefList {
   public:
    void Add(T* item, TAddrRefLocation location) { Fitems.emplace_back(item, location); }
    const std::vector<TPair<T*, TAddrRefLocation>>& Items() const { return Fitems; }
    std::int32_t Count() const { return static_cast<std::int32_t>(Fitems.size()); }

   private:
    std::vector<TPair<T*, TAddrRefLocation>> Fitems;
  };
  using TRefProc = std::function<void(TGWSetupBaseData&, const std::string&, TRefList&)>;
  using TComparer = std::function<bool(T*, T*)>;  // strict "comes before"
  using TStrMap = std::map<T*, std::string>;
  using TSetMap = std::map<T*, TAddrRefLocationSet>;

  static void FindAllRefToListStr(const TRefProc& proc, const TComparer& comparer, TGWSetupBaseData& conf,
                                  const std::string& findAddr, TAddrRefResult<T>* list) {
    if (!list) return;
    TStrMap map;
    FindAllRefToDictStr(proc, conf, findAddr, &map);
    for (auto& [item, text] : map) list->emplace_back(item, text);
    std::stable_sort(list->begin(), list->end(),
                     [&](const TPair<T*, std::string>& a, const TPair<T*, std::string>& b) {
                       return comparer(a.Key, b.Key);
                     });
  }
  static void FindAllRefToDictStr(const TRefProc& proc, TGWSetupBaseData& conf, const std::string& findAddr,
                                  TStrMap* map) {
    if (!map) return;
    TRefList refs;
    proc(conf, findAddr, refs);
    AddrRefListToDictStr(&refs, map);
  }
  static void AddrRefListToDictStr(const TRefList* refList, TStrMap* map) {
    if (!refList || !map) return;
    TSetMap sets;
    AddrRefListToDict(refList, &sets);
    AddrRefDictToDictStr(&sets, map);
  }
  static void AddrRefListToDict(const TRefList* refList, TSetMap* setMap) {
    if (!refList || !setMap) return;
    for (const auto& p : refList->Items()) {
      TAddrRefLocationSet& s = (*setMap)[p.Key];
      if (p.Value <= orl_prt_status) s = static_cast<TAddrRefLocationSet>(s | (1U << p.Value));
    }
  }
  // A target that already holds one of the items is refused, as a plain add is.
  static void AddrRefDictToDictStr(const TSetMap* setMap, TStrMap* map) {
    if (!setMap || !map) return;
    for (const auto& [item, set] : *setMap)
      if (!map->emplace(item, AddrRefLocationSetText(set)).second)
        throw std::invalid_argument("Duplicates not allowed");
  }
};

// The entry points append to list and sort it as a whole; findAddr is taken as given.
void FindAllReferencesToObjUpAddrObj(TGWSetupBaseData& conf, const std::string& findAddr,
                                     TAddrRefResult<Objekt>* list);
void FindAllReferencesToObjUpAddrDev(TGWSetupBaseData& conf, const std::string& findAddr,
                                     TAddrRefResult<Device>* list);
void FindAllReferencesToObjUpAddrPrt(TGWSetupBaseData& conf, const std::string& findAddr,
                                     TAddrRefResult<Port>* list);

// Whether text holds s as one dot-separated part or a run of whole parts, A-Z lowered.
bool AddrRefContainsDotted(const std::string& text, const std::string& lowered);

}  // namespace gw
