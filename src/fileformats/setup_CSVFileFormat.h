#pragma once
// The CSV configuration file: its frame (first line, separators, escape prefix, cell
// quoting, encodings, section keywords and their order), the reading loop with its
// section dispatch, cell readers and messages, and the choice of the file version.
// The section readers and writers fill the two tables at the end of this header.
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "setup_FileFormat.h"
#include "setup_LinuxConf_Strings.h"
#include "setup_LinuxConf_encoding.h"

namespace gw {

class TCSVFormat;
class Port;
class Device;
class Objekt;
class ObjektFrm;
class ObjektZRK;

// Section ids: what the reader dispatches on.
enum TCSVSectionId : std::int32_t {
  csvs_None = 0,
  csvs_General = 1,
  csvs_ZRKFilter = 2,
  csvs_DIFilterButtons = 3,
  csvs_DIFilters = 4,
  csvs_DOFilters = 5,
  csvs_ZRKDigitalFilters = 10,
  csvs_ZRKAnalogFilters = 11,
  csvs_Modem = 12,
  csvs_Port = 13,
  csvs_PortTCPIP = 14,
  csvs_Device = 15,
  csvs_61850ReportControl = 16,
  csvs_Object = 17,
  csvs_NextDeviceObjects = 18,
  csvs_Formula = 19,
  csvs_ZRKAdditionalInfo = 20,
  csvs_PortMirroring = 21,
  csvs_DirectProtoTrans = 22,
  csvs_TimeZones = 23,
  csvs_ZRKXASockets = 24,
  csvs_QBMIO = 25,
  csvs_SMSData = 26,
  csvs_Socket = 27,
  csvs_QBMIODIDO = 28,
  csvs_PortTransparent = 32,
  csvs_QBM2IO = 33,
  csvs_VUVIO = 34,
  csvs_SLObjects = 35,
  csvs_History = 36,
  csvs_PortIEC104Params = 37,
  csvs_ReqPort = 51,
  csvs_TempPort = 52,
  csvs_61850Device = 56,
  csvs_Skip = 99,
};
inline constexpr std::int32_t CSVSectionIdCount = 101;

struct TCSVKeyword {
  const char* keyword;  // lower case, matched as the start of a line in any case
  std::int32_t id;
};
// Searched in this order, main list first: the first keyword that starts a line wins.
extern const std::array<TCSVKeyword, 26> CSVMainSections;
extern const std::array<TCSVKeyword, 9> CSVSubSections;

// Notification codes and the cancel answer.
enum : std::int32_t {
  csvnError = 101,
  csvnWarning = 102,
  csvnInfo = 103,
  csvnQuestion = 104,
  csvnLoadBegins = 105,
  csvnAnswerCancel = 204,
};

// typ: a code above; mes1 the text; mes2 a question's caption; ret the answer (0: go on).
using TOnNotify = std::function<void(TCSVFormat* Sender, std::int32_t typ, const std::string& mes1,
                                     const std::string& mes2, std::int32_t& ret)>;

// The reader of one data line of a section. A line reader takes the line as it is; the
// others get the record the dispatcher appended for the line (within the document's
// limits; a template port row also marks its port).
using TCSVLineReader = std::function<void(TCSVFormat& f)>;
using TCSVPortReader = std::function<void(TCSVFormat& f, Port& port)>;
using TCSVDeviceReader = std::function<void(TCSVFormat& f, Device& dev)>;
using TCSVObjectReader = std::function<void(TCSVFormat& f, Objekt& obj)>;
using TCSVFormulaReader = std::function<void(TCSVFormat& f, ObjektFrm& frm)>;
using TCSVRowReader =
    std::variant<std::monostate, TCSVLineReader, TCSVPortReader, TCSVDeviceReader, TCSVObjectReader, TCSVFormulaReader>;

struct TCSVDispatchRow {
  std::int32_t id;
  TCSVRowReader read;
};

// A dispatcher: one row per section id; a section without a row is skipped (its lines
// are counted and reported as not parsed).
class TCSVDispatch {
 public:
  TCSVDispatch(std::initializer_list<TCSVDispatchRow> rows);
  void Dispatch(TCSVFormat& f, std::int32_t& mainSection) const;
  bool Has(std::int32_t id) const;
  // The same readers for the given sections only; every other section is skipped.
  TCSVDispatch Only(std::initializer_list<std::int32_t> ids) const;
  const TCSVRowReader& Row(std::int32_t id) const;
  void Set(std::int32_t id, TCSVRowReader read);

