// The lines of an authorized_keys file as the SSH keys window reads them: the row a line
// shows, the check of a key to add, and switching a line off and on.
// Input: the file text. A line the check accepts shows its own type and comment; switching
// a line off and back on gives it back; a line switched off shows as inactive.
#include "fuzz_support.h"
#include "gw_text.h"
#include "setup_sshAuthKeys.h"

using namespace gw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines = SplitLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = lines[i];
    const TSSHKeyRow row = SSHKeyRowOf(line);
    GW_FUZZ_CHECK(row.active == !line.starts_with("#"), "line " + fuzz::Shown(line) + " activity");
    if (CheckSSHKeyLine(line).empty()) {
      const TSSHKeyParts k = SSHKeyPartsOf(line);
      GW_FUZZ_CHECK(!k.type.empty() && !k.blob.empty() && !k.comment.empty(),
                    "accepted line " + fuzz::Shown(line) + " lacks a part");
      GW_FUZZ_CHECK(row.type == k.type && row.comment == k.comment && row.active,
                    "accepted line " + fuzz::Shown(line) + " shows another key");
    }
    GW_FUZZ_CHECK(SSHKeySetActive(lines, i, false), "line " + std::to_string(i) + " missing");
    GW_FUZZ_CHECK(!SSHKeyRowOf(lines[i]).active, "switched off " + fuzz::Shown(line) + " shows active");
    if (!line.starts_with("#")) {
      SSHKeySetActive(lines, i, true);
      GW_FUZZ_CHECK(lines[i] == line, "line " + fuzz::Shown(line) + " comes back as " + fuzz::Shown(lines[i]));
    }
  }
  GW_FUZZ_CHECK(!SSHKeySetActive(lines, lines.size(), true), "a line past the end was changed");
  return 0;
}
