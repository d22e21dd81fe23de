/*
 * Imports small SCL texts into a document and checks the ports, devices and objects that come of
 * it. Each test writes its text to a temporary folder, loads it through iec61850List as a model,
 * and hands the model or one of its IEDs to the document. The import binds the device to that
 * model and leaves a preCommit mark on its objects. The tests read those marks as one string of
 * reference=number: 1 for an object made by the import, 3 for one found again, 5 for one the
 * selection no longer covers. Object 0 of a device is its status object and does not appear in
 * that string.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "doc_fixture.h"
#include "gw_test_support.h"
#include "iec61850_dataList.h"
#include "iec61850_filter.h"
#include "scl_doc_fixture.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using test::TestDoc;

using TempFolder = test::SclFolder;
using test::Marks;

// IED "A" (Bay A, 10.0.0.5): a double point with an IEC 60870-5 address and a measured
// value in dataset DS1, a command with select before operate; IED "B" yields nothing.
// `extraMember` adds a member (an FCDA) to DS1.
std::string Station(const std::string& extraMember = "") {
  // References are put together from these names: IED A and LDevice LD0 give ALD0, then come the
  // node, the constraint and the object, as in ALD0/XCBR1$ST$Pos$stVal. The Private addresses are
  // 301 under stVal and 302 under Oper's ctlVal; TotW has none, so its address is expected to be
  // 0.
  return "<SCL xmlns=\"http://www.iec.ch/61850/2003/SCL\"><Communication><SubNetwork name=\"S\"><ConnectedAP "
         "iedName=\"A\" apName=\"P\"><Address><P type=\"IP\">10.0.0.5</P></Address></ConnectedAP></SubNetwork>"
         "</Communication><IED name=\"A\" desc=\"Bay A\"><AccessPoint name=\"P\"><Server><LDevice inst=\"LD0\">"
         "<LN0 lnClass=\"LLN0\" inst=\"\"><DataSet name=\"DS1\"><FCDA ldInst=\"LD0\" lnClass=\"XCBR\" lnInst=\"1\" "
         "doName=\"Pos\" daName=\"stVal\" fc=\"ST\"/><FCDA ldInst=\"LD0\" lnClass=\"MMXU\" lnInst=\"1\" "
         "doName=\"TotW\" daName=\"mag\" fc=\"MX\"/>" +
         extraMember +
         "</DataSet></LN0><LN lnClass=\"XCBR\" inst=\"1\" lnType=\"X\"><DOI name=\"Pos\" desc=\"breaker\"><DAI "
         "name=\"stVal\"><Private type=\"IEC_60870_5_104\"><Address ioa=\"301\"/></Private></DAI><SDI "
         "name=\"Oper\"><DAI name=\"ctlVal\"><Private type=\"IEC_60870_5_104\"><Address ioa=\"302\"/></Private>"
         "</DAI></SDI></DOI></LN><LN lnClass=\"MMXU\" inst=\"1\" lnType=\"M\"><DOI name=\"TotW\" desc=\"power\"/>"
         "</LN></LDevice></Server></AccessPoint></IED><IED name=\"B\"/><DataTypeTemplates><LNodeType id=\"X\" "
         "lnClass=\"XCBR\"><DO name=\"Pos\" type=\"P\"/></LNodeType><LNodeType id=\"M\" lnClass=\"MMXU\"><DO "
         "name=\"TotW\" type=\"W\"/></LNodeType><DOType id=\"P\" cdc=\"DPC\"><DA name=\"stVal\" bType=\"Dbpos\" "
         "fc=\"ST\"/><DA name=\"Oper\" fc=\"CO\"/><DA name=\"SBOw\" fc=\"CO\"/></DOType><DOType id=\"W\" "
         "cdc=\"MV\"><DA name=\"mag\" fc=\"MX\"/></DOType></DataTypeTemplates></SCL>";
}

TEST(Document61850, AnIedBecomesAPortAndADeviceWithItsObjects) {
  TempFolder dir;
  TestDoc doc("VU6");
  T61850Data* model = doc.iec61850List->AddFromXML(dir.Write("station.scd", Station()));
  ASSERT_NE(model, nullptr);
  // The counts before the import double as the indexes of the port and device it appends, whatever
  // the fixture's document already holds.
  const std::int32_t ports = doc.PortCount(), devices = doc.DeviceCount();
  doc.Add61850Devices(model, "keep-as-is");
  // IED B has no objects: no device for it.
  ASSERT_EQ(doc.PortCount(), ports + 1);
  ASSERT_EQ(doc.DeviceCount(), devices + 1);
  Port* prt = doc.PortList->Items(ports);
  EXPECT_EQ(prt->protocol(), 13);
  EXPECT_EQ(prt->Comment(), "Bay A");
  EXPECT_EQ(prt->connectionType(), gw_pctTcpIP);
  EXPECT_EQ(prt->tcp_ip().GetIPText(), "10.0.0.5");
  EXPECT_EQ(prt->tcp_ip().GetPort(), 7001);
  Device* dev = doc.DeviceList->Items(devices);
  EXPECT_EQ(doc.findDevByIED("A"), dev);
  // The IED name is matched with regard to case.
  EXPECT_EQ(doc.findDevByIED("a"), nullptr);
  EXPECT_EQ(dev->Comment(), "Bay A");
  EXPECT_EQ(dev->ObjectList().Items(0)->Comment(), "Bay A");
  EXPECT_EQ(dev->PortNr(), prt->id());
  EXPECT_TRUE(dev->iec61850().ok());
  // "keep-as-is" for a new device: all datasets (named as the IED has them) and commands.
  EXPECT_EQ(dev->iec61850().dsList().stl().DelimitedText(), "<DO>+LLN0$DS1");
  EXPECT_TRUE(dev->preview());
  // The status object and three data objects.
  ASSERT_EQ(dev->ObjectList().Count(), 4);
  // One row per data object, in the order the import creates them: dataset members in FCDA order,
  // then commands. The status and measured rows carry their sub type in the up direction, the
  // command row in the down direction.
  struct Expect {
    const char* ref;
    std::uint32_t up;
    std::uint8_t typ, subUp, subDown;
    bool noLog;
    const char* comment;
  } expect[] = {
      {"ALD0/XCBR1$ST$Pos$stVal", 301, 0, 1, 0, false, "breaker"},
      {"ALD0/MMXU1$MX$TotW$mag", 0, 1, 1, 0, true, "power"},
      {"ALD0/XCBR1$CO$Pos", 302, 100, 0, 11, false, "breaker"},
  };
  for (std::int32_t i = 0; i < 3; ++i) {
    // Index 0 is the status object, so row i belongs to object i + 1.
    const Objekt* o = dev->ObjectList().Items(i + 1);
    const Expect& e = expect[i];
    EXPECT_EQ(o->S61850(), e.ref);
    EXPECT_EQ(o->objectAddrUp(), e.up) << e.ref;
    EXPECT_EQ(o->objectType(), e.typ) << e.ref;
    EXPECT_EQ(o->SubTypeUp(), e.subUp) << e.ref;
    EXPECT_EQ(o->objectSubTypeDown, e.subDown) << e.ref;
    EXPECT_EQ(o->noMainLog, e.noLog) << e.ref;
    EXPECT_EQ(o->noCsvLog, e.noLog) << e.ref;
    EXPECT_EQ(o->Comment(), e.comment) << e.ref;
    EXPECT_EQ(o->preCommit(), gw_pcAdd) << e.ref;
  }
  EXPECT_TRUE(doc.confChanged());

  // The same IED again: the same port and device, every object found again.
  dev->ObjectList().Items(1)->SetComment("kept");
  doc.Add61850Devices(model, "keep-as-is");
  EXPECT_EQ(doc.PortCount(), ports + 1);
  EXPECT_EQ(doc.DeviceCount(), devices + 1);
  EXPECT_EQ(Marks(dev), "ALD0/XCBR1$ST$Pos$stVal=3 ALD0/MMXU1$MX$TotW$mag=3 ALD0/XCBR1$CO$Pos=3 ");
  // The model still says "breaker" here; an object found again keeps the comment it has.
  EXPECT_EQ(dev->ObjectList().Items(1)->Comment(), "kept");
  EXPECT_EQ(dev->iec61850().dsList().stl().DelimitedText(), "<DO>+LLN0$DS1");
  // A selection given replaces the device's: only the commands now, the rest to be deleted.
  doc.Add61850Devices(model, "<DO>\r\n");
  EXPECT_EQ(dev->iec61850().dsList().stl().DelimitedText(), "<DO>");
  // Deselected objects stay in the list and only get mark 5, so the string still names all three.
  EXPECT_EQ(Marks(dev), "ALD0/XCBR1$ST$Pos$stVal=5 ALD0/MMXU1$MX$TotW$mag=5 ALD0/XCBR1$CO$Pos=3 ");
}

// IED "I1" whose dataset DS1 holds one indication member per name given.
std::string Indications(std::initializer_list<const char*> names, const char* ied = "I1") {
  // Both strings are filled from the same names: the FCDA makes the dataset member, the DOI gives
  // its description. No daName is written, so a reference ends at the object, as in
  // I1L/GGIO1$ST$Ind1.
  std::string fcdas, dois;
  for (const char* n : names) {
    fcdas += std::string("<FCDA ldInst=\"L\" lnClass=\"GGIO\" lnInst=\"1\" doName=\"") + n + "\" fc=\"ST\"/>";
    dois += std::string("<DOI name=\"") + n + "\" desc=\"" + n + "\"/>";
  }
  return std::string("<SCL xmlns=\"http://www.iec.ch/61850/2003/SCL\"><IED name=\"") + ied +
         "\"><AccessPoint name=\"P\"><Server><LDevice inst=\"L\"><LN0 lnClass=\"LLN0\" inst=\"\"><DataSet "
         "name=\"DS1\">" + fcdas + "</DataSet></LN0><LN lnClass=\"GGIO\" inst=\"1\" lnType=\"G\">" + dois +
         "</LN></LDevice></Server></AccessPoint></IED></SCL>";
}

// Clears the marks from object 1 on, leaving out the status object, so that marks read later come
// from the next import alone.
void Unmark(Device* dev) {
  for (std::int32_t i = 1; i < dev->ObjectList().Count(); ++i) dev->ObjectList().Items(i)->SetpreCommit(gw_pcNone);
}

// A file changed after it was added is added again as a model of its own; the device is
// brought up to date from the new one, not from the first of that name.
TEST(Document61850, ReAddingAChangedFileUpdatesFromTheNewFile) {
  TempFolder dir;
  TestDoc doc("VU6");
  const std::string file = dir.Write("a.scd", Indications({"Ind1", "Ind2"}));
  T61850Data* m1 = doc.iec61850List->AddFromXML(file);
  ASSERT_NE(m1, nullptr);
  doc.Add61850Devices(m1, "keep-as-is");
  Device* dev = doc.findDevByIED("I1");
  ASSERT_NE(dev, nullptr);
  EXPECT_EQ(Marks(dev), "I1L/GGIO1$ST$Ind1=1 I1L/GGIO1$ST$Ind2=1 ");
  Unmark(dev);
  // Same path, other content: Ind2 is gone, Ind3 and Ind4 are new.
  dir.Write("a.scd", Indications({"Ind1", "Ind3", "Ind4"}));
  T61850Data* m2 = doc.iec61850List->AddFromXML(file);
  ASSERT_NE(m2, nullptr);
  ASSERT_NE(m2, m1);
  // The older model stays in the list beside the newer one, so a lookup by file name alone could
  // return either.
  EXPECT_EQ(doc.iec61850List->Count(), 2);
  doc.Add61850Devices(m2, "keep-as-is");
  EXPECT_EQ(doc.findDevByIED("I1"), dev);
  EXPECT_EQ(dev->iec61850().data, m2);
  // Ind1 is in both files and is found again (3), Ind2 is only in the old one (5), Ind3 and Ind4
  // only in the new one (1). New objects are appended after the existing ones.
  EXPECT_EQ(Marks(dev), "I1L/GGIO1$ST$Ind1=3 I1L/GGIO1$ST$Ind2=5 I1L/GGIO1$ST$Ind3=1 I1L/GGIO1$ST$Ind4=1 ");
}

// Two files of one name in different folders are two files: a device made from the
// second is bound to the second.
TEST(Document61850, TwoFilesOfOneNameInDifferentFolders) {
  TempFolder dir;
  // The name is appended without a separator, so this relies on Path() ending in one; otherwise
  // the folder would not be the one the file is written to below.
  fs::create_directories(dir.Path() + "a");
  fs::create_directories(dir.Path() + "b");
  TestDoc doc("VU6");
  T61850Data* a = doc.iec61850List->AddFromXML(dir.Write("a/station.scd", Indications({"Ind1"}, "IA")));
  T61850Data* b = doc.iec61850List->AddFromXML(dir.Write("b/station.scd", Indications({"Ind7", "Ind8"}, "IB")));
  ASSERT_TRUE(a && b && a != b);
  const std::int32_t ports = doc.PortCount(), devices = doc.DeviceCount();
  // The result holds the IEDs that got no device, so empty means that all were made. Only b is
  // imported, although a was loaded first under the same short name.
  EXPECT_TRUE(doc.Add61850Devices(b, "keep-as-is").empty());
  ASSERT_EQ(doc.PortCount(), ports + 1);
  ASSERT_EQ(doc.DeviceCount(), devices + 1);
  Device* dev = doc.findDevByIED("IB");
  ASSERT_NE(dev, nullptr);
  EXPECT_EQ(dev->iec61850().data, b);
  EXPECT_TRUE(dev->iec61850().ok());
  EXPECT_EQ(Marks(dev), "IBL/GGIO1$ST$Ind7=1 IBL/GGIO1$ST$Ind8=1 ");
  // And a's device stays with a.
  Device* devA = doc.Add61850Device(a->GetIED("IA"), "keep-as-is");
  ASSERT_NE(devA, nullptr);
  EXPECT_EQ(devA->iec61850().data, a);
  EXPECT_EQ(Marks(devA), "IAL/GGIO1$ST$Ind1=1 ");
}

// At the limits no port is made without its device; the caller learns which IEDs got none.
TEST(Document61850, ImportAtTheLimitsTellsWhichIedsWereNotMade) {
  TempFolder dir;
  std::string text = Indications({"Ind1"}, "I1");
  const std::string second = Indications({"Ind1"}, "I2");
  const std::string third = Indications({"Ind1"}, "I3");
  // Three IEDs with objects in one file.
  auto iedOf = [](const std::string& t) {
    // The 6 is the length of "</IED>", so the piece cut out includes its closing tag.
    const auto b = t.find("<IED"), e = t.find("</IED>") + 6;
    return t.substr(b, e - b);
  };
  // Inserting before the end tag puts the IEDs in the order I1, I2, I3. The expected lists depend
  // on it, since room is used up in file order.
  text.insert(text.find("</SCL>"), iedOf(second) + iedOf(third));
  const std::string file = dir.Write("three.scd", text);
  // Room is counted in ports and devices beyond those the document already has. With room for two
  // ports and five devices, I1 and I2 are made and I3 is reported.
  struct Case {
    const char* what;
    std::int32_t portRoom, deviceRoom;
    std::vector<std::string> notMade;
  } cases[] = {
      {"device list full", 5, 0, {"I1", "I2", "I3"}},
      {"port list full", 0, 5, {"I1", "I2", "I3"}},
      {"room for one device", 5, 1, {"I2", "I3"}},
      {"room for two ports", 2, 5, {"I3"}},
      {"room for all", 3, 3, {}},
  };
  for (const auto& c : cases) {
    // A new document for each case, because devices left from an earlier one would be found again
    // and need no room.
    TestDoc doc("VU6");
    T61850Data* model = doc.iec61850List->AddFromXML(file);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->iedList().size(), 3U);
    const std::int32_t ports = doc.PortCount(), devices = doc.DeviceCount();
    doc.SetLimits(ports + c.portRoom, devices + c.deviceRoom, 8192, 1024);
    std::vector<std::string> notMade;
    for (const TIEDItem* ied : doc.Add61850Devices(model, "keep-as-is")) notMade.push_back(ied->name());
    EXPECT_EQ(notMade, c.notMade) << c.what;
    // Ports and devices must grow by the same number. With room for five ports and one device,
    // three less two gives one of each, so no port is left without a device.
    const std::int32_t made = 3 - static_cast<std::int32_t>(c.notMade.size());
    EXPECT_EQ(doc.PortCount(), ports + made) << c.what;
    EXPECT_EQ(doc.DeviceCount(), devices + made) << c.what;
    // The other two forms tell the same.
    std::vector<TIEDItem*> list;
    // These are borrowed pointers: the IEDs belong to the model in doc, which outlives the second
    // document below.
    for (const auto& ied : model->iedList()) list.push_back(ied.get());
    TestDoc other("VU6");
    other.SetLimits(other.PortCount() + c.portRoom, other.DeviceCount() + c.deviceRoom, 8192, 1024);
    EXPECT_EQ(other.Add61850Devices(list, "keep-as-is").size(), c.notMade.size()) << c.what;
  }
}

TEST(Document61850, MarksFromAListOfReferences) {
  TempFolder dir;
  TestDoc doc("VU6");
  T61850Data* model = doc.iec61850List->AddFromXML(dir.Write("station.scd", Station()));
  ASSERT_NE(model, nullptr);
  Device* dev = doc.Add61850Device(model->GetIED("A"), "keep-as-is");
  ASSERT_NE(dev, nullptr);
  // The import has marked the objects as new; cleared, they show only what the list of references
  // does.
  for (std::int32_t i = 1; i < dev->ObjectList().Count(); ++i) dev->ObjectList().Items(i)->SetpreCommit(gw_pcNone);
  T61850Obj* x = nullptr;
  ASSERT_TRUE(model->FindByAddr("ALD0/XCBR1$CO$Pos", x));
  // A reference named twice for a device without it: one object, found again the second time.
  T61850Obj extra;
  extra.Setaddr("ALD0/GGIO1$ST$Ind");
  extra.Setdesc("new");
  TStrObjList<T61850Obj> lines{{"ALD0/XCBR1$CO$Pos", x}, {"ALD0/GGIO1$ST$Ind", &extra}, {"ALD0/GGIO1$ST$Ind", &extra}};
  const std::int32_t before = dev->ObjectList().Count();
  doc.Set61850Objects(dev, lines);
  EXPECT_EQ(dev->ObjectList().Count(), before + 1);
  // The two objects missing from the list get 5 and the command named in it gets 3. The object
  // made from the list ends with 2, not the 1 that a dataset import gives.
  EXPECT_EQ(Marks(dev), "ALD0/XCBR1$ST$Pos$stVal=5 ALD0/MMXU1$MX$TotW$mag=5 ALD0/XCBR1$CO$Pos=3 ALD0/GGIO1$ST$Ind=2 ");
  EXPECT_EQ(doc.findObjBy61850(dev, "ALD0/GGIO1$ST$Ind")->Comment(), "new");
  // The status object is never found by its reference.
  dev->ObjectList().Items(0)->SetS61850("ALD0/XCBR1$CO$Pos");
  // Objects 0 and 3 now carry the same reference; the search has to pass over the first and return
  // the command.
  EXPECT_EQ(doc.findObjBy61850(dev, "ALD0/XCBR1$CO$Pos"), dev->ObjectList().Items(3));
}

TEST(Document61850, Compare) {
  TestDoc doc("VU6");
  doc.AddPortsPS(nullptr, -1, 1);
  Device* dev = doc.AddDevicesPS(nullptr, true, -1, 1);
  // The counts expected below need "A" and "a" to be taken as one reference and the blank one to
  // be left out.
  for (const char* ref : {"A", "a", "B", " "}) doc.AddObjectsPS(dev, doc.defaultStatusObject(), -1, 1)->SetS61850(ref);
  std::int32_t base = -1, add = -1, del = -1;
  // The device side comes to A and B, so base is 2; A is not in the list, so del is 1; C is not in
  // the device, so add is 1.
  doc.compare61850(dev, std::vector<std::string>{"B", "C"}, base, add, del);
  EXPECT_EQ(base, 2);
  EXPECT_EQ(del, 1);
  EXPECT_EQ(add, 1);
  // The list of strings has to be in ascending order; it is not sorted for the caller.
  EXPECT_EQ(test::ErrorOf([&] { doc.compare61850(dev, std::vector<std::string>{"C", "B"}, base, add, del); }),
            "Assertion failure");
  T61850Obj b, c, c2;
  b.Setaddr("B");
  c.Setaddr("C");
  c2.Setaddr("C");
  // The form taking objects accepts any order and repeats: C, B, C gives the same counts as the
  // sorted B, C.
  doc.compare61850(dev, T61850ObjList{{&c, &b, &c2}}, base, add, del);
  EXPECT_EQ(base, 2);
  EXPECT_EQ(del, 1);
  EXPECT_EQ(add, 1);
}

TEST(Document61850, RemovingAFileResetsOnlyItsDevices) {
  TempFolder dir;
  TestDoc doc("VU6");
  T61850Data* one = doc.iec61850List->AddFromXML(dir.Write("one.scd", Station()));
  std::string other = Station();
  // The search regards case, so it passes over iedName="A" and hits the IED element. The 8 is the
  // length of name="A". The Communication section goes on naming A.
  other.replace(other.find("name=\"A\""), 8, "name=\"C\"");  // another IED, another digest
  T61850Data* two = doc.iec61850List->AddFromXML(dir.Write("two.scd", other));
  ASSERT_NE(one, two);
  Device* d1 = doc.Add61850Device(one->GetIED("A"), "keep-as-is");
  Device* d2 = doc.Add61850Device(two->GetIED("C"), "keep-as-is");
  ASSERT_TRUE(d1 && d2 && d1->iec61850().ok() && d2->iec61850().ok());
  // This frees the model, so the pointer one must not be used from here on; the device's own
  // pointer has to be cleared with it.
  doc.iec61850List->RemoveAndFreeData(one);
  EXPECT_FALSE(d1->iec61850().ok());
  EXPECT_EQ(d1->iec61850().data, nullptr);
  EXPECT_EQ(d1->iec61850().iedName, "A");  // the names stay
  EXPECT_TRUE(d2->iec61850().ok());
  // A device whose file is found nowhere keeps its objects and marks.
  const std::string marks = Marks(d1);
  // Compared with an empty model, every object would be marked for deletion; without a model the
  // update has to leave them alone.
  doc.Update61850Objects(d1, true);
  EXPECT_EQ(Marks(d1), marks);
}

TEST(Document61850, PreloadFindsTheFilesItsDevicesName) {
  TempFolder dir;
  TestDoc doc("VU6");
  const std::string folder = dir.Path();
  dir.Write("good.scd", Station());
  // The IED element is never closed, so this is not well-formed XML and cannot be loaded.
  dir.Write("bad.scd", "<SCL><IED></SCL>");
  doc.AddPortsPS(nullptr, -1, 1)->SetProtocol(13);
  Device* good = doc.AddDevicesPS(nullptr, true, -1, 1);
  Device* bad = doc.AddDevicesPS(nullptr, true, -1, 1);
  Device* again = doc.AddDevicesPS(nullptr, true, -1, 1);
  for (Device* d : {good, bad, again}) d->SetPortNr(doc.PortList->Items(doc.PortCount() - 1)->id());
  // The parts are file, IED and selection, joined by "->". The folder given here is not where the
  // file lies, so it has to be found by its short name in the search folder. The second device
  // leaves the selection out.
  good->iec61850().SetFileAndIEDDS("C:\\old\\good.scd->A-><DO>");
  again->iec61850().SetFileAndIEDDS("good.scd->A");
  bad->iec61850().SetFileAndIEDDS("bad.scd->X");
  std::vector<std::string> names;
  doc.GetRequired61850FileNameList(names);
  // Names come in device order and as they were written: good.scd with and without a folder makes
  // two entries, though both lead to one file.
  EXPECT_EQ(names, (std::vector<std::string>{"C:\\old\\good.scd", "bad.scd", "good.scd"}));
  doc.iec61850List->addSearchFolder(folder);
  doc.preload61850Files();
  // Each file once; the damaged one is named, and the configuration still opens.
  ASSERT_EQ(doc.iec61850List->Count(), 1);
  ASSERT_EQ(doc.iec61850List->Warnings.size(), 1U);
  // Only the start of the message is compared, up to the quote that opens the file name.
  EXPECT_NE(doc.iec61850List->Warnings[0].find("WARNING: SCL file \"bad.scd\" not loaded: File \""),
            std::string::npos)
      << doc.iec61850List->Warnings[0];
  EXPECT_TRUE(good->iec61850F().ok());
  EXPECT_TRUE(again->iec61850F().ok());
  EXPECT_EQ(good->iec61850().data, again->iec61850().data);
  doc.Update61850Objects(good, true);
  // The selection was "<DO>" alone, so of the three objects in the file only the command is made.
  EXPECT_EQ(Marks(good), "ALD0/XCBR1$CO$Pos=1 ");
}

}  // namespace
}  // namespace gw
