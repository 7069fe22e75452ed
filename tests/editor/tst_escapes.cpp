// Escape conversions and the "Hex and Unicode converter" dialog.
#include "Escapes.h"
#include "YamlNode.h"
#include "fHexUni.h"

#include <QClipboard>

#include <algorithm>
#include <QFocusEvent>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QtTest>

namespace {

// Builds the string for one code point with fromUcs4: a code point above U+FFFF gives two UTF-16
// units, and any other gives one. For example, 0x1F600 gives the units 0xD83D and 0xDE00.
QString Pair(char32_t cp) { return QString::fromUcs4(&cp, 1); }

}  // namespace

// Tests the four free conversions (TxtToHex, TxtToUni, HexToTxt, UniToTxt) on their own and then
// through a shown TfHexUni dialog. Slots with a _data partner run once per row of that table.
class TestEscapes : public QObject {
  Q_OBJECT

private slots:
  void txtToHex_data();
  void txtToHex();
  void txtToUni_data();
  void txtToUni();
  void hexToTxt_data();
  void hexToTxt();
  void uniToTxt_data();
  void uniToTxt();
  void hexRoundTrip();
  void hexReadsInYaml_data();
  void hexReadsInYaml();
  void uniRoundTrip_data();
  void uniRoundTrip();

  void dialogStart();
  void dialogDirection_data();
  void dialogDirection();
  void dialogConvert_data();
  void dialogConvert();
  void dialogRoundTrip();
  void dialogCopiesResultBox_data();
  void dialogCopiesResultBox();
  void dialogClearAndFocus();
};

void TestEscapes::txtToHex_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QChar>("separator");
  QTest::addColumn<QString>("hex");
  const QChar space(' ');
  QTest::newRow("ASCII unchanged") << "Hello, World! x41 ~'" << space << "Hello, World! x41 ~'";
  // Without escaping the backslash, the literal "\x41" in the input would decode back as "A". Here
  // it becomes "\x5C", then the separator, then the plain "x41".
  QTest::newRow("backslash") << "C:\\x41" << space << "C:\\x5C x41";
  QTest::newRow("double quote") << "\"q\"" << QChar(0) << "\\x22q\\x22";
  QTest::newRow("escape then digit") << QString::fromUtf8("é1") << space << "\\xE9 1";
  QTest::newRow("trailing escape has no separator") << QString::fromUtf8("1é") << space << "1\\xE9";
  QTest::newRow("between letters") << QString::fromUtf8("aéb") << space << "a\\xE9 b";
  QTest::newRow("two escapes") << QString::fromUtf8("éé") << space << "\\xE9 \\xE9";
  QTest::newRow("no separator") << QString::fromUtf8("éé") << QChar(0) << "\\xE9\\xE9";
  QTest::newRow("other separator") << QString::fromUtf8("éx") << QChar(',') << "\\xE9,x";
  QTest::newRow("U+0080") << QString(QChar(0x80)) << space << "\\x80";
  // Above U+00FF the escapes that read back as the character itself.
  QTest::newRow("euro, four digits after u") << QString::fromUtf8("€") << space << "\\u20AC";
  QTest::newRow("check mark") << QString::fromUtf8("a✓b") << space << "a\\u2713 b";
  QTest::newRow("astral, one escape of its code point") << Pair(0x1F600) << space << "\\U0001F600";
  QTest::newRow("astral between letters") << "a" + Pair(0x1F389) + "b" << space << "a\\U0001F389 b";
  QTest::newRow("U+00FF and U+0100") << QString(QChar(0xFF)) + QChar(0x100) << QChar(0) << "\\xFF\\u0100";
  QTest::newRow("control characters") << QString("a\tb\r\n") + QChar(0) + QChar(0x7F) << QChar(0)
                                       << "a\\x09b\\x0D\\x0A\\x00\\x7F";
}

