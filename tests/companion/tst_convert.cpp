// The Convert menu of Matchdash: every importer delivers a match file (asked where, never replaced
// without a question) that Matchdash's own library reads back; the converter settings and help.
#include "Converters.h"
#include "MdTestUtil.h"
#include "ReadableFile.h"

#include "../common/SpecialFiles.h"

#include <QDesktopServices>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QUrl>

using namespace Orvane::YAML;
using Dialogs::Answer;
using Dialogs::DialogScript;
using Dialogs::QuestionType;

namespace {

QString converterFixture(const QString &name)
{
    return QStringLiteral(MS_FIXTURES_DIR "/converters/") + name;
}

QString crlfLines(const QStringList &lines)
{
    QString out;
    for (const QString &l : lines)
        out += l + QStringLiteral("\r\n");
    return out;
}

// Each match as Matchdash's library reads it back: trigger | replace | label ("-" when none).
QStringList reloaded(const QString &path)
{
    QStringList out;
    const IYAMLDocumentPtr doc = LoadYAMLFile(QFile::encodeName(path).toStdString());
    const IYAMLValuePtr matches = doc->GetRoot()->GetValue("matches");
    if (!matches || matches->IsNull())
        return out;
    const IYAMLSequencePtr seq = matches->AsSequence();
    for (int i = 0; i < seq->GetCount(); ++i) {
        const IYAMLMappingPtr m = seq->GetItem(i)->AsMapping();
        out << QString::fromStdString(m->GetString("trigger")) + QStringLiteral(" | ")
                   + QString::fromStdString(m->GetString("replace")) + QStringLiteral(" | ")
                   + (m->ContainsKey("label") ? QString::fromStdString(m->GetString("label")) : QStringLiteral("-"));
    }
    return out;
}

// An export of about size bytes in the layout of the importer behind item, every record new.
QByteArray exportOfSize(const QString &item, qint64 size)
{
    QByteArray out;
    out.reserve(qsizetype(size + 256));
    if (item == QLatin1String("iCvAbv"))
        out += "<aBreevy8 version=\"8.0\">\r\n<abbreviations>";
    else if (item == QLatin1String("iCvTxb"))
        out += "{\"folders\":[{\"snippets\":[";
    // A replacement of a sentence or two, as most snippets hold.
    const QByteArray text = "Thank you for your message. I will look into it and get back to you by the end of the week, "
                            "kind regards";
    for (qint64 i = 0; out.size() < size; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (item == QLatin1String("iCvAhk"))
            out += "::t" + n + "::" + text + " " + n + "\r\n";
        else if (item == QLatin1String("iCvBtx"))
            out += "\"t" + n + "\",\"" + text + " " + n + "\",\"label " + n + "\"\r\n";
        else if (item == QLatin1String("iCvAbv"))
            out += "<a a=\"t" + n + "\" d=\"label " + n + "\" e=\"" + text + " " + n
                   + "\" c=\"0\" f=\"\" g=\"\" h=\"\" i=\"\"/>";
        else
            out += QByteArray(i ? "," : "") + "{\"shortcut\":\"t" + n + "\",\"text\":\"" + text + " " + n
                   + "\",\"name\":\"label " + n + "\"}";
    }
    if (item == QLatin1String("iCvAbv"))
        out += "</abbreviations>\r\n</aBreevy8>\r\n";
    else if (item == QLatin1String("iCvTxb"))
        out += "]}]}";
    return out;
}

} // namespace

class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    void open(const QUrl &url) { Opened << url; }
};

class TstConvert : public QObject
{
    Q_OBJECT

    TfError *viewer = nullptr;
    QString savedCwd;

    static QAction *item(TfMain &w, const char *name) { return w.PopCv->findChild<QAction *>(QLatin1String(name)); }

private slots:
    void initTestCase()
    {
        viewer = new TfError(TErrorViewerProgram::Matchdash);
        savedCwd = QDir::currentPath();
    }
    void cleanupTestCase() { delete viewer; }
    void cleanup() { QDir::setCurrent(savedCwd); }

