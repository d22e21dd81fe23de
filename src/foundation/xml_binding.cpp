#include "xml_binding.h"

#include "setup_fileFunctions.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <future>
#include <mutex>
#include <system_error>
#include <utility>

#include "gw_text.h"
#include "xml_wellformed.h"

namespace gw {

const TXMLRegistration kNoRegistrations[] = {{nullptr, nullptr}};
const TXMLClassInfo TXMLNode::Info{"TXMLNode", nullptr, kNoRegistrations, nullptr, nullptr};
const TXMLClassInfo TXMLNodeCollection::Info{"TXMLNodeCollection", &TXMLNode::Info,
                                             kNoRegistrations, nullptr, nullptr};

// ---------------------------------------------------------------------------------
// Value conversions

namespace {

const char* const kNullType = "Null";
const char* const kTextType = "UnicodeString";

[[noreturn]] void ThrowConvert(const std::optional<std::string>& v, const char* target) {
  throw EConvertError(std::string("Could not convert variant of type (") +
                      (v ? kTextType : kNullType) + ") into type (" + target + ")");
}

[[noreturn]] void ThrowOverflow(const char* target) {
  throw EConvertError(std::string("Overflow while converting variant of type (") + kTextType +
                      ") into type (" + target + ")");
}

bool IsXMLSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsBlank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), IsXMLSpace);
}

// A decimal number with fraction or exponent, the whole text.
bool TryParseFloat(std::string_view s, double& out) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// Text to a signed 64-bit number: integer text, then a rounded decimal number, then
// the words true and false. Returns false for text that is none of these.
bool TextToInt64(const std::string& s, std::int64_t& out, bool& overflow) {
  overflow = false;
  if (TryStrToInt64(s, out)) return true;
  double d = 0;
  if (TryParseFloat(s, d)) {
    double r = std::nearbyint(d);  // ties to even, as the platform rounds
    if (r < -9223372036854775808.0 || r >= 9223372036854775808.0) {
      overflow = true;
      return false;
    }
    out = static_cast<std::int64_t>(r);
    return true;
  }
  if (SameText(s, "true")) {
    out = 1;
    return true;
  }
  if (SameText(s, "false")) {
    out = 0;
    return true;
  }
  // Digits only but too long for 64 bits.
  std::string_view t = s;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) t.remove_prefix(1);
  if (!t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
    overflow = true;
  return false;
}

std::int64_t ToInt64Checked(const std::optional<std::string>& v, bool strictNull,
                            const char* target) {
  if (!v) {
    if (strictNull) ThrowConvert(v, target);
    return 0;
  }
  std::int64_t out = 0;
  bool overflow = false;
  if (TextToInt64(*v, out, overflow)) return out;
  if (overflow) ThrowOverflow(target);
  ThrowConvert(v, target);
}

}  // namespace

bool XMLValueToBool(const std::optional<std::string>& v, bool strictNull) {
  if (!v) {
    if (strictNull) ThrowConvert(v, "Boolean");
    return false;
  }
  if (SameText(*v, "true")) return true;
  if (SameText(*v, "false")) return false;
  std::int64_t i = 0;
  if (TryStrToInt64(*v, i)) return i != 0;
  double d = 0;
  if (TryParseFloat(*v, d)) return d != 0;
  ThrowConvert(v, "Boolean");
}

std::int64_t XMLValueToInt64(const std::optional<std::string>& v, bool strictNull) {
  return ToInt64Checked(v, strictNull, "Int64");
}

std::int32_t XMLValueToInt32(const std::optional<std::string>& v, bool strictNull) {
  std::int64_t i = ToInt64Checked(v, strictNull, "Integer");
  if (i < INT32_MIN || i > INT32_MAX) ThrowOverflow("Integer");
  return static_cast<std::int32_t>(i);
}

std::uint32_t XMLValueToUInt32(const std::optional<std::string>& v, bool strictNull) {
  // Read through 64 bits and keep the low half: "-1" reads as 4294967295.
  return static_cast<std::uint32_t>(
      static_cast<std::uint64_t>(ToInt64Checked(v, strictNull, "Int64")));
}

std::uint64_t XMLValueToUInt64(const std::optional<std::string>& v, bool strictNull) {
  if (!v) {
    if (strictNull) ThrowConvert(v, "UInt64");
    return 0;
  }
  // The schema type's blanks around the digits are allowed; signs, fractions and words not.
  std::string_view t = *v;
  while (!t.empty() && IsXMLSpace(t.front())) t.remove_prefix(1);
  while (!t.empty() && IsXMLSpace(t.back())) t.remove_suffix(1);
  if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
    ThrowConvert(v, "UInt64");
  std::uint64_t out = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), out);
  if (r.ec == std::errc::result_out_of_range) ThrowOverflow("UInt64");
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) ThrowConvert(v, "UInt64");
  return out;
}

std::int32_t XMLValueToUShort(const std::optional<std::string>& v, bool strictNull) {
  if (!v) {
    if (strictNull) ThrowConvert(v, "Integer");
    return 0;
  }
  std::string_view t = *v;
  while (!t.empty() && IsXMLSpace(t.front())) t.remove_prefix(1);
  while (!t.empty() && IsXMLSpace(t.back())) t.remove_suffix(1);
  bool negative = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
    ThrowConvert(v, "Integer");
  while (t.size() > 1 && t.front() == '0') t.remove_prefix(1);
  std::uint32_t out = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), out);
  if (r.ec == std::errc::result_out_of_range || out > 65535 || (negative && out != 0)) ThrowOverflow("Integer");
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) ThrowConvert(v, "Integer");
  return static_cast<std::int32_t>(out);
}

std::string XMLValueToText(const std::optional<std::string>& v, bool strictNull) {
  if (!v) {
    if (strictNull) ThrowConvert(v, kTextType);
    return {};
  }
  return *v;
}

// ---------------------------------------------------------------------------------
// Names and namespaces

std::string_view XMLLocalName(std::string_view q) {
  auto p = q.find(':');
  return p == std::string_view::npos ? q : q.substr(p + 1);
}

std::string_view XMLPrefix(std::string_view q) {
  auto p = q.find(':');
  return p == std::string_view::npos ? std::string_view() : q.substr(0, p);
}

std::string XMLLookupNamespace(pugi::xml_node node, std::string_view prefix) {
  if (prefix == "xml") return "http://www.w3.org/XML/1998/namespace";
  if (prefix == "xmlns") return "http://www.w3.org/2000/xmlns/";
  std::string attr = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
  for (pugi::xml_node n = node; n; n = n.parent()) {
    if (n.type() != pugi::node_element) continue;
    pugi::xml_attribute a = n.attribute(attr.c_str());
    if (a) return a.value();
  }
  return {};
}

std::string XMLNamespaceOf(pugi::xml_node node) {
  if (node.type() != pugi::node_element) return {};
  return XMLLookupNamespace(node, XMLPrefix(node.name()));
}

namespace {

// The declaration of the prefix on the element itself, or a null handle.
pugi::xml_attribute DeclarationOf(pugi::xml_node n, std::string_view prefix) {
  for (pugi::xml_attribute a : n.attributes()) {
    std::string_view name = a.name();
    if (prefix.empty() ? name == "xmlns"
                       : name.size() == prefix.size() + 6 && name.starts_with("xmlns:") && name.substr(6) == prefix)
      return a;
  }
  return {};
}

// Whether a child is in its parent's namespace, knowing the parent's: a child with the
// parent's prefix that does not declare it again shares it, so most children are
// answered without looking at their ancestors.
bool InNamespace(pugi::xml_node child, pugi::xml_node parent, const std::string& parentNs) {
  if (parentNs.empty()) return true;
  std::string_view p = XMLPrefix(child.name());
  if (pugi::xml_attribute own = DeclarationOf(child, p)) return parentNs == own.value();
  if (p == XMLPrefix(parent.name())) return true;
  return XMLLookupNamespace(child, p) == parentNs;
}

// The namespace of a child, knowing its parent's (for the indenting pass).
std::string ChildNamespace(pugi::xml_node child, pugi::xml_node parent, const std::string& parentNs) {
  std::string_view p = XMLPrefix(child.name());
  if (pugi::xml_attribute own = DeclarationOf(child, p)) return own.value();
  if (p == XMLPrefix(parent.name())) return parentNs;
  return XMLLookupNamespace(child, p);
}

}  // namespace

bool XMLChildInNamespace(pugi::xml_node child, pugi::xml_node parent, const std::string& parentNs) {
  return InNamespace(child, parent, parentNs);
}

std::string XMLChildNamespace(pugi::xml_node child, pugi::xml_node parent, const std::string& parentNs) {
  return ChildNamespace(child, parent, parentNs);
}

namespace {

bool NameMatches(pugi::xml_node n, std::string_view tag) {
  std::string_view q = n.name();
  return q == tag || XMLLocalName(q) == tag;
}

std::string QualifiedInOwner(pugi::xml_node owner, std::string_view tag) {
  std::string_view p = XMLPrefix(owner.name());
  if (p.empty()) return std::string(tag);
  return std::string(p) + ":" + std::string(tag);
}

[[noreturn]] void ThrowIndex(std::int64_t index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// Appends to the caller's string, so that a document is written where it goes, once;
// looks for carriage returns in each piece while it is at hand.
struct StringWriter : pugi::xml_writer {
  explicit StringWriter(std::string& target) : out(target) {}
  std::string& out;
  bool carriageReturn = false;
  void write(const void* data, std::size_t size) override {
    if (!carriageReturn && std::memchr(data, '\r', size)) carriageReturn = true;
    out.append(static_cast<const char*>(data), size);
  }
};

// The printer writes a carriage return in text content as it is, and every reader turns
// it into a line break: written as a character reference, it reads back as it was.
// Attribute values have theirs escaped already; comments, processing instructions and
// CDATA sections cannot hold references and keep theirs.
std::string CarriageReturnsEscaped(std::string_view s) {
  enum { sText, sTag, sComment, sCData, sPI } st = sText;
  char quote = 0;
  std::string out;
  out.reserve(s.size() + 32);
  auto at = [&s](std::size_t i, std::string_view w) { return s.compare(i, w.size(), w) == 0; };
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    switch (st) {
      case sText:
        if (c == '\r') {
          out += "&#13;";
          continue;
        }
        if (c == '<') st = at(i, "<!--") ? sComment : at(i, "<![CDATA[") ? sCData : at(i, "<?") ? sPI : sTag;
        break;
      case sTag:
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          st = sText;
        }
        break;
      case sComment:
        if (c == '>' && i >= 2 && s[i - 1] == '-' && s[i - 2] == '-') st = sText;
        break;
      case sCData:
        if (c == '>' && i >= 2 && s[i - 1] == ']' && s[i - 2] == ']') st = sText;
        break;
      case sPI:
        if (c == '>' && s[i - 1] == '?') st = sText;
        break;
    }
    out += c;
  }
  return out;
}

