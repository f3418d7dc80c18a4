// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// One stream per tune at the sound server, fed from memory, on the
// connection the cues share (server_connection.cpp). The stream is made at
// the first "play", so nothing here talks to the sound server before then.

#include "platform/sound/tune_output.h"
#include "platform/sound/pcm_source.h"
#include "platform/sound/pulse_helpers.h"
#include "platform/sound/resampler.h"
#include "platform/sound/server_connection.h"

#include <QCoreApplication>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace platform::sound {

namespace {

// The tune's stream, in the player's language: the menu's name for it.
const char* const kStreamName = QT_TRANSLATE_NOOP("Tune", "ＢＧＭ");
constexpr char kRole[] = "game";

// The sound server holds up to four seconds of the tune and asks for more
// once a second of it has been played: the thread that feeds it wakes about
// once a second, as seldom as the server's own player. "stop", "prev" and
// "play" act on what the server holds (cork, write over, uncork), so they
// are heard at once however much it holds.
constexpr pa_usec_t kServerBufferUs = 4'000'000;
constexpr pa_usec_t kRefillUs = 1'000'000;

// How far the tune steps back while the sound cues sound: 16 dB, which
// leaves it well under the cues' tone in the tone's own range and still
// heard behind it.
constexpr double kStepBackDb = -16.0;

// The loop timer restarts the tune at its end. Past the end the stream goes
// on with the tune's start for up to a second, and a tick that comes while
// that start is already heard leaves it playing: a tick late by up to a
// second costs the player nothing. One later still finds a second of the
// start, then silence until it comes and the tune starts over.
constexpr pa_usec_t kLateTickUs = 1'000'000;

// The tune played through the sound server (PulseAudio, or PipeWire's
// PulseAudio interface). Its commands come from the sound thread; the
// server is talked to from libpulse's own loop thread, which sleeps until
// the server asks for more or answers. Nothing here ever waits for the
// server: a server that is slow, frozen or gone costs no command any time.
// The connection is asked for at the first "play", and again at the next
// "play" after it failed; the stream is made once it is ready.
class TuneOutput final : public Output, ServerConnection::Client {
public:
    ~TuneOutput() override { close(); }

    void load(std::shared_ptr<const Pcm> pcm) override
    {
        close();
        if (!pcm)
            return;
        format_ = playbackFormat(*pcm);
        QByteArray samples = samplesAtRate(*pcm, int(format_.rate));
        if (!samples.isEmpty())
            source_ = std::make_unique<PcmSource>(std::move(samples), int(pa_frame_size(&format_)),
                                                  qint64(pa_usec_to_bytes(kLateTickUs, &format_)));
    }

    void play() override
    {
        if (!source_ || (!server_ && !(server_ = ServerConnection::shared())))
            return;
        Locked locked(server_->loop());
        server_->join(this);
        playing_ = true;
        wanted_ = true;
        if (broken_)
            dropStream();
        server_->connect();
        if (!stream_) {
            if (server_->ready())
                openStream();
            return;
        }
        if (streamReady()) {
            forget(pa_stream_cork(stream_, 0, nullptr, nullptr));
            fill(pa_stream_writable_size(stream_));
        }
    }

    void stop() override
    {
        if (!server_)
            return;
        Locked locked(server_->loop());
        playing_ = false;
        if (streamReady())
            forget(pa_stream_cork(stream_, 1, nullptr, nullptr));
    }

    void prev() override
    {
        if (!source_)
            return;
        if (!server_) {
            source_->rewind();
            return;
        }
        Locked locked(server_->loop());
        if (playing_ && streamReady() && source_->position() > source_->size()) {
            // The stream has gone on past the end: whether the server plays
            // the start again already is asked of it first (restartOrGoOn).
            if (pa_operation* op = pa_stream_update_timing_info(stream_, &TuneOutput::placeKnown, this)) {
                pa_operation_unref(op);
                return;
            }
        }
        restart();
    }

