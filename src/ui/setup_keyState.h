#pragma once
// The keyboard's modifier keys as they are at the moment of asking (not as an event saw
// them). Tests install their own reader.
#include <functional>

namespace gw {

struct TKeyState {
  bool ctrl = false, shift = false, alt = false;
};
using TKeyStateReader = std::function<TKeyState()>;
TKeyStateReader SetKeyStateReader(TKeyStateReader reader);
TKeyState LiveKeyState();

}  // namespace gw
