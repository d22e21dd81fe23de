/*
 * Shows the configuration files of a device model as a tree and lets the user edit the text of the
 * selected one. Elements owned by Fnodelist pair a tree node with a model file; init binds them to
 * the current model, prunes nodes left without a file and reselects the shown one. Typing marks
 * the current element as changed, and flushEditor later writes the text into the file and has the
 * model read it again. That flush has to come before anything that reloads the editor or moves
 * FcurCE. Files holding secrets stay masked until Show is pressed, and messages about them carry
 * places instead of values. A registry shared by all frames tells them when a file dies, so that
 * no element keeps a dangling pointer.
 */
#include "setup_LinuxConf_Frame.h"

#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBlock>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <exception>
#include <string>

#include "gw_text.h"
#include "setup_LinuxConf.h"
#include "setup_resources.h"

namespace gw {

namespace {

// The node carries a plain pointer as an integer in its user role and owns nothing: the element
// belongs to Fnodelist. An element and its node therefore have to go together, as deleteNode does
// it. Null for a null node.
TConfigElem* ElemOf(const QTreeWidgetItem* node) {
  return node ? reinterpret_cast<TConfigElem*>(node->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QFont EditorFont(int pixels) {
  QFont f(QStringLiteral("Courier New"));
  f.setStyleHint(QFont::Monospace);
  f.setFixedPitch(true);
  f.setPixelSize(pixels);
  return f;
}

// What a message may say of a problem in a file with passwords or keys: the number of
// the line it names, or the name of the setting that stands before the quoted value (or
// before " is refused") if the file's text does not hold it; never a value or the line
// itself (the texts quote both unescaped).
std::string SecretSafe(const std::string& text, const std::vector<std::string>& file) {
  static const std::string kLine = "line ";
  if (text.compare(0, kLine.size(), kLine) == 0) {
    std::size_t end = kLine.size();
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    return end > kLine.size() ? text.substr(0, end) : std::string();
  }
  // A secret setting is named without its value ("SIM 1 PIN is refused: ...").
  std::size_t quote = text.find_first_of("\"'");
  // The name has to end within the first 40 characters. "SIM 1 PIN is refused: ..." has no early
  // quote, so the search finds " is refused" at position 9 and the name becomes "SIM 1 PIN".
  if (quote == std::string::npos || quote > 40) quote = text.find(" is refused");
  if (quote == std::string::npos || quote > 40) return {};
  const std::string name = Trim(text.substr(0, quote));
  if (name.empty()) return {};
  // Punctuation in the supposed name means it may be more than a name, so the whole text is
  // dropped. The cast keeps isalnum defined for bytes above 127.
  for (const char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ' && c != '_') return {};
  // A name that also occurs in the file could be a piece of its contents, so it is withheld too.
  for (const std::string& line : file)
    if (line.find(name) != std::string::npos) return {};
  return name;
}

// Where the problems of such a file are: " (line 2, SIM1 PIN)", or nothing.
std::string SecretPlaces(const std::vector<std::string>& problems, const std::vector<std::string>& file) {
  std::vector<std::string> lines;
  for (const std::string& p : problems) {
    const std::string at = SecretSafe(p, file);
    if (!at.empty() && std::find(lines.begin(), lines.end(), at) == lines.end()) lines.push_back(at);
  }
  std::string out;
  for (const std::string& l : lines) out += (out.empty() ? " (" : ", ") + l;
  return out.empty() ? out : out + ")";
}

const char* const kSecretNotShown = "The file holds passwords or keys: its text is not repeated here.";

// A line as the editor shows it, one block: what would break it (or be shown as another
// line break) is shown as the replacement character, as bytes that are no UTF-8 are.
QString ShownLine(const std::string& line) {
  // Bytes are exchanged one character for one on screen only. The real bytes stay in FlinesAsRead,
  // from which editorLines takes them back for lines left untouched.
  QString shown = Q(line);
  for (QChar& c : shown) {
    const char16_t u = c.unicode();
    if (u == u'\r' || u == 0x2028 || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1) c = QChar(QChar::ReplacementCharacter);
  }
  return shown;
}

// Block by block: the document's plain text would turn no-break spaces into blanks.
QStringList BlockTexts(const QTextDocument* doc) {
  QStringList out;
  // An empty document still has one block. Without this test a cleared editor would give one empty
  // line instead of no lines.
  if (doc->isEmpty()) return out;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) out.push_back(b.text());
  return out;
}

// For each line now in the editor, the line loaded that it still is, or -1: the longest
// common run in order, so lines that look alike keep their own bytes.
std::vector<int> KeptLines(const QStringList& before, const QStringList& now) {
  // Equal lines at both ends are matched first, which leaves a small middle for the costly
  // comparison after a usual edit. With a, b, c, d before and a, x, c, d now, head is 1 and tail
  // is 2, only b against x is compared, and the result is 0, -1, 2, 3.
  const std::size_t n = static_cast<std::size_t>(before.size());
  const std::size_t m = static_cast<std::size_t>(now.size());
  std::vector<int> kept(m, -1);
  std::size_t head = 0;
  while (head < n && head < m && before[static_cast<qsizetype>(head)] == now[static_cast<qsizetype>(head)]) {
    kept[head] = static_cast<int>(head);
    ++head;
  }
  // The bounds subtract head so that no line is matched from both ends. With a, a before and a
  // now, head takes the one line and tail stays 0.
  std::size_t tail = 0;
  while (tail < n - head && tail < m - head &&
         before[static_cast<qsizetype>(n - 1 - tail)] == now[static_cast<qsizetype>(m - 1 - tail)]) {
    kept[m - 1 - tail] = static_cast<int>(n - 1 - tail);
    ++tail;
  }
  // Sizes of the unmatched middle. The table below grows with their product: 2000 by 2000 lines is
  // just within the limit and takes about 16 MB.
  const std::size_t bn = n - head - tail;
  const std::size_t bm = m - head - tail;
  // Beyond this the lines in between are taken as typed.
  if (bn == 0 || bm == 0 || bn * bm > 4'000'000) return kept;
  auto at = [&](const QStringList& l, std::size_t i) -> const QString& { return l[static_cast<qsizetype>(head + i)]; };
  // L(i, j) is the length of the longest common run of the old middle from i on and the new middle
  // from j on. The extra row and column stay 0, so the last lines need no special case, and
  // filling from the end has both neighbours ready.
  std::vector<std::uint32_t> len((bn + 1) * (bm + 1), 0);
  auto L = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return len[i * (bm + 1) + j]; };
  for (std::size_t i = bn; i-- > 0;)
    for (std::size_t j = bm; j-- > 0;)
      L(i, j) = at(before, i) == at(now, j) ? L(i + 1, j + 1) + 1 : std::max(L(i + 1, j), L(i, j + 1));
  // Walks forward along the longest run; on a tie the old line is skipped. With b, c before and c,
  // b now, b is skipped, c keeps its old line and the new b stays at -1, that is, as typed.
  for (std::size_t i = 0, j = 0; i < bn && j < bm;) {
    if (at(before, i) == at(now, j)) {
      kept[head + j] = static_cast<int>(head + i);
      ++i;
      ++j;
    } else if (L(i + 1, j) >= L(i, j + 1)) {
      ++i;
    } else {
      ++j;
    }
  }
  return kept;
}

const char* const kMaskedHint =
    "This file holds passwords or keys. Press \"Show\" to see and edit its text.";

}  // namespace

// ---- one node ----

TConfigElem::TConfigElem(TLinuxConfFrame* owner, std::string n, std::string c)
    : name(std::move(n)), caption(std::move(c)), Fowner(owner) {}

// Takes the element out of the file bindings, as the file can outlive it and would otherwise lead
// fileDestroyed to a dead element.
TConfigElem::~TConfigElem() {
  if (Fconffile) Fowner->unbindFile(this, Fconffile);
}

// Rebinding runs onUpdateConf even when the file is the same one, which is how init brings the
// shown text up to date. The reload replaces what is in the editor, so a pending edit has to be
// flushed before. With null the element only loses its file, and pruneNodes later decides about
// its node.
void TConfigElem::Setconffile(TLinuxConfFile* file) {
  if (Fconffile) Fowner->unbindFile(this, Fconffile);
  Fconffile = file;
  if (!file) return;
  Fowner->bindFile(this, file);
  if (onUpdateConf) onUpdateConf(this);
}

// ---- the frame ----

TLinuxConfFrame::TLinuxConfFrame(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("LinuxConfFrame"));
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  outer->addWidget(Splitter1);

