#pragma once
// The template menu of the main window's "Add" button, rebuilt each time it opens.
class QMenu;

namespace gw {

class TGWSetupData;

// "Create Template" (with at least one device), the built-in templates, then the user's;
// a folder becomes a submenu, a click inserts the template into the document.
void FillTemplateMenu(QMenu& menu, TGWSetupData& doc);

}  // namespace gw
