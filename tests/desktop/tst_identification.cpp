/*
 * Checks IdentificationBlock, which joins a tag, the serial as eight upper-case hex digits, the
 * fixed fields "0" and "011000", and a computer name into one "|"-separated byte block that also
 * ends with "|". Builds_data pairs inputs with their expected blocks, and Builds compares them.
 * FromThisComputer passes in the real temp-folder volume serial and computer name, then checks
 * only the block's shape.
 */
#include "desktop/identification.h"
#include "desktop/systemfacts.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QTest>

using namespace Qt::StringLiterals;

class TIdentificationTest : public QObject
{
    Q_OBJECT

  private slots:
    void Builds_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<quint32>("serial");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("block");
        // The serial is always printed as eight upper-case hex digits with leading zeros, so 0xABC
        // becomes 00000ABC.
        QTest::newRow("full serial") << u"ZVH"_s << quint32(0xDEADBEEF) << u"desk-07"_s
                                     << QByteArray("ZVH|DEADBEEF|0|011000|desk-07|");
        QTest::newRow("short serial padded")
            << u"ZVH"_s << quint32(0xABC) << u"pc"_s << QByteArray("ZVH|00000ABC|0|011000|pc|");
        QTest::newRow("zero serial") << u"ZVH"_s << quint32(0) << u"pc"_s
                                     << QByteArray("ZVH|00000000|0|011000|pc|");
        // An empty name is written as "<noname>" instead of leaving the field empty.
        QTest::newRow("no name") << u"ZVH"_s << quint32(0x1234ABCD) << QString()
                                 << QByteArray("ZVH|1234ABCD|0|011000|<noname>|");
        // The name is encoded as Latin-1, so ü becomes the single byte 0xFC.
        QTest::newRow("Latin-1 name")
            << u"ZVH"_s << quint32(1) << u"Büro"_s << QByteArray("ZVH|00000001|0|011000|B\xFCro|");
        // An empty tag leaves the block starting with the separator.
        QTest::newRow("empty tag") << QString() << quint32(0xFFFFFFFF) << u"x"_s
                                   << QByteArray("|FFFFFFFF|0|011000|x|");
    }
    void Builds()
    {
        QFETCH(QString, tag);
        QFETCH(quint32, serial);
        QFETCH(QString, name);
        QFETCH(QByteArray, block);
        QCOMPARE(IdentificationBlock(tag, serial, name), block);
    }

    void FromThisComputer()
    {
        const QByteArray block = IdentificationBlock(u"ZVH"_s, VolumeSerialOfTempFolder(), ComputerName());
        // The pattern needs a non-empty name with no "|" in it.
        QVERIFY2(QRegularExpression(u"^ZVH\\|[0-9A-F]{8}\\|0\\|011000\\|[^|]+\\|$"_s)
                     .match(QString::fromLatin1(block))
                     .hasMatch(),
                 block.constData());
        QCOMPARE(VolumeSerialOfTempFolder(), VolumeSerialOfTempFolder()); // same volume, same number
        // ComputerName must match Qt's host name.
        QCOMPARE(ComputerName(), QSysInfo::machineHostName());
    }
};

QTEST_GUILESS_MAIN(TIdentificationTest)
#include "tst_identification.moc"
