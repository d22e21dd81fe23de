#pragma once
// Serial PPP interfaces: IP over a serial port, one key=value file
// "etc\ppp\serial<N>.conf" each, read by the device's PPP start-up.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "setup_LinuxConf_Base.h"

namespace gw {

class TLinuxConf_SerialIF_data : public TLinuxConf_FileParser {
 public:
  TLinuxConf_SerialIF_data();

  std::int32_t mtu() const { return Fmtu; }
  void Setmtu(std::int32_t v) { Fmtu = v; }
  std::int32_t baudrate() const { return Fbaudrate; }
  void Setbaudrate(std::int32_t v) { Fbaudrate = v; }
  const std::string& remote_ip() const { return Fremote_ip; }
  // Empty or an IPv4 address; raises ENetworkValueError otherwise.
  void Setremote_ip(const std::string& v);
  bool defRoute() const { return FdefRoute; }
  void SetdefRoute(bool v) { FdefRoute = v; }
  std::int32_t tty() const { return Ftty; }
  void Settty(std::int32_t v) { Ftty = v; }
  const std::string& local_ip() const { return Flocal_ip; }
  void Setlocal_ip(const std::string& v);
  // The interface number; the file's path ("etc\ppp\serial<N>.conf") follows it at once,
  // so Getconf() always gives the file under its current number.
  std::int32_t id() const { return Fnr; }
  void Setid(std::int32_t v);
  std::int32_t mru() const { return Fmru; }
  void Setmru(std::int32_t v) { Fmru = v; }

  // The PPP unit written to the file.
  std::int32_t unitnr() const { return Fnr + 200; }
  std::string ifname() const { return "serial" + std::to_string(Fnr); }

  void writeLines(TStrings& lines) override;
  void readLines(const TStrings& lines) override;
  // Copies the fields, not the file's lines.
  void Copy(const TLinuxConf_SerialIF_data& source);

  // What the last read refused ("WARNING: " lines naming the file and the value).
  const TStrings& problems() const { return Fproblems; }
  // The device path the file was last read from or saved to, so a renumbered file can
  // take its old copy away.
  const std::string& storedPath() const { return FstoredPath; }
  void SetstoredPath(const std::string& p) { FstoredPath = p; }

 private:
  std::int32_t Fmtu = 200;
  std::int32_t Fbaudrate = 9600;
  std::string Fremote_ip;
  bool FdefRoute = false;
  std::int32_t Ftty = 0;
  std::string Flocal_ip;
  std::int32_t Fnr = 0;
  std::int32_t Fmru = 200;
  TStrings Fproblems;
  // Keys whose value the shell builds or the model cannot hold: what the model showed after the
  // load. Such a line is kept as written until the value is edited.
  std::map<std::string, std::string> Fkept;
  std::string FstoredPath;
};

class TLinuxConf_serialXList : public TLinuxConf_BaseList<TLinuxConf_SerialIF_data> {
 public:
  TLinuxConf_SerialIF_data* Items(int index) const { return GetItems(index); }
  // A new interface with the source's fields, appended.
  TLinuxConf_SerialIF_data* AddCopy(const TLinuxConf_SerialIF_data& source);
};

}  // namespace gw
