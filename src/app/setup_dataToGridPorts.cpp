/*
 * Shows the ports of a gateway document as a grid, one column per port and one row per field, and
 * writes edits back into the Port objects. dataToGrid picks the rows into FRows and hangs a Port
 * pointer on each column header; ColPort and RowField then turn a cell back into a port and a
 * field for the other methods. Cell text and colours are computed from the port at paint time, not
 * stored in the grid. Edits arrive through the handlers set in HookGridEvents and go to
 * ComboChoice, EditChange or SpinClick, which mark the document changed. dataToGrid must run
 * before cells can resolve to ports.
 */
#include "setup_dataToGridPorts.h"

#include <algorithm>
#include <charconv>

#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Terminal.h"
#include "setup_LinuxConf_timezone.h"
#include "setup_data.h"
#include "setup_productConfSettings.h"

namespace gw {

namespace {


// A stored value outside its caption table shows as "?" and the value, never as another caption.
template <std::size_t N>
std::string Caption(const TNameTable<N>& table, std::int64_t value, std::int64_t first = 0) {
  // first is the stored value of the first table entry. With first = 1 a stored 1 reads table[0],
  // and a stored 0 gives index -1 and shows as "?(0)".
  const std::int64_t index = value - first;
  if (index >= 0 && static_cast<std::size_t>(index) < N) return std::string(table[static_cast<std::size_t>(index)]);
  return "?(" + std::to_string(value) + ")";
}

// Accepts a plain decimal number that fills the whole string. from_chars takes a leading minus but
// no plus sign or spaces, so "12 " and "+5" fail, as do empty text and a number too large for 64
// bits. On failure v is not a result to use.
bool ParseInt(const std::string& s, std::int64_t& v) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto r = std::from_chars(b, e, v);
  return r.ec == std::errc() && r.ptr == e && !s.empty();
}

// Splits the comma-separated pick list in order. A comma at the very end adds no empty entry,
// because the loop stops once the rest is empty, while two commas in a row do add one.
std::vector<std::string> TerminalTypes() {
  std::vector<std::string> r;
  std::string_view s = TerminalTypePickList;
  while (!s.empty()) {
    const auto c = s.find(',');
    r.emplace_back(s.substr(0, c));
    if (c == std::string_view::npos) break;
    s.remove_prefix(c + 1);
  }
  return r;
}

// Keeps the part of a zone list line before "##". Without that marker find gives npos and substr
// returns the whole line. EditorItems compares this form with TimezoneName, so the names must be
// cut the same way wherever they are matched.
std::string ZoneName(const std::string& line) { return line.substr(0, line.find("##")); }

// The up sub-version as protocols 0 and 20 hold it: 0 or above 4 is 1, 3 is 4.
std::uint16_t CoercedSubVersion(std::uint16_t v) {
  // The two tests do not feed each other: 0 and 7 become 1, 3 becomes 4, and 1, 2 and 4 pass
  // unchanged.
  if (v == 0 || v > 4) v = 1;
  if (v == 3) v = 4;
  return v;
}

}  // namespace

// Gives the connection types a port may be set to, as a function of hardware form and port
// position. EditorItems builds the communication mode list from it, so a type missing here cannot
// be picked, though a port that already holds it keeps it and shows it with nothing selected.
TGWPortConnTypeSet PortConnTypeMask(std::int32_t id, TForm_SetupVer baseForm, const TByteSet& serialifPorts) {
  const TGWPortConnTypeSet all = TGWPortConnTypeSet::All();
  const TGWPortConnTypeSet noModem = all - gw_pctModemCallout;
  const TGWPortConnTypeSet serialTcp = TcpIpConnTypes | TGWPortConnTypeSet{gw_pctNoControl};
  // id counts from 0 and n from 1, matching the "Port n" column headers. The cases below mix both,
  // so check which one a limit refers to: n == 2 is the port with id 1.
  const std::int32_t n = id + 1;
  switch (baseForm) {
    case svQB5: return n == 2 ? all : noModem;
    case svVU6:
      // The order matters, since the special ports 1, 2 and 5 must be taken out before the general
      // rule. Port 3 falls through to serialTcp, port 13 is the last to get it, and port 14 is the
      // first with TCP/IP types alone.
      if (n == 1) return {gw_pctNoControl};
      if (n == 2) return all;
      if (n == 5) return noModem;
      if (n >= 14) return TcpIpConnTypes;
      return serialTcp;
    case svVU6e: return n <= 12 ? serialTcp : TcpIpConnTypes;
    case svZRK_A:
    case svQBMC:
    case svQBM:
    case svHLG:
      // The range test comes before the cast, because an id of 256 would wrap to 0 as a byte and
      // be looked up as the first port.
      return id >= 0 && id < 256 && serialifPorts.Contains(static_cast<std::uint8_t>(id)) ? serialTcp : TcpIpConnTypes;
    case svVUV: return n <= 3 ? TGWPortConnTypeSet{gw_pctNoControl, gw_pctTcpIPServer} : TcpIpConnTypes;
    default: return TcpIpConnTypes;
  }
}

// Names a connection type the way it applies to this port. Types 0 and 1 carry other captions on
// certain ports, so the type number alone is not enough; the remaining types use the common table.
// PortText and EditorItems both call it, which keeps the cell and its pick list in the same words.
std::string PortConnTypeCaption(std::uint8_t connType, std::int32_t id, TForm_SetupVer baseForm) {
  const std::int32_t n = id + 1;
  if (connType <= 1) {
    if (baseForm == svVU6 && n == 1) return connType == 0 ? "RS422/485" : "RS485";
    if ((baseForm == svVU6 && n == 5) || (baseForm == svQB5 && n == 8)) return connType == 0 ? "RS422" : "RS485";
  }
  return Caption(GWPortConnTypeNames, connType);
}

// One set of dialog callbacks is shared by all instances of the class and is built on first use. A
// callback may be unset, so callers test it before the call, as ClickCell does.
TDataToGridPorts::TPortDialogs& TDataToGridPorts::Dialogs() {
  static TPortDialogs d;
  return d;
}

TDataToGridPorts::TDataToGridPorts(TGridView* Grid) : TDataToGridMain(Grid) {}

// Returns null both when no document is set and when the document is of another type, so callers
// have to test the result or rely on a caller that did.
TGWSetupData* TDataToGridPorts::Doc() const {
  TGWSetupCData* d = ZXTData();
  return d ? dynamic_cast<TGWSetupData*>(d) : nullptr;
}

