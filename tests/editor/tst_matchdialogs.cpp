// The match-list dialogs: the trees of the imported files, the active folder and the packages
// (node texts, labels under their match, sorting, status texts, empty trees, load errors, the
// size limit), the incremental search and the double click that opens a match at its line.
#include "Dialogs.h"
#include "EditorTestEnv.h"
#include "../common/RawNames.h"
#include "MatchTree.h"
#include "SyntaxMemo.h"
#include "fEdit.h"
#include "fError.h"
#include "fMatches.h"

#include <QApplication>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace {
// The tree as its view shows it, as lines, two spaces per level.
QStringList Dump(const QTreeView *tree)
{
  QStringList out;
  const QAbstractItemModel *model = tree->model();
  std::function<void(const QModelIndex &, int)> walk = [&](const QModelIndex &parent, int level) {
    for (int i = 0; i < model->rowCount(parent); ++i) {
      const QModelIndex index = model->index(i, 0, parent);
      out << QString(level * 2, ' ') + index.data().toString();
      walk(index, level + 1);
    }
  };
  walk(QModelIndex(), 0);
  return out;
}

// True when every node with children is shown expanded.
bool AllExpanded(const QTreeView *tree)
{
  const QAbstractItemModel *model = tree->model();
  std::function<bool(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
    for (int i = 0; i < model->rowCount(parent); ++i) {
      const QModelIndex index = model->index(i, 0, parent);
      if (model->rowCount(index) > 0 && (!tree->isExpanded(index) || !walk(index)))
        return false;
    }
    return true;
  };
  return walk(QModelIndex());
}

QString Current(const QTreeView *tree) { return tree->currentIndex().data().toString(); }

// The one node of the tree with this text (invalid when none or several).
QModelIndex Find(const QTreeView *tree, const QString &text)
{
  const QAbstractItemModel *model = tree->model();
  const QModelIndexList found =
      model->match(model->index(0, 0), Qt::DisplayRole, text, -1, Qt::MatchExactly | Qt::MatchRecursive);
  return found.size() == 1 ? found.first() : QModelIndex();
}

const QByteArray kMixed = "matches:\n"
                          "  - trigger: \":zeta\"\n"
                          "    replace: z\n"
                          "    label: Last letter\n"
                          "  - trigger: ':it''s'\n"
                          "    replace: it is\n"
                          "  - regex: \"\\\\d+\"\n"
                          "    replace: number\n"
                          "  - triggers: [':a', ':b']\n"
                          "    replace: ab\n"
                          "  - triggers:\n"
                          "      - \":c\"\n"
                          "      - \":d\"\n"
                          "    replace: cd\n"
                          "  - triggers: [plain1, plain2]\n"
                          "    replace: p\n"
                          "  - triggers: [\":one\"]\n"
                          "    replace: only one\n"
                          "    label: One item\n";
}  // namespace

class TestMatchDialogs : public QObject {
  Q_OBJECT
  TfError *FViewer = nullptr;

private slots:
  void initTestCase() { FViewer = new TfError(TErrorViewerProgram::Matchsmith); }
  void cleanupTestCase() { delete FViewer; }
  void init() { FViewer->SetErrorText(QString()); }

