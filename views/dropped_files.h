#pragma once
// Files dragged onto a window from a file manager: their paths as
// file-system bytes, in the order given. Only local files count.

#include <string>
#include <vector>

class QMimeData;

std::vector<std::string> DroppedFiles(const QMimeData* pData);
// True when a drop of `pData` is to be taken (the profile lets files in and
// it names at least one local file).
bool TakesDroppedFiles(const QMimeData* pData);
