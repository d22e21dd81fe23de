#pragma once
// Device file objects: one object per Linux file of a device with its lines, its path
// below the device root, its default text per device kind and its line format; the
// model bases that own such files; a private scratch copy of a file tree; and small
// text helpers of the device-file code.
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gw_error.h"
#include "setup_Constants.h"
#include "setup_LinuxConf_Strings.h"
#include "setup_LinuxConf_encoding.h"

namespace gw {

// Days since 1899-12-30 with the time as the fraction, local time.
using TDateTime = double;

class TProductConfSettings;

// What the device files need of the configuration document: the device kind that picks
// the default texts. The document implements it; tests use a small fake.
class TLinuxConfDocument {
 public:
  virtual ~TLinuxConfDocument() = default;
  // The product's device kind (`gwVersion2`).
  virtual TForm_SetupVer GetgwVersion2() const = 0;
  // The product (interface counts and capabilities); none by default.
  virtual const TProductConfSettings* GetProduct() const { return nullptr; }
  // The GPS time input of the general settings (1 = on) and its port.
  virtual std::uint8_t GetGPSEnabled() const { return 0; }
  virtual TGWGeneralGPSPort GetGPSPort() const { return gw_gpsOptical; }
  // The GPRS modem of the general settings is on.
  virtual bool GetGPRSModemEnabled() const { return false; }
  // One "ifname;type;address;port;service;" line per server socket of the document's
  // ports, for the firewall and the L2TP scripts; none by default.
  virtual std::string getIFnameAndTCPPorts() const { return {}; }
};

// A device path (or a name for one) that would leave the device tree.
class EDevicePathError : public Error {
 public:
  using Error::Error;
};

// Device paths are relative, with "\" between components ("etc\init.d\S40network"). A
// path is safe when it has no ".." component and does not start at a root; "/" counts
// as a separator too, since the path becomes one on disk.
bool IsSafeDevicePath(std::string_view path);
// One component: not empty, not "." or "..", no separator.
bool IsSafeDeviceName(std::string_view name);
// Raises EDevicePathError naming the path when it is not safe; returns it otherwise.
const std::string& CheckDevicePath(const std::string& path);
const std::string& CheckDeviceName(const std::string& name);
// The relative device path as a relative local path ("etc\ntp.conf" -> "etc/ntp.conf").
std::string DevicePathToLocal(std::string_view path);
// folder + the local form of a device path, when no symbolic link on the way leads out of
// the folder tree; raises EDevicePathError naming the path and the link otherwise.
std::string TreeFileName(const std::string& folder, const std::string& devicePath);

// name=value pairs in order (the placeholders of a file).
class TNameValueList {
 public:
  // Setting an empty value removes the pair, as the string list does.
  void SetValue(const std::string& name, const std::string& value);
  std::string Value(const std::string& name) const;
  bool Has(const std::string& name) const;
  void Clear() { FItems.clear(); }
  std::size_t Count() const { return FItems.size(); }
  const std::vector<std::pair<std::string, std::string>>& Items() const { return FItems; }

 private:
  std::vector<std::pair<std::string, std::string>> FItems;
};

class TLinuxConfFile;
class TLinuxConfFileList;

class TLinuxConfGeneral {
 public:
  TLinuxConfGeneral() = default;
  virtual ~TLinuxConfGeneral();
  TLinuxConfGeneral(const TLinuxConfGeneral&) = delete;
  TLinuxConfGeneral& operator=(const TLinuxConfGeneral&) = delete;

  TLinuxConfDocument* ZXTData() const { return FZXTData; }
  // A model passes the document on to every file of its list.
  virtual void SetZXTData(TLinuxConfDocument* doc);
  TDateTime UseDate() const { return FUseDate; }
  void SetUseDate(TDateTime d) { FUseDate = d; }
  TLinuxConfFileList* LinuxConfFileList() const { return FLinuxConfFileList; }

  TDateTime DateOrNow() const;
  // svNone stands for the attached document's kind (svNone again without a document).
  std::string DefaultText(const std::string& resName, TForm_SetupVer kind = svNone) const;
  void LoadDefaultLines(const std::string& resName, TStrings& lines, TForm_SetupVer kind = svNone) const;

 protected:
  TLinuxConfDocument* FZXTData = nullptr;
  TDateTime FUseDate = 0;
  TLinuxConfFileList* FLinuxConfFileList = nullptr;
};

class TLinuxConfGeneralFile : public TLinuxConfGeneral {
 public:
  void SetOwnerList(TLinuxConfFileList* list) { FLinuxConfFileList = list; }
};

enum TLinuxConfFileMode : std::uint8_t { lcm_Manual, lcm_SAutomatic, lcm_FullAutomatic, lcm_FullAutomaticOFF };

using TConfDestroyEvent = std::function<void(TLinuxConfFile*)>;

// One device file. Files are created with new by their model (or a file list) and freed
// with delete; a file being freed leaves the list it is registered in.
class TLinuxConfFile : public TLinuxConfGeneralFile {
 public:
  TLinuxConfFile();
  // Raises EDevicePathError for a path that leaves the device tree.
  TLinuxConfFile(const std::string& path, const std::string& resName);
  ~TLinuxConfFile() override;

