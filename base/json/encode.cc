// The writer. Compact and indented text come from one encoder, instantiated twice, which lays out
// the text while writing it, so indented output costs no second pass.
#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/json/json.h"
#include "base/json/members.h"
#include "base/json/scalars.h"
#include "base/json/syntax.h"

namespace zefra::json {

namespace {

using reflect::Kind;
using reflect::Type;

// Past this many nested references the encoder starts looking for a cycle.
constexpr int kCycleCheckDepth = 1000;

// Decides whether record() leaves out a member marked omit_empty. Negative zero equals 0 and is
// left out; NaN does not and still reaches value(). Records, interfaces and functions are never
// empty here, so the mark has no effect on them.
bool is_empty(const Type& t, const void* v) {
  const reflect::ValueOps& ops = t.ops;
  switch (t.kind) {
    case Kind::Bool:
      return !ops.get_bool(v);
    case Kind::Int:
      return ops.get_int(v) == 0;
    case Kind::Uint:
      return ops.get_uint(v) == 0;
    case Kind::Float:
      return ops.get_float(v) == 0;
    case Kind::String:
    case Kind::Bytes:
      return ops.text(const_cast<void*>(v))->empty();
    case Kind::List:
    case Kind::Map:
      return ops.size(v) == 0;
    case Kind::Pointer:
      return ops.deref(v) == nullptr;
    case Kind::Record:
    case Kind::Interface:
    case Kind::Func:
      return false;
  }
  return false;
}

bool supported_key(const Type& key) {
  return key.kind == Kind::String || key.kind == Kind::Int || key.kind == Kind::Uint;
}

template <bool Indent>
class Encoder {
 public:
  Encoder(std::string& out, detail::Newlines* newlines) : out_(out), newlines_(newlines) {}

  // Kept small, and the work of each kind kept out of line, because this recursion follows the
  // value's nesting and every level costs one frame of each.
  bool value(const Type& t, const void* v) {
    // The hook is tried before the kind, so a type that writes itself does so even when its kind
    // is plain text or a number.
    if (t.hooks.marshal_json != nullptr) return self_encoded(t, t, v);
    const reflect::ValueOps& ops = t.ops;
    switch (t.kind) {
      case Kind::Bool:
        out_.append(ops.get_bool(v) ? "true" : "false");
        return true;
      case Kind::Int:
        detail::append_int(out_, ops.get_int(v));
        return true;
      case Kind::Uint:
        detail::append_uint(out_, ops.get_uint(v));
        return true;
      case Kind::String:
        append_quoted(out_, *ops.text(const_cast<void*>(v)));
        return true;
      case Kind::Float:
      case Kind::Bytes:
        return other_scalar(t, v);
      case Kind::Pointer:
        return pointer(t, v);
      case Kind::Record:
        return record(t, v);
      case Kind::List:
        return list(t, v);
      case Kind::Map:
        return map(t, v);
      case Kind::Interface:
      case Kind::Func:
        break;
    }
    return unsupported(t);
  }

  Error take_error() { return std::move(error_); }

 private:
  [[gnu::noinline, gnu::cold]] bool fail(std::string message) {
    error_ = make_error(std::move(message));
    return false;
  }
  [[gnu::noinline, gnu::cold]] bool unsupported(const Type& t) {
    return fail("json: unsupported type: " + t.display);
  }

  // newlines_ is null in the compact encoder, so this use has to stay inside the `if constexpr`
  // branch.
  void newline() {
    if constexpr (Indent) newlines_->append(out_, depth_);
  }
  // Before the first entry of an object or array, and after the others.
  void open_entry(bool& first) {
    // Writing [1,2] indented goes: '[', depth 1, newline, 1, comma, newline, 2, then close()
    // returns to depth 0, starts a line and writes ']'. The depth rises once per container, not
    // per entry.
    if (first) {
      first = false;
      ++depth_;
    } else {
      out_.push_back(',');
    }
    newline();
  }
  void close(bool first, char c) {
    // An object or array that got no entry never raised depth_, so nothing is lowered and no line
    // is started, and the text stays {} or [].
    if (!first) {
      --depth_;
      newline();
    }
    out_.push_back(c);
  }
  void key_separator() {
    if constexpr (Indent) {
      out_.append(": ", 2);
    } else {
      out_.push_back(':');
    }
  }

