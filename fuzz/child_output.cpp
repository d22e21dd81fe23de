// The output of a child process as the runner passes it on, line by line: the bytes are
// written to a file that cat prints. Every line arrives whole and in order, split at LF,
// CR and CR LF; the last one without a line break too.
#include <chrono>
#include <mutex>

#include "fuzz_support.h"
#include "setup_DosThread.h"

using namespace gw;

namespace {

std::vector<std::string> Expected(std::string_view s) {
  std::vector<std::string> out;
  std::string line;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c != '\r' && c != '\n') {
      line += c;
      continue;
    }
    out.push_back(line);
    line.clear();
    if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = fuzz::TScratch::Get().Write("output", bytes);
  std::mutex lock;
  std::vector<std::string> lines, errors;
  int finished = 0;
  TDosThread t(
      {"cat", path}, 0, 0,
      [&](void*, const std::string& text, std::int32_t typ, std::int32_t) {
        std::lock_guard<std::mutex> g(lock);
        (typ == dtl_Output ? lines : errors).push_back(text);
      },
      [&](void*, const std::string&, std::int32_t) {
        std::lock_guard<std::mutex> g(lock);
        ++finished;
      });
  t.Start();
  GW_FUZZ_CHECK(t.WaitFor(std::chrono::seconds(20)), "cat did not end");
  GW_FUZZ_CHECK(errors.empty(), "cat could not run: " + (errors.empty() ? std::string() : errors[0]));
  GW_FUZZ_CHECK(finished == 1 && t.exitCode() == 0, "finished " + std::to_string(finished) + " times, exit code " +
                                                        std::to_string(t.exitCode()));
  const std::vector<std::string> want = Expected(bytes);
  std::string shown;
  for (const auto& l : lines) shown += fuzz::Shown(l) + "\n";
  GW_FUZZ_CHECK(lines == want, "the output arrived as\n" + shown);
  return 0;
}
