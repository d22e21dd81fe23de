// The SCL loader: any bytes as an SCL file, loaded into the model of the file (IEDs,
// datasets, report control blocks, the objects of members, commands and setpoints). Every
// object belongs to the IED that lists it and is found by its address; the service markups
// parse on their own; a parse cache of the model reads back as the same objects, IEC
// 60870-5 addresses and texts included, compared as they are; names and addresses are one
// line; addresses have 24 bits.
#include <string>

#include "fuzz_support.h"
#include "iec61850_CSV_Loader.h"
#include "iec61850_SCL_Loader.h"
#include "setup_fileFunctions.h"

using namespace gw;

namespace {

bool OneLine(const std::string& s) { return s.find_first_of("\r\n") == std::string::npos; }

// Every text as it is: a cache gives what a parse gives.
std::string Objects(const T61850Data& m) {
  std::string s;
  for (const auto& ied : m.iedList()) {
    s += "IED " + ied->name() + "|" + ied->desc() + "\n";
    for (const auto& ds : ied->datasets()) s += "DS " + ds->name() + "|" + ds->addr() + "|" + ds->desc() + "\n";
    for (const auto& r : ied->rpcList()) s += "RPC " + r + "\n";
  }
  for (const T61850Obj* o : m.objList())
    s += std::to_string(o->typ()) + "|" + o->addr() + "|" + std::to_string(o->subType()) + "|" +
         std::to_string(o->subTypeDown()) + "|" + std::to_string(o->IECaddr()) + "|" + o->desc() + "|" +
         o->ctlModel() + "|" + std::to_string(o->datSetIndx()) + "|" + (o->dataset() ? o->dataset()->name() : "-") +
         "\n";
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string file = fuzz::TScratch::Get().Write("input.scd", bytes);
  T61850SCL_DXML loader;
  loader.Limits.MaxFileBytes = 1 << 20;
  loader.Limits.MaxDepth = 32;
  T61850Data m;
  if (fuzz::Refused([&] { loader.Load(file, m); })) return 0;
  GW_FUZZ_CHECK(m.md5sum() == BytesMD5Hex(bytes), "the digest is not of the bytes read");

  std::size_t objects = 0;
  for (const auto& ied : m.iedList()) {
    GW_FUZZ_CHECK(ied->parent() == &m, "an IED without its model");
    for (const T61850Obj* o : ied->objList()) {
      GW_FUZZ_CHECK(o->ied() == ied.get(), "object " + fuzz::Shown(o->addr()) + " points to another IED");
      GW_FUZZ_CHECK(!o->dataset() || o->dataset()->ied() == ied.get(), "a dataset of another IED");
      ++objects;
    }
    std::string error;
    GW_FUZZ_CHECK(LoadXMLWithErrorText(ied->reportSettingsXml(), error),
                  fuzz::Shown(ied->reportSettingsXml()) + " does not parse: " + error);
    GW_FUZZ_CHECK(LoadXMLWithErrorText(ied->dynDataSetXml(), error),
                  fuzz::Shown(ied->dynDataSetXml()) + " does not parse: " + error);
  }
  GW_FUZZ_CHECK(objects == m.objList().size(), "the IEDs list other objects than the model");
  for (const auto& ied : m.iedList()) {
    GW_FUZZ_CHECK(OneLine(ied->name()), "IED " + fuzz::Shown(ied->name()) + " has a line break");
    for (const auto& ds : ied->datasets())
      GW_FUZZ_CHECK(OneLine(ds->name()) && OneLine(ds->addr()),
                    "dataset " + fuzz::Shown(ds->addr()) + " has a line break");
    for (const auto& r : ied->rpcList()) GW_FUZZ_CHECK(OneLine(r), "report " + fuzz::Shown(r) + " has a line break");
  }
  for (const T61850Obj* o : m.objList()) {
    GW_FUZZ_CHECK(o->IECaddr() >= 0 && o->IECaddr() <= 0xFFFFFF,
                  "object " + fuzz::Shown(o->addr()) + " has address " + std::to_string(o->IECaddr()));
    GW_FUZZ_CHECK(OneLine(o->addr()) && OneLine(o->desc()) && OneLine(o->ctlModel()),
                  "object " + fuzz::Shown(o->addr()) + " has a line break");
  }
  for (const T61850Obj* o : m.objList()) {
    T61850Obj* found = nullptr;
    GW_FUZZ_CHECK(m.FindByAddr(o->addr(), found) && found->addr() == o->addr(),
                  "object " + fuzz::Shown(o->addr()) + " is not found by its address");
  }

  std::vector<std::string> lines;
  T61850CSV writer;
  writer.SaveStl(lines, m);
  T61850Data back;
  T61850CSV reader;
  GW_FUZZ_CHECK(!fuzz::Refused([&] { reader.LoadStl(lines, back); }), "the cache of the model does not read");
  GW_FUZZ_CHECK(Objects(back) == Objects(m), "the cache yields other objects:\n" + fuzz::Shown(Objects(m), 2000) +
                                                 "\n---\n" + fuzz::Shown(Objects(back), 2000));
  return 0;
}
