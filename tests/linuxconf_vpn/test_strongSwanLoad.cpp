// swanctl.conf and ipsec.conf files as the program writes them, read by strongSwan itself:
// swanctl loads them into a running charon, the starter parses ipsec.conf. Every connection,
// pool and secret of a file strongSwan reads must still be there, unchanged, in the copy the
// program writes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "gw_test_support.h"
#include "setup_LinuxConf_strongSwanText.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const char* const kCharon = "/usr/lib/ipsec/charon";
const char* const kStarter = "/usr/lib/ipsec/starter";

Lines SplitLines(const std::string& text) {
  Lines l;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) l.push_back(line);
  return l;
}

std::string JoinLines(const Lines& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// One charon of its own: a private strongswan.conf, its socket, log and pid file in a
// temporary folder, and its own network namespace (no IKE port on the machine's network)
// and mount namespace (its pid file, fixed at /var/run, lands in the temporary folder).
class PrivateCharon {
 public:
  PrivateCharon() {
    char tmpl[] = "/tmp/gw_charon_XXXXXX";
    if (!mkdtemp(tmpl)) return;
    dir_ = tmpl;
    fs::create_directories(dir_ / "run");
    conf_ = (dir_ / "strongswan.conf").string();
    std::ofstream(conf_) << "charon {\n"
                            "  load = random nonce aes sha1 sha2 md5 hmac pem pkcs1 pubkey x509 gmp kdf "
                            "kernel-netlink socket-default vici\n"
                            "  install_routes = no\n"
                            "  filelog {\n"
                            "    log {\n"
                            "      path = " << (dir_ / "charon.log").string() << "\n"
                            "      default = 1\n"
                            "    }\n"
                            "  }\n"
                            "  syslog {\n"
                            "  }\n"
                            "  plugins {\n"
                            "    vici {\n"
                            "      socket = unix://" << Socket() << "\n"
                            "    }\n"
                            "  }\n"
                            "}\n"
                            "swanctl {\n"
                            "  load = pem pkcs1 x509 pubkey random nonce aes sha1 sha2 md5 hmac gmp\n"
                            "  socket = unix://" << Socket() << "\n"
                            "}\n";
  }

  ~PrivateCharon() {
    Stop();
    if (!dir_.empty()) {
      std::error_code ec;
      fs::remove_all(dir_, ec);
    }
  }

  // Empty on success, else what went wrong.
  std::string Start() {
    if (dir_.empty()) return "cannot make a temporary folder";
    const std::string runDir = (dir_ / "run").string(), log = (dir_ / "charon.out").string();
    const std::string env = "STRONGSWAN_CONF=" + conf_;
    char* const argv[] = {const_cast<char*>("charon"), nullptr};
    char* const envp[] = {const_cast<char*>(env.c_str()), nullptr};
    pid_ = fork();
    if (pid_ < 0) return "fork failed";
    if (pid_ == 0) {
      const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
      }
      if (unshare(CLONE_NEWNS | CLONE_NEWNET) != 0) _exit(120);
      if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(121);
      if (mount(runDir.c_str(), "/var/run", nullptr, MS_BIND, nullptr) != 0) _exit(122);
      execve(kCharon, argv, envp);
      _exit(123);
    }
    for (int i = 0; i < 250; ++i) {
      if (fs::exists(Socket())) return {};
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return "charon ended at start (status " + std::to_string(status) + "): " + test::ReadFile(log) +
               test::ReadFile(dir_ / "charon.log");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "charon opened no socket within 5 s: " + test::ReadFile(dir_ / "charon.log");
  }

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 150; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  const fs::path& dir() const { return dir_; }
  const std::string& conf() const { return conf_; }
  std::string Socket() const { return (dir_ / "charon.vici").string(); }

 private:
  fs::path dir_;
  std::string conf_;
  pid_t pid_ = -1;
};

// swanctl reads the private strongswan.conf while this is alive.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* v = std::getenv(name)) saved_ = v;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (saved_)
      setenv(name_, saved_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

struct Loaded {
  int exitCode = -1;
  Lines loaded;  // what swanctl says it loaded, and any error
  std::string conns, pools;
};

// Loads a file with swanctl --load-all (dropping what an earlier file loaded) and lists
// what charon then holds.
Loaded LoadIntoCharon(const PrivateCharon& charon, const std::string& name, const std::string& text) {
  const std::string file = (charon.dir() / name).string();
  std::ofstream(file, std::ios::binary) << text;
  Loaded r;
  const test::TToolRun run = test::RunTool({"swanctl", "--load-all", "--clear", "--noprompt", "--file", file}, true);
  r.exitCode = run.exitCode;
  for (const std::string& line : SplitLines(run.output)) {
    // Missing credential folders beside the file are no concern here.
    if (line.find("opening directory") != std::string::npos) continue;
    // What goes away depends on the file loaded before.
    r.loaded.push_back(std::regex_replace(line, std::regex(", [0-9]+ unloaded$"), ""));
  }
  r.conns = test::RunTool({"swanctl", "--list-conns"}, true).output;
  r.pools = test::RunTool({"swanctl", "--list-pools"}, true).output;
  return r;
}

bool Has(const Lines& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.find(text) != std::string::npos; });
}

class SwanctlLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0)
      GTEST_SKIP() << "charon needs root to run in a network namespace of its own and to manage IPsec state";
    ASSERT_TRUE(fs::exists(kCharon)) << kCharon << " is missing (scripts/deps installs strongswan-charon)";
    ASSERT_TRUE(test::ToolOnPath("swanctl")) << "swanctl is missing (scripts/deps installs strongswan-swanctl)";
    const std::string error = charon_.Start();
    ASSERT_EQ(error, "");
    env_ = std::make_unique<ScopedEnv>("STRONGSWAN_CONF", charon_.conf());
  }
  void TearDown() override {
    env_.reset();
    charon_.Stop();
  }

  PrivateCharon charon_;
  std::unique_ptr<ScopedEnv> env_;
};

// A minimal connection charon takes, for the layouts around it.
constexpr const char* kPeer =
    "remote_addrs = 192.0.2.1\n"
    "local {\n auth = psk\n}\n"
    "remote {\n auth = psk\n}\n"
    "children {\n net {\n local_ts = 10.0.0.0/24\n }\n}\n";

TEST_F(SwanctlLoad, WrittenCopiesOfValidLayoutsLoadTheSame) {
  const std::string peer = kPeer;
  struct Case {
    const char* what;
    std::string text;
    int connections;
    Lines secrets;
  } cases[] = {
      {"a comment after a closing brace",
       "connections {\n  office {\n    remote_addrs = 192.0.2.1\n    local {\n      auth = psk\n    } # local\n"
       "    remote {\n      auth = psk\n      id = peer.example.org\n    }\n"
       "    children { net { local_ts = 10.0.0.0/24 } }\n  } # office\n} # connections\n"
       "secrets {\n  ike-office {\n    secret = abc\n  }\n}\n",
       1,
       {"ike-office"}},
      {"a comment after an opening brace",
       "connections { # all of them\n  office { # the office\n" + peer + "  }\n}\n"
       "secrets { # keys\n  ike-office {\n    secret = abc\n  }\n}\n",
       1,
       {"ike-office"}},
      {"two braces closed on one line",
       "connections {\n  office {\n" + peer + "    local {\n      auth = psk\n    }\n    version = 2\n  }}\n"
       "pools {\n  office_pool {\n    addrs = 10.3.0.0/24\n  }\n}\n",
       1,
       {}},
      {"a key after the opening brace",
       "connections {\n  office { version = 2\n    remote_addrs = 192.0.2.1\n    local { auth = psk\n      id = gw\n"
       "    }\n    remote { auth = psk }\n    children { net { local_ts = 10.0.0.0/24 } }\n  }\n}\n"
       "secrets { ike-office { secret = abc } }\n",
       1,
       {"ike-office"}},
      {"the brace on a line of its own",
       "connections\n{\n  office\n  {\n" + peer + "  }\n  home\n  {\n" + peer + "  }\n}\nsecrets\n{\n"
       "  ike-office\n  {\n    secret = abc\n  }\n}\n",
       2,
       {"ike-office"}},
      {"two sections opened on one line",
       "connections { office {\n" + peer + "}\n  home { version = 1\n" + peer + "  }\n}\n"
       "secrets { ike-office {\n    secret = abc\n  }\n}\n",
       2,
       {"ike-office"}},
      {"a trailing comment after a value",
       "connections {\n  office {\n    remote_addrs = 192.0.2.1 # peer\n    local {\n      auth = psk # ours\n"
       "    }\n    remote {\n      auth = psk\n    }\n  }\n}\n",
       1,
       {}},
      {"a quoted value with a hash and a comma",
       "connections {\n  office {\n" + peer + "    remote {\n      id = \"O=ACME #7, CN=gw\"\n    }\n  }\n}\n",
       1,
       {}},
      {"a quoted value with a brace",
       "connections {\n  office {\n" + peer + "  }\n}\nsecrets {\n  ike-office {\n    secret = \"x}\"\n"
       "    id = \"{peer}\"\n  }\n}\n",
       1,
       {"ike-office"}},
      {"a quoted value over two lines",
       "connections {\n  office {\n" + peer + "  }\n}\nsecrets {\n  ike-office {\n    secret = \"first line\n"
       "second line \\\"quoted\\\"\"\n  }\n  ike-home {\n    secret = \"  blanks  \"\n  }\n}\n",
       1,
       {"ike-office", "ike-home"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string base = "case" + std::to_string(++n);
    const Loaded original = LoadIntoCharon(charon_, base + "_in.conf", c.text);
    // The layout itself is one strongSwan reads.
    ASSERT_EQ(original.exitCode, 0) << c.what << "\n" << JoinLines(original.loaded);
    ASSERT_TRUE(Has(original.loaded, "successfully loaded " + std::to_string(c.connections) + " connections"))
        << c.what << "\n" << JoinLines(original.loaded);
    for (const auto& s : c.secrets)
      ASSERT_TRUE(Has(original.loaded, "loaded ike secret '" + s + "'")) << c.what << "\n" << JoinLines(original.loaded);

    TVICIFormat f;
    f.SetStrings(SplitLines(c.text));
    Lines written;
    f.GetStrings(written);
    const Loaded copy = LoadIntoCharon(charon_, base + "_out.conf", JoinLines(written));
    EXPECT_EQ(copy.exitCode, 0) << c.what << "\n" << JoinLines(written) << JoinLines(copy.loaded);
    EXPECT_EQ(copy.loaded, original.loaded) << c.what << "\n" << JoinLines(written);
    EXPECT_EQ(copy.conns, original.conns) << c.what << "\n" << JoinLines(written);
    EXPECT_EQ(copy.pools, original.pools) << c.what << "\n" << JoinLines(written);
  }
}

// Values the program sets hold characters the grammar gives a meaning to; charon still gets
// them whole, and the rest of the file (secrets included) loads.
TEST_F(SwanctlLoad, ProgramValuesWithSpecialCharactersLoad) {
  TVICIFormat f;
  f.SetStrings(SplitLines(std::string("connections {\n  con0 {\n") + kPeer + "  }\n}\n"));
  f.SetKVP("connections.con0.remote.id", "O=ACME #7, CN=gw");
  f.SetKVP("connections.con0.local.id", "say \"hi\" {x}");
  f.SetKVP("secrets.ike-0.secret", EncodeSecret("J\xC3\xBCrgen #1 {}"));
  f.SetKVP("secrets.ike-1.secret", "first\nsecond");
  f.SetKVP("secrets.ike-1.id-0", "%any");
  Lines written;
  f.GetStrings(written);
  const Loaded r = LoadIntoCharon(charon_, "program.conf", JoinLines(written));
  EXPECT_EQ(r.exitCode, 0) << JoinLines(written) << JoinLines(r.loaded);
  EXPECT_TRUE(Has(r.loaded, "successfully loaded 1 connections")) << JoinLines(r.loaded);
  EXPECT_TRUE(Has(r.loaded, "loaded ike secret 'ike-0'")) << JoinLines(r.loaded);
  EXPECT_TRUE(Has(r.loaded, "loaded ike secret 'ike-1'")) << JoinLines(r.loaded);
  EXPECT_NE(r.conns.find("id: O=ACME #7, CN=gw"), std::string::npos) << r.conns;
  EXPECT_NE(r.conns.find("id: say \"hi\" {x}"), std::string::npos) << r.conns;
}

// What the starter reads from an ipsec.conf: its "Loading ..." report of every section and
// key (keys sorted), up to where it starts charon. The starter runs in network and mount
// namespaces of its own, its pid files and sockets in the folder, and is stopped (with the
// charon it started) once it has reported.
std::string StarterReads(const fs::path& dir, const std::string& ipsecConf) {
  fs::create_directories(dir / "run");
  const std::string conf = (dir / "strongswan.conf").string(), file = (dir / "ipsec.conf").string(),
                    runDir = (dir / "run").string();
  std::ofstream(conf) << "charon {\n  load = random nonce aes sha1 sha2 hmac kernel-netlink socket-default stroke\n"
                         "  install_routes = no\n}\nstarter {\n  load_warning = no\n}\n";
  std::ofstream(file, std::ios::binary) << ipsecConf;
  const std::string env = "STRONGSWAN_CONF=" + conf;
  char* const argv[] = {const_cast<char*>("starter"), const_cast<char*>("--nofork"), const_cast<char*>("--debug-all"),
                        const_cast<char*>("--conf"), const_cast<char*>(file.c_str()), nullptr};
  char* const envp[] = {const_cast<char*>(env.c_str()), nullptr};
  int out[2];
  if (pipe(out) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    close(out[0]);
    dup2(out[1], 1);
    dup2(out[1], 2);
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, 0);
    if (unshare(CLONE_NEWNS | CLONE_NEWNET) != 0) _exit(120);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(121);
    if (mount(runDir.c_str(), "/var/run", nullptr, MS_BIND, nullptr) != 0) _exit(122);
    execve(kStarter, argv, envp);
    _exit(123);
  }
  close(out[1]);
  std::string text;
  bool stopped = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (!stopped && text.find("charon (") != std::string::npos && text.find(" started after ") != std::string::npos) {
      kill(pid, SIGTERM);  // the starter stops its charon and ends
      stopped = true;
    }
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    const ssize_t k = read(out[0], buf, sizeof buf);
    if (k <= 0) break;
    text.append(buf, static_cast<std::size_t>(k));
  }
  close(out[0]);
  int status = 0;
  for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) != pid; ++i) {
    if (i == 50) kill(pid, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const std::size_t from = text.find("Loading "), to = text.find("Attempting to start");
  if (from == std::string::npos) return "no report: " + text;
  return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

TEST(StarterLoad, WrittenIpsecConfReadsTheSame) {
  if (geteuid() != 0)
    GTEST_SKIP() << "the starter needs root to run charon in a network namespace of its own";
  ASSERT_TRUE(fs::exists(kStarter)) << kStarter << " is missing (scripts/deps installs strongswan-charon)";
  char tmpl[] = "/tmp/gw_starter_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  const std::string original =
      "# ipsec.conf of a field device\n"
      "config setup\n"
      "\tcharondebug=\"ike 1, knl 1\"   # logging\n"
      "conn %default\n"
      "\tkeyexchange=ikev2\n"
      "conn office # the main office\n"
      "\tleft=%defaultroute  # our side\n"
      "\tright=192.0.2.1\n"
      "\trightid=\"O=ACME #7, CN=gw\"\n"
      "\tleftid=\"back\\\\slash \\\"quoted\\\"\\ttab\\\n"
      "continued\"\n"
      "\tleftsubnet=10.0.0.0/24#comment\n"
      "\trightsubnet=10.1.0.0/24,   10.2.0.0/24\n"
      "\tesp=aes256-sha256\n"
      "\tauto=add\n";
  TStrokeFormat f;
  f.SetStrings(SplitLines(original));
  f.SetKVP("conn con0.right", "198.51.100.1");
  f.SetKVP("conn con0.rightid", "C=EE, O=Vanko #2 {lab}, CN=peer");
  f.SetKVP("conn con0.leftid", "@gw");
  f.SetKVP("conn con0.auto", "add");
  Lines written;
  f.GetStrings(written);

  const std::string fromUser = StarterReads(dir / "user", original + "conn con0\n\tright=198.51.100.1\n"
                                                                      "\trightid=\"C=EE, O=Vanko #2 {lab}, CN=peer\"\n"
                                                                      "\tleftid=@gw\n\tauto=add\n");
  const std::string fromCopy = StarterReads(dir / "copy", JoinLines(written));
  std::error_code ec;
  fs::remove_all(dir, ec);
  EXPECT_EQ(fromUser.find("parsing error"), std::string::npos) << fromUser;
  EXPECT_NE(fromUser.find("rightid=O=ACME #7, CN=gw"), std::string::npos) << fromUser;
  EXPECT_NE(fromUser.find("leftid=back\\slash \"quoted\"\ttabcontinued"), std::string::npos) << fromUser;
  EXPECT_EQ(fromCopy, fromUser) << JoinLines(written);
}

}  // namespace
}  // namespace gw
