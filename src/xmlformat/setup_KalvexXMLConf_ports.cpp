// The "Port" element of each port of a channel, and the "TxPort"/"RxPort" pair of a port
// in primary/secondary redundancy.
#include <array>

#include "setup_KalvexXMLConf_DXML.h"
#include "setup_KalvexXMLLeftOut.h"
#include "setup_KalvexXMLUtils.h"
#include "setup_data.h"
#include "setup_data_port.h"
#include "setup_data_pseudo.h"
#include "setup_productConfSettings.h"

namespace gw {

namespace {

constexpr std::array<const char*, 15> kBaudRates{"300",   "600",    "1200",   "2400",   "4800",
                                                 "9600",  "19200",  "38400",  "57600",  "115200",
                                                 "230400", "460800", "500000", "576000", "921600"};
constexpr std::array<const char*, 2> kDataBits{"8", "7"};
constexpr std::array<const char*, 2> kStopBits{"1", "2"};
constexpr std::array<const char*, 3> kParities{"none", "odd", "even"};

// The stored byte indexes the table (6 is 19200 baud, the default); a byte outside it has
// no text: the field's default is written in its place, and the save says so.
template <std::size_t N>
TXMLSerialText TableText(const std::array<const char*, N>& table, const char* element, const char* what,
                         std::int32_t index, std::size_t def) {
  const bool in = index >= 0 && static_cast<std::size_t>(index) < N;
  return {element, what, in ? table[static_cast<std::size_t>(index)] : table[def], in, index};
}

bool IsPseudo(const std::unique_ptr<TQBMGPRSData>& h, const Port* p) {
  return h && (h->prt() == p || h->prtTmp() == p);
}
bool IsPseudo(const std::unique_ptr<TQBMioData>& h, const Port* p) {
  return h && (h->prt() == p || h->prtTmp() == p);
}

void SetChildText(pugi::xml_node parent, const char* name, const std::string& text) {
  pugi::xml_node c = parent.child(name);
  if (!c) c = AddElem(parent, name);
  SetElemText(c, text);
}

pugi::xml_node AddBuffer(pugi::xml_node parent, const std::string& id) {
  pugi::xml_node b = AddElem(parent, "Buffer");
  SetAttr(b, "id", id);
  return b;
}

pugi::xml_node AddIoBuffer(pugi::xml_node parent, const std::string& in, const std::string& out) {
  pugi::xml_node b = AddElem(parent, "IoBuffer");
  SetAttr(b, "in", in);
  SetAttr(b, "out", out);
  return b;
}

}  // namespace

std::array<TXMLSerialText, 4> XMLSerialTexts(const Port& p) {
  return {TableText(kBaudRates, "BaudRate", "baud-rate", p.baudRate, 6),
          TableText(kDataBits, "DataBits", "data-bits", p.dataBits, 0),
          TableText(kStopBits, "StopBits", "stop-bits", p.stopBits, 0),
          TableText(kParities, "Parity", "parity", p.Parity, 0)};
}

void TKalvexXMLConf_DXML::AddPort(pugi::xml_node elem, const Port* prt) {
  TGWSetupData& conf = Conf();
  std::int32_t chan = PortChannelIndex(prt);
  if (IsVirtualPortMember(prt)) {
    chan = prt->id();
    pugi::xml_node p = AddElem(elem, "p");
    SetAttr(p, "n", "hw-type");
    SetAttr(p, "v", "Virtual");
  }
  const std::int32_t nr = prt->id() + 1;
  SetAttr(elem, "name", std::int64_t{nr});
  std::int32_t nameNr = nr;
  if (IsPseudo(conf.gprs, prt)) nameNr = conf.gprs->portNr();
  else if (IsPseudo(conf.qbmio0, prt)) nameNr = conf.qbmio0->portNr();
  AddTextElem(elem, "Name", std::to_string(nameNr));
  if (conf.prisec.IsActive() && prt->prisec.id != 0) SetAttr(elem, "priSecId", std::int64_t{prt->prisec.id});
  SetAttr(elem, "logger", LoggerName(prt->Comment()));

  const TCPIP& ip = prt->tcp_ip();
  const auto iface = [&] {
    return conf.product()->bsetupGroup_newLinuxConf() ? prt->ifname : "eth0" + GetethID(prt);
  };
  switch (prt->connectionType()) {
    case gw_pctTcpIP:
      if (prt->Protocol % 2 == 1) {
        SetAttr(elem, "class", "TcpIpClient");
        AddTextElem(elem, "IpAddress", ip.IPorName());
      } else {
        SetAttr(elem, "class", "TcpIpServer");
        AddTextElem(elem, "ClientIpMask", ip.GetIPText());
      }
      AddTextElem(elem, "PortNumber", std::to_string(ip.GetPort()));
      AddTextElem(elem, "Interface", iface());
      break;
    case gw_pctTcpIPClient:
      SetAttr(elem, "class", "TcpIpClient");
      AddTextElem(elem, "PortNumber", std::to_string(ip.GetPort()));
      AddTextElem(elem, "IpAddress", ip.IPorName());
      AddTextElem(elem, "Interface", iface());
      break;
    case gw_pctTcpIPServer:
      SetAttr(elem, "class", "TcpIpServer");
      AddTextElem(elem, "PortNumber", std::to_string(ip.GetPort()));
      AddTextElem(elem, "ClientIpMask", ip.GetIPText());
      AddTextElem(elem, "Interface", iface());
      break;
    default: {
      SetAttr(elem, "class", "SerialPort");
      for (const TXMLSerialText& t : XMLSerialTexts(*prt)) AddTextElem(elem, t.element, t.text);
      AddTextElem(elem, "FlowControl", "none");
      SetAttr(AddElem(elem, "Echo"), "suppress", BoolText(prt->supressEcho == 1));
      break;
    }
  }

  if (prt->Protocol == 18 && prt->inTransparentGroup() < 0) {
    const std::string L = std::to_string(prt->portLinkaddress);
    // The first port of the pair defines the buffers and the others cross them, also when
    // a mirror group puts a pair port into a channel of its own: the buffer ids are unique
    // in the document only so.
    std::int32_t n = 0;
    bool first = true;
    for (const Port* q : *conf.PortList)
      if (q->Protocol == 18 && q->portLinkaddress == prt->portLinkaddress) {
        ++n;
        if (q->id() < prt->id()) first = false;
      }
    if (first && n == 1) {
      AddBuffer(elem, "portBuffer" + L);
      AddIoBuffer(elem, "portBuffer" + L, "portBuffer" + L);
    } else if (first) {
      AddBuffer(elem, "portBufferIn" + L);
      AddBuffer(elem, "portBufferOut" + L);
      AddIoBuffer(elem, "portBufferIn" + L, "portBufferOut" + L);
    } else {
      AddIoBuffer(elem, "portBufferOut" + L, "portBufferIn" + L);
    }
  }

  if (prt->Protocol == 17) {
    if (chan == 1) AddBool(elem, "UseDtrAsPower", prt->UseDtrAsPower);
    AddTimedTags(elem, "ConnectionCheckPeriod", "second", prt->ConnectionCheckPeriod);
    const TForm_SetupVer kind = conf.gwVersion2();
    if (kind != svQBMC && kind != svQBM && kind != svVUV && kind != svHLG)
      AddCDATA(AddElem(elem, "ChatFile"), prt->chatFileText());
  }
  if (prt->Protocol == 8 || prt->Protocol == 9) AddTextElem(elem, "DataMask", "127");
  if (prt->GprsDeviceIdentification != 0 || prt->useGprsDeviceIdentification) {
    pugi::xml_node g = AddElem(elem, "GprsDeviceIdentification");
    SetAttr(g, "inUse", BoolText(prt->useGprsDeviceIdentification));
    AddCDATA(g, "\r\nCONNECT\r\n" + prt->GprsDeviceIdentificationStr() + "\r\n");
  }
}

void TKalvexXMLConf_DXML::AddPort_PriSec(pugi::xml_node channel, const Port* prt) {
  if (!isPriSecPort(prt)) return;
  const std::string nr = std::to_string(prt->id() + 1);
  const std::string in = "PriSecBufferIn" + nr;
  const std::string out = "PriSecBufferOut" + nr;

  pugi::xml_node tx = AddElem(channel, "TxPort");
  AddPort(tx, prt);
  SetAttr(tx, "logger", std::string(tx.attribute("logger").value()) + "_TX");
  SetAttr(tx, "class", "TcpIpClient");
  SetChildText(tx, "PortNumber", std::to_string(prt->prisec.wsport));
  SetChildText(tx, "IpAddress", prt->prisec.wsip);
  if (pugi::xml_node m = tx.child("ClientIpMask")) tx.remove_child(m);
  AddBuffer(tx, in);
  AddBuffer(tx, out);
  AddIoBuffer(tx, in, out);

  pugi::xml_node rx = AddElem(channel, "RxPort");
  AddPort(rx, prt);
  SetAttr(rx, "logger", std::string(rx.attribute("logger").value()) + "_RX");
  AddIoBuffer(rx, out, in);
}

}  // namespace gw
