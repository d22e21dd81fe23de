#pragma once
// Configurations of ports, devices, objects and formulas written through the CSV save
// and read back into a document of the same ports and devices.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "csv_fixture.h"
#include "gw_text.h"
#include "setup_IntegerRangeFP.h"

namespace gw::test {

// One port per device: its protocol and, for the IEC 60870-5 master, the sub-version
// (1 unbalanced 101, 2 balanced 101, 3 103, 4 104).
struct TDevSpec {
  std::uint8_t protocol = 1;
  std::int32_t sub = 0;
};

// keepStatus: each device keeps the status object a new device comes with, as a saved
// configuration has it; the reading side starts without, as the device reader leaves it.
inline void BuildDevices(TGWSetupData& doc, const std::vector<TDevSpec>& devs, bool keepStatus) {
  for (const TDevSpec& s : devs) {
    Port* p = doc.AddPortsPS(nullptr, -1, 1);
    p->Protocol = s.protocol;
    Device* d = doc.AddDevicesPS(nullptr, false, -1, 1);
    d->SetPortNr(p->id());
    if (s.protocol == 1 && s.sub > 0) d->ProtocolSubVersion().SetSubVerProto1(s.sub);
    if (keepStatus) continue;
    d->RemoveObjects(0, d->objectCount(), 0);
    doc.RecordsChanged(true);
  }
}

// A saved configuration and the document it was read back into.
struct TObjRoundTrip {
  CSVFixture a, b;
  std::vector<TDevSpec> devs;
  TStrings lines;
  // Back's object k is the device's object skip + k (after the status object).
  std::int32_t skip = 1;

  explicit TObjRoundTrip(const char* code, std::vector<TDevSpec> d = {{}}) : a(code), b(code), devs(std::move(d)) {
    BuildDevices(*a.doc, devs, true);
    BuildDevices(*b.doc, devs, false);
  }
  // A port without devices in both documents (an OPC server port, say).
  void AddPort(std::uint8_t protocol) {
    for (CSVFixture* x : {&a, &b}) x->doc->AddPortsPS(nullptr, -1, 1)->Protocol = protocol;
  }
  Objekt* Add(std::int32_t dev, std::uint8_t type) {
    Objekt* o = a.doc->AddObjectsPS(a.doc->GetDevF(dev), nullptr, -1, 1);
    o->SetobjectType(type);
    return o;
  }
  ObjektFrm* AddFormula() {
    a.doc->AddFormulasPS(nullptr, -1, 1);
    return a.doc->GetFrmObjX(a.doc->FormulaCount() - 1);
  }
  // The save at one version (0: the current one).
  void Save(std::int32_t version = 0) {
    if (version > 0) a.f.SaveCSVVersion = version;
    a.f.saveCSVConf(lines, false, 0);
    a.f.SaveCSVVersion = TCSVFormat::CurrentCSVVersion;
  }
  // The lines as they stand into b, whose ports and devices are a's.
  bool Read() {
    b.f.FOPCForElectric = b.doc->CanSaveOPCElectric();
    return b.f.ReadLines(lines, CSVFullLoadDispatch());
  }
  void RoundTrip(std::int32_t version = 0) {
    Save(version);
    Read();
  }
  Objekt* Back(std::int32_t dev, std::int32_t obj) const {
    Device* d = b.doc->GetDevF(dev);
    return d && obj + skip < d->objectCount() ? d->ObjectList().Items(obj + skip) : nullptr;
  }
  // The keyword line that starts with key, its caption line and its rows (with the
  // device markers), up to the next keyword.
  std::vector<std::string> Section(std::string_view key) const {
    std::vector<std::string> r;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (!StartsText(key, lines[i])) continue;
      r.push_back(lines[i]);
      for (std::size_t j = i + 1; j < lines.size(); ++j) {
        if (j > i + 1 && lines[j].starts_with("#") && !StartsText("#nextDeviceObjects", lines[j])) break;
        r.push_back(lines[j]);
      }
      break;
    }
    return r;
  }
};

// The cells of a line as the reader splits them.
inline std::vector<std::string> Cells(const std::string& line, char delimiter = ';') {
  std::string joined, unquoted;
  std::vector<std::string_view> cells;
  SplitCSVLine(line, delimiter, true, joined, unquoted, cells);
  return std::vector<std::string>(cells.begin(), cells.end());
}

