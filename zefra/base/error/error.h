// Errors are values: an operation that can fail returns a Result carrying either its value or an
// Error with the exact message text. Layers pass errors from below unchanged; only the command
// decides to stop the process.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace zefra {

struct Error {
  std::string message;
  // The system error number behind the failure (such as ECONNREFUSED), where a caller may need to
  // tell causes apart without reading the text; 0 otherwise.
  int code = 0;
  bool operator==(const Error&) const = default;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const& { return std::get<1>(state_); }
  Error&& error() && { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, Error> state_;
};

// Result of an operation that yields nothing but can fail.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)), failed_(true) {}  // NOLINT: implicit by design

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const Error& error() const& { return error_; }
  Error&& error() && { return std::move(error_); }

 private:
  Error error_;
  bool failed_ = false;
};

// Named apart from the records of the API, which has a kind named Status.
using VoidResult = Result<void>;

inline Error make_error(std::string message) { return Error{std::move(message)}; }

}  // namespace zefra

// Returns the error of `expr` from the enclosing function when it failed.
#define ZEFRA_TRY(expr)                                      \
  do {                                                       \
    if (auto zefra_try_status_ = (expr); !zefra_try_status_) \
      return std::move(zefra_try_status_).error();           \
  } while (0)

// Evaluates `expr`, a Result<T>; when it failed, returns its error from the enclosing function,
// else moves its value into `lhs`, which may declare a variable:
//   ZEFRA_ASSIGN_OR_RETURN(auto port, strconv::parse_int(text));
#define ZEFRA_ASSIGN_OR_RETURN(lhs, ...) \
  ZEFRA_ASSIGN_OR_RETURN_IMPL_(ZEFRA_CONCAT_(zefra_result_, __LINE__), lhs, __VA_ARGS__)
#define ZEFRA_ASSIGN_OR_RETURN_IMPL_(result, lhs, ...) \
  auto result = (__VA_ARGS__);                         \
  if (!result) return std::move(result).error();       \
  lhs = std::move(result).value()
#define ZEFRA_CONCAT_(a, b) ZEFRA_CONCAT_INNER_(a, b)
#define ZEFRA_CONCAT_INNER_(a, b) a##b