  Panel2 = new QWidget(Splitter1);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  auto* left = new QVBoxLayout(Panel2);
  left->setContentsMargins(0, 0, 0, 0);
  TreeView_confList = new QTreeWidget(Panel2);
  TreeView_confList->setObjectName(QStringLiteral("TreeView_confList"));
  TreeView_confList->setHeaderHidden(true);
  TreeView_confList->setIndentation(19);
  TreeView_confList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView_confList->setSelectionMode(QAbstractItemView::SingleSelection);
  left->addWidget(TreeView_confList);

  PageControl2 = new QTabWidget(Splitter1);
  PageControl2->setObjectName(QStringLiteral("PageControl2"));
  PageControl2->setTabPosition(QTabWidget::South);

  TabSheet_conf = new QWidget;
  TabSheet_conf->setObjectName(QStringLiteral("TabSheet_conf"));
  auto* confLayout = new QVBoxLayout(TabSheet_conf);
  confLayout->setContentsMargins(0, 0, 0, 0);
  confLayout->setSpacing(0);
  Panel1 = new QWidget(TabSheet_conf);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* bar = new QHBoxLayout(Panel1);
  bar->setContentsMargins(2, 2, 4, 2);
  Button_OpenForm = new QPushButton(QStringLiteral("Form"), Panel1);
  Button_OpenForm->setObjectName(QStringLiteral("Button_OpenForm"));
  Label_FilePath = new QLabel(Panel1);
  Label_FilePath->setObjectName(QStringLiteral("Label_FilePath"));
  Label_FilePath->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Button_ShowSecret = new QPushButton(QStringLiteral("Show"), Panel1);
  Button_ShowSecret->setObjectName(QStringLiteral("Button_ShowSecret"));
  Button_ShowSecret->setToolTip(QStringLiteral("Show the passwords and keys of this file"));
  Label_AM = new QLabel(Panel1);
  Label_AM->setObjectName(QStringLiteral("Label_AM"));
  Label_AM->setMinimumWidth(Label_AM->fontMetrics().horizontalAdvance(QStringLiteral("AA")));
  bar->addWidget(Button_OpenForm);
  bar->addWidget(Label_FilePath, 1);
  bar->addWidget(Button_ShowSecret);
  bar->addWidget(Label_AM);
  Memo_conf = new QPlainTextEdit(TabSheet_conf);
  Memo_conf->setObjectName(QStringLiteral("Memo_conf"));
  Memo_conf->setFont(EditorFont(13));
  // Start scripts indent with tabs as the device's shell scripts do: eight columns.
  Memo_conf->setTabStopDistance(8 * Memo_conf->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
  Memo_conf->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The Tab key types a tab into the text instead of moving the focus.
  Memo_conf->setTabChangesFocus(false);
  Memo_conf->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo_conf->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  confLayout->addWidget(Panel1);
  confLayout->addWidget(Memo_conf, 1);
  // Keeps the button at the top when a group shows it without the editor.
  confLayout->addStretch(0);

  TabSheet_manpage = new QWidget;
  TabSheet_manpage->setObjectName(QStringLiteral("TabSheet_manpage"));
  auto* manLayout = new QVBoxLayout(TabSheet_manpage);
  manLayout->setContentsMargins(0, 0, 0, 0);
  Memo_manpage = new QPlainTextEdit(TabSheet_manpage);
  Memo_manpage->setObjectName(QStringLiteral("Memo_manpage"));
  Memo_manpage->setFont(EditorFont(12));
  Memo_manpage->setReadOnly(true);
  Memo_manpage->setLineWrapMode(QPlainTextEdit::NoWrap);
  manLayout->addWidget(Memo_manpage);

  TabSheet_frame = new QWidget;
  TabSheet_frame->setObjectName(QStringLiteral("TabSheet_frame"));

  PageControl2->addTab(TabSheet_conf, QStringLiteral("conf"));
  PageControl2->addTab(TabSheet_manpage, QStringLiteral("manpage"));
  PageControl2->addTab(TabSheet_frame, QString());
  // The sheet stays in the tab widget but hidden; showElem hides it again whenever another node is
  // shown.
  PageControl2->setTabVisible(PageControl2->indexOf(TabSheet_frame), false);

  Splitter1->addWidget(Panel2);
  Splitter1->addWidget(PageControl2);
  Splitter1->setStretchFactor(0, 0);
  Splitter1->setStretchFactor(1, 1);
  Splitter1->setSizes({230, 600});

  connect(TreeView_confList, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { TreeView_confListChange(current); });
  connect(Memo_conf, &QPlainTextEdit::textChanged, this, [this] { Memo_confChange(); });
  connect(Button_OpenForm, &QPushButton::clicked, this, [this] { Button_OpenFormClick(); });
  connect(Button_ShowSecret, &QPushButton::clicked, this, [this] { Button_ShowSecretClick(); });
  // The filter sees the editor's loss of focus, which writes the edit back, and its Ctrl
  // shortcuts.
  Memo_conf->installEventFilter(this);
  // Text changes count as edits from here on; loadEditor switches this off while it fills the
  // editor.
  FeditorAttached = true;
  updateControls();
}

// The tree is cleared with its signals blocked, or the changing selection would call showElem on
// nodes being destroyed. The elements are released here in the body because their destructors call
// unbindFile, which still needs the frame's members.
TLinuxConfFrame::~TLinuxConfFrame() {
  {
    const QSignalBlocker block(TreeView_confList);
    TreeView_confList->clear();
  }
  FcurCE = nullptr;
  Fnodelist.clear();
}

void TLinuxConfFrame::SetLinuxConfSource(std::function<TLinuxConf*()> source) { FlinuxConfSource = std::move(source); }
void TLinuxConfFrame::SetConfChange(std::function<void()> confChange) { FconfChange = std::move(confChange); }
void TLinuxConfFrame::SetHasPySource(std::function<bool()> hasPy) { FhasPy = std::move(hasPy); }
// Without a sink, flushEditor still writes the text and reads it into the model, but problems are
// not reported.
void TLinuxConfFrame::SetMessageSink(std::function<void(const std::string&, const std::string&)> sink) {
  FmessageSink = std::move(sink);
}
void TLinuxConfFrame::SetModalRunner(std::function<int(QDialog*)> runner) { FmodalRunner = std::move(runner); }
// The getters reach the elements only in buildNodes, so a new set of forms takes effect with the
// next init.
void TLinuxConfFrame::SetForms(const TLinuxConfFrameForms& forms) { Fforms = forms; }

// Decides both the masking of the editor and the wording of messages, so a file added here is
// covered in both places. The path is compared in the model's form, with a backslash.
bool TLinuxConfFrame::IsSecretFile(const TLinuxConfFile* file) {
  if (!file) return false;
  // The COMTRADE collector's SSH identity is a private key although the model saves it
  // like any other file.
  return file->secret() || file->LinuxPath() == "etc\\comtrade_id";
}

// Only the current element can be masked, as no other has its text in the editor. Frevealed
// belongs to the current selection and has to be reset whenever FcurCE changes.
bool TLinuxConfFrame::elemMasked(const TConfigElem* elem) const {
  return elem && elem == FcurCE && !Frevealed && IsSecretFile(elem->conffile());
}

// ---- file bindings ----

namespace {

// The frames showing each file; all of them live in the GUI thread.
std::unordered_map<TLinuxConfFile*, std::unordered_set<TLinuxConfFrame*>>& FileWatchers() {
  // Allocated once and not freed, so a file destroyed late, while the program's static objects are
  // going away, can still look itself up.
  static auto* watchers = new std::unordered_map<TLinuxConfFile*, std::unordered_set<TLinuxConfFrame*>>;
  return *watchers;
}

}  // namespace

// Binding twice does no harm, as both containers are sets. A file has a single callback slot, so
// each frame stores the same static function there and FileGone passes the news on to all frames
// registered for that file.
void TLinuxConfFrame::bindFile(TConfigElem* elem, TLinuxConfFile* file) {
  FboundFiles[file].insert(elem);
  FileWatchers()[file].insert(this);
  file->onDestroy_LCF = &TLinuxConfFrame::FileGone;
}

// Undone in steps: the frame stays registered while another of its elements shows the file, and
// the callback stays while another frame does. Since the last step writes to the file, this may
// only be called while the file is alive.
void TLinuxConfFrame::unbindFile(TConfigElem* elem, TLinuxConfFile* file) {
  auto it = FboundFiles.find(file);
  if (it == FboundFiles.end()) return;
  it->second.erase(elem);
  if (!it->second.empty()) return;
  FboundFiles.erase(it);
  auto w = FileWatchers().find(file);
  if (w == FileWatchers().end()) return;
  w->second.erase(this);
  if (!w->second.empty()) return;
  FileWatchers().erase(w);
  file->onDestroy_LCF = nullptr;
}

// The set is moved out and its entry erased before any frame is told, so the loop does not depend
// on a map that changes meanwhile.
void TLinuxConfFrame::FileGone(TLinuxConfFile* file) {
  auto w = FileWatchers().find(file);
  if (w == FileWatchers().end()) return;
  const std::unordered_set<TLinuxConfFrame*> frames = std::move(w->second);
  FileWatchers().erase(w);
  for (TLinuxConfFrame* frame : frames) frame->fileDestroyed(file);
}

// Clears the pointers directly instead of through Setconffile, which would go to unbindFile and
// touch the file being destroyed. Dropping the changed mark keeps flushEditor from writing an edit
// that no longer has a file.
void TLinuxConfFrame::fileDestroyed(TLinuxConfFile* file) {
  auto it = FboundFiles.find(file);
  if (it == FboundFiles.end()) return;
  const std::unordered_set<TConfigElem*> elems = std::move(it->second);
  FboundFiles.erase(it);
  for (TConfigElem* e : elems) {
    e->Fconffile = nullptr;
    e->changed = false;
  }
}

// ---- building the tree ----

TConfigElem* TLinuxConfFrame::findElem(const std::string& name) const {
  auto it = Fnodelist.find(name);
  return it == Fnodelist.end() ? nullptr : it->second.get();
}

// The name is the key and the caption only what the tree shows. For a known name just the file is
// exchanged: caption, parent and position stay as they were, and a null file leaves a node for
// pruneNodes to remove. Returns null when nothing exists and there is no file.
QTreeWidgetItem* TLinuxConfFrame::addFileNode(const std::string& name, const std::string& caption,
                                              TLinuxConfFile* file, QTreeWidgetItem* parent) {
  if (TConfigElem* e = findElem(name)) {
    e->Setconffile(file);
    return e->node;
  }
  // A missing file shows no node.
  if (!file) return nullptr;
  auto owned = std::make_unique<TConfigElem>(this, name, caption);
  TConfigElem* e = owned.get();
  e->Setconffile(file);
  // Set after the first binding, so a new element does not reload the editor.
  e->onUpdateConf = [this](TConfigElem* x) { reloadElem(x); };
  auto* node = new QTreeWidgetItem(QStringList{Q(caption)});
  node->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(e)));
  if (parent)
    parent->addChild(node);
  else
    TreeView_confList->addTopLevelItem(node);
  e->node = node;
  Fnodelist.emplace(name, std::move(owned));
  return node;
}

