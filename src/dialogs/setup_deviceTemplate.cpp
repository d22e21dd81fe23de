// Device templates without Qt: the template maker and the "Add" menu call these.
#include "setup_deviceTemplate.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "gw_error.h"
#include "setup_CSVFileFormat_file.h"
#include "setup_ConfLoaderSaver.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_fileFunctions.h"
#include "setup_typeDefs.h"

namespace gw {

namespace fs = std::filesystem;

namespace {

// Devices with this port number have no entry in the port list: merging leaves their number alone,
// and a template made from one gets no port.
constexpr std::int32_t kVirtualPort = 102;

// The starting folder has depth 0 and folders are entered down to depth 2, so a/b/x.csv is listed
// and a/b/c/x.csv is not. The limit also ends the recursion if links form a circle.
void ListFolder(const fs::path& folder, int depth, std::vector<TTemplateEntry>& out) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  // Errors are taken as codes, not exceptions: a folder that cannot be opened adds nothing, and a
  // failure midway keeps the entries found so far.
  if (ec) return;
  std::vector<TTemplateEntry> folders, files;
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::path& p = it->path();
    std::error_code sec;
    if (it->is_directory(sec)) {
      if (depth >= 2) continue;
      TTemplateEntry sub{p.filename().string(), {}, {}};
      ListFolder(p, depth + 1, sub.children);
      // A folder without any template within the depth limit is left out, so the menu gets no
      // empty branches.
      if (!sub.children.empty()) folders.push_back(std::move(sub));
    } else if (it->is_regular_file(sec)) {
      const std::string name = p.filename().string();
      // "pump.csv" is listed as "pump" with its full path. The length test drops a file called
      // just ".csv", whose name would be empty; the ending is compared with case.
      if (name.size() > 4 && name.ends_with(".csv")) files.push_back({name.substr(0, name.size() - 4), p.string(), {}});
    }
  }
  const auto byName = [](const TTemplateEntry& a, const TTemplateEntry& b) { return a.name < b.name; };
  // The file system gives no fixed order, so both lists are sorted, and folders come before files.
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  for (auto& f : folders) out.push_back(std::move(f));
  for (auto& f : files) out.push_back(std::move(f));
}

}  // namespace

std::vector<TTemplateEntry> ListTemplateFiles(const std::string& folder) {
  std::vector<TTemplateEntry> out;
  if (!folder.empty()) ListFolder(fs::path(folder), 0, out);
  return out;
}

// Fills reason only when it answers false.
bool CheckTemplateName(const std::string& name, std::string& reason) {
  // The name becomes a file in the template folder and must stay there.
  if (name.empty()) {
    reason = "The template name is empty";
    return false;
  }
  // Read as unsigned, so the bytes of UTF-8 letters lie above 0x7F and pass; as signed values they
  // could be negative and fall under the control character test.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
        c == '>' || c == '|') {
      reason = "The template name \"" + name + "\" holds a character a file name cannot have";
      return false;
    }
  // front and back need a non-empty name, which the first test has ensured. The dot rule also
  // refuses "..".
  if (name.front() == '.' || name.front() == ' ' || name.back() == ' ') {
    reason = "The template name \"" + name + "\" cannot begin with a dot or begin or end with a space";
    return false;
  }
  return true;
}

// Adds the ending that the listing strips again. The name is used as it stands; separators are
// refused by CheckTemplateName, which has to come first.
std::string TemplateFileName(const std::string& folder, const std::string& name) {
  return (fs::path(folder) / (name + ".csv")).string();
}

