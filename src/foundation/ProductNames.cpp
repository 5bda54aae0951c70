#include "foundation/ProductNames.h"
