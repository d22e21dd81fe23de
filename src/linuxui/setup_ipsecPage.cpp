/*
 * Supplies the choice lists of the IPsec tunnel editor and judges its text fields, with no widgets
 * involved. Each list is one table whose rows are tagged with the layout that offers them, and
 * Pick filters it for racoon or strongSwan, so both layouts share captions, values and order. The
 * remaining functions are stateless text helpers that can be called in any order.
 */
#include "setup_ipsecPage.h"

#include <algorithm>
#include <cctype>

#include "gw_text.h"
#include "setup_LinuxConf_IPSec.h"
#include "setup_general.h"

namespace gw::ipsecpage {

namespace {
struct TRow {
  TChoice c;
  char layout;  // 'R' racoon only, 'S' strongSwan only, 'B' both
};
// Keeps the table order, so moving a row in a table moves the entry in the drop-down.
std::vector<TChoice> Pick(const std::vector<TRow>& rows, bool racoon) {
  std::vector<TChoice> out;
  for (const TRow& r : rows)
    if (r.layout == 'B' || r.layout == (racoon ? 'R' : 'S')) out.push_back(r.c);
  return out;
}
}  // namespace

// Racoon gets 5 of the 18 rows (DES, 3DES, Blowfish, AES 128, AES 256), strongSwan the 16 not
// tagged 'R'.
std::vector<TChoice> EncryptionChoices(bool racoon) {
  static const std::vector<TRow> rows{
      {{"DES", ipse_DES}, 'R'},
      {{"3DES", ipse_3DES}, 'B'},
      {{"Blowfish", ipse_Blowfish}, 'R'},
      {{"Blowfish128", ipse_Blowfish128}, 'S'},
      {{"Blowfish192", ipse_Blowfish192}, 'S'},
      {{"Blowfish256", ipse_Blowfish256}, 'S'},
      {{"AES 128", ipse_AES128}, 'B'},
      {{"AES 128 GCM 8/64", ipse_AES128GCM64}, 'S'},
      {{"AES 128 GCM 12/96", ipse_AES128GCM96}, 'S'},
      {{"AES 128 GCM 16/128", ipse_AES128GCM128}, 'S'},
      {{"AES 192", ipse_AES192}, 'S'},
      {{"AES 192 GCM 8/64", ipse_AES192GCM64}, 'S'},
      {{"AES 192 GCM 12/96", ipse_AES192GCM96}, 'S'},
      {{"AES 192 GCM 16/128", ipse_AES192GCM128}, 'S'},
      {{"AES 256", ipse_AES256}, 'B'},
      {{"AES 256 GCM 8/64", ipse_AES256GCM64}, 'S'},
      {{"AES 256 GCM 12/96", ipse_AES256GCM96}, 'S'},
      {{"AES 256 GCM 16/128", ipse_AES256GCM128}, 'S'},
  };
  return Pick(rows, racoon);
}

std::vector<TChoice> Integrity1Choices(bool racoon) {
  static const std::vector<TRow> rows{{{"MD5", ipsa_MD5}, 'B'},           {{"SHA1", ipsa_SHA1}, 'B'},
                                      {{"SHA2 256", ipsa_SHA2_256}, 'B'}, {{"SHA2 384", ipsa_SHA2_384}, 'B'},
                                      {{"SHA2 512", ipsa_SHA2_512}, 'B'}, {{"AES-XCBC", ipsa_AES_XCBC}, 'S'}};
  return Pick(rows, racoon);
}

// Uses the same ipsa_ values as Integrity1Choices, but the layouts differ: ipsa_SHA2_256 is
// offered to both there and only to strongSwan here, where racoon gets the 96 bit variant. A value
// taken from one list may therefore be absent from the other.
std::vector<TChoice> Integrity2Choices(bool racoon) {
  static const std::vector<TRow> rows{
      {{"DES", ipsa_DES}, 'R'},
      {{"3DES", ipsa_3DES}, 'R'},
      {{"HMAC MD5", ipsa_MD5}, 'B'},
      {{"HMAC SHA1", ipsa_SHA1}, 'B'},
      {{"HMAC SHA256", ipsa_SHA2_256}, 'S'},
      {{"HMAC SHA256 96bit", ipsa_SHA2_256_96b}, 'B'},
      {{"HMAC SHA384", ipsa_SHA2_384}, 'B'},
      {{"HMAC SHA512", ipsa_SHA2_512}, 'B'},
      {{"AES-XCBC", ipsa_AES_XCBC}, 'S'},
  };
  return Pick(rows, racoon);
}

// The stored value is the group number that starts the caption. Racoon ends at 16, and 22 to 24
// are offered to neither layout.
std::vector<TChoice> DHChoices(bool racoon) {
  static const std::vector<TRow> rows{
      {{"1 (modp768)", 1}, 'B'},       {{"2 (modp1024)", 2}, 'B'},       {{"5 (modp1536)", 5}, 'B'},
      {{"14 (modp2048)", 14}, 'B'},    {{"15 (modp3072)", 15}, 'B'},     {{"16 (modp4096)", 16}, 'B'},
      {{"17 (modp6144)", 17}, 'S'},    {{"18 (modp8192)", 18}, 'S'},     {{"19 (nist ecp256)", 19}, 'S'},
      {{"20 (nist ecp384)", 20}, 'S'}, {{"21 (nist ecp521)", 21}, 'S'},  {{"25 (nist ecp192)", 25}, 'S'},
      {{"26 (nist ecp224)", 26}, 'S'}, {{"27 (bp ecp224)", 27}, 'S'},    {{"28 (bp ecp256)", 28}, 'S'},
      {{"29 (bp ecp384)", 29}, 'S'},   {{"30 (bp ecp512)", 30}, 'S'},    {{"31 (curve 25519)", 31}, 'S'},
  };
  return Pick(rows, racoon);
}

std::vector<TChoice> IKEChoices() { return {{"Auto", 0}, {"IKEv1", 1}, {"IKEv2", 2}}; }

// Racoon has one Blowfish entry for the three sizes, so the way back picks the 128 bit one:
// Blowfish256 becomes Blowfish and then Blowfish128. The result -1 means no substitute, both for a
// value the layout does offer and for one it lacks, such as AES 192 under racoon.
int EncryptionFallback(int value, bool racoon) {
  if (racoon && (value == ipse_Blowfish128 || value == ipse_Blowfish192 || value == ipse_Blowfish256))
    return ipse_Blowfish;
  if (!racoon && value == ipse_Blowfish) return ipse_Blowfish128;
  return -1;
}

// "90m" passes: two digits, then one unit as the last character. "m" has no digit, "1h30m" goes on
// after its unit, and "90 s" has a blank inside, so they fail; blanks around the text are ignored.
bool IsTimeValue(const std::string& text) {
  const std::string t = Trim(text);
  std::size_t n = 0;
  while (n < t.size() && std::isdigit(static_cast<unsigned char>(t[n]))) ++n;
  if (n == 0) return false;
  if (n == t.size()) return true;
  return n + 1 == t.size() && (t[n] == 's' || t[n] == 'm' || t[n] == 'h' || t[n] == 'd');
}

// "3600" becomes "3600s", while "1h" and an empty text stay as they are. Applying it twice changes
// nothing, since the result no longer consists of digits alone.
std::string KeylifeShown(const std::string& text) {
  bool digits = !text.empty();
  for (char c : text) digits = digits && std::isdigit(static_cast<unsigned char>(c));
  return digits ? text + "s" : text;
}

// The limit counts bytes, so a character outside ASCII uses up more than one of the 256.
bool PskValid(const std::string& text) { return !text.empty() && text.size() <= 256; }

std::string PskNote(const std::string& text) {
  // A bare "0x" or "0s" has no key after the prefix and gets no hint.
  if (text.size() > 2 && text[0] == '0') {
    const std::string rest = text.substr(2);
    if (text[1] == 'x' || text[1] == 'X') {
      bool hex = true;
      for (char c : rest) hex = hex && std::isxdigit(static_cast<unsigned char>(c));
      if (hex) return "PSK is hexadecimal encoded.";
    }
    if (text[1] == 's' || text[1] == 'S') {
      bool b64 = true;
      for (char c : rest) b64 = b64 && (std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=');
      if (b64) return "PSK is base64 encoded.";
    }
  }
  // A prefix followed by a foreign character, as in "0xAG", also ends here; the hint is simply
  // left out and PskValid is not affected.
  return {};
}

bool PeerValid(const std::string& text) { return IsValidIPv4Text(text, kIPv4Plain); }

std::string TypeDisplayName(const std::string& format) {
  const std::string l = LowerCase(format);
  if (l == "racoon") return "Racoon";
  if (l == "stroke") return "Stroke";
  if (l == "vici") return "VICI";
  return format;
}

// Any format other than racoon gets the strongSwan text, including names that TypeDisplayName does
// not know.
std::string TypeInfo(const std::string& format) {
  return LowerCase(format) == "racoon" ? "IPsec-Tools, IKEv1" : "strongSwan, IKEv1/IKEv2";
}

std::vector<std::string> LocalChoices(const std::vector<std::string>& ifnames,
                                      const std::vector<std::string>& entered, const std::string& own) {
  std::vector<std::string> out;
  for (const std::string& n : ifnames)
    if (std::find(entered.begin(), entered.end(), n) == entered.end() &&
        std::find(out.begin(), out.end(), n) == out.end())
      out.push_back(n);
  // With eth0 and eth1 available, eth0 entered and own being eth0, the result is eth1, eth0: the
  // cell's own name was filtered out as entered and returns at the end, so the drop-down can still
  // show it.
  if (!own.empty() && std::find(out.begin(), out.end(), own) == out.end()) out.push_back(own);
  return out;
}

bool LocalCellValid(const std::string& text, bool entryRow) { return entryRow || !Trim(text).empty(); }

bool RemoteCellValid(const std::string& text) { return IsValidIPv4List(text, kIPv4NetworkPrefix); }

}  // namespace gw::ipsecpage
