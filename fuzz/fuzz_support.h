#pragma once
// Shared pieces of the fuzz harnesses. A failed check prints what failed and aborts, so
// libFuzzer keeps the input. Input the program refuses must be refused with gw::Error
// carrying a message; any other exception escapes the harness and counts as a finding.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "gw_error.h"

namespace gw::fuzz {

// The text with bytes outside printable ASCII as \xNN, for failure messages.
inline std::string Shown(std::string_view s, std::size_t max = 400) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < s.size() && i < max; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  if (s.size() > max) out += "...";
  return out;
}

[[noreturn]] inline void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "\nfuzz check failed: %s\n%s\n", what, detail.c_str());
  std::fflush(stderr);
  std::abort();
}

#define GW_FUZZ_CHECK(cond, detail)                                \
  do {                                                             \
    if (!(cond)) ::gw::fuzz::Fail(#cond, std::string() + (detail)); \
  } while (0)

// Runs f and answers whether the program refused the input with its own error.
template <class F>
bool Refused(F&& f) {
  try {
    f();
    return false;
  } catch (const gw::Error& e) {
    GW_FUZZ_CHECK(e.what()[0] != '\0', "an error without a message");
    return true;
  }
}

// Faults that are known and being mended stop every run that meets them. With
// GW_FUZZ_SKIP_KNOWN=1 (scripts/fuzz --skip-known) a harness passes over the inputs that
// reach them, so that a long run can look for others; by default it reports them.
inline bool SkipKnown() {
  static const bool skip = [] {
    const char* v = std::getenv("GW_FUZZ_SKIP_KNOWN");
    return v && *v && *v != '0';
  }();
  return skip;
}

// Splits at LF (a CR before it stays), as lines arrive from a device or a file.
inline std::vector<std::string> SplitLines(std::string_view s) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t e = s.find('\n', start);
    if (e == std::string_view::npos) {
      if (start < s.size()) out.emplace_back(s.substr(start));
      break;
    }
    out.emplace_back(s.substr(start, e - start));
    start = e + 1;
  }
  return out;
}

// Writes the bytes to the path (seeds a harness makes).
inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("writing a file", path);
}

// A private folder for readers that take a file name, removed at exit.
class TScratch {
 public:
  static TScratch& Get() {
    static TScratch s;
    return s;
  }
  // Writes the bytes to a file of that name in the folder and returns its path.
  std::string Write(const std::string& name, std::string_view bytes) {
    std::string path = FDir + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) Fail("scratch file", "cannot write " + path);
    return path;
  }
  std::string Path(const std::string& name) const { return FDir + "/" + name; }
  const std::string& Dir() const { return FDir; }

 private:
  TScratch() {
    // A memory file system where there is one: harnesses write files at every input.
    const char* tmp = std::getenv("TMPDIR");
    std::error_code ec;
    std::string base = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : tmp && *tmp ? tmp : "/tmp";
    std::string templ = base + "/gw-fuzz-XXXXXX";
    if (!::mkdtemp(templ.data())) Fail("scratch folder", templ);
    FDir = templ;
  }
  ~TScratch() {
    std::error_code ec;
    std::filesystem::remove_all(FDir, ec);
  }

  std::string FDir;
};

}  // namespace gw::fuzz
