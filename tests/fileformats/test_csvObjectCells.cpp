// The object row's cell readers against the format's general readers, and the case-blind
// texts of object types and up sub-types.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <optional>
#include <memory>
#include <limits>
#include <map>
#include <cstdlib>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "csv_fixture.h"
#include "csv_objects_fixture.h"
#include "setup_CSVFileFormat_cells.h"
#include "setup_CSVFileFormat_objects.h"
#include "setup_IntegerRangeFP.h"
#include "setup_typeDefs.h"

namespace gw::test {
namespace {

struct TRead {
  double value = 0;
  std::int32_t pos = 0;
  std::vector<std::string> messages;
};

// One cell read by the given reader from a row holding only it (or nothing).
template <class R>
TRead ReadOne(const char* cell, char decimal, R reader) {
  // One document for every read: making one costs far more than the read.
  static CSVFixture x;
  x.m.lines.clear();
  x.f.csvFormatSettings.DecimalSeparator = decimal;
  x.f.csvLine = cell ? cell : "";
  x.f.csvCells.clear();
  if (cell) x.f.csvCells.push_back(x.f.csvLine);
  x.f.CurRowPos = 0;
  TRead r;
  r.value = reader(x.f);
  r.pos = x.f.CurRowPos;
  r.messages = x.m.lines;
  return r;
}

// A decimal cell as strtod reads it (the C locale, the file's separator turned into
// "."), in the forms the format's float reading takes: blanks around, a sign, digits with
// at most one separator, an exponent. No value when the form is another or the value is
// beyond a double; below the smallest one it is 0 or subnormal, as strtod gives it.
std::optional<double> StrtodReading(std::string_view cell, char decimal) {
  std::string sep(1, decimal);
  if (std::string("\\^$.|?*+()[]{}-").find(decimal) != std::string::npos) sep = "\\" + sep;
  // A separator that is a digit is read as a digit; a blank one is trimmed away first.
  const bool digitSep = decimal >= '0' && decimal <= '9';
  const std::string number = digitSep ? "\\d+" : "(\\d+(" + sep + "\\d*)?|" + sep + "\\d+)";
  // Built once per separator: the tests read many cells.
  static std::map<char, std::regex> forms;
  auto at = forms.find(decimal);
  if (at == forms.end())
    at = forms.emplace(decimal, std::regex("[\\x01- ]*[+-]?" + number + "([eE][+-]?\\d+)?[\\x01- ]*")).first;
  const std::string text(cell);
  if (!std::regex_match(text, at->second)) return std::nullopt;
  // A sign comes first, so a separator that is a sign character is one only after it.
  std::string t;
  const std::size_t lead = text.find_first_not_of("\x01\x02\x03\x04\x05\x06\x07\x08\t\n\x0b\x0c\r\x0e\x0f\x10"
                                                  "\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f ");
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool sign = i == lead && (text[i] == '+' || text[i] == '-');
    t += text[i] == decimal && !digitSep && !sign ? '.' : text[i];
  }
  errno = 0;
  const double v = std::strtod(t.c_str(), nullptr);
  if (std::isinf(v)) return std::nullopt;
  return v;
}

// Object rows through the object reader itself, each with one cell of interest, the
// others plain: the in-line paths the rows take are those read.
struct TObjectRowReader {
  std::unique_ptr<TObjRoundTrip> rt;
  std::int32_t reads = 0;
  // The fields of interest of the object a row gave, and the kinds of its messages.
  struct TGot {
    double lowMax = 0, midDeadBand = 0, critMin = 0;
    std::vector<std::string> messages;
  };
  TGot defaults;

