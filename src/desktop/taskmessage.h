#pragma once

#include <QString>

class QWidget;

// Button sets of TaskMessage, one bit per button.
enum : int {
    TaskYes = 1,
    TaskNo = 2,
    TaskOk = 4,
    TaskCancel = 8,
    TaskRetry = 16,
};

// Icon codes of TaskMessage; any other code shows no icon.
enum : int {
    TaskIconInformation = 81,
    TaskIconWarning = 84,
    TaskIconError = 98,
    TaskIconQuestion = 99,
};

// Results: the button pressed. Escape or closing the box gives TaskResultCancel;
// 0 when no dialog could be shown.
enum : int {
    TaskResultNone = 0,
    TaskResultOk = 1,
    TaskResultCancel = 2,
    TaskResultRetry = 4,
    TaskResultYes = 6,
    TaskResultNo = 7,
};

// The hub's one message box: modal to owner, the main text as the text and
// the second text (may be empty) as the informative text.
int TaskMessage(QWidget *owner, const QString &title, const QString &mainText, const QString &secondText,
                int iconCode, int buttons);

// Tests answer message boxes without showing them: while set, TaskMessage
// calls this instead (with the same arguments) and returns its result.
using TTaskMessageHook = int (*)(const QString &title, const QString &mainText, const QString &secondText,
                                 int iconCode, int buttons);
void SetTaskMessageHook(TTaskMessageHook hook);
