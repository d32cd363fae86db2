// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

#include <QString>

#include <optional>

namespace norvalis {

// Every function of PulseAudio's client library that the player calls, by its
// name without the "pa_" prefix. One list gives each entry of the table below
// both its type and the symbol it is looked up by, so they cannot disagree.
#define NORVALIS_PULSE_FUNCTIONS(F)                                                                                    \
    F(mainloop_new)                                                                                                    \
    F(mainloop_get_api)                                                                                                \
    F(mainloop_iterate)                                                                                                \
    F(mainloop_free)                                                                                                   \
    F(context_new)                                                                                                     \
    F(context_connect)                                                                                                 \
    F(context_get_state)                                                                                               \
    F(context_errno)                                                                                                   \
    F(context_disconnect)                                                                                              \
    F(context_unref)                                                                                                   \
    F(stream_new)                                                                                                      \
    F(stream_connect_playback)                                                                                         \
    F(stream_get_state)                                                                                                \
    F(stream_get_buffer_attr)                                                                                          \
    F(stream_get_device_name)                                                                                          \
    F(stream_writable_size)                                                                                            \
    F(stream_write)                                                                                                    \
    F(stream_set_underflow_callback)                                                                                   \
    F(stream_disconnect)                                                                                               \
    F(stream_unref)                                                                                                    \
    F(usec_to_bytes)                                                                                                   \
    F(strerror)

/// PulseAudio's client library, loaded at run time.
///
/// The program does not link the library: it and the libraries it pulls in
/// (codecs, systemd, ...) would be mapped and relocated at every start, while
/// sound is only needed once a run begins. The player loads it when it first
/// connects to a server and calls it through this table, whose entries have
/// the types of the library's own declarations.
struct PulseLibrary {
#define NORVALIS_PULSE_ENTRY(name) decltype(&::pa_##name) name = nullptr;
    NORVALIS_PULSE_FUNCTIONS(NORVALIS_PULSE_ENTRY)
#undef NORVALIS_PULSE_ENTRY

    /// Loads the library `name` of major version `version` (as QLibrary names
    /// them: "pulse", 0 for libpulse.so.0) and looks up every function. Gives
    /// nothing, and the reason in `error`, when the library or any function is
    /// missing. The library stays loaded for the rest of the process.
    static std::optional<PulseLibrary> load(const QString &name, int version, QString *error = nullptr);
};

} // namespace norvalis
