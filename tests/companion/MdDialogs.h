// Matchdash's dialogs by the names the suites give them, each made as the program makes it.
#pragma once

#include "fDate.h"
#include "fmAbout.h"
#include "fmChgOpts.h"
#include "fmCvCsv.h"
#include "fmFields.h"
#include "fmFileInfo.h"
#include "fmProps.h"

#include <QStringList>

#include <memory>

namespace mdtest {

inline QStringList dialogNames()
{
    return {"about", "settings", "CSV export", "file information", "triggers", "search terms",
            "choice values", "random choices", "form", "unsaved changes", "date format builder"};
}

inline std::unique_ptr<QDialog> makeDialog(const QString &dialog)
{
    if (dialog == "about")
        return std::make_unique<TfAbt>();
    if (dialog == "settings")
        return std::make_unique<TfProps>();
    if (dialog == "CSV export")
        return std::make_unique<TfCvCsv>();
    if (dialog == "file information")
        return std::make_unique<TfFileInfo>();
    if (dialog == "triggers")
        return std::make_unique<TfTgrs>();
    if (dialog == "search terms")
        return std::make_unique<TfST>();
    if (dialog == "choice values")
        return std::make_unique<TfChoice>();
    if (dialog == "random choices")
        return std::make_unique<TfRnd>();
    if (dialog == "form")
        return std::make_unique<TfForm>();
    if (dialog == "unsaved changes")
        return std::make_unique<TfChgOpts>();
    return std::make_unique<TfDate>(TDateProgram::Matchdash);
}

} // namespace mdtest
