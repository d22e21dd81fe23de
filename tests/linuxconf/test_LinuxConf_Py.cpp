/*
 * Checks how Python function definitions in a script become callable from formulas. Definition
 * lines are turned into formula calls, toData collects the parameter count of each accepted
 * definition by name, and the formula parser asks for these counts through its OnCheckPy hook.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup_LinuxConf_Py.h"
#include "setup_frm.h"
#include "setup_frm_convert.h"

namespace gw {
namespace {

// IsPyDefLine is the stricter of the two: one blank after def, a name starting with py and only
// blanks after the colon. PyDefToCall still builds a call from "def  pyTwoBlanks(a):", but gives
// an empty text when the parenthesis is not closed.
TEST(PythonFunctions, DefinitionLinesBecomeFormulaCalls) {
  struct Case {
    const char* line;
    bool def;
    const char* call;
  };
  const Case cases[] = {
      {"def pyScale(x, k):", true, "pyScale(@x;@k)"},
      {"def pyNow():", true, "pyNow"},
      {"    def pyIndented(a,b,  c):  ", true, "pyIndented(@a;@b;@c)"},
      {"def  pyTwoBlanks(a):", false, "pyTwoBlanks(@a)"},
      {"def pyComment(a): # note", false, "pyComment(@a)"},
      {"def pyOpen(a,", false, ""},
      {"def scale(x):", false, "scale(@x)"},
      {"Def pyUpper(x):", false, "pyUpper(@x)"},
      {"", false, ""},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(IsPyDefLine(k.line), k.def) << k.line;
    EXPECT_EQ(PyDefToCall(k.line), k.call) << k.line;
  }
}

TEST(PythonFunctions, ParameterCountsComeFromTheScript) {
  TLinuxConf_Py py;
  EXPECT_EQ(py.file_functions_py->LinuxPath(), "usr\\local\\etc\\vanko\\python\\functions.py");
  EXPECT_EQ(py.file_functions_py->mode(), lcm_Manual);
  py.file_functions_py->Setdata({
      "import math",
      "def pyScale(x, k):",
      "    return x * k",
      "def pyNow():",
      "def  pyTwoBlanks(a):",
      "def pyTwice(a):",
      "def pyTwice(a, b, c):",
      "def scale(x):",
      "def pyLong(a,",
      "           b):",
      "class Helper:",
      "    def pyMethod(self, v):",
      // A parameter list the tokenizer refuses gives no count at all.
      "def pyBad(a,b=2pyBad(a,b=2):",
  });
  py.toData();
  // A call written without parentheses, as the formula language counts it.
  TFrmTokenList bare;
  formulaToPostfix("pyNow", bare);
  struct Case {
    const char* name;
    std::int32_t argc;
  };
  const Case cases[] = {
      {"pyScale", 2}, {"pyNow", bare.LastOrInit().argc}, {"pyTwoBlanks", -1}, {"pyTwice", 3},
      {"scale", -1},  {"pyLong", -1},                     {"pyMethod", 2},     {"pyscale", -1}, {"pyBad", -1},
  };
  // -1 means no known function. The later pyTwice wins with 3, self counts as a parameter of
  // pyMethod, and a list running over two lines is not taken.
  for (const Case& k : cases) EXPECT_EQ(py.argc(k.name), k.argc) << k.name;
  // pyScale, pyNow, pyTwice and pyMethod; the repeated name has one entry.
  EXPECT_EQ(py.dict().size(), 4u);

  // An empty file knows no function; fromData leaves the user's text alone.
  py.fromData();
  EXPECT_EQ(py.file_functions_py->data().size(), 13u);
  py.loadDefaults();
  EXPECT_TRUE(py.file_functions_py->data().empty());
  // loadDefaults already forgets the functions, before toData runs again.
  EXPECT_EQ(py.argc("pyScale"), -1);
  py.toData();
  EXPECT_TRUE(py.dict().empty());
}

TEST(PythonFunctions, FormulaCallsAreCheckedAgainstTheScript) {
  TLinuxConf_Py py;
  py.file_functions_py->Setdata({"def pyScale(x, k):", "def pyNow():"});
  py.toData();
  struct Case {
    const char* formula;
    TTokenErrType err;
  };
  const Case cases[] = {
      {"pyScale(@1;@2)", ftet_init},
      {"pyScale(@1;@2;@3)", ftet_py_argc},
      {"pyScale(@1)+1", ftet_py_argc},
      {"pyScale", ftet_py_zero_argc},
      {"pyMissing(@1;@2)", ftet_py_not_found},
      {"pymissing", ftet_py_not_found},
  };
  for (const Case& k : cases) {
    TFrmParser p;
    // Set before Setfrm, because the error is read right after that call. The lambda holds py by
    // reference, and py outlives each parser.
    p.OnCheckPy = [&py](const TFrmToken& t) { return CheckPyCall(py, t); };
    p.Setfrm(k.formula);
    EXPECT_EQ(p.errToken().errType, k.err) << k.formula << ": " << p.errText();
  }
}

}  // namespace
}  // namespace gw
