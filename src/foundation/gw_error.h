#pragma once
// Exceptions of the configurator. The message is the text the user sees.
#include <stdexcept>
#include <string>

namespace gw {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& msg) : std::runtime_error(msg) {}
};

// A lookup past the end of a list when the document is told to raise.
class ERangeError : public Error {
 public:
  using Error::Error;
};

// Text that cannot be converted to the value asked for.
class EConvertError : public Error {
 public:
  using Error::Error;
};

}  // namespace gw
