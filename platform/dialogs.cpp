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
    // Every box of ours is a QDialog run by exec(): rejecting it is Cancel.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
            d->reject();
}

} // namespace platform
