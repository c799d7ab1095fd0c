#pragma once
#include <optional>
#include <string>
#include <utility>

// The tool's one way to fail. Fallible work that gives a value returns a
// result<T>: either the value, or the message saying why there is none (one
// line, what and why, with the system's cause after ": " where there is
// one, e.g. file_error()). Fallible work that gives no value returns a
// std::string: "" on success, otherwise that message. Lists of problems
// (std::vector<std::string>) are kept only for refusals shown to the user
// all at once, such as the checks of fields or of a profile.
namespace qalo::invoice_tool {

// The message of a failed result; failed{"..."} converts to any result<T>.
struct failed {
  std::string message;
};

// A value of type T, or the message of why there is none. A result made
// from a T is ok(); one made from failed{message} is not, and then only
// error() may be read. Reading value() of a failed result is a programming
// error; error() of an ok one is "".
template <class T>
class result {
 public:
  result(T value) : value_(std::move(value)) {}
  result(failed failure) : error_(std::move(failure.message)) {}

  bool ok() const { return value_.has_value(); }
  const T& value() const& { return *value_; }
  T& value() & { return *value_; }
  T&& value() && { return std::move(*value_); }
  const std::string& error() const { return error_; }

 private:
  std::optional<T> value_;
  std::string error_;
};

}  // namespace qalo::invoice_tool
