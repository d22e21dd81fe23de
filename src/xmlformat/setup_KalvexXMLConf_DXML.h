#pragma once
// The XML configuration document kept in a DOM: the build from the configuration (frame,
// channels, identifiers, general sections, ports), parsing from a file or a text, the
// text forms, and the readers of the general sections.
#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "setup_Constants.h"
#include "setup_KalvexXMLIds.h"
#include "setup_KalvexXMLParser.h"
#include "setup_KalvexXMLProtocolTables.h"

namespace gw {

class TXMLDocument;
class Port;
class Device;
class TGWSetupData;
class Objekt;
class ObjektFrm;
class TXMLFormulaLegacyBase;
template <class T>
class TCounterDict;
struct TIEC104Params;

// "hh:nn:ss.zzz" of a duration; the hours go past 23 rather than wrap.
std::string MsToTimeText(std::int64_t ms);

class TKalvexXMLConf_DXML : public TKalvexXMLParser {
 public:
  // What an outside document may be before it is refused.
  static constexpr std::uint64_t kMaxDocumentBytes = 256ULL * 1024 * 1024;
  static constexpr std::int32_t kMaxDocumentDepth = 256;

  TKalvexXMLConf_DXML();
  ~TKalvexXMLConf_DXML() override;

  void openXML(const std::string& fileName) override;
  void CreateConfFromXML() override;
  bool CreateXml() override;
  std::string FormattedText() override;
  std::string XMLText() override;
  void Clear() override;
  bool LoadInfoStl(const TStrings& lines) override;
  bool LoadInfoText(const std::string& bytes) override;
  void LoadSTL(const TStrings& lines) override;
  void LoadST(const std::string& text) override;
  void UpdateConfFromXML() override;
  std::string utf8Text() override;
  void DocSaveToFile(const std::string& fileName) override;

  // The root element "Setup"; a null node while there is none.
  pugi::xml_node mXML() const { return FKalvexXML; }
  const std::shared_ptr<TXMLDocument>& doc() const { return FDoc; }

  // ---- Frame and identifiers ----
  // The skeleton on the given document (a new one when none).
  void makeNewXML(std::shared_ptr<TXMLDocument> doc = nullptr);
  std::int32_t PortChannelIndex(const Port* prt) const;
  static bool IsVirtualPortMember(const Port* prt);
  bool isPriSecPort(const Port* prt) const;

  // ---- General sections ----
  void WriteZXTSection(pugi::xml_node device);
  void WritePriSec(pugi::xml_node device);
  void WriteConfig(pugi::xml_node device);
  void AddInterfaces(pugi::xml_node device);
  // The alias suffix of the port's own address ("" or ":n"), registering the alias.
  std::string GetethID(const Port* prt);
  void ReadZXTSection(pugi::xml_node device);
  void ReadZXTHistoryElem(pugi::xml_node device);
  void ReadPriSec(pugi::xml_node elem);
  void ReadConfig(pugi::xml_node elem);
  // ZXT, history, features, PriSec and Config, taken only when all of them read.
  // withHistory false: the save history stays as it is.
  void ReadGeneralSections(pugi::xml_node device, bool withHistory = true);
  // The product code of the document into saveType; svNone when it names none.
  TForm_SetupVer getSetupDevice(pugi::xml_node device);

  // ---- Ports ----
  void AddPort(pugi::xml_node elem, const Port* prt);
  void AddPort_PriSec(pugi::xml_node channel, const Port* prt);

  // ---- Devices ----
  // k: the device's position in its channel's device list; negative for its own index.
  void AddDevice(pugi::xml_node elem, Device* dev, std::int32_t k);
  // c: the channel index; n: the port's position in the channel; negative for its index.
  void AddDeviceUp(pugi::xml_node elem, Port* prt, std::int32_t c, std::int32_t n);
  void AddTimeSync(const Device* dev, pugi::xml_node parent);
  static void AddIec104Params(pugi::xml_node parent, const TIEC104Params& p);
  void AddProfile(pugi::xml_node elem, const Objekt* o);
  // The id of the first "Protocol" element written for the port (by index); empty when
  // the port gets none in this build.
  std::string PortProtocolId(std::int32_t port) const;

  // ---- Objects ----
  void AddDeviceObjects(pugi::xml_node parent, Device* dev);
  void AddStatusObjects(pugi::xml_node root);
  void AddObject(pugi::xml_node parent, Objekt* o);
  void AddObjectOut(pugi::xml_node parent, Objekt* o);
  void AddUpObjects(pugi::xml_node device, Port* prt);
  void AddUpObject(pugi::xml_node objs, Objekt* o, Port* prt);
  void AddUpObjectOut(pugi::xml_node objs, Objekt* o, Port* prt);
  void SetObjAttributes(pugi::xml_node elem, const Objekt* o, std::int32_t portId);
  void AddObjAddress(pugi::xml_node elem, const Objekt* o, Device* dev);
  static void AddMxValue(std::string_view valueId, pugi::xml_node elem, bool withBitmask);
  static void AddParam(pugi::xml_node elem, const std::string& name, const std::string& value);
  TXMLObjKey KeyOf(const Objekt* o) const;
  std::string IdOf(const Objekt* o, const std::string& suffix = "") const;
  std::string ValueIdOf(const Objekt* o) const;
  std::string FilterIdOf(const Objekt* o) const;
  std::string BufIdOf(const Objekt* o, std::int32_t n) const;
  std::string NumIdOf(const Objekt* o, std::int32_t n, const std::string& suffix) const;

