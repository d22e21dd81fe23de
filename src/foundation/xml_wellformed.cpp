/*
 * Checks that UTF-8 text is well-formed XML with correctly used namespaces, and reports the first
 * fault met with its code, reason, offset, line and column, plus the deepest nesting. One cursor
 * moves forward over the text: the prolog is read first, then tags and text against a stack of
 * open elements, then what follows the root. Readers return false once a fault is recorded, and
 * the callers pass that straight up. Large texts are read in two halves on two threads, and the
 * second half's result is merged where the first reaches it. Standalone helpers check values,
 * names and raw UTF-8 by the same character rules.
 */
#include "xml_wellformed.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <future>
#include <memory>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gw_text.h"

namespace gw {

namespace {

constexpr std::string_view kXmlNs = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNs = "http://www.w3.org/2000/xmlns/";
// Stands for "no offset" throughout: no colon in a name, no fault in a tail, no split point. No
// real offset can equal it, so comparing the cursor with an unset split is simply false.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

bool IsXmlChar(std::uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// The length (1 to 4) of the UTF-8 sequence at p and its code point; 0 for bytes that
// are not UTF-8 (overlong forms, surrogates, beyond U+10FFFF, cut sequences).
std::size_t DecodeUtf8(const unsigned char* p, std::size_t avail, std::uint32_t& cp) {
  // The first byte is read without looking at avail, so callers must have at least one byte left.
  if (p[0] < 0x80) {
    cp = p[0];
    return 1;
  }
  const std::string_view s(reinterpret_cast<const char*>(p), std::min<std::size_t>(avail, 4));
  std::size_t i = 0;
  cp = gw::DecodeUtf8(s, i);
  // The decoder's sign of bad bytes is taken to be U+FFFD after a step of one byte. A genuine
  // U+FFFD in the text is the three bytes EF BF BD, so it gives i == 3 and is accepted as a
  // character.
  return cp == 0xFFFD && i == 1 ? 0 : i;
}

// The colon counts as a name start here, as in plain XML names. The namespace rule of at most one
// colon, with a name start on both sides, is left to QName, PlainQName and XMLNameProblem.
bool IsNameStart(std::uint32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
  return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(std::uint32_t c) {
  if (c < 0x80) return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9');
  return IsNameStart(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsPubidChar(unsigned char c, unsigned char quote) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // Between apostrophes an apostrophe would end the id, so it belongs to the id only when double
  // quotes enclose it.
  if (c == '\'') return quote == '"';
  return c == ' ' || c == '\r' || c == '\n' || std::strchr("-()+,./:=?;!*#@$_%", c) != nullptr;
}

// ASCII bytes that need no closer look in text content or in attribute values, and
// the ASCII characters of names.
struct TPlainBytes {
  // All four tables start out false and are filled below 0x80 only, so a byte of a multi-byte
  // character is never plain and goes to the decoder.
  std::array<bool, 256> text{}, attr{}, nameStart{}, name{};
  constexpr TPlainBytes() {
    for (int b = 0; b < 0x80; ++b) {
      // These two tables must agree with IsNameStart and IsNameChar for ASCII; ScanName relies on
      // the tables first and on the functions for the rest.
      nameStart[b] = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_' || b == ':';
      name[b] = nameStart[b] || b == '-' || b == '.' || (b >= '0' && b <= '9');
    }
    for (int b = 0x20; b < 0x80; ++b) {
      // "]" is held back because it may begin "]]>", which text must not contain; a lone "]" is
      // then let through by Content.
      text[b] = b != '<' && b != '&' && b != ']';
      // Both quotes are held back, whichever one encloses the value. The reader stops at each and
      // compares it with the opening quote, so one table serves both kinds of value.
      attr[b] = b != '<' && b != '&' && b != '"' && b != '\'';
    }
    for (int b : {'\t', '\n', '\r'}) text[b] = attr[b] = true;
  }
};
constexpr TPlainBytes kPlain;

std::string Hex(std::uint32_t c) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  // Four digits up to U+FFFF and six above: 0x1 gives "U+0001" and 0x1FFFF gives "U+01FFFF".
  for (int shift = c > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) s += digits[(c >> shift) & 15];
  return "U+" + s;
}

// Line and column of a byte offset: CR LF, CR and LF end a line; columns count
// characters, a leading byte-order mark not among them.
void Place(std::string_view text, std::size_t at, TXMLCheckResult& r) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  const std::size_t bom = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  r.offset = at;
  r.line = 1;
  r.lineStart = 0;
  for (std::size_t k = 0; k < at && k < n; ++k) {
    const unsigned char b = p[k];
    if (b == '\n' || (b == '\r' && !(k + 1 < n && p[k + 1] == '\n'))) {
      ++r.line;
      r.lineStart = k + 1;
    }
  }
  std::size_t chars = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted, so a two-byte letter
  // moves the column by one. The byte-order mark matters on the first line only; on later lines
  // lineStart is already beyond it.
  for (std::size_t k = std::max(r.lineStart, bom); k < at && k < n; ++k)
    if ((p[k] & 0xC0) != 0x80) ++chars;
  r.column = chars + 1;
}

// What the check of a text's second part, from a "<" on, found. It reads as content
// with no element open: end tags below its own elements close the ones open before it.
struct TTail {
  struct TClose {
    std::size_t name, len, end;  // the end tag's name, and the offset after its ">"
    std::int32_t deepest;        // the deepest nesting of its own since the last such close
  };
  // In text order, so the first entry closes the innermost element that was open at the split and
  // later ones close its ancestors, outward.
  std::vector<TClose> closes;
  std::size_t faultAt = kNone;  // where its first fault is; whatever follows is not known
};

// A single-use reader over text it does not own: offsets and views point into the caller's buffer,
// which must stay alive and unchanged. FI never passes FN, which the unsigned differences FN - FI
// depend on. A reading method that returns true leaves FI just after what it read; one that
// returns false has recorded the fault, except where its comment says otherwise.
class TChecker {
 public:
  TChecker(std::string_view t, std::int32_t maxDepth)
      : FP(reinterpret_cast<const unsigned char*>(t.data())), FN(t.size()), FMaxDepth(maxDepth) {}

  TXMLCheckResult Run();
  // The tail from the "<" at "at" (its own thread's part).
  TTail Tail(std::size_t at);
  // The tail from split on is checked by tail: taken where the content reaches split.
  void JoinAt(std::size_t split, std::future<TTail> tail) {
    // Must be called before Run. If the content never stands exactly at split, for instance
    // because that "<" lies inside a comment, the tail is ignored; destroying the future still
    // waits for its thread, so the text is not left behind while being read.
    FSplit = split;
    FTailFuture = std::move(tail);
  }

 private:
  struct TAttr {
    std::size_t name, nameLen, colon;  // colon: index in the name, kNone without prefix
    std::size_t value, valueLen;
    std::string_view uri;  // of a prefixed attribute (xmlns declarations aside); else empty
  };
  // declMark is the size of FDeclared before this element's own declarations were added. Closing
  // the element cuts the list back to that size, which ends exactly the prefixes it declared.
  struct TOpen {
    std::size_t name, len, declMark;
  };

  bool Fail(std::int32_t code, std::string reason, std::size_t at) {
    // The first fault wins. A caller may therefore add a broader message after a failed inner
    // read, as AttlistDecl does after Name, without hiding the more exact one.
    if (FCode == xfNone) {
      FCode = code;
      FReason = std::move(reason);
      FAt = at;
    }
    return false;
  }
  std::string_view View(std::size_t at, std::size_t len) const { return {reinterpret_cast<const char*>(FP) + at, len}; }
  // Compares the length before the bytes, so a word cut off by the end of the text is simply no
  // match. The cursor stays where it is; callers step over the word themselves with a fixed count
  // that has to equal its length.
  bool At(std::string_view w) const { return FN - FI >= w.size() && std::memcmp(FP + FI, w.data(), w.size()) == 0; }
  bool SkipSpace() {
    const std::size_t b = FI;
    while (FI < FN && IsSpace(FP[FI])) ++FI;
    return FI > b;
  }
  // Reports at the end of the text, not where the unfinished construct began.
  bool End(const char* what) { return Fail(xfUnexpectedEnd, std::string("The text ends inside ") + what, FN); }

  bool NextChar(std::size_t& len);
  std::size_t ScanName(std::size_t at) const;
  bool Name(std::size_t& len);
  bool QName(std::size_t& len, std::size_t& colon);
  bool Quoted(std::size_t& at, std::size_t& len, const char* what, std::int32_t code = xfBadDeclaration);

  bool Declaration();
  bool Misc(bool& root, bool& doctype);
  bool Comment();
  bool CData();
  bool PI();
  bool Reference();
  bool AttValue(unsigned char quote);
  bool StartTag();
  bool StartTagPlain(std::size_t lt, bool& done);
  bool EndTag();
  bool Content();
  bool TailClose();
  bool Join();
  bool Namespaces(std::size_t nameAt, std::size_t colon);
  bool Duplicates();
  void PopDeclarations(std::size_t mark);
  std::string_view NormalizedValue(const TAttr& a, std::string& store) const;
  bool Bound(std::string_view prefix, std::string_view& uri) const;

  bool Doctype();
  bool ExternalId(bool notation);
  bool InternalSubset();
  bool ElementDecl();
  // An element or attribute name in a declaration: a qualified name, as in the document.
  bool DeclaredName(std::size_t& len);
  bool QualifiedInDeclaration(std::size_t at, std::size_t len);
  bool ContentModel();
  bool AttlistDecl();
  bool NotationDecl();

  const unsigned char* FP;
  std::size_t FN;
  std::size_t FI = 0;
  std::int32_t FMaxDepth;
  // Counts elements that are too deep or empty as well. In a tail it is the depth since the last
  // close of an outer element, because TailClose sets it back to 0.
  std::int32_t FDeepest = 0;
  std::int32_t FCode = xfNone;
  std::string FReason;
  std::size_t FAt = 0;
  std::vector<TOpen> FOpen;
  std::vector<TAttr> FAttrs;
  std::size_t FPrefixed = 0;                // prefixed attributes of the tag being read
  std::vector<std::uint32_t> FTable;        // the duplicate search among many attributes
  // Grows and shrinks in step with FNormalized, entry for entry; PopDeclarations removes from
  // both.
  std::vector<std::string_view> FDeclared;  // prefixes declared by the open elements, in order
  // The namespace names of those declarations whose text differs from their value
  // (references, line breaks, tabs), in the same order; null where the text is the value.
  std::vector<std::unique_ptr<std::string>> FNormalized;
  // For each prefix the namespace names now in force, innermost last, so a redeclaration hides the
  // outer one until its element closes. A prefix whose stack has run empty keeps its key, which is
  // why Bound also tests for an empty stack.
  std::unordered_map<std::string_view, std::vector<std::string_view>> FScope;
  // The tail's own reading; or the join of a text read in two parts.
  TTail* FTail = nullptr;
  std::size_t FSplit = kNone;
  std::future<TTail> FTailFuture;
};

// Needs FI < FN. It gives the length but does not move the cursor, so a caller can still report a
// fault at this very character.
bool TChecker::NextChar(std::size_t& len) {
  const unsigned char b = FP[FI];
  std::uint32_t c = b;
  if (b < 0x80) {
    len = 1;
  } else {
    len = DecodeUtf8(FP + FI, FN - FI, c);
    if (len == 0) return Fail(xfInvalidUtf8, "Bytes that are not UTF-8 (at byte " + std::to_string(FI + 1) + ")", FI);
  }
  if (!IsXmlChar(c)) return Fail(xfInvalidChar, "The character " + Hex(c) + " is not allowed in XML", FI);
  return true;
}

// Gives the end of the name that begins at the offset, or the offset itself when none begins
// there. Nothing is recorded, so each caller picks its own message.
std::size_t TChecker::ScanName(std::size_t at) const {
  std::size_t k = at;
  // ASCII names first, by table; other characters by their ranges.
  if (k < FN && kPlain.nameStart[FP[k]]) {
    ++k;
    while (FN - k >= 4 && kPlain.name[FP[k]] && kPlain.name[FP[k + 1]] && kPlain.name[FP[k + 2]] &&
           kPlain.name[FP[k + 3]])
      k += 4;
    while (k < FN && kPlain.name[FP[k]]) ++k;
    // An ASCII byte that is no name character ends the name for good. A byte from 0x80 on may
    // continue it, and the loop below then goes on from k; as k is no longer at, it applies the
    // rule for later characters.
    if (k >= FN || FP[k] < 0x80) return k;
  }
  while (k < FN) {
    std::uint32_t c = 0;
    const std::size_t len = FP[k] < 0x80 ? (c = FP[k], 1) : DecodeUtf8(FP + k, FN - k, c);
    if (len == 0 || !(k == at ? IsNameStart(c) : IsNameChar(c))) break;
    k += len;
  }
  return k;
}

bool TChecker::Name(std::size_t& len) {
  const std::size_t end = ScanName(FI);
  if (end == FI) return Fail(xfBadName, "A name was expected", FI);
  len = end - FI;
  FI = end;
  return true;
}

bool TChecker::QName(std::size_t& len, std::size_t& colon) {
  const std::size_t at = FI;
  if (!Name(len)) return false;
  std::string_view n = View(at, len);
  colon = n.find(':');
  if (colon == std::string_view::npos) {
    colon = kNone;
    return true;
  }
  std::uint32_t c = 0;
  // The local part must itself start like a name, so "a:b" passes with colon 1 while "a:1b", "a:"
  // and ":a" are refused. The test for ':' is needed because IsNameStart accepts it.
  const bool localStarts =
      colon + 1 < len && DecodeUtf8(FP + at + colon + 1, len - colon - 1, c) > 0 && IsNameStart(c) && c != ':';
  if (colon == 0 || !localStarts || n.find(':', colon + 1) != std::string_view::npos)
    return Fail(xfBadName, "\"" + std::string(n) + "\" is not a qualified name", at);
  return true;
}

// On success at and len describe the value without its quotes and the cursor stands after the
// closing one. The characters between are checked one by one, but "<" and "&" have no special
// meaning here.
bool TChecker::Quoted(std::size_t& at, std::size_t& len, const char* what, std::int32_t code) {
  if (FI >= FN || (FP[FI] != '"' && FP[FI] != '\''))
    return Fail(code, std::string("A quoted ") + what + " was expected", FI);
  const unsigned char q = FP[FI++];
  at = FI;
  while (FI < FN && FP[FI] != q) {
    std::size_t l = 0;
    if (!NextChar(l)) return false;
    FI += l;
  }
  if (FI >= FN) return End(what);
  len = FI - at;
  ++FI;
  return true;
}

// The XML declaration at the start of the text.
bool TChecker::Declaration() {
  // Steps over "<?xml", which Run has matched together with the character that follows it.
  FI += 5;
  SkipSpace();
  auto eq = [this]() {
    SkipSpace();
    if (FI >= FN || FP[FI] != '=') return Fail(xfBadDeclaration, "\"=\" was expected in the XML declaration", FI);
    ++FI;
    SkipSpace();
    return true;
  };
  if (!At("version")) return Fail(xfBadDeclaration, "The XML declaration has no version", FI);
  FI += 7;
  std::size_t at = 0, len = 0;
  if (!eq() || !Quoted(at, len, "version")) return false;
  std::string_view v = View(at, len);
  // Accepts "1." followed by digits, so "1.0" and "1.1" pass while "1." is too short and "2.0" has
  // the wrong start.
  if (v.size() < 3 || !v.starts_with("1.") || v.substr(2).find_first_not_of("0123456789") != std::string_view::npos)
    return Fail(xfBadDeclaration, "Unknown XML version \"" + std::string(v) + "\"", at);
  bool space = SkipSpace();
  // The blank is part of the condition: in version="1.0"encoding=... space is false, so the word
  // is not taken and the test for "?>" reports the declaration. The order version, encoding,
  // standalone follows from the order of these tests.
  if (space && At("encoding")) {
    FI += 8;
    if (!eq() || !Quoted(at, len, "encoding name")) return false;
    std::string_view e = View(at, len);
    bool ok = !e.empty() && ((e[0] >= 'A' && e[0] <= 'Z') || (e[0] >= 'a' && e[0] <= 'z'));
    // Checks the form of the name only. The text is read as UTF-8 whatever encoding is named here.
    for (char c : e.substr(ok ? 1 : 0))
      ok = ok && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                  c == '-');
    if (!ok) return Fail(xfBadDeclaration, "Invalid encoding name \"" + std::string(e) + "\"", at);
    space = SkipSpace();
  }
  if (space && At("standalone")) {
    FI += 10;
    if (!eq() || !Quoted(at, len, "standalone value")) return false;
    std::string_view s = View(at, len);
    if (s != "yes" && s != "no") return Fail(xfBadDeclaration, "standalone must be \"yes\" or \"no\"", at);
    SkipSpace();
  }
  if (!At("?>")) return Fail(xfBadDeclaration, "Invalid XML declaration", FI);
  FI += 2;
  return true;
}

bool TChecker::Comment() {
  FI += 4;
  while (FI < FN) {
    const unsigned char b = FP[FI];
    // Two hyphens must be followed at once by ">", so "--->" is refused: its first two hyphens are
    // followed by a third. A single hyphen is ordinary comment text.
    if (b == '-' && FI + 1 < FN && FP[FI + 1] == '-') {
      if (FI + 2 < FN && FP[FI + 2] == '>') {
        FI += 3;
        return true;
      }
      return Fail(xfBadComment, "\"--\" is not allowed inside a comment", FI);
    }
    // The attribute table leaves out four characters that mean nothing special here, so they are
    // added back. What remains, control bytes and non-ASCII ones, goes through the full check; the
    // same test is used for processing instructions.
    if (kPlain.attr[b] || b == '<' || b == '&' || b == '"' || b == '\'') {
      ++FI;
      continue;
    }
    std::size_t len = 0;
    if (!NextChar(len)) return false;
    FI += len;
  }
  return End("a comment");
}

bool TChecker::CData() {
  FI += 9;
  while (FI < FN) {
    const unsigned char b = FP[FI];
    // Tested at each "]" in turn, so "]]]>" is read as one "]" of data followed by the end of the
    // section.
    if (b == ']' && At("]]>")) {
      FI += 3;
      return true;
    }
    if (kPlain.text[b] || b == '<' || b == '&' || b == ']') {
      ++FI;
      continue;
    }
    std::size_t len = 0;
    if (!NextChar(len)) return false;
    FI += len;
  }
  return End("a CDATA section");
}

bool TChecker::PI() {
  const std::size_t lt = FI;
  FI += 2;
  const std::size_t at = FI;
  const std::size_t end = ScanName(FI);
  if (end == FI) return Fail(xfBadPI, "A processing instruction needs a target name", FI);
  std::string_view target = View(at, end - at);
  FI = end;
  if (target.find(':') != std::string_view::npos)
    return Fail(xfBadPI, "A processing instruction target cannot hold a colon", at);
  // Setting bit 0x20 folds ASCII capitals to small letters, so "XML" and "Xml" are caught too. The
  // exact "xml" gets its own code, since it is a declaration standing in the wrong place.
  if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l') {
    if (target == "xml")
      return Fail(xfDeclarationNotAtStart, "XML declaration allowed only at the start of the document", lt);
    return Fail(xfBadPI, "The processing instruction target \"" + std::string(target) + "\" is reserved", at);
  }
  if (At("?>")) {
    FI += 2;
    return true;
  }
  // A target followed directly by "?>" has already returned, so data must be parted from the
  // target by a blank.
  if (!SkipSpace()) return Fail(xfBadPI, "A blank must follow the processing instruction target", FI);
  while (FI < FN) {
    const unsigned char b = FP[FI];
    if (b == '?' && At("?>")) {
      FI += 2;
      return true;
    }
    if (kPlain.attr[b] || b == '<' || b == '&' || b == '"' || b == '\'') {
      ++FI;
      continue;
    }
    std::size_t len = 0;
    if (!NextChar(len)) return false;
    FI += len;
  }
  return End("a processing instruction");
}

bool TChecker::Reference() {
  const std::size_t amp = FI++;
  if (FI < FN && FP[FI] == '#') {
    ++FI;
    // Only a small "x" marks a hexadecimal reference, while the digits after it may be of either
    // case.
    const bool hex = FI < FN && FP[FI] == 'x';
    if (hex) ++FI;
    std::uint32_t v = 0;
    std::size_t digits = 0;
    for (; FI < FN; ++FI, ++digits) {
      const unsigned char b = FP[FI];
      std::uint32_t d = 0;
      if (b >= '0' && b <= '9') {
        d = b - '0';
      } else if (hex && (b | 0x20) >= 'a' && (b | 0x20) <= 'f') {
        d = (b | 0x20) - 'a' + 10;
      } else {
        break;
      }
      // Adding stops once the value is past the last code point, so long digit runs cannot
      // overflow: the largest value reached is 0x10FFFF * 16 + 15, which fits in 32 bits. A value
      // that has gone past stays past and is refused below; further digits are still consumed to
      // find the ";".
      if (v <= 0x10FFFF) v = v * (hex ? 16 : 10) + d;
    }
    if (digits == 0 || FI >= FN || FP[FI] != ';') return Fail(xfBadReference, "Bad character reference", amp);
    ++FI;
    if (!IsXmlChar(v)) return Fail(xfBadReference, "A character reference to a character XML does not allow", amp);
    return true;
  }
  const std::size_t end = ScanName(FI);
  if (end == FI || end >= FN || FP[end] != ';') return Fail(xfBadReference, "Bad entity reference", amp);
  std::string_view name = View(FI, end - FI);
  FI = end + 1;
  if (name == "lt" || name == "gt" || name == "amp" || name == "quot" || name == "apos") return true;
  return Fail(xfBadReference,
              "Undefined entity \"&" + std::string(name) +
                  ";\": only the five predefined entities and character references are read",
              amp);
}

// Leaves the cursor on the closing quote, so that the caller can take the value's length before
// stepping over it. The other kind of quote is ordinary text: in "it's" the apostrophe is passed
// over.
bool TChecker::AttValue(unsigned char quote) {
  for (;;) {
    while (FI < FN && kPlain.attr[FP[FI]]) ++FI;
    if (FI >= FN) return End("an attribute value");
    const unsigned char b = FP[FI];
    if (b == quote) return true;
    if (b == '"' || b == '\'') {
      ++FI;
    } else if (b == '<') {
      return Fail(xfLtInAttribute, "'<' is not allowed in an attribute value", FI);
    } else if (b == '&') {
      if (!Reference()) return false;
    } else {
      std::size_t len = 0;
      if (!NextChar(len)) return false;
      FI += len;
    }
  }
}

bool TChecker::Bound(std::string_view prefix, std::string_view& uri) const {
  // The prefix "xml" is bound without a declaration, and Namespaces does not store one even when
  // the text declares it.
  if (prefix == "xml") {
    uri = kXmlNs;
    return true;
  }
  auto it = FScope.find(prefix);
  if (it == FScope.end() || it->second.empty()) return false;
  uri = it->second.back();
  return true;
}

void TChecker::PopDeclarations(std::size_t mark) {
  while (FDeclared.size() > mark) {
    // The view is taken out of FScope before the string it may point to is released with
    // FNormalized; the reverse order would leave a dangling view for a moment.
    FScope[FDeclared.back()].pop_back();
    FDeclared.pop_back();
    FNormalized.pop_back();
  }
}

// The value of an attribute as a parser reads it: references replaced, each line
// break and tab a blank. The text itself when it holds none of them.
std::string_view TChecker::NormalizedValue(const TAttr& a, std::string& store) const {
  const std::string_view raw = View(a.value, a.valueLen);
  // The common case returns a view of the text itself. Otherwise the result is a view of store,
  // which the next call overwrites, so a caller that keeps the value must copy it.
  if (raw.find_first_of("&\t\n\r") == std::string_view::npos) return raw;
  store.clear();
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '\r') {
      // CR LF becomes one blank, not two. Line breaks written as references differ: "&#10;" takes
      // the branch below and stays a real line feed.
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      store += ' ';
    } else if (c == '\n' || c == '\t') {
      store += ' ';
    } else if (c != '&') {
      store += c;
    } else {
      // The check has read the reference already: "&#x..;", "&#..;" or a predefined entity.
      const std::size_t end = raw.find(';', i);
      const std::string_view ref = raw.substr(i + 1, end - i - 1);
      if (ref.starts_with('#')) {
        const bool hex = ref.size() > 1 && ref[1] == 'x';
        std::uint32_t v = 0;
        for (char d : ref.substr(hex ? 2 : 1))
          v = v * (hex ? 16 : 10) + static_cast<std::uint32_t>(d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
        std::u16string unit;
        // Characters beyond U+FFFF go through a surrogate pair. For 0x1F600 the rest is 0xF600,
        // which gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (v >= 0x10000) {
          v -= 0x10000;
          unit = {static_cast<char16_t>(0xD800 + (v >> 10)), static_cast<char16_t>(0xDC00 + (v & 0x3FF))};
        } else {
          unit = {static_cast<char16_t>(v)};
        }
        store += Utf16ToUtf8(unit);
      } else {
        store += ref == "lt" ? '<' : ref == "gt" ? '>' : ref == "amp" ? '&' : ref == "quot" ? '"' : '\'';
      }
      i = end;
    }
  }
  return store;
}

