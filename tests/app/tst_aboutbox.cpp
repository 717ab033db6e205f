/*
 * Checks the about box: its fixed geometry and colours, that its label texts fit, the texts built
 * from the built-in strings, the contact address carrying a percent-encoded identification block,
 * and the gradient picture. Each test builds its own TAboutForm.
 */
#include "app/aboutbox.h"
#include "desktop/identification.h"
#include "desktop/systemfacts.h"
#include "resources/resources.h"
#include "storage/builtintexts.h"
#include "storage/codec.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

class TestAboutBox : public QObject
{
    Q_OBJECT

    template <class T> static T *Child(QWidget *box, const char *name)
    {
        return box->findChild<T *>(QLatin1StringView(name));
    }

private slots:
    // Resources are set up once for all tests, before the first box is built.
    void initTestCase() { InitResources(); }

    void fallbackLook()
    {
        TAboutForm box;
        QCOMPARE(box.windowTitle(), u"About..."_qs);
        QCOMPARE(box.size(), QSize(400, 170));
        QCOMPARE(box.minimumSize(), box.maximumSize()); // not resizable
        QCOMPARE(box.palette().color(QPalette::Window), QColor(240, 240, 240));
        QCOMPARE(box.font().pixelSize(), 11);
        QCOMPARE(Child<QWidget>(&box, "IconImage")->geometry(), QRect(13, 15, 128, 128));
        // The icon label must hold a pixmap, not just occupy its rectangle.
        QVERIFY(!Child<QLabel>(&box, "IconImage")->pixmap().isNull());
        QCOMPARE(Child<QWidget>(&box, "PelkImage")->geometry(), QRect(352, 6, 48, 30));
        QVERIFY(box.rect().contains(Child<QWidget>(&box, "PelkImage")->geometry()));
        QCOMPARE(Child<QWidget>(&box, "BakPanel")->geometry(), QRect(150, 60, 250, 110));
        QCOMPARE(Child<QWidget>(&box, "HomeBt")->geometry(), QRect(25, 79, 90, 25));
        QCOMPARE(Child<QWidget>(&box, "ContactBt")->geometry(), QRect(135, 79, 90, 25));
        QCOMPARE(Child<QWidget>(&box, "HomeBt")->toolTip(), u"Visit our home page"_qs);
        QCOMPARE(Child<QWidget>(&box, "ContactBt")->toolTip(), u"Send us your comments or suggestions"_qs);
        QCOMPARE(Child<QLabel>(&box, "ProdNameLabel")->text(), u"  Kovatel  \n  Information hub "_qs);
    }

    void textsFitTheirLabels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("ProdNameLabel") << u"ProdNameLabel"_qs;
        QTest::newRow("PelkLabel") << u"PelkLabel"_qs;
        QTest::newRow("InfoLabel") << u"InfoLabel"_qs;
    }

    void textsFitTheirLabels()
    {
        QFETCH(QString, name);
        TAboutForm box;
        auto *label = box.findChild<QLabel *>(name);
        // The label's word-wrap setting joins the alignment flags, so the measured rectangle wraps
        // as the label does.
        const int wrap = label->wordWrap() ? int(Qt::TextWordWrap) : 0;
        const QRect needed =
            label->fontMetrics().boundingRect(label->rect(), int(label->alignment()) | wrap, label->text());
        // On failure the message gives the size the text needs, in the form "InfoLabel needs
        // 260x90".
        QVERIFY2(label->rect().contains(needed), qPrintable(name + u" needs "_qs + QString::number(needed.width()) +
                                                            u"x"_qs + QString::number(needed.height())));
    }

    void texts()
    {
        TAboutForm box;
        const QString product = BuiltIn::ProductUrl();
        // The label text is the product address without its first seven characters, with two
        // blanks on each side.
        QCOMPARE(TAboutForm::PelkText(), u"  "_qs + product.mid(7) + u"  "_qs);
        QCOMPARE(Child<QLabel>(&box, "PelkLabel")->text(), TAboutForm::PelkText());
        QCOMPARE(Child<QLabel>(&box, "PelkLabel")->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(TAboutForm::InfoText(), u"version 1.1 (build 011000)\n\n"_qs + BuiltIn::InfoLine1() + u'\n' +
                                             BuiltIn::InfoLine2());
        QCOMPARE(Child<QLabel>(&box, "InfoLabel")->text(), TAboutForm::InfoText());
    }

    void contactAddressCarriesTheIdentification()
    {
        const QString address = TAboutForm::ContactAddress();
        const QString prefix = BuiltIn::ContactUrl() + u'?' + BuiltIn::ContactParam1();
        QVERIFY(address.startsWith(prefix));
        // StrictMode rejects an address holding characters that must be percent-encoded.
        const QUrl url(address, QUrl::StrictMode);
        QVERIFY(url.isValid());
        // The server reads back the codec texts exactly, "+", "/" and "=" included.
        const QString query = address.mid(prefix.size());
        // The first parameter runs up to the first "&"; its decoded bytes must equal the encoded
        // application key.
        const qsizetype amp = query.indexOf(u'&');
        QVERIFY(amp > 0);
        QCOMPARE(QByteArray::fromPercentEncoding(query.left(amp).toLatin1()), BuiltIn::AppKeyEncoded());
        const QString rest = query.mid(amp + 1);
        QVERIFY(rest.startsWith(BuiltIn::ContactParam2()));
        const QByteArray id = QByteArray::fromPercentEncoding(rest.mid(BuiltIn::ContactParam2().size()).toLatin1());
        // Rebuilds the identification block from the same machine facts, then checks that the
        // address holds its encoding and that decoding gives the block back.
        const QByteArray block =
            IdentificationBlock(BuiltIn::IdentificationTag(), VolumeSerialOfTempFolder(), ComputerName());
        QCOMPARE(id, EncodeAnsi(block));
        QCOMPARE(DecodeAnsi(id), block);
        // Each of these codec characters must appear only in escaped form in the raw query text.
        for (QChar c : rest.mid(BuiltIn::ContactParam2().size()))
            QVERIFY2(c != u'+' && c != u'/' && c != u'=', "codec characters must be percent-encoded");
    }

    void gradientPicture()
    {
        TAboutForm box;
        auto *picture = Child<QLabel>(&box, "BakImage");
        QCOMPARE(picture->geometry(), QRect(2, 2, 200, 100));
        const QImage image = picture->pixmap().toImage();
        QCOMPARE(image.size(), QSize(200, 100));
        // The top-left and bottom-right pixels pin the two ends of the gradient.
        QCOMPARE(image.pixelColor(0, 0), QColor(241, 240, 239));
        QCOMPARE(image.pixelColor(199, 99), QColor(172, 167, 162));
        // Both pictures are compared in one pixel format, so a format difference alone does not
        // fail the test.
        QCOMPARE(TAboutForm::GradientImage(), image.convertToFormat(TAboutForm::GradientImage().format()));
    }
};

QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
