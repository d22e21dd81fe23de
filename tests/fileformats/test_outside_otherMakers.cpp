// Targets of a save as other tools and people leave them: the setup archive's save against
// what the CSV save does with the same target.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "csv_fixture.h"
#include "setup_ConfLoaderSaver.h"
#include "setup_KalvexXMLFileFormat.h"
#include "setup_TarXzFormat.h"
#include "setup_XMLFormatRegistry.h"

using namespace gw;
using namespace gw::test;

namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Spit(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

long DeadPid() {
  const pid_t p = ::fork();
  if (p == 0) ::_exit(0);
  int st = 0;
  ::waitpid(p, &st, 0);
  return p;
}

struct OutsideTargets : ::testing::Test {
  std::string root, dir;
  std::unique_ptr<TGWSetupData> doc;
  std::unique_ptr<TConfLoaderSaver> ls;

  void SetUp() override {
    root = GetTempDir() + "gw_outside_targets_" + std::to_string(::getpid()) + "/";
    InstallArchiveTestSettings(root);
    RegisterKalvexXMLFormat();
    dir = FreshTempDir(std::string("outside_targets_") +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    doc = MakeDoc("HLK-CL-S4-N");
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
};

// The archive's save replaces its target as every other save does: a read-only file and a pipe
// are refused and left as they were, a symbolic link is followed (the file it leads to is
// replaced, the link stays; a link to a folder is refused), and the temporary file a killed
// save left beside it is removed.
TEST_F(OutsideTargets, ArchiveSaveReplacesItsTargetAsTheCsvSaveDoes) {
  enum Kind { ReadOnly, Pipe, Link, LinkToFolder, KilledSaveLeftover };
  const struct {
    Kind kind;
    const char* what;
  } cases[] = {
      {ReadOnly, "a read-only target"},
      {Pipe, "a named pipe as target"},
      {Link, "a symbolic link to a file in another folder"},
      {LinkToFolder, "a symbolic link to a folder"},
      {KilledSaveLeftover, "the temporary file of a killed save beside the target"},
  };
  for (const auto& c : cases) {
    for (const char* ext : {".csv", ".tar.xz"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + ext);
      const std::string folder = dir + std::to_string(c.kind) + (ext[1] == 'c' ? "csv/" : "tarxz/");
      fs::create_directories(folder + "real");
      const std::string target = folder + "conf" + ext;
      const std::string real = folder + "real/conf" + ext;
      // The name both saves give their temporary file, with the id of a process that is gone.
      const std::string leftover = target + ".tmp" + std::to_string(DeadPid());
      switch (c.kind) {
        case ReadOnly:
          Spit(target, "OLD");
          ::chmod(target.c_str(), 0444);
          break;
        case Pipe:
          ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
          break;
        case Link:
          Spit(real, "OLD");
          fs::create_symlink("real/conf" + std::string(ext), target);
          break;
        case LinkToFolder:
          fs::create_symlink("real", target);
          break;
        case KilledSaveLeftover:
          Spit(leftover, "half");
          break;
      }
      const bool ok = ls->Save(target);
      std::error_code ec;
      switch (c.kind) {
        case ReadOnly:
          EXPECT_FALSE(ok);
          EXPECT_EQ(Slurp(target), "OLD");
          break;
        case Pipe:
          EXPECT_FALSE(ok);
          EXPECT_TRUE(fs::is_fifo(fs::symlink_status(target, ec)));
          break;
        case Link:
          EXPECT_TRUE(ok) << ls->LastError();
          EXPECT_TRUE(fs::is_symlink(fs::symlink_status(target, ec))) << "the link was replaced by a file";
          EXPECT_NE(Slurp(real), "OLD") << "the file the link leads to was not saved";
          break;
        case LinkToFolder:
          EXPECT_FALSE(ok);
          EXPECT_TRUE(fs::is_symlink(fs::symlink_status(target, ec))) << "the link was replaced by a file";
          EXPECT_TRUE(fs::is_empty(folder + "real", ec)) << "something was written into the folder";
          break;
        case KilledSaveLeftover:
          EXPECT_TRUE(ok) << ls->LastError();
          EXPECT_FALSE(fs::exists(leftover));
          break;
      }
    }
  }
}

}  // namespace
