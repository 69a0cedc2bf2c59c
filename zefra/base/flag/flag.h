// SPDX-License-Identifier: Apache-2.0
// Command-line options: a set of named, typed options, the parsing of an argument list against
// it, the listing printed on misuse, and the one process-wide set that start-up code and the
// command register into. Parsing never ends the process; the caller decides what to print and
// with which status to exit.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zefra/base/error/error.h"
#include "zefra/base/flag/value.h"
#include "zefra/base/time/duration.h"

namespace zefra::flag {

struct Option {
  std::string name;
  std::string usage;
  std::string default_text;    // the value's text when it was registered
  bool quote_default = false;  // text options show their default in the quoted form
  std::unique_ptr<Value> value;
};

struct ParseResult {
  enum class Kind {
    kOk,    // `args` holds the arguments left after the options (the references)
    kHelp,  // -h/-help/--h/--help: print the listing to standard error and exit with status 2
    kError  // print `error` and a line feed, then the listing, to standard error; exit status 2
  };
  Kind kind = Kind::kOk;
  std::vector<std::string> args;
  std::string error;
};

class Set {
 public:
  Set() = default;
  Set(const Set&) = delete;
  Set& operator=(const Set&) = delete;

  // Each registration returns the option's storage, owned by the set and stable for its lifetime.
  // Registering a name twice is a fault of the program's own code and aborts it.
  bool& add_bool(std::string name, bool initial, std::string usage);
  std::string& add_string(std::string name, std::string initial, std::string usage);
  std::int64_t& add_int(std::string name, std::int64_t initial, std::string usage);
  time::Duration& add_duration(std::string name, time::Duration initial, std::string usage);
  Value& add(std::string name, std::unique_ptr<Value> value, std::string usage);

  // Sets an option as if it had been given on the command line. Errors: "no such flag -<name>",
  // or the value's own error text.
  VoidResult set(std::string_view name, std::string_view text);

  // The registered option, or null.
  const Option* lookup(std::string_view name) const;

  // Parses the arguments that follow the program name.
  ParseResult parse(std::span<const std::string> args);

  // "Usage of <program>:\n" and one line per option in byte order of the names.
  std::string listing(std::string_view program) const;

  // What goes to standard error for a help request or a parse error; empty when parsing succeeded.
  std::string report(const ParseResult& result, std::string_view program) const;

 private:
  Option& insert(std::string name, std::unique_ptr<Value> value, std::string usage, bool quoted);

  std::map<std::string, Option, std::less<>> options_;
};

// The process-wide set that every start-up registration and the command use.
Set& command_line();

}  // namespace zefra::flag
