/*
 * Holds a log4j XML configuration as a pugixml tree and turns capture and port-logging records
 * into appenders and loggers, and back. Setxml parses the text and IndexNodes records the
 * appenders, loggers and root as node handles; Add checks a record and passes it to the function
 * for its type, and GetText writes the tree out. The handles point into FDoc, so code that adds or
 * removes an indexed element must keep its map and list in step with the tree. FRefs is built on
 * demand, and FRefsIndexed must go back to false when loggers or their references change.
 */
#include "setup_log_conf_xml.h"

#include <algorithm>
#include <sstream>

#include "gw_text.h"
#include "setup_LinuxConf_DelimitedText.h"
#include "setup_fileFunctions.h"

namespace gw {

namespace {

const char* const kLogFolder = "/var/local/vanko/log/";
const char* const kPcapFileClass = "org.apache.log4j.rolling.PcapRollingFileAppender";
const char* const kPcapSocketClass = "org.apache.log4j.net.PcapSocketAppender";
const char* const kRollingClass = "org.apache.log4j.rolling.RollingFileAppender";
const char* const kKalvexRollingClass = "org.apache.log4j.rolling.KalvexRollingFileAppender";
const char* const kFixedWindowClass = "org.apache.log4j.rolling.FixedWindowRollingPolicy";
const char* const kSizeTriggerClass = "org.apache.log4j.SizeBasedTriggeringPolicy";
const char* const kPatternLayoutClass = "org.apache.log4j.PatternLayout";
const char* const kLog4jNamespace = "http://jakarta.apache.org/log4j/";
const char* const kBareDeclaration = "<?xml version=\"1.0\"?>";
const char* const kUTF8Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
constexpr int kMaxDepth = 200;

// Text that is no number gives -1, the same value Init gives prt_id for no port.
std::int32_t IdOrMinus1(const std::string& s) { return StrToIntDef(s, -1); }

// Why a value cannot stand in the document as the same text (an attribute value stops
// at a NUL; XML holds no other control character but tab and line breaks, and no
// U+FFFE, U+FFFF or bytes that are not UTF-8); empty when it can.
std::string XMLTextRefusal(const std::string& v) {
  // The cast matters where char is signed: the bytes of a UTF-8 character, 0x80 and above, would
  // be negative and count as control characters.
  for (char c : v)
    if (static_cast<unsigned char>(c) < ' ' && c != '\t' && c != '\n' && c != '\r') return "holds a control character";
  // These two sequences encode U+FFFE and U+FFFF. They are well-formed as byte patterns, so they
  // are searched for apart from the UTF-8 check.
  if (!IsValidUtf8(v) || v.find("\xEF\xBF\xBE") != std::string::npos || v.find("\xEF\xBF\xBF") != std::string::npos)
    return "holds bytes that are no character XML can hold";
  return {};
}

void CheckXMLText(const char* what, const std::string& v) {
  if (const std::string why = XMLTextRefusal(v); !why.empty())
    throw ELogConfXMLError(std::string("The logging ") + what + " \"" + v + "\" " + why + "; nothing was added");
}

// A missing attribute or a null node gives an empty string, as pugixml's null handles do. Code
// that must tell a missing attribute from an empty one tests e.attribute(name) itself.
std::string Attr(pugi::xml_node e, const char* name) { return e.attribute(name).value(); }

void SetAttr(pugi::xml_node e, const char* name, const std::string& value) {
  pugi::xml_attribute a = e.attribute(name);
  if (!a) a = e.append_attribute(name);
  a.set_value(value.c_str());
}

pugi::xml_node GetOrAddChild(pugi::xml_node parent, const char* name) {
  pugi::xml_node c = parent.child(name);
  return c ? c : parent.append_child(name);
}

// A logger's level is <level>, after its params and before its appender-refs (log4j's DTD
// allows no <priority> there); an old <priority> becomes it.
pugi::xml_node LoggerLevel(pugi::xml_node l) {
  pugi::xml_node v = l.child("level");
  for (pugi::xml_node p = l.child("priority"); p;) {
    // The next sibling is taken before p may be removed, since remove_child destroys the node p
    // stands for. The first <priority> is renamed when there is no <level>, so its value is kept;
    // otherwise it is dropped in favour of the <level>.
    const pugi::xml_node next = p.next_sibling("priority");
    if (!v) {
      p.set_name("level");
      v = p;
    } else {
      l.remove_child(p);
    }
    p = next;
  }
  // A level made here has no value yet; PCAP_OFF and SetLogger set it on the node returned.
  if (!v) v = l.append_child("level");
  pugi::xml_node lastParam;
  for (pugi::xml_node p = l.child("param"); p; p = p.next_sibling("param")) lastParam = p;
  if (lastParam)
    l.insert_move_after(v, lastParam);
  else
    l.prepend_move(v);
  for (pugi::xml_node extra = v.next_sibling("level"); extra;) {
    const pugi::xml_node next = extra.next_sibling("level");
    l.remove_child(extra);
    extra = next;
  }
  return v;
}

// The first param whose name matches in any letter case is taken; a null node means there is none.
pugi::xml_node FindParam(pugi::xml_node e, const std::string& name) {
  for (pugi::xml_node p = e.child("param"); p; p = p.next_sibling("param"))
    if (SameText(Attr(p, "name"), name)) return p;
  return {};
}

// The default stands in for a missing param or a param without a value attribute, while an empty
// value is returned as it is. A null e works too: ReadLogConf passes e.child("rollingPolicy")
// without testing it, and a null node has no params.
std::string ParamValue(pugi::xml_node e, const std::string& name, const std::string& def) {
  pugi::xml_node p = FindParam(e, name);
  return p && p.attribute("value") ? std::string(Attr(p, "value")) : def;
}

// With onlyDefault a value already in the document wins and the given one is written just where
// none exists; otherwise the value is replaced in place.
void SetParam(pugi::xml_node e, const std::string& name, const std::string& value, bool onlyDefault = false) {
  pugi::xml_node p = FindParam(e, name);
  if (!p) {
    p = e.append_child("param");
    p.append_attribute("name").set_value(name.c_str());
  } else if (onlyDefault && p.attribute("value")) {
    return;
  }
  SetAttr(p, "value", value);
}

// An existing child keeps its params and gets the new class, so params this code does not write
// survive.
pugi::xml_node SetClassChild(pugi::xml_node e, const char* name, const char* cls) {
  pugi::xml_node c = GetOrAddChild(e, name);
  SetAttr(c, "class", cls);
  return c;
}

// "_"-separated "<kind>_prt_<port>" names of the capture appenders.
void ParseAppenderName(const std::string& name, TLogType& kind, std::int32_t& prt) {
  // "pcapFile_prt_3" gives lt_pcap_file and 3. "Logging1" has one part and gives lt_ports and -1.
  // A name with another first word, such as "x_prt_3", stays lt_ports although prt becomes 3.
  const TStrings parts = SplitDelimitedList(name, '_');
  kind = lt_ports;
  prt = -1;
  if (parts.size() != 3 || parts[1] != "prt") return;
  prt = IdOrMinus1(parts[2]);
  if (parts[0] == "pcapFile")
    kind = lt_pcap_file;
  else if (parts[0] == "pcapSocket")
    kind = lt_pcap_socket;
}

// Character data of type CDATA does not count as indentation, even when it is blank.
bool IsWhitespaceText(pugi::xml_node n) {
  if (n.type() != pugi::node_pcdata) return false;
  for (const char* p = n.value(); *p; ++p)
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
  return true;
}

// Indentation text between elements, dropped before the document is indented anew.
void RemoveIndentText(pugi::xml_node root) {
  std::vector<pugi::xml_node> stack{root};
  while (!stack.empty()) {
    pugi::xml_node n = stack.back();
    stack.pop_back();
    // Blank text goes only where an element or comment stands beside it. In <a> </a> the blank is
    // the element's content and stays.
    bool hasElement = false;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element || c.type() == pugi::node_comment) hasElement = true;
    for (pugi::xml_node c = n.first_child(); c;) {
      pugi::xml_node next = c.next_sibling();
      if (hasElement && IsWhitespaceText(c))
        n.remove_child(c);
      else if (c.type() == pugi::node_element)
        stack.push_back(c);
      c = next;
    }
  }
}

// A comment may not hold "--" nor end in "-": such dashes are written "&#45;", and "&"
// as "&amp;", so that MarkerText gives the text back. Its carriage returns are written as
// the line feeds a reader of the document gets for them, so that it reads back as written.
std::string CommentText(const std::string& s) {
  // "\r\n" goes first so that a pair gives one line feed, not two. "&" must be escaped before the
  // dashes, because their replacement holds an "&" itself: the other way round "--" would end as
  // "&amp;#45;&amp;#45;" and not read back as dashes.
  std::string r = StringReplaceAll(StringReplaceAll(StringReplaceAll(s, "\r\n", "\n"), "\r", "\n"), "&", "&amp;");
  r = StringReplaceAll(r, "--", "&#45;&#45;");
  // An odd run leaves one dash over: "a---" becomes "a&#45;&#45;-" above, and its last dash is
  // replaced here.
  if (!r.empty() && r.back() == '-') r.replace(r.size() - 1, 1, "&#45;");
  return r;
}

// The text a marker comment was written from.
std::string MarkerText(const char* comment) {
  const std::string c = Trim(comment);
  std::string r;
  // One pass from left to right, and decoded characters are not looked at again. So "&amp;#45;"
  // gives the text "&#45;" and not a dash, which undoes CommentText exactly.
  for (std::size_t i = 0; i < c.size();) {
    if (c.compare(i, 5, "&#45;") == 0) {
      r += '-';
      i += 5;
    } else if (c.compare(i, 5, "&amp;") == 0) {
      r += '&';
      i += 5;
    } else {
      r += c[i++];
    }
  }
  return r;
}

bool IsZXTComment(pugi::xml_node n) {
  return n.type() == pugi::node_comment && Trim(n.value()).rfind("ZXT;", 0) == 0;
}

// Where log4j 1.2's DTD puts a child of the configuration: renderer, throwableRenderer,
// appender, plugin, category or logger, root, categoryFactory or loggerFactory. Other
// elements, which log4j does not know, go last.
int ConfigurationRank(pugi::xml_node e) {
  static const char* const order[][2] = {{"renderer", nullptr},      {"throwableRenderer", nullptr},
                                         {"appender", nullptr},      {"plugin", nullptr},
                                         {"category", "logger"},     {"root", nullptr},
                                         {"categoryFactory", "loggerFactory"}};
  const std::string n = e.name();
  // The row number is the rank, 0 to 6, and 7 stands for unknown names. SortNodes uses the result
  // as an index into an array of 8, so a new row means changing this bound, the final return and
  // that array together.
  for (int i = 0; i < 7; ++i)
    if (n == order[i][0] || (order[i][1] && n == order[i][1])) return i;
  return 7;
}

// A log file name becomes a file parameter below the log folder and a file name
// pattern, where log4j expands "%"; a capture appender's form would replace that one.
std::string LogFileNameRefusal(const std::string& n) {
  // Each text returned completes the sentence that Add throws: the log file name, then the reason,
  // then "nothing was added".
  if (Trim(n).empty()) return "is empty";
  if (n.find('/') != std::string::npos) return "holds \"/\"";
  if (n.find("..") != std::string::npos) return "holds \"..\"";
  if (n.find('%') != std::string::npos) return "holds \"%\", which log4j expands in the file names";
  if (n.rfind("pcapFile_prt_", 0) == 0 || n.rfind("pcapSocket_prt_", 0) == 0)
    return "has the form of a packet capture's name";
  return {};
}

}  // namespace

