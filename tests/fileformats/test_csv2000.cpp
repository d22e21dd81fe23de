// The SCADA object list: the export's columns and type texts, the import's header test,
// its devices and objects, and the fingerprint.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "csv_fixture.h"
#include "setup_CSV2000FileFormat.h"
#include "setup_saveHistoryData.h"

using namespace gw;
using namespace gw::test;

namespace {

namespace fs = std::filesystem;

// Both caption lines have 19 columns, and each exported row below has 19 cells to match: ID,
// conversion and type, then 1 and the up address, nine zeros, the name as the 15th cell and four
// more zeros. A column added to one line must be added to the other and to every expected row.
const std::string kHeader1 =
    "MOOTMISE_ID;KONV_TUUP;TUUP;AT_KONTR;AT_OBJ;103_INF_NR;AT_VALJ_TUUP;YT_KONTR_1;YT_KONTR_2;YT_KONTR_3;YT_KONTR_4;"
    "YT_KONTR_5;YT_OBJ;YT_JUHT_KANAL;NIMI;YHIK;LOKS;MIN_MAST_V;MAX_MAST_V";
const std::string kHeader2 =
    "ID;Conv.;Type;LL contr.;LL obj.;LL inf.no.;LL param.;1.HL c/c;2.HL c/c;3.HL c/c;4.HL c/c;5.HL c/c;HL obj.;"
    "HL c.op.chan.;Name;Unit;DeadB.;Min val.;Max val.";
// The document is declared before the format object, so it is built first and destroyed last. The
// format object gets only the raw pointer from doc.get(), and the unique_ptr keeps ownership, so
// swapping the two members would turn the order of destruction round.
struct Fixture {
  std::unique_ptr<TGWSetupData> doc = MakeDoc("VU6");
  TCSV2000FileFormat f;
  Fixture() { f.SetGWSetup(doc.get()); }

