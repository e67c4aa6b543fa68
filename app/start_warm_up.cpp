#include "app/start_warm_up.h"

#include <QFontDatabase>
#include <QImageReader>

CStartWarmUp::CStartWarmUp()
{
    m_fonts = std::thread([] { QFontDatabase::families(); });
    m_imageFormats = std::thread([] { QImageReader::supportedImageFormats(); });
}

CStartWarmUp::~CStartWarmUp()
{
    m_fonts.join();
    m_imageFormats.join();
}
