#pragma once
// The bridge to an outside PLCopen editor: writes the configuration's objects into a
// PLCopen TC6 project as variables, starts the editor on the project and turns the
// FBD networks of the project's POUs back into formula lines "expression==@target".
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "setup_ExternalApp.h"
#include "setup_tc6_xml_v201.h"

namespace gw {

class TGWSetupBaseData;
class Objekt;

class TExternalPLCEditor2 : public TExternalApp0 {
 public:
  // The editor program, below the program folder.
  static constexpr const char* EditorScript = "plcEditor/plcopeneditor/plcopeneditor.py";

  // startupDir: the program folder; act, def: the names of the active and the default
  // project files in it. The interpreter is the PLCEditorInterpreter setting.
  TExternalPLCEditor2(const std::string& startupDir, const std::string& act, const std::string& def,
                      TGWSetupBaseData* doc = nullptr);
  TExternalPLCEditor2(const std::string& startupDir, const std::string& act, const std::string& def,
                      const std::string& interpreter, TGWSetupBaseData* doc);
  ~TExternalPLCEditor2() override;

  // The interpreter, the editor and the project: an argument vector, no shell.
  static std::vector<std::string> EditorCommand(const std::string& interpreter, const std::string& startupDir,
                                                const std::string& activeFile);

  // The loaded project; empty until Load, OpenDefault or OpenXML.
  tc6::IXMLProject plcXML;

  const std::string& dir() const { return Fdir; }
  void Setdir(const std::string& v) { Fdir = v; }
  const std::string& ActiveFile() const { return FActiveFile; }
  const std::string& DefaultFile() const { return FDefaultFile; }
  const std::string& Interpreter() const { return FInterpreter; }
  TGWSetupBaseData* Document() const { return FDoc; }
  void SetDocument(TGWSetupBaseData* doc) { FDoc = doc; }

  bool replaceOperators() const { return FreplaceOperators; }
  void SetreplaceOperators(bool v) { FreplaceOperators = v; }
  bool replaceOperands() const { return FreplaceOperands; }
  // On: a new, empty variable table; off: the table goes.
  void SetreplaceOperands(bool v);
  // The variable table of the POU translated last, as (name, "@" + address).
  const std::vector<std::pair<std::string, std::string>>* VarList() const { return FvarList.get(); }

  // The interpreter exists as a program file.
  bool exists() const;

  // A parse error or another root fails and leaves plcXML as it was.
  void Load(std::string_view st);
  void Load(const std::vector<std::string>& st);
  // Loads the default file, when there is one, and saves it as the active file.
  void OpenDefault();
  // Loads the active file, puts the configuration's objects into every POU and saves.
  void OpenXML();
  // Writes the project to the active file as UTF-8 with its declaration; the file is
  // replaced only when complete. Fails (EXMLDocError) without a project or when the
  // file cannot be written.
  void Save();
  // The project's XML text as the configuration keeps it (unformatted); empty without one.
  std::string ProjectText() const;

  // The formula lines of one FBD network, each followed by CRLF. With both replacements
  // on, each line is one the document's formula judge takes (by the tree without a
  // document); operands are objects ("@" and an up-address) or literal numbers.
  std::string getFormulaFromFBD(const tc6::IXMLBody_FBD& fbd);
  // Of a POU whose first body is FBD (empty for another POU); refreshes the variable
  // table while replaceOperands is on.
  std::string getFormulaFromPOU(const tc6::IXMLProject_types_pous_pou& pou);
  // getFormulaFromPOU with both replacements on, both off again afterwards.
  std::string getMFormulaFromPOU(const tc6::IXMLProject_types_pous_pou& pou);
  // What the last translation could not translate: "ERROR: " lines naming the element.
  // Such lines are left out of its result.
  const std::vector<std::string>& Problems() const { return FProblems; }

  // The name a variable of the object type and up-address gets: "DI_1201".
  static std::string ObjectVariableName(std::uint8_t objectType, std::uint32_t addrUp);
  // The elementary type of its variable: BOOL for the binary types, INT for the others.
  static const char* ObjectVariableType(std::uint8_t objectType);
  // The operator or function of a block type, upper-cased first; empty when the
  // formula language has none.
  static std::string mapOperator(std::string_view typeName);
  // 1201 for "@1201", "1201" and "DI_1201"; 0 when the text names no address.
  static std::uint32_t addressFromOperand(std::string_view text);

 protected:
  // Adds the configuration's objects and formulas to every POU's interface, each variable
  // marked as the bridge's in its additional data.
  virtual void writeObjectVariables();

 private:
  void clearInterfaces();
  // A variable's name, "@" and an up-address, or a literal number to formula text; false
  // with why for what names no object.
  bool resolveOperand(const std::string& text, std::string& out, std::string& why) const;

  std::string Fdir, FActiveFile, FDefaultFile, FInterpreter;
  TGWSetupBaseData* FDoc = nullptr;
  bool FreplaceOperands = false;
  bool FreplaceOperators = false;
  std::unique_ptr<std::vector<std::pair<std::string, std::string>>> FvarList;
  std::vector<std::string> FProblems;
};

}  // namespace gw
