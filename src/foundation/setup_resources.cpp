#include "setup_resources.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <tuple>

#include "gw_error.h"
#include "gw_text.h"
#include "setup_fileFunctions.h"

namespace fs = std::filesystem;

namespace gw {

namespace {

// Resources are written whole or not at all, with the mode the caller asks for.
void WriteResourceFile(const std::string& fileName, std::string_view bytes, int mode) {
  if (WriteFileReplacing(fileName, bytes, nullptr, mode) != fwOK) throw Error("Unable to write to " + fileName);
}

std::span<const res::ResourceEntry> g_override;

// The built-in table never changes, so its entries' lines are decoded once per code page
// (a reset of a document reads the same few hundred defaults every time); callers get a
// copy. The override table of the tests is decoded every time.
class TDecodedResources {
 public:
  void Lines(const res::ResourceEntry& e, std::vector<std::string>& list) {
    const std::string& cp = DefaultCodePage();
    std::lock_guard lock(FMutex);
    auto key = std::make_tuple(&e, cp);
    auto it = FLines.find(key);
    if (it == FLines.end())
      it = FLines.emplace(std::move(key),
                          TextBytesToLines(std::string_view(reinterpret_cast<const char*>(e.data), e.size)))
               .first;
    list = it->second;
  }

 private:
  std::mutex FMutex;
  std::map<std::tuple<const res::ResourceEntry*, std::string>, std::vector<std::string>> FLines;
};

TDecodedResources& DecodedResources() {
  static TDecodedResources cache;
  return cache;
}

}  // namespace

void SetResourceTableOverride(std::span<const res::ResourceEntry> table) { g_override = table; }

const res::ResourceEntry* FindResourceEntry(std::string_view name, std::string_view type) {
  for (const auto& e : g_override.empty() ? res::AllResources() : g_override)
    if (SameText(e.name, name) && SameText(e.type, type)) return &e;
  return nullptr;
}

bool ResourceExists(std::string_view name, std::string_view type) { return FindResourceEntry(name, type) != nullptr; }

std::vector<std::string> TextBytesToLines(std::string_view bytes) {
  std::string text;
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
    text = std::string(bytes.substr(3));
  else if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE")
    text = Utf16BytesToUtf8(bytes.substr(2), false);
  else if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF")
    text = Utf16BytesToUtf8(bytes.substr(2), true);
  else
    text = CodePageToUtf8(bytes);
  return SplitLines(text);
}

void LoadResourceLines(std::string_view name, std::string_view type, std::vector<std::string>& list) {
  const res::ResourceEntry* e = FindResourceEntry(name, type);
  if (!e) return;
  if (g_override.empty()) DecodedResources().Lines(*e, list);
  else list = TextBytesToLines(std::string_view(reinterpret_cast<const char*>(e->data), e->size));
}

std::string LoadResourceText(std::string_view name, std::string_view type) {
  std::vector<std::string> lines;
  LoadResourceLines(name, type, lines);
  std::string r;
  for (const auto& l : lines) {
    r += l;
    r += '\n';
  }
  return r;
}

void SaveResourceToFile(std::string_view name, std::string_view type, const std::string& fileName) {
  const res::ResourceEntry* e = FindResourceEntry(name, type);
  if (!e) return;
  WriteResourceFile(fileName, std::string_view(reinterpret_cast<const char*>(e->data), e->size), 0600);
}

void LoadResourceLinesWithFallback(std::vector<std::string>& list, std::string_view name, std::string_view type,
                                   std::string_view fallbackType) {
  list.clear();
  if (name.empty()) return;
  try {
    LoadResourceLines(name, type, list);
    if (list.empty() && !fallbackType.empty()) LoadResourceLines(name, fallbackType, list);
  } catch (const std::exception&) {
    // A resource that cannot be decoded reads as missing.
  }
}

std::string KindResourceType(TForm_SetupVer kind) {
  switch (kind) {
    case svVU6: return "VU6";
    case svVU6e:
    case svQB7: return "VU6E";
    case svZRK_A:
    case svZRK_XA: return "ZRKA";
    case svVUV:
    case svHLG: return "HLK";
    default: return "QBM";
  }
}

std::string KindFallbackResourceType(TForm_SetupVer kind) {
  switch (kind) {
    case svVU6:
    case svVU6e:
    case svQB7:
    case svVUV:
    case svHLG: return "QBM";
    default: return {};
  }
}

void LoadKindResourceLines(std::vector<std::string>& list, std::string_view name, TForm_SetupVer kind) {
  LoadResourceLinesWithFallback(list, name, KindResourceType(kind), KindFallbackResourceType(kind));
}

std::string LoadKindResourceText(std::string_view name, TForm_SetupVer kind) {
  std::vector<std::string> lines;
  LoadKindResourceLines(lines, name, kind);
  std::string r;
  for (const auto& l : lines) {
    r += l;
    r += '\n';
  }
  return r;
}

std::string ToolProgramName(std::string_view tool) {
  if (SameText(tool, "a7z")) return "7zz";
  return LowerCase(tool);
}

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string ResolveToolPath(std::string_view tool, const TToolSearch& search) {
  if (search.iniPath != "FILE NOT FOUND" && IsExecutableFile(search.iniPath)) {
    std::error_code ec;
    fs::path p = fs::absolute(search.iniPath, ec);
    return ec ? search.iniPath : p.lexically_normal().string();
  }
  const std::string program = ToolProgramName(tool);
  if (!search.exeDir.empty()) {
    std::string beside = CollapseDoubleSlashes(search.exeDir + "/" + program);
    if (IsExecutableFile(beside)) return beside;
  }
  for (const auto& dir : SplitString(search.searchPath, ":")) {
    // Relative entries (the current folder among them) could run a planted program.
    if (dir.empty() || dir[0] != '/') continue;
    std::string candidate = CollapseDoubleSlashes(dir + "/" + program);
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

void ExtractEmbeddedTool(std::string_view tool, const std::string& folder, const std::string& expectedMd5) {
  const std::string resName = UpperCase(tool) + "_EXE";
  const res::ResourceEntry* e = FindResourceEntry(resName, "EXE");
  if (!e) return;
  try {
    if (!ForceDirectory(folder)) return;
    std::string target = CollapseDoubleSlashes(folder + "/" + ToolProgramName(tool));
    std::error_code ec;
    if (fs::exists(target, ec) && (expectedMd5.empty() || LowerCase(FileMD5Hex(target)) == expectedMd5)) return;
    WriteResourceFile(target, std::string_view(reinterpret_cast<const char*>(e->data), e->size), 0700);
  } catch (const std::exception&) {
    // A copy still running cannot be replaced; the old one stays in use.
  }
}

}  // namespace gw
