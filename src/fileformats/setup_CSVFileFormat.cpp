// The frame of the CSV file: cells, lines, the first line, separators and encodings.
#include "setup_CSVFileFormat.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "AppParamsConfig.h"
#include "gw_text.h"
#include "setup_data.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs_io.h"
#include "xml_wellformed.h"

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

// The first line's cells that are looked at: its items stand in the first few, and a
// line of one repeated character (a file of commas or of NUL bytes) would otherwise be
// split into a cell per byte.
constexpr std::size_t kHeaderCells = 64;

// The line up to its kHeaderCells-th delimiter outside quotes.
std::string_view HeaderPart(std::string_view line, char delimiter) {
  std::size_t cells = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    else if (line[i] == delimiter && !quoted && ++cells == kHeaderCells) return line.substr(0, i);
  }
  return line;
}

// The first line split as its reader sees it: delimiter, decimal separator and the cells
// with an empty decimal-separator cell taken out, so that the version is always cell 2.
// False when the line has no two leading separator characters.
bool SplitHeader(std::string_view line, char& delimiter, char& decimal, std::vector<std::string>& cells) {
  cells.clear();
  // Two characters, both ASCII: the separators.
  if (line.size() < 2 || !IsAscii(line[0]) || !IsAscii(line[1])) return false;
  delimiter = line[0];
  decimal = line[1];
  std::string joined, unquoted;
  std::vector<std::string_view> views;
  SplitCSVLine(HeaderPart(line, delimiter), delimiter, false, joined, unquoted, views);
  cells.assign(views.begin(), views.end());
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

// The bytes a delimiter search looks at in one step.
constexpr std::size_t kScanBlock = 16;

// Bit k set where p[at + k] is c, for the 16 bytes at `at` of the n at p, bits past n
// clear; the double quotes among them are added to quotes the same way. Nothing outside
// the n bytes is read: the last block of a line is loaded ending at the line's end, a
// line shorter than a block is copied out first.
inline std::uint32_t BlockBits(const char* p, std::size_t n, std::size_t at, char c, std::uint32_t& quotes) {
#if defined(__SSE2__)
  const __m128i pattern = _mm_set1_epi8(c);
  const __m128i quote = _mm_set1_epi8('"');
  __m128i v;
  unsigned shift = 0;
  if (at + kScanBlock <= n) {
    v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
  } else if (n >= kScanBlock) {
    v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - kScanBlock));
    shift = static_cast<unsigned>(kScanBlock - (n - at));
  } else {
    // Past the line the copy holds a byte that is neither c nor a quote.
    char tail[kScanBlock];
    std::memset(tail, c == '\0' ? 1 : 0, sizeof tail);
    std::memcpy(tail, p + at, n - at);
    v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tail));
  }
  quotes |= static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote))) >> shift;
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, pattern))) >> shift;
#else
  std::uint32_t bits = 0;
  const std::size_t m = std::min(kScanBlock, n - at);
  for (std::size_t k = 0; k < m; ++k) {
    if (p[at + k] == c) bits |= 1U << k;
    if (p[at + k] == '"') quotes |= 1U << k;
  }
  return bits;
#endif
}

