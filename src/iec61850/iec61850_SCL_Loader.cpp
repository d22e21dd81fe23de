#include "iec61850_SCL_Loader.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "gw_text.h"
#include "setup_fileFunctions.h"

namespace gw {

namespace {

// An element of the walk with the namespace its children are matched in.
struct TEl {
  pugi::xml_node node;
  const std::string* ns = nullptr;
  explicit operator bool() const { return static_cast<bool>(node); }
};

// a == b, a ending in NUL, without measuring a first.
bool EqZ(const char* a, std::string_view b) {
  for (std::size_t i = 0; i < b.size(); ++i)
    if (a[i] != b[i]) return false;
  return a[b.size()] == '\0';
}

// Whether the qualified name q has the local name tag.
bool LocalIs(const char* q, std::string_view tag) {
  if (EqZ(q, tag)) return true;
  const char* c = std::strchr(q, ':');
  return c && EqZ(c + 1, tag);
}

bool IsNamed(pugi::xml_node c, std::string_view tag) {
  return LocalIs(c.name(), tag) && c.type() == pugi::node_element;
}

bool IsXmlns(const char* q) {
  return q[0] == 'x' && q[1] == 'm' && q[2] == 'l' && q[3] == 'n' && q[4] == 's' && (q[5] == '\0' || q[5] == ':');
}

// The attribute as the views find it: by its qualified name, else a prefixed attribute
// by its local name.
pugi::xml_attribute FindAttr(pugi::xml_node n, std::string_view name) {
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
    if (EqZ(a.name(), name)) return a;
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
    const char* q = a.name();
    const char* c = std::strchr(q, ':');
    if (c && !IsXmlns(q) && EqZ(c + 1, name)) return a;
  }
  return {};
}

// Text attributes read as the views read them while null converts to empty text.
std::string_view Attr(pugi::xml_node n, std::string_view name) {
  pugi::xml_attribute a = FindAttr(n, name);
  return a ? std::string_view(a.value()) : std::string_view();
}

// Several attributes at once, by the same rules.
template <std::size_t N>
void Attrs(pugi::xml_node n, const std::string_view (&names)[N], std::string_view (&out)[N]) {
  bool exact[N] = {};
  for (std::size_t k = 0; k < N; ++k) out[k] = {};
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
    const char* q = a.name();
    const char* c = nullptr;
    for (std::size_t k = 0; k < N; ++k) {
      if (!exact[k] && EqZ(q, names[k])) {
        out[k] = a.value();
        exact[k] = true;
        break;
      }
      if (!exact[k] && out[k].empty()) {
        if (!c) c = std::strchr(q, ':');
        if (c && c != q - 1 && !IsXmlns(q) && EqZ(c + 1, names[k]) && *a.value()) out[k] = a.value();
      }
    }
  }
}

// The node value of an attribute: null when absent or empty.
std::optional<std::string> AttrValue(pugi::xml_node n, std::string_view name) {
  pugi::xml_attribute a = FindAttr(n, name);
  if (!a || !*a.value()) return std::nullopt;
  return std::string(a.value());
}

// The URI declared for a prefix in scope at n, or nullptr.
const char* DeclaredNs(pugi::xml_node n, std::string_view prefix) {
  for (; n; n = n.parent()) {
    if (n.type() != pugi::node_element) continue;
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
      const char* q = a.name();
      if (!IsXmlns(q)) continue;
      if (prefix.empty() ? q[5] == '\0' : (q[5] == ':' && EqZ(q + 6, prefix))) return a.value();
    }
  }
  return nullptr;
}

std::string OneLineText(std::string_view s);

// Object addresses join names with "$", and a "." inside a name part becomes one too.
// A line break (a character reference in a name) reads as a blank, as a parse cache keeps it.
std::string Dollars(std::string_view text) {
  std::string s = OneLineText(text);
  std::replace(s.begin(), s.end(), '.', '$');
  return s;
}

std::uint8_t FcType(std::string_view fc) {
  if (fc == "MX") return 1;
  if (fc == "CO") return 100;
  if (fc == "SP") return 101;
  return 0;  // "ST" and every other constraint
}

std::string Join(std::initializer_list<std::string_view> parts) {
  std::size_t n = 0;
  for (auto p : parts) n += p.size();
  std::string s;
  s.reserve(n);
  for (auto p : parts) s += p;
  return s;
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A value without the XML whitespace around it.
std::string_view XmlTrim(std::string_view v) {
  while (!v.empty() && IsXmlSpace(v.front())) v.remove_prefix(1);
  while (!v.empty() && IsXmlSpace(v.back())) v.remove_suffix(1);
  return v;
}

// A boolean as the schema writes it ("true", "false", "1", "0", blanks around allowed);
// none for another text.
std::optional<bool> XmlBool(std::string_view v) {
  v = XmlTrim(v);
  if (v == "true" || v == "1") return true;
  if (v == "false" || v == "0") return false;
  return std::nullopt;
}

// The instance names of one report control block; none, with a warning, when its
// "buffered" is no boolean (whether it is a buffered one is then unknown).
std::vector<std::string> ReportInstances(const std::string& path, pugi::xml_node rc, std::string_view rptMax,
                                         bool hasRptEnabled, std::vector<std::string>& warnings,
                                         const std::string& where, const std::string& iedName) {
  bool buffered = false;
  const std::optional<std::string> bufferedText = AttrValue(rc, "buffered");
  try {
    // Other spellings that read before ("True", "2") still read.
    const std::optional<bool> b = bufferedText ? XmlBool(*bufferedText) : std::nullopt;
    buffered = b ? *b : XMLValueToBool(bufferedText ? std::optional<std::string>(XmlTrim(*bufferedText)) : std::nullopt,
                                       false);
  } catch (const Error&) {
    warnings.push_back("WARNING: " + where + ", IED \"" + iedName + "\": report control block " +
                       Join({path, "$", Attr(rc, "name")}) + " is left out: its \"buffered\" (\"" +
                       bufferedText.value_or("") + "\") is no boolean");
    return {};
  }
  const std::string base = OneLineText(Join({path, buffered ? "$BR$" : "$RP$", Attr(rc, "name")}));
  pugi::xml_attribute indexedAttr = FindAttr(rc, "indexed");
  const bool indexed = !indexedAttr || XmlBool(indexedAttr.value()).value_or(false);
  if (!indexed) return {base};
  std::int32_t count = 1;
  if (hasRptEnabled && !TryStrToInt(rptMax, count)) count = 1;
  if (count <= 0) count = 1;
  // A count beyond any device's would only fill memory with names.
  constexpr std::int32_t kMaxInstances = 1000;
  if (count > kMaxInstances) {
    warnings.push_back("WARNING: " + where + ", IED \"" + iedName + "\": report control block " + base + " declares " +
                       std::to_string(count) +
                       " instances; the first " + std::to_string(kMaxInstances) + " are listed");
    count = kMaxInstances;
  }
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 1; i <= count; ++i) {
    std::string num = std::to_string(i);
    if (num.size() < 2) num.insert(0, 1, '0');
    names.push_back(base + num);
  }
  return names;
}

