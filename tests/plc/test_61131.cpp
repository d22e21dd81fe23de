/*
 * Tests the bridge to an external editor for PLCopen TC6 projects and the translation of its
 * function block networks into formula lines. The first group writes projects into scratch
 * folders, lets the bridge add the configuration's objects to each POU as local variables, and
 * checks the saved XML, partly with the xmllint tool. The second group builds small networks as
 * XML text, translates them, and compares the lines and the number of reported problems. The lines
 * also go through the formula parser, because the tree judge and the binary judge take different
 * forms of the same comparison.
 */
#include "setup_61131.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../model/setup_data_fixture.h"
#include "gw_test_support.h"
#include "gw_text.h"
#include "plc_temp_dir.h"
#include "setup_frm.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using namespace tc6;

// The path ends in a slash because file names are appended to it directly.
const std::string kShared = std::string(GW_THIRD_PARTY_DATA) + "/plcopen/";

using TempDir = test::PlcTempDir;

// Head and tail make the smallest frame around POU text that still passes the schema check, which
// is why the empty scaling and type elements are there.
const char* const kProjectHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<project xmlns=\"http://www.plcopen.org/xml/tc6_0201\">\n"
    "<fileHeader companyName=\"Kalvex\" productName=\"Kalvex\" productVersion=\"1\" "
    "creationDateTime=\"2010-07-22T09:11:41\"/>\n"
    "<contentHeader name=\"PLC\" modificationDateTime=\"2010-07-22T09:11:41\"><coordinateInfo>"
    "<fbd><scaling x=\"0\" y=\"0\"/></fbd><ld><scaling x=\"0\" y=\"0\"/></ld><sfc><scaling x=\"0\" y=\"0\"/></sfc>"
    "</coordinateInfo></contentHeader>\n"
    "<types><dataTypes/><pous>\n";
const char* const kProjectTail = "</pous></types><instances><configurations/></instances></project>\n";

// pous is text of whole pou elements. An empty string gives a project without POUs, which the
// failure test uses.
std::string Project(const std::string& pous) { return kProjectHead + pous + kProjectTail; }

// The configuration: DI 1201, AI 7, ST 44, DO 9, an object without up-address, the
// same DI address twice, and a formula at 300.
std::unique_ptr<TGWSetupData> Doc() {
  auto doc = test::MakeDoc("VU6e");
  Port* p = test::AddPort(*doc, 0);
  Device* d = test::AddDevice(*doc, p);
  // The order of the rows is the order of the variables expected later. The row with address 0
  // must give no variable, and the second 1201 must get a name of its own, DI_1201_2.
  const struct {
    std::uint8_t type;
    std::uint32_t addr;
  } objs[] = {{0, 1201}, {1, 7}, {4, 44}, {100, 9}, {0, 0}, {0, 1201}};
  for (const auto& o : objs) {
    Objekt* x = doc->AddObjectsPS(d, nullptr, -1, 1);
    x->SetobjectType(o.type);
    x->SetobjectAddrUp(o.addr);
  }
  ObjektFrm* f = test::AddFormula(*doc, "@7+1");
  f->SetobjectAddrUp(300);
  return doc;
}

// The object variables the document above gives, in order: name, address, type.
std::string VariablesOf(const IXMLVarList& vl) {
  // A variable without address prints "-" and one without type prints "none", so a lost attribute
  // shows up in the comparison. Each entry ends in a blank, so the expected strings do too. The
  // name is read without a check, so each variable in the list needs one.
  std::string s;
  IXMLVarListPlain_variableList vars = vl.variable();
  for (std::int32_t i = 0; i < vars.Count(); ++i) {
    const TXMLNode v = vars[i];
    pugi::xml_node type = v.Node().child("type").first_child();
    s += *v.GetAttribute("name") + "@" + v.GetAttribute("address").value_or("-") + ":" +
         (type ? type.name() : "none") + " ";
  }
  return s;
}

// Text and comments between the elements are skipped, so the result does not depend on how the
// file is indented.
std::string FirstElement(const TXMLNode& n) {
  for (pugi::xml_node c = n.Node().first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) return c.name();
  return "-";
}

// Names the direct children in document order, each followed by a blank. The order matters to the
// callers, because the schema prescribes one.
std::string ElementNames(pugi::xml_node n) {
  std::string s;
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) s += std::string(c.name()) + " ";
  return s;
}

// Exit code 0 means the file is valid. If the tool cannot be started, messages says so, which
// keeps a tool problem apart from an invalid project.
int Xmllint(const std::string& file, std::string& messages) {
  auto run = test::RunTool({"xmllint", "--noout", "--schema", kShared + "tc6_xml_v201.xsd", file}, true);
  messages = run.started ? run.output : "cannot start xmllint";
  return run.exitCode;
}

// P1 sets traps for the bridge: its input DO_9 has the name of an object, so the object's variable
// must become DO_9_2, and AI_5 at address 5 looks like a variable of the bridge although the
// document has no such object, so it must go, while "mine" stays. P2 has no interface, so one must
// be created, and its documentation holds non-ASCII letters for the encoding check.
const char* const kPouWithOwnInterface =
    "<pou name=\"P1\" pouType=\"function\"><interface><returnType><INT/></returnType>"
    "<inputVars><variable name=\"IN1\"><type><INT/></type></variable>"
    "<variable name=\"DO_9\"><type><BOOL/></type></variable></inputVars>"
    "<outputVars><variable name=\"OUT1\"><type><BOOL/></type></variable></outputVars>"
    "<localVars><variable name=\"mine\"><type><INT/></type></variable>"
    "<variable name=\"AI_5\" address=\"5\"><type><INT/></type></variable></localVars>"
    "</interface><body><ST><xhtml:p xmlns:xhtml=\"http://www.w3.org/1999/xhtml\">P1 := IN1;</xhtml:p></ST></body></pou>\n"
    "<pou name=\"P2\" pouType=\"program\"><body><FBD/></body>"
    "<documentation><xhtml:p xmlns:xhtml=\"http://www.w3.org/1999/xhtml\">Pumpe Größe</xhtml:p></documentation></pou>\n";

