#pragma once
// The street-light controller's OPC objects as a flat list of rows, each a copy of one
// object's OPC attributes with the ids that lead back to it. No Qt: the OPC objects window
// shows and edits these rows.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "setup_Constants.h"

namespace gw {

class Objekt;
class TGWSetupData;

extern const char* const SLObjectFieldCaptions[SLObjectFieldsCount];

struct TSLObject {
  std::int32_t FID = 0;
  std::int32_t ob_id = 0;
  std::int32_t dev_id = 0;
  std::int32_t FFeeder = 0;
  std::int32_t FPosition = 0;
  SLObjectBaseTypes FBaseType = sl_btTX;
  std::uint8_t FFtype = 1;
  std::string FBrowseName = "-";
  std::int32_t FNodeID = 0;
  std::int32_t FAddrUp = 0;
  std::string FName = "-";
  std::string FOffState = "-";
  std::string FOnState = "-";
  std::int32_t FUsed = 0;
  std::int32_t FAlarmDown = 0;
  std::int32_t FAlarmUp = 0;
  std::string FAlarmCheck;
  std::string FUnit = "-";
  std::int32_t FFeedback = 0;
  std::int32_t FPeriodicSave = 0;
  bool Dupaddr = false;
  bool Dupnode = false;
  std::string FSource = "-";
};

// Sort orders of the window's "Sort" button.
enum TSLSortOrder : std::uint8_t { sl_soSource, sl_soFeederPos, sl_soAddrUp, sl_soNodeID };

int compareSource(const TSLObject& a, const TSLObject& b);
int compareFeederPos(const TSLObject& a, const TSLObject& b);
int compareAddrUp(const TSLObject& a, const TSLObject& b);
int compareNodeID(const TSLObject& a, const TSLObject& b);

// An alarm valid time the window takes: empty, a time of day "h:nn" or "h:nn:ss", or an integer.
bool SLAlarmCheckValid(const std::string& text);
// Whether a field of the row may be edited; asking changes nothing.
bool SLFieldEditable(const TSLObject& row, SLObjectFields field);
// The choices of the "Subtype" list: "None" (0), then the positions the base type allows.
std::vector<std::pair<int, std::string>> SLSubtypeChoices(SLObjectBaseTypes t);

class TSLObjectList {
 public:
  explicit TSLObjectList(TGWSetupData* doc = nullptr) : FDoc(doc) {}
  void SetDocument(TGWSetupData* doc) { FDoc = doc; }
  TGWSetupData* Document() const { return FDoc; }

  // "Excluding lines where OPC ID = 0".
  bool excludeNoNode = false;
  bool synced = true;

  std::int32_t Count() const { return static_cast<std::int32_t>(FRows.size()); }
  TSLObject& Row(std::int32_t i) { return *FRows[static_cast<std::size_t>(i)]; }

  void synchronizeWithRegularObjects();
  std::unique_ptr<TSLObject> newSLObject(Objekt& obj) const;
  bool findSLObject(std::int32_t gridRow, TSLObject*& row) const;
  static SLObjectFields colToField(int col);
  Objekt* getObj(std::int32_t dev, std::int32_t ob) const;
  void saveSLObjValues();
  void CheckDupNode();
  static std::string SLObjGetDisplText(const TSLObject& row, SLObjectFields field);
  void SLObjEditChange(TSLObject& row, SLObjectFields field, const std::string& text);
  void SLObjComboObjectChange(TSLObject& row, SLObjectFields field, int itemIndex);
  static std::string SLObjChangeID(const TSLObject& row, SLObjectFields field);
  // Copies one field of the remembered row into the row of the grid row.
  void pasteFromCTRLAction(std::int32_t gridRow, int col);
  TSLObject* SLPasteSource = nullptr;
  static std::uint8_t defaultBrowsePos(SLObjectBaseTypes t);
  // Sorts and numbers the rows 1..n in the new order.
  void Sort(TSLSortOrder order);

 private:
  TGWSetupData* FDoc = nullptr;
  std::vector<std::unique_ptr<TSLObject>> FRows;
};

}  // namespace gw
