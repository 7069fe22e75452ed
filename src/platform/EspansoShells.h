// The shells Espanso's shell extension runs on Linux, by the names its `shell` param takes.
//
// The first is the one Espanso runs when a shell variable names none. A match file may name
// another shell (one of Windows, written on another machine): the programs keep such a name as
// it is written and offer it only for the match that names it.
#pragma once

#include <QString>
#include <QStringList>

inline QStringList EspansoLinuxShells()
{
    return {QStringLiteral("sh"), QStringLiteral("bash"), QStringLiteral("zsh")};
}