bool TChecker::Namespaces(std::size_t nameAt, std::size_t colon) {
  std::string store;
  // Declarations are gathered before any prefix is looked up, because a declaration holds for the
  // whole tag: in <p:a p:b="1" xmlns:p="u"> both uses of p come before it. On success they stay in
  // force, and the caller pops them for an empty element or leaves that to the end tag.
  for (const TAttr& a : FAttrs) {
    std::string_view name = View(a.name, a.nameLen);
    if (name != "xmlns" && (a.colon == kNone || name.substr(0, a.colon) != "xmlns")) continue;
    std::string_view value = NormalizedValue(a, store);
    if (name == "xmlns") {
      // A default namespace is checked but not stored. An element without prefix needs no
      // declaration, and an attribute without prefix is in no namespace, so nothing would look it
      // up.
      if (value == kXmlNs || value == kXmlnsNs)
        return Fail(xfBadNamespaceDecl, "The namespace \"" + std::string(value) + "\" cannot be the default namespace",
                    a.name);
      continue;
    }
    std::string_view prefix = name.substr(a.colon + 1);
    if (prefix == "xmlns") return Fail(xfBadNamespaceDecl, "The prefix \"xmlns\" cannot be declared", a.name);
    if (prefix == "xml") {
      if (value != kXmlNs)
        return Fail(xfBadNamespaceDecl, "The prefix \"xml\" cannot be bound to another namespace", a.name);
      continue;
    }
    if (value == kXmlNs || value == kXmlnsNs)
      return Fail(
          xfBadNamespaceDecl,
          "The namespace \"" + std::string(value) + "\" cannot be bound to the prefix \"" + std::string(prefix) + "\"",
          a.name);
    if (value.empty())
      return Fail(xfBadNamespaceDecl, "The prefix \"" + std::string(prefix) + "\" cannot be declared empty", a.name);
    std::unique_ptr<std::string> owned;
    // The value lies in store only when normalizing changed the text. It is copied to its own
    // string then, since store is reused for the next attribute; otherwise the view into the text
    // lasts long enough.
    if (value.data() == store.data()) {
      owned = std::make_unique<std::string>(store);
      value = *owned;
    }
    FScope[prefix].push_back(value);
    FDeclared.push_back(prefix);
    FNormalized.push_back(std::move(owned));
  }
  std::string_view uri;
  if (colon != kNone) {
    std::string_view prefix = View(nameAt, colon);
    if (prefix == "xmlns") return Fail(xfBadNamespaceDecl, "An element cannot have the prefix \"xmlns\"", nameAt);
    if (!Bound(prefix, uri))
      return Fail(xfUndeclaredPrefix, "The namespace prefix \"" + std::string(prefix) + "\" is not declared", nameAt);
  }
  // Gives each prefixed attribute its namespace name, which Duplicates compares. Unprefixed
  // attributes and xmlns declarations keep an empty one and are compared by full name alone.
  for (TAttr& a : FAttrs) {
    if (a.colon == kNone) continue;
    std::string_view prefix = View(a.name, a.colon);
    if (prefix == "xmlns") continue;
    if (!Bound(prefix, a.uri))
      return Fail(xfUndeclaredPrefix, "The namespace prefix \"" + std::string(prefix) + "\" is not declared", a.name);
    ++FPrefixed;
  }
  return Duplicates();
}

