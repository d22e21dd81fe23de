// Saving and reading the XML document of a configuration at the limits of the limited mode
// (as bench_binImage's: 256 ports, 254 devices, 8192 objects, 1024 formulas) against pugixml
// parsing and writing the same document text, all timed in the same iteration; the ratio
// and the times are printed. The XML format is to cost at most 3 times pugixml's work.
//   save: the document built from the configuration and its compact text;
//   read: the text parsed and the configuration completed from it (UpdateConfFromXML).
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>

#include "bench_documents.h"
#include "setup_KalvexXMLConf_DXML.h"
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
  for (std::int32_t p = 0; p < doc.PortCount(); ++p) {
    doc.GetPrt(p)->SetComment("Port " + std::to_string(p + 1));
    // Master ports carry the devices; every eighth port is a slave port.
    doc.GetPrt(p)->Protocol = p % 8 == 7 ? 0 : 1;
  }
  std::int32_t up = 1;
  for (std::int32_t d = 0; d < kDevices; ++d) {
    Device* dev = doc.AddDevicesPS(nullptr, false, -1, 1);
    std::int32_t port = d % doc.PortCount();
    if (port % 8 == 7) port -= 1;
    dev->SetPortNr(port);
    dev->SetInUse(true);
    dev->SetComment("Device " + std::to_string(d + 1));
    const std::int32_t more = kObjects / kDevices - dev->objectCount();
    if (more > 0) doc.AddObjectsPS(dev, nullptr, -1, more);
    std::uint32_t down = 1;
    for (Objekt* o : dev->ObjectList()) {
      o->SetobjectAddrUp(static_cast<std::uint32_t>(up));
      o->SetobjectAddrDown(down++);
      o->SetComment("Object " + std::to_string(up));
      ++up;
    }
  }
  doc.AddFormulasPS(nullptr, -1, kFormulas);
  for (std::int32_t i = 0; i < kFormulas; ++i) {
    ObjektFrm* f = doc.GetFrmObjX(i);
    if (!f) continue;
    f->SetComment("Formula " + std::to_string(i + 1));
    f->SetobjectAddrUp(static_cast<std::uint32_t>(up + i));
    f->SetFormula("@" + std::to_string(i + 1) + "+@" + std::to_string(i + 2));
  }
}

struct TStringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, std::size_t size) override { out.append(static_cast<const char*>(data), size); }
};

void BM_XmlSaveReadAgainstPugixml(benchmark::State& state) {
  gw::bench::InstallSettings();
  auto source = gw::bench::NewVu6Document();
  Fill(*source);
  auto target = gw::bench::NewVu6Document();
  Fill(*target);
  TKalvexXMLConf_DXML writer;
  writer.SetGWSetup(source.get());
  TKalvexXMLConf_DXML reader;
  reader.SetGWSetup(target.get());
  writer.CreateXml();
  std::string text = writer.XMLText();
  double save = 0, read = 0, pugiParse = 0, pugiWrite = 0, build = 0, parse = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    writer.CreateXml();
    const auto tb = Clock::now();
    text = writer.XMLText();
    const auto t1 = Clock::now();
    reader.LoadST(text);
    const auto tp = Clock::now();
    reader.UpdateConfFromXML();
    const auto t2 = Clock::now();
    build += std::chrono::duration<double, std::milli>(tb - t0).count();
    parse += std::chrono::duration<double, std::milli>(tp - t1).count();
    pugi::xml_document d;
    d.load_buffer(text.data(), text.size());
    const auto t3 = Clock::now();
    TStringWriter w;
    w.out.reserve(text.size());
    d.save(w, "", pugi::format_raw);
    benchmark::DoNotOptimize(w.out.size());
    const auto t4 = Clock::now();
    save += std::chrono::duration<double, std::milli>(t1 - t0).count();
    read += std::chrono::duration<double, std::milli>(t2 - t1).count();
    pugiParse += std::chrono::duration<double, std::milli>(t3 - t2).count();
    pugiWrite += std::chrono::duration<double, std::milli>(t4 - t3).count();
  }
  std::size_t elements = 0;
  {
    pugi::xml_document d;
    d.load_buffer(text.data(), text.size());
    for (pugi::xpath_node n : d.select_nodes("//*")) {
      (void)n;
      ++elements;
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["elements"] = static_cast<double>(elements);
  state.counters["devices"] = target->DeviceCount();
  state.counters["objects"] = target->TotalObjectCount();
  state.counters["formulas"] = target->FormulaCount();
  state.counters["save_ms"] = save / n;
  // Their parts: the document built, and the text parsed (the rest is the text written
  // and the configuration completed).
  state.counters["build_ms"] = build / n;
  state.counters["parse_ms"] = parse / n;
  state.counters["read_ms"] = read / n;
  state.counters["pugixml_parse_ms"] = pugiParse / n;
  state.counters["pugixml_write_ms"] = pugiWrite / n;
  state.counters["xml_per_pugixml"] = (save + read) / (pugiParse + pugiWrite);
}
BENCHMARK(BM_XmlSaveReadAgainstPugixml)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