void TestEscapes::txtToHex() {
  QFETCH(QString, text);
  QFETCH(QChar, separator);
  QFETCH(QString, hex);
  QCOMPARE(TxtToHex(text, separator), hex);
}

void TestEscapes::txtToUni_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("uni");
  QTest::addColumn<bool>("yamlReads");  // a YAML reader gives the text back from a double-quoted uni
  QTest::newRow("ASCII unchanged") << "Hello ~ \\u0041 \x7f" << "Hello ~ \\u0041 \x7f" << false;
  QTest::newRow("e acute") << QString::fromUtf8("é") << "\\u00e9" << true;
  QTest::newRow("euro, lower case") << QString::fromUtf8("€") << "\\u20ac" << true;
  QTest::newRow("line break") << "a\r\nb" << "a\\u000d\\u000ab" << true;
  QTest::newRow("tab and NUL") << QString("\t") + QChar(0) << "\\u0009\\u0000" << true;
  QTest::newRow("astral gives one escape of its code point") << Pair(0x1F600) << "\\U0001f600" << true;
  QTest::newRow("two astral characters") << Pair(0x10000) + "a" + Pair(0x10FFFF) << "\\U00010000a\\U0010ffff" << true;
  QTest::newRow("lone high surrogate stays a unit") << QString(QChar(0xD83D)) + "x" << "\\ud83dx" << false;
  QTest::newRow("lone low surrogate stays a unit") << QString(QChar(0xDE00)) << "\\ude00" << false;
  QTest::newRow("U+0080") << QString(QChar(0x80)) << "\\u0080" << true;
}

void TestEscapes::txtToUni() {
  QFETCH(QString, text);
  QFETCH(QString, uni);
  QFETCH(bool, yamlReads);
  // When yamlReads is set, the escaped text is put between double quotes as the value of key t.
  // The loaded value must then equal the original text.
  QCOMPARE(TxtToUni(text), uni);
  if (yamlReads) {
    const auto doc = TYamlDocument::LoadFromText(QStringLiteral("t: \"") + uni + QStringLiteral("\"\n"));
    QCOMPARE(doc->Root()->Value("t")->Text(), text);
  }
}

void TestEscapes::hexToTxt_data() {
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("output");
  QTest::newRow("A") << "\\x41" << "A";
  QTest::newRow("lower-case digits") << "\\xe9" << QString::fromUtf8("é");
  QTest::newRow("one digit") << "\\x4" << "\\x4";
  QTest::newRow("lone at end") << "ab\\x" << "ab\\x";
  QTest::newRow("one digit then end") << "ab\\x4" << "ab\\x4";
  QTest::newRow("not hex digits") << "C:\\xyz" << "C:\\xyz";
  QTest::newRow("second no digit") << "\\x4g" << "\\x4g";
  QTest::newRow("capital X") << "\\X41" << "\\X41";
  // In "\\x41" the first backslash stays as written and the second starts the \x41 escape, giving
  // "\A".
  QTest::newRow("escaped backslash") << "\\\\x41" << "\\A";
  QTest::newRow("separators stay") << "\\xE9 \\xE9" << QString::fromUtf8("é é");
  QTest::newRow("UTF-8 bytes") << "\\xC3\\xBC" << QString::fromUtf8("Ã¼");
  // Only two digits are read: \x20 gives a space, and "AC" follows as plain text.
  QTest::newRow("four digits read by two") << "\\x20AC" << " AC";
  QTest::newRow("u escape of Text to Hex") << "\\u2713" << QString::fromUtf8("✓");
  QTest::newRow("U escape of Text to Hex") << "x\\U0001F389" << "x" + Pair(0x1F389);
  // The doubled backslash before "y" is not followed by an escape, so both backslashes stay.
  QTest::newRow("path with x41 folder") << "C:\\\\x41\\\\y" << "C:\\A\\\\y";
  QTest::newRow("non-ASCII digits") << QString::fromUtf8("\\x４１") << QString::fromUtf8("\\x４１");
}

