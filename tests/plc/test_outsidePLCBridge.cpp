#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "../model/setup_data_fixture.h"
#include "gw_test_support.h"
#include "gw_text.h"
#include "plc_temp_dir.h"
#include "setup_61131.h"
#include "setup_frm.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using namespace tc6;

using Folder = test::PlcTempDir;

// A project whose elements carry the prefix "p" (the namespace is not the default one).
std::string Project(const std::string& pous, const std::string& pfx = "") {
  const std::string P = pfx.empty() ? "" : pfx + ":";
  const std::string ns = pfx.empty() ? "xmlns" : "xmlns:" + pfx;
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + P + "project " + ns +
         "=\"http://www.plcopen.org/xml/tc6_0201\">"
         "<" + P + "fileHeader companyName=\"A\" productName=\"B\" productVersion=\"1\" "
         "creationDateTime=\"2010-07-22T09:11:41\"/>"
         "<" + P + "contentHeader name=\"PLC\" modificationDateTime=\"2010-07-22T09:11:41\"><" + P +
         "coordinateInfo><" + P + "fbd><" + P + "scaling x=\"0\" y=\"0\"/></" + P + "fbd><" + P + "ld><" + P +
         "scaling x=\"0\" y=\"0\"/></" + P + "ld><" + P + "sfc><" + P + "scaling x=\"0\" y=\"0\"/></" + P +
         "sfc></" + P + "coordinateInfo></" + P + "contentHeader><" + P + "types><" + P + "dataTypes/><" + P +
         "pous>" + pous + "</" + P + "pous></" + P + "types><" + P + "instances><" + P + "configurations/></" + P +
         "instances></" + P + "project>\n";
}

std::unique_ptr<TGWSetupData> DocWith(std::vector<std::pair<std::uint8_t, std::uint32_t>> objs) {
  auto doc = test::MakeDoc("VU6e");
  Port* p = test::AddPort(*doc, 0);
  Device* d = test::AddDevice(*doc, p);
  for (const auto& [type, addr] : objs) {
    Objekt* x = doc->AddObjectsPS(d, nullptr, -1, 1);
    x->SetobjectType(type);
    x->SetobjectAddrUp(addr);
  }
  return doc;
}

std::string In(int id, const std::string& expr, const std::string& attrs = "") {
  return "<inVariable localId=\"" + std::to_string(id) + "\"" + attrs +
         "><position x=\"0\" y=\"0\"/><connectionPointOut/><expression>" + expr + "</expression></inVariable>";
}
std::string Out(int id, int ref, const std::string& expr, const std::string& attrs = "") {
  return "<outVariable localId=\"" + std::to_string(id) + "\"" + attrs +
         "><position x=\"0\" y=\"0\"/><connectionPointIn><connection refLocalId=\"" + std::to_string(ref) +
         "\"/></connectionPointIn><expression>" + expr + "</expression></outVariable>";
}
// inputs: (ref, attributes of the input variable)
std::string Block(int id, const std::string& type, const std::vector<std::pair<int, std::string>>& ins,
                  const std::string& outAttrs = "") {
  std::string s = "<block localId=\"" + std::to_string(id) + "\" typeName=\"" + type +
                  "\"><position x=\"0\" y=\"0\"/><inputVariables>";
  int k = 0;
  for (const auto& [ref, attrs] : ins)
    s += "<variable formalParameter=\"IN" + std::to_string(++k) + "\"" + attrs +
         "><connectionPointIn><connection refLocalId=\"" + std::to_string(ref) + "\"/></connectionPointIn></variable>";
  return s + "</inputVariables><inOutVariables/><outputVariables><variable formalParameter=\"OUT\"" + outAttrs +
         "><connectionPointOut/></variable></outputVariables></block>";
}

