/*
 * Turns configuration values into XML text and back, and puts them into a pugixml tree. On the
 * reading side, XMLWord and XMLStrToFloat throw EConvertError for text they cannot read, while
 * XMLStrToTime and GetCDATAText return the caller's default. On the writing side, texts and
 * attribute values go through CheckValue, which throws EXMLValueError for a character that XML
 * cannot hold and names the place in the tree. The named helpers for timeouts and booleans are
 * built on AddTextElem and SetAttr, so they keep the same rules.
 */
#include "setup_KalvexXMLUtils.h"

#include <array>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <locale.h>

#include "gw_error.h"
#include "gw_text.h"
#include "xml_binding.h"
#include "xml_wellformed.h"

namespace gw {

// Empty or blank text means "not given" and returns no value, which is different from 0. Other
// text must be a number to its last character: "65535" is read, "65536", "-1", "+5" and "12a"
// throw.
std::optional<std::uint16_t> XMLWord(std::string_view text, const char* what, const char* element) {
  const std::string t = Trim(std::string(text));
  if (t.empty()) return std::nullopt;
  // Wider than the result, so that a negative or too large number is seen and refused instead of
  // wrapping round.
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size() || v < 0 || v > 65535)
    throw EConvertError("'" + t + "' is not a valid " + what + " (" + element + ": 0 to 65535)");
  return static_cast<std::uint16_t>(v);
}

std::uint16_t XMLLinkAddress(std::string_view text) {
  // Here a missing address counts as 0.
  return XMLWord(text, "link address", "LinkAddress").value_or(0);
}

std::string XMLFloatToStr(float value) {
  const double v = value;
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  std::array<char, 400> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, 6);
  std::string s(buf.data(), r.ptr);
  const std::size_t dot = s.find('.');
  if (dot != std::string::npos) {
    std::size_t end = s.size();
    while (end > dot + 1 && s[end - 1] == '0') --end;
    // With no decimals left the dot goes too: "2.000000" ends as "2", not "2.".
    if (end == dot + 1) --end;
    s.resize(end);
  }
  // A value that rounds to zero has no sign.
  if (s == "-0") s = "0";
  return s;
}

// Reads a number with a dot or a comma as decimal sign. Only the first comma is changed, so "1,5"
// is 1.5 but "1,234,5" is refused at the second one.
double XMLStrToFloat(std::string_view text) {
  std::string t = Trim(text);
  if (const std::size_t c = t.find(','); c != std::string::npos) t[c] = '.';
  const char* first = t.data();
  const char* last = t.data() + t.size();
  // One sign only: "+-1" is no number.
  if (first != last && *first == '+' && ++first != last && (*first == '-' || *first == '+')) first = last;
  double v = 0;
  auto r = std::from_chars(first, last, v, std::chars_format::general);
  // The whole text had the form of a number but its value does not fit. from_chars leaves v
  // unchanged then and does not say whether it was too large or too small.
  if (r.ec == std::errc::result_out_of_range && r.ptr == last) {
    // Too small for a double reads as strtod reads it (0 or a subnormal); too large is refused.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string digits(first, last);
    // The C locale keeps the dot as decimal sign whatever the process uses. If that locale cannot
    // be made, HUGE_VAL leads to the refusal below.
    const double u = c ? strtod_l(digits.c_str(), nullptr, c) : HUGE_VAL;
    // "1e-400" comes back as 0 and is accepted; "1e400" is infinite and stays an error.
    if (std::fabs(u) < DBL_MIN) {
      v = u;
      r.ec = std::errc();
    }
  }
  if (t.empty() || first == last || r.ec != std::errc() || r.ptr != last)
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
  return v;
}

