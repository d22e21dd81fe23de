// The configuration loader/saver: the type a file is taken for, the steps around every
// load and save, the product-code probe and the formats not built yet.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "csv_fixture.h"
#include "gw_error.h"
#include "setup_CSV2000FileFormat.h"
#include "setup_ConfLoaderSaver.h"
#include "setup_LinuxConf.h"
#include "setup_saveHistoryData.h"

using namespace gw;
using namespace gw::test;

namespace {

namespace fs = std::filesystem;

// Callers append a file name straight to the result, as in dir + "conf.csv", so the returned path
// has to end in a slash.
std::string TempDir(const std::string& name) { return FreshTempDir("confLS_" + name); }

std::string Bytes(const std::string& path) { return FileBytes(path); }

// ASSERT_EQ leaves only this helper when the write fails; the calling test records the failure and
// carries on with its next line.
void Write(const std::string& path, const std::string& bytes) { ASSERT_EQ(WriteFileReplacing(path, bytes), fwOK); }

// Both rows name the device Feeder1, so an import makes one device with two objects. The tests
// rely on this when they expect DeviceCount() to grow by exactly one.
std::string ScadaList() {
  return kScadaHeader + "\r\n1,BI_SGL,Feeder1,5,0,,0,11,Breaker\r\n2,AI,Feeder1,6,0,,0,12,Current\r\n";
}

// A saved CSV configuration of the product.
std::string SavedCSV(const char* code, const std::string& path) {
  // Writes through the CSV format directly rather than through TConfLoaderSaver, so the file
  // doesn't depend on the loader/saver under test. The history row is therefore added by hand.
  FileFixture t(code);
  t.doc->AddPortsPS(nullptr, -1, 1);
  t.doc->saveHistory->AddNew();
  // EXPECT_TRUE, because the ASSERT macros return without a value and can't be used in a function
  // that returns a string.
  EXPECT_TRUE(t.f.FileSave(path));
  return Bytes(path);
}

// The document is declared before the loader/saver that is given its raw pointer, so it is built
// first and destroyed last. Keep that order when adding members.
struct LSFixture {
  std::unique_ptr<TGWSetupData> doc;
  TConfLoaderSaver ls;
  Messages m;
  explicit LSFixture(const char* code = "VU6") : doc(MakeDoc(code)) {
    ls.SetGWSetup(doc.get());
    // Fixed dates keep what is written independent of the day the test runs.
    ls.csv().SetUseDate(kSaveDate);
    doc->saveHistory->SetUseDate(1735653907);
    m.Install(ls.csv());
  }
};

// The expected types follow from taking off one trailing ".tmp" and then comparing the ending
// exactly. "a.csv.tmp" becomes "a.csv" and is CSV; "a.csv.tmp.tmp" becomes "a.csv.tmp" and matches
// nothing. The dot belongs to the ending, so ".csv" is CSV while "csv" is not, and ".xz" counts
// only as part of ".tar.xz".
TEST(ConfLoaderSaver, TypeByExtensionIsExactAndCaseSensitive) {
  const struct {
    const char* name;
    TGW_SaveType type;
  } cases[] = {
      {"a.csv", gw_fileCSV},        {"a.csv.tmp", gw_fileCSV},      {"a.tar.xz.tmp", gw_fileTARXZ},
      {"a.tar.xz", gw_fileTARXZ},   {"a.bin", gw_fileBIN},          {"a.bin.tmp", gw_fileBIN},
      {"a.xml", gw_fileXML},        {"/x/y/a.xml.tmp", gw_fileXML}, {"a.CSV", gw_fileAny},
      {"a.tmp", gw_fileAny},        {"a.csv.TMP", gw_fileAny},      {"a.xz", gw_fileAny},
      {"a.csvx", gw_fileAny},       {"a.tmp.csv", gw_fileCSV},      {"csv", gw_fileAny},
      {"", gw_fileAny},             {".csv", gw_fileCSV},           {"a.csv.tmp.tmp", gw_fileAny},
  };
  for (const auto& c : cases) EXPECT_EQ(TConfLoaderSaver::typeFromExtension(c.name), c.type) << c.name;
}

// The type argument goes in as a request and comes back as the type used. With gw_fileAny a load
// looks at the contents before the extension, whereas a save has only the name to go by, even when
// a SCADA list already lies under that name.
TEST(ConfLoaderSaver, TheFingerprintWinsOverCsvOnLoadButNeverOnSave) {
  const std::string dir = TempDir("fingerprint");
  LSFixture t;
  const std::int32_t devices = t.doc->DeviceCount();
  Write(dir + "conf.csv", ScadaList());
  TGW_SaveType typ = gw_fileAny;
  ASSERT_TRUE(t.ls.Load(dir + "conf.csv", typ)) << t.ls.LastError();
  EXPECT_EQ(typ, gw_file2000CSV);
  EXPECT_EQ(t.ls.format(), &t.ls.csv2000());
  EXPECT_EQ(t.doc->DeviceCount(), devices + 1);

  // The load left gw_file2000CSV in typ. Without this reset the save would be asked for a SCADA
  // export instead of choosing the type by extension.
  typ = gw_fileAny;
  ASSERT_TRUE(t.ls.Save(dir + "conf.csv", typ));
  EXPECT_EQ(typ, gw_fileCSV);
  EXPECT_EQ(t.ls.format(), &t.ls.csv());
  const std::string saved = Bytes(dir + "conf.csv");
  EXPECT_FALSE(saved.starts_with("ID,TYPE")) << saved.substr(0, 80);
  // Written as a configuration, it is read as one again.
  typ = gw_fileNone;
  // A second document shows that the saved file carries the whole configuration, including the
  // device that came from the list. Here typ starts as gw_fileNone, which leaves the choice to the
  // file just as gw_fileAny does.
  LSFixture back;
  ASSERT_TRUE(back.ls.Load(dir + "conf.csv", typ));
  EXPECT_EQ(typ, gw_fileCSV);
  EXPECT_EQ(back.doc->DeviceCount(), t.doc->DeviceCount());
}

TEST(ConfLoaderSaver, AFileTooShortForTheFingerprintGoesByItsExtension) {
  const std::string dir = TempDir("short");
  // The fingerprint needs 256 bytes: at 255 the extension decides, and one byte more makes it a
  // SCADA list even under the name "short.bin". The pair works only because kScadaHeader is longer
  // than 255 bytes; otherwise both files would hold the same text.
  Write(dir + "short.csv", kScadaHeader.substr(0, 255));
  EXPECT_EQ(TConfLoaderSaver::detectType(dir + "short.csv"), gw_fileCSV);
  Write(dir + "short.bin", kScadaHeader.substr(0, 256));
  EXPECT_EQ(TConfLoaderSaver::detectType(dir + "short.bin"), gw_file2000CSV);
  EXPECT_THROW(TConfLoaderSaver::detectType(dir + "missing.csv"), Error);
  // A folder exists and has a known ending, yet it can't be read as a file, so the probe throws
  // instead of falling back to the extension.
  fs::create_directories(dir + "folder.csv");
  EXPECT_THROW(TConfLoaderSaver::detectType(dir + "folder.csv"), Error);
  // A pipe nobody writes to is probed without waiting for a writer.
  ASSERT_EQ(mkfifo((dir + "pipe.csv").c_str(), 0600), 0);
  EXPECT_EQ(TConfLoaderSaver::detectType(dir + "pipe.csv"), gw_fileCSV);
}

// A pipe gives its bytes once: the probe leaves them all to the format, which loads the
// configuration written into it.
TEST(ConfLoaderSaver, APipeIsLoadedWholeByItsExtension) {
  const std::string dir = TempDir("pipeload");
  const std::string bytes = SavedCSV("VU6", dir + "conf.csv");
  // The child writes the file in one go and nothing is read until all of it is in the pipe. A file
  // larger than the pipe's capacity would block that write, and the wait below would run out.
  ASSERT_LT(bytes.size(), 60000u) << "more than a pipe holds unread";
  LSFixture want;
  ASSERT_TRUE(want.ls.Load(dir + "conf.csv"));
  ASSERT_EQ(mkfifo((dir + "pipe.csv").c_str(), 0600), 0);
  // A reader of our own keeps the written bytes in the pipe until the load reads them.
  const int keep = ::open((dir + "pipe.csv").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(keep, 0);
  // The writer has to be a separate process because the load blocks this one while it reads.
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    // Opening a pipe for writing blocks until it has a reader; keep is already open, so this
    // returns at once. The child then holds its end open, since a blocking open for reading would
    // otherwise wait for a writer.
    const int fd = ::open((dir + "pipe.csv").c_str(), O_WRONLY);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) _exit(1);
    // The end of the file once the load has read everything (at most 10 s).
    for (int i = 0, left = 1; i < 1000 && left > 0; ++i) {
      if (::ioctl(fd, FIONREAD, &left) != 0) break;
      if (left > 0) ::usleep(10000);
    }
    // _exit ends the child without running the parent's exit handlers or flushing its copied
    // output buffers, and without going on into the remaining tests.
    _exit(0);
  }
  // The whole file waits in the pipe before the load starts.
  for (int i = 0, in = 0; i < 1000 && in < static_cast<int>(bytes.size()); ++i) {
    ASSERT_EQ(::ioctl(keep, FIONREAD, &in), 0);
    if (in < static_cast<int>(bytes.size())) ::usleep(10000);
  }
  EXPECT_EQ(TConfLoaderSaver::detectType(dir + "pipe.csv"), gw_fileCSV);
  int left = 0;
  // FIONREAD counts the unread bytes without taking them, so an unchanged count proves that the
  // probe consumed nothing.
  ASSERT_EQ(::ioctl(keep, FIONREAD, &left), 0);
  EXPECT_EQ(left, static_cast<int>(bytes.size())) << "the probe took bytes of the pipe";
  LSFixture t;
  TGW_SaveType typ = gw_fileAny;
  // The result is kept and asserted only after the pipe is closed and the child collected; a
  // failed assertion here would return early and leave both behind.
  const bool ok = t.ls.Load(dir + "pipe.csv", typ);
  ::close(keep);
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(ok) << t.ls.LastError();
  EXPECT_EQ(typ, gw_fileCSV);
  EXPECT_EQ(t.doc->PortCount(), want.doc->PortCount());
  EXPECT_EQ(t.doc->DeviceCount(), want.doc->DeviceCount());
}

