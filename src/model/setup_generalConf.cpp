/*
 * Holds the general settings with their defaults and copying, and converts port mirroring groups
 * to and from 16-bit masks. Construction creates the range lists, sets the defaults and then lays
 * a given source over them. The mask format follows the gwVersion of parent, so parent must be set
 * first: without it masks read as 0 and written ones are dropped.
 */
#include "setup_generalConf.h"

#include "setup_datab.h"

namespace gw {

TGeneralConf::TGeneralConf(const TGeneralConf* copyFrom)
    : FportMirroring(std::make_unique<TIntegerRangeList>()),
      FDirectProtoTrans(std::make_unique<TIntegerRangeList>()),
      Ftransparent(std::make_unique<TIntegerRangeList>()) {
  // The defaults can be set only after the lists exist, because initDef clears two of them.
  initDef();
  if (copyFrom) CopyGen(copyFrom);
}

void TGeneralConf::initDef() {
  SetGPSPort(gw_gpsOptical);
  SetsoftWver(0);
  // A reset also cuts the link to parent, which must be set again before mirror masks work.
  parent = nullptr;
  SizeInWords = 0;
  SetsetupVer(0);
  QB5setupVerMin = QB5setupVerMax = 0;
  upProtcolMask = downProtocolMask = 0;
  digitalInputHistoryDepth = analogInputHistoryDepth = counterHistoryDepth = 0;
  nrObjects = formulaMemberCount = firstErrorCode = XPortPort = DevInitTimeout = 0;
  nrPorts = nrDevices = 0;
  netMaskBitCount = 0;
  useDaylightSavings = 0;
  GPSEnabled = 1;
  timeZoneCorrection = 0;
  analogGroups = {2, 4, 8};
  IpAddress = "192.168.0.111";
  FGWIpAddress = "0.0.0.0";
  disableGwXmlGeneration = 1;
  TimezoneName = "localtime";
  GPRSModem_upAddr = 0;
  GPRSModem_enabled = false;
  FportMirroring->ClearAndFree();
  FDirectProtoTrans->ClearAndFree();
}

void TGeneralConf::CopyGen(const TGeneralConf* c) {
  if (!c || c == this) return;
  // A target that already has a parent keeps it; the source's is taken only where there is none.
  if (!parent) parent = c->parent;
  SizeInWords = c->SizeInWords;
  SetsetupVer(c->FsetupVer);
  QB5setupVerMin = c->QB5setupVerMin;
  QB5setupVerMax = c->QB5setupVerMax;
  SetsoftWver(c->FsoftWver);
  upProtcolMask = c->upProtcolMask;
  downProtocolMask = c->downProtocolMask;
  digitalInputHistoryDepth = c->digitalInputHistoryDepth;
  analogInputHistoryDepth = c->analogInputHistoryDepth;
  counterHistoryDepth = c->counterHistoryDepth;
  nrObjects = c->nrObjects;
  formulaMemberCount = c->formulaMemberCount;
  firstErrorCode = c->firstErrorCode;
  nrPorts = c->nrPorts;
  nrDevices = c->nrDevices;
  DevInitTimeout = c->DevInitTimeout;
  useDaylightSavings = c->useDaylightSavings;
  GPSEnabled = c->GPSEnabled;
  // Read as the getter gives it: an invalid stored value arrives as the first choice.
  FGPSPort = c->FGPSPort < TGWGeneralGPSPortCount ? c->FGPSPort : gw_gpsOptical;
  timeZoneCorrection = c->timeZoneCorrection;
  XPortPort = c->XPortPort;
  netMaskBitCount = c->netMaskBitCount;
  IpAddress = c->IpAddress;
  FGWIpAddress = c->FGWIpAddress;
  analogGroups = c->analogGroups;
  disableGwXmlGeneration = c->disableGwXmlGeneration;
  SetDirectProtoTrans(c->DirectProtoTrans());
  SetPortMirroring(c->PortMirroring());
  TimezoneName = c->TimezoneName;
  GPRSModem_upAddr = c->GPRSModem_upAddr;
  GPRSModem_enabled = c->GPRSModem_enabled;
}

TGWGeneralGPSPort TGeneralConf::GPSPort() {
  // An invalid stored value is replaced for good on the first read, which is why this getter is
  // not const.
  if (FGPSPort >= TGWGeneralGPSPortCount) FGPSPort = gw_gpsOptical;
  return FGPSPort;
}

void TGeneralConf::SetsetupVer(std::uint16_t v) {
  // The handler runs before the new value is stored, so FsetupVer still shows the old one during
  // the call. It is called even when both are equal.
  if (FonSetupVerChange) FonSetupVerChange(this, FsetupVer, v);
  FsetupVer = v;
}

std::uint16_t TGeneralConf::PortMirrorGrMask(std::int32_t group) const {
  if (!parent || group < 0 || group >= FportMirroring->Count()) return 0;
  const TIntegerRange* r = FportMirroring->GetElem(group);
  if (!r) return 0;
  std::uint32_t result = 0;
  if (parent->gwVersion() == 5) {
    // Version 5 gives each port one bit: ports 1 and 3 make 1 + 4 = 5.
    for (std::int32_t p = 1; p <= 16; ++p)
      if (r->IsInRange(p)) result |= 1U << (p - 1);
  } else {
    int taken = 0;
    for (std::int32_t p = 1; p <= 32 && taken < 3; ++p)
      if (r->IsInRange(p)) {
        // Other versions pack the three lowest ports, five bits each, the first one highest: ports
        // 1, 2 and 3 give (1 * 32 + 2) * 32 + 3 = 1091. Further ports are left out.
        result = result * 32 + static_cast<std::uint32_t>(p);
        ++taken;
      }
  }
  return static_cast<std::uint16_t>(result);
}

std::array<std::uint16_t, 3> TGeneralConf::PortMirrorMasksPacked() const {
  std::array<std::uint16_t, 3> masks{};
  std::size_t n = 0;
  for (std::int32_t g = 0; g < FportMirroring->Count() && n < masks.size(); ++g) {
    const std::uint16_t m = PortMirrorGrMask(g);
    // What SetPortMirrorGrMask reads as no port at all.
    if (parent && (parent->gwVersion() == 5 ? m != 0 : (m & 31U) != 0)) masks[n++] = m;
  }
  return masks;
}

// The list is filled up to three groups first, so groups 0 to 2 can be set on a fresh
// configuration.
void TGeneralConf::SetPortMirrorGrMask(std::int32_t group, std::uint16_t mask) {
  while (FportMirroring->Count() < 3) FportMirroring->Add("");
  if (!parent || group < 0 || group >= FportMirroring->Count()) return;
  std::string text;
  if (parent->gwVersion() == 5) {
    for (int i = 0; i < 16; ++i)
      if (mask & (1U << i)) text += std::to_string(i + 1) + ",";
  } else {
    // The last port sits in the low bits: an empty group ends the list, so a value
    // that no port list packs to (32 from a port beyond 31) yields no stray port.
    std::uint32_t v = mask;
    // Ports come out in reverse, 1091 giving "3,2,1,", which names the same set of ports.
    for (int i = 0; i < 3 && (v & 31U) != 0; ++i) {
      text += std::to_string(v & 31U) + ",";
      v >>= 5;
    }
  }
  TIntegerRange* r = FportMirroring->GetElem(group);
  if (!r) {
    FportMirroring->PutElem(group, std::make_unique<TIntegerRange>(text));
  } else {
    r->SetrangeString(text);
  }
}

std::string TGeneralConf::getDevNameFromSoftVer() const {
  // Both limits are included; other versions, the default 0 among them, get the second name.
  return FsoftWver >= 1000 && FsoftWver <= 2000 ? "VU6/ZRK" : "QB5/ZRK";
}

}  // namespace gw