// The file name serves as key and caption, so two files of the same name would share one node.
// Where names repeat, as with the VPN certificates, buildNodes passes a key of its own.
QTreeWidgetItem* TLinuxConfFrame::addFileNode(TLinuxConfFile* file, QTreeWidgetItem* parent) {
  if (!file) return nullptr;
  const std::string n = file->fname();
  return addFileNode(n, n, file, parent);
}

// A group is an element without a file. Asking for it again returns the same node, so buildNodes
// can run repeatedly without doubling groups.
QTreeWidgetItem* TLinuxConfFrame::addGroupNode(const std::string& name, QTreeWidgetItem* parent) {
  if (TConfigElem* e = findElem(name)) return e->node;
  auto owned = std::make_unique<TConfigElem>(this, name, name);
  TConfigElem* e = owned.get();
  auto* node = new QTreeWidgetItem(QStringList{Q(name)});
  node->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(e)));
  if (parent)
    parent->addChild(node);
  else
    TreeView_confList->addTopLevelItem(node);
  e->node = node;
  Fnodelist.emplace(name, std::move(owned));
  return node;
}

// Does nothing for an unknown name, so buildNodes can assign forms without checking which files
// the model has.
void TLinuxConfFrame::setNodeForm(const std::string& name, const TGetFormFUnction& getter) {
  if (TConfigElem* e = findElem(name)) e->modalFormGetFunction = getter;
}