TEST(ConfLoaderSaver, LoadSetsTheFileTypeFirstThenFixesThenMarksSaved) {
  const std::string dir = TempDir("loadorder");
  SavedCSV("VU6", dir + "a.csv.tmp");
  LSFixture t;
  // Marked changed before the change handler is installed, so this call isn't recorded among the
  // steps.
  t.doc->confChange(true);
  std::vector<std::string> steps;
  TFileFormatEvents events;
  events.SetonBeforeLoadF([&](TFileFormatEventsI*) {
    steps.push_back("before ftyp=" + std::to_string(t.doc->saveHistory->ftyp()));
  });
  events.SetonFinishLoadF([&](TFileFormatEventsI*) {
    steps.push_back(std::string("finish ") + (t.doc->confChanged() ? "changed" : "saved"));
  });
  t.ls.csv().Settffevents(&events);
  t.doc->SetonConfChange([&](TGWSetupCData* d) { steps.push_back(d->confChanged() ? "changed" : "saved"); });
  TGW_SaveType typ = gw_fileAny;
  ASSERT_TRUE(t.ls.Load(dir + "a.csv.tmp", typ));
  EXPECT_EQ(typ, gw_fileCSV);
  // The type is already in the history when reading begins, the document still counts as changed
  // when the format finishes, and the saved mark comes last. Marking it earlier would let changes
  // made during the load set the mark again.
  const std::vector<std::string> want{"before ftyp=1", "finish changed", "saved"};
  EXPECT_EQ(steps, want);
  EXPECT_EQ(t.ls.format(), &t.ls.csv());
  // events is declared after t and so is destroyed first; the format must not keep a pointer to
  // it.
  t.ls.csv().Settffevents(nullptr);
}