// Two attributes of one element with the same name, or with the same local name in the
// same namespace. Linear in the number of attributes: a few are compared pairwise, many
// through a table of their hashes.
bool TChecker::Duplicates() {
  const std::size_t k = FAttrs.size();
  if (k < 2) return true;
  auto name = [this](std::size_t j) { return View(FAttrs[j].name, FAttrs[j].nameLen); };
  auto local = [this](std::size_t j) {
    const TAttr& a = FAttrs[j];
    return View(a.name + a.colon + 1, a.nameLen - a.colon - 1);
  };
  auto expanded = [this](std::size_t j) { return !FAttrs[j].uri.empty(); };
  // Catches a:x and b:x when both prefixes stand for the same namespace name, although the names
  // as written differ.
  auto sameExpanded = [&](std::size_t i, std::size_t j) {
    return expanded(i) && expanded(j) && FAttrs[i].uri == FAttrs[j].uri && local(i) == local(j);
  };
  auto dup = [this, &name](std::size_t j) {
    return Fail(xfDuplicateAttribute, "Duplicate attribute \"" + std::string(name(j)) + "\"", FAttrs[j].name);
  };
  // At most 16 * 15 / 2 = 120 pairs, which needs no table. The inner loop looks back only, so the
  // later attribute of a pair is the one reported.
  if (k <= 16) {
    for (std::size_t j = 1; j < k; ++j)
      for (std::size_t i = 0; i < j; ++i)
        if (name(i) == name(j) || sameExpanded(i, j)) return dup(j);
    return true;
  }
  std::size_t size = 64;
  while (size < 2 * k) size *= 2;
  const std::size_t mask = size - 1;
  const std::hash<std::string_view> hash;
  auto find = [&](auto hashOf, auto same, auto wanted) -> bool {
    FTable.assign(size, 0);
    for (std::size_t j = 0; j < k; ++j) {
      if (!wanted(j)) continue;
      for (std::size_t h = hashOf(j) & mask;; h = (h + 1) & mask) {
        // A slot holds the attribute's index plus one, so that 0 can mean free. An occupied slot
        // with a different attribute is a mere collision and the search moves on, wrapping at the
        // end.
        if (FTable[h] == 0) {
          FTable[h] = static_cast<std::uint32_t>(j + 1);
          break;
        }
        if (same(FTable[h] - 1, j)) return dup(j);
      }
    }
    return true;
  };
  if (!find([&](std::size_t j) { return hash(name(j)); },
            [&](std::size_t i, std::size_t j) { return name(i) == name(j); }, [](std::size_t) { return true; }))
    return false;
  // Two attributes can share an expanded name under different spellings only if both are prefixed,
  // so fewer than two need no second search.
  if (FPrefixed < 2) return true;
  return find([&](std::size_t j) { return hash(FAttrs[j].uri) * 31 + hash(local(j)); }, sameExpanded, expanded);
}

