/*
 * Sets the type name for parsers derived from this class.
 */
#include "setup_KalvexXMLParser.h"

namespace gw {

TKalvexXMLParser::TKalvexXMLParser() { Ftypename = "TKalvexXMLParser"; }

}  // namespace gw