// ---- the selection record ----

void TLogConf::Init(TLogType typ) {
  // The fields are cleared before the defaults are set, so a record used again keeps nothing of
  // its former type. For lt_off and lt_none they stay blank and prt_id stays -1.
  prt_id = -1;
  prt_comment.clear();
  rHost.clear();
  rPort.clear();
  aName.clear();
  PortComments.clear();
  Iterations.clear();
  MaxSize.clear();
  Mode.clear();
  switch (typ) {
    case lt_pcap_file:
      Iterations = "10";
      MaxSize = "1MB";
      Mode = "TRACE";
      break;
    case lt_pcap_socket:
      rHost = "127.0.0.1";
      rPort = "47500";
      Mode = "INFO";
      break;
    case lt_ports:
      aName = "Logging1";
      Iterations = "1";
      MaxSize = "1MB";
      Mode = "INFO";
      break;
    default:
      break;
  }
  t = typ;
}

void TLogConf::From(const std::string& st) {
  Init(lt_none);
  TStrings f = SplitDelimitedList(st, ';');
  if (!f.empty() && f[0] == "ZXT") f.erase(f.begin());
  if (f.empty()) return;
  const std::string k = UpperCase(f[0]);
  // A field that is present but empty still replaces the default with empty text.
  auto field = [&](std::size_t i, std::string& out) {
    if (i < f.size()) out = f[i];
  };
  if (k == "OFF") {
    Init(lt_off);
    if (f.size() > 1) prt_id = IdOrMinus1(f[1]);
  } else if (k == "PCAPF") {
    Init(lt_pcap_file);
    if (f.size() > 1) prt_id = IdOrMinus1(f[1]);
    field(2, prt_comment);
  } else if (k == "PCAPS") {
    Init(lt_pcap_socket);
    if (f.size() > 1) prt_id = IdOrMinus1(f[1]);
    field(2, prt_comment);
    field(3, rHost);
    field(4, rPort);
  } else if (k == "PORTS") {
    Init(lt_ports);
    field(1, aName);
    field(2, Iterations);
    field(3, MaxSize);
    field(4, Mode);
    for (std::size_t i = 5; i < f.size(); ++i) PortComments += f[i] + "\n";
  } else {
    aName = st;
  }
}

