// The object section of the CSV file, the street-light cells and "#SLOBJECTS": written
// and read back over every kind of object and device, by file version, and the reader's
// messages.
#include <gtest/gtest.h>

#include <functional>

#include "csv_objects_fixture.h"
#include "setup_CSVFileFormat_objects.h"

namespace gw {
namespace {

using test::Cells;
using test::Diff;
using test::Fields;
using test::TDevSpec;
using test::TObjRoundTrip;

// The data rows of a section (keyword, caption and markers left out).
std::vector<std::string> Rows(const std::vector<std::string>& section) {
  // The section starts with its keyword and its caption line, so data begins at index 2. Lines
  // such as "#nextDeviceObjects 3" also start with "#" and are dropped. An empty section gives an
  // empty result, because the loop does not run. For a section that a save wrote, the first row
  // left is the device's own status object, so the first object a test adds is row 1.
  std::vector<std::string> r;
  for (std::size_t i = 2; i < section.size(); ++i)
    if (!section[i].starts_with("#")) r.push_back(section[i]);
  return r;
}

// One object to send through the file: the product, the device it hangs on, its type, and a
// function that sets what is special about it. That function runs after the common fields are
// filled, so what it sets wins over them.
struct TKindCase {
  const char* name;
  const char* code;
  TDevSpec dev;
  std::uint8_t type;
  // Holds a lambda without captures. It may change any field of the object, but the object is
  // already placed in its device when it runs.
  std::function<void(Objekt&)> set;
};

TEST(CSVObjects, EveryKindOfObjectReadsBackAsWritten) {
  const TKindCase cases[] = {
      {"IEC 104 double input with fallback", "VU6", {1, 4}, otDI,
       [](Objekt& o) {
         o.SetobjectSubTypeUp(1);
         o.objectSubTypeDown = 1;
       }},
      {"IEC 101 select command, short pulse, on and off address", "VU6", {1, 1}, otDO,
       [](Objekt& o) {
         // The down byte is put together from parts: 2 | 0x18 is 26. The whole byte has to come
         // back, since the field comparison below covers the object as a whole.
         o.objectSubTypeDown = 2 | 0x18;
         o.steppoint = 0;
         o.SetobjectAddrDownStr("5/6");
       }},
      {"IEC 101 balanced double command, persistent", "VU6", {1, 2}, otDO,
       [](Objekt& o) {
         o.objectSubTypeDown = 1 | 0x28;
         o.steppoint = 0;
         o.SetobjectAddrDownStr("300");
       }},
      {"IEC 103 measurand", "VU6", {1, 3}, otAI, [](Objekt& o) { o.index = 2; }},
      {"Modbus float input", "VU6", {3, 0}, otAI,
       [](Objekt& o) {
         o.objectSubTypeDown = 7;
         o.SetobjectAddrDownStr("40001");
       }},
      {"Modbus command with on, off and execute registers", "VU6", {3, 0}, otDO,
       [](Objekt& o) {
         o.steppoint = 0;
         o.SetobjectAddrDownStr("1/2/3");
       }},
      {"Modbus set point, float byte-swapped, select", "VU6", {3, 0}, otAO,
       [](Objekt& o) {
         o.objectSubTypeDown = 7 | 8;
         o.SetobjectAddrDownStr("17");
       }},
      {"SPA-Bus input with event numbers", "VU6", {11, 0}, otDI,
       [](Objekt& o) {
         o.objectSubTypeDown = 'O';
         o.SetobjectAddrDownStr("12");
         o.SetonEvNrStr("3-7");
         o.SetoffEvNrStr("12");
         o.SetmedEvNrStr("2-33");
         o.SeterrEvNrStr("44");
       }},
      {"IEC 61850 counter", "VU6", {13, 0}, otCN, [](Objekt& o) { o.SetobjectAddrDown(1); }},
      {"DALI command", "VU6", {37, 0}, otDO,
       [](Objekt& o) {
         o.steppoint = 0;
         o.SetobjectAddrDownStr("4/5");
       }},
      {"general interrogation command", "VU6", {1, 4}, otDO_FN, [](Objekt& o) { o.objectSubTypeDown = 2 * 5 + 1; }},
      {"P139 command", "VU6", {1, 4}, otDO_P139,
       [](Objekt& o) {
         o.objectSubTypeDown = 1 | 8;
         o.steppoint = 0;
       }},
      {"text", "VU6", {1, 4}, otTX, [](Objekt& o) { o.SetobjectAddrDown(77); }},
      {"status", "VU6", {1, 4}, otST, [](Objekt& o) { o.SetobjectAddrDown(78); }},
      {"set point normalized with time", "VU6", {1, 4}, otAO, [](Objekt& o) { o.SetobjectSubTypeUp(4); }},
      {"event generator profile", "VU6", {25, 0}, otAI, [](Objekt& o) { o.profile = "12"; o.objectSubTypeDown = 12; }},
      {"input with event channels on a zero-dead-band product", "VU6e", {1, 4}, otAI,
       [](Objekt& o) { o.ZeroDeadBand = 150; }},
      {"QB5 input with long time tag", "QB5", {1, 4}, otDI, [](Objekt& o) { o.SetobjectSubTypeUp(1 | 3 << 5); }},
      {"QB5 scaled measurand", "QB5", {1, 4}, otAI, [](Objekt& o) { o.SetobjectSubTypeUp(3 | 1 << 5); }},
  };
  // A new pair of documents is made for every case, so an object or message left by one kind
  // cannot hide a fault in the next.
  for (const TKindCase& c : cases) {
    SCOPED_TRACE(c.name);
    TObjRoundTrip rt(c.code, {c.dev});
    Objekt* o = rt.Add(0, c.type);
    test::FillCommon(*o);
    c.set(*o);
    rt.RoundTrip();
    Objekt* back = rt.Back(0, 0);
    ASSERT_NE(back, nullptr);
    // Both objects are turned into name and text pairs, so a failure names the fields that differ.
    // The source is read after the round trip because a save may itself change the object, as it
    // does for IEC 103 down addresses.
    std::map<std::string, std::string> want = Fields(*o);
    std::map<std::string, std::string> got = Fields(*back);
    // The keys are erased from both maps. Erasing them from one alone would make Diff report them
    // as missing on the other side.
    if (std::string_view(c.code) == "QB5") {
      // QB5 files have no log flags, filter flag or address name.
      for (const char* k : {"noCsvLog", "noMainLog", "giOff", "filterChange", "addrName"}) want.erase(k), got.erase(k);
    }
    EXPECT_EQ(Diff(want, got), std::vector<std::string>{});
    // Equal fields are not enough: a cell could be rejected with a message and still end up right
    // because the default happens to match.
    EXPECT_EQ(rt.b.m.Of(csvnError), std::vector<std::string>{});
  }
}

// Every row of a section has as many cells as its caption line, at every version.
TEST(CSVObjects, RowsHaveTheCellsOfTheirCaptions) {
  struct TProduct {
    const char* code;
    bool opcPort;
  } products[] = {{"VU6", false},         {"QB5", false},         {"HLK-LA-R4-HH", false},
                  {"VU6e", true},          {"QBM-C1-D-M1", false}, {"HLK-CL-S4-N", true}};
  for (const TProduct& p : products) {
    // The versions are chosen around the points where columns come in, for example 34 and 35, 46
    // and 47, 54 and 55. When a new version adds a column, add that version and the one before it
    // here.
    for (std::int32_t v : {0, 2, 3, 4, 6, 14, 15, 25, 34, 35, 46, 47, 49, 51, 53, 54, 55, 60, 61, 63, 64, 70, 71, 73, 74}) {
      SCOPED_TRACE(std::string(p.code) + " version " + std::to_string(v));
      TObjRoundTrip rt(p.code, {{1, 4}, {11, 0}});
      // On VU6e the "#SLOBJECTS" section is written when there is an OPC port, so without this
      // port its rows would go unchecked for that product.
      if (p.opcPort) rt.AddPort(34);
      rt.Add(0, otAI);
      rt.Add(1, otDI);
      rt.AddFormula();
      rt.Save(v);
      for (const char* key : {"#Object Configuration", "#Formula Object Configuration", "#SLOBJECTS"}) {
        const std::vector<std::string> s = rt.Section(key);
        // A product or version may leave a whole section out, which is allowed here; which of them
        // write "#SLOBJECTS" is checked by a test of its own further down.
        if (s.empty()) continue;
        // Keyword, captions and at least one row. Without this check a section with no rows would
        // pass the loop below without comparing anything.
        ASSERT_GE(s.size(), 3u) << key;
        const std::size_t n = Cells(s[1]).size();
        for (const std::string& row : Rows(s)) EXPECT_EQ(Cells(row).size(), n) << key << ": " << row;
      }
    }
  }
}

// A column of a later version is absent from an older file: what it carries falls back
// to the default; what the file has comes back.
TEST(CSVObjects, CellsReadBackByTheirVersion) {
  // The first file version that carries each field. A value of 0 marks a column that is present at
  // every version tried. Take medEv: at 46 the default is expected, at 47 the value that was set.
  const struct {
    const char* field;
    std::int32_t from;
  } columns[] = {{"noFlags", 6},  {"medEv", 47},      {"errEv", 47},     {"channelNr", 2}, {"analogGroup", 3},
                 {"s61850", 4},   {"wtime", 51},      {"steppoint", 51}, {"giOff", 61},    {"noCsvLog", 61},
                 {"filterChange", 64}, {"addrName", 71}, {"comment", 0},  {"forbidden", 0}, {"up", 0}};
  // An object belonging to no device supplies the expected fall-back values, so the test follows
  // the model if a default is changed there.
  Objekt fresh(nullptr, false);
  const auto defaults = Fields(fresh);
  for (std::int32_t v : {1, 2, 3, 5, 6, 34, 35, 46, 47, 50, 51, 60, 61, 63, 64, 70, 71, 74}) {
    SCOPED_TRACE("version " + std::to_string(v));
    TObjRoundTrip rt("VU6", {{1, 4}});
    Objekt* o = rt.Add(0, otDI);
    test::FillCommon(*o);
    // Both event texts need a value of their own here, otherwise a dropped column and a kept one
    // would read back alike and the step at version 47 would prove nothing.
    o->SetmedEvNrStr("2-33");
    o->SeterrEvNrStr("44");
    rt.RoundTrip(v);
    const auto want = Fields(*o);
    const auto got = Fields(*rt.Back(0, 0));
    for (const auto& c : columns)
      EXPECT_EQ(got.at(c.field), v >= c.from ? want.at(c.field) : defaults.at(c.field)) << c.field;
  }
}

// A device without objects gets neither rows nor a marker, so the next marker has to name its
// device by number instead of meaning "one further".
TEST(CSVObjects, DevicesWithoutObjectsGetNoMarkerAndKeepNoRows) {
  TObjRoundTrip rt("VU6", {{1, 4}, {1, 4}, {1, 4}});
  rt.Add(0, otDI)->SetobjectAddrUp(1);
  rt.Add(0, otDI)->SetobjectAddrUp(2);
  rt.Add(2, otAI)->SetobjectAddrUp(3);
  Device* empty = rt.a.doc->GetDevF(1);
  // Removing from 0 over the full count also takes out the status object that the device starts
  // with. With that object left, the device would still have a row and a marker.
  empty->RemoveObjects(0, empty->objectCount(), 0);
  rt.a.doc->RecordsChanged(true);
  rt.RoundTrip();
  const std::vector<std::string> s = rt.Section("#Object Configuration");
  // Eight lines: keyword, captions, three rows for the first device (status object and two
  // inputs), the marker, and two rows for the third device. That puts the marker at index 5.
  ASSERT_EQ(s.size(), 8u);
  // The marker counts devices from 1, so the device at index 2 is written as 3 and the empty
  // second one is passed over.
  EXPECT_EQ(s[5], "#nextDeviceObjects 3");
  EXPECT_EQ(rt.b.doc->GetDevF(0)->objectCount(), 3);
  EXPECT_EQ(rt.b.doc->GetDevF(1)->objectCount(), 0);
  ASSERT_EQ(rt.b.doc->GetDevF(2)->objectCount(), 2);
  // Back counts the added objects and steps over the status object: index 0 is the measurand
  // although the device holds two objects.
  EXPECT_EQ(rt.Back(2, 0)->objectAddrUp(), 3u);
  EXPECT_EQ(rt.Back(2, 0)->objectType(), otAI);
}

// Cell 7 is the down address. Whether it holds text with slashes or a plain number depends on the
// protocol of the device, not on the object type.
TEST(CSVObjects, DownAddressesByProtocol) {
  // Text for the masters that address by text, the number elsewhere.
  const struct {
    TDevSpec dev;
    std::uint8_t type;
    const char* set;
    const char* cell;
  } cases[] = {
      {{3, 0}, otDO, "7/8/9", "7/8/9"}, {{11, 0}, otDO, "3/4", "3/4"}, {{37, 0}, otDO, "4/5", "4/5"},
      {{1, 1}, otDO, "5/6", "5/6"},     {{1, 2}, otDO, "5/6", "5/6"},  {{1, 4}, otDO, "5", "5"},
      {{2, 0}, otAI, "42", "42"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    TObjRoundTrip rt("VU6", {c.dev});
    Objekt* o = rt.Add(0, c.type);
    // Stops the case if the model refuses the address, since the cell check would then compare
    // against some other value.
    ASSERT_TRUE(o->SetobjectAddrDownStr(c.set));
    rt.Save();
    const auto rows = Rows(rt.Section("#Object Configuration"));
    // The status object's row and the row of the added object; the second one is looked at.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Cells(rows[1])[7], c.cell);
  }
}

// The down address of an IEC 61850 object is its position in the device. The reader works it out
// and does not take it from cell 7.
TEST(CSVObjects, IEC61850ObjectsReadWithTheirPositionAsDownAddress) {
  TObjRoundTrip rt("VU6", {{13, 0}});
  for (int i = 0; i < 3; ++i) rt.Add(0, otDI)->SetS61850("LD0/GGIO1.Ind" + std::to_string(i + 1));
  rt.Save();
  // Whatever the file says.
  for (std::string& l : rt.lines)
    if (l.starts_with("'3;'DI")) {
      // Cells returns the cells without their leading apostrophe, and as copies, so the line can
      // be cleared and rebuilt from them. The apostrophes are put back while joining.
      auto cells = Cells(l);
      cells[7] = "999";
      l.clear();
      for (std::size_t i = 0; i < cells.size(); ++i) l += (i ? ";'" : "'") + cells[i];
    }
  rt.Read();
  // Positions count from 1 and the status object holds the first, so the three added objects come
  // back as 2, 3 and 4. The row changed to 999 must follow the same rule.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rt.Back(0, i)->objectAddrDown(), static_cast<std::uint32_t>(i + 2));
}

// Saving is not free of side effects for IEC 103: the object in memory takes over the combined
// down address too. Code that uses the document after a save meets that value.
TEST(CSVObjects, IEC103ObjectsLeaveTheSaveInTheirIEC103Form) {
  TObjRoundTrip rt("VU6", {{1, 3}});
  Objekt* o = rt.Add(0, otAI);
  o->fnCode = 160;
  o->infoCode = 144;
  o->index = 2;
  o->SetobjectAddrDown(5);
  // Taken before the save, while the address is still the 5 set above, because the save replaces
  // the address in the object.
  const std::uint32_t form = o->GetobjectAddrDownIEC103();
  rt.RoundTrip();
  EXPECT_EQ(o->objectAddrDown(), form);
  EXPECT_EQ(Cells(Rows(rt.Section("#Object Configuration"))[1])[7], std::to_string(form));
  EXPECT_EQ(rt.Back(0, 0)->objectAddrDown(), form);
}

// The reader with a file written by hand: one device of an IEC 104 master port.
struct THandFile {
  TObjRoundTrip rt{"VU6", {{1, 4}}};
  // A hand-written file brings no status object row, so Back must not step over one: index 0 is
  // then the first row given.
  THandFile() { rt.skip = 0; }
  std::vector<std::string> Read(std::vector<std::string> rows, const char* version = "74") {
    rt.lines = {std::string(";.;") + version + ";VU6;Date:31/12/24 14:05:07", "#Object Configuration", "#Nr;ObjTyp"};
    for (std::string& r : rows) rt.lines.push_back(r);
    rt.Read();
    return rt.b.m.Of(csvnError);
  }
};

TEST(CSVObjects, ReaderRepairsAndReports) {
  THandFile h;
  // The first row has 2 in the invert cell and 0 as index, the second an unknown type, and the
  // third three numbers out of range. The objects are created all the same, so one bad cell does
  // not lose its row or the rows after it.
  const auto errors = h.Read({
      "'1;'ai;'NR;'0;'0;'0;'0;'10;'2;'0;'100",
      "'2;'XYZ;'SN;'0;'0;'0;'1;'11;'1;'0;'101",
      "'3;'do_p139;'0;'0;'0;'0;'300;'12;'0;'0;'-1",
  });
  Objekt* a = h.rt.Back(0, 0);
  Objekt* b = h.rt.Back(0, 1);
  Objekt* c = h.rt.Back(0, 2);
  ASSERT_TRUE(a && b && c);
  // The type names were written in small letters in the first and third row, so the reader must
  // not depend on case. The unknown type in the second row becomes a plain input.
  EXPECT_EQ(a->objectType(), otAI);
  EXPECT_EQ(a->index, 1);  // 0 becomes 1
  EXPECT_EQ(a->invertResult, 0);
  EXPECT_EQ(b->objectType(), otDI);
  EXPECT_EQ(b->invertResult, 1);
  EXPECT_EQ(c->objectType(), otDO_P139);
  EXPECT_EQ(c->index, 1);         // 300 does not fit: the default stays
  EXPECT_EQ(c->objectAddrUp(), 0u);  // neither does -1
  ASSERT_GE(errors.size(), 3u);
  EXPECT_EQ(errors[0], "Device 1 Object 1 InvertResult parameter out of range, please check it.");
  // Messages quote the row without apostrophes, and their positions count from 0 in that text.
  // Before the 300 stand "3;" (2), "do_p139;" (8) and four times "0;" (8), which makes 18. The -1
  // follows 11 characters later, at 29.
  const std::string row3 = "3;do_p139;0;0;0;0;300;12;0;0;-1";
  // The third row raises more than one message, so these two are searched for instead of being
  // expected at a fixed place in the list.
  bool index = false, up = false;
  for (const std::string& e : errors) {
    index |= e == "Number out of range on line 6 at position 18: " + row3;
    up |= e == "Number out of range on line 6 at position 29: " + row3;
  }
  EXPECT_TRUE(index);
  EXPECT_TRUE(up);
}

TEST(CSVObjects, ValuesThatDoNotFitTheirFieldAreReported) {
  // One cell out of its field's range per row; each row reports it at that cell.
  const struct {
    // Several values lie just past the limit of their field: 256 needs a ninth bit, 4294967296 is
    // 2 to the power of 32, and 655.36 counted in hundredths is 65536. 1e39 is larger than a float
    // can hold.
    const char* name;
    std::size_t cell;
    const char* value;
  } cases[] = {
      {"index", 6, "256"},       {"up address", 10, "4294967296"}, {"dead band", 11, "655.36"},
      {"high dead band", 12, "128"}, {"raw maximum", 13, "1e39"},  {"critical minimum", 19, "128"},
      {"time", 28, "200"},       {"channel", 25, "65536"},         {"down address", 7, "99999999999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A row of 36 cells filled with "0", which the reader accepts everywhere but in the cell under
    // test. The expected count of one error depends on that.
    std::vector<std::string> cells(36, "0");
    cells[1] = "AI";
    cells[2] = "NR";
    cells[c.cell] = c.value;
    std::string row;
    for (std::size_t i = 0; i < cells.size(); ++i) row += (i ? ";'" : "'") + cells[i];
    THandFile h;
    const auto errors = h.Read({row});
    std::size_t pos = 0;
    // Adds the length of every cell before the tested one plus its semicolon, without the
    // apostrophe. For the index in cell 6 this is 2 + 3 + 3 + 2 + 2 + 2 = 14.
    for (std::size_t i = 0; i < c.cell; ++i) pos += cells[i].size() + 1;
    ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors[0]);
    // The down address is read by the rules of the protocol and may have a message of its own, so
    // for cell 7 a text naming the field is accepted as well.
    EXPECT_TRUE(errors[0].starts_with("Number out of range on line 4 at position " + std::to_string(pos)) ||
                (c.cell == 7 && errors[0].find("down address") != std::string::npos))
        << errors[0];
  }
}

// A forbidden-ports cell with an item no range reads is reported; the rest is kept.
// A control character a line cannot carry as it stands goes out as a blank, as a line
// break does.
TEST(CSVObjects, CommentsGoOutOnOneLineWithoutNulBytes) {
  // The length 8 is given because a plain literal would end at the NUL byte. The pair "\r\n" turns
  // into a single blank, so eight bytes become seven: "a b c d".
  EXPECT_EQ(CSVOneLine(std::string_view("a\0b\r\nc\nd", 8)), "a b c d");
  EXPECT_EQ(CSVOneLine(std::string_view("\0", 1)), " ");
  EXPECT_EQ(CSVOneLine("plain"), "plain");
}

// Each item between plus signs is judged by itself: "1+3-2" keeps 1 and drops the reversed span,
// "2+257" keeps 2. "None" and "0" both mean no forbidden port and raise no message.
TEST(CSVObjects, ForbiddenPortsThatNoRangeReadsAreReported) {
  const struct {
    const char* cell;
    const char* back;
    bool error;
  } cases[] = {{"None", "", false},       {"1+3..5", "1,3..5", false}, {"1-2000000000", "", true},
               {"1+3-2", "1", true},      {"2+x", "2", true},          {"99999999999", "", true},
               // Ports the range cannot hold (1..256) and a reversed span.
               {"300", "", true},         {"-1", "", true},            {"5..3", "", true},
               {"2+257", "2", true},      {"256", "256", false},       {"0", "", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    std::vector<std::string> cells(36, "0");
    cells[1] = "DI";
    cells[2] = "SN";
    cells[17] = c.cell;
    std::string row;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      row += (i ? ";'" : "'") + cells[i];
      // Sums the cells before cell 17 as the reader counts them: fifteen "0" cells of 2 characters
      // and two type cells of 3, so position 36.
      if (i < 17) pos += cells[i].size() + 1;
    }
    THandFile h;
    const auto errors = h.Read({row});
    // The object has to exist even when its cell was reported; an illegal range costs the range,
    // not the object.
    ASSERT_NE(h.rt.Back(0, 0), nullptr);
    EXPECT_EQ(h.rt.Back(0, 0)->forbiddenPorts2().rangeString(), c.back);
    if (c.error) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_TRUE(errors[0].starts_with("Illegal Range on line 4 at position " + std::to_string(pos) + ": "))
          << errors[0];
    } else {
      EXPECT_EQ(errors, std::vector<std::string>{});
    }
  }
}

TEST(CSVObjects, QB5HasNoLogFlagColumnsAndItsMeasurandsAreNotLogged) {
  TObjRoundTrip rt("QB5", {{1, 4}});
  Objekt* ai = rt.Add(0, otAI);
  // The flags are set to the opposite of what is expected back, here and for the input below. The
  // values read can therefore not have come from the file.
  ai->noCsvLog = ai->noMainLog = false;
  rt.Add(0, otDI)->noCsvLog = true;
  rt.RoundTrip();
  const auto s = rt.Section("#Object Configuration");
  EXPECT_EQ(s[1].find("NoCsvLog"), std::string::npos);
  EXPECT_EQ(s[1].find("ObjName"), std::string::npos);
  // With no column to read, the type decides: a measurand is taken as not logged, an input as
  // logged.
  EXPECT_TRUE(rt.Back(0, 0)->noCsvLog);
  EXPECT_TRUE(rt.Back(0, 0)->noMainLog);
  EXPECT_FALSE(rt.Back(0, 1)->noCsvLog);
  EXPECT_FALSE(rt.Back(0, 1)->noMainLog);
}

// Version 60 lies below both the log flags (61) and the change filter (64), so the reader has to
// supply all three. A counter is treated like a measurand here.
TEST(CSVObjects, OldFilesLogNoMeasurandsAndFilterEveryChange) {
  TObjRoundTrip rt("VU6", {{1, 4}});
  rt.Add(0, otCN)->FilterChange = false;
  rt.Add(0, otDI)->FilterChange = false;
  rt.RoundTrip(60);
  EXPECT_TRUE(rt.Back(0, 0)->noCsvLog && rt.Back(0, 0)->noMainLog);
  EXPECT_FALSE(rt.Back(0, 1)->noCsvLog || rt.Back(0, 1)->noMainLog);
  EXPECT_TRUE(rt.Back(0, 0)->FilterChange && rt.Back(0, 1)->FilterChange);
}

// High and zero dead band share cell 12, and product and version decide which one it holds. Writer
// and reader must decide alike: a "2" is 4 as a high dead band in halves, but would be 200 as a
// zero dead band in hundredths.
TEST(CSVObjects, SecondDeadBandByProductAndVersion) {
  const struct {
    const char* code;
    std::int32_t version;
    const char* cell;     // the written DB2 cell for high 4 (2) and zero 150 (1.5)
    std::uint16_t zero;   // read back
  } cases[] = {
      {"VU6", 74, "2", 0},          {"VU6e", 74, "1.5", 150},         {"VU6e", 45, "2", 0},
      {"VU6e", 46, "1.5", 150},     {"HLK-LA-R4-HH", 59, "2", 0},     {"HLK-LA-R4-HH", 60, "1.5", 150},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.version));
    TObjRoundTrip rt(c.code, {{1, 4}});
    Objekt* o = rt.Add(0, otAI);
    o->HighDeadBand = 4;
    o->ZeroDeadBand = 150;
    rt.RoundTrip(c.version);
    EXPECT_EQ(Cells(Rows(rt.Section("#Object Configuration"))[1])[12], c.cell);
    EXPECT_EQ(rt.Back(0, 0)->ZeroDeadBand, c.zero);
  }
}