  TObjectRowReader() {
    Fresh();
    // What a row of plain cells leaves: the values a refused cell keeps.
    defaults = Read(std::vector<std::string>(36, "0"), '.');
  }
  void Fresh() {
    rt = std::make_unique<TObjRoundTrip>("VU6", std::vector<TDevSpec>{{1, 4}});
    reads = 0;
  }
  // cell k of an analog object's row holds text.
  TGot Read(std::size_t k, std::string_view text, char decimal) {
    std::vector<std::string> cells(36, "0");
    cells[k] = std::string(text);
    return Read(cells, decimal);
  }
  TGot Read(std::vector<std::string> cells, char decimal) {
    if (++reads > 2000) Fresh();
    cells[1] = "AI";
    cells[2] = "NR";
    cells[17] = "None";
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? ";'" : "'") + cells[i];
    TCSVFormat& f = rt->b.f;
    Device* dev = rt->b.doc->GetDevF(0);
    Objekt* o = rt->b.doc->AddObjectsPS(dev, nullptr, -1, 1);
    rt->b.m.lines.clear();
    f.SetconfFileVer(TCSVFormat::CurrentCSVVersion);
    f.csvFormatSettings.DecimalSeparator = decimal;
    f.confFileCurrentPos = 3;
    SplitCSVLine(line, ';', true, f.csvLine, f.csvUnquoted, f.csvCells);
    f.CurRowPos = 0;
    ReadCSVObjectRow(f, *o);
    TGot g;
    g.lowMax = o->LowMax;
    g.midDeadBand = o->MidDeadBand;
    g.critMin = o->critMin;
    for (const std::string& m : rt->b.m.lines) g.messages.push_back(m.substr(0, m.find(" on line ")));
    dev->RemoveObjects(dev->objectCount() - 1, 1, 0);
    return g;
  }
};

TObjectRowReader& RowReader() {
  static TObjectRowReader r;
  return r;
}

constexpr std::size_t kDeadBandCell = 11;  // scaled by 100, rounded, 0..65535
constexpr std::size_t kRawMaxCell = 13;    // single precision
constexpr std::size_t kCritMinCell = 19;   // scaled by 2, truncated, 0..255

// A float cell of an object row, the single-precision fields, against strtod.
void ExpectFloatCellAsStrtod(const char* cell, char decimal) {
  SCOPED_TRACE(std::string("cell \"") + cell + "\" separator " + decimal);
  TObjectRowReader& r = RowReader();
  const TObjectRowReader::TGot got = r.Read(kRawMaxCell, cell, decimal);
  const std::optional<double> want = StrtodReading(cell, decimal);
  if (!want) {
    // No value: reported, the field 0.
    EXPECT_EQ(got.messages, std::vector<std::string>{"101 Illegal Floating Point Value"});
    EXPECT_EQ(got.lowMax, 0.0);
  } else if (std::fabs(*want) > static_cast<double>(std::numeric_limits<float>::max())) {
    EXPECT_EQ(got.messages, std::vector<std::string>{"101 Number out of range"});
    EXPECT_EQ(got.lowMax, r.defaults.lowMax);
  } else {
    EXPECT_EQ(got.messages, std::vector<std::string>{});
    const double narrowed = static_cast<float>(*want);
    // Bit for bit: the sign of a zero counts too.
    EXPECT_EQ(std::memcmp(&got.lowMax, &narrowed, sizeof(double)), 0) << got.lowMax << " vs " << narrowed;
  }
}

TEST(CSVObjectCells, FloatCellsReadAsStrtodReadsThem) {
  const char* cells[] = {"",          "0",          "7",           "00",     "32.5",
                         "0.01",   "655.35",    "1.",         ".5",          "-0",     "-32.5",
                         "+1",     " 1",        "1 ",         "1e3",         "1,5",    "1.2.3",
                         "abc",    "0.1000000", "123456789012345", "1234567890123456", "0.000000000000001",
                         "9999999999999.99", "1234567.891", "12345678901234567", "1e-400", "-1e-400",
                         "1e39", "-3.5e38", "3.4028235e38", "1e400", "1e-45", "."};
  for (const char* c : cells)
    for (char decimal : {'.', ','}) ExpectFloatCellAsStrtod(c, decimal);
}

TEST(CSVObjectCells, RandomDecimalCellsReadAsStrtodReadsThem) {
  std::mt19937 rng(1535);
  std::uniform_int_distribution<int> len(1, 17), digit(0, 9), pick(0, 15);
  for (int n = 0; n < 3000; ++n) {
    std::string cell;
    const int l = len(rng);
    for (int i = 0; i < l; ++i) {
      const int p = pick(rng);
      cell += p == 0 ? '.' : p == 1 ? ',' : static_cast<char>('0' + digit(rng));
    }
    ExpectFloatCellAsStrtod(cell.c_str(), n % 2 ? '.' : ',');
  }
}