TStrings TLogConf::PortCommentLines() const { return SplitLines(PortComments); }

// The order of the fields must match the indexes From reads. Captures do not store Mode here, so a
// capture file's record read back from this text has Mode "TRACE" from Init, whatever it had
// before.
std::string TLogConf::toStr() const {
  TStrings f;
  switch (t) {
    case lt_off:
      f = {"OFF", std::to_string(prt_id)};
      break;
    case lt_pcap_file:
      f = {"PCAPF", std::to_string(prt_id), prt_comment};
      break;
    case lt_pcap_socket:
      f = {"PCAPS", std::to_string(prt_id), prt_comment, rHost, rPort};
      break;
    case lt_ports:
      f = {"PORTS", aName, Iterations, MaxSize, Mode};
      for (const std::string& l : PortCommentLines()) f.push_back(l);
      break;
    default:
      return "NONE";
  }
  return DelimitedListText(f, ';');
}

// ---- the document ----

TLogConfXML::TLogConfXML(bool aComments, bool aLegacy) : FLegacy(aLegacy), FComments(aComments) {}

TLogConfXML::~TLogConfXML() = default;

// Forgets the handles without touching the tree, so it has to run before FDoc is replaced or
// dropped. FAddAppenderNames and FClearedClasses are not cleared and outlive a new Setxml.
void TLogConfXML::ClearIndex() {
  FAppenderD.clear();
  FAppenderL.clear();
  FLoggerD.clear();
  FLoggerL.clear();
  FRootL.clear();
  FRoot = pugi::xml_node();
  FMain = pugi::xml_node();
  FRefs.clear();
  FRefsIndexed = false;
}

// The text is parsed into a document of its own, which becomes FDoc once the checks pass. After a
// throw the object holds no document and an empty index, not the former configuration. Blank text
// is accepted and gives an empty document without FMain.
void TLogConfXML::Setxml(const std::string& text) {
  ClearIndex();
  auto doc = std::make_unique<pugi::xml_document>();
  if (!Trim(text).empty()) {
    std::string err;
    if (!LoadXMLWithErrorText(text, err)) {
      FDoc.reset();
      throw ELogConfXMLError("The logging configuration is not well-formed XML: " + err);
    }
    // pugixml's default flags drop blank text, comments, processing instructions, the doctype and
    // the declaration. They are asked for here so that GetText can write them back; the markers
    // IsZXTComment looks for are comments too.
    const unsigned flags = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype |
                           pugi::parse_declaration;
    const pugi::xml_parse_result r = doc->load_buffer(text.data(), text.size(), flags, pugi::encoding_utf8);
    if (!r) {
      FDoc.reset();
      throw ELogConfXMLError(std::string("The logging configuration is not well-formed XML: ") + r.description());
    }
    // Written indented, a deep text grows with the square of its depth (a few kilobytes
    // nested twenty thousand deep make 800 MB); a logging configuration is a few deep.
    struct DepthWalker : pugi::xml_tree_walker {
      // pugixml gives the root element depth 0, so nodes at depths 0 to 199 pass and a node at
      // depth 200 stops the walk, text and comments included.
      bool for_each(pugi::xml_node&) override { return depth() < kMaxDepth; }
    } walker;
    if (!doc->traverse(walker)) {
      FDoc.reset();
      throw ELogConfXMLError("The logging configuration is nested deeper than " + std::to_string(kMaxDepth) +
                             " elements");
    }
    // The text is held and written as UTF-8, whatever it declared.
    for (pugi::xml_node n = doc->first_child(); n; n = n.next_sibling())
      if (n.type() == pugi::node_declaration && n.attribute("encoding")) n.attribute("encoding").set_value("UTF-8");
  }
  FDoc = std::move(doc);
  IndexNodes();
}

