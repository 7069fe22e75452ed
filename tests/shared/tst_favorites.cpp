// The favourites: their ini storage, their menu, and the organiser dialog driven offscreen
// through its buttons, with the file and folder dialogs answered by the Dialogs script.
#include "Dialogs.h"
#include "Favorites.h"
#include "FavoritesEditorForm.h"
#include "IniFile.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

#include <clocale>

using Dialogs::Answer;

namespace {

QStringList rowsOf(const TFavoritesEditorForm &f)
{
    return f.rows();
}

int selectedRow(const TFavoritesEditorForm &f)
{
    const auto sel = f.ListView1->selectedItems();
    return sel.isEmpty() ? -1 : f.ListView1->row(sel.first());
}

void selectRow(TFavoritesEditorForm &f, int row)
{
    f.ListView1->setCurrentRow(row);
    f.ListView1->item(row)->setSelected(true);
}

bool rowButtonsEnabled(const TFavoritesEditorForm &f)
{
    return f.BtnEdit->isEnabled() && f.BtnDel->isEnabled() && f.BtnUp->isEnabled() && f.BtnDn->isEnabled();
}

bool rowButtonsDisabled(const TFavoritesEditorForm &f)
{
    return !f.BtnEdit->isEnabled() && !f.BtnDel->isEnabled() && !f.BtnUp->isEnabled() && !f.BtnDn->isEnabled();
}

// Runs act on the organiser once it is the active modal window (act must close it).
class OnModal
{
public:
    explicit OnModal(std::function<void(TFavoritesEditorForm *)> act) : m_act(std::move(act))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            if (auto *f = qobject_cast<TFavoritesEditorForm *>(QApplication::activeModalWidget())) {
                m_timer.stop();
                m_seen = true;
                m_act(f);
            } else if (++m_tries > 1000) {
                m_timer.stop();
                if (QWidget *w = QApplication::activeModalWidget())
                    w->close();
            }
        });
        m_timer.start();
    }
    bool seen() const { return m_seen; }

private:
    std::function<void(TFavoritesEditorForm *)> m_act;
    QTimer m_timer;
    bool m_seen = false;
    int m_tries = 0;
};

} // namespace

