// The one-line lists and word splits that device files and the program's own texts carry
// (interface lists, SNMP manager networks, appender names, ntpdate options, quoted words).
// Input: one byte choosing the separator, then the text. A list read and written reads as
// the same list, strictly and not; quoted words join back to the words of the text.
#include "fuzz_support.h"
#include "gw_text.h"
#include "setup_LinuxConf_Base.h"
#include "setup_LinuxConf_DelimitedText.h"
#include "setup_LinuxConf_NTP.h"

using namespace gw;

namespace {

std::string Shown(const TStrings& items) {
  std::string r;
  for (const auto& i : items) r += "[" + fuzz::Shown(i) + "]";
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char kSeparators[] = {',', ';', ' ', ':', '|'};
  const char sep = kSeparators[data[0] % std::size(kSeparators)];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  for (bool strict : {false, true}) {
    const TStrings items = SplitDelimitedList(text, sep, strict);
    const std::string written = DelimitedListText(items, sep);
    const TStrings back = SplitDelimitedList(written, sep, strict);
    GW_FUZZ_CHECK(back == items, std::string(strict ? "strict" : "loose") + " list " + Shown(items) + " written as " +
                                     fuzz::Shown(written) + " reads as " + Shown(back));
    // Written lists also read strictly as what they hold.
    GW_FUZZ_CHECK(strict || SplitDelimitedList(written, sep, true) == items,
                  "loose list " + Shown(items) + " written as " + fuzz::Shown(written) + " reads strictly otherwise");
  }

  TStrings words;
  SplitQuotedWords(text, words);
  for (const std::string& w : words) GW_FUZZ_CHECK(!w.empty(), "an empty word from " + fuzz::Shown(text));
  const std::string collapsed = CollapseSpaces(text);
  GW_FUZZ_CHECK(collapsed.find("  ") == std::string::npos && CollapseSpaces(collapsed) == collapsed,
                "collapsed " + fuzz::Shown(text) + " to " + fuzz::Shown(collapsed));

  TStrings pairs;
  ParseKeyValueLines(text, pairs, std::string(1, sep));
  (void)WordAfterKey(text, "-t", std::string(1, sep));
  return 0;
}
