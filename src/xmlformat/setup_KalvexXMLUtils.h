#pragma once
// Value formats and small element writers shared by every part of the XML configuration
// document. Numbers never depend on the process locale; every text and attribute value
// is checked before it goes into the tree, so a written document always reads again.
#include <pugixml.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gw {

using TDateTime = double;

// "0.######": the single-precision value widened, at least one integer digit, up to six
// decimals, no trailing zeros, "." as the decimal point.
std::string XMLFloatToStr(float value);
// The first "," becomes "."; anything that is then not a number raises EConvertError.
double XMLStrToFloat(std::string_view text);
// The time of day (fraction of a day) of text read with a format such as "hh:nn:ss.zzz";
// def when the parts do not match the format or the time is not a time of day.
TDateTime XMLStrToTime(std::string_view text, std::string_view format, TDateTime def);
// An address element (a Word) edited by hand: text that is no decimal number, or a number
// outside 0..65535, raises EConvertError naming it (what and element), as it would turn into
// another device's address; empty text gives none.
std::optional<std::uint16_t> XMLWord(std::string_view text, const char* what, const char* element);
// A "LinkAddress" as XMLWord reads it; empty text gives 0.
std::uint16_t XMLLinkAddress(std::string_view text);
// A prefix length as dotted netmask; lengths above 32 count as 32.
std::string BitCountToNetmask(std::int32_t bits);
// Blanks and full stops become "_".
std::string LoggerName(std::string_view text);
// "true" or "false".
const char* BoolText(bool b);

// Tree writers. A name or value XML cannot hold raises EXMLValueError naming the element.
pugi::xml_node AddElem(pugi::xml_node parent, const char* name);
pugi::xml_node AddTextElem(pugi::xml_node parent, const char* name, std::string_view text);
void SetElemText(pugi::xml_node elem, std::string_view text);
void SetAttr(pugi::xml_node elem, const char* name, std::string_view value);
void SetAttr(pugi::xml_node elem, const char* name, std::int64_t value);
// An attribute the element has not got yet (a new element's): appended without a look
// through the element's own.
void AddAttr(pugi::xml_node elem, const char* name, std::string_view value);

// A number as text, without a string of its own: for the tree writers above.
class TNumText {
 public:
  explicit TNumText(std::int64_t v);
  operator std::string_view() const { return {FText, FLength}; }

 private:
  char FText[24];
  std::size_t FLength;
};
// One CDATA section with the text (none for an empty text).
void AddCDATA(pugi::xml_node elem, std::string_view text);
// The first child of that name, appended when there is none.
pugi::xml_node ChildNodes(pugi::xml_node parent, const char* name);
pugi::xml_node AddBool(pugi::xml_node parent, const char* name, bool b);
pugi::xml_node AddBoolIfFalse(pugi::xml_node parent, const char* name, bool b);
pugi::xml_node AddBoolIfTrue(pugi::xml_node parent, const char* name, bool b);
// A comment with "--" (and a closing "-", which would end it) escaped.
pugi::xml_node AddComment(pugi::xml_node parent, std::string_view text);
// The children named so go to the end, in their order.
void MoveChildrenToEnd(pugi::xml_node parent, const char* name);

// Timed values: the amount as text, its unit in the attribute "unit".
pugi::xml_node AddTimedTags(pugi::xml_node parent, const char* name, const char* unit, std::int64_t amount);
pugi::xml_node AddPollingTimeoutMs(pugi::xml_node parent, std::int64_t amount);
pugi::xml_node AddCommunicationDelayMs(pugi::xml_node parent, std::int64_t amount);
pugi::xml_node AddTimeoutRemoveTimeS(pugi::xml_node parent, std::int64_t amount);

// Readers.
bool GetBoolValue(pugi::xml_node elem);
// The element's text and character data, CDATA markers (any case) removed from the
// text outside CDATA sections, line breaks made CR LF;
// def when the element holds anything but text.
std::string GetCDATAText(pugi::xml_node elem, const std::string& def);

}  // namespace gw
