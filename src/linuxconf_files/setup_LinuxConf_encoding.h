#pragma once
// Text encodings of configuration files: their names in files, byte-order marks and the
// "Encoding:" field of a CSV first line. Conversions to and from UTF-8 happen here, at the
// file edge; the 8-bit code page goes through the foundation's iconv helpers.
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <utility>
#include <string_view>

#include "gw_error.h"

namespace gw {

// An encoding name that neither the code page table nor iconv knows.
class EEncodingError : public Error {
 public:
  using Error::Error;
};

enum TEncodingKind : std::uint8_t { ek_ASCII, ek_UTF8, ek_UTF16LE, ek_UTF16BE, ek_CodePage };

class TEncoding {
 public:
  TEncoding() = default;

  static TEncoding ASCII();
  static TEncoding UTF8();
  static TEncoding Unicode();           // UTF-16 little endian
  static TEncoding BigEndianUnicode();  // UTF-16 big endian
  // The system ANSI encoding: the code page of the setting (DefaultCodePage()).
  static TEncoding ANSI();
  // The code page of a Windows code page number (1252, 1257, 28591, ...); 65001, 1200,
  // 1201 and 20127 give UTF-8, UTF-16 LE, UTF-16 BE and ASCII. Unknown numbers raise.
  static TEncoding FromCodePage(std::uint32_t number);
  // A code page by its iconv name ("WINDOWS-1257", "KOI8-R"); unknown names raise.
  static TEncoding FromIconvName(const std::string& name);

  TEncodingKind Kind() const { return kind_; }
  // Windows code page number; 0 for an iconv encoding outside the table.
  std::uint32_t CodePage() const { return codePage_; }
  const std::string& IconvName() const { return iconv_; }

  // The byte-order mark this encoding writes and recognises (empty for 8-bit encodings).
  std::string Preamble() const;
  // Bytes of this encoding (without a mark) to UTF-8 and back. Characters the encoding
  // cannot hold become "?".
  std::string Decode(std::string_view bytes) const;
  std::string Encode(std::string_view utf8) const;
  // The first character of a UTF-8 text that this encoding cannot hold, as UTF-8 with its
  // byte position; empty when it holds every character.
  std::string FirstUnencodable(std::string_view utf8, std::size_t* position = nullptr) const;
  // Encode and FirstUnencodable from one encoding of the text: the bytes, and in
  // unencodable the first character the encoding cannot hold (empty when it holds all).
  std::string EncodeChecked(std::string_view utf8, std::string& unencodable, std::size_t* position = nullptr) const;
  // Whether a text of ASCII characters alone is written as its own bytes and read back
  // from them, so that it needs no conversion either way.
  bool KeepsAscii() const;

  bool operator==(const TEncoding& o) const;

 private:
  TEncoding(TEncodingKind kind, std::uint32_t codePage, std::string iconv)
      : kind_(kind), codePage_(codePage), iconv_(std::move(iconv)) {}

  TEncodingKind kind_ = ek_CodePage;
  std::uint32_t codePage_ = 1252;
  std::string iconv_ = "WINDOWS-1252";
};

// True when every byte is below 0x80.
bool IsAsciiText(std::string_view s);

// "ascii", "utf8", or the name with the code page number first ("1257 (Baltic - Windows)").
std::string EncodingToName(const TEncoding& e);
// Empty and "ansi" give ANSI, "ascii", "utf8"/"utf-8", a name whose first piece is a code
// page number, or an iconv name. Anything else raises EEncodingError naming it.
TEncoding EncodingFromName(std::string_view name);

// Reads up to 4 bytes; a mark leaves the stream after it, no mark leaves it at 0 and
// gives ANSI. True when a mark was found.
bool DetectStreamBOM(std::istream& stream, TEncoding& encoding);
// The same on a buffer: the encoding of the mark and its length (0 without a mark).
std::size_t DetectBufferBOM(std::string_view bytes, TEncoding& encoding);
bool FileBOMEncoding(const std::string& fileName, TEncoding& encoding);
bool FileHasBOM(const std::string& fileName);
std::optional<TEncoding> EncodingFromFirstLine(std::string_view line);
std::optional<TEncoding> DetectFileEncoding(const std::string& fileName);

// Whole texts: with an encoding given, a matching mark is skipped; without one a mark
// decides and a text without a mark is read as ANSI.
std::string DecodeTextBytes(std::string_view bytes, const std::optional<TEncoding>& encoding);
// The encoding of a device file's bytes: its mark (markLength its bytes), else UTF-8 when
// the bytes are valid UTF-8, else the ANSI code page.
TEncoding DetectTextEncoding(std::string_view bytes, std::size_t& markLength);

}  // namespace gw
