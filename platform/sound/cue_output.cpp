// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The cue stream: a stream of its own at the sound server, written well
// ahead, so that the game is woken only when what must sound changes. The
// pitch changes with the height only (a gravity tick, a beat); between two
// changes the tone is the same wave. On a change the part the server has
// not played yet is made again from a few milliseconds on: the voice is
// taken back to its state at that frame (it is kept at every few frames of
// what lies ahead), changed, and rendered on from there, so the wave goes
// on without a gap or a step. When there has been nothing to hear for a
// while the stream is paused, and the server stops asking.

#include "platform/sound/cue_output.h"
#include "platform/sound/cue_voice.h"
#include "platform/sound/pulse_helpers.h"
#include "platform/sound/server_connection.h"

#include <QCoreApplication>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace platform::sound {

namespace {

// The stream's name in the desktop's mixer, in the player's language.
const char* const kStreamName = QT_TRANSLATE_NOOP("SoundCues", "音の手がかり");
// What a mixer shows as accessibility, beside the tune's "game".
constexpr char kRole[] = "a11y";

constexpr int kRate = 48000;
constexpr int64_t frames(pa_usec_t us) { return int64_t(us) * kRate / 1'000'000; }
constexpr pa_usec_t usecs(int64_t frames) { return pa_usec_t(std::max<int64_t>(frames, 0)) * 1'000'000 / kRate; }

// The latency asked of the sink: what it holds in front of the device. What
// it holds is its own (a sink's monitor has heard it): a change is written
// past it.
constexpr pa_usec_t kSinkUs = 8'000;
// The stream is written this far past what the sink holds: a change comes
// with the next stretch of it, and only after this long without one is the
// game woken to write more.
constexpr pa_usec_t kRefillUs = 100'000;
// ... and this much more, for a loaded machine that wakes the game late.
// No more: all of it is made again at each change.
constexpr pa_usec_t kSpareUs = 50'000;
// The server itself asks for more only once a second.
constexpr pa_usec_t kRequestUs = 1'000'000;
// A change is written this far past what the sink holds: the time the new
// samples take to reach the server.
constexpr pa_usec_t kLeadUs = 4'000;
// The voice's state is kept at every block of what lies ahead.
constexpr int64_t kBlockFrames = kRate / 200; // 5 ms
// How long a join takes to pass from the samples written before to those
// made again.
constexpr int64_t kJoinFrames = kRate * 6 / 1000;
// How old the server's last report of its position may grow.
constexpr auto kAskAgain = std::chrono::seconds(1);
// A stream that starts, or goes on after a pause, is played at once (the
// server takes back what its sink holds to make room): a report from its
// first moments says more latency than it has. Only a report asked this
// long after is trusted with the sink's latency.
constexpr auto kSettle = std::chrono::milliseconds(50);
// After this long with nothing to hear, the stream is paused.
constexpr pa_usec_t kIdleUs = 500'000;
// A server that is missing or gone is asked again at most once a second.
constexpr auto kRetry = std::chrono::seconds(1);

// The server is talked to from libpulse's loop thread, on the connection
// the tune shares (server_connection.cpp); the voice is changed and
// rendered under that loop's lock.
class CueOutput final : public CueDevice, ServerConnection::Client {
public:
    CueOutput() : server_(ServerConnection::shared())
    {
        format_.format = PA_SAMPLE_S16LE;
        format_.rate = kRate;
        format_.channels = 1;
        if (!server_)
            return;
        Locked locked(server_->loop());
        remakeSoon_ = api()->defer_new(api(), &CueOutput::remakeNow, this);
        api()->defer_enable(remakeSoon_, 0);
        refillLater_ = api()->time_new(api(), nullptr, &CueOutput::refillNow, this);
        server_->join(this);
        connect();
    }

