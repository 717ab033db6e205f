#pragma once

#include <QObject>
#include <functional>

class QSystemTrayIcon;

// The hub's tray icon: the product icon with its hint, hidden at start.
// Whether the desktop offers a tray is asked each time it matters (a panel
// may come up after the hub); tests give the answer instead.
class TTrayControl : public QObject
{
    Q_OBJECT

public:
    using TAvailability = std::function<bool()>;

    // available: empty asks the desktop.
    explicit TTrayControl(TAvailability available = {}, QObject *parent = nullptr);
    ~TTrayControl() override;

    bool Available() const;
    bool IsVisible() const;
    void SetVisible(bool visible);
    QSystemTrayIcon *Icon() const { return FIcon; }

signals:
    // A click (or double click) on the icon.
    void Clicked();

private:
    TAvailability FAvailable;
    QSystemTrayIcon *FIcon;
};
