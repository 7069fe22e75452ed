// The match builder, opened from the toolbar.
#include "fBuilder.h"
#include "fMain.h"

#include <QApplication>
#include <QToolButton>

void TfMain::ConnectBuilderCommands()
{
    connect(TBtnBuild, &QToolButton::clicked, this, &TfMain::TBtnBuildClick);
    TBtnBuild->setEnabled(true);
}

void TfMain::TBtnBuildClick()
{
    if (!fBuilder) {
        // One builder per run, owned by the application (no parent window) and freed
        // when the program ends; fBuilder is a guarded pointer, cleared when the
        // builder is destroyed.
        fBuilder = new TfBuilder(nullptr);
        connect(qApp, &QCoreApplication::aboutToQuit, fBuilder.data(), &QObject::deleteLater);
    }
    fBuilder->show();
    fBuilder->raise();
    fBuilder->activateWindow();
}

void TfMain::BuilderThemeChanged(bool dark)
{
    if (fBuilder)
        fBuilder->ApplyPreviewTheme(dark);
}
