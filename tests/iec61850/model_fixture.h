/*
 * Builds a small, fixed two-IED model in memory and flattens any model to text, so that a test can
 * compare two models with one string comparison. BuildSample fills the model through AddDs and
 * AddObj, which set the links between IED, dataset and object, and then has the model update its
 * lists. Dump walks the result in stored order, so a changed order shows as a difference too.
 */
#pragma once
// Models built by hand for the tests, and a dump that makes two models comparable.
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>

#include "iec61850_data.h"

namespace gw::test {

// A folder of its own under the temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X characters in place with a unique suffix, so it needs a
    // writable string that ends in them. FPath is set only once the folder exists.
    std::string t = (std::filesystem::temp_directory_path() / "gw_61850_XXXXXX").string();
    if (!mkdtemp(t.data())) throw std::runtime_error("mkdtemp");
    FPath = t;
  }
  ~TempDir() {
    // The error_code overload reports failure without throwing. Destructors are noexcept by
    // default, so an exception from here would end the test process.
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  // A copy would remove the same folder while the other object may still be using it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string File(const std::string& name) const { return (FPath / name).string(); }
  std::string Path() const { return FPath.string(); }

 private:
  std::filesystem::path FPath;
};

// Files the object in exactly one list: the dataset's when ds is given, otherwise the IED's own
// objListT. Dump shows a null dataset as "-".
inline T61850Obj* AddObj(TIEDItem* ied, TDatasetItem* ds, std::uint8_t typ, const std::string& addr,
                         const std::string& ctl = "") {
  T61850Obj* o = ied->NewObj();
  o->Settyp(typ);
  o->Setaddr(addr);
  o->Setdesc("desc of " + addr);
  o->SetctlModel(ctl);
  o->Setied(ied);
  o->Setdataset(ds);
  (ds ? ds->objList() : ied->objListT()).push_back(o);
  return o;
}

inline TDatasetItem* AddDs(TIEDItem* ied, const std::string& ldln, const std::string& name) {
  TDatasetItem* ds = ied->AddDataset();
  ds->Setname(name);
  // The IED must already have its name, which becomes part of the address: IED1, LD0/LLN0 and DS1
  // give IED1LD0/LLN0$DS1.
  ds->Setaddr(ied->name() + ldln + "$" + name);
  ds->Setdesc("dataset " + name);
  return ds;
}

// IED1 with datasets LLN0$DS1 (two members) and LLN0$DS2 (one), and control objects of
// every kind outside datasets; IED2 with one dataset.
inline void BuildSample(T61850Data& m) {
  m.SetFileName("/data/scl/station.scd");
  m.Setmd5sum("0123456789ABCDEF0123456789ABCDEF");
  m.Setversion("2007");
  m.SetparserVer(2);
  TIEDItem* a = m.AddIED();
  a->Setname("IED1");
  a->Setdesc("Feeder 1; bay \"A\"");
  a->Setip("10.0.0.1");
  a->rpcList() = {"IED1LD0/LLN0$BR$brcbA01"};
  TDatasetItem* d1 = AddDs(a, "LD0/LLN0", "DS1");
  d1->rpcList() = {"IED1LD0/LLN0$BR$brcbA01"};
  AddObj(a, d1, 0, "IED1LD0/XCBR1$ST$Pos")->SetdatSetIndx(1);
  AddObj(a, d1, 1, "IED1LD0/MMXU1$MX$TotW")->SetdatSetIndx(2);
  TDatasetItem* d2 = AddDs(a, "LD0/LLN0", "DS2");
  AddObj(a, d2, 2, "IED1LD0/MMTR1$ST$TotWh");
  AddObj(a, nullptr, 100, "IED1LD0/XCBR1$CO$Pos", "sbo-with-enhanced-security")->SetsubTypeDown(3);
  AddObj(a, nullptr, 101, "IED1LD0/ATCC1$SP$Setp")->SetsubTypeDown(4);
  TIEDItem* b = m.AddIED();
  b->Setname("IED2");
  b->Setdesc("");
  TDatasetItem* d3 = AddDs(b, "CTRL/LLN0", "Events");
  AddObj(b, d3, 0, "IED2CTRL/GGIO1$ST$Ind1");
  // Comes last so that it runs on the complete model, with all datasets and objects in place.
  m.updateLists();
}

// Every stored value of a model, one item per line.
inline std::string Dump(const T61850Data& m) {
  std::ostringstream s;
  s << "FILE " << m.FileName() << "|" << m.md5sum() << "|" << m.version() << "|" << m.parserVer() << "\n";
  auto obj = [&s](const T61850Obj* o) {
    // The cast prints the type as a number; a std::uint8_t would be streamed as a raw character.
    s << "  OBJ " << int(o->typ()) << "|" << o->addr() << "|" << o->subType() << "|" << o->subTypeDown() << "|"
      << o->desc() << "|" << o->ctlModel() << "|" << o->datSetIndx() << "|" << o->IECaddr() << "|"
      << (o->ied() ? o->ied()->name() : "-") << "|" << (o->dataset() ? o->dataset()->name() : "-") << "\n";
  };
  for (const auto& ied : m.iedList()) {
    // Links are written as names or as a 0/1 comparison, not as pointers, whose values would
    // differ between two otherwise equal models.
    s << "IED " << ied->name() << "|" << ied->desc() << "|" << ied->ip() << "|" << ied->osiTsel() << "|"
      << ied->osiSsel() << "|" << ied->osiPsel() << "|" << ied->osiApTitle() << "|" << ied->osiApInvoke() << "|"
      << ied->osiAeQualifier() << "|" << ied->osiAeInvoke() << "|" << ied->reportSettingsXml() << "|"
      << ied->dynDataSetXml() << "|" << (ied->parent() == &m) << "|" << ied->FosiTselSupplied
      << ied->FosiSselSupplied << ied->FosiPselSupplied << ied->FosiApTitleSupplied << ied->FosiApInvokeSupplied
      << ied->FosiAeQualifierSupplied << ied->FosiAeInvokeSupplied << "\n";
    for (const auto& r : ied->rpcList()) s << " RPC " << r << "\n";
    for (const auto* o : ied->objListT()) obj(o);
    for (const auto& ds : ied->datasets()) {
      s << " DS " << ds->name() << "|" << ds->addr() << "|" << ds->desc() << "|" << (ds->ied() == ied.get())
        << "\n";
      for (const auto& r : ds->rpcList()) s << "  RPC " << r << "\n";
      for (const auto* o : ds->objList()) obj(o);
    }
    s << " objList";
    for (const auto* o : ied->objList()) s << " " << o->addr();
    s << "\n datasetList";
    for (const auto& d : ied->datasetList()) s << " " << d;
    s << "\n";
  }
  s << "objList " << m.objList().size() << " datasets";
  for (const auto& d : m.datasets()) s << " " << d;
  s << " rpc";
  for (const auto& r : m.rpcList()) s << " " << r;
  s << "\n";
  return s.str();
}

}  // namespace gw::test