TEST(ConfLoaderSaver, SaveAddsItsRowInsideTheBracketBeforeTheFormatWrites) {
  const std::string dir = TempDir("saveorder");
  LSFixture t;
  t.doc->confChange(true);
  const std::int32_t rows = t.doc->saveHistory->Count();
  std::vector<std::string> steps;
  TFileFormatEvents events;
  // Runs as the format starts to write, which makes the state in the middle of a save visible: the
  // save depth is raised and the new history row is already there, so the row can be part of the
  // written file.
  events.SetonBeforeSaveF([&](TFileFormatEventsI*) {
    steps.push_back("write depth>0=" + std::to_string(t.doc->SaveDepth() > 0) +
                    " rows=" + std::to_string(t.doc->saveHistory->Count() - rows) +
                    " ftyp=" + std::to_string(t.doc->saveHistory->ftyp()));
  });
  t.ls.csv().Settffevents(&events);
  // The requested type is kept although the name alone would give gw_fileCSV; the handler sees it
  // as ftyp=2.
  TGW_SaveType typ = gw_fileCSV_UTF8;
  ASSERT_TRUE(t.ls.Save(dir + "a.csv", typ));
  const std::vector<std::string> want{"write depth>0=1 rows=1 ftyp=2"};
  EXPECT_EQ(steps, want);
  EXPECT_EQ(t.doc->SaveDepth(), 0);
  EXPECT_FALSE(t.doc->confChanged());
  EXPECT_EQ(t.doc->saveHistory->Count(), rows + 1);
  EXPECT_EQ(t.doc->saveHistory->Last().savedIn, "csv");
  t.ls.csv().Settffevents(nullptr);
}

