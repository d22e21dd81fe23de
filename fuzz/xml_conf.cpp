// The XML configuration from outside: the product code of a text, the parse, the general
// sections read into a configuration, and a build from what was read; the text completing
// a configuration with ports, devices, objects and formulas, and a configuration built
// from the text alone.
#include "csv_fuzz_support.h"
#include "fuzz_support.h"
#include "gw_text.h"
#include "setup_KalvexXMLFileFormat.h"
#include "setup_TSSDictionary.h"
#include "setup_saveHistoryData.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_typeDefs.h"
#include "setup_typeDefs_frm.h"
#include "xml_wellformed.h"

using namespace gw;

namespace {

TGWSetupData& Doc() {
  static TGWSetupData* doc = fuzz::NewCSVDocument("QB5").release();
  doc->saveHistory->ClearAndFree();
  doc->appConfig->Clear();
  doc->prisec.Default();
  doc->features = TGWSetupFeatureSet{};
  return *doc;
}

// Ports with a master, a slave, an IEC 61850 and a Modbus protocol, a device on each
// master port with objects, and two formulas: the ids a written document uses.
std::unique_ptr<TGWSetupData> Full() {
  auto doc = fuzz::NewCSVDocument("VU6");
  doc->RemoveAllDevicesS();
  while (doc->PortCount() > 0) doc->RemovePorts(doc->PortCount() - 1, 1);
  doc->AddPortsPS(nullptr, -1, 4);
  const std::uint8_t protocols[] = {1, 0, 13, 3};
  std::uint32_t up = 1;
  for (std::int32_t p = 0; p < 4; ++p) {
    doc->PortList->Items(p)->Protocol = protocols[p];
    if (protocols[p] % 2 == 0) continue;
    Device* d = doc->AddDevicesPS(nullptr, false, -1, 1);
    d->SetPortNr(p);
    d->SetInUse(true);
    for (std::uint8_t t : {otDI, otAI, otCN, otDO}) {
      Objekt* o = doc->AddObjectsPS(d, nullptr, -1, 1);
      o->SetioType(t);
      o->SetobjectAddrUp(up);
      o->SetobjectAddrDown(up++);
    }
  }
  doc->AddFormulasPS(nullptr, -1, 2);
  for (std::int32_t i = 0; i < 2; ++i)
    if (ObjektFrm* f = doc->GetFrmObjX(i)) {
      f->SetobjectAddrUp(100 + static_cast<std::uint32_t>(i));
      f->SetFormula(i == 0 ? "@1+@2" : "@5*2");
    }
  return doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TGWSetupData& doc = Doc();
  TKalvexXMLFileFormat f;
  f.SetGWSetup(&doc);
  f.parser().SetUseDate(46000.5);

  // Never raises: a text it cannot read answers false.
  (void)f.LoadInfoStl(TextToLines(text));
  (void)f.parser().LoadInfoText(text);

  if (fuzz::Refused([&] { f.LoadST(text); })) return 0;
  auto& dxml = static_cast<TKalvexXMLConf_DXML&>(f.parser());
  GW_FUZZ_CHECK(dxml.mXML(), "a text that loads has its root");

  // What the document gives as text loads again and gives the same text.
  const std::string once = f.utf8Text();
  const std::string formatted = f.FormattedText();
  GW_FUZZ_CHECK(CheckXMLWellFormed(once).WellFormed(), fuzz::Shown(once));
  GW_FUZZ_CHECK(CheckXMLWellFormed(formatted).WellFormed(), fuzz::Shown(formatted));
  f.LoadST(once);
  GW_FUZZ_CHECK(f.utf8Text() == once, fuzz::Shown(once) + "\nbecame\n" + fuzz::Shown(f.utf8Text()));

  if (fuzz::Refused([&] { f.UpdateConfFromXML(); })) {
    // A refused read takes nothing (the configuration was emptied above).
    GW_FUZZ_CHECK(doc.saveHistory->Count() == 0 && doc.appConfig->Count() == 0 && doc.prisec.IsDefault(),
                  "a refused read left part of the document in the configuration");
    return 0;
  }
  // A configuration completed from outside builds a document that reads again.
  f.CreateXml();
  const std::string built = dxml.XMLText();
  GW_FUZZ_CHECK(CheckXMLWellFormed(built).WellFormed(), fuzz::Shown(built));
  GW_FUZZ_CHECK(doc.SaveDepth() == 0, "the save bracket is closed");
  f.LoadST(built);

  // The ports, devices, objects and formulas of a configuration completed from the text.
  const auto full = Full();
  const std::int32_t ports = full->PortCount(), devices = full->DeviceCount(), objects = full->TotalObjectCount();
  TKalvexXMLConf_DXML reader;
  reader.SetGWSetup(full.get());
  reader.LoadST(text);
  if (!fuzz::Refused([&] { reader.UpdateConfFromXML(); })) {
    GW_FUZZ_CHECK(full->PortCount() == ports && full->DeviceCount() == devices && full->TotalObjectCount() == objects,
                  "completing a configuration added or removed records");
    reader.CreateXml();
    const std::string again = reader.XMLText();
    GW_FUZZ_CHECK(CheckXMLWellFormed(again).WellFormed(), fuzz::Shown(again));
  }
  GW_FUZZ_CHECK(full->SaveDepth() == 0, "the save bracket is closed after completing");

  // A configuration from the text alone stays within the document's limits.
  const auto alone = fuzz::NewCSVDocument("VU6");
  alone->RemoveAllDevicesS();
  while (alone->PortCount() > 0) alone->RemovePorts(alone->PortCount() - 1, 1);
  TKalvexXMLConf_DXML creator;
  creator.SetGWSetup(alone.get());
  creator.LoadST(text);
  if (!fuzz::Refused([&] { creator.CreateConfFromXML(); })) {
    for (const Device* d : *alone->DeviceList)
      GW_FUZZ_CHECK(d->PortNr() == 102 || (d->PortNr() >= 0 && d->PortNr() < alone->PortCount()),
                    "a device read from the text sits on no port");
    creator.CreateXml();
    const std::string made = creator.XMLText();
    GW_FUZZ_CHECK(CheckXMLWellFormed(made).WellFormed(), fuzz::Shown(made));
  }
  GW_FUZZ_CHECK(alone->SaveDepth() == 0, "the save bracket is closed after creating");
  return 0;
}
