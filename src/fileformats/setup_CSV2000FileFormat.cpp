/*
 * Writes a document's upward objects as a semicolon-separated list, and reads a comma- or
 * semicolon-separated list back into new devices and objects. For a save, generateCSV walks the
 * object lists and addObjectRow turns each addressed object into a row, its type text coming from
 * exportTypeName. For a load, parseCSV checks the header, makes devices by name and fills their
 * objects, with importType setting the type. Both start by clearing the warnings and report
 * through Warn; parseCSV also resets FImported and FLeftOutRows, which FileLoad reads right after
 * it to tell a partial import from an empty one.
 */
#include "setup_CSV2000FileFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "setup_Constants.h"
#include "setup_LinuxConf_encoding.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_fileFunctions.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs.h"
#include "setup_typeDefs_io.h"

namespace gw {

namespace {

// Strict splitting: only the delimiter splits, quotes are plain characters.
std::vector<std::string_view> SplitStrict(std::string_view line, char delimiter) {
  // An empty line gives one empty cell and "a;b;" gives three, the last one empty. The cells are
  // views into the line, so the line must outlive them.
  std::vector<std::string_view> cells;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = line.find(delimiter, start);
    if (at == std::string_view::npos) {
      cells.push_back(line.substr(start));
      return cells;
    }
    cells.push_back(line.substr(start, at - start));
    start = at + 1;
  }
}

// A 32-bit signed decimal, 0 for anything else.
std::int32_t IntOr0(std::string_view s) {
  std::int32_t v = 0;
  const char* b = s.data();
  const char* e = s.data() + s.size();
  // std::from_chars takes a minus sign but no plus, so one plus is stepped over. The test on the
  // end pointer then refuses trailing text: "+12" gives 12, while "12a", " 12" and 2147483648 give
  // 0.
  if (b != e && *b == '+') ++b;
  const auto r = std::from_chars(b, e, v);
  return r.ec == std::errc() && r.ptr == e && b != e ? v : 0;
}

// The list has no quoting: a delimiter or a line break inside a name would shift the
// SCADA's columns, and a double quote at a field's start opens a quoted field for common
// CSV readers, so they are written as ",", a blank and "'".
std::string PlainField(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    if (c == ';') c = ',';
    else if (c == '\r' || c == '\n') c = ' ';
  }
  // Each replacement is one character for one, so the length stays. Only a quote in front is
  // changed: "A";B becomes 'A",B.
  if (!r.empty() && r.front() == '"') r.front() = '\'';
  return r;
}

// A number inside the up table indexes it directly; from 100 on, the down table is indexed by the
// number less 100, so 101 reads its entry 1. A number in neither table gives an empty text, which
// exportTypeName hands on as an empty type column.
std::string_view ShortTypeName(std::uint8_t t) {
  if (t < ObjTypeUpNames.size()) return ObjTypeUpNames[t];
  if (t >= 100 && t - 100u < ObjTypeDownNames.size()) return ObjTypeDownNames[t - 100u];
  return {};
}

}  // namespace

TCSV2000Format::TCSV2000Format() {
  Ftypename = "TCSV2000Format";
  FfileFormat = gw_file2000CSV;
}

std::string TCSV2000Format::exportTypeName(const Objekt& o) {
  std::string name(ShortTypeName(o.objectType()));
  if (name == "DI") return "BI";
  if (name == "CN") return "II";
  if (name != "DO") return name;
  // The pulse suffix of IEC master commands does not change the command kind.
  std::string sub = o.setObjectSubTypeDownFromNrToStr();
  // One suffix at most is cut, and a text that is nothing but a suffix stays whole because of the
  // strict size test.
  for (std::size_t i = 0; i < DOPulseSuffixes.size(); ++i) {
    const std::string_view suffix = DOPulseSuffixes[i];
    if (sub.size() > suffix.size() && sub.ends_with(suffix)) {
      sub.resize(sub.size() - suffix.size());
      break;
    }
  }
  if (sub == "DB D.Ex") return "BO_D_E";
  if (sub == "DB S.Ex") return "BO_D_SE";
  if (sub == "SN S.Ex") return "BO_S_SE";
  // The fallback for every other DO sub-type text, unknown ones included.
  return "BO_S_E";
}

