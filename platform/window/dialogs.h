// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// The game's modal boxes. The Qt boxes for the player; tests put a scripted
// double in their place.

#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace platform {

// What a screen reader is given for a box, where it is not what the box
// shows (the Japanese voice cannot read kanji); empty: what is shown.
struct SpokenBox {
    QString title = {};   // for the box's title
    QString text = {};    // for its text, or the prompt
    QString note = {};    // said beside them as the box opens
    QString again = {};   // for a question's two buttons
    QString giveUp = {};
    QString ok = {};      // for the OK button of a message, an error or the prompt
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message box: the text, OK only, no icon.
    virtual void message(const QString& text, const QString& title, const SpokenBox& spoken = {}) = 0;
    // The box that tells the player why the game has to end.
    virtual void error(const QString& text, const QString& title, const SpokenBox& spoken = {}) = 0;
    // A one-line input box with OK and Cancel, its field empty at first.
    // Cancel gives the empty text. A key held down as the box opens types
    // nothing until it is let go and pressed again.
    virtual QString input(const QString& prompt, const QString& title, const SpokenBox& spoken = {}) = 0;
    // A question with a warning and two buttons: `again` (the default, also
    // Return and Escape: the answer that loses nothing) and `giveUp`. True
    // when the player chose `again`; a box closed from outside gives false.
    virtual bool askAgain(const QString& text, const QString& title, const QString& again, const QString& giveUp,
                          const SpokenBox& spoken = {}) = 0;
    // Closes whatever box is open, for a shutdown that cannot wait for the
    // player (a signal at logout). The input box then gives what has been
    // typed so far, as OK would: the entry keeps the name the player meant;
    // the question gives false.
    virtual void closeAll() = 0;
};

class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    void message(const QString& text, const QString& title, const SpokenBox& spoken = {}) override;
    void error(const QString& text, const QString& title, const SpokenBox& spoken = {}) override;
    QString input(const QString& prompt, const QString& title, const SpokenBox& spoken = {}) override;
    bool askAgain(const QString& text, const QString& title, const QString& again, const QString& giveUp,
                  const SpokenBox& spoken = {}) override;
    void closeAll() override;

    // The keys held down now, by their native scan codes: the X server's
    // word on its keyboard; tests set their own.
    std::function<std::vector<quint32>()> keysHeldNow;

private:
    QPointer<QWidget> parent_;
};

} // namespace platform
