// The CSV sections of the device-wide settings: general settings, modem, time zones,
// the three port-group lists and the save history; and the cell helpers that the port
// and device sections share with them.
#include <algorithm>
#include <array>
#include <limits>
#include <memory>

#include "IPTypes.h"
#include "gw_error.h"
#include "gw_text.h"
#include "setup_CSVFileFormat_objects.h"
#include "setup_CSVFileFormat_sectionsGPD.h"
#include "setup_LinuxConf_timezone.h"
#include "setup_data.h"
#include "setup_generalConf.h"
#include "setup_productConfSettings.h"
#include "setup_saveHistoryData.h"

namespace gw {

// ---------------------------------------------------------------------------------------
// Cell helpers

std::int64_t CSVReadIntIn(TCSVFormat& f, std::int64_t lo, std::int64_t hi, std::int64_t def) {
  const std::int32_t i = f.CurRowPos++;
  if (i < 0 || static_cast<std::size_t>(i) >= f.csvCells.size()) {
    f.ReportCellError("Missing Number", i);
    return def;
  }
  std::int64_t v = 0;
  if (!TryStrToInt64(f.csvCells[static_cast<std::size_t>(i)], v)) {
    f.ReportCellError("Illegal Number", i);
    return def;
  }
  if (v < lo || v > hi) {
    // The field cannot hold it: cutting it down would make another value of it.
    f.ReportCellError("Number out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")", i);
    return def;
  }
  return v;
}

std::int32_t CSVReadIndex(TCSVFormat& f) { return static_cast<std::int32_t>(CSVReadIntIn(f, 0, 65535, -1)); }

std::string CSVCutChars(std::string_view s, std::size_t n) {
  std::size_t units = 0, i = 0;
  while (i < s.size()) {
    std::size_t next = i;
    const char32_t c = DecodeUtf8(s, next);
    const std::size_t w = c > 0xFFFF ? 2 : 1;
    if (units + w > n) break;
    units += w;
    i = next;
  }
  return std::string(s.substr(0, i));
}

void CSVWriteKeyword(TCSVFormat& f, TStrings& out, std::string_view keyword) {
  // The cells of the line read last are no part of what is written.
  f.ClearRow();
  out.emplace_back(keyword);
}

// ---------------------------------------------------------------------------------------
// "#General Configuration"

void CSVWriteGeneral(TCSVFormat& f, TStrings& out, const TCSVWriteContext&) {
  TGWSetupData& doc = *f.GWSetup();
  TGeneralConf& g = *doc.GeneralConf;
  CSVWriteKeyword(f, out, "#General Configuration");
  f.AddCaption("SetupVer");
  f.AddCaption("Interface IpAddress");
  f.AddCaption("NetMaskBitCount");
  f.AddCaption("GW IpAddress", 8);
  f.AddCaption("EthernetPort");
  f.AddCaption("DevInitTimeout");
  f.AddCaption("DaySavNotInUse");
  f.AddCaption("EnableGPS", 9);
  f.AddCaption("GPSPort", 10);
  f.AddCaption("TimeZoneCorr");
  f.AddCaption("DeviceTimeZone", 23);
  f.AddCaption("PortMirrMask1", 2);
  f.AddCaption("PortMirrMask2", 2);
  f.AddCaption("PortMirrMask3", 17);
  f.AddCaption("AnalogGroup1", 3);
  f.AddCaption("AnalogGroup2", 3);
  f.AddCaption("AnalogGroup3", 3);
  f.AddCaption("disableGwXmlGeneration", 19);
  f.WriteCaptionLine(out);
  f.AddInt(g.setupVer());
  f.AddString(g.IpAddress);
  f.AddInt(g.netMaskBitCount);
  f.AddString(g.GWIpAddress(), 8);
  f.AddInt(g.XPortPort);
  f.AddInt(g.DevInitTimeout);
  f.AddInt(g.useDaylightSavings);
  f.AddInt(g.GPSEnabled, 9);
  f.AddInt(g.GPSPortStored(), 10);
  f.AddInt(g.timeZoneCorrection);
  f.AddString(doc.TimeZoneList().localtimeCsv(), 23);
  const std::array<std::uint16_t, 3> masks = g.PortMirrorMasksPacked();
  f.AddInt(masks[0], 2);
  f.AddInt(masks[1], 2);
  f.AddInt(masks[2], 17);
  f.AddInt(g.analogGroups[0], 3);
  f.AddInt(g.analogGroups[1], 3);
  f.AddInt(g.analogGroups[2], 3);
  f.AddInt(g.disableGwXmlGeneration, 19);
  f.WriteRow(out);
}

namespace {

// The configuration holds one record of the general and modem settings: a second one (a
// block pasted again in a text editor) is read over the first, as it always was, and the
// record it replaces is named with both lines, as a line whose data the load leaves out.
void CSVRecordAgain(TCSVFormat& f, std::int32_t& recordLine) {
  const std::int32_t line = f.confFileCurrentPos + 1;
  if (recordLine > 0) {
    ++f.FUnreadLines;
    f.FUnreadOpen = false;
    f.FUnreadRuns.push_back({recordLine, recordLine,
                             "the record on line " + std::to_string(line) + " (under \"" + f.FSectionLineText +
                                 "\", line " + std::to_string(f.FSectionLineNo) +
                                 ") takes its place: the configuration holds one"});
  }
  recordLine = line;
}

}  // namespace

void CSVReadGeneral(TCSVFormat& f) {
  CSVRecordAgain(f, f.FGeneralRowLine);
  TGWSetupData& doc = *f.GWSetup();
  TGeneralConf& g = *doc.GeneralConf;
  const std::int32_t ver = f.confFileVer();
  g.SetsetupVer(CSVReadWord(f));
  const std::string ip = f.ReadAddress();
  if (f.saveType().baseForm() == svQB5) {
    std::uint32_t addr = 0;
    g.TcpIPConfigured = !ip.empty() && (addr = IPv4TextToAddr(ip)) != 0 && addr != kINADDR_NONE;
  } else {
    g.TcpIPConfigured = !ip.empty();
  }
  g.IpAddress = g.TcpIPConfigured ? ip : "192.168.0.1";
  // An IPv4 prefix: a larger one would stop the device address reaching the Linux side.
  g.netMaskBitCount = static_cast<std::uint8_t>(CSVReadIntIn(f, 0, 32, 0));
  if (ver >= 8) {
    const std::string gw = f.ReadAddress();
    g.SetGWIpAddress(gw.empty() ? "192.168.0.1" : gw);
  }
  g.XPortPort = CSVReadWord(f);
  g.DevInitTimeout = CSVReadWord(f);
  g.useDaylightSavings = CSVReadByte(f);
  if (ver >= 9) g.GPSEnabled = CSVReadByte(f);
  if (ver >= 10) g.SetGPSPortRaw(CSVReadByte(f));
  g.timeZoneCorrection = static_cast<std::int8_t>(CSVReadIntIn(f, -128, 127, 0));
  if (ver >= 23) {
    const std::string tz = f.ReadString();
    if (ver <= 26)
      doc.TimeZoneList().Setlocaltime(StringReplaceAll(tz, "#", ","));
    else
      doc.TimeZoneList().SetlocaltimeCsv(tz);
  }
  // Which masks a file has, its caption line tells; without one, the masks its version
  // writes are there.
  std::uint16_t masks[3] = {0, 0, 0};
  const int maskCount = f.csvHeader.empty() ? (ver >= 17 ? 3 : ver >= 2 ? 2 : 0)
                        : f.csvHeader.find("PortMirrMask3") != std::string::npos ? 3
                        : f.csvHeader.find("PortMirrMask2") != std::string::npos ? 2
                                                                                 : 0;
  for (int i = 0; i < maskCount; ++i) masks[i] = CSVReadWord(f);
  g.SetPortMirrorGr1Mask(masks[0]);
  g.SetPortMirrorGr2Mask(masks[1]);
  g.SetPortMirrorGr3Mask(masks[2]);
  g.portMirroring2().Compact();
  if (ver >= 3)
    for (std::uint16_t& a : g.analogGroups) a = CSVReadWord(f);
  if (ver >= 19) g.disableGwXmlGeneration = static_cast<std::uint8_t>(f.ReadInt() & 1);
}

// ---------------------------------------------------------------------------------------
// "#Modem Configuration"

void CSVWriteModem(TCSVFormat& f, TStrings& out, const TCSVWriteContext&) {
  TGWSetupData& doc = *f.GWSetup();
  if (!f.SectionWanted(0, doc.product()->baseForm() == svQB5)) return;
  const ModemSetup& m = doc.ModemStp;
  CSVWriteKeyword(f, out, "#Modem Configuration");
  for (const char* c : {"DCDTimeOut", "MaxConnDur", "NrToCall1", "EnNrChk", "NrToCall2", "NrToCall3", "InNr1", "InNr2",
                        "InNr3", "minCallLen"})
    f.AddCaption(c);
  f.WriteCaptionLine(out);
  f.AddInt(m.GetConnTimeout());
  f.AddInt(m.GetMaxConnDur());
  f.AddString(m.GetCallOutNr());
  f.AddBool(m.GetNRCheckingEnabled());
  f.AddString(m.GetCallIn1Nr());
  f.AddString(m.GetCallIn2Nr());
  f.AddString(m.GetCallIn3Nr());
  f.AddString(m.GetCallIn4Nr());
  f.AddString(m.GetCallIn5Nr());
  f.AddInt(m.GetMinCallLen());
  f.WriteRow(out);
}

namespace {

// A phone number the block cannot hold is reported and leaves the number as it was,
// instead of ending the load.
void ReadPhone(TCSVFormat& f, ModemSetup& m, void (ModemSetup::*set)(std::string_view)) {
  const std::int32_t pos = f.CurRowPos;
  const std::string text = f.ReadString();
  try {
    (m.*set)(text);
  } catch (const EConvertError&) {
    f.ReportCellError("Illegal Phone Number", pos);
  }
}

}  // namespace

void CSVReadModem(TCSVFormat& f) {
  CSVRecordAgain(f, f.FModemRowLine);
  ModemSetup& m = f.GWSetup()->ModemStp;
  m.SetConnTimeout(CSVReadByte(f));
  m.SetMaxConnDur(CSVReadWord(f));
  ReadPhone(f, m, &ModemSetup::SetCallOutNr);
  {
    const std::int32_t i = f.CurRowPos++;
    std::int32_t v = 0;
    if (i < 0 || static_cast<std::size_t>(i) >= f.csvCells.size())
      f.ReportCellError("Missing Boolean", i);
    else if (TryStrToInt(f.csvCells[static_cast<std::size_t>(i)], v) && v == 1)
      m.SetNRCheckingEnabled(true);
    else
      m.SetNRCheckingEnabled(false);
  }
  ReadPhone(f, m, &ModemSetup::SetCallIn1Nr);
  ReadPhone(f, m, &ModemSetup::SetCallIn2Nr);
  ReadPhone(f, m, &ModemSetup::SetCallIn3Nr);
  ReadPhone(f, m, &ModemSetup::SetCallIn4Nr);
  ReadPhone(f, m, &ModemSetup::SetCallIn5Nr);
  m.SetMinCallLen(CSVReadByte(f));
}

// ---------------------------------------------------------------------------------------
// "#Time Zones"

void CSVWriteTimeZones(TCSVFormat& f, TStrings& out, const TCSVWriteContext&) {
  TGWSetupData& doc = *f.GWSetup();
  const TForm_SetupVer kind = doc.gwVersion2();
  if (kind < svVU6 || kind > svHLG || !f.SectionWanted(29, true)) return;
  const TTimeZoneList& list = doc.TimeZoneList();
  CSVWriteKeyword(f, out, "#Time Zones");
  out.emplace_back("#Time zone list");
  // A bare line; quoted only when a name holds the delimiter, which would cut it, or when
  // the line would start with "#", which the reader takes for a keyword that ends the
  // section (a name of "#" first, or a zone with no name). The reader takes a leading
  // apostrophe for the escape prefix: a name of its own that starts with one gets the
  // prefix, so it is kept.
  for (int i = 0; i < list.Count(); ++i) {
    const std::string tz = list.GettzCsv(i);
    const std::string cell = QuoteCSVCell(tz, f.deLimiter());
    out.push_back((tz.starts_with('\'') ? "'" : "") +
                  (cell.starts_with('#') ? "\"" + StringReplaceAll(cell, "\"", "\"\"") + "\"" : cell));
  }
}

void CSVReadTimeZone(TCSVFormat& f) {
  // A zone line is one text: a delimiter in it (typed, or left unquoted by a spreadsheet)
  // splits no zone. Empty cells a spreadsheet pads the row with are no part of it.
  std::size_t n = f.csvCells.size();
  while (n > 1 && f.csvCells[n - 1].empty()) --n;
  if (n == 0) return;
  std::string text(f.csvCells[0]);
  for (std::size_t i = 1; i < n; ++i) {
    text += f.deLimiter();
    text += f.csvCells[i];
  }
  // The zones come in the section's order (p_i, the place of the next), before zones the
  // file does not list: a local zone the General row added before the section, say.
  const int at = f.GWSetup()->TimeZoneList().AddNotFoundAt(text, f.p_i);
  if (at < 0)
    f.ReportCellError("Not a time zone the list can hold", 0);
  else
    f.p_i = std::max(f.p_i, at + 1);
}

// ---------------------------------------------------------------------------------------
// Port groups

namespace {

void WriteGroups(TCSVFormat& f, TStrings& out, TIntegerRangeList& list, bool capable, std::int32_t fromVersion,
                 const char* keyword, const char* caption) {
  if (!capable || !f.SectionWanted(fromVersion, list.nonEmptyCount() > 0)) return;
  CSVWriteKeyword(f, out, keyword);
  out.emplace_back(caption);
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    const TIntegerRange* r = list.GetElem(i);
    if (!r || r->rangeString().empty()) continue;
    out.push_back(QuoteCSVCell(r->plusform(), f.deLimiter()));
  }
}

void ReadGroup(TCSVFormat& f, TIntegerRangeList& list) {
  const std::int32_t n = f.p_i++;
  const std::string text = StringReplaceAll(f.csvCells.empty() ? std::string_view() : f.csvCells[0], "+", ",");
  if (n < list.Count()) {
    if (TIntegerRange* r = list.GetElem(n))
      r->SetrangeString(text);
    else
      list.PutElem(n, std::make_unique<TIntegerRange>(text));
  } else {
    list.Add(text);
  }
  if (!CSVRangeCellReadable(text)) f.ReportCellError("Illegal Range", 0);
}

}  // namespace

