// Formula elements: their buffers, expression trees and filter chains.
#include "xml_fixture.h"
#include "setup_KalvexXMLUtils.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Py.h"
#include "setup_frm.h"
#include "setup_typeDefs.h"
#include "setup_typeDefs_frm.h"

namespace gw::test {
namespace {

// Turns formula texts into XML elements and checks the buffers, expressions and filters that come
// out. FrmConf supplies a device with four inputs, AddObj and AddFrm extend the configuration, and
// FrmConf::Formula builds the tree and finds one element by its id. Shape and Expressions reduce
// an element to something that compares as text. Python functions have to be registered before a
// formula that calls them is added. The last test goes the other way and reads values from XML
// text back into existing objects.
Objekt& AddObj(XmlConf& t, Device& d, std::uint8_t type, std::uint32_t up) {
  Objekt* o = t.doc->AddObjectsPS(&d, nullptr, -1, 1);
  o->SetioType(type);
  o->SetobjectAddrUp(up);
  return *o;
}

// Appends a formula and fetches it as the last one, at FormulaCount() - 1, so the n-th call on a
// new configuration gets number n - 1, which appears in ids such as DI_f0.
ObjektFrm& AddFrm(XmlConf& t, std::uint8_t type, std::uint32_t up, const char* text) {
  t.doc->AddFormulasPS(nullptr, -1, 1);
  ObjektFrm* f = t.doc->GetFrmObjX(t.doc->FormulaCount() - 1);
  EXPECT_TRUE(f);
  f->SetioType(type);
  f->SetobjectAddrUp(up);
  f->SetFormula(text);
  return *f;
}

// "name[attr=value ...]" of the children, element by element.
std::string Shape(pugi::xml_node n) {
  std::string s;
  for (pugi::xml_node c : n.children()) {
    // Text and comments between the elements are passed over, so white space cannot change the
    // result.
    if (c.type() != pugi::node_element) continue;
    s += (s.empty() ? "" : ",") + std::string(c.name());
    const std::string a = Attrs(c);
    // Brackets appear only when there are attributes: an operand gives "a[buffer=...]", a bare
    // element such as Operation just its name.
    if (!a.empty()) s += "[" + a + "]";
  }
  return s;
}

// The tests take index 0 as the outermost operation of the formula and later entries as its
// sub-expressions.
std::vector<pugi::xml_node> Expressions(pugi::xml_node f) { return Children(f, "Expression"); }

// Objects 1, 2, 3 and 5 are DIs with those up addresses on a device of port 1.
struct FrmConf : XmlConf {
  Device* dev;
  explicit FrmConf(const char* code = "QB5") : XmlConf(code, 1) {
    P(0).Protocol = 1;
    dev = &AddDev(0);
    // Address 4 is left out on purpose for the ids: the status object has position 0 and the
    // inputs positions 1 to 4, so @3 becomes DI_0_3 but @5 becomes DI_0_4. Ids carry the position,
    // not the address.
    for (std::uint32_t up : {1U, 2U, 3U, 5U}) AddObj(*this, *dev, otDI, up);
  }
  // Builds the whole tree anew on each call. An unknown id gives an empty node, which the callers
  // catch with ASSERT_TRUE.
  pugi::xml_node Formula(const std::string& id) {
    const pugi::xml_node gw = Build();
    for (pugi::xml_node c : gw.child("Objects").children("Formula"))
      if (id == c.attribute("id").value()) return c;
    return {};
  }
};

TEST(XmlFormulas, WrittenOnlyWithAnAddressOrDenial) {
  struct Case {
    std::uint32_t up;
    const char* doao;
    const char* deny;
    bool written;
  };
  // Either an up address or a denying output is enough for the element: 0 with "0" writes nothing,
  // 10 with "0" and 0 with "2" both write it.
  const Case cases[] = {{0, "0", "0", false}, {10, "0", "0", true}, {0, "0", "2", true}};
  for (const Case& c : cases) {
    FrmConf t;
    ObjektFrm& f = AddFrm(t, otDI, c.up, "@1");
    f.SetFormulaDenyDOName(c.deny);
    const pugi::xml_node gw = t.Build();
    EXPECT_EQ(static_cast<bool>(gw.child("Objects").child("Formula")), c.written) << c.up << "/" << c.deny;
  }
}

TEST(XmlFormulas, ObjectAddedToItselfHasTwoBuffers) {
  FrmConf t;
  AddFrm(t, otDI, 10, "@5+@5");
  const pugi::xml_node f = t.Formula("DI_f0");
  ASSERT_TRUE(f) << t.xml.FormattedText();
  EXPECT_EQ(Attrs(f), "type=DI id=DI_f0 oldId=5 comment=");
  // Both operands read the same object, so the plain id DI_f0_0_4_buf would occur twice; the
  // second buffer gets _1 before _buf to stay unique.
  std::vector<std::string> bufs;
  for (pugi::xml_node b : f.children("Buffer")) bufs.push_back(Attrs(b) + ":" + b.child_value("Depth"));
  EXPECT_EQ(bufs, (std::vector<std::string>{"id=DI_f0_0_4_buf:20", "id=DI_f0_0_4_1_buf:20"}));
  const auto ex = Expressions(f);
  ASSERT_EQ(ex.size(), 1U);
  EXPECT_STREQ(ex[0].child_value("Operation"), "add");
  // Both operands of the addition are called a and share one value id; only the buffer tells them
  // apart. The closing Filter merely refers to the chain by its id.
  EXPECT_EQ(Shape(ex[0]), "Operation,a[value=DI_0_4_value buffer=DI_f0_0_4_buf],a[value=DI_0_4_value "
                          "buffer=DI_f0_0_4_1_buf],Filter[ref=DI_f0_filter class=Ref]");
  // The chain head carries the filter id and ends the element, after the expressions.
  const pugi::xml_node last = f.last_child();
  EXPECT_STREQ(last.name(), "Filter");
  EXPECT_STREQ(last.attribute("id").value(), "DI_f0_filter");
  EXPECT_STREQ(last.attribute("class").value(), "UpdateValue");
}

TEST(XmlFormulas, SubExpressionGoesThroughAnIntermediateBuffer) {
  FrmConf t;
  AddFrm(t, otAI, 10, "(@1+@2)*@3");
  const pugi::xml_node f = t.Formula("AI_f0");
  ASSERT_TRUE(f) << t.xml.FormattedText();
  const auto ex = Expressions(f);
  ASSERT_EQ(ex.size(), 2U);
  // The multiplication is the outermost operation and comes first. Its operand a has a buffer but
  // no value, since it is the result of the addition and not an object. Input buffers take the
  // type of their source, hence DI_f0 inside an AI formula.
  EXPECT_STREQ(ex[0].child_value("Operation"), "mul");
  EXPECT_EQ(Shape(ex[0]), "Operation,a[buffer=AI_f0_t1_buf],b[value=DI_0_3_value buffer=DI_f0_0_3_buf],"
                          "Filter[ref=AI_f0_filter class=Ref]");
  EXPECT_STREQ(ex[1].child_value("Operation"), "add");
  EXPECT_EQ(Shape(ex[1]), "Operation,a[value=DI_0_1_value buffer=DI_f0_0_1_buf],a[value=DI_0_2_value "
                          "buffer=DI_f0_0_2_buf],Filter[class=AddToBuffer]");
  // The sub-expression does not refer to the filter chain of the formula; it puts its result into
  // the buffer that the multiplication reads as a.
  EXPECT_STREQ(ex[1].child("Filter").child("Target").attribute("ref").value(), "AI_f0_t1_buf");
  bool intermediate = false;
  // The intermediate buffer is told from the input buffers by having no Depth element.
  for (pugi::xml_node b : f.children("Buffer"))
    if (std::string(b.attribute("id").value()) == "AI_f0_t1_buf") intermediate = !b.child("Depth");
  EXPECT_TRUE(intermediate);
}

TEST(XmlFormulas, OperandNames) {
  struct Case {
    const char* text;
    const char* names;  // of the root expression's operands
  };
  // Operands of "or" share the name a, as those of an addition do, while subtraction,
  // multiplication and "if" number theirs a, b, c by position.
  const Case cases[] = {{"@1-@2", "a,b"}, {"if(@1;@2;3)", "a,b,c"}, {"@1 or @2", "a,a"}, {"@1*@2", "a,b"}};
  for (const Case& c : cases) {
    // The XML-based gateways know "if".
    FrmConf t("HLK-CL-S4-N");
    ObjektFrm& fr = AddFrm(t, otAI, 10, c.text);
    EXPECT_TRUE(fr.parser().OK()) << c.text << ": " << fr.parser().errText();
    const pugi::xml_node f = t.Formula("AI_f0");
    ASSERT_TRUE(f) << c.text;
    const auto ex = Expressions(f);
    ASSERT_FALSE(ex.empty()) << c.text;
    // Collects only the operands, leaving out the Operation and Filter elements that stand beside
    // them in the expression.
    std::string names;
    for (pugi::xml_node o : ex[0].children())
      if (std::string(o.name()) != "Operation" && std::string(o.name()) != "Filter")
        names += (names.empty() ? "" : ",") + std::string(o.name());
    EXPECT_EQ(names, c.names) << c.text;
  }
  // The constant operand holds its value.
  FrmConf t("HLK-CL-S4-N");
  AddFrm(t, otAI, 10, "if(@1;@2;3)");
  const auto ex = Expressions(t.Formula("AI_f0"));
  ASSERT_FALSE(ex.empty());
  const pugi::xml_node c = ex[0].child("c");
  // A constant has no object to refer to, so the third operand carries its number in an MxValue of
  // its own.
  EXPECT_STREQ(c.child("MxValue").child_value("Value"), "3");
}

TEST(XmlFormulas, ParseErrorWritesNoExpression) {
  FrmConf t;
  ObjektFrm& fr = AddFrm(t, otDI, 10, "(@1+");
  // The text ends after the plus with the bracket open. If the parser accepted it, the checks
  // below would test the wrong case, so the test stops here.
  ASSERT_FALSE(fr.parser().OK());
  const pugi::xml_node f = t.Formula("DI_f0");
  ASSERT_TRUE(f);
  EXPECT_FALSE(f.child("Expression"));
  const pugi::xml_node head = f.child("Filter");
  ASSERT_TRUE(head);
  // The chain head needs an id only for an expression to refer to; without one it has none. The
  // buffer for @1 is written all the same.
  EXPECT_FALSE(head.attribute("id"));
  // The chain follows the input buffers directly.
  EXPECT_EQ(ChildNames(f), "LCBC,MxValue,Buffer,Filter");
}

TEST(XmlFormulas, ChainOfAnAnalogueFormulaWithDelay) {
  FrmConf t;
  ObjektFrm& fr = AddFrm(t, otAI, 10, "@1");
  // Ranges of 0 to 100 and up to 5 call for scaling, and the delay for a Stable filter further
  // down the chain.
  fr.LowMin = 0;
  fr.LowMax = 100;
  fr.HiMax = 5;
  fr.FormulaDelay = 1500;
  const pugi::xml_node f = t.Formula("AI_f0");
  ASSERT_TRUE(f);
  std::string chain;
  // Each filter holds the next one as its child, so the loop walks inwards from the last child of
  // the formula until no Filter is left, joining the classes with ">".
  for (pugi::xml_node x = f.last_child(); x && std::string(x.name()) == "Filter"; x = x.child("Filter"))
    chain += (chain.empty() ? "" : ">") + std::string(x.attribute("class").value());
  EXPECT_TRUE(chain.starts_with("Normalization>Scale>UpdateValue>")) << chain;
  EXPECT_NE(chain.find("Stable"), std::string::npos) << chain;
}

TEST(XmlFormulas, FormulaControllingAnOutput) {
  FrmConf t;
  AddObj(t, *t.dev, otDO, 40);
  ObjektFrm& fr = AddFrm(t, otDI, 10, "@1");
  // Address 40 is that of the DO added above, which makes it the output this formula controls.
  fr.SetobjectAddrDownStr("40");
  fr.FormulaExecutionCount = gw_et5;
  const pugi::xml_node f = t.Formula("DI_f0");
  ASSERT_TRUE(f);
  // The XPath search finds the Proxy at any depth, so the test does not depend on how many filters
  // come before it.
  const pugi::xml_node proxy = f.select_node(".//Filter[@class='Proxy']").node();
  ASSERT_TRUE(proxy) << t.xml.FormattedText();
  const pugi::xml_node oc = proxy.child("Filter");
  EXPECT_STREQ(oc.attribute("class").value(), "OutputController");
  EXPECT_EQ(ChildNames(oc), "Count,Retry,FirstControl,Buffer,Response,Filter");
  EXPECT_STREQ(oc.child_value("Count"), "5");
  EXPECT_STREQ(oc.child("Buffer").attribute("ref").value(), "DI_f0_DO_response1");
  const pugi::xml_node as = oc.child("Filter");
  EXPECT_STREQ(as.attribute("class").value(), "Assert");
  // Position 0 on the device is its status object, so the assertion refers to that and not to the
  // input @1, which would be DI_0_1.
  EXPECT_STREQ(as.child_value("Ref"), "DI_0_0_value");
}

}  // namespace
}  // namespace gw::test