  // A value that writes itself; `named` is the type its errors name (a reference to it, when
  // reached through one).
  [[gnu::noinline]] bool self_encoded(const Type& named, const Type& t, const void* v) {
    Result<std::string> text = t.hooks.marshal_json(v);
    Status valid = text ? detail::check_valid(*text) : Status(text.error());
    // The hook's text is checked before any of it reaches out_, so malformed output from a type
    // becomes an error that names the type.
    if (!valid) {
      return fail("json: error calling MarshalJSON for type " + named.display + ": " +
                  valid.error().message);
    }
    if constexpr (Indent) {
      // The text may carry whitespace of its own, so it is first compacted into scratch_ and then
      // laid out at the current depth. Clearing keeps out the text of an earlier value.
      scratch_.clear();
      detail::append_compact(scratch_, *text);
      detail::append_laid_out(out_, scratch_, *newlines_, depth_);
    } else {
      detail::append_compact(out_, *text);
    }
    return true;
  }

  [[gnu::noinline]] bool other_scalar(const Type& t, const void* v) {
    if (t.kind == Kind::Bytes) {
      out_.push_back('"');
      detail::append_base64(out_, *t.ops.text(const_cast<void*>(v)));
      out_.push_back('"');
      return true;
    }
    const double f = t.ops.get_float(v);
    if (!std::isfinite(f)) return fail("json: unsupported value: " + detail::non_finite_text(f));
    detail::append_float(out_, f, t.ops.bits);
    return true;
  }

  [[gnu::noinline]] bool pointer(const Type& t, const void* v) {
    const void* pointee = t.ops.deref(v);
    // A null reference is written before the pointee's hook is looked at, so that hook is never
    // called with null from here.
    if (pointee == nullptr) {
      out_.append("null");
      return true;
    }
    const Type& elem = t.elem();
    if (elem.hooks.marshal_json != nullptr) return self_encoded(t, elem, pointee);
    // With the limit at 1000, the 1001st nested reference is the first one recorded in seen_.
    // Shallower values pay for a counter alone, and a cycle of references still ends because it
    // keeps going deeper until an address repeats.
    if (++pointer_depth_ > kCycleCheckDepth && !enter(t, pointee)) return false;
    const bool ok = value(elem, pointee);
    // Tests the depth before lowering it, to match the test on the way in: the reference entered
    // at 1001 is erased, the one at 1000 was never inserted. Erasing lets two siblings share a
    // pointee without being taken for a cycle.
    if (pointer_depth_-- > kCycleCheckDepth) seen_.erase(pointee);
    return ok;
  }

  // Deep below references: a pointee met again on the way down is a cycle.
  [[gnu::noinline]] bool enter(const Type& t, const void* pointee) {
    if (seen_.insert(pointee).second) return true;
    return fail("json: unsupported value: encountered a cycle via " + t.display);
  }

  [[gnu::noinline]] bool record(const Type& t, const void* v) {
    out_.push_back('{');
    bool first = true;
    for (const detail::Member& m : detail::members_of(t).members) {
      const void* at = detail::locate(m, v);
      if (at == nullptr) continue;  // promoted through a null embedded reference
      // Members to be left out must be passed over before open_entry(), or a stray comma would
      // stay behind. A record with nothing to write ends as {}.
      if (m.omit_empty && is_empty(*m.type, at)) continue;
      open_entry(first);
      out_.append(m.quoted);
      key_separator();
      if (!value(*m.type, at)) return false;
    }
    close(first, '}');
    return true;
  }

