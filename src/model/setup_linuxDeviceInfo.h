#pragma once
// What a device reported about itself: the key=value lines of the device-information
// query, with typed access to the known keys and a few derived display texts.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

class TLinuxDeviceInfo {
 public:
  TLinuxDeviceInfo() = default;

  const std::vector<std::string>& data() const { return Fdata; }
  // Replaces the lines, then completes the CPU board and the product name of old devices.
  void Setdata(const std::vector<std::string>& lines);
  const std::string& from() const { return Ffrom; }
  void Setfrom(const std::string& v) { Ffrom = v; }
  const std::string& testString() const { return FtestString; }
  void SettestString(const std::string& v) { FtestString = v; }

  // The untrimmed value of the first line whose name is the key (case-blind); empty when none.
  std::string Value(std::string_view key) const;
  // Typed readings of a key: trimmed text, flag ("1" or "y"), integer (-1 when nothing
  // converts), floating (either decimal separator, -1 when it does not convert).
  std::string Str(std::string_view key) const;
  bool Flag(std::string_view key) const;
  std::int32_t Int(std::string_view key) const;
  double Float(std::string_view key) const;

  // The answer is complete: "QueryDone" has a value.
  bool dataOK() const;
  std::string getOrderCode() const;

  bool hasDynmotdZXT() const { return Flag("dynmotd_zxt"); }
  bool hasMd5sum() const { return Flag("md5sum"); }
  std::string hostname() const { return Str("hostname"); }
  std::string version() const { return Str("version"); }
  std::string product_name() const { return Str("product_name"); }
  std::string order_code() const { return Str("order_code"); }
  std::string cpu_board() const { return Str("cpu_board"); }
  std::string mac() const { return Str("MAC"); }
  std::string hw() const { return Str("cpu_board"); }
  std::string product_id() const { return Str("product_id"); }
  std::string ram_total() const { return Str("ram_total"); }
  std::string ram_used() const { return Str("ram_used"); }
  std::string ram_free() const { return Str("ram_free"); }
  std::string flash_total() const { return Str("flash_total"); }
  std::string flash_used() const { return Str("flash_used"); }
  std::string flash_free() const { return Str("flash_free"); }
  std::string time() const { return Str("time"); }
  std::string uptime() const { return Str("uptime"); }
  std::string epoch() const { return Str("time_epoch"); }
  std::string bootCount() const { return Str("boot_count"); }
  std::string appCount() const { return Str("app_start_count"); }
  std::string appTime() const { return Str("app_start_time"); }
  std::int32_t board_rev() const { return Int("board_rev"); }
  std::string features() const { return Str("features"); }
  bool hasDT() const { return Flag("hasDT"); }
  bool strongSwan() const { return Flag("strongSwan"); }
  bool ptp4l() const { return Flag("ptp4l"); }
  std::int32_t mmc_lt() const { return Int("mmc_lt"); }
  std::int32_t mmc_pei() const { return Int("mmc_pei"); }
  std::string mmc_stat() const { return Str("mmc_stat"); }
  double uptime1() const { return Float("uptime1"); }
  double uptime2() const { return Float("uptime2"); }
  std::string storedFW() const { return Str("stored_fw"); }
  bool hasConfigReverter() const { return Flag("config_reverter"); }
  std::string cr_State() const { return Str("cr_state"); }
  std::string cr_reverted() const { return Str("cr_rev"); }

  std::string ram() const;
  std::string flash() const;
  std::string mmc() const;
  std::string mmcRW() const;
  bool storedFWEnabled() const;
  bool cr_active() const;

 private:
  void SetValue(std::string_view key, const std::string& value);
  void FillFallbacks();
  void CpuBoardFromHardware();

  std::vector<std::string> Fdata;
  std::string Ffrom;
  std::string FtestString;
};

}  // namespace gw