  // Each call makes a new port as well as a device. The port's id links the two, so the protocol
  // that the device is seen with is the one given here.
  Device* AddDevice(std::uint8_t protocol) {
    Port* p = doc->AddPortsPS(nullptr, -1, 1);
    p->Protocol = protocol;
    Device* d = doc->AddDevicesPS(nullptr, false, -1, 1);
    d->SetPortNr(p->id());
    return d;
  }
  // An up address of 0 stands for none: the export leaves such an object out.
  Objekt* AddObject(Device* d, std::uint8_t type, std::uint32_t up, const char* name) {
    Objekt* o = doc->AddObjectsPS(d, nullptr, -1, 1);
    o->SetioType(type);
    o->SetobjectAddrUp(up);
    o->SetComment(name);
    return o;
  }
  // Only the objects given: the new device's status object keeps no up address.
  void ClearUpAddresses() {
    for (Device* d : *doc->DeviceList)
      for (Objekt* o : d->ObjectList()) o->SetobjectAddrUp(0);
  }
};

// With every up address cleared the export is the two caption lines alone and still succeeds, so
// an empty list is no failure.
TEST(CSV2000Export, HeaderLinesAndOneTemplateRowPerObjectWithAnUpAddress) {
  Fixture t;
  t.ClearUpAddresses();
  TStrings empty;
  ASSERT_TRUE(t.f.generateCSV(empty));
  EXPECT_EQ(empty, (TStrings{kHeader1, kHeader2}));

  Device* d = t.AddDevice(5);
  // The clearing is repeated because the device just added brings its own status object. It has to
  // stand before the AddObject calls, or it would wipe the 7 and the 4000000000 they set.
  t.ClearUpAddresses();
  t.AddObject(d, 0, 0, "skipped");
  t.AddObject(d, 0, 7, "Breaker 1");
  // 4000000000 is above 2147483647, so the row shows it correctly only if the address is printed
  // as an unsigned 32-bit number.
  t.AddObject(d, 1, 4000000000u, "U;L1");
  TStrings lines;
  ASSERT_TRUE(t.f.generateCSV(lines));
  const TStrings want{kHeader1, kHeader2, "1;IEC->IEC;BI;1;7;0;0;0;0;0;0;0;0;0;Breaker 1;0;0;0;0",
                      // No quoting in this list: a ";" in a name would shift the columns.
                      "2;IEC->IEC;AI;1;4000000000;0;0;0;0;0;0;0;0;0;U,L1;0;0;0;0"};
  EXPECT_EQ(lines, want);
  // The count equals the last ID written. The object with address 0 takes no number, so "Breaker
  // 1" is 1 and the next one is 2.
  EXPECT_EQ(t.f.n, 2);
  // A depth of 0 shows that whatever the export opened on the document's save counter, it also
  // closed.
  EXPECT_EQ(t.doc->SaveDepth(), 0);
}

TEST(CSV2000Export, TypeTextsOfEveryObjectType) {
  Fixture t;
  Device* d = t.AddDevice(5);  // DNP3 master: command texts without a pulse suffix
  Device* iec = t.AddDevice(1);
  const struct {
    Device* dev;
    std::uint8_t type;
    const char* subText;  // the down sub-type as the grid shows it; null: leave it
    const char* want;
  } cases[] = {
      {d, 0, nullptr, "BI"},          {d, 1, nullptr, "AI"},         {d, 2, nullptr, "II"},
      {d, 3, nullptr, "TX"},          {d, 4, nullptr, "ST"},         {d, 101, nullptr, "AO"},
      {d, 102, nullptr, "DO_FN"},     {d, 103, nullptr, "DO_P139"},  {d, 100, "DB D.Ex", "BO_D_E"},
      {d, 100, "DB S.Ex", "BO_D_SE"}, {d, 100, "SN D.Ex", "BO_S_E"}, {d, 100, "SN S.Ex", "BO_S_SE"},
      // An IEC master's command text ends in its pulse kind, which the type does not show.
      {iec, 100, "DB S.Ex INH", "BO_D_SE"},
  };
  for (const auto& c : cases) {
    Objekt* o = t.AddObject(c.dev, c.type, 1, "o");
    if (c.subText) {
      o->setSubTypedownFromStrToNr(c.subText);
      // Turning the number back into text proves that the text was known. Otherwise an unknown
      // text would leave some other sub-type in place, and the check after it would test the wrong
      // case.
      ASSERT_EQ(o->setObjectSubTypeDownFromNrToStr(), c.subText);
    }
    // For type 100 the first part of the text picks D (DB) or S (SN), and the second picks E
    // (D.Ex) or SE (S.Ex): "DB S.Ex" gives BO_D_SE. A trailing "INH" changes nothing.
    EXPECT_EQ(TCSV2000Format::exportTypeName(*o), c.want) << int(c.type) << " " << (c.subText ? c.subText : "");
  }
  // A DO whose text is none of the four.
  Objekt* led = t.AddObject(t.AddDevice(0), 100, 1, "o");
  // A text that matches none of the four falls back to BO_S_E. The device on protocol 0 supplies
  // such a text, which is printed when the check fails.
  EXPECT_EQ(TCSV2000Format::exportTypeName(*led), "BO_S_E") << led->setObjectSubTypeDownFromNrToStr();
}

TEST(CSV2000Export, FormulaObjectsFollowTheDevices) {
  Fixture t;
  Device* d = t.AddDevice(5);
  t.ClearUpAddresses();
  t.AddObject(d, 1, 3, "dev");
  t.doc->AddFormulasPS(nullptr, -1, 1);
  // AddFormulasPS is asked for one formula, which is taken to be the last in the list, hence the
  // index FormulaCount() - 1.
  Objekt* frm = t.doc->GetFrmObjX(t.doc->FormulaCount() - 1);
  frm->SetobjectAddrUp(9);
  frm->SetComment("sum");
  TStrings lines;
  t.f.generateCSV(lines);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], "1;IEC->IEC;AI;1;3;0;0;0;0;0;0;0;0;0;dev;0;0;0;0");
  // The numbering runs on from the device rows, so the formula object is 2. Only the start and the
  // end of the row are compared, which leaves the type cell between them open.
  EXPECT_TRUE(lines[3].starts_with("2;IEC->IEC;")) << lines[3];
  EXPECT_TRUE(lines[3].ends_with(";1;9;0;0;0;0;0;0;0;0;0;sum;0;0;0;0")) << lines[3];
}

