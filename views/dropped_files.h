#pragma once
// Files dragged onto a window from a file manager: their paths as
// file-system bytes, in the order given. Only local files count.

#include <string>
#include <vector>

class QDropEvent;
class QMimeData;

std::vector<std::string> DroppedFiles(const QMimeData* pData);
// True when a drop of `pData` is to be taken (the profile lets files in and
// it names at least one local file).
bool TakesDroppedFiles(const QMimeData* pData);
// Takes a drag or drop of files as a copy, never as a move (the source must
// not delete what was only read here); false, and the event ignored, when
// it is not to be taken.
bool AcceptFileDrop(QDropEvent* pEvent);
