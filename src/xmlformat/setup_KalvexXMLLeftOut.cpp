/*
 * Collects, as readable lines, what a configuration holds but its XML form does not.
 * XMLLeftOutWarnings walks the devices, the ports, the devices once more and then the formulas.
 * Whole devices, missing objects and port texts go straight into the result, while fields without
 * a place in the document are gathered in lists first and become one line per field. LeftOut
 * states the writer's rule for objects, so the two have to agree for the warnings to be true.
 */
#include "setup_KalvexXMLLeftOut.h"

#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_typeDefs.h"
#include "setup_typeDefs_frm.h"

namespace gw {

namespace {

std::string DeviceName(const Device& d, std::int32_t i) {
  // The index counts from zero, the text from one: index 0 is "device 1".
  std::string s = "device " + std::to_string(i + 1);
  if (!d.Comment().empty()) s += " (\"" + d.Comment() + "\")";
  return s;
}

std::string ObjectName(const Objekt& o, std::int32_t j) {
  // The object number is printed unchanged, because object 0 is skipped by the caller and the
  // first one listed is already 1.
  std::string s = std::to_string(j) + " (" + o.ioTypeS();
  if (!o.Comment().empty()) s += " \"" + o.Comment() + "\"";
  return s + ")";
}

// What the writer leaves out of a device it writes: an input without up address, an
// output without up address that is not sent on request.
bool LeftOut(const Objekt& o, bool virtualPort) {
  // Status objects are tested first, so a missing up address does not matter for them.
  if (o.status()) return false;
  // On the virtual port an output is kept whatever its address; elsewhere it needs an up address
  // or an ifr of 1.
  if (o.isOutput()) return !virtualPort && o.objectAddrUp() == 0 && o.ifr() != 1;
  if (o.objectType() == otTX || o.objectType() == otST) return false;
  return o.objectAddrUp() == 0;
}

std::string Listed(const std::vector<std::string>& items) {
  std::string s;
  for (const std::string& i : items) s += (s.empty() ? "" : ", ") + i;
  return s;
}

}  // namespace

std::vector<std::string> XMLLeftOutWarnings(TGWSetupData& conf) {
  std::vector<std::string> out;
  std::vector<std::string> calling, group;
  for (std::int32_t i = 0; i < conf.DeviceCount(); ++i) {
    Device& d = *conf.GetDevF(i);
    if (d.isPortStatusDev()) continue;
    // Object 0 is not counted, as the loop below also starts at 1: a count of 4 means 3 objects.
    // An unused device with object 0 alone gives no line.
    const std::int32_t n = d.objectCount() - 1;
    if (!d.InUse()) {
      if (n > 0)
        out.push_back(DeviceName(d, i) + " is not in use: the XML holds neither it nor its " + std::to_string(n) +
                      (n == 1 ? " object" : " objects"));
      continue;
    }
    const bool virtualPort = d.PortNr() == 102;
    std::vector<std::string> left;
    for (std::int32_t j = 1; j < d.objectCount(); ++j) {
      const Objekt& o = *d.ObjectList().Items(j);
      if (LeftOut(o, virtualPort)) {
        left.push_back(ObjectName(o, j));
        // An object that is missing as a whole is not named again for its single fields.
        continue;
      }
      const std::string where = DeviceName(d, i) + " object " + ObjectName(o, j);
      if (o.callingforbidden != 0) calling.push_back(where);
      if (o.analogGroup != 0) group.push_back(where);
    }
    if (!left.empty())
      out.push_back(DeviceName(d, i) + ": the XML holds no object without up address (or IFR 1): " + Listed(left));
  }
  // These lists gather names over the whole loop, so that ten ports with routing give one line and
  // not ten.
  std::vector<std::string> route, logMode, takeOver;
  for (std::int32_t i = 0; i < conf.PortCount(); ++i) {
    const Port& p = *conf.PortList->Items(i);
    if (p.statusAddr > 0 && (p.Protocol == 0 || p.Protocol == 2))
      out.push_back("port " + std::to_string(i + 1) + ": the XML holds that it has a status object, not its status address " +
                    std::to_string(p.statusAddr));
    // The writer's serial ports: no TCP/IP connection, and SMS ports get no "Port".
    if (const std::uint8_t ct = p.connectionType();
        ct != gw_pctTcpIP && ct != gw_pctTcpIPClient && ct != gw_pctTcpIPServer && p.Protocol != 26)
      for (const TXMLSerialText& t : XMLSerialTexts(p))
        if (!t.inTable)
          out.push_back("port " + std::to_string(i + 1) + ": the " + t.what + " byte " + std::to_string(t.byte) +
                        " names no setting: the XML holds " + t.text + " (\"" + t.element + "\")");
    if (p.allowRouting != 0) route.push_back("port " + std::to_string(i + 1));
    if (p.loggingMode != 0) logMode.push_back("port " + std::to_string(i + 1));
  }
  // A pass of its own over the devices that are written; unused ones were reported above.
  for (std::int32_t i = 0; i < conf.DeviceCount(); ++i)
    if (const Device& d = *conf.GetDevF(i); d.InUse() && !d.isPortStatusDev() && d.TakeOver != 0)
      takeOver.push_back(DeviceName(d, i));
  if (!route.empty()) out.push_back("the XML holds no \"Route\": " + Listed(route));
  if (!logMode.empty()) out.push_back("the XML holds no \"LogMode\": " + Listed(logMode));
  if (!takeOver.empty()) out.push_back("the XML holds no \"TakeoverValid\": " + Listed(takeOver));
  if (!calling.empty()) out.push_back("the XML holds no \"callingForbidden\": " + Listed(calling));
  if (!group.empty()) out.push_back("the XML holds no \"analogGroup\": " + Listed(group));
  for (std::int32_t j = 0; j < conf.FormulaCount(); ++j) {
    ObjektFrm* f = conf.GetFrmObjX(j);
    // A formula with neither address and with "0" as its deny output is passed over, so its
    // expression is not tried.
    if (!f || (f->objectAddrUp() == 0 && f->objectAddrDown() == 0 && f->FormulaDenyDOName() == "0")) continue;
    std::string err;
    // The conversion is run here for its verdict; the error text is new for each formula, so none
    // carries over to the next line.
    if (!conf.formulaToRPN(f, err))
      out.push_back("Formula No. " + std::to_string(j + 1) + " Error. " + err +
                    ": written without its expression, it computes nothing on the device");
  }
  return out;
}

}  // namespace gw
