// The CSV sections of the QBM and street-light built-in I/O: "#QBM IO" (the older QBM
// layout, with its "#DI" and "#DO" parts), "#QBM2 IO" (the newer QBM layouts) and
// "#VUV IO", and the QBM I/O text part of the BIN image.
#include <limits>

#include "gw_text.h"
#include "setup_CSVFileFormat_io.h"
#include "setup_CSVFileFormat_objects.h"
#include "setup_IntegerRangeFP.h"
#include "setup_data.h"
#include "setup_data_pseudo.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs_io.h"

namespace gw {

using namespace csvio;

namespace {

constexpr std::int64_t kByte = 0xFF;
constexpr std::int64_t kWord = 0xFFFF;

// Where the rows go: the format's own lines, or the BIN image's text with its own
// delimiter.
struct TRowSink {
  TCSVFormat& f;
  TStrings& out;
  char delimiter;
  void Line(const char* text) { out.push_back(text); }
  void Caption() { out.push_back("#" + TakeRow(f, delimiter)); }
  void Row() { out.push_back(TakeRow(f, delimiter)); }
};

// ---- "#QBM IO" ----

bool WritesQBMIO(const TCSVFormat& f, const TGWSetupData& doc) {
  const TForm_SetupVer kind = doc.gwVersion2();
  return (kind == svQBMC || kind == svQBM) && f.SectionWanted(0, doc.product()->ioType() == gw_iotQBM);
}

std::string NoYes(std::uint8_t v) { return std::string(ObjectNoYesNames[v != 0 ? 1 : 0]); }

void WriteQBMIO(TRowSink& w) {
  TCSVFormat& f = w.f;
  TQBMioData& io = *f.GWSetup()->qbmio0;
  const bool calling = f.SaveCSVVersion == 26;
  w.Line("#QBM IO");
  w.Line("#DI");
  for (const char* c : {"Nr", "SubType", "Invert", "Obj.addr^", "Forb.ports"}) f.AddCaption(c);
  if (calling) f.AddCaption("Forb.calling");
  for (const char* c : {"Tolerant [ms]", "Intolerant [ms]", "Base Time [ms]", "Times", "Lock.out.mult", "Comment"})
    f.AddCaption(c);
  w.Caption();
  for (std::int32_t i = 0; i < io.countDI(); ++i) {
    const ObjektZRK* o = io.GetoDI(i);
    if (!o) continue;
    f.AddInt(i + 1);
    f.AddString(o->SubTypeUpString());
    f.AddString(NoYes(o->invertResult));
    f.AddInt(o->AddrUpHolder().objectAddrUp());
    f.AddString(o->forbiddenPorts2().plusform());
    if (calling) f.AddString(NoYes(o->callingforbidden));
    AddDIFilterCells(f, o->fDI());
    f.AddString(o->Comment());
    w.Row();
  }
  w.Line("#DO");
  for (const char* c :
       {"Nr", "SubType", "Invert", "Obj.addr^", "Forb.ports", "Persistent", "Pulse Len [ms]", "Comment"})
    f.AddCaption(c);
  w.Caption();
  for (std::int32_t i = 0; i < io.countDO(); ++i) {
    const ObjektZRK* o = io.GetoDO(i);
    if (!o) continue;
    f.AddInt(i + 1);
    f.AddString(o->setObjectSubTypeDownFromNrToStr());
    f.AddString(NoYes(o->invertResult));
    f.AddInt(o->AddrUpHolder().objectAddrUp());
    f.AddString(o->forbiddenPorts2().plusform());
    f.AddString("No");
    f.AddInt(o->fDO().pulseLength);
    f.AddString(o->Comment());
    w.Row();
  }
}

std::uint8_t ReadYes(TCSVFormat& f) {
  const std::string v = f.ReadString();
  return v == "Yes" || v == "1" ? 1 : 0;
}

// ---- "#QBM2 IO" and "#VUV IO" ----

// From the type to the filter cells, as both sections write them.
void IOObjectCells(TCSVFormat& f, const Objekt& o) {
  f.AddString(o.ioTypeS());
  f.AddString(o.setObjectSubTypeUpFromNrToStrFirstHalf());
  f.AddString(o.setObjectSubTypeDownFromNrToStr());
  f.AddInt(o.invertResult);
  f.AddInt(o.AddrUpHolder().objectAddrUp());
  f.AddString(o.forbiddenPorts2().plusform());
  const auto* z = dynamic_cast<const ObjektZRK*>(&o);
  if (z && z->objectType() == otDI) {
    AddDIFilterCells(f, z->fDI());
  } else {
    f.AddIntN(0, 5);
  }
  if (z && z->objectType() == otDO) {
    f.AddInt(z->fDO().pulseLength);
    f.AddInt(z->fDO().pulseCount);
  } else {
    f.AddIntN(0, 2);
  }
}

void IOObjectCaptions(TCSVFormat& f) {
  for (const char* c : {"ObjTyp", "SubTypUp", "SubTypDn", "Invert", "Obj.addr^", "Forb.ports", "Tolerant [ms]",
                        "Intolerant [ms]", "Base Time [ms]", "Times", "Lock.out.mult", "Pulse Len [ms]",
                        "Pulse Count"})
    f.AddCaption(c);
}

void WriteQBM2IO(TRowSink& w) {
  TCSVFormat& f = w.f;
  TGWSetupData& doc = *f.GWSetup();
  const bool opc = doc.CanSaveOPCElectric();
  w.Line("#QBM2 IO");
  f.AddCaption("Nr");
  IOObjectCaptions(f);
  f.AddCaption("Comment");
  f.AddCaption("IFR", 49);
  if (opc) {
    f.AddCaption("OPCLinkID", 54);
    AddCSVSLCaptions(f, true);
  }
  w.Caption();
  const TGWObjektList& list = doc.qbmio0->obj();
  for (std::int32_t i = 1; i < list.Count(); ++i) {
    const Objekt& o = *list.Items(i);
    f.AddInt(i);
    IOObjectCells(f, o);
    f.AddString(o.Comment());
    f.AddInt(o.ifr(), 49);
    if (opc) {
      f.AddInt(o.IoOpcId(), 54);
      AddCSVSLCells(f, o, true);
    }
    w.Row();
  }
}

// The owner the spare object sees while a row is read: the built-in device on its own
// pseudo port, as the save writes it (the port stands in the lists only then), so that a
// sub-type text is read back in the meaning it was written in.
class TIOReadOwner final : public TObjOwnerDevice {
 public:
  explicit TIOReadOwner(const TXioData& io) : FDev(*io.dev()), FPort(io.prt()), FPortNr(io.portNr()) {}
  TObjOwnerPort* GetOwnerPortBase() override { return FPort; }
  std::uint8_t GetProtocol() override { return FPort ? FPort->Protocol : 22; }
  std::int32_t GetProtocolSubVersionNr() override { return FDev.GetProtocolSubVersionNr(); }
  const std::string& GetComment() override { return FDev.GetComment(); }
  bool GetInUse() override { return FDev.GetInUse(); }
  bool GethasStatusObject() override { return FDev.GethasStatusObject(); }
  bool GetisPortStatusDev() override { return false; }
  std::int32_t GetPortNr() override { return FPortNr; }
  std::int32_t GetOPCLinkID() override { return FDev.GetOPCLinkID(); }
  std::uint8_t GetloDevObjAddrLen() override { return FDev.GetloDevObjAddrLen(); }

