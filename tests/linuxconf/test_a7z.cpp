#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "a7z.h"
#include "archive_fixture.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using test::RunIn;
using test::TarWriter;
using test::TestSettings;
using test::WriteBytes;

// The files below a folder (relative name -> content), and whether the folder existed.
struct Seen {
  int calls = 0;
  std::string folder;
  std::map<std::string, std::string> files;
  void operator()(const std::string& f) {
    ++calls;
    folder = f;
    for (auto& e : fs::recursive_directory_iterator(f))
      if (e.is_regular_file()) files[e.path().lexically_relative(f).string()] = test::ReadFile(e.path());
  }
};

// A provider's files: a configuration and a key below a sub-folder.
std::string ProviderFiles(const TestSettings& s) {
  const std::string d = s.dir("provider");
  WriteBytes(d + "client.ovpn", "client\ndev tun\nca keys/ca.crt\n");
  WriteBytes(d + "keys/ca.crt", "-----BEGIN CERTIFICATE-----\n");
  return d;
}

TEST(ArchiveImport, RealArchivesReachTheCallerAndTheirFolderGoes) {
  TestSettings s;
  const std::string src = ProviderFiles(s);
  const std::string out = s.dir("archives");
  struct Case {
    const char* name;
    std::vector<std::string> make;
  };
  const Case cases[] = {
      {"p.tar.xz", {"tar", "-cJf", out + "p.tar.xz", "client.ovpn", "keys"}},
      {"p.tgz", {"tar", "-czf", out + "p.tgz", "client.ovpn", "keys"}},
      {"p.7z", {"7zz", "a", "-bd", out + "p.7z", "client.ovpn", "keys"}},
      {"p.zip", {"zip", "-qr", out + "p.zip", "client.ovpn", "keys"}},
  };
  for (const Case& k : cases) {
    ASSERT_TRUE(RunIn(src, k.make)) << k.name;
    Seen seen;
    EXPECT_EQ(ExtractArchiveWith7Zip(out + k.name, std::ref(seen), true), "") << k.name;
    ASSERT_EQ(seen.calls, 1) << k.name;
    EXPECT_EQ(seen.files, (std::map<std::string, std::string>{{"client.ovpn", "client\ndev tun\nca keys/ca.crt\n"},
                                                               {"keys/ca.crt", "-----BEGIN CERTIFICATE-----\n"}}))
        << k.name;
    EXPECT_FALSE(fs::exists(seen.folder)) << k.name;
    EXPECT_TRUE(s.leftInWorkFolder().empty()) << k.name;
  }
}

TEST(ArchiveImport, OneNestedTarIsUnpackedWhenNoConfigurationComesFirst) {
  TestSettings s;
  const std::string d = s.dir("nest");
  WriteBytes(d + "a.ovpn", "client\n");
  ASSERT_TRUE(RunIn(d, {"tar", "-cf", "inner.tar", "a.ovpn"}));
  ASSERT_TRUE(RunIn(d, {"tar", "-cf", "outer.tar", "inner.tar"}));
  ASSERT_TRUE(RunIn(d, {"7zz", "a", "-bd", "mixed.7z", "a.ovpn", "inner.tar"}));
  ASSERT_TRUE(RunIn(d, {"tar", "-czf", "double.tgz", "outer.tar"}));
  struct Case {
    const char* archive;
    bool nested;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      // A configuration beside the tar: the tar stays packed.
      {"mixed.7z", true, {"a.ovpn", "inner.tar"}},
      // The gzip layer yields a tar, which is unpacked once; the tar inside it stays.
      {"double.tgz", true, {"outer.tar"}},
      {"outer.tar", true, {"a.ovpn"}},
      {"outer.tar", false, {"inner.tar"}},
  };
  for (const Case& k : cases) {
    Seen seen;
    EXPECT_EQ(ExtractArchiveWith7Zip(d + k.archive, std::ref(seen), k.nested), "") << k.archive;
    std::vector<std::string> names;
    for (auto& [n, text] : seen.files) names.push_back(n);
    EXPECT_EQ(names, k.files) << k.archive << " nested " << k.nested;
    EXPECT_TRUE(s.leftInWorkFolder().empty()) << k.archive;
  }
}

