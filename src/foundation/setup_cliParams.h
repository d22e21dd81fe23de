#pragma once
// The program's command line and the URI of its own scheme "rurirurad", which carries
// the device login and the product code in one argument.
#include <string>
#include <string_view>
#include <vector>

namespace gw {

class TZXT_URIScheme {
 public:
  const std::string& uri() const { return Furi; }
  // Clears every part, stores the value and splits it when not empty.
  void Seturi(const std::string& value);

  const std::string& schemename() const { return Fschemename; }
  const std::string& hierarchical() const { return Fhierarchical; }
  const std::string& authority() const { return Fauthority; }
  const std::string& userinfo() const { return Fuserinfo; }
  const std::string& user() const { return Fuser; }
  const std::string& password() const { return Fpassword; }
  const std::string& hostname() const { return Fhostname; }
  const std::string& port() const { return Fport; }
  const std::string& path() const { return Fpath; }
  const std::string& query() const { return Fquery; }
  const std::string& fragment() const { return Ffragment; }
  // The query's name=value items.
  const std::vector<std::string>& params() const { return Fparams; }
  // The value of the first query item with that name (case-blind), empty when none.
  std::string ParamValue(std::string_view name) const;
  // The URI with the password of its user-info replaced by "*", for logs and dumps.
  std::string MaskedUri() const;

 private:
  std::string Furi, Fschemename, Fhierarchical, Fauthority, Fuserinfo, Fuser, Fpassword, Fhostname, Fport, Fpath,
      Fquery, Ffragment;
  std::vector<std::string> Fparams;
  std::size_t FpasswordAt = 0, FpasswordEnd = 0;  // in Furi
};

class TZXT_CLIparams {
 public:
  static constexpr const char* URIScheme = "rurirurad";

  // Defaults only; Parse reads arguments.
  TZXT_CLIparams() = default;
  // args are the program's arguments 1..N (without the program name).
  explicit TZXT_CLIparams(const std::vector<std::string>& args);
  void Parse(const std::vector<std::string>& args);

  const std::string& ssh_ip() const { return Fssh_ip; }
  const std::string& ssh_user() const { return Fssh_user; }
  const std::string& ssh_pw() const { return Fssh_pw; }
  const std::string& setup_form() const { return Fsetup_form; }
  const std::string& setup_file() const { return Fsetup_file; }
  const std::string& setup_filer() const { return Fsetup_file; }
  const std::string& setup_filew() const { return Fsetup_filew; }
  bool read_ssh() const { return Fread_ssh; }
  bool write_ssh() const { return Fwrite_ssh; }
  bool exit_on_finish() const { return Fexit_on_finish; }
  bool exit_on_error() const { return Fexit_on_error; }
  const std::string& log_file() const { return Flog_file; }
  const std::string& root_path() const { return Froot_path; }
  bool dev() const { return Fdev; }
  bool unlimited() const { return Funlimited; }
  bool no_groups() const { return Fno_groups; }
  bool regenerateAll() const { return FregenerateAll; }
  // "--help" was given.
  bool help() const { return Fhelp; }
  const TZXT_URIScheme& uri() const { return Furi; }

  void Setssh_ip(const std::string& v) { Fssh_ip = v; }
  void Setssh_user(const std::string& v) { Fssh_user = v; }
  void Setssh_pw(const std::string& v) { Fssh_pw = v; }
  void Setsetup_form(const std::string& v) { Fsetup_form = v; }
  void Setsetup_file(const std::string& v) { Fsetup_file = v; }
  void Setsetup_filew(const std::string& v) { Fsetup_filew = v; }

  // True when a password came from "--ssh-pw" or the URI; otherwise the settings may
  // supply the installation's default.
  bool ssh_pwGiven() const { return Fssh_pwGiven; }
  // Sets the password unless one was given on the command line.
  void ApplyDefaultPassword(const std::string& pw);

  // What the arguments hold that no option takes: an unknown option, an option without
  // its value (the next argument is an option, or none or an empty one follows), a bare
  // argument that names no configuration to open. Each names the argument; an option's
  // text after "=" is left out (it may be a password).
  const std::vector<std::string>& Problems() const { return FProblems; }

  // The arguments as one line for logs: the value after "--ssh-pw" and the password
  // of a URI are shown as "*".
  const std::vector<std::string>& Arguments() const { return FArgs; }
  std::string MaskedCommandLine() const;

 private:
  std::vector<std::string> FArgs;
  std::vector<std::string> FProblems;
  std::string Fssh_ip, Fssh_user, Fssh_pw, Fsetup_form, Fsetup_file, Fsetup_filew;
  std::string Flog_file = "zxt.log";
  std::string Froot_path;
  bool Fread_ssh = false, Fwrite_ssh = false, Fexit_on_finish = false, Fexit_on_error = false, Fdev = false,
       Funlimited = false, Fno_groups = false, FregenerateAll = false;
  bool Fssh_pwGiven = false;
  bool Fhelp = false;
  TZXT_URIScheme Furi;
};

}  // namespace gw