// Whether no element but the root declares a namespace: "xmlns" stands nowhere after the
// root's start tag (a text that holds the word only makes the answer no).
bool NamespacesOnRootOnly(std::string_view text) {
  std::size_t p = 0;
  while ((p = text.find('<', p)) != std::string_view::npos && p + 1 < text.size() &&
         (text[p + 1] == '?' || text[p + 1] == '!'))
    ++p;
  if (p == std::string_view::npos) return false;
  const std::size_t end = text.find('>', p);
  return end != std::string_view::npos && text.find("xmlns", end) == std::string_view::npos;
}

// A value that cannot be read, and the object it ends.
struct TUnreadable {
  std::string text;
  const char* why = "is no integer";
};

// An information object address has 24 bits.
constexpr std::int32_t kMaxIoa = 0xFFFFFF;
constexpr const char* kOutOfRange = "is out of range (0 to 16777215)";

// An "ioa": digits, perhaps signed, with XML whitespace around them; nothing else ("0x10",
// "1e3", "5001.0") is an address. Absent or empty: none (0).
std::int32_t ReadIoa(const std::optional<std::string>& v) {
  if (!v) return 0;
  std::string_view t = XmlTrim(*v);
  const bool negative = !t.empty() && t[0] == '-';
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.remove_prefix(1);
  if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
    throw TUnreadable{*v, "is no integer"};
  while (t.size() > 1 && t[0] == '0') t.remove_prefix(1);
  if (t == "0") return 0;
  if (negative || t.size() > 8) throw TUnreadable{*v, kOutOfRange};
  std::int32_t n = 0;
  for (char c : t) n = n * 10 + (c - '0');
  if (n > kMaxIoa) throw TUnreadable{*v, kOutOfRange};
  return n;
}

// Descriptions are one line, as a parse cache keeps them: a line break reads as a blank.
std::string OneLineText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' || s[i] == '\n') {
      out += ' ';
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

// The state of one Load.
struct T61850SCL_DXML::TWalk {
  T61850SCL_DXML& L;
  T61850Data& data;
  std::shared_ptr<TXMLDocument> doc;
  std::string where;

  std::unordered_set<std::string> nsPool;
  std::vector<TEl> lnodeTypes, doTypes, daTypes;
  // The type indexes as hash tables for the many lookups of a load (same keys, first wins).
  std::unordered_map<std::string, std::int32_t> lntIndex, dotIndex, datIndex, dotDaIndex;

  struct TLists {
    bool built = false;
    std::vector<TEl> a, b;
    std::unordered_map<std::string_view, std::size_t> aByName;  // the first of a name in a
  };
  // The first item of a list with the name; the list is indexed at its first lookup.
  static TEl NamedIn(TLists& l, std::string_view name) {
    if (l.aByName.empty() && !l.a.empty()) {
      l.aByName.reserve(l.a.size());
      for (std::size_t i = 0; i < l.a.size(); ++i) l.aByName.emplace(Attr(l.a[i].node, "name"), i);
    }
    auto it = l.aByName.find(name);
    return it == l.aByName.end() ? TEl{} : l.a[it->second];
  }
  std::vector<TLists> lntDOs;   // DO of each LNodeType
  std::vector<TLists> dotDAs;   // DA (a) and SDO (b) of each DOType
  std::vector<TLists> datBDAs;  // BDA of each DAType

  // The controllable data objects of a logical node type, as its templates give them.
  struct TControl {
    std::string doName;
    std::uint8_t typ = 0;
    std::uint16_t subType = 0, subTypeDown = 0;
    bool withIoa = false;
    std::string suffix;  // after the logical node path
    std::string ctlModel;  // the type's default
  };
  std::vector<std::optional<std::vector<TControl>>> controls;

  // The logical nodes of the logical devices of one server, with their DOI once needed.
  struct TNamed {
    std::string_view name;
    TEl el;
  };
  struct TLN {
    TEl el;
    std::string_view lnClass, prefix, inst;
    bool doisBuilt = false;
    std::vector<TNamed> dois;
    std::unordered_map<std::string_view, std::size_t> doiByName;  // the first of a name
    std::int32_t lnt = -2;  // its logical node type, -2 until looked up
  };
  // What the templates say of a member's data object: its DOType, and for a status value the
  // type code and sub type they give it (-1: the constraint's own). Keyed by the logical
  // node type and the data object's name, which point into the document.
  struct TTemplateKey {
    std::int32_t lnt;
    std::string_view name;
    bool operator==(const TTemplateKey&) const = default;
  };
  struct TTemplateHash {
    std::size_t operator()(const TTemplateKey& k) const {
      return std::hash<std::string_view>()(k.name) * 31 + static_cast<std::size_t>(k.lnt);
    }
  };
  struct TTemplate {
    std::int32_t dot = -1;
    std::int32_t statusTyp = -1;
    std::int32_t statusSubType = -1;
    std::string ctlModel;  // the type's default
  };
  std::unordered_map<TTemplateKey, TTemplate, TTemplateHash> templates;
  // A logical node's class, prefix and instance.
  struct TLNKey {
    std::string_view lnClass, prefix, inst;
    bool operator==(const TLNKey&) const = default;
  };
  struct TLNKeyHash {
    std::size_t operator()(const TLNKey& k) const {
      const std::hash<std::string_view> h;
      return (h(k.lnClass) * 31 + h(k.prefix)) * 31 + h(k.inst);
    }
  };
  struct TLNIndex {
    std::vector<TLN> lns;
    std::optional<TLN> ln0;
    std::unordered_map<TLNKey, std::size_t, TLNKeyHash> byKey;  // the first of a key
  };
  std::unordered_map<const void*, TLNIndex> lnIndex;
  std::string key;
  std::vector<TEl> lnDataSets, lnReports, lnDois;

  TWalk(T61850SCL_DXML& loader, T61850Data& model) : L(loader), data(model) {}

  const std::string* Intern(std::string ns) { return &*nsPool.insert(std::move(ns)).first; }

  // Namespaces declared on the root element only (the usual SCL file): a prefix then means
  // the same everywhere, and children are told apart by their prefixes alone.
  bool nsOnRootOnly = false;
  pugi::xml_node root;
  std::unordered_map<std::string, const char*> rootNs;

