#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>

#include "AppParamsConfig.h"
#include "gw_error.h"
#include "gw_text.h"
#include "setup_DosThread.h"
#include "setup_TarXzFormat.h"
#include "setup_fileFunctions.h"
#include "setup_productConfSettings.h"

namespace gw {

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::uint64_t SizeOrZero(const std::string& path) {
  std::error_code ec;
  const auto n = fs::file_size(path, ec);
  return ec ? 0 : n;
}

bool IsDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(path, ec));
}

void RemoveFile(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

// What the unpacked files weigh so far; stops counting once over the limit.
std::uint64_t TreeBytes(const std::string& folder, std::uint64_t limit) {
  std::uint64_t total = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code ec2;
    if (it->is_regular_file(ec2) && !it->is_symlink(ec2)) total += it->file_size(ec2);
    if (total > limit) break;
  }
  return total;
}

// 7-Zip's own words about what failed.
std::string ToolWords(const std::vector<std::string>& lines) {
  std::vector<std::string> picked;
  bool on = false;
  for (const std::string& raw : lines) {
    const std::string l = Trim(raw);
    if (l.empty()) continue;
    if (!on && l.find("ERROR") == std::string::npos && l.find("Error") == std::string::npos) continue;
    on = true;
    if (std::find(picked.begin(), picked.end(), l) == picked.end()) picked.push_back(l);
    if (picked.size() == 3) break;
  }
  return JoinStrings(picked, "; ");
}

// What the first bytes tell of a file that is no xz file.
std::string KnownKind(std::string_view head) {
  if (head.starts_with("\x1F\x8B")) return " (it is gzip-compressed)";
  if (head.starts_with("BZh")) return " (it is bzip2-compressed)";
  if (head.starts_with("PK\x03\x04")) return " (it is a zip file)";
  if (head.starts_with(std::string_view("7z\xBC\xAF\x27\x1C", 6))) return " (it is a 7z file)";
  if (head.size() > 262 && head.substr(257, 5) == "ustar") return " (it is an uncompressed tar file)";
  if (head.empty()) return " (it is empty)";
  return "";
}

}  // namespace

// tar unpacks a name given twice over itself, the last copy staying: the archive is read
// as tar reads it, and the load names what it passed over.
void TTarXzFileFormat::NoteFilesTwice(const std::vector<TArchiveEntry>& entries) {
  std::map<std::string, int> seen;
  for (const TArchiveEntry& e : entries) {
    if (e.folder) continue;
    std::string name = fs::path(e.path).lexically_normal().generic_string();
    while (name.starts_with("./")) name.erase(0, 2);
    if (++seen[name] == 2) FFilesTwice.push_back(name);
  }
}

std::string TTarXzFileFormat::rwFolder() const {
  std::string rw = FTempReadWriteFolder.empty() ? TSettings::Instance().TempRWFolder() : FTempReadWriteFolder;
  // Without a configured one, a folder beside the save work folder.
  if (rw.empty()) rw = FTempSaveFolder.substr(0, FTempSaveFolder.size() - 1) + ".rw/";
  if (!rw.ends_with("/")) rw += '/';
  return rw;
}

TTarXzFileFormat::TTarXzFileFormat() : Fa7zThread(std::make_unique<TDosThreadCont>()) {
  // A setup archive is far below these; anything above is refused before it is unpacked.
  FLimits.maxTotalBytes = std::uint64_t{512} << 20;
  FLimits.maxEntries = 20000;
}

TTarXzFileFormat::~TTarXzFileFormat() = default;

bool TTarXzFileFormat::FileLoad(const std::string& fileName) { return loadLinuxLocal(fileName); }

bool TTarXzFileFormat::FileSave(const std::string& fileName) { return saveLinuxLocal(fileName); }

