#pragma once
// The built-in I/O grids: the inputs, outputs and other objects of the QBM and
// street-light controllers' own I/O and of the ZRK modules, each grid chosen by its Tag.
// They are object grids: cells, editors, checks and colours are the object grid's.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "setup_dataToGridObj.h"

namespace gw {

class TDataToGridIOBase : public TDataToGridMainObj {
 public:
  using TDataToGridMainObj::TDataToGridMainObj;
  std::int32_t Tag() const { return FTag; }
  void SetTag(std::int32_t v) { FTag = v; }
  void HookGridEvents() override;

 protected:
  std::int32_t FTag = 0;
};

// An output sub-type list: (text, objectSubTypeDown code).
using TSubTypeDownList = std::vector<std::pair<const char*, std::uint8_t>>;
const TSubTypeDownList& QBMOutputSubTypes();
const TSubTypeDownList& SLCOutputSubTypes();

// Shared by the QBM and street-light grids: the output sub-type list and the IFR choice.
class TDataToGridXioObj : public TDataToGridIOBase {
 public:
  using TDataToGridIOBase::TDataToGridIOBase;
  void GetEditorType(Objekt* Obj, TGWObjectFields Field, TObjEditorType& Editor) override;
  void PrepareEditor(Objekt* Obj, TGWObjectFields Field) override;
  void ApplyComboChoice(Objekt* Obj, TGWObjectFields Field, std::int32_t ItemIndex,
                        const std::string& Selection) override;
  void SetCaptions() override;

 protected:
  virtual const TSubTypeDownList& OutputSubTypes() const = 0;
};

class TDataToGridQBMIO : public TDataToGridXioObj {
 public:
  using TDataToGridXioObj::TDataToGridXioObj;
  TObjGridType GridKind(TGWSetupData* d) const;
  void dataToGrid(TGWSetupData* data);
  bool needsColChange(TGWSetupData* data);

 protected:
  const TSubTypeDownList& OutputSubTypes() const override { return QBMOutputSubTypes(); }

 private:
  TGWObjectFieldsSet FBuiltHidden;
};

class TDataToGridHLKLIO : public TDataToGridXioObj {
 public:
  static constexpr std::uint32_t clLightGreen = 0x0090EE90;
  using TDataToGridXioObj::TDataToGridXioObj;
  TObjGridType GridKind() const { return FTag == 0 ? slcioDI : slcioDO; }
  void dataToGrid(TGWSetupData* data);
  // The number column is the view's row header: it takes the marks below.
  void HookGridEvents() override;
  // Rows 13-19 or 9-15 of the number column are marked on some street-light I/O types.
  void GetFixedCellColours(std::int32_t ARow, std::int32_t ACol, std::uint32_t& Brush, std::uint32_t& Font) override;

 protected:
  const TSubTypeDownList& OutputSubTypes() const override { return SLCOutputSubTypes(); }
};

class TDataToGridZRKObjects : public TDataToGridIOBase {
 public:
  using TProgressStep = std::function<void()>;
  using TDataToGridIOBase::TDataToGridIOBase;
  TObjGridType GridKind() const;
  // The built-in I/O device the grid shows.
  std::int32_t DeviceIndex() const;
  void dataToGrid(TGWSetupData* data, const TProgressStep& progressReport = {});
  void GetEditorType(Objekt* Obj, TGWObjectFields Field, TObjEditorType& Editor) override;
  void PrepareEditor(Objekt* Obj, TGWObjectFields Field) override;
  void SetCaptions() override;
};

}  // namespace gw
