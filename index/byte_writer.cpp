#include "index/byte_writer.h"
