// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The box of the page that teaches the flight's sounds: one modal box for
// each sound, so that a screen reader reads each as it opens. Tests put a
// scripted double in its place.

#include <QPointer>
#include <QString>

class QWidget;

namespace platform {

class SoundsBox {
public:
    enum class Answer {
        Next,       // Space or Return: the default button
        Practise,   // the practice flight's button
        Leave,      // Escape, the close button, or closed from outside
    };
    virtual ~SoundsBox() = default;
    // Shows `text` until the player answers by one of the three buttons.
    virtual Answer ask(const QString& text, const QString& title, const QString& next, const QString& practise,
                       const QString& leave) = 0;
};

class QtSoundsBox final : public SoundsBox {
public:
    explicit QtSoundsBox(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    Answer ask(const QString& text, const QString& title, const QString& next, const QString& practise,
               const QString& leave) override;

private:
    QPointer<QWidget> parent_;
};

} // namespace platform
