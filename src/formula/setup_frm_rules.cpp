/*
 * Builds the lookup tables of the formula dialects and maps dialect types to their "[X]" markers
 * and back. SetArr merges operator rows with override rows into a_op, then derives the maps by xml
 * name, binary code and input spelling from it, plus a first-character index that FindInput
 * searches. The three rule sets live in one static object filled on first use, and callers get
 * const references to it. SelectFormulaRules picks a set by type and falls back to the caller's
 * default.
 */
#include "setup_frm_rules.h"

#include <algorithm>

namespace gw {

namespace {
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
}  // namespace

bool TFrmCaseBlindLess::operator()(std::string_view a, std::string_view b) const {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto ca = static_cast<unsigned char>(LowerAscii(a[i]));
    auto cb = static_cast<unsigned char>(LowerAscii(b[i]));
    if (ca != cb) return ca < cb;
  }
  return a.size() < b.size();
}

void TFrmRules::SetArr(const TFrmOpRec* table, int lastRow, const TFrmOpRec* over, int lastOver) {
  std::array<TFrmOpRec, kFormulaOperandCount> overSlot{};
  for (int v = 0; v < kFormulaOperandCount; ++v) {
    overSlot[v].Init();
    // An operand without a row in the table keeps this ftt_init entry, so a_op can be indexed by
    // any operand below kFormulaOperandCount.
    a_op[v] = TFrmOpRec{static_cast<TFormulaOperand>(v), ftt_init, 0, 0, {}};
  }
  for (int i = 0; i <= lastOver; ++i) overSlot[over[i].op] = over[i];
  for (int i = 0; i <= lastRow; ++i) {
    const TFrmOpRec& row = table[i];
    // An override counts only for an operand that the table also lists; a slot whose op is still
    // fop_init has none.
    a_op[row.op] = overSlot[row.op].op != fop_init ? overSlot[row.op] : row;
  }
  d_xml.clear();
  d_bin.clear();
  d_input.clear();
  inputLengths.fill(0);
  inputIndexed = true;
  for (auto& bucket : inputByFirst) bucket.clear();
  for (int v = 0; v < kFormulaOperandCount; ++v) {
    // Operands sharing an xml name or binary code overwrite each other, so the highest operand
    // number wins.
    d_xml[std::string(a_op[v].xml)] = a_op[v];
    d_bin[a_op[v].bin] = a_op[v];
  }
  for (const auto& s : FrmInputSpellings) {
    d_input[std::string(s.spelling)] = a_op[s.op];
    // With several spellings for one operand the last one listed becomes its output spelling, cut
    // to 16 characters.
    a_rinput[s.op] = std::string(s.spelling.substr(0, 16));
  }
  for (const auto& [spelling, rec] : d_input) {
    const auto first = spelling.empty() ? 255 : static_cast<unsigned char>(LowerAscii(spelling.front()));
    // The length mask has 32 bits, so a length of 32 or more has no bit. One such spelling, or a
    // non-ASCII first character, turns the index off for the whole set, and FindInput then uses
    // d_input.
    if (first < 128 && spelling.size() < 32) {
      inputLengths[first] |= 1u << spelling.size();
      std::string lower = spelling;
      for (char& c : lower) c = LowerAscii(c);
      inputByFirst[first].push_back({std::move(lower), rec});
    } else {
      inputIndexed = false;
    }
  }
}

std::string TFrmRules::toInputStr(TFormulaOperand op, std::string_view def) const {
  switch (op) {
    case fop_init: return {};
    case fop_Assign: return "assign";
    case fop_py:
    case fop_py_simple: return std::string(def);
    default: break;
  }
  if (op >= kFormulaOperandCount || a_rinput[op].empty()) return "?";
  return a_rinput[op];
}

const TFrmOpRec* TFrmRules::FindInput(std::string_view spelling) const {
  if (inputIndexed && !spelling.empty()) {
    const auto first = static_cast<unsigned char>(LowerAscii(spelling.front()));
    if (first >= 128) return nullptr;
    for (const TInputEntry& e : inputByFirst[first]) {
      if (e.spelling.size() != spelling.size()) continue;
      // The bucket already proves that the first character matches, so the comparison starts at
      // the second.
      std::size_t i = 1;
      while (i < spelling.size() && LowerAscii(spelling[i]) == e.spelling[i]) ++i;
      if (i == spelling.size()) return &e.rec;
    }
    return nullptr;
  }
  auto it = d_input.find(spelling);
  return it == d_input.end() ? nullptr : &it->second;
}

namespace {

struct RuleSets {
  TFrmRules c, n, b;
  RuleSets() {
    const int last = static_cast<int>(FrmOpTable.size()) - 1;
    c.typ = frmC;
    c.emptyErr = true;
    c.binFun = false;
    c.mergeOp = TFormulaOperandSet::FromMask(0x6014);
    c.ignorelvl = false;
    c.SetArr(FrmOpTable.data(), last, nullptr, -1);

    n.typ = frmN;
    n.emptyErr = true;
    n.binFun = false;
    n.mergeOp = TFormulaOperandSet::FromMask(0xE0FC);
    n.ignorelvl = true;
    n.SetArr(FrmOpTable.data(), last, nullptr, -1);

    b.typ = frmB;
    b.emptyErr = false;
    b.binFun = true;
    b.mergeOp = TFormulaOperandSet::FromMask(0x6014);
    b.ignorelvl = false;
    // The same base rows as the other two sets, with FrmOpTableB laid over them.
    b.SetArr(FrmOpTable.data(), last, FrmOpTableB.data(), static_cast<int>(FrmOpTableB.size()) - 1);
  }
};

const RuleSets& Sets() {
  static const RuleSets sets;
  return sets;
}

}  // namespace

void BuildFormulaRuleSets() { (void)Sets(); }
const TFrmRules& FrmRulesC() { return Sets().c; }
const TFrmRules& FrmRulesN() { return Sets().n; }
const TFrmRules& FrmRulesB() { return Sets().b; }

const TFrmRules& SelectFormulaRules(TFrmRulesType type, const TFrmRules* def) {
  switch (type) {
    case frmB: return FrmRulesB();
    case frmC: return FrmRulesC();
    case frmN: return FrmRulesN();
    // frmL has a marker but no rule set here, so it ends in this branch too.
    default: return def ? *def : FrmRulesC();
  }
}

TFrmRulesType RulesTypeFromMarker(std::string_view text) {
  // Only the first three characters are looked at, and the letter must be upper case: "[B]1+2"
  // gives frmB, "[b]" gives frm_init.
  if (text.size() < 3 || text[0] != '[' || text[2] != ']') return frm_init;
  switch (text[1]) {
    case 'B': return frmB;
    case 'C': return frmC;
    case 'L': return frmL;
    case 'N': return frmN;
    default: return frm_init;
  }
}

TFrmRulesType RulesTypeFromText(std::string_view text) {
  // One character of UTF-8 may take several bytes; only ASCII letters name a dialect.
  if (text.size() == 1) return RulesTypeFromMarker(std::string("[") + text[0] + "]");
  return RulesTypeFromMarker(text);
}

std::string RulesMarkerText(TFrmRulesType type) {
  switch (type) {
    case frmB: return "[B]";
    case frmC: return "[C]";
    case frmL: return "[L]";
    case frmN: return "[N]";
    default: return {};
  }
}

}  // namespace gw
