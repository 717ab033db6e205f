#pragma once

#include <QDialog>
#include <QString>

class QImage;

// The about box: product name, icon and version, and three links to the
// maker's pages. Without desktop composition it has the plain light-grey look.
class TAboutForm : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutForm(QWidget *parent = nullptr);

    // "  " + product address from its eighth character + "  ".
    static QString PelkText();
    // The version line, a blank line and the two information lines.
    static QString InfoText();
    // The contact address with its query: parameter 1, the app key as stored,
    // "&", parameter 2, the identification block in codec text. The two codec
    // texts are percent-encoded so that "+", "/" and "=" reach the server as
    // they are.
    static QString ContactAddress();
    // The 200 x 100 picture behind the version text.
    static QImage GradientImage();

private:
    void PelkLabelClick();
    void HomeBtClick();
    void ContactBtClick();
};
