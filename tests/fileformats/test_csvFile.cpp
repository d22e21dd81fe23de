// The CSV configuration as a file: default configurations of every device kind through
// a save and a load, the one name that stands for the defaults, failed loads, the
// formula editor's exchange file, templates and the encodings on disk.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "csv_fixture.h"
#include "gw_text.h"
#include "iec61850_filter.h"
#include "setup_CSVFileFormat_file.h"
#include "setup_CSVFileFormat_sectionsGPD.h"
#include "setup_LinuxConf.h"
#include "setup_resources.h"
#include "setup_saveHistoryData.h"

namespace gw::test {
namespace {

namespace fs = std::filesystem;

// As every save does: the history gains the row of this save before the format writes.
void AddSaveRow(TGWSetupData& doc) {
  doc.saveHistory->SetUseDate(1735653907);
  doc.saveHistory->Setftyp(gw_fileCSV);
  doc.saveHistory->Setcode(doc.product()->code());
  doc.saveHistory->AddNew();
}

std::string TempDir(const std::string& name) { return FreshTempDir("csvFile_" + name); }

std::string Bytes(const std::string& path) { return FileBytes(path); }

// One product of every device kind and built-in I/O layout.
struct KindCase {
  const char* code;
  TForm_SetupVer kind;
};
const KindCase kKinds[] = {
    {"QB5", svQB5},
    {"VU6", svVU6},
    {"VU6-e1112-R211-C0", svVU6e},
    {"ZRK-A", svZRK_A},
    {"ZRK-XA", svZRK_XA},
    {"QBM-C", svQBMC},       // the older QBM built-in I/O
    {"QBM-C1-D", svQBMC},    // the newer one
    {"HLK-LB-R4-HH", svVUV},
    {"HLK-GL-G4-CC", svHLG},  // two COM4 cards
    {"HLK-CL-S4-N", svHLG},
};

TEST(CSVFile, EveryKindsDefaultConfigurationSurvivesSaveAndLoadByteForByte) {
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(k.code);
    FileFixture a(k.code);
    ASSERT_EQ(a.doc->product()->baseForm(), k.kind);
    ASSERT_TRUE(a.f.FileLoad("defaults.csv"));
    EXPECT_TRUE(a.doc->isDefaultConf());
    EXPECT_EQ(a.doc->saveHistory->Count(), 0);
    AddSaveRow(*a.doc);
    TStrings first;
    ASSERT_TRUE(a.f.saveCSVConf(first, false, 0));
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first[0].starts_with(std::string(1, a.f.deLimiter()) + a.f.decSeparator() + a.f.deLimiter() + "74" +
                                     a.f.deLimiter() + k.code + a.f.deLimiter() + "Date:31/12/24 14:05:07"))
        << first[0];

    FileFixture b(k.code);
    ASSERT_TRUE(b.f.loadCSVConf(first));
    TStrings second;
    ASSERT_TRUE(b.f.saveCSVConf(second, false, 0));
    EXPECT_EQ(b.f.EncodeFileLines(second, TEncoding::ANSI()), a.f.EncodeFileLines(first, TEncoding::ANSI()));
    EXPECT_EQ(a.m.Of(csvnError), std::vector<std::string>{});
    EXPECT_EQ(b.m.Of(csvnError), std::vector<std::string>{});
    EXPECT_EQ(a.doc->SaveDepth(), 0);
    EXPECT_EQ(b.doc->SaveDepth(), 0);
  }
}

// A save adds the rows of the pseudo ports (built-in I/O, modem) and their devices: a
// document at its limits still opens again, and only real rows over them are refused.
TEST(CSVFile, AConfigurationAtItsLimitsOpensAgain) {
  for (const char* code : {"HLK-CL-S4-DD-PI", "QBM-C1-D", "HLK-LB-R4-HH"}) {
    SCOPED_TRACE(code);
    FileFixture a(code);
    ASSERT_TRUE(a.f.FileLoad("defaults.csv"));
    TGWSetupData& doc = *a.doc;
    // The modem's pseudo port too, where the kind has one.
    doc.GeneralConf->GPRSModem_enabled = doc.product()->baseForm() != svVUV;
    ASSERT_EQ(doc.PortHardLimit(), 100);
    ASSERT_EQ(doc.DeviceHardLimit(), 256);
    doc.AddPortsPS(nullptr, -1, 100 - doc.PortCount());
    for (std::int32_t i = doc.DeviceCount(); i < 256; ++i) doc.AddDevicesPS(nullptr, false, -1, 1)->SetPortNr(i % 100);
    ASSERT_EQ(doc.PortCount(), 100);
    ASSERT_EQ(doc.DeviceCount(), 256);
    AddSaveRow(doc);
    TStrings saved;
    ASSERT_TRUE(a.f.saveCSVConf(saved, false, 0));
    const auto rows = [&](const char* keyword, const char* next) {
      const auto from = std::find(saved.begin(), saved.end(), keyword);
      const auto to = std::find(from, saved.end(), next);
      return std::count_if(from, to, [](const std::string& l) { return l.starts_with("'"); });
    };
    ASSERT_GT(rows("#Port Configuration", "#Port TCP/IP Configuration"), 100);
    ASSERT_GT(rows("#Device Configuration", "#61850 Device Configuration"), 256);

    FileFixture b(code);
    ASSERT_TRUE(b.f.loadCSVConf(saved));
    EXPECT_EQ(b.m.Of(csvnWarning), std::vector<std::string>{});
    EXPECT_EQ(b.m.Of(csvnError), std::vector<std::string>{});
    EXPECT_EQ(b.doc->PortCount(), 100);
    EXPECT_EQ(b.doc->DeviceCount(), 256);
    TStrings again;
    AddSaveRow(*b.doc);
    ASSERT_TRUE(b.f.saveCSVConf(again, false, 0));
    saved.pop_back();  // the history rows differ by the second save's own
    EXPECT_EQ(TStrings(again.begin(), again.begin() + static_cast<std::ptrdiff_t>(saved.size())), saved);

    // One real port and one device more than the document holds, with no pseudo rows:
    // the room left for those holds no real record.
    const std::string port = *(std::find(saved.begin(), saved.end(), "#Port Configuration") + 2);
    const std::string dev = *(std::find(saved.begin(), saved.end(), "#Device Configuration") + 2);
    TStrings over{saved[0], "#Port Configuration"};
    over.insert(over.end(), 101, port);
    over.push_back("#Device Configuration");
    over.insert(over.end(), 257, dev);
    FileFixture c(code);
    // A window's question before deletes is not asked: those rows were never records.
    bool asked = false;
    c.doc->SetOnBeforeDelete([&](TGWSetupBaseData*, std::int32_t, std::int32_t, std::int32_t, bool& allow) {
      asked = true;
      allow = false;
    });
    ASSERT_TRUE(c.f.loadCSVConf(over));
    EXPECT_FALSE(asked);
    EXPECT_EQ(c.m.Of(csvnWarning),
              (std::vector<std::string>{"1 ports not read (over 100 limit)", "1 devices not read (over 256 limit)"}));
    EXPECT_EQ(c.doc->PortCount(), 100);
    EXPECT_EQ(c.doc->DeviceCount(), 256);
  }
}

