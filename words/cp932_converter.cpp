#include "words/cp932_converter.h"
