#pragma once
// OpenVPN client tunnels of the device. Each tunnel is a configuration
// "etc\openvpn\client%d.conf" with four key files "etc\openvpn\tun%d\ca.crt",
// "client.crt", "client.key" and "t.key"; certificates and keys may also stand inline in
// the configuration between "<ca>" and "</ca>" and the like. A tunnel parses its
// configuration into a record, writes the record back into the text it came from, and
// imports what a VPN provider hands out: a ".conf" or ".ovpn" file with its key files
// beside it, or an archive that holds them.
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "setup_LinuxConf_Base.h"

namespace gw {

class TLinuxConf_VPN_Data {
 public:
  std::string remote;  // the whole first "remote" line
  std::string ca, cert, key, TLSkey;
  std::string ifconfig;  // the whole last "ifconfig" line
  std::int32_t tunID = -1;
  bool client = false, tls_client = true, pull = true, route_nopull = false;
  std::int32_t fragment = 0;
  bool LZOcompression = false;
  std::int32_t tls_timeout = -1, inactive = -1, ping = -1, ping_exit = -1;
  std::int32_t replay_window_n = 64, replay_window_t = 15;
  bool Fok = false;
  std::string cipher, auth, log, status;
  bool FValid = true;

  bool ok() const { return FValid && Fok; }
  void Setok(bool v) { Fok = v; }
  bool valid() const { return FValid; }
  void Setvalid(bool v) { FValid = v; }
  // remote and ifconfig without their first "remote " and "ifconfig ".
  std::string remote2() const;
  std::string ifconfig2() const;
  // What parsing starts from: every text empty, every flag off, the numbers absent.
  void SetParseDefaults();
};

class TLinuxConf_VPN : public TLinuxConfGeneralMain {
 public:
  // The directives that take a file or an inline block, by index.
  static constexpr int KeyCount = 11;
  static const char* const KeyNames[KeyCount];
  // The largest file an import or LoadFile reads; a larger one reads as empty.
  static constexpr std::int64_t MaxFileSize = 100000;

  // Tunnel i from the template of the document's kind (the QBM set without a document).
  explicit TLinuxConf_VPN(std::int32_t i, TLinuxConfDocument* doc = nullptr);
  ~TLinuxConf_VPN() override;

  TLinuxConfFile* conf() const { return Fconf; }
  TLinuxConfFile* ca() const { return Fca; }
  TLinuxConfFile* cert() const { return Fcert; }
  TLinuxConfFile* key() const { return Fkey; }
  TLinuxConfFile* tlskey() const { return FTLSkey; }
  std::int32_t tunID() const { return FtunID; }
  // Numbers outside 0..1000 are ignored; the files get the tunnel's paths.
  void SettunID(std::int32_t i);
  std::string devName() const { return "tun" + std::to_string(FtunID); }
  TLinuxConf_VPN_Data& data() { return *Fdata; }
  const TLinuxConf_VPN_Data& data() const { return *Fdata; }
  const std::string& server_ip() const { return Fserver_ip; }
  const std::string& server_port() const { return Fserver_port; }
  const std::string& local_ip() const { return Flocal_ip; }
  // The second address of "ifconfig": the peer's, or with "topology subnet" the netmask.
  const std::string& remote_ip() const { return Fremote_ip; }
  // "topology subnet" is in force (the last topology line counts, as for OpenVPN).
  bool subnetTopology() const;
  // The "dev" or "dev-type" line of a tunnel on a device other than tunN (a TAP device, a
  // device of its own name), empty for none. Such a tunnel is not ok and is kept as written.
  const std::string& otherDevice() const { return FOtherDevice; }
  int otherDeviceLine() const { return FOtherDeviceLine; }
  bool keptAsWritten() const { return !FOtherDevice.empty(); }
  bool pull() const { return FPull; }
  bool routeNoPull() const { return FRouteNoPull; }

  // The template for tunnel i, its "tun0" turned into the tunnel's device; the key files empty.
  void loadDefaults(std::int32_t i);
  // Configuration text to record.
  void toData();
  // Record to configuration text and key files, keeping every line the record does not own.
  void fromData();
  // A configuration with ca, cert and key each inline or in its standard file with text.
  bool isValid() const;
  // "inlined", the key file's device path when it has text, or empty.
  std::string displayPath(const std::string& fname) const;
  void AddLogStatus();
  // A copy of the other tunnel as its generation would write it; the other stays as it is.
  void CopyFrom(const TLinuxConf_VPN& other);

  // Reads one file into the tunnel: id "config" for the configuration, a directive or
  // a standard file name for a key ("ca", "client.key"), inline when asked.
  void LoadFile(const std::string& fname, const std::string& id, bool inlineFile);
  // Imports a provider's ".conf" or ".ovpn" with the files it names (read only from its
  // own folder), or an archive holding them. What needs a look is in importWarnings.
  void ImportConf(const std::string& fname, bool inlineAll);
  void ImportArchive(const std::string& fname, bool inlineAll);
  // "WARNING: " and "ERROR: " lines of the last import.
  const TStrings& importWarnings() const { return FImportWarnings; }