const char* const kTable =
    "<interface><localVars><variable name=\"DI_5\" address=\"5\"><type><BOOL/></type></variable>"
    "<variable name=\"DI_6\" address=\"6\"><type><BOOL/></type></variable>"
    "<variable name=\"AI_7\" address=\"7\"><type><INT/></type></variable>"
    "<variable name=\"DO_9\" address=\"9\"><type><BOOL/></type></variable></localVars></interface>";

std::string Translate(TExternalPLCEditor2& ed, const std::string& text) {
  ed.Load(text);
  return ed.getMFormulaFromPOU(ed.plcXML.types().pous()[0]);
}

std::string FbdPou(const std::string& fbd, const std::string& intf = kTable) {
  return "<pou name=\"F\" pouType=\"program\">" + intf + "<body><FBD>" + fbd + "</FBD></body></pou>";
}

std::string Problems(const TExternalPLCEditor2& ed) {
  std::string s;
  for (const auto& p : ed.Problems()) s += p + "\n";
  return s;
}

// Each block adds its input to itself: the value doubles in size at every block, so the
// text of 22 blocks holds 2^21 operands. The translation should stop and say so.
TEST(OutsidePLCBridge, AValueThatDoublesAtEveryBlockIsReportedNotExpanded) {
  for (const int blocks : {22, 30}) {
    std::string fbd = In(1, "DI_5");
    for (int i = 2; i <= blocks; ++i) fbd += Block(i, "ADD", {{i - 1, ""}, {i - 1, ""}});
    fbd += Out(100, blocks, "DO_9");
    TExternalPLCEditor2 ed("/nowhere", "a.xml", "d.xml", "/bin/sh", nullptr);
    const std::string got = Translate(ed, Project(FbdPou(fbd)));
    EXPECT_LT(got.size(), 100000u) << blocks;
    EXPECT_EQ(ed.Problems().size(), 1u) << blocks << "\n" << Problems(ed);
  }
}

// A variable whose address is no object's up-address (an IEC direct address, an empty
// one) gives no formula line; the translation reports it.
TEST(OutsidePLCBridge, AddressesThatAreNoUpAddressAreReported) {
  const std::string intf =
      "<interface><localVars><variable name=\"DI_5\" address=\"5\"><type><BOOL/></type></variable>"
      "<variable name=\"DO_9\" address=\"9\"><type><BOOL/></type></variable>"
      "<variable name=\"Key\" address=\"%IX0.0\"><type><BOOL/></type></variable>"
      "<variable name=\"Lamp\" address=\"%QX0.1\"><type><BOOL/></type></variable>"
      "<variable name=\"Empty\" address=\"\"><type><BOOL/></type></variable></localVars></interface>";
  struct Case {
    const char* what;
    std::string fbd;
  } cases[] = {
      {"direct address read", In(1, "Key") + Out(2, 1, "DO_9")},
      {"direct address written", In(1, "DI_5") + Out(2, 1, "Lamp")},
      {"empty address", In(1, "Empty") + Out(2, 1, "DO_9")},
  };
  for (const auto& c : cases) {
    TExternalPLCEditor2 ed("/nowhere", "a.xml", "d.xml", "/bin/sh", nullptr);
    EXPECT_EQ(Translate(ed, Project(FbdPou(c.fbd, intf))), "") << c.what;
    EXPECT_EQ(ed.Problems().size(), 1u) << c.what;
  }
}

