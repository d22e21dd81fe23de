#include "setup_fileFunctions.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <pugixml.hpp>

#include "gw_error.h"
#include "gw_text.h"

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

TFileReadResult ReadFileBytes(const std::string& path, std::string& bytes, int* err) {
  bytes.clear();
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (err) *err = errno;
    return frCannotOpen;
  }
  // Block reads: a read error then sets the stream's bad state instead of throwing from
  // inside the stream buffer or passing for the end of the file.
  char buf[1 << 16];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) bytes.append(buf, static_cast<std::size_t>(in.gcount()));
  if (in.bad()) {
    if (err) *err = errno ? errno : EIO;
    bytes.clear();
    return frCannotRead;
  }
  return frOK;
}

namespace {

// The file a path names after following its symbolic links (a link's relative target
// counts from the link's folder); the path itself when it is no link. A dangling link
// gives the missing file it points to.
bool FinalTarget(const std::string& path, std::string& target, int& e) {
  target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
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

}  // namespace

TFileWriteResult WriteFileReplacing(const std::string& path, std::string_view bytes, int* err, int mode,
                                    int newMode) {
  auto fail = [err](TFileWriteResult r, int e) {
    if (err) *err = e;
    return r;
  };
  // A link stays a link: its target is what gets replaced.
  std::string target;
  int e = 0;
  if (!FinalTarget(path, target, e)) return fail(fwCannotCreate, e);
  struct stat st {};
  const bool replacing = ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  int finalMode = mode;
  if (finalMode < 0 && replacing) finalMode = static_cast<int>(st.st_mode & 07777);
  if (finalMode < 0 && !replacing) finalMode = newMode;
  const std::string tmp = target + ".tmp" + std::to_string(::getpid());
  ::unlink(tmp.c_str());  // a leftover of an earlier run with the same process id
  // A mode of its own is set once the bytes are in; until then only the owner can read.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        finalMode >= 0 ? 0600 : 0666);
  if (fd < 0) return fail(fwCannotCreate, errno);
  bool ok = WriteAll(fd, bytes);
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

namespace {

struct XmlFault {
  int code = 0;
  std::string reason;
  std::size_t offset = std::string::npos;
};

// Keeps the fault that comes first in the text.
void Note(XmlFault& f, int code, const char* reason, std::size_t offset) {
  if (offset < f.offset) f = {code, reason, offset};
}

bool AllOf(std::string_view s, bool (*pred)(char)) {
  if (s.empty()) return false;
  for (char c : s)
    if (!pred(c)) return false;
  return true;
}

// Position of the first "&" that starts no predefined entity or character reference.
std::size_t BadReference(std::string_view raw) {
  for (std::size_t i = raw.find('&'); i != std::string_view::npos; i = raw.find('&', i + 1)) {
    const std::size_t semi = raw.find(';', i + 1);
    if (semi == std::string_view::npos) return i;
    std::string_view name = raw.substr(i + 1, semi - i - 1);
    if (name == "lt" || name == "gt" || name == "amp" || name == "quot" || name == "apos") continue;
    if (name.size() > 2 && name.substr(0, 2) == "#x" &&
        AllOf(name.substr(2), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
      continue;
    if (name.size() > 1 && name[0] == '#' &&
        AllOf(name.substr(1), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    return i;
  }
  return std::string_view::npos;
}

// Position of the first character that is not white space; npos when there is none.
std::size_t FirstNonBlank(std::string_view s) { return s.find_first_not_of(" \t\r\n"); }

// What the parser lets through although XML forbids it, inside the document element.
class XmlContentCheck : public pugi::xml_tree_walker {
 public:
  XmlContentCheck(const char* base, bool checkRefs, XmlFault& fault)
      : FBase(base), FCheckRefs(checkRefs), FFault(fault) {}

  bool for_each(pugi::xml_node& n) override {
    if (n.type() == pugi::node_pcdata && FCheckRefs) {
      std::size_t bad = BadReference(n.value());
      if (bad != std::string_view::npos) Note(FFault, 105, "Bad entity reference", At(n.value()) + bad);
    }
    if (n.type() != pugi::node_element) return true;
    std::vector<std::string_view> names;
    for (pugi::xml_attribute a : n.attributes()) {
      std::string_view name = a.name(), value = a.value();
      if (std::find(names.begin(), names.end(), name) != names.end())
        Note(FFault, 106, "Duplicate attribute", At(a.name()));
      names.push_back(name);
      std::size_t lt = value.find('<');
      if (lt != std::string_view::npos)
        Note(FFault, 104, "'<' is not allowed in an attribute value", At(a.value()) + lt);
      std::size_t bad = FCheckRefs ? BadReference(value) : std::string_view::npos;
      if (bad != std::string_view::npos) Note(FFault, 105, "Bad entity reference", At(a.value()) + bad);
    }
    return true;
  }

 private:
  std::size_t At(const char* p) const { return static_cast<std::size_t>(p - FBase); }
  const char* FBase;
  bool FCheckRefs;
  XmlFault& FFault;
};

}  // namespace

bool LoadXMLWithErrorText(std::string_view xml, std::string& errorText) {
  // Parsed in place with nothing converted, so every node's text points at its place in
  // the input; the fragment mode keeps what stands outside the document element.
  std::string buf(xml);
  buf.push_back('\0');
  const unsigned flags = pugi::parse_cdata | pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration |
                         pugi::parse_doctype | pugi::parse_ws_pcdata | pugi::parse_fragment;
  pugi::xml_document doc;
  pugi::xml_parse_result r = doc.load_buffer_inplace(buf.data(), buf.size(), flags, pugi::encoding_utf8);
  XmlFault fault;
  if (!r) {
    fault = {static_cast<int>(r.status), r.description(),
             r.offset < 0 ? 0 : static_cast<std::size_t>(r.offset)};
  } else {
    const char* base = buf.data();
    auto at = [base](const char* p) { return static_cast<std::size_t>(p - base); };
    auto node_at = [](const pugi::xml_node& n, std::ptrdiff_t back) {
      std::ptrdiff_t o = n.offset_debug() - back;
      return o > 0 ? static_cast<std::size_t>(o) : std::size_t{0};
    };
    int roots = 0;
    bool internalSubset = false;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
      switch (n.type()) {
        case pugi::node_pcdata:
          if (std::size_t text = FirstNonBlank(n.value()); text != std::string_view::npos)
            Note(fault, 101, "Text is not allowed outside the document element", at(n.value()) + text);
          break;
        case pugi::node_cdata:
          Note(fault, 101, "Text is not allowed outside the document element", at(n.value()));
          break;
        case pugi::node_declaration:
          if (n.offset_debug() != 2)
            Note(fault, 102, "XML declaration allowed only at the start of the document", node_at(n, 2));
          break;
        case pugi::node_doctype:
          if (roots > 0) Note(fault, 103, "DOCTYPE must come before the document element", node_at(n, 10));
          if (std::string_view(n.value()).find('[') != std::string_view::npos) internalSubset = true;
          break;
        case pugi::node_element:
          // A document has exactly one root element.
          if (++roots == 2) Note(fault, 100, "Only one top level element is allowed", node_at(n, 1));
          break;
        default:
          break;
      }
    }
    if (roots == 0) {
      pugi::xml_parse_result none;
      none.status = pugi::status_no_document_element;
      Note(fault, static_cast<int>(none.status), none.description(), xml.size());
    }
    // Entities declared in the document's own DTD are not known here.
    XmlContentCheck content(base, !internalSubset, fault);
    doc.traverse(content);
    if (fault.offset == std::string::npos) return true;
  }
  std::size_t off = std::min(fault.offset, xml.size());
  std::string_view before = xml.substr(0, off);
  std::size_t lineStart = before.rfind('\n');
  lineStart = lineStart == std::string_view::npos ? 0 : lineStart + 1;
  std::size_t line = 1;
  for (char c : before)
    if (c == '\n') ++line;
  std::size_t col = Utf16Length(before.substr(lineStart)) + 1;
  std::size_t pos = Utf16Length(before) + 1;
  errorText = "Error Code : " + std::to_string(fault.code) + "; Msg : " + fault.reason + " (line : " +
              std::to_string(line) + "; Character Position : " + std::to_string(col) + "; Pos in file : " +
              std::to_string(pos) + ")";
  return false;
}

}  // namespace gw