// Chooses the rows for a document. The base set follows gwVersion, and four hardware forms replace
// it with their own set, whatever the version chose.
TGWPortFieldsSet TDataToGridPorts::RowSet(TGWSetupData& d) {
  TGWPortFieldsSet s = d.gwVersion() == 5 ? PortFieldsQB5 : PortFieldsVU6;
  const TForm_SetupVer v2 = d.gwVersion2();
  if (v2 == svQBMC || v2 == svQBM || v2 == svVUV || v2 == svHLG) s = PortFieldsQBM;
  // The two fields removed here are alternatives: both show and edit resetEventHours, so one of
  // them is dropped and the same value does not appear in two rows under different captions.
  if (d.product()->supportsProto(29))
    s = s - gw_pfReplaceEventhrs;
  else
    s = s - gw_pfWatchdog;
  return s;
}

// Drops the pointers held in the first column and in the header row. It loops over the current row
// and column counts, so dataToGrid calls it before resizing; otherwise a header could keep a
// pointer to a port of the previous document.
void TDataToGridPorts::ClearGridObjects() {
  TGridView* g = grid();
  for (std::int32_t r = 0; r < g->RowCount(); ++r) g->SetObjects(0, r, nullptr);
  for (std::int32_t c = 1; c < g->ColCount(); ++c) g->SetObjects(c, 0, nullptr);
}

void TDataToGridPorts::dataToGrid(TGWSetupData* data, const TProgressStep& progressReport) {
  TGridView* g = grid();
  // A null argument keeps the document set earlier, so such a call rebuilds the grid from current
  // data instead of emptying it.
  if (data) SetZXTData(data);
  TGWSetupData* d = Doc();
  // Events stay off and the grid stays in update mode while rows, columns and pointers disagree
  // with each other. Both exits below undo the pair, the normal one and the catch block, which
  // then passes the exception on.
  disableEvents();
  g->BeginUpdate();
  try {
    ClearGridObjects();
    g->ClearCells();
    FRows.clear();
    if (d) {
      const TGWPortFieldsSet rows = RowSet(*d);
      VisiblePortFields = rows;
      // Starts at 1 to skip gw_pfEmpty, which RowField returns for "no field". Rows follow the
      // order of the enumeration, so reordering it reorders the grid.
      for (std::size_t f = 1; f < TGWPortFieldsCount; ++f)
        if (rows.Contains(static_cast<TGWPortFields>(f))) FRows.push_back(static_cast<TGWPortFields>(f));
    }
    const std::int32_t ports = d ? d->PortCount() : 0;
    // Keeps at least one column beside the captions, even with no ports. That spare column has no
    // object in its header, so ColPort gives null for it and its cells stay blank.
    g->SetColCount(std::max(ports + 1, 2));
    g->SetFixedCols(1);
    g->SetRowCount(static_cast<std::int32_t>(FRows.size()) + 1);
    g->SetFixedRows(1);
    for (std::size_t r = 0; r < FRows.size(); ++r) {
      std::string cap(GWPortFieldCaptions[FRows[r]]);
      if (FRows[r] == gw_pfPortLinkAddress && d && d->gwVersion2() == svQB5) cap = "Port Link Address";
      g->SetCells(0, static_cast<std::int32_t>(r) + 1, cap);
    }
    for (std::int32_t i = 0; i < ports; ++i) {
      Port* p = d->GetPrt(i);
      // The one place a GPS port or a former one is brought to what it is now; the
      // document shows it as changed, since a save writes the new port.
      if (d->isConfiguredAsGPSPort(p) || p->id() == d->product()->GetGPSPorts(gw_gpsHLKOptical)) {
        // A GPS port that already has protocol 31 is left alone, so loading the same document
        // again does not mark it as changed a second time.
        if (p->protocol() != 31) {
          p->CopyPrt(d->defaultPort());
          // Set after the copy, so that the port ends with 31 whatever protocol the default port
          // brings along.
          p->SetProtocol(31);
          d->confChange(true);
        }
      } else if (p->protocol() == 31) {
        // A port that has 31 but is no longer a GPS port goes back to a default: the serial one if
        // the product lists it as a serial port, the IEC 104 one otherwise. EnabledFields makes
        // the same choice and has to stay in step with this.
        p->CopyPrt(d->product()->serialifPorts().Contains(static_cast<std::uint8_t>(p->id())) ? d->defaultPort()
                                                                                           : d->defaultPortIEC104());
        d->confChange(true);
      }
      // The header object is the link from a column to its port. The grid holds a bare pointer and
      // does not own it, so dataToGrid has to run again when the ports of the document are
      // replaced.
      g->SetObjects(i + 1, 0, p);
      if (progressReport) progressReport();
    }
  } catch (...) {
    enableEvents(true);
    g->EndUpdate();
    throw;
  }
  enableEvents(true);
  g->EndUpdate();
  g->AutoSizeColumns();
}

// Column 0 holds the captions and has no port. The cast relies on header objects being Port
// pointers and nothing else, as dataToGrid stores them.
Port* TDataToGridPorts::ColPort(std::int32_t ACol) const {
  if (ACol < 1) return nullptr;
  return static_cast<Port*>(grid()->Objects(ACol, 0));
}

// Row 1 maps to FRows[0]. The header row and rows past the end give gw_pfEmpty, so callers can
// pass a grid row without checking it first.
TGWPortFields TDataToGridPorts::RowField(std::int32_t ARow) const {
  if (ARow < 1 || ARow > static_cast<std::int32_t>(FRows.size())) return gw_pfEmpty;
  return FRows[static_cast<std::size_t>(ARow - 1)];
}

// The inverse of RowField: the grid row of a field, counted from 1 below the header, or -1 when
// the current document does not show that field.
std::int32_t TDataToGridPorts::FieldRow(TGWPortFields f) const {
  for (std::size_t i = 0; i < FRows.size(); ++i)
    if (FRows[i] == f) return static_cast<std::int32_t>(i) + 1;
  return -1;
}

std::string TDataToGridPorts::FieldName(std::int32_t ARow) {
  // Indexed by the field's enumerator, so the strings must stay in the order of TGWPortFields. A
  // new field needs its string at the same position, or the names after it shift.
  static const char* const names[TGWPortFieldsCount] = {
      "gw_pfEmpty", "gw_pfProtocol", "gw_pfBaudRate", "gw_pfParity", "gw_pfStopBit", "gw_pfDataBits",
      "gw_pfModemChatFile", "gw_pfCommunicationMode", "gw_pfTcpIP", "gw_pfPollingAnsweringDelay",
      "gw_pfPortLinkAddress", "gw_pfStatusAddr", "gw_pfPortLinkAddressLength", "gw_pfIECPortASDUAddress",
      "gw_pfLengthOfASDUAddress", "gw_pfIECObjectLength", "gw_pfCauseOfTransmissionLength",
      "gw_pfUpProtocolSubVersion", "gw_pfAllowRouting", "gw_pfQueryTimeout",
      "gw_pfFailedQueryCountfordisablingcontr", "gw_pfQueryIntervalforRetryBalmode", "gw_pfSupressEcho",
      "gw_pfReplaceEventhrs", "gw_pfWatchdog", "gw_pfTimeSettings", "gw_pfAllowTimeSync", "gw_pfLogging",
      "gw_pfTimezone", "gw_pfComment"};
  return names[RowField(ARow)];
}

