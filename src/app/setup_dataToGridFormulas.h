#pragma once
// The formulas page: one row per formula object, with the object grid's cells, editors,
// checks and menus; the formula's own device is reached through the object.
#include <cstdint>
#include <functional>

#include "setup_dataToGridObj.h"

namespace gw {

class TDataToGridFormulas : public TDataToGridMainObj {
 public:
  using TProgressStep = std::function<void()>;

  explicit TDataToGridFormulas(TGridView* Grid);

  void dataToGrid(TGWSetupData* data, const TProgressStep& progressReport = {});
  // The formulas of rows 1..n again from the document (after a reordering).
  void updatePointers();
  bool needsColChange(TGWSetupData* data);
  // Scrolls to the formula with that index and makes its row current.
  void ShowItem(std::int32_t index);

  void HookGridEvents() override;
  void PrepareEditor(Objekt* Obj, TGWObjectFields Field) override;
  void InitColumns() override;
  void SetCaptions() override;

 private:
  TGWObjectFieldsSet FBuiltHidden;
};

}  // namespace gw
