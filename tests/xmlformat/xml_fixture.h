#pragma once
// Configurations for the XML format tests, the built document's elements as texts, and
// xmllint as the independent reader of what the format writes.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppParamsConfig.h"
#include "gw_file_test_support.h"
#include "gw_test_support.h"
#include "setup_KalvexXMLConf_DXML.h"
#include "setup_KalvexXMLFileFormat.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_fileFunctions.h"
#include "setup_generalConf.h"
#include "setup_productConfSettings.h"

namespace gw::test {

inline void InstallXmlTestSettings() {
  static const bool done = [] {
    std::unique_ptr<TSettings> s = MakeTestSettings();
    s->SetUserName("tester");
    s->SetComputerNetName("bench");
    TSettings::SetInstance(std::move(s));
    return true;
  }();
  (void)done;
}

inline std::string FreshDir(const std::string& name) { return FreshTempDir("xml_" + name); }

// xmllint reads the file without complaint.
inline ::testing::AssertionResult XmllintAccepts(const std::string& path) {
  const TToolRun r = RunTool({GW_XMLLINT, "--noout", path}, true);
  if (!r.started) return ::testing::AssertionFailure() << "xmllint did not start";
  if (r.exitCode != 0) return ::testing::AssertionFailure() << path << ": " << r.output;
  return ::testing::AssertionSuccess();
}

// Tests run as processes side by side: each writes its own file.
inline ::testing::AssertionResult XmllintAcceptsText(const std::string& text, const std::string& name) {
  static int count = 0;
  const std::string dir = GetTempDir() + "gw_xml_lint_" + std::to_string(getpid()) + "/";
  std::filesystem::create_directories(dir);
  RemoveAtExit(dir);
  const std::string path = dir + name + "_" + std::to_string(++count) + ".xml";
  if (WriteFileReplacing(path, text) != fwOK) return ::testing::AssertionFailure() << "cannot write " << path;
  ::testing::AssertionResult r = XmllintAccepts(path);
  // A refused document stays for a look.
  if (r) std::filesystem::remove(path);
  return r;
}

// A configuration of the product with n default ports and no devices.
struct XmlConf {
  std::unique_ptr<TGWSetupData> doc;
  TKalvexXMLConf_DXML xml;

  explicit XmlConf(const char* code = "QB5", std::int32_t ports = 0) {
    InstallXmlTestSettings();
    doc = std::make_unique<TGWSetupData>();
    doc->product()->SetCode(code);
    doc->initDefaults();
    doc->ResetArrays();
    doc->RemoveAllDevicesS();
    while (doc->PortCount() > 0) doc->RemovePorts(doc->PortCount() - 1, 1);
    if (ports > 0) doc->AddPortsPS(nullptr, -1, ports);
    xml.SetGWSetup(doc.get());
    xml.SetUseDate(46000.5);  // 2025-12-09 12:00:00
  }
  Port& P(std::int32_t i) { return *doc->PortList->Items(i); }
  // A device on the port with index port.
  Device& AddDev(std::int32_t port, bool inUse = true) {
    Device* d = doc->AddDevicesPS(nullptr, false, -1, 1);
    d->SetPortNr(port);
    d->SetInUse(inUse);
    return *d;
  }
  // Every document a test builds is read by xmllint too.
  pugi::xml_node Build() {
    xml.CreateXml();
    EXPECT_TRUE(XmllintAcceptsText(xml.XMLText(), "build"));
    return xml.mXML().child("Device");
  }
};

// A whole-file format on a configuration of the product with its default ports, saving
// with a fixed date.
struct XmlFile {
  std::unique_ptr<TGWSetupData> doc;
  TKalvexXMLFileFormat f;
  XmlFile() {
    InstallXmlTestSettings();
    doc = std::make_unique<TGWSetupData>();
    doc->product()->SetCode("QB5");
    doc->initDefaults();
    doc->ResetArrays();
    if (doc->PortCount() == 0) doc->AddPortsPS(nullptr, -1, 1);
    f.SetGWSetup(doc.get());
    f.parser().SetUseDate(46000.5);
  }
  TKalvexXMLConf_DXML& dxml() { return static_cast<TKalvexXMLConf_DXML&>(f.parser()); }
};

// The names of the element children, joined by ",".
inline std::string ChildNames(pugi::xml_node n) {
  std::string s;
  for (pugi::xml_node c : n.children())
    if (c.type() == pugi::node_element) s += (s.empty() ? "" : ",") + std::string(c.name());
  return s;
}

// "name=value" of every attribute, joined by " ".
inline std::string Attrs(pugi::xml_node n) {
  std::string s;
  for (pugi::xml_attribute a : n.attributes())
    s += (s.empty() ? "" : " ") + std::string(a.name()) + "=" + a.value();
  return s;
}

inline std::vector<pugi::xml_node> Children(pugi::xml_node n, const char* name) {
  std::vector<pugi::xml_node> v;
  for (pugi::xml_node c : n.children(name)) v.push_back(c);
  return v;
}

// The canonical form xmllint gives of a file.
inline std::string Canonical(const std::string& path) {
  const TToolRun r = RunTool({GW_XMLLINT, "--c14n", path}, true);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  return r.output;
}

}  // namespace gw::test