// What the object section carries of an object, field by field.
inline std::map<std::string, std::string> Fields(const Objekt& o) {
  auto b = [](bool v) { return std::string(v ? "1" : "0"); };
  auto n = [](auto v) { return std::to_string(v); };
  return {
      {"type", n(o.objectType())},
      {"subUp", n(o.objectSubTypeUp())},
      {"subDown", n(o.objectSubTypeDown)},
      {"profile", o.profile},
      {"fnCode", n(o.fnCode)},
      {"infoCode", n(o.infoCode)},
      {"index", n(o.index)},
      {"down", n(o.objectAddrDown())},
      {"downStr", o.objectAddrDownStr()},
      {"invert", n(o.invertResult)},
      {"noFlags", n(o.noFlags)},
      {"up", n(o.objectAddrUp())},
      {"db1", n(o.MidDeadBand)},
      {"dbHigh", n(o.HighDeadBand)},
      {"dbZero", n(o.ZeroDeadBand)},
      {"rawMax", n(o.LowMax)},
      {"rawMin", n(o.LowMin)},
      {"scaleMax", n(o.HiMax)},
      {"scaleMin", n(o.HiMin)},
      {"forbidden", o.forbiddenPorts2().plusform()},
      {"comment", o.Comment()},
      {"critMin", n(o.critMin)},
      {"critMax", n(o.critMax)},
      {"onEv", o.onEvNrStr()},
      {"offEv", o.offEvNrStr()},
      {"medEv", o.medEvNrStr()},
      {"errEv", o.errEvNrStr()},
      {"ifr", n(o.ifr())},
      {"callingForbidden", n(o.callingforbidden)},
      {"channelNr", n(o.channelNr)},
      {"analogGroup", n(o.analogGroup)},
      {"s61850", o.S61850()},
      {"wtime", n(o.wtime)},
      {"steppoint", n(o.steppoint)},
      {"opcId", n(o.IoOpcId())},
      {"noCsvLog", b(o.noCsvLog)},
      {"noMainLog", b(o.noMainLog)},
      {"giOff", b(o.GIOff)},
      {"filterChange", b(o.FilterChange)},
      {"addrName", o.AddrName()},
      {"slId", n(o.SlID)},
      {"feeder", n(o.Feeder)},
      {"position", n(o.Position)},
      {"fType", n(o.FType)},
      {"browseName", o.BrowseName},
      {"nodeId", n(o.NodeID)},
      {"off", o.OffState},
      {"on", o.OnState},
      {"used", b(o.Used)},
      {"alarmMin", n(o.AlarmMin)},
      {"alarmMax", n(o.AlarmMax)},
      {"alarmCheck", o.AlarmCheck},
      {"feedbackId", n(o.FeedbackID)},
      {"unit", o.UnitStr},
      {"periodicSave", b(o.PeriodicSave)},
  };
}

// The fields that differ, as "name: before -> after".
inline std::vector<std::string> Diff(const std::map<std::string, std::string>& x,
                                     const std::map<std::string, std::string>& y) {
  std::vector<std::string> r;
  for (const auto& [k, v] : x) {
    auto it = y.find(k);
    const std::string w = it == y.end() ? "<none>" : it->second;
    if (v != w) r.push_back(k + ": " + v + " -> " + w);
  }
  return r;
}

// Every field of an object given a value other than its default, as far as the object
// section carries it on every product.
inline void FillCommon(Objekt& o) {
  o.fnCode = 7;
  o.infoCode = 9;
  o.index = 3;
  o.invertResult = 1;
  o.noFlags = 5;
  o.SetobjectAddrUp(1234);
  o.MidDeadBand = 250;
  o.LowMax = 10.5f;
  o.LowMin = -2.25f;
  o.HiMax = 1000;
  o.HiMin = 0.125f;
  o.forbiddenPorts2().Setplusform("2+5+9");
  o.SetComment("Pump; \"north\" side, 2");
  o.callingforbidden = 1;
  o.channelNr = 300;
  o.analogGroup = 2;
  o.SetS61850("LD0/GGIO1.Ind1.stVal");
  o.wtime = 1;
  o.steppoint = 1;
  o.noCsvLog = true;
  o.noMainLog = false;
  o.GIOff = true;
  o.FilterChange = false;
  o.SetAddrName("PumpNorth");
}

inline void FillStreetLight(Objekt& o) {
  o.SlID = 11;
  o.Feeder = 2;
  o.Position = 17;
  o.FType = 3;
  o.BrowseName = "Lamp 17";
  o.NodeID = 4711;
  o.OffState = "dark";
  o.OnState = "lit";
  o.Used = true;
  o.AlarmMin = -5;
  o.AlarmMax = 95;
  o.AlarmCheck = "both";
  o.FeedbackID = 8;
  o.UnitStr = "W";
  o.PeriodicSave = true;
}

}  // namespace gw::test