  // ---- Object details ----
  void AddSubTypeDown(const Objekt* o, pugi::xml_node elem);
  void AddSubTypeUp(const Objekt* o, pugi::xml_node elem);
  void AddPulse(const Objekt* o, pugi::xml_node elem);
  void AddDebounce(const Objekt* o, pugi::xml_node elem);
  void AddChatter(const Objekt* o, pugi::xml_node elem);
  void AddIec61850In(const Objekt* o, pugi::xml_node elem);
  void AddIec61850Out(const Objekt* o, pugi::xml_node elem);
  void AddOPCUA(const Objekt* o, pugi::xml_node elem);

  // ---- Filters: each adds below the cursor and moves it to what it wrote ----
  bool AddDeadbandFilter(const Objekt* o, pugi::xml_node& cursor, const char* kind);
  bool AddNormalizationFilter(const Objekt* o, pugi::xml_node& cursor);
  bool AddScaleFilter(const Objekt* o, pugi::xml_node& cursor);
  void AddToBufferFilter(const std::string& bufferId, pugi::xml_node& cursor);
  void AddBufferTargets(Objekt* o, pugi::xml_node& cursor);
  void AddDenyAsserts(pugi::xml_node& cursor, const Objekt* o);
  void AddAOScalingFilters(const Objekt* o, const Port* prt, pugi::xml_node& cursor);
  void AddTransformFilter(pugi::xml_node& cursor, const char* type);
  // Does not move the cursor.
  void AddRefFilter(pugi::xml_node cursor, const Objekt* o);

  // ---- Formulas ----
  void AddFormulas(pugi::xml_node root);
  void AddFormula(pugi::xml_node root, ObjektFrm* frm);
  void AddFormulaComments(pugi::xml_node elem, ObjektFrm* frm);
  // One "Expression" and those of its sub-expressions; an empty target marks the root.
  void AddExpression(ObjektFrm* frm, pugi::xml_node elem, const TXMLFormulaLegacyBase& node, std::int32_t& counter,
                     const std::string& target, TCounterDict<const Objekt*>& refs);

  // ---- Built-in I/O ----
  void AddIOChannels();
  void ZRKADevice(pugi::xml_node dev);
  void QBMIODevice(pugi::xml_node dev);
  void SLCIODevice(pugi::xml_node dev);
  void AddBuiltInIOObject(pugi::xml_node dev, Objekt* o, bool withOutputs);
  void ZRKAStatusObject(pugi::xml_node root);
  void QBMIOStatusObject(pugi::xml_node root);
  void SLCIOStatusObject(pugi::xml_node root);
  // The status objects of the built-in blocks the configuration has.
  void AddBuiltInStatusObjects(pugi::xml_node root);

  // ---- Reading ports, devices, objects ----
  void FillNodeCache(const std::vector<pugi::xml_node>& channels);
  // The indexed element of a key; a null node without one.
  pugi::xml_node CachedNode(const std::string& key) const;
  std::size_t NodeCacheSize() const { return FNodeCache.size(); }
  void ReadPort(Port* prt, pugi::xml_node elem);
  void ReadPort_PriSec(Port* prt, pugi::xml_node elem);
  void ReadProtocol(Port* prt, Device* dev, pugi::xml_node elem);
  void ReadDevice(Device* dev, pugi::xml_node elem);
  static void GetIec104Params(pugi::xml_node elem, TIEC104Params& p);
  void ReadObject(Objekt* o, pugi::xml_node elem);
  void ReadFilters(Objekt* o, pugi::xml_node elem);
  void ReadNormalizationFilter(Objekt* o, pugi::xml_node elem);
  void ReadScaleFilter(Objekt* o, pugi::xml_node elem);
  void ReadDeadbandFilter(Objekt* o, pugi::xml_node elem);
  void ReadObjectFlags(Objekt* o, pugi::xml_node elem);
  void UpdateConfDevObjectsFromXML(Device* dev, pugi::xml_node devElem);
  void UpdateConfObjectsFromXML(pugi::xml_node root);

  // ---- Reading a configuration from the document alone ----
  // Connection class, TCP/IP address and port, serial settings of a "Port".
  void ReadPortConnection(Port* prt, pugi::xml_node elem);
  // The protocol code a "Protocol" names by its "Type"; subVer gets the sub-version a
  // family A master or an IEC 60870 slave names (-1 otherwise).
  static std::optional<std::uint8_t> ProtocolOfType(pugi::xml_node proto, bool master, std::int32_t* subVer);
  // The elements of the writer's tables that ReadProtocol and ReadDevice leave out.
  void ReadMasterElems(pugi::xml_node proto, Device* dev, Port* prt, std::int32_t subVer);
  void ReadSlaveElems(pugi::xml_node proto, Port* prt, std::int32_t subVer);
  // The down address of a device object, as AddObjAddress writes it.
  void ReadObjAddress(Objekt* o, pugi::xml_node elem);

