// SPDX-License-Identifier: Apache-2.0
// Codecs: a scheme's decoding with encoding bound to one version.
#pragma once

#include <memory>
#include <string>

#include "zefra/pkg/runtime/interfaces.h"
#include "zefra/pkg/runtime/scheme.h"

namespace zefra::runtime {

// A codec that encodes to `version` with `scheme`, which it holds by reference (kinds and
// functions registered later are visible through it) and which must outlive it. Decode and
// DecodeInto are the scheme's own.
std::shared_ptr<Codec> CodecFor(const Scheme& scheme, std::string version);

}  // namespace zefra::runtime