void TestEscapes::hexToTxt() {
  QFETCH(QString, input);
  QFETCH(QString, output);
  QCOMPARE(HexToTxt(input), output);
}

void TestEscapes::uniToTxt_data() {
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("output");
  const QString smile = Pair(0x1F600);
  QTest::newRow("lower case") << "\\u00e9" << QString::fromUtf8("é");
  QTest::newRow("upper case") << "\\u00E9" << QString::fromUtf8("é");
  QTest::newRow("not hex") << "\\u00g9" << "\\u00g9";
  QTest::newRow("short at end") << "x\\u12" << "x\\u12";
  QTest::newRow("four digits at the very end") << "x\\u0041" << "xA";
  QTest::newRow("three digits at the end") << "\\u004" << "\\u004";
  QTest::newRow("capital U astral") << "\\U0001F600" << smile;
  QTest::newRow("capital U BMP") << "\\U000020AC" << QString::fromUtf8("€");
  QTest::newRow("capital U without the zeros") << "\\U1F600" << "\\U1F600";
  // Only six hex digits follow \U before "x", so the escape is incomplete and stays.
  QTest::newRow("capital U, six digits needed") << "\\U0020ACxy" << "\\U0020ACxy";
  QTest::newRow("capital U lower-case digits") << "\\U0001f600" << smile;
  QTest::newRow("small u is four digits") << "\\u0001F600" << QString(QChar(1)) + "F600";
  QTest::newRow("pair of escapes rejoins") << "\\ud83d\\ude00" << smile;
  QTest::newRow("pair, upper case") << "\\uD83D\\uDE00!" << smile + "!";
  QTest::newRow("escaped backslash") << "\\\\u0041" << "\\A";
  QTest::newRow("backslash then letter") << "a\\b\\n" << "a\\b\\n";
  QTest::newRow("emitter escapes") << "caf\\xE9 \\u20AC \\U0001F600" << QString("caf\\xE9 ") + QString::fromUtf8("€ ") + smile;
  // what would give no character stays as written
  QTest::newRow("lone high surrogate") << "\\ud83d" << "\\ud83d";
  QTest::newRow("high surrogate before text") << "\\ud83dxyz" << "\\ud83dxyz";
  // The first high half has no low half after it, so it stays. The second high half pairs with the
  // following low half.
  QTest::newRow("two high surrogates") << "\\ud83d\\ud83d\\ude00" << "\\ud83d" + smile;
  QTest::newRow("lone low surrogate") << "a\\ude00" << "a\\ude00";
  QTest::newRow("low before high") << "\\ude00\\ud83d" << "\\ude00\\ud83d";
  QTest::newRow("capital U surrogate") << "\\U0000D800" << "\\U0000D800";
  QTest::newRow("capital U pair") << "\\U0000D83D\\U0000DE00" << smile;
  QTest::newRow("above 10FFFF") << "\\U00110000x" << "\\U00110000x";
  // All eight digits are read, giving 0x0020AC12, which is above 10FFFF, so the escape stays.
  QTest::newRow("four digits then two more, above 10FFFF") << "\\U0020AC12" << "\\U0020AC12";
  QTest::newRow("largest code point") << "\\U0010FFFF" << Pair(0x10FFFF);
  QTest::newRow("escaped high, written low") << "\\ud83d" + QString(QChar(0xDE00)) << smile;
  QTest::newRow("written high, escaped low") << QString(QChar(0xD83D)) + "\\ude00" << smile;
}

void TestEscapes::uniToTxt() {
  QFETCH(QString, input);
  QFETCH(QString, output);
  QCOMPARE(UniToTxt(input), output);
}

