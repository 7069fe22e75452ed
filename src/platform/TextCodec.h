// Decoding the text files the programs read from other programs, and splitting texts into lines.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A byte-order mark (UTF-8, UTF-16 LE or BE) decides and is dropped; without one the bytes are
// UTF-8 when they are valid UTF-8, else Windows-1252 (the code page such files come in).
QString DecodeText(const QByteArray &bytes);
// Windows-1252; the five unassigned bytes keep their value.
QString DecodeCp1252(const QByteArray &bytes);
// Lines of a text (CR LF, LF or CR); a break at the very end starts no line.
QStringList SplitTextLines(const QString &text);
