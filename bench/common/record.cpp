// SPDX-License-Identifier: GPL-3.0-or-later
// bench-record: writes what a sound source records to standard output, as raw
// 16-bit mono frames at 22050 Hz with a 2 ms fragment, as
// `parec --raw --format=s16le --rate=22050 --channels=1 --latency-msec=2`
// does, except that it lets the source (and so the sink it monitors) suspend
// while idle, as the sink of a server with module-suspend-on-idle does when
// nothing plays. While the source is suspended nothing is recorded: the
// recording then has a gap in time, which the time base allows for.
// Usage: bench-record <source>; runs until killed.

#include <pulse/pulseaudio.h>

#include <cstdio>
#include <unistd.h>

namespace {

bool writeAll(const void *data, size_t size)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = write(STDOUT_FILENO, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

void onRead(pa_stream *stream, size_t, void *userdata)
{
    const void *data = nullptr;
    size_t size = 0;
    while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &size) == 0 && size > 0) {
        // A hole (no data, a size) is time the source did not record: skipped.
        if (data && !writeAll(data, size))
            pa_mainloop_quit(static_cast<pa_mainloop *>(userdata), 1);
        pa_stream_drop(stream);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench-record <source>\n");
        return 2;
    }
    pa_mainloop *loop = pa_mainloop_new();
    pa_context *context = pa_context_new(pa_mainloop_get_api(loop), "bench-record");
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        std::fprintf(stderr, "bench-record: %s\n", pa_strerror(pa_context_errno(context)));
        return 1;
    }
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY)
            break;
        if (!PA_CONTEXT_IS_GOOD(state) || pa_mainloop_iterate(loop, 1, nullptr) < 0) {
            std::fprintf(stderr, "bench-record: %s\n", pa_strerror(pa_context_errno(context)));
            return 1;
        }
    }
    const pa_sample_spec format{PA_SAMPLE_S16LE, 22050, 1};
    pa_stream *stream = pa_stream_new(context, "bench-record", &format, nullptr);
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(-1);
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(pa_usec_to_bytes(2000, &format));
    pa_stream_set_read_callback(stream, onRead, loop);
    if (pa_stream_connect_record(stream, argv[1], &attr,
                                 pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_INHIBIT_AUTO_SUSPEND))
        < 0) {
        std::fprintf(stderr, "bench-record: %s\n", pa_strerror(pa_context_errno(context)));
        return 1;
    }
    int result = 0;
    pa_mainloop_run(loop, &result);
    return result;
}