 private:
  std::array<TCSVRowReader, CSVSectionIdCount> FRows;
};

// What a section writer is told of the save.
struct TCSVWriteContext {
  bool save7z = false;      // the CSV goes into the setup archive
  std::string portCreate;   // device templates: "Req", "Temp" or other
};
using TCSVSectionWriter = std::function<void(TCSVFormat& f, TStrings& out, const TCSVWriteContext& ctx)>;
struct TCSVWriterRow {
  std::int32_t id;
  TCSVSectionWriter write;
};

// The dispatch of a full load and the writers of a full save and of a device template,
// in file order (the section readers and writers fill them).
const TCSVDispatch& CSVFullLoadDispatch();
const std::vector<TCSVWriterRow>& CSVFullSaveSections();
const std::vector<TCSVWriterRow>& CSVTemplateSections();

// Holds a flag true for a scope, also when an exception leaves it.
class TCSVFlagScope {
 public:
  explicit TCSVFlagScope(bool& flag) : Fflag(flag) { Fflag = true; }
  ~TCSVFlagScope() { Fflag = false; }
  TCSVFlagScope(const TCSVFlagScope&) = delete;
  TCSVFlagScope& operator=(const TCSVFlagScope&) = delete;

 private:
  bool& Fflag;
};

class TCSVFormat : public TFileFormat {
 public:
  static constexpr std::int32_t CurrentCSVVersion = 74;

  TCSVFormat();
  ~TCSVFormat() override;

  // ---- Separators and versions ----
  char deLimiter() const { return FdeLimiter; }
  char decSeparator() const { return FdecSeparator; }
  // Both set the value and the remembered default.
  void SetdeLimiter(char c) { FdeLimiter = FdeLimiterDef = c; }
  void SetdecSeparator(char c) { FdecSeparator = FdecSeparatorDef = c; }
  // True when both separators are the system's; true switches to them, false back to
  // the remembered defaults.
  bool UseSystemDelimiters() const;
  void SetUseSystemDelimiters(bool v);
  std::int32_t confFileVer() const { return FconfFileVer; }
  void SetconfFileVer(std::int32_t v) { FconfFileVer = v; }
  std::int32_t minver() const { return Fminver; }
  void Setminver(std::int32_t v) { Fminver = v; }

  // ---- Writing cells and lines ----
  // Each adds its cell only when SaveCSVVersion reaches fromVersion; value cells carry
  // the escape prefix, captions none.
  void ClearRow() { csvRow.clear(); }
  void AddCaption(std::string_view caption, std::int32_t fromVersion = 0);
  void AddInt(std::int64_t v, std::int32_t fromVersion = 0);
  void AddIntN(std::int64_t v, std::int32_t count, std::int32_t fromVersion = 0);
  void AddString(std::string_view v, std::int32_t fromVersion = 0);
  void AddBool(bool v, std::int32_t fromVersion = 0);
  void AddFloat(double v, std::int32_t fromVersion = 0);
  // "0.######" with the decimal separator of csvFormatSettings.
  std::string FormatFloat(double v) const;
  // The cells joined by the delimiter, quoted where needed.
  std::string RowText() const;
  // RowText as the next line, then the cells are cleared.
  void WriteRow(TStrings& out);
  // "#" and the cells, then the cells are cleared.
  void WriteCaptionLine(TStrings& out);
  // The section write rule: from version V, and from version 40 on only with content.
  bool SectionWanted(std::int32_t fromVersion, bool hasContent) const {
    return SaveCSVVersion >= fromVersion && (SaveCSVVersion < 40 || hasContent);
  }
  // The first line with the given version and the header values as they stand.
  std::string HeaderLine(std::int32_t version) const;
  // A whole file is written: the save date, program version and platform of now.
  void StampHeader();