  // The same file in each dialog: the wrappers of multi-trigger lists differ by dialog.
  void treeTexts_data()
  {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("status");
    QTest::newRow("active folder")
        << int(TMatchDialogKind::ActiveFolder)
        << QStringList{":it's", ":zeta", "  Last letter", "[\":c\",\":d\"]", "[\":one\"]", "  One item",
                       "[\"plain1\",\"plain2\"]", "[':a',':b']", "\\d+"}
        << "Found 7 matches from 1 YML file in the active folder";
    QTest::newRow("packages")
        << int(TMatchDialogKind::Packages)
        << QStringList{":it's", ":zeta", "  Last letter", "[\":c\",\":d\"]", "[\":one\"]", "  One item",
                       "[':a',':b']", "\\d+", "plain1plain2"}
        << "Found 7 matches from 1 package";
  }
  void treeTexts()
  {
    QFETCH(int, kind);
    QFETCH(QStringList, tree);
    QFETCH(QString, status);
    EditorTestEnv env;
    QDir(env.work()).mkpath("pkg/p/1.0");
    env.writeFile(env.work(kind == int(TMatchDialogKind::Packages) ? "pkg/p/1.0/package.yml" : "m.yml"), kMixed);
    Dialogs::DialogScript script;
    if (kind == int(TMatchDialogKind::ActiveFolder))
      script.answer(Dialogs::Answer::No);
    std::unique_ptr<TMatchListDialog> dlg;
    if (kind == int(TMatchDialogKind::Packages))
      dlg = std::make_unique<TfPkgMatches>(nullptr, env.work("pkg"));
    else
      dlg = std::make_unique<TfMatches>(nullptr, env.work());
    QCOMPARE(Dump(dlg->Tree), tree);
    QVERIFY(AllExpanded(dlg->Tree));
    QCOMPARE(dlg->StatusBar->currentMessage(), status);
    QVERIFY(dlg->DoubleClickEnabled());
    QVERIFY(!dlg->PopError->isVisibleTo(dlg.get()));
  }

  void importTree()
  {
    EditorTestEnv env;
    QDir(env.work()).mkpath("lib");
    env.writeFile(env.work("lib/one.yml"), "matches:\n  - trigger: ':x'\n    replace: x\n    label: Ex\n"
                                           "  - triggers: [a, 'b']\n    replace: y\n");
    env.writeFile(env.work("lib/two.yml"), "matches:\n  - trigger: ':w'\n    replace: w\n");
    // The same file named twice (relative and "./") is read once.
    env.writeFile(env.work("a.yml"), "imports:\n  - ./lib/one.yml\n  - lib/two.yml\n");
    env.writeFile(env.work("b.yml"), "imports:\n  - lib/one.yml\nmatches: []\n");
    TfImpMatches dlg(nullptr, env.work());
    QCOMPARE(Dump(dlg.TVImp),
             (QStringList{QDir::toNativeSeparators(env.work("lib/one.yml")), "  :x", "    Ex", "  a','b']",
                          QDir::toNativeSeparators(env.work("lib/two.yml")), "  :w"}));
    QVERIFY(AllExpanded(dlg.TVImp));
    QCOMPARE(dlg.StatusBar->currentMessage(), QString("Found 3 matches from 2 imported YML files"));
    QCOMPARE(dlg.width(), 480); // a count that fits leaves the window as wide as it is
    QCOMPARE(dlg.windowTitle(), QString("Imported matches"));
    // The incremental search of the import dialog selects only nodes without children.
    dlg.EditFind->setText("X");
    QCOMPARE(Current(dlg.TVImp), QString("Ex"));
  }

  void emptyTrees_data()
  {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("status");
    QTest::newRow("imports, none") << int(TMatchDialogKind::Imports) << false << "No matches found in imported files"
                                   << "No matches found - there are no imported YML files";
    QTest::newRow("folder, none") << int(TMatchDialogKind::ActiveFolder) << false
                                  << "No matches found in the active folder"
                                  << "No matches found - there are no YML files in the active folder";
    QTest::newRow("folder, one file") << int(TMatchDialogKind::ActiveFolder) << true
                                      << "No matches found in the active folder"
                                      << "Found no matches from 1 YML file in the active folder";
    QTest::newRow("packages, none") << int(TMatchDialogKind::Packages) << false << "No matches found in packages"
                                    << "No matches found - there are no YML files in packages";
    QTest::newRow("packages, one file") << int(TMatchDialogKind::Packages) << true << "No matches found in packages"
                                        << "Found no matches from 1 package file";
  }
  void emptyTrees()
  {
    QFETCH(int, kind);
    QFETCH(bool, withFile);
    QFETCH(QString, node);
    QFETCH(QString, status);
    EditorTestEnv env;
    if (withFile)
      env.writeFile(env.work(kind == int(TMatchDialogKind::Packages) ? "package.yml" : "e.yml"), "matches: []\n");
    Dialogs::DialogScript script;
    if (kind == int(TMatchDialogKind::ActiveFolder))
      script.answer(Dialogs::Answer::No);
    std::unique_ptr<TMatchListDialog> dlg;
    if (kind == int(TMatchDialogKind::Imports))
      dlg = std::make_unique<TfImpMatches>(nullptr, env.work());
    else if (kind == int(TMatchDialogKind::Packages))
      dlg = std::make_unique<TfPkgMatches>(nullptr, env.work());
    else
      dlg = std::make_unique<TfMatches>(nullptr, env.work());
    QCOMPARE(Dump(dlg->Tree), QStringList{node});
    QCOMPARE(dlg->StatusBar->currentMessage(), status);
    QVERIFY(!dlg->DoubleClickEnabled());
  }

