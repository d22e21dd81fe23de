#include "setup_fileFunctions.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>
#include <pugixml.hpp>

#include "gw_error.h"
#include "gw_text.h"
#include "setup_general.h"
#include "xml_wellformed.h"

namespace fs = std::filesystem;

namespace gw {

namespace {

std::string CollapseDoubled(std::string_view s, char c) {
  std::string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    r += s[i];
    if (s[i] == c && i + 1 < s.size() && s[i + 1] == c) ++i;
  }
  return r;
}

std::mutex g_rootsMutex;
std::vector<std::string>& Roots() {
  static std::vector<std::string> roots;
  return roots;
}

// The path's components below the root, or false when it is not at or below it.
bool IsAtOrBelow(const fs::path& p, const fs::path& root) {
  auto pi = p.begin();
  for (auto ri = root.begin(); ri != root.end(); ++ri) {
    if (ri->empty()) continue;  // the trailing "/" of a folder text
    if (pi == p.end() || *pi != *ri) return false;
    ++pi;
  }
  return true;
}

fs::path Normalised(const std::string& s) {
  std::error_code ec;
  fs::path p = fs::path(s);
  if (!p.is_absolute()) p = fs::absolute(p, ec);
  p = p.lexically_normal();
  if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
  return p;
}

std::string HexDigest(const unsigned char* md, unsigned int len) {
  static const char* digits = "0123456789ABCDEF";
  std::string r;
  for (unsigned int i = 0; i < len; ++i) {
    r += digits[md[i] >> 4];
    r += digits[md[i] & 15];
  }
  return r;
}

struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

}  // namespace

std::string CollapseDoubleBackslashes(std::string_view s) { return CollapseDoubled(s, '\\'); }
std::string CollapseDoubleSlashes(std::string_view s) { return CollapseDoubled(s, '/'); }

std::string PrivateTempDirUnder(const std::string& base) {
  std::string b = base;
  while (b.size() > 1 && b.back() == '/') b.pop_back();
  const std::string uid = std::to_string(::geteuid());
  const std::string dir = b + "/vanko-gw-ZXT-" + uid;
  if (::mkdir(dir.c_str(), 0700) == 0) return dir + "/";
  struct stat st {};
  if (errno == EEXIST && ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()) {
    if ((st.st_mode & 077) != 0) ::chmod(dir.c_str(), 0700);
    return dir + "/";
  }
  // The name is taken by a link, a file or another user's folder: never use it.
  std::string templ = dir + "-XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data())) return std::string(buf.data()) + "/";
  // Handing back the taken name would put our files in a folder someone else controls.
  throw Error("Cannot create a private temporary folder under \"" + b + "\"");
}

std::string GetTempDir() {
  static const std::string dir = [] {
    const char* t = std::getenv("TMPDIR");
    std::error_code ec;
    std::string base = (t && *t && fs::is_directory(t, ec)) ? std::string(t) : std::string("/tmp");
    return PrivateTempDirUnder(base);
  }();
  return dir;
}

bool ForceDirectory(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  fs::path p = fs::path(path).lexically_normal();
  if (fs::is_directory(p, ec)) return true;
  fs::path cur;
  for (const auto& part : p) {
    if (part.empty()) continue;
    cur /= part;
    if (fs::is_directory(cur, ec)) continue;
    if (::mkdir(cur.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return fs::is_directory(p, ec);
}

void AddDeletableRoot(const std::string& folder) {
  if (Trim(folder).size() < 5) return;
  std::lock_guard<std::mutex> lock(g_rootsMutex);
  for (const auto& r : Roots())
    if (r == folder) return;
  Roots().push_back(folder);
}

std::vector<std::string> DeletableRoots() {
  std::vector<std::string> r{GetTempDir()};
  std::lock_guard<std::mutex> lock(g_rootsMutex);
  r.insert(r.end(), Roots().begin(), Roots().end());
  return r;
}

bool DeleteDirectoryTree(const std::string& path) {
  std::string t = Trim(path);
  if (Utf16Length(t) < 5) return false;
  std::error_code ec;
  fs::path p = Normalised(t);
  if (p == p.root_path() || !p.has_filename()) return false;
  if (!fs::exists(fs::symlink_status(p, ec))) return true;  // nothing to delete anywhere
  // Links in the parents are resolved so that the check sees where the folder really is.
  fs::path real = fs::weakly_canonical(p.parent_path(), ec);
  if (ec) return false;
  real /= p.filename();
  bool inside = false;
  for (const auto& root : DeletableRoots()) {
    fs::path r = fs::weakly_canonical(Normalised(root), ec);
    if (!ec && IsAtOrBelow(real, r)) {
      inside = true;
      break;
    }
  }
  if (!inside) return false;
  fs::file_status st = fs::symlink_status(real, ec);
  if (!fs::exists(st)) return true;
  if (fs::is_symlink(st)) {
    fs::remove(real, ec);  // the link itself, not what it points to
    return !fs::exists(fs::symlink_status(real, ec));
  }
  if (!fs::is_directory(st)) return true;
  fs::remove_all(real, ec);  // removes links inside without following them
  return !fs::exists(fs::symlink_status(real, ec));
}

void ListFiles(const std::string& folder, bool recursive, std::vector<std::string>& list) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return;
  if (recursive) {
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      if (!it->is_directory(ec)) list.push_back(it->path().string());
  } else {
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
      if (!it->is_directory(ec)) list.push_back(it->path().string());
  }
}

void ListSubfolders(const std::string& folder, std::vector<std::string>& list, bool namesOnly) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (!it->is_directory(ec)) continue;
    std::string name = it->path().filename().string();
    list.push_back(namesOnly ? name : (fs::path(folder) / name).string());
  }
}