namespace gw::test {
namespace {

TEST(XmlFormulas, SinglePythonCallIsAFunction) {
  FrmConf t("HLK-CL-S4-N");
  TLinuxConf_Py& py = *t.doc->LinuxConf().functionsPy();
  py.file_functions_py->Setcontent("def pyMean(x, k):\n    return x / k\n");
  // The function text is set and taken over by toData before the formula is added, so that the
  // parser knows pyMean when OK() is asked.
  py.toData();
  ObjektFrm& fr = AddFrm(t, otAI, 10, "pyMean(@1; 2)");
  ASSERT_TRUE(fr.parser().OK()) << fr.parser().errText();
  const pugi::xml_node gw = t.Build();
  // A formula that is just one Python call is written under Functions and not under Objects, and
  // its id has p in place of f: AI_p0.
  EXPECT_FALSE(gw.child("Objects").child("Formula"));
  const pugi::xml_node f = gw.child("Functions").child("PyFunction");
  ASSERT_TRUE(f) << t.xml.FormattedText();
  EXPECT_STREQ(f.attribute("id").value(), "AI_p0");
  EXPECT_STREQ(f.child("MxValue").attribute("id").value(), "AI_p0_value");
  // Its input buffer and the source object's target name the same id.
  const pugi::xml_node ex = f.child("Expression");
  ASSERT_TRUE(ex);
  // The first 52 characters reach exactly to the closing bracket of the first operand; what
  // follows, such as the constant 2, is not compared.
  EXPECT_EQ(Shape(ex).substr(0, 52), "Operation,a[value=DI_0_1_value buffer=DI_p0_0_1_buf]");
}

}  // namespace
}  // namespace gw::test

