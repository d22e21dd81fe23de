#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "gw_text.h"
#include "iec61850_CSV_Loader.h"
#include "iec61850_dataList.h"
#include "iec61850_fileDigest.h"
#include "iec61850_filter.h"
#include "scl_fixture.h"
#include "setup_fileFunctions.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// A small SCL file: IED "name" with one dataset member and one command.
std::string SclOf(const std::string& ied) {
  return "<SCL xmlns=\"http://www.iec.ch/61850/2003/SCL\"><IED name=\"" + ied +
         "\"><AccessPoint name=\"A\"><Server><LDevice inst=\"LD0\"><LN0 lnClass=\"LLN0\" inst=\"\">"
         "<DataSet name=\"DS1\"><FCDA ldInst=\"LD0\" lnClass=\"XCBR\" lnInst=\"1\" doName=\"Pos\" daName=\"stVal\" "
         "fc=\"ST\"/></DataSet></LN0><LN lnClass=\"XCBR\" inst=\"1\" lnType=\"X\"><DOI name=\"Pos\"><SDI "
         "name=\"Oper\"><DAI name=\"ctlVal\"><Private type=\"IEC_60870_5_104\"><Address ioa=\"77\"/></Private>"
         "</DAI></SDI></DOI></LN></LDevice></Server></AccessPoint></IED><DataTypeTemplates><LNodeType id=\"X\" "
         "lnClass=\"XCBR\"><DO name=\"Pos\" type=\"P\"/></LNodeType><DOType id=\"P\" cdc=\"DPC\"><DA name=\"stVal\" "
         "bType=\"Dbpos\" fc=\"ST\"/><DA name=\"Oper\" fc=\"CO\"/></DOType></DataTypeTemplates></SCL>";
}

// A cache of the SCL text "ied" as a parse would write it, with the MD5 and parser
// version given (the IED renamed to tell it from a parse).
void WriteCache(const std::string& file, const std::string& iedInCache, const std::string& md5, int parser,
                const std::string& recordedName = "/elsewhere/x.scd") {
  T61850Data m;
  TIEDItem* ied = m.AddIED();
  ied->Setname(iedInCache);
  test::AddObj(ied, nullptr, 100, iedInCache + "LD0/XCBR1$CO$Pos")->SetIECaddr(77);
  m.SetFileName(recordedName);
  m.Setmd5sum(md5);
  m.SetparserVer(parser);
  m.updateLists();
  T61850CSV().Save(file, m);
}

// A folder of the user's own, as a cache folder must be.
std::string PrivateDir(const TempDir& dir, const std::string& name) {
  const std::string p = dir.File(name);
  fs::create_directory(p);
  ::chmod(p.c_str(), 0700);
  return p;
}

bool PlainFileForTest(const std::string& p) { return fs::is_regular_file(fs::symlink_status(p)); }

class DataListLoading : public ::testing::Test {
 protected:
  void SetUp() override { ForgetFileMD5s(); }
  TempDir dir;
};

// A digest is taken from memory only for the file as it was hashed, and only once its
// times lie far enough back that a second write within one clock tick cannot hide.
TEST_F(DataListLoading, DigestsRememberedForSettledFilesOnly) {
  const std::string f = dir.File("s.scd");
  test::WriteText(f, "<SCL/>");
  TFileIdentity id;
  ASSERT_TRUE(FileIdentityOf(f, id));
  RememberFileMD5(f, id, "0123456789ABCDEF0123456789ABCDEF");
  EXPECT_EQ(KnownFileMD5(f, id), "");  // written just now
  TFileIdentity settled = id;
  settled.mtimeNs -= 10'000'000'000;
  settled.ctimeNs -= 10'000'000'000;
  RememberFileMD5(f, settled, "0123456789ABCDEF0123456789ABCDEF");
  EXPECT_EQ(KnownFileMD5(f, settled), "0123456789ABCDEF0123456789ABCDEF");
  for (auto change : {&TFileIdentity::size, &TFileIdentity::mtimeNs, &TFileIdentity::ctimeNs}) {
    TFileIdentity other = settled;
    other.*change += 1;
    EXPECT_EQ(KnownFileMD5(f, other), "");
  }
  TFileIdentity moved = settled;
  moved.ino += 1;
  EXPECT_EQ(KnownFileMD5(f, moved), "");
  EXPECT_EQ(KnownFileMD5(f + "x", settled), "");
  // The file as it is now has another identity than the one remembered: it is hashed.
  EXPECT_EQ(FileMD5HexKnown(f, 1 << 20), BytesMD5Hex("<SCL/>"));
  EXPECT_FALSE(IsMD5Hex("../0123456789ABCDEF0123456789AB"));
  EXPECT_FALSE(IsMD5Hex("0123456789ABCDEF0123456789ABCDEG"));
  EXPECT_TRUE(IsMD5Hex("0123456789abcdef0123456789ABCDEF"));
}

