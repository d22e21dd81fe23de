// The object section of the CSV file ("#Object Configuration", device after device with
// "#nextDeviceObjects" markers between them), the street-light column group and the
// "#SLOBJECTS" section that carries that group for every object and formula.
#include "setup_CSVFileFormat_objects.h"

#include <cmath>
#include <limits>
#include <optional>

#include "gw_text.h"
#include "setup_CSVFileFormat_cells.h"
#include "setup_CSVFileFormat_sectionsGPD.h"
#include "setup_Constants.h"
#include "setup_IntegerRangeFP.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs_frm.h"
#include "setup_typeDefs_io.h"

namespace gw {

namespace {

constexpr std::size_t kCommentLimit = kCSVObjectCommentChars;
constexpr std::string_view kOutOfRange = "Number out of range";

bool IsAIorCN(const Objekt& o) { return o.objectType() == otAI || o.objectType() == otCN; }

// The cell the last reader took.
std::int32_t LastCell(const TCSVFormat& f) { return f.CurRowPos - 1; }

bool CellExists(const TCSVFormat& f, std::int32_t cell) {
  return cell >= 0 && static_cast<std::size_t>(cell) < f.csvCells.size();
}

// The names are distinct upper-case words: an exact match is the first case-blind
// one, in whichever list it lies (the up names, the more common, are tried first), and
// a case-blind comparison needs no upper-case copy.
std::optional<std::uint8_t> TypeFromName(std::string_view name) {
  for (std::size_t i = 0; i < ObjTypeUpNames.size(); ++i)
    if (SameShortText(name, ObjTypeUpNames[i])) return static_cast<std::uint8_t>(i);
  for (std::size_t i = 0; i < ObjTypeDownNames.size(); ++i)
    if (SameShortText(name, ObjTypeDownNames[i])) return static_cast<std::uint8_t>(100 + i);
  for (std::size_t i = 0; i < ObjTypeDownNames.size(); ++i)
    if (SameText(name, ObjTypeDownNames[i])) return static_cast<std::uint8_t>(100 + i);
  for (std::size_t i = 0; i < ObjTypeUpNames.size(); ++i)
    if (SameText(name, ObjTypeUpNames[i])) return static_cast<std::uint8_t>(i);
  return std::nullopt;
}

// The up sub-type texts that name sub-type 0 (the one every other text falls back to): its
// code, with or without a time suffix, and its caption.
bool NamesFirstUpSubType(const Objekt& o, std::string_view text) {
  const std::string_view code = o.objectType() == otDI ? DISubTypeCodes[0] : AISubTypeCodes[0];
  return text.substr(0, 2) == code || SameText(text, o.SubTypeUpString());
}

[[gnu::noinline, gnu::cold]] void ReportMissingString(TCSVFormat& f, std::int32_t cell) {
  f.ReportCellError("Missing String", cell);
}

// The cells of the row being read, walked in order: the cell list is looked up once
// for the walk, not once per cell. Whatever reads or reports through the format is
// given the position first (Sync) and hands it back (Resync); at the end of the walk
// the format's position is where the cell readers would have left it.
class TCells {
 public:
  explicit TCells(TCSVFormat& f)
      : F(f), FData(f.csvCells.data()), FCount(f.csvCells.size()), FPos(f.CurRowPos) {}
  ~TCells() { F.CurRowPos = FPos; }
  TCells(const TCells&) = delete;
  TCells& operator=(const TCells&) = delete;

  TCSVFormat& Format() const { return F; }
  std::int32_t Pos() const { return FPos; }
  // The cell at the position, null when there is none.
  const std::string_view* Here() const {
    // A negative position is far beyond the end as an unsigned number.
    return static_cast<std::size_t>(static_cast<std::uint32_t>(FPos)) < FCount ? FData + FPos : nullptr;
  }
  void Skip() { ++FPos; }
  TCSVFormat& Sync() const {
    F.CurRowPos = FPos;
    return F;
  }
  void Resync() { FPos = F.CurRowPos; }
  // A reader of the format, at the walk's position.
  template <class R>
  auto Via(R read) {
    auto r = read(Sync());
    Resync();
    return r;
  }