// Appends the node's text to out.
void PrintNodeTo(pugi::xml_node n, std::string& out) {
  const std::size_t from = out.size();
  StringWriter w(out);
  n.print(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  if (n.type() == pugi::node_element && w.carriageReturn) {
    std::string escaped = CarriageReturnsEscaped(std::string_view(out).substr(from));
    out.replace(from, std::string::npos, escaped);
  }
}

std::string PrintNode(pugi::xml_node n) {
  std::string out;
  PrintNodeTo(n, out);
  return out;
}

bool IsTextNode(pugi::xml_node n) {
  return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
}

// An element whose content is, or holds, character data: its content is kept as is.
bool HasTextContent(pugi::xml_node n) {
  for (pugi::xml_node c : n.children()) {
    if (c.type() == pugi::node_cdata) return true;
    if (c.type() == pugi::node_pcdata && !IsBlank(c.value())) return true;
  }
  pugi::xml_node f = n.first_child();
  return f && f == n.last_child() && f.type() == pugi::node_pcdata;
}

// After parsing with all whitespace kept: indentation between the elements of the
// document's own namespace is dropped; text content and foreign content (formatted
// XHTML, vendor data) keep every character. Iterative: nesting depth is the file's.
void StripIndentation(pugi::xml_node root, const std::string& rootNs) {
  std::vector<pugi::xml_node> stack{root};
  while (!stack.empty()) {
    pugi::xml_node n = stack.back();
    stack.pop_back();
    if (HasTextContent(n)) continue;
    for (pugi::xml_node c = n.first_child(); c;) {
      pugi::xml_node next = c.next_sibling();
      if (c.type() == pugi::node_pcdata) {
        n.remove_child(c);
      } else if (c.type() == pugi::node_element) {
        if (InNamespace(c, n, rootNs)) stack.push_back(c);
      }
      c = next;
    }
  }
}

// Indentation stops growing past this depth: real documents stay well above it, and a
// deeper nesting would otherwise make the formatted text grow with the square of its depth.
constexpr std::size_t kIndentLevels = 64;

std::string IndentOf(const std::string& lineEnd, std::size_t depth) {
  return lineEnd + std::string(std::min(depth, kIndentLevels) * 2, ' ');
}

void Reindent(pugi::xml_node root, const std::string& rootNs, const std::string& lineEnd) {
  struct Item {
    pugi::xml_node node;
    std::size_t depth;
    std::string ns;
  };
  std::vector<Item> stack{{root, 0, rootNs}};
  while (!stack.empty()) {
    Item it = std::move(stack.back());
    stack.pop_back();
    pugi::xml_node n = it.node;
    if (it.ns != rootNs || HasTextContent(n)) continue;
    for (pugi::xml_node c = n.first_child(); c;) {
      pugi::xml_node next = c.next_sibling();
      if (c.type() == pugi::node_pcdata) n.remove_child(c);
      c = next;
    }
    if (!n.first_child()) continue;
    const std::string inner = IndentOf(lineEnd, it.depth + 1);
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
      n.insert_child_before(pugi::node_pcdata, c).set_value(inner.c_str());
      if (c.type() == pugi::node_element) stack.push_back({c, it.depth + 1, ChildNamespace(c, n, it.ns)});
    }
    const std::string outer = IndentOf(lineEnd, it.depth);
    n.append_child(pugi::node_pcdata).set_value(outer.c_str());
  }
}

bool DeclareBorrowed(pugi::xml_node original, pugi::xml_node copy, bool withDefault);  // below

std::string FormatRoot(pugi::xml_node root, const std::string& lineEnd) {
  pugi::xml_document tmp;
  pugi::xml_node copy = tmp.append_copy(root);
  std::string ns = XMLNamespaceOf(root);
  // The copy lost the declarations of the original's ancestors: those it needs go on it.
  DeclareBorrowed(root, copy, true);
  Reindent(copy, ns, lineEnd);
  return PrintNode(copy);
}

// From this size on, a text whose caller keeps it is checked beside its parse.
constexpr std::size_t kCheckBesideParseBytes = 1 << 20;

// All whitespace is kept while parsing; StripIndentation then drops what only indents.
constexpr unsigned kParseFlags = pugi::parse_full | pugi::parse_ws_pcdata;
constexpr unsigned kParseFlagsBlankAlone = pugi::parse_full | pugi::parse_ws_pcdata_single;

// The encoding named in an XML declaration at the start of the text, or "": only "<?xml"
// and a blank open the declaration (<?xml-stylesheet …?> is an instruction), and the
// encoding is the pseudo-attribute after the version, as the declaration is written.
// `at`, where given, takes the offset of the name.
std::string DeclaredEncoding(std::string_view bytes, std::size_t* at = nullptr) {
  std::size_t i = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  if (bytes.compare(i, 5, "<?xml") != 0) return {};
  i += 5;
  auto space = [&] {
    const std::size_t from = i;
    while (i < bytes.size() && IsXMLSpace(bytes[i])) ++i;
    return i > from;
  };
  // One pseudo-attribute: blanks, the name, "=", the quoted value.
  auto pseudo = [&](std::string_view name, std::string_view& value) {
    if (!space() || bytes.compare(i, name.size(), name) != 0) return false;
    const std::size_t nameAt = i;
    i += name.size();
    space();
    if (i >= bytes.size() || bytes[i] != '=') return false;
    ++i;
    space();
    if (i >= bytes.size() || (bytes[i] != '"' && bytes[i] != '\'')) return false;
    const auto end = bytes.find(bytes[i], i + 1);
    if (end == std::string_view::npos) return false;
    value = bytes.substr(i + 1, end - i - 1);
    i = end + 1;
    if (at) *at = nameAt;
    return true;
  };
  std::string_view version, encoding;
  if (!pseudo("version", version)) return {};
  if (!pseudo("encoding", encoding)) return {};
  return std::string(encoding);
}

// Every node of the subtree, the top included, in document order; no recursion.
template <class F>
void ForEachInSubtree(pugi::xml_node top, F visit) {
  for (pugi::xml_node n = top;;) {
    visit(n);
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n != top && !n.next_sibling()) n = n.parent();
    if (n == top) return;
    n = n.next_sibling();
  }
}

// The order of the single and repeated children of a class: its bases' rows first,
// as the schema extends a base type's sequence; -1 for a tag the class does not know.
int SchemaIndex(const TXMLClassInfo* cls, std::string_view tag) {
  const TXMLClassInfo* chain[16];
  int depth = 0;
  for (const TXMLClassInfo* c = cls; c && depth < 16; c = c->base) chain[depth++] = c;
  int index = 0;
  for (int k = depth - 1; k >= 0; --k)
    for (const TXMLRegistration* r = chain[k]->regs; r && r->tag; ++r, ++index)
      if (tag == r->tag) return index;
  return -1;
}

// A buffer from pugixml's allocator, freed unless handed on.
struct TOwnedBuffer {
  char* p = nullptr;
  std::size_t size = 0;
  TOwnedBuffer() = default;
  TOwnedBuffer(char* buffer, std::size_t n) : p(buffer), size(n) {}
  explicit TOwnedBuffer(std::size_t n) : size(n) {
    p = static_cast<char*>(pugi::get_memory_allocation_function()(n ? n : 1));
    if (!p) throw std::bad_alloc();
  }
  TOwnedBuffer(const TOwnedBuffer&) = delete;
  TOwnedBuffer& operator=(const TOwnedBuffer&) = delete;
  TOwnedBuffer(TOwnedBuffer&& o) noexcept : p(std::exchange(o.p, nullptr)), size(o.size) {}
  TOwnedBuffer& operator=(TOwnedBuffer&& o) noexcept {
    std::swap(p, o.p);
    std::swap(size, o.size);
    return *this;
  }
  ~TOwnedBuffer() {
    if (p) pugi::get_memory_deallocation_function()(p);
  }
  char* Release() { return std::exchange(p, nullptr); }
  std::string_view View() const { return {p, size}; }
};

// The check of a text that stays as it is, on a thread of its own; no future when no
// thread is to be had (the text is then checked first, as a small one is).
std::future<TXMLCheckResult> CheckBeside(std::string_view text, std::int32_t maxDepth) {
  try {
    return std::async(std::launch::async, [text, maxDepth] { return CheckXMLWellFormed(text, maxDepth); });
  } catch (const std::system_error&) {
    return {};
  }
}

TOwnedBuffer CopyToBuffer(std::string_view text) {
  TOwnedBuffer b(text.size());
  if (!text.empty()) std::memcpy(b.p, text.data(), text.size());
  return b;
}

void AppendUtf8(std::uint32_t c, char*& out) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
}

[[noreturn]] void ThrowFault(const std::string& where, const TXMLCheckResult& r) {
  throw EXMLParseError(where + ": " + XMLFaultText(r), r.code, r.line, r.column);
}

// UTF-16 or UTF-32 text (width 2 or 4) to UTF-8 in a new buffer; a byte-order mark is
// dropped. Units that are no character fail with the place where they stand.
TOwnedBuffer WideToUtf8(std::string_view bytes, int width, bool bigEndian, const std::string& where) {
  const auto* u = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  TOwnedBuffer out(width == 2 ? n / 2 * 3 + 4 : n + 4);
  char* o = out.p;
  auto unit = [&](std::size_t i) -> std::uint32_t {
    if (width == 2) return bigEndian ? (u[i] << 8) | u[i + 1] : (u[i + 1] << 8) | u[i];
    return bigEndian ? (std::uint32_t{u[i]} << 24) | (u[i + 1] << 16) | (u[i + 2] << 8) | u[i + 3]
                     : (std::uint32_t{u[i + 3]} << 24) | (u[i + 2] << 16) | (u[i + 1] << 8) | u[i];
  };
  const char* name = width == 2 ? "UTF-16" : "UTF-32";
  auto fail = [&](const char* what) {
    const std::string_view done(out.p, static_cast<std::size_t>(o - out.p));
    ThrowFault(where, XMLFaultAt(done, done.size(), xfInvalidChar, std::string(what) + " in " + name + " text"));
  };
  const std::size_t w = static_cast<std::size_t>(width);
  for (std::size_t i = 0; i < n; i += w) {
    if (i + w > n) fail("A cut character");
    std::uint32_t c = unit(i);
    if (width == 2 && c >= 0xD800 && c <= 0xDFFF) {
      if (c >= 0xDC00 || i + 4 > n) fail("A surrogate without its pair");
      const std::uint32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) fail("A surrogate without its pair");
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) fail("A value that is no character");
    if (i == 0 && c == 0xFEFF) continue;
    AppendUtf8(c, o);
  }
  out.size = static_cast<std::size_t>(o - out.p);
  return out;
}

