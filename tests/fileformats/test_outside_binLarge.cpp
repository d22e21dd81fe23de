// Large BIN images: through our reader, through the bzip2 tools and written twice; images
// past what a reader takes are refused at the save.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "bin_fixture.h"
#include "csv_fixture.h"
#include "gw_file_test_support.h"
#include "setup_BINFormat.h"
#include "setup_ConfLoaderSaver.h"
#include "setup_KalvexXMLFileFormat.h"
#include "setup_XMLFormatRegistry.h"
#include "setup_bzip.h"

extern char** environ;

namespace gw::test {
namespace {

// Lines of printable noise: they compress a little, as hand-typed comments do.
std::string Noise(std::size_t n, std::uint32_t seed) {
  std::mt19937 r(seed);
  std::string s(n, ' ');
  for (char& c : s) c = static_cast<char>('!' + r() % 90);
  return s;
}

// A document of the setup-archive kind (setup version 4) with a text part of many blocks.
void Fill(BinFixture& t, std::int32_t objects, std::size_t plcLines) {
  TGWSetupData& d = *t.doc;
  d.GeneralConf->SetsetupVer(4);
  t.EnsurePorts(1);
  d.GetPrt(0)->SetComment("port " + Noise(40, 1));
  Device* dev = d.AddDevicesPS(nullptr, false, d.DeviceCount(), 1);
  ASSERT_NE(dev, nullptr);
  dev->SetPortNr(0);
  dev->SetComment("device " + Noise(30, 2));
  ASSERT_NE(d.AddObjectsPS(dev, nullptr, dev->objectCount(), objects), nullptr);
  std::uint32_t i = 0;
  for (Objekt* o : dev->ObjectList()) {
    ++i;
    o->SetComment("object " + std::to_string(i) + " " + Noise(60, i));
  }
  if (plcLines > 0) {
    d.PLCString.clear();
    d.PLCString.push_back("<project>");
    for (std::size_t k = 0; k < plcLines; ++k) d.PLCString.push_back("  <line n=\"" + Noise(100, 9000 + k) + "\"/>");
    d.PLCString.push_back("</project>");
  }
}

// The compressed part's bytes: from its signature to the word before the checksum.
std::string Stream(const std::vector<std::uint16_t>& w) {
  std::size_t start = 0;
  for (std::size_t i = 32; i + 5 < w.size() && start == 0; ++i)
    if (IsBzip2Signature(w.data(), w.size(), i)) start = i;
  std::string s;
  for (std::size_t k = start; start > 0 && k + 1 < w.size(); ++k) {
    s.push_back(static_cast<char>(w[k] & 0xFF));
    s.push_back(static_cast<char>(w[k] >> 8));
  }
  return s;
}

std::size_t BlockMagics(const std::string& s) {
  std::size_t n = 0;
  std::uint64_t window = 0;
  for (std::size_t b = 0; b < 8 * s.size(); ++b) {
    window = ((window << 1) | ((static_cast<unsigned char>(s[b / 8]) >> (7 - b % 8)) & 1u)) & 0xFFFFFFFFFFFFULL;
    if (b >= 47 && window == 0x314159265359ULL) ++n;
  }
  return n;
}

// The exit status of a program run with these arguments.
int RunTool(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}


// The pad byte of an odd count left out, so that a tool sees the stream alone.
std::string WithoutPad(std::string s) {
  std::string back;
  try {
    Bzip2Decompress(s, back);
  } catch (const Error&) {
    if (!s.empty() && s.back() == '\0') s.pop_back();
  }
  return s;
}


TEST(BinLargeImages, ALargeImageWithItsXmlReadsBackWholeAndThroughTheTools) {
  for (const char* code : {"QBM-C1-D", "VU6"}) {
    SCOPED_TRACE(code);
    BinFixture t(code);
    Fill(t, 20000, 20000);
    const std::vector<std::string> before = Comparable(t);
    const std::vector<std::uint16_t> w = t.Write(4, true);
    ASSERT_TRUE(t.errors.empty()) << t.errors[0];
    const std::string stream = Stream(w);
    // Several MiB of text: several of the library's blocks.
    EXPECT_GT(BlockMagics(stream), 2u);
    const std::string dir = FreshTempDir("bin_outside_parts");
    const std::string file = dir + "/text.bz2";
    std::ofstream(file, std::ios::binary) << WithoutPad(stream);
    EXPECT_EQ(RunTool({"7zz", "t", "-bso0", "-bsp0", file}), 0);
    ExpectReadsBackAs(code, w, before);
    // Written again: the same words.
    EXPECT_EQ(t.Write(4, true), w);
  }
}


// A PLC project whose lines come back every 80 KiB (copied sections): one block of 900 kB
// holds the copies together, a block of 64 KiB never.
void RepeatedProject(TGWSetupData& d, std::size_t bytes) {
  std::vector<std::string> section;
  std::size_t sectionBytes = 0;
  for (std::uint32_t k = 0; sectionBytes < 80 * 1024; ++k) {
    section.push_back("  <line n=\"" + Noise(100, 500 + k) + "\"/>");
    sectionBytes += section.back().size() + 2;
  }
  d.PLCString.clear();
  d.PLCString.push_back("<project>");
  for (std::size_t at = 0; at < bytes; at += sectionBytes)
    d.PLCString.insert(d.PLCString.end(), section.begin(), section.end());
  d.PLCString.push_back("</project>");
}

// A project whose sections repeat every 80 KiB (copied sections), 12 MiB of text, packs
// into a file the reader reads back: the library's blocks hold the copies together.
TEST(BinLargeImages, ACopiedProjectSavesToAFileThatLoadsAgain) {
  BinFixture t("QBM-C1-D");
  t.doc->GeneralConf->SetsetupVer(4);
  RepeatedProject(*t.doc, 12u * 1024u * 1024u);
  const std::string dir = FreshTempDir("bin_outside_parts_big");
  ASSERT_TRUE(t.bin.BinaryFileWrite(dir + "/gwSetup.bin", 4, true)) << (t.errors.empty() ? "" : t.errors.back());
  BinFixture back("QBM-C1-D");
  bool loaded = false;
  try {
    loaded = back.bin.FileLoad(dir + "/gwSetup.bin");
  } catch (const Error& e) {
    ADD_FAILURE() << e.what();
  }
  EXPECT_TRUE(loaded);
  EXPECT_EQ(back.doc->PLCString.size(), t.doc->PLCString.size());
}


// The save a user runs: the XML part after the text part, several MiB in all, through the
// file and back.
TEST(BinLargeImages, ASavedImageWithItsXmlPartLoadsBackWhole) {
  RegisterKalvexXMLFormat();
  struct Unregister {
    ~Unregister() { RegisterXMLFormat({}); }
  } unregister;
  for (const char* code : {"QBM-C1-D", "VU6E"}) {
    SCOPED_TRACE(code);
    BinFixture t(code);
    Fill(t, 15000, 15000);
    TConfLoaderSaver ls;
    ls.SetGWSetup(t.doc.get());
    const std::string dir = FreshTempDir("bin_outside_parts_xml");
    ASSERT_TRUE(ls.Save(dir + "/gwSetup.bin")) << ls.LastError();
    const std::vector<std::uint16_t> w = TBINFileFormat::ReadWords(dir + "/gwSetup.bin");
    const std::string stream = Stream(w);
    EXPECT_GT(BlockMagics(stream), 1u);
    std::ofstream(dir + "/text.bz2", std::ios::binary) << WithoutPad(stream);
    EXPECT_EQ(RunTool({"7zz", "t", "-bso0", "-bsp0", dir + "/text.bz2"}), 0);
    std::string text;
    Bzip2Decompress(WithoutPad(stream), text);
    const bool xml = t.doc->product()->bsetupGroup_XML();
    EXPECT_EQ(text.find("<Setup") != std::string::npos, xml);
    const std::vector<std::string> before = Comparable(t);
    BinFixture back(code);
    TConfLoaderSaver ls2;
    ls2.SetGWSetup(back.doc.get());
    ASSERT_TRUE(ls2.Load(dir + "/gwSetup.bin")) << ls2.LastError();
    const std::vector<std::string> after = Comparable(back);
    EXPECT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
      if (std::find(after.begin(), after.end(), before[i]) == after.end()) ADD_FAILURE() << "lost: " << before[i];
    std::size_t differ = 0;
    for (std::size_t i = 0; i < before.size() && differ < 5; ++i)
      if (after[i] != before[i]) {
        ++differ;
        ADD_FAILURE() << "line " << i + 2 << ": " << after[i] << " != " << before[i];
      }
  }
}


// An image over the 8 MiB a file image is read into is refused at the save, naming the
// limit, and the file there before stays as it was.
TEST(BinLargeImages, AnImageTheReaderRefusesIsNotSaved) {
  const std::string dir = FreshTempDir("bin_outside_parts_over");
  const std::string file = dir + "/gwSetup.bin";
  std::ofstream(file, std::ios::binary) << "before";
  BinFixture t("QBM-C1-D");
  t.doc->GeneralConf->SetsetupVer(4);
  t.doc->PLCString.clear();
  t.doc->PLCString.push_back("<project>");
  for (std::uint32_t k = 0; k < 100000; ++k) t.doc->PLCString.push_back(Noise(110, k));
  t.doc->PLCString.push_back("</project>");
  EXPECT_FALSE(t.bin.BinaryFileWrite(file, 4, true));
  ASSERT_FALSE(t.errors.empty());
  EXPECT_NE(t.errors.back().find("more than the 8 MiB a BIN file may hold"), std::string::npos) << t.errors.back();
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "before");
}

// A text part over the reader's 64 MiB unpack limit (it packs small) is refused at the save,
// naming the limit: read back it would lose the texts past the limit.
TEST(BinLargeImages, ATextOverTheUnpackLimitIsNotSaved) {
  BinFixture t("QBM-C1-D");
  t.doc->GeneralConf->SetsetupVer(4);
  t.doc->PLCString.assign(700000, std::string(98, 'p'));
  t.doc->PLCString.front() = "<project>";
  t.doc->PLCString.back() = "</project>";
  std::vector<std::uint16_t> w;
  EXPECT_FALSE(t.bin.ObjectsToArray(w, 4, true));
  ASSERT_FALSE(t.errors.empty());
  EXPECT_NE(t.errors.back().find("more than the 64 MiB an image's text part may unpack to"), std::string::npos)
      << t.errors.back();
}

}  // namespace
}  // namespace gw::test
