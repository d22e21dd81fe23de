#include "setup_formulaHelpLogic.h"

#include "gw_text.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_modelRoutines.h"
#include "setup_typeDefs.h"
#include "setup_typeDefs_frm.h"
#include "setup_typeDefs_io.h"

namespace gw {

namespace {

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size()) s.replace(p, from.size(), to);
  return s;
}

bool BuiltInIO(const Objekt* o) { return dynamic_cast<const ObjektZRK*>(o) != nullptr; }

}  // namespace

std::string TFormulaHelpLogic::JoinLines(const std::string& text) {
  // The editor breaks lines with "\n" where the grid's text had "\r\n" or "\r".
  return Replace(Replace(Replace(text, "\r\n", ""), "\r", ""), "\n", "");
}

const std::array<const char*, 4>& TFormulaHelpLogic::Header() {
  static const std::array<const char*, 4> h = {"", "Obj", "Dev. Comment", "Obj. Comment"};
  return h;
}

void TFormulaHelpLogic::SetFormula(TGWSetupData* doc, const std::string& text) {
  FDoc = doc;
  const std::string parserText = Replace(Replace(text, "\r\n", "\r"), "\n", "\r");
  if (parserText != FParser.Getfrm() || !FDoc) {
    if (doc) {
      doc->WireFormulaParser(FParser);
    } else {
      FParser.OnCheckAddr = nullptr;
      FParser.OnCheckPy = nullptr;
    }
    FParser.Setfrm(parserText);
    FActive = TFrmToken{};
    FErr = FParser.errText();
  }
  FEditor = text;
  rebuild();
  colour();
}

bool TFormulaHelpLogic::EditorChanged(TGWSetupData* doc, const std::string& text) {
  if (Replace(Replace(text, "\r\n", "\r"), "\n", "\r") == FParser.Getfrm()) {
    FEditor = text;
    return false;
  }
  SetFormula(doc, text);
  return true;
}

void TFormulaHelpLogic::rebuild() {
  FRows.clear();
  std::vector<TFrmToken> toks;
  for (const auto& t : FParser.GetpyList()) toks.push_back(t);
  for (const auto& t : FParser.GetaddrList()) toks.push_back(t);
  for (const auto& t : FParser.GetconstList()) toks.push_back(t);
  const std::unordered_map<ObjektFrm*, Objekt*>* notInUse = FDoc ? &FDoc->GetFormulaNotInUse() : nullptr;
  for (const TFrmToken& t : toks) {
    TRow r;
    r.token = t;
    if (t.valid()) r.cells[0] = t.token;
    r.cells[1] = t.isConst() ? "const" : "--";
    if (FDoc && !t.isConst() && t.typ != ftt_fun) {
      const std::string a = t.addr();
      Objekt* o = nullptr;
      if (!a.empty() && FDoc->GetObjectByUpAddrOrNameGT0(a, o) && o) r.obj = o;
    }
    if (Objekt* o = r.obj) {
      r.cells[1] = ObjectDisplayId(*o);
      auto* frm = dynamic_cast<ObjektFrm*>(o);
      Device* dev = o->OwnerDevice();
      if (!frm && !BuiltInIO(o) && dev) r.cells[2] = dev->Comment();
      r.cells[3] = o->Comment();
      if (frm && notInUse) {
        auto it = notInUse->find(frm);
        if (it != notInUse->end()) {
          r.redBorder = true;
          r.hint = ObjectDisplayId(*o) + ": Device not in use via @" +
                   std::to_string(it->second ? it->second->objectAddrUp() : 0);
        }
      } else if (!frm && !BuiltInIO(o) && dev && !dev->InUse()) {
        r.redBorder = true;
        r.hint = ObjectDisplayId(*o) + ": Device not in use";
      }
    }
    FRows.push_back(std::move(r));
  }
  if (FRows.empty()) FRows.emplace_back();
}

void TFormulaHelpLogic::colour() {
  FSpans.clear();
  auto mark = [this](const TFrmToken& t, TStyle st) {
    if (!t.valid()) return;
    FSpans.push_back(TSpan{t.pos - 1, static_cast<std::int32_t>(Utf16Length(t.token)), st});
  };
  mark(FActive, stActive);
  for (const auto& t : FParser.GetpyList())
    if (FDoc && FDoc->CheckFrmPy(t).hasError()) mark(t, stRed);
  for (const auto& t : FParser.GetaddrList()) {
    Objekt* o = nullptr;
    const std::string a = t.addr();
    if (!FDoc || a.empty() || !FDoc->GetObjectByUpAddrOrNameGT0(a, o) || !o) mark(t, stRed);
  }
  for (const auto& t : FParser.GetconstList())
    if (t.isConst()) mark(t, stBlue);
  if (FParser.hasError()) mark(FParser.errToken(), stRed);
}

void TFormulaHelpLogic::ClickAt(std::int32_t caret) {
  FActive = FParser.GetByPos(caret);
  colour();
}

void TFormulaHelpLogic::SelectRow(std::int32_t row) {
  if (row < 1 || row > static_cast<std::int32_t>(FRows.size())) return;
  const TFrmToken& t = FRows[static_cast<std::size_t>(row - 1)].token;
  if (!t.valid()) return;
  FActive = FParser.GetByPos(t.pos);
  colour();
}

std::int32_t TFormulaHelpLogic::ActiveRow() const {
  if (!FActive.valid()) return -1;
  for (std::size_t i = 0; i < FRows.size(); ++i)
    if (FRows[i].token.pos == FActive.pos) return static_cast<std::int32_t>(i) + 1;
  return -1;
}

}  // namespace gw
