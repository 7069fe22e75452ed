// ConvertRun: the first steps of an import that both programs take alike: the importer's intro,
// the export file asked for, and its matches read.
#pragma once

#include "Converters.h"

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// An export file that was read: its path and its entries, the convert options applied. When it
// goes, the memory that the reading and the conversion took is given back to the system: the C
// library would keep it, freed, for the rest of the run (hundreds of MB after a large export).
struct TConvertInput
{
    QString Path;
    QStringList Entries;
    QString Note; // what the importer left out and why (AutoHotKey); empty for nothing
    // With tabText asked for: ConvertedTabBytes of the entries, made on the work's thread, and
    // Entries left empty.
    QByteArray TabText;

    TConvertInput(QString path, QStringList entries, QString note, QByteArray tabText);
    TConvertInput(TConvertInput &&other) noexcept;
    TConvertInput &operator=(TConvertInput &&) = delete;
    ~TConvertInput();

private:
    bool FGiveBack = true; // false once moved from
};

// The folder the converters' open dialogs start in: the active folder, else (a folder that is
// gone, or none) the home folder; never the process's working folder.
QString ConvertOpenFolder(const QString &activeFolder);

// Shows the importer's intro, asks for the export file (the dialog starting in
// ConvertOpenFolder(activeFolder)) and reads its entries with the convert options stored in
// iniPath. The file is read by the one rule of ReadableFile (a named pipe, a device or a file
// above the limit is refused with the reason) and converted off the GUI thread, with a progress
// dialog over window and Cancel. Nothing when the user cancelled or an error was shown. With
// tabText the text for a tab is made there too (TConvertInput::TabText), under the same Cancel.
std::optional<TConvertInput> AskAndReadConvertSource(TConvertSource source, const QString &iniPath,
                                                     const QString &activeFolder, QWidget *window = nullptr,
                                                     bool tabText = false);