TEST_F(DataListLoading, NamesFromAConfigurationAreLookedUpInTheSearchFolders) {
  const std::string folder = dir.File("scl") + "/";
  fs::create_directory(folder);
  test::WriteText(folder + "a.icd", SclOf("A"));
  test::WriteText(dir.File("outside.icd"), SclOf("OUT"));
  fs::create_symlink(dir.File("outside.icd"), folder + "link.icd");
  fs::create_directory(folder + "dir.icd");
  T61850DataList list;
  // Without search folders nothing is found, not even a full path that exists.
  EXPECT_EQ(list.AddIfNotLoaded(folder + "a.icd", ""), nullptr);
  list.addSearchFolder(dir.File("scl"));  // no trailing "/": the name runs on
  EXPECT_EQ(list.AddIfNotLoaded("a.icd", ""), nullptr);
  list.clearSearchFolderList();
  list.addSearchFolder(folder);
  struct Case {
    const char* name;
    bool found;
  } cases[] = {
      {"", false},           {"  ", false},       {"outside.icd", false}, {"../outside.icd", false},
      {"link.icd", false},   {"dir.icd", false},  {"..", false},          {"C:\\old\\place\\a.icd", true},
  };
  for (const auto& c : cases) {
    T61850Data* d = list.AddIfNotLoaded(c.name, "");
    EXPECT_EQ(d != nullptr, c.found) << c.name;
    if (d) {
      EXPECT_EQ(d->FileName(), folder + "a.icd");
    }
  }
  ASSERT_EQ(list.Count(), 1);
  // A full path whose short name is loaded finds the loaded file and reads nothing.
  EXPECT_EQ(list.AddIfNotLoaded("/nowhere/A.ICD", ""), list.Items(0));
  // A file beyond the size limit is refused with an error naming it.
  test::WriteText(folder + "big.icd", SclOf("BIG"));
  list.MaxFileBytes = 100;
  EXPECT_NE(test::ErrorOf([&] { list.AddIfNotLoaded("big.icd", ""); }).find("is too large"), std::string::npos);
}