TEST(ArchiveImport, AnArchiveNameIsNeverAPatternForOtherArchives) {
  TestSettings s;
  const std::string d = s.dir("patterns");
  WriteBytes(d + "src/chosen.ovpn", "client\n");
  WriteBytes(d + "src/other.conf", "client\n");
  ASSERT_TRUE(RunIn(d + "src", {"zip", "-q", "../pick.zip", "chosen.ovpn"}));
  ASSERT_TRUE(RunIn(d + "src", {"zip", "-q", "../xyz.zip", "other.conf"}));
  for (const char* name : {"x*.zip", "x?z.zip", "[x]yz.zip"}) {
    fs::copy_file(d + "pick.zip", d + name, fs::copy_options::overwrite_existing);
    Seen seen;
    EXPECT_EQ(ExtractArchiveWith7Zip(d + name, std::ref(seen), true), "") << name;
    EXPECT_EQ(seen.files, (std::map<std::string, std::string>{{"chosen.ovpn", "client\n"}})) << name;
  }
}

TEST(ArchiveImport, ADamagedOrMissingArchiveGivesAClearErrorAndNoFolder) {
  TestSettings s;
  const std::string d = s.dir("bad");
  WriteBytes(d + "keys/ca.crt", std::string(5000, 'k'));
  ASSERT_TRUE(RunIn(d, {"7zz", "a", "-bd", "good.7z", "keys"}));
  ASSERT_TRUE(RunIn(d, {"tar", "-cJf", "good.tar.xz", "keys"}));
  std::string seven = test::ReadFile(d + "good.7z");
  std::string xz = test::ReadFile(d + "good.tar.xz");
  WriteBytes(d + "garbage.7z", "this is no archive at all");
  WriteBytes(d + "cut.7z", seven.substr(0, seven.size() / 2));
  WriteBytes(d + "cut.tar.xz", xz.substr(0, xz.size() - 20));
  struct Case {
    const char* archive;
    const char* says;
  };
  const Case cases[] = {
      {"garbage.7z", "7-Zip ended with exit code 2"},
      {"cut.7z", "7-Zip ended with exit code 2"},
      {"cut.tar.xz", "7-Zip ended with exit code 2"},
      {"missing.zip", "does not exist"},
  };
  for (const Case& k : cases) {
    Seen seen;
    const std::string err = ExtractArchiveWith7Zip(d + k.archive, std::ref(seen), true);
    EXPECT_NE(err.find(k.says), std::string::npos) << err;
    EXPECT_NE(err.find(k.archive), std::string::npos) << err;
    EXPECT_EQ(seen.calls, 0) << k.archive;
    EXPECT_TRUE(s.leftInWorkFolder().empty()) << k.archive;
  }
  // 7-Zip's own reason comes along.
  Seen again;
  const std::string err = ExtractArchiveWith7Zip(d + "garbage.7z", std::ref(again), true);
  EXPECT_NE(err.find("Cannot open the file as"), std::string::npos) << err;
}

