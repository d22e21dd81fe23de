#pragma once
// Unpacking an archive that comes from outside (a VPN provider's 7z, zip, tgz or tar.xz)
// with the 7-Zip command-line program into a fresh private folder, handing that folder
// to a caller and removing it afterwards. The archive is listed first: an entry that
// would leave the folder ("..", an absolute name), a link, a device or other special
// file, or more than the limits allow, refuses the whole archive before anything is
// unpacked; the unpacked tree is checked again before anyone sees it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gw {

// Limits for one unpacking (a nested tar gets the same again).
struct TArchiveLimits {
  std::uint64_t maxTotalBytes = 16u * 1024u * 1024u;
  std::uint32_t maxEntries = 1000;
};

using TArchiveFolderCallback = std::function<void(const std::string& folder)>;

// One entry of the archive's technical listing ("7zz l -slt").
struct TArchiveEntry {
  std::string path;
  bool folder = false;
  std::uint64_t size = 0;
  std::string mode;  // the Unix mode text ("-rw-r--r--", "lrwxrwxrwx"), empty when none
  std::string symLink;
  std::string hardLink;
};

// Reads the blocks of a technical listing. False with a reason when the listing is not
// one that can be trusted (a line that is no "key = value", a key twice in one entry).
bool ParseArchiveListing(const std::vector<std::string>& lines, std::vector<TArchiveEntry>& entries,
                         std::string& error);
// Empty when the entries may be unpacked; otherwise why not, naming the entry.
std::string CheckArchiveEntries(const std::vector<TArchiveEntry>& entries, const TArchiveLimits& limits);
// Empty when the unpacked tree holds only plain files and folders within the limits.
std::string CheckUnpackedTree(const std::string& folder, const TArchiveLimits& limits);

// Unpacks the archive into a fresh folder below the settings' read/write work folder
// and calls the callback at most once with that folder (ending in "/"), which is deleted
// right after the call. When nesting is allowed and the folder holds a ".tar" before any
// ".conf" or ".ovpn" file (names in order), that tar is unpacked the same way, without
// further nesting, and the callback gets its folder instead. Answers "" when the
// callback ran, else what went wrong; nothing is raised and no folder stays behind.
std::string ExtractArchiveWith7Zip(const std::string& archive, const TArchiveFolderCallback& callback,
                                   bool nested, const TArchiveLimits& limits = {});

}  // namespace gw
