// SPDX-License-Identifier: Apache-2.0
// Values for building object references from objects: the error for an absent object and the
// pattern that picks the API version out of a self link. Created once at start-up; read-only.
#pragma once

#include <regex>

#include "zefra/base/error/error.h"

namespace zefra::api {

// "Can't reference a nil object".
extern const Error ErrNilObject;

// "/api/([^/]*)/": the first capture group is the path segment after "/api/".
extern const std::regex versionFromSelfLink;

}  // namespace zefra::api