TEST(CSV2000Import, ObjectsDevicesAndTheirPort) {
  Fixture t;
  t.AddDevice(3);
  // The counts are taken after a device and its port already exist. Everything below is relative
  // to them, which also shows that the import adds to the document and does not replace its
  // devices.
  const std::int32_t ports = t.doc->PortCount(), devices = t.doc->DeviceCount();
  // 33556229 has the bytes 5, 7, 0, 2 from the lowest.
  const TStrings lines{
      kScadaHeader,
      "1,BI_SGL,Feeder1,33556229,0,,0,11,Breaker,x",
      "2,BI_DBL,Feeder1,not a number,0,,0,12,Switch",
      "3,AI,feeder1,6,0,,0,13,Current",
      "4,BO_D_SE,,7,0,,0,14,Command",  // its device is the next line's
      "5,II,Feeder2,8,0,,0,15,Energy",
      "6,A0_T,Feeder2,9,0,,0,x,Setpoint",
      "7,B_PS,Feeder2,10,0,,0,16,Kept type",
      "8,D_FORM,Feeder2,11,0,INTERNAL,0,17,Status",
      "9,,Feeder2,12,0,,0,18,no type",
      "10,AI,Feeder2,13,0,,0,19",  // eight fields
      "11,AI,,14,0,,0,20,last without device",
  };
  // The import succeeds although the rows numbered 9, 10 and 11 are dropped: one has no type, one
  // has eight fields and one has no device with no later row to lend it one.
  ASSERT_TRUE(t.f.parseCSV(lines));
  // The three new devices share a single new port.
  ASSERT_EQ(t.doc->PortCount(), ports + 1);
  Port* port = t.doc->PortList->Items(ports);
  EXPECT_EQ(port->Protocol, 1);
  ASSERT_EQ(t.doc->DeviceCount(), devices + 3);
  // Device names are compared with their case, so "Feeder1" and "feeder1" become two devices, in
  // the order in which the rows first name them.
  const char* names[] = {"Feeder1", "feeder1", "Feeder2"};
  for (int i = 0; i < 3; ++i) {
    Device* d = t.doc->GetDevF(devices + i);
    EXPECT_EQ(d->Comment(), names[i]);
    EXPECT_EQ(d->PortNr(), port->id());
    EXPECT_EQ(d->ProtocolSubVersion().GetSubVerProto1(), 3) << "IEC 60870-5-103";
  }
  // Objects after the status object of each new device.
  Device* f1 = t.doc->GetDevF(devices);
  const std::int32_t s = f1->FirstFreeIndex();
  ASSERT_EQ(f1->objectCount(), s + 2);
  Objekt* o = f1->ObjectList().Items(s);
  EXPECT_EQ(o->objectType(), 0);
  EXPECT_EQ(o->objectSubTypeDown, 0);
  // The address is also split into bytes: 33556229 = 2 * 16777216 + 7 * 256 + 5. The lowest byte 5
  // is the function code, the next one 7 the information code, and the index is the highest byte
  // plus one, 2 + 1 = 3.
  EXPECT_EQ(o->objectAddrDown(), 33556229u);
  EXPECT_EQ(o->fnCode, 5);
  EXPECT_EQ(o->infoCode, 7);
  EXPECT_EQ(o->index, 3);
  EXPECT_EQ(o->objectAddrUp(), 11u);
  EXPECT_EQ(o->Comment(), "Breaker");
  o = f1->ObjectList().Items(s + 1);
  EXPECT_EQ(o->objectSubTypeDown, 1);
  // Text that is no number reads as 0 and the row is still imported. The index is then 0 + 1 = 1.
  EXPECT_EQ(o->objectAddrDown(), 0u);
  EXPECT_EQ(o->fnCode, 0);
  EXPECT_EQ(o->index, 1);

  Device* f1low = t.doc->GetDevF(devices + 1);
  ASSERT_EQ(f1low->objectCount(), s + 1);
  EXPECT_EQ(f1low->ObjectList().Items(s)->objectType(), 1);

  Device* f2 = t.doc->GetDevF(devices + 2);
  ASSERT_EQ(f2->objectCount(), s + 4);
  const struct {
    std::uint8_t type, sub;
    std::uint32_t up;
  } want[] = {{100, 3, 14}, {2, 0, 15}, {101, 0, 0}, {0, 0, 16}};
  // These are rows 4 to 7 in file order. Row 4 had no device and landed in Feeder2 with row 5, the
  // "x" of row 6 became up address 0, and the unknown type B_PS left type 0. Row 8 is absent
  // because it went into the status object.
  for (int i = 0; i < 4; ++i) {
    Objekt* x = f2->ObjectList().Items(s + i);
    EXPECT_EQ(x->objectType(), want[i].type) << i;
    EXPECT_EQ(x->objectSubTypeDown, want[i].sub) << i;
    EXPECT_EQ(x->objectAddrUp(), want[i].up) << i;
  }
  // KONV_TYPE "internal" in any case writes the device's status object.
  ASSERT_TRUE(f2->hasStatusObject);
  EXPECT_EQ(f2->statusObj()->Comment(), "Status");
  EXPECT_EQ(f2->statusObj()->objectAddrUp(), 17u);
  // A counter's type change sets its dead bands to 0.
  EXPECT_EQ(f2->ObjectList().Items(s + 1)->MidDeadBand, 0);
}

