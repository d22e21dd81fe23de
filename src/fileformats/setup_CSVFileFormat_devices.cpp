// The CSV sections of the devices: the device list and the IEC 61850 report-control
// settings of devices.
#include "gw_text.h"
#include "iec61850_filter.h"
#include "setup_CSVFileFormat_objects.h"
#include "setup_CSVFileFormat_sectionsGPD.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_dataLists.h"

namespace gw {

namespace {

constexpr std::uint8_t kProtoEN62056 = 9;
constexpr std::uint8_t kProto61850 = 13;

// Other protocols give an empty text, so the row keeps its "XML" column and the cells after it
// stay in place. save7z only chooses the short form of the path over the full one.
std::string IEC61850Cell(Device& d, bool save7z) {
  if (d.Protocol() != kProto61850) return {};
  const std::string t = save7z ? d.iec61850().shortFileAndIEDDS() : d.iec61850().FileAndIEDDS();
  // No file and no IED: nothing worth keeping.
  if (t.starts_with("->->") || t == "->") return {};
  return t;
}

// A text address kept for the end of the row: a number that the field cannot hold is
// reported at its cell instead of being cut down to another address.
std::uint16_t AddressNumber(TCSVFormat& f, const std::string& text, std::int32_t cell) {
  // Text that does not parse gives 0 without a report. A parsed number outside the field also
  // gives 0, but with an error at its cell: "65535" is kept, "65536" and "-1" are reported.
  std::int64_t v = 0;
  if (!TryStrToInt64(text, v)) return 0;
  if (v < 0 || v > 65535) {
    f.ReportCellError("Number out of range (0 to 65535)", cell);
    return 0;
  }
  return static_cast<std::uint16_t>(v);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// "#Device Configuration"

void CSVWriteDevices(TCSVFormat& f, TStrings& out, const TCSVWriteContext& ctx) {
  // Captions and values are two parallel lists: a column needs the same place and the same version
  // number in both, and CSVReadDevice must read it at that place under the same version check.
  // "LINKAddrLen", for example, carries 44 here twice and is read when ver >= 44.
  TGWSetupData& doc = *f.GWSetup();
  CSVWriteKeyword(f, out, "#Device Configuration");
  f.AddCaption("LoDevLINKAddr");
  f.AddCaption("LINKAddrLen", 44);
  for (const char* c : {"devInUse", "loDevASDUaddr", "ASDUaddrLen", "loDevObjAddrLen"}) f.AddCaption(c);
  f.AddCaption("COTLen", 37);
  f.AddCaption("PortNr");
  f.AddCaption("Prot");
  f.AddCaption("Prot2", 39);
  f.AddCaption("comment");
  f.AddCaption("timeSync", 2);
  f.AddCaption("timeSyncForward", 2);
  f.AddCaption("timeSyncInterval", 31);
  f.AddCaption("GI Forwarding", 19);
  f.AddCaption("resetEventHours (QB5)", 2);
  f.AddCaption("TakeoverValid", 5);
  f.AddCaption("SignalBlockingAddr", 5);
  f.AddCaption("ASDUtransfer", 43);
  f.AddCaption("OPCLinkID", 53);
  f.AddCaption("XML", 11);
  f.AddCaption("ActTerm", 68);
  f.AddCaption("ClearAODO", 69);
  f.AddCaption("CheckIed", 70);
  f.AddCaption("aoBatchMode", 74);
  f.AddCaption("aoBatchWindowMs", 74);
  f.WriteCaptionLine(out);
  for (Device* d : *doc.DeviceList) {
    // From version 36 on, a device of this protocol puts text into the two address columns, the
    // others a number. The columns themselves do not change, so rows of both kinds can stand under
    // one caption line. CSVReadDevice repeats this condition to tell them apart.
    const bool textAddr = d->Protocol() == kProtoEN62056 && f.SaveCSVVersion >= 36;
    if (textAddr)
      f.AddString(d->EN62056Address());
    else
      f.AddInt(d->loDevLINKaddr());
    f.AddInt(d->LinkAddrLen, 44);
    f.AddInt(d->InUseBin());
    if (textAddr)
      f.AddString(d->EN62056MCC());
    else
      f.AddInt(d->loDevASDUaddr());
    f.AddInt(d->ASDUaddrLen);
    f.AddInt(d->loDevObjAddrLen);
    f.AddInt(d->CauseOfTransmissionLength(), 37);
    f.AddInt(d->PortNr());
    f.AddInt(d->ProtocolSubVersionBin());
    f.AddInt(d->ProtocolSubVersion().modbus_subtypeBin(), 39);
    AddCSVComment(f, d->Comment());
    f.AddInt(d->minTimeSyncBin(), 2);
    f.AddInt(d->timeSyncForwardBin(), 2);
    f.AddInt(d->TimeSyncInterval(), 31);
    f.AddInt(d->ForwardGI, 19);
    f.AddInt(d->resetEventHours, 2);
    f.AddInt(d->TakeOver, 5);
    f.AddInt(d->SignalBlocking, 5);
    f.AddInt(d->ASDUtransfer, 43);
    f.AddInt(d->OPCLinkID(), 53);
    f.AddString(IEC61850Cell(*d, ctx.save7z), 11);
    f.AddBool(d->iec10XExpectActTerm, 68);
    f.AddBool(d->All_ClearOutputBufOnEvent, 69);
    f.AddBool(d->IEC61850_CheckIed, 70);
    f.AddString(d->modbus_AOBatchMode.ToText(), 74);
    f.AddString(d->modbus_AOBatchWindowMs.ToText(), 74);
    f.WriteRow(out);
  }
}

// The cells are read strictly in column order, and a column is skipped only when the file's
// version is too old to have it. A read that is left out, added or moved shifts every later cell
// of the row.
void CSVReadDevice(TCSVFormat& f, Device& d) {
  const std::int32_t ver = f.confFileVer();
  // The position is noted before the read moves it on, because the address is converted only at
  // the end of the row and an error must still point at this cell.
  const std::int32_t linkCell = f.CurRowPos;
  // Kept as text for now: whether it is a number or an EN 62056 address depends on the protocol,
  // which comes several cells later.
  const std::string linkAddr = f.ReadString();
  if (ver >= 44) d.LinkAddrLen = CSVReadByte(f);
  d.SetInUseBin(CSVReadByte(f));
  const std::int32_t asduCell = f.CurRowPos;
  const std::string asduAddr = f.ReadString();
  d.ASDUaddrLen = CSVReadByte(f);
  d.loDevObjAddrLen = CSVReadByte(f);
  // A length of 0 in the file becomes 2.
  if (d.loDevObjAddrLen == 0) d.loDevObjAddrLen = 2;
  if (ver >= 37) d.SetCauseOfTransmissionLength(CSVReadByte(f));
  d.SetPortNr(CSVReadWord(f));
  d.SetProtocolSubVersionBin(CSVReadWord(f));
  if (ver >= 39) d.ProtocolSubVersion().Setmodbus_subtypeBin(CSVReadByte(f));
  d.SetComment(f.ReadString());
  // The length is counted in UTF-16 units: 100 pass untouched, 101 are cut and warned about. The
  // cell has already been read, hence CurRowPos - 1.
  if (Utf16Length(d.Comment()) > 100) {
    d.SetComment(CSVCutChars(d.Comment(), 100));
    f.ReportCellWarning("Comment cut to 100 characters", f.CurRowPos - 1);
  }
  if (ver >= 2) {
    d.SetminTimeSyncBin(CSVReadByte(f));
    d.SettimeSyncForwardBin(CSVReadByte(f));
  }
  // Files before version 31 have no such cell; the 0 set here lets the default further down apply.
  d.SetTimeSyncInterval(ver >= 31 ? f.ReadInt() : 0);
  if (ver >= 19) d.ForwardGI = CSVReadByte(f);
  if (ver >= 2) d.resetEventHours = CSVReadByte(f);
  if (ver >= 5) {
    d.TakeOver = CSVReadByte(f);
    d.SignalBlocking = CSVReadUInt32(f);
  }
  if (ver >= 43) d.ASDUtransfer = f.ReadIntDef(-1);
  if (ver >= 53) d.SetOPCLinkID(CSVReadWord(f));
  if (ver >= 11) d.iec61850().SetFileAndIED(f.ReadString());
  if (ver >= 68) d.iec10XExpectActTerm = f.ReadBool();
  if (ver >= 69) d.All_ClearOutputBufOnEvent = f.ReadBool();
  if (ver >= 70) d.IEC61850_CheckIed = f.ReadBool();
  if (ver >= 74) {
    // A cell that names no mode or no window is said, as a number cell is.
    const std::string mode = Trim(f.ReadStringRef());
    // An empty cell is accepted silently; any other text that ends up as aobm_def is reported.
    if (d.modbus_AOBatchMode.FromText(mode) == aobm_def && !mode.empty())
      f.ReportCellError("Illegal AO Batch Mode", f.CurRowPos - 1);
    const std::string window = Trim(f.ReadStringRef());
    d.modbus_AOBatchWindowMs.FromText(window);
    // The text is taken over first; if the range test then refuses it, the value goes back to a
    // freshly constructed one.
    if (!window.empty() && !TUINT32ms().test(window)) {
      d.modbus_AOBatchWindowMs = TModbusAOWindowMs();
      f.ReportCellError("Illegal Number", f.CurRowPos - 1);
    }
  }
  // An interval of 0, read or missing, is filled from the flags read above. Forwarding is asked
  // first, so with both flags set the result is 30, with minTimeSync alone 60, and with neither it
  // stays 0.
  if (d.TimeSyncInterval() == 0) {
    if (d.timeSyncForward())
      d.SetTimeSyncInterval(30);
    else if (d.minTimeSync())
      d.SetTimeSyncInterval(60);
  }
  // The protocol is known only now. A file older than 36 has numbers here even for EN 62056, so it
  // takes the other branch.
  if (ver >= 36 && d.Protocol() == kProtoEN62056) {
    d.SetEN62056Address(linkAddr);
    d.SetEN62056MCC(asduAddr);
  } else {
    d.SetloDevLINKaddr(AddressNumber(f, linkAddr, linkCell));
    d.SetloDevASDUaddr(AddressNumber(f, asduAddr, asduCell));
  }
}

// ---------------------------------------------------------------------------------------
// "#61850 Device Configuration" and "#61850 ReportControl Configuration"

void CSVWrite61850Devices(TCSVFormat& f, TStrings& out, const TCSVWriteContext&) {
  TGWSetupData& doc = *f.GWSetup();
  if (!f.SectionWanted(46, true)) return;
  CSVWriteKeyword(f, out, "#61850 Device Configuration");
  for (const char* c : {"DeviceNr", "firstDataSet", "IEDSetting"}) f.AddCaption(c);
  f.WriteCaptionLine(out);
  for (std::int32_t i = 0; i < doc.DeviceCount(); ++i) {
    T61850RCList& rc = doc.GetDevF(i)->iec61850RCList();
    // A device with an empty list gets no row, so the numbers can have gaps: with entries only in
    // devices 0 and 2, the rows start with 0 and 2.
    if (rc.Count() == 0) continue;
    f.AddInt(i);
    f.AddBool(rc.createFirstRPC());
    f.AddBool(rc.IEDSettings());
    f.WriteRow(out);
  }
}

void CSVRead61850Device(TCSVFormat& f) {
  TGWSetupData& doc = *f.GWSetup();
  const std::int32_t index = CSVReadIndex(f);
  // The number is a position in the device list, so the devices must already be loaded. A row that
  // points outside the list is dropped before its other cells are read.
  if (index < 0 || index >= doc.DeviceCount()) return;
  T61850RCList& rc = doc.GetDevF(index)->iec61850RCList();
  rc.SetcreateFirstRPC(f.ReadBool());
  rc.SetIEDSettings(f.ReadBool());
}

void CSVWrite61850ReportControl(TCSVFormat& f, TStrings& out, const TCSVWriteContext&) {
  TGWSetupData& doc = *f.GWSetup();
  if (!f.SectionWanted(18, true)) return;
  CSVWriteKeyword(f, out, "#61850 ReportControl Configuration");
  for (const char* c : {"DeviceNr", "rptID", "datSet"}) f.AddCaption(c);
  f.WriteCaptionLine(out);
  for (std::int32_t i = 0; i < doc.DeviceCount(); ++i) {
    const T61850RCList& rc = doc.GetDevF(i)->iec61850RCList();
    // One row per entry, with the device number repeated: three entries in device 1 give three
    // rows starting with 1.
    for (std::int32_t k = 0; k < rc.Count(); ++k) {
      const T61850RCItem* item = rc.Items(k);
      f.AddInt(i);
      f.AddString(item->RCBPath());
      f.AddString(item->DSPath());
      f.WriteRow(out);
    }
  }
}

void CSVRead61850ReportControl(TCSVFormat& f) {
  TGWSetupData& doc = *f.GWSetup();
  const std::int32_t index = CSVReadIndex(f);
  if (index < 0 || index >= doc.DeviceCount()) return;
  // The index is checked first, so a dropped row leaves no blank entry behind. Each accepted row
  // asks for a new entry without looking for an existing one, and the entry is filled in place,
  // path cells in the order they were written.
  T61850RCItem* item = doc.GetDevF(index)->iec61850RCList().AddNew();
  item->SetRCBPath(f.ReadString());
  item->SetDSPath(f.ReadString());
}

}  // namespace gw
