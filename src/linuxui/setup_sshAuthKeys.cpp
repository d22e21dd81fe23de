/*
 * Splits, checks and switches single lines of an authorized_keys file. SSHKeyPartsOf does the
 * splitting for both the grid row and the full check; the row takes whatever it finds, while
 * CheckSSHKeyLine goes on to test the options, decode the base64 text and walk through the binary
 * key. The checks run from the outside in, and the first that fails supplies the message. Apart
 * from SSHKeySetActive, which edits the caller's lines in place, nothing here changes its input.
 */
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

// Strict decoding: the length must be a multiple of 4, and "=" may stand only in the last two
// places. "AQID" gives the bytes 1, 2, 3. On false, out may hold a partial result.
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
    // Once a "=" was seen, any further data character makes the text invalid.
    if (v < 0 || pad) return false;
    // Old bits run off the top of the unsigned value, which is harmless: at most 12 unread bits
    // matter at a time.
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsKeyType(std::string_view t) {
  for (std::string_view k : kKeyTypes)
    if (t == k) return true;
  return false;
}

// Options as sshd parses them: known names, case-insensitive, split by commas; those with
// a value take it in double quotes (\" inside). A flag may be negated with "no-".
bool ValidOptions(std::string_view o) {
  // Only these may carry the "no-" prefix; "no-touch-required" below is a name of its own, not a
  // negation.
  static constexpr std::string_view kFlags[] = {"agent-forwarding", "port-forwarding", "pty", "user-rc",
                                                "x11-forwarding"};
  static constexpr std::string_view kPlain[] = {"restrict", "cert-authority", "no-touch-required",
                                                "verify-required"};
  static constexpr std::string_view kValued[] = {"command",    "principals", "from",          "expiry-time",
                                                 "environment", "permitopen", "permitlisten", "tunnel"};
  if (o.empty()) return false;
  std::size_t i = 0;
  while (true) {
    // Each round reads one option and ends either at the end of the text or on the first character
    // after a comma.
    const std::size_t start = i;
    while (i < o.size() && o[i] != '=' && o[i] != ',') ++i;
    const std::string name = LowerCase(std::string(o.substr(start, i - start)));
    bool known = false, valued = false;
    for (std::string_view f : kFlags) known = known || name == f || name == "no-" + std::string(f);
    for (std::string_view f : kPlain) known = known || name == f;
    for (std::string_view f : kValued) valued = valued || name == f;
    if (valued) {
      // A valued option needs both the "=" and the opening quote; the increment inside the test
      // moves from one to the other.
      if (i >= o.size() || o[i] != '=' || ++i >= o.size() || o[i] != '"') return false;
      // The value runs to the next bare quote. A backslash followed by a quote is stepped over as
      // a pair, so command="a\"b" is one value.
      ++i;
      while (i < o.size() && o[i] != '"') i += (o[i] == '\\' && i + 1 < o.size() && o[i + 1] == '"') ? 2 : 1;
      if (i >= o.size()) return false;
      ++i;
    } else if (!known || (i < o.size() && o[i] == '=')) {
      return false;
    }
    if (i == o.size()) return true;
    // A comma must be followed by another option, so "pty," is refused.
    if (o[i] != ',' || ++i == o.size()) return false;
  }
}

// The blob read as sshd reads a public key: length-prefixed strings, nothing after the key.
class TBlobReader {
 public:
  // Keeps a reference, not a copy: the blob must outlive the reader.
  explicit TBlobReader(const std::string& b) : Fb(b) {}
  bool str(std::string& out) {
    // Fat never passes the end, so the unsigned subtraction cannot wrap. A length of 7 followed by
    // "ssh-rsa" gives that name and moves Fat on by 11.
    if (Fb.size() - Fat < 4) return false;
    const std::uint32_t n = (std::uint32_t(std::uint8_t(Fb[Fat])) << 24) |
                            (std::uint32_t(std::uint8_t(Fb[Fat + 1])) << 16) |
                            (std::uint32_t(std::uint8_t(Fb[Fat + 2])) << 8) | std::uint32_t(std::uint8_t(Fb[Fat + 3]));
    Fat += 4;
    // Comparing with what is left, rather than adding n to Fat, keeps a huge length from
    // overflowing the test.
    if (n > Fb.size() - Fat) return false;
    out = Fb.substr(Fat, n);
    Fat += n;
    return true;
  }
  // A positive multiple-precision integer; its size in bits, -1 when it is none.
  int mpintBits() {
    std::string v;
    // A set top bit in the first byte marks a negative number, which no key part may be.
    if (!str(v) || (!v.empty() && (std::uint8_t(v[0]) & 0x80))) return -1;
    std::size_t z = 0;
    while (z < v.size() && v[z] == 0) ++z;
    if (v.size() - z > 2048) return -1;
    // Zero has no top byte to count; going on would read past the end of v.
    if (z == v.size()) return 0;
    // Whole bytes below the top one, then the used bits of the top byte: 01 00 01 gives 2 * 8 + 1
    // = 17.
    int bits = static_cast<int>(v.size() - z - 1) * 8;
    for (std::uint8_t top = std::uint8_t(v[z]); top; top >>= 1) ++bits;
    return bits;
  }
  bool done() const { return Fat == Fb.size(); }

 private:
  const std::string& Fb;
  std::size_t Fat = 0;
};

