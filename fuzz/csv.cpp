// The CSV configuration reader: a file's bytes decoded by their mark or first line, the
// first line alone, the line loop through every cell reader, then the whole load with
// every section reader into a document; half the loaded inputs are saved,
// loaded into a second document and saved again, an eighth also saved with a version
// bound, which ones decided by the input's bytes, so that a file always runs the same
// way (a finding replays from its file, the corpus replay checks each file). Checks:
// each data line's cells, written again by the cell writer, split back to the same
// cells; the lines the dispatch counted add up to the data lines read; the document
// stays within its limits with no save bracket left open; a saved configuration loads,
// every line read, and saves to the same lines.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "csv_fuzz_support.h"
#include "fuzz_support.h"
#include "setup_CSVFileFormat.h"
#include "setup_CSVFileFormat_file.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_fileFunctions.h"
#include "setup_productConfSettings.h"
#include "setup_saveHistoryData.h"
#include "setup_typeDefs_frm.h"

using namespace gw;

namespace {

std::int32_t dataLines = 0;

void CheckCellsRoundTrip(TCSVFormat& f) {
  const char d = f.deLimiter();
  // A quote or an apostrophe as the delimiter cannot carry every cell.
  if (d == '"' || d == '\'' || d == '\r' || d == '\n') return;
  const std::vector<std::string> cells(f.csvCells.begin(), f.csvCells.end());
  for (const std::string& c : cells)
    if (c.find_first_of("\r\n") != std::string::npos) return;
  const std::string escape = f.DateEscapeSt;
  f.DateEscapeSt = "'";
  f.csvRow.clear();
  for (const std::string& c : cells) f.AddString(c);
  const std::string text = f.RowText();
  f.csvRow.clear();
  std::string line, unquoted;
  std::vector<std::string_view> back;
  SplitCSVLine(text, d, true, line, unquoted, back);
  GW_FUZZ_CHECK(std::equal(back.begin(), back.end(), cells.begin(), cells.end()),
                "cells " + fuzz::Shown(f.csvLine) + " written as " + fuzz::Shown(text));
  f.DateEscapeSt = escape;
}

void ReadCells(TCSVFormat& f) {
  ++dataLines;
  CheckCellsRoundTrip(f);
  for (int i = 0; i < 6; ++i) {
    f.ReadInt();
    f.ReadBool();
    f.ReadFloat();
    f.ReadAddress();
    f.ReadString();
  }
}

const TCSVDispatch& Dispatch() {
  static const TCSVDispatch d{
      {csvs_General, TCSVLineReader{ReadCells}},
      {csvs_ZRKFilter, TCSVLineReader{[](TCSVFormat& f) {
         ReadCells(f);
         ++f.p_j;
       }}},
      {csvs_Port, TCSVPortReader{[](TCSVFormat& f, Port& p) {
         ReadCells(f);
         p.SetComment(f.csvCells.empty() ? std::string() : std::string(f.csvCells[0]));
       }}},
      {csvs_ReqPort, TCSVPortReader{[](TCSVFormat& f, Port&) { ReadCells(f); }}},
      {csvs_TempPort, TCSVPortReader{[](TCSVFormat& f, Port&) { ReadCells(f); }}},
      {csvs_Device, TCSVDeviceReader{[](TCSVFormat& f, Device&) { ReadCells(f); }}},
      {csvs_Object, TCSVObjectReader{[](TCSVFormat& f, Objekt& o) {
         ReadCells(f);
         o.SetComment(f.csvCells.empty() ? std::string() : std::string(f.csvCells[0]));
       }}},
      {csvs_Formula, TCSVFormulaReader{[](TCSVFormat& f, ObjektFrm&) { ReadCells(f); }}},
      {csvs_ZRKXASockets, TCSVLineReader{}},
  };
  return d;
}

// A document made once, its defaults set again for each input. An accepted first line
// empties the rest (ResetArrays), so a load starts from what a new document holds, at a
// fraction of the cost of making one (its Linux side and built-in devices).
TGWSetupData& Document(int which) {
  static TGWSetupData* docs[2] = {fuzz::NewCSVDocument("VU6").release(), fuzz::NewCSVDocument("VU6").release()};
  TGWSetupData& d = *docs[which];
  d.initDefaults();
  return d;
}

// FNV-1a of the input: which checks run is the input's own.
std::uint32_t InputHash(const std::uint8_t* data, std::size_t size) {
  std::uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
  return h;
}

void Quiet(TCSVFormat& f) {
  fuzz::Quiet(f);
  f.SetUseDate(45657.5);
}

void CheckWithinLimits(TGWSetupData& doc) {
  GW_FUZZ_CHECK(doc.SaveDepth() == 0, "a save bracket left open");
  GW_FUZZ_CHECK(doc.PortCount() <= doc.PortHardLimit(), "ports beyond the limit");
  GW_FUZZ_CHECK(doc.DeviceCount() <= doc.DeviceHardLimit(), "devices beyond the limit");
  GW_FUZZ_CHECK(doc.FormulaCount() <= doc.FormulaHardLimit(), "formulas beyond the limit");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint32_t hash = InputHash(data, size);
  TGWSetupData& doc = Document(0);
  TCSVFileFormat f;
  f.SetGWSetup(&doc);
  Quiet(f);
  TStrings lines;
  f.DecodeFileBytes(std::string_view(reinterpret_cast<const char*>(data), size), lines);
  f.LoadInfoStl(lines);
  dataLines = 0;
  const bool read = f.ReadLines(lines, Dispatch(), [&doc] {
    // Cheaper than emptying the whole document, which also resets its Linux side.
    doc.RemoveAllPorts();
    doc.RemoveAllDevicesS();
    doc.RemoveAllFormulasS();
    doc.saveHistory->ClearAndFree();
  });
  if (read) {
    std::int32_t counted = 0;
    for (std::int32_t n : f.FLineCounts) counted += n;
    GW_FUZZ_CHECK(counted >= dataLines, "lines counted " + std::to_string(counted));
    GW_FUZZ_CHECK(doc.PortCount() <= doc.PortHardLimit(), "ports beyond the limit");
  }

  // The whole load, with every section reader of the file format.
  const bool loaded = f.loadCSVConf(lines);
  CheckWithinLimits(doc);
  if (loaded && hash % 2 == 0) {
    // As every save does: the history gains the save's row first (without one, the
    // load of the saved file would make a row from its first line).
    doc.saveHistory->SetUseDate(1735653907);
    doc.saveHistory->AddNew();
    TStrings first;
    f.saveCSVConf(first, false, 0);
    CheckWithinLimits(doc);
    GW_FUZZ_CHECK(!first.empty(), "a save without its first line");
    TGWSetupData& doc2 = Document(1);
    TCSVFileFormat g;
    g.SetGWSetup(&doc2);
    Quiet(g);
    GW_FUZZ_CHECK(g.loadCSVConf(first), "a saved configuration refused: " + fuzz::Shown(first[0]));
    GW_FUZZ_CHECK(g.UnreadLineCount() == 0,
                  std::to_string(g.UnreadLineCount()) + " lines of a saved configuration not read");
    TStrings second;
    g.saveCSVConf(second, false, 0);
    CheckWithinLimits(doc2);
    // A file without history gains the row its first line gives, and keeps it from then on.
    if (std::find(first.begin(), first.end(), "#History") == first.end())
      second.erase(std::find(second.begin(), second.end(), "#History"), second.end());
    for (std::size_t i = 0; i < first.size() && i < second.size(); ++i)
      GW_FUZZ_CHECK(first[i] == second[i], "line " + std::to_string(i + 1) + " saved as " + fuzz::Shown(first[i]) +
                                                " comes back as " + fuzz::Shown(second[i]));
    GW_FUZZ_CHECK(first.size() == second.size(), "a saved configuration of " + std::to_string(first.size()) +
                                                     " lines comes back with " + std::to_string(second.size()));
  }
  if (loaded && hash % 8 == 0) {
    TStrings out;
    f.saveCSVConf(out, false, 1);
    GW_FUZZ_CHECK(!out.empty() && doc.SaveDepth() == 0, "a save without its first line or bracket open");
  }
  return 0;
}