// The short-decimal reading the float reader and the scaled cells take first: when it
// takes a text, its value is strtod's, bit for bit; it takes every plain decimal of up
// to fifteen digits.
TEST(CSVObjectCells, ShortDecimalsReadAsStrtodReadsThem) {
  std::mt19937 rng(4711);
  const std::string alphabet = "0123456789012345678901234567890123456789..,,-+ e\x80\xA0";
  std::uniform_int_distribution<std::size_t> len(0, 19), pick(0, alphabet.size() - 1);
  const char separators[] = {'.', ',', '-', '5', ' ', '\xA0'};
  for (int n = 0; n < 60000; ++n) {
    std::string cell;
    const std::size_t l = len(rng);
    for (std::size_t i = 0; i < l; ++i) cell += alphabet[pick(rng)];
    const char sep = separators[static_cast<std::size_t>(n) % std::size(separators)];
    double got = -7;
    const bool g = CSVShortDecimal(cell, sep, got);
    std::size_t digits = 0;
    for (const char c : cell) digits += c >= '0' && c <= '9';
    const bool blankSep = static_cast<unsigned char>(sep) <= ' ';
    const bool digitSep = sep >= '0' && sep <= '9';
    static std::map<char, std::regex> forms;
    auto at = forms.find(sep);
    if (at == forms.end()) {
      const std::string sepPattern = sep == '.' ? "\\." : sep == '-' ? "\\-" : std::string(1, sep);
      at = forms.emplace(sep, std::regex(digitSep ? "[+-]?\\d+" : "[+-]?\\d*(" + sepPattern + ")?\\d*")).first;
    }
    const bool shortForm = !blankSep && digits >= 1 && digits <= 15 && std::regex_match(cell, at->second);
    ASSERT_EQ(g, shortForm) << '"' << cell << "\" separator " << sep;
    if (!g) continue;
    const std::optional<double> want = StrtodReading(cell, sep);
    ASSERT_TRUE(want.has_value()) << cell;
    EXPECT_EQ(std::memcmp(&got, &*want, sizeof(double)), 0) << '"' << cell << "\" " << got << " vs " << *want;
  }
}

// The scaled cells of an object row (dead band: times 100, rounded; critical minimum:
// times 2, truncated), through the row reader and its in-line paths, against strtod's
// value scaled and rounded as the field stores it.
TEST(CSVObjectCells, ScaledCellsRoundAsStrtodsValueScaled) {
  std::vector<std::string> cells = {"0",      "1",     "32.5", "32.25", "0.005", "0.015", "2.5", "127.5", "128",
                                    "655.35", "655.36", "-0",  "-0.2",  "-1",    "1e2",   "x",   "1.23456789012345",
                                    "0.125",  "0.135", "9",    "1e-400", "127.9", "0.00499999999", "655.355"};
  std::mt19937 rng(99);
  for (int n = 0; n < 400; ++n) {
    std::string c = std::to_string(rng() % 70000);
    if (n % 2) c += "." + std::to_string(rng() % 1000);
    cells.push_back(n % 3 ? std::to_string(std::stod(c) / 100) : c);
  }
  for (const std::string& c : cells) {
    SCOPED_TRACE(c);
    TObjectRowReader& r = RowReader();
    const std::optional<double> v = StrtodReading(c, '.');
    const auto expect = [&](std::size_t cell, double scale, bool truncate, double hi, double kept, auto field) {
      const TObjectRowReader::TGot got = r.Read(cell, c, '.');
      if (!v) {
        EXPECT_EQ(got.messages, std::vector<std::string>{"101 Illegal Floating Point Value"});
        return;
      }
      const double x = *v * scale;
      const double want = truncate ? std::trunc(x) : std::nearbyint(x);
      if (want < 0 || want > hi) {
        EXPECT_EQ(got.messages, std::vector<std::string>{"101 Number out of range"});
        EXPECT_EQ(field(got), kept);
      } else {
        EXPECT_EQ(got.messages, std::vector<std::string>{});
        EXPECT_EQ(field(got), want);
      }
    };
    expect(kDeadBandCell, 100, false, 65535, r.defaults.midDeadBand,
           [](const TObjectRowReader::TGot& g) { return g.midDeadBand; });
    expect(kCritMinCell, 2, true, 255, r.defaults.critMin, [](const TObjectRowReader::TGot& g) { return g.critMin; });
  }
}

