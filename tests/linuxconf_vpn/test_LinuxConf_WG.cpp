/*
 * Tests how a list of WireGuard interfaces is named, parsed, written, loaded from a folder and
 * copied. Each interface has two forms, its text lines and the content parsed from them: toData
 * goes from text to content, while fromData drops and reports what is invalid, sorts the list and
 * writes the text again. A test that needs parsed content therefore sets the text, calls toData
 * and then queries or writes. Names are checked earlier, when an interface is added.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "gw_test_support.h"
#include "gw_text.h"
#include "l2tp_fixture.h"
#include "setup_LinuxConf_WG.h"
#include "wg_keys.h"

namespace gw {
namespace {

using Lines = std::vector<std::string>;
using namespace test;

Lines Names(const TLinuxConf_WG& wg) {
  Lines r;
  for (const auto& f : wg.List()) r.push_back(f->ifname());
  return r;
}

// Sets the text only; the tests call toData on the list before they ask for parsed values or
// write.
TLinuxConf_WG_Conf* AddInterface(TLinuxConf_WG& wg, const std::string& name, const Lines& text) {
  TLinuxConf_WG_Conf* f = wg.Add(name);
  f->Setdata(text);
  return f;
}

// The least that survives fromData in these tests: a valid key and an address, with no peer.
// Without the address, or with a bad key, the interface is dropped, as wg4 and wg3 are below.
Lines ValidInterface(const std::string& address = "10.0.0.1/24") {
  return {"[Interface]", std::string("PrivateKey = ") + kWgPriv1, "Address = " + address};
}

TEST(WireGuardFiles, FirstFreeName) {
  // At most three characters of the number are read: wg1234 counts as 123, so beside wg0 and wg1
  // the next free name is wg2. vpn0 does not take the number 0.
  struct Case {
    const char* name;
    Lines present;
    std::string added;
  } cases[] = {
      {"empty list", {}, "wg0"},
      {"a gap", {"wg0", "wg2"}, "wg1"},
      {"a name without a number marks 255", {"vpn0"}, "wg0"},
      {"a long number is read from three characters", {"wg0", "wg1", "wg1234"}, "wg2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TLinuxConf_WG wg;
    for (const std::string& n : c.present) wg.Add(n);
    TLinuxConf_WG_Conf* f = wg.Add("");
    EXPECT_EQ(f->ifname(), c.added);
    EXPECT_EQ(f->LinuxPath(), "etc\\wireguard\\" + c.added + ".conf");
    EXPECT_TRUE(f->enabled());
  }
  TLinuxConf_WG wg;
  // Numbers run from 0 to 255, so 256 unnamed additions fill the list in order; the next one
  // throws and adds nothing.
  for (int i = 0; i < 256; ++i) wg.Add("");
  EXPECT_EQ(wg.List().Items(255)->ifname(), "wg255");
  EXPECT_EQ(wg.List().Items(123)->ifname(), "wg123");
  EXPECT_THROW(wg.Add(""), EWGValueError);
  EXPECT_EQ(wg.List().Count(), 256);
  // A name with path parts raises EDevicePathError, not the EWGValueError of a full list or a name
  // in use.
  EXPECT_THROW(wg.Add("../../etc/passwd"), EDevicePathError);
}

// Two interfaces of one name would write one file: the second is refused.
TEST(WireGuardFiles, ANameInUseIsRefused) {
  TLinuxConf_WG wg;
  wg.Add("wg1");
  EXPECT_THROW(wg.Add("wg1"), EWGValueError);
  EXPECT_EQ(wg.List().Count(), 1);
  EXPECT_EQ(wg.Add("")->ifname(), "wg0");
  EXPECT_EQ(wg.Add("")->ifname(), "wg2");
}

TEST(WireGuardFiles, FromDataSortsAndDropsWhatIsInvalid) {
  TLinuxConf_WG wg;
  AddInterface(wg, "wg2", ValidInterface());
  AddInterface(wg, "wg10", ValidInterface());
  TLinuxConf_WG_Conf* one = AddInterface(
      wg, "wg1",
      {"[interface]", std::string("privatekey = ") + kWgPriv2, "address = 10.1.0.1/24", "", "[Peer]",
       std::string("PublicKey = ") + kWgPub1, "AllowedIPs = 10.1.0.2/32", "", "[Peer]",
       std::string("PublicKey = ") + kWgPub3});
  AddInterface(wg, "wg3", {"[Interface]", "PrivateKey = not-a-key", "Address = 10.3.0.1/24"});
  AddInterface(wg, "wg4", {"[Interface]", std::string("PrivateKey = ") + kWgPriv1});
  wg.toData();
  wg.fromData();
  // Plain text order puts wg10 before wg2. wg3 falls out for its key and wg4 for its missing
  // address.
  EXPECT_EQ(Names(wg), (Lines{"wg1", "wg10", "wg2"}));
  // The peer without allowed addresses is gone, its interface stays, written as read.
  EXPECT_EQ(one->data(), (Lines{"[Interface]", std::string("privatekey = ") + kWgPriv2, "address = 10.1.0.1/24", "",
                                "[Peer]", std::string("PublicKey = ") + kWgPub1, "AllowedIPs = 10.1.0.2/32"}));
  EXPECT_TRUE(one->updated());
  EXPECT_EQ(wg.findIF("wg2")->data(), ValidInterface());
  // What is left out is reported with its file and line.
  const Lines& problems = wg.problems();
  ASSERT_EQ(problems.size(), 3u) << JoinStrings(problems, "\n");
  EXPECT_EQ(std::count_if(problems.begin(), problems.end(),
                          [](const std::string& p) {
                            return p.find("wg1.conf") != std::string::npos &&
                                   p.find("the peer at line 9 has no valid PublicKey or no AllowedIPs") != std::string::npos;
                          }),
            1)
      << JoinStrings(problems, "\n");

  // A peer marked for removal goes too.
  wg.findIF("wg1")->conf()->GetP(0)->remove = true;
  // The mark sits in the parsed content, so fromData follows directly. The peer's section goes
  // together with the blank line before it.
  wg.fromData();
  EXPECT_EQ(wg.findIF("wg1")->data(), (Lines{"[Interface]", std::string("privatekey = ") + kWgPriv2,
                                             "address = 10.1.0.1/24"}));
}

TEST(WireGuardFiles, QueriesAndPort) {
  TLinuxConf_WG wg;
  // wg0 has no key and wg1 no text at all, yet both can be queried because fromData has not run.
  TLinuxConf_WG_Conf* f = AddInterface(wg, "wg0", Lines{"[Interface]", "ListenPort = 51820"});
  AddInterface(wg, "wg1", {});
  wg.toData();
  EXPECT_TRUE(wg.hasIF("wg0"));
  EXPECT_FALSE(wg.hasIF("WG0"));
  EXPECT_EQ(wg.findIF("wg0"), f);
  EXPECT_EQ(wg.getIFIP("wg0"), "");
  EXPECT_EQ(f->port(), "51820");
  EXPECT_EQ(wg.findIF("wg1")->port(), "");
  TStrings ifs{"eth0"};
  wg.GetIfListA(ifs);
  EXPECT_EQ(ifs, (Lines{"eth0", "wg0", "wg1"}));
  wg.loadDefaults();
  EXPECT_EQ(wg.List().Count(), 0);
}

// The firewall script writes the port into a shell line, before any invalid interface
// is dropped: only a port number ever comes out.
TEST(WireGuardFiles, PortIsOnlyEverAPortNumber) {
  // A port is plain decimal digits from 1 to 65535. $CA6C is 51820 in hexadecimal and still gives
  // an empty port.
  const struct {
    const char* text;
    const char* port;
  } cases[] = {{"51820", "51820"}, {"$CA6C", ""}, {"0x10", ""}, {"1$(reboot)", ""}, {"51820;reboot", ""},
               {"0", ""}, {"65536", ""}};
  for (const auto& c : cases) {
    TLinuxConf_WG wg;
    TLinuxConf_WG_Conf* f = AddInterface(wg, "wg0", Lines{"[Interface]", std::string("ListenPort = ") + c.text});
    wg.toData();
    EXPECT_EQ(f->port(), c.port) << c.text;
  }
}

// The name becomes a file name, a wg-quick argument and a word of the firewall script.
TEST(WireGuardFiles, InterfaceNamesAreWhatWgQuickTakes) {
  // The longest accepted name here has 15 characters; the same letters with a sixteenth are
  // refused.
  for (const char* good : {"wg0", "office-vpn", "a_b=c+d.e", "abcdefghijklmno"}) {
    TLinuxConf_WG wg;
    EXPECT_EQ(wg.Add(good)->ifname(), good);
  }
  for (const char* bad : {"wg0\nreboot", "wg 0", "wg0;reboot", "$(reboot)", "abcdefghijklmnop", "wg\xC3\xA9"}) {
    TLinuxConf_WG wg;
    EXPECT_THROW(wg.Add(bad), EWGValueError) << bad;
    EXPECT_EQ(wg.List().Count(), 0) << bad;
  }
  TempFolder t;
  const std::string dir = t.path("wireguard");
  std::filesystem::create_directories(dir);
  for (const char* n : {"wg1.conf", "wg$(reboot).conf", "my vpn.conf"}) std::ofstream(dir + "/" + n) << "[Interface]\n";
  TLinuxConf_WG wg;
  // Loading a folder passes over files whose names Add would refuse, so they do not keep wg1 from
  // loading.
  wg.fromDir(dir);
  EXPECT_EQ(Names(wg), (Lines{"wg1"}));
}

TEST(WireGuardFiles, FolderListingAndLoading) {
  TempFolder t;
  const std::string dir = t.path("wireguard");
  // A folder whose name ends in .conf must not be listed as a file.
  std::filesystem::create_directories(dir + "/sub.conf");
  for (const char* n : {"wg1.conf", "WG0.conf", "notes.txt"}) std::ofstream(dir + "/" + n) << "[Interface]\n# " << n;
  TLinuxConf_WG wg;
  EXPECT_EQ(wg.FileListDir(dir, true), (Lines{"WG0", "wg1"}));
  EXPECT_EQ(wg.FileListDir(dir, false), (Lines{dir + "/WG0.conf", dir + "/wg1.conf"}));
  EXPECT_TRUE(wg.FileListDir(t.path("missing"), true).empty());
  wg.fromDir(dir);
  EXPECT_EQ(Names(wg), (Lines{"WG0", "wg1"}));
  EXPECT_EQ(wg.findIF("wg1")->data(), (Lines{"[Interface]", "# wg1.conf"}));
}

TEST(WireGuardFiles, CopyFilesTakesTheTextsNotTheParsedContent) {
  TLinuxConf_WG src;
  TLinuxConf_WG_Conf* f = AddInterface(src, "wg3", ValidInterface());
  src.toData();
  f->conf()->I()->SetpAddress("10.9.0.1/24");  // not written by fromData yet
  TLinuxConf_WG dst;
  dst.Add("wg7");
  dst.CopyFiles(src);
  EXPECT_EQ(Names(dst), Lines{"wg3"});
  EXPECT_EQ(dst.findIF("wg3")->LinuxPath(), "etc\\wireguard\\wg3.conf");
  EXPECT_EQ(dst.findIF("wg3")->conf()->I()->pAddress(), "10.0.0.1/24");
  EXPECT_TRUE(dst.findIF("wg3")->enabled());
}

}  // namespace
}  // namespace gw