// Only direct children of the configuration element are indexed, and appenders and loggers only
// when they have a name attribute. While the loop runs, a later element of the same name replaces
// the earlier one in the map, but both stand in the list; ClearRepeats relies on this difference.
void TLogConfXML::IndexNodes() {
  ClearIndex();
  if (!FDoc) return;
  FMain = FDoc->child("log4j:configuration");
  if (!FMain) FMain = FDoc->child("configuration");
  if (!FMain) return;
  for (pugi::xml_node c = FMain.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const std::string n = c.name();
    if (n == "appender" && c.attribute("name")) {
      FAppenderD[Attr(c, "name")] = c;
      FAppenderL.push_back(c);
    } else if (n == "logger" && c.attribute("name")) {
      FLoggerD[Attr(c, "name")] = c;
      FLoggerL.push_back(c);
    } else if (n == "root") {
      FRoot = c;
      FRootL.push_back(c);
    }
  }
  ClearRepeats();
}

void TLogConfXML::ClearRepeats() {
  auto dropRepeats = [&](std::map<std::string, pugi::xml_node>& d, std::vector<pugi::xml_node>& l) {
    std::vector<pugi::xml_node> kept;
    for (pugi::xml_node e : l) {
      // The map holds the last element of each name, so of two appenders "A" the first is removed
      // from the tree and the second is kept. Indexing a document can therefore change it.
      if (d[Attr(e, "name")] == e)
        kept.push_back(e);
      else
        e.parent().remove_child(e);
    }
    l = std::move(kept);
  };
  dropRepeats(FAppenderD, FAppenderL);
  dropRepeats(FLoggerD, FLoggerL);
  FRefsIndexed = false;
  if (FRoot) {
    for (pugi::xml_node r : FRootL)
      if (r != FRoot) r.parent().remove_child(r);
    FRootL = {FRoot};
  }
}

