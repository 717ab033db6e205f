#include "storage/hubsettings.h"

#include "app/version.h"
#include "storage/inifile.h"

namespace {

const QString Window = QStringLiteral("Window");
const QString Configuration = QStringLiteral("Configuration");

bool MinutesOf(const QString &text, int64_t *minutes)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (ok)
        *minutes = value;
    return ok;
}

} // namespace

int64_t LoadedSeconds(const QString &minutesText, int defaultMinutes)
{
    int64_t minutes = defaultMinutes;
    MinutesOf(minutesText, &minutes);
    return minutes * 60;
}

int64_t SavedSeconds(const QString &minutesText, int defaultMinutes, int64_t floor)
{
    const int64_t seconds = LoadedSeconds(minutesText, defaultMinutes);
    return seconds <= 0 ? floor : seconds;
}

THubSettings ReadHubSettings(TIniFile &ini, const QString &appKey, int defaultLeft, int defaultTop)
{
    THubSettings s;
    s.Version = ini.ReadString(appKey, QStringLiteral("Version"), QString());
    s.Left = ini.ReadInteger(Window, QStringLiteral("Left"), defaultLeft);
    s.Top = ini.ReadInteger(Window, QStringLiteral("Top"), defaultTop);
    s.Style = ini.ReadInteger(Window, QStringLiteral("Style"), 3);
    s.Interface = ini.ReadString(Configuration, QStringLiteral("Interface"), s.Interface);
    s.Port = ini.ReadString(Configuration, QStringLiteral("Port"), s.Port);
    s.Warningtime = ini.ReadString(Configuration, QStringLiteral("Warningtime"), s.Warningtime);
    s.Timeout = ini.ReadString(Configuration, QStringLiteral("Timeout"), s.Timeout);
    s.ForwardHost = ini.ReadString(Configuration, QStringLiteral("ForwardHost"), s.ForwardHost);
    s.ForwardPort = ini.ReadString(Configuration, QStringLiteral("ForwardPort"), s.ForwardPort);
    s.ForwardActivate = ini.ReadBool(Configuration, QStringLiteral("ForwardActivate"), false);
    s.AllowedSenders = ini.ReadString(Configuration, QStringLiteral("AllowedSenders"), QString());
    return s;
}

void WriteHubSettings(TIniFile &ini, const QString &appKey, const THubSettings &s)
{
    ini.WriteString(appKey, QStringLiteral("Version"), QLatin1StringView(BuildNumber));
    ini.WriteString(Configuration, QStringLiteral("Interface"), s.Interface);
    ini.WriteString(Configuration, QStringLiteral("Port"), s.Port);
    ini.WriteString(Configuration, QStringLiteral("Timeout"), s.Timeout);
    ini.WriteString(Configuration, QStringLiteral("Warningtime"), s.Warningtime);
    ini.WriteString(Configuration, QStringLiteral("ForwardHost"), s.ForwardHost);
    ini.WriteString(Configuration, QStringLiteral("ForwardPort"), s.ForwardPort);
    ini.WriteBool(Configuration, QStringLiteral("ForwardActivate"), s.ForwardActivate);
    ini.WriteString(Configuration, QStringLiteral("AllowedSenders"), s.AllowedSenders);
}

void WriteWindowSettings(TIniFile &ini, int left, int top, int style)
{
    ini.WriteInteger(Window, QStringLiteral("Left"), left);
    ini.WriteInteger(Window, QStringLiteral("Top"), top);
    ini.WriteInteger(Window, QStringLiteral("Style"), style);
}
