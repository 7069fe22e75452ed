// Decoding the text files the programs read from other programs, and splitting texts into lines.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A byte-order mark (UTF-8, UTF-16 LE or BE) decides and is dropped; the bytes after none or
// after a UTF-8 signature are UTF-8 when they are valid UTF-8, else Windows-1252 (the code page
// such files come in).
QString DecodeText(const QByteArray &bytes);
// Windows-1252; the five unassigned bytes keep their value.
QString DecodeCp1252(const QByteArray &bytes);

// The encoding a text file was read in, so that a save writes it back in the
// same one and unchanged bytes round-trip.
// Cp1252Signature: a UTF-8 signature before bytes that are no UTF-8; the
// signature stays in front of them when the file is written back.
enum class TTextEncoding { Utf8, Utf8Signature, Utf16LE, Utf16BE, Cp1252, Cp1252Signature };

struct TDecodedText
{
    QString text;
    TTextEncoding encoding = TTextEncoding::Utf8;
    // A NUL byte outside a UTF-16 text: the file is no text (an executable,
    // an image) and an editor would cut it at that byte.
    bool binary = false;
    // UTF-16 bytes that no text holds (a lone surrogate, an odd trailing byte), which a save
    // cannot write back as they were: what and where, empty when there are none.
    QString damage;
};

// Decides as DecodeText does and says how.
TDecodedText DecodeTextFile(const QByteArray &bytes);
// The bytes of text in an encoding, with its byte-order mark. *ok is false
// (and the result empty) when a character cannot be written in it.
QByteArray EncodeText(const QString &text, TTextEncoding encoding, bool *ok = nullptr);
// "UTF-8", "UTF-8 with signature", "UTF-16 LE", "UTF-16 BE", "Windows-1252",
// "Windows-1252 after a UTF-8 signature".
QString EncodingName(TTextEncoding encoding);
// Windows-1252, with or without the signature in front: a text that was not read as UTF-8.
bool IsCp1252(TTextEncoding encoding);
// Lines of a text (CR LF, LF or CR); a break at the very end starts no line.
QStringList SplitTextLines(const QString &text);