 private:
  TCSVFormat& F;
  const std::string_view* FData;
  std::size_t FCount;
  std::int32_t FPos;
};

// The next cell as ReadString gives it, without the copy: the view lives as long as
// the row.
[[gnu::always_inline]] inline std::string_view Text(TCells& c) {
  const std::string_view* p = c.Here();
  c.Skip();
  if (!p) [[unlikely]] {
    ReportMissingString(c.Sync(), c.Pos() - 1);
    return {};
  }
  return *p;
}

// The next cell when it is one to nine plain digits, the form the format's integer
// and boolean readers take without their general parse; else nothing is consumed.
[[gnu::always_inline]] inline bool TakePlainInt(TCells& cells, std::int32_t& out) {
  const std::string_view* p = cells.Here();
  std::int64_t v = 0;
  if (!p || !PlainInteger(*p, 9, false, v)) return false;
  cells.Skip();
  out = static_cast<std::int32_t>(v);
  return true;
}

// ReadInt and ReadBool, the plain cells read here.
[[gnu::always_inline]] inline std::int32_t IntCell(TCells& c) {
  std::int32_t v = 0;
  return TakePlainInt(c, v) ? v : c.Via([](TCSVFormat& f) { return f.ReadInt(); });
}

[[gnu::always_inline]] inline bool BoolCell(TCells& c) {
  std::int32_t v = 0;
  return TakePlainInt(c, v) ? v == 1 : c.Via([](TCSVFormat& f) { return f.ReadBool(); });
}

// ReadCSVIntIn for a range from 0 up: cells of up to nine plain digits inside the
// range, those of nearly every field, read in line.
[[gnu::always_inline]] inline bool UnsignedIn(TCells& cells, std::int64_t hi, std::int64_t& value) {
  std::int64_t v = 0;
  if (const std::string_view* p = cells.Here(); p && PlainInteger(*p, 9, false, v) && v <= hi) {
    cells.Skip();
    value = v;
    return true;
  }
  return cells.Via([&](TCSVFormat& f) { return ReadCSVIntIn(f, 0, hi, value); });
}

[[gnu::always_inline]] inline std::uint8_t ByteCell(TCells& c, std::uint8_t keep) {
  std::int64_t v = 0;
  return UnsignedIn(c, 255, v) ? static_cast<std::uint8_t>(v) : keep;
}

[[gnu::always_inline]] inline std::uint16_t WordCell(TCells& c, std::uint16_t keep) {
  std::int64_t v = 0;
  return UnsignedIn(c, 65535, v) ? static_cast<std::uint16_t>(v) : keep;
}

[[gnu::always_inline]] inline std::uint32_t DWordCell(TCells& c, std::uint32_t keep) {
  std::int64_t v = 0;
  return UnsignedIn(c, 0xFFFFFFFFLL, v) ? static_cast<std::uint32_t>(v) : keep;
}

// ReadCSVIntIn for a small signed range: a minus and up to three plain digits, or up
// to three digits alone, inside the range, read in line.
[[gnu::always_inline]] inline bool SmallSignedIn(TCells& cells, std::int64_t lo, std::int64_t hi, std::int64_t& value) {
  std::int64_t v = 0;
  if (const std::string_view* p = cells.Here(); p && PlainInteger(*p, 3, true, v) && v >= lo && v <= hi) {
    cells.Skip();
    value = v;
    return true;
  }
  return cells.Via([&](TCSVFormat& f) { return ReadCSVIntIn(f, lo, hi, value); });
}

// A one-digit cell, the most common, read in line; else ReadCSVSingle.
[[gnu::always_inline]] inline float SingleCell(TCells& cells, float keep) {
  if (const std::string_view* p = cells.Here()) {
    const std::string_view c = *p;
    if (c.size() == 1 && c[0] >= '0' && c[0] <= '9') {
      cells.Skip();
      return static_cast<float>(c[0] - '0');
    }
  }
  return cells.Via([&](TCSVFormat& f) { return ReadCSVSingle(f, keep); });
}

// A value read times a scale, rounded (or truncated) into 0..hi; false outside.
[[gnu::always_inline]] inline bool ScaleInto(double v, double scale, bool truncate, std::int64_t hi, std::int64_t& out) {
  const double x = v * scale;
  // A whole x, the common case, is its own rounding.
  const bool whole = std::fabs(x) < 0x1p52 && static_cast<double>(static_cast<std::int64_t>(x)) == x;
  const double r = whole ? x : truncate ? std::trunc(x) : std::nearbyint(x);
  if (!std::isfinite(r) || r < 0 || r > static_cast<double>(hi)) return false;
  out = static_cast<std::int64_t>(r);
  return true;
}

// ReadCSVScaled in line for a one-digit cell and for the short decimals the float
// reader reads in line too.
[[gnu::always_inline]] inline std::int64_t ScaledCell(TCells& cells, std::int64_t scale, bool truncate, std::int64_t hi, std::int64_t keep) {
  if (const std::string_view* p = cells.Here()) {
    const std::string_view c = *p;
    if (c.size() == 1 && c[0] >= '0' && c[0] <= '9' && (c[0] - '0') * scale <= hi) {
      cells.Skip();
      return (c[0] - '0') * scale;
    }
    double v = 0;
    std::int64_t r = 0;
    if (CSVShortDecimal(c, cells.Format().csvFormatSettings.DecimalSeparator, v) &&
        ScaleInto(v, static_cast<double>(scale), truncate, hi, r)) {
      cells.Skip();
      return r;
    }
  }
  return cells.Via([&](TCSVFormat& f) { return ReadCSVScaled(f, static_cast<double>(scale), truncate, hi, keep); });
}


// Protocols whose down address is kept as text: Modbus, SPA-Bus and DALI masters, and
// the unbalanced and balanced IEC 60870-5-101 masters.
bool DownAddressAsText(std::uint8_t proto, std::int32_t sub) {
  return proto == 3 || proto == 11 || proto == 37 || (proto == 1 && (sub == 1 || sub == 2));
}

std::string DownSubTypeText(const Objekt& o) {
  if (o.canHaveProfileSubtype({otDI, otAI, otCN})) return o.profile;
  const std::string t = o.setObjectSubTypeDownFromNrToStr();
  if (t.empty()) return "0";
  if (t == "FB") return "I-FB";
  return t;
}

enum class TDeadBand2 { High, Zero, HighReadAsNoZero };

TDeadBand2 DeadBand2Kind(const TGWSetupData& doc, std::int32_t version) {
  if (!doc.product()->DB2isZeroDB() || version < 46) return TDeadBand2::High;
  const TForm_SetupVer kind = doc.gwVersion2();
  if ((kind == svVUV || kind == svHLG) && version < 60) return TDeadBand2::HighReadAsNoZero;
  return TDeadBand2::Zero;
}

[[gnu::always_inline]] inline void ReadDownAddress(TCells& c, Objekt& o, std::uint8_t proto, std::int32_t sub) {
  const std::int32_t cell = c.Pos();
  if (proto == 1 || proto == 3 || proto == 11 || proto == 37) {
    // The model takes the text as a string of its own.
    const std::string text(Text(c));
    if (!o.SetobjectAddrDownStr(text)) {
      std::string why = o.DownAddrPartsWarning(text);
      if (why.starts_with("WARNING: ")) why.erase(0, 9);
      c.Sync().ReportCellError(why.empty() ? std::string("Illegal Down Address") : why, cell);
    } else if (Objekt::MaxDownAddressCountFor(o.objectType(), proto, sub) > 1) {
      // The model lowers each part of a multi-address text to the device's limit.
      const std::uint32_t limit = o.DownAddressLimit();
      for (const std::string& part : SplitString(text, "/")) {
        std::int64_t v = 0;
        if (TryStrToInt64(part, v) && v > static_cast<std::int64_t>(limit)) {
          c.Sync().ReportCellError(std::string(kOutOfRange) + " (down address above " + std::to_string(limit) + ")",
                                   cell);
          break;
        }
      }
    }
  } else {
    const std::uint32_t v = DWordCell(c, o.objectAddrDown());
    o.SetobjectAddrDown(v);
    o.SetobjectAddrDownStrNr(v);
  }
  if (proto == 13) {
    o.SetobjectAddrDown(static_cast<std::uint32_t>(o.id() + 1));
  } else if (proto == 1 && sub == 3) {
    o.SetobjectAddrDown(o.GetobjectAddrDownIEC103());
  }
}

void AddObjectCaptions(TCSVFormat& f, bool qb5, bool vuv, bool opc) {
  f.ClearRow();
  for (const char* c : {"Nr", "ObjTyp", "ObjSubTypUp", "ObjSubTypDn", "FnCode", "ICode", "Index", "ObjAddrDwn", "Invert"})
    f.AddCaption(c);
  f.AddCaption("noFlags", 6);
  for (const char* c : {"ObjAddrUp", "DB1", "DB2", "RawMax", "RawMin", "ScaleMax", "ScaleMin", "ForbbPorts", "Comment",
                        "CritMin/OnEv", "CritMax/OffEv"})
    f.AddCaption(c);
  f.AddCaption("MedEv", 47);
  f.AddCaption("ErrorEv", 47);
  f.AddCaption("IFR", 49);
  f.AddCaption("callingForbidden");
  f.AddCaption("channelNr", 2);
  f.AddCaption("analogGroup", 3);
  f.AddCaption("61850 Down", 4);
  f.AddCaption("Time", 51);
  f.AddCaption("RegStep", 51);
  f.AddCaption("OPCID", 54);
  if (vuv) AddCSVSLCaptions(f, true);
  if (!qb5) {
    f.AddCaption("NoCsvLog", 61);
    f.AddCaption("NoMainLog", 61);
    f.AddCaption("GIOff", 61);
    f.AddCaption("FilterChange", 64);
    f.AddCaption("ObjName", 71);
  }
  if (opc) AddCSVSLCaptions(f, true);
}

void AddObjectRow(TCSVFormat& f, Device& dev, Objekt& o, std::int32_t nr, bool qb5, bool vuv, bool opc) {
  const std::uint8_t proto = dev.Protocol();
  const std::int32_t sub = dev.ProtocolSubVersionNr();
  f.ClearRow();
  f.AddInt(nr);
  f.AddString(o.ioTypeS());
  f.AddString(qb5 ? o.setObjectSubTypeUpFromNrToStr() : o.setObjectSubTypeUpFromNrToStrFirstHalf());
  f.AddString(CSVOneLine(DownSubTypeText(o)));
  f.AddInt(o.fnCode);
  f.AddInt(o.infoCode);
  f.AddInt(o.index);
  // The saved configuration holds the IEC 60870-5-103 form, as the device takes it.
  if (proto == 1 && sub == 3) o.SetobjectAddrDown(o.GetobjectAddrDownIEC103());
  if (DownAddressAsText(proto, sub))
    f.AddString(o.objectAddrDownStr());
  else
    f.AddInt(o.objectAddrDown());
  f.AddInt(o.invertResult);
  f.AddInt(o.noFlags, 6);
  AddCSVAnalogCells(f, o);
  AddCSVComment(f, o.Comment());
  if (proto == 11 && f.SaveCSVVersion >= 47) {
    f.AddString(o.onEvNrStr());
    f.AddString(o.offEvNrStr());
  } else {
    f.AddFloat(o.critMin / 2.0);
    f.AddFloat(o.critMax / 2.0);
  }
  f.AddString(o.medEvNrStr(), 47);
  f.AddString(o.errEvNrStr(), 47);
  f.AddInt(o.ifr(), 49);
  f.AddInt(o.callingforbidden);
  f.AddInt(o.channelNr, 2);
  f.AddInt(o.analogGroup, 3);
  f.AddString(CSVOneLine(o.S61850()), 4);
  f.AddInt(o.wtime, 51);
  f.AddInt(o.steppoint, 51);
  f.AddInt(vuv || opc ? o.IoOpcId() : 0, 54);
  if (vuv) AddCSVSLCells(f, o, true);
  if (!qb5) {
    f.AddBool(o.noCsvLog, 61);
    f.AddBool(o.noMainLog, 61);
    f.AddBool(o.GIOff, 61);
    f.AddBool(o.FilterChange, 64);
    f.AddString(CSVOneLine(o.AddrName()), 71);
  }
  if (opc) AddCSVSLCells(f, o, true);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Shared cells

bool CSVRangeCellReadable(std::string_view text) {
  return CSVRangeCellReadable(text, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
}

bool CSVRangeCellReadable(std::string_view text, std::int32_t lo, std::int32_t hi) {
  if (text.size() == 3 && (text[0] | 0x20) == 'a' && (text[1] | 0x20) == 'l' && (text[2] | 0x20) == 'l') return true;
  auto number = [lo, hi](std::string_view s) {
    std::int32_t v = 0;
    return TryStrToInt(s, v) && v >= lo && v <= hi;
  };
  auto ordered = [](std::string_view a, std::string_view b) {
    std::int32_t x = 0, y = 0;
    return TryStrToInt(a, x) && TryStrToInt(b, y) && x <= y;
  };
  std::size_t i = 0;
  while (i <= text.size()) {
    std::size_t end = i;
    while (end < text.size() && text[end] != ',' && text[end] != '+') ++end;
    const std::string_view item = text.substr(i, end - i);
    i = end + 1;
    if (item.empty() || number(item)) continue;
    const std::size_t p = item.find("..");
    if (p == std::string_view::npos || !number(item.substr(0, p)) || !number(item.substr(p + 2)) ||
        !ordered(item.substr(0, p), item.substr(p + 2)))
      return false;
  }
  return true;
}

void AddCSVComment(TCSVFormat& f, std::string_view comment, std::int32_t fromVersion) {
  if (f.SaveCSVVersion < fromVersion) return;
  const std::string line = CSVOneLine(comment);
  if (line.size() <= kCommentLimit || Utf16Length(line) <= kCommentLimit) {
    f.AddString(line, fromVersion);
    return;
  }
  const std::string cut = CSVCutChars(line, kCommentLimit);
  f.ReportWarning("Comment cut to 100 characters on saving: \"" + cut + "\" (it went on \"" +
                  CSVCutChars(std::string_view(line).substr(cut.size()), 20) + "...\")");
  f.AddString(cut, fromVersion);
}

std::string CSVOneLine(std::string_view text) {
  std::size_t k = 0;
  while (k < text.size() && text[k] != '\r' && text[k] != '\n' && text[k] != '\0') ++k;
  if (k == text.size()) return std::string(text);
  std::string r;
  r.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      r += ' ';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n' || c == '\0') {
      r += ' ';
    } else {
      r += c;
    }
  }
  return r;
}

bool ReadCSVIntIn(TCSVFormat& f, std::int64_t lo, std::int64_t hi, std::int64_t& value) {
  const std::int32_t i = f.CurRowPos++;
  if (!CellExists(f, i)) {
    f.ReportCellError("Missing Number", i);
    value = 0;
    return true;
  }
  std::int64_t v = 0;
  const std::string_view cell = f.csvCells[static_cast<std::size_t>(i)];
  if (!TryStrToInt64(cell, v)) {
    f.ReportCellError("Illegal Number", i);
    value = 0;
    return true;
  }
  if (v < lo || v > hi) {
    f.ReportCellError(std::string(kOutOfRange), i);
    return false;
  }
  value = v;
  return true;
}

std::uint8_t ReadCSVByte(TCSVFormat& f, std::uint8_t keep) {
  TCells c(f);
  return ByteCell(c, keep);
}

std::uint16_t ReadCSVWord(TCSVFormat& f, std::uint16_t keep) {
  TCells c(f);
  return WordCell(c, keep);
}

std::uint32_t ReadCSVDWord(TCSVFormat& f, std::uint32_t keep) {
  TCells c(f);
  return DWordCell(c, keep);
}

float ReadCSVSingle(TCSVFormat& f, float keep) {
  const double v = f.ReadFloat();
  if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
    f.ReportCellError(std::string(kOutOfRange), LastCell(f));
    return keep;
  }
  return static_cast<float>(v);
}

std::int64_t ReadCSVScaled(TCSVFormat& f, double scale, bool truncate, std::int64_t hi, std::int64_t keep) {
  std::int64_t r = 0;
  if (ScaleInto(f.ReadFloat(), scale, truncate, hi, r)) return r;
  f.ReportCellError(std::string(kOutOfRange), LastCell(f));
  return keep;
}

namespace {

[[gnu::always_inline]] inline void CommentCell(TCells& c, Objekt& obj) {
  const std::string_view text = Text(c);
  // A UTF-8 text has no more UTF-16 units than bytes: a short one needs no count.
  if (text.size() > kCommentLimit && Utf16Length(text) > kCommentLimit) {
    std::u16string u = Utf8ToUtf16(text);
    u.resize(kCommentLimit);
    // Never half a surrogate pair.
    if (!u.empty() && u.back() >= 0xD800 && u.back() <= 0xDBFF) u.pop_back();
    obj.SetComment(Utf16ToUtf8(u));
    TCSVFormat& f = c.Sync();
    f.ReportCellWarning("Comment cut to 100 characters", LastCell(f));
    return;
  }
  obj.SetComment(text);
}

[[gnu::always_inline]] inline void DeadBand2Cell(TCells& c, Objekt& obj) {
  TCSVFormat& f = c.Format();
  switch (DeadBand2Kind(*f.GWSetup(), f.confFileVer())) {
    case TDeadBand2::Zero:
      obj.ZeroDeadBand = static_cast<std::uint16_t>(ScaledCell(c, 100, false, 65535, obj.ZeroDeadBand));
      break;
    case TDeadBand2::HighReadAsNoZero:
      c.Via([](TCSVFormat& g) { return g.ReadFloat(); });
      obj.ZeroDeadBand = 0;
      break;
    case TDeadBand2::High:
      obj.HighDeadBand = static_cast<std::uint8_t>(ScaledCell(c, 2, false, 255, obj.HighDeadBand));
      break;
  }
}

[[gnu::always_inline]] inline void ForbiddenPortsCell(TCells& c, Objekt& obj) {
  TCSVFormat& f = c.Format();
  if (f.confFileVer() < 35) {
    std::int64_t v = 0;
    if (!c.Via([&](TCSVFormat& g) { return ReadCSVIntIn(g, 0, 65535, v); })) return;
    // The binary layout is that of the product the file was written for.
    TForm_SetupVer kind = f.saveType().baseForm();
    if (kind == svQBM) kind = svQBMC;
    obj.SetforbiddenPort_conf(kind, static_cast<std::uint16_t>(v));
  } else {
    const std::string_view text = Text(c);
    // "None", what an object without forbidden ports has, holds no item: it reads as
    // an empty text.
    if (text == "None") {
      obj.forbiddenPorts2().Clear();
      return;
    }
    // Without a "+" and an "a" the text is read as it stands: Setplusform would change
    // nothing in it and find no "all".
    bool plain = true;
    for (char ch : text) plain = plain && ch != '+' && ch != 'a' && ch != 'A';
    TIntegerRangeForbiddenPorts& ports = obj.forbiddenPorts2();
    if (plain)
      ports.SetrangeString(text);
    else
      ports.Setplusform(text);
    // A port the range cannot hold would be left out: forbidden nowhere, sent everywhere.
    // 0 is no port (the old words' empty value).
    if (!CSVRangeCellReadable(text, std::min(ports.minAddVal(), 0), ports.maxAddVal())) {
      TCSVFormat& g = c.Sync();
      g.ReportCellError("Illegal Range", LastCell(g));
    }
  }
}

[[gnu::always_inline]] inline void AnalogCells(TCells& c, Objekt& o) {
  o.SetobjectAddrUp(DWordCell(c, o.AddrUpHolder().objectAddrUp()));
  o.MidDeadBand = static_cast<std::uint16_t>(ScaledCell(c, 100, false, 65535, o.MidDeadBand));
  DeadBand2Cell(c, o);
  o.LowMax = SingleCell(c, o.LowMax);
  o.LowMin = SingleCell(c, o.LowMin);
  o.HiMax = SingleCell(c, o.HiMax);
  o.HiMin = SingleCell(c, o.HiMin);
  ForbiddenPortsCell(c, o);
}

[[gnu::always_inline]] inline void FilterChangeAndNameCells(TCells& c, Objekt& o, bool qb5) {
  const std::int32_t ver = c.Format().confFileVer();
  if (ver < 64 || qb5)
    o.FilterChange = true;
  else
    o.FilterChange = BoolCell(c);
  if (ver <= 70 || qb5)
    o.SetAddrName("");
  else
    o.SetAddrName(Text(c));
}

}  // namespace

void ReadCSVComment(TCSVFormat& f, Objekt& obj) {
  TCells c(f);
  CommentCell(c, obj);
}

void AddCSVDeadBand2(TCSVFormat& f, const Objekt& obj) {
  if (DeadBand2Kind(*f.GWSetup(), f.SaveCSVVersion) == TDeadBand2::Zero)
    f.AddFloat(obj.ZeroDeadBand / 100.0);
  else
    f.AddFloat(obj.HighDeadBand / 2.0);
}

void ReadCSVDeadBand2(TCSVFormat& f, Objekt& obj) {
  TCells c(f);
  DeadBand2Cell(c, obj);
}

void AddCSVForbiddenPorts(TCSVFormat& f, const Objekt& obj) {
  if (f.SaveCSVVersion < 35)
    f.AddInt(obj.forbiddenPorts());
  else
    f.AddString(obj.forbiddenPorts2().plusform());
}

void ReadCSVForbiddenPorts(TCSVFormat& f, Objekt& obj) {
  TCells c(f);
  ForbiddenPortsCell(c, obj);
}

void AddCSVAnalogCells(TCSVFormat& f, const Objekt& o) {
  f.AddInt(o.objectAddrUp());
  f.AddFloat(o.MidDeadBand / 100.0);
  AddCSVDeadBand2(f, o);
  f.AddFloat(o.LowMax);
  f.AddFloat(o.LowMin);
  f.AddFloat(o.HiMax);
  f.AddFloat(o.HiMin);
  AddCSVForbiddenPorts(f, o);
}

void ReadCSVAnalogCells(TCSVFormat& f, Objekt& o) {
  TCells c(f);
  AnalogCells(c, o);
}

void ReadCSVFilterChangeAndName(TCSVFormat& f, Objekt& o, bool qb5) {
  TCells c(f);
  FilterChangeAndNameCells(c, o, qb5);
}

// ---------------------------------------------------------------------------------------
// The street-light column group

void AddCSVSLCaptions(TCSVFormat& f, bool inside) {
  const std::int32_t v = inside ? 55 : 0;
  for (const char* c : {"Nr", "Feeder", "Pos", "BType", "FType", "BrowseName", "NodeID"}) f.AddCaption(c, v);
  if (!inside) f.AddCaption("Obj.addr^");
  f.AddCaption("Name", inside ? 54 : 0);
  for (const char* c : {"Off", "On", "Used", "AlarmMin", "AlarmMax", "AlarmCheck", "FeedbackID", "Unit", "PeriodicSave"})
    f.AddCaption(c, v);
}

void AddCSVSLCells(TCSVFormat& f, const Objekt& o, bool inside) {
  const std::int32_t v = inside ? 55 : 0;
  f.AddInt(o.SlID, v);
  f.AddInt(o.Feeder, v);
  f.AddInt(o.Position, v);
  f.AddInt(static_cast<std::int32_t>(o.BaseType()), v);
  f.AddInt(o.FType, v);
  f.AddString(CSVOneLine(o.BrowseName), v);
  f.AddInt(o.NodeID, v);
  if (!inside) f.AddInt(o.objectAddrUp());
  AddCSVComment(f, o.Comment(), inside ? 54 : 0);
  f.AddString(CSVOneLine(o.OffState), v);
  f.AddString(CSVOneLine(o.OnState), v);
  f.AddBool(o.Used, v);
  f.AddInt(o.AlarmMin, v);
  f.AddInt(o.AlarmMax, v);
  f.AddString(CSVOneLine(o.AlarmCheck), v);
  f.AddInt(o.FeedbackID, v);
  f.AddString(CSVOneLine(o.UnitStr), v);
  f.AddBool(o.PeriodicSave, v);
}

void ReadCSVSLCells(TCSVFormat& f, Objekt& o, bool withAddr) {
  if (f.confFileVer() <= 54) return;
  TCells c(f);
  o.SlID = IntCell(c);
  o.Feeder = IntCell(c);
  o.Position = IntCell(c);
  IntCell(c);  // the base type follows from the object's type
  o.FType = ByteCell(c, o.FType);
  o.BrowseName.assign(Text(c));
  o.NodeID = IntCell(c);
  if (withAddr) Text(c);  // the up address that found the object
  Text(c);                // the name is the object's comment
  o.OffState.assign(Text(c));
  o.OnState.assign(Text(c));
  o.Used = BoolCell(c);
  o.AlarmMin = IntCell(c);
  o.AlarmMax = IntCell(c);
  o.AlarmCheck.assign(Text(c));
  o.FeedbackID = IntCell(c);
  o.UnitStr.assign(Text(c));
  o.PeriodicSave = BoolCell(c);
}

// ---------------------------------------------------------------------------------------
// "#Object Configuration"

void WriteCSVObjectSection(TCSVFormat& f, TStrings& out, const TCSVWriteContext&) {
  TGWSetupData* doc = f.GWSetup();
  if (!doc) return;
  doc->setObject61850DownAdresses();
  f.FOPCForElectric = doc->CanSaveOPCElectric();
  const TForm_SetupVer kind = doc->gwVersion2();
  const bool qb5 = kind == svQB5, vuv = kind == svVUV, opc = f.FOPCForElectric;
  out.push_back("#Object Configuration");
  AddObjectCaptions(f, qb5, vuv, opc);
  f.WriteCaptionLine(out);
  for (std::int32_t d = 0; d < doc->DeviceCount(); ++d) {
    Device* dev = doc->GetDevF(d);
    if (!dev || dev->objectCount() == 0) continue;
    if (d > 0) out.push_back("#nextDeviceObjects " + std::to_string(d + 1));
    for (std::int32_t j = 0; j < dev->objectCount(); ++j) {
      AddObjectRow(f, *dev, *dev->ObjectList().Items(j), j + 1, qb5, vuv, opc);
      f.WriteRow(out);
    }
  }
}

void ReadCSVObjectRow(TCSVFormat& f, Objekt& o) {
  TGWSetupData& doc = *f.GWSetup();
  Device* dev = o.OwnerDevice();
  const std::uint8_t proto = dev ? dev->Protocol() : 22;
  // The sub-version matters only to the IEC 60870-5 and SPA-Bus masters' addresses.
  const std::int32_t sub = dev && (proto == 1 || proto == 11) ? dev->ProtocolSubVersionNr() : 99;
  const std::int32_t ver = f.confFileVer();
  const TForm_SetupVer kind = doc.gwVersion2();
  const bool qb5 = kind == svQB5;

  TCells c(f);
  IntCell(c);  // the number follows from the row's place
  // A text that names no type or sub-type is read as the first one: said, as it changes the object.
  const std::int32_t typeCell = c.Pos();
  const std::string_view typeText = Text(c);
  const std::optional<std::uint8_t> type = TypeFromName(typeText);
  o.SetobjectType(type.value_or(otDI));
  if (!type)
    c.Sync().ReportCellWarning("Unknown object type \"" + std::string(typeText) + "\": read as DI", typeCell);
  const std::int32_t subCell = c.Pos();
  const std::string_view subText = Text(c);
  o.setSubTypeUpFromStrToNr(subText);
  if (type && (o.objectType() == otDI || o.objectType() == otAI || o.objectType() == otAO) && !subText.empty() &&
      o.SubTypeUp() == 0 && !NamesFirstUpSubType(o, subText))
    c.Sync().ReportCellWarning("Unknown object sub-type \"" + std::string(subText) + "\": read as " +
                                   o.setObjectSubTypeUpFromNrToStrFirstHalf(),
                               subCell);
  o.setSubTypedownFromStrToNr(Text(c), proto);
  o.fnCode = ByteCell(c, o.fnCode);
  o.infoCode = ByteCell(c, o.infoCode);
  o.index = ByteCell(c, o.index);
  if (o.index == 0) o.index = 1;
  ReadDownAddress(c, o, proto, sub);
  const std::int32_t invert = IntCell(c);
  if (invert < 0 || invert > 1) {
    o.invertResult = 0;
    c.Sync().ReportError("Device " + std::to_string(f.p_i + 1) + " Object " + std::to_string(o.id() + 1) +
                         " InvertResult parameter out of range, please check it.");
  } else {
    o.invertResult = static_cast<std::uint8_t>(invert);
  }
  if (ver >= 6) o.noFlags = ByteCell(c, o.noFlags);
  AnalogCells(c, o);
  CommentCell(c, o);
  if (proto == 11 && ver >= 47) {
    o.SetonEvNrStr(Text(c));
    o.SetoffEvNrStr(Text(c));
  } else {
    o.critMin = static_cast<std::uint8_t>(ScaledCell(c, 2, true, 255, o.critMin));
    o.critMax = static_cast<std::uint8_t>(ScaledCell(c, 2, true, 255, o.critMax));
  }
  if (ver >= 47) {
    o.SetmedEvNrStr(Text(c));
    o.SeterrEvNrStr(Text(c));
  }
  if (ver >= 49) o.Setifr(ByteCell(c, o.ifr()));
  o.callingforbidden = ByteCell(c, o.callingforbidden);
  if (ver >= 2) o.channelNr = WordCell(c, o.channelNr);
  if (ver >= 3) o.analogGroup = ByteCell(c, o.analogGroup);
  if (ver >= 4) o.SetS61850(Text(c));
  if (ver >= 51) {
    std::int64_t w = 0;
    if (SmallSignedIn(c, -128, 127, w)) o.wtime = static_cast<std::int8_t>(w);
    o.steppoint = ByteCell(c, o.steppoint);
  }
  if (ver >= 54) o.SetIoOpcId(IntCell(c));
  if (kind == svVUV) {
    ReadCSVSLCells(c.Sync(), o, false);
    c.Resync();
  }
  if (ver <= 60 || qb5) {
    if (IsAIorCN(o)) o.noCsvLog = o.noMainLog = true;
  } else {
    o.noCsvLog = BoolCell(c);
    o.noMainLog = BoolCell(c);
    o.GIOff = BoolCell(c);
  }
  FilterChangeAndNameCells(c, o, qb5);
  if (f.FOPCForElectric && ver >= 73) {
    ReadCSVSLCells(c.Sync(), o, false);
    c.Resync();
  }
}

// ---------------------------------------------------------------------------------------
// "#SLOBJECTS"

void WriteCSVSLObjectSection(TCSVFormat& f, TStrings& out, const TCSVWriteContext&) {
  TGWSetupData* doc = f.GWSetup();
  if (!doc) return;
  f.FOPCForElectric = doc->CanSaveOPCElectric();
  if (!f.SectionWanted(55, doc->product()->hasSLCio() || f.FOPCForElectric)) return;
  out.push_back("#SLOBJECTS");
  f.ClearRow();
  AddCSVSLCaptions(f, false);
  f.WriteCaptionLine(out);
  for (Device* dev : *doc->DeviceList)
    for (Objekt* o : dev->ObjectList()) {
      if (dynamic_cast<const ObjektZRK*>(o)) continue;
      f.ClearRow();
      AddCSVSLCells(f, *o, false);
      f.WriteRow(out);
    }
  for (Objekt* o : doc->FormulaDev()->ObjectList()) {
    f.ClearRow();
    AddCSVSLCells(f, *o, false);
    f.WriteRow(out);
  }
}

namespace {

bool IsBlankRow(std::string_view line) {
  for (char c : line)
    if (c != ';' && c != ',' && c != '\'') return false;
  return true;
}

// The data rows of the "#SLOBJECTS" section being read, counted at its first row (p_i
// counts the section's rows as they are read).
struct TSLSection {
  const TCSVFormat* owner = nullptr;
  std::int32_t rows = 0;
};

// The index of the current row within the section.
std::int32_t SLSectionRow(TCSVFormat& f, TSLSection& s) {
  const std::int32_t row = f.p_i++;
  if (row == 0 || s.owner != &f) {
    s.owner = &f;
    s.rows = 0;
    if (f.csvString)
      for (std::size_t i = static_cast<std::size_t>(f.confFileCurrentPos); i < f.csvString->size(); ++i) {
        const std::string& line = (*f.csvString)[i];
        if (line.starts_with("#")) break;
        if (!IsBlankRow(line)) ++s.rows;
      }
    s.rows += row;
  }
  return row;
}

}  // namespace

void ReadCSVSLObjectRow(TCSVFormat& f) {
  constexpr std::int32_t kAddrCell = 7;
  static TSLSection section;
  TGWSetupData& doc = *f.GWSetup();
  const std::int32_t row = SLSectionRow(f, section);
  std::int64_t addr = -1;
  Objekt* o = nullptr;
  if (!CellExists(f, kAddrCell) || !TryStrToInt64(f.csvCells[kAddrCell], addr) || addr < 0 || addr > 0xFFFFFFFFLL ||
      !doc.GetObjectByUpAddr(static_cast<std::uint32_t>(addr), o) || !o) {
    f.ReportCellError("ReadSLObj, object not found!", kAddrCell);
    return;
  }
  // Where the object rows carried their street-light cells, a row whose up address
  // several objects share would give the first of them every such row's cells. The
  // objects have theirs already; a formula's row (formulas follow the objects, in list
  // order) goes to the formula at its place when that one has the address.
  const bool carried = doc.gwVersion2() == svVUV || (f.FOPCForElectric && f.confFileVer() >= 73);
  if (carried && doc.GlobalUpAddrCounter->GetAddrCount(addr) > 1) {
    const std::int32_t k = row - (section.rows - doc.FormulaCount());
    ObjektFrm* frm = k >= 0 ? doc.GetFrmObjX(k) : nullptr;
    if (!frm || frm->objectAddrUp() != static_cast<std::uint32_t>(addr)) return;
    o = frm;
  }
  ReadCSVSLCells(f, *o, true);
}

}  // namespace gw