namespace {
std::vector<std::string> SplitTimeParts(std::string_view s) {
  // Starts with one part, so empty text gives one empty part and a separator at the end adds
  // another.
  std::vector<std::string> parts(1);
  for (const char c : s) {
    if (c == ':' || c == '.') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}
}  // namespace

// Reads a time of day as a fraction of a day, the parts taking their meaning from the format. With
// "hh:nn", "12:30" is 45000000 ms of 86400000, about 0.5208. Colon and dot count the same, and a
// different number of parts returns def.
TDateTime XMLStrToTime(std::string_view text, std::string_view format, TDateTime def) {
  const std::vector<std::string> t = SplitTimeParts(text);
  const std::vector<std::string> f = SplitTimeParts(format);
  if (t.size() != f.size()) return def;
  std::int32_t h = 0, n = 0, s = 0, z = 0;
  for (std::size_t i = 0; i < f.size(); ++i) {
    const std::string k = LowerCase(f[i]);
    std::int32_t v = 0;
    if (!TryStrToInt(t[i], v)) {
      // A number too large for a part is no time of day; a text that is no number counts 0.
      const std::string_view d = t[i];
      // A sign is stepped over, so that a long run of digits after it is still known as a number
      // too large for a part.
      const std::size_t from = !d.empty() && (d[0] == '-' || d[0] == '+') ? 1 : 0;
      std::int64_t big = 0;
      if ((d.size() > from && d.find_first_not_of("0123456789", from) == std::string_view::npos) ||
          TryStrToInt64(d, big))
        return def;
      v = 0;
    }
    if (k == "hh" || k == "h") h = v;
    else if (k == "nn" || k == "n") n = v;
    else if (k == "ss" || k == "s") s = v;
    else if (k == "zzz" || k == "z") z = v;
  }
  // The end of the day is out of range as well: "24:00" returns def.
  if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || z < 0 || z > 999) return def;
  return (((h * 60.0 + n) * 60.0 + s) * 1000.0 + z) / 86400000.0;
}

std::string BitCountToNetmask(std::int32_t bits) {
  if (bits < 0) bits = 0;
  if (bits > 32) bits = 32;
  // Zero needs its own case, since shifting a 32-bit value by 32 is undefined in C++.
  const std::uint32_t mask = bits == 0 ? 0U : ~std::uint32_t{0} << (32 - bits);
  return std::to_string(mask >> 24) + "." + std::to_string((mask >> 16) & 0xFF) + "." +
         std::to_string((mask >> 8) & 0xFF) + "." + std::to_string(mask & 0xFF);
}

// "a b.c" becomes "a_b_c", so different texts can end in the same name.
std::string LoggerName(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c == ' ' || c == '.') c = '_';
  return s;
}

const char* BoolText(bool b) { return b ? "true" : "false"; }

namespace {
// The element and its parents up to the first with an "id" (a channel, a device), with
// the port number of a port on the way: the element name alone is found everywhere.
std::string Place(pugi::xml_node elem) {
  std::string s;
  // Ends at the document node, which is no element, if no parent has an "id".
  for (pugi::xml_node n = elem; n.type() == pugi::node_element; n = n.parent()) {
    s += std::string(n == elem ? "\"" : " in \"") + n.name() + "\"";
    if (const pugi::xml_attribute id = n.attribute("id")) {
      s += std::string(" id=\"") + id.value() + "\"";
      break;
    }
    if (const pugi::xml_attribute nr = n.attribute("name"); nr && std::string_view(n.name()).ends_with("Port"))
      s += std::string(" name=\"") + nr.value() + "\"";
  }
  return s;
}

// Printable ASCII, tab, CR and LF are XML characters: most values are only that.
bool PlainAscii(std::string_view value) {
  for (const char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    // A false result is no verdict, it only sends the text to the full check, which also reads the
    // bytes from 0x80 up.
    if (c >= 0x80 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) return false;
  }
  return true;
}

// The place is worked out only when there is a problem, so that plain values cost one scan.
void CheckValue(pugi::xml_node elem, const char* what, std::string_view value) {
  if (PlainAscii(value)) return;
  const std::string problem = XMLValueProblem(value);
  if (!problem.empty())
    throw EXMLValueError(std::string("The ") + what + " of the XML element " + Place(elem) +
                         " cannot hold the text: " + problem);
}
}  // namespace

