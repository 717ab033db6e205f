/*
 * Checks TThresholdsPanel, which edits a TThresholds it is given by pointer: each resource has a
 * check box and medium and high sliders, and each slider has a ball picture and a percentage
 * label. Child widgets are found by object names built from the resource, the row letter and the
 * role, so renaming a widget breaks these lookups. LoadMonitorSettings copies the live values into
 * the controls, clamps them to the slider range and writes the clamped values back. After that,
 * every control change lands in the live struct at once, and the update button only emits a
 * signal.
 */
#include "monitor/thresholdspanel.h"
#include "resources/resources.h"
#include "storage/monitorsettings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

class TestThresholdsPanel : public QObject
{
    Q_OBJECT

    template <class T> static T *Child(QWidget *panel, const QString &name)
    {
        // findChild searches recursively, so widgets inside a group box can also be found from the
        // panel; it returns null for an unknown name.
        return panel->findChild<T *>(name);
    }

private slots:
    // InitResources runs before any panel is built; the ball pictures of the labels are checked
    // below.
    void initTestCase() { InitResources(); }

    void layout_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("check");
        QTest::addColumn<int>("top");
        // The groups are 102 pixels high with 6 pixels between them, so their tops are 8, 116 and
        // 224, each 108 below the last.
        QTest::newRow("memory") << u"Memory"_qs << u" Memory "_qs << u"Monitor used space (physical)"_qs << 8;
        QTest::newRow("processor") << u"Processor"_qs << u" Processor "_qs << u"Monitor utilization (average)"_qs
                                   << 116;
        QTest::newRow("disk") << u"Disk"_qs << u" Hard Disks "_qs << u"Monitor used space"_qs << 224;
    }

    void layout()
    {
        QFETCH(QString, resource);
        QFETCH(QString, caption);
        QFETCH(QString, check);
        QFETCH(int, top);
        TThresholds live;
        TThresholdsPanel panel(&live);
        panel.resize(280, 360);
        auto *group = Child<QGroupBox>(&panel, resource + u"Group"_qs);
        QVERIFY(group);
        QCOMPARE(group->title(), caption);
        QCOMPARE(group->geometry(), QRect(15, top, 250, 102));
        auto *box = Child<QCheckBox>(group, resource + u"Check"_qs);
        QCOMPARE(box->text(), check);
        QCOMPARE(box->pos(), QPoint(11, 21));
        // The caption is not cut off at the group's edge.
        QVERIFY(box->x() + box->sizeHint().width() <= group->width());
        for (const QString &row : {u"M"_qs, u"H"_qs}) {
            auto *track = Child<QSlider>(group, resource + row + u"Track"_qs);
            QCOMPARE(track->size(), QSize(180, 18));
            QCOMPARE(track->minimum(), 0);
            QCOMPARE(track->maximum(), 100);
            QCOMPARE(track->singleStep(), 1);
            QCOMPARE(track->tickPosition(), QSlider::NoTicks);
            QCOMPARE(track->cursor().shape(), Qt::PointingHandCursor);
            auto *ball = Child<QLabel>(group, resource + row + u"Image"_qs);
            QCOMPARE(ball->size(), QSize(16, 16));
            QVERIFY(!ball->pixmap().isNull());
            auto *label = Child<QLabel>(group, resource + row + u"Label"_qs);
            // Labels start at 211, past the 180-pixel slider, and must be wide enough for the
            // widest text, 100%.
            QCOMPARE(label->x(), 211);
            QVERIFY(label->fontMetrics().horizontalAdvance(u"100%"_qs) <= label->width());
        }
        auto *update = Child<QPushButton>(&panel, u"UpdateMonitorBt"_qs);
        QCOMPARE(update->text(), u"Update display"_qs);
        QCOMPARE(update->geometry(), QRect(80, 332, 120, 22));
        QVERIFY(!update->icon().isNull());
    }

    void loadSetsSlidersAndLabels()
    {
        TThresholds live;
        live.MemoryCheck = true;
        live.MemoryMTrack = 150; // as a hand-edited file might hold it
        live.ProcessorHTrack = -5;
        live.DiskMTrack = 0;
        TThresholdsPanel panel(&live);
        // Loading clamps 150 to 100 and -5 to 0; fields left alone show their defaults, 90 for
        // memory high and 80 for processor medium.
        panel.LoadMonitorSettings();
        QVERIFY(Child<QCheckBox>(&panel, u"MemoryCheck"_qs)->isChecked());
        QVERIFY(!Child<QCheckBox>(&panel, u"DiskCheck"_qs)->isChecked());
        QCOMPARE(Child<QSlider>(&panel, u"MemoryMTrack"_qs)->value(), 100);
        QCOMPARE(Child<QLabel>(&panel, u"MemoryMLabel"_qs)->text(), u"100%"_qs);
        QCOMPARE(Child<QLabel>(&panel, u"MemoryHLabel"_qs)->text(), u"90%"_qs);
        QCOMPARE(Child<QLabel>(&panel, u"ProcessorMLabel"_qs)->text(), u"80%"_qs);
        QCOMPARE(Child<QLabel>(&panel, u"ProcessorHLabel"_qs)->text(), u"0%"_qs);
        QCOMPARE(Child<QLabel>(&panel, u"DiskMLabel"_qs)->text(), u"0%"_qs);
        // The live values are what the sliders hold: the clamped ones are saved.
        QCOMPARE(live.MemoryMTrack, 100);
        QCOMPARE(live.ProcessorHTrack, 0);
    }

    void controlsActOnTheLiveThresholdsAtOnce()
    {
        TThresholds live;
        TThresholdsPanel panel(&live);
        panel.LoadMonitorSettings();
        // The slider writes live.DiskHTrack itself, and DiskMTrack is not pulled down to keep
        // medium below high.
        Child<QSlider>(&panel, u"DiskHTrack"_qs)->setValue(55); // below medium: accepted
        QCOMPARE(live.DiskHTrack, 55);
        QCOMPARE(live.DiskMTrack, 70);
        QCOMPARE(Child<QLabel>(&panel, u"DiskHLabel"_qs)->text(), u"55%"_qs);
        auto *memoryM = Child<QSlider>(&panel, u"MemoryMTrack"_qs);
        memoryM->setFocus();
        // One arrow press moves the slider by its single step of 1, from the default 70 to 71, and
        // the label follows.
        QTest::keyClick(memoryM, Qt::Key_Right);
        QCOMPARE(live.MemoryMTrack, 71);
        QCOMPARE(Child<QLabel>(&panel, u"MemoryMLabel"_qs)->text(), u"71%"_qs);
        Child<QCheckBox>(&panel, u"ProcessorCheck"_qs)->click();
        QVERIFY(live.ProcessorCheck);
        QVERIFY(!live.MemoryCheck && !live.DiskCheck);
        // Nothing else moved.
        TThresholds expected;
        expected.DiskHTrack = 55;
        expected.MemoryMTrack = 71;
        expected.ProcessorCheck = true;
        // Needs equality on TThresholds; every field other than the three changed ones must still
        // hold its default.
        QCOMPARE(live, expected);
    }

    void updateDisplay()
    {
        TThresholds live;
        TThresholdsPanel panel(&live);
        // The button emits without any call to LoadMonitorSettings first.
        QSignalSpy update(&panel, &TThresholdsPanel::UpdateMonitorBtClicked);
        Child<QPushButton>(&panel, u"UpdateMonitorBt"_qs)->click();
        QCOMPARE(update.count(), 1);
    }
};

QTEST_MAIN(TestThresholdsPanel)
#include "tst_thresholdspanel.moc"
