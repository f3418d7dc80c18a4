// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The real boxes the player meets: the name prompt and the message box,
// driven offscreen with keys and button clicks as the player would.

#include "platform/window/dialogs.h"
#include "qstring_printer.h"

#include <QAccessible>
#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Does `act` to the modal box once the call under test has opened it. If
// the box is still open two seconds later it is rejected, so that a box
// that ignores the player fails the test instead of hanging it.
class WhenTheBoxOpens {
public:
    // Construct this before the call under test. That call returns only once its box has closed,
    // so the test body cannot act in between; the timer started here fires inside the box's own
    // event loop and does the acting there.
    explicit WhenTheBoxOpens(std::function<void(QWidget*)> act) : act_(std::move(act))
    {
        poll_.setInterval(10);
        // The lambda captures this, which is sound because poll_ is a member: the connection ends
        // when the helper is destroyed.
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            QWidget* box = QApplication::activeModalWidget();
            // No modal box is up yet, so the timer keeps running and looks again 10 ms later.
            if (!box)
                return;
            // Stopped before act_ runs, so that act_ is done once even if it lets further timer
            // events through.
            poll_.stop();
            // Set before act_, so that an act that returns early on a failed ASSERT still counts
            // as a box that opened.
            opened = true;
            act_(box);
            // Passing box as the context object drops this shot if the box is destroyed within the
            // two seconds, so the captured pointer is never used after that. It captures no this
            // either, since the box may outlast the helper.
            QTimer::singleShot(2000, box, [box] {
                // A dialog that has closed but not yet been destroyed is hidden, and does not
                // count as stuck.
                if (auto* d = qobject_cast<QDialog*>(box); d && d->isVisible()) {
                    stuck = true;
                    d->reject();
                }
            });
        });
        poll_.start();
    }
    bool opened = false;
    // Static because the two-second shot sets it without a pointer to the helper. It keeps its
    // value across boxes and tests, so a test that checks it must set it to false just before its
    // call.
    static inline bool stuck = false;

private:
    // The acts mostly capture the test's locals by reference, so those locals have to be declared
    // before the helper and outlive the call.
    std::function<void(QWidget*)> act_;
    // Destroyed with the helper, so if no box came, polling ends with the scope and cannot act on
    // a later test's box.
    QTimer poll_;
};

QLineEdit* field(QWidget* box)
{
    return box->findChild<QLineEdit*>();
}

// Gives null both when the box has no button box and when the button box lacks that standard
// button, which lets a test check for a button's presence by comparing with null.
QPushButton* button(QWidget* box, QDialogButtonBox::StandardButton which)
{
    auto* buttons = box->findChild<QDialogButtonBox*>();
    return buttons ? buttons->button(which) : nullptr;
}

// The texts of the box's visible labels.
QStringList labelTexts(QWidget* box)
{
    QStringList out;
    for (QLabel* l : box->findChildren<QLabel*>())
        if (!l->text().isEmpty())
            out << l->text();
    return out;
}

const QString kPrompt = QStringLiteral("1位を取りました。\r\nなんて長い距離でしょう、\r\n名前を入れてね！（半角10文字）");
// kPrompt with each CR LF turned into a single LF, the form the label has to show. A change to one
// string must be made in both.
const QString kPromptLines = QStringLiteral("1位を取りました。\nなんて長い距離でしょう、\n名前を入れてね！（半角10文字）");

} // namespace