    void close() override
    {
        if (server_) {
            {
                Locked locked(server_->loop());
                server_->leave(this);
                dropStream();
            }
            server_.reset(); // the loop unlocked: the last holder stops it
        }
        source_.reset();
        playing_ = false;
        wanted_ = false;
        broken_ = false;
    }

    void stepBack(bool back) override
    {
        if (!server_) {
            steppedBack_ = back; // heard from the stream's start
            return;
        }
        Locked locked(server_->loop());
        steppedBack_ = back;
        followStepBack();
    }

private:
    // Under the loop's lock from here on.

    bool streamReady() const { return stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY; }

    // Whether the server plays the tune's start after its end at this
    // moment: what it plays lies that far behind what was written last.
    bool startIsHeardAgain() const
    {
        const qint64 pastTheEnd = source_->position() - source_->size();
        if (pastTheEnd <= 0 || !streamReady())
            return false;
        const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
        pa_usec_t heard = 0;
        if (!timing || timing->write_index_corrupt || pa_stream_get_time(stream_, &heard) < 0)
            return false;
        const int64_t behind = timing->write_index - int64_t(pa_usec_to_bytes(heard, &format_));
        return behind >= 0 && behind <= pastTheEnd;
    }

    // The server's answer to a "prev" past the end: a late tick leaves the
    // start that plays already; any other starts the tune over.
    static void placeKnown(pa_stream*, int success, void* self)
    {
        auto* out = static_cast<TuneOutput*>(self);
        if (!out->source_)
            return;
        if (success && out->playing_ && out->startIsHeardAgain())
            out->source_->carryOn();
        else
            out->restart();
    }

    void restart()
    {
        source_->rewind();
        if (streamReady()) {
            // What the server still holds is from the old place: the start
            // of the tune is written over it from the place being played
            // now on, as much as the server holds at most. It is heard at
            // once and without a gap; dropping the old part first would
            // leave the server nothing to play until the new one arrived.
            const pa_buffer_attr* attr = pa_stream_get_buffer_attr(stream_);
            fill(attr ? attr->tlength : pa_stream_writable_size(stream_), PA_SEEK_RELATIVE_ON_READ);
        }
    }

    void serverReady(pa_context*) override
    {
        // Made now, if a "play" has asked for it since the tune was
        // loaded: the tune comes back as soon as the server does.
        if (wanted_ && !stream_)
            openStream();
    }

    void serverLost() override { dropStream(); }

    void dropStream()
    {
        if (volumeQuery_) {
            pa_operation_cancel(volumeQuery_);
            pa_operation_unref(std::exchange(volumeQuery_, nullptr));
        }
        releaseStream(stream_);
        broken_ = false;
        before_.reset();
    }

    // The stream's volume at the server follows steppedBack_. It is asked
    // for first, and stepped from what it is: a volume the player has set
    // in the desktop's mixer stays as it was, only quieter for a while.
    void followStepBack()
    {
        if (volumeQuery_ || !streamReady() || steppedBack_ == before_.has_value())
            return;
        volumeQuery_ = pa_context_get_sink_input_info(server_->context(), pa_stream_get_index(stream_), &TuneOutput::volumeKnown, this);
    }

    static void volumeKnown(pa_context* context, const pa_sink_input_info* info, int eol, void* self)
    {
        auto* out = static_cast<TuneOutput*>(self);
        if (eol != 0) {
            if (out->volumeQuery_)
                pa_operation_unref(std::exchange(out->volumeQuery_, nullptr));
            if (eol > 0)
                out->followStepBack(); // a change that came meanwhile
            return;
        }
        if (!info || !out->streamReady() || info->index != pa_stream_get_index(out->stream_))
            return;
        const pa_volume_t step = pa_sw_volume_from_dB(kStepBackDb);
        pa_cvolume volume = info->volume;
        if (out->steppedBack_ && !out->before_) {
            out->before_ = info->volume;
            pa_sw_cvolume_multiply_scalar(&volume, &info->volume, step);
            out->stepped_ = volume;
        } else if (!out->steppedBack_ && out->before_) {
            // Back to what it was; changed in the mixer meanwhile, that
            // change kept.
            if (pa_cvolume_equal(&info->volume, &out->stepped_))
                volume = *out->before_;
            else
                pa_sw_cvolume_divide_scalar(&volume, &info->volume, step);
            out->before_.reset();
        } else {
            return;
        }
        forget(pa_context_set_sink_input_volume(context, info->index, &volume, nullptr, nullptr));
    }

