// The keyword tables and the section tables of the CSV file: which reader takes the
// data lines of each section on a load, and which writers a save runs, in file order.
#include "setup_CSVFileFormat.h"
#include "setup_CSVFileFormat_objects.h"
#include "setup_CSVFileFormat_sectionsGPD.h"

namespace gw {

// Ties section keywords to ids, and ids to the functions that read or write a section. On a load,
// a keyword line yields an id from the keyword tables, and the dispatch yields the reader for the
// data lines that follow. On a save, a row's place in the writer list sets the section's place in
// the file. Two keywords may share an id: "#opcobjects" ends in the same reader as "#slobjects". A
// new section therefore needs a keyword and an id, plus a row in each table that is to handle it.
const std::array<TCSVKeyword, 26> CSVMainSections{{
    {"#general configuration", csvs_General},
    {"#zrk filter configuration", csvs_ZRKFilter},
    {"#modem configuration", csvs_Modem},
    {"#port configuration", csvs_Port},
    {"#reqport configuration", csvs_ReqPort},
    {"#tempport configuration", csvs_TempPort},
    {"#port tcp/ip configuration", csvs_PortTCPIP},
    {"#port iec104 params", csvs_PortIEC104Params},
    {"#device configuration", csvs_Device},
    {"#61850 device configuration", csvs_61850Device},
    {"#61850 reportcontrol configuration", csvs_61850ReportControl},
    {"#object configuration", csvs_Object},
    {"#formula object configuration", csvs_Formula},
    {"#zrk additional info", csvs_ZRKAdditionalInfo},
    {"#port mirroring", csvs_PortMirroring},
    {"#port direct protocol translation", csvs_DirectProtoTrans},
    {"#port transparent", csvs_PortTransparent},
    {"#time zones", csvs_TimeZones},
    {"#zrk-xa sockets", csvs_ZRKXASockets},
    {"#qbm io", csvs_QBMIO},
    {"#vuv io", csvs_VUVIO},
    {"#slobjects", csvs_SLObjects},
    {"#opcobjects", csvs_SLObjects},
    {"#sms data", csvs_SMSData},
    {"#qbm2 io", csvs_QBM2IO},
    {"#history", csvs_History},
}};

// "#di" is also the start of "#di filter buttons" and "#di filters", as "#do" is of "#do filters",
// so the short keywords stand last. A search that compares only the start of a line and takes the
// first match depends on that order. Both short keywords give the same id, so the id alone does
// not tell them apart.
const std::array<TCSVKeyword, 9> CSVSubSections{{
    {"#di filter buttons", csvs_DIFilterButtons},
    {"#di filters", csvs_DIFilters},
    {"#do filters", csvs_DOFilters},
    {"#zrk digital filters", csvs_ZRKDigitalFilters},
    {"#zrk analog filters", csvs_ZRKAnalogFilters},
    {"#nextdeviceobjects", csvs_NextDeviceObjects},
    {"#socket", csvs_Socket},
    {"#di", csvs_QBMIODIDO},
    {"#do", csvs_QBMIODIDO},
}};

// The wrapper type of a row says what its reader is handed besides the format object: a port
// reader gets a Port, a device reader a Device, a plain line reader nothing more. It has to fit
// the reader's signature. The three kinds of port section share CSVReadPort.
const TCSVDispatch& CSVFullLoadDispatch() {
  // Built once, on the first call. The imports copy rows out of it with Only() and leave this
  // table unchanged.
  static const TCSVDispatch dispatch{
      {csvs_General, TCSVLineReader{CSVReadGeneral}},
      {csvs_Modem, TCSVLineReader{CSVReadModem}},
      {csvs_Port, TCSVPortReader{CSVReadPort}},
      {csvs_ReqPort, TCSVPortReader{CSVReadPort}},
      {csvs_TempPort, TCSVPortReader{CSVReadPort}},
      {csvs_PortTCPIP, TCSVLineReader{CSVReadPortTCPIP}},
      {csvs_PortIEC104Params, TCSVLineReader{CSVReadPortIEC104}},
      {csvs_Device, TCSVDeviceReader{CSVReadDevice}},
      {csvs_61850Device, TCSVLineReader{CSVRead61850Device}},
      {csvs_61850ReportControl, TCSVLineReader{CSVRead61850ReportControl}},
      {csvs_PortMirroring, TCSVLineReader{CSVReadPortMirroring}},
      {csvs_DirectProtoTrans, TCSVLineReader{CSVReadDirectProtoTrans}},
      {csvs_PortTransparent, TCSVLineReader{CSVReadPortTransparent}},
      {csvs_TimeZones, TCSVLineReader{CSVReadTimeZone}},
      {csvs_SMSData, TCSVLineReader{CSVReadSMS}},
      {csvs_History, TCSVLineReader{CSVReadHistory}},
      // The ZRK-XA socket lines are read and dropped.
      {csvs_ZRKXASockets, TCSVLineReader{}},
      {csvs_Object, TCSVObjectReader{ReadCSVObjectRow}},
      {csvs_Formula, TCSVFormulaReader{ReadCSVFormulaRow}},
      {csvs_SLObjects, TCSVLineReader{ReadCSVSLObjectRow}},
  };
  return dispatch;
}

// A row with {} keeps the section's place in the order but has no writer, so code that walks the
// list must test write before calling it. csvs_ReqPort and csvs_TempPort can be read but have no
// row of their own here.
const std::vector<TCSVWriterRow>& CSVFullSaveSections() {
  // "#QBM IO" and "#QBM2 IO" share one writer, which writes the one the product has.
  static const std::vector<TCSVWriterRow> rows{
      {csvs_General, CSVWriteGeneral},
      {csvs_ZRKFilter, {}},
      {csvs_Modem, CSVWriteModem},
      {csvs_Port, CSVWritePorts},
      {csvs_PortTCPIP, CSVWritePortTCPIP},
      {csvs_PortIEC104Params, CSVWritePortIEC104},
      {csvs_PortMirroring, CSVWritePortMirroring},
      {csvs_DirectProtoTrans, CSVWriteDirectProtoTrans},
      {csvs_PortTransparent, CSVWritePortTransparent},
      {csvs_TimeZones, CSVWriteTimeZones},
      {csvs_SMSData, CSVWriteSMS},
      {csvs_Device, CSVWriteDevices},
      {csvs_61850Device, CSVWrite61850Devices},
      {csvs_61850ReportControl, CSVWrite61850ReportControl},
      {csvs_Object, WriteCSVObjectSection},
      {csvs_Formula, WriteCSVFormulaSection},
      {csvs_ZRKAdditionalInfo, {}},
      {csvs_QBMIO, {}},
      {csvs_VUVIO, {}},
      {csvs_SLObjects, WriteCSVSLObjectSection},
      {csvs_History, CSVWriteHistory},
  };
  return rows;
}

// Leaves out the general settings, modem, SMS data and history, and keeps the remaining sections
// in the same relative order as the full save. A section added to the full list reaches templates
// only if it is added here too.
const std::vector<TCSVWriterRow>& CSVTemplateSections() {
  // The port section's keyword follows the template's port-creation mode.
  static const std::vector<TCSVWriterRow> rows{
      {csvs_Port, CSVWritePorts},
      {csvs_PortTCPIP, CSVWritePortTCPIP},
      {csvs_PortIEC104Params, CSVWritePortIEC104},
      {csvs_PortMirroring, CSVWritePortMirroring},
      {csvs_DirectProtoTrans, CSVWriteDirectProtoTrans},
      {csvs_PortTransparent, CSVWritePortTransparent},
      {csvs_TimeZones, CSVWriteTimeZones},
      {csvs_Device, CSVWriteDevices},
      {csvs_61850Device, CSVWrite61850Devices},
      {csvs_61850ReportControl, CSVWrite61850ReportControl},
      {csvs_Object, WriteCSVObjectSection},
      {csvs_Formula, WriteCSVFormulaSection},
      {csvs_SLObjects, WriteCSVSLObjectSection},
  };
  return rows;
}

}  // namespace gw
