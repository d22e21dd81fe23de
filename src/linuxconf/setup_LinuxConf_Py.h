#pragma once
// The device's Python functions that formulas may call: the script file
// "usr\local\etc\vanko\python\functions.py" and, read from it, the number of parameters
// of every function whose name starts with "py". The model never writes the file.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "setup_LinuxConf_Base.h"
#include "setup_frmc.h"

namespace gw {

class TLinuxConf_Py : public TLinuxConfGeneralMain {
 public:
  TLinuxConf_Py();
  ~TLinuxConf_Py() override;

  // The file becomes empty, the dictionary too.
  void loadDefaults();
  // Nothing: the file's text is the user's.
  void fromData() {}
  // Rebuilds the dictionary from the file's lines.
  void toData();
  // Parameters of the function, -1 when the file defines none of that name (letter case counts).
  std::int32_t argc(const std::string& name) const;
  const std::map<std::string, std::int32_t>& dict() const { return Fdict; }

  TLinuxConfFile* file_functions_py = nullptr;

 private:
  std::map<std::string, std::int32_t> Fdict;
};

// A one-line definition of a py function: trimmed, it starts with "def py" and ends with ":".
bool IsPyDefLine(std::string_view line);
// The definition as the formula call it describes: "def pyScale(x, k):" gives
// "pyScale(@x;@k)", "def pyNow():" gives "pyNow".
std::string PyDefToCall(std::string_view line);
// The formula check of one Python call against the device's functions: an unknown
// name, a call without arguments, or a call whose argument count differs gets its error;
// otherwise the token comes back as it is.
TFrmToken CheckPyCall(const TLinuxConf_Py& functions, const TFrmToken& token);

}  // namespace gw
