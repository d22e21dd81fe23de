// Device files: a file read in an encoding, written and read again, and the section tree
// that sectioned files fill, driven by the lines of the file. Input: one byte choosing the
// encoding (its top bit: the default encoding is written and read back as well), then the
// file. Lines "s NAME", "a KEY=VALUE", "k PATH=VALUE", "r PATH" and
// "g PATH" open a section by file name, add a key as a file holds it, set, remove and read
// a key by its path.
#include <optional>

#include "fuzz_support.h"
#include "gw_text.h"
#include "setup_LinuxConf_Base.h"
#include "setup_LinuxConf_ConfSection.h"

using namespace gw;

namespace {

// A path of names as the program's own code writes them.
bool PlainPath(std::string_view p) {
  if (p.empty() || p.front() == '.' || p.back() == '.' || p.find("..") != std::string_view::npos) return false;
  for (char c : p)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
          c == '.'))
      return false;
  return true;
}

void Sections(const TStrings& lines) {
  TConfSection root(".");
  TConfSection* current = &root;
  for (const std::string& l : lines) {
    if (l.size() < 2 || l[1] != ' ') continue;
    const std::string arg = l.substr(2);
    std::string path, value;
    TConfSection::SplitFirst(arg, "=", path, value);
    // Setting and removing by path may drop the section opened last.
    if (l[0] == 'k' || l[0] == 'r') current = &root;
    switch (l[0]) {
      case 's': current = root.GetLocalSection(arg); break;
      case 'a': current->AddLocalKVP(path, value); break;
      case 'k':
        root.SetKVP(path, value);
        if (PlainPath(path)) {
          GW_FUZZ_CHECK(root.HasKey(path), "set " + path + " is missing");
          const std::string got = root.GetKVP(path);
          GW_FUZZ_CHECK(got == Trim(value), "set " + path + " to " + fuzz::Shown(value) + ", read " + fuzz::Shown(got));
        }
        break;
      case 'r':
        root.Remove(arg);
        if (PlainPath(arg)) GW_FUZZ_CHECK(!root.HasKey(arg), "removed " + arg + " is still there");
        break;
      case 'g': (void)root.GetKVP(arg); break;
      default: break;
    }
  }
  (void)root.keys();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::uint32_t kPages[] = {65001, 1200, 1201, 1252, 1257};
  const TEncoding enc = TEncoding::FromCodePage(kPages[(data[0] & 0x7F) % std::size(kPages)]);
  const bool defaults = (data[0] & 0x80) != 0;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  auto& scratch = fuzz::TScratch::Get();
  const std::string in = scratch.Write("input", bytes);
  const std::string out = scratch.Path("output");

  // In a given encoding, what is read is written so that it reads the same.
  TLinuxConfFile f;
  GW_FUZZ_CHECK(f.LoadAsLinuxFile(in, enc), "a file that exists did not load");
  if (f.SaveAsLinuxFile(out, enc)) {
    TLinuxConfFile g;
    g.LoadAsLinuxFile(out, enc);
    GW_FUZZ_CHECK(g.data() == f.data(), EncodingToName(enc) + ": lines changed on the way through the file");
  }

  // The same with the defaults: a byte-order mark decides, else the code page.
  TLinuxConfFile d;
  d.LoadAsLinuxFile(in);
  Sections(d.data());
  if (defaults && d.SaveAsLinuxFile(out)) {
    TLinuxConfFile e;
    e.LoadAsLinuxFile(out);
    GW_FUZZ_CHECK(e.data() == d.data(), "default encoding: lines changed on the way through the file");
  }
  return 0;
}