// Text in an 8-bit or other byte encoding to UTF-8 in a new buffer. Bytes the encoding
// does not define fail where they stand: read as "?" they would change the text quietly.
TOwnedBuffer BytesToUtf8(std::string_view bytes, const std::string& encoding, const std::string& where) {
  iconv_t cd = iconv_open("UTF-8", encoding.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) throw EXMLDocError(where + ": unknown encoding \"" + encoding + "\"");
  std::string out(bytes.size() * 3 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  std::size_t used = 0;
  while (inLeft > 0) {
    char* o = out.data() + used;
    std::size_t outLeft = out.size() - used;
    const std::size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    used = static_cast<std::size_t>(o - out.data());
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    iconv_close(cd);
    const auto at = static_cast<std::size_t>(in - bytes.data());
    ThrowFault(where,
               XMLFaultAt(bytes, at, xfInvalidChar, "Bytes that the encoding \"" + encoding + "\" does not define"));
  }
  iconv_close(cd);
  out.resize(used);
  return CopyToBuffer(out);
}

bool IsWideName(const std::string& lowerName) {
  return lowerName.starts_with("utf-16") || lowerName.starts_with("utf-32") || lowerName == "ucs-2" ||
         lowerName == "iso-10646-ucs-2" || lowerName == "ucs-4" || lowerName == "iso-10646-ucs-4";
}

// Whether a declared name fits the wide text it stands in: the width, and the byte order
// where the name gives one. UTF-8 is taken, as readers take it.
bool FitsWideText(const std::string& n, int width, bool bigEndian) {
  if (n == "utf-8" || n == "utf8") return true;
  if (width == 2)
    return n == "utf-16" || n == "ucs-2" || n == "iso-10646-ucs-2" || n == (bigEndian ? "utf-16be" : "utf-16le");
  return n == "utf-32" || n == "ucs-4" || n == "iso-10646-ucs-4" || n == (bigEndian ? "utf-32be" : "utf-32le");
}

// Wide text that declares a byte encoding, another width or the other byte order says two
// things about itself: refused, as after a UTF-8 byte-order mark.
TOwnedBuffer DeclaringUnicode(TOwnedBuffer converted, int width, bool bigEndian, const std::string& where) {
  const std::string_view t = converted.View();
  std::size_t at = 0;
  const std::string declared = DeclaredEncoding(t, &at);
  if (!declared.empty() && !FitsWideText(LowerCase(declared), width, bigEndian)) {
    const bool wide = IsWideName(LowerCase(declared));
    const std::string read = std::string(width == 2 ? "UTF-16" : "UTF-32") +
                             (wide ? (bigEndian ? " big-endian" : " little-endian") : "");
    ThrowFault(where, XMLFaultAt(t, at, xfBadDeclaration,
                                 "The text is " + read + " but declares the encoding \"" + declared + "\""));
  }
  return converted;
}

// The text as UTF-8 in a buffer the parser can own: by byte-order mark, by the first
// characters of UTF-16 and UTF-32 text, by the declared encoding, and without a
// declaration as UTF-8, which it then must be.
TOwnedBuffer AsUtf8(TOwnedBuffer in, const std::string& where) {
  const std::string_view b = in.View();
  auto starts = [&b](std::initializer_list<unsigned char> bytes) {
    if (b.size() < bytes.size()) return false;
    std::size_t i = 0;
    for (unsigned char x : bytes)
      if (static_cast<unsigned char>(b[i++]) != x) return false;
    return true;
  };
  std::size_t declaredAt = 0;
  const std::string declared = LowerCase(DeclaredEncoding(b, &declaredAt));
  if (starts({0xEF, 0xBB, 0xBF})) {
    // Readers disagree on such a text (the mark or the declaration wins): none is right.
    if (!declared.empty() && declared != "utf-8" && declared != "utf8")
      ThrowFault(where, XMLFaultAt(b, declaredAt, xfBadDeclaration,
                                   "The text starts with the UTF-8 byte-order mark but declares the encoding \"" +
                                       DeclaredEncoding(b) + "\""));
    return in;
  }
  if (starts({0x00, 0x00, 0xFE, 0xFF}) || starts({0x00, 0x00, 0x00, 0x3C}))
    return DeclaringUnicode(WideToUtf8(b, 4, true, where), 4, true, where);
  if (starts({0xFF, 0xFE, 0x00, 0x00}) || starts({0x3C, 0x00, 0x00, 0x00}))
    return DeclaringUnicode(WideToUtf8(b, 4, false, where), 4, false, where);
  if (starts({0xFE, 0xFF}) || (b.size() >= 4 && starts({0x00, 0x3C, 0x00}) && b[3] != 0))
    return DeclaringUnicode(WideToUtf8(b, 2, true, where), 2, true, where);
  if (starts({0xFF, 0xFE}) || (b.size() >= 4 && starts({0x3C, 0x00}) && b[2] != 0 && b[3] == 0))
    return DeclaringUnicode(WideToUtf8(b, 2, false, where), 2, false, where);
  // A wide encoding declared over bytes of one width: the label is wrong, and the text
  // cannot be read as it says.
  if (IsWideName(declared))
    ThrowFault(where, XMLFaultAt(b, declaredAt, xfBadDeclaration,
                                 "The text is not " + DeclaredEncoding(b) + " as it declares (it is UTF-8 or a byte encoding)"));
  if (declared == "utf-8" || declared == "utf8") return in;
  if (declared.empty()) {
    // Without mark or declaration the text is UTF-8, and other bytes a fatal error: read
    // in a code page instead, every character beyond ASCII would change.
    const std::size_t bad = FirstInvalidUtf8(b);
    if (bad == std::string_view::npos) return in;
    ThrowFault(where, XMLFaultAt(b, bad, xfInvalidUtf8,
                                 "Bytes that are not UTF-8 in a text without encoding declaration (at byte " +
                                     std::to_string(bad + 1) + ")"));
  }
  return BytesToUtf8(b, declared, where);
}

[[noreturn]] void ThrowTooLarge(const std::string& where, std::uint64_t size, std::uint64_t limit) {
  throw EXMLTooLarge(
      where + " is too large (" + std::to_string(size) + " bytes, at most " + std::to_string(limit) + ")", size);
}

std::mutex g_detachedNsMutex;

}  // namespace

// ---------------------------------------------------------------------------------
// Class infos

bool TXMLClassInfo::IsA(const TXMLClassInfo* other) const {
  for (const TXMLClassInfo* c = this; c; c = c->base)
    if (c == other) return true;
  return false;
}

const TXMLClassInfo* TXMLClassInfo::FindRegistration(std::string_view qualifiedName,
                                                     std::string_view localName) const {
  for (const TXMLClassInfo* c = this; c; c = c->base)
    for (const TXMLRegistration* r = c->regs; r && r->tag; ++r)
      if (qualifiedName == r->tag || localName == r->tag) return r->cls;
  return nullptr;
}

// ---------------------------------------------------------------------------------
// TXMLNode

const TXMLDocOptions& TXMLNode::Options() const {
  static const TXMLDocOptions kDefault;
  return FDoc ? FDoc->Options() : kDefault;
}

bool TXMLNode::Removed() const { return FDoc && FDoc->MayHaveDeadViews() && FDoc->IsDead(FNode); }

const std::string& TXMLNode::Ns() const {
  static const std::string kNone;
  pugi::xml_node n = Live();
  if (!n || n.type() != pugi::node_element) return kNone;
  if (!FDoc) {
    // A view without document (not made by the bindings): namespaces kept process-wide.
    static std::unordered_map<std::string, std::unique_ptr<std::string>> pool;
    std::lock_guard<std::mutex> lock(g_detachedNsMutex);
    std::string ns = XMLNamespaceOf(n);
    auto& slot = pool[ns];
    if (!slot) slot = std::make_unique<std::string>(ns);
    return *slot;
  }
  if (!FNs || FNsGeneration != FDoc->Generation()) {
    FNs = FDoc->Intern(XMLNamespaceOf(n));
    FNsGeneration = FDoc->Generation();
  }
  return *FNs;
}

void TXMLNode::CopyScope(const TXMLNode& from, const TXMLNode& to) {
  to.FNs = from.FNs;
  to.FNsGeneration = from.FNsGeneration;
}

void TXMLNode::SetChildScope(const TXMLNode& child) const {
  pugi::xml_node c = child.FNode;
  if (!FDoc || !c || c.type() != pugi::node_element || FNode.type() != pugi::node_element) return;
  std::string_view p = XMLPrefix(c.name());
  if (pugi::xml_attribute own = DeclarationOf(c, p)) {
    child.FNs = FDoc->Intern(own.value());
    child.FNsGeneration = FDoc->Generation();
  } else if (p == XMLPrefix(FNode.name())) {
    Ns();
    CopyScope(*this, child);
  }
}

bool TXMLNode::Supports(const TXMLClassInfo* cls) const {
  return Live() && FClass && FClass->IsA(cls);
}

std::string TXMLNode::NodeName() const {
  pugi::xml_node n = Live();
  if (n.type() == pugi::node_pcdata) return "#text";
  if (n.type() == pugi::node_cdata) return "#cdata-section";
  if (n.type() == pugi::node_comment) return "#comment";
  return n.name();
}
std::string TXMLNode::LocalName() const { return std::string(XMLLocalName(NodeName())); }
std::string TXMLNode::Prefix() const { return std::string(XMLPrefix(Live().name())); }
std::string TXMLNode::NamespaceURI() const { return Ns(); }
std::string TXMLNode::LookupNamespaceURI(std::string_view prefix) const {
  pugi::xml_node n = Live();
  if (prefix == XMLPrefix(n.name()) && n.type() == pugi::node_element) return Ns();
  return XMLLookupNamespace(n, prefix);
}

bool TXMLNode::IsTextElement() const {
  pugi::xml_node n = Live();
  if (n.type() != pugi::node_element) return false;
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (!IsTextNode(c)) return false;
  return true;
}

TXMLNode TXMLNode::ParentNode() const {
  pugi::xml_node p = Live().parent();
  if (!p || p.type() != pugi::node_element) return TXMLNode(FDoc, pugi::xml_node(), &Info);
  if (!FDoc) return TXMLNode(FDoc, p, &Info);
  // The parent's class is what its own parent registered for it: walk down from the
  // document element.
  std::vector<pugi::xml_node> path;
  for (pugi::xml_node n = p; n && n.type() == pugi::node_element; n = n.parent()) path.push_back(n);
  TXMLNode view = FDoc->DocumentElement();
  if (view.FNode != path.back()) return TXMLNode(FDoc, p, &Info);
  for (auto it = path.rbegin() + 1; it != path.rend(); ++it) view = view.WrapChild(*it);
  return view;
}

pugi::xml_attribute TXMLNode::FindAttribute(std::string_view name) const {
  pugi::xml_node node = Live();
  if (const TXMLDocument::TAttributeIndex* ix = FDoc ? FDoc->AttributeIndex(node) : nullptr) {
    const std::string key(name);
    if (auto it = ix->byName.find(key); it != ix->byName.end()) return it->second;
    if (auto it = ix->byLocalName.find(key); it != ix->byLocalName.end()) return it->second;
    return {};
  }
  for (pugi::xml_attribute x : node.attributes())
    if (name == x.name()) return x;
  for (pugi::xml_attribute x : node.attributes()) {
    std::string_view q = x.name();
    if (q.find(':') != std::string_view::npos && !q.starts_with("xmlns:") &&
        XMLLocalName(q) == name)
      return x;
  }
  return {};
}

bool TXMLNode::HasAttribute(std::string_view name) const {
  return static_cast<bool>(FindAttribute(name));
}

std::optional<std::string> TXMLNode::GetAttribute(std::string_view name) const {
  pugi::xml_attribute a = FindAttribute(name);
  if (!a) return std::nullopt;
  return std::string(a.value());
}

