// The command line, the URI of the program's own scheme and the order code given with
// --setup-form. Input: the arguments, separated by NUL bytes. Checks: a password given
// (after --ssh-pw or in a URI) is not in the command line or the URI shown for logs; the
// URI text is kept.
#include "fuzz_support.h"
#include "setup_cliParams.h"
#include "setup_orderCodeHelp.h"
#include "setup_productConfSettings.h"

using namespace gw;

namespace {

// Whether the text shown for logs holds the secret, told only where what was given holds
// it once, in its own place (a password "ssh" is also in "--ssh-ip"). Quotes, escapes,
// blanks and the mask come from the quoting for logs, so a secret of them is not told.
bool Shows(const std::string& shown, const std::string& secret, const std::string& given) {
  for (const char c : secret)
    if (c <= ' ' || c >= 0x7F || std::string_view("\"'\\*=").find(c) != std::string_view::npos) return false;
  const std::size_t at = given.find(secret);
  if (secret.size() < 3 || at == std::string::npos || given.find(secret, at + 1) != std::string::npos) return false;
  return shown.find(secret) != std::string::npos;
}

// Whether the URI's password stands in its text as the parser read it: the parser drops
// the "//" after the scheme, so a password is one piece of the text only where that "//"
// follows the first colon, or where there is none.
bool PasswordInText(const std::string& uri) {
  const std::size_t sep = uri.find("://");
  return sep == std::string::npos ? uri.find("//") == std::string::npos : sep == uri.find(':');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  for (std::size_t start = 0; start <= in.size();) {
    std::size_t e = in.find('\0', start);
    if (e == std::string_view::npos) e = in.size();
    args.emplace_back(in.substr(start, e - start));
    start = e + 1;
  }
  TZXT_CLIparams p;
  if (!fuzz::Refused([&] { p.Parse(args); })) {
    const std::string masked = p.MaskedCommandLine();
    // The URI read is the last one given.
    std::size_t uriAt = args.size();
    for (std::size_t i = 1; i < args.size(); ++i)
      if (args[i - 1] == "--uri" && args[i].rfind("--", 0) != 0) uriAt = i;
    std::string given;
    for (const std::string& a : args) given += a + '\n';
    std::vector<std::string> secrets;
    if (p.ssh_pwGiven() && p.ssh_pw() != p.uri().password()) secrets.push_back(p.ssh_pw());
    if (!p.uri().password().empty() && uriAt < args.size() && PasswordInText(args[uriAt]))
      secrets.push_back(p.uri().password());
    for (const std::string& secret : secrets)
      GW_FUZZ_CHECK(!Shows(masked, secret, given),
                    "the password " + fuzz::Shown(secret) + " in the command line for logs: " + fuzz::Shown(masked));
    p.ApplyDefaultPassword("default");
    const TZXT_URIScheme& u = p.uri();
    (void)u.MaskedUri();
    (void)u.ParamValue("pc");
    if (!p.setup_form().empty()) {
      TProductConfSettings code;
      code.SetCode(p.setup_form());
      (void)OrderCodeExamples(p.setup_form());
      if (code.isValidCode()) {
        (void)code.code_disp();
        (void)code.serialifPortsSt();
        for (std::size_t i = 0; i < TGWGeneralGPSPortCount; ++i)
          (void)code.GetGPSPorts(static_cast<TGWGeneralGPSPort>(i));
        (void)OrderCodeFieldHelp(code.code());
      }
    }
  }
  // Every argument as a URI of its own.
  for (const std::string& a : args) {
    TZXT_URIScheme u;
    u.Seturi(a);
    GW_FUZZ_CHECK(u.uri() == a, "the URI text changed");
    if (!u.password().empty() && PasswordInText(a)) {
      const std::string shown = u.MaskedUri();
      GW_FUZZ_CHECK(!Shows(shown, u.password(), a),
                    "the password " + fuzz::Shown(u.password()) + " in the URI for logs: " + fuzz::Shown(shown));
    }
    for (const std::string& q : u.params()) (void)u.ParamValue(q);
  }
  return 0;
}
