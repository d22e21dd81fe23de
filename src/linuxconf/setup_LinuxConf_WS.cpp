#include "setup_LinuxConf_WS.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "AppParamsConfig.h"
#include "gw_text.h"
#include "setup_fileFunctions.h"

namespace gw {

namespace fs = std::filesystem;

namespace {
std::string Joined(const std::string& base, const std::string& rest) {
  return CollapseDoubleSlashes(base + "/" + rest);
}
}  // namespace

// ---- certificate sets ----

TLinuxConf_WebServerSSL::TLinuxConf_WebServerSSL() {
  Fcert = AddConfFile("etc\\ssl\\certs\\web_server_cert.pem", "");
  Fkey = AddConfFile("etc\\ssl\\private\\web_server_key.pem", "");
  Fkey->Setsecret(true);
  loadDefaults();
  toData();
}

TLinuxConf_WebServerSSL::~TLinuxConf_WebServerSSL() = default;

void TLinuxConf_WebServerSSL::Setport(std::int32_t value) {
  Fport = value;
  Fcert->rename(std::to_string(value) + "_web_server_cert.pem");
  Fkey->rename(std::to_string(value) + "_web_server_key.pem");
}

void TLinuxConf_WebServerSSL::loadDefaults() {
  Fcert->LoadDefaults();
  Fkey->LoadDefaults();
}

void TLinuxConf_WebServerSSL::toData() {
  FData.port = Fport;
  FData.cert = Fcert->content();
  FData.key = Fkey->content();
}

void TLinuxConf_WebServerSSL::fromData() {
  Setport(FData.port);
  Fcert->Setcontent(FData.cert);
  Fkey->Setcontent(FData.key);
}

bool TLinuxConf_WebServerSSL::isValid() const { return !Fcert->content().empty() && !Fkey->content().empty(); }

// ---- page file sets ----

TLinuxConf_WebServerFiles::TLinuxConf_WebServerFiles()
    : FtmpBase(TSettings::Instance().TempOpenFolder()),
      WSDir(std::make_unique<TLinuxConfDir>(TSettings::Instance().TempRWFolder())) {}

TLinuxConf_WebServerFiles::~TLinuxConf_WebServerFiles() { ClearList(); }

std::string TLinuxConf_WebServerFiles::tmpDir() const { return Joined(FtmpBase, "var/www-" + std::to_string(FPort)); }

const std::string& TLinuxConf_WebServerFiles::dir() {
  if (FDir.empty() && FPort > 0) FDir = tmpDir();
  return FDir;
}

void TLinuxConf_WebServerFiles::fromData() {
  FPort = Fdata.port;
  FDir = Fdata.dir;
  if (Fdata.dir.empty()) {
    FPort = 0;
    ClearList();
  }
}

void TLinuxConf_WebServerFiles::toData() {
  Fdata.port = FPort;
  Fdata.dir = dir();
}

void TLinuxConf_WebServerFiles::loadDefaults() {
  ClearList();
  Fdata.dir.clear();
  Fdata.port = 0;
  fromData();
}

void TLinuxConf_WebServerFiles::ClearList() { WSDir->Clear(); }

void TLinuxConf_WebServerFiles::LoadFiles() { LoadFromDir(dir()); }

void TLinuxConf_WebServerFiles::LoadFromDir(const std::string& folder) { Fproblems = WSDir->Load(folder); }

std::string TLinuxConf_WebServerFiles::SaveToDir(const std::string& folder) {
  WSDir->Save(folder);
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return {};
  std::vector<std::string> files;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // Plain files only: a link would put whatever it points at on the device.
    std::error_code ec2;
    if (!it->is_regular_file(ec2) || it->is_symlink(ec2)) continue;
    // A line break in a name would start a line of its own in the list: another device
    // path and local file of the page folder's choosing.
    const std::string name = it->path().string();
    if (name.find_first_of("\r\n", std::min(folder.size(), name.size())) == std::string::npos) files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  std::string r;
  for (const std::string& f : files) {
    std::string rel = f.substr(std::min(folder.size(), f.size()));
    rel = StringReplaceAll(rel, "\\", "/");
    std::string device = "/var/www-" + std::to_string(FPort) + "/" + rel;
    while (device.find("//") != std::string::npos) device = StringReplaceAll(device, "//", "/");
    r += device + "=" + f + "\r\n";
  }
  return r;
}

std::string TLinuxConf_WebServerFiles::SaveToDir2(const std::string& base) {
  return SaveToDir(Joined(base, "var/www-" + std::to_string(FPort)));
}

// ---- lists ----

TLinuxConf_WebServerSSL* TLinuxConf_WebServerSSLList::Add(TLinuxConfDocument* doc, std::int32_t port) {
  auto s = std::make_unique<TLinuxConf_WebServerSSL>();
  s->SetZXTData(doc);
  s->Setport(port);
  return TLinuxConf_BaseList::Add(std::move(s));
}

TLinuxConf_WebServerSSL* TLinuxConf_WebServerSSLList::Get(int i) const {
  return i >= 0 && i < Count() ? GetItems(i) : nullptr;
}

TLinuxConf_WebServerSSL* TLinuxConf_WebServerSSLList::Find(std::int32_t port) const {
  const std::string prefix = std::to_string(port) + "_";
  for (const auto& s : *this)
    if (s->key()->fname().starts_with(prefix)) return s.get();
  return nullptr;
}

TLinuxConf_WebServerFiles* TLinuxConf_WebServerFilesList::Add(TLinuxConfDocument* doc, std::int32_t port) {
  auto s = std::make_unique<TLinuxConf_WebServerFiles>();
  s->SetZXTData(doc);
  s->Setport(port);
  return TLinuxConf_BaseList::Add(std::move(s));
}

TLinuxConf_WebServerFiles* TLinuxConf_WebServerFilesList::Get(int i) const {
  return i >= 0 && i < Count() ? GetItems(i) : nullptr;
}

TLinuxConf_WebServerFiles* TLinuxConf_WebServerFilesList::Find(std::int32_t port) const {
  for (const auto& s : *this)
    if (s->port() == port) return s.get();
  return nullptr;
}

}  // namespace gw
