#include "setup_modelRoutines.h"

#include "gw_text.h"
#include "setup_frmc.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs.h"
#include "setup_typeDefs_frm.h"
#include "setup_typeDefs_io.h"

namespace gw {

ObjektFrm* TClickedCell::frm() const { return dynamic_cast<ObjektFrm*>(obj); }
ObjektZRK* TClickedCell::zrk() const { return dynamic_cast<ObjektZRK*>(obj); }

std::string SLSignalName(std::uint8_t baseType, std::uint8_t position) {
  if (baseType >= SLObjectBaseTypesCount || position >= SLPositionCount) return {};
  return std::string(SLSignalNames[static_cast<std::size_t>(baseType) * SLPositionCount + position]);
}

std::string ObjectDisplayId(const Objekt& obj) {
  std::int32_t id = obj.id();
  if (dynamic_cast<const ObjektFrm*>(&obj)) return "F-" + std::to_string(id + 1);
  if (dynamic_cast<const ObjektZRK*>(&obj)) {
    std::string prefix = "IO-";
    std::int32_t nr = id;
    TObjOwnerDevice* dev = obj.OwnerDeviceBase();
    TGWSetupCData* doc = obj.parent();
    if (dev && doc && doc->product()) {
      TConf_ioType io = doc->product()->ioType();
      if (io == gw_iotZRK) {
        nr = id + 1;
        static const char* const kPrefix[] = {"MX-", "E1-", "E2-", "B-", "MY-"};
        std::int32_t d = dev->id();
        if (d >= 0 && d < 5) prefix = kPrefix[d];
      } else if (io == gw_iotZRKA) {
        nr = id + 1;
      }
    }
    return prefix + std::to_string(nr);
  }
  std::string dev = obj.OwnerDeviceBase() ? std::to_string(obj.OwnerDeviceBase()->id() + 1) : std::string("?");
  return "D" + dev + "-" + std::to_string(id + 1);
}

namespace {
const char* const kFeatureNames[] = {"",
                                     "AO_SCALING_XML",
                                     "AO_SCALING_XML_MB",
                                     "EVGEN_CN_FORBID_UP",
                                     "EVGEN_CN_ALLOWED_IN_WEBSERVER",
                                     "FRM_IF_NO_ZERO_DB",
                                     "AI_NO_ZERO_DB"};
}

std::string SetupFeatureToName(TGWSetupFeature f) {
  return f < TGWSetupFeatureCount ? kFeatureNames[f] : "";
}

TGWSetupFeature SetupFeatureFromName(std::string_view text) {
  std::string u = UpperCase(text);
  for (std::size_t i = 1; i < TGWSetupFeatureCount; ++i)
    if (SameText(u, kFeatureNames[i])) return static_cast<TGWSetupFeature>(i);
  return sf_None;
}

std::string CommaToDot(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c == ',') c = '.';
  return s;
}

namespace {
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
std::string Prepared(std::string_view text) { return LowerCase(Trim(text)); }
}  // namespace

std::string SanitizeIdentifier(std::string_view text) {
  // Character by character as texts count them (UTF-16 units): a letter beyond ASCII is
  // one "_", so identifiers that formulas already refer to stay the same.
  std::u16string s = Utf8ToUtf16(Prepared(text));
  std::string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i] < 0x80 ? static_cast<char>(s[i]) : '\0';
    r += ((i == 0 && !IsLower(c)) || !(IsLower(c) || IsDigit(c))) ? '_' : c;
  }
  return r;
}

bool IsIdentifierChars(std::string_view text) {
  std::string s = Prepared(text);
  if (s.empty()) return false;
  for (char c : s)
    if (!(IsLower(c) || IsDigit(c) || c == '_')) return false;
  return true;
}

bool IsValidIdentifier(std::string_view text) {
  std::string s = Prepared(text);
  return !s.empty() && (s[0] == '_' || IsLower(s[0])) && IsIdentifierChars(s);
}

bool IsSingleFrmToken(std::string_view name) {
  TFrmTokenList list;
  TFrmToken t = formulaToTokens("@" + std::string(name), list);
  return !t.hasError() && list.Count() == 1;
}

}  // namespace gw