// Decides which fields of a port can be edited; painting, cell movement, editing and clicks all
// ask here. A GPS port leaves just its comment open. The result is empty without a port or a
// document.
TGWPortFieldsSet TDataToGridPorts::EnabledFields(Port* p) {
  TGWSetupData* d = Doc();
  if (!p || !d) return {};
  if (d->isConfiguredAsGPSPort(p) || p->id() == d->product()->GetGPSPorts(gw_gpsHLKOptical))
    return {gw_pfComment};
  if (p->protocol() == 31) {
    // A former GPS port: judged as the reset to the default port would leave it.
    Port tmp(d->product()->serialifPorts().Contains(static_cast<std::uint8_t>(p->id())) ? d->defaultPort()
                                                                                     : d->defaultPortIEC104());
    return tmp.getEnabledFields();
  }
  return p->getEnabledFields();
}

// Gives the text of one field and must not alter the port, since painting calls it. ComboChoice
// also compares this text before and after an edit to see whether something changed, so a value
// shown in a shortened or coerced form can hide a change from that test.
std::string TDataToGridPorts::PortText(Port* p, TGWPortFields f) {
  TGWSetupData* d = Doc();
  const std::uint8_t proto = p->protocol();
  switch (f) {
    case gw_pfProtocol: {
      // A GPS port is named as protocol 31 even if it still stores another number, which matches
      // what dataToGrid would make of it.
      const bool gps = d && (d->isConfiguredAsGPSPort(p) || p->id() == d->product()->GetGPSPorts(gw_gpsHLKOptical));
      return Caption(GWProtocolNames, gps ? 31 : proto);
    }
    case gw_pfBaudRate: return Caption(BaudRateNames, p->baudRate, 1);
    case gw_pfParity: return Caption(ParityNames, p->Parity);
    case gw_pfStopBit: return Caption(StopBitNames, p->stopBits);
    case gw_pfDataBits: return Caption(DataBitNames, p->dataBits);
    case gw_pfModemChatFile: return p->chatFileText().empty() ? "-" : "+";
    case gw_pfCommunicationMode:
      if (proto == 27 && d) {
        // Read only: a paint must not add a terminal file to the configuration.
        for (const auto& t : *d->LinuxConf().terminals())
          if (t->port() == p->id() + 1) return t->terminal();
        return {};
      }
      return PortConnTypeCaption(p->connectionType(), p->id(), d ? d->gwVersion2() : svNone);
    case gw_pfTcpIP:
      // The same row holds a phone number for protocol 26, and an address with or without a port
      // for the others, so the protocol has to be tested before the address is read.
      if (proto == 26) return p->SMSData.PhoneNumber.empty() ? "Add Phone" : p->SMSData.PhoneNumber;
      if (proto == 13 || proto == 29) return p->tcp_ip().IPorName();
      return p->tcp_ip().GetIPPortText();
    case gw_pfPollingAnsweringDelay: return p->pollDelay.ToText();
    case gw_pfPortLinkAddress: return std::to_string(p->portLinkaddress);
    case gw_pfStatusAddr: return std::to_string(p->statusAddr);
    case gw_pfPortLinkAddressLength: return Caption(ByteLength2Names, p->portLinkaddressLength, 1);
    case gw_pfIECPortASDUAddress: return std::to_string(p->IECportASDUaddress);
    case gw_pfLengthOfASDUAddress: return Caption(ByteLength2Names, p->ASDUaddrLen, 1);
    case gw_pfIECObjectLength: return Caption(ByteLength3Names, p->IECobjAddrLength, 1);
    case gw_pfCauseOfTransmissionLength: return std::to_string(p->CauseOfTransmissionLength());
    case gw_pfUpProtocolSubVersion:
      // Shown as it would be coerced; painting stores nothing.
      if (proto == 0 || proto == 20)
        return Caption(UpProtocolSubVersionNames, CoercedSubVersion(p->upProtocolSubVersion()), 1);
      return std::to_string(p->upProtocolSubVersion());
    case gw_pfAllowRouting: return Caption(PortNoYesNames, p->allowRouting);
    case gw_pfQueryTimeout: return p->queryTimeout.ToText();
    case gw_pfFailedQueryCountfordisablingcontr: return std::to_string(p->timeoutCount);
    case gw_pfQueryIntervalforRetryBalmode: return p->disableTimeout.ToText();
    case gw_pfSupressEcho: return Caption(PortNoYesNames, p->supressEcho);
    // Two rows share one stored value; RowSet shows just one of them.
    case gw_pfReplaceEventhrs:
    case gw_pfWatchdog: return Caption(PortNoYesNames, p->resetEventHours);
    case gw_pfTimeSettings: return Caption(SubTypeUpTimeChoiceShortNames, p->SubTypeUpTimeChoice());
    case gw_pfAllowTimeSync: return Caption(PortNoYesNames, p->allowTimeSync());
    case gw_pfLogging: return Caption(PortLoggingNames, p->loggingMode);
    case gw_pfTimezone: return p->TimezoneName;
    case gw_pfComment: return p->Comment();
    default: return {};
  }
}

std::string TDataToGridPorts::CellText(std::int32_t ACol, std::int32_t ARow) {
  if (ARow == 0) {
    // The header text is worked out from the id, so a port with id 0 reads "Port 1". Column 0 has
    // no port and its header is empty.
    Port* p = ColPort(ACol);
    return p ? "Port " + std::to_string(p->id() + 1) : std::string();
  }
  if (ACol == 0) return grid()->Cells(0, ARow);
  Port* p = ColPort(ACol);
  const TGWPortFields f = RowField(ARow);
  return p && f != gw_pfEmpty ? PortText(p, f) : std::string();
}