TEST(CSV2000Import, HeaderTestAndSemicolons) {
  std::string semi = kScadaHeader;
  for (char& c : semi)
    if (c == ',') c = ';';
  // The header is tested as a prefix, so an extra column passes while one missing character fails.
  // The separator found in the header then holds for all rows: a comma row in a semicolon file is
  // a single field and is dropped, yet the import still returns true.
  const struct {
    const char* what;
    TStrings lines;
    bool ok;
    std::int32_t newDevices;
  } cases[] = {
      {"comma", {kScadaHeader + ",EXTRA", "1,AI,D,1,0,,0,2,n"}, true, 1},
      {"semicolon", {semi, "1;AI;D;1;0;;0;2;n"}, true, 1},
      {"semicolon file, comma line", {semi, "1,AI,D,1,0,,0,2,n"}, true, 0},
      {"header in lower case", {"id" + kScadaHeader.substr(2), "1,AI,D,1,0,,0,2,n"}, false, 0},
      {"header cut", {kScadaHeader.substr(0, kScadaHeader.size() - 1), "1,AI,D,1,0,,0,2,n"}, false, 0},
      {"empty", {}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture t;
    const std::int32_t ports = t.doc->PortCount(), devices = t.doc->DeviceCount();
    EXPECT_EQ(t.f.parseCSV(c.lines), c.ok);
    EXPECT_EQ(t.doc->DeviceCount(), devices + c.newDevices);
    // The port is added only if some row yields a device.
    EXPECT_EQ(t.doc->PortCount(), ports + (c.newDevices ? 1 : 0));
  }
}

TEST(CSV2000Fingerprint, TheFourFormsOfTheFirst256Bytes) {
  std::string semi = kScadaHeader;
  for (char& c : semi)
    if (c == ',') c = ';';
  const std::string bom = "\xEF\xBB\xBF";
  std::string mixed = kScadaHeader;
  // Position 2 is the separator right after "ID". Mixing the two separators is refused even when
  // every other byte agrees.
  mixed[2] = ';';
  const struct {
    const char* what;
    std::string bytes;
    bool ok;
  } cases[] = {
      {"comma", kScadaHeader, true},
      {"semicolon", semi, true},
      {"mark and comma", bom + kScadaHeader, true},
      {"mark and semicolon", bom + semi, true},
      {"exactly 256", kScadaHeader.substr(0, 256), true},
      {"255 bytes", kScadaHeader.substr(0, 255), false},
      {"one separator of the other kind", mixed, false},
      {"lower case", "id" + kScadaHeader.substr(2), false},
      {"UTF-16 mark", "\xFF\xFE" + kScadaHeader, false},
      {"byte 256 differs", kScadaHeader.substr(0, 255) + "#", false},
  };
  // At most 256 bytes are handed over, as when only the start of a file is read. With the
  // three-byte mark in front, just 253 bytes of the header are left in that window, and they must
  // still be accepted.
  for (const auto& c : cases)
    EXPECT_EQ(TCSV2000Format::isValidFingerprint(reinterpret_cast<const std::uint8_t*>(c.bytes.data()),
                                                 std::min<std::size_t>(c.bytes.size(), 256)),
              c.ok)
        << c.what;
}

TEST(CSV2000File, ReadWithItsMarkOrInTheCodePage) {
  const std::string dir = GetTempDir() + "gw_csv2000_file/";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Both files hold the same two names. In the code page ä is the single byte E4 and µ is B5; in
  // UTF-8 they are C3 A4 and C2 B5. Either way the document must end up with the UTF-8 form.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cp1252", kScadaHeader + "\r\n1,AI,D\xE4,1,0,,0,2,Spannung \xB5V\r\n"},
      {"utf8 mark", "\xEF\xBB\xBF" + kScadaHeader + "\n1,AI,D\xC3\xA4,1,0,,0,2,Spannung \xC2\xB5V\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture t;
    const std::string path = dir + c.what + ".csv";
    ASSERT_EQ(WriteFileReplacing(path, c.bytes), fwOK);
    ASSERT_TRUE(t.f.FileLoad(path)) << t.f.LastError();
    Device* d = t.doc->GetDevF(t.doc->DeviceCount() - 1);
    EXPECT_EQ(d->Comment(), "D\xC3\xA4");
    EXPECT_EQ(d->ObjectList().Items(d->objectCount() - 1)->Comment(), "Spannung \xC2\xB5V");
  }
  Fixture t;
  EXPECT_FALSE(t.f.FileLoad(dir + "missing.csv"));
  EXPECT_NE(t.f.LastError().find("Cannot read"), std::string::npos) << t.f.LastError();
}

}  // namespace
