#pragma once
// bzip2 framing of the BIN image's compressed text part: compress with block size 9,
// unpack with one retry without the last byte (an odd byte count leaves a pad byte
// behind the stream), and split the unpacked bytes into lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

// Unpacked bytes beyond this are refused: a few kilobytes of bzip2 can stand for
// gigabytes of text.
inline constexpr std::size_t kBzip2UnpackLimit = 64u * 1024u * 1024u;

// The ten bytes "BZh91AY&SY" at words index..index+4, low byte first; false when the
// five words are not all there.
bool IsBzip2Signature(const std::uint16_t* words, std::size_t count, std::size_t index);
// One stream, block size 9. Raises gw::Error("error N") on a library error.
std::string Bzip2Compress(std::string_view source);
// Decompresses into dest (cleared first). Raises gw::Error on corrupt, truncated or
// over-long data; dest then holds what came out before the fault.
void Bzip2Decompress(std::string_view compressed, std::string& dest, std::size_t limit = kBzip2UnpackLimit);
// The whole stream, then once more without its last byte; dest holds the longer of the
// two partial results when both fail.
bool Bzip2DecompressRetry(std::string& dest, std::string_view compressed, std::size_t limit = kBzip2UnpackLimit);
// Splits at CR LF, CR or LF; a final line break makes no extra empty line.
std::vector<std::string> SplitTextLines(std::string_view bytes);
// The same lines as views into bytes, which must outlive them.
std::vector<std::string_view> SplitTextLineViews(std::string_view bytes);
// The bytes of words start..length-2 unpacked and split into raw lines (not decoded);
// the lines are handed back whether or not the unpacking succeeded.
bool UnpackTextPart(const std::uint16_t* words, std::size_t length, std::size_t start,
                    std::vector<std::string>& lines, std::size_t limit = kBzip2UnpackLimit);
// The same unsplit: text holds what came out.
bool UnpackTextPartBytes(const std::uint16_t* words, std::size_t length, std::size_t start, std::string& text,
                         std::size_t limit = kBzip2UnpackLimit);

}  // namespace gw