bool TTarXzFileFormat::run7z(const std::vector<std::string>& args, const std::string& what,
                             const std::string& watched) {
  const std::string tool = TSettings::Instance().a7zPath();
  if (tool.empty()) {
    FLastError = "7-Zip (\"7zz\") was not found; it is needed to " + what;
    return false;
  }
  std::vector<std::string> argv;
  // An unpacking may not write one file past the limit: 7-Zip finishes an xz block before it
  // heeds a stop, which lets a forged one write on for the stop's whole grace time.
  constexpr const char* kPrlimit = "/usr/bin/prlimit";
  std::error_code pe;
  if (!watched.empty() && fs::is_regular_file(kPrlimit, pe))
    argv = {kPrlimit, "--fsize=" + std::to_string(FLimits.maxTotalBytes + 1), "--"};
  argv.push_back(tool);
  argv.insert(argv.end(), args.begin(), args.end());
  FRunLines.clear();
  std::mutex lock;
  TTaskEvents events;
  TTaskEvents* outer = logt();
  events.SetonLog([&](void* sender, const std::string& raw, std::int32_t typ, std::int32_t process) {
    // A progress display rubs itself out with backspaces: what stays is the text after them.
    const std::size_t b = raw.find_last_of('\b');
    const std::string line = b == std::string::npos ? raw : raw.substr(b + 1);
    if (b != std::string::npos && Trim(line).empty()) return;
    {
      std::lock_guard<std::mutex> g(lock);
      if (FRunLines.size() < 10000) FRunLines.push_back(line);
    }
    if (outer && outer->onLog()) outer->onLog()(sender, line, typ, process);
  });
  events.SetonFinish([&](void* sender, const std::string& text, std::int32_t ret) {
    if (outer && outer->onFinish()) outer->onFinish()(sender, text, ret);
  });
  Fa7zThread->Setlogt(&events);
  Fa7zThread->execThread(argv, 0, 0);
  TDosThread* th = Fa7zThread->Fth();
  bool tooBig = false;
  if (watched.empty()) {
    th->WaitFor();
  } else {
    using namespace std::chrono_literals;
    while (!th->WaitFor(2ms)) {
      if (!tooBig && TreeBytes(watched, FLimits.maxTotalBytes) > FLimits.maxTotalBytes) {
        tooBig = true;
        Fa7zThread->Stop();
      }
    }
    tooBig = tooBig || TreeBytes(watched, FLimits.maxTotalBytes) > FLimits.maxTotalBytes;
  }
  const std::int32_t code = th->exitCode();
  const std::string startError = th->startError();
  Fa7zThread->Setlogt(nullptr);
  if (tooBig) {
    // What it wrote goes at once, not with the next load.
    std::error_code ec;
    for (auto it = fs::directory_iterator(watched, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      std::error_code e2;
      fs::remove_all(it->path(), e2);
    }
    FLastError = Quoted(args.back()) + " is not unpacked: it unpacks to more than " +
                 std::to_string(FLimits.maxTotalBytes) + " bytes";
    return false;
  }
  if (code == 0) return true;
  std::lock_guard<std::mutex> g(lock);
  FLastError = "Cannot " + what + ": ";
  if (!startError.empty()) {
    FLastError += startError;
  } else {
    FLastError += "7-Zip ended with exit code " + std::to_string(code);
    const std::string why = ToolWords(FRunLines);
    if (!why.empty()) FLastError += " (" + why + ")";
  }
  return false;
}

// Lists the archive and refuses it, naming the entry, when an entry would leave the
// folder, is a link or special file, or the whole is too big; then unpacks it.
bool TTarXzFileFormat::unpackTo(const std::string& archive, const std::string& folder, bool tarLayer) {
  if (!run7z({"l", "-slt", "-ba", "-spd", "--", archive}, "read the archive " + Quoted(archive))) return false;
  std::vector<TArchiveEntry> entries;
  std::string why;
  std::vector<std::string> lines;
  lines.swap(FRunLines);
  if (!ParseArchiveListing(lines, entries, why)) {
    FLastError = Quoted(archive) + " is not unpacked: its listing cannot be read (" + why + ")";
    return false;
  }
  why = CheckArchiveEntries(entries, FLimits);
  if (!why.empty()) {
    FLastError = Quoted(archive) + " is not unpacked: " + why;
    return false;
  }
  if (tarLayer) NoteFilesTwice(entries);
  // -bsp1: its progress keeps the watch and a stop prompt.
  if (!run7z({"x", "-y", "-aoa", "-spd", "-bsp1", "-o" + folder, "--", archive}, "unpack " + Quoted(archive), folder))
    return false;
  if (tarLayer) {
    why = CheckUnpackedTree(folder, FLimits);
    if (!why.empty()) {
      FLastError = Quoted(archive) + " is not unpacked: " + why;
      return false;
    }
  }
  return true;
}

bool TTarXzFileFormat::unpackArchive(const std::string& archive) {
  FFilesTwice.clear();
  std::error_code ec;
  const std::string abs = fs::absolute(archive, ec).string();
  if (!fs::is_regular_file(abs, ec)) {
    FLastError = "The archive " + Quoted(archive) + " does not exist";
    return false;
  }
  // 7-Zip would unpack a gzip or a zip file as well: only an xz file is a setup archive.
  {
    std::string head(512, '\0');
    std::ifstream in(abs, std::ios::binary);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(in ? head.size() : static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    static constexpr std::string_view kXzMagic("\xFD" "7zXZ");
    if (!std::string_view(head).starts_with(kXzMagic)) {
      FLastError = Quoted(archive) + " is not a setup archive: it is not an xz file" + KnownKind(head);
      return false;
    }
  }
  // A fresh private folder for the inner tar: its name is the archive's without ".xz".
  const std::string tarFolder = rwFolder() + "tarxz/";
  if (IsDirectory(tarFolder)) DeleteDirectoryTree(tarFolder);
  if (!ForceDirectory(tarFolder)) {
    FLastError = "Cannot make the work folder " + Quoted(tarFolder);
    return false;
  }
  struct TCleanup {
    std::string folder;
    ~TCleanup() {
      if (!DeleteDirectoryTree(folder)) {
        std::error_code e;
        fs::remove_all(folder, e);
      }
    }
  } cleanup{tarFolder};
  if (!unpackTo(abs, tarFolder, false)) return false;
  // The xz layer holds one file; what else came out is refused with it.
  std::vector<std::string> files;
  for (auto it = fs::directory_iterator(tarFolder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    files.push_back(it->path().string());
  if (files.size() != 1 || !fs::is_regular_file(fs::symlink_status(files[0], ec))) {
    FLastError = Quoted(archive) + " is not a setup archive: its xz layer does not hold one tar file";
    return false;
  }
  if (SizeOrZero(files[0]) > FLimits.maxTotalBytes) {
    FLastError = Quoted(archive) + " is not unpacked: it unpacks to more than " +
                 std::to_string(FLimits.maxTotalBytes) + " bytes";
    return false;
  }
  if (unpackTo(files[0], FTempOpenFolder, true)) return true;
  // The inner tar lives in a work folder of ours: the user hears of the file he named.
  FLastError = StringReplaceAll(FLastError, files[0], archive + " (its tar layer)");
  return false;
}

bool TTarXzFileFormat::prepareOpenFolder() {
  if (IsDirectory(FTempOpenFolder)) DeleteDirectoryTree(FTempOpenFolder);
  if (!ForceDirectory(FTempOpenFolder)) {
    FLastError = "Cannot make the work folder " + Quoted(FTempOpenFolder);
    return false;
  }
  return true;
}

bool TTarXzFileFormat::loadLinuxLocal(const std::string& fileName) {
  FLastError.clear();
  try {
    if (!prepareOpenFolder()) return false;
    if (!unpackArchive(fileName)) {
      // Nothing of a refused archive stays to be read later.
      prepareOpenFolder();
      return false;
    }
    return loadLinuxFiles();
  } catch (const std::exception& e) {
    FLastError = e.what();
    return false;
  }
}

bool TTarXzFileFormat::LoadInfo(const std::string& fileName) {
  FLastError.clear();
  try {
    saveType().SetCode("");
    if (!prepareOpenFolder()) return false;
    if (!unpackArchive(fileName)) {
      prepareOpenFolder();
      return false;
    }
    return readTreeProductCode();
  } catch (const std::exception& e) {
    FLastError = e.what();
    return false;
  }
}

bool TTarXzFileFormat::saveLinuxLocal(const std::string& fileName) {
  FLastError.clear();
  if (!saveLinuxFiles()) return false;
  const std::string warnings = FLastError;
  std::error_code ec;
  const fs::path target = fs::absolute(fileName, ec);
  const std::string rw = rwFolder();
  if (!ForceDirectory(rw)) {
    FLastError = "Cannot make the work folder " + Quoted(rw);
    return false;
  }
  const std::string tarFile = rw + "setup.tar";
  // Packed in the work folder, then put in the target's place by the same replacement
  // every save uses: a failed pack keeps the previous archive, a read-only file or a
  // pipe is refused, a link is followed and a killed save's temporary file removed.
  const std::string packed = rw + "setup.tar.xz";
  RemoveFile(tarFile);
  RemoveFile(packed);
  // The tree's top entries by name, so that no name is taken as a pattern.
  std::vector<std::string> top;
  for (auto it = fs::directory_iterator(FTempSaveFolder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    top.push_back(it->path().string());
  std::sort(top.begin(), top.end());
  std::vector<std::string> tarArgs{"a", "-ttar", "-spd", "--", tarFile};
  tarArgs.insert(tarArgs.end(), top.begin(), top.end());
  bool ok = run7z(tarArgs, "pack the setup archive " + Quoted(fileName)) &&
            run7z({"a", "-txz", "-spd", "--", packed, tarFile}, "pack the setup archive " + Quoted(fileName));
  RemoveFile(tarFile);
  if (ok) {
    int err = 0;
    if (const TFileWriteResult r = CopyFileReplacing(target.string(), packed, &err); r != fwOK) {
      FLastError = "Cannot write the file " + Quoted(fileName) + ": " + WriteFailureText(fileName, r, err);
      ok = false;
    }
  }
  RemoveFile(packed);
  if (!ok) return false;
  FLastError = warnings;
  return true;
}

}  // namespace gw
