#pragma once
// A device's binding to an SCL file, an IED in it and a dataset selection, kept in
// its text form "file->ied->datasets" until the file is loaded.
#include <memory>
#include <string>
#include <string_view>

#include "iec61850_data.h"

namespace gw {

class T61850DataList;

class T61850Filter {
 public:
  T61850Filter();
  T61850Filter(const T61850Filter&) = delete;
  T61850Filter& operator=(const T61850Filter&) = delete;

  // Forgets the bindings; the file and IED names stay.
  void reset() {
    data = nullptr;
    ied = nullptr;
  }
  bool ok() const { return data && ied; }
  // Both given: takes the file name, MD5 and IED name from them; otherwise clears the
  // three texts. Either way binds what it was given.
  void setDatIED(T61850Data* aData, TIEDItem* aIed);
  // Binds the file the list has loaded for this filter, and its IED by name.
  void getData(T61850DataList& list);
  // Lines of object references with their objects: the selected ones, or all of the IED.
  void GetObjects(TStrObjList<T61850Obj>& list, bool filtered) const;
  void CheckDSList();
  bool FindObjectByAddr(std::string_view addr, T61850Obj*& obj) const;

  // "file->ied->datasets" and "file->ied".
  std::string FileAndIEDDS() const;
  std::string FileAndIED() const { return FileName + "->" + iedName; }
  // Forgets the bindings, then takes the parts present of "file->ied->datasets".
  void SetFileAndIEDDS(const std::string& text);
  void SetFileAndIED(const std::string& text) { SetFileAndIEDDS(text); }

  T61850DSObjectSelection& dsList() { return *FdsList; }
  const T61850DSObjectSelection& dsList() const { return *FdsList; }

  std::string FileName;
  std::string md5sum;
  std::string iedName;
  // Not owned: the loaded file and its IED.
  T61850Data* data = nullptr;
  TIEDItem* ied = nullptr;

 private:
  std::unique_ptr<T61850DSObjectSelection> FdsList;
};

}  // namespace gw
