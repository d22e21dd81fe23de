#include "setup_cliParams.h"

#include <algorithm>
#include <filesystem>

#include "gw_text.h"
#include "setup_general.h"

namespace gw {

namespace {

std::string Part(const std::string& s, std::size_t from, std::size_t to) {
  return to > from && from < s.size() ? s.substr(from, to - from) : std::string();
}

bool IsFlag(const std::string& a) {
  static const char* flags[] = {"--read-ssh", "--write-ssh", "--exit-on-error", "--unlimited",
                                "--no-groups", "--regenerate", "--exit", "--dev"};
  return std::any_of(std::begin(flags), std::end(flags), [&](const char* f) { return a == f; });
}

bool IsValueOption(const std::string& a) {
  static const char* options[] = {"--ssh-user", "--ssh-pw", "--ssh-ip", "--setup-form", "--setup-file",
                                  "--setup-filer", "--setup-filew", "--setup-filerw", "--root-path",
                                  "--log-file", "--uri"};
  return std::any_of(std::begin(options), std::end(options), [&](const char* o) { return a == o; });
}

// An option as a message names it: what follows "=" may be a secret.
std::string OptionName(const std::string& a) { return a.substr(0, a.find('=')); }

bool ExistingFile(const std::string& a) {
  std::error_code ec;
  return !a.empty() && std::filesystem::exists(a, ec) && !std::filesystem::is_directory(a, ec);
}

std::string QuoteForLog(const std::string& a) {
  if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) return a;
  std::string q(1, '"');
  q += StringReplaceAll(a, "\"", "\\\"");
  q += '"';
  return q;
}

}  // namespace

void TZXT_URIScheme::Seturi(const std::string& value) {
  *this = TZXT_URIScheme();
  Furi = value;
  if (value.empty()) return;
  std::string s = value;
  std::size_t sep = s.find("://");
  if (sep != std::string::npos) s = value.substr(0, sep + 1) + value.substr(sep + 3);
  const std::size_t n = s.size();
  const std::size_t colon = s.find(':');
  const std::size_t q = s.find('?');
  const std::size_t h = s.find('#');
  Fschemename = colon == std::string::npos ? std::string() : s.substr(0, colon);
  const std::size_t queryEnd = h == std::string::npos ? n : h;
  const std::size_t queryStart = q == std::string::npos ? queryEnd : q + 1;
  Fquery = Part(s, queryStart, queryEnd);
  if (!Fquery.empty()) Fparams = SplitString(Fquery, "&");
  if (h != std::string::npos) Ffragment = s.substr(h + 1);
  const std::size_t hierStart = colon == std::string::npos ? 0 : colon + 1;
  const std::size_t hierEnd = std::min({q, h, n});
  Fhierarchical = Part(s, hierStart, hierEnd);
  const std::size_t slash = Fhierarchical.find('/');
  Fauthority = Fhierarchical.substr(0, slash);
  if (slash != std::string::npos) Fpath = Fhierarchical.substr(slash);
  std::string hostPort = Fauthority;
  const std::size_t at = Fauthority.find('@');
  if (at != std::string::npos) {
    Fuserinfo = Fauthority.substr(0, at);
    hostPort = Fauthority.substr(at + 1);
    const std::size_t c = Fuserinfo.find(':');
    Fuser = Fuserinfo.substr(0, c);
    if (c != std::string::npos) {
      Fpassword = Fuserinfo.substr(c + 1);
      // Where it stands in the text given, whose "//" the split text lacks (the password
      // may even span it).
      const auto given = [sep](std::size_t i) { return sep != std::string::npos && i > sep ? i + 2 : i; };
      FpasswordAt = given(hierStart + c + 1);
      FpasswordEnd = given(hierStart + c + Fpassword.size()) + 1;
    }
  }
  const std::size_t c = hostPort.find(':');
  Fhostname = hostPort.substr(0, c);
  if (c != std::string::npos) Fport = hostPort.substr(c + 1);
}

std::string TZXT_URIScheme::ParamValue(std::string_view name) const {
  for (const auto& p : Fparams) {
    std::size_t eq = p.find('=');
    if (eq != std::string::npos && SameText(std::string_view(p).substr(0, eq), name)) return p.substr(eq + 1);
  }
  return {};
}

std::string TZXT_URIScheme::MaskedUri() const {
  // The password this parser found, whatever stands before it; then the common masking.
  std::string out = Furi;
  if (!Fpassword.empty() && FpasswordAt < FpasswordEnd && FpasswordEnd <= Furi.size())
    out.replace(FpasswordAt, FpasswordEnd - FpasswordAt, "*");
  return MaskUriPassword(out);
}

TZXT_CLIparams::TZXT_CLIparams(const std::vector<std::string>& args) { Parse(args); }