    ~CueOutput() override
    {
        if (!server_)
            return;
        {
            Locked locked(server_->loop());
            server_->leave(this);
            dropStream();
            api()->defer_free(remakeSoon_);
            api()->time_free(refillLater_);
        }
        server_.reset(); // the loop unlocked: the last holder stops it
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
    using Change = std::function<void(CueVoice&)>;

    // The voice as it was at a frame of the stream.
    struct Checkpoint {
        int64_t frame;
        CueVoice voice;
    };

    // Where the server stands, from its last timing report.
    struct Position {
        int64_t played; // the frame the device plays now
        int64_t read;   // the first frame the sink has not taken yet
    };

    void change(Change f)
    {
        if (!server_)
            return;
        Locked locked(server_->loop());
        if (broken_ && std::chrono::steady_clock::now() - brokenAt_ >= kRetry) {
            dropStream();
            connect();
        }
        if (!streamReady() || (paused_ && leavesSilence(f))) {
            f(voice_); // nothing is queued: heard from the first frame written
            return;
        }
        pending_.push_back(std::move(f));
        if (paused_) {
            // Made again once the server says where it plays on.
            paused_ = false;
            forget(pa_stream_cork(stream_, 0, nullptr, nullptr));
            startedAt_ = std::chrono::steady_clock::now();
            askWhere();
        } else if (!askedWhere_) {
            // On the loop's thread, with the calls that come meanwhile.
            api()->defer_enable(remakeSoon_, 1);
        }
    }

    // A call that leaves nothing to hear lets a paused stream sleep on.
    bool leavesSilence(const Change& f) const
    {
        CueVoice after = voice_;
        for (const Change& g : pending_)
            g(after);
        f(after);
        return after.silent();
    }

    void askWhere()
    {
        if (askedWhere_)
            return;
        askedWhere_ = true;
        askedAt_ = std::chrono::steady_clock::now();
        askedSettled_ = askedAt_ - startedAt_ >= kSettle;
        forget(pa_stream_update_timing_info(stream_, &CueOutput::whereNow, this));
    }

    // Under the loop's lock from here on.

    pa_mainloop_api* api() const { return server_->api(); }

    static void remakeNow(pa_mainloop_api* api, pa_defer_event* e, void* self)
    {
        api->defer_enable(e, 0);
        static_cast<CueOutput*>(self)->remake();
    }

    static void refillNow(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self)
    {
        static_cast<CueOutput*>(self)->fill();
    }

    bool streamReady() const { return stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY; }

    // The stream on the connection: made now when the server is ready, else
    // once it answers (serverReady).
    void connect()
    {
        broken_ = false;
        server_->connect();
        if (!broken_ && !stream_ && server_->ready())
            openStream();
    }

    void serverReady(pa_context*) override
    {
        if (!stream_)
            openStream();
    }

    void serverLost() override
    {
        dropStream();
        fail(); // connected again at a later call
    }

    void dropStream()
    {
        api()->time_restart(refillLater_, nullptr);
        releaseStream(stream_);
        paused_ = false;
        askedWhere_ = false;
        // What was queued at the server is gone with it.
        for (Change& f : pending_)
            f(voice_);
        pending_.clear();
        checkpoints_.clear();
        written_ = 0;
        changedAt_ = 0;
        sent_ = 0;
        known_ = false;
        settled_ = false;
    }

    void fail()
    {
        broken_ = true;
        brokenAt_ = std::chrono::steady_clock::now();
    }

    static void streamChanged(pa_stream* stream, void* self)
    {
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY: {
            auto* out = static_cast<CueOutput*>(self);
            out->startedAt_ = std::chrono::steady_clock::now();
            out->askWhere();
            break;
        }
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            static_cast<CueOutput*>(self)->fail();
            break;
        default:
            break;
        }
    }

    static void wantsData(pa_stream*, size_t, void* self) { static_cast<CueOutput*>(self)->fill(); }

    void openStream()
    {
        pa_channel_map map;
        pa_channel_map_init_mono(&map);
        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, kRole);
        stream_ = pa_stream_new_with_proplist(server_->context(), QCoreApplication::translate("SoundCues", kStreamName).toUtf8().constData(), &format_, &map, props);
        pa_proplist_free(props);
        if (!stream_) {
            fail();
            return;
        }
        pa_stream_set_state_callback(stream_, &CueOutput::streamChanged, this);
        pa_stream_set_write_callback(stream_, &CueOutput::wantsData, this);
        // The server holds two of its requests beside what the sink does: it
        // asks the sink for the rest of that as its latency.
        const pa_buffer_attr attr = playbackBuffer(format_, kSinkUs + 2 * kRequestUs, kRequestUs);
        if (pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0)
            fail();
    }