  static bool SamePrefix(const char* a, const char* b) {
    const char* ca = std::strchr(a, ':');
    const char* cb = std::strchr(b, ':');
    if (!ca || !cb) return !ca && !cb;
    return ca - a == cb - b && std::memcmp(a, b, static_cast<std::size_t>(ca - a)) == 0;
  }

  // Whether a child is in its parent's namespace, as the views decide it.
  bool InNs(pugi::xml_node c, const TEl& p) const {
    if (p.ns->empty()) return true;
    if (nsOnRootOnly && SamePrefix(c.name(), p.node.name())) return true;
    if (!nsOnRootOnly) {
      bool declares = false;
      for (pugi::xml_attribute a = c.first_attribute(); a && !declares; a = a.next_attribute())
        declares = IsXmlns(a.name());
      if (!declares && SamePrefix(c.name(), p.node.name())) return true;
    }
    return XMLChildInNamespace(c, p.node, *p.ns);
  }

  // The URI a prefix has in scope at n, or nullptr.
  const char* NsOf(pugi::xml_node n, std::string_view prefix) {
    if (!nsOnRootOnly) return DeclaredNs(n, prefix);
    key.assign(prefix);
    auto it = rootNs.find(key);
    if (it == rootNs.end()) it = rootNs.emplace(key, DeclaredNs(root, prefix)).first;
    return it->second;
  }

  const std::string* ChildNs(pugi::xml_node c, const TEl& p) {
    if (!p.ns->empty()) return p.ns;  // the child was matched in it
    std::string ns = XMLChildNamespace(c, p.node, *p.ns);
    return ns.empty() ? p.ns : Intern(std::move(ns));
  }

  // The children a list of the views holds: the tag as local name, in the owner's namespace.
  template <class F>
  void Items(const TEl& p, std::string_view tag, F&& f) {
    for (pugi::xml_node c = p.node.first_child(); c; c = c.next_sibling()) {
      if (!IsNamed(c, tag) || !InNs(c, p)) continue;
      f(TEl{c, ChildNs(c, p)});
    }
  }
  std::vector<TEl> ItemList(const TEl& p, std::string_view tag) {
    std::vector<TEl> v;
    Items(p, tag, [&v](const TEl& e) { v.push_back(e); });
    return v;
  }
  // The single child a getter of the views reads; none when absent (nothing is created).
  TEl Child(const TEl& p, std::string_view tag) {
    for (pugi::xml_node c = p.node.first_child(); c; c = c.next_sibling())
      if (IsNamed(c, tag) && InNs(c, p)) return TEl{c, ChildNs(c, p)};
    return {};
  }
  TEl NamedChild(const TEl& p, std::string_view tag, std::string_view name) {
    for (pugi::xml_node c = p.node.first_child(); c; c = c.next_sibling())
      if (IsNamed(c, tag) && Attr(c, "name") == name && InNs(c, p)) return TEl{c, ChildNs(c, p)};
    return {};
  }

  // --- type indexes

  void BuildTypeIndexes(const TEl& dtt) {
    L.FDOTDAList.Clear();
    L.FLNTList.Clear();
    L.FDOTList.Clear();
    L.FDATList.Clear();
    auto index = [](T61850SearchList<std::int32_t>& list, std::unordered_map<std::string, std::int32_t>& hash,
                    std::string k, std::vector<TEl>& nodes, const TEl& e) {
      const auto pos = static_cast<std::int32_t>(nodes.size());
      hash.emplace(k, pos);  // the first of equal keys
      list.Add(std::move(k), pos);
      nodes.push_back(e);
    };
    if (dtt) {
      Items(dtt, "LNodeType", [&](const TEl& e) {
        index(L.FLNTList, lntIndex, Join({Attr(e.node, "id"), Attr(e.node, "lnClass")}), lnodeTypes, e);
      });
      Items(dtt, "DOType",
            [&](const TEl& e) { index(L.FDOTList, dotIndex, std::string(Attr(e.node, "id")), doTypes, e); });
      Items(dtt, "DAType",
            [&](const TEl& e) { index(L.FDATList, datIndex, std::string(Attr(e.node, "id")), daTypes, e); });
    }
    lntDOs.assign(lnodeTypes.size(), {});
    controls.assign(lnodeTypes.size(), std::nullopt);
    dotDAs.assign(doTypes.size(), {});
    datBDAs.assign(daTypes.size(), {});
  }

  std::int32_t Find(const std::unordered_map<std::string, std::int32_t>& hash, const std::string& k) const {
    auto it = hash.find(k);
    return it == hash.end() ? -1 : it->second;
  }
  std::int32_t LNodeTypeOf(pugi::xml_node ln) {
    key.assign(Attr(ln, "lnType"));
    key += Attr(ln, "lnClass");
    return Find(lntIndex, key);
  }
  const std::vector<TEl>& DOsOf(std::int32_t lnt) {
    TLists& l = lntDOs[static_cast<std::size_t>(lnt)];
    if (!l.built) {
      l.a = ItemList(lnodeTypes[static_cast<std::size_t>(lnt)], "DO");
      l.built = true;
    }
    return l.a;
  }
  TEl DOOf(std::int32_t lnt, std::string_view name) {
    DOsOf(lnt);
    return NamedIn(lntDOs[static_cast<std::size_t>(lnt)], name);
  }
  TLists& DOTypeLists(std::int32_t dot) {
    TLists& l = dotDAs[static_cast<std::size_t>(dot)];
    if (!l.built) {
      l.a = ItemList(doTypes[static_cast<std::size_t>(dot)], "DA");
      l.b = ItemList(doTypes[static_cast<std::size_t>(dot)], "SDO");
      l.built = true;
    }
    return l;
  }
  std::int32_t DOTypeOf(pugi::xml_node x) {
    key.assign(Attr(x, "type"));
    return Find(dotIndex, key);
  }
  std::int32_t DATypeOf(pugi::xml_node x) {
    key.assign(Attr(x, "type"));
    return Find(datIndex, key);
  }
  // The DA of a DOType by name, through the lookups made so far.
  TEl DAOf(std::int32_t dot, std::string_view name) {
    key.assign(Attr(doTypes[static_cast<std::size_t>(dot)].node, "id"));
    key += name;
    const std::vector<TEl>& das = DOTypeLists(dot).a;
    std::int32_t pos = Find(dotDaIndex, key);
    if (pos == -1 && !dotDaIndex.count(key)) {
      for (std::size_t i = 0; i < das.size(); ++i)
        if (Attr(das[i].node, "name") == name) {
          pos = static_cast<std::int32_t>(i);
          break;
        }
      dotDaIndex.emplace(key, pos);
      L.FDOTDAList.Add(key, pos);  // sorted once, should a lookup ever come
    }
    return pos >= 0 ? das[static_cast<std::size_t>(pos)] : TEl{};
  }
  TEl BDAOf(std::int32_t dat, std::string_view name) {
    TLists& l = datBDAs[static_cast<std::size_t>(dat)];
    if (!l.built) {
      l.a = ItemList(daTypes[static_cast<std::size_t>(dat)], "BDA");
      l.built = true;
    }
    return NamedIn(l, name);
  }
  static std::string_view BType(const TEl& e) { return e ? Attr(e.node, "bType") : std::string_view(); }

