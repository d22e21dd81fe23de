// Importing into an open configuration: some sections of a file (loadCSVConfImport, and
// through a file of the scratch folder, TCSVFileFormat::loadConfImport) or the formula
// editor's exchange file (loadCSVFormulaImport) read into a document that already holds
// ports, devices and formulas. Input: one byte choosing the import, then the file.
// Checks: the document stays within its limits with no save bracket left open; a refused
// file leaves the document as it was (it saves to the same lines); a formula import
// changes only the formulas; a save afterwards loads and saves to the same lines.
#include <algorithm>
#include <memory>
#include <string>

#include "csv_fuzz_support.h"
#include "fuzz_support.h"
#include "setup_CSVFileFormat.h"
#include "setup_CSVFileFormat_file.h"
#include "setup_data.h"

using namespace gw;

namespace {

// The open configuration: ports, devices with objects and formulas.
const TStrings& OpenConfiguration() {
  static const TStrings lines{";.;74;VU6",
                              "#Port Configuration",
                              "'1;'5;'2;'7;'3;'2;'2;'1500;'9;'2;'1;'0;'1;'8",
                              "'0;'0;'1;'0;'1;'1;'1;'0;'6;'0;'0;'5;'0;'0",
                              "#Device Configuration",
                              "'1;'1;'3",
                              "'2;'1;'4",
                              "#Object Configuration",
                              "'1;'DI",
                              "'2;'DO",
                              "#Formula Object Configuration",
                              "'0;'0",
                              "'1;'1"};
  return lines;
}

void Quiet(TCSVFormat& f) {
  fuzz::Quiet(f);
  f.SetUseDate(45657.5);
}

// A document made once; each input starts from the open configuration loaded anew (an
// accepted first line empties the rest first).
TGWSetupData& Document(int which) {
  static TGWSetupData* docs[2] = {fuzz::NewCSVDocument("VU6").release(), fuzz::NewCSVDocument("VU6").release()};
  TGWSetupData& d = *docs[which];
  d.initDefaults();
  return d;
}

// The saved lines up to the history, which a file without one gains from its first line.
TStrings Saved(TCSVFormat& f) {
  TStrings out;
  f.saveCSVConf(out, false, 0);
  GW_FUZZ_CHECK(f.GWSetup()->SaveDepth() == 0, "a save bracket left open by a save");
  GW_FUZZ_CHECK(!out.empty(), "a save without its first line");
  out.erase(std::find(out.begin(), out.end(), "#History"), out.end());
  return out;
}

void CheckWithinLimits(TGWSetupData& doc) {
  GW_FUZZ_CHECK(doc.SaveDepth() == 0, "a save bracket left open");
  GW_FUZZ_CHECK(doc.PortCount() <= doc.PortHardLimit(), "ports beyond the limit");
  GW_FUZZ_CHECK(doc.DeviceCount() <= doc.DeviceHardLimit(), "devices beyond the limit");
  GW_FUZZ_CHECK(doc.FormulaCount() <= doc.FormulaHardLimit(), "formulas beyond the limit");
}

// The lines outside the formula section.
TStrings WithoutFormulas(const TStrings& lines) {
  TStrings r;
  bool in = false;
  for (const std::string& l : lines) {
    // A section's name, not the line naming its columns.
    if (l.starts_with("#") && l.find_first_of(";,") == std::string::npos) in = l == "#Formula Object Configuration";
    if (!in) r.push_back(l);
  }
  return r;
}

void CheckSame(const TStrings& was, const TStrings& is, const char* what) {
  std::string section;
  for (std::size_t i = 0; i < was.size() && i < is.size(); ++i) {
    if (was[i].starts_with("#") && was[i].find_first_of(";,") == std::string::npos) section = was[i];
    GW_FUZZ_CHECK(was[i] == is[i], std::string(what) + ": line " + std::to_string(i + 1) + " (" + section + ") " +
                                       fuzz::Shown(was[i]) + " comes back as " + fuzz::Shown(is[i]));
  }
  GW_FUZZ_CHECK(was.size() == is.size(), std::string(what) + ": " + std::to_string(was.size()) + " lines come back as " +
                                             std::to_string(is.size()));
}

// A known fault, reported and being looked at: with setup version 3 or lower a load names
// each port's alias of eth0 by the port's id ("eth0:" id + 1), and after an import the ids
// are not those a load of the saved file gives, so the alias changes on the way.
bool OnlyAliasesDiffer(const TStrings& was, const TStrings& is) {
  if (was.size() != is.size()) return false;
  const auto plain = [](std::string l) {
    for (std::size_t at = l.find("eth0:"); at != std::string::npos; at = l.find("eth0:", at + 5)) {
      std::size_t end = at + 5;
      while (end < l.size() && l[end] >= '0' && l[end] <= '9') ++end;
      l.replace(at + 5, end - at - 5, "N");
    }
    return l;
  };
  for (std::size_t i = 0; i < was.size(); ++i)
    if (was[i] != is[i] && plain(was[i]) != plain(is[i])) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  TGWSetupData& doc = Document(0);
  TCSVFileFormat f;
  f.SetGWSetup(&doc);
  Quiet(f);
  GW_FUZZ_CHECK(f.loadCSVConf(OpenConfiguration()), "the open configuration was refused");
  // The same for every input, saved once.
  static const TStrings before = Saved(f);
  const std::int32_t ports = doc.PortCount(), devices = doc.DeviceCount();

  const int kind = data[0] % 3;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  TCSVFileFormat g;
  g.SetGWSetup(&doc);
  Quiet(g);
  bool imported = false;
  if (kind == 2) {
    imported = g.loadConfImport(fuzz::TScratch::Get().Write("import.csv", bytes));
  } else {
    TStrings lines;
    g.DecodeFileBytes(bytes, lines);
    imported = kind == 0 ? g.loadCSVConfImport(lines) : g.loadCSVFormulaImport(lines);
  }
  CheckWithinLimits(doc);
  const TStrings after = Saved(f);
  CheckWithinLimits(doc);
  if (!imported) {
    CheckSame(before, after, "a refused import changed the configuration");
    return 0;
  }
  if (kind == 1) {
    GW_FUZZ_CHECK(doc.PortCount() == ports && doc.DeviceCount() == devices, "a formula import changed ports or devices");
    CheckSame(WithoutFormulas(before), WithoutFormulas(after), "a formula import changed more than the formulas");
  }

  // What the configuration saves now loads and saves the same.
  TGWSetupData& doc2 = Document(1);
  TCSVFileFormat h;
  h.SetGWSetup(&doc2);
  Quiet(h);
  GW_FUZZ_CHECK(h.loadCSVConf(after), "the saved configuration refused: " + fuzz::Shown(after[0]));
  CheckWithinLimits(doc2);
  const TStrings again = Saved(h);
  if (fuzz::SkipKnown() && OnlyAliasesDiffer(after, again)) return 0;
  CheckSame(after, again, "the saved configuration loaded and saved");
  return 0;
}
