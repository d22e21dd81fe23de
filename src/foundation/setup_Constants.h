/*
 * Defines the enumerations, the sets built over them and the bounds-checked tables that turn an
 * ordinal into a caption, keyword or number. An enumerator converts to its ordinal, which selects
 * a table entry or a set member, so enumeration order, table order and set contents have to agree.
 * The count constants size both sides. Tables are declared here and filled in the source file,
 * while the field sets are compile-time constants from which each device kind's columns are
 * derived by subtraction. Two visible-field sets are the only state that can change.
 */
#pragma once
// The shared vocabulary: device kinds, grid fields, file types, built-in I/O variants and
// small choice lists, their sets, and the caption and name tables indexed by them.
// Ordinals never change: tables, sets and the capability table are indexed by them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "setup_enumset.h"

namespace gw {

// ---------------------------------------------------------------------------------------
// Enumerations

enum TForm_SetupVer : std::uint8_t {
  // The order is that of SetupVerNames, so svQBM, ordinal 6, reads "QBM0". svNone and svUnknown
  // are ordinary entries with names of their own.
  svQB5, svVU6, svVU6e, svZRK_A, svZRK_XA, svQBMC, svQBM, svQB7, svVUV, svHLG, svNone, svUnknown
};
// Derived from the last enumerator, as are the other counts here. An enumerator added behind
// svUnknown is left out of tables and sets until this line names it instead. A table with too few
// texts still compiles and leaves its last entries empty.
inline constexpr std::size_t TForm_SetupVerCount = svUnknown + 1;

// The fixed one-byte type lets any byte be cast to the enumeration with a defined result, even one
// without an enumerator. The table lookup then handles values past the end.
enum TGWPortFields : std::uint8_t {
  // gw_pfEmpty takes ordinal 0 so that real fields start at 1. Its caption is empty, and
  // AllPortFields leaves it out.
  gw_pfEmpty, gw_pfProtocol, gw_pfBaudRate, gw_pfParity, gw_pfStopBit, gw_pfDataBits,
  gw_pfModemChatFile, gw_pfCommunicationMode, gw_pfTcpIP, gw_pfPollingAnsweringDelay,
  gw_pfPortLinkAddress, gw_pfStatusAddr, gw_pfPortLinkAddressLength, gw_pfIECPortASDUAddress,
  gw_pfLengthOfASDUAddress, gw_pfIECObjectLength, gw_pfCauseOfTransmissionLength,
  gw_pfUpProtocolSubVersion, gw_pfAllowRouting, gw_pfQueryTimeout,
  gw_pfFailedQueryCountfordisablingcontr, gw_pfQueryIntervalforRetryBalmode, gw_pfSupressEcho,
  gw_pfReplaceEventhrs, gw_pfWatchdog, gw_pfTimeSettings, gw_pfAllowTimeSync, gw_pfLogging,
  gw_pfTimezone, gw_pfComment
};
inline constexpr std::size_t TGWPortFieldsCount = gw_pfComment + 1;

// One run of ordinals, 0 to 61, covers the three prefixes gw_of, gw_ozrk and gw_off, so fields of
// different groups can share one set. gw_ofOPCLinkID (3) and gw_offOPCLinkID (49) are two separate
// fields despite the similar names.
enum TGWObjectFields : std::uint8_t {
  gw_ofEmpty, gw_ofDevnr, gw_ofObjnr, gw_ofOPCLinkID, gw_ofType, gw_ofAnalogGroup,
  gw_ofSubTypeUp, gw_ofSubTypeDown, gw_ofSubType, gw_ofInvert, gw_ofFnCode, gw_ofInfonr,
  gw_ofIndex, gw_ofObjAddrDown, gw_of61850Dataset, gw_of61850, gw_ofObjAddrUp,
  gw_ozrkTolerantph, gw_ozrkIntolerantph, gw_ozrkBaseper, gw_ozrkChangecnt, gw_ozrkLockoutMult,
  gw_ozrkImpcnt, gw_ozrkDIDOAIAOno, gw_ozrkPulseLen, gw_ozrkPulseCount, gw_ozrkMeasRange,
  gw_ozrkAvgper, gw_ozrkZerozone, gw_ofObjName, gw_ofObjFullName, gw_ofComment, gw_ofDB1Fs,
  gw_ofDB2Fs, gw_ofRawMin, gw_ofRawMax, gw_ofScaleMin, gw_ofScaleMax, gw_ofForbPorts,
  gw_ofCritMinFsOnEvNr, gw_ofCritMaxFsOffEvNr, gw_ofIntermediateEvNr, gw_ofErrorEvNr,
  gw_ofForbidCalling, gw_ofChNr, gw_ofNoFlags, gw_ofNoCsvLog, gw_ofNoMainLog, gw_offModule,
  gw_offOPCLinkID, gw_offLEDno, gw_offFormula, gw_offDOaddr, gw_offExecutionCount, gw_offDelay,
  gw_offDenyDO, gw_offBlinkLED, gw_offEnableFirstControl, gw_ofGIOff, gw_ofIFR, gw_ofProps,
  gw_ofFilterChange
};
inline constexpr std::size_t TGWObjectFieldsCount = gw_ofFilterChange + 1;

// Ordinals follow GWDeviceFieldCaptions. Unlike the port fields, ordinal 0 has a caption there,
// "Device nr -->", although AllDeviceFields excludes it as well.
enum TGWDeviceFields : std::uint8_t {
  gw_dfEmpty, gw_dfObjects, gw_dfLinkaddr, gw_dfLinkaddrlen, gw_dfASDUaddr, gw_dfASDUaddrlen,
  gw_dfObjectaddrlen, gw_dfCauseOfTransmissionLength, gw_dfInUse, gw_dfPort,
  gw_dfProtocolSubVersion, gw_dfProtocol, gw_dfMinuteTimeSync, gw_dfTimeSyncInterval,
  gw_dfForwardGI, gw_dfTimeSyncForward, gw_dfSignalBlocking, gw_dfLoadXML, gw_dfBRCB,
  gw_dfReplaceEventhrs, gw_dfASDUtransfer, gw_dfClearOutputBufOnEvent, gw_dfOPCLinkID,
  gw_dfComment
};
inline constexpr std::size_t TGWDeviceFieldsCount = gw_dfComment + 1;

enum SLObjectFields : std::uint8_t {
  sl_ofSource, sl_ofFeeder, sl_ofPosition, sl_ofBaseType, sl_ofFeederType, sl_ofBrowseName,
  sl_ofUsed, sl_ofNodeID, sl_ofFeedback, sl_ofAddrUp, sl_ofName, sl_ofOff, sl_ofOn,
  sl_ofAlarmDown, sl_ofAlarmUp, sl_ofAlarmCheck, sl_ofUnit, sl_ofPeriodicSave
};
inline constexpr std::size_t SLObjectFieldsCount = sl_ofPeriodicSave + 1;

// The ordinal is also the row number in SLSignalNames, so a change of order would move whole
// blocks of 120 entries. A new type at the end adds one row.
enum SLObjectBaseTypes : std::uint8_t { sl_btTX, sl_btST, sl_btDI, sl_btDO, sl_btAI, sl_btAO, sl_btCN };
inline constexpr std::size_t SLObjectBaseTypesCount = sl_btCN + 1;

// gw_fileCSV and gw_fileCSV_UTF8 share an extension and differ in their filter caption, so the
// type has to be carried along with a file name and not worked out from it.
enum TGW_SaveType : std::uint8_t {
  gw_fileNone, gw_fileCSV, gw_fileCSV_UTF8, gw_fileBIN, gw_fileTARXZ, gw_fileAny, gw_file2000CSV,
  gw_fileXML, gw_fileSTCSV
};
inline constexpr std::size_t TGW_SaveTypeCount = gw_fileSTCSV + 1;

enum TConf_ioType : std::uint8_t {
  gw_iotNone, gw_iotZRK, gw_iotZRKA, gw_iotZRKXA, gw_iotQBM, gw_iotQBM8DI, gw_iotQBM8DI3DO,
  gw_iotQBM16DI6DO, gw_iotVUV8DI4DO, gw_iotVUV16DI8DO, gw_iotVUV16DI8DO1D, gw_iotVUV24DI12DO,
  gw_iotVUV24DI12DO1D, gw_iotVUV19DI4DO, gw_iotVUV31DI6DO, gw_iotVUV31DI6DO1D, gw_iotVUV43DI8DO,
  gw_iotVUV43DI8DO1D, gw_iotVUV43DI8DO2D, gw_iotVUV15DI4DO, gw_iotVUV27DI6DO, gw_iotVUV27DI6DO1D,
  gw_iotVUV39DI8DO, gw_iotVUV39DI8DO1D, gw_iotVUV39DI8DO2D
};
inline constexpr std::size_t TConf_ioTypeCount = gw_iotVUV39DI8DO2D + 1;

enum TGWModemNetworkSelection : std::uint8_t {
  gw_mNone, gw_mGSM_EDGE, gw_mUTRAN, gw_m4G, gw_mAutomatic, gw_mLatest
};
inline constexpr std::size_t TGWModemNetworkSelectionCount = gw_mLatest + 1;

// Two caption tables are indexed by these ordinals, GPSPortNames and GPSPortNamesC4, so a new port
// needs a text in both.
enum TGWGeneralGPSPort : std::uint8_t { gw_gpsOptical, gw_gpsRS232, gw_gpsRS422, gw_gpsC1, gw_gpsHLKOptical };
inline constexpr std::size_t TGWGeneralGPSPortCount = gw_gpsHLKOptical + 1;

// Includes three values without a known meaning, so that the numbers 5 to 7 are still valid
// members and table indexes.
enum TGWSubTypeUpTimeChoice : std::uint8_t {
  gw_stutcWithoutTime, gw_stutcWithShortTime, gw_stutcWithLongTime, gw_stutcWithShortTimetag,
  gw_stutcWithLongTimetag, gw_stutcUnKnown5, gw_stutcUnKnown6, gw_stutcUnKnown7
};
inline constexpr std::size_t TGWSubTypeUpTimeChoiceCount = gw_stutcUnKnown7 + 1;

enum TCyclicAISelection : std::uint8_t { gw_cai_OFF, gw_cai_OnePerSec, gw_cai_AllPerSec };
inline constexpr std::size_t TCyclicAISelectionCount = gw_cai_AllPerSec + 1;

enum TGWPreCommit : std::uint8_t {
  gw_pcNone, gw_pcAdd, gw_pcAddN, gw_pcUpdate, gw_pcUpdateN, gw_pcDelete, gw_pcToPLC
};
inline constexpr std::size_t TGWPreCommitCount = gw_pcToPLC + 1;

enum TGWPortConnType : std::uint8_t {
  gw_pctNoControl, gw_pctRTS_CTS_Control, gw_pctModemCallout, gw_pctTcpIP, gw_pctTcpIPClient,
  gw_pctTcpIPServer
};
inline constexpr std::size_t TGWPortConnTypeCount = gw_pctTcpIPServer + 1;

// The enumerators are ordinals and not counts: gw_et5 has the value 2 and gw_etInfinity the value
// 3. Code that needs the number of executions has to translate them.
enum TGWExecutionCount : std::uint8_t { gw_etNone, gw_et1, gw_et5, gw_etInfinity };
inline constexpr std::size_t TGWExecutionCountCount = gw_etInfinity + 1;

enum TAddrNumberFormat : std::uint8_t { anf_int, anf_bytegroups, anf_hexbytegroups };
inline constexpr std::size_t TAddrNumberFormatCount = anf_hexbytegroups + 1;

// ---------------------------------------------------------------------------------------
// Sets

using TForm_SetupVerSet = TEnumSet<TForm_SetupVer, TForm_SetupVerCount>;
using TGWGeneralGPSPortSet = TEnumSet<TGWGeneralGPSPort, TGWGeneralGPSPortCount>;
using TGWPortFieldsSet = TEnumSet<TGWPortFields, TGWPortFieldsCount>;
using TGWObjectFieldsSet = TEnumSet<TGWObjectFields, TGWObjectFieldsCount>;
using TGWDeviceFieldsSet = TEnumSet<TGWDeviceFields, TGWDeviceFieldsCount>;
using TGWSaveTypeSet = TEnumSet<TGW_SaveType, TGW_SaveTypeCount>;
using TGWPortConnTypeSet = TEnumSet<TGWPortConnType, TGWPortConnTypeCount>;
using TByteSet = TEnumSet<std::uint8_t, 256>;

// Port protocol numbers 0 to 63 in one 64-bit word (bit n = protocol n). Numbers outside
// 0..63 are never members: Include ignores them and Contains answers false.
class TGWPRTProtocolSet {
  // The whole state of the set. Since all 64 bits stand for valid members, no bit pattern is
  // invalid and nothing has to be masked off.
  std::uint64_t bits_ = 0;