// Two ways to be refused: "a.CSV" and "a.tmp" match no known ending, while "a.xml" is recognised
// but has no format behind it. In both cases the refusal has to come before the history, the save
// depth, the unsaved mark or the old file is touched.
TEST(ConfLoaderSaver, TypesWithoutAFormatAreRefusedWithTheirReasonAndTouchNothing) {
  const std::string dir = TempDir("refused");
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"a.CSV", "unknown file type"},
      {"a.tmp", "unknown file type"},
      {"a.xml", "XML configurations are not supported yet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LSFixture t;
    t.doc->AddPortsPS(nullptr, -1, 1);
    t.doc->confChange(true);
    const std::string path = dir + c.name;
    // A file of the name is there before: a refused save leaves it, a refused load reads nothing.
    Write(path, "old contents\r\n");
    const std::int32_t rows = t.doc->saveHistory->Count();
    const TGW_SaveType ftyp = t.doc->saveHistory->ftyp();

    TGW_SaveType typ = gw_fileAny;
    EXPECT_FALSE(t.ls.Save(path, typ));
    EXPECT_NE(t.ls.LastError().find(c.reason), std::string::npos) << t.ls.LastError();
    EXPECT_EQ(Bytes(path), "old contents\r\n");
    EXPECT_EQ(t.doc->saveHistory->Count(), rows);
    EXPECT_EQ(t.doc->SaveDepth(), 0);
    EXPECT_TRUE(t.doc->confChanged());

    typ = gw_fileAny;
    EXPECT_FALSE(t.ls.Load(path, typ));
    EXPECT_NE(t.ls.LastError().find(c.reason), std::string::npos) << t.ls.LastError();
    EXPECT_EQ(t.doc->PortCount(), 1);
    // A load records the file type before it reads, so an unchanged ftyp shows that the refusal
    // came earlier still.
    EXPECT_EQ(t.doc->saveHistory->ftyp(), ftyp);
    EXPECT_TRUE(t.doc->confChanged());
  }
  EXPECT_FALSE(fs::exists(dir + "b.CSV"));
}