// The option bits combine: 1 indents the text, 2 puts the elements in the DTD's order, 4 adds the
// encoding to a bare declaration. So 5 gives indented text with the UTF-8 declaration and leaves
// the order alone.
std::string TLogConfXML::GetText(int options) const {
  if (!FDoc || !FDoc->document_element()) return {};
  // An empty log4j root gives an empty file; any other content, also under a root that
  // is no log4j configuration, is kept.
  if (FMain && FAppenderL.empty() && FLoggerL.empty() && !FRoot) {
    bool content = false;
    for (pugi::xml_node c = FMain.first_child(); c; c = c.next_sibling())
      if (!IsWhitespaceText(c)) content = true;
    if (!content) return {};
  }
  // Although this method is const, sorting moves the nodes of the held tree, and the new order
  // stays after the call.
  if (options & 2) const_cast<TLogConfXML*>(this)->SortNodes();
  std::ostringstream out;
  if (options & 1) {
    // Indenting works on a copy, so the held document keeps its own line breaks and blanks for a
    // later raw save.
    pugi::xml_document copy;
    copy.reset(*FDoc);
    RemoveIndentText(copy);
    copy.save(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
  } else {
    // format_no_declaration just stops pugixml from adding a declaration of its own; one that is a
    // node of the tree is still written.
    FDoc->save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  }
  std::string text = out.str();
  if ((options & 4) && text.rfind(kBareDeclaration, 0) == 0)
    text.replace(0, std::char_traits<char>::length(kBareDeclaration), kUTF8Declaration);
  return text;
}

void TLogConfXML::InitDef() {
  pugi::xml_document d;
  if (FLegacy) {
    d.append_child("configuration");
  } else {
    pugi::xml_node decl = d.append_child(pugi::node_declaration);
    decl.append_attribute("version").set_value("1.0");
    decl.append_attribute("encoding").set_value("UTF-8");
    d.append_child("log4j:configuration").append_attribute("xmlns:log4j").set_value(kLog4jNamespace);
  }
  // The new document goes through text and Setxml, so that its index is built in the same way as
  // for a configuration that was read.
  std::ostringstream out;
  d.save(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
  Setxml(out.str());
}

void TLogConfXML::Add(const TLogConf& conf) {
  // Checked before anything changes: the file must read back as the text it was given.
  const std::pair<const char*, const std::string*> texts[] = {
      {"port comment", &conf.prt_comment}, {"receiver host", &conf.rHost},   {"receiver port", &conf.rPort},
      {"file name", &conf.aName},          {"port comments", &conf.PortComments}, {"file count", &conf.Iterations},
      {"file size", &conf.MaxSize},        {"level", &conf.Mode}};
  if (conf.t != lt_none)
    for (const auto& [what, v] : texts) CheckXMLText(what, *v);
  if (conf.t == lt_ports)
    if (const std::string why = LogFileNameRefusal(conf.aName); !why.empty())
      throw ELogConfXMLError("The log file name \"" + conf.aName + "\" " + why + "; nothing was added");
  // An absent or empty document gets the default configuration, even for an lt_none record, which
  // then adds nothing to it. A document with another root element is refused, so foreign XML is
  // not overwritten. The functions called below rely on FMain being set.
  if (!FMain) {
    if (FDoc && FDoc->document_element())
      throw ELogConfXMLError(std::string("The logging configuration's root element is \"") +
                             FDoc->document_element().name() +
                             "\", not a log4j configuration; nothing was added to it");
    InitDef();
  }
  switch (conf.t) {
    case lt_off:
      AddOff(conf);
      break;
    case lt_pcap_file:
      AddPcapFile(conf);
      break;
    case lt_pcap_socket:
      AddPcapSocket(conf);
      break;
    case lt_ports:
      AddPorts(conf);
      break;
    default:
      break;
  }
}

// This name is the key that ties a record to its appender in FAppenderD. lt_none uses aName, where
// From puts text it does not know; lt_off has no appender of its own and gives an empty name.
std::string TLogConfXML::AppenderNameOf(const TLogConf& conf) {
  switch (conf.t) {
    case lt_none:
    case lt_ports:
      return conf.aName;
    case lt_pcap_file:
      return "pcapFile_prt_" + std::to_string(conf.prt_id);
    case lt_pcap_socket:
      return "pcapSocket_prt_" + std::to_string(conf.prt_id);
    default:
      return {};
  }
}

bool TLogConfXML::IsOwnAppenderName(const std::string& name) const {
  // 15 and 13 are the lengths of the two prefixes, so something must follow them. Other names
  // count as own when they were added here or named to Setappenders.
  return (name.rfind("pcapSocket_prt_", 0) == 0 && name.size() > 15) ||
         (name.rfind("pcapFile_prt_", 0) == 0 && name.size() > 13) || FAddAppenderNames.count(name) != 0;
}

bool TLogConfXML::IsOwnNode(pugi::xml_node e) const {
  const std::string n = e.name();
  if (n == "appender" && IsOwnAppenderName(Attr(e, "name"))) return true;
  if (n == "logger") {
    for (pugi::xml_node r = e.child("appender-ref"); r; r = r.next_sibling("appender-ref"))
      if (r.attribute("ref")) {
        if (IsOwnAppenderName(Attr(r, "ref"))) return true;
        // The first appender-ref with a ref attribute decides here, while KindOf and ReadLogConf
        // go by the last one.
        break;
      }
  }
  for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling())
    if (IsZXTComment(c)) return true;
  return false;
}

// The reference returned points into FRefs and holds until that map is built again, so it should
// not be kept across changes to the loggers.
const std::vector<pugi::xml_node>& TLogConfXML::LoggersReferring(const std::string& appenderName) const {
  // Made once for all appenders, so that reading each of many is not a scan of all loggers.
  if (!FRefsIndexed) {
    FRefs.clear();
    for (pugi::xml_node l : FLoggerL) {
      // A logger that refers twice to the same appender is listed once; otherwise ReadLogConf
      // would add its port comment twice.
      std::set<std::string> seen;
      for (pugi::xml_node a = l.child("appender-ref"); a; a = a.next_sibling("appender-ref"))
        if (seen.insert(Attr(a, "ref")).second) FRefs[Attr(a, "ref")].push_back(l);
    }
    FRefsIndexed = true;
  }
  static const std::vector<pugi::xml_node> none;
  auto it = FRefs.find(appenderName);
  return it == FRefs.end() ? none : it->second;
}

TLogType TLogConfXML::KindOf(pugi::xml_node e) const {
  const std::string n = e.name();
  std::string name;
  if (n == "appender" && e.attribute("name")) {
    name = Attr(e, "name");
  } else if (n == "logger") {
    pugi::xml_node last;
    for (pugi::xml_node r = e.child("appender-ref"); r; r = r.next_sibling("appender-ref"))
      if (r.attribute("ref")) last = r;
    // A logger whose appender is not in the index has no kind, so ClearZXT with a given type
    // leaves it alone.
    if (!last || FAppenderD.count(Attr(last, "ref")) == 0) return lt_none;
    name = Attr(last, "ref");
  } else {
    return lt_none;
  }
  TLogType kind;
  std::int32_t prt;
  ParseAppenderName(name, kind, prt);
  return kind;
}

// A logger leads to its last appender-ref, that to the appender, and the appender gives the
// record, so the recursion ends after two steps. Values come from the params, and Init's defaults
// stay where a param is missing.
TLogConf TLogConfXML::ReadLogConf(pugi::xml_node e) const {
  TLogConf c;
  const std::string n = e.name();
  if (n == "appender" && e.attribute("name")) {
    const std::string name = Attr(e, "name");
    TLogType kind;
    std::int32_t prt;
    ParseAppenderName(name, kind, prt);
    c.Init(kind);
    if (kind == lt_pcap_file || kind == lt_pcap_socket) {
      c.prt_id = prt;
      for (pugi::xml_node l : LoggersReferring(name)) {
        const std::string ln = Attr(l, "name");
        // The port comment is kept in the logger's name: "pcap.web" gives "web". With several such
        // loggers the last one in the list wins.
        if (ln.rfind("pcap.", 0) == 0) c.prt_comment = ln.substr(5);
      }
      if (kind == lt_pcap_file) {
        // The level the capture was written with.
        c.Mode = ParamValue(e, "Threshold", c.Mode);
      } else {
        c.rHost = ParamValue(e, "RemoteHost", c.rHost);
        c.rPort = ParamValue(e, "Port", c.rPort);
      }
    } else {
      c.aName = name;
      c.Iterations = ParamValue(e.child("rollingPolicy"), "MaxIndex", c.Iterations);
      c.MaxSize = ParamValue(e.child("triggeringPolicy"), "MaxFileSize", c.MaxSize);
      for (pugi::xml_node l : LoggersReferring(name)) {
        const std::string ln = Attr(l, "name");
        if (ln.rfind("Gateway.", 0) != 0) continue;
        if (pugi::xml_node p = l.child("level") ? l.child("level") : l.child("priority")) c.Mode = Attr(p, "value");
        // 13 is the length of "Gateway." (8) and ".port" (5). "Gateway.web.port" has 16
        // characters, so 3 are taken from position 8: "web". The size test is needed because
        // "Gateway.port" has 12 characters and matches both ends by sharing the dot; 12 - 13 would
        // wrap around.
        if (ln.size() >= 13 && ln.compare(ln.size() - 5, 5, ".port") == 0)
          c.PortComments += ln.substr(8, ln.size() - 13) + "\n";
      }
    }
    return c;
  }
  if (n == "logger") {
    pugi::xml_node last;
    for (pugi::xml_node r = e.child("appender-ref"); r; r = r.next_sibling("appender-ref"))
      if (r.attribute("ref")) last = r;
    return last ? ReadLogConf(last) : c;
  }
  if (n == "appender-ref") {
    auto it = FAppenderD.find(Attr(e, "ref"));
    return it != FAppenderD.end() ? ReadLogConf(it->second) : c;
  }
  return c;
}

// Removes own elements of type t, or of every type for lt_none. KindOf looks a logger's appender
// up in FAppenderD, so if the appenders went first, their loggers would turn into lt_none and stay
// behind.
void TLogConfXML::ClearZXT(TLogType t) {
  // Each element is judged once, before any goes: a logger by the appender it refers to.
  std::vector<pugi::xml_node> loggers, appenders;
  std::vector<pugi::xml_node> keptLoggers, keptAppenders;
  for (pugi::xml_node l : FLoggerL)
    (IsOwnNode(l) && (t == lt_none || KindOf(l) == t) ? loggers : keptLoggers).push_back(l);
  for (pugi::xml_node a : FAppenderL)
    (IsOwnNode(a) && (t == lt_none || KindOf(a) == t) ? appenders : keptAppenders).push_back(a);
  for (pugi::xml_node l : loggers) {
    auto it = FLoggerD.find(Attr(l, "name"));
    if (it != FLoggerD.end() && it->second == l) FLoggerD.erase(it);
    l.parent().remove_child(l);
  }
  for (pugi::xml_node a : appenders) {
    const std::string name = Attr(a, "name");
    // An appender added again under its name keeps the class it had.
    FClearedClasses[name] = Attr(a, "class");
    FAppenderD.erase(name);
    FAddAppenderNames.erase(name);
    a.parent().remove_child(a);
  }
  FLoggerL = std::move(keptLoggers);
  FAppenderL = std::move(keptAppenders);
  FRefsIndexed = false;
}

void TLogConfXML::SortNodes() {
  if (!FMain) return;
  std::vector<pugi::xml_node> ranked[8];
  for (pugi::xml_node c = FMain.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) ranked[ConfigurationRank(c)].push_back(c);
  // In its place an element the index does not hold comes before those it holds.
  auto indexed = [&](pugi::xml_node e) {
    const std::string n = e.name();
    if (n == "root") return e == FRoot;
    const auto& d = n == "appender" ? FAppenderD : FLoggerD;
    if (n != "appender" && n != "logger") return false;
    auto it = d.find(Attr(e, "name"));
    return e.attribute("name") && it != d.end() && it->second == e;
  };
  for (auto& group : ranked) {
    // The partition is stable, so elements keep their document order within each half.
    std::stable_partition(group.begin(), group.end(), [&](pugi::xml_node e) { return !indexed(e); });
    // Each element is moved to the end in turn, which leaves them in rank order. Comments and
    // blank text of the configuration element are not moved and so end up before all its elements.
    // The handles stay valid, since the nodes are moved and not copied.
    for (pugi::xml_node e : group) FMain.append_move(e);
  }
}

// log4j loggers without a level take that of the nearest parent by dotted name, so OFF on "pcap"
// silences the "pcap." loggers that have no level of their own. The capture functions call this
// and then give their own logger its level.
void TLogConfXML::PCAP_OFF() {
  pugi::xml_node l;
  if (auto it = FLoggerD.find("pcap"); it != FLoggerD.end()) {
    l = it->second;
  } else {
    l = FMain.append_child("logger");
    l.append_attribute("name").set_value("pcap");
    l.append_attribute("additivity").set_value("false");
    FLoggerD["pcap"] = l;
    FLoggerL.push_back(l);
    FRefsIndexed = false;
  }
  SetAttr(LoggerLevel(l), "value", "OFF");
}

pugi::xml_node TLogConfXML::GetOrAddAppender(const std::string& name, const std::vector<std::string>& classes) {
  if (auto it = FAppenderD.find(name); it != FAppenderD.end()) {
    const std::string cls = Attr(it->second, "class");
    // An appender of an accepted class is reused with its params. One of another class is removed
    // with all it holds and made anew, since its params belong to the other class.
    if (std::find(classes.begin(), classes.end(), cls) != classes.end()) return it->second;
    RemoveAppender(name);
  }
  std::string cls = classes.front();
  // A class remembered by ClearZXT is taken again if the caller accepts it: a port log that had
  // the second of AddPorts' two classes gets that one back, not the first.
  if (auto it = FClearedClasses.find(name);
      it != FClearedClasses.end() && std::find(classes.begin(), classes.end(), it->second) != classes.end())
    cls = it->second;
  pugi::xml_node a = FMain.append_child("appender");
  a.append_attribute("name").set_value(name.c_str());
  a.append_attribute("class").set_value(cls.c_str());
  FAppenderD[name] = a;
  FAppenderL.push_back(a);
  FAddAppenderNames.insert(name);
  return a;
}

void TLogConfXML::RemoveAppender(const std::string& name) {
  auto it = FAppenderD.find(name);
  if (it == FAppenderD.end()) return;
  // The handle is copied because erasing the map entry ends the iterator. Loggers keep their
  // appender-ref, so an appender made again under the same name is still referred to.
  pugi::xml_node a = it->second;
  FAppenderD.erase(it);
  FAddAppenderNames.erase(name);
  FAppenderL.erase(std::remove(FAppenderL.begin(), FAppenderL.end(), a), FAppenderL.end());
  a.parent().remove_child(a);
}

pugi::xml_node TLogConfXML::GetOrAddLogger(const std::string& name, const std::string& additivity) {
  if (auto it = FLoggerD.find(name); it != FLoggerD.end()) {
    // A logger with another additivity, or with none written, is removed and made anew, which
    // drops its level, references and comments.
    if (Attr(it->second, "additivity") == additivity) return it->second;
    RemoveLogger(name);
  }
  pugi::xml_node l = FMain.append_child("logger");
  l.append_attribute("name").set_value(name.c_str());
  l.append_attribute("additivity").set_value(additivity.c_str());
  FLoggerD[name] = l;
  FLoggerL.push_back(l);
  FRefsIndexed = false;
  return l;
}

void TLogConfXML::RemoveLogger(const std::string& name) {
  auto it = FLoggerD.find(name);
  if (it == FLoggerD.end()) return;
  pugi::xml_node l = it->second;
  FLoggerD.erase(it);
  FLoggerL.erase(std::remove(FLoggerL.begin(), FLoggerL.end(), l), FLoggerL.end());
  l.parent().remove_child(l);
  FRefsIndexed = false;
}

pugi::xml_node TLogConfXML::SetLogger(const std::string& name, const std::string& additivity,
                                      const std::string& level, const std::string& appenderName) {
  // The level is overwritten, so the last record added decides it. References to other appenders
  // stay, and one logger can write to several.
  pugi::xml_node l = GetOrAddLogger(name, additivity);
  SetAttr(LoggerLevel(l), "value", level);
  bool refers = false;
  for (pugi::xml_node r = l.child("appender-ref"); r; r = r.next_sibling("appender-ref"))
    if (Attr(r, "ref") == appenderName) refers = true;
  if (!refers) {
    l.append_child("appender-ref").append_attribute("ref").set_value(appenderName.c_str());
    FRefsIndexed = false;
  }
  return l;
}

void TLogConfXML::AddComment(pugi::xml_node e, const TLogConf& conf) {
  if (!FComments || FLegacy) return;
  // The marker is appended last, so that TidyComments takes it as the newest one for its appender.
  e.append_child(pugi::node_comment).set_value(CommentText("ZXT;" + conf.toStr()).c_str());
  TidyComments(e);
}

void TLogConfXML::TidyComments(pugi::xml_node e) {
  std::vector<pugi::xml_node> comments;
  for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling())
    if (IsZXTComment(c)) comments.push_back(c);
  std::set<std::string> seen;
  std::vector<pugi::xml_node> kept;
  // Going backwards keeps the newest marker of each appender. Older ones go, and so do markers
  // whose appender is no longer in FAppenderD. Inserting at the front of kept restores the
  // document order.
  for (auto it = comments.rbegin(); it != comments.rend(); ++it) {
    const std::string name = AppenderNameOf(TLogConf(MarkerText(it->value())));
    if (FAppenderD.count(name) == 0 || !seen.insert(name).second)
      e.remove_child(*it);
    else
      kept.insert(kept.begin(), *it);
  }
  // Kept comments lead the element's children in their order.
  pugi::xml_node before = e.first_child();
  // `before` is the first child not yet passed. For the children param, C1, C2 both comments go in
  // front of param, giving C1, C2, param; a comment that already stands in its place is stepped
  // over.
  for (pugi::xml_node c : kept) {
    if (c == before) {
      before = before.next_sibling();
      continue;
    }
    if (before)
      e.insert_move_before(c, before);
    else
      e.append_move(c);
  }
}

