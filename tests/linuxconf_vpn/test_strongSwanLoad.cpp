// swanctl.conf and ipsec.conf files as the program writes them, read by strongSwan itself:
// swanctl loads them into a running charon, the starter parses ipsec.conf. Every connection,
// pool and secret of a file strongSwan reads must still be there, unchanged, in the copy the
// program writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "gw_test_support.h"
#include "setup_LinuxConf_strongSwanText.h"
#include "strongswan_runner.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using test::Has;
using test::JoinLines;
using test::kStarter;
using test::LoadIntoCharon;
using test::Loaded;
using test::SplitLines;
using test::StarterReads;
using test::SwanctlLoad;

// A minimal connection charon takes, for the layouts around it.
constexpr const char* kPeer =
    "remote_addrs = 192.0.2.1\n"
    "local {\n auth = psk\n}\n"
    "remote {\n auth = psk\n}\n"
    "children {\n net {\n local_ts = 10.0.0.0/24\n }\n}\n";

// Each layout is loaded into charon twice, first as given and then as TVICIFormat writes it after
// reading it, and the two results must agree. The first load is checked with ASSERT, so a layout
// strongSwan itself does not take ends the test before the writer is judged by it.
TEST_F(SwanctlLoad, WrittenCopiesOfValidLayoutsLoadTheSame) {
  // This already holds a local, a remote and a children block. Where a case adds another local or
  // remote block behind it, strongSwan merges the blocks of the same name into one section.
  const std::string peer = kPeer;
  struct Case {
    const char* what;
    std::string text;
    // The number swanctl must report for the original text, which shows that charon saw the layout
    // as meant and did not skip part of it.
    int connections;
    // Names that must be reported as loaded from the original; an empty list asks for none.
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
    // The counter is raised before use, so the first layout gives case1_in.conf and
    // case1_out.conf.
    const std::string base = "case" + std::to_string(++n);
    const Loaded original = LoadIntoCharon(charon_, base + "_in.conf", c.text);
    // The layout itself is one strongSwan reads.
    ASSERT_EQ(original.exitCode, 0) << c.what << "\n" << JoinLines(original.loaded);
    ASSERT_TRUE(Has(original.loaded, "successfully loaded " + std::to_string(c.connections) + " connections"))
        << c.what << "\n" << JoinLines(original.loaded);
    // In the last layout this asks for both ike-office and ike-home, so the section behind the
    // two-line secret has to be reached as well.
    for (const auto& s : c.secrets)
      ASSERT_TRUE(Has(original.loaded, "loaded ike secret '" + s + "'")) << c.what << "\n" << JoinLines(original.loaded);

    TVICIFormat f;
    // The text goes in line by line, so the quoted secret with a line break arrives in two pieces
    // that belong to one value.
    f.SetStrings(SplitLines(c.text));
    Lines written;
    f.GetStrings(written);
    const Loaded copy = LoadIntoCharon(charon_, base + "_out.conf", JoinLines(written));
    EXPECT_EQ(copy.exitCode, 0) << c.what << "\n" << JoinLines(written) << JoinLines(copy.loaded);
    // The whole report is compared, line by line and in order: a secret or pool lost, added or
    // moved in the copy shows up here even if the exit code is 0.
    EXPECT_EQ(copy.loaded, original.loaded) << c.what << "\n" << JoinLines(written);
    // The report above names what was loaded; the listing of connections also shows their
    // settings, such as a changed id or address.
    EXPECT_EQ(copy.conns, original.conns) << c.what << "\n" << JoinLines(written);
    EXPECT_EQ(copy.pools, original.pools) << c.what << "\n" << JoinLines(written);
  }
}

// Values the program sets hold characters the grammar gives a meaning to; charon still gets
// them whole, and the rest of the file (secrets included) loads.
TEST_F(SwanctlLoad, ProgramValuesWithSpecialCharactersLoad) {
  TVICIFormat f;
  // The connection comes from text and the values below are set on top of it: local and remote
  // exist already, while the secrets section does not and has to come into being with the first
  // key set in it.
  f.SetStrings(SplitLines(std::string("connections {\n  con0 {\n") + kPeer + "  }\n}\n"));
  // Written bare, this value would end at "#", where a comment starts.
  f.SetKVP("connections.con0.remote.id", "O=ACME #7, CN=gw");
  // The inner quotes have to be escaped once the value is quoted, and the braces must not open or
  // close a section.
  f.SetKVP("connections.con0.local.id", "say \"hi\" {x}");
  f.SetKVP("secrets.ike-0.secret", EncodeSecret("J\xC3\xBCrgen #1 {}"));
  // A bare value ends with its line, so the second half would be read as a new statement and upset
  // the rest of the file.
  f.SetKVP("secrets.ike-1.secret", "first\nsecond");
  f.SetKVP("secrets.ike-1.id-0", "%any");
  Lines written;
  f.GetStrings(written);
  const Loaded r = LoadIntoCharon(charon_, "program.conf", JoinLines(written));
  EXPECT_EQ(r.exitCode, 0) << JoinLines(written) << JoinLines(r.loaded);
  EXPECT_TRUE(Has(r.loaded, "successfully loaded 1 connections")) << JoinLines(r.loaded);
  EXPECT_TRUE(Has(r.loaded, "loaded ike secret 'ike-0'")) << JoinLines(r.loaded);
  EXPECT_TRUE(Has(r.loaded, "loaded ike secret 'ike-1'")) << JoinLines(r.loaded);
  // The ids must come back without the quotes and escapes that the file needs around them.
  EXPECT_NE(r.conns.find("id: O=ACME #7, CN=gw"), std::string::npos) << r.conns;
  EXPECT_NE(r.conns.find("id: say \"hi\" {x}"), std::string::npos) << r.conns;
}