namespace {

bool IsNamespaceDeclaration(std::string_view name) { return name == "xmlns" || name.starts_with("xmlns:"); }

void CheckValue(std::string_view what, std::string_view name, std::string_view value) {
  std::string problem = XMLValueProblem(value);
  if (!problem.empty())
    throw EXMLValueError("The value of " + std::string(what) + " \"" + std::string(name) + "\" holds " + problem);
}

const char* const kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
const char* const kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

[[noreturn]] void ThrowName(std::string_view what, std::string_view name, const std::string& problem) {
  throw EXMLNameError(std::string(what) + " \"" + std::string(name) + "\" " + problem);
}

void RequireElement(pugi::xml_node n, const char* what) {
  if (n.type() == pugi::node_element) return;
  const char* kind = n.type() == pugi::node_pcdata  ? "a text node"
                     : n.type() == pugi::node_cdata ? "a CDATA section"
                     : n.type() == pugi::node_comment ? "a comment"
                     : n.type() == pugi::node_pi      ? "a processing instruction"
                                                      : "this node";
  throw EXMLNodeKindError(std::string("Cannot give ") + what + " to " + kind + ": only elements hold one");
}

void CheckQName(std::string_view what, std::string_view name) {
  const std::string problem = XMLNameProblem(name);
  if (!problem.empty()) ThrowName(what, name, problem);
}

// What the namespace rules allow a declaration of a prefix (empty: the default namespace).
void CheckDeclaration(std::string_view name, std::string_view prefix, std::string_view uri) {
  const char* what = "The namespace declaration";
  if (prefix.empty()) {
    if (uri == kXmlNamespace || uri == kXmlnsNamespace)
      ThrowName(what, name, "cannot make \"" + std::string(uri) + "\" the default namespace");
    return;
  }
  if (prefix == "xmlns") ThrowName(what, name, "declares the reserved prefix \"xmlns\"");
  if (prefix == "xml") {
    if (uri != kXmlNamespace) ThrowName(what, name, "binds the prefix \"xml\" to another namespace");
    return;
  }
  if (uri == kXmlNamespace || uri == kXmlnsNamespace)
    ThrowName(what, name, "binds the reserved namespace \"" + std::string(uri) + "\" to another prefix");
  if (uri.empty()) ThrowName(what, name, "cannot declare a prefix for no namespace");
}

// The namespace of an attribute's prefix at its element ("" when undeclared).
std::string AttributeNamespace(pugi::xml_node element, std::string_view prefix) {
  return prefix == "xml" ? std::string(kXmlNamespace) : XMLLookupNamespace(element, prefix);
}

// The first attribute of the element with the same namespace and local name as another
// one of it, or a null handle.
pugi::xml_attribute SecondExpandedName(pugi::xml_node element) {
  std::vector<std::pair<std::pair<std::string, std::string_view>, pugi::xml_attribute>> named;
  for (pugi::xml_attribute a : element.attributes()) {
    std::string_view q = a.name();
    std::string_view p = XMLPrefix(q);
    if (p.empty() || p == "xmlns") continue;
    named.push_back({{AttributeNamespace(element, p), XMLLocalName(q)}, a});
  }
  if (named.size() < 2) return {};
  std::sort(named.begin(), named.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (std::size_t i = 1; i < named.size(); ++i)
    if (named[i].first == named[i - 1].first) return named[i].second;
  return {};
}

// After a declaration of the prefix at top changed or went: what it leaves wrong below, in
// the elements where that declaration was in scope (empty: nothing).
std::string PrefixFaultBelow(pugi::xml_node top, std::string_view prefix) {
  const std::string decl = "xmlns:" + std::string(prefix);
  const std::string uri = XMLLookupNamespace(top, prefix);
  for (pugi::xml_node n = top;;) {
    bool descend = true;
    if (n.type() == pugi::node_element) {
      if (n != top && n.attribute(decl.c_str())) {
        descend = false;  // declared again: out of scope
      } else {
        bool uses = XMLPrefix(n.name()) == prefix;
        for (pugi::xml_attribute a : n.attributes()) uses = uses || XMLPrefix(a.name()) == prefix;
        if (uses && uri.empty())
          return "leaves the prefix \"" + std::string(prefix) + "\" of \"" + n.name() + "\" undeclared";
        if (uses)
          if (pugi::xml_attribute second = SecondExpandedName(n))
            return "makes \"" + std::string(second.name()) + "\" of \"" + n.name() + "\" an attribute it has already";
      }
    }
    if (descend && n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n != top && !n.next_sibling()) n = n.parent();
    if (n == top) return {};
    n = n.next_sibling();
  }
}

// The first name in the scope of top's declaration of the prefix (empty: the default
// namespace, which unprefixed attributes do not take) that has that prefix, or nullptr.
const char* NameInScopeWithPrefix(pugi::xml_node top, std::string_view prefix) {
  const std::string decl = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
  for (pugi::xml_node n = top;;) {
    bool descend = n.type() == pugi::node_element;
    if (descend && n != top && n.attribute(decl.c_str())) {
      descend = false;  // declared again: out of scope
    } else if (descend) {
      if (XMLPrefix(n.name()) == prefix) return n.name();
      if (!prefix.empty())
        for (pugi::xml_attribute a : n.attributes())
          if (XMLPrefix(a.name()) == prefix) return a.name();
    }
    if (descend && n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n != top && !n.next_sibling()) n = n.parent();
    if (n == top) return nullptr;
    n = n.next_sibling();
  }
}

}  // namespace

void TXMLNode::SetAttribute(std::string_view name, const std::optional<std::string>& value) const {
  RequireElement(Live(), "an attribute");
  if (!value && Options().NullAttributeRemoves) {
    RemoveAttribute(name);
    return;
  }
  if (value) CheckValue("the attribute", name, *value);
  pugi::xml_node node = Live();
  const std::string text = value ? *value : std::string();
  pugi::xml_attribute a = FindAttribute(name);
  const std::string qname = a ? std::string(a.name()) : std::string(name);
  if (!a) CheckQName("The attribute name", qname);
  if (IsNamespaceDeclaration(qname)) {
    const std::string_view prefix = qname == "xmlns" ? std::string_view() : std::string_view(qname).substr(6);
    CheckDeclaration(qname, prefix, text);
    // Tried in place: what a new binding makes of the names below it is found there.
    const bool created = !a;
    const std::string before = a ? a.value() : "";
    if (created) a = node.append_attribute(qname.c_str());
    a.set_value(text.c_str());
    const std::string fault = prefix.empty() ? std::string() : PrefixFaultBelow(node, prefix);
    if (!fault.empty()) {
      if (created) {
        node.remove_attribute(a);
      } else {
        a.set_value(before.c_str());
      }
      ThrowName("The namespace declaration", qname, fault);
    }
    if (FDoc) FDoc->Changed();
    return;
  }
  if (!a) {
    const std::string_view prefix = XMLPrefix(qname);
    if (!prefix.empty()) {
      const TXMLDocument::TAttributeIndex* ix = FDoc ? FDoc->AttributeIndex(node) : nullptr;
      std::string uri;
      if (!ix || prefix == "xml") {
        uri = AttributeNamespace(node, prefix);
      } else if (auto d = ix->byName.find("xmlns:" + std::string(prefix)); d != ix->byName.end()) {
        uri = d->second.value();
      } else {
        uri = XMLLookupNamespace(node.parent(), prefix);  // the element's many attributes looked up once
      }
      if (uri.empty()) ThrowName("The attribute", qname, "has the prefix \"" + std::string(prefix) + "\", which is not declared");
      if (ix) {
        if (ix->expanded.count(uri + '\1' + std::string(XMLLocalName(qname))))
          ThrowName("The attribute", qname, "is an attribute the element has already in the same namespace");
      } else {
      for (pugi::xml_attribute x : node.attributes()) {
        std::string_view xq = x.name();
        std::string_view xp = XMLPrefix(xq);
        if (!xp.empty() && xp != "xmlns" && XMLLocalName(xq) == XMLLocalName(qname) && AttributeNamespace(node, xp) == uri)
          ThrowName("The attribute", qname, "is the attribute \"" + std::string(xq) + "\" in the same namespace");
      }
      }
      a = node.append_attribute(qname.c_str());
      if (FDoc) FDoc->AttributeAppended(node, a, uri);
    } else {
      a = node.append_attribute(qname.c_str());
      if (FDoc) FDoc->AttributeAppended(node, a, {});
    }
  }
  a.set_value(text.c_str());
}

void TXMLNode::SetAttribute(std::string_view name, std::int64_t value) const {
  SetAttribute(name, std::optional<std::string>(std::to_string(value)));
}

void TXMLNode::RemoveAttribute(std::string_view name) const {
  pugi::xml_node node = Live();
  pugi::xml_attribute a = FindAttribute(name);
  if (!a) return;
  const std::string qname = a.name();
  const bool ns = IsNamespaceDeclaration(qname);
  if (ns) {
    // The names below that this declaration gives their namespace keep it: the removal is
    // refused where the namespace in scope without it is another one.
    const std::string_view prefix = qname == "xmlns" ? std::string_view() : std::string_view(qname).substr(6);
    const pugi::xml_node parent = node.parent();
    const std::string outer =
        parent && parent.type() == pugi::node_element ? XMLLookupNamespace(parent, prefix) : std::string();
    if (outer != a.value())
      if (const char* user = NameInScopeWithPrefix(node, prefix))
        ThrowName("Removing the namespace declaration", qname,
                  outer.empty() && !prefix.empty()
                      ? "leaves the prefix \"" + std::string(prefix) + "\" of \"" + user + "\" undeclared"
                      : "moves \"" + std::string(user) + "\" from the namespace \"" + a.value() + "\" to \"" + outer +
                            "\"");
  }
  if (FDoc) FDoc->AttributeRemoved(node);
  node.remove_attribute(a);
  if (FDoc && ns) FDoc->Changed();
}

std::size_t TXMLNode::AttributeCount() const {
  pugi::xml_node n = Live();
  std::size_t count = 0;
  for (auto it = n.attributes_begin(); it != n.attributes_end(); ++it) ++count;
  return count;
}

bool TXMLNode::HasChildNodes() const { return static_cast<bool>(Live().first_child()); }

TXMLNodeList TXMLNode::ChildNodes() const { return TXMLNodeList(*this); }

TXMLNode TXMLNode::WrapChild(pugi::xml_node child) const {
  if (child.type() != pugi::node_element) return TXMLNode(FDoc, child, &Info);
  const TXMLClassInfo* cls = FClass ? FClass->FindRegistration(child.name(), XMLLocalName(child.name())) : nullptr;
  if (cls && !InNamespace(child, FNode, Ns())) cls = nullptr;
  return ChildView<TXMLNode>(child, cls ? cls : &Info);
}

pugi::xml_node TXMLNode::FindChild(std::string_view tag) const {
  pugi::xml_node n = Live();
  const std::string* ns = nullptr;
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element || !NameMatches(c, tag)) continue;
    if (!ns) ns = &Ns();
    if (InNamespace(c, n, *ns)) return c;
  }
  return {};
}

pugi::xml_node TXMLNode::CreateChild(std::string_view tag) const { return CreateInSequence(tag, FClass); }

pugi::xml_node TXMLNode::CreateInSequence(std::string_view tag, const TXMLClassInfo* cls) const {
  const std::string q = QualifiedInOwner(FNode, tag);
  const int k = Options().CreateInSchemaOrder && cls ? SchemaIndex(cls, tag) : -1;
  if (k >= 0) {
    // After the last child that comes earlier in the sequence, or is of the same kind,
    // else before the first child the class knows; children it does not know keep
    // their places.
    pugi::xml_node first;
    const std::string& ns = Ns();
    for (pugi::xml_node c = FNode.last_child(); c; c = c.previous_sibling()) {
      if (c.type() != pugi::node_element || !InNamespace(c, FNode, ns)) continue;
      const int i = SchemaIndex(cls, XMLLocalName(c.name()));
      if (i < 0) continue;
      if (i <= k) {
        if (c == FNode.last_child()) break;  // the end: appended below
        pugi::xml_node made = FNode.insert_child_after(q.c_str(), c);
        if (FDoc) FDoc->ChildInserted(FNode, made, ns);
        return made;
      }
      first = c;
    }
    if (first) {
      pugi::xml_node made = FNode.insert_child_before(q.c_str(), first);
      if (FDoc) FDoc->ChildInserted(FNode, made, ns);
      return made;
    }
  }
  pugi::xml_node made = FNode.append_child(q.c_str());
  if (FDoc) FDoc->ChildAppended(FNode, made, Ns());
  return made;
}