void CSVWritePortMirroring(TCSVFormat& f, TStrings& out, const TCSVWriteContext&) {
  TGWSetupData& doc = *f.GWSetup();
  WriteGroups(f, out, doc.GeneralConf->portMirroring2(), doc.product()->bsetupGroup_Mirroring3(), 22,
              "#Port Mirroring", "#ports list");
}
void CSVReadPortMirroring(TCSVFormat& f) { ReadGroup(f, f.GWSetup()->GeneralConf->portMirroring2()); }

void CSVWriteDirectProtoTrans(TCSVFormat& f, TStrings& out, const TCSVWriteContext&) {
  TGWSetupData& doc = *f.GWSetup();
  WriteGroups(f, out, doc.GeneralConf->DirectProtoTrans2(), doc.product()->bsetupGroup_DirectProtoTrans(), 22,
              "#Port Direct Protocol Translation", "#port pairs list");
}
void CSVReadDirectProtoTrans(TCSVFormat& f) { ReadGroup(f, f.GWSetup()->GeneralConf->DirectProtoTrans2()); }

void CSVWritePortTransparent(TCSVFormat& f, TStrings& out, const TCSVWriteContext&) {
  TGWSetupData& doc = *f.GWSetup();
  WriteGroups(f, out, doc.GeneralConf->transparent(), doc.product()->supportsProto(18), 42, "#Port Transparent",
              "#ports list");
}
void CSVReadPortTransparent(TCSVFormat& f) { ReadGroup(f, f.GWSetup()->GeneralConf->transparent()); }

