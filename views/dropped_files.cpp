#include "views/dropped_files.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>

#include "app/reading_options.h"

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