// A line with no double quote: a cell a delimiter (and one more), each less its escape
// prefix, the cells joined again into line. False, with line and cells to be written
// anew, when the line turns out to hold a quote after all.
template <bool kEscapes>
bool SplitUnquoted(std::string_view raw, char delimiter, std::string& line, std::vector<std::string_view>& cells) {
  const char* const begin = raw.data();
  const std::size_t n = raw.size();
  const char* const end = begin + n;
  line.resize(n);
  char* const base = line.data();
  char* out = base;
  const char* q = begin;
  // The cells are gathered here and go to the list in one copy; the list is written over,
  // not cleared first, so that a row as long as the one before neither fills nor grows it.
  constexpr std::size_t kGathered = 256;
  alignas(std::string_view) unsigned char room[kGathered * sizeof(std::string_view)];
  auto* const gathered = reinterpret_cast<std::string_view*>(room);
  std::string_view* cell = gathered;
  std::size_t kept = 0;
  auto flush = [&] {
    const auto k = static_cast<std::size_t>(cell - gathered);
    cells.resize(kept + k);
    std::copy(gathered, cell, cells.data() + kept);
    kept += k;
    cell = gathered;
  };
  // The cell ending at stop; `whole`: 16 bytes from its start are inside the line.
  auto take = [&](const char* stop, auto whole) __attribute__((always_inline)) {
    // q is at most stop, inside the line; the delimiter is no apostrophe here.
    if constexpr (kEscapes) q += *q == '\'';
    const auto len = static_cast<std::size_t>(stop - q);
    ::new (cell++) std::string_view(out, len);
    // The cell and its delimiter go to the line; a short piece as 16 bytes, the surplus
    // being overwritten by the next piece or cut at the end (the line is never ahead of
    // the raw text, so the 16 bytes fit in it).
    if (len < 16 && (decltype(whole)::value || static_cast<std::size_t>(end - q) >= 16)) {
      std::memcpy(out, q, 16);
    } else {
      CopyShort(out, q, len);
      out[len] = delimiter;
    }
    out += len + 1;
    q = stop + 1;
  };
  // The cells ending in one block.
  auto cellsOf = [&](auto whole, std::uint32_t bits, const char* block) {
    while (bits != 0) {
      const char* const stop = block + static_cast<unsigned>(std::countr_zero(bits));
      bits &= bits - 1;
      take(stop, whole);
    }
  };
  std::uint32_t quotes = 0;
  std::size_t at = 0;
  // A cell ending in a block starts at its beginning or before: with a block after it the
  // 16 bytes copied from its start are in the line. A stretch of blocks adds at most a
  // cell a byte: room for those and the last cell is made before each.
  constexpr std::size_t kStretch = 15 * kScanBlock;
#if defined(__SSE2__)
  const __m128i pattern = _mm_set1_epi8(delimiter);
  const __m128i quote = _mm_set1_epi8('"');
  __m128i quoteLanes = _mm_setzero_si128();
  // One loop for the blocks and their cells: the next block is loaded where the cells of
  // one run out.
  if (2 * kScanBlock <= n) {
    std::size_t stretchEnd = 0;
    std::uint32_t bits = 0;
    const char* block = begin;
    // at: the block after the one whose delimiters are in bits.
    for (;;) {
      while (bits == 0) {
        if (at + 2 * kScanBlock > n) break;
        if (at >= stretchEnd) {
          if (cell - gathered > static_cast<std::ptrdiff_t>(kGathered - kStretch - 1)) flush();
          stretchEnd = at + kStretch;
        }
        block = begin + at;
        at += kScanBlock;
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
        quoteLanes = _mm_or_si128(quoteLanes, _mm_cmpeq_epi8(v, quote));
        bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, pattern)));
      }
      if (bits == 0) break;
      // A block follows: 16 bytes from the cell's start are inside the line.
      const char* const stop = block + static_cast<unsigned>(std::countr_zero(bits));
      bits &= bits - 1;
      take(stop, std::true_type());
    }
  }
  quotes = static_cast<std::uint32_t>(_mm_movemask_epi8(quoteLanes));
#else
  while (at + 2 * kScanBlock <= n) {
    if (cell - gathered > static_cast<std::ptrdiff_t>(kGathered - kStretch - 1)) flush();
    const std::size_t stop = std::min(n - kScanBlock, at + kStretch);
    for (; at + kScanBlock <= stop; at += kScanBlock)
      cellsOf(std::true_type(), BlockBits(begin, n, at, delimiter, quotes), begin + at);
  }
#endif
  if (cell - gathered > static_cast<std::ptrdiff_t>(kGathered - 2 * kScanBlock - 1)) flush();
  for (; at < n; at += kScanBlock) cellsOf(std::false_type(), BlockBits(begin, n, at, delimiter, quotes), begin + at);
  if (quotes != 0) return false;
  if constexpr (kEscapes) q += q < end && *q == '\'';
  const auto len = static_cast<std::size_t>(end - q);
  ::new (cell++) std::string_view(out, len);
  CopyShort(out, q, len);
  out += len;
  flush();
  // Shorter only: the line keeps its room, the views stay where they point.
  line.resize(static_cast<std::size_t>(out - base));
  return true;
}

}  // namespace