 private:
  Device& FDev;
  Port* FPort;
  std::int32_t FPortNr;
};

// Reads the cells from the type to the comment into the reader's spare object, bound to
// the document (never counted there) and to owner.
ObjektZRK& ReadIOObjectStart(TCSVFormat& f, TIOReadOwner& owner, bool opcIdFirst) {
  ObjektZRK& o = *f.tmpObjF;
  o.initDef(false);
  o.Setparent(f.GWSetup());
  o.SetOwnerDevice(&owner);
  ++f.CurRowPos;  // "Nr": rows fill the inputs and outputs in their order
  if (opcIdFirst) o.SetIoOpcId(f.ReadInt());
  o.SetioTypeS(f.ReadString());
  o.setSubTypeUpFromStrToNr(f.ReadString());
  o.setSubTypedownFromStrToNr(f.ReadString());
  ReadUInt(f, o.invertResult, kByte);
  ReadAddrUp(f, o);
  o.forbiddenPorts2().Setplusform(f.ReadString());
  ReadDIFilterCells(f, o.fDI());
  ReadUInt(f, o.fDO().pulseLength, kWord);
  ReadUInt(f, o.fDO().pulseCount, kWord);
  o.SetComment(f.ReadString());
  return o;
}

// The spare object into the next input or output; other types are dropped. The slot
// keeps its place in the layout (its down address).
void PlaceIOObject(TCSVFormat& f, TXioData& io, ObjektZRK& o, std::int32_t nr = 0) {
  struct TUnbind {
    ObjektZRK& o;
    ~TUnbind() {
      o.SetOwnerDevice(nullptr);
      o.Setparent(nullptr);
    }
  } unbind{o};
  const bool in = o.objectType() == otDI;
  if (!in && o.objectType() != otDO) return;
  std::int32_t& next = in ? f.p_i : f.p_j;
  if (nr > 0) {
    // The row's number names its point: a row left out or added moves no other.
    const TGWObjektList& list = io.obj();
    const Objekt* at = nr < list.Count() ? list.Items(nr) : nullptr;
    const std::int32_t n = in ? io.countDI() : io.countDO();
    std::int32_t k = -1;
    for (std::int32_t j = 0; at && k < 0 && j < n; ++j)
      if (static_cast<const Objekt*>(in ? io.GetoDI(j) : io.GetoDO(j)) == at) k = j;
    if (k < 0) {
      f.ReportCellError(std::string("No built-in ") + (in ? "input" : "output") + " has the number " +
                            std::to_string(nr),
                        0);
      return;
    }
    next = k;
  }
  ObjektZRK* slot = in ? io.GetoDI(next) : io.GetoDO(next);
  if (next < std::numeric_limits<std::int32_t>::max()) ++next;
  if (!slot) return;
  o.SetobjectAddrDown(slot->objectAddrDown());
  if (in)
    io.SetoDI(next - 1, &o);
  else
    io.SetoDO(next - 1, &o);
}

void ReadIfr(TCSVFormat& f, Objekt& o) {
  std::uint8_t v = o.ifr();
  ReadUInt(f, v, kByte);
  o.Setifr(v);
}

// The "Nr" cell of a built-in I/O row, 0 when it holds no number (rows then go in order).
std::int32_t IORowNumber(const TCSVFormat& f) {
  std::int32_t nr = 0;
  return !f.csvCells.empty() && TryStrToInt(f.csvCells[0], nr) ? nr : 0;
}

void ReadQBM2Row(TCSVFormat& f, TXioData& io) {
  const std::int32_t nr = IORowNumber(f);
  TIOReadOwner owner(io);
  ObjektZRK& o = ReadIOObjectStart(f, owner, false);
  if (f.confFileVer() >= 49) ReadIfr(f, o);
  // Decided as the writer decides it: by the ports read before this section.
  f.FOPCForElectric = f.GWSetup()->CanSaveOPCElectric();
  if (f.FOPCForElectric && f.confFileVer() >= 73) {
    o.SetIoOpcId(f.ReadInt());
    ReadCSVSLCells(f, o, false);
  }
  PlaceIOObject(f, io, o, nr);
}

}  // namespace

void WriteCSVQBMIOSections(TCSVFormat& f, TStrings& out, const TCSVWriteContext&) {
  TGWSetupData& doc = *f.GWSetup();
  TRowSink w{f, out, f.deLimiter()};
  if (WritesQBMIO(f, doc)) WriteQBMIO(w);
  if (f.SectionWanted(41, doc.product()->IsNewQBMioType())) WriteQBM2IO(w);
}

void WriteCSVVUVIOSection(TCSVFormat& f, TStrings& out, const TCSVWriteContext&) {
  TGWSetupData& doc = *f.GWSetup();
  if (!f.SectionWanted(52, doc.product()->hasSLCio())) return;
  TRowSink w{f, out, f.deLimiter()};
  w.Line("#VUV IO");
  f.AddCaption("Nr");
  f.AddCaption("OPCLinkID", 54);
  IOObjectCaptions(f);
  f.AddCaption("Comment");
  f.AddCaption("IFR");
  AddCSVSLCaptions(f, true);
  w.Caption();
  const TGWObjektList& list = doc.slcio0->obj();
  for (std::int32_t i = 1; i < list.Count(); ++i) {
    const Objekt& o = *list.Items(i);
    f.AddInt(i);
    f.AddInt(o.IoOpcId(), 54);
    IOObjectCells(f, o);
    f.AddString(o.Comment());
    f.AddInt(o.ifr());
    AddCSVSLCells(f, o, true);
    w.Row();
  }
}

void ReadCSVQBMIOLine(TCSVFormat& f) {
  TQBMioData& io = *f.GWSetup()->qbmio0;
  const std::int32_t row = f.p_j;
  if (f.p_j < std::numeric_limits<std::int32_t>::max()) ++f.p_j;
  if (f.qbmioSection == 0) {
    ObjektZRK* o = io.GetoDI(row);
    if (!o) return;
    ++f.CurRowPos;  // "Nr"
    o->setSubTypeUpFromStrToNr(f.ReadString());
    o->invertResult = ReadYes(f);
    ReadAddrUp(f, *o);
    o->forbiddenPorts2().Setplusform(f.ReadString());
    if (f.confFileVer() == 26) o->callingforbidden = f.ReadBoolByte();
    ReadDIFilterCells(f, o->fDI());
    o->SetComment(f.ReadString());
  } else {
    ObjektZRK* o = io.GetoDO(row);
    if (!o) return;
    ++f.CurRowPos;  // "Nr"
    o->setSubTypedownFromStrToNr(f.ReadString());
    o->invertResult = ReadYes(f);
    ReadAddrUp(f, *o);
    o->forbiddenPorts2().Setplusform(f.ReadString());
    ++f.CurRowPos;  // "Persistent"
    ReadUInt(f, o->fDO().pulseLength, kWord);
    o->fDO().pulseCount = 1;
    o->SetComment(f.ReadString());
  }
}

void ReadCSVQBM2IOLine(TCSVFormat& f) { ReadQBM2Row(f, *f.GWSetup()->qbmio0); }

void ReadCSVVUVIOLine(TCSVFormat& f) {
  TGWSetupData& doc = *f.GWSetup();
  TXioData& io = *doc.slcio0;
  const std::int32_t nr = IORowNumber(f);
  TIOReadOwner owner(io);
  ObjektZRK& o = ReadIOObjectStart(f, owner, f.confFileVer() >= 54);
  ReadIfr(f, o);
  if (doc.gwVersion2() == svVUV) ReadCSVSLCells(f, o, false);
  PlaceIOObject(f, io, o, nr);
}

void GetQBMIOSectionCSV(TCSVFormat& f, TStrings& out, char delimiter) {
  if (!f.GWSetup()) return;
  TGWSetupData& doc = *f.GWSetup();
  const std::string escape = f.DateEscapeSt;
  f.DateEscapeSt.clear();
  f.csvRow.clear();
  struct TRestore {
    TCSVFormat& f;
    const std::string& escape;
    ~TRestore() {
      f.DateEscapeSt = escape;
      f.csvRow.clear();
    }
  } restore{f, escape};
  TRowSink w{f, out, delimiter};
  if (WritesQBMIO(f, doc)) WriteQBMIO(w);
  if (f.SectionWanted(41, doc.product()->IsNewQBMioType())) WriteQBM2IO(w);
}

void readQBMIOSectionCSV(TCSVFormat& f, const TStrings& lines, char delimiter) {
  if (!f.GWSetup()) return;
  f.csvString = &lines;
  f.confFileLineCount = static_cast<std::int32_t>(lines.size());
  f.mainSection = f.subSection = csvs_None;
  f.p_foundCount = -1;
  f.FLastHashLine = TCSVFormat::csvhNone;
  f.p_i = f.p_j = 0;
  f.qbmioSection = 0;
  f.csvHeader.clear();
  std::string raw;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    f.confFileCurrentPos = static_cast<std::int32_t>(n);
    raw = StringReplaceAll(lines[n], ";'", ";");
    std::erase(raw, '\'');
    SplitCSVLine(raw, delimiter, false, f.csvLine, f.csvUnquoted, f.csvCells);
    f.CurRowPos = 0;
    if (f.csvLine.find_first_not_of(";,") == std::string::npos) continue;
    if (f.csvLine[0] == '#') {
      f.MatchSectionLine();
      continue;
    }
    if (f.mainSection == csvs_QBMIO)
      ReadCSVQBMIOLine(f);
    else if (f.mainSection == csvs_QBM2IO)
      ReadCSVQBM2IOLine(f);
    f.p_foundCount = -1;
    f.FLastHashLine = TCSVFormat::csvhNone;
  }
  f.csvString = nullptr;
  f.confFileCurrentPos = -1;
}

}  // namespace gw
