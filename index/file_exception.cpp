#include "index/file_exception.h"
