// The generated L2TP and WireGuard files against the programs that read them on the
// device: xl2tpd, pppd, the shell (dash, shellcheck), wg-quick and wg.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <regex>

#include <algorithm>
#include <chrono>
#include <thread>

#include "gw_test_support.h"
#include "gw_text.h"
#include "l2tp_fixture.h"
#include "setup_LinuxConf_L2TP.h"
#include "setup_LinuxConf_WG.h"
#include "wg_keys.h"

namespace gw {
namespace {

using Lines = std::vector<std::string>;
using namespace test;

// Runs the tool with the text as its standard input.
TToolRun RunWithInput(const std::vector<std::string>& argv, const std::string& input, const TempFolder& tmp) {
  // RunTool takes its input as a path, so the text goes through a file. The name is fixed: a
  // second call with the same folder overwrites the first one's input.
  const std::string in = tmp.path("stdin.txt");
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the tool opens it.
  std::ofstream(in, std::ios::binary) << input;
  return RunTool(argv, true, in);
}

// Starts a daemon in the foreground and stops it after a second. runningAfter tells
// whether it was still running then (it did not give up on its configuration).
struct TDaemonRun {
  // Stays false when the spawn itself fails. runningAfter is false then too, so the tests assert
  // this one first.
  bool started = false;
  bool runningAfter = false;
  std::string output;
};

// Polls the child instead of sleeping through the second, so a daemon that gives up early ends the
// wait and its output is still returned.
TDaemonRun RunForASecond(const std::vector<std::string>& argv, const TempFolder& tmp) {
  TDaemonRun run;
  const std::string log = tmp.path("daemon.log");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The child carries these out in the order they were added: output must be opened as 1 before 2
  // is made a copy of it, or the error output would go to the old descriptor.
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  std::vector<char*> args;
  // posix_spawnp wants an array of char* closed by a null pointer. The pointers borrow from argv,
  // which outlives the call.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // posix_spawnp returns the error number itself and leaves no child to wait for.
  if (rc != 0) return run;
  run.started = true;
  int status = 0;
  pid_t done = 0;
  // Ten rounds of 100 ms. With WNOHANG waitpid gives 0 while the child still runs, and its pid
  // once it has ended, which also reaps it.
  for (int i = 0; i < 10 && done == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    done = waitpid(pid, &status, WNOHANG);
  }
  run.runningAfter = done == 0;
  // A child that ended is already reaped and its number may belong to another process, so the
  // signal goes out only while done is 0. unshare without a fork option becomes the program it
  // runs, so the signal reaches the daemon itself.
  if (done == 0) {
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
  }
  // Read after the wait, when the process has written its last line.
  run.output = ReadFile(log);
  return run;
}

bool CanUseOwnNetworkNamespace() {
  const TToolRun r = RunTool({"unshare", "-n", "true"});
  return r.started && r.exitCode == 0;
}

// Gives back the path even when the save failed: an ASSERT cannot stand in a function that returns
// a value, so the failure is only recorded and the caller goes on.
std::string Save(TLinuxConfFile* f, const TempFolder& tmp, const std::string& name) {
  const std::string path = tmp.path(name);
  EXPECT_TRUE(f->SaveAsLinuxFile(path)) << name;
  return path;
}

// Two tunnels over IPsec and a server with users, the firewall generated with logging.
struct TFullL2TP {
  // Declared before m, which is given its address: members are built in this order and destroyed
  // in reverse, so the parent outlives m.
  FakeVPNParent parent;
  TLinuxConf_L2TP m{nullptr, &parent};
  TFullL2TP() {
    parent.mode = lcm_FullAutomatic;
    parent.logging = true;
    parent.ssh = {"eth0", "pppX(alice)"};
    parent.ports = "pppX(alice);5;0.0.0.0;2404;IEC104;\npppX(alice);5;0.0.0.0;502;ModBus;\n";
    m.lns().enabled = true;
    m.lns().localIP = "10.8.0.1";
    m.lns().remoteIPRange = "10.8.0.10-10.8.0.20";
    m.lns().chap_entries = {"alice * \"alice pw\" 10.8.0.5", "bob * \"bob pw\" *", "carol * \"c\" 10.8.0.6"};
    m.lns().routes = {"10.8.0.5=192.168.5.0/24,192.168.6.0/24"};
    AddTunnel(m, 101, "192.0.2.1", "10.1.0.0/16,10.2.0.0/16", "gw1", "first secret");
    // Unlike the first tunnel, this one has a host name for its peer, no remote networks and a
    // remote user name of its own.
    AddTunnel(m, 102, "vpn.example.org", "", "gw1", "second secret")->SetRemoteHostUserName("office");
    m.Setipsec_enabled(true);
    // Comes last: the files are generated from the settings as they stand at this call.
    m.fromData();
  }
};

TEST(L2TPInterop, XL2TPDStartsWithTheGeneratedConfiguration) {
  if (!ToolOnPath("xl2tpd") && access("/usr/sbin/xl2tpd", X_OK) != 0)
    GTEST_SKIP() << "xl2tpd is not installed (scripts/deps installs it)";
  if (!CanUseOwnNetworkNamespace())
    GTEST_SKIP() << "cannot create a network namespace here (needs root), so xl2tpd would take the machine's port";
  TFullL2TP full;
  // The other extreme: one tunnel, no parent, no server settings and no IPsec asked for.
  TLinuxConf_L2TP plain;
  AddTunnel(plain, 105, "192.0.2.9");
  plain.fromData();
  for (TLinuxConf_L2TP* m : {&full.m, &plain}) {
    TempFolder tmp;
    const std::string conf = Save(m->file_xl2tpd_conf, tmp, "xl2tpd.conf");
    // -D keeps xl2tpd in the foreground so that the process waited for is the daemon. The pid file
    // and control pipe go to the temporary folder, away from those of an xl2tpd running on the
    // machine.
    const TDaemonRun run = RunForASecond({"unshare", "-n", "xl2tpd", "-D", "-c", conf, "-p", tmp.path("xl2tpd.pid"),
                                          "-C", tmp.path("l2tp-control")},
                                         tmp);
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(run.runningAfter) << run.output;
    EXPECT_EQ(run.output.find("parse_config"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Unable to load config"), std::string::npos) << run.output;
  }
}

// Our reader against xl2tpd's on one hand-written file: both take the same port.
TEST(L2TPInterop, HandWrittenConfigurationReadsAsXL2TPDReadsIt) {
  if (!ToolOnPath("xl2tpd") && access("/usr/sbin/xl2tpd", X_OK) != 0)
    GTEST_SKIP() << "xl2tpd is not installed (scripts/deps installs it)";
  if (!CanUseOwnNetworkNamespace())
    GTEST_SKIP() << "cannot create a network namespace here (needs root), so xl2tpd would take the machine's port";
  TLinuxConf_L2TP m;
  // The port line has a tab, doubled blanks and a comment at its end: both readers must still get
  // 1702 from it.
  m.file_xl2tpd_conf->Setdata({"[global] ; hand written", "port\t=  1702 ; not the standard one", "",
                               "[lns default]", "local ip = 10.8.0.1 ; server side", "ip range = 10.8.0.10-10.8.0.20"});
  TempFolder tmp;
  // Saved before toData is called, so xl2tpd gets the hand-written lines and not ones our writer
  // made.
  const std::string conf = Save(m.file_xl2tpd_conf, tmp, "xl2tpd.conf");
  const TDaemonRun run = RunForASecond(
      {"unshare", "-n", "xl2tpd", "-D", "-c", conf, "-p", tmp.path("xl2tpd.pid"), "-C", tmp.path("l2tp-control")}, tmp);
  ASSERT_TRUE(run.started);
  ASSERT_TRUE(run.runningAfter) << run.output;
  EXPECT_NE(run.output.find("port 1702"), std::string::npos) << run.output;
  m.toData();
  EXPECT_EQ(m.udpPort, 1702);
  EXPECT_EQ(m.lns().localIP, "10.8.0.1");
}

// xl2tpd run for a second in a network namespace of its own with the loopback up: what it
// says of the configuration it read (its process numbers left out).
std::string XL2TPDSays(const std::string& conf, const TempFolder& tmp) {
  const std::string log = tmp.path("xl2tpd.log"), pidFile = tmp.path("xl2tpd.pid"), control = tmp.path("control");
  // Forks by hand because work has to be done between entering the new namespace and starting
  // xl2tpd. The child leaves with _exit, which runs no exit handlers and flushes no buffers copied
  // from the test process.
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) _exit(119);
    if (unshare(CLONE_NEWNET) != 0) _exit(120);
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq ifr{};
    // The structure is zeroed and one byte less than its size is copied, so the name stays
    // terminated.
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    if (s < 0 || ioctl(s, SIOCGIFFLAGS, &ifr) != 0) _exit(121);
    ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP);
    if (ioctl(s, SIOCSIFFLAGS, &ifr) != 0) _exit(122);
    close(s);
    execlp("xl2tpd", "xl2tpd", "-D", "-c", conf.c_str(), "-p", pidFile.c_str(), "-C", control.c_str(), nullptr);
    _exit(123);
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  // A child that ended early stays a zombie until the waitpid below, so its number cannot have
  // passed to another process.
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  std::string said;
  for (const std::string& line : SplitLines(ReadFile(log))) {
    // Without their first letters the words match in both cases, "Unknown" as well as "unknown".
    // Other lines are dropped, so the comparison rests on the listening address, the port and the
    // complaints.
    if (line.find("Listening") == std::string::npos && line.find("nknown") == std::string::npos &&
        line.find("rror") == std::string::npos)
      continue;
    // Process numbers differ from run to run: "xl2tpd[4711]: Listening" becomes "xl2tpd:
    // Listening", and two runs can be compared as text.
    said += std::regex_replace(line, std::regex("\\[[0-9]+\\]|PID:[0-9]+"), "") + "\n";
  }
  return said;
}

// A hand-edited xl2tpd.conf read and written back without an edit: xl2tpd listens where it
// did, on the same port, and complains of nothing new.
TEST(L2TPInterop, AHandEditedConfigurationReadsTheSameAfterARoundTrip) {
  if (!ToolOnPath("xl2tpd") && access("/usr/sbin/xl2tpd", X_OK) != 0)
    GTEST_SKIP() << "xl2tpd is not installed (scripts/deps installs it)";
  if (!CanUseOwnNetworkNamespace())
    GTEST_SKIP() << "cannot create a network namespace here (needs root), so xl2tpd would take the machine's port";
  const Lines hand = {"[global]", "port = 1702", "listen-addr = 127.0.0.1 ; only the inside", "",
                      "[lns default]", "local ip = 10.8.0.1", "ip range = 10.8.0.10-10.8.0.20", "name = gw-server",
                      "ppp debug = yes", "length bit = yes", "pppoptfile = /etc/l2tp/pppx_options", "",
                      "[lac office]", "lns = 192.0.2.1", "hostname = gw1", "redial timeout = 30",
                      "pppoptfile = /etc/l2tp/ppp101_options"};
  TempFolder tmp;
  TLinuxConf_L2TP m;
  m.file_xl2tpd_conf->Setdata(hand);
  // Has to run before toData and fromData, while the file still holds the hand-written lines. The
  // second run reuses the log name, which is emptied when opened.
  const std::string before = XL2TPDSays(Save(m.file_xl2tpd_conf, tmp, "before.conf"), tmp);
  // Without this, two runs that both failed to start would give two empty texts and pass as equal.
  ASSERT_NE(before.find("127.0.0.1"), std::string::npos) << before;
  m.toData();
  m.fromData();
  const std::string after = XL2TPDSays(Save(m.file_xl2tpd_conf, tmp, "after.conf"), tmp);
  EXPECT_EQ(after, before) << ::testing::PrintToString(m.file_xl2tpd_conf->data());
}

TEST(L2TPInterop, PppdTakesTheOptionsFiles) {
  if (access("/usr/sbin/pppd", X_OK) != 0) GTEST_SKIP() << "pppd is not installed (scripts/deps installs ppp)";
  TFullL2TP full;
  TempFolder tmp;
  // The server's options file and one for each tunnel: three files with the two tunnels of
  // TFullL2TP.
  std::vector<TLinuxConfFile*> files{full.m.lns().file_pppx_options};
  for (int i = 0; i < full.m.laclnsList().Count(); ++i)
    files.push_back(full.m.laclnsList().GetLACLNSObjects(i)->file_pppX_options);
  for (TLinuxConfFile* f : files) {
    SCOPED_TRACE(f->LinuxPath());
    const std::string path = Save(f, tmp, f->fname());
    // dryrun stops after the options are read; without /dev/ppp pppd stops there anyway.
    const TToolRun run = RunTool({"/usr/sbin/pppd", "file", path, "/dev/null", "dryrun"}, true);
    ASSERT_TRUE(run.started);
    // pppd exits with 2 for an error in its options. Other codes are let through, since a machine
    // without /dev/ppp ends the run with one of them.
    EXPECT_NE(run.exitCode, 2) << run.output;
    EXPECT_EQ(run.output.find("In file"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("unrecognized option"), std::string::npos) << run.output;
  }
}

TEST(L2TPInterop, ScriptsPassTheShellAndShellcheck) {
  if (!ToolOnPath("dash") || !ToolOnPath("shellcheck"))
    GTEST_SKIP() << "dash or shellcheck is not installed (scripts/deps installs both)";
  TFullL2TP full;
  TLinuxConf_L2TP manual;  // manual firewall mode with hand-written blocks
  manual.lns().enabled = true;
  manual.lns().chap_entries = {"alice * \"a\" 10.8.0.5"};
  // The key is the shell condition followed by _up or _down, which picks the script the lines
  // belong to. Here the condition is met when the peer has alice's address, 10.8.0.5.
  manual.persistRegions["[ \"$5\" = \"10.8.0.5\" ]_up"] = {"    /usr/sbin/iptables -t filter -A INPUT -i \"$1\" -j ACCEPT"};
  manual.persistRegions["[ \"$5\" = \"10.8.0.5\" ]_down"] = {"    /usr/sbin/iptables -t filter -D INPUT -i \"$1\" -j ACCEPT"};
  // Called directly, as only the two scripts are wanted here.
  manual.gen_ip_updown();
  // Nothing set at all: the scripts must be valid shell even with no user or tunnel to act on.
  TLinuxConf_L2TP empty;
  empty.fromData();
  for (TLinuxConf_L2TP* m : {&full.m, &manual, &empty}) {
    for (TLinuxConfFile* f : {m->file_l2tp_ipup, m->file_l2tp_ipdown}) {
      SCOPED_TRACE(f->fname());
      TempFolder tmp;
      const std::string path = Save(f, tmp, f->fname());
      // -n makes dash parse the script without running a command, so no iptables rule is touched.
      const TToolRun sh = RunTool({"dash", "-n", path}, true);
      EXPECT_EQ(sh.exitCode, 0) << sh.output;
      // pppd's arguments ($1 the interface, $5 the peer address) stand unquoted in the
      // commands as the device has always had them; they hold no blanks or patterns.
      const TToolRun sc = RunTool({"shellcheck", "-s", "sh", "-e", "SC2086", path}, true);
      EXPECT_EQ(sc.exitCode, 0) << sc.output;
    }
  }
}

// ---- WireGuard ----

TLinuxConf_WG_Conf* Parsed(TLinuxConf_WG& wg, const std::string& name, const Lines& text) {
  // The text is given twice on purpose: Setdata sets the file's lines, LoadFromStl fills the
  // parsed conf. The two must come from the same text.
  TLinuxConf_WG_Conf* f = wg.Add(name);
  f->Setdata(text);
  f->conf()->LoadFromStl(text);
  return f;
}

// What wg made of one file: whether setconf took it, what it said, and showconf after.
struct TWgSet {
  // -1 stands for no usable result, so it is never taken for the 0 of success.
  int exitCode = -1;
  std::string said, shown;
};

// Runs a program with its output into a file; gives its exit code, or its process when
// not waited for.
int RunInto(const std::vector<std::string>& argv, const std::string& out, bool wait, pid_t* started = nullptr) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // 126 and 127 follow the shell's convention for a command that could not be run or was not
    // found.
    if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) _exit(126);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  if (pid < 0) return -1;
  if (started) *started = pid;
  // Here 0 says only that the fork worked, not that the program started. The caller has to watch
  // for a sign of life and reap the process through `started`.
  if (!wait) return 0;
  int status = 0;
  waitpid(pid, &status, 0);
  // A program ended by a signal has no exit code and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Hands each (stripped) file to `wg setconf` on a wireguard-go interface in network and
// mount namespaces of their own (its socket on a tmpfs over /run, the host names of the
// tests in a hosts file of their own, no retries of a name that does not resolve). Empty,
// with the reason in `why`, where that cannot run here.
std::vector<TWgSet> WgSetconf(const std::vector<std::string>& files, const TempFolder& tmp, std::string& why) {
  std::vector<TWgSet> result;
  if (!ToolOnPath("wireguard-go")) {
    why = "wireguard-go is not installed (scripts/deps installs it)";
    return result;
  }
  if (access("/dev/net/tun", R_OK | W_OK) != 0) {
    why = "wireguard-go needs /dev/net/tun, which this machine does not give";
    return result;
  }
  const std::string log = tmp.path("wireguard-go.log"), hosts = tmp.path("hosts");
  // The new network namespace has no way to a name server, so the endpoint vpn.example.org can
  // only resolve through this file.
  std::ofstream(hosts) << "127.0.0.1 localhost\n192.0.2.99 vpn.example.org\n";
  // The namespaces are entered in a child, so the test process keeps its own network, /run and
  // /etc/hosts.
  const pid_t pid = fork();
  if (pid == 0) {
    if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) _exit(120);
    // Must come before the two mounts below. Where the root mount is shared, they would otherwise
    // spread to the machine and cover its /run and /etc/hosts.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(121);
    if (mount("tmpfs", "/run", "tmpfs", 0, nullptr) != 0) _exit(122);
    if (mount(hosts.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0) _exit(125);
    // Keeps wireguard-go from putting itself in the background, so `go` remains the process to
    // stop at the end.
    setenv("WG_PROCESS_FOREGROUND", "1", 1);
    setenv("WG_ENDPOINT_RESOLUTION_RETRIES", "0", 1);
    pid_t go = 0;
    if (RunInto({"wireguard-go", "wgtest"}, log, false, &go) != 0) _exit(123);
    bool up = false;
    // Waits up to five seconds (50 times 100 ms) for the control socket, without which wg cannot
    // reach the interface.
    for (int i = 0; i < 50 && !up; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      up = access("/run/wireguard/wgtest.sock", F_OK) == 0;
    }
    if (up)
      for (std::size_t i = 0; i < files.size(); ++i) {
        // The child's memory is lost when it exits, so results go back through files numbered by
        // position: set0, rc0 and show0 belong to files[0].
        const std::string n = std::to_string(i);
        // The files share one interface in turn. setconf replaces the settings instead of adding
        // to them, so peers of an earlier accepted file do not show up in a later one.
        const int rc = RunInto({"wg", "setconf", "wgtest", files[i]}, tmp.path("set" + n), true);
        std::ofstream(tmp.path("rc" + n)) << rc;
        RunInto({"wg", "showconf", "wgtest"}, tmp.path("show" + n), true);
      }
    kill(go, SIGTERM);
    waitpid(go, nullptr, 0);
    _exit(up ? 0 : 124);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // The reason carries the raw wait status, not the exit code: a socket that never appeared exits
  // with 124 and is shown as 124 * 256 = 31744.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    why = "wireguard-go did not come up in namespaces of its own (status " + std::to_string(status) +
          "): " + ReadFile(log);
    return result;
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string n = std::to_string(i);
    TWgSet r;
    r.exitCode = StrToIntDef(Trim(ReadFile(tmp.path("rc" + n))), -1);
    r.said = ReadFile(tmp.path("set" + n));
    r.shown = ReadFile(tmp.path("show" + n));
    result.push_back(std::move(r));
  }
  return result;
}

// What wg showconf listed, its peers in sorted order (wg lists them in an order of its own).
std::string PeersSorted(const std::string& shown) {
  std::vector<std::string> sections;
  for (const std::string& line : SplitLines(shown)) {
    if (line.empty()) continue;
    // A bracket opens a new section. The second condition covers text before the first header,
    // where back() would have no element to work on.
    if (line[0] == '[' || sections.empty()) sections.emplace_back();
    sections.back() += line + "\n";
  }
  // The first section, the interface, keeps its place and only the peers are sorted. The size
  // check also keeps begin() + 1 valid when nothing was listed.
  if (sections.size() > 1) std::sort(sections.begin() + 1, sections.end());
  return JoinStrings(sections, "\n");
}

// wg-quick's strip of a file: what it hands to wg setconf.
std::string Stripped(const std::string& path, const TempFolder& tmp, const std::string& name) {
  // wg-quick warns about a configuration file that others can read.
  chmod(path.c_str(), 0600);
  const TToolRun strip = RunTool({"wg-quick", "strip", path});
  // A failure is recorded but the output file is written all the same, so the caller's list keeps
  // its length. strip takes out the keys only wg-quick knows, such as Address and PostUp, which wg
  // setconf would refuse.
  EXPECT_EQ(strip.exitCode, 0) << strip.output;
  const std::string out = tmp.path(name);
  std::ofstream(out) << strip.output;
  return out;
}

TEST(WireGuardInterop, WgQuickReadsEveryGeneratedFile) {
  if (!ToolOnPath("wg") || !ToolOnPath("wg-quick"))
    GTEST_SKIP() << "wg or wg-quick is not installed (scripts/deps installs wireguard-tools)";
  // wg-quick re-runs itself through sudo unless it runs as root: a user namespace makes
  // the caller root to it.
  std::vector<std::string> asRoot;
  if (geteuid() != 0) {
    const TToolRun probe = RunTool({"unshare", "-r", "true"});
    if (!probe.started || probe.exitCode != 0)
      GTEST_SKIP() << "wg-quick runs only as root (else it asks sudo) and no user namespace (unshare -r) is allowed here";
    asRoot = {"unshare", "-r"};
  }
  TLinuxConf_WG wg;
  // Built through the properties.
  TLinuxConf_WG_Conf* a = wg.Add("");
  TWGSectionContent* i = a->conf()->I();
  i->Setcomment("office gateway");
  i->SetpPrivateKey(kWgPriv1);
  i->SetpListenPort("51820");
  i->SetpAddress("10.0.0.1/24, 10.0.1.1/24");
  i->SetpDNS("10.0.0.53");
  i->SetpMTU("1420");
  // Two commands in one value, with %i left as it is: wg-quick puts the interface name there when
  // it runs them.
  i->SetpPostUp("iptables -A FORWARD -i %i -j ACCEPT; iptables -t nat -A POSTROUTING -o eth0 -j MASQUERADE");
  i->SetpPostDown("iptables -D FORWARD -i %i -j ACCEPT");
  a->conf()->AddP(kWgPub2, kWgPsk, "vpn.example.org:51820", "10.0.0.2/32, 192.168.5.0/24")
      ->SetpPersistentKeepalive("25");
  // The counterpart of the peer above: no preshared key, no endpoint and no keepalive.
  a->conf()->AddP(kWgPub3, "", "", "10.0.0.3/32");
  // Read from a hand-written file in wg-quick's own freedom of form.
  Parsed(wg, "wg7",
         {"## c:from the device", "[interface]", "# a comment", "privatekey=" + std::string(kWgPriv2) + " # box key",
          "address = 10.7.0.1/24", "## FW BEGIN", "# iptables -A INPUT -p udp --dport 51827 -j ACCEPT", "## FW END", "",
          "[Peer]", "## c:laptop", "PublicKey = " + std::string(kWgPub1), "AllowedIPs = 10.7.0.2/32"});
  // Kept verbatim.
  Parsed(wg, "wg9",
         {"## manual", "[Interface]", "PrivateKey = " + std::string(kWgPriv1), "Address = 10.9.0.1/24",
          "Table = off"});
  wg.fromData();
  ASSERT_EQ(wg.List().Count(), 3);

  TempFolder tmp;
  std::vector<std::string> stripped;
  for (const auto& f : wg.List()) {
    SCOPED_TRACE(f->ifname());
    ASSERT_TRUE(f->SaveAsLinuxFileD(tmp.path() + "/"));
    // SaveAsLinuxFileD keeps the device's folders below the one given, so the path is rebuilt from
    // LinuxPath in the same way.
    const std::string path = tmp.path(DevicePathToLocal(f->LinuxPath()));
    chmod(path.c_str(), 0600);
    chmod(tmp.path("etc/wireguard").c_str(), 0700);
    std::vector<std::string> argv = asRoot;
    // For a caller who is not root this becomes unshare -r wg-quick strip and the path; for root
    // the prefix is empty.
    argv.insert(argv.end(), {"wg-quick", "strip", path});
    const TToolRun strip = RunTool(argv, true);
    EXPECT_EQ(strip.exitCode, 0) << strip.output;
    EXPECT_NE(strip.output.find("PrivateKey"), std::string::npos) << strip.output;
    int keys = 0;
    for (const std::string& line : f->data()) {
      // Split at the first equals sign only, because a base64 key ends in one of its own that must
      // stay in the value.
      const std::size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = LowerCase(Trim(line.substr(0, eq)));
      if (key != "privatekey" && key != "publickey" && key != "presharedkey") continue;
      std::string value = line.substr(eq + 1);
      // Cuts a comment such as "# box key"; base64 has no such sign. With no comment find gives
      // npos and substr keeps the whole value.
      value = Trim(value.substr(0, value.find('#')));
      // Serves as a format check: wg pubkey accepts any well-formed 32-byte key, so it can test
      // public and preshared keys too. Its answer means something only for a private key, which is
      // why just the known pair is compared below.
      const TToolRun pub = RunWithInput({"wg", "pubkey"}, value + "\n", tmp);
      EXPECT_EQ(pub.exitCode, 0) << key << " " << value << ": " << pub.output;
      if (value == kWgPriv1) {
        EXPECT_EQ(Trim(pub.output), kWgPub1);
      }
      ++keys;
    }
    // Guards against the loop passing because it recognised no key line.
    EXPECT_GE(keys, 1);
    stripped.push_back(Stripped(path, tmp, f->ifname() + ".stripped"));
  }
  // wg itself takes every file on an interface.
  std::string why;
  const std::vector<TWgSet> set = WgSetconf(stripped, tmp, why);
  // Skips only now, so the checks with wg-quick and wg pubkey have already been made on machines
  // where wireguard-go cannot run.
  if (!why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(set.size(), stripped.size());
  for (std::size_t k = 0; k < set.size(); ++k) {
    EXPECT_EQ(set[k].exitCode, 0) << stripped[k] << ": " << set[k].said;
    EXPECT_NE(set[k].shown.find("PrivateKey"), std::string::npos) << set[k].shown;
  }
}

// A hand-written file loaded and saved without an edit: wg holds the same settings from
// both; and the files valid() refuses, wg refuses too.
TEST(WireGuardInterop, AHandWrittenFileReadsTheSameAfterARoundTripAndWhatValidRefusesWgRefuses) {
  if (!ToolOnPath("wg") || !ToolOnPath("wg-quick"))
    GTEST_SKIP() << "wg or wg-quick is not installed (scripts/deps installs wireguard-tools)";
  // Mixes the forms wg accepts: headers and keys in small letters, no blanks round the equals
  // sign, comments at line ends, a hexadecimal mark, and endpoints in IPv4 and IPv6.
  const Lines hand = {"[interface] # the box",
                      "privatekey=" + std::string(kWgPriv2) + " # box key",
                      "ListenPort = 51821",
                      "FwMark = 0x10",
                      "Address = 10.7.0.1/24",
                      "PostUp = logger up",
                      "",
                      "[Peer]",
                      "## c:office",
                      "PublicKey = " + std::string(kWgPub1),
                      "PresharedKey = " + std::string(kWgPsk),
                      "Endpoint = 192.0.2.7:51820 # primary",
                      "AllowedIPs = 10.7.0.2/32, 10.8.0.0/16",
                      "PersistentKeepalive = 25",
                      "",
                      "[peer]",
                      "PublicKey = " + std::string(kWgPub3),
                      "Endpoint = [2001:db8::7]:51822",
                      "AllowedIPs = fd00:7::/64"};
  TempFolder tmp;
  TLinuxConf_WG wg;
  TLinuxConf_WG_Conf* f = Parsed(wg, "wg7", hand);
  const std::string beforePath = tmp.path("before.conf");
  // Written from `hand` itself and not from f, so the first file is free of anything our reader or
  // writer does.
  std::ofstream(beforePath) << JoinStrings(hand, "\n") << "\n";
  wg.fromData();
  ASSERT_EQ(wg.List().Count(), 1);
  ASSERT_TRUE(f->SaveAsLinuxFileD(tmp.path() + "/"));
  // The order is relied on below: 0 is the file before, 1 the file after, and the refused ones
  // follow from 2.
  std::vector<std::string> files = {Stripped(beforePath, tmp, "before.stripped"),
                                    Stripped(tmp.path(DevicePathToLocal(f->LinuxPath())), tmp, "after.stripped")};
  struct Bad {
    const char* line;
    bool peer;
  } bad[] = {{"PresharedKey = notakey", true},
             {"Endpoint = vpn.example.com", true},
             {"FwMark = abc", false},
             {"AllowedIPs = 10.30.0.0/33", true}};
  for (const Bad& b : bad) {
    TWGINIConf c;
    Lines text = {"[Interface]", "PrivateKey = " + std::string(kWgPriv2), "Address = 10.7.0.1/24", "[Peer]",
                  "PublicKey = " + std::string(kWgPub1), "AllowedIPs = 10.7.0.2/32"};
    // The end of the text lies in the peer section; begin() + 2 lies just after PrivateKey, still
    // in the interface section. The rest of the text is valid, so the added line is the only
    // ground for refusal.
    text.insert(b.peer ? text.end() : text.begin() + 2, b.line);
    c.LoadFromStl(text);
    EXPECT_FALSE(c.valid()) << b.line;
    // The list's length makes the names unique: bad2 for the first case up to bad5 for the last.
    // Both names in a pass carry the same number, since the list grows only afterwards.
    const std::string path = tmp.path("bad" + std::to_string(files.size()) + ".conf");
    std::ofstream(path) << JoinStrings(text, "\n") << "\n";
    files.push_back(Stripped(path, tmp, "bad" + std::to_string(files.size()) + ".stripped"));
  }
  std::string why;
  const std::vector<TWgSet> set = WgSetconf(files, tmp, why);
  if (!why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(set.size(), files.size());
  EXPECT_EQ(set[0].exitCode, 0) << set[0].said;
  EXPECT_EQ(set[1].exitCode, 0) << set[1].said;
  // Shows that the settings really arrived, with the comment after the endpoint cut off; otherwise
  // two empty listings would compare as equal.
  EXPECT_NE(set[0].shown.find("Endpoint = 192.0.2.7:51820"), std::string::npos) << set[0].shown;
  EXPECT_EQ(PeersSorted(set[1].shown), PeersSorted(set[0].shown)) << ReadFile(files[1]);
  // The first two files are the round trip, so files[k] belongs to bad[k - 2]: k = 2 is the
  // preshared key that is no key, k = 5 the prefix of 33 bits.
  for (std::size_t k = 2; k < set.size(); ++k) EXPECT_NE(set[k].exitCode, 0) << bad[k - 2].line << "\n" << set[k].shown;
}

}  // namespace
}  // namespace gw
