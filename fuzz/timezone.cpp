// POSIX time-zone rules and the configuration's list of named zones. Input: the rule on
// the first line, a zone name on the second, then list lines ("Name##RULE" with "#" for
// ",") as the configuration stores them.
#include "fuzz_support.h"
#include "gw_text.h"
#include "setup_LinuxConf_timezone.h"

using namespace gw;

namespace {

std::string Parts(const TPosixTimezoneString& z) {
  std::string r = z.std() + "|" + z.offset1() + "|" + z.dst() + "|" + z.offset2() + "|" + z.startDate() + "|" +
                  z.time1() + "|" + z.endDate() + "|" + z.time2() + "|" + z.TZFileFormat() + "|" +
                  std::to_string(z.StdOffsetSeconds()) + "|" + std::to_string(z.DstOffsetSeconds());
  for (int year : {1970, 2024, 2038}) {
    std::int64_t a = 0, b = 0;
    if (z.DstTransitionsUtc(year, a, b)) r += "|" + std::to_string(a) + "/" + std::to_string(b);
  }
  return r;
}

bool PlainName(std::string_view n) {
  return !n.empty() && n.find_first_of("#,\r\n") == std::string_view::npos && Trim(n) == n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines = fuzz::SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
  lines.resize(std::max<std::size_t>(lines.size(), 2));
  const std::string& rule = lines[0];
  const std::string& name = lines[1];

  TPosixTimezoneString z;
  z.Setstr(rule);
  const std::string parts = Parts(z);
  if (TPosixTimezoneString::validateStr(rule)) {
    // The rule composed again from its parts reads as the same parts. A setter takes a
    // part only when the rule it makes is valid, so the parts go in through valid rules:
    // daylight saving off first (an empty offset would run the two names together), on
    // again last. Each part of a rule that is taken is taken.
    TPosixTimezoneString c;
    const bool taken = c.Setdst("") && c.Setstd(z.std()) && c.Setoffset1(z.offset1()) && c.Setoffset2(z.offset2()) &&
                       c.SetstartDate(z.startDate()) && c.Settime1(z.time1()) && c.SetendDate(z.endDate()) &&
                       c.Settime2(z.time2()) && (z.dst().empty() || c.Setdst(z.dst()));
    GW_FUZZ_CHECK(taken, fuzz::Shown(rule) + " composed from its parts stops at " + fuzz::Shown(c.str()));
    TPosixTimezoneString back;
    back.Setstr(c.str());
    GW_FUZZ_CHECK(Parts(back) == parts, fuzz::Shown(rule) + " composed as " + fuzz::Shown(c.str()) + " reads " +
                                            Parts(back) + " instead of " + parts);
    // And so does the stored line with its name.
    if (PlainName(name)) {
      z.Setname(name);
      const std::string csv = z.GetstrAndNameSep("#");
      TPosixTimezoneString stored;
      stored.SetstrAndNameSep("#", csv);
      GW_FUZZ_CHECK(stored.name() == name && stored.str() == z.str() && Parts(stored) == parts,
                    "stored as " + fuzz::Shown(csv) + " reads " + fuzz::Shown(stored.name()) + " " +
                        fuzz::Shown(stored.str()));
      TTimeZoneList list;
      list.Clear();
      list.Add(csv);
      GW_FUZZ_CHECK(list.GetbyNameObj(name) && Parts(*list.GetbyNameObj(name)) == parts,
                    "the list does not find " + fuzz::Shown(name) + " as stored");
    }
  }
  (void)z.strAndName();
  z.removeDST();

  TTimeZoneList list;
  for (std::size_t i = 2; i < lines.size(); ++i) list.Add(lines[i]);
  for (int i = 0; i < list.Count(); ++i) {
    (void)list.GettzCsv(i);
    if (TPosixTimezoneString* t = list.GetTz(i)) (void)Parts(*t);
  }
  list.SetbyName(name, rule);
  (void)list.GetbyName(name);
  (void)list.GetbyNameD(name);
  list.AddNotFound(rule);
  list.SetlocaltimeCsv(name);
  (void)list.localtimeCsv();
  list.Setlocaltime(rule);
  (void)list.localtime();
  list.ReplaceOrAdd(name, z);
  return 0;
}
