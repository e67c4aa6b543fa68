#pragma once
// The keyboard's lock states for the status bar: KANA, CAP, NUM, SCRL.
// On X11 read from the XKB indicators by name; elsewhere (or for an
// indicator the keymap lacks) always off.

enum class EKeyIndicator { kana, caps, num, scroll };

class CKeyState {
public:
    CKeyState();
    // Whether the lock is on now.
    bool IsOn(EKeyIndicator indicator) const;

private:
    void* m_pDisplay = nullptr;  // X11 Display*, or null
    // The indicators' atoms once found (an atom, once made, stays): asked
    // for every time would cost a round trip to the X server each.
    mutable unsigned long m_atoms[4] = {};
};