// For an unknown name a group node is created to hold the text. Without a file, children or a
// form, pruneNodes takes it away again at the end of init.
void TLinuxConfFrame::setNodeManPage(const std::string& name, const std::string& text) {
  TConfigElem* e = findElem(name);
  if (!e) {
    addGroupNode(name, nullptr);
    e = findElem(name);
  }
  e->manpage1 = text;
}

void TLinuxConfFrame::clearNodeFile(const std::string& name) {
  if (TConfigElem* e = findElem(name)) e->Setconffile(nullptr);
}

// Children go first, since each has an element in Fnodelist that deleting the parent item alone
// would leave behind. Forgetting FcurCE lets init notice that the shown node is gone and fall back
// to dns.conf.
void TLinuxConfFrame::deleteNode(QTreeWidgetItem* node) {
  while (node->childCount() > 0) deleteNode(node->child(0));
  if (TConfigElem* e = ElemOf(node)) {
    if (e == FcurCE) {
      FcurCE = nullptr;
      Frevealed = false;
    }
    // Copied because erasing the entry destroys the element, and with it the string that would
    // serve as the key.
    const std::string name = e->name;
    Fnodelist.erase(name);
  }
  // Deleting an item also takes it out of its parent or the tree, which is why the loop over the
  // children comes to an end.
  delete node;
}

// Handles one level, null standing for the top, and descends before judging a node, so a group
// whose children all go is removed in the same pass. Nodes with a file are kept without looking
// below them.
void TLinuxConfFrame::pruneNodes(QTreeWidgetItem* parent) {
  auto count = [&] { return parent ? parent->childCount() : TreeView_confList->topLevelItemCount(); };
  auto at = [&](int i) { return parent ? parent->child(i) : TreeView_confList->topLevelItem(i); };
  int i = 0;
  while (i < count()) {
    QTreeWidgetItem* node = at(i);
    const TConfigElem* e = ElemOf(node);
    if (!e || !e->conffile()) {
      pruneNodes(node);
      // A group with a dialog stays even when empty: the dialog is how its files come to be.
      if (node->childCount() == 0 && !(e && e->modalFormGetFunction)) {
        deleteNode(node);
        // The next sibling has moved into this index, so it must not advance: after removing node
        // 2, the former node 3 is examined at 2.
        continue;
      }
    }
    ++i;
  }
}