std::int64_t FileSizeOf(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return -1;
  return S_ISDIR(st.st_mode) ? 0 : static_cast<std::int64_t>(st.st_size);
}

std::uint32_t DirectorySize(const std::string& folder, bool recursive) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return 0;
  std::uint32_t sum = 0;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    fs::file_status st = it->symlink_status(ec);
    if (fs::is_regular_file(st)) {
      sum += static_cast<std::uint32_t>(it->file_size(ec));
    } else if (recursive && fs::is_directory(st)) {
      std::string name = it->path().filename().string();
      if (!name.empty() && name[0] != '.') sum += DirectorySize(it->path().string(), true);
    }
  }
  return sum;
}

std::string BytesMD5Hex(std::string_view bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_md5(), nullptr);
  return HexDigest(md, len);
}

TMD5Stream::TMD5Stream() : FCtx(EVP_MD_CTX_new()) {
  EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(FCtx), EVP_md5(), nullptr);
}

TMD5Stream::~TMD5Stream() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(FCtx)); }

void TMD5Stream::Add(std::string_view bytes) {
  EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(FCtx), bytes.data(), bytes.size());
}

std::string TMD5Stream::Hex() const {
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> copy(EVP_MD_CTX_new());
  EVP_MD_CTX_copy_ex(copy.get(), static_cast<const EVP_MD_CTX*>(FCtx));
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_DigestFinal_ex(copy.get(), md, &len);
  return HexDigest(md, len);
}

TFileReadResult ReadFileBytes(const std::string& path, std::string& bytes, int* err, std::uint64_t maxBytes,
                              bool regularOnly) {
  bytes.clear();
  auto fail = [&](TFileReadResult r, int e) {
    if (err) *err = e;
    bytes.clear();
    bytes.shrink_to_fit();
    return r;
  };
  // Without a writer a pipe would block the open; a caller that wants only files asks
  // without waiting and looks at what it got.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0));
  if (fd < 0) return fail(frCannotOpen, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    return fail(frCannotRead, e);
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail(frCannotRead, EISDIR);  // a folder is no empty file
  }
  if (regularOnly && !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(frNotRegular, EINVAL);
  }
  if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    ::close(fd);
    return fail(frTooLarge, EFBIG);
  }
  // The size a regular file has now (and a byte to see its end) saves regrowing; reading
  // still runs to the end, wherever that is, and never past the cap: a pipe or a device
  // gives no size and may never end. What does not fit goes into blocks joined at the
  // end, so input over the cap is refused holding no more than the cap and one block.
  const std::uint64_t limit = maxBytes == UINT64_MAX ? maxBytes : maxBytes + 1;
  constexpr std::uint64_t kBlock = std::uint64_t{16} << 20;
  std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(
      limit, S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) + 1 : 1 << 16));
  std::vector<std::string> blocks;
  std::uint64_t total = 0;
  for (bool end = false; !end;) {
    std::string block(room, '\0');
    std::size_t size = 0;
    while (size < room) {
      const ssize_t got = ::read(fd, block.data() + size, room - size);
      if (got < 0) {
        if (errno == EINTR) continue;
        const int e = errno ? errno : EIO;
        ::close(fd);
        return fail(frCannotRead, e);
      }
      if (got == 0) {
        end = true;
        break;
      }
      size += static_cast<std::size_t>(got);
    }
    block.resize(size);
    total += size;
    blocks.push_back(std::move(block));
    if (total > maxBytes) {
      ::close(fd);
      return fail(frTooLarge, EFBIG);
    }
    room = static_cast<std::size_t>(std::min(kBlock, limit - total));
  }
  ::close(fd);
  if (blocks.size() == 1) {
    bytes = std::move(blocks.front());
  } else {
    bytes.reserve(static_cast<std::size_t>(total));
    for (std::string& b : blocks) {
      bytes += b;
      std::string().swap(b);
    }
  }
  return frOK;
}