  // Guards the shifts below, because shifting a 64-bit value by a negative amount or by 64 or more
  // is undefined in C++. The wide parameter keeps a large number from being cut down into the
  // range: 4294967301 stays out of range instead of turning into 5.
  static constexpr bool InRange(std::int64_t n) { return n >= 0 && n < 64; }

 public:
  constexpr TGWPRTProtocolSet() = default;
  // Goes through Include, so duplicates have no effect and numbers out of range are dropped. {0,
  // 2, 70} gives the mask 5.
  constexpr TGWPRTProtocolSet(std::initializer_list<int> protocols) {
    for (int p : protocols) Include(p);
  }
  // Takes the mask as it is, and ToMask returns it unchanged, so a set survives the round trip
  // through a plain integer.
  static constexpr TGWPRTProtocolSet FromMask(std::uint64_t mask) {
    TGWPRTProtocolSet s;
    s.bits_ = mask;
    return s;
  }
  constexpr std::uint64_t ToMask() const { return bits_; }

  // The one is widened to 64 bits before the shift; as a plain int it could not reach protocols 32
  // to 63. Returning the set itself lets calls be chained.
  constexpr TGWPRTProtocolSet& Include(std::int64_t n) {
    if (InRange(n)) bits_ |= std::uint64_t{1} << n;
    return *this;
  }
  // Clears the bit with an inverted mask, so removing a number that is not a member changes
  // nothing.
  constexpr TGWPRTProtocolSet& Exclude(std::int64_t n) {
    if (InRange(n)) bits_ &= ~(std::uint64_t{1} << n);
    return *this;
  }
  // The range test must stand first: the && skips the shift when it fails.
  constexpr bool Contains(std::int64_t n) const { return InRange(n) && ((bits_ >> n) & 1U) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  // Counts the set bits with a builtin of GCC and Clang, so the result is between 0 and 64.
  constexpr int Count() const { return __builtin_popcountll(bits_); }

  // The three operators return new sets and leave their operands as they were. Inputs within 64
  // bits give results within 64 bits, so no range test is needed.
  constexpr TGWPRTProtocolSet operator|(TGWPRTProtocolSet o) const { return FromMask(bits_ | o.bits_); }
  constexpr TGWPRTProtocolSet operator&(TGWPRTProtocolSet o) const { return FromMask(bits_ & o.bits_); }
  // Keeps the members that are not in the other set: {1, 5} - {5, 9} is {1}, and the 9 has no
  // effect.
  constexpr TGWPRTProtocolSet operator-(TGWPRTProtocolSet o) const { return FromMask(bits_ & ~o.bits_); }
  constexpr TGWPRTProtocolSet& operator|=(TGWPRTProtocolSet o) { bits_ |= o.bits_; return *this; }
  constexpr bool operator==(const TGWPRTProtocolSet&) const = default;
};

// ---------------------------------------------------------------------------------------
// Set constants and variables

inline constexpr TGWPortFieldsSet AllPortFields = TGWPortFieldsSet::All() - gw_pfEmpty;
// Written as a subtraction, so a port field added to the enumeration appears here by itself unless
// it is also listed. Ten of the 29 fields are taken away, which leaves 19.
inline constexpr TGWPortFieldsSet PortFieldsQB5 =
    AllPortFields - TGWPortFieldsSet{gw_pfStatusAddr, gw_pfPortLinkAddressLength, gw_pfModemChatFile,
                                     gw_pfTcpIP, gw_pfAllowRouting, gw_pfReplaceEventhrs,
                                     gw_pfTimeSettings, gw_pfCauseOfTransmissionLength,
                                     gw_pfAllowTimeSync, gw_pfTimezone};
inline constexpr TGWPortFieldsSet PortFieldsVU6 = AllPortFields - gw_pfAllowRouting;
// Builds on PortFieldsVU6, so a field removed there disappears here too. This leaves 27 of the 29
// fields.
inline constexpr TGWPortFieldsSet PortFieldsQBM = PortFieldsVU6 - gw_pfModemChatFile;

inline constexpr TGWDeviceFieldsSet AllDeviceFields = TGWDeviceFieldsSet::All() - gw_dfEmpty;
// Leaves 17 of the 23 device fields. It keeps gw_dfReplaceEventhrs, which DeviceFieldsVU6 below
// removes, so neither of the two sets contains the other.
inline constexpr TGWDeviceFieldsSet DeviceFieldsQB5 =
    AllDeviceFields - TGWDeviceFieldsSet{gw_dfLoadXML, gw_dfBRCB, gw_dfLinkaddrlen,
                                         gw_dfObjectaddrlen, gw_dfTimeSyncInterval,
                                         gw_dfASDUtransfer};
inline constexpr TGWDeviceFieldsSet DeviceFieldsVU6 = AllDeviceFields - gw_dfReplaceEventhrs;

// Lets code ask whether a connection runs over TCP/IP with one membership test. A new TCP/IP
// connection type has to be added here by hand.
inline constexpr TGWPortConnTypeSet TcpIpConnTypes{gw_pctTcpIP, gw_pctTcpIPClient, gw_pctTcpIPServer};

// Written by the port and device grids only.
inline TGWPortFieldsSet VisiblePortFields = AllPortFields;
// An inline variable is one object for the whole program, so a change made by a grid is seen by
// all code that includes this header. Until then it holds every field but gw_dfEmpty.
inline TGWDeviceFieldsSet VisibleDeviceFields = AllDeviceFields;

// ---------------------------------------------------------------------------------------
// Tables. Indexes often come from file bytes: a lookup past the end yields the empty
// value (empty text, 0, #0, empty set) instead of reading outside the table.

template <typename T, std::size_t N>
struct TSafeTable {
  // Public and without a constructor, so that tables can be filled with plain braces at compile
  // time. Access through this member skips the bounds check of operator[]; use it only with an
  // index known to be below N.
  std::array<T, N> items;

