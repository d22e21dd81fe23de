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

// Whether the magnitude of a decimal text ("-12.5e-3": a sign, digits with a "." and
// an exponent) is below one.
bool BelowOne(std::string_view t) {
  const std::size_t e = std::min(t.find('e'), t.size());
  const std::string_view digits = t.substr(t.starts_with('-') ? 1 : 0, e - (t.starts_with('-') ? 1 : 0));
  const std::size_t dot = std::min(digits.find('.'), digits.size());
  // The power of ten of the first digit that is not 0.
  std::int64_t place = 0;
  const std::size_t first = digits.find_first_of("123456789");
  if (first == std::string_view::npos) return true;
  place = first < dot ? static_cast<std::int64_t>(dot - first) - 1 : -static_cast<std::int64_t>(first - dot);
  std::int64_t exp = 0;
  if (e + 1 < t.size()) {
    const bool minus = t[e + 1] == '-';
    const char* from = t.data() + e + 1 + (t[e + 1] == '+' || minus ? 1 : 0);
    // An exponent beyond any int64 is far beyond every double.
    if (std::from_chars(from, t.data() + t.size(), exp).ec != std::errc()) exp = std::int64_t{1} << 40;
    if (minus) exp = -exp;
  }
  return place + exp < 0;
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
  if (r.ptr != t.data() + t.size()) return false;
  if (r.ec == std::errc::result_out_of_range) {
    // Too small for a double reads as 0, as strtod reads it; too large is no value.
    if (!BelowOne(t)) return false;
    v = t[0] == '-' ? -0.0 : 0.0;
  } else if (r.ec != std::errc()) {
    return false;
  }
  out = v;
  return true;
}

// A line named in a message: a long one is cut (on a character boundary).
std::string LineForMessage(std::string_view line) {
  constexpr std::size_t kMax = 60;
  if (line.size() <= kMax) return std::string(line);
  std::size_t cut = kMax;
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
  return std::string(line.substr(0, cut)) + "...";
}

std::size_t FilledCells(const std::vector<std::string_view>& cells) {
  std::size_t n = 0;
  for (std::string_view c : cells)
    if (!Trim(c).empty()) ++n;
  return n;
}

// The rows a save adds beyond the document's own records: the pseudo ports of the modem
// and the built-in I/O with their devices, and the port-status device. A file the
// program wrote at the limits holds them, and the load takes them out again.
std::int32_t PseudoPortRows(const TGWSetupData& doc) {
  const TForm_SetupVer k = doc.gwVersion2();
  const bool modem = k == svQBMC || k == svQBM || k == svVUV || k == svHLG;
  return (modem ? 1 : 0) + (doc.product()->IsNewQBMioType() ? 1 : 0) + (doc.product()->hasSLCio() ? 1 : 0);
}
std::int32_t PseudoDeviceRows(const TGWSetupData& doc) { return PseudoPortRows(doc) + 1; }

// Whether a line ends inside a quoted cell, as SplitCSVLine reads it, when it starts
// inside one (inside) or not: a spreadsheet writes a line break inside a cell so, and
// the row goes on on the next line.
bool EndsInsideQuotes(std::string_view raw, char delimiter, bool inside) {
  const bool escapes = delimiter != '\'';
  std::size_t q = 0;
  const std::size_t n = raw.size();
  // The rest of a quoted cell from q: false when it closes, q then after its quote.
  auto closes = [&] {
    for (;;) {
      const std::size_t quote = raw.find('"', q);
      if (quote == std::string_view::npos) return false;
      if (quote + 1 < n && raw[quote + 1] == '"') {
        q = quote + 2;
        continue;
      }
      q = quote + 1;
      return true;
    }
  };
  if (inside && !closes()) return true;
  while (q < n) {
    if (escapes && raw[q] == '\'') ++q;
    if (q < n && raw[q] == '"') {
      ++q;
      if (!closes()) return true;
    } else {
      q = std::min(raw.find(delimiter, q), n);
    }
    if (q < n && raw[q] == delimiter) ++q;
  }
  return false;
}

// Lines a row with line breaks in its cells may take, the first one included.
constexpr std::int32_t kMaxRowLines = 64;

