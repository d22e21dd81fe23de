// gwconf: the configurator's program. Without arguments, or with a file to open and no
// --exit, it opens its windows. The file actions of the command line (a new configuration
// or a file opened, then saved, then --exit) run without a window and never ask for a
// display; with only a product code it describes that product.
#include <cerrno>
#include <charconv>
#include <ctime>
#include <cstdlib>
#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "AppParamsConfig.h"
#include "setup_fileFunctions.h"
#include "gw_error.h"
#include "gw_text.h"
#include "setup_CSVFileFormat_file.h"
#include "setup_ConfLoaderSaver.h"
#include "setup_KalvexXMLFileFormat.h"
#include "setup_Constants.h"
#include "setup_data.h"
#include "setup_orderCodeHelp.h"
#include "setup_productConfSettings.h"
#include "setup_LinuxConf.h"
#include "setup_saveHistoryData.h"
#include "setup_main.h"
#include "setup_startup.h"

namespace {

using namespace gw;

constexpr std::string_view kUsage =
    "Vanko GW's configurator\n"
    "usage: gwconf                     open the launcher window\n"
    "       gwconf [--setup-form CODE] --setup-file FILE   open FILE in the main window\n"
    "       gwconf --setup-form CODE   describe a product order code\n"
    "       gwconf [--setup-form CODE] [--setup-file FILE] [--setup-filew FILE] [--exit]\n"
    "              start from the product's new configuration or open FILE, then save it\n";

constexpr std::string_view kGroupNames[TProductConfSettings::SetupGroupCount] = {
    "bsetupGroup_6", "bsetupGroup_XML", "bsetupGroup_Timezone", "bsetupGroup_Mirroring3",
    "bsetupGroup_DirectProtoTrans", "bsetupGroup_ZRK_XA_IO", "bsetupGroup_QBM_IO", "",
    "bsetupGroup_newTCPIP", "bsetupGroup_newTimeSettings", "bsetupGroup_newLinuxConf", "bsetupGroup_61850",
    "bsetupGroup_NVP", "bsetupGroup_WebServer", "bsetupGroup_L2TP", "bsetupGroup_OpenVPN", "bsetupGroup_IPsec",
    "bsetupGroup_GetLogs", "bsetupGroup_v3v4Switch", "bsetupGroup_COM", "bsetupGroup_SSH",
    "bsetupGroup_GPRSModem", "bsetupGroup_OPCUA", "DB2isZeroDB", "bsetupGroup_PriSec"};

constexpr std::string_view kIoTypeNames[TConf_ioTypeCount] = {
    "gw_iotNone", "gw_iotZRK", "gw_iotZRKA", "gw_iotZRKXA", "gw_iotQBM", "gw_iotQBM8DI", "gw_iotQBM8DI3DO",
    "gw_iotQBM16DI6DO", "gw_iotVUV8DI4DO", "gw_iotVUV16DI8DO", "gw_iotVUV16DI8DO1D", "gw_iotVUV24DI12DO",
    "gw_iotVUV24DI12DO1D", "gw_iotVUV19DI4DO", "gw_iotVUV31DI6DO", "gw_iotVUV31DI6DO1D", "gw_iotVUV43DI8DO",
    "gw_iotVUV43DI8DO1D", "gw_iotVUV43DI8DO2D", "gw_iotVUV15DI4DO", "gw_iotVUV27DI6DO", "gw_iotVUV27DI6DO1D",
    "gw_iotVUV39DI8DO", "gw_iotVUV39DI8DO1D", "gw_iotVUV39DI8DO2D"};

constexpr std::string_view kGPSInputNames[TGWGeneralGPSPortCount] = {"optical", "RS232", "RS422", "C1",
                                                                      "HLK C4"};

// The help texts separate lines with CR LF; a terminal wants LF.
std::string TerminalLines(std::string_view text) { return StringReplaceAll(text, "\r\n", "\n"); }

int DescribeProductCode(std::string_view typed) {
  TProductConfSettings p;
  p.SetCode(typed);
  if (!p.isValidCode()) {
    std::cerr << "gwconf: \"" << ShownCode(typed) << "\" is not a valid order code\n";
    std::cout << TerminalLines(OrderCodeExamples(Trim(typed))) << "\n";
    return 1;
  }

  std::string groups;
  for (int g = 0; g < TProductConfSettings::SetupGroupCount; ++g) {
    if (kGroupNames[g].empty() || !p.GetbsetupGroup(g)) continue;
    if (!groups.empty()) groups += ", ";
    groups += kGroupNames[g];
  }
  if (p.bsetupGroup_newLinuxConfv4()) groups += ", bsetupGroup_newLinuxConfv4";

  std::string gps;
  for (std::size_t i = 0; i < TGWGeneralGPSPortCount; ++i) {
    const int port = p.GetGPSPorts(static_cast<TGWGeneralGPSPort>(i));
    if (port < -1) continue;
    if (!gps.empty()) gps += ", ";
    gps += kGPSInputNames[i];
    if (port >= 0) gps += " (port " + std::to_string(port + 1) + ")";
  }

  std::string protocols;
  for (int n = 0; n < 64; ++n) {
    if (!p.portProto().Contains(n)) continue;
    if (!protocols.empty()) protocols += ", ";
    protocols += std::to_string(n) + " " + std::string(GWProtocolNames[n]);
  }

  std::cout << "Order code: " << p.code_disp() << "\n"
            << "Device kind: " << SetupVerNames[p.baseForm()] << "\n"
            << "Capability groups: " << groups << "\n"
            << "Ethernet interfaces: " << p.ethCount() << "\n"
            << "Bridges: " << p.bridgeCount() << "\n"
            << "I/O layout: " << kIoTypeNames[p.ioType()] << "\n"
            << "Serial interfaces: " << (p.serialifPortsSt().empty() ? "none" : p.serialifPortsSt()) << "\n"
            << "COM4 cards: " << int(p.COM4()) << "\n"
            << "GPS inputs: " << (gps.empty() ? "none" : gps) << "\n"
            << "Port protocols: " << protocols << "\n"
            << "Default file type: " << SaveTypeExtNames[p.defaultSetupType()] << "\n"
            << "Order-code help:\n"
            << TerminalLines(OrderCodeFieldHelp(p.code())) << "\n"
            << TerminalLines(OrderCodeExamples(p.code())) << "\n";
  return 0;
}

// ---------------------------------------------------------------------------------------
// Start-up actions without a window

// The file kind by the name's ending, as the loader/saver chooses it: exact and
// case-sensitive, a trailing ".tmp" allowed.
TGW_SaveType TypeFromExtension(const std::string& name) {
  const std::string_view base =
      name.size() >= 4 && name.ends_with(".tmp") ? std::string_view(name).substr(0, name.size() - 4) : name;
  for (TGW_SaveType t : {gw_fileCSV, gw_fileBIN, gw_fileTARXZ, gw_fileXML})
    if (base.ends_with("." + std::string(SaveTypeExtNames[t]))) return t;
  return gw_fileAny;
}

// Empty when the program can read or write files of that name, else why not.
std::string UnsupportedType(const std::string& name) {
  switch (TypeFromExtension(name)) {
    case gw_fileCSV:
    case gw_fileBIN:
    case gw_fileXML:
    case gw_fileTARXZ:
      return {};
    default:
      return "unknown file type (the name should end in .csv, .bin, .tar.xz or .xml)";
  }
}

// Whether the loader/saver takes the file for a SCADA object list by its first bytes. A
// file it cannot read goes the configuration's way, which says why.
bool IsScadaList(const std::string& name) {
  try {
    return TConfLoaderSaver::typeFromFingerprint(name) == gw_file2000CSV;
  } catch (const Error&) {
    return false;
  }
}

// A long message (a refused first line quotes the whole file) is cut for the terminal.
std::string Shortened(const std::string& text) {
  constexpr std::size_t kMax = 400;
  std::string t = StringReplaceAll(text, "\r\n", " | ");
  if (t.size() <= kMax) return t;
  std::size_t cut = kMax;
  while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
  return t.substr(0, cut) + "...";
}

// The save date of every file and history row, fixed by SOURCE_DATE_EPOCH when it is set
// (reproducible output, in UTC whatever the local zone), else now. False (said) when it is
// set to something that is no such date: the output would not be the one asked for.
bool ApplySourceDateEpoch(TConfLoaderSaver& ls, TGWSetupData& doc) {
  const char* env = std::getenv("SOURCE_DATE_EPOCH");
  if (!env || !*env) return true;
  long long seconds = 0;
  const std::string_view text(env);
  const auto r = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || seconds < 0) {
    std::cerr << "gwconf: SOURCE_DATE_EPOCH \"" << text << "\" is not a number of seconds since 1970\n";
    return false;
  }
  // The history rows are written in local time: the process's zone becomes UTC.
  setenv("TZ", "UTC", 1);
  tzset();
  const auto t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  TDateTime dt = 0;
  if (!gmtime_r(&t, &tm) ||
      !TryEncodeDateTime({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0}, dt)) {
    std::cerr << "gwconf: SOURCE_DATE_EPOCH \"" << text << "\" is a date the files cannot hold (after the year 9999)\n";
    return false;
  }
  ls.csv().SetUseDate(dt);
  ls.xml().SetUseDate(dt);
  doc.saveHistory->SetUseDate(t);
  // The archive's device information file ("time") too.
  doc.LinuxConf().SetUseDate(dt);
  return true;
}