TEST_F(DataListLoading, CacheBesideTheFile) {
  const std::string folder = dir.File("f") + "/";
  fs::create_directory(folder);
  const std::string text = SclOf("PARSED");
  const std::string md5 = BytesMD5Hex(text);
  struct Case {
    const char* what;
    bool withScl;
    std::string md5;
    int parser;
    const char* ied;  // the IED loaded, or none
    bool fromCache;
  } cases[] = {
      {"cache of the file", true, md5, 3, "CACHED", true},
      {"cache of the file, other letter case", true, LowerCase(md5), 3, "CACHED", true},
      {"cache of another file", true, "0123456789ABCDEF0123456789ABCDEF", 3, "PARSED", false},
      {"cache of an older parser", true, md5, 1, "PARSED", false},
      {"cache of the derivation before", true, md5, 2, "PARSED", false},
      {"cache without its file", false, md5, 1, "CACHED", true},
      {"cache without a digest", false, "../../evil", 2, nullptr, false},
  };
  for (const auto& c : cases) {
    fs::remove(folder + "a.icd");
    if (c.withScl) test::WriteText(folder + "a.icd", text);
    WriteCache(folder + "a.icd.cache.csv", "CACHED", c.md5, c.parser, "/etc/recorded/a.icd");
    T61850DataList list;
    list.addSearchFolder(folder);
    T61850Data* d = list.AddIfNotLoaded("a.icd", "");
    if (!c.ied) {
      EXPECT_EQ(d, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(d, nullptr) << c.what;
    EXPECT_EQ(d->iedList()[0]->name(), c.ied) << c.what;
    EXPECT_EQ(d->fromCache(), c.fromCache) << c.what;
    // The path a cache records is never the model's: it names the file beside the cache.
    EXPECT_EQ(d->FileName(), folder + "a.icd") << c.what;
    EXPECT_EQ(list.findByShortFilename("a.icd"), d) << c.what;
  }
  // A cut cache is no cache: the file is parsed.
  test::WriteText(folder + "a.icd", text);
  WriteCache(folder + "a.icd.cache.csv", "CACHED", md5, 3);
  std::string cut = test::ReadFile(folder + "a.icd.cache.csv");
  test::WriteText(folder + "a.icd.cache.csv", cut.substr(0, cut.size() - 12));
  T61850DataList list;
  list.addSearchFolder(folder);
  ASSERT_NE(list.AddIfNotLoaded("a.icd", ""), nullptr);
  EXPECT_EQ(list.Items(0)->iedList()[0]->name(), "PARSED");
}

TEST_F(DataListLoading, CacheFolder) {
  const std::string cacheDir = PrivateDir(dir, "cache");
  const std::string scl = dir.File("station.scd");
  const std::string text = SclOf("PARSED");
  test::WriteText(scl, text);
  const std::string md5 = BytesMD5Hex(text);
  {
    // A parse writes the cache-folder copy, named by the digest.
    T61850DataList list;
    list.CachDeir = cacheDir;
    T61850Data* d = list.AddFromXML(scl);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->fromCache());
    EXPECT_TRUE(PlainFileForTest(cacheDir + "/" + md5));
  }
  {
    // The copy is taken instead of a parse (told apart by its IED name).
    WriteCache(cacheDir + "/" + md5, "CACHED", md5, 3);
    T61850DataList list;
    list.CachDeir = cacheDir;
    T61850Data* d = list.AddFromXML(scl);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->fromCache());
    EXPECT_EQ(d->iedList()[0]->name(), "CACHED");
    EXPECT_EQ(d->FileName(), scl);
    // Adding the same content under another name gives the loaded file.
    test::WriteText(dir.File("copy.scd"), text);
    EXPECT_EQ(list.AddFromXML(dir.File("copy.scd")), d);
  }
  {
    // A copy whose digest record names another file is not taken.
    WriteCache(cacheDir + "/" + md5, "CACHED", "0123456789ABCDEF0123456789ABCDEF", 2);
    T61850DataList list;
    list.CachDeir = cacheDir;
    EXPECT_EQ(list.AddFromXML(scl)->iedList()[0]->name(), "PARSED");
  }
  // A folder others may write to, or a missing one, is not used at all.
  for (const char* mode : {"group", "missing"}) {
    const std::string shared = dir.File(std::string("shared_") + mode);
    if (std::string(mode) == "group") {
      fs::create_directory(shared);
      ::chmod(shared.c_str(), 0775);
      WriteCache(shared + "/" + md5, "PLANTED", md5, 2);
    }
    T61850DataList list;
    list.CachDeir = shared;
    T61850Data* d = list.AddFromXML(scl);
    ASSERT_NE(d, nullptr) << mode;
    EXPECT_EQ(d->iedList()[0]->name(), "PARSED") << mode;
    if (std::string(mode) == "group") {
      EXPECT_EQ(test::ReadFile(shared + "/" + md5).find("PARSED"), std::string::npos);
    }
  }
}

// A cache hit yields the objects a parse yields, IEC 60870-5 addresses included.
TEST_F(DataListLoading, CacheHitYieldsWhatAParseYields) {
  const std::string cacheDir = PrivateDir(dir, "cache");
  const std::string scl = dir.File("valid-addresses-104.scd");
  fs::copy_file(std::string(GW_THIRD_PARTY_DATA) + "/scl/valid-addresses-104.scd", scl);
  test::ParsedAndCached two;
  ASSERT_NO_FATAL_FAILURE(two.Load(cacheDir, scl));
  const T61850Data* p = two.p;
  const T61850Data* c = two.c;
  EXPECT_TRUE(c->fromCache());
  EXPECT_EQ(test::Dump(*c), test::Dump(*p));
  std::int32_t addresses = 0;
  for (const T61850Obj* o : c->objList()) addresses += o->IECaddr() != 0;
  EXPECT_EQ(addresses, 10);
  // The sidecar cache the archive writer makes reads back the same, too.
  const std::string folder = dir.File("archive") + "/";
  fs::create_directory(folder);
  fs::copy_file(scl, folder + "valid-addresses-104.scd");
  T61850CSV().Save(folder + "valid-addresses-104.scd.cache.csv", *p);
  T61850DataList fromArchive;
  fromArchive.addSearchFolder(folder);
  T61850Data* a = fromArchive.AddIfNotLoaded("valid-addresses-104.scd", "");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->fromCache());
  EXPECT_EQ(test::Objects(*a), test::Objects(*p));
}