// Tells whether a comment should stand out: it is used by more than one port, or it contains a
// dot. It also stores the first result in p->repeatedComment, which CellHint reads. Two ports with
// empty comments count as repeating too.
bool TDataToGridPorts::CommentMarked(Port* p, bool force) {
  TGWSetupData* d = Doc();
  if (!d || !p) return false;
  // The counts are rebuilt when the document's change counter has moved, not for each painted
  // cell. force is for a comment that was just written but not yet counted as a change, as in
  // EditChange.
  if (force || d->confChangedCountTotal() != FCommentCahceVal) {
    FCommentCahce.clear();
    for (std::int32_t i = 0; i < d->PortCount(); ++i) ++FCommentCahce[d->GetPrt(i)->Comment()];
    FCommentCahceVal = d->confChangedCountTotal();
  }
  const auto it = FCommentCahce.find(p->Comment());
  p->repeatedComment = it != FCommentCahce.end() && it->second > 1;
  return p->repeatedComment || p->Comment().find('.') != std::string::npos;
}

// Fills in brush and font for one cell. For a header or a column without a port the brush is left
// as the caller passed it, and FontSet stays false.
void TDataToGridPorts::CellColours(std::int32_t ACol, std::int32_t ARow, std::uint32_t& Brush, std::uint32_t& Font,
                                   bool& FontSet) {
  TGWSetupData* d = Doc();
  FontSet = false;
  if (!d || d->PortCount() == 0) {
    Brush = TGridView::clBtnFace;
    return;
  }
  Port* p = ColPort(ACol);
  const TGWPortFields f = RowField(ARow);
  if (!p || f == gw_pfEmpty) return;
  if (EnabledFields(p).Contains(f)) {
    Brush = clWhite;
    Font = clDefaultFont;
    FontSet = true;
    const std::uint8_t proto = p->protocol();
    // Later tests win where they touch the same colour. The address check is skipped for protocols
    // 22, 26 and 27; otherwise any text from GetInvalidPortIF turns the address red.
    if (f == gw_pfTcpIP && proto != 22 && proto != 26 && proto != 27 && !d->GetInvalidPortIF(p).empty()) Font = clRed;
    if (f == gw_pfStatusAddr && p->statusAddrRepeating()) Brush = clYellow;
    if (f == gw_pfTimeSettings && p->SubTypeUpTimeChoice() >= 5) Font = clRed;
    if (f == gw_pfTimezone && !p->TZ_OK) Font = clRed;
    if (f == gw_pfComment && CommentMarked(p)) Brush = clYellow;
  } else {
    Brush = TGridView::clBtnFace;
    // In a disabled cell the font takes the colour of the background, so the text is still there
    // but cannot be seen. A disabled comment is exempt, because FontSet is false for it.
    Font = TGridView::clBtnFace;
    FontSet = f != gw_pfComment;
  }
  // The protocol name stays readable where its field does not apply.
  if (ARow == 1) {
    Font = clDefaultFont;
    FontSet = true;
  }
}

// Row comes before column here, as in CanEditCell, CellChanging and ClickCell, while CellText,
// EditorType and the edit methods take the column first. Both are plain integers, so the compiler
// will not notice a swap.
std::string TDataToGridPorts::CellHint(std::int32_t ARow, std::int32_t ACol) {
  Port* p = ColPort(ACol);
  const TGWPortFields f = RowField(ARow);
  std::string hint;
  if (!p) return hint;
  if (f == gw_pfCommunicationMode && p->connectionType() == gw_pctTcpIP)
    hint = "TCP/IP legacy: server or client according to protocol direction ( ^ - server; v - client )";
  if (f == gw_pfComment) {
    // Called for its side effect: it refreshes p->repeatedComment, which the next test reads. The
    // returned flag is not needed, as the hint names the two causes separately.
    CommentMarked(p);
    auto add = [&](const char* t) { hint += (hint.empty() ? "" : "\r\n") + std::string(t); };
    if (p->repeatedComment) add("Colored: Repeating comment.");
    if (p->Comment().find('.') != std::string::npos) add("Colored: Dot in the comment.");
  }
  return hint;
}

// An edit needs a port, a field enabled for it and a document open for editing. ComboChoice
// repeats this test itself, so a call that does not come from the grid is held to the same rule.
bool TDataToGridPorts::CanEditCell(std::int32_t ARow, std::int32_t ACol) {
  TGWSetupData* d = Doc();
  Port* p = ColPort(ACol);
  if (!d || d->PortCount() == 0 || !p) return false;
  return EnabledFields(p).Contains(RowField(ARow)) && !com()->EditingDisabled();
}

bool TDataToGridPorts::CellChanging(std::int32_t NewRow, std::int32_t NewCol, bool allow) {
  Port* p = ColPort(NewCol);
  // Over a column without a port the grid's own decision stands. Elsewhere the cursor may enter
  // enabled fields and no others, even if the document is closed for editing.
  if (!p) return allow;
  return EnabledFields(p).Contains(RowField(NewRow));
}

// Picks the editor for a cell, and with it the path an edit takes in CommitText: combo types go to
// ComboChoice, the rest to EditChange. A field moved to another type here must be handled by the
// matching method.
TGridEditorType TDataToGridPorts::EditorType(std::int32_t ACol, std::int32_t ARow) {
  Port* p = ColPort(ACol);
  if (!p) return edNone;
  switch (RowField(ARow)) {
    case gw_pfProtocol:
    case gw_pfBaudRate:
    case gw_pfParity:
    case gw_pfStopBit:
    case gw_pfDataBits:
    case gw_pfPortLinkAddressLength:
    case gw_pfLengthOfASDUAddress:
    case gw_pfIECObjectLength:
    case gw_pfAllowRouting:
    case gw_pfSupressEcho:
    case gw_pfReplaceEventhrs:
    case gw_pfWatchdog:
    case gw_pfTimeSettings:
    case gw_pfAllowTimeSync: return edComboList;
    case gw_pfCommunicationMode: return p->protocol() == 27 ? edComboEdit : edComboList;
    case gw_pfUpProtocolSubVersion: return p->protocol() == 0 || p->protocol() == 20 ? edComboList : edNormal;
    case gw_pfTimezone: return edComboEdit;
    case gw_pfCauseOfTransmissionLength: return edSpinEdit;
    // These two are edited in dialogs opened by ClickCell, so they get no editor in the cell.
    case gw_pfModemChatFile:
    case gw_pfTcpIP: return edNone;
    default: return edNormal;
  }
}

