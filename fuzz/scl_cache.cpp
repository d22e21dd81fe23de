// The parse cache of SCL files: any bytes as the cache file, read into the model, written
// and read again, which must give the same model. Each record's fields, joined and split
// again, are the same fields. The file read in blocks on threads reads as in one go.
#include <limits>

#include "fuzz_support.h"
#include "iec61850_CSV_Loader.h"
#include "model_fixture.h"

using namespace gw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string file = fuzz::TScratch::Get().Write("input", bytes);
  std::vector<std::string> lines;
  if (fuzz::Refused([&] { lines = ReadCacheLines(file); })) return 0;

  std::vector<std::string> fields, again;
  for (const std::string& l : lines) {
    DecodeCsvRecord(l, fields);
    // One empty field is written as an empty line, which holds no record.
    if (fields.size() == 1 && fields[0].empty()) continue;
    const std::string joined = EncodeCsvRecord(fields);
    DecodeCsvRecord(joined, again);
    GW_FUZZ_CHECK(again == fields, fuzz::Shown(l) + " joined as " + fuzz::Shown(joined) + " splits otherwise");
  }

  // The file read with its IED records in blocks on threads gives what a read in one go
  // gives, the same model or the same error.
  auto fileRead = [&file](std::size_t blockBytes) {
    T61850CSV r;
    r.parallelBlockBytes = blockBytes;
    T61850Data d;
    try {
      r.Load(file, d);
    } catch (const std::exception& e) {
      return std::string("error: ") + e.what();
    }
    return test::Dump(d);
  };
  const std::string inOne = fileRead(std::numeric_limits<std::size_t>::max()), inBlocks = fileRead(1);
  GW_FUZZ_CHECK(inBlocks == inOne, "read in blocks:\n" + fuzz::Shown(inBlocks, 2000) + "\n---\nin one go:\n" +
                                       fuzz::Shown(inOne, 2000));

  T61850Data m;
  T61850CSV reader;
  (void)fuzz::Refused([&] { reader.InitDataStl(lines, m); });
  T61850Data model;
  if (fuzz::Refused([&] { reader.LoadStl(lines, model); })) return 0;
  std::vector<std::string> written;
  T61850CSV writer;
  writer.SaveStl(written, model);
  T61850Data back;
  T61850CSV rereader;
  const bool refused = fuzz::Refused([&] { rereader.LoadStl(written, back); });
  GW_FUZZ_CHECK(!refused, "the written cache does not read");
  GW_FUZZ_CHECK(test::Dump(back) == test::Dump(model), "the written cache reads as another model:\n" +
                                                            fuzz::Shown(test::Dump(model), 2000) + "\n---\n" +
                                                            fuzz::Shown(test::Dump(back), 2000));
  T61850Obj* obj = nullptr;
  for (const auto& ied : model.iedList()) {
    (void)model.GetIED(ied->name());
    for (const auto* o : ied->objListT()) (void)model.FindByAddr(o->addr(), obj);
  }
  return 0;
}