// All 256 units from U+0000 to U+00FF round trip in one string with no separator. They also round
// trip one at a time with a space separator. A single character has nothing after it, so no
// separator is ever written in that case.
void TestEscapes::hexRoundTrip() {
  QString all;
  for (char16_t u = 0; u <= 0xFF; ++u)
    all += QChar(u);
  QCOMPARE(HexToTxt(TxtToHex(all, QChar(0))), all);
  for (char16_t u = 0; u <= 0xFF; ++u) {
    const QString one(QChar{u});
    QCOMPARE(HexToTxt(TxtToHex(one, QLatin1Char(' '))), one);
  }
  // Every character, beyond U+00FF and U+FFFF too, reads back as itself.
  QString wide;
  // The loop steps by 1 through the BMP and by 97 above it to keep the string small. Above U+FFFF
  // it visits 0x10000 + 97·k for k = 0..10810, ending at 0x10FFFA. Because of that, U+10FFFF is
  // checked on its own below. Surrogate code points are skipped because they are not characters.
  for (char32_t cp = 0x100; cp <= 0x10FFFF; cp += (cp < 0x10000 ? 1 : 97)) {
    if (cp >= 0xD800 && cp <= 0xDFFF)
      continue;
    wide += Pair(cp);
  }
  const QString hex = TxtToHex(wide, QChar(0));
  // Every unit at or above 0x80 has to be escaped, so the hex text holds ASCII only.
  QVERIFY(std::all_of(hex.cbegin(), hex.cend(), [](QChar c) { return c.unicode() < 0x80; }));
  QVERIFY(hex.startsWith(QLatin1String("\\u0100")));
  QCOMPARE(HexToTxt(hex), wide);
  // Spot checks with a space separator on single characters, including U+10FFFF, which the stepped
  // loop does not reach.
  for (const char32_t cp : {char32_t(0x2713), char32_t(0x20AC), char32_t(0x1F389), char32_t(0x10FFFF)})
    QCOMPARE(HexToTxt(TxtToHex(Pair(cp), QLatin1Char(' '))), Pair(cp));
}

// Text to Hex then Hex to text gives back any text, and the escaped text between double quotes
// in YAML reads as the text: backslashes, double quotes and line breaks included.
void TestEscapes::hexReadsInYaml_data() {
  QTest::addColumn<QString>("text");
  QTest::newRow("path, quotes, accent") << QString::fromUtf8("C:\\x41\\new \"q\" é");
  QTest::newRow("escapes of the other forms") << "\\u00e9 \\U0001F600 \\\\ \\";
  QTest::newRow("line breaks and tabs") << "one\r\n\ttwo\nthree ";
  // This row starts at U+0001, so NUL is not part of it.
  QTest::newRow("every unit up to U+00FF") << [] {
    QString all;
    for (char16_t u = 1; u <= 0xFF; ++u)
      all += QChar(u);
    return all;
  }();
}

void TestEscapes::hexReadsInYaml() {
  QFETCH(QString, text);
  const QString hex = TxtToHex(text, QChar(0));  // as the dialog writes it
  QCOMPARE(HexToTxt(hex), text);
  const auto doc = TYamlDocument::LoadFromText(QStringLiteral("t: \"") + hex + QStringLiteral("\"\n"));
  QCOMPARE(doc->Root()->Value("t")->Text(), text);
}

void TestEscapes::uniRoundTrip_data() {
  QTest::addColumn<bool>("astral");
  QTest::newRow("BMP") << false;
  QTest::newRow("BMP and astral") << true;
}

void TestEscapes::uniRoundTrip() {
  QFETCH(bool, astral);
  // Fixed seeds make every run draw the same text, so a failure can be repeated.
  QRandomGenerator random(astral ? 20261215 : 4711);
  for (int round = 0; round < 50; ++round) {
    QString text;
    for (int i = 0; i < 200; ++i) {
      char32_t cp;
      do {
        // In the astral case, about one draw in three is taken from U+10000 to U+10FFFF. All other
        // draws come from the BMP.
        cp = (astral && random.bounded(3) == 0) ? char32_t(random.bounded(0x10000, 0x110000))
                                                : char32_t(random.bounded(0, 0x10000));
      } while (cp >= 0xD800 && cp <= 0xDFFF);  // surrogates are halves, not characters
      text += Pair(cp);
    }
    const QString escaped = TxtToUni(text);
    for (const QChar c : escaped)
      QVERIFY(c.unicode() >= 32 && c.unicode() <= 127);
    QCOMPARE(UniToTxt(escaped), text);
  }
}