// Builds the pick list of a cell and, as side effects, FCodes, FSelected and FMaxLength. FCodes
// runs parallel to the items and gives the value behind each one, with -1 for an entry that is
// handled by its text. Text fields return no items and set just the length limit. The members
// describe the last cell asked about.
std::vector<std::string> TDataToGridPorts::EditorItems(std::int32_t ACol, std::int32_t ARow) {
  FCodes.clear();
  FSelected = -1;
  FMaxLength = 0;
  std::vector<std::string> items;
  Port* p = ColPort(ACol);
  TGWSetupData* d = Doc();
  if (!p || !d) return items;
  // For tables without gaps: the code is the table index. A selection outside the table gives -1,
  // so a bad stored value selects nothing instead of a wrong entry.
  auto list = [&](auto& table, std::int64_t selected) {
    for (std::size_t i = 0; i < table.size(); ++i) {
      items.emplace_back(table[i]);
      FCodes.push_back(static_cast<std::int32_t>(i));
    }
    FSelected = selected >= 0 && selected < static_cast<std::int64_t>(items.size()) ? static_cast<std::int32_t>(selected) : -1;
  };
  const TForm_SetupVer v2 = d->gwVersion2();
  switch (RowField(ARow)) {
    case gw_pfProtocol: {
      const TGWPRTProtocolSet protos = d->product()->portProto();
      for (std::int32_t code = 0; code < static_cast<std::int32_t>(GWProtocolCount); ++code) {
        // Protocol 14 is offered even if the product's set lacks it, but the test below drops it
        // when a web server exists on some other port. A port that already has 14 keeps it in its
        // list.
        if (!protos.Contains(code) && code != 14) continue;
        if (code == 13 && !d->product()->bsetupGroup_61850()) continue;
        if (code == 14 && d->webServerCount() > 0 && p->protocol() != 14) continue;
        if (code == 17 && ACol > 13) continue;
        // FSelected is the position in the filtered list, not the protocol number. If codes 0, 2
        // and 5 pass the filters and the port has 5, FSelected is 2.
        if (code == p->protocol()) FSelected = static_cast<std::int32_t>(items.size());
        items.emplace_back(GWProtocolNames[static_cast<std::size_t>(code)]);
        FCodes.push_back(code);
      }
      break;
    }
    // Stored baud rates and lengths start at 1 and table positions at 0, so 1 is taken off here.
    // ComboChoice adds it back when it stores the code.
    case gw_pfBaudRate: list(BaudRateNames, std::int64_t(p->baudRate) - 1); break;
    case gw_pfParity: list(ParityNames, p->Parity); break;
    case gw_pfStopBit: list(StopBitNames, p->stopBits); break;
    case gw_pfDataBits: list(DataBitNames, p->dataBits); break;
    case gw_pfPortLinkAddressLength: list(ByteLength2Names, std::int64_t(p->portLinkaddressLength) - 1); break;
    case gw_pfLengthOfASDUAddress: list(ByteLength2Names, std::int64_t(p->ASDUaddrLen) - 1); break;
    case gw_pfIECObjectLength: list(ByteLength3Names, std::int64_t(p->IECobjAddrLength) - 1); break;
    case gw_pfAllowRouting: list(PortNoYesNames, p->allowRouting); break;
    case gw_pfSupressEcho: list(PortNoYesNames, p->supressEcho); break;
    case gw_pfReplaceEventhrs:
    case gw_pfWatchdog: list(PortNoYesNames, p->resetEventHours); break;
    case gw_pfAllowTimeSync: list(PortNoYesNames, p->allowTimeSync()); break;
    case gw_pfCommunicationMode:
      if (p->protocol() == 27) {
        for (const std::string& t : TerminalTypes()) {
          items.push_back(t);
          FCodes.push_back(-1);
        }
      } else {
        const TGWPortConnTypeSet mask = PortConnTypeMask(p->id(), v2, d->product()->serialifPorts());
        for (std::uint8_t t = 0; t < TGWPortConnTypeCount; ++t) {
          if (!mask.Contains(static_cast<TGWPortConnType>(t))) continue;
          if (t == p->connectionType()) FSelected = static_cast<std::int32_t>(items.size());
          items.push_back(PortConnTypeCaption(t, p->id(), v2));
          FCodes.push_back(t);
        }
      }
      break;
    case gw_pfUpProtocolSubVersion:
      if (p->protocol() == 0 || p->protocol() == 20) {
        items = {"101 ub", "101 b", "104"};
        FCodes = {1, 2, 4};
        const std::uint16_t v = p->upProtocolSubVersion();
        // The codes 1, 2 and 4 sit at positions 0, 1 and 2, so 4 needs its own case. A stored 0 or
        // 3 selects nothing.
        FSelected = v == 4 ? 2 : (v >= 1 && v <= 2 ? v - 1 : -1);
      } else {
        FMaxLength = 5;
      }
      break;
    case gw_pfTimeSettings:
      // Two choices are offered, while a port may hold others; in that case FSelected stays -1.
      for (TGWSubTypeUpTimeChoice c : {gw_stutcWithShortTimetag, gw_stutcWithLongTimetag}) {
        if (c == p->SubTypeUpTimeChoice()) FSelected = static_cast<std::int32_t>(items.size());
        items.emplace_back(SubTypeUpTimeChoiceNames[c]);
        FCodes.push_back(c);
      }
      break;
    case gw_pfTimezone: {
      items.emplace_back("localtime");
      FCodes.push_back(-1);
      for (int i = 0; i < d->TimeZoneList().Count(); ++i) {
        items.push_back(ZoneName(d->TimeZoneList().Strings(i)));
        // List zones get codes from 1 up, which tells ComboChoice that the name is known.
        // "localtime" has -1 and is recognised by its text.
        FCodes.push_back(i + 1);
      }
      const auto it = std::find(items.begin(), items.end(), p->TimezoneName);
      if (it == items.end()) {
        // A zone name that is not in the list is added at the end, so the current value can be
        // shown and selected. Its -1 makes ComboChoice validate it again if it is picked.
        items.push_back(p->TimezoneName);
        FCodes.push_back(-1);
        FSelected = static_cast<std::int32_t>(items.size()) - 1;
      } else {
        FSelected = static_cast<std::int32_t>(it - items.begin());
      }
      break;
    }
    case gw_pfPollingAnsweringDelay:
    case gw_pfQueryTimeout: FMaxLength = 7; break;
    case gw_pfQueryIntervalforRetryBalmode: FMaxLength = 5; break;
    // The limit follows the length of the address: five digits reach 65535 for two bytes, three
    // digits reach 255 for one. EditChange still checks the value, since 999 also fits in three
    // digits.
    case gw_pfPortLinkAddress: FMaxLength = p->portLinkaddressLength == 2 ? 5 : 3; break;
    case gw_pfIECPortASDUAddress: FMaxLength = p->ASDUaddrLen == 2 ? 5 : 3; break;
    case gw_pfStatusAddr: FMaxLength = 8; break;
    case gw_pfFailedQueryCountfordisablingcontr: FMaxLength = 3; break;
    case gw_pfCauseOfTransmissionLength: FMaxLength = 1; break;
    case gw_pfComment: FMaxLength = 100; break;
    default: break;
  }
  return items;
}

