#pragma once
// Device-wide settings of a configuration: versions, BIN image counts and limits,
// the device's own addresses and time zone, the GPS input, the modem object and the
// three port grouping lists.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "setup_Constants.h"
#include "setup_IntegerRange.h"

namespace gw {

class TGWSetupCData;

// Told before the setup version changes.
using TSetupVerChange = std::function<void(void* Sender, std::int32_t oldVal, std::int32_t newVal)>;

class TGeneralConf {
 public:
  explicit TGeneralConf(const TGeneralConf* copyFrom = nullptr);
  TGeneralConf(const TGeneralConf&) = delete;
  TGeneralConf& operator=(const TGeneralConf&) = delete;

  void initDef();
  void CopyGen(const TGeneralConf* copyFrom);

  // A stored value outside the five choices is first put back to the first one.
  TGWGeneralGPSPort GPSPort();
  void SetGPSPort(TGWGeneralGPSPort v) { FGPSPort = v; }
  // Raw store as a file byte may give it.
  void SetGPSPortRaw(std::uint8_t v) { FGPSPort = static_cast<TGWGeneralGPSPort>(v); }
  std::uint8_t GPSPortStored() const { return FGPSPort; }
  std::string string_GPSPort() const { return std::string(GPSPortNames[FGPSPort]); }

  std::uint16_t softWver() const { return FsoftWver; }
  void SetsoftWver(std::uint16_t v) { FsoftWver = v; }
  std::uint16_t setupVer() const { return FsetupVer; }
  void SetsetupVer(std::uint16_t v);
  // Stores the version without the change event (the reaction to it is under way).
  void StoresetupVer(std::uint16_t v) { FsetupVer = v; }
  std::uint16_t setupVerOrig() const { return FsetupVerOrig; }
  void SetsetupVerOrig(std::uint16_t v) { FsetupVerOrig = v; }
  const TSetupVerChange& onSetupVerChange() const { return FonSetupVerChange; }
  void SetonSetupVerChange(TSetupVerChange e) { FonSetupVerChange = std::move(e); }

  const std::string& GWIpAddress() const { return FGWIpAddress; }
  void SetGWIpAddress(const std::string& v) { FGWIpAddress = v.empty() ? "0.0.0.0" : v; }
  std::string PortMirroring() const { return FportMirroring->list(); }
  void SetPortMirroring(const std::string& v) { FportMirroring->Setlist(v); }
  std::string DirectProtoTrans() const { return FDirectProtoTrans->list(); }
  void SetDirectProtoTrans(const std::string& v) { FDirectProtoTrans->Setlist(v); }
  TIntegerRangeList& portMirroring2() { return *FportMirroring; }
  TIntegerRangeList& DirectProtoTrans2() { return *FDirectProtoTrans; }
  TIntegerRangeList& transparent() { return *Ftransparent; }

  // Group 0..2 of the mirroring list as the BIN image's mask.
  std::uint16_t PortMirrorGrMask(std::int32_t group) const;
  void SetPortMirrorGrMask(std::int32_t group, std::uint16_t mask);
  std::uint16_t PortMirrorGr1Mask() const { return PortMirrorGrMask(0); }
  std::uint16_t PortMirrorGr2Mask() const { return PortMirrorGrMask(1); }
  std::uint16_t PortMirrorGr3Mask() const { return PortMirrorGrMask(2); }
  void SetPortMirrorGr1Mask(std::uint16_t v) { SetPortMirrorGrMask(0, v); }
  void SetPortMirrorGr2Mask(std::uint16_t v) { SetPortMirrorGrMask(1, v); }
  void SetPortMirrorGr3Mask(std::uint16_t v) { SetPortMirrorGrMask(2, v); }
  // The masks of the first three groups a mask can name, in order: a mask that names no
  // port is dropped when read, so a gap would move the groups after it.
  std::array<std::uint16_t, 3> PortMirrorMasksPacked() const;

  std::string getDevName() const { return getDevNameFromSoftVer(); }
  std::string getDevNameFromSoftVer() const;

  TGWSetupCData* parent = nullptr;
  std::int32_t SizeInWords = 0;
  std::uint16_t QB5setupVerMin = 0, QB5setupVerMax = 0;
  std::uint16_t upProtcolMask = 0, downProtocolMask = 0;
  std::uint16_t digitalInputHistoryDepth = 0, analogInputHistoryDepth = 0, counterHistoryDepth = 0;
  std::uint16_t nrObjects = 0, formulaMemberCount = 0, firstErrorCode = 0, XPortPort = 0, DevInitTimeout = 0;
  std::uint8_t nrPorts = 0, nrDevices = 0;
  std::uint8_t netMaskBitCount = 0;
  std::uint8_t useDaylightSavings = 0;
  std::uint8_t GPSEnabled = 1;
  std::uint8_t nrTCPIP = 0, DiDoDevicefilterCount = 0;
  std::int8_t timeZoneCorrection = 0;
  std::array<std::uint16_t, 3> analogGroups{2, 4, 8};
  std::string IpAddress = "192.168.0.111";
  std::uint8_t disableGwXmlGeneration = 1;
  std::string TimezoneName = "localtime";
  std::int32_t GPRSModem_upAddr = 0;
  bool GPRSModem_enabled = false;
  bool TcpIPConfigured = false;

 private:
  TGWGeneralGPSPort FGPSPort = gw_gpsOptical;
  std::uint16_t FsoftWver = 0;
  TSetupVerChange FonSetupVerChange;
  std::uint16_t FsetupVerOrig = 0;
  std::unique_ptr<TIntegerRangeList> FportMirroring;
  std::unique_ptr<TIntegerRangeList> FDirectProtoTrans;
  std::unique_ptr<TIntegerRangeList> Ftransparent;
  std::uint16_t FsetupVer = 0;
  std::string FGWIpAddress = "0.0.0.0";
};

}  // namespace gw
