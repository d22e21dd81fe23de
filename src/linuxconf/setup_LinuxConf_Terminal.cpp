#include "setup_LinuxConf_Terminal.h"

#include <algorithm>

#include "gw_text.h"
#include "setup_LinuxConf_NetValues.h"

namespace gw {

std::string StripQuotes(std::string_view text) {
  std::string r(text);
  r.erase(std::remove(r.begin(), r.end(), '"'), r.end());
  return r;
}

TLinuxConf_Terminal::TLinuxConf_Terminal() : TLinuxConf_FileParser("etc\\terminals\\terminal-1.conf", "TERMINAL1CONF") {
  toData();
}

void TLinuxConf_Terminal::Copy(const TLinuxConf_Terminal& src) {
  Fport = src.Fport;
  Fbaudrate = src.Fbaudrate;
  Fterminal = src.Fterminal;
}

namespace {

// The file is read by the shell: every value reads there as it is here, on its one line.
bool IsTerminalType(std::string_view v) { return IsShellLineValue(v); }

const char* const kTypeRefusal = "holds a line break or another control character";
const char* const kReadRefusal = "holds a line break or something the shell would expand or run";

std::string TerminalPath(std::int32_t port) { return "etc\\terminals\\terminal-" + std::to_string(port) + ".conf"; }

}  // namespace

void TLinuxConf_Terminal::writeLines(TStrings& lines) {
  if (!IsTerminalType(Fterminal))
    throw ETerminalValueError("Terminal type " + ShownValue(Fterminal) + " of port " + std::to_string(Fport) + " " +
                              kTypeRefusal);
  SetShellKey(lines, "PORT", ShellDoubleQuoted(std::to_string(Fport)));
  SetShellKey(lines, "BAUDRATE", ShellDoubleQuoted(std::to_string(Fbaudrate)));
  SetShellKey(lines, "TERMINALTYPE", ShellDoubleQuoted(Fterminal));
}

void TLinuxConf_Terminal::readLines(const TStrings& lines) {
  Fport = StrToIntDef(ShellKeyValue(lines, "PORT"), 0);
  Fbaudrate = StrToIntDef(ShellKeyValue(lines, "BAUDRATE"), 9600);
  bool unsafe = false;
  Fterminal = ShellKeyValue(lines, "TERMINALTYPE", &unsafe);
  Fproblems.clear();
  for (const std::string& u : ShellUnmodelled(lines)) Fproblems.push_back(FileWarning(TerminalPath(Fport), u));
  // What writeLines would refuse, and what the shell would not take as written, is left
  // out, so that a hand-edited file never keeps the configuration from being written.
  if (unsafe || !IsTerminalType(Fterminal)) {
    // Named as the file is saved: after its port.
    Fproblems.push_back(
        FileWarning(TerminalPath(Fport), "TERMINALTYPE " + ShownValue(Fterminal) + " " + kReadRefusal + "; it is left out"));
    Fterminal.clear();
  }
}

TLinuxConfFile* TLinuxConf_Terminal::Getconf() {
  TLinuxConfFile* f = TLinuxConf_FileParser::Getconf();
  f->SetLinuxPath(TerminalPath(Fport));
  return f;
}

TLinuxConf_Terminal* TlinuxConf_TerminalList::Add(std::int32_t port) {
  for (const auto& t : *this)
    if (t->port() == port) return t.get();
  auto t = std::make_unique<TLinuxConf_Terminal>();
  t->Setport(port);
  return TLinuxConf_BaseList<TLinuxConf_Terminal>::Add(std::move(t));
}

void TlinuxConf_TerminalList::Remove(std::int32_t port) {
  for (int i = 0; i < Count(); ++i)
    if (GetItems(i)->port() == port) {
      Delete(i);
      return;
    }
}

void TlinuxConf_TerminalList::fromData() {
  for (const auto& t : *this) t->fromData();
}

void TlinuxConf_TerminalList::toData() {
  for (const auto& t : *this) t->toData();
}

}  // namespace gw