void TDataToGridPorts::Changed() {
  if (TGWSetupData* d = Doc()) d->confChange(true);
}

// Brings the Linux side in line after a change of protocol or connection type. The port number is
// filled in first, so the files built after it see 2404 rather than 0. The caller must have made
// sure that a document is set.
void TDataToGridPorts::LinuxFollowUps(Port* p) {
  TGWSetupData* d = Doc();
  if (p->tcp_ip().GetPort() == 0) p->tcp_ipRef().SetPort(2404);
  d->LinuxConf().toIPtablesFile();
  d->LinuxConf().l2tp()->fromData();
}

// Applies what a new protocol brings with it. ComboChoice calls it after SetProtocol and only when
// the shown protocol has changed, so picking the same protocol again does not reset timeouts or
// other settings.
void TDataToGridPorts::ProtocolFollowUps(Port* p) {
  TGWSetupData* d = Doc();
  const std::uint8_t proto = p->protocol();
  if (proto == 14) {
    // The copy replaces the port's settings with the web server default, so the user's comment is
    // saved before it, and protocol and comment are put back after it.
    const std::string comment = p->Comment();
    p->CopyPrt(d->defaultPortWebServer());
    p->SetProtocol(14);
    p->SetComment(comment);
  }
  if (p->tcp_ip().GetPort() == 0) p->tcp_ipRef().SetPort(2404);
  const TForm_SetupVer v2 = d->gwVersion2();
  // On these four forms the timeouts are replaced at a protocol change: 60000 and 250 for protocol
  // 0, 500 and 20 for the others. Values the user typed earlier are lost.
  if (v2 == svQBMC || v2 == svQBM || v2 == svVUV || v2 == svHLG) {
    p->queryTimeout = TUINT32ms(proto == 0 ? 60000 : 500);
    p->disableTimeout = TUINT32s(proto == 0 ? 250 : 20);
  }
  if (proto == 0 || proto == 20) {
    if (p->upProtocolSubVersion() > 4) p->SetupProtocolSubVersion(1);
    if (p->upProtocolSubVersion() == 3) p->SetupProtocolSubVersion(4);
  }
  TlinuxConf_TerminalList* terms = d->LinuxConf().terminals();
  if (proto == 27) {
    p->SetconnectionType(gw_pctNoControl);
    // baudRate is stored one above its table position, so a stored 1 reads BaudRateValues[0].
    terms->Add(p->id() + 1)->Setbaudrate(BaudRateValues[std::size_t(p->baudRate) - 1]);
  } else {
    terms->Remove(p->id() + 1);
  }
  // Runs after the entry was added or removed, so both branches are covered by this one call.
  terms->fromData();
  // Has to come before LinuxFollowUps, which works from the final connection type.
  if (proto == 29) p->SetconnectionType(gw_pctTcpIP);
  LinuxFollowUps(p);
  // Replaces just an empty comment or the automatic "WebServer"; text typed by the user stays. A
  // web server port with id 2 that gets another protocol changes from "WebServer" to "Port3".
  if ((p->Comment() == "WebServer" || p->Comment().empty()) && d->PortCount() > 0)
    p->SetComment(proto == 14 ? "WebServer" : "Port" + std::to_string(p->id() + 1));
  if (FOnUpdtateWWW) FOnUpdtateWWW(this);
}

namespace {
// A one-byte length cannot carry an address above 255; every path that shortens one clamps it.
void ClampAddressesToLength(Port* p) {
  // With a length of 1 an address of 300 becomes 255. With a length of 2 nothing is changed, as a
  // 16-bit address fits.
  if (p->portLinkaddressLength == 1 && p->portLinkaddress > 255) p->portLinkaddress = 255;
  if (p->ASDUaddrLen == 1 && p->IECportASDUaddress > 255) p->IECportASDUaddress = 255;
}
}  // namespace