TEST(PLCEditorBridge, OpenXMLPutsTheObjectsFirstAndKeepsTheUsersInterface) {
  TempDir dir("open");
  auto doc = Doc();
  dir.write("active.xml", Project(kPouWithOwnInterface));
  TExternalPLCEditor2 ed(dir.path.string(), "active.xml", "default.xml", "/bin/sh", doc.get());
  ed.OpenXML();
  ed.OpenXML();  // a second opening replaces the object variables, adds none
  ASSERT_TRUE(ed.plcXML);
  IXMLProject_types_pous pous = ed.plcXML.types().pous();
  ASSERT_EQ(pous.Count(), 2);
  // Unique names (DO_9 is the user's input, DI_1201 is there twice), a type for every
  // kind, none for an object without up-address, the formula last.
  // The device's status object comes first; a new formula is of the type DI.
  const std::string objects[] = {
      "DI_65001@65001:BOOL DI_1201@1201:BOOL AI_7@7:INT ST_44@44:INT DO_9_2@9:BOOL DI_1201_2@1201:BOOL "
      "DI_300@300:BOOL ",
      "DI_65001@65001:BOOL DI_1201@1201:BOOL AI_7@7:INT ST_44@44:INT DO_9@9:BOOL DI_1201_2@1201:BOOL "
      "DI_300@300:BOOL "};
  // The expected lists differ in one name only: DO_9 is taken in P1 but free in P2, so names are
  // made unique for each POU separately.
  for (std::int32_t i = 0; i < 2; ++i) {
    IXMLProject_types_pous_pou_interface intf = pous[i].interface();
    EXPECT_EQ(FirstElement(pous[i]), "interface");
    ASSERT_GE(intf.localVars().Count(), 1);
    EXPECT_EQ(VariablesOf(intf.localVars()[0]), objects[i]) << i;
  }
  // The user's return type, inputs, outputs and own local variables stay.
  EXPECT_EQ(ElementNames(pous[0].interface().Node()), "returnType localVars inputVars outputVars localVars ");
  // The bridge puts its own list right behind the return type and leaves the user's lists in their
  // order. The user's local variables are therefore the second localVars list, index 1.
  EXPECT_EQ(VariablesOf(pous[0].interface().inputVars()[0]), "IN1@-:INT DO_9@-:BOOL ");
  EXPECT_EQ(VariablesOf(pous[0].interface().localVars()[1]), "mine@-:INT ");
  EXPECT_EQ(ElementNames(pous[1].Node()), "interface body documentation ");

  // Saved as UTF-8 with its declaration and CRLF, and valid against the schema.
  const std::string saved = test::ReadFile(ed.ActiveFile());
  EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<project", 0), 0u) << saved.substr(0, 80);
  // The first line feed must follow a carriage return directly. Without any line end the two sides
  // would be npos and 0, so the check fails then as well.
  EXPECT_EQ(saved.find("\n"), saved.find("\r\n") + 1);
  // The literal is split before the "e", because a hex escape takes as many hex digits as follow
  // it and would swallow that letter.
  EXPECT_NE(saved.find("Pumpe Gr\xC3\xB6\xC3\x9F" "e"), std::string::npos);  // UTF-8, as declared
  {
    // A tool that is not installed fails the test instead of skipping the schema check unnoticed.
    ASSERT_TRUE(test::ToolOnPath("xmllint")) << "xmllint (libxml2-utils, scripts/deps) checks the saved project";
    std::string messages;
    EXPECT_EQ(Xmllint(ed.ActiveFile(), messages), 0) << messages;
  }
}