std::string FileReadFailureText(TFileReadResult r, int err, std::uint64_t maxBytes) {
  switch (r) {
    case frOK: return {};
    case frTooLarge:
      return "larger than the " + std::to_string(maxBytes) + " bytes such a file may have";
    case frNotRegular: return "not a regular file";
    case frCannotOpen:
    case frCannotRead: break;
  }
  return ErrnoText(err);
}

std::string ErrnoText(int err) {
  if (err == 0) err = EIO;
  const char* name = ::strerrorname_np(err);
  return std::string(std::strerror(err)) + " (" + (name ? name : "errno " + std::to_string(err)) + ")";
}

namespace {

// The file a path names after following its symbolic links (a link's relative target
// counts from the link's folder); the path itself when it is no link. A dangling link
// gives the missing file it points to. As the kernel's protected links have it, a link in
// a sticky world-writable folder (/tmp) is followed only when its owner is the writer or
// the folder's owner: anyone may plant a link there. Such a link sets refused.
// Whether an entry owned by owner in path's folder may have been planted by another user:
// the folder is sticky and anyone may write to it, and neither the writer nor the folder's
// owner owns the entry.
bool PlantedInSharedFolder(const std::string& path, uid_t owner) {
  fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) folder = ".";
  struct stat dir {};
  return ::stat(folder.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH) &&
         owner != ::geteuid() && owner != dir.st_uid;
}

bool FinalTarget(const std::string& path, std::string& target, int& e, bool& refused) {
  target = path;
  refused = false;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    if (PlantedInSharedFolder(target, st.st_uid)) {
      refused = true;
      e = EACCES;
      return false;
    }
    std::error_code ec;
    fs::path to = fs::read_symlink(target, ec);
    if (ec) {
      e = ec.value();
      return false;
    }
    target = to.is_absolute() ? to.string() : (fs::path(target).parent_path() / to).string();
  }
  e = ELOOP;
  return false;
}

// The name the bytes are written under beside the target: the target's name with
// ".tmp<pid>", the name cut so that the whole stays within the longest name a folder
// holds (a target of 250 characters still gets its temporary file).
std::string TempNameFor(const std::string& fileName, long pid) {
  const std::string suffix = ".tmp" + std::to_string(pid);
  constexpr std::size_t kNameMax = 255;
  std::string base = fileName;
  if (base.size() + suffix.size() > kNameMax) {
    base.resize(kNameMax - suffix.size());
    // Never half a UTF-8 character.
    while (!base.empty() && (static_cast<unsigned char>(base.back()) & 0xC0) == 0x80) base.pop_back();
    if (!base.empty() && static_cast<unsigned char>(base.back()) >= 0xC0) base.pop_back();
  }
  return base + suffix;
}

// Temporary files of this target left by saves that were killed: their process is gone.
// Only names this writer makes for this very target, and only the writer's own files.
void RemoveStaleTempFiles(const std::string& target) {
  const fs::path t(target);
  const std::string name = t.filename().string();
  fs::path folder = t.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    const std::size_t at = entry.rfind(".tmp");
    if (at == std::string::npos || at + 4 >= entry.size()) continue;
    long pid = 0;
    const char* first = entry.data() + at + 4;
    const char* last = entry.data() + entry.size();
    const auto r = std::from_chars(first, last, pid);
    if (r.ec != std::errc() || r.ptr != last || pid <= 0 || pid == ::getpid()) continue;
    if (TempNameFor(name, pid) != entry) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    ::unlink(it->path().c_str());
  }
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Makes the rename itself durable. Folders that cannot be synced (EINVAL) are no failure.
int SyncFolder(const std::string& file) {
  fs::path dir = fs::path(file).parent_path();
  if (dir.empty()) dir = ".";
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  const int r = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  ::close(fd);
  return r;
}

// Copies the source file's bytes to fd; false with errno set when a read or write fails.
bool CopyFileTo(int fd, const std::string& source) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  std::vector<char> buf(1 << 16);
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in, buf.data(), buf.size());
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (!WriteAll(fd, std::string_view(buf.data(), static_cast<std::size_t>(n)))) {
      ok = false;
      break;
    }
  }
  const int e = errno;
  ::close(in);
  errno = e;
  return ok;
}

