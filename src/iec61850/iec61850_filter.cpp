#include "iec61850_filter.h"

#include "iec61850_dataList.h"

namespace gw {

T61850Filter::T61850Filter() : FdsList(std::make_unique<T61850DSObjectSelection>()) {}

void T61850Filter::setDatIED(T61850Data* aData, TIEDItem* aIed) {
  if (aData && aIed) {
    FileName = aData->FileName();
    md5sum = aData->md5sum();
    iedName = aIed->name();
    data = aData;
    ied = aIed;
  } else {
    FileName.clear();
    md5sum.clear();
    iedName.clear();
    reset();
  }
}

void T61850Filter::getData(T61850DataList& list) {
  data = list.AddIfNotLoaded(FileName, md5sum);
  ied = nullptr;
  if (!data) return;
  ied = data->GetIED(iedName);
  md5sum = data->md5sum();
  FileName = data->FileNameOnly();
}

void T61850Filter::GetObjects(TStrObjList<T61850Obj>& list, bool filtered) const {
  if (!ied) return;
  ied->GetObjects(list, filtered ? FdsList.get() : nullptr);
}

void T61850Filter::CheckDSList() {
  if (FdsList->all()) {
    FdsList->SetallDS(false);
    return;
  }
  if (!FdsList->allDS()) return;
  if (ied)
    for (const auto& ds : ied->datasets()) FdsList->SetS(ds->name(), true);
  FdsList->SetallDS(false);
}

bool T61850Filter::FindObjectByAddr(std::string_view addr, T61850Obj*& obj) const {
  obj = nullptr;
  return data && data->FindByAddr(addr, obj);
}

std::string T61850Filter::FileAndIEDDS() const {
  return FileName + "->" + iedName + "->" + FdsList->stl().DelimitedText();
}

void T61850Filter::SetFileAndIEDDS(const std::string& text) {
  reset();
  const auto p1 = text.find("->");
  FileName = text.substr(0, p1);
  if (p1 == std::string::npos) return;
  const auto p2 = text.find("->", p1 + 2);
  iedName = text.substr(p1 + 2, p2 == std::string::npos ? std::string::npos : p2 - p1 - 2);
  if (p2 == std::string::npos) return;
  FdsList->stl().SetDelimitedText(text.substr(p2 + 2));
}

}  // namespace gw
