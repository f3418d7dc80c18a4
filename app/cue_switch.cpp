// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "app/cue_switch.h"

#include "platform/files/settings.h"

#include <array>
#include <utility>

namespace {

const QString kSwitchKey = QStringLiteral("sound-cues/switch");
const QString kVolumeKey = QStringLiteral("sound-cues/volume");

const std::array<std::pair<CueChoice, QLatin1StringView>, 3> kChoiceWords = {{
    {CueChoice::FollowScreenReader, QLatin1StringView("follow")},
    {CueChoice::On, QLatin1StringView("on")},
    {CueChoice::Off, QLatin1StringView("off")},
}};
const std::array<std::pair<CueVolume, QLatin1StringView>, 3> kVolumeWords = {{
    {CueVolume::Soft, QLatin1StringView("soft")},
    {CueVolume::Medium, QLatin1StringView("medium")},
    {CueVolume::Loud, QLatin1StringView("loud")},
}};

// The value kept under `key`, or `fallback` when none is, or none understood.
template <typename T, size_t N>
T readWord(platform::Settings& settings, const QString& key, const std::array<std::pair<T, QLatin1StringView>, N>& words, T fallback)
{
    const QString kept = settings.text(key);
    if (kept.isEmpty())
        return fallback;
    for (const auto& [value, word] : words)
        if (kept == word)
            return value;
    settings.notUnderstood(key);
    return fallback;
}

template <typename T, size_t N>
QString wordFor(T value, const std::array<std::pair<T, QLatin1StringView>, N>& words)
{
    for (const auto& [v, word] : words)
        if (v == value)
            return word;
    return {};
}

} // namespace

CueSettings readCueSettings(platform::Settings& settings)
{
    const CueSettings defaults;
    return {readWord(settings, kSwitchKey, kChoiceWords, defaults.choice),
            readWord(settings, kVolumeKey, kVolumeWords, defaults.volume)};
}

void keepCueSettings(platform::Settings& settings, const CueSettings& chosen)
{
    settings.setText(kSwitchKey, wordFor(chosen.choice, kChoiceWords));
    settings.setText(kVolumeKey, wordFor(chosen.volume, kVolumeWords));
}

bool cuesWanted(CueChoice choice, bool screenReaderRuns)
{
    switch (choice) {
    case CueChoice::On:
        return true;
    case CueChoice::Off:
        return false;
    case CueChoice::FollowScreenReader:
        return screenReaderRuns;
    }
    return false;
}

double cueLevel(CueVolume volume)
{
    // Each step half as loud as the next (6 dB): far enough apart to hear
    // which is which, and the softest still above the tune's quiet parts.
    switch (volume) {
    case CueVolume::Soft:
        return 0.25;
    case CueVolume::Medium:
        return 0.5;
    case CueVolume::Loud:
        return 1.0;
    }
    return 1.0;
}

CueSwitch::CueSwitch(CueSettings kept, std::optional<CueChoice> thisRun, MakeDevice makeDevice,
                     std::function<void(platform::CueDevice*)> use)
    : kept_(kept), thisRun_(thisRun), makeDevice_(std::move(makeDevice)), use_(std::move(use))
{
}

CueSwitch::~CueSwitch()
{
    // The game lets go of the device before it goes.
    if (on_ && use_)
        use_(nullptr);
}

void CueSwitch::start()
{
    started_ = true;
    apply();
}

void CueSwitch::screenReader(bool runs)
{
    screenReader_ = runs;
    apply();
}

bool CueSwitch::wanted() const
{
    return cuesWanted(choiceNow(), screenReader_);
}

void CueSwitch::turn()
{
    const bool wantedNow = !wanted();
    // Back to the screen reader's state: follow it again from now on.
    kept_.choice = wantedNow == screenReader_ ? CueChoice::FollowScreenReader
                                              : (wantedNow ? CueChoice::On : CueChoice::Off);
    thisRun_.reset();
    if (keep)
        keep(kept_);
    apply();
}

void CueSwitch::setVolume(CueVolume volume)
{
    kept_.volume = volume;
    if (keep)
        keep(kept_);
    if (device_)
        device_->setVolume(cueLevel(volume));
    if (changed)
        changed();
}

void CueSwitch::apply()
{
    const bool wantedNow = started_ && wanted();
    if (wantedNow != on_) {
        if (wantedNow && !device_) {
            device_ = makeDevice_ ? makeDevice_() : nullptr;
            if (device_)
                device_->setVolume(cueLevel(kept_.volume));
        }
        // Kept once made: cues turned off and on again find the same voice,
        // silenced meanwhile.
        on_ = wantedNow && device_;
        if (use_)
            use_(on_ ? device_.get() : nullptr);
    }
    if (changed)
        changed();
}
