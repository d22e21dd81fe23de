#pragma once
// The ptp4l configuration format: key/value lines under bracketed section headers,
// "[global]" for the instance's options and one section per network interface. The
// format keeps order and comments; TPTP4LConf holds the settings the PTP dialog edits
// and merges them into a parsed file without disturbing the other keys.
#include <cstdint>
#include <map>
#include <string>

#include "gw_error.h"
#include "setup_LinuxConf_ConfSection.h"

namespace gw {

// A setting ptp4l would read otherwise than it is meant; the message names the value.
class EPTPValueError : public Error {
 public:
  using Error::Error;
};

class TPTP4LFormat : public TConfSection {
 public:
  TPTP4LFormat();
  void SetStrings(const TStrings& src) override;
  void GetStrings(TStrings& target) const override;

 private:
  void WriteSection(const TConfSection& s, TStrings& target) const;
  // An option section's head as the file spells it ("Global"), by its inner name.
  std::map<std::string, std::string> FHeads;
};

class TPTP4LConf {
 public:
  // Instance number 0..9; text that is no number, and numbers above 9, give -1.
  std::string id() const { return std::to_string(FID); }
  void Setid(const std::string& text);
  std::int32_t idNr() const { return FID; }
  const TStrings& ethList() const { return FETHList; }
  // The interfaces as a comma list.
  std::string eth() const;
  // Interface names only (ptp4l takes a section "[lo x]" for port "lo"); raises
  // EPTPValueError, changing nothing, for any other item. Empty items are skipped.
  void Seteth(const std::string& text);
  // "Auto", "Master" or "Slave".
  const std::string& role() const { return FRole; }
  void Setrole(const std::string& text);
  // "Auto", "E2E" or "P2P".
  const std::string& delayMechanism() const { return FDelayMechanism; }
  void SetdelayMechanism(const std::string& text);
  // The domain, or the value as the file holds it where ptp4l refuses it (see domainKept).
  std::string domainNr() const;
  // 0..127 (what ptp4l takes); EPTPValueError, changing nothing, for a number outside.
  // Text that is no number gives 0. The kept value given back leaves it kept.
  void SetdomainNr(const std::string& text);
  // The domainNumber value FromConf met that ptp4l refuses ("5 # site", "5.0", "300"):
  // written back as it stands until a domain is set. Empty otherwise.
  const std::string& domainKept() const { return FDomainKept; }
  // "Off" when negative.
  std::string NTPStratum() const;
  // Text that is no number ("Off") gives -1; above 15 gives 15.
  void SetNTPStratum(const std::string& text);
  std::int32_t NTPStratumNr() const { return FNTPStratum; }

  // The sections FromConf met whose port is no interface name: left in the file as written.
  const TStrings& otherSections() const { return FOtherSections; }

  // What the PTP grid edits (not the instance number nor the sections met).
  void CopySettings(const TPTP4LConf& s);

  void FromConf(TPTP4LFormat& conf);
  void ToConf(TPTP4LFormat& conf) const;
  // The ntp.conf lines that make this instance's clock a reference clock.
  void ToNTP(TStrings& target) const;

 private:
  std::int32_t FID = 0;
  TStrings FETHList;
  TStrings FOtherSections;
  std::string FRole = "Auto";
  std::string FDelayMechanism = "Auto";
  std::int32_t FDomainNr = 0;
  std::string FDomainKept;
  std::int32_t FNTPStratum = -1;
};

}  // namespace gw
