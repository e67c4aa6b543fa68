/*
 * Holds one process-wide preview page count, stored without range check.
 */
#include "views/preview_pages.h"

namespace {
int g_nPreviewPages = 0;
}

int GetPreviewPages() { return g_nPreviewPages; }
void SetPreviewPages(int nPages) { g_nPreviewPages = nPages; }
