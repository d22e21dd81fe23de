#include "setup_productCode.h"

#include <algorithm>
#include <cstdio>

#include "gw_text.h"

namespace gw {

namespace {

// Strict split: only "-" separates; the empty text has no parts at all.
std::vector<std::string> SplitCode(std::string_view text) {
  if (text.empty()) return {};
  return SplitString(text, "-");
}

bool OneOf(char c, std::string_view allowed) { return c != '\0' && allowed.find(c) != std::string_view::npos; }
// As OneOf, but a missing character (#0) is allowed too.
bool NoneOrOneOf(char c, std::string_view allowed) { return c == '\0' || OneOf(c, allowed); }

}  // namespace

std::string ShownCode(std::string_view text) {
  std::string r;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto u = static_cast<unsigned char>(text[i]);
    std::size_t len = u < 0x80 ? 1 : u >= 0xF0 ? 4 : u >= 0xE0 ? 3 : u >= 0xC0 ? 2 : 0;
    if (len > 1 && (i + len > text.size() || !IsValidUtf8(text.substr(i, len)))) len = 0;
    if (len == 0 || u < 0x20 || u == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      r += buf;
      ++i;
    } else {
      r.append(text.substr(i, len));
      i += len;
    }
  }
  return r;
}

std::string TProductCodeBase::code() const { return JoinStrings(FData, "-"); }

void TProductCodeBase::SetCode(std::string_view text) {
  FData = SplitCode(text);
  Normalize();
  // A control character is in no code; a line break would also start another line of
  // the configuration file the code heads.
  // A byte that is no UTF-8 would be replaced when the file is written: another code.
  const bool plain = IsValidUtf8(text) && std::none_of(text.begin(), text.end(), [](char c) {
                       return static_cast<unsigned char>(c) < 0x20 || c == '\x7F';
                     });
  FisCodeSupported = plain && CheckCode();
}

std::string TProductCodeBase::baseName(int index) const {
  if (index < 0 || index >= PartCount()) return {};
  return FData[static_cast<std::size_t>(index)];
}

char TProductCodeBase::PartChar(int part, int position) const {
  if (part < 0 || part >= PartCount() || position < 0) return '\0';
  const std::string& p = FData[static_cast<std::size_t>(part)];
  if (static_cast<std::size_t>(position) >= p.size()) return '\0';
  return p[static_cast<std::size_t>(position)];
}

void TProductCodeBase::UpperCaseParts() {
  for (auto& p : FData) p = UpperCase(p);
}

int TProductCodeBase::PartLength(int part) const {
  if (part < 0 || part >= PartCount()) return 0;
  return static_cast<int>(FData[static_cast<std::size_t>(part)].size());
}

void TProductCode_Old::Normalize() {
  UpperCaseParts();
  if (FData.size() == 1 && FData[0] == "VU6E") FData[0] = "VU6e";
}

void TProductCode_VU6::Normalize() {
  UpperCaseParts();
  if (FData.size() > 1 && !FData[1].empty() && FData[1][0] == 'E') FData[1][0] = 'e';
}

bool TProductCode_VU6::CheckCode() const {
  if (PartCount() != 4 || PartLength(1) != 5 || PartLength(2) != 4 || PartLength(3) != 2) return false;
  return c0() == 'e' && OneOf(cProcessor(), "12") && OneOf(cPortC1(), "12") && OneOf(cGPSsync(), "12") &&
         OneOf(cExpansionCard1(), "LR") && OneOf(cPortC2Conf(), "123") && OneOf(cGPSoptics(), "12X") &&
         OneOf(cPortC3optics(), "12X") && c3() == 'C' && OneOf(cSecondaryPower(), "01");
}

bool TProductCode_QBM::CheckCode() const {
  if (PartCount() != 3 && PartCount() != 4) return false;
  if (PartLength(1) != 2 || PartLength(2) != 1) return false;
  if (!OneOf(cProcessor(), "12") || !OneOf(cExpansionCard(), "BDELNO")) return false;
  if (PartCount() == 4) return PartLength(3) == 2 && c3() == 'M' && OneOf(cModem(), "012");
  return true;
}

