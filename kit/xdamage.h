// SPDX-License-Identifier: GPL-3.0-or-later
// Watching what reaches an X display, for the benchmarks that time frames from
// outside the program: a connection to the display, with the few requests of
// the DAMAGE extension they need. A DAMAGE object on a window reports the
// first drawing into it; subtracting the damage re-arms it for the next.
// Only libxcb is needed: the requests are written out here.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace norvalis::kit {

// The few requests of the DAMAGE extension (version 1.1) needed here, laid out
// as the protocol defines them; xcb fills in the opcodes and the length.
inline xcb_extension_t damageExtension = {"DAMAGE", 0};
constexpr uint8_t DamageQueryVersion = 0;
constexpr uint8_t DamageCreate = 1;
constexpr uint8_t DamageSubtract = 3;
constexpr uint8_t DamageNotify = 0; // event, after the extension's first event
constexpr uint8_t ReportNonEmpty = 3;

struct QueryVersionRequest {
    uint8_t major = 0, minor = 0;
    uint16_t length = 0;
    uint32_t clientMajor = 1, clientMinor = 1;
};
struct CreateRequest {
    uint8_t major = 0, minor = 0;
    uint16_t length = 0;
    uint32_t damage, drawable;
    uint8_t level = ReportNonEmpty, pad[3] = {};
};
struct SubtractRequest {
    uint8_t major = 0, minor = 0;
    uint16_t length = 0;
    uint32_t damage, repair = 0, parts = 0;
};
struct NotifyEvent {
    uint8_t type, level;
    uint16_t sequence;
    uint32_t drawable, damage, timestamp;
    int16_t area[4], geometry[4];
};

template<typename Request> inline unsigned sendDamage(xcb_connection_t *c, uint8_t opcode, Request &request, bool reply)
{
    iovec parts[3]; // xcb may use the two before the request
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    xcb_protocol_request_t info{1, &damageExtension, opcode, uint8_t(reply ? 0 : 1)};
    return xcb_send_request(c, reply ? XCB_REQUEST_CHECKED : 0, parts + 2, &info);
}

/// Puts a DAMAGE object on `window`, which then reports its first drawing.
inline void watchDamage(xcb_connection_t *c, xcb_window_t window)
{
    CreateRequest create;
    create.damage = xcb_generate_id(c);
    create.drawable = window;
    sendDamage(c, DamageCreate, create, false);
}

/// Re-arms the DAMAGE object of a report for the next drawing.
inline void rearmDamage(xcb_connection_t *c, const NotifyEvent &report)
{
    SubtractRequest subtract;
    subtract.damage = report.damage;
    sendDamage(c, DamageSubtract, subtract, false);
}

/// The atom of _NET_WM_NAME, the property holding a window's title in UTF-8
/// (WM_NAME where it cannot be had).
inline xcb_atom_t netWmNameAtom(xcb_connection_t *c)
{
    const char name[] = "_NET_WM_NAME";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    const xcb_atom_t id = atom ? atom->atom : xcb_atom_t(XCB_ATOM_WM_NAME);
    free(atom);
    return id;
}

/// The window's title as its program set it: _NET_WM_NAME, in UTF-8.
inline std::string windowName(xcb_connection_t *c, xcb_window_t w)
{
    static const xcb_atom_t netWmName = netWmNameAtom(c);
    auto cookie = xcb_get_property(c, 0, w, netWmName, XCB_ATOM_ANY, 0, 256);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(c, cookie, nullptr);
    std::string name;
    if (reply) {
        name.assign(static_cast<const char *>(xcb_get_property_value(reply)),
                    static_cast<size_t>(xcb_get_property_value_length(reply)));
        free(reply);
    }
    return name;
}

struct DamageDisplay {
    xcb_connection_t *c = nullptr;
    xcb_window_t root = 0;
    uint8_t damageEvent = 0;
};

/// Connects to the display of $DISPLAY, checks for the DAMAGE extension and
/// asks for the creation and mapping of top-level windows.
inline std::optional<DamageDisplay> openDisplay()
{
    DamageDisplay d;
    d.c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(d.c))
        return std::nullopt;
    d.root = xcb_setup_roots_iterator(xcb_get_setup(d.c)).data->root;
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(d.c, &damageExtension);
    if (!ext || !ext->present)
        return std::nullopt;
    d.damageEvent = ext->first_event + DamageNotify;
    QueryVersionRequest query;
    const unsigned seq = sendDamage(d.c, DamageQueryVersion, query, true);
    xcb_generic_error_t *error = nullptr;
    void *reply = xcb_wait_for_reply(d.c, seq, &error);
    free(error);
    if (!reply)
        return std::nullopt;
    free(reply);
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(d.c, d.root, XCB_CW_EVENT_MASK, &events);
    xcb_flush(d.c);
    return d;
}

} // namespace norvalis::kit
