/*
 * Checks how a filter's text form is split into file, IED and datasets, how the filter then binds
 * to a model held by a list, and how the list finds, copies and drops its models. The models come
 * from BuildSample, so no SCL text is parsed. A filter is ok() only with both a file and an IED
 * bound; setting new names drops that binding until getData looks it up again.
 */
#include <gtest/gtest.h>

#include <memory>

#include "iec61850_dataList.h"
#include "iec61850_filter.h"
#include "model_fixture.h"

namespace gw {
namespace {

// Starts from a bound filter with old names, so each row shows which parts the text replaces and
// which it leaves.
TEST(Filter61850, TextFormsTable) {
  struct Case {
    const char* written;
    const char* file;
    const char* ied;
    const char* ds;
  };
  // Dataset names read back sorted: "DS2+DS1" becomes "DS1+DS2". A missing part, or an empty one
  // after the last arrow, keeps the old value; an empty text keeps even the file name taken from
  // the model.
  const Case cases[] = {
      {"plant.scd->IED1->DS2+DS1", "plant.scd", "IED1", "DS1+DS2"},
      {"plant.scd->IED1->LLN0$Events+<DO>", "plant.scd", "IED1", "<DO>+LLN0$Events"},
      {"plant.scd->IED1", "plant.scd", "IED1", "old"},
      {"plant.scd->IED1->", "plant.scd", "IED1", "old"},
      {"plant.scd", "plant.scd", "oldIED", "old"},
      {"", "/data/scl/station.scd", "oldIED", "old"},
  };
  for (const Case& c : cases) {
    T61850Data model;
    test::BuildSample(model);
    T61850Filter f;
    f.iedName = "oldIED";
    f.dsList().stl().SetDelimitedText("old");
    f.setDatIED(&model, model.iedList()[0].get());
    // Set again after binding, so that rows without an IED part can expect "oldIED" whatever
    // setDatIED stored.
    f.iedName = "oldIED";
    ASSERT_TRUE(f.ok());
    f.SetFileAndIEDDS(c.written);
    EXPECT_EQ(f.FileName, c.file) << c.written;
    EXPECT_EQ(f.iedName, c.ied) << c.written;
    EXPECT_EQ(f.dsList().stl().DelimitedText(), c.ds) << c.written;
    EXPECT_FALSE(f.ok()) << c.written;  // the bindings are forgotten
  }
  T61850Filter f;
  f.SetFileAndIED("x.icd->IED7->DS");
  EXPECT_EQ(f.FileAndIEDDS(), "x.icd->IED7->DS");
  EXPECT_EQ(f.FileAndIED(), "x.icd->IED7");
}

TEST(Filter61850, BindsToTheLoadedFileAndItsIED) {
  T61850DataList list;
  auto model = std::make_unique<T61850Data>();
  test::BuildSample(*model);
  // The list takes ownership; the raw pointer is kept for the comparisons below.
  T61850Data* loaded = list.Add(std::move(model));
  T61850Filter f;
  f.SetFileAndIEDDS("station.scd->IED2->");
  f.getData(list);
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(f.ied->name(), "IED2");
  EXPECT_EQ(f.md5sum, loaded->md5sum());
  T61850Obj* o = nullptr;
  EXPECT_TRUE(f.FindObjectByAddr("IED2CTRL/GGIO1$ST$Ind1", o));
  EXPECT_FALSE(f.FindObjectByAddr("nothing", o));
  TStrObjList<T61850Obj> objs;
  f.GetObjects(objs, false);
  ASSERT_EQ(objs.size(), 1U);
  EXPECT_EQ(objs[0].text, "IED2CTRL/GGIO1$ST$Ind1");

  T61850Filter other;
  other.SetFileAndIEDDS("elsewhere.scd->IED1");
  other.getData(list);
  EXPECT_FALSE(other.ok());
  other.md5sum = loaded->md5sum();  // found by its digest
  other.getData(list);
  EXPECT_EQ(other.data, loaded);
  // Without an IED the names and digest are cleared but the model stays, so the address lookup
  // below still finds an object of IED2.
  other.setDatIED(loaded, nullptr);
  EXPECT_EQ(other.FileName, "");
  EXPECT_EQ(other.md5sum, "");
  EXPECT_EQ(other.data, loaded);  // a file without an IED stays bound
  EXPECT_FALSE(other.ok());
  EXPECT_TRUE(other.FindObjectByAddr("IED2CTRL/GGIO1$ST$Ind1", o));
  other.setDatIED(nullptr, nullptr);
  EXPECT_EQ(other.data, nullptr);
  EXPECT_FALSE(other.ok());
}

TEST(Filter61850, CheckDSListTable) {
  struct Case {
    const char* what;
    const char* selection;
    bool bound;
    const char* after;
  };
  // With IED1 bound, "<ALLDS>" is replaced by that IED's dataset names, while "<ALL>" absorbs it.
  // Unbound, there are no names to put in, so the selection stays as written.
  const Case cases[] = {
      {"default selection", "<ALLDS>+<DO>", true, "<DO>+LLN0$DS1+LLN0$DS2"},
      {"everything", "<ALL>+<ALLDS>", true, "<ALL>"},
      {"no IED bound", "<ALLDS>+<DO>", false, "<ALLDS>+<DO>"},
      {"datasets chosen", "LLN0$DS2", true, "LLN0$DS2"},
  };
  for (const Case& c : cases) {
    T61850Data model;
    test::BuildSample(model);
    T61850Filter f;
    if (c.bound) f.setDatIED(&model, model.GetIED("IED1"));
    f.dsList().stl().SetDelimitedText(c.selection);
    f.CheckDSList();
    EXPECT_EQ(f.dsList().stl().DelimitedText(), c.after) << c.what;
  }
  // The datasets chosen so are those the filtered objects come from.
  T61850Data model;
  test::BuildSample(model);
  T61850Filter f;
  f.setDatIED(&model, model.GetIED("IED1"));
  f.dsList().stl().SetDelimitedText("<ALLDS>");
  f.CheckDSList();
  TStrObjList<T61850Obj> objs;
  f.GetObjects(objs, true);
  ASSERT_EQ(objs.size(), 3U);
  EXPECT_EQ(objs[0].text, "IED1LD0/XCBR1$ST$Pos");
  EXPECT_EQ(objs[2].text, "IED1LD0/MMTR1$ST$TotWh");
}

TEST(DataList61850, LoadedFilesAreFoundWithoutRegardToCase) {
  struct Case {
    const char* name;
    const char* md5;
    bool found;
  };
  // A name matches by full path or by its last part, and a digest matches even under another name.
  // An empty name with an empty digest must match nothing.
  const Case cases[] = {
      {"STATION.SCD", "", true},
      {"/other/folder/Station.scd", "", true},
      {"/DATA/SCL/STATION.SCD", "", true},
      {"station.icd", "0123456789abcdef0123456789abcdef", true},
      {"station.icd", "", false},
      {"", "", false},
  };
  // No search folder is set, so a miss cannot be answered by loading a file from disk.
  T61850DataList list;
  auto model = std::make_unique<T61850Data>();
  test::BuildSample(*model);
  T61850Data* loaded = list.Add(std::move(model));
  for (const Case& c : cases)
    EXPECT_EQ(list.AddIfNotLoaded(c.name, c.md5), c.found ? loaded : nullptr) << c.name << " " << c.md5;
}

TEST(DataList61850, CopyAndClear) {
  T61850DataList a, b;
  auto model = std::make_unique<T61850Data>();
  test::BuildSample(*model);
  a.Add(std::move(model));
  a.addSearchFolder("/data/scl/");
  int removed = 0;
  // Adds 1 for a removal and 0 for other actions, so notices of additions during CopyData do not
  // disturb the count.
  b.OnNotify = [&](T61850Data*, T61850ListAction act) { removed += act == la61850Removed; };
  b.CopyData(a);
  ASSERT_EQ(b.Count(), 1);
  // A different pointer with an equal dump shows that the model itself was copied, not shared.
  EXPECT_NE(b.Items(0), a.Items(0));
  EXPECT_EQ(test::Dump(*b.Items(0)), test::Dump(*a.Items(0)));
  EXPECT_EQ(b.searchFolders(), a.searchFolders());
  b.ClearAndFreeData();
  EXPECT_EQ(b.Count(), 0);
  EXPECT_EQ(removed, 1);
}

}  // namespace
}  // namespace gw
