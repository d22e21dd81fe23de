#pragma once
// The one entry through which a configuration is opened and saved: it owns a format
// object per file type, recognises a file by its content and extension, and wraps
// every load and save in the same steps (save bracket, history row, after-load fixes,
// the saved mark). TGWSetupDataFile is a scratch document with a loader/saver of its own.
#include <cstdint>
#include <memory>
#include <string>

#include "setup_BINFormat.h"
#include "setup_CSV2000FileFormat.h"
#include "setup_CSVFileFormat_file.h"
#include "setup_Constants.h"
#include "setup_FileFormat.h"
#include "setup_TarXzFormat.h"
#include "setup_csvSTFileFormat.h"
#include "setup_data.h"

namespace gw {

class TProductConfSettings;

// Stands in for a file type whose format is not built yet (the XML configuration): it refuses every file with its reason. The real
// format takes its place in TConfLoaderSaver's constructor.
class TPendingFileFormat : public TFileFormat {
 public:
  TPendingFileFormat(TGW_SaveType type, std::string reason);
  bool FileLoad(const std::string& fileName) override;
  bool FileSave(const std::string& fileName) override;
  const std::string& Reason() const { return FReason; }

 private:
  std::string FReason;
};

class TConfLoaderSaver {
 public:
  TConfLoaderSaver();
  ~TConfLoaderSaver();
  TConfLoaderSaver(const TConfLoaderSaver&) = delete;
  TConfLoaderSaver& operator=(const TConfLoaderSaver&) = delete;

  TGWSetupData* GWSetup() const { return FZXTData; }
  // Every format but the fallback one works on this document from now on (not owned).
  void SetGWSetup(TGWSetupData* doc);

  // typ 0 or gw_fileAny asks for detection and receives the detected type.
  bool Load(const std::string& fname);
  bool Load(const std::string& fname, TGW_SaveType& typ);
  // The CSV format's lines, read by its LoadInfo just before, loaded as Load loads the
  // file: a pipe gives its bytes only once.
  bool LoadCSVLines(TGW_SaveType typ = gw_fileCSV);
  // The file's product code becomes the document's (defCode when it is not valid) and
  // the file is loaded; a SCADA object list loads into the current product. False, with
  // the document as it was, when neither applies or the load fails.
  bool LoadwPC(const std::string& fname, const std::string& defCode);
  // The product code a file declares; the document is not touched.
  bool GetConfProductCode(const std::string& fname, std::string& code, TGW_SaveType& typ);
  // Why a file of the type whose code GetConfProductCode just read names no product.
  std::string NoProductReason(TGW_SaveType typ) const;
  bool Save(const std::string& fname);
  bool Save(const std::string& fname, TGW_SaveType& typ);
  // The serial link's word image into the document, and a new one from it.
  bool LoadCOM(const std::uint16_t* arrayP, std::int32_t length);
  bool SaveCOM(std::unique_ptr<std::uint16_t[]>& arrayP, std::int32_t& Size, std::int32_t MakeSetupVer,
               bool writeGWPart);
  // The XML format's document built inside a save bracket.
  bool CreateXML();

  // Which product settings describe the configuration just loaded.
  const TProductConfSettings& setupProductFromConf() const;
  std::string setupTypeFromConf() const;

  // By the name's ending, exact and case-sensitive, a trailing ".tmp" allowed; gw_fileAny
  // when none fits.
  static TGW_SaveType typeFromExtension(const std::string& fname);
  // gw_file2000CSV when the first 256 bytes are a SCADA export's, else gw_fileAny (also
  // for a pipe or device, whose bytes are left unread). Raises gw::Error when the file
  // cannot be read.
  static TGW_SaveType typeFromFingerprint(const std::string& fname);
  static TGW_SaveType detectType(const std::string& fname);
  // The format of a type (the fallback one for 0, gw_fileAny and unknown values); the CSV
  // types set the CSV format's encoding first.
  TFileFormat& formatForType(TGW_SaveType typ);
  // Whether files of the type can be loaded (or saved) now.
  bool canLoadType(TGW_SaveType typ) const;
  bool canSaveType(TGW_SaveType typ) const;

  // Why the last operation failed, where the loader/saver or the format knows it (the
  // CSV format reports its own messages through its notify event); after a success,
  // what the format left out or changed (a SCADA list's rows over the limits, names an
  // export could not write in the code page); empty otherwise.
  const std::string& LastError() const { return FLastError; }

  TFileFormat& xml() const { return *FKalvexXML; }
  TCSVFileFormat& csv() const { return *FcsvFormat; }
  TBINFileFormat& bin() const { return *FbinFormat; }
  TTarXzFileFormat& tarxz() const { return *FtarxzFormat; }
  TCSV2000FileFormat& csv2000() const { return *Fcsv2000Format; }
  TCSVSTFileFormat& csvST() const { return *FcsvSTFormat; }
  TFileFormat* format() const { return FFileFormat; }

 private:
  // What every successful load does to the document afterwards.
  void AfterLoad(TGW_SaveType typ);
  // The reason the format gives for its last failure.
  std::string FormatError(const TFileFormat& f, TGW_SaveType typ, const std::string& fname) const;

  std::unique_ptr<TFileFormat> FunknownFormat;
  std::unique_ptr<TFileFormat> FKalvexXML;
  std::unique_ptr<TCSVFileFormat> FcsvFormat;
  std::unique_ptr<TCSV2000FileFormat> Fcsv2000Format;
  std::unique_ptr<TCSVSTFileFormat> FcsvSTFormat;
  std::unique_ptr<TBINFileFormat> FbinFormat;
  std::unique_ptr<TTarXzFileFormat> FtarxzFormat;
  TGWSetupData* FZXTData = nullptr;
  TFileFormat* FFileFormat = nullptr;
  std::string FLastError;
};

class TGWSetupDataFile : public TGWSetupData {
 public:
  explicit TGWSetupDataFile(const TGWSetupSettings* settings = nullptr);
  ~TGWSetupDataFile() override;

  TConfLoaderSaver& ls() const { return *FLS; }
  TCSVFileFormat& csvFormat() const { return FLS->csv(); }
  TBINFileFormat& binFormat() const { return FLS->bin(); }
  TTarXzFileFormat& tarxzFormat() const { return FLS->tarxz(); }
  TFileFormat& KalvexXML() const { return FLS->xml(); }
  TCSV2000FileFormat& csv2000() const { return FLS->csv2000(); }

  // initDef: the file's product code (when it has one) and that product's built-in
  // defaults first; then the file, its type detected.
  bool FileLoad(const std::string& fname, bool initDef);
  bool FileSave(const std::string& fname);
  bool loadCSVDefaults();
  bool reCreateXml();

 private:
  std::unique_ptr<TConfLoaderSaver> FLS;
};

}  // namespace gw