void TZXT_CLIparams::Parse(const std::vector<std::string>& args) {
  FArgs = args;
  FProblems.clear();
  std::string pending;
  auto noValue = [this](const std::string& option) { FProblems.push_back("option " + option + " needs a value"); };
  // A value given twice would leave the first one undone unseen.
  std::vector<std::string> given;
  auto once = [&](const std::string& what, const std::string& said) {
    if (std::find(given.begin(), given.end(), what) != given.end()) {
      if (std::find(FProblems.begin(), FProblems.end(), said) == FProblems.end()) FProblems.push_back(said);
      return;
    }
    given.push_back(what);
  };
  for (const std::string& a : args) {
    // A password may start with "--"; one that is an option's name is taken for that option.
    const bool password = pending == "--ssh-pw" && !IsFlag(a) && !IsValueOption(a) && a != "--help";
    if (a.rfind("--", 0) == 0 && !password) {
      if (a == "--help") {
        Fhelp = true;
        pending.clear();
        continue;
      }
      if (!pending.empty() && IsValueOption(pending)) noValue(pending);
      if (!IsFlag(a) && !IsValueOption(a)) FProblems.push_back("unknown option \"" + OptionName(a) + "\"");
      pending = a;
      if (a == "--read-ssh") Fread_ssh = true;
      else if (a == "--write-ssh") Fwrite_ssh = true;
      else if (a == "--exit-on-error") Fexit_on_error = true;
      else if (a == "--unlimited") Funlimited = true;
      else if (a == "--no-groups") Fno_groups = true;
      else if (a == "--regenerate") FregenerateAll = true;
      else if (a == "--exit") Fexit_on_finish = true;
      else if (a == "--dev") Fdev = true;
      if (IsFlag(a)) pending.clear();
      continue;
    }
    if (pending.empty()) {
      if (Fsetup_file.empty() && ExistingFile(a)) {
        Fsetup_file = a;
        once("in", "a file to open is given twice");
      } else
        FProblems.push_back("argument \"" + a + "\" is no option" +
                            (Fsetup_file.empty() ? " and no existing file" : ", and a file to open is given"));
      continue;
    }
    if (pending == "--setup-file" || pending == "--setup-filer" || pending == "--setup-filerw")
      once("in", "a file to open is given twice");
    if (pending == "--setup-filew" || pending == "--setup-filerw") once("out", "option --setup-filew is given twice");
    else if (pending != "--setup-file" && pending != "--setup-filer" && IsValueOption(pending))
      once(pending, "option " + pending + " is given twice");
    // An empty password may be meant; an empty name or address is not.
    if (a.empty() && pending != "--ssh-pw" && IsValueOption(pending)) noValue(pending);
    if (pending == "--ssh-user") Fssh_user = a;
    else if (pending == "--ssh-pw") {
      Fssh_pw = a;
      Fssh_pwGiven = true;
    } else if (pending == "--ssh-ip") Fssh_ip = a;
    else if (pending == "--setup-form") Fsetup_form = a;
    else if (pending == "--setup-file" || pending == "--setup-filer") Fsetup_file = a;
    else if (pending == "--setup-filew") Fsetup_filew = a;
    else if (pending == "--setup-filerw") Fsetup_file = Fsetup_filew = a;
    else if (pending == "--root-path") Froot_path = a;
    else if (pending == "--log-file") Flog_file = a;
    else if (pending == "--uri") Furi.Seturi(a);
    pending.clear();
  }
  if (!pending.empty() && IsValueOption(pending)) noValue(pending);
  if (!Furi.uri().empty() && Furi.schemename() == URIScheme) {
    if (!Furi.user().empty()) Fssh_user = Furi.user();
    if (!Furi.password().empty()) {
      Fssh_pw = Furi.password();
      Fssh_pwGiven = true;
    }
    if (!Furi.hostname().empty()) Fssh_ip = Furi.hostname();
    std::string form = Furi.ParamValue("setup-form");
    if (!form.empty()) Fsetup_form = form;
  }
}

void TZXT_CLIparams::ApplyDefaultPassword(const std::string& pw) {
  if (!Fssh_pwGiven) Fssh_pw = pw;
}

std::string TZXT_CLIparams::MaskedCommandLine() const {
  std::string line;
  std::string pending;
  for (const std::string& a : FArgs) {
    std::string shown = a;
    // The value after "--ssh-pw" is hidden whatever it starts with.
    if (a.rfind("--", 0) == 0 && !(pending == "--ssh-pw" && !IsFlag(a) && !IsValueOption(a) && a != "--help")) {
      pending = IsFlag(a) ? std::string() : a;
    } else {
      if (pending == "--ssh-pw") {
        shown.assign(1, '*');
      } else if (pending == "--uri") {
        TZXT_URIScheme u;
        u.Seturi(a);
        shown = u.MaskedUri();
      }
      pending.clear();
    }
    if (!line.empty()) line += ' ';
    line += QuoteForLog(shown);
  }
  // The common masking also catches what the option walk cannot see.
  return TrimRight(MaskPasswordArgs(line));
}

}  // namespace gw
