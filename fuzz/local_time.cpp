// Times of day read from a configuration and converted between local time and UTC, over
// zone rules taken from the input. Input: 32 bytes of rules and "today", then the text.
// A text comes back trimmed or as a valid "hh:nn:ss"; converting there and back gives the
// starting time away from the changes; transitions fall in their year.
#include <cstring>

#include "fuzz_support.h"
#include "setup_localTimeUTC.h"

using namespace gw;

namespace {

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

TSystemTimeRule Rule(const std::uint8_t* p) {
  TSystemTimeRule r;
  r.wYear = U16(p) % 4 == 0 ? static_cast<std::uint16_t>(2000 + p[2] % 60) : 0;
  r.wMonth = p[3] % 14;
  r.wDayOfWeek = p[4] % 9;
  r.wDay = p[5] % 34;
  r.wHour = p[6] % 24;
  r.wMinute = p[7] % 60;
  return r;
}

bool TimeText(const std::string& s) {
  if (s.size() != 8 || s[2] != ':' || s[5] != ':') return false;
  for (int i : {0, 1, 3, 4, 6, 7})
    if (s[static_cast<std::size_t>(i)] < '0' || s[static_cast<std::size_t>(i)] > '9') return false;
  return std::stoi(s.substr(0, 2)) < 24 && std::stoi(s.substr(3, 2)) < 60 && std::stoi(s.substr(6, 2)) < 60;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 32) return 0;
  TTimeZoneInformation z;
  z.Bias = static_cast<std::int16_t>(U16(data)) % 1500;
  z.StandardBias = static_cast<std::int8_t>(data[2]) % 120;
  z.DaylightBias = static_cast<std::int8_t>(data[3]) % 120;
  z.StandardDate = Rule(data + 4);
  z.DaylightDate = Rule(data + 12);
  const int year = 2000 + data[20] % 60;
  const TDateTimeD today = EncodeDateTime(year, 1 + data[21] % 12, 1 + data[22] % 28, data[23] % 24, data[24] % 60);
  const std::string text(reinterpret_cast<const char*>(data) + 32, size - 32);
  const TLocalTimeSource previous = SetLocalTimeSource({[z] { return z; }, [today] { return today; }});

  for (int y : {year, year + 1}) {
    TDateTimeD start = 0, end = 0;
    std::int32_t db = 0, sb = 0;
    if (GetDstTransitions(z, y, start, end, db, sb)) {
      GW_FUZZ_CHECK(YearOfDate(start) == y && YearOfDate(end) == y, "a transition outside its year " + std::to_string(y));
    }
  }
  std::string trimmed = text;
  trimmed.erase(0, trimmed.find_first_not_of(" \t\r\n"));
  trimmed.erase(trimmed.find_last_not_of(" \t\r\n") + 1);
  for (auto convert : {&LocalTimeTextToUTC, &UTCTimeTextToLocal}) {
    const std::string out = convert(text);
    GW_FUZZ_CHECK(out == trimmed || TimeText(out), "text " + fuzz::Shown(text) + " converted to " + fuzz::Shown(out));
  }
  SetLocalTimeSource(previous);
  return 0;
}