// Descriptions with line breaks and a pretty-printed control model come back from the cache
// as the parse gave them.
TEST_F(DataListLoading, CacheHitGivesTheTextsOfAParse) {
  const std::string cacheDir = PrivateDir(dir, "cache");
  const std::string scl = dir.File("texts.scd");
  test::WriteText(
      scl,
      "<SCL xmlns=\"http://www.iec.ch/61850/2003/SCL\"><IED name=\"I\" desc=\"bay&#13;&#10;one\"><AccessPoint "
      "name=\"A\"><Server><LDevice inst=\"LD0\"><LN0 lnClass=\"LLN0\" inst=\"\"><DataSet name=\"DS1\" "
      "desc=\"set&#13;one\"><FCDA ldInst=\"LD0\" lnClass=\"XCBR\" lnInst=\"1\" doName=\"Pos\" daName=\"stVal\" "
      "fc=\"ST\"/></DataSet></LN0><LN lnClass=\"XCBR\" inst=\"1\" lnType=\"X\"><DOI name=\"Pos\" "
      "desc=\"line1&#10;line2\">\n  <DAI name=\"ctlModel\">\n    <Val>\n      sbo-with-enhanced-security\n    "
      "</Val>\n  </DAI>\n</DOI></LN></LDevice></Server></AccessPoint></IED><DataTypeTemplates><LNodeType id=\"X\" "
      "lnClass=\"XCBR\"><DO name=\"Pos\" type=\"P\"/></LNodeType><DOType id=\"P\" cdc=\"DPC\"><DA name=\"stVal\" "
      "bType=\"Dbpos\" fc=\"ST\"/><DA name=\"Oper\" fc=\"CO\"/></DOType></DataTypeTemplates></SCL>");
  test::ParsedAndCached two;
  ASSERT_NO_FATAL_FAILURE(two.Load(cacheDir, scl));
  const T61850Data* p = two.p;
  const T61850Data* c = two.c;
  ASSERT_TRUE(c->fromCache());
  for (const T61850Data* m : {p, c}) {
    const char* what = m == p ? "parse" : "cache";
    ASSERT_EQ(m->objList().size(), 2U) << what;
    EXPECT_EQ(m->iedList()[0]->desc(), "bay one") << what;
    EXPECT_EQ(m->iedList()[0]->datasets()[0]->desc(), "set one") << what;
    for (const T61850Obj* o : m->objList()) {
      EXPECT_EQ(o->desc(), "line1 line2") << what << " " << o->addr();
      EXPECT_EQ(o->ctlModel(), "sbo-with-enhanced-security") << what << " " << o->addr();
    }
  }
  EXPECT_EQ(test::Dump(*c), test::Dump(*p));
  // A cache written with the blanks around a control model reads without them.
  T61850Data old;
  test::AddObj(old.AddIED(), nullptr, 100, "ILD0/XCBR1$CO$Pos")->SetctlModel("  direct-with-normal-security ");
  old.updateLists();
  const std::string file = dir.File("old.cache.csv");
  T61850CSV().Save(file, old);
  T61850Data back;
  T61850CSV().Load(file, back);
  ASSERT_EQ(back.objList().size(), 1U);
  EXPECT_EQ(back.objList()[0]->ctlModel(), "direct-with-normal-security");
}

