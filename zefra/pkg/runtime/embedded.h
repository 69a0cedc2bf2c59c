// SPDX-License-Identifier: Apache-2.0
// The two conversion functions every runtime scheme registers: an EmbeddedObject becomes a
// RawExtension holding the object's serialized form in the destination version, and back.
#pragma once

#include "zefra/pkg/conversion/converter.h"

namespace zefra::runtime {

class Scheme;

// Both are bound to `scheme`, which must outlive them.
conversion::ConversionFunc embeddedObjectToRawExtension(const Scheme& scheme);
conversion::ConversionFunc rawExtensionToEmbeddedObject(const Scheme& scheme);

}  // namespace zefra::runtime