  // Whether a directive (by index) was met as an inline block in the last scan.
  bool isInlined(int index) const { return index >= 0 && index < 256 && FInlined[static_cast<std::size_t>(index)]; }

  // Which lines lie inside inline blocks, tags included, as OpenVPN reads them: a block of
  // any name opens at a line whose one word is "<name>" and ends at the first line holding
  // "</name>"; an opening tag never closed opens no block and ends the search.
  static std::vector<bool> InlineBlockLines(const TStrings& lines);
  // The words of a configuration line as OpenVPN reads them (blanks of any kind, quotes,
  // escapes and comments).
  static std::vector<std::string> LineWords(std::string_view line);
  // The index of a directive or of a standard file name, -1 for others.
  static int KeyIndex(const std::string& name);
  // The file a directive's value names: quotes and escapes resolved, "\" read as "/".
  static std::string FileNameOfValue(const std::string& value);
  // The last ".conf" below the folder, else the last ".ovpn", else empty.
  static std::string FindConfInFolder(const std::string& folder);

 private:
  TLinuxConfFile* KeyFileOf(int index) const;
  std::string* KeyTextOf(int index);
  void SetKeyFile(const TStrings* lines, const std::string& name);
  void KeyFileChanged(int index);
  void SetInlineBlock(const TStrings& lines, const std::string& name);
  void SetFlagLine(const std::string& name, bool on);
  // Which lines lie inside inline blocks; the directives met as blocks join the inline set.
  std::vector<bool> TrackInlineBlocks(const TStrings& lines);
  void MarkStandardPath(const std::string& line);
  void ScanConf();
  void ResetInlined();
  void ResetPathSet();
  void LoadKeyFile(int index, const std::string& fname, bool inlineFile);
  // Whether the lines may stand in an inline block of the directive; warns when not.
  bool FitsInline(const TStrings& lines, int index, const std::string& fname);
  // raw, when given, gets the bytes read.
  static bool LoadTextFile(TStrings& lines, const std::string& fname, std::int64_t limit, std::string* raw = nullptr);
  // Whether the bytes are text OpenVPN takes for the directive; warns when not.
  bool TextOrWarn(const std::string& raw, int index, const std::string& fname);
  void ParseRemote(const std::string& line);
  void ParseIfconfig(const std::string& line);
  void ImportConfIn(const std::string& fname, bool inlineAll, const std::string& root);
  void Warn(const std::string& text);

  // The configuration as name/value lines, a blank between them; the line of a directive
  // is the one OpenVPN takes (the first of "remote", the last of others).
  int ValueIndex(const std::string& name) const;
  std::string Value(const std::string& name) const;
  void SetValue(const std::string& name, const std::string& value);
  // The first argument of the directive's line, the others kept; empty removes the line.
  void SetFirstArg(const std::string& name, const std::string& value);
  // What OpenVPN takes from the directive's line: its first argument as a number (def when
  // it is none, absent without a line), its first word, the two numbers of replay-window.
  std::int32_t NumberValue(const std::string& name, std::int32_t def, std::int32_t absent) const;
  std::string FirstWordValue(const std::string& name) const;
  void ReplayWindowValue(std::int32_t& n, std::int32_t& t) const;

  TLinuxConfFile* Fkey = nullptr;
  TLinuxConfFile* Fcert = nullptr;
  TLinuxConfFile* Fca = nullptr;
  TLinuxConfFile* Fconf = nullptr;
  std::int32_t FtunID = 0;
  std::unique_ptr<TLinuxConf_VPN_Data> Fdata;
  std::string Fserver_port, Fremote_ip, Fserver_ip, Flocal_ip;
  TLinuxConfFile* FTLSkey = nullptr;
  bool FPull = false, FRouteNoPull = false;
  std::string FOtherDevice;
  int FOtherDeviceLine = -1;
  int FInlineTag = -1;
  std::bitset<256> FInlined;
  std::bitset<256> FPathSet;
  TStrings FImportWarnings;
};

class TLinuxConf_VPNList {
 public:
  int Count() const { return static_cast<int>(FList.size()); }
  // None when the index is not below Count.
  TLinuxConf_VPN* GetItem(int index) const;
  void Clear() { FList.clear(); }
  // A new tunnel of that number (a negative number: FreeTunID), appended; none when no
  // number is free.
  TLinuxConf_VPN* AddVPN(std::int32_t tunID, TLinuxConfDocument* doc = nullptr);
  // The lowest number from 0 to 255 that no tunnel uses, -1 when all are.
  std::int32_t FreeTunID() const;
  void CopyFrom(const TLinuxConf_VPNList& other, TLinuxConfDocument* doc = nullptr);
  // Parses every tunnel that is ok or kept as written.
  void fromFiles();
  // Generates every tunnel that is ok, leaves those kept as written and drops the others.
  void toFiles();
  TLinuxConf_VPN* GetByIfName(const std::string& name) const;
  void GetIfListA(TStrings& list) const;
  auto begin() const { return FList.begin(); }
  auto end() const { return FList.end(); }

 private:
  std::vector<std::unique_ptr<TLinuxConf_VPN>> FList;
};

}  // namespace gw
