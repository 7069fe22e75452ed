// How the shared dialogs look: the favourites organiser's rows keep the name of a long path, the
// date format builder's window icon is its own (not the error viewer's warning sign).
#include "FavoritesEditorForm.h"
#include "Glyphs.h"
#include "Themes.h"
#include "fDate.h"
#include "fError.h"

#include <QListWidget>
#include <QtTest>

Q_DECLARE_METATYPE(TDateProgram)
Q_DECLARE_METATYPE(TErrorViewerProgram)

class TestLooks : public QObject
{
    Q_OBJECT

    static QImage image(const QIcon &icon) { return icon.pixmap(32, 32).toImage(); }

private slots:
    // A long row loses the middle of its folder, never its last name; a short one shows whole.
    void favouriteRowsKeepTheName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("file deep down")
            << "/home/someone/.config/espanso/match/a folder with a rather long name/another level/of folders/"
               "work-signatures.yml"
            << "/work-signatures.yml";
        QTest::newRow("folder deep down")
            << "/home/someone/.config/espanso/match/a folder with a rather long name/another level/of folders/"
               "packages"
            << "/packages";
        QTest::newRow("short path") << "/home/a.yml" << "/home/a.yml";
    }
    void favouriteRowsKeepTheName()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        TFavoritesEditorForm form;
        form.setRows({path});
        form.adjustSize(); // as the favourites editor fits it
        QVERIFY(form.width() >= 560);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *delegate = qobject_cast<TFavoriteRowDelegate *>(form.ListView1->itemDelegate());
        QVERIFY(delegate);
        const QModelIndex index = form.ListView1->model()->index(0, 0);
        QStyleOptionViewItem option;
        option.initFrom(form.ListView1->viewport());
        option.rect = form.ListView1->visualRect(index);
        option.widget = form.ListView1;
        const QString shown = delegate->DisplayedText(option, index);
        QVERIFY2(shown.endsWith(name), qPrintable(shown));
        QVERIFY2(form.ListView1->fontMetrics().horizontalAdvance(shown) <= option.rect.width(), qPrintable(shown));
        if (shown != path)
            QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        else
            QCOMPARE(name, path);
        // the row itself keeps the whole path
        QCOMPARE(form.rows(), QStringList{path});
    }

    // The window icon of the date format builder in each program, told apart from the error
    // viewer's warning sign.
    void dateBuilderIcon_data()
    {
        QTest::addColumn<TDateProgram>("program");
        QTest::addColumn<TErrorViewerProgram>("viewerProgram");
        QTest::newRow("Matchsmith") << TDateProgram::Matchsmith << TErrorViewerProgram::Matchsmith;
        QTest::newRow("Matchdash") << TDateProgram::Matchdash << TErrorViewerProgram::Matchdash;
    }
    void dateBuilderIcon()
    {
        QFETCH(TDateProgram, program);
        QFETCH(TErrorViewerProgram, viewerProgram);
        TfDate date(program);
        TfError viewer(viewerProgram);
        const QImage shown = image(date.windowIcon());
        QVERIFY(!shown.isNull());
        QVERIFY(shown != image(viewer.windowIcon()));
        Glyphs::ImageList *list = program == TDateProgram::Matchsmith ? Glyphs::ILExtra() : Glyphs::ILExtraDash();
        const int calendar = list->indexOf(QStringLiteral("fa-calendar"));
        QVERIFY(calendar >= 0);
        QCOMPARE(shown, image(list->icon(calendar)));
    }
};

QTEST_MAIN(TestLooks)
#include "tst_looks.moc"