// Copies ports, then devices, then formulas from T to D. The ports come first because each device
// needs the new number of its port. An exception still ends the update bracket, but what was added
// up to then remains in D.
void MergeTemplate(TGWSetupData& D, TGWSetupData& T) {
  D.BeginUpdate();
  try {
    // Where each template port went in D; -1 for none.
    std::vector<std::int32_t> target(static_cast<std::size_t>(T.PortCount()), -1);
    for (std::int32_t i = 0; i < T.PortCount(); ++i) {
      Port* tp = T.GetPrt(i);
      std::int32_t t = -1;
      // A required port is matched with D's first port of the same protocol and is added only if
      // there is none.
      if (tp->templateReq()) {
        for (std::int32_t k = 0; k < D.PortCount(); ++k)
          if (D.GetPrt(k)->protocol() == tp->protocol()) {
            t = k;
            break;
          }
      }
      if (t < 0 && !tp->templateTemp() && D.PortCount() < D.PortHardLimit()) {
        // The port is appended, so its number is the last one. If D has four ports, a required
        // port matching number 2 and an ordinary port after it give the targets 2 and 4.
        if (D.AddPortsP(tp, -1, 1)) t = D.PortCount() - 1;
      }
      target[static_cast<std::size_t>(i)] = t;
    }
    // Ports left without a target send their devices to D's first polling port, looked
    // up after the ports above were added.
    const std::int32_t firstDown = D.getFirstDownPort();
    for (auto& t : target)
      if (t < 0) t = firstDown;
    for (std::int32_t i = 0; i < T.DeviceCount(); ++i) {
      // A full device list ends only this loop; the formulas below are still added.
      if (D.DeviceCount() >= D.DeviceHardLimit()) break;
      Device* td = T.GetDevF(i);
      Device* copy = D.AddDevicesP(td, true, -1, 1);
      if (!copy) break;
      const std::int32_t nr = td->PortNr();
      if (nr == kVirtualPort) continue;
      if (T.PortCount() == 0 || nr < 0 || nr >= T.PortCount())
        // No template port of that number (files not made by the maker): the first polling port.
        copy->SetPortNr(firstDown);
      else
        copy->SetPortNr(target[static_cast<std::size_t>(nr)]);
    }
    // Formulas are attached to no port, so they need no renumbering here.
    for (std::int32_t i = 0; i < T.FormulaCount(); ++i) D.AddFormulasP(T.GetFrmObj(i), -1, 1);
  } catch (...) {
    D.EndUpdate();
    throw;
  }
  D.EndUpdate();
}

bool InsertTemplateFile(TGWSetupData& D, const std::string& fileName) {
  std::string bytes;
  int err = 0;
  if (const TFileReadResult r = ReadFileBytes(fileName, bytes, &err); r != frOK)
    throw Error("Cannot read the template \"" + fileName + "\": " + FileReadFailureText(r, err));
  // The file name travels along only for the error messages.
  return InsertTemplateBytes(D, bytes, fileName);
}

bool InsertTemplateBytes(TGWSetupData& D, std::string_view bytes, const std::string& fileName) {
  // The template is read into a configuration of its own, and D is touched only after decoding and
  // loading have succeeded. A template that cannot be read therefore leaves D unchanged. Failures
  // are thrown, so a return means true.
  TGWSetupDataFile T;
  TCSVFileFormat& f = T.csvFormat();
  TStrings lines;
  f.DecodeFileBytes(bytes, lines);
  if (f.FBytesRefused) throw Error("The template \"" + fileName + "\" is not in the encoding it names");
  if (!f.loadCSVConf(lines)) throw Error("The template \"" + fileName + "\" cannot be read as a configuration file");
  MergeTemplate(D, T);
  return true;
}