TEST(CSVObjectCells, IntegerCellsKeepTheirRangesAndMessages) {
  const struct {
    const char* cell;
    std::int64_t lo, hi;
    bool used;
    std::int64_t value;  // when used
    const char* message;  // the start of the one message, or none
  } cases[] = {
      {"0", 0, 255, true, 0, nullptr},
      {"255", 0, 255, true, 255, nullptr},
      {"007", 0, 255, true, 7, nullptr},
      {"256", 0, 255, false, 0, "Number out of range"},
      {"-1", -128, 127, true, -1, nullptr},
      {"-129", -128, 127, false, 0, "Number out of range"},
      {"4294967295", 0, 0xFFFFFFFFLL, true, 4294967295LL, nullptr},
      {"4294967296", 0, 0xFFFFFFFFLL, false, 0, "Number out of range"},
      {"999999999999999", 0, 0xFFFFFFFFLL, false, 0, "Number out of range"},
      {"-0", -128, 127, true, 0, nullptr},
      {"-5", 0, 255, false, 0, "Number out of range"},
      {"+3", 0, 255, true, 3, nullptr},
      {" 4", 0, 255, true, 4, nullptr},
      {"$1F", 0, 255, true, 31, nullptr},
      {"-", -128, 127, true, 0, "Illegal Number"},
      {"x", 0, 255, true, 0, "Illegal Number"},
      {"", 0, 255, true, 0, "Illegal Number"},
      {nullptr, 0, 255, true, 0, "Missing Number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell ? c.cell : "<missing>");
    std::int64_t v = 42;
    bool used = false;
    const TRead r = ReadOne(c.cell, '.', [&](TCSVFormat& f) {
      used = ReadCSVIntIn(f, c.lo, c.hi, v);
      return 0.0;
    });
    EXPECT_EQ(used, c.used);
    EXPECT_EQ(v, c.used ? c.value : 42);
    EXPECT_EQ(r.pos, 1);
    ASSERT_EQ(r.messages.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_NE(r.messages[0].find(c.message), std::string::npos) << r.messages[0];
    }
  }
}

TEST(CSVObjectCells, ForbiddenPortTextsReadAsTheirPlusForm) {
  // Each text once into a set that had ports, as an object copied from one would.
  for (const char* text : {"None", "none", "", "1+3", "2..5", "1+4..6+9", "All", "all", "ALL", "1,2", "x", "300"}) {
    SCOPED_TRACE(text);
    Objekt o(nullptr, false);
    o.forbiddenPorts2().Setplusform("7+8");
    TIntegerRangeForbiddenPorts want;
    want.SetminAddVal(o.forbiddenPorts2().minAddVal());
    want.SetmaxAddVal(o.forbiddenPorts2().maxAddVal());
    want.Setplusform("7+8");
    want.Setplusform(text);
    ReadOne(text, '.', [&](TCSVFormat& f) {
      f.SetconfFileVer(TCSVFormat::CurrentCSVVersion);
      ReadCSVForbiddenPorts(f, o);
      return 0.0;
    });
    const TIntegerRangeForbiddenPorts& got = o.forbiddenPorts2();
    EXPECT_EQ(got.rangeString(), want.rangeString());
    EXPECT_EQ(got.txt(), want.txt());
    EXPECT_EQ(got.Count(), want.Count());
    EXPECT_EQ(got.minv(), want.minv());
    EXPECT_EQ(got.maxv(), want.maxv());
  }
}

TEST(CSVObjectCells, ANumberDownAddressIsItsTextsAddress) {
  // Ports whose commands take one, two or three addresses and lower them to a limit.
  const std::vector<TDevSpec> devs = {{0, 0}, {1, 1}, {3, 0}, {11, 0}, {37, 0}, {1, 3}};
  CSVFixture x;
  BuildDevices(*x.doc, devs, false);
  x.doc->GetDevF(3)->ProtocolSubVersion().SetSubVerProto11(9);
  for (std::int32_t d = 0; d < static_cast<std::int32_t>(devs.size()); ++d)
    for (const std::uint8_t type : {otDO, otDI, otAO})
      for (const std::uint32_t v : {0U, 5U, 32768U, 1000000U, 16777216U, 4294967295U}) {
        SCOPED_TRACE("device " + std::to_string(d) + " type " + std::to_string(type) + " value " + std::to_string(v));
        Objekt* a = x.doc->AddObjectsPS(x.doc->GetDevF(d), nullptr, -1, 1);
        Objekt* b = x.doc->AddObjectsPS(x.doc->GetDevF(d), nullptr, -1, 1);
        for (Objekt* o : {a, b}) {
          o->SetobjectType(type);
          o->SetobjectAddrDownStr("7/8/9");
          o->SetobjectAddrDownStr("7/8");
        }
        a->SetobjectAddrDownStrNr(v);
        EXPECT_TRUE(b->SetobjectAddrDownStr(std::to_string(v)));
        EXPECT_EQ(a->objectAddrDown(), b->objectAddrDown());
        EXPECT_EQ(a->ModbusAddrDown(), b->ModbusAddrDown());
        EXPECT_EQ(a->onAddr(), b->onAddr());
        EXPECT_EQ(a->offAddr(), b->offAddr());
        EXPECT_EQ(a->execAddr(), b->execAddr());
        EXPECT_EQ(a->objectAddrDownStr(), b->objectAddrDownStr());
      }
  // A formula keeps the text.
  x.doc->AddFormulasPS(nullptr, -1, 1);
  ObjektFrm* frm = x.doc->GetFrmObjX(x.doc->FormulaCount() - 1);
  ASSERT_TRUE(frm);
  frm->SetobjectAddrDownStrNr(4711);
  EXPECT_EQ(frm->objectAddrDownStr(), "4711");
}

TEST(CSVObjectCells, UpSubTypeTextsAreCaseBlind) {
  const struct {
    std::uint8_t type;
    const char* text;
    std::uint8_t byte;
  } cases[] = {
      {otDI, "SN", 0},           {otDI, "DB", 1},          {otDI, "db", 0},
      {otDI, "double", 1},       {otDI, "Obj.Diag.", 2},   {otDI, "frm.diag", 3},
      {otDI, "FRM.DIA", 0},      {otAI, "FP", 1},          {otAI, "floating point", 1},
      {otAI, "Step Position", 2}, {otAI, "scaled", 3},     {otAI, "BS", 4},
      {otAO, "Scaled", 1},       {otAO, "FLOATING POINT", 2}, {otAO, "other", 0},
      {otAO, "FPWT", 6},         {otAI, "FP STime", 33},   {otDI, "DB NTime/LTime", 129},
      {otDO, "7", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Objekt o(nullptr, false);
    o.SetobjectType(c.type);
    o.SetobjectSubTypeUp(99);
    o.setSubTypeUpFromStrToNr(c.text);
    EXPECT_EQ(o.objectSubTypeUp(), c.byte);
  }
}

TEST(CSVObjectCells, EventNumberTexts) {
  const struct {
    const char* text;
    std::int32_t channel;
    std::uint8_t number;
  } cases[] = {{"7", -1, 7},      {"65", -1, 65},   {"07", -1, 7},    {"3-12", 3, 12},  {"255-1", 255, 1},
               {"123", -1, 65},   {"1-123", -1, 65}, {"-1", -1, 65},   {"", -1, 65},     {"a", -1, 65},
               {"1234-1", -1, 65}, {"1-", -1, 65},   {"1-2x", -1, 65}, {"12x", -1, 65},  {"1--2", -1, 65}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::int32_t channel = 9;
    std::uint8_t number = 9;
    Objekt::ParseEvNrStr(c.text, channel, number);
    EXPECT_EQ(channel, c.channel);
    EXPECT_EQ(number, c.number);
  }
}


TEST(CSVObjectCells, TypeNamesAreCaseBlindAndUnknownOnesAreInputs) {
  const struct {
    const char* text;
    std::uint8_t type;
  } cases[] = {{"DI", otDI}, {"AI", otAI}, {"CN", otCN}, {"TX", otTX},         {"ST", otST},
               {"DO", otDO}, {"AO", otAO}, {"DO_FN", otDO_FN}, {"DO_P139", otDO_P139}, {"ai", otAI},
               {"Do", otDO}, {"do_p139", otDO_P139}, {"tX", otTX}, {"DO_", otDI}, {"x", otDI}, {"", otDI}};
  TObjRoundTrip rt("VU6", {{22, 0}});
  Device* dev = rt.b.doc->GetDevF(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Objekt* o = rt.b.doc->AddObjectsPS(dev, nullptr, -1, 1);
    rt.b.f.SetconfFileVer(TCSVFormat::CurrentCSVVersion);
    SplitCSVLine(std::string("'1;'") + c.text + ";'0", ';', true, rt.b.f.csvLine, rt.b.f.csvUnquoted,
                 rt.b.f.csvCells);
    rt.b.f.CurRowPos = 0;
    ReadCSVObjectRow(rt.b.f, *o);
    EXPECT_EQ(o->objectType(), c.type);
  }
}

// The object reader's answer to damaged rows: every cell of the saved rows of two
// devices (one that keeps down addresses as text, one that keeps numbers) in turn replaced by a wrong,
// empty or edge value, and each row cut short after every cell, in files of two
// versions. What each read leaves in a fresh object, the position and the messages are
// digested; the figure is that of the reader before it walked the cells by a cursor,
// with the message a forbidden-ports cell of items no range reads now gives, and that of
// one naming a port the range cannot hold ("1+300", "-1", "65536").
std::uint64_t DamagedObjectRowsDigest() {
  TObjRoundTrip rt("VU6", {{1, 4}, {22, 0}});
  for (std::int32_t d = 0; d < 2; ++d) {
    Objekt* o = rt.Add(d, d ? otDI : otAI);
    FillCommon(*o);
    o->SetmedEvNrStr("2-33");
    o->SeterrEvNrStr("44");
  }
  rt.Save();
  // Each device's status object and the one added, a marker between the devices.
  std::vector<std::pair<std::int32_t, std::string>> rows;
  std::int32_t dev = 0;
  for (const std::string& line : rt.Section("#Object Configuration")) {
    if (line.starts_with("#nextDeviceObjects")) ++dev;
    if (!line.starts_with("#")) rows.emplace_back(dev, line);
  }
  EXPECT_EQ(rows.size(), 4u);
  const char* values[] = {"", "x", "-1", "-129", "256", "65536", "4294967296", "1.5", "32.25", "-0.5",
                          "1e39", "None", "1+300", "abc", "2", "DO", "NaN"};
  std::uint64_t h = 1469598103934665603ULL;
  const auto mix = [&](std::string_view text) {
    for (const unsigned char ch : text) h = (h ^ ch) * 1099511628211ULL;
    h = (h ^ 0xFF) * 1099511628211ULL;
  };
  TCSVFormat& f = rt.b.f;
  std::size_t reads = 0;
  const auto read = [&](std::int32_t d, const std::vector<std::string>& cells, std::int32_t version) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? ";'" : "'") + cells[i];
    Device* dev = rt.b.doc->GetDevF(d);
    Objekt* o = rt.b.doc->AddObjectsPS(dev, nullptr, -1, 1);
    rt.b.m.lines.clear();
    f.SetconfFileVer(version);
    f.confFileCurrentPos = 7;
    SplitCSVLine(line, ';', true, f.csvLine, f.csvUnquoted, f.csvCells);
    f.CurRowPos = 0;
    ReadCSVObjectRow(f, *o);
    mix(line);
    mix(std::to_string(f.CurRowPos));
    for (const auto& [k, v] : Fields(*o)) {
      mix(k);
      mix(v);
    }
    // The warnings on a type or sub-type text that names none came later: the figure is
    // that of the reads without them.
    for (const std::string& m : rt.b.m.lines)
      if (m.find("Unknown object type") == std::string::npos && m.find("Unknown object sub-type") == std::string::npos)
        mix(m);
    dev->RemoveObjects(dev->objectCount() - 1, 1, 0);
    ++reads;
  };
  for (const std::int32_t version : {TCSVFormat::CurrentCSVVersion, 50})
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const std::vector<std::string> cells = Cells(rows[r].second);
      const std::int32_t d = rows[r].first;
      for (std::size_t k = 0; k < cells.size(); ++k) {
        for (const char* v : values) {
          std::vector<std::string> bad = cells;
          bad[k] = v;
          read(d, bad, version);
        }
        read(d, std::vector<std::string>(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(k)), version);
      }
      std::vector<std::string> longer = cells;
      longer.push_back("7");
      read(d, longer, version);
    }
  EXPECT_GT(reads, 4000u);
  return h;
}