// The history row goes in before the format writes, so a failed write has to take it out again.
// The count must end where it started, and the save depth must return to 0 on this path too.
TEST(ConfLoaderSaver, AFailedWriteAddsNoHistoryRowAndKeepsTheMark) {
  const std::string dir = TempDir("failedwrite");
  for (TGW_SaveType type : {gw_fileCSV, gw_file2000CSV, gw_fileSTCSV}) {
    SCOPED_TRACE(int(type));
    LSFixture t;
    t.doc->confChange(true);
    const std::int32_t rows = t.doc->saveHistory->Count();
    // A folder of that name: no file can replace it.
    fs::create_directories(dir + "taken.csv");
    TGW_SaveType typ = type;
    EXPECT_FALSE(t.ls.Save(dir + "taken.csv", typ));
    EXPECT_NE(t.ls.LastError().find("taken.csv"), std::string::npos) << t.ls.LastError();
    EXPECT_EQ(t.doc->saveHistory->Count(), rows);
    EXPECT_EQ(t.doc->SaveDepth(), 0);
    EXPECT_TRUE(t.doc->confChanged());
    EXPECT_TRUE(fs::is_directory(dir + "taken.csv"));
  }
}

// A folder the user may not write to: the save fails with its reason and the old file
// stays. Run as nobody in a child, so that it holds as root too.
TEST(ConfLoaderSaver, AFailedWriteIntoAReadOnlyFolderKeepsTheOldFile) {
  const std::string dir = TempDir("readonly");
  fs::create_directories(dir + "ro");
  Write(dir + "ro/old.csv", "old bytes");
  // The modes are set explicitly so they don't depend on the umask: another user may enter both
  // folders and read the old file, but can't create or replace anything in them.
  fs::permissions(dir + "ro", fs::perms(0755));
  fs::permissions(dir, fs::perms(0755));
  for (TGW_SaveType type : {gw_fileCSV, gw_file2000CSV, gw_fileSTCSV}) {
    SCOPED_TRACE(int(type));
    LSFixture t;
    t.doc->confChange(true);
    const std::int32_t rows = t.doc->saveHistory->Count();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The group is changed first, because after setuid the process no longer has the right to
      // change it.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
      TGW_SaveType typ = type;
      // Test failures recorded in the child would be lost with it, so each broken expectation sets
      // one bit of the exit status. A status of 5, for example, means the save succeeded (1) and a
      // history row was left (4).
      int bad = 0;
      if (t.ls.Save(dir + "ro/old.csv", typ)) bad |= 1;
      if (t.ls.LastError().find("old.csv") == std::string::npos) bad |= 2;
      if (t.doc->saveHistory->Count() != rows) bad |= 4;
      if (!t.doc->confChanged()) bad |= 8;
      _exit(bad);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // 1 saved, 2 no reason, 4 a history row, 8 marked saved, 10 no change of user.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Bytes(dir + "ro/old.csv"), "old bytes");
  }
}

// A SCADA list is merged into the configuration in memory, which then matches no file and must
// stay marked as unsaved. A configuration file replaces everything, so afterwards memory and file
// agree.
TEST(ConfLoaderSaver, OnlyALoadThatReplacesTheConfigurationClearsTheUnsavedMark) {
  const std::string dir = TempDir("mark");
  Write(dir + "list.csv", ScadaList());
  SavedCSV("VU6", dir + "conf.csv");
  LSFixture t;
  t.doc->confSaved();
  ASSERT_TRUE(t.ls.Load(dir + "list.csv"));
  EXPECT_TRUE(t.doc->confChanged()) << "the SCADA list added devices";
  ASSERT_TRUE(t.ls.Load(dir + "conf.csv"));
  EXPECT_FALSE(t.doc->confChanged());
}