  void SetZXTData(TLinuxConfDocument* doc) override { FZXTData = doc; }

  const TStrings& data() const { return FData; }
  TStrings& data() { return FData; }
  void Setdata(const TStrings& lines);
  // The lines, each followed by CR LF; setting splits at line breaks.
  std::string content() const;
  void Setcontent(const std::string& text);

  const std::string& LinuxPath() const { return FLinuxPath; }
  void SetLinuxPath(const std::string& path);
  bool updated() const { return Fupdated; }
  void Setupdated(bool v) { Fupdated = v; }
  const std::string& ResName() const { return FResName; }
  void SetResName(const std::string& n) { FResName = n; }
  const TNameValueList& defaults() const { return Fdefaults; }
  TNameValueList& defaults() { return Fdefaults; }
  const TStrings& alternativePaths() const { return FalternativePaths; }
  TLinuxConfFileMode mode() const { return FMode; }
  void Setmode(TLinuxConfFileMode m) { FMode = m; }
  // A file that holds passwords or keys: saved for its owner only (mode 0600), whatever
  // mode a file it replaces had.
  bool secret() const { return Fsecret; }
  void Setsecret(bool v) { Fsecret = v; }
  // A script the device runs (an init script, a ppp hook): saved 0755, as the device's
  // init and pppd run only what is executable.
  bool executable() const { return Fexecutable; }
  void Setexecutable(bool v) { Fexecutable = v; }

  TConfDestroyEvent onDestroy_F;
  TConfDestroyEvent onDestroy_LCF;

  // The last component of LinuxPath.
  std::string fname() const;
  // "/" followed by LinuxPath with "/" separators.
  std::string LinuxPathN() const;
  // Index 0: LF line breaks, 1: CR LF. Setting false changes nothing.
  bool GetFormat(int index) const;
  void SetFormat(int index, bool value);
  bool linuxFormat() const { return GetFormat(0); }
  bool winFormat() const { return GetFormat(1); }
  void SetlinuxFormat(bool v) { SetFormat(0, v); }
  void SetwinFormat(bool v) { SetFormat(1, v); }

  void addAlterPath(const std::string& path);
  // Full local file names. Without an encoding a byte-order mark decides; a file without
  // one is UTF-8 when its bytes are valid UTF-8, else in the ANSI code page.
  bool LoadAsLinuxFile(const std::string& fileName, const std::optional<TEncoding>& encoding = std::nullopt);
  // folder ends in "/"; LinuxPath, then each alternative path, below it. A path that leaves
  // the tree through a symbolic link raises EDevicePathError.
  bool LoadAsLinuxFileD(const std::string& folder, const std::optional<TEncoding>& encoding = std::nullopt);
  // Nothing is written for a file without lines (false). Without an encoding the file is
  // written in the one it was read in (UTF-8 when it was not read); UTF-8 never gets a
  // mark, the other Unicode encodings do. A character the encoding cannot hold raises an
  // error naming it and its line, and nothing is written. A replaced file keeps its
  // permissions, a secret one gets 0600.
  bool SaveAsLinuxFile(const std::string& fileName, const std::optional<TEncoding>& encoding = std::nullopt);
  bool SaveAsLinuxFileD(const std::string& folder, const std::optional<TEncoding>& encoding = std::nullopt);
  // The encoding of the last load; none after defaults or when nothing was read.
  const std::optional<TEncoding>& readEncoding() const { return FReadEncoding; }
  // The carriage returns the last load dropped, and the 0-based line of the first; -1 for none.
  std::size_t droppedCarriageReturns() const { return FDroppedCRs; }
  int firstDroppedCarriageReturnLine() const { return FFirstCRLine; }
  void LoadDefaults(const std::string& resName = "");
  // Replaces the last component; raises EDevicePathError for a name that is no single component.
  void rename(const std::string& newName);
  void ReplacePlaceholders();

 private:
  TStrings FData;
  bool FCRLF = false;  // the load/save buffer's line break
  std::string FLinuxPath;
  bool Fupdated = false;
  std::string FResName;
  TNameValueList Fdefaults;
  TStrings FalternativePaths;
  TLinuxConfFileMode FMode = lcm_Manual;
  bool Fsecret = false;
  bool Fexecutable = false;
  std::optional<TEncoding> FReadEncoding;
  std::size_t FDroppedCRs = 0;
  int FFirstCRLine = -1;
};

// A non-owning list of files that mirrors what is added and removed into its parent list.
// Either list may go first: a list that goes away takes its files out of its parents,
// the files registered in it forget it, and its child lists forget it as their parent.
class TLinuxConfFileList {
 public:
  explicit TLinuxConfFileList(TLinuxConfFileList* parentList = nullptr);
  ~TLinuxConfFileList();
  TLinuxConfFileList(const TLinuxConfFileList&) = delete;
  TLinuxConfFileList& operator=(const TLinuxConfFileList&) = delete;

