// The signal table: its head, sections, rows with their quoting, and the IEC type of
// every object kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "csv_fixture.h"
#include "setup_DateUtils.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Net.h"
#include "setup_csvSTFileFormat.h"
#include "setup_saveHistoryData.h"

using namespace gw;
using namespace gw::test;

namespace {

struct Fixture {
  // The document is declared before the format object that is handed a raw pointer to it, so it is
  // destroyed last and that pointer holds for the whole life of f.
  std::unique_ptr<TGWSetupData> doc = MakeDoc("VU6");
  TCSVSTFileFormat f;
  Fixture() {
    f.SetGWSetup(doc.get());
    TDateTime d = 0;
    // A constructor cannot use gtest's ASSERT macros, which return a value-less result, hence
    // EXPECT. The fixed time makes the date line of the head exact: 2024.03.05 14:07:09.
    EXPECT_TRUE(TryEncodeDateTime({2024, 3, 5, 14, 7, 9, 0}, d));
    f.SetUseDate(d);
    doc->LinuxConf().network1()->Sethostname("gw-north");
  }
  Port* AddPort(std::uint8_t protocol, const char* name) {
    Port* p = doc->AddPortsPS(nullptr, -1, 1);
    p->Protocol = protocol;
    p->SetComment(name);
    return p;
  }
  // The port must exist first, because the device is tied to it by id. An iecVariant of 0 leaves
  // the protocol sub-version as the document created it.
  Device* AddDevice(Port* p, const char* name, std::int32_t iecVariant = 0) {
    Device* d = doc->AddDevicesPS(nullptr, false, -1, 1);
    d->SetPortNr(p->id());
    d->SetComment(name);
    if (iecVariant) d->ProtocolSubVersion().SetSubVerProto1(iecVariant);
    // Only the objects a test adds.
    d->RemoveObjects(0, d->objectCount(), 0);
    doc->RecordsChanged(true);
    return d;
  }
  Objekt* AddObject(Device* d, std::uint8_t type, std::uint8_t up, std::uint32_t addr, const char* name) {
    Objekt* o = doc->AddObjectsPS(d, nullptr, -1, 1);
    o->SetioType(type);
    o->SetSubTypeUp(up);
    o->SetobjectAddrUp(addr);
    o->SetComment(name);
    return o;
  }
};

// Compares the whole output, so order, blank line and absence of extra lines count too. The
// expected lines show protocol 0 ports as columns, in the order they were added, while the
// protocol 1 port that carries the devices gets none.
TEST(SignalTable, HeadSectionsRowsAndQuoting) {
  Fixture t;
  // Only the ports and devices made here.
  t.doc->RemoveAllDevicesS();
  t.doc->RemoveAllPorts();
  t.doc->saveHistory->SetUseDate(1735653907);
  // Two saves give "rev 1" in the head: the number is one below the count of saves, which is why a
  // document with none shows "rev -1".
  t.doc->saveHistory->AddNew();
  t.doc->saveHistory->AddNew();
  Port* scada = t.AddPort(0, "SCADA 1");
  Port* master = t.AddPort(1, "Line");
  // The name holds a quote but no space: as a header field it is wrapped in quotes and its own
  // quote is doubled, giving "B""2".
  Port* second = t.AddPort(0, "B\"2");
  // The semicolon is deliberate: a section line is the bare device name and stays unquoted, unlike
  // the fields of a row.
  Device* d = t.AddDevice(master, "Feeder; north", 4);
  Objekt* ai = t.AddObject(d, 1, 2, 1001, "U L1");
  t.AddObject(d, 0, 1, 1002, "Q0");
  t.AddObject(d, 100, 0, 1003, "Q0 cmd")->objectSubTypeDown = 1;
  // The forbidden list is text with one-based port numbers, while isPortForbidden takes the id
  // itself, so a port with id 2 is written as 3. The row then has an empty field instead of x in
  // that port's column.
  ai->Setstring_forbiddenPorts(std::to_string(second->id() + 1));
  ASSERT_TRUE(ai->isPortForbidden(second->id()));
  ASSERT_FALSE(ai->isPortForbidden(scada->id()));
  // A device without objects still gets its name line and a header row.
  t.AddDevice(master, "empty", 4);

  TStrings lines;
  ASSERT_TRUE(t.f.generateCSV(lines));
  const std::string header = "nr;name;OFF;ON;type;\"IEC addr\";\"SCADA 1\";\"B\"\"2\";internal";
  const TStrings want{
      "gw-north",
      "2024.03.05 14:07:09",
      "VU6",
      "rev 1",
      "",
      "Feeder; north",
      header,
      "1;\"U L1\";;;M_ST_TB_1;1001;x;;",
      "2;Q0;;;M_DP_TB_1;1002;x;x;",
      "3;\"Q0 cmd\";;;C_DC_NA_1;1003;x;x;",
      "empty",
      header,
  };
  EXPECT_EQ(lines, want);
}

TEST(SignalTable, WithoutSlavePortsRowsHaveSevenFieldsAndFormulasComeLast) {
  Fixture t;
  // Clearing has to come before AddPort and AddDevice, or it would remove what the test adds.
  t.doc->RemoveAllDevicesS();
  t.doc->RemoveAllPorts();
  Device* d = t.AddDevice(t.AddPort(3, "mb"), "meter");
  t.AddObject(d, 2, 0, 5, "E");
  t.doc->AddFormulasPS(nullptr, -1, 1);
  ObjektFrm* frm = t.doc->GetFrmObjX(0);
  frm->SetioType(0);
  frm->SetSubTypeUp(1);
  frm->SetobjectAddrUp(77);
  frm->SetComment("alarm");
  TStrings lines;
  t.f.generateCSV(lines);
  // Must be fatal: stepping begin() forward by 5 below is undefined on a shorter list. The five
  // lines skipped are name, date, product code, revision and the blank one.
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[3], "rev -1") << "no save recorded";
  const TStrings tail(lines.begin() + 5, lines.end());
  const std::string header = "nr;name;OFF;ON;type;\"IEC addr\";internal";
  const TStrings want{"meter", header, "1;E;;;M_IT_NA_1;5;", "Formulas", header, "1;alarm;;;M_DP_TB_1;77;"};
  EXPECT_EQ(tail, want);
}

