#pragma once
// Small conversions shared by grids, dialogs, file formats and the SSH transfer:
// address texts, slash-separated down addresses, display sizes and durations,
// delimited items, password masking, and the IPv4/host-name validators.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "setup_Constants.h"

namespace gw {

// --- Object address texts (groups: the number of address octets, 1 to 4) ---
// anf_int: decimal; anf_bytegroups: "1-2-163"; anf_hexbytegroups: "01-02-A3".
std::string FormatAddrNumber(std::uint32_t value, TAddrNumberFormat format, std::int32_t groups);
// Unreadable text gives 0, and so does a number beyond 32 bits, however long; byte
// groups keep the low 8 bits of each of the last four "-" parts.
std::uint32_t ParseAddrNumber(std::string_view text, TAddrNumberFormat format);
// The same reading, false when the text is not a complete, in-range address of the
// format (for inputs that must be marked invalid rather than taken as 0).
bool TryParseAddrNumber(std::string_view text, TAddrNumberFormat format, std::uint32_t& value);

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

// The file-dialog filter of a set of file types, in enumeration order.
std::string SaveTypesToFilter(const TGWSaveTypeSet& types);

// --- File types from names ---
// The configuration extension of a name: ".tar.xz" as one, a ".tmp" after it kept.
std::string ConfigFileExtension(std::string_view fileName);
// ".csv", ".bin", ".xml", ".tar.xz" (case-sensitive, a ".tmp" after them allowed).
TGW_SaveType SaveTypeOfFileName(std::string_view fileName);

// --- Order codes ---
TForm_SetupVer OrderCodeBaseForm(std::string_view code);
bool IsKnownValidOrderCode(std::string_view code);
// True with the normalised code; false with the input unchanged.
bool NormalizeOrderCode(std::string_view code, std::string& normalized);

// --- Delimited text ---
// The item in double quotes that starts at text[i] (a doubled quote is one quote);
// i ends past its closing quote, or at the end of an unclosed one.
std::string ReadQuotedItem(std::string_view text, std::size_t& i);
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
// Only the URI part: the password of each "scheme://user:password@" is replaced by "*",
// up to the last "@". The first form takes the text as one word (one argument), the
// second splits it into words at blanks outside quotes.
std::string MaskUriPassword(std::string_view word);
std::string MaskUriPasswords(std::string_view text);

// --- IPv4 and host-name texts (no side effects, never raise) ---
// Forms for IsValidIPv4Text and the list checks; flags may be combined.
constexpr std::int32_t kIPv4Plain = 1;          // "10.0.0.5"
constexpr std::int32_t kIPv4WithPrefix = 2;     // "10.0.0.5/24", canonical
constexpr std::int32_t kIPv4NetworkPrefix = 4;  // "10.0.0.0/24", no host bits

// The text is exactly the canonical dotted form of an address.
bool IsValidIPv4(std::string_view text);
// mode 1: prefix required, 0: prefix forbidden, other: either; the prefix is 1..31 in
// one or two decimal digits. Exactly one address and one prefix: no further "/" part,
// no line break, no blank.
bool IsValidIPv4WithPrefix(std::string_view text, std::int32_t mode);
bool IsValidIPv4Text(std::string_view text, std::int32_t flags);
// Comma-separated, every item valid (an empty item, as after a final ",", is not);
// the empty text is valid.
bool IsValidIPv4List(std::string_view text, std::int32_t flags);
bool IsValidIPv4ListTrim(std::string_view text, std::int32_t flags);
std::string FirstValidIPv4ItemInList(const std::vector<std::string>& items, std::int32_t flags);
std::string FirstValidIPv4Item(std::string_view text, char delimiter, std::int32_t flags);
// "0.0.0.0" for 0 to "255.255.255.255" for 32; empty outside 0..32.
std::string PrefixToIPv4Mask(std::int32_t n);
// The one-bits of a dotted mask (any shape); -1 when the text is empty or no address.
std::int32_t IPv4MaskToPrefix(std::string_view text);
// A plain prefix 1..32 or a canonical contiguous dotted mask ("0.0.0.0" included).
// Unlike IsValidIPv4WithPrefix this judges a mask on its own.
bool IsValidIPv4MaskText(std::string_view text);
bool IsValidHostLabel(std::string_view text);
bool IsValidHostName(std::string_view text);
bool IsValidIPv4OrHostName(std::string_view text);
// 1..65535 in any form the integer reading accepts, without surrounding blanks.
bool IsValidPortText(std::string_view text);
bool IsIntTextInRange(std::string_view text, std::int32_t min, std::int32_t max);

// True when the two date-times (days since 1899-12-30, fraction = time of day) have
// different hours of the day.
bool DifferentHour(double time1, double time2);

}  // namespace gw
