// The well-formedness check and the document reader against a real XML reader: every
// text of the tables is given to xmllint as well, and the verdicts must agree, except
// where this program refuses or takes a text on purpose (the row says which and why).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gw_test_support.h"
#include "gw_text.h"
#include "setup_fileFunctions.h"
#include "test_fixture_dir.h"
#include "xml_binding.h"
#include "xml_wellformed.h"

namespace gw {
namespace {

// How our verdict relates to xmllint's.
enum TAgree {
  // Both take the text or both refuse it. The row doesn't say which of the two it expects, as
  // xmllint's answer at run time is the yardstick.
  kSame,
  kWeRefuse,  // declared entities and attribute defaults (we never expand), and texts xmllint reads past their fault
  kWeAccept,  // documented leniencies: UTF-16 labels on UTF-8, UTF-32
};

// One row of the table. A row that leaves out the third member gets kSame from its initializer, so
// only rows where the two readers differ on purpose name a verdict.
struct TCase {
  // Shown in the trace of a failing row. It serves for reading only: some descriptions occur twice
  // and some hold characters such as a slash, so nothing may use it as a key or file name.
  std::string what;
  // Raw bytes, not text in one known encoding. A row with a NUL in it must be built with an
  // explicit length, as a plain literal would end at the NUL.
  std::string bytes;
  TAgree agree = kSame;
};

// UTF-16 or UTF-32 bytes of an ASCII or UTF-8 text.
std::string Wide(const std::string& utf8, int width, bool big, bool bom) {
  // Going through UTF-16 first gives width 2 its units ready made. Characters above U+FFFF are
  // surrogate pairs at this point, which is right for UTF-16 and has to be undone for UTF-32.
  std::u16string units = Utf8ToUtf16(utf8);
  // Holds whole code points for width 4, but plain UTF-16 units for width 2, where pairs stay two
  // entries.
  std::vector<std::uint32_t> cps;
  // The mark goes in as a number like any other character, so the loop below gives it the byte
  // order of the text: FF FE for little-endian UTF-16, FE FF for big-endian.
  if (bom) cps.push_back(0xFEFF);
  for (std::size_t i = 0; i < units.size(); ++i) {
    std::uint32_t c = units[i];
    // For UTF-32 a pair becomes one code point again: D83D DE00 gives 10000 + (3D << 10) + 200 =
    // 1F600, all in hex. The increment inside the expression consumes the low half, so the loop
    // doesn't write it a second time. A high half must be followed by its low half here.
    if (width == 4 && c >= 0xD800 && c < 0xDC00) c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    cps.push_back(c);
  }
  std::string out;
  // Byte k is shifted down from the top for big-endian and from the bottom for little-endian. With
  // width 2, FEFF comes out as FE (shift 8), FF (shift 0) in the first case and as FF, FE in the
  // second.
  for (std::uint32_t c : cps)
    for (int k = 0; k < width; ++k) out += static_cast<char>((c >> (8 * (big ? width - 1 - k : k))) & 0xFF);
  return out;
}

// Makes the UTF-8 bytes of one code point by way of UTF-16. Callers pass no surrogates: these are
// no characters of their own, and the rows that need their bytes spell them out in the literal.
std::string Utf8Of(std::uint32_t c) {
  std::u16string u;
  if (c >= 0x10000) {
    // What is left above 10000 has twenty bits, ten for each half. For 10FFFF, v is FFFFF and the
    // halves are DBFF and DFFF, the last pair there is.
    const std::uint32_t v = c - 0x10000;
    u = {static_cast<char16_t>(0xD800 + (v >> 10)), static_cast<char16_t>(0xDC00 + (v & 0x3FF))};
  } else {
    u = {static_cast<char16_t>(c)};
  }
  return Utf16ToUtf8(u);
}

// Capital hex digits without prefix or leading zeros, so 0 gives a single 0. The result goes into
// row descriptions and also into the character references themselves, hence it must stay valid
// after the x of a hexadecimal reference.
std::string Hex(std::uint32_t c) {
  // A 32-bit value has at most eight hex digits, which leaves room for the closing NUL.
  char b[16];
  std::snprintf(b, sizeof b, "%X", c);
  return b;
}

// Builds the whole table anew on each call, always in the same order. Both tests against xmllint
// walk it and number their files by position, so a row has the same number in both. New rows need
// no expected result unless the readers are meant to differ.
std::vector<TCase> Corpus() {
  // Kept apart from the rows so that they can set it in the wrong place too: after the root, after
  // a blank, or before a byte-order mark.
  const std::string decl = "<?xml version=\"1.0\"?>";
  const std::string bom = "\xEF\xBB\xBF";
  // Holds characters of two, three and four UTF-8 bytes. The last one lies above U+FFFF, so each
  // UTF-16 row made from this text also carries a surrogate pair.
  const std::string wide =
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a x=\"\xC3\xA9\">\xE2\x82\xAC\xF0\x9F\x98\x80</a>";
  // Mind the escapes when adding rows. A hex escape swallows all hex digits that follow it, which
  // is why some literals are split before a word starting with b. Wide texts joined from pieces
  // ask for the mark in the first piece only, otherwise a second mark would land in the middle of
  // the document.
  std::vector<TCase> c = {
      // The XML declaration and byte-order marks.
      {"declaration", decl + "<a/>"},
      {"every pseudo-attribute", "<?xml version='1.0' encoding='utf-8' standalone='yes'?><a/>"},
      {"no version", "<?xml encoding=\"UTF-8\"?><a/>"},
      {"standalone before encoding", "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?><a/>"},
      {"no blank before encoding", "<?xml version=\"1.0\"encoding=\"UTF-8\"?><a/>"},
      {"standalone YES", "<?xml version=\"1.0\" standalone=\"YES\"?><a/>"},
      {"encoding name from a digit", "<?xml version=\"1.0\" encoding=\"1UTF\"?><a/>"},
      {"declaration after the root", "<a/>" + decl},
      {"declaration after a blank", " " + decl + "<a/>"},
      {"XML in capitals", "<?XML version=\"1.0\"?><a/>"},
      {"stylesheet instruction first", "<?xml-stylesheet href=\"s\"?><a/>"},
      {"byte-order mark and declaration", bom + decl + "<a/>"},
      {"two byte-order marks", bom + bom + "<a/>"},
      {"byte-order mark, blank, declaration", bom + " " + decl + "<a/>"},
      {"byte-order mark after the declaration", decl + bom + "<a/>"},
      // The mark says UTF-8, the declaration Latin-1: xmllint follows the declaration.
      {"UTF-8 mark, Latin-1 declared", bom + "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xC3\xA9</a>",
       kWeRefuse},
      {"UTF-8 mark, UTF-16 declared", bom + "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>"},
      // Wide encodings.
      {"UTF-16 LE with mark", Wide(wide, 2, false, true)},
      {"UTF-16 BE with mark", Wide(wide, 2, true, true)},
      {"UTF-16 LE without mark", Wide(wide, 2, false, false)},
      {"UTF-16 BE without mark", Wide(wide, 2, true, false)},
      {"UTF-16 with mark, no declaration", Wide("<a>\xC3\xA9</a>", 2, false, true)},
      {"UTF-16 with mark, UTF-8 declared", Wide("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", 2, false, true)},
      {"UTF-16 with mark, Latin-1 declared",
       Wide("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", 2, false, true)},
      {"UTF-16 without mark, Latin-1 declared",
       Wide("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", 2, true, false)},
      {"UTF-16 LE with mark, BE declared",
       Wide("<?xml version=\"1.0\" encoding=\"UTF-16BE\"?><a>\xC3\xA9\xE2\x82\xAC</a>", 2, false, true)},
      {"UTF-16 BE without mark, LE declared",
       Wide("<?xml version=\"1.0\" encoding=\"UTF-16LE\"?><a>\xC3\xA9\xE2\x82\xAC</a>", 2, true, false)},
      {"UTF-16 LE with mark, LE declared",
       Wide("<?xml version=\"1.0\" encoding=\"UTF-16LE\"?><a>\xC3\xA9\xE2\x82\xAC</a>", 2, false, true)},
      {"UTF-16 with mark, UTF-32 declared",
       Wide("<?xml version=\"1.0\" encoding=\"UTF-32\"?><a>\xC3\xA9</a>", 2, false, true)},
      {"UTF-16 with mark, UCS-2 declared", Wide("<?xml version=\"1.0\" encoding=\"UCS-2\"?><a>\xC3\xA9</a>", 2, false, true)},
      {"UTF-16 BE with mark, ISO-10646-UCS-2 declared",
       Wide("<?xml version=\"1.0\" encoding=\"ISO-10646-UCS-2\"?><a>\xC3\xA9</a>", 2, true, true)},
      {"UTF-16 lone surrogate",
       Wide("<a>", 2, false, true) + std::string("\x00\xD8", 2) + Wide("</a>", 2, false, false)},
      // xmllint drops the cut last unit.
      {"UTF-16 cut unit", Wide("<a/>", 2, false, true) + std::string(1, '\0'), kWeRefuse},
      {"UTF-16 without mark or declaration", Wide("<a/>", 2, false, false), kWeAccept},
      {"UTF-32 LE with mark", Wide("<a>\xC3\xA9</a>", 4, false, true), kWeAccept},
      // Byte encodings.
      {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a x=\"\xE9\">caf\xE9 \xFF</a>"},
      {"latin1 alias", "<?xml version=\"1.0\" encoding=\"latin1\"?><a>\xE9</a>"},
      {"windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\x80 \x93q\x94</a>"},
      {"windows-1252 undefined byte", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\x81</a>"},
      {"ISO-8859-15", "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><a>\xA4</a>"},
      {"KOI8-R", "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><a>\xC1</a>"},
      {"Shift_JIS", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>\x82\xA0</a>"},
      {"US-ASCII with a high byte", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><a>\xE9</a>"},
      {"UTF-8 declared, Latin-1 bytes", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xE9</a>"},
      {"Latin-1 declared, UTF-8 bytes", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xC3\xA9</a>"},
      {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-nonsense\"?><a/>"},
      // Without mark or declaration the text is UTF-8, whatever bytes it holds.
      {"Latin-1 without declaration", "<a>\xE9</a>"},
      {"a byte 0xFF without declaration", "<r a=\"\xC3\x9C" "berwachung\"><!-- \xFF --></r>"},
      {"a cut character without declaration", "<r>\xE2\x82</r>"},
      {"an encoded lone surrogate without declaration", "<r>\xED\xA0\x80</r>"},
      {"a damaged declaration", "<?\xC0\x80xml version=\"1.0\" encoding=\"UTF-8\"?><r/>"},
      {"UTF-8 without declaration", "<r a=\"\xC3\x9C" "berwachung\"/>"},
      {"UTF-16 declared over UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>"},
      {"UTF-16LE declared over UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-16LE\"?><a/>"},
      {"UTF-32 declared over UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-32\"?><a/>"},
      {"surrogate bytes in UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xED\xA0\x80</a>"},
      {"overlong UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xC0\xBC</a>"},
      {"UTF-8 beyond U+10FFFF", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xF4\x90\x80\x80</a>"},
      // CDATA sections, text, instructions, comments.
      {"CDATA of brackets", "<a><![CDATA[]]]]></a>"},
      {"CDATA start inside CDATA", "<a><![CDATA[<![CDATA[x]]></a>"},
      {"CDATA end twice", "<a><![CDATA[x]]>]]></a>"},
      {"cdata in lower case", "<a><![cdata[x]]></a>"},
      {"CDATA not closed", "<a><![CDATA[x</a>"},
      {"CDATA with a control character", "<a><![CDATA[\x01]]></a>"},
      {"CDATA before the root", "<![CDATA[x]]><a/>"},
      {"]] in text", "<a>]]</a>"},
      {"]]> in text", "<a>]]></a>"},
      {"instruction without blank", "<a><?p\"x\"?></a>"},
      // With namespaces, element and attribute names in declarations are qualified names,
      // as notation names hold no colon; xmllint looks at the notations only.
      {"element declared with two colons", "<!DOCTYPE r [<!ELEMENT a:b:c EMPTY>]><r/>", kWeRefuse},
      {"attribute declared with two colons", "<!DOCTYPE r [<!ATTLIST r x:y:z CDATA #IMPLIED>]><r/>", kWeRefuse},
      {"attribute list of an element with two colons", "<!DOCTYPE r [<!ATTLIST a:b:c x CDATA #IMPLIED>]><r/>",
       kWeRefuse},
      {"content model name with two colons", "<!DOCTYPE r [<!ELEMENT r (a:b:c)*>]><r/>", kWeRefuse},
      {"element declared with a prefix", "<!DOCTYPE r [<!ELEMENT a:b EMPTY><!ATTLIST a:b x:y CDATA #IMPLIED>]><r/>"},
      {"instruction target with colon", "<a><?p:q x?></a>"},
      {"instruction target XmL", "<a><?XmL x?></a>"},
      {"instruction without target", "<a><? x?></a>"},
      {"?> spelled apart", "<a><?p a?b >c?></a>"},
      {"comment ending in --->", "<a><!-- x ---></a>"},
      {"comment <!--->", "<a><!---></a>"},
      {"comment in a tag", "<a <!-- x -->/>"},
      {"comment with one dash", "<a><!- x --></a>"},
      {"markup in a comment", "<a><!-- <b> & --></a>"},
      // DOCTYPE: the grammar of the internal subset, no entities.
      {"internal subset",
       "<!DOCTYPE a [<!ELEMENT a (b*)><!ELEMENT b EMPTY><!ATTLIST b c CDATA #IMPLIED d (x|y) #REQUIRED "
       "e NOTATION (n) #IMPLIED><!NOTATION n SYSTEM \"n\"><!NOTATION m PUBLIC \"m\"><!-- c --><?p x?>]>"
       "<a><b d=\"x\"/></a>"},
      {"no blank before [", "<!DOCTYPE a[<!ELEMENT a ANY>]><a/>"},
      {"PUBLIC without system id", "<!DOCTYPE a PUBLIC \"-//X//Y\"><a/>"},
      {"public id with {", "<!DOCTYPE a PUBLIC \"-//X{\" \"a.dtd\"><a/>"},
      {"public and system id joined", "<!DOCTYPE a PUBLIC \"p\"\"s\"><a/>"},
      {"mixed content without *", "<!DOCTYPE a [<!ELEMENT a (#PCDATA|b)>]><a/>"},
      {"mixed content", "<!DOCTYPE a [<!ELEMENT a ( #PCDATA | b )* >]><a/>"},
      {"#PCDATA alone, starred", "<!DOCTYPE a [<!ELEMENT a (#PCDATA)*>]><a/>"},
      {"#PCDATA plus", "<!DOCTYPE a [<!ELEMENT a (#PCDATA)+>]><a/>"},
      {"#PCDATA not first", "<!DOCTYPE a [<!ELEMENT a (b|#PCDATA)*>]><a/>"},
      {"#PCDATA in a sequence", "<!DOCTYPE a [<!ELEMENT a (#PCDATA,b)*>]><a/>"},
      {"#PCDATA nested", "<!DOCTYPE a [<!ELEMENT a ((#PCDATA))>]><a/>"},
      {"mixed name with *", "<!DOCTYPE a [<!ELEMENT a (#PCDATA|b*)*>]><a/>"},
      {"separators mixed", "<!DOCTYPE a [<!ELEMENT a (b,c|d)>]><a/>"},
      {"empty group", "<!DOCTYPE a [<!ELEMENT a ()>]><a/>"},
      {"separator at the end", "<!DOCTYPE a [<!ELEMENT a (b|)>]><a/>"},
      {"separator at the start", "<!DOCTYPE a [<!ELEMENT a (|b)>]><a/>"},
      {"two names without separator", "<!DOCTYPE a [<!ELEMENT a (b c)>]><a/>"},
      {"nested groups", "<!DOCTYPE a [<!ELEMENT a ((b|c)+,d?)*>]><a/>"},
      {"blank before a modifier", "<!DOCTYPE a [<!ELEMENT a (b) *>]><a/>"},
      {"NOTATION of name tokens", "<!DOCTYPE a [<!ATTLIST a x NOTATION (1) #IMPLIED>]><a/>"},
      {"enumeration of name tokens", "<!DOCTYPE a [<!ATTLIST a x (1|2.5|-a) #IMPLIED>]><a/>"},
      {"conditional section", "<!DOCTYPE a [<![INCLUDE[<!ELEMENT a ANY>]]>]><a/>"},
      {"DOCTYPE after the root", "<a/><!DOCTYPE a>"},
      {"two DOCTYPEs", "<!DOCTYPE a><!DOCTYPE a><a/>"},
      {"entity declared", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", kWeRefuse},
      {"attribute default", "<!DOCTYPE a [<!ATTLIST a x CDATA \"d\">]><a/>", kWeRefuse},
      {"fixed attribute", "<!DOCTYPE a [<!ATTLIST a x CDATA #FIXED \"d\">]><a/>", kWeRefuse},
      {"parameter entity with an external subset", "<!DOCTYPE a SYSTEM \"x.dtd\" [%p;]><a/>", kWeRefuse},
      {"undefined entity with an external subset", "<!DOCTYPE a SYSTEM \"x.dtd\"><a>&foo;</a>"},
      // References.
      {"&#X41; in capitals", "<a>&#X41;</a>"},
      {"leading zeros", "<a>&#x0000041;&#0065;</a>"},
      {"&#;", "<a>&#;</a>"},
      {"no semicolon", "<a>&#65</a>"},
      {"huge reference", "<a>&#x1000000000041;</a>"},
      {"&LT;", "<a>&LT;</a>"},
      {"bare &", "<a>&</a>"},
      // Names.
      {"non-ASCII names", "<\xC3\xA9l\xC3\xA9ment \xE5\xB1\x9E=\"1\"/>"},
      {"names from U+10000", "<" + Utf8Of(0x10000) + "/>"},
      {"names from U+F0000", "<" + Utf8Of(0xF0000) + "/>"},
      {"name from a digit", "<1a/>"},
      {"name starting with a colon", "<:a/>"},
      {"two colons", "<a:b:c xmlns:a=\"u\"/>"},
      {"local name from a digit", "<a:1 xmlns:a=\"u\"/>"},
      {"blank after </", "<a></ a>"},
      // Namespaces.
      {"xml: attributes", "<a xml:lang=\"en\" xml:space=\"preserve\"/>"},
      {"xml prefix declared right", "<a xmlns:xml=\"http://www.w3.org/XML/1998/namespace\"/>"},
      {"xml prefix bound elsewhere", "<a xmlns:xml=\"u\"/>"},
      {"xml namespace on another prefix", "<a xmlns:p=\"http://www.w3.org/XML/1998/namespace\"/>"},
      {"xmlns namespace on a prefix", "<a xmlns:p=\"http://www.w3.org/2000/xmlns/\"/>"},
      {"xmlns declared", "<a xmlns:xmlns=\"http://www.w3.org/2000/xmlns/\"/>"},
      {"element prefix xmlns", "<xmlns:a/>"},
      {"prefix undeclared", "<a xmlns:p=\"u\"><b xmlns:p=\"\"/></a>"},
      {"undeclared element prefix", "<p:a/>"},
      {"undeclared attribute prefix", "<a p:x=\"1\"/>"},
      {"prefix declared after use", "<p:a p:x=\"1\" xmlns:p=\"u\"/>"},
      {"same expanded attribute", "<a xmlns:p=\"u\" xmlns:q=\"u\" p:x=\"1\" q:x=\"2\"/>"},
      {"default namespace not for attributes", "<a xmlns=\"u\" xmlns:p=\"u\" x=\"1\" p:x=\"2\"/>"},
      {"xmlns twice", "<a xmlns=\"u\" xmlns=\"v\"/>"},
      {"namespace name by reference", "<a xmlns:p=\"&#117;\" p:x=\"1\" xmlns:q=\"u\" q:x=\"2\"/>"},
      {"xml namespace by reference", "<a xmlns:p=\"http://www.w3.org/XML/1998/namespac&#101;\"/>"},
      {"xml prefix by reference", "<a xmlns:xml=\"http://www.w3.org/XML/1998/namespac&#101;\"/>"},
      {"xmlns namespace by reference", "<a xmlns=\"http://www.w3.org/2000/xmlns&#47;\"/>"},
      {"xmlns: without prefix", "<a xmlns:=\"u\"/>"},
      {"end tag with another prefix", "<p:a xmlns:p=\"u\" xmlns:q=\"u\"></q:a>"},
      // Attributes and structure.
      {"no blank between attributes", "<a x=\"1\"y=\"2\"/>"},
      {"unquoted value", "<a x=1/>"},
      {"tab and line breaks in a value", "<a x=\"a\tb\nc\r\nd\"/>"},
      {"duplicate attribute", "<a x=\"1\" x=\"2\"/>"},
      {"< by reference", "<a x=\"&lt;&#60;\"/>"},
      {"undefined entity in a value", "<a x=\"&foo;\"/>"},
      {"element in a value", "<a x=\"<b/>\"/>"},
      {"attribute after /", "<a/ x=\"1\">"},
      {"empty text", ""},
      {"blanks only", "  \n"},
      {"two roots", "<a/><b/>"},
      {"text after the root", "<a/>x"},
      {"reference after the root", "<a/>&#32;"},
      {"misnested", "<a><b></a></b>"},
      {"<! without markup", "<a><!x></a>"},
      // Names: what the setters wrote before they checked names.
      {"notation name with a colon", "<!DOCTYPE a [<!NOTATION a:b SYSTEM \"x\">]><a/>"},
      {"notation name", "<!DOCTYPE a [<!NOTATION ab SYSTEM \"x\">]><a/>"},
      {"markup in an attribute name", "<a a=\"1\" b=\"x\" b=\"y\"/>"},
      {"blank in an attribute name", "<a a b=\"x\"/>"},
      {"empty attribute name", "<a =\"x\"/>"},
      {"markup in a tag", "<r><a><b/></r>"},
      {"tag from a digit", "<r><1a/></r>"},
      {"undeclared element prefix", "<r><q:a/></r>"},
      {"prefix declared empty", "<r><z:a xmlns:z=\"\"/></r>"},
      {"prefix xml rebound", "<r xmlns:xml=\"urn:x\"/>"},
      {"prefix xml as it is bound", "<r xmlns:xml=\"http://www.w3.org/XML/1998/namespace\"/>"},
      {"element prefix xml elsewhere", "<r><xml:a xmlns:xml=\"urn:x\"/></r>"},
      {"element prefix xmlns", "<r><xmlns:a xmlns:xmlns=\"urn:x\"/></r>"},
      {"XML namespace for another prefix", "<r xmlns:p=\"http://www.w3.org/XML/1998/namespace\"/>"},
      {"same expanded attribute twice", "<r xmlns:p=\"urn:a\" xmlns:q=\"urn:a\" p:b=\"1\" q:b=\"2\"/>"},
      {"same local name, two namespaces", "<r xmlns:p=\"urn:a\" xmlns:q=\"urn:b\" p:b=\"1\" q:b=\"2\"/>"},
      {"undeclared attribute prefix", "<r p:b=\"1\"/>"},
      // xmllint stops reading at the NUL.
      {"NUL after the root", std::string("<a/>\0", 5), kWeRefuse},
  };
  // Characters at the edges of what XML allows, as references and as they are.
  for (std::uint32_t cp : {0x9u, 0xAu, 0xDu, 0x20u, 0xD7FFu, 0xE000u, 0xFFFDu, 0x10000u, 0x10FFFFu, 0x0u, 0x1u, 0x8u,
                           0xBu, 0x1Fu, 0xD800u, 0xDFFFu, 0xFFFEu, 0xFFFFu, 0x110000u})
    c.push_back({"reference to U+" + Hex(cp), "<a x=\"&#x" + Hex(cp) + ";\">&#" + std::to_string(cp) + ";</a>"});
  // These stand in the text as their own bytes, so the list is shorter than the one for
  // references: surrogates and 110000 can be written as a reference, but have no valid UTF-8 form.
  for (std::uint32_t cp : {0x7Fu, 0x85u, 0xFEFFu, 0xFFFDu, 0xFFFEu, 0xFFFFu, 0x10FFFFu})
    c.push_back({"character U+" + Hex(cp), "<a x=\"" + Utf8Of(cp) + "\">" + Utf8Of(cp) + "</a>"});
  // Name characters at the edges of their ranges.
  for (std::uint32_t cp : {0xB7u, 0x300u, 0xD7u, 0xF7u, 0x37Eu, 0x2000u, 0x200Cu, 0x203Fu, 0x3001u, 0xFDD0u})
    for (bool start : {true, false})
      c.push_back({std::string(start ? "name from U+" : "name holding U+") + Hex(cp),
                   start ? "<" + Utf8Of(cp) + "a/>" : "<a" + Utf8Of(cp) + "/>"});
  // The rows added by the loops carry no verdict of their own and so are kSame. Each name
  // character gives two rows, one where it begins the name and one where it follows an a, since
  // XML allows some characters only in the second place.
  return c;
}

// xmllint's verdict: no message of an error, parser or namespace, and no failure.
bool XmllintReads(const std::string& file, std::string& messages) {
  // With --noout the document itself is not printed, so the output that is searched below holds
  // messages only.
  auto run = test::RunTool({"xmllint", "--noout", file}, true);
  messages = run.output;
  // The exit code alone is not enough, because xmllint reports namespace errors and still ends
  // with 0. The search is for the bare word, and messages quote the file name and the faulty line,
  // so neither paths nor row texts should contain it. A tool that did not start counts as a
  // refusal, hence callers look for it on the path first.
  return run.started && run.exitCode == 0 && run.output.find("error") == std::string::npos;
}

// Our verdict is whether loading throws. Only Error counts as a refusal; an exception of another
// type leaves this function and fails the test. After a successful read the message is empty, as
// it is cleared first, and the document is not kept.
bool WeRead(const std::string& bytes, std::string& error) {
  error.clear();
  try {
    TXMLDocument::Create()->LoadFromText(bytes);
    return true;
  } catch (const Error& e) {
    error = e.what();
    return false;
  }
}

TEST(XmlCheckAgainstXmllint, Verdicts) {
  // Without the tool XmllintReads would answer false for every row, and each text we take would
  // look like a disagreement. Skipping keeps that apart from a real failure.
  if (!test::ToolOnPath("xmllint")) GTEST_SKIP() << "xmllint not found: install libxml2-utils";
  test::ScratchDir dir("wf");
  int n = 0;
  for (const TCase& c : Corpus()) {
    SCOPED_TRACE(c.what);
    // The counter makes the name, c1.xml for the first row, and the bytes go to disk as they are,
    // so both readers see the same input.
    const std::string file = dir.write("c" + std::to_string(++n) + ".xml", c.bytes);
    std::string messages, error;
    const bool lint = XmllintReads(file, messages);
    const bool ours = WeRead(c.bytes, error);
    // The two one-sided kinds check both halves. If xmllint begins to refuse a kWeRefuse text as
    // well, the row fails and has to become kSame. The checks are EXPECT, so one run shows all
    // rows that disagree.
    switch (c.agree) {
      case kSame: EXPECT_EQ(ours, lint) << "xmllint: " << messages << "\nours: " << error; break;
      case kWeRefuse: EXPECT_TRUE(lint && !ours) << "xmllint: " << messages << "\nours: " << error; break;
      case kWeAccept: EXPECT_TRUE(!lint && ours) << "xmllint: " << messages << "\nours: " << error; break;
    }
    // A UTF-8 text needs no conversion: the check of texts gives the reader's verdict.
    const bool plainText = c.bytes.find("encoding") == std::string::npos && c.bytes.find('\0') == std::string::npos;
    // The tests for the word and for a NUL leave out texts with a declared encoding and the wide
    // ones, where each ASCII character brings zero bytes. Broken UTF-8 without a declaration, such
    // as a lone E9, passes both and is stopped only by IsValidUtf8.
    if (plainText && IsValidUtf8(c.bytes)) {
      std::string text;
      EXPECT_EQ(LoadXMLWithErrorText(c.bytes, text), ours) << text;
    }
  }
}

// What we read from a text in any encoding is what xmllint reads, and the text we save
// (declaration included) xmllint reads the same again.
TEST(XmlCheckAgainstXmllint, EncodedTextsReadAndSaveAsXmllintReadsThem) {
  if (!test::ToolOnPath("xmllint")) GTEST_SKIP() << "xmllint not found: install libxml2-utils";
  test::ScratchDir dir("enc");
  int n = 0;
  // The counter also runs over rows that are skipped, so o17.xml and s17.xml belong to the same
  // row as c17.xml of the test above.
  for (const TCase& c : Corpus()) {
    std::string messages, error;
    const std::string original = dir.write("o" + std::to_string(++n) + ".xml", c.bytes);
    // Only texts that both readers take can be compared by content. Differing verdicts are the
    // business of the test above, so such rows are passed over here without a message.
    if (c.agree != kSame || !XmllintReads(original, messages) || !WeRead(c.bytes, error)) continue;
    SCOPED_TRACE(c.what);
    // Loaded a second time because WeRead throws its document away.
    auto doc = TXMLDocument::Create();
    doc->LoadFromText(c.bytes);
    const std::string saved = dir.write("s" + std::to_string(n) + ".xml", doc->SaveToString());
    // Canonical XML is UTF-8 without a declaration, with attributes in a fixed order and empty
    // elements written as a start and an end tag. Two files that differ only in encoding, quotes
    // or such spelling therefore give the same output, and plain string comparison is enough.
    auto theirs = test::RunTool({"xmllint", "--c14n", original});
    auto ours = test::RunTool({"xmllint", "--c14n", saved});
    // The codes are compared with each other and not with 0: what matters is that xmllint treats
    // the saved file just as it treats the original.
    EXPECT_EQ(ours.exitCode, theirs.exitCode) << doc->SaveToString();
    EXPECT_EQ(ours.output, theirs.output) << doc->SaveToString();
  }
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// The depth limit admits exactly its number of levels (the root counts one), whatever
// the elements are written as; one more is refused where that element opens.
TEST(XmlCheck, TheDepthLimitAdmitsExactlyItsLevels) {
  // Puts levels - 1 elements named a around a single b, so nested(3, true) is two a with an empty
  // b inside, and nested(1, true) is the b alone as root. The different name of the innermost
  // element lets the test find it again.
  const auto nested = [](int levels, bool emptyLast) {
    std::string open, close;
    for (int i = 1; i < levels; ++i) open += "<a>", close = "</a>" + close;
    return open + (emptyLast ? "<b/>" : "<b>t</b>") + close;
  };
  // A limit of 1 is the smallest real one, as it admits the root only; 0 means no limit.
  for (const int limit : {1, 2, 5, 64}) {
    for (const bool emptyLast : {true, false}) {
      SCOPED_TRACE(std::to_string(limit) + (emptyLast ? " empty" : " with text"));
      const TXMLCheckResult at = CheckXMLWellFormed(nested(limit, emptyLast), limit);
      EXPECT_TRUE(at.WellFormed()) << at.reason;
      EXPECT_EQ(at.depth, limit);
      const std::string deeper = nested(limit + 1, emptyLast);
      const TXMLCheckResult over = CheckXMLWellFormed(deeper, limit);
      EXPECT_EQ(over.code, xfTooDeep);
      EXPECT_EQ(over.reason, "Elements are nested deeper than " + std::to_string(limit) + " levels");
      // The fault lies on the opening bracket of the first element too many. With limit 2 two
      // start tags of three bytes stand before it, so the offset is 6.
      EXPECT_EQ(over.offset, deeper.find("<b"));
      // Without a limit any depth is checked.
      const TXMLCheckResult unlimited = CheckXMLWellFormed(deeper, 0);
      // This is the very text refused above, which shows that the limit alone caused the refusal.
      EXPECT_TRUE(unlimited.WellFormed()) << unlimited.reason;
      EXPECT_EQ(unlimited.depth, limit + 1);
    }
  }
}

// A byte that needs a closer look is found wherever it stands in a long name, value or
// text, also where a block of sixteen bytes begins or ends: the fault is placed on it.
TEST(XmlCheck, FaultsInLongNamesValuesAndTextsArePlacedOnTheirByte) {
  // A sequence to plant in a long run, with the result expected in each place. The two differ
  // where XML does: the CDATA end is a fault in text but harmless in an attribute value.
  struct TByte {
    std::string bytes;
    std::int32_t inValue, inText;  // the fault code there; xfNone: well-formed
  };
  // The blank after the opening bracket matters: in text the y that follows would otherwise start
  // a valid name. The apostrophe is fine in the value because that is closed by a double quote.
  const std::vector<TByte> bytes = {
      {"< ", xfLtInAttribute, xfBadName},  {"&", xfBadReference, xfBadReference}, {"\x01", xfInvalidChar, xfInvalidChar},
      {"\xFF", xfInvalidUtf8, xfInvalidUtf8}, {"]]>", xfNone, xfCDataEndInText},  {"\t\n", xfNone, xfNone},
      {"\xC3\xA9", xfNone, xfNone},        {"'", xfNone, xfNone},                 {"&amp;", xfNone, xfNone},
  };
  for (std::size_t c = 0; c < bytes.size(); ++c) {
    const TByte& b = bytes[c];
    // The filler stays at 40 bytes while the sequence moves through it, so 41 positions cover each
    // place in a block of sixteen more than twice, including the very start and the very end of
    // the run.
    for (std::size_t k = 0; k <= 40; ++k) {
      const std::string run = std::string(k, 'x') + b.bytes + std::string(40 - k, 'y');
      SCOPED_TRACE("row " + std::to_string(c) + ", after " + std::to_string(k) + " bytes");
      // The second attribute makes sure that reading goes on properly behind the long value, with
      // the other kind of quote.
      const std::string value = "<r a=\"" + run + "\" b='1'/>";
      const TXMLCheckResult v = CheckXMLWellFormed(value);
      EXPECT_EQ(v.code, b.inValue) << v.reason;
      if (b.inValue != xfNone) {
        // Six bytes stand before the run: the bracket, r, a blank, a, the equals sign and the
        // quote.
        EXPECT_EQ(v.offset, 6 + k);
      }
      const std::string text = "<r>" + run + "</r>";
      const TXMLCheckResult t = CheckXMLWellFormed(text);
      EXPECT_EQ(t.code, b.inText) << t.reason;
      if (b.inText != xfNone) {
        // Three bytes of start tag come before the run. A bad name is reported where the name
        // should begin, one byte after the bracket: for k = 5 the bracket is at 8 and the fault at
        // 9.
        EXPECT_EQ(t.offset, 3 + k + (b.inText == xfBadName ? 1 : 0));
      }
    }
  }
  // Names: a character no name holds ends the name there, and the tag is refused at it.
  for (std::size_t k = 1; k <= 40; ++k) {
    SCOPED_TRACE("name of " + std::to_string(k) + " bytes");
    const std::string name = std::string(k, 'n');
    // The same name serves as element, attribute and end tag, so one text covers the three places
    // where a name is read.
    EXPECT_TRUE(CheckXMLWellFormed("<r><" + name + " " + name + "='1'>t</" + name + "></r>").WellFormed());
    const std::string bad = "<r><" + name + "@ a='1'/></r>";
    const TXMLCheckResult r = CheckXMLWellFormed(bad);
    EXPECT_EQ(r.code, xfBadTag) << r.reason;
    // Four bytes stand before the name, so for k = 1 the name is at 4 and the fault on the @ at 5.
    EXPECT_EQ(r.offset, 4 + k);
    // The end tag repeats the whole start name and adds one letter, so a comparison over the
    // length of the start name alone would take them for equal.
    const std::string mismatch = "<r><" + name + "></" + name + "m></r>";
    EXPECT_EQ(CheckXMLWellFormed(mismatch).code, xfTagMismatch);
  }
}

}  // namespace
}  // namespace gw
