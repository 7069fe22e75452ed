#include "Escapes.h"

namespace {

int HexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9')
    return u - '0';
  if (u >= 'A' && u <= 'F')
    return u - 'A' + 10;
  if (u >= 'a' && u <= 'f')
    return u - 'a' + 10;
  return -1;
}

// The value of count hex digits at from, or -1 when one of them is no hex digit.
long HexRun(const QString &s, qsizetype from, int count) {
  long value = 0;
  for (int k = 0; k < count; ++k) {
    const int d = HexValue(s[from + k]);
    if (d < 0)
      return -1;
    value = value * 16 + d;
  }
  return value;
}

void AppendHex(QString &out, uint value, int minDigits, bool upper) {
  static const char upperDigits[] = "0123456789ABCDEF";
  static const char lowerDigits[] = "0123456789abcdef";
  const char *digits = upper ? upperDigits : lowerDigits;
  char buf[8];
  int n = 0;
  do {
    buf[n++] = digits[value & 0xF];
    value >>= 4;
  } while (value && n < 8);
  while (n < minDigits)
    buf[n++] = '0';
  while (n > 0)
    out += QLatin1Char(buf[--n]);
}

// One escape of UniToTxt's forms at i.
struct TEscape {
  enum TKind { None, Unit, Astral, TooLarge } Kind = None;
  uint Value = 0;
  qsizetype Length = 0;
};

TEscape ReadUniEscape(const QString &s, qsizetype i) {
  TEscape e;
  const qsizetype n = s.size();
  if (s[i] != u'\\')
    return e;
  if (n - i - 1 >= 5 && s[i + 1] == u'u') {
    const long v = HexRun(s, i + 2, 4);
    if (v >= 0) {
      e.Kind = TEscape::Unit;
      e.Value = uint(v);
      e.Length = 6;
    }
    return e;
  }
  if (n - i - 1 >= 9 && s[i + 1] == u'U' && s[i + 2] == u'0' && s[i + 3] == u'0') {
    const long v = HexRun(s, i + 4, 6);
    if (v >= 0) {
      e.Kind = v > 0x10FFFF ? TEscape::TooLarge : (v > 0xFFFF ? TEscape::Astral : TEscape::Unit);
      e.Value = uint(v);
      e.Length = 10;
    }
  }
  return e;
}

QString Unescape(const QString &input, bool hex);

}  // namespace

QString TxtToHex(const QString &text, QChar separator) {
  QString out;
  out.reserve(text.size() + text.size() / 2);
  bool lastEscaped = false;
  const bool useSeparator = separator != QChar(0);
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (lastEscaped && useSeparator)
      out += separator;
    if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
      // A character above U+FFFF: one escape of its code point, as YAML reads it.
      out += QLatin1String("\\U");
      AppendHex(out, QChar::surrogateToUcs4(c, text.at(i + 1)), 8, true);
      ++i;
      lastEscaped = true;
    } else if (c.unicode() > 0xFF) {
      // Four digits after "\x" would read back as one character of the first two and text.
      out += QLatin1String("\\u");
      AppendHex(out, c.unicode(), 4, true);
      lastEscaped = true;
    } else if (c.unicode() >= 128 || c.unicode() < 32 || c.unicode() == 127 || c == u'\\' || c == u'"') {
      // A backslash or a double quote written as itself would start an escape or end the text
      // between YAML's double quotes, and a line break there reads as a blank: all of them, and
      // the other control characters, are written as escapes that read back as themselves.
      out += QLatin1String("\\x");
      AppendHex(out, c.unicode(), 2, true);
      lastEscaped = true;
    } else {
      out += c;
      lastEscaped = false;
    }
  }
  return out;
}

QString TxtToUni(const QString &text) {
  QString out;
  out.reserve(text.size() + text.size() / 2);
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    const char16_t u = c.unicode();
    // A character above U+FFFF is one escape of its code point: YAML readers refuse the two
    // surrogate halves as separate escapes.
    if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
      out += QLatin1String("\\U");
      AppendHex(out, QChar::surrogateToUcs4(c, text.at(i + 1)), 8, false);
      ++i;
      continue;
    }
    if (u < 32 || u > 127) {
      out += QLatin1String("\\u");
      AppendHex(out, u, 4, false);
    } else {
      out += c;
    }
  }
  return out;
}

QString HexToTxt(const QString &input) { return Unescape(input, true); }

QString UniToTxt(const QString &input) { return Unescape(input, false); }

namespace {

QString Unescape(const QString &input, bool hex) {
  QString out;
  out.reserve(input.size());
  const qsizetype n = input.size();
  qsizetype i = 0;
  while (i < n) {
    if (hex && input[i] == u'\\' && i + 3 < n && input[i + 1] == u'x') {
      const long v = HexRun(input, i + 2, 2);
      if (v >= 0) {
        out += QChar(char16_t(v));
        i += 4;
        continue;
      }
    }
    const TEscape e = ReadUniEscape(input, i);
    if (e.Kind == TEscape::None) {
      out += input[i];  // a backslash that starts no escape is copied alone
      ++i;
      continue;
    }
    if (e.Kind == TEscape::TooLarge) {
      out += QStringView(input).mid(i, e.Length);  // no character: stays as written
      i += e.Length;
      continue;
    }
    if (e.Kind == TEscape::Astral) {
      const uint v = e.Value - 0x10000;
      out += QChar(char16_t(0xD800 + (v >> 10)));
      out += QChar(char16_t(0xDC00 + (v & 0x3FF)));
      i += e.Length;
      continue;
    }
    const char16_t unit = char16_t(e.Value);
    if (QChar::isHighSurrogate(unit)) {
      const qsizetype next = i + e.Length;
      if (next < n) {
        const TEscape low = ReadUniEscape(input, next);
        if (low.Kind == TEscape::Unit && QChar::isLowSurrogate(char16_t(low.Value))) {
          out += QChar(unit);
          out += QChar(char16_t(low.Value));
          i = next + low.Length;
          continue;
        }
        if (QChar::isLowSurrogate(input[next].unicode())) {  // the pair ends in a written character
          out += QChar(unit);
          i = next;
          continue;
        }
      }
      out += QStringView(input).mid(i, e.Length);  // a lone surrogate: stays as written
      i += e.Length;
      continue;
    }
    if (QChar::isLowSurrogate(unit)) {
      // only after a written high surrogate that is still waiting for its low half
      if (!out.isEmpty() && out.back().isHighSurrogate()) {
        out += QChar(unit);
      } else {
        out += QStringView(input).mid(i, e.Length);
      }
      i += e.Length;
      continue;
    }
    out += QChar(unit);
    i += e.Length;
  }
  return out;
}

}  // namespace
