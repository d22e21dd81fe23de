// The BIN configuration image from a file or a word array (as the serial link hands it
// over), read into a configuration of one of five products.
//
// Input: byte 0 picks the product (bits 0-2), the way in (bit 3: a file, else a word
// array) and whether the length and checksum words are put right first (bit 4, so that the fuzzer
// reaches past it), and for a word array whether the whole image is checked before the
// document is reset (bit 5); bit 6 makes it the quick read (header and product code only),
// bit 7 collects the member records and gives them to the formulas; the rest is the image,
// low byte first.
// Checks: the quick read adds no record; a refused image leaves the format's message (and, checked whole first, the
// document as it was); an image read is written again
// (or refused with a message), and that image read and written again gives the same words.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "csv_fuzz_support.h"
#include "fuzz_support.h"
#include "gw_error.h"
#include "setup_BINFormat.h"
#include "setup_data.h"
#include "setup_typeDefs_frm.h"

namespace {

using namespace gw;

const char* const kCodes[] = {"QB5", "VU6", "ZRK-A", "QBM", "HLK-LB-R4-HH"};

TGWSetupData& Doc(std::size_t i) {
  static std::unique_ptr<TGWSetupData> docs[5];
  if (!docs[i]) docs[i] = fuzz::NewCSVDocument(kCodes[i]);
  docs[i]->ResetArrays();
  return *docs[i];
}

struct Reader {
  TBINFileFormat f;
  std::vector<std::string> messages;
  explicit Reader(TGWSetupData& doc) {
    f.SetGWSetup(&doc);
    f.SetOnError([this](const std::string& mes, const std::string&, std::int32_t& ret) {
      messages.push_back(mes);
      ret = 0;
    });
  }
};

std::string Hex(const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at word " +
         std::to_string(i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t product = (data[0] & 7) % 5;
  const bool viaFile = data[0] & 8;
  const bool reseal = data[0] & 16;
  const bool whole = data[0] & 32;
  const bool quick = data[0] & 64;
  const bool members = data[0] & 128;
  std::vector<std::uint16_t> words((size - 1) / 2);
  for (std::size_t k = 0; k < words.size(); ++k)
    words[k] = static_cast<std::uint16_t>(data[1 + 2 * k] | (data[2 + 2 * k] << 8));
  if (reseal && !words.empty()) {
    words[0] = static_cast<std::uint16_t>(words.size() & 0xFFFF);
    words.back() = TBINFormat::Checksum(words.data(), words.size());
  }

  TGWSetupData& doc = Doc(product);
  Reader r(doc);
  if (quick) {
    const std::int32_t ports = doc.PortCount(), devices = doc.DeviceCount(), formulas = doc.FormulaCount();
    const bool infoOk = r.f.LoadInfoArr(words.data(), words.size());
    GW_FUZZ_CHECK(infoOk || !r.messages.empty(), "a quick read refused without a message");
    GW_FUZZ_CHECK(doc.PortCount() == ports && doc.DeviceCount() == devices && doc.FormulaCount() == formulas,
                  "the quick read added records");
    return 0;
  }
  r.f.readFormulaMembersList = members;
  bool ok = false;
  if (viaFile) {
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (reseal && words.size() >= 1) {
      bytes[0] = static_cast<char>(words[0] & 0xFF);
      bytes[1] = static_cast<char>(words[0] >> 8);
      bytes[2 * (words.size() - 1)] = static_cast<char>(words.back() & 0xFF);
      bytes[2 * (words.size() - 1) + 1] = static_cast<char>(words.back() >> 8);
    }
    const std::string path = fuzz::TScratch::Get().Write("gwSetup.bin", bytes);
    try {
      ok = r.f.FileLoad(path);
    } catch (const Error& e) {
      GW_FUZZ_CHECK(std::string(e.what()).size() > 0, "an error without a message");
      return 0;
    }
  } else if (whole) {
    doc.AddPortsPS(nullptr, 0, 1);
    const std::int32_t ports = doc.PortCount();
    ok = r.f.LoadImage(words.data(), words.size());
    GW_FUZZ_CHECK(ok || doc.PortCount() == ports, "a refused image changed the configuration");
  } else {
    ok = r.f.ArrayToObjects(words.data(), words.size());
  }
  if (!ok) {
    GW_FUZZ_CHECK(!r.messages.empty() && !r.messages.back().empty(), "an image refused without a message");
    return 0;
  }
  if (members) {
    // The records given to their formulas; a write takes the steps from the texts again.
    r.f.AssignFormulaMembers();
    int kept = 0;
    for (int k = 0; k < r.f.binFormulaMembersList.Count(); ++k)
      if (r.f.binFormulaMembersList[k].formulaID < doc.FormulaCount()) ++kept;
    int given = 0;
    for (std::int32_t j = 0; j < doc.FormulaCount(); ++j) given += doc.GetFrmObjX(j)->FormulaMembers().Count();
    GW_FUZZ_CHECK(kept == given, "members given to formulas: " + std::to_string(given) + " of " + std::to_string(kept));
  }
  // Written again, the configuration read.
  const std::int32_t ver = doc.GeneralConf->setupVer() >= 4 ? 4 : 3;
  std::vector<std::uint16_t> first;
  r.messages.clear();
  if (!r.f.ObjectsToArray(first, ver, true)) {
    GW_FUZZ_CHECK(!r.messages.empty(), "a write refused without a message");
    return 0;
  }
  GW_FUZZ_CHECK(first.back() == TBINFormat::Checksum(first.data(), first.size()), "the written checksum");
  GW_FUZZ_CHECK(first[0] == static_cast<std::uint16_t>(first.size()), "the written length word");
  // What was written reads and writes the same.
  TGWSetupData& again = Doc(product);
  Reader r2(again);
  r2.f.IgnoreFormulaErrors = true;
  GW_FUZZ_CHECK(r2.f.ArrayToObjects(first.data(), first.size()),
                "the image written does not read: " + (r2.messages.empty() ? std::string() : r2.messages.back()));
  std::vector<std::uint16_t> second;
  GW_FUZZ_CHECK(r2.f.ObjectsToArray(second, ver, true),
                "the image read back does not write: " + (r2.messages.empty() ? std::string() : r2.messages.back()));
  GW_FUZZ_CHECK(first == second, "a second writing differs: " + Hex(first, second));
  return 0;
}
