#pragma once
// Built-in I/O objects: data objects with the input filter or output pulse settings of
// their channel, and the packed filter records of the BIN image and CSV files.
#include <cstdint>
#include <memory>

#include "setup_typeDefs.h"

namespace gw {

class FilterDIClass {
 public:
  std::uint16_t intolerantPhase = 5;
  std::uint16_t filterBasePeriod = 500;
  std::uint16_t counterImpulseCount = 0;
  std::uint8_t tolerantPhase = 5;
  std::uint8_t bounceCnt = 5;
  std::uint8_t lockDownMult = 1;
  void CopyObj(const FilterDIClass& o) { *this = o; }
};

class FilterAIClass {
 public:
  std::uint16_t averagePeriod = 0;
  std::uint8_t zeroZone = 0;
  void CopyObj(const FilterAIClass& o) { *this = o; }
};

class FilterDOClass {
 public:
  std::uint16_t pulseLength = 1500;
  std::uint16_t pulseCount = 1;
  void CopyObj(const FilterDOClass& o) { *this = o; }
};

// Little-endian word records.
struct FilterDI {
  std::uint16_t word0 = 0;  // low byte tolerantPhase
  std::uint16_t intolerantPhase = 0;
  std::uint16_t filterBasePeriod = 0;
  std::uint16_t word3 = 0;  // high byte bounceCnt, low byte lockDownMult
  std::uint16_t counterImpulseCount = 0;
  std::uint16_t reserved5 = 0;
};
static_assert(sizeof(FilterDI) == 12);

struct FilterAI {
  std::uint16_t averagePeriod = 0;
  std::uint16_t word1 = 0;  // low byte zeroZone
};
static_assert(sizeof(FilterAI) == 4);

struct FilterDO {
  std::uint16_t pulseLength = 0;
};
static_assert(sizeof(FilterDO) == 2);

// Word 0 of the BIN filter block: the unit id in bits 0-4.
struct DIDOfilterUnit {
  std::uint16_t word0 = 0;
  std::uint8_t unit() const { return word0 & 0x1F; }
  void Setunit(std::uint8_t v) { word0 = static_cast<std::uint16_t>((word0 & ~0x1FU) | (v & 0x1FU)); }
};

class ObjektFilters : public Objekt {
 public:
  explicit ObjektFilters(Objekt* copyFrom = nullptr, bool reg = true);

  FilterDIClass& fDI() { return *FfDI; }
  FilterAIClass& fAI() { return *FfAI; }
  FilterDOClass& fDO() { return *FfDO; }
  const FilterDIClass& fDI() const { return *FfDI; }
  const FilterAIClass& fAI() const { return *FfAI; }
  const FilterDOClass& fDO() const { return *FfDO; }
  bool enabled() const { return Fenabled; }
  void Setenabled(bool v);

  FilterDI fDIbr() const;
  void SetfDIbr(const FilterDI& r);
  FilterAI fAIbr() const;
  void SetfAIbr(const FilterAI& r);
  FilterDO fDObr() const;
  void SetfDObr(const FilterDO& r) { FfDO->pulseLength = r.pulseLength; }

  std::uint32_t GetobjectAddrUp() const override;
  std::string GetdevName() const override { return "io"; }
  bool hasProtocol(TGWPRTProtocolSet protocols) const override;
  void initDef(bool reg) override;
  void CopyObj(const Objekt* copyFrom) override;

 protected:
  struct TFiltersPartsOnly {};
  explicit ObjektFilters(TFiltersPartsOnly);

  std::unique_ptr<FilterAIClass> FfAI;
  std::unique_ptr<FilterDIClass> FfDI;
  std::unique_ptr<FilterDOClass> FfDO;
  bool Fenabled = true;
};

// The built-in I/O channel object of the ZRK family and the io boards.
class ObjektZRK : public ObjektFilters {
 public:
  explicit ObjektZRK(Objekt* copyFrom = nullptr, bool reg = true);

 protected:
  bool AlwaysInUse() const override { return true; }
};

}  // namespace gw
