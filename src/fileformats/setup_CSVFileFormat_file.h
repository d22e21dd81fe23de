#pragma once
// The CSV configuration as a file: its lines, its text encoding, and the file operations
// of the framework (load, save, identification) over them.
#include <string>

#include "setup_CSVFileFormat.h"

namespace gw {

class TCSVFileFormat : public TCSVFormat {
 public:
  // The one name that loads the product's built-in defaults instead of a file.
  static constexpr const char* DefaultsName = "defaults.csv";

  TCSVFileFormat();

  const TEncoding& Encoding() const { return FEncoding; }
  // The encoding the file is written in; the next first line names it.
  void SetEncoding(const TEncoding& encoding);

  // Exactly "defaults.csv" loads the built-in defaults without touching the disk; any
  // other name is read in its detected encoding. False when the file cannot be read or
  // its first line is refused: the document then stays as it was.
  bool FileLoad(const std::string& fileName) override;
  // The first line alone; false when it is refused or the file cannot be read.
  bool LoadInfo(const std::string& fileName) override;
  bool FileSave(const std::string& fileName) override;
  // With an encoding, SetEncoding first. generate writes the document anew; otherwise
  // the lines last loaded go out again under a new first line of their own version.
  // The target is replaced only once the whole file is written; false (with the error
  // reported) when it cannot be.
  bool FileSaveEx(const std::string& fileName, const TEncoding* encoding, bool generate);
  void generateCSV(bool save7z, std::int32_t useminver);
  // Some sections of a file into the open configuration (loadCSVConfImport).
  bool loadConfImport(const std::string& fileName);
  // A device template in ANSI, or in the given encoding.
  bool saveTemplate(const std::string& fileName, const std::string& portCreate);
  bool saveTemplate(const std::string& fileName, const std::string& portCreate, const TEncoding& encoding);
  // The encoding a file is in: its byte-order mark, else the one its first line names,
  // else ANSI. The lines are read into the list on the way.
  TEncoding DetectEncoding(const std::string& fileName);

  // The lines as they stand, in FEncoding, replacing the file only once all is written;
  // false (reported) when it cannot be. With the settings' BackupEnabled a time-stamped
  // copy goes to the backup folder (a copy that fails is a warning).
  bool WriteLines(const std::string& fileName);

  TStrings& CSVStringList() { return FCSVStringList; }
  const TStrings& CSVStringList() const { return FCSVStringList; }

 private:
  // The lines into the file; backup as WriteLines.
  bool WriteText(const std::string& fileName, bool backup);
  // The file's lines into the list; false (reported) when it cannot be read.
  bool ReadFileLines(const std::string& fileName);
  // The bytes decoded into the list.
  TEncoding DecodeInPlace(std::string_view bytes);

  TEncoding FEncoding;
  TStrings FCSVStringList;
};

}  // namespace gw