TEST(PLCEditorBridge, OnlyTheVariablesTheBridgeWroteAreReplaced) {
  TempDir dir("own");
  // A smaller document than Doc(): one DI at address 5 next to the device's status object, so the
  // bridge's list has just two entries.
  auto doc = test::MakeDoc("VU6e");
  Device* d = test::AddDevice(*doc, test::AddPort(*doc, 0));
  Objekt* di = doc->AddObjectsPS(d, nullptr, -1, 1);
  di->SetobjectType(0);
  di->SetobjectAddrUp(5);
  // The mark is written out in full here. If the bridge stopped recognising this form, "Pump"
  // would stay in the user's list and the comparison below would fail.
  const std::string mark =
      "<addData><data name=\"urn:vanko-gw:configurator:object-variable\" handleUnknown=\"preserve\">"
      "<gw:objectVariable xmlns:gw=\"urn:vanko-gw:configurator\"/></data></addData>";
  // extra goes behind the type, where the schema expects addData.
  auto var = [](const std::string& name, const std::string& addr, const std::string& extra = "") {
    return "<variable name=\"" + name + "\" address=\"" + addr + "\"><type><INT/></type>" + extra + "</variable>";
  };
  // Kept: the user's own (a name ending in its address, an IEC address, a name like an
  // object's with another address). Replaced: what the bridge marked, and the object
  // names with their addresses that earlier versions wrote without mark.
  dir.write("active.xml",
            Project("<pou name=\"F\" pouType=\"program\"><interface><localVars>" + var("Limit_100", "100") +
                    var("DI_5", "5") + var("Tank_5", "5") + var("Key", "%IX0.0") + var("Pump", "9", mark) +
                    var("DO_FN_7_2", "7") + var("AI_8", "9") + "</localVars></interface><body><FBD/></body></pou>"));
  TExternalPLCEditor2 ed(dir.path.string(), "active.xml", "default.xml", "/bin/sh", doc.get());
  // The first round meets the variables prepared above, the second those the bridge wrote in the
  // first. Both must end with the same lists, or variables would pile up with each opening.
  for (int round = 0; round < 2; ++round) {
    ed.OpenXML();
    IXMLProject_types_pous_pou_interface_localVarsList lists = ed.plcXML.types().pous()[0].interface().localVars();
    ASSERT_EQ(lists.Count(), 2) << round;
    EXPECT_EQ(VariablesOf(lists[0]), "DI_65001@65001:BOOL DI_5@5:BOOL ") << round;
    // DO_FN_7_2 at address 7 is an object name with its address and a suffix, so it is gone. AI_8
    // stays because its address is 9, not 8.
    EXPECT_EQ(VariablesOf(lists[1]), "Limit_100@100:INT Tank_5@5:INT Key@%IX0.0:INT AI_8@9:INT ") << round;
    // The bridge's own carry the mark.
    EXPECT_NE(lists[0].Node().first_child().child("addData").child("data").attribute("name").value(),
              std::string()) << round;
  }
  std::string messages;
  EXPECT_EQ(Xmllint(ed.ActiveFile(), messages), 0) << messages;
}

TEST(PLCEditorBridge, ThirdPartyProjectsStayValidWithTheObjects) {
  ASSERT_TRUE(test::ToolOnPath("xmllint")) << "xmllint (libxml2-utils, scripts/deps) checks the saved project";
  auto doc = Doc();
  for (const char* name : {"first_steps.plc.xml", "csv_read.plc.xml", "iec61131_lang_test.plc.xml"}) {
    TempDir dir("third");
    fs::copy_file(kShared + name, dir.path / "active.xml");
    std::string messages;
    // The sample is checked before the bridge touches it, so that an error found afterwards comes
    // from what the bridge added.
    ASSERT_EQ(Xmllint((dir.path / "active.xml").string(), messages), 0) << name << "\n" << messages;
    TExternalPLCEditor2 ed(dir.path.string(), "active.xml", "default.xml", "/bin/sh", doc.get());
    ed.OpenXML();
    EXPECT_EQ(Xmllint(ed.ActiveFile(), messages), 0) << name << "\n" << messages;
    IXMLProject_types_pous pous = ed.plcXML.types().pous();
    // Each POU gets 7 variables: the status object, the five objects with an up-address (1201, 7,
    // 44, 9 and 1201 again) and the formula.
    for (std::int32_t i = 0; i < pous.Count(); ++i)
      EXPECT_EQ(pous[i].interface().localVars()[0].variable().Count(), 7) << name << " " << pous[i].name();
  }
}

// The fake editor: the interpreter is sh, the editor script records its arguments and
// adds a POU to the project, as a user would.
const char* const kFakeEditor =
    "printf '%s\\n' \"$0\" \"$@\" > \"$(dirname \"$1\")/args.txt\"\n"
    "sed -i 's|</pous>|<pou name=\"Added\" pouType=\"program\"><body><FBD/></body></pou></pous>|' \"$1\"\n";

