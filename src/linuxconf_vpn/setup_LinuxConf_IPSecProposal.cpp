// Proposals and proposal lists in strongSwan's text form, and the helpers of the IPsec files.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "gw_text.h"
#include "setup_LinuxConf_IPSec.h"
#include "setup_LinuxConf_IPSecHelpers.h"

namespace gw {

namespace ipsec {

// Formats in two passes: the first only measures, the second writes into a string of exactly that
// length. An empty result and a formatting error both come back as an empty string.
std::string Fmt(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  // The measuring pass uses up its argument list, so it works on a copy and leaves ap intact for
  // the second pass.
  va_list copy;
  va_copy(copy, ap);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string s(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  // The size is one more than the string's length because vsnprintf also writes a terminating
  // zero, which lands on the string's own terminator.
  if (n > 0) std::vsnprintf(s.data(), s.size() + 1, format, ap);
  va_end(ap);
  return s;
}

TStrings CommaItems(std::string_view text) {
  TStrings items;
  for (const std::string& part : SplitString(text, ",")) {
    std::string item = Trim(part);
    if (!item.empty()) items.push_back(std::move(item));
  }
  return items;
}

std::string JoinItem(const std::string& value, const std::string& item) {
  return value.empty() ? item : value + "," + item;
}

// The limit of ten characters keeps the 64-bit sum from overflowing, and the range check then
// rejects what 32 bits cannot hold: "2147483647" passes, "2147483648" does not. "0" is valid, "07"
// is not, so each number has one spelling. On failure n keeps its old value.
bool ParseIndex(std::string_view text, std::int32_t& n) {
  if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0')) return false;
  std::int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > std::numeric_limits<std::int32_t>::max()) return false;
  n = static_cast<std::int32_t>(v);
  return true;
}

// A missing section gives an empty list. Names that are just the prefix, or whose rest ParseIndex
// refuses, are skipped, as are plain values that happen to have such a name. Sorting is by number,
// so 10 comes after 2.
std::vector<std::int32_t> NumberedSections(const TConfSection* section, std::string_view prefix) {
  std::vector<std::int32_t> numbers;
  if (!section) return numbers;
  for (const std::string& name : section->keys()) {
    std::int32_t n = 0;
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
        ParseIndex(std::string_view(name).substr(prefix.size()), n) && section->IsSection(name))
      numbers.push_back(n);
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

const TConfSection* FindSection(const TConfSection& root, const std::string& path) {
  const TConfSection* s = nullptr;
  return root.TryGetSection(path, s) ? s : nullptr;
}

// A missing section, a missing key and an empty value all give the same empty string; a caller
// that must tell them apart cannot use this.
std::string ValueOf(const TConfSection* section, const std::string& key) {
  std::string v;
  if (section) section->TryGetValue(key, v);
  return v;
}

bool HasControl(std::string_view value) {
  for (char c : value) {
    // Where char is signed, bytes from 0x80 up, as in UTF-8 text, would be negative and count as
    // control characters without this cast.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return true;
  }
  return false;
}

std::string Shown(std::string_view value) { return ShownValue(value); }

}  // namespace ipsec

namespace {

struct EncryptionRow {
  const char* written;
  const char* read[2];
};

// Indexed by the TIPsecEncryption value, so the rows must stay in the order of the enum. Some
// values do not survive a round trip: ipse_Blowfish is written as "blowfish128", which reads back
// as ipse_Blowfish128. The GCM rows read the tag length in bytes or bits but write it in bits.
const EncryptionRow kEncryption[kIPsecEncryptionCount] = {
    {"", {nullptr, nullptr}},
    {"des", {"des", nullptr}},
    {"3des", {"3des", nullptr}},
    {"blowfish128", {nullptr, nullptr}},
    {"blowfish128", {"blowfish", "blowfish128"}},
    {"blowfish192", {"blowfish192", nullptr}},
    {"blowfish256", {"blowfish256", nullptr}},
    {"aes128", {"aes", "aes128"}},
    {"aes128gcm64", {"aes128gcm8", "aes128gcm64"}},
    {"aes128gcm96", {"aes128gcm12", "aes128gcm96"}},
    {"aes128gcm128", {"aes128gcm16", "aes128gcm128"}},
    {"aes192", {"aes192", nullptr}},
    {"aes192gcm64", {"aes192gcm8", "aes192gcm64"}},
    {"aes192gcm96", {"aes192gcm12", "aes192gcm96"}},
    {"aes192gcm128", {"aes192gcm16", "aes192gcm128"}},
    {"aes256", {"aes256", nullptr}},
    {"aes256gcm64", {"aes256gcm8", "aes256gcm64"}},
    {"aes256gcm96", {"aes256gcm12", "aes256gcm96"}},
    {"aes256gcm128", {"aes256gcm16", "aes256gcm128"}},
};

struct AuthenticationRow {
  const char* integrity;
  const char* prf;
  const char* read[3];
};

// Indexed by the TIPsecAuthentication value, in enum order. ipsa_SHA2_256_96b is written like
// ipsa_SHA2_256 and has no word of its own to read, so the text alone never yields it; the
// proposal list keeps that difference in Fsha256_96.
const AuthenticationRow kAuthentication[kIPsecAuthenticationCount] = {
    {"", "", {nullptr, nullptr, nullptr}},
    {"des", "", {nullptr, nullptr, nullptr}},
    {"3des", "", {nullptr, nullptr, nullptr}},
    {"md5", "prfmd5", {"md5", "prfmd5", nullptr}},
    {"sha1", "prfsha1", {"sha1", "prfsha1", nullptr}},
    {"sha256", "prfsha256", {"sha256", "sha2_256", "prfsha256"}},
    {"sha256", "prfsha256", {nullptr, nullptr, nullptr}},
    {"sha384", "prfsha384", {"sha384", "sha2_384", "prfsha384"}},
    {"sha512", "prfsha512", {"sha512", "sha2_512", "prfsha512"}},
    {"aesxcbc", "prfaesxcbc", {"aesxcbc", "prfaesxcbc", nullptr}},
};

struct GroupRow {
  std::uint8_t group;
  const char* keyword;
};

const GroupRow kGroups[] = {
    {1, "modp768"},    {2, "modp1024"},   {5, "modp1536"},   {14, "modp2048"},  {15, "modp3072"},
    {16, "modp4096"},  {17, "modp6144"},  {18, "modp8192"},  {19, "ecp256"},    {20, "ecp384"},
    {21, "ecp521"},    {25, "ecp192"},    {26, "ecp224"},    {27, "ecp224bp"},  {28, "ecp256bp"},
    {29, "ecp384bp"},  {30, "ecp512bp"},  {31, "curve25519"},
};

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string RemoveAll(std::string_view text, std::string_view part) { return StringReplaceAll(text, part, ""); }

// Items at "," and blanks, blank items left out.
TStrings ProposalItems(std::string_view text) {
  TStrings items;
  std::string cur;
  for (char c : text) {
    if (c == ',' || c == ' ' || c == '\t') {
      if (!Trim(cur).empty()) items.push_back(Trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!Trim(cur).empty()) items.push_back(Trim(cur));
  return items;
}

}  // namespace

std::string_view EncryptionKeyword(TIPsecEncryption e) {
  return e < kIPsecEncryptionCount ? kEncryption[e].written : "";
}

std::string_view IntegrityKeyword(TIPsecAuthentication a) {
  return a < kIPsecAuthenticationCount ? kAuthentication[a].integrity : "";
}

std::string_view PRFKeyword(TIPsecAuthentication a) {
  return a < kIPsecAuthenticationCount ? kAuthentication[a].prf : "";
}

// Searched by group number, not by position. Group 0, which stands for no group, has no row and so
// gives the empty text that ToText leaves out.
std::string_view DHGroupKeyword(std::uint8_t group) {
  for (const GroupRow& r : kGroups)
    if (r.group == group) return r.keyword;
  return "";
}

bool EncryptionFromKeyword(std::string_view word, TIPsecEncryption& e) {
  for (int i = 0; i < kIPsecEncryptionCount; ++i)
    for (const char* k : kEncryption[i].read)
      if (k && word == k) {
        e = static_cast<TIPsecEncryption>(i);
        return true;
      }
  return false;
}

bool AuthenticationFromKeyword(std::string_view word, TIPsecAuthentication& a) {
  for (int i = 0; i < kIPsecAuthenticationCount; ++i)
    for (const char* k : kAuthentication[i].read)
      if (k && word == k) {
        a = static_cast<TIPsecAuthentication>(i);
        return true;
      }
  return false;
}

// "x25519" is a second spelling for group 31, accepted when reading; writing uses "curve25519".
bool DHGroupFromKeyword(std::string_view word, std::uint8_t& group) {
  if (word == "x25519") {
    group = 31;
    return true;
  }
  for (const GroupRow& r : kGroups)
    if (word == r.keyword) {
      group = r.group;
      return true;
    }
  return false;
}

// ---- one proposal ----

void TIPSecSSProposal::FromText(std::string_view text) {
  FExtra = FUnknown = 0;
  Encryption = ipse_none;
  Authentication = ipsa_none;
  DHGroup = 0;
  std::string token;
  // Files one keyword under its kind. The first of a kind wins and later ones are only counted:
  // "aes256-sha256-sha1-modp2048" gives AES256, SHA2-256 and group 14 with FExtra at 1. Empty
  // words from doubled separators are ignored.
  auto take = [&](const std::string& w) {
    if (w.empty()) return;
    TIPsecEncryption e{};
    TIPsecAuthentication a{};
    std::uint8_t g = 0;
    if (EncryptionFromKeyword(w, e)) {
      if (Encryption == ipse_none)
        Encryption = e;
      else
        ++FExtra;
    } else if (AuthenticationFromKeyword(w, a)) {
      if (Authentication == ipsa_none)
        Authentication = a;
      else
        ++FExtra;
    } else if (DHGroupFromKeyword(w, g)) {
      if (DHGroup == 0)
        DHGroup = g;
      else
        ++FExtra;
    } else {
      ++FUnknown;
    }
  };
  for (char c : text) {
    if (c == '-' || c == ' ' || c == '\t') {
      take(token);
      token.clear();
    } else {
      token += c;
    }
  }
  // The last keyword has no separator after it, so the loop has not handed it over yet.
  take(token);
}

std::string TIPSecSSProposal::ToText() const {
  const std::string_view enc = EncryptionKeyword(Encryption);
  // GCM ciphers bring their own integrity protection, so the algorithm is written as a PRF for IKE
  // and dropped for ESP. With AES256GCM128, SHA2-256 and group 19, IKE gets
  // "aes256gcm128-prfsha256-ecp256" and ESP "aes256gcm128-ecp256".
  const bool aead = Contains(enc, "gcm");
  const std::string_view auth = aead ? PRFKeyword(Authentication) : IntegrityKeyword(Authentication);
  const std::string_view dh = DHGroupKeyword(DHGroup);
  TStrings parts;
  if (!enc.empty()) parts.emplace_back(enc);
  if (!(forESP && aead) && !auth.empty()) parts.emplace_back(auth);
  if (!dh.empty()) parts.emplace_back(dh);
  return JoinStrings(parts, "-");
}

// ---- a proposal list ----

void TIPSecSSProposalList::SetEncryption(TIPsecEncryption v) {
  // ToText depends on forESP, so the list's flag is copied down before the text is rebuilt.
  // Rebuilding drops any unknown or surplus keywords the old first text held; the further
  // proposals stay as they are.
  FfirstR.forESP = forESP;
  FfirstR.Encryption = v;
  FfirstP = FfirstR.ToText();
}

void TIPSecSSProposalList::SetDHGroup(std::uint8_t v) {
  FfirstR.forESP = forESP;
  FfirstR.DHGroup = v;
  FfirstP = FfirstR.ToText();
}

void TIPSecSSProposalList::SetAuthentication(TIPsecAuthentication v) {
  FfirstR.forESP = forESP;
  FfirstR.Authentication = v;
  FfirstP = FfirstR.ToText();
  // Brings the flag in line with the chosen algorithm. The text needs no second rebuild, since
  // both SHA2-256 variants are written "sha256".
  Setsha256_96(v == ipsa_SHA2_256_96b);
}

// Switches the parsed algorithm between the two SHA2-256 variants. With any other algorithm only
// the flag changes, which is why IsSHA256_96 tests both.
void TIPSecSSProposalList::Setsha256_96(bool flag) {
  Fsha256_96 = flag;
  if (flag && FfirstR.Authentication == ipsa_SHA2_256) FfirstR.Authentication = ipsa_SHA2_256_96b;
  if (!flag && FfirstR.Authentication == ipsa_SHA2_256_96b) FfirstR.Authentication = ipsa_SHA2_256;
}

bool TIPSecSSProposalList::IsSHA256_96() const {
  return Fsha256_96 && FfirstR.Authentication == ipsa_SHA2_256_96b;
}

void TIPSecSSProposalList::SetFirstP(const std::string& text) {
  // Unchanged text is not parsed again, so parsed values that the text cannot express are kept.
  if (text == FfirstP) return;
  FfirstP = text;
  FfirstR.FromText(text);
  FfirstR.forESP = forESP;
  // Parsing "sha256" gives the plain variant, so the 96-bit one is restored from the flag.
  if (Fsha256_96 && FfirstR.Authentication == ipsa_SHA2_256) FfirstR.Authentication = ipsa_SHA2_256_96b;
}

std::string TIPSecSSProposalList::GetAdditionalText() const {
  TStrings items = ProposalItems(additionalP);
  if (defaultP) items.push_back("default");
  return JoinStrings(items, ",");
}

void TIPSecSSProposalList::SetAdditionalText(std::string_view text) {
  defaultP = Contains(text, "default");
  // Removing the word can leave an empty item behind, which ProposalItems drops: "aes256-sha1,
  // default" becomes "aes256-sha1" with defaultP set.
  additionalP = JoinStrings(ProposalItems(RemoveAll(text, "default")), ",");
}

std::string TIPSecSSProposalList::GetText() const {
  TStrings items;
  if (!FfirstP.empty()) items.push_back(FfirstP);
  for (auto& i : ProposalItems(additionalP)) items.push_back(i);
  if (t == "stroke") return JoinStrings(items, ",") + (defaultP ? "" : "!");
  if (defaultP) items.push_back("default");
  return JoinStrings(items, ",");
}

// Reads the syntax named by t, so t must be set first. For stroke, "aes256-sha256,aes128-sha1!"
// clears defaultP, makes "aes256-sha256" the first proposal and leaves "aes128-sha1" in
// additionalP.
void TIPSecSSProposalList::SetText(std::string_view text) {
  std::string rest;
  if (t == "stroke") {
    defaultP = !Contains(text, "!");
    rest = RemoveAll(text, "!");
  } else {
    defaultP = Contains(text, "default");
    rest = RemoveAll(text, "default");
  }
  TStrings items = ProposalItems(rest);
  // Text without a proposal, such as "default" alone, changes only defaultP; the proposals already
  // held stay.
  if (items.empty()) return;
  SetFirstP(items.front());
  items.erase(items.begin());
  additionalP = JoinStrings(items, ",");
}

}  // namespace gw
