#pragma once
// A device's binding to an SCL file, an IED in it and a dataset selection, kept in
// its text form "file->ied->datasets" until the file is loaded.
#include <string>

namespace gw {

class T61850Data;
class TIEDItem;

class T61850Filter {
 public:
  T61850Filter() = default;
  T61850Filter(const T61850Filter&) = delete;
  T61850Filter& operator=(const T61850Filter&) = delete;

  // Forgets the bindings; the file and IED names stay.
  void reset() {
    data = nullptr;
    ied = nullptr;
  }
  bool ok() const { return data && ied; }

  // "file->ied->datasets".
  std::string FileAndIEDDS() const;
  std::string FileAndIED() const { return FileAndIEDDS(); }
  // Forgets the bindings, then takes the parts present of "file->ied->datasets".
  void SetFileAndIEDDS(const std::string& text);
  void SetFileAndIED(const std::string& text) { SetFileAndIEDDS(text); }

  // The dataset selection as its "+"-delimited text.
  const std::string& dsListDelimitedText() const { return FdsText; }
  void SetdsListDelimitedText(const std::string& v) { FdsText = v; }

  std::string FileName;
  std::string md5sum;
  std::string iedName;
  // Not owned: the loaded file and its IED.
  T61850Data* data = nullptr;
  TIEDItem* ied = nullptr;

 private:
  std::string FdsText;
};

}  // namespace gw
