// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The hidden sound control behind the tune. The game drives it with command
// words and reads the tune's length; it never learns whether a command worked.

#include <QString>
#include <cstdint>

namespace platform {

class SoundControl {
public:
    virtual ~SoundControl() = default;
    // The file that the next "open" opens.
    virtual void setFileName(const QString& path) = 0;
    // "open", "prev", "play", "stop", "close"; anything else is ignored.
    virtual void command(const QString& word) = 0;
    // Length of the open sound in milliseconds; 0 when nothing could be opened.
    virtual int32_t length() const = 0;
};

} // namespace platform
