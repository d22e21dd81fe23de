// The CSV readers of the built-in I/O sections (ZRK filters and panels, QBM and
// street-light inputs and outputs) and of the QBM I/O text of the BIN image, on a product
// the first byte picks. Check: the sections written from what was read, read into a
// second document and written again, give the same lines.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "csv_fuzz_support.h"
#include "fuzz_support.h"
#include "setup_CSVFileFormat_io.h"

using namespace gw;

namespace {

constexpr std::array<const char*, 6> kProducts{"ZRK-A", "QB5", "QBM-C", "QBM-C1-E", "HLK-LA-R4-HH", "HLK-CL-S4-DD"};

const TCSVDispatch& Dispatch() {
  static const TCSVDispatch d{
      {csvs_ZRKFilter, TCSVLineReader{ReadCSVZRKFilterLine}},
      {csvs_ZRKAdditionalInfo, TCSVLineReader{ReadCSVZRKAdditionalInfoLine}},
      {csvs_QBMIO, TCSVLineReader{ReadCSVQBMIOLine}},
      {csvs_QBM2IO, TCSVLineReader{ReadCSVQBM2IOLine}},
      {csvs_VUVIO, TCSVLineReader{ReadCSVVUVIOLine}},
      {csvs_ZRKXASockets, TCSVLineReader{}},
  };
  return d;
}

TGWSetupData& Document(std::size_t product, int copy) {
  static std::array<std::array<std::unique_ptr<TGWSetupData>, 2>, kProducts.size()> docs;
  std::unique_ptr<TGWSetupData>& doc = docs[product][static_cast<std::size_t>(copy)];
  if (!doc) doc = fuzz::NewCSVDocument(kProducts[product]);
  return *doc;
}

// The built-in I/O sections of the document, after a first line of the current version.
TStrings Written(TGWSetupData& doc) {
  TCSVFormat f;
  fuzz::Quiet(f);
  f.SetGWSetup(&doc);
  f.SetdeLimiter(';');
  f.SetdecSeparator('.');
  TStrings out{";.;74;" + doc.product()->code()};
  TSaveBracket bracket(doc);
  const TCSVWriteContext ctx;
  WriteCSVZRKFilterSection(f, out, ctx);
  WriteCSVZRKAdditionalInfo(f, out, ctx);
  WriteCSVQBMIOSections(f, out, ctx);
  WriteCSVVUVIOSection(f, out, ctx);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t product = data[0] % kProducts.size();
  TGWSetupData& doc = Document(product, 0);
  TCSVFormat f;
  fuzz::Quiet(f);
  f.SetGWSetup(&doc);
  TStrings lines;
  f.DecodeFileBytes(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), lines);
  if (!f.ReadLines(lines, Dispatch())) return 0;
  // The same lines as the BIN image's text, by the version of their first line.
  readQBMIOSectionCSV(f, lines, f.deLimiter());

  const TStrings first = Written(doc);
  TGWSetupData& again = Document(product, 1);
  TCSVFormat g;
  fuzz::Quiet(g);
  g.SetGWSetup(&again);
  GW_FUZZ_CHECK(g.ReadLines(first, Dispatch()), "the written sections are refused");
  const TStrings second = Written(again);
  GW_FUZZ_CHECK(first.size() == second.size(), "lines " + std::to_string(first.size()) + " then " +
                                                   std::to_string(second.size()));
  for (std::size_t i = 0; i < first.size(); ++i)
    GW_FUZZ_CHECK(first[i] == second[i], "line " + std::to_string(i) + ": " + fuzz::Shown(first[i]) + " then " +
                                             fuzz::Shown(second[i]));
  return 0;
}
