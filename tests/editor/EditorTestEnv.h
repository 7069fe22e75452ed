// Shared set-up of the editor suites: a temporary home with the XDG folders in
// it, a settings file of the test's own, and the data module.
#pragma once

#include "DM.h"
#include "IniFile.h"
#include "fMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class EditorTestEnv
{
public:
    EditorTestEnv()
    {
        QDir(dir.path()).mkpath(QStringLiteral("config"));
        QDir(dir.path()).mkpath(QStringLiteral("cache"));
        QDir(dir.path()).mkpath(QStringLiteral("work"));
        QDir(dir.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(path(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path(QStringLiteral("runtime"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("config"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(path(QStringLiteral("cache"))));
        // No Espanso tool from this machine's search path.
        qputenv("PATH", QFile::encodeName(path(QStringLiteral("bin"))) + ":/usr/bin:/bin");
        if (!DM)
            dm = std::make_unique<TDM>();
    }

    QString path(const QString &rel = QString()) const
    {
        return rel.isEmpty() ? dir.path() : dir.path() + QLatin1Char('/') + rel;
    }
    // The folder the tests put their match files in.
    QString work(const QString &name = QString()) const
    {
        return name.isEmpty() ? path(QStringLiteral("work")) : path(QStringLiteral("work/") + name);
    }
    QString ini() const { return path(QStringLiteral("Matchsmith.ini")); }

    // A settings file whose active folder is the work folder, plus extra lines.
    void writeIni(const QString &extra = QString(), bool withActiveFolder = true) const
    {
        QString text;
        if (withActiveFolder)
            text = QStringLiteral("[ComponentProps]\nActiveFolder=%1\n").arg(work());
        text += extra;
        writeFile(ini(), text.toUtf8());
    }

    static void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(name);
        QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(name));
        f.write(bytes);
    }
    static QByteArray readFile(const QString &name)
    {
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        return f.readAll();
    }

    // A main window on the test's settings file with a command line.
    std::unique_ptr<TfMain> window(const QStringList &args = {}) const
    {
        QStringList cmd{QStringLiteral("Matchsmith")};
        cmd << args;
        return std::make_unique<TfMain>(ini(), cmd);
    }

    QTemporaryDir dir;
    std::unique_ptr<TDM> dm;
};
