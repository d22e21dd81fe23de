// The settings file: any bytes as the INI file, then one key written and read back.
// Input: a first line "section<TAB>key<TAB>value<TAB>other key", then the file.
#include "KalvexIniConf.h"
#include "fuzz_support.h"
#include "gw_text.h"

using namespace gw;

namespace {

// Names as the program's key tables have them: the reader finds only those again.
bool PlainName(std::string_view s) {
  if (s.empty() || s.size() > 64) return false;
  for (unsigned char c : s)
    if (c <= ' ' || c == '[' || c == ']' || c == '=' || c == ';' || c >= 0x80) return false;
  return true;
}

// A section of every kind of value the settings hold.
class TFuzzSection : public TIniConfiguration {
 public:
  TFuzzSection() : TIniConfiguration("Fuzz") {
    AddInteger("Count", count, 7);
    AddBoolean("Flag", flag, true);
    AddChar("Sep", sep, ';');
    AddString("Text", text, "default");
    AddString("Path", path, "");
  }
  std::string Values() const {
    return std::to_string(count) + "|" + (flag ? "1" : "0") + "|" + std::string(1, sep) + "|" + text + "|" + path;
  }
  std::int32_t count;
  bool flag;
  char sep;
  std::string text, path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::size_t nl = in.find('\n');
  std::string_view control = nl == std::string_view::npos ? in : in.substr(0, nl);
  std::string_view file = nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);
  std::vector<std::string> f = SplitString(control, "\t");
  f.resize(4);
  const std::string &section = f[0], &key = f[1], &value = f[2], &other = f[3];

  auto& scratch = fuzz::TScratch::Get();
  const std::string path = scratch.Write("viroZevid.ini", file);
  TIniFile ini(path);

  // The typed section: what it reads, it writes so that the next read is the same.
  TFuzzSection a, b;
  a.Load(ini);
  (void)ini.SectionExists(section);
  (void)ini.ValueExists(section, key);

  const std::string otherBefore = ini.ReadString(section, other, "<none>");
  bool refused = fuzz::Refused([&] { ini.WriteString(section, key, value); });
  GW_FUZZ_CHECK(refused == (value.find_first_of("\r\n") != std::string::npos),
                "a write refused or taken wrongly: " + fuzz::Shown(value));
  if (!refused && PlainName(section) && PlainName(key) && IsValidUtf8(value) &&
      Utf16Length(value) <= TIniFile::MaxValueLength) {
    std::string back = ini.ReadString(section, key, "<none>");
    GW_FUZZ_CHECK(back == value, "[" + section + "] " + key + " written " + fuzz::Shown(value) + " read " +
                                     fuzz::Shown(back));
    if (!SameText(other, key)) {
      std::string otherAfter = ini.ReadString(section, other, "<none>");
      GW_FUZZ_CHECK(otherAfter == otherBefore, "writing " + key + " changed " + other + " from " +
                                                   fuzz::Shown(otherBefore) + " to " + fuzz::Shown(otherAfter));
    }
  }

  // Two keys in one replace, the first a secret: each reads back as a single write would.
  if (PlainName(section) && PlainName(key) && PlainName(other) && !SameText(key, other) && IsValidUtf8(value) &&
      value.find_first_of("\r\n") == std::string::npos && Utf16Length(value) < TIniFile::MaxValueLength) {
    scratch.Write("viroZevid.ini", file);
    TIniFile batch(path);
    batch.SetSecretKeys({key});
    batch.WriteStrings({{section, key, value}, {section, other, value + "x"}});
    GW_FUZZ_CHECK(batch.ReadString(section, key, "<none>") == value, "batch lost [" + section + "] " + key);
    GW_FUZZ_CHECK(batch.ReadString(section, other, "<none>") == value + "x", "batch lost [" + section + "] " + other);
  }

  scratch.Write("viroZevid.ini", file);
  a.Load(ini);
  a.Save(ini);
  b.Load(ini);
  GW_FUZZ_CHECK(a.Values() == b.Values(), "saved " + fuzz::Shown(a.Values()) + " read " + fuzz::Shown(b.Values()));
  return 0;
}