 private:
  // What one channel holds, decided before anything is written.
  struct TChannelPlan {
    std::int32_t c = 0;
    Port* lead = nullptr;
    std::vector<Port*> ports;
    std::vector<Device*> devices;                      // all of the channel, k = position
    std::vector<std::pair<Port*, std::int32_t>> upPorts;  // slave ports with their n
  };
  std::vector<TChannelPlan> PlanChannels();
  void PlanProtocolIds(const std::vector<TChannelPlan>& plan);
  std::int32_t TranslationPartner(std::int32_t portNr1) const;
  void AddTranslation(pugi::xml_node proto, std::int32_t portIndex);
  void AddMasterElem(pugi::xml_node proto, TMasterElem e, Device* dev, const Port& prt, std::int32_t subVer);
  void AddSlaveElem(pugi::xml_node proto, TSlaveElem e, Port* prt);
  void AddFlags(pugi::xml_node elem, const Objekt* o, bool withIfr, bool withFilterChange);
  static void AddDepthBuffer(pugi::xml_node elem, std::string_view id, std::int32_t depth);
  std::vector<Objekt*> DownGroup(Objekt* o);
  void IndexDownGroups(Device* dev);
  Objekt* MappedInput(const Objekt* o) const;
  pugi::xml_node AddFilter(pugi::xml_node& cursor, const char* cls);
  void AddDownInputChain(pugi::xml_node elem, const std::vector<Objekt*>& group);
  void AddDownOutputChain(pugi::xml_node elem, const Objekt* o);
  void AddUpOutputChain(pugi::xml_node elem, Objekt* o, Port* prt);

  void IndexFormulaRefs();
  void AttachDocument(std::shared_ptr<TXMLDocument> doc);
  std::shared_ptr<TXMLDocument> ParseText(const std::string& text) const;
  void Build();
  void SetDownAddresses();
  void CreateChannels();
  void WriteHistory(pugi::xml_node zxt);
  void WriteFeatures(pugi::xml_node zxt);
  void ReadHistory(pugi::xml_node elem);
  void ReadFeatures(pugi::xml_node elem);
  pugi::xml_node AddProtocol(pugi::xml_node device, const std::string& id);
  pugi::xml_node GatewayDevice() const;
  TGWSetupData& Conf() const;

  pugi::xml_node FKalvexXML;
  std::shared_ptr<TXMLDocument> FDoc;
  std::vector<std::string> FEthList;
  std::int32_t prot_uid = 0;
  std::unordered_map<std::string, pugi::xml_node> FNodeCache;
  std::unordered_map<const Device*, std::string> FDevProtId;
  // While a build runs: per object, the formulas with an up address that refer to it and
  // how often, in formula order.
  std::unique_ptr<std::unordered_map<const Objekt*, std::vector<std::pair<ObjektFrm*, std::int32_t>>>> FFrmRefs;
  std::vector<std::string> FPortProtId;
  std::size_t FLastTextSize = 0;  // of the last XMLText
  // The type and base of an object's ids, and the texts its elements repeat once per
  // slave port (made when first asked for); kept per object while a build runs.
  struct TIdParts {
    std::string type, base;
    mutable std::string value;  // the value id
    // The "SubType" of the slave ports and its "time", "exec" and "param".
    mutable std::optional<std::array<std::string, 4>> subTypeUp;
  };
  const TIdParts& IdPartsOf(const Objekt* o) const;
  // The value id; valid while the build runs, or up to the next id asked for outside one.
  const std::string& ValueIdRef(const Objekt* o) const;
  // IdOf and NumIdOf without a string of their own: valid up to the next of these calls.
  std::string_view IdText(const Objekt* o, std::string_view suffix) const;
  std::string_view NumIdText(const Objekt* o, std::int32_t n, std::string_view suffix) const;
  mutable std::string FIdText;
  mutable std::unique_ptr<std::unordered_map<const Objekt*, TIdParts>> FIdParts;
  mutable TIdParts FIdPartsSpare;
  mutable std::pair<const Objekt*, const TIdParts*> FIdPartsLast{};
  // While a device's objects are written: the objects sharing a down address, found in
  // one pass over the device's sorted lists, and per object its list and group.
  std::vector<std::vector<Objekt*>> FDownGroups;
  std::unordered_map<const Objekt*, std::pair<const void*, std::size_t>> FDownGroupOf;
  // The filter id the next chain filter takes; with FPendingAnyFilter false only a
  // "Proxy" or "Transform" takes it.
  std::string FPendingId;
  bool FPendingAnyFilter = true;
};

}  // namespace gw
