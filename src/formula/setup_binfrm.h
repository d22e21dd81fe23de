#pragma once
// Binary RPN: the fixed-size steps in which formulas reach the older devices.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "setup_frmc.h"

namespace gw {

class FormulaMember {
 public:
  std::uint16_t formulaID = 0;
  std::uint8_t operation = 0;    // 0 = load
  std::uint8_t operandType = 0;  // 0 address, 1 constant, 2 intermediate, 3 time
  std::uint32_t operand = 0;

  void setV(std::uint16_t id, std::uint8_t op, std::uint8_t opType, std::uint32_t v) {
    formulaID = id;
    operation = op;
    operandType = opType;
    operand = v;
  }
  // The four 16-bit words of the binary image.
  std::array<std::uint16_t, 4> ToWords() const;
  void FromWords(const std::array<std::uint16_t, 4>& w);
  // The same eight bytes, little-endian.
  std::array<std::uint8_t, 8> ToBytes() const;
  void FromBytes(const std::uint8_t* b);

  friend bool operator==(const FormulaMember& a, const FormulaMember& b) {
    return a.formulaID == b.formulaID && a.operation == b.operation && a.operandType == b.operandType &&
           a.operand == b.operand;
  }
};

// Operand types and the codes that have a meaning of their own.
inline constexpr std::uint8_t kOperandAddr = 0, kOperandConst = 1, kOperandInter = 2, kOperandTime = 3;

class TFormulaMembersList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  FormulaMember& operator[](int i) { return *items_.at(static_cast<std::size_t>(i)); }
  const FormulaMember& operator[](int i) const { return *items_.at(static_cast<std::size_t>(i)); }
  FormulaMember& Last() { return *items_.back(); }
  void Add(std::unique_ptr<FormulaMember> m) { items_.push_back(std::move(m)); }
  void Add(const FormulaMember& m) { items_.push_back(std::make_unique<FormulaMember>(m)); }
  FormulaMember& AddNew() {
    items_.push_back(std::make_unique<FormulaMember>());
    return *items_.back();
  }
  void Clear() { items_.clear(); }
  // The steps back as infix text; "" for a list the rendering cannot read.
  std::string InfixStr() const;

 private:
  std::vector<std::unique_ptr<FormulaMember>> items_;
};

// The rendering itself; a bad list raises std::out_of_range, and one whose text would
// pass 64 MiB (steps that use a result more than once) std::length_error.
std::string BinRPNToInfix(const TFormulaMembersList& list);
// The text of a constant operand: single precision, 7 significant digits.
std::string BinConstText(std::uint32_t bits);

TFrmToken PostfixToBin(const TFrmTokenList& postfix, TFormulaMembersList& list, const TFrmRules& rules);
// The first token the binary form cannot carry, or the initial token.
TFrmToken CheckBinSupport(const TFrmTokenList& infix);

// The address check of the older parser: address digits in, message out.
using TCheckBinAddrFun = std::function<bool(const std::string& addr, std::string& msg)>;

// One item of the older parser's postfix buffer. op is the operator the text spelled
// (several spellings share one step code); pos is where it began in the working text.
struct TLegacyBinItem {
  enum Kind : std::uint8_t { likConst, likOperator, likAddr, likInter, likTime };
  Kind kind = likConst;
  std::uint32_t value = 0;  // constant bits, step code, address or step index
  TFormulaOperand op = fop_init;
  bool function = false;
  std::int32_t pos = 0;
};
inline constexpr std::size_t kLegacyBinBufferSize = 2048;

// The scanning half of formulaToBinRPN: the working text in postfix order.
bool LegacyBinPostfix(const std::string& formula, std::vector<TLegacyBinItem>& buffer, std::string& errText,
                      std::int32_t& errPos, bool emptyIsError, const TCheckBinAddrFun& checkAddr = nullptr);

// Older-style formula text to binary steps.
bool formulaToBinRPN(const std::string& formula, TFormulaMembersList& list, std::string& errText,
                     std::int32_t& errPos, bool emptyIsError, const TCheckBinAddrFun& checkAddr = nullptr);
// The time function as "T" and clock times as seconds; raises EConvertError for a
// clock time whose part does not fit an integer.
std::string PreprocessBinFormula(const std::string& text);

}  // namespace gw
