// What the Matchsmith benches share: an editor shown and styled as far as the screen goes, the
// point at which an open counts as done for the window's tab and for the bare peer alike.
#pragma once

#include <Qsci/qsciscintilla.h>

#include <QApplication>

namespace Bench {

// Lets the editor paint and style what it shows.
inline void ShowAndStyle(QsciScintilla *editor) {
  QApplication::processEvents();
  const long first = editor->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
  const long lines = editor->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
  const long end = editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, first + lines + 1);
  editor->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, end < 0 ? -1L : end);
  editor->repaint();
  QApplication::processEvents();
}

}  // namespace Bench
