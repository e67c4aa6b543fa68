#include "words/char_class.h"