// Version 34 is the last one with a number in this cell. Ports 1, 3 and 4 are 1 + 4 + 8 = 13 as
// one bit per port, but 1 + 3 * 32 + 4 * 1024 = 4193 as 5-bit numbers. Three ports is the most the
// second form can hold, so the example must not grow.
TEST(CSVObjects, ForbiddenPortsBelowVersion35AreTheProductsBinaryForm) {
  for (const char* code : {"VU6", "QB5"}) {
    SCOPED_TRACE(code);
    TObjRoundTrip rt(code, {{1, 4}});
    Objekt* o = rt.Add(0, otDI);
    o->forbiddenPorts2().Setplusform("1+3+4");
    rt.RoundTrip(34);
    EXPECT_EQ(Cells(Rows(rt.Section("#Object Configuration"))[1])[17], std::to_string(o->forbiddenPorts()));
    EXPECT_EQ(rt.Back(0, 0)->forbiddenPorts2().plusform(), "1+3+4");
  }
}

// Before version 35 the cell is the binary form of the product the file names.
TEST(CSVObjects, OldForbiddenPortWordsAreReadByTheFilesProduct) {
  // The receiving document is a VU6 in all cases while the header names the product. The word 5
  // thus gives ports 1 and 3 from a QB5 file, and port 5 from a VU6 file.
  const struct {
    const char* fileProduct;
    const char* word;
    const char* ports;
  } cases[] = {
      {"QB5", "5", "1+3"},                 // bit n-1 for port n
      {"VU6", "5", "5"},                   // up to three 5-bit port numbers
      {"VU6", "4193", "1+3+4"},          // 1, 3 and 4 in bits 0, 5 and 10
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fileProduct) + " " + c.word);
    THandFile h;
    // The lines are set directly because THandFile::Read writes a fixed VU6 header. The row ends
    // with cell 17, which shows that the reader takes rows without the later cells.
    h.rt.lines = {std::string(";.;30;") + c.fileProduct + ";Date:31/12/24 14:05:07", "#Object Configuration", "#Nr",
                  std::string("'1;'DI;'SN;'0;'0;'0;'1;'0;'0;'0;'0;'0;'0;'0;'0;'0;'0;'") + c.word};
    h.rt.Read();
    ASSERT_NE(h.rt.Back(0, 0), nullptr);
    EXPECT_EQ(h.rt.Back(0, 0)->forbiddenPorts2().plusform(), c.ports);
  }
}

