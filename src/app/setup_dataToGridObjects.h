#pragma once
// The objects page: every device's objects under its own group row. A closed device
// shows only its first object; opening it inserts the rows of the others, so large
// configurations cost one row per device until they are opened. The open state lives
// in the devices, so it survives rebuilds.
#include <cstdint>
#include <functional>
#include <vector>

#include "setup_dataToGridObj.h"

namespace gw {

class TDataToGridObjects : public TDataToGridMainObj {
 public:
  using TProgressStep = std::function<void()>;

  explicit TDataToGridObjects(TGridView* Grid);

  bool objectExpandCollapseEnabled() const { return FobjectExpandCollapseEnabled; }
  void SetobjectExpandCollapseEnabled(bool v) { FobjectExpandCollapseEnabled = v; }
  std::int32_t FastNodeUpdate() const { return FFastNodeUpdate; }
  void SetFastNodeUpdate(std::int32_t v) { FFastNodeUpdate = v; }
  const std::vector<Objekt*>& ObjList() const { return FObjList; }

  void dataToGrid(TGWSetupData* data, const TProgressStep& progressReport = {});
  void updatePointers();
  bool needsColChange(TGWSetupData* data);
  bool needsUpdate();
  void ExpandAll();
  void ContractAll();
  void ExpandNode(std::int32_t ARow);
  void ContractNode(std::int32_t ARow);
  void ExpandSelectDevNode();
  void UpdateNodeContent(std::int32_t ARow);
  // The grid row of the object, -1 when it shows none.
  std::int32_t RowOf(const Objekt* obj) const;

  void InitColumns() override;
  void HookGridEvents() override;
  void UpdateColumnSize(std::int32_t ACol, std::int32_t& AWidth) override;
  // A click on the node button of a group row opens or closes the group.
  void ClickCell(std::int32_t ARow, std::int32_t ACol) override;

 private:
  void BuildObjList();
  void FillRows(bool treeMode, const TProgressStep& progressReport);
  Device* GroupAt(std::int32_t ARow, std::int32_t& g, std::int32_t& s) const;
  // Rows of the group at row `at`, inserted or removed from row a on.
  void InsertGroupRows(std::int32_t at, std::int32_t a, std::int32_t b);
  void RemoveGroupRows(std::int32_t at, std::int32_t a, std::int32_t b);
  void RefillGroup(std::int32_t a);
  void RenumberGroups();

  bool FobjectExpandCollapseEnabled = true;
  std::int32_t FNeedsUpdateChanges = -1;
  std::vector<Objekt*> FObjList;
  std::int32_t FFastNodeUpdate = 0;
  TGWObjectFieldsSet FBuiltHidden;
};

}  // namespace gw