// The helpers of the plain tag: positions in and out, so that no byte read can be
// taken for a write of the position. Sixteen bytes at a time where the machine can:
// they stop at the first byte that may need a closer look, the byte loops go on from there.
std::size_t SkipBlanks(const unsigned char* b, std::size_t n, std::size_t i) {
  while (i < n && IsSpace(b[i])) ++i;
  return i;
}

#if defined(__SSE2__)
// Bit k set where byte k may end a plain run: below 0x20, beyond ASCII, or one of stops.
template <char... Stops>
inline unsigned StopMask(const unsigned char* p) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // The signed comparison does two tests in one: 0x80 to 0xFF read as negative numbers and so
  // count as below 0x20, along with the control bytes.
  __m128i m = _mm_cmplt_epi8(x, _mm_set1_epi8(0x20));  // signed: bytes from 0x80 count too
  ((m = _mm_or_si128(m, _mm_cmpeq_epi8(x, _mm_set1_epi8(Stops)))), ...);
  return static_cast<unsigned>(_mm_movemask_epi8(m));
}

// Bit k set where byte k is no ASCII name character.
inline unsigned NotNameMask(const unsigned char* p) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Unsigned "v < k" as signed "v - 128 < k - 128".
  auto below = [](__m128i v, char from, int count) {
    // Subtracting from + 128 maps the wanted range to the lowest signed values. For 'c' and from
    // 'a' the result is 2 - 128 = -126, below 26 - 128 = -102; for '{', just after 'z', it is -102
    // and fails.
    return _mm_cmplt_epi8(_mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(from + 128))),
                          _mm_set1_epi8(static_cast<char>(count - 128)));
  };
  // Setting bit 0x20 lets one range test cover capitals and small letters. Digits are tested on
  // the unchanged bytes.
  __m128i m = below(_mm_or_si128(x, _mm_set1_epi8(0x20)), 'a', 26);
  m = _mm_or_si128(m, below(x, '0', 10));
  m = _mm_or_si128(m, _mm_cmpeq_epi8(x, _mm_set1_epi8('_')));
  m = _mm_or_si128(m, _mm_cmpeq_epi8(x, _mm_set1_epi8(':')));
  m = _mm_or_si128(m, _mm_cmpeq_epi8(x, _mm_set1_epi8('.')));
  m = _mm_or_si128(m, _mm_cmpeq_epi8(x, _mm_set1_epi8('-')));
  // The mask marks name characters until here; the exclusive or turns it round over the sixteen
  // bits in use.
  return static_cast<unsigned>(_mm_movemask_epi8(m)) ^ 0xFFFFu;
}
#endif

