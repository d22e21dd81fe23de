#pragma once
// A device's binding to an SCL file, an IED in it and a dataset selection, kept in
// its text form "file->ied->datasets" until the file is loaded.
#include <cstdint>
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
  // Both given: takes the file name, path, MD5 and IED name from them; otherwise clears
  // the texts. Either way binds what it was given.
  void setDatIED(T61850Data* aData, TIEDItem* aIed);
  // Binds the file the list has loaded for this filter, and its IED by name: the file of
  // its digest when it has one. A loaded file of that name with another digest is not
  // taken (the list's warnings say so): the filter stays unbound.
  void getData(T61850DataList& list);
  // Lines of object references with their objects, from the bound IED: those a selection
  // chooses, those of one type code, or those of the filter's own selection (filtered)
  // or all of them. Nothing without a bound IED.
  void GetObjects(TStrObjList<T61850Obj>& list, const T61850DSObjectSelection* selection) const;
  void GetObjects(TStrObjList<T61850Obj>& list, std::uint8_t typ) const;
  void GetObjects(TStrObjList<T61850Obj>& list, bool filtered) const;
  void GetObjects(TStrObjList<T61850Obj>& list, int typ) const = delete;  // say which: a type code or a flag
  // The selection names the datasets the IED has now, instead of "all datasets".
  void CheckDSList();
  // Any object of the bound file (not only of the IED) by its address.
  bool FindObjectByAddr(std::string_view addr, T61850Obj*& obj) const;
  // The LNDS of the dataset the object of that address belongs to; empty for none.
  std::string GetObjectLNDSByAddr(std::string_view addr) const;

  // "file->ied->datasets" and "file->ied", with the file's full name or without folder.
  std::string FileAndIEDDS() const;
  std::string FileAndIED() const { return FileName + "->" + iedName; }
  std::string shortFileAndIEDDS() const;
  std::string shortFileAndIED() const { return ShortName() + "->" + iedName; }
  // One setter for the four: forgets the bindings, then takes the parts present of
  // "file->ied->datasets"; another file name forgets the digest and path.
  void SetFileAndIEDDS(const std::string& text);
  void SetFileAndIED(const std::string& text) { SetFileAndIEDDS(text); }
  void SetshortFileAndIEDDS(const std::string& text) { SetFileAndIEDDS(text); }
  void SetshortFileAndIED(const std::string& text) { SetFileAndIEDDS(text); }

  std::string ShortName() const;

  T61850DSObjectSelection& dsList() { return *FdsList; }
  const T61850DSObjectSelection& dsList() const { return *FdsList; }

  std::string FileName;
  // The bound file's full path and digest: which of several files of one name it is.
  std::string FilePath;
  std::string md5sum;
  std::string iedName;
  // Not owned: the loaded file and its IED.
  T61850Data* data = nullptr;
  TIEDItem* ied = nullptr;

 private:
  std::unique_ptr<T61850DSObjectSelection> FdsList;
};

}  // namespace gw
