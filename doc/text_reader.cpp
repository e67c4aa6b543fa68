#include "doc/text_reader.h"
