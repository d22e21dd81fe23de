#include "setup_LinuxConf_WG.h"

#include <algorithm>
#include <bitset>
#include <filesystem>
#include <system_error>

#include "gw_text.h"

namespace gw {

TLinuxConf_WG_Conf::TLinuxConf_WG_Conf()
    : TLinuxConfFile("etc\\wireguard\\wg0.conf", ""), FParser(std::make_unique<TWGINIConf>()), Fifname("wg0") {
  Setsecret(true);  // the interface's private key
}

std::string TLinuxConf_WG_Conf::port() const {
  const std::string p = FParser->I()->pListenPort();
  return IsWGPort(p) ? p : std::string();
}

bool IsWGInterfaceName(const std::string& name) {
  return !name.empty() && name.size() <= 15 && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_=+.-").find(c) != std::string_view::npos;
  });
}

void TLinuxConf_WG_Conf::Setifname(const std::string& name) {
  CheckDeviceName(name + ".conf");
  // wg-quick takes no other name, and the name stands in the firewall script.
  if (!IsWGInterfaceName(name))
    throw EWGValueError("WireGuard: \"" + name +
                        "\" is no interface name (1 to 15 of the characters a-z A-Z 0-9 _ = + . -)");
  // Two interfaces of a name would write one file.
  if (FOwner)
    for (const auto& f : *FOwner)
      if (f.get() != this && f->ifname() == name)
        throw EWGValueError("WireGuard: the interface name \"" + name + "\" is in use");
  SetLinuxPath("etc\\wireguard\\" + name + ".conf");
  Fifname = name;
}

// ---------------------------------------------------------------- list

TLinuxConf_WG_Conf* TLinuxConf_WG_Conf_List::AddWG(const std::string& ifname) {
  std::string name = ifname;
  if (name.empty()) {
    std::bitset<256> taken;
    for (const auto& f : FItems) {
      const std::string& n = f->ifname();
      const std::string digits = n.size() > 2 ? n.substr(2, 3) : std::string();
      const std::int32_t k = StrToIntDef(digits, 255);
      if (k >= 0 && k <= 255) taken.set(static_cast<std::size_t>(k));
    }
    std::size_t n = 0;
    while (n < taken.size() && taken.test(n)) ++n;
    if (n == taken.size()) throw EWGValueError("WireGuard: no interface name is free, wg0 to wg255 are all in use");
    name = "wg" + std::to_string(n);
  }
  // Two interfaces of a name would write one file.
  for (const auto& f : FItems)
    if (f->ifname() == name) throw EWGValueError("WireGuard: the interface name \"" + name + "\" is in use");
  auto f = std::make_unique<TLinuxConf_WG_Conf>();
  f->Setifname(name);
  f->FOwner = this;
  FItems.push_back(std::move(f));
  return FItems.back().get();
}

void TLinuxConf_WG_Conf_List::Cleanup(TStrings* problems) {
  auto where = [](const TWGSectionContent* s, const std::string& what) {
    return s->line > 0 ? "the " + what + " at line " + std::to_string(s->line) : "a new " + what;
  };
  std::vector<TStrings> found(FItems.size());
  for (std::size_t i = 0; i < FItems.size(); ++i) {
    TWGINIConf* c = FItems[i]->conf();
    auto note = [&](const std::string& text) { found[i].push_back(FileWarning(FItems[i].get(), text)); };
    const TWGSectionContent* itf = c->I();
    const std::string whyI = itf->refusalI();
    if (!itf->completeI())
      note(where(itf, "interface") + " has " + whyI + "; the interface is left out");
    else if (!whyI.empty())
      note("wg refuses " + whyI + " of " + where(itf, "interface") + "; it is kept as written");
    TWGSectionContentList& peers = c->PeerList();
    for (int k = 0; k < peers.Count(); ++k) {
      const TWGSectionContent* p = peers.Items(k);
      if (p->remove) continue;
      const std::string whyP = p->refusalP();
      if (!p->completeP())
        note(where(p, "peer") + " has " + whyP + "; the peer is left out");
      else if (!whyP.empty())
        note("wg refuses " + whyP + " of " + where(p, "peer") + "; it is kept as written");
    }
  }
  for (std::size_t i = FItems.size(); i-- > 0;) {
    FItems[i]->conf()->PeerList().Cleanup(true);
    if (!FItems[i]->conf()->I()->completeI()) FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (problems)
    for (const TStrings& f : found) problems->insert(problems->end(), f.begin(), f.end());
}

void TLinuxConf_WG_Conf_List::SortByIF() {
  std::stable_sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) {
    return CompareUtf16Ordinal(a->ifname(), b->ifname()) < 0;
  });
}

// ---------------------------------------------------------------- model

TLinuxConf_WG::TLinuxConf_WG(TLinuxConfVPNParent* parent) : Fparent(parent) {}

TLinuxConf_WG_Conf* TLinuxConf_WG::Add(const std::string& vIfname) { return FList.AddWG(vIfname); }

void TLinuxConf_WG::CopyFiles(const TLinuxConf_WG& src) {
  FList.Clear();
  for (const auto& s : src.FList) {
    TLinuxConf_WG_Conf* f = FList.AddWG(s->ifname());
    f->Setcontent(s->content());
    f->Fenabled = s->Fenabled;
  }
  toData();
}

const TStrings& TLinuxConf_WG::FileListDir(const std::string& dir, bool ifname) {
  namespace fs = std::filesystem;
  FFileListDirTmp.clear();
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return FFileListDirTmp;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    if (name.size() < 5 || !EndsText(".conf", name)) continue;
    FFileListDirTmp.push_back(ifname ? name.substr(0, name.size() - 5) : it->path().string());
  }
  std::stable_sort(FFileListDirTmp.begin(), FFileListDirTmp.end(),
                   [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  return FFileListDirTmp;
}

void TLinuxConf_WG::fromDir(const std::string& dir) {
  const TStrings paths = FileListDir(dir, false);
  for (const std::string& path : paths) {
    const std::string name = std::filesystem::path(path).filename().string();
    // A file wg-quick cannot bring up is no interface of the device.
    if (!IsWGInterfaceName(name.substr(0, name.size() - 5))) continue;
    TLinuxConf_WG_Conf* f = Add(name.substr(0, name.size() - 5));
    f->LoadAsLinuxFile(path);
  }
}

void TLinuxConf_WG::fromData() {
  Fproblems.clear();
  FList.Cleanup(&Fproblems);
  FList.SortByIF();
  for (const auto& f : FList) {
    f->conf()->OnGenFWRules = [](TWGINIConf*, TStrings&) {};
    TStrings lines;
    f->conf()->SaveToStl(lines);
    f->Setdata(lines);
  }
}

void TLinuxConf_WG::toData() {
  for (const auto& f : FList) f->conf()->LoadFromStl(f->data());
}

void TLinuxConf_WG::loadDefaults() { FList.Clear(); }

TLinuxConf_WG_Conf* TLinuxConf_WG::findIF(const std::string& ifname) const {
  for (const auto& f : FList)
    if (f->ifname() == ifname) return f.get();
  return nullptr;
}

std::string TLinuxConf_WG::getIFIP(const std::string&) const { return {}; }

void TLinuxConf_WG::GetIfListA(TStrings& dest) const {
  for (const auto& f : FList)
    if (f->enabled()) dest.push_back(f->ifname());
}

}  // namespace gw
