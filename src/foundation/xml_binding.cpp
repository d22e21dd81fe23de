#include "xml_binding.h"

#include "setup_fileFunctions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "gw_text.h"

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

bool DeclaresNamespaces(pugi::xml_node n) {
  for (pugi::xml_attribute a : n.attributes()) {
    std::string_view name = a.name();
    if (name == "xmlns" || name.starts_with("xmlns:")) return true;
  }
  return false;
}

// The namespace of a child, knowing its parent's: most children share it.
std::string ChildNamespace(pugi::xml_node child, pugi::xml_node parent,
                           const std::string& parentNs) {
  if (XMLPrefix(child.name()) == XMLPrefix(parent.name()) && !DeclaresNamespaces(child))
    return parentNs;
  return XMLNamespaceOf(child);
}

bool InNamespace(pugi::xml_node child, pugi::xml_node parent, const std::string& parentNs) {
  if (parentNs.empty()) return true;
  return ChildNamespace(child, parent, parentNs) == parentNs;
}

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

struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, std::size_t size) override {
    out.append(static_cast<const char*>(data), size);
  }
};

std::string PrintNode(pugi::xml_node n) {
  StringWriter w;
  n.print(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return w.out;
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
        // Only the document's own namespace is re-indented; the prefix test saves
        // resolving the namespace of every element of a large file.
        bool same = XMLPrefix(c.name()) == XMLPrefix(n.name()) && !DeclaresNamespaces(c);
        if (same || XMLNamespaceOf(c) == rootNs) stack.push_back(c);
      }
      c = next;
    }
  }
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
    std::string inner = lineEnd + std::string((it.depth + 1) * 2, ' ');
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
      n.insert_child_before(pugi::node_pcdata, c).set_value(inner.c_str());
      if (c.type() == pugi::node_element) stack.push_back({c, it.depth + 1, ChildNamespace(c, n, it.ns)});
    }
    std::string outer = lineEnd + std::string(it.depth * 2, ' ');
    n.append_child(pugi::node_pcdata).set_value(outer.c_str());
  }
}

std::string FormatRoot(pugi::xml_node root, const std::string& lineEnd) {
  pugi::xml_document tmp;
  pugi::xml_node copy = tmp.append_copy(root);
  std::string ns = XMLNamespaceOf(root);
  // The copy lost the declarations of the original's ancestors; the root has none.
  Reindent(copy, ns, lineEnd);
  return PrintNode(copy);
}

// All whitespace is kept while parsing; StripIndentation then drops what only indents.
constexpr unsigned kParseFlags = pugi::parse_full | pugi::parse_ws_pcdata;

// The encoding named in an XML declaration at the start of the text, or "".
std::string DeclaredEncoding(std::string_view bytes) {
  if (!bytes.starts_with("<?xml")) return {};
  auto end = bytes.find("?>");
  if (end == std::string_view::npos) return {};
  std::string_view decl = bytes.substr(0, end);
  auto p = decl.find("encoding");
  if (p == std::string_view::npos) return {};
  p = decl.find_first_of("\"'", p);
  if (p == std::string_view::npos) return {};
  char q = decl[p];
  auto e = decl.find(q, p + 1);
  if (e == std::string_view::npos) return {};
  return std::string(decl.substr(p + 1, e - p - 1));
}