  // ---- The first line ----
  // Reads the first line of csvString into the header values, the separators and
  // saveType; false when the line is refused (after its message or the question).
  bool ParseHeaderLine();
  // The "Encoding:" value of a first line, read without any other effect.
  static std::string HeaderEncodingName(std::string_view firstLine);

  // ---- Encodings ----
  // The lines of a file's bytes: its byte-order mark decides; without one the bytes are
  // read in the ANSI code page and, when the first line names another encoding, read
  // again in that one. A name no encoding has is reported and the ANSI reading stays.
  TEncoding DecodeFileBytes(std::string_view bytes, TStrings& lines);
  // The lines in an encoding, each followed by CR LF: UTF-8 without a byte-order mark,
  // every other encoding with its own. A character the encoding cannot hold is reported.
  std::string EncodeFileLines(const TStrings& lines, const TEncoding& encoding);
  // The last DecodeFileBytes refused the bytes (reported, no lines): they are not the
  // UTF-8 that their mark or first line names.
  bool FBytesRefused = false;

  // ---- Reading ----
  // A whole configuration into GWSetup. False, with the document as it was, when the
  // first line is refused or the question about a newer file is cancelled.
  bool loadCSVConf(const TStrings& lines);
  // Only the first line; false without a document or when it is refused. The format's
  // separators stay as they were.
  bool LoadInfoStl(const TStrings& lines);
  // The line loop. onHeaderAccepted runs once the first line is accepted and before any
  // section is read. False when the first line is refused.
  bool ReadLines(const TStrings& lines, const TCSVDispatch& dispatcher,
                 const std::function<void()>& onHeaderAccepted = {});
  // Takes the next row into csvLine and csvCells; false after the last one. A row whose
  // quoted cell holds a line break goes on over the next lines (confFileCurrentPos is
  // its first), once reported.
  bool NextLine();
  void MatchSectionLine();
  // The document's save history gains a row made from the first line.
  void HistoryFromHeader();

  // Cell readers: the cell at CurRowPos, which then advances, whether the cell exists
  // or not. Messages go through ReportCellError; the reading goes on.
  std::string ReadString();
  // The same without a copy: the cell itself (an empty text when missing), valid until
  // the next line is taken.
  std::string_view ReadStringRef();
  std::int32_t ReadInt();
  std::int32_t ReadIntDef(std::int32_t def);
  double ReadFloat();
  bool ReadBool();
  std::uint8_t ReadBoolByte() { return ReadBool() ? 1 : 0; }
  std::string ReadAddress();

  // ---- Messages ----
  void ReportError(const std::string& text) { Notify(csvnError, text, ""); }
  void ReportWarning(const std::string& text) { Notify(csvnWarning, text, ""); }
  void ReportInfo(const std::string& text) { Notify(csvnInfo, text, ""); }
  // "<text> on line <n> at position <p>: <line>" for the cell at CurRowPos.
  void ReportCellError(const std::string& text) { ReportCellError(text, CurRowPos); }
  void ReportCellError(const std::string& text, std::int32_t cell);
  // The same text as a warning: the cell was read, with a change it names.
  void ReportCellWarning(const std::string& text, std::int32_t cell);
  // The answer of the handler (0 without one).
  std::int32_t Notify(std::int32_t typ, const std::string& mes1, const std::string& mes2);
  const TOnNotify& OnCSVNotify() const { return FOnCSVNotify; }
  void SetOnCSVNotify(TOnNotify e) { FOnCSVNotify = std::move(e); }

