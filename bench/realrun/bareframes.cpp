// SPDX-License-Identifier: GPL-3.0-or-later
#include "bareframes.h"

#include "xdamage.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <string>

using norvalis::kit::netWmNameAtom;

namespace {

// The two requests of the MIT-SHM extension (version 1.1) a frame needs, laid
// out as the protocol defines them; xcb fills in the opcodes and the length.
// The put is the one Qt's X11 backing store sends for a frame.
xcb_extension_t shmExtension = {"MIT-SHM", 0};
constexpr uint8_t ShmAttach = 1;
constexpr uint8_t ShmPutImage = 3;

struct AttachRequest {
    uint8_t major = 0, minor = 0;
    uint16_t length = 0;
    uint32_t segment, shmid;
    uint8_t readOnly = 1, pad[3] = {};
};
struct PutImageRequest {
    uint8_t major = 0, minor = 0;
    uint16_t length = 0;
    uint32_t drawable, gc;
    uint16_t totalWidth, totalHeight, srcX = 0, srcY, srcWidth, srcHeight;
    int16_t dstX = 0, dstY = 0;
    uint8_t depth, format = XCB_IMAGE_FORMAT_Z_PIXMAP, sendEvent = 0, pad = 0;
    uint32_t segment, offset = 0;
};

template<typename Request> void sendShm(xcb_connection_t *c, uint8_t opcode, Request &request)
{
    iovec parts[3]; // xcb may use the two before the request
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    xcb_protocol_request_t info{1, &shmExtension, opcode, 1};
    xcb_send_request(c, 0, parts + 2, &info);
}

} // namespace

int runBareFrames(int64_t first, int64_t interval, int count)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    const xcb_query_extension_reply_t *shm = xcb_get_extension_data(c, &shmExtension);
    if (!shm || !shm->present) {
        std::fprintf(stderr, "bench-realrun: the display has no MIT-SHM extension\n");
        return 1;
    }
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint16_t width = BareFrameSize.width, height = BareFrameSize.height;

    // Above the program's window, beside nothing: its frames are never covered.
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel, 1};
    xcb_create_window(c, screen->root_depth, window, screen->root, 0, 0, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                      values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, netWmNameAtom(c), XCB_ATOM_STRING, 8,
                        uint32_t(std::strlen(BareFramesTitle)), BareFramesTitle);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, window, 0, nullptr);

    // Two pictures side by side in one segment, shown in turn: as with the
    // program, the next frame is ready before it is due and is not drawn
    // over the one the server may still be reading.
    const size_t picture = size_t(width) * height * 4;
    const int id = shmget(IPC_PRIVATE, 2 * picture, IPC_CREAT | 0600);
    if (id < 0)
        return 1;
    auto *pixels = static_cast<uint32_t *>(shmat(id, nullptr, 0));
    shmctl(id, IPC_RMID, nullptr); // gone once both sides have let go
    if (pixels == reinterpret_cast<void *>(-1))
        return 1;
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        pixels[i] = 0xffc0c0ff;
        pixels[size_t(width) * height + i] = (i / width / 40 + i % width / 40) % 2 ? 0xff000000 : 0xffc0c0ff;
    }
    AttachRequest attach;
    attach.segment = xcb_generate_id(c);
    attach.shmid = uint32_t(id);
    sendShm(c, ShmAttach, attach);
    xcb_map_window(c, window);
    xcb_flush(c);

    PutImageRequest put;
    put.drawable = window;
    put.gc = gc;
    put.totalWidth = width;
    put.totalHeight = uint16_t(2 * height);
    put.srcWidth = width;
    put.srcHeight = height;
    put.depth = screen->root_depth;
    put.segment = attach.segment;
    const auto sleepUntil = [](int64_t when) {
        const timespec t{time_t(when / 1'000'000'000), long(when % 1'000'000'000)};
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);
    };
    for (int k = 0; k < count; ++k) {
        sleepUntil(first + k * interval);
        put.srcY = uint16_t(k % 2 ? 0 : height);
        sendShm(c, ShmPutImage, put);
        xcb_flush(c);
        while (xcb_generic_event_t *event = xcb_poll_for_event(c))
            free(event);
    }
    // The window stays a while, so that the last frame is seen before it goes.
    sleepUntil(first + count * interval);
    xcb_disconnect(c);
    shmdt(pixels);
    return 0;
}
