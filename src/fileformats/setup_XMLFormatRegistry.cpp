#include "setup_XMLFormatRegistry.h"

namespace gw {

namespace {
TXMLFormatRegistration& Slot() {
  static TXMLFormatRegistration r;
  return r;
}
}  // namespace

void RegisterXMLFormat(TXMLFormatRegistration r) { Slot() = std::move(r); }

const TXMLFormatRegistration& XMLFormatRegistration() { return Slot(); }

}  // namespace gw
