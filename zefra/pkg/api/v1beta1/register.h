// SPDX-License-Identifier: Apache-2.0
// The v1beta1 registrations in the shared scheme. Start-up calls Register() once; it makes sure
// the internal registrations ran first.
#pragma once

#include "zefra/pkg/runtime/codec.h"

namespace zefra::api::v1beta1 {

// Binds the v1beta1 codec, then registers the eight conversion functions and every v1beta1
// kind (the API_OBJECT entries of types.def) in api::Scheme(). Runs once; later calls do nothing.
void Register();

// The codec of the shared scheme for "v1beta1".
const runtime::Codec& Codec();

}  // namespace zefra::api::v1beta1
