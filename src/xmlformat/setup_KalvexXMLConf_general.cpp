// The general sections of the gateway's "Device" element: ZXT with the save history and
// the features, PriSec, Config and Interfaces, with the readers of the first four.
#include <array>
#include <cstring>
#include <limits>

#include "AppParamsConfig.h"
#include "gw_error.h"
#include "gw_text.h"
#include "setup_DateUtils.h"
#include "setup_KalvexXMLConf_DXML.h"
#include "setup_KalvexXMLUtils.h"
#include "setup_TSSDictionary.h"
#include "setup_data.h"
#include "setup_data_port.h"
#include "setup_productConfSettings.h"
#include "setup_saveHistoryData.h"

namespace gw {

namespace {

// Writes and reads the general sections of a device element. Free functions parse history,
// features and PriSec into values of their own, and the methods then store them; this split lets
// ReadGeneralSections parse what can be refused before it changes the configuration. The readers
// of single sections use the same functions. Interfaces are only written: AddInterfaces adds the
// main and the named ones, while GetethID adds an alias when a port needs it and keeps the
// addresses in FEthList.
struct TFeatureName {
  TGWSetupFeature feature;
  const char* name;
};
// Serves the writer and the reader alike: a feature without an entry is neither written nor
// recognised, and a changed name no longer matches files that hold the former one.
constexpr std::array<TFeatureName, 6> kFeatureNames{{
    {sf_AOScalingFilters104S_R4637, "AO_SCALING_XML"},
    {sf_AOScalingFiltersMB_R5394, "AO_SCALING_XML_MB"},
    {sf_ForbidSpecialEvgenCounterTypes_R4912, "EVGEN_CN_FORBID_UP"},
    {sf_AllowSpecialEvgenCounterTypesInWebServer_R4912, "EVGEN_CN_ALLOWED_IN_WEBSERVER"},
    {sf_FormulaIFNoZeroDB_R5112, "FRM_IF_NO_ZERO_DB"},
    {sf_AINoZeroDB_R5416, "AI_NO_ZERO_DB"},
}};

// A missing attribute gives an empty text, so callers that must tell the two apart test the
// attribute first.
std::string AttrText(pugi::xml_node e, const char* name) { return e.attribute(name).value(); }

std::int32_t StrictInt(const std::string& text, const char* what) {
  std::int32_t v = 0;
  if (!TryStrToInt(text, v)) throw EConvertError("'" + text + "' is not a valid integer value (" + what + ")");
  return v;
}

// "dd.mm.yyyy" to "yyyy-mm-dd".
std::string DMYToISODate(const std::string& text) {
  std::vector<std::string> parts = SplitString(text, ".");
  // The swap below needs a third part. It exchanges the outer two and leaves the month in the
  // middle; the digits stay as written.
  if (parts.size() < 3) throw EConvertError("'" + text + "' is not a valid date (ZXT Date)");
  std::swap(parts[0], parts[2]);
  return JoinStrings(parts, "-");
}

// A null gateway leaves the element out, while an empty text writes an empty one.
pugi::xml_node AddInterface(pugi::xml_node interfaces, bool first, const std::string& name, const std::string& ip,
                            const std::string& mask, const std::string* gateway) {
  // The main interface is put in front because GetethID may already have added aliases.
  pugi::xml_node i = first ? interfaces.prepend_child("Interface") : AddElem(interfaces, "Interface");
  SetAttr(i, "name", name);
  AddTextElem(i, "IpAddress", ip);
  AddTextElem(i, "Netmask", mask);
  if (gateway) AddTextElem(i, "Gateway", *gateway);
  return i;
}

}  // namespace

void TKalvexXMLConf_DXML::WriteZXTSection(pugi::xml_node device) {
  const TSettings& st = TSettings::Instance();
  pugi::xml_node z = AddElem(device, "ZXT");
  AddTextElem(z, "Version", st.FileVersion());
  AddTextElem(z, "Platform", st.FilePlatform());
  AddTextElem(z, "SetupDevice", Conf().product()->code());
  // Read once for both elements, so date and time belong to the same moment.
  const TDateTime when = GetSaveDate();
  AddTextElem(z, "Date", FormatDateTime("dd.mm.yyyy", when, ISODateFormatSettings));
  AddTextElem(z, "Time", FormatDateTime("hh:nn:ss", when, ISODateFormatSettings));
  AddTextElem(z, "UserName", st.UserName());
  AddTextElem(z, "ComputerNetName", st.ComputerNetName());
  if (IncludeHistory() && Conf().saveHistory->Count() > 0) WriteHistory(z);
  WriteFeatures(z);
}

void TKalvexXMLConf_DXML::WriteHistory(pugi::xml_node zxt) {
  pugi::xml_node h = AddElem(zxt, "History");
  const TFileSaveHistoryData& hist = *Conf().saveHistory;
  for (std::int32_t i = 0; i < hist.Count(); ++i) {
    const TFileSaveHistoryDataElem& e = hist.GetItem(i);
    pugi::xml_node s = AddElem(h, "Save");
    SetAttr(s, "id", std::int64_t{e.id});
    SetAttr(s, "dt", e.dt);
    SetAttr(s, "for", e.savedFor);
    SetAttr(s, "in", e.savedIn);
    SetAttr(s, "med", e.saveMedium);
    SetAttr(s, "zxt", e.zxtVer);
    // This attribute and devID are left out when empty, and HistoryRows sets them only when they
    // are present.
    if (!e.zxtPlatform.empty()) SetAttr(s, "p", e.zxtPlatform);
    SetAttr(s, "fw", e.fwVer);
    SetAttr(s, "code", e.devCode);
    if (!e.devID.empty()) SetAttr(s, "devID", e.devID);
    SetAttr(s, "user", e.user());
    SetAttr(s, "pcName", e.pcName);
  }
}

void TKalvexXMLConf_DXML::WriteFeatures(pugi::xml_node zxt) {
  pugi::xml_node f = AddElem(zxt, "Features");
  for (const TFeatureName& n : kFeatureNames)
    if (Conf().features.Contains(n.feature)) AddTextElem(f, "Item", n.name);
}

void TKalvexXMLConf_DXML::WritePriSec(pugi::xml_node device) {
  const TPriSec& ps = Conf().prisec;
  // The default state writes no element, and PriSecRead answers a missing element by keeping the
  // settings it was given.
  if (ps.mode == psm_off && ps.id == 0 && (ps.wsport == 0 || ps.wsport == TPriSec::kDefaultPort)) return;
  pugi::xml_node e = AddElem(device, "PriSec");
  SetAttr(e, "mode", ps.ModeToText());
  SetAttr(e, "wsport", std::int64_t{ps.wsport});
  SetAttr(e, "wsip", ps.wsip);
}

void TKalvexXMLConf_DXML::WriteConfig(pugi::xml_node device) {
  const TSSDictionary& cfg = *Conf().appConfig;
  // No entries means no element; ReadConfig takes a missing element as an empty dictionary, so
  // this state survives saving and loading.
  if (cfg.Count() == 0) return;
  pugi::xml_node e = AddElem(device, "Config");
  for (const auto& [key, value] : cfg.sorted()) {
    pugi::xml_node i = AddElem(e, "item");
    SetAttr(i, "key", key);
    SetAttr(i, "value", value);
  }
}

// Returns the suffix of the interface that carries the port's address, empty for the main one. The
// first other address gives ":1" and adds "eth0:1"; a second port with that address gets ":1"
// again and adds nothing.
std::string TKalvexXMLConf_DXML::GetethID(const Port* prt) {
  const std::string a = prt->tcp_ip().GetNetworkText();
  if (a == Conf().GeneralConf->IpAddress) return {};
  for (std::size_t i = 0; i < FEthList.size(); ++i)
    if (FEthList[i] == a) return ":" + std::to_string(i + 1);
  // This address stands for all interfaces, so it gets no alias.
  if (a == "0.0.0.0") return {};
  FEthList.push_back(a);
  const std::string n = std::to_string(FEthList.size());
  AddInterface(ChildNodes(GatewayDevice(), "Interfaces"), false, "eth0:" + n, a, prt->tcp_ip().GetMaskText(), nullptr);
  return ":" + n;
}

void TKalvexXMLConf_DXML::AddInterfaces(pugi::xml_node device) {
  TGWSetupData& conf = Conf();
  pugi::xml_node ifs = ChildNodes(device, "Interfaces");
  // Moves the element to the end of the device, also when it existed before this call.
  device.append_move(ifs);
  const TGeneralConf& g = *conf.GeneralConf;
  const std::string gateway = g.GWIpAddress();
  AddInterface(ifs, true, "eth0", g.IpAddress, BitCountToNetmask(g.netMaskBitCount), &gateway);
  if (!conf.product()->bsetupGroup_newTCPIP()) return;
  // Passed by pointer so that the named interfaces get an empty Gateway element, where the aliases
  // from GetethID get none.
  const std::string none;
  for (const std::string& line : TextToLines(conf.getIFNamePortNrPairs())) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = line.substr(0, eq);
    // Already written above from the general settings.
    if (name == "eth0") continue;
    // Port numbers count from 1: "eth1=3" takes address and mask from the port at index 2. Numbers
    // outside the list skip the line.
    const std::int32_t nr = TIntegerRange(line.substr(eq + 1)).Getnumber(0);
    const Port* p = nr >= 1 && nr <= conf.PortCount() ? conf.PortList->Items(nr - 1) : nullptr;
    if (!p) continue;
    AddInterface(ifs, true, name, p->tcp_ip().GetNetworkText(), p->tcp_ip().GetMaskText(), &none);
  }
}