TEST(PLCEditorBridge, TheEditorRunsOnTheActiveProject) {
  TempDir dir("editor dir");  // a blank in the path: no shell parses the command
  auto doc = Doc();
  dir.write("plcEditor/plcopeneditor/plcopeneditor.py", kFakeEditor);
  // There is no active.xml yet, so OpenDefault has to start the project from this file before
  // OpenXML adds the variables.
  dir.write("default.xml", Project("<pou name=\"P\" pouType=\"program\"><body><FBD/></body></pou>"));
  TExternalPLCEditor2 ed(dir.path.string(), "active.xml", "default.xml", "/bin/sh", doc.get());
  EXPECT_TRUE(ed.exists());
  EXPECT_EQ(ed.fileName(), (std::vector<std::string>{"/bin/sh", (dir.path / "plcEditor/plcopeneditor/plcopeneditor.py").string(),
                                                     (dir.path / "active.xml").string()}));
  ed.OpenDefault();
  // The editor works on the file on disk, so the variables must be saved there before it starts.
  ed.OpenXML();
  int closed = 0;
  // The handler is set before the start, so that even an editor that ends at once is counted.
  ed.SetonAppClose([&](TExternalApp0*) { ++closed; });
  ASSERT_EQ(ed.Exec(), 0) << ed.StartError();
  // Exec returns once the editor is started and Poll notices its end. The loop waits at most 500
  // times 10 ms, about five seconds, so an editor that hangs fails the checks below instead of
  // blocking the run.
  for (int i = 0; i < 500 && ed.Watching(); ++i) {
    ed.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(ed.ExitCode(), 0);
  // The script writes one argument per line. The folder name has a blank in it, so a command split
  // at blanks would give more than these two lines.
  EXPECT_EQ(test::ReadFile(dir.path / "args.txt"),
            (dir.path / "plcEditor/plcopeneditor/plcopeneditor.py").string() + "\n" + (dir.path / "active.xml").string() + "\n");
  // What the editor saved comes back, with fresh object variables in every POU.
  ed.OpenXML();
  IXMLProject_types_pous pous = ed.plcXML.types().pous();
  ASSERT_EQ(pous.Count(), 2);
  EXPECT_EQ(pous[1].name(), "Added");
  EXPECT_EQ(pous[1].interface().localVars()[0].variable().Count(), 7);
  // The text the configuration keeps loads again.
  TExternalPLCEditor2 again(dir.path.string(), "other.xml", "none.xml", "/bin/sh", nullptr);
  again.Load(std::vector<std::string>{ed.ProjectText()});
  EXPECT_EQ(again.plcXML.types().pous().Count(), 2);

  TExternalPLCEditor2 missing(dir.path.string(), "active.xml", "default.xml", (dir.path / "no-python").string(), nullptr);
  EXPECT_FALSE(missing.exists());
  // A folder as interpreter must be refused too: that the path exists is not enough.
  TExternalPLCEditor2 notProgram(dir.path.string(), "active.xml", "default.xml", dir.path.string(), nullptr);
  EXPECT_FALSE(notProgram.exists());
}

TEST(PLCEditorBridge, FailuresAreReportedAndKeepTheProject) {
  TempDir dir("fail");
  // The folder "sub" is not created at first, so that the first save of a loaded project has to
  // fail.
  TExternalPLCEditor2 ed(dir.path.string(), "sub/active.xml", "default.xml", "/bin/sh", nullptr);
  // No project, no default file: nothing to save, nothing happens.
  EXPECT_NE(test::ErrorOf([&] { ed.Save(); }).find("no project is loaded"), std::string::npos);
  ed.OpenDefault();
  EXPECT_FALSE(ed.plcXML);
  EXPECT_FALSE(fs::exists(ed.ActiveFile()));
  ed.Load(Project(""));
  // The active file's folder does not exist: the save says so.
  EXPECT_NE(test::ErrorOf([&] { ed.Save(); }).find(ed.ActiveFile()), std::string::npos);
  fs::create_directories(dir.path / "sub");
  dir.write("sub/active.xml", "<other/>");
  // The file is well-formed XML but its root is not a project. The next call covers text that does
  // not even parse.
  EXPECT_NE(test::ErrorOf([&] { ed.OpenXML(); }), "");
  EXPECT_NE(test::ErrorOf([&] { ed.Load("<project"); }), "");
  ASSERT_TRUE(ed.plcXML);  // the loaded project stays
  // A count of 0 belongs to the project without POUs loaded above, so neither failed load replaced
  // it.
  EXPECT_EQ(ed.plcXML.types().pous().Count(), 0);
  // The failed opening must not write either: the foreign file is still there, until the explicit
  // save below replaces it.
  EXPECT_EQ(test::ReadFile(dir.path / "sub/active.xml"), "<other/>");
  ed.Save();
  EXPECT_NE(test::ReadFile(dir.path / "sub/active.xml").find("<project"), std::string::npos);
}

// ---- FBD to formula ----------------------------------------------------------------

std::string In(int id, const std::string& expr) {
  // expr goes into the XML as it is, so it must not hold characters that XML reserves. No
  // connection is named here: a block or output refers to this element by its localId.
  return "<inVariable localId=\"" + std::to_string(id) +
         "\"><position x=\"0\" y=\"0\"/><connectionPointOut/><expression>" + expr + "</expression></inVariable>";
}
// A negative ref makes a pin with nothing connected to it; otherwise ref is the localId of the
// element that feeds the pin.
std::string Conn(int ref) {
  return ref < 0 ? "<connectionPointIn/>"
                 : "<connectionPointIn><connection refLocalId=\"" + std::to_string(ref) + "\"/></connectionPointIn>";
}
std::string Out(int id, int ref, const std::string& expr) {
  return "<outVariable localId=\"" + std::to_string(id) + "\"><position x=\"0\" y=\"0\"/>" + Conn(ref) +
         "<expression>" + expr + "</expression></outVariable>";
}
// refs gives the feeding localIds in the order of the inputs, named IN1, IN2 and so on. The order
// counts for operators such as GT and MOD. An entry of -1 leaves an input open, and an empty list
// gives a block without inputs.
std::string Block(int id, const std::string& type, const std::vector<int>& refs) {
  std::string s = "<block localId=\"" + std::to_string(id) + "\" typeName=\"" + type +
                  "\"><position x=\"0\" y=\"0\"/><inputVariables>";
  for (std::size_t i = 0; i < refs.size(); ++i)
    s += "<variable formalParameter=\"IN" + std::to_string(i + 1) + "\">" + Conn(refs[i]) + "</variable>";
  return s + "</inputVariables><inOutVariables/><outputVariables><variable formalParameter=\"OUT\">"
             "<connectionPointOut/></variable></outputVariables></block>";
}

// X_1_Y has address 11 although its name holds a 1, so a translation that takes the number from
// the name instead of the table gives a wrong line.
const char* const kTable =
    "<interface><localVars><variable name=\"DI_5\" address=\"5\"><type><BOOL/></type></variable>"
    "<variable name=\"AI_7\" address=\"7\"><type><INT/></type></variable>"
    "<variable name=\"DO_9\" address=\"9\"><type><BOOL/></type></variable>"
    "<variable name=\"X_1_Y\" address=\"11\"><type><INT/></type></variable></localVars></interface>";

// The project variable ends with this function, so the returned POU has to keep its document alive
// by itself.
IXMLProject_types_pous_pou Pou(const std::string& fbd, const std::string& intf = kTable) {
  IXMLProject p =
      LoadTC6ProjectFromText(Project("<pou name=\"F\" pouType=\"program\">" + intf + "<body><FBD>" + fbd +
                                     "</FBD></body></pou>"));
  return p.types().pous()[0];
}

std::string Lines(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& l : v) s += l + "\n";
  return s;
}

