// SPDX-License-Identifier: Apache-2.0
// The writer. Compact and indented text come from one encoder, instantiated twice, which lays out
// the text while writing it, so indented output costs no second pass.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "zefra/base/json/internal/members.h"
#include "zefra/base/json/internal/scalars.h"
#include "zefra/base/json/internal/syntax.h"
#include "zefra/base/json/internal/text.h"
#include "zefra/base/json/json.h"
#include "zefra/base/memory/internal/give_back.h"
#include "zefra/base/reflect/any.h"
#include "zefra/base/strconv/internal/base64.h"

namespace zefra::json {

namespace {

using detail::Shape;
using reflect::Kind;
using reflect::Type;

// Past this many nested references the encoder starts looking for a cycle.
constexpr int kCycleCheckDepth = 1000;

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

// The output, written through a cursor, so that the many small pieces of JSON text cost a bounds
// check each and nothing more. A short text is written straight into the string returned. A
// longer one goes on into blocks, each twice as large as the one before, so their room grows with
// what was written and never with a guess of what is to come. The text is then gathered into one
// string of exactly its size, each large block given back to the system piece by piece as it is
// copied, so that the text is held about once, never in both places, and only what is written is
// ever resident. (Huge pages are not asked for: on a busy machine the kernel's work to find them
// cost more than the page faults they save.)
class Buffer {
 public:
  Buffer() {
    text_.resize(kFirst);
    start(text_.data(), kFirst);
  }
  // Room for n more bytes at the cursor, n being at most a block's first size.
  [[gnu::always_inline]] char* room(std::size_t n) {
    if (static_cast<std::size_t>(end_ - at_) < n) [[unlikely]]
      next_block();
    return at_;
  }
  void advance_to(char* at) { at_ = at; }
  [[gnu::always_inline]] void put(char c) {
    room(1);
    *at_++ = c;
  }
  [[gnu::always_inline]] void put(std::string_view s) {
    const std::size_t n = s.size();
    if (n > kBlock) [[unlikely]]
      return put_long(s);
    char* at = room(n);
    if (n != 0) std::memcpy(at, s.data(), n);
    at_ = at + n;
  }
  void put_quoted(std::string_view s) {
    if (s.size() > kPiece) [[unlikely]]
      return put_quoted_long(s);
    advance_to(detail::write_quoted(room(detail::quoted_size_bound(s.size())), s));
  }
  void put_int(std::int64_t v) {
    char* at = room(24);
    advance_to(std::to_chars(at, at + 24, v).ptr);
  }
  std::string take() {
    if (blocks_.empty()) {
      text_.resize(static_cast<std::size_t>(at_ - base_));
      return std::move(text_);
    }
    blocks_.back().used = static_cast<std::size_t>(at_ - base_);
    std::size_t total = text_.size();
    for (const Block& b : blocks_) total += b.used;
    std::string whole;
    whole.reserve(total);
    whole.append(text_);
    std::string().swap(text_);
    for (Block& b : blocks_) {
      const char* data = b.data.get();
      const char* given = data;
      for (std::size_t at = 0; at < b.used;) {
        const std::size_t n = std::min(kGathered, b.used - at);
        whole.append(data + at, n);
        at += n;
        if (b.size >= kGivenBack) given = memory::detail::give_back(given, data + at);
      }
      b.data.reset();
    }
    blocks_.clear();
    return whole;
  }

 private:
  static constexpr std::size_t kFirst = 4096;
  static constexpr std::size_t kBlock = 64 * 1024;  // the first block's size
  // A text longer than this is escaped piece by piece, each piece's worst case fitting a block.
  static constexpr std::size_t kPiece = (kBlock - 2) / 6;
  // What is copied out of a block before the copied part is given back, and the least block
  // given back so: a smaller one is only freed once copied, so that one reused by the next
  // text is not touched again page by page.
  static constexpr std::size_t kGathered = std::size_t{1} << 20;
  static constexpr std::size_t kGivenBack = std::size_t{4} << 20;

  struct Block {
    std::unique_ptr<char[]> data;
    std::size_t size;
    std::size_t used = 0;
  };

