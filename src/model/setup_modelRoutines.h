#pragma once
// Free routines of the model and small records: display ids of objects, street-light
// signal names, setup feature keywords, identifier rules, the IEC 104 link parameters
// and the grid cell last clicked.
#include <cstdint>
#include <string>
#include <string_view>

#include "setup_Constants.h"
#include "setup_datab.h"
#include "setup_typeDefs2.h"

namespace gw {

class Objekt;
class ObjektFrm;
class ObjektZRK;
class Port;
class Device;

// IEC 60870-5-104 link parameters of a port.
struct TIEC104Params {
  bool enabled = false;
  TUINT32s t0{30};
  TUINT32s t1{15};
  TUINT32s t2{10};
  TUINT32s t3{20};
  std::int32_t k = 12;
  std::int32_t w = 8;

  void init() { *this = TIEC104Params{}; }
  bool isValid() const { return enabled && t2.val < t1.val && t1.val < t3.val; }
};

// The grid cell last clicked; nothing here is owned.
class TClickedCell {
 public:
  Port* prt = nullptr;
  Device* dev = nullptr;
  Objekt* obj = nullptr;
  std::int32_t row = 0;
  std::int32_t col = 0;
  TGWObjectFields obj_col = gw_ofEmpty;

  void reset() {
    prt = nullptr;
    dev = nullptr;
    obj = nullptr;
    row = col = 0;
  }
  ObjektFrm* frm() const;
  ObjektZRK* zrk() const;
};

// Base type ordinal 0..6 and position 0..119; anything else gives the empty text.
std::string SLSignalName(std::uint8_t baseType, std::uint8_t position);
// "D1-3", "F-1", "E1-5", "IO-4" ...
std::string ObjectDisplayId(const Objekt& obj);
std::string SetupFeatureToName(TGWSetupFeature f);
TGWSetupFeature SetupFeatureFromName(std::string_view text);
std::string CommaToDot(std::string_view text);
std::string SanitizeIdentifier(std::string_view text);
bool IsIdentifierChars(std::string_view text);
bool IsValidIdentifier(std::string_view text);
bool IsSingleFrmToken(std::string_view name);

}  // namespace gw
