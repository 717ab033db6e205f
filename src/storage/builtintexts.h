#pragma once

#include <QByteArray>
#include <QString>

// Fixed texts of the hub, held in the program as codec text and decoded when
// used (DecodeAnsi, then widened as Latin-1).
namespace BuiltIn {

QString InstanceMutexName();   // 11 characters; names the instance lock file
QString VendorFolder();        // 10 characters; first level of the data folder
QString AppKey();              // 6 characters; data folder, autostart entry, version section
QByteArray AppKeyEncoded();    // the app key as stored (codec text), for the contact query
QString MessageCaption();      // 39 characters; title of every message box
QString ClientDownloadUrl();   // 50 characters
QString ProductUrl();          // about box; shown from its eighth character on
QString HomeUrl();
QString ContactUrl();
QString InfoLine1();
QString InfoLine2();
QString ContactParam1();
QString ContactParam2();
QString IdentificationTag();

} // namespace BuiltIn