// ---------------------------------------------------------------------------------------
// "#History"

void CSVWriteHistory(TCSVFormat& f, TStrings& out, const TCSVWriteContext&) {
  TFileSaveHistoryData& h = *f.GWSetup()->saveHistory;
  if (!f.SectionWanted(45, h.Count() > 0)) return;
  CSVWriteKeyword(f, out, "#History");
  for (const char* c : {"SAVE", "id", "dt", "for", "in", "zxt", "fw", "code", "med", "user", "pcName"})
    f.AddCaption(c);
  f.AddCaption("productID", 58);
  f.AddCaption("platform", 65);
  f.WriteCaptionLine(out);
  for (std::int32_t i = 0; i < h.Count(); ++i) {
    const TFileSaveHistoryDataElem& e = h.GetItem(i);
    f.AddString("SAVE");
    f.AddInt(e.id);
    f.AddString(e.dt);
    f.AddString(e.savedFor);
    f.AddString(e.savedIn);
    f.AddString(e.zxtVer);
    f.AddString(e.fwVer);
    f.AddString(e.devCode);
    f.AddString(e.saveMedium);
    f.AddString(e.user());
    f.AddString(e.pcName);
    f.AddString(e.devID, 58);
    f.AddString(e.zxtPlatform, 65);
    f.WriteRow(out);
  }
}

