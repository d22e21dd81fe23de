/*
 * Hashes a file's bytes once and hands the digest out again for as long as the file system reports
 * the same identity for its path. FileMD5HexKnown drives it: it looks the path up in a
 * process-wide table and, on a miss, reads the file whole, hashes the buffer and stores the digest
 * with the identity seen by that read. One mutex guards the table but is not held while reading or
 * hashing, so two threads may hash the same file at once.
 */
#include "iec61850_fileDigest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <pugixml.hpp>
#include <unordered_map>
#include <utility>

#include "gw_error.h"
#include "setup_fileFunctions.h"

namespace gw {

namespace {

// Folds seconds and nanoseconds into one number: 5 s and 20 ns give 5000000020. The change time is
// kept as well, since setting a file's modification time back still moves it.
TFileIdentity IdentityOf(const struct stat& st) {
  TFileIdentity id;
  id.dev = static_cast<std::uint64_t>(st.st_dev);
  id.ino = static_cast<std::uint64_t>(st.st_ino);
  id.size = static_cast<std::int64_t>(st.st_size);
  id.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  id.ctimeNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return id;
}

std::string Reason(int e) { return std::strerror(e ? e : EIO); }

struct TKnown {
  TFileIdentity id;
  std::string md5;
};

std::mutex g_knownMutex;
std::unordered_map<std::string, TKnown>& Known() {
  static std::unordered_map<std::string, TKnown> known;
  return known;
}

// Times this close to the present may still change within one tick of the file clock.
constexpr std::int64_t kSettledNs = 3'000'000'000;

}  // namespace

bool FileIdentityOf(const std::string& path, TFileIdentity& id) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  id = IdentityOf(st);
  return true;
}

TFileBuffer::TFileBuffer(TFileBuffer&& o) noexcept
    : data(std::exchange(o.data, nullptr)), size(std::exchange(o.size, 0)), id(o.id) {}

// The block held so far goes to the source, whose destructor frees it.
TFileBuffer& TFileBuffer::operator=(TFileBuffer&& o) noexcept {
  std::swap(data, o.data);
  std::swap(size, o.size);
  std::swap(id, o.id);
  return *this;
}

TFileBuffer::~TFileBuffer() {
  if (data) pugi::get_memory_deallocation_function()(data);
}

// From here on the caller owns the block and must free it with pugixml's deallocation function.
char* TFileBuffer::Release() {
  size = 0;
  return std::exchange(data, nullptr);
}

TFileBuffer ReadFileBuffer(const std::string& path, std::uint64_t maxBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Error("Cannot open file \"" + path + "\". " + Reason(errno));
  struct TCloser {
    int fd;
    ~TCloser() { ::close(fd); }
  } closer{fd};
  struct stat before {};
  if (::fstat(fd, &before) != 0) throw Error("Cannot read file \"" + path + "\". " + Reason(errno));
  // A folder, a pipe or a device is no SCL file: reading one could block or never end.
  if (!S_ISREG(before.st_mode))
    throw Error("Cannot read file \"" + path + "\". " + (S_ISDIR(before.st_mode) ? Reason(EISDIR) : "It is no regular file"));
  // A limit of 0 means none. The size is checked before anything is allocated.
  if (maxBytes && static_cast<std::uint64_t>(before.st_size) > maxBytes)
    throw Error("File \"" + path + "\" is too large (" + std::to_string(before.st_size) + " bytes, at most " +
                std::to_string(maxBytes) + ")");
  TFileBuffer b;
  b.size = static_cast<std::size_t>(before.st_size);
  // An empty file still gets one byte, so a null pointer means that memory ran out.
  b.data = static_cast<char*>(pugi::get_memory_allocation_function()(b.size ? b.size : 1));
  if (!b.data) throw std::bad_alloc();
  std::size_t got = 0;
  while (got < b.size) {
    const ssize_t n = ::read(fd, b.data + got, b.size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Error("Cannot read file \"" + path + "\". " + Reason(errno));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  struct stat after {};
  char probe = 0;
  // Catches a file that ended before its stated size, one that has a byte beyond it, and one whose
  // identity moved during the read.
  if (got != b.size || ::read(fd, &probe, 1) != 0 || ::fstat(fd, &after) != 0 ||
      !(IdentityOf(before) == IdentityOf(after)))
    throw Error("Cannot read file \"" + path + "\" whole: it changed while it was read");
  b.id = IdentityOf(after);
  return b;
}

std::string KnownFileMD5(const std::string& fullPath, const TFileIdentity& id) {
  std::lock_guard<std::mutex> lock(g_knownMutex);
  auto it = Known().find(fullPath);
  if (it == Known().end() || !(it->second.id == id)) return {};
  return it->second.md5;
}

void RememberFileMD5(const std::string& fullPath, const TFileIdentity& id, const std::string& md5) {
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const std::int64_t nowNs = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  std::lock_guard<std::mutex> lock(g_knownMutex);
  // A file changed 2 s ago loses its entry, one changed 5 s ago gets a new one. A time in the
  // future counts as too recent.
  if (id.mtimeNs > nowNs - kSettledNs || id.ctimeNs > nowNs - kSettledNs) {
    Known().erase(fullPath);
    return;
  }
  Known()[fullPath] = TKnown{id, md5};
}

void ForgetFileMD5s() {
  std::lock_guard<std::mutex> lock(g_knownMutex);
  Known().clear();
}

// A path that is no regular file skips the table and goes to ReadFileBuffer, whose error tells the
// reason.
std::string FileMD5HexKnown(const std::string& fullPath, std::uint64_t maxBytes) {
  TFileIdentity id;
  if (FileIdentityOf(fullPath, id)) {
    std::string md5 = KnownFileMD5(fullPath, id);
    if (!md5.empty()) return md5;
  }
  TFileBuffer b = ReadFileBuffer(fullPath, maxBytes);
  std::string md5 = BytesMD5Hex(std::string_view(b.data, b.size));
  RememberFileMD5(fullPath, b.id, md5);
  return md5;
}

bool IsMD5Hex(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

}  // namespace gw
