// The command line, the URI of the program's own scheme and the order code given with
// --setup-form. Input: the arguments, separated by NUL bytes.
#include <cctype>

#include "fuzz_support.h"
#include "setup_cliParams.h"
#include "setup_orderCodeHelp.h"
#include "setup_productConfSettings.h"

using namespace gw;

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
    // A password given with --ssh-pw never shows in the logged line, whatever it starts with.
    // (A word of its own: one that other arguments or the option's name hold may show there.)
    const std::string& pw = p.ssh_pw();
    bool word = pw.size() >= 4 && p.uri().uri().empty() && std::string_view("--ssh-pw").find(pw) == std::string::npos;
    for (const char ch : pw) word = word && (std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_');
    std::size_t holding = 0;
    for (const std::string& a : args) holding += a.find(pw) != std::string::npos ? 1 : 0;
    if (p.ssh_pwGiven() && word && holding == 1)
      GW_FUZZ_CHECK(masked.find(pw) == std::string::npos, "the password is in the logged line");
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
    (void)u.MaskedUri();
    for (const std::string& q : u.params()) (void)u.ParamValue(q);
  }
  return 0;
}
