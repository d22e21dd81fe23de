// The frame of the CSV file: cells, lines, the first line, separators and encodings.
#include "setup_CSVFileFormat.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "AppParamsConfig.h"
#include "gw_text.h"
#include "setup_data.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs_io.h"

namespace gw {

namespace {

bool IsAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

std::string WithoutApostrophes(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s)
    if (c != '\'') r += c;
  return r;
}

// The first line split as its reader sees it: delimiter, decimal separator and the cells
// with an empty decimal-separator cell taken out, so that the version is always cell 2.
// False when the line has no two leading separator characters.
bool SplitHeader(std::string_view line, char& delimiter, char& decimal, std::vector<std::string>& cells) {
  cells.clear();
  if (Utf16Length(line) < 2 || !IsAscii(line[0]) || !IsAscii(line[1])) return false;
  delimiter = line[0];
  decimal = line[1];
  std::string joined;
  SplitCSVLine(line, delimiter, false, joined, cells);
  if (cells.size() >= 2) {
    if (!cells[1].empty()) {
      if (IsAscii(cells[1][0])) decimal = cells[1][0];
    } else {
      cells.erase(cells.begin() + 1);
    }
  }
  return true;
}

// The first c at or after q, or end. Cells are mostly a few characters: eight bytes are
// looked at in one step, where the machine's byte order allows.
inline const char* FindChar(const char* q, const char* end, char c) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    const std::uint64_t pattern = kOnes * static_cast<unsigned char>(c);
    while (end - q >= 8) {
      std::uint64_t w;
      std::memcpy(&w, q, 8);
      w ^= pattern;
      // The lowest byte that was c is the lowest marked one.
      const std::uint64_t hit = (w - kOnes) & ~w & kHighs;
      if (hit) return q + (std::countr_zero(hit) >> 3);
      q += 8;
    }
  }
  for (; q < end; ++q)
    if (*q == c) return q;
  return end;
}

// n bytes without a library call for the short lengths cells mostly have; every write
// stays inside the n bytes.
inline void CopyShort(char* d, const char* s, std::size_t n) {
  if (n == 1) {
    d[0] = s[0];
  } else if (n >= 4 && n <= 16) {
    if (n >= 8) {
      std::uint64_t a, b;
      std::memcpy(&a, s, 8);
      std::memcpy(&b, s + n - 8, 8);
      std::memcpy(d, &a, 8);
      std::memcpy(d + n - 8, &b, 8);
    } else {
      std::uint32_t a, b;
      std::memcpy(&a, s, 4);
      std::memcpy(&b, s + n - 4, 4);
      std::memcpy(d, &a, 4);
      std::memcpy(d + n - 4, &b, 4);
    }
  } else if (n > 0 && n < 4) {
    d[0] = s[0];
    d[n / 2] = s[n / 2];
    d[n - 1] = s[n - 1];
  } else if (n > 16) {
    std::memcpy(d, s, n);
  }
}

// A cell kept from an earlier line takes the new text in its own room; the cells of
// similar lines mostly have the same length.
inline void SetCell(std::string& cell, const char* s, std::size_t n) {
  if (n <= cell.size()) {
    cell.resize(n);
    CopyShort(cell.data(), s, n);
  } else {
    cell.assign(s, n);
  }
}

}  // namespace

