// Loading an SCL file into objects, against a bare pugixml parse of the same file with a
// walk over every FCDA, side by side in one run with the ratios printed; and the loaded-file
// list's cache hits against its parse. Two synthetic SCD files of 10,000 IEDs and 40,000
// dataset members (argument 0: the generator's logical nodes with their instance data;
// 1: each logical node also with a controllable position, 80,000 commands more) are
// generated into a temporary folder when the program starts and removed at its end. And a
// file of one IED whose logical nodes each have types of their own, at 10,000 and 40,000
// logical nodes: the time per logical node stays about the same when the loader is linear.
// And one logical node of many data objects, commands, sub-data objects and report control
// blocks, at two sizes: the time per item stays about the same.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <thread>

#include "../tests/iec61850/scd_generator.h"
#include "iec61850_CSV_Loader.h"
#include "iec61850_dataList.h"
#include "iec61850_fileDigest.h"

namespace {

namespace fs = std::filesystem;
using namespace gw;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The processor time of the whole process in ms, every thread counted: on a machine other
// programs keep busy it tells the work done apart from the waiting for a processor.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double StatusMB(const char* key) {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::strlen(key)) / 1024.0;
  return 0;
}

// The peak resident memory a piece of work adds, measured in a child process of its own so
// that neither side inherits the other's freed heap.
double PeakMB(const std::function<void()>& work) {
  int fd[2];
  if (pipe(fd) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    malloc_trim(0);  // freed memory of the parent would otherwise hide the child's
    {
      std::ofstream clear("/proc/self/clear_refs");
      clear << "5";  // the peak starts again at the present size
    }
    const double before = StatusMB("VmHWM:");
    work();
    const double peak = StatusMB("VmHWM:") - before;
    if (write(fd[1], &peak, sizeof peak) != sizeof peak) _exit(1);
    _exit(0);
  }
  close(fd[1]);
  double peak = -1;
  if (read(fd[0], &peak, sizeof peak) != sizeof peak) peak = -1;
  close(fd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return peak;
}

struct TFixture {
  fs::path dir;
  std::string scd[2];
  bench::TScdCounts counts[2];

  TFixture() {
    std::string t = (fs::temp_directory_path() / "gw_bench_scl_loader_XXXXXX").string();
    if (!mkdtemp(t.data())) throw std::runtime_error("mkdtemp");
    dir = t;
    for (int k = 0; k < 2; ++k) {
      bench::TScdShape shape;  // the generator's logical nodes and instance data
      shape.ieds = 10000;
      shape.ldevices = 1;
      shape.datasets = 1;
      shape.fcdas = 4;
      shape.reports = 1;
      shape.controls = k == 1;
      scd[k] = (dir / ("station" + std::to_string(k) + ".scd")).string();
      counts[k] = bench::WriteSyntheticScd(scd[k], shape);
    }
    // Digests are remembered only for files whose times lie a few seconds back.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  }
  ~TFixture() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

TFixture& Fixture() {
  static TFixture f;
  return f;
}

// The bare side: pugixml's own file load and a walk reading every attribute of every FCDA.
std::size_t BareParseAndWalk(const std::string& file) {
  pugi::xml_document doc;
  if (!doc.load_file(file.c_str())) throw std::runtime_error("pugixml cannot parse " + file);
  std::size_t n = 0, bytes = 0;
  for (pugi::xml_node ied : doc.document_element().children("IED"))
    for (pugi::xml_node ap : ied.children("AccessPoint"))
      for (pugi::xml_node ld : ap.child("Server").children("LDevice"))
        for (pugi::xml_node ln : ld.children())
          for (pugi::xml_node ds : ln.children("DataSet"))
            for (pugi::xml_node f : ds.children("FCDA")) {
              for (const char* a : {"ldInst", "prefix", "lnClass", "lnInst", "doName", "daName", "fc"})
                bytes += std::strlen(f.attribute(a).value());
              ++n;
            }
  benchmark::DoNotOptimize(bytes);
  return n;
}

// The full load: the loaded-file list parses the file into IEDs, datasets and objects,
// its digest computed afresh.
std::size_t FullLoad(const std::string& file) {
  ForgetFileMD5s();
  T61850DataList list;
  T61850Data* d = list.AddFromXML(file);
  return d ? d->objList().size() : 0;
}

void BM_FullLoadVsBareParse(benchmark::State& state) {
  TFixture& fx = Fixture();
  const auto k = static_cast<std::size_t>(state.range(0));
  const std::string& scd = fx.scd[k];
  const bench::TScdCounts& counts = fx.counts[k];
  // On a shared machine the fastest of several runs tells the work apart from the waiting.
  double bare = 1e300, load = 1e300, bareCpu = 1e300, loadCpu = 1e300;
  std::size_t fcdas = 0, objects = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    const double c0 = CpuMs();
    fcdas = BareParseAndWalk(scd);
    auto t1 = Clock::now();
    const double c1 = CpuMs();
    objects = FullLoad(scd);
    auto t2 = Clock::now();
    const double c2 = CpuMs();
    bare = std::min(bare, Ms(t1 - t0));
    load = std::min(load, Ms(t2 - t1));
    bareCpu = std::min(bareCpu, c1 - c0);
    loadCpu = std::min(loadCpu, c2 - c1);
  }
  const double barePeak = PeakMB([&] { BareParseAndWalk(scd); });
  const double loadPeak = PeakMB([&] { FullLoad(scd); });
  if (fcdas != static_cast<std::size_t>(counts.fcdas) ||
      objects != static_cast<std::size_t>(counts.fcdas + counts.commands))
    state.SkipWithError("the counts differ from the generated file");
  state.counters["file_MB"] = static_cast<double>(counts.bytes) / 1e6;
  state.counters["fcdas"] = static_cast<double>(fcdas);
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["bare_ms"] = bare;
  state.counters["load_ms"] = load;
  state.counters["time_ratio"] = load / bare;
  state.counters["bare_cpu_ms"] = bareCpu;
  state.counters["load_cpu_ms"] = loadCpu;
  state.counters["cpu_ratio"] = loadCpu / bareCpu;
  state.counters["bare_peak_MB"] = barePeak;
  state.counters["load_peak_MB"] = loadPeak;
  state.counters["memory_ratio"] = loadPeak / barePeak;
  std::printf("file %zu (%.0f MB, %zu objects): full load %.0f ms, bare parse and FCDA walk %.0f ms: %.2f times "
              "(processor time %.0f ms against %.0f ms: %.2f times); peak memory %.0f MB against %.0f MB: %.2f times\n",
              k, static_cast<double>(counts.bytes) / 1e6, objects, load, bare, load / bare, loadCpu, bareCpu,
              loadCpu / bareCpu, loadPeak, barePeak, loadPeak / barePeak);
}
BENCHMARK(BM_FullLoadVsBareParse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_CacheHitVsParse(benchmark::State& state) {
  TFixture& fx = Fixture();
  const auto k = static_cast<std::size_t>(state.range(0));
  const std::string& scd = fx.scd[k];
  const std::string cacheDir = (fx.dir / ("cache" + std::to_string(k))).string();
  fs::create_directories(cacheDir);
  fs::permissions(cacheDir, fs::perms::owner_all, fs::perm_options::replace);
  const fs::path side = fx.dir / ("archive" + std::to_string(k));
  fs::create_directories(side);
  const std::string sideScd = (side / "station.scd").string();
  if (!fs::exists(sideScd)) fs::copy_file(scd, sideScd);
  {
    T61850DataList list;
    list.CachDeir = cacheDir;
    T61850Data* d = list.AddFromXML(scd);  // writes the cache-folder copy
    T61850CSV().Save(sideScd + ".cache.csv", *d);
  }
  double parse = 1e300, hit = 1e300, hitHashed = 1e300, read = 1e300, sidecar = 1e300;
  std::size_t objects = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    objects = FullLoad(scd);
    auto t1 = Clock::now();
    {
      // The file was read before in this run (or its digest is known): the digest from
      // memory, the model from the cache folder.
      T61850DataList list;
      list.CachDeir = cacheDir;
      T61850Data* d = list.AddFromXML(scd);
      if (!d || !d->fromCache()) state.SkipWithError("no cache hit");
    }
    auto t2 = Clock::now();
    {
      // The first open in a run: the file is hashed before its cache is read.
      ForgetFileMD5s();
      T61850DataList list;
      list.CachDeir = cacheDir;
      list.AddFromXML(scd);
    }
    auto t3 = Clock::now();
    {
      // The cache file alone, read into a model.
      T61850CSV csv;
      T61850Data m;
      csv.Load(sideScd + ".cache.csv", m);
    }
    auto t4 = Clock::now();
    {
      // A configuration archive's cache beside its SCL file, checked against its digest.
      T61850DataList list;
      list.addSearchFolder(side.string() + "/");
      T61850Data* d = list.AddIfNotLoaded("station.scd", "");
      if (!d || !d->fromCache()) state.SkipWithError("no sidecar hit");
    }
    auto t5 = Clock::now();
    parse = std::min(parse, Ms(t1 - t0));
    hit = std::min(hit, Ms(t2 - t1));
    hitHashed = std::min(hitHashed, Ms(t3 - t2));
    read = std::min(read, Ms(t4 - t3));
    sidecar = std::min(sidecar, Ms(t5 - t4));
  }
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["parse_ms"] = parse;
  state.counters["hit_ms"] = hit;
  state.counters["hit_ratio"] = parse / hit;
  state.counters["hashed_hit_ms"] = hitHashed;
  state.counters["hashed_hit_ratio"] = parse / hitHashed;
  state.counters["cache_read_ms"] = read;
  state.counters["sidecar_ms"] = sidecar;
  std::printf("file %zu: parse %.0f ms; cache hit %.1f ms: %.1f times faster; with the file hashed first %.0f ms: "
              "%.1f times; the cache read alone %.1f ms; a cache beside the file %.1f ms: %.1f times\n",
              k, parse, hit, parse / hit, hitHashed, parse / hitHashed, read, sidecar,
              parse / sidecar);
}
BENCHMARK(BM_CacheHitVsParse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// One IED whose logical nodes are each of a type of their own (its own LNodeType and
// DOType), each a member of one dataset and a command: every type lookup and every member's
// logical node lookup has a key of its own, so that work growing faster than the file shows
// as a growing time per logical node between the two sizes.
struct TManyTypes {
  fs::path dir;
  std::string file;
  std::int32_t lns = 0;
  explicit TManyTypes(std::int32_t n) : lns(n) {
    std::string t = (fs::temp_directory_path() / "gw_bench_many_types_XXXXXX").string();
    if (!mkdtemp(t.data())) throw std::runtime_error("mkdtemp");
    dir = t;
    file = (dir / "types.scd").string();
    std::ofstream f(file, std::ios::binary);
    std::string s = "<SCL xmlns=\"http://www.iec.ch/61850/2003/SCL\"><IED name=\"I\"><AccessPoint name=\"A\"><Server>"
                    "<LDevice inst=\"L\"><LN0 lnClass=\"LLN0\" inst=\"\"><DataSet name=\"DS\">";
    for (std::int32_t i = 0; i < n; ++i)
      s += "<FCDA ldInst=\"L\" lnClass=\"GGIO\" lnInst=\"" + std::to_string(i + 1) + "\" doName=\"Ind\" fc=\"ST\"/>";
    s += "</DataSet></LN0>";
    for (std::int32_t i = 0; i < n; ++i) {
      const std::string k = std::to_string(i + 1);
      s += "<LN lnClass=\"GGIO\" inst=\"" + k + "\" lnType=\"T" + k + "\"><DOI name=\"Ind\"><DAI name=\"stVal\">"
           "<Private type=\"IEC_60870_5_104\"><Address ioa=\"" + k + "\"/></Private></DAI></DOI></LN>";
    }
    s += "</LDevice></Server></AccessPoint></IED><DataTypeTemplates>";
    for (std::int32_t i = 0; i < n; ++i) {
      const std::string k = std::to_string(i + 1);
      s += "<LNodeType id=\"T" + k + "\" lnClass=\"GGIO\"><DO name=\"Ind\" type=\"D" + k + "\"/></LNodeType>";
      s += "<DOType id=\"D" + k + "\" cdc=\"SPC\"><DA name=\"stVal\" bType=\"BOOLEAN\" fc=\"ST\"/><DA name=\"Oper\" "
           "type=\"O\" fc=\"CO\"/><DA name=\"ctlModel\" bType=\"Enum\" fc=\"CF\"><Val>direct-with-normal-security"
           "</Val></DA></DOType>";
    }
    s += "<DAType id=\"O\"><BDA name=\"ctlVal\" bType=\"BOOLEAN\"/></DAType></DataTypeTemplates></SCL>";
    f << s;
  }
  ~TManyTypes() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// Loads one generated file per size (made once), keeps the best of the timed loads and
// reports it per item, with the ratio to the first size's so a growing cost shows.
template <typename TFile>
void LoadGenerated(benchmark::State& state, std::size_t objectsPerItem, const char* itemCounter,
                   const char* perItemCounter, const char* what) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  static std::map<std::int32_t, std::unique_ptr<TFile>> files;
  auto& fx = files[n];
  if (!fx) fx = std::make_unique<TFile>(n);
  double load = 1e300;
  std::size_t objects = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    objects = FullLoad(fx->file);
    load = std::min(load, Ms(Clock::now() - t0));
  }
  if (objects != objectsPerItem * static_cast<std::size_t>(n))
    state.SkipWithError("the counts differ from the generated file");
  const double perItem = load * 1e3 / n;
  state.counters[itemCounter] = n;
  state.counters["load_ms"] = load;
  state.counters[perItemCounter] = perItem;
  static double first = 0;
  if (first == 0) first = perItem;
  std::printf("%s %d: load %.0f ms, %.1f us each (%.2f times the first size's)\n", what, n, load, perItem,
              perItem / first);
}

void BM_ManyTypes(benchmark::State& state) {
  LoadGenerated<TManyTypes>(state, 2, "logical_nodes", "us_per_ln", "logical nodes of their own types:");
}
BENCHMARK(BM_ManyTypes)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One logical node whose type has N status data objects (each a dataset member, with its
// instance), N commands (each with its instance and address), one measured value of N
// sub-data objects (a whole member, each sub-data instance with its address), and N report
// control blocks each sending a dataset of its own: every lookup by name is among N.
struct TWideNode {
  fs::path dir;
  std::string file;
  explicit TWideNode(std::int32_t n) {
    std::string t = (fs::temp_directory_path() / "gw_bench_wide_node_XXXXXX").string();
    if (!mkdtemp(t.data())) throw std::runtime_error("mkdtemp");
    dir = t;
    file = (dir / "wide.scd").string();
    auto ioa = [](std::int32_t a) {
      return "<Private type=\"IEC_60870_5_104\"><Address ioa=\"" + std::to_string(a) + "\"/></Private>";
    };
    std::string s = "<SCL xmlns=\"http://www.iec.ch/61850/2003/SCL\"><IED name=\"I\"><AccessPoint name=\"A\"><Server>"
                    "<LDevice inst=\"L\"><LN0 lnClass=\"LLN0\" inst=\"\"><DataSet name=\"DS\">";
    for (std::int32_t i = 0; i < n; ++i)
      s += "<FCDA ldInst=\"L\" lnClass=\"GGIO\" lnInst=\"1\" doName=\"D" + std::to_string(i) + "\" fc=\"ST\"/>";
    s += "<FCDA ldInst=\"L\" lnClass=\"GGIO\" lnInst=\"1\" doName=\"W\" fc=\"MX\"/></DataSet>";
    for (std::int32_t i = 0; i < n; ++i) s += "<DataSet name=\"E" + std::to_string(i) + "\"/>";
    for (std::int32_t i = 0; i < n; ++i)
      s += "<ReportControl name=\"r" + std::to_string(i) + "\" datSet=\"E" + std::to_string(i) +
           "\" indexed=\"false\"/>";
    s += "</LN0><LN lnClass=\"GGIO\" inst=\"1\" lnType=\"G\">";
    for (std::int32_t i = 0; i < n; ++i)
      s += "<DOI name=\"D" + std::to_string(i) + "\"><DAI name=\"stVal\">" + ioa(i + 1) + "</DAI></DOI>";
    for (std::int32_t i = 0; i < n; ++i)
      s += "<DOI name=\"C" + std::to_string(i) + "\"><SDI name=\"Oper\">" + ioa(n + i + 1) + "</SDI></DOI>";
    s += "<DOI name=\"W\">";
    for (std::int32_t i = 0; i < n; ++i)
      s += "<SDI name=\"s" + std::to_string(i) + "\">" + ioa(2 * n + i + 1) + "</SDI>";
    s += "</DOI></LN></LDevice></Server></AccessPoint></IED><DataTypeTemplates><LNodeType id=\"G\" lnClass=\"GGIO\">";
    for (std::int32_t i = 0; i < n; ++i) s += "<DO name=\"D" + std::to_string(i) + "\" type=\"S\"/>";
    for (std::int32_t i = 0; i < n; ++i) s += "<DO name=\"C" + std::to_string(i) + "\" type=\"C\"/>";
    s += "<DO name=\"W\" type=\"V\"/></LNodeType><DOType id=\"S\" cdc=\"SPS\"><DA name=\"stVal\" bType=\"BOOLEAN\" "
         "fc=\"ST\"/></DOType><DOType id=\"C\" cdc=\"SPC\"><DA name=\"Oper\" fc=\"CO\"/></DOType><DOType id=\"V\" "
         "cdc=\"WYE\">";
    for (std::int32_t i = 0; i < n; ++i) s += "<SDO name=\"s" + std::to_string(i) + "\" type=\"X\"/>";
    s += "</DOType></DataTypeTemplates></SCL>";
    std::ofstream(file, std::ios::binary) << s;
  }
  ~TWideNode() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

void BM_WideNode(benchmark::State& state) {
  LoadGenerated<TWideNode>(state, 3, "items", "us_per_item", "one logical node, items of each kind:");
}
BENCHMARK(BM_WideNode)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