// --- the dialog, through the real form ---------------------------------------------------

void TestEscapes::dialogStart() {
  // A fresh dialog starts in the Text to Hex direction, with an empty status bar.
  TfHexUni dialog;
  dialog.show();
  QCOMPARE(dialog.windowTitle(), QStringLiteral("Hex and Unicode converter"));
  QVERIFY(dialog.RadTxtToHex->isChecked());
  QCOMPARE(dialog.GpBoxTxt->title(), QStringLiteral(" Text "));
  QCOMPARE(dialog.GpBoxCode->title(), QStringLiteral(" Hex "));
  QCOMPARE(dialog.BtnCpy->text(), QStringLiteral("Copy &Hex"));
  QCOMPARE(dialog.StatusBar->currentMessage(), QString());
  QVERIFY(dialog.MemoHow->isReadOnly());
  QCOMPARE(dialog.MemoHow->toPlainText().split('\n').last(),
           QStringLiteral("Standard ASCII characters (0-127) are not converted."));
  // Equal minimum and maximum sizes mean the dialog cannot be resized.
  QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
  QVERIFY(!dialog.windowIcon().isNull());
  // findChild looks these up by object name, so renaming a widget breaks this check.
  for (const char *name : {"MemoTxt", "MemoCode", "RadTxtToUni", "RadHexToTxt", "RadUniToTxt", "BtnCv", "BtnClr",
                           "BtnClose"})
    QVERIFY2(dialog.findChild<QWidget *>(name), name);
}

// The caption of the lower box follows the code form. In the two to-text directions the copy
// button copies text.
void TestEscapes::dialogDirection_data() {
  QTest::addColumn<QString>("radio");
  QTest::addColumn<QString>("codeCaption");
  QTest::addColumn<QString>("copyCaption");
  QTest::newRow("Text to Unicode") << "RadTxtToUni" << " Unicode " << "Copy &Uni";
  QTest::newRow("Hex to text") << "RadHexToTxt" << " Hex " << "Copy &text";
  QTest::newRow("Unicode to text") << "RadUniToTxt" << " Unicode " << "Copy &text";
  QTest::newRow("Text to Hex") << "RadTxtToHex" << " Hex " << "Copy &Hex";
}

void TestEscapes::dialogDirection() {
  QFETCH(QString, radio);
  QFETCH(QString, codeCaption);
  QFETCH(QString, copyCaption);
  TfHexUni dialog;
  dialog.show();
  // Converting with both boxes empty in Unicode to text puts the "Bottom box is empty" message up.
  // That message must then go away when a direction is picked.
  QTest::mouseClick(dialog.RadUniToTxt, Qt::LeftButton);  // start from another direction
  QTest::mouseClick(dialog.BtnCv, Qt::LeftButton);         // puts a status text up
  QVERIFY(!dialog.StatusBar->currentMessage().isEmpty());
  auto *button = dialog.findChild<QRadioButton *>(radio);
  QVERIFY(button);
  QTest::mouseClick(button, Qt::LeftButton);
  QVERIFY(button->isChecked());
  QCOMPARE(dialog.GpBoxCode->title(), codeCaption);
  QCOMPARE(dialog.BtnCpy->text(), copyCaption);
  // The message clears even in the Unicode to text row, where the button clicked was already
  // checked.
  QCOMPARE(dialog.StatusBar->currentMessage(), QString());
}

