#pragma once
// Rule dialects of the formula language: one rule set per dialect (frmB, frmC, frmN).
#include <array>
#include <map>
#include <string>
#include <string_view>

#include "setup_frm_optypes.h"

namespace gw {

// Ordinal, letter-case blind (ASCII) key order for the input spellings.
struct TFrmCaseBlindLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

class TFrmRules {
 public:
  TFrmRulesType typ = frm_init;
  std::map<std::string, TFrmOpRec, TFrmCaseBlindLess> d_input;
  std::map<std::string, TFrmOpRec, std::less<>> d_xml;
  std::map<std::uint8_t, TFrmOpRec> d_bin;
  std::array<TFrmOpRec, kFormulaOperandCount> a_op{};
  std::array<std::string, kFormulaOperandCount> a_rinput{};
  bool binFun = false;
  bool emptyErr = true;
  TFormulaOperandSet mergeOp;
  bool ignorelvl = false;

  // Fills the tables from the operator rows (last index lastRow) and the override rows
  // (last index lastOver; -1 for none).
  void SetArr(const TFrmOpRec* table, int lastRow, const TFrmOpRec* over, int lastOver);
  // The output spelling of an operand; def is the name of a Python call.
  std::string toInputStr(TFormulaOperand op, std::string_view def) const;
  // The entry of an input spelling (letter case ignored), or nullptr.
  const TFrmOpRec* FindInput(std::string_view spelling) const;
};

// Builds the three global rule sets (done on first use as well).
void BuildFormulaRuleSets();
const TFrmRules& FrmRulesC();
const TFrmRules& FrmRulesN();
const TFrmRules& FrmRulesB();
// frmB, frmC, frmN give their set; any other type gives def, or the frmC set.
const TFrmRules& SelectFormulaRules(TFrmRulesType type, const TFrmRules* def = nullptr);

TFrmRulesType RulesTypeFromMarker(std::string_view text);
TFrmRulesType RulesTypeFromText(std::string_view text);
std::string RulesMarkerText(TFrmRulesType type);

}  // namespace gw