void TLogConfXML::AddPcapFile(const TLogConf& conf) {
  PCAP_OFF();
  const std::string name = AppenderNameOf(conf);
  pugi::xml_node a = GetOrAddAppender(name, {kPcapFileClass});
  // The file name counts ports from 1 and the appender name from 0: prt_id 0 gives the appender
  // "pcapFile_prt_0" and the file "pcap_Port1.log".
  const std::string n = std::to_string(conf.prt_id + 1);
  SetParam(a, "file", std::string(kLogFolder) + "pcap_Port" + n + ".log");
  SetParam(a, "Threshold", conf.Mode);
  SetParam(a, "encoding", "us-ascii");
  pugi::xml_node rp = SetClassChild(a, "rollingPolicy", kFixedWindowClass);
  SetParam(rp, "FileNamePattern", std::string(kLogFolder) + "pcap_Port" + n + ".%i.log");
  // A capture's count and size are fixed at the values Init gives; the record's Iterations and
  // MaxSize are not used here.
  SetParam(rp, "MaxIndex", "10");
  SetParam(SetClassChild(a, "triggeringPolicy", kSizeTriggerClass), "MaxFileSize", "1MB");
  SetParam(SetClassChild(a, "layout", kPatternLayoutClass), "ConversionPattern", "%m");
  AddComment(a, conf);
  AddComment(SetLogger("pcap." + conf.prt_comment, "false", conf.Mode, name), conf);
}

