#pragma once
// The formula parser facade: one formula text with every form derived from it on
// first use (tokens, postfix, binary steps, XML tree, errors), its dialect and the
// storage form of older files.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "setup_binfrm.h"
#include "setup_frm_legacy.h"

namespace gw {

// A check of one token: a copy of it, with an error kind set when the check fails.
using TCheckTokenFun = std::function<TFrmToken(const TFrmToken&)>;

class TFrmParser {
 public:
  TFrmParser();
  ~TFrmParser();
  TFrmParser(const TFrmParser&) = delete;
  TFrmParser& operator=(const TFrmParser&) = delete;

  // Judged by the XML tree (on) or by the binary steps (off). A change of the judge,
  // as of the default dialect, reads the current text again; the steps already handed
  // out by Getbin stay as they are until ClearBin.
  bool XMLBased() const { return FXMLBased; }
  void SetXMLBased(bool v);
  bool LegacyXMLUseBinError() const { return FXML_LegacyUseBinErr; }
  void SetLegacyXMLUseBinError(bool v);
  bool BinZeroOnErr() const { return FBinZeroOnErr; }
  void SetBinZeroOnErr(bool v) { FBinZeroOnErr = v; }
  // The default dialect, for texts without marker: a letter ("C") or a marker ("[C]").
  // A name or type that is no dialect is refused (false) and the default stays.
  const std::string& r() const { return FRulesDefault; }
  bool Setr(const std::string& text);
  TFrmRulesType rt() const { return FRulesDefaultT; }
  bool Setrt(TFrmRulesType type);
  // SetXMLBased and then Setr, reading the text again once at most. A text copied from
  // another parser, or one marked by KeepMeaning, keeps what it computed there instead.
  bool SetJudgeAndDialect(bool xmlBased, const std::string& dialect);
  // The next SetJudgeAndDialect prepares this parser for another document: the current
  // text keeps the meaning it has under the current default.
  void KeepMeaning();

  const std::string& Getfrm() const { return FFrm; }
  void Setfrm(const std::string& v);
  // The form kept by legacy storage, where a text without marker means frmL.
  std::string Getfrm_L() const;
  void Setfrm_L(const std::string& v);
  // The dialect of the current text, and the text without (FFrmNR) and with an
  // explicit marker (FFrmWR).
  TFrmRulesType rulesUsedType() const { return FRulesUsedT; }
  const std::string& frmNR() const { return FFrmNR; }
  const std::string& frmWR() const { return FFrmWR; }

  // A copy of the binary steps that the caller may change; kept until ClearBin.
  TFormulaMembersList& Getbin() const;
  // The steps handed out by Getbin, if any, replaced in place by those of the current
  // reading (a held reference stays valid).
  void RenewBin();
  // Getbin emptied, for a caller that fills it itself: the steps are not made for it.
  TFormulaMembersList& EmptiedBin();
  // The tree: the current tree, or the legacy tree of a frmL text. Never empty-handed.
  const TXMLFormulaLegacyBase& Getxml() const;
  TFrmToken GetbinT() const;
  TFrmToken GetxmlT() const;
  const TFrmTokenList& GetaddrList() const;
  const TFrmTokenList& GetconstList() const;
  const TFrmTokenList& GetvalList() const;
  const TFrmTokenList& GetpyList() const;
  const TFrmTokenList& GetInfix() const;
  const TFrmTokenList& GetPostfix() const;

  std::uint16_t GetfrmID() const;
  void SetfrmID(std::uint16_t v);

  TCheckTokenFun OnCheckAddr;
  TCheckTokenFun OnCheckPy;

  void Clear();
  void ClearBin();
  TFrmToken errToken() const;
  bool hasError() const { return errToken().hasError(); }
  bool OK() const { return !hasError(); }
  std::string errText() const;
  void CopyFrom(const TFrmParser& other);
  TFrmToken GetByPos(std::int32_t I) const;
  // Whether text, read by a parser like this one, means what the current text means.
  bool Compatible(const std::string& text) const;

  // The text with the decimal comma of each number constant written as a point, which
  // the device reads; any other comma stays. The text itself where its tokens do not
  // spell it.
  std::string WithDecimalPoints() const;

  // For a frmL text: where the legacy reading of the judged form (tree or binary steps)
  // computes something other than ordinary arithmetic, one message naming the formula
  // and what the legacy reading computes. Empty when they agree or cannot be compared.
  std::vector<std::string> LegacyWarnings() const;

