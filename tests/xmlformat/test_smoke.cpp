/*
 * A default-constructed XML file format object reports generation depth 0 before any use.
 */
#include <gtest/gtest.h>
#include "setup_KalvexXMLFileFormat.h"
TEST(XmlSmoke, Builds) { gw::TKalvexXMLFileFormat f; EXPECT_EQ(f.GenDepth(), 0); }
