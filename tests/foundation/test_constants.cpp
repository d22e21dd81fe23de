#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "setup_Constants.h"

namespace gw {
namespace {

TEST(Enumerations, SizesAndFixedOrdinals) {
  struct Case {
    const char* name;
    std::size_t count;
    std::size_t expected;
  };
  const Case cases[] = {
      {"TForm_SetupVer", TForm_SetupVerCount, 12},
      {"TGWPortFields", TGWPortFieldsCount, 30},
      {"TGWDeviceFields", TGWDeviceFieldsCount, 24},
      {"TGWObjectFields", TGWObjectFieldsCount, 62},
      {"TConf_ioType", TConf_ioTypeCount, 25},
      {"TGW_SaveType", TGW_SaveTypeCount, 9},
      {"SLObjectFields", SLObjectFieldsCount, 18},
      {"SLObjectBaseTypes", SLObjectBaseTypesCount, 7},
      {"TGWModemNetworkSelection", TGWModemNetworkSelectionCount, 6},
      {"TGWGeneralGPSPort", TGWGeneralGPSPortCount, 5},
      {"TGWSubTypeUpTimeChoice", TGWSubTypeUpTimeChoiceCount, 8},
      {"TCyclicAISelection", TCyclicAISelectionCount, 3},
      {"TGWPreCommit", TGWPreCommitCount, 7},
      {"TGWPortConnType", TGWPortConnTypeCount, 6},
      {"TGWExecutionCount", TGWExecutionCountCount, 4},
      {"TAddrNumberFormat", TAddrNumberFormatCount, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(c.count, c.expected) << c.name;

  // Ordinals that files and other tables rely on.
  EXPECT_LT(svNone, svUnknown);
  EXPECT_EQ(gw_ozrkTolerantph, 17);
  EXPECT_EQ(gw_ozrkZerozone, 28);
  EXPECT_EQ(gw_offModule, 48);
  EXPECT_EQ(gw_offEnableFirstControl, 57);
  EXPECT_EQ(gw_iotVUV8DI4DO, 8);
  EXPECT_EQ(gw_iotVUV39DI8DO2D, 24);
  EXPECT_EQ(gw_pfAllowRouting, 18);
  EXPECT_EQ(gw_dfOPCLinkID, 22);
}

TEST(SetConstants, PlaceholdersAreInNoSet) {
  const std::vector<TGWPortFieldsSet> portSets = {AllPortFields, PortFieldsQB5, PortFieldsVU6, PortFieldsQBM,
                                                  VisiblePortFields};
  for (const auto& s : portSets) EXPECT_FALSE(s.Contains(gw_pfEmpty));
  const std::vector<TGWDeviceFieldsSet> devSets = {AllDeviceFields, DeviceFieldsQB5, DeviceFieldsVU6,
                                                   VisibleDeviceFields};
  for (const auto& s : devSets) EXPECT_FALSE(s.Contains(gw_dfEmpty));
  EXPECT_EQ(AllPortFields.Count(), 29u);
  EXPECT_EQ(AllDeviceFields.Count(), 23u);
}

TEST(SetConstants, Membership) {
  struct Case {
    const char* set;
    TGWPortFieldsSet value;
    TGWPortFields field;
    bool member;
  };
  const Case cases[] = {
      {"VU6", PortFieldsVU6, gw_pfAllowRouting, false},
      {"VU6", PortFieldsVU6, gw_pfModemChatFile, true},
      {"VU6", PortFieldsVU6, gw_pfComment, true},
      {"QBM", PortFieldsQBM, gw_pfAllowRouting, false},
      {"QBM", PortFieldsQBM, gw_pfModemChatFile, false},
      {"QBM", PortFieldsQBM, gw_pfTcpIP, true},
      {"QB5", PortFieldsQB5, gw_pfTcpIP, false},
      {"QB5", PortFieldsQB5, gw_pfTimezone, false},
      {"QB5", PortFieldsQB5, gw_pfStatusAddr, false},
      {"QB5", PortFieldsQB5, gw_pfProtocol, true},
      {"QB5", PortFieldsQB5, gw_pfLogging, true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.Contains(c.field), c.member) << c.set << " " << int(c.field);
  EXPECT_EQ(PortFieldsQB5.Count(), 19u);
  EXPECT_EQ(PortFieldsQBM.Count(), 27u);

  EXPECT_FALSE(DeviceFieldsQB5.Contains(gw_dfBRCB));
  EXPECT_FALSE(DeviceFieldsQB5.Contains(gw_dfASDUtransfer));
  EXPECT_TRUE(DeviceFieldsQB5.Contains(gw_dfReplaceEventhrs));
  EXPECT_FALSE(DeviceFieldsVU6.Contains(gw_dfReplaceEventhrs));
  EXPECT_TRUE(DeviceFieldsVU6.Contains(gw_dfBRCB));

  EXPECT_EQ(TcpIpConnTypes, (TGWPortConnTypeSet{gw_pctTcpIP, gw_pctTcpIPClient, gw_pctTcpIPServer}));
  EXPECT_FALSE(TcpIpConnTypes.Contains(gw_pctModemCallout));
}

TEST(ProtocolSet, OnlyNumbersBelow64AreMembers) {
  TGWPRTProtocolSet s{0, 63, 64, 200, -1};
  EXPECT_TRUE(s.Contains(0));
  EXPECT_TRUE(s.Contains(63));
  EXPECT_FALSE(s.Contains(64));
  EXPECT_FALSE(s.Contains(-1));
  EXPECT_EQ(s.Count(), 2);
  s.Include(64).Include(320);  // 320 must not wrap onto 64 or 0
  EXPECT_EQ(s.ToMask(), (std::uint64_t{1} << 63) | 1U);
  EXPECT_FALSE(TGWPRTProtocolSet::FromMask(~std::uint64_t{0}).Contains(64));
}

TEST(CaptionTables, SizesFollowTheirIndex) {
  EXPECT_EQ(SetupVerNames.size(), TForm_SetupVerCount);
  EXPECT_EQ(GWPortFieldCaptions.size(), TGWPortFieldsCount);
  EXPECT_EQ(GWDeviceFieldCaptions.size(), TGWDeviceFieldsCount);
  EXPECT_EQ(SaveTypeFilters.size(), TGW_SaveTypeCount);
  EXPECT_EQ(GWProtocolNames.size(), 38u);
  EXPECT_EQ(GWProtocolSubVersionNames.size(), 100u);
  EXPECT_EQ(GWObjectTypeNames.size(), 104u);
  EXPECT_EQ(SLSignalNames.size(), 840u);
  EXPECT_EQ(SLBrowseNames.size(), 120u);
  EXPECT_EQ(AOModbusSubTypeCodes.size(), 18u);
  EXPECT_EQ(SpaBusCategoryLetters.size(), 12u);

  // A dense table whose last entry is filled has not lost an entry on the way.
  struct Last {
    const char* table;
    std::string_view last;
    std::string_view expected;
  };
  const Last lasts[] = {
      {"SetupVerNames", SetupVerNames[TForm_SetupVerCount - 1], "Unknown"},
      {"GWPortFieldCaptions", GWPortFieldCaptions[gw_pfComment], "Comment"},
      {"GWDeviceFieldCaptions", GWDeviceFieldCaptions[gw_dfComment], "Comment"},
      {"SaveTypeFilters", SaveTypeFilters[gw_fileSTCSV], "Signal Table export (*.csv)|*.csv"},
      {"BaudRateNames", BaudRateNames[14], "921600"},
      {"AOModbusSubTypeCaptions", AOModbusSubTypeCaptions[9], "Floating Point (Little Endian - byte swapped)"},
      {"ModbusValueFormatCodes", ModbusValueFormatCodes[15], "UINT W"},
      {"AITimeTagLongCodes", AITimeTagLongCodes[7], "BITSTRING WT"},
      {"OpenVPNCipherNames", OpenVPNCipherNames[14], "AES-256-GCM"},
      {"SLBrowseNames", SLBrowseNames[119], "AO_D_100"},
      {"SubTypeUpTimeChoiceNames", SubTypeUpTimeChoiceNames[7], "?(7)"},
  };
  for (const auto& l : lasts) EXPECT_EQ(l.last, l.expected) << l.table;
  EXPECT_EQ(BaudRateValues[14], 921600);
}

TEST(CaptionTables, SampledTexts) {
  struct Case {
    const char* table;
    std::string_view got;
    std::string_view expected;
  };
  const Case cases[] = {
      {"SetupVerNames QBM", SetupVerNames[svQBM], "QBM0"},
      {"SetupVerNames QB5", SetupVerNames[svQB5], "QB5/ZRK"},
      {"port field 0", GWPortFieldCaptions[gw_pfEmpty], ""},
      {"port delay", GWPortFieldCaptions[gw_pfPollingAnsweringDelay], "Polling(v)/Answering(^) Delay [ms]"},
      {"device field 0", GWDeviceFieldCaptions[gw_dfEmpty], "Device nr -->"},
      {"trailing blank", GWDeviceFieldCaptions[gw_dfSignalBlocking], "Signals Blocking obj.addr.^ "},
      {"DataBitNames 0", DataBitNames[0], "8"},
      {"DeviceYesNoNames 0", DeviceYesNoNames[0], "Yes"},
      {"protocol 0", GWProtocolNames[0], "IEC 60870 ^"},
      {"protocol 34", GWProtocolNames[34], "OPC^"},
      {"short 34", GWProtocolShortNames[34], "OPC UA"},
      {"short 2", GWProtocolShortNames[2], "ModBus"},
      {"short 3", GWProtocolShortNames[3], "ModBus"},
      {"short 25", GWProtocolShortNames[25], "EventGenerator"},
      {"sub-version 21", GWProtocolSubVersionNames[21], "Spabus SPAC330C"},
      {"sub-version 5", GWProtocolSubVersionNames[5], ""},
      {"object type 103", GWObjectTypeNames[103], "DO_P139"},
      {"object type 50", GWObjectTypeNames[50], ""},
      {"AO modbus code 16", AOModbusSubTypeCodes[16], "FP L"},
      {"AI range", AIRangeNames[0], "\u00b1 Range"},
      {"SL signal 619", SLSignalNames[619], "AO_CLS"},
      {"SL browse 19", SLBrowseNames[19], "CentralLightSensor"},
      {"SL signal AI 19", SLSignalNames[sl_btAI * 120 + 19], "AI_CLS"},
      {"SL signal AO_D_1", SLSignalNames[sl_btAO * 120 + 20], "AO_D_1"},
      {"GPS C4", GPSPortNamesC4[gw_gpsHLKOptical], "C4"},
      {"GPS old", GPSPortNames[gw_gpsHLKOptical], ""},
      {"filter", SaveTypeFilters[gw_fileAny], "All Files (*.*)|*"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.table;
  EXPECT_EQ(SpaBusCategoryLetters[5], 'C');
  EXPECT_EQ(SpaBusCategoryLetters[9], 'C');
}

TEST(CaptionTables, UnnamedProtocolsAndSubTypes) {
  for (int n : {4, 6, 10, 12, 16, 19, 21, 24, 28, 30, 32, 33, 35, 36}) {
    EXPECT_EQ(GWProtocolNames[n], "") << n;
    EXPECT_EQ(GWProtocolShortNames[n], "") << n;
  }
  for (int n = 8; n <= 15; ++n) EXPECT_EQ(AOModbusSubTypeCodes[n], "") << n;
}

TEST(CaptionTables, LookupsPastTheEndAreSafe) {
  // Indexes read from file bytes may be anything.
  EXPECT_EQ(SetupVerNames[12], "");
  EXPECT_EQ(SetupVerNames[static_cast<TForm_SetupVer>(200)], "");
  EXPECT_EQ(GWProtocolNames[38], "");
  EXPECT_EQ(GWProtocolNames[255], "");
  EXPECT_EQ(GWProtocolNames[-1], "");
  EXPECT_EQ(GWObjectTypeNames[104], "");
  EXPECT_EQ(SLSignalNames[840], "");
  EXPECT_EQ(BaudRateValues[15], 0);
  EXPECT_EQ(SpaBusCategoryLetters[12], '\0');
  EXPECT_TRUE(SLPositionsByBaseType[7].Empty());
}

TEST(CaptionTables, StreetLightPositionsMatchSignalNames) {
  struct Case {
    SLObjectBaseTypes bt;
    std::size_t count;
    std::vector<int> in;
    std::vector<int> out;
  };
  const Case cases[] = {
      {sl_btTX, 2, {1, 2}, {0, 3}},
      {sl_btST, 2, {1, 2}, {0, 3}},
      {sl_btDI, 10, {3, 10, 12, 13}, {2, 11, 14}},
      {sl_btDO, 4, {10, 12, 13, 14}, {11, 15}},
      {sl_btAI, 4, {16, 19}, {15, 20}},
      {sl_btAO, 101, {19, 20, 119}, {18}},
      {sl_btCN, 0, {}, {0, 19}},
  };
  for (const auto& c : cases) {
    const auto set = SLPositionsByBaseType[c.bt];
    EXPECT_EQ(set.Count(), c.count) << int(c.bt);
    for (int p : c.in) EXPECT_TRUE(set.Contains(static_cast<std::uint8_t>(p))) << int(c.bt) << " " << p;
    for (int p : c.out) EXPECT_FALSE(set.Contains(static_cast<std::uint8_t>(p))) << int(c.bt) << " " << p;
  }
}

}  // namespace
}  // namespace gw
