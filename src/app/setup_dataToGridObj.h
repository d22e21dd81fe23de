#pragma once
// The grid of data objects, one per row: captions and the text of every field, the
// editor each cell gets and what it holds, the checks and the write-back of an edit,
// the colours and hints that tell the state of a value, and cheap column sizing. The
// grid keeps no values: every text is asked of the model when a cell is painted.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "setup_dataToGridMain.h"
#include "setup_objectFieldVisibility.h"

namespace gw {

class Objekt;
class ObjektFrm;
class Port;
class TGWSetupData;

// Editor kinds of an object cell; the grid shows the first four, the others narrow them.
enum TObjEditorType : std::uint8_t { oedDefault, oedNone, oedNormal, oedComboEdit, oedComboList, oedNumeric, oedFloat, oedCustom };

// Which popup panel edits the down sub-type of an output object.
enum TSubTypePopup : std::uint8_t { spNone, spFrame1, spFrame2, spFrame3 };

// What a cell's editor holds.
struct TCellEditor {
  std::vector<std::string> items;
  std::vector<std::int32_t> values;  // an item's object, when the list has them
  std::int32_t selected = -1;
  bool hasText = false;
  std::string text;
  std::int32_t maxLength = 0;  // 0: unlimited
};

// The controls of a sub-type popup: positions in its lists.
struct TSubTypePopupState {
  std::int32_t kind = 0, mode = 0, qualifier = 0, parameter = 0;
  bool modeEnabled = true;
  bool kindHidden = false;
};

// The lists of a sub-type popup; an empty list is a hidden control.
struct TSubTypePopupLists {
  std::vector<std::string> kinds, modes, qualifiers;
};

// The windows the object cells open that other folders build: each is filled by the folder
// that builds its window, and an unset one opens nothing. A dialog answers true when the
// user accepted a change (the grid then marks the document changed).
struct TObjectCellDialogs {
  std::function<bool(Objekt&)> EditSpabusDataNumbers, EditCommandAddress, EditCPSSettings, EditObjectSubTypeUp;
  std::function<bool(Objekt&, TGWObjectFields)> EditSpabusEventNumbers;
  std::function<bool(Objekt&, const std::vector<TGWObjectFields>&)> EditObjectProperties;
  // The formula editor window of a formula object's "Formula" cell.
  std::function<bool(ObjektFrm&)> EditFormula;
  // The Find window with its search text set, shown without blocking the main window.
  std::function<void(const std::string&)> FindByAddress;
  // The comment prefix of a device's objects (devID from 1), the popup's "Comment Prefix".
  std::function<void(std::int32_t)> CommentPrefix;
  // The down sub-type popup: the lists, and the controls as the object gives them, which
  // it changes; true when the user closed it with a new choice. Unset: the popup window.
  std::function<bool(TSubTypePopup, const TSubTypePopupLists&, TSubTypePopupState&)> EditSubTypeDown;
};
TObjectCellDialogs& ObjectCellDialogs();

// RGB bytes of Colour moved toward Tint; Weight 256 keeps Colour, 0 gives Tint.
std::uint32_t BlendColors(std::uint32_t Colour, std::uint32_t Tint, std::int32_t Weight);
// The trailing decimal number of Text plus one: Pump7 -> Pump8, A09 -> A10, Pump -> Pump1.
std::string IncrementTrailingNumber(const std::string& Text);

class TDataToGridMainObj : public TDataToGridMain {
 public:
  static constexpr std::uint32_t clWhite = 0x00FFFFFF, clYellow = 0x0000FFFF, clError = 0x00AAAAFF;

  explicit TDataToGridMainObj(TGridView* Grid);
  ~TDataToGridMainObj() override;