void SplitCSVLine(std::string_view raw, char delimiter, bool escapes, std::string& line,
                  std::vector<std::string>& cells) {
  const char* const begin = raw.data();
  const char* const end = begin + raw.size();
  if (raw.empty()) {
    line.clear();
    cells.clear();
    return;
  }
  // Most lines hold no quote: each cell then runs to the next delimiter, less its escape
  // prefix, and the line is the cells joined again.
  if ((!escapes || delimiter != '\'') && !std::memchr(begin, '"', raw.size())) {
    line.resize(raw.size());
    char* out = line.data();
    std::string* kept = cells.data();
    std::size_t have = cells.size();
    std::size_t used = 0;
    const char* q = begin;
    for (;;) {
      const char* const stop = FindChar(q, end, delimiter);
      if (escapes && q < stop && *q == '\'') ++q;
      const std::size_t len = static_cast<std::size_t>(stop - q);
      if (used == have) {
        cells.emplace_back();
        kept = cells.data();
        have = cells.size();
      }
      SetCell(kept[used++], q, len);
      if (stop == end) {
        CopyShort(out, q, len);
        out += len;
        break;
      }
      // The cell and its delimiter go to the line; a short piece as 16 bytes where the
      // raw text has them, the surplus being overwritten by the next piece or cut at the
      // end (the line is never ahead of the raw text, so the 16 bytes fit in it).
      if (len < 16 && end - q >= 16) {
        std::memcpy(out, q, 16);
      } else {
        CopyShort(out, q, len);
        out[len] = delimiter;
      }
      out += len + 1;
      q = stop + 1;
    }
    cells.resize(used);
    line.resize(static_cast<std::size_t>(out - line.data()));
    return;
  }
  // The joined line is the raw one less its dropped prefixes: with no apostrophe in the
  // line it is the raw one, else the pieces between the dropped ones are copied.
  escapes = escapes && std::memchr(begin, '\'', raw.size()) != nullptr;
  char* out = nullptr;
  const char* from = begin;
  if (escapes) {
    line.resize(raw.size());
    out = line.data();
  } else {
    line.assign(raw);
  }
  // The piece up to a dropped character goes to the line.
  auto drop = [&](const char* at) {
    const std::size_t len = static_cast<std::size_t>(at - from);
    CopyShort(out, from, len);
    out += len;
    from = at + 1;
  };
  // Cells of earlier lines are written over: their strings keep their room. The list's
  // start and length are kept here, so that the characters written do not make them read
  // again.
  std::string* kept = cells.data();
  std::size_t have = cells.size();
  std::size_t used = 0;
  auto take = [&]() -> std::string& {
    if (used == have) {
      cells.emplace_back();
      kept = cells.data();
      have = cells.size();
    }
    return kept[used++];
  };
  const char* q = begin;
  while (q < end) {
    std::string& cell = take();
    bool prefixed = false;
    if (escapes && *q == '\'') {
      drop(q);
      prefixed = true;
      ++q;
    }
    if (q < end && *q == '"') {
      ++q;
      if (escapes && !prefixed && q < end && *q == '\'') {
        drop(q);
        ++q;
      }
      cell.clear();
      for (;;) {
        const char* quote = FindChar(q, end, '"');
        cell.append(q, static_cast<std::size_t>(quote - q));
        if (quote == end) {
          q = end;
          break;
        }
        q = quote + 1;
        if (q == end || *q != '"') break;
        cell += '"';
        ++q;
      }
      // Text right after a closing quote starts the next cell, as the string list reads it.
    } else {
      const char* stop = FindChar(q, end, delimiter);
      SetCell(cell, q, static_cast<std::size_t>(stop - q));
      q = stop;
    }
    if (q < end && *q == delimiter) {
      ++q;
      if (q == end) take().clear();
    }
  }
  cells.resize(used);
  if (escapes) {
    drop(end);
    line.resize(static_cast<std::size_t>(out - line.data()));
  }
}

std::string QuoteCSVCell(std::string_view cell, char delimiter) {
  if (cell.find(delimiter) == std::string_view::npos && cell.find('"') == std::string_view::npos)
    return std::string(cell);
  std::string r = "\"";
  for (char c : cell) {
    if (c == '"') r += '"';
    r += c;
  }
  r += '"';
  return r;
}

TCSVFormat::TCSVFormat() : tmpObjF(std::make_unique<ObjektZRK>(nullptr, false)) {
  FfileFormat = gw_fileCSV;
  Ftypename = "csv";
  csvFormatSettings.ListSeparator = TZXTOptionsIni::DefaultListSeparator;
  csvFormatSettings.DecimalSeparator = TZXTOptionsIni::DefaultDecimalSeparator;
  SetdeLimiter(csvFormatSettings.ListSeparator);
  SetdecSeparator(csvFormatSettings.DecimalSeparator);
}

TCSVFormat::~TCSVFormat() = default;

bool TCSVFormat::UseSystemDelimiters() const {
  return FdeLimiter == TZXTOptionsIni::DefaultListSeparator && FdecSeparator == TZXTOptionsIni::DefaultDecimalSeparator;
}

void TCSVFormat::SetUseSystemDelimiters(bool v) {
  if (v) {
    FdeLimiter = TZXTOptionsIni::DefaultListSeparator;
    FdecSeparator = TZXTOptionsIni::DefaultDecimalSeparator;
  } else {
    FdeLimiter = FdeLimiterDef;
    FdecSeparator = FdecSeparatorDef;
  }
}

// ---------------------------------------------------------------------------------------
// Writing cells

void TCSVFormat::AddCell(std::string value, std::int32_t fromVersion) {
  if (SaveCSVVersion < fromVersion) return;
  csvRow.push_back(std::move(value));
}

void TCSVFormat::AddCaption(std::string_view caption, std::int32_t fromVersion) {
  AddCell(std::string(caption), fromVersion);
}

void TCSVFormat::AddInt(std::int64_t v, std::int32_t fromVersion) {
  AddCell(DateEscapeSt + std::to_string(v), fromVersion);
}

void TCSVFormat::AddIntN(std::int64_t v, std::int32_t count, std::int32_t fromVersion) {
  for (std::int32_t i = 0; i < count; ++i) AddInt(v, fromVersion);
}

