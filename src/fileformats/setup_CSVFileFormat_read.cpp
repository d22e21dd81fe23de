// Reading a CSV configuration: the line loop, section recognition and dispatch, the
// cell readers with their messages, and the report at the end of a load.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

#include "IPTypes.h"
#include "gw_text.h"
#include "setup_CSVFileFormat.h"
#include "setup_CSVFileFormat_cells.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_productConfSettings.h"
#include "setup_saveHistoryData.h"
#include "setup_typeDefs_frm.h"

namespace gw {

namespace {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

constexpr std::string_view kNextDeviceObjects = "#nextdeviceobjects";

// Nothing left once every ";" and "," is taken out, whatever the delimiter.
bool IsBlankLine(std::string_view line) {
  for (char c : line)
    if (c != ';' && c != ',') return false;
  return true;
}

// The platform's floating-point reading with one decimal separator: blanks around,
// a sign, digits with at most one separator, an optional exponent; nothing else.
bool ParseFloatCell(std::string_view s, char decimal, double& out) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  std::string t;
  t.reserve(e - b);
  std::size_t i = b;
  if (i < e && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') t += '-';
    ++i;
  }
  bool digits = false, point = false;
  for (; i < e; ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      t += c;
    } else if (c == decimal && !point) {
      point = true;
      t += '.';
    } else {
      break;
    }
  }
  if (!digits) return false;
  if (i < e && (s[i] == 'e' || s[i] == 'E')) {
    t += 'e';
    ++i;
    if (i < e && (s[i] == '+' || s[i] == '-')) t += s[i++];
    bool expDigits = false;
    for (; i < e && s[i] >= '0' && s[i] <= '9'; ++i) {
      expDigits = true;
      t += s[i];
    }
    if (!expDigits) return false;
  }
  if (i != e) return false;
  double v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
  out = v;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Dispatch

TCSVDispatch::TCSVDispatch(std::initializer_list<TCSVDispatchRow> rows) {
  for (const TCSVDispatchRow& r : rows)
    if (r.id > 0 && r.id < CSVSectionIdCount && r.id != csvs_Skip) FRows[static_cast<std::size_t>(r.id)] = r.read;
}

bool TCSVDispatch::Has(std::int32_t id) const {
  return id > 0 && id < CSVSectionIdCount && !std::holds_alternative<std::monostate>(FRows[static_cast<std::size_t>(id)]);
}

void TCSVDispatch::Dispatch(TCSVFormat& f, std::int32_t& mainSection) const {
  if (!Has(mainSection)) {
    mainSection = csvs_Skip;
    return;
  }
  TGWSetupData& doc = *f.GWSetup();
  const std::int32_t id = mainSection;
  std::visit(Overloaded{
                 [](const std::monostate&) {},
                 [&](const TCSVLineReader& r) {
                   if (r) r(f);
                 },
                 [&](const TCSVPortReader& r) {
                   if (doc.PortCount() >= doc.PortHardLimit()) return;
                   Port* p = doc.AddPortsPS(nullptr, -1, 1);
                   if (!p) return;
                   if (r) r(f, *p);
                   if (id == csvs_ReqPort) p->SettemplateReq(true);
                   if (id == csvs_TempPort) p->SettemplateTemp(true);
                 },
                 [&](const TCSVDeviceReader& r) {
                   if (doc.DeviceCount() >= doc.DeviceHardLimit()) return;
                   // The file's first object row is the device's status object.
                   Device* d = doc.AddDeviceWithoutObjectsPS();
                   if (!d) return;
                   doc.RecordsChanged(true);
                   if (r) r(f, *d);
                 },
                 [&](const TCSVObjectReader& r) {
                   if (f.FNextDeviceMarkerPending) {
                     f.FNextDeviceMarkerPending = false;
                     std::int32_t n = 0;
                     const std::string_view marker = f.FNextDeviceMarker;
                     const std::string number =
                         Trim(marker.size() > kNextDeviceObjects.size() ? marker.substr(kNextDeviceObjects.size())
                                                                        : std::string_view());
                     // Any number a file holds, the lowest and highest too, names no device
                     // rather than wrapping round to one.
                     const std::int64_t next =
                         TryStrToInt(number, n) ? std::int64_t{n} - 1 : std::int64_t{f.p_i} + 1;
                     f.p_i = static_cast<std::int32_t>(
                         std::clamp<std::int64_t>(next, -1, std::numeric_limits<std::int32_t>::max()));
                   }
                   if (f.p_j >= doc.ObjectHardLimit() || f.p_i < 0 || f.p_i >= doc.DeviceCount()) return;
                   Objekt* o = doc.AddObjectsPS(doc.GetDevF(f.p_i), nullptr, -1, 1);
                   if (!o) return;
                   o->SetusedInFormulas(false);
                   if (r) r(f, *o);
                   ++f.p_j;
                 },
                 [&](const TCSVFormulaReader& r) {
                   if (doc.FormulaCount() >= doc.FormulaHardLimit()) return;
                   doc.AddFormulasPS(nullptr, -1, 1);
                   ObjektFrm* frm = doc.GetFrmObjX(doc.FormulaCount() - 1);
                   if (frm && r) r(f, *frm);
                 },
             },
             FRows[static_cast<std::size_t>(id)]);
}

// ---------------------------------------------------------------------------------------
// Messages

std::int32_t TCSVFormat::Notify(std::int32_t typ, const std::string& mes1, const std::string& mes2) {
  std::int32_t ret = 0;
  if (FOnCSVNotify) FOnCSVNotify(this, typ, mes1, mes2, ret);
  return ret;
}

void TCSVFormat::ReportCellError(const std::string& text, std::int32_t cell) {
  std::size_t pos = 0;
  if (cell >= 0 && static_cast<std::size_t>(cell) < csvCells.size()) {
    for (std::int32_t k = 0; k < cell; ++k) pos += Utf16Length(csvCells[static_cast<std::size_t>(k)]) + 1;
  } else {
    pos = Utf16Length(csvLine);
  }
  ReportError(text + " on line " + std::to_string(confFileCurrentPos + 1) + " at position " + std::to_string(pos) +
              ": " + csvLine);
}

// ---------------------------------------------------------------------------------------
// Cell readers

std::string_view TCSVFormat::ReadStringRef() {
  const std::int32_t i = CurRowPos++;
  if (i < 0 || static_cast<std::size_t>(i) >= csvCells.size()) {
    ReportCellError("Missing String", i);
    return {};
  }
  return csvCells[static_cast<std::size_t>(i)];
}

std::string TCSVFormat::ReadString() { return std::string(ReadStringRef()); }

std::int32_t TCSVFormat::ReadIntDef(std::int32_t def) {
  const std::int32_t i = CurRowPos++;
  if (i < 0 || static_cast<std::size_t>(i) >= csvCells.size()) {
    ReportCellError("Missing Number", i);
    return def;
  }
  std::int32_t v = 0;
  const std::string_view cell = csvCells[static_cast<std::size_t>(i)];
  if (!TryStrToInt(cell, v)) {
    ReportCellError("Illegal Number", i);
    return def;
  }
  return v;
}

std::int32_t TCSVFormat::ReadInt() { return ReadIntDef(0); }

double TCSVFormat::ReadFloat() {
  const std::int32_t i = CurRowPos++;
  if (i < 0 || static_cast<std::size_t>(i) >= csvCells.size()) {
    ReportCellError("Missing Floating Point Value", i);
    return 0;
  }
  double v = 0;
  const std::string_view cell = csvCells[static_cast<std::size_t>(i)];
  if (CSVShortDecimal(cell, csvFormatSettings.DecimalSeparator, v)) return v;
  if (!ParseFloatCell(cell, csvFormatSettings.DecimalSeparator, v)) {
    ReportCellError("Illegal Floating Point Value", i);
    return 0;
  }
  return v;
}

bool TCSVFormat::ReadBool() {
  const std::int32_t i = CurRowPos++;
  if (i < 0 || static_cast<std::size_t>(i) >= csvCells.size()) {
    ReportCellError("Missing Boolean", i);
    return false;
  }
  const std::string_view cell = csvCells[static_cast<std::size_t>(i)];
  std::int32_t v = 0;
  if (TryStrToInt(cell, v)) return v == 1;
  return SameText(cell, "yes") || SameText(cell, "true");
}

std::string TCSVFormat::ReadAddress() {
  const std::int32_t i = CurRowPos;
  const std::string text = ReadString();
  if (i < 0 || static_cast<std::size_t>(i) >= csvCells.size()) return {};
  return NormalizeIPv4Text(text, "");
}

// ---------------------------------------------------------------------------------------
// The line loop

bool TCSVFormat::NextLine() {
  if (!csvString || confFileCurrentPos + 1 >= confFileLineCount) return false;
  ++confFileCurrentPos;
  SplitCSVLine((*csvString)[static_cast<std::size_t>(confFileCurrentPos)], FdeLimiter, true, csvLine, csvUnquoted,
               csvCells);
  CurRowPos = 0;
  return true;
}

void TCSVFormat::MatchSectionLine() {
  if (p_foundCount < 0) p_foundCount = 0;
  // Only as much of the line as the longest keyword is looked at.
  static const std::size_t longest = [] {
    std::size_t n = 0;
    for (const TCSVKeyword& k : CSVMainSections) n = std::max(n, std::strlen(k.keyword));
    for (const TCSVKeyword& k : CSVSubSections) n = std::max(n, std::strlen(k.keyword));
    return n;
  }();
  const std::string low = LowerCase(std::string_view(csvLine).substr(0, longest));
  for (const TCSVKeyword& k : CSVMainSections) {
    if (!low.starts_with(k.keyword)) continue;
    mainSection = k.id;
    subSection = 0;
    csvHeader.clear();
    p_i = 0;
    p_j = 0;
    FNextDeviceMarkerPending = false;
    ++p_foundCount;
    return;
  }
  for (const TCSVKeyword& k : CSVSubSections) {
    if (!low.starts_with(k.keyword)) continue;
    subSection = k.id;
    if (k.id == csvs_DIFilters) ++CSV_ZRKIO_DI_Count;
    if (k.id == csvs_DOFilters) ++CSV_ZRKIO_DO_Count;
    if (k.id == csvs_QBMIODIDO && !csvCells.empty()) {
      std::string part(csvCells[0]);
      std::erase(part, '#');
      if (part == "DI") qbmioSection = 0;
      if (part == "DO") qbmioSection = 100;
    }
    if (k.id == csvs_NextDeviceObjects) {
      FNextDeviceMarker = csvCells.empty() ? std::string() : std::string(csvCells[0]);
      FNextDeviceMarkerPending = true;
    }
    p_j = 0;
    ++p_foundCount;
    return;
  }
  if (p_foundCount != 0) {
    csvHeader = csvLine;
    return;
  }
  mainSection = csvs_None;
  csvHeader.clear();
}

bool TCSVFormat::ReadLines(const TStrings& lines, const TCSVDispatch& dispatcher,
                           const std::function<void()>& onHeaderAccepted) {
  TGWSetupData* doc = FZXTData;
  if (!doc) return false;
  csvString = &lines;
  confFileCurrentPos = -1;
  csvLine.clear();
  csvCells.clear();
  Notify(csvnLoadBegins, "", "");
  FprogressReport.start();
  // The escape prefixes go as each line is split (NextLine), not in a pass of their own.
  FprogressReport.prog(0.1f);
  confFileLineCount = static_cast<std::int32_t>(lines.size());
  const char decimalBefore = csvFormatSettings.DecimalSeparator;
  if (!ParseHeaderLine()) {
    csvFormatSettings.DecimalSeparator = decimalBefore;
    return false;
  }
  confFileCurrentPos = 0;
  try {
    if (onHeaderAccepted) onHeaderAccepted();
    csvFormatSettings.DecimalSeparator = FdecSeparator;
    FLineCounts.fill(0);
    subSection = mainSection = csvs_None;
    CSV_ZRKIO_DI_Count = CSV_ZRKIO_DO_Count = -1;
    p_foundCount = -1;
    p_i = p_j = 0;
    qbmioSection = 0;
    csvHeader.clear();
    FNextDeviceMarkerPending = false;
    FprogressReport.setStep(0.9f, confFileLineCount + 1);
    // The records' counts go in once, after the last line.
    TGWBulkLoad bulk(*doc);
    while (NextLine()) {
      if (!IsBlankLine(csvLine)) {
        if (csvLine[0] == '#') {
          MatchSectionLine();
        } else {
          dispatcher.Dispatch(*this, mainSection);
          if (mainSection >= 0 && mainSection < CSVSectionIdCount) ++FLineCounts[static_cast<std::size_t>(mainSection)];
          if (mainSection == csvs_Skip && p_foundCount > 0)
            ReportInfo("Section from row " + std::to_string(confFileCurrentPos - 1) + " not parsed (not needed)");
          p_foundCount = -1;
        }
      }
      FprogressReport.Inc();
    }
    doc->setObject61850DownAdresses();
    if (!FLoadingDefault && doc->saveHistory->Count() == 0) HistoryFromHeader();
    EndOfLoadReport();
    FprogressReport.done();
  } catch (...) {
    csvFormatSettings.DecimalSeparator = decimalBefore;
    try {
      doc->toLinuxConf();
    } catch (...) {
      // The reader's failure is the one the caller hears of.
    }
    throw;
  }
  doc->toLinuxConf();
  csvFormatSettings.DecimalSeparator = decimalBefore;
  return true;
}

void TCSVFormat::EndOfLoadReport() {
  TGWSetupData& doc = *FZXTData;
  const auto at = [this](std::int32_t id) { return FLineCounts[static_cast<std::size_t>(id)]; };
  const std::int32_t ports = at(csvs_Port) + at(csvs_ReqPort) + at(csvs_TempPort);
  if (ports > doc.PortHardLimit())
    ReportWarning(std::to_string(ports - doc.PortHardLimit()) + " ports not read (over " +
                  std::to_string(doc.PortHardLimit()) + " limit)");
  if (at(csvs_Device) > doc.DeviceHardLimit())
    ReportWarning(std::to_string(at(csvs_Device) - doc.DeviceHardLimit()) + " devices not read (over " +
                  std::to_string(doc.DeviceHardLimit()) + " limit)");
  if (at(csvs_Object) > doc.TotalObjectCount())
    ReportWarning(std::to_string(at(csvs_Object) - doc.TotalObjectCount()) + " objects not read (over limit)");
  if (at(csvs_Formula) > doc.FormulaHardLimit())
    ReportWarning(std::to_string(at(csvs_Formula) - doc.FormulaHardLimit()) + " formulas not read (over " +
                  std::to_string(doc.FormulaHardLimit()) + " limit)");
  if (at(csvs_Skip) > 0) ReportInfo(std::to_string(at(csvs_Skip)) + " lines not parsed");
  if (doc.saveHistory->maxID() == std::numeric_limits<std::int32_t>::max()) doc.saveHistory->Renumber();
}

void TCSVFormat::HistoryFromHeader() {
  const std::string dt = ToISODateTimeText(FSaveDT);
  if (!saveTyp->isValidCode() && dt.empty() && FSaveZXT.empty()) return;
  auto row = std::make_unique<TFileSaveHistoryDataElem>();
  row->id = 0;
  row->dt = dt;
  row->savedFor = FSaveCode;
  row->zxtVer = FSaveZXT;
  row->zxtPlatform = FSaveZXTP;
  FZXTData->saveHistory->Add(std::move(row));
}

// ---------------------------------------------------------------------------------------
// Loads

bool TCSVFormat::LoadInfoStl(const TStrings& lines) {
  csvString = &lines;
  confFileLineCount = static_cast<std::int32_t>(lines.size());
  confFileCurrentPos = -1;
  csvLine.clear();
  csvCells.clear();
  if (!FZXTData) return false;
  const char d = FdeLimiter, s = FdecSeparator;
  const bool ok = ParseHeaderLine();
  FdeLimiter = d;
  FdecSeparator = s;
  return ok;
}

bool TCSVFormat::RunLoad(const std::function<bool()>& load) {
  DoBeforeLoad();
  FprogressReport.start();
  bool ok = false;
  try {
    ok = load();
  } catch (...) {
    try {
      DoFinishLoad();
    } catch (...) {
      // The reader's failure is the one the caller hears of.
    }
    throw;
  }
  DoFinishLoad();
  return ok;
}

bool TCSVFormat::loadCSVConf(const TStrings& lines) {
  // Until the first line is accepted nothing of the document has changed, and a refused
  // file leaves it (and the separators the next save writes) as they were. The after-load
  // fixes see the flag.
  const TCSVFlagScope untouched(FDocumentUntouched);
  return RunLoad([&] {
    TGWSetupData* doc = FZXTData;
    if (!doc) return false;
    const char delimiterBefore = FdeLimiter, decimalBefore = FdecSeparator;
    const bool ok = ReadLines(lines, CSVFullLoadDispatch(), [this, doc] {
      FDocumentUntouched = false;
      doc->ResetArrays();
    });
    if (ok) {
      doc->SetcanFixLogSettings(doc->canFixLogSettings() && FconfFileVer <= 60);
      doc->RefreshPortTzOK();
    } else {
      FdeLimiter = delimiterBefore;
      FdecSeparator = decimalBefore;
    }
    return ok;
  });
}

}  // namespace gw