void CSVReadHistory(TCSVFormat& f) {
  if (f.ReadString() != "SAVE") return;
  const std::int32_t ver = f.confFileVer();
  auto e = std::make_unique<TFileSaveHistoryDataElem>();
  const std::int32_t idPos = f.CurRowPos;
  e->id = f.ReadIntDef(0);
  e->dt = f.ReadString();
  e->savedFor = f.ReadString();
  e->savedIn = f.ReadString();
  e->zxtVer = f.ReadString();
  e->fwVer = f.ReadString();
  e->devCode = f.ReadString();
  e->saveMedium = f.ReadString();
  e->Setuser(f.ReadString());
  e->pcName = f.ReadString();
  if (ver >= 58) e->devID = f.ReadString();
  if (ver >= 65) e->zxtPlatform = f.ReadString();
  // The largest id leaves none for the next save: the rows are numbered anew once all
  // are read (EndOfLoadReport).
  if (e->id == std::numeric_limits<std::int32_t>::max())
    f.ReportWarning("Save history id " + std::to_string(e->id) + " on line " + std::to_string(f.confFileCurrentPos + 1) +
                    " leaves no id for the next save: the rows are numbered anew");
  try {
    f.GWSetup()->saveHistory->Add(std::move(e));
  } catch (const ERangeError& x) {
    // The list refuses the row and stays as it was; the rest of the file still loads.
    f.ReportCellError(x.what(), idPos);
  }
}

}  // namespace gw
