#pragma once
// One WireGuard interface file (etc/wireguard/<name>.conf) as wg-quick reads it: an
// [Interface] section and [Peer] sections of "Key = Value" lines. Each section keeps a
// one-line comment ("## c:"), its key lines, a firewall block ("## FW BEGIN" ..
// "## FW END") and lines kept verbatim ("## manual"); a "## manual" line before the
// first section keeps the whole file verbatim.
//
// Keys and section heads are matched without regard to letter case and a "#" ends the
// value, as wg-quick and wg read them, so a file they accept is never taken as invalid.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gw_error.h"
#include "setup_LinuxConf_Strings.h"

namespace gw {

// A value that would put a line of its own into the file.
class EWGValueError : public Error {
 public:
  using Error::Error;
};

// The 44-character canonical Base64 form of 32 octets.
bool IsWGKey(const std::string& text);
// A port or interval as wg reads it: decimal digits, 1 to 65535.
bool IsWGPort(const std::string& text);
// A port wg setconf takes for ListenPort or an endpoint: 0 to 65535 in decimal, or a UDP
// service name it finds.
bool IsWGServicePort(const std::string& text);
// A PersistentKeepalive wg takes: "off" or 0 to 65535 in decimal.
bool IsWGKeepalive(const std::string& text);
// The values wg setconf takes: "host:port" or "[IPv6]:port" (a decimal port); "off" or
// a 32-bit number, decimal or "0x" hexadecimal; addresses with an optional prefix length
// of their family.
bool IsWGEndpoint(const std::string& text);
bool IsWGFwMark(const std::string& text);
bool IsWGAllowedIPs(const std::string& text);

// The values of one key.
class TWGStringList {
 public:
  // Index 1: items trimmed and joined by ", ", split at ","; index 2: "; " and ";".
  // Splitting takes only the delimiter as separator; a field in double quotes may hold
  // it, blanks stay in the items.
  std::string GetDText(int index) const;
  void SetDText(int index, const std::string& text);
  std::string DText1() const { return GetDText(1); }
  std::string DText2() const { return GetDText(2); }
  void SetDText1(const std::string& text) { SetDText(1, text); }
  void SetDText2(const std::string& text) { SetDText(2, text); }
  void TrimEmptyEnd();

  TStrings items;
};

// Case-blind order for key names.
struct TWGKeyLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

class TWGSectionContent {
 public:
  // The seventeen keys in the order rebuilt sections write them.
  static const std::vector<std::string>& KeyNames();

  const std::string& comment() const { return FComment; }
  // Raises EWGValueError for a text with a line break.
  void Setcomment(const std::string& text);
  const TStrings& gen() const { return FStlG; }
  const TStrings& fw() const { return FStlF; }
  // Replacing the firewall lines marks the section for a rebuild when they differ.
  void Setfw(const TStrings& lines);
  void AddFw(const std::string& line);
  const TStrings& manual() const { return FStlM; }
  TStrings& manual() { return FStlM; }
  const std::map<std::string, TWGStringList, TWGKeyLess>& dict() const { return FDict0; }

  // The key's value list, created empty when missing; the value is added when it is not
  // blank after trimming.
  TWGStringList& AddKV(const std::string& key, const std::string& value);
  // "key = value" into gen when neither is empty after trimming.
  void AddG(const std::string& key, const std::string& value);
  void CopyToG(const std::string& key);
  TWGStringList& GetItem(const std::string& key);
  // Exact: gen as parsed, rebuilt from the keys after a change; otherwise the key lines
  // sorted by name.
  void GenText(TStrings& target, bool exact);
  void TrimLists();
  bool validI() const;
  bool validP() const;
  // The keys a section cannot do without (a valid key and an address); a section short of
  // them is dropped on save, one with another value wg refuses is kept as written.
  bool completeI() const;
  bool completeP() const;
  // What wg refuses in the section, for a report; empty when valid.
  std::string refusalI() const;
  std::string refusalP() const;

  // Indexed by the position in KeyNames(). Writing raises EWGValueError for a text with
  // a line break.
  std::string GetProp(int index);
  void SetProp(int index, const std::string& text);

