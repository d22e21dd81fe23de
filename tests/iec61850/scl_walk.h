/*
 * Tallies elements by tag in one map and folds the texts it reads into one running hash, so that
 * two walks, or a walk and an independent count, can be compared. Walk starts at the root and
 * hands each section to a helper; the helpers share the tallies and the digest, which keep growing
 * if the same object walks again. The order of visits is part of the digest but not of the
 * tallies. CountPaths and CountXPath turn the same tags into XPath count expressions.
 */
#pragma once
// Walks an SCL document through the typed views and counts the elements it reaches.
// Single children are only asked for when present, so the walk adds nothing to the
// document; nested SDI elements are walked with a stack, not by recursion.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "SCL.h"

namespace gw::test {

using TCounts = std::map<std::string, std::int64_t>;

// Guards the typed getters of single children. The lookup yields a null node for a missing tag, so
// asking leaves the tree as it was.
inline bool HasChild(const TXMLNode& n, const char* tag) { return !n.ChildNodes().FindNode(tag).IsNull(); }

// Use a fresh object for each walk: nothing resets the tallies or the digest.
struct TSCLWalk {
  // A tag counted with ++ has no entry until its first element, while one counted by adding a
  // list's Count() may have an entry of 0. A comparison has to treat a missing key as zero.
  TCounts n;
  // A digest of the texts read, so that attribute reads are not optimised away and
  // two walks can be compared.
  std::uint64_t digest = 1469598103934665603ull;

  // Each byte is XORed in and the product wraps modulo 2^64, so order matters. Bytes are taken as
  // unsigned char, since a sign-extended one would change the upper bits as well. No separator is
  // mixed in: "ab" then "c" gives the same digest as "a" then "bc", and an empty text changes
  // nothing.
  void Mix(const std::string& s) {
    for (unsigned char c : s) digest = (digest ^ c) * 1099511628211ull;
  }

  void Addresses(const TXMLTAddress& a) {
    n["Address"]++;
    for (std::int32_t i = 0; i < a.Count(); ++i) {
      TXMLTP p = a.Items(i);
      n["P"]++;
      Mix(p.type());
      // The qualified call takes the node text from the base class, whatever the typed view
      // declares under the same name.
      Mix(p.TXMLNode::Text());
    }
  }

  void Instances(const TXMLTDOIList& dois) {
    for (std::int32_t i = 0; i < dois.Count(); ++i) {
      TXMLTDOI doi = dois.Items(i);
      n["DOI"]++;
      Mix(doi.name());
      Mix(doi.desc());
      Dais(doi.DAI());
      // Holds the SDI elements still to visit, at all depths, so deep nesting costs heap and not
      // call stack.
      std::vector<TXMLTSDI> stack;
      // Pushed last to first, so that they are popped in document order: with three children 2, 1,
      // 0 go on and 0 comes off first. With none, the test fails at once.
      for (std::int32_t k = doi.SDI().Count(); k-- > 0;) stack.push_back(doi.SDI().Items(k));
      while (!stack.empty()) {
        // Taken as a copy because pop_back destroys the element; a reference would dangle when the
        // children are pushed below.
        TXMLTSDI sdi = stack.back();
        stack.pop_back();
        n["SDI"]++;
        Mix(sdi.name());
        Dais(sdi.DAI());
        // Children land above the waiting siblings, so a whole subtree is finished before the next
        // sibling starts.
        for (std::int32_t k = sdi.SDI().Count(); k-- > 0;) stack.push_back(sdi.SDI().Items(k));
      }
    }
  }

  void Dais(const TXMLTDAIList& dais) {
    for (std::int32_t i = 0; i < dais.Count(); ++i) {
      TXMLTDAI dai = dais.Items(i);
      n["DAI"]++;
      Mix(dai.name());
      Vals(dai.Val());
    }
  }

  // Serves instance values and the defaults of DA and BDA alike, so "Val" is the sum of all three,
  // as its "//Val" path expects.
  void Vals(const TXMLTValList& vals) {
    for (std::int32_t i = 0; i < vals.Count(); ++i) {
      n["Val"]++;
      Mix(vals.Items(i).TXMLNode::Text());
    }
  }