    static void streamChanged(pa_stream* stream, void* self)
    {
        auto* out = static_cast<TuneOutput*>(self);
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            // A "stop" or "play" that came while the stream was being set
            // up holds from now on, and so does a step back.
            forget(pa_stream_cork(stream, out->playing_ ? 0 : 1, nullptr, nullptr));
            out->followStepBack();
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            out->broken_ = true; // dropped at the next "play"
            break;
        default:
            break;
        }
    }

    static void wantsData(pa_stream*, size_t bytes, void* self) { static_cast<TuneOutput*>(self)->fill(bytes); }

    void openStream()
    {
        pa_channel_map map;
        if (!pa_channel_map_init_auto(&map, format_.channels, PA_CHANNEL_MAP_WAVEEX))
            pa_channel_map_init_extend(&map, format_.channels, PA_CHANNEL_MAP_DEFAULT);
        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, kRole);
        stream_ = pa_stream_new_with_proplist(server_->context(), QCoreApplication::translate("Tune", kStreamName).toUtf8().constData(), &format_, &map, props);
        pa_proplist_free(props);
        if (!stream_) {
            broken_ = true;
            return;
        }
        pa_stream_set_state_callback(stream_, &TuneOutput::streamChanged, this);
        pa_stream_set_write_callback(stream_, &TuneOutput::wantsData, this);
        const pa_buffer_attr attr = playbackBuffer(format_, kServerBufferUs, kRefillUs);
        const auto flags = pa_stream_flags_t(playing_ ? 0 : PA_STREAM_START_CORKED);
        if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0)
            broken_ = true;
    }

    // Hands the server up to `bytes` of the tune from the read position:
    // after what it holds, or (PA_SEEK_RELATIVE_ON_READ) over what it holds
    // from the place it is playing.
    void fill(size_t bytes, pa_seek_mode_t seek = PA_SEEK_RELATIVE)
    {
        while (bytes > 0 && stream_) {
            void* buffer = nullptr;
            size_t room = bytes;
            if (pa_stream_begin_write(stream_, &buffer, &room) < 0 || !buffer || room == 0)
                return;
            const qint64 got = source_->read(static_cast<char*>(buffer), qint64(std::min(room, bytes)));
            if (got <= 0) {
                pa_stream_cancel_write(stream_);
                return; // the tune has run out: the server waits for a rewind
            }
            if (pa_stream_write(stream_, buffer, size_t(got), nullptr, 0, seek) < 0)
                return;
            seek = PA_SEEK_RELATIVE; // the rest follows on
            bytes -= std::min(bytes, size_t(got));
        }
    }

    pa_sample_spec format_{};
    std::unique_ptr<PcmSource> source_;
    std::shared_ptr<ServerConnection> server_; // from the first "play" on
    pa_stream* stream_ = nullptr;
    bool playing_ = false;
    bool wanted_ = false; // a "play" has come since the tune was loaded
    bool broken_ = false;
    // The step back: wanted, the volume it stepped from (while the stream
    // is stepped back at the server), the volume it set, and the question
    // to the server under way.
    bool steppedBack_ = false;
    std::optional<pa_cvolume> before_;
    pa_cvolume stepped_{};
    pa_operation* volumeQuery_ = nullptr;
};

} // namespace

std::unique_ptr<Output> makeTuneOutput()
{
    return std::make_unique<TuneOutput>();
}

} // namespace platform::sound
