#pragma once
// The L2TP pages' text handling without a window: the server's users as CHAP secrets
// lines, the address checks, the client's default names and free interface index.
#include <cstdint>
#include <string>
#include <vector>

namespace gw::l2tppage {

struct TUserRow {
  std::string user, password, ip, routes;
};
// Words at blanks; a double-quoted part is one word, quotes kept.
std::vector<std::string> ChapWords(const std::string& line);
// A line of four words gives user, password (quotes removed) and address ("*" = none).
bool ParseChapLine(const std::string& line, TUserRow& row);
// "user * "password" address", "*" for a blank address.
std::string ChapLine(const TUserRow& row);
bool PlainIPv4(const std::string& text);
// Empty, or a plain address inside the valid start..stop range.
bool UserIPValid(const std::string& ip, const std::string& start, const std::string& stop);
// Comma-separated networks in network/prefix form; empty is valid.
bool RoutesValid(const std::string& text);
std::string DefaultLocalName(std::int32_t ifIndex);
std::string DefaultRemoteName(std::int32_t ifIndex);
// The lowest of 101..32000 not used, -1 when none is free.
std::int32_t FreeIfIndex(const std::vector<std::int32_t>& used);

}  // namespace gw::l2tppage
