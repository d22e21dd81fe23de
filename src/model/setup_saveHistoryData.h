#pragma once
// The save history carried inside configuration files: one row per save, in ascending
// id order, bounded to keepCount rows plus the oldest one, which always stays.
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "setup_Constants.h"

namespace gw {

class TLinuxDeviceInfo;
class TSettings;

class TFileSaveHistoryDataElem {
 public:
  static constexpr std::size_t MaxUserLength = 64;

  const std::string& user() const { return Fuser; }
  // Keeps the first 64 characters.
  void Setuser(const std::string& v);
  // Saved to a device: the medium is exactly "COM" or "SSH".
  bool savedForDevice() const;
  // The last "."-separated part of zxtVer; empty when zxtVer is empty.
  std::string zxtBuild() const;
  void CopyData(const TFileSaveHistoryDataElem& src);

  std::int32_t id = -1;
  std::string savedFor;
  std::string savedIn;
  std::string saveMedium;
  std::string zxtVer;
  std::string zxtPlatform;
  std::string fwVer;
  std::string devCode;
  std::string devID;
  std::string dt;
  std::string pcName;

 private:
  std::string Fuser;
};

class TFileSaveHistoryData {
 public:
  TFileSaveHistoryData() { FList.reserve(101); }

  // Takes the row; the result is its index. A new row (negative id) after a row with
  // the largest id raises ERangeError and leaves the list as it was.
  std::int32_t Add(std::unique_ptr<TFileSaveHistoryDataElem> item);
  std::int32_t AddItem(const std::string& savedFor, TGW_SaveType saveType, const std::string& medium,
                       const TLinuxDeviceInfo* dev, const TSettings* settings);
  // AddItem with the list's code, ftyp, medium, dev and settings.
  std::int32_t AddNew();
  // Position of the first row whose id is not below id (the count when none); true
  // when a row has exactly that id.
  bool binSearch(std::int32_t id, std::int32_t& index) const;
  // Ids 0, 1, 2 … in the rows' order, so that new rows get ids again (a file may bring
  // the largest id).
  void Renumber();
  void ClearAndFree();
  void CopyData(const TFileSaveHistoryData& src);

  std::int32_t Count() const { return static_cast<std::int32_t>(FList.size()); }
  // Raise ERangeError "GetItem out of range" / "Last out of range" past the end.
  TFileSaveHistoryDataElem& GetItem(std::int32_t i);
  const TFileSaveHistoryDataElem& GetItem(std::int32_t i) const;
  TFileSaveHistoryDataElem& Last();
  const TFileSaveHistoryDataElem& Last() const;

  std::int32_t maxID() const { return FmaxID; }
  std::int32_t keepCount() const { return FkeepCount; }
  void SetkeepCount(std::int32_t v) { FkeepCount = v; }
  const std::string& medium() const { return Fmedium; }
  void Setmedium(const std::string& v) { Fmedium = v; }
  const std::string& code() const { return Fcode; }
  void Setcode(const std::string& v) { Fcode = v; }
  TGW_SaveType ftyp() const { return Fftyp; }
  void Setftyp(TGW_SaveType v) { Fftyp = v; }
  const TLinuxDeviceInfo* dev() const { return Fdev; }
  void Setdev(const TLinuxDeviceInfo* v) { Fdev = v; }
  const TSettings* settings() const { return Fsettings; }
  void Setsettings(const TSettings* v) { Fsettings = v; }
  // The local time to record, seconds since 1970; 0 records the current time.
  std::time_t UseDate() const { return FUseDate; }
  // Every row the saves add gets this time (0, the epoch, too); until set, the time of the save.
  void SetUseDate(std::time_t v) {
    FUseDate = v;
    FUseDateSet = true;
  }

  // "YYYY-MM-DDThh:mm:ss" of a local time.
  static std::string FormatSaveTime(std::time_t t);

 private:
  std::vector<std::unique_ptr<TFileSaveHistoryDataElem>> FList;
  std::int32_t FmaxID = -1;
  std::int32_t FkeepCount = 100;
  std::string Fmedium;
  std::string Fcode;
  TGW_SaveType Fftyp = gw_fileNone;
  const TLinuxDeviceInfo* Fdev = nullptr;
  const TSettings* Fsettings = nullptr;
  std::time_t FUseDate = 0;
  bool FUseDateSet = false;
};

}  // namespace gw
