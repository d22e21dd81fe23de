#include "setup_KalvexXMLFileFormat.h"

#include "gw_error.h"
#include "gw_text.h"
#include "setup_LinuxConf_encoding.h"
#include "setup_data.h"
#include "setup_fileFunctions.h"
#include "setup_productConfSettings.h"
#include "xml_binding.h"

namespace gw {

TKalvexXMLFileFormat::TKalvexXMLFileFormat() : FxmlParser(std::make_unique<TKalvexXMLConf_DXML>()) {
  FfileFormat = gw_fileXML;
  Ftypename = "TKalvexXMLFileFormat";
}

TKalvexXMLFileFormat::~TKalvexXMLFileFormat() = default;

void TKalvexXMLFileFormat::SetGWSetup(TGWSetupData* doc) {
  TFileFormat::SetGWSetup(doc);
  FxmlParser->SetGWSetup(doc);
}

void TKalvexXMLFileFormat::BeginGenOnce() {
  if (FReuse == 0) FGenCount = 0;
  ++FReuse;
}

void TKalvexXMLFileFormat::EndGenOnce() {
  if (FReuse > 0) --FReuse;
}

bool TKalvexXMLFileFormat::CreateXml() {
  if (FReuse > 0 && FGenCount > 0) return true;
  const bool r = FxmlParser->CreateXml();
  ++FGenCount;
  return r;
}

void TKalvexXMLFileFormat::Clear() {
  FGenCount = 0;
  FxmlParser->Clear();
}

bool TKalvexXMLFileFormat::FileSave(const std::string& fileName) { return FileSaveF(fileName, true); }

bool TKalvexXMLFileFormat::FileSaveF(const std::string& fileName, bool Indented) {
  CreateXml();
  const std::string text = Indented ? FxmlParser->FormattedText() : FxmlParser->XMLText();
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 16);
  for (const std::string& line : SplitLines(text)) {
    bytes += line;
    bytes += "\r\n";
  }
  // A temporary file replaces the target only when complete.
  XMLWriteFileReplacing(fileName, bytes);
  FxmlParser->Clear();
  return true;
}

bool TKalvexXMLFileFormat::FileLoad(const std::string& fileName) {
  FxmlParser->openXML(fileName);
  return true;
}

bool TKalvexXMLFileFormat::FileLoadC(const std::string& fileName) {
  // Ports, devices and objects cannot be taken from the document yet: emptying the
  // configuration first would lose it for nothing.
  throw Error("\"" + fileName + "\": a configuration cannot be built from an XML file alone yet");
}

bool TKalvexXMLFileFormat::LoadInfo(const std::string& fileName) {
  std::string bytes;
  int err = 0;
  const TFileReadResult r = ReadFileBytes(fileName, bytes, &err);
  if (r != frOK) throw Error("Cannot read \"" + fileName + "\": " + FileReadFailureText(r, err));
  // Parsed as a file is (a UTF-16 text decoded to lines would still declare UTF-16);
  // a file in the code page without declaration reads through the decoded lines.
  if (FxmlParser->LoadInfoText(bytes)) {
    saveType().SetCode(FxmlParser->saveType().code());
    return true;
  }
  return LoadInfoStl(TextToLines(DecodeTextBytes(bytes, std::nullopt)));
}

bool TKalvexXMLFileFormat::LoadInfoStl(const TStrings& lines) {
  const bool r = FxmlParser->LoadInfoStl(lines);
  saveType().SetCode(FxmlParser->saveType().code());
  return r;
}

void TKalvexXMLFileFormat::UpdateConfFromXML() {
  FxmlParser->UpdateConfFromXML();
  saveType().SetCode(FxmlParser->saveType().code());
}

}  // namespace gw
