#pragma once
// The device's WireGuard interfaces wg0 to wg255: one file etc/wireguard/<name>.conf
// each, carrying its text and the parsed content. Only valid interfaces and peers are
// written back.
#include <memory>
#include <string>
#include <vector>

#include "setup_LinuxConf_Base.h"
#include "setup_LinuxConf_FW.h"
#include "setup_wireguard.h"

namespace gw {

class TLinuxConfVPNParent;

// A name wg-quick takes for an interface: 1 to 15 of a-z A-Z 0-9 _ = + . -
bool IsWGInterfaceName(const std::string& name);

class TLinuxConf_WG_Conf_List;

class TLinuxConf_WG_Conf : public TLinuxConfFile {
 public:
  TLinuxConf_WG_Conf();

  TWGINIConf* conf() const { return FParser.get(); }
  bool enabled() const { return Fenabled; }
  const std::string& ifname() const { return Fifname; }
  // Also moves the file to etc\wireguard\<name>.conf; raises EDevicePathError for a
  // name that would leave that folder and EWGValueError for one that is no interface name
  // or one another interface of its list has.
  void Setifname(const std::string& name);
  // The listen port of the interface section (one is added when the file has none);
  // empty unless it is a port number, since the firewall script writes it into a rule.
  std::string port() const;
  bool valid() const { return FParser->valid(); }

 private:
  friend class TLinuxConf_WG;
  friend class TLinuxConf_WG_Conf_List;
  std::unique_ptr<TWGINIConf> FParser;
  const TLinuxConf_WG_Conf_List* FOwner = nullptr;
  bool Fenabled = true;
  std::string Fifname;
};

class TLinuxConf_WG_Conf_List {
 public:
  // An empty name takes the lowest free wg<N> (N from 0 to 255); raises EWGValueError
  // when all of them are taken, or for a name in use.
  TLinuxConf_WG_Conf* AddWG(const std::string& ifname);
  // Drops peers, then interfaces, short of their keys or address; what else wg refuses
  // stays as written. Each such section read from a file adds a line to problems.
  void Cleanup(TStrings* problems = nullptr);
  // By name, ordinal: wg10 before wg2.
  void SortByIF();
  void Clear() { FItems.clear(); }
  // Takes the interface out of the list and frees it.
  void Remove(const TLinuxConf_WG_Conf* item) {
    std::erase_if(FItems, [item](const auto& p) { return p.get() == item; });
  }
  int Count() const { return static_cast<int>(FItems.size()); }
  TLinuxConf_WG_Conf* Items(int index) const { return FItems.at(static_cast<std::size_t>(index)).get(); }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  std::vector<std::unique_ptr<TLinuxConf_WG_Conf>> FItems;
};

class TLinuxConf_WG : public TLinuxConfGeneralMain {
 public:
  explicit TLinuxConf_WG(TLinuxConfVPNParent* parent = nullptr);

  TLinuxConf_WG_Conf_List& List() { return FList; }
  const TLinuxConf_WG_Conf_List& List() const { return FList; }
  TLinuxConf_WG_Conf* Add(const std::string& vIfname);
  // The source's file texts, enabled flags and names; then parsed.
  void CopyFiles(const TLinuxConf_WG& src);
  // The *.conf files directly in the folder, sorted without regard to letter case: their
  // interface names, or their full paths. The list is reused by the next call.
  const TStrings& FileListDir(const std::string& dir, bool ifname);
  void fromDir(const std::string& dir);
  // Writes each interface's text; what wg refuses is listed in problems().
  void fromData();
  void toData();
  const TStrings& problems() const { return Fproblems; }
  void loadDefaults();
  TLinuxConf_WG_Conf* findIF(const std::string& ifname) const;
  bool hasIF(const std::string& ifname) const { return findIF(ifname) != nullptr; }
  // WireGuard interfaces report no address to the address queries.
  std::string getIFIP(const std::string& ifname) const;
  void GetIfListA(TStrings& dest) const;

  TLinuxConfVPNParent* parent() const { return Fparent; }
  void Setparent(TLinuxConfVPNParent* p) { Fparent = p; }

  TLinuxConf_FW fw;

 private:
  TLinuxConf_WG_Conf_List FList;
  TStrings FFileListDirTmp;
  TStrings Fproblems;
  TLinuxConfVPNParent* Fparent = nullptr;
};

}  // namespace gw
