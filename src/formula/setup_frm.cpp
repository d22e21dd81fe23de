#include "setup_frm.h"

#include <cctype>
#include <cmath>
#include <set>
#include <unordered_map>

#include "gw_text.h"
#include "setup_frm_numbers.h"

namespace gw {

// The members' defaults are what Clear sets.
TFrmParser::TFrmParser() = default;

TFrmParser::~TFrmParser() = default;

bool TFrmParser::Setr(const std::string& text) { return Setrt(RulesTypeFromText(text)); }

bool TFrmParser::Setrt(TFrmRulesType type) {
  // Without a dialect a text would be read by one set of rules and stored without the
  // marker that keeps that reading.
  if (RulesMarkerText(type).empty()) return false;
  bool changed = type != FRulesDefaultT;
  FRulesDefaultT = type;
  FRulesDefault = RulesMarkerText(type);
  // A text without marker means what the default says: read with the old one it would
  // keep a meaning that its storage form no longer gives it.
  if (changed) Reread();
  return true;
}

bool TFrmParser::SetJudgeAndDialect(bool xmlBased, const std::string& dialect) {
  std::optional<ForeignText> foreign = std::move(FForeign);
  FForeign.reset();
  const TFrmRulesType type = RulesTypeFromText(dialect);
  const bool known = !RulesMarkerText(type).empty();
  const bool changed = xmlBased != FXMLBased || (known && type != FRulesDefaultT);
  FXMLBased = xmlBased;
  if (known) {
    FRulesDefaultT = type;
    FRulesDefault = RulesMarkerText(type);
  }
  if (changed) Reread();
  if (foreign) TakeText(*foreign);
  return known;
}

void TFrmParser::KeepMeaning() {
  if (!FForeign && !FFrm.empty()) FForeign = AsForeign();
}

void TFrmParser::SetXMLBased(bool v) {
  if (v == FXMLBased) return;
  FXMLBased = v;
  Reread();
}

void TFrmParser::SetLegacyXMLUseBinError(bool v) {
  if (v == FXML_LegacyUseBinErr) return;
  FXML_LegacyUseBinErr = v;
  Reread();
}

void TFrmParser::Reread() {
  if (FRulesUsedT == frm_init) return;  // no text set yet
  std::string text = FFrm;
  // The steps handed out by Getbin are the caller's until ClearBin or a new text: a
  // held reference stays valid and the caller's changes stay.
  std::unique_ptr<TFormulaMembersList> handedOut = std::move(FBinCopy);
  std::optional<ForeignText> foreign = std::move(FForeign);
  Clear();
  Setfrm(text);
  FBinCopy = std::move(handedOut);
  FForeign = std::move(foreign);
}

void TFrmParser::Clear() {
  FFrm.clear();
  FRulesUsedT = frm_init;
  FPosToken.reset();
  FConstList.reset();
  FAddrList.reset();
  FvalList.reset();
  FPyList.reset();
  FInfix.reset();
  FPostfix.reset();
  FBin.reset();
  FBinCopy.reset();
  FXML.reset();
  FXML_Legacy.reset();
  FBinT = InitialToken();
  FXMLT = InitialToken();
  FCompatibleD.clear();
  FStoredForm.reset();
  FForeign.reset();
}

void TFrmParser::ClearBin() { FBinCopy.reset(); }

bool TFrmParser::HasMarker() const {
  const TFrmTokenList& in = GetInfix();
  return in.Count() > 0 && in[0].typ == ftt_special;
}

void TFrmParser::SetRulesUsed() {
  TFrmRulesType e = GetInfix().rulesE();
  FRulesUsedT = e != frm_init ? e : FRulesDefaultT;
}

void TFrmParser::Setfrm(const std::string& v) {
  FForeign.reset();
  if (!v.empty() && v == FFrm && FRulesUsedT != frm_init) return;
  Clear();
  FFrm = v;
  SetDerivedNames();
}

void TFrmParser::SetDerivedNames() {
  SetRulesUsed();
  // The tokens cut the text without gap or overlap, and markers come first only: the
  // text without them is what follows the markers' bytes.
  std::size_t markerBytes = 0;
  for (const TFrmToken& t : GetInfix()) {
    if (t.typ != ftt_special) break;
    markerBytes += t.token.size();
  }
  FFrmNR.assign(FFrm, markerBytes, std::string::npos);
  FFrmWR = RulesMarkerText(FRulesUsedT) + FFrmNR;
}

bool TFrmParser::TokensServeLegacyText() const {
  // Without marker, and after "[C]" or "[L]", a text is cut by the frmC rules, as it is
  // after "[L]" alone.
  const TFrmRulesType e = GetInfix().rulesE();
  return e == frm_init || e == frmC || e == frmL;
}

void TFrmParser::SetfrmLegacyOf(const TFrmParser& plain) {
  // The same tokens after the markers, moved from where plain's markers end to where
  // "[L]" ends.
  const TFrmTokenList& src = plain.GetInfix();
  int first = 0;
  std::int32_t markerUnits = 0;
  while (first < src.Count() && src[first].typ == ftt_special) {
    markerUnits += static_cast<std::int32_t>(Utf16Length(src[first].token));
    ++first;
  }
  const std::int32_t shift = 3 - markerUnits;
  Clear();
  FFrm = "[L]" + plain.FFrmNR;
  FInfix = std::make_unique<TFrmTokenList>();
  FInfix->Reserve(static_cast<std::size_t>(src.Count() - first) + 1);
  TFrmToken marker;
  marker.token = "[L]";
  marker.pos = 1;
  marker.typ = ftt_special;
  FInfix->Add(std::move(marker));
  for (int i = first; i < src.Count(); ++i) {
    TFrmToken t = src[i];
    t.pos += shift;
    if (t.lvl != 0) t.lvl += shift;
    FInfix->Add(std::move(t));
  }
  FInfix->parsedWith = src.parsedWith;
  // What SetDerivedNames would find: the dialect of the last marker, the text after it.
  FRulesUsedT = frmL;
  FFrmNR = plain.FFrmNR;
  FFrmWR = FFrm;
}

namespace {

// The tokens of the empty text as a text is first read (before its dialect is known):
// every new or reset formula has it, so it is read once.
const TFrmTokenList& EmptyTextTokens() {
  static const TFrmTokenList tokens = [] {
    TFrmTokenList l;
    formulaToTokensT("", l, frm_init);
    return l;
  }();
  return tokens;
}

}  // namespace

const TFrmTokenList& TFrmParser::GetInfix() const {
  if (!FInfix) {
    if (FFrm.empty() && FRulesUsedT == frm_init) {
      FInfix = std::make_unique<TFrmTokenList>(EmptyTextTokens());
    } else {
      FInfix = std::make_unique<TFrmTokenList>();
      formulaToTokensT(FFrm, *FInfix, FRulesUsedT);
    }
  }
  return *FInfix;
}

const TFrmTokenList& TFrmParser::GetPostfix() const {
  if (!FPostfix) {
    FPostfix = std::make_unique<TFrmTokenList>();
    InfixToPostfix(GetInfix(), *FPostfix, rulesUsed());
  }
  return *FPostfix;
}

const TFrmTokenList& TFrmParser::GetaddrList() const {
  if (!FAddrList) {
    FAddrList = std::make_unique<TFrmTokenList>();
    for (TFrmToken t : GetInfix()) {
      if (t.typ != ftt_var) continue;
      // The legacy dialect is not judged by the tokenizer's checks.
      if (IsLegacy()) t.errType = ftet_init;
      FAddrList->Add(t);
    }
  }
  return *FAddrList;
}

const TFrmTokenList& TFrmParser::GetconstList() const {
  if (!FConstList) {
    FConstList = std::make_unique<TFrmTokenList>();
    for (const TFrmToken& t : GetInfix())
      if (t.isConst()) FConstList->Add(t);
  }
  return *FConstList;
}

const TFrmTokenList& TFrmParser::GetvalList() const {
  if (!FvalList) {
    FvalList = std::make_unique<TFrmTokenList>();
    for (const TFrmToken& t : GetInfix())
      if (t.isConstVar()) FvalList->Add(t);
  }
  return *FvalList;
}

const TFrmTokenList& TFrmParser::GetpyList() const {
  if (!FPyList) {
    FPyList = std::make_unique<TFrmTokenList>();
    for (const TFrmToken& t : GetPostfix())
      if (t.opType == fop_py || t.opType == fop_py_simple) FPyList->Add(t);
  }
  return *FPyList;
}

const std::vector<std::int32_t>& TFrmParser::GetPosToken() const {
  if (!FPosToken) {
    FPosToken = std::make_unique<std::vector<std::int32_t>>();
    const TFrmTokenList& in = GetInfix();
    for (int i = 0; i < in.Count(); ++i)
      FPosToken->insert(FPosToken->end(), Utf16Length(in[i].token), i);
  }
  return *FPosToken;
}

TFrmToken TFrmParser::GetByPos(std::int32_t I) const {
  const auto& p = GetPosToken();
  if (I <= 0 || static_cast<std::size_t>(I) > p.size()) return InitialToken();
  return GetInfix()[p[static_cast<std::size_t>(I) - 1]];
}

TFrmToken TFrmParser::TokenAtPos(std::int32_t I) const {
  // As GetByPos, without the table of every position: one position is asked for.
  if (I <= 0) return InitialToken();
  std::size_t end = 0;
  for (const TFrmToken& t : GetInfix()) {
    end += Utf16Length(t.token);
    if (end >= static_cast<std::size_t>(I)) return t;
  }
  return InitialToken();
}

void TFrmParser::AddZeroMember() const {
  FormulaMember& m = FBin->AddNew();
  m.setV(GetfrmID(), 0, kOperandConst, 0);
}

void TFrmParser::BuildBin() const {
  FBin = std::make_unique<TFormulaMembersList>();
  const TFrmTokenList& post = GetPostfix();
  FBinT = post.LastOrErr();
  if (!FBinT.hasError() && rulesUsed().emptyErr && post.Empty()) FBinT = EmptyFormulaToken();
  FBinT = CheckBinSupport(GetInfix()) * FBinT;
  if (!FBinT.hasError()) FBinT = PostfixToBin(post, *FBin, rulesUsed());
  if (FBinT.hasError()) {
    FBin->Clear();
    if (FBinZeroOnErr) AddZeroMember();
  }
  StampFrmID();
}

TFrmToken TFrmParser::EncodingError() const {
  for (const TFrmToken& t : GetInfix())
    if (t.errType == ftet_bad_utf8) return t;
  return InitialToken();
}

void TFrmParser::BuildBinLegacy() const {
  FBin = std::make_unique<TFormulaMembersList>();
  FBinT = InitialToken();
  FBin_LegacyErr.clear();
  std::int32_t pos = -1;
  bool ok = false;
  // The legacy parsers read characters; bytes that are none are refused as such.
  if (TFrmToken bad = EncodingError(); bad.hasError()) {
    FBinT = bad;
    FBin_LegacyErr = bad.ErrText();
    if (FBinZeroOnErr) AddZeroMember();
    StampFrmID();
    return;
  }
  try {
    ok = formulaToBinRPN(FFrmNR, *FBin, FBin_LegacyErr, pos, FXMLBased, nullptr);
    if (pos > 0) {
      pos += static_cast<std::int32_t>(Utf16Length(FFrm)) - static_cast<std::int32_t>(Utf16Length(FFrmNR));
      FBinT = TokenAtPos(pos);
    }
    if (!ok) FBinT.errType = ftet_custom;
  } catch (...) {
    ok = false;
    FBinT.errType = ftet_custom;
    FBin_LegacyErr = "Parse error";
  }
  if (!ok) {
    FBin->Clear();
    if (FBinZeroOnErr) AddZeroMember();
  }
  StampFrmID();
}

const TFormulaMembersList& TFrmParser::GetBinMembers() const {
  if (!FBin) {
    if (IsLegacy())
      BuildBinLegacy();
    else
      BuildBin();
  }
  return *FBin;
}

TFrmToken TFrmParser::binTRaw() const {
  GetBinMembers();
  return FBinT;
}

TFrmToken TFrmParser::GetbinT() const {
  TFrmToken t = binTRaw();
  if (!t.hasError()) return CheckAddrTokens(GetaddrList());
  return t;
}

TFormulaMembersList& TFrmParser::Getbin() const {
  if (!FBinCopy) {
    FBinCopy = std::make_unique<TFormulaMembersList>();
    const TFormulaMembersList& src = GetBinMembers();
    for (int i = 0; i < src.Count(); ++i) FBinCopy->Add(src[i]);
  }
  return *FBinCopy;
}

TFormulaMembersList& TFrmParser::EmptiedBin() {
  if (FBinCopy)
    FBinCopy->Clear();
  else
    FBinCopy = std::make_unique<TFormulaMembersList>();
  return *FBinCopy;
}

void TFrmParser::StampFrmID() const {
  if (!FBin) return;
  for (int i = 0; i < FBin->Count(); ++i) (*FBin)[i].formulaID = FFrmID;
}

std::uint16_t TFrmParser::GetfrmID() const {
  if (FBin && !FBin->Empty()) return FBin->Last().formulaID;
  return FFrmID;
}

void TFrmParser::SetfrmID(std::uint16_t v) {
  if (v == FFrmID) return;
  FFrmID = v;
  StampFrmID();
}

void TFrmParser::BuildXML() const {
  if (FXML) return;
  const TFrmTokenList& post = GetPostfix();
  FXMLT = post.LastOrErr();
  if (!FXMLT.hasError() && rulesUsed().emptyErr && post.Empty()) FXMLT = EmptyFormulaToken();
  FXMLT = FXMLT * CheckXMLSupport(GetInfix());
  if (!FXMLT.hasError()) FXMLT = PostfixToXML(post, FXML, rulesUsed());
  if (!FXML) FXML = std::make_unique<TXMLFormula>();
}

void TFrmParser::BuildXMLLegacy() const {
  if (FXML_Legacy) return;
  GetBinMembers();
  if (FXML_LegacyUseBinErr) {
    FXMLT = FBinT;
    FXML_LegacyErr = FBin_LegacyErr;
  } else {
    FXMLT = InitialToken();
    FXML_LegacyErr.clear();
  }
  if (!FXMLT.hasError()) FXMLT = EncodingError();
  if (!FXMLT.hasError()) {
    auto node = std::make_unique<TFormulaType>();
    bool ok = false;
    try {
      ok = node->parseFormulaStr(FFrmNR);
    } catch (...) {
      ok = false;
    }
    if (ok) {
      FXML_Legacy = std::move(node);
    } else {
      FXMLT = InitialToken();
      FXMLT.errType = ftet_custom;
      FXML_LegacyErr = "Parse error";
    }
  }
  if (!FXML_Legacy) FXML_Legacy = std::make_unique<TFormulaType>();
}

const TXMLFormulaLegacyBase& TFrmParser::Getxml() const {
  if (IsLegacy()) {
    BuildXMLLegacy();
    return *FXML_Legacy;
  }
  BuildXML();
  return *FXML;
}

TFrmToken TFrmParser::xmlTRaw() const {
  Getxml();
  return FXMLT;
}

TFrmToken TFrmParser::GetxmlT() const {
  TFrmToken t = xmlTRaw();
  if (!t.hasError()) t = CheckAddrTokens(GetaddrList());
  if (!IsLegacy() && !t.hasError()) t = CheckPyTokens(GetpyList());
  return t;
}

TFrmToken TFrmParser::CheckAddrTokens(const TFrmTokenList& list) const {
  TFrmToken r = InitialToken();
  if (!OnCheckAddr) return r;
  for (const TFrmToken& t : list) {
    if (t.typ != ftt_var) continue;
    r = OnCheckAddr(t);
    if (r.hasError()) break;
  }
  return r;
}

TFrmToken TFrmParser::CheckPyTokens(const TFrmTokenList& list) const {
  TFrmToken r = InitialToken();
  if (!OnCheckPy) return r;
  for (const TFrmToken& t : list) {
    if (t.opType != fop_py && t.opType != fop_py_simple) continue;
    r = OnCheckPy(t);
    if (r.hasError()) break;
  }
  return r;
}

TFrmToken TFrmParser::errToken() const { return FXMLBased ? GetxmlT() : GetbinT(); }

std::string TFrmParser::errText() const {
  TFrmToken t = errToken();
  if (t.errType == ftet_custom) return FXMLBased ? FXML_LegacyErr : FBin_LegacyErr;
  return t.ErrText();
}

bool TFrmParser::SameMeaning(const TFrmParser& other) const {
  if (FFrmWR == other.FFrmWR) return true;
  TFrmToken a = FXMLBased ? xmlTRaw() : binTRaw();
  TFrmToken b = FXMLBased ? other.xmlTRaw() : other.binTRaw();
  if (other.IsLegacy() && b.hasError() && !a.hasError()) return true;
  if (a.hasError() && b.hasError()) return true;
  if (a.hasError()) return false;
  if (FXMLBased) return Getxml().InfixStr() == other.Getxml().InfixStr();
  return GetBinMembers().InfixStr() == other.GetBinMembers().InfixStr();
}

bool TFrmParser::OrdinaryInfixOfOneOperation(std::string& infix) const {
  // Two operands around one + - * /, none of them faulty: the postfix is the operands
  // and the operator, the tree one node with the two leaves, built without error, and
  // its infix text the leaves' texts around the operator's spelling.
  const TFrmTokenList& in = GetInfix();
  if (in.Count() != 3 || in.FirstErrPos >= 0) return false;
  const TFrmToken& a = in[0];
  const TFrmToken& op = in[1];
  const TFrmToken& b = in[2];
  if (op.typ != ftt_op || op.hasError()) return false;
  // The spellings the tree's text gives + - * /.
  static const std::string kSpelling[] = {FrmRulesC().toInputStr(fop_Add, ""), FrmRulesC().toInputStr(fop_Sub, ""),
                                          FrmRulesC().toInputStr(fop_Mul, ""), FrmRulesC().toInputStr(fop_Div, "")};
  int which;
  switch (op.opType) {
    case fop_Add: which = 0; break;
    case fop_Sub: which = 1; break;
    case fop_Mul: which = 2; break;
    case fop_Div: which = 3; break;
    default: return false;
  }
  const std::string& sep = kSpelling[which];
  for (const TFrmToken* t : {&a, &b}) {
    if ((t->typ != ftt_var && t->typ != ftt_const) || t->hasError() || t->opType == op.opType) return false;
    // A named address is written in parentheses: only "@" and digits go as they are.
    if (t->typ == ftt_var) {
      if (t->token.empty()) return false;
      for (std::size_t i = 1; i < t->token.size(); ++i)
        if (t->token[i] < '0' || t->token[i] > '9') return false;
    }
  }
  // A word spelling would need the blanks the tree's text puts around it.
  if (sep.empty() || std::isalpha(static_cast<unsigned char>(sep[0]))) return false;
  infix.clear();
  infix.reserve(a.token.size() + sep.size() + b.token.size());
  infix += a.token;
  infix += sep;
  infix += b.token;
  return true;
}

bool TFrmParser::LegacyReadsAlike() const {
  // SameMeaning with "[L]" + FFrmNR, where that reading is legacy: when the current
  // reading has no error, a faulty legacy reading counts as the same, and a sound one
  // must give the same infix text. For one + - * / between two operands that text is
  // known without reading the text again, and so is the current one's when its tokens
  // are two operands and the operator; anything else is compared in full.
  if (!FXMLBased) return false;
  std::string ordinary;
  const bool fromTokens = !FXML && OrdinaryInfixOfOneOperation(ordinary);
  // The commonest text is both readings' infix text already.
  if (fromTokens && ordinary == FFrmNR && LegacyInfixIsText(FFrmNR)) return true;
  std::string legacy;
  if (!LegacyInfixOfOneOperation(FFrmNR, legacy)) return false;
  if (fromTokens) return legacy == ordinary;
  if (xmlTRaw().hasError()) return false;
  return legacy == Getxml().InfixStr();
}

const TFrmParser::CompatibleAnswer* TFrmParser::FindCompatible(const std::string& text) const {
  for (const CompatibleAnswer& a : FCompatibleD)
    if (a.xmlBased == FXMLBased && a.legacyUseBinErr == FXML_LegacyUseBinErr && a.rulesDefault == FRulesDefaultT &&
        a.text == text && a.frmWR == FFrmWR)
      return &a;
  return nullptr;
}

bool TFrmParser::Compatible(const std::string& text) const {
  if (FFrmWR == text) return true;
  if (const CompatibleAnswer* a = FindCompatible(text)) return a->same;
  std::optional<TFrmParser> tmp;
  bool read = false;
  return CompatibleUsing(text, tmp, read);
}

bool TFrmParser::CompatibleUsing(const std::string& text, std::optional<TFrmParser>& into, bool& read) const {
  read = false;
  if (FFrmWR == text) return true;
  if (const CompatibleAnswer* a = FindCompatible(text)) return a->same;
  // The storage form asks about its own text as legacy text.
  const bool ownAsLegacy = FRulesUsedT != frm_init && text.size() == FFrmNR.size() + 3 &&
                           text.compare(0, 3, "[L]") == 0 && text.compare(3, std::string::npos, FFrmNR) == 0 &&
                           TokensServeLegacyText();
  if (ownAsLegacy && LegacyReadsAlike()) {
    FCompatibleD.push_back({FXMLBased, FXML_LegacyUseBinErr, FRulesDefaultT, FFrmWR, text, true});
    return true;
  }
  read = true;
  TFrmParser& tmp = into.emplace();
  tmp.SetXMLBased(FXMLBased);
  tmp.SetLegacyXMLUseBinError(FXML_LegacyUseBinErr);
  tmp.Setrt(FRulesDefaultT);
  // Its tokens serve again.
  if (ownAsLegacy)
    tmp.SetfrmLegacyOf(*this);
  else
    tmp.Setfrm(text);
  bool same = SameMeaning(tmp);
  FCompatibleD.push_back({FXMLBased, FXML_LegacyUseBinErr, FRulesDefaultT, FFrmWR, text, same});
  return same;
}

void TFrmParser::Adopt(TFrmParser& o) {
  // o read its text with this parser's settings: what it derived is what this one
  // would derive, but for the steps, which carry the id and the zero step on error.
  Clear();
  FFrm = std::move(o.FFrm);
  FFrmNR = std::move(o.FFrmNR);
  FFrmWR = std::move(o.FFrmWR);
  FRulesUsedT = o.FRulesUsedT;
  FInfix = std::move(o.FInfix);
  FPostfix = std::move(o.FPostfix);
  FXML = std::move(o.FXML);
  FXMLT = o.FXMLT;
  FXML_Legacy = std::move(o.FXML_Legacy);
  FXML_LegacyErr = std::move(o.FXML_LegacyErr);
  FCompatibleD = std::move(o.FCompatibleD);
  if (o.FBin && o.FBinZeroOnErr == FBinZeroOnErr) {
    FBin = std::move(o.FBin);
    FBinT = o.FBinT;
    FBin_LegacyErr = std::move(o.FBin_LegacyErr);
    StampFrmID();
  }
}

std::string TFrmParser::Getfrm_L() const {
  // Each save asks again; the answer stands until the text or a setting it depends on
  // changes.
  if (FStoredForm && FStoredForm->xmlBased == FXMLBased && FStoredForm->legacyUseBinErr == FXML_LegacyUseBinErr &&
      FStoredForm->rulesDefault == FRulesDefaultT)
    return FStoredForm->text;
  std::string text = StoredForm();
  FStoredForm = StoredFormMemo{FXMLBased, FXML_LegacyUseBinErr, FRulesDefaultT, text};
  return text;
}

std::string TFrmParser::StoredForm() const {
  if (FRulesDefaultT == frmL) return FFrm;
  if (!HasMarker()) return Compatible("[L]" + FFrmNR) ? FFrm : FFrmWR;
  if (FRulesUsedT == FRulesDefaultT && GetInfix().AllSpecial(FRulesDefault))
    return Compatible("[L]" + FFrmNR) ? FFrm : FRulesDefault + FFrm;
  if (IsLegacy()) {
    if (Compatible(FFrmNR)) return FFrm;
    // Reading back adds one marker: a text with more ("[L][L]x") is kept as it is.
    if (FFrm != "[L]" + FFrmNR) return FFrm;
    // The comparison is not symmetric (a faulty legacy reading counts as compatible
    // from the other side): drop the marker only when reading back restores it. The
    // text read as stored may have asked that already.
    const std::string plainWR = RulesMarkerText(FRulesDefaultT) + FFrmNR;
    for (const CompatibleAnswer& a : FCompatibleD)
      if (a.xmlBased == FXMLBased && a.legacyUseBinErr == FXML_LegacyUseBinErr && a.rulesDefault == FRulesDefaultT &&
          a.frmWR == plainWR && a.text == FFrm)
        return a.same ? FFrm : FFrmNR;
    TFrmParser plain;
    plain.SetXMLBased(FXMLBased);
    plain.SetLegacyXMLUseBinError(FXML_LegacyUseBinErr);
    plain.Setrt(FRulesDefaultT);
    plain.Setfrm(FFrmNR);
    return plain.Compatible("[L]" + FFrmNR) ? FFrm : FFrmNR;
  }
  return FFrm;
}

void TFrmParser::Setfrm_L(const std::string& v) {
  Setfrm(v);
  if (FRulesDefaultT == frmL) return;
  if (!HasMarker()) {
    const std::string asked = "[L]" + v;
    std::optional<TFrmParser> marked;
    bool read = false;
    if (!CompatibleUsing(asked, marked, read)) {
      // The legacy reading was just made: it becomes this one. The answer stays known
      // for the storage form, which asks the same of the plain text.
      const CompatibleAnswer* known = FindCompatible(asked);
      std::optional<CompatibleAnswer> plainAnswer;
      if (known) plainAnswer = *known;
      if (read)
        Adopt(*marked);
      else
        Setfrm(asked);
      if (plainAnswer) FCompatibleD.push_back(std::move(*plainAnswer));
    }
  } else if (FRulesUsedT == FRulesDefaultT && GetInfix().AllSpecial(FRulesDefault)) {
    if (!Compatible("[L]" + FFrmNR)) Setfrm(v.substr(3));
  }
}

void TFrmParser::CopyFrom(const TFrmParser& other) {
  const ForeignText from = other.AsForeign();
  TakeText(from);
  // A copy is often made before it is prepared for its document: that one decides then.
  if (!from.text.empty()) FForeign = from;
}

void TFrmParser::TakeText(const ForeignText& from) {
  const std::string& text = from.text;
  if (text != FFrm || FRulesUsedT == frm_init) Setfrm(text);
  if (text.empty()) return;
  if (FRulesDefaultT == from.rulesDefault && FXMLBased == from.xmlBased &&
      FXML_LegacyUseBinErr == from.legacyUseBinErr)
    return;
  // What the text computed where it was read, by the judge there: the same text, the
  // same with its dialect named, or an ordinary text of that computation, whichever
  // computes it here first.
  TFrmParser source;
  source.SetXMLBased(from.xmlBased);
  source.SetLegacyXMLUseBinError(from.legacyUseBinErr);
  source.Setrt(from.rulesDefault);
  source.Setfrm(text);
  const std::string computed = source.ComputedText();
  const std::string candidates[] = {text, source.FFrmWR, computed.empty() ? std::string() : "[C]" + computed};
  bool comparable = false;
  for (const std::string& c : candidates) {
    if (c.empty()) continue;
    TFrmParser trial;
    trial.SetXMLBased(FXMLBased);
    trial.SetLegacyXMLUseBinError(FXML_LegacyUseBinErr);
    trial.Setrt(FRulesDefaultT);
    trial.Setfrm(c);
    const std::optional<bool> alike = trial.ComputesAlike(source);
    if (!alike) continue;
    comparable = true;
    if (*alike) {
      if (c != FFrm) {
        // Steps handed out stay the caller's list, now of this text.
        std::unique_ptr<TFormulaMembersList> handedOut = std::move(FBinCopy);
        Setfrm(c);
        if (handedOut) {
          FBinCopy = std::move(handedOut);
          RenewBin();
        }
      }
      return;
    }
  }
  // Where the computations cannot be compared, the readings are, under this judge.
  if (comparable || FRulesDefaultT == from.rulesDefault) return;
  std::string marked = RulesMarkerText(from.rulesDefault) + text;
  if (!Compatible(marked)) Setfrm(marked);
}

std::string TFrmParser::WithDecimalPoints() const {
  // A text that does not read keeps its commas: a point could make it read as another.
  // (An address the document lacks is no fault of the text.)
  const TTokenErrType e = errToken().errType;
  const bool unread = (e >= ftet_empty && e <= ftet_parenthesis_mismatch) || e == ftet_too_deep || e == ftet_bad_utf8;
  if (FFrm.find(',') == std::string::npos || unread) return FFrm;
  std::string spelled, r;
  for (const TFrmToken& t : GetInfix()) {
    spelled += t.token;
    if (t.typ == ftt_const)
      for (char c : t.token) r += c == ',' ? '.' : c;
    else
      r += t.token;
  }
  return spelled == FFrm ? r : FFrm;
}

void TFrmParser::RenewBin() {
  if (!FBinCopy) return;
  FBinCopy->Clear();
  const TFormulaMembersList& src = GetBinMembers();
  for (int i = 0; i < src.Count(); ++i) FBinCopy->Add(src[i]);
}

// ---------------------------------------------------------------------------------
// Legacy readings against ordinary arithmetic.

namespace {

struct Reading {
  TFormulaOperand op = fop_Assign;
  bool leaf = false;
  bool isAddr = false;
  bool opaque = false;  // cannot be evaluated (time, integral, if, Python, names)
  std::uint32_t addr = 0;
  double value = 0;
  std::vector<Reading> kids;
};

double Single(double v) { return static_cast<double>(static_cast<float>(v)); }

Reading FromTree(const TXMLFormulaLegacyBase& n) {
  Reading r;
  if (n.variables.empty()) {
    r.leaf = true;
    if (auto* t = dynamic_cast<const TXMLFormula*>(&n)) {
      switch (t->token.typ) {
        case ftt_var:
          r.isAddr = true;
          r.opaque = t->token.isNameAddr();
          r.addr = static_cast<std::uint32_t>(t->addr());
          break;
        case ftt_const: r.value = Single(ConstTokenValue(t->token.token)); break;
        case ftt_time: r.value = Single(TimeConstToSeconds(t->token.token)); break;
        default: r.opaque = true; break;
      }
    } else if (auto* l = dynamic_cast<const TFormulaType*>(&n)) {
      if (l->Faddr >= 0) {
        r.isAddr = true;
        r.addr = static_cast<std::uint32_t>(l->Faddr);
      } else if (l->FisFloat) {
        double d = 0;
        r.opaque = !TryReadDecimal(l->Fsval, d);
        r.value = Single(d);
      } else {
        r.value = Single(l->Fval);
      }
    } else {
      r.opaque = true;
    }
    return r;
  }
  r.op = n.operand();
  for (const auto& v : n.variables) r.kids.push_back(FromTree(*v));
  return r;
}

// The binary reading: the older parser's postfix order with the operation each step
// code performs (the bit-wise spellings share the logical codes).
// The final stack: its first entry is the formula's value, the others go unused.
std::optional<std::vector<Reading>> FromLegacyPostfix(const std::vector<TLegacyBinItem>& buf) {
  std::vector<Reading> st;
  for (const TLegacyBinItem& it : buf) {
    Reading r;
    switch (it.kind) {
      case TLegacyBinItem::likConst:
        r.leaf = true;
        r.value = BitsToSingle(it.value);
        st.push_back(r);
        continue;
      case TLegacyBinItem::likAddr:
        r.leaf = true;
        r.isAddr = true;
        r.addr = it.value;
        st.push_back(r);
        continue;
      case TLegacyBinItem::likTime:
      case TLegacyBinItem::likInter:
        r.leaf = true;
        r.opaque = true;
        st.push_back(r);
        continue;
      case TLegacyBinItem::likOperator: break;
    }
    switch (it.value) {
      case 15: r.op = fop_And; break;
      case 16: r.op = fop_Or; break;
      case 17: r.op = fop_Xor; break;
      default: r.op = it.op; break;
    }
    std::size_t need = it.function ? 1 : 2;
    if (st.size() < need) return std::nullopt;
    r.kids.assign(st.end() - static_cast<std::ptrdiff_t>(need), st.end());
    st.resize(st.size() - need);
    if (it.op == fop_Integral || it.op == fop_Integral_kvr || it.op == fop_If) r.opaque = true;
    st.push_back(std::move(r));
  }
  if (st.empty()) return std::nullopt;
  return st;
}

double Opaque2(double a, double b) { return a * 0.731 + b * 1.377 + a * b * 0.113; }

using SampleValues = std::unordered_map<std::uint32_t, double>;

std::optional<double> Eval(const Reading& r, const SampleValues& vals) {
  if (r.opaque) return std::nullopt;
  if (r.leaf) {
    if (!r.isAddr) return r.value;
    auto it = vals.find(r.addr);
    return it == vals.end() ? 0.0 : it->second;
  }
  std::vector<double> k;
  for (const Reading& c : r.kids) {
    auto v = Eval(c, vals);
    if (!v) return std::nullopt;
    k.push_back(*v);
  }
  auto truth = [](double x) { return x != 0; };
  auto bits = [](double x) { return static_cast<std::int64_t>(std::trunc(x)); };
  // Bit-wise operands beyond 64 bits (or not finite) have no value to compare.
  auto fits = [](double x) { return std::isfinite(x) && std::fabs(x) < 9.2e18; };
  switch (r.op) {
    case fop_Assign:
      if (k.size() != 1) return std::nullopt;
      return k[0];
    case fop_Not:
    case fop_Sqr:
    case fop_Sqrt:
    case fop_Sin:
    case fop_Cos:
    case fop_Tan:
    case fop_Arcsin:
    case fop_Arccos:
    case fop_Arctan:
    case fop_Log:
    case fop_Log10:
    case fop_Exp: {
      if (k.size() != 1) return std::nullopt;
      double x = k[0];
      switch (r.op) {
        case fop_Not: return truth(x) ? 0.0 : 1.0;
        case fop_Sqr: return x * x;
        case fop_Sqrt: return std::sqrt(x);
        case fop_Sin: return std::sin(x);
        case fop_Cos: return std::cos(x);
        case fop_Tan: return std::tan(x);
        case fop_Arcsin: return std::asin(x);
        case fop_Arccos: return std::acos(x);
        case fop_Arctan: return std::atan(x);
        case fop_Log: return std::log(x);
        case fop_Log10: return std::log10(x);
        default: return std::exp(x);
      }
    }
    default: break;
  }
  if (k.size() < 2) return std::nullopt;
  double a = k[0];
  for (std::size_t i = 1; i < k.size(); ++i) {
    double b = k[i];
    switch (r.op) {
      case fop_Or: a = (truth(a) || truth(b)) ? 1 : 0; break;
      case fop_Xor: a = (truth(a) != truth(b)) ? 1 : 0; break;
      case fop_And: a = (truth(a) && truth(b)) ? 1 : 0; break;
      case fop_bOr:
        if (!fits(a) || !fits(b)) return std::nullopt;
        a = static_cast<double>(bits(a) | bits(b));
        break;
      case fop_bXor:
        if (!fits(a) || !fits(b)) return std::nullopt;
        a = static_cast<double>(bits(a) ^ bits(b));
        break;
      case fop_bAnd:
        if (!fits(a) || !fits(b)) return std::nullopt;
        a = static_cast<double>(bits(a) & bits(b));
        break;
      case fop_Eq: a = a == b ? 1 : 0; break;
      case fop_Lt: a = a < b ? 1 : 0; break;
      case fop_Le: a = a <= b ? 1 : 0; break;
      case fop_Gt: a = a > b ? 1 : 0; break;
      case fop_Ge: a = a >= b ? 1 : 0; break;
      case fop_Add: a = a + b; break;
      case fop_Sub: a = a - b; break;
      case fop_Mul: a = a * b; break;
      case fop_Div: a = a / b; break;
      case fop_Mod: a = std::fmod(a, b); break;
      case fop_Pow: a = std::pow(a, b); break;
      case fop_Dbl: a = Opaque2(a, b); break;
      default: return std::nullopt;
    }
  }
  return a;
}

std::string Render(const Reading& r, bool top) {
  if (r.leaf) {
    if (r.opaque) return "?";
    return r.isAddr ? "@" + std::to_string(r.addr) : FloatToStrGeneral(r.value, 7);
  }
  const TFrmRules& c = FrmRulesC();
  if (r.kids.size() == 1 && r.op != fop_Assign) return c.toInputStr(r.op, "") + "(" + Render(r.kids[0], true) + ")";
  std::string s;
  for (std::size_t i = 0; i < r.kids.size(); ++i) {
    if (i) s += c.toInputStr(r.op, "");
    s += Render(r.kids[i], false);
  }
  return top ? s : "(" + s + ")";
}

void Collect(const Reading& r, std::set<std::uint32_t>& addrs, std::set<double>& consts) {
  if (r.leaf) {
    if (r.isAddr)
      addrs.insert(r.addr);
    else if (!r.opaque)
      consts.insert(r.value);
  }
  for (const Reading& k : r.kids) Collect(k, addrs, consts);
}

// Address values for the comparison: spread-out values, and the formula's own
// constants with 0, 1 and 2 (all combinations for a few addresses), so that
// comparisons meet both of their outcomes.
std::vector<SampleValues> SampleSets(const Reading& r) {
  std::set<std::uint32_t> addrs;
  std::set<double> consts{0, 1, 2};
  Collect(r, addrs, consts);
  std::vector<std::uint32_t> a(addrs.begin(), addrs.end());
  std::vector<double> pool(consts.begin(), consts.end());
  std::vector<SampleValues> sets;
  for (std::uint32_t s = 0; s < 3; ++s) {
    SampleValues v;
    for (std::uint32_t x : a) v[x] = static_cast<double>((x * 2654435761u + s * 40503u + 17u) % 1000u) / 97.0 - 3.05;
    sets.push_back(v);
  }
  double combos = std::pow(static_cast<double>(pool.size()), static_cast<double>(a.size()));
  if (!a.empty() && combos <= 512) {
    for (std::size_t c = 0; c < static_cast<std::size_t>(combos); ++c) {
      SampleValues v;
      std::size_t k = c;
      for (std::uint32_t x : a) {
        v[x] = pool[k % pool.size()];
        k /= pool.size();
      }
      sets.push_back(v);
    }
  } else {
    std::uint32_t h = 2166136261u;
    for (int c = 0; c < 256; ++c) {
      SampleValues v;
      for (std::uint32_t x : a) {
        h = (h ^ (x + static_cast<std::uint32_t>(c))) * 16777619u;
        v[x] = pool[(h >> 8) % pool.size()];
      }
      sets.push_back(v);
    }
  }
  return sets;
}

// Whether the two readings compute different values at some sample; nullopt when they
// cannot be compared.
std::optional<bool> Differ(const Reading& ordinary, const Reading& legacy) {
  int compared = 0;
  for (const auto& vals : SampleSets(ordinary)) {
    auto want = Eval(ordinary, vals);
    if (!want) return std::nullopt;
    if (!std::isfinite(*want)) continue;
    auto got = Eval(legacy, vals);
    // Ordinary arithmetic has a value the legacy reading cannot form (an unnamed node).
    if (!got) return true;
    ++compared;
    if (!std::isfinite(*got) || std::fabs(*got - *want) > 1e-9 * (1 + std::fabs(*want))) return true;
  }
  if (compared == 0) return std::nullopt;
  return false;
}

}  // namespace

std::vector<std::string> TFrmParser::LegacyWarnings() const {
  std::vector<std::string> out;
  if (!IsLegacy()) return out;
  std::optional<std::vector<Reading>> binReading;
  if (!FXMLBased) {
    if (binTRaw().hasError()) return out;
    std::vector<TLegacyBinItem> buf;
    std::string err;
    std::int32_t pos = -1;
    try {
      if (!LegacyBinPostfix(FFrmNR, buf, err, pos, FXMLBased)) return out;
    } catch (...) {
      return out;
    }
    binReading = FromLegacyPostfix(buf);
    if (!binReading) return out;
    if (binReading->size() > 1) {
      std::string unused;
      for (std::size_t k = 1; k < binReading->size(); ++k)
        unused += (k > 1 ? ", " : "") + Render((*binReading)[k], true);
      out.push_back("Formula \"" + FFrm + "\": the legacy binary steps compute " + Render(binReading->front(), true) +
                    " and leave " + unused + " unused");
      return out;
    }
  } else if (xmlTRaw().hasError()) {
    return out;
  }
  TFrmTokenList infix, post;
  if (formulaToTokensT(FFrmNR, infix, frmC).hasError()) return out;
  if (InfixToPostfix(infix, post, FrmRulesC()).hasError() || post.Empty()) return out;
  std::unique_ptr<TXMLFormula> tree;
  if (PostfixToXML(post, tree, FrmRulesC()).hasError() || !tree) return out;
  Reading ordinary = FromTree(*tree);
  if (FXMLBased) {
    const TXMLFormulaLegacyBase& legacy = Getxml();
    auto d = Differ(ordinary, FromTree(legacy));
    if (d && *d)
      out.push_back("Formula \"" + FFrm + "\": the legacy rules compute " + legacy.InfixStr() +
                    " where ordinary arithmetic reads " + tree->InfixStr());
  } else {
    auto d = Differ(ordinary, binReading->front());
    if (d && *d)
      out.push_back("Formula \"" + FFrm + "\": the legacy binary steps compute " + Render(binReading->front(), true) +
                    " where ordinary arithmetic reads " + tree->InfixStr());
  }
  return out;
}

namespace {

// The reading a judge computes: the legacy binary steps' first value, or the tree.
std::optional<Reading> JudgedReading(bool xmlBased, bool legacy, const std::string& frmNR,
                                     const TXMLFormulaLegacyBase& tree) {
  if (xmlBased || !legacy) return FromTree(tree);
  std::vector<TLegacyBinItem> buf;
  std::string err;
  std::int32_t pos = -1;
  try {
    if (!LegacyBinPostfix(frmNR, buf, err, pos, xmlBased)) return std::nullopt;
  } catch (...) {
    return std::nullopt;
  }
  auto st = FromLegacyPostfix(buf);
  if (!st || st->size() != 1) return std::nullopt;
  return st->front();
}

}  // namespace

std::optional<bool> TFrmParser::ComputesAlike(const TFrmParser& other) const {
  if (hasError() || other.hasError()) return std::nullopt;
  auto mine = JudgedReading(FXMLBased, IsLegacy(), FFrmNR, Getxml());
  auto theirs = JudgedReading(other.FXMLBased, other.IsLegacy(), other.FFrmNR, other.Getxml());
  if (!mine || !theirs) return std::nullopt;
  // Compared by value where both can be evaluated, else by their shape.
  if (auto d = Differ(*theirs, *mine)) return !*d;
  if (Render(*mine, true).find('?') != std::string::npos) return std::nullopt;
  return Render(*mine, true) == Render(*theirs, true);
}

std::string TFrmParser::ComputedText() const {
  if (hasError()) return {};
  if (FXMLBased || !IsLegacy()) return Getxml().InfixStr();
  auto r = JudgedReading(FXMLBased, true, FFrmNR, Getxml());
  if (!r) return {};
  const std::string t = Render(*r, true);
  return t.find('?') == std::string::npos ? t : std::string();
}

}  // namespace gw