pugi::xml_node TXMLNode::FindOrCreateChild(std::string_view tag) const {
  pugi::xml_node c = FindChild(tag);
  return c ? c : CreateChild(tag);
}

TXMLNode TXMLNode::AddChild(std::string_view tag, std::int32_t index) const {
  RequireElement(Live(), "a child element");
  CheckQName("The element name", tag);
  std::string q = XMLPrefix(tag).empty() ? QualifiedInOwner(FNode, tag) : std::string(tag);
  return AddChildNS(q, Ns(), index);
}

TXMLNode TXMLNode::AddChildNS(std::string_view qualifiedName, std::string_view namespaceURI,
                              std::int32_t index) const {
  pugi::xml_node n = Live();
  RequireElement(n, "a child element");
  CheckQName("The element name", qualifiedName);
  CheckValue("the namespace of the element", qualifiedName, namespaceURI);
  {
    // Only a prefix that can stand for the namespace is written, declared where needed.
    const std::string_view p = XMLPrefix(qualifiedName);
    const char* what = "The element";
    if (p == "xmlns") ThrowName(what, qualifiedName, "has the reserved prefix \"xmlns\"");
    if (p == "xml") {
      if (namespaceURI != kXmlNamespace)
        ThrowName(what, qualifiedName, "has the prefix \"xml\", which stands for the XML namespace only");
    } else if (namespaceURI == kXmlNamespace || namespaceURI == kXmlnsNamespace) {
      ThrowName(what, qualifiedName, "cannot be in the reserved namespace \"" + std::string(namespaceURI) + "\"");
    } else if (!p.empty() && namespaceURI.empty()) {
      ThrowName(what, qualifiedName, "has a prefix but no namespace");
    }
  }
  std::string q(qualifiedName);
  pugi::xml_node c;
  bool appended = false;
  if (index < 0) {
    if (index != -1) ThrowIndex(index);
    c = n.append_child(q.c_str());
    appended = true;
  } else {
    TXMLNodeList list(*this);
    std::int32_t count = list.Count();
    if (index > count && !Options().InsertPastEndAppends) ThrowIndex(index);
    if (index >= count) {
      c = n.append_child(q.c_str());
      appended = true;
    } else {
      c = n.insert_child_before(q.c_str(), list.Get(index).FNode);
    }
  }
  std::string_view prefix = XMLPrefix(q);
  const bool inherited = prefix == XMLPrefix(n.name()) && n.type() == pugi::node_element;
  if ((inherited ? Ns() : XMLLookupNamespace(c, prefix)) != namespaceURI) {
    std::string decl = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
    c.append_attribute(decl.c_str()).set_value(std::string(namespaceURI).c_str());
  }
  if (FDoc) {
    if (appended) {
      FDoc->ChildAppended(n, c, Ns());
    } else {
      FDoc->ChildInserted(n, c, Ns());
    }
  }
  return WrapChild(c);
}

std::string TXMLNode::Text() const {
  pugi::xml_node n = Live();
  if (n.type() != pugi::node_element) return n.value();
  pugi::xml_node f = n.first_child();
  // An element without content reads as empty text; the empty text node the rule
  // speaks of would not show in the document, so none is added.
  if (!f) return {};
  if (f == n.last_child() && IsTextNode(f)) return f.value();
  // Text and CDATA nodes together (a CDATA section split to carry "]]>", blanks around
  // one) are the element's text.
  std::string joined;
  for (pugi::xml_node c = f; c; c = c.next_sibling()) {
    if (!IsTextNode(c))
      throw EXMLTextError(std::string("Element \"") + n.name() + "\" does not contain a single text node");
    joined += c.value();
  }
  return joined;
}

void TXMLNode::SetText(std::string_view text) const {
  pugi::xml_node n = Live();
  CheckValue("the element", n.type() == pugi::node_element ? n.name() : "#text", text);
  if (n.type() == pugi::node_comment && (text.find("--") != std::string_view::npos || text.ends_with("-")))
    throw EXMLValueError("A comment cannot hold \"--\" or end in \"-\"");
  if (n.type() == pugi::node_pi && text.find("?>") != std::string_view::npos)
    throw EXMLValueError("The processing instruction \"" + std::string(n.name()) + "\" cannot hold \"?>\"");
  if (n.type() != pugi::node_element) {
    n.set_value(std::string(text).c_str());
    return;
  }
  const std::string value(text);
  pugi::xml_node only = n.first_child();
  if (only && only == n.last_child() && only.type() == pugi::node_pcdata && !value.empty()) {
    only.set_value(value.c_str());  // the usual case: one text replaced by another
    return;
  }
  while (pugi::xml_node c = n.first_child()) {
    if (FDoc) {
      FDoc->Detach(c, false);
    } else {
      n.remove_child(c);
    }
  }
  if (!value.empty()) n.append_child(pugi::node_pcdata).set_value(value.c_str());
  if (FDoc) FDoc->ChildrenChanged(n);
}

std::optional<std::string> TXMLNode::NodeValue() const {
  std::string t = Text();
  if (t.empty()) return std::nullopt;
  return t;
}

namespace {

// The prefixes the subtree uses in element and attribute names whose declaration stands
// outside it, in the order of first use.
std::vector<std::string> PrefixesDeclaredOutside(pugi::xml_node top) {
  std::vector<std::string> out;
  auto check = [&](pugi::xml_node at, std::string_view name) {
    std::string_view p = XMLPrefix(name);
    if (p.empty() || p == "xml" || p == "xmlns") return;
    if (std::find(out.begin(), out.end(), p) != out.end()) return;
    const std::string decl = "xmlns:" + std::string(p);
    for (pugi::xml_node n = at;; n = n.parent()) {
      if (n.attribute(decl.c_str())) return;
      if (n == top) break;
    }
    out.emplace_back(p);
  };
  std::vector<pugi::xml_node> stack{top};
  while (!stack.empty()) {
    pugi::xml_node n = stack.back();
    stack.pop_back();
    check(n, n.name());
    for (pugi::xml_attribute a : n.attributes()) check(n, a.name());
    for (pugi::xml_node c = n.last_child(); c; c = c.previous_sibling())
      if (c.type() == pugi::node_element) stack.push_back(c);
  }
  return out;
}

}  // namespace

namespace {

// The declarations an inner element takes from its ancestors, as the copy of it that is
// written on its own needs them: the prefixes it borrows, and (withDefault) the default
// namespace where names in it take that from outside. False when it needs none.
bool DeclareBorrowed(pugi::xml_node original, pugi::xml_node copy, bool withDefault) {
  const pugi::xml_node parent = original.parent();
  if (original.type() != pugi::node_element || !parent || parent.type() != pugi::node_element) return false;
  bool any = false;
  for (const std::string& p : PrefixesDeclaredOutside(original)) {
    const std::string uri = XMLLookupNamespace(parent, p);
    if (uri.empty()) continue;
    any = true;
    if (copy) copy.append_attribute(("xmlns:" + p).c_str()).set_value(uri.c_str());
  }
  if (withDefault && !original.attribute("xmlns") && NameInScopeWithPrefix(original, {})) {
    const std::string uri = XMLLookupNamespace(parent, "");
    if (!uri.empty()) {
      any = true;
      if (copy) copy.append_attribute("xmlns").set_value(uri.c_str());
    }
  }
  return any;
}

}  // namespace

std::string TXMLNode::XML() const {
  // The markup of an inner element declares the prefixes it borrows from its ancestors, so
  // that it parses on its own; the default namespace is left as it is (the SCL reader keeps
  // inner markup so, as the file has it).
  pugi::xml_node node = Live();
  if (!DeclareBorrowed(node, pugi::xml_node(), false)) return PrintNode(node);
  pugi::xml_document tmp;
  pugi::xml_node copy = tmp.append_copy(node);
  DeclareBorrowed(node, copy, false);
  return PrintNode(copy);
}

template <class F>
auto TXMLNode::ConvertAttr(const char* name, F convert) const {
  pugi::xml_attribute a = FindAttribute(name);
  bool created = false;
  if (!a) {
    a = FNode.append_attribute(name);
    created = true;
    if (FDoc) FDoc->AttributeAppended(FNode, a, XMLPrefix(name).empty() ? std::string() : AttributeNamespace(FNode, XMLPrefix(name)));
  }
  std::optional<std::string> v;
  if (*a.value()) v = std::string(a.value());
  try {
    return convert(v, Options().StrictNull);
  } catch (...) {
    // A failed read leaves the document as it found it.
    if (created) {
      if (FDoc) FDoc->AttributeRemoved(FNode);
      FNode.remove_attribute(a);
    }
    throw;
  }
}

std::string TXMLNode::GetTextAttr(const char* name) const {
  pugi::xml_attribute a = FindAttribute(name);
  if (!a) {
    a = FNode.append_attribute(name);
    if (FDoc) FDoc->AttributeAppended(FNode, a, XMLPrefix(name).empty() ? std::string() : AttributeNamespace(FNode, XMLPrefix(name)));
  }
  return a.value();
}
bool TXMLNode::GetBoolAttr(const char* name) const { return ConvertAttr(name, XMLValueToBool); }
std::int32_t TXMLNode::GetInt32Attr(const char* name) const {
  return ConvertAttr(name, XMLValueToInt32);
}
std::int64_t TXMLNode::GetInt64Attr(const char* name) const {
  return ConvertAttr(name, XMLValueToInt64);
}
std::uint32_t TXMLNode::GetUInt32Attr(const char* name) const {
  return ConvertAttr(name, XMLValueToUInt32);
}
std::uint64_t TXMLNode::GetUInt64Attr(const char* name) const {
  return ConvertAttr(name, XMLValueToUInt64);
}
std::int32_t TXMLNode::GetUShortAttr(const char* name) const { return ConvertAttr(name, XMLValueToUShort); }
std::string TXMLNode::GetNodeTextAttr(const char* name) const {
  return ConvertAttr(name, XMLValueToText);
}

void TXMLNode::SetTextAttr(const char* name, const std::string& v) const {
  SetAttribute(name, std::optional<std::string>(v));
}
void TXMLNode::SetBoolAttr(const char* name, bool v) const {
  SetAttribute(name, std::optional<std::string>(v ? "true" : "false"));
}
void TXMLNode::SetInt32Attr(const char* name, std::int32_t v) const { SetAttribute(name, std::int64_t{v}); }
void TXMLNode::SetInt64Attr(const char* name, std::int64_t v) const { SetAttribute(name, v); }
void TXMLNode::SetUInt32Attr(const char* name, std::uint32_t v) const {
  SetAttribute(name, std::optional<std::string>(std::to_string(v)));
}
void TXMLNode::SetUShortAttr(const char* name, std::int32_t v) const {
  if (v < 0 || v > 65535)
    throw ERangeError("The value " + std::to_string(v) + " of \"" + name + "\" is outside 0..65535");
  SetAttribute(name, std::int64_t{v});
}
void TXMLNode::SetUInt64Attr(const char* name, std::uint64_t v) const {
  SetAttribute(name, std::optional<std::string>(std::to_string(v)));
}

