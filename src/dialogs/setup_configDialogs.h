#pragma once
// How the main window and its grids open the dialogs of this folder: what they prepare
// before a show, what they refuse, and the change mark after a launcher said yes.
#include <cstdint>
#include <string>

#include "setup_Constants.h"

namespace gw {

class TGWSetupData;
class Device;
class Objekt;

// The port groups of the general settings; true (and the change marked) on OK.
bool EditRedundantConnections(TGWSetupData& doc);
bool EditDirectTranslation(TGWSetupData& doc);
bool EditTransparent(TGWSetupData& doc);
// Whether the direct translation entry applies (setup version 6).
bool HasDirectTranslation(const TGWSetupData& doc);

// The dialogs of ports, devices, objects and formulas with the caller's proposal
// (0-based indexes); true when the dialog closed with OK.
bool OpenAddPorts();
bool OpenRemovePorts(std::int32_t portIndex);
bool OpenAddDevices();
bool OpenRemoveDevices(std::int32_t deviceIndex);
bool OpenAddObjects(std::int32_t deviceIndex, std::int32_t objectIndex);
bool OpenRemoveObjects(std::int32_t deviceIndex, std::int32_t objectIndex);
bool OpenAddFormulas(std::int32_t objectIndex);
bool OpenRemoveFormulas(std::int32_t formulaIndex);

// The objects grid's forbidden-ports cell: the window that fits the configuration; the
// change is marked when it says yes.
bool EditObjectForbiddenPorts(TGWSetupData& doc, Objekt& obj);
// The objects grid's cell launchers: the one of the field (true when it accepted a change,
// which is then marked); false for a field without one.
bool EditObjectCell(TGWSetupData& doc, Objekt& obj, TGWObjectFields field);
// The grid's popup entries "Add to", "Set", "Remove from" (typ 2, 3, 1): dev and info for
// the formula or built-in I/O device, else the clicked device's number (1 when none).
bool OpenAddRemForbPorts(std::int32_t typ, Device* dev, const std::string& info, std::int32_t deviceNr);

}  // namespace gw
