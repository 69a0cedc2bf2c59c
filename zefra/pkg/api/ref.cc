// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/api/ref.h"

namespace zefra::api {

// Both constants are built during static initialization, in no fixed order relative to other
// units.
const Error ErrNilObject{"Can't reference a nil object"};

const std::regex versionFromSelfLink("/api/([^/]*)/");

}  // namespace zefra::api
