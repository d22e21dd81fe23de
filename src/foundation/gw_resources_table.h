#pragma once
// The raw table of resources compiled into the program (generated at build time).
// The loader routines with the kind fallback sit on top of this.
#include <cstddef>
#include <span>

namespace gw::res {

struct ResourceEntry {
  const char* type;  // first folder under resources/
  const char* name;  // the rest of the path
  const unsigned char* data;
  std::size_t size;
};

std::span<const ResourceEntry> AllResources();

}  // namespace gw::res
