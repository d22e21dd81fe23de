// The BIN reader tried from outside: down addresses after the references, a document that
// holds a configuration, a short text part, a refused XML part, cut references, text lines
// and VU6 words.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "bin_fixture.h"
#include "csv_fixture.h"
#include "gw_file_test_support.h"
#include "setup_BINFormat.h"
#include "setup_ConfLoaderSaver.h"
#include "setup_IntegerRangeFP.h"
#include "setup_KalvexXMLFileFormat.h"
#include "setup_XMLFormatRegistry.h"
#include "setup_bzip.h"

namespace gw::test {
namespace {

// One device of the given protocol with objects of these references.
Device* DeviceWithReferences(BinFixture& t, std::uint8_t protocol, const std::vector<std::string>& refs) {
  t.doc->GeneralConf->SetsoftWver(1171);
  t.EnsurePorts(1);
  t.doc->GetPrt(0)->Protocol = protocol;
  Device* dv = t.doc->AddDevicesPS(nullptr, false, -1, 1);
  if (!dv) return nullptr;
  dv->SetPortNr(0);
  dv->RemoveObjects(0, dv->objectCount(), 0);
  t.doc->AddObjectsPS(dv, nullptr, -1, static_cast<std::int32_t>(refs.size()));
  for (std::size_t k = 0; k < refs.size() && static_cast<std::int32_t>(k) < dv->objectCount(); ++k)
    dv->ObjectList().Items(static_cast<std::int32_t>(k))->SetS61850(refs[k]);
  return dv;
}

// The objects of an IEC 61850 client device sharing a reference share the down address of
// the first of them, read back from the image as they were saved.
TEST(OutsideBinReadOrder, Iec61850DownAddressesAfterTheLoadFollowTheReferences) {
  const std::vector<std::string> refs = {"LD0/XCBR1.Pos", "LD0/MMXU1.TotW", "LD0/XCBR1.Pos", "", "LD0/MMXU1.TotW"};
  const std::vector<std::uint32_t> down = {1, 2, 1, 4, 2};  // by hand: the first object's number
  for (std::uint8_t protocol : {std::uint8_t{9}, std::uint8_t{13}}) {
    SCOPED_TRACE(static_cast<int>(protocol));
    BinFixture t("VU6");
    ASSERT_NE(DeviceWithReferences(t, protocol, refs), nullptr);
    const std::vector<std::uint16_t> w = t.Write();
    BinFixture r("VU6");
    r.doc->ResetArrays();
    ASSERT_TRUE(r.bin.ArrayToObjects(w.data(), w.size())) << (r.errors.empty() ? "" : r.errors[0]);
    ASSERT_EQ(r.doc->DeviceCount(), 1);
    const Device* dv = r.doc->GetDev(0);
    ASSERT_EQ(dv->objectCount(), static_cast<std::int32_t>(refs.size()));
    for (std::size_t k = 0; k < refs.size(); ++k) {
      const Objekt* o = dv->ObjectList().Items(static_cast<std::int32_t>(k));
      EXPECT_EQ(o->S61850(), refs[k]) << k;
      EXPECT_EQ(o->objectAddrDown(), down[k]) << k;
    }
  }
}

// An image read into a document that holds another configuration replaces its ports and
// devices: the document afterwards holds what the image holds.
TEST(OutsideBinReadOrder, AnImageReadIntoAFilledDocumentReplacesItsConfiguration) {
  BinFixture src("VU6");
  src.EnsurePorts(1);
  src.doc->GetPrt(0)->SetComment("from the image");
  Device* dv = src.doc->AddDevicesPS(nullptr, false, -1, 1);
  ASSERT_NE(dv, nullptr);
  dv->SetPortNr(0);
  dv->SetComment("image device");
  const std::vector<std::uint16_t> w = src.Write();
  const std::string dir = FreshTempDir("outside_bin_order_filled");
  WriteImageFile(dir + "/img.bin", w);
  for (bool viaFile : {true, false}) {
    SCOPED_TRACE(viaFile ? "file" : "array");
    auto doc = MakeDoc("VU6");
    TConfLoaderSaver ls;
    ls.SetGWSetup(doc.get());
    ASSERT_TRUE(ls.csv().FileLoad(TCSVFileFormat::DefaultsName));
    doc->AddPortsPS(nullptr, 0, 3);
    for (int i = 0; i < 4; ++i) {
      Device* d = doc->AddDevicesPS(nullptr, false, -1, 1);
      ASSERT_NE(d, nullptr);
      d->SetPortNr(0);
      d->SetComment("old " + std::to_string(i));
    }
    bool ok = false;
    if (viaFile) {
      TGW_SaveType typ = gw_fileAny;
      ok = ls.Load(dir + "/img.bin", typ);
    } else {
      ok = ls.LoadCOM(w.data(), static_cast<std::int32_t>(w.size()));
    }
    ASSERT_TRUE(ok) << ls.LastError();
    EXPECT_EQ(doc->PortCount(), 1);
    ASSERT_EQ(doc->DeviceCount(), 1);
    EXPECT_EQ(doc->GetDev(0)->Comment(), "image device");
    EXPECT_EQ(doc->GetPrt(0)->Comment(), "from the image");
  }
}

// A text part of fewer lines than the records name is damage: the load says so rather than
// giving the last objects empty comments as a success.
TEST(OutsideBinReadOrder, ATextPartShortOfTheRecordsIsNoSilentSuccess) {
  BinFixture t("VU6");
  Device* dv = DeviceWithReferences(t, 0, {"", "", ""});
  ASSERT_NE(dv, nullptr);
  for (std::int32_t k = 0; k < 3; ++k) dv->ObjectList().Items(k)->SetComment("comment " + std::to_string(k));
  const std::vector<std::uint16_t> w = t.Write();
  const std::string text = TextPartOf(w);
  const std::size_t at = text.find("comment 2");
  ASSERT_NE(at, std::string::npos);
  const std::vector<std::uint16_t> cut = WithTextPart(w, text.substr(0, at));
  BinFixture r("VU6");
  r.doc->ResetArrays();
  const bool ok = r.bin.ArrayToObjects(cut.data(), cut.size());
  EXPECT_TRUE(!ok || !r.errors.empty()) << "a text part without the last object's comment loaded silently";
}

// An image whose XML part the XML reader refuses is a refused load: the configuration that
// was open stays, not a reset one holding the records read before.
TEST(OutsideBinReadOrder, AnImageWhoseXmlPartIsRefusedLeavesTheConfiguration) {
  RegisterKalvexXMLFormat();
  struct Unregister {
    ~Unregister() { RegisterXMLFormat({}); }
  } unregister;
  BinFixture src("VU6E");
  src.EnsurePorts(1);
  src.doc->GetPrt(0)->SetComment("from the image");
  TConfLoaderSaver save;
  save.SetGWSetup(src.doc.get());
  const std::string dir = FreshTempDir("outside_bin_order_xml");
  ASSERT_TRUE(save.Save(dir + "/gwSetup.bin")) << save.LastError();
  const std::vector<std::uint16_t> good = TBINFileFormat::ReadWords(dir + "/gwSetup.bin");
  std::string text = TextPartOf(good);
  const std::size_t at = text.find("<Setup");
  ASSERT_NE(at, std::string::npos);
  const std::size_t close = text.find('>', at);
  ASSERT_NE(close, std::string::npos);
  text.insert(close + 1, "<Ports><<not xml");
  const std::vector<std::uint16_t> bad = WithTextPart(good, text);
  for (bool viaFile : {true, false}) {
    SCOPED_TRACE(viaFile ? "file" : "array");
    auto doc = MakeDoc("VU6E");
    TConfLoaderSaver ls;
    ls.SetGWSetup(doc.get());
    ASSERT_TRUE(ls.csv().FileLoad(TCSVFileFormat::DefaultsName));
    doc->AddPortsPS(nullptr, 0, 2);
    doc->GetPrt(1)->SetComment("mine");
    bool ok = false;
    try {
      if (viaFile) {
        WriteImageFile(dir + "/bad.bin", bad);
        TGW_SaveType typ = gw_fileAny;
        ok = ls.Load(dir + "/bad.bin", typ);
      } else {
        ok = ls.LoadCOM(bad.data(), static_cast<std::int32_t>(bad.size()));
      }
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the load threw: " << e.what();
    }
    EXPECT_FALSE(ok) << "the broken XML part was taken";
    EXPECT_FALSE(ls.LastError().empty());
    EXPECT_EQ(doc->PortCount(), 2);
    if (doc->PortCount() == 2) {
      EXPECT_EQ(doc->GetPrt(1)->Comment(), "mine");
    }
  }
}

// Where the reference block's words of these references start: its count word before them.
std::size_t ReferenceBlockAt(const std::vector<std::uint16_t>& w, const std::vector<std::uint16_t>& packed) {
  for (std::size_t i = 1; i + packed.size() < w.size(); ++i)
    if (w[i - 1] == packed.size() && std::equal(packed.begin(), packed.end(), w.begin() + static_cast<std::ptrdiff_t>(i)))
      return i - 1;
  return 0;
}

// A reference whose length byte runs past the end of its block is damage the load names,
// not a reference cut short without a word.
TEST(OutsideBinReadOrder, AReferenceRunningPastItsBlockIsNamed) {
  BinFixture t("VU6");
  ASSERT_NE(DeviceWithReferences(t, 13, {"AB", "CD"}), nullptr);
  const std::vector<std::uint16_t> w = t.Write();
  // 02 'A' 'B' 02 'C' 'D' packed low byte first, by hand.
  const std::vector<std::uint16_t> packed = {0x4102, 0x0242, 0x4443};
  const std::size_t at = ReferenceBlockAt(w, packed);
  ASSERT_GT(at, 0u);
  struct Case {
    const char* what;
    std::vector<std::uint16_t> image;
  };
  std::vector<Case> cases;
  {
    std::vector<std::uint16_t> c = w;
    c[at + 2] = 0x0942;  // the second reference's length 9, four bytes left
    Reseal(c);
    cases.push_back({"length past the block", c});
  }
  {
    std::vector<std::uint16_t> c = w;
    c.erase(c.begin() + static_cast<std::ptrdiff_t>(at + 3));  // its last word gone, "CD" cut to nothing
    c[at] = 2;
    c[0] = static_cast<std::uint16_t>(c.size());
    Reseal(c);
    cases.push_back({"block one word short", c});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BinFixture r("VU6");
    r.doc->ResetArrays();
    const bool ok = r.bin.ArrayToObjects(c.image.data(), c.image.size());
    EXPECT_TRUE(!ok || !r.errors.empty()) << "a cut reference loaded without a word";
  }
}

// Lines as Python's str.splitlines gives them when only CR, LF and CR LF break.
TEST(OutsideBinReadOrder, TextLinesSplitAsPythonSplitlines) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"\r", {""}},
      {"\n", {""}},
      {"a\rb", {"a", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r", {"a"}},
      {"a\r\n", {"a"}},
      {"a\n\n", {"a", ""}},
      {"\r\n\r\n", {"", ""}},
      {"x\ry\nz\r\nw", {"x", "y", "z", "w"}},
      {"\r\r\r", {"", "", ""}},
      {"\n\r\n\r", {"", "", ""}},
      {"ab\r\ncd\ref\n\ngh\r", {"ab", "cd", "ef", "", "gh"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    const std::vector<std::string_view> views = SplitTextLineViews(c.text);
    EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), c.lines);
  }
}

// Every VU6 word on an empty set gives the ports its groups name, as the text route did.
TEST(OutsideBinReadOrder, Vu6WordsOnAnEmptySetGiveTheirPorts) {
  for (std::uint32_t v = 0; v < 0x8000; ++v) {
    std::string s;
    for (int g = 0; g < 3; ++g)
      if (const std::uint32_t p = (v >> (5 * g)) & 0x1F) s += std::to_string(p) + ",";
    TIntegerRangeForbiddenPorts byWord, byText;
    byWord.SetVU6Bin(v);
    byText.SetrangeString(s);
    ASSERT_EQ(byWord.rangeString(), byText.rangeString()) << v;
    ASSERT_EQ(byWord.isEmpty(), s.empty()) << v;
  }
  TIntegerRangeForbiddenPorts full;
  full.SetrangeString("2,5");
  full.SetVU6Bin(0);
  EXPECT_TRUE(full.isEmpty());
}

}  // namespace
}  // namespace gw::test