// Runs on a fresh tree and on an existing one alike. Known names are rebound in place, and names
// whose file has gone are cleared and left to pruneNodes, which init calls afterwards. A form is
// set after its node, because setNodeForm ignores names it does not find.
void TLinuxConfFrame::buildNodes(TLinuxConf& lc) {
  const TLinuxConfFrameForms& f = Fforms;
  TLinuxConf_Network1& net = *lc.network1();
  const auto top = nullptr;

  addFileNode("dns.conf", net.file_dns_conf, top);
  addFileNode("hostname", net.file_hostname, top);
  addFileNode("resolv.conf", net.file_resolv_conf, top);
  addFileNode("hosts", net.file_hosts, top);
  for (const char* n : {"dns.conf", "hostname", "resolv.conf", "hosts"}) setNodeForm(n, f.GetNetworkSettingsForm);
  setNodeManPage("resolv.conf", LoadResourceText("RESOLVCONF", "MANPAGE"));

  addFileNode("ntp.conf", lc.file_ntp_conf, top);
  addFileNode("ntpd", lc.file_ntpd, top);
  setNodeManPage("ntp.conf", LoadResourceText("NTPCONF", "MANPAGE"));
  setNodeForm("ntp.conf", f.GetForm_Time_Settings);
  setNodeForm("ntpd", f.GetForm_Time_Settings);

  QTreeWidgetItem* ptp = addGroupNode("PTP", top);
  TLinuxConf_PTP_List& ptpList = *lc.PTPList();
  for (TLinuxConfFile* file : {ptpList.manualPTP().file_manual_ptp4l, ptpList.manualPTP().file_manual_phc2sys,
                               ptpList.manualPTP().file_manual_cliopt})
    addFileNode(file, ptp);
  for (int i = 0; i < ptpList.Count(); ++i) {
    TLinuxConfFile* file = ptpList.Items(i)->file();
    if (!file) continue;
    addFileNode(file, ptp);
    setNodeForm(file->fname(), f.GetForm_Time_Settings);
  }
  // Unbinds nodes left from a longer list: with two clocks now, ptp4l.2.cfg to ptp4l.9.cfg are
  // cleared. Names that never had a node are ignored.
  for (int n = ptpList.Count(); n <= 9; ++n) clearNodeFile("ptp4l." + std::to_string(n) + ".cfg");

  const TLinuxConfFileList& eth = *net.file_network_eth();
  for (int i = 0; i < eth.Count(); ++i) {
    TLinuxConfFile* file = eth.GetItems(i);
    if (!file) continue;
    addFileNode(file, top);
    setNodeManPage(file->fname(), LoadResourceText("IP", "MANPAGE"));
    setNodeForm(file->fname(), f.GetNetworkSettingsForm);
  }

  addFileNode("S39iptables", lc.file_S39iptables, top);
  addFileNode("log-conf.xml", lc.file_log_conf_xml, top);
  setNodeForm("log-conf.xml", f.GetLogConfForm);
  addFileNode("log_guard.conf", lc.file_log_guard_conf, top);
  addFileNode("gwpinger.conf", lc.file_gwpinger_conf, top);

  TLinuxConf_Comtrade& ct = *lc.comtrade();
  addFileNode("comtrade.conf", ct.providers() ? ct.providers()->conf() : nullptr, top);
  addFileNode("comtradessh.conf", ct.servers() ? ct.servers()->conf() : nullptr, top);
  addFileNode("comtraded", ct.settings() ? ct.settings()->conf() : nullptr, top);
  addFileNode("comtrade_id", ct.comtrade_id(), top);

  addFileNode("crontab", lc.file_crontab, top);
  addFileNode("syslogd", lc.file_syslogd, top);
  setNodeForm("syslogd", f.GetRemoteSyslogForm);
  addFileNode("snmpd.conf", lc.snmp()->file_snmpd_conf, top);
  addFileNode("snmpd", lc.snmp()->file_snmpd, top);
  setNodeForm("snmpd.conf", f.GetFormSNMP);
  setNodeForm("snmpd", f.GetFormSNMP);
  addFileNode("update.conf", lc.file_update_conf, top);
  addFileNode("vanko-gps.conf", lc.file_vanko_gps_conf, top);
  addFileNode("vanko-pwr.conf", lc.file_vanko_pwr_conf, top);
  addFileNode("TZ", lc.file_TZ, top);
  setNodeForm("TZ", f.GetForm_Time_Settings);
  addFileNode("sim1_chat (old)", lc.file_sim1_chat, top);
  addFileNode("sim2_chat (old)", lc.file_sim2_chat, top);
  addFileNode("sim1_chat (new)", lc.file_VMX53_sim1_chat, top);
  addFileNode("sim2_chat (new)", lc.file_VMX53_sim2_chat, top);
  for (const char* n : {"sim1_chat (old)", "sim2_chat (old)", "sim1_chat (new)", "sim2_chat (new)"})
    setNodeForm(n, f.GetForm_QBM_Modem_Settings);
  addFileNode("sim1.conf", lc.file_sim1_conf, top);
  addFileNode("sim2.conf", lc.file_sim2_conf, top);
  addFileNode("ssh_config", lc.file_ssh_config, top);
  addFileNode("sshd_config", lc.file_sshd_config, top);
  addFileNode("ssh_auth_keys", lc.file_ssh_auth_keys, top);
  setNodeForm("ssh_auth_keys", f.GetSSHAuthForm);

  QTreeWidgetItem* web = addGroupNode("WebServer", top);
  for (const auto& set : lc.file_WebServer_SSL_list()) {
    if (!set || !set->isValid()) continue;
    addFileNode(set->cert(), web);
    addFileNode(set->key(), web);
  }

  QTreeWidgetItem* vpn = addGroupNode("VPN", top);
  const TLinuxConf_VPNList& vpns = lc.VPNList();
  for (int i = 0; i < vpns.Count(); ++i) {
    TLinuxConf_VPN* client = vpns.GetItem(i);
    if (!client || !client->data().ok()) continue;
    const std::string dev = client->devName();
    QTreeWidgetItem* group = addGroupNode(dev, vpn);
    // The device name goes into the key because captions such as ca.crt repeat for each client.
    // For a device tun0 the key is "tun0.ca.crt" and the caption "ca.crt".
    const std::string confName = dev + ".client.conf";
    addFileNode(confName, "client" + std::to_string(client->tunID()) + ".conf", client->conf(), group);
    addFileNode(dev + ".ca.crt", "ca.crt", client->ca(), group);
    addFileNode(dev + ".client.crt", "client.crt", client->cert(), group);
    addFileNode(dev + ".client.key", "client.key", client->key(), group);
    addFileNode(dev + ".t.key", "t.key", client->tlskey(), group);
    setNodeForm(confName, f.GetForm_VPN);
  }

  QTreeWidgetItem* ipsecGroup = addGroupNode("IPsec", top);
  QTreeWidgetItem* l2tpGroup = addGroupNode("L2TP", top);
  TLinuxConf_L2TP& l2tp = *lc.l2tp();
  TLinuxConf_IPsec_strongSwan& ipsec = *lc.ipsec();
  // The tunnels as last written: re-reading an edited file rebuilds the other list and
  // frees its tunnels with their files.
  TLACLNSStringList& lacs = l2tp.laclnsList();
  static const char* const kL2TPFiles[] = {"xl2tpd.conf", "l2tp-secrets", "chap-secrets", "l2tp-ip-up",
                                           "l2tp-ip-down"};
  if (!lacs.empty() || l2tp.lns().enabled) {
    // Matched by index with kL2TPFiles above: a new file has to be added to both lists at the same
    // position, and to the loop's count.
    TLinuxConfFile* const files[] = {l2tp.file_xl2tpd_conf, l2tp.file_l2tp_secrets, l2tp.file_chap_secrets,
                                     l2tp.file_l2tp_ipup, l2tp.file_l2tp_ipdown};
    for (int i = 0; i < 5; ++i) addFileNode(kL2TPFiles[i], files[i], l2tpGroup);
  } else {
    for (const char* n : kL2TPFiles) clearNodeFile(n);
  }
  if (l2tp.ipsec_enabled() || ipsec.racoon_ipsec_enabled()) {
    addFileNode("racoon.conf", ipsec.file_racoon_conf, ipsecGroup);
    addFileNode("psk.txt", ipsec.file_psk_txt, ipsecGroup);
    addFileNode("ipsec-ip-up", ipsec.file_ipsec_ipup, ipsecGroup);
    addFileNode("ipsec-ip-down", ipsec.file_ipsec_ipdown, ipsecGroup);
    addFileNode("ipsec-tools.conf", ipsec.file_ipsec_tools_conf, ipsecGroup);
  } else {
    // Removes the group with all its file nodes at once. If one of them was being shown, FcurCE
    // becomes null and init turns to dns.conf.
    deleteNode(ipsecGroup);
  }
  if (lacs.empty()) {
    clearNodeFile("dialer.conf");
  } else {
    addFileNode("dialer.conf", l2tp.file_dialer_conf, l2tpGroup);
    for (int i = 0; i < lacs.Count(); ++i)
      if (TLinuxConf_L2TP_LAC* lac = lacs.GetLACLNSObjects(i))
        addFileNode("ppp" + std::to_string(lac->IfIndex()) + "_options", lac->file_pppX_options, l2tpGroup);
  }
  if (l2tp.lns().enabled)
    addFileNode("pppx_options", l2tp.lns().file_pppx_options, l2tpGroup);
  else
    clearNodeFile("pppx_options");
  setNodeForm("L2TP", f.GetForm_L2TP);

  QTreeWidgetItem* strongSwan = addGroupNode("IPsec (strongSwan)", top);
  addFileNode("ipsec.conf", ipsec.file_ipsec_conf, strongSwan);
  addFileNode("ipsec.secrets", ipsec.file_ipsec_secrets, strongSwan);
  addFileNode("swanctl.conf", ipsec.file_swanctl_conf, strongSwan);

  // Interface names come from the configuration: the group in the key keeps them apart
  // from the other nodes.
  QTreeWidgetItem* wg = addGroupNode("WireGuard", top);
  for (const auto& conf : lc.wg()->List())
    if (conf) addFileNode("WireGuard/" + conf->ifname(), conf->ifname(), conf.get(), wg);

  QTreeWidgetItem* ppp = addGroupNode("PPP", top);
  addFileNode("cdma_chat", lc.file_ppp_cdma_chat, ppp);
  addFileNode("options", lc.file_ppp_options, ppp);
  addFileNode("chap-secrets-cdma", lc.file_ppp_chap_secrets_cdma, ppp);
  for (const auto& sx : net.sx())
    if (sx) addFileNode("serial" + std::to_string(sx->id()) + ".conf", sx->conf(), ppp);

  QTreeWidgetItem* terminals = addGroupNode("terminals", top);
  for (const auto& t : *lc.terminals())
    if (t) addFileNode("terminal-" + std::to_string(t->port()) + ".conf", t->Getconf(), terminals);

  TLinuxConfFile* py = lc.functionsPy() ? lc.functionsPy()->file_functions_py : nullptr;
  // The source set by SetHasPySource decides when there is one; otherwise the node appears only
  // for a file with text in it.
  const bool hasPy = FhasPy ? FhasPy() : (py && !py->data().empty());
  if (hasPy)
    addFileNode("functions.py", py, top);
  else
    clearNodeFile("functions.py");
}

