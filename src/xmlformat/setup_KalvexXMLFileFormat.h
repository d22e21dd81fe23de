#pragma once
// The XML configuration file: a file format over one XML parser, with a generation
// bracket so that every consumer inside one save sees the same built document.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "setup_BINFormat.h"
#include "setup_FileFormat.h"
#include "setup_KalvexXMLConf_DXML.h"

namespace gw {

class TKalvexXMLFileFormat : public TFileFormat {
 public:
  TKalvexXMLFileFormat();
  ~TKalvexXMLFileFormat() override;

  TKalvexXMLParser& parser() const { return *FxmlParser; }
  void SetGWSetup(TGWSetupData* doc) override;

  // While a bracket is open only the first CreateXml builds.
  void BeginGenOnce();
  void EndGenOnce();
  bool CreateXml();
  void Clear();

  bool FileSave(const std::string& fileName) override;
  // Writes the built document, indented or compact; the document is empty afterwards.
  bool FileSaveF(const std::string& fileName, bool Indented);
  // Parses the file into the document; the configuration stays as it is.
  bool FileLoad(const std::string& fileName) override;
  // Replaces the configuration with the ports, devices and objects of the file, then
  // completes them from it; a file that does not parse leaves the configuration.
  bool FileLoadC(const std::string& fileName);
  // The XML part of the BIN image, served by this format.
  TBINXMLPart BINXMLPart();
  bool LoadInfo(const std::string& fileName) override;
  bool LoadInfoStl(const TStrings& lines);
  void LoadST(const std::string& text) { FxmlParser->LoadST(text); }
  void LoadSTL(const TStrings& lines) { FxmlParser->LoadSTL(lines); }
  std::string FormattedText() { return FxmlParser->FormattedText(); }
  std::string utf8Text() { return FxmlParser->utf8Text(); }
  void UpdateConfFromXML();

  // Why the last LoadInfo refused the file; empty after one that read it.
  const std::string& LastError() const { return FLastError; }
  // What the last FileSaveF left out of the configuration (XMLLeftOutWarnings).
  const std::vector<std::string>& SaveWarnings() const { return FSaveWarnings; }

  std::int32_t GenDepth() const { return FReuse; }
  std::int32_t GenCount() const { return FGenCount; }

 private:
  std::unique_ptr<TKalvexXMLParser> FxmlParser;
  std::int32_t FReuse = 0;
  std::int32_t FGenCount = 0;
  std::string FLastError;
  std::vector<std::string> FSaveWarnings;
};

// Every loader/saver made afterwards holds this format for XML files and the BIN image.
void RegisterKalvexXMLFormat();

}  // namespace gw
