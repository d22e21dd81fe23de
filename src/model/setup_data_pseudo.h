#pragma once
// Ports and devices the document owns itself and its lists never free: the virtual
// (formula) port, the built-in I/O ports, and the holders of the modem and built-in
// I/O pseudo ports, whose port and device enter the lists only while a save runs.
#include <cstdint>
#include <memory>

#include "setup_data_device.h"
#include "setup_data_port.h"

namespace gw {

class TGWSetupBaseData;

class SpecialPrt : public Port {
 public:
  using Port::Port;
};
class VirtualPrt : public SpecialPrt {
 public:
  using SpecialPrt::SpecialPrt;
};
class ZRKioPrt : public SpecialPrt {
 public:
  using SpecialPrt::SpecialPrt;
};
class FormulaPrt : public SpecialPrt {
 public:
  using SpecialPrt::SpecialPrt;
};
class SpecialDev : public Device {
 public:
  using Device::Device;
};

class TSpecialPort {
 public:
  explicit TSpecialPort(TGWSetupBaseData* base);
  virtual ~TSpecialPort();
  TSpecialPort(const TSpecialPort&) = delete;
  TSpecialPort& operator=(const TSpecialPort&) = delete;

  std::uint8_t portNr() const { return FportNr; }
  std::int32_t portNrDef() const { return FportNrDef; }
  Port* prt() const { return Fprt.get(); }
  void Setprt(Port* p) {
    if (p && p != Fprt.get()) FprtTmp = p;
  }
  Port* prtTmp() const { return FprtTmp; }
  Device* dev() const { return Fdev.get(); }
  // Binds a loaded copy of the device and takes its inputs and outputs over in order.
  virtual void Setdev(Device* d);
  Device* devTmp() const { return FdevTmp; }
  TGWObjektList& obj() const { return Fdev->ObjectList(); }

  // Port and device settings of the pseudo port from the document's prototypes.
  virtual void init() = 0;

  // The own port and device at the end of the document's lists (a save runs); true
  // when either went in.
  bool Add();
  // The bound (or own) port and device out of the lists again; loaded copies are freed.
  void Remove();

 protected:
  // Both copied from the prototypes given, then the settings common to the holders.
  void initFrom(const Port* port, const Device* device);

  TGWSetupBaseData* Fbase;
  std::unique_ptr<SpecialPrt> Fprt;
  Port* FprtTmp = nullptr;
  std::unique_ptr<SpecialDev> Fdev;
  Device* FdevTmp = nullptr;
  std::uint8_t FportNr = 255;
  std::int32_t FportNrDef = 102;
};

class TQBMGPRSData : public TSpecialPort {
 public:
  explicit TQBMGPRSData(TGWSetupBaseData* base);
  void init() override;
};

class TXioData : public TSpecialPort {
 public:
  using TSpecialPort::TSpecialPort;
  // Binds a loaded copy of the built-in I/O device and takes over its objects' data
  // channel by channel; the layout stays that of the product.
  void Setdev(Device* d) override;
  std::int32_t countDI() const { return ndi; }
  std::int32_t countDO() const { return ndo; }
  std::int32_t countXX() const { return nxx; }
  // Input, output and other object I of the own device; none outside the layout.
  ObjektZRK* GetoDI(std::int32_t I) const;
  ObjektZRK* GetoDO(std::int32_t I) const;
  ObjektZRK* GetoXX(std::int32_t I) const;
  // The object of that slot copies Value; nothing outside the layout.
  void SetoDI(std::int32_t I, const ObjektZRK* Value);
  void SetoDO(std::int32_t I, const ObjektZRK* Value);
  void SetoXX(std::int32_t I, const ObjektZRK* Value);

 protected:
  // Status object, then the inputs, outputs and other objects of the layout.
  void BuildLayout(const char* name, std::uint8_t doSubType, bool inputsUpSubType0);

  // The down address of output I in the layout.
  virtual std::uint32_t DOAddr(std::int32_t I) const = 0;
  // The slot of a loaded output with down address a, -1 when it has none.
  virtual std::int32_t DOSlot(std::uint32_t a) const = 0;
  // Other objects are taken over (QBM) or skipped (VUV).
  virtual bool TakesOtherObjects() const = 0;
  // Inputs and outputs typed and addressed as the layout has them.
  void RenumberLayout();
  // Object index of a slot, -1 outside the layout.
  std::int32_t Slot(std::int32_t base, std::int32_t I, std::int32_t n) const;
  void CopyCommon(const TXioData& src, bool others);

  std::int32_t DObase = 0, XXbase = 0, ndi = 16, ndo = 8, nxx = 0;
};

class TQBMioData : public TXioData {
 public:
  explicit TQBMioData(TGWSetupBaseData* base);
  void init() override;
  // init, then list holds the first inputs and outputs (the old io type's objects).
  void init(TGWBaseTypeList<ObjektZRK>& list);
  // The status object, inputs, outputs and other objects copy src's, as far as both
  // layouts reach.
  void Copy(const TQBMioData& src);
  // In a translation group the built-in I/O carries nothing of its own: inputs and
  // outputs lose inversion and up address, outputs take down sub-type 1.
  void clearDisabled();
  TConf_ioType iot = gw_iotNone;

 protected:
  std::uint32_t DOAddr(std::int32_t I) const override;
  std::int32_t DOSlot(std::uint32_t a) const override;
  bool TakesOtherObjects() const override { return true; }
};

class TSLCioData : public TXioData {
 public:
  explicit TSLCioData(TGWSetupBaseData* base);
  void init() override;
  void Copy(const TSLCioData& src);
  TConf_ioType iot = gw_iotNone;

 protected:
  std::uint32_t DOAddr(std::int32_t I) const override { return static_cast<std::uint32_t>(I + 1); }
  std::int32_t DOSlot(std::uint32_t a) const override {
    return a >= 1 && a <= static_cast<std::uint32_t>(ndo) ? static_cast<std::int32_t>(a) - 1 : -1;
  }
  bool TakesOtherObjects() const override { return false; }
};

}  // namespace gw
