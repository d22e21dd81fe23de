/*
 * Checks how a port's stored settings turn into the values it reports. Where protocol, connection
 * type and sub-version decide the answer, a lone port and a table of cases are enough. Answers
 * that depend on devices, on other ports' comments or on the Linux files are checked on ports
 * inside a document, which holds those other objects. Each test builds its own ports and
 * documents, so no state passes from one to the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "doc_fixture.h"
#include "setup_LinuxConf.h"
#include "setup_data_port.h"

namespace gw {
namespace {

using test::TestDoc;
using S = TGWPortFieldsSet;

// A group number of -1 means that the port is in no such group. Sub-version 1 and interface eth0
// matter further down, where tests rely on them without setting them.
TEST(Port, Defaults) {
  Port p;
  EXPECT_EQ(p.protocol(), 0);
  EXPECT_EQ(p.upProtocolSubVersion(), 1);
  EXPECT_EQ(p.portLinkaddressLength, 1);
  EXPECT_EQ(p.baudRate, 6);
  EXPECT_EQ(p.webPort, 80);
  EXPECT_EQ(p.httpWebSocketPort, 90);
  EXPECT_EQ(p.TimezoneName, "localtime");
  EXPECT_EQ(p.ifname, "eth0");
  EXPECT_EQ(p.CauseOfTransmissionLength(), 1);
  EXPECT_EQ(p.inMirrorGroup(), -1);
  EXPECT_EQ(p.inTranslationGroup(), -1);
  EXPECT_EQ(p.inTransparentGroup(), -1);
  EXPECT_EQ(p.prisec.mode, psm_sec);
  EXPECT_EQ(p.prisec.wsport, 0);
  EXPECT_EQ(p.tcp_ip().IPorName(), "0.0.0.0");
  EXPECT_EQ(p.SMSData.MaxSMSCount, 50);
}

TEST(Port, SubVersionSetterAndBinForm) {
  for (std::uint16_t v : {0, 1, 2, 3, 4}) {
    Port p;
    // The length is set first because the sub-version setter may change it: 0 and 1 leave the 2
    // alone, while 2, 3 and 4 force it to 1.
    p.portLinkaddressLength = 2;
    p.SetupProtocolSubVersion(v);
    EXPECT_EQ(p.portLinkaddressLength, v <= 1 ? 2 : 1) << v;
  }
  Port p;
  p.SetupProtocolSubVersion(4);
  EXPECT_EQ(p.upProtocolSubversionBin(), 3);
  p.SetupProtocolSubVersion(0);
  // The binary form is the sub-version less one in 16 unsigned bits, so 4 gives 3 and 0 wraps
  // round to 65535. The setter adds the one again.
  EXPECT_EQ(p.upProtocolSubversionBin(), 65535);
  p.SetupProtocolSubversionBin(3);
  EXPECT_EQ(p.upProtocolSubVersion(), 4);
}

// A stored length of 2 is not always what the port reports: protocol 0 at sub-version 2, and
// protocol 3, read 1 whatever was set.
TEST(Port, CauseOfTransmissionLengthTable) {
  struct Case {
    std::uint8_t protocol;
    std::uint16_t subVer;
    std::uint8_t reads;
  };
  for (const Case& c : {Case{0, 2, 1}, Case{0, 1, 2}, Case{0, 0, 2}, Case{1, 1, 2}, Case{3, 1, 1}}) {
    Port p;
    p.Protocol = c.protocol;
    p.SetupProtocolSubVersion(c.subVer);
    p.SetCauseOfTransmissionLength(2);
    EXPECT_EQ(p.CauseOfTransmissionLength(), c.reads) << int(c.protocol) << "/" << c.subVer;
  }
}

TEST(Port, EnabledFieldsTable) {
  // The watchdog is left out of the common base, so of all the rows only ICMP names it.
  const S all = AllPortFields - gw_pfWatchdog;
  const S serial0 = all - S{gw_pfTcpIP, gw_pfModemChatFile};
  struct Case {
    const char* what;
    std::uint8_t protocol;
    std::uint8_t conn;
    std::uint16_t subVer;
    S expected;
  };
  // Small sets are listed outright, large ones as the base less what does not apply. The TCP rows
  // lose the baud rate, parity, stop bit and data bits, the serial ones lose gw_pfTcpIP. GPS is
  // the one row without even gw_pfProtocol.
  const Case cases[] = {
      {"web server", 14, 0, 1, S{gw_pfProtocol, gw_pfTcpIP, gw_pfComment}},
      {"SMS", 26, 3, 1, S{gw_pfProtocol, gw_pfTcpIP, gw_pfComment}},
      {"none", 22, 0, 1, S{gw_pfProtocol}},
      {"terminal", 27, 0, 1, S{gw_pfProtocol, gw_pfBaudRate, gw_pfCommunicationMode, gw_pfComment}},
      {"ICMP", 29, 3, 1,
       S{gw_pfProtocol, gw_pfTcpIP, gw_pfQueryTimeout, gw_pfFailedQueryCountfordisablingcontr,
         gw_pfQueryIntervalforRetryBalmode, gw_pfWatchdog, gw_pfComment}},
      {"GPS", 31, 0, 1, S{gw_pfComment}},
      {"DALI", 37, 0, 1, S{gw_pfProtocol, gw_pfPortLinkAddress, gw_pfComment}},
      {"serial IEC 101 unbalanced", 0, 0, 1, serial0},
      {"IEC 104 server", 0, 5, 4,
       all - S{gw_pfBaudRate, gw_pfParity, gw_pfStopBit, gw_pfDataBits, gw_pfModemChatFile, gw_pfPortLinkAddress,
               gw_pfPortLinkAddressLength, gw_pfCauseOfTransmissionLength}},
      {"Modbus slave serial", 2, 0, 1, serial0 - gw_pfCauseOfTransmissionLength},
      {"Modbus master TCP", 3, 4, 1,
       all - S{gw_pfBaudRate, gw_pfParity, gw_pfStopBit, gw_pfDataBits, gw_pfModemChatFile, gw_pfPortLinkAddress,
               gw_pfPortLinkAddressLength, gw_pfIECPortASDUAddress, gw_pfLengthOfASDUAddress, gw_pfIECObjectLength,
               gw_pfUpProtocolSubVersion, gw_pfAllowRouting, gw_pfTimeSettings, gw_pfAllowTimeSync,
               gw_pfStatusAddr, gw_pfCauseOfTransmissionLength}},
      {"DNP3 master keeps its link address", 5, 0, 1,
       all - S{gw_pfTcpIP, gw_pfModemChatFile, gw_pfPortLinkAddressLength, gw_pfIECPortASDUAddress,
               gw_pfLengthOfASDUAddress, gw_pfIECObjectLength, gw_pfUpProtocolSubVersion, gw_pfAllowRouting,
               gw_pfTimeSettings, gw_pfAllowTimeSync, gw_pfStatusAddr, gw_pfCauseOfTransmissionLength}},
      {"GPRS modem keeps the chat file", 17, 0, 1,
       all - S{gw_pfTcpIP, gw_pfPortLinkAddress, gw_pfPortLinkAddressLength, gw_pfIECPortASDUAddress,
               gw_pfLengthOfASDUAddress, gw_pfIECObjectLength, gw_pfUpProtocolSubVersion, gw_pfAllowRouting,
               gw_pfTimeSettings, gw_pfAllowTimeSync, gw_pfStatusAddr, gw_pfCauseOfTransmissionLength}},
      {"transparent connection", 18, 3, 1, S{gw_pfProtocol, gw_pfCommunicationMode, gw_pfTcpIP,
                                            gw_pfPortLinkAddress, gw_pfComment}},
  };
  for (const Case& c : cases) {
    Port p;
    p.Protocol = c.protocol;
    p.SetconnectionType(c.conn);
    p.SetupProtocolSubVersion(c.subVer);
    EXPECT_TRUE(p.getEnabledFields() == c.expected) << c.what;
  }
}

TEST(Port, TextPropertiesAndTemplates) {
  Port p;
  struct Id {
    std::int32_t value;
    const char* text;
  };
  // The text is padded to six digits; a number with seven does not fit and reads as zeros instead
  // of being cut.
  for (const Id& c : {Id{42, "000042"}, Id{123456, "123456"}, Id{1234567, "000000"}}) {
    p.GprsDeviceIdentification = c.value;
    EXPECT_EQ(p.GprsDeviceIdentificationStr(), c.text);
  }
  // The field still holds 1234567 here, so the 0 shows that text which is no number overwrites the
  // old value.
  p.SetGprsDeviceIdentificationStr("abc");
  EXPECT_EQ(p.GprsDeviceIdentification, 0);

  struct Cyc {
    const char* text;
    TCyclicAISelection sel;
  };
  // Case and the blanks between words do not matter, but a leading blank does. Unknown text
  // switches the selection off and does not keep the one set by the case before.
  for (const Cyc& c : {Cyc{"one per sec", gw_cai_OnePerSec}, Cyc{"OnePerSec", gw_cai_OnePerSec},
                       Cyc{" OnePerSec", gw_cai_OFF}, Cyc{"ALL PER SEC", gw_cai_AllPerSec}, Cyc{"x", gw_cai_OFF}}) {
    p.Setiec104CyclicAI_st(c.text);
    EXPECT_EQ(p.iec104CyclicAI, c.sel) << c.text;
  }
  p.SettemplateReq(true);
  p.SettemplateTemp(false);
  EXPECT_TRUE(p.templateReq());
  p.SettemplateReq(false);
  EXPECT_EQ(p.PortType(), 0);
  // The setting is a flag: 3 is taken as on and reads back as 1.
  p.SetallowTimeSync(3);
  EXPECT_EQ(p.allowTimeSync(), 1);
}

TEST(Port, TranslationAndAsduTransfer) {
  Port p;
  p.SetupProtocolSubVersion(4);
  EXPECT_EQ(p.canbeTranslation(), 2);
  EXPECT_TRUE(p.canbeASDUTransfer());
  p.SetupProtocolSubVersion(3);
  EXPECT_FALSE(p.canbeASDUTransfer());
  // The sub-version is still 3 here, so the answer changes from that of protocol 0 at sub-version
  // 4 to that of protocol 1 at 3.
  p.Protocol = 1;
  EXPECT_EQ(p.canbeTranslation(), 1);
}

// A copy takes the settings but not the port's place in its surroundings: the source's mirror
// group 2 is not carried over, and the target keeps its own translation group, template mark and
// status object.
TEST(Port, CopyKeepsOwnTemplateMarkGroupsAndStatusObject) {
  Port src;
  src.Protocol = 3;
  src.SetComment("Meters");
  src.baudRate = 9;
  src.SettemplateTemp(true);
  src.SetinMirrorGroup(2);
  // Declared before dst, so it is destroyed after it and dst's pointer to it stays valid
  // throughout.
  Objekt status(nullptr, false);
  Port dst;
  dst.SettemplateReq(true);
  dst.SetinTranslationGroup(1);
  dst.statusObj = &status;
  dst.CopyPrt(&src);
  EXPECT_EQ(dst.Protocol, 3);
  EXPECT_EQ(dst.Comment(), "Meters");
  EXPECT_EQ(dst.baudRate, 9);
  EXPECT_TRUE(dst.templateReq());
  EXPECT_EQ(dst.inMirrorGroup(), -1);
  EXPECT_EQ(dst.inTranslationGroup(), 1);
  EXPECT_EQ(dst.statusObj, &status);
}

// Without devices a TCP client port of protocol 1 may have the parameters. Once it has one, the
// device's sub-version decides: 4 allows them, 2 does not.
TEST(Port, Iec104ParamsOfMasterPortFollowItsDevices) {
  TestDoc doc;
  doc.AddPortsPS(nullptr, -1, 1);
  Port* p = doc.GetPrt(0);
  p->Protocol = 1;
  p->SetconnectionType(gw_pctTcpIPClient);
  EXPECT_TRUE(p->canHaveIEC104Params());
  doc.AddDevicesPS(nullptr, false, -1, 1);
  Device* d = doc.GetDev(0);
  ASSERT_EQ(d->PortNr(), 0);
  d->ProtocolSubVersion().SetSubVerProto1(4);
  EXPECT_TRUE(p->canHaveIEC104Params());
  d->ProtocolSubVersion().SetSubVerProto1(2);
  EXPECT_FALSE(p->canHaveIEC104Params());
}

TEST(Port, CommentsAreCountedInTheDocument) {
  TestDoc doc;
  doc.AddPortsPS(nullptr, -1, 2);
  Port* a = doc.GetPrt(0);
  Port* b = doc.GetPrt(1);
  EXPECT_FALSE(a->hasRepeatedComment());
  b->SetComment("port1");  // names are compared without case and blanks
  EXPECT_TRUE(a->hasRepeatedComment());
  doc.RemovePorts(1, 1);
  EXPECT_FALSE(a->hasRepeatedComment());
  // Outside a document a port reports its comment as repeated, so the answer tells something only
  // for a port that is in one.
  Port lone;
  EXPECT_TRUE(lone.hasRepeatedComment());
  // A port copied from another document is counted in its new one only.
  TestDoc other;
  Port* copy = other.AddPortsP(a, -1, 1);
  EXPECT_FALSE(copy->hasRepeatedComment());
  EXPECT_FALSE(a->hasRepeatedComment());
}

// A document with the Linux side, as the full document has one.
struct LinuxDoc : test::TestDoc {
  std::unique_ptr<TLinuxConf> lc;
  // The configuration is built on this document and owned by it. As a member it is destroyed
  // before the TestDoc base, so the base outlives it.
  explicit LinuxDoc(const char* code) : TestDoc(code), lc(std::make_unique<TLinuxConf>(this)) {}
  TLinuxConf* LinuxConfBase() override { return lc.get(); }
};

TEST(Port, ChatTextMirrorsTheModemChatFileOnQBM) {
  struct Case {
    const char* code;
    bool mirrored;
  };
  for (const Case& c : {Case{"QBM-C", true}, Case{"VU6", false}}) {
    LinuxDoc doc(c.code);
    doc.AddPortsPS(nullptr, -1, 1);
    Port* p = doc.GetPrt(0);
    p->SetchatFileText("ABORT BUSY\r\nATZ");
    // The file ends its last line, so the text comes back with a line break that the port was not
    // given.
    EXPECT_EQ(doc.lc->file_modem_chat->content() == "ABORT BUSY\r\nATZ\r\n", c.mirrored) << c.code;
    // Changing the file behind the port's back shows where the text is read from: the file on QBM,
    // the port's own field on VU6.
    doc.lc->file_modem_chat->Setcontent("OK");
    EXPECT_EQ(p->chatFileText(), c.mirrored ? "OK\r\n" : "ABORT BUSY\r\nATZ") << c.code;
  }
}

TEST(Port, UpTimeChoiceReachesTheObjectsOfItsDevices) {
  TestDoc doc;
  doc.AddPortsPS(nullptr, -1, 2);
  doc.GetPrt(1)->Protocol = 1;
  doc.AddDevicesPS(nullptr, false, -1, 1);
  doc.AddObjectsPS(0, nullptr, -1, 2);
  Device* d = doc.GetDev(0);
  ASSERT_EQ(d->PortNr(), 1);
  doc.GetPrt(1)->SetSubTypeUpTimeChoice(gw_stutcWithShortTime);
  for (Objekt* o : d->ObjectList()) EXPECT_EQ(o->TimeTypeUp(), gw_stutcWithShortTime);
  // The device is on port 1, so a choice made on port 0 must leave its objects as they were.
  doc.GetPrt(0)->SetSubTypeUpTimeChoice(gw_stutcWithoutTime);
  for (Objekt* o : d->ObjectList()) EXPECT_EQ(o->TimeTypeUp(), gw_stutcWithShortTime);
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

TEST(Port, InterfaceAddressFallsBackToTheDefault) {
  test::TestDoc doc;
  doc.AddPortsPS(nullptr, -1, 1);
  Port* p = doc.GetPrt(0);
  EXPECT_EQ(p->GetIfIPAddrDef("10.1.1.1"), "10.1.1.1");  // no address known for eth0
  // The default stands in only for a named interface whose address is unknown. A blank name, or a
  // port without a document, gives empty text instead.
  p->ifname = " ";
  EXPECT_EQ(p->GetIfIPAddrDef("10.1.1.1"), "");
  Port lone;
  EXPECT_EQ(lone.GetIfIPAddrDef("10.1.1.1"), "");
}

}  // namespace
}  // namespace gw
