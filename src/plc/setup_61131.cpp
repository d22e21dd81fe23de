/*
 * Connects the gateway configuration with a PLC project that an external editor works on. In one
 * direction a project is loaded into plcXML, the object variables written earlier are taken out of
 * the POU interfaces, current ones are put in, and the result is saved as the active file. In the
 * other direction the function block network of a POU becomes formula lines: the interface fills
 * the variable table FvarList, the network is read into a map of elements, and values are resolved
 * recursively from the outputs back to the operands. What cannot be translated is reported in
 * FProblems, while the remaining lines are still produced.
 */
#include "setup_61131.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

#include "AppParamsConfig.h"
#include "gw_text.h"
#include "setup_Constants.h"
#include "setup_data_device.h"
#include "setup_datab_doc.h"
#include "setup_frm.h"
#include "setup_frmc.h"
#include "setup_typeDefs.h"

namespace gw {

using namespace tc6;

namespace {

// An empty directory adds no slash, so the name stays relative; "dir" and "a.xml" give
// "dir/a.xml", and "dir/" gives the same.
std::string Joined(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// An unsigned decimal number and nothing else.
bool ParseId(std::string_view s, std::uint64_t& v) {
  if (s.empty()) return false;
  // For an unsigned target from_chars takes neither a sign nor leading blanks, and it reports
  // overflow as an error. The comparison with the end refuses trailing text such as "12a".
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Works for digits of any length because no value is computed, unlike ParseId, which refuses what
// does not fit 64 bits.
bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Drops a namespace prefix, so "ns:block" and "block" compare equal whatever prefix a project
// uses. The result is a view into the name passed in and lives no longer than that.
std::string_view Local(const char* name) {
  std::string_view n = name;
  const auto colon = n.find(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// Gives a null node when nothing matches. pugixml answers calls on a null node with null or empty
// results, so calls of this function can be nested without a check in between.
pugi::xml_node Child(pugi::xml_node n, std::string_view local) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && Local(c.name()) == local) return c;
  return {};
}

}  // namespace

TExternalPLCEditor2::TExternalPLCEditor2(const std::string& startupDir, const std::string& act,
                                         const std::string& def, TGWSetupBaseData* doc)
    : TExternalPLCEditor2(startupDir, act, def, TSettings::Instance().PLCEditorInterpreter(), doc) {}

// The base class is initialised before the members, so the command line is built from the
// parameters; Fdir, FActiveFile and FInterpreter do not hold their values yet at that point.
TExternalPLCEditor2::TExternalPLCEditor2(const std::string& startupDir, const std::string& act,
                                         const std::string& def, const std::string& interpreter,
                                         TGWSetupBaseData* doc)
    : TExternalApp0(EditorCommand(interpreter, startupDir, Joined(startupDir, act)), 1),
      Fdir(startupDir),
      FActiveFile(Joined(startupDir, act)),
      FDefaultFile(Joined(startupDir, def)),
      FInterpreter(interpreter),
      FDoc(doc) {}

TExternalPLCEditor2::~TExternalPLCEditor2() { SetreplaceOperands(false); }

std::vector<std::string> TExternalPLCEditor2::EditorCommand(const std::string& interpreter,
                                                            const std::string& startupDir,
                                                            const std::string& activeFile) {
  return {interpreter, Joined(startupDir, EditorScript), activeFile};
}

// The existence of FvarList doubles as a signal: getFormulaFromPOU fills the table and
// resolveOperand searches it when it is there. Switching on again starts with an empty table.
void TExternalPLCEditor2::SetreplaceOperands(bool v) {
  FreplaceOperands = v;
  if (v)
    FvarList = std::make_unique<std::vector<std::pair<std::string, std::string>>>();
  else
    FvarList.reset();
}

namespace {

bool IsProgramFile(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a program counts. The test for a regular file is
  // needed because directories usually carry the execute permission too.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool TExternalPLCEditor2::exists() const {
  if (FInterpreter.empty()) return false;
  // A name with a slash is a path and is not searched for on PATH.
  if (FInterpreter.find('/') != std::string::npos) return IsProgramFile(FInterpreter);
  // A bare name is looked up on PATH, as the start looks it up.
  const char* path = std::getenv("PATH");
  // An empty entry in PATH stands for the current directory, hence the ".".
  for (const std::string& dir : SplitString(path ? path : "", ":"))
    if (IsProgramFile(Joined(dir.empty() ? "." : dir, FInterpreter))) return true;
  return false;
}

void TExternalPLCEditor2::Load(std::string_view st) { plcXML = LoadTC6ProjectFromText(st); }

void TExternalPLCEditor2::Load(const std::vector<std::string>& st) {
  std::string text;
  for (const auto& l : st) text += l + "\r\n";
  Load(text);
}

// Starts the active project from the default file. Without that file nothing changes and no error
// is raised; otherwise Save writes to FActiveFile, so the default file itself is only read.
void TExternalPLCEditor2::OpenDefault() {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(FDefaultFile, ec)) return;
  plcXML = LoadTC6Project(FDefaultFile);
  Save();
}

void TExternalPLCEditor2::OpenXML() {
  // Loading into a local variable means that a file that cannot be read throws before plcXML is
  // touched.
  IXMLProject p = LoadTC6Project(FActiveFile);
  // The two steps below work on plcXML, so the new project has to be in place first; from here on
  // p keeps the former one for the way back.
  std::swap(plcXML, p);
  try {
    // Clearing has to come before writing. Otherwise the old DI_5 would still occupy its name and
    // the new variable would become DI_5_2.
    clearInterfaces();
    writeObjectVariables();
  } catch (...) {
    std::swap(plcXML, p);  // the former project stays
    throw;
  }
  Save();
}

void TExternalPLCEditor2::Save() {
  if (!plcXML) throw EXMLDocError("The PLC project cannot be saved to \"" + FActiveFile + "\": no project is loaded");
  // The declaration is put in front here and the line ends of the project text are turned into
  // CRLF to match it.
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" +
                     StringReplaceAll(TC6ProjectText(plcXML), "\n", "\r\n") + "\r\n";
  try {
    // A failed write is thrown again as EXMLDocError so that the message names the file concerned.
    XMLWriteFileReplacing(FActiveFile, text);
  } catch (const std::exception& e) {
    throw EXMLDocError("The PLC project cannot be saved to \"" + FActiveFile + "\": " + e.what());
  }
}

// Gives the loaded project as unindented text without touching the disk, or an empty string when
// no project is loaded.
std::string TExternalPLCEditor2::ProjectText() const {
  if (!plcXML) return "";
  pugi::xml_node root = plcXML.Node();
  struct Writer : pugi::xml_writer {
    std::string s;
    void write(const void* data, std::size_t size) override { s.append(static_cast<const char*>(data), size); }
  } w;
  root.print(w, "", pugi::format_raw);
  return w.s;
}

// ---- the object variables --------------------------------------------------------

std::string TExternalPLCEditor2::ObjectVariableName(std::uint8_t objectType, std::uint32_t addrUp) {
  // The type is used as an index into the name table, so it has to be below GWObjectTypeCount.
  // Type 0 at address 5 gives DI_5.
  return std::string(GWObjectTypeNames[objectType]) + "_" + std::to_string(addrUp);
}

const char* TExternalPLCEditor2::ObjectVariableType(std::uint8_t objectType) {
  switch (objectType) {
    case 0:    // DI
    case 100:  // DO
    case 102:  // DO_FN
    case 103:  // DO_P139
      return "BOOL";
    default:
      // AI, CN, AO and every other kind carry a number; the schema wants a type.
      return "INT";
  }
}

namespace {

// The mark the bridge puts into the additional data of each variable it writes, so
// that only those are replaced when the project is opened again.
constexpr const char* kObjectMarkName = "urn:vanko-gw:configurator:object-variable";
// Bound to the gw prefix on the element inside the mark, which keeps that element apart from the
// project's own namespace.
constexpr const char* kObjectMarkNs = "urn:vanko-gw:configurator";

bool HasObjectMark(pugi::xml_node v) {
  // A variable can carry data entries of other tools beside the mark, so the siblings are searched
  // as well. Without additional data the nested lookups give a null node and the loop does not
  // run.
  for (pugi::xml_node d = Child(Child(v, "addData"), "data"); d; d = d.next_sibling())
    if (d.type() == pugi::node_element && Local(d.name()) == "data" &&
        std::string_view(d.attribute("name").value()) == kObjectMarkName)
      return true;
  return false;
}

// DI_5 for the address 5, or DI_5_2 where the name was made unique: an object type's
// name, the address, perhaps a number.
bool IsObjectName(const std::string& name, const std::string& addr) {
  // For DI_5_2 with the address 5 the tail "_5" is found at position 2: "DI" before it must be a
  // known type name, and "_2" after it must be an underscore with digits.
  const std::string tail = "_" + addr;
  const auto at = name.rfind(tail);
  if (at == std::string::npos || at == 0) return false;
  const bool ends = at + tail.size() == name.size() ||
                    (name.compare(at + tail.size(), 1, "_") == 0 && AllDigits(name.substr(at + tail.size() + 1)));
  if (!ends) return false;
  const std::string type = name.substr(0, at);
  for (std::size_t t = 0; t < GWObjectTypeCount; ++t)
    if (!GWObjectTypeNames[t].empty() && type == GWObjectTypeNames[t]) return true;
  return false;
}

// A variable this bridge wrote: marked so, or (as projects of earlier versions have
// them, without mark) an object's name with its up-address as the address.
bool IsObjectVariable(const TXMLNode& v) {
  if (HasObjectMark(v.Node())) return true;
  // The older form needs both attributes to agree. A user's variable that has an address but a
  // name of its own choosing does not match and is kept.
  const auto addr = v.GetAttribute("address");
  const auto name = v.GetAttribute("name");
  return addr && name && AllDigits(*addr) && IsObjectName(*name, *addr);
}

}  // namespace

void TExternalPLCEditor2::clearInterfaces() {
  // Only the object variables go: the POU's own inputs, outputs, return type and other
  // variables stay as the user made them.
  IXMLProject_types_pous pous = plcXML.types().pous();
  for (std::int32_t i = 0; i < pous.Count(); ++i) {
    IXMLProject_types_pous_pou_interface intf = pous[i].interface();
    IXMLProject_types_pous_pou_interface_localVarsList lists = intf.localVars();
    // Both loops run backwards so that a deletion does not shift the indexes still to be visited.
    for (std::int32_t l = lists.Count() - 1; l >= 0; --l) {
      IXMLProject_types_pous_pou_interface_localVars lv = lists[l];
      IXMLVarListPlain_variableList vars = lv.variable();
      bool removed = false;
      for (std::int32_t k = vars.Count() - 1; k >= 0; --k)
        if (IsObjectVariable(vars[k])) {
          vars.Delete(k);
          removed = true;
        }
      // A list goes when this loop has emptied it; one that was empty before is the user's and
      // stays.
      if (removed && vars.Count() == 0) lists.Delete(l);
    }
  }
}

void TExternalPLCEditor2::writeObjectVariables() {
  // Expects an interface from which clearInterfaces has taken the former object variables. Each
  // POU receives the same set of variables, but name clashes are settled per POU.
  IXMLProject_types_pous pous = plcXML.types().pous();
  for (std::int32_t i = 0; i < pous.Count(); ++i) {
    IXMLProject_types_pous_pou pou = pous[i];
    IXMLProject_types_pous_pou_interface intf = pou.interface();
    // Names already used in the interface: a variable name must be unique in its POU.
    std::set<std::string> used;
    {
      // Looks through all the lists of the interface, not just the local ones, since an input or
      // output of the user may already be called DI_5. The names are kept in lower case because
      // IEC 61131-3 identifiers ignore case.
      TXMLNodeList lists = intf.ChildNodes();
      for (std::int32_t l = 0; l < lists.Count(); ++l) {
        pugi::xml_node n = lists[l].Node();
        if (n.type() != pugi::node_element) continue;
        for (pugi::xml_node v = n.first_child(); v; v = v.next_sibling())
          if (v.type() == pugi::node_element && Local(v.name()) == "variable" && v.attribute("name"))
            used.insert(LowerCase(v.attribute("name").value()));
      }
    }
    IXMLProject_types_pous_pou_interface_localVars lv = intf.localVars().Add();
    // The object variables come first, after a return type.
    {
      TXMLNodeList children = intf.ChildNodes();
      // The position counts child nodes of every type, as Insert works on the same list: with the
      // return type as child 0 the variables go to position 1, without one to position 0.
      std::int32_t at = 0;
      for (std::int32_t c = 0; c < children.Count(); ++c)
        if (children[c].Node().type() == pugi::node_element && children[c].LocalName() == "returnType") at = c + 1;
      children.Insert(at, lv);
    }
    IXMLVarListPlain_variableList vars = lv.variable();
    auto add = [&](const Objekt* o) {
      // Address 0 means that there is nothing to refer to. A built-in I/O object that is disabled
      // reports 0 as well and so gets no variable.
      const std::uint32_t addr = o->GetobjectAddrUp();
      if (addr == 0) return;
      const std::string base = ObjectVariableName(o->objectType(), addr);
      std::string name = base;
      // Numbering starts at 2: when DI_5 is taken, DI_5_2 is tried, then DI_5_3. The address
      // attribute stays 5 in each case, and the translation back uses that attribute rather than
      // the name.
      for (int n = 2; used.count(LowerCase(name)); ++n) name = base + "_" + std::to_string(n);
      used.insert(LowerCase(name));
      IXMLVarListPlain_variable v = vars.Add();
      v.Setname(name);
      v.Setaddress(std::to_string(addr));
      // The type is expressed as a child element whose name is the type, such as BOOL.
      v.type().ChildNodes().Nodes(ObjectVariableType(o->objectType()));
      IXMLAddData_data mark = v.addData().Add();
      // HasObjectMark looks for exactly this name. If the two differed, reopening the project
      // would rely on the name and address pattern alone.
      mark.Setname(kObjectMarkName);
      // Asks other PLCopen tools to keep the entry even when they do not understand it, so that
      // the mark can survive an editing session.
      mark.SethandleUnknown("preserve");
      pugi::xml_node m = mark.Node().append_child("gw:objectVariable");
      m.append_attribute("xmlns:gw") = kObjectMarkNs;
    };
    // Without a document no variable is added, and the list made above is removed again below.
    if (FDoc) {
      for (std::int32_t j = 0; j < FDoc->DeviceCount(); ++j) {
        Device* d = FDoc->GetDev(j);
        for (std::int32_t k = 0; k < d->objectCount(); ++k) add(FDoc->GetObj(j, k));
      }
      for (std::int32_t j = 0; j < FDoc->FormulaCount(); ++j) add(FDoc->GetFrmObj(j));
    }
    // No empty list for a configuration without addressed objects: opening again would
    // add one more each time.
    if (vars.Count() == 0) intf.localVars().Remove(lv);
    // The interface leads the POU.
    TXMLNodeList children = pou.ChildNodes();
    if (children.IndexOf(intf) != 0) children.Insert(0, intf);
  }
}

// ---- FBD to formula ----------------------------------------------------------------

std::string TExternalPLCEditor2::mapOperator(std::string_view typeName) {
  // A type that is not in the table gives an empty string, which getFormulaFromFBD reports as an
  // error. NE is the exception there: it is written with other operators instead.
  static const std::map<std::string, std::string> ops = {
      {"GT", ">"},       {"GE", ">="},         {"EQ", "="},          {"LT", "<"},          {"LE", "<="},
      {"AND", "and"},    {"OR", "or"},         {"XOR", "xor"},       {"NOT", "not"},       {"SQRT", "sqrt"},
      {"SIN", "sin"},    {"COS", "cos"},       {"TAN", "tan"},       {"ASIN", "arcsin"},   {"ACOS", "arccos"},
      {"ATAN", "arctan"}, {"ADD", "+"},        {"MUL", "*"},         {"SUB", "-"},         {"DIV", "/"},
      // The remainder: "^" would be the power.
      {"MOD", "%"},
  };
  const auto it = ops.find(UpperCase(typeName));
  return it == ops.end() ? std::string() : it->second;
}

std::uint32_t TExternalPLCEditor2::addressFromOperand(std::string_view text) {
  // 0 stands for "no address" here, which also covers text that is no number and values above 32
  // bits.
  auto number = [](std::string_view s) -> std::uint32_t {
    std::uint64_t v = 0;
    return ParseId(s, v) && v <= 0xFFFFFFFFu ? static_cast<std::uint32_t>(v) : 0;
  };
  // Accepts "@5" and "5" alike by leaving out the at signs.
  std::string plain;
  for (char c : text)
    if (c != '@') plain += c;
  std::uint32_t a = number(plain);
  if (a == 0) {
    // The part after the underscore counts when there are exactly two parts: DI_5 gives 5, while
    // DO_FN_7 has three parts and gives 0.
    const auto parts = SplitString(text, "_");
    if (parts.size() == 2) a = number(parts[1]);
  }
  return a;
}

namespace {

bool UpAddress(std::string_view s) {
  std::uint64_t v = 0;
  // The valid range is 1 to 4294967295; 0 is excluded because it marks an object without an
  // address.
  return ParseId(s, v) && v > 0 && v <= 0xFFFFFFFFu;
}

// A literal of the network (10, -2.5, 1_000, INT#10, 16#FF, TRUE) as the formula
// language writes the number; false for anything else.
bool LiteralNumber(const std::string& text, std::string& out) {
  const auto hash = text.find('#');
  if (hash != std::string::npos) {
    const std::string prefix = UpperCase(text.substr(0, hash));
    const std::string rest = text.substr(hash + 1);
    // 0 means that the prefix is no number base and may be a type name instead.
    const int base = prefix == "2" ? 2 : prefix == "8" ? 8 : prefix == "16" ? 16 : 0;
    if (base > 0) {
      std::string digits;
      // Underscores merely group digits, so 16#F_F is read as FF and written as 255.
      for (char c : rest)
        if (c != '_') digits += c;
      std::uint64_t v = 0;
      const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
      if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return false;
      out = std::to_string(v);
      return true;
    }
    static const std::set<std::string> typed = {"BOOL", "SINT", "INT",  "DINT", "LINT",  "USINT", "UINT", "UDINT",
                                                "ULINT", "REAL", "LREAL", "BYTE", "WORD", "DWORD", "LWORD"};
    // The rest may hold one more "#", so INT#16#FF is resolved by calling this function again with
    // 16#FF. The limit on further signs also bounds the recursion.
    return typed.count(prefix) > 0 && rest.find('#') == rest.rfind('#') && LiteralNumber(rest, out);
  }
  const std::string upper = UpperCase(text);
  if (upper == "TRUE" || upper == "FALSE") {
    out = upper == "TRUE" ? "1" : "0";
    return true;
  }
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  std::string n;
  // Copies a run of digits to n and tells whether there was at least one. An underscore is skipped
  // when it stands between two digits: 1_000 becomes 1000, while 1__0 stops at the first
  // underscore and fails the test for the end of the text.
  auto digits = [&] {
    const std::size_t start = n.size();
    auto digit = [&](std::size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
    while (digit(i) || (i < text.size() && text[i] == '_' && n.size() > start && digit(i + 1))) {
      if (text[i] != '_') n += text[i];
      ++i;
    }
    return n.size() > start;
  };
  if (!digits()) return false;
  // Digits are required on both sides of the point, so "5." and ".5" are refused.
  if (i < text.size() && text[i] == '.') {
    n += '.';
    ++i;
    if (!digits()) return false;
  }
  // Whatever is left over makes the text no literal, for example the exponent in 1E3.
  if (i != text.size()) return false;
  // A negative number is written as a subtraction in parentheses, so -2.5 becomes (0-2.5) and can
  // stand after another operator. A leading plus is dropped.
  out = negative ? "(0-" + n + ")" : n;
  return true;
}

}  // namespace

// Turns an expression of the network into "@address" or a number. The order matters: the variable
// table comes first, so a variable named DI_5 with the address 7 means @7 and not @5. Then come a
// direct "@address", a literal, and last the names the bridge itself forms. On failure the reason
// is put so that it can follow the name of the element in a message.
bool TExternalPLCEditor2::resolveOperand(const std::string& text, std::string& out, std::string& why) const {
  if (FvarList)
    for (const auto& [name, value] : *FvarList)
      if (SameText(name, text)) {
        // Values in the table start with "@", so the address begins at the second character. A
        // name found here settles the matter: with an unusable address it is an error and the
        // later rules are not tried.
        if (value.size() > 1 && UpAddress(std::string_view(value).substr(1))) {
          out = value;
          return true;
        }
        why = "names the variable \"" + text + "\", whose address \"" + value.substr(1) +
              "\" is no object's up-address";
        return false;
      }
  if (text.size() > 1 && text[0] == '@' && UpAddress(std::string_view(text).substr(1))) {
    out = text;
    return true;
  }
  // A number is a number: the formula language has them.
  if (LiteralNumber(text, out)) return true;
  // The bridge's own names (DI_5) stand for their address without a variable table.
  const std::string upper = UpperCase(text);
  // A type whose name begins another type's name does not end the search: for DO_FN_7 the type DO
  // leaves FN_7, which is no address, and the loop goes on to DO_FN. A name made unique, such as
  // DI_5_2, leaves 5_2 and is resolved through the variable table alone.
  for (std::size_t t = 0; t < GWObjectTypeCount; ++t) {
    const std::string type(GWObjectTypeNames[t]);
    if (type.empty() || upper.size() <= type.size() + 1 || upper.compare(0, type.size(), type) != 0 ||
        upper[type.size()] != '_')
      continue;
    if (UpAddress(std::string_view(text).substr(type.size() + 1))) {
      // Going through the number normalises the text: DI_005 becomes @5.
      out = "@" + std::to_string(addressFromOperand(std::string_view(text).substr(type.size() + 1)));
      return true;
    }
  }
  why = "names \"" + text + "\", which is no object of the configuration";
  return false;
}

namespace {

// The longest chain of blocks a value is followed through (each step is a call); no
// deeper formula is read.
constexpr std::size_t kMaxChain = kMaxFormulaDepth;
// The longest formula text a value may have: far beyond any formula of a device. A
// network whose value doubles at every block stops here instead of filling the memory.
constexpr std::size_t kMaxFormulaText = 65535;

// In, inOut, block and continuation elements can give a value. Elements with other tags are still
// stored as ek_other, so that a reference to one gets a proper error.
enum TElemKind { ek_other, ek_in, ek_inOut, ek_out, ek_block, ek_continuation, ek_connector };

// A piece of an element's text: literal text, or the value of another element (in
// parentheses where `paren`; an operand takes the place of its parentheses).
struct TPiece {
  std::string text;
  // -1 marks literal text; otherwise this is the localId of the element whose value belongs here.
  std::int64_t ref = -1;
  bool paren = false;
};
using TPieces = std::vector<TPiece>;

// One element of the network as read in the first pass. References stay as ids and are resolved
// after all elements are known, since an element may refer to one that comes later in the
// document.
struct TElem {
  TElemKind kind = ek_other;
  std::string tag;
  std::string operand;  // in, inOut, out: the resolved expression
  TPieces pieces;
  std::int64_t source = -1;  // out, inOut, connector: the element connected
  std::string name;          // connector, continuation
  std::string error;         // why the element gives no value
  std::vector<std::int64_t> inputs;  // block: what its inputs are connected to
  // Set when another element uses this one; an operand or block that stays unreferenced gets a
  // formula line of its own.
  bool referenced = false;
  bool negated = false;  // out, inOut: the value assigned is negated
  bool assigns = false;  // out, inOut: a line of its own, with a source or with why not
};

// No connection, a usable reference, or a refLocalId that is no number.
enum TConn { cn_none, cn_ok, cn_bad };

// XML Schema writes a true boolean as "true" or "1". An absent attribute reads as empty and counts
// as false.
bool IsTrue(pugi::xml_attribute a) {
  const std::string_view v = a.value();
  return v == "true" || v == "1";
}

// What an element's edge or store asks for, which no formula operator computes; empty
// when it asks for nothing.
std::string Modifier(pugi::xml_node n, const char* edge, const char* storage) {
  // An absent attribute reads as empty and is treated like "none".
  const std::string e = n.attribute(edge).value();
  if (!e.empty() && e != "none") return "a " + e + " edge";
  const std::string s = storage ? n.attribute(storage).value() : "";
  if (!s.empty() && s != "none") return "a " + s + " store";
  return "";
}

// A conversion between elementary number or bit types passes the value through; a
// function of the user's that has "_TO_" in its name is none.
bool IsConversion(const std::string& name) {
  static const std::set<std::string> types = {"BOOL",  "SINT", "INT",   "DINT", "LINT", "USINT",
                                              "UINT",  "UDINT", "ULINT", "REAL", "LREAL", "BYTE",
                                              "WORD",  "DWORD", "LWORD"};
  // INT_TO_REAL splits into INT and REAL, both known types. The comparison is in upper case, so
  // the caller passes the upper-case name when case is to be ignored.
  const auto to = name.find("_TO_");
  return to != std::string::npos && types.count(name.substr(0, to)) > 0 && types.count(name.substr(to + 4)) > 0;
}

TPieces Operand(std::int64_t ref, bool negated, bool paren = true) {
  // The negation brings its own parentheses, so the value inside is asked for without another
  // pair.
  if (negated) return {{"not(", -1, false}, {"", ref, false}, {")", -1, false}};
  return {{"", ref, paren}};
}

// One comparison of two values. The binary steps know < and > only: the others are
// written with them.
void AppendComparison(TPieces& out, const std::string& type, const TPieces& a, const TPieces& b, bool binary) {
  auto text = [&](const char* t) { out.push_back({t, -1, false}); };
  // Writes both operands in full, so a comparison that calls this twice contains each value twice
  // and can double the length of the text.
  auto rel = [&](const char* op) {
    out.insert(out.end(), a.begin(), a.end());
    text(op);
    out.insert(out.end(), b.begin(), b.end());
  };
  if (type == "GT") {
    rel(">");
  } else if (type == "LT") {
    rel("<");
  } else if (!binary) {
    if (type == "GE") {
      rel(">=");
    } else if (type == "LE") {
      rel("<=");
    } else if (type == "EQ") {
      rel("=");
    } else {
      text("not(");
      rel("=");
      text(")");
    }
  } else if (type == "GE" || type == "LE") {
    // Greater or equal is the negation of less: GE of @5 and @6 becomes not(@5<@6), and LE becomes
    // not(@5>@6).
    text("not(");
    rel(type == "GE" ? "<" : ">");
    text(")");
  } else {
    // Unequal means less or greater: NE of @5 and @6 gives (@5<@6)or(@5>@6). EQ is the negation of
    // that, not((@5<@6)or(@5>@6)).
    text(type == "EQ" ? "not((" : "(");
    rel("<");
    text(")or(");
    rel(">");
    text(type == "EQ" ? "))" : ")");
  }
}

}  // namespace

// Works in steps: the elements are read into a map, continuations are tied to their connectors,
// used elements are marked, and then the end points of the network are written as lines of the
// form value==target. An ADD of @5 and 3 connected to an output @7 gives "@5+3==@7". An error in
// an element costs the lines that depend on it and is reported in FProblems.
std::string TExternalPLCEditor2::getFormulaFromFBD(const IXMLBody_FBD& fbd) {
  FProblems.clear();
  // The lines are for the document's formulas: they must be what its judge takes.
  TFrmParser judge;
  if (FDoc) FDoc->UpdateFormulaParser(judge);
  // Decides how comparisons are written, because a parser that is not XML based gets the forms
  // built from < and > alone.
  const bool binary = !judge.XMLBased();
  // The parser can judge a line when both operators and operands are translated; otherwise the
  // line still holds names from the network and is given out unchecked.
  const bool formulas = FreplaceOperators && FreplaceOperands;

  // The map is ordered by localId, so the formula lines come out in ascending id order and not in
  // the order of the document.
  std::map<std::uint64_t, TElem> elems;
  auto connectedId = [](pugi::xml_node cpIn, std::int64_t& ref, std::string& bad) {
    ref = -1;
    pugi::xml_node conn = Child(cpIn, "connection");
    if (!conn) return cn_none;
    pugi::xml_attribute a = conn.attribute("refLocalId");
    if (!a) return cn_none;
    std::uint64_t v = 0;
    // References are kept as signed numbers with -1 for "none", so ids above the signed 64-bit
    // range are refused here.
    if (!ParseId(a.value(), v) || v > static_cast<std::uint64_t>(INT64_MAX)) {
      bad = a.value();
      return cn_bad;
    }
    ref = static_cast<std::int64_t>(v);
    return cn_ok;
  };
  auto badRef = [](const std::string& bad) {
    return "is connected by the refLocalId \"" + bad + "\", which is no number";
  };
  auto operandOf = [this](pugi::xml_node n, TElem& e, bool target) {
    pugi::xml_node ex = Child(n, "expression");
    const std::string x = Trim(ex ? ex.child_value() : "");
    if (x.empty()) {
      e.error = "has no expression";
      return;
    }
    // Without operand replacement the expression is taken over as it stands, and targets are not
    // checked either.
    if (!FreplaceOperands) {
      e.operand = x;
      return;
    }
    std::string why;
    // resolveOperand also accepts numbers, so a target is checked for the leading "@" as well:
    // assigning to 10 is an error.
    if (!resolveOperand(x, e.operand, why))
      e.error = why;
    else if (target && e.operand.rfind('@', 0) != 0)
      e.error = "assigns to \"" + x + "\", which is no object";
  };

  for (pugi::xml_node c = fbd.Node().first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element || !c.attribute("localId")) continue;
    std::uint64_t id = 0;
    const std::string tag(Local(c.name()));
    if (!ParseId(c.attribute("localId").value(), id)) {
      FProblems.push_back("ERROR: the FBD element \"" + tag + "\" has the localId \"" +
                          c.attribute("localId").value() + "\", which is no number; it is left out");
      continue;
    }
    TElem e;
    e.tag = tag;
    if (tag == "block") {
      e.kind = ek_block;
      const std::string type = c.attribute("typeName").value();
      if (type.empty()) {
        e.error = "has no type name";
      } else {
        const std::string upper = UpperCase(type);
        // The names compare in exact case, unless they are mapped (which ignores case).
        const std::string& named = FreplaceOperators ? upper : type;
        const bool conversion = IsConversion(named) || named == "MOVE";
        static const std::set<std::string> functions = {"NOT", "SQRT", "EXP", "SIN", "COS",
                                                        "TAN", "ASIN", "ACOS", "ATAN"};
        static const std::set<std::string> comparisons = {"GT", "GE", "EQ", "LT", "LE", "NE"};
        const bool function = functions.count(named) > 0;
        const bool comparison = FreplaceOperators && comparisons.count(upper) > 0;
        // When operators are not replaced, the type name itself serves as the operator between the
        // operands.
        std::string op = type;
        if (FreplaceOperators && !conversion) {
          op = mapOperator(type);
          if (op.empty() && upper != "NE")
            e.error = "is of the type \"" + type + "\", which has no formula operator";
        }
        std::vector<std::pair<pugi::xml_node, std::int32_t>> inputs;
        pugi::xml_node iv = Child(c, "inputVariables");
        std::int32_t pos = 0;
        for (pugi::xml_node v = iv.first_child(); v; v = v.next_sibling()) {
          if (v.type() != pugi::node_element) continue;
          if (Local(v.name()) == "variable") inputs.emplace_back(v, pos);
          ++pos;
        }
        // The value of each input, negated where it says so.
        std::vector<TPieces> operands;
        // This vector, operands and inputs run in parallel: the same index means the same input.
        std::vector<std::int64_t> refs;
        for (const auto& input : inputs) {
          std::int64_t ref = -1;
          std::string bad;
          const TConn k = connectedId(Child(input.first, "connectionPointIn"), ref, bad);
          // The connection is noted even when the block has an error. Its sources then still count
          // as referenced and do not turn up as separate lines to @0.
          if (k == cn_ok) e.inputs.push_back(ref);
          // The first error found is the one reported; later inputs do not overwrite it.
          if (e.error.empty()) {
            const std::string formal = input.first.attribute("formalParameter").value();
            const std::string mod = Modifier(input.first, "edge", "storage");
            if (k == cn_none)
              e.error = "has an input that is connected to nothing";
            else if (k == cn_bad)
              e.error = "has an input that " + badRef(bad);
            else if (!mod.empty())
              e.error = "has " + mod + " on its input " + formal + ", which no formula operator computes";
          }
          refs.push_back(ref);
          operands.push_back(Operand(ref, IsTrue(input.first.attribute("negated"))));
        }
        const bool ne = FreplaceOperators && upper == "NE";
        if (e.error.empty()) {
          if (pos == 1 && inputs.size() == 1) {
            const TPieces& a = operands[0];
            if (conversion) {
              // A conversion adds no operator, so its input is passed on without parentheses. If
              // the place where the block is used needs them, they are added around the block's
              // whole value.
              e.pieces = Operand(refs[0], IsTrue(inputs[0].first.attribute("negated")), false);
            } else if (function) {
              // Yields a call such as sqrt(@5).
              e.pieces = a;
              e.pieces.insert(e.pieces.begin(), {op + "(", -1, false});
              e.pieces.push_back({")", -1, false});
            } else if (ne) {
              e.pieces = a;
              e.pieces.insert(e.pieces.begin(), {"not(", -1, false});
              e.pieces.push_back({"=(1))", -1, false});
            } else {
              e.pieces = a;
              // With a single input the constant 1 takes the place of the second operand: ADD of
              // @5 gives @5+(1).
              e.pieces.push_back({op + "(1)", -1, false});
            }
          } else if (conversion || (function && FreplaceOperators)) {
            e.error = "of the type \"" + type + "\" takes one input, not " + std::to_string(pos);
          } else if (comparison && inputs.size() == 2) {
            AppendComparison(e.pieces, upper, operands[0], operands[1], binary);
          } else if (comparison && inputs.size() > 2) {
            // A comparison over more inputs holds when each pair in order holds.
            if (ne) {
              e.error = "of the type \"" + type + "\" compares two inputs, not " + std::to_string(inputs.size());
            } else {
              // Inputs a, b and c of a GT block give (a>b)and(b>c), so the inner operands appear
              // in two pairs.
              for (std::size_t k = 0; k + 1 < operands.size(); ++k) {
                e.pieces.push_back({k == 0 ? "(" : ")and(", -1, false});
                AppendComparison(e.pieces, upper, operands[k], operands[k + 1], binary);
              }
              e.pieces.push_back({")", -1, false});
            }
          } else {
            if (ne) e.pieces.push_back({"not(", -1, false});
            // Places the operator between neighbouring operands: an ADD with the inputs @1, @2 and
            // @3 gives @1+@2+@3.
            for (std::size_t k = 0; k < operands.size(); ++k) {
              if (k > 0) e.pieces.push_back({ne ? "=" : op, -1, false});
              e.pieces.insert(e.pieces.end(), operands[k].begin(), operands[k].end());
            }
            if (ne) e.pieces.push_back({")", -1, false});
          }
        }
        // A block without inputs computes nothing.
        if (e.error.empty() && e.pieces.empty()) e.error = "has no inputs";
        // Its result, negated where it says so.
        pugi::xml_node result;
        // The first output variable is taken as the block's result; further outputs are not looked
        // at.
        for (pugi::xml_node v = Child(c, "outputVariables").first_child(); v && !result; v = v.next_sibling())
          if (v.type() == pugi::node_element && Local(v.name()) == "variable") result = v;
        if (e.error.empty() && result) {
          const std::string mod = Modifier(result, "edge", "storage");
          if (!mod.empty()) {
            e.error = "has " + mod + " on its output, which no formula operator computes";
          } else if (IsTrue(result.attribute("negated"))) {
            // The negation encloses the whole expression, as in not(@5+3); without the parentheses
            // it could bind to the first operand alone.
            e.pieces.insert(e.pieces.begin(), {"not(", -1, false});
            e.pieces.push_back({")", -1, false});
          }
        }
      }
    } else if (tag == "inVariable") {
      e.kind = ek_in;
      operandOf(c, e, false);
      const std::string mod = Modifier(c, "edge", "storage");
      if (e.error.empty() && !mod.empty()) e.error = "has " + mod + ", which no formula operator computes";
      if (e.error.empty() && IsTrue(c.attribute("negated"))) e.operand = "not(" + e.operand + ")";
    } else if (tag == "outVariable" || tag == "inOutVariable") {
      e.kind = tag == "outVariable" ? ek_out : ek_inOut;
      std::string bad;
      const TConn k = connectedId(Child(c, "connectionPointIn"), e.source, bad);
      // Nothing to assign; an in-out variable is still an operand.
      if (k == cn_none && e.kind == ek_out) continue;
      operandOf(c, e, true);
      e.assigns = k != cn_none;
      if (e.error.empty() && k == cn_bad) e.error = badRef(bad);
      if (e.kind == ek_out) {
        const std::string mod = Modifier(c, "edge", "storage");
        if (e.error.empty() && !mod.empty()) e.error = "has " + mod + ", which no formula operator computes";
        e.negated = IsTrue(c.attribute("negated"));
      } else if (e.error.empty()) {
        for (const char* a : {"negatedIn", "negatedOut"})
          if (IsTrue(c.attribute(a))) e.error = "has a negation on the in-out variable, which is not translated";
        for (const auto& [edge, storage] : {std::pair{"edgeIn", "storageIn"}, std::pair{"edgeOut", "storageOut"}}) {
          const std::string mod = Modifier(c, edge, storage);
          if (e.error.empty() && !mod.empty()) e.error = "has " + mod + ", which no formula operator computes";
        }
      }
    } else if (tag == "connector") {
      e.kind = ek_connector;
      e.name = c.attribute("name").value();
      std::string bad;
      // The outcome is not needed: without a usable connection the source stays -1, the connector
      // is not registered below, and its continuations report that it is not in the network.
      connectedId(Child(c, "connectionPointIn"), e.source, bad);
    } else if (tag == "continuation") {
      e.kind = ek_continuation;
      e.name = c.attribute("name").value();
    }
    // The first element with an id keeps it. The message uses tag and id rather than e, which has
    // been handed over by std::move.
    if (!elems.emplace(id, std::move(e)).second)
      FProblems.push_back("ERROR: the FBD element \"" + tag + "\" has the localId " + std::to_string(id) +
                          " of an element before it; it is left out");
  }

  // A continuation carries the value of the connector of its name.
  std::map<std::string, std::int64_t> connectors;
  for (auto& [id, e] : elems)
    if (e.kind == ek_connector) {
      // When several connectors share a name, emplace keeps the first, which is the one with the
      // lowest localId.
      if (e.source >= 0) connectors.emplace(e.name, e.source);
    }
  // Needs a pass of its own after the connectors are collected, because a continuation may have a
  // lower id than its connector.
  for (auto& [id, e] : elems)
    if (e.kind == ek_continuation) {
      const auto it = connectors.find(e.name);
      if (it == connectors.end())
        e.error = "continues the connector \"" + e.name + "\", which is not in the network";
      else
        e.pieces = {{"", it->second, false}};
    }
  // Has to run after the continuations have received their pieces, otherwise an element used
  // through a connector would look unused. The test for a negative ref keeps -1 from being taken
  // as an id.
  auto markReferenced = [&](std::int64_t ref) {
    const auto it = elems.find(static_cast<std::uint64_t>(ref));
    if (ref >= 0 && it != elems.end()) it->second.referenced = true;
  };
  for (auto& [id, e] : elems) {
    for (const auto& p : e.pieces) markReferenced(p.ref);
    for (const auto ref : e.inputs) markReferenced(ref);
    markReferenced(e.source);
  }

  // The value of an element, resolved through the elements it refers to; empty with why
  // when it has none (a removed element, a loop, what cannot be translated).
  std::set<std::int64_t> visiting;
  // A std::function rather than auto, because the lambda calls itself by name. The result is
  // appended to out, and this happens on success alone, so a failed part leaves no fragment
  // behind.
  std::function<bool(std::int64_t, bool, std::string&, std::string&)> value =
      [&](std::int64_t id, bool paren, std::string& out, std::string& why) -> bool {
    const auto it = elems.find(static_cast<std::uint64_t>(id));
    if (it == elems.end() || it->second.kind == ek_out || it->second.kind == ek_connector ||
        it->second.kind == ek_other) {
      why = "refers to the element " + std::to_string(id) + ", which gives no value (removed, or no operand)";
      return false;
    }
    const TElem& e = it->second;
    if (!e.error.empty()) {
      // The reason names the element that is at fault, which may lie several blocks away from the
      // output being reported.
      why = "depends on the " + e.tag + " " + std::to_string(id) + ", which " + e.error;
      return false;
    }
    if (e.kind == ek_in || e.kind == ek_inOut) {
      out += e.operand;
      return true;
    }
    // The set holds the chain being followed at the moment, not everything seen so far. Meeting an
    // id again therefore means a loop, while a block that feeds two others is left again at the
    // erase below and can be read twice.
    if (!visiting.insert(id).second) {
      why = "is part of a loop through the element " + std::to_string(id);
      return false;
    }
    if (visiting.size() > kMaxChain) {
      visiting.erase(id);
      why = "hangs on a chain of more than " + std::to_string(kMaxChain) + " blocks";
      return false;
    }
    std::string text;
    bool ok = true;
    // Literal pieces are copied and references are resolved by recursion into the same text, in
    // order.
    for (const auto& p : e.pieces) {
      if (p.ref < 0) {
        text += p.text;
      } else if (!value(p.ref, p.paren, text, why)) {
        ok = false;
        break;
      }
      if (text.size() > kMaxFormulaText) {
        why = "hangs on the " + e.tag + " " + std::to_string(id) + ", whose value takes more than " +
              std::to_string(kMaxFormulaText) + " characters";
        ok = false;
        break;
      }
    }
    visiting.erase(id);
    if (!ok) return false;
    // Parentheses keep the structure of the network: a MUL fed by an ADD of @1 and @2 and by @3
    // gives (@1+@2)*@3. Plain operands return earlier and get none.
    out += paren ? "(" + text + ")" : text;
    return true;
  };

  std::string result;
  // The end points are assigned outputs and in-out variables, and also operands and blocks that
  // nothing refers to. Everything else appears inside the lines of other elements.
  for (auto& [id, e] : elems) {
    std::string line, why;
    bool ok = true;
    if (e.kind == ek_out || (e.kind == ek_inOut && e.assigns)) {
      if (!e.error.empty()) {
        why = e.error;
        ok = false;
      } else {
        std::string v;
        // The value is the whole left side here, so no outer parentheses are asked for; a negated
        // output brings its own.
        ok = value(e.source, false, v, why);
        line = e.negated ? "not(" + v + ")" : v;
      }
    } else if ((e.kind == ek_in || e.kind == ek_block) && !e.referenced) {
      // A result that goes nowhere goes to address 0.
      ok = value(static_cast<std::int64_t>(id), false, line, why);
    } else {
      continue;
    }
    if (ok && formulas) {
      // The parser sees the value alone, before "==" and the target are added.
      judge.Setfrm(line);
      if (!judge.OK()) {
        ok = false;
        why = "gives a formula the formula parser refuses (" + judge.errText() + ")";
      }
    }
    if (ok) {
      // An in-out variable used just as an operand does not get here, so its operand is written as
      // a target when something is assigned to it.
      result += line + "==" + (e.kind == ek_out || e.kind == ek_inOut ? e.operand : std::string("@0")) + "\r\n";
    } else {
      FProblems.push_back("ERROR: the FBD " + e.tag + " " + std::to_string(id) + " " + why +
                          "; its formula is left out");
    }
  }
  return result;
}

std::string TExternalPLCEditor2::getFormulaFromPOU(const IXMLProject_types_pous_pou& pou) {
  // The table exists while operands are replaced. It is emptied first, since names of a POU
  // translated earlier would otherwise be found for this one.
  if (FvarList) {
    FvarList->clear();
    pugi::xml_node intf = Child(pou.Node(), "interface");
    // Goes through all the lists of the interface and takes each variable that has both a name and
    // an address. The address is not checked here; resolveOperand does so when the variable is
    // used, so an unused one causes no error.
    for (pugi::xml_node l = intf.first_child(); l; l = l.next_sibling()) {
      if (l.type() != pugi::node_element) continue;
      for (pugi::xml_node v = l.first_child(); v; v = v.next_sibling())
        if (v.type() == pugi::node_element && v.attribute("name") && v.attribute("address"))
          FvarList->emplace_back(v.attribute("name").value(), std::string("@") + v.attribute("address").value());
    }
  }
  // getFormulaFromFBD clears the problems as well, but the return for other languages does not
  // reach it and would leave those of the previous call.
  FProblems.clear();
  IXMLBodyList bodies = pou.body();
  // A POU without a body is an exception, in contrast to a body in another language than FBD,
  // which gives an empty string.
  if (bodies.Count() == 0) throw EListError("List index out of bounds (0)");
  pugi::xml_node body = bodies[0].Node();
  pugi::xml_node first;
  // Text and comment nodes in front of the language element are passed over.
  for (pugi::xml_node c = body.first_child(); c && !first; c = c.next_sibling())
    if (c.type() == pugi::node_element) first = c;
  if (!first || Local(first.name()) != "FBD") return "";
  return getFormulaFromFBD(bodies[0].FBD());
}

// Gives formulas ready for the document: both replacements are on, so the lines are also judged by
// the formula parser. The operand switch has to be set before the call, as it creates the table
// that getFormulaFromPOU fills. Afterwards both switches are off, whatever they were before, and
// the table is gone, while FProblems stays for the caller.
std::string TExternalPLCEditor2::getMFormulaFromPOU(const IXMLProject_types_pous_pou& pou) {
  SetreplaceOperators(true);
  SetreplaceOperands(true);
  std::string r = getFormulaFromPOU(pou);
  SetreplaceOperators(false);
  SetreplaceOperands(false);
  return r;
}

}  // namespace gw