  // Handles what LN0 and LN have in common. LN0 and LN count themselves in the caller, which also
  // adds the control blocks read from LN0 alone.
  void AnyLN(const TXMLTAnyLN& ln) {
    TXMLTDataSetList dss = ln.DataSet();
    for (std::int32_t d = 0; d < dss.Count(); ++d) {
      TXMLTDataSet ds = dss.Items(d);
      n["DataSet"]++;
      Mix(ds.name());
      TXMLTFCDAList fcdas = ds.FCDA();
      for (std::int32_t f = 0; f < fcdas.Count(); ++f) {
        TXMLTFCDA fcda = fcdas.Items(f);
        n["FCDA"]++;
        Mix(fcda.ldInst());
        Mix(fcda.prefix());
        Mix(fcda.lnClass());
        Mix(fcda.lnInst());
        Mix(fcda.doName());
        Mix(fcda.daName());
        Mix(fcda.fc());
      }
    }
    TXMLTReportControlList rcs = ln.ReportControl();
    for (std::int32_t r = 0; r < rcs.Count(); ++r) {
      TXMLTReportControl rc = rcs.Items(r);
      n["ReportControl"]++;
      Mix(rc.name());
      Mix(rc.datSet());
      // The flag goes in as a letter, so a changed value changes the digest.
      Mix(rc.buffered() ? "b" : "u");
      if (HasChild(rc, "RptEnabled")) {
        n["RptEnabled"]++;
        Mix(std::to_string(rc.RptEnabled().max()));
        n["ClientLN"] += rc.RptEnabled().ClientLN().Count();
      }
    }
    // Only the number is taken; the log controls' attributes do not reach the digest.
    n["LogControl"] += ln.LogControl().Count();
    Instances(ln.DOI());
    if (HasChild(ln, "Inputs")) n["ExtRef"] += ln.Inputs().ExtRef().Count();
  }

  void Ied(const TXMLTIED& ied) {
    n["IED"]++;
    Mix(ied.name());
    if (HasChild(ied, "Services")) {
      TXMLTServices s = ied.Services();
      // The element goes in as serialised XML, so a change in any of its attributes shows without
      // naming them here.
      if (HasChild(s, "ReportSettings")) Mix(s.ReportSettings().XML());
    }
    TXMLTAccessPointList aps = ied.AccessPoint();
    for (std::int32_t a = 0; a < aps.Count(); ++a) {
      TXMLTAccessPoint ap = aps.Items(a);
      n["AccessPoint"]++;
      // Logical nodes directly under the access point are walked before the Server test, since the
      // continue below would skip them. They add to the same "LN" tally as those in logical
      // devices.
      TXMLTLNList apLns = ap.LN();
      for (std::int32_t l = 0; l < apLns.Count(); ++l) {
        n["LN"]++;
        AnyLN(apLns.Items(l));
      }
      if (!HasChild(ap, "Server")) continue;
      TXMLTServer server = ap.Server();
      n["Server"]++;
      TXMLTLDeviceList lds = server.LDevice();
      for (std::int32_t d = 0; d < lds.Count(); ++d) {
        TXMLTLDevice ld = lds.Items(d);
        n["LDevice"]++;
        Mix(ld.inst());
        if (HasChild(ld, "LN0")) {
          TXMLLN0 ln0 = ld.LN0();
          n["LN0"]++;
          Mix(ln0.lnClass() + ln0.inst());
          AnyLN(ln0);
          n["GSEControl"] += ln0.GSEControl().Count();
          n["SampledValueControl"] += ln0.SampledValueControl().Count();
        }
        TXMLTLNList lns = ld.LN();
        for (std::int32_t l = 0; l < lns.Count(); ++l) {
          TXMLTLN ln = lns.Items(l);
          n["LN"]++;
          Mix(ln.prefix() + ln.lnClass() + ln.inst());
          AnyLN(ln);
        }
      }
    }
  }

