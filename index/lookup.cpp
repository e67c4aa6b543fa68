#include "index/lookup.h"
