/*
 * Checks the loader from SCL text to T61850Data: small files put together in memory, shared
 * station files and generated ones are loaded, and the resulting objects, datasets, report control
 * block names and warnings are compared with expected text. An object is compared as one line of
 * fields parted by "|", so a table row can state its whole outcome, and an empty string means that
 * no object is made. Objects made from dataset members come before the commands and setpoints
 * found through the type templates, and the expected listings depend on that order. Input the
 * loader can do without costs one object or report block and adds a warning, while a failure of
 * the whole file arrives as an exception whose text is compared.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gw_text.h"
#include "iec61850_SCL_Loader.h"
#include "scd_generator.h"
#include "scl_fixture.h"
#include "setup_fileFunctions.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using test::Cat;
using test::LoadScl;
using test::Scl;

// The macro is wrapped in a std::string first, because two string literals cannot be joined with
// +.
std::string SharedScl(const std::string& name) { return std::string(GW_THIRD_PARTY_DATA) + "/scl/" + name; }

// The lines of a listing that contain the text.
std::string Only(const std::string& listing, std::string_view part) {
  // Stays empty when no line matches, which is what a row expecting no object compares with.
  std::string out;
  std::istringstream s(listing);
  // getline drops the line end, so it is put back on each line kept; the result then compares
  // directly with expected text whose lines all end in a newline.
  for (std::string line; std::getline(s, line);)
    if (line.find(part) != std::string::npos) out += line + "\n";
  return out;
}

// Templates most cases share: an LN0 type without controls, a breaker and a measurement.
const char* const kLLN0 =
    "<LNodeType id=\"LLN0_T\" lnClass=\"LLN0\"><DO name=\"Mod\" type=\"MOD_T\"/></LNodeType>"
    "<DOType id=\"MOD_T\" cdc=\"ENC\"><DA name=\"stVal\" bType=\"Enum\" fc=\"ST\"/></DOType>";

// Every shared SCL file yields what the independent listing (scl_objects.py) finds in it:
// IEDs, datasets with their report control block instances, and every object with its
// type, sub types, IEC 60870-5 address, control model and dataset position.
TEST(SclLoader, SharedFilesYieldTheIndependentListing) {
  // The script and the files become one command line, so that python3 starts once for all files.
  // Its output is compared as a whole further down.
  std::vector<std::string> args{"python3", std::string(GW_TEST_SOURCE_DIR) + "/scl_objects.py"};
  std::string all;
  // The order of a directory iteration is unspecified. That does no harm here, because args and
  // all grow in the same pass and so agree on the order, whatever it is.
  for (const auto& e : fs::directory_iterator(std::string(GW_THIRD_PARTY_DATA) + "/scl")) {
    const std::string name = e.path().filename().string();
    const std::string expected =
        test::ReadFile(std::string(GW_TEST_FIXTURES) + "/iec61850/scl_objects/" + name + ".txt");
    // Without this stop, a file added without a stored listing would show up as a long text
    // difference instead of by its name.
    ASSERT_FALSE(expected.empty()) << "no listing for " << name;
    // A new loader and new data for each file, so that no warning or object of one file can show
    // up in the result of the next.
    T61850SCL_DXML loader;
    T61850Data m;
    loader.Load(e.path().string(), m);
    EXPECT_EQ(test::Listing(m), expected) << name;
    EXPECT_TRUE(loader.Warnings.empty()) << name;
    // Must stay in step with the line below: the script prints the listings in the order of its
    // arguments, and all has to hold the stored ones in that same order.
    args.push_back(e.path().string());
    all += expected;
  }
  // Twelve is python3, the script and ten SCL files. The count also catches an empty directory,
  // for which the loop above would have checked nothing and passed. It has to change when a shared
  // file is added or removed.
  EXPECT_EQ(args.size(), 12U);
  // Asked after the loop, so that the loader is still compared with the stored listings on a
  // machine without Python.
  if (!test::ToolOnPath("python3")) {
    std::cout << "python3 not found: the stored listings were not written again\n";
    return;
  }
  // Guards the stored listings themselves: if the script or a shared file changes, its fresh
  // output no longer equals the text the loader was compared with.
  EXPECT_EQ(test::RunTool(args).output, all) << "the stored listings are not what the script writes";
}

// The IEC 60870-5-104 addresses of the station file: those of its commands (the file
// has no datasets), read from the Private elements of each command's "Oper".
TEST(SclLoader, AddressesOf104StationFile) {
  T61850SCL_DXML loader;
  T61850Data m;
  loader.Load(SharedScl("valid-addresses-104.scd"), m);
  // Five of the commands share address 2, so an IEC 60870-5 address is no unique key for an
  // object, and the rows look objects up by their IEC 61850 address. The last row is a setting,
  // whose address is expected to stay 0.
  struct Case {
    const char* addr;
    std::int32_t ioa;
  } cases[] = {
      {"B1LD0/YEFN1$CO$TapChg", 2},    {"B1LD0/YEFN1$CO$ColTapPos", 2}, {"B1LD0/GGIO1$CO$CmdBlk", 2},
      {"B1LD0/GGIO1$CO$DPCSO1", 2},    {"B1LD0/GGIO1$CO$ISCSO1", 2},    {"B1LD0/GGIO1$CO$DPCSO2", 12},
      {"B1LD0/GGIO1$CO$SPCSO2", 22},   {"B1LD0/GGIO1$CO$SPCSO3", 32},   {"B1LD0/GGIO1$CO$SPCSO4", 42},
      {"B1LD0/GGIO1$CO$SPCSO5", 52},   {"B1LD0/LLN0$SP$MltLev$setVal", 0},
  };
  for (const auto& c : cases) {
    T61850Obj* o = nullptr;
    // Has to be an ASSERT: o starts as null and is dereferenced on the next line, so the test must
    // end here when the object is not found.
    ASSERT_TRUE(m.FindByAddr(c.addr, o)) << c.addr;
    EXPECT_EQ(o->IECaddr(), c.ioa) << c.addr;
  }
  // Every command found carries the address its Private gives.
  std::int32_t withAddress = 0;
  // Adds a comparison result, 1 or 0, for each object, and so counts the objects with an address
  // other than 0.
  for (const T61850Obj* o : m.objList()) withAddress += o->IECaddr() != 0;
  // Ten are the ten command rows of the table. A higher number would mean that an object outside
  // the table had picked up an address as well.
  EXPECT_EQ(withAddress, 10);
}

// The functional constraint and the attribute types decide what a member becomes. ST and CF give
// type 0, or 2 when stVal or actVal is INT32, or 1 with a valWTr; MX gives type 1, SP gives 101
// and CO gives no object. A Dbpos stVal sets the first sub type to 1. When the logical node is not
// in the file, as with XCBR7, the types cannot be reached and the member stays type 0 with sub
// type 0.
TEST(SclLoader, DatasetMemberRules) {
  // WYE_T has three sub-data objects, which is what makes a whole member "A" turn into three
  // objects. The type V_T that cVal names is not among the templates, so the loader has to get by
  // without it.
  const std::string kMeasurement =
      "<LNodeType id=\"MMXU_T\" lnClass=\"MMXU\"><DO name=\"A\" type=\"WYE_T\"/><DO name=\"PhV\" type=\"WYE_T\"/>"
      "</LNodeType><DOType id=\"WYE_T\" cdc=\"WYE\"><SDO name=\"phsA\" type=\"CMV_T\"/><SDO name=\"phsB\" "
      "type=\"CMV_T\"/><SDO name=\"phsC\" type=\"CMV_T\"/></DOType><DOType id=\"CMV_T\" cdc=\"CMV\"><DA "
      "name=\"cVal\" bType=\"Struct\" type=\"V_T\" fc=\"MX\"/></DOType>";
  // The type POS_T is left open here; every row supplies its content through posType, and an empty
  // one gives a data object type without attributes.
  const std::string kBreaker = "<LNodeType id=\"XCBR_T\" lnClass=\"XCBR\"><DO name=\"Pos\" type=\"POS_T\"/></LNodeType>";
  struct Case {
    // Put into the failure messages, since all rows run through the same checks.
    const char* what;
    const char* fcda;     // attributes after ldInst="LD0"
    const char* posType;  // the content of DOType POS_T
    // A part of the object's address. It has to miss the five filler members, which are all in
    // GGIO9, or their lines would appear in the comparison.
    const char* only;     // the objects looked at
    // The fields are type, address, two sub types, IEC 60870-5 address, control model, position
    // and dataset name. "0|IED1LD0/XCBR1$ST$Pos$stVal|1|0|0||5|DS1" is a double point without
    // address or control model, at position 5 of DS1. Dots in doName and daName become "$", so
    // "PhV.phsA" with "cVal.mag.f" ends in "$PhV$phsA$cVal$mag$f".
    const char* objects;
  } cases[] = {
      {"double point", "lnClass=\"XCBR\" lnInst=\"1\" doName=\"Pos\" daName=\"stVal\" fc=\"ST\"",
       "<DA name=\"stVal\" bType=\"Dbpos\" fc=\"ST\"/>", "XCBR", "0|IED1LD0/XCBR1$ST$Pos$stVal|1|0|0||5|DS1\n"},
      {"single point", "lnClass=\"XCBR\" lnInst=\"1\" doName=\"Pos\" daName=\"stVal\" fc=\"ST\"",
       "<DA name=\"stVal\" bType=\"BOOLEAN\" fc=\"ST\"/>", "XCBR", "0|IED1LD0/XCBR1$ST$Pos$stVal|0|0|0||5|DS1\n"},
      {"counter by stVal", "lnClass=\"XCBR\" lnInst=\"1\" doName=\"Pos\" daName=\"stVal\" fc=\"ST\"",
       "<DA name=\"stVal\" bType=\"INT32\" fc=\"ST\"/>", "XCBR", "2|IED1LD0/XCBR1$ST$Pos$stVal|0|0|0||5|DS1\n"},
      {"counter by actVal", "lnClass=\"XCBR\" lnInst=\"1\" doName=\"Pos\" fc=\"ST\"",
       "<DA name=\"actVal\" bType=\"INT32\" fc=\"ST\"/>", "XCBR", "2|IED1LD0/XCBR1$ST$Pos|0|0|0||5|DS1\n"},
      {"step position", "lnClass=\"XCBR\" lnInst=\"1\" doName=\"Pos\" fc=\"ST\"",
       "<DA name=\"valWTr\" bType=\"Struct\" type=\"VWT_T\" fc=\"ST\"/>", "XCBR",
       "1|IED1LD0/XCBR1$ST$Pos|1|0|0||5|DS1\n"},
      {"command member", "lnClass=\"XCBR\" lnInst=\"1\" doName=\"Pos\" fc=\"CO\"",
       "<DA name=\"stVal\" bType=\"Dbpos\" fc=\"ST\"/>", "XCBR", ""},
      {"configuration member", "lnClass=\"XCBR\" lnInst=\"1\" doName=\"Pos\" daName=\"stVal\" fc=\"CF\"",
       "<DA name=\"stVal\" bType=\"Dbpos\" fc=\"ST\"/>", "XCBR", "0|IED1LD0/XCBR1$CF$Pos$stVal|1|0|0||5|DS1\n"},
      {"setting member", "lnClass=\"XCBR\" lnInst=\"1\" doName=\"Pos\" fc=\"SP\"",
       "<DA name=\"stVal\" bType=\"Dbpos\" fc=\"ST\"/>", "XCBR", "101|IED1LD0/XCBR1$SP$Pos|0|0|0||5|DS1\n"},
      {"measured value whole", "lnClass=\"MMXU\" lnInst=\"1\" doName=\"A\" fc=\"MX\"", "", "MMXU",
       "1|IED1LD0/MMXU1$MX$A$phsA|1|0|5001||5|DS1\n1|IED1LD0/MMXU1$MX$A$phsB|1|0|5002||1|DS1\n"
       "1|IED1LD0/MMXU1$MX$A$phsC|1|0|0||2|DS1\n"},
      {"measured attribute", "lnClass=\"MMXU\" lnInst=\"1\" doName=\"PhV.phsA\" daName=\"cVal.mag.f\" fc=\"MX\"", "",
       "MMXU", "1|IED1LD0/MMXU1$MX$PhV$phsA$cVal$mag$f|1|0|0||5|DS1\n"},
      {"logical node unknown", "lnClass=\"XCBR\" lnInst=\"7\" doName=\"Pos\" daName=\"stVal\" fc=\"ST\"",
       "<DA name=\"stVal\" bType=\"Dbpos\" fc=\"ST\"/>", "XCBR", "0|IED1LD0/XCBR7$ST$Pos$stVal|0|0|0||5|DS1\n"},
      {"no data object name", "lnClass=\"XCBR\" lnInst=\"1\" doName=\"\" fc=\"MX\"", "", "XCBR",
       "1|IED1LD0/XCBR1$MX$|1|0|0||5|DS1\n"},
      {"logical node zero", "lnClass=\"LLN0\" lnInst=\"\" doName=\"Mod\" daName=\"stVal\" fc=\"ST\"", "", "LLN0$ST",
       "0|IED1LD0/LLN0$ST$Mod$stVal|0|0|3|status-only|5|DS1\n"},
  };
  for (const auto& c : cases) {
    // Five members before the one looked at, so that its position shows.
    std::string fcdas;
    // No logical node GGIO 9 exists in the file. Such members still become objects, with type 0
    // and sub type 0, so they fill the positions 0 to 4 without needing templates of their own.
    for (int k = 0; k < 5; ++k) fcdas += "<FCDA ldInst=\"LD0\" lnClass=\"GGIO\" lnInst=\"9\" doName=\"Ind\" fc=\"ST\"/>";
    fcdas += Cat({"<FCDA ldInst=\"LD0\" ", c.fcda, "/>"});
    // The address 3 and the control model "status-only" belong to Mod of LLN0. They show in the
    // row for logical node zero, which is the one that looks at that object.
    const std::string ln0 = Cat({"<DataSet name=\"DS1\">", fcdas,
                                 "</DataSet><DOI name=\"Mod\"><DAI name=\"ctlModel\"><Val>status-only</Val></DAI>"
                                 "<DAI name=\"stVal\"><Private type=\"IEC_60870_5_104\"><Address ioa=\"3\"/></Private>"
                                 "</DAI></DOI>"});
    // The breaker has an empty prefix attribute and the measurement has none at all; members that
    // name no prefix must find both. The addresses sit directly in the SDI elements of phsA and
    // phsB, and phsC has none and so expects 0.
    const std::string lns =
        "<LN lnClass=\"XCBR\" inst=\"1\" prefix=\"\" lnType=\"XCBR_T\"/><LN lnClass=\"MMXU\" inst=\"1\" "
        "lnType=\"MMXU_T\"><DOI name=\"A\"><SDI name=\"phsA\"><Private type=\"IEC_60870_5_104\"><Address "
        "ioa=\"5001\"/></Private></SDI><SDI name=\"phsB\"><Private type=\"IEC_60870_5_104\"><Address "
        "ioa=\"5002\"/></Private></SDI></DOI></LN>";
    const std::string dtt = Cat({kLLN0, kBreaker, "<DOType id=\"POS_T\" cdc=\"DPS\">", c.posType, "</DOType>",
                                 kMeasurement,
                                 "<DAType id=\"VWT_T\"><BDA name=\"posVal\" bType=\"INT8\"/></DAType>"});
    auto r = LoadScl(Scl(ln0, lns, dtt));
    // The first view: the matching objects of the whole data. The check on after repeats the
    // comparison through the dataset's own list, so the two lists have to agree.
    EXPECT_EQ(Only(test::Objects(r->data), c.only), c.objects) << c.what;
    // The dataset holds the five members before and what the one looked at made, nothing else.
    const T61850ObjList& inDataset = r->data.iedList()[0]->datasets()[0]->objList();
    // Ends the test before the checks of the first five entries when the dataset is too short to
    // hold them.
    ASSERT_GE(inDataset.size(), 5U) << c.what;
    std::string after;
    for (std::size_t k = 0; k < inDataset.size(); ++k) {
      if (k < 5) {
        // The position field must equal k, which shows that the fillers are numbered from 0 and
        // that the member looked at really starts at 5.
        EXPECT_EQ(test::ObjLine(*inDataset[k]), Cat({"0|IED1LD0/GGIO9$ST$Ind|0|0|0||", std::to_string(k), "|DS1"}))
            << c.what;
      } else {
        // An object line has no line end of its own, so one is added to match the form of the
        // expected text.
        after += test::ObjLine(*inDataset[k]) + "\n";
      }
    }
    // Empty on both sides for the command member: it must leave no entry behind in the dataset
    // either.
    EXPECT_EQ(after, c.objects) << c.what;
  }
}

// A whole measured member stands for each sub-data object of its type: each takes the
// address of its own sub-data instance. Report entries are numbered by member, so the
// first takes the member's position, the others their sub-data object's (1, 2, ...), and
// every member after it keeps its own position.
TEST(SclLoader, WholeMeasuredMemberObjectsAndTheMembersAfterIt) {
  const std::string dtt = Cat(
      {kLLN0,
       "<LNodeType id=\"MMXU_T\" lnClass=\"MMXU\"><DO name=\"A\" type=\"WYE_T\"/><DO name=\"Hz\" type=\"MV_T\"/>"
       "</LNodeType><DOType id=\"WYE_T\" cdc=\"WYE\"><SDO name=\"phsA\" type=\"CMV_T\"/><SDO name=\"phsB\" "
       "type=\"CMV_T\"/><SDO name=\"phsC\" type=\"CMV_T\"/></DOType><DOType id=\"CMV_T\" cdc=\"CMV\"><DA "
       "name=\"cVal\" bType=\"Struct\" fc=\"MX\"/></DOType><DOType id=\"MV_T\" cdc=\"MV\"><DA name=\"mag\" "
       "bType=\"Struct\" fc=\"MX\"/></DOType>"});
  // Builds the Private element that carries an address, so that the instances below differ in
  // nothing but where it is placed.
  auto ioa = [](const char* n) { return Cat({"<Private type=\"IEC_60870_5_104\"><Address ioa=\"", n, "\"/></Private>"}); };
  // The address of phsA lies two levels down, in cVal and mag, while that of phsB is a direct
  // child of its SDI; both have to be found. The 7 on Hz's mag appears in neither Hz object, since
  // both expect address 0.
  const std::string ln = Cat({"<LN lnClass=\"MMXU\" inst=\"1\" lnType=\"MMXU_T\"><DOI name=\"A\" desc=\"current\">"
                              "<SDI name=\"phsA\"><SDI name=\"cVal\"><DAI name=\"mag\">",
                              ioa("5001"), "</DAI></SDI></SDI><SDI name=\"phsB\">", ioa("5002"),
                              "</SDI></DOI><DOI name=\"Hz\"><DAI name=\"mag\">", ioa("7"), "</DAI></DOI></LN>"});
  // Positions 0 to 3 are Hz.mag, the whole A, a command member and Hz. The command member makes no
  // object but still uses up position 2, so the last Hz stays at 3.
  const std::string ln0 =
      "<DataSet name=\"DS1\"><FCDA ldInst=\"LD0\" lnClass=\"MMXU\" lnInst=\"1\" doName=\"Hz\" daName=\"mag\" fc=\"MX\"/>"
      "<FCDA ldInst=\"LD0\" lnClass=\"MMXU\" lnInst=\"1\" doName=\"A\" fc=\"MX\"/>"
      "<FCDA ldInst=\"LD0\" lnClass=\"MMXU\" lnInst=\"1\" doName=\"Hz\" fc=\"CO\"/>"
      "<FCDA ldInst=\"LD0\" lnClass=\"MMXU\" lnInst=\"1\" doName=\"Hz\" fc=\"MX\"/></DataSet>";
  auto r = LoadScl(Scl(ln0, ln, dtt));
  // Member A is at position 1, so phsA gets 1, while phsB and phsC get their own places in the
  // type, 1 and 2. Two objects therefore share position 1, and a position does not identify an
  // object within its dataset.
  EXPECT_EQ(test::Objects(r->data),
            "1|IED1LD0/MMXU1$MX$Hz$mag|1|0|0||0|DS1\n"
            "1|IED1LD0/MMXU1$MX$A$phsA|1|0|5001||1|DS1\n"
            "1|IED1LD0/MMXU1$MX$A$phsB|1|0|5002||1|DS1\n"
            "1|IED1LD0/MMXU1$MX$A$phsC|1|0|0||2|DS1\n"
            "1|IED1LD0/MMXU1$MX$Hz|1|0|0||3|DS1\n");
  for (const T61850Obj* o : r->data.objList()) {
    // The description stands once on the DOI of A, and all three objects made from it must carry
    // it. The Hz objects are passed over, as their DOI has none.
    if (o->addr().find("$A$") != std::string::npos) {
      EXPECT_EQ(o->desc(), "current") << o->addr();
    }
  }
  // Leaving out the command member is a normal result and not worth a warning.
  EXPECT_TRUE(r->warnings.empty());
}

// An IEC 60870-5 information object address has 24 bits: a value beyond them is as
// unreadable as no number, and leaves out its object with a warning.
TEST(SclLoader, AddressOutOfRangeLeavesOutItsObject) {
  // The rows sit on the edges: 16777215 is 2^24 - 1 and the largest value accepted, 16777216 the
  // first one refused. The others are the ends of a signed 32-bit integer and 4294967295, which
  // would turn into -1 if it were cut to 32 bits. 0 is accepted and looks the same as having no
  // address.
  struct Case {
    const char* ioa;
    std::int32_t address;  // -1: left out
  } cases[] = {
      {"1", 1}, {"16777215", 16777215}, {"-1", -1}, {"16777216", -1}, {"-2147483648", -1}, {"2147483647", -1},
      {"4294967295", -1}, {"0", 0},
  };
  // One status object and one command, because the loader reads an address in two places: from the
  // stVal of a dataset member and from the Oper of a command. The range has to hold in both.
  const std::string dtt = Cat({kLLN0,
                               "<LNodeType id=\"G_T\" lnClass=\"GGIO\"><DO name=\"Ind\" type=\"SPS_T\"/>"
                               "<DO name=\"Cmd\" type=\"C_T\"/></LNodeType><DOType id=\"SPS_T\" cdc=\"SPS\"><DA "
                               "name=\"stVal\" bType=\"BOOLEAN\" fc=\"ST\"/></DOType><DOType id=\"C_T\" "
                               "cdc=\"SPC\"><DA name=\"Oper\" fc=\"CO\"/></DOType>"});
  // The command is not a member, so its expected line ends in "-" instead of a dataset name.
  const std::string ln0 =
      "<DataSet name=\"DS1\"><FCDA ldInst=\"LD0\" lnClass=\"GGIO\" lnInst=\"1\" doName=\"Ind\" fc=\"ST\"/></DataSet>";
  for (const auto& c : cases) {
    // Both objects get the same text, which is why a refused value gives two warnings and an
    // accepted one shows up in two lines.
    const std::string address = Cat({"<Private type=\"IEC_60870_5_104\"><Address ioa=\"", c.ioa, "\"/></Private>"});
    const std::string ln = Cat({"<LN lnClass=\"GGIO\" inst=\"1\" lnType=\"G_T\"><DOI name=\"Ind\"><DAI name=\"stVal\">",
                                address, "</DAI></DOI><DOI name=\"Cmd\"><SDI name=\"Oper\">", address,
                                "</SDI></DOI></LN>"});
    auto r = LoadScl(Scl(ln0, ln, dtt));
    if (c.address < 0) {
      EXPECT_EQ(test::Objects(r->data), "") << c.ioa;
      // Checked with ASSERT because the next lines index the warnings. The dataset's object is
      // reported before the command.
      ASSERT_EQ(r->warnings.size(), 2U) << c.ioa;
      // The text quotes the value as written and says "out of range", which sets it apart from the
      // "is no integer" given for text that cannot be read as a number.
      EXPECT_NE(r->warnings[0].find(Cat({"object IED1LD0/GGIO1$ST$Ind is left out: its IEC 60870-5 address (ioa \"",
                                         c.ioa, "\") is out of range (0 to 16777215)"})),
                std::string::npos)
          << r->warnings[0];
      EXPECT_NE(r->warnings[1].find("object IED1LD0/GGIO1$CO$Cmd is left out"), std::string::npos) << r->warnings[1];
    } else {
      // The number is printed from the parsed value and not copied from the input, so the
      // comparison shows what the loader stored.
      const std::string a = std::to_string(c.address);
      EXPECT_EQ(test::Objects(r->data),
                Cat({"0|IED1LD0/GGIO1$ST$Ind|0|0|", a, "||0|DS1\n100|IED1LD0/GGIO1$CO$Cmd|0|0|", a, "||0|-\n"}))
          << c.ioa;
      EXPECT_TRUE(r->warnings.empty()) << c.ioa;
    }
  }
}

// An ioa is digits, perhaps with blanks around them; any other number form is refused with
// a warning that names the value.
TEST(SclLoader, AddressIsReadAsDigits) {
  // Tab and line feed are written as character references because XML turns literal ones in an
  // attribute into spaces. A leading plus is accepted, and "007" is decimal 7. A blank between
  // digits, a value of blanks alone, a decimal point, an exponent and the form 0x10 are all
  // refused.
  struct Case {
    const char* ioa;
    std::int32_t address;  // -1: left out
  } cases[] = {
      {"5001", 5001}, {"5001 ", 5001}, {" 5001", 5001}, {"&#9;5001&#10;", 5001}, {"+5001", 5001}, {"007", 7},
      {"0x10", -1},   {"1e3", -1},     {"5001.0", -1},  {"12.5", -1},           {"5 001", -1},      {" ", -1},
      {"1x", -1},
  };
  const std::string dtt = Cat({kLLN0, "<LNodeType id=\"G_T\" lnClass=\"GGIO\"><DO name=\"Ind\" type=\"SPS_T\"/>"
                                      "</LNodeType><DOType id=\"SPS_T\" cdc=\"SPS\"><DA name=\"stVal\" "
                                      "bType=\"BOOLEAN\" fc=\"ST\"/></DOType>"});
  // With this one member and no command, a refused value gives exactly one warning.
  const std::string ln0 =
      "<DataSet name=\"DS1\"><FCDA ldInst=\"LD0\" lnClass=\"GGIO\" lnInst=\"1\" doName=\"Ind\" fc=\"ST\"/></DataSet>";
  for (const auto& c : cases) {
    const std::string ln = Cat({"<LN lnClass=\"GGIO\" inst=\"1\" lnType=\"G_T\"><DOI name=\"Ind\"><DAI name=\"stVal\">"
                                "<Private type=\"IEC_60870_5_104\"><Address ioa=\"",
                                c.ioa, "\"/></Private></DAI></DOI></LN>"});
    auto r = LoadScl(Scl(ln0, ln, dtt));
    if (c.address < 0) {
      EXPECT_EQ(test::Objects(r->data), "") << c.ioa;
      // An ASSERT, since the message is taken from the first warning.
      ASSERT_EQ(r->warnings.size(), 1U) << c.ioa;
      // The value as the file holds it once read: character references become their characters.
      EXPECT_NE(r->warnings[0].find(Cat({"object IED1LD0/GGIO1$ST$Ind is left out: its IEC 60870-5 address (ioa \"",
                                         c.ioa, "\") is no integer"})),
                std::string::npos)
          << r->warnings[0];
    } else {
      // Printed from the number expected, so "007" must come out as 7 and "+5001" as 5001.
      EXPECT_EQ(test::Objects(r->data), Cat({"0|IED1LD0/GGIO1$ST$Ind|0|0|", std::to_string(c.address), "||0|DS1\n"}))
          << c.ioa;
      EXPECT_TRUE(r->warnings.empty()) << c.ioa;
    }
  }
}

// A control model given in the data object's type is the default its instances override.
TEST(SclLoader, ControlModelDefaultFromTheTemplate) {
  // DPC_T gives its ctlModel a value, while SPC_T declares the attribute without one. Pos
  // therefore has a default to fall back on, and Blk has nothing unless an instance supplies it.
  const std::string dtt = Cat(
      {kLLN0,
       "<LNodeType id=\"CSWI_T\" lnClass=\"CSWI\"><DO name=\"Pos\" type=\"DPC_T\"/><DO name=\"Blk\" type=\"SPC_T\"/>"
       "</LNodeType><DOType id=\"DPC_T\" cdc=\"DPC\"><DA name=\"stVal\" bType=\"Dbpos\" fc=\"ST\"/><DA "
       "name=\"Oper\" fc=\"CO\"/><DA name=\"ctlModel\" bType=\"Enum\" fc=\"CF\"><Val>sbo-with-enhanced-security"
       "</Val></DA></DOType><DOType id=\"SPC_T\" cdc=\"SPC\"><DA name=\"Oper\" fc=\"CO\"/><DA name=\"ctlModel\" "
       "bType=\"Enum\" fc=\"CF\"/></DOType>"});
  // One Pos from each of the three logical nodes, so the control model is also checked on status
  // objects and not just on commands.
  const std::string ln0 =
      "<DataSet name=\"DS1\"><FCDA ldInst=\"LD0\" lnClass=\"CSWI\" lnInst=\"1\" doName=\"Pos\" fc=\"ST\"/>"
      "<FCDA ldInst=\"LD0\" lnClass=\"CSWI\" lnInst=\"2\" doName=\"Pos\" fc=\"ST\"/>"
      "<FCDA ldInst=\"LD0\" lnClass=\"CSWI\" lnInst=\"3\" doName=\"Pos\" fc=\"ST\"/></DataSet>";
  struct Case {
    const char* what;
    // Goes inside the LN element. In the third row the ctlModel instance has no Val, which must
    // count as no override and leave the type's default in place.
    const char* dois;  // of the logical node CSWI inst
  } lns[] = {
      {"no instance", ""},
      {"an instance that overrides", "<DOI name=\"Pos\"><DAI name=\"ctlModel\"><Val>direct-with-normal-security</Val>"
                                     "</DAI></DOI><DOI name=\"Blk\"><DAI name=\"ctlModel\"><Val>status-only</Val></DAI>"
                                     "</DOI>"},
      {"an instance without a value", "<DOI name=\"Pos\" desc=\"d\"><DAI name=\"ctlModel\"/></DOI>"},
  };
  std::string ln;
  // The inst numbers start at 1, so lns[0] becomes CSWI1, the node without any instance data.
  for (int i = 0; i < 3; ++i)
    ln += Cat({"<LN lnClass=\"CSWI\" inst=\"", std::to_string(i + 1), "\" lnType=\"CSWI_T\">", lns[i].dois, "</LN>"});
  auto r = LoadScl(Scl(ln0, ln, dtt));
  // The three members come first at positions 0 to 2, then the commands node by node in the order
  // of the type. The fourth field is 1 for the DPC commands even where the control model says
  // "sbo", because selection is read from an SBOw or SBO attribute in the type, and none is
  // declared here.
  EXPECT_EQ(test::Objects(r->data),
            "0|IED1LD0/CSWI1$ST$Pos|1|0|0|sbo-with-enhanced-security|0|DS1\n"
            "0|IED1LD0/CSWI2$ST$Pos|1|0|0|direct-with-normal-security|1|DS1\n"
            "0|IED1LD0/CSWI3$ST$Pos|1|0|0|sbo-with-enhanced-security|2|DS1\n"
            "100|IED1LD0/CSWI1$CO$Pos|0|1|0|sbo-with-enhanced-security|0|-\n"
            "100|IED1LD0/CSWI1$CO$Blk|0|0|0||0|-\n"
            "100|IED1LD0/CSWI2$CO$Pos|0|1|0|direct-with-normal-security|0|-\n"
            "100|IED1LD0/CSWI2$CO$Blk|0|0|0|status-only|0|-\n"
            "100|IED1LD0/CSWI3$CO$Pos|0|1|0|sbo-with-enhanced-security|0|-\n"
            "100|IED1LD0/CSWI3$CO$Blk|0|0|0||0|-\n");
}

// A control model value is the text it holds, comments and CDATA sections aside, in an
// instance as in a type; a type's value that holds an element is no default, with a warning.
TEST(SclLoader, ControlModelValueIsItsText) {
  // Pieces of text on both sides of a comment are joined: "sbo", a comment and
  // "-with-enhanced-security" give "sbo-with-enhanced-security". Blanks around the whole value are
  // dropped, as the instance with comments shows.
  struct Case {
    const char* what;
    const char* typeVal;  // the Val of the type's DA "ctlModel"
    const char* instance;  // the DAI "ctlModel" of the instance, empty for none
    // Empty where the type's value cannot be used and no instance gives another.
    const char* ctlModel;
    // True in the last row as well, although the instance supplies a good value: the warning comes
    // from the type and does not depend on whether its default is needed.
    bool warns;
  } cases[] = {
      {"type with a comment", "<Val>sbo<!-- c -->-with-enhanced-security</Val>", "", "sbo-with-enhanced-security",
       false},
      {"type with CDATA", "<Val>sbo-with-<![CDATA[enhanced]]>-security</Val>", "", "sbo-with-enhanced-security",
       false},
      {"type with an element", "<Val>sbo<b/></Val>", "", "", true},
      {"instance with comments", "<Val>status-only</Val>",
       "<DAI name=\"ctlModel\"><Val> <!-- a -->direct<!-- b -->-with-normal-security<!-- c --> </Val></DAI>",
       "direct-with-normal-security", false},
      {"instance over a type with an element", "<Val>x<b/></Val>",
       "<DAI name=\"ctlModel\"><Val>direct-with-normal-security</Val></DAI>", "direct-with-normal-security", true},
  };
  for (const auto& c : cases) {
    const std::string dtt = Cat({kLLN0,
                                 "<LNodeType id=\"CSWI_T\" lnClass=\"CSWI\"><DO name=\"Pos\" type=\"DPC_T\"/>"
                                 "</LNodeType><DOType id=\"DPC_T\" cdc=\"DPC\"><DA name=\"stVal\" bType=\"Dbpos\" "
                                 "fc=\"ST\"/><DA name=\"Oper\" fc=\"CO\"/><DA name=\"ctlModel\" bType=\"Enum\" "
                                 "fc=\"CF\">",
                                 c.typeVal, "</DA></DOType>"});
    const std::string ln = Cat({"<LN lnClass=\"CSWI\" inst=\"1\" lnType=\"CSWI_T\"><DOI name=\"Pos\">", c.instance,
                                "</DOI></LN>"});
    const std::string ln0 =
        "<DataSet name=\"DS1\"><FCDA ldInst=\"LD0\" lnClass=\"CSWI\" lnInst=\"1\" doName=\"Pos\" fc=\"ST\"/>"
        "</DataSet>";
    // Declared outside the macro, because the result is needed after the statement that is checked
    // for exceptions.
    std::unique_ptr<test::TLoadedScl> r;
    // A Val that holds an element must not stop the load when it stands in a type. The same markup
    // in an instance does raise an error, which the Errors test checks.
    ASSERT_NO_THROW(r = LoadScl(Scl(ln0, ln, dtt))) << c.what;
    // The status object from the dataset and the command from Oper. The loop below would pass
    // without checking anything if the list were empty.
    ASSERT_EQ(r->data.objList().size(), 2U) << c.what;
    // Both kinds of object have to agree on the control model.
    for (const T61850Obj* o : r->data.objList()) EXPECT_EQ(o->ctlModel(), c.ctlModel) << c.what << " " << o->addr();
    if (c.warns) {
      // One warning for the type, and not one for each of the two objects that use it.
      ASSERT_EQ(r->warnings.size(), 1U) << c.what;
      EXPECT_NE(r->warnings[0].find("data object type \"DPC_T\": its control model is left out: its Val holds no "
                                    "single text"),
                std::string::npos)
          << r->warnings[0];
    } else {
      EXPECT_TRUE(r->warnings.empty()) << c.what;
    }
  }
}

// A report control block whose "buffered" is no boolean is left out with a warning; the
// file loads.
TEST(SclLoader, UnreadableBufferedLeavesOutItsReportControl) {
  // A value of one blank is refused as well: it is present but holds no boolean, which is not the
  // same as the attribute being absent.
  for (const char* value : {"yes", "maybe", " "}) {
    // The refused block asks for two instances, so any it still made would show in the lists. The
    // good block after it has indexed="false" and keeps its plain name, without a number.
    const std::string ln0 = Cat({"<DataSet name=\"DS1\"/><ReportControl name=\"bad\" datSet=\"DS1\" buffered=\"", value,
                                 "\"><RptEnabled max=\"2\"/></ReportControl><ReportControl name=\"good\" datSet=\"DS1\" "
                                 "buffered=\"true\" indexed=\"false\"/>"});
    auto r = LoadScl(Scl(ln0, "", kLLN0));
    const TIEDItem& ied = *r->data.iedList()[0];
    // The name must be missing from the IED's list and, on the next line, from the dataset's list
    // too.
    EXPECT_EQ(JoinStrings(ied.rpcList(), " "), "IED1LD0/LLN0$BR$good") << value;
    EXPECT_EQ(JoinStrings(ied.datasets()[0]->rpcList(), " "), "IED1LD0/LLN0$BR$good") << value;
    ASSERT_EQ(r->warnings.size(), 1U) << value;
    // The block is named "LLN0$bad", without the BR or RP that names otherwise carry, since that
    // part depends on the value that could not be read.
    EXPECT_NE(r->warnings[0].find(Cat({"IED \"IED1\": report control block IED1LD0/LLN0$bad is left out: its "
                                       "\"buffered\" (\"", value, "\") is no boolean"})),
              std::string::npos)
        << r->warnings[0];
  }
}

// Ind has addresses on q, general and stVal and takes 12 from stVal although it comes last in the
// file. Alm has just dirGeneral and takes 21. Ind's first ctlModel instance has no value, and the
// expected control model is empty even though a second instance holds "second".
TEST(SclLoader, MemberInstanceData) {
  // desc, the IEC 60870-5 address of the first of stVal, general and dirGeneral (or of the
  // sub-data instance a dotted name points to), and the first ctlModel with a value.
  const std::string dtt = Cat({kLLN0,
                               "<LNodeType id=\"G_T\" lnClass=\"GGIO\"><DO name=\"Ind\" type=\"SPS_T\"/><DO "
                               "name=\"Alm\" type=\"SPS_T\"/><DO name=\"PhV\" type=\"SPS_T\"/></LNodeType>"
                               "<DOType id=\"SPS_T\" cdc=\"SPS\"><DA name=\"stVal\" bType=\"BOOLEAN\" fc=\"ST\"/>"
                               "<SDO name=\"phsA\" type=\"X\"/></DOType>"});
  auto ioa = [](const char* n) { return Cat({"<Private type=\"IEC_60870_5_104\"><Address ioa=\"", n, "\"/></Private>"}); };
  // Inside the SDI phsA, 31 on cVal comes before 32 and is the one taken. The 33 on the data
  // object's own stVal is what phsB falls back to, because PhV has no SDI of that name.
  const std::string lns = Cat(
      {"<LN lnClass=\"GGIO\" inst=\"1\" lnType=\"G_T\">"
       "<DOI name=\"Ind\" desc=\"indication\"><DAI name=\"q\">",
       ioa("1"), "</DAI><DAI name=\"general\">", ioa("11"), "</DAI><DAI name=\"stVal\">", ioa("12"),
       "</DAI><DAI name=\"ctlModel\"/><DAI name=\"ctlModel\"><Val>second</Val></DAI></DOI>"
       "<DOI name=\"Alm\" desc=\"alarm\"><DAI name=\"dirGeneral\">",
       ioa("21"), "</DAI><DAI name=\"ctlModel\"><Val>direct-with-normal-security</Val></DAI></DOI>",
       "<DOI name=\"PhV\"><SDI name=\"phsA\"><DAI name=\"cVal\">", ioa("31"), "</DAI>", ioa("32"),
       "</SDI><DAI name=\"stVal\">", ioa("33"), "</DAI></DOI></LN>"});
  const std::string ln0 =
      "<DataSet name=\"DS1\"><FCDA ldInst=\"LD0\" lnClass=\"GGIO\" lnInst=\"1\" doName=\"Ind\" fc=\"ST\"/>"
      "<FCDA ldInst=\"LD0\" lnClass=\"GGIO\" lnInst=\"1\" doName=\"Alm\" fc=\"ST\"/>"
      "<FCDA ldInst=\"LD0\" lnClass=\"GGIO\" lnInst=\"1\" doName=\"PhV.phsA\" fc=\"ST\"/>"
      "<FCDA ldInst=\"LD0\" lnClass=\"GGIO\" lnInst=\"1\" doName=\"PhV.phsB\" fc=\"ST\"/></DataSet>";
  auto r = LoadScl(Scl(ln0, lns, dtt));
  // Alm's control model is filled because its first ctlModel instance does have a value. The
  // position follows the order of the four members.
  EXPECT_EQ(test::Objects(r->data),
            "0|IED1LD0/GGIO1$ST$Ind|0|0|12||0|DS1\n"
            "0|IED1LD0/GGIO1$ST$Alm|0|0|21|direct-with-normal-security|1|DS1\n"
            "0|IED1LD0/GGIO1$ST$PhV$phsA|0|0|31||2|DS1\n"
            "0|IED1LD0/GGIO1$ST$PhV$phsB|0|0|33||3|DS1\n");
  EXPECT_EQ(r->data.objList()[0]->desc(), "indication");
}

// The dataset lies in L1, but its first member names L2, so its instance data must come from
// there. The next member has to switch back to L1. The third names a device that does not exist.
TEST(SclLoader, MembersFollowTheirLogicalDevice) {
  // The current logical device changes with a member naming another, and after a member
  // naming none it is the server's last.
  const std::string text =
      "<SCL xmlns=\"http://www.iec.ch/61850/2003/SCL\"><IED name=\"I\"><AccessPoint name=\"A\"><Server>"
      "<LDevice inst=\"L1\"><LN0 lnClass=\"LLN0\" inst=\"\" lnType=\"LLN0_T\"><DataSet name=\"D\">"
      "<FCDA ldInst=\"L2\" lnClass=\"GGIO\" lnInst=\"1\" doName=\"Ind\" fc=\"ST\"/>"
      "<FCDA ldInst=\"L1\" lnClass=\"GGIO\" lnInst=\"1\" doName=\"Ind\" fc=\"ST\"/>"
      "<FCDA ldInst=\"none\" lnClass=\"GGIO\" lnInst=\"1\" doName=\"Ind\" fc=\"ST\"/>"
      "</DataSet></LN0><LN lnClass=\"GGIO\" inst=\"1\" lnType=\"G_T\"><DOI name=\"Ind\" desc=\"in L1\"/></LN>"
      "</LDevice><LDevice inst=\"L2\"><LN lnClass=\"GGIO\" inst=\"1\" lnType=\"G_T\"><DOI name=\"Ind\" "
      "desc=\"in L2\"/></LN></LDevice><LDevice inst=\"L3\"/></Server></AccessPoint></IED><DataTypeTemplates>"
      "<LNodeType id=\"G_T\" lnClass=\"GGIO\"><DO name=\"Ind\" type=\"SPS_T\"/></LNodeType>"
      "<DOType id=\"SPS_T\" cdc=\"SPS\"><DA name=\"stVal\" bType=\"INT32\" fc=\"ST\"/></DOType>"
      "</DataTypeTemplates></SCL>";
  auto r = LoadScl(text);
  const auto& objs = r->data.objList();
  // Even the member whose device is unknown becomes an object, and the checks that follow index
  // all three.
  ASSERT_EQ(objs.size(), 3U);
  EXPECT_EQ(objs[0]->desc(), "in L2");
  EXPECT_EQ(objs[1]->desc(), "in L1");
  // The last device, L3, has no logical nodes, so neither a description nor a type can be found.
  // Had L1 remained current, the text would be "in L1".
  EXPECT_EQ(objs[2]->desc(), "");
  // The type is INT32, so a member that finds its logical node becomes a counter, type 2. The
  // third finds none and stays at type 0.
  EXPECT_EQ(objs[1]->typ(), 2);
  EXPECT_EQ(objs[2]->typ(), 0);
}

// For a control, the type of ctlVal decides: BOOLEAN and Tcmd give type 100, INT32 and INT8 give
// 101, and Enum gives no object, while an Oper whose type is missing still counts as a command.
// For settings the first match settles the matter: a setVal with constraint SG keeps setMag from
// being used, and an "i" of type INT16 keeps "f" from being used.
TEST(SclLoader, CommandAndSetpointRules) {
  struct Case {
    const char* what;
    // Begins with attributes because it is placed inside the open DOType tag, so each value has to
    // close that tag itself with ">".
    const char* doType;  // attributes and content of DOType C_T
    const char* daTypes;
    // The fourth field is 0 for a plain single command, 1 for a double or step command, and 2 for
    // a single command with SBOw or SBO. Objects of type 101 carry 2 and 4. A setting's address
    // goes down to the attribute used, as in "$setMag$f".
    const char* objects;
  } cases[] = {
      {"single command with select", "cdc=\"SPC\"><DA name=\"Oper\" type=\"OB\" fc=\"CO\"/><DA name=\"SBOw\" fc=\"CO\"/>",
       "<DAType id=\"OB\"><BDA name=\"ctlVal\" bType=\"BOOLEAN\"/></DAType>", "100|IED1LD0/CSWI1$CO$Pos|0|2|0||0|-\n"},
      {"select by SBO", "cdc=\"SPC\"><DA name=\"Oper\" type=\"OB\" fc=\"CO\"/><DA name=\"SBO\" fc=\"CO\"/>",
       "<DAType id=\"OB\"><BDA name=\"ctlVal\" bType=\"BOOLEAN\"/></DAType>", "100|IED1LD0/CSWI1$CO$Pos|0|2|0||0|-\n"},
      {"double command", "cdc=\"DPC\"><DA name=\"Oper\" type=\"OB\" fc=\"CO\"/>",
       "<DAType id=\"OB\"><BDA name=\"ctlVal\" bType=\"BOOLEAN\"/></DAType>", "100|IED1LD0/CSWI1$CO$Pos|0|1|0||0|-\n"},
      {"step command", "cdc=\"BSC\"><DA name=\"Oper\" type=\"OT\" fc=\"CO\"/>",
       "<DAType id=\"OT\"><BDA name=\"ctlVal\" bType=\"Tcmd\"/></DAType>", "100|IED1LD0/CSWI1$CO$Pos|0|1|0||0|-\n"},
      {"integer command", "cdc=\"INC\"><DA name=\"Oper\" type=\"OI\" fc=\"CO\"/>",
       "<DAType id=\"OI\"><BDA name=\"ctlVal\" bType=\"INT32\"/></DAType>", "101|IED1LD0/CSWI1$CO$Pos|2|4|0||0|-\n"},
      {"small integer command", "cdc=\"INC\"><DA name=\"Oper\" type=\"OI\" fc=\"CO\"/>",
       "<DAType id=\"OI\"><BDA name=\"ctlVal\" bType=\"INT8\"/></DAType>", "101|IED1LD0/CSWI1$CO$Pos|2|4|0||0|-\n"},
      {"command of another value", "cdc=\"ENC\"><DA name=\"Oper\" type=\"OE\" fc=\"CO\"/>",
       "<DAType id=\"OE\"><BDA name=\"ctlVal\" bType=\"Enum\"/></DAType>", ""},
      {"command without its type", "cdc=\"SPC\"><DA name=\"Oper\" type=\"missing\" fc=\"CO\"/>", "",
       "100|IED1LD0/CSWI1$CO$Pos|0|0|0||0|-\n"},
      {"setpoint", "cdc=\"ASG\"><DA name=\"setVal\" bType=\"INT32\" fc=\"SP\"/>", "",
       "101|IED1LD0/CSWI1$SP$Pos$setVal|2|4|0||0|-\n"},
      {"setting of another constraint", "cdc=\"ASG\"><DA name=\"setVal\" fc=\"SG\"/><DA name=\"setMag\" type=\"M\" "
       "fc=\"SP\"/>", "<DAType id=\"M\"><BDA name=\"f\" bType=\"FLOAT32\"/></DAType>", ""},
      {"analogue setting, integer", "cdc=\"ASG\"><DA name=\"setMag\" type=\"M\" fc=\"SP\"/>",
       "<DAType id=\"M\"><BDA name=\"i\" bType=\"INT32\"/><BDA name=\"f\" bType=\"FLOAT32\"/></DAType>",
       "101|IED1LD0/CSWI1$SP$Pos$setMag$i|2|4|0||0|-\n"},
      {"analogue setting, float", "cdc=\"ASG\"><DA name=\"setMag\" type=\"M\" fc=\"SE\"/>",
       "<DAType id=\"M\"><BDA name=\"f\" bType=\"FLOAT32\"/></DAType>", "101|IED1LD0/CSWI1$SE$Pos$setMag$f|2|4|0||0|-\n"},
      {"analogue setting, short integer", "cdc=\"ASG\"><DA name=\"setMag\" type=\"M\" fc=\"SP\"/>",
       "<DAType id=\"M\"><BDA name=\"i\" bType=\"INT16\"/><BDA name=\"f\" bType=\"FLOAT32\"/></DAType>", ""},
      {"status only", "cdc=\"SPS\"><DA name=\"stVal\" bType=\"BOOLEAN\" fc=\"ST\"/>", "", ""},
  };
  for (const auto& c : cases) {
    const std::string dtt =
        Cat({kLLN0, "<LNodeType id=\"CSWI_T\" lnClass=\"CSWI\"><DO name=\"Pos\" type=\"C_T\"/></LNodeType>",
             "<DOType id=\"C_T\" ", c.doType, "</DOType>", c.daTypes});
    // LN0 has no dataset, so every object found comes from the type templates alone.
    auto r = LoadScl(Scl("", "<LN lnClass=\"CSWI\" inst=\"1\" prefix=\"\" lnType=\"CSWI_T\"/>", dtt));
    EXPECT_EQ(test::Objects(r->data), c.objects) << c.what;
    // The position of such an object is 0, which is also a real position in a dataset; the null
    // dataset is what tells the two apart.
    for (const T61850Obj* o : r->data.objList()) EXPECT_EQ(o->dataset(), nullptr) << c.what;
  }
  // A select-before-operate command sends in the new format with bit 3.
  auto r = LoadScl(Scl("", "<LN lnClass=\"CSWI\" inst=\"1\" lnType=\"CSWI_T\"/>",
                       Cat({kLLN0, "<LNodeType id=\"CSWI_T\" lnClass=\"CSWI\"><DO name=\"Pos\" type=\"C_T\"/>"
                                   "</LNodeType><DOType id=\"C_T\" cdc=\"SPC\"><DA name=\"Oper\" type=\"OB\" fc=\"CO\"/>"
                                   "<DA name=\"SBOw\" fc=\"CO\"/></DOType><DAType id=\"OB\"><BDA name=\"ctlVal\" "
                                   "bType=\"BOOLEAN\"/></DAType>"})));
  ASSERT_EQ(r->data.objList().size(), 1U);
  // 8 for bit 3 plus 2, the value that the first row of the table expects in the fourth field for
  // the same type.
  EXPECT_EQ(r->data.objList()[0]->subTypeDownNewFormat(), 10);
}

// The third ctlModel instance of Pos is empty and does not erase the value of the second. Status
// members differ here, as for them the first instance decides.
TEST(SclLoader, CommandInstanceData) {
  // The address of a command comes from its Oper; a setpoint takes none; of several
  // ctlModel instances the last with a value counts.
  const std::string dtt = Cat(
      {kLLN0,
       "<LNodeType id=\"CSWI_T\" lnClass=\"CSWI\"><DO name=\"Pos\" type=\"C_T\"/><DO name=\"Lim\" type=\"S_T\"/>"
       "</LNodeType><DOType id=\"C_T\" cdc=\"DPC\"><DA name=\"Oper\" fc=\"CO\"/></DOType>"
       "<DOType id=\"S_T\" cdc=\"ASG\"><DA name=\"setVal\" fc=\"SP\"/></DOType>"});
  // The address lies on ctlVal, one level below Oper, and is still found. The 99 on setVal is
  // there to show that a setpoint leaves it alone.
  const std::string ln =
      "<LN lnClass=\"CSWI\" inst=\"1\" lnType=\"CSWI_T\"><DOI name=\"Pos\" desc=\"breaker\"><SDI name=\"Oper\">"
      "<DAI name=\"ctlVal\"><Private type=\"IEC_60870_5_104\"><Address ioa=\"4711\"/></Private></DAI></SDI>"
      "<DAI name=\"ctlModel\"><Val>direct-with-normal-security</Val></DAI><DAI name=\"ctlModel\">"
      "<Val>sbo-with-enhanced-security</Val></DAI><DAI name=\"ctlModel\"/></DOI>"
      "<DOI name=\"Lim\" desc=\"limit\"><DAI name=\"setVal\"><Private type=\"IEC_60870_5_104\"><Address "
      "ioa=\"99\"/></Private></DAI><DAI name=\"ctlModel\"><Val>status-only</Val></DAI></DOI></LN>";
  auto r = LoadScl(Scl("", ln, dtt));
  // Lim expects address 0 but does take over "status-only": the rule for setpoints concerns the
  // address and not the control model.
  EXPECT_EQ(test::Objects(r->data),
            "100|IED1LD0/CSWI1$CO$Pos|0|1|4711|sbo-with-enhanced-security|0|-\n"
            "101|IED1LD0/CSWI1$SP$Lim$setVal|2|4|0|status-only|0|-\n");
  EXPECT_EQ(r->data.objList()[0]->desc(), "breaker");
  EXPECT_EQ(r->data.objList()[1]->desc(), "limit");
}

// The type of the Private element is also looked up as a namespace prefix. If that prefix is
// declared, an Address counts when it is in the declared namespace; if it is not declared, an
// Address counts whatever its namespace. In the second row the prefix stands for urn:other and the
// Address is in urn:104, so it is passed over and 0 remains.
TEST(SclLoader, AddressesUnderNamespacePrefixes) {
  struct Case {
    const char* what;
    const char* rootNs;   // declarations on the root
    const char* content;  // the content of DAI stVal
    // 0 also stands for nothing found. An Address with ioa 0 does not end the search, so in the
    // row with 0, 7 and 8 the result is 7. The search follows document order, and a Private nested
    // in a Text before the direct one therefore wins with 5.
    std::int32_t ioa;
  } cases[] = {
      {"prefix declared for the Address's namespace", " xmlns:IEC_60870_5_104=\"urn:104\"",
       "<Private type=\"IEC_60870_5_104\"><IEC_60870_5_104:Address ioa=\"1001\"/></Private>", 1001},
      {"prefix declared for another namespace", " xmlns:IEC_60870_5_104=\"urn:other\" xmlns:e=\"urn:104\"",
       "<Private type=\"IEC_60870_5_104\"><e:Address ioa=\"1001\"/></Private>", 0},
      {"prefix not declared", " xmlns:eTr_104=\"urn:104\"",
       "<Private type=\"IEC_60870_5_104\"><eTr_104:Address ioa=\"1001\"/></Private>", 1001},
      {"Address without prefix", "", "<Private type=\"IEC_60870_5_101\"><Address ioa=\"55\"/></Private>", 55},
      {"first non-zero in document order", "",
       "<Val>x</Val><Private type=\"IEC_60870_5_104\"><Address ioa=\"0\"/></Private><Private "
       "type=\"IEC_60870_5_104\"><Address ioa=\"7\"/><Address ioa=\"8\"/></Private>",
       7},
      {"deeper first", "",
       "<Text><Private type=\"IEC_60870_5_104\"><Address ioa=\"5\"/></Private></Text><Private "
       "type=\"IEC_60870_5_104\"><Address ioa=\"9\"/></Private>",
       5},
      {"another type after a declared one", " xmlns:IEC_60870_5_104=\"urn:104\" xmlns:e=\"urn:104\"",
       "<Private type=\"IEC_60870_5_104\"><Address ioa=\"1\"/></Private><Private type=\"vendor\"><e:Address "
       "ioa=\"66\"/></Private>",
       66},
      {"no ioa", "", "<Private type=\"IEC_60870_5_104\"><Address/></Private>", 0},
  };
  const std::string dtt = Cat({kLLN0,
                               "<LNodeType id=\"G_T\" lnClass=\"GGIO\"><DO name=\"Ind\" type=\"SPS_T\"/></LNodeType>"
                               "<DOType id=\"SPS_T\" cdc=\"SPS\"><DA name=\"stVal\" bType=\"BOOLEAN\" "
                               "fc=\"ST\"/></DOType>"});
  const std::string ln0 =
      "<DataSet name=\"DS1\"><FCDA ldInst=\"LD0\" lnClass=\"GGIO\" lnInst=\"1\" doName=\"Ind\" fc=\"ST\"/></DataSet>";
  for (const auto& c : cases) {
    const std::string ln =
        Cat({"<LN lnClass=\"GGIO\" inst=\"1\" lnType=\"G_T\"><DOI name=\"Ind\"><DAI name=\"stVal\">", c.content,
             "</DAI></DOI></LN>"});
    auto r = LoadScl(Scl(ln0, ln, dtt, "", c.rootNs));
    // The object has to exist in the rows that expect 0 too: an address that is not found, or has
    // no ioa, does not leave the object out.
    ASSERT_EQ(r->data.objList().size(), 1U) << c.what;
    EXPECT_EQ(r->data.objList()[0]->IECaddr(), c.ioa) << c.what;
  }
}

// One address that is no number leaves out its object with a warning; the rest loads.
TEST(SclLoader, UnreadableAddressLeavesOutItsObject) {
  // Three kinds of object read an address here: a status point, the parts of a measured value and
  // a command. The type X of the parts is not declared, which does not keep them from becoming
  // objects.
  const std::string dtt = Cat(
      {kLLN0,
       "<LNodeType id=\"G_T\" lnClass=\"GGIO\"><DO name=\"Ind\" type=\"SPS_T\"/><DO name=\"A\" type=\"W_T\"/>"
       "<DO name=\"Cmd\" type=\"C_T\"/></LNodeType><DOType id=\"SPS_T\" cdc=\"SPS\"><DA name=\"stVal\" "
       "bType=\"BOOLEAN\" fc=\"ST\"/></DOType><DOType id=\"W_T\" cdc=\"WYE\"><SDO name=\"phsA\" type=\"X\"/>"
       "<SDO name=\"phsB\" type=\"X\"/><SDO name=\"phsC\" type=\"X\"/></DOType><DOType id=\"C_T\" cdc=\"SPC\">"
       "<DA name=\"Oper\" fc=\"CO\"/></DOType>"});
  // Builds a DAI or SDI whose address is "1x". The tag is a parameter because stVal is a DAI,
  // while phsB and Oper are SDI elements.
  auto bad = [](const char* tag, const char* name) {
    return Cat({"<", tag, " name=\"", name, "\"><Private type=\"IEC_60870_5_104\"><Address ioa=\"1x\"/></Private></",
                tag, ">"});
  };
  const std::string ln = Cat({"<LN lnClass=\"GGIO\" inst=\"1\" lnType=\"G_T\"><DOI name=\"Ind\">", bad("DAI", "stVal"),
                              "</DOI><DOI name=\"A\">", bad("SDI", "phsB"), "</DOI><DOI name=\"Cmd\">",
                              bad("SDI", "Oper"), "</DOI></LN>"});
  // The last member is in GGIO 2, which is not in the file. It has no address to fail on and must
  // load although the members before it lose objects.
  const std::string ln0 =
      "<DataSet name=\"DS1\"><FCDA ldInst=\"LD0\" lnClass=\"GGIO\" lnInst=\"1\" doName=\"Ind\" fc=\"ST\"/>"
      "<FCDA ldInst=\"LD0\" lnClass=\"GGIO\" lnInst=\"1\" doName=\"A\" fc=\"MX\"/>"
      "<FCDA ldInst=\"LD0\" lnClass=\"GGIO\" lnInst=\"2\" doName=\"Ind\" fc=\"ST\"/></DataSet>";
  auto r = LoadScl(Scl(ln0, ln, dtt));
  // The first sub-data object left out, the others keep the member's description.
  {
    const std::string dttB = Cat({kLLN0, "<LNodeType id=\"G_T\" lnClass=\"GGIO\"><DO name=\"A\" type=\"W_T\"/>"
                                         "</LNodeType><DOType id=\"W_T\" cdc=\"WYE\"><SDO name=\"phsA\" type=\"X\"/>"
                                         "<SDO name=\"phsB\" type=\"X\"/><SDO name=\"phsC\" type=\"X\"/></DOType>"});
    // Here phsA, the first part, is the one left out, and it would have taken the member's
    // position. The description has to reach the other two parts all the same.
    auto b = LoadScl(Scl("<DataSet name=\"DS1\"><FCDA ldInst=\"LD0\" lnClass=\"GGIO\" lnInst=\"1\" doName=\"A\" "
                         "fc=\"MX\"/></DataSet>",
                         Cat({"<LN lnClass=\"GGIO\" inst=\"1\" lnType=\"G_T\"><DOI name=\"A\" desc=\"current\">",
                              bad("SDI", "phsA"), "</DOI></LN>"}),
                         dttB));
    // The others keep their places in the type, 1 and 2, and do not move up to fill the gap.
    EXPECT_EQ(test::Objects(b->data), "1|IED1LD0/GGIO1$MX$A$phsB|1|0|0||1|DS1\n1|IED1LD0/GGIO1$MX$A$phsC|1|0|0||2|DS1\n");
    for (const T61850Obj* o : b->data.objList()) {
      EXPECT_EQ(o->desc(), "current") << o->addr();
    }
    ASSERT_EQ(b->warnings.size(), 1U);
    EXPECT_NE(b->warnings[0].find("IED1LD0/GGIO1$MX$A$phsA is left out"), std::string::npos) << b->warnings[0];
  }
  // Ind at position 0 and phsB are gone, yet no remaining object is renumbered. A report entry
  // could otherwise be taken for the wrong object.
  EXPECT_EQ(test::Objects(r->data),
            "1|IED1LD0/GGIO1$MX$A$phsA|1|0|0||1|DS1\n"
            "1|IED1LD0/GGIO1$MX$A$phsC|1|0|0||2|DS1\n"
            "0|IED1LD0/GGIO2$ST$Ind|0|0|0||2|DS1\n");
  // Two from the dataset and one from the command, in the order in which the objects are made.
  ASSERT_EQ(r->warnings.size(), 3U);
  // The warning starts with the file and then names the IED and the object, so it can be
  // understood apart from the others.
  EXPECT_NE(r->warnings[0].find("WARNING: File \""), std::string::npos);
  EXPECT_NE(r->warnings[0].find("IED \"IED1\": object IED1LD0/GGIO1$ST$Ind is left out: its IEC 60870-5 address "
                                "(ioa \"1x\") is no integer"),
            std::string::npos)
      << r->warnings[0];
  EXPECT_NE(r->warnings[1].find("IED1LD0/GGIO1$MX$A$phsB"), std::string::npos);
  EXPECT_NE(r->warnings[2].find("IED1LD0/GGIO1$CO$Cmd"), std::string::npos);
}

// Buffered blocks are named with BR, others with RP. An indexed block gets one name per instance
// with a number of at least two digits, and a block is indexed when the attribute is absent. A max
// that is missing, zero, negative or no number counts as 1. "True" with a capital is no boolean in
// XML, and for indexed it reads as not indexed.
TEST(SclLoader, ReportControlInstances) {
  struct Case {
    const char* attrs;  // on ReportControl, after name="brcbA" datSet="DS1"
    const char* rpt;    // the RptEnabled element, or none
    // The names parted by blanks, in order of their numbers; max="3" gives 01, 02 and 03.
    const char* names;
  } cases[] = {
      {" buffered=\"true\"", "<RptEnabled max=\"3\"/>",
       "IED1LD0/LLN0$BR$brcbA01 IED1LD0/LLN0$BR$brcbA02 IED1LD0/LLN0$BR$brcbA03"},
      {" buffered=\"true\" indexed=\"false\"", "<RptEnabled max=\"3\"/>", "IED1LD0/LLN0$BR$brcbA"},
      {" buffered=\"true\" indexed=\"True\"", "<RptEnabled max=\"3\"/>", "IED1LD0/LLN0$BR$brcbA"},
      {" buffered=\"true\" indexed=\"true\"", "<RptEnabled max=\"2\"/>", "IED1LD0/LLN0$BR$brcbA01 IED1LD0/LLN0$BR$brcbA02"},
      {" buffered=\"1\"", "", "IED1LD0/LLN0$BR$brcbA01"},
      {" buffered=\"true\"", "<RptEnabled/>", "IED1LD0/LLN0$BR$brcbA01"},
      {" buffered=\"true\"", "<RptEnabled max=\"0\"/>", "IED1LD0/LLN0$BR$brcbA01"},
      {" buffered=\"true\"", "<RptEnabled max=\"-2\"/>", "IED1LD0/LLN0$BR$brcbA01"},
      {" buffered=\"true\"", "<RptEnabled max=\"many\"/>", "IED1LD0/LLN0$BR$brcbA01"},
      {"", "<RptEnabled max=\"1\"/>", "IED1LD0/LLN0$RP$brcbA01"},
      {" buffered=\"false\"", "<RptEnabled max=\"1\"/>", "IED1LD0/LLN0$RP$brcbA01"},
      // Blanks around a boolean, and 1 and 0, read alike for both.
      {" buffered=\" true\"", "", "IED1LD0/LLN0$BR$brcbA01"},
      {" buffered=\"&#9;true&#10;\"", "", "IED1LD0/LLN0$BR$brcbA01"},
      {" buffered=\"0\"", "", "IED1LD0/LLN0$RP$brcbA01"},
      {" buffered=\"false \"", "", "IED1LD0/LLN0$RP$brcbA01"},
      {" buffered=\"true\" indexed=\"1\"", "<RptEnabled max=\"2\"/>",
       "IED1LD0/LLN0$BR$brcbA01 IED1LD0/LLN0$BR$brcbA02"},
      {" buffered=\"true\" indexed=\" true \"", "<RptEnabled max=\"2\"/>",
       "IED1LD0/LLN0$BR$brcbA01 IED1LD0/LLN0$BR$brcbA02"},
      {" buffered=\"true\" indexed=\"0\"", "<RptEnabled max=\"2\"/>", "IED1LD0/LLN0$BR$brcbA"},
      {" buffered=\"true\" indexed=\" false\"", "<RptEnabled max=\"2\"/>", "IED1LD0/LLN0$BR$brcbA"},
  };
  for (const auto& c : cases) {
    // DS2 is named by no block and is there to show that the names go to the dataset referred to
    // and not to all of them.
    const std::string ln0 =
        Cat({"<DataSet name=\"DS1\"/><DataSet name=\"DS2\"/><ReportControl name=\"brcbA\" datSet=\"DS1\"", c.attrs,
             ">", c.rpt, "</ReportControl>"});
    auto r = LoadScl(Scl(ln0, "", kLLN0));
    const TIEDItem& ied = *r->data.iedList()[0];
    // The full list of the IED, to which blocks belong whether or not their dataset is found; the
    // dataset's own list is checked next.
    EXPECT_EQ(JoinStrings(ied.rpcList(), " "), c.names) << c.attrs << c.rpt;
    EXPECT_EQ(JoinStrings(ied.datasets()[0]->rpcList(), " "), c.names) << c.attrs << c.rpt;
    EXPECT_TRUE(ied.datasets()[1]->rpcList().empty());
  }
  // Up to 100 instances and beyond two digits; an absurd count is cut with a warning.
  auto r = LoadScl(Scl("<ReportControl name=\"u\" datSet=\"DS1\"><RptEnabled max=\"100\"/></ReportControl>"
                       "<ReportControl name=\"v\"><RptEnabled max=\"2000000000\"/></ReportControl>",
                       "", kLLN0));
  const auto& rpc = r->data.iedList()[0]->rpcList();
  // 100 from the first block and 1000 from the second, whose count is cut there. Neither block
  // finds a dataset, as the file has none, and both are listed all the same.
  ASSERT_EQ(rpc.size(), 1100U);
  // Indexes start at 0 and instance numbers at 1, so entry 98 is number 99 and entry 99 is the
  // first with three digits.
  EXPECT_EQ(rpc[98], "IED1LD0/LLN0$RP$u99");
  EXPECT_EQ(rpc[99], "IED1LD0/LLN0$RP$u100");
  EXPECT_EQ(rpc[1099], "IED1LD0/LLN0$RP$v1000");
  // 100 instances are within the limit, so the warning is for the second block alone.
  ASSERT_EQ(r->warnings.size(), 1U);
  EXPECT_NE(r->warnings[0].find("declares 2000000000 instances; the first 1000 are listed"), std::string::npos);
}

// A report control block sends a dataset of its own logical node, else of its own
// logical device, and never one of another device.
TEST(SclLoader, ReportControlFindsItsOwnDataset) {
  // The name DS1 is used in three logical nodes. Block "late" stands in LN0 but refers to DS9,
  // which comes further on in the same device, so a block can be matched only after the whole
  // device has been read. Block r4 asks for DS9 from L2, where there is none.
  const std::string text =
      "<SCL xmlns=\"http://www.iec.ch/61850/2003/SCL\"><IED name=\"I\"><AccessPoint name=\"A\"><Server>"
      "<LDevice inst=\"L1\"><LN0 lnClass=\"LLN0\" inst=\"\"><DataSet name=\"DS1\"/><ReportControl name=\"r1\" "
      "datSet=\"DS1\" indexed=\"false\"/><ReportControl name=\"late\" datSet=\"DS9\" indexed=\"false\"/></LN0>"
      "<LN lnClass=\"XSWI\" inst=\"1\"><DataSet name=\"DS1\"/><DataSet name=\"DS9\"/><ReportControl name=\"r2\" "
      "datSet=\"DS1\" indexed=\"false\"/></LN></LDevice>"
      "<LDevice inst=\"L2\"><LN0 lnClass=\"LLN0\" inst=\"\"><DataSet name=\"DS1\"/><ReportControl name=\"r3\" "
      "datSet=\"DS1\" indexed=\"false\"/><ReportControl name=\"r4\" datSet=\"DS9\" indexed=\"false\"/></LN0>"
      "</LDevice></Server></AccessPoint></IED></SCL>";
  auto r = LoadScl(text);
  const auto& ds = r->data.iedList()[0]->datasets();
  // The datasets are in document order, DS1 and DS9 of XSWI1 being entries 1 and 2, and the checks
  // below rely on it.
  ASSERT_EQ(ds.size(), 4U);
  EXPECT_EQ(JoinStrings(ds[0]->rpcList(), " "), "IL1/LLN0$RP$r1");
  EXPECT_EQ(JoinStrings(ds[1]->rpcList(), " "), "IL1/XSWI1$RP$r2");
  // No DS9 exists in LLN0, so the search widened to the device and found the one in XSWI1.
  EXPECT_EQ(JoinStrings(ds[2]->rpcList(), " "), "IL1/LLN0$RP$late");
  EXPECT_EQ(JoinStrings(ds[3]->rpcList(), " "), "IL2/LLN0$RP$r3");
  // Block r4 is still listed for the IED, although it appears in no dataset's list.
  EXPECT_EQ(JoinStrings(r->data.iedList()[0]->rpcList(), " "),
            "IL1/LLN0$RP$r1 IL1/LLN0$RP$late IL1/XSWI1$RP$r2 IL2/LLN0$RP$r3 IL2/LLN0$RP$r4");
  EXPECT_EQ(r->data.iedList()[0]->datasetList(),
            (std::vector<std::string>{"IL1/LLN0$DS1", "IL1/XSWI1$DS1", "IL1/XSWI1$DS9", "IL2/LLN0$DS1"}));
}

TEST(SclLoader, IedSettingsAndAccessPoints) {
  // IED A has two connected access points, X and Y, in different subnetworks, and their settings
  // are merged. The entry for "nobody" matches no IED and must leave the others untouched. Of the
  // access points of A, one is empty, one has its logical node outside a server and one has a
  // server without devices.
  const std::string text =
      "<SCL xmlns=\"http://www.iec.ch/61850/2003/SCL\"><Header version=\"4.2\"/>"
      "<Communication><SubNetwork name=\"S\"><ConnectedAP iedName=\"nobody\" apName=\"A\"><Address>"
      "<P type=\"IP\">1.1.1.1</P></Address></ConnectedAP><ConnectedAP iedName=\"A\" apName=\"X\"><Address>"
      "<P type=\"IP\">10.0.0.1</P><P type=\"OSI-TSEL\"></P><P type=\"OSI-AP-Title\">1,3,9999,33</P>"
      "<P type=\"osi-ssel\">9</P></Address></ConnectedAP></SubNetwork><SubNetwork name=\"T\">"
      "<ConnectedAP iedName=\"A\" apName=\"Y\"><Address><P type=\"IP\">10.0.0.2</P><P type=\"OSI-PSEL\">0002</P>"
      "<P type=\"OSI-SSEL\">0003</P><P type=\"OSI-AP-Invoke\">4</P><P type=\"OSI-AE-Qualifier\">5</P>"
      "<P type=\"OSI-AE-Invoke\">6</P></Address></ConnectedAP></SubNetwork></Communication>"
      "<IED name=\"A\" desc=\"first\"><Services><ReportSettings cbName=\"Conf\" owner=\"true\"/>"
      "<DynDataSet max=\"5\"/></Services>"
      "<AccessPoint name=\"empty\"/><AccessPoint name=\"noServer\"><LN lnClass=\"GGIO\" inst=\"1\"><DataSet "
      "name=\"client\"/></LN></AccessPoint><AccessPoint name=\"bare\"><Server/></AccessPoint>"
      "<AccessPoint name=\"S\"><Server><LDevice inst=\"L\"><LN0 lnClass=\"LLN0\" inst=\"\"><DataSet "
      "name=\"D\"/></LN0></LDevice></Server></AccessPoint></IED>"
      "<IED name=\"B\"/><IED name=\"A\" desc=\"second of that name\"/></SCL>";
  auto r = LoadScl(text);
  const T61850Data& m = r->data;
  EXPECT_EQ(m.version(), "4.2");
  ASSERT_EQ(m.iedList().size(), 3U);
  const TIEDItem& a = *m.iedList()[0];
  EXPECT_EQ(a.desc(), "first");
  // The dataset "client" is missing from the list because its logical node is not inside a Server.
  EXPECT_EQ(a.datasetList(), std::vector<std::string>{"AL/LLN0$D"});
  EXPECT_EQ(a.reportSettingsXml(), "<ReportSettings cbName=\"Conf\" owner=\"true\"/>");
  EXPECT_EQ(a.dynDataSetXml(), "<DynDataSet max=\"5\"/>");
  EXPECT_EQ(a.ip(), "10.0.0.2");
  EXPECT_EQ(a.osiTsel(), "");
  // An empty TSEL that the file gives is different from one that is absent: it replaces the
  // default "0001", and the flag records that it was given.
  EXPECT_TRUE(a.FosiTselSupplied);
  EXPECT_EQ(a.osiSsel(), "0003");
  EXPECT_EQ(a.osiPsel(), "0002");
  // This comes from X. Y says nothing about it, and merging must not reset what an earlier access
  // point has set.
  EXPECT_EQ(a.osiApTitle(), "1,3,9999,33");
  EXPECT_EQ(a.osiApInvoke(), "4");
  EXPECT_EQ(a.osiAeQualifier(), "5");
  EXPECT_EQ(a.osiAeInvoke(), "6");
  EXPECT_TRUE(a.FosiSselSupplied && a.FosiPselSupplied && a.FosiApTitleSupplied && a.FosiApInvokeSupplied &&
              a.FosiAeQualifierSupplied && a.FosiAeInvokeSupplied);
  // Without services the markup is that of empty elements, not empty text; an IED that
  // no access point names keeps the defaults.
  const TIEDItem& b = *m.iedList()[1];
  EXPECT_EQ(b.reportSettingsXml(), "<ReportSettings/>");
  EXPECT_EQ(b.dynDataSetXml(), "<DynDataSet/>");
  EXPECT_EQ(b.ip(), "0.0.0.0");
  EXPECT_EQ(b.osiTsel(), "0001");
  // Together with the value "0001" this shows a default that no file entry has confirmed.
  EXPECT_FALSE(b.FosiTselSupplied);
  // The second IED of a name gets nothing: addresses go to the first.
  EXPECT_EQ(m.iedList()[2]->ip(), "0.0.0.0");
  // Compares addresses and not names, because the third IED is also called A.
  EXPECT_EQ(m.GetIED("A"), &a);
  // Every markup parses on its own.
  for (const auto& ied : m.iedList()) {
    std::string error;
    // The markup has to be complete without the SCL document around it, including the empty
    // elements made for IEDs without services.
    EXPECT_TRUE(LoadXMLWithErrorText(ied->reportSettingsXml(), error)) << error;
    EXPECT_TRUE(LoadXMLWithErrorText(ied->dynDataSetXml(), error)) << error;
  }
}

// The two types T0 differ in what Cnt becomes: INS_T makes it a counter, type 2, and SPS_T a
// single point, type 0. The second FCDA has the right local name but is in the namespace
// urn:vendor, so it must add no object.
TEST(SclLoader, TypesAndPrefixedDocuments) {
  // The first of two logical node types with equal id and class is used, and a file
  // whose elements carry a prefix reads as one without.
  const std::string text =
      "<s:SCL xmlns:s=\"http://www.iec.ch/61850/2003/SCL\"><s:IED name=\"P\"><s:AccessPoint name=\"A\"><s:Server>"
      "<s:LDevice inst=\"L\"><s:LN0 lnClass=\"LLN0\" inst=\"\" lnType=\"T0\"><s:DataSet name=\"D\">"
      "<s:FCDA ldInst=\"L\" lnClass=\"LLN0\" lnInst=\"\" doName=\"Cnt\" fc=\"ST\"/><x:FCDA xmlns:x=\"urn:vendor\" "
      "ldInst=\"L\" lnClass=\"LLN0\" lnInst=\"\" doName=\"Cnt\" fc=\"ST\"/></s:DataSet></s:LN0></s:LDevice>"
      "</s:Server></s:AccessPoint></s:IED><s:DataTypeTemplates><s:LNodeType id=\"T0\" lnClass=\"LLN0\"><s:DO "
      "name=\"Cnt\" type=\"INS_T\"/></s:LNodeType><s:LNodeType id=\"T0\" lnClass=\"LLN0\"><s:DO name=\"Cnt\" "
      "type=\"SPS_T\"/></s:LNodeType><s:DOType id=\"INS_T\" cdc=\"INS\"><s:DA name=\"stVal\" bType=\"INT32\" "
      "fc=\"ST\"/></s:DOType><s:DOType id=\"SPS_T\" cdc=\"SPS\"><s:DA name=\"stVal\" bType=\"BOOLEAN\" fc=\"ST\"/>"
      "</s:DOType></s:DataTypeTemplates></s:SCL>";
  auto r = LoadScl(text);
  EXPECT_EQ(r->data.datasets(), std::vector<std::string>{"PL/LLN0$D"});
  // One line with type 2 proves both points: the first T0 was used, and the vendor's element was
  // not read as a member.
  EXPECT_EQ(test::Objects(r->data), "2|PL/LLN0$ST$Cnt|0|0|0||0|D\n");
}

// The synthetic files of the benchmark load whole: every member, every command with
// the address its Oper carries, each object as the independent reader lists it.
TEST(SclLoader, SyntheticStationLoadsWhole) {
  test::TempDir dir;
  // One station without controls and one with them, each in a file of its own.
  for (bool controls : {false, true}) {
    bench::TScdShape shape;
    shape.ieds = 12;
    shape.controls = controls;
    const std::string file = dir.File(controls ? "c.scd" : "m.scd");
    // The generator returns how many of each thing it wrote, so the checks do not depend on the
    // default sizes of the shape.
    const bench::TScdCounts c = bench::WriteSyntheticScd(file, shape);
    T61850SCL_DXML loader;
    T61850Data m;
    loader.Load(file, m);
    EXPECT_EQ(static_cast<std::int64_t>(m.iedList().size()), c.ieds);
    EXPECT_EQ(static_cast<std::int64_t>(m.datasets().size()), c.datasets);
    // Each member gives one object and each command another, so the total is the plain sum, and a
    // lost or doubled object changes it.
    EXPECT_EQ(static_cast<std::int64_t>(m.objList().size()), c.fcdas + c.commands);
    // Each report control written stands for five instances, and each of those is listed by name.
    EXPECT_EQ(static_cast<std::int64_t>(m.rpcList().size()), c.reports * 5);
    std::int64_t commands = 0;
    for (const T61850Obj* o : m.objList()) {
      // The objects made from dataset members are passed over; the checks below concern commands.
      if (o->typ() != 100) continue;
      ++commands;
      EXPECT_GE(o->IECaddr(), 1000);
      // 11 is bit 3, worth 8, plus 3. A single command with select gives 10, and a double command
      // adds the 1.
      EXPECT_EQ(o->subTypeDownNewFormat(), 11);
      EXPECT_EQ(o->ctlModel(), "sbo-with-enhanced-security");
    }
    // Without this count the checks in the loop could pass on a station in which no command was
    // found.
    EXPECT_EQ(commands, c.commands);
    // Object by object, the independent reader's listing of the same file.
    if (test::ToolOnPath("python3")) {
      // The totals above would not notice a wrong type or address, while the listing compares the
      // fields of every object.
      EXPECT_EQ(test::Listing(m), test::RunTool({"python3", std::string(GW_TEST_SOURCE_DIR) + "/scl_objects.py", file})
                                      .output)
          << file;
    }
  }
  if (!test::ToolOnPath("python3")) std::cout << "python3 not found: the synthetic files were not listed\n";
}

// InitData fills in the file name, digest and parser version without reading any XML: the content
// here could not be parsed, and no error is expected.
TEST(SclLoader, HeaderWithoutParsing) {
  test::TempDir dir;
  const std::string file = dir.File("not xml.icd");
  test::WriteText(file, "no XML at all");
  const fs::path keep = fs::current_path();
  // The working directory is moved so that the file can be named by a relative path. It belongs to
  // the whole process, so it is put back straight after the call.
  fs::current_path(dir.Path());
  T61850SCL_DXML loader;
  T61850Data m;
  // Fixes the parser version, so that a change of the constant is noticed here and carried into
  // the expected value below.
  EXPECT_EQ(currentParserVersion, 3);
  loader.InitData("not xml.icd", m);
  fs::current_path(keep);
  // The full path is expected although a relative one was passed in, and the directory has been
  // changed back since, so the name must have been completed during the call.
  EXPECT_EQ(m.FileName(), file);
  EXPECT_EQ(m.md5sum(), BytesMD5Hex("no XML at all"));
  EXPECT_EQ(m.parserVer(), 3);
  EXPECT_TRUE(m.iedList().empty());
  if (test::ToolOnPath("md5sum")) {
    auto run = test::RunTool({"md5sum", file});
    // md5sum prints 32 hexadecimal digits in lower case and then the file name, hence the cut and
    // the change of case.
    EXPECT_EQ(run.output.substr(0, 32), LowerCase(m.md5sum()));
  }
}

// The digest is of the bytes parsed, also when the file changed after its header was read.
TEST(SclLoader, LoadReadsTheFileOnce) {
  test::TempDir dir;
  const std::string file = dir.File("a.icd");
  // A complete SCL file, so that the second content differs from it in both digest and IED name.
  const std::string first = Scl("", "", kLLN0);
  test::WriteText(file, first);
  T61850SCL_DXML loader;
  T61850Data m;
  loader.InitData(file, m);
  EXPECT_EQ(m.md5sum(), BytesMD5Hex(first));
  const std::string second = "<SCL xmlns=\"http://www.iec.ch/61850/2003/SCL\"><IED name=\"changed\"/></SCL>";
  test::WriteText(file, second);
  // The digest that InitData stored is out of date by now. Load has to replace it with that of the
  // bytes it parses, or the digest and the IED list would describe different files.
  loader.Load(file, m);
  EXPECT_EQ(m.md5sum(), BytesMD5Hex(second));
  ASSERT_EQ(m.iedList().size(), 1U);
  EXPECT_EQ(m.iedList()[0]->name(), "changed");
  // The views of the document read strictly again after the load.
  EXPECT_TRUE(loader.xml_DTT.OwnerDocument()->StrictNull());
}

// These failures end the load with an exception, unlike the unreadable addresses and "buffered"
// values that turn into warnings. The root name is compared with its case, so "scl" is not
// accepted for "SCL".
TEST(SclLoader, Errors) {
  struct Case {
    const char* what;
    const char* text;
    // Compared as a beginning, since the rest of a parser message, such as the place of the error,
    // is not fixed here.
    const char* message;  // the start of the message after the file's name
  } cases[] = {
      {"another root", "<scl/>", "Interface not supported"},
      {"not well formed", "<SCL><IED></SCL>", "File \""},
      {"control model no text",
       "<SCL><IED name=\"I\"><AccessPoint name=\"A\"><Server><LDevice inst=\"L\"><LN0 lnClass=\"LLN0\" inst=\"\" "
       "lnType=\"T\"><DOI name=\"Pos\"><DAI name=\"ctlModel\"><Val><b/></Val></DAI></DOI></LN0></LDevice></Server>"
       "</AccessPoint></IED><DataTypeTemplates><LNodeType id=\"T\" lnClass=\"LLN0\"><DO name=\"Pos\" type=\"C\"/>"
       "</LNodeType><DOType id=\"C\" cdc=\"SPC\"><DA name=\"Oper\" fc=\"CO\"/></DOType></DataTypeTemplates></SCL>",
       "Element \"Val\" does not contain a single text node"},
  };
  for (const auto& c : cases) {
    // "(no error)" is the result when nothing is thrown, so a load that wrongly succeeds fails the
    // next check with a readable text.
    const std::string error = test::ErrorOf([&] { LoadScl(c.text); }, "(no error)");
    // rfind with position 0 looks for a match at the very start and nowhere else, which makes it a
    // test for a prefix.
    EXPECT_EQ(error.rfind(c.message, 0), 0U) << c.what << ": " << error;
  }
  test::TempDir dir;
  T61850SCL_DXML loader;
  T61850Data m;
  // The loader and its data are used for all the failures that follow, so each load also runs on a
  // loader whose last call has failed.
  EXPECT_EQ(test::ErrorOf([&] { loader.Load(dir.File("missing.scd"), m); }),
            "Cannot open file \"" + dir.File("missing.scd") + "\". No such file or directory");
  // A directory is reported as a file that cannot be read and not as one that cannot be opened.
  EXPECT_EQ(test::ErrorOf([&] { loader.Load(dir.Path(), m); }),
            "Cannot read file \"" + dir.Path() + "\". Is a directory");
  // Reading this device would not come to an end, so the loader has to refuse it by its kind and
  // not by counting bytes. The check is skipped where the device does not exist.
  if (fs::exists("/dev/zero")) {
    EXPECT_EQ(test::ErrorOf([&] { loader.Load("/dev/zero", m); }),
              "Cannot read file \"/dev/zero\". It is no regular file");
  }
  // A file beyond the size limit is refused before it is read.
  const std::string file = dir.File("big.scd");
  // 2000 blanks and the 6 characters of "<SCL/>" make the 2006 bytes named in the message.
  test::WriteText(file, std::string(2000, ' ') + "<SCL/>");
  // The limit belongs to this loader and is lowered just before its last load, so that a small
  // file is enough to exceed it.
  loader.Limits.MaxFileBytes = 1000;
  EXPECT_EQ(test::ErrorOf([&] { loader.Load(file, m); }),
            "File \"" + file + "\" is too large (2006 bytes, at most 1000)");
}

}  // namespace
}  // namespace gw