// The default configuration with a few records of every kind: two ports, a device on
// each with objects of several types, names, comments and a text that needs quoting, and
// two formulas.
void Populate(TGWSetupData& doc) {
  doc.AddPortsPS(nullptr, -1, 2);
  doc.GetPrt(0)->SetComment("Port, the first");
  doc.GetPrt(1)->SetComment("Port \"two\"");
  std::uint32_t up = 100;
  for (std::int32_t d = 0; d < 2; ++d) {
    Device* dev = doc.AddDevicesPS(nullptr, false, -1, 1);
    dev->SetPortNr(d);
    dev->SetComment("Device " + std::to_string(d + 1));
    Objekt* first = doc.AddObjectsPS(dev, nullptr, -1, 4);
    (void)first;
    const char* types[] = {"DI", "AI", "CN", "DO"};
    for (std::int32_t i = 1; i < dev->objectCount(); ++i) {
      Objekt* o = dev->ObjectList().Items(i);
      o->SetioTypeS(types[(i - 1) % 4]);
      o->SetobjectAddrUp(up++);
      o->SetComment("Object; " + std::to_string(i));
      o->SetAddrName("obj" + std::to_string(up));
    }
  }
  doc.AddFormulasPS(nullptr, -1, 2);
  doc.GetFrmObjX(0)->SetFormula("1+2");
  doc.GetFrmObjX(1)->SetComment("Formula, with a comma");
}

// A kind's default configuration with records and a save row, as saved; more changes the
// document before the save.
TStrings SavedWithRecords(const char* code, const std::function<void(TGWSetupData&)>& more = {}) {
  FileFixture a(code);
  TStrings saved;
  EXPECT_TRUE(a.f.FileLoad("defaults.csv"));
  Populate(*a.doc);
  if (more) more(*a.doc);
  AddSaveRow(*a.doc);
  EXPECT_TRUE(a.f.saveCSVConf(saved, false, 0));
  return saved;
}

// Port and device comments follow the rule of the object comments: the save cuts them
// to 100 characters and says so; the reader cuts a longer one with a warning.
TEST(CSVFile, PortAndDeviceCommentsAreCutOnSavingAndOnReadingWithAWarning) {
  std::string text;
  for (int i = 0; i < 12; ++i) text += "\xc3\xb6" "123456789";  // 120 characters
  const std::string first100 = CSVCutChars(text, 100);
  ASSERT_EQ(Utf16Length(first100), 100u);
  TStrings saved = SavedWithRecords("VU6", [&](TGWSetupData& doc) {
    doc.GetPrt(0)->SetComment(text);
    doc.GetDevF(0)->SetComment(text);
  });
  FileFixture b("VU6");
  ASSERT_TRUE(b.f.loadCSVConf(saved));
  EXPECT_EQ(b.m.Of(csvnWarning), std::vector<std::string>{});
  EXPECT_EQ(b.doc->GetPrt(0)->Comment(), first100);
  EXPECT_EQ(b.doc->GetDevF(0)->Comment(), first100);
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < saved.size(); ++i) {
    const std::size_t p = saved[i].find(first100);
    if (p == std::string::npos) continue;
    saved[i].replace(p, first100.size(), text);
    at.push_back(i + 1);
  }
  ASSERT_EQ(at.size(), 2u);
  FileFixture c("VU6");
  ASSERT_TRUE(c.f.loadCSVConf(saved));
  EXPECT_EQ(c.m.Of(csvnError), std::vector<std::string>{});
  const std::vector<std::string> w = c.m.Of(csvnWarning);
  ASSERT_EQ(w.size(), 2u);
  EXPECT_TRUE(w[0].starts_with("Comment cut to 100 characters on line " + std::to_string(at[0]) + " at position "))
      << w[0];
  EXPECT_TRUE(w[1].starts_with("Comment cut to 100 characters on line " + std::to_string(at[1]) + " at position "))
      << w[1];
  EXPECT_EQ(c.doc->GetPrt(0)->Comment(), first100);
  EXPECT_EQ(c.doc->GetDevF(0)->Comment(), first100);
}