namespace gw::test {
namespace {

// A formula written as a function and a device's status object take back what the core
// forms do not carry: flags and filter values, the status object's comment.
TEST(XmlUpdateConf, FunctionsAndStatusObjectsAreRead) {
  FrmConf t("HLK-CL-S4-N");
  TLinuxConf_Py& py = *t.doc->LinuxConf().functionsPy();
  py.file_functions_py->Setcontent("def pyMean(x, k):\n    return x / k\n");
  py.toData();
  ObjektFrm& fr = AddFrm(t, otAI, 10, "pyMean(@1; 2)");
  ASSERT_TRUE(fr.parser().OK()) << fr.parser().errText();
  fr.noCsvLog = true;
  fr.noMainLog = true;
  fr.LowMax = 40;
  fr.HiMax = 75;
  // Position 0 holds the status object; the ASSERT guards that before its comment and flag are
  // changed.
  Objekt* st = t.dev->ObjectList().Items(0);
  ASSERT_TRUE(st->status());
  st->SetComment("link of meter 1");
  st->noMainLog = true;
  t.Build();
  const std::string text = t.xml.XMLText();

  // The text already holds the values. Overwriting them in memory makes sure that the checks at
  // the end can pass only if the read brings them back.
  fr.noCsvLog = false;
  fr.noMainLog = false;
  fr.LowMax = 1;
  fr.HiMax = 2;
  st->SetComment("");
  st->noMainLog = false;
  TKalvexXMLConf_DXML r;
  // A second parser works on the same configuration. LoadST only fills its tree, and
  // UpdateConfFromXML then writes into the existing objects, which is why fr and st can be checked
  // directly.
  r.SetGWSetup(t.doc.get());
  r.LoadST(text);
  r.UpdateConfFromXML();
  EXPECT_TRUE(fr.noCsvLog);
  EXPECT_TRUE(fr.noMainLog);
  EXPECT_EQ(fr.LowMax, 40);
  EXPECT_EQ(fr.HiMax, 75);
  EXPECT_EQ(st->Comment(), "link of meter 1");
  EXPECT_TRUE(st->noMainLog);
}

}  // namespace
}  // namespace gw::test
