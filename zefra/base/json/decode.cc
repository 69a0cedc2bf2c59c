// SPDX-License-Identifier: Apache-2.0
// The reader. The whole text is checked for syntax first (so a syntax error anywhere wins over a
// type error, and nesting depth is bounded), then decoded straight into the described value
// without building a document.

#include "zefra/base/json/json.h"
#include "zefra/base/json/internal/members.h"
#include "zefra/base/json/internal/scalars.h"
#include "zefra/base/json/internal/syntax.h"
#include "zefra/base/json/internal/text.h"
#include "zefra/base/reflect/any.h"
#include "zefra/base/strconv/internal/ascii.h"
#include "zefra/base/strconv/internal/base64.h"
#include "zefra/base/strconv/internal/strconv.h"

namespace zefra::json {

namespace {

using reflect::Kind;
using reflect::Type;

const detail::Member* find_member(const detail::RecordMembers& record, std::string_view key) {
  for (const detail::Member& m : record.members) {
    if (m.key == key) return &m;
  }
  for (const detail::Member& m : record.members) {
    if (strconv::ascii_equal_fold(m.key, key)) return &m;
  }
  return nullptr;
}

// How type errors name the JSON value found, by its first byte.
std::string_view json_kind(char c) {
  switch (c) {
    case '{':
      return "object";
    case '[':
      return "array";
    case '"':
      return "string";
    case 't':
    case 'f':
      return "bool";
    case 'n':
      return "null";
    default:
      return "number";
  }
}

Error type_error(std::string_view what, const std::string& type_display) {
  return make_error("json: cannot unmarshal " + std::string(what) + " into Go value of type " +
                    type_display);
}

bool is_number_byte(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Decodes text that has passed the syntax check, so it never meets malformed input.
class Decoder {
 public:
  explicit Decoder(std::string_view data) : p_(data.data()), end_(data.data() + data.size()) {}

  // Kept small, and the work of each kind kept out of line, because this recursion follows the
  // text's nesting (up to the depth limit) and every level costs one frame of each.
  bool value(const Type* t, void* v) {
    for (;;) {
      skip_space();
      if (t->hooks.unmarshal_json != nullptr) return self_decoded(*t, v);
      const char c = *p_;
      if (c == 'n') {
        null_value(*t, v);
        return true;
      }
      switch (t->kind) {
        case Kind::Pointer: {
          // References are followed in place, allocating the pointee when there is none.
          void* pointee = t->ops.deref(v);
          v = pointee != nullptr ? pointee : t->ops.make_pointee(v);
          t = &t->elem();
          continue;
        }
        case Kind::Record:
          if (c != '{') return mismatch(*t, c);
          return record(*t, v);
        case Kind::List:
          if (c != '[') return mismatch(*t, c);
          return list(*t, v);
        case Kind::Map:
          if (c != '{') return mismatch(*t, c);
          return map(*t, v);
        default:
          return scalar(*t, v, c);
      }
    }
  }

  Error take_error() { return std::move(error_); }

 private:
  [[gnu::noinline, gnu::cold]] bool fail(Error error) {
    error_ = std::move(error);
    return false;
  }
  [[gnu::noinline, gnu::cold]] bool number_error(std::string_view text, const Type& t) {
    return fail(type_error("number " + std::string(text), t.display));
  }
  [[gnu::noinline, gnu::cold]] bool mismatch(const Type& t, char c) {
    return fail(type_error(json_kind(c), t.display));
  }

  // The raw text of the value, whitespace around it excluded, goes to the value's own reader.
  [[gnu::noinline]] bool self_decoded(const Type& t, void* v) {
    const char* start = p_;
    skip_value();
    VoidResult done =
        t.hooks.unmarshal_json(v, std::string_view(start, static_cast<std::size_t>(p_ - start)));
    if (!done) return fail(std::move(done).error());
    return true;
  }

  // null empties what can be absent and leaves everything else as it was.
  void null_value(const Type& t, void* v) {
    p_ += 4;
    if (t.kind == Kind::List || t.kind == Kind::Map || t.kind == Kind::Pointer) {
      t.ops.set_null(v);
    } else if (t.kind == Kind::Bytes) {
      t.ops.text(v)->clear();
    }
  }

  [[gnu::noinline]] bool scalar(const Type& t, void* v, char c) {
    const reflect::ValueOps& ops = t.ops;
    const bool number_start = c == '-' || (c >= '0' && c <= '9');
    switch (t.kind) {
      case Kind::Bool:
        if (c != 't' && c != 'f') break;
        ops.set_bool(v, c == 't');
        p_ += c == 't' ? 4 : 5;
        return true;
      case Kind::Int: {
        if (!number_start) break;
        const std::string_view text = number();
        const auto n = detail::parse_int(text, ops.bits);
        if (!n) return number_error(text, t);
        ops.set_int(v, *n);
        return true;
      }
      case Kind::Uint: {
        if (!number_start) break;
        const std::string_view text = number();
        const auto n = detail::parse_uint(text, ops.bits);
        if (!n) return number_error(text, t);
        ops.set_uint(v, *n);
        return true;
      }
      case Kind::Float: {
        if (!number_start) break;
        const std::string_view text = number();
        const auto f = detail::parse_float(text, ops.bits == 32 ? 32 : 64);
        if (!f) return number_error(text, t);
        ops.set_float(v, *f);
        return true;
      }
      case Kind::String:
        if (c != '"') break;
        ops.text(v)->assign(detail::read_string(p_, scratch_));
        return true;
      case Kind::Bytes: {
        if (c != '"') break;
        auto bytes = strconv::decode_base64(detail::read_string(p_, scratch_));
        if (!bytes) return fail(std::move(bytes).error());
        ops.text(v)->assign(std::move(*bytes));
        return true;
      }
      default:  // Interface, Func: nothing JSON can hold
        break;
    }
    return mismatch(t, c);
  }

  void skip_space() {
    while (detail::is_space(static_cast<unsigned char>(*p_))) ++p_;
  }

  std::string_view number() {
    const char* start = p_;
    while (p_ != end_ && is_number_byte(*p_)) ++p_;
    return {start, static_cast<std::size_t>(p_ - start)};
  }

  // Skips one value without recursion.
  [[gnu::noinline]] void skip_value() {
    int depth = 0;
    do {
      skip_space();
      switch (*p_) {
        case '"':
          detail::skip_string(p_);
          break;
        case '{':
        case '[':
          ++depth;
          ++p_;
          break;
        case '}':
        case ']':
          --depth;
          ++p_;
          break;
        case ',':
        case ':':
          ++p_;
          break;
        default:  // a number or a literal
          while (p_ != end_ && ((*p_ >= 'a' && *p_ <= 'z') || is_number_byte(*p_))) ++p_;
      }
    } while (depth > 0);
  }

  // After an entry of an object or array: true when another entry follows.
  bool next_entry() {
    skip_space();
    return *p_++ == ',';
  }

  // The key of an object member and its colon.
  std::string_view key() {
    skip_space();
    std::string_view k = detail::read_string(p_, scratch_);
    skip_space();
    ++p_;  // ':'
    return k;
  }

  bool empty_container() {
    ++p_;
    skip_space();
    if (*p_ == '}' || *p_ == ']') {
      ++p_;
      return true;
    }
    return false;
  }

  // The member named by the next key, or null for a key the record does not know.
  [[gnu::noinline]] const detail::Member* member(const detail::RecordMembers& members) {
    return find_member(members, key());
  }

  [[gnu::noinline]] bool record(const Type& t, void* v) {
    if (empty_container()) return true;
    const detail::RecordMembers& members = detail::members_of(t);
    do {
      const detail::Member* m = member(members);
      if (m == nullptr) {
        skip_value();  // unknown members are ignored
      } else if (!value(m->type, detail::locate_for_store(*m, v))) {
        return false;
      }
    } while (next_entry());
    return true;
  }

  [[gnu::noinline]] bool list(const Type& t, void* v) {
    // The text's elements replace the list's contents.
    t.ops.make_list(v, 0, 0);
    if (empty_container()) return true;
    const Type& elem = t.elem();
    do {
      if (!value(&elem, t.ops.append(v))) return false;
    } while (next_entry());
    return true;
  }

  [[gnu::noinline]] bool map(const Type& t, void* v) {
    const Type& key_type = t.key();
    if (key_type.kind != Kind::String && key_type.kind != Kind::Int &&
        key_type.kind != Kind::Uint) {
      return mismatch(t, '{');
    }
    if (t.ops.is_null(v)) t.ops.make_map(v);
    if (empty_container()) return true;
    const Type& elem = t.elem();
    do {
      void* slot = entry(t, v);
      if (slot == nullptr || !value(&elem, slot)) return false;
    } while (next_entry());
    return true;
  }

  // The map entry named by the next key, starting from a zero value as a new one would; null
  // when the key does not fit the key type.
  [[gnu::noinline]] void* entry(const Type& t, void* v) {
    const Type& key_type = t.key();
    reflect::Local k(key_type);
    if (!read_key(key(), key_type, k.get())) return nullptr;
    void* slot = t.ops.slot(v, k.get());
    t.elem().zero(slot);
    return slot;
  }

  bool read_key(std::string_view text, const Type& key_type, void* key) {
    if (key_type.kind == Kind::String) {
      key_type.ops.text(key)->assign(text);
      return true;
    }
    const int bits = key_type.ops.bits;
    if (key_type.kind == Kind::Int) {
      auto n = strconv::parse_int(text);
      const std::int64_t limit = bits < 64 ? std::int64_t{1} << (bits - 1) : 0;
      if (!n || (bits < 64 && (*n < -limit || *n >= limit))) return number_error(text, key_type);
      key_type.ops.set_int(key, *n);
    } else {
      auto n = strconv::parse_uint(text);
      if (!n || (bits < 64 && *n >= (std::uint64_t{1} << bits)))
        return number_error(text, key_type);
      key_type.ops.set_uint(key, *n);
    }
    return true;
  }

  const char* p_;
  const char* end_;  // a top-level number may run up to it
  std::string scratch_;
  Error error_;
};

}  // namespace

VoidResult unmarshal(std::string_view data, const Type& type, void* value) {
  ZEFRA_TRY(detail::check_valid(data));
  Decoder decoder(data);
  if (!decoder.value(&type, value)) return decoder.take_error();
  return {};
}

Result<std::string> unquote(std::string_view json) {
  std::string text;
  ZEFRA_TRY(unmarshal(json, text));
  return text;
}

Result<std::int64_t> parse_int64_literal(std::string_view json, std::string_view type_display) {
  ZEFRA_TRY(detail::check_valid(json));
  std::size_t i = 0;
  while (detail::is_space(static_cast<unsigned char>(json[i]))) ++i;
  const char c = json[i];
  if (c != '-' && (c < '0' || c > '9')) return type_error(json_kind(c), std::string(type_display));
  std::size_t end = i;
  while (end < json.size() && is_number_byte(json[end])) ++end;
  const std::string_view text = json.substr(i, end - i);
  const auto n = detail::parse_int(text, 64);
  if (!n) return type_error("number " + std::string(text), std::string(type_display));
  return *n;
}

}  // namespace zefra::json
