#pragma once
// The operations every XML form of the configuration offers: build the document from
// the configuration, parse one, give its text, and complete or create a configuration
// from it. The one implementation keeps the document in a DOM (TKalvexXMLConf_DXML).
#include <string>

#include "setup_FileFormat.h"
#include "setup_LinuxConf_Strings.h"

namespace gw {

class TKalvexXMLParser : public TFileFormat {
 public:
  TKalvexXMLParser();

  bool IncludeZXTSection() const { return FIncludeZXTSection; }
  void SetIncludeZXTSection(bool v) { FIncludeZXTSection = v; }
  bool debugXML() const { return FDebugXML; }
  void SetdebugXML(bool v) { FDebugXML = v; }
  bool debugXMLFormula() const { return FDebugFormula; }
  void SetdebugXMLFormula(bool v) { FDebugFormula = v; }

  virtual void openXML(const std::string& fileName) = 0;
  virtual void CreateConfFromXML() = 0;
  // Always false.
  virtual bool CreateXml() = 0;
  // The root element indented, without declaration.
  virtual std::string FormattedText() = 0;
  // The whole document with the declaration, without added white space.
  virtual std::string XMLText() = 0;
  virtual void Clear() = 0;
  virtual bool LoadInfoStl(const TStrings& lines) = 0;
  // As LoadInfoStl, from the bytes of a file: the encoding is taken from the mark or the
  // declaration as a file is parsed (UTF-16 with or without mark too).
  virtual bool LoadInfoText(const std::string& bytes) = 0;
  // Why the last LoadInfoText/LoadInfoStl refused the text; empty after one that took it.
  const std::string& LoadInfoFailure() const { return FLoadInfoFailure; }
  virtual void LoadSTL(const TStrings& lines) = 0;
  virtual void LoadST(const std::string& text) = 0;
  virtual void UpdateConfFromXML() = 0;
  // The root element, not indented, without declaration (UTF-8).
  virtual std::string utf8Text() = 0;
  virtual void DocSaveToFile(const std::string& fileName) = 0;

  // Object sub-types go in the element form.
  bool NewSubType = true;

 protected:
  bool FIncludeZXTSection = true;
  bool FDebugXML = false;
  bool FDebugFormula = false;
  std::string FLoadInfoFailure;
};

}  // namespace gw
