// The built-in I/O of the ZRK-A, QBM and VUV devices: a channel of its own per block,
// with a fixed device and protocol, and a status object per block.
#include "setup_KalvexXMLConf_DXML.h"
#include "setup_KalvexXMLIds.h"
#include "setup_KalvexXMLObjUtils.h"
#include "setup_KalvexXMLUtils.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_data_pseudo.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs.h"
#include "setup_typeDefs_frm.h"
#include "setup_typeDefs_io.h"

namespace gw {

namespace {

std::string Num(std::int64_t v) { return std::to_string(v); }

bool IsQBMKind(TForm_SetupVer k) { return k == svQBMC || k == svQBM || k == svVUV || k == svHLG; }

template <class H>
std::int32_t NonzeroCount(const std::unique_ptr<H>& h) {
  return h && h->dev() ? h->dev()->nonzeroObjCount() : 0;
}

const char* const kAIRanges[] = {"\xC2\xB1 Range", "+ Range", "4..20mA"};

pugi::xml_node BuiltInChannel(pugi::xml_node gw, const char* id, const char* name) {
  pugi::xml_node ch = AddElem(gw, "Channel");
  SetAttr(ch, "id", id);
  SetAttr(ch, "comment", name);
  SetAttr(ch, "logger", name);
  return ch;
}

pugi::xml_node BuiltInProtocol(pugi::xml_node dev, const char* devId, const char* logger, const char* protId,
                               std::int32_t& uid) {
  SetAttr(dev, "id", devId);
  SetAttr(dev, "logger", logger);
  pugi::xml_node p = AddElem(dev, "Protocol");
  SetAttr(p, "id", protId);
  SetAttr(p, "comment", logger);
  SetAttr(p, "unique", std::int64_t{++uid});
  return p;
}

void StatusObject(pugi::xml_node root, const char* id, const char* comment) {
  pugi::xml_node o = AddElem(ChildNodes(root, "Objects"), "Object");
  SetAttr(o, "type", "DI");
  SetAttr(o, "id", id);
  SetAttr(o, "comment", comment);
  const std::string value = std::string(id) + "_value";
  pugi::xml_node m = AddElem(o, "MxValue");
  SetAttr(m, "id", value);
  AddTextElem(m, "Value", "2");
  pugi::xml_node f = AddElem(o, "Filter");
  SetAttr(f, "class", "UpdateValue");
  SetAttr(AddElem(f, "Target"), "ref", value);
}

}  // namespace

void TKalvexXMLConf_DXML::AddIOChannels() {
  TGWSetupData& conf = Conf();
  pugi::xml_node gw = GatewayDevice();
  const TForm_SetupVer kind = conf.gwVersion2();
  if (kind == svZRK_A) {
    pugi::xml_node ch = BuiltInChannel(gw, "chan_65534", "GwModule");
    pugi::xml_node p = AddElem(ch, "Port");
    SetAttr(p, "class", "SerialPort");
    AddTextElem(p, "BaudRate", "230400");
    AddTextElem(p, "DataBits", "8");
    AddTextElem(p, "StopBits", "1");
    AddTextElem(p, "Name", "5");
    AddTextElem(p, "Parity", "none");
    AddTextElem(p, "FlowControl", "none");
    ZRKADevice(AddElem(ch, "Device"));
    return;
  }
  if (!IsQBMKind(kind)) return;
  if (conf.product()->ioType() == gw_iotQBM) QBMIODevice(AddElem(BuiltInChannel(gw, "chan_QBM", "QBM"), "Device"));
  if (conf.product()->hasSLCio()) SLCIODevice(AddElem(BuiltInChannel(gw, "chan_VUV", "SLCIO"), "Device"));
}

void TKalvexXMLConf_DXML::ZRKADevice(pugi::xml_node dev) {
  pugi::xml_node p = BuiltInProtocol(dev, "dev_65534_0", "DSP", "prot_65534_0", prot_uid);
  pugi::xml_node t = AddTextElem(p, "Type", "GwModule");
  SetAttr(t, "SubVersion", "0");
  SetAttr(t, "isMaster", "true");
  AddTextElem(p, "Address", "1");
  SetAttr(AddElem(p, "Status"), "ref", "DI_A");
  TGWBaseTypeList<ObjektZRK>& list = Conf().zrkA();
  for (std::int32_t i = 0; i < list.Count(); ++i) AddBuiltInIOObject(dev, list.Items(i), true);
}

void TKalvexXMLConf_DXML::QBMIODevice(pugi::xml_node dev) {
  TGWSetupData& conf = Conf();
  pugi::xml_node p = BuiltInProtocol(dev, "dev_QBMIO", "QBMIO", "prot_QBMIO", prot_uid);
  SetAttr(AddTextElem(p, "Type", "FTDIBitBang"), "isMaster", "true");
  if (NonzeroCount(conf.qbmio0) > 0) SetAttr(AddElem(p, "Status"), "ref", "DI_QBMIO");
  TGWBaseTypeList<ObjektZRK>& list = conf.qbmio();
  for (std::int32_t i = 0; i < list.Count(); ++i) AddBuiltInIOObject(dev, list.Items(i), false);
}

void TKalvexXMLConf_DXML::SLCIODevice(pugi::xml_node dev) {
  TGWSetupData& conf = Conf();
  pugi::xml_node p = BuiltInProtocol(dev, "dev_SLCIO", "SLCIO", "prot_SLCIO", prot_uid);
  SetAttr(AddTextElem(p, "Type", "SLCIO"), "isMaster", "true");
  if (NonzeroCount(conf.slcio0) > 0) SetAttr(AddElem(p, "Status"), "ref", "DI_SLCIO");
  if (conf.slcio0 && conf.slcio0->dev()) AddDeviceObjects(dev, conf.slcio0->dev());
}

void TKalvexXMLConf_DXML::AddBuiltInIOObject(pugi::xml_node dev, Objekt* o, bool withOutputs) {
  TGWSetupData& conf = Conf();
  const std::uint8_t t = o->objectType();
  if (t == otDO || t == otAO || t == otDO_P139) {
    AddObjectOut(dev, o);
    return;
  }
  const bool own = o->OwnerDeviceBase() == nullptr || o->OwnerDeviceBase()->id() == 0;
  const std::uint32_t down = o->objectAddrDown();
  const bool relay = withOutputs && own && down >= 1 && down <= 16;
  const std::string base = XMLObjBase(KeyOf(o), *conf.product());
  if (o->objectAddrUp() != 0) {
    pugi::xml_node e = AddElem(ChildNodes(dev, "Objects"), "Object");
    SetObjAttributes(e, o, -1);
    AddTextElem(e, "Address", Num(down));
    AddMxValue(ValueIdOf(o), e, true);
    AddBoolIfFalse(e, "FilterChange", o->FilterChange);
    const auto* f = dynamic_cast<const ObjektFilters*>(o);
    if (t == otAI) {
      // A larger sub-type has no range name.
      if (o->objectSubTypeDown < 3) AddTextElem(e, "Range", kAIRanges[o->objectSubTypeDown]);
      if (f && f->fAI().zeroZone != 0) AddTextElem(e, "ZeroZone", Num(f->fAI().zeroZone));
      if (f && f->fAI().averagePeriod != 0) AddTextElem(e, "AvgeragePeriod", Num(f->fAI().averagePeriod));
    }
    AddSubTypeDown(o, e);
    if (t == otDI) {
      AddDebounce(o, e);
      AddChatter(o, e);
    }
    pugi::xml_node cur = e;
    if (t == otDI && o->invertResult == 1) AddFilter(cur, "Inversion");
    SetAttr(AddElem(AddFilter(cur, "UpdateValue"), "Target"), "ref", ValueIdOf(o));
    if (NeedsChangeFilter(*o, {otDI, otAI})) AddFilter(cur, "Change");
    if (relay) {
      pugi::xml_node proxy = AddFilter(cur, "Proxy");
      AddFilter(cur, "OutputController");
      pugi::xml_node a = AddFilter(cur, "Assert");
      AddTextElem(a, "Ref", ObjStatusValueRef(KeyOf(o), *conf.product(), conf.gwVersion2()));
      AddToBufferFilter("DO_" + base + "_buf", cur);
      cur = proxy;
    }
    AddBufferTargets(o, cur);
  }
  if (!relay || t != otDI) return;
  ObjektFrm* frm = FindFormulaByAlarmNr(conf, static_cast<std::int32_t>(down));
  if (!frm && o->objectAddrUp() == 0) return;
  pugi::xml_node c = AddElem(ChildNodes(dev, "Objects"), "Object");
  SetAttr(c, "type", "DO");
  SetAttr(c, "id", "DO_" + base);
  if (o->PosInBin >= 0) SetAttr(c, "oldId", Num(o->PosInBin));
  SetAttr(c, "comment", o->Comment());
  AddTextElem(c, "Address", Num(down));
  AddTextElem(c, "SubType", o->SubTypeUpString());
  SetAttr(AddElem(c, "Buffer"), "id", "DO_" + base + "_buf");
  if (frm) AddBool(c, "LedBlinking", frm->FormulaBlinkLED);
}

void TKalvexXMLConf_DXML::ZRKAStatusObject(pugi::xml_node root) { StatusObject(root, "DI_A", "ZRK-A"); }
void TKalvexXMLConf_DXML::QBMIOStatusObject(pugi::xml_node root) { StatusObject(root, "DI_QBMIO", "QBMIO"); }
void TKalvexXMLConf_DXML::SLCIOStatusObject(pugi::xml_node root) { StatusObject(root, "DI_SLCIO", "SLCIO"); }

void TKalvexXMLConf_DXML::AddBuiltInStatusObjects(pugi::xml_node root) {
  TGWSetupData& conf = Conf();
  if (conf.gwVersion2() == svZRK_A) ZRKAStatusObject(root);
  if (conf.product()->ioType() == gw_iotQBM && NonzeroCount(conf.qbmio0) > 0) QBMIOStatusObject(root);
  if (conf.product()->hasSLCio()) SLCIOStatusObject(root);
}

}  // namespace gw
