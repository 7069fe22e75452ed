// SettingsCheck: the look at a program's settings file at start, before
// anything reads or writes it.
//
// A file that cannot be read as settings (a folder, binary bytes, a broken
// section line, unreadable) is never replaced: it is moved aside to
// "<file>.bad" (or "<file>.bad.2", ...) and the program starts with its
// defaults. Values outside their range (a font size of 999999999, a window
// placed off every screen) are removed from the file, so that they fall back
// to their defaults everywhere. The answer is the text that tells the user
// what was found, once; "" when the file was in order.
#pragma once

#include <QList>
#include <QString>

namespace SettingsCheck {

// One integer setting and the values it may take: min to max, or only the
// values of allowed when that is not empty.
struct TRange
{
    QString section;
    QString key;
    int min = 0;
    int max = 0;
    QList<int> allowed;
};

// What CheckAtStart found.
struct TOutcome
{
    QString message;   // for the user, "" when all was well
    QString keptAs;    // where an unreadable file was moved to, "" when it was not
    QStringList reset; // "Section/Key = value" of each value removed as out of range
};

// Checks iniPath for program (the name the message uses). ranges lists the
// integer settings to check; with checkWindow, the placement in the section
// "WindowState" of the same file must lie on one of the screens.
TOutcome CheckAtStart(const QString &iniPath, const QString &program, const QList<TRange> &ranges,
                      bool checkWindow);

// The name a bad file is kept under: "<file>.bad", else the first free one of
// "<file>.bad.2" ... "<file>.bad.99".
QString KeepName(const QString &iniPath);

} // namespace SettingsCheck
