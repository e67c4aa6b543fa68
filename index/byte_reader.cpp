#include "index/byte_reader.h"
