#pragma once
// The device's web server per TCP port: a TLS certificate with its private key
// ("etc\ssl\certs\%d_web_server_cert.pem", "etc\ssl\private\%d_web_server_key.pem") and a
// set of page files that the device serves from "/var/www-%d". Both expose a plain data
// object for the settings dialogs: toData fills it from the model, fromData applies it.
#include <cstdint>
#include <memory>
#include <string>

#include "setup_LinuxConf_Base.h"

namespace gw {

struct TLinuxConf_WebServerSSL_Data {
  std::string cert;
  std::string key;
  std::int32_t port = 0;
};

class TLinuxConf_WebServerSSL : public TLinuxConfGeneralMain {
 public:
  TLinuxConf_WebServerSSL();
  ~TLinuxConf_WebServerSSL() override;

  TLinuxConfFile* key() const { return Fkey; }
  TLinuxConfFile* cert() const { return Fcert; }
  TLinuxConf_WebServerSSL_Data& data() { return FData; }
  const TLinuxConf_WebServerSSL_Data& data() const { return FData; }
  std::int32_t port() const { return Fport; }
  // Stores the port and names both files after it.
  void Setport(std::int32_t value);

  void loadDefaults();
  void toData();
  void fromData();
  // Both the certificate and the key have text.
  bool isValid() const;

 private:
  TLinuxConfFile* Fkey = nullptr;
  TLinuxConfFile* Fcert = nullptr;
  TLinuxConf_WebServerSSL_Data FData;
  std::int32_t Fport = 80;
};

struct TLinuxConf_WebServerFiles_Data {
  std::string dir;
  std::int32_t port = 0;
};

class TLinuxConf_WebServerFiles : public TLinuxConfGeneralMain {
 public:
  // The unpack folder and the scratch copy come from the settings' work folders.
  TLinuxConf_WebServerFiles();
  ~TLinuxConf_WebServerFiles() override;

  TLinuxConf_WebServerFiles_Data& data() { return Fdata; }
  const TLinuxConf_WebServerFiles_Data& data() const { return Fdata; }
  std::int32_t port() const { return FPort; }
  void Setport(std::int32_t v) { FPort = v; }
  // The folder of the page files; without one of its own and with a port, the port's
  // folder below tmpBase (which it then keeps).
  const std::string& dir();
  void Setdir(const std::string& v) { FDir = v; }
  const std::string& tmpBase() const { return FtmpBase; }
  void SettmpBase(const std::string& v) { FtmpBase = v; }
  // tmpBase + "var/www-" + port.
  std::string tmpDir() const;
  // The private scratch copy of the page files.
  const TLinuxConfDir& scratch() const { return *WSDir; }

  void fromData();
  void toData();
  void loadDefaults();
  void ClearList();
  void LoadFiles();
  // The regular files only; problems() names each entry left out.
  void LoadFromDir(const std::string& folder);
  const TStrings& problems() const { return Fproblems; }
  // Copies the scratch copy into the folder and answers one line per file below it,
  // each "device path=local file" and CR LF. Raises ETreeCopyError, naming them, when
  // pages could not be copied, here or by the load.
  std::string SaveToDir(const std::string& folder);
  // SaveToDir into base + "var/www-" + port.
  std::string SaveToDir2(const std::string& base);

 private:
  TLinuxConf_WebServerFiles_Data Fdata;
  std::int32_t FPort = 0;
  std::string FDir;
  std::string FtmpBase;
  std::unique_ptr<TLinuxConfDir> WSDir;
  TStrings Fproblems;
};

// The aggregate's lists of both kinds of set.
class TLinuxConf_WebServerSSLList : public TLinuxConf_BaseList<TLinuxConf_WebServerSSL> {
 public:
  // A new set with the document, named after the port, appended.
  TLinuxConf_WebServerSSL* Add(TLinuxConfDocument* doc, std::int32_t port);
  // The i-th set, none past the end.
  TLinuxConf_WebServerSSL* Get(int i) const;
  // The first set whose key file is named after the port ("443_..."); none when none is.
  TLinuxConf_WebServerSSL* Find(std::int32_t port) const;
};

class TLinuxConf_WebServerFilesList : public TLinuxConf_BaseList<TLinuxConf_WebServerFiles> {
 public:
  TLinuxConf_WebServerFiles* Add(TLinuxConfDocument* doc, std::int32_t port);
  TLinuxConf_WebServerFiles* Get(int i) const;
  TLinuxConf_WebServerFiles* Find(std::int32_t port) const;
};

}  // namespace gw