void TCSV2000Format::importType(Objekt& o, std::string_view type) {
  // Type and sub-type are decided apart, so a text may set only the first: "BO_D_E" sets type 100
  // and sub-type 1, while "BI" followed by an unknown ending sets type 0 and leaves the sub-type
  // as it was.
  std::optional<std::uint8_t> t, sub;
  if (type == "AI" || type == "A_FORM") {
    t = 1;
  } else if (type == "A0_T") {
    t = 101;
  } else if (type.starts_with("BI")) {
    t = 0;
    if (type == "BI_SGL") sub = 0;
    else if (type == "BI_DBL") sub = 1;
  } else if (type.starts_with("BO")) {
    t = 100;
    if (type == "BO_S_E") sub = 0;
    else if (type == "BO_D_E") sub = 1;
    else if (type == "BO_S_SE") sub = 2;
    else if (type == "BO_D_SE") sub = 3;
  } else if (type == "D_FORM") {
    t = 0;
  } else if (type == "II") {
    t = 2;
  }
  if (t) o.SetioType(*t);
  if (sub) o.objectSubTypeDown = *sub;
}

bool TCSV2000Format::isValidFingerprint(const std::uint8_t* buf, std::size_t size) {
  if (!buf || size < FingerprintSize) return false;
  static const std::array<std::string, 4> texts = [] {
    std::string comma(Header.substr(0, FingerprintSize));
    // The three mark bytes take the place of three header characters, so that all four texts are
    // exactly FingerprintSize long, as the memcmp below needs.
    std::string bom = "\xEF\xBB\xBF" + std::string(Header.substr(0, FingerprintSize - 3));
    std::string semi = comma, bomSemi = bom;
    std::replace(semi.begin(), semi.end(), ',', ';');
    std::replace(bomSemi.begin(), bomSemi.end(), ',', ';');
    return std::array<std::string, 4>{comma, semi, bom, bomSemi};
  }();
  for (const std::string& t : texts)
    if (std::memcmp(buf, t.data(), FingerprintSize) == 0) return true;
  return false;
}

void TCSV2000Format::addObjectRow(const Objekt& o, TStrings& stl) {
  const std::uint32_t up = o.objectAddrUp();
  // Left before n is raised, so the row numbers run from 1 without gaps.
  if (up == 0) return;
  ++n;
  const std::string name = PlainField(o.Comment());
  if (name != o.Comment())
    Warn("Row " + std::to_string(n) + ": the name \"" + o.Comment() + "\" is written as \"" + name +
         "\" (the list has no quoting)");
  // The row itself keeps the character; the "?" comes in only when FileSave encodes the text.
  if (const std::string lost = UnencodableIn(name); !lost.empty())
    Warn("Row " + std::to_string(n) + ": the name \"" + name + "\" is written with \"?\" for \"" + lost +
         "\": the code page " + TEncoding::ANSI().IconvName() + " cannot hold it");
  // The row has 19 fields to match the 19 columns of both export headers: the up address is the
  // 5th and the name the 15th. A field added or dropped here has to change in both headers too.
  std::string row = std::to_string(n);
  row += ";IEC->IEC;";
  row += exportTypeName(o);
  row += ";1;";
  row += std::to_string(up);
  row += ";0;0;0;0;0;0;0;0;0;";
  row += name;
  row += ";0;0;0;0";
  stl.push_back(std::move(row));
}

bool TCSV2000Format::generateCSV(TStrings& stl) {
  FWarnings.clear();
  TGWSetupData* doc = GWSetup();
  stl.emplace_back(ExportHeader1);
  stl.emplace_back(ExportHeader2);
  n = 0;
  if (!doc) return true;
  TSaveBracket bracket(*doc);
  doc->setObject61850DownAdresses();
  for (Device* d : *doc->DeviceList)
    for (Objekt* o : d->ObjectList()) addObjectRow(*o, stl);
  for (Objekt* o : doc->FormulaDev()->ObjectList()) addObjectRow(*o, stl);
  // The product's built-in I/O objects are listed only for the matching I/O type. The row number
  // runs on from the devices and formulas.
  const TConf_ioType io = doc->product()->ioType();
  if (io == gw_iotZRK || io == gw_iotZRKA)
    for (Device* d : *doc->ZRKDevices)
      for (Objekt* o : d->ObjectList()) addObjectRow(*o, stl);
  if (io == gw_iotQBM)
    for (ObjektZRK* o : doc->qbmio()) addObjectRow(*o, stl);
  return true;
}