// The end of the bytes from i that the table lets stand as they are: sixteen at a time up
// to the first byte StopMask marks, then one by one.
template <char... Stops>
std::size_t PlainEnd(const unsigned char* b, std::size_t n, std::size_t i, const std::array<bool, 256>& plain) {
#if defined(__SSE2__)
  // Stops must mark every byte that the table refuses, or a step of sixteen would jump over it.
  // Marking too much does no harm: a tab or line break ends the fast loop, and the byte loop
  // passes over it by the table.
  while (n - i >= 16) {
    if (const unsigned m = StopMask<Stops...>(b + i)) {
      i += static_cast<std::size_t>(__builtin_ctz(m));
      break;
    }
    i += 16;
  }
#endif
  while (i < n && plain[b[i]]) ++i;
  return i;
}

// Text content and attribute values.
std::size_t PlainTextEnd(const unsigned char* b, std::size_t n, std::size_t i) {
  return PlainEnd<'<', '&', ']'>(b, n, i, kPlain.text);
}

std::size_t PlainValueEnd(const unsigned char* b, std::size_t n, std::size_t i) {
  return PlainEnd<'<', '&', '"', '\''>(b, n, i, kPlain.attr);
}

// The len bytes at a and at b (b before a) are the same; a short name by one compare
// of sixteen bytes where they are there.
bool SameName(const unsigned char* t, std::size_t n, std::size_t a, std::size_t b, std::size_t len) {
#if defined(__SSE2__)
  // Both loads stay inside the text: b lies before a, so sixteen bytes from a imply sixteen from
  // b.
  if (len <= 16 && n - a >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + a));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + b));
    const unsigned differ = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))) ^ 0xFFFFu;
    // Bytes after the name are compared too but masked away: a name of 4 keeps the lowest bits
    // 1111. For 16 the shift gives 0x10000, so all sixteen bits count.
    return (differ & ((1u << len) - 1)) == 0;
  }
#endif
  return std::memcmp(t + a, t + b, len) == 0;
}

// A qualified name of ASCII name characters at i: one colon at most, not first, with a
// name start after it; colon is its offset in the name, kNone without. False, i as it
// was, for anything else.
bool PlainQName(const unsigned char* b, std::size_t n, std::size_t& i, std::size_t& len, std::size_t& colon) {
  if (i >= n || !kPlain.nameStart[b[i]] || b[i] == ':') return false;
  const std::size_t at = i;
  std::size_t k = i + 1;
  std::size_t c = kNone;
  bool ended = false;
#if defined(__SSE2__)
  while (n - k >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
    const unsigned stop = NotNameMask(b + k);
    unsigned colons = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(':'))));
    // stop & (0u - stop) is the lowest set bit, and one less gives all bits below it. With stop =
    // 10000 in binary the mask is 01111, so a colon after the end of the name is not counted as
    // part of it.
    if (stop) colons &= (stop & (0u - stop)) - 1;  // those before the name ends
    if (colons) {
      // More than one bit set in this block, or a colon found in an earlier one, means two colons.
      // The name is given up, and the full reading then reports it.
      if (c != kNone || (colons & (colons - 1)) != 0) return false;
      c = k + static_cast<std::size_t>(__builtin_ctz(colons)) - at;
    }
    if (stop) {
      k += static_cast<std::size_t>(__builtin_ctz(stop));
      ended = true;
      break;
    }
    k += 16;
  }
#endif
  if (!ended) {
    for (; k < n && kPlain.name[b[k]]; ++k) {
      if (b[k] != ':') continue;
      if (c != kNone) return false;
      c = k - at;
    }
  }
  // A non-ASCII byte may continue the name, which only ScanName can judge, so the name is not cut
  // off here.
  if (k < n && b[k] >= 0x80) return false;
  if (c != kNone && (at + c + 1 >= k || !kPlain.nameStart[b[at + c + 1]] || b[at + c + 1] == ':')) return false;
  colon = c;
  len = k - at;
  i = k;
  return true;
}

// A tag of ASCII names and plain values (no references, no line breaks in names, no
// markup characters), read in one pass over local copies of the position: nearly every
// tag of a written document. Whatever else it meets, faults included, it leaves to the
// full reading from the start of the tag, with done false and nothing reported.
bool TChecker::StartTagPlain(std::size_t lt, bool& done) {
  // FI stays untouched until the tag is complete, so StartTag can begin again at the same "<"
  // after any early return.
  const unsigned char* const b = FP;
  const std::size_t n = FN;
  std::size_t i = lt + 1;
  bool namespaces = false;  // a prefix or an "xmlns" attribute: the namespace rules apply
  const std::size_t nameAt = i;
  std::size_t len = 0, colon = kNone;
  if (!PlainQName(b, n, i, len, colon)) return false;
  if (colon != kNone) namespaces = true;
  FAttrs.clear();
  FPrefixed = 0;
  bool empty = false;
  for (;;) {
    const std::size_t before = i;
    i = SkipBlanks(b, n, i);
    if (i >= n) return false;
    if (b[i] == '>') {
      ++i;
      break;
    }
    if (b[i] == '/') {
      if (i + 1 >= n || b[i + 1] != '>') return false;
      i += 2;
      empty = true;
      break;
    }
    if (i == before) return false;  // no blank before the attribute
    // Made in place (the full reading starts the list again).
    TAttr& a = FAttrs.emplace_back();
    a.name = i;
    if (!PlainQName(b, n, i, a.nameLen, a.colon)) return false;
    // A bare "xmlns" has no colon but still needs the checks on reserved namespace names, so it
    // turns the namespace rules on just as a prefix does.
    if (a.colon != kNone || (a.nameLen == 5 && std::memcmp(b + a.name, "xmlns", 5) == 0)) namespaces = true;
    i = SkipBlanks(b, n, i);
    if (i >= n || b[i] != '=') return false;
    i = SkipBlanks(b, n, i + 1);
    if (i >= n || (b[i] != '"' && b[i] != '\'')) return false;
    const unsigned char q = b[i++];
    a.value = i;
    for (;;) {
      i = PlainValueEnd(b, n, i);
      if (i >= n) return false;
      if (b[i] == q) break;
      if (b[i] != '"' && b[i] != '\'') return false;
      ++i;  // the other quote
    }
    a.valueLen = i - a.value;
    ++i;
  }
  // From here on the return value is final: false now means a recorded fault, whereas each return
  // above asks for the full reading.
  done = true;
  FI = i;
  const auto depth = static_cast<std::int32_t>(FOpen.size() + 1);
  // Recorded before the limit is tested, so the result shows the depth that broke it. A limit of 0
  // or less means none, and an empty element counts as a level.
  if (depth > FDeepest) FDeepest = depth;
  if (FMaxDepth > 0 && depth > FMaxDepth)
    return Fail(xfTooDeep, "Elements are nested deeper than " + std::to_string(FMaxDepth) + " levels", lt);
  // Taken before Namespaces adds this tag's declarations, so that popping to it removes those and
  // no earlier ones.
  const std::size_t mark = FDeclared.size();
  // Without prefixes and declarations the namespace rules come down to the duplicates.
  if (namespaces ? !Namespaces(nameAt, colon) : !Duplicates()) return false;
  if (empty) {
    PopDeclarations(mark);
  } else {
    FOpen.push_back({nameAt, len, mark});
  }
  return true;
}

bool TChecker::StartTag() {
  bool done = false;
  const bool plain = StartTagPlain(FI, done);
  // With done set, plain is the verdict on the whole tag. Otherwise it says nothing, and the
  // reading below starts over and drops whatever attributes the first attempt listed.
  if (done) return plain;
  const std::size_t lt = FI++;
  const std::size_t nameAt = FI;
  std::size_t len = 0, colon = kNone;
  if (!QName(len, colon)) return false;
  FAttrs.clear();
  FPrefixed = 0;
  bool empty = false;
  for (;;) {
    const bool space = SkipSpace();
    if (FI >= FN) return End("a start tag");
    if (FP[FI] == '>') {
      ++FI;
      break;
    }
    if (FP[FI] == '/') {
      if (FI + 1 < FN && FP[FI + 1] == '>') {
        FI += 2;
        empty = true;
        break;
      }
      return Fail(xfBadTag, "\">\" was expected after \"/\"", FI);
    }
    // Tested after ">" and "/>", which may follow a value directly; another attribute may not.
    if (!space) return Fail(xfBadTag, "A blank must separate the attributes", FI);
    TAttr a{};
    a.name = FI;
    if (!QName(a.nameLen, a.colon)) return false;
    SkipSpace();
    if (FI >= FN || FP[FI] != '=') return Fail(xfBadTag, "\"=\" was expected after the attribute name", FI);
    ++FI;
    SkipSpace();
    if (FI >= FN || (FP[FI] != '"' && FP[FI] != '\''))
      return Fail(xfBadTag, "A quoted attribute value was expected", FI);
    const unsigned char q = FP[FI++];
    a.value = FI;
    if (!AttValue(q)) return false;
    a.valueLen = FI - a.value;
    ++FI;
    FAttrs.push_back(a);
  }
  const auto depth = static_cast<std::int32_t>(FOpen.size() + 1);
  if (depth > FDeepest) FDeepest = depth;
  if (FMaxDepth > 0 && depth > FMaxDepth)
    return Fail(xfTooDeep, "Elements are nested deeper than " + std::to_string(FMaxDepth) + " levels", lt);
  const std::size_t mark = FDeclared.size();
  if (!Namespaces(nameAt, colon)) return false;
  if (empty) {
    PopDeclarations(mark);
  } else {
    FOpen.push_back({nameAt, len, mark});
  }
  return true;
}

