#include "setup_linuxDeviceInfo.h"

#include <charconv>
#include <cstdint>
#include <cmath>

#include "gw_text.h"
#include "setup_general.h"

namespace gw {

namespace {

// Words separated by runs of blanks: the kernel pads its statistics lines.
std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> r;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
    std::size_t b = i;
    while (i < s.size() && static_cast<unsigned char>(s[i]) > ' ') ++i;
    if (i > b) r.emplace_back(s.substr(b, i - b));
  }
  return r;
}

}  // namespace

void TLinuxDeviceInfo::Setdata(const std::vector<std::string>& lines) {
  Fdata = lines;
  FillFallbacks();
}

std::string TLinuxDeviceInfo::Value(std::string_view key) const {
  for (const auto& l : Fdata) {
    std::size_t eq = l.find('=');
    if (eq != std::string::npos && SameText(std::string_view(l).substr(0, eq), key)) return l.substr(eq + 1);
  }
  return {};
}

void TLinuxDeviceInfo::SetValue(std::string_view key, const std::string& value) {
  std::string line(key);
  line += '=';
  line += value;
  for (auto& l : Fdata) {
    std::size_t eq = l.find('=');
    if (eq != std::string::npos && SameText(std::string_view(l).substr(0, eq), key)) {
      l = line;
      return;
    }
  }
  Fdata.push_back(line);
}

std::string TLinuxDeviceInfo::Str(std::string_view key) const { return Trim(Value(key)); }

bool TLinuxDeviceInfo::Flag(std::string_view key) const {
  std::string v = Str(key);
  return v == "1" || v == "y";
}

std::int32_t TLinuxDeviceInfo::Int(std::string_view key) const {
  std::string v = Str(key);
  std::int32_t n = 0;
  if (TryStrToInt(v, n)) return n;
  std::vector<std::string> parts = Words(v);
  if (parts.size() > 1 && TryStrToInt(parts[0], n)) return n;
  return -1;
}

double TLinuxDeviceInfo::Float(std::string_view key) const {
  std::string v = StringReplaceAll(Str(key), ",", ".");
  if (!v.empty() && v[0] == '+') v.erase(0, 1);
  double d = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
  if (v.empty() || ec != std::errc() || p != v.data() + v.size() || !std::isfinite(d)) return -1;
  return d;
}

bool TLinuxDeviceInfo::dataOK() const { return !Value("QueryDone").empty(); }

void TLinuxDeviceInfo::CpuBoardFromHardware() {
  if (!Str("cpu_board").empty()) return;
  std::string hwText = Str("cpu_hardware");
  if (hwText.empty()) return;
  for (const char* board : {"PXA270", "VMX25", "VMX51", "VMX53", "P702", "P701"}) {
    if (hwText.find(board) != std::string::npos) {
      SetValue("cpu_board", board);
      return;
    }
  }
}

void TLinuxDeviceInfo::FillFallbacks() {
  CpuBoardFromHardware();
  if (!Str("product_name").empty() || !Str("order_code").empty()) return;
  std::string board = Str("cpu_board");
  if (board == "P701" || board == "P702")
    SetValue("product_name", "Vanko-ZRK-A");
  else if (board == "PXA270")
    SetValue("product_name", "Vanko-VU6");
}

std::string TLinuxDeviceInfo::getOrderCode() const {
  std::string code = Str("order_code");
  if (!code.empty()) return code;
  std::string r = dataOK() ? "Unknown" : "";
  static const struct {
    const char* name;
    const char* code;
  } names[] = {{"Vanko-HLK", "HLK"},   {"Vanko-QBM", "QBM-C"},   {"Vanko-VU6", "VU6"},
               {"Vanko-VU6e", "VU6e"}, {"Vanko-ZRK-A", "ZRK-A"}, {"Vanko-ZRK-XA", "ZRK-XA"}};
  std::string name = Str("product_name");
  for (const auto& n : names)
    if (name == n.name) r = n.code;
  return r;
}

std::string TLinuxDeviceInfo::ram() const {
  if (ram_total().empty()) return {};
  return ram_total() + " / " + ram_used() + " / " + ram_free();
}

std::string TLinuxDeviceInfo::flash() const {
  if (flash_total().empty()) return {};
  return flash_total() + " / " + flash_used() + " / " + flash_free();
}

std::string TLinuxDeviceInfo::mmc() const {
  const std::int32_t lt = mmc_lt();
  if (lt <= 0) return {};
  const std::int32_t pei = mmc_pei();
  std::string state;
  if (pei == 1) state = "Normal";
  else if (pei == 2) state = "Warning";
  else if (pei == 3) state = "Urgent";
  std::string mark;
  if (pei > 2) mark = " !!";
  else if (pei == 2 || lt > 10) mark = " !";
  // The estimate counts tenths of the life time, 11 meaning exceeded; a larger number
  // is no estimate at all, whatever the device sent.
  std::string r = lt <= 11 ? std::to_string(lt * 10 - 10) + "% used" : "invalid (" + std::to_string(lt) + ")";
  r += " / ";
  r += state;
  r += mark;
  return r;
}

namespace {

constexpr std::int64_t kSectorBytes = 512;

// Bytes of a sector count, or false when the count is negative or the bytes do not fit.
bool SectorBytes(std::int64_t sectors, std::int64_t& bytes) {
  if (sectors < 0 || sectors > INT64_MAX / kSectorBytes) return false;
  bytes = sectors * kSectorBytes;
  return true;
}

std::string AmountText(bool valid, std::int64_t bytes, std::int64_t ms) {
  std::string r = valid ? FormatByteSize(bytes, 0) : "invalid";
  r += " in ";
  r += ms >= 0 ? FormatDurationMsShort(ms) : "invalid";
  return r;
}

}  // namespace

std::string TLinuxDeviceInfo::mmcRW() const {
  std::vector<std::string> f = Words(mmc_stat());
  if (f.size() < 8) return {};
  std::int64_t rdSectors = 0, rdMs = 0, wrSectors = 0, wrMs = 0;
  if (!TryStrToInt64(f[2], rdSectors) || !TryStrToInt64(f[3], rdMs) || !TryStrToInt64(f[6], wrSectors) ||
      !TryStrToInt64(f[7], wrMs))
    return {};
  std::int64_t rdBytes = 0, wrBytes = 0;
  const bool rdValid = SectorBytes(rdSectors, rdBytes);
  const bool wrValid = SectorBytes(wrSectors, wrBytes);
  std::string mark;
  const double up = uptime1();
  if (wrValid && up > 0 && up / 3600 > 1) {
    const double perHour = static_cast<double>(wrBytes) / (up / 3600);
    if (perHour > 500000000.0) mark = " !!";
    else if (perHour > 100000000.0) mark = " !";
  }
  return AmountText(rdValid, rdBytes, rdMs) + " / " + AmountText(wrValid, wrBytes, wrMs) + mark;
}

bool TLinuxDeviceInfo::storedFWEnabled() const {
  if (Utf16Length(storedFW()) > 10) return true;
  return Flag("stored_fw");
}

bool TLinuxDeviceInfo::cr_active() const {
  std::string s = cr_State();
  if (s.rfind("y,", 0) != 0) return false;
  std::int32_t n = 0;
  return TryStrToInt(s.substr(2), n) && n >= 0;
}

}  // namespace gw
