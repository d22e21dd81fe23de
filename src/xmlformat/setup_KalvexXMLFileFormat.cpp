/*
 * Moves a configuration between TGWSetupData and XML files or text, leaving the conversion itself
 * to the parser object it owns. Saving builds the document in the parser, takes its text and
 * writes it out; loading parses first and changes the configuration only afterwards. The parser's
 * document is shared by these steps, and the save type it finds is copied to the format.
 * BeginGenOnce and EndGenOnce bracket a stretch in which one built document serves several calls.
 * RegisterKalvexXMLFormat offers the operations to the format registry as callbacks.
 */
#include "setup_KalvexXMLFileFormat.h"

#include "setup_KalvexXMLLeftOut.h"
#include "gw_error.h"
#include "gw_text.h"
#include "setup_LinuxConf_encoding.h"
#include "setup_data.h"
#include "setup_fileFunctions.h"
#include "setup_productConfSettings.h"
#include "setup_XMLFormatRegistry.h"
#include "xml_binding.h"

namespace gw {

TKalvexXMLFileFormat::TKalvexXMLFileFormat() : FxmlParser(std::make_unique<TKalvexXMLConf_DXML>()) {
  FfileFormat = gw_fileXML;
  Ftypename = "TKalvexXMLFileFormat";
}

TKalvexXMLFileFormat::~TKalvexXMLFileFormat() = default;

// The base class and the parser each work with the configuration, so both must be given the same
// one.
void TKalvexXMLFileFormat::SetGWSetup(TGWSetupData* doc) {
  TFileFormat::SetGWSetup(doc);
  FxmlParser->SetGWSetup(doc);
}

void TKalvexXMLFileFormat::BeginGenOnce() {
  // CreateXml counts outside a bracket as well, so the outermost call resets the count; otherwise
  // the first request inside would reuse an older document. Nested calls keep it.
  if (FReuse == 0) FGenCount = 0;
  ++FReuse;
}

void TKalvexXMLFileFormat::EndGenOnce() {
  // The test keeps an unmatched call from taking the depth below zero.
  if (FReuse > 0) --FReuse;
}

bool TKalvexXMLFileFormat::CreateXml() {
  if (FReuse > 0 && FGenCount > 0) return true;
  // The "Date" and "Time" the document is saved with are this format's, when it has one.
  if (UseDate() != 0) FxmlParser->SetUseDate(UseDate());
  const bool r = FxmlParser->CreateXml();
  ++FGenCount;
  return r;
}

void TKalvexXMLFileFormat::Clear() {
  // With the document gone the count must go too, so that the next CreateXml builds again even
  // inside a bracket.
  FGenCount = 0;
  FxmlParser->Clear();
}

bool TKalvexXMLFileFormat::FileSave(const std::string& fileName) { return FileSaveF(fileName, true); }

bool TKalvexXMLFileFormat::FileSaveF(const std::string& fileName, bool Indented) {
  // The warnings describe the latest save only, and are collected before the document is built.
  FSaveWarnings.clear();
  if (TGWSetupData* doc = GWSetup()) FSaveWarnings = XMLLeftOutWarnings(*doc);
  CreateXml();
  const std::string text = Indented ? FxmlParser->FormattedText() : FxmlParser->XMLText();
  std::string bytes;
  // The extra sixteenth leaves room for the line ends added below.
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

// Only parses the file into the parser; the configuration is filled by FileLoadC.
bool TKalvexXMLFileFormat::FileLoad(const std::string& fileName) {
  FxmlParser->openXML(fileName);
  return true;
}

bool TKalvexXMLFileFormat::FileLoadC(const std::string& fileName) {
  TGWSetupData* doc = GWSetup();
  if (!doc) throw Error("\"" + fileName + "\": no configuration to load into");
  // A file that does not parse leaves the configuration as it was.
  FxmlParser->openXML(fileName);
  // The old contents go only after the parse has succeeded. The configuration is then created from
  // the document before the update step runs on it.
  doc->ResetArrays();
  FxmlParser->CreateConfFromXML();
  FxmlParser->UpdateConfFromXML();
  saveType().SetCode(FxmlParser->saveType().code());
  return true;
}

TBINXMLPart TKalvexXMLFileFormat::BINXMLPart() {
  TBINXMLPart part;
  // These functions hold this, so the returned part must not be used after the format object is
  // gone.
  part.utf8Text = [this] {
    CreateXml();
    return FxmlParser->utf8Text();
  };
  part.load = [this](const std::string& text) {
    FxmlParser->LoadST(text);
    // This is the format's own method, which also copies the save type, and it updates the present
    // configuration without resetting it.
    UpdateConfFromXML();
    FxmlParser->Clear();
    return true;
  };
  part.productCode = [](const std::string& text) {
    // A separate parser is used, so asking for the product code leaves the format's document
    // alone. Text that cannot be read gives an empty code.
    TKalvexXMLConf_DXML p;
    return p.LoadInfoText(text) ? p.saveType().code() : std::string();
  };
  return part;
}

void RegisterKalvexXMLFormat() {
  TXMLFormatRegistration r;
  r.make = [] { return std::make_unique<TKalvexXMLFileFormat>(); };
  // The casts are unchecked: the callbacks must be given a format object that make created.
  r.binPart = [](TFileFormat& f) { return static_cast<TKalvexXMLFileFormat&>(f).BINXMLPart(); };
  r.createXml = [](TFileFormat& f) {
    static_cast<TKalvexXMLFileFormat&>(f).CreateXml();
    return true;
  };
  r.loadConf = [](TFileFormat& f, const std::string& name) {
    return static_cast<TKalvexXMLFileFormat&>(f).FileLoadC(name);
  };
  r.lastError = [](const TFileFormat& f) { return static_cast<const TKalvexXMLFileFormat&>(f).LastError(); };
  r.beginGenOnce = [](TFileFormat& f) { static_cast<TKalvexXMLFileFormat&>(f).BeginGenOnce(); };
  r.endGenOnce = [](TFileFormat& f) { static_cast<TKalvexXMLFileFormat&>(f).EndGenOnce(); };
  r.saveFile = [](TFileFormat& f, const std::string& name, bool indented) {
    return static_cast<TKalvexXMLFileFormat&>(f).FileSaveF(name, indented);
  };
  r.updateFromText = [](TFileFormat& f, const std::string& text) {
    auto& x = static_cast<TKalvexXMLFileFormat&>(f);
    x.LoadST(text);
    x.UpdateConfFromXML();
  };
  r.clear = [](TFileFormat& f) { static_cast<TKalvexXMLFileFormat&>(f).Clear(); };
  r.saveWarnings = [](const TFileFormat& f) { return static_cast<const TKalvexXMLFileFormat&>(f).SaveWarnings(); };
  RegisterXMLFormat(std::move(r));
}

// Reads just the information of a file. A file that cannot be read throws, while one that cannot
// be understood returns false with the reason in FLastError.
bool TKalvexXMLFileFormat::LoadInfo(const std::string& fileName) {
  std::string bytes;
  int err = 0;
  const TFileReadResult r = ReadFileBytes(fileName, bytes, &err);
  if (r != frOK) throw Error("Cannot read \"" + fileName + "\": " + FileReadFailureText(r, err));
  // Parsed as a file is (a UTF-16 text decoded to lines would still declare UTF-16);
  // a file in the code page without declaration reads through the decoded lines.
  FLastError.clear();
  if (FxmlParser->LoadInfoText(bytes)) {
    saveType().SetCode(FxmlParser->saveType().code());
    return true;
  }
  // The file's own parse tells where it broke; the decoded retry would only repeat it
  // with the places of the decoded text.
  std::string reason = FxmlParser->LoadInfoFailure();
  if (LoadInfoStl(TextToLines(DecodeTextBytes(bytes, std::nullopt)))) return true;
  FLastError = reason.empty() ? FxmlParser->LoadInfoFailure() : std::move(reason);
  return false;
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