// A text holding a line break cannot end its line early.
TEST(CSVObjects, LineBreaksInTextsStayInTheirLine) {
  TObjRoundTrip rt("VU6", {{1, 4}});
  rt.Add(0, otDI)->SetComment("first\r\nsecond\nthird\rfourth");
  rt.Add(0, otDI)->SetAddrName("name\nbroken");
  rt.Add(0, otDI)->SetComment("after");
  rt.RoundTrip();
  // The status object and three inputs. A break that got through would cut a row in two and change
  // this count, and would shift the objects read after it.
  EXPECT_EQ(Rows(rt.Section("#Object Configuration")).size(), 4u);
  EXPECT_EQ(rt.Back(0, 0)->Comment(), "first second third fourth");
  EXPECT_EQ(rt.Back(0, 1)->AddrName(), "name broken");
  EXPECT_EQ(rt.Back(0, 2)->Comment(), "after");
  EXPECT_EQ(rt.b.doc->GetDevF(0)->objectCount(), 4);
}

// A comment longer than every reader takes (an SCL import fills them from long
// descriptions) is cut by the save, which says so, and the file opens again without a
// message; a longer one another program wrote is cut by the reader with a warning.
TEST(CSVObjects, LongCommentsAreCutOnSavingAndOnReadingWithAWarning) {
  TObjRoundTrip rt("VU6", {{1, 4}});
  std::string text;
  // The literal is split after the escape because the letters b to f are hex digits and would be
  // taken into it. The first letter is one character of two bytes, so each round adds 10
  // characters but 11 bytes; a cut that counted bytes would end too early.
  for (int i = 0; i < 15; ++i) text += "\xc3\xa4" "bcdefghij";  // 150 characters
  std::string first100;
  for (int i = 0; i < 10; ++i) first100 += "\xc3\xa4" "bcdefghij";
  rt.Add(0, otDI)->SetComment(text);
  rt.AddFormula()->SetComment(text);
  rt.RoundTrip();
  // The message quotes the part that is kept and then the first 20 characters of the 50 that were
  // cut off, followed by dots.
  const std::string said = "Comment cut to 100 characters on saving: \"" + first100 +
                           "\" (it went on \"\xc3\xa4" "bcdefghij\xc3\xa4" "bcdefghij...\")";
  // One warning for the object and one for the formula, in the same words. They belong to the
  // saving document; the one that reads the file back must stay silent, which the next two checks
  // cover.
  EXPECT_EQ(rt.a.m.Of(csvnWarning), (std::vector<std::string>(2, said)));
  EXPECT_EQ(rt.b.m.Of(csvnError), std::vector<std::string>{});
  EXPECT_EQ(rt.b.m.Of(csvnWarning), std::vector<std::string>{});
  EXPECT_EQ(rt.Back(0, 0)->Comment(), first100);
  EXPECT_EQ(rt.b.doc->GetFrmObjX(0)->Comment(), first100);

  // The same rows with the whole comment, as another program may write them.
  TObjRoundTrip hand("VU6", {{1, 4}});
  hand.lines = rt.lines;
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < hand.lines.size(); ++i) {
    const std::size_t p = hand.lines[i].find(first100);
    if (p == std::string::npos) continue;
    // Puts the full text back in place of the cut one, which leaves the rest of the saved row as
    // it was.
    hand.lines[i].replace(p, first100.size(), text);
    // Line numbers in messages start at 1, the index here at 0.
    at.push_back(i + 1);
  }
  // The object's row and the formula's row. If the saved text changed so that it is not found, the
  // warnings below would have nothing to be compared with.
  ASSERT_EQ(at.size(), 2u);
  ASSERT_TRUE(hand.Read());
  EXPECT_EQ(hand.b.m.Of(csvnError), std::vector<std::string>{});
  const std::vector<std::string> warnings = hand.b.m.Of(csvnWarning);
  ASSERT_EQ(warnings.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k)
    EXPECT_TRUE(warnings[k].starts_with("Comment cut to 100 characters on line " + std::to_string(at[k]) +
                                        " at position "))
        << warnings[k];
  EXPECT_EQ(hand.Back(0, 0)->Comment(), first100);
  EXPECT_EQ(hand.b.doc->GetFrmObjX(0)->Comment(), first100);
}

