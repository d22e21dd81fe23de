#pragma once
// Rule dialects of the formula language: one rule set per dialect (frmB, frmC, frmN).
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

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
  // For each first character (ASCII, lower case) the lengths of the input spellings that
  // start with it, one bit per length: most scans are settled without a lookup.
  std::array<std::uint32_t, 128> inputLengths{};
  bool inputIndexed = true;  // false: some spelling has no bit, every length may be one
  // The same spellings (lower case) with their entries, by first character.
  struct TInputEntry {
    std::string spelling;
    TFrmOpRec rec;
  };
  std::array<std::vector<TInputEntry>, 128> inputByFirst;

  // Fills the tables from the operator rows (last index lastRow) and the override rows
  // (last index lastOver; -1 for none).
  void SetArr(const TFrmOpRec* table, int lastRow, const TFrmOpRec* over, int lastOver);
  // The output spelling of an operand; def is the name of a Python call.
  std::string toInputStr(TFormulaOperand op, std::string_view def) const;
  // The entry of an input spelling (letter case ignored), or nullptr.
  const TFrmOpRec* FindInput(std::string_view spelling) const;
  // Whether some input spelling has this length and first character.
  bool MayBeInput(char first, std::size_t length) const {
    const auto c = static_cast<unsigned char>(first >= 'A' && first <= 'Z' ? first + 32 : first);
    if (!inputIndexed) return true;
    return c < 128 && length < 32 && (inputLengths[c] >> length & 1u) != 0;
  }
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
