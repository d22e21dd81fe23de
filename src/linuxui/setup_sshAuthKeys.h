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
// The words of a line, split at single blanks.
std::vector<std::string> SSHKeyWords(const std::string& line);
// What the grid shows of a line: the third word from the end (without "#"), the last
// word, and whether the line is not commented out.
TSSHKeyRow SSHKeyRowOf(const std::string& line);
// Empty when the text is a key line sshd takes ("[options] type blob comment" with a known
// key type, a blob of that type and a comment); otherwise why not.
std::string CheckSSHKeyLine(const std::string& text);
// Line r (from 0) commented out or active again; false when the file has no such line.
bool SSHKeySetActive(std::vector<std::string>& lines, std::size_t r, bool active);

}  // namespace gw
