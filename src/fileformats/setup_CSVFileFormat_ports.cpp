// The CSV sections of the ports: the port list (also under the device templates' port
// keywords), TCP/IP addresses and web-server settings, IEC 104 link parameters and the
// SMS settings.
#include "IPTypes.h"
#include "gw_text.h"
#include "setup_Constants.h"
#include "setup_CSVFileFormat_objects.h"
#include "setup_CSVFileFormat_sectionsGPD.h"
#include "setup_LinuxConf_timezone.h"
#include "setup_data.h"
#include "setup_data_port.h"

namespace gw {

namespace {

// The TCP/IP section writes rows just for ports of these three connection types. Its reader does
// not test the type: a row is stored in whichever port its index names.
bool IsTcpIpConnection(std::uint8_t t) { return t == gw_pctTcpIP || t == gw_pctTcpIPClient || t == gw_pctTcpIPServer; }

// A zone found in the document's list goes out as the list's CSV text, which can carry the rule
// along with the name. A name the list does not know is written bare, and ReadPortTimezone takes
// such a cell as a name without a rule.
std::string PortTimezoneCell(TGWSetupData& doc, const Port& p) {
  if (SameText(p.TimezoneName, "localtime")) return p.TimezoneName;
  const TTimeZoneList& list = doc.TimeZoneList();
  const int i = list.IndexOf(p.TimezoneName);
  return i >= 0 ? list.GettzCsv(i) : p.TimezoneName;
}

// Splits the cell into zone name and rule. The first "##" parts the two, and each "#" left stands
// for a comma: "Zone##A#B" becomes name "Zone" and rule "A,B". The port keeps the name alone; the
// rule goes to the document's zone list.
void ReadPortTimezone(TCSVFormat& f, Port& p) {
  const std::int32_t at0 = f.CurRowPos;
  std::string cell = f.ReadString();
  // This has to come before the commas are restored, or the separator would turn into ",," and no
  // break would be found below. Just the first "##" is replaced.
  if (const auto at = cell.find("##"); at != std::string::npos) cell.replace(at, 2, "\n");
  if (cell.empty()) cell = "localtime";
  cell = StringReplaceAll(cell, "#", ",");
  const auto br = cell.find('\n');
  // No separator: the cell is a plain name, and the zone list is left as it is.
  if (br == std::string::npos) {
    p.TimezoneName = cell;
    return;
  }
  // A rule without a name is no zone the list can hold, and an empty name reads back as
  // "localtime": the port takes that at once, and says so.
  if (br == 0) {
    p.TimezoneName = "localtime";
    f.ReportCellWarning("Time zone rule without a name: the port keeps localtime", at0);
    return;
  }
  p.TimezoneName = cell.substr(0, br);
  // The list belongs to the document, so the rule is stored once under its name; PortTimezoneCell
  // looks it up there when the port is written.
  f.GWSetup()->TimeZoneList().SetbyName(p.TimezoneName, cell.substr(br + 1));
}

// A serial setting is an index into its list: a number past its end has no rate, parity
// or bit count, and the XML the device reads would get an empty element for it.
template <std::size_t N>
std::uint8_t CSVReadEntry(TCSVFormat& f, const TNameTable<N>&, std::uint8_t def) {
  // The table is passed for its size alone: N is deduced from its type, so a table of 4 names
  // gives the bounds 0..3.
  return static_cast<std::uint8_t>(CSVReadIntIn(f, 0, static_cast<std::int64_t>(N) - 1, def));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// "#Port Configuration"

void CSVWritePorts(TCSVFormat& f, TStrings& out, const TCSVWriteContext& ctx) {
  TGWSetupData& doc = *f.GWSetup();
  // "Req" and "Temp" are the two values that reach the keyword, as in "#ReqPort Configuration";
  // any other gives the plain "#Port Configuration".
  const std::string kind = ctx.portCreate == "Req" || ctx.portCreate == "Temp" ? ctx.portCreate : std::string();
  CSVWriteKeyword(f, out, "#" + kind + "Port Configuration");
  // Captions, the cells in the loop below and the reads in CSVReadPort follow one order. The
  // number after a caption is the file version its column starts with. A new column needs that
  // same number at its caption, at its cell and in the reader's version test, or the later cells
  // shift.
  for (const char* c : {"Prot", "PortLinkAddr"}) f.AddCaption(c);
  f.AddCaption("PortLinkAddrLen", 32);
  for (const char* c : {"IECportASDUaddr", "IECobjADDRlen", "ASDUaddrLen"}) f.AddCaption(c);
  f.AddCaption("COTLen", 37);
  for (const char* c : {"PollDel", "Baud", "Parity", "StopB", "ConnType", "Route", "DataB", "upProtSubVer", "queryTO",
                        "TOcnt", "disTO", "supEch"})
    f.AddCaption(c);
  f.AddCaption("resetEventHours (VU6)", 7);
  f.AddCaption("Time Type Up (VU6)", 12);
  f.AddCaption("Control TakeOver DO obj.addr (VU6)", 14);
  f.AddCaption("Control TakeOver DI obj.addr (VU6)", 14);
  f.AddCaption("use Device ID", 19);
  f.AddCaption("Device ID for TDC", 19);
  f.AddCaption("Timezone", 23);
  f.AddCaption("TimeSync", 28);
  f.AddCaption("comment");
  f.AddCaption("LogMode", 50);
  f.AddCaption("TestFr", 66);
  f.AddCaption("CyclicAi", 67);
  f.AddCaption("StatusAddr", 72);
  f.WriteCaptionLine(out);
  // The row holds no port number; CSVReadPort fills the port its caller hands it.
  for (Port* p : *doc.PortList) {
    f.AddInt(p->Protocol);
    f.AddInt(p->portLinkaddress);
    f.AddInt(p->portLinkaddressLength, 32);
    f.AddInt(p->IECportASDUaddress);
    f.AddInt(p->IECobjAddrLength);
    f.AddInt(p->ASDUaddrLen);
    f.AddInt(p->CauseOfTransmissionLength(), 37);
    f.AddInt(p->pollDelay.val);
    f.AddInt(p->baudRate);
    f.AddInt(p->Parity);
    f.AddInt(p->stopBits);
    f.AddInt(p->connectionType());
    f.AddInt(p->allowRouting);
    f.AddInt(p->dataBits);
    f.AddInt(p->upProtocolSubVersion());
    f.AddInt(p->queryTimeout.val);
    f.AddInt(p->timeoutCount);
    f.AddInt(p->disableTimeout.val);
    f.AddInt(p->supressEcho);
    f.AddInt(p->resetEventHours, 7);
    f.AddInt(p->SubTypeUpTimeChoice(), 12);
    f.AddInt(p->ControlTakeOverDOobjAddr, 14);
    f.AddInt(p->ControlTakeOverDIobjAddr, 14);
    f.AddInt(p->useGprsDeviceIdentification ? 1 : 0, 19);
    f.AddInt(p->GprsDeviceIdentification, 19);
    f.AddString(PortTimezoneCell(doc, *p), 23);
    f.AddString(ObjectNoYesNames[p->allowTimeSync() != 0 ? 1 : 0], 28);
    AddCSVComment(f, p->Comment());
    f.AddInt(p->loggingMode, 50);
    f.AddBool(p->iec104SendTestFrame, 66);
    f.AddString(p->iec104CyclicAI_st(), 67);
    f.AddInt(p->statusAddr, 72);
    f.WriteRow(out);
  }
}

// Cells are consumed strictly in sequence, so each version test must match the writer's column. A
// version 20 file has the device ID cells (from 19) but neither Timezone (23) nor TimeSync (28),
// so the comment is read right after the device ID. A field whose column is skipped keeps the
// value the port already had.
void CSVReadPort(TCSVFormat& f, Port& p) {
  TGWSetupData& doc = *f.GWSetup();
  const std::int32_t ver = f.confFileVer();
  p.Protocol = CSVReadByte(f);
  p.portLinkaddress = CSVReadWord(f);
  // Below version 32 the caption line decides whether the column is there.
  if (ver >= 32 || f.csvHeader.find("PortLinkAddrLen") != std::string::npos) p.portLinkaddressLength = CSVReadByte(f);
  p.IECportASDUaddress = CSVReadWord(f);
  p.IECobjAddrLength = CSVReadByte(f);
  p.ASDUaddrLen = CSVReadByte(f);
  if (ver >= 37) p.SetCauseOfTransmissionLength(CSVReadByte(f));
  p.pollDelay = TUINT32ms(CSVReadUInt32(f));
  // The ports grid numbers the rates from 1 (its 921600 is 15), the model's list from 0: a
  // file the grid wrote is read whole.
  p.baudRate =
      static_cast<std::uint8_t>(CSVReadIntIn(f, 0, static_cast<std::int64_t>(BaudRateNames.size()), p.baudRate));
  p.Parity = CSVReadEntry(f, ParityNames, p.Parity);
  p.stopBits = CSVReadEntry(f, StopBitNames, p.stopBits);
  p.SetconnectionType(CSVReadByte(f));
  p.allowRouting = CSVReadByte(f);
  p.dataBits = CSVReadEntry(f, DataBitNames, p.dataBits);
  p.SetupProtocolSubVersion(CSVReadWord(f));
  p.queryTimeout = TUINT32ms(CSVReadUInt32(f));
  p.timeoutCount = CSVReadByte(f);
  p.disableTimeout = TUINT32s(CSVReadUInt32(f));
  p.supressEcho = CSVReadByte(f);
  if (ver >= 7) p.resetEventHours = CSVReadByte(f);
  if (ver >= 12)
    p.SetSubTypeUpTimeChoice(static_cast<TGWSubTypeUpTimeChoice>(CSVReadIntIn(f, 0, gw_stutcUnKnown7, 0)));
  if (ver >= 14) {
    p.ControlTakeOverDOobjAddr = CSVReadUInt32(f);
    p.ControlTakeOverDIobjAddr = CSVReadUInt32(f);
  }
  if (ver >= 19) {
    p.useGprsDeviceIdentification = f.ReadInt() != 0;
    p.GprsDeviceIdentification = f.ReadInt();
  }
  if (ver >= 23) ReadPortTimezone(f, p);
  if (ver >= 28) p.SetallowTimeSync(f.ReadBoolByte());
  // An equality test, not "from version": this cell is expected in version 15 alone, and the
  // writer above has no such column. Without the read, the port number would be taken for the
  // comment.
  if (ver == 15) p.webPort = CSVReadWord(f, p.webPort);
  // The position is kept because the warning about a long comment comes after later cells have
  // been read.
  const std::int32_t commentCell = f.CurRowPos;
  p.SetComment(f.ReadString());
  if (ver >= 50) p.loggingMode = CSVReadByte(f);
  if (ver >= 66) p.iec104SendTestFrame = f.ReadBool();
  if (ver >= 67) p.Setiec104CyclicAI_st(f.ReadString());
  if (ver >= 72) p.statusAddr = f.ReadIntDef(0);
  // The length counts UTF-16 units, not bytes: 100 units stay whole, 101 are cut.
  if (Utf16Length(p.Comment()) > 100) {
    p.SetComment(CSVCutChars(p.Comment(), 100));
    f.ReportCellWarning("Comment cut to 100 characters", commentCell);
  }
  // No cell holds the direction; it follows from the protocol number, even meaning upper: 26 gives
  // true, 27 false.
  p.UpperChannel = p.Protocol % 2 == 0;
  // Worked out again after each port row, so the value from the last one stays.
  f.FOPCForElectric = doc.CanSaveOPCElectric();
}

// ---------------------------------------------------------------------------------------
// "#Port TCP/IP Configuration"

void CSVWritePortTCPIP(TCSVFormat& f, TStrings& out, const TCSVWriteContext&) {
  TGWSetupData& doc = *f.GWSetup();
  // The binary image finds a record's port by this byte.
  for (std::int32_t i = 0; i < doc.PortCount(); ++i) {
    Port* p = doc.GetPrt(i);
    // 255 is the last index a byte holds; 256 would be cast to 0 and name the first port instead.
    if (i > 255) {
      f.ReportWarning("Port " + std::to_string(i) + ": its index does not fit the byte of its TCP/IP record");
      continue;
    }
    p->tcp_ipRef().SetFlagsHigh(static_cast<std::uint8_t>(i));
  }
  // The test stands after the loop on purpose of order: the index bytes are set even when the
  // section itself is not written.
  if (!f.SectionWanted(4, true)) return;
  CSVWriteKeyword(f, out, "#Port TCP/IP Configuration");
  for (const char* c : {"PortNr", "Mask", "IP address", "GW address", "Port"}) f.AddCaption(c);
  f.AddCaption("ifname", 38);
  for (const char* c : {"httpIp", "httpPort", "httpInterface", "httpPeriod"}) f.AddCaption(c, 56);
  f.AddCaption("controllerId", 57);
  f.AddCaption("https", 59);
  f.WriteCaptionLine(out);
  for (std::int32_t i = 0; i < doc.PortCount(); ++i) {
    Port* p = doc.GetPrt(i);
    if (!IsTcpIpConnection(p->connectionType())) continue;
    const TCPIP& t = p->tcp_ip();
    // The index counts all ports, not rows: if ports 0 and 2 are TCP/IP and port 1 is not, the
    // rows carry 0 and 2.
    f.AddInt(i);
    f.AddInt(t.GetMaskBits());
    f.AddString(t.IPorName());
    f.AddString(t.GetNetworkText());
    f.AddInt(t.GetPort());
    f.AddString(p->ifname, 38);
    f.AddString(p->httpIpAddr, 56);
    f.AddInt(p->httpPortNr, 56);
    f.AddString(p->httpResponseInterface, 56);
    f.AddString(p->httpPeriod, 56);
    f.AddString(p->httpControllerID, 57);
    f.AddBool(p->httpS, 59);
    f.WriteRow(out);
  }
}

// The address cells are gathered in a local record and reach the port once the index has proved
// valid; a row with a bad index changes no port.
void CSVReadPortTCPIP(TCSVFormat& f) {
  TGWSetupData& doc = *f.GWSetup();
  const std::int32_t ver = f.confFileVer();
  TCPIP t;
  t.Default();
  const std::int32_t index = CSVReadIndex(f);
  t.SetMaskBits(CSVReadByte(f));
  t.SetIPOrName(f.ReadString());
  std::string second = f.ReadString();
  std::erase(second, ' ');
  t.SetNetworkText(second.empty() ? "0.0.0.0" : second);
  t.SetPort(CSVReadWord(f));
  if (index < 0 || index >= doc.PortCount()) return;
  // The record replaces the port's whole one, so it must carry the index byte before it is handed
  // over.
  t.SetFlagsHigh(static_cast<std::uint8_t>(index));
  Port& p = *doc.GetPrt(index);
  p.Settcp_ip(t);
  if (ver >= 38) p.ifname = f.ReadString();
  if (ver >= 56) {
    p.httpIpAddr = f.ReadString();
    p.httpPortNr = f.ReadInt();
    p.httpResponseInterface = f.ReadString();
    p.httpPeriod = f.ReadString();
  }
  if (ver >= 57) p.httpControllerID = f.ReadString();
  if (ver >= 59) p.httpS = f.ReadBool();
}

// ---------------------------------------------------------------------------------------
// "#Port Iec104 Params"

void CSVWritePortIEC104(TCSVFormat& f, TStrings& out, const TCSVWriteContext&) {
  TGWSetupData& doc = *f.GWSetup();
  const auto carries = [](const Port* p) { return p->canHaveIEC104Params() && p->iec104Params.isValid(); };
  bool any = false;
  for (Port* p : *doc.PortList) any = any || carries(p);
  // Without a port to list, not even the keyword and captions are written.
  if (!any) return;
  CSVWriteKeyword(f, out, "#Port Iec104 Params");
  for (const char* c : {"PortNr", "t0", "t1", "t2", "t3", "w", "k"}) f.AddCaption(c);
  f.WriteCaptionLine(out);
  for (std::int32_t i = 0; i < doc.PortCount(); ++i) {
    const Port* p = doc.GetPrt(i);
    if (!carries(p)) continue;
    const TIEC104Params& q = p->iec104Params;
    f.AddInt(i);
    f.AddInt(q.t0.val);
    f.AddInt(q.t1.val);
    f.AddInt(q.t2.val);
    f.AddInt(q.t3.val);
    f.AddInt(q.w);
    f.AddInt(q.k);
    f.WriteRow(out);
  }
}

void CSVReadPortIEC104(TCSVFormat& f) {
  TGWSetupData& doc = *f.GWSetup();
  const std::int32_t index = CSVReadIndex(f);
  if (index < 0 || index >= doc.PortCount()) return;
  TIEC104Params& q = doc.GetPrt(index)->iec104Params;
  // Starting from a copy keeps whatever the row has no cell for, and the current values serve as
  // the defaults of the reads.
  TIEC104Params r = q;
  r.t0 = TUINT32s(CSVReadUInt32(f, q.t0.val));
  r.t1 = TUINT32s(CSVReadUInt32(f, q.t1.val));
  r.t2 = TUINT32s(CSVReadUInt32(f, q.t2.val));
  r.t3 = TUINT32s(CSVReadUInt32(f, q.t3.val));
  r.w = f.ReadIntDef(q.w);
  r.k = f.ReadIntDef(q.k);
  // The section has no cell for this flag: a row being there switches the parameters on.
  r.enabled = true;
  q = r;
}

// ---------------------------------------------------------------------------------------
// "#SMS Data"

void CSVWriteSMS(TCSVFormat& f, TStrings& out, const TCSVWriteContext&) {
  TGWSetupData& doc = *f.GWSetup();
  if (!f.SectionWanted(34, doc.ValidSMSPortCount() > 0)) return;
  CSVWriteKeyword(f, out, "#SMS Data");
  for (const char* c : {"port", "PhoneNumber", "MaxSMSCount", "AllowReboot", "AllowCommands"}) f.AddCaption(c);
  f.WriteCaptionLine(out);
  for (std::int32_t i = 0; i < doc.PortCount(); ++i) {
    const Port* p = doc.GetPrt(i);
    // A row needs both protocol 26 and a phone number. The reader checks neither, just the index.
    if (p->Protocol != 26 || p->SMSData.PhoneNumber.empty()) continue;
    f.AddInt(i);
    f.AddString(p->SMSData.PhoneNumber);
    f.AddInt(p->SMSData.MaxSMSCount);
    f.AddBool(p->SMSData.AllowReboot);
    f.AddBool(p->SMSData.AllowCommands);
    f.WriteRow(out);
  }
}

void CSVReadSMS(TCSVFormat& f) {
  TGWSetupData& doc = *f.GWSetup();
  const std::int32_t index = CSVReadIndex(f);
  // A fresh record, not a copy as in the IEC 104 reader: the row replaces all the SMS settings of
  // the port.
  ProtoSMSData s;
  s.PhoneNumber = f.ReadString();
  s.MaxSMSCount = CSVReadWord(f);
  s.AllowReboot = f.ReadBool();
  s.AllowCommands = f.ReadBool();
  if (index >= 0 && index < doc.PortCount()) doc.GetPrt(index)->SMSData = s;
}

}  // namespace gw
