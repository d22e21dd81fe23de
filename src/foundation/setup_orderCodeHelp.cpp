#include "setup_orderCodeHelp.h"

#include <vector>

#include "gw_text.h"

namespace gw {

const std::string_view OrderCodeKindNames = "QB5/ZRK;VU6;VU6e;QBM;QBM-C;ZRK-A;HLK";

const std::string_view OrderCodePatterns =
    "VU6-e****-****-C*=VU6-e1112-R211-C0;QBM-**-*-M*=QBM-C1-D-M1;HLK-L*-**-**=HLK-LB-R4-HH;"
    "HLK-**-**-**-***=HLK-CL-S4-N, HLK-CL-S4-DD-PI";

const std::string_view OrderCodeFieldsVU6e =
    ";Processor=1 - Base model,2 - Custom model"
    ";Port C1=1 - COM1 or GPS,2 - ONE-wire input"
    ";GPS sync=1 - From Port C1,2 - GPS optical input"
    ";Expansion card 1=R - Card R,L - Card L"
    ";Port C2 conf.=1 - 4-wire RS485,2 - 2-wire RS485,3 - RS422"
    ";GPS optics=1 - VL (plastic),2 - ST (glass),X - None (with card L)"
    ";Port C3 optics=1 - VL (plastic),2 - ST (glass),X - None (with card L)"
    ";Secondary power=0 - Not supported,1 - Supported";

const std::string_view OrderCodeFieldsQBM =
    ";Processor=1 - Base model,2 - Custom model"
    ";Expansion card=N - No card,D - 8 DI and 3 DO,E - 16 DI and 6 DO,L - 3xRJ45 LAN,"
    "O - 1xRJ45 + 2xOptical LAN"
    ";Modem=0 - No modem,1 - 3G modem,2 - 4G modem";

const std::string_view OrderCodeFieldsHLKL =
    "Model=L - Light"
    ";Power=A - 230V AC 8/19xDI 4xDO,B - 230V AC 15xDI 4xDO"
    ";Optional interface=R - Radio module,N - Nothing"
    ";Modem=4 - 4G,5 - 5G,N - No modem"
    ";Extension card1=A - 8xDI 4xDO,B - HLK-L 8xDI 4xDO +DALI,F - A+A,G - B+A,H - 12xDI 230V AC 2xDO,"
    "I - 12xDI 230V AC 1xDO +DALI,J - 12xDI Dry contact 2xDO,K - 12xDI Dry contact 1xDO +DALI,N - Nothing"
    ";Extension card2=A - HLK-L 1xIO,H - 12xDI 230V AC 2xDO,I - 12xDI 230V AC 1xDO +DALI,"
    "J - 12xDI Dry contact 2xDO,K - 12xDI Dry contact 1xDO +DALI,N - Nothing";

const std::string_view OrderCodeFieldsHLK =
    "Model=L - Light,B - Base,C - Concentrator,E - Concentrator + IEC61850,R - B +SFP,G - C +SFP"
    ";Power=L - 11..33V DC,H - 20..60V DC"
    ";Optional interface=S - C4 serial,G - C4 GPS,N - Nothing"
    ";Modem=4 - 4G,5 - 5G,N - No modem"
    ";Extension card1=C - COM4,D - 8xDI 3xDO,E - 16xDI 6xDO,L - 3xRJ45 LAN,O - 1xRJ45 + 2xOptical LAN,"
    "N - Nothing"
    ";Extension card2=C - COM4,D - 8xDI 3xDO,N - Nothing"
    ";IEC61850=N - no,P - yes"
    ";DI wetting voltage=E - External,I - Internal"
    ";Redundant power supply=H - 20...60V DC,V - 40...160V DC";

namespace {

constexpr std::string_view kCRLF = "\r\n";
constexpr std::string_view kHLKLPattern = "HLK-L*-**-**";

struct Pattern {
  std::string pattern;
  std::string examples;
};

std::vector<std::string> SplitItems(std::string_view text) { return SplitString(text, ";"); }

std::vector<Pattern> Patterns() {
  std::vector<Pattern> result;
  for (const auto& item : SplitItems(OrderCodePatterns)) {
    const auto eq = item.find('=');
    result.push_back({item.substr(0, eq), eq == std::string::npos ? std::string() : item.substr(eq + 1)});
  }
  return result;
}

// The characters of a code, each with its UTF-8 bytes: a pattern position is one
// character, whatever its length in bytes.
std::vector<std::string> Characters(std::string_view code) {
  std::vector<std::string> r;
  for (std::size_t i = 0; i < code.size();) {
    std::size_t n = 1;
    while (i + n < code.size() && (static_cast<unsigned char>(code[i + n]) & 0xC0) == 0x80) ++n;
    r.emplace_back(code.substr(i, n));
    i += n;
  }
  return r;
}

bool FitsExactly(std::string_view code, std::string_view pattern) {
  const std::vector<std::string> chars = Characters(code);
  if (pattern.size() < chars.size()) return false;
  for (std::size_t i = 0; i < chars.size(); ++i)
    if (pattern[i] != '*' && (chars[i].size() != 1 || pattern[i] != chars[i][0])) return false;
  return true;
}

// The field with the given number of a stored field table; empty when there is none.
std::string FieldOf(std::string_view table, int n) {
  if (n < 0) return {};
  const auto fields = SplitItems(table);
  if (static_cast<std::size_t>(n) >= fields.size()) return {};
  return fields[static_cast<std::size_t>(n)];
}

std::string_view FieldTableOfCode(std::string_view code) {
  if (code.starts_with("VU6-e")) return OrderCodeFieldsVU6e;
  if (code.starts_with("QBM-")) return OrderCodeFieldsQBM;
  if (code.starts_with("HLK-L")) return OrderCodeFieldsHLKL;
  if (code.starts_with("HLK-")) return OrderCodeFieldsHLK;
  return {};
}

// Field n of the code's table; the light model's fifth part has the fields of the
// other HLK models' (its own table ends with the fourth part).
std::string FieldOfTable(std::string_view table, int n) {
  std::string f = FieldOf(table, n);
  if (f.empty() && table == OrderCodeFieldsHLKL) f = FieldOf(OrderCodeFieldsHLK, n);
  return f;
}

// "- Base model" for option '1' of "Processor=1 - Base model,2 - Custom model".
std::string OptionDescription(std::string_view field, char c) {
  const auto eq = field.find('=');
  if (eq == std::string_view::npos) return {};
  for (const auto& option : SplitString(field.substr(eq + 1), ",")) {
    if (!option.empty() && option[0] == c) return option.size() > 2 ? option.substr(2) : std::string();
  }
  return {};
}

}  // namespace

bool MatchPrefix(std::string_view code, std::string_view pattern, int& stars) {
  stars = 0;
  const std::vector<std::string> c = Characters(LowerCase(code));
  if (pattern.empty() || pattern.size() < c.size()) return false;
  const std::string p = LowerCase(pattern);
  for (std::size_t i = 0; i < c.size(); ++i) {
    if (p[i] == '*') {
      ++stars;
    } else if (c[i].size() != 1 || p[i] != c[i][0]) {
      return false;
    }
  }
  return true;
}

std::string FindPattern(std::string_view code) {
  if (code.size() > 2) {
    for (const auto& p : Patterns())
      if (FitsExactly(code, p.pattern)) return p.pattern;
  }
  for (const auto& name : SplitItems(OrderCodeKindNames))
    if (name == code) return name;
  return {};
}

std::string OrderCodeExamples(std::string_view code) {
  std::vector<std::string> examples;
  int stars = 0;
  for (const auto& name : SplitItems(OrderCodeKindNames))
    if (MatchPrefix(code, name, stars)) examples.push_back(name);
  for (const auto& p : Patterns())
    if (MatchPrefix(code, p.pattern, stars)) examples.push_back(p.examples);

  std::string result = examples.empty() ? std::string("No examples") : "Examples: " + JoinStrings(examples, ", ");

  const std::string p = FindPattern(code);
  int n = 0;
  if (p.empty() || !MatchPrefix(code, p, n)) return result;
  std::string field;
  if (p.starts_with("VU6-e"))
    field = FieldOf(OrderCodeFieldsVU6e, n);
  else if (p.starts_with("QBM-"))
    field = FieldOf(OrderCodeFieldsQBM, n);
  else if (code.starts_with("HLK-L"))
    // In its own pattern the first field explains the fixed "L"; in the five-part one the
    // "L" is a position of its own.
    field = FieldOfTable(OrderCodeFieldsHLKL, p == kHLKLPattern ? n + 1 : n);
  else if (p.starts_with("HLK-"))
    field = FieldOf(OrderCodeFieldsHLK, n);
  if (field.empty()) return result;

  std::string options = field;
  const auto eq = options.find('=');
  if (eq != std::string::npos) options.replace(eq, 1, std::string(kCRLF) + "    ");
  result += std::string(kCRLF) + "Options: " + std::string(kCRLF) + "  " +
            StringReplaceAll(options, ",", std::string(kCRLF) + "    ");
  return result;
}

std::string OrderCodeFieldHelp(std::string_view code) {
  std::string pattern = FindPattern(code);
  if (pattern.empty()) return {};
  if (pattern == kHLKLPattern) pattern[4] = '*';  // the model letter is explained too

  const std::string_view table = FieldTableOfCode(code);
  const std::vector<std::string> chars = Characters(code);
  std::string result(code);
  int fieldNo = 0;
  for (std::size_t i = 0; i < chars.size() && i < pattern.size(); ++i) {
    if (pattern[i] != '*') continue;
    const std::string field = FieldOfTable(table, fieldNo++);
    if (field.empty()) continue;
    const std::string name = field.substr(0, field.find('='));
    const std::string description = chars[i].size() == 1 ? OptionDescription(field, chars[i][0]) : std::string();
    result += std::string(kCRLF) + "  " + name + ": " + chars[i] + " " + description;
  }
  return result;
}

}  // namespace gw
