// Compiles the record declarations once, so a broken list fails here and not in a user.
#include "pkg/api/types.h"
