#pragma once
// The lines of an authorized_keys file as the SSH keys window lists and checks them.
#include <cstddef>
#include <string>
#include <vector>

namespace gw {

struct TSSHKeyRow {
  std::string type;
  std::string comment;
  bool active = true;
};
// A key line split as sshd splits it: blanks and tabs between the parts, options first
// when the first word is no key type (they end at a blank outside quotes), the comment
// the rest of the line (it may hold blanks).
struct TSSHKeyParts {
  std::string options, type, blob, comment;
};
// why (when given) is set for options with an open quote, cleared otherwise.
TSSHKeyParts SSHKeyPartsOf(const std::string& line, std::string* why = nullptr);
// What the grid shows of a line: its type and comment (without the leading "#"), and
// whether the line is not commented out.
TSSHKeyRow SSHKeyRowOf(const std::string& line);
// Empty when the text is a key line sshd takes ("[options] type blob comment" with a known
// key type, options sshd knows, a blob holding a key of that type of a size sshd takes,
// and a comment); otherwise why not.
std::string CheckSSHKeyLine(const std::string& text);
// Line r (from 0) commented out or active again; false when the file has no such line.
bool SSHKeySetActive(std::vector<std::string>& lines, std::size_t r, bool active);

}  // namespace gw
