/*
 * Checks a program's settings file at start. A file IniFile cannot load is renamed to the name
 * KeepName picks, and the message reports it. Otherwise each listed integer key whose value is not
 * an integer in its TRange is deleted. With checkWindow, a WindowState placement that overlaps no
 * screen loses its whole section. Every removal is listed in reset and in the message, then
 * written back through updateFile.
 */
#include "SettingsCheck.h"

#include "IniFile.h"
#include "WindowState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace SettingsCheck {

namespace {

QString native(const QString &p)
{
    return QDir::toNativeSeparators(p);
}

bool inRange(const TRange &r, int v)
{
    // A non-empty allowed list replaces min and max. With allowed {8, 10, 12}, the value 9 fails.
    return r.allowed.isEmpty() ? v >= r.min && v <= r.max : r.allowed.contains(v);
}

QString rangeText(const TRange &r)
{
    if (r.allowed.isEmpty())
        return QStringLiteral("%1 to %2").arg(r.min).arg(r.max);
    QStringList values;
    for (int v : r.allowed)
        values << QString::number(v);
    return values.join(QStringLiteral(", "));
}

// The placement's rectangle when one is stored and it lies on no screen (or
// is no rectangle at all): the text that names it; "" when it is fine.
QString badPlacement(const IniFile &ini)
{
    const QString s = WindowState::Section;
    if (!ini.sectionExists(s))
        return QString();
    QStringList parts;
    bool numbers = true;
    int v[4] = {0, 0, 0, 0};
    const char *keys[4] = {"Left", "Top", "Width", "Height"};
    for (int i = 0; i < 4; ++i) {
        const QString text = ini.readString(s, QLatin1String(keys[i]));
        parts << QStringLiteral("%1=%2").arg(QLatin1String(keys[i]), text);
        if (text.isEmpty())
            continue; // a missing key is no placement of its own
        bool ok = false;
        v[i] = text.trimmed().toInt(&ok);
        numbers = numbers && ok;
    }
    // Only Width and Height must exist. A missing Left or Top counts as 0.
    if (!ini.valueExists(s, QStringLiteral("Width")) || !ini.valueExists(s, QStringLiteral("Height")))
        return QString(); // nothing is restored from it
    const QString what = parts.join(QStringLiteral(", "));
    // Values beyond 1048576 are refused before the QRect is built, which keeps its right and
    // bottom edges far from int overflow.
    constexpr int Far = 1 << 20; // no screen is this large
    if (!numbers || v[2] <= 0 || v[3] <= 0 || v[2] > Far || v[3] > Far || qAbs(v[0]) > Far || qAbs(v[1]) > Far)
        return what;
    const QRect r(v[0], v[1], v[2], v[3]);
    const QList<QScreen *> screens = QGuiApplication::screens();
    // Without any screen the placement cannot be judged, so it is kept.
    if (screens.isEmpty())
        return QString();
    // Any overlap with a screen keeps the placement, even a single pixel.
    for (const QScreen *screen : screens)
        if (screen->geometry().intersects(r))
            return QString();
    return what;
}

} // namespace

QString KeepName(const QString &iniPath)
{
    QString name = iniPath + QStringLiteral(".bad");
    // isSymLink also catches a dangling link, for which exists() is false. If ".bad" and ".bad.2"
    // are taken, the result is ".bad.3". Once ".bad.99" is taken too, the result is "".
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n) {
        if (n > 99)
            return QString();
        name = iniPath + QStringLiteral(".bad.%1").arg(n);
    }
    return name;
}

TOutcome CheckAtStart(const QString &iniPath, const QString &program, const QList<TRange> &ranges, bool checkWindow)
{
    TOutcome out;
    {
        // The probe only tells whether the file loads. Its block ends before the file may be
        // renamed or loaded again below.
        const IniFile probe(iniPath);
        if (!probe.loadOk()) {
            const QString reason = probe.loadError();
            const QString keep = KeepName(iniPath);
            QString why;
            // A rename keeps every byte (a folder too) and frees the name.
            if (keep.isEmpty())
                why = QStringLiteral("no free name beside it");
            else if (std::rename(QFile::encodeName(iniPath).constData(), QFile::encodeName(keep).constData()) != 0)
                why = QString::fromLocal8Bit(std::strerror(errno));
            if (why.isEmpty()) {
                out.keptAs = keep;
                out.message = QStringLiteral("The settings file %1 cannot be read: %2.\r\n"
                                             "%3 starts with its default settings. The file is kept as %4.")
                                  .arg(native(iniPath), reason, program, native(keep));
            } else {
                out.message = QStringLiteral("The settings file %1 cannot be read: %2.\r\n"
                                             "%3 starts with its default settings. The file could not be moved "
                                             "aside (%4), so it is left as it is and no settings are written "
                                             "in this session.")
                                  .arg(native(iniPath), reason, program, why);
            }
            return out;
        }
    }

    IniFile ini(iniPath);
    // Absent keys are skipped. A present value that does not parse, such as "12px", is deleted
    // just like one out of range.
    for (const TRange &r : ranges) {
        if (!ini.valueExists(r.section, r.key))
            continue;
        const QString text = ini.readString(r.section, r.key);
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        if (ok && inRange(r, v))
            continue;
        ini.deleteKey(r.section, r.key);
        out.reset << QStringLiteral("%1 = %2 (allowed: %3)").arg(r.key, text, rangeText(r));
    }
    if (checkWindow) {
        const QString placement = badPlacement(ini);
        if (!placement.isEmpty()) {
            ini.eraseSection(WindowState::Section);
            out.reset << QStringLiteral("the window placement %1 (off the screen)").arg(placement);
        }
    }
    // With nothing reset, the message stays empty and the file is not written.
    if (out.reset.isEmpty())
        return out;
    out.message = QStringLiteral("Some settings in %1 were out of range and are back at their defaults:\r\n")
                      .arg(native(iniPath))
                  + out.reset.join(QStringLiteral("\r\n"));
    // A file that cannot be written keeps the reset in memory (IniFile lays it
    // over the file for this session).
    if (!ini.updateFile())
        out.message += QStringLiteral("\r\nThe file itself could not be changed: ") + ini.errorString();
    return out;
}

} // namespace SettingsCheck
