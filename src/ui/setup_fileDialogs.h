#pragma once
// File dialogs: the "desc|mask|desc|mask" filters of the file tables become Qt's
// "desc (mask)" entries, and the questions themselves go through a replaceable service so
// that tests answer them without a window.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace gw {

// One Qt filter entry per pair; masks separated by ";" become blank-separated patterns;
// a description's own "(...)" is replaced by the patterns Qt is to use.
std::vector<std::string> QtFileFilters(std::string_view filter);
std::string QtFileFilter(std::string_view filter);
// The 1-based index of a Qt filter entry among the pairs, 0 when none.
int FilterIndexOf(std::string_view filter, std::string_view qtEntry);

struct TFileDialogRequest {
  bool save = false;
  std::string title;
  std::string filter;  // "desc|mask" pairs
  std::string fileName;  // start folder or name
  int filterIndex = 1;
};
// Answers the chosen file, empty when cancelled; filterIndex gets the chosen filter.
using TFileDialogRunner = std::function<std::string(TFileDialogRequest& request)>;
TFileDialogRunner SetFileDialogRunner(TFileDialogRunner runner);
std::string AskFileName(TFileDialogRequest& request, QWidget* parent = nullptr);
// Several files to open; a runner answers them one a line.
std::vector<std::string> AskFileNames(TFileDialogRequest& request, QWidget* parent = nullptr);

}  // namespace gw
