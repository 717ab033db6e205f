/*
 * Tests TaskMessage, which shows a QMessageBox built from a caption, main text, second text, icon
 * and a set of button flags, and returns the TaskResult value for the button that closes it.
 * TaskMessage blocks until the box closes, so WhenShown queues a callback beforehand that finds
 * the modal box and acts on it. A function set with SetTaskMessageHook answers in place of a box
 * and must be cleared afterwards.
 */
#include "desktop/taskmessage.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Acts on the box once it is up: the callback gets the box.
void WhenShown(std::function<void(QMessageBox *)> act)
{
    // The zero timer fires only once an event loop runs. Here that is the box's modal loop, since
    // the test starts none of its own.
    QTimer::singleShot(0, [act] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box)
            act(box);
        else
            WhenShown(act); // not up yet
    });
}

int Hooked(const QString &, const QString &, const QString &, int, int)
{
    // Returns a fixed 42 for any input, so the test can tell the hook's answer apart.
    return 42;
}

} // namespace

class TestTaskMessage : public QObject
{
    Q_OBJECT

private slots:
    void escapeOnYesNoCancelGivesCancel()
    {
        QString text;
        QString informative;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        WhenShown([&](QMessageBox *box) {
            text = box->text();
            informative = box->informativeText();
            icon = box->icon();
            // Escape on a Yes/No/Cancel box must give TaskResultCancel.
            QTest::keyClick(box, Qt::Key_Escape);
        });
        const int r = TaskMessage(nullptr, u"Caption"_qs, u"Main"_qs, u"Second"_qs, TaskIconQuestion,
                                  TaskYes | TaskNo | TaskCancel);
        QCOMPARE(r, int(TaskResultCancel));
        QCOMPARE(text, u"Main"_qs);
        QCOMPARE(informative, u"Second"_qs);
        // TaskIconQuestion must map to QMessageBox::Question.
        QCOMPARE(icon, QMessageBox::Question);
    }

    void resultOfEachButton_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("result");
        // Every row except the last shows all five buttons, and press holds the
        // QMessageBox::StandardButton to click.
        const int all = TaskYes | TaskNo | TaskOk | TaskCancel | TaskRetry;
        QTest::newRow("Yes") << all << int(QMessageBox::Yes) << int(TaskResultYes);
        QTest::newRow("No") << all << int(QMessageBox::No) << int(TaskResultNo);
        QTest::newRow("OK") << all << int(QMessageBox::Ok) << int(TaskResultOk);
        QTest::newRow("Cancel") << all << int(QMessageBox::Cancel) << int(TaskResultCancel);
        QTest::newRow("Retry") << all << int(QMessageBox::Retry) << int(TaskResultRetry);
        QTest::newRow("OK alone") << int(TaskOk) << int(QMessageBox::Ok) << int(TaskResultOk);
    }

    void resultOfEachButton()
    {
        QFETCH(int, buttons);
        QFETCH(int, press);
        QFETCH(int, result);
        // Collects the standard button of each button on the box; its count is later compared with
        // the number of set bits in buttons.
        QList<QMessageBox::StandardButton> shown;
        WhenShown([&](QMessageBox *box) {
            for (QAbstractButton *b : box->buttons())
                shown << box->standardButton(b);
            // button() gives null for a button the box does not show, so press must be one of the
            // flags in buttons.
            box->button(QMessageBox::StandardButton(press))->click();
        });
        QCOMPARE(TaskMessage(nullptr, u"Caption"_qs, u"Main"_qs, QString(), TaskIconInformation, buttons), result);
        // Exactly the buttons of the set.
        QCOMPARE(shown.size(), qPopulationCount(quint32(buttons)));
    }

    void hookAnswersWithoutABox()
    {
        SetTaskMessageHook(Hooked);
        QCOMPARE(TaskMessage(nullptr, u"t"_qs, u"m"_qs, QString(), TaskIconWarning, TaskOk), 42);
        SetTaskMessageHook(nullptr);
        // The hook is cleared first so later tests get real boxes; no modal widget may remain
        // after the hooked call.
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(TestTaskMessage)
#include "tst_taskmessage.moc"
