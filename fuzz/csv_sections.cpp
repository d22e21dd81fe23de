// The CSV sections of the general settings, ports and devices: a file loaded whole, its
// general, modem, time-zone, port-group, port, device and history sections written, read
// into a second document and written again, and so once more. Checks: what the writers
// give reads without a cell message, and writing what was read gives the same lines.
#include <memory>
#include <string>
#include <vector>

#include "csv_fuzz_support.h"
#include "fuzz_support.h"

using namespace gw;

namespace {

const std::vector<TCSVWriterRow>& Writers() {
  // The full save's rows of these sections, in file order.
  static const std::vector<TCSVWriterRow> rows = [] {
    const std::vector<std::int32_t> ids{csvs_General,     csvs_Modem,         csvs_Port,
                                        csvs_PortTCPIP,   csvs_PortIEC104Params, csvs_PortMirroring,
                                        csvs_DirectProtoTrans, csvs_PortTransparent, csvs_TimeZones,
                                        csvs_SMSData,     csvs_Device,        csvs_61850Device,
                                        csvs_61850ReportControl, csvs_History};
    std::vector<TCSVWriterRow> r;
    for (const TCSVWriterRow& w : CSVFullSaveSections())
      for (std::int32_t id : ids)
        if (w.id == id) r.push_back(w);
    return r;
  }();
  return rows;
}

TGWSetupData& Document(int which) {
  static TGWSetupData* docs[4] = {};
  // Two products: one with the newer Linux side and its groups, one older gateway.
  if (!docs[which]) docs[which] = fuzz::NewCSVDocument(which < 2 ? "VU6" : "QB5").release();
  return *docs[which];
}

TStrings Write(TCSVFormat& f) {
  TStrings out;
  f.SaveCSVVersion = TCSVFormat::CurrentCSVVersion;
  f.DateEscapeSt = "'";
  out.push_back(f.HeaderLine(f.SaveCSVVersion));
  f.WriteSectionList(out, Writers(), TCSVWriteContext{});
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int product = size % 2 == 0 ? 0 : 2;
  TGWSetupData& first = Document(product);
  TGWSetupData& second = Document(product + 1);
  std::vector<std::string> errors;
  const auto notify = [&errors](TCSVFormat*, std::int32_t typ, const std::string& m, const std::string&,
                                std::int32_t& ret) {
    ret = 0;
    if (typ == csvnError) errors.push_back(m);
  };
  TCSVFormat a;
  a.SetGWSetup(&first);
  a.SetOnCSVNotify(notify);
  TStrings lines;
  a.DecodeFileBytes(std::string_view(reinterpret_cast<const char*>(data), size), lines);
  if (!a.loadCSVConf(lines)) return 0;
  // A delimiter or decimal separator that a value may hold cannot carry every value.
  const char d = a.deLimiter();
  if (d == '"' || d == '\'' || d == '#' || d == '+' || d == '-' || d == '>' || d == '.' || d == ':' ||
      (d >= '0' && d <= '9') || static_cast<unsigned char>(d) >= 0x80 || static_cast<unsigned char>(d) <= ' ')
    return 0;
  const TStrings once = Write(a);

  TCSVFormat b;
  b.SetGWSetup(&second);
  b.SetOnCSVNotify(notify);
  errors.clear();
  GW_FUZZ_CHECK(b.loadCSVConf(once), "the written lines were refused");
  GW_FUZZ_CHECK(errors.empty(), "reading what was written: " + (errors.empty() ? std::string() : errors[0]));
  const TStrings twice = Write(b);
  // A file without history gains a row from its first line: compared from the second
  // writing on.
  GW_FUZZ_CHECK(a.loadCSVConf(twice), "the written lines were refused");
  const TStrings thrice = Write(a);
  const auto joined = [](const TStrings& l) {
    std::string t;
    for (const std::string& s : l) t += s + "\n";
    return fuzz::Shown(t, 4000);
  };
  GW_FUZZ_CHECK(twice.size() == thrice.size(), "lines\n" + joined(twice) + "written again as\n" + joined(thrice));
  for (std::size_t i = 1; i < twice.size() && i < thrice.size(); ++i)
    GW_FUZZ_CHECK(twice[i] == thrice[i], "line " + std::to_string(i) + " " + fuzz::Shown(twice[i]) +
                                             " written again as " + fuzz::Shown(thrice[i]));
  return 0;
}
