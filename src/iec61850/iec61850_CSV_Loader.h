#pragma once
// The parse cache of an SCL file (".cache.csv"): one record per line, fields split by
// ";", read back instead of parsing the SCL file again.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "iec61850_data.h"

namespace gw {

// A cache file that cannot stand for its SCL file: cut short, not a cache at all, or
// written before caches got their end record. The caller parses the SCL file again. A
// record cut short is one case of it, hence the base.
class E61850CacheStale : public ERangeError {
 public:
  using ERangeError::ERangeError;
};

class T61850CSV : public T61850_Loader {
 public:
  T61850CSV() = default;

  // Header only: file name, md5, versions (within the first six lines).
  void InitData(const std::string& FileName, T61850Data& data) override;
  void InitDataStl(const std::vector<std::string>& lines, T61850Data& data);
  // Everything; the model's derived lists are rebuilt and fromCache set. A file without
  // its end record, or whose end record counts other IEDs and objects than it holds, or
  // whose lines before it differ from the digest it carries, or with bytes that are not
  // UTF-8 after its UTF8 marker, fails with E61850CacheStale and leaves the model empty.
  void Load(const std::string& FileName, T61850Data& data) override;
  // The records of the lines; `complete` tells whether the end record closed them.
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
  // The last full read ended with an end record whose counts match what was read.
  bool complete = false;
  // A cache file's IED records are read in blocks of about this many bytes on threads of
  // their own (at most one block per processor, eight at most).
  std::size_t parallelBlockBytes = std::size_t{1} << 20;

 private:
  std::string FStale;  // why the last full read is not complete, when known
  struct TLines;
  struct TTextDigest;
  struct TBody;
  // An IED, DS, OBJ, OSI_SUPPLIED or RPC record; false for any other tag.
  bool BodyRecord(TBody& b, TLines& lines, std::size_t no, const std::string& source) const;
  // The IED records from `at` up to `end` read in blocks on threads; false (nothing added)
  // when a block holds anything but IED records and what follows them, or fails.
  bool LoadBodyParallel(std::string_view text, std::size_t at, std::size_t end, TBody& b,
                        std::size_t& lines) const;
  // text: the digest of the lines before the last one and the UTF-8 check, made meanwhile.
  void LoadLines(TLines& lines, T61850Data& data, const std::string& source, TTextDigest* text = nullptr);
  void InitLines(TLines& lines, T61850Data& data, const std::string& source);
};

// Splits one line into fields by the cache's rules (blanks separate unquoted fields).
void DecodeCsvRecord(std::string_view line, std::vector<std::string>& fields);
// The same with fields that are views into the line; a field with doubled quotes is
// unquoted into scratch (emptied first), which must live as long as the fields.
void DecodeCsvRecordViews(std::string_view line, std::vector<std::string_view>& fields,
                          std::deque<std::string>& scratch);
// Joins fields, quoting those with ";", a double quote or a character of code 1 to 32.
std::string EncodeCsvRecord(const std::vector<std::string>& fields);
// Rewrites the line breaks of an XML text so that it fits on one line and still parses
// to the same content: a character reference in text, a blank in tags and attribute
// values (where a parser reads a line break as a blank anyway).
std::string XmlLineBreaksEscaped(std::string_view xml);
// Reads a text file by its byte-order mark, else in the 8-bit code page, else (with the
// "UTF8" marker record in its first five lines) as UTF-8, where bytes that are not UTF-8
// fail with E61850CacheStale naming line and column; split at CR LF, CR and LF.
std::vector<std::string> ReadCacheLines(const std::string& FileName);
// The same text, not split.
std::string ReadCacheText(const std::string& FileName);

}  // namespace gw
