#pragma once
// Small pieces the IPsec writers and readers share.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "setup_LinuxConf_ConfSection.h"
#include "setup_LinuxConf_Strings.h"

namespace gw {
struct TIPSecSSProposalList;
}

namespace gw::ipsec {

// The proposal list holds what it reads from a file that gives none: the daemon's own
// list applies.
bool IsUnreadProposal(const TIPSecSSProposalList& list);

// printf-style into a string.
std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Items of a comma list, trimmed, empty ones left out.
TStrings CommaItems(std::string_view text);
// The value with the item appended ("a" + "b" -> "a,b").
std::string JoinItem(const std::string& value, const std::string& item);

// A decimal number without sign or leading zeros that fits 32 bits.
bool ParseIndex(std::string_view text, std::int32_t& n);
// The numbers N of the child sections of a section named prefix + N, ascending.
std::vector<std::int32_t> NumberedSections(const TConfSection* section, std::string_view prefix);

// Lookups that create nothing: nullptr or "" when the section or key is missing.
const TConfSection* FindSection(const TConfSection& root, const std::string& path);
std::string ValueOf(const TConfSection* section, const std::string& key);

// A value as an error message shows it: control characters made visible.
std::string Shown(std::string_view value);
bool HasControl(std::string_view value);

}  // namespace gw::ipsec
