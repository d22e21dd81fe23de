#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "archive_fixture.h"
#include "setup_LinuxConf_WS.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

TEST(WebServer, CertificateFilesAreNamedAfterTheirPort) {
  TLinuxConf_WebServerSSL s;
  EXPECT_EQ(s.port(), 80);
  EXPECT_EQ(s.cert()->LinuxPath(), "etc\\ssl\\certs\\web_server_cert.pem");
  EXPECT_EQ(s.key()->LinuxPath(), "etc\\ssl\\private\\web_server_key.pem");
  EXPECT_EQ(s.cert()->mode(), lcm_Manual);
  EXPECT_EQ(s.key()->mode(), lcm_Manual);
  EXPECT_TRUE(s.cert()->data().empty());
  s.Setport(443);
  EXPECT_EQ(s.cert()->LinuxPath(), "etc\\ssl\\certs\\443_web_server_cert.pem");
  EXPECT_EQ(s.key()->LinuxPath(), "etc\\ssl\\private\\443_web_server_key.pem");

  // The dialog's data object: filled from the files, applied back with a new port.
  s.cert()->Setcontent("CERT\r\n");
  s.toData();
  EXPECT_EQ(s.data().port, 443);
  EXPECT_EQ(s.data().cert, "CERT\r\n");
  EXPECT_EQ(s.data().key, "");
  s.data().port = 8443;
  s.data().key = "KEY\nLINE2\n";
  s.fromData();
  EXPECT_EQ(s.key()->LinuxPath(), "etc\\ssl\\private\\8443_web_server_key.pem");
  EXPECT_EQ(s.key()->data(), (std::vector<std::string>{"KEY", "LINE2"}));
  s.loadDefaults();
  EXPECT_EQ(s.cert()->content(), "");
  EXPECT_EQ(s.key()->LinuxPath(), "etc\\ssl\\private\\8443_web_server_key.pem");
}

TEST(WebServer, ACertificateSetIsValidOnlyWithCertificateAndKey) {
  struct Case {
    const char* cert;
    const char* key;
    bool valid;
  };
  const Case cases[] = {{"C", "K", true}, {"C", "", false}, {"", "K", false}, {"", "", false}};
  for (const Case& k : cases) {
    TLinuxConf_WebServerSSL s;
    s.cert()->Setcontent(k.cert);
    s.key()->Setcontent(k.key);
    EXPECT_EQ(s.isValid(), k.valid) << k.cert << "/" << k.key;
  }
}

TEST(WebServer, SetsAreFoundByPort) {
  test::TestSettings settings;
  TLinuxConf_WebServerSSLList ssl;
  ssl.Add(nullptr, 8080);
  EXPECT_EQ(ssl.Find(80), nullptr);
  TLinuxConf_WebServerSSL* s80 = ssl.Add(nullptr, 80);
  EXPECT_EQ(ssl.Find(80), s80);
  EXPECT_EQ(ssl.Get(1), s80);
  EXPECT_EQ(ssl.Get(2), nullptr);
  EXPECT_EQ(ssl.Get(-1), nullptr);

  TLinuxConf_WebServerFilesList files;
  TLinuxConf_WebServerFiles* f = files.Add(nullptr, 8080);
  EXPECT_EQ(files.Find(8080), f);
  EXPECT_EQ(files.Find(80), nullptr);
  EXPECT_EQ(files.Get(0), f);
}

TEST(WebServer, PageFilesWithoutAFolderOfTheirOwnUseThePortsUnpackFolder) {
  test::TestSettings settings;
  TLinuxConf_WebServerFiles f;
  EXPECT_EQ(f.tmpBase(), TSettings::Instance().TempOpenFolder());
  EXPECT_EQ(f.dir(), "");
  f.Setport(8080);
  EXPECT_EQ(f.dir(), TSettings::Instance().TempOpenFolder() + "var/www-8080");
  f.SettmpBase("/unpacked/");
  EXPECT_EQ(f.tmpDir(), "/unpacked/var/www-8080");
  f.toData();
  EXPECT_EQ(f.data().port, 8080);
  EXPECT_EQ(f.data().dir, TSettings::Instance().TempOpenFolder() + "var/www-8080");

  // A data object without a folder drops the port and its content.
  const std::string src = settings.dir("pages");
  test::WriteBytes(src + "index.html", "<html/>");
  f.LoadFromDir(src);
  EXPECT_TRUE(fs::exists(f.scratch().dir() + "/index.html"));
  f.data().dir = "";
  f.fromData();
  EXPECT_EQ(f.port(), 0);
  EXPECT_EQ(f.dir(), "");
  EXPECT_FALSE(fs::exists(f.scratch().dir()));
}

TEST(WebServer, SavedPageFilesAreListedWithTheirDevicePaths) {
  test::TestSettings settings;
  const std::string src = settings.dir("site");
  test::WriteBytes(src + "index.html", "<html/>");
  test::WriteBytes(src + "img/a.png", "PNG");
  fs::create_symlink("/etc/passwd", src + "secret");
  TLinuxConf_WebServerFiles f;
  f.Setport(80);
  f.data().port = 80;
  f.data().dir = src;
  f.fromData();
  f.LoadFiles();
  const std::string save = settings.dir("save");
  const std::string lines = f.SaveToDir2(save);
  EXPECT_EQ(lines, "/var/www-80/img/a.png=" + save + "var/www-80/img/a.png\r\n" + "/var/www-80/index.html=" + save +
                       "var/www-80/index.html\r\n");
  EXPECT_EQ(test::ReadFile(save + "var/www-80/img/a.png"), "PNG");
  // Changes to the user's folder after loading do not reach the saved copy.
  test::WriteBytes(src + "late.html", "late");
  EXPECT_EQ(f.SaveToDir2(settings.dir("save2")).find("late.html"), std::string::npos);
  const std::string scratch = f.scratch().dir();
  f.loadDefaults();
  EXPECT_FALSE(fs::exists(scratch));
  EXPECT_EQ(f.port(), 0);
}

TEST(WebServer, APageNameThatWouldBreakItsListLineIsLeftOut) {
  test::TestSettings settings;
  const std::string src = settings.dir("hostile");
  test::WriteBytes(src + "index.html", "<html/>");
  for (const char* name : {"x\n/etc/shadow=evil", "d\r\n/etc/passwd=x/p.html", "bad\r.html"})
    test::WriteBytes(src + name, "x");
  TLinuxConf_WebServerFiles f;
  f.Setport(80);
  f.LoadFromDir(src);
  const std::string save = settings.dir("save");
  EXPECT_EQ(f.SaveToDir2(save), "/var/www-80/index.html=" + save + "var/www-80/index.html\r\n");
}

}  // namespace
}  // namespace gw
