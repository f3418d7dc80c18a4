// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The cue stream: a stream of its own at the sound server whose samples the
// cue voice makes as the server asks for them. It holds only a few
// milliseconds, so a change of pitch is heard almost at once; when there
// has been nothing to hear for a while it is paused, and the server stops
// asking.

#include "platform/sound/cue_output.h"
#include "platform/sound/cue_voice.h"
#include "platform/sound/pulse_helpers.h"

#include <QCoreApplication>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace platform::sound {

namespace {

constexpr char kApplicationName[] = "ホシワタリ";
constexpr char kIconName[] = HW_APP_ID;
// The stream's name in the desktop's mixer, in the player's language.
const char* const kStreamName = QT_TRANSLATE_NOOP("SoundCues", "音の手がかり");
// What a mixer shows as accessibility, beside the tune's "game".
constexpr char kRole[] = "a11y";

constexpr int kRate = 48000;
// The server holds 15 ms of the cues and asks for more every 5 ms: a new
// pitch is heard within about 15 ms of the call.
constexpr pa_usec_t kServerBufferUs = 15'000;
constexpr pa_usec_t kRefillUs = 5'000;
// After this long with nothing to hear, the stream is paused.
constexpr pa_usec_t kIdleUs = 500'000;
// A server that is missing or gone is asked again at most once a second.
constexpr auto kRetry = std::chrono::seconds(1);

// The server is talked to from libpulse's loop thread; the voice is changed
// and rendered under that loop's lock.
class CueOutput final : public CueDevice {
public:
    CueOutput()
    {
        format_.format = PA_SAMPLE_S16LE;
        format_.rate = kRate;
        format_.channels = 1;
        loop_ = pa_threaded_mainloop_new();
        if (loop_ && pa_threaded_mainloop_start(loop_) != 0) {
            pa_threaded_mainloop_free(loop_);
            loop_ = nullptr;
        }
        if (loop_) {
            Locked locked(loop_);
            connect();
        }
    }

    ~CueOutput() override
    {
        if (!loop_)
            return;
        {
            Locked locked(loop_);
            disconnect();
        }
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }

    void setTone(double hz) override
    {
        change([hz](CueVoice& v) { v.setTone(hz); });
    }
    void setWarning(double perSecond, double hz) override
    {
        change([perSecond, hz](CueVoice& v) { v.setWarning(perSecond, hz); });
    }
    void play(CueSound sound) override
    {
        change([sound](CueVoice& v) { v.play(sound); });
    }
    void setVolume(double level) override { change([level](CueVoice& v) { v.setVolume(level); }); }

private:
    template <typename F>
    void change(F f)
    {
        if (!loop_)
            return;
        Locked locked(loop_);
        f(voice_);
        if (broken_ && std::chrono::steady_clock::now() - brokenAt_ >= kRetry) {
            disconnect();
            connect();
        }
        wake();
    }

    // Under the loop's lock from here on.

    bool streamReady() const { return stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY; }

    // A paused stream starts again with what the voice makes now: the
    // silence it held before is dropped.
    void wake()
    {
        if (voice_.silent())
            return; // a call that leaves nothing to hear lets the pause come
        quietUs_ = 0;
        if (!paused_ || !streamReady())
            return;
        paused_ = false;
        forget(pa_stream_flush(stream_, nullptr, nullptr));
        forget(pa_stream_cork(stream_, 0, nullptr, nullptr));
    }

    void connect()
    {
        broken_ = false;
        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, kApplicationName);
        pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, kIconName);
        pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, kRole);
        context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), kApplicationName, props);
        pa_proplist_free(props);
        if (!context_) {
            fail();
            return;
        }
        pa_context_set_state_callback(context_, &CueOutput::contextChanged, this);
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            fail();
    }

    void disconnect()
    {
        releaseStream(stream_);
        releaseContext(context_);
        paused_ = false;
    }

    void fail()
    {
        broken_ = true;
        brokenAt_ = std::chrono::steady_clock::now();
    }

    static void contextChanged(pa_context* context, void* self)
    {
        auto* out = static_cast<CueOutput*>(self);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            out->openStream();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            out->fail(); // connected again at a later call
            break;
        default:
            break;
        }
    }

    static void streamChanged(pa_stream* stream, void* self)
    {
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            static_cast<CueOutput*>(self)->fail();
            break;
        default:
            break;
        }
    }

    static void wantsData(pa_stream*, size_t bytes, void* self) { static_cast<CueOutput*>(self)->fill(bytes); }

    void openStream()
    {
        pa_channel_map map;
        pa_channel_map_init_mono(&map);
        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, kRole);
        stream_ = pa_stream_new_with_proplist(context_, QCoreApplication::translate("SoundCues", kStreamName).toUtf8().constData(), &format_, &map, props);
        pa_proplist_free(props);
        if (!stream_) {
            fail();
            return;
        }
        pa_stream_set_state_callback(stream_, &CueOutput::streamChanged, this);
        pa_stream_set_write_callback(stream_, &CueOutput::wantsData, this);
        const pa_buffer_attr attr = playbackBuffer(format_, kServerBufferUs, kRefillUs);
        // The latency asked for is the whole way to the speaker: the server
        // sets its device to match rather than holding more in front of it.
        if (pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0)
            fail();
    }

    // Makes `bytes` of the cues; pauses the stream once there has been
    // nothing to hear for a while.
    void fill(size_t bytes)
    {
        while (bytes > 0 && stream_ && !paused_) {
            void* buffer = nullptr;
            size_t room = bytes;
            if (pa_stream_begin_write(stream_, &buffer, &room) < 0 || !buffer || room == 0)
                return;
            room = std::min(room, bytes);
            const int frames = int(room / sizeof(int16_t));
            voice_.render(static_cast<int16_t*>(buffer), frames);
            if (pa_stream_write(stream_, buffer, size_t(frames) * sizeof(int16_t), nullptr, 0, PA_SEEK_RELATIVE) < 0)
                return;
            bytes -= std::min(bytes, room);
            quietUs_ = voice_.silent() ? quietUs_ + pa_bytes_to_usec(room, &format_) : 0;
            if (quietUs_ >= kIdleUs) {
                paused_ = true;
                forget(pa_stream_cork(stream_, 1, nullptr, nullptr));
            }
        }
    }

    pa_sample_spec format_{};
    CueVoice voice_{kRate};
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    bool broken_ = false;
    std::chrono::steady_clock::time_point brokenAt_;
    bool paused_ = false;
    pa_usec_t quietUs_ = 0;
};

} // namespace

std::unique_ptr<CueDevice> makeCueOutput()
{
    return std::make_unique<CueOutput>();
}

} // namespace platform::sound