// Every line is an expression the formula parser takes, assigned to an address; judged
// by the tree (dialect C) or by the binary steps (dialect B).
void ExpectFormulaLines(const std::string& text, const std::string& where, bool binary = false) {
  // The text ends in a line break, so the last piece is empty and skipped. An empty text passes
  // without any check; whether it should be empty is for the caller to compare.
  for (const std::string& line : SplitString(text, "\r\n")) {
    if (line.empty()) continue;
    // The last "==" separates the expression from its target. The target must be "@" followed by
    // digits alone, with at least one digit.
    const auto eq = line.rfind("==");
    ASSERT_NE(eq, std::string::npos) << where << ": " << line;
    const std::string target = line.substr(eq + 2);
    EXPECT_TRUE(target.size() > 1 && target[0] == '@' && target.find_first_not_of("0123456789", 1) == std::string::npos)
        << where << ": " << line;
    // A new parser for each line keeps an error in one line from touching the next. Judge and
    // dialect are set before the formula is handed over, and only the part left of "==" is parsed.
    TFrmParser p;
    p.SetJudgeAndDialect(!binary, binary ? "B" : "C");
    p.Setfrm(line.substr(0, eq));
    EXPECT_TRUE(p.OK()) << where << (binary ? " (binary judge)" : "") << ": " << line << ": " << p.errText();
  }
}

// The text without the one occurrence of part.
std::string Without(std::string text, const std::string& part) {
  // If part is not in the text, the test fails but goes on with the text unchanged, so the erase
  // is never called with npos.
  const auto at = text.find(part);
  EXPECT_NE(at, std::string::npos) << part;
  if (at != std::string::npos) text.erase(at, part.size());
  return text;
}

// The basic network: operands 1 and 2 feed block 3, which feeds output 4. @5 and @7 come from DI_5
// and AI_7, giving "@5>@7==@9".
const std::string kGT = In(1, "DI_5") + In(2, "AI_7") + Block(3, "GT", {1, 2}) + Out(4, 3, "DO_9");

