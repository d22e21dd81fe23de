/*
 * Turns typed texts and lists of used ids into values the frames can store, with no state kept
 * between calls; the two list functions share one splitter and the mask check builds on the mask
 * reader.
 */
#include "setup_netFrameRules.h"

#include <algorithm>

#include "gw_text.h"
#include "setup_IntegerRange.h"
#include "setup_LinuxConf_NetValues.h"
#include "setup_general.h"

namespace gw {

std::int32_t LowestFreeId(std::int32_t first, const std::vector<std::int32_t>& used) {
  // With first 2 and used 2, 3 and 5, the range 2..1000 loses those three and its minimum is 4.
  TIntegerRange free(std::to_string(first) + "..1000");
  for (std::int32_t id : used) free.Remove(id);
  return free.isEmpty() ? 2 : free.minv();
}

std::optional<std::int32_t> VlanIdFromText(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // A non-number becomes -1, which the clamp lifts to 2; "5000" comes out as 4094.
  const std::int32_t v = StrToIntDef(text, -1);
  if (v == 1) return std::nullopt;
  return std::clamp(v, 2, kMaxVlanId);
}

bool IsValidPrefixText(std::string_view text) {
  if (!IsValidIPv4MaskText(text)) return false;
  const std::int32_t p = PrefixFromMaskText(text, -1);
  return p >= 1 && p <= 32;
}

std::int32_t PrefixFromMaskText(std::string_view text, std::int32_t fallback) {
  std::int32_t v = 0;
  // A plain number is returned without a range check, so "40" gives 40; IsValidPrefixText tests
  // 1..32 itself.
  if (TryStrToInt(text, v)) return v;
  if (IsValidIPv4MaskText(text)) return IPv4MaskToPrefix(text);
  return fallback;
}

std::vector<std::string> BridgeMembers(std::string_view text) {
  // The device's bridge script splits the list at blanks and commas alike.
  std::vector<std::string> items;
  std::string cur;
  auto flush = [&] {
    if (!cur.empty()) items.push_back(cur);
    cur.clear();
  };
  for (char c : text) {
    if (c == ',' || c == ' ' || c == '\t')
      flush();
    else
      cur += c;
  }
  flush();
  return items;
}

bool ValidateBridgeIfList(std::string_view text) {
  const std::vector<std::string> items = BridgeMembers(text);
  if (items.empty()) return false;
  return std::all_of(items.begin(), items.end(),
                     [](const std::string& n) { return n.starts_with("eth") && IsValidIfName(n); });
}

// Integer division drops the remainder: 10000 / 4096 is 2, giving 8192.
std::int32_t RoundStpPriority(std::int32_t priority) { return priority / 4096 * 4096; }

}  // namespace gw