// ---------------------------------------------------------------------------------------
// Street-light cells

TEST(CSVObjects, StreetLightCellsGoWithTheObjectRowOfTheStreetLightController) {
  TObjRoundTrip rt("HLK-LA-R4-HH", {{1, 4}});
  Objekt* o = rt.Add(0, otDI);
  o->SetobjectAddrUp(40);
  o->SetIoOpcId(9);
  test::FillStreetLight(*o);
  rt.RoundTrip();
  const auto want = Fields(*o);
  const auto got = Fields(*rt.Back(0, 0));
  EXPECT_EQ(Diff(want, got), std::vector<std::string>{});
}

// At version 54 the last two columns are OPCID and Name, and the Name cell is filled from the
// object's comment. The other street-light fields fall back to their defaults although the source
// object had them set.
TEST(CSVObjects, AVersion54StreetLightFileCarriesOnlyTheName) {
  TObjRoundTrip rt("HLK-LA-R4-HH", {{1, 4}});
  Objekt* o = rt.Add(0, otDI);
  o->SetComment("lamp");
  o->SetIoOpcId(9);
  test::FillStreetLight(*o);
  rt.RoundTrip(54);
  const auto s = rt.Section("#Object Configuration");
  const auto caps = Cells(s[1]);
  EXPECT_EQ(caps[caps.size() - 2], "OPCID");
  EXPECT_EQ(caps.back(), "Name");
  EXPECT_EQ(Cells(Rows(s)[1]).back(), "lamp");
  Objekt* back = rt.Back(0, 0);
  EXPECT_EQ(back->IoOpcId(), 9);
  EXPECT_EQ(back->SlID, 0);
  EXPECT_EQ(back->BrowseName, "");
  EXPECT_EQ(back->Comment(), "lamp");
  EXPECT_EQ(rt.b.m.Of(csvnError), std::vector<std::string>{});
}