  // A broken file and a file with a triggers item that is not a scalar are reported, each once;
  // the other files fill the tree.
  void errorsPerFile()
  {
    EditorTestEnv env;
    env.writeFile(env.work("a.yml"), "matches:\n  - trigger: ':ok'\n");
    env.writeFile(env.work("b.yml"), "matches:\n  - trigger: [unclosed\n");
    env.writeFile(env.work("c.yml"), "matches:\n  - trigger: ':c'\n  - triggers:\n      - [nested]\n");
    Dialogs::DialogScript script;
    script.answer(Dialogs::Answer::No);
    // In a large font, so that the count is wider than the window's own width.
    const QFont appFont = QApplication::font();
    struct TRestore {
      QFont font;
      ~TRestore() { QApplication::setFont(font); }
    } restore{appFont};
    QFont large = appFont;
    large.setPointSizeF(appFont.pointSizeF() * 1.5);
    QApplication::setFont(large);
    TfMatches dlg(nullptr, env.work());
    QCOMPARE(Dump(dlg.TVFlr), QStringList{":ok"});
    QVERIFY(dlg.PopError->isVisibleTo(&dlg));
    QCOMPARE(FViewer->StatusMsg(), QString("YAML parser errors encountered in 2 match files"));
    const QString text = FViewer->ErrorText();
    QVERIFY(text.contains(QDir::toNativeSeparators(env.work("b.yml"))));
    QVERIFY(text.contains(QDir::toNativeSeparators(env.work("c.yml")) +
                          "\r\nError message with line and column number:\r\n(4:9) "));
    QCOMPARE(text.count("YAML parser error on loading file:"), 2);
    QCOMPARE(dlg.StatusBar->currentMessage(),
             QString("Found 1 matches from 3 YML files in the active folder (2 with YAML parser errors)"));
    // The window is wide enough to show the count whole.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const int textWidth = dlg.StatusBar->fontMetrics().horizontalAdvance(dlg.StatusBar->currentMessage());
    QVERIFY2(dlg.StatusBar->contentsRect().width() - 8 >= textWidth,
             qPrintable(QStringLiteral("%1 < %2").arg(dlg.StatusBar->contentsRect().width()).arg(textWidth)));
    QVERIFY(dlg.width() <= dlg.screen()->availableGeometry().width());
  }

  // An imported file that is not there and one that cannot be read (a folder) are each said to be
  // so in a message of their own, not as parser errors; the status counts them as not read.
  void importsNotThereOrNotRead()
  {
    EditorTestEnv env;
    env.writeFile(env.work("lib.yml"), "matches:\n  - trigger: ':x'\n");
    env.writeFile(env.work("a.yml"), "imports:\n  - ./lib.yml\n  - ./missing.yml\n  - ./folder.yml\n");
    QVERIFY(QDir(env.work()).mkdir("folder.yml"));
    Dialogs::DialogScript script;
    script.answer(Dialogs::Answer::OK).answer(Dialogs::Answer::OK);
    TfImpMatches dlg(nullptr, env.work());
    QCOMPARE(script.questions().size(), 2);
    QCOMPARE(script.questions().at(0).caption, QString("Imported file not found"));
    QCOMPARE(script.questions().at(0).text,
             "Imported file not found:\r\n" + QDir::toNativeSeparators(env.work("missing.yml")));
    QCOMPARE(script.questions().at(1).caption, QString("File not read"));
    QVERIFY2(script.questions().at(1).text.startsWith("This file could not be read:\r\nCannot open file \"" +
                                                       env.work("folder.yml") + "\": "),
             qPrintable(script.questions().at(1).text));
    QVERIFY(!dlg.PopError->isVisibleTo(&dlg));
    QCOMPARE(FViewer->ErrorText(), QString());
    QCOMPARE(Dump(dlg.TVImp), (QStringList{QDir::toNativeSeparators(env.work("lib.yml")), "  :x"}));
    QCOMPARE(dlg.StatusBar->currentMessage(), QString("Found 1 matches from 3 imported YML files (2 could not be read)"));
  }

