// Each port's element: child order per connection type, serial values, transparent
// buffers, the modem and identification elements, and the primary/secondary pair.
#include "xml_fixture.h"
#include "setup_KalvexXMLLeftOut.h"
#include "setup_KalvexXMLUtils.h"
#include "setup_data_pseudo.h"

namespace gw::test {
namespace {

// Takes a zero-based index, while the XML names ports from 1: index 0 finds name="1". Only "Port"
// children of direct "Channel" children are compared, so a "TxPort" with the same name is passed
// over. With no match it returns an empty node, whose texts read as empty strings, so a caller's
// comparison fails without a crash.
pugi::xml_node PortOf(pugi::xml_node gw, std::int32_t index) {
  for (pugi::xml_node ch : gw.children("Channel"))
    for (pugi::xml_node p : ch.children("Port"))
      if (std::string(p.attribute("name").value()) == std::to_string(index + 1)) return p;
  return {};
}

// For gw_pctTcpIP the protocol decides the class (0 server, 1 client) and the address or mask
// comes before the port number. The two other TCP/IP types fix the class themselves and put the
// port number first. That order matters: ReadPortConnection tells the types apart by it, so a
// change here must be matched in the reader.
TEST(XmlPorts, ChildOrderPerConnectionType) {
  struct Case {
    std::uint8_t connection;
    std::uint8_t protocol;
    const char* attrs;
    const char* children;
  };
  const Case cases[] = {
      {gw_pctTcpIP, 0, "name=1 logger=a_b class=TcpIpServer", "Name,ClientIpMask,PortNumber,Interface"},
      {gw_pctTcpIP, 1, "name=1 logger=a_b class=TcpIpClient", "Name,IpAddress,PortNumber,Interface"},
      {gw_pctTcpIPClient, 0, "name=1 logger=a_b class=TcpIpClient", "Name,PortNumber,IpAddress,Interface"},
      {gw_pctTcpIPServer, 1, "name=1 logger=a_b class=TcpIpServer", "Name,PortNumber,ClientIpMask,Interface"},
      {gw_pctNoControl, 1, "name=1 logger=a_b class=SerialPort", "Name,BaudRate,DataBits,StopBits,Parity,FlowControl,Echo"},
      {gw_pctRTS_CTS_Control, 1, "name=1 logger=a_b class=SerialPort",
       "Name,BaudRate,DataBits,StopBits,Parity,FlowControl,Echo"},
      {gw_pctModemCallout, 1, "name=1 logger=a_b class=SerialPort", "Name,BaudRate,DataBits,StopBits,Parity,FlowControl,Echo"},
      {gw_pctNoControl, 9, "name=1 logger=a_b class=SerialPort",
       "Name,BaudRate,DataBits,StopBits,Parity,FlowControl,Echo,DataMask"},
      {gw_pctTcpIPClient, 8, "name=1 logger=a_b class=TcpIpClient", "Name,PortNumber,IpAddress,Interface,DataMask"},
  };
  for (const Case& c : cases) {
    XmlConf t("QB5", 1);
    Port& p = t.P(0);
    // The dot is there to be replaced: the "logger" attribute must come out as a_b.
    p.SetComment("a.b");
    p.SetconnectionType(c.connection);
    p.Protocol = c.protocol;
    // The two address texts differ on purpose. SetIPOrName must feed "IpAddress" and SetIPText
    // "ClientIpMask", so a mix-up of the two shows as a wrong value.
    p.tcp_ipRef().SetIPOrName("plc.example");
    p.tcp_ipRef().SetIPText("10.2.0.0");
    p.tcp_ipRef().SetPort(2404);
    const pugi::xml_node e = PortOf(t.Build(), 0);
    const std::string label = std::to_string(c.connection) + "/" + std::to_string(c.protocol);
    EXPECT_EQ(Attrs(e), c.attrs) << label;
    EXPECT_EQ(ChildNames(e), c.children) << label;
    // Which elements exist is already settled by the ChildNames comparison, so the value checks
    // from here on only run for elements that the row has.
    if (e.child("IpAddress")) {
      EXPECT_STREQ(e.child_value("IpAddress"), "plc.example") << label;
    }
    if (e.child("ClientIpMask")) {
      EXPECT_STREQ(e.child_value("ClientIpMask"), "10.2.0.0") << label;
    }
    if (e.child("PortNumber")) {
      EXPECT_STREQ(e.child_value("PortNumber"), "2404") << label;
    }
    if (e.child("FlowControl")) {
      EXPECT_STREQ(e.child_value("FlowControl"), "none") << label;
    }
    // No row sets a mask, so 127 is what an untouched port writes. In this table the element
    // appears just for protocols 8 and 9.
    if (e.child("DataMask")) {
      EXPECT_STREQ(e.child_value("DataMask"), "127") << label;
    }
  }
}

// The port holds small indexes, not the settings themselves: baud 6 stands for 19200 and 14 for
// 921600, data 1 for 7 bits, stop 1 for 2 bits, parity 1 for odd and 2 for even. For echo only 1
// gives "true"; both 0 and 2 give "false".
TEST(XmlPorts, SerialValues) {
  struct Case {
    std::uint8_t baud, data, stop, parity, echo;
    const char* values;  // baud/data/stop/parity/echo
  };
  const Case cases[] = {
      {6, 1, 1, 1, 1, "19200/7/2/odd/true"},  {0, 0, 0, 0, 0, "300/8/1/none/false"},
      {14, 0, 0, 2, 2, "921600/8/1/even/false"}, {9, 0, 0, 0, 0, "115200/8/1/none/false"},
      // Bytes outside the tables have no text: each field's default stands in their place.
      {15, 2, 3, 3, 0, "19200/8/1/none/false"},
  };
  for (const Case& c : cases) {
    XmlConf t("QB5", 1);
    Port& p = t.P(0);
    p.Protocol = 1;
    p.SetconnectionType(gw_pctNoControl);
    p.baudRate = c.baud;
    p.dataBits = c.data;
    p.stopBits = c.stop;
    p.Parity = c.parity;
    p.supressEcho = c.echo;
    const pugi::xml_node e = PortOf(t.Build(), 0);
    // Joining the five texts lets one comparison show the whole line setting on failure. Echo is
    // read from its "suppress" attribute because the element carries its value there and not as
    // text.
    EXPECT_EQ(std::string(e.child_value("BaudRate")) + "/" + e.child_value("DataBits") + "/" + e.child_value("StopBits") + "/" +
                  e.child_value("Parity") + "/" + e.child("Echo").attribute("suppress").value(),
              c.values);
  }
}

// A serial byte outside its table is written as the field's default: the save names the port,
// the byte and what the XML holds, one line each.
TEST(XmlPorts, SerialBytesOutsideTheirTablesAreNamed) {
  XmlConf t("QB5", 2);
  // Both ports get the same serial setup, but only the second receives bad bytes below. The first
  // must therefore add no line to the warnings.
  for (std::int32_t i : {0, 1}) {
    t.P(i).Protocol = 1;
    t.P(i).SetconnectionType(gw_pctNoControl);
  }
  t.P(1).baudRate = 15;
  t.P(1).Parity = 7;
  // 1 is a valid stop-bits index, so this changed byte must not be reported; only the baud rate
  // and the parity are.
  t.P(1).stopBits = 1;
  std::string said;
  for (const std::string& w : XMLLeftOutWarnings(*t.doc)) said += w + "\n";
  EXPECT_EQ(said,
            "port 2: the baud-rate byte 15 names no setting: the XML holds 19200 (\"BaudRate\")\n"
            "port 2: the parity byte 7 names no setting: the XML holds none (\"Parity\")\n");
  // A TCP/IP port writes no serial settings and is not named for them.
  t.P(1).SetconnectionType(gw_pctTcpIPClient);
  // The bytes 15 and 7 are still stored in the port; only its connection type has changed. The
  // warnings must follow what would be written, not what the port happens to hold.
  EXPECT_TRUE(XMLLeftOutWarnings(*t.doc).empty());
}

// Ports 0 and 2 share link address 5 and form a pair, although port 1 lies between them. The first
// declares both buffers; the second declares none and names them in swapped order, so one port's
// "in" is the other's "out" and no id is declared twice. Port 1 is alone on address 9 and uses a
// single buffer for both directions.
TEST(XmlPorts, TransparentConnectionBuffers) {
  XmlConf t("QB5", 3);
  for (std::int32_t i : {0, 2}) {
    t.P(i).Protocol = 18;
    t.P(i).portLinkaddress = 5;
  }
  t.P(1).Protocol = 18;
  t.P(1).portLinkaddress = 9;
  const pugi::xml_node gw = t.Build();
  // Flattens the buffer elements into one string in document order and ignores the other children,
  // so a single comparison covers ids, direction and order. Every entry ends in a space, hence the
  // trailing space in the expected texts.
  auto buffers = [](pugi::xml_node p) {
    std::string s;
    for (pugi::xml_node c : p.children()) {
      if (std::string(c.name()) == "Buffer") s += "B:" + std::string(c.attribute("id").value()) + " ";
      if (std::string(c.name()) == "IoBuffer")
        s += "IO:" + std::string(c.attribute("in").value()) + ">" + c.attribute("out").value() + " ";
    }
    return s;
  };
  EXPECT_EQ(buffers(PortOf(gw, 0)), "B:portBufferIn5 B:portBufferOut5 IO:portBufferIn5>portBufferOut5 ");
  EXPECT_EQ(buffers(PortOf(gw, 2)), "IO:portBufferOut5>portBufferIn5 ");
  EXPECT_EQ(buffers(PortOf(gw, 1)), "B:portBuffer9 IO:portBuffer9>portBuffer9 ");
}

// The channel is zero-based, and all rows set the same DTR flag and period. "UseDtrAsPower"
// nevertheless appears only for channel 1 and not for channel 3 of the QB5, and the QBM-C1-D-M1
// gets no "ChatFile" even though its chat text is set. The device code and the channel thus decide
// which elements exist.
TEST(XmlPorts, ModemElements) {
  struct Case {
    const char* code;
    std::int32_t channel;
    const char* chat;
    const char* children;
  };
  const Case cases[] = {
      {"QB5", 1, "ABORT BUSY\r\n'' AT", "Name,BaudRate,DataBits,StopBits,Parity,FlowControl,Echo,UseDtrAsPower,ConnectionCheckPeriod,ChatFile"},
      {"QB5", 3, "", "Name,BaudRate,DataBits,StopBits,Parity,FlowControl,Echo,ConnectionCheckPeriod,ChatFile"},
      {"QBM-C1-D-M1", 1, "AT", "Name,BaudRate,DataBits,StopBits,Parity,FlowControl,Echo,UseDtrAsPower,ConnectionCheckPeriod"},
  };
  for (const Case& c : cases) {
    XmlConf t(c.code, 4);
    Port& p = t.P(c.channel);
    p.Protocol = 17;
    p.SetconnectionType(gw_pctModemCallout);
    p.UseDtrAsPower = true;
    p.ConnectionCheckPeriod = 35;
    p.SetchatFileText(c.chat);
    const pugi::xml_node e = PortOf(t.Build(), c.channel);
    EXPECT_EQ(ChildNames(e), c.children) << c.code << " " << c.channel;
    EXPECT_EQ(Attrs(e.child("ConnectionCheckPeriod")), "unit=second");
    EXPECT_STREQ(e.child_value("ConnectionCheckPeriod"), "35");
    if (e.child("UseDtrAsPower")) {
      EXPECT_STREQ(e.child_value("UseDtrAsPower"), "true");
    }
    if (e.child("ChatFile")) {
      const pugi::xml_node cd = e.child("ChatFile").first_child();
      // Chat text is held in a CDATA section, which keeps its line break and quotes as they are.
      // An empty text leaves "ChatFile" in place without any child, so first_child() is an empty
      // node.
      if (*c.chat) {
        ASSERT_EQ(cd.type(), pugi::node_cdata);
        EXPECT_STREQ(cd.value(), c.chat);
      } else {
        EXPECT_FALSE(cd);
      }
    }
  }
}

// The element is left out only when the number is 0 and the flag is off; either one alone is
// enough to write it. The number is padded to six digits, so 42 becomes 000042 between the CONNECT
// line and the closing line break.
TEST(XmlPorts, IdentificationKeepsItsLineBreaks) {
  struct Case {
    std::int32_t number;
    bool inUse;
    const char* attrs;  // empty: no element
  };
  const Case cases[] = {{42, true, "inUse=true"}, {42, false, "inUse=false"}, {0, true, "inUse=true"}, {0, false, ""}};
  for (const Case& c : cases) {
    XmlConf t("QB5", 1);
    t.P(0).Protocol = 17;
    t.P(0).GprsDeviceIdentification = c.number;
    t.P(0).useGprsDeviceIdentification = c.inUse;
    const pugi::xml_node g = PortOf(t.Build(), 0).child("GprsDeviceIdentification");
    EXPECT_EQ(Attrs(g), c.attrs);
    // The last row has no element: Attrs gave the expected empty text, and there is no section to
    // look at.
    if (!g) continue;
    EXPECT_EQ(g.first_child().type(), pugi::node_cdata);
    EXPECT_EQ(std::string(g.first_child().value()),
              "\r\nCONNECT\r\n" + std::string(c.number == 42 ? "000042" : "000000") + "\r\n");
  }
  // Through an indented file and a parse, the section keeps its leading line break.
  XmlConf t("QB5", 1);
  t.P(0).Protocol = 17;
  t.P(0).GprsDeviceIdentification = 42;
  t.P(0).useGprsDeviceIdentification = true;
  TKalvexXMLFileFormat f;
  f.SetGWSetup(t.doc.get());
  const std::string path = FreshDir("ident") + "ident.xml";
  ASSERT_TRUE(f.FileSaveF(path, true));
  const std::string bytes = FileBytes(path);
  // The raw bytes are searched because indentation must not slip in between the tag and its
  // section. White space there would come ahead of the CDATA node or change the content.
  EXPECT_NE(bytes.find("<GprsDeviceIdentification inUse=\"true\"><![CDATA[\r\nCONNECT\r\n000042\r\n]]></GprsDeviceIdentification>\r\n"),
            std::string::npos)
      << bytes;
  EXPECT_TRUE(XmllintAccepts(path));
  f.FileLoad(path);
  const pugi::xml_node back = PortOf(static_cast<TKalvexXMLConf_DXML&>(f.parser()).mXML().child("Device"), 0);
  // XML parsing, as pugixml does it by default, turns CR LF into a bare LF. The text read back
  // must have CR LF all the same, including the leading pair.
  EXPECT_EQ(GetCDATAText(back.child("GprsDeviceIdentification"), "x"), "\r\nCONNECT\r\n000042\r\n");
}

// With the configuration and the port both in psm_pri, the channel holds "TxPort" and "RxPort"
// next to the plain "Port". "TxPort" stays a TcpIpClient even on a serial line, where it lists the
// serial settings before the partner's port number and address.
TEST(XmlPorts, PrimarySecondaryPair) {
  struct Case {
    std::uint8_t connection;
    const char* tx;
    const char* rx;
  };
  const Case cases[] = {
      {gw_pctTcpIP, "Name,PortNumber,Interface,IpAddress,Buffer,Buffer,IoBuffer", "Name,ClientIpMask,PortNumber,Interface,IoBuffer"},
      {gw_pctNoControl, "Name,BaudRate,DataBits,StopBits,Parity,FlowControl,Echo,PortNumber,IpAddress,Buffer,Buffer,IoBuffer",
       "Name,BaudRate,DataBits,StopBits,Parity,FlowControl,Echo,IoBuffer"},
  };
  for (const Case& c : cases) {
    XmlConf t("QB5", 1);
    t.doc->prisec.mode = psm_pri;
    // Differs from the port's own 10001, so the "PortNumber" check proves that the port's value is
    // written and not this one.
    t.doc->prisec.wsport = 10000;
    Port& p = t.P(0);
    p.Protocol = 0;
    p.SetComment("main");
    p.SetconnectionType(c.connection);
    p.prisec.mode = psm_pri;
    p.prisec.wsport = 10001;
    p.prisec.SetWsip("10.9.9.9");
    p.prisec.id = 7;
    const pugi::xml_node ch = t.Build().child("Channel");
    EXPECT_EQ(ChildNames(ch), "InitializationTimeout,PriorityChannel,Port,TxPort,RxPort,Device");
    const pugi::xml_node tx = ch.child("TxPort");
    const pugi::xml_node rx = ch.child("RxPort");
    EXPECT_EQ(Attrs(tx), "name=1 priSecId=7 logger=main_TX class=TcpIpClient");
    EXPECT_EQ(ChildNames(tx), c.tx);
    EXPECT_STREQ(tx.child_value("PortNumber"), "10001");
    EXPECT_STREQ(tx.child_value("IpAddress"), "10.9.9.9");
    const std::vector<pugi::xml_node> bufs = Children(tx, "Buffer");
    ASSERT_EQ(bufs.size(), 2u);
    EXPECT_EQ(Attrs(bufs[0]) + " " + Attrs(bufs[1]), "id=PriSecBufferIn1 id=PriSecBufferOut1");
    EXPECT_EQ(Attrs(tx.child("IoBuffer")), "in=PriSecBufferIn1 out=PriSecBufferOut1");
    // The first 30 characters end right after "main_". The class follows them and differs between
    // the rows, so only this common start is compared.
    EXPECT_EQ(Attrs(rx).substr(0, 30), "name=1 priSecId=7 logger=main_");
    EXPECT_STREQ(rx.attribute("logger").value(), "main_RX");
    EXPECT_EQ(ChildNames(rx), c.rx);
    // "RxPort" names the buffers declared in "TxPort" in reverse, so the two elements are joined
    // crosswise.
    EXPECT_EQ(Attrs(rx.child("IoBuffer")), "in=PriSecBufferOut1 out=PriSecBufferIn1");
  }
}

// The pair needs equal modes that are not off, and protocol 2 gets none even then. The id has a
// looser rule: pri with sec, or protocol 2, still keeps "priSecId" on the plain "Port", and it
// goes when the configuration's own mode is off.
TEST(XmlPorts, PrimarySecondaryOnlyWhenBothAgree) {
  struct Case {
    TPriSecMode own, port;
    std::uint8_t protocol;
    bool pair;
    bool idAttr;
  };
  const Case cases[] = {
      {psm_pri, psm_pri, 0, true, true}, {psm_pri, psm_sec, 0, false, true}, {psm_off, psm_pri, 0, false, false},
      {psm_pri, psm_pri, 2, false, true}, {psm_sec, psm_sec, 0, true, true},
  };
  for (const Case& c : cases) {
    XmlConf t("QB5", 1);
    t.doc->prisec.mode = c.own;
    t.P(0).Protocol = c.protocol;
    t.P(0).prisec.mode = c.port;
    t.P(0).prisec.wsport = 10001;
    t.P(0).prisec.id = 4;
    const pugi::xml_node ch = t.Build().child("Channel");
    EXPECT_EQ(static_cast<bool>(ch.child("TxPort")), c.pair) << c.own << c.port << int(c.protocol);
    EXPECT_EQ(static_cast<bool>(ch.child("RxPort")), c.pair);
    EXPECT_EQ(static_cast<bool>(ch.child("Port").attribute("priSecId")), c.idAttr) << c.own << c.port;
  }
}

TEST(XmlPorts, PseudoPortNames) {
  XmlConf t("QBM-C1-D-M1", 1);
  t.P(0).Protocol = 1;
  const pugi::xml_node gw = t.Build();
  // Every "Name" is the port number but for the pseudo ports a save adds: the built-in
  // I/O's is named by its own number.
  std::string names;
  for (pugi::xml_node ch : gw.children("Channel"))
    for (pugi::xml_node p : ch.children("Port")) names += std::string(p.attribute("name").value()) + ":" + p.child_value("Name") + " ";
  ASSERT_TRUE(t.doc->qbmio0);
  EXPECT_EQ(names, "1:1 2:" + std::to_string(t.doc->qbmio0->portNr()) + " ");
  // Without this the string comparison would prove little: if portNr() were 2, a "Name" that
  // merely repeated the running number would pass as well.
  EXPECT_NE(t.doc->qbmio0->portNr(), 2);
}

}  // namespace
}  // namespace gw::test