std::string TXMLNode::GetTextChild(const char* tag) const {
  return ChildView<TXMLNode>(FindOrCreateChild(tag), &Info).Text();
}

void TXMLNode::SetTextChild(const char* tag, const std::string& v) const {
  CheckValue("the element", tag, v);
  ChildView<TXMLNode>(FindOrCreateChild(tag), &Info).SetText(v);
}

// ---------------------------------------------------------------------------------
// TXMLItemSequence

namespace {

std::size_t LowBit(std::size_t i) { return i & (~i + 1); }

}  // namespace

void TXMLItemSequence::BuildTree() const {
  const std::size_t n = FSlots.size();
  FTree.assign(n + 1, 0);
  for (std::size_t i = 1; i <= n; ++i) {
    FTree[i] += FSlots[i - 1] ? 1 : 0;
    const std::size_t j = i + LowBit(i);
    if (j <= n) FTree[j] += FTree[i];
  }
  FTreeValid = true;
}

void TXMLItemSequence::BuildMap() const {
  FIdOf.clear();
  FIdOf.reserve(size());
  for (std::size_t s = 0; s < FSlots.size(); ++s)
    if (FSlots[s]) FIdOf[FSlots[s].internal_object()] = FBase + static_cast<std::int64_t>(s);
  FMapValid = true;
}

std::size_t TXMLItemSequence::SlotOf(std::size_t index) const {
  if (!FHoles) return index;
  if (!FTreeValid) BuildTree();
  const std::size_t n = FSlots.size();
  std::size_t step = 1;
  while (step * 2 <= n) step *= 2;
  std::size_t pos = 0;
  std::int64_t rest = static_cast<std::int64_t>(index) + 1;
  for (; step; step /= 2)
    if (pos + step <= n && FTree[pos + step] < rest) {
      pos += step;
      rest -= FTree[pos];
    }
  return pos;
}

pugi::xml_node TXMLItemSequence::operator[](std::size_t index) const { return FSlots[SlotOf(index)]; }

std::ptrdiff_t TXMLItemSequence::IndexOf(pugi::xml_node node) const {
  if (!node) return -1;
  if (!FMapValid) BuildMap();
  auto it = FIdOf.find(node.internal_object());
  if (it == FIdOf.end()) return -1;
  const auto slot = static_cast<std::size_t>(it->second - FBase);
  if (!FHoles) return static_cast<std::ptrdiff_t>(slot);
  if (!FTreeValid) BuildTree();
  std::int64_t before = 0;
  for (std::size_t i = slot; i > 0; i -= LowBit(i)) before += FTree[i];
  return static_cast<std::ptrdiff_t>(before);
}

void TXMLItemSequence::clear() {
  FSlots.clear();
  FHoles = 0;
  FBase = 0;
  FTreeValid = false;
  FMapValid = false;
  FIdOf.clear();
}

void TXMLItemSequence::push_back(pugi::xml_node node) {
  FSlots.push_back(node);
  if (FMapValid) FIdOf[node.internal_object()] = FBase + static_cast<std::int64_t>(FSlots.size() - 1);
  if (!FTreeValid) return;
  if (!FHoles) {
    FTreeValid = false;  // not needed until there are holes
    return;
  }
  // The new node of the tree counts its range: the slot itself and the ones it covers.
  const std::size_t k = FSlots.size();
  auto prefix = [this](std::size_t i) {
    std::int64_t sum = 0;
    for (; i > 0; i -= LowBit(i)) sum += FTree[i];
    return sum;
  };
  FTree.push_back(static_cast<std::int32_t>(1 + prefix(k - 1) - prefix(k - LowBit(k))));
}

void TXMLItemSequence::insert(std::size_t index, pugi::xml_node node) {
  if (index >= size()) {
    push_back(node);
    return;
  }
  if (FHoles) Compact();
  if (index == 0) {
    FSlots.push_front(node);
    --FBase;
    if (FMapValid) FIdOf[node.internal_object()] = FBase;
  } else {
    FSlots.insert(FSlots.begin() + static_cast<std::ptrdiff_t>(index), node);
    FMapValid = false;  // the ids after it moved
  }
  FTreeValid = false;
}

bool TXMLItemSequence::erase(pugi::xml_node node, std::ptrdiff_t index) {
  if (!node) return false;
  if (index >= 0 && static_cast<std::size_t>(index) < size()) {
    const std::size_t slot = SlotOf(static_cast<std::size_t>(index));
    if (FSlots[slot] == node) {
      EraseSlot(slot);
      return true;
    }
  }
  if (!FMapValid) BuildMap();
  auto it = FIdOf.find(node.internal_object());
  if (it == FIdOf.end()) return false;
  EraseSlot(static_cast<std::size_t>(it->second - FBase));
  return true;
}

void TXMLItemSequence::EraseSlot(std::size_t slot) {
  if (FMapValid) FIdOf.erase(FSlots[slot].internal_object());
  if (slot + 1 == FSlots.size()) {
    // At the end: gone, with the holes before it; a shorter tree stays a tree.
    FSlots.pop_back();
    if (FTreeValid) FTree.pop_back();
    while (!FSlots.empty() && !FSlots.back()) {
      FSlots.pop_back();
      --FHoles;
      if (FTreeValid) FTree.pop_back();
    }
    return;
  }
  if (slot == 0 && !FHoles) {
    FSlots.pop_front();
    ++FBase;
    FTreeValid = false;
    return;
  }
  if (!FTreeValid) BuildTree();
  FSlots[slot] = pugi::xml_node();
  ++FHoles;
  for (std::size_t i = slot + 1; i < FTree.size(); i += LowBit(i)) --FTree[i];
  if (FHoles * 2 > FSlots.size()) Compact();
}

void TXMLItemSequence::Compact() {
  std::deque<pugi::xml_node> kept;
  for (pugi::xml_node n : FSlots)
    if (n) kept.push_back(n);
  FSlots.swap(kept);
  FHoles = 0;
  FTreeValid = false;
  FMapValid = false;
}

std::vector<pugi::xml_node> TXMLItemSequence::ToVector() const {
  std::vector<pugi::xml_node> out;
  out.reserve(size());
  for (pugi::xml_node n : FSlots)
    if (n) out.push_back(n);
  return out;
}

// ---------------------------------------------------------------------------------
// TXMLNodeList

const TXMLItemSequence& TXMLNodeList::Items() const {
  return FOwner.FDoc->ItemsOf(FOwner, nullptr);
}

std::int32_t TXMLNodeList::Count() const { return static_cast<std::int32_t>(Items().size()); }

TXMLNode TXMLNodeList::Get(std::int32_t index) const {
  const auto& items = Items();
  if (index < 0 || static_cast<std::size_t>(index) >= items.size()) ThrowIndex(index);
  return FOwner.WrapChild(items[static_cast<std::size_t>(index)]);
}

TXMLNode TXMLNodeList::FindNode(std::string_view name) const {
  pugi::xml_node c = FOwner.FindChild(name);
  if (!c) return TXMLNode(FOwner.FDoc, pugi::xml_node(), &TXMLNode::Info);
  return FOwner.WrapChild(c);
}

TXMLNode TXMLNodeList::Nodes(std::string_view name) const {
  if (pugi::xml_node c = FOwner.FindChild(name)) return FOwner.WrapChild(c);
  CheckQName("The element name", name);
  if (!XMLPrefix(name).empty()) return FOwner.AddChild(name);
  return FOwner.WrapChild(FOwner.CreateChild(name));
}

std::int32_t TXMLNodeList::IndexOf(const TXMLNode& node) const {
  return static_cast<std::int32_t>(Items().IndexOf(node.FNode));
}

void TXMLNodeList::Clear() const {
  pugi::xml_node n = FOwner.Live();
  while (pugi::xml_node c = n.first_child()) FOwner.FDoc->Detach(c, false);
  FOwner.FDoc->ChildrenChanged(n);
}

void TXMLNodeList::Delete(std::int32_t index) const {
  const auto& items = Items();
  if (index < 0 || static_cast<std::size_t>(index) >= items.size()) ThrowIndex(index);
  FOwner.FDoc->Detach(items[static_cast<std::size_t>(index)], true, index);
}

std::int32_t TXMLNodeList::Remove(const TXMLNode& node) const {
  std::int32_t i = IndexOf(node);
  if (i >= 0) FOwner.FDoc->Detach(node.FNode, true, i);  // found once, not again
  return i;
}

void TXMLNodeList::Insert(std::int32_t index, const TXMLNode& node) const {
  pugi::xml_node owner = FOwner.Live();
  pugi::xml_node target = node.FNode;  // a removed node may come back
  const std::int32_t n = Count();
  if (index < -1 || (index > n && !FOwner.Options().InsertPastEndAppends)) ThrowIndex(index);
  if (!target || node.FDoc != FOwner.FDoc)
    throw Error("Cannot move the node \"" + std::string(target.name()) + "\" there");
  const pugi::xml_node from = FOwner.FDoc->FormerParent(target);
  // The prefixes the node takes from its old place go with it where the new place lacks
  // them: moved markup keeps its names and stays readable.
  std::vector<std::pair<std::string, std::string>> borrowed;
  // The default namespace too, when names in the node take it from outside; moved out of
  // any, the node undeclares the new place's.
  std::optional<std::string> defaultNs;
  if (target.type() == pugi::node_element && from != owner) {
    for (const std::string& p : PrefixesDeclaredOutside(target)) borrowed.emplace_back(p, XMLLookupNamespace(from, p));
    if (!target.attribute("xmlns") && NameInScopeWithPrefix(target, {})) defaultNs = XMLLookupNamespace(from, "");
  }
  pugi::xml_node moved;
  if (index == -1 || index >= n) {
    moved = owner.append_move(target);
  } else {
    pugi::xml_node before = Items()[static_cast<std::size_t>(index)];
    if (before == target) return;
    moved = owner.insert_move_before(target, before);
  }
  if (!moved) throw Error("Cannot move the node \"" + std::string(target.name()) + "\" there");
  for (const auto& [prefix, uri] : borrowed)
    if (!uri.empty() && XMLLookupNamespace(moved, prefix) != uri)
      moved.append_attribute(("xmlns:" + prefix).c_str()).set_value(uri.c_str());
  if (defaultNs && XMLLookupNamespace(owner, "") != *defaultNs)
    moved.append_attribute("xmlns").set_value(defaultNs->c_str());
  FOwner.FDoc->Reattached(moved, from, owner, FOwner.Ns());
}

// ---------------------------------------------------------------------------------
// Collections

TXMLNodeCollection::TXMLNodeCollection(std::shared_ptr<TXMLDocument> doc, pugi::xml_node node,
                                       const TXMLClassInfo* cls)
    : TXMLNode(std::move(doc), node, cls) {
  for (const TXMLClassInfo* c = cls; c; c = c->base)
    if (c->itemTag) {
      FItemTag = c->itemTag;
      FItemClass = c->itemClass;
      break;
    }
}

TXMLNodeCollection::TXMLNodeCollection(std::shared_ptr<TXMLDocument> doc, pugi::xml_node host,
                                       const char* itemTag, const TXMLClassInfo* itemClass,
                                       const TXMLClassInfo* hostClass)
    : TXMLNode(std::move(doc), host, &TXMLNodeCollection::Info),
      FItemTag(itemTag),
      FItemClass(itemClass),
      FHostClass(hostClass) {}

