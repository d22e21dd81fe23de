#pragma once
// The ports an object must not be forwarded to, with the encodings the device
// families store: the QB5 10-bit mask, the VU6 packed word and the display text.
#include <cstdint>
#include <string>
#include <string_view>

#include "setup_IntegerRange.h"

namespace gw {

class TIntegerRangeForbiddenPorts : public TIntegerRange {
 public:
  TIntegerRangeForbiddenPorts() = default;

  // Bit n-1 for port n (1..10); all ports read as 0x83FF.
  std::uint16_t QB5Bin();
  void SetQB5Bin(std::uint32_t value);
  // QB5Bin as ten binary digits, port 10 first.
  std::string QB5Str();
  void SetQB5Str(std::string_view text);
  // Up to three ports 1..31 in 5-bit groups; 0x8000 means all ports.
  std::uint16_t VU6Bin();
  void SetVU6Bin(std::uint32_t value);

  // "All", "None", three members as "a,b,c", or the canonical text.
  std::string txt() const;
  // Grid input: a QB5 mask text, any text holding "all", or a range text.
  void Settxt(std::string_view text);
  // The same without the mask reading: stored range texts always mean port numbers,
  // so a stored "100" is port 100 and not the mask of port 3.
  void SetPortsText(std::string_view text);

  // txt with "+" for ","; writing reads a stored text (never as a mask).
  std::string plusform() const;
  void Setplusform(std::string_view text);

  bool IsAllPorts() const;
  void SetAllPorts();
  static bool IsQB5BitText(std::string_view text);

 protected:
  void Changed() override;

 private:
  std::string FQB5Str;
  std::uint16_t FQB5Bin = 0;
  std::uint16_t FQB6Bin = 0;
  bool FQB5StrB = true;
  bool FQB5BinB = true;
  bool FQB6BinB = true;
};

}  // namespace gw
