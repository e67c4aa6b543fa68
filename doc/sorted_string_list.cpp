#include "doc/sorted_string_list.h"