  // The browser of imported matches speaks of imported files in its viewer's status, whether the
  // file that failed is an imported one or one of the active folder that names the imports.
  void importsErrorStatus_data()
  {
    QTest::addColumn<bool>("brokenFolderFile");
    QTest::addColumn<bool>("brokenImport");
    QTest::addColumn<QString>("status");
    QTest::newRow("folder file") << true << false << "YAML parser error encountered in imported file";
    QTest::newRow("imported file") << false << true << "YAML parser error encountered in imported file";
    QTest::newRow("both") << true << true << "YAML parser errors encountered in 2 imported files";
  }
  void importsErrorStatus()
  {
    QFETCH(bool, brokenFolderFile);
    QFETCH(bool, brokenImport);
    QFETCH(QString, status);
    EditorTestEnv env;
    QDir(env.work()).mkdir("lib");
    env.writeFile(env.work("lib/lib.yml"), brokenImport ? "matches:\n  - trigger: [unclosed\n"
                                                    : "matches:\n  - trigger: ':x'\n");
    env.writeFile(env.work("a.yml"), "imports:\n  - ./lib/lib.yml\n");
    if (brokenFolderFile)
      env.writeFile(env.work("b.yml"), "imports:\n  - [unclosed\n");
    TfImpMatches dlg(nullptr, env.work());
    QVERIFY(dlg.PopError->isVisibleTo(&dlg));
    QCOMPARE(FViewer->StatusMsg(), status);
  }

  // The status counts the files that were read but are not YAML apart from those that could not
  // be read, as the error report and the "File not read" message tell them apart.
  void statusWordsFailuresApart_data()
  {
    QTest::addColumn<int>("broken");
    QTest::addColumn<int>("unread");
    QTest::addColumn<QString>("status");
    QTest::newRow("one broken") << 1 << 0 << "Found 1 matches from 2 YML files in the active folder (1 with a YAML parser error)";
    QTest::newRow("two broken") << 2 << 0 << "Found 1 matches from 3 YML files in the active folder (2 with YAML parser errors)";
    QTest::newRow("one unread") << 0 << 1 << "Found 1 matches from 2 YML files in the active folder (1 could not be read)";
    QTest::newRow("both") << 1 << 2
                          << "Found 1 matches from 4 YML files in the active folder (1 with a YAML parser error, 2 could not be read)";
  }
  void statusWordsFailuresApart()
  {
    QFETCH(int, broken);
    QFETCH(int, unread);
    QFETCH(QString, status);
    EditorTestEnv env;
    env.writeFile(env.work("a.yml"), "matches:\n  - trigger: ':ok'\n");
    for (int i = 0; i < broken; ++i)
      env.writeFile(env.work(QString("broken%1.yml").arg(i)), "matches:\n  - trigger: [unclosed\n");
    // A NUL byte makes a file one that is not read as text.
    for (int i = 0; i < unread; ++i)
      env.writeFile(env.work(QString("nul%1.yml").arg(i)), QByteArray("matches:\n  - trigger: ':n'\0\n", 28));
    Dialogs::DialogScript script;
    script.answer(Dialogs::Answer::No);
    if (unread > 0)
      script.answer(Dialogs::Answer::OK);
    TfMatches dlg(nullptr, env.work());
    QCOMPARE(dlg.StatusBar->currentMessage(), status);
    QCOMPARE(dlg.PopError->isVisibleTo(&dlg), broken > 0);
  }

