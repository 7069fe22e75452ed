// Matchdash's about box: the version, the home page and the acknowledgement of the software used.
#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

class QLabel;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QWidget;

namespace about {

// The text of the Uses page: the libraries and fonts this build of Matchdash contains.
QString AcknowledgementText();

// The address a click on a link of the Uses page opens: "www." gets the web scheme, any other
// address is opened as it is.
QUrl LinkTarget(const QString &address);

} // namespace about

class TfAbt : public QDialog
{
    Q_OBJECT
public:
    explicit TfAbt(QWidget *parent = nullptr);

    QTabWidget *PgCtrlAbt = nullptr;
    QWidget *TabAbt = nullptr, *TabUses = nullptr;
    QLabel *LblIcon = nullptr, *LblURL = nullptr, *ProductName = nullptr, *Comments = nullptr, *Version = nullptr,
           *Copyright = nullptr;
    QTextBrowser *REUses = nullptr;
    QPushButton *BtnOKAbt = nullptr, *BtnOKUses = nullptr;

public slots:
    void FormCreate();
    void FormShow();
    void PgCtrlAbtChange(int index);
    void REUsesLinkClick(const QUrl &url);
    void LblURLClick();
    void BtnOKAbtClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool FShown = false;
};
