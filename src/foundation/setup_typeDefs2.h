#pragma once
// Small value records of the configuration's time settings: durations typed with a
// unit suffix (ms, s, m, h, d), the packed formula delay and the Modbus output
// batch settings.
#include <cstdint>
#include <string>
#include <string_view>

namespace gw {

// Rounds to the nearest integer, halves to the even neighbour.
double RoundHalfEven(double v);

// The count in the largest unit that divides it exactly; 0 gives zeroText.
std::string FormatDurationMs(std::uint64_t ms, std::string_view zeroText);
std::string FormatDurationS(std::uint64_t seconds, std::string_view zeroText);
// Milliseconds from a duration text; "," and "." both read as the decimal point,
// a bare number takes defaultUnit, unreadable text is 0. Results outside 32 bits are
// clamped to 0..4294967295 instead of wrapping.
std::uint32_t ParseDurationMs(std::string_view text, std::string_view defaultUnit);
// Seconds; a bare number means seconds.
std::uint32_t ParseDurationS(std::string_view text);

struct TUINT32ms {
  std::uint32_t val = 0;

  constexpr TUINT32ms() = default;
  constexpr TUINT32ms(std::uint32_t v) : val(v) {}
  constexpr operator std::uint32_t() const { return val; }

  std::string ToText() const;
  std::string ToDispText() const;
  std::string ToIntText() const;
  std::uint16_t ToWord() const;
  std::uint8_t ToByte() const;
  // A bare number means milliseconds.
  std::uint32_t FromText(std::string_view text);
  // A bare number means seconds.
  std::uint32_t FromTextDefSec(std::string_view text);
  // True when the text is already in a canonical form (plain number or ToText).
  bool test(std::string_view text) const;
};

struct TUINT32s {
  std::uint32_t val = 0;

  constexpr TUINT32s() = default;
  constexpr TUINT32s(std::uint32_t v) : val(v) {}
  constexpr operator std::uint32_t() const { return val; }

  std::string ToText() const;
  std::string ToIntText() const;
  std::uint32_t FromText(std::string_view text);
};

// A formula delay in milliseconds. The binary image keeps it in one byte that counts
// 100 ms units, or whole minutes when IsMinutes says so.
struct TFrmDelayMs {
  std::uint32_t val = 0;

  constexpr TFrmDelayMs() = default;
  constexpr TFrmDelayMs(std::uint32_t v) : val(v) {}
  constexpr operator std::uint32_t() const { return val; }

  // IsMinutes and ToByte together give the nearest delay the byte can hold: up to
  // 25.5 s in 100 ms units, from one minute on in minutes (at most 255).
  bool IsMinutes() const;
  std::uint8_t ToByte() const;
  // Reading a packed byte: SetUnit(minutes flag), then Scale(byte).
  void SetUnit(bool minutes);
  void Scale(std::uint8_t factor);
  void IncU(std::int32_t count);
  std::string ToText() const;
  // decimalSeparator is the user's (from the settings).
  std::string ToSecondsText(char decimalSeparator = '.') const;
  // A bare number counts 100 ms units.
  void FromText(std::string_view text);
};

enum TModbusAOBatchModeEnum : std::uint8_t { aobm_def, aobm_off, aobm_fill, aobm_single, aobm_nack };

struct TModbusAOBatchMode {
  TModbusAOBatchModeEnum val = aobm_def;

  constexpr TModbusAOBatchMode() = default;
  constexpr TModbusAOBatchMode(TModbusAOBatchModeEnum v) : val(v) {}
  constexpr operator TModbusAOBatchModeEnum() const { return val; }

  bool IsSet() const { return val != aobm_def; }
  std::string ToText() const;
  std::string ToDispText() const;
  TModbusAOBatchModeEnum FromText(std::string_view text);
};

// The Modbus analog-output window in milliseconds; 0 means not set.
struct TModbusAOWindowMs {
  std::uint32_t val = 0;

  constexpr TModbusAOWindowMs() = default;
  constexpr TModbusAOWindowMs(std::uint32_t v) : val(v) {}
  constexpr operator std::uint32_t() const { return val; }

  bool IsSet() const { return val != 0; }
  std::string ToText() const;
  std::uint32_t FromText(std::string_view text);
};

}  // namespace gw
