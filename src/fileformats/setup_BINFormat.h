#pragma once
// The BIN configuration image: the configuration as an array of 16-bit words (header,
// records, text blocks, a bzip2 text part and a checksum) that the older gateways keep
// and that the serial link carries. TBINFormat builds the document from an image and an
// image from the document; TBINFileFormat does the same for "gwSetup.bin" files.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "setup_FileFormat.h"
#include "setup_binfrm.h"

namespace gw {

class TGWSetupData;
class TCSVFormat;

// Message and title for the user; ret answers back (the format ignores it).
using TBINOnError = std::function<void(const std::string& mes, const std::string& title, std::int32_t& ret)>;

// The XML part of the image belongs to the XML format: it is plugged in here. Without a
// generator no XML part is written; without a reader the XML lines read are only kept.
struct TBINXMLPart {
  std::function<std::string()> utf8Text;
  std::function<bool(const std::string& text)> load;
  // The product code the XML text names; empty when none.
  std::function<std::string(const std::string& text)> productCode;
};

class TBINFormat : public TFileFormat {
 public:
  static constexpr std::size_t kHeaderWords = 32;
  static constexpr std::size_t kPortWords = 16, kDeviceWords = 10, kObjectWords = 18, kMemberWords = 4;
  static constexpr std::size_t kModemWords = 32, kZRKFilterWords = 26, kUnitFilterWords = 106;
  static constexpr std::size_t kQBMBlockWords = 198, kTCPIPWords = 6;
  // What a QB5 gateway holds.
  static constexpr std::size_t kQB5MaxWords = 0x40000;
  // The largest file read: 8 MiB.
  static constexpr std::uint64_t kMaxFileBytes = 8u * 1024u * 1024u;

  TBINFormat();

  // 3855 plus the first count-1 words, modulo 65536; 3855 for count < 2.
  static std::uint16_t Checksum(const std::uint16_t* words, std::size_t count);

  // The full read into the document (which the caller has reset).
  bool ArrayToObjects(const std::uint16_t* arrayP, std::size_t length);
  // The image of the document; false with no image (the reason went to OnError and
  // LastError).
  bool ObjectsToArray(std::vector<std::uint16_t>& image, std::int32_t MakeSetupVer, bool writeGWPart);
  // Long enough for a header and a checksum, and the checksum right; else reported.
  bool CheckImage(const std::uint16_t* a, std::size_t n);
  // The whole image checked before any of it is taken: the checksum, every block inside
  // the image and a text part that unpacks; false with the reason reported.
  bool CheckWholeImage(const std::uint16_t* a, std::size_t n);
  // The whole image checked, then the document reset and the image read into it: an
  // image that cannot be taken leaves the configuration as it was.
  bool LoadImage(const std::uint16_t* a, std::size_t n);
  // The quick read: the header into the general settings (no records), the XML part's
  // lines into KalvexXMLString; true whenever the checksum is right.
  bool LoadBinOnlyInfo(const std::uint16_t* arrayP, std::size_t length, std::vector<std::string>& KalvexXMLString);
  // The quick read and the product code its XML part names (empty when none).
  bool LoadInfoArr(const std::uint16_t* arrayP, std::size_t length);
  // Whether the image of the last quick read held an XML part: one that names no
  // product is damaged or foreign, not missing.
  bool InfoHadXMLPart() const { return FInfoHadXML; }
  // With readFormulaMembersList on: every formula's steps replaced by the member records
  // the last read collected (operands of addresses stay position numbers).
  void AssignFormulaMembers();

  void SetOnError(TBINOnError e) { FOnError = std::move(e); }
  void SetXMLPart(TBINXMLPart x) { FXML = std::move(x); }
  // The CSV format that writes and reads the QBM I/O section (not owned).
  void SetcsvFormat(TCSVFormat* f) { FcsvFormat = f; }
  // The last save's log, a line per block and record.
  const std::vector<std::string>& binSaveLog() const;
  // The XML lines of the last image read (UTF-8).
  const std::vector<std::string>& XMLLines() const { return FXMLLines; }
  // The last message reported, for callers without a handler.
  const std::string& LastError() const { return FLastError; }

  bool IgnoreFormulaErrors = false;
  // A save names what the image cannot hold (names, characters); off where files beside
  // the image keep them (the setup archive).
  bool NameWhatIsLeftOut = true;
  // Collect the member records into binFormulaMembersList when reading.
  bool readFormulaMembersList = false;
  TFormulaMembersList binFormulaMembersList;
  std::uint8_t qbmIObin = 0;
  std::uint16_t CRC_calc = 0;
  std::uint16_t CRC_read = 0;
  bool FilterSetupIncluded = false;
  std::array<std::array<std::uint16_t, kUnitFilterWords>, 4> DIDOfilters{};
  std::array<std::uint16_t, kZRKFilterWords> ZRKDIDOAIfilters{};

 protected:
  std::string FLastError;
  std::int32_t ReportError(const std::string& mes, const std::string& title);
  TGWSetupData* Doc() const;

 private:
  bool ArrayToObjectsBinOnly(const std::uint16_t* a, std::size_t n);
  void ArrayToFormulaMembers(const std::uint16_t* arrayP, std::size_t offset, std::size_t count);
  bool BuildImage(std::vector<std::uint16_t>& image, std::int32_t MakeSetupVer, bool writeGWPart);
  bool PrepareFormulas(std::int32_t U);
  // The text part's lines, each encoded and ended where it is made.
  struct TTextPart;
  void TextLines(bool newLayout, std::int32_t U, TTextPart& out);
  // The filter buffers into the built-in I/O objects (the units the image holds), and back.
  void FiltersToObjects(std::size_t units);
  void ObjectsToFilters();

  TBINOnError FOnError;
  TBINXMLPart FXML;
  bool FInfoHadXML = false;
  TCSVFormat* FcsvFormat = nullptr;
  // The save log is written into one buffer (a line per record would be an allocation
  // each); its lines are cut out when asked for.
  std::string FbinSaveLogText;
  std::vector<std::size_t> FbinSaveLogEnds;
  mutable std::vector<std::string> FbinSaveLog;
  mutable bool FbinSaveLogCut = true;
  std::vector<std::string> FXMLLines;
  // The text part's lines CheckWholeImage unpacked; LoadImage's read takes them.
  std::vector<std::string> FCheckedText;
  bool FTextChecked = false;
  // Up address and position number, sorted by address with the first object of each
  // address only; built by PrepareFormulas for the member records.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> FPositions;
  const std::uint32_t* PositionOf(std::uint32_t up) const;
};

class TBINFileFormat : public TBINFormat {
 public:
  // Reads a file into words: an odd last byte is dropped, a file over 8 MiB refused
  // (gw::Error naming the file).
  static std::vector<std::uint16_t> ReadWords(const std::string& fname);

  bool BinaryFileRead(const std::string& fname);
  bool BinaryFileWrite(const std::string& fname, std::int32_t MakeSetupVer, bool writeGWPart);
  bool BinaryFileWrite(const std::string& fname, const std::uint16_t* arrayP, std::size_t len);

  bool LoadInfo(const std::string& fileName) override;
  bool FileSave(const std::string& fileName) override;
  bool FileLoad(const std::string& fileName) override;
};

}  // namespace gw