  // ---- Writing the whole configuration ----
  // Inside the save hooks (and so inside the document's save bracket). A bound above 0
  // (useminver, else minver) writes the lowest version that holds the configuration.
  bool saveCSVConf(TStrings& csvString, bool save7z, std::int32_t useminver);
  void WriteSections(TStrings& csvString, bool save7z);
  // The sections of a table in order, each as its writer decides.
  void WriteSectionList(TStrings& out, const std::vector<TCSVWriterRow>& rows, const TCSVWriteContext& ctx);
  // The first line and the sections of a table, with the escape prefix of the save
  // version and the format's decimal separator; the lines are appended to out.
  void WriteFileLines(TStrings& out, const std::vector<TCSVWriterRow>& rows, const TCSVWriteContext& ctx);
  // The lowest version, not below limit (0: minver), that still holds everything the
  // configuration uses; never below 33. Also sets FOPCForElectric.
  std::int32_t minAllowedCSVVersion(std::int32_t limit);

  // ---- Side files and the built-in defaults ----
  // Some sections of a file into the open configuration: its devices and formulas are
  // replaced, its ports overwritten row by row, the rest kept. False, with the document
  // as it was, when the first line is refused.
  bool loadCSVConfImport(const TStrings& csvString);
  // The formula editor's exchange file: ";" and ".", the formula caption always there;
  // the separators are set back afterwards.
  bool saveCSVConfForQX(TStrings& csvString);
  // The formulas the editor wrote replace the document's; nothing else changes. False,
  // with the formulas as they were, when the first line is refused.
  bool loadCSVFormulaImport(const TStrings& csvString);
  // A device template: no hooks, no save bracket; the port keyword follows portCreate.
  void saveCSVTemplate(TStrings& csvString, const std::string& portCreate);
  void WriteTemplateSections(TStrings& csvString, const std::string& portCreate);
  // Only the QBM built-in I/O sections, with this delimiter and no escape prefix.
  void GetQBMIOSectionCSV(TStrings& csvString, char delimiter);
  // The product's built-in default configuration into the document.
  bool LoadDefaults();
  // The lines of the product's built-in default configuration; empty when none is built in.
  void LoadDefaultLines(TStrings& list) const;
  // Resource name and type of a product's default configuration.
  static std::string DefaultConfResourceType(TForm_SetupVer baseForm);
  static std::string DefaultConfResourceName(TForm_SetupVer baseForm, std::uint8_t com4);

  // ---- Layout state ----
  TFormatSettings csvFormatSettings;
  std::string FSaveDT, FSaveZXT, FSaveZXTP, FSaveEncodingSt;
  // The order code of the first line read, as it stands there.
  std::string FSaveCode;
  // The row being written; reading has its own cells below.
  std::vector<std::string> csvRow;
  bool FkeepHeaders = false;
  std::string DateEscapeSt = "'";
  std::int32_t SaveCSVVersion = CurrentCSVVersion;
  // A port with protocol 34 on a product family that stores OPC objects of the electric
  // kind; the port rows and the version choice set it.
  bool FOPCForElectric = false;