// Runs each way of closing the prompt on a box of its own. An empty result comes both from
// cancelling and from OK on an empty field, so the return value alone does not tell these apart.
TEST(NamePrompt, GivesWhatWasTypedOnlyWhenThePlayerSaysOk)
{
    enum class Close { OkButton, ReturnKey, CancelButton, EscapeKey };
    struct Case {
        const char* what;
        const char* typed;
        Close close;
        const char* given;
    };
    // "Miruteo 12" is 7 letters, a space and 2 digits: exactly the 10 half-width characters the
    // prompt allows, so it must come back uncut. The cancelled cases type HOSHI and still expect
    // an empty string.
    const Case cases[] = {
        {"typed, OK", "HOSHI", Close::OkButton, "HOSHI"},
        {"typed, Return", "Miruteo 12", Close::ReturnKey, "Miruteo 12"},
        {"typed, Cancel", "HOSHI", Close::CancelButton, ""},
        {"typed, Escape", "HOSHI", Close::EscapeKey, ""},
        {"nothing typed, OK", "", Close::OkButton, ""},
        {"nothing typed, Cancel", "", Close::CancelButton, ""},
    };
    for (const Case& c : cases) {
        platform::QtDialogs dialogs;
        // A start value that differs from the expected empty string, so the check below fails if
        // the act never reached the field.
        QString atFirst = QStringLiteral("(no field)");
        WhenTheBoxOpens player([&](QWidget* box) {
            QLineEdit* edit = field(box);
            // A failed ASSERT here leaves only the lambda, not the test. The box then stays open
            // until the two-second limit rejects it and sets stuck.
            ASSERT_NE(edit, nullptr);
            atFirst = edit->text();
            QTest::keyClicks(edit, QString::fromLatin1(c.typed));
            switch (c.close) {
            case Close::OkButton: button(box, QDialogButtonBox::Ok)->click(); break;
            // Return goes to the field, where the player's focus is while typing; Escape further
            // down goes to the box itself.
            case Close::ReturnKey: QTest::keyClick(edit, Qt::Key_Return); break;
            case Close::CancelButton: button(box, QDialogButtonBox::Cancel)->click(); break;
            case Close::EscapeKey: QTest::keyClick(box, Qt::Key_Escape); break;
            }
        });
        WhenTheBoxOpens::stuck = false;
        const QString given = dialogs.input(kPrompt, QStringLiteral("1位"));
        EXPECT_TRUE(player.opened) << c.what;
        EXPECT_FALSE(WhenTheBoxOpens::stuck) << c.what << ": the box did not close";
        EXPECT_EQ(atFirst, QString()) << c.what << ": the field is empty at first";
        EXPECT_EQ(given, QString::fromLatin1(c.given)) << c.what;
    }
}

TEST(NamePrompt, ShowsItsTitleAndThePromptsLinesWithOkAndCancel)
{
    platform::QtDialogs dialogs;
    QString title;
    QStringList labels;
    bool modal = false, ok = false, cancel = false;
    int buttons = 0;
    // Everything is copied out while the box is open, because the box need not exist any more once
    // input() has returned.
    WhenTheBoxOpens player([&](QWidget* box) {
        title = box->windowTitle();
        labels = labelTexts(box);
        modal = box->isModal();
        ok = button(box, QDialogButtonBox::Ok) != nullptr;
        cancel = button(box, QDialogButtonBox::Cancel) != nullptr;
        buttons = int(box->findChild<QDialogButtonBox*>()->buttons().size());
        QTest::keyClick(box, Qt::Key_Escape);
    });
    dialogs.input(kPrompt, QStringLiteral("3位"));
    // Stops here if no box came, since the values below would then be only their start values.
    ASSERT_TRUE(player.opened);
    EXPECT_EQ(title, QStringLiteral("3位"));
    // Comparing whole lists also demands that there be just one label with text.
    EXPECT_EQ(labels, QStringList{kPromptLines}) << "CR LF shown as line breaks, no CR left";
    EXPECT_TRUE(modal);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(buttons, 2);
}