// Builds the template in a scratch configuration and writes that, with source.dev taking
// precedence over source.prt. The result is the encoding really used, which the caller can compare
// with the one it asked for.
TEncoding WriteDeviceTemplate(TGWSetupData& doc, const TTemplateSource& source, bool includeFormulas,
                              const std::string& mark, const std::string& fileName, std::int32_t increment,
                              const std::string& prefix, const TEncoding& encoding) {
  TGWSetupDataFile T;
  T.Setproduct(doc.product());
  TCSVFileFormat& f = T.csvFormat();
  if (!f.FileLoad(TCSVFileFormat::DefaultsName)) throw Error("The default configuration of the product cannot be loaded");
  // The defaults may bring ports with them. They are removed so that the one port added below gets
  // number 0, the number both branches give their device.
  T.RemoveAllPorts();
  if (Device* dev = source.dev) {
    const bool onPort = dev->PortNr() != kVirtualPort;
    if (onPort) {
      // The device's port goes into the template too, since merging needs it to find or add a
      // matching port.
      Port* p = dev->OwnerPortQuiet();
      if (!p) throw Error("The device \"" + dev->Comment() + "\" names a port the configuration does not hold");
      T.AddPortsP(p, -1, 1);
    }
    Device* copy = T.AddDevicesP(dev, true, -1, 1);
    if (!copy) throw Error("The device cannot be copied into the template");
    if (onPort) copy->SetPortNr(0);
  } else if (Port* P = source.prt) {
    // The other side of the link: a master port with one device reading what P sends.
    Port* port = T.AddPortsP(nullptr, -1, 1);
    if (!port) throw Error("No port can be added to the template");
    port->SetProtocol(1);
    port->queryTimeout = P->queryTimeout;
    const std::uint8_t ct = P->connectionType();
    // The two ends of a link have opposite roles: 4 becomes 5 and 5 becomes 4, while other types
    // are the same on both sides.
    port->SetconnectionType(ct == 4 ? 5 : ct == 5 ? 4 : ct);
    port->SetComment(prefix + P->Comment());
    Device* dev = T.AddDevicesP(nullptr, false, -1, 1);
    if (!dev) throw Error("No device can be added to the template");
    dev->SetPortNr(0);
    const std::uint16_t sub = P->upProtocolSubVersion();
    const std::uint16_t variant = sub == 2 ? 1 : sub == 3 ? 2 : sub == 4 ? 3 : 0;
    // Only the lowest two bits hold the variant, the rest is kept. With 0x0D in the device and sub
    // version 3 the variant is 2 and the result 0x0E.
    dev->SetProtocolSubVersionBin(static_cast<std::uint16_t>((dev->ProtocolSubVersionBin() & ~3u) | variant));
    dev->LinkAddrLen = P->portLinkaddressLength;
    dev->SetloDevLINKaddr(P->portLinkaddress);
    dev->loDevObjAddrLen = P->IECobjAddrLength;
    dev->ASDUaddrLen = P->ASDUaddrLen;
    dev->SetloDevASDUaddr(P->IECportASDUaddress);
    dev->SetCauseOfTransmissionLength(P->CauseOfTransmissionLength());
    dev->SetComment(prefix + P->Comment());
    std::vector<Objekt*> sent;
    doc.GetObjectListForUpChannel(P, sent, false);
    for (Objekt* o : sent) {
      Objekt* c = T.AddObjectsP(dev, o, -1, 1);
      if (!c) break;
      const std::uint32_t up = o->GetobjectAddrUp();
      // The address P sends under is the one the new device reads from. With up address 100 and an
      // increment of 1000 the copy gets down address 100 and up address 1100; a negative increment
      // gives up address 0.
      c->SetobjectAddrDownStrNr(up);
      c->SetobjectAddrUp(increment >= 0 ? up + static_cast<std::uint32_t>(increment) : 0);
      c->SetComment(prefix + o->Comment());
    }
  } else {
    throw Error("A template needs a device or a port");
  }
  if (includeFormulas)
    for (std::int32_t i = 0; i < doc.FormulaCount(); ++i) T.AddFormulasP(doc.GetFrmObj(i), -1, 1);
  // The text first, so that an encoding that would lose characters is noticed before
  // anything is written.
  TStrings lines;
  f.SetEncoding(encoding);
  f.saveCSVTemplate(lines, mark);
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  TEncoding use = encoding;
  // One character the wanted encoding lacks is enough to write the whole file as UTF-8.
  if (!encoding.FirstUnencodable(text).empty()) use = TEncoding::UTF8();
  if (!f.saveTemplate(fileName, mark, use)) throw Error("The template \"" + fileName + "\" cannot be written");
  return use;
}

}  // namespace gw
