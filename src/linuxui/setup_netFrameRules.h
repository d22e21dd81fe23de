#pragma once
// The rules of the network interface frames that need no window: id choice, VLAN id
// clamping, mask texts, bridge member lists, spanning-tree priority.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

// The lowest id of first..1000 that none of used holds; 2 when all are taken.
std::int32_t LowestFreeId(std::int32_t first, const std::vector<std::int32_t>& used);

// Highest VLAN id the kernel takes (4095 is reserved).
inline constexpr std::int32_t kMaxVlanId = 4094;
// What a typed VLAN id becomes: nothing for an empty text or "1" (the start of "10" ...);
// otherwise clamped to 2..kMaxVlanId, a non-number giving 2.
std::optional<std::int32_t> VlanIdFromText(std::string_view text);

// A prefix 1..32 or a contiguous dotted mask that means one.
bool IsValidPrefixText(std::string_view text);
// The prefix a mask text means (a number or a dotted mask); fallback when it is neither.
std::int32_t PrefixFromMaskText(std::string_view text, std::int32_t fallback);

// Members of a list separated by commas, blanks or tabs (as the bridge script splits it); empty items left out.
std::vector<std::string> BridgeMembers(std::string_view text);
// At least one member, every one an interface name beginning with "eth".
bool ValidateBridgeIfList(std::string_view text);

// Rounded down to a multiple of 4096.
std::int32_t RoundStpPriority(std::int32_t priority);

}  // namespace gw
