#pragma once
// The setup archive of the newer devices: the configuration (CSV, BIN image, XML) and
// the device's Linux files as one file tree, packed as tar then xz by 7-Zip.
// TTarXzFormat writes the tree into the save work folder and reads an unpacked one from
// the open work folder; TTarXzFileFormat packs and unpacks the .tar.xz file.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "a7z.h"
#include "setup_BINFormat.h"
#include "setup_CSVFileFormat_file.h"
#include "setup_Constants.h"
#include "setup_FileFormat.h"
#include "setup_LinuxConf_Base.h"
#include "setup_LinuxConf_encoding.h"

namespace gw {

class TDosThreadCont;

class TTarXzFormat : public TFileFormat {
 public:
  TTarXzFormat();
  ~TTarXzFormat() override;

  // Writes the tree into the save work folder inside the save bracket; false without a
  // document, when the folder cannot be made or the BIN image cannot be written.
  bool saveLinuxFiles();
  // Reads the tree of the open work folder into the document and its Linux files.
  bool loadLinuxFiles();
  // The product code of the unpacked tree into saveType; the document is not touched.
  bool readTreeProductCode();

  // "/" + the tree path with "/" separators.
  static std::string archiveName(const std::string& treePath);

  TGW_SaveType baseConfType() const { return FbaseConfType; }
  // Only gw_fileCSV and gw_fileBIN are taken.
  void SetbaseConfType(TGW_SaveType t);
  TCSVFileFormat* csvFormat() const { return FcsvFormat; }
  void SetcsvFormat(TCSVFileFormat* f) { FcsvFormat = f; }
  TBINFileFormat* binFormat() const { return FbinFormat; }
  void SetbinFormat(TBINFileFormat* f) { FbinFormat = f; }
  TFileFormat* KalvexXML() const { return FKalvexXML; }
  void SetKalvexXML(TFileFormat* f) { FKalvexXML = f; }
  const TEncoding& CSVLegacyEncoding() const { return FCSVLegacyEncoding; }
  void SetCSVLegacyEncoding(const TEncoding& e) { FCSVLegacyEncoding = e; }

  const TStrings& LoadedList() const { return FLoadedList; }
  const TStrings& NotLoadedList() const { return FNotLoadedList; }
  // Why the last call failed, or after a success what it left out (SCL files it could
  // not take into the tree, files of a loaded tree no model reads); empty otherwise.
  const std::string& LastError() const { return FLastError; }

  // The work folders (ending in "/"); the settings give them, tests may move them.
  const std::string& TempSaveFolder() const { return FTempSaveFolder; }
  const std::string& TempOpenFolder() const { return FTempOpenFolder; }
  void SetTempFolders(const std::string& saveFolder, const std::string& openFolder);

 protected:
  bool saveTree();
  bool loadTree();
  void saveTreeFile(TLinuxConfFile* file);
  bool loadTreeFile(TLinuxConfFile* file);
  void chooseLoadEncoding();
  bool readSetupCSV();
  bool readSetupXML(std::string& text);
  void writeMd5sum();
  void save61850Files();
  void record(const std::string& archive, const std::string& local);
  void startLists();
  void reportUnreadFiles();
  void reportFilesTwice();
  void reportPassedOver(bool fromCSV);
  std::string noConfigurationText() const;
  std::string openPath(const std::string& treePath) const;
  std::string savePath(const std::string& treePath) const;

  std::string FTempSaveFolder;
  std::string FTempOpenFolder;
  std::vector<std::pair<std::string, std::string>> FSavedFilePathList;
  TStrings FNotLoadedList;
  TStrings FLoadedList;
  TGW_SaveType FbaseConfType = gw_fileBIN;
  TFileFormat* FKalvexXML = nullptr;
  TBINFileFormat* FbinFormat = nullptr;
  TCSVFileFormat* FcsvFormat = nullptr;
  TEncoding FCSVLegacyEncoding;
  TEncoding FCSVEncoding;
  std::optional<TEncoding> FLoadEncoding;
  std::unique_ptr<TLinuxConfFile> file_md5sum;
  std::string FLastError;
  std::string FWarnings;
  // Files the unpacked archive held more than once (tree paths, the last copy unpacked).
  std::vector<std::string> FFilesTwice;
};

class TTarXzFileFormat : public TTarXzFormat {
 public:
  TTarXzFileFormat();
  ~TTarXzFileFormat() override;

  bool FileLoad(const std::string& fileName) override;
  bool FileSave(const std::string& fileName) override;
  bool LoadInfo(const std::string& fileName) override;

  bool loadLinuxLocal(const std::string& fileName);
  bool saveLinuxLocal(const std::string& fileName);

  // What an archive may hold before it is unpacked (each layer on its own).
  const TArchiveLimits& limits() const { return FLimits; }
  void SetLimits(const TArchiveLimits& l) { FLimits = l; }

 private:
  bool unpackArchive(const std::string& archive);
  bool unpackTo(const std::string& archive, const std::string& folder, bool tarLayer);
  // Runs 7-Zip to its end; false with the reason in FLastError. With a watched folder
  // (an unpacking) the run is stopped once the folder outgrows the total limit: a forged
  // listing must not let it write on.
  bool run7z(const std::vector<std::string>& args, const std::string& what, const std::string& watched = "");
  void NoteFilesTwice(const std::vector<TArchiveEntry>& entries);
  bool prepareOpenFolder();
  std::string rwFolder() const;

  std::unique_ptr<TDosThreadCont> Fa7zThread;
  TArchiveLimits FLimits;
  std::vector<std::string> FRunLines;
};

}  // namespace gw
