#pragma once
// The XML configuration format is built above this library; the program registers it at
// start (and tests do), and every loader/saver made afterwards holds one.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "setup_BINFormat.h"
#include "setup_FileFormat.h"

namespace gw {

struct TXMLFormatRegistration {
  // A new XML file format.
  std::function<std::unique_ptr<TFileFormat>()> make;
  // The BIN image's XML part, served by that format.
  std::function<TBINXMLPart(TFileFormat& xml)> binPart;
  // Builds the format's document from its configuration.
  std::function<bool(TFileFormat& xml)> createXml;
  // Replaces the configuration with the one the file holds; false (or gw::Error) leaves
  // it as it was.
  std::function<bool(TFileFormat& xml, const std::string& fileName)> loadConf;
  // Why the format's last reading of a file's product refused it (parser's words and place).
  std::function<std::string(const TFileFormat& xml)> lastError;
  // The generation bracket: inside it the document is built once for every consumer.
  std::function<void(TFileFormat& xml)> beginGenOnce;
  std::function<void(TFileFormat& xml)> endGenOnce;
  // Writes the built document, indented or compact.
  std::function<bool(TFileFormat& xml, const std::string& fileName, bool indented)> saveFile;
  // Parses the text and completes the configuration from it.
  std::function<void(TFileFormat& xml, const std::string& text)> updateFromText;
  // Empties the format's document.
  std::function<void(TFileFormat& xml)> clear;
  // What the last file save left out of the configuration, one line each.
  std::function<std::vector<std::string>(const TFileFormat& xml)> saveWarnings;
};

void RegisterXMLFormat(TXMLFormatRegistration r);
// Empty members while nothing is registered.
const TXMLFormatRegistration& XMLFormatRegistration();

}  // namespace gw