// Safe to repeat after each change of the model: the selection and a revealed secret survive as
// long as the shown node does. Signals stay blocked while nodes are added and removed, as each
// change of the current item would otherwise run showElem in the middle of the rebuild.
void TLinuxConfFrame::init() {
  // Rebinding the nodes reloads the shown file: an edit not yet written goes in first.
  flushEditor();
  {
    const QSignalBlocker block(TreeView_confList);
    TreeView_confList->setUpdatesEnabled(false);
    // Switches the repainting back on even if building the nodes throws.
    struct Resume {
      QTreeWidget* tree;
      ~Resume() { tree->setUpdatesEnabled(true); }
    } resume{TreeView_confList};
    if (TLinuxConf* lc = linuxConf()) buildNodes(*lc);
    pruneNodes(nullptr);
    // Removing nodes may have moved the tree's own selection unnoticed, so it is set back to the
    // element shown.
    if (FcurCE && FcurCE->node) TreeView_confList->setCurrentItem(FcurCE->node);
  }
  if (!FcurCE) {
    TConfigElem* dns = findElem("dns.conf");
    {
      const QSignalBlocker block(TreeView_confList);
      // Selected with signals blocked and then shown by the direct call below, so showing does not
      // depend on the tree reporting a change.
      TreeView_confList->setCurrentItem(dns ? dns->node : nullptr);
    }
    if (dns) showElem(dns->node);
  }
  updateControls();
}

