// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// What the tune's output and the cues' both do with libpulse: hold its
// loop's lock, drop an operation's handle, and let go of a stream and of
// the connection to the sound server (their callbacks taken off first, so
// that none comes for an object that is going).

#include <pulse/pulseaudio.h>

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

inline void releaseContext(pa_context*& context)
{
    if (!context)
        return;
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
}

} // namespace platform::sound