TEST(FBDToFormula, NetworksGiveTheirFormulaLines) {
  // A result that no output takes is assigned to @0, and each part that cannot be translated adds
  // one problem while the rest still gives its lines. In "removed block", output 4 refers to the
  // absent block 3 and is reported, input 2 is left over and gives "@7==@0", and the added output
  // 8 gives "@5==@7".
  struct Case {
    const char* what;
    std::string fbd;
    std::string lines;
    std::size_t problems;
  } cases[] = {
      {"comparison", kGT, "@5>@7==@9\r\n", 0},
      {"ids of 256 and more", In(300, "DI_5") + In(301, "AI_7") + Block(302, "GT", {300, 301}) + Out(303, 302, "DO_9"),
       "@5>@7==@9\r\n", 0},
      {"function", In(1, "DI_5") + Block(3, "NOT", {1}) + Out(4, 3, "DO_9"), "not(@5)==@9\r\n", 0},
      {"function in lower case", In(1, "DI_5") + Block(3, "not", {1}) + Out(4, 3, "DO_9"), "not(@5)==@9\r\n", 0},
      {"conversion in lower case", In(1, "DI_5") + Block(3, "bool_to_int", {1}) + Out(4, 3, "DO_9"), "@5==@9\r\n", 0},
      {"single-input operator", In(1, "DI_5") + Block(3, "ADD", {1}) + Out(4, 3, "DO_9"), "@5+(1)==@9\r\n", 0},
      {"nested blocks", In(1, "DI_5") + In(2, "AI_7") + Block(3, "ADD", {1, 2}) + Block(5, "MUL", {3, 2}) +
                            Out(4, 5, "DO_9"),
       "(@5+@7)*@7==@9\r\n", 0},
      {"remainder, not power", In(1, "DI_5") + In(2, "AI_7") + Block(3, "MOD", {1, 2}) + Out(4, 3, "DO_9"),
       "@5%@7==@9\r\n", 0},
      {"not equal", In(1, "DI_5") + In(2, "AI_7") + Block(3, "NE", {1, 2}) + Out(4, 3, "DO_9"),
       "not(@5=@7)==@9\r\n", 0},
      {"unconnected result", In(1, "DI_5") + In(2, "AI_7") + Block(3, "GT", {1, 2}), "@5>@7==@0\r\n", 0},
      {"unconnected input", In(1, "DI_5"), "@5==@0\r\n", 0},
      {"conversion", In(1, "DI_5") + Block(3, "BOOL_TO_INT", {1}) + Out(4, 3, "DO_9"), "@5==@9\r\n", 0},
      {"output without connection", In(1, "DI_5") + Block(3, "NOT", {1}) + Out(4, -1, "DO_9"), "not(@5)==@0\r\n", 0},
      {"connector and continuation",
       In(1, "DI_5") + "<connector name=\"c\" localId=\"6\">" + Conn(1) + "</connector>" +
           "<continuation name=\"c\" localId=\"7\"><connectionPointOut/></continuation>" + Out(4, 7, "DO_9"),
       "@5==@9\r\n", 0},
      {"operand named like a placeholder", In(1, "X_1_Y") + In(2, "AI_7") + Block(3, "ADD", {1, 2}) + Out(4, 3, "DO_9"),
       "@11+@7==@9\r\n", 0},
      {"address as operand", In(1, "@1201") + Out(4, 1, "@17"), "@1201==@17\r\n", 0},
      // A number is a literal of the network, not the object at that address.
      {"number as operand", In(1, "1201") + Out(4, 1, "@17"), "1201==@17\r\n", 0},
      // What cannot be translated is reported and left out; the rest stays.
      {"removed block", Without(kGT, Block(3, "GT", {1, 2})) + Out(8, 1, "AI_7"), "@7==@0\r\n@5==@7\r\n", 1},
      {"input connected to nothing", Block(3, "NOT", {-1}) + Out(4, 3, "DO_9"), "", 1},
      {"input connected by no number",
       In(1, "DI_5") + StringReplaceAll(Block(3, "NOT", {1}), "refLocalId=\"1\"", "refLocalId=\"a1\"") +
           Out(4, 3, "DO_9"),
       "@5==@0\r\n", 1},
      {"block without formula operator", In(1, "DI_5") + In(2, "AI_7") + Block(3, "SEL", {1, 2, 1}) + Out(4, 3, "DO_9"),
       "", 1},
      {"block without inputs", Block(3, "ADD", {}) + Out(4, 3, "DO_9"), "", 1},
      {"block without inputs, unconnected", In(1, "DI_5") + Block(3, "ADD", {}), "@5==@0\r\n", 1},
      {"unsupported function", In(1, "DI_5") + Block(3, "ABS", {1}) + Out(4, 3, "DO_9"), "", 1},
      {"operand that is no object", In(1, "Reset") + Out(4, 1, "DO_9") + In(5, "AI_7"), "@7==@0\r\n", 1},
      {"loop", Block(3, "ADD", {1, 5}) + In(1, "DI_5") + Block(5, "NOT", {3}) + Out(4, 5, "DO_9"), "", 1},
      {"localId used twice", In(1, "DI_5") + In(1, "AI_7") + Out(4, 1, "DO_9"), "@5==@9\r\n", 1},
      {"localId that is no number", In(1, "DI_5") + "<inVariable localId=\"x1\"><expression>AI_7</expression></inVariable>",
       "@5==@0\r\n", 1},
      {"continuation without connector",
       "<continuation name=\"c\" localId=\"7\"><connectionPointOut/></continuation>" + Out(4, 7, "DO_9"), "", 1},
  };
  // The rows are run a second time for a product without bsetupGroup_XML, whose formulas the
  // binary steps judge.
  auto binaryDoc = test::MakeDoc("QB5");
  ASSERT_FALSE(binaryDoc->product()->bsetupGroup_XML());
  for (const auto& c : cases) {
    TExternalPLCEditor2 ed("/nowhere", "a.xml", "d.xml", "/bin/sh", nullptr);
    const std::string got = ed.getMFormulaFromPOU(Pou(c.fbd));
    EXPECT_EQ(got, c.lines) << c.what;
    EXPECT_EQ(ed.Problems().size(), c.problems) << c.what << "\n" << Lines(ed.Problems());
    // The common prefix lets a user see which problems come from the network.
    for (const auto& p : ed.Problems()) EXPECT_EQ(p.rfind("ERROR: the FBD ", 0), 0u) << p;
    ExpectFormulaLines(got, c.what);
    // The lines hold addresses and operators, so both replacements were made, yet afterwards the
    // switches are off and the variable list is gone: a translation must leave no state behind for
    // the next one.
    EXPECT_FALSE(ed.replaceOperands());
    EXPECT_FALSE(ed.replaceOperators());
    EXPECT_EQ(ed.VarList(), nullptr);
    // For a device whose formulas are judged by the binary steps, the lines are what
    // that judge takes.
    TExternalPLCEditor2 bin("/nowhere", "a.xml", "d.xml", "/bin/sh", binaryDoc.get());
    // The text itself is not compared here, because this judge gets other forms for some
    // comparisons; the next test lists them.
    const std::string binGot = bin.getMFormulaFromPOU(Pou(c.fbd));
    ExpectFormulaLines(binGot, c.what, true);
    for (const auto& p : bin.Problems()) EXPECT_EQ(p.rfind("ERROR: the FBD ", 0), 0u) << p;
  }
}

