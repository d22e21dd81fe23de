/*
 * Builds the semicolon-separated signal table from the current setup and writes it to disk.
 * FileSave calls generateCSV, which fills a line list from top to bottom: host name, save date,
 * product code and revision, then a section per device and the optional IO and formula sections.
 * Header and signal rows both walk upPorts, so that list is filled before the first section and
 * fixes the port columns. Names pass through CheckName on the way, and what it collects decides
 * the message FileSave leaves in FLastError.
 */
#include "setup_csvSTFileFormat.h"

#include <cstring>

#include "setup_DateUtils.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Net.h"
#include "setup_LinuxConf_encoding.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_fileFunctions.h"
#include "setup_productConfSettings.h"
#include "setup_saveHistoryData.h"
#include "setup_typeDefs.h"
#include "setup_typeDefs_frm.h"
#include "setup_typeDefs_io.h"

namespace gw {

TCSVSTFormat::TCSVSTFormat() {
  Ftypename = "TCSVSTFormat";
  FfileFormat = gw_fileSTCSV;
  fillTypeIDs();
}

void TCSVSTFormat::fillTypeIDs() {
  static constexpr struct {
    std::uint8_t id;
    const char* name;
  } kTypes[] = {
      {1, "M_SP_NA_1"},   {2, "M_SP_TA_1"},   {3, "M_DP_NA_1"},   {4, "M_DP_TA_1"},   {5, "M_ST_NA_1"},
      {6, "M_ST_TA_1"},   {7, "M_BO_NA_1"},   {8, "M_BO_TA_1"},   {9, "M_ME_NA_1"},   {10, "M_ME_TA_1"},
      {11, "M_ME_NB_1"},  {12, "M_ME_TB_1"},  {13, "M_ME_NC_1"},  {14, "M_ME_TC_1"},  {15, "M_IT_NA_1"},
      {16, "M_IT_TA_1"},  {17, "M_EP_TA_1"},  {18, "M_EP_TB_1"},  {19, "M_EP_TC_1"},  {20, "M_PS_NA_1"},
      {21, "M_ME_ND_1"},  {30, "M_SP_TB_1"},  {31, "M_DP_TB_1"},  {32, "M_ST_TB_1"},  {33, "M_BO_TB_1"},
      {34, "M_ME_TD_1"},  {35, "M_ME_TE_1"},  {36, "M_ME_TF_1"},  {37, "M_IT_TB_1"},  {38, "M_EP_TD_1"},
      {39, "M_EP_TE_1"},  {40, "M_EP_TF_1"},  {45, "C_SC_NA_1"},  {46, "C_DC_NA_1"},  {47, "C_RC_NA_1"},
      {48, "C_SE_NA_1"},  {49, "C_SE_NB_1"},  {50, "C_SE_NC_1"},  {51, "C_BO_NA_1"},  {70, "M_EI_NA_1"},
      {100, "C_IC_NA_1"}, {101, "C_CI_NA_1"}, {102, "C_RD_NA_1"}, {103, "C_CS_NA_1"}, {104, "C_TS_NA_1"},
      {105, "C_RP_NA_1"}, {106, "C_CD_NA_1"}, {110, "P_ME_NA_1"}, {111, "P_ME_NB_1"}, {112, "P_ME_NC_1"},
      {113, "P_AC_NA_1"}, {120, "F_FR_NA_1"}, {121, "F_SR_NA_1"}, {122, "F_SC_NA_1"}, {123, "F_LS_NA_1"},
      {124, "F_AF_NA_1"}, {125, "F_SG_NA_1"}, {126, "F_DR_TA_1"},
  };
  // Clearing first leaves every number without an entry empty. Type 0, the answer of
  // iecTypeOfObject when no rule applies, has none, so such a row shows an empty type field.
  for (std::string& s : IECTypeID) s.clear();
  for (const auto& t : kTypes) IECTypeID[t.id] = t.name;
}

// Maps kind T and subtype U to a type number, or 0 outside the tables. A formula object is
// answered before any port is looked at. Other objects depend on the port protocol: T 1 with U 2
// gives 35 under protocol 13 but 5 under protocol 3.
std::uint8_t TCSVSTFormat::iecTypeOfObject(const Objekt& o) {
  const std::uint8_t T = o.objectType();
  const std::uint8_t U = o.SubTypeUp();
  const std::uint8_t D = o.objectSubTypeDown;
  if (dynamic_cast<const ObjektFrm*>(&o)) {
    if (T == 0) return U == 0 ? 30 : U == 1 ? 31 : 0;
    if (T == 1) return U == 0 ? 34 : U == 1 ? 36 : U == 2 ? 35 : 0;
    return 0;
  }
  // Tested ahead of the T > 2 exit, which would turn 100 and 101 into 0. For 100 the lowest bit of
  // D decides: 3 gives 46, 2 gives 45.
  if (T == 100) return (D & 1) ? 46 : 45;
  if (T == 101) return U == 0 ? 48 : U == 1 ? 49 : U == 2 ? 50 : 0;
  if (T > 2) return 0;
  const std::uint8_t P = o.GetPortProtocol();
  auto* dev = dynamic_cast<Device*>(o.OwnerDeviceBase());
  // Under protocol 1 an object whose owner is not a Device keeps V at 0, which matches no row
  // below, so its type is 0.
  const std::int32_t V = dev && P == 1 ? dev->ProtocolSubVersion().GetSubVerProto1() : 0;
  // One row per rule: DI by U 0/1, AI by U 0/1/2, CN.
  struct TRule {
    std::uint8_t di[2], ai[3], cn;
  };
  static constexpr TRule kModbus{{1, 3}, {9, 13, 5}, 15};
  static constexpr TRule kIEC101104{{30, 31}, {34, 36, 32}, 37};
  static constexpr TRule kIEC103{{30, 31}, {9, 36, 5}, 0};
  static constexpr TRule k61850{{30, 31}, {34, 36, 35}, 0};
  const TRule* r = nullptr;
  if (P == 3) r = &kModbus;
  else if (P == 1 && (V == 1 || V == 2 || V == 4)) r = &kIEC101104;
  else if (P == 1 && V == 3) r = &kIEC103;
  else if (P == 13) r = &k61850;
  if (!r) return 0;
  if (T == 0) return U < 2 ? r->di[U] : 0;
  if (T == 1) return U < 3 ? r->ai[U] : 0;
  return r->cn;
}

std::string TCSVSTFormat::JoinRow(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) line += ';';
    const std::string& f = fields[i];
    bool quote = false;
    // The unsigned type matters: as a signed char, a byte above 127 would be negative, pass the c
    // <= ' ' test and force quotes.
    for (unsigned char c : f)
      if (c <= ' ' || c == 127 || c == '"' || c == ';') {
        quote = true;
        break;
      }
    if (!quote) {
      line += f;
      continue;
    }
    line += '"';
    for (char c : f) {
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  return line;
}

void TCSVSTFormat::CheckName(const std::string& what, const std::string& name) {
  const std::string lost = UnencodableIn(name);
  // The key joins what and name. A port name is therefore told once although each section header
  // repeats it, while object names are told per row, because their what holds the line number.
  if (lost.empty() || !FWarned.insert(what + '\n' + name).second) return;
  std::string text = what + " \"" + name + "\" is written with \"?\" for \"" + lost + "\": the code page " +
                     TEncoding::ANSI().IconvName() + " cannot hold it";
  // The event gets the text before the next line moves it away.
  if (FOnWarning) FOnWarning(text);
  FWarnings.push_back(std::move(text));
}

void TCSVSTFormat::addHeaderRow(TStrings& stl) {
  std::vector<std::string> f{"nr", "name", "OFF", "ON", "type", "IEC addr"};
  for (const Port* p : upPorts) {
    CheckName("The port name", p->Comment());
    f.push_back(p->Comment());
  }
  // This last column has no port behind it; addSignalRow matches it with an empty field. With two
  // ports both kinds of row have nine fields.
  f.emplace_back("internal");
  stl.push_back(JoinRow(f));
}

void TCSVSTFormat::addSignalRow(const Objekt& o, TStrings& stl) {
  // The size plus one is the number of the line about to be added, so the check has to come before
  // the push.
  CheckName("Line " + std::to_string(stl.size() + 1) + ": the object name", o.Comment());
  std::vector<std::string> f{std::to_string(o.id() + 1), o.Comment(), "", "", TypeMnemonic(iecTypeOfObject(o)),
                             std::to_string(o.objectAddrUp())};
  for (const Port* p : upPorts) f.emplace_back(o.isPortForbidden(p->id()) ? "" : "x");
  f.emplace_back();
  stl.push_back(JoinRow(f));
}

bool TCSVSTFormat::generateCSV(TStrings& stl) {
  FWarnings.clear();
  FWarned.clear();
  TGWSetupData* doc = GWSetup();
  if (!doc) return true;
  CheckName("The host name", doc->LinuxConf().network1()->hostname());
  stl.push_back(doc->LinuxConf().network1()->hostname());
  stl.push_back(FormatDateTime("yyyy.mm.dd hh:nn:ss", GetSaveDate(), ISODateFormatSettings));
  stl.push_back(doc->product()->code());
  // -1: no save has been recorded (a table made outside the loader/saver).
  const std::int32_t rev = doc->saveHistory->Count() > 0 ? doc->saveHistory->Last().id : -1;
  stl.push_back("rev " + std::to_string(rev));
  stl.emplace_back();

  // Emptied on each run, or a second export would repeat the port columns. The pointers are
  // borrowed from the setup and stay here after the call.
  upPorts.clear();
  for (Port* p : *doc->PortList)
    if (p->protocol() == 0) upPorts.push_back(p);

  for (Device* d : *doc->DeviceList) {
    CheckName("Line " + std::to_string(stl.size() + 1) + ": the device name", d->Comment());
    stl.push_back(d->Comment());
    addHeaderRow(stl);
    for (const Objekt* o : d->ObjectList()) addSignalRow(*o, stl);
  }
  const TConf_ioType io = doc->product()->ioType();
  if (io == gw_iotZRK || io == gw_iotZRKA) {
    stl.emplace_back("ZRK IO");
    addHeaderRow(stl);
    for (Device* d : *doc->ZRKDevices)
      for (const Objekt* o : d->ObjectList()) addSignalRow(*o, stl);
  }
  if (io == gw_iotQBM) {
    stl.emplace_back("QBM IO");
    addHeaderRow(stl);
    for (const ObjektZRK* o : doc->qbmio()) addSignalRow(*o, stl);
  }
  if (doc->FormulaCount() > 0) {
    stl.emplace_back("Formulas");
    addHeaderRow(stl);
    for (const Objekt* o : doc->FormulaDev()->ObjectList()) addSignalRow(*o, stl);
  }
  return true;
}

TCSVSTFileFormat::TCSVSTFileFormat() { Ftypename = "TCSVSTFileFormat"; }

// A true result can still leave text in LastError: names that were written changed do not make the
// save fail. A failed write returns early, so its message is not replaced by the one about names.
bool TCSVSTFileFormat::FileSave(const std::string& fileName) {
  FLastError.clear();
  TStrings lines;
  const bool ok = generateCSV(lines);
  int err = 0;
  if (WriteFileReplacing(fileName, TEncoding::ANSI().Encode(LinesToText(lines)), &err) != fwOK) {
    FLastError = "Cannot write the file \"" + fileName + "\": " + std::strerror(err);
    return false;
  }
  // Written in the code page its readers expect; the changed names are told.
  if (!Warnings().empty())
    FLastError = "\"" + fileName + "\": " + std::to_string(Warnings().size()) + " names written changed (" +
                 Warnings().front() + (Warnings().size() > 1 ? "; more in the warnings" : "") + ")";
  return ok;
}

}  // namespace gw
