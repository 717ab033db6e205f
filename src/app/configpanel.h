#pragma once

#include "app/hub.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The configuration panel: the hub's settings as the user edits them. Every
// edit goes to the hub's fields at once (a start uses them as they stand);
// "Save configuration" writes them to zevoro.ini and the autostart entry.
class TConfigPanel : public QWidget
{
    Q_OBJECT

public:
    TConfigPanel(THub *hub, QWidget *parent = nullptr);

    // Puts the hub's settings into the controls; the change notifications
    // this raises are not user edits (SettingsLoading).
    void LoadSettings();
    bool SettingsLoading() const { return FSettingsLoading; }
    // While the system runs the six text fields are locked; the check boxes,
    // the save button and the link stay usable.
    void LockFields(bool locked);
    // The field the start check names (null for None).
    QLineEdit *FieldOf(TMissingField field) const;
    QLineEdit *InterfaceEdit() const { return FInterfaceEdit; }

private:
    QLineEdit *AddEdit(const char *name, bool digitsOnly, QString THubSettings::*field);
    void EditChange();
    void CheckClick();
    void FActivateCheckClick();
    void SaveConfigBtClick();
    void ClientLabelClick();

    THub *FHub;
    bool FSettingsLoading = false;
    QLineEdit *FInterfaceEdit;
    QLineEdit *FPortEdit;
    QLineEdit *FWarningEdit;
    QLineEdit *FTimeoutEdit;
    QLineEdit *FFHostEdit;
    QLineEdit *FFPortEdit;
    QCheckBox *FFActivateCheck;
    QCheckBox *FLaunchWinCheck;
    QPushButton *FSaveConfigBt;
};