// In the tail, an end tag with none of its own elements open: it closes one opened before.
bool TChecker::TailClose() {
  const std::size_t at = FI + 2;
  FI = at;
  std::size_t len = 0;
  // The name cannot be checked against a start tag here, as that tag lies in the other part of the
  // text. Its place is stored and Join compares it.
  if (!Name(len)) return false;
  SkipSpace();
  if (FI >= FN) return End("an end tag");
  if (FP[FI] != '>') return Fail(xfBadTag, "\">\" was expected to close the end tag", FI);
  ++FI;
  // FDeepest is the nesting of the tail's own elements since the previous such close. It starts
  // again from 0 because the next stretch lies one level further out.
  FTail->closes.push_back({at, len, FI, FDeepest});
  FDeepest = 0;
  return true;
}

// Where the content reaches the tail's start: the tail's closes must close the open
// elements, the root last, before its first fault. Anything else (a fault, a prefix
// declared before the tail, a mismatch) and the content is read on from here as usual.
bool TChecker::Join() {
  // Cleared first, so that a refused join is not tried again and Content simply reads on from the
  // same place. A false result here records no fault.
  FSplit = kNone;
  TTail t;
  try {
    t = FTailFuture.get();
  } catch (const std::exception&) {
    return false;  // the tail's reading failed (memory): read on here
  }
  const std::size_t d = FOpen.size();
  // The tail must have closed every element open at the split; with fewer closes the document did
  // not end properly or a fault came first, and reading on finds out which.
  if (d == 0 || t.closes.size() < d) return false;
  const TTail::TClose& root = t.closes[d - 1];
  if (t.faultAt != kNone && t.faultAt < root.end) return false;
  std::int32_t deepest = FDeepest;
  for (std::size_t k = 0; k < d; ++k) {
    const TOpen& o = FOpen[d - 1 - k];
    const TTail::TClose& c = t.closes[k];
    if (c.len != o.len || std::memcmp(FP + c.name, FP + o.name, o.len) != 0) return false;
    // Before close k, d - k outer elements are open, and the tail's own nesting comes on top. With
    // d = 3 and own elements 2 deep before the first close, the depth is 3 + 2 = 5.
    deepest = std::max(deepest, static_cast<std::int32_t>(d - k) + c.deepest);
  }
  // The tail could check the limit against its own depth only. When the sum breaks it, the join is
  // refused so that the ordinary reading reports the exact start tag.
  if (FMaxDepth > 0 && deepest > FMaxDepth) return false;
  FDeepest = deepest;
  // The root's mark removes the declarations of all open elements at once. Reading then goes on
  // after the root's end tag, and anything the tail read beyond that point is ignored.
  PopDeclarations(FOpen.front().declMark);
  FOpen.clear();
  FI = root.end;
  return true;
}

bool TChecker::EndTag() {
  if (FTail && FOpen.empty()) return TailClose();
  // The open element's name followed by ">": nothing else to look at.
  if (const TOpen& open = FOpen.back();
      FN - FI >= open.len + 3 && FP[FI + 2 + open.len] == '>' && SameName(FP, FN, FI + 2, open.name, open.len)) {
    FI += open.len + 3;
    PopDeclarations(open.declMark);
    FOpen.pop_back();
    return true;
  }
  const std::size_t lt = FI;
  FI += 2;
  const std::size_t at = FI;
  std::size_t len = 0;
  if (!Name(len)) return false;
  SkipSpace();
  if (FI >= FN) return End("an end tag");
  if (FP[FI] != '>') return Fail(xfBadTag, "\">\" was expected to close the end tag", FI);
  ++FI;
  // The name was read without the rules for colons; it needs none, since it must equal a start
  // tag's name that has passed them.
  const TOpen o = FOpen.back();
  if (len != o.len || std::memcmp(FP + at, FP + o.name, len) != 0)
    return Fail(xfTagMismatch,
                "The end tag \"" + std::string(View(at, len)) + "\" does not match the start tag \"" +
                    std::string(View(o.name, o.len)) + "\"",
                lt);
  PopDeclarations(o.declMark);
  FOpen.pop_back();
  return true;
}

// Everything inside the document element, up to its end tag.
bool TChecker::Content() {
  // In a tail the loop goes on with nothing open, since closes of outer elements are still to
  // come; only the end of the text or a fault stops it. Otherwise it ends with the document
  // element.
  while (FTail || !FOpen.empty()) {
    FI = PlainTextEnd(FP, FN, FI);
    // Tested only between tags and text, where FI is truly at content. A split that lies in an
    // attribute value, a comment or a CDATA section is never met here, so a tail begun at a false
    // "<" is not used.
    if (FI == FSplit && Join()) return true;
    if (FI >= FN) {
      if (FTail) return true;  // what is still open is the join's to judge
      const TOpen& o = FOpen.back();
      return Fail(xfUnexpectedEnd, "The element \"" + std::string(View(o.name, o.len)) + "\" is not closed", FN);
    }
    const unsigned char b = FP[FI];
    if (b == '<') {
      bool ok = true;
      // A "<" as the last byte gives 0 and goes to StartTag, which reports the missing name.
      switch (FI + 1 < FN ? FP[FI + 1] : 0) {
        case '/':
          ok = EndTag();
          break;
        case '?':
          ok = PI();
          break;
        case '!':
          if (At("<!--")) {
            ok = Comment();
          } else if (At("<![CDATA[")) {
            ok = CData();
          } else {
            ok = Fail(xfBadMarkup, "Markup declarations belong in the DOCTYPE", FI);
          }
          break;
        default:
          ok = StartTag();
      }
      if (!ok) return false;
    } else if (b == '&') {
      if (!Reference()) return false;
    } else if (b == ']') {
      if (At("]]>")) return Fail(xfCDataEndInText, "\"]]>\" is not allowed in text", FI);
      ++FI;
    } else {
      std::size_t len = 0;
      if (!NextChar(len)) return false;
      FI += len;
    }
  }
  return true;
}

bool TChecker::ExternalId(bool notation) {
  const bool isPublic = At("PUBLIC");
  // SYSTEM and PUBLIC both have six letters; the caller has matched one of them.
  FI += 6;
  if (!SkipSpace()) return Fail(xfBadDoctype, "A blank must follow SYSTEM or PUBLIC", FI);
  std::size_t at = 0, len = 0;
  if (isPublic) {
    if (FI >= FN || (FP[FI] != '"' && FP[FI] != '\'')) return Fail(xfBadDoctype, "A quoted public id was expected", FI);
    const unsigned char q = FP[FI++];
    while (FI < FN && FP[FI] != q) {
      if (!IsPubidChar(FP[FI], q)) return Fail(xfBadDoctype, "Invalid character in a public id", FI);
      ++FI;
    }
    if (FI >= FN) return End("a public id");
    ++FI;
    const std::size_t back = FI;
    const bool space = SkipSpace();
    // A notation may have a public id alone. The cursor goes back before the blank, so the caller
    // finds the text just as if no system id had been looked for.
    if (notation && (FI >= FN || (FP[FI] != '"' && FP[FI] != '\''))) {
      FI = back;
      return true;
    }
    if (!space) return Fail(xfBadDoctype, "A blank must follow the public id", FI);
  }
  return Quoted(at, len, "system id", xfBadDoctype);
}

// Looser than QName: it looks only at where colons stand, not at what character follows one.
bool TChecker::DeclaredName(std::size_t& len) {
  const std::size_t at = FI;
  return Name(len) && QualifiedInDeclaration(at, len);
}

bool TChecker::QualifiedInDeclaration(std::size_t at, std::size_t len) {
  const std::string_view n = View(at, len);
  const std::size_t colon = n.find(':');
  if (colon != std::string_view::npos &&
      (colon == 0 || colon + 1 == n.size() || n.find(':', colon + 1) != std::string_view::npos))
    return Fail(xfBadName, "The name \"" + std::string(n) + "\" in a declaration is no qualified name", at);
  return true;
}

