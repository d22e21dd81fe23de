#pragma once
// Explanations of order codes for the user: which codes of a typed shape exist, what the
// next character may be, and what each option character of a code means. Validity and
// capabilities are the business of TProductCode and TProductConfSettings.
#include <string>
#include <string_view>

namespace gw {

// Old-style kind names, separated by ";".
extern const std::string_view OrderCodeKindNames;
// Pattern "=" examples, items separated by ";"; "*" stands for one option character.
extern const std::string_view OrderCodePatterns;
// Field tables: fields separated by ";", each the name, "=", then options separated by ",".
// An empty field is an option position without explanation.
extern const std::string_view OrderCodeFieldsVU6e;
extern const std::string_view OrderCodeFieldsQBM;
extern const std::string_view OrderCodeFieldsHLKL;
extern const std::string_view OrderCodeFieldsHLK;

// Case-blind: does `code` fit the beginning of `pattern`? `stars` gets the number of "*"
// positions the code covers.
bool MatchPrefix(std::string_view code, std::string_view pattern, int& stars);
// The pattern (or kind name) that fits `code` exactly as typed; empty when none fits.
std::string FindPattern(std::string_view code);
// The hint line: "Examples: ..." or "No examples", then the options of the next field.
std::string OrderCodeExamples(std::string_view code);
// The code followed by one line per explained option character; empty without a pattern.
std::string OrderCodeFieldHelp(std::string_view code);

}  // namespace gw
