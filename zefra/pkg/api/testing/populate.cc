// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/api/testing/populate.h"

#include <string>

#include "zefra/base/reflect/any.h"
#include "zefra/pkg/util/time.h"
#include "zefra/pkg/util/util.h"

namespace zefra::api::testing {
namespace {

// Walks a value by its reflected type and writes test data into it, descending through lists,
// maps, pointers and records. One counter, raised on each visit, drives the choice and content of
// most values, so neighbouring fields differ and a swapped or lost member shows up in a
// comparison. Special types are matched before the switch on the general kind. Nothing is random:
// the same type and options give the same data.
class Populator {
 public:
  explicit Populator(const PopulateOptions& options) : options_(options) {}

  // There is no depth limit, so a type must not reach itself through a list, map, pointer or
  // record.
  void fill(const reflect::Type& type, void* value) {
    ++counter_;
    // The counter has already moved on, so skipped leaves still use up a number.
    if (!options_.leaves && is_leaf(type)) return;
    // Must come before the switch, where the Record case would fill the members one by one. Types
    // are compared by address.
    if (&type == &reflect::type_of<util::Time>()) {
      // Whole seconds: the text form carries no fraction. Alternate UTC and a fixed offset.
      time::Time t =
          time::date(2014, 10, 1, 12, 0, static_cast<int>(counter_ % 60), 0, time::Location::utc());
      // The offset is -19800 seconds, that is -05:30, so half hours are covered too.
      if (counter_ % 2 == 0) t = t.in(time::Location::fixed("", -5 * 3600 - 1800));
      *static_cast<util::Time*>(value) = util::Time(t);
      return;
    }
    if (&type == &reflect::type_of<time::Time>()) {
      // The return below applies even when plain times are off, which keeps the value zero and its
      // members unvisited.
      if (options_.plain_times) {
        *static_cast<time::Time*>(value) =
            time::date(2015, 2, 3, 4, 5, 6, static_cast<int>(counter_ * 1000),
                       time::Location::fixed("", 3600));
      }
      return;
    }
    if (&type == &reflect::type_of<util::IntOrString>()) {
      // A text that looks like a number checks that the two forms stay apart.
      *static_cast<util::IntOrString*>(value) =
          counter_ % 2 == 0 ? util::IntOrString::from_string(std::to_string(8000 + counter_))
                            : util::IntOrString::from_int(-static_cast<long long>(counter_));
      return;
    }
    const reflect::ValueOps& ops = type.ops;
    switch (type.kind) {
      case reflect::Kind::Bool:
        ops.set_bool(value, true);
        return;
      case reflect::Kind::Int:
        // Every third number is negative: 3 gives -3, while 4 stays 4.
        ops.set_int(value, counter_ % 3 == 0 ? -static_cast<std::int64_t>(counter_) : counter_);
        return;
      case reflect::Kind::Uint:
        // Even counts give the largest 64-bit value, which a reader going through a signed integer
        // or a double would not keep.
        ops.set_uint(value, counter_ % 2 == 0 ? 18446744073709551615u : counter_);
        return;
      case reflect::Kind::Float:
        ops.set_float(value, 0.5 + counter_);
        return;
      case reflect::Kind::String:
      case reflect::Kind::Bytes:
        *ops.text(value) = next_text();
        return;
      case reflect::Kind::List:
        // The first element is filled before the second is appended, so its pointer is no longer
        // needed if the list moves its storage.
        fill(type.elem(), ops.append(value));
        fill(type.elem(), ops.append(value));
        return;
      case reflect::Kind::Map:
        for (int i = 0; i < 2; ++i) {
          reflect::Any key = reflect::Any::make(type.key());
          // The key must be complete before slot() looks up its entry.
          fill_key(type.key(), key.get());
          fill(type.elem(), ops.slot(value, key.get()));
        }
        return;
      case reflect::Kind::Pointer:
        fill(type.elem(), ops.make_pointee(value));
        return;
      case reflect::Kind::Record:
        for (const reflect::Field& f : type.fields) {
          // Matched by the record's name, so it holds for the TypeMeta of any API version and at
          // every depth.
          if (options_.convertible && type.name == "TypeMeta" &&
              (f.name == "Kind" || f.name == "APIVersion")) {
            continue;
          }
          fill(f.type(), f.in(value));
        }
        return;
      case reflect::Kind::Interface:
      case reflect::Kind::Func:
        return;
    }
  }

 private:
  static bool is_leaf(const reflect::Type& type) {
    switch (type.kind) {
      case reflect::Kind::List:
      case reflect::Kind::Map:
      case reflect::Kind::Pointer:
        return false;
      case reflect::Kind::Record:
        // Records that write and read themselves (times, IntOrString) are values.
        return type.hooks.marshal_json != nullptr;
      default:
        return true;
    }
  }

  // Map keys are filled even in a skeleton, so that both entries exist.
  void fill_key(const reflect::Type& type, void* key) {
    // In a skeleton an ordinary fill would leave both text keys empty, and the second entry would
    // land on the first.
    PopulateOptions with_leaves = options_;
    with_leaves.leaves = true;
    Populator keys(with_leaves);
    keys.counter_ = counter_;
    keys.fill(type, key);
    // Taking the counter back keeps the keys apart: from 4, the first key uses 5, a leaf value 6
    // and the second key 7.
    counter_ = keys.counter_;
  }

  // Texts that a writer must quote, escape or fold, each made unique by the counter.
  std::string next_text() {
    const std::string n = std::to_string(counter_);
    // The conversion to v1beta1 parses ResourceVersion as an unsigned number, so a text such as
    // "plain-16" would fail there.
    if (options_.convertible) return n;
    switch (counter_ % 8) {
      case 0:
        return "plain-" + n;
      case 1:
        return n;  // reads back as a number unless quoted
      // 2 gives a bare "yes", which YAML 1.1 readers take for a boolean, and 10 gives "yes10".
      case 2:
        return "yes" + std::string(counter_ % 16 == 2 ? "" : n);
      case 3:
        return "a: b " + n;
      case 4:
        return "line\nbreak " + n;
      case 5:
        // Combines a two-byte UTF-8 letter, markup characters and embedded quotes.
        return "caf\xc3\xa9 <&> \"" + n + "\"";
      case 6:
        return "tab\there " + n;
      default:
        return "# not a comment " + n;
    }
  }

  PopulateOptions options_;
  std::int64_t counter_ = 0;
};

}  // namespace

// Each call starts a new counter, so two calls with equal arguments produce equal values.
void populate(const reflect::Type& type, void* value, const PopulateOptions& options) {
  Populator(options).fill(type, value);
}

}  // namespace zefra::api::testing
