// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/reflect/values.h"

#include <cstdio>

#include "zefra/base/reflect/describe.h"
#include "zefra/base/strconv/internal/strconv.h"

namespace zefra::reflect {

// Compares, prints and searches values known only by a description and an address. deep_equal and
// render switch on the kind, read the storage through type.ops and call themselves for pointees,
// elements, keys and fields; both treat a record that has no fields but a marshal_json hook as one
// opaque value. find_field turns a name into a path of field indices, and locate_field replays
// that path on a value of the same record type. tag_lookup works on tag text alone. Nothing is
// kept between calls.
bool deep_equal(const Type& type, const void* a, const void* b) {
  const ValueOps& ops = type.ops;
  switch (type.kind) {
    case Kind::Bool:
      return ops.get_bool(a) == ops.get_bool(b);
    case Kind::Int:
      return ops.get_int(a) == ops.get_int(b);
    case Kind::Uint:
      return ops.get_uint(a) == ops.get_uint(b);
    case Kind::Float:
      return ops.get_float(a) == ops.get_float(b);
    case Kind::String:
    case Kind::Bytes:
      return *ops.text(const_cast<void*>(a)) == *ops.text(const_cast<void*>(b));
    case Kind::Pointer: {
      const void* pa = ops.deref(a);
      const void* pb = ops.deref(b);
      // Two nulls are equal, and a null never equals a pointee. Past this line both pointees
      // exist, and a shared one is equal without being walked.
      if (pa == nullptr || pb == nullptr) return pa == pb;
      return pa == pb || deep_equal(type.elem(), pa, pb);
    }
    case Kind::List: {
      if (ops.is_null(a) || ops.is_null(b)) return ops.is_null(a) == ops.is_null(b);
      std::size_t n = ops.size(a);
      if (n != ops.size(b)) return false;
      for (std::size_t i = 0; i < n; ++i) {
        if (!deep_equal(type.elem(), ops.at(const_cast<void*>(a), i),
                        ops.at(const_cast<void*>(b), i)))
          return false;
      }
      return true;
    }
    case Kind::Map: {
      if (ops.is_null(a) || ops.is_null(b)) return ops.is_null(a) == ops.is_null(b);
      if (ops.size(a) != ops.size(b)) return false;
      // Entries are paired by position, which works because the sizes match and for_each visits
      // keys in ascending order. The addresses are used after for_each has returned, so it must
      // hand out addresses that outlive the callback.
      std::vector<std::pair<const void*, const void*>> left, right;
      ops.for_each(a, [&](const void* k, const void* v) { left.emplace_back(k, v); });
      ops.for_each(b, [&](const void* k, const void* v) { right.emplace_back(k, v); });
      for (std::size_t i = 0; i < left.size(); ++i) {
        if (!deep_equal(type.key(), left[i].first, right[i].first) ||
            !deep_equal(type.elem(), left[i].second, right[i].second))
          return false;
      }
      return true;
    }
    case Kind::Record:
      if (type.fields.empty() && type.hooks.marshal_json != nullptr) {
        // An opaque value (such as a point in time): compare its own encoding.
        auto ea = type.hooks.marshal_json(a);
        auto eb = type.hooks.marshal_json(b);
        // Two failed encodings count as equal; a failed one and a good one differ.
        return ea.ok() && eb.ok() ? *ea == *eb : ea.ok() == eb.ok();
      }
      for (const Field& f : type.fields) {
        if (!deep_equal(f.type(), f.in(a), f.in(b))) return false;
      }
      return true;
    case Kind::Interface:
    case Kind::Func:
      return a == b;
  }
  return false;
}

namespace {

// Appends the rendering of v to out. typed asks for the type name around a scalar or text: it is
// true at the top, behind a pointer and for record fields, and false for list elements and map
// entries, whose types the container's display text already shows. Records, lists and maps print
// their display text either way.
void render(std::string& out, const Type& type, const void* v, bool typed) {
  const ValueOps& ops = type.ops;
  // Named types of a package show their name around the value, as in Protocol("TCP").
  const bool wrap = typed && !type.package.empty();
  // Relies on the order of Kind, where Bool to Bytes come before all other kinds. Those cases
  // leave the switch by break and reach the closing parenthesis at the end; the others must
  // return, or a wrapped one would gain an unmatched parenthesis.
  if (wrap && type.kind <= Kind::Bytes) out += type.display + "(";
  switch (type.kind) {
    case Kind::Bool:
      out += ops.get_bool(v) ? "true" : "false";
      break;
    case Kind::Int:
      out += std::to_string(ops.get_int(v));
      break;
    case Kind::Uint:
      out += std::to_string(ops.get_uint(v));
      break;
    case Kind::Float: {
      char buf[40];
      // %g keeps six significant digits, so 1234567 prints as 1.23457e+06; the text is for
      // reading, not for restoring the value.
      std::snprintf(buf, sizeof buf, "%g", ops.get_float(v));
      out += buf;
      break;
    }
    case Kind::String:
    case Kind::Bytes:
      out += strconv::quote(*ops.text(const_cast<void*>(v)));
      break;
    case Kind::Pointer: {
      const void* p = ops.deref(v);
      if (p == nullptr) {
        out += "(" + type.display + ")(nil)";
        return;
      }
      out += "&";
      render(out, type.elem(), p, true);
      return;
    }
    case Kind::List: {
      out += type.display;
      if (ops.is_null(v)) {
        out += "(nil)";
        return;
      }
      out += "{";
      std::size_t n = ops.size(v);
      for (std::size_t i = 0; i < n; ++i) {
        if (i) out += ", ";
        render(out, type.elem(), ops.at(const_cast<void*>(v), i), false);
      }
      out += "}";
      return;
    }
    case Kind::Map: {
      out += type.display;
      if (ops.is_null(v)) {
        out += "(nil)";
        return;
      }
      out += "{";
      bool first = true;
      ops.for_each(v, [&](const void* k, const void* e) {
        if (!first) out += ", ";
        first = false;
        render(out, type.key(), k, false);
        out += ":";
        render(out, type.elem(), e, false);
      });
      out += "}";
      return;
    }
    case Kind::Record: {
      out += type.display;
      if (type.fields.empty() && type.hooks.marshal_json != nullptr) {
        auto text = type.hooks.marshal_json(v);
        out += '(';
        out += text.ok() ? std::string_view(*text) : std::string_view("?");
        out += ')';
        return;
      }
      out += "{";
      for (std::size_t i = 0; i < type.fields.size(); ++i) {
        const Field& f = type.fields[i];
        if (i) out += ", ";
        out += f.name;
        out += ":";
        render(out, f.type(), f.in(v), true);
      }
      out += "}";
      return;
    }
    case Kind::Interface:
    case Kind::Func:
      out += type.display + "(...)";
      return;
  }
  if (wrap) out += ")";
}

}  // namespace

std::string go_syntax(const Type& type, const void* value) {
  std::string out;
  render(out, type, value, true);
  return out;
}

// Takes one pair off the front of tag per round. For json:"id" yaml:"x" the name ends at i = 4,
// the cut leaves the opening quote in front, the closing quote is found at i = 3, and the text
// between is id. The first pair with the key wins; a malformed pair ends the search, so pairs
// behind it are not found.
std::optional<std::string> tag_lookup(std::string_view tag, std::string_view key) {
  while (!tag.empty()) {
    std::size_t i = 0;
    while (i < tag.size() && tag[i] == ' ') ++i;
    tag.remove_prefix(i);
    if (tag.empty()) break;
    i = 0;
    while (i < tag.size() && tag[i] > ' ' && tag[i] != ':' && tag[i] != '"' && tag[i] != 0x7f) ++i;
    if (i == 0 || i + 1 >= tag.size() || tag[i] != ':' || tag[i + 1] != '"') break;
    std::string_view name = tag.substr(0, i);
    tag.remove_prefix(i + 1);
    // The quoted value, with backslash escapes.
    i = 1;
    while (i < tag.size() && tag[i] != '"') {
      // Steps over the escaped byte too, so that \" does not end the value. A trailing backslash
      // can carry i past the end, which is why the check after the loop uses >=.
      if (tag[i] == '\\') ++i;
      ++i;
    }
    if (i >= tag.size()) break;
    std::string_view quoted = tag.substr(1, i - 1);
    tag.remove_prefix(i + 1);
    if (name == key) {
      std::string value;
      for (std::size_t j = 0; j < quoted.size(); ++j) {
        // Drops the backslash and keeps the byte after it, so \" becomes a plain quote.
        if (quoted[j] == '\\' && j + 1 < quoted.size()) ++j;
        value.push_back(quoted[j]);
      }
      return value;
    }
  }
  return std::nullopt;
}

std::optional<FieldPath> find_field(const Type& record, std::string_view name) {
  // Breadth-first over embedding depth, so the shallowest match wins.
  struct Candidate {
    const Type* type;
    std::vector<std::size_t> path;
  };
  std::vector<Candidate> level{{&record, {}}};
  // The depth limit ends the search when a record embeds itself through a pointer, since visited
  // types are not remembered.
  for (int depth = 0; !level.empty() && depth < 32; ++depth) {
    std::optional<FieldPath> found;
    int matches = 0;
    std::vector<Candidate> next;
    for (const Candidate& c : level) {
      for (std::size_t i = 0; i < c.type->fields.size(); ++i) {
        const Field& f = c.type->fields[i];
        if (f.name == name) {
          ++matches;
          // The path holds field indices only; a pointer crossed on the way leaves no entry. The
          // Field address points into the type's own fields, so it stays good as long as the
          // description does.
          found = FieldPath{&f, c.path};
          found->indices.push_back(i);
        }
        if (f.embedded) {
          const Type* t = &f.type();
          if (t->kind == Kind::Pointer) t = &t->elem();
          if (t->kind == Kind::Record) {
            Candidate n{t, c.path};
            n.path.push_back(i);
            next.push_back(std::move(n));
          }
        }
      }
    }
    // Decided only after the whole level is scanned, since a later candidate may hold the same
    // name. An ambiguous name ends the search here, even if a deeper level has a single match.
    if (matches == 1) return found;
    if (matches > 1) return std::nullopt;
    level = std::move(next);
  }
  return std::nullopt;
}

// The indices are used unchecked, so path must come from find_field on this same record type. The
// result is the address of the field itself: if the last field is a pointer, it is not followed.
void* locate_field(const Type& record, void* value, const FieldPath& path, bool allocate) {
  const Type* type = &record;
  void* at = value;
  for (std::size_t step = 0; step < path.indices.size(); ++step) {
    // Pointers are followed just before the next index is applied. With path {0, 2} and a pointer
    // as field 0, step 0 lands on the pointer, and step 1 moves to its pointee and takes field 2
    // there.
    if (type->kind == Kind::Pointer) {
      void* p = type->ops.deref(at);
      if (p == nullptr) {
        if (!allocate) return nullptr;
        p = type->ops.make_pointee(at);
      }
      at = p;
      type = &type->elem();
    }
    const Field& f = type->fields[path.indices[step]];
    at = f.in(at);
    type = &f.type();
  }
  return at;
}

}  // namespace zefra::reflect
