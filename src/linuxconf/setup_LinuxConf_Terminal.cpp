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

// The file is read by the shell: the type stands in double quotes.
bool IsTerminalType(std::string_view v) {
  for (char c : v)
    if (static_cast<unsigned char>(c) < ' ' || c == '\x7F' || c == '"' || c == '$' || c == '`' || c == '\\')
      return false;
  return true;
}

const char* const kTypeRefusal = "holds a line break, a quote or a character the shell would expand";

std::string TerminalPath(std::int32_t port) { return "etc\\terminals\\terminal-" + std::to_string(port) + ".conf"; }

}  // namespace

void TLinuxConf_Terminal::writeLines(TStrings& lines) {
  if (!IsTerminalType(Fterminal))
    throw ETerminalValueError("Terminal type \"" + Fterminal + "\" of port " + std::to_string(Fport) + " " +
                              kTypeRefusal);
  SetKeyLineValue(lines, "PORT", "\"" + std::to_string(Fport) + "\"");
  SetKeyLineValue(lines, "BAUDRATE", "\"" + std::to_string(Fbaudrate) + "\"");
  SetKeyLineValue(lines, "TERMINALTYPE", "\"" + Fterminal + "\"");
}

void TLinuxConf_Terminal::readLines(const TStrings& lines) {
  Fport = StrToIntDef(StripQuotes(KeyLineValue(lines, "PORT", '=')), 0);
  Fbaudrate = StrToIntDef(StripQuotes(KeyLineValue(lines, "BAUDRATE", '=')), 9600);
  Fterminal = StripQuotes(KeyLineValue(lines, "TERMINALTYPE", '='));
  Fproblems.clear();
  // What writeLines would refuse is left out, so that a hand-edited file never keeps the
  // configuration from being written.
  if (!IsTerminalType(Fterminal)) {
    // Named as the file is saved: after its port.
    Fproblems.push_back(
        FileWarning(TerminalPath(Fport), "TERMINALTYPE \"" + Fterminal + "\" " + kTypeRefusal + "; it is left out"));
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