// The one replacement of a target; fill writes the new bytes into the temporary file.
template <typename TFill>
TFileWriteResult ReplaceWith(const std::string& path, const TFill& fill, int* err, int mode, int newMode) {
  auto fail = [err](TFileWriteResult r, int e) {
    if (err) *err = e;
    return r;
  };
  // Threads of this process share the temporary name; one writer at a time.
  static std::mutex writers;
  std::lock_guard<std::mutex> lock(writers);
  // A link stays a link: its target is what gets replaced.
  std::string target;
  int e = 0;
  bool linkRefused = false;
  if (!FinalTarget(path, target, e, linkRefused)) return fail(linkRefused ? fwLinkRefused : fwCannotCreate, e);
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  // A folder, a device or a pipe is never swapped for a file (a link to /dev/null
  // would otherwise take the device's place).
  if (exists && !S_ISREG(st.st_mode)) return fail(fwCannotReplace, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  // Likewise a file someone else planted there (fs.protected_regular): a save into it
  // would keep its owner and mode, and that user would read the configuration.
  if (exists && PlantedInSharedFolder(target, st.st_uid)) return fail(fwLinkRefused, EACCES);
  // A file marked read-only stays as it is, also for root: replacing it by a rename in a
  // writable folder would pass over the mark.
  if (exists && ((st.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0))
    return fail(fwReadOnly, EACCES);
  RemoveStaleTempFiles(target);
  const bool replacing = exists;
  int finalMode = mode;
  if (finalMode < 0 && replacing) finalMode = static_cast<int>(st.st_mode & 07777);
  if (finalMode < 0 && !replacing) finalMode = newMode;
  const fs::path targetPath(target);
  const std::string tmp =
      (targetPath.parent_path() / TempNameFor(targetPath.filename().string(), ::getpid())).string();
  ::unlink(tmp.c_str());  // a leftover of an earlier run with the same process id
  // A mode of its own is set once the bytes are in; until then only the owner can read.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        finalMode >= 0 ? 0600 : 0666);
  if (fd < 0) return fail(fwCannotCreate, errno);
  errno = 0;
  bool ok = fill(fd);
  // The replaced file's owner keeps it (a save by root must not lock the user out of
  // a file only its owner may read); where that is not allowed, the writer owns it.
  if (ok && replacing && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()))
    (void)!::fchown(fd, st.st_uid, st.st_gid);
  if (ok && finalMode >= 0) ok = ::fchmod(fd, static_cast<mode_t>(finalMode)) == 0;
  // On disk before it replaces the old file, so a power loss leaves one or the other.
  if (ok) ok = ::fsync(fd) == 0;
  e = ok ? 0 : (errno ? errno : EIO);
  if (::close(fd) != 0 && ok) {
    ok = false;
    e = errno ? errno : EIO;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return fail(fwCannotWrite, e);
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    e = errno;
    ::unlink(tmp.c_str());
    return fail(fwCannotReplace, e);
  }
  if ((e = SyncFolder(target)) != 0) return fail(fwCannotWrite, e);
  return fwOK;
}

}  // namespace

TFileWriteResult WriteFileReplacing(const std::string& path, std::string_view bytes, int* err, int mode,
                                    int newMode) {
  return ReplaceWith(path, [bytes](int fd) { return WriteAll(fd, bytes); }, err, mode, newMode);
}

TFileWriteResult CopyFileReplacing(const std::string& path, const std::string& source, int* err, int mode,
                                   int newMode) {
  return ReplaceWith(path, [&source](int fd) { return CopyFileTo(fd, source); }, err, mode, newMode);
}

std::string WriteFailureText(const std::string& path, TFileWriteResult r, int err) {
  fs::path folder = fs::path(path).parent_path();
  const std::string where = folder.empty() ? std::string("the current folder") : "the folder \"" + folder.string() + "\"";
  switch (r) {
    case fwOK: return {};
    case fwReadOnly: return "the file is read-only; it was left as it is";
    case fwLinkRefused: {
      // The entry refused may be a link further along the chain, or the file itself.
      std::string refused;
      int e = 0;
      bool isLink = false;
      FinalTarget(path, refused, e, isLink);
      fs::path in = fs::path(refused).parent_path();
      const std::string inWhere = in.empty() ? std::string("the current folder") : "the folder \"" + in.string() + "\"";
      struct stat st {};
      if (!isLink && ::lstat(refused.c_str(), &st) == 0 && !S_ISLNK(st.st_mode))
        return "the file \"" + refused + "\" is in " + inWhere +
               ", which anyone may write to, and neither you nor the folder's owner owns it; it was not written";
      return "the symbolic link \"" + refused + "\" is in " + inWhere +
             ", which anyone may write to, and neither you nor the folder's owner owns the link; it was not followed";
    }
    case fwCannotCreate:
      if (err == ELOOP) return "its symbolic links form a loop (or more than 40 links follow each other)";
      // The temporary file could not be made: the folder is the cause.
      return "cannot create a file in " + where + ": " + ErrnoText(err);
    case fwCannotWrite: return ErrnoText(err);
    case fwCannotReplace:
      // Found before anything was written: the target is no file to replace.
      if (err == EISDIR) return "it is a folder";
      if (err == EINVAL) return "it is no regular file (a device or a pipe); it was left as it is";
      return ErrnoText(err);
  }
  return ErrnoText(err);
}

