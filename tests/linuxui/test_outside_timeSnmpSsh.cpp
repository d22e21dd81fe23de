// Tried from outside: SSH key lines against ssh-keygen, the SNMP dialog over a
// disable and enable, remote syslog values as the shell reads them.
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>

#include "gw_test_support.h"
#include "linux_test_doc.h"
#include "setup_LinuxConf_SNMP.h"
#include "setup_RemoteSyslog.h"
#include "setup_SNMP_Form.h"
#include "setup_generalConf.h"
#include "setup_sshAuthKeys.h"
#include "settings_fixture.h"

namespace gw {
namespace {

using test::SettingsTest;

const std::string kEd = "AAAAC3NzaC1lZDI1NTE5AAAAIAABAgMEBQYHCAkKCwwNDg8QERITFBUWFxgZGhscHR4f";

// Whether ssh-keygen (sshd's key parser) reads the line as a key.
bool SshKeygenReads(const std::string& line) {
  test::TempDir dir;
  dir.write("authorized_keys", line + "\n");
  const test::TToolRun r = test::RunTool({"ssh-keygen", "-l", "-f", dir.path("authorized_keys")}, true);
  EXPECT_TRUE(r.started) << "ssh-keygen is not installed";
  return r.exitCode == 0;
}

// A line the window accepts is a line ssh-keygen reads: a blob holding only the type
// name, an ed25519 key of 16 bytes or an RSA modulus of 72 bits are no keys.
TEST(SSHKeyLinesOutside, AcceptedLinesAreTheLinesSshKeygenReads) {
  const std::string lines[] = {
      "ssh-ed25519 " + kEd + " good",
      "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5 typeonly",
      "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAEAABAgMEBQYHCAkKCwwNDg8= short",
      "ssh-rsa AAAAB3NzaC1yc2EAAAADAQABAAAACQABAgMEBQYHCA== tiny",
      "ssh-ed25519 " + kEd + "AAAA trailing",
  };
  for (const std::string& l : lines) EXPECT_EQ(CheckSSHKeyLine(l).empty(), SshKeygenReads(l)) << l;
}

// Keys as ssh-keygen -C writes them (a comment with blanks) or with tabs between the words
// are read by sshd: they can be added, and the grid shows their type, not the key.
TEST(SSHKeyLinesOutside, KeysWithABlankInTheCommentOrTabsAreTakenAndShown) {
  const std::string lines[] = {"ssh-ed25519 " + kEd + " carol laptop", "ssh-ed25519\t" + kEd + "\tcarol",
                               "no-pty ssh-ed25519 " + kEd + " carol at home"};
  for (const std::string& l : lines) {
    ASSERT_TRUE(SshKeygenReads(l)) << l;
    EXPECT_EQ(CheckSSHKeyLine(l), "") << l;
    EXPECT_EQ(SSHKeyRowOf(l).type, "ssh-ed25519") << l;
  }
}

// sshd skips a key line whose options it does not know ("bad options"): refused here too.
TEST(SSHKeyLinesOutside, OptionsSshdDoesNotKnowAreRefused) {
  for (const char* o : {"bogus", "no-pty,nonsense", "from=\"10.0.0.0/8\",frm=\"x\""})
    EXPECT_FALSE(CheckSSHKeyLine(std::string(o) + " ssh-ed25519 " + kEd + " x").empty()) << o;
}

class SNMPOutside : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    Use("HLK-CL-S4-N");
    TLinuxConf_SNMP& s = *lc().snmp();
    s.enabled = true;
    s.AgentInterface = "eth0";
    s.SetManagerNetblocksSt("192.0.2.0/24");
    s.SystemLocation = "Substation 4";
    s.SystemContact = "ops@example.org";
    s.Community = "public";
    s.TrapSinks = {"\"192.0.2.9\" \"traps\""};
    s.toFile();
    lc().toIPtablesFile();
  }
  TFrame_SNMP* fr() { return GetFormSNMP()->Frame_SNMP1; }
};