TEST(CSVObjects, OPCObjectsOfTheElectricKindCarryTheStreetLightCells) {
  TObjRoundTrip rt("VU6e", {{1, 4}});
  // The port makes the product write the "#SLOBJECTS" section, through which the street-light
  // fields of objects and formulas travel here.
  rt.AddPort(34);
  Objekt* o = rt.Add(0, otAI);
  o->SetobjectAddrUp(41);
  o->SetIoOpcId(3);
  test::FillStreetLight(*o);
  ObjektFrm* frm = rt.AddFormula();
  // An up address different from the object's, since the section's rows are tied to their owner by
  // this number.
  frm->SetobjectAddrUp(42);
  frm->BrowseName = "sum";
  frm->NodeID = 99;
  rt.RoundTrip();
  EXPECT_EQ(Diff(Fields(*o), Fields(*rt.Back(0, 0))), std::vector<std::string>{});
  const auto sl = rt.Section("#SLOBJECTS");
  ASSERT_EQ(sl.size(), 5u);  // keyword, captions, the status object, the object and the formula
  EXPECT_EQ(Cells(sl[1])[7], "Obj.addr^");
  // Formulas follow the objects, so the last of the five lines is the formula's.
  EXPECT_EQ(Cells(sl[4])[7], "42");
  ObjektFrm* fb = rt.b.doc->GetFrmObjX(0);
  ASSERT_NE(fb, nullptr);
  EXPECT_EQ(fb->BrowseName, "sum");
  EXPECT_EQ(fb->NodeID, 99);
}

