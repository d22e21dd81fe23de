/*
 * Checks the text cache of an IEC 61850 model from three sides: how one record is split and
 * joined, how a model travels through a saved file, and how a damaged or foreign file is turned
 * away. Most file tests build a model, save it with one T61850CSV, load it into a fresh model with
 * another, and compare the two as the text Dump gives. Tests that need no file feed lines straight
 * to LoadStl, which does not ask for an end record as Load does. Load signals a cache not to be
 * used with E61850CacheStale, a record with too few fields with ERangeError, and leaves the model
 * without IEDs when stale. Case tables drive much of the code, so a new rule usually needs one
 * more row.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <pugixml.hpp>
#include <sstream>

#include "gw_text.h"
#include "iec61850_CSV_Loader.h"
#include "model_fixture.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

using test::TempDir;

// Binary mode keeps CR LF as two bytes, which the size and line-end checks rely on. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadBytes(const std::string& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces what the file held, so loops can reuse one name. NUL bytes pass through because the
// string carries its length, and the stream closes on return, before the caller loads the file.
void WriteBytes(const std::string& f, const std::string& bytes) {
  std::ofstream out(f, std::ios::binary);
  out << bytes;
}

// The brackets make empty fields countable: the fields IED, a and an empty one give "[IED][a][]",
// while a record without fields gives "".
std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += "[" + x + "]";
  return s;
}

TEST(CacheRecord, Decoding) {
  struct Case {
    const char* line;
    const char* fields;
  } cases[] = {
      {"IED;a;b", "[IED][a][b]"},
      {"IED;a;", "[IED][a][]"},           // a final ";" adds one empty field
      {"IED;a; ", "[IED][a]"},            // but not when blanks follow it
      {"IED;;b", "[IED][][b]"},
      {"  \t#c;x", "[#c][x]"},            // leading blanks skipped
      {"OBJ;a b;c", "[OBJ][a][b][c]"},    // an unquoted blank splits
      {"OBJ;\"a b\";c", "[OBJ][a b][c]"},
      {"OBJ;\"a;\"\"b\"\"\";c", "[OBJ][a;\"b\"][c]"},
      {"OBJ;\"open", "[OBJ][open]"},      // no closing quote: to the end of the line
      {"OBJ;\"ab\"cd;e", "[OBJ][ab][cd][e]"},
      {"OBJ ; x ;  y", "[OBJ][x][y]"},
      {"", ""},
      {"   ", ""},
      {";IED", "[][IED]"},
      {"A;\xC3\xA4\xE2\x82\xAC", "[A][\xC3\xA4\xE2\x82\xAC]"},
  };
  // One vector serves all cases, so the decoder has to empty it first: the "" case expects no
  // fields although the case before it left some.
  std::vector<std::string> f;
  for (const auto& c : cases) {
    DecodeCsvRecord(c.line, f);
    EXPECT_EQ(Join(f), c.fields) << c.line;
  }
}

// Quotes appear where a field holds a blank, a tab, a semicolon or a quote, and an inner quote is
// doubled. An empty last field is written as a bare final ";", so "IED;x;" must decode to three
// fields again.
TEST(CacheRecord, EncodingReadsBack) {
  struct Case {
    std::vector<std::string> fields;
    const char* line;
  } cases[] = {
      {{"DS", "n", "", "d"}, "DS;n;;d"},
      {{"IED", "x", ""}, "IED;x;"},
      {{"OBJ", "a b", "c;d", "say \"hi\"", "tab\there"}, "OBJ;\"a b\";\"c;d\";\"say \"\"hi\"\"\";\"tab\there\""},
      {{"OBJ", "\xC3\xA4"}, "OBJ;\xC3\xA4"},
  };
  std::vector<std::string> back;
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeCsvRecord(c.fields), c.line);
    DecodeCsvRecord(c.line, back);
    EXPECT_EQ(back, c.fields) << c.line;
  }
}

// The sample is loaded with the awkward values first: XML with quotes, an empty selector, a
// negative address, and a description holding blanks, quotes, a semicolon and non-ASCII text. The
// dynamic data set text alone is enough to raise the save version to 4.
TEST(T61850CSV, RoundTripThroughFile) {
  TempDir dir;
  T61850Data m;
  test::BuildSample(m);
  m.iedList()[0]->SetreportSettingsXml("<ReportSettings cbName=\"Conf\" datSet=\"Dyn\"/>");
  m.iedList()[1]->SetdynDataSetXml("<DynDataSet max=\"5\"/>");
  m.iedList()[1]->SetosiPsel("");
  m.iedList()[0]->datasets()[0]->objList()[0]->Setdesc("Schalter \xC3\xA4 \"Q0\"; offen");
  // What the SCL file gave beyond the older records: IEC 60870-5 addresses and the OSI
  // values it supplied.
  m.iedList()[0]->datasets()[0]->objList()[0]->SetIECaddr(1001);
  m.iedList()[0]->objListT()[0]->SetIECaddr(-7);
  // Set beside the empty selector above, so that the cache has to carry a supplied but empty
  // value.
  m.iedList()[1]->FosiPselSupplied = true;
  m.iedList()[1]->FosiAeInvokeSupplied = true;
  const std::string f = dir.File("station.scd.cache.csv");
  T61850CSV w;
  w.Save(f, m);
  EXPECT_EQ(w.csvSaveVersion, 4);
  EXPECT_TRUE(w.utf8);
  // No temporary file may stay beside the cache after a save that worked.
  EXPECT_FALSE(fs::exists(f + ".tmp"));

  const std::string bytes = ReadBytes(f);
  // The marker is the first line: four letters and CR LF make the six bytes compared here.
  EXPECT_EQ(bytes.substr(0, 6), "UTF8\r\n");
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");

  T61850Data r;
  T61850CSV rd;
  rd.Load(f, r);
  EXPECT_TRUE(r.fromCache());
  EXPECT_TRUE(rd.utf8);
  EXPECT_EQ(rd.csvSaveVersion, 4);
  EXPECT_EQ(test::Dump(r), test::Dump(m));
  T61850Obj* o = nullptr;
  // ASSERT, since the pointer is dereferenced next and stays null when the address is not found.
  // The object belongs to the IED itself, so its dataset must read back as null.
  ASSERT_TRUE(r.FindByAddr("IED1LD0/XCBR1$CO$Pos", o));
  EXPECT_EQ(o->ctlModel(), "sbo-with-enhanced-security");
  EXPECT_EQ(o->dataset(), nullptr);
}

// The newest feature in use decides: a dynamic data set gives 4, else a control model 3, else
// report settings 2, else 1. So "ctl+report" gives 3, not 2. The IED record grows with it: the tag
// and ten values at version 1, the report text from 2 on, the dynamic data set text at 4.
TEST(T61850CSV, SaveVersionChoice) {
  // What decides the version, and how many fields (tag included) the IED records get.
  struct Case {
    const char* what;
    int version;
    std::size_t iedFields;
  } cases[] = {{"plain", 1, 11}, {"report", 2, 12}, {"ctl", 3, 12}, {"ctl+report", 3, 12}, {"dyn", 4, 13}};
  for (const auto& c : cases) {
    T61850Data m;
    TIEDItem* ied = m.AddIED();
    ied->Setname("I");
    T61850Obj* o = test::AddObj(ied, nullptr, 100, "I/X");
    std::string what = c.what;
    // The names of the cases double as switches. Searching for a part lets "ctl+report" set both
    // features, so a new case name must not contain "ctl" or "report" by accident.
    if (what.find("ctl") != std::string::npos) o->SetctlModel("direct-with-normal-security");
    if (what.find("report") != std::string::npos) ied->SetreportSettingsXml("<ReportSettings/>");
    if (what == "dyn") ied->SetdynDataSetXml("<DynDataSet/>");
    m.updateLists();
    T61850CSV w;
    std::vector<std::string> lines;
    w.SaveStl(lines, m);
    EXPECT_EQ(w.csvSaveVersion, c.version) << c.what;
    ASSERT_GE(lines.size(), 7U);
    EXPECT_EQ(lines[0], "FNAME;");  // no marker unless utf8
    EXPECT_EQ(lines[4], "SAVE_VERSION;" + std::to_string(c.version)) << c.what;
    std::vector<std::string> f;
    DecodeCsvRecord(lines[5], f);
    EXPECT_EQ(f.size(), c.iedFields) << c.what;
    // Up to version 3 the last field is the description, empty here, and it still counts as a
    // field thanks to the final ";". At version 4 the dynamic data set text follows it.
    EXPECT_EQ(f.back(), what == "dyn" ? "<DynDataSet/>" : "") << c.what;
  }
}

// Without a save version, or with one that is zero, negative or no number, an IED record is just
// name, address and description, and the selectors take the defaults 0001 and 00000001. Version 1
// has the OSI values before the description, 2 and 3 put the report text before it, 4 adds the
// dynamic data set text after it. A higher number reads like 4, and further fields are ignored.
TEST(T61850CSV, ReadsEverySaveVersion) {
  struct Case {
    std::vector<std::string> lines;
    const char* expected;  // name|ip|tsel|psel|desc|report|dyn
  } cases[] = {
      {{"IED;A;1.2.3.4;Bay one"}, "A|1.2.3.4|0001|00000001|Bay||"},  // unquoted blank splits
      {{"SAVE_VERSION;0", "IED;A;1.2.3.4;d"}, "A|1.2.3.4|0001|00000001|d||"},
      {{"SAVE_VERSION;-3", "IED;A;1.2.3.4;d"}, "A|1.2.3.4|0001|00000001|d||"},
      {{"SAVE_VERSION;1", "IED;A;ip;t;s;p;ap;api;aeq;aei;"}, "A|ip|t|p|||"},
      {{"SAVE_VERSION;2", "IED;A;ip;t;s;p;ap;api;aeq;aei;<R/>;d"}, "A|ip|t|p|d|<R/>|"},
      {{"SAVE_VERSION;3", "IED;A;ip;t;s;p;ap;api;aeq;aei;<R/>;d"}, "A|ip|t|p|d|<R/>|"},
      {{"SAVE_VERSION;4", "IED;A;ip;t;s;p;ap;api;aeq;aei;<R/>;d;<D/>"}, "A|ip|t|p|d|<R/>|<D/>"},
      {{"SAVE_VERSION;9", "IED;A;ip;t;s;p;ap;api;aeq;aei;<R/>;d;<D/>;extra"}, "A|ip|t|p|d|<R/>|<D/>"},
      {{"SAVE_VERSION;x", "IED;A;ip;d"}, "A|ip|0001|00000001|d||"},
  };
  for (const auto& c : cases) {
    T61850Data m;
    T61850CSV rd;
    rd.LoadStl(c.lines, m);
    ASSERT_EQ(m.iedList().size(), 1U) << c.lines.back();
    const TIEDItem& i = *m.iedList()[0];
    EXPECT_EQ(i.name() + "|" + i.ip() + "|" + i.osiTsel() + "|" + i.osiPsel() + "|" + i.desc() + "|" +
                  i.reportSettingsXml() + "|" + i.dynDataSetXml(),
              c.expected)
        << c.lines.back();
    // Holds also for the rows whose record contains a selector: reading one from these records
    // does not mark it as supplied.
    EXPECT_FALSE(i.FosiTselSupplied);
  }
}

// Records have no parent field; their place in the file says where they belong. RPC and OBJ go to
// the latest DS, or to the latest IED while it has no DS yet. What comes before the first IED is
// dropped without an error, as are comments, blank lines, an empty tag and unknown tags; tags are
// case-sensitive.
TEST(T61850CSV, RecordRules) {
  const std::vector<std::string> lines = {
      "PARSER;2;dxml",
      "OBJ;DI;dropped;0;0;no IED yet",
      "RPC;dropped",
      "DS;dropped;x;y",
      "SAVE_VERSION;1",
      "IED;I;ip;t;s;p;ap;api;aeq;aei;desc",
      "RPC;ied-rpc",
      "OBJ;DO;I/C1;1;3;ctl;direct-with-normal-security;0",
      "OBJ;XX;I/C2;0x10;junk;\"unknown kind\"",  // ends after desc
      "  # a comment;with;fields",
      ";IED;ignored",
      "",
      "FOO;unknown",
      "ied;lower-case tags are unknown",
      "DS;D1;ILD/LLN0$D1;dataset",
      "RPC;ds-rpc",
      "OBJ;AI;I/M1;5;0;meas;;7",
      "OBJ;DI;I/S1;70000;0;\"st val\"",
  };
  T61850Data m;
  T61850CSV rd;
  rd.LoadStl(lines, m);
  EXPECT_EQ(m.parserVer(), 2);
  ASSERT_EQ(m.iedList().size(), 1U);
  const TIEDItem& i = *m.iedList()[0];
  EXPECT_EQ(i.rpcList(), (std::vector<std::string>{"ied-rpc"}));
  // Objects read between the IED and its first DS record: the DO and the one with the unknown
  // kind.
  ASSERT_EQ(i.objListT().size(), 2U);
  EXPECT_EQ(i.objListT()[0]->typ(), 100);
  EXPECT_EQ(i.objListT()[0]->subTypeDown(), 3);
  EXPECT_EQ(i.objListT()[1]->typ(), 0);  // unrecognised text reads as DI
  // The subtype field was "0x10", so hexadecimal text is accepted. The next field, "junk", is no
  // number and reads as 0 instead of failing.
  EXPECT_EQ(i.objListT()[1]->subType(), 16);
  // This record stops after its description, so the control model and the data set index fall back
  // to empty and 0.
  EXPECT_EQ(i.objListT()[1]->subTypeDown(), 0);
  EXPECT_EQ(i.objListT()[1]->ctlModel(), "");
  EXPECT_EQ(i.objListT()[1]->datSetIndx(), 0);
  ASSERT_EQ(i.datasets().size(), 1U);
  const TDatasetItem& d = *i.datasets()[0];
  EXPECT_EQ(d.rpcList(), (std::vector<std::string>{"ds-rpc"}));
  ASSERT_EQ(d.objList().size(), 2U);
  // In "OBJ;AI;I/M1;5;0;meas;;7" the control model is empty and has to keep its place, or the 7
  // would not be taken as the index.
  EXPECT_EQ(d.objList()[0]->datSetIndx(), 7);
  // The subtype keeps its low 16 bits: 70000 - 65536 = 4464.
  EXPECT_EQ(d.objList()[1]->subType(), 70000 & 0xFFFF);
  EXPECT_EQ(d.objList()[1]->desc(), "st val");
  EXPECT_EQ(d.objList()[1]->dataset(), &d);
  // Two objects of the IED itself and two of its dataset; the one ahead of the IED record is not
  // among them.
  EXPECT_EQ(m.objList().size(), 4U);
  EXPECT_EQ(i.objList().front()->addr(), "I/M1");  // dataset members first
}

// Codes 0, 1, 2, 100 and 101 have names. The others, 3 and 102 here, are written as "0", and that
// text reads back as code 0, so such a code does not survive the round trip.
TEST(T61850CSV, TypeCodesOnWriting) {
  T61850Data m;
  TIEDItem* ied = m.AddIED();
  ied->Setname("I");
  const std::uint8_t codes[] = {0, 1, 2, 3, 100, 101, 102};
  for (auto c : codes) test::AddObj(ied, nullptr, c, "I/" + std::to_string(c));
  m.updateLists();
  T61850CSV w;
  std::vector<std::string> lines;
  w.SaveStl(lines, m);
  std::string typs;
  std::vector<std::string> f;
  for (const auto& l : lines) {
    DecodeCsvRecord(l, f);
    if (f[0] == "OBJ") typs += f[1] + " ";
  }
  EXPECT_EQ(typs, "DI AI CN 0 DO AO 0 ");
  T61850Data r;
  T61850CSV rd;
  rd.LoadStl(lines, r);
  // With no datasets the objects keep the order of writing: index 3 was code 3 and is now 0, while
  // index 4 keeps its 100.
  EXPECT_EQ(r.objList()[3]->typ(), 0);
  EXPECT_EQ(r.objList()[4]->typ(), 100);
}

TEST(T61850CSV, RecordCutShortNamesTheLine) {
  struct Case {
    std::vector<std::string> lines;
    const char* message;
  } cases[] = {
      {{"SAVE_VERSION;1", "IED;A;ip;t;s;p"}, "Line 2: the IED record is cut short (field 6 missing)"},
      {{"IED;A;ip;d", "DS;n;a"}, "Line 2: the DS record is cut short (field 3 missing)"},
      {{"IED;A;ip;d", "#", "OBJ;DI;a;0;0"}, "Line 3: the OBJ record is cut short (field 5 missing)"},
      {{"IED;A;ip;d", "RPC"}, "Line 2: the RPC record is cut short (field 1 missing)"},
      {{"MD5"}, "Line 1: the MD5 record is cut short (field 1 missing)"},
      {{"IED;A"}, "Line 1: the IED record is cut short (field 2 missing)"},
  };
  for (const auto& c : cases) {
    T61850Data m;
    T61850CSV rd;
    try {
      rd.LoadStl(c.lines, m);
      // Notes the failure and goes on with the other cases, unlike FAIL, which would leave the
      // test.
      ADD_FAILURE() << c.message;
    } catch (const ERangeError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  TempDir dir;
  const std::string f = dir.File("x.cache.csv");
  WriteBytes(f, "UTF8\r\nIED;A;ip;d\r\nOBJ;DI\r\n");
  T61850Data m;
  T61850CSV rd;
  try {
    rd.Load(f, m);
    FAIL();
  } catch (const ERangeError& e) {
    EXPECT_EQ(std::string(e.what()), "Cache file \"" + f + "\", line 3: the OBJ record is cut short (field 2 missing)");
  }
}

TEST(T61850CSV, HeaderOnlyRead) {
  TempDir dir;
  T61850Data m;
  test::BuildSample(m);
  const std::string f = dir.File("h.cache.csv");
  T61850CSV w;
  w.Save(f, m);
  T61850Data h;
  // Set beforehand, so the check below shows that a header read does not mark the model as coming
  // from the cache.
  h.SetfromCache(false);
  T61850CSV rd;
  rd.InitData(f, h);
  EXPECT_EQ(h.FileName(), m.FileName());
  EXPECT_EQ(h.md5sum(), m.md5sum());
  EXPECT_EQ(h.version(), "2007");
  EXPECT_EQ(h.parserVer(), 2);
  EXPECT_TRUE(h.iedList().empty());
  EXPECT_FALSE(h.fromCache());
  // The sample has a control model and no dynamic data set, hence 3.
  EXPECT_EQ(rd.csvSaveVersion, 3);
  // Only the first six lines count.
  T61850Data g;
  T61850CSV rd2;
  rd2.InitDataStl({"#1", "#2", "#3", "#4", "#5", "VER;six", "MD5;seven"}, g);
  EXPECT_EQ(g.version(), "six");
  EXPECT_EQ(g.md5sum(), "");
}

TEST(T61850CSV, FileEncodings) {
  TempDir dir;
  // a-umlaut: 0xE4 in the code page, C3 A4 in UTF-8.
  struct Case {
    const char* what;
    // The UTF-16 cases hold NUL bytes and therefore give their length: a mark of 2 bytes and 19
    // units of 2 make 40, or 38 where the line ends in LF alone. The literals are split before a
    // digit because "\01" would be one octal escape.
    std::string bytes;
    const char* desc;
  } cases[] = {
      {"code page", "VER;1\r\nIED;A;ip;\xE4\r\nEND;1;0\r\n", "\xC3\xA4"},
      {"marker", "UTF8\r\nIED;A;ip;\xC3\xA4\r\nEND;1;0\r\n", "\xC3\xA4"},
      {"marker on line 5", "#\r\n#\r\n#\r\n#\r\nUTF8\r\nIED;A;ip;\xC3\xA4\r\nEND;1;0\r\n", "\xC3\xA4"},
      {"marker on line 6", "#\r\n#\r\n#\r\n#\r\n#\r\nUTF8\nIED;A;ip;\xC3\xA4\r\nEND;1;0\r\n", "\xC3\x83\xC2\xA4"},
      {"UTF-8 BOM", "\xEF\xBB\xBFIED;A;ip;\xC3\xA4\r\nEND;1;0\r\n", "\xC3\xA4"},
      {"UTF-16LE",
       std::string("\xFF\xFEI\0E\0D\0;\0A\0;\0i\0p\0;\0\xE4\0\r\0\n\0E\0N\0D\0;\0" "1\0;\0" "0\0", 40),
       "\xC3\xA4"},
      {"UTF-16BE", std::string("\xFE\xFF\0I\0E\0D\0;\0A\0;\0i\0p\0;\0\xE4\0\n\0E\0N\0D\0;\0" "1\0;\0" "0", 38),
       "\xC3\xA4"},
      {"LF and CR", "VER;1\nIED;A;ip;x\rOBJ;DI;a;0;0;d\r\nEND;1;1\n", "x"},
  };
  for (const auto& c : cases) {
    const std::string f = dir.File("e.cache.csv");
    WriteBytes(f, c.bytes);
    T61850Data m;
    T61850CSV rd;
    rd.Load(f, m);
    ASSERT_EQ(m.iedList().size(), 1U) << c.what;
    EXPECT_EQ(m.iedList()[0]->desc(), c.desc) << c.what;
  }
}

TEST(T61850CSV, MissingFileIsAnError) {
  T61850Data m;
  T61850CSV rd;
  try {
    rd.Load("/nonexistent/dir/x.cache.csv", m);
    FAIL();
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot open file \"/nonexistent/dir/x.cache.csv\""), std::string::npos);
  }
  TempDir dir;
  T61850CSV w;
  // Save does not create the folders of the path; it fails when they do not exist.
  EXPECT_THROW(w.Save(dir.File("no/such/folder/x.cache.csv"), m), Error);
}

// A file that cannot be read or replaced is reported as this program's error, naming
// the file and the reason.
TEST(T61850CSV, FileErrorsNameFileAndReason) {
  TempDir dir;
  const std::string folder = dir.File("sub");
  fs::create_directory(folder);
  struct Case {
    const char* what;
    // Wrapped in a function so that the call runs inside the try block below and not while the
    // table is built.
    std::function<void()> op;
    std::string message;
  } cases[] = {
      {"full read of a folder", [&] { T61850Data m; T61850CSV().Load(folder, m); },
       "Cannot read file \"" + folder + "\". Is a directory"},
      {"header read of a folder", [&] { T61850Data m; T61850CSV().InitData(folder, m); },
       "Cannot read file \"" + folder + "\". Is a directory"},
      {"save onto a folder", [&] { T61850Data m; T61850CSV().Save(folder, m); },
       "Cannot replace file \"" + folder + "\". Is a directory"},
  };
  for (const auto& c : cases) {
    // Stays in place when nothing is thrown, so a missing error shows up as a plain text
    // difference.
    std::string got = "(no error)";
    try {
      c.op();
    } catch (const Error& e) {
      // This handler comes before the general one, so an exception of another type is told apart
      // by its prefix.
      got = e.what();
    } catch (const std::exception& e) {
      got = std::string("not our error: ") + e.what();
    }
    EXPECT_EQ(got, c.message) << c.what;
  }
  // The temporary file has to be gone after a failed save too.
  EXPECT_FALSE(fs::exists(folder + ".tmp"));
}

// A cache as other copies of the program write it: CR LF, code page, no marker, an
// older save version, and no end record. Its records read as ever, but without the end
// record nothing tells a whole cache from a cut one: the file is stale, and the SCL file
// is parsed again.
TEST(T61850CSV, ReadsCacheOfOtherCopies) {
  TempDir dir;
  const std::string f = dir.File("old.icd.cache.csv");
  WriteBytes(f,
             "FNAME;C:\\Projekte\\Umspannwerk\\old.icd\r\n"
             "MD5;9E107D9D372BB6826BD81D3542A419D6\r\n"
             "VER;\r\n"
             "PARSER;1;dxml\r\n"
             "SAVE_VERSION;1\r\n"
             "IED;Feld1;192.168.1.10;0001;0001;00000001;1,3,9999,23;0;23;0;\"Abgang M\xFChle\"\r\n"
             "RPC;Feld1LD0/LLN0$RP$urcbA\r\n"
             "OBJ;DO;Feld1LD0/CSWI1$CO$Pos;0;1;Schalter\r\n"
             "DS;DS1;Feld1LD0/LLN0$DS1;\r\n"
             "RPC;Feld1LD0/LLN0$RP$urcbA\r\n"
             "OBJ;DI;Feld1LD0/CSWI1$ST$Pos;2;0;\"Schalter Stellung\"\r\n");
  T61850Data m;
  T61850CSV rd;
  // Load refuses the file and leaves the model empty and not marked as cached, so the caller can
  // go on to parse the SCL file into it.
  EXPECT_THROW(rd.Load(f, m), E61850CacheStale);
  EXPECT_TRUE(m.iedList().empty());
  EXPECT_FALSE(m.fromCache());
  // The same lines given directly are accepted; the missing end record then shows only in the flag
  // complete.
  rd.LoadStl(ReadCacheLines(f), m);
  EXPECT_FALSE(rd.complete);
  EXPECT_FALSE(rd.utf8);
  // The stored path uses backslashes, and the name must still be cut out of it on a system with
  // forward slashes.
  EXPECT_EQ(m.FileNameOnly(), "old.icd");
  EXPECT_EQ(m.parserVer(), 1);
  ASSERT_EQ(m.iedList().size(), 1U);
  EXPECT_EQ(m.iedList()[0]->desc(), "Abgang M\xC3\xBChle");
  EXPECT_EQ(m.iedList()[0]->osiApTitle(), "1,3,9999,23");
  EXPECT_EQ(m.objList().size(), 2U);
  EXPECT_EQ(m.objList()[0]->addr(), "Feld1LD0/CSWI1$ST$Pos");
  // The same RPC address stands under the IED and under its dataset, but the model's list holds it
  // once.
  EXPECT_EQ(m.rpcList().size(), 1U);
  EXPECT_EQ(m.datasets(), (std::vector<std::string>{"Feld1LD0/LLN0$DS1"}));
}

// Every cut of a saved cache, random bytes and an SCL file given as the cache are
// stale; only the whole file loads, and then as the model was.
TEST(T61850CSV, CutOrForeignCacheIsStale) {
  TempDir dir;
  T61850Data m;
  test::BuildSample(m);
  const std::string whole = dir.File("whole.cache.csv");
  T61850CSV().Save(whole, m);
  const std::string bytes = ReadBytes(whole);
  // The end record holds the number of IEDs, the number of objects and a digest of 32 characters.
  // The counts come from the model, so the test keeps working when the sample grows.
  const std::string end = "END;" + std::to_string(m.iedList().size()) + ";" + std::to_string(m.objList().size()) + ";";
  ASSERT_NE(bytes.find("\r\n" + end), std::string::npos);
  EXPECT_EQ(bytes.size() - bytes.find("\r\n" + end), 2 + end.size() + 32 + 2);  // the digest, then CR LF
  const std::string f = dir.File("cut.cache.csv");
  std::size_t loaded = 0;
  // Stops one byte short of the full file, so a cut that loads has lost something the reader can
  // do without. The Dump comparison makes sure that no such cut yields a smaller model.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    WriteBytes(f, bytes.substr(0, n));
    T61850Data r;
    T61850CSV rd;
    try {
      rd.Load(f, r);
      ++loaded;
      EXPECT_EQ(test::Dump(r), test::Dump(m)) << n;  // only the final line break is missing
    } catch (const E61850CacheStale&) {
      EXPECT_TRUE(r.iedList().empty()) << n;
    }
  }
  EXPECT_LE(loaded, 3u);  // the whole file less its CR LF, its LF, or the digest after the counts
  std::string random(4096, '\0');
  std::uint32_t x = 12345;
  // A fixed start value gives the same bytes in each run, so a failure can be repeated. Unsigned
  // arithmetic wraps by definition, and the shift takes the top byte of the 32 bits.
  for (char& c : random) c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
  struct Case {
    const char* what;
    std::string bytes;
    // Part of the expected text. Columns count from 1: "IED;A;ip;" takes nine, so the bad byte
    // after "K" is in column 11 and the overlong sequence starts in column 10.
    const char* message;
  } cases[] = {
      {"random bytes", random, "has no end record: it is cut short or is no cache"},
      {"an SCL file", ReadBytes(std::string(GW_THIRD_PARTY_DATA) + "/scl/sclbasics.scd"), "has no end record"},
      {"counts differ", "UTF8\r\nIED;A;ip;d\r\nEND;2;0\r\n",
       "line 3: the end record counts 2 IEDs and 0 objects, the file holds 1 and 0"},
      {"lines after the end", "UTF8\r\nIED;A;ip;d\r\nEND;1;0\r\nIED;B;ip;d\r\n", "line 4: a record after the end record"},
      {"not UTF-8 after the marker", "UTF8\r\nIED;A;ip;K\xE4se\r\nEND;1;0\r\n", "line 2, column 11: bytes that are not UTF-8"},
      {"overlong UTF-8", "UTF8\r\nIED;A;ip;\xC0\xAF\r\nEND;1;0\r\n", "line 2, column 10: bytes that are not UTF-8"},
  };
  for (const auto& c : cases) {
    WriteBytes(f, c.bytes);
    T61850Data r;
    T61850CSV rd;
    try {
      rd.Load(f, r);
      ADD_FAILURE() << c.what;
    } catch (const E61850CacheStale& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
      EXPECT_FALSE(r.fromCache()) << c.what;
    }
  }
}

// The lines of a saved cache, each without its CR LF.
std::vector<std::string> CacheLines(const std::string& path) {
  std::vector<std::string> lines;
  const std::string bytes = ReadBytes(path);
  for (std::size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(bytes.substr(at, end - at));
  return lines;
}

// A line lost, changed, doubled or moved, anywhere, is found by the digest of the end
// record, also where the counts still match. Caches written before the digest, and the
// same lines with other line ends, still load.
TEST(T61850CSV, DamagedLinesMakeTheCacheStale) {
  TempDir dir;
  T61850Data m;
  test::BuildSample(m);
  const std::string whole = dir.File("whole.cache.csv");
  T61850CSV().Save(whole, m);
  std::vector<std::string> lines = CacheLines(whole);
  ASSERT_TRUE(lines.back().starts_with("END;"));
  auto join = [](const std::vector<std::string>& l, const char* eol) {
    std::string s;
    for (const auto& x : l) s += x + eol;
    return s;
  };
  // Tells whether the bytes load, and checks both outcomes: a stale file must leave no IEDs, and a
  // file that loads must give exactly the saved model. Damage that merely altered a value would
  // therefore be noticed.
  auto loads = [&](const std::string& bytes) {
    const std::string f = dir.File("damaged.cache.csv");
    WriteBytes(f, bytes);
    T61850Data r;
    try {
      T61850CSV().Load(f, r);
    } catch (const E61850CacheStale&) {
      EXPECT_TRUE(r.iedList().empty());
      return false;
    }
    EXPECT_EQ(test::Dump(r), test::Dump(m));
    return true;
  };
  // Leaves out the end record, since it carries the digest the other lines are checked against.
  // The marker and the header lines are included, so damage there must be found too.
  const std::size_t records = lines.size() - 1;  // the end record aside
  for (std::size_t i = 0; i < records; ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + lines[i]);
    auto dropped = lines, zeroed = lines, doubled = lines, swapped = lines;
    dropped.erase(dropped.begin() + static_cast<std::ptrdiff_t>(i));
    // Keeps the length of the line and so the file size; the content alone differs.
    zeroed[i] = std::string(zeroed[i].size(), '\0');
    doubled.insert(doubled.begin() + static_cast<std::ptrdiff_t>(i), lines[i]);
    // The last record is not swapped with the end record. In that case, or when two neighbours are
    // equal, the copy is unchanged and would load, so the check below is skipped.
    if (i + 1 < records) std::swap(swapped[i], swapped[i + 1]);
    EXPECT_FALSE(loads(join(dropped, "\r\n"))) << "dropped";
    EXPECT_FALSE(loads(join(zeroed, "\r\n"))) << "zeroed";
    EXPECT_FALSE(loads(join(doubled, "\r\n"))) << "doubled";
    if (swapped[i] != lines[i]) {
      EXPECT_FALSE(loads(join(swapped, "\r\n"))) << "swapped with the next";
    }
  }
  EXPECT_TRUE(loads(join(lines, "\r\n")));
  // The line ends are no part of what the digest protects, so a cache converted to LF or CR alone
  // remains valid.
  EXPECT_TRUE(loads(join(lines, "\n")));
  EXPECT_TRUE(loads(join(lines, "\r")));
  EXPECT_TRUE(loads(join(lines, "\r\n").substr(0, join(lines, "\r\n").size() - 2)));  // no break at the end
  // Line ends mixed, and the end record not last: the digest is taken line by line then.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    std::string mixed;
    for (std::size_t k = 0; k < lines.size(); ++k) mixed += lines[k] + (k == i ? "\n" : "\r\n");
    EXPECT_TRUE(loads(mixed)) << "LF after line " << i + 1;
  }
  // After the end record a comment may follow, but a record may not.
  EXPECT_TRUE(loads(join(lines, "\r\n") + "# a comment after the end\r\n"));
  EXPECT_FALSE(loads(join(lines, "\r\n") + "IED;late;ip;d\r\n"));
  auto old = lines;
  // Cuts at the last ";", which turns "END;2;5;digest" into "END;2;5". The counts are then the
  // sole check.
  old.back() = old.back().substr(0, old.back().rfind(';'));  // as written before the digest
  EXPECT_TRUE(loads(join(old, "\r\n")));
}

// The IED records of a big cache are read in blocks on threads; whatever the file holds,
// the model or the error is that of a read in one go.
TEST(T61850CSV, IEDsReadInBlocksAsInOne) {
  TempDir dir;
  T61850Data sample, m;
  test::BuildSample(sample);
  m.SetFileName(sample.FileName());
  m.Setmd5sum(sample.md5sum());
  m.Setversion(sample.version());
  m.SetparserVer(sample.parserVer());
  for (int i = 0; i < 8; ++i) {
    TIEDItem* c = m.AddIED();
    c->doCopy(*sample.iedList()[static_cast<std::size_t>(i % 2)]);
    // The name is set after the copy, so the eight IEDs end up with different names although they
    // come from two samples.
    c->Setname("IED" + std::to_string(i));
  }
  m.updateLists();
  const std::string whole = dir.File("whole.cache.csv");
  T61850CSV().Save(whole, m);
  std::vector<std::string> lines = CacheLines(whole);
  std::size_t lastIed = 0, lastObj = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].starts_with("IED;")) lastIed = i;
    if (lines[i].starts_with("OBJ;")) lastObj = i;
  }
  // Makes sure that the last object lies in the last IED, which the cases below take for granted
  // when they damage or insert at these positions.
  ASSERT_GT(lastObj, lastIed);
  // Turns the outcome of a load, model or error, into one string, so two block sizes can be
  // compared with a single check. A model that is not empty after an error is noted in the text.
  auto read = [&](const std::string& bytes, std::size_t blockBytes) -> std::string {
    const std::string f = dir.File("blocks.cache.csv");
    WriteBytes(f, bytes);
    T61850CSV csv;
    csv.parallelBlockBytes = blockBytes;
    T61850Data r;
    try {
      csv.Load(f, r);
    } catch (const std::exception& e) {
      return std::string("error: ") + e.what() + (r.iedList().empty() ? "" : " (model left)");
    }
    // The save version outlives the load and decides how a following IED record would be read, so
    // it must also end up the same with blocks.
    return test::Dump(r) + "\nnext IED: " + (csv.csvSaveVersion > 0 ? "osi" : "plain");
  };
  // Gives the file with one line replaced, or with a line inserted before position at. The digest
  // is not renewed, so such a case may well end in an error; what counts is that it is the same
  // one.
  auto with = [&](std::size_t at, const std::string& line, bool replace) {
    auto l = lines;
    if (replace) {
      l[at] = line;
    } else {
      l.insert(l.begin() + static_cast<std::ptrdiff_t>(at), line);
    }
    std::string s;
    for (const auto& x : l) s += x + "\r\n";
    return s;
  };
  const std::string intact = ReadBytes(whole);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"intact", intact},
      {"LF line ends", [&] {
         std::string s;
         for (const auto& x : lines) s += x + "\n";
         return s;
       }()},
      {"a record cut short in the last IED", with(lastObj, "OBJ;DI", true)},
      {"a save version in the middle", with(lastIed, "SAVE_VERSION;0", false)},
      {"an end record in the middle", with(lastIed, lines.back(), false)},
      {"a comment and a blank line in the middle", with(lastIed, "# note", false) + "\r\n"},
      {"an object of no dataset in the last IED", with(lastIed + 1, lines[lastObj], false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // With the largest possible block size the file is read in one go, and that result is the
    // reference. Sizes of 1 and 64 bytes make the reader split the same content.
    const std::string once = read(c.bytes, std::numeric_limits<std::size_t>::max());
    EXPECT_EQ(read(c.bytes, 1), once);
    EXPECT_EQ(read(c.bytes, 64), once);
  }
  // Pins the intact case to the real model; without this, all block sizes could agree on the same
  // error and pass.
  EXPECT_EQ(read(intact, 1), test::Dump(m) + "\nnext IED: osi");
  // A model read in blocks is cleared and read again like any other.
  T61850CSV csv;
  csv.parallelBlockBytes = 1;
  T61850Data r;
  csv.Load(whole, r);
  // The second load into the same model must replace the first one's IEDs and not add to them.
  csv.Load(whole, r);
  EXPECT_EQ(test::Dump(r), test::Dump(m));
  r.clearLists();
  EXPECT_TRUE(r.iedList().empty());
}

// A break in text becomes a character reference, which a parser turns back into a line feed.
// Inside tags, comments and processing instructions it becomes a blank. CDATA knows no references,
// so the section is closed, the reference written and a new section opened. CR LF counts as one
// break: "<a", CR LF and two blanks give three blanks.
TEST(XmlLineBreaks, Escaped) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"<a x=\"1\"/>", "<a x=\"1\"/>"},
      {"<a\r\n  x=\"1\"\n/>", "<a   x=\"1\" />"},
      {"<a>l1\r\nl2\rl3\nl4</a>", "<a>l1&#10;l2&#10;l3&#10;l4</a>"},
      {"<a x=\"v\nw\" y='p\r\nq'/>", "<a x=\"v w\" y='p q'/>"},
      {"<a><!-- c\nd --></a>", "<a><!-- c d --></a>"},
      {"<a><![CDATA[x\ny]]>t\n</a>", "<a><![CDATA[x]]>&#10;<![CDATA[y]]>t&#10;</a>"},
      {"<?pi a\nb?>\n<a/>", "<?pi a b?>&#10;<a/>"},
      {"<a x=\"&gt;\n\">\n</a>", "<a x=\"&gt; \">&#10;</a>"},
  };
  for (const auto& c : cases) EXPECT_EQ(XmlLineBreaksEscaped(c.in), c.out) << c.in;
}

// An XML text with line breaks survives the cache: one line per record in the file, and
// the text read back parses to the same elements, attributes and texts.
TEST(T61850CSV, LineBreaksInXmlSurvive) {
  const std::string report =
      "<ReportSettings\r\n    cbName=\"Conf\"\n    datSet=\"Dyn\">\n  <Private type=\"x\">two\nlines</Private>\n"
      "</ReportSettings>";
  const std::string dyn = "<DynDataSet max=\"5\"\nmaxAttributes=\"10\"/>";
  TempDir dir;
  T61850Data m;
  test::BuildSample(m);
  m.iedList()[0]->SetreportSettingsXml(report);
  m.iedList()[0]->SetdynDataSetXml(dyn);
  m.iedList()[1]->Setdesc("a\r\nb");  // a plain text gets a blank instead
  const std::string f = dir.File("lb.cache.csv");
  T61850CSV w;
  w.Save(f, m);
  std::vector<std::string> written;
  // The same writer is used again because its utf8 flag is set after Save; the lines then include
  // the marker, as the file does.
  w.SaveStl(written, m);
  const std::string bytes = ReadBytes(f);
  std::size_t crlf = 0;
  for (std::size_t p = 0; (p = bytes.find("\r\n", p)) != std::string::npos; p += 2) ++crlf;
  EXPECT_EQ(crlf, written.size());
  // Together with the next check this proves that no CR or LF stands outside a pair, so none came
  // from within a field.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), static_cast<std::ptrdiff_t>(crlf));
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), static_cast<std::ptrdiff_t>(crlf));

  T61850Data r;
  T61850CSV rd;
  rd.Load(f, r);
  ASSERT_EQ(r.iedList().size(), 2U);
  EXPECT_EQ(r.iedList()[1]->desc(), "a b");
  EXPECT_EQ(r.objList().size(), m.objList().size());
  // Brings an XML text into a form that ignores how it was written. Keeping blank-only text
  // matters, because the default parse drops such nodes and a lost one would go unnoticed; raw
  // output adds no indentation of its own.
  auto canon = [](const std::string& xml) {
    pugi::xml_document d;
    EXPECT_TRUE(d.load_string(xml.c_str(), pugi::parse_default | pugi::parse_ws_pcdata)) << xml;
    std::ostringstream s;
    d.save(s, "", pugi::format_raw);
    return s.str();
  };
  EXPECT_EQ(canon(r.iedList()[0]->reportSettingsXml()), canon(report));
  EXPECT_EQ(canon(r.iedList()[0]->dynDataSetXml()), canon(dyn));
  // Guards the comparison itself: if canon lost the line break, the two checks above could pass
  // without proving anything.
  EXPECT_NE(canon(report).find("two\nlines"), std::string::npos);
}

}  // namespace
}  // namespace gw