// The binary judge gets comparisons built from < and > alone: a>=b becomes not(a<b), and a=b
// becomes not((a<b)or(a>b)). The remainder has no such form and is reported.
TEST(FBDToFormula, ComparisonsAndRemaindersAreWrittenForTheDocumentsJudge) {
  auto tree = test::MakeDoc("VU6e");
  auto binary = test::MakeDoc("QB5");
  ASSERT_TRUE(tree->product()->bsetupGroup_XML());
  ASSERT_FALSE(binary->product()->bsetupGroup_XML());
  // A third operand for the rows in which a comparison spans more than two inputs. These are
  // compared pair by pair: GT over 5, 7 and 11 means (@5>@7)and(@7>@11). NE over three is reported
  // for both judges.
  const std::string three = In(1, "DI_5") + In(2, "AI_7") + In(5, "X_1_Y");
  auto net = [](const std::string& type) {
    return In(1, "DI_5") + In(2, "AI_7") + Block(3, type, {1, 2}) + Out(4, 3, "DO_9");
  };
  struct Case {
    const char* what;
    std::string fbd;
    std::string tree, binary;  // lines; empty: reported
  } cases[] = {
      {"GT", net("GT"), "@5>@7==@9\r\n", "@5>@7==@9\r\n"},
      {"LT", net("LT"), "@5<@7==@9\r\n", "@5<@7==@9\r\n"},
      {"GE", net("GE"), "@5>=@7==@9\r\n", "not(@5<@7)==@9\r\n"},
      {"LE", net("LE"), "@5<=@7==@9\r\n", "not(@5>@7)==@9\r\n"},
      {"EQ", net("EQ"), "@5=@7==@9\r\n", "not((@5<@7)or(@5>@7))==@9\r\n"},
      {"NE", net("NE"), "not(@5=@7)==@9\r\n", "(@5<@7)or(@5>@7)==@9\r\n"},
      {"MOD", net("MOD"), "@5%@7==@9\r\n", ""},
      {"GT over three", three + Block(3, "GT", {1, 2, 5}) + Out(4, 3, "DO_9"), "(@5>@7)and(@7>@11)==@9\r\n",
       "(@5>@7)and(@7>@11)==@9\r\n"},
      {"GE over three", three + Block(3, "GE", {1, 2, 5}) + Out(4, 3, "DO_9"), "(@5>=@7)and(@7>=@11)==@9\r\n",
       "(not(@5<@7))and(not(@7<@11))==@9\r\n"},
      {"NE over three", three + Block(3, "NE", {1, 2, 5}) + Out(4, 3, "DO_9"), "", ""},
      {"compared block values", three + Block(3, "ADD", {1, 2}) + Block(6, "EQ", {3, 5}) + Out(4, 6, "DO_9"),
       "(@5+@7)=@11==@9\r\n", "not(((@5+@7)<@11)or((@5+@7)>@11))==@9\r\n"},
  };
  for (const auto& c : cases) {
    for (const bool bin : {false, true}) {
      TExternalPLCEditor2 ed("/nowhere", "a.xml", "d.xml", "/bin/sh", bin ? binary.get() : tree.get());
      const std::string got = ed.getMFormulaFromPOU(Pou(c.fbd));
      const std::string& want = bin ? c.binary : c.tree;
      EXPECT_EQ(got, want) << c.what << (bin ? " binary" : " tree");
      // An empty expected text stands for a network that cannot be translated, so it must come
      // with exactly one problem, and a translated one with none.
      EXPECT_EQ(ed.Problems().size(), want.empty() ? 1u : 0u) << c.what << "\n" << Lines(ed.Problems());
      ExpectFormulaLines(got, c.what, bin);
    }
  }
}

TEST(FBDToFormula, OperandsAreObjectsOrLiterals) {
  // Literals are brought to plain decimal form: 16#FF becomes 255, 1_000 becomes 1000, and -2.5 is
  // written as the subtraction (0-2.5). A name outside the variable table counts as an object only
  // if its prefix is an object kind: ao_12 gives @12, Tank_12 is reported. A target must be a real
  // address, so neither a literal nor @0 is taken.
  struct Case {
    const char* what;
    std::string fbd;
    std::string lines;
    std::size_t problems;
  } cases[] = {
      {"integer", In(1, "10") + Out(4, 1, "DO_9"), "10==@9\r\n", 0},
      {"negative real", In(1, "-2.5") + Out(4, 1, "DO_9"), "(0-2.5)==@9\r\n", 0},
      {"digits grouped", In(1, "1_000") + Out(4, 1, "DO_9"), "1000==@9\r\n", 0},
      {"hexadecimal", In(1, "16#FF") + Out(4, 1, "DO_9"), "255==@9\r\n", 0},
      {"typed", In(1, "INT#10") + Out(4, 1, "DO_9"), "10==@9\r\n", 0},
      {"boolean", In(1, "TRUE") + Out(4, 1, "DO_9"), "1==@9\r\n", 0},
      {"address", In(1, "@12") + Out(4, 1, "DO_9"), "@12==@9\r\n", 0},
      {"object name without variable", In(1, "ao_12") + Out(4, 1, "DO_FN_3"), "@12==@3\r\n", 0},
      {"own name with a number", In(1, "Tank_12") + Out(4, 1, "DO_9"), "", 1},
      {"no number", In(1, "1__0") + Out(4, 1, "DO_9"), "", 1},
      {"user's type prefix", In(1, "MYTYPE#5") + Out(4, 1, "DO_9"), "", 1},
      {"literal as target", In(1, "DI_5") + Out(4, 1, "10"), "", 1},
      {"address 0 as target", In(1, "DI_5") + Out(4, 1, "@0"), "", 1},
  };
  for (const auto& c : cases) {
    TExternalPLCEditor2 ed("/nowhere", "a.xml", "d.xml", "/bin/sh", nullptr);
    const std::string got = ed.getMFormulaFromPOU(Pou(c.fbd));
    EXPECT_EQ(got, c.lines) << c.what;
    EXPECT_EQ(ed.Problems().size(), c.problems) << c.what << "\n" << Lines(ed.Problems());
    ExpectFormulaLines(got, c.what);
  }
}

TEST(FBDToFormula, ALongChainIsReportedNotFollowedWithoutEnd) {
  // NOT over NOT ...: 6000 blocks between the input and the output.
  std::string fbd = In(1, "DI_5");
  // The blocks have the localIds 2 to 6001, and each takes the one before it, so resolving the
  // output means going 6000 steps deep.
  for (int i = 2; i <= 6001; ++i) fbd += Block(i, "NOT", {i - 1});
  fbd += Out(7000, 6001, "DO_9");
  TExternalPLCEditor2 ed("/nowhere", "a.xml", "d.xml", "/bin/sh", nullptr);
  // No partial line is given: the whole output is dropped and reported once.
  EXPECT_EQ(ed.getMFormulaFromPOU(Pou(fbd)), "");
  ASSERT_EQ(ed.Problems().size(), 1u);
  EXPECT_NE(ed.Problems()[0].find("chain of more than"), std::string::npos) << ed.Problems()[0];
  // A shorter one resolves whole.
  fbd = In(1, "DI_5") + Block(2, "NOT", {1}) + Block(3, "NOT", {2}) + Out(4, 3, "DO_9");
  // The same editor object is used again, so the report above must not stop a later translation. A
  // block value used as an operand gets its own parentheses, which gives the doubled ones here.
  const std::string got = ed.getMFormulaFromPOU(Pou(fbd));
  EXPECT_EQ(got, "not((not(@5)))==@9\r\n");
  ExpectFormulaLines(got, "chain");
}

