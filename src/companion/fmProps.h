// Matchdash's settings dialog: the update check, the order of match kinds for sorting, and the
// converter options.
#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

#include "WrapLabel.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QWidget;
class WebUpdate;

namespace props {

// "Date of next automatic check: ..." for an interval in days (0: none) counted from a date.
QString NextCheckText(int interval, const QDate &from);

// The texts of the sort list in the order the stored positions give (the default order when
// they are no permutation of 0..5).
QStringList SortListTexts(const QString &iniPath);

} // namespace props

class TfProps : public QDialog
{
    Q_OBJECT
public:
    explicit TfProps(QWidget *parent = nullptr);
    ~TfProps() override;

    // The opener sets one of these to 1: the page shown first.
    int TabUpdateTag = 0, TabSortTag = 0, TabCvTag = 0;

    QToolButton *BtnUpdate = nullptr, *BtnCv = nullptr, *BtnSort = nullptr;
    QTabWidget *PgCtrlNav = nullptr;
    QWidget *TabUpdate = nullptr, *TabSort = nullptr, *TabCv = nullptr;
    // Update page
    QGroupBox *GrpAuto = nullptr, *GrpMan = nullptr;
    QRadioButton *RadUp00 = nullptr, *RadUp03 = nullptr, *RadUp07 = nullptr, *RadUp28 = nullptr;
    QLabel *LblChkDat = nullptr, *LblVerLocal = nullptr, *LblVerWeb = nullptr;
    WrapLabel *PnlInfo = nullptr; // the outcome of the manual check
    QPushButton *BtnUpdateMan = nullptr, *BtnCloseUpdate = nullptr;
    QLabel *UrlDwnLbl = nullptr, *UrlChgLbl = nullptr;
    // Sort page
    QGroupBox *GrpSort = nullptr;
    QListWidget *ListBoxSort = nullptr;
    QPushButton *BtnUp = nullptr, *BtnDwn = nullptr, *BtnSaveSort = nullptr, *BtnCancelSort = nullptr;
    QCheckBox *ChkSortAll = nullptr;
    QPlainTextEdit *MemoSort = nullptr;
    // Convert page
    QLabel *URLHlpCv = nullptr;
    QGroupBox *GrpCv = nullptr;
    QPlainTextEdit *MemoCv = nullptr;
    QCheckBox *ChkCvWd = nullptr, *ChkCvSort = nullptr, *ChkCvCase = nullptr, *ChkCvDup = nullptr, *ChkCvLn = nullptr;
    QPushButton *BtnCloseCv = nullptr;

    // The update component: reads the product page of the update host (the setting
    // ComponentProps/UpdateHost) and compares its version with this one; it downloads nothing.
    WebUpdate *UpMan = nullptr;
    static QString UpdateHost();

    void RefreshUpDown();

public slots:
    void FormShow();
    void BtnUpdateClick();
    void BtnSortClick();
    void BtnCvClick();
    void TabUpdateShow();
    void RadUpValueChanged();
    void BtnUpdateManClick();
    void UpManBeforeGetInfo();
    void UpManAfterGetInfo(const QString &webVersion);
    void UpManNoUpdateFound(const QString &localVersion, const QString &webVersion);
    void UpManUpdateAvailable(const QString &localVersion, const QString &webVersion);
    void UpManDownloadError(const QString &message);
    void UrlDwnLblClick();
    void UrlChgLblClick();
    void TabSortShow();
    void ChkSortAllClick();
    void ListBoxSortClick();
    void BtnUpClick();
    void BtnDwnClick();
    void BtnSaveSortClick();
    void BtnCancelSortClick();
    void TabCvShow();
    void ChkCvSortClick();
    void ChkCvWdClick();
    void ChkCvCaseClick();
    void ChkCvDupClick();
    void ChkCvLnClick();
    void BtnClosePropsClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString IniPath() const;
    void WriteConvertKey(const QString &key, bool value);
    void ShowPage(QWidget *page);
    QWidget *BuildUpdatePage();
    QWidget *BuildSortPage();
    QWidget *BuildCvPage();
    bool FShown = false;
    bool FRadioAttached = true;
};
