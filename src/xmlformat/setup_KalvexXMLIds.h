#pragma once
// The identifier scheme by which the elements of the XML document refer to each other:
// one base text per object, and the ids derived from it. The object writers describe an
// object by a key; the scheme itself depends on nothing else.
#include <cstdint>
#include <string>

#include "setup_Constants.h"

namespace gw {

class TProductConfSettings;

struct TXMLObjKey {
  enum TKind : std::uint8_t { okDevice, okFormula, okBuiltIn };
  TKind kind = okDevice;
  std::int32_t type = 0;  // the object type number (0 DI ... 103 DO_P139)
  std::int32_t id = 0;    // the object's id (a formula's own id)
  std::int32_t ownerId = 0;
  std::string portStatusID;  // device objects of the port-status device
  std::uint32_t downAddress = 0;
  bool simplePy = false;  // a formula whose XML form is a simple Python function
};

// T(o): the type name, empty for a number without one.
std::string XMLObjType(const TXMLObjKey& o);
// B(o).
std::string XMLObjBase(const TXMLObjKey& o, const TProductConfSettings& product);

std::string ObjID(const TXMLObjKey& o, const TProductConfSettings& product, const std::string& s = "");
std::string ObjValueID(const TXMLObjKey& o, const TProductConfSettings& product);
std::string ObjFilterID(const TXMLObjKey& o, const TProductConfSettings& product);
std::string ObjBufID(const TXMLObjKey& o, const TProductConfSettings& product, std::int32_t n);
std::string ObjPairID(const TXMLObjKey& o, const TXMLObjKey& q, const TProductConfSettings& product,
                      const std::string& s);
std::string ObjPairBufID(const TXMLObjKey& o, const TXMLObjKey& q, const TProductConfSettings& product,
                         std::int32_t n);
std::string ObjNumID(const TXMLObjKey& o, const TProductConfSettings& product, std::int32_t n, const std::string& s);
std::string FrmResponseID(const TXMLObjKey& f, const TProductConfSettings& product);
// The value id of the status object that covers o; kind is the configuration's device kind.
std::string ObjStatusValueRef(const TXMLObjKey& o, const TProductConfSettings& product, TForm_SetupVer kind);

}  // namespace gw