bool TChecker::ElementDecl() {
  FI += 9;
  std::size_t len = 0;
  if (!SkipSpace()) return Fail(xfBadDoctype, "A blank must follow ELEMENT", FI);
  if (!DeclaredName(len)) return false;
  if (!SkipSpace()) return Fail(xfBadDoctype, "A blank must follow the element name", FI);
  if (At("EMPTY")) {
    FI += 5;
  } else if (At("ANY")) {
    FI += 3;
  } else if (FI < FN && FP[FI] == '(') {
    if (!ContentModel()) return false;
  } else {
    return Fail(xfBadDoctype, "Invalid content of an element declaration", FI);
  }
  SkipSpace();
  if (FI >= FN) return End("an element declaration");
  if (FP[FI] != '>') return Fail(xfBadDoctype, "\">\" was expected to close the element declaration", FI);
  ++FI;
  return true;
}

// The content model of an element declaration from its "(": mixed content, or groups
// of names joined all by "|" or all by ",". Nested groups are kept on a stack.
bool TChecker::ContentModel() {
  auto modifier = [this]() {
    // The sign must follow directly: in "a *" the blank ends the particle and the "*" is then
    // refused as an unexpected character.
    if (FI < FN && (FP[FI] == '?' || FP[FI] == '*' || FP[FI] == '+')) ++FI;
  };
  ++FI;
  SkipSpace();
  if (At("#PCDATA")) {
    FI += 7;
    bool names = false;
    for (;;) {
      SkipSpace();
      if (FI >= FN) return End("an element declaration");
      if (FP[FI] == '|') {
        ++FI;
        SkipSpace();
        std::size_t len = 0;
        if (!DeclaredName(len)) return false;
        names = true;
        continue;
      }
      if (FP[FI] != ')') return Fail(xfBadDoctype, "\"|\" or \")\" was expected in mixed content", FI);
      ++FI;
      if (FI < FN && FP[FI] == '*') {
        ++FI;
      } else if (names) {
        return Fail(xfBadDoctype, "Mixed content with names must end with \")*\"", FI);
      }
      return true;
    }
  }
  std::vector<unsigned char> separators{0};  // of each open group: none yet, '|' or ','
  bool particle = true;                       // a name or a group is expected
  for (;;) {
    SkipSpace();
    if (FI >= FN) return End("an element declaration");
    const unsigned char b = FP[FI];
    if (b == '%') return Fail(xfEntityDeclaration, "Parameter entity references are not supported", FI);
    // In "(a,(b|c)*)" the outer group notes "," after a; the inner "(" pushes a fresh 0 that
    // becomes "|"; its ")" takes the "*" and pops back to the outer group. As a particle is
    // expected after "(", an empty group "()" is refused.
    if (particle) {
      if (b == '(') {
        ++FI;
        separators.push_back(0);
        continue;
      }
      std::size_t len = 0;
      if (!DeclaredName(len)) return false;
      modifier();
      particle = false;
    } else if (b == '|' || b == ',') {
      unsigned char& sep = separators.back();
      if (sep != 0 && sep != b) return Fail(xfBadDoctype, "A group cannot mix \"|\" and \",\"", FI);
      sep = b;
      ++FI;
      particle = true;
    } else if (b == ')') {
      ++FI;
      modifier();
      separators.pop_back();
      if (separators.empty()) return true;
    } else {
      return Fail(xfBadDoctype, "\"|\", \",\" or \")\" was expected in the content model", FI);
    }
  }
}

bool TChecker::AttlistDecl() {
  FI += 9;
  std::size_t len = 0;
  if (!SkipSpace()) return Fail(xfBadDoctype, "A blank must follow ATTLIST", FI);
  if (!DeclaredName(len)) return false;
  for (;;) {
    const bool space = SkipSpace();
    if (FI >= FN) return End("an attribute list declaration");
    if (FP[FI] == '>') {
      ++FI;
      return true;
    }
    if (FP[FI] == '%') return Fail(xfEntityDeclaration, "Parameter entity references are not supported", FI);
    if (!space) return Fail(xfBadDoctype, "A blank must separate the attribute definitions", FI);
    const std::size_t nameAt = FI;
    // When Name fails, its own fault is already recorded and this message is dropped; it shows
    // only when the blank is missing.
    if (!Name(len) || !SkipSpace()) return Fail(xfBadDoctype, "Invalid attribute definition", FI);
    if (!QualifiedInDeclaration(nameAt, len)) return false;
    auto group = [this](bool names) {  // "(" names or name tokens separated by "|" ")"
      ++FI;
      for (;;) {
        SkipSpace();
        const std::size_t end = FI;
        std::size_t k = end;
        if (names) {
          k = ScanName(end);
        } else {
          // A name token may begin with any name character, so an enumeration such as (1|2) is
          // allowed here, while notation names go through ScanName.
          while (k < FN) {
            std::uint32_t c = 0;
            const std::size_t l = DecodeUtf8(FP + k, FN - k, c);
            if (l == 0 || !IsNameChar(c)) break;
            k += l;
          }
        }
        if (k == end)
          return Fail(xfBadDoctype, names ? "A notation name was expected" : "A name token was expected", FI);
        FI = k;
        SkipSpace();
        if (FI < FN && FP[FI] == '|') {
          ++FI;
          continue;
        }
        if (FI < FN && FP[FI] == ')') {
          ++FI;
          return true;
        }
        return Fail(xfBadDoctype, "\"|\" or \")\" was expected", FI);
      }
    };
    if (FI < FN && FP[FI] == '(') {
      if (!group(false)) return false;
    } else if (At("NOTATION")) {
      FI += 8;
      if (!SkipSpace() || FI >= FN || FP[FI] != '(') return Fail(xfBadDoctype, "\"(\" was expected after NOTATION", FI);
      if (!group(true)) return false;
    } else {
      const std::size_t at = FI;
      if (!Name(len)) return false;
      std::string_view t = View(at, len);
      if (t != "CDATA" && t != "ID" && t != "IDREF" && t != "IDREFS" && t != "ENTITY" && t != "ENTITIES" &&
          t != "NMTOKEN" && t != "NMTOKENS")
        return Fail(xfBadDoctype, "Unknown attribute type \"" + std::string(t) + "\"", at);
    }
    if (!SkipSpace()) return Fail(xfBadDoctype, "A blank must precede the attribute default", FI);
    if (At("#REQUIRED")) {
      FI += 9;
    } else if (At("#IMPLIED")) {
      FI += 8;
    } else if (At("#FIXED") || (FI < FN && (FP[FI] == '"' || FP[FI] == '\''))) {
      // A parser without DTD processing would not apply it: the document would read wrong.
      return Fail(xfEntityDeclaration, "Attribute defaults declared in the DOCTYPE are not supported", FI);
    } else {
      return Fail(xfBadDoctype, "Invalid attribute default", FI);
    }
  }
}

bool TChecker::NotationDecl() {
  FI += 10;
  std::size_t len = 0;
  if (!SkipSpace()) return Fail(xfBadDoctype, "A blank must follow NOTATION", FI);
  const std::size_t at = FI;
  if (!Name(len)) return false;
  // With namespaces, names that are no element or attribute names hold no colon.
  if (View(at, len).find(':') != std::string_view::npos)
    return Fail(xfBadName, "A notation name cannot hold a colon", at);
  if (!SkipSpace()) return Fail(xfBadDoctype, "A blank must follow the notation name", FI);
  if (!At("SYSTEM") && !At("PUBLIC")) return Fail(xfBadDoctype, "SYSTEM or PUBLIC was expected", FI);
  if (!ExternalId(true)) return false;
  SkipSpace();
  if (FI >= FN) return End("a notation declaration");
  if (FP[FI] != '>') return Fail(xfBadDoctype, "\">\" was expected to close the notation declaration", FI);
  ++FI;
  return true;
}

bool TChecker::InternalSubset() {
  ++FI;  // "["
  for (;;) {
    SkipSpace();
    if (FI >= FN) return End("the DOCTYPE");
    const unsigned char b = FP[FI];
    bool ok = true;
    if (b == ']') {
      ++FI;
      return true;
    }
    if (b == '%') return Fail(xfEntityDeclaration, "Parameter entity references are not supported", FI);
    // "<!--" and "<?" are read by the same methods as in the document, so their rules hold here
    // too, the reserved "xml" target included.
    if (At("<!--")) {
      ok = Comment();
    } else if (At("<?")) {
      ok = PI();
    } else if (At("<!ENTITY")) {
      // Not expanding them would load wrong text; expanding them is what attacks use.
      return Fail(xfEntityDeclaration, "Entity declarations are not supported", FI);
    } else if (At("<!ELEMENT")) {
      ok = ElementDecl();
    } else if (At("<!ATTLIST")) {
      ok = AttlistDecl();
    } else if (At("<!NOTATION")) {
      ok = NotationDecl();
    } else {
      return Fail(xfBadDoctype, "Invalid markup declaration in the DOCTYPE", FI);
    }
    if (!ok) return false;
  }
}

