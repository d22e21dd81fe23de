#pragma once
// Paths, folders, file sizes, MD5 digests and the well-formedness check of XML texts.
// Local paths use "/"; folder texts end in "/" where the callers append names.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

// Replaces every "\\" by "\" left to right without overlap (three become two).
std::string CollapseDoubleBackslashes(std::string_view s);
// The same for "/", the separator of local paths here.
std::string CollapseDoubleSlashes(std::string_view s);

// The user's private temporary folder, with a trailing "/": "vanko-gw-ZXT-<uid>" under
// $TMPDIR (or /tmp), created with mode 0700 and owned by the user. When that name is
// taken by someone else or is not a private folder, a fresh private folder is made
// instead. Computed once per process.
std::string GetTempDir();
// The same under a given base folder (no caching); used by GetTempDir and tests.
std::string PrivateTempDirUnder(const std::string& base);

// True when the folder exists (links followed) or could be created with all missing
// parents. Folders made here get mode 0700: work folders are private to the user.
bool ForceDirectory(const std::string& path);

// Folders below which DeleteDirectoryTree may delete. The user's temporary folder
// (GetTempDir) is always one; the settings add the program's configured temporary folder.
void AddDeletableRoot(const std::string& folder);
std::vector<std::string> DeletableRoots();

// Deletes the folder with everything in it and answers whether it no longer exists.
// Refuses (false, nothing deleted) a path shorter than 5 characters after trimming and
// any existing path outside the deletable roots; symbolic links are removed, never followed.
bool DeleteDirectoryTree(const std::string& path);

// Appends the full path of every file in the folder (and its sub-folders when recursive).
void ListFiles(const std::string& folder, bool recursive, std::vector<std::string>& list);
// Appends every sub-folder: its name, or folder + "/" + name.
void ListSubfolders(const std::string& folder, std::vector<std::string>& list, bool namesOnly);
// Size in bytes, 0 for a folder, -1 when nothing is there.
std::int64_t FileSizeOf(const std::string& path);
// Sum of the file sizes as an unsigned 32-bit number (wrapping); sub-folders whose name
// begins with "." are skipped when recursive.
std::uint32_t DirectorySize(const std::string& folder, bool recursive);

// MD5 of the file's bytes as 32 upper-case hex digits; raises gw::Error when the file
// cannot be opened.
// Reads a whole file, never more than maxBytes: a bigger file, or a pipe or device that
// gives more, is refused (frTooLarge) and nothing is kept. With regularOnly anything but a
// regular file is refused (frNotRegular) without waiting for a pipe's writer. A folder or
// a failing disk is a read failure, not an empty file; err (when given) receives the
// errno of the failure. FileReadFailureText words why for the callers' messages.
enum TFileReadResult : std::uint8_t { frOK, frCannotOpen, frCannotRead, frTooLarge, frNotRegular };
// The most a configuration or a list read whole may have.
constexpr std::uint64_t kMaxFileReadBytes = std::uint64_t{256} << 20;
TFileReadResult ReadFileBytes(const std::string& path, std::string& bytes, int* err = nullptr,
                              std::uint64_t maxBytes = kMaxFileReadBytes, bool regularOnly = false);
std::string FileReadFailureText(TFileReadResult r, int err, std::uint64_t maxBytes = kMaxFileReadBytes);
// The system's text of an errno with its name: "Permission denied (EACCES)".
std::string ErrnoText(int err);

// Writes bytes beside the target and moves them over it only when complete, so a failed
// save never leaves a cut or empty file; the bytes reach the disk before the move and
// the move before the call returns. A symbolic link stays and its target is replaced;
// a target that is no regular file (a folder, a device, a pipe) is refused, and so is a
// read-only file (fwReadOnly, also for root) and a link or file the kernel's protection of
// shared sticky folders would not follow (fwLinkRefused). Temporary files of this target
// left by killed saves are removed on the way. A replaced
// file keeps its permissions and, where the writer may give it, its owner; mode, when
// not -1, is given to the file instead, and newMode to a file that did not exist yet.
// Calls from several threads take turns. err receives the errno of a failure.
enum TFileWriteResult : std::uint8_t { fwOK, fwCannotCreate, fwCannotWrite, fwCannotReplace, fwReadOnly, fwLinkRefused };
TFileWriteResult WriteFileReplacing(const std::string& path, std::string_view bytes, int* err = nullptr,
                                    int mode = -1, int newMode = -1);
// The same with the bytes of the file source (one another program wrote in a work folder).
TFileWriteResult CopyFileReplacing(const std::string& path, const std::string& source, int* err = nullptr,
                                   int mode = -1, int newMode = -1);
// Why a write of path failed, for the callers' messages: the folder where it is the
// cause, and the errno by its text and name.
std::string WriteFailureText(const std::string& path, TFileWriteResult r, int err);

// Writes bytes, a copy of the saved file target, into folder (made when missing) under
// target's name with the local time before its extension: "conf_2026-12-29_113921.csv",
// "_2", "_3" … added when that name is taken. True with the copy's path in copyPath.
bool WriteBackupCopy(const std::string& target, std::string_view bytes, const std::string& folder,
                     std::time_t when, std::string& copyPath, int* err = nullptr);

std::string FileMD5Hex(const std::string& path);
// MD5 of the text as 7-bit ASCII: one byte per UTF-16 code unit, above 127 as "?".
std::string StringMD5Hex(std::string_view text);
// MD5 of raw bytes, upper-case hex.
std::string BytesMD5Hex(std::string_view bytes);
// MD5 of bytes given piece by piece, upper-case hex, without joining them first.
class TMD5Stream {
 public:
  TMD5Stream();
  ~TMD5Stream();
  TMD5Stream(const TMD5Stream&) = delete;
  TMD5Stream& operator=(const TMD5Stream&) = delete;
  void Add(std::string_view bytes);
  // The digest of what was added so far; more may be added after.
  std::string Hex() const;

 private:
  void* FCtx;
};

// Checks an XML text (never a file) with the one well-formedness check (xml_wellformed.h):
// nothing is loaded or expanded, and DTD entities are refused. True when well formed;
// otherwise false with errorText "Error Code : ..; Msg : .. (line : ..; Character
// Position : ..; Pos in file : ..)". errorText is set only on failure.
bool LoadXMLWithErrorText(std::string_view xml, std::string& errorText);

}  // namespace gw
