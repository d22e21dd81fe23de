#include "setup_bzip.h"

#include <bzlib.h>

#include <algorithm>
#include <cstring>

#include "gw_error.h"

namespace gw {

namespace {

constexpr std::size_t kChunk = 65536;

[[noreturn]] void LibError(int rc) { throw Error("error " + std::to_string(rc)); }

}  // namespace

bool IsBzip2Signature(const std::uint16_t* words, std::size_t count, std::size_t index) {
  static constexpr char kSig[] = "BZh91AY&SY";
  if (!words || index > count || count - index < 5) return false;
  for (std::size_t i = 0; i < 5; ++i) {
    const std::uint16_t w = words[index + i];
    if (static_cast<char>(w & 0xFF) != kSig[2 * i] || static_cast<char>(w >> 8) != kSig[2 * i + 1]) return false;
  }
  return true;
}

std::string Bzip2Compress(std::string_view source) {
  bz_stream s{};
  int rc = BZ2_bzCompressInit(&s, 9, 0, 0);
  if (rc != BZ_OK) LibError(rc);
  std::string out;
  out.resize(source.size() + source.size() / 100 + 600);
  s.next_in = const_cast<char*>(source.data());
  s.avail_in = static_cast<unsigned>(source.size());
  std::size_t used = 0;
  for (;;) {
    if (used == out.size()) out.resize(out.size() * 2);
    s.next_out = out.data() + used;
    s.avail_out = static_cast<unsigned>(std::min<std::size_t>(out.size() - used, 1u << 30));
    const unsigned before = s.avail_out;
    rc = BZ2_bzCompress(&s, BZ_FINISH);
    used += before - s.avail_out;
    if (rc == BZ_STREAM_END) break;
    if (rc < 0) {
      BZ2_bzCompressEnd(&s);
      LibError(rc);
    }
  }
  BZ2_bzCompressEnd(&s);
  out.resize(used);
  return out;
}

namespace {

// Bzip2Decompress, which also says how many bytes followed the stream's end (they are
// an error there).
std::size_t Unpack(std::string_view compressed, std::string& dest, std::size_t limit) {
  dest.clear();
  // Text of the image compresses about tenfold: one growth step less for most.
  dest.reserve(std::min<std::size_t>(limit, 8 * compressed.size() + kChunk));
  bz_stream s{};
  int rc = BZ2_bzDecompressInit(&s, 0, 0);
  if (rc != BZ_OK) LibError(rc);
  s.next_in = const_cast<char*>(compressed.data());
  s.avail_in = static_cast<unsigned>(compressed.size());
  char buf[kChunk];
  for (;;) {
    s.next_out = buf;
    s.avail_out = sizeof buf;
    rc = BZ2_bzDecompress(&s);
    const std::size_t got = sizeof buf - s.avail_out;
    if (dest.size() + got > limit) {
      BZ2_bzDecompressEnd(&s);
      throw Error("the compressed text part unpacks to more than " + std::to_string(limit / (1024 * 1024)) +
                  " MiB");
    }
    dest.append(buf, got);
    if (rc == BZ_STREAM_END) break;
    if (rc < 0) {
      BZ2_bzDecompressEnd(&s);
      LibError(rc);
    }
    // No progress and no input left: the stream is cut short.
    if (got == 0 && s.avail_in == 0) {
      BZ2_bzDecompressEnd(&s);
      throw Error("the compressed text part ends before its stream does");
    }
  }
  BZ2_bzDecompressEnd(&s);
  return s.avail_in;
}

}  // namespace

void Bzip2Decompress(std::string_view compressed, std::string& dest, std::size_t limit) {
  // Bytes after the stream's end are not part of it: the pad byte, or damage.
  if (Unpack(compressed, dest, limit) != 0) throw Error("the compressed text part has bytes after its stream");
}

bool Bzip2DecompressRetry(std::string& dest, std::string_view compressed, std::size_t limit) {
  try {
    // Only the last byte after the end (the pad byte): the retry without it would unpack
    // the same stream to the same end, so it is not run again.
    if (Unpack(compressed, dest, limit) <= 1) return true;
  } catch (const Error&) {
  }
  std::string first = std::move(dest);
  if (!compressed.empty()) {
    try {
      Bzip2Decompress(compressed.substr(0, compressed.size() - 1), dest, limit);
      return true;
    } catch (const Error&) {
    }
  }
  if (first.size() > dest.size()) dest = std::move(first);
  return false;
}

std::vector<std::string_view> SplitTextLineViews(std::string_view bytes) {
  std::vector<std::string_view> lines;
  // Room for every line at once (exact when all end alike).
  const auto breaks =
      std::max(std::count(bytes.begin(), bytes.end(), '\n'), std::count(bytes.begin(), bytes.end(), '\r'));
  lines.reserve(static_cast<std::size_t>(breaks) + 1);
  // The breaks are searched (memchr) rather than every byte tested: the next LF is kept
  // until passed, and a CR only looked for before it.
  constexpr std::size_t none = std::string_view::npos;
  const std::size_t n = bytes.size();
  std::size_t start = 0;
  std::size_t lf = bytes.find('\n');
  while (start < n) {
    if (lf != none && lf < start) lf = bytes.find('\n', start);
    const std::size_t cr = bytes.substr(0, lf == none ? n : lf).find('\r', start);
    const std::size_t brk = cr != none ? cr : lf;
    if (brk == none) {
      lines.push_back(bytes.substr(start));
      break;
    }
    lines.push_back(bytes.substr(start, brk - start));
    start = brk + 1;
    if (bytes[brk] == '\r' && start < n && bytes[start] == '\n') ++start;
  }
  return lines;
}

std::vector<std::string> SplitTextLines(std::string_view bytes) {
  const std::vector<std::string_view> views = SplitTextLineViews(bytes);
  return {views.begin(), views.end()};
}

bool UnpackTextPartBytes(const std::uint16_t* words, std::size_t length, std::size_t start, std::string& text,
                         std::size_t limit) {
  text.clear();
  if (!words || length < 1 || start >= length - 1) return false;
  std::string packed;
  packed.resize(2 * (length - 1 - start));
  for (std::size_t k = start; k < length - 1; ++k) {
    packed[2 * (k - start)] = static_cast<char>(words[k] & 0xFF);
    packed[2 * (k - start) + 1] = static_cast<char>(words[k] >> 8);
  }
  return Bzip2DecompressRetry(text, packed, limit);
}

bool UnpackTextPart(const std::uint16_t* words, std::size_t length, std::size_t start,
                    std::vector<std::string>& lines, std::size_t limit) {
  std::string text;
  const bool ok = UnpackTextPartBytes(words, length, start, text, limit);
  lines = SplitTextLines(text);
  return ok;
}

}  // namespace gw
