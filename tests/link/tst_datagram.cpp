/*
 * Checks the frame codec on its own. EncodeDatagram writes four magic bytes, then the packet id,
 * the function code and the data length as little-endian 16-bit values, then the data.
 * ReadReceivedDatagram decides which byte runs are accepted and where their data lies. Table rows
 * pin the receive rule at each size boundary, and a round trip ties both sides together.
 */
#include "link/datagram.h"

#include <QTest>

class TestDatagram : public QObject
{
    Q_OBJECT

  private slots:
    void EncodeLayout();
    void EncodeCutsAtFrameSize();
    void ReceiveRule_data();
    void ReceiveRule();
    void RoundTrip();
};

void TestDatagram::EncodeLayout()
{
    const QByteArray out = EncodeDatagram(0x1234, 0xABCD, QByteArray("hi"));
    // 0x1234 goes out as 34 12 and 0xABCD as CD AB. The length field 02 00 counts only the data,
    // so a frame is 10 header bytes plus data, and empty data gives exactly 10.
    QCOMPARE(out, QByteArray("ZQP!\x34\x12\xCD\xAB\x02\x00hi", 12));
    QCOMPARE(EncodeDatagram(1, 0, QByteArray()), QByteArray("ZQP!\x01\x00\x00\x00\x00\x00", 10));
}

void TestDatagram::EncodeCutsAtFrameSize()
{
    const QByteArray out = EncodeDatagram(7, 1, QByteArray(2000, 'x'));
    // 2000 data bytes do not fit one frame. The output stops at MaxDatagramSize and the length
    // field is lowered to match, so the frame stays consistent with itself.
    QCOMPARE(out.size(), MaxDatagramSize);
    TDatagramHeader header;
    QVERIFY(ReadDatagramHeader(out.constData(), out.size(), &header));
    QCOMPARE(int(header.DataLength), MaxDatagramData);
}

static QByteArray Header(uint16_t length, const char *magic = "ZQP!")
{
    QByteArray out(magic, 4);
    // Bytes 05 00 and 09 00 give packet id 5 and function code 9, which ReceiveRule checks on
    // every accepted row.
    out += QByteArray("\x05\x00\x09\x00", 4);
    out += char(length & 0xFF);
    out += char(length >> 8);
    return out;
}

void TestDatagram::ReceiveRule_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("empty") << QByteArray() << false << QByteArray();
    QTest::newRow("9 bytes") << Header(0).left(9) << false << QByteArray();
    QTest::newRow("header only") << Header(0) << true << QByteArray();
    // The magic is not checked on receive. Refusal comes from under 10 bytes, a length field
    // beyond the arrived bytes, or a datagram over the size limit.
    QTest::newRow("wrong magic delivered") << Header(3, "XXXX") + "abc" << true << QByteArray("abc");
    QTest::newRow("bytes beyond length cut") << Header(2) + "abcdef" << true << QByteArray("ab");
    QTest::newRow("length larger than arrived") << Header(4) + "abc" << false << QByteArray();
    QTest::newRow("length 65535, nothing behind") << Header(65535) << false << QByteArray();
    // 10 header bytes plus 1014 data bytes make 1024, which is accepted. One more trailing byte
    // refuses the datagram even though its length field still says 1014.
    QTest::newRow("1024 bytes") << Header(1014) + QByteArray(1014, 'q') << true << QByteArray(1014, 'q');
    QTest::newRow("1025 bytes") << Header(1014) + QByteArray(1015, 'q') << false << QByteArray();
    QTest::newRow("65507 bytes") << Header(10) + QByteArray(65497, 'q') << false << QByteArray();
}

void TestDatagram::ReceiveRule()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    QFETCH(QByteArray, data);

    TReceivedDatagram out;
    QCOMPARE(ReadReceivedDatagram(bytes.constData(), bytes.size(), &out), accepted);
    if (!accepted)
        return;
    QCOMPARE(out.Fun, uint16_t(9));
    QCOMPARE(out.PacketId, uint16_t(5));
    QCOMPARE(QByteArray(out.Data, out.DataLength), data);
    // Data points into the caller's buffer rather than a copy, so its end must never pass the
    // bytes that arrived.
    QVERIFY(out.Data + out.DataLength <= bytes.constData() + bytes.size());
}

void TestDatagram::RoundTrip()
{
    QByteArray data;
    for (int i = 0; i < MaxDatagramData; ++i)
        data += char(i * 7);
    // Packet id 65535 and function code 513 use both bytes of each field. The payload of i * 7
    // wraps through many byte values.
    const QByteArray wire = EncodeDatagram(65535, 513, data);
    TReceivedDatagram out;
    QVERIFY(ReadReceivedDatagram(wire.constData(), wire.size(), &out));
    QCOMPARE(out.PacketId, uint16_t(65535));
    QCOMPARE(out.Fun, uint16_t(513));
    QCOMPARE(QByteArray(out.Data, out.DataLength), data);
}

QTEST_APPLESS_MAIN(TestDatagram)
#include "tst_datagram.moc"
