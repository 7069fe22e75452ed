// How the real dialogs of Dialogs and the find and replace dialogs are laid out: fixed at their
// size (no minimise, maximise or resize handle), wide enough for their captions, and the file
// dialogs' columns wide enough for their texts.
#include "../common/MessageBoxLooks.h"

#include "Dialogs.h"
#include "FileWriter.h"
#include "FindReplace.h"
#include "SyntaxMemo.h"
#include "Themes.h"

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace {

using testcommon::onModal;

// A window the window manager neither resizes, minimises nor maximises.
void verifyFixed(QWidget *w)
{
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QCOMPARE(w->size(), w->minimumSize());
    const Qt::WindowFlags f = w->windowFlags();
    QVERIFY(!(f & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(f & Qt::WindowMaximizeButtonHint));
    QVERIFY(f & Qt::WindowCloseButtonHint);
    QVERIFY(f & Qt::WindowTitleHint);
}

// The caption in a bold title font, with room for the title bar's icon and buttons.
int titleNeed(const QWidget *w, const QString &caption)
{
    QFont f = w->font();
    f.setBold(true);
    return QFontMetrics(f).horizontalAdvance(caption) + 80;
}

} // namespace

class TestDialogLooks : public QObject
{
    Q_OBJECT

private slots:
    // Each caption the programs give an input query shows whole.
    void inputQueryFitsItsCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("go to line") << "Go to line" << "Line number:";
        QTest::newRow("new match file") << "Create new match file" << "Enter filename without extension:";
        QTest::newRow("long caption, short prompt") << "Rename the selected match file in the active folder" << "Name:";
    }
    void inputQueryFitsItsCaption()
    {
        QFETCH(QString, caption);
        QFETCH(QString, prompt);
        onModal(
            [&](QDialog *d) {
                QVERIFY(d->findChild<QLineEdit *>());
                QCOMPARE(d->windowTitle(), caption);
                verifyFixed(d);
                QCOMPARE(d->height(), d->sizeHint().height());
                QVERIFY(d->width() >= d->sizeHint().width());
                QVERIFY2(d->width() >= titleNeed(d, caption), qPrintable(QString::number(d->width())));
            },
            [&] {
                QString value = QStringLiteral("7");
                Dialogs::inputQuery(caption, prompt, value);
            });
    }

    void inputQueryAnswers_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void inputQueryAnswers()
    {
        QFETCH(bool, ok);
        QString value = QStringLiteral("7");
        bool answered = !ok;
        onModal(
            [&](QDialog *d) {
                auto *edit = d->findChild<QLineEdit *>();
                QVERIFY(edit);
                QCOMPARE(edit->text(), QStringLiteral("7"));
                edit->setText(QStringLiteral("42"));
                if (ok)
                    d->accept();
            },
            [&] { answered = Dialogs::inputQuery(QStringLiteral("Go to line"), QStringLiteral("Line number:"), value); });
        QCOMPARE(answered, ok);
        QCOMPARE(value, ok ? QStringLiteral("42") : QStringLiteral("7"));
    }

    void messageBoxFitsItsCaption()
    {
        const QString caption = QStringLiteral("Convert from AutoHotkey script to Espanso match file");
        onModal(
            [&](QDialog *d) {
                QVERIFY(qobject_cast<QMessageBox *>(d));
                QVERIFY2(d->width() >= titleNeed(d, caption), qPrintable(QString::number(d->width())));
            },
            [&] { Dialogs::messageBox(caption, QStringLiteral("Go on?"), Dialogs::Kind::Information, Dialogs::Buttons::OKCancel); });
    }

    // Lines that hold a path are broken to the usual width, or as wide as their path up to the
    // widest line (maxOf), so that a path that fits stays whole; a path wider than that is broken
    // after its slashes, and a name wider than that inside it. usualOf, maxOf: the texts whose
    // widths are the limits.
    void pathLayout_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("usualOf");
        QTest::addColumn<QString>("maxOf");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("widestOf"); // empty: no line holds a path
        const QString created = QStringLiteral("Match file created:\r\n");
        QTest::newRow("fits: whole, blanks and hyphens too")
            << created + "/home/me/My Documents/x-y.yml" << "" << "/home/me/My Documents/x-y.yml"
            << created + "/home/me/My Documents/x-y.yml" << "/home/me/My Documents/x-y.yml";
        QTest::newRow("too wide: broken after a slash, never at a blank of the path")
            << created + "/home/someone/My Long Documents Folder/base file.yml" << "" << "/home/someone/My Long Documents Folder/"
            << created + "/home/someone/My Long Documents Folder/\nbase file.yml" << "/home/someone/My Long Documents Folder/";
        QTest::newRow("quoted path in a sentence: whole on a line of its own")
            << "Cannot open file \"/tmp/some folder/c.ahk\". Gone" << "Cannot open file \"/tmp/some folder/"
            << "Cannot open file \"/tmp/some folder/"
            << "Cannot open file\n\"/tmp/some folder/c.ahk\". Gone" << "\"/tmp/some folder/c.ahk\". Gone";
        QTest::newRow("short quoted path in a long sentence: the usual width")
            << "\"/tmp/x.yml\" is not valid UTF-8" << "\"/tmp/x.yml\" is not valid" << "\"/tmp/x.yml\" is not valid UTF-8 text"
            << "\"/tmp/x.yml\" is not valid\nUTF-8" << "\"/tmp/x.yml\" is not valid";
        QTest::newRow("a name wider than the widest line is broken inside, nothing lost")
            << "/aaaaaaaaaaaaaaaaaaaa/b" << "" << "aaaaaaaa" << "/aaaaaaa\naaaaaaaa\naaaaa/b" << "aaaaaaaa";
        QTest::newRow("such a name with blanks: it fills the line, broken after a blank of it, the blank kept")
            << "/tmp/aaaa bbbb cccc/x.yml" << "" << "aaaa bbbb cc" << "/tmp/aaaa \nbbbb cccc/\nx.yml" << "/tmp/aaaa ";
        QTest::newRow("line endings kept, lines without a path left to the box")
            << "one two three four\n/tmp/folder/file.yml\r\nfour" << "/tmp/folder/" << "/tmp/folder/"
            << "one two three four\n/tmp/folder/\nfile.yml\r\nfour" << "/tmp/folder/";
        QTest::newRow("a word wider than the widest line, beside a path: broken inside")
            << "zzzzzzzzzzzz zz\n/a/b" << "zzzzzz" << "zzzzzz" << "zzzzzz\nzzzzzz zz\n/a/b" << "/a/b";
        QTest::newRow("no path") << "a b c d e f" << "a b" << "a b" << "a b c d e f" << "";
        QTest::newRow("and/or is no path") << "this and/or that" << "and/or" << "and/or" << "this and/or that" << "";
        QTest::newRow("no path, a word wider than the box: laid out as a path, broken inside")
            << "zzzzzzzzzzzz" << "zzzzz" << "zzzzz" << "zzzzz\nzzzzz\nzz" << "zzzzz";
        QTest::newRow("no path, a name wider than the box: on lines of its own, as wide as it needs")
            << "Do you overwrite zzzzzzzzzzzz?" << "Do you" << "zzzzzzzzzzzzzz" << "Do you\noverwrite\nzzzzzzzzzzzz?"
            << "zzzzzzzzzzzz?";
    }
    void pathLayout()
    {
        QFETCH(QString, text);
        QFETCH(QString, usualOf);
        QFETCH(QString, maxOf);
        QFETCH(QString, expected);
        QFETCH(QString, widestOf);
        const QFontMetrics fm(QApplication::font());
        int widest = -1;
        QCOMPARE(Dialogs::layoutMessagePaths(text, fm, fm.horizontalAdvance(usualOf), fm.horizontalAdvance(maxOf), &widest),
                 expected);
        QCOMPARE(widest, widestOf.isEmpty() ? 0 : fm.horizontalAdvance(widestOf));
    }

    // The real box, in a light and a dark theme: every line of its text inside the box, every
    // character shown, the path whole on one line where it fits the widest box the screen
    // allows, broken only after its slashes where it does not, and inside a name only where that
    // name alone is wider. A short path in a long message widens nothing: the box still wraps the
    // message's other lines (a label as narrow as the path cut them off).
    void messageBoxShowsAllItsText_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("path"); // the path the text holds
        // (a folder named with 144 letters)
        const QString deep = QStringLiteral("/home/someone/") + QString(144, QLatin1Char('m')) + QStringLiteral("/AutoHotKey.yml");
        const QString blanks = QStringLiteral("/home/someone/My Espanso Matches/personal base.yml");
        // (the longest name a file can have: 255 bytes)
        const QString longest = QString(251, QLatin1Char('n')) + QStringLiteral(".yml");
        const QString blanksDeep = QStringLiteral("/home/someone/My Espanso Matches/some more folders/with long names in "
                                                  "them/and yet another folder here/personal base.yml");
        const QString note = QStringLiteral("\r\n3 hotstrings were not converted:\r\n  1 with hotstring options (such as :*:)"
                                            "\r\n  1 with the replacement on the following lines\r\n  1 with blanks "
                                            "before the first colon");
        struct Case { const char *name; QString text, path; };
        const QList<Case> cases{
            {"short path, long lines",
             "The folder\r\n/tmp/someone/f2\r\nis not watched: changes that other programs make to its files "
             "will not be noticed.\r\n\r\nThe system's limit of file watches has been reached (Too many open "
             "files, code 24).",
             "/tmp/someone/f2"},
            {"path narrower than the box, then a long line",
             "The file\r\n/home/someone/.config/espanso/match/latin1.yml\r\nis not UTF-8 text (byte 0xe9 at "
             "offset 46): the file is not loaded; open it in another editor, which keeps its encoding",
             "/home/someone/.config/espanso/match/latin1.yml"},
            {"path wider than the box, then a long line",
             "Match file created:\r\n/home/someone/Documents/My Espanso Backups/espanso-match-files/"
             "personal-base.yml\r\n1 hotstring was not converted: 1 with hotstring options (such as a raw "
             "hotstring) that need a look of their own",
             "/home/someone/Documents/My Espanso Backups/espanso-match-files/personal-base.yml"},
            {"cannot open, a folder of 144 letters",
             "Cannot open file \"" + deep + "\". File does not exist", deep},
            {"match file created in such a folder", "Match file created:\r\n" + deep, deep},
            {"cannot create file in such a folder",
             "Cannot create file \"" + deep + "\". No such file or directory", deep},
            {"the AutoHotKey note under such a path", "Match file created:\r\n" + deep + note, deep},
            {"the AutoHotKey note under the source", "Converted from file:\r\n" + deep + note, deep},
            {"cannot write, blanks in the path",
             "Error saving: " + TFileWriteError(blanks, QStringLiteral("No space left on device")).Message(), blanks},
            {"cannot write, blanks in a path wider than the box",
             "Error saving: " + TFileWriteError(blanksDeep, QStringLiteral("No space left on device")).Message(),
             blanksDeep},
            {"short quoted path before a long sentence",
             "\"/tmp/x.yml\" is not valid UTF-8 (byte 0xfc at offset 40): Matchdash reads and writes UTF-8, and "
             "UTF-16 with a byte-order mark, so it does not load the file; open it in Matchsmith, which keeps its "
             "encoding",
             "/tmp/x.yml"},
            {"long quoted path before a long sentence",
             "\"" + deep + "\" is not valid UTF-8 (byte 0xfc at offset 40): Matchdash reads and writes UTF-8, and "
             "UTF-16 with a byte-order mark, so it does not load the file; open it in Matchsmith, which keeps its "
             "encoding",
             deep},
            {"confirm overwrite of a read-only file of the longest name",
             "Do you want to overwrite read only file " + longest + "?", longest},
            {"confirm overwrite of a file of the longest name", "Do you want to overwrite " + longest + "?", longest},
        };
        for (const auto &[kind, theme] : {std::pair{"light", 16}, std::pair{"dark", 17}})
            for (const Case &c : cases)
                QTest::addRow("%s, %s", c.name, kind) << theme << c.text << c.path;
    }
    void messageBoxShowsAllItsText()
    {
        QFETCH(int, theme);
        QFETCH(QString, text);
        QFETCH(QString, path);
        Themes::apply(theme);
        const testcommon::MessageBoxView view = testcommon::viewMessageBoxOf(
            [&] { Dialogs::messageBox(QStringLiteral("Error"), text, Dialogs::Kind::Error, Dialogs::Buttons::OK); });
        Themes::apply(Themes::NativeIndex);
        const QString hidden = testcommon::messageBoxHides(view, text, path);
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden));
    }

    void messageBoxKeepsPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("fits");
        QTest::newRow("fits the screen")
            << "/home/someone/Documents/My Espanso Backups/espanso-match-files/personal-base.yml" << true;
        QTest::newRow("wider than the screen allows")
            << "/home/someone/Documents/My Espanso Backups/espanso-match-files/personal/another folder/"
               "and another one/yet a deeper folder of matches/personal-base.yml"
            << false;
    }
    void messageBoxKeepsPaths()
    {
        QFETCH(QString, path);
        QFETCH(bool, fits);
        QStringList lines;
        int labelWidth = 0, widestLine = 0, pathWidth = 0;
        onModal(
            [&](QDialog *d) {
                auto *label = d->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
                QVERIFY(label);
                lines = label->text().split(QLatin1Char('\n'));
                labelWidth = label->width();
                pathWidth = label->fontMetrics().horizontalAdvance(path);
                for (const QString &l : std::as_const(lines))
                    widestLine = std::max(widestLine, label->fontMetrics().horizontalAdvance(l));
            },
            [&] {
                Dialogs::messageBox(QStringLiteral("Conversion complete"), QStringLiteral("Match file created:\r\n") + path,
                                    Dialogs::Kind::Information, Dialogs::Buttons::OK);
            });
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.first(), QStringLiteral("Match file created:\r"));
        const QStringList pathLines = lines.mid(1);
        // The label is as wide as its widest line: the text layout breaks none of them again.
        QVERIFY2(labelWidth >= widestLine, qPrintable(QStringLiteral("%1 < %2").arg(labelWidth).arg(widestLine)));
        QCOMPARE(pathLines.join(QString()), path);
        if (fits) {
            QVERIFY2(pathWidth > 500, "the path is not wider than the box's usual text width");
            QCOMPARE(pathLines.size(), 1);
        } else {
            QVERIFY(pathLines.size() > 1);
            for (qsizetype i = 0; i + 1 < pathLines.size(); ++i)
                QVERIFY2(pathLines.at(i).endsWith(QLatin1Char('/')), qPrintable(pathLines.at(i)));
        }
    }

    void findDialogsAreFixed_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("find") << false;
        QTest::newRow("replace") << true;
    }
    void findDialogsAreFixed()
    {
        QFETCH(bool, replace);
        std::unique_ptr<TFindDialog> d(replace ? new TReplaceDialog : new TFindDialog);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        verifyFixed(d.get());
        QVERIFY(d->width() >= d->sizeHint().width());
        QCOMPARE(d->height(), d->sizeHint().height());
        QVERIFY(d->width() >= titleNeed(d.get(), d->windowTitle()));
        QCOMPARE(d->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    }

    // The size, kind and date columns show their headers and texts whole.
    void fileDialogColumns_data()
    {
        QTest::addColumn<int>("which"); // 0 open, 1 save, 2 folder
        QTest::newRow("open") << 0;
        QTest::newRow("save") << 1;
        QTest::newRow("folder") << 2;
    }
    void fileDialogColumns()
    {
        QFETCH(int, which);
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("base.yml")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("matches:\n");
        f.close();
        const QString date = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
        onModal(
            [&](QDialog *d) {
                auto *fd = qobject_cast<QFileDialog *>(d);
                QVERIFY(fd);
                auto *tree = fd->findChild<QTreeView *>(QStringLiteral("treeView"));
                if (!tree) {
                    // Offscreen and under X the programs always build Qt's own dialog.
                    const QString platform = QGuiApplication::platformName();
                    if (platform == QLatin1String("offscreen") || platform == QLatin1String("xcb"))
                        QFAIL("Qt's own file dialog expected");
                    QSKIP("the platform's own file dialog");
                }
                QHeaderView *h = tree->header();
                const QFontMetrics head(h->font()), body(tree->font());
                for (int c = 1; c <= 3; ++c) {
                    const QString title = h->model()->headerData(c, Qt::Horizontal).toString();
                    // the title with the section's padding (6 each side) and the sort arrow
                    QVERIFY2(h->sectionSize(c) >= head.horizontalAdvance(title) + 12 + 12,
                             qPrintable(QStringLiteral("%1: %2").arg(title).arg(h->sectionSize(c))));
                }
                QVERIFY(h->sectionSize(3) >= body.horizontalAdvance(date) + 12);
                QVERIFY(h->sectionSize(2) >= body.horizontalAdvance(QStringLiteral("Folder")) + 12);
                // and the name keeps room
                QVERIFY(h->sectionSize(0) >= body.horizontalAdvance(QString(20, QLatin1Char('n'))));
            },
            [&] {
                if (which == 0)
                    Dialogs::openFile(QStringLiteral("Open"), dir.path(), QStringLiteral("YML files (*.yml)"));
                else if (which == 1)
                    Dialogs::saveFile(QStringLiteral("Save as"), dir.path(), QStringLiteral("a.yml"),
                                      QStringLiteral("YML files (*.yml)"), QStringLiteral("yml"));
                else
                    Dialogs::selectFolder(QStringLiteral("Select folder"), dir.path());
            });
    }
};

QTEST_MAIN(TestDialogLooks)
#include "tst_dialoglooks.moc"
