/*
 * Produces SCD text of a chosen shape and tallies by hand what it writes, so a reader of the file
 * can be checked against exact numbers. GenerateScd appends to one string buffer and passes it to
 * the sink in pieces, which keeps memory use low for large files. WriteSyntheticScd supplies a
 * sink that writes to disk, while IedsForSize supplies one that discards the text and uses only
 * the byte count. The output depends on the shape alone, so equal shapes give identical text. A
 * change to the emitted elements needs the matching change to the counters beside them.
 */
#pragma once
// Writes synthetic SCD files: many IEDs of one shape, one communication section and
// one shared data type template section. Used by the SCL benchmark and its test.
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>

namespace gw::bench {

struct TScdShape {
  std::int32_t ieds = 10;
  std::int32_t ldevices = 2;       // per IED
  std::int32_t lns = 8;            // per logical device, besides LN0
  std::int32_t datasets = 3;       // per LN0
  std::int32_t fcdas = 24;         // per dataset
  std::int32_t reports = 2;        // per LN0
  std::int32_t doisPerLn = 4;      // each with an SDI holding DAIs with a Val
  // Every logical node also has a controllable position "Pos" (a double point command
  // with select before operate) whose Oper carries an IEC 60870-5-104 address.
  bool controls = false;
};

// Totals over the whole text, not per IED. The default shape gives 10 * 2 * 3 = 60 datasets, 60 *
// 24 = 1440 fcdas, and 20 + 160 * 4 = 660 dois, where the 20 are the "Mod" entries of the LN0s.
// vals counts Val elements inside DAIs only; the one in the ENC_T template is left out.
struct TScdCounts {
  std::int64_t ieds = 0, accessPoints = 0, ldevices = 0, ln0 = 0, lns = 0, datasets = 0, fcdas = 0,
               reports = 0, dois = 0, sdis = 0, dais = 0, vals = 0, connectedAPs = 0, ps = 0, lnodeTypes = 0,
               doTypes = 0, daTypes = 0, enumTypes = 0, commands = 0;
  std::int64_t bytes = 0;
};

// Generates the text piece by piece into sink(const std::string&); returns what it holds.
template <class Sink>
TScdCounts GenerateScd(const TScdShape& shape, Sink&& sink) {
  TScdCounts c;
  std::string s;
  s.reserve(1 << 16);
  // The sink receives the buffer itself, which is cleared right after the call, so a sink that
  // wants to keep the text must copy it. bytes grows only here and is complete only after the last
  // flush.
  auto flush = [&] {
    c.bytes += static_cast<std::int64_t>(s.size());
    sink(s);
    s.clear();
  };
  auto name = [](const char* p, std::int32_t i) { return std::string(p) + std::to_string(i); };
  const char* lnClasses[] = {"XCBR", "CSWI", "MMXU", "GGIO", "PTOC", "XSWI", "MMTR", "ATCC"};

  s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  s += "<SCL xmlns=\"http://www.iec.ch/61850/2003/SCL\" version=\"2007\" revision=\"B\" release=\"4\"";
  // The root tag is still open at this point. The prefix must be declared here because the Private
  // addresses written for controls use it.
  if (shape.controls) s += " xmlns:eTr_104=\"http://www.iec.ch/61850-80-1/2007/IEC_60870-5-104\"";
  s += ">\n";
  s += "  <Header id=\"synthetic\" version=\"1\" revision=\"A\" toolID=\"gen\" nameStructure=\"IEDName\"/>\n";
  s += "  <Communication>\n    <SubNetwork name=\"StationBus\" type=\"8-MMS\">\n";
  for (std::int32_t i = 0; i < shape.ieds; ++i) {
    s += "      <ConnectedAP iedName=\"" + name("IED", i) + "\" apName=\"AP1\">\n        <Address>\n";
    // The index is spread over the last three octets, so they are unique for up to 2^24 IEDs:
    // index 300 gives 0, 1 and 44.
    s += "          <P type=\"IP\">10." + std::to_string((i >> 16) & 255) + "." + std::to_string((i >> 8) & 255) +
         "." + std::to_string(i & 255) + "</P>\n";
    s += "          <P type=\"IP-SUBNET\">255.0.0.0</P>\n          <P type=\"OSI-AP-Title\">1,3,9999,23</P>\n";
    s += "          <P type=\"OSI-PSEL\">00000001</P>\n        </Address>\n      </ConnectedAP>\n";
    c.connectedAPs++;
    c.ps += 4;
    // Checked only between whole elements, so a piece can be larger than 32 KiB.
    if (s.size() > (1 << 15)) flush();
  }
  s += "    </SubNetwork>\n  </Communication>\n";
  for (std::int32_t i = 0; i < shape.ieds; ++i) {
    const std::string ied = name("IED", i);
    c.ieds++;
    s += "  <IED name=\"" + ied + "\" type=\"Relay\" manufacturer=\"Synthetic\" configVersion=\"1.0\" desc=\"Bay " +
         std::to_string(i) + "\">\n";
    s += "    <Services>\n      <DynAssociation/>\n      <ConfDataSet max=\"20\" maxAttributes=\"100\"/>\n";
    s += "      <DynDataSet max=\"10\" maxAttributes=\"100\"/>\n";
    s += "      <ReportSettings cbName=\"Conf\" datSet=\"Conf\" rptID=\"Dyn\" optFields=\"Dyn\" bufTime=\"Dyn\" "
         "trgOps=\"Dyn\" intgPd=\"Dyn\"/>\n    </Services>\n";
    s += "    <AccessPoint name=\"AP1\">\n      <Server>\n        <Authentication none=\"true\"/>\n";
    c.accessPoints++;
    for (std::int32_t l = 0; l < shape.ldevices; ++l) {
      c.ldevices++;
      const std::string ld = name("LD", l);
      s += "        <LDevice inst=\"" + ld + "\">\n";
      s += "          <LN0 lnClass=\"LLN0\" inst=\"\" lnType=\"LLN0_T\">\n";
      c.ln0++;
      for (std::int32_t d = 0; d < shape.datasets; ++d) {
        c.datasets++;
        s += "            <DataSet name=\"" + name("DS", d) + "\" desc=\"dataset " + std::to_string(d) + "\">\n";
        for (std::int32_t k = 0; k < shape.fcdas; ++k) {
          // Members go round the logical nodes using the same class and instance rule as the LN
          // loop below. With 8 nodes, k = 9 gives ln = 1, hence CSWI instance 2 and data object
          // Ind9. The inner condition avoids a modulo by zero when there are no nodes.
          const std::int32_t ln = k % (shape.lns > 0 ? shape.lns : 1);
          s += "              <FCDA ldInst=\"" + ld + "\" prefix=\"\" lnClass=\"" + lnClasses[ln % 8] +
               "\" lnInst=\"" + std::to_string(ln + 1) + "\" doName=\"" + name("Ind", k) + "\" fc=\"ST\"/>\n";
          c.fcdas++;
        }
        s += "            </DataSet>\n";
      }
      for (std::int32_t r = 0; r < shape.reports; ++r) {
        c.reports++;
        // Reports reuse datasets when there are more reports than datasets: with 3 datasets,
        // report 3 points to DS0 again.
        s += "            <ReportControl name=\"" + name("brcb", r) + "\" datSet=\"" +
             name("DS", r % (shape.datasets > 0 ? shape.datasets : 1)) +
             "\" rptID=\"r\" confRev=\"1\" buffered=\"true\" bufTime=\"100\" intgPd=\"60000\">\n";
        s += "              <TrgOps dchg=\"true\" qchg=\"true\" period=\"true\"/>\n";
        s += "              <OptFields seqNum=\"true\" timeStamp=\"true\" dataSet=\"true\" reasonCode=\"true\"/>\n";
        s += "              <RptEnabled max=\"5\"/>\n            </ReportControl>\n";
      }
      s += "            <DOI name=\"Mod\">\n              <DAI name=\"ctlModel\"><Val>status-only</Val></DAI>\n"
           "            </DOI>\n";
      c.dois++;
      c.dais++;
      c.vals++;
      s += "          </LN0>\n";
      for (std::int32_t n = 0; n < shape.lns; ++n) {
        c.lns++;
        s += "          <LN prefix=\"\" lnClass=\"" + std::string(lnClasses[n % 8]) + "\" inst=\"" +
             std::to_string(n + 1) + "\" lnType=\"" + lnClasses[n % 8] + "_T\">\n";
        for (std::int32_t o = 0; o < shape.doisPerLn; ++o) {
          c.dois++;
          c.sdis++;
          c.dais += 2;
          c.vals += 2;
          s += "            <DOI name=\"" + name("Ind", o) + "\" desc=\"indication " + std::to_string(o) + "\">\n";
          s += "              <DAI name=\"ctlModel\"><Val>direct-with-normal-security</Val></DAI>\n";
          s += "              <SDI name=\"pulseConfig\"><DAI name=\"onDur\" sAddr=\"" + std::to_string(o) +
               "\"><Val>100</Val></DAI></SDI>\n";
          s += "            </DOI>\n";
        }
        // Adds two DAIs but only one Val, because ctlVal holds a Private element instead. The ioa
        // starts again at 1000 in every logical device.
        if (shape.controls) {
          c.dois++;
          c.sdis++;
          c.dais += 2;
          c.vals++;
          c.commands++;
          s += "            <DOI name=\"Pos\" desc=\"position\">\n              <SDI name=\"Oper\"><DAI name=\"ctlVal\">"
               "<Private type=\"IEC_60870_5_104\"><eTr_104:Address casdu=\"1\" ioa=\"" +
               std::to_string(1000 + n) + "\" ti=\"46\"/></Private></DAI></SDI>\n"
               "              <DAI name=\"ctlModel\"><Val>sbo-with-enhanced-security</Val></DAI>\n            </DOI>\n";
        }
        s += "          </LN>\n";
      }
      s += "        </LDevice>\n";
      if (s.size() > (1 << 15)) flush();
    }
    s += "      </Server>\n    </AccessPoint>\n  </IED>\n";
    if (s.size() > (1 << 15)) flush();
  }
  s += "  <DataTypeTemplates>\n";
  s += "    <LNodeType id=\"LLN0_T\" lnClass=\"LLN0\"><DO name=\"Mod\" type=\"ENC_T\"/></LNodeType>\n";
  c.lnodeTypes++;
  for (const char* cls : lnClasses) {
    s += "    <LNodeType id=\"" + std::string(cls) + "_T\" lnClass=\"" + cls + "\">\n";
    // Runs to the larger of the two limits, since dataset members and DOIs both refer to these
    // names. By default that is Ind0 to Ind23, although each node instantiates only Ind0 to Ind3.
    for (std::int32_t o = 0; o < shape.fcdas || o < shape.doisPerLn; ++o)
      s += "      <DO name=\"" + name("Ind", o) + "\" type=\"SPS_T\"/>\n";
    if (shape.controls) s += "      <DO name=\"Pos\" type=\"DPC_T\"/>\n";
    s += "    </LNodeType>\n";
    c.lnodeTypes++;
  }
  // The FCDAs name no daName, so in SCL their fc="ST" selects all three of these attributes.
  s += "    <DOType id=\"SPS_T\" cdc=\"SPS\">\n      <DA name=\"stVal\" bType=\"BOOLEAN\" fc=\"ST\" dchg=\"true\"/>\n"
       "      <DA name=\"q\" bType=\"Quality\" fc=\"ST\" qchg=\"true\"/>\n"
       "      <DA name=\"t\" bType=\"Timestamp\" fc=\"ST\"/>\n    </DOType>\n";
  s += "    <DOType id=\"ENC_T\" cdc=\"ENC\">\n      <DA name=\"stVal\" bType=\"Enum\" type=\"Mod_E\" fc=\"ST\"/>\n"
       "      <DA name=\"ctlModel\" bType=\"Enum\" type=\"ctlModel_E\" fc=\"CF\"><Val>status-only</Val></DA>\n"
       "    </DOType>\n";
  c.doTypes += 2;
  // Depends on the same flag as the "Pos" entries above, which refer to DPC_T. SBOw and Oper share
  // one structure type, so daTypes rises by one only.
  if (shape.controls) {
    s += "    <DOType id=\"DPC_T\" cdc=\"DPC\">\n      <DA name=\"stVal\" bType=\"Dbpos\" fc=\"ST\"/>\n"
         "      <DA name=\"SBOw\" bType=\"Struct\" type=\"Oper_T\" fc=\"CO\"/>\n"
         "      <DA name=\"Oper\" bType=\"Struct\" type=\"Oper_T\" fc=\"CO\"/>\n"
         "      <DA name=\"ctlModel\" bType=\"Enum\" type=\"ctlModel_E\" fc=\"CF\"/>\n    </DOType>\n";
    s += "    <DAType id=\"Oper_T\">\n      <BDA name=\"ctlVal\" bType=\"BOOLEAN\"/>\n"
         "      <BDA name=\"ctlNum\" bType=\"INT8U\"/>\n    </DAType>\n";
    c.doTypes++;
    c.daTypes++;
  }
  s += "    <DAType id=\"Pulse_T\">\n      <BDA name=\"onDur\" bType=\"INT32U\"/>\n    </DAType>\n";
  c.daTypes++;
  s += "    <EnumType id=\"Mod_E\"><EnumVal ord=\"1\">on</EnumVal><EnumVal ord=\"5\">off</EnumVal></EnumType>\n";
  s += "    <EnumType id=\"ctlModel_E\"><EnumVal ord=\"0\">status-only</EnumVal>"
       "<EnumVal ord=\"1\">direct-with-normal-security</EnumVal></EnumType>\n";
  c.enumTypes += 2;
  s += "  </DataTypeTemplates>\n</SCL>\n";
  // Delivers the remainder, including the whole template section, and must precede the return so
  // that bytes is final.
  flush();
  return c;
}

// Writes the file; returns what it holds.
inline TScdCounts WriteSyntheticScd(const std::string& path, const TScdShape& shape) {
  // Binary mode prevents newline translation, so the file size equals the returned bytes. The
  // parent folder must already exist.
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) throw std::runtime_error("cannot create " + path);
  TScdCounts c = GenerateScd(shape, [&f](const std::string& piece) {
    f.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  });
  // Flushing first brings out errors still hidden by buffering. A failed write leaves the stream
  // in a failed state, so this one check covers all pieces.
  f.flush();
  if (!f) throw std::runtime_error("cannot write " + path);
  return c;
}

// The IED count that makes a file of about `megabytes` with the given shape.
inline std::int32_t IedsForSize(double megabytes, const TScdShape& shape) {
  auto bytes = [&shape](std::int32_t ieds) {
    TScdShape t = shape;
    t.ieds = ieds;
    return GenerateScd(t, [](const std::string&) {}).bytes;
  };
  // Two sample runs separate the fixed text from the cost per IED. If 10 IEDs took 200,000 bytes
  // and 20 took 380,000, each would cost 18,000, and a target of 2 megabytes would give 1,800,000
  // / 18,000 + 10 = 110. The result is approximate because longer index numbers make later IEDs
  // slightly bigger. The ieds value in the given shape has no effect.
  const std::int64_t b10 = bytes(10), b20 = bytes(20);
  const double perIed = static_cast<double>(b20 - b10) / 10.0;
  const auto n = static_cast<std::int32_t>((megabytes * 1e6 - static_cast<double>(b10)) / perIed) + 10;
  // Targets below the size of the 10-IED sample make the quotient negative, so very small ones
  // could otherwise yield zero or less.
  return n < 1 ? 1 : n;
}

}  // namespace gw::bench