bool WriteBackupCopy(const std::string& target, std::string_view bytes, const std::string& folder,
                     std::time_t when, std::string& copyPath, int* err) {
  copyPath.clear();
  if (folder.empty() || !ForceDirectory(folder)) {
    if (err) *err = errno ? errno : ENOENT;
    return false;
  }
  const std::string name = fs::path(target).filename().string();
  std::string ext = ConfigFileExtension(name);
  if (ext.empty()) ext = fs::path(name).extension().string();
  const std::string stem = name.substr(0, name.size() - ext.size());
  std::tm tm{};
  localtime_r(&when, &tm);
  char stamp[80];
  std::snprintf(stamp, sizeof stamp, "_%04d-%02d-%02d_%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  // The copy is written complete under a name of its own, then moved to the first free
  // name in one step that never replaces a file: two saves in the same second (two
  // programs or two threads) each keep their copy. Only the owner may read it: a
  // configuration may hold passwords (mkostemp makes it 0600).
  std::string tmp = (fs::path(folder) / ("." + name + ".bakXXXXXX")).string();
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) {
    if (err) *err = errno;
    return false;
  }
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int e = ok ? 0 : (errno ? errno : EIO);
  if (::close(fd) != 0 && ok) {
    ok = false;
    e = errno ? errno : EIO;
  }
  for (int n = 1; ok && n < 1000; ++n) {
    const std::string candidate =
        (fs::path(folder) / (stem + stamp + (n > 1 ? "_" + std::to_string(n) : std::string()) + ext)).string();
    int r = ::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE);
    if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
      // A file system without the exclusive move: a hard link is exclusive too.
      r = ::link(tmp.c_str(), candidate.c_str());
      if (r == 0) ::unlink(tmp.c_str());
    }
    if (r != 0 && errno == EEXIST) continue;
    if (r != 0) {
      e = errno;
      break;
    }
    if ((e = SyncFolder(candidate)) != 0) {
      if (err) *err = e;
      return false;
    }
    copyPath = candidate;
    return true;
  }
  ::unlink(tmp.c_str());
  if (err) *err = ok && e == 0 ? EEXIST : e;
  return false;
}

std::string FileMD5Hex(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in || fs::is_directory(path)) {
    int e = errno;
    throw Error("Cannot open file \"" + path + "\". " + std::strerror(e ? e : EISDIR));
  }
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr);
  char buf[65536];
  while (in) {
    in.read(buf, sizeof buf);
    if (in.gcount() > 0) EVP_DigestUpdate(ctx.get(), buf, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) throw Error("Cannot read file \"" + path + "\".");
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_DigestFinal_ex(ctx.get(), md, &len);
  return HexDigest(md, len);
}

std::string StringMD5Hex(std::string_view text) {
  std::u16string w = Utf8ToUtf16(text);
  std::string ascii;
  ascii.reserve(w.size());
  for (char16_t c : w) ascii += c > 127 ? '?' : static_cast<char>(c);
  return BytesMD5Hex(ascii);
}

bool LoadXMLWithErrorText(std::string_view xml, std::string& errorText) {
  const TXMLCheckResult r = CheckXMLWellFormed(xml);
  if (r.WellFormed()) return true;
  const std::size_t off = std::min(r.offset, xml.size());
  const std::size_t bom = xml.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  const std::size_t lineStart = std::max(r.lineStart, bom);
  std::size_t col = off > lineStart ? Utf16Length(xml.substr(lineStart, off - lineStart)) + 1 : 1;
  std::size_t pos = Utf16Length(xml.substr(0, off)) + 1;
  errorText = "Error Code : " + std::to_string(r.code) + "; Msg : " + r.reason + " (line : " +
              std::to_string(r.line) + "; Character Position : " + std::to_string(col) + "; Pos in file : " +
              std::to_string(pos) + ")";
  return false;
}

}  // namespace gw