bool TChecker::Doctype() {
  FI += 9;
  std::size_t len = 0;
  if (!SkipSpace()) return Fail(xfBadDoctype, "A blank must follow DOCTYPE", FI);
  // The name is checked for its form only and is not compared with the document element.
  if (!Name(len)) return false;
  bool space = SkipSpace();
  if (space && (At("SYSTEM") || At("PUBLIC"))) {
    if (!ExternalId(false)) return false;
    SkipSpace();
  }
  // No blank is needed before "[", so "<!DOCTYPE a[" is accepted; SYSTEM and PUBLIC do need one.
  if (FI < FN && FP[FI] == '[') {
    if (!InternalSubset()) return false;
    SkipSpace();
  }
  if (FI >= FN) return End("the DOCTYPE");
  if (FP[FI] != '>') return Fail(xfBadDoctype, "Invalid DOCTYPE", FI);
  ++FI;
  return true;
}

// What may stand before and after the document element, and the element itself.
bool TChecker::Misc(bool& root, bool& doctype) {
  if (At("<?")) return PI();
  if (At("<!--")) return Comment();
  if (At("<!DOCTYPE")) {
    if (root) return Fail(xfDoctypePlace, "DOCTYPE must come before the document element", FI);
    if (doctype) return Fail(xfDoctypePlace, "Only one DOCTYPE is allowed", FI);
    doctype = true;
    return Doctype();
  }
  if (At("<![CDATA[")) return Fail(xfTextOutside, "Text is not allowed outside the document element", FI);
  if (At("</")) return Fail(xfTagMismatch, "An end tag without a start tag", FI);
  // Must come after the tests for DOCTYPE and CDATA, which begin the same way and have messages of
  // their own.
  if (At("<!")) return Fail(xfBadMarkup, "Invalid markup", FI);
  if (root) return Fail(xfTwoRoots, "Only one top level element is allowed", FI);
  // Set before the element is read, so anything but comments, processing instructions and blanks
  // after it is a fault. Content returns once the root is closed, and Run goes on from there.
  root = true;
  return StartTag() && Content();
}

TXMLCheckResult TChecker::Run() {
  if (FN >= 3 && FP[0] == 0xEF && FP[1] == 0xBB && FP[2] == 0xBF) FI = 3;
  bool ok = true;
  // The character after "<?xml" is looked at so that a target such as "xml-stylesheet" is read as
  // a processing instruction. When the text ends right there, the declaration reader reports it.
  if (At("<?xml") && (FN == FI + 5 || IsSpace(FP[FI + 5]) || FP[FI + 5] == '?')) ok = Declaration();
  bool root = false, doctype = false;
  while (ok) {
    SkipSpace();
    if (FI >= FN) break;
    if (FP[FI] == '<') {
      ok = Misc(root, doctype);
    } else {
      std::size_t len = 0;
      // A broken or forbidden character is reported as such; the complaint about text in the wrong
      // place is for characters that are valid in themselves.
      ok = NextChar(len) && Fail(xfTextOutside, "Text is not allowed outside the document element", FI);
    }
  }
  if (ok && !root) Fail(xfNoRoot, "No document element", FN);

  TXMLCheckResult r;
  r.depth = FDeepest;
  if (FCode == xfNone) return r;
  r.code = FCode;
  r.reason = std::move(FReason);
  Place(View(0, FN), FAt, r);
  return r;
}

TTail TChecker::Tail(std::size_t at) {
  TTail t;
  // Setting FTail switches Content and EndTag to the tail's rules. It points at a local, so it is
  // cleared before the result is returned.
  FTail = &t;
  FI = at;
  // A prefix declared in the first part is unknown here and counts as a fault, which makes Join
  // refuse if it lies before the root's end.
  if (!Content()) t.faultAt = FAt;
  FTail = nullptr;
  return t;
}

// Texts from this size are checked in two parts at once.
constexpr std::size_t kTwoPartBytes = std::size_t{2} << 20;

}  // namespace

TXMLCheckResult CheckXMLWellFormedSplit(std::string_view text, std::int32_t maxDepth, std::size_t split) {
  TChecker head(text, maxDepth);
  // Any split is accepted: one that is out of range or not on a "<" means reading in one part. The
  // result is the same either way, only the work is shared out differently.
  if (split < text.size() && text[split] == '<') {
    try {
      // The second checker gets the whole text, not a piece of it, so its offsets can be used by
      // the first without conversion.
      head.JoinAt(split, std::async(std::launch::async, [text, maxDepth, split] {
                    return TChecker(text, maxDepth).Tail(split);
                  }));
    } catch (const std::system_error&) {
      // No thread: one part.
    }
  }
  return head.Run();
}

TXMLCheckResult CheckXMLWellFormed(std::string_view text, std::int32_t maxDepth) {
  if (text.size() >= kTwoPartBytes) {
    const std::size_t half = text.size() / 2;
    // The first "<" from the middle on is a guess at a start of markup; Join finds out whether it
    // was one. For 3000000 bytes the search starts at 1500000, and if no "<" follows, the text is
    // read in one part.
    if (const void* lt = std::memchr(text.data() + half, '<', text.size() - half))
      return CheckXMLWellFormedSplit(text, maxDepth, static_cast<std::size_t>(static_cast<const char*>(lt) - text.data()));
  }
  return TChecker(text, maxDepth).Run();
}

TXMLCheckResult XMLFaultAt(std::string_view text, std::size_t offset, std::int32_t code, std::string reason) {
  TXMLCheckResult r;
  r.code = code;
  r.reason = std::move(reason);
  Place(text, offset, r);
  return r;
}

// Returns an empty string when the value can stand in XML, otherwise a phrase for the caller's
// message. "<" and "&" are no problem here, since they are allowed characters that need escaping,
// not forbidden ones.
std::string XMLValueProblem(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t c = 0;
    const std::size_t len = DecodeUtf8(p + i, text.size() - i, c);
    if (len == 0) return "bytes that are not UTF-8 (at byte " + std::to_string(i + 1) + ")";
    if (!IsXmlChar(c))
      return "the character " + Hex(c) + ", which XML does not allow (at byte " + std::to_string(i + 1) + ")";
    i += len;
  }
  return {};
}

std::string XMLNameProblem(std::string_view name) {
  if (name.empty()) return "is empty";
  // Must come before the loop below: it rules out bytes that are not UTF-8, for which the decoder
  // gives length 0 and the loop would not advance.
  if (const std::string value = XMLValueProblem(name); !value.empty()) return "holds " + value;
  const auto* p = reinterpret_cast<const unsigned char*>(name.data());
  std::size_t colon = std::string_view::npos;
  bool start = true;
  for (std::size_t i = 0; i < name.size();) {
    std::uint32_t c = 0;
    const std::size_t len = DecodeUtf8(p + i, name.size() - i, c);
    if (c == ':') {
      if (colon != std::string_view::npos || i == 0 || i + 1 == name.size()) return "is not a qualified name";
      colon = i;
      // The part after the colon must start like a name again, so "a:1" is refused at byte 3
      // although "a1" is fine.
      start = true;
    } else if (!(start ? IsNameStart(c) : IsNameChar(c))) {
      return "is not a qualified name (the character " + Hex(c) + " at byte " + std::to_string(i + 1) + ")";
    } else {
      start = false;
    }
    i += len;
  }
  return {};
}

// Gives the offset of the first byte that does not begin a proper sequence, or npos when there is
// none. Characters XML forbids, such as control characters, are not looked for.
std::size_t FirstInvalidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    // Eight ASCII bytes at a time: most of a file is ASCII.
    while (i + 8 <= text.size()) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      // The constant picks the top bit of each of the eight bytes, which is set only outside
      // ASCII. After the break the byte steps below walk up to that character, and the fast loop
      // takes over again behind it.
      if (w & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= text.size()) break;
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    std::uint32_t c = 0;
    const std::size_t len = DecodeUtf8(p + i, text.size() - i, c);
    if (len == 0) return i;
    i += len;
  }
  return std::string_view::npos;
}

std::string XMLFaultText(const TXMLCheckResult& r) {
  return r.reason + " (code " + std::to_string(r.code) + ") at line " + std::to_string(r.line) + ", column " +
         std::to_string(r.column);
}

}  // namespace gw
