/*
 * Keeps save records in ascending id order, which the binary search needs. AddItem builds a record
 * from the device and settings, and both new and copied rows go through Add, which hands out ids,
 * trims the list and overwrites a row whose id is already present. FmaxID is the source of the
 * next id, so code that changes ids must update it too, as Renumber and ClearAndFree do.
 */
#include "setup_saveHistoryData.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

#include "AppParamsConfig.h"
#include "gw_error.h"
#include "gw_text.h"
#include "setup_linuxDeviceInfo.h"

namespace gw {

void TFileSaveHistoryDataElem::Setuser(const std::string& v) {
  if (Utf16Length(v) <= MaxUserLength) {
    Fuser = v;
    return;
  }
  // The limit counts UTF-16 units, so the cut can fall inside a surrogate pair. A high half left
  // at the end is dropped, making the name one unit shorter than the limit.
  std::u16string w = Utf8ToUtf16(v).substr(0, MaxUserLength);
  if (!w.empty() && w.back() >= 0xD800 && w.back() <= 0xDBFF) w.pop_back();
  Fuser = Utf16ToUtf8(w);
}

bool TFileSaveHistoryDataElem::savedForDevice() const { return saveMedium == "COM" || saveMedium == "SSH"; }

std::string TFileSaveHistoryDataElem::zxtBuild() const {
  // For "3.71.220" the result is "220"; an empty version gives an empty build.
  if (zxtVer.empty()) return {};
  return SplitString(zxtVer, ".").back();
}

void TFileSaveHistoryDataElem::CopyData(const TFileSaveHistoryDataElem& src) {
  id = src.id;
  savedFor = src.savedFor;
  savedIn = src.savedIn;
  saveMedium = src.saveMedium;
  zxtVer = src.zxtVer;
  zxtPlatform = src.zxtPlatform;
  fwVer = src.fwVer;
  devCode = src.devCode;
  devID = src.devID;
  dt = src.dt;
  Setuser(src.user());
  pcName = src.pcName;
}

std::int32_t TFileSaveHistoryData::Add(std::unique_ptr<TFileSaveHistoryDataElem> item) {
  // A row read from a file may carry the largest id; a new id past it would wrap and
  // break the order the lookups rely on. Refused before the list changes.
  if (item->id < 0 && FmaxID == std::numeric_limits<std::int32_t>::max())
    throw ERangeError("Save history: no row id left after " + std::to_string(FmaxID));
  // A count above a positive limit means at least two rows, so the second one exists. The first
  // row is kept and the next oldest goes.
  if (FkeepCount > 0 && Count() > FkeepCount) FList.erase(FList.begin() + 1);
  std::erase_if(FList, [](const auto& r) { return r->dt.empty(); });
  if (item->savedIn.empty()) item->savedIn = std::string(SaveTypeExtNames[Fftyp]);
  if (item->id < 0) {
    item->id = ++FmaxID;
    FList.push_back(std::move(item));
    return Count() - 1;
  }
  std::int32_t at = 0;
  // A known id updates the existing row in place; otherwise at is the position that keeps the ids
  // ascending.
  if (binSearch(item->id, at)) {
    FList[static_cast<std::size_t>(at)]->CopyData(*item);
    return at;
  }
  FmaxID = std::max(FmaxID, item->id);
  FList.insert(FList.begin() + at, std::move(item));
  return at;
}

void TFileSaveHistoryData::Renumber() {
  std::int32_t id = 0;
  for (auto& r : FList) r->id = id++;
  // Ids 3, 7, 9 become 0, 1, 2 and the next new row gets 3. An empty list leaves -1, so numbering
  // starts at 0.
  FmaxID = id - 1;
}

TFileSaveHistoryDataElem& TFileSaveHistoryData::GetItem(std::int32_t i) {
  return const_cast<TFileSaveHistoryDataElem&>(std::as_const(*this).GetItem(i));
}

const TFileSaveHistoryDataElem& TFileSaveHistoryData::GetItem(std::int32_t i) const {
  if (i < 0 || i >= Count()) throw ERangeError("GetItem out of range");
  return *FList[static_cast<std::size_t>(i)];
}

TFileSaveHistoryDataElem& TFileSaveHistoryData::Last() {
  return const_cast<TFileSaveHistoryDataElem&>(std::as_const(*this).Last());
}

const TFileSaveHistoryDataElem& TFileSaveHistoryData::Last() const {
  if (FList.empty()) throw ERangeError("Last out of range");
  return *FList.back();
}

std::string TFileSaveHistoryData::FormatSaveTime(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[80];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::int32_t TFileSaveHistoryData::AddItem(const std::string& savedFor, TGW_SaveType saveType,
                                           const std::string& medium, const TLinuxDeviceInfo* dev,
                                           const TSettings* settings) {
  auto row = std::make_unique<TFileSaveHistoryDataElem>();
  // The flag lets a preset time of 0 count as a real time; without it, 0 means the current time.
  row->dt = FormatSaveTime(FUseDateSet || FUseDate != 0 ? FUseDate : std::time(nullptr));
  row->savedFor = savedFor;
  row->savedIn = std::string(SaveTypeExtNames[saveType]);
  row->saveMedium = medium;
  if (dev && dev->dataOK()) {
    row->fwVer = dev->version();
    row->devCode = dev->getOrderCode();
    row->devID = dev->product_id();
  }
  if (settings) {
    row->zxtVer = settings->FileVersion();
    row->zxtPlatform = settings->FilePlatform();
    row->Setuser(settings->UserName());
    row->pcName = settings->ComputerNetName();
  }
  return Add(std::move(row));
}

std::int32_t TFileSaveHistoryData::AddNew() { return AddItem(Fcode, Fftyp, Fmedium, Fdev, Fsettings); }

bool TFileSaveHistoryData::binSearch(std::int32_t id, std::int32_t& index) const {
  auto it = std::lower_bound(FList.begin(), FList.end(), id, [](const auto& r, std::int32_t v) { return r->id < v; });
  // Set even when nothing is found: with ids 2, 5, 9 a search for 6 gives index 2 and false, which
  // Add uses as the insertion point.
  index = static_cast<std::int32_t>(it - FList.begin());
  return it != FList.end() && (*it)->id == id;
}

void TFileSaveHistoryData::ClearAndFree() {
  FList.clear();
  FmaxID = -1;
}

void TFileSaveHistoryData::CopyData(const TFileSaveHistoryData& src) {
  // Copying onto itself would otherwise clear the rows before they are read.
  if (&src == this) return;
  ClearAndFree();
  for (const auto& r : src.FList) {
    auto copy = std::make_unique<TFileSaveHistoryDataElem>();
    copy->CopyData(*r);
    Add(std::move(copy));
  }
}

}  // namespace gw