const TXMLItemSequence& TXMLNodeCollection::Items() const {
  return FDoc->ItemsOf(*this, FItemTag);
}

std::int32_t TXMLNodeCollection::Count() const { return static_cast<std::int32_t>(Items().size()); }

TXMLNode TXMLNodeCollection::ItemNode(std::int32_t index) const {
  const auto& items = Items();
  if (index < 0 || static_cast<std::size_t>(index) >= items.size()) ThrowIndex(index);
  return ChildView<TXMLNode>(items[static_cast<std::size_t>(index)], FItemClass);
}

TXMLNode TXMLNodeCollection::AddItem() const {
  Live();
  // A hosted list's items keep their place in the host's sequence: after the items, before
  // what the schema puts after them.
  return ChildView<TXMLNode>(CreateInSequence(FItemTag, FHostClass), FItemClass);
}

TXMLNode TXMLNodeCollection::InsertItem(std::int32_t index) const {
  if (!Options().CreateInSchemaOrder) {
    // The position counts every child of the host element, not only the items.
    TXMLNode c = AddChild(FItemTag, index);
    return ChildView<TXMLNode>(c.FNode, FItemClass);
  }
  // Where the schema orders the children, the position counts the items: the new one goes
  // before the item at the index, or after the last one as Add places it.
  pugi::xml_node host = Live();
  const auto& items = Items();
  const auto count = static_cast<std::int32_t>(items.size());
  if (index < -1 || (index > count && !Options().InsertPastEndAppends)) ThrowIndex(index);
  if (index == -1 || index >= count) return AddItem();
  const std::string q = QualifiedInOwner(host, FItemTag);
  pugi::xml_node made = host.insert_child_before(q.c_str(), items[static_cast<std::size_t>(index)]);
  FDoc->ChildInserted(host, made, Ns());
  return ChildView<TXMLNode>(made, FItemClass);
}

void TXMLNodeCollection::Clear() const {
  const std::vector<pugi::xml_node> items = Items().ToVector();
  for (pugi::xml_node n : items) FDoc->Detach(n, false);
  FDoc->ChildrenChanged(Live());
}

void TXMLNodeCollection::Delete(std::int32_t index) const {
  const auto& items = Items();
  if (index < 0 || static_cast<std::size_t>(index) >= items.size()) ThrowIndex(index);
  FDoc->Detach(items[static_cast<std::size_t>(index)], true, index);
}

std::int32_t TXMLNodeCollection::Remove(const TXMLNode& item) const {
  const auto i = static_cast<std::int32_t>(Items().IndexOf(item.FNode));
  if (i >= 0) FDoc->Detach(item.FNode, true, i);
  return i;
}

std::string TXMLTextList::Items(std::int32_t index) const {
  TXMLNode n = ItemNode(index);
  return XMLValueToText(n.NodeValue(), Options().StrictNull);
}

TXMLNode TXMLTextList::Add(std::string_view text) const {
  CheckValue("the element", FItemTag, text);
  TXMLNode n = AddItem();
  n.SetText(text);
  return n;
}

TXMLNode TXMLTextList::Insert(std::int32_t index, std::string_view text) const {
  CheckValue("the element", FItemTag, text);
  TXMLNode n = InsertItem(index);
  n.SetText(text);
  return n;
}

// ---------------------------------------------------------------------------------
// TXMLDocument

std::shared_ptr<TXMLDocument> TXMLDocument::Create(const TXMLDocOptions& options) {
  return std::shared_ptr<TXMLDocument>(new TXMLDocument(options));
}

void TXMLDocument::LoadFromFile(const std::filesystem::path& file, const TXMLReadLimits& limits) {
  const std::string name = file.string();
  const std::string where = "File \"" + name + "\"";
  std::error_code ec;
  const bool regular = std::filesystem::is_regular_file(file, ec);
  const std::uintmax_t size = regular ? std::filesystem::file_size(file, ec) : 0;
  if (regular && !ec && limits.MaxBytes && size > limits.MaxBytes) ThrowTooLarge(where, size, limits.MaxBytes);
  std::ifstream in(file, std::ios::binary);
  if (!in) throw EXMLDocError("Cannot open file \"" + name + "\"");
  if (regular && !ec) {
    // Read straight into the buffer the document will own: the text is held once.
    TOwnedBuffer buffer(static_cast<std::size_t>(size));
    in.read(buffer.p, static_cast<std::streamsize>(size));
    if (in.bad() || static_cast<std::uintmax_t>(in.gcount()) != size || in.peek() != std::char_traits<char>::eof())
      throw EXMLDocError("Cannot read file \"" + name + "\" whole");
    LoadOwnedBuffer(buffer.Release(), buffer.size, where, limits);
    return;
  }
  // No regular file (a pipe, a device, a folder): read up to the limit.
  std::string bytes;
  char chunk[1 << 16];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (limits.MaxBytes && bytes.size() > limits.MaxBytes) ThrowTooLarge(where, bytes.size(), limits.MaxBytes);
  }
  if (in.bad()) throw EXMLDocError("Cannot read file \"" + name + "\"");
  TOwnedBuffer buffer = CopyToBuffer(bytes);
  bytes = std::string();
  LoadOwnedBuffer(buffer.Release(), buffer.size, where, limits);
}

void TXMLDocument::LoadFromText(std::string_view text, const TXMLReadLimits& limits) {
  if (limits.MaxBytes && text.size() > limits.MaxBytes) ThrowTooLarge("The XML text", text.size(), limits.MaxBytes);
  // The caller's text stays as it is while the copy is parsed: a large one is checked
  // meanwhile, beside the copy and the parse, instead of before them.
  if (text.size() >= kCheckBesideParseBytes) {
    std::future<TXMLCheckResult> beside = CheckBeside(text, limits.MaxDepth);
    TOwnedBuffer buffer = CopyToBuffer(text);
    LoadChecked(buffer.Release(), buffer.size, "XML text", limits, nullptr, text, std::move(beside));
    return;
  }
  TOwnedBuffer buffer = CopyToBuffer(text);
  LoadOwnedBuffer(buffer.Release(), buffer.size, "XML text", limits);
}

void TXMLDocument::LoadOwnedBuffer(char* bufferIn, std::size_t size, const std::string& where,
                                   const TXMLReadLimits& limits) {
  LoadChecked(bufferIn, size, where, limits, nullptr);
}

void TXMLDocument::LoadOwnedBuffer(char* bufferIn, std::size_t size, const std::string& where,
                                   const TXMLReadLimits& limits, const TXMLCheckResult& checked) {
  LoadChecked(bufferIn, size, where, limits, &checked);
}

void TXMLDocument::LoadChecked(char* bufferIn, std::size_t size, const std::string& where,
                               const TXMLReadLimits& limits, const TXMLCheckResult* checked, std::string_view intact,
                               std::future<TXMLCheckResult> started) {
  std::future<TXMLCheckResult> beside = std::move(started);
  TOwnedBuffer buffer = AsUtf8(TOwnedBuffer(bufferIn, size), where);
  if (buffer.p != bufferIn) {  // converted: these are other bytes
    checked = nullptr;
    intact = {};
    if (beside.valid()) beside.wait();  // what it checked is not what is parsed
    beside = {};
  }
  if (!checked && intact.data() && !beside.valid()) beside = CheckBeside(intact, limits.MaxDepth);
  if (!beside.valid()) {
    const TXMLCheckResult r = checked ? *checked : CheckXMLWellFormed(buffer.View(), limits.MaxDepth);
    if (!r.WellFormed()) ThrowFault(where, r);
  }
  pugi::xml_document doc;
  const std::size_t n = buffer.size;
  const unsigned flags = FOptions.BlankTextOnlyAlone ? kParseFlagsBlankAlone : kParseFlags;
  pugi::xml_parse_result res = doc.load_buffer_inplace_own(buffer.Release(), n, flags, pugi::encoding_utf8);
  // The check's fault is the one told, whatever the parse made of the text.
  if (beside.valid())
    if (const TXMLCheckResult r = beside.get(); !r.WellFormed()) ThrowFault(where, r);
  if (!res) throw EXMLDocError(where + ": " + res.description());
  if (!doc.document_element()) throw EXMLDocError(where + ": no document element");
  // The text is held, and written, as UTF-8 whatever it was read from.
  for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
    if (pugi::xml_attribute e = n.type() == pugi::node_declaration ? n.attribute("encoding") : pugi::xml_attribute())
      if (!SameText(e.value(), "UTF-8")) e.set_value("UTF-8");
  Adopt(std::move(doc));
}

struct TXMLDocument::TPreParsed {
  pugi::xml_document doc;
  pugi::xml_parse_result result;
  bool blankTextOnlyAlone = false;
};