// Switched off and on again: community, location, contact and sinks are still there
// (off keeps the other fields), not read back empty from the commented-out file.
TEST_F(SNMPOutside, OffThenOnAgainKeepsCommunityLocationAndSinks) {
  act = [&](QDialog& d) {
    fr()->CheckBoxEnable->click();
    Press(d, "Button_OK");
  };
  ASSERT_EQ(ShowModal(*GetFormSNMP()), QDialog::Accepted);
  ASSERT_FALSE(lc().snmp()->enabled);
  act = [&](QDialog& d) {
    fr()->CheckBoxEnable->click();
    EXPECT_EQ(fr()->Edit_Community->text(), "public");
    EXPECT_EQ(fr()->Edit_SystemLocation->text(), "Substation 4");
    EXPECT_EQ(CellOf(fr()->AdvStringGrid_TrapSinks, 0, 2), "192.0.2.9");
    Press(d, "Button_OK");
  };
  ASSERT_EQ(ShowModal(*GetFormSNMP()), QDialog::Accepted);
  EXPECT_EQ(lc().snmp()->Community, "public");
  EXPECT_NE(lc().snmp()->file_snmpd_conf->content().find("rocommunity public"), std::string::npos);
}

// A manager list of which the firewall can use nothing admits no manager, as an empty
// one does: reported as well.
TEST_F(SNMPOutside, AManagerListWithoutOneUsableEntryIsReported) {
  for (const char* text : {"192.0.2.0/24;10.0.0.5", "host", "10.0.0.300"}) {
    SCOPED_TRACE(text);
    answers.clear();
    act = [&](QDialog& d) {
      fr()->Edit_ManagementIP1->setText(text);
      Press(d, "Button_OK");
    };
    ShowModal(*GetFormSNMP());
    EXPECT_EQ(lc().file_S39iptables->content().find("--dport 161"), std::string::npos);
    EXPECT_EQ(answers.asked().size(), 1u);
  }
}

// What the shell that starts syslogd takes for the switch: a quoted "no" is off too.
TEST(RemoteSyslogOutside, TheSwitchIsReadAsTheShellReadsIt) {
  const char* lines[] = {"SYSLOGD_REMOTE=\"no\"", "SYSLOGD_REMOTE='no'", "SYSLOGD_REMOTE=no # off for now",
                         "export SYSLOGD_REMOTE=no", "SYSLOGD_REMOTE=yes"};
  for (const char* l : lines) {
    test::TempDir dir;
    dir.write("syslogd", std::string(l) + "\n");
    const test::TToolRun r =
        test::RunTool({"dash", "-c", ". \"$1\"; printf %s \"$SYSLOGD_REMOTE\"", "sh", dir.path("syslogd")});
    ASSERT_TRUE(r.started);
    EXPECT_EQ(ReadRemoteSyslog({l}).enabled, r.output != "no") << l << " -> " << r.output;
  }
}

// A port syslogd cannot send to is a problem like a missing one.
TEST(RemoteSyslogOutside, APortOutsideOneTo65535IsAProblem) {
  for (const char* port : {"0", "65536", "99999999999"})
    EXPECT_FALSE(RemoteSyslogProblem({true, "192.0.2.7", port}).empty()) << port;
}

class TimingOutside : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    Use("HLK-CL-S4-N");
  }
};

// A time-out a loaded file holds above the spin range (the field holds up to 65535) is
// not cut to 32767 by a close without an edit; it stays, or the user is told.
TEST_F(TimingOutside, ACloseWithoutEditKeepsATimeoutAboveTheSpinRange) {
  doc().GeneralConf->DevInitTimeout = 40000;
  act = [&](QDialog& d) { d.close(); };
  ShowModal(*GetClockTimezone_Settings());
  EXPECT_TRUE(doc().GeneralConf->DevInitTimeout == 40000 || !answers.asked().empty())
      << doc().GeneralConf->DevInitTimeout;
}

}  // namespace
}  // namespace gw
