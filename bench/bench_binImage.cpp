// Writing and reading the BIN image of a configuration at the limits of the limited mode
// (as bench_csvConfig's, with 254 devices: the image counts its device records in one
// byte, the formula device among them), against bzip2 compressing and decompressing the
// image's text part alone, all timed in the same iteration; the ratio and the times are
// printed. The image is to cost at most 1.5 times the bzip2 work on its text; the
// document's own share (the save bracket every save opens, the reset before a load) is
// printed beside it, and so is the image format's own work: the records and the text part
// written inside a bracket already open, read without the after-load fixes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench_documents.h"
#include "setup_BINFormat.h"
#include "setup_bzip.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_fileFunctions.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs.h"
#include "setup_typeDefs_frm.h"

namespace {

using namespace gw;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t kPorts = 256;
constexpr std::int32_t kDevices = 254;
constexpr std::int32_t kObjects = 8192;
constexpr std::int32_t kFormulas = 1024;

void Fill(TGWSetupData& doc) {
  doc.AddPortsPS(nullptr, -1, kPorts);
  for (std::int32_t p = 0; p < doc.PortCount(); ++p) doc.GetPrt(p)->SetComment("Port " + std::to_string(p + 1));
  std::int32_t up = 1;
  for (std::int32_t d = 0; d < kDevices; ++d) {
    Device* dev = doc.AddDevicesPS(nullptr, false, -1, 1);
    dev->SetPortNr(d % doc.PortCount());
    dev->SetComment("Device " + std::to_string(d + 1));
    const std::int32_t more = kObjects / kDevices - dev->objectCount();
    if (more > 0) doc.AddObjectsPS(dev, nullptr, -1, more);
    for (Objekt* o : dev->ObjectList()) {
      o->SetobjectAddrUp(static_cast<std::uint32_t>(up));
      o->SetComment("Object " + std::to_string(up));
      ++up;
    }
  }
  doc.AddFormulasPS(nullptr, -1, kFormulas);
  for (std::int32_t i = 0; i < kFormulas; ++i) {
    ObjektFrm* f = doc.GetFrmObjX(i);
    if (!f) continue;
    f->SetComment("Formula " + std::to_string(i + 1));
    f->SetFormula("@" + std::to_string(i + 1) + "+@" + std::to_string(i + 2));
  }
}

// The reader without the document's after-load fixes, which every format's load runs.
class TFormatOnlyReader : public TBINFormat {
 public:
  void SkipAfterLoad(bool v) { FDocumentUntouched = v; }
};

void BM_ImageWriteReadAgainstBzip2(benchmark::State& state) {
  gw::bench::InstallSettings();
  auto source = gw::bench::NewVu6Document();
  Fill(*source);
  TBINFormat writer;
  writer.SetGWSetup(source.get());
  std::string error;
  writer.SetOnError([&](const std::string& m, const std::string&, std::int32_t&) { error = m; });
  std::vector<std::uint16_t> image;
  if (!writer.ObjectsToArray(image, 4, true)) {
    state.SkipWithError(("cannot write the image: " + error).c_str());
    return;
  }
  // The text part alone, as the image carries it.
  std::size_t start = 0;
  for (std::size_t i = 32; i + 5 < image.size(); ++i)
    if (IsBzip2Signature(image.data(), image.size(), i)) start = i;
  std::string packed;
  for (std::size_t k = start; k + 1 < image.size(); ++k) {
    packed.push_back(static_cast<char>(image[k] & 0xFF));
    packed.push_back(static_cast<char>(image[k] >> 8));
  }
  std::string text;
  Bzip2DecompressRetry(text, packed);
  auto target = gw::bench::NewVu6Document();
  TFormatOnlyReader reader;
  reader.SetGWSetup(target.get());
  double bz = 0, bzPack = 0, write = 0, read = 0, bracket = 0, reset = 0, ownWrite = 0, ownRead = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    {
      const std::string c = Bzip2Compress(text);
      const auto tc = Clock::now();
      std::string back;
      Bzip2Decompress(c, back);
      benchmark::DoNotOptimize(back.size());
      bzPack += std::chrono::duration<double, std::milli>(tc - t0).count();
    }
    const auto t1 = Clock::now();
    writer.ObjectsToArray(image, 4, true);
    const auto t2 = Clock::now();
    target->ResetArrays();
    const auto t2r = Clock::now();
    reader.ArrayToObjects(image.data(), image.size());
    const auto t3 = Clock::now();
    // What every save of the document costs whatever the format: its save bracket.
    { TSaveBracket b(*source); }
    const auto t4 = Clock::now();
    // The format's own work: the bracket opened outside the timing, no after-load fixes.
    {
      TSaveBracket open(*source);
      const auto o0 = Clock::now();
      writer.ObjectsToArray(image, 4, true);
      ownWrite += std::chrono::duration<double, std::milli>(Clock::now() - o0).count();
    }
    target->ResetArrays();
    reader.SkipAfterLoad(true);
    const auto o1 = Clock::now();
    reader.ArrayToObjects(image.data(), image.size());
    ownRead += std::chrono::duration<double, std::milli>(Clock::now() - o1).count();
    reader.SkipAfterLoad(false);
    target->ResetArrays();
    reader.ArrayToObjects(image.data(), image.size());
    bracket += std::chrono::duration<double, std::milli>(t4 - t3).count();
    reset += std::chrono::duration<double, std::milli>(t2r - t2).count();
    bz += std::chrono::duration<double, std::milli>(t1 - t0).count();
    write += std::chrono::duration<double, std::milli>(t2 - t1).count();
    read += std::chrono::duration<double, std::milli>(t3 - t2).count();
  }
  if (target->TotalObjectCount() != source->TotalObjectCount() || target->FormulaCount() != source->FormulaCount())
    state.SkipWithError("the image read differs from the configuration written");
  const double n = static_cast<double>(state.iterations());
  state.counters["words"] = static_cast<double>(image.size());
  state.counters["text_bytes"] = static_cast<double>(text.size());
  state.counters["ports"] = target->PortCount();
  state.counters["devices"] = target->DeviceCount();
  state.counters["objects"] = target->TotalObjectCount();
  state.counters["formulas"] = target->FormulaCount();
  state.counters["bzip2_ms"] = bz / n;
  // Its two halves: what the writer's and the reader's own bzip2 calls cost at least.
  state.counters["bzip2_compress_ms"] = bzPack / n;
  state.counters["bzip2_decompress_ms"] = (bz - bzPack) / n;
  state.counters["write_ms"] = write / n;
  state.counters["read_ms"] = read / n;
  state.counters["save_bracket_ms"] = bracket / n;
  state.counters["reset_ms"] = reset / n;
  state.counters["image_per_bzip2"] = (write + read) / bz;
  state.counters["own_write_ms"] = ownWrite / n;
  state.counters["own_read_ms"] = ownRead / n;
  state.counters["own_per_bzip2"] = (ownWrite + ownRead) / bz;
}
BENCHMARK(BM_ImageWriteReadAgainstBzip2)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