// ---------------------------------------------------------------------------------------
// Readers

TForm_SetupVer TKalvexXMLConf_DXML::getSetupDevice(pugi::xml_node device) {
  // pugixml answers a child lookup on a missing node with another empty node, so a missing ZXT
  // also ends in svNone.
  pugi::xml_node sd = device.child("ZXT").child("SetupDevice");
  if (!sd) return svNone;
  // All its text, as other XML tools read it: a hand-edited code may be split by a
  // comment or a CDATA section, or stand on a line of its own.
  static const pugi::xpath_query kAllText("string(.)");
  // The code is also kept in saveType(), not just used for the result.
  saveType().SetCode(Trim(kAllText.evaluate_string(sd)));
  return saveType().baseForm();
}

namespace {

using THistoryRows = std::vector<std::unique_ptr<TFileSaveHistoryDataElem>>;

// The rows of a "History" element; nothing is taken when one cannot be read.
THistoryRows HistoryRows(pugi::xml_node elem) {
  THistoryRows rows;
  if (std::string_view(elem.name()) != "History") return rows;
  for (pugi::xml_node s : elem.children("Save")) {
    auto e = std::make_unique<TFileSaveHistoryDataElem>();
    // Tested on its own, because a missing id would otherwise be reported as an empty text that is
    // not a number.
    if (!s.attribute("id")) throw EConvertError("A save history entry has no \"id\"");
    e->id = StrictInt(AttrText(s, "id"), "save history id");
    e->dt = AttrText(s, "dt");
    e->savedFor = AttrText(s, "for");
    e->savedIn = AttrText(s, "in");
    e->zxtVer = AttrText(s, "zxt");
    e->fwVer = AttrText(s, "fw");
    e->devCode = AttrText(s, "code");
    e->saveMedium = AttrText(s, "med");
    e->Setuser(AttrText(s, "user"));
    e->pcName = AttrText(s, "pcName");
    if (s.attribute("p")) e->zxtPlatform = AttrText(s, "p");
    if (s.attribute("devID")) e->devID = AttrText(s, "devID");
    rows.push_back(std::move(e));
  }
  return rows;
}

// Takes the rows by value, since each is moved into the history, which then owns it.
void AddHistoryRows(TFileSaveHistoryData& hist, THistoryRows rows) {
  constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();
  for (auto& e : rows) {
    // A row without id after one with the largest id would find no id.
    if (e->id < 0 && hist.maxID() == kLargest) hist.Renumber();
    hist.Add(std::move(e));
  }
  // A row with the largest id leaves no id for the next save: renumbered as the CSV
  // reader does.
  if (hist.maxID() == kLargest) hist.Renumber();
}

TGWSetupFeatureSet FeaturesRead(const TGWSetupData& conf, pugi::xml_node elem) {
  TGWSetupFeatureSet features = conf.features;
  if (elem && std::string_view(elem.name()) == "Features") {
    // The list in the file replaces the present features, but forced ones stay even when it does
    // not name them. Without a "Features" element the present set is kept.
    features = conf.featuresForced;
    for (pugi::xml_node item : elem.children("Item")) {
      // An unknown name stays sf_None, which is taken out again after the loop, so it has no
      // effect.
      TGWSetupFeature f = sf_None;
      for (const TFeatureName& n : kFeatureNames)
        if (SameText(item.text().get(), n.name)) f = n.feature;
      features.Include(f);
    }
  }
  features.Exclude(sf_None);
  return features;
}

// The row that stands for the save "ZXT" describes; none without "ZXT".
std::unique_ptr<TFileSaveHistoryDataElem> ZXTHistoryRow(pugi::xml_node device) {
  pugi::xml_node z = device.child("ZXT");
  if (!z) return nullptr;
  auto e = std::make_unique<TFileSaveHistoryDataElem>();
  e->id = 0;
  // Stays when ZXT has no SetupDevice.
  e->savedFor = "?";
  std::string date, time;
  bool hasDate = false, hasTime = false;
  for (pugi::xml_node c : z.children()) {
    // Comments and loose text are children too and are passed over.
    if (c.type() != pugi::node_element) continue;
    const std::string_view n = c.name();
    const std::string t = c.text().get();
    if (n == "Version") e->zxtVer = t;
    else if (n == "Platform") e->zxtPlatform = t;
    else if (n == "SetupDevice") e->savedFor = t;
    else if (n == "Date") {
      date = DMYToISODate(Trim(t));
      hasDate = true;
    } else if (n == "Time") {
      time = Trim(t);
      hasTime = true;
    } else if (n == "UserName") e->Setuser(t);
    else if (n == "ComputerNetName") e->pcName = t;
  }
  // Joined after the loop because Date and Time may come in either order. A Time without a Date is
  // dropped.
  if (hasDate) e->dt = hasTime ? date + "T" + time : date;
  return e;
}

// Works on a copy, so a refused port leaves the caller's settings untouched. Attributes that are
// missing keep their present value.
TPriSec PriSecRead(TPriSec ps, pugi::xml_node elem) {
  if (!elem || std::string_view(elem.name()) != "PriSec") return ps;
  if (elem.attribute("mode")) ps.ModeFromShortText(AttrText(elem, "mode"));
  if (elem.attribute("wsport")) {
    const std::string t = AttrText(elem, "wsport");
    const std::int32_t port = StrictInt(t, "PriSec wsport");
    // Cut to 16 bits it would name another port.
    if (port < 0 || port > 0xFFFF) throw EConvertError("'" + t + "' is not a port number 0..65535 (PriSec wsport)");
    ps.wsport = static_cast<std::uint16_t>(port);
  }
  if (elem.attribute("wsip")) ps.SetWsip(AttrText(elem, "wsip"));
  return ps;
}

}  // namespace

