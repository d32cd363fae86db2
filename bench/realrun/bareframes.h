// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of a frame: a bare X client, a process of its own, that puts a
// picture into its window through shared memory, as the program's toolkit does
// with a frame, at absolute deadlines; watched as the program's window is, it
// shows what the display server and the watcher add to a frame on this
// machine, with no toolkit and no drawing.
#pragma once

#include <cstdint>

/// The bare client's window, at the top left of the screen, in the strip the
/// program's centred 1280 x 800 window leaves free on a screen 1200 high. Its
/// frame puts as many pixels as a two-digit number's: the program repaints
/// the boxes of the old and the new number, some 455 x 480 pixels.
struct BareFrameArea {
    uint16_t width, height;
};
inline constexpr BareFrameArea BareFrameSize{1280, 172};
inline constexpr char BareFramesTitle[] = "bench bare frames";

/// Puts one frame into the bare window at `first`, `first + interval`, ...
/// (`count` of them, monotonic clock, ns). Returns the process's exit code.
int runBareFrames(int64_t first, int64_t interval, int count);
