// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// A sound test that writes its files into a fresh folder of its own.

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace sound_test {

class SoundFolder : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

private:
    QTemporaryDir dir_;
};

} // namespace sound_test