void TCSVFormat::AddString(std::string_view v, std::int32_t fromVersion) {
  if (SaveCSVVersion < fromVersion) return;
  std::string value(v);
  // The reader is line based: a line break inside a value would start a new line.
  if (value.find_first_of("\r\n") != std::string::npos) {
    value = StringReplaceAll(value, "\r\n", " ");
    std::replace(value.begin(), value.end(), '\r', ' ');
    std::replace(value.begin(), value.end(), '\n', ' ');
  }
  // Behind the escape prefix an apostrophe is the value's own; without the prefix the
  // readers drop it, so it goes, and the save says so.
  if (DateEscapeSt.empty() && value.find('\'') != std::string::npos) {
    ReportWarning("Apostrophe removed from the value \"" + value + "\": this file cannot hold it");
    value = WithoutApostrophes(value);
  }
  AddCell(DateEscapeSt + value, fromVersion);
}

void TCSVFormat::AddBool(bool v, std::int32_t fromVersion) { AddCell(DateEscapeSt + (v ? "1" : "0"), fromVersion); }

void TCSVFormat::AddFloat(double v, std::int32_t fromVersion) { AddCell(DateEscapeSt + FormatFloat(v), fromVersion); }

std::string TCSVFormat::FormatFloat(double v) const {
  if (!std::isfinite(v)) v = 0;
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  std::string s(buf, r.ptr);
  const std::size_t dot = s.find('.');
  if (dot != std::string::npos) {
    std::size_t end = s.size();
    while (end > dot + 1 && s[end - 1] == '0') --end;
    if (end == dot + 1) end = dot;
    s.resize(end);
    if (end > dot) s[dot] = csvFormatSettings.DecimalSeparator;
  }
  if (s == "-0") s = "0";
  return s;
}

std::string TCSVFormat::RowText() const {
  if (csvRow.size() == 1 && csvRow[0].empty()) return "\"\"";
  std::string s;
  for (std::size_t i = 0; i < csvRow.size(); ++i) {
    if (i) s += FdeLimiter;
    s += QuoteCSVCell(csvRow[i], FdeLimiter);
  }
  return s;
}

void TCSVFormat::WriteRow(TStrings& out) {
  out.push_back(RowText());
  csvRow.clear();
}

void TCSVFormat::WriteCaptionLine(TStrings& out) {
  out.push_back("#" + RowText());
  csvRow.clear();
}

// ---------------------------------------------------------------------------------------
// The first line

std::string TCSVFormat::HeaderLine(std::int32_t version) const {
  std::vector<std::string> cells{std::to_string(version), FZXTData ? FZXTData->product()->code() : std::string(),
                                 "Date:" + FSaveDT, "Version:" + FSaveZXT, "P:" + FSaveZXTP};
  if (!FSaveEncodingSt.empty()) cells.push_back("Encoding:" + FSaveEncodingSt);
  std::string s;
  s += FdeLimiter;
  s += FdecSeparator;
  s += FdeLimiter;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i) s += FdeLimiter;
    s += QuoteCSVCell(cells[i], FdeLimiter);
  }
  return s;
}

void TCSVFormat::StampHeader() {
  FSaveDT = FormatDateTime("dd/mm/yy hh:nn:ss", GetSaveDate(), csvFormatSettings);
  const TSettings& settings = TSettings::Instance();
  FSaveZXT = settings.FileVersion();
  FSaveZXTP = settings.FilePlatform();
}

