// Every window test runs the program users run: its main registers the XML format before
// any loader/saver exists, so the window saves XML and its images and archives carry the
// XML part.
#include <gtest/gtest.h>

#include "setup_KalvexXMLFileFormat.h"

namespace gw {
namespace {

class XMLFormatEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { RegisterKalvexXMLFormat(); }
};

const ::testing::Environment* const kXMLFormat = ::testing::AddGlobalTestEnvironment(new XMLFormatEnvironment);

}  // namespace
}  // namespace gw
