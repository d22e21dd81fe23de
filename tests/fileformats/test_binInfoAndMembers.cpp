// The BIN image's quick read, its member records, its progress and what the older layout
// leaves out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bin_fixture.h"
#include "setup_BINFormat.h"
#include "setup_ConfLoaderSaver.h"
#include "setup_bzip.h"
#include "setup_data.h"
#include "setup_typeDefs_frm.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_productConfSettings.h"

namespace gw::test {
namespace {

// An XML part whose product code the seam finds in its "code" attribute, and what the
// seam was handed.
struct XMLSeam {
  std::string written = "<Setup code=\"VU6-e1112-R211-C0\">\r\n<Ports/>\r\n</Setup>";
  std::vector<std::string> seen;
  void Install(TBINFormat& f) {
    TBINXMLPart x;
    x.utf8Text = [this] { return written; };
    x.productCode = [this](const std::string& text) {
      seen.push_back(text);
      const std::size_t at = text.find("code=\"");
      if (at == std::string::npos) return std::string();
      return text.substr(at + 6, text.find('"', at + 6) - at - 6);
    };
    f.SetXMLPart(x);
  }
};

TEST(BinQuickRead, HeaderIntoTheDocumentNoRecordsAndTheCodeOfTheXMLPart) {
  BinFixture t("VU6");
  XMLSeam seam;
  seam.Install(t.bin);
  TGWSetupData& d = *t.doc;
  d.GeneralConf->SetsoftWver(1171);
  d.GeneralConf->DevInitTimeout = 321;
  d.GeneralConf->SetGWIpAddress("10.20.30.40");
  t.EnsurePorts(2);
  // A comment that looks like the XML part's start is taken by its count, not as the part.
  d.GetPrt(0)->SetComment("<setup code=\"FAKE\">");
  const std::vector<std::uint16_t> w = t.Write(3);

  BinFixture q("VU6", false);
  seam.Install(q.bin);
  q.doc->ResetArrays();
  const std::int32_t ports = q.doc->PortCount(), devices = q.doc->DeviceCount();
  ASSERT_TRUE(q.bin.LoadInfoArr(w.data(), w.size()));
  EXPECT_EQ(q.bin.saveType().code(), "VU6-e1112-R211-C0");
  ASSERT_EQ(seam.seen.size(), 1u);
  EXPECT_EQ(seam.seen[0].rfind("<Setup code=\"VU6", 0), 0u) << seam.seen[0];
  const TGeneralConf& G = *q.doc->GeneralConf;
  EXPECT_EQ(G.softWver(), 1171);
  EXPECT_EQ(G.DevInitTimeout, 321);
  EXPECT_EQ(G.GWIpAddress(), "10.20.30.40");
  EXPECT_EQ(G.setupVer(), 3);
  EXPECT_EQ(G.SizeInWords, static_cast<std::uint16_t>(w.size()));
  EXPECT_EQ(G.nrPorts, 2);
  EXPECT_EQ(q.doc->PortCount(), ports);
  EXPECT_EQ(q.doc->DeviceCount(), devices);
}

TEST(BinQuickRead, WithoutAnXMLPartOrAText) {
  struct Case {
    const char* what;
    bool xml;        // the image has an XML part
    bool cut;        // a count points past the end (resealed)
    bool crc;        // the checksum is right
    bool result;
  } cases[] = {
      {"no XML part", false, false, true, true},
      {"counts past the end", true, true, true, true},
      {"wrong checksum", true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BinFixture t("VU6");
    XMLSeam seam;
    if (c.xml) seam.Install(t.bin);
    t.doc->GeneralConf->DevInitTimeout = 55;
    std::vector<std::uint16_t> w = t.Write(3);
    if (c.cut) {
      w[26] = 0x7FFF;  // member records far past the end
      Reseal(w);
    }
    if (!c.crc) w.back() = static_cast<std::uint16_t>(w.back() + 1);
    BinFixture q("VU6", false);
    seam.Install(q.bin);
    q.bin.saveType().SetCode("QB5");
    EXPECT_EQ(q.bin.LoadInfoArr(w.data(), w.size()), c.result);
    TProductConfSettings none;
    none.SetCode("");
    EXPECT_EQ(q.bin.saveType().code(), none.code());
    EXPECT_TRUE(seam.seen.empty());
    EXPECT_EQ(q.doc->GeneralConf->DevInitTimeout, c.crc ? 55 : 0);
    if (!c.crc) {
      ASSERT_FALSE(q.errors.empty());
      EXPECT_EQ(q.errors.back(), "CRC failed|CRC check failed on read configuration. Try reading again");
    }
  }
}

TEST(BinQuickRead, TheGPSPortOnlyForTheFormsThatReportItThere) {
  struct Case {
    const char* code;
    bool quickTakesPort;
  } cases[] = {{"VU6", true}, {"QBM", false}, {"HLK-LB-R4-HH", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    BinFixture t(c.code);
    std::vector<std::uint16_t> w = t.Write(4);
    w[30] = static_cast<std::uint16_t>((w[30] & ~0x0E00u) | 0x0200u | (2u << 10));  // GPS on, port 2
    Reseal(w);
    BinFixture q(c.code, false);
    q.doc->GeneralConf->SetGPSPortRaw(0);
    ASSERT_TRUE(q.bin.LoadInfoArr(w.data(), w.size()));
    EXPECT_EQ(q.doc->GeneralConf->GPSEnabled, 1);
    EXPECT_EQ(q.doc->GeneralConf->GPSPortStored(), c.quickTakesPort ? 2 : 0);
  }
}

// An image of one formula, put together word by word: old layout, no blocks.
std::vector<std::uint16_t> OneFormulaImage(const std::vector<std::array<std::uint16_t, 4>>& members) {
  std::vector<std::uint16_t> w(32, 0);
  w[24] = 1;  // the formula device only
  w[25] = 1;  // one object: the formula
  w[26] = static_cast<std::uint16_t>(members.size());
  const std::uint16_t fd[10] = {1, 0x0100, 0, 0, 0, 0xFFFF, 0, 0, 0, 0};
  w.insert(w.end(), fd, fd + 10);
  std::vector<std::uint16_t> frm(18, 0);
  frm[0] = 1;   // DI
  frm[4] = 50;  // up address
  w.insert(w.end(), frm.begin(), frm.end());
  for (const auto& m : members) w.insert(w.end(), m.begin(), m.end());
  const std::string packed = Bzip2Compress("1 + 2\r\nsum\r\n\r\n");
  for (std::size_t k = 0; k < packed.size(); k += 2)
    w.push_back(static_cast<std::uint16_t>(static_cast<std::uint8_t>(packed[k]) |
                                           (k + 1 < packed.size() ? static_cast<std::uint8_t>(packed[k + 1]) << 8 : 0)));
  w.push_back(0);
  w[0] = static_cast<std::uint16_t>(w.size());
  Reseal(w);
  return w;
}

TEST(BinMembers, CollectedWhenAskedAndGivenToTheirFormulas) {
  // formula 0: constant 1.0 (operation 5), then address position 7 (operation 2); one
  // record names formula 3, which the image does not have.
  const std::vector<std::array<std::uint16_t, 4>> members = {
      {0, 0x0105, 0x0000, 0x3F80}, {0, 0x0002, 7, 0}, {3, 0x0001, 9, 0}};
  const std::vector<std::uint16_t> w = OneFormulaImage(members);
  {
    BinFixture off("VU6", false);
    off.doc->ResetArrays();
    ASSERT_TRUE(off.bin.ArrayToObjects(w.data(), w.size())) << (off.errors.empty() ? "" : off.errors[0]);
    EXPECT_EQ(off.bin.binFormulaMembersList.Count(), 0);
  }
  BinFixture t("VU6", false);
  t.doc->ResetArrays();
  t.bin.readFormulaMembersList = true;
  ASSERT_TRUE(t.bin.ArrayToObjects(w.data(), w.size())) << (t.errors.empty() ? "" : t.errors[0]);
  TFormulaMembersList& got = t.bin.binFormulaMembersList;
  ASSERT_EQ(got.Count(), 3);
  EXPECT_EQ(got[0].formulaID, 0);
  EXPECT_EQ(got[0].operation, 5);
  EXPECT_EQ(got[0].operandType, 1);
  EXPECT_EQ(got[0].operand, 0x3F800000u);
  EXPECT_EQ(got[1].operation, 2);
  EXPECT_EQ(got[1].operandType, 0);
  EXPECT_EQ(got[1].operand, 7u);
  EXPECT_EQ(got[2].formulaID, 3);
  ASSERT_EQ(t.doc->FormulaCount(), 1);
  EXPECT_EQ(t.doc->GetFrmObjX(0)->FormulaL(), "1 + 2");
  t.bin.AssignFormulaMembers();
  TFormulaMembersList& own = t.doc->GetFrmObjX(0)->FormulaMembers();
  ASSERT_EQ(own.Count(), 2);
  EXPECT_EQ(own[0].operand, 0x3F800000u);
  EXPECT_EQ(own[1].operation, 2);
  EXPECT_EQ(own[1].operand, 7u);
  // A write takes the steps from the text again: the second record's address operand
  // (a position number) would name no object.
  std::vector<std::uint16_t> again;
  EXPECT_TRUE(t.bin.ObjectsToArray(again, 1, false)) << (t.errors.empty() ? "" : t.errors.back());
  // A second read collects anew.
  t.bin.readFormulaMembersList = true;
  t.doc->ResetArrays();
  ASSERT_TRUE(t.bin.ArrayToObjects(w.data(), w.size()));
  EXPECT_EQ(t.bin.binFormulaMembersList.Count(), 3);
}

TEST(BinProgress, StartedAndFinishedOnSuccessLeftFailedOtherwise) {
  BinFixture t("VU6");
  std::vector<float> steps;
  t.bin.progressReport().SetOnProgress([&](void*, float p) { steps.push_back(p); });
  const std::vector<std::uint16_t> w = t.Write(3);
  EXPECT_TRUE(t.bin.progressReport().ok());
  EXPECT_FALSE(steps.empty());
  BinFixture r("VU6", false);
  r.bin.progressReport().SetOnProgress([&](void*, float p) { steps.push_back(p); });
  steps.clear();
  r.doc->ResetArrays();
  ASSERT_TRUE(r.bin.ArrayToObjects(w.data(), w.size()));
  EXPECT_TRUE(r.bin.progressReport().ok());
  ASSERT_FALSE(steps.empty());
  std::vector<std::uint16_t> bad = w;
  bad.back() = static_cast<std::uint16_t>(bad.back() ^ 1);
  r.doc->ResetArrays();
  EXPECT_FALSE(r.bin.ArrayToObjects(bad.data(), bad.size()));
  EXPECT_TRUE(r.bin.progressReport().failed());
}

TEST(BinWrite, TheOlderLayoutSaysWhatItLeavesOut) {
  struct Case {
    std::uint16_t softWver;
    bool tcpPort, reference;
    std::string warning;  // empty: no warning line
  } cases[] = {
      {0, true, true,
       " WARNING: software version 0 is not above 1022, so the image leaves out the TCP/IP entries of port(s) 1, "
       "the IEC 61850 references of 1 object(s)"},
      {1022, true, false,
       " WARNING: software version 1022 is not above 1022, so the image leaves out the TCP/IP entries of port(s) 1"},
      {1022, false, false, ""},
      {1171, true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.softWver);
    BinFixture t("VU6");
    TGWSetupData& d = *t.doc;
    d.GeneralConf->SetsoftWver(c.softWver);
    t.EnsurePorts(2);
    if (c.tcpPort) d.GetPrt(1)->SetconnectionType(3);
    Device* dev = d.AddDevicesPS(nullptr, false, d.DeviceCount(), 1);
    ASSERT_NE(dev, nullptr);
    dev->SetPortNr(0);
    if (c.reference) dev->ObjectList().Items(0)->SetS61850("LD0/GGIO1.Ind1.stVal");
    t.Write(1, false);
    std::vector<std::string> warnings;
    for (const std::string& l : t.bin.binSaveLog())
      if (l.find("WARNING") != std::string::npos) warnings.push_back(l);
    if (c.warning.empty()) {
      EXPECT_TRUE(warnings.empty()) << warnings[0];
      continue;
    }
    ASSERT_EQ(warnings.size(), 1u);
    const std::size_t blank = warnings[0].find(' ');
    EXPECT_EQ(warnings[0].substr(blank), c.warning);
  }
}

// The check and the writer share their judgement of a formula within one save: whatever
// changed before or during the save is judged anew.
TEST(BinWrite, AFormulaIsJudgedByTheDocumentAsItStandsAtEachSave) {
  BinFixture t("VU6", false);
  TGWSetupData& d = *t.doc;
  t.EnsurePorts(1);
  Device* dev = d.AddDevicesPS(nullptr, false, d.DeviceCount(), 1);
  ASSERT_NE(dev, nullptr);
  dev->SetPortNr(0);
  Objekt* o = dev->ObjectList().Items(dev->objectCount() - 1);
  o->SetobjectAddrUp(50);
  d.AddFormulasPS(nullptr, 0, 1);
  ObjektFrm* f = d.GetFrmObjX(0);
  f->SetobjectAddrUp(900);
  f->SetFormulaL("@50 + 1");
  // A formula may not read an output: the object turned into one is the parser's error,
  // not an address the image lacks. (Before the save the bracket would reset the type,
  // which this device's objects cannot have.)
  struct Step {
    const char* what;
    std::uint32_t up;      // the object's address before the save
    std::uint8_t type;     // its type
    const char* formula;   // the formula's text before the save
    bool inBracket;        // the type changes inside an open save bracket
    bool written;
  } steps[] = {
      {"address there", 50, otDI, "@50 + 1", false, true},
      {"address moved", 51, otDI, "@50 + 1", false, false},
      {"formula follows", 51, otDI, "@51 + 1", false, true},
      {"an output inside the bracket", 51, otDO, "@51 + 1", true, false},
      {"an input again", 51, otDI, "@51 + 1", false, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    t.errors.clear();
    f->SetFormulaL(s.formula);
    o->SetobjectAddrUp(s.up);
    std::vector<std::uint16_t> w;
    bool ok = false;
    if (s.inBracket) {
      TSaveBracket open(d);
      o->SetobjectType(s.type);
      ok = t.bin.ObjectsToArray(w, 1, false);
    } else {
      o->SetobjectType(s.type);
      ok = t.bin.ObjectsToArray(w, 1, false);
    }
    EXPECT_EQ(ok, s.written) << (t.errors.empty() ? "" : t.errors.back());
    if (!s.written) {
      ASSERT_FALSE(t.errors.empty());
      EXPECT_EQ(t.errors.back().substr(0, t.errors.back().find('|')), "Formula No. 1 Error.");
      if (s.type == otDO) {
        EXPECT_EQ(t.errors.back().find("adresses that don't exist"), std::string::npos) << t.errors.back();
      }
    }
  }
}

// A configuration of several devices, each with its own number of objects, and formulas:
// the BIN reader gives the document the CSV reader gives for the same configuration,
// every text at its own record.
TEST(BinRead, SeveralDevicesGiveWhatTheCSVReaderGives) {
  const std::string dir = FreshTempDir("bin_vs_csv");
  BinFixture made("VU6");
  TGWSetupData& d = *made.doc;
  d.GeneralConf->SetsoftWver(1171);
  d.GeneralConf->SetsetupVer(3);  // what the image carries
  made.EnsurePorts(3);
  for (std::int32_t p = 0; p < 3; ++p) d.GetPrt(p)->SetComment("port " + std::to_string(p));
  const std::int32_t extra[] = {0, 3, 1, 5};
  std::uint32_t up = 100;
  for (std::int32_t k = 0; k < 4; ++k) {
    Device* dev = d.AddDevicesPS(nullptr, false, d.DeviceCount(), 1);
    ASSERT_NE(dev, nullptr);
    dev->SetPortNr(k % 3);
    dev->SetComment("device " + std::to_string(k));
    if (extra[k] > 0) d.AddObjectsPS(dev, nullptr, dev->objectCount(), extra[k]);
    for (Objekt* o : dev->ObjectList()) {
      o->SetobjectAddrUp(up);
      o->SetComment("object " + std::to_string(up) + (up % 2 ? " ä" : ""));
      ++up;
    }
  }
  d.AddFormulasPS(nullptr, 0, 3);
  for (std::int32_t i = 0; i < 3; ++i) {
    ObjektFrm* f = d.GetFrmObjX(i);
    f->SetobjectAddrUp(900 + static_cast<std::uint32_t>(i));
    f->SetFormulaL("@" + std::to_string(100 + i) + " + @" + std::to_string(104 + i));
    f->SetComment("formula " + std::to_string(i));
  }
  ASSERT_TRUE(made.csv.FileSave(dir + "made.csv"));

  // The CSV reader's document, and its image read by the BIN reader.
  BinFixture byCsv("VU6", false);
  ASSERT_TRUE(byCsv.csv.FileLoad(dir + "made.csv"));
  const std::vector<std::uint16_t> w = byCsv.Write(3);
  ASSERT_TRUE(byCsv.errors.empty()) << byCsv.errors[0];
  BinFixture byBin("VU6", false);
  byBin.doc->ResetArrays();
  ASSERT_TRUE(byBin.bin.ArrayToObjects(w.data(), w.size())) << (byBin.errors.empty() ? "" : byBin.errors[0]);
  ASSERT_EQ(byBin.doc->DeviceCount(), 4);
  EXPECT_EQ(byBin.doc->GetDevF(3)->Comment(), "device 3");
  EXPECT_EQ(byBin.doc->GetDevF(3)->ObjectList().Items(0)->Comment(), byCsv.doc->GetDevF(3)->ObjectList().Items(0)->Comment());
  EXPECT_EQ(byBin.doc->GetFrmObjX(2)->FormulaL(), "@102 + @106");
  // Both through one writer, without the first line and the save history, which name the
  // saves rather than the configuration.
  auto lines = [&](TGWSetupData& doc) {
    byCsv.csv.SetGWSetup(&doc);
    std::vector<std::string> l = byCsv.CSV();
    byCsv.csv.SetGWSetup(byCsv.doc.get());
    l.erase(l.begin());
    l.erase(std::find(l.begin(), l.end(), "#History"), l.end());
    return l;
  };
  const std::vector<std::string> a = lines(*byCsv.doc), b = lines(*byBin.doc);
  ASSERT_EQ(b.size(), a.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(b[i], a[i]) << "line " << i + 2;
}

// Log lines of every length: texts longer than a line's gathering room go in whole.
TEST(BinWrite, SaveLogLinesKeepLongComments) {
  for (std::size_t len : {0u, 90u, 127u, 128u, 129u, 300u}) {
    SCOPED_TRACE(len);
    BinFixture t("VU6", false);
    TGWSetupData& d = *t.doc;
    d.GeneralConf->SetsoftWver(1171);
    t.EnsurePorts(1);
    const std::string text(len, 'x');
    d.GetPrt(0)->SetComment(text);
    Device* dev = d.AddDevicesPS(nullptr, false, d.DeviceCount(), 1);
    ASSERT_NE(dev, nullptr);
    dev->SetPortNr(0);
    dev->SetComment(text + "d");
    Objekt* o = dev->ObjectList().Items(0);
    o->SetobjectAddrUp(4000000);
    o->SetComment(text + "o");
    t.Write(1, false);
    const std::vector<std::string>& log = t.bin.binSaveLog();
    auto has = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); };
    const std::size_t ports = 32, devices = ports + 16, objects = devices + 20;
    EXPECT_TRUE(has(std::to_string(ports) + " P0 " + text));
    EXPECT_TRUE(has(std::to_string(devices) + " D0 " + text + "d"));
    EXPECT_TRUE(has(std::to_string(objects) + " 0 D0-0 (4000000,0) " + text + "o"));
  }
}

// The product-code read of an image takes its header into the general settings; when the
// load then refuses the image, the configuration keeps its own.
TEST(BinQuickRead, ARefusedLoadWithProductCodeKeepsTheGeneralSettings) {
  const std::string dir = FreshTempDir("bin_loadwpc");
  BinFixture t("VU6");
  t.doc->GeneralConf->DevInitTimeout = 77;
  t.doc->GeneralConf->SetsoftWver(1171);
  std::vector<std::uint16_t> w = t.Write(3);
  ASSERT_TRUE(t.bin.BinaryFileWrite(dir + "good.bin", w.data(), w.size()));
  w[26] = 0x7FFF;  // member records past the end, the checksum right
  Reseal(w);
  ASSERT_TRUE(t.bin.BinaryFileWrite(dir + "cut.bin", w.data(), w.size()));
  for (bool good : {false, true}) {
    SCOPED_TRACE(good);
    auto doc = MakeDoc("VU6");
    TConfLoaderSaver ls;
    ls.SetGWSetup(doc.get());
    ASSERT_TRUE(ls.csv().FileLoad(TCSVFileFormat::DefaultsName));
    doc->GeneralConf->DevInitTimeout = 5;
    doc->GeneralConf->SetsoftWver(900);
    EXPECT_EQ(ls.LoadwPC(dir + (good ? "good.bin" : "cut.bin"), "VU6"), good);
    EXPECT_EQ(doc->GeneralConf->DevInitTimeout, good ? 77 : 5);
    EXPECT_EQ(doc->GeneralConf->softWver(), good ? 1171 : 900);
  }
}

}  // namespace
}  // namespace gw::test
