#include "platform/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

// Qt draws a CR LF pair like a single line break; a lone CR would not break.
QString lines(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& title)
{
    QMessageBox box(icon, title, lines(text), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace

void QtDialogs::message(const QString& text, const QString& title)
{
    showBox(parent_, QMessageBox::NoIcon, text, title);
}

void QtDialogs::error(const QString& text, const QString& title)
{
    showBox(parent_, QMessageBox::Critical, text, title);
}

QString QtDialogs::input(const QString& prompt, const QString& title)
{
    QInputDialog box(parent_);
    box.setWindowTitle(title);
    box.setLabelText(lines(prompt));
    box.setInputMode(QInputDialog::TextInput);
    box.setTextValue(QString());
    box.setWindowModality(Qt::ApplicationModal);
    if (box.exec() != QDialog::Accepted)
        return {};
    return box.textValue();
}

void QtDialogs::closeAll()
{
    // Every box of ours is a QDialog run by exec(). The name prompt is
    // accepted, so that it gives back what is typed; the others have only
    // OK, and rejecting them ends them the same.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* d = qobject_cast<QDialog*>(w);
        if (!d || !d->isVisible())
            continue;
        if (qobject_cast<QInputDialog*>(d))
            d->accept();
        else
            d->reject();
    }
}

} // namespace platform