TEST(CSVObjects, StreetLightObjectRowsFindTheirObjectByUpAddress) {
  for (const char* keyword : {"#SLOBJECTS", "#opcobjects"}) {
    SCOPED_TRACE(keyword);
    TObjRoundTrip rt("VU6e", {{1, 4}});
    // The object is put straight into the receiving document, because the file below has a
    // street-light section but no object section that could create it.
    Objekt* o = rt.b.doc->AddObjectsPS(rt.b.doc->GetDevF(0), nullptr, -1, 1);
    o->SetobjectAddrUp(500);
    // Has 501 in cell 7, an address no object holds. The row must be reported and passed over
    // without touching object 500.
    const std::string missing = "'0;'0;'0;'0;'1;'x;'0;'501;'n;'off;'on;'1;'0;'0;'c;'0;'W;'0";
    rt.lines = {";.;74;VU6e;Date:31/12/24 14:05:07", keyword, "#Nr;Feeder",
                "'7;'2;'3;'0;'4;'Lamp;'55;'500;'name;'off;'on;'1;'-1;'9;'chk;'6;'kW;'1", missing, "'1;'2"};
    rt.Read();
    EXPECT_EQ(o->SlID, 7);
    EXPECT_EQ(o->BrowseName, "Lamp");
    EXPECT_EQ(o->NodeID, 55);
    EXPECT_EQ(o->OnState, "on");
    EXPECT_EQ(o->AlarmMin, -1);
    EXPECT_EQ(o->UnitStr, "kW");
    EXPECT_TRUE(o->PeriodicSave);
    const std::string m = "0;0;0;0;1;x;0;501;n;off;on;1;0;0;c;0;W;0";
    // The first message points at cell 7: "0;0;0;0;1;x;0;" is 14 characters long. The row "1;2"
    // has no cell 7, so its position is its end, 3.
    EXPECT_EQ(rt.b.m.Of(csvnError), (std::vector<std::string>{
                                       "ReadSLObj, object not found! on line 5 at position 14: " + m,
                                       "ReadSLObj, object not found! on line 6 at position 3: 1;2",
                                   }));
  }
}

