#include "setup_typeDefs_frm.h"

#include "gw_text.h"
#include "setup_binfrm.h"
#include "setup_frm.h"

namespace gw {

ObjektFrm::ObjektFrm(Objekt* copyFrom, bool reg) : Objekt(TPartsOnly{}) {
  FParser = std::make_unique<TFrmParser>();
  FAddrCounter = std::make_unique<TFormulaUpAddrCounter>();
  // As Construct, knowing that the parser holds the empty text initDef gives it. A copy
  // of a formula makes the steps anew, so they are not made before it.
  // The member defaults are what InitFrm sets, Objekt's too: a new object needs only the
  // flag and the empty text.
  const bool copiesFormula = dynamic_cast<const ObjektFrm*>(copyFrom) != nullptr;
  SetRegisterObjAddr(reg);
  SetFormula("");
  if (!copiesFormula) FParser->EmptiedBin();
  if (copyFrom) CopyFrm(copyFrom, true);
}

ObjektFrm::~ObjektFrm() = default;

std::uint32_t ObjektFrm::NameToObjAddr(const std::string& text) const {
  if (Fparent) return Fparent->NameToAddrHook(text);
  return static_cast<std::uint32_t>(StrToIntDef(text, 0));
}

bool ObjektFrm::SetobjectAddrDownStr(const std::string& value) {
  FDOAOName = value;
  return true;
}

std::uint32_t ObjektFrm::GetobjectAddrDown() const { return NameToObjAddr(FDOAOName); }

void ObjektFrm::SetobjectAddrDown(std::uint32_t value) {
  FobjectAddrDown = value;
  FDOAOName = std::to_string(value);
}

void ObjektFrm::SetFormulaDenyDO(std::uint32_t v) {
  FFormulaDenyDO = v;
  FFormulaDenyDOName = std::to_string(v);
}

void ObjektFrm::SetFormulaDenyDOName(const std::string& v) {
  FFormulaDenyDOName = v;
  FFormulaDenyDO = NameToObjAddr(v);
}

std::string ObjektFrm::Formula() const { return FParser->Getfrm(); }

void ObjektFrm::SetFormula(const std::string& v) {
  FParser->Setfrm(v);
  FAddrCounter->Clear();
  // What the formula refers to changed: answers derived from it are stale.
  upAddrState()->Update();
}

// The storage form and the marker a stored text gets are decided by the document's
// judge and default dialect: the parser is prepared for them first, whatever has or
// has not used it before.
std::string ObjektFrm::FormulaL() { return parser().Getfrm_L(); }

void ObjektFrm::SetFormulaL(const std::string& v) {
  parser().Setfrm_L(v);
  FAddrCounter->Clear();
}

TFormulaMembersList& ObjektFrm::FormulaMembers() { return parser().Getbin(); }

std::uint16_t ObjektFrm::formulaMemberCount() { return static_cast<std::uint16_t>(FormulaMembers().Count()); }

TFrmParser& ObjektFrm::parser() {
  // The checks answer for the document the object is in now: a formula copied from
  // another document (a paste, a conversion) must neither judge its addresses by that
  // one nor call it once it is gone.
  if (FParserDoc != Fparent) {
    // Moved from a document whose settings the text was read under: it keeps its meaning.
    if (FParserDoc) FParser->KeepMeaning();
    FParser->OnCheckAddr = nullptr;
    FParser->OnCheckPy = nullptr;
    FParserDoc = nullptr;
  }
  if (!FParser->OnCheckAddr) {
    // Within a full document the document installs its checks and default dialect;
    // until then the parser is prepared again on each use.
    if (Fparent && Fparent->WireFormulaParser(*FParser)) FParserDoc = Fparent;
    FParser->SetLegacyXMLUseBinError(true);
  } else if (Fparent) {
    // A change of the product or of the formula option reaches formulas made before it.
    Fparent->UpdateFormulaParser(*FParser);
  }
  // Ids move when formulas before this one are removed; the steps carry the current one.
  FParser->SetfrmID(static_cast<std::uint16_t>(id()));
  return *FParser;
}

TFormulaUpAddrCounter& ObjektFrm::addresses() {
  if (FAddrCounter->Count() == 0) {
    for (const auto& t : parser().GetaddrList()) {
      std::int32_t a;
      std::string text = t.addr();
      bool digits = !text.empty();
      for (char c : text)
        if (c < '0' || c > '9') digits = false;
      if (digits && TryStrToInt(text, a)) FAddrCounter->IncAddr(a);
    }
  }
  return *FAddrCounter;
}

void ObjektFrm::initDef(bool reg) { InitFrm(reg, true); }

// Keep in step with the member defaults in the header: a new object starts from those.
void ObjektFrm::InitFrm(bool reg, bool steps) {
  Objekt::initDef(reg);
  FFormulaDenyDO = 0;
  FFormulaDenyDOName = "0";
  SetobjectAddrDown(0);
  DIDO = 1;
  alarmNr = 0;
  FrmOPCLinkID = 0;
  FormulaExecutionCount = gw_etNone;
  FormulaDelay = TFrmDelayMs{};
  FormulaBlinkLED = false;
  enableFirstControl = 0;
  SetFormula("");
  if (steps) FParser->Getbin().Clear();
}

void ObjektFrm::CopyObj(const Objekt* copyFrom) { CopyFrm(copyFrom, false); }

void ObjektFrm::CopyFrm(const Objekt* copyFrom, bool emptied) {
  // Onto itself a copy would first empty the member list it reads.
  if (copyFrom == this) return;
  Objekt::CopyObj(copyFrom);
  auto f = dynamic_cast<const ObjektFrm*>(copyFrom);
  if (!f) return;
  // The source as its document reads it now (after a change of its product or
  // formula option), its text and steps alike.
  const_cast<ObjektFrm*>(f)->parser();
  DIDO = f->DIDO;
  alarmNr = f->alarmNr;
  // An empty text under the same default would be read again to the same result; only
  // the handed-out steps go, as they would.
  if (emptied && f->FParser->Getfrm().empty() && f->FParser->rt() == FParser->rt())
    FParser->ClearBin();
  else
    FParser->CopyFrom(*f->FParser);
  FAddrCounter->Clear();
  FrmOPCLinkID = f->FrmOPCLinkID;
  FormulaExecutionCount = f->FormulaExecutionCount;
  FormulaDelay = f->FormulaDelay;
  SetFormulaDenyDO(f->FFormulaDenyDO);
  FormulaBlinkLED = f->FormulaBlinkLED;
  enableFirstControl = f->enableFirstControl;
  TFormulaMembersList& mine = parser().EmptiedBin();
  const TFormulaMembersList& theirs = f->FParser->Getbin();
  for (int i = 0; i < theirs.Count(); ++i)
    mine.AddNew().setV(static_cast<std::uint16_t>(id()), theirs[i].operation, theirs[i].operandType, theirs[i].operand);
}

}  // namespace gw
