#pragma once
// What the XML document leaves out of a configuration, said before it is saved: the
// device reads only the document, so an object or formula missing from it is missing on
// the device.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gw {

class TGWSetupData;
class Port;

// A serial setting of a port as the XML writes it: a byte outside its table ("inTable"
// false) has no text of its own and is written as the field's default.
struct TXMLSerialText {
  const char* element;
  const char* what;
  const char* text;
  bool inTable;
  std::int32_t byte;
};
// Baud rate, data bits, stop bits and parity, in the order they are written.
std::array<TXMLSerialText, 4> XMLSerialTexts(const Port& p);

// One line per device left out, per device with objects left out, per formula written
// without its expression, per slave port's status address, and per port, device or
// object field the document has no place for, and per serial setting written as its default.
std::vector<std::string> XMLLeftOutWarnings(TGWSetupData& conf);

}  // namespace gw