  std::string pPrivateKey() { return GetProp(0); }
  std::string pListenPort() { return GetProp(1); }
  std::string pFwMark() { return GetProp(2); }
  std::string pAddress() { return GetProp(3); }
  std::string pDNS() { return GetProp(4); }
  std::string pMTU() { return GetProp(5); }
  std::string pTable() { return GetProp(6); }
  std::string pPreUp() { return GetProp(7); }
  std::string pPostUp() { return GetProp(8); }
  std::string pPreDown() { return GetProp(9); }
  std::string pPostDown() { return GetProp(10); }
  std::string pSaveConfig() { return GetProp(11); }
  std::string pPublicKey() { return GetProp(12); }
  std::string pPresharedKey() { return GetProp(13); }
  std::string pEndPoint() { return GetProp(14); }
  std::string pAllowedIPs() { return GetProp(15); }
  std::string pPersistentKeepalive() { return GetProp(16); }
  void SetpPrivateKey(const std::string& v) { SetProp(0, v); }
  void SetpListenPort(const std::string& v) { SetProp(1, v); }
  void SetpFwMark(const std::string& v) { SetProp(2, v); }
  void SetpAddress(const std::string& v) { SetProp(3, v); }
  void SetpDNS(const std::string& v) { SetProp(4, v); }
  void SetpMTU(const std::string& v) { SetProp(5, v); }
  void SetpTable(const std::string& v) { SetProp(6, v); }
  void SetpPreUp(const std::string& v) { SetProp(7, v); }
  void SetpPostUp(const std::string& v) { SetProp(8, v); }
  void SetpPreDown(const std::string& v) { SetProp(9, v); }
  void SetpPostDown(const std::string& v) { SetProp(10, v); }
  void SetpSaveConfig(const std::string& v) { SetProp(11, v); }
  void SetpPublicKey(const std::string& v) { SetProp(12, v); }
  void SetpPresharedKey(const std::string& v) { SetProp(13, v); }
  void SetpEndPoint(const std::string& v) { SetProp(14, v); }
  void SetpAllowedIPs(const std::string& v) { SetProp(15, v); }
  void SetpPersistentKeepalive(const std::string& v) { SetProp(16, v); }

  bool remove = false;  // Cleanup deletes the section
  int line = 0;         // of its head in the text read; 0 for a section added since

 private:
  friend class TWGINIConf;
  // The values of a key that the dictionary holds, or nullptr.
  const TWGStringList* Find(const std::string& key) const;

  std::string FComment;
  TStrings FStlG;
  TStrings FStlF;
  TStrings FStlM;
  std::map<std::string, TWGStringList, TWGKeyLess> FDict0;
  bool FPropUpdated = false;
};

class TWGSectionContentList {
 public:
  TWGSectionContent* AddNew();
  // From the last section to the first: deletes those marked remove and, with InvalidP,
  // those that lack what a peer needs (completeP).
  void Cleanup(bool InvalidP);
  int Count() const { return static_cast<int>(FItems.size()); }
  bool empty() const { return FItems.empty(); }
  TWGSectionContent* Items(int index) const { return FItems.at(static_cast<std::size_t>(index)).get(); }
  TWGSectionContent* Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }

 private:
  std::vector<std::unique_ptr<TWGSectionContent>> FItems;
};

class TWGINIConf;
using TWGGenFWRulesEvent = std::function<void(TWGINIConf* sender, TStrings& target)>;

class TWGINIConf {
 public:
  TWGINIConf();
  TWGINIConf(const TWGINIConf&) = delete;
  TWGINIConf& operator=(const TWGINIConf&) = delete;

  // Drops all sections and manual lines; exact and OnGenFWRules stay.
  void Clear();
  TWGSectionContent* AddI();
  TWGSectionContent* AddP();
  TWGSectionContent* AddP(const std::string& pubk, const std::string& prek, const std::string& ep,
                          const std::string& aip);
  TWGSectionContent* GetP(int pI);

  void parseText(const TStrings& src);
  // Raises EWGValueError when a line of the result would hold a line break.
  void GenText(TStrings& target);
  void LoadFromStl(const TStrings& src);
  void SaveToStl(TStrings& target);
  // The file as UTF-8; raises gw::Error naming the file when it cannot be read or written.
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName);
  void CopyFrom(TWGINIConf& src);

  bool exact() const { return FExact; }
  void Setexact(bool v) { FExact = v; }
  const TStrings& manual() const { return FMan; }
  TStrings& manual() { return FMan; }
  // The sections of a head ("", "[Interface]" or "[Peer]"), created when first asked for.
  TWGSectionContentList& dict(const std::string& head);
  TWGGenFWRulesEvent OnGenFWRules;

  // The leading section's comment.
  std::string comment();
  void Setcomment(const std::string& text);
  // The first interface section; one is added when the file has none.
  TWGSectionContent* I();
  TWGSectionContentList& PeerList() { return dict("[Peer]"); }
  bool valid();

 private:
  bool FExact = true;
  TStrings FMan;
  std::map<std::string, std::unique_ptr<TWGSectionContentList>> FDict;
};

}  // namespace gw
