/*
 * Turns a configuration document into an image of 16-bit words and back. An image is a header,
 * fixed-size records, a bzip2-packed text part and a checksum word. The text lines of the records
 * carry no keys: TextLines writes them and TextPartPosition counts them in one order, which both
 * must keep. A load checks the image, finds the text part and then fills the document from records
 * and lines; a save makes the lines, prepares the formulas, writes the records and joins the
 * packed text last. FLastError, the filter buffers and the save log are shared between these
 * steps.
 */
#include "setup_BINFormat.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <future>
#include <system_error>
#include <utility>

#include "gw_error.h"
#include "iec61850_filter.h"
#include "setup_CSVFileFormat.h"
#include "setup_CSVFileFormat_io.h"
#include "setup_LinuxConf_encoding.h"
#include "setup_LinuxConf_timezone.h"
#include "setup_binfrm.h"
#include "setup_bzip.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_fileFunctions.h"
#include "setup_frm.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs_frm.h"
#include "setup_typeDefs_io.h"
#include "xml_wellformed.h"

namespace gw {

namespace {


std::uint16_t Lo(std::uint32_t v) { return static_cast<std::uint16_t>(v & 0xFFFF); }
std::uint8_t B(std::uint32_t v) { return static_cast<std::uint8_t>(v & 0xFF); }
// The first argument goes into the low byte and the second into the high one, each cut to eight
// bits: Pack(2, 4) is 0x0402.
std::uint16_t Pack(std::uint32_t lo, std::uint32_t hi) {
  return static_cast<std::uint16_t>((lo & 0xFF) | ((hi & 0xFF) << 8));
}

// The bits are copied, not converted: 1.0 is 0x3F800000, which a record holds as 0x0000 followed
// by 0x3F80. BitsFloat is the way back.
std::uint32_t FloatBits(float f) {
  std::uint32_t u = 0;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
float BitsFloat(std::uint32_t u) {
  float f = 0;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// Words 3 to 16 of an object record, alike for device objects and built-in I/O objects.
void ReadObjectRecordTail(Objekt& o, const std::uint16_t* r) {
  // The index is held less one in the high byte, so a zero byte means index 1. The low byte of
  // this word belongs to the down address and is read by the caller.
  o.index = static_cast<std::uint8_t>((r[3] >> 8) + 1);
  // An up address has 24 bits here, the upper eight sharing word 5 with HighDeadBand: 0x012345 is
  // 0x2345 in word 4 and 0x01 in the low byte of word 5.
  o.SetobjectAddrUp(r[4] + (static_cast<std::uint32_t>(B(r[5])) << 16));
  o.HighDeadBand = static_cast<std::uint8_t>(r[5] >> 8);
  o.MidDeadBand = r[6];
  o.critMin = B(r[7]);
  o.critMax = static_cast<std::uint8_t>(r[7] >> 8);
  // Each float takes two words, the lower half first.
  o.LowMax = BitsFloat(r[8] | (static_cast<std::uint32_t>(r[9]) << 16));
  o.LowMin = BitsFloat(r[10] | (static_cast<std::uint32_t>(r[11]) << 16));
  o.HiMax = BitsFloat(r[12] | (static_cast<std::uint32_t>(r[13]) << 16));
  o.HiMin = BitsFloat(r[14] | (static_cast<std::uint32_t>(r[15]) << 16));
  o.SetforbiddenPorts(r[16]);
}

// The save counts the TCP/IP entries with this test and later writes them with it. Two different
// tests would make the computed size and the written words disagree.
bool IsTcpPort(const Port* p) {
  const std::uint8_t ct = p->connectionType();
  return ct == 3 || ct == 4 || ct == 5;
}

// In these software versions bit 7 of an object's first word is its noFlags mark. In others the
// reader takes the whole low byte as the type. Both ranges matter: 199 and 295 are in, 200 and 294
// are out.
bool NoFlagsVersion(std::uint16_t S) { return (S >= 165 && S <= 199) || S > 294; }

// The records carry no log flags: analog and counter objects get the ones the CSV reader
// gives them when its file has none, the others keep both off.
void DefaultLogFlags(Objekt& o) {
  const bool aicn = o.objectType() == otAI || o.objectType() == otCN;
  o.noCsvLog = aicn;
  o.noMainLog = aicn;
}

// From software version 1000 on, these forms are saved without the filter block, and with it go
// the built-in I/O objects and their device records.
bool FilterExcluded(TForm_SetupVer f) {
  return f == svVU6 || f == svVU6e || f == svQBMC || f == svQBM || f == svQB7 || f == svVUV || f == svHLG;
}

// "a.b.c.d" with four numbers 0..255 and nothing else; false otherwise.
bool ParseIPv4(const std::string& s, std::array<std::uint8_t, 4>& out) {
  // The result may be partly filled when false comes back, so callers must not use it then.
  std::size_t pos = 0;
  for (int i = 0; i < 4; ++i) {
    if (pos >= s.size() || s[pos] < '0' || s[pos] > '9') return false;
    unsigned v = 0;
    std::size_t digits = 0;
    // Reading stops after four digits, which keeps v at 9999 or less and still lets the test below
    // refuse a number of more than three digits. Leading zeros are read as decimal.
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && digits < 4) {
      v = v * 10 + static_cast<unsigned>(s[pos] - '0');
      ++pos;
      ++digits;
    }
    if (v > 255 || digits > 3) return false;
    out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v);
    if (i < 3) {
      if (pos >= s.size() || s[pos] != '.') return false;
      ++pos;
    }
  }
  // Anything left after the fourth number, even a blank, makes the text invalid.
  return pos == s.size();
}

// The first number sits in the high byte of the first word, matching the swapped arguments of Pack
// in BuildImage.
std::string IPText(std::uint16_t w1, std::uint16_t w2) {
  return std::to_string(w1 >> 8) + "." + std::to_string(w1 & 0xFF) + "." + std::to_string(w2 >> 8) + "." +
         std::to_string(w2 & 0xFF);
}

// One line for one text: a break inside would shift every later line of the part.
std::string OneLine(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c == '\r' || c == '\n') c = ' ';
  return r;
}

// The marker may stand anywhere in the line, not just at its start, so an ordinary comment can
// match too. That is why the searches start after the lines counted for the records.
bool ContainsNoCase(std::string_view line, std::string_view marker) {
  if (marker.size() > line.size()) return false;
  auto it = std::search(line.begin(), line.end(), marker.begin(), marker.end(), [](char a, char b) {
    // std::tolower is undefined for negative values, and a char above 127 may be negative: hence
    // the casts.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
  return it != line.end();
}

// The reader's view of the words: every access is checked against the end.
class TWordReader {
 public:
  TWordReader(const std::uint16_t* a, std::size_t n) : Fa(a), Fn(n) {}
  void Need(std::size_t pos, std::size_t count, const char* what) const {
    // The order of the tests keeps the subtraction from wrapping, and nothing is added that could
    // overflow. With 100 words, three from word 98 are refused because only two are left.
    if (pos > Fn || count > Fn - pos)
      throw Error(std::string("The image is cut short: ") + what + " needs words " + std::to_string(pos) + " to " +
                  std::to_string(pos + count - 1) + ", but the image has " + std::to_string(Fn) + " words");
  }
  // No test of its own: Need must have covered the index, or CheckImage in the case of the header
  // words.
  std::uint16_t operator[](std::size_t i) const { return Fa[i]; }
  std::size_t size() const { return Fn; }
  const std::uint16_t* data() const { return Fa; }

 private:
  const std::uint16_t* Fa;
  std::size_t Fn;
};

// Packed strings: a length byte and the bytes, low byte first, a last odd byte padded.
std::vector<std::uint8_t> PackStrings(const std::vector<std::string>& texts) {
  // An empty text still takes its length byte, so the n-th string stays with the n-th object. A
  // text over 255 bytes keeps its first 255. "AB" and "" give the bytes 02 41 42 00, stored as
  // words 0x4102 and 0x0042.
  std::vector<std::uint8_t> bytes;
  for (const std::string& t : texts) {
    const std::size_t n = std::min<std::size_t>(t.size(), 255);
    bytes.push_back(static_cast<std::uint8_t>(n));
    bytes.insert(bytes.end(), t.begin(), t.begin() + static_cast<std::ptrdiff_t>(n));
  }
  return bytes;
}

// Views into the bytes held beside them: a string each would be one more copy per text.
struct TPackedStrings {
  // Moving the struct hands over this buffer and the views stay valid. A copy's views would still
  // point into the bytes of its source.
  std::vector<char> bytes;
  std::vector<std::string_view> texts;
  std::string cut;  // what says the first string that ran past the block's end, if one did
};

// what: the block, for the message when a string runs past its end.
TPackedStrings UnpackStrings(const TWordReader& w, std::size_t start, std::size_t words, std::size_t count,
                             std::string_view what) {
  TPackedStrings out;
  out.bytes.resize(2 * words);
  for (std::size_t i = 0; i < words; ++i) {
    const std::uint16_t v = w[start + i];
    out.bytes[2 * i] = static_cast<char>(v & 0xFF);
    out.bytes[2 * i + 1] = static_cast<char>(v >> 8);
  }
  const std::string_view b(out.bytes.data(), out.bytes.size());
  // Every string takes at least its length byte, so the block's size also bounds the number of
  // strings.
  out.texts.reserve(std::min(count, b.size()));
  std::size_t k = 0;
  // Stops at count, so the padding byte after an odd number of bytes is not taken for an empty
  // string. A block that ends early gives fewer texts than count, and callers must go by the size
  // of texts.
  while (out.texts.size() < count && k < b.size()) {
    const std::size_t len = static_cast<std::uint8_t>(b[k++]);
    // A length of 10 with four bytes left gives a four-byte text and the message. Nothing remains
    // after that, so the loop ends and at most one string is reported.
    if (len > b.size() - k && out.cut.empty())
      out.cut = "String " + std::to_string(out.texts.size() + 1) + " of " + std::string(what) + " runs past its end (" +
                std::to_string(len) + " bytes, " + std::to_string(b.size() - k) + " left): it is read cut short";
    const std::size_t n = std::min(len, b.size() - k);
    out.texts.push_back(b.substr(k, n));
    k += n;
  }
  return out;
}

// Most lines are ASCII, the same in both: the converter is not opened for them.
std::string Decoded(const TEncoding& e, std::string_view bytes) {
  return IsAsciiText(bytes) ? std::string(bytes) : e.Decode(bytes);
}

// The blocks' positions from the header and the records' counts, without touching a
// document: the position of the compressed text part. Raises gw::Error naming the block
// that does not fit.
// Where the groups of lines the records' counts stand for start in the text part, in its
// order; end is the first line after them.
struct TTextBases {
  std::size_t builtin = 0, formulaTexts = 0, formulaComments = 0, objects = 0, qbm = 0, devices = 0, ports = 0,
              selections = 0, end = 0;
};

// refsAt: where the IEC 61850 reference block starts, 0 when the layout has none.
std::size_t TextPartPosition(const TWordReader& w, TTextBases* bases = nullptr, std::size_t* refsAt = nullptr) {
  // The software version chooses the layout, and the port count changes its byte with it: word 23
  // as 0x0402 means four ports and two TCP/IP entries above version 1022, but two ports and no
  // entries up to it.
  const bool newLayout = w[9] > 1022;
  // Bit 11 announces the filter block and bits 12 to 15 give its units, so 0x4800 is a block with
  // four units. Without bit 11 the unit count is not looked at.
  const bool filterBlock = (w[21] >> 11) & 1;
  const std::size_t U = filterBlock ? static_cast<std::size_t>(w[21] >> 12) : 0;
  const std::size_t P = newLayout ? static_cast<std::size_t>(w[23] >> 8) : B(w[23]);
  const std::size_t T = newLayout ? B(w[23]) : 0;
  std::size_t pos = TBINFormat::kHeaderWords;
  if (filterBlock) {
    w.Need(pos, TBINFormat::kZRKFilterWords + TBINFormat::kUnitFilterWords * U, "the filter block");
    pos += TBINFormat::kZRKFilterWords + TBINFormat::kUnitFilterWords * U;
  }
  if (w[22] & 1) {
    w.Need(pos, TBINFormat::kModemWords, "the modem block");
    pos += TBINFormat::kModemWords;
  }
  w.Need(pos, TBINFormat::kPortWords * P, "the port records");
  pos += TBINFormat::kPortWords * P;
  // Besides the real devices there is one record for each filter unit, one for the eleven other
  // built-in objects and, last of all, one for the formulas.
  const std::size_t E = filterBlock ? U + 1 : 0;
  const std::size_t devRecords = B(w[24]);
  // Tested before the subtraction below, which would wrap to a huge device count.
  if (devRecords < E + 1)
    throw Error("The image names " + std::to_string(devRecords) + " device records in word 24, fewer than the " +
                std::to_string(E + 1) + " its own blocks need");
  w.Need(pos, TBINFormat::kDeviceWords * devRecords, "the device records");
  const std::size_t D = devRecords - E - 1;
  std::vector<std::size_t> objCounts;
  // Word 0 of a device record is its number of objects. The last record has the number of formulas
  // there instead.
  for (std::size_t i = 0; i < D; ++i) objCounts.push_back(w[pos + TBINFormat::kDeviceWords * i]);
  const std::size_t R = w[pos + TBINFormat::kDeviceWords * (devRecords - 1)];
  pos += TBINFormat::kDeviceWords * devRecords;
  for (std::size_t c : objCounts) {
    w.Need(pos, TBINFormat::kObjectWords * c, "the object records");
    pos += TBINFormat::kObjectWords * c;
  }
  if ((w[22] >> 2) & 1) {
    w.Need(pos, TBINFormat::kQBMBlockWords, "the QBM I/O block");
    pos += TBINFormat::kQBMBlockWords;
  }
  if (filterBlock) {
    // Twenty objects for each unit and eleven more: 91 for four units.
    w.Need(pos, TBINFormat::kObjectWords * (20 * U + 11), "the built-in I/O objects");
    pos += TBINFormat::kObjectWords * (20 * U + 11);
  }
  w.Need(pos, TBINFormat::kObjectWords * R, "the formula records");
  pos += TBINFormat::kObjectWords * R;
  w.Need(pos, TBINFormat::kMemberWords * w[26], "the formula member records");
  pos += TBINFormat::kMemberWords * w[26];
  if (newLayout) {
    w.Need(pos, TBINFormat::kTCPIPWords * T, "the TCP/IP entries");
    pos += TBINFormat::kTCPIPWords * T;
    w.Need(pos, 1, "the IEC 61850 reference block");
    // The block's first word counts the words after it, and may be read because the line before
    // made sure it exists.
    w.Need(pos + 1, w[pos], "the IEC 61850 reference block");
    if (refsAt) *refsAt = pos;
    pos += 1 + w[pos];
    // The device selection block is optional. A bzip2 signature at this place means that the text
    // part follows at once, as in the images BuildImage writes. The last word is left out of the
    // search because it is the checksum.
    if (!IsBzip2Signature(w.data(), w.size() - 1, pos)) {
      w.Need(pos, 1, "the IEC 61850 device selection block");
      w.Need(pos + 1, w[pos], "the IEC 61850 device selection block");
      pos += 1 + w[pos];
    }
  }
  if (pos >= w.size())
    throw Error("The image is cut short: it ends at word " + std::to_string(w.size()) +
                " before its compressed text part, which starts at word " + std::to_string(pos));
  if (bases) {
    // With four units, two formulas, ten objects, three devices, two ports and no QBM block, the
    // groups start at 0, 91, 93, 95, 105, 105, 108 and 110, and in the new layout the end is 113.
    std::size_t O = 0;
    for (std::size_t c : objCounts) O += c;
    TTextBases& b = *bases;
    b.builtin = 0;
    b.formulaTexts = filterBlock ? 20 * U + 11 : 0;
    b.formulaComments = b.formulaTexts + R;
    b.objects = b.formulaComments + R;
    b.qbm = b.objects + O;
    b.devices = b.qbm + ((w[22] >> 2) & 1 ? 11 : 0);
    b.ports = b.devices + D;
    b.selections = b.ports + P;
    b.end = b.selections + (newLayout ? D : 0);
  }
  return pos;
}

// The header words into the general settings. The quick read takes the GPS port for the
// two forms whose devices report it there only.
void ReadHeader(const TWordReader& w, TGeneralConf& G, TForm_SetupVer form, bool quick) {
  // Copies the header only and leaves the counts as the image has them: nrDevices includes the
  // extra device records, and nrObjects includes the formulas until ArrayToObjectsBinOnly takes
  // them off. CheckImage must have passed, since no index is tested here.
  G.SizeInWords = w[0];
  for (int i = 0; i < 3; ++i) G.analogGroups[static_cast<std::size_t>(i)] = w[2 + static_cast<std::size_t>(i)];
  // A save for svQB5 leaves words 5 and 6 at zero, so the address in the settings is kept.
  if (form != svQB5) G.SetGWIpAddress(IPText(w[5], w[6]));
  G.SetsetupVer(w[7]);
  G.SetsetupVerOrig(G.setupVer());
  G.QB5setupVerMax = B(w[8]);
  G.QB5setupVerMin = w[8] >> 8;
  G.SetsoftWver(w[9]);
  const bool newLayout = w[9] > 1022;
  G.upProtcolMask = w[10];
  G.downProtocolMask = w[11];
  G.TcpIPConfigured = w[13] != 0;
  // Words 12-15 are written only for a configured address: zeros would replace the
  // configuration's own values.
  if (G.TcpIPConfigured) {
    G.IpAddress = IPText(w[12], w[13]);
    G.XPortPort = w[14];
    // The word holds the number of host bits: a mask of 24 bits is stored as 8.
    G.netMaskBitCount = static_cast<std::uint8_t>(32 - B(w[15]));
  }
  G.digitalInputHistoryDepth = w[16];
  G.analogInputHistoryDepth = w[17];
  G.counterHistoryDepth = w[18];
  G.disableGwXmlGeneration = (w[22] >> 1) & 1;
  G.DiDoDevicefilterCount = static_cast<std::uint8_t>(w[21] >> 12);
  G.nrPorts = static_cast<std::uint8_t>(newLayout ? w[23] >> 8 : B(w[23]));
  G.nrTCPIP = static_cast<std::uint8_t>(newLayout ? B(w[23]) : 0);
  G.nrDevices = B(w[24]);
  G.nrObjects = w[25];
  G.formulaMemberCount = w[26];
  G.SetPortMirrorGr1Mask(w[27]);
  G.SetPortMirrorGr2Mask(w[28]);
  G.SetPortMirrorGr3Mask(w[1]);
  G.DevInitTimeout = w[29];
  G.useDaylightSavings = (w[30] >> 8) & 1;
  // Compares positions in the enumeration, so a form inserted between svVU6 and svHLG is included
  // in this test.
  if (form >= svVU6 && form <= svHLG) {
    if (!quick || form == svVU6 || form == svVU6e) G.SetGPSPortRaw(static_cast<std::uint8_t>((w[30] >> 10) & 3));
    G.GPSEnabled = (w[30] >> 9) & 1;
  }
  // The low byte is signed. With word 30 as 0x01FF the correction is -1, and bit 8 switches
  // daylight saving on.
  G.timeZoneCorrection = static_cast<std::int8_t>(B(w[30]));
  G.firstErrorCode = w[31];
}

// A save-log line appended to the log's buffer; its end is noted when the line is done.
class TLogLine {
 public:
  TLogLine(std::string& s, std::vector<std::size_t>& ends) : Fs(s), Fends(ends) {}
  // A chain of calls on a temporary ends here, at the end of its statement, so one statement makes
  // exactly one line of the log.
  ~TLogLine() {
    Flush();
    Fends.push_back(Fs.size());
  }
  TLogLine(const TLogLine&) = delete;
  TLogLine& operator=(const TLogLine&) = delete;
  // The pieces of a line gather here and go into the log in one append: a line per record
  // of a large configuration is many thousands of them.
  TLogLine& n(std::int64_t v) {
    // A 64-bit number needs at most 20 characters with its sign, so after this test to_chars
    // cannot run out of room.
    if (sizeof Fb - Fused < 24) Flush();
    Fused = static_cast<std::size_t>(std::to_chars(Fb + Fused, Fb + sizeof Fb, v).ptr - Fb);
    return *this;
  }
  TLogLine& t(std::string_view v) {
    // What has gathered is flushed before a long piece is appended directly; otherwise the piece
    // would land ahead of the text before it.
    if (v.size() > sizeof Fb - Fused) {
      Flush();
      if (v.size() > sizeof Fb) {
        Fs.append(v);
        return *this;
      }
    }
    std::memcpy(Fb + Fused, v.data(), v.size());
    Fused += v.size();
    return *this;
  }

 private:
  void Flush() {
    Fs.append(Fb, Fused);
    Fused = 0;
  }
  std::string& Fs;
  std::vector<std::size_t>& Fends;
  char Fb[128];
  std::size_t Fused = 0;
};

const std::string_view kCRC = "CRC check failed on read configuration. Try reading again";
const std::string_view kUnpack =
    "Comments and Formulas were corrupted, unpacking failed. Try loading backup configuration file into Setup "
    "software and ReWrite it to GW device";


// The text part unpacked on a second thread while the records are read. The thread reads
// only the image's words and writes only its own lines; it is joined before anything
// reads them, on every way out.
struct TUnpackedText {
  bool ok = false;  // whether the whole part came out; lines takes what did
  // Apart, so that a move leaves the lines' bytes where they are; a string per line
  // would be ten thousand more for a large configuration.
  std::unique_ptr<std::string> text = std::make_unique<std::string>();
  std::vector<std::string_view> lines;
};

TUnpackedText UnpackedTextPart(const std::uint16_t* a, std::size_t n, std::size_t at) {
  TUnpackedText r;
  // A failed unpacking still has its output split into lines, so the records get the texts that
  // came out before the damage.
  r.ok = UnpackTextPartBytes(a, n, at, *r.text);
  r.lines = SplitTextLineViews(*r.text);
  return r;
}

}  // namespace

TBINFormat::TBINFormat() {
  FfileFormat = gw_fileBIN;
  Ftypename = "bin";
}

TGWSetupData* TBINFormat::Doc() const { return FZXTData; }

// Adds all words but the last to 0x0F0F, modulo 65536: the words 1, 2 and any third give 0x0F12.
// The last word is where the sum is kept, so every other word, the length in word 0 included, has
// to be final before this runs.
std::uint16_t TBINFormat::Checksum(const std::uint16_t* words, std::size_t count) {
  std::uint16_t acc = 0x0F0F;
  if (!words || count < 2) return acc;
  for (std::size_t i = 0; i + 1 < count; ++i) acc = static_cast<std::uint16_t>(acc + words[i]);
  return acc;
}

// Keeps the message and passes it to the handler, whose answer is returned, or 0 without one.
// Warnings come this way too, so a filled FLastError does not mean that the load or save failed.
std::int32_t TBINFormat::ReportError(const std::string& mes, const std::string& title) {
  FLastError = mes;
  std::int32_t ret = 0;
  if (FOnError) FOnError(mes, title, ret);
  return ret;
}

// ---- Filters ----

namespace {

FilterDI DIFrom(const std::uint16_t* w) { return {w[0], w[1], w[2], w[3], w[4], w[5]}; }
void DITo(const FilterDI& f, std::uint16_t* w) {
  w[0] = f.word0;
  w[1] = f.intolerantPhase;
  w[2] = f.filterBasePeriod;
  w[3] = f.word3;
  w[4] = f.counterImpulseCount;
  // The reserved word stays what the buffer holds.
}

}  // namespace

// Moves the filter words of the image into the built-in objects. A unit's record has two words of
// its own, six for each of 16 inputs (2 to 97) and one for each of four outputs (98 to 101).
void TBINFormat::FiltersToObjects(std::size_t units) {
  TGWSetupData& doc = *Doc();
  // The buffer holds four units, though the header's four bits can name up to 15.
  for (std::int32_t u = 0; u < static_cast<std::int32_t>(std::min<std::size_t>(units, 4)); ++u) {
    const auto& rec = DIDOfilters[static_cast<std::size_t>(u)];
    for (std::int32_t j = 0; j < 16; ++j)
      if (ObjektZRK* o = doc.GetDIDOobj(u, j)) o->SetfDIbr(DIFrom(&rec[2 + 6 * static_cast<std::size_t>(j)]));
    for (std::int32_t j = 0; j < 4; ++j)
      if (ObjektZRK* o = doc.GetDIDOobj(u, 16 + j)) o->SetfDObr(FilterDO{rec[98 + static_cast<std::size_t>(j)]});
  }
  // The other record has two inputs at words 0 and 6, an output at word 12 and six pairs of analog
  // filter words from 14 to 25. Word 13 is not used by either direction.
  if (ObjektZRK* o = doc.GetZRKDIDOAIobj(0)) o->SetfDIbr(DIFrom(&ZRKDIDOAIfilters[0]));
  if (ObjektZRK* o = doc.GetZRKDIDOAIobj(1)) o->SetfDIbr(DIFrom(&ZRKDIDOAIfilters[6]));
  if (ObjektZRK* o = doc.GetZRKDIDOAIobj(2)) o->SetfDObr(FilterDO{ZRKDIDOAIfilters[12]});
  for (std::int32_t i = 0; i < 6; ++i)
    if (ObjektZRK* o = doc.GetZRKDIDOAIobj(3 + i))
      o->SetfAIbr(FilterAI{ZRKDIDOAIfilters[14 + 2 * static_cast<std::size_t>(i)],
                           ZRKDIDOAIfilters[15 + 2 * static_cast<std::size_t>(i)]});
}

// The way back, run by a save before the buffers are copied into the image. All four units are
// brought up to date whatever the image's unit count, and an object that is absent leaves its
// words as they were.
void TBINFormat::ObjectsToFilters() {
  TGWSetupData& doc = *Doc();
  for (std::int32_t u = 0; u < 4; ++u) {
    auto& rec = DIDOfilters[static_cast<std::size_t>(u)];
    for (std::int32_t j = 0; j < 16; ++j)
      if (ObjektZRK* o = doc.GetDIDOobj(u, j)) DITo(o->fDIbr(), &rec[2 + 6 * static_cast<std::size_t>(j)]);
    for (std::int32_t j = 0; j < 4; ++j)
      if (ObjektZRK* o = doc.GetDIDOobj(u, 16 + j)) rec[98 + static_cast<std::size_t>(j)] = o->fDObr().pulseLength;
  }
  if (ObjektZRK* o = doc.GetZRKDIDOAIobj(0)) DITo(o->fDIbr(), &ZRKDIDOAIfilters[0]);
  if (ObjektZRK* o = doc.GetZRKDIDOAIobj(1)) DITo(o->fDIbr(), &ZRKDIDOAIfilters[6]);
  if (ObjektZRK* o = doc.GetZRKDIDOAIobj(2)) ZRKDIDOAIfilters[12] = o->fDObr().pulseLength;
  for (std::int32_t i = 0; i < 6; ++i)
    if (ObjektZRK* o = doc.GetZRKDIDOAIobj(3 + i)) {
      const FilterAI f = o->fAIbr();
      ZRKDIDOAIfilters[14 + 2 * static_cast<std::size_t>(i)] = f.averagePeriod;
      ZRKDIDOAIfilters[15 + 2 * static_cast<std::size_t>(i)] = f.word1;
    }
}

// ---- Reading ----

namespace {

// A port record has no status address: the image holds it as the up address of the port's
// object in the port-status device, the object that forbids its own port. The after-load
// fixes build that device again from the ports' status addresses.
void StatusAddressesFromPortStatusDevice(TGWSetupData& doc) {
  // With several such devices in the list the last one is taken.
  const Device* dev = nullptr;
  for (const Device* d : *doc.DeviceList)
    if (d->isPortStatusDev()) dev = d;
  if (!dev) return;
  bool first = true;
  for (const Objekt* o : dev->ObjectList()) {
    if (std::exchange(first, false)) continue;  // the device's own status object
    if (o->objectAddrUp() == 0) continue;
    Port* own = nullptr;
    std::int32_t forbidden = 0;
    // An object that forbids no port or more than one does not tell which port it belongs to and
    // is passed over.
    for (Port* p : *doc.PortList)
      if (o->isPortForbidden(p->id())) {
        ++forbidden;
        own = p;
      }
    // Only ports of protocol 0 or 2 take an address, and one that already has a status address
    // keeps it, so the first matching object wins.
    if (forbidden != 1 || (own->Protocol != 0 && own->Protocol != 2) || own->statusAddr != 0) continue;
    own->statusAddr = static_cast<std::int32_t>(o->objectAddrUp());
  }
}

}  // namespace

// Wraps the record reader in the before and after hooks and turns a gw::Error from a bad layout
// into a report and false. The XML part is handed on only after the records are in and only if
// they loaded without loss. The document may already be partly filled when false comes back;
// LoadImage checks everything beforehand for that reason.
bool TBINFormat::ArrayToObjects(const std::uint16_t* arrayP, std::size_t length) {
  FLastError.clear();
  DoBeforeLoad();
  FprogressReport.start();
  bool ok = false;
  saveType().SetCode("");
  if (Doc()) {
    try {
      ok = ArrayToObjectsBinOnly(arrayP, length);
    } catch (const Error& e) {
      ReportError(e.what(), "Damaged image");
      ok = false;
    }
    if (ok) StatusAddressesFromPortStatusDevice(*Doc());
    if (ok && !FXMLLines.empty() && FXML.load) {
      std::string text;
      // The lines were split without their breaks, so the XML is joined again before it is parsed.
      for (const std::string& l : FXMLLines) text += l + "\r\n";
      try {
        ok = FXML.load(text);
      } catch (const std::exception& e) {
        ReportError(std::string("The image's XML part cannot be read: ") + e.what(), "Damaged image");
        ok = false;
      }
    }
    if (ok && Doc()->product()->bsetupGroup_newLinuxConf()) Doc()->toLinuxConf();
  }
  if (ok) FprogressReport.done();
  DoFinishLoad();
  return ok;
}

// The rows of the pseudo ports and devices a save writes: a configuration at its limits
// reads back whole, the after-load fixes take them out again.
std::int32_t PseudoPortRows(const TGWSetupData& doc) {
  // Each condition adds one row, so the result lies between 0 and 3.
  const TForm_SetupVer k = doc.gwVersion2();
  const bool modem = k == svQBMC || k == svQBM || k == svVUV || k == svHLG;
  return (modem ? 1 : 0) + (doc.product()->IsNewQBMioType() ? 1 : 0) + (doc.product()->hasSLCio() ? 1 : 0);
}

bool TBINFormat::ArrayToObjectsBinOnly(const std::uint16_t* a, std::size_t n) {
  TGWSetupData& doc = *Doc();
  // The records' counts go in once, after the last record.
  TGWBulkLoad bulk(doc);
  // Raises the port and device limits for the load and puts them back on every way out, a thrown
  // error included. Being declared after bulk, it is destroyed first, so the limits are back
  // before the bulk load closes.
  struct TLoadRoom {
    TGWSetupData& d;
    explicit TLoadRoom(TGWSetupData& doc) : d(doc) { d.SetLoadRoom(PseudoPortRows(doc), PseudoPortRows(doc) + 1); }
    ~TLoadRoom() { d.SetLoadRoom(0, 0); }
    TLoadRoom(const TLoadRoom&) = delete;
    TLoadRoom& operator=(const TLoadRoom&) = delete;
  } room(doc);
  TGeneralConf& G = *doc.GeneralConf;
  FXMLLines.clear();
  const TWordReader w(a, n);
  // The mark is good for one read. Left standing, it would make the next image take the lines of
  // this one.
  const bool textChecked = std::exchange(FTextChecked, false);
  if (!CheckImage(a, n)) return false;
  FLastError.clear();
  // Every block is inside the image before the first record is taken. The text part is
  // unpacked first, so that each record takes its texts while it is at hand.
  TTextBases lines;
  std::size_t refsAt = 0;
  const std::size_t textAt = TextPartPosition(w, &lines, &refsAt);
  // The lines, in the text checked before or the one unpacked here.
  std::vector<std::string> checked;
  std::unique_ptr<std::string> text;
  // The lines are views into checked or into text, so both have to stay untouched for the rest of
  // the function.
  std::vector<std::string_view> raw;
  // The records are kept, but texts after the damage are gone: the load is no success.
  bool unpacked = true;
  // The ports', devices' and objects' records are read while the text part unpacks; their
  // texts go in once it is there, before anything else of the load reads them.
  std::future<TUnpackedText> unpacking;
  bool textsIn = textChecked;
  if (textChecked) {
    checked = std::move(FCheckedText);
    FCheckedText.clear();
    raw.assign(checked.begin(), checked.end());
  } else {
    try {
      // The thread works on the caller's words, which have to stay in place until the join. If an
      // exception leaves the function early, the destructor of the future waits for the thread.
      unpacking = std::async(std::launch::async, [a, n, textAt] { return UnpackedTextPart(a, n, textAt); });
    } catch (const std::system_error&) {
      // No thread to be had: the part is unpacked here at the wait.
    }
  }
  // Reported before whatever the records report, as when the part is unpacked first.
  const auto awaitTexts = [&] {
    // Does its work once: the first call joins the thread, and later calls, or a text checked
    // beforehand, return at once.
    if (std::exchange(textsIn, true)) return;
    TUnpackedText u = unpacking.valid() ? unpacking.get() : UnpackedTextPart(a, n, textAt);
    text = std::move(u.text);
    raw = std::move(u.lines);
    unpacked = u.ok;
    if (!unpacked) ReportError(std::string(kUnpack), "UnPack Error");
    // A whole stream of fewer lines than the records' texts take: those past its end are empty.
    if (unpacked && raw.size() < lines.selections)
      ReportError("The text part holds " + std::to_string(raw.size()) + " lines, fewer than the " +
                      std::to_string(lines.selections) + " the records' comments and formulas take: those from line " +
                      std::to_string(raw.size() + 1) + " on are left empty",
                  "Damaged image");
  };
  const TEncoding ansi = TEncoding::ANSI();
  // Line i, when the part has it, handed to set as the program's text.
  auto take = [&](std::size_t i, auto&& set) {
    if (i >= raw.size()) return false;
    if (IsAsciiText(raw[i])) set(raw[i]);
    else set(ansi.Decode(raw[i]));
    return true;
  };
  const TForm_SetupVer form = doc.product()->baseForm();
  ReadHeader(w, G, form, false);
  // Kept in the object and not only here, because a later step of this load passes over the QBM
  // block by it.
  qbmIObin = (w[22] >> 2) & 1;
  const std::uint16_t S = w[9];
  const bool newLayout = S > 1022;
  const bool filterBlock = (w[21] >> 11) & 1;
  const bool modemBlock = w[22] & 1;
  const std::size_t U = filterBlock ? G.DiDoDevicefilterCount : 0;
  const std::size_t P = G.nrPorts, T = G.nrTCPIP;

  std::size_t pos = kHeaderWords;
  std::vector<Port*> ports;
  std::vector<Device*> devices;
  std::vector<Objekt*> objects;
  objects.reserve(G.nrObjects);
  std::vector<std::size_t> objCounts;
  std::size_t D = 0, R = 0;
  std::int32_t firstFormula = 0;
  try {
    if (filterBlock) {
      w.Need(pos, kZRKFilterWords + kUnitFilterWords * U, "the filter block");
      std::copy_n(a + pos, kZRKFilterWords, ZRKDIDOAIfilters.begin());
      pos += kZRKFilterWords;
      for (std::size_t u = 0; u < U; ++u) {
        // Units past the fourth have no buffer, but their words still have to be stepped over to
        // reach the next block.
        if (u < 4) std::copy_n(a + pos, kUnitFilterWords, DIDOfilters[u].begin());
        pos += kUnitFilterWords;
      }
      // Only filters the image holds: without the block the objects keep their own
      // rather than zeros or another image's.
      FiltersToObjects(U);
    }
    if (modemBlock) {
      w.Need(pos, kModemWords, "the modem block");
      std::copy_n(a + pos, kModemWords, doc.ModemStp.Data.begin());
      pos += kModemWords;
    }
    // Ports.
    w.Need(pos, kPortWords * P, "the port records");
    for (std::size_t i = 0; i < P; ++i, pos += kPortWords) {
      Port* p = doc.AddPortsPS(nullptr, doc.PortCount(), 1);
      // A port that could not be added stays in the list as null, so that text lines and TCP/IP
      // entries, which name ports by position, still meet the right one.
      ports.push_back(p);
      if (!p) continue;
      const std::uint16_t* r = a + pos;
      p->baudRate = B(r[0]);
      p->Parity = B(r[1]);
      p->stopBits = static_cast<std::uint8_t>(r[1] >> 8);
      p->SetconnectionType(B(r[2]));
      p->portLinkaddress = r[3];
      p->IECportASDUaddress = r[4];
      p->pollDelay = TUINT32ms(r[5]);
      p->IECobjAddrLength = B(r[6]);
      p->ASDUaddrLen = B(r[7]);
      p->Protocol = B(r[8]);
      p->allowRouting = B(r[10]);
      p->supressEcho = static_cast<std::uint8_t>(r[10] >> 8);
      // svQB5 has two whole bytes here, the others single bits, so the two values above are set
      // again. As bits, 0x2B means routing on, echo suppression on, event reset on and an up-time
      // choice of 1.
      if (form != svQB5) {
        p->allowRouting = r[10] & 1;
        p->supressEcho = (r[10] >> 1) & 1;
        p->resetEventHours = (r[10] >> 3) & 1;
        p->SetSubTypeUpTimeChoice(static_cast<TGWSubTypeUpTimeChoice>((r[10] >> 5) & 7));
      }
      p->dataBits = B(r[11]);
      p->SetupProtocolSubversionBin(r[12]);
      p->queryTimeout = TUINT32ms(r[13]);
      // The timeout count and the disable time in seconds share a word, so neither can exceed 255.
      p->timeoutCount = B(r[14]);
      p->disableTimeout = TUINT32s(r[14] >> 8);
    }
    // Devices.
    const std::size_t E = filterBlock ? U + 1 : 0;
    const std::size_t devRecords = G.nrDevices;
    if (devRecords < E + 1)
      throw Error("The image names " + std::to_string(devRecords) + " device records in word 24, fewer than the " +
                  std::to_string(E + 1) + " its own blocks need");
    D = devRecords - E - 1;
    w.Need(pos, kDeviceWords * devRecords, "the device records");
    for (std::size_t i = 0; i < D; ++i, pos += kDeviceWords) {
      const std::uint16_t* r = a + pos;
      objCounts.push_back(r[0]);
      // Without the status object a new device gets: the records bring all its objects.
      Device* d = doc.AddDeviceWithoutObjectsPS();
      devices.push_back(d);
      if (!d) continue;
      // The document hears of a removal, as when that object was made and removed.
      doc.RecordsChanged(true);
      d->binObjectCount = r[0];
      // The low byte is the link address and each bit above it a switch. BuildImage sets bit 11
      // only for svQB5 and bit 12 only for other forms, so for its images one of the last two is
      // always zero.
      d->Setbyte_loDevLINKaddr(B(r[1]));
      d->SetInUseBin((r[1] >> 8) & 1);
      d->SetminTimeSyncBin((r[1] >> 9) & 1);
      d->SettimeSyncForwardBin((r[1] >> 10) & 1);
      d->resetEventHours = (r[1] >> 11) & 1;
      d->TakeOver = (r[1] >> 12) & 1;
      d->SetloDevASDUaddr(r[2]);
      d->ASDUaddrLen = B(r[3]);
      d->loDevObjAddrLen = B(r[4]);
      d->SetPortNr(r[5]);
      d->SetProtocolSubVersionBin(r[6]);
      // The 24 bits lie across two words: 0x123456 is held as 0x5600 in word 8 and 0x1234 in word
      // 9.
      d->SignalBlocking = static_cast<std::uint32_t>(r[8] >> 8) + (static_cast<std::uint32_t>(r[9]) << 8);
      // The record has flags but no interval, so a value is derived from them: 30 when forwarding
      // is on, otherwise 60 when the minute synchronisation is on. With neither, the device keeps
      // its own.
      if (d->timeSyncForward()) d->SetTimeSyncInterval(30);
      else if (d->minTimeSync()) d->SetTimeSyncInterval(60);
    }
    for (std::size_t u = 0; u < U; ++u, pos += kDeviceWords) {
      // Word 2 of a unit's device record only matters as zero or not zero. Each state is entered
      // twice, the second time inverted four places on.
      const bool on = a[pos + 2] != 0;
      if (u < 4) {
        doc.LEDPanelIndicatorStates[u] = on;
        doc.LEDPanelIndicatorStates[u + 4] = !on;
      }
    }
    if (filterBlock) pos += kDeviceWords;
    // After the record of the eleven other built-in objects comes the formulas' record, whose
    // first word is their number.
    R = a[pos];
    pos += kDeviceWords;
    // The header counts formulas among the objects, and they are taken off here to leave the
    // objects alone.
    G.nrObjects = static_cast<std::uint16_t>(G.nrObjects - R);
    // Device objects.
    for (std::size_t i = 0; i < D; ++i) {
      Device* d = devices[i];
      w.Need(pos, kObjectWords * objCounts[i], "the object records");
      // Depends on the ports and on the device's port number and subversion, so it can be asked
      // only now that those records are read. In this case word 2 of an object holds a function
      // and an information code, not an address.
      const bool fnCase =
          d && d->OwnerPortQuiet() && d->OwnerPortQuiet()->Protocol == 1 && d->ProtocolSubVersionNr() == 3;
      // All of the device's objects in one insertion: one port look-up and one count update
      // for the device rather than one per object.
      const std::int32_t first = d ? d->objectCount() : 0;
      if (d && objCounts[i] > 0) doc.AddObjectsPS(d, nullptr, first, static_cast<std::int32_t>(objCounts[i]));
      for (std::size_t j = 0; j < objCounts[i]; ++j, pos += kObjectWords) {
        const std::int32_t at = first + static_cast<std::int32_t>(j);
        // A missing device or object still moves pos and adds a null entry. Skipping either would
        // give all later objects the wrong record, comment and reference.
        Objekt* o = d && at < d->objectCount() ? d->ObjectList().Items(at) : nullptr;
        objects.push_back(o);
        if (!o) continue;
        const std::uint16_t* r = a + pos;
        std::uint8_t type = B(r[0]);
        // Where the version has the mark, 0x83 is type 3 with noFlags set; elsewhere the same byte
        // is read whole as the type.
        if (NoFlagsVersion(S)) {
          type = r[0] & 0x7F;
          o->noFlags = (r[0] >> 7) & 1;
        }
        o->SetobjectType(type);
        DefaultLogFlags(*o);
        o->invertResult = (r[0] >> 8) & 1;
        o->callingforbidden = (r[0] >> 9) & 1;
        o->analogGroup = (r[0] >> 10) & 3;
        o->SetobjectSubTypeUp(B(r[1]));
        o->objectSubTypeDown = static_cast<std::uint8_t>(r[1] >> 8);
        if (fnCase) {
          o->fnCode = B(r[2]);
          o->infoCode = static_cast<std::uint8_t>(r[2] >> 8);
          // The type becomes the upper part of the address: type 3 with word 2 as 0x0102 gives
          // code 2, information code 1 and the down address 0x030102.
          o->SetobjectAddrDown((static_cast<std::uint32_t>(type) << 16) + r[2]);
        } else {
          o->fnCode = 0;
          o->infoCode = 0;
          o->SetobjectAddrDown(r[2] + (static_cast<std::uint32_t>(B(r[3])) << 16));
        }
        ReadObjectRecordTail(*o, r);
        o->channelNr = r[17];
        // Bit 15 of the first word, where a save puts this mark, is not taken over; every loaded
        // object starts with it off.
        o->SetusedInFormulas(false);
      }
    }
    // Made while the text part unpacks, which takes longer than the records before: their
    // records and texts go in below.
    firstFormula = doc.FormulaCount();
    if (R > 0) doc.AddFormulasPS(nullptr, firstFormula, static_cast<std::int32_t>(R));
  } catch (...) {
    // Joins before the error goes on, so a damaged text part is reported first and the records'
    // own error stays as the last one.
    awaitTexts();
    throw;
  }
  awaitTexts();
  for (std::size_t i = 0; i < ports.size(); ++i)
    if (Port* p = ports[i]; p && !take(lines.ports + i, [&](std::string_view t) { p->SetComment(std::string(t)); }))
      p->SetComment("");
  {
    // A device and its objects at a time, while they are in the cache: the objects are
    // too many to stay there from one pass over all of them to the next.
    TPackedStrings refs;
    // One reference for each object in the order of the records, so the number of objects read is
    // the number of strings to expect.
    if (refsAt > 0) refs = UnpackStrings(w, refsAt + 1, a[refsAt], objects.size(), "the IEC 61850 reference block");
    if (!refs.cut.empty()) ReportError(refs.cut, "Damaged image");
    std::size_t k = 0;
    for (std::size_t i = 0; i < devices.size(); ++i) {
      // A device's new name marks its objects, already waiting to be counted, once more.
      Device* d = devices[i];
      if (d && !take(lines.devices + i, [&](std::string_view t) { d->SetComment(std::string(t)); }))
        d->SetComment("");
      // k runs on through all devices and selects the object, its comment line and its reference
      // together; a null object must therefore still count.
      for (const std::size_t end = k + objCounts[i]; k < end; ++k) {
        Objekt* o = objects[k];
        if (!o) continue;
        if (!take(lines.objects + k, [&](std::string_view t) { o->SetComment(t); })) o->SetComment("");
        if (k < refs.texts.size()) {
          const std::string_view r = refs.texts[k];
          if (IsAsciiText(r)) o->SetS61850(r);
          else o->SetS61850(ansi.Decode(r));
        }
      }
    }
  }
  // From the image's references, as the save that wrote them gave the records theirs.
  doc.setObject61850DownAdresses();
  if (qbmIObin) {
    // The block is stepped over without being read; the QBM objects come from their CSV section in
    // the text part.
    w.Need(pos, kQBMBlockWords, "the QBM I/O block");
    pos += kQBMBlockWords;
  }
  // Built-in I/O objects.
  std::vector<Objekt*> builtin;
  if (filterBlock) {
    const std::size_t count = 20 * U + 11;
    w.Need(pos, kObjectWords * count, "the built-in I/O objects");
    for (std::size_t k = 0; k < count; ++k, pos += kObjectWords) {
      const bool zrk = k >= 20 * U;
      // With four units, k = 45 is object 5 of unit 2 and k = 85 is number 5 of the eleven. For
      // unit objects i has wrapped around and must not be used.
      const std::size_t u = k / 20, j = k % 20, i = k - 20 * U;
      Objekt* o = nullptr;
      if (zrk) o = doc.GetZRKDIDOAIobj(static_cast<std::int32_t>(i));
      else if (u < 4) o = doc.GetDIDOobj(static_cast<std::int32_t>(u), static_cast<std::int32_t>(j));
      builtin.push_back(o);
      if (!o) continue;
      const std::uint16_t* r = a + pos;
      o->SetobjectType(r[0] & 0x7F);
      DefaultLogFlags(*o);
      o->invertResult = (r[0] >> 8) & 1;
      o->callingforbidden = (r[0] >> 9) & 1;
      o->SetobjectSubTypeUp(B(r[1]));
      o->objectSubTypeDown = static_cast<std::uint8_t>(r[1] >> 8);
      std::uint32_t down = r[2] + (static_cast<std::uint32_t>(B(r[3])) << 16);
      // This form has a fixed channel numbering that replaces the stored address: inputs 0 to 15
      // become 1 to 16 and outputs 16 to 19 become 1 to 4. Of the other eleven, the first two
      // become 1 and 2, the third 1 and the next six 1 to 6.
      if (form == svZRK_A) {
        if (!zrk) down = static_cast<std::uint32_t>(j % 16 + 1);
        else if (i < 2) down = static_cast<std::uint32_t>(i + 1);
        else if (i == 2) down = 1;
        else if (i <= 8) down = static_cast<std::uint32_t>(i - 2);
        // The last two keep what the record holds: the fixed numbering (1, 2) would
        // replace the analog outputs' own channels (4, 5 in a new configuration).
      }
      o->SetobjectAddrDown(down);
      ReadObjectRecordTail(*o, r);
      // The answer is ignored on purpose of the order here: a built-in object without a line keeps
      // the comment it has, where device objects are cleared.
      take(lines.builtin + k, [&](std::string_view t) { o->SetComment(t); });
    }
  }
  // Formulas.
  w.Need(pos, kObjectWords * R, "the formula records");
  std::vector<ObjektFrm*> formulas;
  for (std::size_t i = 0; i < R; ++i, pos += kObjectWords) {
    const std::int32_t at = firstFormula + static_cast<std::int32_t>(i);
    // A formula that was not created is kept as null, so later formulas still match their records
    // and lines.
    ObjektFrm* f = at < doc.FormulaCount() ? doc.GetFrmObjX(at) : nullptr;
    formulas.push_back(f);
    if (!f) continue;
    const std::uint16_t* r = a + pos;
    f->SetobjectType(r[0] & 0x7F);
    DefaultLogFlags(*f);
    f->invertResult = (r[0] >> 8) & 1;
    f->callingforbidden = (r[0] >> 9) & 1;
    // Bit 12 is the blinking mark and bits 13 and 14 the execution count, both found only in
    // formula records.
    f->Setbyte_FormulaBlinkLED((r[0] >> 12) & 1);
    f->Setbyte_FormulaExecutionCount((r[0] >> 13) & 3);
    // The delay is a single byte, counted in tenths of a second or, with bit 3 of word 1 set, in
    // minutes: a byte of 30 means 3 seconds or 30 minutes. svQB5 has no such bit and uses its
    // whole low byte for the subtype.
    std::uint32_t unit = 100;
    if (form == svQB5) {
      f->SetobjectSubTypeUp(B(r[1]));
    } else {
      f->SetobjectSubTypeUp(r[1] & 7);
      if ((r[1] >> 3) & 1) unit = 60000;
      f->enableFirstControl = (r[1] >> 4) & 1;
    }
    f->SetobjectAddrDown(r[2] + (static_cast<std::uint32_t>(B(r[3])) << 16));
    f->SetobjectAddrUp(r[4] + (static_cast<std::uint32_t>(B(r[5])) << 16));
    f->HighDeadBand = static_cast<std::uint8_t>(r[5] >> 8);
    f->MidDeadBand = r[6];
    f->critMin = B(r[7]);
    f->critMax = static_cast<std::uint8_t>(r[7] >> 8);
    f->FormulaDelay = TFrmDelayMs(unit * B(r[8]));
    f->SetFormulaDenyDO(static_cast<std::uint32_t>(r[8] >> 8) + (static_cast<std::uint32_t>(r[9]) << 8));
    // There is no LowMax in a formula record: words 8 and 9, which hold it for other objects,
    // carry the delay and the denied outputs.
    f->LowMin = BitsFloat(r[10] | (static_cast<std::uint32_t>(r[11]) << 16));
    f->HiMax = BitsFloat(r[12] | (static_cast<std::uint32_t>(r[13]) << 16));
    f->HiMin = BitsFloat(r[14] | (static_cast<std::uint32_t>(r[15]) << 16));
    f->SetforbiddenPorts(r[16]);
    f->DIDO = B(r[17]);
    f->alarmNr = static_cast<std::uint8_t>(r[17] >> 8);
    if (!take(lines.formulaComments + i, [&](std::string_view t) { f->SetComment(t); })) f->SetComment("");
    // The formula's text is set after the record's values and only when the line exists.
    take(lines.formulaTexts + i, [&](std::string_view t) { f->SetFormulaL(std::string(t)); });
  }
  // Members: the formulas' own steps come from their texts.
  const std::size_t K = G.formulaMemberCount;
  w.Need(pos, kMemberWords * K, "the formula member records");
  ArrayToFormulaMembers(a, pos, K);
  pos += kMemberWords * K;
  if (newLayout) {
    w.Need(pos, kTCPIPWords * T, "the TCP/IP entries");
    for (std::size_t i = 0; i < T; ++i, pos += kTCPIPWords) {
      // The high byte of an entry's first word is the number of its port. An entry for a port that
      // does not exist is passed over, and the loop still advances to the next one.
      const std::size_t idx = a[pos] >> 8;
      if (idx >= ports.size() || !ports[idx]) continue;
      TCPIP t = ports[idx]->tcp_ip();
      for (int k = 0; k < 6; ++k) t.SetWord(k, a[pos + static_cast<std::size_t>(k)]);
      // The image holds the address only as words: the text shown and saved is made from them.
      t.FIPorName = t.GetIPText();
      ports[idx]->Settcp_ip(t);
    }
    w.Need(pos, 1, "the IEC 61850 reference block");
    const std::size_t C = a[pos];
    w.Need(pos + 1, C, "the IEC 61850 reference block");
    // Its references went in with the objects' comments.
    pos += 1 + C;
    if (!IsBzip2Signature(a, n - 1, pos)) {
      w.Need(pos, 1, "the IEC 61850 device selection block");
      const std::size_t C2 = a[pos];
      w.Need(pos + 1, C2, "the IEC 61850 device selection block");
      const TPackedStrings sel = UnpackStrings(w, pos + 1, C2, devices.size(), "the IEC 61850 device selection block");
      if (!sel.cut.empty()) ReportError(sel.cut, "Damaged image");
      // UnpackStrings was limited to the number of devices, so k stays inside the list even if the
      // block holds more strings.
      for (std::size_t k = 0; k < sel.texts.size(); ++k)
        if (devices[k]) devices[k]->iec61850().SetFileAndIEDDS(Decoded(ansi, sel.texts[k]));
      pos += 1 + C2;
    }
  }
  if (pos >= n) throw Error("The image is cut short: it ends at word " + std::to_string(n) +
                            " before its compressed text part, which starts at word " + std::to_string(pos));
  // The selections last: the text's override the device selection block's.
  std::size_t li = std::min(lines.end, raw.size());
  if (newLayout)
    for (std::size_t k = 0; k < devices.size(); ++k)
      if (devices[k])
        take(lines.selections + k, [&](std::string_view t) { devices[k]->iec61850().SetFileAndIEDDS(std::string(t)); });
  // Marked sections.
  doc.PLCString.clear();
  std::string mirroring, dpt;
  bool haveMirroring = false, haveDpt = false;
  // Takes a section without its marker lines, joined with line breaks. Nothing is consumed unless
  // the current line has the start marker; without an end marker the section runs to the end of
  // the text.
  auto body = [&](std::string_view start, std::string_view end, std::string& target, bool& found) {
    if (li >= raw.size() || !ContainsNoCase(raw[li], start)) return false;
    found = true;
    target.clear();
    ++li;
    while (li < raw.size() && !ContainsNoCase(raw[li], end)) target += Decoded(ansi, raw[li++]) + "\r\n";
    if (li < raw.size()) ++li;
    return true;
  };
  // Takes a section with its marker lines. The end is looked for on the first line too, so an
  // element that opens and closes on one line does not swallow what follows.
  auto withMarkers = [&](std::string_view start, std::string_view end, std::vector<std::string>& target, bool utf8) {
    if (li >= raw.size() || !ContainsNoCase(raw[li], start)) return false;
    for (;;) {
      const bool last = ContainsNoCase(raw[li], end);
      // XML lines keep their bytes because the XML reader gets them undecoded; the other sections
      // are in the ANSI code page.
      target.push_back(utf8 ? std::string(raw[li]) : Decoded(ansi, raw[li]));
      ++li;
      if (last || li >= raw.size()) break;
    }
    return true;
  };
  std::vector<std::string> portZones, allZones, qbm, nvp;
  bool havePortZones = false;
  const bool qbmForm = form == svQBMC || form == svQBM || form == svHLG;
  // Each round either takes a section of at least one line or skips one line, so unknown lines and
  // sections of another form pass by and the loop ends.
  while (li < raw.size()) {
    if (form == svZRK_XA && withMarkers("#ZRK-XA CSV start", "#ZRK-XA CSV end", qbm, false)) continue;
    if (qbmForm && withMarkers("#QBM IO CSV start", "#QBM IO CSV end", qbm, false)) continue;
    if (withMarkers("#ZXT NVP start", "#ZXT NVP end", nvp, false)) continue;
    if (withMarkers("#Port TimeZones CSV start", "#Port TimeZones CSV end", portZones, false)) {
      havePortZones = true;
      continue;
    }
    if (withMarkers("#All TimeZones CSV start", "#All TimeZones CSV end", allZones, false)) continue;
    if (body("#Port Mirroring CSV start", "#Port Mirroring CSV end", mirroring, haveMirroring)) continue;
    if (body("#Port Direct Protocol Translation CSV start", "#Port Direct Protocol Translation CSV end", dpt, haveDpt))
      continue;
    // An XML declaration belongs to the document it stands before: the PLC editor reads the
    // project whole, declaration included.
    const bool declaration = ContainsNoCase(raw[li], "<?xml") && li + 1 < raw.size();
    // The declaration is stored only after the next line is known to open the project, so the call
    // that follows finds its start marker.
    if (declaration && ContainsNoCase(raw[li + 1], "<project")) {
      doc.PLCString.push_back(Decoded(ansi, raw[li++]));
      withMarkers("<project", "</project", doc.PLCString, false);
      continue;
    }
    if (declaration && ContainsNoCase(raw[li + 1], "<setup")) {
      FXMLLines.emplace_back(raw[li++]);
      withMarkers("<setup", "</setup>", FXMLLines, true);
      continue;
    }
    if (withMarkers("<project", "</project", doc.PLCString, false)) continue;
    if (withMarkers("<setup", "</setup>", FXMLLines, true)) continue;
    ++li;
  }
  if (qbmForm && !qbm.empty() && FcsvFormat) {
    // The CSV format object is borrowed: its document and version are exchanged for the reading
    // and put back, so its owner finds it as before.
    TGWSetupData* const before = FcsvFormat->GWSetup();
    const std::int32_t version = FcsvFormat->confFileVer();
    FcsvFormat->SetGWSetup(&doc);
    FcsvFormat->SetconfFileVer(FcsvFormat->SaveCSVVersion);
    readQBMIOSectionCSV(*FcsvFormat, qbm, ';');
    FcsvFormat->SetconfFileVer(version);
    FcsvFormat->SetGWSetup(before);
  }
  if (doc.product()->bsetupGroup_NVP()) {
    for (const std::string& l : nvp) {
      // Words between blanks: "gwport N" picks the port, "ifname NAME" names it.
      std::vector<std::string> tok;
      std::size_t k = 0;
      while (k < l.size()) {
        const std::size_t e = l.find(' ', k);
        tok.push_back(l.substr(k, e == std::string::npos ? std::string::npos : e - k));
        if (e == std::string::npos) break;
        k = e + 1;
      }
      long port = -1;
      // "gwport 2 ifname eth0" names port 2 "eth0". The marker lines are in the list as well, but
      // contain neither word and change nothing.
      for (std::size_t t = 0; t < tok.size(); ++t) {
        if (tok[t] == "gwport" && t + 1 < tok.size()) {
          char* end = nullptr;
          const std::string& v = tok[++t];
          port = std::strtol(v.c_str(), &end, 10);
          // The whole word has to be a number: "2x" counts as no port and ends the reading of the
          // line.
          if (v.empty() || *end != '\0') port = -1;
          if (port < 0) break;
        } else if (tok[t] == "ifname" && t + 1 < tok.size()) {
          ++t;
          if (port >= 0 && static_cast<std::size_t>(port) < ports.size() && ports[static_cast<std::size_t>(port)])
            ports[static_cast<std::size_t>(port)]->ifname = tok[t];
        }
      }
    }
  }
  // All zones first: the ports' zones are looked up in the list.
  TTimeZoneList& zones = doc.TimeZoneList();
  // Skipping lines that begin with "#" also drops the section's two marker lines.
  for (const std::string& l : allZones)
    if (!l.empty() && l[0] != '#') zones.AddNotFound(l);
  if (havePortZones) {
    // The line after the start marker is the local zone even when it begins with "#":
    // "##" stands for no local zone, and skipping it would give every port the zone of
    // the port before it.
    std::int32_t port = -1;
    // Starts at 1 because entry 0 is the start marker. A port number of -1 means that the local
    // zone is still to come.
    for (std::size_t k = 1; k < portZones.size(); ++k) {
      const std::string& l = portZones[k];
      if (port < 0) {
        if (ContainsNoCase(l, "#Port TimeZones CSV end")) break;
        zones.SetlocaltimeCsv(l);
        port = 0;
        continue;
      }
      if (l.empty() || l[0] == '#') continue;
      if (port < static_cast<std::int32_t>(ports.size()) && ports[static_cast<std::size_t>(port)]) {
        std::string t = l;
        std::string name = t, rule;
        // "##" separates the name from the rule, and single "#" signs stand for commas.
        // "CET##CET-1CEST#M3.5.0#M10.5.0/3" gives the name "CET" and the rule
        // "CET-1CEST,M3.5.0,M10.5.0/3".
        const std::size_t at = t.find("##");
        const bool two = at != std::string::npos;
        if (two) {
          name = t.substr(0, at);
          rule = t.substr(at + 2);
        }
        std::replace(name.begin(), name.end(), '#', ',');
        std::replace(rule.begin(), rule.end(), '#', ',');
        Port* p = ports[static_cast<std::size_t>(port)];
        p->TimezoneName = name;
        if (two) zones.SetbyName(name, rule);
      }
      // Counted even when the port is missing, since the zones are matched to ports by their order
      // alone.
      ++port;
    }
  }
  // An empty section leaves the present setting alone, here and for the protocol translation.
  if (haveMirroring && !mirroring.empty()) G.SetPortMirroring(mirroring);
  if (haveDpt && !dpt.empty()) G.SetDirectProtoTrans(dpt);
  if (G.setupVer() <= 3) doc.fixv3AdditionalIP();
  return unpacked;
}

// The tests every reader runs first: enough words for a header and a checksum, the checksum itself
// and the length word. The layout inside is not looked at; that is the task of TextPartPosition.
bool TBINFormat::CheckImage(const std::uint16_t* a, std::size_t n) {
  FLastError.clear();
  if (!a || n < kHeaderWords + 1) {
    ReportError("The image has " + std::to_string(n) + " words; a configuration image has at least " +
                    std::to_string(kHeaderWords + 1),
                "Damaged image");
    return false;
  }
  CRC_calc = Checksum(a, n);
  CRC_read = a[n - 1];
  if (CRC_calc != CRC_read) {
    // Every image holds its compressed text part: words without one and without a
    // checksum are another kind of file, not a damaged image.
    bool text = false;
    // Runs only after a wrong checksum, to tell a damaged image from some other file. The search
    // leaves out the last word, which would be the checksum.
    for (std::size_t i = kHeaderWords; i + 5 < n && !text; ++i) text = IsBzip2Signature(a, n - 1, i);
    if (!text) {
      ReportError("Not a configuration image: it has no checksum and no compressed text part", "Not an image");
      return false;
    }
    ReportError(std::string(kCRC), "CRC failed");
    return false;
  }
  // Word 0 counts the words the checksum was made over (low 16 bits): a cut image resealed
  // or two images joined would otherwise be read from a layout that is not the writer's.
  if (a[0] != static_cast<std::uint16_t>(n & 0xFFFF)) {
    ReportError("The image's length word says " + std::to_string(a[0]) + " words, but the image has " +
                    std::to_string(n),
                "Damaged image");
    return false;
  }
  return true;
}

// Tests everything a load can trip over without changing the document: checksum, layout, the whole
// text part and the form of its XML. On success the unpacked lines stay in FCheckedText for
// LoadImage; on failure they are emptied.
bool TBINFormat::CheckWholeImage(const std::uint16_t* a, std::size_t n) {
  FTextChecked = false;
  FCheckedText.clear();
  if (!CheckImage(a, n)) return false;
  std::size_t textAt = 0;
  TTextBases bases;
  try {
    textAt = TextPartPosition(TWordReader(a, n), &bases);
  } catch (const Error& e) {
    ReportError(e.what(), "Damaged image");
    return false;
  }
  // Stricter than ArrayToObjects, which keeps the records of an image whose text part is damaged
  // and reports the loss.
  if (!UnpackTextPart(a, n, textAt, FCheckedText)) {
    FCheckedText.clear();
    ReportError(std::string(kUnpack), "UnPack Error");
    return false;
  }
  // The XML part read after the records: one that is no XML is refused before the
  // configuration is touched.
  if (FXML.load) {
    // Starts after the records' lines, so a comment that contains "<setup" is not taken for the
    // XML part.
    std::size_t i = bases.end;
    while (i < FCheckedText.size() && !ContainsNoCase(FCheckedText[i], "<setup")) ++i;
    if (i < FCheckedText.size()) {
      // The declaration is included if it is the line before, but a line belonging to the records
      // is never drawn in.
      if (i > bases.end && ContainsNoCase(FCheckedText[i - 1], "<?xml")) --i;
      std::string xml;
      for (; i < FCheckedText.size(); ++i) {
        xml += FCheckedText[i] + "\r\n";
        if (ContainsNoCase(FCheckedText[i], "</setup>")) break;
      }
      const TXMLCheckResult r = CheckXMLWellFormed(xml);
      if (!r.WellFormed()) {
        FCheckedText.clear();
        ReportError("The image's XML part is no well-formed XML: " + XMLFaultText(r), "Damaged image");
        return false;
      }
    }
  }
  return true;
}

// The order matters: the document is emptied only after the image has passed every check, so a
// refused image leaves the old configuration in place. The mark then tells the next read to use
// the lines already unpacked.
bool TBINFormat::LoadImage(const std::uint16_t* a, std::size_t n) {
  if (!Doc()) return false;
  if (!CheckWholeImage(a, n)) return false;
  // The read that follows takes the lines unpacked here rather than unpacking again.
  FTextChecked = true;
  Doc()->ResetArrays();
  return ArrayToObjects(a, n);
}

// A quick look at an image: the header goes into the general settings and the XML lines into the
// list, while no port, device or object is created. Once CheckImage has passed the answer is true,
// even when the layout or the text part is damaged, because the header is usable by itself.
bool TBINFormat::LoadBinOnlyInfo(const std::uint16_t* arrayP, std::size_t length,
                                 std::vector<std::string>& KalvexXMLString) {
  if (!CheckImage(arrayP, length)) return false;
  TGWSetupData& doc = *Doc();
  const TWordReader w(arrayP, length);
  ReadHeader(w, *doc.GeneralConf, doc.product()->baseForm(), true);
  std::size_t textAt = 0;
  TTextBases bases;
  try {
    textAt = TextPartPosition(w, &bases);
  } catch (const Error&) {
    // Counts past the end: there is no text part to look in; the header stands.
    return true;
  }
  std::vector<std::string> raw;
  // Damage is reported but does not end the look; whatever lines are in raw are searched.
  if (!UnpackTextPart(arrayP, length, textAt, raw)) ReportError(std::string(kUnpack), "UnPack Error");
  // The lines the records stand for are passed over by their count: a comment that looks
  // like the XML part's start is no start.
  for (std::size_t li = bases.end; li < raw.size(); ++li) {
    const bool declaration = ContainsNoCase(raw[li], "<?xml") && li + 1 < raw.size() &&
                             ContainsNoCase(raw[li + 1], "<setup");
    if (!declaration && !ContainsNoCase(raw[li], "<setup")) continue;
    if (declaration) KalvexXMLString.push_back(raw[li++]);
    for (; li < raw.size(); ++li) {
      KalvexXMLString.push_back(raw[li]);
      if (ContainsNoCase(raw[li], "</setup>")) break;
    }
  }
  return true;
}

bool TBINFormat::LoadInfoArr(const std::uint16_t* arrayP, std::size_t length) {
  // The code and the XML mark are reset before anything can fail, so a failed look does not leave
  // those of the image before.
  saveType().SetCode("");
  FInfoHadXML = false;
  if (!Doc()) return false;
  FLastError.clear();
  std::vector<std::string> xml;
  if (!LoadBinOnlyInfo(arrayP, length, xml)) return false;
  FInfoHadXML = !xml.empty();
  if (!xml.empty() && FXML.productCode) {
    std::string text;
    for (const std::string& l : xml) text += l + "\r\n";
    saveType().SetCode(FXML.productCode(text));
  }
  return true;
}

// Does nothing unless readFormulaMembersList is set, since the formulas take their steps from
// their texts. The caller has already checked that count records fit into the image.
void TBINFormat::ArrayToFormulaMembers(const std::uint16_t* arrayP, std::size_t offset, std::size_t count) {
  if (!readFormulaMembersList) return;
  binFormulaMembersList.Clear();
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint16_t* r = arrayP + offset + kMemberWords * k;
    binFormulaMembersList.AddNew().FromWords({r[0], r[1], r[2], r[3]});
  }
}

// Replaces the steps of every formula by those collected in the last read, so it has to run after
// a load with readFormulaMembersList set. Operands go in as the image has them: in images from
// BuildImage an address operand is an object's position, not its address.
void TBINFormat::AssignFormulaMembers() {
  if (!readFormulaMembersList || !Doc()) return;
  TGWSetupData& doc = *Doc();
  const std::int32_t R = doc.FormulaCount();
  for (std::int32_t j = 0; j < R; ++j) doc.GetFrmObjX(j)->FormulaMembers().Clear();
  for (int k = 0; k < binFormulaMembersList.Count(); ++k) {
    const FormulaMember& m = binFormulaMembersList[k];
    // A step that names a formula the document does not have is left out.
    if (m.formulaID >= R) continue;
    doc.GetFrmObjX(m.formulaID)->FormulaMembers().AddNew().setV(m.formulaID, m.operation, m.operandType, m.operand);
  }
}

// ---- Writing ----

// One buffer for the whole part: the lines are encoded into it as they are made, with
// where each ends for the trimming search.
struct TBINFormat::TTextPart {
  explicit TTextPart(const TEncoding& e) : ansi(e) {}
  const TEncoding& ansi;
  std::string text;
  std::vector<std::size_t> ends;
  // Notes where each line ends, its break included: "ab" and "c" make seven bytes with the ends 4
  // and 7. The trimming search cuts the text at these places.
  void push_back(std::string_view l) {
    if (IsAsciiText(l)) text.append(l);
    else text += ansi.Encode(l);
    text += "\r\n";
    ends.push_back(text.size());
  }
  // A text kept on one line: a break inside would shift every later line of the part.
  void one(const std::string& s) {
    if (!IsAsciiText(s)) {
      push_back(OneLine(s));
      return;
    }
    const std::size_t from = text.size();
    // ASCII text is appended and cleaned in place, saving a copy for each of the many comments.
    // Other text goes through OneLine and the encoder.
    text.append(s);
    for (std::size_t k = from; k < text.size(); ++k)
      if (text[k] == '\r' || text[k] == '\n') text[k] = ' ';
    text += "\r\n";
    ends.push_back(text.size());
  }
  // Line i as it was made (for messages).
  std::string line(std::size_t i) const {
    // A line starts where the one before ended, and its last two bytes are the break.
    const std::size_t from = i ? ends[i - 1] : 0;
    return Decoded(ansi, text.substr(from, ends[i] - 2 - from));
  }
  std::size_t size() const { return ends.size(); }
};

// Produces the text part line by line. The groups up to the selections are found again by
// counting, so each object must give exactly one line in the order of TTextBases, even if it is
// empty or missing. The sections after them are found by their markers.
void TBINFormat::TextLines(bool newLayout, std::int32_t U, TTextPart& lines) {
  TGWSetupData& doc = *Doc();
  const TProductConfSettings& prod = *doc.product();
  if (FilterSetupIncluded) {
    for (std::int32_t u = 0; u < U; ++u)
      for (std::int32_t j = 0; j < 20; ++j) {
        Objekt* o = u < 4 ? doc.GetDIDOobj(u, j) : nullptr;
        lines.one(o ? o->Comment() : std::string());
      }
    for (std::int32_t i = 0; i < 11; ++i) {
      Objekt* o = doc.GetZRKDIDOAIobj(i);
      lines.one(o ? o->Comment() : std::string());
    }
  }
  const std::int32_t R = doc.FormulaCount();
  // All formula texts come before all formula comments, so that trimming lines from the end loses
  // comments and never a formula.
  for (std::int32_t i = 0; i < R; ++i) lines.one(doc.GetFrmObjX(i)->FormulaL());
  for (std::int32_t i = 0; i < R; ++i) lines.one(doc.GetFrmObjX(i)->Comment());
  for (Device* d : *doc.DeviceList)
    for (Objekt* o : d->ObjectList()) lines.one(o->Comment());
  // Always eleven lines when the block is present, whatever the number of objects, because the
  // reader counts eleven.
  if (qbmIObin)
    for (std::int32_t i = 0; i < 11; ++i)
      lines.one(i < doc.qbmio().Count() ? doc.qbmio().Items(i)->Comment() : std::string());
  for (Device* d : *doc.DeviceList) lines.one(d->Comment());
  for (Port* p : *doc.PortList) lines.one(p->Comment());
  if (newLayout)
    for (Device* d : *doc.DeviceList) lines.one(d->iec61850().FileAndIEDDS());
  if (prod.bsetupGroup_QBM_IO()) {
    lines.push_back("#QBM IO CSV start");
    if (FcsvFormat && !prod.IsNewQBMioType()) {
      TStrings body;
      // The CSV format object is lent this document for one call and gets its own back.
      TGWSetupData* const before = FcsvFormat->GWSetup();
      FcsvFormat->SetGWSetup(&doc);
      FcsvFormat->GetQBMIOSectionCSV(body, ';');
      FcsvFormat->SetGWSetup(before);
      for (const std::string& l : body) lines.push_back(l);
    }
    lines.push_back("#QBM IO CSV end");
  }
  if (prod.bsetupGroup_NVP()) {
    lines.push_back("#ZXT NVP start");
    // Counts every port, not just the TCP ones, because the reader uses the number as an index
    // into all ports.
    std::int32_t i = 0;
    for (Port* p : *doc.PortList) {
      if (IsTcpPort(p)) lines.push_back("gwport " + std::to_string(i) + " ifname " + p->ifname);
      ++i;
    }
    lines.push_back("#ZXT NVP end");
  }
  auto addText = [&](const std::string& text) {
    for (const std::string& l : SplitTextLines(text)) lines.push_back(l);
  };
  if (prod.bsetupGroup_Mirroring3()) {
    lines.push_back("#Port Mirroring CSV start");
    addText(doc.GeneralConf->PortMirroring());
    lines.push_back("#Port Mirroring CSV end");
  }
  if (prod.bsetupGroup_DirectProtoTrans()) {
    lines.push_back("#Port Direct Protocol Translation CSV start");
    addText(doc.GeneralConf->DirectProtoTrans());
    lines.push_back("#Port Direct Protocol Translation CSV end");
  }
  if (prod.bsetupGroup_Timezone()) {
    TTimeZoneList& zones = doc.TimeZoneList();
    lines.push_back("#Port TimeZones CSV start");
    lines.push_back(zones.localtimeCsv());
    // One entry for each port in list order; the reader has no other way to tell whose zone it is.
    for (Port* p : *doc.PortList) {
      std::string name = p->TimezoneName;
      std::string lower = name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (lower == "localtime") {
        lines.push_back("localtime");
      } else if (const TPosixTimezoneString* z = zones.GetbyNameObj(name)) {
        // Commas are written as "#" here and turned back by the reader, which takes the double "#"
        // as the border between name and rule.
        std::string l = z->GetstrAndNameSep("#");
        std::replace(l.begin(), l.end(), ',', '#');
        lines.one(l);
      } else {
        lines.one(name);
      }
    }
    lines.push_back("#Port TimeZones CSV end");
    lines.push_back("#All TimeZones CSV start");
    for (int i = 0; i < zones.Count(); ++i) lines.one(zones.GettzCsv(i));
    lines.push_back("#All TimeZones CSV end");
  }
  for (const std::string& l : doc.PLCString) lines.push_back(l);
  lines.push_back("");
}

// Brings every formula's steps up to date from its text, counts them for the header and builds
// FPositions, which BuildImage needs to turn addresses into positions. False means that nothing
// can be saved. It runs before the image's size is computed, since the step count is part of it.
bool TBINFormat::PrepareFormulas(std::int32_t U) {
  TGWSetupData& doc = *Doc();
  TGeneralConf& G = *doc.GeneralConf;
  const std::int32_t R = doc.FormulaCount();
  std::string firstErr;
  std::int32_t firstJ = -1, failures = 0;
  std::uint32_t members = 0;
  for (std::int32_t j = 0; j < R; ++j) {
    ObjektFrm* f = doc.GetFrmObjX(j);
    // The steps come from the text: whatever was put into them since is dropped.
    f->parser().ClearBin();
    std::string err;
    if (!doc.formulaToRPN(f, err)) {
      if (firstJ < 0) {
        firstErr = err;
        firstJ = j;
      }
      ++failures;
      const std::string title = "Formula No. " + std::to_string(j + 1) + " Error.";
      // Without IgnoreFormulaErrors the first bad formula ends the save. With it, formulaToRPN0 is
      // run in its place and its own error text is dropped; the first failure is reported once
      // after the loop.
      if (!IgnoreFormulaErrors) {
        ReportError(err, title);
        return false;
      }
      std::string err0;
      doc.formulaToRPN0(f, err0);
    }
    members += static_cast<std::uint32_t>(f->FormulaMembers().Count());
  }
  // The header holds the count in one word.
  if (members > 0xFFFF) {
    ReportError("The formulas have " + std::to_string(members) + " steps; an image holds at most 65535", "Error.");
    return false;
  }
  G.formulaMemberCount = static_cast<std::uint16_t>(members);
  if (IgnoreFormulaErrors && failures > 0) {
    const std::string title = "Formula No. " + std::to_string(firstJ + 1) + " Error.";
    if (failures == 1) {
      ReportError(firstErr, title);
    } else {
      // Three failures give the first one's text and "And 2 other".
      char buf[64];
      std::snprintf(buf, sizeof buf, "\r\nAnd %d other errorneus formula(s).", failures - 1);
      ReportError(firstErr + buf, title);
    }
  }
  // Up addresses in position order; the first object with an address wins.
  std::vector<std::pair<std::uint32_t, std::uint32_t>>& pos = FPositions;
  pos.clear();
  pos.reserve(static_cast<std::size_t>(doc.TotalObjectCount() + R) + 20 * static_cast<std::size_t>(U) + 11);
  std::uint32_t k = 0;
  auto add = [&](const Objekt* o) {
    if (o) pos.emplace_back(o->objectAddrUp(), k);
    ++k;
  };
  for (Device* d : *doc.DeviceList)
    for (Objekt* o : d->ObjectList()) add(o);
  if (qbmIObin) {
    for (std::int32_t i = 0; i < std::min(11, doc.qbmio().Count()); ++i) add(doc.qbmio().Items(i));
  } else if (FilterSetupIncluded) {
    for (std::int32_t u = 0; u < U; ++u)
      for (std::int32_t j = 0; j < 20; ++j) add(u < 4 ? doc.GetDIDOobj(u, j) : nullptr);
    for (std::int32_t i = 0; i < 11; ++i) add(doc.GetZRKDIDOAIobj(i));
  }
  for (std::int32_t j = 0; j < R; ++j) add(doc.GetFrmObjX(j));
  // Sorted by address with positions rising: the first of an address is the one kept.
  // Addresses mostly rise with the positions already.
  if (!std::is_sorted(pos.begin(), pos.end()))
    std::stable_sort(pos.begin(), pos.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // std::unique keeps the first of each run of equal addresses: (100, 0), (100, 7), (200, 3)
  // leaves 100 at position 0 and 200 at 3. This relies on equal addresses standing in order of
  // position, hence the stable sort.
  pos.erase(std::unique(pos.begin(), pos.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
            pos.end());
  for (std::int32_t j = 0; j < R; ++j) {
    TFormulaMembersList& list = doc.GetFrmObjX(j)->FormulaMembers();
    for (int m = 0; m < list.Count(); ++m) {
      // Steps without an address operand need no position. An address nobody has ends the save
      // even when IgnoreFormulaErrors is set, because there is no position to write for it.
      if (list[m].operandType != kOperandAddr) continue;
      if (!PositionOf(list[m].operand)) {
        ReportError("Formula contains object adresses that don't exist.",
                    "Formula No. " + std::to_string(j + 1) + " Error.");
        return false;
      }
    }
  }
  return true;
}

// A binary search, valid only after PrepareFormulas has sorted the list. Returns null for an
// unknown address, and otherwise a pointer into FPositions that lasts until the list changes.
const std::uint32_t* TBINFormat::PositionOf(std::uint32_t up) const {
  const auto it = std::lower_bound(FPositions.begin(), FPositions.end(), up,
                                   [](const auto& e, std::uint32_t v) { return e.first < v; });
  return it != FPositions.end() && it->first == up ? &it->second : nullptr;
}

namespace {

// The texts of the text part that the ANSI code page cannot hold whole, each named with the
// first character it loses ("?" in the image); empty when it holds them all.
std::string UnencodableTexts(TGWSetupData& doc, bool builtin, bool qbm, bool newLayout) {
  // Ten texts are named and the others only counted: with twelve bad texts the message ends in
  // "and 2 other text(s)".
  std::vector<std::string> found;
  std::size_t more = 0;
  // The place is named only for a text that has such a character: every save asks this of
  // every text.
  auto check = [&](const std::string& text, auto&& what) {
    const std::string bad = UnencodableIn(text);
    if (bad.empty()) return;
    if (found.size() == 10) {
      ++more;
      return;
    }
    found.push_back(what() + " \"" + text + "\": the character \"" + bad + "\"");
  };
  // The loops count from 0, the messages from 1.
  auto num = [](std::size_t i) { return std::to_string(i + 1); };
  if (builtin) {
    for (std::int32_t u = 0; u < std::min<std::int32_t>(doc.GeneralConf->DiDoDevicefilterCount, 4); ++u)
      for (std::int32_t j = 0; j < 20; ++j)
        if (const Objekt* o = doc.GetDIDOobj(u, j))
          check(o->Comment(), [&] { return "Built-in I/O unit " + num(u) + ", object " + num(j) + ", comment"; });
    for (std::int32_t i = 0; i < 11; ++i)
      if (const Objekt* o = doc.GetZRKDIDOAIobj(i))
        check(o->Comment(), [&] { return "Built-in I/O object " + num(i) + ", comment"; });
  }
  for (std::int32_t i = 0; i < doc.FormulaCount(); ++i) {
    ObjektFrm* f = doc.GetFrmObjX(i);
    check(f->FormulaL(), [&] { return "Formula No. " + num(i) + ", formula"; });
    check(f->Comment(), [&] { return "Formula No. " + num(i) + ", comment"; });
  }
  std::size_t di = 0;
  for (Device* d : *doc.DeviceList) {
    // Its texts are the ports' own, named with them.
    if (!d->isPortStatusDev()) {
      std::size_t oi = 0;
      for (const Objekt* o : d->ObjectList()) {
        check(o->Comment(), [&] { return "Device " + num(di) + ", object " + num(oi) + ", comment"; });
        ++oi;
      }
      check(d->Comment(), [&] { return "Device " + num(di) + ", comment"; });
      if (newLayout) check(d->iec61850().FileAndIEDDS(), [&] { return "Device " + num(di) + ", IEC 61850 selection"; });
    }
    // The port-status device is passed over but still counted, so the numbers in the message agree
    // with the device list.
    ++di;
  }
  if (qbm)
    for (std::int32_t i = 0; i < std::min<std::int32_t>(11, doc.qbmio().Count()); ++i)
      check(doc.qbmio().Items(i)->Comment(), [&] { return "QBM I/O object " + num(i) + ", comment"; });
  std::size_t pi = 0;
  for (const Port* p : *doc.PortList) {
    check(p->Comment(), [&] { return "Port " + num(pi) + ", comment"; });
    ++pi;
  }
  std::size_t li = 0;
  for (const std::string& l : doc.PLCString) {
    check(l, [&] { return "PLC project, line " + num(li); });
    ++li;
  }
  if (found.empty()) return {};
  std::string mes = "The image holds its texts in the code page " + TEncoding::ANSI().IconvName() +
                    "; characters it cannot hold are written as \"?\":";
  for (const std::string& f : found) mes += "\r\n" + f;
  if (more > 0) mes += "\r\nand " + std::to_string(more) + " other text(s)";
  return mes;
}

// The image holds no names of objects or formulas: the ones the configuration has are
// named, and the formulas that read by name, which then name no object when the image is
// opened; empty when there are none.
std::string NamesLeftOut(TGWSetupData& doc, bool builtin) {
  // The list of names and the list of readers hold up to ten entries each, but share one count of
  // what did not fit.
  std::vector<std::string> names, readers;
  std::size_t more = 0;
  auto add = [&more](std::vector<std::string>& to, const std::string& text) {
    if (to.size() < 10) to.push_back(text);
    else ++more;
  };
  auto num = [](std::size_t i) { return std::to_string(i + 1); };
  std::size_t di = 0;
  for (Device* d : *doc.DeviceList) {
    std::size_t oi = 0;
    for (const Objekt* o : d->ObjectList()) {
      if (!o->AddrName().empty())
        add(names, "Device " + num(di) + ", object " + num(oi) + " \"" + o->AddrName() + "\"");
      ++oi;
    }
    ++di;
  }
  if (builtin) {
    for (std::int32_t u = 0; u < std::min<std::int32_t>(doc.GeneralConf->DiDoDevicefilterCount, 4); ++u)
      for (std::int32_t j = 0; j < 20; ++j)
        if (const Objekt* o = doc.GetDIDOobj(u, j); o && !o->AddrName().empty())
          add(names, "Built-in I/O unit " + num(u) + ", object " + num(j) + " \"" + o->AddrName() + "\"");
    for (std::int32_t i = 0; i < 11; ++i)
      if (const Objekt* o = doc.GetZRKDIDOAIobj(i); o && !o->AddrName().empty())
        add(names, "Built-in I/O object " + num(i) + " \"" + o->AddrName() + "\"");
  }
  for (std::int32_t i = 0; i < doc.FormulaCount(); ++i) {
    ObjektFrm* f = doc.GetFrmObjX(i);
    if (!f->AddrName().empty()) add(names, "Formula No. " + num(i) + " \"" + f->AddrName() + "\"");
    std::string byName;
    for (const TFrmToken& t : f->parser().GetaddrList()) {
      const std::string a = t.addr();
      // An address that does not begin with a digit is a name. The search includes the quotes, so
      // each name is listed once and "ab" is not mistaken for a part of "abc".
      if (!a.empty() && (a[0] < '0' || a[0] > '9') && byName.find("\"" + t.token + "\"") == std::string::npos)
        byName += (byName.empty() ? "\"" : ", \"") + t.token + "\"";
    }
    if (!byName.empty()) add(readers, "Formula No. " + num(i) + " reads " + byName + " by name");
  }
  if (names.empty() && readers.empty()) return {};
  std::string mes = "The image holds no names of objects or formulas; left out:";
  for (const std::string& n : names) mes += "\r\n" + n;
  if (!readers.empty())
    mes += "\r\nOpened from the image, formulas that read by name name no object: save the configuration "
           "as CSV or tar.xz to keep them";
  for (const std::string& r : readers) mes += "\r\n" + r;
  if (more > 0) mes += "\r\nand " + std::to_string(more) + " more";
  return mes;
}

}  // namespace

// Wraps BuildImage in the save hooks, which also run their end when an exception passes through.
// The reports on replaced characters and left-out names come after a complete image and do not
// change the result, so true may come with a filled FLastError.
bool TBINFormat::ObjectsToArray(std::vector<std::uint16_t>& image, std::int32_t MakeSetupVer, bool writeGWPart) {
  FLastError.clear();
  DoBeforeSave();
  FprogressReport.start();
  bool ok = false;
  try {
    ok = Doc() && BuildImage(image, MakeSetupVer, writeGWPart);
    if (ok && NameWhatIsLeftOut) {
      const std::string lost =
          UnencodableTexts(*Doc(), FilterSetupIncluded, qbmIObin != 0, Doc()->GeneralConf->softWver() > 1022);
      if (!lost.empty()) ReportError(lost, "Characters Replaced");
      if (const std::string names = NamesLeftOut(*Doc(), FilterSetupIncluded); !names.empty())
        ReportError(names, "Names Left Out");
    }
    if (ok) FprogressReport.done();
  } catch (...) {
    DoFinishSave();
    throw;
  }
  DoFinishSave();
  return ok;
}

// Builds the image in an order that matters: the texts, the formulas' steps, the size of all
// records, then the records in reading order, then the packed text and the checksum. Each block
// must write exactly the words counted for it beforehand. The document is changed as well: counts
// in the general settings, PosInBin of the objects and an index of 0 are set along the way.
bool TBINFormat::BuildImage(std::vector<std::uint16_t>& image, std::int32_t MakeSetupVer, bool writeGWPart) {
  TGWSetupData& doc = *Doc();
  TGeneralConf& G = *doc.GeneralConf;
  const TProductConfSettings& prod = *doc.product();
  const TForm_SetupVer form = prod.baseForm();
  FbinSaveLog.clear();
  FbinSaveLogText.clear();
  FbinSaveLogEnds.clear();
  FbinSaveLogCut = false;
  std::uint32_t posNr = 0;
  G.DiDoDevicefilterCount = 4;
  G.formulaMemberCount = 0;
  const bool modem = MakeSetupVer >= 2;
  qbmIObin = prod.ioType() == gw_iotQBM ? 1 : 0;
  // Up to version 316, or when the fourth unit's indicator state is set, only three units are
  // written.
  if (G.softWver() <= 316 || doc.LEDPanelIndicatorStates[3]) G.DiDoDevicefilterCount = 3;
  // The filter block needs setup version 3, as the modem block needs 2. The forms of
  // FilterExcluded lose it from software version 1000 on.
  FilterSetupIncluded = MakeSetupVer >= 3 && !(G.softWver() >= 1000 && FilterExcluded(form));
  const std::int32_t U = G.DiDoDevicefilterCount;
  const std::size_t F = FilterSetupIncluded ? kZRKFilterWords + kUnitFilterWords * static_cast<std::size_t>(U) : 0;
  const std::size_t E = FilterSetupIncluded ? static_cast<std::size_t>(U) + 1 : 0;
  const std::size_t builtinCount = FilterSetupIncluded ? 20 * static_cast<std::size_t>(U) + 11 : 0;
  const bool newLayout = G.softWver() > 1022;
  const std::size_t P = static_cast<std::size_t>(doc.PortCount());
  const std::size_t D = static_cast<std::size_t>(doc.DeviceCount());
  const std::size_t R = static_cast<std::size_t>(doc.FormulaCount());
  std::size_t O = 0;
  for (Device* d : *doc.DeviceList) O += static_cast<std::size_t>(d->objectCount());
  // What the header's bytes and words can count.
  if (P > 255 || D + E + 1 > 255 || O + builtinCount + (qbmIObin ? 11 : 0) + R > 0xFFFF) {
    // The device limit shrinks by the extra records: with four filter units E is 5, which leaves
    // 249 devices.
    ReportError("The configuration has " + std::to_string(P) + " ports, " + std::to_string(D) + " devices and " +
                    std::to_string(O + R) + " objects and formulas; an image holds at most 255 ports, " +
                    std::to_string(254 - E) + " devices and 65535 objects and formulas together",
                "Error.");
    return false;
  }
  for (Device* d : *doc.DeviceList)
    if (d->objectCount() > 0xFFFF) return false;
  // The text part first (it reads only texts, which the formula preparation leaves alone):
  // its compression, most of a save's time, then runs on a second thread beside the
  // formulas and the records. That thread sees the finished text only, which is left alone
  // until the join. The QB5 fit test needs the result before any record is written.
  const TEncoding ansi = TEncoding::ANSI();
  TTextPart lines(ansi);
  // Room for the records' lines and the sections' few: the part is built without regrowing.
  const std::size_t guess = builtinCount + 2 * R + O + 2 * D + P + 64;
  lines.ends.reserve(guess);
  lines.text.reserve(32 * guess);
  TextLines(newLayout, U, lines);
  std::string xml;
  if (prod.bsetupGroup_XML() && FXML.utf8Text) xml = FXML.utf8Text();
  const std::vector<std::size_t>& ends = lines.ends;  // encoded length of the text up to and including line i
  std::string& text = lines.text;
  // The XML goes behind the lines for packing only. Its start is kept here so that the text can be
  // cut back to the lines afterwards.
  const std::size_t textOnly = text.size();
  text += xml;
  // What no reader unpacks whole is no save: it would come back without its texts.
  if (text.size() > kBzip2UnpackLimit) {
    // The size is rounded up to whole MiB, so the message never shows the limit itself for a text
    // just over it.
    ReportError("The texts of the configuration take " + std::to_string((text.size() + 1048575) / 1048576) +
                    " MiB, more than the " + std::to_string(kBzip2UnpackLimit / (1024 * 1024)) +
                    " MiB an image's text part may unpack to",
                "Error.");
    return false;
  }
  const bool trimmable = G.setupVer() <= 3;
  std::string packed;
  // Declared after lines, so on an early return the future is destroyed first and waits for the
  // thread before the text it reads is gone.
  std::future<std::string> packing;
  if (!trimmable) {
    try {
      packing = std::async(std::launch::async, [&text] { return Bzip2Compress(text); });
    } catch (const std::system_error&) {
      // No thread to be had: the text is packed here at the join.
    }
  }
  // Emptied even without formulas, so no positions of an earlier save remain.
  FPositions.clear();
  if (R > 0 && !PrepareFormulas(U)) return false;
  const std::size_t K = G.formulaMemberCount;
  // The 33 are the 32 header words and the checksum at the end. The text part is missing from the
  // sum until it is packed.
  std::size_t size = 33 + F + (modem ? kModemWords : 0) + kPortWords * P + kDeviceWords * (D + E + 1) +
                     kObjectWords * (O + builtinCount) + kObjectWords * R + kMemberWords * K;
  std::vector<std::uint8_t> refBytes;
  std::size_t T = 0;
  if (newLayout) {
    for (Port* p : *doc.PortList)
      if (IsTcpPort(p)) ++T;
    G.nrTCPIP = static_cast<std::uint8_t>(T);
    size += kTCPIPWords * T;
    // Objects without a reference add an empty string, because the reader matches strings to
    // objects by their order.
    std::vector<std::string> refs;
    for (Device* d : *doc.DeviceList)
      for (Objekt* o : d->ObjectList())
        refs.push_back(IsAsciiText(o->S61850()) ? o->S61850() : ansi.Encode(o->S61850()));
    refBytes = PackStrings(refs);
    // The length word in front of the block can count no more.
    if ((refBytes.size() + 1) / 2 > 0xFFFF) {
      ReportError("The IEC 61850 references take more than 65535 words", "Error.");
      return false;
    }
    size += 1 + (refBytes.size() + 1) / 2;
  }
  if (qbmIObin) size += kQBMBlockWords;
  if (trimmable) {
    packed = Bzip2Compress(text);
    text.resize(textOnly);
    // Avoids an unsigned wrap: records that already exceed the limit leave no room at all.
    const std::size_t room = kQB5MaxWords > size ? kQB5MaxWords - size : 0;
    // The first lines are the built-in objects' comments and the formula texts, and they are never
    // trimmed. If even these do not fit, the save fails.
    const std::size_t keep = R + builtinCount;
    auto fits = [&](const std::string& c) { return (c.size() + 1) / 2 <= room; };
    std::size_t erased = 0;
    if (!fits(packed)) {
      // The most lines that fit, found by halving: each try is one compression.
      std::size_t lo = keep, hi = lines.size();
      // Any trial keeps the XML whole and shortens only the lines; n = 0 would leave the XML
      // alone.
      auto packFor = [&](std::size_t n) { return Bzip2Compress(text.substr(0, n ? ends[n - 1] : 0) + xml); };
      std::string best;
      bool found = false;
      if (lines.size() >= keep) {
        std::string atLo = packFor(lo);
        if (fits(atLo)) {
          found = true;
          best = std::move(atLo);
          // lo is a count that fits and hi one that does not, since the full text has just failed.
          // With 20 lines to keep out of 100 the first try is 60, and about seven packings find
          // the limit.
          while (hi - lo > 1) {
            const std::size_t mid = lo + (hi - lo) / 2;
            std::string c = packFor(mid);
            if (fits(c)) {
              lo = mid;
              best = std::move(c);
            } else {
              hi = mid;
            }
          }
        }
      }
      if (!found) {
        ReportError(
            "Overall Setup size exceeds device's memory size. Try reducing Objects, Formulas or Devices and try again.",
            "Error.");
        return false;
      }
      erased = lines.size() - lo;
      std::string removed;
      // Shows the first three dropped lines, up to 40 bytes each, so the user can see where the
      // loss begins.
      for (std::size_t i = lo; i < lines.size() && i < lo + 3; ++i)
        removed += (removed.empty() ? "\"" : ", \"") + lines.line(i).substr(0, 40) + "\"";
      if (erased > 3) removed += ", …";
      packed = std::move(best);
      ReportError("Due to the memory limitations, " + std::to_string(erased) +
                      " Comments were erased to fit the setup into the QB5 device (from line " +
                      std::to_string(lo + 1) + " of the text part on: " + removed + ")",
                  "Some Comments Erased");
    }
  }
  // The records before the text part; the part's words are added once it is packed.
  const std::size_t recordWords = size;
  image.reserve(recordWords + (text.size() + text.size() / 100 + 600) / 2 + 1);
  // All record words start at zero, so fields and whole records that are skipped below read as
  // zero. The pointer taken next is good only until the image grows for the text part.
  image.assign(recordWords, 0);
  std::uint16_t* a = image.data();
  const std::size_t logLines = 32 + P + D + O + builtinCount + 2 * R + K;
  FbinSaveLogEnds.reserve(logLines);
  FbinSaveLogText.reserve(40 * logLines + textOnly);
  auto log = [&](std::size_t p, const std::string& what) {
    TLogLine(FbinSaveLogText, FbinSaveLogEnds).n(static_cast<std::int64_t>(p)).t(" ").t(what);
  };
  log(0, "General");
  a[1] = G.PortMirrorGr3Mask();
  for (int i = 0; i < 3; ++i) a[2 + i] = G.analogGroups[static_cast<std::size_t>(i)];
  if (form != svQB5) {
    std::array<std::uint8_t, 4> ip{};
    if (!ParseIPv4(G.GWIpAddress(), ip)) {
      ReportError("The gateway address \"" + G.GWIpAddress() + "\" is not an IPv4 address (four numbers 0 to 255)",
                  "Error.");
      // The image is emptied on failure, so the caller cannot mistake a half-written one for a
      // result.
      image.clear();
      return false;
    }
    // The first number goes into the high byte, as IPText expects it.
    a[5] = Pack(ip[1], ip[0]);
    a[6] = Pack(ip[3], ip[2]);
  }
  a[7] = static_cast<std::uint16_t>(MakeSetupVer);
  // Without the device's part these words stay zero.
  if (writeGWPart) {
    a[8] = Pack(G.QB5setupVerMax, G.QB5setupVerMin);
    a[9] = G.softWver();
    a[10] = G.upProtcolMask;
    a[11] = G.downProtocolMask;
    a[16] = G.digitalInputHistoryDepth;
    a[17] = G.analogInputHistoryDepth;
    a[18] = G.counterHistoryDepth;
  }
  if (G.TcpIPConfigured) {
    std::array<std::uint8_t, 4> ip{};
    if (!ParseIPv4(G.IpAddress, ip)) {
      ReportError("The TCP/IP address \"" + G.IpAddress + "\" is not an IPv4 address (four numbers 0 to 255)",
                  "Error.");
      image.clear();
      return false;
    }
    a[12] = Pack(ip[1], ip[0]);
    a[13] = Pack(ip[3], ip[2]);
    a[14] = G.XPortPort;
    // Held as host bits: a mask of 24 is written as 8.
    a[15] = static_cast<std::uint16_t>(32 - G.netMaskBitCount);
  }
  // Four units give 0x4800. Without the block the word stays zero, and the reader then expects
  // neither filters nor built-in objects.
  if (FilterSetupIncluded) a[21] = static_cast<std::uint16_t>(0x0800 | (U << 12));
  // Bit 0 announces the modem block and bit 2 the QBM block, so both must agree with what is
  // written below. Bit 1 is a plain setting.
  a[22] = static_cast<std::uint16_t>((modem ? 1 : 0) | ((G.disableGwXmlGeneration & 1) << 1) | (qbmIObin << 2));
  G.nrPorts = static_cast<std::uint8_t>(P);
  // Four ports with two TCP/IP entries give 0x0402 in the new layout; the older one has just the
  // port count in the low byte.
  a[23] = newLayout ? Pack(T, P) : Pack(P, 0);
  G.nrDevices = static_cast<std::uint8_t>(D + E + 1);
  a[24] = G.nrDevices;
  G.nrObjects = static_cast<std::uint16_t>(O + builtinCount + (qbmIObin ? 11 : 0));
  // Formulas are added for the header alone; the setting keeps the objects without them, as a load
  // leaves it.
  a[25] = static_cast<std::uint16_t>(G.nrObjects + R);
  a[26] = static_cast<std::uint16_t>(K);
  a[27] = G.PortMirrorGr1Mask();
  a[28] = G.PortMirrorGr2Mask();
  a[29] = G.DevInitTimeout;
  a[30] = static_cast<std::uint16_t>(B(static_cast<std::uint8_t>(G.timeZoneCorrection)) |
                                     ((G.useDaylightSavings & 1) << 8));
  if (form >= svVU6 && form <= svHLG && form != svVUV)
    a[30] = static_cast<std::uint16_t>(a[30] | ((G.GPSEnabled & 1) << 9) | ((G.GPSPortStored() & 3) << 10));
  a[31] = 0;
  std::size_t pos = kHeaderWords;
  // The low five bits of a unit's first word are replaced by its number from this table, and the
  // upper bits stay as they are.
  static constexpr std::array<std::uint16_t, 4> kUnitIds{1, 3, 5, 2};
  for (std::size_t u = 0; u < 4; ++u)
    DIDOfilters[u][0] = static_cast<std::uint16_t>((DIDOfilters[u][0] & ~0x1FU) | kUnitIds[u]);
  // Has to come before the copying below, or the image would get the filter values of the last
  // load or save.
  ObjectsToFilters();
  if (FilterSetupIncluded) {
    log(pos, "ZRKDIDOAIfilters");
    std::copy(ZRKDIDOAIfilters.begin(), ZRKDIDOAIfilters.end(), a + pos);
    pos += kZRKFilterWords;
    log(pos, "DIDOfilters");
    for (std::int32_t u = 0; u < U; ++u, pos += kUnitFilterWords)
      std::copy(DIDOfilters[static_cast<std::size_t>(u)].begin(), DIDOfilters[static_cast<std::size_t>(u)].end(),
                a + pos);
  }
  if (modem) {
    log(pos, "ModemSetup");
    std::copy(doc.ModemStp.Data.begin(), doc.ModemStp.Data.end(), a + pos);
    pos += kModemWords;
  }
  std::size_t idx = 0;
  for (Port* p : *doc.PortList) {
    TLogLine(FbinSaveLogText, FbinSaveLogEnds)
        .n(static_cast<std::int64_t>(pos)).t(" P").n(static_cast<std::int64_t>(idx)).t(" ").t(p->Comment());
    std::uint16_t* r = a + pos;
    r[0] = p->baudRate;
    r[1] = Pack(p->Parity, p->stopBits);
    r[2] = p->connectionType();
    r[3] = p->portLinkaddress;
    r[4] = p->IECportASDUaddress;
    // Times too long for a word are held at its maximum: 70000 becomes 65535, where a plain cast
    // would give 4464.
    r[5] = static_cast<std::uint16_t>(std::min<std::uint32_t>(p->pollDelay.val, 65535));
    r[6] = p->IECobjAddrLength;
    r[7] = p->ASDUaddrLen;
    r[8] = p->Protocol;
    r[9] = static_cast<std::uint16_t>(idx);
    // Must mirror the reader: two bytes for svQB5, single bits for the other forms.
    if (form == svQB5)
      r[10] = Pack(p->allowRouting, p->supressEcho);
    else
      r[10] = static_cast<std::uint16_t>((p->allowRouting & 1) | ((p->supressEcho & 1) << 1) |
                                         ((p->resetEventHours & 1) << 3) | ((p->SubTypeUpTimeChoice() & 7) << 5));
    r[11] = p->dataBits;
    r[12] = p->upProtocolSubversionBin();
    r[13] = static_cast<std::uint16_t>(std::min<std::uint32_t>(p->queryTimeout.val, 65535));
    // Held to 255 seconds, because Pack would cut 256 down to 0.
    r[14] = Pack(p->timeoutCount, std::min<std::uint32_t>(p->disableTimeout.val, 255));
    pos += kPortWords;
    ++idx;
  }
  idx = 0;
  for (Device* d : *doc.DeviceList) {
    TLogLine(FbinSaveLogText, FbinSaveLogEnds)
        .n(static_cast<std::int64_t>(pos)).t(" D").n(static_cast<std::int64_t>(idx)).t(" ").t(d->Comment());
    std::uint16_t* r = a + pos;
    r[0] = static_cast<std::uint16_t>(d->objectCount());
    r[1] = static_cast<std::uint16_t>(d->byte_loDevLINKaddr() | (d->InUseBin() << 8) | (d->minTimeSyncBin() << 9) |
                                      (d->timeSyncForwardBin() << 10));
    // Bit 11 is written for svQB5 only and bit 12 for the others only.
    if (form == svQB5) r[1] = static_cast<std::uint16_t>(r[1] | ((d->resetEventHours & 1) << 11));
    else r[1] = static_cast<std::uint16_t>(r[1] | ((d->TakeOver & 1) << 12));
    r[2] = d->loDevASDUaddr();
    r[3] = d->ASDUaddrLen;
    r[4] = d->loDevObjAddrLen;
    r[5] = Lo(static_cast<std::uint32_t>(d->PortNr()));
    r[6] = d->ProtocolSubVersionBin();
    // The lowest eight bits go into the upper half of word 8 and the remaining sixteen into word
    // 9.
    r[8] = static_cast<std::uint16_t>(B(d->SignalBlocking) << 8);
    r[9] = Lo(d->SignalBlocking >> 8);
    pos += kDeviceWords;
    ++idx;
  }
  if (FilterSetupIncluded) {
    for (std::int32_t u = 0; u < U; ++u, pos += kDeviceWords) {
      log(pos, "ID" + std::to_string(u));
      const std::uint16_t id = DIDOfilters[static_cast<std::size_t>(u)][0] & 0x1F;
      // A unit poses as a device with 20 objects: the first unit with its indicator on gets 20,
      // 0x0101 and 2. The reader tests only whether the third word is zero.
      a[pos] = 20;
      a[pos + 1] = static_cast<std::uint16_t>(0x0100 + id);
      a[pos + 2] = doc.LEDPanelIndicatorStates[static_cast<std::size_t>(u)] ? static_cast<std::uint16_t>(id + 1) : 0;
      a[pos + 5] = 100;
    }
    log(pos, "XD");
    a[pos] = 11;
    a[pos + 1] = 0x0100;
    a[pos + 5] = 101;
    pos += kDeviceWords;
  }
  log(pos, "FD");
  // This has to be the last device record, since TextPartPosition takes the number of formulas
  // from there.
  a[pos] = static_cast<std::uint16_t>(R);
  a[pos + 1] = 0x0100;
  a[pos + 5] = 0xFFFF;
  pos += kDeviceWords;
  doc.setObject61850DownAdresses();
  // The words that device objects, built-in objects and formulas have in the same places.
  auto common = [&](std::uint16_t* r, Objekt* o) {
    const std::uint32_t up = o->objectAddrUp();
    r[4] = Lo(up);
    r[5] = Pack(up >> 16, o->HighDeadBand);
    r[6] = o->MidDeadBand;
    r[7] = Pack(o->critMin, o->critMax);
    r[16] = o->forbiddenPorts();
  };
  // Formulas ask for no LowMax, as their words 8 and 9 are already taken by other values.
  auto floats = [&](std::uint16_t* r, Objekt* o, bool withLowMax) {
    if (withLowMax) {
      r[8] = Lo(FloatBits(o->LowMax));
      r[9] = Lo(FloatBits(o->LowMax) >> 16);
    }
    r[10] = Lo(FloatBits(o->LowMin));
    r[11] = Lo(FloatBits(o->LowMin) >> 16);
    r[12] = Lo(FloatBits(o->HiMax));
    r[13] = Lo(FloatBits(o->HiMax) >> 16);
    r[14] = Lo(FloatBits(o->HiMin));
    r[15] = Lo(FloatBits(o->HiMin) >> 16);
  };
  const std::uint16_t S = G.softWver();
  idx = 0;
  for (Device* d : *doc.DeviceList) {
    const Port* owner = d->OwnerPortQuiet();
    const bool fnCase = owner && owner->Protocol == 1 && d->ProtocolSubVersionNr() == 3;
    std::int32_t j = 0;
    for (Objekt* o : d->ObjectList()) {
      TLogLine(FbinSaveLogText, FbinSaveLogEnds)
          .n(static_cast<std::int64_t>(pos)).t(" ").n(posNr).t(" D").n(static_cast<std::int64_t>(idx)).t("-").n(j)
          .t(" (").n(o->objectAddrUp()).t(",").n(o->objectAddrDown()).t(") ").t(o->Comment());
      o->PosInBin = static_cast<std::int32_t>(posNr++);
      // The record holds the index less one, so 0 has no form of its own and is raised to 1 in the
      // document too.
      if (o->index == 0) o->index = 1;
      std::uint16_t* r = a + pos;
      // Type 4 is stored as 3, so an object of that type comes back as type 3.
      std::uint8_t type = o->objectType() == 4 ? 3 : o->objectType();
      r[0] = static_cast<std::uint16_t>((type & 0x7F) | ((NoFlagsVersion(S) ? (o->noFlags & 1) : 0) << 7) |
                                        ((o->invertResult & 1) << 8) | ((o->callingforbidden & 1) << 9) |
                                        ((o->analogGroup & 3) << 10) | (o->usedInFormulasBin() << 15));
      r[1] = Pack(o->objectSubTypeUp(), o->objectSubTypeDown);
      // Objects of a sensor subtype are given addresses by their place in the device: the third
      // one gets 1002.
      std::uint32_t down = o->isSensorSubType() ? static_cast<std::uint32_t>(j + 1000) : o->objectAddrDown();
      if (fnCase) {
        // Both codes take the place of the address, and word 3 carries the index alone.
        r[2] = Pack(o->fnCode, o->infoCode);
        r[3] = static_cast<std::uint16_t>((o->index - 1) << 8);
      } else {
        r[2] = Lo(down);
        r[3] = Pack(down >> 16, o->index - 1);
      }
      common(r, o);
      floats(r, o, true);
      r[17] = o->channelNr;
      pos += kObjectWords;
      ++j;
    }
    ++idx;
  }
  if (qbmIObin) {
    const std::size_t start = pos;
    for (std::int32_t i = 0; i < std::min(11, doc.qbmio().Count()); ++i) {
      Objekt* o = doc.qbmio().Items(i);
      std::uint16_t* r = a + start + kObjectWords * static_cast<std::size_t>(i);
      TLogLine(FbinSaveLogText, FbinSaveLogEnds)
          .n(static_cast<std::int64_t>(start + kObjectWords * static_cast<std::size_t>(i))).t(" ").n(posNr).t(" G-")
          .n(i).t(" (").n(o->objectAddrUp()).t(",").n(o->objectAddrDown()).t(") ").t(o->Comment());
      o->PosInBin = static_cast<std::int32_t>(posNr++);
      r[0] = o->GetioType();
      r[1] = o->SubTypeUp();
      r[2] = Lo(o->objectAddrDown());
      r[3] = B(o->objectAddrDown() >> 16);
      r[4] = Lo(o->objectAddrUp());
      r[5] = B(o->objectAddrUp() >> 16);
      r[16] = o->forbiddenPorts();
    }
    // Moves over the whole block, however few objects there are; the unused rest stays zero, and
    // the reader steps by the same length.
    pos += kQBMBlockWords;
  }
  if (FilterSetupIncluded) {
    for (std::size_t k = 0; k < builtinCount; ++k, pos += kObjectWords) {
      const bool zrk = k >= 20 * static_cast<std::size_t>(U);
      const std::int32_t u = static_cast<std::int32_t>(k / 20), j = static_cast<std::int32_t>(k % 20);
      const std::int32_t i = static_cast<std::int32_t>(k - 20 * static_cast<std::size_t>(U));
      Objekt* o = zrk ? doc.GetZRKDIDOAIobj(i) : doc.GetDIDOobj(u, j);
      // A missing object leaves a record of zeros, and the loop still moves on by its length.
      if (!o) continue;
      TLogLine(FbinSaveLogText, FbinSaveLogEnds)
          .n(static_cast<std::int64_t>(pos)).t(" ").n(posNr).t(" R").n(zrk ? U : u).t("-").n(zrk ? i : j)
          .t(" (").n(o->objectAddrUp()).t(",").n(o->objectAddrDown()).t(") ").t(o->Comment());
      o->PosInBin = static_cast<std::int32_t>(posNr++);
      std::uint16_t* r = a + pos;
      r[0] = static_cast<std::uint16_t>(B(o->objectType()) | ((o->invertResult & 1) << 8) |
                                        ((o->callingforbidden & 1) << 9));
      r[1] = Pack(o->objectSubTypeUp(), o->objectSubTypeDown);
      // Word 3 is the down address's upper half here, not the index byte of a device object.
      r[2] = Lo(o->objectAddrDown());
      r[3] = Lo(o->objectAddrDown() >> 16);
      common(r, o);
      floats(r, o, true);
    }
  }
  for (std::size_t j = 0; j < R; ++j, pos += kObjectWords) {
    ObjektFrm* f = doc.GetFrmObjX(static_cast<std::int32_t>(j));
    // Changes the formula in the document as well as the record.
    if (form != svQB5) f->DIDO = 1;
    TLogLine(FbinSaveLogText, FbinSaveLogEnds)
        .n(static_cast<std::int64_t>(pos)).t(" ").n(posNr).t(" F-").n(static_cast<std::int64_t>(j))
        .t(" (").n(f->objectAddrUp()).t(",").n(f->objectAddrDown()).t(") ").t(f->Comment());
    f->PosInBin = static_cast<std::int32_t>(posNr++);
    std::uint16_t* r = a + pos;
    r[0] = static_cast<std::uint16_t>(B(f->objectType()) | ((f->invertResult & 1) << 8) |
                                      ((f->callingforbidden & 1) << 9) | (f->byte_FormulaBlinkLED() << 12) |
                                      ((f->byte_FormulaExecutionCount() & 3) << 13));
    const std::uint32_t delay = f->FormulaDelay.val;
    // Tenths of a second reach up to 255, or 25.5 seconds; longer delays are counted in minutes.
    // 180000 ms would be 1800 tenths and becomes 3 with the minutes bit set.
    std::uint32_t factor = delay / 100;
    bool minutes = false;
    if (factor >= 256) {
      factor = std::min<std::uint32_t>(delay / 60000, 255);
      minutes = true;
    }
    if (form == svQB5)
      r[1] = f->objectSubTypeUp();
    else
      r[1] = static_cast<std::uint16_t>((f->objectSubTypeUp() & 7) | ((minutes ? 1 : 0) << 3) |
                                        ((f->enableFirstControl & 1) << 4));
    const std::uint32_t down = f->objectAddrDown();
    r[2] = Lo(down);
    r[3] = Lo(down >> 16);
    common(r, f);
    // Pack keeps the low eight bits of the denied outputs beside the delay, and the next word
    // takes the sixteen above them.
    r[8] = Pack(factor, f->FormulaDenyDO());
    r[9] = Lo(f->FormulaDenyDO() >> 8);
    floats(r, f, false);
    r[17] = Pack(f->DIDO, f->alarmNr);
  }
  for (std::size_t j = 0; j < R; ++j) {
    TFormulaMembersList& list = doc.GetFrmObjX(static_cast<std::int32_t>(j))->FormulaMembers();
    for (int m = 0; m < list.Count(); ++m, pos += kMemberWords) {
      TLogLine(FbinSaveLogText, FbinSaveLogEnds)
          .n(static_cast<std::int64_t>(pos)).t(" M").n(static_cast<std::int64_t>(j)).t("-").n(m);
      // Works on a copy, so the formula's own step keeps the address while the image gets the
      // position.
      FormulaMember fm = list[m];
      fm.formulaID = static_cast<std::uint16_t>(j);
      if (fm.operandType == kOperandAddr) {
        const std::uint32_t* at = PositionOf(fm.operand);
        // PrepareFormulas has already refused unknown addresses, so arriving here means that the
        // list and the steps no longer agree.
        if (!at) throw Error("BIN image: a formula step names an address with no position");
        fm.operand = *at;
      }
      const auto mw = fm.ToWords();
      std::copy(mw.begin(), mw.end(), a + pos);
    }
  }
  if (newLayout) {
    log(pos, "tcp data");
    idx = 0;
    for (Port* p : *doc.PortList) {
      if (IsTcpPort(p)) {
        TCPIP t = p->tcp_ip();
        // The entry names its port in the high byte of its first word, and the low byte is kept.
        // The port stores the renumbered entry too.
        t.SetWord(0, static_cast<std::uint16_t>((t.GetWord(0) & 0xFF) | (idx << 8)));
        p->Settcp_ip(t);
        for (int k = 0; k < 6; ++k) a[pos++] = t.GetWord(k);
      }
      ++idx;
    }
    log(pos, "61850 strings");
    a[pos++] = static_cast<std::uint16_t>((refBytes.size() + 1) / 2);
    // Even bytes go into the low half of a word and odd ones into the high half. They are combined
    // with OR, which relies on the words being zero before.
    for (std::size_t k = 0; k < refBytes.size(); ++k)
      a[pos + k / 2] = static_cast<std::uint16_t>(a[pos + k / 2] | (refBytes[k] << (k % 2 ? 8 : 0)));
    pos += (refBytes.size() + 1) / 2;
  }
  if (!newLayout) {
    // The older layout has no room for these: say what the devices will not get.
    std::string lost;
    std::string tcpPorts;
    idx = 0;
    for (Port* p : *doc.PortList) {
      if (IsTcpPort(p)) tcpPorts += (tcpPorts.empty() ? "" : ", ") + std::to_string(idx);
      ++idx;
    }
    if (!tcpPorts.empty()) lost = "the TCP/IP entries of port(s) " + tcpPorts;
    std::size_t refs = 0, selections = 0;
    for (Device* d : *doc.DeviceList) {
      for (Objekt* o : d->ObjectList())
        if (!o->S61850().empty()) ++refs;
      if (!d->iec61850().FileName.empty() || !d->iec61850().iedName.empty()) ++selections;
    }
    auto also = [&](const std::string& what) { lost += (lost.empty() ? "" : ", ") + what; };
    if (refs > 0) also("the IEC 61850 references of " + std::to_string(refs) + " object(s)");
    if (selections > 0) also("the IEC 61850 selections of " + std::to_string(selections) + " device(s)");
    // Goes into the save log only; no error is reported and the save continues.
    if (!lost.empty())
      TLogLine(FbinSaveLogText, FbinSaveLogEnds)
          .n(static_cast<std::int64_t>(pos))
          .t(" WARNING: software version ")
          .n(S)
          .t(" is not above 1022, so the image leaves out ")
          .t(lost);
  }
  log(pos, "compressed data");
  if (!trimmable) {
    // get() joins the packing thread, and only then may the text be cut back. If no thread was
    // started, the packing happens here.
    packed = packing.valid() ? packing.get() : Bzip2Compress(text);
    text.resize(textOnly);
  }
  size += (packed.size() + 1) / 2;
  if (size > 0xFFFFFFFFull) {
    image.clear();
    return false;
  }
  // Adds the words for the text part as zeros, which the OR below needs, and keeps the records.
  // The buffer may have moved, so the pointer is taken anew.
  image.resize(size, 0);
  a = image.data();
  // Set before the checksum, which includes this word.
  a[0] = Lo(static_cast<std::uint32_t>(size));
  for (std::size_t k = 0; k < packed.size(); ++k)
    a[pos + k / 2] = static_cast<std::uint16_t>(a[pos + k / 2] |
                                                (static_cast<std::uint8_t>(packed[k]) << (k % 2 ? 8 : 0)));
  pos += (packed.size() + 1) / 2;
  // The size was computed before the records were written, so a block whose count and writing
  // differ shows up here. One word is left over for the checksum.
  if (pos != size - 1) throw Error("BIN image layout: " + std::to_string(pos) + " words written of " +
                                   std::to_string(size - 1));
  CRC_calc = Checksum(a, size);
  a[size - 1] = CRC_calc;
  return true;
}

// Cuts the log into lines at the first request after a save, so a save whose log nobody reads does
// not pay for it. The returned list is replaced by the next save.
const std::vector<std::string>& TBINFormat::binSaveLog() const {
  if (!FbinSaveLogCut) {
    FbinSaveLog.clear();
    FbinSaveLog.reserve(FbinSaveLogEnds.size());
    std::size_t from = 0;
    for (const std::size_t e : FbinSaveLogEnds) {
      FbinSaveLog.emplace_back(FbinSaveLogText, from, e - from);
      from = e;
    }
    FbinSaveLogCut = true;
  }
  return FbinSaveLog;
}

// ---- Files ----

std::vector<std::uint16_t> TBINFileFormat::ReadWords(const std::string& fname) {
  std::string bytes;
  int err = 0;
  const TFileReadResult r = ReadFileBytes(fname, bytes, &err, kMaxFileBytes);
  if (r == frTooLarge)
    throw Error("\"" + fname + "\" is larger than a configuration image can be (" +
                std::to_string(kMaxFileBytes / (1024 * 1024)) + " MiB)");
  if (r != frOK) throw Error("\"" + fname + "\": " + FileReadFailureText(r, err, kMaxFileBytes));
  // A last odd byte is dropped: five bytes give two words. The bytes are put together low first by
  // hand, so the result does not depend on the machine's own order.
  std::vector<std::uint16_t> words(bytes.size() / 2);
  for (std::size_t k = 0; k < words.size(); ++k)
    words[k] = static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[2 * k]) |
                                          (static_cast<std::uint8_t>(bytes[2 * k + 1]) << 8));
  return words;
}

// A file that cannot be read raises gw::Error, while one whose content is refused gives false with
// a report.
bool TBINFileFormat::BinaryFileRead(const std::string& fname) {
  const std::vector<std::uint16_t> words = ReadWords(fname);
  if (!Doc()) return false;
  // A file that is no intact image leaves the configuration as it was.
  return LoadImage(words.data(), words.size());
}

bool TBINFileFormat::BinaryFileWrite(const std::string& fname, std::int32_t MakeSetupVer, bool writeGWPart) {
  if (!Doc()) return false;
  // Setup versions up to 1 are raised to 3, so files written this way always have the modem block.
  if (MakeSetupVer <= 1) MakeSetupVer = 3;
  TGeneralConf& G = *Doc()->GeneralConf;
  G.QB5setupVerMin = 1;
  G.QB5setupVerMax = static_cast<std::uint16_t>(MakeSetupVer);
  // Such a version would give the older layout, so it is replaced before the image is built, and
  // the change stays in the settings.
  if (G.softWver() <= 1 && Doc()->product()->baseForm() != svQB5) G.SetsoftWver(1171);
  std::vector<std::uint16_t> image;
  if (!ObjectsToArray(image, MakeSetupVer, writeGWPart)) return false;
  return BinaryFileWrite(fname, image.data(), image.size());
}

bool TBINFileFormat::BinaryFileWrite(const std::string& fname, const std::uint16_t* arrayP, std::size_t len) {
  // A file the reader refuses is no save: the one there stays.
  if (2 * static_cast<std::uint64_t>(len) > kMaxFileBytes) {
    ReportError("The configuration image takes " + std::to_string((2 * static_cast<std::uint64_t>(len) + 1048575) / 1048576) +
                    " MiB, more than the " + std::to_string(kMaxFileBytes / (1024 * 1024)) +
                    " MiB a BIN file may hold: \"" + fname + "\" is not written",
                "Error.");
    return false;
  }
  // Written low byte first, the order ReadWords expects.
  std::string bytes(2 * len, '\0');
  for (std::size_t k = 0; k < len; ++k) {
    bytes[2 * k] = static_cast<char>(arrayP[k] & 0xFF);
    bytes[2 * k + 1] = static_cast<char>(arrayP[k] >> 8);
  }
  int err = 0;
  const TFileWriteResult r = WriteFileReplacing(fname, bytes, &err);
  if (r != fwOK) {
    ReportError(WriteFailureText(fname, r, err), "Error.");
    return false;
  }
  return true;
}

// Takes only the header and the product code from the file; ports, devices and objects are not
// loaded.
bool TBINFileFormat::LoadInfo(const std::string& fileName) {
  const std::vector<std::uint16_t> words = ReadWords(fileName);
  return LoadInfoArr(words.data(), words.size());
}

bool TBINFileFormat::FileSave(const std::string& fileName) { return BinaryFileWrite(fileName, 3, true); }

bool TBINFileFormat::FileLoad(const std::string& fileName) { return BinaryFileRead(fileName); }

}  // namespace gw
