#include "index/string_tree_index.h"