// Runs of unread lines named one by one in the report; the rest only counted.
constexpr std::size_t kUnreadRunsShown = 20;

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
                   if (doc.PortCount() >= doc.PortHardLimit() + PseudoPortRows(doc)) return;
                   Port* p = doc.AddPortsPS(nullptr, -1, 1);
                   if (!p) return;
                   if (r) r(f, *p);
                   if (id == csvs_ReqPort) p->SettemplateReq(true);
                   if (id == csvs_TempPort) p->SettemplateTemp(true);
                 },
                 [&](const TCSVDeviceReader& r) {
                   if (doc.DeviceCount() >= doc.DeviceHardLimit() + PseudoDeviceRows(doc)) return;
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
                     f.FLastObjectNr = 0;
                   }
                   // Each device's rows are numbered from 1: numbering that starts again
                   // without the marker line would give this device the next one's objects.
                   std::int32_t nr = 0;
                   if (f.csvCells.empty() || !TryStrToInt(f.csvCells[0], nr)) nr = 0;
                   const bool again = nr == 1 && f.FLastObjectNr >= 2 && f.p_j > 0;
                   f.FLastObjectNr = nr;
                   if (again) {
                     f.ReportCellError("Object number 1 again without a \"#nextDeviceObjects\" line before it", 0);
                     ++f.FObjectRowsRefused;
                     return;
                   }
                   if (f.p_j >= doc.ObjectHardLimit() || f.p_i < 0 || f.p_i >= doc.DeviceCount()) {
                     if (f.FFirstObjectOver == 0) f.FFirstObjectOver = f.confFileCurrentPos + 1;
                     return;
                   }
                   Objekt* o = doc.AddObjectsPS(doc.GetDevF(f.p_i), nullptr, -1, 1);
                   if (!o) return;
                   o->SetusedInFormulas(false);
                   if (r) r(f, *o);
                   ++f.p_j;
                 },
                 [&](const TCSVFormulaReader& r) {
                   if (doc.FormulaCount() >= doc.FormulaHardLimit()) {
                     if (f.FFirstFormulaOver == 0) f.FFirstFormulaOver = f.confFileCurrentPos + 1;
                     return;
                   }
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

namespace {

std::string CellPlace(const TCSVFormat& f, const std::string& text, std::int32_t cell) {
  std::size_t pos = 0;
  if (cell >= 0 && static_cast<std::size_t>(cell) < f.csvCells.size()) {
    for (std::int32_t k = 0; k < cell; ++k) pos += Utf16Length(f.csvCells[static_cast<std::size_t>(k)]) + 1;
  } else {
    pos = Utf16Length(f.csvLine);
  }
  return text + " on line " + std::to_string(f.confFileCurrentPos + 1) + " at position " + std::to_string(pos) + ": " +
         f.csvLine;
}

}  // namespace

void TCSVFormat::ReportCellWarning(const std::string& text, std::int32_t cell) {
  ReportWarning(CellPlace(*this, text, cell));
}

void TCSVFormat::ReportCellError(const std::string& text, std::int32_t cell) {
  ReportError(CellPlace(*this, text, cell));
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
  std::string addr = NormalizeIPv4Text(text, "");
  // An empty cell means "none"; anything else that is no address would become the default.
  if (addr.empty() && !Trim(text).empty()) ReportCellError("Illegal IPv4 address \"" + text + "\"", i);
  return addr;
}

// ---------------------------------------------------------------------------------------
// The line loop

bool TCSVFormat::NextLine() {
  if (!csvString || confFileCurrentPos + 1 + FRowContinuation >= confFileLineCount) return false;
  confFileCurrentPos += 1 + FRowContinuation;
  FRowContinuation = 0;
  std::string_view raw = (*csvString)[static_cast<std::size_t>(confFileCurrentPos)];
  // A blank line (delimiters only, as a spreadsheet pads them) is not split: one of many
  // megabytes would take a cell for each of its bytes.
  if (IsBlankLine(raw)) {
    csvLine.clear();
    csvCells.clear();
    CurRowPos = 0;
    return true;
  }
  if (raw.find('"') != std::string_view::npos && EndsInsideQuotes(raw, FdeLimiter, false)) [[unlikely]] {
    // The row goes on to the line where its quoted cell closes; each break is read as a
    // blank, as the writer writes one. A quote that never closes leaves the line alone.
    const auto line = [this](std::int32_t i) -> std::string_view { return (*csvString)[static_cast<std::size_t>(i)]; };
    std::int32_t more = 1;
    while (more < kMaxRowLines && confFileCurrentPos + more < confFileLineCount &&
           EndsInsideQuotes(line(confFileCurrentPos + more), FdeLimiter, true))
      ++more;
    if (more < kMaxRowLines && confFileCurrentPos + more < confFileLineCount) {
      FRowJoined.assign(raw);
      for (std::int32_t k = 1; k <= more; ++k) {
        FRowJoined += ' ';
        FRowJoined += line(confFileCurrentPos + k);
      }
      raw = FRowJoined;
      FRowContinuation = more;
      ReportWarning("Line " + std::to_string(confFileCurrentPos + 1) +
                    ": a quoted cell holds a line break, read as a blank (lines " +
                    std::to_string(confFileCurrentPos + 1) + "-" + std::to_string(confFileCurrentPos + more + 1) +
                    " are one row)");
    }
  }
  SplitCSVLine(raw, FdeLimiter, true, csvLine, csvUnquoted, csvCells);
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
  const std::uint8_t last = FLastHashLine;
  FLastHashLine = csvhKeyword;
  for (const TCSVKeyword& k : CSVMainSections) {
    if (!low.starts_with(k.keyword)) continue;
    mainSection = k.id;
    subSection = 0;
    csvHeader.clear();
    p_i = 0;
    p_j = 0;
    FNextDeviceMarkerPending = false;
    FLastObjectNr = 0;
    FSectionLineNo = confFileCurrentPos + 1;
    FSectionLineText = LineForMessage(csvLine);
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
  // A caption line follows its keyword; a "#" line after the caption with a single text
  // is a keyword this reader does not know (a section with no rows comes before it). Older
  // files have no caption lines: a single text of several words right after the keyword
  // is a caption only where the section's caption is one such text ("#Time zone list"),
  // else it is a keyword too (a column's name is one word).
  const bool oneTextCaption = mainSection == csvs_TimeZones || mainSection == csvs_PortMirroring ||
                              mainSection == csvs_DirectProtoTrans || mainSection == csvs_PortTransparent;
  const bool words = csvCells.size() == 1 && Trim(csvCells[0]).find(' ') != std::string_view::npos;
  const bool caption = FilledCells(csvCells) >= 2 || (last == csvhKeyword && (oneTextCaption || !words));
  if (p_foundCount != 0 && (last == csvhKeyword || last == csvhCaption) && caption) {
    csvHeader = csvLine;
    FLastHashLine = csvhCaption;
    return;
  }
  FLastHashLine = csvhUnknown;
  if (last != csvhUnknown) {
    FEndLineNo = confFileCurrentPos + 1;
    FEndLineText = LineForMessage(csvLine);
  }
  mainSection = csvs_None;
  csvHeader.clear();
}

void TCSVFormat::NoteUnreadLine(std::int32_t before, const TCSVDispatch& dispatcher) {
  const std::int32_t line = confFileCurrentPos + 1;
  // A section the dispatch leaves out is not needed here.
  if (before > 0 && before != csvs_Skip && before < CSVSectionIdCount && !dispatcher.Has(before)) {
    FUnreadOpen = false;
    return;
  }
  if (before == csvs_Skip && !FUnreadOpen) return;
  ++FUnreadLines;
  if (before == csvs_Skip) {
    if (FUnreadRunKept) FUnreadRuns.back().last = line;
    return;
  }
  FUnreadOpen = true;
  FUnreadRunKept = FUnreadRuns.size() < kUnreadRunsShown;
  if (!FUnreadRunKept) return;
  TUnreadRun run;
  run.first = run.last = line;
  if (before == csvs_None)
    run.why = FEndLineNo > 0 ? "after \"" + FEndLineText + "\" (line " + std::to_string(FEndLineNo) +
                                   "), which is no section keyword"
                             : "before the first section keyword";
  else
    run.why = "the section \"" + FSectionLineText + "\" (line " + std::to_string(FSectionLineNo) +
              ") takes no more rows";
  FUnreadRuns.push_back(std::move(run));
}

bool TCSVFormat::ReadLines(const TStrings& lines, const TCSVDispatch& dispatcher,
                           const std::function<void()>& onHeaderAccepted) {
  TGWSetupData* doc = FZXTData;
  if (!doc) return false;
  csvString = &lines;
  confFileCurrentPos = -1;
  FRowContinuation = 0;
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
    FGeneralRowLine = FModemRowLine = 0;
    subSection = mainSection = csvs_None;
    CSV_ZRKIO_DI_Count = CSV_ZRKIO_DO_Count = -1;
    p_foundCount = -1;
    p_i = p_j = 0;
    qbmioSection = 0;
    csvHeader.clear();
    FNextDeviceMarkerPending = false;
    FFirstObjectOver = FFirstFormulaOver = FObjectRowsRefused = 0;
    FLastHashLine = csvhNone;
    FSectionLineNo = FEndLineNo = 0;
    FSectionLineText.clear();
    FEndLineText.clear();
    FUnreadRuns.clear();
    FUnreadLines = 0;
    FUnreadOpen = FUnreadRunKept = false;
    FprogressReport.setStep(0.9f, confFileLineCount + 1);
    // The records' counts go in once, after the last line.
    TGWBulkLoad bulk(*doc);
    // Room for the pseudo ports' and devices' rows, for this load only.
    struct TLoadRoom {
      TGWSetupData& d;
      explicit TLoadRoom(TGWSetupData& doc) : d(doc) { d.SetLoadRoom(PseudoPortRows(doc), PseudoDeviceRows(doc)); }
      ~TLoadRoom() { d.SetLoadRoom(0, 0); }
      TLoadRoom(const TLoadRoom&) = delete;
      TLoadRoom& operator=(const TLoadRoom&) = delete;
    } room(*doc);
    while (NextLine()) {
      if (!IsBlankLine(csvLine)) {
        if (csvLine[0] == '#') {
          MatchSectionLine();
        } else {
          const std::int32_t before = mainSection;
          dispatcher.Dispatch(*this, mainSection);
          if (mainSection >= 0 && mainSection < CSVSectionIdCount) ++FLineCounts[static_cast<std::size_t>(mainSection)];
          if (mainSection == csvs_Skip)
            NoteUnreadLine(before, dispatcher);
          else
            FUnreadOpen = false;
          FLastHashLine = csvhNone;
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

namespace {

std::string FirstOnLine(std::int32_t line) {
  return line > 0 ? ", the first on line " + std::to_string(line) : std::string();
}

}  // namespace

void TCSVFormat::EndOfLoadReport() {
  TGWSetupData& doc = *FZXTData;
  const auto at = [this](std::int32_t id) { return FLineCounts[static_cast<std::size_t>(id)]; };
  const std::int32_t ports = at(csvs_Port) + at(csvs_ReqPort) + at(csvs_TempPort);
  const std::int32_t portRoom = doc.PortHardLimit() + PseudoPortRows(doc);
  const std::int32_t deviceRoom = doc.DeviceHardLimit() + PseudoDeviceRows(doc);
  FPortsOver = std::max(0, ports - portRoom);
  FDevicesOver = std::max(0, at(csvs_Device) - deviceRoom);
  // A load reports them once the pseudo rows are out (DropRecordsOverTheLimits).
  if (!FLimitsAfterLoad) ReportRecordsOverTheLimits();
  if (const std::int32_t over = at(csvs_Object) - FObjectRowsRefused - doc.TotalObjectCount(); over > 0)
    ReportWarning(std::to_string(over) + " objects not read (over limit)" +
                  FirstOnLine(FFirstObjectOver));
  if (at(csvs_Formula) > doc.FormulaHardLimit())
    ReportWarning(std::to_string(at(csvs_Formula) - doc.FormulaHardLimit()) + " formulas not read (over " +
                  std::to_string(doc.FormulaHardLimit()) + " limit)" + FirstOnLine(FFirstFormulaOver));
  if (at(csvs_Skip) > 0) ReportInfo(std::to_string(at(csvs_Skip)) + " lines not parsed");
  // Lines that no section took although the load reads every section: their data is
  // not in the document, and a save would lose it.
  std::int32_t named = 0;
  for (const TUnreadRun& r : FUnreadRuns) {
    named += r.last - r.first + 1;
    ReportWarning((r.first == r.last ? "Line " + std::to_string(r.first)
                                     : "Lines " + std::to_string(r.first) + "-" + std::to_string(r.last)) +
                  " not read: " + r.why);
  }
  if (FUnreadLines > named) ReportWarning(std::to_string(FUnreadLines - named) + " more lines not read");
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
  const TCSVFlagScope limitsAfter(FLimitsAfterLoad);
  FPortsOver = FDevicesOver = 0;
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
  // After the after-load fixes, which take the pseudo ports out.
  if (ok && FZXTData) DropRecordsOverTheLimits();
  return ok;
}

void TCSVFormat::ReportRecordsOverTheLimits() {
  const TGWSetupData& doc = *FZXTData;
  if (FPortsOver > 0)
    ReportWarning(std::to_string(FPortsOver) + " ports not read (over " + std::to_string(doc.PortHardLimit()) +
                  " limit)");
  if (FDevicesOver > 0)
    ReportWarning(std::to_string(FDevicesOver) + " devices not read (over " + std::to_string(doc.DeviceHardLimit()) +
                  " limit)");
}

void TCSVFormat::DropRecordsOverTheLimits() {
  TGWSetupData& doc = *FZXTData;
  // Rows beyond the limits were taken for the pseudo ports a save adds; with those out,
  // what is still over is no room of the document's.
  // They were never the document's: no one is asked.
  if (const std::int32_t over = doc.PortCount() - doc.PortHardLimit(); over > 0) {
    doc.noQuery();
    FPortsOver += doc.RemovePorts(doc.PortHardLimit(), over);
  }
  if (const std::int32_t over = doc.DeviceCount() - doc.DeviceHardLimit(); over > 0) {
    doc.noQuery();
    FDevicesOver += doc.RemoveDevices(doc.DeviceHardLimit(), over);
  }
  ReportRecordsOverTheLimits();
}

bool TCSVFormat::loadCSVConf(const TStrings& lines) {
  // Until the first line is accepted nothing of the document has changed, and a refused
  // file leaves it (and the separators the next save writes) as they were. The after-load
  // fixes see the flag.
  const TCSVFlagScope untouched(FDocumentUntouched);
  const bool loaded = RunLoad([&] {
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
  return loaded;
}

}  // namespace gw