TEST(ArchiveImport, HostileEntriesRefuseTheArchiveBeforeAnythingIsWritten) {
  TestSettings s;
  const std::string d = s.dir("hostile");
  const std::string outside = fs::path(s.dir("outside")).string();
  auto tar = [&](const char* name, auto fill) {
    TarWriter t;
    t.Add("client.ovpn", "client\n");
    fill(t);
    t.Save(d + name);
  };
  tar("dotdot.tar", [](TarWriter& t) { t.Add("../evil.txt", "x"); });
  tar("deep.tar", [](TarWriter& t) { t.Add("keys/../../evil.txt", "x"); });
  tar("abs.tar", [&](TarWriter& t) { t.Add(outside + "abs.txt", "x"); });
  tar("symlink.tar", [](TarWriter& t) { t.Add("ca.crt", "", '2', "/etc/passwd"); });
  tar("hardlink.tar", [](TarWriter& t) { t.Add("ca.crt", "", '1', "client.ovpn"); });
  tar("device.tar", [](TarWriter& t) { t.Add("null", "", '3'); });
  tar("fifo.tar", [](TarWriter& t) { t.Add("pipe", "", '6'); });
  // The same inside a compressed tar: caught when the nested tar is listed.
  ASSERT_TRUE(RunIn(d, {"xz", "-k", "symlink.tar"}));
  WriteBytes(d + "sub/up.txt", "x");
  ASSERT_TRUE(RunIn(d + "sub", {"zip", "-q", "../dotdot.zip", "../sub/up.txt"}));
  ASSERT_TRUE(RunIn(d + "sub", {"ln", "-s", "/etc/passwd", "lnk"}));
  ASSERT_TRUE(RunIn(d + "sub", {"zip", "-qy", "../symlink.zip", "lnk"}));
  ASSERT_TRUE(RunIn(d + "sub", {"7zz", "a", "-bd", "-snl", "../symlink.7z", "lnk"}));
  struct Case {
    const char* archive;
    const char* says;
  };
  const Case cases[] = {
      {"dotdot.tar", "holds \"../evil.txt\", which would leave its folder"},
      {"deep.tar", "holds \"keys/../../evil.txt\", which would leave its folder"},
      {"abs.tar", "which would leave its folder"},
      {"symlink.tar", "holds the link \"ca.crt\""},
      {"hardlink.tar", "holds the link \"ca.crt\""},
      {"device.tar", "holds the device or special file \"null\""},
      {"fifo.tar", "holds the device or special file \"pipe\""},
      {"symlink.tar.xz", "holds the link \"ca.crt\""},
      {"dotdot.zip", "holds \"../sub/up.txt\", which would leave its folder"},
      {"symlink.zip", "holds the link \"lnk\""},
      {"symlink.7z", "holds the link \"lnk\""},
  };
  for (const Case& k : cases) {
    Seen seen;
    const std::string err = ExtractArchiveWith7Zip(d + k.archive, std::ref(seen), true);
    EXPECT_NE(err.find(k.says), std::string::npos) << k.archive << ": " << err;
    EXPECT_EQ(seen.calls, 0) << k.archive;
    EXPECT_TRUE(s.leftInWorkFolder().empty()) << k.archive;
  }
  // Nothing landed beside the work folders or in the folder named by the absolute entry.
  EXPECT_FALSE(fs::exists(outside + "abs.txt"));
  EXPECT_FALSE(fs::exists(fs::path(TSettings::Instance().TempRWFolder()).parent_path().parent_path() / "evil.txt"));
  EXPECT_FALSE(fs::exists(fs::path(TSettings::Instance().TempRWFolder()).parent_path() / "evil.txt"));
}

TEST(ArchiveImport, ArchivesOverTheLimitsAreRefused) {
  TestSettings s;
  const std::string d = s.dir("limits");
  TarWriter many;
  for (int i = 0; i < 5; ++i) many.Add("f" + std::to_string(i) + ".txt", "x");
  many.Save(d + "many.tar");
  TarWriter big;
  big.Add("big.bin", std::string(5000, 'b'));
  big.Save(d + "big.tar");
  // A gzip whose trailer claims 10 bytes while it holds 2,000,000: only the unpacked
  // files tell the truth.
  WriteBytes(d + "zeros", std::string(2000000, '\0'));
  ASSERT_TRUE(RunIn(d, {"gzip", "-k", "zeros"}));
  std::string gz = test::ReadFile(d + "zeros.gz");
  gz.replace(gz.size() - 4, 4, std::string("\x0a\0\0\0", 4));
  WriteBytes(d + "liar.gz", gz);

  TArchiveLimits limits;
  limits.maxEntries = 4;
  limits.maxTotalBytes = 4096;
  struct Case {
    const char* archive;
    const char* says;
  };
  const Case cases[] = {
      {"many.tar", "holds more than 4 entries"},
      {"big.tar", "unpacks to more than 4096 bytes"},
      {"liar.gz", "unpacks to more than 4096 bytes"},
  };
  for (const Case& k : cases) {
    Seen seen;
    const std::string err = ExtractArchiveWith7Zip(d + k.archive, std::ref(seen), true, limits);
    EXPECT_NE(err.find(k.says), std::string::npos) << k.archive << ": " << err;
    EXPECT_EQ(seen.calls, 0);
    EXPECT_TRUE(s.leftInWorkFolder().empty()) << k.archive;
  }
}

