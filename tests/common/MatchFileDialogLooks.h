// How both programs' one-file dialogs (CSV export, file information) must
// look: a fixed size, no minimise or maximise button, and the status bar
// along the whole bottom edge with no strip of the window below or beside it.
#pragma once

#include "MatchFileDialog.h"

#include <QStatusBar>
#include <QtTest>

#include <memory>

namespace looks {

// The rows of a table over the one-file dialogs: a "dialog" column.
inline void addMatchFileDialogRows()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("CSV export") << "csv";
    QTest::newRow("file information") << "info";
}

// Opens the dialog of the current row (each program has its own CSV export
// and file information classes) and checks its layout.
template <class CsvDialog, class InfoDialog>
void checkMatchFileDialogLayout()
{
    QFETCH(QString, dialog);
    std::unique_ptr<TMatchFileDialog> d;
    if (dialog == QLatin1String("csv"))
        d = std::make_unique<CsvDialog>();
    else
        d = std::make_unique<InfoDialog>();
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    QCOMPARE(d->minimumSize(), d->maximumSize());
    QVERIFY(!(d->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    const QRect bar = d->StatusBar->geometry();
    QCOMPARE(bar.left(), 0);
    QCOMPARE(bar.right(), d->width() - 1);
    QCOMPARE(bar.bottom(), d->height() - 1);
}

} // namespace looks
