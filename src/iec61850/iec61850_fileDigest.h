#pragma once
// Reading an SCL file whole, once, and knowing its MD5 without reading it again while it
// is unchanged: the loaded-file list asks for the digest of every file before it decides
// between a cache and a parse, and hashing a large file costs more than reading its cache.
#include <cstdint>
#include <memory>
#include <string>

namespace gw {

// What the file system tells about a file's content: equal identities before and after
// an operation mean nobody wrote the file in between.
struct TFileIdentity {
  std::uint64_t dev = 0, ino = 0;
  std::int64_t size = -1;
  std::int64_t mtimeNs = 0, ctimeNs = 0;
  bool operator==(const TFileIdentity&) const = default;
};

// The identity of a regular file (links followed); false when there is none.
bool FileIdentityOf(const std::string& path, TFileIdentity& id);

// The bytes of a file in pugixml's allocator, so that a document can take them over.
struct TFileBuffer {
  TFileBuffer() = default;
  TFileBuffer(const TFileBuffer&) = delete;
  TFileBuffer& operator=(const TFileBuffer&) = delete;
  TFileBuffer(TFileBuffer&& o) noexcept;
  TFileBuffer& operator=(TFileBuffer&& o) noexcept;
  ~TFileBuffer();
  char* Release();

  char* data = nullptr;
  std::size_t size = 0;
  TFileIdentity id;
};

// Reads a regular file whole. Fails with gw::Error naming the file when it cannot be
// opened or read, is no regular file, is larger than maxBytes or changed while it was read.
TFileBuffer ReadFileBuffer(const std::string& path, std::uint64_t maxBytes);

// The MD5 (32 upper-case hex digits) remembered for the file at this full path with this
// identity, or empty text. A digest is remembered only for a file whose times lie a few
// seconds back: a file written twice within one clock tick could otherwise keep its
// identity and change its content.
std::string KnownFileMD5(const std::string& fullPath, const TFileIdentity& id);
void RememberFileMD5(const std::string& fullPath, const TFileIdentity& id, const std::string& md5);
// Forgets every remembered digest (tests).
void ForgetFileMD5s();

// The file's MD5, from memory when the file is unchanged, else read and hashed.
std::string FileMD5HexKnown(const std::string& fullPath, std::uint64_t maxBytes);

// 32 hex digits, nothing else: the only text a cache file may be named by.
bool IsMD5Hex(const std::string& s);

}  // namespace gw
