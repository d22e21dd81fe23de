#include "setup_LinuxConf_Py.h"

#include "gw_text.h"
#include "setup_frm_convert.h"

namespace gw {

TLinuxConf_Py::TLinuxConf_Py() {
  file_functions_py = AddConfFile("usr\\local\\etc\\vanko\\python\\functions.py", "");
  file_functions_py->Setmode(lcm_Manual);
}

TLinuxConf_Py::~TLinuxConf_Py() = default;

void TLinuxConf_Py::loadDefaults() {
  LoadFileDefaults(file_functions_py);
  Fdict.clear();
}

void TLinuxConf_Py::toData() {
  Fdict.clear();
  for (const std::string& line : file_functions_py->data()) {
    if (!IsPyDefLine(line)) continue;
    TFrmTokenList postfix;
    // A parameter list the tokenizer does not accept leaves the count unknown.
    if (formulaToPostfix(PyDefToCall(line), postfix).hasError()) continue;
    const TFrmToken call = postfix.LastOrInit();
    if ((call.opType == fop_py || call.opType == fop_py_simple) && call.argc >= 0) Fdict[call.token] = call.argc;
  }
}

std::int32_t TLinuxConf_Py::argc(const std::string& name) const {
  auto it = Fdict.find(name);
  return it == Fdict.end() ? -1 : it->second;
}

bool IsPyDefLine(std::string_view line) {
  const std::string t = Trim(line);
  return t.starts_with("def py") && t.ends_with(":");
}

std::string PyDefToCall(std::string_view line) {
  std::string s = StringReplaceAll(line, " ", "");
  if (auto p = s.find('('); p != std::string::npos) s.replace(p, 1, "(@");
  s = StringReplaceAll(s, ",", ";@");
  // From the fourth character through the first ")": the word "def" goes.
  const std::size_t close = s.find(')');
  s = close == std::string::npos || close < 3 ? std::string() : Trim(s.substr(3, close - 2));
  if (auto p = s.find("(@)"); p != std::string::npos) s.erase(p, 3);
  return s;
}

TFrmToken CheckPyCall(const TLinuxConf_Py& functions, const TFrmToken& token) {
  TFrmToken r = token;
  const std::int32_t n = functions.argc(token.token);
  if (n < 0)
    r.errType = ftet_py_not_found;
  else if (token.argc == 0)
    r.errType = ftet_py_zero_argc;
  else if (n != token.argc)
    r.errType = ftet_py_argc;
  return r;
}

}  // namespace gw
