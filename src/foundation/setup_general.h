#pragma once
// Small conversions shared by grids, dialogs, file formats and the SSH transfer:
// address texts, slash-separated down addresses, display sizes and durations,
// delimited items, password masking, and the IPv4/host-name validators.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

// --- Down-address texts ("a", "a/b", "a/b/c") ---
// Parts are split at "/" (empty parts kept, "" has none); each value is read as an
// integer (0 when unreadable) and limited to at most max. Outputs whose part does not
// exist keep their value.
void ParseSlashTriple(std::string_view text, std::int32_t max, std::int32_t& count, std::int32_t& first,
                      std::int32_t& second, std::int32_t& third);
void ParseSlashTriple2(std::string_view text, std::int32_t max, std::int32_t& count, std::int32_t& first,
                       std::int32_t& second);
std::string NormalizeSlashPair(std::string_view text, std::int32_t max);
std::string NormalizeSlashTriple(std::string_view text, std::int32_t max);

// --- Display texts ---
// Row 0: binary units (KiB, MiB, ...), row 1: decimal units (kB, MB, ...).
// decimalSeparator is the user's (from the settings); numbers never use the locale.
std::string FormatByteSize(std::int64_t bytes, std::int32_t row, char decimalSeparator = '.');
std::string FormatDurationMsShort(std::int64_t milliseconds);

// --- File types from names ---
// The configuration extension of a name: ".tar.xz" as one, a ".tmp" after it kept.
std::string ConfigFileExtension(std::string_view fileName);

// --- Delimited text ---
// Split strictly at the delimiter: an item that starts with a double quote is a quoted
// string ("" inside stands for "), and a delimiter at the very end yields an empty item.
std::vector<std::string> SplitDelimitedStrict(std::string_view text, char delimiter);
std::string GetDelimitedItem(std::string_view text, std::int32_t index, char delimiter);
std::string GetDelimitedItemChecked(std::string_view text, std::int32_t index, char delimiter);
// Collapses runs of blanks to one; '...' and "..." stay one word with their blanks.
void CollapseBlanksInLines(std::vector<std::string>& lines);

// --- Logging ---
// Hides the password after every "-pw" of a command line, and the password of a
// "user:password@" part of any URI in it, so the line can be logged.
std::string MaskPasswordArgs(std::string_view commandLine);

// True when the two date-times (days since 1899-12-30, fraction = time of day) have
// different hours of the day.
bool DifferentHour(double time1, double time2);

}  // namespace gw
