// Loading a CSV configuration of many object lines against a bare read of the same file
// split into lines and cells, both timed in the same iteration; the ratio and both times
// are printed per size, and the sizes double so that the growth shows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "AppParamsConfig.h"
#include "gw_text.h"
#include "setup_CSVFileFormat.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_fileFunctions.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs.h"
#include "setup_UpAddrCounting.h"

namespace {

using namespace gw;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t kObjectsPerDevice = 4096;

// One row as wide as an object row: 36 value cells of numbers, texts and decimals.
std::string ObjectRow(std::int32_t n) {
  std::string r = "'" + std::to_string(n % kObjectsPerDevice + 1) + ";'DI;'0;'0;'0;'0;'1;'" +
                  std::to_string(100 + n) + ";'0;'0;'" + std::to_string(1000 + n) +
                  ";'0,5;'0;'100;'0;'1000;'0;';'Object " + std::to_string(n) +
                  ";'0;'0;'0;'0;'0;'0;'0;'0;';'-1;'0;'0;'0;'0;'0;'1;'";
  return r;
}

// The file of objects object lines over as many devices as the rows need.
std::string WriteFile(std::int32_t objects) {
  std::string text = ";,;74;VU6;Date:31/12/24 14:05:07;Version:6.0.5.1535;P:Win64\r\n";
  const std::int32_t devices = (objects + kObjectsPerDevice - 1) / kObjectsPerDevice;
  text += "#Device Configuration\r\n#LoDevLINKAddr;devInUse\r\n";
  for (std::int32_t d = 0; d < devices; ++d) text += "'" + std::to_string(d + 1) + ";'1\r\n";
  text += "#Object Configuration\r\n#Nr;ObjTyp;ObjSubTypUp\r\n";
  for (std::int32_t i = 0; i < objects; ++i) {
    if (i > 0 && i % kObjectsPerDevice == 0) text += "#nextDeviceObjects " + std::to_string(i / kObjectsPerDevice + 1) + "\r\n";
    text += ObjectRow(i) + "\r\n";
  }
  // The process number keeps runs side by side from sharing one file.
  const std::string path =
      GetTempDir() + "bench_csvLoad_" + std::to_string(::getpid()) + "_" + std::to_string(objects) + ".csv";
  if (WriteFileReplacing(path, text) != fwOK) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return path;
}

// The cells of an object row as a section reader takes them, into a record of the
// document or into a plain one.
struct TPlainObject {
  std::string type, comment, name;
  std::int64_t sum = 0;
  double fsum = 0;
};

void ReadPlain(TCSVFormat& f, TPlainObject& o) {
  o.sum += f.ReadInt();
  o.type = f.ReadString();
  for (int i = 0; i < 7; ++i) o.sum += f.ReadInt();
  o.comment = f.ReadString();
  o.sum += f.ReadInt();
  for (int i = 0; i < 6; ++i) o.fsum += f.ReadFloat();
  f.ReadString();
  o.comment = f.ReadString();
  for (int i = 0; i < 8; ++i) o.sum += f.ReadInt();
  f.ReadString();
  o.sum += f.ReadInt();
  for (int i = 0; i < 5; ++i) o.sum += f.ReadBool();
  o.name = f.ReadString();
}

// The reader alone: every cell read, no record of the document made.
const TCSVDispatch& PlainDispatch(TPlainObject& sink) {
  static TPlainObject* target = nullptr;
  target = &sink;
  static const TCSVDispatch dispatch{
      {csvs_Device, TCSVLineReader{[](TCSVFormat& f) { ReadPlain(f, *target); }}},
      {csvs_Object, TCSVLineReader{[](TCSVFormat& f) { ReadPlain(f, *target); }}},
  };
  return dispatch;
}

// Into the document: one device per row of the device section, one object per row of
// the object section.
const TCSVDispatch& DocumentDispatch() {
  static const TCSVDispatch dispatch{
      {csvs_Device, TCSVDeviceReader{[](TCSVFormat& f, Device& d) {
         f.ReadString();
         d.SetInUseBin(static_cast<std::uint8_t>(f.ReadInt()));
       }}},
      {csvs_Object, TCSVObjectReader{[](TCSVFormat& f, Objekt& o) {
         f.ReadInt();
         o.SetioTypeS(f.ReadString());
         for (int i = 0; i < 4; ++i) f.ReadInt();
         o.index = static_cast<std::uint8_t>(f.ReadInt());
         f.ReadString();
         o.invertResult = static_cast<std::uint8_t>(f.ReadInt());
         o.noFlags = static_cast<std::uint8_t>(f.ReadInt());
         o.SetobjectAddrUp(static_cast<std::uint32_t>(f.ReadInt()));
         o.SetMidDeadBandF(static_cast<float>(f.ReadFloat()));
         for (int i = 0; i < 5; ++i) f.ReadFloat();
         f.ReadString();
         o.SetComment(f.ReadString());
         for (int i = 0; i < 8; ++i) f.ReadInt();
         f.ReadString();
         o.wtime = static_cast<std::int8_t>(f.ReadInt());
         for (int i = 0; i < 4; ++i) f.ReadBool();
         o.FilterChange = f.ReadBool();
         o.SetAddrName(f.ReadString());
       }}},
  };
  return dispatch;
}

void SplitBare(std::string_view line, std::vector<std::string>& cells) {
  cells.clear();
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = line.find(';', start);
    cells.emplace_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

void BM_LoadAgainstBareSplit(benchmark::State& state) {
  const auto objects = static_cast<std::int32_t>(state.range(0));
  TSettingsStartup start;
  start.exeName = "/opt/gw/gwconf";
  start.tempDir = GetTempDir();
  start.exeDirWritable = true;
  TSettings::SetInstance(std::make_unique<TSettings>(start));
  const std::string path = WriteFile(objects);
  auto doc = std::make_unique<TGWSetupData>();
  doc->product()->SetCode("VU6");
  doc->initDefaults();
  doc->ResetArrays();
  doc->Setlimited(false);
  TCSVFormat f;
  f.SetGWSetup(doc.get());
  double bare = 0, reader = 0, load = 0, names = 0;
  std::size_t cellCount = 0;
  TPlainObject sink;
  for (auto _ : state) {
    doc->ResetArrays();
    auto t0 = Clock::now();
    {
      std::string bytes;
      ReadFileBytes(path, bytes);
      const std::vector<std::string> lines = SplitLines(bytes);
      std::vector<std::string> cells;
      for (const std::string& l : lines) {
        SplitBare(l, cells);
        cellCount += cells.size();
      }
    }
    auto t1 = Clock::now();
    {
      std::string bytes;
      ReadFileBytes(path, bytes);
      TStrings lines;
      f.DecodeFileBytes(bytes, lines);
      f.ReadLines(lines, PlainDispatch(sink));
    }
    auto t2 = Clock::now();
    {
      std::string bytes;
      ReadFileBytes(path, bytes);
      TStrings lines;
      f.DecodeFileBytes(bytes, lines);
      f.ReadLines(lines, DocumentDispatch());
    }
    auto t3 = Clock::now();
    // The name keys are made with their first use: one lookup by name pays for all.
    TUpAddrObject* found = nullptr;
    if (!doc->GlobalUpAddrCounter->GetObjectByName("1000", found)) state.SkipWithError("name missing");
    auto t4 = Clock::now();
    bare += std::chrono::duration<double, std::milli>(t1 - t0).count();
    reader += std::chrono::duration<double, std::milli>(t2 - t1).count();
    load += std::chrono::duration<double, std::milli>(t3 - t2).count();
    names += std::chrono::duration<double, std::milli>(t4 - t3).count();
    if (doc->TotalObjectCount() != objects) state.SkipWithError("objects missing");
  }
  benchmark::DoNotOptimize(cellCount);
  const double n = static_cast<double>(state.iterations());
  benchmark::DoNotOptimize(sink.sum);
  state.counters["bare_ms"] = bare / n;
  state.counters["reader_ms"] = reader / n;
  state.counters["load_ms"] = load / n;
  state.counters["reader_ratio"] = reader / bare;
  state.counters["load_ratio"] = load / bare;
  state.counters["names_ms"] = names / n;
  state.counters["load_names_ratio"] = (load + names) / bare;
  std::remove(path.c_str());
}
BENCHMARK(BM_LoadAgainstBareSplit)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
