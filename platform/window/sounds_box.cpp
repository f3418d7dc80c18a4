// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/window/sounds_box.h"

#include <QMessageBox>
#include <QPushButton>

namespace platform {

SoundsBox::Answer QtSoundsBox::ask(const QString& text, const QString& title, const QString& next,
                                    const QString& practise, const QString& leave)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, parent_);
    box.setTextFormat(Qt::PlainText);
    QPushButton* nextButton = box.addButton(next, QMessageBox::AcceptRole);
    QPushButton* practiseButton = box.addButton(practise, QMessageBox::ActionRole);
    QPushButton* leaveButton = box.addButton(leave, QMessageBox::RejectRole);
    // Space presses the button that has the focus, Return the default one:
    // both are the next sound, until the player moves the focus on.
    box.setDefaultButton(nextButton);
    box.setEscapeButton(leaveButton);
    nextButton->setFocus();
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    // Rejected from outside (a quit signal), the box has no button clicked.
    if (box.clickedButton() == nextButton)
        return Answer::Next;
    if (box.clickedButton() == practiseButton)
        return Answer::Practise;
    return Answer::Leave;
}

} // namespace platform