void SplitCSVLine(std::string_view raw, char delimiter, bool escapes, std::string& line, std::string& unquoted,
                  std::vector<std::string_view>& cells) {
  const char* const begin = raw.data();
  const char* const end = begin + raw.size();
  if (raw.empty()) {
    cells.clear();
    line.clear();
    return;
  }
  // Most lines hold no quote: each cell then runs to the next delimiter, less its escape
  // prefix, and the line is the cells joined again.
  if (escapes ? delimiter != '\'' && SplitUnquoted<true>(raw, delimiter, line, cells)
              : SplitUnquoted<false>(raw, delimiter, line, cells))
    return;
  cells.clear();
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
  const char* const base = line.data();
  // The piece up to a dropped character goes to the line.
  auto drop = [&](const char* at) {
    const std::size_t len = static_cast<std::size_t>(at - from);
    CopyShort(out, from, len);
    out += len;
    from = at + 1;
  };
  // Where raw text at or after the last dropped character lands in the line.
  auto inLine = [&](const char* p) -> const char* { return escapes ? out + (p - from) : base + (p - begin); };
  // Unquoted text never outgrows the raw line, so its room is taken once per line and
  // the views into it stay put.
  bool unquotedTaken = false;
  const char* q = begin;
  while (q < end) {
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
      const char* quote = FindChar(q, end, '"');
      if (quote == end || quote + 1 == end || quote[1] != '"') {
        // No doubled quote: the text between the quotes is a piece of the line.
        cells.emplace_back(inLine(q), static_cast<std::size_t>(quote - q));
        q = quote == end ? end : quote + 1;
      } else {
        if (!unquotedTaken) {
          unquoted.clear();
          unquoted.reserve(raw.size());
          unquotedTaken = true;
        }
        const std::size_t start = unquoted.size();
        for (;;) {
          unquoted.append(q, static_cast<std::size_t>(quote - q));
          if (quote == end) {
            q = end;
            break;
          }
          q = quote + 1;
          if (q == end || *q != '"') break;
          unquoted += '"';
          ++q;
          quote = FindChar(q, end, '"');
        }
        cells.emplace_back(unquoted.data() + start, unquoted.size() - start);
      }
      // Text right after a closing quote starts the next cell, as the string list reads it.
    } else {
      const char* stop = FindChar(q, end, delimiter);
      cells.emplace_back(inLine(q), static_cast<std::size_t>(stop - q));
      q = stop;
    }
    if (q < end && *q == delimiter) {
      ++q;
      if (q == end) cells.emplace_back();
    }
  }
  if (escapes) {
    drop(end);
    line.resize(static_cast<std::size_t>(out - line.data()));
  }
}