bool TCSV2000Format::parseCSV(const TStrings& stl) {
  FWarnings.clear();
  FImported = false;
  FLeftOutRows = 0;
  TGWSetupData* doc = GWSetup();
  if (!doc || stl.empty()) return false;
  char delimiter = ',';
  std::vector<std::string_view> first = SplitStrict(stl[0], ',');
  // The header has far more than nine columns, so a first line with so few comma cells is taken as
  // semicolon separated. Its cells are then joined with commas, which lets one Header text check
  // both forms; further columns after the known ones are accepted.
  if (first.size() <= 9) {
    delimiter = ';';
    first = SplitStrict(stl[0], ';');
  }
  std::string joined;
  for (std::size_t i = 0; i < first.size(); ++i) {
    if (i) joined += ',';
    joined += first[i];
  }
  if (!joined.starts_with(Header)) return false;

  // Rows over the limits, by reason (in the order first met), as runs of line numbers.
  std::vector<std::pair<std::string, std::vector<std::pair<std::size_t, std::size_t>>>> leftOut;
  std::map<std::string, std::size_t> reasonAt;
  const auto leave = [&](std::size_t li, const std::string& why) {
    ++FLeftOutRows;
    const auto [it, fresh] = reasonAt.try_emplace(why, leftOut.size());
    if (fresh) leftOut.emplace_back(why, std::vector<std::pair<std::size_t, std::size_t>>{});
    auto& runs = leftOut[it->second].second;
    const std::size_t line = li + 1;
    if (!runs.empty() && runs.back().second + 1 == line)
      runs.back().second = line;
    else
      runs.emplace_back(line, line);
  };

  std::map<std::string, Device*> devices;  // by exact name, only those made here
  Port* port = nullptr;
  for (std::size_t li = 1; li < stl.size(); ++li) {
    const std::vector<std::string_view> cells = SplitStrict(stl[li], delimiter);
    // Cell 8, the name, is the highest one read below. Short rows and rows without a type are
    // passed over silently and do not count as left out.
    if (cells.size() < 9 || cells[1].empty()) continue;
    std::string devName(cells[2]);
    // A row without a device name borrows it from the line directly after it, and from no further.
    if (devName.empty() && li + 1 < stl.size()) {
      const std::vector<std::string_view> next = SplitStrict(stl[li + 1], delimiter);
      if (next.size() > 2) devName = next[2];
    }
    if (devName.empty()) continue;

    const auto found = devices.find(devName);
    Device* dev = found != devices.end() ? found->second : nullptr;
    if (!dev) {
      if (doc->DeviceCount() >= doc->DeviceHardLimit()) {
        leave(li, "device \"" + devName + "\" not made: the configuration holds its limit of " +
                      std::to_string(doc->DeviceHardLimit()) + " devices");
        continue;
      }
      // Made when the first device needs it and shared by all later ones, so a list without usable
      // rows adds no port.
      if (!port) {
        port = doc->AddPortsPS(nullptr, -1, 1);
        if (!port) {
          leave(li, "no port for the list's devices: the configuration holds its limit of " +
                        std::to_string(doc->PortHardLimit()) + " ports");
          continue;
        }
        port->SetProtocol(1);
      }
      dev = doc->AddDevicesPS(nullptr, false, -1, 1);
      if (!dev) {
        leave(li, "device \"" + devName + "\" not made");
        continue;
      }
      FImported = true;
      devices.emplace(devName, dev);
      dev->SetPortNr(port->id());
      dev->ProtocolSubVersion().SetSubVerProto1(3);
      dev->SetComment(devName);
    }

    Objekt* o = nullptr;
    std::string konv(cells[5]);
    std::transform(konv.begin(), konv.end(), konv.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    // Such a row fills the device's own status object instead of adding one, so it is handled
    // before the object limit is tested.
    if (konv == "internal") {
      if (!dev->hasStatusObject) continue;
      o = dev->statusObj();
    } else if (dev->objectCount() >= doc->ObjectHardLimit()) {
      // The CSV configuration holds no more objects per device: a save would lose them.
      leave(li, "device \"" + devName + "\" holds its limit of " + std::to_string(doc->ObjectHardLimit()) +
                    " objects");
      continue;
    } else {
      o = doc->AddObjectsPS(dev, nullptr, -1, 1);
      if (!o) {
        leave(li, "object not made on device \"" + devName + "\"");
        continue;
      }
    }
    if (!o) continue;
    importType(*o, cells[1]);
    // The address is kept whole and also taken apart: the low byte is fnCode, the next infoCode,
    // and the top byte plus one is index. 16784484 (hex 01001C64) gives 100, 28 and 2.
    const std::uint32_t v = static_cast<std::uint32_t>(IntOr0(cells[3]));
    o->SetobjectAddrDown(v);
    o->fnCode = static_cast<std::uint8_t>(v & 0xFF);
    o->infoCode = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    o->index = static_cast<std::uint8_t>(((v >> 24) & 0xFF) + 1);
    o->SetobjectAddrUp(static_cast<std::uint32_t>(IntOr0(cells[7])));
    o->SetComment(cells[8]);
  }
  for (const auto& [why, runs] : leftOut) {
    std::string lines;
    for (const auto& [a, b] : runs) {
      if (!lines.empty()) lines += ", ";
      lines += std::to_string(a);
      if (b != a) lines += "-" + std::to_string(b);
    }
    // Singular only for a single run of a single line; "5-7" is one run but three lines.
    const bool one = runs.size() == 1 && runs.front().first == runs.front().second;
    Warn((one ? "Line " : "Lines ") + lines + " not imported: " + why);
  }
  return true;
}

void TCSV2000Format::Warn(std::string text) {
  // The handler comes first because the move below leaves the text unspecified.
  if (FOnWarning) FOnWarning(text);
  FWarnings.push_back(std::move(text));
}

TCSV2000FileFormat::TCSV2000FileFormat() { Ftypename = "TCSV2000FileFormat"; }

bool TCSV2000FileFormat::FileSave(const std::string& fileName) {
  FLastError.clear();
  TStrings lines;
  const bool ok = generateCSV(lines);
  const std::string bytes = TEncoding::ANSI().Encode(LinesToText(lines));
  int err = 0;
  if (WriteFileReplacing(fileName, bytes, &err) != fwOK) {
    FLastError = "Cannot write the file \"" + fileName + "\": " + std::strerror(err);
    return false;
  }
  // Written: the SCADA reads the list in the code page, but the changed names are told.
  if (!Warnings().empty())
    FLastError = "\"" + fileName + "\": " + std::to_string(Warnings().size()) + " names written changed (" +
                 Warnings().front() + (Warnings().size() > 1 ? "; more in the warnings" : "") + ")";
  // FLastError may hold text here although the save succeeded, so callers must go by the result
  // and not by an empty message.
  return ok;
}

bool TCSV2000FileFormat::FileLoad(const std::string& fileName) {
  FLastError.clear();
  std::string bytes;
  int err = 0;
  if (ReadFileBytes(fileName, bytes, &err) != frOK) {
    FLastError = "Cannot read the file \"" + fileName + "\": " + std::strerror(err);
    return false;
  }
  const TStrings lines = TextToLines(DecodeTextBytes(bytes, std::nullopt));
  if (!parseCSV(lines)) {
    FLastError = "\"" + fileName + "\" is not a SCADA object list: its first line is not the SCADA header";
    return false;
  }
  // Each reason for a left-out row has produced a warning by now, so front() has an element. If
  // something was imported, the load still succeeds and the message tells what is missing.
  if (LeftOutRows() > 0) {
    FLastError = "\"" + fileName + "\": " + std::to_string(LeftOutRows()) + " rows not imported (" +
                 Warnings().front() + (Warnings().size() > 1 ? "; more in the warnings" : "") + ")";
    // Nothing taken: the load failed, the document is as it was.
    if (!Imported()) return false;
  }
  return true;
}

}  // namespace gw