pugi::xml_node AddElem(pugi::xml_node parent, const char* name) {
  pugi::xml_node n = parent.append_child(name);
  // pugixml reports a failed append with an empty node, on which later calls would do nothing;
  // throwing here keeps the loss from going unnoticed.
  if (!n) throw EXMLValueError(std::string("Cannot add the XML element \"") + name + "\"");
  return n;
}

void SetElemText(pugi::xml_node elem, std::string_view text) {
  // Checked before the old children go, so a refused text leaves the element as it was. Child
  // elements are removed along with the text.
  CheckValue(elem, "text", text);
  while (elem.first_child()) elem.remove_child(elem.first_child());
  if (!text.empty()) elem.append_child(pugi::node_pcdata).set_value(text.data(), text.size());
}

pugi::xml_node AddTextElem(pugi::xml_node parent, const char* name, std::string_view text) {
  pugi::xml_node n = AddElem(parent, name);
  // A new element has no text to replace.
  CheckValue(n, "text", text);
  if (!text.empty()) n.append_child(pugi::node_pcdata).set_value(text.data(), text.size());
  return n;
}

// Sets the attribute, replacing the value of one that has this name. The check comes first, so a
// refused value changes nothing.
void SetAttr(pugi::xml_node elem, const char* name, std::string_view value) {
  if (!PlainAscii(value)) CheckValue(elem, (std::string("attribute \"") + name + "\"").c_str(), value);
  // Most attributes go on an element that has few or none: its own are looked through
  // here, the first letter compared before the name.
  pugi::xml_attribute a;
  for (pugi::xml_attribute e = elem.first_attribute(); e; e = e.next_attribute()) {
    const char* n = e.name();
    if (n[0] == name[0] && std::strcmp(n, name) == 0) {
      a = e;
      break;
    }
  }
  if (!a) a = elem.append_attribute(name);
  a.set_value(value.data(), value.size());
}

void SetAttr(pugi::xml_node elem, const char* name, std::int64_t value) { SetAttr(elem, name, TNumText(value)); }

// Appends without looking for the name, so the caller must know that the element does not have it
// yet; a second one would make the XML ill-formed.
void AddAttr(pugi::xml_node elem, const char* name, std::string_view value) {
  if (!PlainAscii(value)) CheckValue(elem, (std::string("attribute \"") + name + "\"").c_str(), value);
  elem.append_attribute(name).set_value(value.data(), value.size());
}

TNumText::TNumText(std::int64_t v) {
  // to_chars writes no closing null, so the length has to be kept with the text.
  FLength = static_cast<std::size_t>(std::to_chars(FText, FText + sizeof FText, v).ptr - FText);
}

void AddCDATA(pugi::xml_node elem, std::string_view text) {
  // Empty text adds no section.
  if (text.empty()) return;
  CheckValue(elem, "character data", text);
  // The writer splits a "]]>" in the text over two sections.
  elem.append_child(pugi::node_cdata).set_value(std::string(text).c_str());
}

pugi::xml_node ChildNodes(pugi::xml_node parent, const char* name) {
  // Returns the first child of that name and creates it only if there is none, so repeated calls
  // share one element.
  pugi::xml_node n = parent.child(name);
  return n ? n : AddElem(parent, name);
}

pugi::xml_node AddBool(pugi::xml_node parent, const char* name, bool b) { return AddTextElem(parent, name, BoolText(b)); }

pugi::xml_node AddBoolIfFalse(pugi::xml_node parent, const char* name, bool b) {
  // When nothing is written the parent comes back, so the result is not sure to be the new
  // element.
  return b ? parent : AddBool(parent, name, b);
}

pugi::xml_node AddBoolIfTrue(pugi::xml_node parent, const char* name, bool b) {
  return b ? AddBool(parent, name, b) : parent;
}

