#include "engine/Filters.h"