// A fresh folder for the starter's runs; empty when the starter is missing or no folder can be made.
fs::path StarterFolder() {
  // EXPECT and an empty result are used because ASSERT cannot leave a function that returns a
  // value; the callers stop on the empty path.
  EXPECT_TRUE(fs::exists(kStarter)) << kStarter << " is missing (scripts/deps installs strongswan-charon)";
  if (!fs::exists(kStarter)) return {};
  // mkdtemp writes the final name over the X's, so this must be a writable array; afterwards it
  // holds the folder's path.
  char tmpl[] = "/tmp/gw_starter_XXXXXX";
  return mkdtemp(tmpl) ? fs::path(tmpl) : fs::path();
}

// The starter reads two files: the original with a con0 section typed by hand, and the copy
// TStrokeFormat writes after the same four keys were set. What it prints must be equal for both.
TEST(StarterLoad, WrittenIpsecConfReadsTheSame) {
  if (geteuid() != 0)
    GTEST_SKIP() << "the starter needs root to run charon in a network namespace of its own";
  const fs::path dir = StarterFolder();
  ASSERT_FALSE(dir.empty());
  // The leftid covers the escapes inside quotes: a doubled backslash, escaped quotes, \t, and a
  // backslash at the line's end that joins the next line. The leftsubnet has its comment directly
  // behind the value, with no blank.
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
  // The part before the dot is the full section header, "conn con0". The original has no such
  // section, so it is new in the copy.
  f.SetKVP("conn con0.right", "198.51.100.1");
  f.SetKVP("conn con0.rightid", "C=EE, O=Vanko #2 {lab}, CN=peer");
  f.SetKVP("conn con0.leftid", "@gw");
  f.SetKVP("conn con0.auto", "add");
  Lines written;
  f.GetStrings(written);

  // The reference lists the keys in the order they were set above. The rightid is quoted by hand
  // here because of its blanks and "#", whereas SetKVP was given the bare value.
  const std::string fromUser = StarterReads(dir / "user", original + "conn con0\n\tright=198.51.100.1\n"
                                                                      "\trightid=\"C=EE, O=Vanko #2 {lab}, CN=peer\"\n"
                                                                      "\tleftid=@gw\n\tauto=add\n");
  const std::string fromCopy = StarterReads(dir / "copy", JoinLines(written));
  std::error_code ec;
  // Both outputs are held in strings by now, so the folder can go before the checks. With the
  // error code passed in, a failed removal does not throw and end the test.
  fs::remove_all(dir, ec);
  // Two files refused in the same way would also give equal output, so the reference must first be
  // shown to parse and to yield the expected values.
  EXPECT_EQ(fromUser.find("parsing error"), std::string::npos) << fromUser;
  EXPECT_NE(fromUser.find("rightid=O=ACME #7, CN=gw"), std::string::npos) << fromUser;
  // The line break after "tab" is gone: the backslash before it joined the two lines into
  // "tabcontinued".
  EXPECT_NE(fromUser.find("leftid=back\\slash \"quoted\"\ttabcontinued"), std::string::npos) << fromUser;
  EXPECT_EQ(fromCopy, fromUser) << JoinLines(written);
}

// Lines outside the sections that the starter takes (a version line, an indented key before
// the first section, "conn" and a tab) are written so that it still takes them.
TEST(StarterLoad, LinesOutsideTheSectionsStayLoadable) {
  if (geteuid() != 0)
    GTEST_SKIP() << "the starter needs root to run charon in a network namespace of its own";
  const fs::path dir = StarterFolder();
  ASSERT_FALSE(dir.empty());
  const std::string original =
      "version 2\n"
      "\tk=v\n"
      "conn\tbranch\n"
      "\tright=192.0.2.2\n"
      "config setup\n"
      "\tuniqueids=yes\n"
      "conn office\n"
      "\tright=192.0.2.1\n"
      "\tauto=add\n";
  TStrokeFormat f;
  f.SetStrings(SplitLines(original));
  // One value is changed in office, the last section of the text, so the reference below can get
  // the same change by adding a line at the end.
  f.SetKVP("conn office.rightid", "@peer");
  Lines written;
  f.GetStrings(written);
  // Twice: what the program reads back from its own file it writes the same way.
  TStrokeFormat again;
  // Reading the written lines again and writing them must change nothing, or the file would drift
  // with every save.
  again.SetStrings(written);
  Lines rewritten;
  again.GetStrings(rewritten);
  EXPECT_EQ(rewritten, written);

  const std::string fromUser = StarterReads(dir / "user", original + "\trightid=@peer\n");
  const std::string fromCopy = StarterReads(dir / "copy", JoinLines(written));
  std::error_code ec;
  fs::remove_all(dir, ec);
  EXPECT_NE(fromUser.find("Loading conn 'office'"), std::string::npos) << fromUser;
  // Finding branch shows that the starter takes "conn" followed by a tab as a section header, so
  // the comparison below covers that section too.
  EXPECT_NE(fromUser.find("Loading conn 'branch'"), std::string::npos) << fromUser;
  EXPECT_EQ(fromCopy, fromUser) << JoinLines(written);
}

}  // namespace
}  // namespace gw
