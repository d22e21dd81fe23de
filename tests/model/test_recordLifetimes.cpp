// Records that outlive their list or their document, copies of records, and lists
// that must stay whole when an operation fails half way.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "doc_fixture.h"
#include "setup_data_pseudo.h"
#include "setup_typeDefs_frm.h"

namespace gw {
namespace {

using test::TestDoc;

// A document with two ports and two devices, each device with two objects besides
// its status object.
struct Small : TestDoc {
  Small() {
    AddPortsPS(nullptr, -1, 2);
    GetPrt(1)->Protocol = 1;
    AddDevicesPS(nullptr, false, -1, 2);
    AddObjectsPS(0, nullptr, -1, 2);
    AddObjectsPS(1, nullptr, -1, 2);
  }
};

// A name counts while its record is in the document's list, and only then.
TEST(RecordLifetimes, CopiesCountInNoListAndRecordsReleaseTheirNames) {
  Small doc;
  Port* p = doc.GetPrt(0);
  Device* d = doc.GetDev(0);
  {
    Port tmp(p);
    Device dtmp(d);
    EXPECT_EQ(tmp.Comment(), p->Comment());
    EXPECT_EQ(dtmp.Comment(), d->Comment());
    EXPECT_FALSE(p->hasRepeatedComment());
    EXPECT_FALSE(d->hasRepeatedComment());
    tmp.SetComment("x");
    dtmp.SetComment("y");
  }
  EXPECT_FALSE(p->hasRepeatedComment());
  EXPECT_FALSE(d->hasRepeatedComment());

  // A record taken out of its list (as the pseudo ports are after a save) no longer
  // counts, and counts again when it comes back.
  Port* second = doc.GetPrt(1);
  second->SetComment(p->Comment());
  EXPECT_TRUE(p->hasRepeatedComment());
  doc.PortList->Extract(second);
  EXPECT_FALSE(p->hasRepeatedComment());
  doc.PortList->Add(second);
  EXPECT_TRUE(p->hasRepeatedComment());
}

// Copies kept past the deletion of the document they were made from.
TEST(RecordLifetimes, CopiesOutliveTheirDocument) {
  auto doc = std::make_unique<Small>();
  auto port = std::make_unique<Port>(doc->GetPrt(0));
  auto dev = std::make_unique<Device>(doc->GetDev(1));
  doc.reset();
  EXPECT_TRUE(port->hasRepeatedComment());
  EXPECT_TRUE(dev->hasRepeatedComment());
  port.reset();
  dev.reset();
}

}  // namespace
}  // namespace gw
