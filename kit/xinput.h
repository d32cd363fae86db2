// SPDX-License-Identifier: GPL-3.0-or-later
// A user's input on an X display, sent through the XTEST extension as the
// server's own devices would send it: the pointer moved, buttons clicked,
// keys pressed. The extension's one request needed is written out here, as
// xdamage.h does for DAMAGE, so that it needs no more than libxcb.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

namespace norvalis::kit {

class XInput {
public:
    /// Input on the display of `connection`, which stays the caller's.
    explicit XInput(xcb_connection_t *connection);
    /// The display has the XTEST extension: the calls below do something.
    bool isAvailable() const { return m_opcode != 0; }

    /// Moves the pointer to a point of the screen.
    void movePointer(int x, int y);
    /// Presses and releases a button (1 left, 2 middle, 3 right) where the pointer is.
    void clickInPlace(uint8_t button = 1);
    /// Moves the pointer to a point, then clicks there.
    void click(int x, int y, uint8_t button = 1);
    /// Presses and releases the key that types `keysym` (an X keysym: XK_Return
    /// is 0xff0d, a digit its ASCII code); false when no key of the keyboard has it.
    bool key(uint32_t keysym);
    /// Hands what was sent to the server and waits until it has handled it.
    void sync();

private:
    void fake(uint8_t type, uint8_t detail, int x = 0, int y = 0);
    xcb_connection_t *m_c;
    xcb_window_t m_root = 0;
    uint8_t m_opcode = 0;
    uint8_t m_minKeycode = 0;
    uint8_t m_keysymsPerKeycode = 0;
    std::vector<uint32_t> m_keysyms; ///< the keyboard mapping, from m_minKeycode on
};

} // namespace norvalis::kit