pugi::xml_node AddComment(pugi::xml_node parent, std::string_view text) {
  // XML forbids "--" inside a comment and "-" at its end. "a--b" becomes "a&#45;&#45;b", and a
  // reader sees it so, because references are not expanded in comments.
  std::string s = StringReplaceAll(text, "--", "&#45;&#45;");
  if (!s.empty() && s.back() == '-') s.replace(s.size() - 1, 1, "&#45;");
  CheckValue(parent, "comment", s);
  pugi::xml_node c = parent.append_child(pugi::node_comment);
  c.set_value(s.c_str());
  return c;
}

void MoveChildrenToEnd(pugi::xml_node parent, const char* name) {
  // Collected before moving, because a move changes the sibling chain being walked. The order
  // among them stays: a, b, a, c becomes b, c, a, a.
  std::vector<pugi::xml_node> found;
  for (pugi::xml_node c : parent.children(name)) found.push_back(c);
  for (pugi::xml_node c : found) parent.append_move(c);
}

pugi::xml_node AddTimedTags(pugi::xml_node parent, const char* name, const char* unit, std::int64_t amount) {
  // An amount of 500 with the unit "millisecond" gives the text "500" and that "unit" attribute;
  // nothing is converted.
  pugi::xml_node n = AddTextElem(parent, name, std::to_string(amount));
  SetAttr(n, "unit", unit);
  return n;
}

pugi::xml_node AddPollingTimeoutMs(pugi::xml_node parent, std::int64_t amount) {
  return AddTimedTags(parent, "PollingTimeout", "millisecond", amount);
}

pugi::xml_node AddCommunicationDelayMs(pugi::xml_node parent, std::int64_t amount) {
  return AddTimedTags(parent, "CommunicationDelay", "millisecond", amount);
}

pugi::xml_node AddTimeoutRemoveTimeS(pugi::xml_node parent, std::int64_t amount) {
  return AddTimedTags(parent, "TimeoutRemoveTime", "second", amount);
}

// Exact match with what BoolText writes: a missing element, "TRUE" and "1" all read as false.
bool GetBoolValue(pugi::xml_node elem) { return elem && std::strcmp(elem.text().get(), "true") == 0; }

namespace {
// Removes every occurrence of the marker, letter case ignored.
std::string RemoveText(const std::string& s, std::string_view marker) {
  // Positions found in the lower-case copy are used to cut the original, so both must have the
  // same length. The marker must not be empty, or the search would not advance.
  const std::string low = LowerCase(s);
  const std::string m = LowerCase(marker);
  std::string out;
  std::size_t i = 0;
  while (true) {
    const std::size_t at = low.find(m, i);
    if (at == std::string::npos) break;
    out.append(s, i, at - i);
    i = at + m.size();
  }
  out.append(s, i, std::string::npos);
  return out;
}
}  // namespace

// Joins the text and CDATA children in document order. A missing element gives def, but an element
// without children gives empty text.
std::string GetCDATAText(pugi::xml_node elem, const std::string& def) {
  if (!elem || elem.type() != pugi::node_element) return def;
  std::string v;
  for (pugi::xml_node c : elem.children()) {
    if (c.type() == pugi::node_cdata) {
      // Taken as it is: the writer splits a "]]>" of the text over two sections, and the
      // parse joins them again.
      v += c.value();
    } else if (c.type() == pugi::node_pcdata) {
      // Markers in plain text are what an older writer left of its sections.
      v += RemoveText(RemoveText(c.value(), "<![CDATA["), "]]>");
    } else if (c.type() != pugi::node_comment && c.type() != pugi::node_pi) {
      // A child of another kind, such as an element, makes the whole content count as no text.
      return def;
    }
  }
  // Line ends are brought to LF first; otherwise the next step would turn a CR LF into CR CR LF.
  v = StringReplaceAll(v, "\r\n", "\n");
  return StringReplaceAll(v, "\n", "\r\n");
}

}  // namespace gw
