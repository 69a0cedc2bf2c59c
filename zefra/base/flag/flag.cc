// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/flag/flag.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "zefra/base/strconv/internal/strconv.h"

namespace zefra::flag {

// Keeps options in a map by name and fills their values from an argument list. Registration goes
// through insert, which takes over the value, while the typed add functions return a reference to
// the storage inside it, so what parse and set store later is seen through that reference. Options
// must be registered before parse runs, since an unknown name is an error there. The ParseResult
// it returns is turned into printable text by report.
Option& Set::insert(std::string name, std::unique_ptr<Value> value, std::string usage,
                    bool quoted) {
  if (options_.contains(name)) {
    // Only the program's own registrations can collide; carrying on would hide one of them.
    std::fprintf(stderr, "flag redefined: %s\n", name.c_str());
    std::abort();
  }
  Option option;
  option.name = name;
  option.usage = std::move(usage);
  // Taken now, while `value` is still owned here, so the listing keeps showing the default after
  // the option is set.
  option.default_text = value->string();
  option.quote_default = quoted;
  option.value = std::move(value);
  // Map nodes stay where they are as others are added, so the returned reference remains good.
  return options_.emplace(std::move(name), std::move(option)).first->second;
}

bool& Set::add_bool(std::string name, bool initial, std::string usage) {
  auto value = std::make_unique<BoolValue>(initial);
  // Taken before `value` is moved away; the move passes on the pointer, not the object, so the
  // reference still holds.
  bool& storage = value->get();
  insert(std::move(name), std::move(value), std::move(usage), false);
  return storage;
}

std::string& Set::add_string(std::string name, std::string initial, std::string usage) {
  auto value = std::make_unique<StringValue>(std::move(initial));
  std::string& storage = value->get();
  insert(std::move(name), std::move(value), std::move(usage), true);
  return storage;
}

std::int64_t& Set::add_int(std::string name, std::int64_t initial, std::string usage) {
  auto value = std::make_unique<IntValue>(initial);
  std::int64_t& storage = value->get();
  insert(std::move(name), std::move(value), std::move(usage), false);
  return storage;
}

time::Duration& Set::add_duration(std::string name, time::Duration initial, std::string usage) {
  auto value = std::make_unique<DurationValue>(initial);
  time::Duration& storage = value->get();
  insert(std::move(name), std::move(value), std::move(usage), false);
  return storage;
}

Value& Set::add(std::string name, std::unique_ptr<Value> value, std::string usage) {
  return *insert(std::move(name), std::move(value), std::move(usage), false).value;
}

const Option* Set::lookup(std::string_view name) const {
  const auto it = options_.find(name);
  return it == options_.end() ? nullptr : &it->second;
}

VoidResult Set::set(std::string_view name, std::string_view text) {
  const auto it = options_.find(name);
  if (it == options_.end()) return make_error("no such flag -" + std::string(name));
  return it->second.value->set(text);
}

namespace {

ParseResult failure(std::string message) {
  ParseResult result;
  result.kind = ParseResult::Kind::kError;
  result.error = std::move(message);
  return result;
}

}  // namespace

// Options are applied as they are met, so those before a failing argument keep their new values.
ParseResult Set::parse(std::span<const std::string> args) {
  std::size_t next = 0;
  while (next < args.size()) {
    const std::string_view arg = args[next];
    // "", "-" and anything not starting with "-" is the first reference.
    if (arg.size() < 2 || arg[0] != '-') break;
    std::size_t dashes = 1;
    if (arg[1] == '-') {
      dashes = 2;
      if (arg.size() == 2) {  // "--" ends the options and is dropped
        ++next;
        break;
      }
    }
    // From here `next` is the argument after the option: either its value or where the scan goes
    // on.
    ++next;
    std::string_view name = arg.substr(dashes);
    if (name.empty() || name[0] == '-' || name[0] == '=') {
      return failure("bad flag syntax: " + std::string(arg));
    }
    std::string_view value;
    bool has_value = false;
    // Splits at the first equals sign: --label=a=b gives label the value a=b. With -label= the
    // value is empty but present, so no further argument is taken.
    if (const auto eq = name.find('=', 1); eq != std::string_view::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      has_value = true;
    }
    const auto it = options_.find(name);
    if (it == options_.end()) {
      // Tested only after the lookup fails, so a program may register its own h or help.
      if (name == "help" || name == "h") return ParseResult{ParseResult::Kind::kHelp, {}, {}};
      return failure("flag provided but not defined: -" + std::string(name));
    }
    Value& target = *it->second.value;
    if (target.is_bool()) {
      if (!has_value) {
        static_cast<void>(target.set("true"));  // the bare name means true
        // A boolean does not take the next argument: in "-v false", v becomes true and "false" is
        // the first reference.
        continue;
      }
      if (auto status = target.set(value); !status) {
        return failure("invalid boolean value " + strconv::quote(value) + " for  -" +
                       std::string(name) + ": " + status.error().message);
      }
      continue;
    }
    if (!has_value) {
      if (next == args.size()) return failure("flag needs an argument: -" + std::string(name));
      // Taken as it stands, even with a leading dash: "-name --" sets name to "--" and does not
      // end the options.
      value = args[next++];
    }
    if (auto status = target.set(value); !status) {
      return failure("invalid value " + strconv::quote(value) + " for flag -" + std::string(name) +
                     ": " + status.error().message);
    }
  }
  ParseResult result;
  result.args.assign(args.begin() + static_cast<std::ptrdiff_t>(next), args.end());
  return result;
}

std::string Set::listing(std::string_view program) const {
  std::string out = "Usage of " + std::string(program) + ":\n";
  for (const auto& [name, option] : options_) {
    out += "  -" + name + "=";
    out += option.quote_default ? strconv::quote(option.default_text) : option.default_text;
    out += ": " + option.usage + "\n";
  }
  return out;
}

std::string Set::report(const ParseResult& result, std::string_view program) const {
  switch (result.kind) {
    case ParseResult::Kind::kOk:
      return {};
    case ParseResult::Kind::kHelp:
      return listing(program);
    case ParseResult::Kind::kError:
      return result.error + "\n" + listing(program);
  }
  return {};
}

Set& command_line() {
  // Built on the first call, so registrations made during static initialization find it ready
  // whatever their order.
  static Set set;
  return set;
}

}  // namespace zefra::flag
