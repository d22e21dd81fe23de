#include "iec61850_CSV_Loader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <iterator>
#include <cstring>
#include <deque>
#include <future>
#include <thread>

#include "gw_text.h"
#include "setup_fileFunctions.h"
#include "setup_LinuxConf_encoding.h"
#include "xml_wellformed.h"

namespace gw {

namespace {

bool IsBlank(char c) {
  auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

// The characters that end an unquoted field: ";" and those of code 1 to 32.
constexpr auto kFieldEnd = [] {
  std::array<bool, 256> t{};
  for (int c = 1; c <= 32; ++c) t[static_cast<std::size_t>(c)] = true;
  t[static_cast<unsigned char>(';')] = true;
  return t;
}();

std::string TypText(std::uint8_t typ) {
  switch (typ) {
    case 0: return "DI";
    case 1: return "AI";
    case 2: return "CN";
    case 100: return "DO";
    case 101: return "AO";
    default: return "0";
  }
}

std::uint8_t TypCode(std::string_view s) {
  if (s == "DI") return 0;
  if (s == "AI") return 1;
  if (s == "CN") return 2;
  if (s == "DO") return 100;
  if (s == "AO") return 101;
  return 0;
}


// A plain text field cannot hold a line break; a parser would have read it as a blank.
std::string OneLine(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += ' ';
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (s[i] == '\n') {
      out += ' ';
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string ReadCacheBytes(const std::string& FileName) {
  std::string bytes;
  int err = 0;
  const TFileReadResult r = ReadFileBytes(FileName, bytes, &err);
  switch (r) {
    case frTooLarge:
    case frNotRegular: throw Error("Cannot read file \"" + FileName + "\": " + FileReadFailureText(r, err) + ".");
    case frCannotOpen: throw Error("Cannot open file \"" + FileName + "\". " + std::strerror(err));
    case frCannotRead:
      throw Error("Cannot read file \"" + FileName + "\"" + (err ? std::string(". ") + std::strerror(err) : std::string(".")));
    case frOK: break;
  }
  return bytes;
}

}  // namespace

// --- fields

void DecodeCsvRecord(std::string_view line, std::vector<std::string>& fields) {
  std::vector<std::string_view> views;
  std::deque<std::string> scratch;
  DecodeCsvRecordViews(line, views, scratch);
  fields.assign(views.begin(), views.end());
}

std::string EncodeCsvRecord(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ';';
    const std::string& f = fields[i];
    bool quote = false;
    for (char c : f) {
      if (c == ';' || c == '"' || IsBlank(c)) {
        quote = true;
        break;
      }
    }
    if (!quote) {
      out += f;
      continue;
    }
    out += '"';
    for (char c : f) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out;
}

std::string XmlLineBreaksEscaped(std::string_view x) {
  enum State { sText, sTag, sAttr, sComment, sCData, sPI, sDecl };
  State st = sText;
  char quote = 0;
  std::string out;
  out.reserve(x.size());
  auto starts = [&x](std::size_t i, std::string_view w) { return x.substr(i, w.size()) == w; };
  for (std::size_t i = 0; i < x.size(); ++i) {
    const char c = x[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < x.size() && x[i + 1] == '\n') ++i;  // one line end
      switch (st) {
        case sText: out += "&#10;"; break;
        case sCData: out += "]]>&#10;<![CDATA["; break;
        default: out += ' '; break;
      }
      continue;
    }
    out += c;
    switch (st) {
      case sText:
        if (c == '<') {
          if (starts(i, "<!--")) {
            st = sComment;
            out += "!--";
            i += 3;
          } else if (starts(i, "<![CDATA[")) {
            st = sCData;
            out += "![CDATA[";
            i += 8;
          } else if (starts(i, "<?")) {
            st = sPI;
          } else if (starts(i, "<!")) {
            st = sDecl;
          } else {
            st = sTag;
          }
        }
        break;
      case sTag:
        if (c == '"' || c == '\'') {
          st = sAttr;
          quote = c;
        } else if (c == '>') {
          st = sText;
        }
        break;
      case sAttr:
        if (c == quote) st = sTag;
        break;
      case sComment:
        if (c == '-' && starts(i, "-->")) {
          out += "->";
          i += 2;
          st = sText;
        }
        break;
      case sCData:
        if (c == ']' && starts(i, "]]>")) {
          out += "]>";
          i += 2;
          st = sText;
        }
        break;
      case sPI:
        if (c == '?' && starts(i, "?>")) {
          out += '>';
          ++i;
          st = sText;
        }
        break;
      case sDecl:
        if (c == '>') st = sText;
        break;
    }
  }
  return out;
}

namespace {

// The error for bytes that are not UTF-8 at `bad`, naming line and column.
E61850CacheStale NotUtf8(const std::string& FileName, std::string_view bytes, std::size_t bad) {
  std::size_t line = 1, lineStart = 0;
  for (std::size_t k = 0; k < bad; ++k)
    if (bytes[k] == '\n' || (bytes[k] == '\r' && !(k + 1 < bytes.size() && bytes[k + 1] == '\n'))) {
      ++line;
      lineStart = k + 1;
    }
  const std::size_t column = Utf16Length(bytes.substr(lineStart, bad - lineStart)) + 1;
  return E61850CacheStale("Cache file \"" + FileName + "\", line " + std::to_string(line) + ", column " +
                          std::to_string(column) + ": bytes that are not UTF-8");
}

// The text of a cache file; with the UTF8 marker the bytes are returned as read and
// utf8Unchecked set: the caller checks them (FirstInvalidUtf8, NotUtf8).
std::string ReadCacheTextUnchecked(const std::string& FileName, bool& utf8Unchecked) {
  utf8Unchecked = false;
  std::string bytes = ReadCacheBytes(FileName);
  TEncoding bom;
  if (DetectBufferBOM(bytes, bom) > 0) return DecodeTextBytes(bytes, std::nullopt);
  // The marker is ASCII, so it is found in the bytes as in their code-page reading.
  std::vector<std::string_view> fields;
  std::deque<std::string> scratch;
  std::size_t at = 0;
  for (std::size_t i = 0; i < 5 && at < bytes.size(); ++i) {
    std::size_t e = at;
    while (e < bytes.size() && bytes[e] != '\r' && bytes[e] != '\n') ++e;
    DecodeCsvRecordViews(std::string_view(bytes).substr(at, e - at), fields, scratch);
    if (e < bytes.size() && bytes[e] == '\r') ++e;
    if (e < bytes.size() && bytes[e] == '\n') ++e;
    at = e;
    if (fields.empty() || fields[0] != "UTF8") continue;
    // This program writes the marker; bytes that are not UTF-8 after it mean damage.
    utf8Unchecked = true;
    return bytes;
  }
  return DecodeTextBytes(bytes, TEncoding::ANSI());
}

}  // namespace

std::string ReadCacheText(const std::string& FileName) {
  bool unchecked = false;
  std::string text = ReadCacheTextUnchecked(FileName, unchecked);
  if (unchecked)
    if (const std::size_t bad = FirstInvalidUtf8(text); bad != std::string::npos) throw NotUtf8(FileName, text, bad);
  return text;
}

std::vector<std::string> ReadCacheLines(const std::string& FileName) { return SplitLines(ReadCacheText(FileName)); }

void DecodeCsvRecordViews(std::string_view line, std::vector<std::string_view>& fields,
                          std::deque<std::string>& scratch) {
  fields.clear();
  scratch.clear();
  std::size_t p = 0;
  const std::size_t n = line.size();
  while (p < n && IsBlank(line[p])) ++p;
  while (p < n) {
    if (line[p] == '"') {
      const std::size_t b = ++p;
      bool doubled = false;
      // To the next quote that is not doubled.
      for (;;) {
        const auto* q = static_cast<const char*>(std::memchr(line.data() + p, '"', n - p));
        if (!q) {
          p = n;
          break;
        }
        p = static_cast<std::size_t>(q - line.data());
        if (p + 1 < n && line[p + 1] == '"') {
          doubled = true;
          p += 2;
          continue;
        }
        break;
      }
      std::string_view v = line.substr(b, p - b);
      if (p < n) ++p;  // the closing quote
      if (doubled) {
        std::string& u = scratch.emplace_back();
        u.reserve(v.size());
        for (std::size_t i = 0; i < v.size();) {
          const std::size_t q = v.find('"', i);
          if (q == std::string_view::npos) {
            u.append(v.substr(i));
            break;
          }
          u.append(v.substr(i, q + 1 - i));  // one of each doubled pair
          i = q + 2;
        }
        v = u;
      }
      fields.push_back(v);
    } else {
      const std::size_t b = p;
      while (p < n && !kFieldEnd[static_cast<unsigned char>(line[p])]) ++p;
      fields.push_back(line.substr(b, p - b));
    }
    while (p < n && IsBlank(line[p])) ++p;
    if (p < n && line[p] == ';') {
      if (p + 1 == n) fields.emplace_back();
      ++p;
      while (p < n && IsBlank(line[p])) ++p;
    }
  }
}

// --- reading

namespace {

// Field k of the record, or an error naming the line when the record ends before it.
std::string_view Field(const std::vector<std::string_view>& f, std::size_t k, std::size_t lineNo,
                       const std::string& source) {
  if (k < f.size()) return f[k];
  std::string where = source.empty() ? "Line " : "Cache file \"" + source + "\", line ";
  throw ERangeError(where + std::to_string(lineNo) + ": the " + std::string(f[0]) + " record is cut short (field " +
                    std::to_string(k) + " missing)");
}

// The header records; true when the tag was one of them.
bool ApplyHeader(const std::vector<std::string_view>& f, T61850Data& data, T61850CSV& csv, std::size_t lineNo,
                 const std::string& source) {
  const std::string_view tag = f[0];
  if (tag == "VER") {
    data.Setversion(std::string(Field(f, 1, lineNo, source)));
  } else if (tag == "MD5") {
    data.Setmd5sum(std::string(Field(f, 1, lineNo, source)));
  } else if (tag == "FNAME") {
    data.SetFileName(std::string(Field(f, 1, lineNo, source)));
  } else if (tag == "PARSER") {
    data.SetparserVer(StrToIntDef(Field(f, 1, lineNo, source), 0));
  } else if (tag == "SAVE_VERSION") {
    csv.csvSaveVersion = StrToIntDef(Field(f, 1, lineNo, source), 0);
  } else if (tag == "UTF8") {
    csv.utf8 = true;
  } else {
    return false;
  }
  return true;
}

}  // namespace

// The lines of a text as the platform's string list splits it (CR LF, CR or LF end a line,
// and a break at the very end adds no empty line), or of a list, one at a time.
struct T61850CSV::TLines {
  explicit TLines(std::string_view text) : FText(text) {}
  explicit TLines(const std::vector<std::string>& lines) : FList(&lines) {}
  bool Next(std::string_view& line) {
    if (FList) {
      if (FAt >= FList->size()) return false;
      line = (*FList)[FAt++];
      return true;
    }
    if (FAt >= FText.size()) return false;
    FLineStart = FAt;
    const char* p = FText.data() + FAt;
    const char* end = FText.data() + FText.size();
    const auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const char* stop = lf ? lf : end;
    if (const auto* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(stop - p)))) stop = cr;
    line = std::string_view(p, static_cast<std::size_t>(stop - p));
    if (stop < end && *stop == '\r') ++stop;
    if (stop < end && *stop == '\n') ++stop;
    FAt = static_cast<std::size_t>(stop - FText.data());
    return true;
  }
  // Next reads from the line that starts at `at`.
  void Seek(std::size_t at) { FAt = at; }
  // Where in the text the line Next gave last starts.
  std::size_t LineStart() const { return FLineStart; }
  std::string_view Text() const { return FText; }
  // How many of the lines that follow start with the text (a hint for reserving room).
  std::size_t CountAhead(std::string_view start) const {
    if (FList) return 0;
    std::size_t n = 0, at = FAt;
    while (at < FText.size() && FText.substr(at, start.size()) == start) {
      ++n;
      const auto* lf = static_cast<const char*>(std::memchr(FText.data() + at, '\n', FText.size() - at));
      if (!lf) break;
      at = static_cast<std::size_t>(lf - FText.data()) + 1;
    }
    return n;
  }