  // Type definitions are read as flat lists; type references are not followed, so a type used many
  // times counts once.
  void Templates(const TXMLTDataTypeTemplates& t) {
    TXMLTLNodeTypeList lnts = t.LNodeType();
    for (std::int32_t i = 0; i < lnts.Count(); ++i) {
      TXMLTLNodeType lnt = lnts.Items(i);
      n["LNodeType"]++;
      Mix(lnt.id() + lnt.lnClass());
      for (std::int32_t k = 0; k < lnt.DO_().Count(); ++k) {
        n["DO"]++;
        Mix(lnt.DO_().Items(k).name() + lnt.DO_().Items(k).type());
      }
    }
    TXMLTDOTypeList dots = t.DOType();
    for (std::int32_t i = 0; i < dots.Count(); ++i) {
      TXMLTDOType dot = dots.Items(i);
      n["DOType"]++;
      Mix(dot.id() + dot.cdc());
      // SDO elements are counted without being read, unlike the DA elements below.
      n["SDO"] += dot.SDO().Count();
      TXMLTDAList das = dot.DA();
      for (std::int32_t k = 0; k < das.Count(); ++k) {
        TXMLTDA da = das.Items(k);
        n["DA"]++;
        Mix(da.name() + da.bType() + da.fc());
        Vals(da.Val());
      }
    }
    TXMLTDATypeList dats = t.DAType();
    for (std::int32_t i = 0; i < dats.Count(); ++i) {
      TXMLTDAType dat = dats.Items(i);
      n["DAType"]++;
      TXMLTBDAList bdas = dat.BDA();
      for (std::int32_t k = 0; k < bdas.Count(); ++k) {
        n["BDA"]++;
        Mix(bdas.Items(k).name());
        Vals(bdas.Items(k).Val());
      }
    }
    TXMLTEnumTypeList ets = t.EnumType();
    for (std::int32_t i = 0; i < ets.Count(); ++i) {
      n["EnumType"]++;
      TXMLTEnumValList evs = ets.Items(i).EnumVal();
      for (std::int32_t k = 0; k < evs.Count(); ++k) {
        n["EnumVal"]++;
        Mix(evs.Items(k).TXMLNode::Text());
      }
    }
  }

  void Communication(const TXMLTCommunication& c) {
    TXMLTSubNetworkList sns = c.SubNetwork();
    for (std::int32_t s = 0; s < sns.Count(); ++s) {
      TXMLTSubNetwork sn = sns.Items(s);
      n["SubNetwork"]++;
      TXMLTConnectedAPList caps = sn.ConnectedAP();
      for (std::int32_t a = 0; a < caps.Count(); ++a) {
        TXMLTConnectedAP cap = caps.Items(a);
        n["ConnectedAP"]++;
        Mix(cap.iedName() + cap.apName());
        if (HasChild(cap, "Address")) Addresses(cap.Address());
        // Addresses of GSE and SMV elements go through the same helper as the access point's own,
        // so "Address" and "P" cover all three places.
        for (std::int32_t g = 0; g < cap.GSE().Count(); ++g) {
          n["GSE"]++;
          if (HasChild(cap.GSE().Items(g), "Address")) Addresses(cap.GSE().Items(g).Address());
        }
        for (std::int32_t g = 0; g < cap.SMV().Count(); ++g) {
          n["SMV"]++;
          if (HasChild(cap.SMV().Items(g), "Address")) Addresses(cap.SMV().Items(g).Address());
        }
        for (std::int32_t g = 0; g < cap.PhysConn().Count(); ++g) {
          TXMLTPhysConn pc = cap.PhysConn().Items(g);
          n["PhysConn"]++;
          // These P elements stand outside any Address. They are added so that the tally agrees
          // with "//P", but their texts stay out of the digest.
          n["P"] += pc.Count();
        }
      }
    }
  }

  // Takes a list, so a document without substations needs no HasChild test: the loop just does not
  // run.
  void Substations(const TXMLTSubstationList& subs) {
    for (std::int32_t s = 0; s < subs.Count(); ++s) {
      TXMLTSubstation sub = subs.Items(s);
      n["Substation"]++;
      TXMLTVoltageLevelList vls = sub.VoltageLevel();
      for (std::int32_t v = 0; v < vls.Count(); ++v) {
        n["VoltageLevel"]++;
        TXMLTBayList bays = vls.Items(v).Bay();
        for (std::int32_t b = 0; b < bays.Count(); ++b) {
          n["Bay"]++;
          // Counts only equipment directly inside a bay, which is what the fixed path in
          // CountPaths selects.
          n["ConductingEquipment"] += bays.Items(b).ConductingEquipment().Count();
        }
      }
    }
  }

