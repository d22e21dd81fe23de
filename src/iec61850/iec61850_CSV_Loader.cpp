#include "iec61850_CSV_Loader.h"

#include <cerrno>
#include <cstring>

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

// The digest the end record carries: of the lines before it, each ended by CR LF, as read
// (so whatever line ends and encoding the file was given since).
std::string CacheDigest(const std::string& lines) { return BytesMD5Hex(lines); }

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
  switch (ReadFileBytes(FileName, bytes, &err)) {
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
  fields.clear();
  std::size_t p = 0;
  const std::size_t n = line.size();
  while (p < n && IsBlank(line[p])) ++p;
  while (p < n) {
    std::string s;
    if (line[p] == '"') {
      ++p;
      while (p < n) {
        if (line[p] == '"') {
          if (p + 1 < n && line[p + 1] == '"') {
            s += '"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        s += line[p++];
      }
    } else {
      std::size_t b = p;
      while (p < n && !IsBlank(line[p]) && line[p] != ';') ++p;
      s.assign(line.substr(b, p - b));
    }
    fields.push_back(std::move(s));
    while (p < n && IsBlank(line[p])) ++p;
    if (p < n && line[p] == ';') {
      if (p + 1 == n) fields.emplace_back();
      ++p;
      while (p < n && IsBlank(line[p])) ++p;
    }
  }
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

std::vector<std::string> ReadCacheLines(const std::string& FileName) {
  const std::string bytes = ReadCacheBytes(FileName);
  TEncoding bom;
  if (DetectBufferBOM(bytes, bom) > 0) return SplitLines(DecodeTextBytes(bytes, std::nullopt));
  std::vector<std::string> lines = SplitLines(DecodeTextBytes(bytes, TEncoding::ANSI()));
  std::vector<std::string> fields;
  for (std::size_t i = 0; i < lines.size() && i < 5; ++i) {
    DecodeCsvRecord(lines[i], fields);
    if (fields.empty() || fields[0] != "UTF8") continue;
    if (const std::size_t bad = FirstInvalidUtf8(bytes); bad != std::string::npos) {
      // This program writes the marker; bytes that are not UTF-8 after it mean damage.
      std::size_t line = 1, lineStart = 0;
      for (std::size_t k = 0; k < bad; ++k)
        if (bytes[k] == '\n' || (bytes[k] == '\r' && !(k + 1 < bytes.size() && bytes[k + 1] == '\n'))) {
          ++line;
          lineStart = k + 1;
        }
      const std::size_t column = Utf16Length(std::string_view(bytes).substr(lineStart, bad - lineStart)) + 1;
      throw E61850CacheStale("Cache file \"" + FileName + "\", line " + std::to_string(line) + ", column " +
                             std::to_string(column) + ": bytes that are not UTF-8");
    }
    return SplitLines(bytes);
  }
  return lines;
}

// --- reading

namespace {

// Field k of the record, or an error naming the line when the record ends before it.
const std::string& Field(const std::vector<std::string>& f, std::size_t k, std::size_t lineNo,
                         const std::string& source) {
  if (k < f.size()) return f[k];
  std::string where = source.empty() ? "Line " : "Cache file \"" + source + "\", line ";
  throw ERangeError(where + std::to_string(lineNo) + ": the " + f[0] + " record is cut short (field " +
                    std::to_string(k) + " missing)");
}

// The header records; true when the tag was one of them.
bool ApplyHeader(const std::vector<std::string>& f, T61850Data& data, T61850CSV& csv, std::size_t lineNo,
                 const std::string& source) {
  const std::string& tag = f[0];
  if (tag == "VER") {
    data.Setversion(Field(f, 1, lineNo, source));
  } else if (tag == "MD5") {
    data.Setmd5sum(Field(f, 1, lineNo, source));
  } else if (tag == "FNAME") {
    data.SetFileName(Field(f, 1, lineNo, source));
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

void T61850CSV::InitData(const std::string& FileName, T61850Data& data) {
  InitLines(ReadCacheLines(FileName), data, FileName);
}

void T61850CSV::InitDataStl(const std::vector<std::string>& lines, T61850Data& data) { InitLines(lines, data, ""); }

void T61850CSV::Load(const std::string& FileName, T61850Data& data) {
  try {
    LoadLines(ReadCacheLines(FileName), data, FileName);
  } catch (const E61850CacheStale&) {
    throw;
  } catch (const ERangeError& e) {
    // A record cut short: the file was cut, or is no cache.
    data.clearLists();
    data.SetfromCache(false);
    throw E61850CacheStale(e.what());
  }
  if (complete) return;
  data.clearLists();
  data.SetfromCache(false);
  throw E61850CacheStale(FStale.empty()
                             ? "Cache file \"" + FileName + "\" has no end record: it is cut short or is no cache"
                             : "Cache file \"" + FileName + "\": " + FStale);
}

void T61850CSV::LoadStl(const std::vector<std::string>& lines, T61850Data& data) { LoadLines(lines, data, ""); }

void T61850CSV::InitLines(const std::vector<std::string>& lines, T61850Data& data, const std::string& source) {
  data.clearLists();
  utf8 = false;
  for (std::size_t i = 0; i < lines.size() && i < 6; ++i) {
    DecodeCsvRecord(lines[i], csvLine);
    if (csvLine.empty() || csvLine[0].empty() || csvLine[0][0] == '#') continue;
    ApplyHeader(csvLine, data, *this, i + 1, source);
  }
  data.updateLists();
}

void T61850CSV::LoadLines(const std::vector<std::string>& lines, T61850Data& data, const std::string& source) {
  data.clearLists();
  utf8 = false;
  complete = false;
  FStale.clear();
  TIEDItem* ied = nullptr;
  TDatasetItem* ds = nullptr;
  std::size_t ieds = 0, objects = 0;
  bool ended = false;
  std::string before;  // the lines read so far, for the digest of the end record
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t no = i + 1;
    if (i > 0) {
      before += lines[i - 1];
      before += "\r\n";
    }
    DecodeCsvRecord(lines[i], csvLine);
    if (csvLine.empty() || csvLine[0].empty() || csvLine[0][0] == '#') continue;
    const std::vector<std::string>& f = csvLine;
    const std::string& tag = f[0];
    auto field = [&](std::size_t k) -> const std::string& { return Field(f, k, no, source); };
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
        if (f.size() >= 4 && !SameText(f[3], CacheDigest(before))) {
          complete = false;
          FStale = "line " + std::to_string(no) + ": the lines before the end record are not those written";
        }
      } else {
        FStale = "line " + std::to_string(no) + ": the end record counts " + (f.size() > 1 ? f[1] : "?") +
                 " IEDs and " + (f.size() > 2 ? f[2] : "?") + " objects, the file holds " + std::to_string(ieds) +
                 " and " + std::to_string(objects);
      }
      ended = true;
      continue;
    }
    if (tag == "IED") {
      ++ieds;
      ied = data.AddIED();
      ds = nullptr;
      ied->Setname(field(1));
      ied->Setip(field(2));
      if (csvSaveVersion <= 0) {
        ied->Setdesc(field(3));
        continue;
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
        continue;
      }
      ied->SetreportSettingsXml(field(10));
      ied->Setdesc(field(11));
      if (csvSaveVersion >= 4) ied->SetdynDataSetXml(field(12));
    } else if (tag == "DS") {
      if (!ied) {
        ds = nullptr;
        continue;
      }
      const std::string& name = field(1);
      const std::string& addr = field(2);
      const std::string& desc = field(3);
      ds = ied->AddDataset();
      ds->Setname(name);
      ds->Setaddr(addr);
      ds->Setdesc(desc);
    } else if (tag == "OBJ") {
      const std::string& typ = field(1);
      const std::string& addr = field(2);
      const std::string& sub = field(3);
      const std::string& subDown = field(4);
      const std::string& desc = field(5);
      if (!ied) continue;
      ++objects;
      T61850Obj* o = ied->NewObj();
      o->Settyp(TypCode(typ));
      o->Setaddr(addr);
      o->SetsubType(static_cast<std::uint16_t>(StrToIntDef(sub, 0)));
      o->SetsubTypeDown(static_cast<std::uint16_t>(StrToIntDef(subDown, 0)));
      o->Setdesc(desc);
      if (f.size() > 6) o->SetctlModel(f[6]);
      if (f.size() > 7) o->SetdatSetIndx(StrToIntDef(f[7], 0));
      o->Setied(ied);
      if (ds) {
        o->Setdataset(ds);
        ds->objList().push_back(o);
      } else {
        ied->objListT().push_back(o);
      }
    } else if (tag == "RPC") {
      const std::string& name = field(1);
      if (ds) {
        ds->rpcList().push_back(name);
      } else if (ied) {
        ied->rpcList().push_back(name);
      }
    } else {
      ApplyHeader(f, data, *this, no, source);
    }
  }
  data.updateLists();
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
  auto emitObj = [&emit](const T61850Obj& o) {
    emit({"OBJ", TypText(o.typ()), o.addr(), std::to_string(o.subType()), std::to_string(o.subTypeDown()), o.desc(),
          o.ctlModel(), std::to_string(o.datSetIndx())});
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
    for (const auto& r : ied.rpcList()) emit({"RPC", r});
    for (const T61850Obj* o : ied.objListT()) emitObj(*o);
    for (const auto& ds : ied.datasets()) {
      emit({"DS", ds->name(), ds->addr(), ds->desc()});
      for (const auto& r : ds->rpcList()) emit({"RPC", r});
      for (const T61850Obj* o : ds->objList()) emitObj(*o);
    }
  }
  // Closes the file: a reader knows from it that nothing was cut or changed.
  std::string before;
  for (const auto& l : lines) {
    before += l;
    before += "\r\n";
  }
  emit({"END", std::to_string(data.iedList().size()), std::to_string(data.objList().size()), CacheDigest(before)});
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
  switch (WriteFileReplacing(FileName, text, &err)) {
    case fwCannotCreate: throw Error("Cannot create file \"" + FileName + "\". " + std::strerror(err));
    case fwCannotWrite: throw Error("Cannot write file \"" + FileName + "\".");
    case fwCannotReplace: throw Error("Cannot replace file \"" + FileName + "\". " + std::strerror(err));
    case fwOK: break;
  }
}

}  // namespace gw