// Objects sharing an up address keep the street-light cells of their own rows; a
// formula sharing it gets its own.
TEST(CSVObjects, ObjectsSharingAnUpAddressKeepTheirStreetLightCells) {
  const struct {
    const char* code;
    bool opcPort;
  } cases[] = {{"HLK-LA-R4-HH", false}, {"VU6e", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    TObjRoundTrip rt(c.code, {{1, 4}});
    if (c.opcPort) rt.AddPort(34);
    // The two inputs get no address of their own, and the measurand later shares 7 with the
    // formula. A search by up address alone would hand the second row of such a pair to the first
    // owner.
    Objekt* a = rt.Add(0, otDI);
    Objekt* b = rt.Add(0, otDI);
    Objekt* d = rt.Add(0, otAI);
    a->BrowseName = "a";
    b->BrowseName = "b";
    d->SetobjectAddrUp(7);
    d->BrowseName = "d";
    ObjektFrm* frm = rt.AddFormula();
    frm->SetobjectAddrUp(7);
    frm->BrowseName = "f";
    rt.RoundTrip();
    EXPECT_EQ(rt.Back(0, 0)->BrowseName, "a");
    EXPECT_EQ(rt.Back(0, 1)->BrowseName, "b");
    EXPECT_EQ(rt.Back(0, 2)->BrowseName, "d");
    EXPECT_EQ(rt.b.doc->GetFrmObjX(0)->BrowseName, "f");
    EXPECT_EQ(rt.b.m.Of(csvnError), std::vector<std::string>{});
  }
}

// None of the three formulas is given an up address, so their names can come back in order only if
// the reader goes on to the next formula with each row.
TEST(CSVObjects, FormulasSharingAnUpAddressKeepTheirStreetLightCells) {
  TObjRoundTrip rt("HLK-LA-R4-HH", {{1, 4}});
  rt.Add(0, otDI)->BrowseName = "object";
  for (const char* name : {"f1", "f2", "f3"}) {
    ObjektFrm* frm = rt.AddFormula();
    frm->BrowseName = name;
  }
  rt.RoundTrip();
  EXPECT_EQ(rt.Back(0, 0)->BrowseName, "object");
  EXPECT_EQ(rt.b.doc->GetFrmObjX(0)->BrowseName, "f1");
  EXPECT_EQ(rt.b.doc->GetFrmObjX(1)->BrowseName, "f2");
  EXPECT_EQ(rt.b.doc->GetFrmObjX(2)->BrowseName, "f3");
  EXPECT_EQ(rt.b.m.Of(csvnError), std::vector<std::string>{});
}

// The section depends on three things: the product, an OPC port, and the version. VU6e writes it
// at 74 with a port, but neither without the port nor at version 54.
TEST(CSVObjects, StreetLightSectionOnlyWhereStreetLightOrOPCObjectsAre) {
  const struct {
    const char* code;
    bool opcPort;
    std::int32_t version;
    bool written;
  } cases[] = {
      {"VU6", false, 74, false}, {"VU6e", false, 74, false}, {"VU6e", true, 74, true},
      {"VU6e", true, 54, false}, {"HLK-LA-R4-HH", false, 74, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.version));
    TObjRoundTrip rt(c.code, {{1, 4}});
    if (c.opcPort) rt.AddPort(34);
    rt.Add(0, otDI);
    rt.Save(c.version);
    EXPECT_EQ(!rt.Section("#SLOBJECTS").empty(), c.written);
  }
}