  // ---- Reading state ----
  bool FLoadingDefault = false;
  // The next port an import's port row overwrites.
  std::int32_t FImportPortIndex = 0;
  std::int32_t confFileCurrentPos = -1;
  // The lines after confFileCurrentPos that the current row took, and their text.
  std::int32_t FRowContinuation = 0;
  std::string FRowJoined;
  std::int32_t confFileLineCount = 0;
  std::string csvLine;
  // The cells of the line read last: views into csvLine, or into csvUnquoted for a quoted
  // cell with doubled quotes. Valid until the next line is split; a cell kept longer is
  // copied.
  std::vector<std::string_view> csvCells;
  std::string csvUnquoted;
  std::string csvHeader;
  std::int32_t CurRowPos = 0;
  const TStrings* csvString = nullptr;
  std::uint8_t qbmioSection = 0;
  std::int32_t subSection = 0;
  std::int32_t mainSection = 0;
  std::int32_t p_foundCount = -1;
  std::int32_t CSV_ZRKIO_DI_Count = -1;
  std::int32_t CSV_ZRKIO_DO_Count = -1;
  std::int32_t p_i = 0;
  std::int32_t p_j = 0;
  // The first cell of the last "#nextDeviceObjects" marker, until the first object line
  // after it has selected the device.
  std::string FNextDeviceMarker;
  bool FNextDeviceMarkerPending = false;
  // The number cell of the object row read last in this device (0: none or no number).
  std::int32_t FLastObjectNr = 0;
  // The first object and formula rows left out for the limits (0: none), for the report.
  std::int32_t FFirstObjectOver = 0, FFirstFormulaOver = 0;
  // Object rows refused with an error of their own: not counted as over the limit.
  std::int32_t FObjectRowsRefused = 0;
  // Data lines per main section after the dispatch (99: lines not parsed).
  std::array<std::int32_t, CSVSectionIdCount> FLineCounts{};
  // The line of the record of a one-record section (general settings, modem), 0 before it.
  std::int32_t FGeneralRowLine = 0, FModemRowLine = 0;
  // What the last "#" line since the last data line was: a further "#" line is a caption
  // only right after a keyword (or, holding two captions or more, after a caption).
  enum : std::uint8_t { csvhNone, csvhKeyword, csvhCaption, csvhUnknown };
  std::uint8_t FLastHashLine = csvhNone;
  // The current main section's keyword line, and the "#" line that ended a section, with
  // their line numbers (from 1; 0: none).
  std::int32_t FSectionLineNo = 0, FEndLineNo = 0;
  std::string FSectionLineText, FEndLineText;
  // Data lines left unread that a section of the dispatch could have taken (none of a
  // section the dispatch leaves out on purpose): in runs for the report.
  struct TUnreadRun {
    std::int32_t first = 0, last = 0;
    std::string why;
  };
  std::vector<TUnreadRun> FUnreadRuns;
  std::int32_t FUnreadLines = 0;
  bool FUnreadOpen = false, FUnreadRunKept = false;
  // The data lines of the last load that no reader took although one should have.
  std::int32_t UnreadLineCount() const { return FUnreadLines; }
  std::unique_ptr<ObjektZRK> tmpObjF;

 private:
  void AddCell(std::string value, std::int32_t fromVersion);
  // A load between the before- and after-load events; the after-load events run also
  // when load throws, and its exception is the one passed on.
  bool RunLoad(const std::function<bool()>& load);
  // The end-of-load messages about the limits and the lines not parsed.
  void EndOfLoadReport();
  // Ports and devices over the limits once the pseudo ones are out: removed, reported.
  void DropRecordsOverTheLimits();
  void ReportRecordsOverTheLimits();
  // Inside RunLoad the port and device limits are reported after the after-load fixes.
  bool FLimitsAfterLoad = false;
  std::int32_t FPortsOver = 0, FDevicesOver = 0;
  // Bytes that should be UTF-8 and are not: reported with their line, lines emptied.
  bool RefusedAsUtf8(std::string_view bytes, std::string_view namedBy, TStrings& lines);
  // Code-page bytes that all read as UTF-8: a warning with the line of the first of them.
  void HintAtUtf8(std::string_view bytes);
  // The data line just dispatched was skipped; before is the main section it came in.
  void NoteUnreadLine(std::int32_t before, const TCSVDispatch& dispatcher);

  char FdeLimiter = ';';
  char FdecSeparator = '.';
  char FdeLimiterDef = ';';
  char FdecSeparatorDef = '.';
  std::int32_t FconfFileVer = 0;
  std::int32_t Fminver = 0;
  TOnNotify FOnCSVNotify;
};

// Splits a CSV line the way the reader does, strictly at the delimiter, a cell in
// double quotes holding delimiters and doubled quotes. escapes: each cell's leading
// apostrophe (the escape prefix, before or just inside its opening quote) is dropped;
// line receives the line without those prefixes. The cells are views into line, or into
// unquoted for a quoted cell with doubled quotes; both are written over by the next call.
void SplitCSVLine(std::string_view raw, char delimiter, bool escapes, std::string& line, std::string& unquoted,
                  std::vector<std::string_view>& cells);
// One cell as the writer quotes it.
std::string QuoteCSVCell(std::string_view cell, char delimiter);

}  // namespace gw
