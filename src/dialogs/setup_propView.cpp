// The settings inspector.
#include "setup_propView.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "AppParamsConfig.h"
#include "gw_text.h"
#include "setup_forms.h"

namespace gw {

namespace {

// Decides only whether the editor masks its text; the value itself is handled like any other
// string.
bool IsSecret(const TIniConfiguration& section, const std::string& key) {
  const auto keys = section.SecretKeys();
  return std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return SameText(k, key); });
}

// The editor of one setting; an edit reaches the settings object at once.
QWidget* Editor(const TIniConfiguration& section, const TIniProp& prop) {
  const TIniValue v = prop.get();
  // The slots outlive this call, so each keeps its own copy of the setter instead of a reference
  // to prop.
  auto set = prop.set;
  // The value must hold the alternative that matches the declared type; std::get throws on a
  // mismatch.
  switch (prop.type) {
    case iptBoolean: {
      auto* c = new QCheckBox;
      c->setChecked(std::get<bool>(v));
      QObject::connect(c, &QCheckBox::toggled, c, GuardSlot([set](bool on) { set(TIniValue(on)); }));
      return c;
    }
    case iptInteger: {
      auto* s = new QSpinBox;
      // The range comes before the value: with the default 0 to 99 a stored 5000 would be cut to
      // 99. The signal is connected last, so loading the value does not write it back.
      s->setRange(INT32_MIN, INT32_MAX);
      s->setValue(std::get<std::int32_t>(v));
      QObject::connect(s, &QSpinBox::valueChanged, s,
                       GuardSlot([set](int n) { set(TIniValue(static_cast<std::int32_t>(n))); }));
      return s;
    }
    case iptChar: {
      auto* e = new QLineEdit(QString(QChar(std::get<char>(v))));
      e->setMaxLength(1);
      QObject::connect(e, &QLineEdit::textEdited, e, GuardSlot([set](const QString& t) {
                         const std::string s = t.toStdString();
                         // The test counts UTF-8 bytes, not characters. An emptied field has 0 and
                         // "é" has 2, so both leave the setting at its previous value.
                         if (s.size() == 1) set(TIniValue(s[0]));
                       }));
      return e;
    }
    // Strings leave the switch and get the line edit built below it.
    case iptString: break;
  }
  auto* e = new QLineEdit(QString::fromStdString(std::get<std::string>(v)));
  // Passwords are typed and shown masked, as in the dialogs that edit them.
  if (IsSecret(section, prop.name)) e->setEchoMode(QLineEdit::Password);
  QObject::connect(e, &QLineEdit::textEdited, e,
                   GuardSlot([set](const QString& t) { set(TIniValue(t.toStdString())); }));
  return e;
}

}  // namespace

TForm_PropView::TForm_PropView(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("Form_PropView");
  setWindowTitle("Form_PropView");
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  JvInspector1 = new QTreeWidget(this);
  JvInspector1->setObjectName("JvInspector1");
  JvInspector1->setColumnCount(2);
  JvInspector1->setHeaderHidden(true);
  JvInspector1->header()->resizeSection(0, 200);
  l->addWidget(JvInspector1);
  resize(450, 600);
}

// Each show rebuilds the tree, so values changed elsewhere since the last show appear.
void TForm_PropView::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  FormShow();
}

void TForm_PropView::closeEvent(QCloseEvent* e) {
  FormClose();
  e->accept();
}

void TForm_PropView::FormShow() {
  // Clearing also deletes the editors set on the items, and their connections go with them.
  JvInspector1->clear();
  TSettings& s = TSettings::Instance();
  const std::pair<const char*, TIniConfiguration*> sections[] = {{"Communication", &s.Communication()},
                                                                 {"Options", &s.Options()},
                                                                 {"Internal", &s.Internal()},
                                                                 {"Experimental", &s.Experiment()}};
  for (const auto& [caption, section] : sections) {
    auto* cat = new QTreeWidgetItem(JvInspector1, QStringList{caption});
    // Works only on an item already in a tree, which the constructor call above ensures.
    cat->setFirstColumnSpanned(true);
    for (const TIniProp* p : section->Props()) {
      auto* item = new QTreeWidgetItem(cat, QStringList{QString::fromStdString(p->name)});
      QWidget* ed = Editor(*section, *p);
      // The section name is part of the object name, so equally named settings of two sections can
      // be told apart.
      ed->setObjectName(QString::fromStdString(section->Section() + "." + p->name));
      JvInspector1->setItemWidget(item, 1, ed);
    }
    cat->setExpanded(true);
  }
}

// Edits are already in the settings object by now; closing only writes them to the INI file, so
// there is no way to cancel them here.
void TForm_PropView::FormClose() { TSettings::Instance().SaveINI(); }

TForm_PropView* GetForm_PropView() { return GetForm<TForm_PropView>(); }

}  // namespace gw
