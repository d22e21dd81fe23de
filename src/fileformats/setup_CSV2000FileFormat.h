#pragma once
// The SCADA object list: the gateway's upward objects written in the SCADA's import
// columns, and a list the SCADA exported read into devices and objects on a new
// IEC 60870-5 master port.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "setup_FileFormat.h"
#include "setup_LinuxConf_Strings.h"

namespace gw {

class Objekt;

class TCSV2000Format : public TFileFormat {
 public:
  // The first line of a SCADA export, its 51 column names.
  static constexpr std::string_view Header =
      "ID,TYPE,AT_KONTR,AT_OBJ,AT_FIELD_TYPE,KONV_TYPE,YT_KONTR_1,YT_OBJ,NAME,MIN_MAST_V,MAX_MAST_V,VALUE,"
      "CHANGE_TIME,CHANGES,RESET_TIME,STATION,NORMAL_STATE,ATTRIBUTES,DEADBAND,UNIT,PLACES,PRECISION,ALARM_MIN,"
      "ALARM_MAX,CRITICAL_ALARM_MIN,CRITICAL_ALARM_MAX,PROTECTION TYPE,PROTECTION_CURRENT,TRANSFORMER'S NOM. "
      "CURRENT,YT_MAN_CANAL,YT_KONTR_2,YT_KONTR_3,YT_KONTR_4,YT_KONTR_5,GROUP_IP,DSIGN_ID,PRIORITY,NULL_EDGE,"
      "EVENT_RECORD,PERIOD_RECORD,PERIOD_RECORD_INTERVAL,GLOBAL_ID,COMMENT,PASS_NAME,ACT_NAME,PASS_NAME2,"
      "ACT_NAME2,NAME_IN_LAYOUT,SHIEL_KONTR,KK_OUTPUT,103_INF_NR";
  static constexpr std::string_view ExportHeader1 =
      "MOOTMISE_ID;KONV_TUUP;TUUP;AT_KONTR;AT_OBJ;103_INF_NR;AT_VALJ_TUUP;YT_KONTR_1;YT_KONTR_2;YT_KONTR_3;"
      "YT_KONTR_4;YT_KONTR_5;YT_OBJ;YT_JUHT_KANAL;NIMI;YHIK;LOKS;MIN_MAST_V;MAX_MAST_V";
  static constexpr std::string_view ExportHeader2 =
      "ID;Conv.;Type;LL contr.;LL obj.;LL inf.no.;LL param.;1.HL c/c;2.HL c/c;3.HL c/c;4.HL c/c;5.HL c/c;"
      "HL obj.;HL c.op.chan.;Name;Unit;DeadB.;Min val.;Max val.";
  static constexpr std::size_t FingerprintSize = 256;

  TCSV2000Format();

  // The export: the two header lines and one row per object with an up address.
  bool generateCSV(TStrings& stl);
  // The import; false, with nothing changed, when the first line is not the header. Rows
  // over the document's port, device or object limits are left out, each named with its
  // line in Warnings.
  bool parseCSV(const TStrings& stl);

  // The SCADA type text of an object ("BI", "BO_D_E", "AI", ...).
  static std::string exportTypeName(const Objekt& o);
  // Object type and down sub-type from a TYPE text; a text without a mapping leaves them.
  static void importType(Objekt& o, std::string_view type);
  // Whether the first bytes of a file are those of a SCADA export (comma or semicolon
  // separated, with or without the UTF-8 mark). Fewer than 256 bytes never match.
  static bool isValidFingerprint(const std::uint8_t* buf, std::size_t size);

  // Rows written by the last export.
  std::int32_t n = 0;

  // What the last import or export left out or changed, one text per reason with its
  // lines (import) or per name (export); each also goes to the warning event.
  const std::vector<std::string>& Warnings() const { return FWarnings; }
  void SetOnWarning(TFileFormatWarningEvent e) { FOnWarning = std::move(e); }
  // Whether the last import added anything to the document.
  bool Imported() const { return FImported; }
  // Rows of the last import left out for the document's limits.
  std::int32_t LeftOutRows() const { return FLeftOutRows; }

 protected:
  void Warn(std::string text);

 private:
  void addObjectRow(const Objekt& o, TStrings& stl);

  std::vector<std::string> FWarnings;
  TFileFormatWarningEvent FOnWarning;
  bool FImported = false;
  std::int32_t FLeftOutRows = 0;
};

class TCSV2000FileFormat : public TCSV2000Format {
 public:
  TCSV2000FileFormat();
  // The list in the ANSI code page with CR LF; the target is replaced only when the
  // whole file is written.
  bool FileSave(const std::string& fileName) override;
  // A byte-order mark decides the encoding, else the ANSI code page.
  bool FileLoad(const std::string& fileName) override;
  // The reason of the last failed FileLoad or FileSave; after a load that left rows out,
  // what it left out.
  const std::string& LastError() const { return FLastError; }

 private:
  std::string FLastError;
};

}  // namespace gw
