/*
 * Unpacks an archive by driving the 7-Zip program twice: once to list it, once to write its files
 * into a new temporary folder. The listing is parsed into entries and judged before the second run
 * starts, the folder's size is polled while that run goes on, and the tree on disk is then judged
 * again. Only after all this does the caller's function see the folder, or that of a tar found
 * inside it, unpacked by one more pass through the same steps. Failures travel back as text, an
 * empty string meaning success, and a guard object deletes each work folder on the way out.
 */
#include "a7z.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "AppParamsConfig.h"
#include "gw_text.h"
#include "setup_DosThread.h"
#include "setup_fileFunctions.h"

namespace gw {

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// The last blank-separated word when it looks like a Unix mode ("-rw-r--r--").
std::string ModeText(const std::string& value) {
  const std::size_t p = value.find_last_of(' ');
  std::string w = p == std::string::npos ? value : value.substr(p + 1);
  // Ten characters are one type letter and nine permission letters. The loop starts at 1 because
  // the type letter is left for CheckArchiveEntries to judge. "A -rw-r--r--" gives "-rw-r--r--",
  // while a lone "A" gives an empty text.
  if (w.size() != 10) return {};
  for (std::size_t i = 1; i < w.size(); ++i)
    if (std::string_view("rwxsStT-").find(w[i]) == std::string_view::npos) return {};
  return w;
}

// Whether the name would land outside the folder it is unpacked into.
bool LeavesFolder(const std::string& name) {
  if (name.empty()) return false;
  if (name[0] == '/' || name[0] == '\\') return true;
  if (name.size() >= 2 && name[1] == ':') return true;  // a drive of the older platform
  std::string part;
  // The added "/" closes the last part, so that "a/.." is caught too. Parts are compared whole:
  // "a..b" passes, but "a/../b" is refused although it would end up inside.
  for (char c : name + "/") {
    if (c != '/' && c != '\\') {
      part += c;
      continue;
    }
    if (part == "..") return true;
    part.clear();
  }
  return false;
}

// The exit code stays -1 until the run is over. When stoppedTooBig is set, the exit code says
// nothing useful about the archive, so it has to be looked at first.
struct TRun {
  std::int32_t exitCode = -1;
  std::string startError;
  std::vector<std::string> lines;
  bool stoppedTooBig = false;
};

// What the unpacked files weigh so far; stops counting once over the limit.
std::uint64_t TreeBytes(const std::string& folder, std::uint64_t limit) {
  // The count breaks off past the limit, so the result serves for comparing with that limit and
  // not as the true size.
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

// Runs 7-Zip to its end. With a watched folder (an unpacking, which shows its progress)
// the run is stopped once the folder outgrows the limit.
TRun Run7z(const std::vector<std::string>& argv, const std::string& watched = "", std::uint64_t limit = 0) {
  // The log handler keeps references to run and lock, so both are declared before runner and
  // outlive it.
  TRun run;
  std::mutex lock;
  TDosThreadCont runner;
  const bool progress = !watched.empty();
  runner.logt()->SetonLog([&](void*, const std::string& line, std::int32_t, std::int32_t) {
    std::lock_guard<std::mutex> g(lock);
    // Lines past this number are dropped, which bounds the memory a talkative run can take.
    if (run.lines.size() >= 100000) return;
    // A progress display rubs itself out with backspaces: what stays is the text after them.
    const std::size_t b = progress ? line.find_last_of('\b') : std::string::npos;
    run.lines.push_back(b == std::string::npos ? line : line.substr(b + 1));
  });
  runner.execThread(argv, 0, 0);
  TDosThread* th = runner.Fth();
  using namespace std::chrono_literals;
  // The size is looked at about every 100 ms. After a stop the loop still waits for the program to
  // end, and the flag keeps Stop from being called again.
  while (!th->WaitFor(100ms)) {
    if (!watched.empty() && !run.stoppedTooBig && TreeBytes(watched, limit) > limit) {
      run.stoppedTooBig = true;
      runner.Stop();
    }
  }
  // The program may write its last files and end between two looks, so the finished folder is
  // measured once more.
  if (!watched.empty() && !run.stoppedTooBig && TreeBytes(watched, limit) > limit) run.stoppedTooBig = true;
  run.exitCode = th->exitCode();
  run.startError = th->startError();
  return run;
}

// 7-Zip's own words about what failed.
std::string ToolErrorText(const std::vector<std::string>& lines) {
  // Collecting starts at the first line with "ERROR" or "Error" and then takes the following lines
  // as well, since the details often come below it. Repeated lines are taken once, and four are
  // enough for a message.
  std::vector<std::string> picked;
  bool on = false;
  for (const std::string& raw : lines) {
    const std::string l = Trim(raw);
    if (l.empty() || l == "ERRORS:" || l == "WARNINGS:") continue;
    if (!on && l.find("ERROR") == std::string::npos && l.find("Error") == std::string::npos) continue;
    on = true;
    if (std::find(picked.begin(), picked.end(), l) == picked.end()) picked.push_back(l);
    if (picked.size() == 4) break;
  }
  return JoinStrings(picked, "; ");
}

// A program that did not start has no exit code worth showing, so the start error goes first.
std::string RunFailure(const std::string& archive, const TRun& run) {
  if (!run.startError.empty()) return "Cannot unpack " + Quoted(archive) + ": " + run.startError;
  std::string r = "Cannot unpack " + Quoted(archive) + ": 7-Zip ended with exit code " + std::to_string(run.exitCode);
  const std::string why = ToolErrorText(run.lines);
  if (!why.empty()) r += " (" + why + ")";
  return r;
}

// Deletes the work folder however the unpacking ends.
struct TFolderGuard {
  std::string folder;
  ~TFolderGuard() {
    if (folder.empty()) return;
    if (!DeleteDirectoryTree(folder)) {
      // The overload with an error code is used because this runs in a destructor, where a throw
      // during unwinding would end the program.
      std::error_code ec;
      fs::remove_all(folder, ec);
    }
  }
};

std::string Extract(const std::string& archive, const TArchiveFolderCallback& callback, bool nested,
                    const TArchiveLimits& limits) {
  std::error_code ec;
  if (!fs::is_regular_file(archive, ec)) return "The archive " + Quoted(archive) + " does not exist";
  TSettings& settings = TSettings::Instance();
  const std::string tool = settings.a7zPath();
  if (tool.empty()) return "7-Zip (\"7zz\") was not found; it is needed to unpack " + Quoted(archive);
  const std::string abs = fs::absolute(archive, ec).string();

  // A fresh private folder: the digest only makes the name easy to tell apart.
  const std::string base = settings.TempRWFolder();
  if (!ForceDirectory(base)) return "Cannot make the work folder " + Quoted(base);
  std::string tmpl = base + (base.empty() || base.back() == '/' ? "" : "/") + StringMD5Hex(archive).substr(0, 8) +
                     "-XXXXXX";
  // mkdtemp writes the chosen name over the six X's, so it needs a writable buffer with a closing
  // zero. It also creates the folder, open to its owner only.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return "Cannot make a work folder in " + Quoted(base) + ": " + std::strerror(errno);
  TFolderGuard guard{std::string(buf.data()) + "/"};
  const std::string& folder = guard.folder;

  // Listed first, so that nothing unsafe is ever written.
  // -spd: 7-Zip would read "*" and "?" in the name as a pattern matching other archives.
  TRun list = Run7z({tool, "l", "-slt", "-ba", "-spd", "--", abs});
  if (list.exitCode != 0) return RunFailure(archive, list);
  std::vector<TArchiveEntry> entries;
  std::string why;
  // The parser refuses any line that is not a field, which is why the listing is asked for with
  // -ba, without banner and headings.
  if (!ParseArchiveListing(list.lines, entries, why))
    return Quoted(archive) + " is not unpacked: its listing cannot be read (" + why + ")";
  why = CheckArchiveEntries(entries, limits);
  if (!why.empty()) return Quoted(archive) + " is not unpacked: " + why;

  // -bsp1: its progress keeps writing to us, so that should this program die, 7-Zip
  // ends at its next write instead of unpacking on unwatched.
  TRun x =
      Run7z({tool, "x", "-y", "-aoa", "-spd", "-bsp1", "-o" + folder, "--", abs}, folder, limits.maxTotalBytes);
  // Comes before the exit code check: a stopped run would otherwise be reported as a 7-Zip failure
  // instead of by its real cause.
  if (x.stoppedTooBig)
    return Quoted(archive) + " is not unpacked: it unpacks to more than " + std::to_string(limits.maxTotalBytes) +
           " bytes";
  if (x.exitCode != 0) return RunFailure(archive, x);
  // An entry listed without a size counted as 0 bytes earlier; here the sizes on disk count.
  why = CheckUnpackedTree(folder, limits);
  if (!why.empty()) return Quoted(archive) + " is not unpacked: " + why;

  // The files directly in the folder, in name order.
  std::vector<std::string> names;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code ec2;
    if (it->is_regular_file(ec2)) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string inner;
  for (const std::string& n : names) {
    // One .conf or .ovpn settles it, even after a tar: "a.tar" and "b.conf" leave inner empty, and
    // the callback gets this folder. With only "a.tar" and "b.tar", the later name wins.
    if (n.ends_with(".conf") || n.ends_with(".ovpn")) {
      inner.clear();
      break;
    }
    if (n.ends_with(".tar")) inner = folder + n;
  }
  // The tar lies in this call's folder, so the guard here must live until the inner call returns.
  // Passing false ends the nesting after one level.
  if (nested && !inner.empty()) return Extract(inner, callback, false, limits);
  if (callback) callback(folder);
  return {};
}

}  // namespace

bool ParseArchiveListing(const std::vector<std::string>& lines, std::vector<TArchiveEntry>& entries,
                         std::string& error) {
  entries.clear();
  std::map<std::string, std::string> block;
  auto flush = [&] {
    // Several blank lines in a row must not produce empty entries.
    if (block.empty()) return;
    TArchiveEntry e;
    e.path = block["Path"];
    e.folder = block["Folder"] == "+";
    std::int64_t size = 0;
    // A missing, unreadable or negative size leaves the entry at 0.
    if (TryStrToInt64(block["Size"], size) && size > 0) e.size = static_cast<std::uint64_t>(size);
    e.mode = ModeText(block.count("Mode") ? block["Mode"] : block["Attributes"]);
    if (e.mode.empty() && block.count("Mode")) e.mode = ModeText(block["Attributes"]);
    e.symLink = block["Symbolic Link"];
    e.hardLink = block["Hard Link"];
    entries.push_back(std::move(e));
    block.clear();
  };
  for (const std::string& raw : lines) {
    if (Trim(raw).empty()) {
      flush();
      continue;
    }
    // The split is at the first " =", so "Path = a = b" gives the key "Path" and the value "a =
    // b". "Hard Link =" with nothing after it gives an empty value.
    const std::size_t eq = raw.find(" =");
    if (eq == std::string::npos || eq == 0) {
      error = "unexpected line \"" + raw + "\"";
      return false;
    }
    std::string key = raw.substr(0, eq);
    std::string value = raw.substr(eq + 2);
    if (!value.empty() && value[0] == ' ') value.erase(0, 1);
    // A name holding a line break could pose as further fields of its entry.
    if (block.count(key)) {
      error = "\"" + key + "\" twice in one entry";
      return false;
    }
    block.emplace(std::move(key), std::move(value));
  }
  // The last entry need not be followed by a blank line.
  flush();
  return true;
}

std::string CheckArchiveEntries(const std::vector<TArchiveEntry>& entries, const TArchiveLimits& limits) {
  if (entries.size() > limits.maxEntries)
    return "it holds more than " + std::to_string(limits.maxEntries) + " entries";
  std::uint64_t total = 0;
  for (const TArchiveEntry& e : entries) {
    if (LeavesFolder(e.path)) return "it holds " + Quoted(e.path) + ", which would leave its folder";
    // An entry without a mode text is taken as a plain file here, so links are also recognised by
    // their own two fields.
    const char type = e.mode.empty() ? '-' : e.mode[0];
    if (!e.symLink.empty() || !e.hardLink.empty() || type == 'l') return "it holds the link " + Quoted(e.path);
    if (type == 'c' || type == 'b' || type == 'p' || type == 's')
      return "it holds the device or special file " + Quoted(e.path);
    if (!e.folder) total += e.size;
    // Checked after each addition, so the sum cannot creep far past the limit. With the default,
    // exactly 16777216 bytes pass and one more is refused.
    if (total > limits.maxTotalBytes)
      return "it unpacks to more than " + std::to_string(limits.maxTotalBytes) + " bytes";
  }
  return {};
}

std::string CheckUnpackedTree(const std::string& folder, const TArchiveLimits& limits) {
  std::error_code ec;
  std::uint64_t total = 0;
  std::uint32_t count = 0;
  const fs::path root(folder);
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (ec) return "its unpacked files cannot be read (" + ec.message() + ")";
    const std::string rel = it->path().lexically_relative(root).string();
    // Looks at the entry itself; following a link would report its target and hide the link.
    const fs::file_status st = it->symlink_status(ec);
    if (fs::is_symlink(st)) return "it holds the link " + Quoted(rel);
    if (!fs::is_regular_file(st) && !fs::is_directory(st)) return "it holds the device or special file " + Quoted(rel);
    // Folders count as entries too.
    if (++count > limits.maxEntries) return "it holds more than " + std::to_string(limits.maxEntries) + " entries";
    if (fs::is_regular_file(st)) total += it->file_size(ec);
    if (total > limits.maxTotalBytes)
      return "it unpacks to more than " + std::to_string(limits.maxTotalBytes) + " bytes";
  }
  // A failed open or step turns the iterator into the end iterator, so the loop just finishes and
  // the error is noticed here.
  if (ec) return "its unpacked files cannot be read (" + ec.message() + ")";
  return {};
}

std::string ExtractArchiveWith7Zip(const std::string& archive, const TArchiveFolderCallback& callback, bool nested,
                                   const TArchiveLimits& limits) {
  // Exceptions thrown by the callback end up here as well. The guards have deleted their folders
  // by the time a handler builds its message.
  try {
    return Extract(archive, callback, nested, limits);
  } catch (const std::exception& e) {
    return "Cannot unpack " + Quoted(archive) + ": " + e.what();
  } catch (...) {
    return "Cannot unpack " + Quoted(archive);
  }
}

}  // namespace gw
