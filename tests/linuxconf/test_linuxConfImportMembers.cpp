/*
 * Checks the member models of TLinuxConf: tunnels, web server certificates and files, the Python
 * functions and the comtrade settings. The constructor makes one tunnel and one web server set of
 * each kind, loadDefaults removes them, and the tests then add their own. fromFiles reads the
 * members from their files, toFiles writes them back, and CopyByFiles carries them to another
 * aggregate.
 */
#include <gtest/gtest.h>

#include "archive_fixture.h"
#include "linux_test_doc.h"
#include "setup_LinuxConf.h"

namespace gw {
namespace {

using Lines = std::vector<std::string>;

TEST(LinuxConfMembers, CreateMakesOneOfEachAndTheDefaultsEmptyThem) {
  test::TestSettings settings;
  test::ProductDoc doc("QBM-C");
  TLinuxConf lc(&doc);
  ASSERT_EQ(lc.VPNList().Count(), 1);
  EXPECT_EQ(lc.VPNList().GetItem(0)->tunID(), 0);
  EXPECT_EQ(lc.VPNList().GetItem(0)->ZXTData(), &doc);
  ASSERT_NE(lc.Getfile_WebServer_SSL(0), nullptr);
  // The port is part of the file name, so two sets for different ports do not share a file.
  EXPECT_EQ(lc.Getfile_WebServer_SSL(0)->cert()->LinuxPath(), "etc\\ssl\\certs\\80_web_server_cert.pem");
  ASSERT_NE(lc.Getfile_WebServerFiles(0), nullptr);
  EXPECT_EQ(lc.Getfile_WebServerFiles(0)->port(), 80);
  EXPECT_EQ(lc.Getfile_WebServerFiles(1), nullptr);
  EXPECT_EQ(lc.functionsPy()->file_functions_py->LinuxPath(), "usr\\local\\etc\\vanko\\python\\functions.py");
  // The member models keep their files in lists of their own.
  EXPECT_EQ(lc.LinuxConfFileList()->IndexOf(lc.functionsPy()->file_functions_py), -1);
  EXPECT_EQ(lc.LinuxConfFileList()->IndexOf(lc.comtrade()->comtrade_id()), -1);

  // Set first, so that loadDefaults has a text to empty; argc then answers -1, as for a function
  // it does not know.
  lc.functionsPy()->file_functions_py->Setdata({"def pyA(x):"});
  lc.loadDefaults();
  EXPECT_EQ(lc.VPNList().Count(), 0);
  EXPECT_EQ(lc.file_WebServer_SSL_list().Count(), 0);
  EXPECT_EQ(lc.file_WebServerFiles_list().Count(), 0);
  EXPECT_TRUE(lc.functionsPy()->file_functions_py->data().empty());
  EXPECT_EQ(lc.functionsPy()->argc("pyA"), -1);
  EXPECT_EQ(lc.comtrade()->settings()->IEDCapacity, 10);
}

TEST(LinuxConfMembers, WebServerSetsAreFoundOrAddedByPort) {
  test::TestSettings settings;
  test::ProductDoc doc("QBM-C");
  TLinuxConf lc(&doc);
  lc.loadDefaults();
  TLinuxConf_WebServerSSL* s8080 = lc.AddWebServerSSL(8080);
  // No set has port 80 yet, so this call adds one; the same call below finds it, which leaves two
  // sets, 8080 and 80.
  TLinuxConf_WebServerSSL* s80 = lc.Getfile_WebServer_SSL_P(80);
  EXPECT_NE(s80, s8080);
  EXPECT_EQ(s80->key()->fname(), "80_web_server_key.pem");
  EXPECT_EQ(lc.Getfile_WebServer_SSL_P(80), s80);
  EXPECT_EQ(lc.file_WebServer_SSL_list().Count(), 2);
  TLinuxConf_WebServerFiles* f = lc.Getfile_WebServerFiles_P(8443);
  EXPECT_EQ(f->port(), 8443);
  EXPECT_EQ(lc.Getfile_WebServerFiles_P(8443), f);
  EXPECT_EQ(lc.file_WebServerFiles_list().Count(), 1);
  lc.ClearWebServerSSL();
  EXPECT_EQ(lc.Getfile_WebServer_SSL(0), nullptr);
}

TEST(LinuxConfMembers, TheBulkStepsReachTheMemberModels) {
  test::TestSettings settings;
  test::ProductDoc doc("ZRK-A");
  TLinuxConf lc(&doc);
  lc.loadDefaults();
  // A tunnel gets the document, and with it the template of the document's kind.
  TLinuxConf_VPN* t = lc.AddVPN(-1);
  // With -1 for the number, the first tunnel of an empty list gets 0.
  EXPECT_EQ(t->tunID(), 0);
  EXPECT_EQ(t->data().tls_timeout, -1);
  lc.AddVPN(4)->data().Setok(false);
  lc.functionsPy()->file_functions_py->Setdata({"def pyScale(x, k):"});
  lc.comtrade()->providers()->conf()->Setdata({"127.0.0.1,7001,10.0.0.9,/rec"});
  t->conf()->Setdata({"dev tun0", "ping 25"});
  lc.fromFiles();
  EXPECT_EQ(lc.functionsPy()->argc("pyScale"), 2);
  EXPECT_EQ(lc.comtrade()->providers()->list().Count(), 1);
  EXPECT_EQ(t->data().ping, 25);

  t->data().ping = 40;
  lc.comtrade()->settings()->IEDCapacity = 77;
  // t is used after this call, so toFiles must keep the object of a tunnel that stays, while it
  // drops the other.
  lc.toFiles();
  EXPECT_EQ(lc.VPNList().Count(), 1);  // the tunnel that is not ok went
  EXPECT_EQ(t->conf()->data(), (Lines{"dev tun0", "ping 40"}));
  EXPECT_NE(std::find(lc.comtrade()->settings()->conf()->data().begin(),
                      lc.comtrade()->settings()->conf()->data().end(), "IED_FILES_SIZE_MAX=\"77\""),
            lc.comtrade()->settings()->conf()->data().end());
  // Unsaved changes of a tunnel go when the tunnels are read again.
  t->data().ping = 99;
  lc.cancelVPNData();
  // toFiles wrote 40 into the file before, and that is what comes back.
  EXPECT_EQ(t->data().ping, 40);
}

TEST(LinuxConfMembers, CopyByFilesCopiesTheirFiles) {
  test::TestSettings settings;
  test::ProductDoc doc("QBM-C");
  TLinuxConf src(&doc), dst(&doc);
  src.loadDefaults();
  dst.loadDefaults();
  // The texts are set straight into the files and src does not read them, so the counts and values
  // found in dst come from its own reading after the copy.
  src.functionsPy()->file_functions_py->Setdata({"def pyMul(a, b, c):"});
  src.comtrade()->comtrade_id()->Setdata({"gw-7"});
  src.comtrade()->servers()->conf()->Setdata({"user,host,/in"});
  src.comtrade()->settings()->conf()->Setdata({"IED_FILES_SIZE_MAX=\"33\""});
  TLinuxConf_WebServerSSL* ssl = src.AddWebServerSSL(443);
  ssl->cert()->Setcontent("CERT");
  ssl->key()->Setcontent("KEY");
  src.AddWebServerFiles(8080)->SettmpBase("/unpacked/");
  TLinuxConf_VPN* v = src.AddVPN(2);
  // Set in the model alone, without toFiles: the copied tunnel gets its files from these values,
  // while the source's ca file stays empty.
  v->data().cipher = "AES-256-GCM";
  v->data().ca = "CA";
  // Tunnel 5 must be gone after the copy, which leaves tunnel 2 alone.
  dst.AddVPN(5);
  dst.CopyByFiles(src);

  EXPECT_EQ(dst.functionsPy()->argc("pyMul"), 3);
  EXPECT_EQ(dst.comtrade()->comtrade_id()->data(), Lines{"gw-7"});
  EXPECT_EQ(dst.comtrade()->servers()->list().Count(), 1);
  EXPECT_EQ(dst.comtrade()->settings()->IEDCapacity, 33);
  ASSERT_EQ(dst.file_WebServer_SSL_list().Count(), 1);
  EXPECT_EQ(dst.Getfile_WebServer_SSL(0)->port(), 443);
  EXPECT_TRUE(dst.Getfile_WebServer_SSL(0)->isValid());
  ASSERT_EQ(dst.file_WebServerFiles_list().Count(), 1);
  // Made of the base, a fixed part and the port: /unpacked/ with 8080 gives
  // /unpacked/var/www-8080.
  EXPECT_EQ(dst.Getfile_WebServerFiles(0)->dir(), "/unpacked/var/www-8080");
  ASSERT_EQ(dst.VPNList().Count(), 1);
  const TLinuxConf_VPN* c = dst.VPNList().GetItem(0);
  EXPECT_EQ(c->tunID(), 2);
  EXPECT_EQ(c->data().cipher, "AES-256-GCM");
  EXPECT_EQ(c->ca()->content(), "CA\r\n");
  EXPECT_EQ(c->ZXTData(), &doc);
  // The source is left as it was.
  EXPECT_EQ(v->ca()->content(), "");
}

}  // namespace
}  // namespace gw
