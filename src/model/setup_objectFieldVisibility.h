#pragma once
// Which columns each object grid has, which of them a configuration hides, which fields
// of an object may be edited in its device and port, and the reset of the others to
// their defaults before a save.
#include <array>
#include <cstdint>
#include <vector>

#include "setup_Constants.h"

namespace gw {

class TGWSetupData;
class Objekt;
class Device;
class Port;

enum TObjGridType : std::uint8_t {
  objTable, frmTable, qbmioDI_old, qbmioDO_old, qbmioDI, qbmioDO, qbmioXX, slcioDI, slcioDO,
  zrkioX1, zrkioX2, zrkioY1, zrkioY2
};
inline constexpr std::size_t TObjGridTypeCount = zrkioY2 + 1;

using TGWObjectFieldsArray = std::vector<TGWObjectFields>;

struct TFieldSets {
  // Every column of the grid's list, hidden ones included.
  TGWObjectFieldsSet FObjectFields;
  // Property columns of objects of type 3 and above.
  TGWObjectFieldsArray ObjectPropsA2;
  // The visible columns in display order.
  TGWObjectFieldsArray ObjectFieldsA;
  // Property columns of DI, AI and CN objects.
  TGWObjectFieldsArray ObjectPropsA;
  // The column of a field in ObjectFieldsA, -1 when it has none.
  std::array<std::int16_t, TGWObjectFieldsCount> reverseIndex{};
  TGWObjectFieldsSet hide;

  // Empty, every reverse index -1; ObjectPropsA2 stays as it is.
  void init();
  // The sets of a grid for a document (none: the lists as they are, nothing hidden).
  void init(TObjGridType grid, TGWSetupData* conf);
  const TGWObjectFieldsArray& GetObjectProps(std::uint8_t objectType) const {
    return objectType > 2 ? ObjectPropsA2 : ObjectPropsA;
  }
};

// The fields the object may edit in that device and port (either may be none).
TGWObjectFieldsSet ObjectFieldMask(const Objekt* obj, Device* dev, Port* prt, TGWSetupData* conf);
bool IsObjectFieldEnabled(TGWObjectFields field, const Objekt* obj, Device* dev, Port* prt,
                          TGWSetupData* conf, const TFieldSets& fieldSets);
// The grid's fields the object may not edit, its device and port its owner's.
TGWObjectFieldsSet DisabledObjectFields(const Objekt* obj, TGWSetupData* conf, const TFieldSets& fieldSets);
// The field back to its default; fields without a default are left alone.
void ResetObjectField(Objekt* obj, TGWObjectFields field);
// Every field an object of the document's device list may not edit, to its default.
void ResetDisabledObjectFields(TGWSetupData* conf);

TGWObjectFieldsSet HiddenObjectTableFields(TGWSetupData* conf);
TGWObjectFieldsSet HiddenFormulaTableFields(TGWSetupData* conf);
TGWObjectFieldsSet HiddenIoTableFields(TGWSetupData* conf);

// The column list of a grid for a device kind, hidden columns included.
const TGWObjectFieldsArray& GridFieldList(TObjGridType grid, TForm_SetupVer kind);

}  // namespace gw