// Why the blob is no public key of the type; empty when it is.
std::string BlobRefusal(const std::string& type, const std::string& blob) {
  // The blob names its own type first, and that must match the word in the line; the parts that
  // follow are read in the order in which the type stores them.
  TBlobReader r(blob);
  std::string name, part;
  if (!r.str(name) || name != type) return "The key is no " + type + " key.";
  const std::string bad = "The " + type + " key is damaged or cut.";
  bool ok = true;
  if (type == "ssh-ed25519" || type == "sk-ssh-ed25519@openssh.com") {
    ok = r.str(part) && part.size() == 32;
    if (ok && type != "ssh-ed25519") ok = r.str(part);  // the application
  } else if (type == "ssh-rsa") {
    // The declarators are evaluated from left to right, which matters as each call moves the
    // reader: the exponent comes before the modulus.
    const int e = r.mpintBits(), n = r.mpintBits();
    if (e <= 0 || n < 0) return bad;
    // A well-formed key of the wrong size gets its own message, so the user does not take it for a
    // damaged one.
    if (n < 1024 || n > 16384) return "The RSA key has " + std::to_string(n) + " bits; sshd takes 1024 to 16384.";
  } else if (type == "ssh-dss") {
    const int p = r.mpintBits(), q = r.mpintBits(), g = r.mpintBits(), y = r.mpintBits();
    ok = p >= 1024 && q == 160 && g > 0 && y > 0;
  } else {  // ecdsa: the curve and an uncompressed point of its size
    const std::string curve = type.substr(type.find("nistp"), 8);
    // Coordinates are whole bytes, so 521 bits take 66. The point is one leading byte and two
    // coordinates, 65 bytes for nistp256.
    const std::size_t coord = curve == "nistp256" ? 32 : curve == "nistp384" ? 48 : 66;
    ok = r.str(part) && part == curve && r.str(part) && part.size() == 1 + 2 * coord && part[0] == 4;
    if (ok && type.starts_with("sk-")) ok = r.str(part);
  }
  if (!ok) return bad;
  // Left-over bytes are only looked for once all parts were read, so a cut key is reported as
  // damaged instead.
  if (!r.done()) return "The " + type + " key has data after its end.";
  return {};
}

}  // namespace

// The helpers all advance the same i, so their order of calls is the order of the parts. Missing
// parts stay empty; judging them is left to the caller.
TSSHKeyParts SSHKeyPartsOf(const std::string& line, std::string* why) {
  TSSHKeyParts k;
  auto fail = [&](const std::string& w) {
    if (why) *why = w;
    return k;
  };
  std::size_t i = 0;
  const auto skip = [&] {
    while (i < line.size() && IsBlank(line[i])) ++i;
  };
  const auto word = [&] {
    const std::size_t b = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    return line.substr(b, i - b);
  };
  skip();
  const std::size_t first = i;
  // A first guess: if the word is no key type, i goes back to its start and the text is read again
  // as options.
  k.type = word();
  if (!IsKeyType(k.type)) {
    // Options first: they end at a blank outside double quotes.
    i = first;
    bool quoted = false;
    // For from="a b" ssh-rsa, the blank inside the quotes does not end the options, so they are
    // from="a b" and the type is ssh-rsa.
    while (i < line.size() && (quoted || !IsBlank(line[i]))) {
      if (line[i] == '\\' && quoted && i + 1 < line.size() && line[i + 1] == '"')
        ++i;
      else if (line[i] == '"')
        quoted = !quoted;
      ++i;
    }
    k.options = line.substr(first, i - first);
    if (quoted) return fail("The options hold an open quote.");
    skip();
    k.type = word();
  }
  skip();
  k.blob = word();
  skip();
  k.comment = line.substr(i);
  while (!k.comment.empty() && IsBlank(k.comment.back())) k.comment.pop_back();
  if (why) why->clear();
  return k;
}

TSSHKeyRow SSHKeyRowOf(const std::string& line) {
  TSSHKeyRow row;
  row.active = !line.starts_with("#");
  const std::size_t from = line.find_first_not_of('#');
  // A line of nothing but "#" gives an inactive row without type or comment; an empty line gives
  // an active one.
  if (from == std::string::npos) return row;
  const TSSHKeyParts k = SSHKeyPartsOf(line.substr(from));
  row.type = k.type;
  row.comment = k.comment;
  return row;
}

std::string CheckSSHKeyLine(const std::string& text) {
  // A line break in the text would turn one key into several lines of the file. A tab may pass,
  // since it separates parts.
  for (const char c : text)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) return "The key holds a control character.";
  if (text.find_first_not_of(" \t") == std::string::npos) return "The key line is empty.";
  if (text[text.find_first_not_of(" \t")] == '#') return "The line is a comment, no key.";
  std::string why;
  const TSSHKeyParts k = SSHKeyPartsOf(text, &why);
  if (!why.empty()) return why;
  if (!IsKeyType(k.type))
    return "\"" + k.type + "\" is no SSH key type (a key line is \"[options] type key comment\").";
  if (!k.options.empty() && !ValidOptions(k.options)) return "\"" + k.options + "\" are no key options sshd knows.";
  std::string blob;
  // Fewer than 4 bytes cannot even hold the first length field.
  if (!Base64Decode(k.blob, blob) || blob.size() < 4) return "The key is no base64 text.";
  if (std::string b = BlobRefusal(k.type, blob); !b.empty()) return b;
  if (k.comment.empty()) return "The key has no comment.";
  return {};
}

bool SSHKeySetActive(std::vector<std::string>& lines, std::size_t r, bool active) {
  if (r >= lines.size()) return false;
  std::string& l = lines[r];
  if (active) {
    // Removes the whole run of leading "#", the same run SSHKeyRowOf skips: "##ssh-rsa" becomes
    // "ssh-rsa", and a line of only "#" becomes empty.
    l.erase(0, l.find_first_not_of('#') == std::string::npos ? l.size() : l.find_first_not_of('#'));
  } else {
    // Adds a "#" without looking for one already there; activating the line later removes them
    // all.
    l.insert(0, "#");
  }
  return true;
}

}  // namespace gw