// The same object kind maps differently by device: type 1 with up 2 gives M_ST_TB_1 for variant 4,
// M_ST_NA_1 for variant 3 and M_ME_TE_1 on the protocol 13 port. An empty string means the object
// has no IEC type.
TEST(SignalTable, IECTypeOfEveryObjectKind) {
  Fixture t;
  Port* p104 = t.AddPort(1, "104");
  Port* p103 = t.AddPort(1, "103");
  Port* mb = t.AddPort(3, "mb");
  Port* c61850 = t.AddPort(13, "61850");
  Port* mbSlave = t.AddPort(2, "mbs");
  Device* d104 = t.AddDevice(p104, "a", 4);
  Device* d101 = t.AddDevice(p104, "b", 2);
  Device* d103 = t.AddDevice(p103, "c", 3);
  Device* dmb = t.AddDevice(mb, "d");
  Device* d61850 = t.AddDevice(c61850, "e");
  Device* dslave = t.AddDevice(mbSlave, "f");
  const struct {
    Device* dev;
    std::uint8_t type, up, down;
    const char* want;
  } cases[] = {
      {d104, 0, 0, 0, "M_SP_TB_1"}, {d104, 0, 1, 0, "M_DP_TB_1"}, {d104, 0, 2, 0, ""},
      {d104, 1, 0, 0, "M_ME_TD_1"}, {d104, 1, 1, 0, "M_ME_TF_1"}, {d104, 1, 2, 0, "M_ST_TB_1"},
      {d104, 2, 0, 0, "M_IT_TB_1"}, {d101, 1, 2, 0, "M_ST_TB_1"}, {d101, 2, 0, 0, "M_IT_TB_1"},
      {d103, 0, 1, 0, "M_DP_TB_1"}, {d103, 1, 0, 0, "M_ME_NA_1"}, {d103, 1, 2, 0, "M_ST_NA_1"},
      {d103, 2, 0, 0, ""},          {dmb, 0, 0, 0, "M_SP_NA_1"},  {dmb, 0, 1, 0, "M_DP_NA_1"},
      {dmb, 1, 0, 0, "M_ME_NA_1"},  {dmb, 1, 1, 0, "M_ME_NC_1"},  {dmb, 1, 2, 0, "M_ST_NA_1"},
      {dmb, 2, 0, 0, "M_IT_NA_1"},  {d61850, 0, 0, 0, "M_SP_TB_1"}, {d61850, 1, 2, 0, "M_ME_TE_1"},
      {d61850, 2, 0, 0, ""},        {dslave, 0, 0, 0, ""},        {dslave, 1, 0, 0, ""},
      {dmb, 100, 0, 2, "C_SC_NA_1"}, {dmb, 100, 0, 3, "C_DC_NA_1"}, {dslave, 100, 0, 0, "C_SC_NA_1"},
      {d104, 101, 0, 0, "C_SE_NA_1"}, {d104, 101, 1, 0, "C_SE_NB_1"}, {d104, 101, 2, 0, "C_SE_NC_1"},
      {d104, 101, 3, 0, ""},         {d104, 3, 0, 0, ""},          {d104, 4, 0, 0, ""},
      {d104, 102, 0, 0, ""},         {d104, 103, 0, 0, ""},        {dmb, 0, 9, 0, "M_DP_NA_1"},  // low 3 bits
  };
  for (const auto& c : cases) {
    Objekt* o = t.AddObject(c.dev, c.type, 0, 1, "o");
    // The sub-type is written after creation, replacing the 0 passed to AddObject. In the last
    // case 9 is binary 1001, whose low three bits are 1, so the result equals that of up 1.
    o->SetobjectSubTypeUp(c.up);
    o->objectSubTypeDown = c.down;
    EXPECT_EQ(t.f.TypeMnemonic(TCSVSTFormat::iecTypeOfObject(*o)), c.want)
        << c.dev->Comment() << " type " << int(c.type) << " up " << int(c.up);
  }
  t.doc->AddFormulasPS(nullptr, -1, 1);
  // Takes the newest formula by index, since this test does not clear the document first. The one
  // object serves all cases because each pass overwrites both fields.
  ObjektFrm* frm = t.doc->GetFrmObjX(t.doc->FormulaCount() - 1);
  const struct {
    std::uint8_t type, up;
    const char* want;
  } frms[] = {{0, 0, "M_SP_TB_1"}, {0, 1, "M_DP_TB_1"}, {1, 0, "M_ME_TD_1"}, {1, 1, "M_ME_TF_1"},
              {1, 2, "M_ME_TE_1"}, {1, 3, ""},          {2, 0, ""}};
  for (const auto& c : frms) {
    frm->SetioType(c.type);
    frm->SetobjectSubTypeUp(c.up);
    EXPECT_EQ(t.f.TypeMnemonic(TCSVSTFormat::iecTypeOfObject(*frm)), c.want)
        << "formula type " << int(c.type) << " up " << int(c.up);
  }
}

