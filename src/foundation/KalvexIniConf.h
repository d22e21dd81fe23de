#pragma once
// INI profile files and the settings sections stored in them. A section lists its
// persistent values in a key table (name, type, default, getter, setter); Load and
// Save walk that table in name order and convert through the Load*/Save* converters,
// which a section may override.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "gw_error.h"

namespace gw {

// Raised when the INI file cannot be written.
class EIniFileException : public Error {
 public:
  using Error::Error;
};

// One value for TIniFile::WriteStrings.
struct TIniWrite {
  std::string section, key, value;
};

// The text of a settings file and its defaults file as read once (TIniFile::Snapshot).
struct TIniSnapshot;

// A classic profile file: case-blind sections and keys, values trimmed and unquoted,
// at most 2047 characters of a value read, every write stored in the file at once.
// The file is read afresh on every read, so other writers are seen; a load of many keys
// reads it once (Snapshot). Only a regular file of at most MaxFileBytes is read: a pipe,
// a device or a huge file reads as no file, and ReadProblem says why. UTF-8 (with or
// without a byte-order mark), UTF-16 with its mark and the 8-bit code page are read (a
// file without mark line by line: what is not UTF-8 is code page); a write keeps UTF-8
// and UTF-16 as they were and stores a code-page file as UTF-8.
// A second file, when named, gives the keys the first one lacks (an installation's
// defaults beneath the user's settings); it is only read, never written, and a write of
// the value it gives to a key the first file lacks leaves the first file as it is.
class TIniFile {
 public:
  static constexpr std::size_t MaxValueLength = 2047;
  static constexpr std::uint64_t MaxFileBytes = std::uint64_t{64} << 20;

  explicit TIniFile(std::string fileName, std::string defaultsFileName = {});

  const std::string& FileName() const { return FFileName; }
  const std::string& DefaultsFileName() const { return FDefaultsFileName; }

  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
  // Both files read now, for many reads of one moment.
  std::shared_ptr<const TIniSnapshot> Snapshot() const;
  static std::string ReadString(const TIniSnapshot& snap, std::string_view section, std::string_view key,
                                std::string_view def);
  // Why the last read of the file found no text it could use ("not a regular file");
  // empty when it could or when there is no file.
  const std::string& ReadProblem() const { return FReadProblem; }
  // Keys (in any section) whose value is a secret: a file holding one that is not empty
  // is made its owner's only, also when the file was there before.
  void SetSecretKeys(std::vector<std::string> keys) { FSecretKeys = std::move(keys); }
  bool ValueExists(std::string_view section, std::string_view key) const;
  bool SectionExists(std::string_view section) const;
  // Replaces the key's value in place or appends the key at the end of its section
  // (the section at the end of the file when missing). Raises EIniFileException
  // "Unable to write to <file>" when the file cannot be written, and with
  // ": line break in [section] key" added for a value holding a line break.
  // A symbolic link stays and its target is written; a new file is made for its owner only.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  // Every value as WriteString would write it, in one replace of the file, read once, while
  // holding a lock that other writers of the folder's settings take too: two programs
  // saving at once leave the one set or the other, never a mix. Nothing is written when a
  // value holds a line break.
  void WriteStrings(const std::vector<TIniWrite>& writes);

 private:
  std::string FFileName;
  std::string FDefaultsFileName;
  std::vector<std::string> FSecretKeys;
  mutable std::string FReadProblem;
};

enum TIniPropType : std::uint8_t { iptInteger, iptBoolean, iptChar, iptString };

// The declared type name that selects the converter ("Integer", "Boolean", "Char", "string").
const char* IniPropTypeName(TIniPropType t);

using TIniValue = std::variant<std::int32_t, bool, char, std::string>;

// One persistent value of a section.
struct TIniProp {
  std::string name;
  TIniPropType type;
  TIniValue def;
  std::function<TIniValue()> get;
  std::function<void(const TIniValue&)> set;
};

class TIniConfiguration {
 public:
  static constexpr const char* NotFoundMarker = "_PROP_NOT_FOUND_";

  explicit TIniConfiguration(std::string section);
  virtual ~TIniConfiguration() = default;
  TIniConfiguration(const TIniConfiguration&) = delete;
  TIniConfiguration& operator=(const TIniConfiguration&) = delete;

  const std::string& Section() const { return FSection; }

  void Load(const TIniFile& ini);
  void Load(const TIniSnapshot& snap);
  // One replace of the file for the whole section.
  void Save(TIniFile& ini);
  // The section's values as Save writes them.
  void CollectWrites(std::vector<TIniWrite>& writes);
  void LoadFile(const std::string& fileName);
  // The secret keys (SetSecretKeys) go with the file.
  void SaveFile(const std::string& fileName);
  // Keys of this section whose value is a secret.
  virtual std::vector<std::string> SecretKeys() const { return {}; }

  // The key table in name order (case-blind).
  std::vector<const TIniProp*> Props() const;
  const TIniProp* FindProp(std::string_view name) const;
  // Sets every value to its default.
  void LoadDefaults();

  // Converters: property name and text.
  virtual void LoadBoolean(const std::string& prop, const std::string& text);
  virtual void LoadInteger(const std::string& prop, const std::string& text);
  virtual void LoadChar(const std::string& prop, const std::string& text);
  virtual void LoadString(const std::string& prop, const std::string& text);
  virtual void SaveBoolean(const std::string& prop, std::string& text);
  virtual void SaveInteger(const std::string& prop, std::string& text);
  virtual void SaveChar(const std::string& prop, std::string& text);
  virtual void SaveString(const std::string& prop, std::string& text);

 protected:
  void AddInteger(const char* name, std::int32_t& field, std::int32_t def);
  void AddBoolean(const char* name, bool& field, bool def);
  void AddChar(const char* name, char& field, char def);
  void AddString(const char* name, std::string& field, std::string def);
  void SetValue(const std::string& prop, const TIniValue& v);
  TIniValue GetValue(const std::string& prop) const;

  std::string FSection;

 private:
  std::vector<TIniProp> FProps;
};

// A section bound to one shared INI file object (not owned).
class TKalvexIni : public TIniConfiguration {
 public:
  using TIniConfiguration::Load;
  using TIniConfiguration::Save;
  explicit TKalvexIni(std::string section) : TIniConfiguration(std::move(section)) {}

  TIniFile* IniFile() const { return FIniFile; }
  void SetIniFile(TIniFile* f) { FIniFile = f; }
  void Load();
  void Save();

 protected:
  TIniFile* FIniFile = nullptr;
};

}  // namespace gw
