#pragma once
// Login terminals on serial lines: one file etc/terminals/terminal-N.conf per port that
// runs the terminal protocol, N being the terminal's port number.
#include <cstdint>
#include <memory>
#include <string>

#include "setup_LinuxConf_Base.h"

namespace gw {

// The text with every double quote removed.
std::string StripQuotes(std::string_view text);

// A terminal type that would add a line to the terminal file.
class ETerminalValueError : public Error {
 public:
  using Error::Error;
};

class TLinuxConf_Terminal : public TLinuxConf_FileParser {
 public:
  TLinuxConf_Terminal();
  void Copy(const TLinuxConf_Terminal& src);

  // Raises ETerminalValueError, changing nothing, for a terminal type the file cannot hold.
  void writeLines(TStrings& lines) override;
  // A type writeLines would refuse, or one the shell would expand or run, is left out
  // with a line in problems.
  void readLines(const TStrings& lines) override;
  // What the last read found in the file and did not take ("WARNING: " lines naming the
  // file and the value).
  const TStrings& problems() const { return Fproblems; }
  // The file, named after the current port.
  TLinuxConfFile* Getconf();

  std::int32_t baudrate() const { return Fbaudrate; }
  void Setbaudrate(std::int32_t v) { Fbaudrate = v; }
  std::int32_t port() const { return Fport; }
  void Setport(std::int32_t v) { Fport = v; }
  const std::string& terminal() const { return Fterminal; }
  void Setterminal(const std::string& v) { Fterminal = v; }

 private:
  std::int32_t Fbaudrate = 0;
  std::int32_t Fport = 0;
  std::string Fterminal;
  TStrings Fproblems;
};

class TlinuxConf_TerminalList : public TLinuxConf_BaseList<TLinuxConf_Terminal> {
 public:
  // The terminal of the port, added with the defaults when there is none.
  TLinuxConf_Terminal* Add(std::int32_t port);
  void Remove(std::int32_t port);
  void fromData();
  void toData();
};

}  // namespace gw