 private:
  std::string FFrm, FFrmNR, FFrmWR;
  mutable std::unique_ptr<std::vector<std::int32_t>> FPosToken;
  mutable std::unique_ptr<TFrmTokenList> FConstList, FAddrList, FvalList, FPyList, FInfix, FPostfix;
  mutable std::unique_ptr<TFormulaMembersList> FBin, FBinCopy;
  mutable std::unique_ptr<TXMLFormula> FXML;
  TFrmRulesType FRulesUsedT = frm_init;
  TFrmRulesType FRulesDefaultT = frmC;
  std::string FRulesDefault = "[C]";
  // A text that came from elsewhere, with the judge and default it was read under
  // there, until this parser is prepared for its document or gets another text.
  struct ForeignText {
    TFrmRulesType rulesDefault;
    bool xmlBased, legacyUseBinErr;
    std::string text;
  };
  std::optional<ForeignText> FForeign;
  ForeignText AsForeign() const { return ForeignText{FRulesDefaultT, FXMLBased, FXML_LegacyUseBinErr, FFrm}; }
  // Takes a text read before under other settings, so that it computes what it computed.
  void TakeText(const ForeignText& from);
  // Whether this parser's judged form computes what other's does (each under its own
  // settings); nullopt when that cannot be told (a fault, something not evaluated).
  std::optional<bool> ComputesAlike(const TFrmParser& other) const;
  // An ordinary-arithmetic text of what the judged form computes; empty without one.
  std::string ComputedText() const;
  std::uint16_t FFrmID = 0;
  mutable TFrmToken FBinT, FXMLT;
  bool FXMLBased = true;
  bool FBinZeroOnErr = false;
  mutable std::string FBin_LegacyErr;
  mutable std::unique_ptr<TXMLFormulaLegacyBase> FXML_Legacy;
  mutable std::string FXML_LegacyErr;
  bool FXML_LegacyUseBinErr = true;
  // Answers of Compatible, by everything they depend on: the judge, the default
  // dialect, the current text (explicit) and the compared text. A text is compared
  // with one or two others, so a short list serves.
  struct CompatibleAnswer {
    bool xmlBased, legacyUseBinErr;
    TFrmRulesType rulesDefault;
    std::string frmWR, text;
    bool same;
  };
  mutable std::vector<CompatibleAnswer> FCompatibleD;
  const CompatibleAnswer* FindCompatible(const std::string& text) const;
  // Compatible, reading text (if it has to, read is then set) into a fresh parser made
  // in into.
  bool CompatibleUsing(const std::string& text, std::optional<TFrmParser>& into, bool& read) const;
  // Takes the text and what was derived from it from o, which has the same settings.
  void Adopt(TFrmParser& o);
  // The last storage form, with the settings it was found under.
  struct StoredFormMemo {
    bool xmlBased, legacyUseBinErr;
    TFrmRulesType rulesDefault;
    std::string text;
  };
  mutable std::optional<StoredFormMemo> FStoredForm;
  std::string StoredForm() const;

  const std::vector<std::int32_t>& GetPosToken() const;
  TFrmToken TokenAtPos(std::int32_t I) const;
  const TFrmRules& rulesUsed() const { return SelectFormulaRules(FRulesUsedT); }
  bool IsLegacy() const { return FRulesUsedT == frmL; }
  void Reread();
  TFrmToken EncodingError() const;
  bool HasMarker() const;
  void SetRulesUsed();
  // The dialect and the texts without and with marker, from the tokens.
  void SetDerivedNames();
  // Whether "[L]" + frmNR is cut into the same tokens as the current text after its
  // markers; then SetfrmLegacyOf(*this) gives a parser that text.
  bool TokensServeLegacyText() const;
  // Sets "[L]" + plain's text without markers, from plain's tokens.
  void SetfrmLegacyOf(const TFrmParser& plain);
  void BuildBin() const;
  void BuildBinLegacy() const;
  const TFormulaMembersList& GetBinMembers() const;
  TFrmToken binTRaw() const;
  void BuildXML() const;
  void BuildXMLLegacy() const;
  TFrmToken xmlTRaw() const;
  TFrmToken CheckAddrTokens(const TFrmTokenList& list) const;
  TFrmToken CheckPyTokens(const TFrmTokenList& list) const;
  void StampFrmID() const;
  bool SameMeaning(const TFrmParser& other) const;
  // True only where SameMeaning with the legacy reading of this text ("[L]" + FFrmNR)
  // is surely true, found without that reading; false says nothing.
  bool LegacyReadsAlike() const;
  // The infix text of the current tree, found from the tokens without building it, for
  // two operands around one + - * / (false for anything else, or where the tree could
  // have an error).
  bool OrdinaryInfixOfOneOperation(std::string& infix) const;
  void AddZeroMember() const;
};

}  // namespace gw