int RunStartupActions(const TZXT_CLIparams& cmd) {
  const std::string& form = cmd.setup_form();
  const std::string& in = cmd.setup_file();
  const std::string& out = cmd.setup_filew();
  // Every name is checked before anything is read or written.
  if (!form.empty()) {
    TProductConfSettings p;
    p.SetCode(form);
    if (!p.isValidCode()) {
      std::cerr << "gwconf: \"" << ShownCode(form) << "\" is not a valid order code\n";
      return 1;
    }
  }
  for (const std::string* name : {&in, &out}) {
    if (name->empty()) continue;
    if (const std::string why = UnsupportedType(*name); !why.empty()) {
      std::cerr << "gwconf: " << *name << ": " << why << "\n";
      return 1;
    }
  }
  if (in.empty() && form.empty() && !out.empty()) {
    std::cerr << "gwconf: nothing to save: give --setup-form CODE or --setup-file FILE\n";
    return 1;
  }

  TSettings& settings = TSettings::Instance();
  if (const std::string& why = settings.IniFile().ReadProblem(); !why.empty())
    std::cerr << "gwconf: WARNING: the settings file " << settings.IniFilename() << " was not read: " << why << "\n";
  if (const std::string& why = settings.LoadProblem(); !why.empty())
    std::cerr << "gwconf: WARNING: the settings file " << settings.IniFilename() << ": " << why << "\n";
  TGWSetupData doc;
  TConfLoaderSaver ls;
  ls.SetGWSetup(&doc);
  TCSVFileFormat& f = ls.csv();
  if (!ApplySourceDateEpoch(ls, doc)) return 1;
  std::string current;  // the file the messages are about
  std::int32_t binTold = 0;
  // What the BIN format tells the user: a refusal, or what it left out to fit.
  ls.bin().SetOnError([&](const std::string& mes, const std::string& title, std::int32_t& ret) {
    ret = 0;
    ++binTold;
    std::cerr << "gwconf: " << current << ": " << title << " " << Shortened(mes) << "\n";
  });
  std::string linePrefix;
  std::set<std::string> firstLine;  // the warnings about the opened file's first line
  std::int32_t errors = 0, dropped = 0;
  f.SetOnCSVNotify([&](TCSVFormat*, std::int32_t typ, const std::string& mes1, const std::string&, std::int32_t& ret) {
    ret = 0;
    if (typ == csvnError) {
      ++errors;
      // A message that names its own line (the file's bytes, say) needs no other.
      const bool ownLine = mes1.starts_with("Line ");
      std::cerr << "gwconf: " << current << ": " << (ownLine ? "" : linePrefix) << Shortened(mes1) << "\n";
    } else if (typ == csvnWarning || typ == csvnQuestion) {
      // Records beyond the document's limits are left out by the load: saving what is left
      // would lose them.
      if (typ == csvnWarning && mes1.find(" not read (over ") != std::string::npos) ++dropped;
      // The load reads the first line again: what it said of it is said once, with its line.
      if (linePrefix.empty() ? firstLine.contains(mes1) : !firstLine.insert(mes1).second) return;
      std::cerr << "gwconf: " << current << ": WARNING: " << (mes1.starts_with("Line ") ? "" : linePrefix)
                << Shortened(mes1) << "\n";
    }
  });

  // The product's new configuration: what a file leaves unsaid keeps the product's defaults.
  const auto newConfiguration = [&](const std::string& code) {
    doc.product()->SetCode(code);
    doc.initDefaults();
    doc.ResetArrays();
    if (!f.FileLoad(TCSVFileFormat::DefaultsName) || errors > 0) {
      std::cerr << "gwconf: the default configuration of " << code << " could not be loaded\n";
      return false;
    }
    return true;
  };
  if (!form.empty()) {
    current = "new configuration for " + form;
    if (!newConfiguration(form)) return 1;
  }
  if (in == TCSVFileFormat::DefaultsName) {
    // That bare name is the product's new configuration, never a file on disk.
    if (form.empty()) {
      std::cerr << "gwconf: " << in << " names the product's new configuration: give --setup-form CODE\n";
      return 1;
    }
  } else if (!in.empty() && IsScadaList(in)) {
    current = in;
    // The list names no product: it adds its devices to the product's new configuration.
    if (form.empty()) {
      std::cerr << "gwconf: " << in << ": a SCADA object list goes into a new configuration: give --setup-form CODE\n";
      return 1;
    }
    ls.csv2000().SetOnWarning([&](const std::string& m) {
      // Rows over the limits would be lost by the save.
      ++dropped;
      std::cerr << "gwconf: " << in << ": WARNING: " << m << "\n";
    });
    TGW_SaveType typ = gw_file2000CSV;
    if (!ls.Load(in, typ) || errors > 0 || dropped > 0) {
      std::cerr << "gwconf: " << in << ": not opened"
                << (errors > 0 ? " (errors above)" : dropped > 0 ? " (rows over the limits above)" : "") << "\n";
      if (dropped == 0 && !ls.LastError().empty()) std::cerr << "gwconf: " << ls.LastError() << "\n";
      return 1;
    }
  } else if (!in.empty() && (TypeFromExtension(in) == gw_fileBIN || TypeFromExtension(in) == gw_fileXML ||
                              TypeFromExtension(in) == gw_fileTARXZ)) {
    current = in;
    const TGW_SaveType kind = TypeFromExtension(in);
    // The image names its product only in its XML part; without one the product given
    // with --setup-form is the one its words are read for. An XML file names it in its
    // ZXT section.
    std::string code;
    TGW_SaveType typ = kind;
    // What the format refused it has told through its error event, once.
    const std::int32_t told = binTold;
    if (!ls.GetConfProductCode(in, code, typ)) {
      if (ls.LastError().empty() || binTold > told) std::cerr << "gwconf: " << in << ": not opened\n";
      else std::cerr << "gwconf: " << ls.LastError() << "\n";
      return 1;
    }
    TProductConfSettings declared;
    declared.SetCode(code);
    if (declared.isValidCode()) {
      // Opened as with its own product named: the same defaults under what the file holds.
      if (code != doc.product()->code() || form.empty()) {
        const std::string file = current;
        current = "new configuration for " + code;
        if (!newConfiguration(code)) return 1;
        current = file;
      }
    } else if (form.empty()) {
      std::cerr << "gwconf: " << in << ": " << ls.NoProductReason(kind) << ": give --setup-form CODE\n";
      return 1;
    }
    if (!ls.Load(in, typ)) {
      std::cerr << "gwconf: " << in << ": not opened\n";
      if (kind != gw_fileBIN && !ls.LastError().empty()) std::cerr << "gwconf: " << ls.LastError() << "\n";
      return 1;
    }
    // Opened, with what it passed over or left out.
    if (kind == gw_fileTARXZ && !ls.LastError().empty())
      for (const std::string& l : SplitLines(ls.LastError())) std::cerr << "gwconf: " << in << ": WARNING: " << l << "\n";
  } else if (!in.empty()) {
    current = in;
    // The first line names the product; until it is accepted the document is untouched.
    linePrefix = "line 1: ";
    if (!f.LoadInfo(in)) return 1;
    if (f.confFileVer() <= 0) {
      std::cerr << "gwconf: " << in << ": line 1: not a configuration file: the first line names no file version\n";
      return 1;
    }
    linePrefix.clear();
    TProductConfSettings& declared = f.saveType();
    if (declared.isValidCode())
      doc.product()->SetCode(declared.code());
    else if (form.empty()) {
      std::cerr << "gwconf: " << in << ": line 1: \"" << ShownCode(f.FSaveCode)
                << "\" is not a valid order code; give --setup-form CODE\n";
      return 1;
    }
    // The lines LoadInfo read: a pipe gives its bytes only once.
    if (!ls.LoadCSVLines() || errors > 0 || dropped > 0 || f.UnreadLineCount() > 0) {
      std::cerr << "gwconf: " << in << ": not opened"
                << (errors > 0    ? " (errors above)"
                    : dropped > 0 ? " (records over the limits above)"
                    : f.UnreadLineCount() > 0 ? " (lines not read above)"
                                              : "")
                << "\n";
      if (!ls.LastError().empty()) std::cerr << "gwconf: " << ls.LastError() << "\n";
      return 1;
    }
  }
  if (!out.empty()) {
    current = out;
    doc.saveHistory->Setcode(doc.product()->code());
    doc.saveHistory->Setsettings(&settings);
    // Text the ANSI code page cannot hold (a UTF-8 file opened, say) would be written as
    // "?": the file then goes out in UTF-8, which its first line names. The text is tried
    // with the row the save adds, which is taken out again.
    TGW_SaveType typ = TypeFromExtension(out);
    if (typ != gw_fileBIN && typ != gw_fileXML && typ != gw_fileTARXZ) typ = gw_fileCSV;
    if (typ == gw_fileCSV) typ = CSVSaveTypeFor(ls, doc);
    // Written only once the whole text stands without an error.
    if (errors > 0 || !ls.Save(out, typ)) {
      std::cerr << "gwconf: " << out << ": not saved\n";
      if (!ls.LastError().empty() && typ != gw_fileBIN) std::cerr << "gwconf: " << ls.LastError() << "\n";
      return 1;
    }
    // What the XML has no place for is said, one line each: the device never sees it.
    if (typ == gw_fileXML)
      for (const std::string& w : SplitLines(ls.LastError()))
        if (!w.empty()) std::cerr << "gwconf: " << out << ": WARNING: " << w << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The settings parse the same arguments when they are first used.
  TSettings::SetProgramArguments(args);
  // Before any loader/saver exists: each holds the XML format from then on.
  RegisterKalvexXMLFormat();
  const TZXT_CLIparams cmd(args);
  // A mistyped option or a missing value would otherwise leave an action undone unseen.
  if (!cmd.Problems().empty()) {
    for (const std::string& p : cmd.Problems()) std::cerr << "gwconf: " << p << "\n";
    std::cerr << kUsage;
    return 2;
  }
  if (cmd.help()) {
    std::cout << kUsage;
    return 0;
  }
  // This instance's work folders (the last saved and the last unpacked tree) go with it.
  struct TWorkFolders {
    ~TWorkFolders() {
      const TSettings& s = TSettings::Instance();
      for (const std::string& f : {s.TempOpenFolder(), s.TempSaveFolder(), s.TempRWFolder()})
        if (!f.empty()) DeleteDirectoryTree(f);
    }
  } workFolders;
  // Headless unless there is nothing to do, or a file to open and stay with.
  const bool headless = !cmd.setup_filew().empty() || cmd.exit_on_finish();
  if (args.empty() || (!cmd.setup_file().empty() && !headless)) {
    try {
      return RunGUI(argc, argv, cmd);
    } catch (const std::exception& e) {
      std::cerr << "gwconf: " << e.what() << "\n";
      return 1;
    }
  }
  const bool actions = !cmd.setup_file().empty() || !cmd.setup_filew().empty() || cmd.exit_on_finish();
  if (!cmd.setup_form().empty() && !actions) return DescribeProductCode(cmd.setup_form());
  if (!actions) {
    std::cerr << kUsage;
    return 2;
  }
  try {
    return RunStartupActions(cmd);
  } catch (const std::exception& e) {
    std::cerr << "gwconf: " << e.what() << "\n";
    return 1;
  }
}
