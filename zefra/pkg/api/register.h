// SPDX-License-Identifier: Apache-2.0
// The shared scheme of the API and its internal registrations. Start-up calls Register() once,
// before anything uses the scheme; afterwards the scheme is read-only.
#pragma once

#include "zefra/pkg/runtime/codec.h"
#include "zefra/pkg/runtime/scheme.h"

namespace zefra::api {

// Creates the shared scheme and the internal codec, then registers the internal conversion
// functions and every internal kind (the API_OBJECT entries of types.def). Runs once; later
// calls do nothing.
void Register();

// The shared scheme: the one every API version registers in.
runtime::Scheme& Scheme();

// The codec of the shared scheme for the internal version.
const runtime::Codec& Codec();

}  // namespace zefra::api