std::string LineColumn(std::string_view text, std::ptrdiff_t offset) {
  std::size_t line = 1, col = 1;
  for (std::ptrdiff_t i = 0; i < offset && static_cast<std::size_t>(i) < text.size(); ++i) {
    if (text[static_cast<std::size_t>(i)] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

}  // namespace

bool XMLTextIsPlainUtf8(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return true;
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return false;
  std::string declared = LowerCase(DeclaredEncoding(bytes));
  if (declared == "utf-8" || declared == "utf8") return true;
  return declared.empty() && IsValidUtf8(bytes);
}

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

bool TXMLNode::Supports(const TXMLClassInfo* cls) const {
  return FNode && FClass && FClass->IsA(cls);
}

std::string TXMLNode::NodeName() const {
  if (FNode.type() == pugi::node_pcdata) return "#text";
  if (FNode.type() == pugi::node_cdata) return "#cdata-section";
  if (FNode.type() == pugi::node_comment) return "#comment";
  return FNode.name();
}
std::string TXMLNode::LocalName() const { return std::string(XMLLocalName(NodeName())); }
std::string TXMLNode::Prefix() const { return std::string(XMLPrefix(FNode.name())); }
std::string TXMLNode::NamespaceURI() const { return XMLNamespaceOf(FNode); }
std::string TXMLNode::LookupNamespaceURI(std::string_view prefix) const {
  return XMLLookupNamespace(FNode, prefix);
}

bool TXMLNode::IsTextElement() const {
  if (FNode.type() != pugi::node_element) return false;
  pugi::xml_node f = FNode.first_child();
  return !f || (f == FNode.last_child() && IsTextNode(f));
}

TXMLNode TXMLNode::ParentNode() const {
  pugi::xml_node p = FNode.parent();
  if (!p || p.type() != pugi::node_element) return TXMLNode(FDoc, pugi::xml_node(), &Info);
  if (!FDoc) return TXMLNode(FDoc, p, &Info);
  // The parent's class is what its own parent registered for it: walk down from the
  // document element.
  std::vector<pugi::xml_node> path;
  for (pugi::xml_node n = p; n && n.type() == pugi::node_element; n = n.parent()) path.push_back(n);
  TXMLNode view = FDoc->DocumentElement();
  if (view.Node() != path.back()) return TXMLNode(FDoc, p, &Info);
  for (auto it = path.rbegin() + 1; it != path.rend(); ++it) view = view.WrapChild(*it);
  return view;
}

pugi::xml_attribute TXMLNode::FindAttribute(std::string_view name) const {
  std::string n(name);
  pugi::xml_attribute a = FNode.attribute(n.c_str());
  if (a) return a;
  for (pugi::xml_attribute x : FNode.attributes()) {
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

void TXMLNode::SetAttribute(std::string_view name, const std::optional<std::string>& value) const {
  if (!value && Options().NullAttributeRemoves) {
    RemoveAttribute(name);
    return;
  }
  pugi::xml_attribute a = FindAttribute(name);
  if (!a) a = FNode.append_attribute(std::string(name).c_str());
  a.set_value(value ? value->c_str() : "");
}

void TXMLNode::SetAttribute(std::string_view name, std::int64_t value) const {
  SetAttribute(name, std::optional<std::string>(std::to_string(value)));
}

void TXMLNode::RemoveAttribute(std::string_view name) const {
  pugi::xml_attribute a = FindAttribute(name);
  if (a) FNode.remove_attribute(a);
}

std::size_t TXMLNode::AttributeCount() const {
  std::size_t n = 0;
  for (auto it = FNode.attributes_begin(); it != FNode.attributes_end(); ++it) ++n;
  return n;
}

bool TXMLNode::HasChildNodes() const { return static_cast<bool>(FNode.first_child()); }

TXMLNodeList TXMLNode::ChildNodes() const { return TXMLNodeList(*this); }

TXMLNode TXMLNode::WrapChild(pugi::xml_node child) const {
  if (child.type() != pugi::node_element) return TXMLNode(FDoc, child, &Info);
  const TXMLClassInfo* cls = FClass ? FClass->FindRegistration(child.name(), XMLLocalName(child.name())) : nullptr;
  if (cls && !InNamespace(child, FNode, XMLNamespaceOf(FNode))) cls = nullptr;
  return TXMLNode(FDoc, child, cls ? cls : &Info);
}

pugi::xml_node TXMLNode::FindChild(std::string_view tag) const {
  std::string ns;
  bool nsKnown = false;
  for (pugi::xml_node c = FNode.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element || !NameMatches(c, tag)) continue;
    if (!nsKnown) {
      ns = XMLNamespaceOf(FNode);
      nsKnown = true;
    }
    if (InNamespace(c, FNode, ns)) return c;
  }
  return {};
}

pugi::xml_node TXMLNode::FindOrCreateChild(std::string_view tag) const {
  pugi::xml_node c = FindChild(tag);
  if (c) return c;
  c = FNode.append_child(QualifiedInOwner(FNode, tag).c_str());
  if (FDoc) FDoc->Changed();
  return c;
}

TXMLNode TXMLNode::AddChild(std::string_view tag, std::int32_t index) const {
  std::string q = XMLPrefix(tag).empty() ? QualifiedInOwner(FNode, tag) : std::string(tag);
  return AddChildNS(q, XMLNamespaceOf(FNode), index);
}

TXMLNode TXMLNode::AddChildNS(std::string_view qualifiedName, std::string_view namespaceURI,
                              std::int32_t index) const {
  std::string q(qualifiedName);
  pugi::xml_node c;
  if (index < 0) {
    if (index != -1) ThrowIndex(index);
    c = FNode.append_child(q.c_str());
  } else {
    TXMLNodeList list(*this);
    std::int32_t n = list.Count();
    if (index > n && !Options().InsertPastEndAppends) ThrowIndex(index);
    if (index >= n)
      c = FNode.append_child(q.c_str());
    else
      c = FNode.insert_child_before(q.c_str(), list.Get(index).Node());
  }
  std::string_view prefix = XMLPrefix(q);
  if (XMLLookupNamespace(c, prefix) != namespaceURI) {
    std::string decl = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
    c.append_attribute(decl.c_str()).set_value(std::string(namespaceURI).c_str());
  }
  if (FDoc) FDoc->Changed();
  return WrapChild(c);
}

std::string TXMLNode::Text() const {
  if (FNode.type() != pugi::node_element) return FNode.value();
  pugi::xml_node f = FNode.first_child();
  // An element without content reads as empty text; the empty text node the rule
  // speaks of would not show in the document, so none is added.
  if (!f) return {};
  if (f == FNode.last_child() && IsTextNode(f)) return f.value();
  throw EXMLTextError(std::string("Element \"") + FNode.name() +
                      "\" does not contain a single text node");
}

void TXMLNode::SetText(std::string_view text) const {
  if (FNode.type() != pugi::node_element) {
    FNode.set_value(std::string(text).c_str());
    return;
  }
  while (FNode.first_child()) FNode.remove_child(FNode.first_child());
  if (!text.empty()) FNode.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
  if (FDoc) FDoc->Changed();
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

std::string TXMLNode::XML() const {
  // The markup of an inner element declares the prefixes it borrows from its
  // ancestors, so that it parses on its own.
  pugi::xml_node parent = FNode.parent();
  if (FNode.type() != pugi::node_element || !parent || parent.type() != pugi::node_element)
    return PrintNode(FNode);
  std::vector<std::string> borrowed = PrefixesDeclaredOutside(FNode);
  if (borrowed.empty()) return PrintNode(FNode);
  pugi::xml_document tmp;
  pugi::xml_node copy = tmp.append_copy(FNode);
  for (const std::string& p : borrowed) {
    std::string uri = XMLLookupNamespace(parent, p);
    if (!uri.empty()) copy.append_attribute(("xmlns:" + p).c_str()).set_value(uri.c_str());
  }
  return PrintNode(copy);
}

template <class F>
auto TXMLNode::ConvertAttr(const char* name, F convert) const {
  pugi::xml_attribute a = FindAttribute(name);
  bool created = false;
  if (!a) {
    a = FNode.append_attribute(name);
    created = true;
  }
  std::optional<std::string> v;
  if (*a.value()) v = std::string(a.value());
  try {
    return convert(v, Options().StrictNull);
  } catch (...) {
    // A failed read leaves the document as it found it.
    if (created) FNode.remove_attribute(a);
    throw;
  }
}

std::string TXMLNode::GetTextAttr(const char* name) const {
  pugi::xml_attribute a = FindAttribute(name);
  if (!a) a = FNode.append_attribute(name);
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

std::string TXMLNode::GetTextChild(const char* tag) const {
  return TXMLNode(FDoc, FindOrCreateChild(tag), &Info).Text();
}

void TXMLNode::SetTextChild(const char* tag, const std::string& v) const {
  TXMLNode(FDoc, FindOrCreateChild(tag), &Info).SetText(v);
}

// ---------------------------------------------------------------------------------
// TXMLNodeList

const std::vector<pugi::xml_node>& TXMLNodeList::Items() const {
  return FOwner.FDoc->ItemsOf(FOwner, nullptr, nullptr);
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
  return FOwner.WrapChild(FOwner.FindOrCreateChild(name));
}

std::int32_t TXMLNodeList::IndexOf(const TXMLNode& node) const {
  const auto& items = Items();
  auto it = std::find(items.begin(), items.end(), node.Node());
  return it == items.end() ? -1 : static_cast<std::int32_t>(it - items.begin());
}

void TXMLNodeList::Clear() const {
  pugi::xml_node n = FOwner.FNode;
  while (n.first_child()) n.remove_child(n.first_child());
  FOwner.FDoc->Changed();
}

void TXMLNodeList::Delete(std::int32_t index) const {
  TXMLNode c = Get(index);
  FOwner.FNode.remove_child(c.Node());
  FOwner.FDoc->Changed();
}

std::int32_t TXMLNodeList::Remove(const TXMLNode& node) const {
  std::int32_t i = IndexOf(node);
  if (i >= 0) {
    FOwner.FNode.remove_child(node.Node());
    FOwner.FDoc->Changed();
  }
  return i;
}

void TXMLNodeList::Insert(std::int32_t index, const TXMLNode& node) const {
  pugi::xml_node moved;
  std::int32_t n = Count();
  if (index < -1 || (index > n && !FOwner.Options().InsertPastEndAppends)) ThrowIndex(index);
  if (index == -1 || index >= n) {
    moved = FOwner.FNode.append_move(node.Node());
  } else {
    pugi::xml_node before = Items()[static_cast<std::size_t>(index)];
    if (before == node.Node()) return;
    moved = FOwner.FNode.insert_move_before(node.Node(), before);
  }
  if (!moved) throw Error("Cannot move the node \"" + node.NodeName() + "\" there");
  FOwner.FDoc->Changed();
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
                                       const char* itemTag, const TXMLClassInfo* itemClass)
    : TXMLNode(std::move(doc), host, &TXMLNodeCollection::Info),
      FItemTag(itemTag),
      FItemClass(itemClass) {}

const std::vector<pugi::xml_node>& TXMLNodeCollection::Items() const {
  return FDoc->ItemsOf(*this, FItemTag, FItemClass);
}

std::int32_t TXMLNodeCollection::Count() const { return static_cast<std::int32_t>(Items().size()); }

TXMLNode TXMLNodeCollection::ItemNode(std::int32_t index) const {
  const auto& items = Items();
  if (index < 0 || static_cast<std::size_t>(index) >= items.size()) ThrowIndex(index);
  return TXMLNode(FDoc, items[static_cast<std::size_t>(index)], FItemClass);
}

TXMLNode TXMLNodeCollection::AddItem() const {
  pugi::xml_node c = FNode.append_child(QualifiedInOwner(FNode, FItemTag).c_str());
  FDoc->Changed();
  return TXMLNode(FDoc, c, FItemClass);
}

TXMLNode TXMLNodeCollection::InsertItem(std::int32_t index) const {
  // The position counts every child of the host element, not only the items.
  TXMLNode c = AddChild(FItemTag, index);
  return TXMLNode(FDoc, c.Node(), FItemClass);
}

void TXMLNodeCollection::Clear() const {
  std::vector<pugi::xml_node> items = Items();
  for (pugi::xml_node n : items) FNode.remove_child(n);
  FDoc->Changed();
}

void TXMLNodeCollection::Delete(std::int32_t index) const {
  TXMLNode n = ItemNode(index);
  FNode.remove_child(n.Node());
  FDoc->Changed();
}

std::int32_t TXMLNodeCollection::Remove(const TXMLNode& item) const {
  const auto& items = Items();
  auto it = std::find(items.begin(), items.end(), item.Node());
  if (it == items.end()) return -1;
  auto i = static_cast<std::int32_t>(it - items.begin());
  FNode.remove_child(item.Node());
  FDoc->Changed();
  return i;
}

std::string TXMLTextList::Items(std::int32_t index) const {
  TXMLNode n = ItemNode(index);
  return XMLValueToText(n.NodeValue(), Options().StrictNull);
}

TXMLNode TXMLTextList::Add(std::string_view text) const {
  TXMLNode n = AddItem();
  n.SetText(text);
  return n;
}

TXMLNode TXMLTextList::Insert(std::int32_t index, std::string_view text) const {
  TXMLNode n = InsertItem(index);
  n.SetText(text);
  return n;
}

// ---------------------------------------------------------------------------------
// TXMLDocument

std::shared_ptr<TXMLDocument> TXMLDocument::Create(const TXMLDocOptions& options) {
  return std::shared_ptr<TXMLDocument>(new TXMLDocument(options));
}

void TXMLDocument::LoadFromFile(const std::filesystem::path& file) {
  std::string bytes;
  switch (ReadFileBytes(file.string(), bytes)) {
    case frCannotOpen: throw EXMLDocError("Cannot open file \"" + file.string() + "\"");
    case frCannotRead: throw EXMLDocError("Cannot read file \"" + file.string() + "\"");
    case frOK: break;
  }
  LoadBuffer(std::move(bytes), file.string());
}

void TXMLDocument::LoadFromText(std::string_view text) { LoadBuffer(std::string(text), "XML text"); }

void TXMLDocument::LoadBuffer(std::string bytes, const std::string& where) {
  pugi::xml_encoding enc = pugi::encoding_auto;
  bool bom = bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") ||
             bytes.starts_with("\xFE\xFF");
  if (!bom) {
    std::string declared = LowerCase(DeclaredEncoding(bytes));
    if (declared.empty() || declared == "utf-8" || declared == "utf8") {
      if (!declared.empty() || IsValidUtf8(bytes)) {
        enc = pugi::encoding_utf8;
      } else {
        // Written in the 8-bit code page without a declaration.
        bytes = CodePageToUtf8(bytes);
        enc = pugi::encoding_utf8;
      }
    } else if (!declared.starts_with("utf-16") && !declared.starts_with("utf-32")) {
      try {
        bytes = CodePageToUtf8(bytes, declared);
      } catch (const Error&) {
        throw EXMLDocError(where + ": unknown encoding \"" + declared + "\"");
      }
      enc = pugi::encoding_utf8;
    }
  }
  pugi::xml_document doc;
  pugi::xml_parse_result r = doc.load_buffer(bytes.data(), bytes.size(), kParseFlags, enc);
  if (!r)
    throw EXMLDocError(where + ": " + r.description() + " at " + LineColumn(bytes, r.offset));
  if (!doc.document_element()) throw EXMLDocError(where + ": no document element");
  Adopt(std::move(doc));
}

bool TXMLDocument::TryLoadUtf8InPlace(char* buffer, std::size_t size) {
  pugi::xml_document doc;
  pugi::xml_parse_result r = doc.load_buffer_inplace_own(buffer, size, kParseFlags, pugi::encoding_utf8);
  if (!r || !doc.document_element()) return false;
  Adopt(std::move(doc));
  return true;
}

void TXMLDocument::Adopt(pugi::xml_document&& doc) {
  // Whitespace outside the root is dropped.
  for (pugi::xml_node c = doc.first_child(); c;) {
    pugi::xml_node next = c.next_sibling();
    if (c.type() == pugi::node_pcdata) doc.remove_child(c);
    c = next;
  }
  pugi::xml_node root = doc.document_element();
  StripIndentation(root, XMLNamespaceOf(root));
  FDoc = std::move(doc);  // a move: no copy of a large tree
  FActive = true;
  FCache.clear();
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
  std::string ns = XMLNamespaceOf(root);
  for (const DocBinding& b : FBindings)
    if (NameMatches(root, b.tag) && (b.ns.empty() || b.ns == ns))
      return TXMLNode(self, root, b.cls);
  return TXMLNode(self, root, &TXMLNode::Info);
}

const std::vector<pugi::xml_node>& TXMLDocument::ItemsOf(const TXMLNode& host,
                                                         const char* itemTag,
                                                         const TXMLClassInfo* /*itemClass*/) {
  CacheKey key{host.Node().internal_object(), itemTag};
  CacheEntry& e = FCache[key];
  if (e.generation == FGeneration) return e.items;
  e.generation = FGeneration;
  e.items.clear();
  pugi::xml_node h = host.Node();
  if (!itemTag) {
    for (pugi::xml_node c : h.children()) e.items.push_back(c);
    return e.items;
  }
  // Items: children with the item tag as local name in the host's namespace, which
  // is where the host registered the item class.
  std::string ns = XMLNamespaceOf(h);
  for (pugi::xml_node c : h.children())
    if (c.type() == pugi::node_element && XMLLocalName(c.name()) == itemTag &&
        InNamespace(c, h, ns))
      e.items.push_back(c);
  return e.items;
}

std::string TXMLDocument::SaveToString(const TXMLSaveOptions& options) const {
  std::string out;
  for (pugi::xml_node c : FDoc.children()) {
    if (c.type() == pugi::node_declaration && !options.Declaration) continue;
    if (c.type() == pugi::node_element && options.Indent) {
      out += FormatRoot(c, options.LineEnd);
    } else {
      out += PrintNode(c);
    }
    if (options.Indent) out += options.LineEnd;
  }
  return out;
}

void TXMLDocument::SaveToFile(const std::filesystem::path& file, const TXMLSaveOptions& options) const {
  XMLWriteFileReplacing(file, SaveToString(options));
}

void XMLWriteFileReplacing(const std::filesystem::path& file, std::string_view text) {
  switch (WriteFileReplacing(file.string(), text)) {
    case fwCannotCreate: throw EXMLDocError("Cannot create file \"" + file.string() + "\"");
    case fwCannotWrite: throw EXMLDocError("Cannot write file \"" + file.string() + "\"");
    case fwCannotReplace: throw EXMLDocError("Cannot replace file \"" + file.string() + "\"");
    case fwOK: break;
  }
}

std::string FormatXMLText(std::string_view xml, const char* lineEnd) {
  auto doc = TXMLDocument::Create();
  doc->LoadFromText(xml);
  return FormatRoot(doc->Doc().document_element(), lineEnd);
}

}  // namespace gw