  // The length as a type-level constant, for use where no table object is at hand. It counts
  // slots, gaps included, and not the filled entries.
  static constexpr std::size_t Size = N;
  constexpr std::size_t size() const { return N; }
  // Any integer or enumeration works as index; negative ints wrap to a huge size_t.
  constexpr T operator[](std::size_t i) const { return i < N ? items[i] : T{}; }
  // A range-for visits every slot, gaps too. In tables with unused numbers, such as
  // GWProtocolNames, a loop that fills a list has to skip the empty texts itself.
  constexpr auto begin() const { return items.begin(); }
  constexpr auto end() const { return items.end(); }
};

// A lookup returns a view and copies no characters. Test a result with empty() and not by its
// pointer: a gap or an index past the end has a null data(), while an entry written as "" has not.
template <std::size_t N>
using TNameTable = TSafeTable<std::string_view, N>;

// Device kind and file types
extern const TNameTable<TForm_SetupVerCount> SetupVerNames;
// A const object is normally private to its source file. These extern declarations give the
// definitions external linkage, so a table defined without one here could not be linked from
// elsewhere.
extern const TNameTable<TGW_SaveTypeCount> SaveTypeExtensions;
extern const TNameTable<TGW_SaveTypeCount> SaveTypeExtNames;
extern const TNameTable<TGW_SaveTypeCount> SaveTypeFilters;

// Port vocabulary
extern const TNameTable<TGWPortFieldsCount> GWPortFieldCaptions;
extern const TNameTable<TGWPortConnTypeCount> GWPortConnTypeNames;
extern const TNameTable<TGWSubTypeUpTimeChoiceCount> SubTypeUpTimeChoiceNames;
extern const TNameTable<TGWSubTypeUpTimeChoiceCount> SubTypeUpTimeChoiceShortNames;
// The size 15 is written out here and at BaudRateValues, with no shared constant. Adding a rate
// means changing both declarations and both definitions.
extern const TNameTable<15> BaudRateNames;
extern const TSafeTable<std::int32_t, 15> BaudRateValues;
extern const TNameTable<3> ParityNames;
extern const TNameTable<2> StopBitNames;
extern const TNameTable<2> DataBitNames;
extern const TNameTable<4> UpProtocolSubVersionNames;
extern const TNameTable<2> ByteLength2Names;
extern const TNameTable<3> ByteLength3Names;
extern const TNameTable<2> PortNoYesNames;
extern const TNameTable<2> PortNoYesNames2;
extern const TNameTable<2> PortDevNoYesNames;
extern const TNameTable<3> PortLoggingNames;
extern const std::string_view TerminalTypePickList;
extern const TNameTable<2> WebServerNames;

// Port protocol numbers 0 to 37; unused numbers have empty names.
inline constexpr std::size_t GWProtocolCount = 38;
// TGWPRTProtocolSet accepts numbers up to 63, but names end at 37. Protocol 40 can therefore be a
// set member while its name reads as empty text.
extern const TNameTable<GWProtocolCount> GWProtocolNames;
extern const TNameTable<GWProtocolCount> GWProtocolShortNames;

// Device vocabulary
extern const TNameTable<TGWDeviceFieldsCount> GWDeviceFieldCaptions;
extern const TNameTable<2> DeviceYesNoNames;
extern const TNameTable<3> SpabusSubVersionNames;
extern const TNameTable<4> IecSubVersionCodes;
extern const TNameTable<8> ModbusSubVersionCodes;
extern const TNameTable<3> ModbusTransportNames;
extern const TNameTable<4> VankoSubVersionCodes;
extern const TNameTable<2> SubVersionSuffixes;
extern const TNameTable<100> GWProtocolSubVersionNames;

// Object vocabulary
extern const TNameTable<5> ObjTypeUpNames;
// Covers the downstream types from 0, so subtract 100 from the type code first. GWObjectTypeNames
// takes the full code.
extern const TNameTable<4> ObjTypeDownNames;
extern const TNameTable<9> ObjectValueTypeNames;
extern const TNameTable<2> DISubTypeNames;
extern const TNameTable<2> DISubTypeCaptions;
extern const TNameTable<3> AISubTypeNames;
extern const TNameTable<3> AOSubTypeCaptions;
extern const TNameTable<10> AOModbusSubTypeCaptions;
extern const TNameTable<5> DOPulseDefinitionNames;
extern const TNameTable<2> DOSpecialNames;
extern const TNameTable<2> ExecuteModeNames;
extern const TNameTable<3> AIRangeNames;
extern const TNameTable<2> AORangeNames;
extern const TNameTable<4> AnalogGroupNames;
extern const TNameTable<6> ModuleAlarmPickNames;
extern const TNameTable<TGWExecutionCountCount> ExecutionCountNames;
extern const std::string_view ModbusValueFormatPickList;
extern const std::string_view FormulaOperandPickList;
extern const TNameTable<2> DBKindNames;
extern const TNameTable<2> AOFallbackNames;
extern const std::string_view AOFallbackPickList;
extern const TNameTable<3> AOFallbackBitNames;
extern const std::string_view AOFallbackBitPickList;
extern const TNameTable<2> NoYesNames;
extern const TNameTable<2> ObjPropNoYesNames;
extern const TNameTable<2> ObjectNoYesNames;
extern const TNameTable<2> ObjFlagNoYesNames;
extern const std::string_view NoYesPickList;
extern const TNameTable<2> PropNoYesLetters;
extern const TNameTable<2> PropNoYesLetters2;

// Sub-type text codes of data objects (written to and parsed from configuration files)
extern const TNameTable<4> DISubTypeCodes;
extern const TNameTable<2> DISubTypeLongCodes;
extern const TNameTable<5> AISubTypeCodes;
extern const TNameTable<5> AISubTypeLongCodes;
extern const TNameTable<8> AITimeTagCodes;
extern const TNameTable<8> AITimeTagLongCodes;
extern const TNameTable<5> TimeTagSuffixes;
extern const TNameTable<3> DOSubTypeCodes;
extern const TNameTable<5> DOPulseSuffixes;
extern const TNameTable<2> DOSpecialPrefixes;
extern const TNameTable<2> ExecuteModeSuffixes;
extern const TNameTable<3> AOSubTypeCodes;
extern const TNameTable<18> AOModbusSubTypeCodes;
// One code for each entry of ModbusValueFormatPickList, in the same order; the two have to be
// extended together.
extern const TNameTable<16> ModbusValueFormatCodes;
extern const TNameTable<4> VHPAONames;
extern const TNameTable<6> VHPSignalNames;
extern const TSafeTable<char, 12> SpaBusCategoryLetters;

// Object type codes 0 to 103; codes below 100 are upstream, from 100 downstream.
inline constexpr std::size_t GWObjectTypeCount = 104;
// Takes a type code without any offset. Unused codes and codes from 104 up both give empty text,
// so one test for an empty name covers both.
extern const TNameTable<GWObjectTypeCount> GWObjectTypeNames;

// Street-light signals: positions 0 to 119 per base type.
inline constexpr std::size_t SLPositionCount = 120;
using TSLPositionSet = TEnumSet<std::uint8_t, SLPositionCount>;
// The first index range, 0 to 6, of the flattened signal table; SLBrowseNames covers the second, 0
// to 119.
extern const TNameTable<SLObjectBaseTypesCount> SLObjectBaseTypeNames;
// Depends on the position alone, so one browse name serves several base types: position 12 is
// "Guard" for both "DI_GRD" and "DO_GRD".
extern const TNameTable<SLPositionCount> SLBrowseNames;
// Entry = base type ordinal * 120 + position.
extern const TNameTable<SLObjectBaseTypesCount * SLPositionCount> SLSignalNames;
// Tells whether a base type can use a position without reading the name table. A base type past
// the end gives an empty set, so every position is refused for it.
extern const TSafeTable<TSLPositionSet, SLObjectBaseTypesCount> SLPositionsByBaseType;

// Linux settings vocabulary
extern const TNameTable<TGWGeneralGPSPortCount> GPSPortNames;
extern const TNameTable<TGWGeneralGPSPortCount> GPSPortNamesC4;
extern const TNameTable<TGWModemNetworkSelectionCount> ModemNetworkSelectionNames;
extern const TNameTable<3> PPPAuthNames;
extern const TNameTable<3> LogConfLevelNames;
extern const TNameTable<2> SSHKeyTypeNames;
extern const TNameTable<5> OpenVPNAuthDigestNames;
extern const TNameTable<15> OpenVPNCipherNames;
extern const TNameTable<2> XMLBoolNames;

}  // namespace gw