// A negation circle or an edge on an input or output changes the value; the formula
// must compute it (not(...)) or the element must be reported, never dropped silently.
TEST(OutsidePLCBridge, NegationsAndEdgesAreNotDropped) {
  const std::string negated = " negated=\"true\"";
  struct Case {
    const char* what;
    std::string fbd;
    std::string plain;  // what the network gives without its negation or edge
    std::string want;   // what it gives (empty: reported)
  } cases[] = {
      {"negated block input", In(1, "DI_5") + In(2, "DI_6") + Block(3, "AND", {{1, ""}, {2, negated}}) + Out(4, 3, "DO_9"),
       "@5and@6==@9\r\n", "@5andnot(@6)==@9\r\n"},
      {"negated block output",
       In(1, "DI_5") + In(2, "DI_6") + Block(3, "AND", {{1, ""}, {2, ""}}, negated) + Out(4, 3, "DO_9"),
       "@5and@6==@9\r\n", "not(@5and@6)==@9\r\n"},
      {"negated output variable", In(1, "DI_5") + Out(4, 1, "DO_9", negated), "@5==@9\r\n", "not(@5)==@9\r\n"},
      {"negated input variable", In(1, "DI_5", negated) + Out(4, 1, "DO_9"), "@5==@9\r\n", "not(@5)==@9\r\n"},
      {"negated single input", In(1, "AI_7") + Block(3, "SQRT", {{1, negated}}) + Out(4, 3, "DO_9"),
       "sqrt(@7)==@9\r\n", "sqrt(not(@7))==@9\r\n"},
      {"not negated", In(1, "DI_5", " negated=\"false\"") + Out(4, 1, "DO_9"), "", "@5==@9\r\n"},
      {"rising edge", In(1, "DI_5") + In(2, "DI_6") + Block(3, "AND", {{1, ""}, {2, " edge=\"rising\""}}) + Out(4, 3, "DO_9"),
       "@5and@6==@9\r\n", ""},
      {"falling edge on an input variable", In(1, "DI_5", " edge=\"falling\"") + Out(4, 1, "DO_9"), "@5==@9\r\n", ""},
      {"set store on an output", In(1, "DI_5") + Out(4, 1, "DO_9", " storage=\"set\""), "@5==@9\r\n", ""},
  };
  for (const auto& c : cases) {
    TExternalPLCEditor2 ed("/nowhere", "a.xml", "d.xml", "/bin/sh", nullptr);
    const std::string got = Translate(ed, Project(FbdPou(c.fbd)));
    EXPECT_NE(got, c.plain) << c.what;
    EXPECT_EQ(got, c.want) << c.what;
    EXPECT_EQ(ed.Problems().size(), c.want.empty() ? 1u : 0u) << c.what << "\n" << Problems(ed);
  }
}

// A project that names the PLCopen namespace with a prefix is the same project.
TEST(OutsidePLCBridge, AnFBDBodyWithANamespacePrefixIsTranslated) {
  const std::string pou =
      "<p:pou name=\"F\" pouType=\"program\"><p:interface><p:localVars>"
      "<p:variable name=\"DI_5\" address=\"5\"><p:type><p:BOOL/></p:type></p:variable>"
      "<p:variable name=\"DO_9\" address=\"9\"><p:type><p:BOOL/></p:type></p:variable>"
      "</p:localVars></p:interface><p:body><p:FBD>"
      "<p:inVariable localId=\"1\"><p:position x=\"0\" y=\"0\"/><p:connectionPointOut/>"
      "<p:expression>DI_5</p:expression></p:inVariable>"
      "<p:outVariable localId=\"2\"><p:position x=\"0\" y=\"0\"/><p:connectionPointIn>"
      "<p:connection refLocalId=\"1\"/></p:connectionPointIn><p:expression>DO_9</p:expression></p:outVariable>"
      "</p:FBD></p:body></p:pou>";
  TExternalPLCEditor2 ed("/nowhere", "a.xml", "d.xml", "/bin/sh", nullptr);
  EXPECT_EQ(Translate(ed, Project(pou, "p")), "@5==@9\r\n") << Problems(ed);
}

