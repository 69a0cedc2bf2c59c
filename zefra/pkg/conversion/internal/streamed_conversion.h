// SPDX-License-Identifier: Apache-2.0
// Conversions streamed through the reader and the writer (internal to the object scheme, not
// installed): a decoded object converted as it is read, and an object converted as it is
// written, so that a long list's elements are converted one at a time and never exist all at
// once in both versions. Errors are those of reading, then converting, then writing, each in its
// own order, exactly as the three steps taken one after the other give them.
#pragma once

#include <functional>
#include <string>

#include "zefra/base/error/error.h"
#include "zefra/base/reflect/any.h"
#include "zefra/base/yaml/reader.h"
#include "zefra/pkg/conversion/converter.h"

namespace zefra::conversion::detail {

// Fills `obj`, a pointer to a zero record, from `document`, calls `after_reading` (the document
// may be released then), and converts `obj` into `converted`, which it leaves obj's values
// moved into: what reading, then converting with flags 0 give.
VoidResult decode_converted(const Converter& converter, const yaml::Document& document,
                            const reflect::Any& obj, const reflect::Any& converted,
                            const Meta& meta, const std::function<VoidResult()>& after_reading);

// Converts `obj`, a pointer to a record that is dropped afterwards, into `converted`, moving its
// values: what Convert() with flags 0 gives.
VoidResult convert_dropped(const Converter& converter, const reflect::Any& obj,
                           const reflect::Any& converted, const Meta& meta);

// The compact JSON of `obj` converted into `converted` (a pointer to a zero record), with
// `set_envelope` called on the converted object before it is written: what converting with
// flags 0, then the envelope, then marshal() of the converted object give. The converted object
// is left partly written: a list written element by element stays absent in it.
Result<std::string> encode_converted(const Converter& converter, const reflect::Any& obj,
                                     const reflect::Any& converted, const Meta& meta,
                                     const std::function<VoidResult()>& set_envelope);

}  // namespace zefra::conversion::detail
