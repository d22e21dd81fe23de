#include "setup_sshAuthKeys.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <string_view>

#include "gw_text.h"

namespace gw {

namespace {

// The key types sshd accepts in authorized_keys.
constexpr std::array<std::string_view, 8> kKeyTypes{
    "ssh-rsa", "ssh-dss", "ssh-ed25519", "ecdsa-sha2-nistp256", "ecdsa-sha2-nistp384", "ecdsa-sha2-nistp521",
    "sk-ssh-ed25519@openssh.com", "sk-ecdsa-sha2-nistp256@openssh.com"};

bool Base64Decode(std::string_view in, std::string& out) {
  out.clear();
  if (in.empty() || in.size() % 4 != 0) return false;
  std::uint32_t acc = 0;
  int bits = 0;
  std::size_t pad = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    int v = -1;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    else if (c == '=' && i + 2 >= in.size()) {
      ++pad;
      continue;
    }
    if (v < 0 || pad) return false;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  return true;
}

// Options: name or name="value" items split by commas, values without inner quotes.
bool ValidOptions(std::string_view o) {
  if (o.empty()) return false;
  std::size_t i = 0;
  while (i < o.size()) {
    const std::size_t start = i;
    while (i < o.size() && (std::isalnum(static_cast<unsigned char>(o[i])) || o[i] == '-')) ++i;
    if (i == start) return false;
    if (i < o.size() && o[i] == '=') {
      if (++i >= o.size() || o[i] != '"') return false;
      const std::size_t close = o.find('"', i + 1);
      if (close == std::string_view::npos) return false;
      i = close + 1;
    }
    if (i == o.size()) return true;
    if (o[i] != ',' || ++i == o.size()) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> SSHKeyWords(const std::string& line) {
  if (line.empty()) return {};
  return SplitString(line, " ");
}

TSSHKeyRow SSHKeyRowOf(const std::string& line) {
  TSSHKeyRow row;
  std::vector<std::string> w = SSHKeyWords(line);
  row.active = !line.starts_with("#");
  if (w.empty()) return row;
  std::erase(w.front(), '#');
  if (w.size() >= 3) row.type = w[w.size() - 3];
  row.comment = w.back();
  return row;
}

std::string CheckSSHKeyLine(const std::string& text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "The key holds a control character.";
  const std::vector<std::string> w = SSHKeyWords(text);
  if (w.size() != 3 && w.size() != 4)
    return "A key line is \"type key comment\" or \"options type key comment\", split by single blanks.";
  const std::string& type = w[w.size() - 3];
  bool known = false;
  for (std::string_view t : kKeyTypes) known = known || type == t;
  if (!known) return "\"" + type + "\" is no SSH key type.";
  std::string blob;
  if (!Base64Decode(w[w.size() - 2], blob) || blob.size() < 4) return "The key is no base64 text.";
  const std::uint32_t n = (std::uint32_t(std::uint8_t(blob[0])) << 24) | (std::uint32_t(std::uint8_t(blob[1])) << 16) |
                          (std::uint32_t(std::uint8_t(blob[2])) << 8) | std::uint32_t(std::uint8_t(blob[3]));
  if (n > blob.size() - 4 || blob.compare(4, n, type) != 0) return "The key is no " + type + " key.";
  if (Trim(w.back()).empty()) return "The key has no comment.";
  if (w.size() == 4 && !ValidOptions(w[0])) return "\"" + w[0] + "\" are no key options.";
  return {};
}

bool SSHKeySetActive(std::vector<std::string>& lines, std::size_t r, bool active) {
  if (r >= lines.size()) return false;
  std::string& l = lines[r];
  if (active) {
    l.erase(0, l.find_first_not_of('#') == std::string::npos ? l.size() : l.find_first_not_of('#'));
  } else {
    l.insert(0, "#");
  }
  return true;
}

}  // namespace gw
