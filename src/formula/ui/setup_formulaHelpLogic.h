#pragma once
// What the formula editor shows for one formula, without a window: the table of used
// objects, the colouring of the text, the active token and the hints.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "setup_frm.h"

namespace gw {

class TGWSetupData;
class Objekt;

class TFormulaHelpLogic {
 public:
  TFormulaHelpLogic() = default;

  // The editor text with its line breaks removed: a formula typed over lines is one line.
  static std::string JoinLines(const std::string& text);

  // A new formula for doc (the document may be none: nothing is looked up then).
  void SetFormula(TGWSetupData* doc, const std::string& text);
  const std::string& editorText() const { return FEditor; }
  std::string formula() const { return JoinLines(FEditor); }
  // Key released: the editor's text, taken when it differs from the parser's.
  bool EditorChanged(TGWSetupData* doc, const std::string& text);

  struct TRow {
    TFrmToken token;
    Objekt* obj = nullptr;
    std::array<std::string, 4> cells;
    bool redBorder = false;  // column 0 border of a row with an object
    std::string hint;
  };
  static const std::array<const char*, 4>& Header();
  // Rows under the header; one empty row when the formula uses nothing.
  const std::vector<TRow>& rows() const { return FRows; }

  enum TStyle : std::uint8_t { stActive, stRed, stBlue };
  struct TSpan {
    std::int32_t pos;  // from 0, in UTF-16 code units
    std::int32_t len;
    TStyle style;
  };
  // In the order they are applied; later spans win.
  const std::vector<TSpan>& spans() const { return FSpans; }
  const std::string& errTxt() const { return FErr; }

  // Caret offset from 0: the token covering the character before it.
  void ClickAt(std::int32_t caret);
  void SelectRow(std::int32_t row);  // row from 1
  // Row (from 1) of the active token, or -1.
  std::int32_t ActiveRow() const;
  const TFrmToken& active() const { return FActive; }

 private:
  void rebuild();
  void colour();

  TGWSetupData* FDoc = nullptr;
  TFrmParser FParser;
  std::string FEditor;
  TFrmToken FActive;
  std::string FErr;
  std::vector<TRow> FRows;
  std::vector<TSpan> FSpans;
};

}  // namespace gw