// The listing and the unpacked tree each hold the entry limit alone: one archive lists
// more entries than it unpacks (a name repeated), the others unpack more than they list
// (folders no entry names), also as the tar nested in another.
TEST(ArchiveImport, TheListingAndTheUnpackedFilesEachHoldTheEntryLimit) {
  TestSettings s;
  const std::string d = s.dir("stages");
  TarWriter repeated;
  for (int i = 0; i < 5; ++i) repeated.Add("same.txt", "x");
  repeated.Save(d + "repeated.tar");
  TarWriter deep;
  deep.Add("a/b/c/d/e.txt", "x");  // five entries once unpacked
  deep.Save(d + "deep.tar");
  TarWriter outer;
  outer.Add("deep.tar", deep.Bytes());
  outer.Save(d + "outer.tar");
  TarWriter fourFiles;
  for (int i = 0; i < 4; ++i) fourFiles.Add("f" + std::to_string(i) + ".txt", "x");
  fourFiles.Save(d + "four.tar");
  TarWriter fourDeep;
  fourDeep.Add("a/b/c/d.txt", "x");
  fourDeep.Save(d + "fourdeep.tar");

  TArchiveLimits limits;
  limits.maxEntries = 4;
  struct Case {
    const char* archive;
    const char* says;  // "" when it is unpacked
  };
  const Case cases[] = {
      {"repeated.tar", "holds more than 4 entries"},
      {"deep.tar", "holds more than 4 entries"},
      {"outer.tar", "holds more than 4 entries"},
      {"four.tar", ""},
      {"fourdeep.tar", ""},
  };
  for (const Case& k : cases) {
    Seen seen;
    const std::string err = ExtractArchiveWith7Zip(d + k.archive, std::ref(seen), true, limits);
    if (*k.says == '\0') {
      EXPECT_EQ(err, "") << k.archive;
      EXPECT_EQ(seen.calls, 1) << k.archive;
    } else {
      EXPECT_NE(err.find(k.says), std::string::npos) << k.archive << ": " << err;
      EXPECT_EQ(seen.calls, 0) << k.archive;
    }
    EXPECT_TRUE(s.leftInWorkFolder().empty()) << k.archive;
  }

  // Each stage's own check, at the limit and one beyond it.
  std::vector<TArchiveEntry> entries(4);
  for (std::size_t i = 0; i < entries.size(); ++i) entries[i].path = "f" + std::to_string(i);
  EXPECT_EQ(CheckArchiveEntries(entries, limits), "");
  entries.push_back(TArchiveEntry{});
  entries.back().path = "f4";
  EXPECT_EQ(CheckArchiveEntries(entries, limits), "it holds more than 4 entries");
  const std::string tree = s.dir("tree");
  for (int i = 0; i < 4; ++i) WriteBytes(tree + "f" + std::to_string(i), "x");
  EXPECT_EQ(CheckUnpackedTree(tree, limits), "");
  WriteBytes(tree + "f4", "x");
  EXPECT_EQ(CheckUnpackedTree(tree, limits), "it holds more than 4 entries");
}

TEST(ArchiveImport, WithoutSevenZipOrWhenTheCallerFailsNothingStays) {
  {
    TestSettings s(false);
    const std::string d = s.dir("notool");
    TarWriter t;
    t.Add("a.ovpn", "client\n");
    t.Save(d + "a.tar");
    Seen seen;
    const std::string err = ExtractArchiveWith7Zip(d + "a.tar", std::ref(seen), true);
    EXPECT_NE(err.find("7-Zip (\"7zz\") was not found"), std::string::npos) << err;
    EXPECT_EQ(seen.calls, 0);
  }
  TestSettings s;
  const std::string d = s.dir("throws");
  TarWriter t;
  t.Add("a.ovpn", "client\n");
  t.Save(d + "a.tar");
  std::string folder;
  const std::string err = ExtractArchiveWith7Zip(
      d + "a.tar",
      [&folder](const std::string& f) {
        folder = f;
        throw std::runtime_error("import failed");
      },
      true);
  EXPECT_NE(err.find("import failed"), std::string::npos) << err;
  EXPECT_FALSE(folder.empty());
  EXPECT_FALSE(fs::exists(folder));
  // Each unpacking gets a private folder of its own.
  EXPECT_EQ(folder.rfind(TSettings::Instance().TempRWFolder(), 0), 0u) << folder;
  EXPECT_EQ(fs::status(fs::path(TSettings::Instance().TempRWFolder())).permissions() & fs::perms::others_all,
            fs::perms::none);
}

