#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

std::string PageName(int i) { return "p" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".html"; }

// Every entry below the folder that is a link, relative.
std::vector<std::string> LinksBelow(const std::string& folder) {
  std::vector<std::string> r;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_symlink()) r.push_back(e.path().lexically_relative(folder).string());
  return r;
}

TEST(WebServer, EveryRegularPageIsCopiedAndNothingElse) {
  test::TestSettings settings;
  const std::string src = settings.dir("pages");
  for (int i = 0; i < 50; ++i) test::WriteBytes(src + (i % 5 ? "" : "sub/") + PageName(i), "page " + std::to_string(i));
  ASSERT_EQ(::mkfifo((src + "p25.fifo").c_str(), 0644), 0);
  fs::create_symlink("/etc/shadow", src + "shadow.html");
  fs::create_directory_symlink("/", src + "sub/root");
  TLinuxConf_WebServerFiles f;
  f.Setport(80);
  f.LoadFromDir(src);
  // Each entry left out is named.
  for (const char* name : {"p25.fifo", "shadow.html", "sub/root"})
    EXPECT_TRUE(std::any_of(f.problems().begin(), f.problems().end(),
                            [&](const std::string& p) { return p.starts_with(std::string(name) + ":"); }))
        << name;
  EXPECT_EQ(f.problems().size(), 3u);
  EXPECT_TRUE(LinksBelow(f.scratch().dir()).empty());
  const std::string save = settings.dir("save");
  const std::string lines = f.SaveToDir2(save);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 50) << lines;
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(test::ReadFile(save + "var/www-80/" + (i % 5 ? "" : "sub/") + PageName(i)), "page " + std::to_string(i));
  EXPECT_TRUE(LinksBelow(save).empty());
  EXPECT_FALSE(fs::exists(fs::symlink_status(save + "var/www-80/p25.fifo")));
}

// A page the user cannot read: the others are copied, the page is named, and the save
// fails rather than carry a page set with a page missing. Run as a user in a child,
// since root reads every file.
TEST(WebServer, APageThatCannotBeReadIsNamedAndFailsTheSave) {
  // Folders the user can reach: below the system's temporary folder.
  const std::string top = (fs::temp_directory_path() / ("gw_pages_" + std::to_string(::getpid()))).string() + "/";
  const std::string base = top + "ZXT_rw/";
  const std::string src = top + "pages/";
  fs::create_directories(base);
  fs::create_directories(src);
  for (int i = 0; i < 11; ++i) test::WriteBytes(src + PageName(i), "page");
  for (const std::string& d : {top, base, src}) ::chmod(d.c_str(), 0777);
  ::chmod((src + PageName(7)).c_str(), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
    int code = 0;
    {
      TLinuxConfDir dir(base);
      const TStrings problems = dir.Load(src);
      if (problems.size() != 1 || !problems[0].starts_with(PageName(7) + ":")) code = 1;
      for (int i = 0; i < 11 && !code; ++i)
        if (fs::exists(dir.dir() + "/" + PageName(i)) == (i == 7)) code = 2;
      const std::string save = base + "save";
      if (!code) {
        try {
          dir.Save(save);
          code = 3;
        } catch (const ETreeCopyError& e) {
          if (std::string(e.what()).find(PageName(7)) == std::string::npos) code = 4;
        }
      }
      for (int i = 0; i < 11 && !code; ++i)
        if (fs::exists(save + "/" + PageName(i)) == (i == 7)) code = 5;
    }
    ::_exit(code);
  }
  int status = 0;
  const bool waited = ::waitpid(pid, &status, 0) == pid;
  fs::remove_all(top);
  ASSERT_TRUE(waited);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the page is not named alone, 2: the load copied the wrong pages, "
                                       "3: the save did not fail, 4: its error does not name the page, "
                                       "5: the save copied the wrong pages";
}

}  // namespace
}  // namespace gw
