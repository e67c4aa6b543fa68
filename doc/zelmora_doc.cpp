#include "doc/zelmora_doc.h"
