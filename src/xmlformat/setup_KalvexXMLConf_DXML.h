#pragma once
// The XML configuration document kept in a DOM: the build from the configuration (frame,
// channels, identifiers, general sections, ports), parsing from a file or a text, the
// text forms, and the readers of the general sections.
#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "setup_Constants.h"
#include "setup_KalvexXMLParser.h"

namespace gw {

class TXMLDocument;
class Port;
class Device;
class TGWSetupData;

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
  void ReadGeneralSections(pugi::xml_node device);
  // The product code of the document into saveType; svNone when it names none.
  TForm_SetupVer getSetupDevice(pugi::xml_node device);

  // ---- Ports ----
  void AddPort(pugi::xml_node elem, const Port* prt);
  void AddPort_PriSec(pugi::xml_node channel, const Port* prt);

 private:
  void AttachDocument(std::shared_ptr<TXMLDocument> doc);
  std::shared_ptr<TXMLDocument> ParseText(const std::string& text) const;
  void Build();
  void SetDownAddresses();
  void CreateChannels();
  void WriteHistory(pugi::xml_node zxt);
  void WriteFeatures(pugi::xml_node zxt);
  void ReadHistory(pugi::xml_node elem);
  void ReadFeatures(pugi::xml_node elem);
  void AddDevice(pugi::xml_node elem, Device* dev, std::int32_t k);
  void AddDeviceUp(pugi::xml_node elem, const Port* prt, std::int32_t c, std::int32_t k);
  pugi::xml_node AddProtocol(pugi::xml_node device, const std::string& id);
  pugi::xml_node GatewayDevice() const;
  TGWSetupData& Conf() const;

  pugi::xml_node FKalvexXML;
  std::shared_ptr<TXMLDocument> FDoc;
  std::vector<std::string> FEthList;
  std::int32_t prot_uid = 0;
  std::unordered_map<std::string, pugi::xml_node> FNodeCache;
};

}  // namespace gw
