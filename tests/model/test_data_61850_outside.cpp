// Faults found by trying the IEC 61850 devices of the document from outside.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "doc_fixture.h"
#include "iec61850_dataList.h"
#include "iec61850_filter.h"
#include "scl_doc_fixture.h"
#include "setup_data_device.h"
#include "setup_data_fixture.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

using Folder = test::SclFolder;
using test::Marks;

// IED "I1" whose dataset DS1 holds one indication member per name given.
std::string Indications(std::initializer_list<const char*> names) {
  std::string fcdas, dois;
  for (const char* n : names) {
    fcdas += std::string("<FCDA ldInst=\"L\" lnClass=\"GGIO\" lnInst=\"1\" doName=\"") + n + "\" fc=\"ST\"/>";
    dois += std::string("<DOI name=\"") + n + "\"/>";
  }
  return "<SCL xmlns=\"http://www.iec.ch/61850/2003/SCL\"><IED name=\"I1\"><AccessPoint name=\"P\"><Server><LDevice "
         "inst=\"L\"><LN0 lnClass=\"LLN0\" inst=\"\"><DataSet name=\"DS1\">" + fcdas +
         "</DataSet></LN0><LN lnClass=\"GGIO\" inst=\"1\" lnType=\"G\">" + dois +
         "</LN></LDevice></Server></AccessPoint></IED></SCL>";
}

// a.scd (Ind1, Ind2) added and imported, then rewritten (Ind1, Ind3), added again and
// imported again: the device of IED I1 is bound to the newer file.
class Document61850Outside : public ::testing::Test {
 protected:
  void AddTwice() {
    file = dir.Write("a.scd", Indications({"Ind1", "Ind2"}));
    T61850Data* m1 = doc->iec61850List->AddFromXML(file);
    ASSERT_NE(m1, nullptr);
    doc->Add61850Devices(m1, "keep-as-is");
    dir.Write("a.scd", Indications({"Ind1", "Ind3"}));
    m2 = doc->iec61850List->AddFromXML(file);
    ASSERT_TRUE(m2 && m2 != m1);
    doc->Add61850Devices(m2, "keep-as-is");
    dev = doc->findDevByIED("I1");
    ASSERT_NE(dev, nullptr);
  }

  Folder dir;
  std::unique_ptr<TGWSetupData> doc = test::MakeDoc("VU6");
  std::string file;
  T61850Data* m2 = nullptr;
  Device* dev = nullptr;
};

// a.scd (Ind1, Ind2) added and imported, then rewritten (Ind1, Ind3), added again and
// imported again: the device is bound to the newer file. A copy of that device, and the
// device of a copy of the document, are bound to the older one: the copy takes the file's
// short name but not its digest, and the short name finds the first file of that name.
// Expected: both stay with the newer file (Ind1 found again, Ind3 found again, Ind2 gone).
TEST_F(Document61850Outside, CopiesStayWithTheNewerFile) {
  ASSERT_NO_FATAL_FAILURE(AddTwice());
  ASSERT_EQ(dev->iec61850().data, m2);
  const std::string newer = m2->md5sum();

  // A copy of the device in the same document.
  Device* copy = doc->AddDevicesPS(dev, true, -1, 1);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->iec61850F().data, m2);
  doc->Update61850Objects(copy, true);
  EXPECT_EQ(Marks(copy), "I1L/GGIO1$ST$Ind1=3 I1L/GGIO1$ST$Ind2=5 I1L/GGIO1$ST$Ind3=3 ");

  // A copy of the document, its source gone.
  auto other = test::MakeDoc("VU6");
  other->CopyFrom(doc.get(), false);
  doc.reset();
  Device* d = other->findDevByIED("I1");
  ASSERT_NE(d, nullptr);
  T61850Filter& f = d->iec61850F();
  ASSERT_NE(f.data, nullptr);
  EXPECT_EQ(f.data->md5sum(), newer);
}

// A device bound to the newer of two files of one name: when that model is removed, the
// device is not bound to the older one behind the user's back, and the list says why.
TEST_F(Document61850Outside, RemovingTheNewerFileLeavesTheDeviceUnbound) {
  ASSERT_NO_FATAL_FAILURE(AddTwice());
  const std::string newer = m2->md5sum();
  doc->iec61850List->Warnings.clear();
  doc->iec61850List->RemoveAndFreeData(m2);
  EXPECT_EQ(dev->iec61850F().data, nullptr);
  EXPECT_EQ(dev->iec61850F().md5sum, newer);
  const std::string before = Marks(dev);
  doc->Update61850Objects(dev, true);
  EXPECT_EQ(Marks(dev), before) << "nothing marked against the older file";
  ASSERT_FALSE(doc->iec61850List->Warnings.empty());
  EXPECT_NE(doc->iec61850List->Warnings.back().find("a.scd"), std::string::npos) << doc->iec61850List->Warnings.back();
  EXPECT_NE(doc->iec61850List->Warnings.back().find(newer), std::string::npos) << doc->iec61850List->Warnings.back();
  // The newer file added again binds the device again.
  T61850Data* again = doc->iec61850List->AddFromXML(file);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(dev->iec61850F().data, again);
}

}  // namespace
}  // namespace gw