// The to-code directions read the top box and overwrite the bottom one. The to-text directions
// read the bottom box and overwrite the top one. The dialog writes hex with no separator. A box
// holding only whitespace counts as empty: neither box changes, and the status bar tells which box
// was empty. A successful conversion leaves the status bar empty.
void TestEscapes::dialogConvert_data() {
  QTest::addColumn<QString>("radio");
  QTest::addColumn<QString>("top");
  QTest::addColumn<QString>("bottom");
  QTest::addColumn<QString>("topAfter");
  QTest::addColumn<QString>("bottomAfter");
  QTest::addColumn<QString>("status");
  QTest::newRow("text to hex") << "RadTxtToHex" << QString::fromUtf8("aéb") << "old" << QString::fromUtf8("aéb")
                               << "a\\xE9b" << "";
  QTest::newRow("text to unicode") << "RadTxtToUni" << QString::fromUtf8(" é€ ") << "" << QString::fromUtf8(" é€ ")
                                   << " \\u00e9\\u20ac " << "";
  QTest::newRow("hex to text") << "RadHexToTxt" << "old" << "\\xE9t\\xE9" << QString::fromUtf8("été")
                               << "\\xE9t\\xE9" << "";
  QTest::newRow("text to hex, wide") << "RadTxtToHex" << QString::fromUtf8("✓🎉") << "" << QString::fromUtf8("✓🎉")
                                     << "\\u2713\\U0001F389" << "";
  QTest::newRow("hex to text, wide") << "RadHexToTxt" << "" << "\\u2713\\U0001F389" << QString::fromUtf8("✓🎉")
                                     << "\\u2713\\U0001F389" << "";
  QTest::newRow("unicode to text") << "RadUniToTxt" << "" << "\\U0001F600 \\ud83d" << Pair(0x1F600) + " \\ud83d"
                                   << "\\U0001F600 \\ud83d" << "";
  QTest::newRow("blank top box") << "RadTxtToHex" << " \n\t " << "keep" << " \n\t " << "keep"
                                 << "Top box is empty - nothing to convert";
  QTest::newRow("empty top box, unicode") << "RadTxtToUni" << "" << "keep" << "" << "keep"
                                          << "Top box is empty - nothing to convert";
  QTest::newRow("blank bottom box") << "RadHexToTxt" << "keep" << "\n \n" << "keep" << "\n \n"
                                    << "Bottom box is empty - nothing to convert";
  QTest::newRow("empty bottom box, unicode") << "RadUniToTxt" << "keep" << "" << "keep" << ""
                                             << "Bottom box is empty - nothing to convert";
}

void TestEscapes::dialogConvert() {
  QFETCH(QString, radio);
  QFETCH(QString, top);
  QFETCH(QString, bottom);
  QFETCH(QString, topAfter);
  QFETCH(QString, bottomAfter);
  QFETCH(QString, status);
  TfHexUni dialog;
  dialog.show();
  QTest::mouseClick(dialog.findChild<QRadioButton *>(radio), Qt::LeftButton);
  dialog.MemoTxt->setPlainText(top);
  dialog.MemoCode->setPlainText(bottom);
  QTest::mouseClick(dialog.BtnCv, Qt::LeftButton);
  QCOMPARE(dialog.MemoTxt->toPlainText(), topAfter);
  QCOMPARE(dialog.MemoCode->toPlainText(), bottomAfter);
  QCOMPARE(dialog.StatusBar->currentMessage(), status);
}

