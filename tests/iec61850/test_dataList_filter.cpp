#include <gtest/gtest.h>

#include "iec61850_dataList.h"
#include "iec61850_filter.h"

namespace gw {
namespace {

TEST(Filter61850, TextFormsTable) {
  struct Case {
    const char* written;
    const char* file;
    const char* ied;
    const char* ds;
  };
  const Case cases[] = {
      {"plant.scd->IED1->DS1+DS2", "plant.scd", "IED1", "DS1+DS2"},
      {"plant.scd->IED1", "plant.scd", "IED1", "old"},
      {"plant.scd", "plant.scd", "oldIED", "old"},
      {"a->b->c->d", "a", "b", "c->d"},
  };
  for (const Case& c : cases) {
    T61850Filter f;
    f.iedName = "oldIED";
    f.SetdsListDelimitedText("old");
    f.data = reinterpret_cast<T61850Data*>(&f);  // any binding is forgotten
    f.SetFileAndIEDDS(c.written);
    EXPECT_EQ(f.FileName, c.file) << c.written;
    EXPECT_EQ(f.iedName, c.ied) << c.written;
    EXPECT_EQ(f.dsListDelimitedText(), c.ds) << c.written;
    EXPECT_EQ(f.data, nullptr);
    EXPECT_FALSE(f.ok());
  }
  T61850Filter f;
  f.SetFileAndIED("x.icd->IED7->DS");
  EXPECT_EQ(f.FileAndIEDDS(), "x.icd->IED7->DS");
}

TEST(DataList61850, CopyTakesSearchFolders) {
  T61850DataList a, b;
  a.searchFolders = {"/data/scl"};
  b.CopyData(a);
  EXPECT_EQ(b.searchFolders, a.searchFolders);
  EXPECT_EQ(b.Count(), 0);
}

}  // namespace
}  // namespace gw