// The processes whose command line holds the text.
std::vector<pid_t> ProcessesWith(const std::string& text) {
  std::vector<pid_t> r;
  std::error_code ec;
  for (auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (test::ReadFile(e.path() / "cmdline").find(text) != std::string::npos) r.push_back(std::stoi(name));
  }
  return r;
}

// Whether a file with content lies anywhere below the folder.
bool Unpacked(const std::string& folder) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::error_code ec2;
    if (it->is_regular_file(ec2) && it->file_size(ec2) > 0) return true;
  }
  return false;
}

TEST(ArchiveImport, SevenZipEndsSoonWhenTheProgramDiesWhileItUnpacks) {
  TestSettings s;
  const std::string d = s.dir("interrupted");
  // Random data packed with PPMd unpacks slowly: 7-Zip is still busy when the program dies.
  {
    std::ifstream rnd("/dev/urandom", std::ios::binary);
    std::string bytes(5000000, '\0');
    rnd.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    WriteBytes(d + "random.bin", bytes);
  }
  ASSERT_TRUE(RunIn(d, {"7zz", "a", "-bd", "-m0=PPMd:o=32:mem=256m", "slow.7z", "random.bin"}));
  const std::string archive = d + "slow.7z";
  const std::string work = TSettings::Instance().TempRWFolder();
  EXPECT_EXIT(
      {
        std::thread([&archive] { ExtractArchiveWith7Zip(archive, [](const std::string&) {}, true); }).detach();
        // Dies once the unpacking has begun, as a program killed by its user would.
        for (int i = 0; i < 2000; ++i) {
          if (Unpacked(work)) break;
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        kill(getpid(), SIGKILL);
      },
      testing::KilledBySignal(SIGKILL), "");
  const auto t0 = std::chrono::steady_clock::now();
  while (!ProcessesWith(archive).empty() && std::chrono::steady_clock::now() - t0 < std::chrono::milliseconds(1500))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const std::vector<pid_t> left = ProcessesWith(archive);
  EXPECT_TRUE(left.empty()) << "7-Zip unpacks on with nobody watching";
  for (pid_t p : left) kill(p, SIGKILL);
}

TEST(ArchiveImport, ListingsThatCannotBeTrustedAreRefused) {
  struct Case {
    std::vector<std::string> lines;
    bool ok;
    const char* says;
  };
  const Case cases[] = {
      {{"Path = a.txt", "Folder = -", "Size = 3", "", "Path = b", "Folder = +"}, true, ""},
      // A name with a line break posing as fields of its own.
      {{"Path = a.txt", "Mode = -rw-r--r--", "Mode = lrwxrwxrwx"}, false, "\"Mode\" twice in one entry"},
      {{"Path = a", "Folder = -", "garbage"}, false, "unexpected line \"garbage\""},
  };
  for (const Case& k : cases) {
    std::vector<TArchiveEntry> entries;
    std::string err;
    EXPECT_EQ(ParseArchiveListing(k.lines, entries, err), k.ok);
    if (!k.ok) {
      EXPECT_EQ(err, k.says);
    }
  }
  std::vector<TArchiveEntry> entries;
  std::string err;
  ASSERT_TRUE(ParseArchiveListing({"Path = a.txt", "Size = 3", "Attributes = A -rw-r--r--", "", "Path = d",
                                   "Folder = +", "Attributes = D drwxr-xr-x"},
                                  entries, err));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].size, 3u);
  EXPECT_EQ(entries[0].mode, "-rw-r--r--");
  EXPECT_TRUE(entries[1].folder);
  EXPECT_EQ(CheckArchiveEntries(entries, {}), "");
}

}  // namespace
}  // namespace gw