// A device whose formulas are judged by the binary steps (dialect B) gets lines that
// judge takes, or the block is reported; so does a device whose formulas are judged by
// their tree.
TEST(OutsidePLCBridge, TranslatedLinesAreTakenByTheBinaryJudge) {
  const struct {
    const char* product;
    bool xml;
    const char* dialect;
  } judges[] = {{"QB5", false, "B"}, {"VU6e", true, "C"}};
  for (const auto& j : judges) {
    auto doc = test::MakeDoc(j.product);
    ASSERT_EQ(doc->product()->bsetupGroup_XML(), j.xml) << j.product;
    for (const char* type : {"GT", "GE", "LT", "LE", "EQ", "NE", "AND", "OR", "XOR", "ADD", "SUB", "MUL", "DIV", "MOD"}) {
      TExternalPLCEditor2 ed("/nowhere", "a.xml", "d.xml", "/bin/sh", doc.get());
      const std::string got = Translate(
          ed, Project(FbdPou(In(1, "AI_7") + In(2, "DI_5") + Block(3, type, {{1, ""}, {2, ""}}) + Out(4, 3, "DO_9"))));
      if (got.empty()) {
        EXPECT_FALSE(ed.Problems().empty()) << j.product << " " << type;
        continue;
      }
      TFrmParser parser;
      parser.SetJudgeAndDialect(j.xml, j.dialect);
      parser.Setfrm(got.substr(0, got.rfind("==")));
      EXPECT_TRUE(parser.OK()) << j.product << " " << type << ": " << got << parser.errText();
    }
  }
}

// A literal in the network is a number, not the object at that address.
TEST(OutsidePLCBridge, ALiteralIsNoAddress) {
  TExternalPLCEditor2 ed("/nowhere", "a.xml", "d.xml", "/bin/sh", nullptr);
  const std::string got = Translate(ed, Project(FbdPou(In(1, "AI_7") + In(2, "10") + Block(3, "GT", {{1, ""}, {2, ""}}) +
                                                       Out(4, 3, "DO_9"))));
  EXPECT_EQ(got.find("@10"), std::string::npos) << got;
}

// The user's own variable whose address happens to be digits at the end of its name.
TEST(OutsidePLCBridge, AUsersVariableWithANumericAddressStays) {
  Folder dir("numeric");
  auto doc = DocWith({{0, 5}});
  dir.write("a.xml", Project("<pou name=\"F\" pouType=\"program\"><interface><localVars>"
                             "<variable name=\"Limit_100\" address=\"100\"><type><INT/></type></variable>"
                             "</localVars></interface><body><FBD/></body></pou>"));
  TExternalPLCEditor2 ed(dir.path.string(), "a.xml", "d.xml", "/bin/sh", doc.get());
  ed.OpenXML();
  EXPECT_NE(test::ReadFile(dir.path / "a.xml").find("Limit_100"), std::string::npos);
}

// Opening the project again and again, with no object to add, leaves one interface.
TEST(OutsidePLCBridge, OpeningAgainAddsNoEmptyVariableLists) {
  Folder dir("again");
  dir.write("a.xml", Project("<pou name=\"F\" pouType=\"program\"><body><FBD/></body></pou>"));
  TExternalPLCEditor2 ed(dir.path.string(), "a.xml", "d.xml", "/bin/sh", nullptr);
  ed.OpenXML();
  const std::string once = test::ReadFile(dir.path / "a.xml");
  ed.OpenXML();
  ed.OpenXML();
  EXPECT_EQ(test::ReadFile(dir.path / "a.xml"), once);
}

// Exec finds an interpreter given by name on PATH; exists must say the same.
TEST(OutsidePLCBridge, AnInterpreterNamedOnThePathExists) {
  TExternalPLCEditor2 ed("/nowhere", "a.xml", "d.xml", "sh", nullptr);
  EXPECT_TRUE(ed.exists());
  const struct {
    const char* interpreter;
    bool exists;
  } cases[] = {{"/bin/sh", true}, {"no-such-interpreter-here", false}, {"", false}, {"/bin", false},
               {"/nowhere/sh", false}};
  for (const auto& c : cases) {
    TExternalPLCEditor2 other("/nowhere", "a.xml", "d.xml", c.interpreter, nullptr);
    EXPECT_EQ(other.exists(), c.exists) << c.interpreter;
  }
}

