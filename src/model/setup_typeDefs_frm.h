#pragma once
// Formula objects: data objects whose value the gateway computes from a formula over
// other objects' up addresses. Each owns its formula parser.
#include <cstdint>
#include <memory>
#include <string>

#include "setup_typeDefs.h"
#include "setup_typeDefs2.h"

namespace gw {

class TFrmParser;
class TFormulaMembersList;

class ObjektFrm : public Objekt {
 public:
  explicit ObjektFrm(Objekt* copyFrom = nullptr, bool reg = true);
  ~ObjektFrm() override;

  std::string GetobjectAddrDownStr() const override { return FDOAOName; }
  // Stores the output as entered (a name or a number); the numeric down address stays.
  bool SetobjectAddrDownStr(const std::string& value) override;
  void SetobjectAddrDownStrNr(std::uint32_t value) override { SetobjectAddrDownStr(std::to_string(value)); }
  std::uint32_t GetobjectAddrDown() const override;
  void SetobjectAddrDown(std::uint32_t value) override;
  std::string GetdevName() const override { return "f"; }
  bool inOPC(std::uint16_t linkAddr) const override { return FrmOPCLinkID == linkAddr; }
  void initDef(bool reg) override;
  void CopyObj(const Objekt* copyFrom) override;

  // A name or a number to an up address: the document's lookup, or the decimal number
  // without a document.
  std::uint32_t NameToObjAddr(const std::string& text) const;

  std::uint32_t FormulaDenyDO() const { return FFormulaDenyDO; }
  void SetFormulaDenyDO(std::uint32_t v);
  const std::string& FormulaDenyDOName() const { return FFormulaDenyDOName; }
  void SetFormulaDenyDOName(const std::string& v);
  const std::string& DOAOName() const { return FDOAOName; }
  void SetDOAOName(const std::string& v) { FDOAOName = v; }

  std::string Formula() const;
  void SetFormula(const std::string& v);
  std::string FormulaL();
  void SetFormulaL(const std::string& v);
  TFormulaMembersList& FormulaMembers();
  std::uint16_t formulaMemberCount();

  std::uint8_t byte_FormulaExecutionCount() const { return FormulaExecutionCount; }
  void Setbyte_FormulaExecutionCount(std::uint8_t v) {
    FormulaExecutionCount = v < 4 ? static_cast<TGWExecutionCount>(v) : gw_etInfinity;
  }
  std::uint8_t byte_FormulaBlinkLED() const { return FormulaBlinkLED ? 1 : 0; }
  void Setbyte_FormulaBlinkLED(std::uint8_t v) { FormulaBlinkLED = v != 0; }

  // The numeric addresses of the formula with their counts, filled on demand.
  TFormulaUpAddrCounter& addresses();
  // The parser, wired to the document the object is in.
  TFrmParser& parser();
  bool isObjAddrInFormula(std::int32_t addr) { return addresses().getAddrCount(addr) > 0; }

  // The defaults here are what InitFrm sets: a new object starts from them.
  std::uint8_t DIDO = 1;
  std::uint8_t alarmNr = 0;
  std::int32_t FrmOPCLinkID = 0;
  TGWExecutionCount FormulaExecutionCount = gw_etNone;
  TFrmDelayMs FormulaDelay;
  bool FormulaBlinkLED = false;
  std::uint8_t enableFirstControl = 0;

 protected:
  bool AlwaysInUse() const override { return true; }

 private:
  // initDef; steps: the (empty) steps are made and handed out as well.
  void InitFrm(bool reg, bool steps);
  // CopyObj; emptied: the parser holds the empty text initDef gave it, nothing since.
  void CopyFrm(const Objekt* copyFrom, bool emptied);

  std::uint32_t FFormulaDenyDO = 0;
  std::string FFormulaDenyDOName = "0";
  std::unique_ptr<TFormulaUpAddrCounter> FAddrCounter;
  std::unique_ptr<TFrmParser> FParser;
  // The document whose checks the parser calls; none while it calls none.
  TGWSetupCData* FParserDoc = nullptr;
  std::string FDOAOName = "0";
};

}  // namespace gw
