#include "SCL.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "gw_text.h"

namespace gw {

#define GW_XB_TABLE "SCL_table.h"
#include "xml_binding_define.h"
#undef GW_XB_TABLE

std::shared_ptr<TXMLDocument> NewSCLDocument() { return TXMLDocument::Create(TXMLDocOptions{}); }

std::int32_t XMLNestingDepth(std::string_view x, std::int32_t stopAbove) {
  std::int32_t depth = 0, deepest = 0;
  const std::size_t n = x.size();
  auto skipTo = [&x](std::size_t from, std::string_view end) {
    std::size_t p = x.find(end, from);
    return p == std::string_view::npos ? x.size() : p + end.size();
  };
  // The ">" that ends a tag or declaration: outside quotes and, for a declaration with
  // an internal subset, outside its brackets. n when there is none.
  auto closeOf = [&x, n](std::size_t p, bool brackets) {
    int open = 0;
    char quote = 0;
    for (; p < n; ++p) {
      const char c = x[p];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (brackets && c == '[') {
        ++open;
      } else if (brackets && c == ']') {
        --open;
      } else if (c == '>' && open <= 0) {
        break;
      }
    }
    return p;
  };
  std::size_t i = 0;
  while (i < n) {
    std::size_t lt = x.find('<', i);
    if (lt == std::string_view::npos) break;
    std::string_view rest = x.substr(lt);
    if (rest.starts_with("<!--")) {
      i = skipTo(lt + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      i = skipTo(lt + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      i = skipTo(lt + 2, "?>");
    } else if (rest.starts_with("<!")) {
      // A declaration, with an internal subset in brackets.
      i = closeOf(lt + 2, true) + 1;
    } else if (rest.starts_with("</")) {
      if (depth > 0) --depth;
      i = skipTo(lt + 2, ">");
    } else {
      // A start tag: up to its ">" outside attribute values.
      const std::size_t p = closeOf(lt + 1, false);
      const bool empty = p < n && p > lt + 1 && x[p - 1] == '/';
      if (!empty) {
        ++depth;
        if (depth > deepest) {
          deepest = depth;
          if (deepest > stopAbove) return deepest;
        }
      } else if (depth + 1 > deepest) {
        deepest = depth + 1;
        if (deepest > stopAbove) return deepest;
      }
      i = p + 1;
    }
  }
  return deepest;
}

TXMLSCL BindSCL(const std::shared_ptr<TXMLDocument>& doc) { return doc->GetDocBinding<TXMLSCL>("SCL", ""); }

namespace {

void CheckDepth(std::string_view bytes, const TSCLReadLimits& limits, const std::string& where) {
  std::string converted;
  std::string_view text = bytes;
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    // Scan a UTF-8 copy; the parser reads the original.
    const bool be = bytes[0] == '\xFE';
    std::u16string u;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
      u.push_back(static_cast<char16_t>(be ? (a << 8) | b : (b << 8) | a));
    }
    converted = Utf16ToUtf8(u);
    text = converted;
  }
  if (XMLNestingDepth(text, limits.MaxDepth) > limits.MaxDepth)
    throw ESCLLimitError(where + ": elements are nested deeper than " + std::to_string(limits.MaxDepth) +
                         " levels");
}

void CheckSize(std::uint64_t size, const TSCLReadLimits& limits, const std::string& where) {
  if (size > limits.MaxFileBytes)
    throw ESCLLimitError(where + " is too large for an SCL file (" + std::to_string(size) + " bytes, at most " +
                         std::to_string(limits.MaxFileBytes) + ")");
}

// The shared reader's way, for texts it has to convert first and for its messages.
TXMLSCL LoadConverted(const std::string& bytes, const std::string& where) {
  auto doc = NewSCLDocument();
  try {
    doc->LoadFromText(bytes);
  } catch (const EXMLDocError& e) {
    std::string_view m = e.what();
    if (m.starts_with("XML text: ")) m.remove_prefix(10);
    throw EXMLDocError(where + ": " + std::string(m));
  }
  return BindSCL(doc);
}

// Parses UTF-8 text in place: the buffer (from the parser's allocator) becomes the
// document's, so a large file is held once. Null when the text does not parse.
std::shared_ptr<TXMLDocument> ParseInPlace(char* buffer, std::size_t size) {
  auto doc = NewSCLDocument();
  if (!doc->TryLoadUtf8InPlace(buffer, size)) return nullptr;
  return doc;
}

TXMLSCL LoadChecked(const std::string& bytes, const TSCLReadLimits& limits, const std::string& where) {
  CheckSize(bytes.size(), limits, where);
  CheckDepth(bytes, limits, where);
  if (XMLTextIsPlainUtf8(bytes)) {
    auto* buffer = static_cast<char*>(pugi::get_memory_allocation_function()(bytes.size() + 1));
    if (!buffer) throw std::bad_alloc();
    std::memcpy(buffer, bytes.data(), bytes.size());
    if (auto doc = ParseInPlace(buffer, bytes.size())) return BindSCL(doc);
  }
  return LoadConverted(bytes, where);
}

}  // namespace

TXMLSCL LoadSCLFile(const std::filesystem::path& file, const TSCLReadLimits& limits) {
  const std::string where = "File \"" + file.string() + "\"";
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (!ec) CheckSize(size, limits, where);
  std::ifstream in(file, std::ios::binary);
  if (!in) throw EXMLDocError("Cannot open file \"" + file.string() + "\"");
  if (!ec) {
    // A regular file: read straight into the buffer the document will own.
    auto* buffer = static_cast<char*>(pugi::get_memory_allocation_function()(size + 1));
    if (!buffer) throw std::bad_alloc();
    in.read(buffer, static_cast<std::streamsize>(size));
    const auto got = static_cast<std::size_t>(in.gcount());
    const std::string_view text(buffer, got);
    bool owned = false;
    try {
      if (in.bad() || got != size || in.peek() != std::char_traits<char>::eof()) {
        throw EXMLDocError("Cannot read file \"" + file.string() + "\" whole");
      }
      CheckDepth(text, limits, where);
      if (XMLTextIsPlainUtf8(text)) {
        owned = true;  // the parser takes the buffer, also when it fails
        if (auto doc = ParseInPlace(buffer, got)) return BindSCL(doc);
        in.clear();
        in.seekg(0);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return LoadConverted(bytes, where);
      }
      std::string bytes(text);
      pugi::get_memory_deallocation_function()(buffer);
      owned = true;
      return LoadConverted(bytes, where);
    } catch (...) {
      if (!owned) pugi::get_memory_deallocation_function()(buffer);
      throw;
    }
  }
  std::string bytes;
  char buf[1 << 16];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    bytes.append(buf, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > limits.MaxFileBytes) break;  // no regular file: stop at the limit
  }
  if (in.bad()) throw EXMLDocError("Cannot read file \"" + file.string() + "\"");
  return LoadChecked(bytes, limits, where);
}

TXMLSCL LoadSCLText(std::string_view text, const TSCLReadLimits& limits) {
  return LoadChecked(std::string(text), limits, "The SCL text");
}

}  // namespace gw