  // --- instance data

  // The IEC 60870-5-101/104 information object address found below an instance element:
  // the first non-zero "ioa" of an Address in a Private, depth first in document order.
  std::int32_t IoaOf(pugi::xml_node e) {
    struct TFrame {
      pugi::xml_node next;
      const char* lastNs;
    };
    TFrame frames[64];
    std::vector<TFrame> more;  // beyond the usual depth
    std::size_t depth = 0;
    auto push = [&](pugi::xml_node n) {
      if (depth < 64) {
        frames[depth] = {n, ""};
      } else {
        more.push_back({n, ""});
      }
      ++depth;
    };
    auto top = [&]() -> TFrame& { return depth <= 64 ? frames[depth - 1] : more.back(); };
    auto pop = [&] {
      if (depth > 64) more.pop_back();
      --depth;
    };
    push(e.first_child());
    while (depth) {
      pugi::xml_node c = top().next;
      if (!c) {
        pop();
        continue;
      }
      top().next = c.next_sibling();
      if (c.type() != pugi::node_element || !LocalIs(c.name(), "Private")) {
        if (c.first_child()) push(c.first_child());
        continue;
      }
      const std::string_view type = Attr(c, "type");
      const char* ns;
      if (type == "IEC_60870_5_104" || type == "IEC_60870_5_101") {
        ns = NsOf(c, type);
        if (!ns) ns = "";
        top().lastNs = ns;
      } else {
        ns = top().lastNs;
      }
      for (pugi::xml_node a = c.first_child(); a; a = a.next_sibling()) {
        if (a.type() != pugi::node_element || !LocalIs(a.name(), "Address")) continue;
        if (*ns) {
          const char* colon = std::strchr(a.name(), ':');
          const char* own = NsOf(a, colon ? std::string_view(a.name(), static_cast<std::size_t>(colon - a.name()))
                                          : std::string_view());
          if (!own || std::strcmp(own, ns) != 0) continue;
        }
        const std::int32_t ioa = ReadIoa(AttrValue(a, "ioa"));
        if (ioa != 0) return ioa;
        break;
      }
    }
    return 0;
  }

  // A control model without the blanks around it: a pretty-printed Val means the same.
  std::string CtlModelText(const TEl& dai) { return Trim(OneLineText(FirstValText(dai))); }
  // The default control model of a data object type: the Val of its DA "ctlModel", read
  // once per type. A Val holding an element gives none, with a warning.
  std::vector<std::optional<std::string>> ctlDefaults;
  std::string DefaultCtlModel(std::int32_t dot) {
    if (ctlDefaults.size() != doTypes.size()) ctlDefaults.assign(doTypes.size(), std::nullopt);
    std::optional<std::string>& slot = ctlDefaults[static_cast<std::size_t>(dot)];
    if (slot) return *slot;
    slot.emplace();
    const TEl da = DAOf(dot, "ctlModel");
    if (!da || !Child(da, "Val")) return {};
    try {
      *slot = CtlModelText(da);
    } catch (const Error&) {
      L.Warnings.push_back("WARNING: " + where + ", data object type \"" +
                           std::string(Attr(doTypes[static_cast<std::size_t>(dot)].node, "id")) +
                           "\": its control model is left out: its Val holds no single text");
    }
    return *slot;
  }

