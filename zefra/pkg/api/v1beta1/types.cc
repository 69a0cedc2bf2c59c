// The one place where the descriptions of the records are compiled.
#define ZEFRA_DEFINE_V1BETA1_DESCRIPTIONS
#include "zefra/pkg/api/v1beta1/types.h"
