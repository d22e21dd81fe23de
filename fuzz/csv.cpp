// The CSV configuration reader: a file's bytes decoded by their mark or first line, the
// first line alone, then the line loop into ports, devices, objects and formulas through
// every cell reader and the object, formula and street-light row readers; every 64th
// input also as a whole load and a save with a version bound. Checks: each data line's
// cells, written again by the cell writer, split back to the same cells; the lines the
// dispatch counted add up to the data lines read.
#include <memory>
#include <string>
#include <vector>

#include "AppParamsConfig.h"
#include "fuzz_support.h"
#include "setup_CSVFileFormat.h"
#include "setup_CSVFileFormat_objects.h"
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
  const std::vector<std::string> cells = f.csvRow;
  for (const std::string& c : cells)
    if (c.find_first_of("\r\n") != std::string::npos) return;
  const std::string escape = f.DateEscapeSt;
  f.DateEscapeSt = "'";
  f.csvRow.clear();
  for (const std::string& c : cells) f.AddString(c);
  const std::string text = f.RowText();
  std::string line;
  std::vector<std::string> back;
  SplitCSVLine(text, d, true, line, back);
  GW_FUZZ_CHECK(back == cells, "cells " + fuzz::Shown(f.csvLine) + " written as " + fuzz::Shown(text));
  f.csvRow = cells;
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
         p.SetComment(f.csvRow.empty() ? std::string() : f.csvRow[0]);
       }}},
      {csvs_ReqPort, TCSVPortReader{[](TCSVFormat& f, Port&) { ReadCells(f); }}},
      {csvs_TempPort, TCSVPortReader{[](TCSVFormat& f, Port&) { ReadCells(f); }}},
      {csvs_Device, TCSVDeviceReader{[](TCSVFormat& f, Device&) { ReadCells(f); }}},
      {csvs_Object, TCSVObjectReader{[](TCSVFormat& f, Objekt& o) {
         ReadCells(f);
         f.CurRowPos = 0;
         ReadCSVObjectRow(f, o);
       }}},
      {csvs_Formula, TCSVFormulaReader{[](TCSVFormat& f, ObjektFrm& frm) {
         ReadCells(f);
         f.CurRowPos = 0;
         ReadCSVFormulaRow(f, frm);
       }}},
      {csvs_SLObjects, TCSVLineReader{[](TCSVFormat& f) {
         ReadCells(f);
         f.CurRowPos = 0;
         ReadCSVSLObjectRow(f);
       }}},
      {csvs_ZRKXASockets, TCSVLineReader{}},
  };
  return d;
}

TGWSetupData& Document() {
  static TGWSetupData* doc = [] {
    TSettingsStartup start;
    start.exeName = "/opt/gw/gwconf";
    start.tempDir = GetTempDir();
    start.exeDirWritable = true;
    TSettings::SetInstance(std::make_unique<TSettings>(start));
    auto* d = new TGWSetupData();
    d->product()->SetCode("VU6");
    d->initDefaults();
    d->ResetArrays();
    return d;
  }();
  return *doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TGWSetupData& doc = Document();
  TCSVFormat f;
  f.SetGWSetup(&doc);
  f.SetOnCSVNotify([](TCSVFormat*, std::int32_t, const std::string&, const std::string&, std::int32_t& ret) {
    ret = 0;
  });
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
  static int n = 0;
  if (++n % 64 == 0) {
    f.loadCSVConf(lines);
    TStrings out;
    f.saveCSVConf(out, false, 1);
    GW_FUZZ_CHECK(!out.empty() && doc.SaveDepth() == 0, "a save without its first line or bracket open");
  }
  return 0;
}
