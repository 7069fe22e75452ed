// WindowState: a window's placement in the section "WindowState" of an ini
// file (keys Left, Top, Width, Height of the normal geometry, and State:
// 0 normal, 2 maximised). Restoring fits the rectangle into the available
// area of the screen it lands on (a minimised window comes back normal).
#pragma once

#include <QRect>
#include <QString>

class QWidget;
class IniFile;

namespace WindowState {

inline const QString Section = QStringLiteral("WindowState");

// Writes the placement into ini (in memory; the caller writes the file).
void save(const QWidget *w, IniFile &ini);
// Opens iniPath, writes the placement, writes the file back.
bool save(const QWidget *w, const QString &iniPath);

// Applies a stored placement; false (window untouched) when none is stored.
bool restore(QWidget *w, const IniFile &ini);
bool restore(QWidget *w, const QString &iniPath);

// The rectangle moved (and shrunk when needed) to lie inside area.
QRect fitToArea(const QRect &r, const QRect &area);

} // namespace WindowState
