#include "setup_fileDialogs.h"

#include <QFileDialog>

namespace gw {

namespace {

std::vector<std::string_view> SplitBar(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = s.find('|', start);
    parts.push_back(s.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return parts;
}

std::string Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

TFileDialogRunner gRunner;

}  // namespace

std::vector<std::string> QtFileFilters(std::string_view filter) {
  std::vector<std::string> out;
  if (filter.empty()) return out;
  const auto parts = SplitBar(filter);
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    std::string desc(parts[i]);
    std::string mask = i + 1 < parts.size() ? std::string(parts[i + 1]) : std::string("*");
    for (char& c : mask)
      if (c == ';') c = ' ';
    mask = Trimmed(mask);
    if (mask.empty()) mask = "*";
    // Qt reads the patterns from the last parentheses: the description's own go.
    if (!desc.empty() && desc.back() == ')') {
      const std::size_t open = desc.rfind('(');
      if (open != std::string::npos) desc.erase(open);
    }
    desc = Trimmed(desc);
    out.push_back((desc.empty() ? std::string() : desc + " ") + "(" + mask + ")");
  }
  return out;
}

std::string QtFileFilter(std::string_view filter) {
  std::string joined;
  for (const std::string& f : QtFileFilters(filter)) {
    if (!joined.empty()) joined += ";;";
    joined += f;
  }
  return joined;
}

int FilterIndexOf(std::string_view filter, std::string_view qtEntry) {
  const auto entries = QtFileFilters(filter);
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i] == qtEntry) return static_cast<int>(i) + 1;
  return 0;
}

TFileDialogRunner SetFileDialogRunner(TFileDialogRunner runner) {
  TFileDialogRunner old = std::move(gRunner);
  gRunner = std::move(runner);
  return old;
}

std::string AskFileName(TFileDialogRequest& r, QWidget* parent) {
  if (gRunner) return gRunner(r);
  const auto entries = QtFileFilters(r.filter);
  QString selected;
  if (r.filterIndex >= 1 && r.filterIndex <= int(entries.size()))
    selected = QString::fromStdString(entries[std::size_t(r.filterIndex - 1)]);
  const QString title = QString::fromStdString(r.title), start = QString::fromStdString(r.fileName),
                filters = QString::fromStdString(QtFileFilter(r.filter));
  const QString name = r.save ? QFileDialog::getSaveFileName(parent, title, start, filters, &selected)
                              : QFileDialog::getOpenFileName(parent, title, start, filters, &selected);
  r.filterIndex = std::max(FilterIndexOf(r.filter, selected.toStdString()), 1);
  return name.toStdString();
}

std::vector<std::string> AskFileNames(TFileDialogRequest& r, QWidget* parent) {
  std::vector<std::string> out;
  if (gRunner) {
    const std::string all = gRunner(r);
    std::size_t i = 0;
    while (i < all.size()) {
      std::size_t j = all.find('\n', i);
      if (j == std::string::npos) j = all.size();
      if (j > i) out.push_back(all.substr(i, j - i));
      i = j + 1;
    }
    return out;
  }
  const auto entries = QtFileFilters(r.filter);
  QString selected;
  if (r.filterIndex >= 1 && r.filterIndex <= int(entries.size()))
    selected = QString::fromStdString(entries[std::size_t(r.filterIndex - 1)]);
  const QStringList names =
      QFileDialog::getOpenFileNames(parent, QString::fromStdString(r.title), QString::fromStdString(r.fileName),
                                    QString::fromStdString(QtFileFilter(r.filter)), &selected);
  r.filterIndex = std::max(FilterIndexOf(r.filter, selected.toStdString()), 1);
  for (const QString& n : names) out.push_back(n.toStdString());
  return out;
}

}  // namespace gw