TEST(SignalTable, TypeMnemonicTable) {
  // No document is set: the table is readable right after construction.
  TCSVSTFormat f;
  const struct {
    std::uint8_t id;
    const char* want;
  } cases[] = {{0, ""},           {1, "M_SP_NA_1"},   {21, "M_ME_ND_1"}, {22, ""},           {30, "M_SP_TB_1"},
               {40, "M_EP_TF_1"}, {41, ""},           {45, "C_SC_NA_1"}, {51, "C_BO_NA_1"},  {58, ""},
               {70, "M_EI_NA_1"}, {100, "C_IC_NA_1"}, {106, "C_CD_NA_1"}, {107, ""},         {113, "P_AC_NA_1"},
               {120, "F_FR_NA_1"}, {126, "F_DR_TA_1"}, {127, ""},
               // Both sides of every gap of the standard's table.
               {29, ""}, {44, ""}, {46, "C_DC_NA_1"}, {52, ""}, {69, ""}, {71, ""}, {99, ""}, {109, ""},
               {110, "P_ME_NA_1"}, {114, ""}, {119, ""}};
  for (const auto& c : cases) EXPECT_EQ(f.IECTypeID[c.id], c.want) << int(c.id);
  // Every mnemonic has the standard's form and the letter of its group (monitor, control,
  // parameter, file), and none is written twice.
  std::set<std::string> seen;
  for (std::size_t id = 0; id < f.IECTypeID.size(); ++id) {
    const std::string& s = f.IECTypeID[id];
    if (s.empty()) continue;
    // The limits only need to fall inside gaps, as empty entries are skipped above. Id 70 is named
    // separately because it is a monitor type lying in the control range.
    const char group = id < 45 || id == 70 ? 'M' : id < 110 ? 'C' : id < 120 ? 'P' : 'F';
    EXPECT_EQ(s.size(), 9u) << id;
    EXPECT_EQ(s[0], group) << s;
    EXPECT_TRUE(s[1] == '_' && s[4] == '_' && s[7] == '_' && s[8] == '1') << s;
    EXPECT_TRUE(seen.insert(s).second) << s;
  }
}

}  // namespace

namespace {

// QBM-C1-D starts with QBM-C yet must yield no section, so matching the product code by prefix
// would fail here.
TEST(SignalTable, BuiltInIOSectionsByTheProductsLayout) {
  const struct {
    const char* code;
    bool zrk, qbm;
  } cases[] = {{"ZRK-A", true, false}, {"QBM-C", false, true}, {"QBM-C1-D", false, false}, {"VU6", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    auto doc = MakeDoc(c.code);
    TCSVSTFormat f;
    f.SetGWSetup(doc.get());
    TStrings lines;
    f.generateCSV(lines);
    // Gives end() when the line is absent, so callers compare with end() before they dereference.
    const auto at = [&](const char* s) { return std::find(lines.begin(), lines.end(), s); };
    EXPECT_EQ(at("ZRK IO") != lines.end(), c.zrk);
    EXPECT_EQ(at("QBM IO") != lines.end(), c.qbm);
    // Each section line is followed by the header row.
    for (const char* s : {"ZRK IO", "QBM IO"})
      if (at(s) != lines.end()) {
        // Fatal, because the next line dereferences this position. Only the start of the header is
        // compared there, as port columns may follow.
        ASSERT_NE(at(s) + 1, lines.end());
        EXPECT_TRUE((at(s) + 1)->starts_with("nr;name;OFF;ON;type;\"IEC addr\";")) << *(at(s) + 1);
      }
  }
}

}  // namespace
