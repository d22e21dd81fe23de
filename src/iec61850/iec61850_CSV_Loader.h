#pragma once
// The parse cache of an SCL file (".cache.csv"): one record per line, fields split by
// ";", read back instead of parsing the SCL file again.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "iec61850_data.h"

namespace gw {

class T61850CSV : public T61850_Loader {
 public:
  T61850CSV() = default;

  // Header only: file name, md5, versions (within the first six lines).
  void InitData(const std::string& FileName, T61850Data& data) override;
  void InitDataStl(const std::vector<std::string>& lines, T61850Data& data);
  // Everything; the model's derived lists are rebuilt and fromCache set.
  void Load(const std::string& FileName, T61850Data& data) override;
  void LoadStl(const std::vector<std::string>& lines, T61850Data& data);
  // Writes a temporary file beside the target and replaces the target when complete.
  void Save(const std::string& FileName, const T61850Data& data);
  void SaveStl(std::vector<std::string>& lines, const T61850Data& data);

  // The field buffer of one record.
  std::vector<std::string> csvLine;
  // The save version in force (IED record layout).
  std::int32_t csvSaveVersion = 0;
  // The file carries (or gets) the "UTF8" marker record.
  bool utf8 = false;

 private:
  void LoadLines(const std::vector<std::string>& lines, T61850Data& data, const std::string& source);
  void InitLines(const std::vector<std::string>& lines, T61850Data& data, const std::string& source);
};

// Splits one line into fields by the cache's rules (blanks separate unquoted fields).
void DecodeCsvRecord(std::string_view line, std::vector<std::string>& fields);
// Joins fields, quoting those with ";", a double quote or a character of code 1 to 32.
std::string EncodeCsvRecord(const std::vector<std::string>& fields);
// Rewrites the line breaks of an XML text so that it fits on one line and still parses
// to the same content: a character reference in text, a blank in tags and attribute
// values (where a parser reads a line break as a blank anyway).
std::string XmlLineBreaksEscaped(std::string_view xml);
// Reads a text file by its byte-order mark, else in the 8-bit code page, else (with the
// "UTF8" marker record in its first five lines) as UTF-8; split at CR LF, CR and LF.
std::vector<std::string> ReadCacheLines(const std::string& FileName);

}  // namespace gw
