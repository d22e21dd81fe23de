#pragma once
// Number texts of formulas. Independent of the process locale: the decimal point is ".".
#include <cstdint>
#include <string>
#include <string_view>

namespace gw {

// Digits with at most one "." (either side may be empty, not both); nothing else.
bool TryReadDecimal(std::string_view s, double& out);
// The general number format: the shortest of fixed and scientific notation with at
// most `precision` significant digits, trailing zeros removed ("0.1", "1234567",
// "1.234568E7", "1E-5").
std::string FloatToStrGeneral(double v, int precision = 7);

std::uint32_t SingleToBits(float f);
float BitsToSingle(std::uint32_t bits);

}  // namespace gw