 private:
  std::string_view FText;
  const std::vector<std::string>* FList = nullptr;
  std::size_t FAt = 0, FLineStart = 0;
};

// What a worker finds in the text of a cache file while its records are read.
struct T61850CSV::TTextDigest {
  std::size_t lastLineStart = 0;  // where the end record of a whole file stands
  bool crlfOnly = false;          // every line before it ends with CR LF
  std::string md5;                // of the text before it, when crlfOnly
  std::size_t badUtf8 = std::string::npos;
  // The digest, the longest of the work, on a thread of its own; the line ends and the
  // UTF-8 check on another.
  std::future<void> work, md5Work;
  void Wait() {
    if (md5Work.valid()) md5Work.get();
    if (work.valid()) work.get();
  }
};

namespace {

std::size_t LastLineStart(std::string_view text) {
  std::size_t end = text.size();
  if (end && text[end - 1] == '\n') --end;
  if (end && text[end - 1] == '\r') --end;
  const std::size_t p = text.find_last_of("\r\n", end ? end - 1 : 0);
  return (p == std::string_view::npos || end == 0) ? 0 : p + 1;
}

// Whether every line break of the text is CR LF.
bool OnlyCrLf(std::string_view t) {
  for (std::size_t at = 0;;) {
    const auto* lf = static_cast<const char*>(std::memchr(t.data() + at, '\n', t.size() - at));
    const std::size_t stop = lf ? static_cast<std::size_t>(lf - t.data()) : t.size();
    if (lf && (stop == at || t[stop - 1] != '\r')) return false;
    const std::size_t limit = lf ? stop - 1 : stop;  // a CR stands only right before the LF
    if (limit > at && std::memchr(t.data() + at, '\r', limit - at)) return false;
    if (!lf) return true;
    at = stop + 1;
  }
}

}  // namespace

void T61850CSV::InitData(const std::string& FileName, T61850Data& data) {
  const std::string text = ReadCacheText(FileName);
  TLines lines(text);
  InitLines(lines, data, FileName);
}

void T61850CSV::InitDataStl(const std::vector<std::string>& lines, T61850Data& data) {
  TLines l(lines);
  InitLines(l, data, "");
}

void T61850CSV::Load(const std::string& FileName, T61850Data& data) {
  bool utf8Unchecked = false;
  const std::string text = ReadCacheTextUnchecked(FileName, utf8Unchecked);
  // The UTF-8 check and the digest of the lines run beside the reading of the records.
  TTextDigest digest;
  digest.lastLineStart = LastLineStart(text);
  // Run here at the first wait where no thread can be had.
  const std::string_view before = std::string_view(text).substr(0, digest.lastLineStart);
  // The digest is of use only when every line ends with CR LF, as a cache is written.
  digest.md5Work = std::async(std::launch::async | std::launch::deferred,
                              [&digest, before] { digest.md5 = BytesMD5Hex(before); });
  digest.work = std::async(std::launch::async | std::launch::deferred, [&digest, &text, before, utf8Unchecked] {
    digest.crlfOnly = OnlyCrLf(before);
    if (utf8Unchecked) digest.badUtf8 = FirstInvalidUtf8(text);
  });
  // Bytes that are not UTF-8 after the marker are told before anything else.
  auto utf8 = [&] {
    digest.Wait();
    if (digest.badUtf8 == std::string::npos) return;
    data.clearLists();
    data.SetfromCache(false);
    throw NotUtf8(FileName, text, digest.badUtf8);
  };
  try {
    TLines lines(text);
    LoadLines(lines, data, FileName, &digest);
  } catch (const E61850CacheStale&) {
    utf8();
    throw;
  } catch (const ERangeError& e) {
    utf8();
    // A record cut short: the file was cut, or is no cache.
    data.clearLists();
    data.SetfromCache(false);
    throw E61850CacheStale(e.what());
  } catch (...) {
    digest.Wait();
    throw;
  }
  utf8();
  if (complete) return;
  data.clearLists();
  data.SetfromCache(false);
  throw E61850CacheStale(FStale.empty()
                             ? "Cache file \"" + FileName + "\" has no end record: it is cut short or is no cache"
                             : "Cache file \"" + FileName + "\": " + FStale);
}

void T61850CSV::LoadStl(const std::vector<std::string>& lines, T61850Data& data) {
  TLines l(lines);
  LoadLines(l, data, "");
}

void T61850CSV::InitLines(TLines& lines, T61850Data& data, const std::string& source) {
  data.clearLists();
  utf8 = false;
  std::vector<std::string_view> f;
  std::deque<std::string> scratch;
  std::string_view line;
  for (std::size_t i = 0; i < 6 && lines.Next(line); ++i) {
    DecodeCsvRecordViews(line, f, scratch);
    if (f.empty() || f[0].empty() || f[0][0] == '#') continue;
    ApplyHeader(f, data, *this, i + 1, source);
  }
  data.updateLists();
}

struct T61850CSV::TBody {
  std::vector<std::unique_ptr<TIEDItem>>* out = nullptr;  // where new IEDs go
  TIEDItem* ied = nullptr;
  TDatasetItem* ds = nullptr;
  std::size_t ieds = 0, objects = 0;
  // Fields are views into the lines; only a field with doubled quotes is copied.
  std::vector<std::string_view> f;
  std::deque<std::string> scratch;
  std::vector<std::size_t> blocks;  // where the IEDs of each thread start
};

bool T61850CSV::BodyRecord(TBody& b, TLines& lines, std::size_t no, const std::string& source) const {
  auto& f = b.f;
  auto& scratch = b.scratch;
  TIEDItem*& ied = b.ied;
  TDatasetItem*& ds = b.ds;
  std::size_t& ieds = b.ieds;
  std::size_t& objects = b.objects;
  const std::string_view tag = f[0];
  // A field unquoted into scratch is taken from there, not copied.
  auto field = [&](std::size_t k) {
    const std::string_view v = Field(f, k, no, source);
    for (std::string& u : scratch)
      if (!u.empty() && u.data() == v.data() && u.size() == v.size()) return std::move(u);
    return std::string(v);
  };
  // Lists get room for the records of their kind that follow at once.
  auto room = [&lines](auto& list, std::string_view kind) {
    if (list.empty()) list.reserve(1 + lines.CountAhead(kind));
  };
  if (tag == "IED") {
    ++ieds;
    ied = b.out->emplace_back(std::make_unique<TIEDItem>()).get();
    ds = nullptr;
    ied->Setname(field(1));
    ied->Setip(field(2));
    if (csvSaveVersion <= 0) {
      ied->Setdesc(field(3));
      return true;
    }
    ied->SetosiTsel(field(3));
    ied->SetosiSsel(field(4));
    ied->SetosiPsel(field(5));
    ied->SetosiApTitle(field(6));
    ied->SetosiApInvoke(field(7));
    ied->SetosiAeQualifier(field(8));
    ied->SetosiAeInvoke(field(9));
    if (csvSaveVersion == 1) {
      ied->Setdesc(field(10));
      return true;
    }
    ied->SetreportSettingsXml(field(10));
    ied->Setdesc(field(11));
    if (csvSaveVersion >= 4) ied->SetdynDataSetXml(field(12));
  } else if (tag == "DS") {
    if (!ied) {
      ds = nullptr;
      return true;
    }
    std::string name = field(1), addr = field(2), desc = field(3);
    ds = ied->AddDataset();
    ds->Setname(std::move(name));
    ds->Setaddr(std::move(addr));
    ds->Setdesc(std::move(desc));
  } else if (tag == "OBJ") {
    // The first field missing is the one an error names.
    const std::string_view typ = Field(f, 1, no, source);
    Field(f, 2, no, source);
    const std::string_view sub = Field(f, 3, no, source), subDown = Field(f, 4, no, source);
    Field(f, 5, no, source);
    if (!ied) return true;
    ++objects;
    T61850Obj* o = ied->NewObj();
    o->Settyp(TypCode(typ));
    o->Setaddr(field(2));
    o->SetsubType(static_cast<std::uint16_t>(StrToIntDef(sub, 0)));
    o->SetsubTypeDown(static_cast<std::uint16_t>(StrToIntDef(subDown, 0)));
    o->Setdesc(field(5));
    if (f.size() > 6) o->SetctlModel(Trim(field(6)));  // as a parse gives it: without blanks around
    if (f.size() > 7) o->SetdatSetIndx(StrToIntDef(f[7], 0));
    if (f.size() > 8) o->SetIECaddr(StrToIntDef(f[8], 0));
    o->Setied(ied);
    if (ds) {
      o->Setdataset(ds);
      room(ds->objList(), "OBJ;");
      ds->objList().push_back(o);
    } else {
      room(ied->objListT(), "OBJ;");
      ied->objListT().push_back(o);
    }
  } else if (tag == "OSI_SUPPLIED") {
    // Which OSI values the SCL file gave; other readers skip the record.
    if (!ied) return true;
    bool* flags[] = {&ied->FosiTselSupplied,      &ied->FosiSselSupplied,        &ied->FosiPselSupplied,
                     &ied->FosiApTitleSupplied,   &ied->FosiApInvokeSupplied,    &ied->FosiAeQualifierSupplied,
                     &ied->FosiAeInvokeSupplied};
    for (std::size_t k = 0; k < std::size(flags); ++k) *flags[k] = k + 1 < f.size() && f[k + 1] == "1";
  } else if (tag == "RPC") {
    std::string name = field(1);
    if (ds) {
      room(ds->rpcList(), "RPC;");
      ds->rpcList().push_back(std::move(name));
    } else if (ied) {
      room(ied->rpcList(), "RPC;");
      ied->rpcList().push_back(std::move(name));
    }
  } else {
    return false;
  }
  return true;
}

namespace {

bool IsHeaderTag(std::string_view tag) {
  return tag == "END" || tag == "VER" || tag == "MD5" || tag == "FNAME" || tag == "PARSER" ||
         tag == "SAVE_VERSION" || tag == "UTF8";
}

}  // namespace

bool T61850CSV::LoadBodyParallel(std::string_view text, std::size_t at, std::size_t end, TBody& b,
                                 std::size_t& lineCount) const {
  if (end <= at || b.ieds != 0 || !b.out->empty()) return false;
  const std::size_t cpus = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t blocks =
      std::min({(end - at) / std::max<std::size_t>(parallelBlockBytes, 1), cpus, std::size_t{8}});
  if (blocks < 2) return false;
  // Blocks start at IED records, so each starts with no IED or dataset carried over.
  std::vector<std::size_t> starts{at};
  for (std::size_t k = 1; k < blocks; ++k) {
    std::size_t p = std::max(starts.back() + 1, at + (end - at) * k / blocks);
    for (;;) {
      const std::size_t lf = text.find('\n', p - 1);
      if (lf == std::string_view::npos || lf + 1 >= end) {
        p = end;
        break;
      }
      p = lf + 1;
      if (text.substr(p, 4) == "IED;") break;
      ++p;
    }
    if (p >= end) break;
    starts.push_back(p);
  }
  starts.push_back(end);
  if (starts.size() < 3) return false;
  struct TPart {
    std::vector<std::unique_ptr<TIEDItem>> ieds;
    TBody body;
    std::size_t lines = 0;
    bool ok = false;
  };
  std::vector<TPart> parts(starts.size() - 1);
  auto work = [this, text, &starts, &parts](std::size_t k) {
    TPart& part = parts[k];
    TBody& pb = part.body;
    pb.out = &part.ieds;
    try {
      TLines lines(text.substr(starts[k], starts[k + 1] - starts[k]));
      std::string_view line;
      static const std::string noSource;
      while (lines.Next(line)) {
        ++part.lines;
        DecodeCsvRecordViews(line, pb.f, pb.scratch);
        if (pb.f.empty() || pb.f[0].empty() || pb.f[0][0] == '#') continue;
        // Records that change how later ones read, and any error, are left to the
        // sequential read, which also names the right line.
        if (IsHeaderTag(pb.f[0])) return;
        BodyRecord(pb, lines, 0, noSource);
      }
      part.ok = true;
    } catch (...) {
    }
  };
  std::vector<std::future<void>> running;
  running.reserve(parts.size() - 1);
  // Run here at the wait where no thread can be had.
  for (std::size_t k = 1; k < parts.size(); ++k)
    running.push_back(std::async(std::launch::async | std::launch::deferred, work, k));
  work(0);
  for (auto& r : running) r.get();
  for (const TPart& part : parts)
    if (!part.ok) return false;
  std::size_t n = 0;
  for (const TPart& part : parts) n += part.ieds.size();
  b.out->reserve(n);
  lineCount = 0;
  b.blocks.clear();
  for (TPart& part : parts) {
    b.blocks.push_back(b.out->size());
    for (auto& ied : part.ieds) b.out->push_back(std::move(ied));
    b.ieds += part.body.ieds;
    b.objects += part.body.objects;
    lineCount += part.lines;
    b.ied = part.body.ied;
    b.ds = part.body.ds;
  }
  return true;
}

void T61850CSV::LoadLines(TLines& lines, T61850Data& data, const std::string& source, TTextDigest* text) {
  data.clearLists();
  utf8 = false;
  complete = false;
  FStale.clear();
  TBody b;
  b.out = &data.iedList();
  auto& f = b.f;
  auto& scratch = b.scratch;
  const std::size_t& ieds = b.ieds;
  const std::size_t& objects = b.objects;
  bool ended = false, parallelTried = false;
  std::string_view line, previous;
  // The end record carries the digest of the lines before it, each ended by CR LF, as read
  // (so whatever line ends and encoding the file was given since).
  TMD5Stream before;
  // The digest of the lines before a line, as the end record carries it.
  auto digestBefore = [&](std::size_t at) -> std::string {
    if (!text) return before.Hex();
    text->Wait();
    if (at == text->lastLineStart && text->crlfOnly) return text->md5;
    TLines again(lines.Text());
    TMD5Stream d;
    std::string_view l;
    while (again.Next(l) && again.LineStart() < at) {
      d.Add(l);
      d.Add("\r\n");
    }
    return d.Hex();
  };
  auto notWritten = [](std::size_t no) {
    return "line " + std::to_string(no) + ": the lines before the end record are not those written";
  };
  std::string endDigest;
  std::size_t endNo = 0;
  for (std::size_t no = 1; lines.Next(line); ++no) {
    if (no > 1 && !text) {
      before.Add(previous);
      before.Add("\r\n");
    }
    previous = line;
    // The IED records up to the last line, when they are many, are read on threads.
    if (text && !parallelTried && !ended && line.substr(0, 4) == "IED;") {
      parallelTried = true;
      std::size_t read = 0;
      if (LoadBodyParallel(lines.Text(), lines.LineStart(), text->lastLineStart, b, read)) {
        data.SetIEDBlocks(b.blocks);
        lines.Seek(text->lastLineStart);
        no += read - 1;
        continue;
      }
    }
    DecodeCsvRecordViews(line, f, scratch);
    if (f.empty() || f[0].empty() || f[0][0] == '#') continue;
    const std::string_view tag = f[0];
    if (ended) {
      FStale = "line " + std::to_string(no) + ": a record after the end record";
      complete = false;
      ended = false;
    }
    if (tag == "END") {
      // The counts the writer wrote: a cut file, or one whose lines were lost, differs. The
      // digest of every line before (where written) shows any other line lost or changed.
      std::int64_t wroteIeds = -1, wroteObjects = -1;
      const bool read = f.size() >= 3 && TryStrToInt64(f[1], wroteIeds) && TryStrToInt64(f[2], wroteObjects);
      if (read && static_cast<std::size_t>(wroteIeds) == ieds && static_cast<std::size_t>(wroteObjects) == objects) {
        complete = FStale.empty();
        if (f.size() >= 4 && text && lines.LineStart() == text->lastLineStart) {
          // The last line: its digest is compared once the lists are made, which meanwhile
          // gives the digest time.
          endDigest = std::string(f[3]);
          endNo = no;
        } else if (f.size() >= 4 && !SameText(f[3], digestBefore(lines.LineStart()))) {
          complete = false;
          FStale = notWritten(no);
        }
      } else {
        FStale = "line " + std::to_string(no) + ": the end record counts " +
                 std::string(f.size() > 1 ? f[1] : "?") + " IEDs and " + std::string(f.size() > 2 ? f[2] : "?") +
                 " objects, the file holds " + std::to_string(ieds) + " and " + std::to_string(objects);
      }
      ended = true;
      continue;
    }
    if (!BodyRecord(b, lines, no, source)) ApplyHeader(f, data, *this, no, source);
  }
  data.updateLists();
  if (endNo && !SameText(endDigest, digestBefore(text->lastLineStart))) {
    complete = false;
    FStale = notWritten(endNo);
  }
  data.SetfromCache(true);
}

// --- writing

void T61850CSV::SaveStl(std::vector<std::string>& lines, const T61850Data& data) {
  lines.clear();
  std::int32_t n = 1;
  bool dyn = false, ctl = false, rep = false;
  for (const auto& ied : data.iedList()) {
    dyn = dyn || !ied->dynDataSetXml().empty();
    rep = rep || !ied->reportSettingsXml().empty();
  }
  for (const T61850Obj* o : data.objList()) ctl = ctl || !o->ctlModel().empty();
  if (dyn) {
    n = 4;
  } else if (ctl) {
    n = 3;
  } else if (rep) {
    n = 2;
  }
  csvSaveVersion = n;

  auto emit = [this, &lines](std::initializer_list<std::string> fields) {
    csvLine.assign(fields);
    for (auto& f : csvLine) f = OneLine(f);
    lines.push_back(EncodeCsvRecord(csvLine));
  };
  // The IEC 60870-5 address follows the fields other readers know, so that a cache gives
  // the objects the SCL file gives.
  auto emitObj = [&emit](const T61850Obj& o) {
    emit({"OBJ", TypText(o.typ()), o.addr(), std::to_string(o.subType()), std::to_string(o.subTypeDown()), o.desc(),
          o.ctlModel(), std::to_string(o.datSetIndx()), std::to_string(o.IECaddr())});
  };

  if (utf8) emit({"UTF8"});
  emit({"FNAME", data.FileName()});
  emit({"MD5", data.md5sum()});
  emit({"VER", data.version()});
  emit({"PARSER", std::to_string(data.parserVer()), "dxml"});
  emit({"SAVE_VERSION", std::to_string(n)});
  for (const auto& iedp : data.iedList()) {
    const TIEDItem& ied = *iedp;
    csvLine = {"IED", ied.name(), ied.ip(), ied.osiTsel(), ied.osiSsel(), ied.osiPsel(), ied.osiApTitle(),
               ied.osiApInvoke(), ied.osiAeQualifier(), ied.osiAeInvoke()};
    if (n >= 2) csvLine.push_back(XmlLineBreaksEscaped(ied.reportSettingsXml()));
    csvLine.push_back(ied.desc());
    if (n >= 4) csvLine.push_back(XmlLineBreaksEscaped(ied.dynDataSetXml()));
    for (auto& f : csvLine) f = OneLine(f);
    lines.push_back(EncodeCsvRecord(csvLine));
    const bool flags[] = {ied.FosiTselSupplied,     ied.FosiSselSupplied,        ied.FosiPselSupplied,
                          ied.FosiApTitleSupplied,  ied.FosiApInvokeSupplied,    ied.FosiAeQualifierSupplied,
                          ied.FosiAeInvokeSupplied};
    if (std::find(std::begin(flags), std::end(flags), true) != std::end(flags)) {
      csvLine = {"OSI_SUPPLIED"};
      for (bool b : flags) csvLine.push_back(b ? "1" : "0");
      lines.push_back(EncodeCsvRecord(csvLine));
    }
    for (const auto& r : ied.rpcList()) emit({"RPC", r});
    for (const T61850Obj* o : ied.objListT()) emitObj(*o);
    for (const auto& ds : ied.datasets()) {
      emit({"DS", ds->name(), ds->addr(), ds->desc()});
      for (const auto& r : ds->rpcList()) emit({"RPC", r});
      for (const T61850Obj* o : ds->objList()) emitObj(*o);
    }
  }
  // Closes the file: a reader knows from it that nothing was cut or changed.
  TMD5Stream before;
  for (const auto& l : lines) {
    before.Add(l);
    before.Add("\r\n");
  }
  emit({"END", std::to_string(data.iedList().size()), std::to_string(data.objList().size()), before.Hex()});
}

void T61850CSV::Save(const std::string& FileName, const T61850Data& data) {
  utf8 = true;
  std::vector<std::string> lines;
  SaveStl(lines, data);
  std::string text;
  std::size_t size = 0;
  for (const auto& l : lines) size += l.size() + 2;
  text.reserve(size);
  for (const auto& l : lines) {
    text += l;
    text += "\r\n";
  }
  int err = 0;
  const TFileWriteResult written = WriteFileReplacing(FileName, text, &err);
  switch (written) {
    case fwCannotCreate: throw Error("Cannot create file \"" + FileName + "\". " + std::strerror(err));
    case fwCannotWrite: throw Error("Cannot write file \"" + FileName + "\".");
    case fwCannotReplace: throw Error("Cannot replace file \"" + FileName + "\". " + std::strerror(err));
    case fwReadOnly:
    case fwLinkRefused:
      throw Error("Cannot replace file \"" + FileName + "\": " + WriteFailureText(FileName, written, err));
    case fwOK: break;
  }
}

}  // namespace gw