// Both calls go through the same QtDialogs object, so text kept from the first box would turn up
// in the second.
TEST(NamePrompt, AFieldTypedInBeforeIsEmptyAgainNextTime)
{
    platform::QtDialogs dialogs;
    {
        WhenTheBoxOpens player([](QWidget* box) {
            QTest::keyClicks(field(box), QStringLiteral("FIRST"));
            button(box, QDialogButtonBox::Ok)->click();
        });
        // The first text must really have been taken, or an empty field the second time would
        // prove nothing.
        ASSERT_EQ(dialogs.input(kPrompt, QStringLiteral("1位")), QStringLiteral("FIRST"));
    }
    QString atFirst = QStringLiteral("(no box)");
    WhenTheBoxOpens player([&](QWidget* box) {
        atFirst = field(box)->text();
        button(box, QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(dialogs.input(kPrompt, QStringLiteral("2位")), QString());
    EXPECT_EQ(atFirst, QString());
}

TEST(MessageBox, ShowsItsLinesUnderItsTitleWithOnlyOkAndNoIcon)
{
    struct Case {
        const char* what;
        QString text;
        QString lines;
    };
    // The ranking text starts with a line break, which has to survive as a leading LF and not be
    // trimmed.
    const Case cases[] = {
        {"ranking", QStringLiteral("\r\n0・・・ABC       (120)\r\n1・・・          (0)"),
         QStringLiteral("\n0・・・ABC       (120)\n1・・・          (0)")},
        {"version", QStringLiteral("ホシワタリver1.01\r\nby someone"), QStringLiteral("ホシワタリver1.01\nby someone")},
        {"one line", QStringLiteral("つ、翼が溶ける"), QStringLiteral("つ、翼が溶ける")},
    };
    for (const Case& c : cases) {
        platform::QtDialogs dialogs;
        QString title, shown;
        // Starts as an icon the test does not expect, so that NoIcon can only come from the box.
        QMessageBox::Icon icon = QMessageBox::Critical;
        bool noPixmap = false, modal = false;
        // The pointers belong to the box, so after the call only the list's size is used.
        QList<QAbstractButton*> buttons;
        QMessageBox::StandardButton only = QMessageBox::NoButton;
        WhenTheBoxOpens player([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            shown = box->text();
            icon = box->icon();
            noPixmap = box->iconPixmap().isNull();
            modal = box->isModal();
            buttons = box->buttons();
            // With more than one button or none, only stays NoButton and the check for OK fails as
            // well.
            if (buttons.size() == 1)
                only = box->standardButton(buttons[0]);
            // Comes after the readings, so they are kept even if it fails; it guards the
            // buttons[0] below.
            ASSERT_FALSE(buttons.isEmpty());
            buttons[0]->click();
        });
        WhenTheBoxOpens::stuck = false;
        dialogs.message(c.text, QStringLiteral("ホシワタリ"));
        ASSERT_TRUE(player.opened) << c.what;
        EXPECT_FALSE(WhenTheBoxOpens::stuck) << c.what;
        EXPECT_EQ(title, QStringLiteral("ホシワタリ")) << c.what;
        EXPECT_EQ(shown, c.lines) << c.what << ": CR LF shown as line breaks, no CR left";
        EXPECT_EQ(icon, QMessageBox::NoIcon) << c.what;
        EXPECT_TRUE(noPixmap) << c.what;
        EXPECT_TRUE(modal) << c.what;
        EXPECT_EQ(buttons.size(), 1) << c.what;
        EXPECT_EQ(only, QMessageBox::Ok) << c.what;
    }
}

TEST(MessageBox, TheErrorBoxShowsItsLinesAndTitleAndClosesWithOk)
{
    platform::QtDialogs dialogs;
    QString title, shown;
    int buttons = 0;
    WhenTheBoxOpens player([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        shown = box->text();
        buttons = int(box->buttons().size());
        box->button(QMessageBox::Ok)->click();
    });
    WhenTheBoxOpens::stuck = false;
    dialogs.error(QStringLiteral("「stt.bmp」を読めません。\r\n\r\nゲームを終了します。"), QStringLiteral("ホシワタリ"));
    ASSERT_TRUE(player.opened);
    EXPECT_FALSE(WhenTheBoxOpens::stuck);
    EXPECT_EQ(title, QStringLiteral("ホシワタリ"));
    // Two CR LF in a row become two LF, so the blank line between the sentences stays.
    EXPECT_EQ(shown, QStringLiteral("「stt.bmp」を読めません。\n\nゲームを終了します。"));
    EXPECT_EQ(buttons, 1);
}

namespace {

// Compares the full text, so a mnemonic's ampersand in a button's text would prevent a match. Null
// if no button has the label.
QPushButton* buttonLabelled(QWidget* box, const QString& label)
{
    for (QPushButton* b : box->findChildren<QPushButton*>())
        if (b->text() == label)
            return b;
    return nullptr;
}

} // namespace

TEST(Question, GivesTrueForTheFirstButtonAndForWhatLosesNothing)
{
    enum class Answer { AgainButton, GiveUpButton, ReturnKey, EscapeKey, ClosedFromOutside };
    struct Case {
        const char* what;
        Answer answer;
        bool again;
    };
    // True means wait, false means quit without saving. Escape therefore has to count as waiting,
    // while closeAll() has to give false, so that closing from outside is not taken as a wish to
    // wait.
    const Case cases[] = {
        {"the first button", Answer::AgainButton, true},
        {"the second button", Answer::GiveUpButton, false},
        {"Return", Answer::ReturnKey, true},
        {"Escape", Answer::EscapeKey, true},
        {"closed from outside", Answer::ClosedFromOutside, false},
    };
    const QString again = QStringLiteral("待つ"), giveUp = QStringLiteral("保存せずに終了");
    for (const Case& c : cases) {
        platform::QtDialogs dialogs;
        QString title, shown;
        QStringList labels;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool modal = false;
        WhenTheBoxOpens player([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            shown = box->text();
            icon = box->icon();
            modal = box->isModal();
            for (QAbstractButton* b : box->buttons())
                labels << b->text();
            // Sorted so that the check does not depend on the order buttons() gives. By code unit
            // 保 (U+4FDD) comes before 待 (U+5F85), hence giveUp first in the expected list.
            labels.sort();
            switch (c.answer) {
            case Answer::AgainButton: buttonLabelled(box, again)->click(); break;
            case Answer::GiveUpButton: buttonLabelled(box, giveUp)->click(); break;
            // Sent to the box and not to a button, so it is the box's default button that answers,
            // which must be the first one.
            case Answer::ReturnKey: QTest::keyClick(box, Qt::Key_Return); break;
            case Answer::EscapeKey: QTest::keyClick(box, Qt::Key_Escape); break;
            // Called while askAgain() is still waiting on the same object, so it must make that
            // call return.
            case Answer::ClosedFromOutside: dialogs.closeAll(); break;
            }
        });
        WhenTheBoxOpens::stuck = false;
        const bool given = dialogs.askAgain(QStringLiteral("一行目。\r\n二行目。"), QStringLiteral("ホシワタリ"), again, giveUp);
        ASSERT_TRUE(player.opened) << c.what;
        EXPECT_FALSE(WhenTheBoxOpens::stuck) << c.what << ": the box did not close";
        EXPECT_EQ(given, c.again) << c.what;
        EXPECT_EQ(title, QStringLiteral("ホシワタリ")) << c.what;
        EXPECT_EQ(shown, QStringLiteral("一行目。\n二行目。")) << c.what;
        EXPECT_EQ(labels, (QStringList{giveUp, again})) << c.what;
        EXPECT_EQ(icon, QMessageBox::Warning) << c.what;
        EXPECT_TRUE(modal) << c.what;
    }
}

namespace {

// A key event as the window system gives it, with its key code.
void sendKey(QWidget* to, QEvent::Type type, Qt::Key key, quint32 code, const QString& text, bool repeat = false)
{
    // The code goes in as the native scan code, the number that keysHeldNow lists too. The native
    // virtual key and modifiers are left 0.
    QKeyEvent e(type, key, Qt::NoModifier, code, 0, 0, text, repeat);
    // Delivered before sendEvent returns, so the field's text can be read right after.
    QApplication::sendEvent(to, &e);
}

// X key codes of a PC keyboard.
constexpr quint32 kSpaceCode = 65, kReturnCode = 36, kBackspaceCode = 22, kXCode = 53;

} // namespace

// Goes through three stages inside one box: keys still held, keys let go, then real typing.
TEST(NamePrompt, KeysDownAsItOpensTypeNothingUntilLetGoAndPressedAgain)
{
    platform::QtDialogs dialogs;
    // The space bar and Return held on from the flight as the box opens.
    dialogs.keysHeldNow = [] { return std::vector<quint32>{kSpaceCode, kReturnCode}; };
    QString whileHeld = QStringLiteral("(no box)"), typed;
    bool openWhileHeld = false;
    WhenTheBoxOpens player([&](QWidget* box) {
        QLineEdit* edit = field(box);
        ASSERT_NE(edit, nullptr);
        // These presses carry no repeat flag, so only the codes from keysHeldNow can tell them
        // from fresh presses.
        for (int i = 0; i < 5; ++i)   // the held space bar's repeats
            sendKey(edit, QEvent::KeyPress, Qt::Key_Space, kSpaceCode, QStringLiteral(" "));
        // If this press got through, it would accept the prompt with an empty name.
        sendKey(edit, QEvent::KeyPress, Qt::Key_Return, kReturnCode, QStringLiteral("\r"));
        // A repeat of a key whose press came before the box.
        sendKey(edit, QEvent::KeyPress, Qt::Key_X, kXCode, QStringLiteral("x"), true);
        whileHeld = edit->text();
        openWhileHeld = box->isVisible();
        // The releases end the hold for both keys; the space pressed further down must type again.
        sendKey(edit, QEvent::KeyRelease, Qt::Key_Space, kSpaceCode, QStringLiteral(" "));
        sendKey(edit, QEvent::KeyRelease, Qt::Key_Return, kReturnCode, QStringLiteral("\r"));
        // Typed now: the keys are the player's. A key pressed here repeats.
        QTest::keyClicks(edit, QStringLiteral("Bobb"));
        // The press takes "Bobb" to "Bob" and its repeat to "Bo"; the space and the last b then
        // make "Bo b". Unlike the X above, this repeat follows a press made in the box, so it has
        // to work.
        sendKey(edit, QEvent::KeyPress, Qt::Key_Backspace, kBackspaceCode, QString());
        sendKey(edit, QEvent::KeyPress, Qt::Key_Backspace, kBackspaceCode, QString(), true);
        sendKey(edit, QEvent::KeyRelease, Qt::Key_Backspace, kBackspaceCode, QString());
        sendKey(edit, QEvent::KeyPress, Qt::Key_Space, kSpaceCode, QStringLiteral(" "));
        sendKey(edit, QEvent::KeyRelease, Qt::Key_Space, kSpaceCode, QStringLiteral(" "));
        QTest::keyClicks(edit, QStringLiteral("b"));
        typed = edit->text();
        button(box, QDialogButtonBox::Ok)->click();
    });
    WhenTheBoxOpens::stuck = false;
    const QString given = dialogs.input(kPrompt, QStringLiteral("1位"));
    ASSERT_TRUE(player.opened);
    EXPECT_FALSE(WhenTheBoxOpens::stuck);
    EXPECT_EQ(whileHeld, QString()) << "the held keys typed into the field";
    EXPECT_TRUE(openWhileHeld) << "the held Return closed the box";
    EXPECT_EQ(typed, QStringLiteral("Bo b"));
    EXPECT_EQ(given, QStringLiteral("Bo b"));
}

TEST(Boxes, AScreenReaderReadsTheSpokenFormWhileTheBoxShowsItsText)
{
    // Asks Qt's accessibility layer for the name, as a screen reader would, so it can differ from
    // the text the widget shows.
    const auto nameOf = [](QWidget* w) {
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
        return i ? i->text(QAccessible::Name) : QStringLiteral("(none)");
    };
    platform::QtDialogs dialogs;
    // The message box, the error box and the question: each reads its
    // text's spoken form, and the question its buttons' too.
    enum class Kind { Message, Error, Question };
    const QString again = QStringLiteral("待つ"), giveUp = QStringLiteral("保存せずに終了");
    for (Kind kind : {Kind::Message, Kind::Error, Kind::Question}) {
        QString shown, read, described, title;
        QStringList buttonsShown, buttonsRead;
        WhenTheBoxOpens player([&](QWidget* box) {
            // QMessageBox gives its text label this object name, which sets it apart from other
            // labels in the box.
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(label, nullptr);
            shown = label->text();
            read = nameOf(label);
            // Orca reads the text as the box opens only with a description.
            described = box->accessibleDescription();
            title = box->windowTitle();
            for (QAbstractButton* b : qobject_cast<QMessageBox*>(box)->buttons()) {
                buttonsShown << b->text();
                buttonsRead << nameOf(b);
            }
            // Whichever button comes first will do, as the answer is not checked here.
            qobject_cast<QMessageBox*>(box)->buttons()[0]->click();
        });
        const QString text = QStringLiteral("羽が溶けて\r\n死にます。");
        // One set of spoken forms serves all three kinds: the message and error boxes are checked
        // for ok, the question for again and giveUp.
        const platform::SpokenBox spoken{.text = QStringLiteral("はねが　とけて\nしにます。"),
                                         .again = QStringLiteral("まつ"),
                                         .giveUp = QStringLiteral("ほぞんせずに　しゅうりょう"),
                                         .ok = QStringLiteral("オーケー")};
        switch (kind) {
        case Kind::Message: dialogs.message(text, QStringLiteral("ホシワタリ"), spoken); break;
        case Kind::Error: dialogs.error(text, QStringLiteral("ホシワタリ"), spoken); break;
        case Kind::Question: dialogs.askAgain(text, QStringLiteral("ホシワタリ"), again, giveUp, spoken); break;
        }
        // A number for the failure messages: 0 is the message box, 1 the error box, 2 the
        // question.
        const int k = int(kind);
        ASSERT_TRUE(player.opened) << k;
        EXPECT_EQ(shown, QStringLiteral("羽が溶けて\n死にます。")) << k;
        EXPECT_EQ(read, QStringLiteral("はねが　とけて\nしにます。")) << k;
        EXPECT_EQ(described, QStringLiteral("はねが　とけて\nしにます。")) << k;
        EXPECT_EQ(title, QStringLiteral("ホシワタリ")) << k;
        // Sorted for the same reason as in the Question test; in the kana ほ comes before ま.
        if (kind == Kind::Question) {
            buttonsShown.sort();
            buttonsRead.sort();
            EXPECT_EQ(buttonsShown, (QStringList{giveUp, again}));
            EXPECT_EQ(buttonsRead, (QStringList{QStringLiteral("ほぞんせずに　しゅうりょう"), QStringLiteral("まつ")}));
        } else {
            // OK's letters, read as English words, said in kana.
            EXPECT_EQ(buttonsShown.size(), 1) << k;
            EXPECT_EQ(buttonsRead, QStringList{QStringLiteral("オーケー")}) << k;
        }
    }
    {
        QString shown, labelRead, fieldRead, described, title, titleRead, okRead;
        WhenTheBoxOpens player([&](QWidget* box) {
            // Joined with a bar, so a second label with text would make the comparison with
            // kPromptLines fail.
            shown = labelTexts(box).join('|');
            title = box->windowTitle();
            titleRead = nameOf(box);
            labelRead = nameOf(box->findChild<QLabel*>());
            fieldRead = nameOf(field(box));
            described = box->accessibleDescription();
            // Without a button box okRead stays empty and the check at the end fails, with no null
            // pointer followed.
            if (auto* buttons = box->findChild<QDialogButtonBox*>())
                okRead = nameOf(buttons->button(QDialogButtonBox::Ok));
            QTest::keyClick(box, Qt::Key_Escape);
        });
        // The prompt differs from the other boxes: its description comes from note, while text
        // names both the label and the field. The title is spoken as 1い, but the window title
        // stays 1位.
        dialogs.input(kPrompt, QStringLiteral("1位"),
                      {.title = QStringLiteral("1い"), .text = QStringLiteral("1いを　とりました。"),
                       .note = QStringLiteral("きょり 31、いちい"), .ok = QStringLiteral("オーケー")});
        ASSERT_TRUE(player.opened);
        EXPECT_EQ(shown, kPromptLines);
        EXPECT_EQ(labelRead, QStringLiteral("1いを　とりました。"));
        EXPECT_EQ(fieldRead, QStringLiteral("1いを　とりました。"));
        EXPECT_EQ(described, QStringLiteral("きょり 31、いちい"));
        EXPECT_EQ(title, QStringLiteral("1位"));
        EXPECT_EQ(titleRead, QStringLiteral("1い"));
        EXPECT_EQ(okRead, QStringLiteral("オーケー"));
    }
}
