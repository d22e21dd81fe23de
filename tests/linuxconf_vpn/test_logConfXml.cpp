/*
 * Tests the editing of a log4j XML configuration by log selections. A TLogConf is one selection,
 * read from and written as a text separated by semicolons; TLogConfXML takes it through Add, turns
 * it into appenders and loggers, and gives it back through GetLogConf. The tests follow that path
 * both ways, and check that elements the program did not make survive sorting and clearing while
 * its own go. Written results are also given to xmllint, and once to log4j's DTD, so that the
 * output is judged by a parser other than the one that built it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "gw_test_support.h"
#include "gw_text.h"
#include "setup_log_conf_xml.h"

namespace gw {
namespace {

TEST(LogConf, TextForms) {
  struct Case {
    const char* text;
    TLogType t;
    int prt;
    const char* comment;
    const char* host;
    const char* port;
    const char* aName;
    const char* iter;
    const char* size;
    const char* mode;
    const char* ports;
  };
  const Case cases[] = {
      {"", lt_none, -1, "", "", "", "", "", "", "", ""},
      {"NONE", lt_none, -1, "", "", "", "NONE", "", "", "", ""},
      {"OFF", lt_off, -1, "", "", "", "", "", "", "", ""},
      {"off;4", lt_off, 4, "", "", "", "", "", "", "", ""},
      {"pcaps;3", lt_pcap_socket, 3, "", "127.0.0.1", "47500", "", "", "", "INFO", ""},
      {"PCAPS;1;M;10.0.0.5;5000", lt_pcap_socket, 1, "M", "10.0.0.5", "5000", "", "", "", "INFO", ""},
      {"PCAPF;2;Meter A", lt_pcap_file, 2, "Meter", "", "", "", "10", "1MB", "TRACE", ""},
      {"PCAPF;2;\"Meter A\"", lt_pcap_file, 2, "Meter A", "", "", "", "10", "1MB", "TRACE", ""},
      {"PCAPF;x", lt_pcap_file, -1, "", "", "", "", "10", "1MB", "TRACE", ""},
      {"ZXT;PORTS;Log;2;5MB;DEBUG;A;B", lt_ports, -1, "", "", "", "Log", "2", "5MB", "DEBUG", "A\nB\n"},
      {"PORTS", lt_ports, -1, "", "", "", "Logging1", "1", "1MB", "INFO", ""},
  };
  for (const Case& c : cases) {
    const TLogConf r = std::string(c.text);
    EXPECT_EQ(r.t, c.t) << c.text;
    EXPECT_EQ(r.prt_id, c.prt) << c.text;
    EXPECT_EQ(r.prt_comment, c.comment) << c.text;
    EXPECT_EQ(r.rHost, c.host) << c.text;
    EXPECT_EQ(r.rPort, c.port) << c.text;
    EXPECT_EQ(r.aName, c.aName) << c.text;
    EXPECT_EQ(r.Iterations, c.iter) << c.text;
    EXPECT_EQ(r.MaxSize, c.size) << c.text;
    EXPECT_EQ(r.Mode, c.mode) << c.text;
    EXPECT_EQ(r.PortComments, c.ports) << c.text;
    // The text form reads back as the same record.
    const TLogConf back = r.toStr();
    // A default record is written as NONE, and reading NONE puts that word into aName, so the
    // empty kind does not come back unchanged and is left out.
    if (r.t != lt_none) {
      EXPECT_EQ(back.toStr(), r.toStr()) << c.text;
      EXPECT_EQ(back.prt_comment, r.prt_comment) << c.text;
      EXPECT_EQ(back.PortComments, r.PortComments) << c.text;
    }
  }
  TLogConf m = "PCAPF;2;x";
  // Set directly, past the reading of the text, so that toStr has to add the quotes by itself.
  m.prt_comment = "Meter A";
  EXPECT_EQ(m.toStr(), "PCAPF;2;\"Meter A\"");
  EXPECT_EQ(TLogConf().toStr(), "NONE");
  // The leading ZXT of a marker is accepted on reading and not written back.
  EXPECT_EQ(TLogConf("ZXT;PORTS;Log;2;5MB;DEBUG;A;B").toStr(), "PORTS;Log;2;5MB;DEBUG;A;B");
}

// Returns an empty string when xmllint accepts the text as well formed, and otherwise its output,
// which then shows up in the failed comparison. No DTD is applied here.
std::string Xmllint(const std::string& text) {
  static int n = 0;
  // Process id and counter together keep the names apart between calls and between test programs
  // running at the same time.
  const std::filesystem::path p =
      std::filesystem::temp_directory_path() / ("gw_logconf_" + std::to_string(::getpid()) + "_" + std::to_string(++n) + ".xml");
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the tool opens it.
  std::ofstream(p, std::ios::binary) << text;
  const test::TToolRun r = test::RunTool({"xmllint", "--noout", p.string()}, true);
  std::filesystem::remove(p);
  return r.exitCode == 0 ? std::string() : "xmllint: " + r.output;
}

// The element's children by name, with their name attribute where they have one.
std::vector<std::string> Children(pugi::xml_node e) {
  std::vector<std::string> r;
  for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
    // Comments are spelled out with their delimiters so that tests can match marker texts; text
    // nodes and other kinds are skipped.
    if (c.type() == pugi::node_comment) {
      r.push_back(std::string("<!--") + c.value() + "-->");
    } else if (c.type() == pugi::node_element) {
      std::string s = c.name();
      if (c.attribute("name")) s += "=" + std::string(c.attribute("name").value());
      r.push_back(s);
    }
  }
  return r;
}

// Gives an empty node when the name is not found or there is no main element, so tests can use the
// result as a condition.
pugi::xml_node Appender(const TLogConfXML& x, const char* name) {
  return x.MainElement().find_child_by_attribute("appender", "name", name);
}

TEST(LogConfXML, EmptyTextAndFirstAdd) {
  // The first flag turns the marker comments on and the second selects the legacy form, as the
  // tests of markers and legacy documents show. Both are off in most tests to keep the child lists
  // short.
  TLogConfXML x(false, false);
  x.Setxml("");
  EXPECT_EQ(x.xmlfs(), "");
  x.Add(std::string("PCAPF;0;Meter"));
  const std::string text = x.xmlfs();
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0U) << text;
  EXPECT_NE(text.find("<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\">"), std::string::npos);
  EXPECT_EQ(Xmllint(text), "");
  // A file capture of port id 0.
  pugi::xml_node a = Appender(x, "pcapFile_prt_0");
  ASSERT_TRUE(a);
  EXPECT_STREQ(a.attribute("class").value(), "org.apache.log4j.rolling.PcapRollingFileAppender");
  EXPECT_EQ(Children(a), (std::vector<std::string>{"param=file", "param=Threshold", "param=encoding", "rollingPolicy",
                                                    "triggeringPolicy", "layout"}));
  // Port ids count from 0 and the file names from 1, so id 0 writes pcap_Port1.log. The pattern
  // for rolled files puts %i before the extension.
  EXPECT_STREQ(a.find_child_by_attribute("param", "name", "file").attribute("value").value(),
               "/var/local/vanko/log/pcap_Port1.log");
  EXPECT_STREQ(a.child("rollingPolicy").find_child_by_attribute("param", "name", "FileNamePattern").attribute("value").value(),
               "/var/local/vanko/log/pcap_Port1.%i.log");
  EXPECT_EQ(Children(x.MainElement()), (std::vector<std::string>{"appender=pcapFile_prt_0", "logger=pcap",
                                                                  "logger=pcap.Meter"}));
  // The parent logger is OFF and not additive: a capture logger below it needs a level of its own
  // to log, and events that pass through the parent do not go on to the root's appenders.
  pugi::xml_node pcap = x.MainElement().find_child_by_attribute("logger", "name", "pcap");
  EXPECT_STREQ(pcap.attribute("additivity").value(), "false");
  EXPECT_STREQ(pcap.child("level").attribute("value").value(), "OFF");
  EXPECT_EQ(x.appenders(), "pcapFile_prt_0");
}

TEST(LogConfXML, PlainConfigurationRootIsKept) {
  TLogConfXML x(false, false);
  // The root logger is the only child at first, so its place at the end of the result shows that
  // Add sorts the new elements in front of it.
  x.Setxml("<configuration><root><priority value=\"INFO\"/></root></configuration>");
  x.Add(std::string("PCAPS;2;Meter"));
  const std::string text = x.xmlfs();
  EXPECT_NE(text.find("<configuration>"), std::string::npos) << text;
  EXPECT_EQ(text.find("log4j:configuration"), std::string::npos) << text;
  EXPECT_EQ(Xmllint(text), "");
  // Sorted: appenders, loggers, then the root logger.
  EXPECT_EQ(Children(x.MainElement()), (std::vector<std::string>{"appender=pcapSocket_prt_2", "logger=pcap",
                                                                  "logger=pcap.Meter", "root"}));
}

TEST(LogConfXML, LaterDuplicatesWin) {
  TLogConfXML x(false, false);
  x.Setxml(
      "<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\">"
      "<appender name=\"A\" class=\"one\"/><logger name=\"L\"><priority value=\"INFO\"/></logger><root/>"
      "<appender name=\"A\" class=\"two\"/><logger name=\"L\"><priority value=\"TRACE\"/></logger>"
      "<root><priority value=\"DEBUG\"/></root></log4j:configuration>");
  // One element is left of each repeated pair, and it is the later one. INFO stood only in the
  // dropped logger, so it is no longer found.
  EXPECT_EQ(Children(x.MainElement()), (std::vector<std::string>{"appender=A", "logger=L", "root"}));
  EXPECT_STREQ(Appender(x, "A").attribute("class").value(), "two");
  // Levels are matched without regard to case: the document says TRACE and DEBUG.
  EXPECT_TRUE(x.hasLogLevel("trace"));
  EXPECT_TRUE(x.hasLogLevel("debug"));
  EXPECT_FALSE(x.hasLogLevel("INFO"));
}

TEST(LogConfXML, OwnershipOfNames) {
  TLogConfXML x(false, false);
  // The prefix alone is not enough, a port id has to follow. Logging1 does not count by its name;
  // log files of the PORTS kind are known by the managed names or a marker instead.
  EXPECT_FALSE(x.IsOwnAppenderName("pcapFile_prt_"));
  EXPECT_TRUE(x.IsOwnAppenderName("pcapFile_prt_1"));
  EXPECT_FALSE(x.IsOwnAppenderName("pcapSocket_prt_"));
  EXPECT_TRUE(x.IsOwnAppenderName("pcapSocket_prt_0"));
  EXPECT_FALSE(x.IsOwnAppenderName("Logging1"));
}

TEST(LogConfXML, RollingAppenderClasses) {
  const char* doc =
      "<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\">"
      "<appender name=\"Logging1\" class=\"%s\"><param name=\"BufferSize\" value=\"8\"/></appender>"
      "</log4j:configuration>";
  struct Case {
    const char* cls;
    const char* after;
    bool keepsParam;
  };
  // A plain FileAppender becomes a rolling one and loses the parameters that belonged to the old
  // class. An appender whose class already rolls keeps both its class and its BufferSize.
  for (const Case& c : {Case{"org.apache.log4j.FileAppender", "org.apache.log4j.rolling.RollingFileAppender", false},
                        Case{"org.apache.log4j.rolling.KalvexRollingFileAppender",
                             "org.apache.log4j.rolling.KalvexRollingFileAppender", true}}) {
    char text[512];
    std::snprintf(text, sizeof text, doc, c.cls);
    TLogConfXML x(false, false);
    x.Setxml(text);
    TLogConf p = std::string("PORTS;Logging1;3;2MB;DEBUG;\"Meter A\";B");
    x.Add(p);
    pugi::xml_node a = Appender(x, "Logging1");
    EXPECT_STREQ(a.attribute("class").value(), c.after);
    EXPECT_EQ(bool(a.find_child_by_attribute("param", "name", "BufferSize")), c.keepsParam) << c.cls;
    EXPECT_TRUE(x.MainElement().find_child_by_attribute("logger", "name", "Gateway.Meter A.port"));
    // The argument says which log file is meant; the result is put together from the document. It
    // equals the text given to Add, so iterations, size, level and both ports were all stored.
    const TLogConf back = x.GetLogConf(p);
    EXPECT_EQ(back.toStr(), "PORTS;Logging1;3;2MB;DEBUG;\"Meter A\";B") << c.cls;
    EXPECT_EQ(Xmllint(x.xmlfs()), "");
  }
}

TEST(LogConfXML, OffForCaptures) {
  TLogConfXML x(false, false);
  x.Add(std::string("PCAPS;1;Meter;10.0.0.5;5000"));
  x.Add(std::string("PCAPF;2;Relay"));
  // A file capture written with its level reads back with it.
  TLogConf f = std::string("PCAPF;2;Relay");
  // The text form of a file capture has no field for the level, so it is set on the record itself.
  f.Mode = "DEBUG";
  x.Add(f);
  EXPECT_EQ(x.GetLogConf(std::string("PCAPF;2")).Mode, "DEBUG");
  EXPECT_TRUE(x.hasAppenderLevel("debug"));
  // OFF acts by the kind of capture. The socket capture of port 1 goes back to the default host
  // and port, with its logger at INFO; the file capture of port 2 stays in the document with level
  // OFF.
  x.Add(std::string("OFF;1"));
  x.Add(std::string("OFF;2"));
  x.Add(std::string("OFF;7"));  // no capture: nothing
  const TLogConf s = x.GetLogConf(std::string("PCAPS;1"));
  EXPECT_EQ(s.rHost, "127.0.0.1");
  EXPECT_EQ(s.rPort, "47500");
  EXPECT_EQ(s.prt_comment, "Meter");
  pugi::xml_node main = x.MainElement();
  EXPECT_STREQ(main.find_child_by_attribute("logger", "name", "pcap.Meter").child("level").attribute("value").value(),
               "INFO");
  EXPECT_STREQ(main.find_child_by_attribute("logger", "name", "pcap.Relay").child("level").attribute("value").value(),
               "OFF");
  EXPECT_EQ(x.GetLogConf(std::string("PCAPF;2")).Mode, "OFF");
  EXPECT_FALSE(x.hasAppenderLevel("DEBUG"));
  // Switching off a port that has no capture must not create one.
  EXPECT_FALSE(main.find_child_by_attribute("appender", "name", "pcapSocket_prt_7"));
  EXPECT_EQ(Xmllint(x.xmlfs()), "");
}

TEST(LogConfXML, ClearZXTRemovesOnlyTheProgramsOwn) {
  TLogConfXML x(false, false);
  x.Setxml(
      "<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\"><!-- site notes -->"
      "<appender name=\"console\" class=\"org.apache.log4j.ConsoleAppender\"/>"
      "<logger name=\"Gateway.x\"><appender-ref ref=\"console\"/></logger>"
      "<root><priority value=\"INFO\"/><appender-ref ref=\"console\"/></root></log4j:configuration>");
  x.Add(std::string("PCAPF;0;A"));
  x.Add(std::string("PCAPS;1;B"));
  x.Add(std::string("PORTS;Logging1;1;1MB;INFO;C"));
  TStrings names;
  // Here lt_none means every kind. The names come back sorted, and the foreign console appender is
  // not among them.
  x.GetAppenders(names, lt_none);
  EXPECT_EQ(names, (TStrings{"Logging1", "pcapFile_prt_0", "pcapSocket_prt_1"}));
  // Clearing one kind takes its appenders and their port loggers and leaves the captures.
  x.ClearZXT(lt_ports);
  EXPECT_FALSE(Appender(x, "Logging1"));
  EXPECT_FALSE(x.MainElement().find_child_by_attribute("logger", "name", "Gateway.C.port"));
  EXPECT_TRUE(Appender(x, "pcapFile_prt_0"));
  x.ClearZXT(lt_none);
  // Gateway.x stays although the program's own port loggers share the start of its name. The
  // parent logger pcap stays too, while the loggers of the single captures are gone.
  EXPECT_EQ(Children(x.MainElement()), (std::vector<std::string>{"<!-- site notes -->", "appender=console",
                                                                  "logger=Gateway.x", "root", "logger=pcap"}));
  EXPECT_EQ(x.appenders(), "");
}

TEST(LogConfXML, ManagedNamesTravelAsText) {
  const char* text =
      "<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\">"
      "<appender name=\"Log A\" class=\"org.apache.log4j.rolling.RollingFileAppender\"/>"
      "<appender name=\"mine\" class=\"x\"/></log4j:configuration>";
  TLogConfXML x(false, false);
  x.Setxml(text);
  // The names are separated by semicolons and quoted where they hold a blank. A name without an
  // appender in the document, here gone, is dropped from the list.
  x.Setappenders("\"Log A\";gone");
  EXPECT_EQ(x.appenders(), "\"Log A\"");
  // Log A was not created by this object; being on the list of managed names is enough for it to
  // be cleared.
  x.ClearZXT(lt_none);
  EXPECT_FALSE(Appender(x, "Log A"));
  EXPECT_TRUE(Appender(x, "mine"));
}

TEST(LogConfXML, MarkerComments) {
  TLogConfXML x(true, false);
  x.Add(std::string("PCAPF;0;\"line--2-\""));
  // Adding the same selection again must replace the marker, not put a second one beside it; the
  // count below checks this.
  x.Add(std::string("PCAPF;0;\"line--2-\""));
  pugi::xml_node a = Appender(x, "pcapFile_prt_0");
  std::vector<std::string> c = Children(a);
  ASSERT_FALSE(c.empty());
  // XML allows neither two dashes in a row inside a comment nor a dash at its end, so these dashes
  // are written as character references.
  EXPECT_EQ(c.front(), "<!--ZXT;PCAPF;0;line&#45;&#45;2&#45;-->");
  EXPECT_EQ(std::count_if(c.begin(), c.end(), [](const std::string& s) { return s.rfind("<!--", 0) == 0; }), 1);
  EXPECT_EQ(Xmllint(x.xmlfs()), "");
  // A carriage return in a choice is written as the line feed the document reads back.
  TLogConfXML cr(true, false);
  cr.Add(std::string("PORTS;Log;2;5\rMB\r\n;DEBUG"));
  const std::string written = cr.xml();
  EXPECT_EQ(written.find('\r'), std::string::npos);
  TLogConfXML back(true, false);
  // An XML parser turns carriage returns into line feeds on reading. Had one been written, the
  // text read back would differ from the one saved.
  back.Setxml(written);
  EXPECT_EQ(back.xml(), written);
  // A marked element is the program's own, whatever its name.
  x.Setxml("<configuration><appender name=\"other\"><!--ZXT;PORTS;other--></appender></configuration>");
  x.ClearZXT(lt_none);
  EXPECT_FALSE(Appender(x, "other"));
}

TEST(LogConfXML, SortNodesPutsUnindexedFirst) {
  TLogConfXML x(false, false);
  x.Setxml(
      "<configuration><root/><logger name=\"L\"/><!-- c --><appender name=\"A\"/><renderer/>"
      "<appender/></configuration>");
  x.SortNodes();
  // Nodes without an index go first in their old order: the comment, the renderer and the appender
  // that has no name. The named appender, the logger and the root logger follow.
  EXPECT_EQ(Children(x.MainElement()),
            (std::vector<std::string>{"<!-- c -->", "renderer", "appender", "appender=A", "logger=L", "root"}));
}

TEST(LogConfXML, WhatIsNotTheProgramsStays) {
  // A root that is no log4j configuration is not replaced, and its content stays.
  TLogConfXML x(false, false);
  const std::string foreign = "<settings><logger name=\"x\"/></settings>";
  x.Setxml(foreign);
  // Add needs a configuration element to work in, and a foreign root makes it throw before it
  // touches the content.
  EXPECT_THROW(x.Add(std::string("PCAPF;0;A")), ELogConfXMLError);
  EXPECT_EQ(x.xml(), foreign);
  // xmlfs gives the indented form, with a blank before the closing slash, while xml gives the
  // compact one.
  EXPECT_NE(x.xmlfs().find("<logger name=\"x\" />"), std::string::npos);
  // Content that indexes nothing stays too; an empty root gives the empty text.
  x.Setxml("<configuration><!-- keep me --></configuration>");
  EXPECT_NE(x.xmlfs().find("keep me"), std::string::npos);
  x.Setxml("<?xml version=\"1.0\"?>\n<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\">\n"
           "</log4j:configuration>");
  EXPECT_EQ(x.xmlfs(), "");
  // The written text names UTF-8.
  x.Setxml("<?xml version=\"1.0\"?><configuration><root/></configuration>");
  EXPECT_EQ(x.xml(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><configuration><root/></configuration>");
}

TEST(LogConfXML, BrokenTextIsRefused) {
  TLogConfXML x(false, false);
  x.Add(std::string("PCAPF;0;A"));
  EXPECT_THROW(x.Setxml("<configuration><appender name=\"a\"></configuration>"), ELogConfXMLError);
  // A failed Setxml leaves an empty document; the capture added before is gone as well. A refused
  // Add, in contrast, keeps the old content.
  EXPECT_EQ(x.xmlfs(), "");
  EXPECT_FALSE(x.MainElement());
}

// Every text of a selection reaches the file as the same text, or the selection is
// refused before anything changes; what is taken passes xmllint and reads back.
TEST(LogConfXML, TextsXMLCannotHoldAreRefused) {
  struct Case {
    // A pointer to a member lets one loop put the value into whichever field the case is about.
    std::string TLogConf::*field;
    TLogType kind;
    std::string value;
    bool taken;
  };
  // XML 1.0 admits tab, line feed and the character 7F, but no other control characters below a
  // blank except the carriage return, and not U+FFFF, the bytes EF BF BF. The byte FF is not UTF-8
  // at all. The length given for the text with a zero byte keeps the string from ending there, and
  // the split literal keeps the c of char out of the hexadecimal escape.
  const Case cases[] = {
      {&TLogConf::prt_comment, lt_pcap_file, "a\"b<c>&d'e --x-", true},
      {&TLogConf::prt_comment, lt_pcap_file, "tab\tand\nbreak", true},
      {&TLogConf::prt_comment, lt_pcap_file, "ctl\x01x", false},
      {&TLogConf::prt_comment, lt_pcap_file, std::string("nul\0x", 5), false},
      {&TLogConf::prt_comment, lt_pcap_file, "bad\xFF", false},
      {&TLogConf::prt_comment, lt_pcap_file, "no\xEF\xBF\xBF" "char", false},
      {&TLogConf::rHost, lt_pcap_socket, "host\x1B", false},
      {&TLogConf::aName, lt_ports, "Log\x7F\xC3\xA9", true},
      {&TLogConf::aName, lt_ports, "Log\x02", false},
      {&TLogConf::PortComments, lt_ports, "A\nB\x03\n", false},
  };
  for (const Case& c : cases) {
    TLogConfXML x(true, false);
    // Gives the document some content, so that the comparison after a refusal has something to
    // lose.
    x.Add(std::string("PCAPF;7;kept"));
    const std::string before = x.xmlfs();
    TLogConf conf;
    // Init fills the defaults of the kind; the id and the tested field are set afterwards so that
    // they are not overwritten.
    conf.Init(c.kind);
    conf.prt_id = 1;
    conf.*c.field = c.value;
    if (!c.taken) {
      EXPECT_THROW(x.Add(conf), ELogConfXMLError) << c.value;
      EXPECT_EQ(x.xmlfs(), before) << c.value;
      continue;
    }
    x.Add(conf);
    const std::string text = x.xmlfs();
    EXPECT_EQ(Xmllint(text), "") << c.value;
    // A second object reads the written text, so the value has made the whole way through escaping
    // and parsing.
    TLogConfXML y(false, false);
    y.Setxml(text);
    EXPECT_EQ(y.GetLogConf(conf).*c.field, c.value);
  }
}

// Indented, a deeply nested text would grow with the square of its depth.
TEST(LogConfXML, DeeplyNestedTextIsRefused) {
  // The configuration and the appender are the two outer levels, so depth - 2 inner elements give
  // exactly the depth asked for: 200 is taken and 201 refused.
  auto nested = [](int depth) {
    std::string t = "<configuration><appender name=\"a\" class=\"b\">";
    for (int i = 0; i < depth - 2; ++i) t += "<x>";
    for (int i = 0; i < depth - 2; ++i) t += "</x>";
    return t + "</appender></configuration>";
  };
  TLogConfXML x(false, false);
  x.Setxml(nested(200));
  EXPECT_TRUE(x.MainElement());
  EXPECT_THROW(x.Setxml(nested(201)), ELogConfXMLError);
  // The text of depth 200 loaded before is gone too, as after any other refused text here.
  EXPECT_FALSE(x.MainElement());
  EXPECT_THROW(x.Setxml(nested(20000)), ELogConfXMLError);
}

TEST(LogConfXML, LegacyDocumentsHaveThePlainRootAndNoComments) {
  TLogConfXML x(true, true);
  // Markers are asked for by the first flag, but the legacy form wins and writes none.
  x.Add(std::string("PORTS;Logging1;1;1MB;INFO;A"));
  const std::string text = x.xmlfs();
  EXPECT_EQ(text.rfind("<configuration>", 0), 0U) << text;
  EXPECT_EQ(text.find("<!--"), std::string::npos);
  EXPECT_EQ(Xmllint(text), "");
}

// Every validity message xmllint gives for the text against log4j 1.2's DTD.
std::string DtdValidityErrors(const std::string& text) {
  static int n = 0;
  const std::filesystem::path p = std::filesystem::temp_directory_path() /
                                  ("gw_logdtd_" + std::to_string(::getpid()) + "_" + std::to_string(++n) + ".xml");
  std::ofstream(p, std::ios::binary) << text;
  const test::TToolRun r = test::RunTool(
      {"xmllint", "--noout", "--dtdvalid", std::string(GW_THIRD_PARTY_DATA) + "/log4j/log4j.dtd", p.string()}, true);
  std::filesystem::remove(p);
  // Reported on its own, so that a missing tool is not mistaken for an invalid document.
  EXPECT_TRUE(r.started);
  std::string errors;
  // A failure without any output still gets a text, because an empty result means valid to the
  // caller.
  if (r.exitCode != 0) errors = r.output.empty() ? "xmllint failed" : r.output;
  return errors;
}

TEST(LogConfXML, ElementOrderFollowsLog4jsDTD) {
  TLogConfXML x(true, false);
  // The children are deliberately out of order, and some kinds, such as plugin and
  // throwableRenderer, are not ones that Add creates.
  x.Setxml(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\">"
      "<category name=\"c\"><priority value=\"INFO\"/></category>"
      "<loggerFactory class=\"f\"/>"
      "<root><priority value=\"INFO\"/></root>"
      "<renderer renderedClass=\"a\" renderingClass=\"b\"/>"
      "<appender name=\"console\" class=\"org.apache.log4j.ConsoleAppender\"/>"
      "<plugin name=\"p\" class=\"q\"/>"
      "<logger name=\"l\"/>"
      "<throwableRenderer class=\"t\"/>"
      "</log4j:configuration>");
  x.Add(std::string("PORTS;Logging1;3;2MB;DEBUG;A"));
  x.Add(std::string("PCAPF;1;Meter"));
  // Compact and indented forms are both validated, with the marker comments in place.
  for (const std::string& text : {x.xml(), x.xmlfs()}) EXPECT_EQ(DtdValidityErrors(text), "") << text;
  // Added appenders go behind the existing console. Category and logger share one place in the
  // order and keep their sequence among themselves, so c stays before l.
  EXPECT_EQ(Children(x.MainElement()),
            (std::vector<std::string>{"renderer", "throwableRenderer", "appender=console", "appender=Logging1",
                                      "appender=pcapFile_prt_1", "plugin=p", "category=c", "logger=l",
                                      "logger=Gateway.A.port", "logger=pcap", "logger=pcap.Meter", "root",
                                      "loggerFactory"}));
}

// A log file name becomes a file below the log folder and a file name pattern.
TEST(LogConfXML, LogFileNamesThatLeaveTheFolderOrExpandAreRefused) {
  // Refused are path separators, two dots in a row, percent signs, which the rolling pattern would
  // expand, names of the form kept for captures, and names that are empty or blank.
  for (const char* name : {"../../../etc/cron.d/evil", "a/b", "..", "a..b", "a%d{HH}b", "%i", "pcapFile_prt_3",
                           "pcapSocket_prt_1", "", "  "}) {
    TLogConfXML x(true, false);
    x.Add(std::string("PCAPF;3;Meter"));
    const std::string before = x.xml();
    TLogConf c = std::string("PORTS;Logging1;3;2MB;DEBUG;P1");
    // Set on the record directly, so that the name reaches Add as it stands and not as the text
    // form would read it.
    c.aName = name;
    const std::string e = test::ErrorOf([&] { x.Add(c); });
    EXPECT_NE(e.find("log file name"), std::string::npos) << name << ": " << e;
    // The capture of port 3 must be unchanged, also where the refused name is that capture's own
    // appender name.
    EXPECT_EQ(x.xml(), before) << name;
  }
  for (const char* name : {"Log A", "meter.1", "x-y_z"}) {
    TLogConfXML x(false, false);
    TLogConf c = std::string("PORTS;Logging1;3;2MB;DEBUG;P1");
    c.aName = name;
    EXPECT_NO_THROW(x.Add(c)) << name;
    EXPECT_TRUE(Appender(x, name)) << name;
  }
}

TEST(LogConfXML, LevelsAreFoundWhereLog4jReadsThem) {
  struct Case {
    const char* body;
    const char* level;
    bool found;
  };
  // A level counts in a logger, a category or the root, written as level or as priority and in
  // either case. An appender's Threshold is no logger level and is not found.
  const Case cases[] = {
      {"<logger name=\"a\"><level value=\"DEBUG\"/></logger>", "DEBUG", true},
      {"<root><level value=\"trace\"/></root>", "TRACE", true},
      {"<category name=\"c\"><priority value=\"WARN\"/></category>", "warn", true},
      {"<category name=\"c\"><level value=\"ERROR\"/></category>", "ERROR", true},
      {"<logger name=\"a\"><priority value=\"INFO\"/></logger>", "INFO", true},
      {"<logger name=\"a\"><level value=\"INFO\"/></logger>", "DEBUG", false},
      {"<appender name=\"x\" class=\"y\"><param name=\"Threshold\" value=\"DEBUG\"/></appender>", "DEBUG", false},
  };
  for (const Case& c : cases) {
    TLogConfXML x(false, false);
    x.Setxml(std::string("<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\">") + c.body +
             "</log4j:configuration>");
    EXPECT_EQ(x.hasLogLevel(c.level), c.found) << c.body;
  }
}

// What the log file dialog does: clear the program's log files, then add them again.
TEST(LogConfXML, ClearedAndAddedAgainAnAppenderKeepsItsClass) {
  TLogConfXML x(true, false);
  x.Setxml(
      "<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\">"
      "<appender name=\"Logging1\" class=\"org.apache.log4j.rolling.KalvexRollingFileAppender\"/>"
      "</log4j:configuration>");
  x.Add(std::string("PORTS;Logging1;3;2MB;DEBUG;A"));
  x.Add(std::string("PORTS;Logging2;3;2MB;DEBUG;B"));
  // This removes the Logging1 element together with its class attribute, so the object itself has
  // to remember the class for the next Add.
  x.ClearZXT(lt_ports);
  EXPECT_FALSE(Appender(x, "Logging1"));
  x.Add(std::string("PORTS;Logging1;3;2MB;DEBUG;A"));
  x.Add(std::string("PORTS;Logging2;3;2MB;DEBUG;B"));
  EXPECT_STREQ(Appender(x, "Logging1").attribute("class").value(), "org.apache.log4j.rolling.KalvexRollingFileAppender");
  // Logging2 had no class in the document that was loaded, so it gets the standard rolling one
  // both times.
  EXPECT_STREQ(Appender(x, "Logging2").attribute("class").value(), "org.apache.log4j.rolling.RollingFileAppender");
}

TEST(LogConfXML, MarkersOfNamesWithDashesReadBack) {
  // Besides dashes that have to be escaped, two names already contain text that looks like an
  // escape. Reading the marker must give back exactly that text and not a dash.
  for (const char* name : {"a--b", "log-", "x---y", "a&#45;b", "a&amp;-"}) {
    SCOPED_TRACE(name);
    TLogConfXML x(true, false);
    TLogConf c = std::string("PORTS;Logging1;3;2MB;DEBUG;P1");
    c.aName = name;
    x.Add(c);
    x.Add(c);
    // Looks the appender up by its unescaped name and counts only comments that begin as markers.
    auto markers = [&](const TLogConfXML& d) {
      const std::vector<std::string> ch = Children(Appender(d, name));
      return std::count_if(ch.begin(), ch.end(), [](const std::string& s) { return s.rfind("<!--ZXT;", 0) == 0; });
    };
    EXPECT_EQ(markers(x), 1);
    EXPECT_EQ(Xmllint(x.xmlfs()), "");
    // Read back from the text, the marker still names its appender.
    TLogConfXML back(true, false);
    back.Setxml(x.xml());
    // If the marker read from the text did not match this selection, Add would put a second one
    // beside it and the count would be 2.
    back.Add(c);
    EXPECT_EQ(markers(back), 1);
    // A marked element is the program's own: it goes with the program's others.
    TLogConfXML other(true, false);
    other.Setxml(x.xml());
    // This object has added nothing itself, so only the marker in the text tells it that the
    // appender may be removed.
    other.ClearZXT(lt_none);
    EXPECT_FALSE(Appender(other, name));
  }
}

}  // namespace
}  // namespace gw