bool TCSVFormat::ParseHeaderLine() {
  saveTyp->SetCode("");
  FconfFileVer = 0;
  FSaveCode.clear();
  const std::int32_t count = csvString ? static_cast<std::int32_t>(csvString->size()) : 0;
  auto listText = [this] {
    std::string t;
    if (csvString)
      for (const std::string& l : *csvString) t += WithoutApostrophes(l) + "\r\n";
    return t;
  };
  if (count == 0) {
    ReportError("Unable to aquire separators from conf file, operation aborted-2-" + csvLine + "(" +
                std::to_string(count) + ")" + listText());
    return false;
  }
  csvLine = WithoutApostrophes((*csvString)[0]);
  char delimiter = 0, decimal = 0;
  std::vector<std::string> cells;
  if (!SplitHeader(csvLine, delimiter, decimal, cells)) {
    ReportError("Unable to aquire decimal separator from conf file, operation aborted-1-" + csvLine + "--" + listText());
    return false;
  }
  // The quote character cannot separate: cells (and the first line itself) would not
  // split back, and a save would write a file that reads otherwise.
  if (delimiter == '"' || decimal == '"') {
    ReportError("Invalid csv separators: a double quote cannot be the delimiter or the decimal separator");
    return false;
  }
  FdeLimiter = delimiter;
  FdecSeparator = decimal;
  if (cells.size() >= 3) {
    const std::int32_t ver = StrToIntDef(cells[2], 0);
    FconfFileVer = ver;
    if (ver < 0) {
      ReportError("Invalid csv version: " + std::to_string(ver));
      return false;
    }
  }
  if (cells.size() >= 4) {
    FSaveCode = Trim(cells[3]);
    saveTyp->SetCode(cells[3]);
  }
  FSaveDT.clear();
  FSaveZXT.clear();
  FSaveZXTP.clear();
  FSaveEncodingSt.clear();
  for (std::size_t i = 2; i < cells.size(); ++i) {
    const std::string low = LowerCase(cells[i]);
    if (low.starts_with("date:"))
      FSaveDT = Trim(std::string_view(cells[i]).substr(5));
    else if (low.starts_with("version:"))
      FSaveZXT = Trim(std::string_view(cells[i]).substr(8));
    else if (low.starts_with("p:"))
      FSaveZXTP = Trim(std::string_view(cells[i]).substr(2));
    else if (low.starts_with("encoding:"))
      FSaveEncodingSt = Trim(std::string_view(cells[i]).substr(9));
  }
  if (FconfFileVer > SaveCSVVersion &&
      Notify(csvnQuestion, "Configuration is saved with newer ZXT, might not open correctly!", "Warning") ==
          csvnAnswerCancel)
    return false;
  return true;
}

std::string TCSVFormat::HeaderEncodingName(std::string_view firstLine) {
  char delimiter = 0, decimal = 0;
  std::vector<std::string> cells;
  if (!SplitHeader(WithoutApostrophes(firstLine), delimiter, decimal, cells)) return {};
  std::string name;
  for (std::size_t i = 2; i < cells.size(); ++i)
    if (StartsText("encoding:", cells[i])) name = Trim(std::string_view(cells[i]).substr(9));
  return name;
}

// ---------------------------------------------------------------------------------------
// Encodings

namespace {

bool AllAscii(std::string_view s) {
  // Eight bytes at a time: a whole file is looked at before every load.
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  std::size_t i = 0;
  std::uint64_t any = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    any |= w;
  }
  if (any & kHighBits) return false;
  for (; i < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}

// Most code pages read every ASCII byte as itself, not all of them do: the encoding is
// asked, so that a file of ASCII bytes alone needs no conversion where that holds.
bool ReadsAsciiAsItself(const TEncoding& e) {
  std::string probe;
  for (int c = 0; c < 0x80; ++c) probe += static_cast<char>(c);
  try {
    return e.Decode(probe) == probe;
  } catch (...) {
    return false;
  }
}

// The lines go into the list in place; a decoding that fails leaves it as it was.
void DecodedLines(const TEncoding& e, std::string_view bytes, bool ascii, TStrings& lines) {
  if (ascii && ReadsAsciiAsItself(e))
    SplitLines(bytes, lines);
  else
    SplitLines(e.Decode(bytes), lines);
}

}  // namespace

TEncoding TCSVFormat::DecodeFileBytes(std::string_view bytes, TStrings& lines) {
  TEncoding marked;
  if (const std::size_t mark = DetectBufferBOM(bytes, marked); mark > 0) {
    SplitLines(marked.Decode(bytes.substr(mark)), lines);
    return marked;
  }
  const bool ascii = AllAscii(bytes);
  const TEncoding ansi = TEncoding::ANSI();
  DecodedLines(ansi, bytes, ascii, lines);
  const std::string name = lines.empty() ? std::string() : HeaderEncodingName(lines[0]);
  if (name.empty()) return ansi;
  TEncoding named;
  try {
    named = EncodingFromName(name);
  } catch (const EEncodingError& e) {
    ReportWarning(std::string(e.what()) + " in the first line: the file is read in the ANSI code page");
    return ansi;
  }
  if (named == ansi) return ansi;
  DecodedLines(named, bytes, ascii, lines);
  return named;
}

std::string TCSVFormat::EncodeFileLines(const TStrings& lines, const TEncoding& encoding) {
  const std::string text = LinesToText(lines, "\r\n");
  std::size_t pos = 0;
  const std::string bad = encoding.FirstUnencodable(text, &pos);
  if (!bad.empty()) {
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(pos), '\n');
    ReportWarning("Line " + std::to_string(line) + ": the character \"" + bad + "\" cannot be written in the encoding \"" +
                  EncodingToName(encoding) + "\" and is written as \"?\"");
  }
  std::string bytes = encoding.Kind() == ek_UTF8 ? std::string() : encoding.Preamble();
  bytes += encoding.Encode(text);
  return bytes;
}

}  // namespace gw
