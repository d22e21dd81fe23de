// The ports grid against the recording grid: rows by product, texts that never change a
// port, colours and hints, the editors' lists and the write-back with its follow-ups.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Terminal.h"
#include "setup_data.h"
#include "setup_dataToGridPorts.h"
#include "setup_productConfSettings.h"

namespace gw {
namespace {

struct Doc {
  std::unique_ptr<TGWSetupData> d = std::make_unique<TGWSetupData>();
  explicit Doc(const char* code, std::int32_t ports = 3) {
    d->product()->SetCode(code);
    d->initDefaults();
    d->ResetArrays();
    if (d->PortCount() < ports) d->AddPortsPS(nullptr, -1, ports - d->PortCount());
  }
};

struct Grid {
  TFakeGrid g;
  TDataToGridPorts a{&g};
  explicit Grid(TGWSetupData* doc) {
    a.SetZXTData(doc);
    a.dataToGrid(doc);
  }
  std::int32_t Row(TGWPortFields f) const { return a.FieldRow(f); }
  std::string Text(std::int32_t port, TGWPortFields f) { return g.DisplayText(port + 1, Row(f)); }
  std::vector<std::string> Items(std::int32_t port, TGWPortFields f) { return a.EditorItems(port + 1, Row(f)); }
  bool Choose(std::int32_t port, TGWPortFields f, const std::string& item) {
    const auto items = Items(port, f);
    const auto it = std::find(items.begin(), items.end(), item);
    EXPECT_NE(it, items.end()) << item;
    return a.ComboChoice(port + 1, Row(f), static_cast<std::int32_t>(it - items.begin()), item);
  }
  std::vector<std::string> Captions() {
    std::vector<std::string> r;
    for (std::int32_t row = 1; row < g.RowCount(); ++row) r.push_back(g.DisplayText(0, row));
    return r;
  }
};

TEST(PortsGrid, RowsFollowTheProductFamily) {
  Doc qb5("QB5");
  ASSERT_FALSE(qb5.d->product()->supportsProto(29));
  Grid g(qb5.d.get());
  const std::vector<std::string> want = {"Protocol", "Baud Rate", "Parity", "Stop Bit", "Data Bits",
                                         "Communication Mode", "Polling(v)/Answering(^) Delay [ms]",
                                         "Port Link Address", "IEC Port ASDU Address", "Length of ASDU Address",
                                         "IEC Object Length", "Up Protocol SubVersion", "Query Timeout [ms]",
                                         "Failed Query Count for disabling contr.", "Retry Query/Test Interval [s]",
                                         "Suppress Echo", "Logging", "Comment"};
  EXPECT_EQ(g.Captions(), want);
  EXPECT_EQ(g.g.ColCount(), qb5.d->PortCount() + 1);
  EXPECT_EQ(g.g.DisplayText(1, 0), "Port 1");
  EXPECT_EQ(g.a.FieldName(1), "gw_pfProtocol");

  Doc vu6("VU6");
  Grid v(vu6.d.get());
  const auto caps = v.Captions();
  EXPECT_EQ(caps[9], "Port Link Address/ID/Transp.con. Group");
  EXPECT_EQ(std::count(caps.begin(), caps.end(), "Allow Routing"), 0);
  EXPECT_EQ(std::count(caps.begin(), caps.end(), "Modem Settings"), 1);
  const bool icmp = vu6.d->product()->supportsProto(29);
  EXPECT_EQ(std::count(caps.begin(), caps.end(), "Watchdog"), icmp ? 1 : 0);
  EXPECT_EQ(std::count(caps.begin(), caps.end(), "Replace Event hrs"), icmp ? 0 : 1);

  Doc hlk("HLK-CL-S4-N");
  Grid h(hlk.d.get());
  const auto hc = h.Captions();
  EXPECT_EQ(std::count(hc.begin(), hc.end(), "Modem Settings"), 0);
}

TEST(PortsGrid, ConnectionTypesByPortAndProduct) {
  const TByteSet serial{0, 1};
  using S = TGWPortConnTypeSet;
  const S all = S::All(), tcp = TcpIpConnTypes, noModem = all - gw_pctModemCallout;
  const S serialTcp = tcp | S{gw_pctNoControl};
  struct Case {
    TForm_SetupVer v;
    std::int32_t id;
    S want;
  } cases[] = {
      {svQB5, 1, all},        {svQB5, 0, noModem},    {svQB5, 7, noModem},     {svVU6, 0, S{gw_pctNoControl}},
      {svVU6, 1, all},        {svVU6, 2, serialTcp},  {svVU6, 4, noModem},     {svVU6, 5, serialTcp},
      {svVU6, 12, serialTcp}, {svVU6, 13, tcp},       {svVU6e, 11, serialTcp}, {svVU6e, 12, tcp},
      {svHLG, 1, serialTcp},  {svHLG, 2, tcp},        {svQBM, 0, serialTcp},   {svVUV, 2, S{gw_pctNoControl, gw_pctTcpIPServer}},
      {svVUV, 3, tcp},        {svQB7, 0, tcp},        {svUnknown, 1, tcp},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(PortConnTypeMask(c.id, c.v, serial) == c.want) << int(c.v) << " port " << c.id + 1;
  struct Cap {
    std::uint8_t t;
    std::int32_t id;
    TForm_SetupVer v;
    const char* text;
  } caps[] = {
      {0, 0, svVU6, "RS422/485"}, {1, 0, svVU6, "RS485"},       {0, 4, svVU6, "RS422"},  {1, 4, svVU6, "RS485"},
      {0, 7, svQB5, "RS422"},     {1, 7, svQB5, "RS485"},       {0, 1, svVU6, "No Control"},
      {5, 0, svVU6, "Tcp/Ip Server"}, {9, 1, svVU6, "?(9)"},
  };
  for (const auto& c : caps) EXPECT_EQ(PortConnTypeCaption(c.t, c.id, c.v), c.text) << int(c.t) << "/" << c.id;
}

TEST(PortsGrid, PaintingNeverChangesAPort) {
  Doc doc("VU6");
  Grid g(doc.d.get());
  Port* p = doc.d->GetPrt(0);
  p->SetProtocol(0);
  p->SetupProtocolSubVersion(3);
  p->portLinkaddressLength = 2;
  EXPECT_EQ(g.Text(0, gw_pfUpProtocolSubVersion), "104");
  EXPECT_EQ(p->upProtocolSubVersion(), 3);
  EXPECT_EQ(p->portLinkaddressLength, 2);
  // Stored values outside the caption tables are shown as such.
  p->baudRate = 0;
  p->Parity = 7;
  EXPECT_EQ(g.Text(0, gw_pfBaudRate), "?(0)");
  EXPECT_EQ(g.Text(0, gw_pfParity), "?(7)");
  p->SetProtocol(20);
  p->SetupProtocolSubVersion(9);
  EXPECT_EQ(g.Text(0, gw_pfUpProtocolSubVersion), "101 ub");
  EXPECT_EQ(p->upProtocolSubVersion(), 9);
  // A former GPS port: painted and edited as its reset will leave it, but not reset by a paint.
  Port* q = doc.d->GetPrt(1);
  q->SetProtocol(31);
  q->SetComment("gps");
  doc.d->confSaved();
  std::uint32_t brush = 0, font = 0;
  bool fontSet = false;
  g.a.CellColours(2, g.Row(gw_pfComment), brush, font, fontSet);
  EXPECT_EQ(q->protocol(), 31);
  EXPECT_EQ(q->Comment(), "gps");
  EXPECT_FALSE(doc.d->confChanged());
  g.a.dataToGrid(doc.d.get());  // the rebuild is where it is reset, and says so
  EXPECT_NE(q->protocol(), 31);
  EXPECT_TRUE(doc.d->confChanged());
}

TEST(PortsGrid, ColoursAndHintsOfComments) {
  Doc doc("VU6", 3);
  Grid g(doc.d.get());
  doc.d->GetPrt(0)->SetComment("line");
  doc.d->GetPrt(1)->SetComment("line");
  doc.d->GetPrt(2)->SetComment("a.b");
  doc.d->confChange(true);
  const std::int32_t r = g.Row(gw_pfComment);
  EXPECT_EQ(g.g.CellColour(1, r), TDataToGridPorts::clYellow);
  EXPECT_EQ(g.g.CellColour(2, r), TDataToGridPorts::clYellow);
  EXPECT_EQ(g.g.CellColour(3, r), TDataToGridPorts::clYellow);
  EXPECT_EQ(g.g.Hint(1, r), "Colored: Repeating comment.");
  EXPECT_EQ(g.g.Hint(3, r), "Colored: Dot in the comment.");
  doc.d->GetPrt(1)->SetComment("other");
  doc.d->confChange(true);
  EXPECT_EQ(g.g.CellColour(1, r), TDataToGridPorts::clWhite);

  Doc none("VU6", 0);
  while (none.d->PortCount() > 0) none.d->PortList->Delete(0);
  Grid n(none.d.get());
  EXPECT_EQ(n.g.ColCount(), 2);
  EXPECT_EQ(n.g.CellColour(1, 1), TGridView::clBtnFace);
  EXPECT_FALSE(n.a.CanEditCell(1, 1));
}

TEST(PortsGrid, ProtocolListOffersGprsOnTheFirstPortsAndOneWebServer) {
  Doc doc("VU6", 15);
  Grid g(doc.d.get());
  const std::string gprs(GWProtocolNames[17]), web(GWProtocolNames[14]);
  auto has = [&](std::int32_t port, const std::string& name) {
    const auto items = g.Items(port, gw_pfProtocol);
    return std::find(items.begin(), items.end(), name) != items.end();
  };
  ASSERT_TRUE(doc.d->product()->supportsProto(17));
  EXPECT_TRUE(has(12, gprs));   // port 13
  EXPECT_FALSE(has(13, gprs));  // port 14
  EXPECT_TRUE(has(0, web));
  doc.d->GetPrt(0)->SetComment("");
  EXPECT_TRUE(g.Choose(0, gw_pfProtocol, web));
  EXPECT_EQ(doc.d->GetPrt(0)->protocol(), 14);
  EXPECT_EQ(doc.d->GetPrt(0)->Comment(), "WebServer");
  EXPECT_TRUE(has(0, web));   // its own port keeps it
  EXPECT_FALSE(has(1, web));  // no second web server
  // The list's codes are the protocol numbers, in ascending order.
  g.Items(0, gw_pfProtocol);
  const auto& codes = g.a.EditorCodes();
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
}

TEST(PortsGrid, ChoicesWriteThePortAndTheirFollowUps) {
  Doc doc("VU6", 3);
  Grid g(doc.d.get());
  Port* p = doc.d->GetPrt(1);
  p->SetProtocol(0);
  p->SetupProtocolSubVersion(1);
  doc.d->confSaved();

  // "104": sub-version 4, 1-byte link addresses, 3-byte objects, 2-byte ASDU addresses.
  EXPECT_TRUE(g.Choose(1, gw_pfUpProtocolSubVersion, "104"));
  EXPECT_EQ(p->upProtocolSubVersion(), 4);
  EXPECT_EQ(p->portLinkaddressLength, 1);
  EXPECT_EQ(p->IECobjAddrLength, 3);
  EXPECT_EQ(p->ASDUaddrLen, 2);
  EXPECT_TRUE(doc.d->confChanged());
  EXPECT_EQ(g.Items(1, gw_pfUpProtocolSubVersion), (std::vector<std::string>{"101 ub", "101 b", "104"}));

  // Link-address length back to 1 byte clamps the address.
  Port* q = doc.d->GetPrt(2);
  q->SetProtocol(2);
  q->portLinkaddressLength = 2;
  q->portLinkaddress = 1000;
  EXPECT_TRUE(g.Choose(2, gw_pfPortLinkAddressLength, "1 Byte"));
  EXPECT_EQ(q->portLinkaddressLength, 1);
  EXPECT_EQ(q->portLinkaddress, 255);

  // Terminal: no control and a terminal file with the port's baud rate; another protocol removes it.
  Doc hlk("HLK-CL-S4-N", 2);
  ASSERT_TRUE(hlk.d->product()->supportsProto(27));
  Grid h(hlk.d.get());
  Port* t = hlk.d->GetPrt(0);
  t->baudRate = 10;
  TlinuxConf_TerminalList* terms = hlk.d->LinuxConf().terminals();
  const std::int32_t before = terms->Count();
  EXPECT_TRUE(h.Choose(0, gw_pfProtocol, std::string(GWProtocolNames[27])));
  EXPECT_EQ(t->connectionType(), gw_pctNoControl);
  EXPECT_EQ(terms->Count(), before + 1);
  EXPECT_EQ(terms->Add(1)->baudrate(), 115200);
  EXPECT_TRUE(h.Choose(0, gw_pfProtocol, std::string(GWProtocolNames[2])));
  EXPECT_EQ(terms->Count(), before);
}

TEST(PortsGrid, TypedNumbersAreCheckedAgainstTheirLengths) {
  Doc doc("VU6", 2);
  Grid g(doc.d.get());
  Port* p = doc.d->GetPrt(1);
  p->SetProtocol(2);
  const std::int32_t r = g.Row(gw_pfPortLinkAddress);
  struct Case {
    std::uint8_t length;
    std::vector<std::string> typed;
    std::uint16_t stored;
  } cases[] = {{1, {"3", "30", "300"}, 30}, {2, {"3", "30", "300"}, 300}, {1, {""}, 0}, {2, {"65536"}, 0}};
  for (const auto& c : cases) {
    p->portLinkaddressLength = c.length;
    p->portLinkaddress = 0;
    for (const auto& t : c.typed) g.a.EditChange(2, r, t);
    EXPECT_EQ(p->portLinkaddress, c.stored) << int(c.length) << " " << c.typed.back();
  }
  const std::int32_t fq = g.Row(gw_pfFailedQueryCountfordisablingcontr);
  EXPECT_TRUE(g.a.EditChange(2, fq, ""));
  EXPECT_EQ(p->timeoutCount, 1);
  EXPECT_FALSE(g.a.EditChange(2, fq, "256"));
  EXPECT_FALSE(g.a.EditChange(2, fq, "x"));
  EXPECT_EQ(p->timeoutCount, 1);
  const std::int32_t st = g.Row(gw_pfStatusAddr);
  p->statusAddr = 5;
  EXPECT_FALSE(g.a.EditChange(2, st, "12a"));
  EXPECT_EQ(p->statusAddr, 5);
  EXPECT_TRUE(g.a.EditChange(2, st, "-7"));
  EXPECT_EQ(p->statusAddr, -7);
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

TEST(PortsGridMore, CommunicationModeListsFollowTheMask) {
  Doc doc("VU6", 14);
  Grid g(doc.d.get());
  EXPECT_EQ(g.Items(0, gw_pfCommunicationMode), (std::vector<std::string>{"RS422/485"}));
  EXPECT_EQ(g.Items(4, gw_pfCommunicationMode),
            (std::vector<std::string>{"RS422", "RS485", "Tcp/Ip Legacy", "Tcp/Ip Client", "Tcp/Ip Server"}));
  EXPECT_EQ(g.Items(13, gw_pfCommunicationMode),
            (std::vector<std::string>{"Tcp/Ip Legacy", "Tcp/Ip Client", "Tcp/Ip Server"}));
  EXPECT_EQ(g.a.EditorCodes(), (std::vector<std::int32_t>{3, 4, 5}));
  Port* p = doc.d->GetPrt(13);
  p->SetProtocol(2);
  EXPECT_TRUE(g.Choose(13, gw_pfCommunicationMode, "Tcp/Ip Client"));
  EXPECT_EQ(p->connectionType(), gw_pctTcpIPClient);
  EXPECT_EQ(g.Text(13, gw_pfCommunicationMode), "Tcp/Ip Client");
}

TEST(PortsGridMore, TimeZoneChoices) {
  Doc doc("VU6", 1);
  Grid g(doc.d.get());
  Port* p = doc.d->GetPrt(0);
  p->SetProtocol(2);
  const std::int32_t r = g.Row(gw_pfTimezone);
  ASSERT_GT(r, 0);
  struct Case {
    std::string text;
    std::string stored;
    bool ok;
  } cases[] = {{"LOCALTIME", "localtime", true}, {"EET-2EEST,M3.5.0/3,M10.5.0/4", "EET-2EEST,M3.5.0/3,M10.5.0/4", true},
               {"not a zone!", "not a zone!", false}};
  for (const auto& c : cases) {
    p->TimezoneName = "x";
    g.a.ComboChoice(1, r, -1, c.text);
    EXPECT_EQ(p->TimezoneName, c.stored) << c.text;
    EXPECT_EQ(p->TZ_OK, c.ok) << c.text;
  }
  const auto items = g.Items(0, gw_pfTimezone);
  EXPECT_EQ(items.front(), "localtime");
  EXPECT_EQ(items[std::size_t(g.a.EditorSelected())], p->TimezoneName);  // its own value added and chosen
}

TEST(PortsGridMore, ClicksOpenTheDialogOfTheCellAndAProtocolChangeTellsTheWindow) {
  Doc doc("VU6", 2);
  Grid g(doc.d.get());
  std::vector<std::string> opened;
  auto& dlg = TDataToGridPorts::Dialogs();
  dlg.EditIPSettings = [&](Port&) { opened.push_back("ip"); return true; };
  dlg.EditSMS = [&](Port&) { opened.push_back("sms"); return false; };
  dlg.EditPortLogging = [&](Port&) { opened.push_back("log"); return false; };
  Port* p = doc.d->GetPrt(1);
  p->SetProtocol(2);
  p->SetconnectionType(gw_pctTcpIPServer);
  doc.d->confSaved();
  g.g.RightClick(g.Row(gw_pfTcpIP), 2);
  EXPECT_EQ(g.a.ClickedCell()->prt, p);
  EXPECT_TRUE(doc.d->confChanged());
  g.g.Click(g.Row(gw_pfLogging), 2);
  p->SetProtocol(26);
  doc.d->confSaved();
  g.g.Click(g.Row(gw_pfTcpIP), 2);
  EXPECT_FALSE(doc.d->confChanged());
  g.g.Click(0, 2);  // the header row opens nothing
  EXPECT_EQ(opened, (std::vector<std::string>{"ip", "log", "sms"}));
  dlg = {};

  int www = 0;
  g.a.SetOnUpdtateWWW([&](TDataToGridMain*) { ++www; });
  p->SetProtocol(2);
  p->SetComment("mine");
  EXPECT_TRUE(g.Choose(1, gw_pfProtocol, std::string(GWProtocolNames[0])));
  EXPECT_EQ(www, 1);
  EXPECT_EQ(p->Comment(), "mine");  // a typed comment stays
  EXPECT_NE(p->tcp_ip().GetPort(), 0);
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

TEST(PortsGridMore, ATerminalPortsCellAddsNoTerminalFileWhenPainted) {
  Doc doc("HLK-CL-S4-N", 1);
  Grid g(doc.d.get());
  Port* p = doc.d->GetPrt(0);
  p->SetProtocol(27);  // as loaded, without its terminal file
  TlinuxConf_TerminalList* terms = doc.d->LinuxConf().terminals();
  const std::int32_t before = terms->Count();
  EXPECT_EQ(g.Text(0, gw_pfCommunicationMode), "");
  EXPECT_EQ(terms->Count(), before);
  EXPECT_TRUE(g.Choose(0, gw_pfCommunicationMode, "xterm"));
  EXPECT_EQ(terms->Count(), before + 1);
  EXPECT_EQ(g.Text(0, gw_pfCommunicationMode), "xterm");
}

}  // namespace
}  // namespace gw
