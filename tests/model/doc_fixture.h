#pragma once
// A configuration document as the program makes one, and a recorder of its events.
#include <string>
#include <vector>

#include "setup_datab_doc.h"
#include "setup_productConfSettings.h"

namespace gw::test {

struct TestDoc : TGWSetupBaseData {
  explicit TestDoc(const char* code = "QB5") {
    product()->SetCode(code);
    initDefaults();
    ResetArrays();
  }
};

// Every change event as "C data,id1,id2", every delete query as "Q data,index,count".
struct EventLog {
  std::vector<std::string> lines;
  bool allow = true;
  bool throwInQuery = false;
  bool throwInChange = false;

  void Install(TGWSetupBaseData& doc) {
    doc.SetOnDataChanged([this](TGWSetupBaseData*, std::int32_t d, std::int32_t a, std::int32_t b) {
      lines.push_back("C " + std::to_string(d) + "," + std::to_string(a) + "," + std::to_string(b));
      if (throwInChange) throw std::runtime_error("listener failed");
    });
    doc.SetOnBeforeDelete([this](TGWSetupBaseData*, std::int32_t d, std::int32_t i, std::int32_t c, bool& ok) {
      lines.push_back("Q " + std::to_string(d) + "," + std::to_string(i) + "," + std::to_string(c));
      if (throwInQuery) throw std::runtime_error("query failed");
      ok = allow;
    });
  }
  std::string Text() const {
    std::string s;
    for (const auto& l : lines) s += (s.empty() ? "" : " | ") + l;
    return s;
  }
};

}  // namespace gw::test