// An export doesn't hold the full configuration, so it must not clear the unsaved mark as a CSV
// configuration save does. It still leaves a row in the history.
TEST(ConfLoaderSaver, ExportsRecordTheirRowButLeaveTheConfigurationUnsaved) {
  const std::string dir = TempDir("exports");
  for (TGW_SaveType type : {gw_file2000CSV, gw_fileSTCSV}) {
    LSFixture t;
    t.doc->confChange(true);
    const std::int32_t rows = t.doc->saveHistory->Count();
    TGW_SaveType typ = type;
    ASSERT_TRUE(t.ls.Save(dir + "export.csv", typ));
    EXPECT_EQ(typ, type);
    EXPECT_EQ(t.doc->saveHistory->Count(), rows + 1);
    EXPECT_TRUE(t.doc->confChanged());
  }
}

TEST(ConfLoaderSaver, ProductCodeProbeLeavesTheDocumentAsItWas) {
  const std::string dir = TempDir("probe");
  SavedCSV("HLK-CL-S4-N", dir + "other.csv");
  LSFixture t;
  t.doc->AddPortsPS(nullptr, -1, 2);
  t.doc->confChange(true);
  // A separate format object takes the snapshots, so the loader/saver's own formats stay
  // untouched. Its fixed date keeps the two texts from differing by the time they were made.
  TCSVFileFormat look;
  look.SetGWSetup(t.doc.get());
  look.SetUseDate(kSaveDate);
  TStrings before, after;
  look.generateCSV(false, 0);
  before = look.CSVStringList();

  std::string code;
  TGW_SaveType typ = gw_fileAny;
  ASSERT_TRUE(t.ls.GetConfProductCode(dir + "other.csv", code, typ));
  EXPECT_EQ(code, "HLK-CL-S4-N");
  EXPECT_EQ(typ, gw_fileCSV);
  // The probe does not set a current format, unlike a load or save.
  EXPECT_EQ(t.ls.format(), nullptr);
  look.generateCSV(false, 0);
  after = look.CSVStringList();
  EXPECT_EQ(before, after);
  EXPECT_EQ(t.doc->product()->code(), "VU6");
  EXPECT_TRUE(t.doc->confChanged());
}

TEST(ConfLoaderSaver, LoadWithProductCode) {
  const std::string dir = TempDir("loadwpc");
  // A file declaring an order code that is not valid.
  std::string csv = SavedCSV("QB5", dir + "qb5.csv");
  // Replaces the first "QB5" in the file, which is where the product code is declared.
  const std::size_t at = csv.find("QB5");
  ASSERT_NE(at, std::string::npos);
  csv.replace(at, 3, "QBM-C1-D-M3");
  Write(dir + "invalid.csv", csv);
  Write(dir + "list.csv", ScadaList());
  Write(dir + "unknown.CSV", csv);

  {
    // Three different codes tell the outcomes apart: the document starts as HLK-CL-S4-N, the file
    // declares QB5 and the default is VU6. A valid code in the file wins over the default.
    LSFixture t("HLK-CL-S4-N");
    ASSERT_TRUE(t.ls.LoadwPC(dir + "qb5.csv", "VU6"));
    EXPECT_EQ(t.doc->product()->code(), "QB5");
    // Only the CSV format read a product: it describes the configuration loaded.
    EXPECT_EQ(t.ls.setupTypeFromConf(), "QB5");
  }
  {
    LSFixture t("HLK-CL-S4-N");
    std::string seen;
    TFileFormatEvents events;
    events.SetonBeforeLoadF([&](TFileFormatEventsI*) { seen = t.doc->product()->code(); });
    t.ls.csv().Settffevents(&events);
    // The result is deliberately not asserted; what counts is the product the handler saw before
    // reading began.
    t.ls.LoadwPC(dir + "invalid.csv", "VU6");
    EXPECT_EQ(seen, "VU6") << "the default code is in place before the file is read";
    t.ls.csv().Settffevents(nullptr);
  }
  {
    LSFixture t("HLK-CL-S4-N");
    const std::int32_t devices = t.doc->DeviceCount();
    // A SCADA list declares no product and is merged into the current configuration, so the
    // default code must not replace the product already set.
    ASSERT_TRUE(t.ls.LoadwPC(dir + "list.csv", "VU6"));
    EXPECT_EQ(t.doc->product()->code(), "HLK-CL-S4-N");
    EXPECT_EQ(t.doc->DeviceCount(), devices + 1);
  }
  {
    LSFixture t("HLK-CL-S4-N");
    t.doc->AddPortsPS(nullptr, -1, 1);
    // The ending ".CSV" is unknown, so the load is refused before the default code is applied or
    // the existing port is cleared.
    EXPECT_FALSE(t.ls.LoadwPC(dir + "unknown.CSV", "VU6"));
    EXPECT_EQ(t.doc->product()->code(), "HLK-CL-S4-N");
    EXPECT_EQ(t.doc->PortCount(), 1);
  }
}

