// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// What the tune's output and the cues' both do with libpulse: hold its
// loop's lock, drop an operation's handle, ask for a playback buffer, and
// let go of a stream (its callbacks taken off first, so that none comes for
// an object that is going).

#include <pulse/pulseaudio.h>

#include <cstdint>

namespace platform::sound {

// Holds the lock of a threaded main loop for one scope.
class Locked {
public:
    explicit Locked(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~Locked() { pa_threaded_mainloop_unlock(loop_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

// An operation whose end nobody waits for.
inline void forget(pa_operation* op)
{
    if (op)
        pa_operation_unref(op);
}

// What a playback stream asks the server to hold: `heldUs` of sound in
// front of the device, more asked for each time `refillUs` of it has been
// played. Playback starts with the first frame handed over, so that a sound
// shorter than the buffer is heard too.
inline pa_buffer_attr playbackBuffer(const pa_sample_spec& format, pa_usec_t heldUs, pa_usec_t refillUs)
{
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(pa_usec_to_bytes(heldUs, &format));
    attr.minreq = uint32_t(pa_usec_to_bytes(refillUs, &format));
    attr.prebuf = uint32_t(pa_frame_size(&format));
    attr.fragsize = uint32_t(-1);
    return attr;
}

inline void releaseStream(pa_stream*& stream)
{
    if (!stream)
        return;
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    stream = nullptr;
}

} // namespace platform::sound
