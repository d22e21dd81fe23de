// Faults found by trying the SCL loader and its parse cache from outside.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "iec61850_SCL_Loader.h"
#include "iec61850_dataList.h"
#include "scl_fixture.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using test::Cat;

std::string PrivateFolder(const test::TempDir& dir, const std::string& name) {
  const std::string p = dir.File(name);
  fs::create_directory(p);
  ::chmod(p.c_str(), 0700);
  return p;
}

// station.scd holds a whole measured member (phsA ioa 5001, phsB 5002), a double point whose
// ioa is -1 and a type whose ctlModel is sbo-with-enhanced-security; its cache was written by
// the parser before the whole-member, ioa-range and ctlModel-default mends, with the same
// parser version. A cache of an older derivation must not stand for the file: a parse
// gives these objects.
TEST(SclOutside, CacheOfTheOlderDerivationIsNotTaken) {
  const std::string fixtures = std::string(GW_TEST_FIXTURES) + "/iec61850/older_parser/";
  const std::string expected =
      "1|IED1LD0/MMXU1$MX$A$phsA|1|0|5001||0|DS1\n"
      "1|IED1LD0/MMXU1$MX$A$phsB|1|0|5002||1|DS1\n"
      "100|IED1LD0/CSWI1$CO$Pos|0|1|0|sbo-with-enhanced-security|0|-\n";
  {
    // The cache-folder copy, named by the file's digest.
    test::TempDir dir;
    const std::string scl = dir.File("station.scd");
    fs::copy_file(fixtures + "station.scd", scl);
    const std::string cacheDir = PrivateFolder(dir, "cache");
    fs::copy_file(fixtures + "station.scd.cache.csv", cacheDir + "/FF9BEBA74E8C9CF0C554F0714118A7EF");
    T61850DataList list;
    list.CachDeir = cacheDir;
    T61850Data* m = list.AddFromXML(scl);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(test::Objects(*m), expected) << "cache folder";
  }
  {
    // The cache beside the file in a search folder, as an archive brings it.
    test::TempDir dir;
    const std::string folder = PrivateFolder(dir, "files");
    fs::copy_file(fixtures + "station.scd", folder + "/station.scd");
    fs::copy_file(fixtures + "station.scd.cache.csv", folder + "/station.scd.cache.csv");
    T61850DataList list;
    list.addSearchFolder(folder + "/");
    T61850Data* m = list.AddIfNotLoaded("station.scd", "");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(test::Objects(*m), expected) << "cache beside the file";
  }
}

// A Val holding a comment is one text to any XML reader (xmllint's string() and Python's
// ElementTree both read "direct-with-normal-security"); the loader ends the whole load with
// "Element "Val" does not contain a single text node" (an unreadable instance value should at
// most leave out what it belongs to, with a warning).
TEST(SclOutside, ControlModelWithACommentLoads) {
  const std::string dtt =
      "<LNodeType id=\"LLN0_T\" lnClass=\"LLN0\"/><LNodeType id=\"CSWI_T\" lnClass=\"CSWI\"><DO name=\"Pos\" "
      "type=\"DPC_T\"/></LNodeType><DOType id=\"DPC_T\" cdc=\"DPC\"><DA name=\"stVal\" bType=\"Dbpos\" fc=\"ST\"/>"
      "<DA name=\"Oper\" fc=\"CO\"/><DA name=\"ctlModel\" bType=\"Enum\" fc=\"CF\"/></DOType>";
  const std::string ln = "<LN lnClass=\"CSWI\" inst=\"1\" lnType=\"CSWI_T\"><DOI name=\"Pos\"><DAI name=\"ctlModel\">"
                         "<Val>direct<!-- set by the tool -->-with-normal-security</Val></DAI></DOI></LN>";
  for (const char* ds : {"", "<DataSet name=\"DS1\"><FCDA ldInst=\"LD0\" lnClass=\"CSWI\" lnInst=\"1\" "
                             "doName=\"Pos\" fc=\"ST\"/></DataSet>"}) {
    std::unique_ptr<test::TLoadedScl> r;
    ASSERT_NO_THROW(r = test::LoadScl(test::Scl(ds, ln, dtt))) << (*ds ? "member" : "command only");
    for (const T61850Obj* o : r->data.objList())
      EXPECT_EQ(o->ctlModel(), "direct-with-normal-security") << o->addr();
  }
}

// Names with a line break (not allowed by the schema, but taken by the loader): a parse keeps
// the break in every address, the cache reads it as a blank, so a device's references made
// from a parse are not found again after a cache hit. (The fuzz harness maps line breaks to
// blanks on both sides before it compares, so it cannot see this.)
TEST(SclOutside, LineBreakInANameGivesOneAddressBothWays) {
  for (const char* name : {"In&#10;d", "In&#13;d"}) {
    test::TempDir dir;
    const std::string cacheDir = PrivateFolder(dir, "cache");
    const std::string scl = dir.File("n.scd");
    test::WriteText(scl, Cat({"<SCL xmlns=\"http://www.iec.ch/61850/2003/SCL\"><IED name=\"I\"><AccessPoint name=\"A\">"
                              "<Server><LDevice inst=\"LD0\"><LN0 lnClass=\"LLN0\" inst=\"\"><DataSet name=\"D\"><FCDA "
                              "ldInst=\"LD0\" lnClass=\"GGIO\" lnInst=\"1\" doName=\"", name, "\" fc=\"ST\"/></DataSet></LN0>"
                              "<LN lnClass=\"GGIO\" inst=\"1\" lnType=\"X\"><DOI name=\"", name, "\"/></LN></LDevice>"
                              "</Server></AccessPoint></IED></SCL>"}));
    test::ParsedAndCached two;
    ASSERT_NO_FATAL_FAILURE(two.Load(cacheDir, scl));
    const T61850Data* p = two.p;
    const T61850Data* c = two.c;
    ASSERT_TRUE(c->fromCache());
    ASSERT_EQ(p->objList().size(), 1U);
    ASSERT_EQ(c->objList().size(), 1U);
    EXPECT_EQ(c->objList()[0]->addr(), p->objList()[0]->addr()) << name;
  }
}

}  // namespace
}  // namespace gw
