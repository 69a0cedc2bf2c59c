// The one place where the descriptions of the records are compiled.
#define ZEFRA_DEFINE_API_DESCRIPTIONS
#include "zefra/pkg/api/types.h"
