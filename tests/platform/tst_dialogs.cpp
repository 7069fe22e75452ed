#include "Dialogs.h"
#include "Themes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace Dialogs;

Q_DECLARE_METATYPE(Dialogs::Buttons)
Q_DECLARE_METATYPE(Dialogs::Answer)

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void scriptedAnswersAreRecorded()
    {
        DialogScript script;
        script.answer(Answer::Yes).answer(Answer::Cancel).input("new").path("/tmp/x.yml");
        QCOMPARE(messageBox("Confirm delete", "Do you want to delete base.yml?", Kind::Confirmation, Buttons::YesNo),
                 Answer::Yes);
        QCOMPARE(messageBox("Confirm save", "Do you want to save changes to a.yml?", Kind::Confirmation,
                            Buttons::YesNoCancelAll),
                 Answer::Cancel);
        QString name = "base";
        QVERIFY(inputQuery("Rename File", "Enter new filename without extension:", name));
        QCOMPARE(name, QString("new"));
        QCOMPARE(openFile("Open file in editor", "/work", "YML files (*.yml)"), QString("/tmp/x.yml"));

        const QList<Question> &q = script.questions();
        QCOMPARE(q.size(), 4);
        QCOMPARE(q[0].type, QuestionType::Message);
        QCOMPARE(q[0].caption, QString("Confirm delete"));
        QCOMPARE(q[0].text, QString("Do you want to delete base.yml?"));
        QCOMPARE(q[0].kind, Kind::Confirmation);
        QCOMPARE(q[0].buttons, Buttons::YesNo);
        QCOMPARE(q[1].buttons, Buttons::YesNoCancelAll);
        QCOMPARE(q[2].type, QuestionType::Input);
        QCOMPARE(q[2].text, QString("Enter new filename without extension:"));
        QCOMPARE(q[2].value, QString("base")); // the preset as asked
        QCOMPARE(q[3].type, QuestionType::OpenFile);
        QCOMPARE(q[3].folder, QString("/work"));
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.pendingAnswers(), 0);
    }

    void unexpectedQuestions_data()
    {
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<bool>("scriptAnswer");
        QTest::addColumn<Answer>("scripted");
        QTest::addColumn<Answer>("expected");
        QTest::newRow("no answer, yes/no/cancel") << Buttons::YesNoCancel << false << Answer::OK << Answer::Cancel;
        QTest::newRow("no answer, ok/cancel") << Buttons::OKCancel << false << Answer::OK << Answer::Cancel;
        QTest::newRow("no answer, yes/no") << Buttons::YesNo << false << Answer::OK << Answer::No;
        QTest::newRow("no answer, ok") << Buttons::OK << false << Answer::OK << Answer::OK;
        QTest::newRow("All on a box without All") << Buttons::YesNoCancel << true << Answer::All << Answer::Cancel;
        QTest::newRow("Yes on an OK box") << Buttons::OK << true << Answer::Yes << Answer::OK;
    }

    void unexpectedQuestions()
    {
        QFETCH(Buttons, buttons);
        QFETCH(bool, scriptAnswer);
        QFETCH(Answer, scripted);
        QFETCH(Answer, expected);
        DialogScript script;
        if (scriptAnswer)
            script.answer(scripted);
        if (scriptAnswer)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Dialogs: scripted answer .* does not fit.*"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Dialogs: unexpected question.*"));
        const Answer a = messageBox("Caption", "Text", Kind::Warning, buttons);
        QCOMPARE(a, expected);
        QCOMPARE(script.unexpected().size(), 1);
        QCOMPARE(script.unexpected().first().caption, QString("Caption"));
        QVERIFY(script.unexpected().first().unexpected);
    }

    void answerOfTheWrongSortIsUnexpected()
    {
        DialogScript script;
        script.path("/tmp/a.yml");
        QString v = "keep";
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Dialogs: unexpected question.*"));
        QVERIFY(!inputQuery("Rename File", "Enter new filename without extension:", v));
        QCOMPARE(v, QString("keep"));
        QCOMPARE(script.unexpected().size(), 1);
        QCOMPARE(script.unexpected().first().type, QuestionType::Input);
        // The path answer is still there for the file dialog.
        QCOMPARE(saveFile("Save as", "/tmp", "a", "YML files (*.yml)", "yml"), QString("/tmp/a.yml"));
        QCOMPARE(script.pendingAnswers(), 0);
    }

    void cancelledInputAndFileDialogs()
    {
        DialogScript script;
        script.inputCancel().pathCancel().pathCancel();
        QString v = "old";
        QVERIFY(!inputQuery("Rename File", "prompt", v));
        QCOMPARE(v, QString("old"));
        QCOMPARE(saveFile("Save as", "/tmp", "Untitled01", "YML files (*.yml)", "yml"), QString());
        QCOMPARE(selectFolder("Select folder", "/tmp"), QString());
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().at(1).value, QString("Untitled01"));
        QCOMPARE(script.questions().at(1).defaultExtension, QString("yml"));
        QCOMPARE(script.questions().at(2).type, QuestionType::SelectFolder);
    }

    // A folder chooser opened on a folder that does not exist would show
    // nothing to choose: it starts in the nearest folder that does.
    void folderChooserStartsInAFolderThatExists_data()
    {
        QTest::addColumn<QString>("folder"); // "<tmp>" stands for an existing folder
        QTest::addColumn<QString>("start");  // "<home>": the home folder
        QTest::newRow("existing folder") << "<tmp>" << "<tmp>";
        QTest::newRow("missing folder in an existing one") << "<tmp>/Desktop/sub" << "<tmp>";
        QTest::newRow("nothing above but the root") << "/no/such/Desktop" << "<home>";
        QTest::newRow("none given") << "" << "<home>";
        QTest::newRow("a file, not a folder") << "<tmp>/file" << "<tmp>";
    }
    void folderChooserStartsInAFolderThatExists()
    {
        QFETCH(QString, folder);
        QFETCH(QString, start);
        QTemporaryDir tmp;
        QFile file(tmp.filePath(QStringLiteral("file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        folder.replace(QStringLiteral("<tmp>"), tmp.path());
        start.replace(QStringLiteral("<tmp>"), tmp.path()).replace(QStringLiteral("<home>"), QDir::homePath());
        DialogScript script;
        script.pathCancel();
        QCOMPARE(selectFolder(QStringLiteral("Select folder"), folder), QString());
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().at(0).folder, start);
        QVERIFY(QFileInfo(script.questions().at(0).folder).isDir());
        QCOMPARE(Dialogs::startFolder(folder), start);
    }

    void saveFileAddsDefaultExtension_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no extension") << "/tmp/base" << "/tmp/base.yml";
        QTest::newRow("own extension") << "/tmp/notes.md" << "/tmp/notes.md";
        QTest::newRow("dot in folder") << "/tmp/a.b/base" << "/tmp/a.b/base.yml";
    }

    void saveFileAddsDefaultExtension()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        DialogScript script;
        script.path(chosen);
        QCOMPARE(saveFile("Save as", "/tmp", QString(), "YML files (*.yml)", "yml"), expected);
    }

    void nestedScripts()
    {
        DialogScript outer;
        outer.answer(Answer::No);
        {
            DialogScript inner;
            inner.answer(Answer::Yes);
            QCOMPARE(messageBox("c", "t", Kind::Confirmation, Buttons::YesNo), Answer::Yes);
            QCOMPARE(inner.questions().size(), 1);
        }
        QCOMPARE(messageBox("c", "t", Kind::Confirmation, Buttons::YesNo), Answer::No);
        QCOMPARE(outer.questions().size(), 1);
    }

    void plainMessageUsesProgramCaption()
    {
        QGuiApplication::setApplicationDisplayName("Matchsmith");
        DialogScript script;
        script.answer(Answer::OK);
        showMessage("Please select a file to rename.");
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().first().caption, QString("Matchsmith"));
        QCOMPARE(script.questions().first().kind, Kind::None);
        QCOMPARE(script.questions().first().buttons, Buttons::OK);
    }

    // The real box (no script): its buttons, the All button, and its place
    // over the active window.
    void realMessageBox_data()
    {
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<QString>("click");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<Answer>("expected");
        QTest::newRow("all") << Buttons::YesNoCancelAll << "All" << QStringList({"&Yes", "&No", "Cancel", "All"})
                             << Answer::All;
        QTest::newRow("yes") << Buttons::YesNoCancel << "&Yes" << QStringList({"&Yes", "&No", "Cancel"}) << Answer::Yes;
        QTest::newRow("cancel") << Buttons::OKCancel << "Cancel" << QStringList({"OK", "Cancel"}) << Answer::Cancel;
        QTest::newRow("escape on yes/no") << Buttons::YesNo << "<escape>" << QStringList({"&Yes", "&No"})
                                          << Answer::No;
        QTest::newRow("cancel alone") << Buttons::Cancel << "Cancel" << QStringList({"Cancel"}) << Answer::Cancel;
        QTest::newRow("escape on cancel alone") << Buttons::Cancel << "<escape>" << QStringList({"Cancel"})
                                                << Answer::Cancel;
    }

    // A real box follows the theme: in a dark theme it is drawn dark, as the main window is.
    void messageBoxFollowsTheTheme_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<bool>("active"); // whether the program has an active window
        QTest::newRow("dark") << 7 << true; // Material Dark
        QTest::newRow("light") << 8 << true; // Material Light
        QTest::newRow("dark after light") << -1 << true;
        QTest::newRow("dark, no active window") << 7 << false;
    }
    void messageBoxFollowsTheTheme()
    {
        QFETCH(int, theme);
        QFETCH(bool, active);
        if (theme < 0) {
            Themes::apply(8);
            theme = 17; // Windows 10 Dark
        }
        const bool dark = Themes::apply(theme);
        QMainWindow main;
        if (active) {
            main.setGeometry(100, 100, 400, 300);
            main.show();
            QApplication::setActiveWindow(&main);
            QVERIFY(QTest::qWaitForWindowActive(&main));
        }
        QColor window, text, pixel;
        QTimer::singleShot(0, [&]() {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            window = box->palette().color(QPalette::Window);
            if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
                text = label->palette().color(label->foregroundRole());
            // What the user sees: a corner of the box, away from the icon and the text.
            const QImage shot = box->grab().toImage();
            pixel = shot.pixelColor(shot.width() - 3, 3);
            box->reject();
        });
        messageBox("File modified", "An open file has been modified", Kind::Confirmation, Buttons::YesNo);
        Themes::apply(Themes::NativeIndex);
        QVERIFY(window.isValid() && text.isValid() && pixel.isValid());
        QCOMPARE(window.lightness() < 128, dark);
        QCOMPARE(pixel.lightness() < 128, dark);
        QCOMPARE(text.lightness() > 128, dark);
    }

    void realMessageBox()
    {
        QFETCH(Buttons, buttons);
        QFETCH(QString, click);
        QFETCH(QStringList, shown);
        QFETCH(Answer, expected);

        QMainWindow main;
        main.setGeometry(100, 100, 800, 600);
        main.show();
        QApplication::setActiveWindow(&main);
        QVERIFY(QTest::qWaitForWindowActive(&main));

        QStringList texts;
        QPoint boxCentre;
        QString title;
        bool parented = false;
        QTimer::singleShot(0, [&]() {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            parented = box->parentWidget() == &main;
            title = box->windowTitle();
            boxCentre = box->geometry().center();
            QAbstractButton *target = nullptr;
            for (QAbstractButton *b : box->buttons()) {
                texts << b->text();
                if (b->text() == click)
                    target = b;
            }
            if (click == "<escape>")
                QTest::keyClick(box, Qt::Key_Escape);
            else if (target)
                target->click();
            else
                box->reject();
        });
        const Answer a = messageBox("Confirm save", "Do you want to save changes?", Kind::Confirmation, buttons);
        QCOMPARE(a, expected);
        QCOMPARE(title, QString("Confirm save"));
        QVERIFY(parented);
        texts.sort();
        shown.sort();
        QCOMPARE(texts, shown);
        // Centred on the window (within a few pixels of frame rounding).
        QVERIFY2((boxCentre - main.geometry().center()).manhattanLength() < 40,
                 qPrintable(QString("box centre %1,%2").arg(boxCentre.x()).arg(boxCentre.y())));
    }

    // A question whose safe answer is No: Enter presses No; the script records it.
    void defaultButton_data()
    {
        QTest::addColumn<Answer>("preset");
        QTest::newRow("no") << Answer::No;
        QTest::newRow("yes") << Answer::Yes;
    }
    void defaultButton()
    {
        QFETCH(Answer, preset);
        QString pressed;
        QTimer::singleShot(0, [&]() {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            pressed = box->defaultButton() ? box->defaultButton()->text() : QString();
            QTest::keyClick(box, Qt::Key_Return);
        });
        const Answer a = messageBox("Confirm overwrite", "Do you want to overwrite a.yml?", Kind::Warning, Buttons::YesNo, preset);
        QCOMPARE(a, preset);
        QCOMPARE(pressed, preset == Answer::No ? QString("&No") : QString("&Yes"));

        DialogScript script;
        script.answer(Answer::Yes).answer(Answer::OK);
        messageBox("Confirm overwrite", "x", Kind::Warning, Buttons::YesNo, preset);
        QVERIFY(script.questions().at(0).hasDefaultButton);
        QCOMPARE(script.questions().at(0).defaultButton, preset);
        messageBox("Plain", "x", Kind::Warning, Buttons::OK);
        QVERIFY(!script.questions().at(1).hasDefaultButton);
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