  // The subfolder answer and the skip of a "packages" folder below the active folder (case
  // counts; the active folder's own path does not count).
  // A file or folder whose name is not UTF-8 is read by each dialog that walks folders.
  void rawByteNames_data()
  {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("rel");
    for (const QByteArray &b : rawnames::byteSequences()) {
      const QByteArray tag = b.toPercentEncoding();
      QTest::newRow("active folder, file " + tag) << int(TMatchDialogKind::ActiveFolder) << int(Dialogs::Answer::No)
                                                  << b + ".yml";
      QTest::newRow("subfolders, folder " + tag) << int(TMatchDialogKind::ActiveFolder) << int(Dialogs::Answer::Yes)
                                                 << b + "/m.yml";
      QTest::newRow("imports, importing file " + tag) << int(TMatchDialogKind::Imports) << 0 << b + ".yml";
      QTest::newRow("packages, folder " + tag) << int(TMatchDialogKind::Packages) << 0 << "pkg/" + b + "/package.yml";
    }
  }
  void rawByteNames()
  {
    QFETCH(int, kind);
    QFETCH(int, answer);
    QFETCH(QByteArray, rel);
    EditorTestEnv env;
    const QByteArray text = kind == int(TMatchDialogKind::Imports)
                                ? QByteArray("imports:\n  - ./lib/one.yml\n")
                                : QByteArray("matches:\n  - trigger: ':raw'\n    replace: r\n");
    QVERIFY(rawnames::writeFile(QFile::encodeName(env.work()) + '/' + rel, text));
    if (kind == int(TMatchDialogKind::Imports)) {
      QDir(env.work()).mkpath("lib");
      env.writeFile(env.work("lib/one.yml"), "matches:\n  - trigger: ':raw'\n    replace: r\n");
    }
    Dialogs::DialogScript script;
    if (answer)
      script.answer(Dialogs::Answer(answer));
    std::unique_ptr<TMatchListDialog> dlg;
    if (kind == int(TMatchDialogKind::Packages))
      dlg = std::make_unique<TfPkgMatches>(nullptr, env.work("pkg"));
    else if (kind == int(TMatchDialogKind::Imports))
      dlg = std::make_unique<TfImpMatches>(nullptr, env.work());
    else
      dlg = std::make_unique<TfMatches>(nullptr, env.work());
    const QStringList tree = Dump(dlg->Tree);
    QVERIFY2(tree.contains(QStringLiteral(":raw")) || tree.contains(QStringLiteral("  :raw")), qPrintable(tree.join('\n')));
    QVERIFY(!dlg->PopError->isVisibleTo(dlg.get()));
  }

  void subfoldersAndPackages_data()
  {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("caption");
    QTest::newRow("No: the active folder only") << int(Dialogs::Answer::No) << QStringList{":top"}
                                                << "Matches in the active folder";
    QTest::newRow("Yes: with subfolders, packages left out")
        << int(Dialogs::Answer::Yes) << QStringList{":Pkg", ":sub", ":top"}
        << "Matches in the active folder plus subfolders";
  }
  void subfoldersAndPackages()
  {
    QFETCH(int, answer);
    QFETCH(QStringList, tree);
    QFETCH(QString, caption);
    EditorTestEnv env;
    // The active folder itself lies below a folder named "packages".
    const QString active = env.work("packages/match");
    QDir(active).mkpath("sub");
    QDir(active).mkpath("packages/x");
    QDir(active).mkpath("Packages");
    env.writeFile(active + "/top.yml", "matches:\n  - trigger: ':top'\n");
    env.writeFile(active + "/sub/s.yml", "matches:\n  - trigger: ':sub'\n");
    env.writeFile(active + "/packages/x/package.yml", "matches:\n  - trigger: ':pkg'\n");
    env.writeFile(active + "/Packages/p.yml", "matches:\n  - trigger: ':Pkg'\n");
    Dialogs::DialogScript script;
    script.answer(Dialogs::Answer(answer));
    TfMatches dlg(nullptr, active);
    QCOMPARE(script.questions().at(0).caption, QString("Confirm folder level"));
    QCOMPARE(script.questions().at(0).text,
             QString("Do you want to include subfolders?\r\nPackages subfolder will be excluded"));
    QCOMPARE(Dump(dlg.TVFlr), tree);
    QCOMPARE(dlg.windowTitle(), caption);
  }

