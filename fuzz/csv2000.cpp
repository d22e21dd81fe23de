// The SCADA object-list reader: the fingerprint test on the first 256 bytes, the bytes
// decoded by their mark or the code page, the import into a document, and every 8th
// accepted list written again as an export. Checks: a refused list changes nothing; an
// accepted one adds at most one port, IEC 60870-5-103 devices on it and objects whose
// codes are the bytes of their down address, within the object limit; rows left out are
// named with their lines; no save bracket stays open; a list whose first line is the
// whole header is accepted; an export row has 19 fields.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "csv_fuzz_support.h"
#include "fuzz_support.h"
#include "setup_CSV2000FileFormat.h"
#include "setup_LinuxConf_encoding.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_typeDefs.h"

using namespace gw;

namespace {

TGWSetupData& Document() {
  static TGWSetupData* doc = fuzz::NewCSVDocument("VU6").release();
  return *doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TGWSetupData& doc = Document();
  // Each input starts from a document of one port and one device.
  doc.RemoveAllDevicesS();
  doc.RemoveAllPorts();
  Port* own = doc.AddPortsPS(nullptr, -1, 1);
  doc.AddDevicesPS(nullptr, false, -1, 1)->SetPortNr(own->id());

  const bool fingerprint = TCSV2000Format::isValidFingerprint(data, size);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const TStrings lines = TextToLines(DecodeTextBytes(bytes, std::nullopt));

  TCSV2000FileFormat f;
  f.SetGWSetup(&doc);
  const std::int32_t ports = doc.PortCount(), devices = doc.DeviceCount();
  const std::int32_t ownObjects = doc.GetDevF(0)->objectCount();
  const bool ok = f.parseCSV(lines);
  GW_FUZZ_CHECK(doc.SaveDepth() == 0, "a save bracket left open");
  // The fingerprint sees 256 bytes; the import wants the whole header as line 1 (a
  // semicolon file with more than 9 commas in it is taken as comma-separated).
  if (fingerprint && !lines.empty()) {
    std::string semi(TCSV2000Format::Header);
    std::replace(semi.begin(), semi.end(), ',', ';');
    const std::string& first = lines[0];
    const bool whole = first.starts_with(TCSV2000Format::Header) ||
                       (first.starts_with(semi) && std::count(first.begin(), first.end(), ',') <= 8);
    if (whole) GW_FUZZ_CHECK(ok, "a list with the whole header refused: " + fuzz::Shown(first));
  }
  if (!ok) {
    GW_FUZZ_CHECK(doc.PortCount() == ports && doc.DeviceCount() == devices, "a refused list changed the document");
    return 0;
  }
  GW_FUZZ_CHECK(doc.PortCount() <= ports + 1, "more than one port added");
  GW_FUZZ_CHECK(doc.GetDevF(0)->objectCount() == ownObjects, "objects added to a device that was there");
  GW_FUZZ_CHECK(doc.PortCount() <= doc.PortHardLimit() && doc.DeviceCount() <= doc.DeviceHardLimit(),
                "beyond the limits");
  GW_FUZZ_CHECK(f.Imported() == (doc.DeviceCount() > devices), "an import that added nothing said otherwise");
  GW_FUZZ_CHECK((f.LeftOutRows() > 0) == !f.Warnings().empty(), "rows left out unsaid, or said when none were");
  for (const std::string& w : f.Warnings())
    GW_FUZZ_CHECK(w.starts_with("Line ") || w.starts_with("Lines "), "a left-out row without its line: " + w);
  for (std::int32_t i = devices; i < doc.DeviceCount(); ++i) {
    Device* d = doc.GetDevF(i);
    GW_FUZZ_CHECK(d->objectCount() <= doc.ObjectHardLimit(), "more objects than a device holds");
    GW_FUZZ_CHECK(d->PortNr() == ports, "a new device not on the new port");
    GW_FUZZ_CHECK(d->ProtocolSubVersion().GetSubVerProto1() == 3, "a new device not IEC 60870-5-103");
    GW_FUZZ_CHECK(!d->Comment().empty(), "a device without a name");
    for (std::int32_t j = d->FirstFreeIndex(); j < d->objectCount(); ++j) {
      const Objekt* o = d->ObjectList().Items(j);
      const std::uint32_t v = o->objectAddrDown();
      GW_FUZZ_CHECK(o->fnCode == (v & 0xFF) && o->infoCode == ((v >> 8) & 0xFF) &&
                        o->index == static_cast<std::uint8_t>((v >> 24) + 1),
                    "codes that are not the bytes of the down address " + std::to_string(v));
    }
  }
  static int n = 0;
  if (++n % 8 == 0) {
    TStrings out;
    f.generateCSV(out);
    GW_FUZZ_CHECK(out.size() >= 2 && doc.SaveDepth() == 0, "an export without its header or with a bracket open");
    for (std::size_t i = 2; i < out.size(); ++i)
      GW_FUZZ_CHECK(std::count(out[i].begin(), out[i].end(), ';') == 18, "a row of other than 19 fields: " +
                                                                             fuzz::Shown(out[i]));
  }
  return 0;
}
