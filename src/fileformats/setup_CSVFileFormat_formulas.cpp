// The formula section of the CSV file, "#Formula Object Configuration": one row per
// formula object. It is also the part of the exchange file that the external formula
// editor reads and writes back.
#include <algorithm>

#include "gw_text.h"
#include "setup_CSVFileFormat_objects.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_frm.h"
#include "setup_typeDefs_frm.h"

namespace gw {

namespace {

void AddFormulaCaptions(TCSVFormat& f, bool qb5) {
  f.ClearRow();
  f.AddCaption("OPCLinkID", 53);
  for (const char* c : {"ObjTyp", "ObjSubTypUp", "Invert", "ObjAddrUp", "DB1", "DB2", "RawMax", "RawMin", "ScaleMax",
                        "ScaleMin", "ForbbPorts", "Mod", "LED/DOnr", "Formula", "Comment", "critMin", "critMax",
                        "callingForbidden"})
    f.AddCaption(c);
  f.AddCaption("DOaddr", 2);
  for (const char* c : {"ExecutionCount", "Delay", "DenyDO", "LEDBlinking"}) f.AddCaption(c, 4);
  f.AddCaption("EnableFirstEvent", 25);
  if (qb5) return;
  f.AddCaption("NoCsvLog", 61);
  f.AddCaption("NoMainLog", 61);
  f.AddCaption("NoFlags", 63);
  f.AddCaption("FilterChange", 64);
  f.AddCaption("ObjName", 71);
}

void AddFormulaRow(TCSVFormat& f, ObjektFrm& frm, bool qb5) {
  // The device reads numbers with a decimal point only; the document keeps the
  // normalised text, so that what is shown is what was saved.
  const std::string text = frm.Formula();
  if (text.find(',') != std::string::npos) {
    const std::string fixed = frm.parser().WithDecimalPoints();
    if (fixed != text) frm.SetFormula(fixed);
  }
  f.ClearRow();
  f.AddInt(frm.FrmOPCLinkID, 53);
  f.AddInt(frm.objectType());
  f.AddInt(frm.objectSubTypeUp());
  f.AddInt(frm.invertResult);
  AddCSVAnalogCells(f, frm);
  f.AddInt(frm.DIDO);
  f.AddInt(frm.alarmNr);
  f.AddString(CSVOneLine(frm.FormulaL()));
  AddCSVComment(f, frm.Comment());
  f.AddFloat(frm.critMin / 2.0);
  f.AddFloat(frm.critMax / 2.0);
  f.AddInt(frm.callingforbidden);
  f.AddString(CSVOneLine(frm.DOAOName()), 2);
  f.AddInt(frm.byte_FormulaExecutionCount(), 4);
  f.AddString(frm.FormulaDelay.ToText(), 4);
  f.AddString(CSVOneLine(frm.FormulaDenyDOName()), 4);
  f.AddInt(frm.byte_FormulaBlinkLED(), 4);
  f.AddInt(frm.enableFirstControl, 25);
  if (qb5) return;
  f.AddBool(frm.noCsvLog, 61);
  f.AddBool(frm.noMainLog, 61);
  f.AddInt(frm.noFlags, 63);
  f.AddBool(frm.FilterChange, 64);
  f.AddString(CSVOneLine(frm.AddrName()), 71);
}

}  // namespace

void WriteCSVFormulaSection(TCSVFormat& f, TStrings& out, const TCSVWriteContext&) {
  TGWSetupData* doc = f.GWSetup();
  if (!doc) return;
  // The formula editor always finds the section's keyword and captions.
  if (!f.SectionWanted(0, doc->FormulaCount() > 0 || f.FkeepHeaders)) return;
  const bool qb5 = doc->gwVersion2() == svQB5;
  out.push_back("#Formula Object Configuration");
  AddFormulaCaptions(f, qb5);
  f.WriteCaptionLine(out);
  for (std::int32_t i = 0; i < doc->FormulaCount(); ++i) {
    ObjektFrm* frm = doc->GetFrmObjX(i);
    if (!frm) continue;
    AddFormulaRow(f, *frm, qb5);
    f.WriteRow(out);
  }
}

void ReadCSVFormulaRow(TCSVFormat& f, ObjektFrm& frm) {
  const std::int32_t ver = f.confFileVer();
  const bool qb5 = f.GWSetup()->gwVersion2() == svQB5;
  if (ver >= 53) frm.FrmOPCLinkID = f.ReadInt();
  frm.SetobjectType(ReadCSVByte(f, frm.objectType()));
  frm.SetobjectSubTypeUp(ReadCSVByte(f, frm.objectSubTypeUp()));
  frm.invertResult = ReadCSVByte(f, frm.invertResult);
  ReadCSVAnalogCells(f, frm);
  frm.DIDO = ReadCSVByte(f, frm.DIDO);
  frm.alarmNr = ReadCSVByte(f, frm.alarmNr);
  // Judged as the text a save writes back (a 0 byte or line break as a blank): judged with
  // the bytes, a text both readings refuse could lose its legacy marker on the way out.
  frm.SetFormulaL(CSVOneLine(f.ReadString()));
  ReadCSVComment(f, frm);
  frm.critMin = static_cast<std::uint8_t>(ReadCSVScaled(f, 2, true, 255, frm.critMin));
  frm.critMax = static_cast<std::uint8_t>(ReadCSVScaled(f, 2, true, 255, frm.critMax));
  frm.callingforbidden = ReadCSVByte(f, frm.callingforbidden);
  // Files before the output column are told apart by their caption line.
  if (f.csvHeader.find("DOaddr") != std::string::npos)
    frm.SetDOAOName(f.ReadString());
  else
    frm.SetDOAOName("");
  if (ver >= 4) {
    frm.Setbyte_FormulaExecutionCount(ReadCSVByte(f, frm.byte_FormulaExecutionCount()));
    // "0", what a formula without delay has, needs no reading of a duration.
    if (const std::string_view delay = f.ReadStringRef(); delay == "0")
      frm.FormulaDelay.val = 0;
    else
      frm.FormulaDelay.FromText(delay);
    frm.SetFormulaDenyDOName(f.ReadString());
    frm.Setbyte_FormulaBlinkLED(ReadCSVByte(f, frm.byte_FormulaBlinkLED()));
  }
  if (ver >= 25) frm.enableFirstControl = ReadCSVByte(f, frm.enableFirstControl);
  if (ver <= 60 || qb5) {
    if (frm.objectType() == otAI || frm.objectType() == otCN) frm.noCsvLog = frm.noMainLog = true;
  } else {
    frm.noCsvLog = f.ReadBool();
    frm.noMainLog = f.ReadBool();
  }
  if (ver < 63 || qb5)
    frm.noFlags = 0;
  else
    frm.noFlags = ReadCSVByte(f, 0);
  ReadCSVFilterChangeAndName(f, frm, qb5);
}

}  // namespace gw