TEST(CSVFile, EveryKindsConfigurationWithRecordsSurvivesSaveAndLoadByteForByte) {
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(k.code);
    const TStrings first = SavedWithRecords(k.code);
    ASSERT_FALSE(first.empty());
    FileFixture b(k.code);
    ASSERT_TRUE(b.f.loadCSVConf(first));
    TStrings second;
    ASSERT_TRUE(b.f.saveCSVConf(second, false, 0));
    EXPECT_EQ(second, first);
    EXPECT_EQ(b.m.Of(csvnError), std::vector<std::string>{});
  }
}

// Every Linux file of the document by its device path, with its text.
std::vector<std::string> LinuxFiles(TGWSetupData& doc) {
  std::vector<std::string> r;
  for (const TLinuxConfFile* file : *doc.LinuxConf().LinuxConfFileList())
    r.push_back(file->LinuxPath() + "\n" + file->content());
  return r;
}

// Per object of the devices and formulas, in order: its up address, how often the
// counter holds that address and whether it counts as repeated.
std::vector<std::string> UpAddrCounts(TGWSetupData& doc) {
  std::vector<std::string> r;
  const auto add = [&](Objekt* o) {
    const std::uint32_t a = o->objectAddrUp();
    r.push_back(std::to_string(a) + " " + std::to_string(doc.GlobalUpAddrCounter->GetAddrCount(a)) +
                (o->duplicateUpAddr() ? " d" : ""));
  };
  for (std::int32_t i = 0; i < doc.DeviceCount(); ++i)
    for (Objekt* o : doc.GetDev(i)->ObjectList()) add(o);
  for (Objekt* o : doc.FormulaDev()->ObjectList()) add(o);
  return r;
}

TEST(CSVFile, ALoadIntoAUsedDocumentEqualsOneIntoAFreshDocument) {
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(k.code);
    const std::vector<std::string> pristine = LinuxFiles(*MakeDoc(k.code));
    const TStrings file = SavedWithRecords(k.code, [](TGWSetupData& doc) {
      doc.GetDev(1)->iec61850().SetFileAndIEDDS("scl/station.cid->IED1->LLN0$DS1+LLN0$DS2");
    });
    ASSERT_FALSE(file.empty());

    FileFixture fresh(k.code);
    ASSERT_TRUE(fresh.f.loadCSVConf(file));
    TStrings expected;
    ASSERT_TRUE(fresh.f.saveCSVConf(expected, false, 0));

    // The used document has other records and changed Linux files, models and tunnels;
    // none of it may outlive the reset of the next load, nor reach a later document.
    FileFixture used(k.code);
    ASSERT_TRUE(used.f.loadCSVConf(file));
    Populate(*used.doc);
    TLinuxConf& lc = used.doc->LinuxConf();
    lc.file_TZ->Setcontent("UTC0");
    lc.file_sshd_config->data().push_back("PermitRootLogin yes");
    lc.file_crontab->data().clear();
    lc.AddVPN(3);
    lc.network1()->file_hosts->data().push_back("10.9.9.9 changed");
    ASSERT_NE(LinuxFiles(*used.doc), LinuxFiles(*fresh.doc));
    ASSERT_TRUE(used.f.loadCSVConf(file));
    TStrings reloaded;
    ASSERT_TRUE(used.f.saveCSVConf(reloaded, false, 0));
    EXPECT_EQ(reloaded, expected);
    EXPECT_EQ(LinuxFiles(*used.doc), LinuxFiles(*fresh.doc));
    EXPECT_EQ(used.doc->LinuxConf().VPNList().Count(), fresh.doc->LinuxConf().VPNList().Count());
    EXPECT_EQ(used.doc->GetDev(1)->iec61850().FileAndIEDDS(), fresh.doc->GetDev(1)->iec61850().FileAndIEDDS());
    // The up-address counts and what the document keeps of its formulas start anew as well.
    ASSERT_FALSE(UpAddrCounts(*fresh.doc).empty());
    EXPECT_EQ(UpAddrCounts(*used.doc), UpAddrCounts(*fresh.doc));
    EXPECT_EQ(used.doc->GetFormulaInUse().size(), fresh.doc->GetFormulaInUse().size());

    FileFixture later(k.code);
    EXPECT_EQ(LinuxFiles(*later.doc), pristine);
    ASSERT_TRUE(later.f.loadCSVConf(file));
    EXPECT_EQ(LinuxFiles(*later.doc), LinuxFiles(*fresh.doc));
    EXPECT_EQ(used.m.Of(csvnError), std::vector<std::string>{});
  }
}

