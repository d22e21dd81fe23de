#pragma once
// The signal table: every data point of a configuration with its name, IEC 60870-5
// type and up address, and whether each upward IEC 60870-5 link sends it. Written only.
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "setup_FileFormat.h"
#include "setup_LinuxConf_Strings.h"

namespace gw {

class Objekt;
class Port;

class TCSVSTFormat : public TFileFormat {
 public:
  TCSVSTFormat();

  // Appends the whole table to stl.
  bool generateCSV(TStrings& stl);
  // The IEC type identification of an object, 0 when none applies.
  static std::uint8_t iecTypeOfObject(const Objekt& o);
  // The mnemonic of a type identification, empty where it has none.
  const std::string& TypeMnemonic(std::uint8_t id) const { return IECTypeID[id & 127]; }
  // A row's fields joined by ";", a field with a blank, a control character, a double
  // quote or ";" in double quotes.
  static std::string JoinRow(const std::vector<std::string>& fields);

  std::array<std::string, 128> IECTypeID;
  std::vector<Port*> upPorts;

  // The names of the last export that the code page cannot hold, one text each; each
  // also goes to the warning event.
  const std::vector<std::string>& Warnings() const { return FWarnings; }
  void SetOnWarning(TFileFormatWarningEvent e) { FOnWarning = std::move(e); }

 private:
  void fillTypeIDs();
  void addHeaderRow(TStrings& stl);
  void addSignalRow(const Objekt& o, TStrings& stl);
  // Tells once of a name written with "?" for what the code page cannot hold.
  void CheckName(const std::string& what, const std::string& name);

  std::vector<std::string> FWarnings;
  std::set<std::string> FWarned;
  TFileFormatWarningEvent FOnWarning;
};

class TCSVSTFileFormat : public TCSVSTFormat {
 public:
  TCSVSTFileFormat();
  // The table in the ANSI code page with CR LF; the target is replaced only when the
  // whole file is written.
  bool FileSave(const std::string& fileName) override;
  const std::string& LastError() const { return FLastError; }

 private:
  std::string FLastError;
};

}  // namespace gw
