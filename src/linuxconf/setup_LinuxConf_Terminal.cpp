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

void TLinuxConf_Terminal::writeLines(TStrings& lines) {
  for (char c : Fterminal)
    if (static_cast<unsigned char>(c) < ' ' || c == '\x7F' || c == '"' || c == '$' || c == '`' || c == '\\')
      throw ETerminalValueError("Terminal type \"" + Fterminal + "\" of port " + std::to_string(Fport) +
                                " holds a line break, a quote or a character the shell would expand");
  SetKeyLineValue(lines, "PORT", "\"" + std::to_string(Fport) + "\"");
  SetKeyLineValue(lines, "BAUDRATE", "\"" + std::to_string(Fbaudrate) + "\"");
  SetKeyLineValue(lines, "TERMINALTYPE", "\"" + Fterminal + "\"");
}

void TLinuxConf_Terminal::readLines(const TStrings& lines) {
  Fport = StrToIntDef(StripQuotes(KeyLineValue(lines, "PORT", '=')), 0);
  Fbaudrate = StrToIntDef(StripQuotes(KeyLineValue(lines, "BAUDRATE", '=')), 9600);
  Fterminal = StripQuotes(KeyLineValue(lines, "TERMINALTYPE", '='));
}

TLinuxConfFile* TLinuxConf_Terminal::Getconf() {
  TLinuxConfFile* f = TLinuxConf_FileParser::Getconf();
  f->SetLinuxPath("etc\\terminals\\terminal-" + std::to_string(Fport) + ".conf");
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