namespace {

// A hand loop: find_first_of looks the set up once per character.
bool HasLineBreak(std::string_view s) {
  for (const char c : s)
    if (c == '\r' || c == '\n') return true;
  return false;
}

bool NeedsQuotes(std::string_view cell, char delimiter) {
  for (const char c : cell)
    if (c == delimiter || c == '"') return true;
  return false;
}

// A value cell, the escape prefix in front, made in its place in the row.
void AddValueCell(std::vector<std::string>& row, std::string_view prefix, std::string_view text) {
  const std::size_t n = prefix.size() + text.size();
  if (n <= 32) {
    char buf[32];
    // An empty view may have no data at all.
    if (!prefix.empty()) std::memcpy(buf, prefix.data(), prefix.size());
    if (!text.empty()) std::memcpy(buf + prefix.size(), text.data(), text.size());
    row.emplace_back(buf, n);
    return;
  }
  std::string& cell = row.emplace_back();
  cell.reserve(n);
  cell += prefix;
  cell += text;
}

// Number cells are written behind the escape prefix in one buffer; a prefix longer than
// its room is left out there and joined by AddNumberCell.
constexpr std::size_t kPrefixRoom = 8;

std::size_t PutPrefix(char* buf, const std::string& prefix) {
  if (prefix.size() == 1) {
    buf[0] = prefix[0];
    return 1;
  }
  if (prefix.empty() || prefix.size() > kPrefixRoom) return 0;
  std::memcpy(buf, prefix.data(), prefix.size());
  return prefix.size();
}

// buf holds at..end the number, and before it the prefix as PutPrefix put it there.
void AddNumberCell(std::vector<std::string>& row, const std::string& prefix, const char* buf, std::size_t at,
                   std::size_t end) {
  if (at == prefix.size())
    row.emplace_back(buf, end);
  else
    AddValueCell(row, prefix, std::string_view(buf + at, end - at));
}

// The cell as the writer quotes it, behind out.
void AppendCSVCell(std::string& out, std::string_view cell, char delimiter) {
  if (!NeedsQuotes(cell, delimiter)) {
    out.append(cell);
    return;
  }
  out += '"';
  for (const char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

std::string QuoteCSVCell(std::string_view cell, char delimiter) {
  std::string r;
  AppendCSVCell(r, cell, delimiter);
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
  if (SaveCSVVersion < fromVersion) return;
  char text[kPrefixRoom + 24];
  const std::size_t p = PutPrefix(text, DateEscapeSt);
  const auto r = std::to_chars(text + p, text + sizeof text, v);
  AddNumberCell(csvRow, DateEscapeSt, text, p, static_cast<std::size_t>(r.ptr - text));
}

void TCSVFormat::AddIntN(std::int64_t v, std::int32_t count, std::int32_t fromVersion) {
  for (std::int32_t i = 0; i < count; ++i) AddInt(v, fromVersion);
}

void TCSVFormat::AddString(std::string_view v, std::int32_t fromVersion) {
  if (SaveCSVVersion < fromVersion) return;
  const bool apostrophe = DateEscapeSt.empty() && v.find('\'') != std::string_view::npos;
  if (!apostrophe && !HasLineBreak(v)) {
    AddValueCell(csvRow, DateEscapeSt, v);
    return;
  }
  std::string value(v);
  // The reader is line based: a line break inside a value would start a new line.
  if (value.find_first_of("\r\n") != std::string::npos) {
    value = StringReplaceAll(value, "\r\n", " ");
    std::replace(value.begin(), value.end(), '\r', ' ');
    std::replace(value.begin(), value.end(), '\n', ' ');
  }
  // Behind the escape prefix an apostrophe is the value's own; without the prefix the
  // readers drop it, so it goes, and the save says so.
  if (apostrophe) {
    ReportWarning("Apostrophe removed from the value \"" + value + "\": this file cannot hold it");
    value = WithoutApostrophes(value);
  }
  AddCell(DateEscapeSt + value, fromVersion);
}

void TCSVFormat::AddBool(bool v, std::int32_t fromVersion) {
  if (SaveCSVVersion < fromVersion) return;
  char text[kPrefixRoom + 1];
  const std::size_t p = PutPrefix(text, DateEscapeSt);
  text[p] = v ? '1' : '0';
  AddNumberCell(csvRow, DateEscapeSt, text, p, p + 1);
}

namespace {

// "0.######" of v into buf (room for 330 characters), its length returned.
std::size_t FormatFloatTo(double v, char decimal, char* buf) {
  if (!std::isfinite(v)) v = 0;
  // Most values need no general conversion: when v * 10^6 lies clearly nearer one whole
  // number than any other, that number is the six-decimal rounding.
  if (std::fabs(v) < 1e9) {
    const double n = std::round(v * 1e6);
    if (std::fabs(std::fma(v, 1e6, -n)) < 0.499) {
      const std::int64_t micros = static_cast<std::int64_t>(n);
      if (micros == 0) {
        buf[0] = '0';
        return 1;
      }
      char* p = buf;
      std::uint64_t m = micros < 0 ? 0 - static_cast<std::uint64_t>(micros) : static_cast<std::uint64_t>(micros);
      if (micros < 0) *p++ = '-';
      p = std::to_chars(p, buf + 40, m / 1000000).ptr;
      std::uint32_t frac = static_cast<std::uint32_t>(m % 1000000);
      if (frac != 0) {
        int len = 6;
        while (frac % 10 == 0) {
          frac /= 10;
          --len;
        }
        *p++ = decimal;
        for (int i = len - 1; i >= 0; --i) {
          p[i] = static_cast<char>('0' + frac % 10);
          frac /= 10;
        }
        p += len;
      }
      return static_cast<std::size_t>(p - buf);
    }
  }
  const auto r = std::to_chars(buf, buf + 330, v, std::chars_format::fixed, 6);
  std::size_t end = static_cast<std::size_t>(r.ptr - buf);
  const char* dot = static_cast<const char*>(std::memchr(buf, '.', end));
  if (dot) {
    const std::size_t at = static_cast<std::size_t>(dot - buf);
    while (end > at + 1 && buf[end - 1] == '0') --end;
    if (end == at + 1) end = at;
    if (end > at) buf[at] = decimal;
  }
  if (end == 2 && buf[0] == '-' && buf[1] == '0') {
    buf[0] = '0';
    end = 1;
  }
  return end;
}

}  // namespace

void TCSVFormat::AddFloat(double v, std::int32_t fromVersion) {
  if (SaveCSVVersion < fromVersion) return;
  // No reader takes them back: the cell holds 0, and the save says so.
  if (!std::isfinite(v)) [[unlikely]]
    ReportWarning(std::string("A value that is no number (") + (std::isnan(v) ? "NaN" : v > 0 ? "+inf" : "-inf") +
                  ") is written as 0: cell " + std::to_string(csvRow.size() + 1) + " of the row that starts \"" +
                  (csvRow.empty() ? std::string() : csvRow[0]) + "\"");
  char text[kPrefixRoom + 336];
  const std::size_t p = PutPrefix(text, DateEscapeSt);
  const std::size_t n = FormatFloatTo(v, csvFormatSettings.DecimalSeparator, text + p);
  AddNumberCell(csvRow, DateEscapeSt, text, p, p + n);
}

std::string TCSVFormat::FormatFloat(double v) const {
  char text[336];
  return std::string(text, FormatFloatTo(v, csvFormatSettings.DecimalSeparator, text));
}

std::string TCSVFormat::RowText() const {
  if (csvRow.size() == 1 && csvRow[0].empty()) return "\"\"";
  const char d = FdeLimiter;
  std::size_t size = csvRow.empty() ? 0 : csvRow.size() - 1;
  for (const std::string& cell : csvRow) size += cell.size();
  // The usual row quotes nothing: its length is known and each cell is copied in as it is
  // looked at. A cell to quote sends the row the general way.
  std::string s(size, '\0');
  char* p = s.data();
  for (std::size_t i = 0; i < csvRow.size(); ++i) {
    if (i) *p++ = d;
    for (const char c : csvRow[i]) {
      if (c == d || c == '"') {
        s.clear();
        s.reserve(size + 16);
        for (std::size_t k = 0; k < csvRow.size(); ++k) {
          if (k) s += d;
          AppendCSVCell(s, csvRow[k], d);
        }
        return s;
      }
      *p++ = c;
    }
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
  // The message quotes the start of the file, not the whole of a large one.
  auto listText = [this] {
    constexpr std::size_t kQuoted = 4096;
    std::string t;
    if (csvString)
      for (const std::string& l : *csvString) {
        t += WithoutApostrophes(std::string_view(l).substr(0, kQuoted - std::min(t.size(), kQuoted))) + "\r\n";
        if (t.size() >= kQuoted) break;
      }
    return t;
  };
  if (count == 0) {
    ReportError("Unable to aquire separators from conf file, operation aborted-2-" + csvLine + "(" +
                std::to_string(count) + ")" + listText());
    return false;
  }
  // The cells of an earlier line are views into the line about to be replaced.
  csvCells.clear();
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
    // A spreadsheet marks a text cell with a leading apostrophe; one inside the code is
    // the code's own.
    std::string code = cells[3];
    char rawDelimiter = 0, rawDecimal = 0;
    std::vector<std::string> raw;
    if (SplitHeader((*csvString)[0], rawDelimiter, rawDecimal, raw) && rawDelimiter == delimiter &&
        rawDecimal == decimal && raw.size() == cells.size()) {
      const std::string t = Trim(raw[3]);
      code = t.substr(std::min(t.find_first_not_of('\''), t.size()));
    }
    FSaveCode = Trim(code);
    saveTyp->SetCode(code);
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

// The lines go into the list in place; a decoding that fails leaves it as it was.
void DecodedLines(const TEncoding& e, std::string_view bytes, bool ascii, TStrings& lines) {
  // Most code pages read every ASCII byte as itself, not all of them do.
  if (ascii && e.KeepsAscii())
    SplitLines(bytes, lines);
  else
    SplitLines(e.Decode(bytes), lines);
}

}  // namespace

bool TCSVFormat::RefusedAsUtf8(std::string_view bytes, std::string_view namedBy, TStrings& lines) {
  const std::size_t bad = FirstInvalidUtf8(bytes);
  if (bad == std::string_view::npos) return false;
  const std::string_view before = bytes.substr(0, bad);
  const auto line = 1 + std::count(before.begin(), before.end(), '\n');
  const std::size_t start = before.find_last_of('\n');
  const std::size_t column = start == std::string_view::npos ? bad : bad - start - 1;
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto b = static_cast<unsigned char>(bytes[bad]);
  // Read on, every such byte would become U+FFFD and the next save would keep that.
  ReportError("Line " + std::to_string(line) + ": the byte 0x" + kHex[b >> 4] + kHex[b & 15] + " at byte " +
              std::to_string(column) + " of the line is not UTF-8, the encoding " + std::string(namedBy) +
              " names: the file is not read (was it saved again in another encoding?)");
  lines.clear();
  FBytesRefused = true;
  return true;
}

void TCSVFormat::HintAtUtf8(std::string_view bytes) {
  // Code-page text whose every byte above 0x7F forms UTF-8 sequences is most likely UTF-8
  // a spreadsheet saved without its mark: read as the first line says, with a word.
  if (TEncoding::ANSI().Kind() == ek_UTF8 || FirstInvalidUtf8(bytes) != std::string_view::npos) return;
  std::size_t high = 0;
  while (high < bytes.size() && static_cast<unsigned char>(bytes[high]) < 0x80) ++high;
  const std::string_view before = bytes.substr(0, high);
  const auto line = 1 + std::count(before.begin(), before.end(), '\n');
  ReportWarning("Line " + std::to_string(line) + ": the text reads as UTF-8 but is read in the code page \"" +
                EncodingToName(TEncoding::ANSI()) + "\" (was the file saved again in UTF-8?)");
}

TEncoding TCSVFormat::DecodeFileBytes(std::string_view bytes, TStrings& lines) {
  FBytesRefused = false;
  TEncoding marked;
  if (const std::size_t mark = DetectBufferBOM(bytes, marked); mark > 0) {
    if (marked.Kind() == ek_UTF8 && RefusedAsUtf8(bytes.substr(mark), "its byte-order mark", lines)) return marked;
    SplitLines(marked.Decode(bytes.substr(mark)), lines);
    return marked;
  }
  const bool ascii = IsAsciiText(bytes);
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
  if (named.Kind() == ek_UTF8 && !ascii && RefusedAsUtf8(bytes, "its first line", lines)) return named;
  if (named == ansi) {
    if (!ascii) HintAtUtf8(bytes);
    return ansi;
  }
  DecodedLines(named, bytes, ascii, lines);
  return named;
}

std::string TCSVFormat::EncodeFileLines(const TStrings& lines, const TEncoding& encoding) {
  // The text is joined behind the mark: ASCII text in an encoding that keeps ASCII (the
  // usual save) goes out as it stands.
  std::string bytes = encoding.Kind() == ek_UTF8 ? std::string() : encoding.Preamble();
  const std::size_t mark = bytes.size();
  std::size_t size = mark;
  for (const std::string& line : lines) size += line.size() + 2;
  bytes.reserve(size);
  for (const std::string& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  const std::string_view text = std::string_view(bytes).substr(mark);
  if (IsAsciiText(text) && encoding.KeepsAscii()) return bytes;
  std::size_t pos = 0;
  std::string bad;
  std::string encoded = encoding.EncodeChecked(text, bad, &pos);
  if (!bad.empty()) {
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(pos), '\n');
    ReportWarning("Line " + std::to_string(line) + ": the character \"" + bad + "\" cannot be written in the encoding \"" +
                  EncodingToName(encoding) + "\" and is written as \"?\"");
  }
  if (mark == 0) return encoded;
  bytes.resize(mark);
  bytes += encoded;
  return bytes;
}

}  // namespace gw
