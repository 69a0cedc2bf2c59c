// SPDX-License-Identifier: Apache-2.0
// Errors are values: an operation that can fail returns a Result carrying either its value or an
// Error with the exact message text. Layers pass errors from below unchanged; only the command
// decides to stop the process.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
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

// Writes the message (the code is for programs, not for readers).
inline std::ostream& operator<<(std::ostream& os, const Error& error) {
  return os << error.message;
}

// A message shown to a person as one line that cannot drive a terminal: messages often carry
// text that someone else chose (an engine's error body, a name read from data), so whatever
// they hold, the line stays one line and its bytes are shown, never obeyed.
//
// Appends `message` as one line followed by a line feed. The message's own final line feed ends
// the line; every other line feed is written \n, a carriage return \r, other control bytes but
// tab, DEL and bytes that are not valid UTF-8 \xNN (lower-case hex), and the C1 controls U+0080
// to U+009F \u00NN. Everything else is kept as it stands, backslashes included: an engine's JSON
// error body stays readable as the engine wrote it, and a backslash drives no terminal (so a
// literal "\n" in a body reads like an escaped line feed; the line stays one line either way).
void append_terminal_line(std::string& out, std::string_view message);

template <class T>
class Result;

namespace detail {

// Taking the value of a failed result, or the error of a successful one, is a programming error:
// the program stops, naming the failure's own message so that it is not lost. The message is
// written whole, as one line that cannot drive a terminal: it may hold any byte that data held.
// The failure is often running out of memory; where there is no room left for that line, the
// program still stops here, saying so, and never throws instead.
[[noreturn]] inline void result_misused(std::string_view what, std::string_view message) {
  try {
    std::string line(what);
    line += ": ";
    append_terminal_line(line, message);
    std::fwrite(line.data(), 1, line.size(), stderr);
  } catch (...) {
    std::fwrite(what.data(), 1, what.size(), stderr);
    std::fputs(": (no memory left to show the message)\n", stderr);
  }
  std::fflush(stderr);
  std::abort();
}

template <class R>
struct is_result : std::false_type {};
template <class T>
struct is_result<Result<T>> : std::true_type {};

// Result<U> for what `f` returns: its own result, or a value (void included) wrapped in one.
template <class U>
using result_of_value = Result<std::remove_cvref_t<U>>;

}  // namespace detail

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value)
      : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The value. On a failed result the program stops with "value() of a failed Result: " and
  // the error's message on standard error.
  T& value() & { return *checked_value(); }
  const T& value() const& { return *checked_value(); }
  T&& value() && { return std::move(*checked_value()); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // The value, or `fallback` on a failure.
  template <class U = T>
  T value_or(U&& fallback) const& {
    return ok() ? *std::get_if<0>(&state_) : static_cast<T>(std::forward<U>(fallback));
  }
  template <class U = T>
  T value_or(U&& fallback) && {
    return ok() ? std::move(*std::get_if<0>(&state_)) : static_cast<T>(std::forward<U>(fallback));
  }

  // The error. On a successful result the program stops with "error() of a successful Result".
  const Error& error() const& { return *checked_error(); }
  Error&& error() && { return std::move(*checked_error()); }

  // f(value), which returns a Result<U>, or this error as a Result<U>.
  template <class F>
  auto and_then(F&& f) & {
    return and_then_impl(*this, std::forward<F>(f));
  }
  template <class F>
  auto and_then(F&& f) const& {
    return and_then_impl(*this, std::forward<F>(f));
  }
  template <class F>
  auto and_then(F&& f) && {
    return and_then_impl(std::move(*this), std::forward<F>(f));
  }

  // Result<U> holding f(value), which returns a U (void gives Result<void>), or this error.
  template <class F>
  auto transform(F&& f) & {
    return transform_impl(*this, std::forward<F>(f));
  }
  template <class F>
  auto transform(F&& f) const& {
    return transform_impl(*this, std::forward<F>(f));
  }
  template <class F>
  auto transform(F&& f) && {
    return transform_impl(std::move(*this), std::forward<F>(f));
  }

 private:
  T* checked_value() {
    if (!ok())
      detail::result_misused("value() of a failed Result", std::get_if<1>(&state_)->message);
    return std::get_if<0>(&state_);
  }
  const T* checked_value() const { return const_cast<Result*>(this)->checked_value(); }
  Error* checked_error() {
    if (ok()) detail::result_misused("error() of a successful Result", "it holds a value");
    return std::get_if<1>(&state_);
  }
  const Error* checked_error() const { return const_cast<Result*>(this)->checked_error(); }

  template <class Self, class F>
  static auto and_then_impl(Self&& self, F&& f) {
    using R =
        std::remove_cvref_t<std::invoke_result_t<F, decltype(std::forward<Self>(self).value())>>;
    static_assert(detail::is_result<R>::value, "and_then: the function must return a Result");
    if (!self.ok()) return R(std::forward<Self>(self).error());
    return std::invoke(std::forward<F>(f), std::forward<Self>(self).value());
  }
  template <class Self, class F>
  static auto transform_impl(Self&& self, F&& f) {
    using U = std::invoke_result_t<F, decltype(std::forward<Self>(self).value())>;
    using R = detail::result_of_value<U>;
    if (!self.ok()) return R(std::forward<Self>(self).error());
    if constexpr (std::is_void_v<U>) {
      std::invoke(std::forward<F>(f), std::forward<Self>(self).value());
      return R();
    } else {
      return R(std::invoke(std::forward<F>(f), std::forward<Self>(self).value()));
    }
  }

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
  // The error; an empty one on a successful result.
  const Error& error() const& { return error_; }
  Error&& error() && { return std::move(error_); }

  // f(), which returns a Result<U>, or this error as a Result<U>.
  template <class F>
  auto and_then(F&& f) const {
    using R = std::remove_cvref_t<std::invoke_result_t<F>>;
    static_assert(detail::is_result<R>::value, "and_then: the function must return a Result");
    if (!ok()) return R(error_);
    return std::invoke(std::forward<F>(f));
  }
  // Result<U> holding f(), which returns a U (void gives Result<void>), or this error.
  template <class F>
  auto transform(F&& f) const {
    using U = std::invoke_result_t<F>;
    using R = detail::result_of_value<U>;
    if (!ok()) return R(error_);
    if constexpr (std::is_void_v<U>) {
      std::invoke(std::forward<F>(f));
      return R();
    } else {
      return R(std::invoke(std::forward<F>(f)));
    }
  }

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
