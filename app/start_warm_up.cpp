/*
 * Lists the font families on a worker thread, joined on destruction.
 */
#include "app/start_warm_up.h"

#include <QFontDatabase>
#include <QStringList>

CStartWarmUp::CStartWarmUp()
{
    m_fonts = std::thread([] { QFontDatabase::families(); });
}

CStartWarmUp::~CStartWarmUp()
{
    m_fonts.join();
}