class TstFavorites : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    QString yml1, yml2, folder1;

    QString iniPath() const { return tmp.filePath(QStringLiteral("prog.ini")); }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        qputenv("XDG_CONFIG_HOME", tmp.filePath(QStringLiteral("config")).toUtf8());
        QDir().mkpath(tmp.filePath(QStringLiteral("config/espanso/match")));
        yml1 = tmp.filePath(QStringLiteral("config/espanso/match/base.yml"));
        yml2 = tmp.filePath(QStringLiteral("other.yml"));
        folder1 = tmp.filePath(QStringLiteral("folder"));
        for (const QString &f : {yml1, yml2}) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("matches:\n");
        }
        QVERIFY(QDir().mkpath(folder1));
    }

    // ---- storage and menu ---------------------------------------------------------------------

    void storageKeysAndOrder()
    {
        QFile::remove(iniPath());
        IniMenuStorage storage(iniPath(), QStringLiteral("Favorites"));
        QVERIFY(storage.save({QStringLiteral("/b/x.yml"), QStringLiteral("/a")}));
        QCOMPARE(Ini::readInteger(iniPath(), QStringLiteral("Favorites"), QStringLiteral("Favorites_Count"), -1), 2);
        QCOMPARE(Ini::readString(iniPath(), QStringLiteral("Favorites"), QStringLiteral("Favorite0")), QStringLiteral("/b/x.yml"));
        QCOMPARE(Ini::readString(iniPath(), QStringLiteral("Favorites"), QStringLiteral("Favorite1")), QStringLiteral("/a"));
        QCOMPARE(storage.load(), (QStringList{"/b/x.yml", "/a"}));
        // a shorter list leaves no stale keys behind, an empty one no section
        QVERIFY(storage.save({QStringLiteral("/c")}));
        QCOMPARE(Ini::sectionKeys(iniPath(), QStringLiteral("Favorites")), (QStringList{"Favorites_Count", "Favorite0"}));
        QVERIFY(storage.save({}));
        QVERIFY(!Ini::sectionExists(iniPath(), QStringLiteral("Favorites")));
    }

    void storageReadsWhatIsStored_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("in order") << QByteArray("[Favorites]\nFavorites_Count=2\nFavorite0=/x\nFavorite1=/y\n")
                                  << QStringList{"/x", "/y"};
        QTest::newRow("names without case") << QByteArray("[FAVORITES]\nfavorites_count=1\nFAVORITE0=/x\n")
                                            << QStringList{"/x"};
        QTest::newRow("empty entry skipped") << QByteArray("[Favorites]\nFavorites_Count=3\nFavorite0=/x\nFavorite1=\nFavorite2=/z\n")
                                             << QStringList{"/x", "/z"};
        QTest::newRow("count short of the keys") << QByteArray("[Favorites]\nFavorites_Count=1\nFavorite0=/x\nFavorite1=/y\n")
                                                 << QStringList{"/x"};
        QTest::newRow("count not a number") << QByteArray("[Favorites]\nFavorites_Count=abc\nFavorite0=/x\n") << QStringList{};
        QTest::newRow("negative count") << QByteArray("[Favorites]\nFavorites_Count=-4\nFavorite0=/x\n") << QStringList{};
        QTest::newRow("no section") << QByteArray("[Other]\nFavorite0=/x\n") << QStringList{};
        QTest::newRow("count far past the keys") << QByteArray("[Favorites]\nFavorites_Count=2000000000\nFavorite0=/x\n")
                                                 << QStringList{"/x"};
    }

    void everyStoredEntryKept()
    {
        // A long list is read whole, and the next save writes it whole again.
        QStringList many;
        for (int i = 0; i < 1500; ++i)
            many << QStringLiteral("/fav/%1.yml").arg(i);
        QByteArray text("[Favorites]\nFavorites_Count=1500\n");
        for (int i = 0; i < many.size(); ++i)
            text += "Favorite" + QByteArray::number(i) + '=' + many.at(i).toUtf8() + '\n';
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();

        QMenu menu;
        Favorites fav;
        fav.storage().setFileName(iniPath());
        fav.setMenu(&menu);
        fav.load();
        QCOMPARE(fav.items(), many);
        QCOMPARE(fav.favoriteActions().size(), 1500);
        QVERIFY(fav.removeFavorite(QStringLiteral("/fav/1499.yml")));
        QVERIFY(fav.save());
        many.removeLast();
        QCOMPARE(IniMenuStorage(iniPath(), QStringLiteral("Favorites")).load(), many);
        QCOMPARE(Ini::readInteger(iniPath(), QStringLiteral("Favorites"), QStringLiteral("Favorites_Count"), -1), 1499);
    }

    void storageReadsWhatIsStored()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, expected);
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        QCOMPARE(IniMenuStorage(iniPath(), QStringLiteral("Favorites")).load(), expected);
    }

    void menuListsFavoritesBehindFixedItems()
    {
        QMenu menu;
        QAction *fixed = menu.addAction(QStringLiteral("Edit favorites"));
        Favorites fav;
        fav.setMenu(&menu);
        fav.setItems({yml1, folder1});
        QCOMPARE(menu.actions().size(), 3);
        QCOMPARE(menu.actions().first(), fixed);
        QCOMPARE(menu.actions().at(1)->text(), QDir::toNativeSeparators(yml1));
        QCOMPARE(menu.actions().at(2)->text(), QDir::toNativeSeparators(folder1));

        QSignalSpy clicked(&fav, &Favorites::favoriteClicked);
        menu.actions().at(2)->trigger();
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.first().first().toString(), folder1);

        // a rebuild replaces the items, the fixed one stays first
        fav.setItems({yml2});
        QCOMPARE(menu.actions().size(), 2);
        QCOMPARE(menu.actions().first(), fixed);
        QCOMPARE(menu.actions().at(1)->text(), QDir::toNativeSeparators(yml2));
    }

    void removingFromTheClickOfAnItem()
    {
        // The list changes from the click handler of the item itself.
        QMenu menu;
        Favorites fav;
        fav.setMenu(&menu);
        fav.setItems({QStringLiteral("/gone/a"), QStringLiteral("/gone/b")});
        connect(&fav, &Favorites::favoriteClicked, &fav, [&](const QString &p) { fav.removeFavorite(p); });
        fav.favoriteActions().at(0)->trigger();
        QCOMPARE(fav.items(), (QStringList{"/gone/b"}));
        QCOMPARE(menu.actions().size(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(fav.favoriteActions().size(), 1);
    }

    void removeFavorite_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("removed");
        QTest::newRow("only one, whatever the text") << QStringList{"/a"} << "/other" << QStringList{} << true;
        QTest::newRow("last equal entry") << QStringList{"/a", "/b", "/a"} << "/a" << QStringList{"/a", "/b"} << true;
        QTest::newRow("case counts") << QStringList{"/a", "/b"} << "/A" << QStringList{"/a", "/b"} << false;
        QTest::newRow("empty list") << QStringList{} << "/a" << QStringList{} << false;
    }

    void removeFavorite()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, path);
        QFETCH(QStringList, expected);
        QFETCH(bool, removed);
        Favorites fav;
        fav.setItems(items);
        QCOMPARE(fav.removeFavorite(path), removed);
        QCOMPARE(fav.items(), expected);
    }

    // ---- the organiser --------------------------------------------------------------------------

    void formLooksAsItShould()
    {
        TFavoritesEditorForm f;
        QCOMPARE(f.windowTitle(), QStringLiteral("Organize favorites"));
        QCOMPARE(f.objectName(), QStringLiteral("FavoritesEditorForm"));
        const std::pair<const char *, const char *> buttons[] = {
            {"BtnAddFile", "Add file"}, {"BtnAddFlr", "Add folder"}, {"BtnEdit", "Edit"}, {"BtnDel", "Delete"},
            {"BtnUp", "Move Up"}, {"BtnDn", "Move Down"}, {"BtnSort", "Sort"}, {"BtnOK", "OK"}, {"BtnCancel", "Cancel"}};
        for (const auto &[name, caption] : buttons) {
            auto *b = f.findChild<QPushButton *>(QLatin1String(name));
            QVERIFY2(b, name);
            QCOMPARE(b->text(), QLatin1String(caption));
        }
        QCOMPARE(f.BtnSort->toolTip(), QStringLiteral("Sort favorites alphabetically"));
        QVERIFY(f.findChild<QListWidget *>(QStringLiteral("ListView1")));
        QVERIFY(f.windowFlags().testFlag(Qt::Tool));
    }

    void rowButtonsFollowTheSelection()
    {
        TFavoritesEditorForm f;
        f.setRows({QStringLiteral("/a"), QStringLiteral("/b")});
        f.show();
        QVERIFY(rowButtonsDisabled(f));
        selectRow(f, 1);
        QVERIFY(rowButtonsEnabled(f));
        f.ListView1->clearSelection();
        QVERIFY(rowButtonsDisabled(f));
        // deleting the only row leaves the buttons disabled
        f.setRows({QStringLiteral("/only")});
        selectRow(f, 0);
        QTest::mouseClick(f.BtnDel, Qt::LeftButton);
        QVERIFY(rowsOf(f).isEmpty());
        QVERIFY(rowButtonsDisabled(f));
    }

    void addFile_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("refused");
        QTest::newRow("new file added at the end") << QStringList{"/a"} << false << false;
        QTest::newRow("same text refused") << QStringList{"@YML1@"} << false << true;
        QTest::newRow("differs only in case refused") << QStringList{"@YML1UPPER@"} << false << true;
        QTest::newRow("dialog cancelled") << QStringList{"/a"} << true << false;
    }

    void addFile()
    {
        QFETCH(QStringList, rows);
        QFETCH(bool, cancel);
        QFETCH(bool, refused);
        for (QString &r : rows)
            r.replace(QLatin1String("@YML1@"), yml1).replace(QLatin1String("@YML1UPPER@"), yml1.toUpper());
        TFavoritesEditorForm f;
        f.setRows(rows);
        Dialogs::DialogScript script;
        if (cancel)
            script.pathCancel();
        else
            script.path(yml1);
        if (refused)
            script.answer(Answer::Cancel);
        QTest::mouseClick(f.BtnAddFile, Qt::LeftButton);
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().at(0).type, Dialogs::QuestionType::OpenFile);
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("Add Favorite file"));
        QCOMPARE(script.questions().at(0).filter, QStringLiteral("YML files (*.yml)"));
        QCOMPARE(script.questions().at(0).folder, tmp.filePath(QStringLiteral("config/espanso/match")));
        if (refused) {
            QCOMPARE(script.questions().size(), 2);
            QCOMPARE(script.questions().at(1).text, QStringLiteral("File is already a Favorite"));
            QCOMPARE(script.questions().at(1).kind, Dialogs::Kind::Error);
            QCOMPARE(script.questions().at(1).buttons, Dialogs::Buttons::Cancel);
            QCOMPARE(rowsOf(f), rows);
        } else if (cancel) {
            QCOMPARE(rowsOf(f), rows);
        } else {
            QCOMPARE(rowsOf(f), rows + QStringList{yml1});
        }
    }

    void addFolder()
    {
        TFavoritesEditorForm f;
        f.setRows({QStringLiteral("/a")});
        {
            Dialogs::DialogScript script;
            script.path(folder1 + QLatin1Char('/'));
            QTest::mouseClick(f.BtnAddFlr, Qt::LeftButton);
            QVERIFY(script.unexpected().isEmpty());
            QCOMPARE(script.questions().at(0).type, Dialogs::QuestionType::SelectFolder);
            QCOMPARE(script.questions().at(0).caption, QStringLiteral("Select folder to add as favorite"));
        }
        QCOMPARE(rowsOf(f), (QStringList{"/a", folder1}));
        {
            Dialogs::DialogScript script;
            script.path(folder1.toUpper()).answer(Answer::Cancel);
            QTest::mouseClick(f.BtnAddFlr, Qt::LeftButton);
            QVERIFY(script.unexpected().isEmpty());
            QCOMPARE(script.questions().at(1).text, QStringLiteral("Folder is already a Favorite"));
            QCOMPARE(script.questions().at(1).buttons, Dialogs::Buttons::Cancel);
        }
        QCOMPARE(rowsOf(f), (QStringList{"/a", folder1}));
    }

    void editRow_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("answer"); // empty: cancel
        QTest::addColumn<int>("dialog");     // -1: none
        QTest::addColumn<QString>("expected");
        QTest::newRow("file replaced") << "@YML1@" << "@YML2@" << int(Dialogs::QuestionType::OpenFile) << "@YML2@";
        QTest::newRow("file dialog cancelled") << "@YML1@" << "" << int(Dialogs::QuestionType::OpenFile) << "@YML1@";
        QTest::newRow("folder replaced") << "@TMP@" << "@FOLDER@" << int(Dialogs::QuestionType::SelectFolder) << "@FOLDER@";
        QTest::newRow("gone: no dialog, unchanged") << "/no/such/thing" << "" << -1 << "/no/such/thing";
    }

    void editRow()
    {
        QFETCH(QString, row);
        QFETCH(QString, answer);
        QFETCH(int, dialog);
        QFETCH(QString, expected);
        auto fill = [&](QString s) {
            return s.replace(QLatin1String("@YML1@"), yml1).replace(QLatin1String("@YML2@"), yml2).replace(QLatin1String("@FOLDER@"), folder1).replace(QLatin1String("@TMP@"), tmp.path());
        };
        row = fill(row);
        answer = fill(answer);
        expected = fill(expected);
        TFavoritesEditorForm f;
        f.setRows({QStringLiteral("/first"), row});
        selectRow(f, 1);
        Dialogs::DialogScript script;
        if (dialog >= 0) {
            if (answer.isEmpty())
                script.pathCancel();
            else
                script.path(answer);
        }
        QTest::mouseClick(f.BtnEdit, Qt::LeftButton);
        QVERIFY(script.unexpected().isEmpty());
        if (dialog < 0) {
            QVERIFY(script.questions().isEmpty());
        } else {
            QCOMPARE(int(script.questions().at(0).type), dialog);
            if (dialog == int(Dialogs::QuestionType::OpenFile)) {
                QCOMPARE(script.questions().at(0).caption, QStringLiteral("Select Favorite file"));
                QCOMPARE(script.questions().at(0).filter, QStringLiteral("YML files (*.yml)"));
            }
        }
        QCOMPARE(rowsOf(f), (QStringList{"/first", expected}));
    }

    void deleteSelectsTheRowBefore_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("selected");
        QTest::newRow("middle") << 1 << QStringList{"/a", "/c"} << 0;
        QTest::newRow("last") << 2 << QStringList{"/a", "/b"} << 1;
        QTest::newRow("first") << 0 << QStringList{"/b", "/c"} << 0;
    }

    void deleteSelectsTheRowBefore()
    {
        QFETCH(int, row);
        QFETCH(QStringList, expected);
        QFETCH(int, selected);
        TFavoritesEditorForm f;
        f.setRows({QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")});
        selectRow(f, row);
        QTest::mouseClick(f.BtnDel, Qt::LeftButton);
        QCOMPARE(rowsOf(f), expected);
        QCOMPARE(selectedRow(f), selected);
        QVERIFY(rowButtonsEnabled(f));
    }

    void moveRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("selected");
        QTest::newRow("up") << 1 << true << QStringList{"/b", "/a", "/c"} << 0;
        QTest::newRow("down") << 1 << false << QStringList{"/a", "/c", "/b"} << 2;
        QTest::newRow("first up: unchanged") << 0 << true << QStringList{"/a", "/b", "/c"} << 0;
        QTest::newRow("last down: unchanged") << 2 << false << QStringList{"/a", "/b", "/c"} << 2;
    }

    void moveRows()
    {
        QFETCH(int, row);
        QFETCH(bool, up);
        QFETCH(QStringList, expected);
        QFETCH(int, selected);
        TFavoritesEditorForm f;
        f.setRows({QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")});
        selectRow(f, row);
        Dialogs::DialogScript script; // no message of any kind
        QTest::mouseClick(up ? f.BtnUp : f.BtnDn, Qt::LeftButton);
        QVERIFY(script.questions().isEmpty());
        QCOMPARE(rowsOf(f), expected);
        QCOMPARE(selectedRow(f), selected);
    }

    // Alphabetical with case ignored, also under the C locale (whose collation is by code).
    void sortRows_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("paths") << QStringList{"/m/z.yml", "/a/b", "/m/a.yml"} << QStringList{"/a/b", "/m/a.yml", "/m/z.yml"};
        QTest::newRow("case ignored") << QStringList{"/x/Zulu", "/x/apple", "/x/Alpha"}
                                      << QStringList{"/x/Alpha", "/x/apple", "/x/Zulu"};
        QTest::newRow("capital folder after small") << QStringList{"/Work/a.yml", "/home/b.yml"}
                                                    << QStringList{"/home/b.yml", "/Work/a.yml"};
    }
    void sortRows()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, sorted);
        const QByteArray collate = setlocale(LC_COLLATE, nullptr);
        const QLocale locale;
        setlocale(LC_COLLATE, "C.UTF-8");
        QLocale::setDefault(QLocale::c());
        struct Restore
        {
            QByteArray collate;
            QLocale locale;
            ~Restore()
            {
                setlocale(LC_COLLATE, collate.constData());
                QLocale::setDefault(locale);
            }
        } restore{collate, locale};
        TFavoritesEditorForm f;
        f.setRows(rows);
        selectRow(f, 0);
        QTest::mouseClick(f.BtnSort, Qt::LeftButton);
        QCOMPARE(rowsOf(f), sorted);
        // the selected row is still the selected one
        QCOMPARE(f.ListView1->selectedItems().first()->text(), rows.first());
    }

    // ---- through FavoritesEditor ----------------------------------------------------------------

    void okTakesNonEmptyRowsCancelNothing_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("OK: emptied row dropped, order kept") << true << QStringList{"/c", "/a"};
        QTest::newRow("Cancel: unchanged") << false << QStringList{"/a", "/b", "/c"};
    }

    void okTakesNonEmptyRowsCancelNothing()
    {
        QFETCH(bool, ok);
        QFETCH(QStringList, expected);
        QMenu menu;
        Favorites fav;
        fav.setMenu(&menu);
        fav.setItems({QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")});
        FavoritesEditor editor(&fav, CreateFavoritesEditorForm);
        QWidget owner;
        owner.show();
        QStringList shown;
        OnModal answer([&](TFavoritesEditorForm *f) {
            shown = f->rows();
            // move the last row to the top, then empty "/b" by editing it in place
            selectRow(*f, 2);
            QTest::mouseClick(f->BtnUp, Qt::LeftButton);
            QTest::mouseClick(f->BtnUp, Qt::LeftButton);
            QListWidgetItem *b = f->ListView1->item(2);
            f->ListView1->editItem(b);
            auto *line = f->ListView1->findChild<QLineEdit *>();
            if (line) {
                line->selectAll();
                QTest::keyClick(line, Qt::Key_Delete);
                QTest::keyClick(line, Qt::Key_Return);
            }
            QTest::mouseClick(ok ? f->BtnOK : f->BtnCancel, Qt::LeftButton);
        });
        QCOMPARE(editor.edit(&owner), ok);
        QVERIFY(answer.seen());
        QCOMPARE(shown, (QStringList{"/a", "/b", "/c"}));
        QCOMPARE(fav.items(), expected);
        QCOMPARE(fav.favoriteActions().size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(fav.favoriteActions().at(i)->data().toString(), expected.at(i));
    }
};

QTEST_MAIN(TstFavorites)
#include "tst_favorites.moc"
