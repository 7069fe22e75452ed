// The fuzzer runs without a window: the settings code it links reports a failed write through
// this message routine, which here only writes the message to stderr.
#include "Dialogs.h"

#include <cstdio>

namespace Dialogs {

Answer messageBox(const QString &caption, const QString &text, Kind, Buttons)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    return Answer::OK;
}

} // namespace Dialogs
