// Writes its standard input to the file named on its command line through the programs' one
// file-writing routine (a new file renamed over the name), as Matchdash saves a match file:
// the other process of the folder-watch tests.
#include "FileWriter.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: ms_writefile <file>  (the bytes come from standard input)\n");
        return 2;
    }
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 2;
    const QString error = FileWriter::TryWriteFile(args.at(1), in.readAll());
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