  // The text of the first Val of a DAI: its text and CDATA nodes joined, comments and
  // processing instructions aside (as any XML reader gives the string); the error of the
  // views when it holds an element.
  std::string FirstValText(const TEl& dai) {
    TEl val = Child(dai, "Val");
    if (!val) return {};
    const pugi::xml_node t = val.node.first_child();
    if (!t) return {};
    if (t == val.node.last_child() && t.type() == pugi::node_pcdata) return t.value();
    std::string text;
    for (pugi::xml_node c = t; c; c = c.next_sibling()) {
      if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
        text += c.value();
      } else if (c.type() == pugi::node_element) {
        return TXMLNode(doc, val.node, &TXMLNode::Info).Text();  // its rule, and its error
      }
    }
    return text;
  }

  void Unreadable(const TIEDItem* ied, const std::string& addr, const TUnreadable& u) {
    L.Warnings.push_back("WARNING: " + where + ", IED \"" + ied->name() + "\": object " + addr +
                         " is left out: its IEC 60870-5 address (ioa \"" + u.text + "\") " + u.why);
  }

  // --- logical nodes of a logical device

  TLNIndex& LNsOf(const TEl& ld) {
    auto it = lnIndex.find(ld.node.internal_object());
    if (it != lnIndex.end()) return it->second;
    TLNIndex ix;
    static const std::string_view kNames[] = {"lnClass", "prefix", "inst"};
    Items(ld, "LN", [&](const TEl& ln) {
      std::string_view v[3];
      Attrs(ln.node, kNames, v);
      ix.lns.push_back(TLN{ln, v[0], v[1], v[2], false, {}, {}});
    });
    if (TEl ln0 = Child(ld, "LN0"))
      ix.ln0 = TLN{ln0, Attr(ln0.node, "lnClass"), {}, Attr(ln0.node, "inst"), false, {}, {}};
    ix.byKey.reserve(ix.lns.size());
    for (std::size_t i = 0; i < ix.lns.size(); ++i)
      ix.byKey.emplace(TLNKey{ix.lns[i].lnClass, ix.lns[i].prefix, ix.lns[i].inst}, i);
    return lnIndex.emplace(ld.node.internal_object(), std::move(ix)).first->second;
  }

  TLN* FindLN(const TEl& ld, std::string_view lnClass, std::string_view prefix, std::string_view inst) {
    TLNIndex& ix = LNsOf(ld);
    if (auto it = ix.byKey.find(TLNKey{lnClass, prefix, inst}); it != ix.byKey.end()) return &ix.lns[it->second];
    // A member may point into logical node zero.
    if (ix.ln0 && prefix.empty() && ix.ln0->lnClass == lnClass && ix.ln0->inst == inst) return &*ix.ln0;
    return nullptr;
  }

  const std::vector<TNamed>& DOIsOf(TLN& ln) {
    if (!ln.doisBuilt) {
      Items(ln.el, "DOI", [&ln](const TEl& e) {
        ln.doiByName.emplace(Attr(e.node, "name"), ln.dois.size());
        ln.dois.push_back(TNamed{Attr(e.node, "name"), e});
      });
      ln.doisBuilt = true;
    }
    return ln.dois;
  }
  TEl DOIOf(TLN& ln, std::string_view name) {
    DOIsOf(ln);
    auto it = ln.doiByName.find(name);
    return it == ln.doiByName.end() ? TEl{} : ln.dois[it->second].el;
  }

  // The templates of a member's data object, looked up once per type and name.
  const TTemplate& TemplateOf(TLN& ln, std::string_view name) {
    if (ln.lnt == -2) ln.lnt = LNodeTypeOf(ln.el.node);
    auto it = templates.find(TTemplateKey{ln.lnt, name});
    if (it != templates.end()) return it->second;
    TTemplate t;
    if (ln.lnt >= 0)
      if (const TEl doEl = DOOf(ln.lnt, name)) t.dot = DOTypeOf(doEl.node);
    if (t.dot >= 0) {
      t.ctlModel = DefaultCtlModel(t.dot);
      // A status value: counters, double points and step positions by their templates.
      TEl stVal = DAOf(t.dot, "stVal");
      TEl value = stVal ? stVal : DAOf(t.dot, "actVal");
      if (value && BType(value) == "INT32") {
        t.statusTyp = 2;
      } else {
        if (stVal) {
          if (BType(stVal) == "BOOLEAN") t.statusSubType = 0;
          if (BType(stVal) == "Dbpos") t.statusSubType = 1;
        }
        if (TEl vw = DAOf(t.dot, "valWTr"); vw && BType(vw) == "Struct") {
          const std::int32_t dat = DATypeOf(vw.node);
          if (dat >= 0 && BType(BDAOf(dat, "posVal")) == "INT8") {
            t.statusTyp = 1;
            t.statusSubType = 1;
          }
        }
      }
    }
    return templates.emplace(TTemplateKey{ln.lnt, name}, t).first->second;
  }

  // --- dataset members

  // One dataset member at the position given.
  void Member(TIEDItem* ied, TDatasetItem* ds, pugi::xml_node f, const std::vector<TEl>& lds, std::size_t& cur,
              std::int32_t index) {
    static const std::string_view kNames[] = {"ldInst", "prefix", "lnClass", "lnInst", "doName", "daName", "fc"};
    std::string_view v[7];
    Attrs(f, kNames, v);
    const std::string_view ldInst = v[0], prefix = v[1], lnClass = v[2], lnInst = v[3], doName = v[4], daName = v[5],
                           fc = v[6];
    // The logical device, which stays the current one for the members that follow.
    const TEl* ld = nullptr;
    if (cur < lds.size() && Attr(lds[cur].node, "inst") == ldInst) {
      ld = &lds[cur];
    } else {
      for (std::size_t i = 0; i < lds.size(); ++i)
        if (Attr(lds[i].node, "inst") == ldInst) {
          ld = &lds[i];
          cur = i;
          break;
        }
      if (!ld && !lds.empty()) cur = lds.size() - 1;
    }
    const std::uint8_t typ = FcType(fc);
    if (typ == 100) return;  // commands are the logical nodes' own, not a dataset's
    T61850Obj* o = ied->NewObj();
    o->Setdataset(ds);
    o->Setied(ied);
    o->SetdatSetIndx(index);
    o->Setaddr(Dollars(Join({ied->name(), ldInst, "/", prefix, lnClass, lnInst, "$", fc, "$",
                             doName, daName.empty() ? "" : "$", daName})));
    o->Settyp(typ);
    if (typ == 1) o->SetsubType(1);
    auto done = [&] { ds->objList().push_back(o); };
    if (!ld) return done();
    TLN* ln = FindLN(*ld, lnClass, prefix, lnInst);
    if (!ln) return done();
    // The data object's name, and the part after it when the name is dotted.
    const std::size_t dot1 = doName.find('.');
    const std::string_view name0 = doName.substr(0, dot1);
    const bool dotted = dot1 != std::string_view::npos;
    const std::string_view name1 = dotted ? doName.substr(dot1 + 1, doName.find('.', dot1 + 1) - dot1 - 1) : "";
    if (name0.empty()) return done();
    const TEl doi = DOIOf(*ln, name0);
    try {
      if (doi) {
        o->Setdesc(OneLineText(Attr(doi.node, "desc")));
        // The instances the member reads, each the first of its name, in one pass.
        TEl sdi, ctl, dais[3];
        static const std::string_view kStatus[] = {"stVal", "general", "dirGeneral"};
        for (pugi::xml_node c = doi.node.first_child(); c; c = c.next_sibling()) {
          const bool isDai = IsNamed(c, "DAI");
          if (!isDai && !(dotted && !sdi && IsNamed(c, "SDI"))) continue;
          if (!InNs(c, doi)) continue;
          const std::string_view name = Attr(c, "name");
          if (!isDai) {
            if (name == name1) sdi = TEl{c, ChildNs(c, doi)};
            continue;
          }
          if (!ctl && name == "ctlModel") ctl = TEl{c, ChildNs(c, doi)};
          for (std::size_t k = 0; k < 3; ++k)
            if (!dais[k] && name == kStatus[k]) dais[k] = TEl{c, ChildNs(c, doi)};
        }
        if (sdi) {
          o->SetIECaddr(IoaOf(sdi.node));
        } else {
          for (const TEl& dai : dais)
            if (dai) {
              o->SetIECaddr(IoaOf(dai.node));
              break;
            }
        }
        if (ctl && Child(ctl, "Val")) o->SetctlModel(CtlModelText(ctl));
      }
    } catch (const TUnreadable& u) {
      Unreadable(ied, o->addr(), u);
      ied->DiscardNewObj(o);
      return;
    }
    const TTemplate& tpl = TemplateOf(*ln, name0);
    const std::int32_t dot = tpl.dot;
    if (dot < 0) return done();
    if (o->ctlModel().empty()) o->SetctlModel(tpl.ctlModel);
    if (typ == 1) {
      if (dotted) return done();
      // A measured value reported whole stands for each of its sub-data objects, each with
      // the address of its own sub-data instance. The first keeps the member's position, the
      // others take their position in the type (1, 2, ...): the device reads them so.
      // (The member's object is the first; left out, it is gone: its texts are kept here.)
      const std::string memberAddr = o->addr(), desc = o->desc();
      const std::vector<TEl>& sdos = DOTypeLists(dot).b;
      if (sdos.empty()) return done();
      // The sub-data instances by name, the first of each, looked up once per object.
      std::unordered_map<std::string_view, TEl> sdis;
      if (doi)
        for (pugi::xml_node c = doi.node.first_child(); c; c = c.next_sibling())
          if (IsNamed(c, "SDI") && InNs(c, doi)) sdis.emplace(Attr(c, "name"), TEl{c, ChildNs(c, doi)});
      for (std::size_t i = 0; i < sdos.size(); ++i) {
        const std::string_view sdoName = Attr(sdos[i].node, "name");
        const std::string addr = memberAddr + "$" + Dollars(std::string(sdoName));
        T61850Obj* s = o;
        if (i > 0) {
          s = ied->NewObj();
          s->Setdesc(desc);
          s->Setdataset(ds);
          s->Setied(ied);
          s->SetdatSetIndx(static_cast<std::int32_t>(std::min<std::size_t>(i, INT32_MAX)));
          s->Settyp(typ);
          s->SetsubType(1);
        }
        s->Setaddr(addr);
        if (auto it = sdis.find(sdoName); it != sdis.end()) {
          try {
            s->SetIECaddr(IoaOf(it->second.node));
          } catch (const TUnreadable& u) {
            Unreadable(ied, addr, u);
            ied->DiscardNewObj(s);  // the latest made: the objects before it are in the list
            continue;
          }
        }
        ds->objList().push_back(s);
      }
      return;
    }
    if (typ == 0) {
      if (tpl.statusTyp >= 0) o->Settyp(static_cast<std::uint8_t>(tpl.statusTyp));
      if (tpl.statusSubType >= 0) o->SetsubType(static_cast<std::uint16_t>(tpl.statusSubType));
    }
    done();
  }

  // --- commands and setpoints

  const std::vector<TControl>& ControlsOf(std::int32_t lnt) {
    auto& slot = controls[static_cast<std::size_t>(lnt)];
    if (slot) return *slot;
    std::vector<TControl> out;
    for (const TEl& doEl : DOsOf(lnt)) {
      const std::int32_t dot = DOTypeOf(doEl.node);
      if (dot < 0) continue;
      const std::string_view doName = Attr(doEl.node, "name"), cdc = Attr(doTypes[static_cast<std::size_t>(dot)].node, "cdc");
      TControl c;
      c.doName = doName;
      c.ctlModel = DefaultCtlModel(dot);
      if (TEl oper = DAOf(dot, "Oper")) {
        const bool bsc = cdc == "BSC";
        bool binary = true, integer = false;
        const std::int32_t dat = DATypeOf(oper.node);
        if (dat >= 0)
          if (TEl ctlVal = BDAOf(dat, "ctlVal")) {
            binary = bsc || BType(ctlVal) == "BOOLEAN";
            integer = BType(ctlVal) == "INT32" || BType(ctlVal) == "INT8";
          }
        const std::string_view fc = Attr(oper.node, "fc");
        c.suffix = Dollars(Join({"$", fc, "$", doName}));
        if (binary) {
          c.typ = FcType(fc);
          c.subTypeDown = (bsc || cdc == "DPC") ? 1 : 0;
          if (DAOf(dot, "SBOw") || DAOf(dot, "SBO")) c.subTypeDown |= 2;
          c.withIoa = true;
        } else if (integer) {
          c.typ = 101;
          c.subTypeDown = 4;
          c.subType = 2;
          c.withIoa = true;
        } else {
          continue;
        }
      } else if (TEl setVal = DAOf(dot, "setVal")) {
        if (Attr(setVal.node, "fc") != "SP") continue;
        c.typ = 101;
        c.subTypeDown = 4;
        c.subType = 2;
        c.suffix = Dollars(Join({"$SP$", doName, "$", Attr(setVal.node, "name")}));
      } else if (TEl setMag = DAOf(dot, "setMag")) {
        bool numeric = false;
        const std::int32_t dat = DATypeOf(setMag.node);
        TEl i;
        if (dat >= 0) {
          if (TEl f = BDAOf(dat, "f")) numeric = BType(f) == "FLOAT32";
          i = BDAOf(dat, "i");
          if (i) numeric = BType(i) == "INT32";
        }
        if (!numeric) continue;
        c.typ = 101;
        c.subTypeDown = 4;
        c.subType = 2;
        c.suffix = Dollars(Join({"$", Attr(setMag.node, "fc"), "$", doName, "$", Attr(setMag.node, "name"), "$",
                                 i ? "i" : "f"}));
      } else {
        continue;
      }
      out.push_back(std::move(c));
    }
    slot = std::move(out);
    return *slot;
  }

  void Controls(TIEDItem* ied, const TEl& ln, const std::vector<TEl>& dois, const std::string& path) {
    const std::int32_t lnt = LNodeTypeOf(ln.node);
    if (lnt < 0) return;
    const std::vector<TControl>& cs = ControlsOf(lnt);
    if (cs.empty()) return;
    const std::string base = Dollars(path);
    std::unordered_map<std::string_view, const TEl*> doiByName;  // the first of a name
    doiByName.reserve(dois.size());
    for (const TEl& d : dois) doiByName.emplace(Attr(d.node, "name"), &d);
    for (const TControl& c : cs) {
      T61850Obj* o = ied->NewObj();
      o->Setied(ied);
      o->Settyp(c.typ);
      o->SetsubType(c.subType);
      o->SetsubTypeDown(c.subTypeDown);
      o->Setaddr(base + c.suffix);
      if (auto found = doiByName.find(c.doName); found != doiByName.end()) {
        const TEl& doi = *found->second;
        o->Setdesc(OneLineText(Attr(doi.node, "desc")));
        if (c.withIoa)
          if (TEl oper = NamedChild(doi, "SDI", "Oper")) {
            try {
              o->SetIECaddr(IoaOf(oper.node));
            } catch (const TUnreadable& u) {
              Unreadable(ied, o->addr(), u);
              ied->DiscardNewObj(o);
              continue;
            }
          }
        // Of several "ctlModel" instances the last with a value counts.
        Items(doi, "DAI", [&](const TEl& dai) {
          if (Attr(dai.node, "name") == "ctlModel" && Child(dai, "Val")) o->SetctlModel(CtlModelText(dai));
        });
      }
      if (o->ctlModel().empty()) o->SetctlModel(c.ctlModel);
      ied->objListT().push_back(o);
    }
  }

  // --- the walk

  struct TDsOf {
    TDatasetItem* ds;
    std::size_t ln;
  };
  struct TPendingReport {
    std::vector<std::string> names;
    std::string datSet;
    std::size_t ln;
  };

  // Datasets, then commands and setpoints, then report control blocks of one logical node.
  void LogicalNode(TIEDItem* ied, const TEl& ln, const std::string& path, std::size_t lnNo, const std::vector<TEl>& lds,
                   std::size_t ldNo, std::vector<TDsOf>& ldDatasets, std::vector<TPendingReport>& reports) {
    // One pass sorts the node's children the walk reads (into buffers kept for the next node).
    std::vector<TEl>& dataSets = lnDataSets;
    std::vector<TEl>& rcs = lnReports;
    std::vector<TEl>& dois = lnDois;
    dataSets.clear();
    rcs.clear();
    dois.clear();
    for (pugi::xml_node c = ln.node.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      std::vector<TEl>* into = LocalIs(c.name(), "DOI")             ? &dois
                               : LocalIs(c.name(), "DataSet")       ? &dataSets
                               : LocalIs(c.name(), "ReportControl") ? &rcs
                                                                    : nullptr;
      if (into && InNs(c, ln)) into->push_back(TEl{c, ChildNs(c, ln)});
    }
    for (const TEl& dsEl : dataSets) {
      TDatasetItem* ds = ied->AddDataset();
      const std::string_view name = Attr(dsEl.node, "name");
      ds->Setname(OneLineText(name));
      ds->Setdesc(OneLineText(Attr(dsEl.node, "desc")));
      ds->Setaddr(OneLineText(Join({path, "$", name})));
      ldDatasets.push_back({ds, lnNo});
      std::size_t cur = ldNo;
      // Report entries are numbered by member: each keeps its own position.
      std::int32_t k = 0;
      Items(dsEl, "FCDA", [&](const TEl& fcda) {
        Member(ied, ds, fcda.node, lds, cur, k);
        if (k < INT32_MAX) ++k;
      });
    }
    Controls(ied, ln, dois, path);
    for (const TEl& rc : rcs) {
      TEl rpt = Child(rc, "RptEnabled");
      std::vector<std::string> names = ReportInstances(path, rc.node, rpt ? Attr(rpt.node, "max") : std::string_view(),
                                                       static_cast<bool>(rpt), L.Warnings, where, ied->name());
      if (names.empty()) continue;
      ied->rpcList().insert(ied->rpcList().end(), names.begin(), names.end());
      reports.push_back({std::move(names), OneLineText(Attr(rc.node, "datSet")), lnNo});
    }
  }

  void IED(TIEDItem* ied, const TEl& iedEl) {
    Items(iedEl, "AccessPoint", [&](const TEl& ap) {
      if (!ap.node.first_child()) return;
      TEl server = Child(ap, "Server");
      if (!server || !server.node.first_child()) return;
      lnIndex.clear();  // members reach only the logical devices of their own server
      const std::vector<TEl> lds = ItemList(server, "LDevice");
      for (std::size_t d = 0; d < lds.size(); ++d) {
        const TEl& ld = lds[d];
        const std::string prefix = Join({ied->name(), Attr(ld.node, "inst"), "/"});
        std::vector<TDsOf> ldDatasets;
        std::vector<TPendingReport> reports;
        std::size_t lnNo = 0;
        if (TEl ln0 = Child(ld, "LN0"))
          LogicalNode(ied, ln0, Join({prefix, Attr(ln0.node, "lnClass"), Attr(ln0.node, "inst")}), lnNo, lds, d,
                      ldDatasets, reports);
        static const std::string_view kNames[] = {"prefix", "lnClass", "inst"};
        Items(ld, "LN", [&](const TEl& ln) {
          ++lnNo;
          std::string_view v[3];
          Attrs(ln.node, kNames, v);
          LogicalNode(ied, ln, Join({prefix, v[0], v[1], v[2]}), lnNo, lds, d, ldDatasets, reports);
        });
        // A report control block sends a dataset of its own logical device: the one of its
        // logical node, else the first of that name in the device.
        std::unordered_map<std::string_view, TDatasetItem*> firstOfName;
        std::unordered_map<std::string, TDatasetItem*> ofNode;  // logical node and name
        auto nodeKey = [](std::size_t ln, std::string_view name) { return Join({std::to_string(ln), "/", name}); };
        for (const TDsOf& x : ldDatasets) {
          firstOfName.emplace(x.ds->name(), x.ds);
          ofNode.emplace(nodeKey(x.ln, x.ds->name()), x.ds);
        }
        for (TPendingReport& r : reports) {
          TDatasetItem* target = nullptr;
          if (auto it = ofNode.find(nodeKey(r.ln, r.datSet)); it != ofNode.end()) {
            target = it->second;
          } else if (auto first = firstOfName.find(r.datSet); first != firstOfName.end()) {
            target = first->second;
          }
          if (target) {
            auto& list = target->rpcList();
            if (list.empty()) {
              list = std::move(r.names);
            } else {
              list.insert(list.end(), r.names.begin(), r.names.end());
            }
          }
        }
      }
    });
  }

  void Addresses(const TEl& com) {
    Items(com, "SubNetwork", [&](const TEl& sub) {
      Items(sub, "ConnectedAP", [&](const TEl& cap) {
        TIEDItem* ied = data.GetIED(OneLineText(Attr(cap.node, "iedName")));
        if (!ied) return;
        TEl address = Child(cap, "Address");
        if (!address) return;
        Items(address, "P", [&](const TEl& p) {
          const std::string_view type = Attr(p.node, "type");
          pugi::xml_node t = p.node.first_child();
          std::string text = !t ? std::string()
                             : (t == p.node.last_child() && t.type() == pugi::node_pcdata)
                                 ? std::string(t.value())
                                 : TXMLNode(doc, p.node, &TXMLNode::Info).Text();
          if (type == "IP") {
            ied->Setip(std::move(text));
          } else if (type == "OSI-TSEL") {
            ied->SetosiTsel(std::move(text));
            ied->FosiTselSupplied = true;
          } else if (type == "OSI-SSEL") {
            ied->SetosiSsel(std::move(text));
            ied->FosiSselSupplied = true;
          } else if (type == "OSI-PSEL") {
            ied->SetosiPsel(std::move(text));
            ied->FosiPselSupplied = true;
          } else if (type == "OSI-AP-Title") {
            ied->SetosiApTitle(std::move(text));
            ied->FosiApTitleSupplied = true;
          } else if (type == "OSI-AP-Invoke") {
            ied->SetosiApInvoke(std::move(text));
            ied->FosiApInvokeSupplied = true;
          } else if (type == "OSI-AE-Qualifier") {
            ied->SetosiAeQualifier(std::move(text));
            ied->FosiAeQualifierSupplied = true;
          } else if (type == "OSI-AE-Invoke") {
            ied->SetosiAeInvoke(std::move(text));
            ied->FosiAeInvokeSupplied = true;
          }
        });
      });
    });
  }
};