TEST(ConfLoaderSaver, SetupDataFileLoadsTheDefaultsOfTheCurrentProductBeforeAFileWithoutCode) {
  const std::string dir = TempDir("datafile");
  Write(dir + "list.csv", ScadaList());
  InstallTestSettings();
  TGWSetupDataFile withDefaults;
  withDefaults.product()->SetCode("VU6");
  withDefaults.initDefaults();
  // The arrays are emptied so that the counts below come from the defaults file and the list
  // alone.
  withDefaults.ResetArrays();
  ASSERT_TRUE(withDefaults.FileLoad(dir + "list.csv", true));

  auto defaults = MakeDoc("VU6");
  TCSVFileFormat f;
  f.SetGWSetup(defaults.get());
  ASSERT_TRUE(f.FileLoad(TCSVFileFormat::DefaultsName));
  // The reference document holds just the defaults. The list adds one port for its devices and one
  // device, Feeder1, hence one more of each.
  EXPECT_EQ(withDefaults.PortCount(), defaults->PortCount() + 1);
  EXPECT_EQ(withDefaults.DeviceCount(), defaults->DeviceCount() + 1);
  EXPECT_EQ(withDefaults.product()->code(), "VU6");
}

}  // namespace

namespace {

// Every save runs the consistency check into the configuration's check file, whatever it
// finds, and the file is written all the same.
TEST(ConfLoaderSaver, EverySaveChecksTheConfigurationIntoItsCheckFile) {
  const std::string dir = TempDir("checkfile");
  for (TGW_SaveType type : {gw_fileCSV, gw_fileBIN}) {
    SCOPED_TRACE(int(type));
    LSFixture t;
    Port* p = t.doc->AddPortsPS(nullptr, -1, 1);
    p->Protocol = 0;
    p->SetupProtocolSubVersion(1);
    // A one-byte link address goes up to 255, so 300 gives the check exactly one error to report.
    p->portLinkaddress = 300;
    // The comparison below is with the whole list, so a check that appended to the old contents
    // instead of replacing them would fail here.
    t.doc->LinuxConf().file_check->data() = {"stale line"};
    TGW_SaveType typ = type;
    const std::string path = dir + (type == gw_fileBIN ? "c.bin" : "c.csv");
    ASSERT_TRUE(t.ls.Save(path, typ)) << t.ls.LastError();
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(t.doc->LinuxConf().file_check->data(),
              TStrings{"ERROR: Port 1: link address 300 is larger than 255 (1 bytes)"});
    // Save answers true although the check found an error; the verdict has to be read separately
    // from SaveCheckOK().
    EXPECT_FALSE(t.doc->SaveCheckOK());
    EXPECT_EQ(t.doc->SaveDepth(), 0);
  }
}

}  // namespace
