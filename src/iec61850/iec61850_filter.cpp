#include "iec61850_filter.h"

#include <algorithm>
#include <vector>

#include "gw_text.h"
#include "iec61850_dataList.h"

namespace gw {

T61850Filter::T61850Filter() : FdsList(std::make_unique<T61850DSObjectSelection>()) {}

void T61850Filter::setDatIED(T61850Data* aData, TIEDItem* aIed) {
  if (aData && aIed) {
    FileName = aData->FileName();
    FilePath = aData->FileName();
    md5sum = aData->md5sum();
    iedName = aIed->name();
  } else {
    FileName.clear();
    FilePath.clear();
    md5sum.clear();
    iedName.clear();
  }
  // Bound as given: a file without an IED is bound, and the filter is not ok.
  data = aData;
  ied = aIed;
}

void T61850Filter::getData(T61850DataList& list) {
  const std::int32_t loaded = list.Count();
  data = list.AddIfNotLoaded(FilePath.empty() ? FileName : FilePath, md5sum);
  ied = nullptr;
  if (!data) return;
  // Its own file is gone from the list: another loaded file of that name is another
  // file (one changed since, or from another folder), not this one. Read from disk
  // afresh, the file at its place is taken.
  if (!md5sum.empty() && !SameText(data->md5sum(), md5sum) && list.Count() == loaded) {
    const std::string w = "WARNING: SCL file \"" + FileName + "\" (digest " + md5sum +
                          ") is not loaded; the loaded \"" + data->FileName() + "\" (digest " + data->md5sum() +
                          ") is another file: IED \"" + iedName + "\" is left unbound";
    if (std::find(list.Warnings.begin(), list.Warnings.end(), w) == list.Warnings.end()) list.Warnings.push_back(w);
    data = nullptr;
    return;
  }
  ied = data->GetIED(iedName);
  md5sum = data->md5sum();
  FilePath = data->FileName();
  FileName = data->FileNameOnly();
}

void T61850Filter::GetObjects(TStrObjList<T61850Obj>& list, const T61850DSObjectSelection* selection) const {
  if (ied) ied->GetObjects(list, selection);
}

void T61850Filter::GetObjects(TStrObjList<T61850Obj>& list, std::uint8_t typ) const {
  if (!ied) return;
  for (T61850Obj* o : ied->objList())
    if (o->typ() == typ) list.push_back(TStrObj<T61850Obj>{o->addr(), o});
}

void T61850Filter::GetObjects(TStrObjList<T61850Obj>& list, bool filtered) const {
  if (ied) ied->GetObjects(list, filtered ? FdsList.get() : nullptr);
}

std::string T61850Filter::GetObjectLNDSByAddr(std::string_view addr) const {
  T61850Obj* o = nullptr;
  if (!FindObjectByAddr(addr, o) || !o->dataset()) return {};
  return o->dataset()->LNDS();
}

std::string T61850Filter::ShortName() const {
  const auto p = FileName.find_last_of("/\\:");
  return p == std::string::npos ? FileName : FileName.substr(p + 1);
}

std::string T61850Filter::shortFileAndIEDDS() const {
  return ShortName() + "->" + iedName + "->" + FdsList->stl().DelimitedText();
}

void T61850Filter::CheckDSList() {
  if (FdsList->all()) {
    FdsList->SetallDS(false);
    return;
  }
  // Datasets are selected by their LNDS, the form the selection is matched with.
  if (!FdsList->GetSReal("<ALLDS>") || !ied) return;
  for (const auto& ds : ied->datasets()) FdsList->SetS(ds->LNDS(), true);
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
  // The parts are the lines of the text once every "->" is a line break; a part the
  // text lacks keeps its old value, and a final break adds no empty part.
  std::string t;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "->") == 0) {
      t += '\n';
      ++i;
    } else {
      t += text[i];
    }
  }
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  reset();
  if (lines.size() > 0 && lines[0] != FileName && lines[0] != FilePath) {
    FilePath.clear();
    md5sum.clear();
  }
  if (lines.size() > 0) FileName = lines[0];
  if (lines.size() > 1) iedName = lines[1];
  if (lines.size() > 2) FdsList->stl().SetDelimitedText(lines[2]);
}

}  // namespace gw