T61850SCL_DXML::T61850SCL_DXML() = default;
T61850SCL_DXML::~T61850SCL_DXML() { DropBuffer(); }

void T61850SCL_DXML::DropBuffer() {
  // The check reads the bytes: they stay until it has ended.
  if (FBufferCheck.valid()) FBufferCheck.wait();
  FBufferCheck = {};
  FBufferParsed.reset();
  FBuffer = TFileBuffer();
  FBufferPath.clear();
}

void T61850SCL_DXML::InitData(const std::string& FileName, T61850Data& data) {
  const std::string full = std::filesystem::absolute(std::filesystem::path(FileName)).lexically_normal().string();
  std::string md5;
  TFileIdentity id;
  const bool exists = FileIdentityOf(full, id);
  if (exists && FBuffer.data && FBufferPath == full && FBuffer.id == id) {
    md5 = FBufferMD5;
  } else {
    // Bytes of another file, or of this one before it changed, are of no use.
    DropBuffer();
    if (exists) md5 = KnownFileMD5(full, id);
  }
  if (md5.empty()) {
    FBuffer = ReadFileBuffer(full, Limits.MaxFileBytes);
    FBufferPath = full;
    // A parse usually follows the digest: its check runs meanwhile, on the bytes as read.
    const std::string_view bytes(FBuffer.data, FBuffer.size);
    const std::int32_t depth = Limits.MaxDepth;
    FBufferCheck = std::async(std::launch::async, [bytes, depth] { return CheckXMLWellFormed(bytes, depth); });
    // The digest is made meanwhile too (here, at the wait, where no thread can be had).
    auto digest = std::async(std::launch::async | std::launch::deferred, [bytes] { return BytesMD5Hex(bytes); });
    FBufferParsed = TXMLDocument::PreParse(bytes, true);
    FBufferMD5 = digest.get();
    RememberFileMD5(full, FBuffer.id, FBufferMD5);
    md5 = FBufferMD5;
  }
  data.SetFileName(full);
  data.Setmd5sum(md5);
  data.SetparserVer(currentParserVersion);
  data.SetdigestChecked(true);
}