// Applies a choice from a pick list, or typed text for the fields that allow it, and returns
// whether the port changed. It stores the value first, compares the cell text with the old one,
// then runs the follow-ups for that field.
bool TDataToGridPorts::ComboChoice(std::int32_t ACol, std::int32_t ARow, std::int32_t ItemIndex,
                                   const std::string& Selection) {
  Port* p = ColPort(ACol);
  TGWSetupData* d = Doc();
  if (!p || !d || !CanEditCell(ARow, ACol)) return false;
  const TGWPortFields f = RowField(ARow);
  // Rebuilds FCodes for this very cell, since the member may describe another one. The items
  // returned are not needed. It must come before the port is changed, because the list depends on
  // its present values.
  EditorItems(ACol, ARow);
  const std::int32_t code =
      ItemIndex >= 0 && ItemIndex < static_cast<std::int32_t>(FCodes.size()) ? FCodes[std::size_t(ItemIndex)] : -1;
  const bool inList = code >= 0;
  // Taken before the switch writes anything; the comparison after the switch depends on it.
  const std::string before = PortText(p, f);
  const std::uint16_t subBefore = p->upProtocolSubVersion();
  const auto u8 = [](std::int32_t v) { return static_cast<std::uint8_t>(v); };
  bool extra = false;  // a change the cell text does not show
  switch (f) {
    case gw_pfProtocol:
      if (!inList) return false;
      p->SetProtocol(u8(code));
      break;
    case gw_pfBaudRate:
      if (!inList) return false;
      p->baudRate = u8(code + 1);
      if (p->protocol() == 27) {
        // A terminal port keeps its speed in the Linux configuration as well, so both are updated
        // together.
        d->LinuxConf().terminals()->Add(p->id() + 1)->Setbaudrate(BaudRateValues[std::size_t(code)]);
        d->LinuxConf().terminals()->fromData();
      }
      break;
    case gw_pfParity: if (inList) p->Parity = u8(code); break;
    case gw_pfStopBit: if (inList) p->stopBits = u8(code); break;
    case gw_pfDataBits: if (inList) p->dataBits = u8(code); break;
    case gw_pfPortLinkAddressLength: if (inList) p->portLinkaddressLength = u8(code + 1); break;
    case gw_pfLengthOfASDUAddress: if (inList) p->ASDUaddrLen = u8(code + 1); break;
    case gw_pfIECObjectLength: if (inList) p->IECobjAddrLength = u8(code + 1); break;
    case gw_pfAllowRouting: if (inList) p->allowRouting = u8(code); break;
    case gw_pfSupressEcho: if (inList) p->supressEcho = u8(code); break;
    case gw_pfReplaceEventhrs:
    case gw_pfWatchdog: if (inList) p->resetEventHours = u8(code); break;
    case gw_pfAllowTimeSync: if (inList) p->SetallowTimeSync(u8(code)); break;
    case gw_pfTimeSettings:
      if (inList) p->SetSubTypeUpTimeChoice(static_cast<TGWSubTypeUpTimeChoice>(code));
      break;
    case gw_pfCommunicationMode:
      if (p->protocol() == 27) {
        TLinuxConf_Terminal* t = d->LinuxConf().terminals()->Add(p->id() + 1);
        if (t->terminal() != Selection) {
          t->Setterminal(Selection);
          d->LinuxConf().terminals()->fromData();
          extra = true;
        }
      } else if (inList) {
        p->SetconnectionType(u8(code));
      }
      break;
    case gw_pfUpProtocolSubVersion:
      if (inList) {
        p->SetupProtocolSubVersion(static_cast<std::uint16_t>(code));
        // A stored 0 is shown as 1, so choosing the entry with code 1 changes the value but not
        // the cell text. Comparing the stored numbers catches that.
        extra = p->upProtocolSubVersion() != subBefore;
      }
      break;
    case gw_pfTimezone: {
      const std::string old = p->TimezoneName;
      const bool oldOk = p->TZ_OK;
      // Typed text matches "localtime" in any mix of upper and lower case and is stored in lower
      // case. The loop changes ASCII letters only and does not depend on the locale.
      std::string lower = Selection;
      for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (inList) {
        p->TZ_OK = true;
        p->TimezoneName = Selection;
      } else if (lower == "localtime") {
        p->TZ_OK = true;
        p->TimezoneName = "localtime";
      } else {
        // A text that is not in the list is stored even if it fails validation. TZ_OK then becomes
        // false and CellColours shows the name in red.
        p->TimezoneName = Selection;
        p->TZ_OK = TPosixTimezoneString::validateStr(Selection);
      }
      // TZ_OK can change while the name stays the same, which the cell text would not show.
      extra = old != p->TimezoneName || oldOk != p->TZ_OK;
      break;
    }
    default: return false;
  }
  const bool changed = extra || PortText(p, f) != before;
  if (changed) {
    switch (f) {
      case gw_pfProtocol: ProtocolFollowUps(p); break;
      case gw_pfCommunicationMode:
        if (p->protocol() != 27) LinuxFollowUps(p);
        break;
      case gw_pfUpProtocolSubVersion:
        // Sub-version 4 fixes the object address length at 3 and the ASDU address length at 2,
        // overriding what was set before.
        if (p->upProtocolSubVersion() == 4) {
          p->IECobjAddrLength = 3;
          p->ASDUaddrLen = 2;
        }
        break;
      default: break;
    }
    // Follows the switch, so it sees the final lengths whether they came from the user's choice or
    // from a follow-up.
    ClampAddressesToLength(p);
    Changed();
  }
  grid()->AutoSizeCol(ACol);
  grid()->Repaint();
  return changed;
}

// Takes typed text for the fields without a pick list. It returns false and stores nothing when a
// number is malformed or out of range, and CommitText passes that on as the cell's validity.
bool TDataToGridPorts::EditChange(std::int32_t ACol, std::int32_t ARow, const std::string& Value) {
  Port* p = ColPort(ACol);
  TGWSetupData* d = Doc();
  if (!p || !d || ARow < 1) return false;
  const TGWPortFields f = RowField(ARow);
  switch (f) {
    case gw_pfPollingAnsweringDelay: p->pollDelay.FromText(Value); Changed(); return true;
    case gw_pfQueryTimeout: p->queryTimeout.FromText(Value); Changed(); return true;
    case gw_pfQueryIntervalforRetryBalmode: p->disableTimeout.FromText(Value); Changed(); return true;
    case gw_pfStatusAddr: {
      std::int64_t v = 0;
      // The value is read as 64 bits and checked against the 32-bit range before the cast, so a
      // number that is too large is refused instead of wrapping.
      if (!ParseInt(Value, v) || v < INT32_MIN || v > INT32_MAX) return false;
      p->statusAddr = static_cast<std::int32_t>(v);
      d->PortStatus_update();
      Changed();
      return true;
    }
    case gw_pfComment:
      p->SetComment(Value);
      // Forced, because the change counter has not moved yet at this point and the cached counts
      // still hold the old comment.
      CommentMarked(p, true);
      Changed();
      return true;
    default: break;
  }
  d->initConfChangedTest();
  std::string text = Value;
  std::int64_t lo = 0, hi = 0;
  switch (f) {
    case gw_pfPortLinkAddress:
      if (text.empty()) text = "0";
      // The limit follows the current length setting. With one byte, 300 is refused here, not cut
      // to 255 as it is when the length is shortened later.
      hi = p->portLinkaddressLength == 2 ? 65535 : 255;
      break;
    case gw_pfIECPortASDUAddress:
      if (text.empty()) text = "0";
      hi = p->ASDUaddrLen == 2 ? 65535 : 255;
      break;
    case gw_pfCauseOfTransmissionLength: lo = 1, hi = 2; break;
    case gw_pfUpProtocolSubVersion:
      // These two protocols use a pick list with fixed codes, so free numbers are turned away and
      // the choice goes through ComboChoice.
      if (p->protocol() == 0 || p->protocol() == 20) return false;
      if (text.empty()) text = "0";
      hi = 65535;
      break;
    case gw_pfFailedQueryCountfordisablingcontr:
      // An empty text means the lowest allowed value, which is 1 here and not 0. The cause of
      // transmission length has no such default, so empty text is refused for it.
      if (text.empty()) text = "1";
      lo = 1, hi = 255;
      break;
    default: return false;
  }
  std::int64_t v = 0;
  // The range test makes the narrowing casts below lossless: 255 is the top for the one-byte count
  // and 65535 for the two-byte fields.
  if (!ParseInt(text, v) || v < lo || v > hi) return false;
  switch (f) {
    case gw_pfPortLinkAddress: p->portLinkaddress = static_cast<std::uint16_t>(v); break;
    case gw_pfIECPortASDUAddress: p->IECportASDUaddress = static_cast<std::uint16_t>(v); break;
    case gw_pfCauseOfTransmissionLength: p->SetCauseOfTransmissionLength(static_cast<std::uint8_t>(v)); break;
    case gw_pfUpProtocolSubVersion:
      p->SetupProtocolSubVersion(static_cast<std::uint16_t>(v));
      ClampAddressesToLength(p);
      break;
    case gw_pfFailedQueryCountfordisablingcontr: p->timeoutCount = static_cast<std::uint8_t>(v); break;
    default: break;
  }
  Changed();
  return true;
}