  // Files of 128000 bytes or more are not read; all of them are named in one warning.
  void sizeLimit_data()
  {
    QTest::addColumn<bool>("packages");
    QTest::newRow("imports") << false;
    QTest::newRow("packages") << true;
  }
  void sizeLimit()
  {
    QFETCH(bool, packages);
    EditorTestEnv env;
    auto sized = [](const QByteArray &trigger, int size) {
      QByteArray text = "matches:\n  - trigger: '" + trigger + "'\n    replace: '";
      text += QByteArray(size - text.size() - 2, 'x') + "'\n";
      return text;
    };
    QStringList names{"below", "at", "above"};
    const QList<int> sizes{127999, 128000, 128001};
    QString importText = "imports:\n";
    for (int i = 0; i < 3; ++i) {
      const QString path = packages ? env.work(names[i] + "/package.yml") : env.work("lib/" + names[i] + ".yml");
      QDir().mkpath(QFileInfo(path).absolutePath());
      env.writeFile(path, sized(names[i].toUtf8(), sizes[i]));
      QCOMPARE(QFileInfo(path).size(), qint64(sizes[i]));
      importText += "  - lib/" + names[i] + ".yml\n";
    }
    if (!packages)
      env.writeFile(env.work("a.yml"), importText.toUtf8());
    Dialogs::DialogScript script;
    script.answer(Dialogs::Answer::OK);
    std::unique_ptr<TMatchListDialog> dlg;
    if (packages)
      dlg = std::make_unique<TfPkgMatches>(nullptr, env.work());
    else
      dlg = std::make_unique<TfImpMatches>(nullptr, env.work());
    QCOMPARE(script.questions().size(), 1);
    QCOMPARE(script.questions().at(0).caption, QString("Large file not loaded"));
    const QString text = script.questions().at(0).text;
    QVERIFY(text.startsWith("Found a package file with size greater than 128 KB\r\n"
                            "Such files will be excluded to preserve performance"));
    QVERIFY(!text.contains("below"));
    QVERIFY(text.contains(packages ? "at" + QString(QDir::separator()) + "package.yml" : "at.yml"));
    QVERIFY(text.contains(packages ? "above" + QString(QDir::separator()) + "package.yml" : "above.yml"));
    const QStringList tree = Dump(dlg->Tree);
    QVERIFY(tree.contains(packages ? "below" : "  below"));
    QVERIFY(!tree.join("|").contains("above") && !tree.contains("at") && !tree.contains("  at"));
    QCOMPARE(dlg->StatusBar->currentMessage(), packages ? QString("Found 1 matches from 3 packages")
                                                        : QString("Found 1 matches from 3 imported YML files"));
  }

  void incrementalSearch()
  {
    EditorTestEnv env;
    env.writeFile(env.work("m.yml"), kMixed);
    Dialogs::DialogScript script;
    script.answer(Dialogs::Answer::No);
    TfMatches dlg(nullptr, env.work());
    dlg.EditFind->setText("LETTER");
    QCOMPARE(Current(dlg.TVFlr), QString("Last letter"));
    dlg.EditFind->setText("[");
    QCOMPARE(Current(dlg.TVFlr), QString("[\":c\",\":d\"]"));
    dlg.EditFind->setText(":");  // the first matching node in tree order
    QCOMPARE(Current(dlg.TVFlr), QString(":it's"));
  }