void TLogConfXML::AddPcapSocket(const TLogConf& conf) {
  PCAP_OFF();
  const std::string name = AppenderNameOf(conf);
  pugi::xml_node a = GetOrAddAppender(name, {kPcapSocketClass});
  SetParam(a, "Port", conf.rPort);
  SetParam(a, "RemoteHost", conf.rHost);
  // A delay already set in the document is kept.
  SetParam(a, "ReconnectionDelay", "3000", true);
  AddComment(a, conf);
  AddComment(SetLogger("pcap." + conf.prt_comment, "false", conf.Mode, name), conf);
}

void TLogConfXML::AddPorts(const TLogConf& conf) {
  pugi::xml_node a = GetOrAddAppender(conf.aName, {kRollingClass, kKalvexRollingClass});
  SetParam(a, "append", "true");
  SetParam(a, "file", std::string(kLogFolder) + conf.aName + ".log");
  pugi::xml_node rp = SetClassChild(a, "rollingPolicy", kFixedWindowClass);
  SetParam(rp, "FileNamePattern", std::string(kLogFolder) + conf.aName + ".%i.log");
  SetParam(rp, "MaxIndex", conf.Iterations);
  SetParam(SetClassChild(a, "triggeringPolicy", kSizeTriggerClass), "MaxFileSize", conf.MaxSize);
  SetParam(SetClassChild(a, "layout", kPatternLayoutClass), "ConversionPattern",
           "%d{yyyy-MM-dd HH:mm:ss.SSS} %c - %m%n");
  AddComment(a, conf);
  // Each line of the port comments gets a logger of its own, under the name pattern ReadLogConf
  // takes apart again. Loggers of lines the record no longer holds are not removed here; ClearZXT
  // does that.
  for (const std::string& line : conf.PortCommentLines())
    AddComment(SetLogger("Gateway." + line + ".port", "false", conf.Mode, conf.aName), conf);
}

