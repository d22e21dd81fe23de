#pragma once
// The CSV sections of the built-in I/O: the filter, indicator and button settings of the
// ZRK family, the built-in inputs and outputs of the QBM family and of the street-light
// controller, and the QBM I/O text that the BIN image carries. Private to the CSV format.
#include <cstdint>
#include <string>

#include "setup_CSVFileFormat.h"

namespace gw {

class FilterDIClass;
class Objekt;

// ---- ZRK family (setup_CSVFileFormat_zrkio.cpp) ----
// "#ZRK Filter Configuration" with its sub-sections, and "#ZRK Additional Info".
void WriteCSVZRKFilterSection(TCSVFormat& f, TStrings& out, const TCSVWriteContext& ctx);
void WriteCSVZRKAdditionalInfo(TCSVFormat& f, TStrings& out, const TCSVWriteContext& ctx);
// One data line of each; a line the filter section cannot place ends it (its rest is
// counted as not parsed).
void ReadCSVZRKFilterLine(TCSVFormat& f);
void ReadCSVZRKAdditionalInfoLine(TCSVFormat& f);

// ---- QBM family and street-light controller (setup_CSVFileFormat_qbmio.cpp) ----
// "#QBM IO" and "#QBM2 IO", as far as the product has them.
void WriteCSVQBMIOSections(TCSVFormat& f, TStrings& out, const TCSVWriteContext& ctx);
void WriteCSVVUVIOSection(TCSVFormat& f, TStrings& out, const TCSVWriteContext& ctx);
void ReadCSVQBMIOLine(TCSVFormat& f);
void ReadCSVQBM2IOLine(TCSVFormat& f);
void ReadCSVVUVIOLine(TCSVFormat& f);

// The QBM I/O text part of the BIN image: "#QBM IO" and "#QBM2 IO" appended to out with
// the given delimiter, at the format's save version, without escape prefixes. The
// format's own delimiter and escape prefix stay as they were.
void GetQBMIOSectionCSV(TCSVFormat& f, TStrings& out, char delimiter);
// Reads such lines back into the document's QBM built-in I/O, by the file version the
// caller set (confFileVer); every other line is ignored and no summary is reported. The
// format's delimiter stays as it was.
void readQBMIOSectionCSV(TCSVFormat& f, const TStrings& lines, char delimiter);

// ---- Cells shared by the built-in I/O readers (setup_CSVFileFormat_zrkio.cpp), with the
// messages of the object section's cell readers ----
namespace csvio {

// An integer cell for a field of 0..hi. A missing or illegal cell reads as 0 with the
// usual message; a number outside 0..hi is reported ("Number out of range") and the
// field keeps its value. True when v is to be stored.
bool ReadUIntCell(TCSVFormat& f, std::int64_t hi, std::int64_t& v);
template <class T>
void ReadUInt(TCSVFormat& f, T& field, std::int64_t hi) {
  std::int64_t v = 0;
  if (ReadUIntCell(f, hi, v)) field = static_cast<T>(v);
}
// A float cell scaled and rounded (truncated when round is false) into a field of 0..hi,
// with the same rules.
bool ReadScaledCell(TCSVFormat& f, double scale, bool round, std::int64_t hi, std::int64_t& v);
template <class T>
void ReadScaled(TCSVFormat& f, T& field, double scale, bool round, std::int64_t hi) {
  std::int64_t v = 0;
  if (ReadScaledCell(f, scale, round, hi, v)) field = static_cast<T>(v);
}
// A float cell into a single-precision field; a value beyond its range is reported.
void ReadSingle(TCSVFormat& f, float& field);
// The up address, a full unsigned 32-bit number.
void ReadAddrUp(TCSVFormat& f, Objekt& o);
// The comment, cut to 100 characters; a longer one is reported.
void ReadComment100(TCSVFormat& f, Objekt& o);
// Below file version 35 the binary form of the file's product, else the plus form. The
// writer says so when the binary form cannot hold the ports; label names the object.
void ReadForbiddenPorts(TCSVFormat& f, Objekt& o);
void WriteForbiddenPorts(TCSVFormat& f, const Objekt& o, const std::string& label);
// The input filter's cells from the tolerant phase to the lock-down multiple, as the
// ZRK and QBM input rows share them.
void AddDIFilterCells(TCSVFormat& f, const FilterDIClass& d);
void ReadDIFilterCells(TCSVFormat& f, FilterDIClass& d);

// The cells joined with delimiter as the writer quotes them; the cells are cleared.
std::string TakeRow(TCSVFormat& f, char delimiter);

}  // namespace csvio

}  // namespace gw