TEST_F(DataListLoading, RemovalCopyAndLookups) {
  fs::create_directory(dir.File("one"));
  fs::create_directory(dir.File("two"));
  test::WriteText(dir.File("one/s.scd"), SclOf("ONE"));
  test::WriteText(dir.File("two/s.scd"), SclOf("TWO"));
  T61850DataList list;
  std::vector<std::string> events;
  list.OnNotify = [&](T61850Data* d, T61850ListAction a) {
    events.push_back((a == la61850Added ? "+" : "-") + d->iedList()[0]->name());
  };
  T61850Data* one = list.AddFromXML(dir.File("one/s.scd"));
  T61850Data* two = list.AddFromXML(dir.File("two/s.scd"));
  ASSERT_NE(one, two);
  EXPECT_EQ(list.findByShortFilename("S.SCD"), one);
  EXPECT_EQ(list.findByFilename(dir.File("two/s.scd")), two);
  EXPECT_EQ(list.findByMD5(LowerCase(two->md5sum())), two);
  T61850Data* m = nullptr;
  T61850Obj* o = nullptr;
  ASSERT_TRUE(list.FindByObjAddr("TWOLD0/XCBR1$CO$Pos", m, o));
  EXPECT_EQ(m, two);
  EXPECT_EQ(o->IECaddr(), 77);
  EXPECT_FALSE(list.FindByObjAddr("none", m, o));
  TStrObjList<T61850Data> files;
  list.GetList(files);
  ASSERT_EQ(files.size(), 2U);
  EXPECT_EQ(files[1].text, "s.scd");
  EXPECT_EQ(files[1].object, two);

  T61850DataList copy;
  copy.CopyData(list);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(test::Dump(*copy.Items(1)), test::Dump(*two));
  EXPECT_EQ(copy.AddCopy(*one), copy.Items(0));  // the same digest is loaded already

  EXPECT_EQ(list.RemoveAndFreeData(one), 0);
  EXPECT_EQ(list.RemoveAndFreeData(one), -1);
  EXPECT_EQ(list.findByShortFilename("s.scd"), two);
  list.ClearAndFreeData();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.findByShortFilename("s.scd"), nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"+ONE", "+TWO", "-ONE", "-TWO"}));
}

TEST_F(DataListLoading, WarningsReachTheList) {
  const std::string scl = dir.File("w.scd");
  std::string text = SclOf("W");
  text.replace(text.find("ioa=\"77\""), 8, "ioa=\"x\"");
  test::WriteText(scl, text);
  T61850DataList list;
  T61850Data* d = list.AddFromXML(scl);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->objList().size(), 1U);  // the command is left out
  ASSERT_EQ(list.Warnings.size(), 1U);
  EXPECT_NE(list.Warnings[0].find("WLD0/XCBR1$CO$Pos is left out"), std::string::npos);
}

TEST_F(DataListLoading, FilterAttachesFilesNotLoadedYet) {
  const std::string folder = dir.File("f") + "/";
  fs::create_directory(folder);
  test::WriteText(folder + "plant.scd", SclOf("IED1"));
  T61850DataList list;
  list.addSearchFolder(folder);
  T61850Filter f;
  f.SetFileAndIEDDS("D:\\projects\\plant.scd->IED1-><DO>+LLN0$DS1");
  f.getData(list);
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(f.FileAndIED(), "plant.scd->IED1");
  EXPECT_EQ(f.shortFileAndIEDDS(), "plant.scd->IED1-><DO>+LLN0$DS1");
  EXPECT_EQ(f.md5sum, list.Items(0)->md5sum());
  EXPECT_EQ(f.GetObjectLNDSByAddr("IED1LD0/XCBR1$ST$Pos$stVal"), "LLN0$DS1");
  EXPECT_EQ(f.GetObjectLNDSByAddr("IED1LD0/XCBR1$CO$Pos"), "");
  EXPECT_EQ(f.GetObjectLNDSByAddr("none"), "");
  TStrObjList<T61850Obj> dos, dis, chosen;
  f.GetObjects(dos, std::uint8_t{100});
  f.GetObjects(dis, std::uint8_t{0});
  ASSERT_EQ(dos.size(), 1U);
  EXPECT_EQ(dos[0].text, "IED1LD0/XCBR1$CO$Pos");
  ASSERT_EQ(dis.size(), 1U);
  T61850DSObjectSelection onlyDO;
  onlyDO.stl().SetText("<DO>\r\n");
  f.GetObjects(chosen, &onlyDO);
  ASSERT_EQ(chosen.size(), 1U);
  EXPECT_EQ(chosen[0].object, dos[0].object);
  // A file found nowhere leaves the filter detached, its names kept.
  T61850Filter g;
  g.SetFileAndIEDDS("/old/gone.scd->IED1");
  g.getData(list);
  EXPECT_FALSE(g.ok());
  EXPECT_EQ(g.shortFileAndIED(), "gone.scd->IED1");
  EXPECT_EQ(g.FileAndIED(), "/old/gone.scd->IED1");
  EXPECT_EQ(g.GetObjectLNDSByAddr("IED1LD0/XCBR1$ST$Pos$stVal"), "");
  g.GetObjects(dos, std::uint8_t{100});
  EXPECT_EQ(dos.size(), 1U);
}

}  // namespace
}  // namespace gw