    // Where the server plays and reads now, from its last report and the
    // time since: ahead of the truth rather than behind it, when it has
    // run dry meanwhile, so that a change never lands on what has played.
    Position where() const
    {
        const pa_timing_info* t = pa_stream_get_timing_info(stream_);
        if (!t || !known_)
            return {written_, written_};
        const int64_t age = paused_ ? 0 : frames(pa_timeval_age(&t->timestamp));
        const int64_t read = t->read_index / int64_t(sizeof(int16_t));
        const int64_t sink = settled_ && t->playing ? frames(t->sink_usec) : 0;
        return {read - sink + age, read + age};
    }

    // What the sink holds in front of the device, at most.
    int64_t sinkFrames() const
    {
        const pa_timing_info* t = pa_stream_get_timing_info(stream_);
        if (!t || !known_)
            return frames(kSinkUs);
        return frames(std::max({t->configured_sink_usec, t->sink_usec, kSinkUs}));
    }

    // How far ahead of the frame played the stream is kept written.
    int64_t aheadFrames() const { return sinkFrames() + frames(kRefillUs + kSpareUs); }

    static void whereNow(pa_stream*, int success, void* self)
    {
        auto* out = static_cast<CueOutput*>(self);
        out->askedWhere_ = false;
        if (success) {
            out->known_ = true;
            out->settled_ = out->askedSettled_;
        }
        out->remake();
    }

    // Makes the changes heard: from a few milliseconds past what the sink
    // holds on, what is queued is made again with them, and written on to
    // the full length kept ahead.
    void remake()
    {
        if (!streamReady() || pending_.empty())
            return;
        const Position now = where();
        // Never before the last change: what lies before it was made without
        // it, and going back there would lose it (a report that puts the
        // server behind where the last one did, two changes in one block).
        const int64_t from = std::max(now.played + sinkFrames() + frames(kLeadUs), changedAt_);
        // Back to the voice at the last checkpoint before that frame.
        while (checkpoints_.size() > 1 && checkpoints_[1].frame <= from)
            checkpoints_.pop_front();
        if (from >= written_ || checkpoints_.empty() || checkpoints_.front().frame > from) {
            // Nothing queued that late (or the stream has just begun): the
            // changes go on from the end of what is written.
            if (known_ && written_ < now.read) {
                written_ = now.read; // it ran dry: go on where the server reads
                checkpoints_.clear();
            }
            applyPending();
            fill();
            return;
        }
        const int64_t end = std::max(written_, now.played + aheadFrames());
        voice_ = checkpoints_.front().voice;
        written_ = checkpoints_.front().frame;
        checkpoints_.clear();
        // Up to the frame of the change, the same samples as before.
        scratch_.resize(size_t(from - written_));
        renderAhead(scratch_.data(), from - written_);
        CueVoice without = voice_; // as it would have gone on
        applyPending();
        scratch_.resize(size_t(end - from));
        renderAhead(scratch_.data(), end - from);
        passOver(without, scratch_.data(), std::min<int64_t>(end - from, kJoinFrames));
        if (!write(from))
            fail();
        noteQuiet();
        refillWhenLow(now.played);
    }

    // Wakes the loop to write more once what lies ahead of the frame
    // played is down to what the sink holds and the spare.
    void refillWhenLow(int64_t played)
    {
        const int64_t low = played + sinkFrames() + frames(kSpareUs);
        pa_context_rttime_restart(server_->context(), refillLater_, pa_rtclock_now() + usecs(written_ - low));
    }

    // The first samples made again pass from what was written before to
    // what is made now: should the server have read on past the join by
    // the time they reach it (a busy machine), it meets no step there.
    static void passOver(CueVoice& before, int16_t* out, int64_t count)
    {
        std::vector<int16_t> old(size_t(std::max<int64_t>(count, 0)));
        before.render(old.data(), int(count));
        for (int64_t i = 0; i < count; ++i) {
            const double w = 0.5 - 0.5 * std::cos(M_PI * (double(i) + 0.5) / double(count));
            out[i] = int16_t(std::lround((1 - w) * old[size_t(i)] + w * out[i]));
        }
    }