    void items_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("aBreevy8") << "iCvAbv" << "From  aBreevy8";
        QTest::newRow("aText") << "iCvAtx" << "From aText";
        QTest::newRow("AutoHotKey") << "iCvAhk" << "From AutoHotKey";
        QTest::newRow("Beeftext") << "iCvBtx" << "From Beeftext";
        QTest::newRow("PhraseExpander") << "iCvPxp" << "From PhraseExpander";
        QTest::newRow("TextBlaze") << "iCvTxb" << "From TextBlaze";
        QTest::newRow("TextExpander") << "iCvTxp" << "From TextExpander";
        QTest::newRow("CSV") << "iCvCsv" << "Match file to CSV";
        QTest::newRow("settings") << "iCvSet" << "Convert settings";
        QTest::newRow("help") << "iCvHlp" << "Help on conversion";
    }
    void items()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        mdtest::Env env;
        env.noAdvice();
        TfMain w;
        QAction *a = item(w, name.toLatin1().constData());
        QVERIFY(a);
        QCOMPARE(a->text(), caption);
        QVERIFY(a->isEnabled());
    }

    // Each importer on the converters' fixtures: the save dialog in the active folder with its
    // proposed name, the file written with signature and no header, read back by Matchdash.
    void toMatchFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QStringList>("result");
        QTest::addColumn<QStringList>("matches");
        QTest::newRow("aBreevy8 in record order")
            << "iCvAbv" << "abreevy8.bvy" << "[Convert]\nSort=0\n" << "aBreevy8.yml"
            << QStringList{"matches:", "  - trigger: \"btw\"", "    replace: \"by the way\"", "    label: \"By the way\"", "",
                           "  - trigger: \"addr\"", "    replace: \"1 Main St\\nSpringfield\"",
                           "  - trigger: \"Ack\"", "    replace: \"Thank you\"", "    label: \"Thanks\""}
            << QStringList{"btw | by the way | By the way", "addr | 1 Main St\nSpringfield | -", "Ack | Thank you | Thanks"};
        QTest::newRow("aText") << "iCvAtx" << "atext.csv" << "" << "aText.yml"
                               << QStringList{"matches:", "  - trigger: \"addr\"", "    replace: \"1 Main St\"",
                                              "    label: \"Address\"", "  - trigger: \"omw\"", "    replace: \"On my way!\""}
                               << QStringList{"addr | 1 Main St | Address", "omw | On my way! | -"};
        QTest::newRow("AutoHotKey")
            << "iCvAhk" << "hotstrings.ahk" << "" << "AutoHotKey.yml"
            << QStringList{"matches:", "  - trigger: \"p\"", "    replace: \"C::Temp\"", "  - trigger: \"path\"",
                           "    replace: \"C:\\\\Users\\\\\\\"me\\\"\"", "  - trigger: \"ty\"", "    replace: \"thank you, ty\""}
            << QStringList{"p | C::Temp | -", "path | C:\\Users\\\"me\" | -", "ty | thank you, ty | -"};
        // Send's key names become the characters they type (the same bytes as Matchsmith gives).
        QTest::newRow("AutoHotKey keys that Send types")
            << "iCvAhk" << "send.ahk" << "[Convert]\nSort=0\n" << "AutoHotKey.yml"
            << QStringList{"matches:", "  - trigger: \"br\"", "    replace: \"Dear Sir,\\nKind regards\"",
                           "  - trigger: \"cols\"", "    replace: \"Name\\tPhone\\tEmail\"", "  - trigger: \"gap\"",
                           "    replace: \"a b   c\"", "  - trigger: \"two\"", "    replace: \"one\\n\\ntwo\"",
                           "  - trigger: \"braces\"", "    replace: \"{x}\"", "  - trigger: \"signs\"",
                           "    replace: \"Wow! #1 +2 ^3\"", "  - trigger: \"cafe\"",
                           QString::fromUtf8("    replace: \"caf\u00E9 \U0001F600\""), "  - trigger: \"raw\"",
                           "    replace: \"a+b {Enter}\"", "  - trigger: \"kept\"",
                           "    replace: \"keys {Enter} and {!} stay\\tas written\"", "  - trigger: \"back\"",
                           "    replace: \"on\\nagain\""}
            << QStringList{"br | Dear Sir,\nKind regards | -", "cols | Name\tPhone\tEmail | -", "gap | a b   c | -",
                           "two | one\n\ntwo | -", "braces | {x} | -", "signs | Wow! #1 +2 ^3 | -",
                           QString::fromUtf8("cafe | caf\u00E9 \U0001F600 | -"), "raw | a+b {Enter} | -",
                           "kept | keys {Enter} and {!} stay\tas written | -", "back | on\nagain | -"};
        QTest::newRow("Beeftext")
            << "iCvBtx" << "beeftext.csv" << "" << "Beeftext.yml"
            << QStringList{"matches:", "  - trigger: \"btw\"", "    replace: \"by the way\"", "  - trigger: \"BTW\"",
                           "    replace: \"by the way\"", "  - trigger: \"btw\"", "    replace: \"by the way\"",
                           "    label: \"Other label\"", "  - trigger: \"q\"", "    replace: \"He said \\\"hi\\\"\"",
                           "    label: \"Quote\"", "  - trigger: \"sig\"", "    replace: \"Best regards,\\nJohn\"",
                           "    label: \"Signature\""}
            << QStringList{"btw | by the way | -", "BTW | by the way | -", "btw | by the way | Other label",
                           "q | He said \"hi\" | Quote", "sig | Best regards,\nJohn | Signature"};
        QTest::newRow("PhraseExpander") << "iCvPxp" << "phraseexpander.csv" << "" << "PhraseExpander.yml"
                                        << QStringList{"matches:", "  - trigger: \"hi\"", "    replace: \"Hello there\"",
                                                       "    label: \"Greeting\"", "  - trigger: \"yw\"",
                                                       "    replace: \"You are welcome\""}
                                        << QStringList{"hi | Hello there | Greeting", "yw | You are welcome | -"};
        QTest::newRow("TextBlaze, word and case")
            << "iCvTxb" << "textblaze.json" << "[Convert]\nWord=1\nCase=1\n" << "TextBlaze.yml"
            << QStringList{"matches:", "  - trigger: \"/addr\"", "    replace: \"1 Main St\"", "    label: \"Addr\"",
                           "    word: true", "    propagate_case: true", "  - trigger: \"/nt\"", "    replace: \"\"",
                           "    label: \"No text\"", "    word: true", "    propagate_case: true", "  - trigger: \"/sig\"",
                           "    replace: \"Best,\\nJane\"", "    label: \"Signature\"", "    word: true",
                           "    propagate_case: true", "  - trigger: \"/ty\"", "    replace: \"Thank you \\\"very\\\" much\"",
                           "    word: true", "    propagate_case: true"}
            << QStringList{"/addr | 1 Main St | Addr", "/nt |  | No text", "/sig | Best,\nJane | Signature",
                           "/ty | Thank you \"very\" much | -"};
        QTest::newRow("TextExpander, entries separated")
            << "iCvTxp" << "textexpander.csv" << "[Convert]\nLnSep=1\n" << "TextExpander.yml"
            << QStringList{"matches:", "  - trigger: \"apple\"", "    replace: \"C:\\\\fruit\\\\red\"", "",
                           "  - trigger: \"Banana\"", "    replace: \"yellow\"", "    label: \"Fruit\"", "",
                           "  - trigger: \"zeta\"", "    replace: \"last\"", ""}
            << QStringList{"apple | C:\\fruit\\red | -", "Banana | yellow | Fruit", "zeta | last | -"};
    }
    void toMatchFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QFETCH(QString, ini);
        QFETCH(QString, proposed);
        QFETCH(QStringList, result);
        QFETCH(QStringList, matches);
        mdtest::Env env;
        env.noAdvice();
        if (!ini.isEmpty()) {
            QByteArray bytes = mdtest::readAll(env.settings);
            QVERIFY(mdtest::writeAll(env.settings, bytes + "\n" + ini.toUtf8()));
        }
        TfMain w;
        w.show();
        const QString target = env.match(QStringLiteral("converted.yml"));
        DialogScript script;
        script.answer(Answer::OK).path(converterFixture(file)).path(target).answer(Answer::OK);
        item(w, name.toLatin1().constData())->trigger();
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().size(), 4);
        // The open dialog starts in the active folder, not in the process's working folder.
        QCOMPARE(script.questions().at(1).type, QuestionType::OpenFile);
        QCOMPARE(script.questions().at(1).folder, env.matchFolder);
        const Dialogs::Question &save = script.questions().at(2);
        QCOMPARE(save.type, QuestionType::SaveFile);
        QCOMPARE(save.caption, QStringLiteral("Save as YML match file"));
        QCOMPARE(save.folder, env.matchFolder);
        QCOMPARE(save.value, env.matchFolder + QLatin1Char('/') + proposed);
        QCOMPARE(save.filter, QStringLiteral("YML files (*.yml);;All files (*.*)"));
        QCOMPARE(save.defaultExtension, QStringLiteral("yml"));
        const Dialogs::Question &done = script.questions().at(3);
        QCOMPARE(done.caption, QStringLiteral("Conversion complete"));
        // The AutoHotKey importer names what it left out.
        const QString note = file == QLatin1String("hotstrings.ahk")
                                 ? QStringLiteral("\r\n4 hotstrings were not converted:\r\n"
                                                  "  1 with hotstring options (such as :*:)\r\n"
                                                  "  2 with the replacement on the following lines\r\n"
                                                  "  1 with blanks before the first colon")
                                 : QString();
        QCOMPARE(done.text, QStringLiteral("Match file created:\r\n") + target + note);
        QCOMPARE(mdtest::readAll(target), QByteArray("\xEF\xBB\xBF") + crlfLines(result).toUtf8());
        QCOMPARE(reloaded(target), matches);
        QCOMPARE(QDir::currentPath(), env.matchFolder);
        // no header, not in the metadata file: the list shows it as a file of another program
        QVERIFY(!metadata::IsListed(target));
    }

    // A file that is there already is replaced only after a Yes; a cancelled save writes nothing.
    void existingFile_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("replaced") << int(Answer::Yes);
        QTest::newRow("kept") << int(Answer::No);
        QTest::newRow("save cancelled") << -1;
    }
    void existingFile()
    {
        QFETCH(int, answer);
        mdtest::Env env;
        env.noAdvice();
        TfMain w;
        const QString target = env.match(QStringLiteral("aText.yml"));
        QVERIFY(mdtest::writeAll(target, "matches:\n  - trigger: \"mine\"\n    replace: \"keep me\"\n"));
        DialogScript script;
        script.answer(Answer::OK).path(converterFixture(QStringLiteral("atext.csv")));
        if (answer < 0) {
            script.pathCancel();
        } else {
            script.path(target).answer(Answer(answer));
            if (answer == int(Answer::Yes))
                script.answer(Answer::OK);
        }
        item(w, "iCvAtx")->trigger();
        QVERIFY(script.unexpected().isEmpty());
        const QByteArray now = mdtest::readAll(target);
        QCOMPARE(now.contains("keep me"), answer != int(Answer::Yes));
        if (answer < 0) {
            QCOMPARE(script.questions().size(), 3);
            return;
        }
        const Dialogs::Question &ask = script.questions().at(3);
        QCOMPARE(ask.caption, QStringLiteral("Confirm overwrite"));
        QCOMPARE(ask.text, QStringLiteral("Do you want to overwrite aText.yml?"));
        QVERIFY(ask.hasDefaultButton);
        QCOMPARE(ask.defaultButton, Answer::No);
        QCOMPARE(script.questions().size(), answer == int(Answer::Yes) ? 5 : 4);
    }

    // The open dialogs of the importers and of "Match file to CSV" start in the active folder,
    // else at home; never in the working folder of the process.
    void openDialogFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("gone"); // the active folder was removed since it was chosen
        QTest::newRow("importer") << "iCvTxp" << false;
        QTest::newRow("importer, active folder gone") << "iCvTxp" << true;
        QTest::newRow("match file to CSV") << "iCvCsv" << false;
        QTest::newRow("match file to CSV, active folder gone") << "iCvCsv" << true;
    }
    void openDialogFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, gone);
        mdtest::Env env;
        env.noAdvice();
        TfMain w;
        QTemporaryDir cwd;
        QDir::setCurrent(cwd.path());
        QTemporaryDir removed;
        if (gone) {
            w.ActiveFlr = removed.path();
            QVERIFY(removed.remove());
        }
        DialogScript script;
        if (name != QLatin1String("iCvCsv"))
            script.answer(Answer::OK);
        script.pathCancel();
        item(w, name.toLatin1().constData())->trigger();
        QVERIFY(script.unexpected().isEmpty());
        const Dialogs::Question &open = script.questions().constLast();
        QCOMPARE(open.type, QuestionType::OpenFile);
        QCOMPARE(open.folder, gone ? QDir::homePath() : env.matchFolder);
    }

    // A refused export shows its error box and writes nothing; so does a file that gives nothing to
    // convert, with no save dialog and no "Conversion complete".
    void refused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("aText of 30 fields")
            << "iCvAtx" << "atext_30.csv" << "Invalid aText export file"
            << "Selected file is not correctly formatted\r\nIt contains 30 fields but 31 are expected";
        QTest::newRow("AutoHotKey empty file") << "iCvAhk" << "empty.ahk" << "Invalid AutoHotKey export file"
                                               << "Unable to find any hotstrings in file\r\nSelect an AutoHotKey AHK file";
        QTest::newRow("AutoHotKey given a JSON file")
            << "iCvAhk" << "textblaze.json" << "Invalid AutoHotKey export file"
            << "Unable to find any hotstrings in file\r\nSelect an AutoHotKey AHK file";
        QTest::newRow("AutoHotKey with hotstrings it leaves out only")
            << "iCvAhk" << "nohotstrings.ahk" << "Invalid AutoHotKey export file"
            << "Unable to find any hotstrings to convert in file\r\n1 hotstring was not converted:\r\n"
               "  1 with hotstring options (such as :*:)";
        QTest::newRow("aBreevy8 without records") << "iCvAbv" << "abreevy8_empty.bvy" << "Invalid aBreevy8 export file"
                                                  << "Unable to find any triggers in file\r\nSelect an aBreevy8 export file";
        QTest::newRow("aText header without records")
            << "iCvAtx" << "atext_header.csv" << "Invalid aText export file"
            << "Unable to find any triggers in file\r\nSelect an aText CSV export file";
    }
    void refused()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        mdtest::Env env;
        env.noAdvice();
        TfMain w;
        DialogScript script;
        script.answer(Answer::OK).path(converterFixture(file)).answer(Answer::OK);
        item(w, name.toLatin1().constData())->trigger();
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().size(), 3);
        const Dialogs::Question &box = script.questions().at(2);
        QCOMPARE(box.type, QuestionType::Message);
        QCOMPARE(box.kind, Dialogs::Kind::Error);
        QCOMPARE(box.caption, caption);
        QCOMPARE(box.text, text);
        QCOMPARE(QDir(env.matchFolder).entryList({QStringLiteral("*.yml")}, QDir::Files), QStringList());
    }

    // An export that is not read by the one rule is refused with the rule's reason, before
    // anything of it is read: a named pipe (which would hold the window until something writes
    // to it), a device (which may never end) and a file above the limit (lowered here, so that a
    // small file stands for a large one).
    void unreadableExport_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("named pipe") << "fifo" << "It is a named pipe (FIFO), not a regular file";
        QTest::newRow("device") << "/dev/zero" << "It is a device, not a regular file";
        QTest::newRow("above the limit") << "large" << "It is 2 KB, above the limit of 1 KB";
    }
    void unreadableExport()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        mdtest::Env env;
        env.noAdvice();
        QString path = env.match(QStringLiteral("export.ahk"));
        std::unique_ptr<specialfiles::FifoWatch> watch;
        const ReadableFile::LimitForTests limit(1024);
        if (kind == QLatin1String("fifo")) {
            QVERIFY(specialfiles::makeFifo(path));
            watch = std::make_unique<specialfiles::FifoWatch>(path);
        } else if (kind == QLatin1String("large")) {
            QVERIFY(mdtest::writeAll(path, QByteArray(2048, 'x').replace(0, 14, "::a::b\r\n::c::d")));
        } else if (kind.startsWith(QLatin1Char('/'))) {
            path = kind;
        }
        TfMain w;
        DialogScript script;
        script.answer(Answer::OK).path(path).answer(Answer::OK);
        item(w, "iCvAhk")->trigger();
        if (watch)
            QVERIFY2(!watch->readerSeen(), "the FIFO was opened for reading");
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().size(), 3);
        const Dialogs::Question &box = script.questions().at(2);
        QCOMPARE(box.kind, Dialogs::Kind::Error);
        QCOMPARE(box.text, QStringLiteral("Cannot open file \"%1\": %2").arg(QDir::toNativeSeparators(path), reason));
        QCOMPARE(QDir(env.matchFolder).entryList({QStringLiteral("*.yml")}, QDir::Files), QStringList());
    }

    // A large export is converted whole, its memory at the peak a few times the export's size.
    void largeExport_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("AutoHotKey") << "iCvAhk";
        QTest::newRow("Beeftext") << "iCvBtx";
        QTest::newRow("aBreevy8") << "iCvAbv";
        QTest::newRow("TextBlaze") << "iCvTxb";
    }
    void largeExport()
    {
        QFETCH(QString, name);
        mdtest::Env env;
        env.noAdvice();
        const QString src = env.dir.filePath(QStringLiteral("export.txt"));
        constexpr qint64 size = 24 * 1024 * 1024;
        {
            const QByteArray bytes = exportOfSize(name, size);
            QVERIFY(mdtest::writeAll(src, bytes));
        }
        TfMain w;
        w.show();
        const QString target = env.match(QStringLiteral("converted.yml"));
        {
            const specialfiles::PeakGrowth peak;
            DialogScript script;
            script.answer(Answer::OK).path(src).path(target).answer(Answer::OK);
            item(w, name.toLatin1().constData())->trigger();
            const qint64 grown = peak.kilobytes();
            QVERIFY(script.unexpected().isEmpty());
            QCOMPARE(script.questions().size(), 4);
            QCOMPARE(script.questions().at(3).caption, QStringLiteral("Conversion complete"));
            QVERIFY(QFileInfo(target).size() > size / 2);
            if (specialfiles::MemoryAsBuilt)
                QVERIFY2(grown >= 0 && grown < 6 * size / 1024, qPrintable(QString::number(grown) + " KB more at the peak"));
        }
    }

    // A large export is read and converted off the GUI thread: the window answers meanwhile,
    // behind a progress dialog whose Cancel ends the command at once, nothing asked further and
    // nothing written.
    void largeExportCancelled_data() { largeExport_data(); }
    void largeExportCancelled()
    {
        QFETCH(QString, name);
        mdtest::Env env;
        env.noAdvice();
        const QString src = env.dir.filePath(QStringLiteral("export.txt"));
        QVERIFY(mdtest::writeAll(src, exportOfSize(name, 24 * 1024 * 1024)));
        TfMain w;
        w.show();
        {
            bool found = false;
            QTimer look;
            connect(&look, &QTimer::timeout, &w, [&] {
                auto *d = w.findChild<QProgressDialog *>(QStringLiteral("ConvertProgress"));
                QPushButton *button = d ? d->findChild<QPushButton *>() : nullptr;
                if (found || !button || button->text() != QStringLiteral("Cancel"))
                    return;
                found = true;
                d->show();
                QTest::mouseClick(button, Qt::LeftButton);
            });
            look.start(10);
            DialogScript script;
            script.answer(Answer::OK).path(src);
            item(w, name.toLatin1().constData())->trigger();
            look.stop();
            QVERIFY(found);
            QVERIFY(script.unexpected().isEmpty());
            QCOMPARE(script.questions().size(), 2);
            QCOMPARE(QDir(env.matchFolder).entryList(QDir::Files), QStringList());
            QVERIFY(!w.findChild<QProgressDialog *>(QStringLiteral("ConvertProgress")));
        }
    }

    void help()
    {
        mdtest::Env env;
        env.noAdvice();
        UrlRecorder recorder;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
        TfMain w;
        item(w, "iCvHlp")->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(recorder.Opened.size(), 1);
        QVERIFY(recorder.Opened.first().toString().endsWith(QLatin1String("/usage/convert")));
    }
};

QTEST_MAIN(TstConvert)
#include "tst_convert.moc"
