#pragma once
// What the XML document leaves out of a configuration, said before it is saved: the
// device reads only the document, so an object or formula missing from it is missing on
// the device.
#include <string>
#include <vector>

namespace gw {

class TGWSetupData;

// One line per device left out, per device with objects left out, per formula written
// without its expression, per slave port's status address, and per port, device or
// object field the document has no place for.
std::vector<std::string> XMLLeftOutWarnings(TGWSetupData& conf);

}  // namespace gw