void TKalvexXMLConf_DXML::ReadGeneralSections(pugi::xml_node device, bool withHistory) {
  TGWSetupData& conf = Conf();
  // Everything that can be refused is read first, so that a refused section leaves the
  // configuration as it was.
  pugi::xml_node z = device.child("ZXT");
  THistoryRows rows;
  if (pugi::xml_node h = z.child("History"); h && withHistory) rows = HistoryRows(h);
  std::unique_ptr<TFileSaveHistoryDataElem> zxtRow;
  // The save described by ZXT becomes a row only if neither the configuration nor the file brings
  // any history.
  if (withHistory && conf.saveHistory->Count() == 0 && rows.empty()) zxtRow = ZXTHistoryRow(device);
  const TPriSec ps = PriSecRead(conf.prisec, device.child("PriSec"));

  // From here on values are stored. FeaturesRead and ReadConfig can follow because they skip what
  // they do not know and throw no error of their own.
  AddHistoryRows(*conf.saveHistory, std::move(rows));
  if (z) conf.features = FeaturesRead(conf, z.child("Features"));
  if (zxtRow) conf.saveHistory->Add(std::move(zxtRow));
  conf.prisec = ps;
  ReadConfig(device.child("Config"));
}

// Leaves out the row for the save that ZXT itself describes; ReadZXTHistoryElem adds that one.
void TKalvexXMLConf_DXML::ReadZXTSection(pugi::xml_node device) {
  pugi::xml_node z = device.child("ZXT");
  if (!z) return;
  if (pugi::xml_node h = z.child("History")) ReadHistory(h);
  ReadFeatures(z.child("Features"));
}