// Text to Hex and then Hex to text through the dialog gives back the text, whatever follows an
// escape.
void TestEscapes::dialogRoundTrip() {
  // With no separator, "é" before "1" becomes "\xE91". Since \x reads exactly two digits, the "1"
  // comes back as itself.
  const QString text = QString::fromUtf8("replace: \"ab \u2713 \U0001F389 caf\u00e9 1\u00e9a\"");
  TfHexUni dialog;
  dialog.show();
  QTest::mouseClick(dialog.RadTxtToHex, Qt::LeftButton);
  dialog.MemoTxt->setPlainText(text);
  QTest::mouseClick(dialog.BtnCv, Qt::LeftButton);
  QCOMPARE(dialog.MemoCode->toPlainText(), QStringLiteral("replace: \\x22ab \\u2713 \\U0001F389 caf\\xE9 1\\xE9a\\x22"));
  // Clearing the top box shows that the text coming back is rebuilt from the bottom box alone.
  dialog.MemoTxt->clear();
  QTest::mouseClick(dialog.findChild<QRadioButton *>(QStringLiteral("RadHexToTxt")), Qt::LeftButton);
  QTest::mouseClick(dialog.BtnCv, Qt::LeftButton);
  QCOMPARE(dialog.MemoTxt->toPlainText(), text);
}

// The copy button copies the box that the chosen direction writes to: the bottom box for text to
// code, the top box for code to text.
void TestEscapes::dialogCopiesResultBox_data() {
  QTest::addColumn<QString>("radio");
  QTest::addColumn<QString>("copied");
  QTest::newRow("Copy Hex copies the hex box") << "RadTxtToHex" << "bottom box";
  QTest::newRow("Copy Uni copies the unicode box") << "RadTxtToUni" << "bottom box";
  QTest::newRow("hex to text copies the text box") << "RadHexToTxt" << "top box";
  QTest::newRow("unicode to text copies the text box") << "RadUniToTxt" << "top box";
}

void TestEscapes::dialogCopiesResultBox() {
  QFETCH(QString, radio);
  QFETCH(QString, copied);
  TfHexUni dialog;
  dialog.show();
  QTest::mouseClick(dialog.findChild<QRadioButton *>(radio), Qt::LeftButton);
  dialog.MemoTxt->setPlainText("top box");
  dialog.MemoCode->setPlainText("bottom box");
  QGuiApplication::clipboard()->clear();
  QTest::mouseClick(dialog.BtnCpy, Qt::LeftButton);
  QCOMPARE(QGuiApplication::clipboard()->text(), copied);
}

void TestEscapes::dialogClearAndFocus() {
  TfHexUni dialog;
  dialog.show();
  dialog.MemoTxt->setPlainText("x");
  dialog.MemoCode->setPlainText("y");
  QTest::mouseClick(dialog.RadUniToTxt, Qt::LeftButton);
  dialog.MemoCode->clear();
  QTest::mouseClick(dialog.BtnCv, Qt::LeftButton);
  QCOMPARE(dialog.StatusBar->currentMessage(), QStringLiteral("Bottom box is empty - nothing to convert"));
  // Sending the focus event by hand stands for the user entering a box. Doing so clears the status
  // message.
  QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);  // the user enters a box
  QApplication::sendEvent(dialog.MemoTxt, &focusIn);
  QCOMPARE(dialog.StatusBar->currentMessage(), QString());

  // The bottom box is still empty, so the message comes back. This lets the check below show that
  // Clear removes it as well.
  QTest::mouseClick(dialog.BtnCv, Qt::LeftButton);
  QVERIFY(!dialog.StatusBar->currentMessage().isEmpty());
  QTest::mouseClick(dialog.BtnClr, Qt::LeftButton);
  QCOMPARE(dialog.MemoTxt->toPlainText(), QString());
  QCOMPARE(dialog.MemoCode->toPlainText(), QString());
  QCOMPARE(dialog.StatusBar->currentMessage(), QString());

  // Close hides the dialog.
  QTest::mouseClick(dialog.BtnClose, Qt::LeftButton);
  QVERIFY(!dialog.isVisible());
}

// QTEST_MAIN creates the application object that the widgets need and runs every private slot,
// including each data row.
QTEST_MAIN(TestEscapes)
#include "tst_escapes.moc"