  [[gnu::noinline]] bool list(const Type& t, const void* v) {
    // A null list and an empty one differ in the text: null for the first, [] for the second.
    if (t.ops.is_null(v)) {
      out_.append("null");
      return true;
    }
    const std::size_t n = t.ops.size(v);
    out_.push_back('[');
    bool first = true;
    // Element 0 is asked for only when it exists. From there the address moves by elem.size, so
    // with 24-byte elements the third is at offset 48.
    if (n > 0) {
      // Elements are stored contiguously.
      const Type& elem = t.elem();
      const char* at = static_cast<const char*>(t.ops.at(const_cast<void*>(v), 0));
      for (std::size_t i = 0; i < n; ++i, at += elem.size) {
        open_entry(first);
        if (!value(elem, at)) return false;
      }
    }
    close(first, ']');
    return true;
  }

  [[gnu::noinline]] bool map(const Type& t, const void* v) {
    const Type& key_type = t.key();
    // Checked before the null test, so a map type with unusable keys fails even when the map holds
    // nothing.
    if (!supported_key(key_type)) return unsupported(t);
    if (t.ops.is_null(v)) {
      out_.append("null");
      return true;
    }
    const Type& elem = t.elem();
    out_.push_back('{');
    bool first = true;
    bool ok = true;
    if (key_type.kind == Kind::String) {
      // Text keys: the map's own order is byte order already.
      t.ops.for_each(v, [&](const void* k, const void* e) {
        // The callback returns nothing and so cannot stop the walk; after a failure the remaining
        // entries are passed over without writing.
        if (!ok) return;
        open_entry(first);
        append_quoted(out_, *key_type.ops.text(const_cast<void*>(k)));
        key_separator();
        ok = value(elem, e);
      });
    } else {
      // Integer keys are written as decimal text and ordered as that text.
      std::vector<std::pair<std::string, const void*>> entries;
      t.ops.for_each(v, [&](const void* k, const void* e) {
        std::string text;
        if (key_type.kind == Kind::Int) {
          detail::append_int(text, key_type.ops.get_int(k));
        } else {
          detail::append_uint(text, key_type.ops.get_uint(k));
        }
        entries.emplace_back(std::move(text), e);
      });
      // Byte order puts "10" before "9" and "-1" before "1".
      std::sort(entries.begin(), entries.end(),
                [](const auto& a, const auto& b) { return a.first < b.first; });
      for (const auto& [text, e] : entries) {
        open_entry(first);
        append_quoted(out_, text);
        key_separator();
        if (!(ok = value(elem, e))) break;
      }
    }
    if (!ok) return false;
    close(first, '}');
    return true;
  }

  // Borrowed from the caller, as is newlines_, so both must outlive the encoder. After a failure
  // it holds unfinished text.
  std::string& out_;
  detail::Newlines* newlines_;
  int depth_ = 0;
  int pointer_depth_ = 0;
  std::unordered_set<const void*> seen_;
  std::string scratch_;
  Error error_;
};

}  // namespace

Result<std::string> marshal(const Type& type, const void* value) {
  std::string out;
  Encoder<false> encoder(out, nullptr);
  // The unfinished text in `out` is dropped here, so a caller gets either a whole document or an
  // error.
  if (!encoder.value(type, value)) return encoder.take_error();
  return out;
}

Result<std::string> marshal_indent(const Type& type, const void* value, std::string_view prefix,
                                   std::string_view indent) {
  std::string out;
  detail::Newlines newlines(prefix, indent);
  Encoder<true> encoder(out, &newlines);
  if (!encoder.value(type, value)) return encoder.take_error();
  return out;
}

Result<std::string> compact_value(std::string_view json) {
  ZEFRA_TRY(detail::check_valid(json));
  std::string out;
  detail::append_compact(out, json);
  return out;
}

}  // namespace zefra::json