void TDataToGridPorts::SpinClick(std::int32_t ACol, std::int32_t ARow, std::int32_t Value) {
  Port* p = ColPort(ACol);
  // Checks the field as well as the range, so a spin event for another row cannot write into this
  // value.
  if (!p || RowField(ARow) != gw_pfCauseOfTransmissionLength || Value < 1 || Value > 2) return;
  p->SetCauseOfTransmissionLength(static_cast<std::uint8_t>(Value));
  Changed();
}

// Checks and stores the final text of a cell; the result tells the grid whether the text is valid.
// Without a port EditorType gives edNone, the text goes to EditChange, and that refuses it.
bool TDataToGridPorts::CommitText(std::int32_t ACol, std::int32_t ARow, const std::string& Value) {
  const TGridEditorType e = EditorType(ACol, ARow);
  if (e == edComboList || e == edComboEdit) {
    const std::vector<std::string> items = EditorItems(ACol, ARow);
    const auto it = std::find(items.begin(), items.end(), Value);
    const std::int32_t index = it == items.end() ? -1 : static_cast<std::int32_t>(it - items.begin());
    // A plain list accepts nothing but its own items. An editable combo passes -1 on, and
    // ComboChoice then works from the text itself.
    if (index < 0 && e == edComboList) return false;
    ComboChoice(ACol, ARow, index, Value);
    // The result of ComboChoice is ignored on purpose here: it is false when the value stayed the
    // same, and that is still a valid entry.
    return true;
  }
  if (e == edSpinEdit) {
    std::int64_t v = 0;
    if (!ParseInt(Value, v)) return false;
    return EditChange(ACol, ARow, Value);
  }
  return EditChange(ACol, ARow, Value);
}

void TDataToGridPorts::ClickCell(std::int32_t ARow, std::int32_t ACol) {
  TClickedCell* c = ClickedCell();
  // The clicked cell is recorded before the checks, so it is known even for a header or a disabled
  // field. prt is filled in just for a column that has a port.
  c->reset();
  c->col = ACol;
  c->row = ARow;
  Port* p = ColPort(ACol);
  TGWSetupData* d = Doc();
  if (!p || !d) return;
  c->prt = p;
  const TGWPortFields f = RowField(ARow);
  if (!EnabledFields(p).Contains(f)) return;
  // Starts the change test before a dialog opens, so that confChangedTest below can tell whether
  // this click changed the document.
  d->initConfChangedTest();
  const TPortDialogs& dlg = Dialogs();
  bool changed = false;
  if (f == gw_pfTcpIP) {
    const auto& open = p->protocol() == 26 ? dlg.EditSMS : dlg.EditIPSettings;
    if (open) changed = open(*p);
  } else if (f == gw_pfModemChatFile) {
    if (dlg.EditChatFile) changed = dlg.EditChatFile(*p);
  } else if (f == gw_pfLogging) {
    if (dlg.EditPortLogging) changed = dlg.EditPortLogging(*p);
  }
  if (changed) d->confChange(true);
  if (d->confChangedTest()) {
    grid()->Repaint();
    grid()->AutoSizeCol(ACol);
  }
}

void TDataToGridPorts::ShowItem(std::int32_t index) {
  TGWSetupData* d = Doc();
  if (!d || index < 0 || index >= d->PortCount()) return;
  // index counts ports from 0 and column 0 holds captions, hence the +1. The current row is kept,
  // but raised to 1 if the cursor was in the header.
  grid()->SetCurrent(index + 1, std::max(grid()->Row(), 1));
  grid()->ScrollInView(index + 1, 0);
}

void TDataToGridPorts::HookGridEvents() {
  // The base class goes first, so the handlers assigned below replace any it has set for the same
  // events.
  TDataToGridMain::HookGridEvents();
  TGridEvents& e = grid()->events();
  e.OnGetDisplText = [this](std::int32_t col, std::int32_t row, std::string& v) { v = CellText(col, row); };
  // Copies the handler assigned just above, so the order of the two lines matters. The editor then
  // starts with the same text the cell shows. OnRightClickCell further down copies OnClickCell in
  // the same way.
  e.OnGetEditText = e.OnGetDisplText;
  // This event passes on the brush colour alone; the font values that CellColours works out are
  // dropped here. The lambdas in this method hold a bare this, so the object must live as long as
  // the grid can fire these events.
  e.OnGetCellColor = [this](std::int32_t col, std::int32_t row, std::uint32_t& colour, bool&) {
    std::uint32_t font = 0;
    bool fontSet = false;
    CellColours(col, row, colour, font, fontSet);
  };
  e.OnGridHint = [this](std::int32_t row, std::int32_t col, std::string& hint) { hint = CellHint(row, col); };
  e.OnCanEditCell = [this](std::int32_t row, std::int32_t col, bool& can) { can = CanEditCell(row, col); };
  e.OnCellChanging = [this](std::int32_t, std::int32_t, std::int32_t newRow, std::int32_t newCol, bool& allow) {
    allow = CellChanging(newRow, newCol, allow);
  };
  e.OnClickCell = [this](std::int32_t row, std::int32_t col) { ClickCell(row, col); };
  e.OnRightClickCell = e.OnClickCell;
  e.OnGetEditorType = [this](std::int32_t col, std::int32_t row, TGridEditorType& ed) { ed = EditorType(col, row); };
  e.OnGetEditorProp = [this](std::int32_t col, std::int32_t row, std::vector<std::string>& items) {
    items = EditorItems(col, row);
  };
  e.OnComboChange = [this](std::int32_t col, std::int32_t row, std::int32_t index, const std::string& value) {
    ComboChoice(col, row, index, value);
  };
  e.OnEditChange = [this](std::int32_t col, std::int32_t row, const std::string& value) {
    EditChange(col, row, value);
  };
  // Pasted text takes the same path as typed text, so the same limits apply to it.
  e.OnClipboardAfterPasteCell = [this](std::int32_t col, std::int32_t row, std::string& value) {
    EditChange(col, row, value);
  };
  e.OnSpinClick = [this](std::int32_t col, std::int32_t row, std::int32_t value) { SpinClick(col, row, value); };
  e.OnCellValidate = [this](std::int32_t col, std::int32_t row, std::string& value, bool& valid) {
    valid = CommitText(col, row, value);
  };
  e.OnEditCellDone = [this](std::int32_t col, std::int32_t) {
    // The column is checked because the grid may have been rebuilt with fewer columns by the time
    // editing ends.
    if (col >= 0 && col < grid()->ColCount()) grid()->AutoSizeCol(col);
  };
}

}  // namespace gw