bool TProductCode_HLK::CheckCode() const {
  const int n = PartCount();
  if (n != 4 && n != 5) return false;
  if (PartLength(1) != 2 || PartLength(2) != 2) return false;
  if (n == 4 && (PartLength(3) < 1 || PartLength(3) > 2)) return false;
  if (n == 5 && (PartLength(3) != 2 || PartLength(4) < 1 || PartLength(4) > 3)) return false;

  const char model = cModel();
  const char card1 = cExpansionCard1();
  const char card2 = cExpansionCard2();
  if (!OneOf(model, "BCEGLR")) return false;
  if (model == 'L') {
    if (!OneOf(cPower(), "AB") || !OneOf(cOptionalInterface(), "NR")) return false;
    if (!OneOf(card1, "ABFGHIJKN") || !NoneOrOneOf(card2, "AHIJKN")) return false;
    if (card1 == 'N' && !NoneOrOneOf(card2, "N")) return false;
    if (card2 != '\0' && card2 != 'N') {
      const bool pairOk = (OneOf(card1, "AB") && card2 == 'A') || (OneOf(card1, "HI") && card2 == 'H') ||
                          (card1 == 'I' && card2 == 'I') || (OneOf(card1, "JK") && card2 == 'J') ||
                          (card1 == 'K' && card2 == 'K');
      if (!pairOk) return false;
    }
  } else {
    if (!OneOf(cPower(), "HLV") || !OneOf(cOptionalInterface(), "GNS")) return false;
    if (!OneOf(card1, "CDELNO") || !NoneOrOneOf(card2, "CDN")) return false;
  }
  if (!OneOf(cModem(), "3456N") || !NoneOrOneOf(cIEC61850(), "NP") || !NoneOrOneOf(cWettingVoltage(), "EIN"))
    return false;
  if (model == 'C' || model == 'G') {
    if (!NoneOrOneOf(cRedundantPower(), "AHNV")) return false;
  } else if (!NoneOrOneOf(cRedundantPower(), "N")) {
    return false;
  }
  if (model == 'E' && card2 != '\0') return false;
  if (OneOf(card1, "EFG") && card2 != '\0') return false;
  return true;
}

bool IsOldProductCode(std::string_view text, TForm_SetupVer& kind) {
  struct OldName {
    std::string_view name;
    TForm_SetupVer kind;
  };
  static constexpr OldName kOldNames[] = {
      {"QB5", svQB5},     {"QB5/ZRK", svQB5}, {"ZRK", svQB5},       {"VU6", svVU6},
      {"VU6E", svVU6e},   {"QBM", svQBM},     {"QBM0", svQBM},      {"QBM-C", svQBMC},
      {"ZRK-A", svZRK_A}, {"ZRK-XA", svZRK_XA},
  };
  const std::string upper = UpperCase(text);
  for (const auto& o : kOldNames) {
    if (upper == o.name) {
      kind = o.kind;
      return true;
    }
  }
  return false;
}

TProductCode::TProductCode() : Fdcode(std::make_unique<TProductCode_Unknown>()) {}

void TProductCode::SetCode(std::string_view text) {
  Fdcode.reset();
  TForm_SetupVer kind = svNone;
  if (IsOldProductCode(text, kind)) {
    Fdcode = std::make_unique<TProductCode_Old>(kind);
  } else {
    const auto parts = SplitCode(text);
    const std::size_t n = parts.size();
    const std::string family = n > 0 ? UpperCase(parts[0]) : std::string();
    if (n == 4 && family == "VU6")
      Fdcode = std::make_unique<TProductCode_VU6>();
    else if ((n == 3 || n == 4) && family == "QBM")
      Fdcode = std::make_unique<TProductCode_QBM>();
    else if (n >= 1 && family == "QB7")
      Fdcode = std::make_unique<TProductCode_QB7>();
    else if (n >= 1 && family == "HLK")
      Fdcode = std::make_unique<TProductCode_HLK>();
    else
      Fdcode = std::make_unique<TProductCode_Unknown>();
  }
  Fdcode->SetCode(text);
}

}  // namespace gw
