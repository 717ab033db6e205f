/*
 * Each BuiltIn accessor decodes its stored codec text on every call, passing it through DecodeAnsi
 * and then widening the bytes as Latin-1, so no decoded copy is kept between calls. AppKeyEncoded
 * alone skips decoding and returns the stored bytes as they are.
 */
#include "storage/builtintexts.h"

#include "storage/builtintextdata.h"
#include "storage/codec.h"

namespace {

// Decoded on every use, widened as Latin-1 (each byte one character).
QString Decoded(const char *codecText)
{
    // Latin-1 maps each byte to one character, so the result has exactly as many characters as
    // DecodeAnsi returns bytes.
    return QString::fromLatin1(DecodeAnsi(QByteArray(codecText)));
}

} // namespace

namespace BuiltIn {

QString InstanceMutexName() { return Decoded(Stored::InstanceMutexName); }
QString VendorFolder() { return Decoded(Stored::VendorFolder); }
QString AppKey() { return Decoded(Stored::AppKey); }
QByteArray AppKeyEncoded() { return QByteArray(Stored::AppKey); }
QString MessageCaption() { return Decoded(Stored::MessageCaption); }
QString ClientDownloadUrl() { return Decoded(Stored::ClientDownloadUrl); }
QString ProductUrl() { return Decoded(Stored::ProductUrl); }
QString HomeUrl() { return Decoded(Stored::HomeUrl); }
QString ContactUrl() { return Decoded(Stored::ContactUrl); }
QString InfoLine1() { return Decoded(Stored::InfoLine1); }
QString InfoLine2() { return Decoded(Stored::InfoLine2); }
QString ContactParam1() { return Decoded(Stored::ContactParam1); }
QString ContactParam2() { return Decoded(Stored::ContactParam2); }
QString IdentificationTag() { return Decoded(Stored::IdentificationTag); }

} // namespace BuiltIn
