#pragma once
// The growing stacks of child frames on the network pages (aliases, VLANs, virtual and
// serial interfaces): each child is created hidden, named from a fixed prefix, "_n" and
// a counter that only grows, and stacked in creation order.
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "setup_netFrameRules.h"

namespace gw {

template <class T>
class TChildFrameStack {
 public:
  TChildFrameStack(QWidget* host, QVBoxLayout* layout) : Fhost(host), Flayout(layout) {}
  TChildFrameStack(const TChildFrameStack&) = delete;
  TChildFrameStack& operator=(const TChildFrameStack&) = delete;

  // A new hidden child below the last one, named "<prefix>_n<counter>".
  T* Add(const std::string& prefix) {
    ++Fcounter;
    auto* f = new T(Fhost);
    f->hide();
    f->setObjectName(QString::fromStdString(prefix + "_n" + std::to_string(Fcounter)));
    Flayout->addWidget(f);
    Fitems.push_back(f);
    return f;
  }
  // Taken out at once; freed once the event that asked for it is over (the click of its
  // own delete button may still be running).
  void Remove(T* f) {
    auto it = std::find(Fitems.begin(), Fitems.end(), f);
    if (it == Fitems.end()) return;
    Fitems.erase(it);
    f->hide();
    Flayout->removeWidget(f);
    f->setParent(nullptr);
    f->deleteLater();
  }
  void Clear() {
    std::vector<T*> items = std::move(Fitems);
    Fitems.clear();
    for (T* f : items) {
      Flayout->removeWidget(f);
      delete f;
    }
  }
  // The lowest id of first..1000 that no child holds (2 when none is left).
  std::int32_t FreeId(std::int32_t first, const std::function<std::int32_t(const T*)>& idOf) const {
    std::vector<std::int32_t> used;
    for (const T* f : Fitems) used.push_back(idOf(f));
    return LowestFreeId(first, used);
  }
  // The child whose id is that one (ids above 0 only).
  T* ById(std::int32_t id, const std::function<std::int32_t(const T*)>& idOf) const {
    if (id <= 0) return nullptr;
    for (T* f : Fitems)
      if (idOf(f) == id) return f;
    return nullptr;
  }
  const std::vector<T*>& items() const { return Fitems; }
  int Count() const { return static_cast<int>(Fitems.size()); }
  int counter() const { return Fcounter; }

 private:
  QWidget* Fhost;
  QVBoxLayout* Flayout;
  std::vector<T*> Fitems;
  int Fcounter = 0;
};

// The tab that holds such a stack: a button bar with the add button on top, below it a
// scroll box whose page keeps the stack at the top. Returns the page; `stack` gets its layout.
inline QWidget* BuildFrameStackTab(QWidget* tab, const char* addCaption, QWidget*& panel, QPushButton*& add,
                                   QScrollArea*& scroll, QVBoxLayout*& stack) {
  auto* outer = new QVBoxLayout(tab);
  panel = new QWidget(tab);
  panel->setObjectName("Panel_Buttons");
  auto* buttons = new QHBoxLayout(panel);
  buttons->setContentsMargins(0, 0, 0, 0);
  add = new QPushButton(addCaption, panel);
  add->setObjectName("Button_Add");
  buttons->addWidget(add);
  buttons->addStretch(1);
  outer->addWidget(panel);
  scroll = new QScrollArea(tab);
  scroll->setObjectName("ScrollBox1");
  scroll->setWidgetResizable(true);
  outer->addWidget(scroll, 1);
  auto* inner = new QWidget(scroll);
  auto* v = new QVBoxLayout(inner);
  stack = new QVBoxLayout;
  stack->setContentsMargins(3, 0, 3, 0);
  v->addLayout(stack);
  v->addStretch(1);
  scroll->setWidget(inner);
  return inner;
}

}  // namespace gw
