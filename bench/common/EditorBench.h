// What the Matchsmith benches share: an editor shown and styled as far as the screen goes, the
// point at which an open counts as done for the window's tab and for the bare peer alike; a bare
// peer set up as a tab ended up (the same wrap, the same lexer or none), and that look named.
#pragma once

#include <Qsci/qsciscintilla.h>

#include <QApplication>

#include "Lexers.h"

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

// How a tab shows its text after its open: its wrap, and whether it colours (a very large text
// is shown as plain text). A bare peer is set up the same way, so that both sides do the same work.
struct TLook {
  QsciScintilla::WrapMode Wrap = QsciScintilla::WrapNone;
  bool Coloured = false;
};

inline TLook LookOf(const QsciScintilla *tab) { return {tab->wrapMode(), tab->lexer() != nullptr}; }

// Sets peer up with look: the same wrap, and Matchsmith's YAML lexer when the tab colours.
inline void SetLook(QsciScintilla *peer, const TLook &look) {
  peer->setUtf8(true);
  peer->setLexer(look.Coloured ? makeLexer(LexerKind::Yaml, false, peer) : nullptr);
  peer->setWrapMode(look.Wrap);
}

// The look as the benches print it: "wrap word, coloured", "wrap off, plain".
inline QByteArray LookName(const TLook &look) {
  const char *wrap = "other";
  switch (look.Wrap) {
  case QsciScintilla::WrapNone:
    wrap = "off";
    break;
  case QsciScintilla::WrapWord:
    wrap = "word";
    break;
  case QsciScintilla::WrapCharacter:
    wrap = "character";
    break;
  case QsciScintilla::WrapWhitespace:
    wrap = "whitespace";
    break;
  }
  return QByteArray("wrap ") + wrap + (look.Coloured ? ", coloured" : ", plain");
}

}  // namespace Bench
