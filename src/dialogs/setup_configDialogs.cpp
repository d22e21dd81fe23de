#include "setup_configDialogs.h"

#include <algorithm>

#include "setup_MainAccess.h"
#include "setup_addRemove.h"
#include "setup_data.h"
#include "setup_forbPorts.h"
#include "setup_forms.h"
#include "setup_launchers.h"
#include "setup_messages.h"
#include "setup_productConfSettings.h"

namespace gw {

namespace {
bool Marked(TGWSetupData& doc, bool changed) {
  if (changed) doc.confChange(true);
  return changed;
}
bool Accepted(QDialog& d) { return ShowModal(d) == QDialog::Accepted; }
}  // namespace

bool EditRedundantConnections(TGWSetupData& doc) {
  TIntegerRangeList& l = doc.GeneralConf->portMirroring2();
  const bool groups = (doc.product() && doc.product()->bsetupGroup_Mirroring3()) || doc.gwVersion() == 6;
  return Marked(doc, groups ? EditRedundantPortGroups(l) : EditRedundantPortPair(l));
}

bool HasDirectTranslation(const TGWSetupData& doc) { return doc.gwVersion() == 6; }

bool EditDirectTranslation(TGWSetupData& doc) {
  return HasDirectTranslation(doc) && Marked(doc, EditDirectTranslationGroups(doc.GeneralConf->DirectProtoTrans2()));
}

bool EditTransparent(TGWSetupData& doc) {
  return Marked(doc, EditTransparentConnections(doc.GeneralConf->transparent()));
}

bool OpenAddPorts() { return Accepted(*GetAddPort()); }

bool OpenRemovePorts(std::int32_t portIndex) {
  TremovePort* f = GetRemovePort();
  f->prtId = std::max(0, portIndex);
  return Accepted(*f);
}

bool OpenAddDevices() { return Accepted(*GetAddDevice()); }

bool OpenRemoveDevices(std::int32_t deviceIndex) {
  TremoveDevice* f = GetRemoveDevice();
  f->devId = std::max(0, deviceIndex);
  return Accepted(*f);
}

bool OpenAddObjects(std::int32_t deviceIndex, std::int32_t objectIndex) {
  TGWSetupData& d = *MainConfigData();
  if (d.TotalObjectCount() >= d.ObjectHardLimit()) {
    ShowMessage("The configuration holds the most objects it may (" + std::to_string(d.ObjectHardLimit()) + ").",
                "Error", mtError);
    return false;
  }
  if (d.DeviceCount() == 0) {
    ShowMessage("There is no device to add objects to.", "Error", mtError);
    return false;
  }
  TaddObjectForm* f = GetAddObjectForm();
  f->devNr = std::max(0, deviceIndex);
  f->objNr = std::max(0, objectIndex);
  return Accepted(*f);
}

bool OpenRemoveObjects(std::int32_t deviceIndex, std::int32_t objectIndex) {
  TGWSetupData& d = *MainConfigData();
  bool any = false;
  for (std::int32_t i = 0; i < d.DeviceCount() && !any; ++i) any = d.GetDevF(i)->objectCount() > 1;
  if (!any) {
    ShowMessage("No device holds more than its status object.", "Error", mtError);
    return false;
  }
  TremoveObjectForm* f = GetRemoveObjectForm();
  f->devNr = std::max(0, deviceIndex);
  f->objNr = std::max(0, objectIndex);
  return Accepted(*f);
}

bool OpenAddFormulas(std::int32_t objectIndex) {
  TGWSetupData& d = *MainConfigData();
  if (d.FormulaCount() >= d.FormulaHardLimit()) {
    ShowMessage("The configuration holds the most formulas it may (" + std::to_string(d.FormulaHardLimit()) + ").",
                "Error", mtError);
    return false;
  }
  TformulaAddForm* f = GetFormulaAddForm();
  f->objNr = std::max(0, objectIndex);
  return Accepted(*f);
}

bool OpenRemoveFormulas(std::int32_t formulaIndex) {
  if (MainConfigData()->FormulaCount() == 0) {
    ShowMessage("There is no formula to remove.", "Error", mtError);
    return false;
  }
  TremoveFormulaForm* f = GetRemoveFormulaForm();
  f->frmId = std::max(0, formulaIndex);
  return Accepted(*f);
}

bool EditObjectForbiddenPorts(TGWSetupData& doc, Objekt& obj) {
  return Marked(doc, doc.gwVersion() == 6 ? EditForbiddenPorts(obj) : EditForbiddenPortsQB5(obj));
}

bool EditObjectCell(TGWSetupData& doc, Objekt& obj, TGWObjectFields field) {
  switch (field) {
    case gw_ofForbPorts:
      return EditObjectForbiddenPorts(doc, obj);
    default:
      return false;
  }
}

// Marks the change too: the objects' forbidden ports are saved with the configuration.
bool OpenAddRemForbPorts(std::int32_t typ, Device* dev, const std::string& info, std::int32_t deviceNr) {
  TForm_AddRemForbPorts* f = GetForm_AddRemForbPorts();
  f->typ = typ;
  if (dev) {
    f->Setdev(dev);
    f->Setinfo(info);
  } else {
    f->SetdevID(deviceNr > 0 ? deviceNr : 1);
  }
  return Marked(*MainConfigData(), Accepted(*f));
}

}  // namespace gw
