// The device's logging configuration (a log4j XML document) and the one-line texts of the
// logging choices the program adds to it. Input: one byte of flags (bit 0 comments, bit 1
// the legacy form, bit 2 sorted output), the document, then after a 0 byte one choice a
// line.
#include "fuzz_support.h"
#include "gw_text.h"
#include "setup_log_conf_xml.h"

using namespace gw;

namespace {

// The written document read again is written the same.
void ReadsBack(const TLogConfXML& x, bool comments, bool legacy, const char* after) {
  const std::string text = x.xml();
  TLogConfXML again(comments, legacy);
  GW_FUZZ_CHECK(!fuzz::Refused([&] { again.Setxml(text); }),
                std::string("the text written after ") + after + " is refused: " + fuzz::Shown(text));
  const std::string second = again.xml();
  std::size_t at = 0;
  while (at < text.size() && at < second.size() && text[at] == second[at]) ++at;
  at = at > 80 ? at - 80 : 0;
  GW_FUZZ_CHECK(second == text, std::string("the text written after ") + after + " reads differently:\n..." +
                                    fuzz::Shown(text.substr(at), 800) + "\n--- written again as\n..." +
                                    fuzz::Shown(second.substr(at), 800));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool comments = (data[0] & 1) != 0, legacy = (data[0] & 2) != 0, sorted = (data[0] & 4) != 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t split = rest.find('\0');
  const std::string doc(rest.substr(0, split));
  const TStrings choices =
      split == std::string_view::npos ? TStrings{} : fuzz::SplitLines(rest.substr(split + 1));

  // A choice's text form reads as the same choice.
  for (const std::string& c : choices) {
    const TLogConf conf(c);
    const std::string st = conf.toStr();
    const TLogConf back(st);
    GW_FUZZ_CHECK(back.toStr() == st, fuzz::Shown(c) + " as text " + fuzz::Shown(st) + " reads as " +
                                          fuzz::Shown(back.toStr()));
    (void)conf.PortCommentLines();
  }

  TLogConfXML x(comments, legacy);
  if (fuzz::Refused([&] { x.Setxml(doc); })) return 0;
  (void)x.xmlf();
  if (sorted) (void)x.xmlfs();
  ReadsBack(x, comments, legacy, "reading");
  x.Setappenders(x.appenders());
  for (const std::string& c : choices) {
    const TLogConf conf(c);
    if (fuzz::Refused([&] { x.Add(conf); })) continue;
    (void)x.GetLogConf(conf);
    (void)x.IsOwnAppenderName(TLogConfXML::AppenderNameOf(conf));
  }
  ReadsBack(x, comments, legacy, "adding");
  TStrings names;
  for (TLogType t : {lt_none, lt_off, lt_pcap_file, lt_pcap_socket, lt_ports}) x.GetAppenders(names, t);
  (void)x.hasLogLevel("DEBUG");
  (void)x.hasAppenderLevel("INFO");
  x.ClearRepeats();
  x.ClearZXT(lt_ports);
  x.PCAP_OFF();
  ReadsBack(x, comments, legacy, "clearing");
  return 0;
}