TEST(CSVFile, DefaultConfigurationResourcesByProduct) {
  struct Case {
    TForm_SetupVer kind;
    std::uint8_t com4;
    const char* type;
    const char* name;
  };
  const Case cases[] = {
      {svQB5, 0, "CONFFILEQB5", "DEFAULTS_CSV"},   {svVU6, 0, "CONFFILEQB6", "DEFAULTS_CSV"},
      {svVU6e, 0, "CONFFILEQB6E", "DEFAULTS_CSV"}, {svQB7, 0, "CONFFILEQB6E", "DEFAULTS_CSV"},
      {svZRK_A, 0, "CONFFILEZRKA", "DEFAULTS_CSV"}, {svZRK_XA, 0, "CONFFILEZRKA", "DEFAULTS_CSV"},
      {svQBMC, 0, "QBM", "DEFAULTS_CSV"},          {svQBM, 0, "QBM", "DEFAULTS_CSV"},
      {svVUV, 2, "CONFFILESLC", "DEFAULTS_CSV"},   {svHLG, 0, "CONFFILEHLG", "DEFAULTS_CSV"},
      {svHLG, 1, "CONFFILEHLG", "DEFAULTSCOM4_CSV"}, {svHLG, 2, "CONFFILEHLG", "DEFAULTSCOM4X2_CSV"},
      {svNone, 0, "CONFFILEQB6", "DEFAULTS_CSV"},  {svUnknown, 0, "CONFFILEQB6", "DEFAULTS_CSV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "/" + c.name);
    EXPECT_EQ(TCSVFormat::DefaultConfResourceType(c.kind), c.type);
    EXPECT_EQ(TCSVFormat::DefaultConfResourceName(c.kind, c.com4), c.name);
    EXPECT_TRUE(ResourceExists(c.name, c.type));
  }
}

TEST(CSVFile, OnlyTheBareNameDefaultsCsvStandsForTheDefaults) {
  const std::string dir = TempDir("defaults");
  // A file that would load differently from the defaults: another product on its first line.
  const std::string onDisk = dir + "defaults.csv";
  ASSERT_EQ(WriteFileReplacing(onDisk, ",.,37,QB5\r\n"), fwOK);
  struct Case {
    std::string name;
    bool loads;
    bool defaultConf;  // the new configuration of the product (a failed load keeps the fresh one)
  };
  const Case cases[] = {
      {"defaults.csv", true, true},
      {onDisk, true, false},
      {"Defaults.csv", false, true},
      {"DEFAULTS.CSV", false, true},
      {"./defaults.csv", false, true},
  };
  const fs::path cwd = fs::current_path();
  fs::current_path(TempDir("defaults_cwd"));  // no file of that name here
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileFixture t("VU6");
    EXPECT_EQ(t.f.FileLoad(c.name), c.loads);
    EXPECT_EQ(t.f.saveType().code() == "QB5", c.name == onDisk);
    EXPECT_EQ(t.doc->isDefaultConf(), c.defaultConf);
    if (!c.loads) {
      ASSERT_EQ(t.m.Of(csvnError).size(), 1u);
      EXPECT_TRUE(t.m.Of(csvnError)[0].starts_with("Cannot read the file \"" + c.name + "\"")) << t.m.Of(csvnError)[0];
    }
  }
  fs::current_path(cwd);
}

