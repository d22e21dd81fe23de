// The CSV sections of the ZRK built-in I/O: "#ZRK Filter Configuration" (the filter
// buttons, three DI/DO modules, the DI/DO/AI device) and "#ZRK Additional Info" (the
// indicator and button panels), with the cell readers the built-in I/O sections share.
#include <limits>

#include "gw_text.h"
#include "setup_CSVFileFormat_io.h"
#include "setup_CSVFileFormat_objects.h"
#include "setup_IntegerRangeFP.h"
#include "setup_data.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs_io.h"

namespace gw {

// ---------------------------------------------------------------------------------------
// Shared cells

namespace {
// Turns the ZRK built-in inputs, outputs and panel flags into CSV rows and back. Writers append
// cells to csvRow in caption order and finish each line with WriteRow; readers take the cells by
// position, so a cell added, dropped or moved on one side must be matched on the other. No cell
// says which object a row belongs to: the line reader derives it from subSection, the module
// counters and the row counter p_j, and must arrive at the index the writer used. Integer cells
// are read against an upper limit, mostly the byte and word limits defined here.
constexpr std::int64_t kByte = 0xFF;
constexpr std::int64_t kWord = 0xFFFF;
}  // namespace

namespace csvio {

bool ReadUIntCell(TCSVFormat& f, std::int64_t hi, std::int64_t& v) { return ReadCSVIntIn(f, 0, hi, v); }

// The fallback of -1 marks a cell that gave no usable value, so v changes only on success.
// Negative values therefore cannot be read this way.
bool ReadScaledCell(TCSVFormat& f, double scale, bool round, std::int64_t hi, std::int64_t& v) {
  const std::int64_t r = ReadCSVScaled(f, scale, !round, hi, -1);
  if (r < 0) return false;
  v = r;
  return true;
}

void ReadSingle(TCSVFormat& f, float& field) { field = ReadCSVSingle(f, field); }

void ReadAddrUp(TCSVFormat& f, Objekt& o) { o.SetobjectAddrUp(ReadCSVDWord(f, o.AddrUpHolder().objectAddrUp())); }

void ReadComment100(TCSVFormat& f, Objekt& o) { ReadCSVComment(f, o); }

void ReadForbiddenPorts(TCSVFormat& f, Objekt& o) { ReadCSVForbiddenPorts(f, o); }

// Writes the ports as text from version 35 on and as the family's binary word below that. The word
// is decoded again to see what it really holds, and a difference is reported with both port lists.
// The label serves only that warning.
void WriteForbiddenPorts(TCSVFormat& f, const Objekt& o, const std::string& label) {
  if (f.SaveCSVVersion >= 35) {
    f.AddString(o.forbiddenPorts2().plusform());
    return;
  }
  const std::uint16_t bin = o.forbiddenPorts();
  // The binary form holds few ports: what it cannot hold is said, not dropped unseen.
  const TIntegerRangeForbiddenPorts& fp = o.forbiddenPorts2();
  TIntegerRangeForbiddenPorts back;
  // The trial set takes over the limits of the original, so that the two range texts are compared
  // on equal terms.
  back.MinMaxAddVal(fp.minAddVal(), fp.maxAddVal());
  if (o.GetgwVersion() == 5)
    back.SetQB5Bin(bin);
  else
    back.SetVU6Bin(bin);
  if (back.rangeString() != fp.rangeString())
    f.ReportWarning("Forbidden ports " + fp.rangeString() + " of " + label + " cannot be written in file version " +
                    std::to_string(f.SaveCSVVersion) + ": written as " + back.rangeString());
  f.AddInt(bin);
}

// These five cells sit in the middle of a DI row; ReadDIFilterCells must take them in the same
// order.
void AddDIFilterCells(TCSVFormat& f, const FilterDIClass& d) {
  f.AddInt(d.tolerantPhase);
  f.AddInt(d.intolerantPhase);
  f.AddInt(d.filterBasePeriod);
  f.AddInt(d.bounceCnt);
  f.AddInt(d.lockDownMult);
}

// The limits differ by cell: intolerantPhase and filterBasePeriod go up to 65535, the other three
// up to 255.
void ReadDIFilterCells(TCSVFormat& f, FilterDIClass& d) {
  ReadUInt(f, d.tolerantPhase, kByte);
  ReadUInt(f, d.intolerantPhase, kWord);
  ReadUInt(f, d.filterBasePeriod, kWord);
  ReadUInt(f, d.bounceCnt, kByte);
  ReadUInt(f, d.lockDownMult, kByte);
}

// Joins the pending cells into one line and empties csvRow for the next row. Cells a and b with
// the delimiter ';' give a;b, and no cells at all give an empty string.
std::string TakeRow(TCSVFormat& f, char delimiter) {
  std::string s;
  // A single empty cell would otherwise look the same as a row without cells.
  if (f.csvRow.size() == 1 && f.csvRow[0].empty()) {
    s = "\"\"";
  } else {
    for (std::size_t i = 0; i < f.csvRow.size(); ++i) {
      if (i) s += delimiter;
      s += QuoteCSVCell(f.csvRow[i], delimiter);
    }
  }
  f.csvRow.clear();
  return s;
}

}  // namespace csvio

using namespace csvio;

namespace {

bool ZRKLayout(const TGWSetupData& doc) {
  const TConf_ioType io = doc.product()->ioType();
  return io == gw_iotZRK || io == gw_iotZRKA;
}

std::string TypeName(const Objekt& o) {
  // Output types start at 100 and have their own table: type 101 is entry 1 of ObjTypeDownNames,
  // type 1 is entry 1 of ObjTypeUpNames.
  const std::uint8_t t = o.objectType();
  return std::string(t >= 100 ? ObjTypeDownNames[t - 100U] : ObjTypeUpNames[t]);
}

// ---- Writing ----

std::string Module(std::int32_t m) { return "DI/DO module " + std::to_string(m + 1); }

void DICaptions(TCSVFormat& f) {
  for (const char* c : {"ObjTyp", "ObjSubType", "Invert", "DI no.", "ObjAddrUp", "Comment", "ForbbPorts",
                        "callingForbidden", "tolPhase", "inTolPhase", "filBasePer", "bounceCnt", "lockDownMult",
                        "cntImpCnt"})
    f.AddCaption(c);
}

void DOCaptions(TCSVFormat& f) {
  for (const char* c :
       {"ObjSubTyp", "Invert", "DO no.", "ObjAddrUp", "Comment", "ForbbPorts", "callingForbidden", "pulseLen"})
    f.AddCaption(c);
}

// One heading for inputs and the output. An input row ends before pulseLen, while the output row
// pads the input filter columns with zeros.
void DigitalCaptions(TCSVFormat& f) {
  for (const char* c : {"ObjTyp", "ObjSubTyp", "Invert", "DI/DO no.", "ObjAddrUp", "Comment", "ForbbPorts",
                        "callingForbidden", "tolPhase", "inTolPhase", "filBasePer", "bounceCnt", "lockDownMult",
                        "cntImpCnt", "pulseLen"})
    f.AddCaption(c);
}

void AnalogCaptions(TCSVFormat& f) {
  for (const char* c : {"ObjTyp", "ObjSubTyp", "measScale", "AI/AO no.", "ObjAddrUp", "Comment", "DB1", "DB2",
                        "RawMax", "RawMin", "ScaleMax", "ScaleMin", "ForbbPorts", "CritMin", "CritMax",
                        "callingForbidden", "avgPer", "zeroZone"})
    f.AddCaption(c);
}

// The cells every digital row shares, from the sub-type to callingForbidden.
void DigitalCommon(TCSVFormat& f, const ObjektZRK& o, const std::string& subType, const std::string& label) {
  f.AddString(subType);
  f.AddInt(o.invertResult);
  f.AddInt(o.objectAddrDown());
  f.AddInt(o.AddrUpHolder().objectAddrUp());
  AddCSVComment(f, o.Comment());
  WriteForbiddenPorts(f, o, label);
  f.AddInt(o.callingforbidden);
}

void DIRow(TCSVFormat& f, const ObjektZRK& o, const std::string& label) {
  f.AddString(TypeName(o));
  DigitalCommon(f, o, o.setObjectSubTypeUpFromNrToStr(), label);
  AddDIFilterCells(f, o.fDI());
  f.AddInt(o.fDI().counterImpulseCount);
}

// Writes no type cell, since the DO rows have no such column; where the heading has one, the
// caller adds it first.
void DORow(TCSVFormat& f, const ObjektZRK& o, const std::string& label) {
  DigitalCommon(f, o, o.setObjectSubTypeDownFromNrToStr(), label);
  f.AddInt(o.fDO().pulseLength);
}

// An output written from the DI/DO/AI device is an output in the document from then on.
void MakeOutput(ObjektZRK& o) {
  if (o.objectType() < 100) o.SetobjectType(otDO);
}

void AnalogRow(TCSVFormat& f, const ObjektZRK& o, bool output, std::int32_t number) {
  const std::string label = std::string(output ? "analog output " : "analog input ") + std::to_string(number);
  f.AddString(TypeName(o));
  f.AddString(o.setObjectSubTypeUpFromNrToStr());
  // Both directions keep the measuring range in objectSubTypeDown, each with its own name table,
  // whereas the sub-type cell before it comes from the up sub-type even for an output.
  const std::string_view range = output ? AORangeNames[o.objectSubTypeDown] : AIRangeNames[o.objectSubTypeDown];
  if (range.empty())
    f.ReportWarning("Measurement range " + std::to_string(o.objectSubTypeDown) + " of " + label +
                    " has no name and is written empty");
  f.AddString(range);
  f.AddInt(o.objectAddrDown());
  f.AddInt(o.AddrUpHolder().objectAddrUp());
  AddCSVComment(f, o.Comment());
  // Dead bands are stored scaled: a MidDeadBand of 250 is written as 2.5, a HighDeadBand of 5 also
  // as 2.5. The reader multiplies by the same 100 and 2.
  f.AddFloat(o.MidDeadBand / 100.0);
  f.AddFloat(o.HighDeadBand / 2.0);
  f.AddFloat(o.LowMax);
  f.AddFloat(o.LowMin);
  f.AddFloat(o.HiMax);
  f.AddFloat(o.HiMin);
  WriteForbiddenPorts(f, o, label);
  f.AddFloat(o.critMin / 2.0);
  f.AddFloat(o.critMax / 2.0);
  f.AddInt(o.callingforbidden);
  // Output rows end two cells before the captions do, and the reader does not look for these cells
  // on an output.
  if (!output) {
    f.AddInt(o.fAI().averagePeriod);
    f.AddInt(o.fAI().zeroZone);
  }
}

// ---- Reading ----

void ReadInvert(TCSVFormat& f, Objekt& o) {
  const std::int32_t v = f.ReadInt();
  // Any number other than 1 counts as not inverted.
  o.invertResult = v == 1 ? 1 : 0;
}

// Begins at the invert cell, one later than DigitalCommon, because the callers read the sub-type
// with different converters for inputs and outputs.
void ReadDigitalCommon(TCSVFormat& f, ObjektZRK& o) {
  ReadInvert(f, o);
  // The address can only be changed through its setter, so it is read into a local that starts
  // with the current value.
  std::uint32_t down = o.objectAddrDown();
  ReadUInt(f, down, std::numeric_limits<std::uint32_t>::max());
  o.SetobjectAddrDown(down);
  ReadAddrUp(f, o);
  ReadComment100(f, o);
  ReadForbiddenPorts(f, o);
  ReadUInt(f, o.callingforbidden, kByte);
}

void ReadDIRow(TCSVFormat& f, ObjektZRK& o) {
  const std::string type = UpperCase(f.ReadString());
  // Case does not matter, and any other text, an empty cell included, makes the object a DI.
  o.SetobjectType(type == "AI" ? otAI : type == "CN" ? otCN : otDI);
  o.setSubTypeUpFromStrToNr(f.ReadString());
  ReadDigitalCommon(f, o);
  ReadDIFilterCells(f, o.fDI());
  ReadUInt(f, o.fDI().counterImpulseCount, kWord);
}

// Stops before the pulse length: in a DO row it is the next cell, in a digital filter row six
// cells lie between, so each caller reads it.
void ReadDORow(TCSVFormat& f, ObjektZRK& o) {
  o.SetobjectType(otDO);
  o.setSubTypedownFromStrToNr(f.ReadString());
  ReadDigitalCommon(f, o);
}

// The caller decides from the row's position whether it is an input or an output. The type cell is
// skipped, so editing it in the file has no effect.
void ReadAnalogRow(TCSVFormat& f, ObjektZRK& o, bool output) {
  o.SetusedInFormulas(false);
  o.SetobjectType(output ? otAO : otAI);
  ++f.CurRowPos;  // the type cell
  o.setSubTypeUpFromStrToNr(f.ReadString());
  const std::string range = f.ReadString();
  if (output) {
    // An unknown name leaves the range as it was. The loop runs to the end, so of equal names the
    // last would win.
    for (std::size_t k = 0; k < AORangeNames.size(); ++k)
      if (range == AORangeNames[k]) o.objectSubTypeDown = static_cast<std::uint8_t>(k);
  } else {
    for (std::size_t k = 0; k < AIRangeNames.size(); ++k)
      if (range == AIRangeNames[k]) o.objectSubTypeDown = static_cast<std::uint8_t>(k);
  }
  std::uint32_t down = o.objectAddrDown();
  ReadUInt(f, down, std::numeric_limits<std::uint32_t>::max());
  o.SetobjectAddrDown(down);
  ReadAddrUp(f, o);
  ReadComment100(f, o);
  ReadScaled(f, o.MidDeadBand, 100, true, kWord);
  ReadScaled(f, o.HighDeadBand, 2, true, kByte);
  ReadSingle(f, o.LowMax);
  ReadSingle(f, o.LowMin);
  ReadSingle(f, o.HiMax);
  ReadSingle(f, o.HiMin);
  ReadForbiddenPorts(f, o);
  // Stored in halves like HighDeadBand: a cell of 12.5 becomes 25.
  ReadScaled(f, o.critMin, 2, false, kByte);
  ReadScaled(f, o.critMax, 2, false, kByte);
  ReadUInt(f, o.callingforbidden, kByte);
  if (!output) {
    ReadUInt(f, o.fAI().averagePeriod, kWord);
    ReadUInt(f, o.fAI().zeroZone, kByte);
  }
}

// The rest of the section is not read: this line and every further one up to the next
// section keyword count as not parsed.
void EndSection(TCSVFormat& f) { f.mainSection = csvs_Skip; }

}  // namespace

// The first index of GetDIDOobj is the module, with 3 standing for the filter buttons; the second
// is 0 to 15 for inputs and 16 to 19 for outputs. Rows are written in index order because the
// reader finds the object by counting them.
void WriteCSVZRKFilterSection(TCSVFormat& f, TStrings& out, const TCSVWriteContext&) {
  TGWSetupData& doc = *f.GWSetup();
  if (doc.gwVersion2() == svZRK_XA) return;
  const bool zrk = ZRKLayout(doc);
  if (!f.SectionWanted(2, zrk)) return;
  out.push_back("#ZRK Filter Configuration");
  // Tested separately, so the section can be written without its filter button block.
  if (f.SectionWanted(13, zrk)) {
    out.push_back("#DI Filter Buttons");
    DICaptions(f);
    f.WriteCaptionLine(out);
    for (std::int32_t j = 0; j < 16; ++j) {
      DIRow(f, *doc.GetDIDOobj(3, j), "filter button " + std::to_string(j + 1));
      f.WriteRow(out);
    }
  }
  for (std::int32_t m = 0; m < 3; ++m) {
    out.push_back("#DI Filters");
    DICaptions(f);
    f.WriteCaptionLine(out);
    for (std::int32_t j = 0; j < 16; ++j) {
      DIRow(f, *doc.GetDIDOobj(m, j), Module(m) + " input " + std::to_string(j + 1));
      f.WriteRow(out);
    }
    out.push_back("#DO Filters");
    DOCaptions(f);
    f.WriteCaptionLine(out);
    for (std::int32_t j = 16; j < 20; ++j) {
      DORow(f, *doc.GetDIDOobj(m, j), Module(m) + " output " + std::to_string(j - 15));
      f.WriteRow(out);
    }
  }
  out.push_back("#ZRK Digital Filters");
  DigitalCaptions(f);
  f.WriteCaptionLine(out);
  for (std::int32_t j = 0; j < 2; ++j) {
    DIRow(f, *doc.GetZRKDIDOAIobj(j), "digital input " + std::to_string(j + 1));
    f.WriteRow(out);
  }
  {
    ObjektZRK& o = *doc.GetZRKDIDOAIobj(2);
    // Has to come before TypeName, which would write an input's name for an object whose type is
    // still below 100.
    MakeOutput(o);
    f.AddString(TypeName(o));
    DigitalCommon(f, o, o.setObjectSubTypeDownFromNrToStr(), "digital output 1");
    // Fills the five input filter columns and cntImpCnt, so that the pulse length lands under its
    // own caption. The reader jumps over the same six.
    f.AddIntN(0, 6);
    f.AddInt(o.fDO().pulseLength);
    f.WriteRow(out);
  }
  out.push_back("#ZRK Analog Filters");
  AnalogCaptions(f);
  f.WriteCaptionLine(out);
  // Digital and analog objects share one index: 0 and 1 are digital inputs, 2 the digital output,
  // 3 to 8 analog inputs, 9 and 10 analog outputs. The labels start again from 1 for each kind.
  for (std::int32_t j = 3; j < 9; ++j) {
    AnalogRow(f, *doc.GetZRKDIDOAIobj(j), false, j - 2);
    f.WriteRow(out);
  }
  for (std::int32_t j = 9; j < 11; ++j) {
    ObjektZRK& o = *doc.GetZRKDIDOAIobj(j);
    MakeOutput(o);
    AnalogRow(f, o, true, j - 8);
    f.WriteRow(out);
  }
}

// Handles one data row per call. Surplus rows of the button and module blocks are ignored but
// still counted, while in the digital and analog filter blocks a surplus row ends the section.
void ReadCSVZRKFilterLine(TCSVFormat& f) {
  TGWSetupData& doc = *f.GWSetup();
  const std::int32_t row = f.p_j;
  switch (f.subSection) {
    case csvs_DIFilterButtons:
      if (row <= 15) ReadDIRow(f, *doc.GetDIDOobj(3, row));
      break;
    case csvs_DIFilters:
      // There are only modules 0 to 2; a count outside that range ends the section before it can
      // be used as an index.
      if (f.CSV_ZRKIO_DI_Count > 2 || f.CSV_ZRKIO_DI_Count < 0) return EndSection(f);
      if (row <= 15) ReadDIRow(f, *doc.GetDIDOobj(f.CSV_ZRKIO_DI_Count, row));
      break;
    case csvs_DOFilters:
      if (f.CSV_ZRKIO_DO_Count > 2 || f.CSV_ZRKIO_DO_Count < 0) return EndSection(f);
      if (row <= 3) {
        // Rows 0 to 3 are the outputs 16 to 19 of the module.
        ObjektZRK& o = *doc.GetDIDOobj(f.CSV_ZRKIO_DO_Count, 16 + row);
        ReadDORow(f, o);
        ReadUInt(f, o.fDO().pulseLength, kWord);
      }
      break;
    case csvs_ZRKDigitalFilters:
      if (row <= 1) {
        ReadDIRow(f, *doc.GetZRKDIDOAIobj(row));
      } else if (row == 2) {
        ObjektZRK& o = *doc.GetZRKDIDOAIobj(2);
        ++f.CurRowPos;  // the type cell
        ReadDORow(f, o);
        f.CurRowPos += 6;  // the input filter cells an output has none of
        ReadUInt(f, o.fDO().pulseLength, kWord);
      } else {
        return EndSection(f);
      }
      break;
    case csvs_ZRKAnalogFilters:
      // One offset serves both kinds: rows 0 to 5 reach objects 3 to 8, rows 6 and 7 reach objects
      // 9 and 10.
      if (row <= 5)
        ReadAnalogRow(f, *doc.GetZRKDIDOAIobj(3 + row), false);
      else if (row <= 7)
        ReadAnalogRow(f, *doc.GetZRKDIDOAIobj(3 + row), true);
      else
        return EndSection(f);
      break;
    default:
      return;  // rows before the first sub-section are ignored
  }
  // Stops at the largest value instead of overflowing; a negative row would pass the upper-bound
  // tests above and be used as an index.
  if (f.p_j < std::numeric_limits<std::int32_t>::max()) ++f.p_j;
}

void WriteCSVZRKAdditionalInfo(TCSVFormat& f, TStrings& out, const TCSVWriteContext&) {
  TGWSetupData& doc = *f.GWSetup();
  if (doc.gwVersion2() == svZRK_XA) return;
  if (!f.SectionWanted(2, ZRKLayout(doc))) return;
  out.push_back("#ZRK Additional Info");
  f.AddCaption("LEDPanel1Indicator");
  f.AddCaption("LEDPanel2Indicator");
  f.AddCaption("LEDPanel3Indicator");
  f.AddCaption("ButtonPanel", 13);
  f.WriteCaptionLine(out);
  const auto& s = doc.LEDPanelIndicatorStates;
  f.AddBool(s[0]);
  f.AddBool(s[1]);
  f.AddBool(s[2]);
  // The 13 agrees with the reader, which expects this cell only from file version 13 on.
  f.AddBool(s[3], 13);
  f.WriteRow(out);
}

void ReadCSVZRKAdditionalInfoLine(TCSVFormat& f) {
  TGWSetupData& doc = *f.GWSetup();
  auto& s = doc.LEDPanelIndicatorStates;
  s.fill(false);
  for (std::size_t k = 0; k < 3; ++k) {
    s[k] = f.ReadBool();
    // Entries 4 to 6 hold the opposite of 0 to 2 and are not in the file: true, false, true read
    // here gives false, true, false there.
    s[k + 4] = !s[k];
  }
  // Below version 13 no cell is read and the entry is taken as true, which also sets the filter
  // count below.
  s[3] = f.confFileVer() >= 13 ? f.ReadBool() : true;
  s[7] = !s[3];
  // A false entry leaves the count as it was; it is not reset here.
  if (s[3]) doc.GeneralConf->DiDoDevicefilterCount = 3;
}

}  // namespace gw
