// Helpers of the Matchdash suites: a private folder tree, the settings file, and answering the
// program's own modal forms.
#pragma once

#include "BackgroundTask.h"
#include "Dialogs.h"
#include "IniFile.h"
#include "MatchPanel.h"
#include "MdPaths.h"
#include "Metadata.h"
#include "fError.h"
#include "fmMain.h"

#include <QApplication>
#include <QtWidgets>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTabWidget>
#include <QPointer>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace mdtest {

// The panel's values for a plain match as the panel shows it unchanged.
inline TMatchPanelValues plain(const QString &trigger, const QString &replace)
{
    TMatchPanelValues v;
    v.TriggerKey = QStringLiteral("trigger");
    v.Trigger = trigger;
    v.ReplaceKey = QStringLiteral("replace");
    v.Replace = replace;
    return v;
}

// The lines of a file's bytes, without the empty piece after a final line break.
inline QByteArrayList lines(const QByteArray &bytes)
{
    QByteArrayList out = bytes.split('\n');
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

inline QString fixture(const QString &name)
{
    return QStringLiteral(MS_FIXTURES_DIR "/companion/") + name;
}

inline QString versionFixture(const QString &name)
{
    return QStringLiteral(MS_BIN_DIR "/fixtures/") + name;
}

// A private home: XDG folders, the settings file and the program folder (holding a Matchsmith
// that passes the version check unless told otherwise).
struct Env
{
    QTemporaryDir dir;
    QString config, cache, programFolder, settings, matchFolder;

    explicit Env(bool withMatchFolder = true, const QString &editorFixture = QStringLiteral("version_3.0.0.0"))
    {
        config = dir.filePath(QStringLiteral("config"));
        cache = dir.filePath(QStringLiteral("cache"));
        programFolder = dir.filePath(QStringLiteral("bin"));
        QDir().mkpath(config);
        QDir().mkpath(cache);
        QDir().mkpath(programFolder);
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        qputenv("XDG_CACHE_HOME", cache.toUtf8());
        // Whether Matchsmith runs is asked of its socket in this folder: never of the machine's.
        const QString runtime = dir.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        matchFolder = config + QStringLiteral("/espanso/match");
        if (withMatchFolder)
            QDir().mkpath(matchFolder);
        settings = programFolder + QStringLiteral("/Matchdash.ini");
        mdpaths::SetSettingsFile(settings);
        mdpaths::SetProgramFolder(programFolder);
        if (!editorFixture.isEmpty())
            QFile::copy(versionFixture(editorFixture), programFolder + QStringLiteral("/Matchsmith"));
    }
    ~Env()
    {
        mdpaths::SetSettingsFile(QString());
        mdpaths::SetProgramFolder(QString());
    }

    // No start-up advice: most suites do not want its dialog.
    void noAdvice() { Ini::writeBool(settings, QStringLiteral("ComponentProps"), QStringLiteral("ShowStartAdvice"), false); }
    QString match(const QString &name) const { return matchFolder + QLatin1Char('/') + name; }
    QString copyFixture(const QString &name, const QString &as = QString()) const
    {
        const QString target = match(as.isEmpty() ? name : as);
        QFile::remove(target);
        QFile::copy(fixture(name), target);
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }
};

// The window, shown, on a private match folder holding one file listed as written by Matchdash
// (a copy of a fixture), loaded as a double click of the list does.
struct WindowOnFile
{
    Env env;
    std::unique_ptr<TfMain> w;
    QString path;
    explicit WindowOnFile(const QString &fixtureName, const QString &as = QStringLiteral("test.yml"));
    void select(int node) { w->TVTgr->setCurrentItem(w->TVTgr->topLevelItem(node)); }
    int currentNode() const { return w->TVTgr->indexOfTopLevelItem(w->TVTgr->currentItem()); }
};

// Answers the next modal form of type T: act runs on it once it is the active modal widget
// (act must close it). Polls on the GUI thread; gives up (and fails the check) after many tries.
template <class T>
class ModalAnswer
{
public:
    explicit ModalAnswer(std::function<void(T *)> act) : m_act(std::move(act))
    {
        m_timer = new QTimer;
        m_timer->setInterval(10);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] {
            if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
                m_timer->stop();
                m_seen = true;
                m_act(w);
            } else if (++m_tries > 1000) {
                m_timer->stop();
            }
        });
        m_timer->start();
    }
    ~ModalAnswer() { delete m_timer; }
    bool seen() const { return m_seen; }

private:
    std::function<void(T *)> m_act;
    QTimer *m_timer = nullptr;
    bool m_seen = false;
    int m_tries = 0;
};

// Selects a file of the list by caption (as a click does).
inline bool selectFile(TfMain &w, const QString &caption)
{
    const QList<QListWidgetItem *> found = w.LVFile->findItems(caption, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    w.LVFile->setCurrentItem(found.first());
    found.first()->setSelected(true);
    return true;
}

// Selects and loads a file as a double click of the list does.
inline bool openFile(TfMain &w, const QString &caption)
{
    if (!selectFile(w, caption))
        return false;
    w.LVFileDblClick();
    return true;
}

inline int visibleMatchPage(TfMain &w)
{
    return w.PgCtrlMtch->currentIndex();
}

inline QString currentMatchCaption(TfMain &w)
{
    return w.PgCtrlMtch->tabText(w.PgCtrlMtch->currentIndex());
}

inline int visibleTabCount(QTabWidget *t)
{
    int n = 0;
    for (int i = 0; i < t->count(); ++i)
        n += t->isTabVisible(i) ? 1 : 0;
    return n;
}

// Holds the work of the next long command at its start (BackgroundTask::HoldForTests) and
// presses Cancel of its progress dialog (named objectName) once that dialog is there, so that a
// test sees the dialog and its Cancel whatever the size of the file.
class CancelProgress
{
public:
    explicit CancelProgress(const QString &objectName) : m_name(objectName)
    {
        m_timer = new QTimer;
        m_timer->setInterval(10);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *d = top->objectName() == m_name ? qobject_cast<QProgressDialog *>(top)
                                                      : top->findChild<QProgressDialog *>(m_name);
                QPushButton *button = d ? d->findChild<QPushButton *>() : nullptr;
                if (!button || button->text() != QStringLiteral("Cancel"))
                    continue;
                m_timer->stop();
                m_seen = true;
                d->show();
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        });
        m_timer->start();
    }
    ~CancelProgress() { delete m_timer; }
    bool cancelled() const { return m_seen; }

private:
    BackgroundTask::HoldForTests m_hold;
    QString m_name;
    QTimer *m_timer = nullptr;
    bool m_seen = false;
};

inline WindowOnFile::WindowOnFile(const QString &fixtureName, const QString &as)
{
    env.noAdvice();
    path = env.copyFixture(fixtureName, as);
    metadata::WriteFiles({as}, env.match(metadata::FileName));
    w = std::make_unique<TfMain>();
    w->WriteSleep = [](int) {};
    w->show();
    openFile(*w, as);
}

} // namespace mdtest
