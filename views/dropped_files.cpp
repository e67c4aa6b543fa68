/*
 * Filters drag-and-drop data down to local file paths and decides whether a window takes it, with
 * AcceptFileDrop answering the event by what the other two functions find.
 */
#include "views/dropped_files.h"

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include "profile/reading_options.h"

std::vector<std::string> DroppedFiles(const QMimeData* pData)
{
    std::vector<std::string> paths;
    if (!pData || !pData->hasUrls())
        return paths;
    for (const QUrl& url : pData->urls()) {
        if (url.isLocalFile())
            paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    }
    return paths;
}

bool TakesDroppedFiles(const QMimeData* pData)
{
    return IsReadingOptionOn(EReadingOption::openFiles) && !DroppedFiles(pData).empty();
}

bool AcceptFileDrop(QDropEvent* pEvent)
{
    if (!(pEvent->possibleActions() & Qt::CopyAction) || !TakesDroppedFiles(pEvent->mimeData())) {
        pEvent->ignore();
        return false;
    }
    pEvent->setDropAction(Qt::CopyAction);
    // Plain accept() keeps the copy action set above; acceptProposedAction() would put the
    // proposed action, perhaps a move, in its place.
    pEvent->accept();
    return true;
}