  void start(char* base, std::size_t size) {
    base_ = at_ = base;
    end_ = base + size;
  }
  // Closes the block the cursor is in and starts one twice its size.
  [[gnu::noinline]] void next_block() {
    const auto written = static_cast<std::size_t>(at_ - base_);
    std::size_t size = kBlock;
    if (blocks_.empty()) {
      text_.resize(written);
    } else {
      blocks_.back().used = written;
      size = 2 * static_cast<std::size_t>(end_ - base_);
    }
    Block& b = blocks_.emplace_back(Block{std::make_unique_for_overwrite<char[]>(size), size, 0});
    start(b.data.get(), size);
  }
  // A piece longer than a block's first size, copied into the blocks as they come.
  [[gnu::noinline]] void put_long(std::string_view s) {
    while (!s.empty()) {
      if (at_ == end_) next_block();
      const std::size_t n = std::min(s.size(), static_cast<std::size_t>(end_ - at_));
      std::memcpy(at_, s.data(), n);
      at_ += n;
      s.remove_prefix(n);
    }
  }
  [[gnu::noinline]] void put_quoted_long(std::string_view s) {
    put('"');
    while (!s.empty()) {
      const std::size_t n = detail::escaped_piece(s, kPiece);
      advance_to(detail::write_escaped(room(detail::escaped_size_bound(n)), s.substr(0, n)));
      s.remove_prefix(n);
    }
    put('"');
  }

  std::string text_;           // the first bytes, written straight into it
  std::vector<Block> blocks_;  // the rest, in order; the cursor is in the last one
  char* base_;                 // where the cursor's block starts
  char* at_;
  char* end_;
};

// With `Release`, the value written is dropped afterwards: each record in a list is zeroed once
// written.
template <bool Indent, bool Release = false>
class Encoder {
 public:
  explicit Encoder(detail::Newlines* newlines) : newlines_(newlines) {}