TEST(CSVObjectCells, DamagedObjectRowsReadAsBefore) {
  EXPECT_EQ(DamagedObjectRowsDigest(), 4915758447007007089ULL);
}

// A type or sub-type text that names none is still read as the first one, an AI becoming a
// DI, but the load says so with the line and the text; the texts the save writes, and
// their other spellings, are read without a word.
TEST(CSVObjectCells, TypeTextsThatNameNoneAreSaid) {
  const struct {
    const char* type;
    const char* subUp;
    std::uint8_t wantType, wantSub;
    const char* said;  // empty: no warning
  } cases[] = {
      {"AI", "NR", otAI, 0, ""},
      {"ai", "FP", otAI, 1, ""},
      {"AI", "NR STime", otAI, 0x20, ""},
      {"AI", "NR NTime", otAI, 0, ""},
      {"AI", "FLOATING POINT", otAI, 1, ""},
      {"DI", "SN", otDI, 0, ""},
      {"DI", "Single", otDI, 0, ""},
      {"DI", "DB", otDI, 1, ""},
      {"AO", "NR", otAO, 0, ""},
      {"AI", "", otAI, 0, ""},
      {"AI", "ZZ", otAI, 0, "Unknown object sub-type \"ZZ\": read as NR on line 8 at position 5: "},
      {"DI", "db", otDI, 0, "Unknown object sub-type \"db\": read as SN on line 8 at position 5: "},
      {"XX", "NR", otDI, 0, "Unknown object type \"XX\": read as DI on line 8 at position 2: "},
      {"A1", "NR", otDI, 0, "Unknown object type \"A1\": read as DI on line 8 at position 2: "},
  };
  TObjRoundTrip rt("VU6");
  FillCommon(*rt.Add(0, otAI));
  rt.Save();
  std::string row;
  for (const std::string& line : rt.Section("#Object Configuration"))
    if (line.starts_with("'2;")) row = line;
  ASSERT_FALSE(row.empty());
  TCSVFormat& f = rt.b.f;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.subUp);
    std::vector<std::string> cells = Cells(row);
    cells[1] = c.type;
    cells[2] = c.subUp;
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? ";'" : "'") + cells[i];
    Device* dev = rt.b.doc->GetDevF(0);
    Objekt* o = rt.b.doc->AddObjectsPS(dev, nullptr, -1, 1);
    rt.b.m.lines.clear();
    f.confFileCurrentPos = 7;
    SplitCSVLine(line, ';', true, f.csvLine, f.csvUnquoted, f.csvCells);
    f.CurRowPos = 0;
    ReadCSVObjectRow(f, *o);
    EXPECT_EQ(o->objectType(), c.wantType);
    EXPECT_EQ(o->objectSubTypeUp(), c.wantSub);
    const std::vector<std::string> warned = rt.b.m.Of(csvnWarning);
    if (!*c.said) {
      EXPECT_TRUE(warned.empty()) << warned.front();
    } else {
      ASSERT_EQ(warned.size(), 1u);
      EXPECT_TRUE(warned[0].starts_with(c.said)) << warned[0];
    }
    dev->RemoveObjects(dev->objectCount() - 1, 1, 0);
  }
}

// The raw and scaled range cells, read in line when they are one digit, come back as
// written for every digit and for the values around them.
TEST(CSVObjectCells, RangeCellsOfEveryDigitReadBack) {
  const float values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1, 0.5f, 9.5f};
  TObjRoundTrip rt("VU6", {{3, 0}});
  for (const float v : values) {
    Objekt* o = rt.Add(0, otAI);
    o->LowMax = v;
    o->LowMin = -v;
    o->HiMax = v * 2;
    o->HiMin = v / 2;
  }
  rt.RoundTrip();
  EXPECT_EQ(rt.b.m.Of(csvnError), std::vector<std::string>{});
  for (std::size_t k = 0; k < std::size(values); ++k) {
    const Objekt* back = rt.Back(0, static_cast<std::int32_t>(k));
    ASSERT_NE(back, nullptr) << k;
    const float v = values[k];
    EXPECT_EQ(back->LowMax, v) << v;
    EXPECT_EQ(back->LowMin, -v) << v;
    EXPECT_EQ(back->HiMax, v * 2) << v;
    EXPECT_EQ(back->HiMin, v / 2) << v;
  }
}

}  // namespace
}  // namespace gw::test