void TKalvexXMLConf_DXML::ReadHistory(pugi::xml_node elem) { AddHistoryRows(*Conf().saveHistory, HistoryRows(elem)); }

void TKalvexXMLConf_DXML::ReadFeatures(pugi::xml_node elem) { Conf().features = FeaturesRead(Conf(), elem); }

void TKalvexXMLConf_DXML::ReadZXTHistoryElem(pugi::xml_node device) {
  if (auto e = ZXTHistoryRow(device)) Conf().saveHistory->Add(std::move(e));
}

void TKalvexXMLConf_DXML::ReadPriSec(pugi::xml_node elem) { Conf().prisec = PriSecRead(Conf().prisec, elem); }

void TKalvexXMLConf_DXML::ReadConfig(pugi::xml_node elem) {
  TSSDictionary& cfg = *Conf().appConfig;
  // Cleared before the check, so a missing section empties the dictionary and old entries do not
  // mix with new ones.
  cfg.Clear();
  if (!elem || std::string_view(elem.name()) != "Config") return;
  for (pugi::xml_node i : elem.children()) {
    if (i.type() != pugi::node_element || LowerCase(i.name()) != "item") continue;
    // Both attributes must be present, but an empty value is accepted. When a key comes twice, the
    // later value wins.
    if (!i.attribute("key") || !i.attribute("value")) continue;
    cfg.AddOrSetValue(AttrText(i, "key"), AttrText(i, "value"));
  }
}

}  // namespace gw
