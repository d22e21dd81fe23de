// The setup archive tried from outside: archives made by other tools, a tree edited by
// hand, and what a saved tree gives away.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "csv_fixture.h"
#include "setup_ConfLoaderSaver.h"
#include "setup_KalvexXMLFileFormat.h"
#include "setup_LinuxConf.h"
#include "setup_TarXzFormat.h"
#include "setup_XMLFormatRegistry.h"
#include "setup_data_port.h"

using namespace gw;
using namespace gw::test;

namespace {

namespace fs = std::filesystem;

constexpr const char* kProduct = "HLK-CL-S4-N";

int RunArgv(const std::vector<std::string>& argv) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::uint64_t FolderBytes(const std::string& folder) {
  std::uint64_t total = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::error_code e2;
    if (it->is_regular_file(e2)) total += it->file_size(e2);
  }
  return total;
}

struct OutsideArchive : ::testing::Test {
  std::string root, dir;
  std::unique_ptr<TGWSetupData> doc;
  std::unique_ptr<TConfLoaderSaver> ls;

  void SetUp() override {
    root = GetTempDir() + "gw_outside_tarxz_" + std::to_string(::getpid()) + "/";
    InstallArchiveTestSettings(root);
    RegisterKalvexXMLFormat();
    dir = FreshTempDir(std::string("outside_tarxz_") +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    doc = MakeDoc(kProduct);
    ls = std::make_unique<TConfLoaderSaver>();
    ls->SetGWSetup(doc.get());
    ls->tarxz().SetTempFolders(dir + "save/", dir + "open/");
    ls->csv().SetUseDate(kSaveDate);
  }
  void TearDown() override {
    RegisterXMLFormat({});
    TSettings::SetInstance(MakeTestSettings());
    fs::remove_all(root);
  }
  TTarXzFileFormat& tar() { return ls->tarxz(); }
};

// An xz layer whose index claims 1000 bytes but unpacks to 64 MiB: the unpacking is stopped
// near the limit, as the size check promises, instead of writing it all out first.
TEST_F(OutsideArchive, XzLayerThatUnderstatesItsSizeIsStoppedAtTheLimit) {
  const std::string path = dir + "forged.tar.xz";
  ASSERT_EQ(RunArgv({"python3", GW_TEST_SOURCE_DIR "/outside_xz_index.py", "64", "1000", path}), 0);
  tar().SetLimits({1u << 20, 1000});
  std::atomic<bool> done{false};
  std::atomic<std::uint64_t> peak{0};
  std::thread watch([&] {
    while (!done) {
      peak = std::max<std::uint64_t>(peak, FolderBytes(root) + FolderBytes(dir));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  TGW_SaveType typ = gw_fileTARXZ;
  const bool ok = ls->Load(path, typ);
  done = true;
  watch.join();
  EXPECT_FALSE(ok);
  EXPECT_NE(ls->LastError().find("more than"), std::string::npos) << ls->LastError();
  EXPECT_LT(peak.load(), std::uint64_t{16} << 20) << "bytes written before the refusal";
}

// The client key of an OPC UA port is a private key: the tree (and so the archive) holds it
// readable by its owner only, as the other secret files of the tree.
TEST_F(OutsideArchive, OpcUaClientKeyIsPrivateInTheTree) {
  doc->AddPortsPS(nullptr, -1, 1);
  Port* p = (*doc->PortList)[0];
  p->SetProtocol(34);
  p->httpcrt = "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n";
  p->httpkey = "-----BEGIN PRIVATE KEY-----\nBBBB\n-----END PRIVATE KEY-----\n";
  ASSERT_TRUE(tar().saveLinuxFiles()) << tar().LastError();
  const std::string key = tar().TempSaveFolder() + "etc/protocol/opc-ua/https-client/prot_0_0.key";
  struct stat st{};
  ASSERT_EQ(::stat(key.c_str(), &st), 0) << key;
  EXPECT_EQ(st.st_mode & 077, 0u) << std::oct << (st.st_mode & 0777);
  // A secret file of the Linux side, for comparison.
  const std::string snmp = tar().TempSaveFolder() + "etc/snmp/snmpd.conf";
  if (::stat(snmp.c_str(), &st) == 0) {
    EXPECT_EQ(st.st_mode & 077, 0u);
  }
}

// What a person added to the device tree that no model holds (a file of their own, a key of
// the main configuration) vanishes on load then save: it is kept in the saved tree or the load
// names it.
TEST_F(OutsideArchive, HandAddedTreeContentIsKeptOrReported) {
  const std::string first = dir + "first.tar.xz";
  ASSERT_TRUE(ls->Save(first)) << ls->LastError();
  const struct {
    const char* file;  // below the tree root
    const char* added;
    const char* word;  // kept as this text, or named by it
  } cases[] = {
      {"etc/custom.conf", "custom=1\n", "custom.conf"},
      {"ZXT/zxt.conf.txt", "MyKey=1\n", "MyKey"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string tree = dir + "tree" + std::to_string(n) + "/";
    fs::create_directories(tree);
    ASSERT_EQ(RunArgv({"tar", "-xJf", first, "-C", tree}), 0);
    std::ofstream(tree + c.file, std::ios::app) << c.added;
    const std::string edited = dir + "edited" + std::to_string(n) + ".tar.xz";
    ASSERT_EQ(RunArgv({"tar", "-cJf", edited, "-C", tree, "."}), 0);

    auto doc2 = MakeDoc(kProduct);
    TConfLoaderSaver ls2;
    ls2.SetGWSetup(doc2.get());
    ls2.tarxz().SetTempFolders(dir + "save_" + std::to_string(n) + "/", dir + "open_" + std::to_string(n) + "/");
    ASSERT_TRUE(ls2.Load(edited)) << ls2.LastError();
    bool named = ls2.LastError().find(c.word) != std::string::npos;
    for (const std::string& s : ls2.tarxz().NotLoadedList()) named = named || s.find(c.word) != std::string::npos;
    ASSERT_TRUE(ls2.Save(dir + "second" + std::to_string(n) + ".tar.xz")) << ls2.LastError();
    const std::string saved = ls2.tarxz().TempSaveFolder() + c.file;
    const bool kept = fs::is_regular_file(saved) && FileBytes(saved).find(c.added) != std::string::npos;
    EXPECT_TRUE(kept || named) << c.added << " was dropped without a word";
    ++n;
  }
}

}  // namespace

namespace {

// The init scripts are what the device's init runs: in the saved archive, as tar unpacks
// it, they are executable; a plain configuration file is not, a private key is its owner's.
TEST_F(OutsideArchive, InitScriptsStayExecutableInTheArchive) {
  doc->AddPortsPS(nullptr, -1, 1);
  Port* p = (*doc->PortList)[0];
  p->SetProtocol(34);
  p->httpkey = "-----BEGIN PRIVATE KEY-----\nBBBB\n-----END PRIVATE KEY-----\n";
  const std::string archive = dir + "modes.tar.xz";
  ASSERT_TRUE(ls->Save(archive)) << ls->LastError();
  const std::string tree = dir + "modes/";
  fs::create_directories(tree);
  ASSERT_EQ(RunArgv({"tar", "-xpJf", archive, "-C", tree}), 0);
  const struct {
    const char* file;
    unsigned mode;  // of 0777
  } cases[] = {
      {"etc/init.d/S39iptables", 0755},
      {"etc/init.d/S40network", 0755},
      {"etc/init.d/network_eth1", 0755},
      {"etc/hosts", 0644},
      {"etc/protocol/opc-ua/https-client/prot_0_0.key", 0600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    struct stat st{};
    ASSERT_EQ(::stat((tree + c.file).c_str(), &st), 0);
    // The umask of the run may take group and other bits away, never add them.
    EXPECT_EQ(st.st_mode & 0700, c.mode & 0700) << std::oct << (st.st_mode & 0777);
    EXPECT_EQ(st.st_mode & 0077 & ~(c.mode & 0077), 0u) << std::oct << (st.st_mode & 0777);
    EXPECT_EQ((st.st_mode & 0111) != 0, (c.mode & 0111) != 0) << std::oct << (st.st_mode & 0777);
  }
}

}  // namespace

namespace {

// The files of a tree this program saved are all read again: the load names none of them.
// A file of its own is named in the load's result and among the Linux side's warnings.
TEST_F(OutsideArchive, OnlyFilesNoModelReadsAreNamed) {
  const std::string first = dir + "own.tar.xz";
  ASSERT_TRUE(ls->Save(first)) << ls->LastError();
  const struct {
    const char* added;  // below the tree root; none for the archive as saved
    bool named;
  } cases[] = {{nullptr, false}, {"etc/custom.conf", true}, {"usr/local/etc/vanko/extra/notes.txt", true}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.added ? c.added : "as saved");
    std::string archive = first;
    if (c.added) {
      const std::string tree = dir + "own_tree" + std::to_string(n) + "/";
      fs::create_directories(tree);
      ASSERT_EQ(RunArgv({"tar", "-xJf", first, "-C", tree}), 0);
      fs::create_directories(fs::path(tree + c.added).parent_path());
      std::ofstream(tree + c.added) << "x=1\n";
      archive = dir + "own_edited" + std::to_string(n) + ".tar.xz";
      ASSERT_EQ(RunArgv({"tar", "-cJf", archive, "-C", tree, "."}), 0);
    }
    auto doc2 = MakeDoc(kProduct);
    TConfLoaderSaver ls2;
    ls2.SetGWSetup(doc2.get());
    ls2.tarxz().SetTempFolders(dir + "own_save" + std::to_string(n) + "/", dir + "own_open" + std::to_string(n) + "/");
    ASSERT_TRUE(ls2.Load(archive)) << ls2.LastError();
    if (!c.named) {
      EXPECT_EQ(ls2.LastError(), "");
    } else {
      EXPECT_NE(ls2.LastError().find(c.added), std::string::npos) << ls2.LastError();
      bool warned = false;
      for (const std::string& l : doc2->LinuxConf().problems())
        warned = warned || (l.starts_with("WARNING: ") && l.find(c.added) != std::string::npos);
      EXPECT_TRUE(warned);
    }
    ++n;
  }
}

}  // namespace
