// SPDX-License-Identifier: GPL-3.0-or-later
#include "xinput.h"

#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <cstdlib>

namespace norvalis::kit {

namespace {

// Looked up by this name through xcb_get_extension_data, which also caches the server's answer.
xcb_extension_t xtestExtension = {"XTEST", 0};
// The minor opcode of FakeInput within XTEST.
constexpr uint8_t FakeInput = 2;

/// XTEST's FakeInput, laid out as the protocol defines it; xcb fills in the
/// opcodes and the length.
struct FakeInputRequest {
    uint8_t major = 0, minor = 0;
    uint16_t length = 0;
    uint8_t type = 0, detail = 0;
    uint16_t pad0 = 0;
    uint32_t time = 0; ///< delay in ms before the event; none
    uint32_t root = 0;
    uint32_t pad1[2] = {};
    int16_t rootX = 0, rootY = 0;
    uint8_t pad2[7] = {};
    uint8_t deviceId = 0;
};
// The protocol's fixed request size is 36 bytes; any padding added by the compiler would shift the
// fields the server reads.
static_assert(sizeof(FakeInputRequest) == 36);

} // namespace

// Returns early with m_opcode 0 when the connection has failed or XTEST is absent. If only the
// keyboard mapping fails, m_opcode is set but m_keysymsPerKeycode stays 0, so pointer calls still
// work while key() finds nothing.
XInput::XInput(xcb_connection_t *connection)
    : m_c(connection)
{
    if (xcb_connection_has_error(m_c))
        return;
    const xcb_setup_t *setup = xcb_get_setup(m_c);
    m_root = xcb_setup_roots_iterator(setup).data->root;
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(m_c, &xtestExtension);
    if (!ext || !ext->present)
        return;
    m_opcode = ext->major_opcode;
    m_minKeycode = setup->min_keycode;
    // The keycode range is inclusive: a minimum of 8 and a maximum of 255 gives 248 keycodes.
    const auto count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    xcb_get_keyboard_mapping_reply_t *mapping =
        xcb_get_keyboard_mapping_reply(m_c, xcb_get_keyboard_mapping(m_c, m_minKeycode, count), nullptr);
    if (!mapping)
        return;
    m_keysymsPerKeycode = mapping->keysyms_per_keycode;
    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
    // The keysyms are copied out because the reply is freed on the next line.
    m_keysyms.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(mapping));
    std::free(mapping);
}

void XInput::fake(uint8_t type, uint8_t detail, int x, int y)
{
    if (!m_opcode)
        return;
    FakeInputRequest request;
    request.type = type;
    request.detail = detail;
    request.root = m_root;
    request.rootX = static_cast<int16_t>(x);
    request.rootY = static_cast<int16_t>(y);
    iovec parts[3]; // xcb may use the two before the request
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    // One vector, with isvoid set because FakeInput has no reply; flags 0 leave it unchecked, so
    // any error arrives as an event.
    xcb_protocol_request_t info{1, &xtestExtension, FakeInput, 1};
    xcb_send_request(m_c, 0, parts + 2, &info);
}

void XInput::movePointer(int x, int y)
{
    fake(XCB_MOTION_NOTIFY, 0, x, y);
    // fake() only queues the request, so every public call flushes for the input to take effect.
    xcb_flush(m_c);
}

void XInput::clickInPlace(uint8_t button)
{
    fake(XCB_BUTTON_PRESS, button);
    fake(XCB_BUTTON_RELEASE, button);
    xcb_flush(m_c);
}

void XInput::click(int x, int y, uint8_t button)
{
    // The motion is not flushed by itself: clickInPlace's flush sends motion, press and release
    // together, in that order.
    fake(XCB_MOTION_NOTIFY, 0, x, y);
    clickInPlace(button);
}

bool XInput::key(uint32_t keysym)
{
    for (size_t i = 0; m_keysymsPerKeycode && i < m_keysyms.size(); ++i) {
        if (m_keysyms[i] != keysym)
            continue;
        // The mapping holds m_keysymsPerKeycode entries per keycode, and the first matching entry
        // wins. For example, with 4 per keycode, a match at i = 42 with minimum 8 gives keycode 8
        // + 10 = 18.
        const auto keycode = static_cast<uint8_t>(m_minKeycode + i / m_keysymsPerKeycode);
        fake(XCB_KEY_PRESS, keycode);
        fake(XCB_KEY_RELEASE, keycode);
        xcb_flush(m_c);
        return true;
    }
    return false;
}

void XInput::sync()
{
    // GetInputFocus is a round trip: its reply comes only after the server has handled everything
    // sent before it. The reply itself is discarded.
    std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
}

} // namespace norvalis::kit
