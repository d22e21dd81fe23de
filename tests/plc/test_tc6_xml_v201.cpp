/*
 * Exercises the typed binding for PLCopen TC6 v2.01 project XML: projects are loaded, walked,
 * edited and saved, and the outcome is checked as text, as values read again, or by xmllint
 * against the schema. Larger projects come from data directories, small ones from XML strings,
 * mostly wrapped by Project(). Many typed accessors create the child or attribute they are asked
 * for, so the dump helpers test for presence first, while other tests call such accessors on
 * purpose and look at what gets saved. Dump() turns what the views reach into one text, so that
 * two loads can be compared with a single equality. Tests that need xmllint skip when it is not on
 * the path.
 */
#include "setup_tc6_xml_v201.h"


#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

#include "gw_test_support.h"
#include "gw_text.h"
#include "xml_wellformed.h"

namespace gw::tc6 {
namespace {

// Both directory names end in a slash because the tests append file names by plain string
// concatenation.
const std::string kShared = std::string(GW_THIRD_PARTY_DATA) + "/plcopen/";
const std::string kFixtures = std::string(GW_TEST_FIXTURES) + "/plc/";
// Two tests loop over this list. SharedProjectsLoadAndRoundTrip expects an FBD body, a block, a
// connection and an inVariable in each project, so a file added here must contain them all, and
// must also validate after saving.
const char* const kSharedProjects[] = {"first_steps.plc.xml", "csv_read.plc.xml",
                                       "iec61131_lang_test.plc.xml"};

using test::ErrorOf;
using test::ReadFile;

// The process id keeps test processes that run at the same time from writing to one file: in
// process 123, "new.xml" becomes gw_tc6_123_new.xml. Within one process the same name gives the
// same path again, so a loop that reuses a name overwrites or removes the file of its previous
// round.
std::filesystem::path TempFile(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("gw_tc6_" + std::to_string(getpid()) + "_" + name);
}

// ---- xmllint as a child process, with an argument vector ---------------------------

bool HaveXmllint() { return test::ToolOnPath("xmllint"); }

// Runs xmllint against the TC6 schema; returns its exit status and its messages.
int ValidateWithXmllint(const std::string& file, std::string& messages) {
  // The messages string is replaced on each call, not appended to, so one variable can serve
  // several runs in a test. A tool that did not start is reported through that string too, so a
  // failed expectation that prints it shows the difference between an invalid file and a missing
  // program.
  auto run = test::RunTool({"xmllint", "--noout", "--schema", kShared + "tc6_xml_v201.xsd", file}, true);
  messages = run.started ? run.output : "cannot start xmllint";
  return run.exitCode;
}

// ---- a dump of what the typed views reach ------------------------------------------
// Optional attributes are read generically, so that the walk adds nothing.

std::string Opt(const TXMLNode& n, const char* attr) { return n.GetAttribute(attr).value_or("-"); }

// Looks a child up by tag without creating it. The typed accessor would not do for this question:
// asking for contentHeader() on a project that has none adds an empty element, which is then saved
// with the project.
bool Has(const TXMLNode& n, const char* tag) { return static_cast<bool>(n.ChildNodes().FindNode(tag)); }

// Text and comment nodes are skipped, so indentation in front of the first element does not
// matter. The schema expresses a choice by the element's name, for instance the language of a body
// or the kind of a type, which is why the first element's name is enough to tell the variants
// apart. A node without element children gives "-".
std::string FirstElementName(const TXMLNode& n) {
  TXMLNodeList l = n.ChildNodes();
  for (std::int32_t i = 0; i < l.Count(); ++i)
    if (l[i].Node().type() == pugi::node_element) return l[i].NodeName();
  return "-";
}

// Two kinds carry a detail worth comparing: a derived type gives "derived:HMI_STRING", and a
// string without a length gives "string:-". The accessors derived() and string() are called after
// the element's name is known, so they find the existing child and add none.
std::string TypeText(const IXMLDataType& t) {
  std::string kind = FirstElementName(t);
  if (kind == "derived") return "derived:" + t.derived().name();
  if (kind == "string") return "string:" + Opt(t.string(), "length");
  return kind;
}

// A connection to parameter OUT of element 3 prints as " <-3.OUT", and one without formalParameter
// as " <-1.-". The expression is read behind Has() because the plain read would add an empty
// expression element to the connection point. The id is read through its typed accessor, so text
// that is no unsigned number ends the dump with EConvertError.
void DumpConnections(const IXMLConnectionPointIn& in, std::ostream& out) {
  IXMLConnectionList conns = in.connection();
  for (std::int32_t i = 0; i < conns.Count(); ++i)
    out << " <-" << conns[i].refLocalId() << "." << Opt(conns[i], "formalParameter");
  if (Has(in, "expression")) out << " expr=" << in.expression();
}

// Serves each kind of variable list, since LocalName() supplies the section, such as inputVars or
// localVars. The constant attribute goes through Opt() because the typed constant() throws when
// the attribute is absent.
void DumpVarList(const IXMLVarList& vl, std::ostream& out) {
  out << "  vars " << vl.LocalName() << " constant=" << Opt(vl, "constant") << "\n";
  IXMLVarListPlain_variableList vars = vl.variable();
  for (std::int32_t i = 0; i < vars.Count(); ++i) {
    IXMLVarListPlain_variable v = vars[i];
    out << "   " << v.name() << " : " << TypeText(v.type());
    // The order of the two tests matters: initialValue() would create the element if it were
    // missing, so it is called once its presence is known. An initial value that is an array or a
    // structure has no simpleValue and prints nothing here.
    if (Has(v, "initialValue") && Has(v.initialValue(), "simpleValue"))
      out << " := " << v.initialValue().simpleValue().value();
    out << "\n";
  }
}

// Walks the children in document order instead of using accessors such as block(), which gives the
// first block and no later ones. Is<>() picks the class and As<>() gives the typed view of the
// same node. An element with no branch of its own still gets an "other" line with its name and
// localId, so its loss or a change of order shows in the comparison.
void DumpFBD(const IXMLBody_FBD& fbd, std::ostream& out) {
  TXMLNodeList items = fbd.ChildNodes();
  for (std::int32_t i = 0; i < items.Count(); ++i) {
    TXMLNode item = items[i];
    if (item.Is<TXMLBlock>()) {
      IXMLBlock b = item.As<TXMLBlock>();
      out << "   block " << b.localId() << " " << b.typeName() << " " << Opt(b, "instanceName") << "\n";
      // Inputs are listed with their connections, outputs by name alone. The inOutVariables of a
      // block are not part of the dump, so a difference there shows in a comparison of the saved
      // texts and not in this one.
      IXMLBlock_inputVariables ins = b.inputVariables();
      for (std::int32_t k = 0; k < ins.Count(); ++k) {
        out << "    in " << ins[k].formalParameter();
        DumpConnections(ins[k].connectionPointIn(), out);
        out << "\n";
      }
      IXMLBlock_outputVariables outs = b.outputVariables();
      for (std::int32_t k = 0; k < outs.Count(); ++k) out << "    out " << outs[k].formalParameter() << "\n";
    } else if (item.Is<TXMLInVariable>()) {
      IXMLInVariable v = item.As<TXMLInVariable>();
      out << "   inVariable " << v.localId() << " " << v.expression() << "\n";
    } else if (item.Is<TXMLOutVariable>()) {
      IXMLOutVariable v = item.As<TXMLOutVariable>();
      out << "   outVariable " << v.localId() << " " << v.expression();
      DumpConnections(v.connectionPointIn(), out);
      out << "\n";
    } else if (item.Is<TXMLInOutVariable>()) {
      IXMLInOutVariable v = item.As<TXMLInOutVariable>();
      out << "   inOutVariable " << v.localId() << " " << v.expression();
      DumpConnections(v.connectionPointIn(), out);
      out << "\n";
    } else if (item.Is<TXMLComment>()) {
      IXMLComment c = item.As<TXMLComment>();
      out << "   comment " << c.localId() << " " << c.content().XML() << "\n";
    } else if (item.Is<TXMLConnector>()) {
      IXMLConnector c = item.As<TXMLConnector>();
      out << "   connector " << c.localId() << " " << c.name();
      DumpConnections(c.connectionPointIn(), out);
      out << "\n";
    } else if (item.Is<TXMLContinuation>()) {
      IXMLContinuation c = item.As<TXMLContinuation>();
      out << "   continuation " << c.localId() << " " << c.name() << "\n";
    } else {
      out << "   other " << item.NodeName() << " " << Opt(item, "localId") << "\n";
    }
  }
}

// The layout is relied upon: tests search the result for fragments with exact indentation and line
// ends, such as "   Cnt1 : INT\n", so a changed space here breaks them. Parts that a POU may lack
// are entered behind Has(), which keeps the walk from adding elements to the project it describes.
std::string Dump(const IXMLProject& p) {
  std::ostringstream out;
  out << "ns " << p.NamespaceURI() << "\n";
  out << "file " << p.fileHeader().companyName() << " " << p.fileHeader().creationDateTime() << "\n";
  out << "content " << p.contentHeader().name() << "\n";
  IXMLProject_types_pous pous = p.types().pous();
  for (std::int32_t i = 0; i < pous.Count(); ++i) {
    IXMLProject_types_pous_pou pou = pous[i];
    out << "pou " << pou.name() << " " << pou.pouType() << "\n";
    if (Has(pou, "interface")) {
      IXMLProject_types_pous_pou_interface iface = pou.interface();
      // The return type is written before the variable lists, and SharedProjectFacts searches for
      // one fragment that spans the pou line, the returns line and the first vars line.
      if (Has(iface, "returnType")) out << "  returns " << TypeText(iface.returnType()) << "\n";
      TXMLNodeList lists = iface.ChildNodes();
      for (std::int32_t k = 0; k < lists.Count(); ++k)
        if (lists[k].Is<TXMLVarList>()) DumpVarList(lists[k].As<TXMLVarList>(), out);
    }
    IXMLBodyList bodies = pou.body();
    for (std::int32_t k = 0; k < bodies.Count(); ++k) {
      IXMLBody body = bodies[k];
      std::string lang = FirstElementName(body);
      out << "  body " << lang << "\n";
      // Each language accessor is called for a body that already has that element, since FBD() on
      // an ST body would add a second language next to the first. ST is written as XML so that its
      // markup is compared too. For SFC the bound class is printed beside the tag, because the
      // same tag can bind to different classes depending on its parent. Other languages leave just
      // the body line.
      if (lang == "FBD") DumpFBD(body.FBD(), out);
      if (lang == "ST") out << "   " << body.ST().XML() << "\n";
      if (lang == "SFC") {
        TXMLNodeList items = body.SFC().ChildNodes();
        for (std::int32_t m = 0; m < items.Count(); ++m)
          out << "   " << items[m].NodeName() << " " << items[m].ClassInfo()->name << "\n";
      }
    }
    if (Has(pou, "actions")) {
      IXMLProject_types_pous_pou_actions actions = pou.actions();
      for (std::int32_t k = 0; k < actions.Count(); ++k)
        out << "  action " << actions[k].name() << " " << FirstElementName(actions[k].body()) << "\n";
    }
    if (Has(pou, "transitions")) {
      IXMLProject_types_pous_pou_transitions ts = pou.transitions();
      for (std::int32_t k = 0; k < ts.Count(); ++k)
        out << "  transition " << ts[k].name() << " " << FirstElementName(ts[k].body()) << "\n";
    }
  }
  IXMLProject_instances_configurations confs = p.instances().configurations();
  for (std::int32_t i = 0; i < confs.Count(); ++i) {
    auto conf = confs[i];
    out << "configuration " << conf.name() << "\n";
    auto resources = conf.resource();
    for (std::int32_t k = 0; k < resources.Count(); ++k) {
      auto res = resources[k];
      out << " resource " << res.name() << "\n";
      auto tasks = res.task();
      for (std::int32_t t = 0; t < tasks.Count(); ++t) {
        // Priority is read through its typed accessor, so a text outside 0 to 65535 stops the dump
        // with EConvertError. The interval is optional and therefore read through Opt(), giving
        // "-" when absent.
        out << "  task " << tasks[t].name() << " " << tasks[t].priority() << " " << Opt(tasks[t], "interval") << "\n";
        auto insts = tasks[t].pouInstance();
        for (std::int32_t m = 0; m < insts.Count(); ++m)
          out << "   instance " << insts[m].name() << " " << insts[m].typeName() << "\n";
      }
    }
  }
  return out.str();
}

// ---- the shared projects -----------------------------------------------------------

TEST(TC6Binding, SharedProjectsLoadAndRoundTrip) {
  for (const char* name : kSharedProjects) {
    SCOPED_TRACE(name);
    IXMLProject p = LoadTC6Project(kShared + name);
    // Taken before anything is saved, so the later comparison also covers changes that the walk
    // itself or the saving might make to the project.
    std::string before = Dump(p);
    EXPECT_NE(before.find("ns http://www.plcopen.org/xml/tc6_0201\n"), std::string::npos);
    EXPECT_NE(before.find("  body FBD\n"), std::string::npos);
    EXPECT_NE(before.find("   block "), std::string::npos);
    EXPECT_NE(before.find(" <-"), std::string::npos);  // connections are reached
    EXPECT_NE(before.find("   inVariable "), std::string::npos);

    // Walking the views by presence adds nothing: the dump reads the same after save.
    std::string saved = TC6ProjectText(p);
    // The saved text starts at the root element, without an XML declaration. The failure message
    // is cut to 40 characters, since a whole project would bury it.
    EXPECT_TRUE(saved.starts_with("<project ")) << saved.substr(0, 40);
    auto file = TempFile(name);
    SaveTC6Project(p, file);
    IXMLProject back = LoadTC6Project(file);
    // The two comparisons complement each other. The dump shows that the typed views still reach
    // the same content, and the text covers what the dump leaves out, such as data type
    // definitions and positions.
    EXPECT_EQ(Dump(back), before);
    EXPECT_EQ(TC6ProjectText(back), saved);
    std::filesystem::remove(file);
  }
}

// Pins values that are known from the files themselves. The round trip compares the binding with
// its own output, so content dropped in the same way on both loads would pass there but not here.
TEST(TC6Binding, SharedProjectFacts) {
  IXMLProject p = LoadTC6Project(kShared + "first_steps.plc.xml");
  std::string d = Dump(p);
  // Facts of the file, as an editor shows them.
  EXPECT_NE(d.find("pou AverageVal function\n  returns REAL\n  vars inputVars"), std::string::npos) << d;
  EXPECT_NE(d.find("   Cnt1 : INT\n"), std::string::npos);
  // The count belongs to this particular file and has to change along with it if the shared data
  // is replaced.
  EXPECT_EQ(p.types().pous().Count(), 7);
  IXMLProject csv = LoadTC6Project(kShared + "csv_read.plc.xml");
  std::string c = Dump(csv);
  // The fragment reads as localId 1, type name csv_read_by_string, instance name
  // csv_read_by_string0.
  EXPECT_NE(c.find("   block 1 csv_read_by_string csv_read_by_string0\n"), std::string::npos) << c;
  EXPECT_NE(c.find("   CSV_NAME_0 : derived:HMI_STRING := 'my_int_csv.csv'\n"), std::string::npos);
}

TEST(TC6Binding, SavedSharedProjectsValidate) {
  if (!HaveXmllint()) GTEST_SKIP() << "xmllint not found: install libxml2-utils to validate saved projects";
  for (const char* name : kSharedProjects) {
    SCOPED_TRACE(name);
    IXMLProject p = LoadTC6Project(kShared + name);
    // The returned text is dropped on purpose. The walk is done for its possible side effects: an
    // element or attribute added by it would be saved below and put before the validator.
    Dump(p);
    // Typed reads that fail on absent booleans and ids leave nothing behind.
    IXMLProject_types_pous pous = p.types().pous();
    for (std::int32_t i = 0; i < pous.Count(); ++i) {
      // A POU without an interface is skipped whole, its bodies included, because interface()
      // would add an empty one to it.
      if (!Has(pous[i], "interface")) continue;
      TXMLNodeList lists = pous[i].interface().ChildNodes();
      for (std::int32_t k = 0; k < lists.Count(); ++k)
        if (lists[k].Is<TXMLVarList>()) {
          IXMLVarList vl = lists[k].As<TXMLVarList>();
          // The read is tried just where the attribute is known to be absent, so it has to throw.
          // Were an empty attribute left behind, it would be no valid boolean for the schema, and
          // the validation at the end of the loop would fail.
          if (!vl.HasAttribute("constant")) {
            EXPECT_THROW(vl.constant(), EConvertError);
          }
          if (!vl.HasAttribute("retain")) {
            EXPECT_THROW(vl.retain(), EConvertError);
          }
        }
      IXMLBodyList bodies = pous[i].body();
      for (std::int32_t k = 0; k < bodies.Count(); ++k) {
        // FBD() on a body in another language would insert an FBD element beside the existing one,
        // so such bodies are passed over before the accessor is called.
        if (FirstElementName(bodies[k]) != "FBD") continue;
        TXMLNodeList items = bodies[k].FBD().ChildNodes();
        for (std::int32_t m = 0; m < items.Count(); ++m)
          if (items[m].Is<TXMLInVariable>() && !items[m].HasAttribute("negated")) {
            EXPECT_THROW(items[m].As<TXMLInVariable>().negated(), EConvertError);
          }
      }
    }
    auto file = TempFile(name);
    SaveTC6Project(p, file);
    std::string messages;
    EXPECT_EQ(ValidateWithXmllint(file.string(), messages), 0) << messages;
    std::filesystem::remove(file);
  }
}

TEST(TC6Binding, FailedReadOnRealProjectWouldBreakValidation) {
  if (!HaveXmllint()) GTEST_SKIP() << "xmllint not found: install libxml2-utils to validate saved projects";
  IXMLProject p = LoadTC6Project(kShared + "csv_read.plc.xml");
  IXMLProject_types_pous_pou_interface iface = p.types().pous()[0].interface();
  // ASSERT ends the test here if the list is empty. With EXPECT the next line would go on to index
  // an empty list, which throws.
  ASSERT_GT(iface.localVars().Count(), 0);
  IXMLVarList vars = iface.localVars()[0];
  ASSERT_FALSE(vars.HasAttribute("constant"));
  // The typed read of the absent boolean fails and leaves nothing behind ...
  EXPECT_THROW(vars.constant(), EConvertError);
  EXPECT_FALSE(vars.HasAttribute("constant"));
  auto file = TempFile("failed_read.xml");
  SaveTC6Project(p, file);
  std::string messages;
  EXPECT_EQ(ValidateWithXmllint(file.string(), messages), 0) << messages;
  // ... where the empty attribute it created would break validation.
  vars.SetAttribute("constant", "");
  // The same path is written again, now with the empty attribute in place. This is the
  // counter-check for the validation above: it shows that the validator does object to an empty
  // boolean, so its earlier success says something.
  SaveTC6Project(p, file);
  EXPECT_NE(ValidateWithXmllint(file.string(), messages), 0);
  // A nonzero exit status alone could have another cause, for example a schema that cannot be
  // read. Finding the attribute's name in the messages ties the failure to the edit.
  EXPECT_NE(messages.find("constant"), std::string::npos) << messages;
  std::filesystem::remove(file);
}

// A new project is written in the v2.01 namespace, and children created in any order
// land at their places in the schema's sequences: it validates.
TEST(TC6Binding, NewProjectValidates) {
  if (!HaveXmllint()) GTEST_SKIP() << "xmllint not found: install libxml2-utils to validate saved projects";
  IXMLProject p = NewTC6Project();
  EXPECT_EQ(p.NamespaceURI(), "http://www.plcopen.org/xml/tc6_0201");
  // The calls run against the schema's order: instances before types, pous before dataTypes, and
  // the file header after the content header. An accessor called as a bare statement is enough to
  // create its element, and the schema wants these containers even when they are empty.
  p.instances().configurations();
  p.types().pous();
  p.types().dataTypes();
  auto header = p.contentHeader();
  header.Setname("n");
  auto coordinates = header.coordinateInfo();
  // The schema wants a scaling with both x and y for each of the three graphical languages.
  // Repeating the whole chain is harmless, because the second call finds the element that the
  // first one created.
  coordinates.sfc().scaling().Setx("1");
  coordinates.sfc().scaling().Sety("1");
  coordinates.ld().scaling().Setx("1");
  coordinates.ld().scaling().Sety("1");
  coordinates.fbd().scaling().Setx("1");
  coordinates.fbd().scaling().Sety("1");
  header.SetComment("made after coordinateInfo");
  auto file = p.fileHeader();
  file.SetcompanyName("c");
  file.SetproductName("p");
  file.SetproductVersion("1");
  // The schema types this attribute as a date and time, so free text here would fail the
  // validation.
  file.SetcreationDateTime("2024-01-01T00:00:00");
  auto pou = p.types().pous().Add();
  pou.Setname("main");
  pou.SetpouType("program");
  // ST code is held as XHTML inside the ST element, hence a namespaced child and not plain text on
  // ST itself.
  pou.body().Add().ST().AddChildNS("xhtml:p", kXHTMLNamespace).SetText("x := TRUE;");
  pou.interface().localVars().Add().variable().Add().Setname("x");
  // Calling BOOL() is what sets the type: the accessor creates the empty BOOL element and its
  // returned value is not needed. The variable is reached again by index, which shows that the
  // chain above wrote into the document and not into a copy.
  pou.interface().localVars()[0].variable()[0].type().BOOL();
  const std::string saved = TC6ProjectText(p);
  // Besides the validation, the exact text is checked: Comment was set after coordinateInfo
  // existed, yet has to stand in front of it, with two spaces of indentation per level.
  EXPECT_NE(saved.find("<contentHeader name=\"n\">\n    <Comment>made after coordinateInfo</Comment>\n    <coordinateInfo>"),
            std::string::npos)
      << saved;
  auto path = TempFile("new.xml");
  SaveTC6Project(p, path);
  std::string messages;
  EXPECT_EQ(ValidateWithXmllint(path.string(), messages), 0) << messages << saved;
  std::filesystem::remove(path);
}

// Items added to a list after what the schema puts behind the list still go in front of
// it: each edit gives a project that validates.
TEST(TC6Binding, ListItemsAddedLateValidate) {
  if (!HaveXmllint()) GTEST_SKIP() << "xmllint not found: install libxml2-utils to validate saved projects";
  // A body needs a language element to be valid, so the cases that make a POU give it this small
  // ST text.
  auto st = [](const IXMLBody& body) { body.ST().AddChildNS("xhtml:p", kXHTMLNamespace).SetText("x := 1;"); };
  auto program = [&](const IXMLProject& p) {
    auto pou = p.types().pous().Add();
    pou.Setname("a");
    pou.SetpouType("program");
    return pou;
  };
  // An edit receives the project as a const reference and still changes it. The views are handles
  // onto nodes of a shared document, and their editing methods are callable on const views.
  struct Case {
    const char* what;
    std::function<void(const IXMLProject&)> edit;
  } cases[] = {
      {"body after documentation", [&](const IXMLProject& p) {
         auto pou = program(p);
         pou.documentation().AddChildNS("xhtml:p", kXHTMLNamespace).SetText("d");
         st(pou.body().Add());
       }},
      {"action after addData", [&](const IXMLProject& p) {
         auto pou = program(p);
         // This call alone creates the addData element, so actions and body, added afterwards,
         // have to find their places in front of it.
         pou.addData();
         pou.actions().Add().Setname("x");
         st(pou.body().Add());
         st(pou.actions()[0].body());
       }},
      {"variables after addData", [&](const IXMLProject& p) {
         auto pou = program(p);
         pou.interface().addData();
         auto v = pou.interface().localVars().Add().variable().Add();
         v.Setname("x");
         v.type().BOOL();
         st(pou.body().Add());
       }},
      {"array dimension after its base type", [](const IXMLProject& p) {
         auto t = p.types().dataTypes().Add();
         t.Setname("t");
         auto array = t.baseType().array();
         // Creates the base type first. The schema puts the dimensions before it, so a list that
         // simply appended at the end of the array would give an invalid file.
         array.baseType().INT();
         auto d = array.dimension().Add();
         d.Setlower("0");
         d.Setupper("1");
       }},
      {"resource after global variables", [](const IXMLProject& p) {
         auto c = p.instances().configurations().Add();
         c.Setname("c");
         c.globalVars().Add();
         c.resource().Add().Setname("r");
       }},
      {"task after a program instance", [](const IXMLProject& p) {
         auto c = p.instances().configurations().Add();
         c.Setname("c");
         auto r = c.resource().Add();
         r.Setname("r");
         // The instance sits directly in the resource, and the schema has tasks in front of such
         // instances. The task added next must therefore not land behind it.
         auto i = r.pouInstance().Add();
         i.SetAttribute("name", "i");
         i.SetAttribute("typeName", "a");
         auto t = r.task().Add();
         t.SetAttribute("name", "t");
         t.SetAttribute("priority", "1");
       }},
      {"connection point after addData", [&](const IXMLProject& p) {
         auto fbd = program(p).body().Add().FBD();
         auto out = fbd.outVariable();
         out.SetlocalId(2);
         out.Setexpression("y");
         out.position().Setx("0");
         out.position().Sety("0");
         auto connection = out.connectionPointIn().connection().Add();
         connection.SetrefLocalId(1);
         connection.addData();
         auto at = connection.position().Add();
         at.Setx("1");
         at.Sety("1");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh project with the parts the schema requires already filled in,
    // so a validation failure can be traced to the one edit named in the trace.
    IXMLProject p = NewTC6Project();
    auto file = p.fileHeader();
    file.SetcompanyName("c");
    file.SetproductName("p");
    file.SetproductVersion("1");
    file.SetcreationDateTime("2024-01-01T00:00:00");
    p.contentHeader().Setname("n");
    auto coordinates = p.contentHeader().coordinateInfo();
    // The three scaling views have different static types, while a braced list in a range-for
    // needs one element type, so each is turned into a TXMLNode. That view still refers to the
    // same node, and the attributes set through it reach the project.
    for (TXMLNode scaling : {TXMLNode(coordinates.fbd().scaling()), TXMLNode(coordinates.ld().scaling()),
                             TXMLNode(coordinates.sfc().scaling())}) {
      scaling.SetAttribute("x", "1");
      scaling.SetAttribute("y", "1");
    }
    // Created before the edit runs, so that a case which touches only types or only instances
    // still leaves the other containers in the file.
    p.types().dataTypes();
    p.types().pous();
    p.instances().configurations();
    c.edit(p);
    auto path = TempFile("late.xml");
    SaveTC6Project(p, path);
    std::string messages;
    EXPECT_EQ(ValidateWithXmllint(path.string(), messages), 0) << messages << TC6ProjectText(p);
    std::filesystem::remove(path);
  }
}

// ---- frame and project -------------------------------------------------------------

const char* const kNs = "xmlns=\"http://www.plcopen.org/xml/tc6_0201\"";

std::string Project(const std::string& inner) {
  return std::string("<project ") + kNs + ">" + inner + "</project>";
}

// Binding goes by the root's local name and its namespace. The older TC6 namespaces are accepted
// and the prefix does not matter, while a missing namespace, a foreign one, or a capital P in the
// name is refused.
TEST(TC6Binding, RootBinding) {
  struct Case {
    std::string xml;
    bool binds;
  };
  const Case cases[] = {
      {"<project xmlns='http://www.plcopen.org/xml/tc6.xsd'/>", true},
      {"<project xmlns='http://www.plcopen.org/xml/tc6_0201'/>", true},
      {"<p:project xmlns:p='http://www.plcopen.org/xml/tc6_0201'/>", true},
      {"<project/>", false},
      {"<project xmlns='urn:other'/>", false},
      {"<Project xmlns='http://www.plcopen.org/xml/tc6.xsd'/>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    // ErrorOf yields an empty string when nothing is thrown, so one comparison covers both
    // outcomes.
    std::string err = ErrorOf([&] { LoadTC6ProjectFromText(c.xml); });
    EXPECT_EQ(err, c.binds ? "" : "Interface not supported");
  }
  // Text that does not parse and a file that does not exist are reported as EXMLDocError, apart
  // from the binding message checked in the loop. A new project, in turn, consists of the bare
  // root, and its children appear as they are asked for.
  EXPECT_THROW(LoadTC6ProjectFromText("<project"), EXMLDocError);
  EXPECT_THROW(LoadTC6Project(kFixtures + "missing.xml"), EXMLDocError);
  EXPECT_EQ(NewTC6Project().XML(), "<project xmlns=\"http://www.plcopen.org/xml/tc6_0201\"/>");
}

TEST(TC6Binding, DefaultProject) {
  IXMLProject p = LoadTC6Project(kFixtures + "default_project.xml");
  EXPECT_EQ(p.types().pous().Count(), 0);
  EXPECT_EQ(p.fileHeader().companyName(), "Kalvex");
  EXPECT_EQ(p.contentHeader().coordinateInfo().fbd().scaling().x(), "0");
  std::string saved = TC6ProjectText(p);
  // Read in the older namespace, written in the one the v2.01 schema takes.
  EXPECT_TRUE(saved.starts_with("<project xmlns=\"http://www.plcopen.org/xml/tc6_0201\""));
  EXPECT_EQ(saved.find("<?xml"), std::string::npos);
  EXPECT_NE(saved.find("\n  <types>\n    <dataTypes/>\n    <pous/>\n  </types>\n"), std::string::npos)
      << saved;
  // The saved form is the file's own indentation.
  std::string file = ReadFile(kFixtures + "default_project.xml");
  // The fixture is brought to the form of the saved text by dropping everything before the root
  // element and swapping the older namespace for the one that is written.
  std::string body = StringReplaceAll(file.substr(file.find("<project")), "http://www.plcopen.org/xml/tc6.xsd",
                                      "http://www.plcopen.org/xml/tc6_0201");
  // Saving uses plain line feeds and no final line end, while the fixture has CRLF throughout and
  // one at the end, so the saved text is converted before the comparison. Any difference in
  // indentation, attribute order or quoting would show here.
  EXPECT_EQ(StringReplaceAll(saved, "\n", "\r\n") + "\r\n", body);
}

// Fixes the get-or-create behaviour of the accessors: reading a missing element or text attribute
// returns an empty value and leaves the new node in the document. Code that wants to look without
// changing has to test for presence first.
TEST(TC6Binding, ReadsAddWhatIsSaved) {
  struct Case {
    const char* what;
    std::string xml;
    std::function<void(const IXMLProject&)> read;
    std::string saved;  // text the saved project must hold
  };
  // The expected texts are fragments of the indented output, so their inner line breaks carry the
  // full indentation of their depth. In the case of a BOOL read on an INT type both elements
  // remain, BOOL in front, because the accessor follows the schema's sequence and does not replace
  // the other choice.
  const Case cases[] = {
      // A created child goes to its place in the schema's sequence.
      {"contentHeader in its place", Project("<fileHeader/><types/>"),
       [](const IXMLProject& p) { p.contentHeader(); }, "  <fileHeader/>\n  <contentHeader/>\n  <types/>\n</project>"},
      {"author created", Project("<contentHeader name='n'/>"),
       [](const IXMLProject& p) { EXPECT_EQ(p.contentHeader().author(), ""); },
       "<contentHeader name=\"n\" author=\"\"/>"},
      {"Comment text child", Project("<contentHeader/>"),
       [](const IXMLProject& p) { p.contentHeader().SetComment("hi"); },
       "<contentHeader>\n    <Comment>hi</Comment>\n  </contentHeader>"},
      {"interface before bodies", Project("<types><pous><pou name='a'><body><ST/></body></pou></pous></types>"),
       [](const IXMLProject& p) { p.types().pous()[0].interface(); },
       "<interface/>\n        <body>\n          <ST/>\n        </body>"},
      {"BOOL of an INT type", Project("<types><dataTypes><dataType name='t'><baseType><INT/></baseType></dataType></dataTypes></types>"),
       [](const IXMLProject& p) { EXPECT_EQ(p.types().dataTypes()[0].baseType().BOOL(), ""); },
       "<baseType>\n          <BOOL/>\n          <INT/>\n        </baseType>"},
      {"string length", Project("<types><dataTypes><dataType name='t'><baseType/></dataType></dataTypes></types>"),
       [](const IXMLProject& p) { EXPECT_EQ(p.types().dataTypes()[0].baseType().string().length(), ""); },
       "<string length=\"\"/>"},
      {"FBD of an ST body", Project("<types><pous><pou name='a'><body><ST/></body></pou></pous></types>"),
       [](const IXMLProject& p) { p.types().pous()[0].body()[0].FBD(); },
       "<ST/>\n          <FBD/>"},
      {"expression created", Project("<types><pous><pou name='a'><body><FBD><outVariable localId='1'><connectionPointIn/></outVariable></FBD></body></pou></pous></types>"),
       [](const IXMLProject& p) { EXPECT_EQ(p.types().pous()[0].body()[0].FBD().outVariable().connectionPointIn().expression(), ""); },
       "<connectionPointIn>\n                <expression/>\n              </connectionPointIn>"},
      {"comment height created, localId not", Project("<types><pous><pou name='a'><body><FBD><comment/></FBD></body></pou></pous></types>"),
       [](const IXMLProject& p) {
         // Text and number attributes differ when absent. The id has no empty value to return, so
         // the read throws and creates nothing; the height is text, so the read returns an empty
         // string and writes height="". The expected XML therefore holds the one attribute and not
         // the other.
         IXMLComment c = p.types().pous()[0].body()[0].FBD().comment();
         EXPECT_THROW(c.localId(), EConvertError);
         EXPECT_EQ(c.height(), "");
       },
       "<comment height=\"\"/>"},
      {"contact appended", Project("<types><pous><pou name='a'><body><LD><coil localId='1'/></LD></body></pou></pous></types>"),
       [](const IXMLProject& p) { p.types().pous()[0].body()[0].LD().contact(); },
       "<coil localId=\"1\"/>\n            <contact/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IXMLProject p = LoadTC6ProjectFromText(c.xml);
    c.read(p);
    std::string saved = TC6ProjectText(p);
    EXPECT_NE(saved.find(c.saved), std::string::npos) << saved;
  }
}

TEST(TC6Binding, TypedAttributeValues) {
  // The last field records the attribute after the read. It lets a case show that reading neither
  // rewrites the text, as "TRUE" stays "TRUE", nor creates an attribute that was not there.
  struct Case {
    const char* text;  // nullptr: absent
    std::string result;
    const char* after;  // the attribute after the read; nullptr: absent
  };
  const std::string nullErr = "Could not convert variant of type (Null) into type (Boolean)";
  const Case cases[] = {
      {"true", "true", "true"},    {"TRUE", "true", "TRUE"}, {"1", "true", "1"},
      {"-1", "true", "-1"},        {"0", "false", "0"},      {"false", "false", "false"},
      {"", nullErr, ""},
      {"yes", "Could not convert variant of type (UnicodeString) into type (Boolean)", "yes"},
      // Absent: the read fails and leaves no empty attribute behind.
      {nullptr, nullErr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "<absent>");
    // For a null text the attribute is left out altogether, which is a different input from
    // constant=''. Both fail with the same message.
    std::string attr = c.text ? std::string(" constant='") + c.text + "'" : "";
    IXMLProject p = LoadTC6ProjectFromText(
        Project("<types><pous><pou name='a'><interface><localVars" + attr + "/></interface></pou></pous></types>"));
    IXMLVarList vl = p.types().pous()[0].interface().localVars()[0];
    std::string got;
    try {
      got = vl.constant() ? "true" : "false";
    } catch (const EConvertError& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.result);
    // Comparing optionals keeps the two empty outcomes apart: an attribute with empty text holds a
    // value, an absent one equals nullopt.
    EXPECT_EQ(vl.GetAttribute("constant"), c.after ? std::optional<std::string>(c.after) : std::nullopt);
  }

  // The number 5000000000 is above 4294967296 and so does not fit into 32 bits. The priority of a
  // transition is read as 64 bits and returns it, while the priority of a task is a 32-bit integer
  // and reports an overflow for the same text.
  IXMLProject p = LoadTC6ProjectFromText(Project(
      "<types><pous><pou name='a'><body><SFC><transition localId='1' priority='5000000000'/></SFC></body></pou></pous></types>"
      "<instances><configurations><configuration name='c'><resource name='r'>"
      "<task name='t' priority='5000000000'/><task name='u' priority='7'/></resource></configuration></configurations></instances>"));
  IXMLTransition tr = p.types().pous()[0].body()[0].SFC().transition();
  EXPECT_EQ(tr.priority(), 5000000000);
  tr.SetlocalId(INT64_MAX);
  EXPECT_EQ(tr.localId(), INT64_MAX);
  auto tasks = p.instances().configurations()[0].resource()[0].task();
  EXPECT_EQ(ErrorOf([&] { tasks[0].priority(); }),
            "Overflow while converting variant of type (UnicodeString) into type (Integer)");
  EXPECT_EQ(tasks[1].priority(), 7);
  // The range is checked before anything is written, so after the refused -3 the attribute still
  // reads 7. The upper end of the range, 65535, is accepted.
  EXPECT_THROW(tasks[1].Setpriority(-3), ERangeError);
  EXPECT_EQ(tasks[1].GetAttribute("priority"), "7");
  tasks[1].Setpriority(65535);
  EXPECT_EQ(tasks[1].GetAttribute("priority"), "65535");
  // The attributes single and interval are plain text to the binding, so even a value the schema
  // would not take is stored and returned unchanged.
  tasks[1].Setsingle("TRUE?");
  tasks[1].Setinterval("T#20ms");
  EXPECT_EQ(tasks[1].single(), "TRUE?");
  EXPECT_EQ(tasks[1].interval(), "T#20ms");

  // Setters: booleans as "true"/"false", integers in decimal, a null attribute removed.
  IXMLVarList vl = LoadTC6ProjectFromText(Project("<types><pous><pou name='a'><interface><localVars/></interface></pou></pous></types>"))
                       .types().pous()[0].interface().localVars()[0];
  vl.Setconstant(true);
  vl.Setretain(false);
  vl.Setname("x");
  // The attributes appear in the order in which they were set.
  EXPECT_EQ(vl.XML(), "<localVars constant=\"true\" retain=\"false\" name=\"x\"/>");
  vl.SetAttribute("name", std::nullopt);
  EXPECT_EQ(vl.XML(), "<localVars constant=\"true\" retain=\"false\"/>");
}

// The value kind of every typed attribute, and the text ones around them: slips in the
// class table that no shared project would show.
template <class T>
const char* Kind() {
  // The choice is made at compile time from the exact return type. A reference or const-qualified
  // type would match none of the branches and give "other", which makes the comparison fail
  // instead of passing by conversion.
  if constexpr (std::is_same_v<T, std::string>) return "text";
  else if constexpr (std::is_same_v<T, std::int64_t>) return "int64";
  else if constexpr (std::is_same_v<T, std::uint64_t>) return "uint64";
  else if constexpr (std::is_same_v<T, std::int32_t>) return "int32";
  else if constexpr (std::is_same_v<T, bool>) return "boolean";
  else return "other";
}
// The call sits inside decltype, so it is never executed: no document is needed and no attribute
// gets created. The class name is pasted onto TXML, so GW_KIND(Comment, height) names the type
// returned by TXMLComment::height().
#define GW_KIND(C, m) Kind<decltype(std::declval<const TXML##C&>().m())>()

TEST(TC6Binding, AttributeKinds) {
  struct Case {
    const char* what;
    // One side of the later comparison is a std::string so that EXPECT_EQ compares characters.
    // With two plain char pointers it would compare addresses.
    std::string kind;
    const char* expected;
  } cases[] = {
      {"connection refLocalId", GW_KIND(Connection, refLocalId), "uint64"},
      {"comment localId", GW_KIND(Comment, localId), "uint64"},
      {"comment height", GW_KIND(Comment, height), "text"},
      {"error localId", GW_KIND(Error, localId), "uint64"},
      {"connector localId", GW_KIND(Connector, localId), "uint64"},
      {"continuation localId", GW_KIND(Continuation, localId), "uint64"},
      {"position x", GW_KIND(Position, x), "text"},
      {"block localId", GW_KIND(Block, localId), "uint64"},
      {"block executionOrderId", GW_KIND(Block, executionOrderId), "uint64"},
      {"block width", GW_KIND(Block, width), "text"},
      {"block input negated", GW_KIND(Block_inputVariables_variable, negated), "boolean"},
      {"block input hidden", GW_KIND(Block_inputVariables_variable, hidden), "boolean"},
      {"block output edge", GW_KIND(Block_outputVariables_variable, edge), "text"},
      {"vendor inout storage", GW_KIND(VendorElement_inOutVariables_variable, storage), "text"},
      {"vendorElement executionOrderId", GW_KIND(VendorElement, executionOrderId), "uint64"},
      {"inVariable negated", GW_KIND(InVariable, negated), "boolean"},
      {"outVariable executionOrderId", GW_KIND(OutVariable, executionOrderId), "uint64"},
      {"inOutVariable negatedIn", GW_KIND(InOutVariable, negatedIn), "boolean"},
      {"inOutVariable negatedOut", GW_KIND(InOutVariable, negatedOut), "boolean"},
      {"inOutVariable edgeOut", GW_KIND(InOutVariable, edgeOut), "text"},
      {"label label", GW_KIND(Label_, label), "text"},
      {"jump localId", GW_KIND(Jump, localId), "uint64"},
      {"return executionOrderId", GW_KIND(Return, executionOrderId), "uint64"},
      {"actionBlock negated", GW_KIND(ActionBlock, negated), "boolean"},
      {"action localId", GW_KIND(ActionBlock_action, localId), "uint64"},
      {"action duration", GW_KIND(ActionBlock_action, duration), "text"},
      {"leftPowerRail localId", GW_KIND(LeftPowerRail, localId), "uint64"},
      {"rightPowerRail executionOrderId", GW_KIND(RightPowerRail, executionOrderId), "uint64"},
      {"coil negated", GW_KIND(Coil, negated), "boolean"},
      {"contact localId", GW_KIND(Contact, localId), "uint64"},
      {"step initialStep", GW_KIND(Step, initialStep), "boolean"},
      {"step negated", GW_KIND(Step, negated), "boolean"},
      {"macroStep localId", GW_KIND(MacroStep, localId), "uint64"},
      {"jumpStep targetName", GW_KIND(JumpStep, targetName), "text"},
      {"transition priority", GW_KIND(Transition, priority), "uint64"},
      {"condition negated", GW_KIND(Transition_condition, negated), "boolean"},
      {"selectionDivergence localId", GW_KIND(SelectionDivergence, localId), "uint64"},
      {"simultaneousConvergence localId", GW_KIND(SimultaneousConvergence, localId), "uint64"},
      {"task priority", GW_KIND(Project_instances_configurations_configuration_resource_task, priority), "int32"},
      {"task single", GW_KIND(Project_instances_configurations_configuration_resource_task, single), "text"},
      {"task interval", GW_KIND(Project_instances_configurations_configuration_resource_task, interval), "text"},
      {"varList constant", GW_KIND(VarList, constant), "boolean"},
      {"varList nonpersistent", GW_KIND(VarList, nonpersistent), "boolean"},
      {"varList name", GW_KIND(VarList, name), "text"},
      {"variable address", GW_KIND(VarListPlain_variable, address), "text"},
      {"string length", GW_KIND(String_, length), "text"},
      {"range lower", GW_KIND(RangeSigned, lower), "text"},
      {"arrayValue repetitionValue", GW_KIND(Value_arrayValue_value, repetitionValue), "text"},
      {"pageSize x", GW_KIND(Project_contentHeader_coordinateInfo_pageSize, x), "text"},
      {"contentHeader Comment", GW_KIND(Project_contentHeader, Comment), "text"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.kind, c.expected) << c.what;
}
#undef GW_KIND

// Indexes count the items of the list and not all children of the parent. With one dimension
// present, Insert(7) and Insert(1) both place the new one after it and still before baseType, just
// as Add() does.
TEST(TC6Binding, HostedListPositions) {
  struct Case {
    const char* what;
    std::function<void(const IXMLArray_&)> op;
    const char* xml;
  };
  const Case cases[] = {
      // In the schema's sequence: after the dimensions, before baseType.
      {"add before baseType", [](const IXMLArray_& a) { a.dimension().Add().Setlower("1"); },
       "<array><dimension lower=\"0\"/><dimension lower=\"1\"/><baseType/></array>"},
      {"insert 0 before all", [](const IXMLArray_& a) { a.dimension().Insert(0).Setlower("1"); },
       "<array><dimension lower=\"1\"/><dimension lower=\"0\"/><baseType/></array>"},
      // Past the last item the new one goes where Add puts it: the index counts the items.
      {"insert past end adds", [](const IXMLArray_& a) { a.dimension().Insert(7); },
       "<array><dimension lower=\"0\"/><dimension/><baseType/></array>"},
      {"insert at count adds", [](const IXMLArray_& a) { a.dimension().Insert(1); },
       "<array><dimension lower=\"0\"/><dimension/><baseType/></array>"},
      {"insert 1 of 2", [](const IXMLArray_& a) {
         // Add() first gives the bounds 0 and 2, then Insert(1) puts the new item before the
         // second of them, which results in 0, 1, 2.
         a.dimension().Add().Setlower("2");
         a.dimension().Insert(1).Setlower("1");
       },
       "<array><dimension lower=\"0\"/><dimension lower=\"1\"/><dimension lower=\"2\"/><baseType/></array>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IXMLProject p = LoadTC6ProjectFromText(Project(
        "<types><dataTypes><dataType name='t'><baseType><array><dimension lower='0'/><baseType/></array>"
        "</baseType></dataType></dataTypes></types>"));
    IXMLArray_ a = p.types().dataTypes()[0].baseType().array();
    c.op(a);
    EXPECT_EQ(a.XML(), c.xml);
  }
  // A foreign element inside pous is not counted as an item. Indexing past the items throws and
  // creates nothing, unlike the accessors for single children, and a negative index is refused in
  // the same way.
  IXMLProject p = LoadTC6ProjectFromText(Project("<types><pous><foo/></pous></types>"));
  EXPECT_EQ(p.types().pous().Count(), 0);
  EXPECT_EQ(ErrorOf([&] { p.types().pous()[0]; }), "List index out of bounds (0)");
  EXPECT_EQ(ErrorOf([&] { p.types().pous()[-1]; }), "List index out of bounds (-1)");
}

// ---- data types, values, POUs ------------------------------------------------------

TEST(TC6Binding, DataTypesAndValues) {
  IXMLProject p = LoadTC6ProjectFromText(Project(
      "<types><dataTypes><dataType name='arr'><baseType><array><dimension lower='1' upper='3'/><baseType><INT/></baseType></array></baseType>"
      "<initialValue><arrayValue><value repetitionValue='2'><simpleValue value='7'/></value></arrayValue></initialValue></dataType>"
      "<dataType name='e'><baseType><enum><values><value name='A'/><value name='B' value='5'/></values></enum></baseType></dataType>"
      "<dataType name='s'><baseType><struct><variable name='m'><type><BOOL/></type></variable></struct></baseType>"
      "<initialValue><structValue><value member='m'><simpleValue value='TRUE'/></value></structValue></initialValue></dataType>"
      "<dataType name='r'><baseType><subrangeSigned><range lower='-5' upper='5'/><baseType><INT/></baseType></subrangeSigned></baseType></dataType>"
      "</dataTypes></types>"));
  auto types = p.types().dataTypes();
  // The tests below index all four types, so a wrong count has to end the test here.
  ASSERT_EQ(types.Count(), 4);
  IXMLArray_ arr = types[0].baseType().array();
  EXPECT_EQ(arr.dimension()[0].upper(), "3");
  EXPECT_EQ(FirstElementName(arr.baseType()), "INT");
  // The arrayValue view is itself the list of its value elements, so it is indexed directly. Its
  // items have a class derived from the general value class, which is how simpleValue() is
  // available next to repetitionValue().
  auto av = types[0].initialValue().arrayValue()[0];
  EXPECT_EQ(av.repetitionValue(), "2");
  EXPECT_EQ(av.simpleValue().value(), "7");  // through the inherited accessor
  EXPECT_TRUE(av.Is<TXMLValue>());
  // Accessors whose XML names are C++ keywords carry a trailing underscore, as enum_ and struct_
  // do. The element names in the document stay enum and struct.
  auto values = types[1].baseType().enum_().values();
  ASSERT_EQ(values.Count(), 2);
  EXPECT_EQ(values[1].name(), "B");
  EXPECT_EQ(values[1].value(), "5");
  auto member = types[2].baseType().struct_().variable()[0];
  EXPECT_EQ(member.name(), "m");
  EXPECT_TRUE(member.type().ChildNodes().FindNode("BOOL"));
  EXPECT_EQ(types[2].initialValue().structValue()[0].member(), "m");
  EXPECT_EQ(types[3].baseType().subrangeSigned().range().lower(), "-5");
}

TEST(TC6Binding, PousInterfacesAndActions) {
  IXMLProject p = LoadTC6ProjectFromText(Project(
      "<types><pous><pou name='f' pouType='function'><interface><returnType><INT/></returnType>"
      "<inputVars><variable name='a'/></inputVars><accessVars><variable name='x'/></accessVars></interface>"
      "<actions><action name='act'><body><ST/></body></action></actions></pou>"
      "<pou name='g' pouType='program'/></pous></types>"));
  auto pous = p.types().pous();
  auto iface = pous[0].interface();
  // Insert(0) on localVars goes after returnType, where the schema has the lists.
  iface.localVars().Insert(0).variable().Add().Setname("v");
  EXPECT_EQ(iface.ChildNodes()[0].NodeName(), "returnType");
  EXPECT_EQ(iface.ChildNodes()[1].NodeName(), "localVars");
  // Is<>() accepts the node's own class and its base classes, so both checks hold for one node.
  EXPECT_TRUE(iface.ChildNodes()[1].Is<TXMLProject_types_pous_pou_interface_localVars>());
  EXPECT_TRUE(iface.ChildNodes()[1].Is<TXMLVarList>());
  EXPECT_EQ(iface.inputVars().Count(), 1);
  EXPECT_EQ(iface.accessVars()[0].variable()[0].name(), "x");
  // Inside a POU interface the accessVars element binds to an ordinary variable list. In a
  // configuration the same tag binds to TXMLVarListAccess, as the test of the instances shows, so
  // the parent decides here as well.
  EXPECT_FALSE(iface.accessVars()[0].Is<TXMLVarListAccess>());
  EXPECT_EQ(pous[0].actions()[0].name(), "act");
  EXPECT_EQ(FirstElementName(pous[0].actions()[0].body()), "ST");
  EXPECT_EQ(ErrorOf([&] { pous[1].body()[0]; }), "List index out of bounds (0)");
  // Clearing the interface empties every list.
  iface.ChildNodes().Clear();
  EXPECT_EQ(iface.localVars().Count(), 0);
  EXPECT_EQ(iface.inputVars().Count(), 0);
  // The bridge's steps: a variable with name and address, a BOOL type read into place.
  auto var = iface.localVars().Insert(0).variable().Add();
  var.Setname("DI_1201");
  var.SetAttribute("address", std::int64_t{1201});
  var.type().BOOL();
  EXPECT_EQ(var.XML(), "<variable name=\"DI_1201\" address=\"1201\"><type><BOOL/></type></variable>");
  // And the interface moved to the front of a POU that had none.
  auto g = pous[1];
  g.body().Add().FBD();
  auto gi = g.interface();
  // The node is already a child of this POU, so inserting it moves it. The expected XML holds a
  // single interface, in front of the body that was added first.
  g.ChildNodes().Insert(0, gi);
  EXPECT_EQ(g.XML(), "<pou name=\"g\" pouType=\"program\"><interface/><body><FBD/></body></pou>");
}

// ---- connections, bodies, FBD ------------------------------------------------------

const char* const kFbd =
    "<types><pous><pou name='p'><body><FBD>"
    "<inVariable localId='1' negated='true'><position x='12.50' y='x'/><connectionPointOut/><expression>A</expression></inVariable>"
    "<block localId='2' typeName='AND' executionOrderId='4'><inputVariables><variable formalParameter='IN1'>"
    "<connectionPointIn><connection refLocalId='1'/></connectionPointIn></variable>"
    "<variable formalParameter='IN2'><connectionPointIn><connection refLocalId='3' formalParameter='OUT'/></connectionPointIn></variable>"
    "</inputVariables><inOutVariables/><outputVariables><variable formalParameter='OUT'><connectionPointOut/></variable></outputVariables></block>"
    "<block localId='3' typeName='OR'><inputVariables/></block>"
    "<outVariable localId='4'><connectionPointIn><connection refLocalId='2' formalParameter='OUT'/></connectionPointIn><expression>Q</expression></outVariable>"
    "<label localId='5' label='L1'/><jump localId='6' label='L1'/>"
    "</FBD></body></pou></pous></types>";

// The network in kFbd feeds variable A into IN1 of the AND block and the OR block's OUT into IN2,
// and the AND block's OUT goes to Q. Its six elements are indexed below by their order in the
// text: the inVariable is 0, the blocks are 1 and 2, and the jump is 5.
TEST(TC6Binding, FbdNetworkAndConnections) {
  IXMLProject p = LoadTC6ProjectFromText(Project(kFbd));
  IXMLBody_FBD fbd = p.types().pous()[0].body()[0].FBD();
  EXPECT_EQ(fbd.block().localId(), 2);  // the first block
  TXMLNodeList items = fbd.ChildNodes();
  ASSERT_EQ(items.Count(), 6);
  EXPECT_TRUE(items[1].Is<TXMLBlock>());
  EXPECT_TRUE(items[2].Is<TXMLBlock>());
  EXPECT_EQ(items[2].As<TXMLBlock>().typeName(), "OR");
  EXPECT_EQ(items[4].As<TXMLLabel_>().label(), "L1");
  EXPECT_EQ(items[5].As<TXMLJump>().label(), "L1");

  IXMLInVariable in = fbd.inVariable();
  EXPECT_TRUE(in.negated());
  // Setting false writes the word "false" and does not remove the attribute. Coordinates are text,
  // so "12.50" keeps its trailing zero and even "x" comes back as it stands.
  in.Setnegated(false);
  EXPECT_EQ(in.GetAttribute("negated"), "false");
  EXPECT_EQ(in.position().x(), "12.50");
  EXPECT_EQ(in.position().y(), "x");
  EXPECT_EQ(in.expression(), "A");

  IXMLBlock b = fbd.block();
  EXPECT_EQ(b.executionOrderId(), 4);
  b.SetexecutionOrderId(3);
  EXPECT_EQ(b.GetAttribute("executionOrderId"), "3");
  auto inputs = b.inputVariables();
  ASSERT_EQ(inputs.Count(), 2);
  auto c2 = inputs[1].connectionPointIn().connection()[0];
  EXPECT_EQ(c2.refLocalId(), 3);
  EXPECT_EQ(c2.formalParameter(), "OUT");
  EXPECT_EQ(b.outputVariables()[0].formalParameter(), "OUT");
  EXPECT_EQ(b.inOutVariables().Count(), 0);

  // A new connection has no attributes until they are set.
  auto cpIn = fbd.outVariable().connectionPointIn();
  EXPECT_EQ(cpIn.connection().Count(), 1);
  auto added = cpIn.connection().Add();
  EXPECT_EQ(added.XML(), "<connection/>");
  // Counting the items of a list that is absent gives 0 and adds nothing, and the next XML
  // comparison would show a stray position element.
  EXPECT_EQ(added.position().Count(), 0);
  added.SetrefLocalId(17);
  EXPECT_EQ(added.XML(), "<connection refLocalId=\"17\"/>");
  // Both connections and expression can be written on one point.
  cpIn.Setexpression("B");
  EXPECT_EQ(cpIn.connection().Count(), 2);
  EXPECT_EQ(cpIn.expression(), "B");

  // An empty parameter list of the second block.
  auto empty = items[2].As<TXMLBlock>().inputVariables();
  EXPECT_EQ(empty.Count(), 0);
  EXPECT_EQ(empty.Add().XML(), "<variable/>");
}

// The odd qualifier "X?" comes back as written because the attribute is text to the binding, while
// hidden='1' is a boolean and reads as true.
TEST(TC6Binding, ActionBlocksAndVendorElements) {
  IXMLProject p = LoadTC6ProjectFromText(Project(
      "<types><pous><pou name='p'><body><SFC><actionBlock localId='1'>"
      "<action localId='2' qualifier='X?'><reference name='r'/><inline><ST/></inline></action>"
      "<action localId='3'/></actionBlock>"
      "<vendorElement localId='9'><alternativeText/><inputVariables><variable formalParameter='a' hidden='1'/></inputVariables></vendorElement>"
      "</SFC></body></pou></pous></types>"));
  IXMLBody_SFC sfc = p.types().pous()[0].body()[0].SFC();
  auto actions = sfc.actionBlock().action();
  ASSERT_EQ(actions.Count(), 2);
  EXPECT_EQ(actions[0].qualifier(), "X?");
  EXPECT_EQ(actions[0].reference().name(), "r");
  EXPECT_EQ(FirstElementName(actions[0].inline_()), "ST");
  EXPECT_TRUE(sfc.vendorElement().inputVariables()[0].hidden());
}

// ---- LD and SFC --------------------------------------------------------------------

TEST(TC6Binding, LdAndSfcElements) {
  IXMLProject p = LoadTC6ProjectFromText(Project(
      "<types><pous><pou name='p'>"
      "<transitions><transition name='T1'><body><ST/></body></transition></transitions>"
      "<body><LD><leftPowerRail localId='1'><position x='0' y='0'/>"
      "<connectionPointOut formalParameter='a'/><connectionPointOut formalParameter='b'/><connectionPointOut/></leftPowerRail>"
      "<coil localId='2'><variable>Q1</variable></coil><coil localId='3'/>"
      "<rightPowerRail localId='4'><connectionPointIn/></rightPowerRail></LD></body>"
      "<body><SFC><step localId='1' name='S' initialStep='true'/>"
      "<transition localId='2'><condition><inline name='c'><ST/></inline></condition></transition>"
      "<selectionConvergence localId='3'><connectionPointIn/><connectionPointIn/></selectionConvergence>"
      "<simultaneousConvergence localId='4'><connectionPointIn/></simultaneousConvergence>"
      "</SFC></body></pou></pous></types>"));
  auto pou = p.types().pous()[0];
  IXMLBody_LD ld = pou.body()[0].LD();
  // With two coils in the body, coil() gives the first one. The second is reached through
  // ChildNodes(), where it has index 2 behind the rail and the first coil.
  EXPECT_EQ(ld.coil().localId(), 2);
  EXPECT_EQ(ld.coil().variable(), "Q1");
  ld.coil().Setvariable("Q2");
  EXPECT_EQ(ld.coil().XML(), "<coil localId=\"2\"><variable>Q2</variable></coil>");
  EXPECT_TRUE(ld.ChildNodes()[2].Is<TXMLCoil>());

  auto outs = ld.leftPowerRail().connectionPointOut();
  ASSERT_EQ(outs.Count(), 3);
  EXPECT_EQ(outs[1].formalParameter(), "b");
  EXPECT_TRUE(outs[1].Is<TXMLConnectionPointOut>());
  // The count goes from 3 to 4 with this insertion and to 5 with the Add() below. The new item has
  // to follow the position element, since index 0 refers to the first connection point and not to
  // the first child.
  outs.Insert(0).SetformalParameter("z");
  // Before the first item, after the position the schema puts first.
  EXPECT_EQ(ld.leftPowerRail().ChildNodes()[0].NodeName(), "position");
  EXPECT_EQ(ld.leftPowerRail().ChildNodes()[1].NodeName(), "connectionPointOut");
  EXPECT_EQ(outs[0].formalParameter(), "z");
  outs.Add();
  EXPECT_EQ(outs.Count(), 5);
  // Comparing ClassInfo() demands the exact class. Is<>() would also accept a derived one, such as
  // the special class that selectionConvergence uses for its connection points, and so could not
  // tell the two bindings apart.
  EXPECT_EQ(ld.rightPowerRail().connectionPointIn()[0].ClassInfo(), &TXMLConnectionPointIn::Info);

  IXMLBody_SFC sfc = pou.body()[1].SFC();
  EXPECT_TRUE(sfc.step().initialStep());
  sfc.step().Setnegated(true);
  EXPECT_EQ(sfc.step().GetAttribute("negated"), "true");
  auto cond = sfc.transition().condition().inline_();
  EXPECT_EQ(cond.name(), "c");
  EXPECT_EQ(FirstElementName(cond), "ST");
  EXPECT_TRUE(cond.Is<TXMLBody>());
  auto sel = sfc.selectionConvergence().connectionPointIn();
  EXPECT_EQ(sel.Count(), 2);
  EXPECT_TRUE(sel[0].Is<TXMLSelectionConvergence_connectionPointIn>());
  EXPECT_TRUE(sel[0].Is<TXMLConnectionPointIn>());
  EXPECT_EQ(sfc.simultaneousConvergence().connectionPointIn()[0].ClassInfo(), &TXMLConnectionPointIn::Info);
  // Two classes bind `transition`; the parent decides.
  EXPECT_TRUE(sfc.ChildNodes()[1].Is<TXMLTransition>());
  EXPECT_TRUE(pou.ChildNodes()[0].As<TXMLProject_types_pous_pou_transitions>()[0]
                  .Is<TXMLProject_types_pous_pou_transitions_transition>());
  EXPECT_EQ(pou.transitions()[0].name(), "T1");
}

// ---- instances ---------------------------------------------------------------------

TEST(TC6Binding, InstancesConfigurationsResources) {
  IXMLProject p = LoadTC6ProjectFromText(Project(
      "<instances><configurations><configuration name='c'>"
      "<resource name='r'><task name='t1'><pouInstance name='i1' typeName='p'/></task>"
      "<task name='t2'><pouInstance name='i2' typeName='p'/></task><pouInstance name='i3' typeName='p'/></resource>"
      "<globalVars><variable name='g1'/></globalVars><globalVars/>"
      "<accessVars><accessVariable alias='a' instancePathAndName='c.r.x'/></accessVars>"
      "<configVars><configVariable instancePathAndName='c.r.y' address='%IX0'/></configVars>"
      "</configuration></configurations></instances>"));
  auto confs = p.instances().configurations();
  auto conf = confs[0];
  auto res = conf.resource()[0];
  // Lists count direct children only. The instances i1 and i2 belong to their tasks, so the
  // resource itself has a single one, i3.
  EXPECT_EQ(res.task().Count(), 2);
  EXPECT_EQ(res.pouInstance().Count(), 1);
  EXPECT_EQ(res.task()[0].pouInstance().Count(), 1);
  EXPECT_EQ(res.task()[1].pouInstance()[0].name(), "i2");
  // The second globalVars element is empty and still counts as an item.
  EXPECT_EQ(conf.globalVars().Count(), 2);
  EXPECT_EQ(conf.globalVars()[0].variable()[0].name(), "g1");
  EXPECT_TRUE(conf.accessVars().Is<TXMLVarListAccess>());
  EXPECT_EQ(conf.accessVars().accessVariable()[0].alias(), "a");
  EXPECT_EQ(conf.configVars().configVariable()[0].address(), "%IX0");
  // The configuration is added through one view and found below through a freshly obtained one, so
  // both work on the same element. Counting its resources and global variables in between leaves
  // it as an empty element.
  auto added = confs.Add();
  EXPECT_EQ(confs.Count(), 2);
  EXPECT_EQ(added.resource().Count(), 0);
  EXPECT_EQ(added.globalVars().Count(), 0);
  EXPECT_EQ(p.instances().configurations().ChildNodes()[1].XML(), "<configuration/>");
}

// Saving indents a project, but in mixed content white space is part of the text. The two blanks
// between the bold and italic parts and the line break inside the paragraph must therefore come
// out as they went in, and the CDATA section must remain one.
TEST(TC6Binding, FormattedTextSurvivesSaving) {
  const std::string doc =
      "<documentation><xhtml:p xmlns:xhtml='http://www.w3.org/1999/xhtml'>Line <xhtml:b>bold</xhtml:b>  <xhtml:i>it</xhtml:i>\n"
      "  second</xhtml:p></documentation>";
  IXMLProject p = LoadTC6ProjectFromText(Project(
      doc + "<types><pous><pou name='p'><body><ST><xhtml:p xmlns:xhtml='http://www.w3.org/1999/xhtml'>"
            "<![CDATA[\nIF a THEN\n  b := 1;\nEND_IF;\n]]></xhtml:p></ST></body></pou></pous></types>"));
  std::string saved = TC6ProjectText(p);
  EXPECT_NE(saved.find("<xhtml:p xmlns:xhtml=\"http://www.w3.org/1999/xhtml\">Line <xhtml:b>bold</xhtml:b>  "
                       "<xhtml:i>it</xhtml:i>\n  second</xhtml:p>"),
            std::string::npos)
      << saved;
  EXPECT_NE(saved.find("<![CDATA[\nIF a THEN\n  b := 1;\nEND_IF;\n]]>"), std::string::npos) << saved;
  // Loading the saved text and saving it again must change nothing, so repeated saving cannot make
  // the text drift.
  EXPECT_EQ(TC6ProjectText(LoadTC6ProjectFromText(saved)), saved);
}

TEST(TC6Binding, VendorDataStaysUnchanged) {
  // The line break, the tab and the repeated blanks are what a reformatting save would alter. The
  // expected text differs from this one only in its quotes, which are written as double quotes.
  const std::string vendor =
      "<v:cfg xmlns:v='urn:vendor'>\n\t<v:item a='1'> keep  this </v:item>\n</v:cfg>";
  IXMLProject p = LoadTC6ProjectFromText(Project("<addData><data name='x' handleUnknown='preserve'>" + vendor +
                                                 "</data></addData>"));
  auto data = p.addData()[0];
  EXPECT_EQ(data.name(), "x");
  EXPECT_EQ(data.handleUnknown(), "preserve");
  std::string saved = TC6ProjectText(p);
  EXPECT_NE(saved.find("<v:cfg xmlns:v=\"urn:vendor\">\n\t<v:item a=\"1\"> keep  this </v:item>\n</v:cfg>"),
            std::string::npos)
      << saved;
}

// ---- views of removed nodes, as the bridge holds them ------------------------------

TEST(TC6Binding, ViewsOfRemovedNodes) {
  const std::string xml = Project(
      "<types><pous><pou name='a'><body><FBD/></body><interface><localVars><variable name='v'/></localVars></interface></pou>"
      "<pou name='b'/></pous></types>");
  {
    // Moving the interface first: remove, then insert.
    IXMLProject p = LoadTC6ProjectFromText(xml);
    auto pou = p.types().pous()[0];
    // The body comes first in this POU, so the interface is child 1.
    TXMLNode iface = pou.ChildNodes()[1];
    // Remove() takes the node out of its parent while this view still holds it, so it can be
    // inserted again with its contents, and the variable inside is read afterwards to prove it.
    pou.ChildNodes().Remove(iface);
    pou.ChildNodes().Insert(0, iface);
    EXPECT_EQ(pou.ChildNodes()[0].NodeName(), "interface");
    EXPECT_EQ(pou.interface().localVars()[0].variable()[0].name(), "v");
  }
  const std::string dead = " was removed from its document";
  struct Case {
    const char* what;
    std::function<void(const IXMLProject&)> run;
  } cases[] = {
      {"pous cleared", [&](const IXMLProject& p) {
         auto pou = p.types().pous()[0];
         p.types().pous().Clear();
         // A view of a removed node answers with an error that says so, instead of returning an
         // empty name that a caller might take for data.
         EXPECT_NE(ErrorOf([&] { pou.name(); }).find(dead), std::string::npos);
       }},
      {"pou deleted", [&](const IXMLProject& p) {
         auto pou = p.types().pous()[0];
         p.types().pous().Delete(0);
         EXPECT_NE(ErrorOf([&] { pou.name(); }).find(dead), std::string::npos);
         // After the deletion the second POU moves up to index 0.
         EXPECT_EQ(p.types().pous()[0].name(), "b");
       }},
      {"interface cleared", [&](const IXMLProject& p) {
         auto iface = p.types().pous()[0].interface();
         auto locals = iface.localVars()[0];
         iface.ChildNodes().Clear();
         // The view belongs to a list below the cleared interface, and both reading and adding
         // through it fail. The interface view itself stays valid, because its element was not
         // removed, and the saved text shows that the refused Add() left no variable behind.
         EXPECT_NE(ErrorOf([&] { locals.variable().Count(); }).find(dead), std::string::npos);
         EXPECT_NE(ErrorOf([&] { locals.variable().Add(); }).find(dead), std::string::npos);
         EXPECT_EQ(iface.localVars().Count(), 0);
         EXPECT_EQ(TC6ProjectText(p).find("variable"), std::string::npos);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.run(LoadTC6ProjectFromText(xml));
  }
}

// ---- values XML cannot hold, and what saving keeps ---------------------------------

TEST(TC6Binding, ValuesAreSavedAsTheyWereSet) {
  IXMLProject p = LoadTC6Project(kFixtures + "default_project.xml");
  p.fileHeader().SetcompanyName("M\xC3\xBCller");
  // The first value holds a lone byte E9, which is not valid UTF-8, and the others are control
  // characters that XML 1.0 does not allow. They are refused when set, before they could reach a
  // file.
  const char* refused[] = {"caf\xE9", "\x01", "\x1f", "\x0b"};
  for (const char* v : refused) {
    EXPECT_THROW(p.fileHeader().SetproductName(v), EXMLValueError) << v;
  }
  // The length is passed so that the zero byte becomes part of the string. Built from the literal
  // alone, the value would end after "ab" and be accepted.
  EXPECT_THROW(p.fileHeader().SetproductName(std::string("ab\0cd", 5)), EXMLValueError);
  EXPECT_THROW(p.contentHeader().SetComment("caf\xE9"), EXMLValueError);
  // An XML parser turns a raw carriage return into a line feed while reading. For this text to
  // come back equal, the saving side has to write its carriage returns in a form that survives,
  // such as a character reference.
  const std::string text = "c1\r\nc2\rc3";
  p.contentHeader().SetComment(text);
  auto file = TempFile("values.xml");
  SaveTC6Project(p, file);
  const std::string bytes = ReadFile(file);
  EXPECT_NE(bytes.find("companyName=\"M\xC3\xBCller\""), std::string::npos);  // once encoded
  IXMLProject back = LoadTC6Project(file);
  EXPECT_EQ(back.fileHeader().companyName(), "M\xC3\xBCller");
  EXPECT_EQ(back.contentHeader().Comment(), text);
  std::filesystem::remove(file);
}

// ---- faults found from outside ---------------------------------------------------------

// Ids are unsignedLong in the schema: the full range reads, and signs are refused as the
// schema refuses them.
TEST(TC6Binding, IdsAreUnsignedLong) {
  // The largest value, 18446744073709551615, is 2 to the power of 64 less 1, and the next number
  // up is reported as an overflow. A plus sign is refused for ids, while a task's priority reads
  // "+5" as 5.
  struct Case {
    const char* text;
    std::string read;  // the value as text, or the error
  } cases[] = {
      {"18446744073709551615", "18446744073709551615"},
      {"0", "0"},
      {"7", "7"},
      {"-5", "Could not convert variant of type (UnicodeString) into type (UInt64)"},
      {"+5", "Could not convert variant of type (UnicodeString) into type (UInt64)"},
      {"5.0", "Could not convert variant of type (UnicodeString) into type (UInt64)"},
      {"true", "Could not convert variant of type (UnicodeString) into type (UInt64)"},
      {"18446744073709551616", "Overflow while converting variant of type (UnicodeString) into type (UInt64)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    IXMLProject p = LoadTC6ProjectFromText(Project(std::string("<types><pous><pou name='a'><body><FBD><block localId='") +
                                                   c.text + "' executionOrderId='" + c.text +
                                                   "'><inputVariables><variable><connectionPointIn><connection refLocalId='" +
                                                   c.text + "'/></connectionPointIn></variable></inputVariables></block>"
                                                   "</FBD></body></pou></pous></types>"));
    IXMLBlock b = p.types().pous()[0].body()[0].FBD().block();
    // Returns the value or the error as one string, so that each of the three ids can be compared
    // with the same expected text. The callable is passed in because the read has to happen inside
    // the try block.
    auto text = [](auto read) {
      try {
        return std::to_string(read());
      } catch (const EConvertError& e) {
        return std::string(e.what());
      }
    };
    EXPECT_EQ(text([&] { return b.localId(); }), c.read);
    EXPECT_EQ(text([&] { return b.executionOrderId(); }), c.read);
    EXPECT_EQ(text([&] { return b.inputVariables()[0].connectionPointIn().connection()[0].refLocalId(); }), c.read);
  }
  IXMLBlock b = NewTC6Project().types().pous().Add().body().Add().FBD().block();
  b.SetlocalId(18446744073709551615ull);
  EXPECT_EQ(b.GetAttribute("localId"), "18446744073709551615");
}

// A project nests tens of levels deep; a file nested thousands deep is refused on load.
TEST(TC6Binding, LoadRefusesDeepNesting) {
  // Each step adds two levels, an array and its baseType, on top of five outer ones. A depth of 40
  // gives 85 levels and loads; a depth of 20000 gives 40005 and is refused.
  auto nested = [](int depth) {
    std::string inner;
    for (int i = 0; i < depth; ++i) inner += "<array><baseType>";
    for (int i = 0; i < depth; ++i) inner += "</baseType></array>";
    return Project("<types><dataTypes><dataType name='t'><baseType>" + inner + "</baseType></dataType></dataTypes></types>");
  };
  EXPECT_NO_THROW(LoadTC6ProjectFromText(nested(40)));
  try {
    LoadTC6ProjectFromText(nested(20000));
    ADD_FAILURE() << "loaded";
  } catch (const EXMLParseError& e) {
    EXPECT_EQ(e.Code(), xfTooDeep) << e.what();
  }
  auto file = TempFile("deep.xml");
  {
    // The stream lives in a block of its own so that it is closed, and its content flushed, before
    // the file is loaded.
    std::ofstream out(file, std::ios::binary);
    out << nested(20000);
  }
  EXPECT_THROW(LoadTC6Project(file), EXMLParseError);
  std::filesystem::remove(file);
  // The limit itself: 256 levels, the project element the first, load; 257 do not.
  for (const int levels : {256, 257}) {
    SCOPED_TRACE(levels);
    std::string text = "<project xmlns='http://www.plcopen.org/xml/tc6_0201'>";
    // Counting starts at 1 because the project element is the first level, so 256 levels mean 255
    // nested elements inside it.
    for (int i = 1; i < levels; ++i) text += "<x>";
    for (int i = 1; i < levels; ++i) text += "</x>";
    text += "</project>";
    if (levels == 256) {
      EXPECT_NO_THROW(LoadTC6ProjectFromText(text));
    } else {
      try {
        LoadTC6ProjectFromText(text);
        ADD_FAILURE() << "loaded";
      } catch (const EXMLParseError& e) {
        EXPECT_EQ(e.Code(), xfTooDeep) << e.what();
      }
    }
  }
}

// The FBD translation reads an operand as the text of its expression, whatever nodes hold it.
TEST(TC6Binding, ExpressionsOfSeveralTextNodes) {
  struct Case {
    const char* content;
    const char* text;
  } cases[] = {
      {"\n  <![CDATA[A]]>\n", "\n  A\n"},
      {"<![CDATA[a]]]]><![CDATA[>b]]>", "a]]>b"},
      {"x<![CDATA[<y>]]>", "x<y>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    IXMLProject p = LoadTC6ProjectFromText(Project(std::string("<types><pous><pou name='a'><body><FBD><inVariable localId='1'>"
                                                               "<connectionPointOut/><expression>") +
                                                   c.content + "</expression></inVariable></FBD></body></pou></pous></types>"));
    TXMLNode in = p.types().pous()[0].body()[0].FBD().ChildNodes()[0];
    // The generic Text() and the typed accessor must agree, since callers can reach the same
    // operand either way.
    EXPECT_EQ(in.ChildNodes().FindNode("expression").Text(), c.text);
    EXPECT_EQ(in.As<TXMLInVariable>().expression(), c.text);
  }
}

// Every edit kind the binding offers, on the projects a user opens (the default project in
// the older namespace among them), gives a file the v2.01 schema takes.
TEST(TC6Binding, EditedProjectsValidate) {
  if (!HaveXmllint()) GTEST_SKIP() << "xmllint not found: install libxml2-utils to validate saved projects";
  auto st = [](const IXMLBody& body, const std::string& code) {
    body.ST().AddChildNS("xhtml:p", kXHTMLNamespace).SetText(code);
  };
  struct Case {
    const char* what;
    std::function<void(const IXMLProject&)> edit;
  } cases[] = {
      {"nothing", [](const IXMLProject&) {}},
      {"body inserted before the first body of a POU with an interface", [&](const IXMLProject& p) {
         auto pou = p.types().pous().Add();
         pou.Setname("a");
         pou.SetpouType("program");
         auto v = pou.interface().localVars().Add().variable().Add();
         v.Setname("x");
         v.type().BOOL();
         st(pou.body().Add(), "x := 1;");
         // Goes before the first body but must stay behind the interface, which the schema has in
         // front of all bodies.
         st(pou.body().Insert(0), "x := 0;");
       }},
      {"variable lists inserted before the return type and the first list", [&](const IXMLProject& p) {
         auto pou = p.types().pous().Add();
         pou.Setname("f");
         pou.SetpouType("function");
         auto iface = pou.interface();
         iface.returnType().INT();
         auto in = iface.inputVars().Add().variable().Add();
         in.Setname("i");
         in.type().INT();
         // No localVars exist yet although inputVars does, so index 0 must lead to a place after
         // the return type. Variables are then inserted twice at the front, which leaves w ahead
         // of x.
         auto v = iface.localVars().Insert(0).variable().Insert(0);
         v.Setname("x");
         v.type().BOOL();
         auto w = iface.localVars()[0].variable().Insert(0);
         w.Setname("w");
         w.type().BOOL();
         st(pou.body().Add(), "f := i;");
       }},
      {"dimension inserted in front, and past the end", [](const IXMLProject& p) {
         auto t = p.types().dataTypes().Add();
         t.Setname("t");
         auto array = t.baseType().array();
         array.baseType().INT();
         // The elements of a braced list are evaluated from left to right, so Add() runs first,
         // the next goes in front of it, and index 9 lies past the end and appends. All three
         // views stay valid during the later insertions.
         for (auto d : {array.dimension().Add(), array.dimension().Insert(0), array.dimension().Insert(9)}) {
           d.Setlower("0");
           d.Setupper("1");
         }
       }},
      {"ids at the top of their range", [&](const IXMLProject& p) {
         auto pou = p.types().pous().Add();
         pou.Setname("b");
         pou.SetpouType("program");
         auto fbd = pou.body().Add().FBD();
         auto in = fbd.inVariable();
         in.SetlocalId(18446744073709551615ull);
         in.SetexecutionOrderId(18446744073709551615ull);
         in.position().Setx("0");
         in.position().Sety("0");
         in.Setexpression("TRUE");
         auto out = fbd.outVariable();
         out.SetlocalId(1);
         out.position().Setx("0");
         out.position().Sety("0");
         out.connectionPointIn().connection().Add().SetrefLocalId(18446744073709551615ull);
         out.Setexpression("y");
       }},
      {"items removed and deleted", [&](const IXMLProject& p) {
         auto pous = p.types().pous();
         // The sources already hold a different number of POUs, so positions are counted from
         // here. With 7 present, a, b and c get the indexes 7, 8 and 9. Removing index 8 and then
         // index 7 moves c to 7, which is the index used afterwards.
         const std::int32_t first = pous.Count();
         for (const char* name : {"a", "b", "c"}) {
           auto pou = pous.Add();
           pou.Setname(name);
           pou.SetpouType("program");
           st(pou.body().Add(), "x := 0;");
           st(pou.body().Add(), "x := 1;");
         }
         pous.Remove(pous[first + 1]);
         pous.Delete(first);
         auto c = pous[first];
         c.body().Delete(0);
         // The first of c's two bodies is already deleted, so index 0 now means the second. For a
         // moment the POU has no body, and the one added next must make it valid again.
         c.body().Remove(c.body()[0]);
         st(c.body().Add(), "x := 2;");
         auto v = c.interface().localVars().Add().variable().Add();
         v.Setname("x");
         v.type().BOOL();
         c.interface().ChildNodes().Delete(0);
       }},
      {"names refused on the way", [&](const IXMLProject& p) {
         auto pou = p.types().pous().Add();
         // A name with markup in it could smuggle in further attributes or elements when saved, so
         // it is refused as a name. The POU is completed afterwards and has to validate, which
         // shows that the refused calls left nothing behind.
         EXPECT_THROW(pou.SetAttribute("name=\"a\" pouType", "program"), EXMLValueError);
         EXPECT_THROW(pou.AddChild("body><x"), EXMLValueError);
         EXPECT_THROW(pou.AddChildNS("q:addData", ""), EXMLValueError);
         pou.Setname("a");
         pou.SetpouType("program");
         st(pou.body().Add(), "x := 1;");
       }},
  };
  // Every edit runs on both projects, one nearly empty and one with content of its own, so an edit
  // must not assume that the lists it works on start out empty.
  const std::string sources[] = {kFixtures + "default_project.xml", kShared + "first_steps.plc.xml"};
  for (const std::string& source : sources) {
    for (const Case& c : cases) {
      SCOPED_TRACE(source + ": " + c.what);
      IXMLProject p = LoadTC6Project(source);
      c.edit(p);
      auto path = TempFile("edited.xml");
      SaveTC6Project(p, path);
      std::string messages;
      EXPECT_EQ(ValidateWithXmllint(path.string(), messages), 0) << messages << TC6ProjectText(p);
      std::filesystem::remove(path);
    }
  }
}

// ---- one check for every project read ----------------------------------------------

TEST(TC6Binding, LoadRefusesWhatIsNotWellFormed) {
  // The codes are compared exactly, which keeps the reasons apart: an undeclared entity gives 105,
  // while a document type that declares one is refused with 107. A repeated xmlns is treated like
  // any other repeated attribute and gives 106.
  struct Case {
    std::string xml;
    std::int32_t code;
  } cases[] = {
      {"<project xmlns='http://www.plcopen.org/xml/tc6_0201' a='1' a='2'/>", 106},
      {Project("") + "<project/>", 100},
      {Project("") + "text", 101},
      {Project("<x:types/>"), 12},
      {Project("<fileHeader companyName='&foo;'/>"), 105},
      {"<!DOCTYPE project [<!ENTITY e 'x'>]>" + Project("<fileHeader companyName='&e;'/>"), 107},
      {Project("<fileHeader companyName='a<b'/>"), 104},
      {"<project xmlns='http://www.plcopen.org/xml/tc6_0201' xmlns='http://www.plcopen.org/xml/tc6_0201'/>", 106},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    try {
      LoadTC6ProjectFromText(c.xml);
      ADD_FAILURE() << "loaded";
    } catch (const EXMLParseError& e) {
      EXPECT_EQ(e.Code(), c.code) << e.what();
      EXPECT_EQ(e.Line(), 1u);
      EXPECT_NE(std::string(e.what()).find(" at line 1, column "), std::string::npos) << e.what();
    }
  }
}

// What the binding saves, its loader opens again: a project built deeper than the load
// limit is refused when saved (or the limit is not the loader's alone), never written to
// be refused on the next opening.
TEST(TC6Binding, SavedProjectsDeeperThanTheLimitAreNotWritten) {
  IXMLProject p = NewTC6Project();
  TXMLNode n = p.types().dataTypes().Add().baseType();
  // Each pass goes two levels deeper, through array and baseType, so the loop ends well beyond the
  // limit. The As<>() call is needed because n is held as a plain node.
  for (int i = 0; i < kTC6MaxDepth; ++i) n = n.As<TXMLDataType>().array().baseType();
  auto path = TempFile("too_deep.xml");
  bool saved = true;
  // Either outcome is accepted here as long as they fit together: the save is refused, or the
  // written file opens again.
  try {
    SaveTC6Project(p, path);
  } catch (const Error&) {
    saved = false;
  }
  if (saved) {
    EXPECT_NO_THROW(LoadTC6Project(path)) << "saved, and refused on opening";
  }
  std::filesystem::remove(path);
  // At the limit: 256 levels (the project element the first) save and open again, 257 fail
  // to save and leave the file as it was.
  for (const int levels : {256, 257}) {
    SCOPED_TRACE(levels);
    IXMLProject q = NewTC6Project();
    TXMLNode e = q;
    for (int i = 1; i < levels; ++i) e = e.AddChild("x");
    // Removes what an earlier round left, so that the check for existence below can show that a
    // refused save creates no file. Removing a file that is not there is no error.
    std::filesystem::remove(path);
    if (levels <= kTC6MaxDepth) {
      ASSERT_NO_THROW(SaveTC6Project(q, path));
      EXPECT_NO_THROW(LoadTC6Project(path));
    } else {
      EXPECT_THROW(SaveTC6Project(q, path), EXMLDocError);
      EXPECT_FALSE(std::filesystem::exists(path));
    }
  }
  std::filesystem::remove(path);
}

// A task's priority is an integer from 0 to 65535 in the schema: texts it refuses are not
// read as some number, and values outside the range are not written.
TEST(TC6Binding, TaskPriorityKeepsToItsRange) {
  // Several of these would pass a loose conversion: "4.5" could be rounded, "1e2" taken as 100 and
  // "true" as 1. The last two are integers but lie outside 0 to 65535.
  for (const char* text : {"true", "4.5", "1e2", "-1", "70000"}) {
    SCOPED_TRACE(text);
    IXMLProject p = LoadTC6ProjectFromText(Project(
        std::string("<instances><configurations><configuration name='c'><resource name='r'><task name='t' priority='") +
        text + "'/></resource></configuration></configurations></instances>"));
    auto task = p.instances().configurations()[0].resource()[0].task()[0];
    EXPECT_THROW(task.priority(), EConvertError);
  }
  // These are valid ways to write an integer in the schema: surrounding blanks, a plus sign and
  // leading zeros do not change the value, so "007" reads as 7.
  const std::pair<const char*, std::int32_t> good[] = {{"0", 0}, {" 7 ", 7}, {"+5", 5}, {"007", 7}, {"65535", 65535}};
  for (const auto& [text, value] : good) {
    SCOPED_TRACE(text);
    IXMLProject p = LoadTC6ProjectFromText(Project(
        std::string("<instances><configurations><configuration name='c'><resource name='r'><task name='t' priority='") +
        text + "'/></resource></configuration></configurations></instances>"));
    EXPECT_EQ(p.instances().configurations()[0].resource()[0].task()[0].priority(), value);
  }
  auto task = NewTC6Project().instances().configurations().Add().resource().Add().task().Add();
  // Here it matters just that both values are refused; the exception type, ERangeError, is pinned
  // for -3 in TypedAttributeValues.
  EXPECT_ANY_THROW(task.Setpriority(-1));
  EXPECT_ANY_THROW(task.Setpriority(70000));
}

}  // namespace
}  // namespace gw::tc6
