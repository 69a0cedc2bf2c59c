// SPDX-License-Identifier: Apache-2.0
// How an untagged plain scalar reads back: null, boolean, integer, floating-point number or text.
// The writer asks this to decide when a text must be quoted so it survives a round trip; the
// reader uses it to give plain scalars their values.
#pragma once

#include <cstdint>
#include <string_view>

namespace zefra::yaml {

struct Resolved {
  enum Kind { Null, Bool, Int, Uint, Float, String };
  Kind kind = String;
  bool b = false;       // Bool
  std::int64_t i = 0;   // Int
  std::uint64_t u = 0;  // Uint: integers above the signed 64-bit range, written without a sign
  double f = 0;         // Float
};

// Resolves the text of a plain scalar:
//   null:   "", "~", "null", "Null", "NULL"
//   bool:   y/Y/yes/Yes/YES/true/True/TRUE/on/On/ON and n/N/no/No/NO/false/False/FALSE/off/Off/OFF
//   float:  .nan/.NaN/.NAN and [+-].inf/.Inf/.INF; "." followed by a decimal fraction;
//   number: text starting with a digit, "+" or "-" that, with every "_" removed, is an integer
//           (decimal, "0x" hexadecimal, leading-0 octal) within 64 bits, a decimal float, a sign
//           followed by inf/infinity in any case, or 0b/-0b binary digits of any length (beyond
//           64 bits a float). "0X" is no prefix: "0Xa" is text. A "+" with an unsigned-only
//           value is not an integer: "+0x8000000000000000" is text.
// Everything else is text.
Resolved resolve_plain(std::string_view text);

// A plain scalar of this text in a key's place is no key: it merges the mapping (or the
// mappings) of its value into the one that holds it. Anywhere else it is text.
inline constexpr std::string_view kMergeKey = "<<";

// Whether the text looks like a sexagesimal number such as 1:30 or -1:20:30.5, which older
// readers take as a number: ^[-+]?[0-9][0-9_]*(?::[0-5]?[0-9])+(?:\.[0-9_]*)?$
bool matches_base60(std::string_view text);

}  // namespace zefra::yaml
