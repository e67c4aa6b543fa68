#pragma once
// The print preview's page count: the profile's PreviewPages, loaded at
// start and written at the end (0: the preview's own default).

int GetPreviewPages();
void SetPreviewPages(int nPages);