TEST(FBDToFormula, ReplacementsCanBeChosen) {
  TExternalPLCEditor2 ed("/nowhere", "a.xml", "d.xml", "/bin/sh", nullptr);
  ed.SetreplaceOperands(true);
  // getFormulaFromPOU makes only the replacements that are switched on. Operators are not, so the
  // type name GT stays between the two addresses.
  EXPECT_EQ(ed.getFormulaFromPOU(Pou(kGT)), "@5GT@7==@9\r\n");
  ASSERT_NE(ed.VarList(), nullptr);
  // The four entries are the four variables of kTable.
  EXPECT_EQ(ed.VarList()->size(), 4u);
  ed.SetreplaceOperands(false);
  EXPECT_EQ(ed.getFormulaFromPOU(Pou(kGT)), "DI_5GTAI_7==DO_9\r\n");
  // Placeholders are not searched for in operand texts.
  EXPECT_EQ(ed.getFormulaFromPOU(Pou(In(1, "A_2_B") + In(2, "C") + Block(3, "ADD", {1, 2}))), "A_2_BADDC==@0\r\n");
  // The variable table wins over the number in a name, letter case aside.
  const std::string intf =
      "<interface><localVars><variable name=\"di_5\" address=\"77\"><type><BOOL/></type></variable></localVars>"
      "</interface>";
  // DI_5 gives @77 because the table lists that name with address 77. DO_9 is not in this table,
  // so its 9 comes from the name.
  EXPECT_EQ(ed.getMFormulaFromPOU(Pou(In(1, "DI_5") + Out(2, 1, "DO_9"), intf)), "@77==@9\r\n");
  // Only a POU whose first body is FBD is translated.
  IXMLProject p = LoadTC6ProjectFromText(
      Project("<pou name=\"S\" pouType=\"program\"><body><ST><xhtml:p xmlns:xhtml=\"http://www.w3.org/1999/xhtml\">"
              "a := b;</xhtml:p></ST></body></pou>"));
  EXPECT_EQ(ed.getMFormulaFromPOU(p.types().pous()[0]), "");
}

// Expected lines cannot be written down for foreign projects, so this test checks properties
// instead: each line parses for its judge, each problem has the prefix, and the project text stays
// the same.
TEST(FBDToFormula, ThirdPartyNetworksGiveFormulasTheParserTakes) {
  auto binaryDoc = test::MakeDoc("QB5");
  for (const char* name : {"first_steps.plc.xml", "csv_read.plc.xml", "iec61131_lang_test.plc.xml"}) {
    IXMLProject p = LoadTC6Project(kShared + name);
    IXMLProject_types_pous pous = p.types().pous();
    int fbdPous = 0;
    std::size_t lines = 0;
    for (std::int32_t i = 0; i < pous.Count(); ++i) {
      pugi::xml_node body = pous[i].Node().child("body");
      if (!body.child("FBD")) continue;
      ++fbdPous;
      // As the project comes, then with the POU's variables given addresses, as object
      // variables have them; for each judge. Reading the network adds nothing to it.
      for (const bool addressed : {false, true}) {
        // This pass changes the loaded project, so it has to come second; the pass without
        // addresses needs the project as it was read. Numbering starts again at 101 for each POU.
        if (addressed) {
          int addr = 100;
          for (pugi::xml_node l : pous[i].Node().child("interface").children())
            for (pugi::xml_node v : l.children("variable")) v.append_attribute("address") = ++addr;
        }
        for (const bool binary : {false, true}) {
          const std::string where = std::string(name) + " " + pous[i].name() + (addressed ? " addressed" : "");
          const std::string before = TC6ProjectText(p);
          // Without a document the bridge writes for the tree judge, so a null pointer covers that
          // case.
          TExternalPLCEditor2 ed("/nowhere", "a.xml", "d.xml", "/bin/sh", binary ? binaryDoc.get() : nullptr);
          const std::string got = ed.getMFormulaFromPOU(pous[i]);
          EXPECT_EQ(TC6ProjectText(p), before) << where;
          ExpectFormulaLines(got, where, binary);
          // The text ends in a line break, so the last piece is empty and not a line: two lines
          // split into three pieces.
          if (addressed && !binary) lines += SplitString(got, "\r\n").size() - 1;
          for (const auto& pr : ed.Problems()) EXPECT_EQ(pr.rfind("ERROR: the FBD ", 0), 0u) << pr;
        }
      }
    }
    // Guards the loops above: a project in which no network is found would otherwise pass without
    // a single check.
    EXPECT_GT(fbdPous, 0) << name;
    // This project alone has to yield lines once its variables have addresses. For the others it
    // is enough that whatever comes out is well formed.
    if (std::string(name) == "first_steps.plc.xml") {
      EXPECT_GT(lines, 0u);
    }
  }
}

}  // namespace
}  // namespace gw