std::shared_ptr<TXMLDocument::TPreParsed> TXMLDocument::PreParse(std::string_view bytes, bool blankTextOnlyAlone) {
  try {
    auto* copy = static_cast<char*>(pugi::get_memory_allocation_function()(bytes.size() + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, bytes.data(), bytes.size());
    TOwnedBuffer utf8 = AsUtf8(TOwnedBuffer(copy, bytes.size()), "");
    if (utf8.p != copy) return nullptr;  // converted: loaded the usual way
    auto p = std::make_shared<TPreParsed>();
    p->blankTextOnlyAlone = blankTextOnlyAlone;
    const unsigned flags = blankTextOnlyAlone ? kParseFlagsBlankAlone : kParseFlags;
    p->result = p->doc.load_buffer_inplace_own(utf8.Release(), bytes.size(), flags, pugi::encoding_utf8);
    return p;
  } catch (...) {
    return nullptr;  // the usual load tells what is wrong
  }
}

void TXMLDocument::LoadPreParsed(TPreParsed& parsed, const std::string& where, const TXMLCheckResult& checked) {
  if (!checked.WellFormed()) ThrowFault(where, checked);
  if (parsed.blankTextOnlyAlone != FOptions.BlankTextOnlyAlone)
    throw EXMLDocError(where + ": parsed ahead with other options");
  if (!parsed.result) throw EXMLDocError(where + ": " + parsed.result.description());
  pugi::xml_document& doc = parsed.doc;
  if (!doc.document_element()) throw EXMLDocError(where + ": no document element");
  for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
    if (pugi::xml_attribute e = n.type() == pugi::node_declaration ? n.attribute("encoding") : pugi::xml_attribute())
      if (!SameText(e.value(), "UTF-8")) e.set_value("UTF-8");
  Adopt(std::move(doc));
}

void TXMLDocument::Adopt(pugi::xml_document&& doc) {
  // Whitespace outside the root is dropped.
  for (pugi::xml_node c = doc.first_child(); c;) {
    pugi::xml_node next = c.next_sibling();
    if (c.type() == pugi::node_pcdata) doc.remove_child(c);
    c = next;
  }
  pugi::xml_node root = doc.document_element();
  if (!FOptions.BlankTextOnlyAlone) StripIndentation(root, XMLNamespaceOf(root));
  // Views of the former content may still be held: its tree stays allocated, and they
  // fail on use.
  if (FDoc.first_child()) FRetired.push_back(std::make_unique<pugi::xml_document>(std::move(FDoc)));
  FDoc = std::move(doc);  // a move: no copy of a large tree
  FActive = true;
  FCache.clear();
  FAttributes.clear();
  FRemoved.clear();
  FRemovedFrom.clear();
  FRemovedHolder = pugi::xml_node();
  FMayHaveDead = !FRetired.empty();
  Changed();
}

void TXMLDocument::RegisterDocBinding(std::string_view tag, std::string_view namespaceURI,
                                      const TXMLClassInfo* cls) {
  for (DocBinding& b : FBindings)
    if (b.tag == tag && b.ns == namespaceURI) {
      b.cls = cls;
      return;
    }
  FBindings.push_back({std::string(tag), std::string(namespaceURI), cls});
}

void TXMLDocument::EnsureDocumentElement(std::string_view tag, std::string_view namespaceURI) {
  FActive = true;
  if (FDoc.document_element()) return;
  pugi::xml_node root = FDoc.append_child(std::string(tag).c_str());
  if (!namespaceURI.empty())
    root.append_attribute("xmlns").set_value(std::string(namespaceURI).c_str());
  Changed();
}

TXMLNode TXMLDocument::DocumentElement() {
  pugi::xml_node root = FDoc.document_element();
  auto self = shared_from_this();
  if (!root) return TXMLNode(self, root, &TXMLNode::Info);
  const std::string* ns = Intern(XMLNamespaceOf(root));
  const TXMLClassInfo* cls = &TXMLNode::Info;
  for (const DocBinding& b : FBindings)
    if (NameMatches(root, b.tag) && (b.ns.empty() || b.ns == *ns)) {
      cls = b.cls;
      break;
    }
  TXMLNode view(self, root, cls);
  view.FNs = ns;
  view.FNsGeneration = FGeneration;
  return view;
}

const std::string* TXMLDocument::Intern(std::string_view ns) {
  std::string key(ns);
  auto& slot = FNamespaces[key];
  if (!slot) slot = std::make_unique<std::string>(std::move(key));
  return slot.get();
}

const TXMLItemSequence& TXMLDocument::ItemsOf(const TXMLNode& host, const char* itemTag) {
  pugi::xml_node h = host.Live();
  THostLists& hl = FCache[h.internal_object()];
  TItemList* list = nullptr;
  for (TItemList& l : hl.lists)
    if (l.tag == itemTag) {
      list = &l;
      break;
    }
  if (!list) {
    hl.lists.push_back(TItemList{itemTag, false, 0, {}});
    list = &hl.lists.back();
  }
  if (list->valid && list->generation == FGeneration) return list->items;
  list->valid = true;
  list->generation = FGeneration;
  list->items.clear();
  if (!itemTag) {
    for (pugi::xml_node c : h.children()) list->items.push_back(c);
    return list->items;
  }
  // Items: children with the item tag as local name in the host's namespace, which
  // is where the host registered the item class.
  const std::string& ns = host.Ns();
  for (pugi::xml_node c : h.children())
    if (c.type() == pugi::node_element && XMLLocalName(c.name()) == itemTag && InNamespace(c, h, ns))
      list->items.push_back(c);
  return list->items;
}

namespace {

// Elements with fewer attributes are looked through: an index would cost more.
constexpr std::size_t kIndexedAttributes = 32;

}  // namespace

const TXMLDocument::TAttributeIndex* TXMLDocument::AttributeIndex(pugi::xml_node element) {
  std::size_t count = 0;
  for (pugi::xml_attribute a = element.first_attribute(); a && count < kIndexedAttributes; a = a.next_attribute())
    ++count;
  if (count < kIndexedAttributes) {
    if (!FAttributes.empty()) FAttributes.erase(element.internal_object());
    return nullptr;
  }
  TAttributeIndex& ix = FAttributes[element.internal_object()];
  if (ix.generation == FGeneration && ix.last == element.last_attribute()) return &ix;
  ix = TAttributeIndex{};
  ix.generation = FGeneration;
  ix.last = element.last_attribute();
  std::unordered_map<std::string, std::string> prefixNs;
  for (pugi::xml_attribute a : element.attributes()) {
    const std::string_view q = a.name();
    ix.byName.emplace(std::string(q), a);
    const std::string_view p = XMLPrefix(q);
    if (p.empty() || p == "xmlns") continue;
    ix.byLocalName.emplace(std::string(XMLLocalName(q)), a);
    auto [it, fresh] = prefixNs.emplace(std::string(p), std::string());
    if (fresh) it->second = AttributeNamespace(element, p);
    ix.expanded.insert(it->second + '\1' + std::string(XMLLocalName(q)));
  }
  return &ix;
}

void TXMLDocument::AttributeAppended(pugi::xml_node element, pugi::xml_attribute a, const std::string& ns) {
  auto it = FAttributes.find(element.internal_object());
  if (it == FAttributes.end()) return;
  TAttributeIndex& ix = it->second;
  if (ix.generation != FGeneration || ix.last != a.previous_attribute()) {
    FAttributes.erase(it);
    return;
  }
  ix.last = a;
  const std::string_view q = a.name();
  ix.byName.emplace(std::string(q), a);
  const std::string_view p = XMLPrefix(q);
  if (p.empty() || p == "xmlns") return;
  ix.byLocalName.emplace(std::string(XMLLocalName(q)), a);
  ix.expanded.insert(ns + '\1' + std::string(XMLLocalName(q)));
}

void TXMLDocument::ChildrenChanged(pugi::xml_node host) {
  auto it = FCache.find(host.internal_object());
  if (it == FCache.end()) return;
  for (TItemList& l : it->second.lists) l.valid = false;
}

namespace {

// Whether a child belongs in a list of host (tag nullptr: every child).
bool IsItemOf(const char* tag, pugi::xml_node c, pugi::xml_node host, const std::string& hostNs) {
  return !tag || (c.type() == pugi::node_element && XMLLocalName(c.name()) == tag && InNamespace(c, host, hostNs));
}

// Whether every prefix the subtree takes from outside means the same at both places.
bool SameScope(pugi::xml_node top, pugi::xml_node a, pugi::xml_node b) {
  if (a == b) return true;
  std::vector<std::string> prefixes = PrefixesDeclaredOutside(top);
  prefixes.emplace_back();  // the default namespace
  for (const std::string& p : prefixes)
    if (XMLLookupNamespace(a, p) != XMLLookupNamespace(b, p)) return false;
  return true;
}

}  // namespace

void TXMLDocument::ChildAppended(pugi::xml_node host, pugi::xml_node child, const std::string& hostNs) {
  ChildInserted(host, child, hostNs);
}

void TXMLDocument::ChildInserted(pugi::xml_node host, pugi::xml_node child, const std::string& hostNs) {
  auto it = FCache.find(host.internal_object());
  if (it == FCache.end()) return;
  for (TItemList& l : it->second.lists) {
    if (!l.valid || l.generation != FGeneration || !IsItemOf(l.tag, child, host, hostNs)) continue;
    // Before the next item that follows it, found from the end for children appended.
    pugi::xml_node next = child.next_sibling();
    while (next && !IsItemOf(l.tag, next, host, hostNs)) next = next.next_sibling();
    if (!next) {
      l.items.push_back(child);
      continue;
    }
    const std::ptrdiff_t at = l.items.IndexOf(next);
    if (at < 0) {
      l.valid = false;
    } else {
      l.items.insert(static_cast<std::size_t>(at), child);
    }
  }
}

void TXMLDocument::Detach(pugi::xml_node node, bool listsFollow, std::int64_t index) {
  if (!node) return;
  pugi::xml_node parent = node.parent();
  if (!FRemovedHolder) {
    // After the document element, so that it stays the first element of the document.
    FRemovedHolder = FDoc.append_child(pugi::node_element);
    FRemovedHolder.set_name("removed");
  }
  ForEachInSubtree(node, [this](pugi::xml_node n) { FRemoved.insert(n.internal_object()); });
  FRemovedFrom[node.internal_object()] = parent;
  FRemovedHolder.append_move(node);
  FMayHaveDead = true;
  if (!listsFollow) {
    ChildrenChanged(parent);
    return;
  }
  auto it = FCache.find(parent.internal_object());
  if (it == FCache.end()) return;
  for (TItemList& l : it->second.lists) {
    if (!l.valid || l.generation != FGeneration) continue;
    // The place the caller found is tried first: the list it came from needs no lookup.
    l.items.erase(node, index);
  }
}

pugi::xml_node TXMLDocument::FormerParent(pugi::xml_node node) const {
  auto it = FRemovedFrom.find(node.internal_object());
  return it == FRemovedFrom.end() ? node.parent() : it->second;
}

void TXMLDocument::Reattached(pugi::xml_node node, pugi::xml_node oldParent, pugi::xml_node newParent,
                              const std::string& newParentNs) {
  if (FRemoved.count(node.internal_object())) {
    ForEachInSubtree(node, [this](pugi::xml_node n) { FRemoved.erase(n.internal_object()); });
    FRemovedFrom.erase(node.internal_object());
  } else if (auto it = FCache.find(oldParent.internal_object()); it != FCache.end()) {
    for (TItemList& l : it->second.lists) {
      l.items.erase(node);
    }
  }
  // Elsewhere in the tree other namespaces may be in scope for what moved: then every
  // list and namespace the views know is found again.
  if (!SameScope(node, oldParent, newParent)) {
    Changed();
    return;
  }
  ChildInserted(newParent, node, newParentNs);
}

bool TXMLDocument::IsDead(pugi::xml_node node) const {
  if (!node) return false;
  if (!FRetired.empty() && node.root() != FDoc) return true;
  return FRemoved.count(node.internal_object()) != 0;
}

std::string TXMLDocument::SaveToString(const TXMLSaveOptions& options) const {
  std::string out;
  out.reserve(options.SizeHint);
  for (pugi::xml_node c : FDoc.children()) {
    if (c == FRemovedHolder) continue;
    if (c.type() == pugi::node_declaration && !options.Declaration) continue;
    if (c.type() == pugi::node_element && options.Indent) {
      out += FormatRoot(c, options.LineEnd);
    } else {
      PrintNodeTo(c, out);
    }
    if (options.Indent) out += options.LineEnd;
  }
  return out;
}

void TXMLDocument::SaveToFile(const std::filesystem::path& file, const TXMLSaveOptions& options) const {
  XMLWriteFileReplacing(file, SaveToString(options));
}

void XMLWriteFileReplacing(const std::filesystem::path& file, std::string_view text) {
  const std::string name = file.string();
  int err = 0;
  const TFileWriteResult r = WriteFileReplacing(name, text, &err);
  // The reason after the message: the folder where it is the cause, and the errno.
  const std::string why = ": " + WriteFailureText(name, r, err);
  switch (r) {
    case fwCannotCreate: throw EXMLDocError("Cannot create file \"" + name + "\"" + why);
    case fwCannotWrite: throw EXMLDocError("Cannot write file \"" + name + "\"" + why);
    case fwCannotReplace:
    case fwReadOnly:
    case fwLinkRefused: throw EXMLDocError("Cannot replace file \"" + name + "\"" + why);
    case fwOK: break;
  }
}

std::string FormatXMLText(std::string_view xml, const char* lineEnd) {
  auto doc = TXMLDocument::Create();
  doc->LoadFromText(xml);
  return FormatRoot(doc->Doc().document_element(), lineEnd);
}

std::string FormatXMLNode(const TXMLNode& node, const char* lineEnd) { return FormatRoot(node.Node(), lineEnd); }

}  // namespace gw
