#pragma once
// strongSwan's own programs reading the files the program writes: a charon of its own
// that swanctl loads swanctl.conf files into, and the starter that parses ipsec.conf and
// hands it to the charon it starts. Both run as root in network and mount namespaces of
// their own, so nothing reaches the machine's IPsec state or its network.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "gw_test_support.h"

namespace gw::test {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

inline const char* const kCharon = "/usr/lib/ipsec/charon";
inline const char* const kStarter = "/usr/lib/ipsec/starter";

inline Lines SplitLines(const std::string& text) {
  Lines l;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) l.push_back(line);
  return l;
}

inline std::string JoinLines(const Lines& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// One charon of its own: a private strongswan.conf, its socket, log and pid file in a
// temporary folder, and its own network namespace (no IKE port on the machine's network)
// and mount namespace (its pid file, fixed at /var/run, lands in the temporary folder).
class PrivateCharon {
 public:
  // extraPlugins join the plugins charon loads; extraSettings go into its "charon" section.
  explicit PrivateCharon(const std::string& extraPlugins = "", const std::string& extraSettings = "") {
    char tmpl[] = "/tmp/gw_charon_XXXXXX";
    if (!mkdtemp(tmpl)) return;
    dir_ = tmpl;
    fs::create_directories(dir_ / "run");
    conf_ = (dir_ / "strongswan.conf").string();
    std::ofstream(conf_) << "charon {\n"
                            "  load = random nonce aes sha1 sha2 md5 hmac pem pkcs1 pubkey x509 gmp kdf "
                            "kernel-netlink socket-default vici " << extraPlugins << "\n"
                            "  install_routes = no\n" << extraSettings << "\n"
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
        return "charon ended at start (status " + std::to_string(status) + "): " + ReadFile(log) +
               ReadFile(dir_ / "charon.log");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "charon opened no socket within 5 s: " + ReadFile(dir_ / "charon.log");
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
  std::string Log() const { return ReadFile(dir_ / "charon.log"); }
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
  std::string raw;  // swanctl --list-conns --raw: every setting charon holds
};

// Loads a file with swanctl --load-all (dropping what an earlier file loaded) and lists
// what charon then holds.
inline Loaded LoadIntoCharon(const PrivateCharon& charon, const std::string& name, const std::string& text) {
  const std::string file = (charon.dir() / name).string();
  std::ofstream(file, std::ios::binary) << text;
  Loaded r;
  const test::TToolRun run = RunTool({"swanctl", "--load-all", "--clear", "--noprompt", "--file", file}, true);
  r.exitCode = run.exitCode;
  for (const std::string& line : SplitLines(run.output)) {
    // Missing credential folders beside the file are no concern here.
    if (line.find("opening directory") != std::string::npos) continue;
    // What goes away depends on the file loaded before.
    r.loaded.push_back(std::regex_replace(line, std::regex(", [0-9]+ unloaded$"), ""));
  }
  r.conns = RunTool({"swanctl", "--list-conns"}, true).output;
  r.pools = RunTool({"swanctl", "--list-pools"}, true).output;
  r.raw = RunTool({"swanctl", "--list-conns", "--raw"}, true).output;
  return r;
}

inline bool Has(const Lines& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.find(text) != std::string::npos; });
}

// A test with a charon of its own running, and swanctl reading its settings.
class SwanctlLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0)
      GTEST_SKIP() << "charon needs root to run in a network namespace of its own and to manage IPsec state";
    ASSERT_TRUE(fs::exists(kCharon)) << kCharon << " is missing (scripts/deps installs strongswan-charon)";
    ASSERT_TRUE(ToolOnPath("swanctl")) << "swanctl is missing (scripts/deps installs strongswan-swanctl)";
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

struct StarterRun {
  std::string report;     // the starter's "Loading ..." report, or what went wrong
  std::string charonLog;  // what the charon it started logged
};

// Runs the starter on an ipsec.conf, with ipsec.secrets beside it for charon's stroke
// plugin. The report lists every section and key the starter read (keys sorted), up to
// where it starts charon. The starter runs in network and mount namespaces of its own,
// its pid files and sockets in the folder; it is stopped (with its charon) once charon
// runs, or, with waitFor, once charon's log holds that text `count` times (10 s at most).
// With whileRunning, charon also listens for swanctl at a socket in the folder, and the
// function is handed its URI before charon is stopped.
inline StarterRun RunStarter(const fs::path& dir, const std::string& ipsecConf, const std::string& ipsecSecrets = "",
                             const std::string& waitFor = "", int count = 1,
                             const std::function<void(const std::string& uri)>& whileRunning = {}) {
  StarterRun result;
  fs::create_directories(dir / "run");
  const std::string conf = (dir / "strongswan.conf").string(), file = (dir / "ipsec.conf").string(),
                    runDir = (dir / "run").string(), secrets = (dir / "ipsec.secrets").string(),
                    log = (dir / "charon.log").string(), uri = "unix://" + (dir / "charon.vici").string();
  std::ofstream(conf) << "charon {\n  load = random nonce aes sha1 sha2 md5 hmac gmp xcbc kernel-netlink "
                         "socket-default stroke" << (whileRunning ? " vici" : "") << "\n"
                         "  install_routes = no\n"
                         "  filelog {\n    log {\n      path = " << log << "\n      default = 1\n      flush_line = yes\n    }\n  }\n"
                         "  syslog {\n  }\n"
                         "  plugins {\n    stroke {\n      secrets_file = " << secrets << "\n    }\n"
                         "    vici {\n      socket = " << uri << "\n    }\n  }\n"
                         "}\nstarter {\n  load_warning = no\n}\n";
  std::ofstream(file, std::ios::binary) << ipsecConf;
  std::ofstream(secrets, std::ios::binary) << ipsecSecrets;
  const std::string env = "STRONGSWAN_CONF=" + conf;
  char* const argv[] = {const_cast<char*>("starter"), const_cast<char*>("--nofork"), const_cast<char*>("--debug-all"),
                        const_cast<char*>("--conf"), const_cast<char*>(file.c_str()), nullptr};
  char* const envp[] = {const_cast<char*>(env.c_str()), nullptr};
  int out[2];
  if (pipe(out) != 0) return {"no pipe", ""};
  const pid_t pid = fork();
  if (pid < 0) return {"fork failed", ""};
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
  auto occurrences = [](const std::string& hay, const std::string& needle) {
    int n = 0;
    for (std::size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
    return n;
  };
  while (std::chrono::steady_clock::now() < deadline) {
    if (!stopped && text.find("charon (") != std::string::npos && text.find(" started after ") != std::string::npos &&
        (waitFor.empty() || occurrences(ReadFile(log), waitFor) >= count)) {
      if (whileRunning) whileRunning(uri);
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
  if (!stopped) kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) != pid; ++i) {
    if (i == 50) kill(pid, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  result.charonLog = ReadFile(log);
  const std::size_t from = text.find("Loading "), to = text.find("Attempting to start");
  if (from == std::string::npos) {
    result.report = "no report: " + text;
    return result;
  }
  result.report = text.substr(from, to == std::string::npos ? std::string::npos : to - from);
  return result;
}

inline std::string StarterReads(const fs::path& dir, const std::string& ipsecConf) {
  return RunStarter(dir, ipsecConf).report;
}

}  // namespace gw::test