TEST(CSVFile, AFailedLoadLeavesTheDocumentAndSeparatorsAsTheyWere) {
  const std::string dir = TempDir("failed");
  struct Case {
    const char* what;
    std::string bytes;  // empty name: no file at all
    const char* error;
  };
  const Case cases[] = {
      {"negative version", ";,;-3;QB5\r\n#Port Configuration\r\n'1\r\n", "Invalid csv version: -3"},
      {"empty file", "", "Unable to aquire separators from conf file, operation aborted-2-(0)"},
      {"one character", ";\r\n", "Unable to aquire decimal separator from conf file, operation aborted-1-;--;\r\n"},
      {"missing file", "-", "Cannot read the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileFixture t("VU6");
    t.f.SetdeLimiter(',');
    t.f.SetdecSeparator('.');
    t.doc->AddPortsPS(nullptr, -1, 1);
    t.doc->AddFormulasPS(nullptr, -1, 2);
    const std::string path = dir + c.what + ".csv";
    if (c.bytes != "-") {
      ASSERT_EQ(WriteFileReplacing(path, c.bytes), fwOK);
    }
    EXPECT_FALSE(t.f.FileLoad(path));
    EXPECT_EQ(t.doc->PortCount(), 1);
    EXPECT_EQ(t.doc->FormulaCount(), 2);
    EXPECT_EQ(t.f.deLimiter(), ',');
    EXPECT_EQ(t.f.decSeparator(), '.');
    ASSERT_EQ(t.m.Of(csvnError).size(), 1u);
    EXPECT_TRUE(t.m.Of(csvnError)[0].starts_with(c.error)) << t.m.Of(csvnError)[0];
  }
}

TEST(CSVFile, SavedEncodingIsNamedInTheFirstLineAndReadBack) {
  const std::string dir = TempDir("encoding");
  struct Case {
    TEncoding encoding;
    std::string mark;
    std::string name;
  };
  const Case cases[] = {
      {TEncoding::UTF8(), "", "utf8"},
      {TEncoding::ANSI(), "", EncodingToName(TEncoding::ANSI())},
      {TEncoding::Unicode(), "\xFF\xFE", EncodingToName(TEncoding::Unicode())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileFixture t("QB5");
    const std::string path = dir + "a.csv";
    ASSERT_TRUE(t.f.FileSaveEx(path, &c.encoding, true));
    const std::string bytes = Bytes(path);
    EXPECT_EQ(bytes.substr(0, c.mark.size()), c.mark);
    FileFixture r("VU6");
    EXPECT_TRUE(r.f.DetectEncoding(path) == c.encoding);
    ASSERT_TRUE(r.f.LoadInfo(path));
    EXPECT_EQ(r.f.FSaveEncodingSt, c.name);
    EXPECT_EQ(r.f.saveType().code(), "QB5");
  }
  // Without a mark, the name in the first line decides: UTF-8 text then reads as UTF-8.
  const std::string path = dir + "named.csv";
  ASSERT_EQ(WriteFileReplacing(path, ",.,74,QB5,Date:,Version:,P:,Encoding:utf8\r\n#Port Configuration\r\n'\xC3\xA9\r\n"),
            fwOK);
  FileFixture r("VU6");
  EXPECT_TRUE(r.f.DetectEncoding(path) == TEncoding::UTF8());
  EXPECT_EQ(r.f.CSVStringList().at(2), "'\xC3\xA9");
}

TEST(CSVFile, SavingLoadedLinesWithoutGenerationKeepsTheirVersion) {
  const std::string dir = TempDir("resave");
  const std::string in = dir + "old.csv";
  ASSERT_EQ(WriteFileReplacing(in, ";,;37;QB5;Date:18/09/12 12:36\r\n#Something else\r\n'1;'2\r\n"), fwOK);
  FileFixture t("QB5");
  ASSERT_TRUE(t.f.FileLoad(in));
  const std::string out = dir + "again.csv";
  ASSERT_TRUE(t.f.FileSaveEx(out, nullptr, false));
  const std::string ansi = EncodingToName(TEncoding::ANSI());
  EXPECT_EQ(Bytes(out), ";,;37;QB5;Date:18/09/12 12:36;Version:;P:;Encoding:" + ansi +
                            "\r\n#Something else\r\n'1;'2\r\n");
  // A target that cannot be written is reported and nothing is left behind.
  EXPECT_FALSE(t.f.FileSaveEx(dir + "no/such/folder.csv", nullptr, true));
  EXPECT_TRUE(t.m.Of(csvnError).back().starts_with("Cannot write the file")) << t.m.Of(csvnError).back();
}

TEST(CSVFile, ExchangeFileUsesSemicolonAndPointAndGivesTheSeparatorsBack) {
  FileFixture t("VU6");
  t.f.SetdeLimiter(',');
  t.f.SetdecSeparator(',');
  TStrings out;
  ASSERT_TRUE(t.f.saveCSVConfForQX(out));
  ASSERT_FALSE(out.empty());
  EXPECT_TRUE(out[0].starts_with(";.;74;VU6;")) << out[0];
  EXPECT_EQ(t.f.deLimiter(), ',');
  EXPECT_EQ(t.f.decSeparator(), ',');
  EXPECT_FALSE(t.f.FkeepHeaders);
  t.f.SetUseSystemDelimiters(false);  // back to the remembered defaults: those given back
  EXPECT_EQ(t.f.deLimiter(), ',');
  EXPECT_EQ(t.f.decSeparator(), ',');
}

TEST(CSVFile, FormulaImportReplacesFormulasOnlyAndARefusedFileKeepsThem) {
  struct Case {
    const char* what;
    TStrings lines;
    bool ok;
    std::int32_t formulas;
  };
  const Case cases[] = {
      {"no formula", {";.;74;VU6", "#Formula Object Configuration", "#Nr", "#Port Configuration", "'x"}, true, 0},
      {"refused", {";.;-1;VU6", "#Formula Object Configuration"}, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileFixture t("VU6");
    t.doc->AddPortsPS(nullptr, -1, 1);
    t.doc->AddFormulasPS(nullptr, -1, 2);
    t.doc->saveHistory->ClearAndFree();
    EXPECT_EQ(t.f.loadCSVFormulaImport(c.lines), c.ok);
    EXPECT_EQ(t.doc->PortCount(), 1);
    EXPECT_EQ(t.doc->FormulaCount(), c.formulas);
    if (c.ok) {
      EXPECT_EQ(t.m.Of(csvnInfo), (std::vector<std::string>{"Section from row 3 not parsed (not needed)",
                                                             "1 lines not parsed"}));
      EXPECT_EQ(t.doc->saveHistory->Count(), 1);  // made from the first line
    }
  }
}

TEST(CSVFile, TemplateFiresNoSaveHooksAndOpensNoBracket) {
  FileFixture t("VU6");
  TFileFormatEvents events;
  std::int32_t fired = 0;
  events.SetonBeforeSaveF([&](TFileFormatEventsI*) { ++fired; });
  events.SetonFinishSaveF([&](TFileFormatEventsI*) { ++fired; });
  t.f.Settffevents(&events);
  TStrings out;
  t.f.saveCSVTemplate(out, "Temp");
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(t.doc->SaveDepth(), 0);
  ASSERT_FALSE(out.empty());
  EXPECT_TRUE(out[0].starts_with(";.;74;VU6;Date:31/12/24 14:05:07")) << out[0];
  t.f.Settffevents(nullptr);
}

}  // namespace
}  // namespace gw::test

namespace gw::test {
namespace {

TEST(CSVFile, AFileReadAsUTF8AndSavedInANSINamesANSI) {
  const std::string dir = TempDir("rename");
  const std::string in = dir + "u.csv";
  ASSERT_EQ(WriteFileReplacing(in, ",.,74,QB5,Date:,Version:,P:,Encoding:utf8\r\n"), fwOK);
  FileFixture t("QB5");
  ASSERT_TRUE(t.f.FileLoad(in));
  EXPECT_EQ(t.f.FSaveEncodingSt, "utf8");
  const std::string out = dir + "a.csv";
  ASSERT_TRUE(t.f.FileSave(out));  // the format's encoding: ANSI
  FileFixture r("VU6");
  EXPECT_TRUE(r.f.DetectEncoding(out) == TEncoding::ANSI());
  ASSERT_TRUE(r.f.LoadInfo(out));
  EXPECT_EQ(r.f.FSaveEncodingSt, EncodingToName(TEncoding::ANSI()));
}

// The load reads the file on its own: the lines of a file larger than one read (no break
// at its end) are those of the bytes the file reader gives, and a folder or a missing file
// is reported with the error that reader meets.
TEST(CSVFile, TheLoadReadsTheWholeFileAndReportsWhatTheFileReaderMeets) {
  const std::string dir = TempDir("whole");
  std::string text = ";,;74;VU6\r\n";
  for (int i = 0; text.size() < 200000; ++i) text += "#c" + std::to_string(i) + (i % 3 ? "\r\n" : "\n");
  text += "last";
  const std::string path = dir + "big.csv";
  ASSERT_EQ(WriteFileReplacing(path, text), fwOK);
  FileFixture t("VU6");
  t.f.LoadInfo(path);
  EXPECT_EQ(t.f.CSVStringList(), SplitLines(Bytes(path)));
  // The reason names the errno too.
  const struct {
    std::string path;
    const char* why;
  } bad[] = {{dir, "Is a directory (EISDIR)"}, {dir + "missing.csv", "No such file or directory (ENOENT)"}};
  for (const auto& b : bad) {
    SCOPED_TRACE(b.path);
    FileFixture u("VU6");
    EXPECT_FALSE(u.f.FileLoad(b.path));
    EXPECT_EQ(u.m.Of(csvnError), std::vector<std::string>{"Cannot read the file \"" + b.path + "\": " + b.why});
  }
}

// A file that is no regular file comes in pieces of a pipe's size, past any first guess
// of its size: the lines are those of every byte written into it.
TEST(CSVFile, APipeIsReadToItsEnd) {
  const std::string dir = TempDir("pipe");
  const std::string path = dir + "pipe.csv";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
  std::string text = ";,;74;VU6\r\n";
  for (int i = 0; text.size() < 300000; ++i) text += "#c" + std::to_string(i) + "\r\n";
  text += "last";
  std::thread writer([&] {
    const int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0) return;
    // Small writes, so that the reader meets the pipe empty now and then.
    for (std::size_t at = 0; at < text.size();) {
      const ssize_t n = ::write(fd, text.data() + at, std::min<std::size_t>(7000, text.size() - at));
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });
  // A reader that stops early must not end the test by SIGPIPE.
  const auto oldPipe = std::signal(SIGPIPE, SIG_IGN);
  FileFixture t("VU6");
  t.f.LoadInfo(path);
  // Whatever the load left unread is drained, so that the writer always finishes.
  const int drain = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  for (char buf[4096]; drain >= 0;) {
    const ssize_t n = ::read(drain, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0 && errno != EAGAIN && errno != EINTR) break;
    if (n < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  writer.join();
  if (drain >= 0) ::close(drain);
  std::signal(SIGPIPE, oldPipe);
  EXPECT_EQ(t.f.CSVStringList(), SplitLines(text));
}

// Where the only byte above 0x7F lies, anywhere in texts of lengths around the blocks
// the ASCII check looks at, the lines are the code page's reading of the bytes.
TEST(CSVFile, ANonASCIIByteAnywhereIsDecoded) {
  FileFixture t("VU6");
  const TEncoding ansi = TEncoding::ANSI();
  for (std::size_t size : {1, 15, 16, 17, 31, 47, 63, 64, 65, 79, 80, 127, 128, 130, 200}) {
    for (std::size_t at = 0; at < size; ++at) {
      std::string bytes(size, 'a');
      for (std::size_t k = 7; k < size; k += 9) bytes[k] = '\n';
      bytes[at] = '\xE9';
      TStrings lines;
      t.f.DecodeFileBytes(bytes, lines);
      ASSERT_EQ(lines, SplitLines(ansi.Decode(bytes))) << size << " " << at;
    }
  }
}

}  // namespace
}  // namespace gw::test

namespace gw::test {
namespace {

TEST(CSVFile, ADoubleQuoteAsSeparatorIsRefused) {
  // Saved again, such a first line would not split back into the same cells.
  for (const char* first : {"\"\"\"74\"VU6", ";\"\"\"\";74;VU6", "\",\"74"}) {
    SCOPED_TRACE(first);
    FileFixture t("VU6");
    t.doc->AddPortsPS(nullptr, -1, 1);
    EXPECT_FALSE(t.f.loadCSVConf({first, "#Port Configuration"}));
    EXPECT_EQ(t.doc->PortCount(), 1);
    EXPECT_EQ(t.m.Of(csvnError),
              std::vector<std::string>{
                  "Invalid csv separators: a double quote cannot be the delimiter or the decimal separator"});
    EXPECT_EQ(t.f.deLimiter(), ';');
  }
}

}  // namespace
}  // namespace gw::test

namespace gw::test {
namespace {

// The lines of a file that are section keywords: "#" and one text (the time zones'
// caption line, the one caption of one text, left out).
std::vector<std::string> KeywordLines(const TStrings& lines) {
  std::vector<std::string> r;
  for (const std::string& l : lines)
    if (l.starts_with("#") && l.find_first_of(";,") == std::string::npos && l != "#Time zone list") r.push_back(l);
  return r;
}

std::vector<std::string> FormulaComments(TGWSetupData& doc) {
  std::vector<std::string> r;
  for (std::int32_t i = 0; i < doc.FormulaCount(); ++i) r.push_back(doc.GetFrmObjX(i)->Comment());
  return r;
}

TEST(CSVFile, FormulasTheEditorWroteReplaceTheDocumentsAndNothingElse) {
  FileFixture doc("VU6");
  doc.doc->AddPortsPS(nullptr, -1, 2);
  doc.doc->AddFormulasPS(nullptr, -1, 2);
  doc.doc->GetFrmObjX(0)->SetComment("old 1");
  doc.doc->GetFrmObjX(1)->SetComment("old 2");
  // What the editor gives back: the second formula removed, two new ones added.
  FileFixture editor("VU6");
  editor.doc->GeneralConf->IpAddress = "10.9.9.9";
  editor.doc->AddFormulasPS(nullptr, -1, 3);
  editor.doc->GetFrmObjX(0)->SetComment("old 1");
  editor.doc->GetFrmObjX(1)->SetComment("new, first");
  editor.doc->GetFrmObjX(2)->SetComment("new \"second\"");
  TStrings exchange;
  ASSERT_TRUE(editor.f.saveCSVConfForQX(exchange));
  // The exchange file holds the whole configuration; only its formulas are taken.
  const std::vector<std::string> sections = KeywordLines(exchange);
  for (const char* section : {"#General Configuration", "#Port Configuration", "#Formula Object Configuration"})
    EXPECT_NE(std::find(sections.begin(), sections.end(), section), sections.end()) << section;
  const std::string ip = doc.doc->GeneralConf->IpAddress;
  ASSERT_TRUE(doc.f.loadCSVFormulaImport(exchange));
  EXPECT_EQ(doc.doc->GeneralConf->IpAddress, ip);
  EXPECT_EQ(FormulaComments(*doc.doc), (std::vector<std::string>{"old 1", "new, first", "new \"second\""}));
  EXPECT_EQ(doc.doc->PortCount(), 2);
  EXPECT_EQ(doc.m.Of(csvnError), std::vector<std::string>{});
}

TEST(CSVFile, TemplatePortKeywordFollowsThePortCreationMode) {
  struct Case {
    const char* portCreate;
    const char* keyword;
    bool req, temp;  // how the port reads back
  };
  const Case cases[] = {
      {"Temp", "#TempPort Configuration", false, true},
      {"Req", "#ReqPort Configuration", true, false},
      {"temp", "#Port Configuration", false, false},
      {"", "#Port Configuration", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.portCreate);
    FileFixture t("VU6");
    t.doc->AddPortsPS(nullptr, -1, 1);
    TStrings out;
    t.f.saveCSVTemplate(out, c.portCreate);
    // The port section under its keyword and the sections a template holds, those with
    // nothing in them from version 40 on left out: no general, modem or history section.
    EXPECT_EQ(KeywordLines(out),
              (std::vector<std::string>{c.keyword, "#Port TCP/IP Configuration", "#Time Zones", "#Device Configuration",
                                        "#61850 Device Configuration", "#61850 ReportControl Configuration",
                                        "#Object Configuration"}));
    FileFixture r("VU6");
    ASSERT_TRUE(r.f.loadCSVConf(out));
    ASSERT_EQ(r.doc->PortCount(), 1);
    EXPECT_EQ(r.doc->GetPrt(0)->templateReq(), c.req);
    EXPECT_EQ(r.doc->GetPrt(0)->templateTemp(), c.temp);
  }
}

TEST(CSVFile, ImportOverwritesPortsInOrderAndReplacesDevicesAndFormulas) {
  FileFixture into("VU6");
  into.doc->AddPortsPS(nullptr, -1, 3);
  for (std::int32_t i = 0; i < 3; ++i) into.doc->GetPrt(i)->SetComment(std::string("kept ") + char('a' + i));
  into.doc->AddDevicesPS(nullptr, false, -1, 2);
  into.doc->AddFormulasPS(nullptr, -1, 2);
  const std::string ip = into.doc->GeneralConf->IpAddress;
  FileFixture from("VU6");
  from.doc->AddPortsPS(nullptr, -1, 2);
  from.doc->GetPrt(0)->SetComment("from x");
  from.doc->GetPrt(1)->SetComment("from y");
  from.doc->AddDevicesPS(nullptr, false, -1, 1);
  from.doc->GeneralConf->IpAddress = "10.1.2.3";
  TStrings lines;
  ASSERT_TRUE(from.f.saveCSVConf(lines, false, 0));
  for (const char* section : {"#General Configuration", "#Port Configuration", "#Device Configuration"})
    ASSERT_NE(std::find(lines.begin(), lines.end(), section), lines.end()) << section;
  ASSERT_TRUE(into.f.loadCSVConfImport(lines));
  ASSERT_EQ(into.doc->PortCount(), 3);
  EXPECT_EQ(into.doc->GetPrt(0)->Comment(), "from x");
  EXPECT_EQ(into.doc->GetPrt(1)->Comment(), "from y");
  EXPECT_EQ(into.doc->GetPrt(2)->Comment(), "kept c");
  EXPECT_EQ(into.doc->DeviceCount(), 1);
  EXPECT_EQ(into.doc->FormulaCount(), 0);
  EXPECT_EQ(into.doc->GeneralConf->IpAddress, ip);  // the general settings are not imported
  // A refused file changes nothing.
  EXPECT_FALSE(into.f.loadCSVConfImport({";.;-1;VU6", "#Port Configuration"}));
  EXPECT_EQ(into.doc->PortCount(), 3);
  EXPECT_EQ(into.doc->GetPrt(0)->Comment(), "from x");
}

// With backups on, each save of a configuration leaves a time-stamped copy of what it
// wrote in the backup folder; a template is no configuration save, and a copy that
// cannot be made is said while the save stands.
TEST(CSVFile, ASaveWithBackupsOnKeepsACopyInTheBackupFolder) {
  const std::string dir = TempDir("backup");
  FileFixture t("VU6");
  TSettings& s = TSettings::Instance();
  const std::string folderBefore = s.Options().BackupFolder();
  s.Options().SetBackupFolder(dir + "copies/");
  s.Load2();
  auto copies = [&] {
    std::vector<std::string> r;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir + "copies", ec)) r.push_back(e.path().string());
    std::sort(r.begin(), r.end());
    return r;
  };
  const std::string out = dir + "conf.csv";
  ASSERT_TRUE(t.f.FileSave(out));
  EXPECT_TRUE(copies().empty());  // backups are off
  s.Options().SetBackupEnabled(true);
  ASSERT_TRUE(t.f.FileSave(out));
  t.doc->GeneralConf->IpAddress = "10.0.0.2";
  ASSERT_TRUE(t.f.FileSave(out));
  ASSERT_TRUE(t.f.saveTemplate(dir + "template.csv", "1"));
  const std::vector<std::string> made = copies();
  ASSERT_EQ(made.size(), 2U);
  for (const std::string& c : made)
    EXPECT_TRUE(fs::path(c).filename().string().starts_with("conf_")) << c;
  EXPECT_EQ(Bytes(made.back()), Bytes(out));
  EXPECT_NE(Bytes(made.front()), Bytes(out));
  EXPECT_TRUE(t.m.Of(csvnWarning).empty());
  // A file where the folder should be: the save stands, the missing copy is said.
  s.Options().SetBackupFolder(dir + "blocked/");
  s.Load2();
  ASSERT_EQ(WriteFileReplacing(dir + "blocked", "a file"), fwOK);
  EXPECT_TRUE(t.f.FileSave(out));
  ASSERT_EQ(t.m.Of(csvnWarning).size(), 1U);
  EXPECT_NE(t.m.Of(csvnWarning)[0].find("No backup copy of \"" + out + "\""), std::string::npos);
  s.Options().SetBackupEnabled(false);
  s.Options().SetBackupFolder(folderBefore);
  s.Load2();
}

}  // namespace
}  // namespace gw::test

namespace gw {
namespace {

// A new configuration's device address goes through a CSV file (which holds no prefix
// for it, NetMaskBitCount 0) into a new document: the port keeps its prefix, so the
// address line stays in its start script and the device stays reachable.
TEST(CSVFile, TheDeviceAddressLineSurvivesSaveAndLoad) {
  for (const char* code : {"VU6e", "HLK-LA-R4-HH", "QBM-C1-D-M1", "VU6", "HLK-CL-S4-DD-PI"}) {
    SCOPED_TRACE(code);
    test::FileFixture a(code);
    const std::string script = a.doc->LinuxConf().Getfile_network_eth(0)->content();
    const std::size_t p = script.find("ip address add dev eth0 local ");
    ASSERT_NE(p, std::string::npos) << script;
    const std::string line = script.substr(p, script.find('\r', p) - p);
    TStrings saved;
    ASSERT_TRUE(a.f.saveCSVConf(saved, false, 0));
    test::FileFixture b(code);
    ASSERT_TRUE(b.f.loadCSVConf(saved));
    const std::string loaded = b.doc->LinuxConf().Getfile_network_eth(0)->content();
    EXPECT_NE(loaded.find(line + "\r\n"), std::string::npos) << line << " not in\n" << loaded;
  }
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// Saves and loads again n times; the lines of each save.
std::vector<TStrings> SaveLoadCycles(const char* code, const TStrings& first, int n) {
  std::vector<TStrings> saves{first};
  for (int k = 0; k < n; ++k) {
    test::FileFixture b(code);
    EXPECT_TRUE(b.f.loadCSVConf(saves.back()));
    TStrings saved;
    EXPECT_TRUE(b.f.saveCSVConf(saved, false, 0));
    saves.push_back(saved);
  }
  return saves;
}

// A hand-edited file with two modem ports, or with a device naming a port past the
// list: the first load gives the layout every later open and save keeps.
TEST(CSVFile, ModemLayoutsSettleAtTheFirstLoad) {
  const char* code = "QBM-C1-D-M1";
  const struct {
    const char* tag;
    bool twoModems;
  } cases[] = {{"two modem ports", true}, {"a device past the ports", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    test::FileFixture a(code);
    auto port = [&](std::uint8_t protocol, const char* comment) {
      Port* p = a.doc->AddPortsPS(nullptr, -1, 1);
      p->Protocol = protocol;
      p->SetComment(comment);
      Device* d = a.doc->AddDevicesPS(nullptr, false, -1, 1);
      d->SetPortNr(p->id());
      d->SetComment(std::string("on ") + comment);
      return d;
    };
    if (c.twoModems) {
      port(17, "M1");
      port(1, "A");
      port(17, "M2");
      port(1, "B");
    } else {
      a.doc->GeneralConf->GPRSModem_enabled = true;
      port(1, "A");
      port(1, "B");
      Device* past = a.doc->AddDevicesPS(nullptr, false, -1, 1);
      past->SetComment("past the ports");
      past->SetPortNr(4);  // with the modem and the built-in I/O, 4 ports are written
    }
    TStrings file;
    ASSERT_TRUE(a.f.saveCSVConf(file, false, 0));
    const std::vector<TStrings> saves = SaveLoadCycles(code, file, 3);
    EXPECT_TRUE(saves[2] == saves[1]) << "the second cycle changed the file";
    EXPECT_TRUE(saves[3] == saves[1]) << "the third cycle changed the file";
    test::FileFixture b(code);
    ASSERT_TRUE(b.f.loadCSVConf(saves[1]));
    std::int32_t modemPorts = 0;
    for (std::int32_t i = 0; i < b.doc->PortCount(); ++i) modemPorts += b.doc->GetPrt(i)->Protocol == 17 ? 1 : 0;
    EXPECT_EQ(b.doc->PortCount(), c.twoModems ? 3 : 2);
    EXPECT_EQ(modemPorts, c.twoModems ? 1 : 0) << "a second modem port stays a real port";
    EXPECT_EQ(b.doc->DeviceCount(), 3);
    if (c.twoModems) {
      EXPECT_EQ(b.doc->GetPrt(0)->Comment(), "M1");
    }
  }
}

}  // namespace
}  // namespace gw