  // ---- Binding ----
  TGWObjectFields ColumnField(std::int32_t ACol) const;
  std::int32_t FieldColumn(TGWObjectFields Field) const;
  // The row's object with its owner device and port; false for a row without them.
  bool RowObject(std::int32_t ARow, Objekt*& obj, Device*& dev, Port*& prt) const;
  static TGWObjectFields ResolveSubTypeField(TGWObjectFields f, const Objekt* obj);
  TAddrNumberFormat AddrNumberFormat() const { return com()->AddrNumberFormat(); }
  bool ShowNames();
  const TFieldSets& FS() const { return FFS; }

  // ---- Texts ----
  virtual void InitColumns();
  virtual void SetCaptions();
  const std::string& GetTableHeader(TGWObjectFields Field) const { return tableHeaders[Field]; }
  std::string GetCellText(Objekt* Obj, Port* APort, TGWObjectFields Field);
  void ResetGrid(std::int32_t RowCount);
  void ClearGridObjects();
  std::string FieldName(std::int32_t ACol) override;

  // ---- Related grids ----
  void Relate(TDataToGridMainObj* Other);
  const std::vector<TDataToGridMainObj*>& RelatedList() const { return *FRelatedRefreshListU; }
  void RepaintFieldColumn(std::int32_t ACol);
  void AutoSizeColumnRelated(std::int32_t ACol, bool AlsoRelated);
  void FocusCell(std::int32_t ACol, std::int32_t ARow);
  void SelectFieldCell(TGWObjectFields Field, std::int32_t ARow);

  // ---- Editors ----
  virtual void GetEditorType(Objekt* Obj, TGWObjectFields Field, TObjEditorType& Editor);
  virtual void PrepareEditor(Objekt* Obj, TGWObjectFields Field);
  // The kind and contents of a cell, as the grid asks for them.
  TObjEditorType CellEditorType(std::int32_t ACol, std::int32_t ARow);
  const TCellEditor& Editor() const { return FEditor; }
  // The popup that edits the down sub-type of the object (spNone when it gets none).
  TSubTypePopup EditLink() const { return FEditLink; }
  static bool CanHaveLEDSubType(Objekt* Obj);
  // The popup's controls from the object, and the object from them.
  TSubTypePopupState SubTypePopupSet(Objekt* Obj, TSubTypePopup popup);
  void SubTypePopupGet(Objekt* Obj, TSubTypePopup popup, const TSubTypePopupState& s);
  TSubTypePopupLists SubTypePopupLists(Objekt* Obj, TSubTypePopup popup);
  // The popup of the row's down sub-type, its choice written back; true when it changed the object.
  bool EditSubTypeDownCell(std::int32_t ARow, std::int32_t ACol);

  // ---- Editing ----
  bool CanEditCell(std::int32_t ARow, std::int32_t ACol);
  // Checks a committed text; a refusal leaves its reason in the invalid-entry texts.
  bool CellValidate(std::int32_t ACol, std::int32_t ARow, std::string& Value);
  // Writes a checked text into the object.
  void EditChange(std::int32_t ACol, std::int32_t ARow, const std::string& Value);
  void ComboChange(std::int32_t ACol, std::int32_t ARow, std::int32_t AItemIndex, const std::string& ASelection);
  virtual void ApplyComboChoice(Objekt* Obj, TGWObjectFields Field, std::int32_t ItemIndex,
                                const std::string& Selection);
  // The current cell moves: disabled cells refused, Shift marks, Ctrl copies.
  bool CellChanging(std::int32_t OldRow, std::int32_t OldCol, std::int32_t NewRow, std::int32_t NewCol,
                    bool ctrl, bool shift);
  // Formula fields between two formula objects, filter values between two built-in I/O objects.
  static bool CopyFormulaField(Objekt* src, Objekt* dst, TGWObjectFields f);
  static bool CopyFilterField(Objekt* src, Objekt* dst, TGWObjectFields f);
  const std::string& InvalidEntryTitle() const { return FInvalidEntryTitle; }
  const std::string& InvalidEntryText() const { return FInvalidEntryText; }
  std::uint32_t EditorColour() const { return FEditorColour; }
  Objekt* globalCopiedObj = nullptr;
  std::int32_t globalCopiedCol = -1, globalCopiedRow = -1;
  // The Shift mark goes with its object (removed, or gone with a replaced document).
  void DropCopyMark();
  void CheckKeptRecords() override;

