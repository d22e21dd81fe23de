#pragma once
// The IPsec tunnel editor's tables and checks without a window: the choice lists of the
// two layouts, key lives, pre-shared keys, the setup type names.
#include <string>
#include <vector>

namespace gw::ipsecpage {

struct TChoice {
  const char* caption;
  int value;
};
// The lists in the order they are offered, for the racoon or the strongSwan layout.
std::vector<TChoice> EncryptionChoices(bool racoon);
std::vector<TChoice> Integrity1Choices(bool racoon);
std::vector<TChoice> Integrity2Choices(bool racoon);
std::vector<TChoice> DHChoices(bool racoon);
std::vector<TChoice> IKEChoices();
// What an encryption the layout lacks selects: the Blowfish of the other layout, or -1.
int EncryptionFallback(int value, bool racoon);
// Digits with at most one unit letter s, m, h or d.
bool IsTimeValue(const std::string& text);
// A stored key life as shown and written back: a plain number gets "s".
std::string KeylifeShown(const std::string& text);
bool PskValid(const std::string& text);
// The note's hint for a hexadecimal ("0x") or Base64 ("0s") key; empty for others.
std::string PskNote(const std::string& text);
bool PeerValid(const std::string& text);
// "Racoon", "Stroke", "VICI" for the known formats (any case); others as they are.
std::string TypeDisplayName(const std::string& format);
std::string TypeInfo(const std::string& format);

// The network grids. "Local" offers the interface names less those entered in the grid's
// "Local" column, plus the cell's own text when the list lacks it.
std::vector<std::string> LocalChoices(const std::vector<std::string>& ifnames,
                                      const std::vector<std::string>& entered, const std::string& own);
// A "Local" above the entry row needs a name; the entry row may stay empty.
bool LocalCellValid(const std::string& text, bool entryRow);
// Networks with prefix and no host bits, split by commas; empty passes.
bool RemoteCellValid(const std::string& text);

}  // namespace gw::ipsecpage