// An output whose connection names its source by no number is reported, as such a localId is.
TEST(OutsidePLCBridge, AnOutputConnectedByNoNumberIsReported) {
  const std::string out =
      "<outVariable localId=\"4\"><position x=\"0\" y=\"0\"/><connectionPointIn><connection refLocalId=\"x1\"/>"
      "</connectionPointIn><expression>DO_9</expression></outVariable>";
  TExternalPLCEditor2 ed("/nowhere", "a.xml", "d.xml", "/bin/sh", nullptr);
  const std::string got = Translate(ed, Project(FbdPou(In(1, "DI_5") + out)));
  EXPECT_EQ(ed.Problems().size(), 1u) << got;
}

// A comparison over three inputs holds when each pair in order holds: GT(a, b, c) is a > b and b > c.
TEST(OutsidePLCBridge, AComparisonOverThreeInputsIsAChainOfPairs) {
  const std::pair<const char*, std::string> ops[] = {{"GT", ">"}, {"GE", ">="}, {"EQ", "="}, {"LE", "<="}, {"LT", "<"}};
  for (const auto& [type, op] : ops) {
    TExternalPLCEditor2 ed("/nowhere", "a.xml", "d.xml", "/bin/sh", nullptr);
    const std::string got = Translate(
        ed, Project(FbdPou(In(1, "DI_5") + In(2, "DI_6") + In(3, "AI_7") +
                           Block(4, type, {{1, ""}, {2, ""}, {3, ""}}) + Out(5, 4, "DO_9"))));
    if (got.empty()) {
      EXPECT_FALSE(ed.Problems().empty()) << type;
    } else {
      EXPECT_EQ(got, "(@5" + op + "@6)and(@6" + op + "@7)==@9\r\n") << type;
    }
  }
}

// A chain of 600 NOT blocks nests deeper than the formula parser reads: it is reported,
// not given as a line the parser refuses.
TEST(OutsidePLCBridge, AChainDeeperThanTheParserReadsIsReported) {
  std::string fbd = In(1, "DI_5");
  for (int i = 2; i <= 601; ++i) fbd += Block(i, "NOT", {{i - 1, ""}});
  fbd += Out(1000, 601, "DO_9");
  TExternalPLCEditor2 ed("/nowhere", "a.xml", "d.xml", "/bin/sh", nullptr);
  const std::string got = Translate(ed, Project(FbdPou(fbd)));
  if (got.empty()) {
    EXPECT_EQ(ed.Problems().size(), 1u);
  } else {
    TFrmParser parser;
    parser.Setfrm(got.substr(0, got.rfind("==")));
    EXPECT_TRUE(parser.OK()) << parser.errText();
  }
}

// A user's own function whose name holds "_TO_" is no type conversion: it is reported, not passed through.
TEST(OutsidePLCBridge, AUsersFunctionNamedWithToIsNoConversion) {
  const std::string user =
      "<pou name=\"RAW_TO_PERCENT\" pouType=\"function\"><interface><returnType><INT/></returnType>"
      "<inputVars><variable name=\"RAW\"><type><INT/></type></variable></inputVars></interface>"
      "<body><ST><xhtml:p xmlns:xhtml=\"http://www.w3.org/1999/xhtml\">RAW_TO_PERCENT := RAW / 40;</xhtml:p></ST>"
      "</body></pou>";
  TExternalPLCEditor2 ed("/nowhere", "a.xml", "d.xml", "/bin/sh", nullptr);
  const std::string got =
      Translate(ed, Project(FbdPou(In(1, "AI_7") + Block(2, "RAW_TO_PERCENT", {{1, ""}}) + Out(3, 2, "DO_9")) + user));
  EXPECT_EQ(got, "");
  EXPECT_EQ(ed.Problems().size(), 1u);
}

}  // namespace
}  // namespace gw
