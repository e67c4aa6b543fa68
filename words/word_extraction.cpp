#include "words/word_extraction.h"
