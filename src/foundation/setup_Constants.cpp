// The caption and name tables. Every text is a file keyword or a caption the user sees:
// blanks, case and spelling are exact. All tables are constant-initialised, so they are
// ready before any dynamic initialisation in other files reads them.
#include "setup_Constants.h"

#include <initializer_list>
#include <utility>

namespace gw {

namespace {

// Builds a table from index and text pairs, so that numbered lists with gaps can be written
// without counting blanks. Its callers here run it at compile time, where an index of N or more
// stops the build instead of writing outside the array. If an index is listed twice, the later
// text wins without a warning.
template <std::size_t N>
constexpr TNameTable<N> Sparse(std::initializer_list<std::pair<std::size_t, std::string_view>> entries) {
  // The empty braces give every slot an empty view first. The gaps rely on this: an unlisted index
  // must read as empty text, just like an index past the end.
  TNameTable<N> t{};
  // The views are copied, not the characters. The texts stay valid after the initializer list is
  // gone because they point into string literals, which live as long as the program.
  for (const auto& [index, text] : entries) t.items[index] = text;
  return t;
}

// The order matters, since an entry is placed by its index: "AO_D_1" is at 0 and "AO_D_100" at 99.
// Both the browse names and the AO signal names copy this array, so one edit changes both.
constexpr std::array<std::string_view, 100> kAoDNames{
    "AO_D_1", "AO_D_2", "AO_D_3", "AO_D_4", "AO_D_5", "AO_D_6", "AO_D_7", "AO_D_8", "AO_D_9", "AO_D_10",
    "AO_D_11", "AO_D_12", "AO_D_13", "AO_D_14", "AO_D_15", "AO_D_16", "AO_D_17", "AO_D_18", "AO_D_19", "AO_D_20",
    "AO_D_21", "AO_D_22", "AO_D_23", "AO_D_24", "AO_D_25", "AO_D_26", "AO_D_27", "AO_D_28", "AO_D_29", "AO_D_30",
    "AO_D_31", "AO_D_32", "AO_D_33", "AO_D_34", "AO_D_35", "AO_D_36", "AO_D_37", "AO_D_38", "AO_D_39", "AO_D_40",
    "AO_D_41", "AO_D_42", "AO_D_43", "AO_D_44", "AO_D_45", "AO_D_46", "AO_D_47", "AO_D_48", "AO_D_49", "AO_D_50",
    "AO_D_51", "AO_D_52", "AO_D_53", "AO_D_54", "AO_D_55", "AO_D_56", "AO_D_57", "AO_D_58", "AO_D_59", "AO_D_60",
    "AO_D_61", "AO_D_62", "AO_D_63", "AO_D_64", "AO_D_65", "AO_D_66", "AO_D_67", "AO_D_68", "AO_D_69", "AO_D_70",
    "AO_D_71", "AO_D_72", "AO_D_73", "AO_D_74", "AO_D_75", "AO_D_76", "AO_D_77", "AO_D_78", "AO_D_79", "AO_D_80",
    "AO_D_81", "AO_D_82", "AO_D_83", "AO_D_84", "AO_D_85", "AO_D_86", "AO_D_87", "AO_D_88", "AO_D_89", "AO_D_90",
    "AO_D_91", "AO_D_92", "AO_D_93", "AO_D_94", "AO_D_95", "AO_D_96", "AO_D_97", "AO_D_98", "AO_D_99", "AO_D_100",
};
// The hundred names fill positions 20 to 119, which uses up SLPositionCount (120) exactly. Raising
// this value or lengthening kAoDNames without raising that count makes the fill loops run past the
// table and the build fail.
constexpr std::size_t kFirstAoDPosition = 20;

// Joins the hand-written captions of positions 0 to 19 with the generated run behind them.
// Positions 11 and 15 have no caption and stay empty.
constexpr TNameTable<SLPositionCount> MakeSLBrowseNames() {
  auto t = Sparse<SLPositionCount>({{0, "BROWSENAME"},
                                    {1, "Cabinet"},
                                    {2, "Feeder"},
                                    {3, "State"},
                                    {4, "AlarmState"},
                                    {5, "Active"},
                                    {6, "VoltageAlarm"},
                                    {7, "CBStatus"},
                                    {8, "DoorState"},
                                    {9, "DoorAlarm"},
                                    {10, "Dimm"},
                                    {12, "Guard"},
                                    {13, "ManualOverride"},
                                    {14, "Control"},
                                    {16, "LocalLightSensor"},
                                    {17, "Temperature"},
                                    {18, "Humidity"},
                                    {19, "CentralLightSensor"}});
  // The number in the name is the position minus 19: i = 0 puts "AO_D_1" at position 20, and i =
  // 99 puts "AO_D_100" at 119.
  for (std::size_t i = 0; i < kAoDNames.size(); ++i) t.items[kFirstAoDPosition + i] = kAoDNames[i];
  return t;
}

// Flattens a base type and a position into one index, with a row of 120 entries per type. For
// example, SL(sl_btAI, 17) is 4 * 120 + 17 = 497. The position isn't checked: 120 would silently
// land on position 0 of the next base type, so callers must keep it below SLPositionCount.
constexpr std::size_t SL(SLObjectBaseTypes bt, std::size_t position) {
  return static_cast<std::size_t>(bt) * SLPositionCount + position;
}

// Fills the 7 * 120 = 840 entries in which a name exists for few combinations. One position can
// carry several names, such as position 10 with "DI_FxD" and "DO_FxD". The sl_btCN row gets no
// names at all. Adding or removing a name here also changes the set of allowed positions derived
// below.
constexpr TNameTable<SLObjectBaseTypesCount * SLPositionCount> MakeSLSignalNames() {
  auto t = Sparse<SLObjectBaseTypesCount * SLPositionCount>({
      {SL(sl_btTX, 1), "TX_LCB"}, {SL(sl_btTX, 2), "TX_FN"},
      {SL(sl_btST, 1), "ST_LCB"}, {SL(sl_btST, 2), "ST_FN"},
      {SL(sl_btDI, 3), "DI_FxS"}, {SL(sl_btDI, 4), "DI_CA"}, {SL(sl_btDI, 5), "DI_ACT"},
      {SL(sl_btDI, 6), "DI_VA"}, {SL(sl_btDI, 7), "DI_CB"}, {SL(sl_btDI, 8), "DI_DRS"},
      {SL(sl_btDI, 9), "DI_DRA"}, {SL(sl_btDI, 10), "DI_FxD"}, {SL(sl_btDI, 12), "DI_GRD"},
      {SL(sl_btDI, 13), "DI_MAN"},
      {SL(sl_btDO, 10), "DO_FxD"}, {SL(sl_btDO, 12), "DO_GRD"}, {SL(sl_btDO, 13), "DO_MAN"},
      {SL(sl_btDO, 14), "DO_FxC"},
      {SL(sl_btAI, 16), "AI_LLS"}, {SL(sl_btAI, 17), "AI_TMP"}, {SL(sl_btAI, 18), "AI_HUM"},
      {SL(sl_btAI, 19), "AI_CLS"},
      {SL(sl_btAO, 19), "AO_CLS"},
  });
  // These names go into the AO row alone, at indexes 620 to 719, right behind "AO_CLS" at 619.
  for (std::size_t i = 0; i < kAoDNames.size(); ++i) t.items[SL(sl_btAO, kFirstAoDPosition + i)] = kAoDNames[i];
  return t;
}

// A constexpr copy is needed because the position sets are computed from it at compile time. The
// exported SLSignalNames is const but not constexpr, so a constant expression could not read its
// entries.
constexpr auto kSLSignalNames = MakeSLSignalNames();

// A position is allowed for a base type exactly when it has a signal name there.
constexpr TSafeTable<TSLPositionSet, SLObjectBaseTypesCount> MakeSLPositionsByBaseType() {
  // Scans the rows of the signal table and collects the filled positions, so names and sets cannot
  // drift apart. The ST row, for example, yields {1, 2}, the AO row 19 to 119, and the CN row the
  // empty set. Position 0 has a browse name but no signal name, so it is in none of the sets.
  TSafeTable<TSLPositionSet, SLObjectBaseTypesCount> t{};
  for (std::size_t bt = 0; bt < SLObjectBaseTypesCount; ++bt)
    for (std::size_t p = 0; p < SLPositionCount; ++p)
      if (!kSLSignalNames.items[bt * SLPositionCount + p].empty())
        t.items[bt].Include(static_cast<std::uint8_t>(p));
  // The cast to eight bits above loses nothing, as the highest position is 119.
  return t;
}

}  // namespace

// Device kind and file types
constinit const TNameTable<TForm_SetupVerCount> SetupVerNames{
    {"QB5/ZRK", "VU6", "VU6e", "ZRK-A", "ZRK-XA", "QBM-C", "QBM0", "QB7", "VUV", "HLG", "None", "Unknown"}};
// Indexed by TGW_SaveType, with the dot included. Four types share ".csv", so an extension does
// not identify a type; searching the table for ".csv" stops at gw_fileCSV. The types without an
// extension of their own, gw_fileNone and gw_fileAny, have empty text.
constinit const TNameTable<TGW_SaveTypeCount> SaveTypeExtensions{
    {"", ".csv", ".csv", ".bin", ".tar.xz", "", ".csv", ".xml", ".csv"}};
// The same extensions without the leading dot, in the same order. A new file type needs an entry
// in both tables and in the filters below.
constinit const TNameTable<TGW_SaveTypeCount> SaveTypeExtNames{
    {"", "csv", "csv", "bin", "tar.xz", "", "csv", "xml", "csv"}};
// Each filled entry is a caption and a pattern separated by "|", so a caption must not contain
// that character. The pattern for any file is "*" and not "*.*", which also covers names without a
// dot.
constinit const TNameTable<TGW_SaveTypeCount> SaveTypeFilters{{
    "",
    "Comma Separated Values (*.csv)|*.csv",
    "Comma Separated Values (UTF-8) (*.csv)|*.csv",
    "Binary File (*.bin)|*.bin",
    "Compressed Setup(*.tar.xz)|*.tar.xz",
    "All Files (*.*)|*",
    "Vanko2000 obj. Export (*.csv)|*.csv",
    "XML(*.xml)|*.xml",
    "Signal Table export (*.csv)|*.csv",
}};

// Port vocabulary
constinit const TNameTable<TGWPortFieldsCount> GWPortFieldCaptions{{
    "",
    "Protocol",
    "Baud Rate",
    "Parity",
    "Stop Bit",
    "Data Bits",
    "Modem Settings",
    "Communication Mode",
    "IP Address",
    "Polling(v)/Answering(^) Delay [ms]",
    "Port Link Address/ID/Transp.con. Group",
    "Status Address",
    "Length of Link Address",
    "IEC Port ASDU Address",
    "Length of ASDU Address",
    "IEC Object Length",
    "Cause of Transmission Length",
    "Up Protocol SubVersion",
    "Allow Routing",
    "Query Timeout [ms]",
    "Failed Query Count for disabling contr.",
    "Retry Query/Test Interval [s]",
    "Suppress Echo",
    "Replace Event hrs",
    "Watchdog",
    "Time",
    "Allow Timesync",
    "Logging",
    "Time Zone",
    "Comment",
}};
// Follows the ordinals of TGWPortConnType. The last three entries are the ones grouped in
// TcpIpConnTypes, so a reordering would have to touch the enumeration, this table and that set's
// meaning together.
constinit const TNameTable<TGWPortConnTypeCount> GWPortConnTypeNames{
    {"No Control", "RTS/CTS Control", "Modem Callout", "Tcp/Ip Legacy", "Tcp/Ip Client", "Tcp/Ip Server"}};
// Ordinals 5 to 7 have no meaning given here, yet they get a visible text with their number, so
// such a value shows up as "?(5)" instead of as a blank.
constinit const TNameTable<TGWSubTypeUpTimeChoiceCount> SubTypeUpTimeChoiceNames{
    {"Without Time", "With GW's Short Time", "With GW's Long Time", "With Short Time if got with time tag",
     "With Long Time if got with time tag", "?(5)", "?(6)", "?(7)"}};
// Short forms in the same order as the long captions. "NTime/STime" belongs to ordinal 3, the
// choice that depends on whether a time tag was received.
constinit const TNameTable<TGWSubTypeUpTimeChoiceCount> SubTypeUpTimeChoiceShortNames{
    {"NTime", "STime", "LTime", "NTime/STime", "NTime/LTime", "?(5)", "?(6)", "?(7)"}};
// The texts of BaudRateValues, index for index: 9 is "115200" here and 115200 there. A rate
// inserted in one table alone would pair every later text with the wrong number.
constinit const TNameTable<15> BaudRateNames{{"300", "600", "1200", "2400", "4800", "9600", "19200", "38400",
                                              "57600", "115200", "230400", "460800", "500000", "576000",
                                              "921600"}};
// An index past the end reads as 0 baud, so callers can recognise an unknown index by a value that
// no entry has.
constinit const TSafeTable<std::int32_t, 15> BaudRateValues{{300, 600, 1200, 2400, 4800, 9600, 19200, 38400,
                                                             57600, 115200, 230400, 460800, 500000, 576000,
                                                             921600}};
constinit const TNameTable<3> ParityNames{{"None", "Odd", "Even"}};
// The index is not the number shown: 0 means one stop bit and 1 means two.
constinit const TNameTable<2> StopBitNames{{"1", "2"}};
// Runs downwards: index 0 is eight data bits and index 1 is seven. Sorting the texts would swap
// the meaning of stored indexes.
constinit const TNameTable<2> DataBitNames{{"8", "7"}};
constinit const TNameTable<4> UpProtocolSubVersionNames{{"101 ub", "101 b", "103", "104"}};
// The index is the length minus one, so index 1 reads "2 Bytes". The three-entry table below
// follows the same rule.
constinit const TNameTable<2> ByteLength2Names{{"1 Byte", "2 Bytes"}};
constinit const TNameTable<3> ByteLength3Names{{"1 Byte", "2 Bytes", "3 Bytes"}};
// This table and the two below have equal texts but are separate objects, so a change of wording
// in one does not reach the others.
constinit const TNameTable<2> PortNoYesNames{{"No", "Yes"}};
constinit const TNameTable<2> PortNoYesNames2{{"No", "Yes"}};
constinit const TNameTable<2> PortDevNoYesNames{{"No", "Yes"}};
constinit const TNameTable<3> PortLoggingNames{{"OFF", "CONSOLE", "PCAP CLIENT"}};
// Entries are separated by a bare comma. A blank after a comma would become part of the next
// terminal name when the list is split.
constinit const std::string_view TerminalTypePickList =
    "vt100,vt102,vt200,vt220,xterm,xterm-color,xterm-xfree86,screen,linux,ansi";
// Index 1 is empty on purpose in the table, so it reads the same as an index past the end.
constinit const TNameTable<2> WebServerNames{{"WebServer", ""}};

// "^" marks the answering (slave) side, "v" the polling (master) side.
constinit const TNameTable<GWProtocolCount> GWProtocolNames = Sparse<GWProtocolCount>({
    {0, "IEC 60870 ^"},
    {1, "IEC 60870 v"},
    {2, "ModBus ^"},
    {3, "ModBus v"},
    {5, "DNP3 v"},
    {7, "Vanko v"},
    {8, "EN 62056-21:2003 ^"},
    {9, "EN 62056-21:2003 v"},
    {11, "SPA-Bus v"},
    {13, "61850 v"},
    {14, "WebServer"},
    {15, "DNP 3.0 v"},
    {17, "GPRS Modem"},
    {18, "Transp.con."},
    {20, "IEC 60870 ^ setup"},
    {22, "None"},
    {23, "Kamstrup MP"},
    {25, "Event generator"},
    {26, "SMS"},
    {27, "Terminal"},
    {29, "ICMP"},
    {31, "GPS"},
    {34, "OPC^"},
    {37, "DALI"},
});
// Must fill the same protocol numbers as GWProtocolNames. Numbers 2 and 3 both read "ModBus" here
// because the direction mark is left out, so a short name cannot be turned back into a number; the
// long names keep the two apart. Number 22 is the word "None", unlike unused numbers such as 4,
// which are empty.
constinit const TNameTable<GWProtocolCount> GWProtocolShortNames = Sparse<GWProtocolCount>({
    {0, "IEC ^"},
    {1, "IEC v"},
    {2, "ModBus"},
    {3, "ModBus"},
    {5, "DNP3 v"},
    {7, "Vanko v"},
    {8, "EN 62056-21:2003 ^"},
    {9, "EN 62056-21:2003 v"},
    {11, "SPA-Bus v"},
    {13, "61850 v"},
    {14, "WebServer"},
    {15, "DNP 3.0 v"},
    {17, "GPRS Modem"},
    {18, "Transp.con."},
    {20, "IEC^ setup"},
    {22, "None"},
    {23, "Kamstrup MP"},
    {25, "EventGenerator"},
    {26, "SMS"},
    {27, "Terminal"},
    {29, "ICMP"},
    {31, "GPS"},
    {34, "OPC UA"},
    {37, "DALI"},
});

// Device vocabulary
constinit const TNameTable<TGWDeviceFieldsCount> GWDeviceFieldCaptions{{
    "Device nr -->",
    "Objects",
    "Link addr",
    "Link addr len",
    "ASDU addr/MCC",
    "ASDU addr len",
    "Object addr len",
    "Cause of Transmission Length",
    "In Use",
    "Port",
    "Protocol SubVersion",
    "Protocol",
    "Periodical Time Sync",
    "Time Sync Interval",
    "GI Forwarding",
    "Time Sync Forwarding",
    "Signals Blocking obj.addr.^ ",
    "Load XML",
    "BRCB Conf/ DNP Scan periods",
    "Replace Event hrs",
    "ASDU transfer",
    "Clear Output Buffers",
    "OPC^ LINK ID",
    "Comment",
}};
// Reversed against the other yes/no tables in this file: index 0 is "Yes". Replacing it with
// NoYesNames would invert the shown value.
constinit const TNameTable<2> DeviceYesNoNames{{"Yes", "No"}};
constinit const TNameTable<3> SpabusSubVersionNames{{"Standard", "REF 542", "SPAC330C"}};
constinit const TNameTable<4> IecSubVersionCodes{{"101UB", "101B", "103(UB)", "104"}};
constinit const TNameTable<8> ModbusSubVersionCodes{
    {"STD", "SAT/CIR", "SPM1K+", "SPM1K+ + TS", "INT N", "INT I", "VIP", "IKI-50"}};
constinit const TNameTable<3> ModbusTransportNames{{"AUTO", "RTU", "TCP"}};
constinit const TNameTable<4> VankoSubVersionCodes{{"X5", "X5A", "X5C", "XEVR"}};
// The leading blank belongs to the text, so a suffix can be appended directly to a sub-version
// code.
constinit const TNameTable<2> SubVersionSuffixes{{" + TS", " + EM"}};
// Used numbers are 1 to 4 and 8 to 23. The rest of the hundred entries, 0 included, read as empty
// text.
constinit const TNameTable<100> GWProtocolSubVersionNames = Sparse<100>({
    {1, "IEC101UB"},
    {2, "IEC101B"},
    {3, "IEC103"},
    {4, "IEC104"},
    {8, "Standard"},
    {9, "Spabus Standard"},
    {10, "Spabus REF542"},
    {11, "Satec"},
    {12, "Sepam"},
    {13, "IntegraNormal"},
    {14, "IntegraInverted"},
    {15, "SchneiderVIP"},
    {16, "IKI-50"},
    {17, "Vanko2"},
    {18, "Vanko2a"},
    {19, "Vanko2c"},
    {20, "Vankoevr"},
    {21, "Spabus SPAC330C"},
    {22, "C"},
    {23, "D"},
});

// Object vocabulary
constinit const TNameTable<5> ObjTypeUpNames{{"DI", "AI", "CN", "TX", "ST"}};
// These are the names of the object types from code 100 up, so the index is the type code minus
// 100: code 102 is index 2, "DO_FN".
constinit const TNameTable<4> ObjTypeDownNames{{"DO", "AO", "DO_FN", "DO_P139"}};
constinit const TNameTable<9> ObjectValueTypeNames{{"Single", "Double", "Normalized", "Floating Point",
                                                    "Step Position", "Scaled", "Object Diagnostics",
                                                    "Formula Diagnostics", "Bitstring w.T"}};
constinit const TNameTable<2> DISubTypeNames{{"Single", "Double"}};
constinit const TNameTable<2> DISubTypeCaptions{{"Single", "Double"}};
// Not in the order of AOSubTypeCaptions below: index 1 is floating point here and scaled there. An
// index from one table must not be used in the other.
constinit const TNameTable<3> AISubTypeNames{{"Normalized", "Floating Point", "Step Position"}};
constinit const TNameTable<3> AOSubTypeCaptions{{"Normalized", "Scaled", "Floating point"}};
// Packed captions, whereas AOModbusSubTypeCodes has a gap. The two agree for indexes 0 to 7; after
// that caption 8 matches code 16, "FP L", and caption 9 matches code 17, "FP LB".
constinit const TNameTable<10> AOModbusSubTypeCaptions{{
    "Normalized",
    "Scaled",
    "Floating point",
    "Int32",
    "UInt32",
    "Int32 (word swapped)",
    "UInt32 (word swapped)",
    "Floating Point (Big Endian - byte swapped)",
    "Floating Point (Little Endian)",
    "Floating Point (Little Endian - byte swapped)",
}};
constinit const TNameTable<5> DOPulseDefinitionNames{
    {"Inherited", "No additional definition", "Short-pulse duration", "Long-pulse duration", "Persistent output"}};
constinit const TNameTable<2> DOSpecialNames{{"GI", "Reset process"}};
constinit const TNameTable<2> ExecuteModeNames{{"Direct Execute", "Select Execute"}};
// The plus-minus sign takes two bytes in UTF-8, so the size of this text is not its number of
// characters.
constinit const TNameTable<3> AIRangeNames{{"\u00b1 Range", "+ Range", "4..20mA"}};
constinit const TNameTable<2> AORangeNames{{"0..20mA", "4..20mA"}};
constinit const TNameTable<4> AnalogGroupNames{{"none", "G1", "G2", "G3"}};
// The captions sit at the odd indexes 1, 3 and 5. The empty texts between them hold the places and
// must stay, or the later captions would move to other numbers.
constinit const TNameTable<6> ModuleAlarmPickNames{{"", "Main Mod. Al.", "", "Exp. Mod. 1 Al.", "", "Exp. Mod. 2 Al."}};
// The ordinal is not the count: gw_et5 is ordinal 2 and reads "5".
constinit const TNameTable<TGWExecutionCountCount> ExecutionCountNames{{"-", "1", "5", "Infinity"}};
// The adjacent literals join into one text, so the comma that ends each piece is needed; without
// it two entries would merge. The sixteen entries stand in the same order as
// ModbusValueFormatCodes, for example the third is "32-Bit Integer word swapped" and its code is
// "IT".
constinit const std::string_view ModbusValueFormatPickList =
    "Int16 (16-bit signed integer),Floating Point (legacy),32-Bit Integer word swapped,Floating Point (Big Endian),"
    "Floating Point (Big Endian - byte swapped),Floating Point (Little Endian),"
    "Floating Point (Little Endian - byte swapped),uint16 (16-bit unsigned integer),64-Bit Integer,"
    "FP64 (Big Endian),FP64 (Big Endian - Byte Swapped),FP64 (Little Endian),FP64 (Little Endian - Byte Swapped),"
    "32-Bit Integer,UInt32,UInt32 (word swapped)";
constinit const std::string_view FormulaOperandPickList = "I,O,S,V,M,F,T,D,C,B,A,I-DB,V-DB";
constinit const TNameTable<2> DBKindNames{{"I-DB", "V-DB"}};
constinit const TNameTable<2> AOFallbackNames{{"Normal", "Fallback"}};
constinit const std::string_view AOFallbackPickList = "Normal,Fallback";
// Extends AOFallbackNames by a third state and keeps the first two indexes. The pick list below
// repeats these texts in the same order and must be changed with them.
constinit const TNameTable<3> AOFallbackBitNames{{"Normal", "Fallback", "AI-Bit"}};
constinit const std::string_view AOFallbackBitPickList = "Normal,Fallback,AI-Bit";
constinit const TNameTable<2> NoYesNames{{"No", "Yes"}};
constinit const TNameTable<2> ObjPropNoYesNames{{"No", "Yes"}};
constinit const TNameTable<2> ObjectNoYesNames{{"No", "Yes"}};
constinit const TNameTable<2> ObjFlagNoYesNames{{"No", "Yes"}};
constinit const std::string_view NoYesPickList = "No,Yes";
constinit const TNameTable<2> PropNoYesLetters{{"n", "y"}};
constinit const TNameTable<2> PropNoYesLetters2{{"n", "y"}};

// Sub-type text codes
constinit const TNameTable<4> DISubTypeCodes{{"SN", "DB", "OBJ.DIAG", "FRM.DIAG"}};
// Long forms exist for the first two codes only. Indexes 2 and 3, the diagnostic codes of
// DISubTypeCodes, read as empty text here.
constinit const TNameTable<2> DISubTypeLongCodes{{"SINGLE", "DOUBLE"}};
constinit const TNameTable<5> AISubTypeCodes{{"NR", "FP", "SP", "SC", "BS"}};
constinit const TNameTable<5> AISubTypeLongCodes{{"NORMALIZED", "FLOATING POINT", "STEP POSITION", "SCALED", "BS"}};
// The second half repeats the first with "WT" added, so the timed variant is the index plus 4:
// "SC" is 1 and "SCWT" is 5. The order differs from AISubTypeCodes, where "FP" is 1 and not 2.
constinit const TNameTable<8> AITimeTagCodes{{"NR", "SC", "FP", "BS", "NRWT", "SCWT", "FPWT", "BSWT"}};
constinit const TNameTable<8> AITimeTagLongCodes{{"NORMALIZED", "SCALED", "FLOATING POINT", "BITSTRING",
                                                  "NORMALIZED WT", "SCALED WT", "FLOATING POINT WT",
                                                  "BITSTRING WT"}};
// The first five short time-choice names with a blank in front, ready to append. Choices 5 to 7
// lie past the end and give no suffix, not "?(5)".
constinit const TNameTable<5> TimeTagSuffixes{{" NTime", " STime", " LTime", " NTime/STime", " NTime/LTime"}};
constinit const TNameTable<3> DOSubTypeCodes{{"SN", "DB", "RS"}};
constinit const TNameTable<5> DOPulseSuffixes{{" INH", " N.A.D", " S-P.D", " L-P.D", " PRST"}};
// Prefixes end in a blank, where the suffix tables begin with one, so the parts can be joined
// without adding a separator.
constinit const TNameTable<2> DOSpecialPrefixes{{"GI ", "Reset "}};
constinit const TNameTable<2> ExecuteModeSuffixes{{" D.Ex", " S.Ex"}};
constinit const TNameTable<3> AOSubTypeCodes{{"N", "S", "F"}};
// Codes 8 to 15 are unused and read as empty text. A reader that searches for a code should
// therefore not treat an empty text as a match.
constinit const TNameTable<18> AOModbusSubTypeCodes = Sparse<18>({
    {0, "N"},
    {1, "S"},
    {2, "F"},
    {3, "INT"},
    {4, "UINT"},
    {5, "INT W"},
    {6, "UINT W"},
    {7, "FP BB"},
    {16, "FP L"},
    {17, "FP LB"},
});
constinit const TNameTable<16> ModbusValueFormatCodes{{"Int16", "FP", "IT", "FP B", "FP BB", "FP L", "FP LB",
                                                       "UINT16", "Int64", "FP64 B", "FP64 BB", "FP64 L",
                                                       "FP64 LB", "Int32", "UINT", "UINT W"}};
// Shifted by one against VHPSignalNames below: "VHP.AO1" is index 1 here and index 0 there.
// Indexes 0 and 3 have no name.
constinit const TNameTable<4> VHPAONames{{"", "VHP.AO1", "VHP.AO2", ""}};
constinit const TNameTable<6> VHPSignalNames{
    {"VHP.AO1", "VHP.AO2", "VHP.response", "VHP.t1", "VHP.t2", "VHP.value"}};
// The letter "C" appears at indexes 5 and 9, so a letter alone does not always identify an index.
// An index past the end gives the zero character.
constinit const TSafeTable<char, 12> SpaBusCategoryLetters{
    {'I', 'O', 'S', 'V', 'M', 'C', 'F', 'T', 'D', 'C', 'B', 'A'}};

// Type codes are used directly as indexes, which leaves 5 to 99 empty. Both halves repeat the
// texts of ObjTypeUpNames and ObjTypeDownNames and must stay equal to them.
constinit const TNameTable<GWObjectTypeCount> GWObjectTypeNames = Sparse<GWObjectTypeCount>({
    {0, "DI"},
    {1, "AI"},
    {2, "CN"},
    {3, "TX"},
    {4, "ST"},
    {100, "DO"},
    {101, "AO"},
    {102, "DO_FN"},
    {103, "DO_P139"},
});

// Street-light signals
constinit const TNameTable<SLObjectBaseTypesCount> SLObjectBaseTypeNames{{"TX", "ST", "DI", "DO", "AI", "AO", "CN"}};
constinit const TNameTable<SLPositionCount> SLBrowseNames = MakeSLBrowseNames();
// Copies the views of the compile-time table, so the names and the sets below come from the same
// source.
constinit const TNameTable<SLObjectBaseTypesCount * SLPositionCount> SLSignalNames = kSLSignalNames;
constinit const TSafeTable<TSLPositionSet, SLObjectBaseTypesCount> SLPositionsByBaseType =
    MakeSLPositionsByBaseType();

// Linux settings vocabulary
constinit const TNameTable<TGWGeneralGPSPortCount> GPSPortNames{{"Optical", "3-RS232", "5-RS422", "-", ""}};
// Uses the same ordinals as GPSPortNames with other captions: gw_gpsRS422 reads "5-RS422" there
// and "C4-RS485" here. The caller has to choose the table that fits the device.
constinit const TNameTable<TGWGeneralGPSPortCount> GPSPortNamesC4{{"Optical", "-", "C4-RS485", "C1", "C4"}};
constinit const TNameTable<TGWModemNetworkSelectionCount> ModemNetworkSelectionNames{
    {"", "Fixed to 2G", "Fixed to 3G", "Fixed to 4G", "Automatic", "Highest generation"}};
constinit const TNameTable<3> PPPAuthNames{{"", "PAP", "CHAP"}};
constinit const TNameTable<3> LogConfLevelNames{{"INFO", "DEBUG", "TRACE"}};
constinit const TNameTable<2> SSHKeyTypeNames{{"ssh-rsa", "ssh-dss"}};
constinit const TNameTable<5> OpenVPNAuthDigestNames{{"SHA1", "SHA224", "SHA256", "SHA384", "SHA512"}};
// The position is the meaning, and the order follows neither strength nor key length throughout. A
// new cipher belongs at the end, so that existing indexes keep their names.
constinit const TNameTable<15> OpenVPNCipherNames{{"BF-CBC", "DES-CBC", "RC2-CBC", "DES-EDE-CBC", "DES-EDE3-CBC",
                                                   "DESX-CBC", "RC2-40-CBC", "CAST5-CBC", "RC2-64-CBC",
                                                   "AES-128-CBC", "AES-128-GCM", "AES-192-CBC", "AES-192-GCM",
                                                   "AES-256-CBC", "AES-256-GCM"}};
// Indexed by a truth value: false converts to 0 and true to 1. The lower-case spelling is the form
// XML Schema uses for booleans.
constinit const TNameTable<2> XMLBoolNames{{"false", "true"}};

}  // namespace gw
