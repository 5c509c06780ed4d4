#include "CachedQuery.h"
