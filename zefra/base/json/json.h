// SPDX-License-Identifier: Apache-2.0
// JSON text for any described value: a compact and an indented writer and a reader, all driven by
// type descriptions (base/reflect). Members come from the fields' `json` tags (key, "-",
// omitempty), embedded records promote their members, and value types that write or read
// themselves (hooks.marshal_json / hooks.unmarshal_json) are asked first. Messages follow the
// wording users of Go-style tooling know ("json: cannot unmarshal string into Go value of type
// int64", "invalid character 'x' looking for beginning of value", ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "zefra/base/error/error.h"
#include "zefra/base/reflect/describe.h"

namespace zefra::json {

// Compact text of `value`, a value of `type`. Fails only on self-encoding values that fail or
// return anything but one JSON value, on floats that are NaN or infinite, on reference cycles and
// on kinds JSON cannot hold; no partial text is returned then.
Result<std::string> marshal(const reflect::Type& type, const void* value);

// The same text laid out: every member and element on a line of its own, each line after the
// first starting with `prefix` and one `indent` per nesting level, ": " between key and value,
// empty objects and arrays kept as "{}" and "[]". Equals laying out marshal()'s text.
Result<std::string> marshal_indent(const reflect::Type& type, const void* value,
                                   std::string_view prefix, std::string_view indent);

// What a Writer does with the values it writes: keeps them, or, for a value that is dropped
// afterwards, leaves each record in a list a zero value as soon as it is written, so that the
// text grows while the value shrinks (a failed writing leaves the value partly zeroed).
enum class Written : bool { Kept, Released };

// marshal()'s compact text written piece by piece as the caller gives it: objects and arrays
// opened and closed, keys, and described values written as marshal() writes them, so that a
// caller can write a long list's elements one at a time, each made just before it is written.
// The caller keeps the structure well formed. After a failure nothing more is written.
template <Written W>
class Writer {
 public:
  Writer();
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // A member's key in the object being written; its value is written next.
  void key(std::string_view key);
  // What value() writes from: a value it only reads, or, Released, one whose listed records it
  // empties as it writes them.
  using Source = std::conditional_t<W == Written::Released, void*, const void*>;
  // A described value: a member's value or an array's element.
  VoidResult value(const reflect::Type& type, Source value);

  // A member of a record as value() writes it, where it lies in one record value.
  struct Member {
    std::string_view key;
    const reflect::Type* type;
    const void* value;
    bool omit_empty;
  };
  // The members of `record`, a record of type `type` without hooks of its own, in the order
  // value() writes them, with their places in `record`; members promoted through a null
  // embedded reference are left out, as value() leaves them out.
  static std::vector<Member> members(const reflect::Type& type, const void* record);
  // Whether value() leaves the member out: omitempty, and its value empty.
  static bool omitted(const Member& member);

  // The text written; the writer is spent.
  std::string take();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

extern template class Writer<Written::Kept>;
extern template class Writer<Written::Released>;

template <class T>
Result<std::string> marshal(const T& value) {
  return marshal(reflect::type_of<T>(), &value);
}
template <class T>
Result<std::string> marshal_indent(const T& value, std::string_view prefix,
                                   std::string_view indent) {
  return marshal_indent(reflect::type_of<T>(), &value, prefix, indent);
}

// Decodes exactly one JSON value (whitespace around it allowed) into `value`. Syntax is checked
// over the whole text before anything is stored. Object members match fields by key exactly,
// else ignoring ASCII case; unknown members are ignored; null empties lists, maps, references
// and byte strings and leaves every other value as it is; lists are replaced, maps keep entries
// the text does not name. Stops at the first error, which may leave `value` partly decoded.
VoidResult unmarshal(std::string_view data, const reflect::Type& type, void* value);

template <class T>
VoidResult unmarshal(std::string_view data, T& value) {
  return unmarshal(data, reflect::type_of<T>(), &value);
}

// A JSON string literal of `text`, escaped the writer's way: \" \\ \n \r, other control bytes as
// \u00xx, "<" ">" "&" as \u003c \u003e \u0026, U+2028 and U+2029 as \u2028 \u2029, and
// "\ufffd" for every byte that does not start valid UTF-8.
std::string quote(std::string_view text);
void append_quoted(std::string& out, std::string_view text);

// The text held by one JSON string value (whitespace around it allowed); null gives "".
// Any other value fails as unmarshal() into a string does.
Result<std::string> unquote(std::string_view json);

// The integer held by one JSON number value (whitespace around it allowed), with unmarshal()'s
// errors naming `type_display`: "json: cannot unmarshal number 1e3 into Go value of type int64".
// Every other value, null included, is an error ("json: cannot unmarshal null into ...").
Result<std::int64_t> parse_int64_literal(std::string_view json,
                                         std::string_view type_display = "int64");

// Checks that `json` is exactly one JSON value and returns it without whitespace between tokens,
// with "<", ">", "&", U+2028 and U+2029 escaped everywhere: how self-encoded text is taken in.
Result<std::string> compact_value(std::string_view json);

}  // namespace zefra::json