  // Moving a call here changes the digest of the same document, though not its counts.
  void Walk(const TXMLSCL& scl) {
    if (HasChild(scl, "Header")) Mix(scl.Header().version());
    Substations(scl.Substation());
    if (HasChild(scl, "Communication")) Communication(scl.Communication());
    TXMLTIEDList ieds = scl.IED();
    for (std::int32_t i = 0; i < ieds.Count(); ++i) Ied(ieds.Items(i));
    if (HasChild(scl, "DataTypeTemplates")) Templates(scl.DataTypeTemplates());
  }
};

// Where each counted element stands ("//" for anywhere), for a count by other means.
struct TCountPath {
  // Must be spelled exactly as the key used in TSCLWalk::n.
  const char* tag;
  // Either a full path from the root without a leading slash, or "//" and a single tag; CountXPath
  // handles these two forms.
  const char* path;
};
// Built on the first call and shared afterwards. A tag newly counted by the walk needs a row here
// to be compared. The "//" form suits tags with several possible parents, such as LN under an
// access point or a logical device.
inline const std::vector<TCountPath>& CountPaths() {
  static const std::vector<TCountPath> paths = {
      {"IED", "SCL/IED"},
      {"AccessPoint", "SCL/IED/AccessPoint"},
      {"Server", "SCL/IED/AccessPoint/Server"},
      {"LDevice", "SCL/IED/AccessPoint/Server/LDevice"},
      {"LN0", "SCL/IED/AccessPoint/Server/LDevice/LN0"},
      {"LN", "//LN"},
      {"DataSet", "//DataSet"},
      {"FCDA", "//FCDA"},
      {"ReportControl", "//ReportControl"},
      {"RptEnabled", "//RptEnabled"},
      {"ClientLN", "//ClientLN"},
      {"LogControl", "//LogControl"},
      {"GSEControl", "//GSEControl"},
      {"SampledValueControl", "//SampledValueControl"},
      {"DOI", "//DOI"},
      {"SDI", "//SDI"},
      {"DAI", "//DAI"},
      {"Val", "//Val"},
      {"ExtRef", "//ExtRef"},
      {"SubNetwork", "SCL/Communication/SubNetwork"},
      {"ConnectedAP", "SCL/Communication/SubNetwork/ConnectedAP"},
      {"Address", "//Address"},
      {"P", "//P"},
      {"GSE", "//GSE"},
      {"SMV", "//SMV"},
      {"PhysConn", "//PhysConn"},
      {"LNodeType", "SCL/DataTypeTemplates/LNodeType"},
      {"DO", "SCL/DataTypeTemplates/LNodeType/DO"},
      {"DOType", "SCL/DataTypeTemplates/DOType"},
      {"SDO", "SCL/DataTypeTemplates/DOType/SDO"},
      {"DA", "SCL/DataTypeTemplates/DOType/DA"},
      {"DAType", "SCL/DataTypeTemplates/DAType"},
      {"BDA", "SCL/DataTypeTemplates/DAType/BDA"},
      {"EnumType", "SCL/DataTypeTemplates/EnumType"},
      {"EnumVal", "SCL/DataTypeTemplates/EnumType/EnumVal"},
      {"Substation", "SCL/Substation"},
      {"VoltageLevel", "SCL/Substation/VoltageLevel"},
      {"Bay", "SCL/Substation/VoltageLevel/Bay"},
      {"ConductingEquipment", "SCL/Substation/VoltageLevel/Bay/ConductingEquipment"},
  };
  return paths;
}

// The path as an XPath over the elements of the root's namespace.
inline std::string CountXPath(const std::string& path) {
  std::string x = "count(";
  // Comparing local name and namespace with the root's avoids registering a prefix, and leaves out
  // elements of the same name from other namespaces.
  auto step = [&x](std::string_view tag) {
    x += "/*[local-name()='";
    x += tag;
    x += "' and namespace-uri()=namespace-uri(/*)]";
  };
  std::string_view p = path;
  if (p.substr(0, 2) == "//") {
    x += '/';
    step(p.substr(2));
  } else {
    std::size_t i = 0;
    while (i <= p.size()) {
      std::size_t j = p.find('/', i);
      // The last tag has no slash after it. Without this, j + 1 would wrap from npos to 0 and the
      // loop would start over. For "SCL/IED" the steps are 0 to 3 and 4 to 7, then i is 8 and the
      // loop ends.
      if (j == std::string_view::npos) j = p.size();
      step(p.substr(i, j - i));
      i = j + 1;
    }
  }
  x += ')';
  return x;
}

}  // namespace gw::test
