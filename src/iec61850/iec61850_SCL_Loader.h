#pragma once
// Reads an SCL file (ICD, SCD, CID) into the model of one loaded file: the header, the
// IEDs with their network addresses and service settings, their datasets and report
// control block instances, and the data objects the configuration turns into objects of
// its own (the dataset members, and the commands and setpoints of every logical node).
// The file is read once into memory; while other threads hash and check it, a copy is
// parsed. The walk reads the parsed tree directly where the typed views would cost too
// much, with the views' rules for names and namespaces.
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SCL.h"
#include "iec61850_data.h"
#include "iec61850_fileDigest.h"
#include "xml_wellformed.h"

namespace gw {

class T61850SCL_DXML : public T61850_Loader {
 public:
  T61850SCL_DXML();
  ~T61850SCL_DXML() override;
  T61850SCL_DXML(const T61850SCL_DXML&) = delete;
  T61850SCL_DXML& operator=(const T61850SCL_DXML&) = delete;

  // The full path, the MD5 and the parser version; the file is not parsed.
  void InitData(const std::string& FileName, T61850Data& data) override;
  // The whole file into the model (its content replaced; fromCache unchanged).
  void Load(const std::string& FileName, T61850Data& data) override;

  // What a file may be: larger files and deeper nesting are refused.
  TSCLReadLimits Limits;
  // Lines "WARNING: ..." of the last Load: values that could not be read and what was
  // left out because of them.
  std::vector<std::string> Warnings;

  // The sections of the document read last (kept alive with it).
  TXMLTDataTypeTemplates xml_DTT;
  TXMLTCommunication xml_COM;

 private:
  struct TWalk;
  friend struct TWalk;

  // Type indexes of the document being loaded.
  T61850SearchList<std::int32_t> FLNTList{T61850SearchList<std::int32_t>::dupIgnore};
  T61850SearchList<std::int32_t> FDOTList{T61850SearchList<std::int32_t>::dupIgnore};
  T61850SearchList<std::int32_t> FDATList{T61850SearchList<std::int32_t>::dupIgnore};
  T61850SearchList<std::int32_t> FDOTDAList{T61850SearchList<std::int32_t>::dupIgnore};

  // The bytes InitData read, kept for the Load that follows it, with the well-formedness
  // check run on them beside the hashing.
  std::string FBufferPath;
  std::string FBufferMD5;
  TFileBuffer FBuffer;
  std::future<TXMLCheckResult> FBufferCheck;
  // A parse of a copy of the bytes, made on this thread while another hashes them (its tree
  // is then allocated where the rest of the load is).
  std::shared_ptr<TXMLDocument::TPreParsed> FBufferParsed;
  void DropBuffer();
};

}  // namespace gw
