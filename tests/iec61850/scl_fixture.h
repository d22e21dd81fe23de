#pragma once
// Small SCL texts for the loader's tests, and the listing of a loaded model in the form
// scl_objects.py writes, so that the two can be compared line by line.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "gw_test_support.h"
#include "iec61850_SCL_Loader.h"
#include "iec61850_dataList.h"
#include "model_fixture.h"

namespace gw::test {

inline std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (auto p : parts) s += p;
  return s;
}

// One IED "IED1" whose logical device LD0 holds an LN0 (type LLN0_T) with the given
// content and the given further logical nodes; the data type templates given.
inline std::string Scl(std::string_view ln0, std::string_view lns, std::string_view dtt, std::string_view before = "",
                       std::string_view rootAttrs = "") {
  return Cat({"<SCL xmlns=\"http://www.iec.ch/61850/2003/SCL\"", rootAttrs, ">", before,
              "<IED name=\"IED1\"><AccessPoint name=\"AP1\"><Server><LDevice inst=\"LD0\">"
              "<LN0 lnClass=\"LLN0\" inst=\"\" lnType=\"LLN0_T\">",
              ln0, "</LN0>", lns, "</LDevice></Server></AccessPoint></IED><DataTypeTemplates>", dtt,
              "</DataTypeTemplates></SCL>"});
}

struct TLoadedScl {
  T61850Data data;
  std::vector<std::string> warnings;
};

inline void WriteText(const std::string& file, std::string_view text) {
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  f.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Loads a text through a file, as the loaded-file list does.
inline std::unique_ptr<TLoadedScl> LoadScl(std::string_view text) {
  TempDir dir;
  const std::string file = dir.File("t.scd");
  WriteText(file, text);
  auto r = std::make_unique<TLoadedScl>();
  T61850SCL_DXML loader;
  loader.Load(file, r->data);
  r->warnings = loader.Warnings;
  return r;
}

// One object per line: typ|addr|subType|subTypeDown|IECaddr|ctlModel|datSetIndx|dataset.
inline std::string ObjLine(const T61850Obj& o) {
  std::ostringstream s;
  s << int(o.typ()) << "|" << o.addr() << "|" << o.subType() << "|" << o.subTypeDown() << "|" << o.IECaddr() << "|"
    << o.ctlModel() << "|" << o.datSetIndx() << "|" << (o.dataset() ? o.dataset()->name() : "-");
  return s.str();
}

inline std::string Objects(const T61850Data& m) {
  std::string s;
  for (const T61850Obj* o : m.objList()) s += ObjLine(*o) + "\n";
  return s;
}

// The listing scl_objects.py writes.
inline std::string Listing(const T61850Data& m) {
  std::ostringstream s;
  std::size_t datasets = 0, rpc = 0;
  for (const auto& ied : m.iedList()) {
    s << "IED " << ied->name() << "|" << ied->ip() << "|" << ied->datasets().size() << "|" << ied->rpcList().size()
      << "\n";
    for (const auto& ds : ied->datasets()) {
      s << "DS " << ds->name() << "|";
      for (std::size_t i = 0; i < ds->rpcList().size(); ++i) s << (i ? " " : "") << ds->rpcList()[i];
      s << "\n";
    }
    for (const T61850Obj* o : ied->objList()) s << "OBJ " << ObjLine(*o) << "\n";
    datasets += ied->datasets().size();
    rpc += ied->rpcList().size();
  }
  s << "TOTAL " << m.iedList().size() << " " << datasets << " " << m.objList().size() << " " << rpc << "\n";
  return s.str();
}

// A file parsed with the cache folder given, then loaded again by a list of its own,
// which may take the cache the parse left.
struct ParsedAndCached {
  T61850DataList parsed;
  T61850DataList cached;
  T61850Data* p = nullptr;
  T61850Data* c = nullptr;

  void Load(const std::string& cacheDir, const std::string& scl) {
    parsed.CachDeir = cacheDir;
    p = parsed.AddFromXML(scl);
    ASSERT_NE(p, nullptr);
    ASSERT_FALSE(p->fromCache());
    cached.CachDeir = cacheDir;
    c = cached.AddFromXML(scl);
    ASSERT_NE(c, nullptr);
  }
};

}  // namespace gw::test