// ---------------------------------------------------------------------------------------
// What the model makes of the cells

// A command of an IEC 101 master whose pulse field is 0 shows, saves and goes to the
// XML as "inherited", as one whose field is 1 does; the file keeps what is shown.
TEST(CSVObjects, IEC101CommandsKeepWhatTheyShow) {
  for (std::uint8_t byte : {0, 1, 2, 3, 8, 11, 16, 26, 40}) {
    SCOPED_TRACE(static_cast<int>(byte));
    TObjRoundTrip rt("VU6", {{1, 1}});
    Objekt* o = rt.Add(0, otDO);
    o->objectSubTypeDown = byte;
    rt.RoundTrip();
    Objekt* back = rt.Back(0, 0);
    // The byte itself is not compared, because two values of the pulse field show the same text
    // and the file stores what is shown. The display text and the three XML texts are what has to
    // survive.
    EXPECT_EQ(back->setObjectSubTypeDownFromNrToStr(), o->setObjectSubTypeDownFromNrToStr());
    EXPECT_EQ(back->GetSubTypeDownStringXMLpulse(), o->GetSubTypeDownStringXMLpulse());
    EXPECT_EQ(back->GetSubTypeDownStringXMLexec(), o->GetSubTypeDownStringXMLexec());
    EXPECT_EQ(back->GetSubTypeDownStringXML(), o->GetSubTypeDownStringXML());
  }
}

// A regulating-step command (steppoint 2) shows "RS"; its down byte keeps bit 2.
TEST(CSVObjects, RegulatingStepCommandsKeepTheirKind) {
  const struct {
    TDevSpec dev;
    std::uint8_t type;
    std::uint8_t byte;
  } cases[] = {
      {{1, 4}, otDO, 4 | 8},  {{1, 1}, otDO, 4 | 2 | 0x10}, {{1, 4}, otDO_P139, 4 | 0x18},
      {{3, 0}, otDO, 4 | 8},  {{13, 0}, otDO, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    TObjRoundTrip rt("VU6", {c.dev});
    Objekt* o = rt.Add(0, c.type);
    o->objectSubTypeDown = c.byte;
    o->steppoint = 2;
    rt.RoundTrip();
    // Here the byte is compared as it is: 4 | 8 must come back as 12, with bit 2 still set. The
    // steppoint is checked separately, as the kind would be lost if either of them fell back to a
    // default.
    EXPECT_EQ(rt.Back(0, 0)->objectSubTypeDown, c.byte);
    EXPECT_EQ(rt.Back(0, 0)->steppoint, 2);
  }
}

// Goes through all four up subtypes, so two of them sharing one text in the file would show up as
// a wrong value read back.
TEST(CSVObjects, DiagnosticInputsKeepTheirKind) {
  for (std::uint8_t up : {0, 1, 2, 3}) {
    SCOPED_TRACE(static_cast<int>(up));
    TObjRoundTrip rt("VU6", {{1, 4}});
    rt.Add(0, otDI)->SetobjectSubTypeUp(up);
    rt.RoundTrip();
    EXPECT_EQ(rt.Back(0, 0)->SubTypeUp(), up);
  }
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// Rows beyond the document's limits are skipped and counted in the end-of-load report.
TEST(CSVObjects, RowsBeyondTheLimitsAreSkippedAndReported) {
  const struct {
    const char* keyword;
    const char* row;
    std::int32_t rows;
    const char* warning;
    std::int32_t objects, formulas;
  } cases[] = {
      // The rows start on line 4.
      {"#Object Configuration", "'1;'DI", 8192 + 5, "5 objects not read (over limit), the first on line 8196", 8192, 0},
      {"#Formula Object Configuration", "'0;'0", 1024 + 3,
       "3 formulas not read (over 1024 limit), the first on line 1028", 0, 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyword);
    test::TObjRoundTrip rt("VU6", {{1, 4}});
    // Set on the receiving document before reading, since it is the reader that applies the
    // limits.
    rt.b.doc->Setlimited(true);
    rt.lines = {";.;74;VU6;Date:31/12/24 14:05:07", c.keyword, "#Nr"};
    for (std::int32_t i = 0; i < c.rows; ++i) rt.lines.push_back(c.row);
    // Drops messages from setting up the document, because the list is compared as a whole below.
    rt.b.m.lines.clear();
    rt.Read();
    // One warning for the whole load, with the count and the first line, instead of one for each
    // skipped row.
    EXPECT_EQ(rt.b.m.Of(csvnWarning), std::vector<std::string>{c.warning});
    EXPECT_EQ(rt.b.doc->GetDevF(0)->objectCount(), c.objects);
    EXPECT_EQ(rt.b.doc->FormulaCount(), c.formulas);
  }
}

}  // namespace
}  // namespace gw
