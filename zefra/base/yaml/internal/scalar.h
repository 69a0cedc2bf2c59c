// SPDX-License-Identifier: Apache-2.0
// The YAML reader's scalars: what a scalar node holds once its tag and text are resolved, how it
// is stored into a described value, and the reader's messages about a node that does not fit.
// Internal to the reader (not installed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "zefra/base/error/error.h"
#include "zefra/base/reflect/describe.h"
#include "zefra/base/reflect/dynamic.h"
#include "zefra/base/yaml/internal/reader_events.h"
#include "zefra/base/yaml/internal/resolve.h"

namespace zefra::yaml::detail {

// "yaml: line N: ", which starts every reader message.
std::string line_prefix(std::size_t line);

// A text from the document for a message, cut at 40 bytes (at a character boundary), then "...".
std::string shown_text(std::string_view text);

// A scalar node's value: its resolved kind and number, and its text (decoded for !!binary).
struct Scalar {
  Resolved r;
  std::string_view text;
  std::string decoded;
  bool binary = false;
};

// The null texts of a plain scalar: "", "~", "null", "Null", "NULL".
bool is_null_text(std::string_view text);

// A tag other than the non-specific "!".
bool has_explicit_tag(const Event& ev);

// The tag of a node as messages and hooks see it: the explicit one ("!!int", "!foo"), else the
// resolved one; `scalar` is null for collections and for scalars that could not be read.
std::string node_tag(const Event& ev, const Scalar* scalar);

// Resolves the scalar `ev`: plain scalars by their text (resolve.h), quoted and block ones as
// text, !!binary decoded, !!null/!!bool/!!int/!!float checked against their text. Errors:
//   "yaml: line N: !!binary value contains invalid base64 data"
//   "yaml: line N: cannot decode !!str `abc` as a !!int" (the text cut at 40 bytes, then "...")
VoidResult read_scalar(const Event& ev, Scalar& s);

// The integer a scalar holds exactly, as sign and magnitude: integers, and floats without a
// fraction within the 64-bit range. False for anything else.
bool integer_of(const Scalar& s, bool& negative, std::uint64_t& magnitude);

// Stores a non-null scalar into a value of a scalar kind (range-checked against its width), a
// text (as written), or a record that reads itself from text (hooks.unmarshal_text). False when
// the scalar does not fit the type; the value is then unchanged.
bool store_scalar(const reflect::Type& t, void* v, const Scalar& s);

// The scalar as a generic value, carrying its explicit tag.
reflect::Dynamic dynamic_of(const Event& ev, const Scalar& s);

// "yaml: line N: cannot unmarshal !!str `abc` into int64": the node `ev` (with its text when it
// is a scalar, `scalar` non-null) does not fit a value of type `into`.
Error cannot_unmarshal(const Event& ev, const Scalar* scalar, std::string_view into);

}  // namespace zefra::yaml::detail
