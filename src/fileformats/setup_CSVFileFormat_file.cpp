// The CSV configuration as a file on disk.
#include "setup_CSVFileFormat_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "setup_fileFunctions.h"

namespace gw {

TCSVFileFormat::TCSVFileFormat() { SetEncoding(TEncoding::ANSI()); }

void TCSVFileFormat::SetEncoding(const TEncoding& encoding) {
  FEncoding = encoding;
  FSaveEncodingSt = EncodingToName(encoding);
}

namespace {

// The whole file into one buffer straight from its descriptor, without a stream's buffer
// and a second copy on the way: the load reads every byte once. False with the error
// number in err.
bool ReadWholeFile(const std::string& fileName, std::unique_ptr<char[]>& data, std::size_t& size, int& err) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
    return false;
  }
  // The size a regular file has now (and a byte to see its end) saves regrowing; reading
  // still runs to the end, wherever that is.
  struct stat st {};
  std::size_t room = 1 << 16;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) room = static_cast<std::size_t>(st.st_size) + 1;
  data.reset(new char[room]);
  size = 0;
  for (;;) {
    if (size == room) {
      room *= 2;
      std::unique_ptr<char[]> more(new char[room]);
      std::memcpy(more.get(), data.get(), size);
      data = std::move(more);
    }
    const ssize_t got = ::read(fd, data.get() + size, room - size);
    if (got < 0) {
      if (errno == EINTR) continue;
      err = errno ? errno : EIO;
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return true;
}

}  // namespace

bool TCSVFileFormat::ReadFileLines(const std::string& fileName) {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
  int err = 0;
  if (!ReadWholeFile(fileName, bytes, size, err)) {
    ReportError("Cannot read the file \"" + fileName + "\": " + std::strerror(err));
    return false;
  }
  DecodeInPlace(std::string_view(bytes.get(), size));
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

bool TCSVFileFormat::WriteLines(const std::string& fileName) {
  const std::string bytes = EncodeFileLines(FCSVStringList, FEncoding);
  int err = 0;
  if (WriteFileReplacing(fileName, bytes, &err) != fwOK) {
    ReportError("Cannot write the file \"" + fileName + "\": " + std::strerror(err));
    return false;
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
  return WriteLines(fileName);
}

}  // namespace gw
