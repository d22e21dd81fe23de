// Value formats and the small element writers and readers of the XML document.
#include <cmath>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "xml_fixture.h"
#include "gw_error.h"
#include "setup_KalvexXMLUtils.h"
#include "xml_binding.h"

namespace gw::test {
namespace {

TEST(XmlValues, FloatToText) {
  struct Case {
    float v;
    const char* text;
  };
  // Values are rounded to six decimals, trailing zeros are dropped and no exponent is used. So
  // 0.0000006 rounds up to 0.000001, while 0.0000004 becomes 0, and its negative becomes "0" and
  // not "-0".
  const Case cases[] = {
      {0.1F, "0.1"},        {2.0F, "2"},          {1.0F / 3.0F, "0.333333"}, {0.0F, "0"},
      {-1.5F, "-1.5"},      {0.0000004F, "0"},    {-0.0000004F, "0"},        {0.0000006F, "0.000001"},
      {123456.0F, "123456"}, {1e10F, "10000000000"}, {0.5F, "0.5"},           {-0.25F, "-0.25"},
  };
  for (const Case& c : cases) EXPECT_EQ(XMLFloatToStr(c.v), c.text) << c.v;
}

TEST(XmlValues, TextToFloat) {
  struct Case {
    const char* text;
    double v;
  };
  // Comma and point both serve as decimal separator, and blanks around the number are ignored. A
  // value too small for a double counts as zero, whereas one too large is refused below.
  const Case cases[] = {{"1,5", 1.5}, {"1.5", 1.5}, {"-2", -2.0}, {" 3.25 ", 3.25}, {"0.333333", 0.333333}, {"1e3", 1000.0},
                       {"+2.5", 2.5}, {"-1e-400", 0.0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(XMLStrToFloat(c.text), c.v) << c.text;
  // Refused are a second separator, empty text, trailing characters, a sign or separator without
  // digits, a doubled sign and overflow in either direction.
  for (const char* bad : {"1,5,0", "", "abc", "1.5x", "1..5", ",", "+", "++1", "1e400", "-1e400"}) {
    try {
      XMLStrToFloat(bad);
      ADD_FAILURE() << bad;
    } catch (const EConvertError& e) {
      // The message has to quote the refused text in single quotes; for empty text that is a bare
      // pair of quotes.
      EXPECT_NE(std::string(e.what()).find(std::string("'") + bad + "'"), std::string::npos) << e.what();
    }
  }
}

TEST(XmlValues, TextToTime) {
  // No valid time is negative, so -1 shows clearly that the default was returned.
  const double def = -1;
  // Times are fractions of a day, and this is one millisecond. 01:02:03.004 is 3600000 + 120000 +
  // 3000 + 4 = 3723004 of them.
  const double ms = 1.0 / 86400000.0;
  struct Case {
    const char* text;
    const char* format;
    double v;
  };
  // The default is returned when parts are missing or out of range, as with hour 24, minute 60, a
  // negative hour or a number too long to hold. A "$" marks a hexadecimal part, so $17 is hour 23.
  const Case cases[] = {
      {"01:02:03.004", "hh:nn:ss.zzz", 3723004 * ms},
      {"00:01:30.000", "hh:nn:ss.zzz", 90000 * ms},
      {"01:02", "hh:nn:ss.zzz", def},
      {"12:30", "h:n", 45000000 * ms},
      {"aa:01:00.000", "hh:nn:ss.zzz", 60000 * ms},  // a part that is no number counts 0
      {"24:00:00.000", "hh:nn:ss.zzz", def},
      {"00:60:00.000", "hh:nn:ss.zzz", def},
      {"-1:00:00.000", "hh:nn:ss.zzz", def},
      {"$17:00:00.000", "hh:nn:ss.zzz", 23 * 3600000 * ms},
      {"99999999999999999999:00:00.000", "hh:nn:ss.zzz", def},
  };
  // The tolerance is far below one millisecond, which is about 1.2e-8 of a day, so an error of a
  // single millisecond fails.
  for (const Case& c : cases) EXPECT_NEAR(XMLStrToTime(c.text, c.format, def), c.v, 1e-12) << c.text;
}

TEST(XmlValues, Netmasks) {
  struct Case {
    std::int32_t bits;
    const char* mask;
  };
  // 17 bits fill two bytes and set the top bit of the third, giving 128 there. Counts above 32 are
  // treated as 32. Zero is worth its own case, since shifting a 32-bit value by 32 is undefined in
  // C++.
  const Case cases[] = {{24, "255.255.255.0"}, {0, "0.0.0.0"},          {40, "255.255.255.255"},
                        {32, "255.255.255.255"}, {1, "128.0.0.0"},       {17, "255.255.128.0"},
                        {30, "255.255.255.252"}};
  for (const Case& c : cases) EXPECT_EQ(BitCountToNetmask(c.bits), c.mask) << c.bits;
}

TEST(XmlValues, LoggerNamesAndBooleans) {
  EXPECT_EQ(LoggerName("Port 1.main line"), "Port_1_main_line");
  EXPECT_EQ(LoggerName(""), "");
  pugi::xml_document d;
  pugi::xml_node r = d.append_child("r");
  // When there is nothing to write, the parent itself is returned and no element is added. The
  // two-name list checked below proves that these two calls left no trace.
  EXPECT_EQ(AddBoolIfFalse(r, "a", true), r);
  EXPECT_EQ(AddBoolIfTrue(r, "b", false), r);
  pugi::xml_node a = AddBoolIfFalse(r, "a", false);
  pugi::xml_node b = AddBoolIfTrue(r, "b", true);
  EXPECT_EQ(ChildNames(r), "a,b");
  EXPECT_STREQ(a.text().get(), "false");
  EXPECT_TRUE(GetBoolValue(b));
  // Only the exact text "true" counts as true. Other case, a digit, a leading blank or empty text
  // all read as false.
  for (const char* t : {"True", "TRUE", "1", " true", ""}) {
    pugi::xml_node x = r.append_child("x");
    SetElemText(x, t);
    EXPECT_FALSE(GetBoolValue(x)) << t;
  }
  pugi::xml_node t = AddTimedTags(r, "ConnectionCheckPeriod", "second", 20);
  EXPECT_EQ(Attrs(t), "unit=second");
  EXPECT_STREQ(t.text().get(), "20");
  EXPECT_STREQ(AddPollingTimeoutMs(r, 1500).attribute("unit").value(), "millisecond");
  // A delay of 0 is still written as an element and not left out.
  EXPECT_STREQ(AddCommunicationDelayMs(r, 0).name(), "CommunicationDelay");
  EXPECT_STREQ(AddTimeoutRemoveTimeS(r, 60).attribute("unit").value(), "second");
}

TEST(XmlValues, CommentsAreEscaped) {
  struct Case {
    const char* text;
    const char* comment;
  };
  // XML forbids "--" inside a comment. Pairs are replaced from the left, so in "b---c" the first
  // two hyphens are escaped and the third may stay, because it is neither part of a pair nor last.
  const Case cases[] = {
      {"a--b---c", "a&#45;&#45;b&#45;&#45;-c"},
      {"plain", "plain"},
      {"----", "&#45;&#45;&#45;&#45;"},
      {"ends-", "ends&#45;"},  // a closing "-" would end the comment early
  };
  std::string doc = "<r>";
  for (const Case& c : cases) {
    pugi::xml_document d;
    pugi::xml_node r = d.append_child("r");
    EXPECT_EQ(std::string(AddComment(r, c.text).value()), c.comment);
    std::ostringstream out;
    d.print(out, "", pugi::format_raw);
    // Strips the leading "<r>" (3 characters) and the closing "</r>" (4), hence the 7, to collect
    // the bare comments in one document. This relies on print adding no XML declaration, which
    // save would do.
    doc += out.str().substr(3, out.str().size() - 7);
  }
  doc += "</r>";
  EXPECT_TRUE(XmllintAcceptsText(doc, "comments")) << doc;
}

TEST(XmlValues, SetAttrReplacesTheAttributeOfThatNameOnly) {
  struct Case {
    // Attributes to set one after another on the same element. A repeated name changes the value
    // in place and keeps the order, and an empty value leaves the attribute there.
    std::vector<std::pair<const char*, const char*>> sets;
    const char* xml;
  } cases[] = {
      {{{"id", "1"}}, "<e id=\"1\"/>"},
      {{{"id", "1"}, {"id", "2"}}, "<e id=\"2\"/>"},
      // Names that share a first letter, or where one begins the other.
      {{{"id", "1"}, {"idx", "2"}, {"i", "3"}, {"idx", "4"}}, "<e id=\"1\" idx=\"4\" i=\"3\"/>"},
      {{{"a", "1"}, {"b", "2"}, {"c", "3"}, {"a", ""}}, "<e a=\"\" b=\"2\" c=\"3\"/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    pugi::xml_document d;
    pugi::xml_node e = d.append_child("e");
    for (const auto& [name, value] : c.sets) SetAttr(e, name, std::string_view(value));
    std::ostringstream out;
    d.print(out, "", pugi::format_raw | pugi::format_no_declaration);
    EXPECT_EQ(out.str(), c.xml);
  }
}

TEST(XmlValues, ValuesXmlCannotHoldAreRefused) {
  pugi::xml_document d;
  pugi::xml_node r = d.append_child("Port");
  // The hex escape ends at "z" only because z is no hex digit; a letter from a to f in its place
  // would become part of the escape.
  EXPECT_THROW(AddTextElem(r, "Name", std::string("a\x01z")), EXMLValueError);
  // 0xC3 opens a two-byte UTF-8 sequence, so on its own it is not valid text.
  EXPECT_THROW(SetAttr(r, "logger", std::string("\xC3")), EXMLValueError);
  // The length is given explicitly because a string built from the literal alone would end at the
  // NUL and never contain it.
  EXPECT_THROW(AddCDATA(r.append_child("ChatFile"), std::string("AT\0Z", 4)), EXMLValueError);
}

TEST(XmlValues, RefusedValueNamesItsPlace) {
  pugi::xml_document d;
  pugi::xml_node dev = d.append_child("Device");
  dev.append_attribute("id").set_value("Gateway");
  pugi::xml_node ch = dev.append_child("Channel");
  ch.append_attribute("id").set_value("chan_1");
  pugi::xml_node port = ch.append_child("Port");
  port.append_attribute("name").set_value("2");
  struct Case {
    pugi::xml_node elem;
    const char* place;
  };
  // The place is told from the element outwards and ends at the nearest one with an id. A name is
  // shown but does not end the path: the Port goes on to its Channel, while the Channel stops at
  // itself and leaves out the Device.
  const Case cases[] = {
      {ch, "\"Channel\" id=\"chan_1\""},
      {port, "\"Port\" name=\"2\" in \"Channel\" id=\"chan_1\""},
      {port.append_child("ChatFile"), "\"ChatFile\" in \"Port\" name=\"2\" in \"Channel\" id=\"chan_1\""},
      {dev.append_child("ZXT").append_child("UserName"), "\"UserName\" in \"ZXT\" in \"Device\" id=\"Gateway\""},
  };
  for (const Case& c : cases) {
    try {
      // The refused character is the second byte, and the message counts bytes from 1.
      SetElemText(c.elem, "a\x01");
      ADD_FAILURE() << c.place;
    } catch (const EXMLValueError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("The text of the XML element ") + c.place +
                                           " cannot hold the text: the character U+0001, which XML does not "
                                           "allow (at byte 2)");
    }
  }
}

TEST(XmlValues, CharacterData) {
  struct Case {
    const char* xml;
    const char* text;
  };
  // Parsing turns CRLF into LF, and the reader gives CRLF back for each LF, so "one\ntwo" gains a
  // CR. A CR written as a character reference stays single. Markers that appear as escaped text
  // are removed in any letter case. An empty element gives empty text, but one with only child
  // elements gives the default.
  const Case cases[] = {
      {"<a><![CDATA[\r\nCONNECT\r\n000042\r\n]]></a>", "\r\nCONNECT\r\n000042\r\n"},
      {"<a><![CDATA[one\ntwo]]></a>", "one\r\ntwo"},
      {"<a>x&lt;![cdata[y]]&gt;z</a>", "xyz"},
      // markers inside character data are the text's own
      {"<a><![CDATA[a ']]]]><![CDATA[>' b]]></a>", "a ']]>' b"},
      {"<a><![CDATA[SAY '<![cdata['\nOK]]></a>", "SAY '<![cdata['\r\nOK"},
      {"<a>&lt;![CDATA[old ]]&gt;<![CDATA[]]]]><![CDATA[>]]></a>", "old ]]>"},
      {"<a>line&#13;end</a>", "line\rend"},
      {"<a/>", ""},
      {"<a><b/></a>", "default"},
  };
  for (const Case& c : cases) {
    pugi::xml_document d;
    ASSERT_TRUE(d.load_string(c.xml, pugi::parse_default | pugi::parse_ws_pcdata));
    EXPECT_EQ(GetCDATAText(d.first_child(), "default"), c.text) << c.xml;
  }
  EXPECT_EQ(GetCDATAText(pugi::xml_node(), "none"), "none");
}

TEST(XmlValues, CharacterDataWithTheEndMarker) {
  // "]]>" inside a chat script must not end its section early.
  pugi::xml_document d;
  pugi::xml_node r = d.append_child("r");
  // One section cannot contain "]]>", so the text has to be spread over more than one section with
  // the marker divided between them.
  AddCDATA(AddElem(r, "ChatFile"), "ABORT ']]>'\r\nOK");
  std::ostringstream out;
  d.print(out, "", pugi::format_raw);
  ASSERT_TRUE(XmllintAcceptsText(out.str(), "cdata_end")) << out.str();
  pugi::xml_document back;
  ASSERT_TRUE(back.load_string(out.str().c_str()));
  std::string parsed;
  // The text comes back in several nodes and has to be joined. They are read directly and not
  // through GetCDATAText, so the line break stays the LF that parsing produced.
  for (pugi::xml_node c : back.child("r").child("ChatFile").children()) parsed += c.value();
  EXPECT_EQ(parsed, "ABORT ']]>'\nOK");
}

}  // namespace
}  // namespace gw::test

namespace gw::test {
namespace {

TEST(XmlValues, ChildrenMovedToTheEnd) {
  pugi::xml_document d;
  ASSERT_TRUE(d.load_string("<r><a i=\"1\"/><b/><a i=\"2\"/><c/></r>"));
  pugi::xml_node r = d.child("r");
  // Both groups keep their own order: b and c stay in front, and the two "a" elements follow as 1,
  // then 2.
  MoveChildrenToEnd(r, "a");
  std::string s;
  // For an element without the attribute, pugixml gives an empty value, so b and c appear without
  // a number.
  for (pugi::xml_node c : r.children()) s += std::string(c.name()) + c.attribute("i").value() + " ";
  EXPECT_EQ(s, "b c a1 a2 ");
  // An existing child is returned as it is. A missing one, as "z" in the next line, is created at
  // the end, which the final list of names confirms.
  EXPECT_EQ(ChildNodes(r, "b"), r.child("b"));
  EXPECT_STREQ(ChildNodes(r, "z").name(), "z");
  EXPECT_EQ(ChildNames(r), "b,c,a,a,z");
}

}  // namespace
}  // namespace gw::test
