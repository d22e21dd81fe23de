#pragma once
// Product order codes: an order code text becomes an object of its product family, split
// at "-" into parts, normalised and checked. Old-style codes are bare device-kind names.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "setup_Constants.h"

namespace gw {

// An order code as a message shows it: control characters and bytes that are no UTF-8 as \xNN.
std::string ShownCode(std::string_view text);

class TProductCodeBase {
 public:
  TProductCodeBase() = default;
  virtual ~TProductCodeBase() = default;
  TProductCodeBase(const TProductCodeBase&) = delete;
  TProductCodeBase& operator=(const TProductCodeBase&) = delete;

  // The parts joined with "-"; no parts give the empty text.
  std::string code() const;
  // Splits at every "-" (no quoting), normalises, then checks.
  void SetCode(std::string_view text);
  // Part `index`, empty when there is no such part.
  std::string baseName(int index) const;
  bool isCodeSupported() const { return FisCodeSupported; }
  int PartCount() const { return static_cast<int>(FData.size()); }

  // Character `position` (0-based) of part `part`; #0 when either does not exist.
  char PartChar(int part, int position) const;

 protected:
  virtual void Normalize() {}
  virtual bool CheckCode() const { return false; }
  void UpperCaseParts();
  int PartLength(int part) const;

  std::vector<std::string> FData;
  bool FisCodeSupported = false;
};

// A bare device-kind name such as "VU6" or "ZRK-A".
class TProductCode_Old : public TProductCodeBase {
 public:
  explicit TProductCode_Old(TForm_SetupVer kind) : Ftyp(kind) {}
  TForm_SetupVer typ() const { return Ftyp; }

 protected:
  void Normalize() override;
  bool CheckCode() const override { return true; }

 private:
  TForm_SetupVer Ftyp;
};

// "VU6-" codes of the VU6e hardware: VU6-e1112-R211-C0.
class TProductCode_VU6 : public TProductCodeBase {
 public:
  char c0() const { return PartChar(1, 0); }
  char cProcessor() const { return PartChar(1, 2); }
  char cPortC1() const { return PartChar(1, 3); }
  char cGPSsync() const { return PartChar(1, 4); }
  char cExpansionCard1() const { return PartChar(2, 0); }
  char cPortC2Conf() const { return PartChar(2, 1); }
  char cGPSoptics() const { return PartChar(2, 2); }
  char cPortC3optics() const { return PartChar(2, 3); }
  char c3() const { return PartChar(3, 0); }
  char cSecondaryPower() const { return PartChar(3, 1); }

 protected:
  void Normalize() override;
  bool CheckCode() const override;
};

// "QBM-" codes: QBM-C1-D with an optional modem part M1.
class TProductCode_QBM : public TProductCodeBase {
 public:
  char cProcessor() const { return PartChar(1, 1); }
  char cExpansionCard() const { return PartChar(2, 0); }
  char c3() const { return PartChar(3, 0); }
  char cModem() const { return PartChar(3, 1); }

 protected:
  void Normalize() override { UpperCaseParts(); }
  bool CheckCode() const override;
};

// "QB7" codes, valid with any further parts.
class TProductCode_QB7 : public TProductCodeBase {
 protected:
  void Normalize() override { UpperCaseParts(); }
  bool CheckCode() const override { return true; }
};

// "HLK-" codes: HLK-CL-S4-N, HLK-CL-S4-DD-PI, the street-light model HLK-LB-R4-HH.
class TProductCode_HLK : public TProductCodeBase {
 public:
  char cModel() const { return PartChar(1, 0); }
  char cPower() const { return PartChar(1, 1); }
  char cOptionalInterface() const { return PartChar(2, 0); }
  char cModem() const { return PartChar(2, 1); }
  char cExpansionCard1() const { return PartChar(3, 0); }
  char cExpansionCard2() const { return PartChar(3, 1); }
  char cIEC61850() const { return PartChar(4, 0); }
  char cWettingVoltage() const { return PartChar(4, 1); }
  char cRedundantPower() const { return PartChar(4, 2); }

 protected:
  void Normalize() override { UpperCaseParts(); }
  bool CheckCode() const override;
};

// Anything else: kept exactly as typed, never valid.
class TProductCode_Unknown : public TProductCodeBase {};

// The old-style kind name `text` names (compared upper-cased); false for any other text.
bool IsOldProductCode(std::string_view text, TForm_SetupVer& kind);

// The facade owners hold: picks the family object for each assigned code.
class TProductCode {
 public:
  TProductCode();
  TProductCode(const TProductCode&) = delete;
  TProductCode& operator=(const TProductCode&) = delete;

  std::string code() const { return Fdcode->code(); }
  // Not trimmed here: the owner trims.
  void SetCode(std::string_view text);
  bool isCodeSupported() const { return Fdcode->isCodeSupported(); }
  std::string baseName() const { return Fdcode->baseName(0); }
  // The current family object; never null.
  TProductCodeBase* dcode() const { return Fdcode.get(); }

 private:
  std::unique_ptr<TProductCodeBase> Fdcode;
};

}  // namespace gw
