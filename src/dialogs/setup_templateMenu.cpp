// The template menu of the main window's "Add" button.
#include "setup_templateMenu.h"

#include <QMenu>

#include "AppParamsConfig.h"
#include "setup_data.h"
#include "setup_deviceTemplate.h"
#include "setup_forms.h"
#include "setup_templateMaker.h"

namespace gw {

namespace {

// An entry with an empty path is a folder: it becomes a submenu, filled by recursion. Other
// entries become actions that insert their file.
void AddEntries(QMenu& menu, const std::vector<TTemplateEntry>& entries, TGWSetupData& doc) {
  for (const TTemplateEntry& e : entries) {
    if (e.path.empty()) {
      AddEntries(*menu.addMenu(QString::fromStdString(e.name)), e.children, doc);
      continue;
    }
    // The action outlives the entry list, so it keeps its own copy of the path. The document is
    // held by pointer and must outlive the menu's actions.
    const std::string path = e.path;
    TGWSetupData* d = &doc;
    menu.addAction(QString::fromStdString(e.name), &menu, GuardSlot([d, path] { InsertTemplateFile(*d, path); }));
  }
}

}  // namespace

// Rebuilds the menu from scratch, with built-in templates above the user's own.
void FillTemplateMenu(QMenu& menu, TGWSetupData& doc) {
  menu.clear();
  if (doc.DeviceCount() > 0) {
    menu.addAction("Create Template", &menu, GuardSlot([] { ShowModeless(*GetForm_TemplateMaker()); }))
        ->setObjectName("CreateTemplate1");
    menu.addSeparator();
  }
  const TSettings& s = TSettings::Instance();
  AddEntries(menu, ListTemplateFiles(s.TemplateDirBuiltIn() + "/templatesb"), doc);
  menu.addSeparator();
  AddEntries(menu, ListTemplateFiles(s.TemplateDir()), doc);
}

}  // namespace gw
