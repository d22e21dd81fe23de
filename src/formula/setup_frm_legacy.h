#pragma once
// The tree node of formulas stored in the older XML form, with its own parser that
// splits a text at its weakest operator.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "setup_KalvexXML_Formula.h"

namespace gw {

class TFormulaType : public TXMLFormulaLegacyBase {
 public:
  std::int32_t Faddr = -1;
  std::int32_t Fval = -1;
  std::string Fsval = "-1";
  TFormulaOperand Foperand = fop_Assign;
  bool FisFloat = false;
  std::int32_t FgetNArg = 0;

  // Parses a legacy formula text into this node; false on any fault.
  bool parseFormulaStr(const std::string& text);

  std::int32_t addr() const override { return Faddr; }
  std::string addrSt() const override;
  std::string ConstStr() const override;
  TFormulaOperand operand() const override { return Foperand; }
  std::string opStr() const override;
  std::string InfixStr() const override;
  bool SimilarTo(const TXMLFormulaLegacyBase& other) const override;
  std::unique_ptr<TXMLFormulaLegacyBase> MakeCopy() const override;

  TFormulaType* child(std::size_t i) const { return static_cast<TFormulaType*>(variables[i].get()); }
};

// For a text of two operands (addresses, whole numbers, decimals) and one of + - * /:
// the infix text of the tree parseFormulaStr makes of it, without making the tree.
// False for any other text, and where parseFormulaStr would fail.
bool LegacyInfixOfOneOperation(std::string_view text, std::string& infix);
// Whether LegacyInfixOfOneOperation gives text itself, found without forming it: two
// addresses of up to nine digits without leading zeros around one + - * /, no blanks.
bool LegacyInfixIsText(std::string_view text);

}  // namespace gw
