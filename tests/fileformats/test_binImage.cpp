// The BIN configuration image: its words, checksum, text part, reading and writing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "bin_fixture.h"
#include "csv_fixture.h"
#include "gw_error.h"
#include "setup_BINFormat.h"
#include "setup_ConfLoaderSaver.h"
#include "setup_LinuxConf_timezone.h"
#include "setup_bzip.h"
#include "setup_saveHistoryData.h"
#include "setup_typeDefs_io.h"

namespace gw::test {
namespace {

namespace fs = std::filesystem;

// These tests build gateway documents, have the BIN format turn them into a vector of 16-bit
// words, and check that image word by word or by reading it into a second document. The fixture
// holds document, CSV format and BIN format together and collects reported errors as
// "title|message", which the refusal tests compare. An image edited by hand has its last word
// recomputed before it is read, since a wrong checksum is refused ahead of the check under test.
// Round trips compare the CSV lines taken before the write with those of the document read back.
TEST(BinChecksum, SumOfTheWordsBeforeTheLastPlus0F0F) {
  // The sum starts at 0x0F0F and leaves out the last word, so 0x9999 in the third row does not
  // count: 0x0F0F + 1 = 0x0F10. In the fourth row 0x0F0F + 0xFFFF + 0xF0F1 = 0x1FFFF, of which the
  // low 16 bits, 0xFFFF, remain. The empty row guards the count minus one against running below
  // zero.
  const struct {
    std::vector<std::uint16_t> words;
    std::uint16_t sum;
  } cases[] = {
      {{}, 0x0F0F},
      {{0x1234}, 0x0F0F},                       // one word: only the checksum word
      {{0x0001, 0x9999}, 0x0F10},
      {{0xFFFF, 0xF0F1, 0}, 0x0F0F - 1 + 0xF0F1 - 0x10000 + 0x10000},  // carries dropped
      {{0x0100, 0x0200, 0x0300, 0}, 0x0F0F + 0x0600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words.size());
    EXPECT_EQ(TBINFormat::Checksum(c.words.data(), c.words.size()), c.sum);
  }
}

// ---- The compressed text part ----

TEST(BinTextPart, CompressesWithBlockSize9AndUnpacksTheSameBytes) {
  const std::string text = "first\r\nsecond\r\n\r\n";
  const std::string packed = Bzip2Compress(text);
  ASSERT_GE(packed.size(), 10u);
  // "BZh" and the digit 9 are the stream header, and the six bytes after it open a compressed
  // block. A stream of no data has no block and so would lack them, which is why the text here is
  // not empty. The image is searched for these ten bytes to find its text part.
  EXPECT_EQ(packed.substr(0, 10), "BZh91AY&SY");
  std::string back;
  EXPECT_TRUE(Bzip2DecompressRetry(back, packed));
  EXPECT_EQ(back, text);
}

TEST(BinTextPart, LinesSplitAtEveryBreakWithoutATrailingEmptyLine) {
  // A "\r\n" pair counts as one break, while "\n\r" and "\r\r" are two with an empty line between
  // them. A break ends the line before it and starts no new one at the end of the text, so "\r"
  // alone gives one empty line and "" gives none.
  const struct {
    const char* bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\nc", {"a", "b", "c"}},
      {"a\r\n\r\n", {"a", ""}},
      {"\n\n", {"", ""}},
      {"ab", {"ab"}},
      {"\r", {""}},
      {"a\rb\rc\r", {"a", "b", "c"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\rb\r\n", {"a", "", "b"}},
      {"a\nb\r\nc\rd", {"a", "b", "c", "d"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(SplitTextLines(c.bytes), c.lines);
  }
}

// Packs bytes into words low byte first, a pad byte completing an odd count, and a
// checksum word after them.
std::vector<std::uint16_t> PackedWords(const std::string& b) {
  // Half the bytes rounded up, plus one word for the checksum: 5 bytes take 3 + 1 = 4 words. The
  // checksum word stays zero here; a caller that builds a whole image has to fill it in.
  std::vector<std::uint16_t> w((b.size() + 1) / 2 + 1, 0);
  // Even positions go to the low byte and odd ones to the high byte. The cast to an unsigned byte
  // comes first, because a negative char would be widened with one bits and spoil the other half
  // of the word.
  for (std::size_t k = 0; k < b.size(); ++k)
    w[k / 2] = static_cast<std::uint16_t>(w[k / 2] | (static_cast<std::uint8_t>(b[k]) << (k % 2 ? 8 : 0)));
  return w;
}

TEST(BinTextPart, APadByteIsPassedOverAndADamagedEndKeepsTheLinesBeforeIt) {
  // Lines until the compressed size is odd, so that a pad byte follows the stream.
  std::string text;
  std::string packed;
  // The compressed size cannot be told in advance, so lines are added one at a time until it comes
  // out odd. The test on i keeps at least five lines in the text, and on leaving the loop packed
  // still belongs to the present text.
  for (int i = 0;; ++i) {
    text += "line " + std::to_string(i * 7919) + "\r\n";
    packed = Bzip2Compress(text);
    if (packed.size() % 2 == 1 && i > 3) break;
  }
  std::vector<std::uint16_t> w = PackedWords(packed);
  std::vector<std::string> lines;
  EXPECT_TRUE(UnpackTextPart(w.data(), w.size(), 0, lines));
  EXPECT_EQ(lines, SplitTextLines(text));

  // The stream's last byte damaged: both tries fail, the result says so.
  std::string damaged = packed;
  damaged.back() = static_cast<char>(damaged.back() ^ 0x5A);
  w = PackedWords(damaged);
  EXPECT_FALSE(UnpackTextPart(w.data(), w.size(), 0, lines));
}

TEST(BinTextPart, UnpackingIsCappedAgainstABomb) {
  // 4 MiB of one byte packs into a few hundred bytes.
  const std::string bomb = Bzip2Compress(std::string(4u << 20, 'A'));
  ASSERT_LT(bomb.size(), 4096u);
  std::string out;
  // The unpacker itself throws once the limit of 1048576 bytes would be passed, and what it has
  // put out by then stays within that limit. UnpackTextPart below meets the same stream with the
  // same limit and turns the failure into a false result.
  EXPECT_THROW(Bzip2Decompress(bomb, out, 1u << 20), Error);
  EXPECT_LE(out.size(), 1u << 20);
  std::vector<std::uint16_t> w = PackedWords(bomb);
  std::vector<std::string> lines;
  EXPECT_FALSE(UnpackTextPart(w.data(), w.size(), 0, lines, 1u << 20));
}

TEST(BinTextPart, SignatureOnlyWithAllFiveWords) {
  // With the low byte first, 0x5A42 is "BZ" and the five words together spell "BZh91AY&SY". The
  // checks then take one word off the length, start one word late so that four words are left, and
  // change the last word by one character.
  const std::uint16_t sig[] = {0x5A42, 0x3968, 0x4131, 0x2659, 0x5953};
  EXPECT_TRUE(IsBzip2Signature(sig, 5, 0));
  EXPECT_FALSE(IsBzip2Signature(sig, 4, 0));
  EXPECT_FALSE(IsBzip2Signature(sig, 5, 1));
  const std::uint16_t other[] = {0x5A42, 0x3968, 0x4131, 0x2659, 0x5954};
  EXPECT_FALSE(IsBzip2Signature(other, 5, 0));
}

// ---- Layout ----

TEST(BinLayout, AnEmptyConfigurationIsHeaderFormulaDeviceTextAndChecksum) {
  BinFixture t("VU6", false);
  const std::vector<std::uint16_t> w = t.Write(1, false);
  // The 32 header words, the 10-word formula device record, the 5 signature words and the checksum
  // make 48. A stream is longer than its signature, so more than 48 words are expected, and the
  // fixed positions read below, up to word 46, are in range.
  ASSERT_GT(w.size(), 33u + 10u + 5u);
  EXPECT_EQ(w[0], w.size());
  EXPECT_EQ(w[7], 1);
  for (std::size_t i : {8, 9, 10, 11, 16, 17, 18, 21}) EXPECT_EQ(w[i], 0) << i;
  EXPECT_EQ(w[22] & 1, 0);   // no modem block
  EXPECT_EQ(w[24], 1);       // the formula device alone
  const std::vector<std::uint16_t> fd(w.begin() + 32, w.begin() + 42);
  EXPECT_EQ(fd, (std::vector<std::uint16_t>{0, 0x0100, 0, 0, 0, 0xFFFF, 0, 0, 0, 0}));
  const std::vector<std::uint16_t> sig(w.begin() + 42, w.begin() + 47);
  EXPECT_EQ(sig, (std::vector<std::uint16_t>{0x5A42, 0x3968, 0x4131, 0x2659, 0x5953}));
  EXPECT_EQ(w.back(), HandSum(w));
  EXPECT_EQ(t.bin.CRC_calc, w.back());
  // Only the compressed part starts with the signature.
  for (std::size_t i = 0; i + 5 < w.size(); ++i) {
    // The search for the text part takes the first match, so a second signature in the records
    // would send it to the wrong place. Word 42 is where the part begins here: 32 header words and
    // one 10-word record.
    if (i != 42) {
      EXPECT_FALSE(IsBzip2Signature(w.data(), w.size(), i)) << i;
    }
  }
}

TEST(BinLayout, SetupVersion3CarriesTheModemAndFilterBlocks) {
  BinFixture t("ZRK-A");
  const std::vector<std::uint16_t> w = t.Write(3, true);
  // The top four bits of word 21 give the number of units and 0x0800 says that the filter block is
  // there. Every position below is worked out from this number.
  const std::uint16_t U = w[21] >> 12;
  EXPECT_TRUE(w[21] & 0x0800);
  EXPECT_TRUE(U == 3 || U == 4);
  EXPECT_EQ(w[22] & 1, 1);
  // Length of the filter block: 26 words of its own and 106 for each unit, so 344 words for three
  // units and 450 for four. The block begins at word 32, which puts the first unit record at 32 +
  // 26 = 58.
  const std::size_t F = 26 + 106 * U;
  // Unit ids 1, 3, 5, 2 in the unit filter records.
  const std::uint16_t ids[] = {1, 3, 5, 2};
  for (std::size_t u = 0; u < U; ++u) EXPECT_EQ(w[58 + 106 * u] & 0x1F, ids[u]) << u;
  // The port count sits in the high byte of word 23 when word 9 is above 1022 and in the low byte
  // otherwise. Reading the wrong half would shift the device records by 16 words for each port
  // miscounted.
  const std::size_t P = w[9] > 1022 ? (w[23] >> 8) : (w[23] & 0xFF);
  // Header, filter block, 32 words of modem block, then 16 words per port. With three units and
  // two ports the devices start at 32 + 344 + 32 + 32 = 440.
  const std::size_t devStart = 32 + F + 32 + 16 * P;
  // The device count includes the pseudo records, so the units, the ZRK record and the formula
  // device are taken off to leave the real devices. Word 5 of a pseudo record tells its kind: 100
  // for a unit, 101 for ZRK and 0xFFFF for the formula device.
  const std::size_t D = (w[24] & 0xFF) - U - 2;
  // The pseudo records after the real devices: units, ZRK I/O, formula device.
  for (std::size_t u = 0; u < U; ++u) {
    const std::uint16_t* r = &w[devStart + 10 * (D + u)];
    EXPECT_EQ(r[0], 20);
    EXPECT_EQ(r[1], 0x0100 + ids[u]);
    EXPECT_EQ(r[5], 100);
  }
  const std::uint16_t* zrk = &w[devStart + 10 * (D + U)];
  EXPECT_EQ(zrk[0], 11);
  EXPECT_EQ(zrk[1], 0x0100);
  EXPECT_EQ(zrk[5], 101);
  EXPECT_EQ(w[devStart + 10 * (D + U + 1) + 5], 0xFFFF);
  EXPECT_EQ(w[16], t.doc->GeneralConf->digitalInputHistoryDepth);
}

TEST(BinLayout, FormulaDelaysAndTheirMinutesBit) {
  // The delay is kept in one byte, in steps of 100 ms or, with the minutes bit set, in whole
  // minutes. Both divisions drop the rest: 99 ms becomes 0, and 30000 ms is 0 minutes and reads
  // back as 0. 20000000 ms would be 333 minutes, is held at 255 and comes back as 15300000 ms.
  const struct {
    std::uint32_t ms;
    std::uint8_t factor;
    bool minutes;
    std::uint32_t back;
  } cases[] = {
      {25500, 255, false, 25500}, {30000, 0, true, 0}, {120000, 2, true, 120000}, {0, 0, false, 0},
      {99, 0, false, 0},          {100, 1, false, 100}, {20000000, 255, true, 255 * 60000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ms);
    BinFixture t("VU6", false);
    t.doc->AddFormulasPS(nullptr, 0, 1);
    ObjektFrm* f = t.doc->GetFrmObjX(0);
    f->SetFormulaL("1");
    f->FormulaDelay = TFrmDelayMs(c.ms);
    const std::vector<std::uint16_t> w = t.Write(1, false);
    // Header, formula device, then the formula record.
    const std::uint16_t* r = &w[32 + 10];
    EXPECT_EQ(r[8] & 0xFF, c.factor);
    EXPECT_EQ((r[1] >> 3) & 1, c.minutes ? 1 : 0);
    BinFixture back("VU6", false);
    ASSERT_TRUE(back.bin.ArrayToObjects(w.data(), w.size()));
    ASSERT_EQ(back.doc->FormulaCount(), 1);
    EXPECT_EQ(back.doc->GetFrmObjX(0)->FormulaDelay.val, c.back);
  }
}

TEST(BinLayout, DeviceFlagsAsTheImageHoldsThem) {
  BinFixture t("VU6", false);
  t.doc->AddPortsPS(nullptr, 0, 1);
  Device* d = t.doc->AddDevicesPS(nullptr, false, 0, 1);
  ASSERT_NE(d, nullptr);
  d->SetPortNr(0);
  // Both fields are set to 1, so that the zero read back for the reset hours shows the image left
  // them out on this product, while TakeOver shows that the same record does carry what it has a
  // bit for.
  d->resetEventHours = 1;
  d->TakeOver = 1;
  const std::vector<std::uint16_t> w = t.Write(1, false);
  // Header, one port, then the device: no reset-hours bit outside QB5, the take-over bit.
  EXPECT_EQ((w[32 + 16 + 1] >> 11) & 1, 0);
  EXPECT_EQ((w[32 + 16 + 1] >> 12) & 1, 1);
  BinFixture back("VU6", false);
  back.doc->ResetArrays();
  ASSERT_TRUE(back.bin.ArrayToObjects(w.data(), w.size()));
  ASSERT_EQ(back.doc->DeviceCount(), 1);
  EXPECT_EQ(back.doc->GetDevF(0)->resetEventHours, 0);
  EXPECT_EQ(back.doc->GetDevF(0)->TakeOver, 1);
}

// ---- Reading what is damaged or hostile ----

TEST(BinRead, AWrongChecksumIsRefusedWithItsMessage) {
  BinFixture t("VU6");
  std::vector<std::uint16_t> w = t.Write();
  // The length word, the setup version, a word in the middle and the checksum itself are each
  // raised by one. That moves the sum by one modulo 65536, or leaves the sum and makes the stored
  // value differ, so none of the four can pass unnoticed.
  for (std::size_t at : {std::size_t{0}, std::size_t{7}, w.size() / 2, w.size() - 1}) {
    SCOPED_TRACE(at);
    std::vector<std::uint16_t> bad = w;
    bad[at] = static_cast<std::uint16_t>(bad[at] + 1);
    BinFixture r("VU6");
    EXPECT_FALSE(r.bin.ArrayToObjects(bad.data(), bad.size()));
    ASSERT_FALSE(r.errors.empty());
    EXPECT_EQ(r.errors.back(), "CRC failed|CRC check failed on read configuration. Try reading again");
    // Both values are filled in even when the image is refused: the stored last word and the sum
    // worked out over the words handed in.
    EXPECT_EQ(r.bin.CRC_read, bad.back());
    EXPECT_EQ(r.bin.CRC_calc, HandSum(bad));
  }
}

TEST(BinRead, CountsPastTheEndAreRefusedNamingTheBlock) {
  BinFixture t("VU6");
  const std::vector<std::uint16_t> good = t.Write();
  const bool newer = good[9] > 1022;
  // Each row overstates a count or sets a flag that the image has no words for, and names a piece
  // of the message expected. The port count goes into the half of word 23 that this layout uses. A
  // device count of zero is wrong too, because the formula device is counted even in an empty
  // configuration.
  const struct {
    std::size_t word;
    std::uint16_t value;
    const char* names;
  } cases[] = {
      {23, static_cast<std::uint16_t>(newer ? 0xFF00 | (good[23] & 0xFF) : 0x00FF), "port records"},
      {24, 0x00FF, "device records"},
      {24, 0x0000, "device records in word 24"},
      {26, 0xFFFF, "formula member records"},
      {22, static_cast<std::uint16_t>(good[22] | 4), "is cut short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names);
    std::vector<std::uint16_t> w = good;
    w[c.word] = c.value;
    // Without this the changed word would be caught by the checksum, and the count check under
    // test would not be reached.
    Reseal(w);
    BinFixture r("VU6");
    EXPECT_FALSE(r.bin.ArrayToObjects(w.data(), w.size()));
    ASSERT_FALSE(r.errors.empty());
    EXPECT_NE(r.errors.back().find(c.names), std::string::npos) << r.errors.back();
  }
  // Cut short anywhere, the checksum put right again: refused, never read past the end.
  for (std::size_t n = 1; n < good.size(); n += std::max<std::size_t>(1, good.size() / 40)) {
    // The step is a fortieth of the image, held to at least 1 so that the loop moves on for a
    // short image too. At n = 1 the single word is overwritten by the resealing with 0x0F0F, the
    // sum of no words.
    std::vector<std::uint16_t> w(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    Reseal(w);
    BinFixture r("VU6");
    EXPECT_FALSE(r.bin.ArrayToObjects(w.data(), w.size())) << n;
  }
}

TEST(BinRead, ATextPartThatDoesNotUnpackKeepsTheRecordsAndReportsFailure) {
  BinFixture t("VU6");
  t.EnsurePorts(2);
  t.doc->GetPrt(0)->SetComment("port comment");
  std::vector<std::uint16_t> w = t.Write();
  const std::size_t ports = t.doc->PortCount();
  // The last words of the compressed part damaged.
  for (std::size_t k = w.size() - 4; k + 1 < w.size(); ++k) w[k] = static_cast<std::uint16_t>(w[k] ^ 0x1111);
  Reseal(w);
  BinFixture r("VU6");
  r.doc->ResetArrays();
  // False does not mean an untouched document here: the records are taken over before the text is
  // unpacked, so the ports are there without their comments. A caller that must keep its
  // configuration cannot rely on this method alone.
  EXPECT_FALSE(r.bin.ArrayToObjects(w.data(), w.size()));
  ASSERT_FALSE(r.errors.empty());
  EXPECT_EQ(r.errors.back(),
            "UnPack Error|Comments and Formulas were corrupted, unpacking failed. Try loading backup configuration "
            "file into Setup software and ReWrite it to GW device");
  EXPECT_EQ(static_cast<std::size_t>(r.doc->PortCount()), ports);
}

TEST(BinRead, FilesOverEightMiBAndOddBytes) {
  const std::string dir = FreshTempDir("bin_files");
  BinFixture t("VU6");
  t.EnsurePorts(3);
  const std::vector<std::uint16_t> w = t.Write();
  std::string bytes;
  for (std::uint16_t v : w) {
    bytes.push_back(static_cast<char>(v & 0xFF));
    bytes.push_back(static_cast<char>(v >> 8));
  }
  // An odd last byte is no part of any word.
  std::ofstream(dir + "odd.bin", std::ios::binary) << bytes << 'x';
  BinFixture r("VU6");
  EXPECT_TRUE(r.bin.FileLoad(dir + "odd.bin"));
  EXPECT_EQ(r.doc->PortCount(), t.doc->PortCount());

  {
    // The inner block closes the stream, and with it writes out all buffered bytes, before the
    // file is loaded below.
    std::ofstream big(dir + "big.bin", std::ios::binary);
    big << bytes;
    // Zeros bring the file to 8388610 bytes, one word past the limit of 8388608.
    big << std::string(8u * 1024u * 1024u + 2 - bytes.size(), '\0');
  }
  try {
    // Too large a file is told by an exception and not through the error callback, so the test has
    // to catch it. The failure on the line after it is reached when nothing is thrown.
    r.bin.FileLoad(dir + "big.bin");
    ADD_FAILURE() << "a file over 8 MiB was read";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("8 MiB"), std::string::npos) << e.what();
  }
}

TEST(BinRead, ARefusedFileLeavesTheConfigurationAsItWas) {
  const std::string dir = FreshTempDir("bin_refused");
  BinFixture t("VU6");
  std::vector<std::uint16_t> bad = t.Write();
  // Flipping one bit changes the sum, and the words are written as they stand without resealing,
  // so the file is refused for its checksum. The other file is 14 bytes of text, far less than a
  // header.
  bad[3] ^= 1;
  t.bin.BinaryFileWrite(dir + "crc.bin", bad.data(), bad.size());
  std::ofstream(dir + "short.bin", std::ios::binary) << "old contents\r\n";
  for (const char* name : {"crc.bin", "short.bin"}) {
    SCOPED_TRACE(name);
    auto doc = MakeDoc("VU6");
    TConfLoaderSaver ls;
    ls.SetGWSetup(doc.get());
    ASSERT_TRUE(ls.csv().FileLoad(TCSVFileFormat::DefaultsName));
    doc->AddPortsPS(nullptr, 0, 2);
    const std::int32_t ports = doc->PortCount();
    ASSERT_EQ(ports, 2);
    // The type goes in as "any" and must come back as BIN although the load fails, so the caller
    // learns what kind of file was refused.
    TGW_SaveType typ = gw_fileAny;
    EXPECT_FALSE(ls.Load(dir + name, typ));
    EXPECT_EQ(typ, gw_fileBIN);
    EXPECT_NE(ls.LastError().find(name), std::string::npos) << ls.LastError();
    EXPECT_EQ(doc->PortCount(), ports);
  }
}

// ---- Writing ----

// The save log names each record with its word position, as read off the layout by hand.
TEST(BinWrite, TheSaveLogNamesEveryRecordAtItsPosition) {
  BinFixture t("VU6");
  TGWSetupData& d = *t.doc;
  d.GeneralConf->SetsoftWver(1171);  // no filter block on this product, the modem block at 32
  // Fields the object's kind does not use keep what was set: the down address is logged.
  d.SetDisabledCellsToDefault = false;
  t.EnsurePorts(1);
  d.GetPrt(0)->SetComment("p0");
  Device* dev = d.AddDevicesPS(nullptr, false, d.DeviceCount(), 1);
  ASSERT_NE(dev, nullptr);
  dev->SetPortNr(0);
  dev->SetComment("d0");
  // The new device already comes with an object, which the test renames and uses in place of
  // adding one. The count is taken from the device because the positions of the formulas depend on
  // it.
  ASSERT_GE(dev->objectCount(), 1);
  Objekt* o = dev->ObjectList().Items(0);
  o->SetobjectAddrUp(7);
  o->SetobjectAddrDown(9);
  o->SetComment("o0");
  const std::int32_t objects = dev->objectCount();
  d.AddFormulasPS(nullptr, 0, 1);
  d.GetFrmObjX(0)->SetobjectAddrUp(0x999);
  d.GetFrmObjX(0)->SetFormulaL("1 + 2");
  d.GetFrmObjX(0)->SetComment("f0");
  t.Write(3);
  const std::vector<std::string>& log = t.bin.binSaveLog();
  auto has = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); };
  // Header 32, modem block 32, one port of 16 and two device records of 10, D0 and the formula
  // device, put the first object at word 100. Objects take 18 words each, so with a single object
  // the formula is at 118 and its member at 136.
  const std::size_t objAt = 32 + 32 + 16 + 10 * 2;
  const std::size_t frmAt = objAt + 18 * static_cast<std::size_t>(objects);
  // An object's line gives its up address and then its down address in decimal, so 0x999 shows as
  // 2457. The formula's running number goes on from the objects, which is why it equals their
  // count.
  const std::string expected[] = {
      "0 General",
      "32 ModemSetup",
      "64 P0 p0",
      "80 D0 d0",
      "90 FD",
      std::to_string(objAt) + " 0 D0-0 (7,9) o0",
      std::to_string(frmAt) + " " + std::to_string(objects) + " F-0 (2457,0) f0",
      std::to_string(frmAt + 18) + " M0-0",
  };
  for (const std::string& line : expected) EXPECT_TRUE(has(line)) << line;
}

TEST(BinWrite, AGatewayAddressThatIsNoAddressIsRefused) {
  // One case for each way to fail: a part above 255, too few parts, letters, too many parts and a
  // leading space, which is not trimmed.
  for (const char* ip : {"10.0.0.256", "10.0.0", "a.b.c.d", "10.0.0.1.5", " 10.0.0.1"}) {
    SCOPED_TRACE(ip);
    BinFixture t("VU6");
    t.doc->GeneralConf->SetGWIpAddress(ip);
    std::vector<std::uint16_t> w;
    EXPECT_FALSE(t.bin.ObjectsToArray(w, 3, true));
    ASSERT_FALSE(t.errors.empty());
    EXPECT_NE(t.errors.back().find(ip), std::string::npos) << t.errors.back();
  }
  BinFixture t("VU6");
  t.doc->GeneralConf->SetGWIpAddress("10.20.30.40");
  const std::vector<std::uint16_t> w = t.Write();
  // Two parts share a word with the earlier one in the high byte: 10 and 20 give 0x0A14, 30 and 40
  // give 0x1E28.
  EXPECT_EQ(w[5], 0x0A14);
  EXPECT_EQ(w[6], 0x1E28);
}

TEST(BinWrite, FormulaErrorsStopTheWriteUnlessIgnored) {
  BinFixture t("VU6", false);
  // Two faulty formulas lead to a single report, which names the first, counted from 1, and gives
  // the number of the others.
  t.doc->AddFormulasPS(nullptr, 0, 2);
  t.doc->GetFrmObjX(0)->SetFormulaL("1 +");
  t.doc->GetFrmObjX(1)->SetFormulaL("2 * (");
  std::vector<std::uint16_t> w;
  EXPECT_FALSE(t.bin.ObjectsToArray(w, 1, false));
  ASSERT_EQ(t.errors.size(), 1u);
  EXPECT_EQ(t.errors[0].substr(0, t.errors[0].find('|')), "Formula No. 1 Error.");
  t.errors.clear();
  t.bin.IgnoreFormulaErrors = true;
  EXPECT_TRUE(t.bin.ObjectsToArray(w, 1, false));
  ASSERT_EQ(t.errors.size(), 1u);
  EXPECT_NE(t.errors[0].find("\r\nAnd 1 other errorneus formula(s)."), std::string::npos) << t.errors[0];
  // Ignoring the errors does not drop the formulas: each faulty one still has a member record in
  // the image, so the count is 2 and not 0.
  EXPECT_EQ(w[26], 2);  // one member each
}

TEST(BinWrite, AFormulaOverAnAddressTheImageDoesNotCarryStopsTheWrite) {
  // Without the filter block the built-in I/O objects are not in the image, though the
  // formula may name them.
  for (bool ignore : {false, true}) {
    // Both settings end the same way. The flag lets a formula with faulty text through, but not
    // one that names an address no record of the image has.
    SCOPED_TRACE(ignore);
    BinFixture t("VU6");
    t.doc->GeneralConf->SetsoftWver(1171);
    t.bin.IgnoreFormulaErrors = ignore;
    ObjektZRK* io = t.doc->GetZRKDIDOAIobj(0);
    ASSERT_NE(io, nullptr);
    io->SetobjectAddrUp(4711);
    t.doc->AddFormulasPS(nullptr, 0, 1);
    t.doc->GetFrmObjX(0)->SetobjectAddrUp(7);
    t.doc->GetFrmObjX(0)->SetFormulaL("@4711 + 1");
    std::vector<std::uint16_t> w;
    EXPECT_FALSE(t.bin.ObjectsToArray(w, 1, false));
    ASSERT_FALSE(t.errors.empty());
    EXPECT_EQ(t.errors.back(), "Formula No. 1 Error.|Formula contains object adresses that don't exist.");
  }
}

// Random text that bzip2 cannot shrink much.
std::vector<std::string> NoiseLines(std::size_t count, std::size_t width, unsigned seed) {
  // The fixed seed and the plain remainder give the same text on every run and platform, where a
  // library distribution could differ between implementations.
  std::mt19937 rng(seed);
  static const char kAlpha[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < count; ++i) {
    std::string l;
    // Each character is one of 64 and so carries 6 bits, which leaves the compressor little below
    // three quarters of the size. The remainder stays under 64 and cannot pick the terminating
    // zero of the array.
    for (std::size_t k = 0; k < width; ++k) l.push_back(kAlpha[rng() % 64]);
    lines.push_back(l);
  }
  return lines;
}

TEST(BinWrite, AQB5ImageIsCutToFitAndSaysWhatWentAndSetupVersion4NeverIs) {
  BinFixture t("QB5");
  t.EnsurePorts(1);
  t.doc->GetPrt(0)->SetComment("kept port comment");
  // 9000 lines of 100 characters are 900000 bytes, or some 675000 once packed, so the text has to
  // be cut to get under the word limit.
  t.doc->PLCString = NoiseLines(9000, 100, 7);
  t.doc->PLCString.front() = "<project>";
  const std::vector<std::uint16_t> w = t.Write(3, true);
  EXPECT_LE(w.size(), TBINFormat::kQB5MaxWords);
  // The lower bound checks that no more was removed than needed: the result has to end within 2000
  // words of the limit.
  EXPECT_GT(w.size(), TBINFormat::kQB5MaxWords - 2000);
  ASSERT_EQ(t.errors.size(), 1u);
  const std::string& m = t.errors[0];
  EXPECT_EQ(m.rfind("Some Comments Erased|Due to the memory limitations, ", 0), 0u) << m;
  EXPECT_NE(m.find(" Comments were erased to fit the setup into the QB5 device"), std::string::npos) << m;
  // The 13 is the length of "limitations, ", after which the number of erased lines stands; the
  // conversion below stops at the space behind it. That number includes the empty last line, so
  // 1001 erased means 1000 PLC lines gone and 8000 left.
  const std::size_t at = m.find("limitations, ") + 13;
  const std::size_t erased = std::stoul(m.substr(at));
  BinFixture back("QB5");
  back.doc->ResetArrays();
  ASSERT_TRUE(back.bin.ArrayToObjects(w.data(), w.size()));
  EXPECT_EQ(back.doc->GetPrt(0)->Comment(), "kept port comment");
  ASSERT_FALSE(back.doc->PLCString.empty());
  // The empty last line went first, then PLC lines from the end.
  EXPECT_EQ(back.doc->PLCString.size(), 9000u - (erased - 1));
  EXPECT_EQ(back.doc->PLCString[0], t.doc->PLCString[0]);
  EXPECT_EQ(back.doc->PLCString.back(), t.doc->PLCString[back.doc->PLCString.size() - 1]);
  // The message names the first line removed.
  EXPECT_NE(m.find(t.doc->PLCString[back.doc->PLCString.size()].substr(0, 40)), std::string::npos);

  // The same PLC text in a document whose own setup version is 4 passes the limit uncut and
  // without a message. The version set in the document makes the difference, since Write is given
  // 3 both times.
  BinFixture four("QB5");
  four.doc->GeneralConf->SetsetupVer(4);
  four.doc->PLCString = t.doc->PLCString;
  const std::vector<std::uint16_t> big = four.Write(3, true);
  EXPECT_GT(big.size(), TBINFormat::kQB5MaxWords);
  EXPECT_TRUE(four.errors.empty());
}

TEST(BinWrite, AQB5ImageWhoseFormulasAloneDoNotFitIsRefused) {
  BinFixture t("QB5");
  // Noise is no valid formula, so without this the write would stop at the formula errors and not
  // get as far as the size check.
  t.bin.IgnoreFormulaErrors = true;
  // The lengths are divided so that the total stays near 700000 characters whatever the product
  // allows: 200 formulas get 3500 each.
  const std::int32_t n = std::min<std::int32_t>(t.doc->FormulaHardLimit(), 200);
  t.doc->AddFormulasPS(nullptr, 0, n);
  ASSERT_EQ(t.doc->FormulaCount(), n);
  // Formula texts are never dropped: noise in them cannot be made to fit.
  const std::vector<std::string> noise =
      NoiseLines(static_cast<std::size_t>(n), 700000 / static_cast<std::size_t>(n), 3);
  for (std::int32_t i = 0; i < n; ++i) t.doc->GetFrmObjX(i)->SetFormulaL(noise[static_cast<std::size_t>(i)]);
  std::vector<std::uint16_t> w;
  EXPECT_FALSE(t.bin.ObjectsToArray(w, 3, true));
  ASSERT_FALSE(t.errors.empty());
  EXPECT_EQ(t.errors.back(),
            "Error.|Overall Setup size exceeds device's memory size. Try reducing Objects, Formulas or Devices and try "
            "again.");
}

TEST(BinWrite, ReservedFilterWordsOfTheImageReadAreWrittenBack) {
  BinFixture t("ZRK-A");
  std::vector<std::uint16_t> w = t.Write(3, true);
  ASSERT_TRUE(w[21] & 0x0800);
  // Unit 0's record: word 1 and words 102-105 are reserved; bits 5-15 of word 0 too.
  w[58] = static_cast<std::uint16_t>(w[58] | 0xAB00);
  // Words 1 and 104 of the record, at 59 and 162 of the image, get values that no setting in the
  // document stands for. They can come back only if reading keeps them and the later write of the
  // same fixture puts them in again.
  w[58 + 1] = 0x1234;
  w[58 + 104] = 0x5678;
  Reseal(w);
  BinFixture r("ZRK-A");
  r.doc->ResetArrays();
  ASSERT_TRUE(r.bin.ArrayToObjects(w.data(), w.size()));
  const std::vector<std::uint16_t> again = r.Write(3, true);
  EXPECT_EQ(again[58], w[58]);
  EXPECT_EQ(again[59], 0x1234);
  EXPECT_EQ(again[58 + 104], 0x5678);
}

TEST(BinSections, MarkersAnyCaseAndCommentsTakenByCountFirst) {
  BinFixture t("VU6");
  ASSERT_TRUE(t.doc->product()->bsetupGroup_Mirroring3());
  t.EnsurePorts(2);
  // The comment has the same text as a section marker. The reader takes as many lines as there are
  // ports before it looks for markers, so it must come back as a comment and not open a section.
  t.doc->GetPrt(0)->SetComment("#Port Mirroring CSV start");
  t.doc->GeneralConf->SetPortMirroring("1..2");
  const std::vector<std::uint16_t> w = t.Write();
  BinFixture back("VU6");
  back.doc->ResetArrays();
  ASSERT_TRUE(back.bin.ArrayToObjects(w.data(), w.size()));
  EXPECT_EQ(back.doc->GetPrt(0)->Comment(), "#Port Mirroring CSV start");
  EXPECT_EQ(back.doc->GeneralConf->PortMirroring(), "1,2\r\n");
}

// The image with its text part replaced by the given text: the words up to the
// compressed part kept, the length word and the checksum put right.
std::vector<std::uint16_t> WithText(const std::vector<std::uint16_t>& image, const std::string& text) {
  // Zero can stand for "not found" because the search begins behind the header at word 32; the
  // loop also ends on the first hit through it.
  std::size_t start = 0;
  for (std::size_t i = 32; i + 5 < image.size() && !start; ++i)
    if (IsBzip2Signature(image.data(), image.size(), i)) start = i;
  EXPECT_GT(start, 0u);
  std::vector<std::uint16_t> w(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(start));
  const std::vector<std::uint16_t> packed = PackedWords(Bzip2Compress(text));
  w.insert(w.end(), packed.begin(), packed.end());  // its last word becomes the checksum
  w[0] = static_cast<std::uint16_t>(w.size());
  Reseal(w);
  return w;
}

TEST(BinSections, WhatTheReaderTakesFromTheMarkedSections) {
  BinFixture t("VU6-e1112-R211-C0", false);
  t.EnsurePorts(3);
  ASSERT_TRUE(t.doc->product()->bsetupGroup_NVP());
  const std::vector<std::uint16_t> image = t.Write(1, false);
  // The counted lines first: 3 port comments (no formulas, devices or objects).
  const std::string ports = "p0\r\np1\r\np2\r\n";
  // An empty mirroring or local value means that it is not compared; eth0 and localtime are what a
  // port has when no section sets it. The first line of the zone section is the local zone and the
  // next ones go to the ports in order, with a name cut before its "##". Interface lines number
  // ports from 0, and the one with "x" is passed over. Without an end marker the rest of the text
  // is taken as it stands, the empty last line included.
  const struct {
    const char* name;
    std::string sections;
    std::string mirroring, ifname1, tz0, tz2, local;
  } cases[] = {
      {"markers in lower case", "#port mirroring csv START\r\n1..2\r\n#PORT MIRRORING CSV END\r\n", "1,2\r\n", "eth0",
       "localtime", "localtime", ""},
      {"interface names", "#ZXT NVP start\r\ngwport 1 ifname eth7\r\ngwport x ifname eth9\r\n#ZXT NVP end\r\n", "",
       "eth7", "localtime", "localtime", ""},
      {"port zones: no local zone, an empty line skipped, extra lines ignored",
       "#Port TimeZones CSV start\r\n##\r\nUTC\r\n\r\nlocaltime\r\nBerlin##CET-1CEST#M3.5.0#M10.5.0/3\r\nextra\r\n"
       "#Port TimeZones CSV end\r\n",
       "", "eth0", "UTC", "Berlin", "##"},
      {"a section without its end", "#Port Mirroring CSV start\r\n1..3\r\n", "1..3\r\n\r\n", "eth0", "localtime",
       "localtime", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint16_t> w = WithText(image, ports + c.sections + "\r\n");
    BinFixture r("VU6-e1112-R211-C0", false);
    r.doc->ResetArrays();
    ASSERT_TRUE(r.bin.ArrayToObjects(w.data(), w.size())) << (r.errors.empty() ? "" : r.errors.back());
    ASSERT_EQ(r.doc->PortCount(), 3);
    EXPECT_EQ(r.doc->GetPrt(2)->Comment(), "p2");
    if (!c.mirroring.empty()) {
      EXPECT_EQ(r.doc->GeneralConf->PortMirroring(), c.mirroring);
    }
    EXPECT_EQ(r.doc->GetPrt(1)->ifname, c.ifname1);
    EXPECT_EQ(r.doc->GetPrt(0)->TimezoneName, c.tz0);
    EXPECT_EQ(r.doc->GetPrt(2)->TimezoneName, c.tz2);
    if (!c.local.empty()) {
      EXPECT_EQ(r.doc->TimeZoneList().localtimeCsv(), c.local);
    }
  }
}

TEST(BinSerialLink, ImagesToAndFromWordArraysThroughTheLoaderSaver) {
  auto doc = MakeDoc("VU6");
  TConfLoaderSaver ls;
  ls.SetGWSetup(doc.get());
  ASSERT_TRUE(ls.csv().FileLoad(TCSVFileFormat::DefaultsName));
  doc->AddPortsPS(nullptr, 0, 2);
  doc->GetPrt(1)->SetComment("sent");
  // Sending over the serial link counts as a save, so the history is expected to grow by exactly
  // one row, marked as BIN.
  const std::int32_t rows = doc->saveHistory->Count();
  std::unique_ptr<std::uint16_t[]> arr;
  std::int32_t size = 0;
  ASSERT_TRUE(ls.SaveCOM(arr, size, 1, false));
  EXPECT_EQ(doc->saveHistory->Count(), rows + 1);
  EXPECT_EQ(doc->saveHistory->ftyp(), gw_fileBIN);
  ASSERT_GT(size, 33);
  std::vector<std::uint16_t> w(arr.get(), arr.get() + size);
  EXPECT_EQ(w[7], 1);
  EXPECT_EQ(w[22] & 1, 0);  // no modem block for a serial transfer at version 1
  EXPECT_EQ(w[9], 0);       // no GW part
  EXPECT_EQ(w.back(), HandSum(w));

  auto other = MakeDoc("VU6");
  TConfLoaderSaver ls2;
  ls2.SetGWSetup(other.get());
  ASSERT_TRUE(ls2.LoadCOM(w.data(), size));
  ASSERT_EQ(other->PortCount(), 2);
  EXPECT_EQ(other->GetPrt(1)->Comment(), "sent");
  // A damaged transfer leaves what was there.
  w[40] ^= 4;
  // The changed bit lies in the first port's record, words 32 to 47, and the checksum is left as
  // it was. LastError gives the message alone, without the title that the fixture puts before it.
  EXPECT_FALSE(ls2.LoadCOM(w.data(), size));
  EXPECT_EQ(ls2.LastError(), "CRC check failed on read configuration. Try reading again");
  EXPECT_EQ(other->PortCount(), 2);
}

// ---- Round trips ----

TEST(BinRoundTrip, EveryFieldTheImageHoldsComesBack) {
  for (const char* code : {"QB5", "VU6", "ZRK-A", "QBM", "HLK-LB-R4-HH", "QBM-C1-D", "ZRK-XA"})
  for (bool newer : {false, true}) {
    SCOPED_TRACE(std::string(code) + (newer ? " newer layout" : ""));
    BinFixture t(code);
    TGWSetupData& d = *t.doc;
    // The newer layout (software above 1022) carries the TCP/IP ports' entries.
    if (newer && d.product()->baseForm() == svQB5) continue;
    // 1171 is above 1022, which moves the port count to the high byte of word 23 and adds the
    // TCP/IP entries.
    if (newer) d.GeneralConf->SetsoftWver(1171);
    // The newer devices take their images from the setup archive, with setup version 4.
    const TForm_SetupVer form = d.product()->baseForm();
    const bool archive = form == svQBM || form == svVUV || form == svQBMC;
    d.GeneralConf->SetsetupVer(archive ? 4 : 3);
    d.GeneralConf->TcpIPConfigured = true;
    d.GeneralConf->IpAddress = "10.1.2.3";
    d.GeneralConf->netMaskBitCount = 22;
    d.GeneralConf->XPortPort = 10001;
    t.EnsurePorts(2);
    Port* p = d.GetPrt(0);
    p->SetComment("first port, Tõnu's");
    p->portLinkaddress = 17;
    p->IECportASDUaddress = 300;
    p->pollDelay = TUINT32ms(1234);
    p->queryTimeout = TUINT32ms(4321);
    p->timeoutCount = 9;
    p->disableTimeout = TUINT32s(77);
    // A TCP/IP port: its entry and the address text made from it. (Where the Linux side is
    // configured, a save takes the port's mask and network from its interface instead.)
    if (newer && !d.product()->bsetupGroup_newLinuxConf()) {
      Port* net = d.GetPrt(1);
      net->SetconnectionType(3);
      TCPIP ip = net->tcp_ip();
      ip.SetIPOrName("10.0.0.5");
      ip.setMask("24");
      ip.SetPort(2404);
      net->Settcp_ip(ip);
    }
    Device* dev = d.AddDevicesPS(nullptr, false, d.DeviceCount(), 1);
    ASSERT_NE(dev, nullptr);
    dev->SetPortNr(0);
    dev->SetComment("a device");
    dev->SetloDevASDUaddr(513);
    dev->SignalBlocking = 0x00ABCDEF;
    const std::int32_t firstNew = dev->objectCount();
    Objekt* o = d.AddObjectsPS(dev, nullptr, dev->objectCount(), 2);
    ASSERT_NE(o, nullptr);
    Objekt* a = dev->ObjectList().Items(firstNew);
    Objekt* b = dev->ObjectList().Items(firstNew + 1);
    a->SetComment("object a");
    // 0x012345 does not fit into 16 bits, so a record that kept just one word of the address would
    // fail here. The scaling values 1.5 and -2.25 are exact in binary and show the same text after
    // the trip.
    a->SetobjectAddrUp(0x012345);
    a->SetobjectAddrDown(0x00ABCD);
    a->LowMax = 1.5f;
    a->HiMin = -2.25f;
    a->MidDeadBand = 999;
    b->SetobjectType(otAI);
    // The records hold no log flags: an analog object reads back with both set, as its kind
    // gets them.
    b->noCsvLog = b->noMainLog = true;
    b->SetComment("object b");
    b->SetobjectAddrUp(0x000777);
    d.AddFormulasPS(nullptr, d.FormulaCount(), 1);
    ObjektFrm* f = d.GetFrmObjX(d.FormulaCount() - 1);
    f->SetobjectAddrUp(0x000999);
    // The text becomes "@74565 + @1911", the up addresses of the two objects added above. They
    // have to exist in the image, or the write would be refused.
    f->SetFormulaL("@" + std::to_string(0x012345) + " + @" + std::to_string(0x000777));
    f->SetComment("sum");
    // 2300 ms is 23 steps of 100 ms, so the delay loses nothing in the image; a value between two
    // steps would not compare equal.
    f->FormulaDelay = TFrmDelayMs(2300);
    // Filters of the built-in I/O, which the filter block carries where it is written.
    if (ObjektZRK* io = d.GetDIDOobj(0, 1)) io->fDI().filterBasePeriod = 777;
    if (ObjektZRK* io = d.GetZRKDIDOAIobj(4)) io->fAI().averagePeriod = 33;
    // Taken before the write, so that anything the write itself changed in the document would show
    // up as a difference.
    const std::vector<std::string> before = Comparable(t);
    const std::vector<std::uint16_t> w = t.Write(archive ? 4 : 3, true);
    ASSERT_TRUE(t.errors.empty()) << t.errors[0];

    ExpectReadsBackAs(code, w, before);
  }
}

// The records hold no log flags: what is read gets those of its kind, whatever it had
// when written (analog and counter objects and formulas both flags on, the rest off).
TEST(BinRead, ObjectsAndFormulasGetTheLogFlagsOfTheirKind) {
  struct Case {
    std::uint8_t type;
    bool had, expected;
  };
  // Each case starts with the flags opposite to those expected. A reader that left them as
  // written, if the image held them, would fail in all four.
  for (const Case c : {Case{otAI, false, true}, Case{otCN, false, true}, Case{otDI, true, false},
                       Case{otTX, true, false}}) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    BinFixture t("VU6");
    t.EnsurePorts(1);
    Device* dev = t.doc->AddDevicesPS(nullptr, false, t.doc->DeviceCount(), 1);
    ASSERT_NE(dev, nullptr);
    dev->SetPortNr(0);
    const std::int32_t at = dev->objectCount();
    ASSERT_NE(t.doc->AddObjectsPS(dev, nullptr, at, 1), nullptr);
    Objekt* o = dev->ObjectList().Items(at);
    o->SetobjectType(c.type);
    o->SetobjectAddrUp(0x000777);
    o->noCsvLog = o->noMainLog = c.had;
    t.doc->AddFormulasPS(nullptr, t.doc->FormulaCount(), 1);
    ObjektFrm* f = t.doc->GetFrmObjX(t.doc->FormulaCount() - 1);
    f->SetobjectType(c.type);
    f->SetobjectAddrUp(0x000999);
    f->SetFormulaL("@" + std::to_string(0x000777) + " + 1");
    f->noCsvLog = f->noMainLog = c.had;
    const std::vector<std::uint16_t> w = t.Write();

    BinFixture back("VU6");
    back.doc->ResetArrays();
    ASSERT_TRUE(back.bin.ArrayToObjects(w.data(), w.size())) << (back.errors.empty() ? "" : back.errors[0]);
    ASSERT_GT(back.doc->DeviceCount(), 0);
    // The test added its device and object behind whatever the defaults brought, so they are the
    // last ones after reading as well.
    Device* rd = back.doc->DeviceList->Items(back.doc->DeviceCount() - 1);
    ASSERT_GT(rd->objectCount(), 0);
    const Objekt* ro = rd->ObjectList().Items(rd->objectCount() - 1);
    EXPECT_EQ(ro->objectType(), c.type);
    EXPECT_EQ(ro->noCsvLog, c.expected);
    EXPECT_EQ(ro->noMainLog, c.expected);
    ASSERT_GT(back.doc->FormulaCount(), 0);
    const ObjektFrm* rf = back.doc->GetFrmObjX(back.doc->FormulaCount() - 1);
    EXPECT_EQ(rf->objectType(), c.type);
    EXPECT_EQ(rf->noCsvLog, c.expected);
    EXPECT_EQ(rf->noMainLog, c.expected);
  }
}

// Writes images for the Python checks (bin_image_check.py) when GW_BIN_DIR names a folder.
TEST(BinFiles, WrittenForOutsideChecks) {
  const char* env = std::getenv("GW_BIN_DIR");
  // The slash is added to the folder from the environment, while the temporary folder's name
  // already ends in one, as file names are appended to it directly.
  const std::string dir = env ? std::string(env) + "/" : FreshTempDir("bin_outside");
  for (const char* code : {"QB5", "VU6", "HLK-LB-R4-HH"}) {
    BinFixture t(code);
    t.EnsurePorts(1);
    t.doc->GetPrt(0)->SetComment(std::string("port of ") + code);
    ASSERT_TRUE(t.bin.BinaryFileWrite(dir + code + ".bin", 3, true));
    // What the text part must hold: the lines as the writer built them.
    std::vector<std::uint16_t> w = TBINFileFormat::ReadWords(dir + code + ".bin");
    std::size_t start = 0;
    for (std::size_t i = 32; i + 5 < w.size(); ++i)
      if (IsBzip2Signature(w.data(), w.size(), i)) {
        start = i;
        break;
      }
    ASSERT_GT(start, 0u);
    // The word index of the compressed part is left as decimal text beside the image, so an
    // outside check can unpack the part without searching for it.
    std::ofstream(dir + code + ".start") << start;
  }
}

}  // namespace
}  // namespace gw::test
