#pragma once
// Built-in resources (compiled in from resources/<TYPE>/<NAME>), looked up case-blind by
// name and type, and the search for the external tools. No program is carried inside
// the binary: the tools are the system's packages.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gw_resources_table.h"
#include "setup_Constants.h"

namespace gw {

// Replaces the compiled-in table for the lookups below (tests); an empty span
// restores the built-in one.
void SetResourceTableOverride(std::span<const res::ResourceEntry> table);

// The resource, or nullptr.
const res::ResourceEntry* FindResourceEntry(std::string_view name, std::string_view type);
bool ResourceExists(std::string_view name, std::string_view type);

// Text bytes to lines: a byte-order mark (UTF-8, UTF-16 LE/BE) selects the encoding,
// without one the 8-bit code page is used. Lines end at CR LF, LF or CR; a final line
// break adds no empty line.
std::vector<std::string> TextBytesToLines(std::string_view bytes);

// Appends nothing and leaves the list as it is when the resource does not exist;
// otherwise the list is replaced by the resource's lines.
void LoadResourceLines(std::string_view name, std::string_view type, std::vector<std::string>& list);
// The lines, each followed by one line break; empty when the resource does not exist.
std::string LoadResourceText(std::string_view name, std::string_view type);
// Writes the resource's bytes to the file (through a temporary file); nothing when the
// resource does not exist. Raises gw::Error when the file cannot be written.
void SaveResourceToFile(std::string_view name, std::string_view type, const std::string& fileName);

// Clears the list; loads (name, type), then (name, fallback) when still empty and a
// fallback is given. Errors are swallowed.
void LoadResourceLinesWithFallback(std::vector<std::string>& list, std::string_view name, std::string_view type,
                                   std::string_view fallbackType);

// The resource type of a device kind's default files, and the type tried when a
// resource is missing there (empty when none).
std::string KindResourceType(TForm_SetupVer kind);
std::string KindFallbackResourceType(TForm_SetupVer kind);
void LoadKindResourceLines(std::vector<std::string>& list, std::string_view name, TForm_SetupVer kind);
std::string LoadKindResourceText(std::string_view name, TForm_SetupVer kind);

// The tool search. tool is "a7z", "plink", "pscp" or "putty".
struct TToolSearch {
  std::string iniPath;     // [Options] <tool>, "FILE NOT FOUND" when the key is missing
  std::string exeDir;      // the program's folder
  std::string searchPath;  // the system path list ($PATH)
};

// The program file a tool is installed as ("7zz" for "a7z").
std::string ToolProgramName(std::string_view tool);
// A regular file the user may execute (links followed).
bool IsExecutableFile(const std::string& path);
// The INI path when it is an executable file, else the tool in the program's folder,
// else the first executable of that name on the absolute entries of the system path;
// empty when none is found.
std::string ResolveToolPath(std::string_view tool, const TToolSearch& search);
// Writes the tool carried as resource "<TOOL>_EXE" of type "EXE" into the folder when
// the copy there is missing or its digest differs from expectedMd5; no such resource
// is built in, so this does nothing in the shipped program.
void ExtractEmbeddedTool(std::string_view tool, const std::string& folder, const std::string& expectedMd5);

}  // namespace gw
