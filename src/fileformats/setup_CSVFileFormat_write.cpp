// Writing a whole CSV configuration, and the choice of the lowest file version that
// still holds it.
#include <algorithm>
#include <array>

#include "setup_CSVFileFormat.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_data_pseudo.h"
#include "setup_IntegerRangeFP.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs_frm.h"
#include "setup_typeDefs_io.h"

namespace gw {

// Saves a configuration as CSV lines: saveCSVConf settles the file version, WriteSections brackets
// the document, and WriteFileLines puts out the header line and then runs the section writers in
// table order. To choose the version, the whole document is walked once, marking the versions its
// settings need, and the search then steps down from SaveCSVVersion. Section writers consult
// SaveCSVVersion while they run, so it is lowered before the first line is written and put back
// after success and failure alike. DoBeforeSave comes first, and DoFinishSave also runs when
// writing throws.
bool TCSVFormat::saveCSVConf(TStrings& out, bool save7z, std::int32_t useminver) {
  DoBeforeSave();
  FprogressReport.start();
  const std::int32_t versionBefore = SaveCSVVersion;
  bool bounded = false;
  try {
    if (FZXTData) {
      // A nonzero useminver takes the place of Fminver. If the bound is then zero or negative, no
      // search is made and the file is written in SaveCSVVersion as it stands.
      const std::int32_t bound = useminver != 0 ? useminver : Fminver;
      if (bound > 0) {
        // Set before the search, so that a throw from it also reaches the restoring branch.
        bounded = true;
        SaveCSVVersion = FconfFileVer = minAllowedCSVVersion(bound);
      }
      WriteSections(out, save7z);
    }
  } catch (...) {
    if (bounded) SaveCSVVersion = versionBefore;
    try {
      DoFinishSave();
    } catch (...) {
      // The writer's failure is the one the caller hears of.
    }
    throw;
  }
  // Restored before DoFinishSave, so a throw from there cannot leave the lowered version behind.
  if (bounded) SaveCSVVersion = versionBefore;
  DoFinishSave();
  return FZXTData != nullptr;
}

void TCSVFormat::WriteSections(TStrings& out, bool save7z) {
  FprogressReport.start();
  if (!FZXTData) return;
  // Comes after the document test: with no document the caller's lines stay untouched.
  out.clear();
  TSaveBracket bracket(*FZXTData);
  TCSVWriteContext ctx;
  ctx.save7z = save7z;
  WriteFileLines(out, CSVFullSaveSections(), ctx);
  FprogressReport.done();
}

void TCSVFormat::WriteFileLines(TStrings& out, const std::vector<TCSVWriterRow>& rows, const TCSVWriteContext& ctx) {
  // Depends on the version already chosen: 14 gives no escape, 15 gives an apostrophe.
  DateEscapeSt = SaveCSVVersion < 15 ? "" : "'";
  // The separator belongs to csvFormatSettings, which outlives this call, so a destructor puts it
  // back even if a section writer throws.
  struct TDecimalScope {
    char& slot;
    char before;
    TDecimalScope(char& s, char now) : slot(s), before(s) { slot = now; }
    ~TDecimalScope() { slot = before; }
  } decimal(csvFormatSettings.DecimalSeparator, FdecSeparator);
  // Cells left over from an interrupted row would otherwise run into the first row written here.
  csvRow.clear();
  StampHeader();
  out.push_back(HeaderLine(SaveCSVVersion));
  WriteSectionList(out, rows, ctx);
}

void TCSVFormat::WriteSectionList(TStrings& out, const std::vector<TCSVWriterRow>& rows,
                                  const TCSVWriteContext& ctx) {
  for (const TCSVWriterRow& r : rows) {
    if (r.id == csvs_History && !FIncludeHistory) continue;
    // A table row may have no writer; it then adds nothing to the file.
    if (r.write) r.write(*this, out, ctx);
  }
}

// ---------------------------------------------------------------------------------------
// Version choice

namespace {

// What the configuration uses, by the version that introduced it; found in one walk.
struct TVersionUse {
  // Indexed by the version number itself, hence the extra element. A version handed to Mark must
  // not exceed CurrentCSVVersion.
  std::array<bool, TCSVFormat::CurrentCSVVersion + 1> used{};
  void Mark(std::int32_t v, bool cond) {
    if (cond) used[static_cast<std::size_t>(v)] = true;
  }
};

bool IsAIorCN(const Objekt& o) { return o.GetioType() == 1 || o.GetioType() == 2; }

// Files below version 35 store the ports as the family's word (the QB5 mask of ports 1 to
// 10, or three ports 1 to 31); a set the word does not give back would be lost there.
bool WordHoldsForbiddenPorts(const Objekt& o) {
  TIntegerRangeForbiddenPorts word = o.forbiddenPorts2();
  TIntegerRangeForbiddenPorts back = word;
  if (o.GetgwVersion() == 5)
    back.SetQB5Bin(word.QB5Bin());
  else
    back.SetVU6Bin(word.VU6Bin());
  return back.rangeString() == word.rangeString();
}

bool FewOrAllForbidden(const Objekt& o) {
  const TIntegerRangeForbiddenPorts& fp = o.forbiddenPorts2();
  // A small count alone is not enough. On a QB5 the single port 12 passes the count but not the
  // mask of ports 1 to 10, so the result is false and version 35 gets marked.
  return (fp.Count() < 4 || fp.isMaxRange()) && WordHoldsForbiddenPorts(o);
}

bool ZeroOrEmpty(const std::string& s) { return s.empty() || s == "0"; }

void ScanObject(TVersionUse& u, const Objekt& o, std::uint8_t protocol, bool slcProduct) {
  u.Mark(71, !o.AddrName().empty());
  u.Mark(64, !o.FilterChange);
  if (protocol == 3) {
    const std::uint8_t st = o.objectSubTypeDown;
    u.Mark(62, o.GetioType() == 1 && (st == 13 || st == 14 || st == 15));
    // The mask drops bit 3 and the two top bits, so 13, 14 and 15 are tested as 5, 6 and 7, and 24
    // and 25 as 16 and 17.
    const std::uint8_t masked = st & 0x37;
    u.Mark(62, o.GetioType() == 101 && (masked == 5 || masked == 6 || masked == 7 || masked == 16 || masked == 17));
    u.Mark(48, st != 0 && st != 1);
  }
  const bool aicn = IsAIorCN(o);
  // For io types 1 and 2 both log flags are normally set, for the others both are clear. Only a
  // departure from that, or GIOff, needs version 61.
  u.Mark(61, o.noCsvLog != aicn || o.noMainLog != aicn || o.GIOff);
  u.Mark(60, slcProduct && o.ZeroDeadBand != 0);
  u.Mark(51, o.wtime != -1);
  u.Mark(49, o.ifr() != 0);
  u.Mark(47, protocol == 11 && (o.errorEvNr != 0 || o.intermediateEvNr != 0 || o.onCh() != 0 || o.offCh() != 0));
  u.Mark(46, o.ZeroDeadBand != 0);
  u.Mark(35, !FewOrAllForbidden(o));
}

TVersionUse ScanConfiguration(TGWSetupData& doc) {
  TVersionUse u;
  const TProductConfSettings& product = *doc.product();
  const TForm_SetupVer kind = product.baseForm();
  const bool slcProduct = kind == svVUV || kind == svHLG;
  for (Port* p : *doc.PortList) {
    u.Mark(72, p->statusAddr != 0);
    u.Mark(67, p->iec104CyclicAI != gw_cai_OFF);
    u.Mark(66, !p->iec104SendTestFrame);
    u.Mark(59, !p->httpS);
    u.Mark(57, !p->httpControllerID.empty());
    u.Mark(56, p->httpPortNr != 0);
    u.Mark(50, p->loggingMode != 0);
    u.Mark(38, !p->ifname.empty() && p->ifname != "eth0");
    u.Mark(37, p->CauseOfTransmissionLength() != 1);
    u.Mark(34, p->Protocol == 26);
  }
  for (Device* d : *doc.DeviceList) {
    const std::uint8_t protocol = d->Protocol();
    u.Mark(74, d->modbus_AOBatchMode.IsSet() || d->modbus_AOBatchWindowMs.IsSet());
    u.Mark(70, !d->IEC61850_CheckIed);
    u.Mark(69, d->All_ClearOutputBufOnEvent);
    u.Mark(68, !d->iec10XExpectActTerm);
    u.Mark(53, d->OPCLinkID() != 0);
    u.Mark(46, d->objectCount() > 0 && d->iec61850RCList().Count() > 0);
    u.Mark(44, d->LinkAddrLen != 1);
    u.Mark(43, d->ASDUtransfer >= 0);
    u.Mark(39, (protocol == 2 || protocol == 3) && d->ProtocolSubVersion().modbus_subtypeBin() != 0);
    u.Mark(37, d->CauseOfTransmissionLength() != 1);
    u.Mark(36, protocol == 9 && (!ZeroOrEmpty(d->EN62056Address()) || !ZeroOrEmpty(d->EN62056MCC())));
    for (Objekt* o : d->ObjectList()) ScanObject(u, *o, protocol, slcProduct);
  }
  for (Objekt* o : doc.FormulaDev()->ObjectList()) {
    // The cast is unchecked: the formula device must hold nothing but ObjektFrm objects.
    const auto* f = static_cast<const ObjektFrm*>(o);
    u.Mark(71, !f->AddrName().empty());
    u.Mark(64, !f->FilterChange);
    u.Mark(63, f->noFlags != 0);
    const bool aicn = IsAIorCN(*f);
    u.Mark(61, f->noCsvLog != aicn || f->noMainLog != aicn);
    u.Mark(35, !FewOrAllForbidden(*f));
  }
  if (doc.slcio0->dev()) {
    for (Objekt* o : doc.slcio0->obj()) u.Mark(71, !o->AddrName().empty());
    for (std::int32_t i = 0; i < doc.slcio0->countDI(); ++i)
      if (const ObjektZRK* o = doc.slcio0->GetoDI(i)) u.Mark(54, o->IoOpcId() != 0);
    for (std::int32_t i = 0; i < doc.slcio0->countDO(); ++i)
      if (const ObjektZRK* o = doc.slcio0->GetoDO(i)) u.Mark(54, o->IoOpcId() != 0);
  }
  if (doc.qbmio0->dev())
    for (Objekt* o : doc.qbmio0->obj()) u.Mark(71, !o->AddrName().empty());
  for (Device* d : *doc.ZRKDevices)
    for (Objekt* o : d->ObjectList()) u.Mark(35, !FewOrAllForbidden(*o));
  u.Mark(42, doc.GeneralConf->transparent().nonEmptyCount() > 0);
  u.Mark(55, kind == svVUV);
  u.Mark(52, product.hasSLCio());
  u.Mark(41, product.IsNewQBMioType());
  return u;
}

// Versions whose test applies only to products with the XML capability; for others
// they are always passed over.
constexpr std::array<std::int32_t, 11> kXMLVersions{74, 72, 71, 70, 69, 68, 67, 66, 64, 63, 61};
// The search does not stop at these on their own account; one is returned only if it is the limit
// or the starting version.
constexpr std::array<std::int32_t, 4> kAlwaysDropped{65, 58, 45, 40};

}  // namespace

// Gives the first needed version found going down from SaveCSVVersion, stopping at limit. With a
// start of 74, a limit of 20, a product without XML, and only statusAddr and loggingMode in use,
// 72 is passed over and 50 is returned. A limit above the start leaves the start unchanged.
std::int32_t TCSVFormat::minAllowedCSVVersion(std::int32_t limit) {
  if (limit == 0) limit = Fminver;
  std::int32_t v = SaveCSVVersion;
  // This also guards the lookup in used, which has no entry beyond CurrentCSVVersion.
  if (v > CurrentCSVVersion || !FZXTData) return v;
  TGWSetupData& doc = *FZXTData;
  const TVersionUse use = ScanConfiguration(doc);
  // A member set as a side effect of the search; it decides version 73, which the walk does not
  // mark.
  FOPCForElectric = doc.CanSaveOPCElectric();
  const bool xml = doc.product()->bsetupGroup_XML();
  const auto needed = [&](std::int32_t ver) {
    // Ends the search at 33 even when the limit is lower.
    if (ver <= 33) return true;
    if (std::find(kAlwaysDropped.begin(), kAlwaysDropped.end(), ver) != kAlwaysDropped.end()) return false;
    if (ver == 73) return FOPCForElectric;
    if (!xml && std::find(kXMLVersions.begin(), kXMLVersions.end(), ver) != kXMLVersions.end()) return false;
    return use.used[static_cast<std::size_t>(ver)];
  };
  while (v > limit && !needed(v)) --v;
  return v;
}

}  // namespace gw
