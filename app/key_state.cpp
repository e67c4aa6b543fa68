/*
 * Reads the keyboard's lock indicators through XKB when its header was there at build time and the
 * program runs on X11. The constructor fetches the display once; IsOn turns an indicator into an
 * atom and asks the server for its state. A failure on the way reads as off.
 */
#include "app/key_state.h"

#include <QGuiApplication>

#if __has_include(<X11/XKBlib.h>)
#include <X11/XKBlib.h>
#define ZELMORA_HAVE_XKB 1
#endif

namespace {

// The XKB names of the indicators; "Kana" only exists in keymaps that have it.
const char* IndicatorName(EKeyIndicator indicator)
{
    switch (indicator) {
    case EKeyIndicator::kana: return "Kana";
    case EKeyIndicator::caps: return "Caps Lock";
    case EKeyIndicator::num: return "Num Lock";
    case EKeyIndicator::scroll: return "Scroll Lock";
    }
    return "";
}

}  // namespace

CKeyState::CKeyState()
{
#ifdef ZELMORA_HAVE_XKB
    if (auto* pX11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        m_pDisplay = pX11->display();
#endif
}

bool CKeyState::IsOn(EKeyIndicator indicator) const
{
#ifdef ZELMORA_HAVE_XKB
    if (!m_pDisplay)
        return false;
    auto* pDisplay = static_cast<Display*>(m_pDisplay);
    Atom& name = m_atoms[static_cast<int>(indicator)];
    if (name == None)
        name = XInternAtom(pDisplay, IndicatorName(indicator), True);
    if (name == None)
        return false;
    Bool bOn = False;
    if (!XkbGetNamedIndicator(pDisplay, name, nullptr, &bOn, nullptr, nullptr))
        return false;
    return bOn == True;
#else
    (void)indicator;
    (void)IndicatorName;
    return false;
#endif
}