void T61850SCL_DXML::Load(const std::string& FileName, T61850Data& data) {
  Warnings.clear();
  InitData(FileName, data);
  const std::string full = data.FileName();
  TFileBuffer bytes;
  std::optional<TXMLCheckResult> checked;
  std::shared_ptr<TXMLDocument::TPreParsed> parsed;
  if (FBuffer.data && FBufferPath == full) {
    if (FBufferCheck.valid()) checked = FBufferCheck.get();
    parsed = std::move(FBufferParsed);
    bytes = std::move(FBuffer);
  } else {
    // The digest came from memory: it holds for these bytes when the file is unchanged.
    TFileIdentity known;
    const bool had = FileIdentityOf(full, known);
    bytes = ReadFileBuffer(full, Limits.MaxFileBytes);
    if (!had || !(known == bytes.id) || KnownFileMD5(full, bytes.id) != data.md5sum()) {
      data.Setmd5sum(BytesMD5Hex(std::string_view(bytes.data, bytes.size)));
      RememberFileMD5(full, bytes.id, data.md5sum());
    }
  }
  FBufferPath.clear();
  const bool nsOnRootOnly = NamespacesOnRootOnly(std::string_view(bytes.data, bytes.size));
  TXMLDocOptions options;
  options.BlankTextOnlyAlone = true;
  const std::size_t size = bytes.size;
  TXMLSCL scl;
  if (parsed && checked) {
    bytes = TFileBuffer();  // the parse holds a copy
    scl = LoadSCLPreParsed(*parsed, "File \"" + full + "\"", Limits, options, *checked);
    parsed.reset();
  } else {
    scl = LoadSCLOwnedBuffer(bytes.Release(), size, "File \"" + full + "\"", Limits, options,
                             checked ? &*checked : nullptr);
  }

  // Absent or empty values read as false, 0 or empty text for the length of the load.
  std::shared_ptr<TXMLDocument> doc = scl.OwnerDocument();
  struct TStrictNull {
    std::shared_ptr<TXMLDocument> doc;
    bool was;
    ~TStrictNull() { doc->SetStrictNull(was); }
  } strict{doc, doc->StrictNull()};
  doc->SetStrictNull(false);

  TWalk w(*this, data);
  w.doc = doc;
  w.root = scl.Node();
  w.nsOnRootOnly = nsOnRootOnly;
  w.where = "File \"" + full + "\"";
  data.Setversion(scl.Header().version());
  xml_COM = scl.Communication();
  xml_DTT = scl.DataTypeTemplates();
  const TEl root{scl.Node(), w.Intern(scl.NamespaceURI())};
  w.BuildTypeIndexes(TEl{xml_DTT.Node(), w.ChildNs(xml_DTT.Node(), root)});
  data.clearLists();
  TXMLTIEDList ieds = scl.IED();
  for (std::int32_t i = 0; i < ieds.Count(); ++i) {
    TXMLTIED view = ieds.Items(i);
    TIEDItem* ied = data.AddIED();
    ied->Setname(OneLineText(Attr(view.Node(), "name")));
    ied->Setdesc(OneLineText(Attr(view.Node(), "desc")));
    const TEl iedEl{view.Node(), w.ChildNs(view.Node(), root)};
    // The markup of the two service settings; absent elements are created empty (through
    // the views, as their rule says), so the markup is never empty text.
    const TEl servicesEl = w.Child(iedEl, "Services");
    const TEl report = servicesEl ? w.Child(servicesEl, "ReportSettings") : TEl{};
    const TEl dyn = servicesEl ? w.Child(servicesEl, "DynDataSet") : TEl{};
    if (report && dyn) {
      ied->SetreportSettingsXml(TXMLNode(doc, report.node, &TXMLTReportSettings::Info).XML());
      ied->SetdynDataSetXml(TXMLNode(doc, dyn.node, &TXMLTServiceWithMaxAndMaxAttributes::Info).XML());
    } else {
      TXMLTServices services = view.Services();
      ied->SetreportSettingsXml(services.ReportSettings().XML());
      ied->SetdynDataSetXml(services.DynDataSet().XML());
    }
    w.IED(ied, iedEl);
  }
  data.updateLists();
  w.Addresses(TEl{xml_COM.Node(), w.ChildNs(xml_COM.Node(), root)});
}

}  // namespace gw