// ---- the editor ----

void TLinuxConfFrame::showElem(QTreeWidgetItem* node) {
  TConfigElem* e = ElemOf(node);
  if (e == FcurCE) return;
  PageControl2->setTabVisible(PageControl2->indexOf(TabSheet_frame), false);
  // Has to run while FcurCE is still the old element, since flushEditor writes to whatever FcurCE
  // names. Setting FcurCE and Frevealed comes next, because showCurrentText decides from both
  // whether the new file is masked.
  flushEditor();
  FcurCE = e;
  Frevealed = false;
  if (e && e->conffile()) {
    TLinuxConfFile* file = e->conffile();
    showCurrentText(false);
    PageControl2->setTabText(PageControl2->indexOf(TabSheet_conf), Q(e->name));
    Label_FilePath->setText(Q(file->LinuxPathN()));
    Label_AM->setText(file->mode() == lcm_FullAutomatic ? QStringLiteral("A") : QString());
    Memo_manpage->setPlainText(Q(e->manpage1));
    PageControl2->setTabText(PageControl2->indexOf(TabSheet_manpage), QStringLiteral("manpage"));
  } else {
    // Nothing of the file shown before stays behind, secrets least of all.
    loadEditor(nullptr, false);
    Label_FilePath->clear();
    Label_AM->clear();
    Memo_manpage->clear();
    if (e && e->modalFormGetFunction) PageControl2->setTabText(PageControl2->indexOf(TabSheet_conf), Q(e->name));
  }
  updateControls();
}

void TLinuxConfFrame::TreeView_confListChange(QTreeWidgetItem* node) { showElem(node); }

// Covers three cases: a file has the editor, a group with a form has the button alone, and
// anything else hides the conf tab. Call it after each change of FcurCE, its file or Frevealed.
void TLinuxConfFrame::updateControls() {
  const TConfigElem* e = FcurCE;
  const bool hasFile = e && e->conffile();
  // A group with a dialog shows the button "Form" without an editor.
  const bool hasForm = e && static_cast<bool>(e->modalFormGetFunction);
  Button_OpenForm->setVisible(hasForm);
  Button_ShowSecret->setVisible(hasFile && elemMasked(e));
  PageControl2->setTabVisible(PageControl2->indexOf(TabSheet_conf), hasFile || hasForm);
  Memo_conf->setVisible(hasFile || !hasForm);
  PageControl2->setTabVisible(PageControl2->indexOf(TabSheet_manpage), hasFile && !e->manpage1.empty());
  const bool masked = hasFile && elemMasked(e);
  // A masked editor is empty, so text typed there would stand for the whole file; read-only rules
  // that out, and Memo_confChange ignores masked elements as well.
  Memo_conf->setReadOnly(!hasFile || masked);
  Memo_conf->setPlaceholderText(masked ? QString::fromUtf8(kMaskedHint) : QString());
}

void TLinuxConfFrame::showCurrentText(bool keepScroll) {
  TConfigElem* e = FcurCE;
  if (!e || !e->conffile()) return;
  if (elemMasked(e))
    loadEditor(nullptr, false);
  else
    loadEditor(&e->conffile()->data(), keepScroll);
  // The editor now agrees with the file, so there is nothing left to flush.
  e->changed = false;
}

// Null empties the editor. FlinesAsRead and FlinesShown are either of equal length, index for
// index, or both empty; editorLines relies on that when it turns a matched line back into its
// bytes.
void TLinuxConfFrame::loadEditor(const std::vector<std::string>* lines, bool keepScroll) {
  FeditorAttached = false;
  // Restores the flag on both ways out. While it is false, textChanged from filling the editor is
  // not taken for an edit by the user.
  struct Attach {
    bool& flag;
    ~Attach() { flag = true; }
  } attach{FeditorAttached};
  FlinesAsRead.clear();
  FlinesShown.clear();
  // Read before the text is replaced, as that resets the scroll position.
  const int first = Memo_conf->verticalScrollBar()->value();
  if (!lines) {
    Memo_conf->clear();
    return;
  }
  QString text;
  bool firstLine = true;
  for (const std::string& line : *lines) {
    if (!firstLine) text += QLatin1Char('\n');
    firstLine = false;
    text += ShownLine(line);
  }
  Memo_conf->setPlainText(text);
  FlinesShown = BlockTexts(Memo_conf->document());
  if (FlinesShown.size() == static_cast<qsizetype>(lines->size()))
    FlinesAsRead = *lines;
  else
    FlinesShown.clear();  // only the one empty line: nothing to give back
  if (keepScroll && Memo_conf->verticalScrollBar()->value() != first) Memo_conf->verticalScrollBar()->setValue(first);
}