  // The double click opens the file the match came from with the caret on the match's line.
  // The found text gets the search mark with the caret at its start, as find does; text the file
  // does not hold as the node shows it leaves the caret at the start of its match, unmarked.
  void doubleClick_data()
  {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("node");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("marked");
    QTest::addColumn<QString>("open"); // the file is open in a tab already: the answer to "reload?"
    QTest::newRow("double-quoted trigger") << "sub/m.yml" << ":zeta" << 2 << ":zeta" << QString();
    QTest::newRow("single-quoted trigger, quote doubled") << "sub/m.yml" << ":it's" << 5 << ":it''s" << QString();
    // the scalar as the file spells it, not the part of it that reads like the value
    QTest::newRow("escaped regex") << "sub/m.yml" << "\\d+" << 7 << "\\\\d+" << QString();
    // a list's first trigger, in flow and in block style
    QTest::newRow("flow list") << "sub/m.yml" << "[':a',':b']" << 9 << ":a" << QString();
    QTest::newRow("block list") << "sub/m.yml" << "[\":c\",\":d\"]" << 12 << ":c" << QString();
    QTest::newRow("plain flow list") << "sub/m.yml" << "[\"plain1\",\"plain2\"]" << 15 << "plain1" << QString();
    QTest::newRow("one-item list") << "sub/m.yml" << "[\":one\"]" << 17 << ":one" << QString();
    QTest::newRow("list after a longer one") << "sub/t.yml" << "[\":t1\",\":t2\"]" << 4 << ":t1" << QString();
    QTest::newRow("block list after a longer one") << "sub/t.yml" << "[\":t2\",\":t3\"]" << 7 << ":t2" << QString();
    QTest::newRow("label of its own match") << "sub/m.yml" << "One item" << 19 << "One item" << QString();
    // triggers spelled with escapes (as 20 of the 46 of the quotes hub package are)
    QTest::newRow("escaped quote") << "sub/q.yml" << ":\"<" << 2 << ":\\\"<" << QString();
    QTest::newRow("escaped backslash") << "sub/q.yml" << "\\d" << 4 << "\\\\d" << QString();
    QTest::newRow("unicode escape") << "sub/q.yml" << ":\u00e9t\u00e9" << 6 << ":\\u00e9t\\u00e9" << QString();
    QTest::newRow("escaped label") << "sub/q.yml" << "say \"hi\"" << 8 << "say \\\"hi\\\"" << QString();
    // open already, reloaded or not: the match is marked either way
    QTest::newRow("open, reloaded") << "sub/q.yml" << "\\d" << 4 << "\\\\d" << "yes";
    QTest::newRow("open, not reloaded") << "sub/q.yml" << "\\d" << 4 << "\\\\d" << "no";
    QTest::newRow("open, not reloaded, escaped quote") << "sub/q.yml" << ":\"<" << 2 << ":\\\"<" << "no";
  }
  void doubleClick()
  {
    QFETCH(QString, file);
    QFETCH(QString, node);
    QFETCH(int, line);
    QFETCH(QString, marked);
    QFETCH(QString, open);
    EditorTestEnv env;
    env.writeIni();
    QDir(env.work()).mkpath("sub");
    env.writeFile(env.work("a.yml"), "matches:\n  - trigger: ':first'\n");
    env.writeFile(env.work("sub/m.yml"), kMixed);
    // a list whose first trigger begins an earlier list's, and a block list whose first trigger
    // is in the lists before it
    env.writeFile(env.work("sub/t.yml"), "matches:\n"
                                         "  - triggers: [\":t1x\", \":t2\"]\n"
                                         "    replace: a\n"
                                         "  - triggers: [\":t1\", \":t2\"]\n"
                                         "    replace: b\n"
                                         "  - triggers:\n"
                                         "      - \":t2\"\n"
                                         "      - \":t3\"\n"
                                         "    replace: c\n");
    env.writeFile(env.work("sub/q.yml"), "matches:\n"
                                         "  - trigger: \":\\\"<\"\n"
                                         "    replace: a\n"
                                         "  - trigger: \"\\\\d\"\n"
                                         "    replace: b\n"
                                         "  - trigger: \":\\u00e9t\\u00e9\"\n"
                                         "    replace: c\n"
                                         "    label: \"say \\\"hi\\\"\"\n");
    auto w = env.window();
    w->show();
    Dialogs::DialogScript script;
    if (!open.isEmpty()) {
      QVERIFY(w->OpenFile(env.work(file)));
      // the caret elsewhere, at the end of the text
      w->AFrame()->Memo1->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    }
    script.answer(Dialogs::Answer::Yes); // subfolders
    if (!open.isEmpty())
      script.answer(open == QLatin1String("no") ? Dialogs::Answer::No : Dialogs::Answer::Yes);
    bool done = false;
    QTimer::singleShot(0, [&] {
      auto *dlg = qobject_cast<TfMatches *>(QApplication::activeModalWidget());
      QVERIFY(dlg);
      const QModelIndex found = Find(dlg->TVFlr, node);
      QVERIFY(found.isValid());
      dlg->TVFlr->scrollTo(found);
      const QPoint at = dlg->TVFlr->visualRect(found).center();
      QTest::mouseClick(dlg->TVFlr->viewport(), Qt::LeftButton, {}, at);
      QTest::mouseDClick(dlg->TVFlr->viewport(), Qt::LeftButton, {}, at);
      done = !dlg->isVisible();
      if (!done)
        dlg->reject();
    });
    QVERIFY(w->BtnMatches->isEnabled());
    w->BtnMatches->click();
    QVERIFY(done);
    TfEdit *frame = w->AFrame();
    QVERIFY(frame);
    QCOMPARE(frame->FileName(), QFileInfo(env.work(file)).absoluteFilePath());
    int l = -1, c = -1;
    frame->Memo1->getCursorPosition(&l, &c);
    QCOMPARE(l + 1, line);
    QCOMPARE(frame->Memo1->selectedText(), marked);
    if (!marked.isEmpty()) {
      // The caret at the start of the mark.
      int fromLine = -1, fromCol = -1, toLine = -1, toCol = -1;
      frame->Memo1->getSelection(&fromLine, &fromCol, &toLine, &toCol);
      QCOMPARE(fromLine, l);
      QCOMPARE(fromCol, c);
    }
    QVERIFY(w->isEnabled() && w->updatesEnabled() && frame->Memo1->updatesEnabled());
    QCOMPARE(script.pendingAnswers(), 0);
    QVERIFY(script.unexpected().isEmpty());
  }

