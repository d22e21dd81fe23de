// The logging configuration we write, read by xmllint with log4j's DTD, and read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "gw_test_support.h"
#include "setup_log_conf_xml.h"

namespace gw {
namespace {

// Gives back an empty string when xmllint accepts the text, otherwise xmllint's output, so a
// failed comparison with "" shows the reason.
std::string DtdErrors(const std::string& text) {
  static int n = 0;
  // The process id keeps parallel test runs apart, the counter keeps calls within one run apart.
  const std::filesystem::path p = std::filesystem::temp_directory_path() /
                                  ("gw_outlog_" + std::to_string(::getpid()) + "_" + std::to_string(++n) + ".xml");
  // The unnamed stream is closed at the end of this statement, so the text is on disk before
  // xmllint opens it.
  std::ofstream(p, std::ios::binary) << text;
  const test::TToolRun r = test::RunTool(
      {"xmllint", "--noout", "--dtdvalid", std::string(GW_THIRD_PARTY_DATA) + "/log4j/log4j.dtd", p.string()}, true);
  std::filesystem::remove(p);
  return r.exitCode == 0 ? std::string() : r.output;
}

TEST(OutsideLogConf, EverythingWeAddIsValidByTheDTD) {
  for (bool comments : {false, true}) {
    TLogConfXML x(comments, false);
    x.Add(std::string("PORTS;Logging1;3;2MB;DEBUG;A;B"));
    x.Add(std::string("PCAPF;1;Meter"));
    x.Add(std::string("PCAPS;2;M;10.0.0.5;5000"));
    x.Add(std::string("OFF;1"));
    for (const std::string& t : {x.xml(), x.xmlfs()}) EXPECT_EQ(DtdErrors(t), "") << comments << "\n" << t;
  }
}

TEST(OutsideLogConf, OddTextsReadBackAsGiven) {
  // XML forbids "--" inside a comment and "-" as its last character, and "]]>" in plain character
  // data; "&" and "<" need escaping there.
  for (const char* s : {"Meter A", "a;b", "\xc3\xa4\xe2\x82\xac", "x-->y", "]]>", "a&b<c>\"'", "a--", "-", "tab\tx"}) {
    SCOPED_TRACE(s);
    TLogConfXML x(true, false);
    TLogConf c = std::string("PORTS;Logging1;3;2MB;DEBUG;P1");
    c.PortComments = std::string(s) + "\n";
    try {
      x.Add(c);
    } catch (const std::exception& e) {
      // A refused text counts as a failure, but the remaining texts are still tried.
      ADD_FAILURE() << "refused: " << e.what();
      continue;
    }
    // A second object, filled from the XML alone, does the reading.
    TLogConfXML back(true, false);
    back.Setxml(x.xml());
    const TLogConf r = back.GetLogConf(c);
    EXPECT_EQ(r.PortComments, c.PortComments);
    EXPECT_EQ(DtdErrors(x.xml()), "") << x.xml();
    TLogConf f = std::string("PCAPF;1;x");
    f.prt_comment = s;
    TLogConfXML y(true, false);
    y.Add(f);
    TLogConfXML yb(true, false);
    yb.Setxml(y.xml());
    EXPECT_EQ(yb.GetLogConf(f).prt_comment, f.prt_comment) << y.xml();
  }
}

}  // namespace
}  // namespace gw
