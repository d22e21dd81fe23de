// The CSV configuration as a file: default configurations of every device kind through
// a save and a load, the one name that stands for the defaults, failed loads, the
// formula editor's exchange file, templates and the encodings on disk.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

#include "csv_fixture.h"
#include "setup_CSVFileFormat_file.h"
#include "setup_resources.h"
#include "setup_saveHistoryData.h"

namespace gw::test {
namespace {

namespace fs = std::filesystem;

constexpr TDateTime kSaveDate = 45657.58688657407;  // 2024-12-31 14:05:07

struct FileFixture {
  std::unique_ptr<TGWSetupData> doc;
  TCSVFileFormat f;
  Messages m;

  explicit FileFixture(const char* code) : doc(MakeDoc(code)) {
    f.SetGWSetup(doc.get());
    f.SetUseDate(kSaveDate);
    m.Install(f);
  }
};

std::string TempDir(const std::string& name) {
  const std::string dir = GetTempDir() + "gw_csvFile_" + name + "/";
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string Bytes(const std::string& path) {
  std::string b;
  EXPECT_EQ(ReadFileBytes(path, b), frOK) << path;
  return b;
}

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

// A file without a history section gains the row its first line gives: the second save
// is the first with that section added, and from then on the bytes stay.
void ExpectSameAfterLoads(const char* code, const TStrings& first, const TStrings& second) {
  const auto history = std::find(second.begin(), second.end(), "#History");
  EXPECT_NE(history, second.end());
  EXPECT_EQ(TStrings(second.begin(), history), first);
  FileFixture c(code);
  ASSERT_TRUE(c.f.loadCSVConf(second));
  TStrings third;
  ASSERT_TRUE(c.f.saveCSVConf(third, false, 0));
  EXPECT_EQ(c.f.EncodeFileLines(third, TEncoding::ANSI()), c.f.EncodeFileLines(second, TEncoding::ANSI()));
}

TEST(CSVFile, EveryKindsDefaultConfigurationSurvivesSaveAndLoadByteForByte) {
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(k.code);
    FileFixture a(k.code);
    ASSERT_EQ(a.doc->product()->baseForm(), k.kind);
    ASSERT_TRUE(a.f.FileLoad("defaults.csv"));
    EXPECT_TRUE(a.doc->isDefaultConf());
    EXPECT_EQ(a.doc->saveHistory->Count(), 0);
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
    ExpectSameAfterLoads(k.code, first, second);
    EXPECT_EQ(a.m.Of(csvnError), std::vector<std::string>{});
    EXPECT_EQ(b.m.Of(csvnError), std::vector<std::string>{});
    EXPECT_EQ(a.doc->SaveDepth(), 0);
    EXPECT_EQ(b.doc->SaveDepth(), 0);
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

TEST(CSVFile, EveryKindsConfigurationWithRecordsSurvivesSaveAndLoadByteForByte) {
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(k.code);
    FileFixture a(k.code);
    ASSERT_TRUE(a.f.FileLoad("defaults.csv"));
    Populate(*a.doc);
    TStrings first;
    ASSERT_TRUE(a.f.saveCSVConf(first, false, 0));
    FileFixture b(k.code);
    ASSERT_TRUE(b.f.loadCSVConf(first));
    TStrings second;
    ASSERT_TRUE(b.f.saveCSVConf(second, false, 0));
    ExpectSameAfterLoads(k.code, first, second);
    EXPECT_EQ(b.m.Of(csvnError), std::vector<std::string>{});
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