// Nothing is deleted: a socket capture of the port is pointed back at the local default receiver,
// and a file capture gets the level OFF. For prt_id 2 these are "pcapSocket_prt_2" and
// "pcapFile_prt_2", and both are changed if both exist. ReadLogConf brings the port comment along,
// so Add finds the same "pcap." logger again.
void TLogConfXML::AddOff(const TLogConf& conf) {
  TLogConf s = conf;
  s.t = lt_pcap_socket;
  if (auto it = FAppenderD.find(AppenderNameOf(s)); it != FAppenderD.end()) {
    TLogConf r = ReadLogConf(it->second);
    r.rHost = "127.0.0.1";
    r.rPort = "47500";
    Add(r);
  }
  TLogConf f = conf;
  f.t = lt_pcap_file;
  if (auto it = FAppenderD.find(AppenderNameOf(f)); it != FAppenderD.end()) {
    TLogConf r = ReadLogConf(it->second);
    r.Mode = "OFF";
    Add(r);
  }
}

// Lists the names added here or taken over by Setappenders, not every appender in the document.
// The sort covers the whole of dst, including names it held before the call.
void TLogConfXML::GetAppenders(TStrings& dst, TLogType t) const {
  for (const std::string& name : FAddAppenderNames) {
    TLogType kind;
    std::int32_t prt;
    ParseAppenderName(name, kind, prt);
    if (t == lt_none || kind == t) dst.push_back(name);
  }
  std::stable_sort(dst.begin(), dst.end(), [](const std::string& a, const std::string& b) {
    return CompareText(a, b) < 0;
  });
}

// The record given serves as a key: its type with the port id, or its aName. A default record
// comes back when there is no such appender.
TLogConf TLogConfXML::GetLogConf(const TLogConf& conf) const {
  auto it = FAppenderD.find(AppenderNameOf(conf));
  if (it == FAppenderD.end()) return TLogConf();
  return ReadLogConf(it->second);
}

bool TLogConfXML::hasLogLevel(const std::string& level) const {
  // log4j takes a level from <priority> or <level>, in a logger, a category or the root,
  // without regard to letter case.
  if (!FMain) return false;
  // The children are walked directly because the index holds neither categories nor loggers
  // without a name.
  for (pugi::xml_node e = FMain.first_child(); e; e = e.next_sibling()) {
    const std::string n = e.name();
    if (n != "logger" && n != "category" && n != "root") continue;
    for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling())
      if ((std::string(c.name()) == "priority" || std::string(c.name()) == "level") &&
          SameText(Trim(Attr(c, "value")), level))
        return true;
  }
  return false;
}

bool TLogConfXML::hasAppenderLevel(const std::string& level) const {
  return std::any_of(FAppenderL.begin(), FAppenderL.end(), [&](pugi::xml_node a) {
    pugi::xml_node p = FindParam(a, "Threshold");
    return p && SameText(Attr(p, "value"), level);
  });
}

std::string TLogConfXML::appenders() const {
  TStrings names;
  GetAppenders(names, lt_none);
  return DelimitedListText(names, ';');
}

// Names are added to those already known, and names not in the document are passed over, so the
// document has to be loaded first. From then on IsOwnAppenderName accepts them and ClearZXT may
// remove their appenders.
void TLogConfXML::Setappenders(const std::string& text) {
  for (const std::string& name : SplitDelimitedList(text, ';'))
    if (FAppenderD.count(name)) FAddAppenderNames.insert(name);
}

}  // namespace gw