  // Kept small, and the work of each kind kept out of line, because this recursion follows the
  // value's nesting and every level costs one frame of each.
  bool value(const Type& t, const void* v) {
    if (t.hooks.marshal_json != nullptr) return self_encoded(t, t, v);
    const reflect::ValueOps& ops = t.ops;
    switch (t.kind) {
      case Kind::Bool:
        out_.put(ops.get_bool(v) ? "true" : "false");
        return true;
      case Kind::Int:
        out_.put_int(ops.get_int(v));
        return true;
      case Kind::String:
        out_.put_quoted(*ops.text(const_cast<void*>(v)));
        return true;
      case Kind::Uint:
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
  std::string take_text() { return out_.take(); }

  // The pieces of a text that a Writer puts together.
  void open(char c) { out_.put(c); }
  void next_entry(bool& first) { open_entry(first); }
  void close_entry(bool first, char c) { close(first, c); }
  void put_key(std::string_view text) {
    out_.put_quoted(text);
    key_separator();
  }

 private:
  [[gnu::noinline, gnu::cold]] bool fail(std::string message) {
    error_ = make_error(std::move(message));
    return false;
  }
  [[gnu::noinline, gnu::cold]] bool unsupported(const Type& t) {
    return fail("json: unsupported type: " + t.display);
  }

  // Before each entry of an object or array: a comma after the first, and in the indented form
  // a new line one level deeper than the container.
  void open_entry(bool& first) {
    if constexpr (Indent) {
      out_.put(newlines_->line(first ? ++depth_ : depth_, !first));
    } else if (!first) {
      out_.put(',');
    }
    first = false;
  }
  void close(bool first, char c) {
    if constexpr (Indent) {
      if (!first) out_.put(newlines_->line(--depth_));
    }
    out_.put(c);
  }
  // The key as written: quoted, ":", and a space when indented.
  void key(const detail::Member& m) {
    out_.put(std::string_view(m.written.data(), m.written.size() - (Indent ? 0 : 1)));
  }
  void key_separator() { out_.put(Indent ? std::string_view(": ") : std::string_view(":")); }

  // A value that writes itself; `named` is the type its errors name (a reference to it, when
  // reached through one).
  [[gnu::noinline]] bool self_encoded(const Type& named, const Type& t, const void* v) {
    Result<std::string> text = t.hooks.marshal_json(v);
    VoidResult valid = text ? detail::check_valid(*text) : VoidResult(text.error());
    if (!valid) {
      return fail("json: error calling MarshalJSON for type " + named.display + ": " +
                  valid.error().message);
    }
    scratch_.clear();
    detail::append_compact(scratch_, *text);
    if constexpr (Indent) {
      laid_out_.clear();
      detail::append_laid_out(laid_out_, scratch_, *newlines_, depth_);
      out_.put(laid_out_);
    } else {
      out_.put(scratch_);
    }
    return true;
  }

  [[gnu::noinline]] bool other_scalar(const Type& t, const void* v) {
    std::string text;
    switch (t.kind) {
      case Kind::Uint:
        detail::append_uint(text, t.ops.get_uint(v));
        break;
      case Kind::Bytes:
        text.push_back('"');
        strconv::append_base64(text, *t.ops.text(const_cast<void*>(v)));
        text.push_back('"');
        break;
      default: {
        const double f = t.ops.get_float(v);
        if (!std::isfinite(f)) {
          return fail("json: unsupported value: " + detail::non_finite_text(f));
        }
        detail::append_float(text, f, t.ops.bits);
      }
    }
    out_.put(text);
    return true;
  }

  [[gnu::noinline]] bool pointer(const Type& t, const void* v) {
    const void* pointee = t.ops.deref(v);
    if (pointee == nullptr) {
      out_.put("null");
      return true;
    }
    const Type& elem = t.elem();
    if (elem.hooks.marshal_json != nullptr) return self_encoded(t, elem, pointee);
    if (++pointer_depth_ > kCycleCheckDepth && !enter(t, pointee)) return false;
    const bool ok = value(elem, pointee);
    if (pointer_depth_-- > kCycleCheckDepth) seen_.erase(pointee);
    return ok;
  }

  // Deep below references: a pointee met again on the way down is a cycle.
  [[gnu::noinline]] bool enter(const Type& t, const void* pointee) {
    if (seen_.insert(pointee).second) return true;
    return fail("json: unsupported value: encountered a cycle via " + t.display);
  }

  [[gnu::noinline]] bool record(const Type& t, const void* v) {
    out_.put('{');
    bool first = true;
    for (const detail::Member& m : detail::members_of(t).members) {
      const void* at = detail::locate(m, v);
      if (at == nullptr) continue;  // promoted through a null embedded reference
      // Common forms are read in place; see Shape.
      switch (m.shape) {
        case Shape::Text: {
          const auto& text = *static_cast<const std::string*>(at);
          if (m.omit_empty && text.empty()) continue;
          open_entry(first);
          key(m);
          out_.put_quoted(text);
          continue;
        }
        case Shape::Int64:
        case Shape::Int32: {
          std::int64_t n;
          if (m.shape == Shape::Int64) {
            std::memcpy(&n, at, 8);
          } else {
            std::int32_t n32;
            std::memcpy(&n32, at, 4);
            n = n32;
          }
          if (m.omit_empty && n == 0) continue;
          open_entry(first);
          key(m);
          out_.put_int(n);
          continue;
        }
        case Shape::Bool: {
          const bool b = *static_cast<const unsigned char*>(at) != 0;
          if (m.omit_empty && !b) continue;
          open_entry(first);
          key(m);
          out_.put(b ? "true" : "false");
          continue;
        }
        case Shape::Generic:
          break;
      }
      if (m.omit_empty && is_empty(*m.type, at)) continue;
      open_entry(first);
      key(m);
      if (!value(*m.type, at)) return false;
    }
    close(first, '}');
    return true;
  }

  [[gnu::noinline]] bool list(const Type& t, const void* v) {
    if (t.ops.is_null(v)) {
      out_.put("null");
      return true;
    }
    const std::size_t n = t.ops.size(v);
    out_.put('[');
    bool first = true;
    if (n > 0) {
      // Elements are stored contiguously.
      const Type& elem = t.elem();
      const char* at = static_cast<const char*>(t.ops.at(const_cast<void*>(v), 0));
      const bool release = Release && elem.kind == Kind::Record;
      for (std::size_t i = 0; i < n; ++i, at += elem.size) {
        open_entry(first);
        if (!value(elem, at)) return false;
        if (release) elem.zero(const_cast<char*>(at));
      }
    }
    close(first, ']');
    return true;
  }

  [[gnu::noinline]] bool map(const Type& t, const void* v) {
    const Type& key_type = t.key();
    if (!supported_key(key_type)) return unsupported(t);
    if (t.ops.is_null(v)) {
      out_.put("null");
      return true;
    }
    // Entries in the order of their key texts: the map's own order for text keys, sorted for
    // integer keys (written as decimal text).
    // Text keys are read where they are; integer keys' texts are kept in `numbers`, whose room
    // is taken at once so that the views of them stay valid.
    std::vector<std::pair<std::string_view, const void*>> entries;
    std::vector<std::string> numbers;
    const std::size_t size = t.ops.size(v);
    entries.reserve(size);
    if (key_type.kind != Kind::String) numbers.reserve(size);
    t.ops.for_each(v, [&](const void* k, const void* e) {
      if (key_type.kind == Kind::String) {
        entries.emplace_back(*key_type.ops.text(const_cast<void*>(k)), e);
        return;
      }
      std::string& text = numbers.emplace_back();
      if (key_type.kind == Kind::Int) {
        detail::append_int(text, key_type.ops.get_int(k));
      } else {
        detail::append_uint(text, key_type.ops.get_uint(k));
      }
      entries.emplace_back(text, e);
    });
    if (key_type.kind != Kind::String) {
      std::sort(entries.begin(), entries.end(),
                [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    const Type& elem = t.elem();
    out_.put('{');
    bool first = true;
    for (const auto& [text, e] : entries) {
      open_entry(first);
      out_.put_quoted(text);
      key_separator();
      if (!value(elem, e)) return false;
    }
    close(first, '}');
    return true;
  }

  Buffer out_;
  detail::Newlines* newlines_;
  int depth_ = 0;
  int pointer_depth_ = 0;
  std::unordered_set<const void*> seen_;
  std::string scratch_;
  std::string laid_out_;
  Error error_;
};

}  // namespace

Result<std::string> marshal(const Type& type, const void* value) {
  Encoder<false> encoder(nullptr);
  if (!encoder.value(type, value)) return encoder.take_error();
  return encoder.take_text();
}

template <Written W>
struct Writer<W>::Impl {
  Encoder<false, W == Written::Released> encoder{nullptr};
  std::vector<bool> first;  // per open object or array: no entry written yet
  bool after_key = false;   // the next value is a member's, after its key
  bool failed = false;
  Error error;  // the failure, given again to later writes

  // Before a value: the separator (or line) of a new entry, unless a key began the entry.
  void entry() {
    if (std::exchange(after_key, false) || first.empty()) return;
    bool f = first.back();
    encoder.next_entry(f);
    first.back() = f;
  }
  void open(char c) {
    entry();
    encoder.open(c);
    first.push_back(true);
  }
  void close(char c) {
    encoder.close_entry(first.back(), c);
    first.pop_back();
  }
};

template <Written W>
Writer<W>::Writer() : impl_(std::make_unique<Impl>()) {}
template <Written W>
Writer<W>::~Writer() = default;

template <Written W>
void Writer<W>::begin_object() {
  impl_->open('{');
}
template <Written W>
void Writer<W>::end_object() {
  impl_->close('}');
}
template <Written W>
void Writer<W>::begin_array() {
  impl_->open('[');
}
template <Written W>
void Writer<W>::end_array() {
  impl_->close(']');
}

template <Written W>
void Writer<W>::key(std::string_view key) {
  impl_->entry();
  impl_->encoder.put_key(key);
  impl_->after_key = true;
}

template <Written W>
VoidResult Writer<W>::value(const Type& type, Source value) {
  if (impl_->failed) return impl_->error;
  impl_->entry();
  if (impl_->encoder.value(type, value)) return {};
  impl_->failed = true;
  impl_->error = impl_->encoder.take_error();
  return impl_->error;
}

template <Written W>
std::vector<typename Writer<W>::Member> Writer<W>::members(const Type& type, const void* record) {
  std::vector<Member> out;
  for (const detail::Member& m : detail::members_of(type).members) {
    const void* at = detail::locate(m, record);
    if (at != nullptr) out.push_back({m.key, m.type, at, m.omit_empty});
  }
  return out;
}

template <Written W>
bool Writer<W>::omitted(const Member& member) {
  return member.omit_empty && is_empty(*member.type, member.value);
}

template <Written W>
std::string Writer<W>::take() {
  return impl_->encoder.take_text();
}

template class Writer<Written::Kept>;
template class Writer<Written::Released>;

Result<std::string> marshal_indent(const Type& type, const void* value, std::string_view prefix,
                                   std::string_view indent) {
  detail::Newlines newlines(prefix, indent);
  Encoder<true> encoder(&newlines);
  if (!encoder.value(type, value)) return encoder.take_error();
  return encoder.take_text();
}

Result<std::string> compact_value(std::string_view json) {
  ZEFRA_TRY(detail::check_valid(json));
  std::string out;
  detail::append_compact(out, json);
  return out;
}

}  // namespace zefra::json