std::vector<std::string> TLinuxConfFrame::editorLines() const {
  const QStringList now = BlockTexts(Memo_conf->document());
  const std::vector<int> kept = KeptLines(FlinesShown, now);
  std::vector<std::string> lines;
  for (qsizetype i = 0; i < now.size(); ++i) {
    const int was = kept[static_cast<std::size_t>(i)];
    if (was >= 0) {
      lines.push_back(FlinesAsRead[static_cast<std::size_t>(was)]);
      continue;
    }
    // A line the user typed or changed: a line break typed with Shift starts a new line.
    for (const QString& part : now[i].split(QChar::LineSeparator)) lines.push_back(part.toStdString());
  }
  return lines;
}

// Other elements need no reload, as showElem reads their file when they are selected. The updated
// mark is cleared because the editor now shows that text; otherwise fromLinuxConf would load it
// once more.
void TLinuxConfFrame::reloadElem(TConfigElem* elem) {
  if (elem != FcurCE || !elem->conffile()) return;
  showCurrentText(true);
  elem->conffile()->Setupdated(false);
}

// Writes the edit into the file first and then has the model read it, so the text survives even
// when the reading fails. Without a model the file still takes the text. Does nothing when no edit
// is pending, so it can be called freely.
void TLinuxConfFrame::flushEditor() {
  TConfigElem* e = FcurCE;
  if (!e || !e->conffile() || !e->changed) return;
  TLinuxConfFile* file = e->conffile();
  const TStrings written = editorLines();
  file->Setdata(written);
  // Cleared before the reading and the messages: a message box that takes the focus from the
  // editor leads back here, and that second call must find nothing to write.
  e->changed = false;
  TLinuxConf* lc = linuxConf();
  if (!lc) return;
  // The file may be freed by the reading; keep what names it.
  const std::string path = file->LinuxPath();
  const std::string shownPath = file->LinuxPathN();
  const bool secret = IsSecretFile(file);
  try {
    lc->fromFiles(path);
  } catch (const std::exception& ex) {
    if (FmessageSink)
      FmessageSink("Error", "The settings could not be read from " + shownPath +
                                (secret ? SecretPlaces({ex.what()}, written) + ". " + kSecretNotShown
                                        : ": " + std::string(ex.what())) +
                                "\nThe file keeps the text as edited.");
    return;
  }
  // A file the model writes back from what it read (the SIM files) shows its new text.
  if (FcurCE == e && e->conffile() == file && file->data() != written) {
    showCurrentText(true);
    file->Setupdated(false);
  }
  // Picks the problems of this file alone and cuts the prefix off. SecretSafe needs that, as it
  // looks for "line " at the very start of the text.
  const std::string prefix = "WARNING: " + path + ": ";
  std::vector<std::string> mine;
  for (const std::string& p : lc->problems())
    if (p.compare(0, prefix.size(), prefix) == 0) mine.push_back(p.substr(prefix.size()));
  if (mine.empty() || !FmessageSink) return;
  if (secret) {
    // The number is always given, as SecretPlaces may have nothing to say: two problems without a
    // nameable place still read "2 values".
    const std::string count = mine.size() == 1 ? "one value" : std::to_string(mine.size()) + " values";
    FmessageSink("Warning", "The settings do not take " + count + " of " + shownPath +
                                SecretPlaces(mine, written) + ". " + kSecretNotShown);
    return;
  }
  std::string left;
  for (const std::string& p : mine) left += "\n" + path + ": " + p;
  FmessageSink("Warning", "The settings do not take these values of " + shownPath + ":" + left);
}

void TLinuxConfFrame::toLinuxConf() { flushEditor(); }

// A pending edit goes in before the model's text is shown, or reloading would discard it. The
// flush inside init then finds nothing to do.
void TLinuxConfFrame::fromLinuxConf() {
  flushEditor();
  if (FcurCE && FcurCE->conffile() && FcurCE->conffile()->updated()) {
    showCurrentText(true);
    FcurCE->conffile()->Setupdated(false);
  }
  init();
}

void TLinuxConfFrame::Memo_confChange() {
  // Leaves out text set by loadEditor and text that belongs to no file, so the changed mark stands
  // for the user's own edits.
  if (!FeditorAttached || !FcurCE || !FcurCE->conffile() || elemMasked(FcurCE)) return;
  FcurCE->changed = true;
  if (FconfChange) FconfChange();
}

void TLinuxConfFrame::Memo_confExit() { flushEditor(); }

// The dialog is not deleted here, so it stays with whoever the getter takes it from. Its result is
// not used, and the tree is not rebuilt here.
void TLinuxConfFrame::Button_OpenFormClick() {
  if (!FcurCE || !FcurCE->modalFormGetFunction) return;
  QDialog* dialog = FcurCE->modalFormGetFunction();
  if (!dialog) return;
  if (FmodalRunner)
    FmodalRunner(dialog);
  else
    dialog->exec();
}

void TLinuxConfFrame::Button_ShowSecretClick() {
  if (!FcurCE || !FcurCE->conffile() || Frevealed) return;
  // Set before loading, as showCurrentText asks elemMasked. Nothing sets it back for the same
  // selection: the text is masked again once another node has been shown.
  Frevealed = true;
  showCurrentText(false);
  updateControls();
}

bool TLinuxConfFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Memo_conf) {
    if (event->type() == QEvent::FocusOut) {
      Memo_confExit();
    } else if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // The keypad flag is left out of the comparison; any other extra modifier, as in
      // Ctrl+Shift+C, fails it and goes on to the editor's usual handling.
      if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        if (key->key() == Qt::Key_A) {
          Memo_conf->selectAll();
          return true;
        }
        if (key->key() == Qt::Key_C) {
          Memo_conf->copy();
          return true;
        }
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Writes the edit when the mouse leaves the frame, even though the editor may still have the focus
// and no FocusOut has come.
void TLinuxConfFrame::leaveEvent(QEvent* event) {
  toLinuxConf();
  QWidget::leaveEvent(event);
}

}  // namespace gw
