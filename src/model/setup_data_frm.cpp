// The answers the document gives the formula parsers of its formulas: the dialect of
// texts without marker, whether an address names an object that may be read, whether a
// Python call matches the device's functions.py, and whether a formula converts.
#include "setup_binfrm.h"
#include "setup_data.h"
#include "setup_frm.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs_frm.h"

namespace gw {

char TGWSetupData::GetDefaultFormulaParser() const {
  if (UseLegacyFormula) return 'L';
  return product()->bsetupGroup_XML() ? 'C' : 'B';
}

void TGWSetupData::UpdateFormulaParser(TFrmParser& parser) {
  const bool xml = product()->bsetupGroup_XML();
  const std::string dialect(1, GetDefaultFormulaParser());
  if (parser.XMLBased() == xml && parser.rt() == RulesTypeFromText(dialect)) return;
  // A change of the product or of the formula option: each formula goes on computing
  // what it computed, and its steps handed out follow its reading.
  parser.KeepMeaning();
  parser.SetJudgeAndDialect(xml, dialect);
  parser.RenewBin();
}

bool TGWSetupData::WireFormulaParser(TFrmParser& parser) {
  // One reading again for both settings, not one for each.
  parser.SetJudgeAndDialect(product()->bsetupGroup_XML(), std::string(1, GetDefaultFormulaParser()));
  parser.OnCheckAddr = [this](const TFrmToken& t) { return CheckFrmAddr(t); };
  parser.OnCheckPy = [this](const TFrmToken& t) { return CheckFrmPy(t); };
  return true;
}

TFrmToken TGWSetupData::CheckFrmAddr(const TFrmToken& token) const {
  TFrmToken r = token;
  const std::string a = token.addr();
  try {
    Objekt* obj = nullptr;
    if (!a.empty() && a != "0" && GetObjectByUpAddrOrNameGT0(a, obj) && obj) {
      if (obj->objectType() == otDO) r.errType = ftet_addr_is_DO;
      else if (obj->objectType() == otAO) r.errType = ftet_addr_is_AO;
      return r;
    }
  } catch (...) {
    // A lookup that fails finds nothing.
  }
  r.errType = ftet_addr_not_found;
  return r;
}

TFrmToken TGWSetupData::CheckFrmPy(const TFrmToken& token) {
  TFrmToken r = token;
  const std::int32_t n = FunctionsPyArgc(token.token);
  if (n < 0) r.errType = ftet_py_not_found;
  else if (token.argc == 0) r.errType = ftet_py_zero_argc;
  else if (n != token.argc) r.errType = ftet_py_argc;
  return r;
}

bool TGWSetupData::formulaToRPN(ObjektFrm* formula, std::string& errCode) {
  TFrmParser& p = formula->parser();
  if (!FFrmAnswersKept) {
    if (p.OK()) return true;
    errCode = p.errText();
    return false;
  }
  const std::uint64_t gen = GlobalUpAddrCounter->Generation();
  const char dialect = GetDefaultFormulaParser();
  TFrmAnswer& a = FFrmAnswers[formula];
  if (a.dialect != dialect || a.generation != gen || a.text != p.Getfrm_L()) {
    a.ok = p.OK();
    a.err = a.ok ? std::string() : p.errText();
    a.generation = gen;
    a.text = p.Getfrm_L();
    a.dialect = dialect;
  }
  if (!a.ok) errCode = a.err;
  return a.ok;
}

bool TGWSetupData::formulaToRPNTest(ObjektFrm* formula) { return formula->parser().OK(); }

bool TGWSetupData::formulaToRPN_e(ObjektFrm* formula) {
  std::string err;
  const bool ok = formulaToRPN(formula, err);
  if (OnStatusMessage) {
    if (ok) OnStatusMessage(this, formula, "OK", "Formula OK");
    else OnStatusMessage(this, formula, "Error", err);
  }
  return ok;
}

bool TGWSetupData::formulaToRPN0(ObjektFrm* formula, std::string& errCode) {
  std::string err;
  const bool ok = formulaToRPN(formula, err);
  TFormulaMembersList& members = formula->FormulaMembers();
  members.Clear();
  members.AddNew().setV(static_cast<std::uint16_t>(formula->id()), 0, 1, 0);
  if (!ok) errCode = "Formula " + std::to_string(formula->id() + 1) + ": " + err;
  return ok;
}

bool TGWSetupData::hasPy() {
  if (FunctionsPyHasLines()) return true;
  for (Objekt* o : FormulaDev()->ObjectList())
    if (auto* f = dynamic_cast<ObjektFrm*>(o); f && !f->parser().GetpyList().Empty()) return true;
  return false;
}

}  // namespace gw