    // The changes waiting, made from the frame written next on: the voice
    // kept there as it is with them, for any later change to go back to.
    void applyPending()
    {
        for (Change& f : pending_)
            f(voice_);
        pending_.clear();
        changedAt_ = written_;
        checkpoints_.push_back({written_, voice_});
    }

    // Hands the samples made to the server, to stand from `frame` on. The
    // seek is told relative to the end of what the server holds: libpulse
    // and the server then count only what lies past that end as new.
    bool write(int64_t frame)
    {
        const int64_t offset = (frame - sent_) * int64_t(sizeof(int16_t));
        sent_ = frame + int64_t(scratch_.size());
        return pa_stream_write(stream_, scratch_.data(), scratch_.size() * sizeof(int16_t), nullptr, offset,
                               PA_SEEK_RELATIVE) == 0;
    }

    // Renders `count` frames from written_ on, keeping the voice at every
    // block's start.
    void renderAhead(int16_t* out, int64_t count)
    {
        for (int64_t done = 0; done < count;) {
            if (written_ % kBlockFrames == 0 || checkpoints_.empty())
                checkpoints_.push_back({written_, voice_});
            const int64_t n = std::min(count - done, kBlockFrames - written_ % kBlockFrames);
            voice_.render(out + done, int(n));
            done += n;
            written_ += n;
        }
    }

    // Writes up to the length kept ahead, and pauses the stream once there
    // has been nothing to hear for a while.
    void fill()
    {
        if (!streamReady() || paused_)
            return;
        // A steady tone can go on long without a change: the server's
        // position is asked again now and then.
        const auto now = std::chrono::steady_clock::now();
        if (now - askedAt_ >= kAskAgain || (!settled_ && now - startedAt_ >= kSettle))
            askWhere();
        const int64_t played = where().played;
        while (checkpoints_.size() > 1 && checkpoints_[1].frame <= played)
            checkpoints_.pop_front();
        const int64_t room = played + aheadFrames() - written_;
        const int64_t count = std::min(int64_t(pa_stream_writable_size(stream_) / sizeof(int16_t)), room);
        if (count <= 0) {
            // The server holds all it takes (a sink that holds more than
            // what is kept ahead): it asks again when it has room, and a
            // timer would only wake the loop again and again till then.
            if (room <= 0)
                refillWhenLow(played);
            return;
        }
        scratch_.resize(size_t(count));
        renderAhead(scratch_.data(), count);
        if (!write(written_ - count)) {
            fail();
            return;
        }
        noteQuiet();
        if (quietFrom_ >= 0 && written_ - quietFrom_ >= frames(kIdleUs)) {
            paused_ = true;
            forget(pa_stream_cork(stream_, 1, nullptr, nullptr));
            return; // and no more refills till the next sound
        }
        refillWhenLow(played);
    }

    // Since which frame the voice has been silent, or -1.
    void noteQuiet()
    {
        if (!voice_.silent())
            quietFrom_ = -1;
        else if (quietFrom_ < 0)
            quietFrom_ = written_;
    }

    pa_sample_spec format_{};
    CueVoice voice_{kRate};          // the voice at the end of what is written
    int64_t written_ = 0;            // frames written, as the server counts them
    std::deque<Checkpoint> checkpoints_;
    int64_t changedAt_ = 0;          // the frame the last changes were made from
    std::vector<Change> pending_;    // changes waiting for the server's position
    std::vector<int16_t> scratch_;
    int64_t sent_ = 0;               // the end of what the server holds
    bool askedWhere_ = false;
    std::chrono::steady_clock::time_point askedAt_;
    std::chrono::steady_clock::time_point startedAt_; // the stream began, or went on after a pause
    bool askedSettled_ = false;
    bool known_ = false;             // the server has reported its position
    bool settled_ = false;           // ... once it had been playing a while
    int64_t quietFrom_ = -1;
    std::shared_ptr<ServerConnection> server_;
    pa_stream* stream_ = nullptr;
    pa_defer_event* remakeSoon_ = nullptr;
    pa_time_event* refillLater_ = nullptr;
    bool broken_ = false;
    std::chrono::steady_clock::time_point brokenAt_;
    bool paused_ = false;
};

} // namespace

std::unique_ptr<CueDevice> makeCueOutput()
{
    return std::make_unique<CueOutput>();
}

} // namespace platform::sound