  TLinuxConfFileList* parentList() const { return FparentList; }
  int Count() const { return static_cast<int>(FItems.size()); }
  TLinuxConfFile* GetItems(int index) const { return FItems.at(static_cast<std::size_t>(index)); }
  void SetItems(int index, TLinuxConfFile* file);
  int IndexOf(const TLinuxConfFile* file) const;
  void Add(TLinuxConfFile* file);
  // Takes the file out of this list and its parents; frees nothing.
  void Remove(TLinuxConfFile* file);
  void Extract(TLinuxConfFile* file) { Remove(file); }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

  TLinuxConfFile* AddLinuxConfFile(const std::string& path, const std::string& resName, TLinuxConfDocument* doc);
  void makeDef();
  // Frees every file of the list (they leave every list they are in) and empties it.
  void ClearAndFree();

 private:
  friend class TLinuxConfGeneralMain;
  std::vector<TLinuxConfFile*> FItems;
  TLinuxConfFileList* FparentList;
  std::vector<TLinuxConfFileList*> FChildren;
};

// Base of every model that owns device files.
class TLinuxConfGeneralMain : public TLinuxConfGeneral {
 public:
  TLinuxConfGeneralMain();
  // Files still listed are freed here; models may free theirs earlier.
  ~TLinuxConfGeneralMain() override;

  TLinuxConfFile* AddConfFile(const std::string& path, const std::string& resName);
  void LoadFileDefaults(TLinuxConfFile* file);
  void FreeConfFiles();

 private:
  std::unique_ptr<TLinuxConfFileList> FOwnList;
};

// Model of one key=value file. The base constructor cannot reach the subclass's
// readLines, so a subclass calls toData() at the end of its own constructor.
class TLinuxConf_FileParser : public TLinuxConfGeneralMain {
 public:
  TLinuxConf_FileParser(const std::string& path, const std::string& resName);
  ~TLinuxConf_FileParser() override;

  virtual void writeLines(TStrings& lines);
  virtual void readLines(const TStrings& lines);
  TLinuxConfFile* Getconf() const { return Fconf; }
  TLinuxConfFile* conf() const { return Fconf; }

  void fromData();
  void toData();

 private:
  TLinuxConfFile* Fconf = nullptr;
};

// An owning list whose ClearAndFree frees its items; the list is empty afterwards even
// when freeing an item raises.
template <typename T>
class TLinuxConf_BaseList {
 public:
  T* Add(std::unique_ptr<T> item) {
    FItems.push_back(std::move(item));
    return FItems.back().get();
  }
  int Count() const { return static_cast<int>(FItems.size()); }
  T* GetItems(int index) const { return FItems.at(static_cast<std::size_t>(index)).get(); }
  // Puts the item in place of the one at the index, which is freed.
  void SetItems(int index, std::unique_ptr<T> item) { FItems.at(static_cast<std::size_t>(index)) = std::move(item); }
  // Frees the item at the index and takes it out.
  void Delete(int index) { FItems.erase(FItems.begin() + index); }
  void ClearAndFree() {
    std::vector<std::unique_ptr<T>> items = std::move(FItems);
    FItems.clear();
    items.clear();
  }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  std::vector<std::unique_ptr<T>> FItems;
};

// Files of a copied tree that could not be copied; the message names each.
class ETreeCopyError : public Error {
 public:
  using Error::Error;
};

// A private scratch copy of a file tree. Active only below a storage folder whose path
// holds "ZXT" (the program's own work folders); otherwise every operation does nothing.
// Only regular files and folders are copied: a link would carry what it points at, a
// FIFO or a device would hang or feed the copy. Errors of deleting are swallowed.
class TLinuxConfDir {
 public:
  explicit TLinuxConfDir(const std::string& storage);
  ~TLinuxConfDir();
  TLinuxConfDir(const TLinuxConfDir&) = delete;
  TLinuxConfDir& operator=(const TLinuxConfDir&) = delete;

  const std::string& dir() const { return FStorage; }
  // Copies every regular file it can; answers one line for each entry left out (a file
  // or folder that could not be read or copied, with the reason, or one that is no
  // regular file), its path relative to folder.
  TStrings Load(const std::string& folder);
  // Raises ETreeCopyError naming each file not copied, here or by the last Load, after
  // copying all others.
  void Save(const std::string& folder);
  void Clear();

 private:
  std::string FStorage;
  // What the last Load could not copy.
  TStrings FMissing;
};

// Words at blanks; a double quote toggles a run in which blanks do not split, the quotes
// stay in the word; runs of blanks give no empty words.
void SplitQuotedWords(std::string_view text, TStrings& list);
std::string KeepCharsInSet(std::string_view text, const std::bitset<256>& set);
// Trimmed, with every run of blanks (character 32) reduced to one.
std::string CollapseSpaces(std::string_view text);
void CollapseSpacesInLines(TStrings& list);

// The line a reader adds to its problems when it leaves out a value it found in a file:
// "WARNING: ", the file's device path, ": " and what was left out.
std::string FileWarning(const TLinuxConfFile* file, const std::string& text);
std::string FileWarning(const std::string& devicePath, const std::string& text);

}  // namespace gw
