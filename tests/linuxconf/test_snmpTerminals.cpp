#include <gtest/gtest.h>

#include "linux_test_doc.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_DelimitedText.h"

namespace gw {
namespace {

using test::Lines;

TEST(DelimitedText, WritesAndReadsItems) {
  struct Case {
    TStrings items;
    char sep;
    const char* text;
  };
  const Case cases[] = {
      {{}, ',', ""},
      {{""}, ',', "\"\""},
      {{"10.0.0.0/8", "192.168.1.0/24"}, ',', "10.0.0.0/8,192.168.1.0/24"},
      {{"Meter A", "x\"y", "a;b"}, ';', "\"Meter A\";\"x\"\"y\";\"a;b\""},
      {{"a", "", "b"}, ';', "a;;b"},
      {{"", "a", ""}, ' ', "\"\" a \"\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DelimitedListText(c.items, c.sep), c.text);
    if (!c.items.empty()) {
      EXPECT_EQ(SplitDelimitedList(c.text, c.sep), c.items) << c.text;
    }
  }
  // Not strict: blanks outside quotes separate as well.
  EXPECT_EQ(SplitDelimitedList("PCAPF;2;Meter A", ';'), Lines({"PCAPF", "2", "Meter", "A"}));
  EXPECT_EQ(SplitDelimitedList("\"host\"  \"pub\" ", ' '), Lines({"host", "pub"}));
  EXPECT_EQ(SplitDelimitedList("a b;", ';', true), Lines({"a b", ""}));
}

TEST(NTPText, ParseKeyValueLinesAndWordAfterKey) {
  TStrings l;
  ParseKeyValueLines("  a  b c ", l, " ");
  EXPECT_EQ(l, Lines({"a=b", "b=c"}));
  EXPECT_EQ(WordAfterKey("fudge 127.127.1.0 stratum 10", "stratum", " "), "10");
  EXPECT_EQ(WordAfterKey("fudge 127.127.1.0 stratum 10", "STRATUM", " "), "10");
  EXPECT_EQ(WordAfterKey("fudge 127.127.1.0 stratum 10", "10", " "), "");
  EXPECT_EQ(WordAfterKey("fudge 127.127.1.0", "stratum", " "), "");
}

struct Aggregate {
  test::ProductDoc doc{"QBM-C"};
  TLinuxConf lc{&doc};
  Aggregate() { lc.loadDefaults(); }
  TLinuxConf_SNMP& snmp() { return *lc.snmp(); }
};

TEST(SNMP, DefaultsAreOffAndCommented) {
  Aggregate a;
  EXPECT_FALSE(a.snmp().enabled);
  EXPECT_FALSE(a.snmp().file_snmpd->data().empty());
  for (const TLinuxConfFile* f : {a.snmp().file_snmpd, a.snmp().file_snmpd_conf})
    for (const std::string& l : f->data()) EXPECT_TRUE(l.empty() || l[0] == '#') << l;
}

TEST(SNMP, OnWritesBothFiles) {
  Aggregate a;
  TLinuxConf_SNMP& s = a.snmp();
  s.enabled = true;
  s.AgentInterface = "eth0";
  s.SystemLocation = "Substation 4, bay 2";
  s.Community = "pub";
  s.TrapSinks = {"\"10.0.0.9\" \"traps\"", "\"lonely\""};
  s.toFile();
  const std::string ip = a.lc.getEthIP("eth0");
  ASSERT_FALSE(ip.empty());
  EXPECT_EQ(s.file_snmpd->data(), Lines({"SNMPDRUN=yes", ("SNMPDOPTS='-Lsd -p /var/run/snmpd.pid " + ip + "'").c_str()}));
  EXPECT_EQ(s.file_snmpd_conf->data(),
            Lines({"master agentx", "", "syslocation Substation 4, bay 2", "", "rocommunity pub", "rwcommunity pub",
                   "", "disk /", "", "trap2sink 10.0.0.9 traps"}));
  // An interface without an address leaves nothing behind the PID file name.
  s.AgentInterface = "nothere";
  s.SystemLocation.clear();
  s.Community.clear();
  s.TrapSinks.clear();
  s.toFile();
  EXPECT_EQ(s.file_snmpd->data()[1], "SNMPDOPTS='-Lsd -p /var/run/snmpd.pid'");
  EXPECT_EQ(s.file_snmpd_conf->data(), Lines({"master agentx", "", "disk /", ""}));
}

TEST(SNMP, OffCommentsOutAndReadsBackOff) {
  Aggregate a;
  TLinuxConf_SNMP& s = a.snmp();
  s.enabled = true;
  s.Community = "pub";
  s.toFile();
  s.enabled = false;
  s.toFile();
  EXPECT_EQ(s.file_snmpd->data(), Lines({"#SNMPDRUN=yes", "#SNMPDOPTS='-Lsd -p /var/run/snmpd.pid'"}));
  EXPECT_EQ(s.file_snmpd_conf->data()[0], "#master agentx");
  EXPECT_EQ(s.file_snmpd_conf->data()[1], "");
  s.toData();
  EXPECT_FALSE(s.enabled);
}

TEST(SNMP, ReadsTheFiles) {
  struct Case {
    std::vector<std::string> conf;
    std::vector<std::string> def;
    bool enabled;
    const char* community;
    const char* location;
    std::vector<std::string> sinks;
  };
  const Case cases[] = {
      // A sink with a port or without a community is not the model's form: it stays in the
      // file as it is (SNMP.HandEditedLinesAreKept). No host holds a blank: that sink is
      // left out (and warned of).
      {{"SYSLOCATION Hall 2, rack 7", "rwcommunity priv", "trap2sink 10.1.1.1 c1 162", "trap2sink onlyhost",
        "  trap2sink \"h 2\" c2", "trap2sink 10.1.1.2 c2"},
       {"SNMPDRUN=yes"},
       true,
       "priv",
       "Hall 2, rack 7",
       {"\"10.1.1.2\" \"c2\""}},
      // The start script runs the agent for "yes" alone.
      {{"rocommunity ro", "rwcommunity rw"}, {"SNMPDRUN= "}, false, "ro", "", {}},
      {{"syslocation\tServer room 4"}, {"SNMPDRUN=no"}, false, "", "Server room 4", {}},
      {{"rocommunity s3cret 192.168.0.0/24"}, {"SNMPDRUN=\"yes\""}, true, "s3cret", "", {}},
  };
  for (const Case& c : cases) {
    Aggregate a;
    TLinuxConf_SNMP& s = a.snmp();
    s.file_snmpd_conf->Setdata(c.conf);
    s.file_snmpd->Setdata(c.def);
    s.toData();
    EXPECT_EQ(s.enabled, c.enabled);
    EXPECT_EQ(s.Community, c.community);
    EXPECT_EQ(s.SystemLocation, c.location);
    EXPECT_EQ(s.TrapSinks, c.sinks);
  }
  // A community from rwcommunity alone is written as both.
  Aggregate a;
  a.snmp().file_snmpd_conf->Setdata(Lines({"rwcommunity only"}));
  a.snmp().toData();
  a.snmp().enabled = true;
  a.snmp().toFile();
  EXPECT_EQ(KeyLineValue(a.snmp().file_snmpd_conf->data(), "rocommunity", ' '), "only");
  EXPECT_EQ(KeyLineValue(a.snmp().file_snmpd_conf->data(), "rwcommunity", ' '), "only");
}

TEST(SNMP, ManagerNetblocksText) {
  Aggregate a;
  a.snmp().SetManagerNetblocksSt("10.0.0.0/8,192.168.0.0/16");
  EXPECT_EQ(a.snmp().ManagerNetblocks, Lines({"10.0.0.0/8", "192.168.0.0/16"}));
  EXPECT_EQ(a.snmp().ManagerNetblocksSt(), "10.0.0.0/8,192.168.0.0/16");
  a.snmp().defaults();
  EXPECT_TRUE(a.snmp().ManagerNetblocks.empty());
}

// No value can add a line to snmpd.conf or split a word snmpd reads as one.
TEST(SNMP, ValuesThatWouldChangeTheFileAreRefused) {
  struct Case {
    std::string TLinuxConf_SNMP::*field;
    std::string value;
  };
  const Case cases[] = {
      {&TLinuxConf_SNMP::SystemLocation, "hall\nrwcommunity open"},
      {&TLinuxConf_SNMP::SystemContact, "ops\r"},
      {&TLinuxConf_SNMP::SystemContact, "\"ops\""},
      {&TLinuxConf_SNMP::Community, "pub 10.0.0.0/8"},
      {&TLinuxConf_SNMP::Community, "pub'"},
      // snmpd reads this community as "pubx".
      {&TLinuxConf_SNMP::Community, "pub\\x"},
      // snmpd refuses a line of 256 bytes, and ignores a community that long.
      {&TLinuxConf_SNMP::SystemLocation, std::string(256, 'x')},
      {&TLinuxConf_SNMP::Community, std::string(256, 'c')},
  };
  for (const Case& c : cases) {
    Aggregate a;
    TLinuxConf_SNMP& s = a.snmp();
    s.enabled = true;
    s.*c.field = c.value;
    const TStrings before = s.file_snmpd_conf->data();
    EXPECT_THROW(s.toFile(), ESNMPValueError) << c.value;
    EXPECT_EQ(s.file_snmpd_conf->data(), before);
  }
  Aggregate a;
  a.snmp().enabled = true;
  a.snmp().SystemLocation = std::string(255, 'x');
  EXPECT_NO_THROW(a.snmp().toFile());
  a.snmp().TrapSinks = {"\"host\nrocommunity x\" \"c\""};
  EXPECT_THROW(a.snmp().toFile(), ESNMPValueError);
}

TEST(SNMPInterop, SnmpdKnowsEveryLine) {
  const std::string snmpd = test::FindTool("snmpd");
  if (snmpd.empty()) GTEST_SKIP() << "snmpd (package snmpd) is not installed";
  if (const std::string why = test::NetnsUnavailable(); !why.empty()) GTEST_SKIP() << why;
  Aggregate a;
  TLinuxConf_SNMP& s = a.snmp();
  s.enabled = true;
  s.AgentInterface = "eth0";
  s.SystemLocation = "Substation 4, bay 2";
  s.SystemContact = "Control room <ops@example.com>";
  s.Community = "pub";
  s.TrapSinks = {"\"127.0.0.1\" \"traps\""};
  s.toFile();
  test::TempDir dir;
  ASSERT_TRUE(s.file_snmpd_conf->SaveAsLinuxFileD(dir.folder()));
  const std::string file = dir.path("etc/snmp/snmpd.conf");
  const test::TToolRun r = test::RunTool({"unshare", "-n", "env", "MIBS=", "timeout", "1", snmpd, "-f", "-Lo", "-C",
                                          "-c", file, "udp:127.0.0.1:16161"},
                                         true);
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.output.find("Unknown token"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find(": Error:"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("NET-SNMP version"), std::string::npos) << r.output;
}

// An SNMPv2c GET over loopback UDP (tries, port, community, OIDs): prints each value of
// the answer on a line of its own, or "no answer".
const char* const kSnmpGet = R"PY(import socket, sys, time
def tlv(t, b):
    n = len(b)
    if n < 128:
        return bytes([t, n]) + b
    lb = n.to_bytes((n.bit_length() + 7) // 8, 'big')
    return bytes([t, 0x80 | len(lb)]) + lb + b
def oid(text):
    p = [int(x) for x in text.split('.')]
    out = bytes([40 * p[0] + p[1]])
    for v in p[2:]:
        enc = [v & 0x7f]
        v >>= 7
        while v:
            enc.insert(0, 0x80 | (v & 0x7f))
            v >>= 7
        out += bytes(enc)
    return tlv(6, out)
def integer(v):
    return tlv(2, v.to_bytes(1, 'big'))
def parse(b, i):
    t, l = b[i], b[i + 1]
    i += 2
    if l & 0x80:
        n = l & 0x7f
        l = int.from_bytes(b[i:i + n], 'big')
        i += n
    return t, b[i:i + l], i + l
tries, port, community, oids = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3].encode(), sys.argv[4:]
binds = b''.join(tlv(0x30, oid(o) + b'\x05\x00') for o in oids)
msg = tlv(0x30, integer(1) + tlv(4, community) + tlv(0xa0, integer(1) + integer(0) + integer(0) + tlv(0x30, binds)))
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.settimeout(0.3)
data = None
for _ in range(tries):
    s.sendto(msg, ('127.0.0.1', port))
    try:
        data = s.recv(65535)
        break
    except socket.timeout:
        pass
if data is None:
    print('no answer')
    sys.exit(0)
_, body, _ = parse(data, 0)
_, _, i = parse(body, 0)
_, _, i = parse(body, i)
_, pdu, _ = parse(body, i)
_, _, j = parse(pdu, 0)
_, status, j = parse(pdu, j)
_, _, j = parse(pdu, j)
_, binds, _ = parse(pdu, j)
if status != b'\x00':
    print('error', status[0])
k = 0
while k < len(binds):
    _, bind, k = parse(binds, k)
    _, _, m = parse(bind, 0)
    t, value, _ = parse(bind, m)
    print(value.decode() if t == 4 else 'type %d' % t)
)PY";

// snmpd answers a GET of sysLocation and sysContact with what the written file says,
// for the community it holds and for no other; a hand-edited file with a tab after the
// keyword and a community restricted to a source is read and written so that the agent
// still answers with it.
TEST(SNMPInterop, TheAgentAnswersWithTheWrittenLocationContactAndCommunity) {
  const std::string snmpd = test::FindTool("snmpd");
  ASSERT_FALSE(snmpd.empty()) << "snmpd (package snmpd) is installed by scripts/deps";
  if (const std::string why = test::NetnsUnavailable(); !why.empty()) GTEST_SKIP() << why;
  if (!test::ToolOnPath("python3")) GTEST_SKIP() << "no python3 for the SNMP request";
  struct Case {
    TStrings conf;
    const char* community;
    const char* location;
    const char* contact;
  };
  const Case cases[] = {
      {{}, "pub", "Substation 4, bay 2", "Control room <ops@example.com>"},
      {{"syslocation\tServer room 4", "syscontact  ops@example.com", "rocommunity s3cret 127.0.0.0/8",
        "view systemonly included .1.3.6.1.2.1.1"},
       "s3cret",
       "Server room 4",
       "ops@example.com"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.community);
    Aggregate a;
    TLinuxConf_SNMP& s = a.snmp();
    if (c.conf.empty()) {
      s.SystemLocation = c.location;
      s.SystemContact = c.contact;
      s.Community = c.community;
    } else {
      s.file_snmpd_conf->Setdata(c.conf);
      s.file_snmpd->Setdata({"SNMPDRUN=yes"});
      s.toData();
      ASSERT_TRUE(s.problems().empty()) << s.problems()[0];
    }
    s.enabled = true;
    s.AgentInterface = "eth0";
    s.toFile();
    test::TempDir dir;
    ASSERT_TRUE(s.file_snmpd_conf->SaveAsLinuxFileD(dir.folder()));
    dir.write("get.py", kSnmpGet);
    dir.write("run.sh", "ip link set lo up\n"
                        "MIBS= SNMP_PERSISTENT_DIR='" + dir.path("persist") + "' '" + snmpd +
                            "' -f -Lo -C -c '" + dir.path("etc/snmp/snmpd.conf") + "' -x '" + dir.path("agentx") +
                            "' -p '" + dir.path("snmpd.pid") + "' udp:127.0.0.1:16161 >'" + dir.path("snmpd.log") +
                            "' 2>&1 &\n"
                            "agent=$!\n"
                            "python3 '" + dir.path("get.py") + "' 20 16161 '" + c.community +
                            "' 1.3.6.1.2.1.1.6.0 1.3.6.1.2.1.1.4.0\n"
                            "python3 '" + dir.path("get.py") + "' 2 16161 wrong 1.3.6.1.2.1.1.6.0\n"
                            "kill $agent; wait $agent 2>/dev/null\n"
                            "cat '" + dir.path("snmpd.log") + "'\n");
    const test::TToolRun r = test::RunTool({"unshare", "-n", "dash", dir.path("run.sh")}, true);
    ASSERT_TRUE(r.started);
    const std::string expected = std::string(c.location) + "\n" + c.contact + "\nno answer\n";
    EXPECT_TRUE(r.output.starts_with(expected)) << r.output << "\n" << s.file_snmpd_conf->content();
  }
}

TEST(SNMPInterop, TheDefaultsFileReadsBackThroughTheShell) {
  if (!test::ToolOnPath("sh")) GTEST_SKIP() << "no sh";
  Aggregate a;
  a.snmp().enabled = true;
  a.snmp().AgentInterface = "eth0";
  a.snmp().toFile();
  test::TempDir dir;
  ASSERT_TRUE(a.snmp().file_snmpd->SaveAsLinuxFileD(dir.folder()));
  const std::string file = dir.path("etc/default/snmpd");
  for (const char* key : {"SNMPDRUN", "SNMPDOPTS"}) {
    const test::TToolRun r = test::RunTool({"sh", "-c", std::string(". \"$0\"; printf %s \"$") + key + "\"", file});
    const std::string written = KeyLineValue(a.snmp().file_snmpd->data(), key);
    std::string unquoted = written;
    if (unquoted.size() >= 2 && unquoted.front() == '\'') unquoted = unquoted.substr(1, unquoted.size() - 2);
    EXPECT_EQ(r.output, unquoted) << key;
  }
}

// ---- terminals ----

TEST(Terminals, NewTerminalHasTheDefaults) {
  TLinuxConf_Terminal t;
  EXPECT_EQ(t.port(), 1);
  EXPECT_EQ(t.baudrate(), 115200);
  EXPECT_EQ(t.terminal(), "vt100");
  EXPECT_EQ(t.conf()->mode(), lcm_SAutomatic);
}

TEST(Terminals, ReadAndWrite) {
  struct Case {
    std::vector<std::string> lines;
    int port;
    int baud;
    const char* type;
    const char* file;
  };
  const Case cases[] = {
      {{"PORT=3", "BAUDRATE=\"9600\"", "TERMINALTYPE=\"ansi\""}, 3, 9600, "ansi", "etc\\terminals\\terminal-3.conf"},
      {{"PORT=x"}, 0, 9600, "", "etc\\terminals\\terminal-0.conf"},
  };
  for (const Case& c : cases) {
    TLinuxConf_Terminal t;
    t.conf()->Setdata(c.lines);
    t.toData();
    EXPECT_EQ(t.port(), c.port);
    EXPECT_EQ(t.baudrate(), c.baud);
    EXPECT_EQ(t.terminal(), c.type);
    EXPECT_EQ(t.Getconf()->LinuxPath(), c.file);
  }
  TLinuxConf_Terminal t;
  t.conf()->Setdata(Lines({"# serial login", "PORT=3"}));
  t.toData();
  t.Setport(7);
  t.fromData();
  EXPECT_EQ(t.conf()->data(), Lines({"# serial login", "PORT=\"7\"", "BAUDRATE=\"9600\"", "TERMINALTYPE=\"\""}));
  EXPECT_EQ(t.Getconf()->LinuxPath(), "etc\\terminals\\terminal-7.conf");
  t.Setterminal("vt100\"\nPORT=\"9");
  EXPECT_THROW(t.fromData(), ETerminalValueError);
}

TEST(Terminals, FileReadsBackThroughTheShell) {
  TLinuxConf_Terminal t;
  t.Setport(4);
  t.Setbaudrate(19200);
  t.Setterminal("vt220");
  t.fromData();
  test::TempDir dir;
  ASSERT_TRUE(t.Getconf()->SaveAsLinuxFileD(dir.folder()));
  struct Case {
    const char* key;
    const char* value;
  };
  for (const Case& c : {Case{"PORT", "4"}, Case{"BAUDRATE", "19200"}, Case{"TERMINALTYPE", "vt220"}}) {
    const test::TToolRun r = test::RunTool(
        {"sh", "-c", std::string(". \"$0\"; printf %s \"$") + c.key + "\"", dir.path("etc/terminals/terminal-4.conf")});
    EXPECT_EQ(r.output, c.value) << c.key;
  }
}

// The device's shell reads every terminal type exactly as the model holds it, and runs
// no part of it; one that no line can hold is refused with the file unchanged.
TEST(Terminals, TheTypeReadsBackInTheShellAsTheModelHoldsIt) {
  if (!test::ToolOnPath("dash")) GTEST_SKIP() << "no dash on this machine";
  test::TempDir dir;
  for (const char* type : {"vt100", "vt 100", "it's", "\"; touch TOUCHED; \"", "$(touch TOUCHED)", "`touch TOUCHED`",
                           "$TERM", "back\\slash", " blanks ", "tab\there", "'"}) {
    TLinuxConf_Terminal t;
    t.Setport(2);
    t.Setterminal(type);
    t.fromData();
    ASSERT_TRUE(t.Getconf()->SaveAsLinuxFileD(dir.folder()));
    const test::TToolRun r =
        test::RunTool({"dash", "-c", "cd \"$1\" && . \"$0\" && printf %s \"$TERMINALTYPE\"",
                       dir.path("etc/terminals/terminal-2.conf"), dir.folder()});
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 0) << type;
    EXPECT_EQ(r.output, type);
    EXPECT_FALSE(dir.exists("TOUCHED")) << type;
    t.Setterminal("");
    t.toData();
    EXPECT_EQ(t.terminal(), type);
    EXPECT_TRUE(t.problems().empty()) << type;
  }
  for (const char* type : {"vt100\nPORT=9", "vt100\r", "\x1b[2J"}) {
    TLinuxConf_Terminal t;
    const auto before = t.conf()->data();
    t.Setterminal(type);
    const std::string e = test::ErrorOf([&] { t.fromData(); });
    EXPECT_NE(e.find("line break"), std::string::npos) << e;
    EXPECT_EQ(e.find('\n'), std::string::npos) << e;
    EXPECT_EQ(t.conf()->data(), before);
  }
}

// A file edited on the device is read as its shell reads it.
TEST(Terminals, AnEditedFileIsReadAsTheShellReadsIt) {
  TLinuxConf_Terminal t;
  t.conf()->Setdata(Lines({"PORT='5'", "BAUDRATE=9600 # slow line", "TERMINALTYPE='vt \"52\"'"}));
  t.toData();
  EXPECT_EQ(t.port(), 5);
  EXPECT_EQ(t.baudrate(), 9600);
  EXPECT_EQ(t.terminal(), "vt \"52\"");
}

TEST(Terminals, ListKeepsOnePerPort) {
  TlinuxConf_TerminalList l;
  TLinuxConf_Terminal* a = l.Add(4);
  a->Setbaudrate(19200);
  EXPECT_EQ(l.Add(4), a);
  EXPECT_EQ(a->baudrate(), 19200);
  l.Add(5);
  l.Remove(4);
  l.Remove(9);
  ASSERT_EQ(l.Count(), 1);
  EXPECT_EQ(l.GetItems(0)->port(), 5);
  TLinuxConf_Terminal copy;
  copy.Copy(*l.GetItems(0));
  EXPECT_EQ(copy.port(), 5);
  EXPECT_EQ(copy.baudrate(), 115200);
}

TEST(Terminals, TravelWithCopyByFiles) {
  test::ProductDoc doc("QBM-C");
  TLinuxConf src(&doc), dst(&doc);
  src.loadDefaults();
  dst.loadDefaults();
  TLinuxConf_Terminal* t = src.terminals()->Add(2);
  t->Setbaudrate(38400);
  t->fromData();
  dst.CopyByFiles(src);
  ASSERT_EQ(dst.terminals()->Count(), 1);
  EXPECT_EQ(dst.terminals()->GetItems(0)->baudrate(), 38400);
  dst.loadDefaults();
  EXPECT_EQ(dst.terminals()->Count(), 0);
}

}  // namespace
}  // namespace gw
