#pragma once
// Device templates: the CSV files that hold a device with its objects, maybe the port
// that reaches it and some formulas. Listing, naming, merging and writing; no Qt.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "setup_LinuxConf_encoding.h"

namespace gw {

class TGWSetupData;
class Device;
class Port;

// One entry of the template menu: a template file, or a folder holding some.
struct TTemplateEntry {
  std::string name;  // file name without ".csv", or the folder's name
  std::string path;  // full path of the file; empty for a folder
  std::vector<TTemplateEntry> children;
};

// The templates of a folder and of its subfolders down to two levels, sorted by name;
// only files ending in ".csv" (lower case) count, and folders without any are left out.
std::vector<TTemplateEntry> ListTemplateFiles(const std::string& folder);

// Whether a name can be a template's file name: not empty, no folder separators, no
// ".." or leading dot, no control characters; else false with the reason.
bool CheckTemplateName(const std::string& name, std::string& reason);
// "<folder>/<name>.csv" for a name CheckTemplateName accepts.
std::string TemplateFileName(const std::string& folder, const std::string& name);

// Merges the template into the document between one BeginUpdate/EndUpdate: ports as the
// template's mark asks, copies of its devices with their objects on the right ports,
// copies of its formulas.
void MergeTemplate(TGWSetupData& target, TGWSetupData& tmpl);

// Loads the template file into a document of its own and merges it. A file that cannot
// be read raises EFileError naming it, with the document as it was.
bool InsertTemplateFile(TGWSetupData& target, const std::string& fileName);
// The same for the file's bytes; fileName only names it in the messages.
bool InsertTemplateBytes(TGWSetupData& target, std::string_view bytes, const std::string& fileName);

// The source of a template: a device, or an upward IEC 60870-5 port.
struct TTemplateSource {
  Device* dev = nullptr;
  Port* prt = nullptr;
};

// Builds the template of the source and writes it. Text the encoding cannot hold (a
// comment in Cyrillic under a Latin code page) makes the file UTF-8, which its first line
// names, so that nothing is lost. Returns the encoding the file was written in.
TEncoding WriteDeviceTemplate(TGWSetupData& doc, const TTemplateSource& source, bool includeFormulas,
                              const std::string& mark, const std::string& fileName, std::int32_t increment,
                              const std::string& prefix, const TEncoding& encoding);

}  // namespace gw
