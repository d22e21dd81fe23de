// The CSV configuration as a file on disk.
#include "setup_CSVFileFormat_file.h"

#include <cstring>
#include <ctime>

#include "AppParamsConfig.h"

#include "setup_fileFunctions.h"

namespace gw {

TCSVFileFormat::TCSVFileFormat() { SetEncoding(TEncoding::ANSI()); }

void TCSVFileFormat::SetEncoding(const TEncoding& encoding) {
  FEncoding = encoding;
  FSaveEncodingSt = EncodingToName(encoding);
}

bool TCSVFileFormat::ReadFileLines(const std::string& fileName) {
  std::string bytes;
  int err = 0;
  if (const TFileReadResult r = ReadFileBytes(fileName, bytes, &err); r != frOK) {
    ReportError("Cannot read the file \"" + fileName + "\": " + FileReadFailureText(r, err));
    return false;
  }
  DecodeInPlace(bytes);
  return true;
}

TEncoding TCSVFileFormat::DecodeInPlace(std::string_view bytes) {
  // The last file's lines are written over and keep their room; a decoding that fails
  // leaves no lines.
  try {
    return DecodeFileBytes(bytes, FCSVStringList);
  } catch (...) {
    FCSVStringList.clear();
    throw;
  }
}

TEncoding TCSVFileFormat::DetectEncoding(const std::string& fileName) {
  std::string bytes;
  if (ReadFileBytes(fileName, bytes) != frOK) return TEncoding::ANSI();
  return DecodeInPlace(bytes);
}

bool TCSVFileFormat::FileLoad(const std::string& fileName) {
  if (fileName == DefaultsName) return LoadDefaults();
  if (!ReadFileLines(fileName) || FBytesRefused) return false;
  return loadCSVConf(FCSVStringList);
}

bool TCSVFileFormat::loadConfImport(const std::string& fileName) {
  if (!ReadFileLines(fileName) || FBytesRefused) return false;
  return loadCSVConfImport(FCSVStringList);
}

bool TCSVFileFormat::LoadInfo(const std::string& fileName) {
  if (!ReadFileLines(fileName) || FBytesRefused) return false;
  return LoadInfoStl(FCSVStringList);
}

bool TCSVFileFormat::FileSave(const std::string& fileName) { return FileSaveEx(fileName, nullptr, true); }

void TCSVFileFormat::generateCSV(bool save7z, std::int32_t useminver) {
  FCSVStringList.clear();
  saveCSVConf(FCSVStringList, save7z, useminver);
}

bool TCSVFileFormat::FileSaveEx(const std::string& fileName, const TEncoding* encoding, bool generate) {
  // A load leaves the name its own first line gave; the file goes out in FEncoding, so
  // the first line must name that one or the next read would decode it wrongly.
  SetEncoding(encoding ? *encoding : TEncoding(FEncoding));
  if (generate) {
    generateCSV(false, minver());
  } else if (!FCSVStringList.empty()) {
    // The loaded lines go out again with their own version and date and the current
    // encoding's name.
    FCSVStringList[0] = HeaderLine(confFileVer());
  }
  return WriteLines(fileName);
}

bool TCSVFileFormat::WriteLines(const std::string& fileName) { return WriteText(fileName, true); }

bool TCSVFileFormat::WriteText(const std::string& fileName, bool backup) {
  const std::string bytes = EncodeFileLines(FCSVStringList, FEncoding);
  int err = 0;
  if (const TFileWriteResult r = WriteFileReplacing(fileName, bytes, &err); r != fwOK) {
    ReportError("Cannot write the file \"" + fileName + "\": " + WriteFailureText(fileName, r, err));
    return false;
  }
  if (backup && TSettings::Instance().Options().BackupEnabled()) {
    // The save stands; a copy that cannot be made is said, not a failure of the save.
    const std::string& folder = TSettings::Instance().KalvexBackupFolder();
    std::string copy;
    if (!WriteBackupCopy(fileName, bytes, folder, std::time(nullptr), copy, &err))
      ReportWarning("No backup copy of \"" + fileName + "\" in the folder \"" + folder + "\": " + ErrnoText(err));
  }
  return true;
}

bool TCSVFileFormat::saveTemplate(const std::string& fileName, const std::string& portCreate) {
  return saveTemplate(fileName, portCreate, TEncoding::ANSI());
}

bool TCSVFileFormat::saveTemplate(const std::string& fileName, const std::string& portCreate,
                                  const TEncoding& encoding) {
  SetEncoding(encoding);
  saveCSVTemplate(FCSVStringList, portCreate);
  return WriteText(fileName, false);
}

}  // namespace gw
