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

// Whether the text shown for logs holds the secret. It can be told only where nothing
// else of what was given holds it too (a password "ssh" is also in "--ssh-ip").
// Quotes, escapes and the mask itself come from the quoting for logs, so a secret of
// them may be seen where none was given.
bool Shows(const std::string& shown, const std::string& secret, const std::string& rest) {
  for (const char c : secret)
    if (c <= ' ' || c >= 0x7F || std::string_view("\"'\\*=").find(c) != std::string_view::npos) return false;
  return secret.size() >= 3 && rest.find(secret) == std::string::npos && shown.find(secret) != std::string::npos;
}

std::string WithoutFirst(std::string text, const std::string& part) {
  const std::size_t at = text.find(part);
  if (at != std::string::npos) text.erase(at, part.size());
  return text;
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
    std::vector<std::string> secrets;
    if (p.ssh_pwGiven()) secrets.push_back(p.ssh_pw());
    if (!p.uri().password().empty()) secrets.push_back(p.uri().password());
    // The URI read is the last one given.
    std::size_t uriAt = args.size();
    for (std::size_t i = 1; i < args.size(); ++i)
      if (args[i - 1] == "--uri" && args[i].rfind("--", 0) != 0) uriAt = i;
    for (const std::string& secret : secrets) {
      // Everything given but the secret's own places: the values after --ssh-pw, its
      // spot in the URI read.
      std::string rest = "--ssh-pw --uri ";
      for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0 && args[i - 1] == "--ssh-pw" && args[i].rfind("--", 0) != 0) continue;
        rest += (i == uriAt ? WithoutFirst(args[i], secret) : args[i]) + '\n';
      }
      GW_FUZZ_CHECK(!Shows(masked, secret, rest),
                    "the password " + fuzz::Shown(secret) + " in the command line for logs: " + fuzz::Shown(masked));
    }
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
    if (!u.password().empty()) {
      const std::string shown = u.MaskedUri();
      GW_FUZZ_CHECK(!Shows(shown, u.password(), WithoutFirst(a, u.password())),
                    "the password " + fuzz::Shown(u.password()) + " in the URI for logs: " + fuzz::Shown(shown));
    }
    for (const std::string& q : u.params()) (void)u.ParamValue(q);
  }
  return 0;
}
