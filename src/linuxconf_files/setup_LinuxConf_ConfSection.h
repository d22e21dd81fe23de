#pragma once
// The nested key/value tree that sectioned device files (ptp4l, ipsec.conf, swanctl.conf)
// parse into. Keys and child sections keep the place where they were first inserted, so a
// text can be changed key by key and written back in its own order.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "setup_LinuxConf_Strings.h"

namespace gw {

class TConfSection {
 public:
  explicit TConfSection(std::string delim);
  virtual ~TConfSection();
  TConfSection(const TConfSection&) = delete;
  TConfSection& operator=(const TConfSection&) = delete;

  // Parse a text into the tree; the base only clears it.
  virtual void SetStrings(const TStrings& lines);
  // Generate the text of the tree; the base only clears the target.
  virtual void GetStrings(TStrings& lines) const;

  void Clear();
  const std::string& delim() const { return Fdelim; }
  // Names in first-insertion order, keys and child sections mixed.
  const TStrings& keys() const { return FSort; }

  // The section at a path, created where missing; an empty path is this section.
  TConfSection* GetSection(const std::string& path);
  bool TryGetSection(const std::string& path, TConfSection*& section);
  bool TryGetSection(const std::string& path, const TConfSection*& section) const;
  // Missing sections on the way are created; a missing key gives "".
  std::string GetKVP(const std::string& keyPath);
  void SetKVP(const std::string& keyPath, const std::string& value);
  // A key of this section only; the key is not split.
  bool TryGetValue(const std::string& key, std::string& value) const;
  void SetDefault(const std::string& keyPath, const std::string& value);
  void SetDefault2(const std::string& keyPath, const std::string& expected, const std::string& value);
  // Every entry the path names goes: a name with the delimiter read from a file and the
  // nested sections of the same path are both reached by it.
  void Remove(const std::string& keyPath);
  bool HasKey(const std::string& keyPath) const;
  // Copies through the text: the source generates, this object parses.
  void CopyConf(const TConfSection& source);

  // Local access without splitting names at the delimiter, for names read from user
  // files ("conn office.lan", "include /etc/ipsec.d/*.conf").
  TConfSection* GetLocalSection(const std::string& name);
  const TConfSection* FindLocalSection(const std::string& name) const;
  bool IsSection(const std::string& name) const { return FSections.count(name) != 0; }
  // A child section under another name, in its place; false when there is no such child
  // or the new name is taken.
  bool RenameLocalSection(const std::string& from, const std::string& to);
  // Adds a key as a file holds it: a name met again keeps its earlier lines and adds
  // one more line after them. SetKVP of that name later leaves one line again. A value
  // that a file quotes is stored exactly (exactValue), blanks at its ends included.
  void AddLocalKVP(const std::string& key, const std::string& value, bool exactValue = false);
  // The stored value of a name in `keys` (repeated names included), or nullptr.
  const std::string* LocalEntry(const std::string& name) const;
  // The name as the file writes it: repeated lines are listed under inner names.
  static std::string KeyName(const std::string& name);

  // Splitting helpers (static where they need no delimiter).
  static void SplitFirst(std::string_view text, std::string_view separator, std::string& head, std::string& tail);
  static void SplitLast(std::string_view text, std::string_view separators, std::string& head, std::string& tail);
  void SplitHead(std::string_view path, std::string& first, std::string& rest) const;
  void SplitPath(std::string_view keyPath, std::string& sectionPath, std::string& key) const;
  void SetLocalKVP(const std::string& key, const std::string& value);

 private:
  void SplitHeadExisting(const std::string& path, std::string& first, std::string& rest) const;
  // A key path whose last name, read from a file, holds the delimiter ("connections.office.lan"):
  // the section that holds that name and the name. False when the path names no such entry.
  bool FindDelimitedKey(const std::string& keyPath, const TConfSection*& section, std::string& key) const;
  std::string LocalValue(const std::string& key) const;
  // Removes every entry the path reaches, by any split at the delimiter; false when none.
  bool RemoveEverywhere(std::string_view rest);
  void DropRepeats(const std::string& key);
  void EraseName(const std::string& name);

  std::string Fdelim;
  std::map<std::string, std::unique_ptr<TConfSection>> FSections;
  std::unordered_map<std::string, std::string> FKVP;
  TStrings FSort;
  // Inner names of repeated lines per key, in file order.
  std::map<std::string, TStrings> FRepeats;
};

}  // namespace gw
