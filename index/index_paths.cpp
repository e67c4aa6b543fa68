#include "index/index_paths.h"
