/*
 * Checks the typed view of SCL files: loading, limits and refusal of bad input, reading and
 * writing through the element classes, and agreement with independent counts. A text or file is
 * loaded into a document, bound to TXMLSCL, and then read from the root downwards. The document
 * carries a strict-null switch, which decides whether an absent value reads as empty or raises an
 * error. Reading can change the document, because absent single children and attributes are
 * created on typed access, so several tests depend on the order of their reads. Expected errors
 * are compared as text through ErrorOf.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

#include "SCL.h"
#include "xml_wellformed.h"
#include "gw_test_support.h"
#include "scd_generator.h"
#include "scl_walk.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

// Used where a test asks for a node's namespace. Binding itself does not need it, as the root test
// below shows.
const char* const kNs = "http://www.iec.ch/61850/2003/SCL";

// The counts of every element kind the walk reaches, by xmllint; nothing without it.
std::optional<test::TCounts> XmllintCounts(const std::string& file) {
  // Builds one XPath expression that prints all counts separated by blanks, so the tool runs once
  // per file. For two paths it reads concat(A,' ',B).
  std::string expr = "concat(";
  for (std::size_t i = 0; i < test::CountPaths().size(); ++i) {
    if (i) expr += ",' ',";
    expr += test::CountXPath(test::CountPaths()[i].path);
  }
  expr += ")";
  auto run = test::RunTool({"xmllint", "--xpath", expr, file});
  // A failed run, such as a missing tool, gives no counts at all, and the caller then relies on
  // its own table.
  if (run.exitCode != 0) return std::nullopt;
  std::istringstream s(run.output);
  test::TCounts c;
  for (const auto& p : test::CountPaths()) {
    // The numbers are read in the order in which the paths were written. If the output ends early,
    // the remaining counts stay -1, which no walk can reach.
    std::int64_t v = -1;
    s >> v;
    c[p.tag] = v;
  }
  return c;
}

// Counts the descendants of n without n itself. Attributes do not count, so the result shows
// whether reading has added elements.
std::size_t ElementCount(const TXMLNode& n) {
  return n.Node().select_nodes(".//*").size();
}

std::string SharedScl(const std::string& name) { return std::string(GW_THIRD_PARTY_DATA) + "/scl/" + name; }

// Strict null is off by default, as it is during a load: absent numbers read 0, booleans false and
// texts empty. A test that wants conversion errors for absent values passes true.
TXMLSCL Bind(const std::string& xml, bool strictNull = false) {
  TXMLSCL scl = LoadSCLText(xml);
  scl.OwnerDocument()->SetStrictNull(strictNull);
  return scl;
}

// Gives the message of the exception f throws, or "(no error)". Several tests throw the value they
// read as an exception, so that a value and a conversion error arrive in the same string.
std::string ErrorOf(const std::function<void()>& f) { return test::ErrorOf(f, "(no error)"); }

// Counts of the shared files, as xmllint gives them; used when xmllint is missing.
TEST(SclFiles, WalkEveryFile) {
  // The order of these names fixes the meaning of the 18 numbers in each row below; a column added
  // here needs a number in every row.
  const char* cols[] = {"IED",     "AccessPoint", "LDevice", "LN0", "LN",          "DataSet",
                        "FCDA",    "ReportControl", "DOI",   "SDI", "DAI",         "Val",
                        "ConnectedAP", "P",         "LNodeType", "DOType", "DAType", "EnumType"};
  struct Case {
    const char* file;
    std::int64_t n[18];
  } cases[] = {
      {"beagle_demo.icd", {1, 1, 1, 1, 6, 1, 4, 1, 4, 0, 4, 7, 0, 0, 6, 26, 6, 11}},
      {"complexModel.icd", {1, 1, 3, 3, 7, 1, 4, 0, 7, 0, 7, 7, 0, 0, 10, 16, 3, 4}},
      {"inverter_with_report.icd", {1, 1, 1, 1, 3, 1, 3, 1, 4, 0, 4, 4, 0, 0, 4, 14, 3, 4}},
      {"sampleModel_with_dataset.icd", {1, 1, 1, 1, 5, 1, 3, 1, 5, 0, 5, 5, 1, 10, 6, 11, 1, 1}},
      {"sclbasics.scd", {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 31, 0, 0, 21, 41, 35, 82}},
      {"simpleIO_direct_control.icd", {1, 1, 1, 1, 2, 3, 16, 3, 12, 0, 16, 16, 0, 0, 3, 10, 3, 4}},
      {"simpleIO_direct_control_goose.scd", {1, 1, 1, 1, 2, 2, 8, 2, 6, 0, 6, 6, 1, 14, 3, 12, 3, 2}},
      {"valid-addresses-104.scd", {3, 3, 3, 3, 11, 0, 0, 0, 44, 57, 84, 22, 6, 70, 12, 42, 22, 11}},
      {"valid2007B4.scd", {3, 4, 5, 5, 29, 5, 27, 2, 14, 1, 15, 16, 3, 33, 11, 16, 7, 4}},
      {"wtur.cid", {1, 1, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 1, 9, 3, 11, 12, 8}},
  };
  std::size_t files = 0;
  for (const auto& e : fs::directory_iterator(std::string(GW_THIRD_PARTY_DATA) + "/scl")) {
    if (e.is_regular_file()) ++files;
  }
  // Compares the number of files in the directory with the number of rows, so a new shared file
  // cannot go unchecked.
  EXPECT_EQ(files, std::size(cases)) << "a shared SCL file has no row here";
  bool xmllint = false;
  for (const auto& c : cases) {
    const std::string file = SharedScl(c.file);
    TXMLSCL scl = LoadSCLFile(file);
    scl.OwnerDocument()->SetStrictNull(false);  // as during a load
    // Taken before the walk, because the walk itself could add elements by asking for absent
    // children.
    const std::size_t before = ElementCount(scl);
    test::TSCLWalk w;
    w.Walk(scl);
    for (std::size_t k = 0; k < std::size(cols); ++k) EXPECT_EQ(w.n[cols[k]], c.n[k]) << c.file << " " << cols[k];
    if (auto x = XmllintCounts(file)) {
      xmllint = true;
      // Goes over the kinds listed in CountPaths(), not over the columns of the table, and is
      // skipped when the tool gave nothing.
      for (const auto& [tag, v] : *x) EXPECT_EQ(w.n[tag], v) << c.file << " " << tag << " (xmllint)";
    }
    // Absent attributes read are created empty, but no element is added.
    EXPECT_EQ(ElementCount(scl), before) << c.file;
    // A second walk reads the same.
    test::TSCLWalk again;
    // The first walk left empty attributes where there were none. The second reads those as
    // present and must arrive at the same digest.
    again.Walk(scl);
    EXPECT_EQ(again.digest, w.digest) << c.file;
  }
  if (!xmllint) std::cout << "xmllint not found: counts checked against the table only\n";
}

// The reading in place gives the document the shared reader gives.
TEST(SclFiles, SameDocumentAsTheSharedReader) {
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(std::string(GW_THIRD_PARTY_DATA) + "/scl")) files.push_back(e.path());
  for (const auto& f : files) {
    // The reference document is filled by the shared reader and then bound. Comparing the XML text
    // covers order, whitespace, prefixes and attributes at once.
    auto shared = NewSCLDocument();
    shared->LoadFromFile(f);
    EXPECT_EQ(LoadSCLFile(f).XML(), BindSCL(shared).XML()) << f;
  }
  // The texts cover what a second reader could easily treat differently: blanks around and inside
  // mixed content, foreign namespaces, a byte order mark with CRLF line ends, and a declared
  // encoding other than UTF-8.
  const char* texts[] = {
      "<SCL>\n  <Header>\n    <Text> free <b>mixed</b> text </Text>\n  </Header>\n  <IED>\n    <Private type=\"x\">\n"
      "      <v:Data xmlns:v=\"urn:vendor\">\n        <v:Item> 1 </v:Item>\n      </v:Data>\n    </Private>\n"
      "  </IED>\n  <DataTypeTemplates><EnumType><EnumVal ord=\"1\"> </EnumVal></EnumType></DataTypeTemplates>\n</SCL>\n",
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<s:SCL xmlns:s=\"u\">\r\n <s:IED xmlns=\"w\"> <x/> </s:IED>"
      "<!-- c --> <s:IED/> </s:SCL>",
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><SCL><IED desc=\"M\xFChle\"/></SCL>",
  };
  for (const char* t : texts) {
    auto shared = NewSCLDocument();
    shared->LoadFromText(t);
    EXPECT_EQ(LoadSCLText(t).XML(), BindSCL(shared).XML()) << t;
  }
  // The ISO-8859-1 byte FC must arrive as the two UTF-8 bytes C3 BC.
  EXPECT_EQ(LoadSCLText(texts[2]).IED().Items(0).desc(), "M\xC3\xBChle");
  // Without declaration the text is UTF-8: both refuse other bytes, naming where they stand.
  const char* latin1 = "<SCL><IED desc=\"M\xFChle\"/></SCL>";
  // Positions count from 1: 16 bytes reach up to the opening quote, M is byte 17 and FC is byte
  // 18.
  EXPECT_NE(ErrorOf([&] { LoadSCLText(latin1); }).find("(at byte 18)"), std::string::npos);
  EXPECT_NE(ErrorOf([&] { NewSCLDocument()->LoadFromText(latin1); }).find("(at byte 18)"), std::string::npos);
  // UTF-16 with its mark goes through the shared reader; the nesting limit holds there too.
  auto utf16 = [](const std::string& ascii) {
    // FF FE is the little-endian mark. Each ASCII character then follows as its own byte and a
    // zero byte, which is enough for these texts.
    std::string b = "\xFF\xFE";
    for (char c : ascii) {
      b += c;
      b += '\0';
    }
    return b;
  };
  EXPECT_EQ(LoadSCLText(utf16("<SCL><IED name=\"W\"/></SCL>")).IED().Items(0).name(), "W");
  // SCL, IED and AccessPoint make three levels against a limit of two.
  EXPECT_EQ(ErrorOf([&] { LoadSCLText(utf16("<SCL><IED><AccessPoint/></IED></SCL>"), TSCLReadLimits{1 << 20, 2}); }),
            "The SCL text: elements are nested deeper than 2 levels");
}

TEST(SclFiles, SpotValues) {
  TXMLSCL scl = LoadSCLFile(SharedScl("sampleModel_with_dataset.icd"));
  scl.OwnerDocument()->SetStrictNull(false);
  EXPECT_EQ(scl.NamespaceURI(), kNs);
  TXMLTIED ied = scl.IED().Items(0);
  TXMLLN0 ln0 = ied.AccessPoint().Items(0).Server().LDevice().Items(0).LN0();
  EXPECT_EQ(ln0.lnClass(), "LLN0");
  // Fatal, because the next line takes the first item and an index outside the list throws.
  ASSERT_EQ(ln0.DataSet().Count(), 1);
  TXMLTFCDA f = ln0.DataSet().Items(0).FCDA().Items(0);
  EXPECT_FALSE(f.ldInst().empty());
  EXPECT_FALSE(f.fc().empty());
  TXMLTConnectedAP cap = scl.Communication().SubNetwork().Items(0).ConnectedAP().Items(0);
  EXPECT_EQ(cap.iedName(), ied.name());
  // Set when the address holds an IP entry whose text is not empty; the order of the entries does
  // not matter.
  bool ip = false;
  for (std::int32_t i = 0; i < cap.Address().Count(); ++i) {
    if (cap.Address().Items(i).type() == "IP") ip = !cap.Address().Items(i).TXMLNode::Text().empty();
  }
  EXPECT_TRUE(ip);
}

// The synthetic files of the benchmark hold what their generator says.
TEST(SclFiles, SyntheticFileMatchesItsGenerator) {
  bench::TScdShape shape;
  // A small shape keeps the test quick; the other sizes keep their defaults and enter the product
  // checked below.
  shape.ieds = 3;
  // The process id in the name keeps test runs in parallel from overwriting each other's file.
  const fs::path f = fs::temp_directory_path() / ("gw_synthetic_" + std::to_string(getpid()) + ".scd");
  const bench::TScdCounts c = bench::WriteSyntheticScd(f.string(), shape);
  // The generator reports how many bytes it wrote, and this must match the file on disk.
  EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(f)), c.bytes);
  TXMLSCL scl = LoadSCLFile(f);
  scl.OwnerDocument()->SetStrictNull(false);
  test::TSCLWalk w;
  w.Walk(scl);
  const std::pair<const char*, std::int64_t> expected[] = {
      {"IED", c.ieds},       {"AccessPoint", c.accessPoints}, {"LDevice", c.ldevices}, {"LN0", c.ln0},
      {"LN", c.lns},         {"DataSet", c.datasets},         {"FCDA", c.fcdas},       {"ReportControl", c.reports},
      {"DOI", c.dois},       {"SDI", c.sdis},                 {"DAI", c.dais},         {"Val", c.vals + 1},
      {"ConnectedAP", c.connectedAPs}, {"P", c.ps},           {"LNodeType", c.lnodeTypes},
      {"DOType", c.doTypes}, {"DAType", c.daTypes},           {"EnumType", c.enumTypes},
  };
  for (const auto& [tag, n] : expected) EXPECT_EQ(w.n[tag], n) << tag;  // Val: one more in the templates
  // Recomputes one count from the shape alone, so an error shared by the generator's own counters
  // and the walk would still show.
  EXPECT_EQ(w.n["FCDA"], 3 * shape.ldevices * shape.datasets * shape.fcdas);
  if (auto x = XmllintCounts(f.string())) {
    EXPECT_EQ((*x)["FCDA"], w.n["FCDA"]);
  }
  // The checks on the file above are not fatal ones, so this line is also reached after a failed
  // comparison.
  fs::remove(f);
  EXPECT_GT(bench::IedsForSize(10, shape), 10);
}

// Content of other namespaces in Private elements is reached through the generic node
// operations, its prefix resolved in scope.
TEST(SclFiles, PrivateContentOfOtherNamespaces) {
  TXMLSCL scl = LoadSCLFile(SharedScl("valid-addresses-104.scd"));
  scl.OwnerDocument()->SetStrictNull(false);
  TXMLTDOI doi = scl.IED().Items(0).AccessPoint().Items(0).Server().LDevice().Items(0).LN0().DOI().Items(0);
  TXMLTDAI dai = doi.DAI().Items(0);
  ASSERT_GT(dai.Private_().Count(), 0);
  TXMLTPrivate priv = dai.Private_().Items(0);
  EXPECT_EQ(priv.type(), "IEC_60870_5_104");
  // Elements of a foreign namespace have no typed class here, so they are read as plain nodes:
  // name, prefix and namespace are asked for separately.
  TXMLNode addr = priv.ChildNodes().Get(0);
  EXPECT_EQ(addr.LocalName(), "Address");
  EXPECT_EQ(addr.Prefix(), "eTr_104");
  EXPECT_EQ(addr.NamespaceURI(), "http://www.iec.ch/61850-80-1/2007/IEC_60870-5-104");
  // The empty prefix asks for the default namespace in scope, which is still that of SCL, although
  // the element itself belongs to another.
  EXPECT_EQ(addr.LookupNamespaceURI(""), kNs);
  // The generic read returns an optional, which tells an absent attribute from an empty one.
  EXPECT_TRUE(addr.GetAttribute("ioa").has_value());
  // The SCL Address accessor does not take it for a communication address.
  EXPECT_TRUE(priv.ChildNodes().FindNode("Address").IsNull());
}

TEST(SclBinding, RootRecognisedByNameAlone) {
  struct Case {
    const char* xml;
    const char* error;  // empty: binds
  } cases[] = {
      {"<SCL xmlns=\"http://www.iec.ch/61850/2003/SCL\"><Header version=\"4\"/></SCL>", ""},
      {"<SCL><Header version=\"4\"/></SCL>", ""},
      {"<s:SCL xmlns:s=\"http://www.iec.ch/61850/2003/SCL\"><s:Header version=\"4\"/></s:SCL>", ""},
      {"<scl><Header version=\"4\"/></scl>", "Interface not supported"},
      {"<Configuration/>", "Interface not supported"},
  };
  for (const auto& c : cases) {
    // When binding fails, Bind throws before the inner check runs, so the message of the exception
    // is what gets compared. Letter case counts: scl is not accepted for SCL.
    std::string err = ErrorOf([&] { EXPECT_EQ(Bind(c.xml).Header().version(), "4"); });
    EXPECT_EQ(err, *c.error ? c.error : "(no error)") << c.xml;
  }
}

TEST(SclBinding, AbsentChildIsCreated) {
  struct Case {
    const char* xml;
    const char* after;  // the document after reading Header's version
  } cases[] = {
      {"<SCL/>", "<SCL><Header version=\"\"/></SCL>"},
      {"<SCL><header/></SCL>", "<SCL><header/><Header version=\"\"/></SCL>"},  // names are exact
      {"<s:SCL xmlns:s=\"u\"/>", "<s:SCL xmlns:s=\"u\"><s:Header version=\"\"/></s:SCL>"},
      // An element of another namespace is not the child asked for.
      {"<SCL xmlns=\"u\"><x:Header xmlns:x=\"v\" version=\"1\"/></SCL>",
       "<SCL xmlns=\"u\"><x:Header xmlns:x=\"v\" version=\"1\"/><Header version=\"\"/></SCL>"},
  };
  for (const auto& c : cases) {
    TXMLSCL scl = Bind(c.xml);
    // This one read adds both the Header element and its version attribute. A new element takes
    // the prefix of its parent, so under s:SCL it becomes s:Header.
    EXPECT_EQ(scl.Header().version(), "") << c.xml;
    // The text has to be compared before the reads below, since asking for the absent
    // Communication would add that element as well.
    EXPECT_EQ(scl.XML(), c.after) << c.xml;
    EXPECT_EQ(scl.Communication().SubNetwork().Count(), 0);
    EXPECT_EQ(scl.IED().Count(), 0);
  }
}

TEST(SclBinding, AbsentServerOfAnAccessPoint) {
  // An access point with logical nodes and no server: the loader looks before it reads.
  TXMLSCL scl = Bind("<SCL><IED><AccessPoint name=\"C\"><LN lnClass=\"ITCI\" inst=\"1\"/></AccessPoint></IED></SCL>");
  TXMLTAccessPoint ap = scl.IED().Items(0).AccessPoint().Items(0);
  EXPECT_EQ(ap.LN().Count(), 1);
  // FindNode reports an absent child as a null node and leaves the document alone. It has to come
  // before the typed Server() call, which creates the element.
  EXPECT_TRUE(ap.ChildNodes().FindNode("Server").IsNull());
  TXMLTServer server = ap.Server();
  EXPECT_FALSE(server.HasChildNodes());
  EXPECT_EQ(server.LDevice().Count(), 0);
  // The Server element stays behind, but asking it for its LDevice list added nothing: a list
  // without items leaves no trace.
  EXPECT_EQ(ap.XML(), "<AccessPoint name=\"C\"><LN lnClass=\"ITCI\" inst=\"1\"/><Server/></AccessPoint>");
}

TEST(SclBinding, ValueConversions) {
  // Numbers go through a 64-bit integer first, as the error texts show, and then into the unsigned
  // 32-bit result. So -1 wraps to 4294967295, while twenty nines are already too large for the
  // first step.
  struct Case {
    const char* attrs;   // on a DA element
    bool strict;
    const char* expect;  // count / dchg / ord of EnumVal, or an error prefix
  } cases[] = {
      {"count=\"-1\"", false, "4294967295"},
      {"count=\"4294967295\"", false, "4294967295"},
      {"count=\"12\"", true, "12"},
      {"count=\"\"", false, "0"},
      {"", false, "0"},
      {"", true, "Could not convert variant of type (Null) into type (Int64)"},
      {"count=\"abc\"", false, "Could not convert variant of type (UnicodeString) into type (Int64)"},
      {"count=\"99999999999999999999\"", false, "Overflow while converting variant of type (UnicodeString) into type (Int64)"},
      {"count=\"2.5\"", false, "2"},
  };
  for (const auto& c : cases) {
    TXMLSCL scl = Bind(std::string("<SCL><DataTypeTemplates><DOType><DA ") + c.attrs +
                           "/></DOType></DataTypeTemplates></SCL>",
                       c.strict);
    TXMLTDA da = scl.DataTypeTemplates().DOType().Items(0).DA().Items(0);
    // Throws the number as text, so that one comparison serves both the rows with a value and
    // those with an error.
    std::string got = ErrorOf([&] { throw std::runtime_error(std::to_string(da.count())); });
    EXPECT_EQ(got, c.expect) << c.attrs;
  }
  struct BoolCase {
    const char* text;  // nullptr: absent
    bool strict;
    const char* expect;
  } bools[] = {
      {"TRUE", true, "1"},   {"true", true, "1"},  {"1", true, "1"},   {"-3", true, "1"},
      {"false", true, "0"},  {"0", true, "0"},     {"", false, "0"},   {nullptr, false, "0"},
      {"yes", false, "Could not convert variant of type (UnicodeString) into type (Boolean)"},
      {nullptr, true, "Could not convert variant of type (Null) into type (Boolean)"},
  };
  for (const auto& b : bools) {
    std::string xml = "<SCL><IED><AccessPoint><Server><LDevice><LN0><ReportControl";
    // The attribute is left out altogether for a null text. An absent attribute and an empty one
    // are separate cases here.
    if (b.text) xml += std::string(" buffered=\"") + b.text + "\"";
    xml += "/></LN0></LDevice></Server></AccessPoint></IED></SCL>";
    TXMLSCL scl = Bind(xml, b.strict);
    TXMLTReportControl rc =
        scl.IED().Items(0).AccessPoint().Items(0).Server().LDevice().Items(0).LN0().ReportControl().Items(0);
    std::string got = ErrorOf([&] { throw std::runtime_error(rc.buffered() ? "1" : "0"); });
    EXPECT_EQ(got, b.expect) << (b.text ? b.text : "(absent)") << " strict " << b.strict;
  }
  // A signed integer reads "-1" as -1; the unsigned kind wraps it.
  TXMLSCL scl = Bind("<SCL><DataTypeTemplates><EnumType><EnumVal ord=\"-1\">x</EnumVal></EnumType>"
                     "</DataTypeTemplates></SCL>");
  TXMLTEnumVal ev = scl.DataTypeTemplates().EnumType().Items(0).EnumVal().Items(0);
  EXPECT_EQ(ev.ord(), -1);
  EXPECT_EQ(ev.TXMLNode::Text(), "x");
  // Writing goes the other way: the number is stored as attribute text, read back here through the
  // generic access.
  ev.Setord(7);
  EXPECT_EQ(ev.GetAttribute("ord"), "7");
}

TEST(SclBinding, TextThroughNodeValue) {
  // inst of LN converts the node value; inst of LN0 and prefix of LN are plain text.
  for (bool strict : {false, true}) {
    // The three logical nodes differ on purpose: LN0 and the first LN have no inst attribute, the
    // second LN has one.
    TXMLSCL scl = Bind("<SCL><IED><AccessPoint><Server><LDevice><LN0/><LN/><LN inst=\"3\"/></LDevice></Server>"
                       "</AccessPoint></IED></SCL>",
                       strict);
    TXMLTLDevice ld = scl.IED().Items(0).AccessPoint().Items(0).Server().LDevice().Items(0);
    EXPECT_EQ(ld.LN0().inst(), "");
    EXPECT_EQ(ld.LN().Items(0).prefix(), "");
    EXPECT_EQ(ld.LN().Items(1).inst(), "3");
    std::string got = ErrorOf([&] {
      // The brackets make an empty result visible as "[]", apart from an error message or from no
      // exception at all.
      std::string r(1, '[');
      r += ld.LN().Items(0).inst();
      r += ']';
      throw std::runtime_error(r);
    });
    EXPECT_EQ(got, strict ? "Could not convert variant of type (Null) into type (UnicodeString)" : "[]");
  }
}

TEST(SclBinding, CollectionsHoldOnlyTheirItems) {
  TXMLSCL scl = Bind(
      "<SCL><IED name=\"A\"><Private type=\"1\"/><Services/><Private type=\"2\"/><AccessPoint name=\"P\"/>"
      "<Private type=\"3\"/></IED><IED name=\"B\"/></SCL>");
  TXMLTIED ied = scl.IED().Items(0);
  // The three Private elements are separated by Services and AccessPoint, yet the list numbers
  // them 0 to 2 without gaps.
  ASSERT_EQ(ied.Private_().Count(), 3);
  EXPECT_EQ(ied.Private_().Items(2).type(), "3");
  EXPECT_EQ(ied.AccessPoint().Count(), 1);
  EXPECT_EQ(scl.IED().Items(1).name(), "B");
  // The index is checked against the list's own items, not against all children, and the message
  // repeats the index asked for.
  EXPECT_EQ(ErrorOf([&] { ied.Private_().Items(5); }), "List index out of bounds (5)");
  EXPECT_EQ(ErrorOf([&] { ied.Private_().Items(-1); }), "List index out of bounds (-1)");
  // Add appends after the last child of any kind; Insert(0) goes before the first.
  ied.Private_().Add().Settype("4");
  ied.Private_().Insert(0).Settype("0");
  EXPECT_EQ(ied.ChildNodes().Get(0).GetAttribute("type"), "0");
  EXPECT_EQ(ied.ChildNodes().Get(ied.ChildNodes().Count() - 1).GetAttribute("type"), "4");
  EXPECT_EQ(ied.Private_().Count(), 5);
  // After both changes the list reads 0, 1, 2, 3, 4, so position and type agree again: item 3 is
  // the element that was last at the start.
  EXPECT_EQ(ied.Private_().Items(3).type(), "3");
}

TEST(SclBinding, SharedAndSeparateMembers) {
  TXMLSCL scl = Bind(
      "<SCL>"
      "<Substation><GeneralEquipment type=\"A\"/><Function><GeneralEquipment type=\"B\"/>"
      "<SubFunction><GeneralEquipment type=\"C\"/></SubFunction></Function></Substation>"
      "<Communication><SubNetwork><ConnectedAP iedName=\"I\"><Address><P type=\"IP\">10.0.0.1</P><P/></Address>"
      "<GSE><Address><P type=\"MAC-Address\">01-0C</P></Address></GSE>"
      "<PhysConn type=\"Connection\"><P type=\"Plug\">RJ45</P></PhysConn></ConnectedAP></SubNetwork></Communication>"
      "<IED><Services><SMVSettings smpRate=\"Dyn\"><SmpRate>80</SmpRate><SmpRate>256</SmpRate></SMVSettings>"
      "<ConfDataSet max=\"5\" maxAttributes=\"50\"/><GOOSE max=\"2\"/></Services>"
      "<AccessPoint><Server><LDevice><LN0><GSEControl><IEDName>X</IEDName><IEDName/>"
      "<IEDName>a<!-- c -->b</IEDName></GSEControl>"
      "<DOI name=\"Pos\"><DAI name=\"d\"/><SDI name=\"s1\"><DAI name=\"d1\"/><SDI name=\"s2\"><DAI name=\"d2\"/>"
      "<DAI name=\"d3\"><Val sGroup=\"1\">on</Val><Val sGroup=\"2\"> 12.50 </Val><Val/></DAI></SDI></SDI></DOI>"
      "</LN0></LDevice></Server></AccessPoint></IED>"
      "<DataTypeTemplates><DOType><SDO name=\"s\"/><DA name=\"a\" fc=\"ST\"/><SDO name=\"t\"/></DOType>"
      "<DAType><BDA name=\"b\" count=\"3\"/></DAType></DataTypeTemplates></SCL>");
  TXMLTSubstation sub = scl.Substation().Items(0);
  EXPECT_EQ(sub.GeneralEquipment().Items(0).type(), "A");
  // A list takes direct children alone. The element of type C lies one level deeper, in
  // SubFunction, and is therefore not counted here.
  EXPECT_EQ(sub.Function_().Items(0).GeneralEquipment().Count(), 1);
  EXPECT_EQ(sub.Function_().Items(0).GeneralEquipment().Items(0).type(), "B");
  EXPECT_EQ(sub.Function_().Items(0).SubFunction().Items(0).GeneralEquipment().Items(0).type(), "C");
  EXPECT_FALSE(sub.GeneralEquipment().Items(0).virtual_());

  TXMLTConnectedAP cap = scl.Communication().SubNetwork().Items(0).ConnectedAP().Items(0);
  // Address acts as the list of its P elements, so its count is 2 although there is one Address.
  // The Address under GSE is a separate list.
  EXPECT_EQ(cap.Address().Count(), 2);
  EXPECT_EQ(cap.Address().Items(0).TXMLNode::Text(), "10.0.0.1");
  EXPECT_EQ(cap.Address().Items(1).TXMLNode::Text(), "");  // an empty P gives empty text
  EXPECT_EQ(cap.GSE().Items(0).Address().Items(0).type(), "MAC-Address");
  TXMLTPhysConn pc = cap.PhysConn().Items(0);
  EXPECT_EQ(pc.type(), "Connection");
  // PhysConn is an element with its own type attribute and at the same time the list of its P
  // children; the two types must not be mixed up.
  EXPECT_EQ(pc.Items(0).type(), "Plug");

  TXMLTServices sv = scl.IED().Items(0).Services();
  // smpRate is an attribute and SmpRate a list of child elements; the names differ in the first
  // letter alone. Setting the attribute below must leave the elements as they are.
  EXPECT_EQ(sv.SMVSettings().smpRate(), "Dyn");
  EXPECT_EQ(sv.SMVSettings().SmpRate().Count(), 2);
  EXPECT_EQ(sv.SMVSettings().SmpRate().Items(1), "256");
  sv.SMVSettings().SetsmpRate("Fix");
  EXPECT_EQ(sv.SMVSettings().SmpRate().Items(0), "80");
  EXPECT_EQ(sv.ConfDataSet().max(), 5U);
  EXPECT_EQ(sv.ConfDataSet().maxAttributes(), 50U);
  EXPECT_EQ(sv.GOOSE().max(), 2U);

  TXMLLN0 ln0 = scl.IED().Items(0).AccessPoint().Items(0).Server().LDevice().Items(0).LN0();
  TXMLTNameList names = ln0.GSEControl().Items(0).IEDName();
  EXPECT_EQ(names.Items(0), "X");
  EXPECT_EQ(names.Items(1), "");
  // The comment splits the content into the text nodes a and b. The list of names expects a single
  // text node per element and reports an error instead of joining them.
  EXPECT_EQ(ErrorOf([&] { names.Items(2); }), "Element \"IEDName\" does not contain a single text node");

  TXMLTDOI doi = ln0.DOI().Items(0);
  EXPECT_EQ(doi.DAI().Count(), 1);
  TXMLTSDI s1 = doi.SDI().Items(0);
  // s1 sees d1 but not d2 or d3, which belong to the nested s2: each level is read through its own
  // list.
  EXPECT_EQ(s1.DAI().Count(), 1);
  TXMLTSDI s2 = s1.SDI().Items(0);
  EXPECT_EQ(s2.name(), "s2");
  ASSERT_EQ(s2.DAI().Count(), 2);
  TXMLTValList vals = s2.DAI().Items(1).Val();
  ASSERT_EQ(vals.Count(), 3);
  EXPECT_EQ(vals.Items(0).TXMLNode::Text(), "on");
  // The blanks around the number survive, since values are handed on as written.
  EXPECT_EQ(vals.Items(1).TXMLNode::Text(), " 12.50 ");  // no conversion
  EXPECT_EQ(vals.Items(1).sGroup(), 2U);
  EXPECT_EQ(vals.Items(2).sGroup(), 0U);

  // The second SDO stands behind the DA element; the two lists are numbered independently of each
  // other.
  TXMLTDOType dot = scl.DataTypeTemplates().DOType().Items(0);
  EXPECT_EQ(dot.SDO().Count(), 2);
  EXPECT_EQ(dot.SDO().Items(1).name(), "t");
  EXPECT_EQ(dot.DA().Count(), 1);
  EXPECT_EQ(dot.DA().Items(0).fc(), "ST");
  EXPECT_FALSE(dot.DA().Items(0).dchg());
  EXPECT_EQ(scl.DataTypeTemplates().DAType().Items(0).BDA().Items(0).count(), 3U);
}

TEST(SclBinding, HeaderHistoryAndFreeText) {
  TXMLSCL scl = Bind(
      "<SCL><Header id=\"h\"><Text source=\"s\">about</Text><History><Hitem version=\"1\" what=\"made\">first</Hitem>"
      "<Other/><Hitem version=\"2\" who=\"me\"/></History></Header>"
      "<IED name=\"I\"><Text>ied text</Text></IED></SCL>");
  TXMLTHeader h = scl.Header();
  EXPECT_EQ(h.Text().source(), "s");
  // Text() gives the child element called Text, which hides the generic accessor of the same name.
  // The qualified call asks that element for its content.
  EXPECT_EQ(h.Text().TXMLNode::Text(), "about");
  TXMLHistory hist = h.History();
  ASSERT_EQ(hist.Count(), 2);  // only the Hitem children
  EXPECT_EQ(hist.Items(0).what(), "made");
  EXPECT_EQ(hist.Items(0).TXMLNode::Text(), "first");
  EXPECT_EQ(hist.Items(1).who(), "me");
  // Add knows the element name of its list, so the new child is an Hitem and is counted at once.
  EXPECT_EQ(hist.Add().TXMLNode::NodeName(), "Hitem");
  EXPECT_EQ(hist.Count(), 3);
  EXPECT_EQ(scl.IED().Items(0).Text().TXMLNode::Text(), "ied text");
  // virtual: absent reads false during a load and fails outside one.
  TXMLSCL strict = Bind("<SCL><Substation><PowerTransformer/></Substation></SCL>", true);
  EXPECT_EQ(ErrorOf([&] { strict.Substation().Items(0).PowerTransformer().Items(0).virtual_(); }),
            "Could not convert variant of type (Null) into type (Boolean)");
  // The switch belongs to the document and takes effect on one that is already bound: the same
  // read that failed above now gives false.
  strict.OwnerDocument()->SetStrictNull(false);
  EXPECT_FALSE(strict.Substation().Items(0).PowerTransformer().Items(0).virtual_());
}

TEST(SclBinding, GenericAttributeReadDoesNotCreate) {
  TXMLSCL scl = Bind("<SCL><IED><AccessPoint><Server><LDevice><LN0><ReportControl indexed=\"True\"/>"
                     "<ReportControl/></LN0></LDevice></Server></AccessPoint></IED></SCL>");
  TXMLTReportControlList rcs =
      scl.IED().Items(0).AccessPoint().Items(0).Server().LDevice().Items(0).LN0().ReportControl();
  EXPECT_EQ(rcs.Items(0).GetAttribute("indexed"), "True");
  // The generic read and HasAttribute leave the element as it is, so the second check still finds
  // nothing.
  EXPECT_EQ(rcs.Items(1).GetAttribute("indexed"), std::nullopt);
  EXPECT_FALSE(rcs.Items(1).HasAttribute("indexed"));
  EXPECT_EQ(rcs.Items(1).RptEnabled().max(), 0U);  // absent child and attribute read empty
  // The text shows the trace of each read: the typed access to RptEnabled and max added both, the
  // generic access to indexed added nothing.
  EXPECT_EQ(rcs.Items(1).XML(), "<ReportControl><RptEnabled max=\"\"/></ReportControl>");
}

// Which class has which accessor, and of which kind: slips in the class tables that
// no file would show.
#define GW_HAS(m)                  \
  template <class C>               \
  concept Has_##m = requires(const C& c) { c.m(); };
// Makes a concept Has_prefix<C>, true when a const C has a callable prefix(). A missing accessor
// gives false instead of a compile error, so the table below can also state what a class must not
// have.
GW_HAS(prefix)
GW_HAS(inst)
GW_HAS(Private_)
GW_HAS(TrgOps)
GW_HAS(intgPd)
GW_HAS(OptFields)
GW_HAS(RptEnabled)
GW_HAS(confRev)
GW_HAS(bufTime)
GW_HAS(IEDName)
GW_HAS(max)
GW_HAS(maxAttributes)
GW_HAS(dchg)
GW_HAS(fc)
GW_HAS(Val)
GW_HAS(count)
#undef GW_HAS
// Every node has its generic text; only the schema's base element has a Text child.
template <class C>
concept Has_Text = std::is_same_v<decltype(std::declval<const C&>().Text()), TXMLTText>;

// Names the value type an accessor returns. Whatever is not a string, a number or a boolean, such
// as a child element class, gives "other" and so fails a row that expects a value.
template <class T>
const char* Kind() {
  if constexpr (std::is_same_v<T, std::string>) return "text";
  else if constexpr (std::is_same_v<T, std::uint32_t>) return "unsigned";
  else if constexpr (std::is_same_v<T, std::int32_t>) return "integer";
  else if constexpr (std::is_same_v<T, bool>) return "boolean";
  else return "other";
}
// The call stands inside decltype and is not carried out, so no document is needed.
#define GW_KIND(C, m) Kind<decltype(std::declval<const C&>().m())>()

TEST(SclBinding, AccessorsOfTheClasses) {
  // The flags are settled at compile time; the table turns a difference into a failed row with a
  // name instead of a build error.
  struct Has {
    const char* what;
    bool has;
    bool expected;
  } has[] = {
      {"LN prefix", Has_prefix<TXMLTLN>, true},
      {"LN0 prefix", Has_prefix<TXMLLN0>, false},
      {"LN0 inst", Has_inst<TXMLLN0>, true},
      {"DataTypeTemplates Text", Has_Text<TXMLTDataTypeTemplates>, false},
      {"DataTypeTemplates Private", Has_Private_<TXMLTDataTypeTemplates>, false},
      {"LNodeType Text", Has_Text<TXMLTLNodeType>, true},
      {"DOType Private", Has_Private_<TXMLTDOType>, true},
      {"DO Private", Has_Private_<TXMLTDO>, true},
      {"SDO Text", Has_Text<TXMLTSDO>, true},
      {"BDA Private", Has_Private_<TXMLTBDA>, true},
      {"EnumVal Private", Has_Private_<TXMLTEnumVal>, false},
      {"DA dchg", Has_dchg<TXMLTDA>, true},
      {"DA fc", Has_fc<TXMLTDA>, true},
      {"BDA dchg", Has_dchg<TXMLTBDA>, false},
      {"BDA fc", Has_fc<TXMLTBDA>, false},
      {"BDA Val", Has_Val<TXMLTBDA>, true},
      {"BDA count", Has_count<TXMLTBDA>, true},
      {"Services Text", Has_Text<TXMLTServices>, false},
      {"Services Private", Has_Private_<TXMLTServices>, false},
      {"SMVSettings Private", Has_Private_<TXMLTSMVSettings>, false},
      {"IED Private", Has_Private_<TXMLTIED>, true},
      {"AccessPoint Text", Has_Text<TXMLTAccessPoint>, true},
      {"Server Private", Has_Private_<TXMLTServer>, true},
      {"LDevice Text", Has_Text<TXMLTLDevice>, true},
      {"ConfDataSet max", Has_max<TXMLTServiceWithMaxAndMaxAttributes>, true},
      {"ConfDataSet maxAttributes", Has_maxAttributes<TXMLTServiceWithMaxAndMaxAttributes>, true},
      {"ConfReportControl max", Has_max<TXMLTServiceWithMax>, true},
      {"ConfReportControl maxAttributes", Has_maxAttributes<TXMLTServiceWithMax>, false},
      {"LogControl TrgOps", Has_TrgOps<TXMLTLogControl>, true},
      {"LogControl intgPd", Has_intgPd<TXMLTLogControl>, true},
      {"LogControl OptFields", Has_OptFields<TXMLTLogControl>, false},
      {"LogControl RptEnabled", Has_RptEnabled<TXMLTLogControl>, false},
      {"LogControl confRev", Has_confRev<TXMLTLogControl>, false},
      {"LogControl bufTime", Has_bufTime<TXMLTLogControl>, false},
      {"GSEControl confRev", Has_confRev<TXMLTGSEControl>, true},
      {"GSEControl IEDName", Has_IEDName<TXMLTGSEControl>, true},
      {"GSEControl TrgOps", Has_TrgOps<TXMLTGSEControl>, false},
      {"SampledValueControl IEDName", Has_IEDName<TXMLTSampledValueControl>, true},
  };
  for (const auto& h : has) EXPECT_EQ(h.has, h.expected) << h.what;

  // The same name can differ in kind between classes: bufTime is a number in ReportControl but
  // text in ReportSettings.
  struct Kinds {
    const char* what;
    std::string kind;
    const char* expected;
  } kinds[] = {
      {"ReportControl confRev", GW_KIND(TXMLTReportControl, confRev), "unsigned"},
      {"ReportControl bufTime", GW_KIND(TXMLTReportControl, bufTime), "unsigned"},
      {"ReportControl intgPd", GW_KIND(TXMLTReportControl, intgPd), "unsigned"},
      {"ReportControl buffered", GW_KIND(TXMLTReportControl, buffered), "boolean"},
      {"ReportSettings bufTime", GW_KIND(TXMLTReportSettings, bufTime), "text"},
      {"ReportSettings intgPd", GW_KIND(TXMLTReportSettings, intgPd), "text"},
      {"LogSettings logEna", GW_KIND(TXMLTLogSettings, logEna), "text"},
      {"LogControl logEna", GW_KIND(TXMLTLogControl, logEna), "boolean"},
      {"SampledValueControl smpRate", GW_KIND(TXMLTSampledValueControl, smpRate), "unsigned"},
      {"SMVSettings smpRate", GW_KIND(TXMLTSMVSettings, smpRate), "text"},
      {"DOI ix", GW_KIND(TXMLTDOI, ix), "unsigned"},
      {"SDI ix", GW_KIND(TXMLTSDI, ix), "unsigned"},
      {"DAI ix", GW_KIND(TXMLTDAI, ix), "unsigned"},
      {"DAI sAddr", GW_KIND(TXMLTDAI, sAddr), "text"},
      {"DAI valKind", GW_KIND(TXMLTDAI, valKind), "text"},
      {"DOI accessControl", GW_KIND(TXMLTDOI, accessControl), "text"},
      {"Val sGroup", GW_KIND(TXMLTVal, sGroup), "unsigned"},
      {"DA count", GW_KIND(TXMLTDA, count), "unsigned"},
      {"DA bType", GW_KIND(TXMLTDA, bType), "text"},
      {"EnumVal ord", GW_KIND(TXMLTEnumVal, ord), "integer"},
      {"DO transient", GW_KIND(TXMLTDO, transient), "boolean"},
      {"Server timeout", GW_KIND(TXMLTServer, timeout), "unsigned"},
      {"AccessPoint router", GW_KIND(TXMLTAccessPoint, router), "boolean"},
      {"ConfLNs fixLnInst", GW_KIND(TXMLTConfLNs, fixLnInst), "boolean"},
      {"Authentication certificate", GW_KIND(TXMLAuthentication, certificate), "boolean"},
      {"SettingControl actSG", GW_KIND(TXMLTSettingControl, actSG), "unsigned"},
      {"SubEquipment virtual", GW_KIND(TXMLTSubEquipment, virtual_), "boolean"},
      {"SubEquipment phase", GW_KIND(TXMLTSubEquipment, phase), "text"},
      {"SmvOpts security", GW_KIND(TXMLSmvOpts, security), "boolean"},
      {"OptFields segmentation", GW_KIND(TXMLOptFields, segmentation), "boolean"},
      {"TrgOps period", GW_KIND(TXMLTTrgOps, period), "boolean"},
      {"RptEnabled max", GW_KIND(TXMLTRptEnabled, max), "unsigned"},
  };
  for (const auto& k : kinds) EXPECT_EQ(k.kind, k.expected) << k.what;
}
#undef GW_KIND

TEST(SclBinding, ListsOfOneNodeIgnoreInterleaving) {
  TXMLSCL scl = Bind(
      "<SCL><IED><AccessPoint><Server><LDevice><LN lnClass=\"MMXU\">"
      "<DOI name=\"A\"/><ReportControl name=\"r1\"/><DataSet name=\"d1\"/><LogControl name=\"l1\"/>"
      "<ReportControl name=\"r2\"/><DOI name=\"B\"/><LogControl name=\"l2\"/><DataSet name=\"d2\"/>"
      "<ReportControl name=\"r3\"/></LN></LDevice></Server></AccessPoint></IED></SCL>");
  TXMLTLN ln = scl.IED().Items(0).AccessPoint().Items(0).Server().LDevice().Items(0).LN().Items(0);
  // Takes any list whose items have a name. A blank follows every name, the last included, so the
  // expected strings end in one.
  auto names = [](const auto& list) {
    std::string s;
    for (std::int32_t i = 0; i < list.Count(); ++i) s += list.Items(i).name() + " ";
    return s;
  };
  EXPECT_EQ(names(ln.ReportControl()), "r1 r2 r3 ");
  EXPECT_EQ(names(ln.LogControl()), "l1 l2 ");
  EXPECT_EQ(names(ln.DataSet()), "d1 d2 ");
  EXPECT_EQ(names(ln.DOI()), "A B ");
  // A log control block is not a report control block, nor the other way round.
  EXPECT_TRUE(ln.ChildNodes().Get(3).Is<TXMLTLogControl>());
  // The children count from 0 across all kinds: DOI A, r1, d1, l1. So 3 is a log control block and
  // 1 a report control block.
  EXPECT_FALSE(ln.ChildNodes().Get(3).Is<TXMLTReportControl>());
  EXPECT_FALSE(ln.ChildNodes().Get(1).Is<TXMLTLogControl>());
}

TEST(SclBinding, ValuesAreTextContentAndUnitsStayText) {
  TXMLSCL scl = Bind(
      "<SCL><Substation><GeneralEquipment type=\"S\"/><VoltageLevel><Voltage unit=\"V\" multiplier=\"k\">110</Voltage>"
      "<GeneralEquipment type=\"V\"/><Bay><GeneralEquipment type=\"B1\"/><GeneralEquipment type=\"B2\"/></Bay></VoltageLevel>"
      "</Substation><Communication><SubNetwork><BitRate unit=\"b/s\" multiplier=\"M\">100</BitRate>"
      "<ConnectedAP><GSE><MinTime unit=\"s\" multiplier=\"m\">4</MinTime><MaxTime unit=\"s\" multiplier=\"m\">1000</MaxTime>"
      "</GSE></ConnectedAP></SubNetwork></Communication>"
      "<IED><AccessPoint name=\"S1\"/><Services/><AccessPoint name=\"S2\"/><AccessPoint name=\"S3\"/></IED></SCL>");
  TXMLTVoltageLevel vl = scl.Substation().Items(0).VoltageLevel().Items(0);
  TXMLTSubNetwork sn = scl.Communication().SubNetwork().Items(0);
  TXMLTGSE gse = sn.ConnectedAP().Items(0).GSE().Items(0);
  struct Case {
    const char* what;
    std::string value, unit, multiplier;
    const char* expected;
  } cases[] = {
      {"Voltage", vl.Voltage().TXMLNode::Text(), vl.Voltage().unit(), vl.Voltage().multiplier(), "110 V k"},
      {"BitRate", sn.BitRate().TXMLNode::Text(), sn.BitRate().unit(), sn.BitRate().multiplier(), "100 b/s M"},
      {"MinTime", gse.MinTime().TXMLNode::Text(), gse.MinTime().unit(), gse.MinTime().multiplier(), "4 s m"},
      {"MaxTime", gse.MaxTime().TXMLNode::Text(), gse.MaxTime().unit(), gse.MaxTime().multiplier(), "1000 s m"},
  };
  // The multiplier is kept beside the value and not applied: 110 with unit V and multiplier k
  // stays "110".
  for (const auto& c : cases) EXPECT_EQ(c.value + " " + c.unit + " " + c.multiplier, c.expected) << c.what;

  // Each container has its own general equipment, viewed through the one class.
  auto types = [](const TXMLTGeneralEquipmentList& l) {
    std::string s;
    for (std::int32_t i = 0; i < l.Count(); ++i) s += l.Items(i).type() + " ";
    return s;
  };
  EXPECT_EQ(types(scl.Substation().Items(0).GeneralEquipment()), "S ");
  EXPECT_EQ(types(vl.GeneralEquipment()), "V ");
  EXPECT_EQ(types(vl.Bay().Items(0).GeneralEquipment()), "B1 B2 ");

  TXMLTAccessPointList aps = scl.IED().Items(0).AccessPoint();
  // Services stands between the first two access points and must not cut the list short.
  ASSERT_EQ(aps.Count(), 3);
  EXPECT_EQ(aps.Items(0).name() + aps.Items(1).name() + aps.Items(2).name(), "S1S2S3");
}

TEST(SclSafety, NoDtdNoEntities) {
  // Entities of a DTD are neither loaded nor expanded; a file that declares or uses them
  // is refused, naming where, instead of loading with the references as text.
  const std::string secret = "/etc/hostname";
  struct Case {
    std::string xml;
    const char* error;
  } cases[] = {
      {"<?xml version=\"1.0\"?><!DOCTYPE SCL [<!ENTITY xxe SYSTEM \"file://" + secret +
           "\"><!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
           "<SCL><Header id=\"&xxe;\" version=\"&b;\"/></SCL>",
       "The SCL text: Entity declarations are not supported (code 107) at line 1, column 37"},
      {"<!DOCTYPE SCL SYSTEM \"file://" + secret + "\"><SCL><IED name=\"&x;\"/></SCL>",
       "The SCL text: Undefined entity \"&x;\": only the five predefined entities and character references are "
       "read (code 105) at line 1, column "},
      {"<SCL><IED name=\"&nosuch;\"/></SCL>", "The SCL text: Undefined entity \"&nosuch;\""},
      {"<!DOCTYPE SCL [ %e; ]><SCL/>", "The SCL text: Parameter entity references are not supported (code 107)"},
  };
  for (const auto& c : cases) {
    const std::string err = ErrorOf([&] { Bind(c.xml); });
    // Compares just the beginning, as long as the expected text. Some rows stop before the column
    // number, or before the position altogether.
    EXPECT_EQ(err.substr(0, std::string(c.error).size()), c.error) << c.xml;
  }
  // Nine levels of nested entities ("billion laughs") never get near an expansion.
  std::string laughs = "<!DOCTYPE SCL [<!ENTITY e0 \"lol\">";
  for (int i = 1; i <= 8; ++i) {
    // Each entity repeats the one before it ten times, so e8 would expand to 10^8 copies of "lol",
    // about 300 million characters.
    laughs += "<!ENTITY e" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) laughs += "&e" + std::to_string(i - 1) + ";";
    laughs += "\">";
  }
  laughs += "]><SCL><IED name=\"&e8;\"/></SCL>";
  EXPECT_NE(ErrorOf([&] { Bind(laughs); }).find("Entity declarations are not supported"), std::string::npos);
}

// What the reader took before without a word: each is refused with the check's code,
// line and column.
TEST(SclSafety, FilesThatAreNotXmlAreRefused) {
  // The column is where the fault stands, counted from 1: in the first row the second name
  // attribute begins at 20. A byte order mark is not counted, which makes the last row 17.
  struct Case {
    std::string xml;
    std::int32_t code;
    std::size_t column;
  } cases[] = {
      {"<SCL><IED name=\"a\" name=\"b\"/></SCL>", xfDuplicateAttribute, 20},
      {"<SCL/><SCL/>", xfTwoRoots, 7},
      {"<SCL><x:IED name=\"a\"/></SCL>", xfUndeclaredPrefix, 7},
      {"<SCL><IED name=\"a<b\"/></SCL>", xfLtInAttribute, 18},
      {"<SCL><!-- a -- b --></SCL>", xfBadComment, 13},
      {"<SCL><IED desc=\"\x01\"/></SCL>", xfInvalidChar, 17},
      {"<SCL><IED desc=\"&#xD800;\"/></SCL>", xfBadReference, 17},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><SCL><IED name=\"K\xE4se\"/></SCL>", xfInvalidUtf8, 56},
      {"\xEF\xBB\xBF<SCL><IED name=\"\xC0\xAF\"/></SCL>", xfInvalidUtf8, 17},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    try {
      LoadSCLText(c.xml);
      // Not fatal, so the remaining rows still run when one text loads against expectation.
      ADD_FAILURE() << "loaded";
    } catch (const EXMLParseError& e) {
      EXPECT_EQ(e.Code(), c.code) << e.what();
      EXPECT_EQ(e.Line(), 1u);
      EXPECT_EQ(e.Column(), c.column) << e.what();
    }
  }
}

TEST(SclSafety, DepthLimitHoldsWhateverTheText) {
  std::string nested;
  // 5000 levels lie far above the default limit of 256.
  for (int i = 0; i < 5000; ++i) nested += "<SDI>";
  for (int i = 0; i < 5000; ++i) nested += "</SDI>";
  const std::string deep = "<SCL><IED>" + nested + "</IED></SCL>";
  // Each prolog after the empty one holds an apostrophe, a quote or markup inside the DTD. A scan
  // that took such a quote for the start of a string would skip the elements behind it and miss
  // their depth.
  const char* const prologs[] = {
      "",
      "<!DOCTYPE SCL [ <!-- it's --> ]>",
      "<!DOCTYPE SCL [ <?pi it's ?> <!ELEMENT SCL ANY> ]>",
      "<!DOCTYPE SCL [ <!ATTLIST SCL x CDATA #IMPLIED> <!-- \" --> ]>",
  };
  for (const char* prolog : prologs) {
    EXPECT_EQ(ErrorOf([&] { LoadSCLText(prolog + deep); }), "The SCL text: elements are nested deeper than 256 levels")
        << prolog;
  }
  // Flat files in other encodings are not taken for deep ones.
  auto wide = [](const std::string& ascii, int width, bool big, bool bom) {
    std::string out;
    // Writes one code unit byte by byte. The character < (3C) at width 2 becomes 00 3C in
    // big-endian and 3C 00 in little-endian order.
    auto unit = [&](std::uint32_t c) {
      for (int k = 0; k < width; ++k) out += static_cast<char>((c >> (8 * (big ? width - 1 - k : k))) & 0xFF);
    };
    if (bom) unit(0xFEFF);
    for (unsigned char ch : ascii) unit(ch);
    return out;
  };
  const std::string flat = "<?xml version=\"1.0\"?><SCL><IED name=\"W\"/><IED name=\"X\"/></SCL>";
  for (int width : {2, 4})
    for (bool big : {false, true})
      for (bool bom : {false, true}) {
        SCOPED_TRACE(std::to_string(width) + (big ? " BE" : " LE") + (bom ? " mark" : ""));
        // Reading the second IED proves that the text was decoded as well as accepted. The eight
        // combinations include those without a mark.
        EXPECT_EQ(LoadSCLText(wide(flat, width, big, bom)).IED().Items(1).name(), "X");
      }
}

TEST(SclSafety, SizeAndDepthLimits) {
  // Seven levels down to DOI and 300 SDI make 307, which is above the default of 256 and below the
  // 400 allowed in the second row.
  std::string deep = "<SCL><IED><AccessPoint><Server><LDevice><LN0><DOI>";
  std::string tail = "</DOI></LN0></LDevice></Server></AccessPoint></IED></SCL>";
  for (int i = 0; i < 300; ++i) deep += "<SDI>";
  for (int i = 0; i < 300; ++i) deep += "</SDI>";
  deep += tail;
  // The limits are the size in bytes and then the depth. The third row passes with a depth of two
  // because markup inside comments, CDATA and attribute values does not count.
  struct Case {
    std::string text;
    TSCLReadLimits limits;
    const char* error;  // empty: loads
  } cases[] = {
      {deep, TSCLReadLimits{}, "The SCL text: elements are nested deeper than 256 levels"},
      {deep, TSCLReadLimits{1 << 20, 400}, ""},
      {"<SCL><!-- <a><b><c> --><![CDATA[<x><y>]]><IED name=\"&lt;z>\"/></SCL>", TSCLReadLimits{1 << 20, 2}, ""},
      {"<SCL><IED><AccessPoint/></IED></SCL>", TSCLReadLimits{1 << 20, 2},
       "The SCL text: elements are nested deeper than 2 levels"},
      {"<SCL/>", TSCLReadLimits{5, 10}, "The SCL text is too large for an SCL file (6 bytes, at most 5)"},
      {"<SCL><IED></SCL>", TSCLReadLimits{}, "The SCL text: "},  // a parser error names where
  };
  for (const auto& c : cases) {
    std::string err = ErrorOf([&] { LoadSCLText(c.text, c.limits); });
    // An empty expected text means that loading must succeed; otherwise only the beginning of the
    // message is compared.
    if (*c.error == 0) {
      EXPECT_EQ(err, "(no error)");
    } else {
      EXPECT_EQ(err.substr(0, std::string(c.error).size()), c.error);
    }
  }
  // Nesting far beyond the limit is refused before anything recurses over it.
  std::string huge;
  huge.reserve(8'000'000);
  huge += "<SCL>";
  for (int i = 0; i < 1'000'000; ++i) huge += "<SDI>";
  // The text has no closing tags at all, yet the message is the one about depth: the limit is
  // checked before the parser could complain about the missing ends.
  EXPECT_EQ(ErrorOf([&] { LoadSCLText(huge); }), "The SCL text: elements are nested deeper than 256 levels");
  // One SCL and a million SDI. The limit passed here is far above that, so the scan counts to the
  // end.
  EXPECT_EQ(XMLNestingDepth(huge, 1 << 30), 1'000'001);
  // A file: the size is checked before it is read.
  fs::path f = fs::temp_directory_path() / ("gw_scl_limit_" + std::to_string(getpid()) + ".scd");
  {
    // The block closes the stream, so all bytes are on disk before the size is looked at: 5 + 1000
    // + 6 = 1011.
    std::ofstream o(f, std::ios::binary);
    o << "<SCL>" << std::string(1000, ' ') << "</SCL>";
  }
  EXPECT_EQ(ErrorOf([&] { LoadSCLFile(f, TSCLReadLimits{100, 10}); }),
            "File \"" + f.string() + "\" is too large for an SCL file (1011 bytes, at most 100)");
  // The same file loads with the default limits, so it was refused above for its size and nothing
  // else.
  EXPECT_EQ(ErrorOf([&] { LoadSCLFile(f); }), "(no error)");
  fs::remove(f);
  EXPECT_EQ(ErrorOf([&] { LoadSCLFile("/nonexistent/x.scd"); }), "Cannot open file \"/nonexistent/x.scd\"");
}

// In the second row the characters > and /> inside attribute values must not end a tag, or the
// depth of 3 (a, c, d) would come out wrong. Declarations, comments, CDATA and processing
// instructions add no level, and empty text has depth 0.
TEST(SclSafety, NestingDepthScan) {
  struct Case {
    const char* xml;
    std::int32_t depth;
  } cases[] = {
      {"<a/>", 1},
      {"<a><b/><c><d x='>' y=\"/>\"/></c></a>", 3},
      {"<?xml version=\"1.0\"?><!DOCTYPE a [<!ELEMENT a (b)>]><a><b></b></a>", 2},
      {"<a><!-- <b><c> --><![CDATA[<d><e>]]><?pi <f>?></a>", 1},
      {"", 0},
  };
  // The limit of 100 lies above every expected depth, so it has no influence on these results.
  for (const auto& c : cases) EXPECT_EQ(XMLNestingDepth(c.xml, 100), c.depth) << c.xml;
}

}  // namespace
}  // namespace gw
