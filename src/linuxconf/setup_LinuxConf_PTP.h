#pragma once
// The device's ptp4l instances, one file etc/ptp4l.d/ptp4l.N.cfg each (N 0 to 9), and the
// three hand-edited PTP files.
#include <memory>
#include <string>
#include <vector>

#include "gw_error.h"
#include "setup_LinuxConf_Base.h"
#include "setup_ptp4l.h"

namespace gw {

// An instance the list cannot hold: the device runs at most ten.
class EPTPListError : public Error {
 public:
  using Error::Error;
};

class TLinuxConf_PTP : public TLinuxConfGeneralMain {
 public:
  TLinuxConf_PTP();
  ~TLinuxConf_PTP() override;

  // The file, named after the instance number.
  TLinuxConfFile* Getconf();
  TLinuxConfFile* conf() { return Getconf(); }
  TPTP4LConf& ptp4l() { return *Fptp4lC; }
  const TPTP4LConf& ptp4l() const { return *Fptp4lC; }
  TPTP4LFormat& format() { return *Fptp4lF; }
  // The file as it stands, without renaming it.
  TLinuxConfFile* file() const { return file_ptp4l_conf; }

  void fromData();
  void toData();
  // Same parsed file and settings, instance number 0; the clone's file stays empty.
  std::unique_ptr<TLinuxConf_PTP> Clone() const;

 private:
  TLinuxConfFile* file_ptp4l_conf = nullptr;
  std::unique_ptr<TPTP4LFormat> Fptp4lF;
  std::unique_ptr<TPTP4LConf> Fptp4lC;
};

class TLinuxConf_Manual_PTP : public TLinuxConfGeneralMain {
 public:
  TLinuxConf_Manual_PTP();
  ~TLinuxConf_Manual_PTP() override;
  void loadDefaults();
  // Any of the three files holds a line.
  bool enabled() const;

  TLinuxConfFile* file_manual_ptp4l = nullptr;
  TLinuxConfFile* file_manual_phc2sys = nullptr;
  TLinuxConfFile* file_manual_cliopt = nullptr;
};

class TLinuxConf_PTP_List {
 public:
  static constexpr int MaxInstances = 10;

  TLinuxConf_PTP_List();
  ~TLinuxConf_PTP_List();
  TLinuxConf_PTP_List(const TLinuxConf_PTP_List&) = delete;
  TLinuxConf_PTP_List& operator=(const TLinuxConf_PTP_List&) = delete;

  TLinuxConf_Manual_PTP& manualPTP() { return *FManualPTP; }
  const TLinuxConf_Manual_PTP& manualPTP() const { return *FManualPTP; }
  // An instance, or a line in a manual file.
  bool enabled() const;
  int Count() const { return static_cast<int>(FItems.size()); }
  TLinuxConf_PTP* Items(int i) const { return FItems.at(static_cast<std::size_t>(i)).get(); }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

  void loadDefaults();
  // A new instance numbered from the text of id (above 9 gives -1). A list that holds
  // ten instances refuses an eleventh with EPTPListError.
  TLinuxConf_PTP* AddPTP(const std::string& id);
  void Delete(int i);
  // Drops the instances without interfaces, numbers the rest by position, writes them.
  void fromData();
  // Numbers by position, parses, then drops the instances without interfaces.
  void toData();
  void CopyFiles(const TLinuxConf_PTP_List& src);

 private:
  void DropWithoutInterfaces();
  std::unique_ptr<TLinuxConf_Manual_PTP> FManualPTP;
  std::vector<std::unique_ptr<TLinuxConf_PTP>> FItems;
};

}  // namespace gw
