#pragma once

#include "app/hub.h"
#include "app/mainwindow.h"
#include "desktop/taskmessage.h"

#include <QFile>
#include <QLineEdit>
#include <QList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// One message box as the hub asked for it.
struct TShownMessage {
    QString Title;
    QString Main;
    QString Second;
    int Icon = 0;
    int Buttons = 0;
};

// Message boxes are answered by the test: each is recorded, and the answers
// queued by the test are given in order (OK when none is queued).
inline QList<TShownMessage> &ShownMessages()
{
    static QList<TShownMessage> shown;
    return shown;
}

inline QList<int> &QueuedAnswers()
{
    static QList<int> answers;
    return answers;
}

inline int AnswerMessage(const QString &title, const QString &mainText, const QString &secondText, int iconCode,
                         int buttons)
{
    ShownMessages().append({title, mainText, secondText, iconCode, buttons});
    return QueuedAnswers().isEmpty() ? TaskResultOk : QueuedAnswers().takeFirst();
}

inline QStringList ShownTexts()
{
    QStringList texts;
    for (const TShownMessage &m : ShownMessages())
        texts << m.Main;
    return texts;
}

// A hub with its main window over a private data folder, receiving on loopback.
class TFormFixture
{
public:
    TFormFixture() { SetTaskMessageHook(AnswerMessage); }
    ~TFormFixture() { SetTaskMessageHook(nullptr); }

    QString Folder() const { return FDir.path() + u'/'; }
    QString ReadFile(const QString &name) const
    {
        QFile f(Folder() + name);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void WriteFile(const QString &name, const QByteArray &text) const
    {
        QFile f(Folder() + name);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text);
    }

    // A fresh hub and window over the same folder; messages and answers reset.
    TMainForm &NewForm(bool autorun = false)
    {
        Form.reset();
        Hub = std::make_unique<THub>();
        Hub->SetLocalAddressSource([this] { return LocalAddresses; });
        ShownMessages().clear();
        QueuedAnswers().clear();
        Form = std::make_unique<TMainForm>(Hub.get(),
                                           TMainFormOptions{Folder(), autorun, [this] { return TrayAvailable; }});
        return *Form;
    }

    template <class T> T *Child(const char *name) const
    {
        return Form->findChild<T *>(QLatin1StringView(name));
    }

    // Types the fields a start on loopback needs, on a port the system picks.
    void GiveLoopbackFields() const
    {
        Child<QLineEdit>("InterfaceEdit")->setText(QStringLiteral("127.0.0.1"));
        Child<QLineEdit>("PortEdit")->setText(QStringLiteral("0"));
    }

private:
    QTemporaryDir FDir; // declared first: it outlives the hub and the window

public:
    bool TrayAvailable = true;
    // The link wants an address besides 127.0.0.1 to count as having a network.
    QStringList LocalAddresses{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")};
    std::unique_ptr<THub> Hub;
    std::unique_ptr<TMainForm> Form; // destroyed before its hub
};