  // A file node of the import dialog opens nothing.
  void importFileNodeOpensNothing()
  {
    EditorTestEnv env;
    env.writeIni();
    env.writeFile(env.work("lib.yml"), "matches:\n  - trigger: ':x'\n");
    env.writeFile(env.work("a.yml"), "imports:\n  - ./lib.yml\n");
    auto w = env.window();
    TfImpMatches dlg(w.get(), env.work());
    const QModelIndex fileNode = dlg.TVImp->model()->index(0, 0);
    dlg.TVImp->setCurrentIndex(fileNode);
    emit dlg.TVImp->doubleClicked(fileNode);
    QCOMPARE(w->FrameCount(), 0);
    const QModelIndex match = dlg.TVImp->model()->index(0, 0, fileNode);
    QCOMPARE(match.data().toString(), QString(":x"));
    dlg.TVImp->setCurrentIndex(match);
    emit dlg.TVImp->doubleClicked(match);
    QCOMPARE(w->FrameCount(), 1);
    QCOMPARE(w->AFrame()->FileName(), QFileInfo(env.work("lib.yml")).absoluteFilePath());
  }

  // The packages dialog reads the folder the main window gives it.
  void packagesFolderOfTheWindow()
  {
    EditorTestEnv env;
    env.writeIni();
    QDir(env.path()).mkpath("pk/a");
    env.writeFile(env.path("pk/a/package.yml"), "matches:\n  - trigger: ':pk'\n");
    auto w = env.window();
    w->emDirMnu.Directory = env.path("pk");
    QCOMPARE(PackagesFolder(*w), env.path("pk"));
    TfPkgMatches dlg(w.get(), PackagesFolder(*w));
    QCOMPARE(Dump(dlg.TVFlr), QStringList{":pk"});
  }
};

QTEST_MAIN(TestMatchDialogs)
#include "tst_matchdialogs.moc"
