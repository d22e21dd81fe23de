// The accessors answer for whatever registered itself: here a test's own document.
#include <gtest/gtest.h>

#include "gw_own_document.h"
#include "setup_ConfLoaderSaver.h"
#include "setup_LinuxConf.h"
#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_productConfSettings.h"

namespace gw {
namespace {

using test::OwnDocument;

// Checks that the global accessors hand out the document and loader that were registered, and that
// the Linux part is made on the first request and returned again on later ones. With nothing
// registered, the first accessor call runs the main form factory, whose registration then answers
// the later calls too.
TEST(MainAccess, TheRegisteredDocumentAnswersAndTheLinuxSideIsMadeOnce) {
  OwnDocument own;
  RegisterMainAccess(&own);
  EXPECT_EQ(MainConfigData(), &own.doc);
  EXPECT_EQ(MainConfigLoaderSaver(), &own.ls);
  TLinuxConf* l = MainLinuxConf();
  ASSERT_NE(l, nullptr);
  EXPECT_TRUE(own.doc.LinuxConfAssigned());
  EXPECT_EQ(MainLinuxConf(), l);
  EXPECT_EQ(l, &own.doc.LinuxConf());
  UnregisterMainAccess(&own);
}

TEST(MainAccess, TheFirstCallMakesTheWindowThroughTheFactory) {
  OwnDocument own;
  int made = 0;
  SetMainFormFactory([&] {
    ++made;
    RegisterMainAccess(&own);
  });
  EXPECT_EQ(MainConfigData(), &own.doc);
  EXPECT_EQ(MainConfigLoaderSaver(), &own.ls);
  EXPECT_EQ(made, 1);
  UnregisterMainAccess(&own);
  // An empty factory leaves the accessor nothing to make a window with, so it throws.
  SetMainFormFactory({});
  EXPECT_THROW(MainConfigData(), std::exception);
}

}  // namespace
}  // namespace gw