  // ---- Colours, hints, sizes ----
  virtual void GetCellColours(std::int32_t ARow, std::int32_t ACol, std::uint32_t& BrushColour,
                              std::uint32_t& FontColour);
  virtual void GetFixedCellColours(std::int32_t, std::int32_t, std::uint32_t&, std::uint32_t&) {}
  virtual bool IsCellDisabled(std::int32_t ACol, std::int32_t ARow);
  std::string GridHint(std::int32_t ARow, std::int32_t ACol);
  std::string RepeatingAddressHint(Objekt* Obj);
  // Why a formula cell is marked: the translation error, or where the formula is not in use.
  std::string FormulaErrorText(Objekt* Obj);
  virtual void UpdateColumnSize(std::int32_t ACol, std::int32_t& AWidth);
  void FastAutoSizeCol(std::int32_t ACol, std::int32_t ARow);
  void FastAutoSizeColumns();
  std::int32_t WidthOfLongestTexts(std::int32_t ACol);
  void AutoSizeGrid() override;
  void HookGridEvents() override;
  void ClickCell(std::int32_t ARow, std::int32_t ACol) override;
  // The row's cell becomes the clicked cell; false (and nothing recorded) for a row without object.
  bool RecordClickedCell(std::int32_t ARow, std::int32_t ACol);
  // The right-clicked cell, for the popup menu that follows.
  void RightClickCell(std::int32_t ARow, std::int32_t ACol);
  // The cell's own dialog; the row is repainted when the document changed.
  void DblClickCell(std::int32_t ARow, std::int32_t ACol);
  // "Addr. view", "Show names" and "Find by address", by the clicked cell's field.
  void AddPopupMenuItems() override;
  void AddrViewClick(TAddrNumberFormat Format);
  void ShowNamesClick();
  void FindByAddressClick();
  // The bulk forbidden-port entries on that column; false when the cell gets none.
  bool AddForbPortMenu(TGridPopupMenu& PopupMenu);
  void ForbPortMenuClick(std::int32_t Tag);
  std::int32_t MaxColWidth() const { return FMaxColWidth; }
  std::int32_t MinColWidth() const { return FMinColWidth; }

  std::int32_t DevCol = 1, ObjCol = 2, HeaderRow = 0;

 protected:
  TGWSetupData* Doc() const;
  std::string DisplText(std::int32_t ACol, std::int32_t ARow, const std::string& passed);
  void CheckNameColumns();
  void SetNumericEditor(std::int32_t MaxLength, std::int64_t Value);
  void FillTypeCombo(const std::vector<std::uint8_t>& Types);
  void FillYesNo(std::int32_t selected);
  void SetEditorColour(bool Condition, std::uint32_t TrueColour, std::uint32_t FalseColour) {
    FEditorColour = Condition ? TrueColour : FalseColour;
  }
  bool CopyObjectField(Objekt* src, Objekt* dst, TGWObjectFields f, std::uint8_t proto);

  TFieldSets FFS;
  std::string tableHeaders[TGWObjectFieldsCount];
  TCellEditor FEditor;
  TSubTypePopup FEditLink = spNone;

 private:
  void SetClickedCell(std::int32_t ARow, std::int32_t ACol, Objekt* o, Device* d, Port* p);
  std::vector<TDataToGridMainObj*> FRelatedRefreshList;
  std::vector<TDataToGridMainObj*>* FRelatedRefreshListU;
  std::string FInvalidEntryTitle, FInvalidEntryText;
  std::uint32_t FEditorColour = clWhite;
  std::int32_t FMaxColWidth = 500, FMinColWidth = 0;
};

}  // namespace gw
