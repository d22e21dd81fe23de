// The network files (start scripts, dnsmasq configuration, resolver, hosts, host name,
// serial PPP files) through the network model: hostile text never reaches a command line
// the model writes, and what is written reads back to the same files. The entry is shared
// with the unit tests, which run it on fixed and mutated inputs.
#include "fuzz_network_files.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return gw::fuzz::NetworkFiles(data, size);
}
