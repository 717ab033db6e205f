/*
 * Shows the hub's modal message box, or passes its texts to a test hook instead. TaskMessage maps
 * the icon code and button bits onto a QMessageBox and runs it. It then maps the clicked standard
 * button back to a result code through the same table. The hook is one global pointer set by
 * SetTaskMessageHook, and while it is non-null no box is shown.
 */
#include "desktop/taskmessage.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

TTaskMessageHook Hook = nullptr;

QMessageBox::Icon IconOf(int code)
{
    switch (code) {
    case TaskIconInformation:
        return QMessageBox::Information;
    case TaskIconWarning:
        return QMessageBox::Warning;
    case TaskIconError:
        return QMessageBox::Critical;
    case TaskIconQuestion:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}

// The box's texts are cut to the length the hub's messages are made for.
QString Cut(const QString &text)
{
    constexpr qsizetype MaxText = 1024;
    return text.size() > MaxText ? text.left(MaxText) : text;
}

} // namespace

void SetTaskMessageHook(TTaskMessageHook hook)
{
    Hook = hook;
}

int TaskMessage(QWidget *owner, const QString &title, const QString &mainText, const QString &secondText,
                int iconCode, int buttons)
{
    // The hook receives the texts already cut, exactly as the box would show them.
    if (Hook)
        return Hook(Cut(title), Cut(mainText), Cut(secondText), iconCode, buttons);
    // Without a widget application no box can be shown, so the result is TaskResultNone.
    if (!qApp || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return TaskResultNone;

    QMessageBox box(IconOf(iconCode), Cut(title), Cut(mainText), QMessageBox::NoButton, owner);
    box.setInformativeText(Cut(secondText));
    struct TMap {
        int Bit;
        QMessageBox::StandardButton Button;
        int Result;
    };
    static const TMap Map[] = {
        {TaskYes, QMessageBox::Yes, TaskResultYes},       {TaskNo, QMessageBox::No, TaskResultNo},
        {TaskOk, QMessageBox::Ok, TaskResultOk},          {TaskCancel, QMessageBox::Cancel, TaskResultCancel},
        {TaskRetry, QMessageBox::Retry, TaskResultRetry},
    };
    for (const TMap &m : Map)
        if (buttons & m.Bit)
            box.addButton(m.Button);
    // When no known button bit is set, Ok is added so the box can always be closed; buttons 0
    // therefore gives a box with only Ok.
    if (!(buttons & (TaskYes | TaskNo | TaskOk | TaskCancel | TaskRetry)))
        box.addButton(QMessageBox::Ok);
    // Escape closes the box as Cancel whatever the buttons are.
    box.setEscapeButton(box.button(QMessageBox::Cancel) ? box.button(QMessageBox::Cancel) : nullptr);
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    // A box closed without any button being clicked counts as Cancel.
    if (!clicked)
        return TaskResultCancel;
    const QMessageBox::StandardButton pressed = box.standardButton(clicked);
    for (const TMap &m : Map)
        if (m.Button == pressed)
            return m.Result;
    return TaskResultNone;
}
