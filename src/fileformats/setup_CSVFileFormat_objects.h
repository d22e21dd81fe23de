#pragma once
// The object, street-light object and formula sections of the CSV file: their writers
// and row readers, and the cell helpers they share.
#include <cstdint>
#include <string>
#include <string_view>

#include "setup_CSVFileFormat.h"

namespace gw {

class Objekt;
class ObjektFrm;

// ---- Section writers (the section tables call them) ----
void WriteCSVObjectSection(TCSVFormat& f, TStrings& out, const TCSVWriteContext& ctx);
void WriteCSVSLObjectSection(TCSVFormat& f, TStrings& out, const TCSVWriteContext& ctx);
void WriteCSVFormulaSection(TCSVFormat& f, TStrings& out, const TCSVWriteContext& ctx);

// ---- Row readers ----
// One "#Object Configuration" row into the object the dispatch appended.
void ReadCSVObjectRow(TCSVFormat& f, Objekt& obj);
// One "#SLOBJECTS" row: the street-light cells of the object its up address names.
void ReadCSVSLObjectRow(TCSVFormat& f);
// One "#Formula Object Configuration" row into the formula the dispatch appended.
void ReadCSVFormulaRow(TCSVFormat& f, ObjektFrm& frm);

// ---- The street-light column group ----
// inside: as part of another section's row (columns from version 55, "Name" from 54);
// else every column from 0 with the up address after "NodeID".
void AddCSVSLCaptions(TCSVFormat& f, bool inside);
void AddCSVSLCells(TCSVFormat& f, const Objekt& obj, bool inside);
// Reads nothing from files of version 54 and below. withAddr: the up-address cell is
// consumed after "NodeID".
void ReadCSVSLCells(TCSVFormat& f, Objekt& obj, bool withAddr);

// ---- Cells shared by objects and formulas ----
// The second dead band: the zero dead band from version 46 on products that have it,
// else the high dead band.
void AddCSVDeadBand2(TCSVFormat& f, const Objekt& obj);
void ReadCSVDeadBand2(TCSVFormat& f, Objekt& obj);
void AddCSVForbiddenPorts(TCSVFormat& f, const Objekt& obj);
void ReadCSVForbiddenPorts(TCSVFormat& f, Objekt& obj);
// The cells from the up address to the forbidden ports: dead bands, raw and scaled
// limits, in the order both sections write them.
void AddCSVAnalogCells(TCSVFormat& f, const Objekt& obj);
void ReadCSVAnalogCells(TCSVFormat& f, Objekt& obj);
// The filter-change flag (from version 64) and the address name (from 71), which QB5
// files never have: without them the flag is set and the name empty.
void ReadCSVFilterChangeAndName(TCSVFormat& f, Objekt& obj, bool qb5);

// The characters (UTF-16 units) of an object comment the files hold; a longer one is cut
// on saving, with a warning.
inline constexpr std::size_t kCSVObjectCommentChars = 100;

// A text cell as a line can hold it: a line break would end the line in the file and
// make the rest of the value a line of its own, so each break becomes one blank (and a
// NUL byte, which no text reader keeps, too).
std::string CSVOneLine(std::string_view text);
// Whether every item of a range cell ("all" alone, numbers and spans "A..B", separated
// by "," or "+") is one the range reading takes: what is not is left out by it, and the
// reader says so. (Members outside the range's bounds are clipped, as always.)
bool CSVRangeCellReadable(std::string_view text);
// The same, and every number and span within lo..hi, each span's start at most its end.
bool CSVRangeCellReadable(std::string_view text, std::int32_t lo, std::int32_t hi);
// A comment cell on one line and at most 100 characters, as every reader takes it back;
// a longer comment is cut, and the save says so.
void AddCSVComment(TCSVFormat& f, std::string_view comment, std::int32_t fromVersion = 0);
// An integer cell that must lie in lo..hi: missing or not a number as the integer
// reader reports it (0 then); outside the range the message "Number out of range" and
// keep. True when the value read is used.
bool ReadCSVIntIn(TCSVFormat& f, std::int64_t lo, std::int64_t hi, std::int64_t& value);
std::uint8_t ReadCSVByte(TCSVFormat& f, std::uint8_t keep);
std::uint16_t ReadCSVWord(TCSVFormat& f, std::uint16_t keep);
std::uint32_t ReadCSVDWord(TCSVFormat& f, std::uint32_t keep);
// A float cell as a single-precision value; beyond its range the message "Number out
// of range" and keep.
float ReadCSVSingle(TCSVFormat& f, float keep);
// A float cell times a scale, rounded (or truncated) into 0..hi; outside the range the
// message "Number out of range" and keep.
std::int64_t ReadCSVScaled(TCSVFormat& f, double scale, bool truncate, std::int64_t hi, std::int64_t keep);
// A comment read through the object's setter; one longer than 100 characters is cut
// to its first 100, with a message.
void ReadCSVComment(TCSVFormat& f, Objekt& obj);

}  // namespace gw
