#include <gtest/gtest.h>

#include "setup_cliParams.h"
#include "test_fixture_dir.h"

namespace gw {
namespace {

using test::ScratchDir;

struct Expect {
  std::string ssh_ip, ssh_user, ssh_pw, setup_form, setup_file, setup_filew, root_path, log_file = "zxt.log";
  bool read_ssh = false, write_ssh = false, exit_on_finish = false, exit_on_error = false, dev = false,
       unlimited = false, no_groups = false, regenerate = false;
};

void Check(const TZXT_CLIparams& c, const Expect& e, const std::string& what) {
  EXPECT_EQ(c.ssh_ip(), e.ssh_ip) << what;
  EXPECT_EQ(c.ssh_user(), e.ssh_user) << what;
  EXPECT_EQ(c.ssh_pw(), e.ssh_pw) << what;
  EXPECT_EQ(c.setup_form(), e.setup_form) << what;
  EXPECT_EQ(c.setup_file(), e.setup_file) << what;
  EXPECT_EQ(c.setup_filer(), e.setup_file) << what;
  EXPECT_EQ(c.setup_filew(), e.setup_filew) << what;
  EXPECT_EQ(c.root_path(), e.root_path) << what;
  EXPECT_EQ(c.log_file(), e.log_file) << what;
  EXPECT_EQ(c.read_ssh(), e.read_ssh) << what;
  EXPECT_EQ(c.write_ssh(), e.write_ssh) << what;
  EXPECT_EQ(c.exit_on_finish(), e.exit_on_finish) << what;
  EXPECT_EQ(c.exit_on_error(), e.exit_on_error) << what;
  EXPECT_EQ(c.dev(), e.dev) << what;
  EXPECT_EQ(c.unlimited(), e.unlimited) << what;
  EXPECT_EQ(c.no_groups(), e.no_groups) << what;
  EXPECT_EQ(c.regenerateAll(), e.regenerate) << what;
}

TEST(CommandLine, EdgeCases) {
  ScratchDir dir("cli");
  const std::string x = dir.write("x.csv", "x");
  const std::string y = dir.write("y.csv", "y");
  struct Case {
    std::vector<std::string> args;
    Expect e;
  };
  auto E = [](auto f) {
    Expect e;
    f(e);
    return e;
  };
  const Case cases[] = {
      {{}, Expect{}},
      {{"--ssh-ip", "10.0.0.5", "--read-ssh", "--exit"}, E([](Expect& e) {
         e.ssh_ip = "10.0.0.5";
         e.read_ssh = e.exit_on_finish = true;
       })},
      // A value option followed by another option gets no value.
      {{"--ssh-pw", "--dev"}, E([](Expect& e) { e.dev = true; })},
      // A flag never takes a value; the next argument is bare and not a file.
      {{"--dev", "value"}, E([](Expect& e) { e.dev = true; })},
      // An unknown option consumes its value, even an existing file.
      {{"--verbose", x}, Expect{}},
      {{x, y}, E([&](Expect& e) { e.setup_file = x; })},
      {{dir.file("missing.csv"), y}, E([&](Expect& e) { e.setup_file = y; })},
      // A given setup file is not replaced by a bare one.
      {{"--setup-file", "given.csv", x}, E([](Expect& e) { e.setup_file = "given.csv"; })},
      {{x, "--setup-file", "later.csv"}, E([](Expect& e) { e.setup_file = "later.csv"; })},
      {{"--setup-filerw", "rw.bin"}, E([](Expect& e) { e.setup_file = e.setup_filew = "rw.bin"; })},
      {{"--setup-filer", "r.csv", "--setup-filew", "w.xml"}, E([](Expect& e) {
         e.setup_file = "r.csv";
         e.setup_filew = "w.xml";
       })},
      // The last of a repeated option wins.
      {{"--ssh-user", "a", "--ssh-user", "b"}, E([](Expect& e) { e.ssh_user = "b"; })},
      {{"--write-ssh", "--exit-on-error", "--unlimited", "--no-groups", "--regenerate"}, E([](Expect& e) {
         e.write_ssh = e.exit_on_error = e.unlimited = e.no_groups = e.regenerate = true;
       })},
      {{"--root-path", "/mnt/root", "--log-file", "my.log", "--setup-form", "VU6-e0112-L1XX-C0", "--ssh-pw", "s3"},
       E([](Expect& e) {
         e.root_path = "/mnt/root";
         e.log_file = "my.log";
         e.setup_form = "VU6-e0112-L1XX-C0";
         e.ssh_pw = "s3";
       })},
      // Comparisons are exact.
      {{"--DEV", "--Exit"}, Expect{}},
      {{"--uri", "rurirurad://10.0.0.7:22/etc?setup-form=VU6-e0112-L1XX-C0&x=1#top"}, E([](Expect& e) {
         e.ssh_ip = "10.0.0.7";
         e.setup_form = "VU6-e0112-L1XX-C0";
       })},
      {{"--ssh-user", "u0", "--ssh-pw", "p0", "--uri", "rurirurad://admin:pa ss@host.lan?SETUP-FORM=HLK-CL-S4-N"},
       E([](Expect& e) {
         e.ssh_user = "admin";
         e.ssh_pw = "pa ss";
         e.ssh_ip = "host.lan";
         e.setup_form = "HLK-CL-S4-N";
       })},
      // User without password keeps the password; empty parts change nothing.
      {{"--ssh-pw", "p0", "--ssh-ip", "1.2.3.4", "--uri", "rurirurad://admin@?setup-form="}, E([](Expect& e) {
         e.ssh_user = "admin";
         e.ssh_pw = "p0";
         e.ssh_ip = "1.2.3.4";
       })},
      {{"--uri", "abc:10.0.0.7"}, Expect{}},
      {{"--uri", "Rurirurad://10.0.0.7"}, Expect{}},
  };
  for (const auto& c : cases) {
    std::string what;
    for (const auto& a : c.args) what += a + " ";
    Check(TZXT_CLIparams(c.args), c.e, what);
  }
}

TEST(CommandLine, ProblemsNameWhatNoOptionTakes) {
  ScratchDir dir("cli-problems");
  const std::string x = dir.write("x.csv", "x");
  const std::string y = dir.write("y.csv", "y");
  using P = std::vector<std::string>;
  const std::pair<std::vector<std::string>, P> cases[] = {
      {{"--setup-form", "QB5", "--setup-filew", "a.csv", "--exit"}, {}},
      {{x, "--exit"}, {}},
      {{"--ssh-pw", ""}, {}},  // an empty password may be meant
      {{"--setup-filew-typo", "x.csv"}, {"unknown option \"--setup-filew-typo\""}},
      {{"--setup-filew", "--exit"}, {"option --setup-filew needs a value"}},
      {{"--exit", "--setup-filew"}, {"option --setup-filew needs a value"}},
      {{"--setup-filew", ""}, {"option --setup-filew needs a value"}},
      {{"--ssh-pw=secret", "--dev"}, {"unknown option \"--ssh-pw\""}},  // the value stays unsaid
      {{"--ssh-pw", "--dev"}, {"option --ssh-pw needs a value"}},
      {{"--DEV"}, {"unknown option \"--DEV\""}},
      {{dir.file("missing.csv")}, {"argument \"" + dir.file("missing.csv") + "\" is no option and no existing file"}},
      {{x, y}, {"argument \"" + y + "\" is no option, and a file to open is given"}},
      {{"--dev", "value"}, {"argument \"value\" is no option and no existing file"}},
      {{"--ssh-pw", "--S3cret", "--dev"}, {}},  // a password may start with "--"
      {{"--setup-filew", "a.csv", "--setup-filew", "b.csv"}, {"option --setup-filew is given twice"}},
      {{"--setup-form", "QB5", "--setup-form", "VU6"}, {"option --setup-form is given twice"}},
      {{"--ssh-user", "a", "--ssh-user", "a", "--ssh-user", "b"}, {"option --ssh-user is given twice"}},
      {{x, "--setup-file", y}, {"a file to open is given twice"}},
      {{"--setup-filer", x, "--setup-filerw", y}, {"a file to open is given twice"}},
      {{"--setup-filerw", x, "--setup-filew", y}, {"option --setup-filew is given twice"}},
      {{"--help"}, {}},
  };
  for (const auto& [args, problems] : cases) {
    std::string what;
    for (const auto& a : args) what += a + " ";
    EXPECT_EQ(TZXT_CLIparams(args).Problems(), problems) << what;
  }
}

TEST(CommandLine, APasswordStartingWithDashesIsTakenAndHidden) {
  const TZXT_CLIparams c(std::vector<std::string>{"--ssh-pw", "--S3cret", "--exit"});
  EXPECT_EQ(c.ssh_pw(), "--S3cret");
  EXPECT_TRUE(c.exit_on_finish());
  EXPECT_EQ(c.MaskedCommandLine(), "--ssh-pw * --exit");
  EXPECT_TRUE(TZXT_CLIparams(std::vector<std::string>{"--help"}).help());
}

TEST(CommandLine, PasswordSourceDecidesDefault) {
  TZXT_CLIparams none(std::vector<std::string>{"--dev"});
  none.ApplyDefaultPassword("factory");
  EXPECT_EQ(none.ssh_pw(), "factory");
  TZXT_CLIparams given(std::vector<std::string>{"--ssh-pw", "mine"});
  given.ApplyDefaultPassword("factory");
  EXPECT_EQ(given.ssh_pw(), "mine");
  TZXT_CLIparams fromUri(std::vector<std::string>{"--uri", "rurirurad://u:fromuri@h"});
  fromUri.ApplyDefaultPassword("factory");
  EXPECT_EQ(fromUri.ssh_pw(), "fromuri");
}

TEST(CommandLine, MaskedCommandLineHidesPasswords) {
  TZXT_CLIparams c(std::vector<std::string>{"--ssh-pw", "Secret1", "--ssh-user", "kalvex", "--uri",
                                            "rurirurad://admin:Hidden2@10.0.0.7:22/x?setup-form=VU6", "--dev",
                                            "--ssh-pw", "two words"});
  std::string line = c.MaskedCommandLine();
  EXPECT_EQ(line.find("Secret1"), std::string::npos) << line;
  EXPECT_EQ(line.find("Hidden2"), std::string::npos) << line;
  EXPECT_EQ(line.find("two words"), std::string::npos) << line;
  EXPECT_EQ(line,
            "--ssh-pw * --ssh-user kalvex --uri rurirurad://admin:*@10.0.0.7:22/x?setup-form=VU6 --dev --ssh-pw *");
}

TEST(CommandLine, MaskedCommandLineHidesEveryFormOfPassword) {
  struct Case {
    std::vector<std::string> args;
    const char* line;
  };
  const Case cases[] = {
      {{"--uri=rurirurad://u:secret@h"}, "--uri=rurirurad://u:*@h"},  // the "=" form is no option, still hidden
      {{"--ssh-pw=secret", "--dev"}, "--ssh-pw * --dev"},
      {{"--uri", "rurirurad://u:se/cret@h"}, "--uri rurirurad://u:*@h"},
      {{"--uri", "rurirurad://u:se cret@h"}, "--uri rurirurad://u:*@h"},
      {{"--uri", "http://u:p@secret@host/"}, "--uri http://u:*@host/"},
  };
  for (const auto& c : cases) {
    TZXT_CLIparams p(c.args);
    const std::string line = p.MaskedCommandLine();
    EXPECT_EQ(line, c.line) << c.args[0];
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    EXPECT_EQ(line.find("cret"), std::string::npos) << line;
  }
}

// Whatever the parser takes for the password is hidden, also where the text before the
// first colon is no scheme a URI may have.
TEST(UriScheme, MaskedUriHidesThePasswordItParsed) {
  struct Case {
    const char* uri;
    const char* password;
    const char* masked;
  };
  const Case cases[] = {
      {"rurirurad://u:secret@h", "secret", "rurirurad://u:*@h"},
      {"rurirurad:u:secret@h", "secret", "rurirurad:u:*@h"},
      {"~~:u:secret@h", "secret", "~~:u:*@h"},
      {"12:u:secret@h:22/x", "secret", "12:u:*@h:22/x"},
      {"-:u:secret@h", "secret", "-:u:*@h"},
      // The "//" the parser drops stands before the user, or within the password.
      {":<d://puh:@", "puh:", ":<d://*@"},
      {"a:b://c:secret@h", "c:secret", "a:b:*@h"},
      {"s:u:pa://ss@h", "pa:ss", "s:u:*@h"},
  };
  for (const Case& c : cases) {
    TZXT_URIScheme u;
    u.Seturi(c.uri);
    ASSERT_EQ(u.password(), c.password) << c.uri;
    EXPECT_EQ(u.MaskedUri(), c.masked) << c.uri;
  }
}

struct UriCase {
  const char* uri;
  const char *scheme, *hier, *authority, *userinfo, *user, *password, *host, *port, *path, *query, *fragment;
  std::vector<std::string> params;
};

TEST(UriScheme, Parts) {
  const UriCase cases[] = {
      {"rurirurad://10.0.0.7:22/etc?setup-form=VU6-e0112-L1XX-C0&x=1#top", "rurirurad", "10.0.0.7:22/etc",
       "10.0.0.7:22", "", "", "", "10.0.0.7", "22", "/etc", "setup-form=VU6-e0112-L1XX-C0&x=1", "top",
       {"setup-form=VU6-e0112-L1XX-C0", "x=1"}},
      {"rurirurad://u:p:w@h:1/a/b", "rurirurad", "u:p:w@h:1/a/b", "u:p:w@h:1", "u:p:w", "u", "p:w", "h", "1", "/a/b",
       "", "", {}},
      {"rurirurad://a@b@c", "rurirurad", "a@b@c", "a@b@c", "a", "a", "", "b@c", "", "", "", "", {}},
      {"abc:10.0.0.7", "abc", "10.0.0.7", "10.0.0.7", "", "", "", "10.0.0.7", "", "", "", "", {}},
      {"noscheme", "", "noscheme", "noscheme", "", "", "", "noscheme", "", "", "", "", {}},
      {"s://h#frag", "s", "h", "h", "", "", "", "h", "", "", "", "frag", {}},
      {"s://h?q=%20", "s", "h", "h", "", "", "", "h", "", "", "q=%20", "", {"q=%20"}},
      {"s:///root", "s", "/root", "", "", "", "", "", "", "/root", "", "", {}},
  };
  for (const auto& c : cases) {
    TZXT_URIScheme u;
    u.Seturi(c.uri);
    EXPECT_EQ(u.uri(), c.uri);
    EXPECT_EQ(u.schemename(), c.scheme) << c.uri;
    EXPECT_EQ(u.hierarchical(), c.hier) << c.uri;
    EXPECT_EQ(u.authority(), c.authority) << c.uri;
    EXPECT_EQ(u.userinfo(), c.userinfo) << c.uri;
    EXPECT_EQ(u.user(), c.user) << c.uri;
    EXPECT_EQ(u.password(), c.password) << c.uri;
    EXPECT_EQ(u.hostname(), c.host) << c.uri;
    EXPECT_EQ(u.port(), c.port) << c.uri;
    EXPECT_EQ(u.path(), c.path) << c.uri;
    EXPECT_EQ(u.query(), c.query) << c.uri;
    EXPECT_EQ(u.fragment(), c.fragment) << c.uri;
    EXPECT_EQ(u.params(), c.params) << c.uri;
  }
  TZXT_URIScheme u;
  u.Seturi("rurirurad://a:b@h?x=1");
  u.Seturi("");
  EXPECT_EQ(u.hostname(), "");
  EXPECT_TRUE(u.params().empty());
}

}  // namespace
}  // namespace gw
