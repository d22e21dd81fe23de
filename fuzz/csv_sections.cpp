// The CSV sections of the general settings, ports and devices: a file loaded whole, its
// general, modem, time-zone, port-group, port, device and history sections written, read
// into a second document and written again. Checks: what the writers give reads without
// a cell message; the first writing, read and written again, gives the same lines; a
// seed of the writers' own text (it ends in its digest) gives back its own lines.
#include <algorithm>
#include <cstdlib>
#include <cstring>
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
  // Two products: one with the newer Linux side and its groups, one older gateway. Made
  // once; an accepted first line empties the rest (ResetArrays), so with its defaults set
  // again a document starts each load as a new one would.
  if (!docs[which]) docs[which] = fuzz::NewCSVDocument(which < 2 ? "VU6" : "QB5").release();
  docs[which]->initDefaults();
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

// The lines after the first line and before the history, which a file without one gains
// from its first line.
TStrings Body(const TStrings& lines) {
  auto end = std::find(lines.begin(), lines.end(), "#History");
  return lines.empty() ? TStrings{} : TStrings(lines.begin() + 1, end);
}

std::uint32_t Digest(const TStrings& lines) {
  std::uint32_t h = 2166136261u;
  for (const std::string& l : lines)
    for (unsigned char c : l + "\n") h = (h ^ c) * 16777619u;
  return h;
}

// A seed that is the writers' own text carries its digest on a last line; for it (and not
// for its mutations, whose digest no longer fits) the first reading must give back every
// line, so that a value the reader loses is seen although it is lost on every reading.
constexpr const char* kOwnText = "#fuzz own text ";

bool OwnText(TStrings& lines) {
  if (lines.empty() || lines.back().rfind(kOwnText, 0) != 0) return false;
  std::string digest = lines.back().substr(std::strlen(kOwnText));
  while (!digest.empty() && digest.back() == ' ') digest.pop_back();  // keeps the size's parity
  lines.pop_back();
  return digest == std::to_string(Digest(lines));
}

std::string Joined(const TStrings& l) {
  std::string t;
  for (const std::string& s : l) t += s + "\n";
  return fuzz::Shown(t, 4000);
}

void CheckSame(const TStrings& was, const TStrings& is, const char* what) {
  for (std::size_t i = 0; i < was.size() && i < is.size(); ++i)
    GW_FUZZ_CHECK(was[i] == is[i], std::string(what) + ": line " + std::to_string(i + 2) + " " + fuzz::Shown(was[i]) +
                                       " comes back as " + fuzz::Shown(is[i]));
  GW_FUZZ_CHECK(was.size() == is.size(), std::string(what) + ": lines\n" + Joined(was) + "come back as\n" + Joined(is));
}

// A known fault of the first reading, reported and being looked at: an older gateway's
// interface address that is no dotted address ("0") counts as set and is written as
// "0.0.0.0", which the next reading takes for unset (the default address).
bool KnownGeneralRowChange(const TStrings& was, const TStrings& is) {
  if (was.size() != is.size()) return false;
  for (std::size_t i = 0; i < was.size(); ++i)
    if (was[i] != is[i] && (i < 2 || was[i - 2] != "#General Configuration")) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int product = size % 2 == 0 ? 0 : 2;
  std::vector<std::string> errors;
  const auto notify = [&errors](TCSVFormat*, std::int32_t typ, const std::string& m, const std::string&,
                                std::int32_t& ret) {
    ret = 0;
    if (typ == csvnError) errors.push_back(m);
  };
  TCSVFormat a;
  a.SetGWSetup(&Document(product));
  a.SetOnCSVNotify(notify);
  TStrings lines;
  a.DecodeFileBytes(std::string_view(reinterpret_cast<const char*>(data), size), lines);
  const bool own = OwnText(lines);
  if (!a.loadCSVConf(lines)) return 0;
  // A delimiter or decimal separator that a value may hold cannot carry every value.
  const char d = a.deLimiter();
  if (d == '"' || d == '\'' || d == '#' || d == '+' || d == '-' || d == '>' || d == '.' || d == ':' ||
      (d >= '0' && d <= '9') || static_cast<unsigned char>(d) >= 0x80 || static_cast<unsigned char>(d) <= ' ')
    return 0;
  const TStrings once = Write(a);
  if (const char* dir = std::getenv("GW_FUZZ_WRITE_OWN")) {
    // Seeds of the writers' own text: scripts make them from fixtures this way.
    TStrings seed = once;
    seed.push_back(kOwnText + std::to_string(Digest(once)));
    std::string text;
    for (const std::string& l : seed) text += l + "\r\n";
    if (text.size() % 2 != size % 2) text.insert(text.size() - 2, " ");
    fuzz::WriteFile(std::string(dir) + "/own_" + std::to_string(Digest(once)), text);
  }
  if (own) CheckSame(Body(lines), Body(once), "the writers' own text read and written");

  TCSVFormat b;
  b.SetGWSetup(&Document(product + 1));
  b.SetOnCSVNotify(notify);
  errors.clear();
  GW_FUZZ_CHECK(b.loadCSVConf(once), "the written lines were refused");
  GW_FUZZ_CHECK(errors.empty(), "reading what was written: " + (errors.empty() ? std::string() : errors[0]));
  const TStrings twice = Write(b);
  // The first writing already is the writers' text: read and written again it stays.
  if (fuzz::SkipKnown() && product == 2 && KnownGeneralRowChange(Body(once), Body(twice))) return 0;
  CheckSame(Body(once), Body(twice), "the first writing read and written again");
  return 0;
}
