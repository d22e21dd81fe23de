#pragma once
// Small stand-ins for the port, the device and the document that data objects ask.
#include <string>

#include "setup_UpAddrCounting.h"
#include "setup_datab.h"
#include "setup_devProtSubVer.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs.h"

namespace gw::test {

struct FakePort : TObjOwnerPort {
  std::uint8_t protocol = 0;
  bool isVirtualPort = false;
  explicit FakePort(std::uint8_t p = 0) : protocol(p) {}
  std::uint8_t GetProtocol() override { return protocol; }
  bool GetisVirtualPort() override { return isVirtualPort; }
};

struct FakeDevice : TObjOwnerDevice {
  FakePort* port = nullptr;
  std::string comment;
  bool inUse = true;
  bool hasStatusObject = false;
  bool portStatusDev = false;
  std::int32_t portNr = 0;
  std::int32_t opcLinkId = 0;
  std::uint8_t objAddrLen = 3;
  TDeviceProtSubVer subVer;

  explicit FakeDevice(FakePort* p = nullptr, std::string c = "") : port(p), comment(std::move(c)) {}
  TObjOwnerPort* GetOwnerPortBase() override { return port; }
  std::uint8_t GetProtocol() override { return port ? port->protocol : 22; }
  std::int32_t GetProtocolSubVersionNr() override { return port ? subVer.GetSubVer(port->protocol) : 99; }
  const std::string& GetComment() override { return comment; }
  bool GetInUse() override { return inUse; }
  bool GethasStatusObject() override { return hasStatusObject; }
  bool GetisPortStatusDev() override { return portStatusDev; }
  std::int32_t GetPortNr() override { return portNr; }
  std::int32_t GetOPCLinkID() override { return opcLinkId; }
  std::uint8_t GetloDevObjAddrLen() override { return objAddrLen; }
};

// A document that owns a counter, as the full document does.
struct FakeDoc : TGWSetupCData {
  TUpAddrCounter counter;
  explicit FakeDoc(const TGWSetupSettings* s = nullptr) : TGWSetupCData(s) {}
  TUpAddrCounter* GlobalUpAddrCounterPtr() override { return &counter; }
};

// An object put into a device of a document, as the device list does it.
inline void Attach(Objekt& o, FakeDevice* dev, TGWSetupCData* doc) {
  o.SetOwnerDevice(dev);
  o.Setparent(doc);
}

}  // namespace gw::test
