// The report of "YML file information"; see the header.
#include "FileInfoReport.h"

#include <QLocale>
#include <QStringDecoder>
#include <QStringTokenizer>

#include <cmath>

namespace FileInfoReport {

QString DecodeText(const QByteArray &bytes)
{
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    QStringDecoder dec(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    return dec(bytes.mid(2));
  }
  return QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
}

TTextFacts TextFacts(const QByteArray &bytes, FlowSpelling flow)
{
  const QString text = DecodeText(bytes);
  TTextFacts f;
  const QChar *p = text.constData();
  const qsizetype n = text.size();
  qsizetype i = 0;
  int fileBreak = 0;  // the length of the file's first line break
  bool lastEnded = true;
  while (i < n) {
    const qsizetype start = i;
    while (i < n && p[i] != QLatin1Char('\n') && p[i] != QLatin1Char('\r'))
      ++i;
    const QStringView line(p + start, i - start);
    ++f.Lines;
    // characters, not UTF-16 units: a character outside the Basic Multilingual Plane counts once
    qsizetype pairs = 0;
    for (qsizetype k = 1; k < line.size(); ++k) {
      if (line[k].isLowSurrogate() && line[k - 1].isHighSurrogate())
        ++pairs;
    }
    f.Characters += line.size() - pairs;
    if (line.isEmpty())
      ++f.BlankLines;
    if (line.contains(u"- {trigger: ") || (flow == FlowSpelling::WithBlank && line.contains(u"- { trigger: ")))
      ++f.FlowMatches;
    int brk = 0;
    if (i < n && p[i] == QLatin1Char('\r')) {
      ++i;
      brk = 1;
      if (i < n && p[i] == QLatin1Char('\n')) {
        ++i;
        brk = 2;
      }
    } else if (i < n) {
      ++i;
      brk = 1;
    }
    if (brk && !fileBreak)
      fileBreak = brk;
    f.Characters += brk;
    lastEnded = brk != 0;
  }
  if (!lastEnded)
    f.Characters += fileBreak ? fileBreak : 1;
  return f;
}

TMatchFacts MatchFacts(const TMatchRecords &records)
{
  TMatchFacts f;
  for (const TMatchRecord &r : records) {
    ++f.Matches;
    f.Plain += r.Trigger.Present ? 1 : 0;
    f.Regex += r.HasRegex ? 1 : 0;
    f.Multi += r.HasTriggers ? 1 : 0;
    f.Forms += (r.HasForm ? 1 : 0) + r.FormVars;
    f.Scripts += r.ScriptVars;
  }
  return f;
}

namespace {

QStringView TrimLeft(QStringView s)
{
  qsizetype i = 0;
  while (i < s.size() && s[i].unicode() <= ' ')
    ++i;
  return s.mid(i);
}

}  // namespace

TMatchFacts LineMatchFacts(const QString &text)
{
  // The keys that open a match, each with the kind it counts as.
  struct TKey {
    QStringView Text;
    int Kind;  // 0 plain, 1 multi, 2 regex
  };
  static const TKey keys[] = {
      {u"- {trigger: ", 0}, {u"- trigger: ", 0}, {u"- triggers:", 1}, {u"- regex: ", 2}};
  TMatchFacts f;
  for (QStringView line : QStringTokenizer(text, u'\n')) {
    if (line.endsWith(u'\r'))
      line.chop(1);
    const QStringView body = TrimLeft(line);
    for (const TKey &k : keys) {
      if (!body.startsWith(k.Text))
        continue;
      const int opened = int(line.count(k.Text));
      f.Matches += opened;
      (k.Kind == 0 ? f.Plain : k.Kind == 1 ? f.Multi : f.Regex) += opened;
      break;
    }
    if (body.startsWith(u"type: form") || body.startsWith(u"form_fields:"))
      ++f.Forms;
    else if (body.startsWith(u"type: script"))
      ++f.Scripts;
  }
  return f;
}

namespace {

// A number as the "#.##" picture shows it: up to two decimals, no trailing zeros, no zero before
// the point, nothing at all for zero.
QString Picture(double value)
{
  QString s = QString::number(value, 'f', 2);
  while (s.endsWith(QLatin1Char('0')))
    s.chop(1);
  if (s.endsWith(QLatin1Char('.')))
    s.chop(1);
  if (s.startsWith(QStringLiteral("0")))
    s.remove(0, 1);
  return s;
}

}  // namespace

QString FormatFileSize(qint64 size)
{
  const double d = double(size);
  if (size >= (qint64(1) << 30))
    return Picture(d / 1073741824.0) + QStringLiteral(" GB");
  if (size >= (qint64(1) << 20))
    return Picture(d / 1048576.0) + QStringLiteral(" MB");
  if (size < 1024)
    return Picture(d) + QStringLiteral(" bytes");
  return Picture(d / 1024.0) + QStringLiteral(" KB");
}

QString FormatPercent(qint64 part, qint64 total)
{
  if (total <= 0)
    return QStringLiteral(" (0%)");
  const double v = std::nearbyint(double(part) * 100.0 / double(total));
  return QStringLiteral(" (%1%)").arg(qint64(v));
}

QString FormatFileTime(const QDateTime &time)
{
  if (!time.isValid())
    return QStringLiteral("unknown");
  return QLocale::c().toString(time.toLocalTime(), QStringLiteral("yyyy-MM-dd @ hh:mm ap"));
}

QStringList ReportLines(const TFileFacts &file, const TTextFacts &text, const TMatchFacts &m)
{
  const QString n = QStringLiteral("%1");
  return {
      QStringLiteral("Filename: ") + file.Name,
      QStringLiteral("Path: ") + file.Path,
      QStringLiteral("Date created: ") + FormatFileTime(file.Created),
      QStringLiteral("Date last modified: ") + FormatFileTime(file.Modified),
      QStringLiteral("File size: ") + FormatFileSize(file.Size),
      QStringLiteral("Characters: ") + n.arg(text.Characters),
      QStringLiteral("Lines: ") + n.arg(text.Lines),
      QStringLiteral("Blank lines: ") + n.arg(text.BlankLines) + FormatPercent(text.BlankLines, text.Lines),
      QStringLiteral("---"),
      QStringLiteral("Match count: ") + n.arg(m.Matches),
      QStringLiteral("Flow-style (single-line) matches: ") + n.arg(text.FlowMatches),
      QStringLiteral("Matches with plain triggers: ") + n.arg(m.Plain) + FormatPercent(m.Plain, m.Matches),
      QStringLiteral("Matches with regex triggers: ") + n.arg(m.Regex) + FormatPercent(m.Regex, m.Matches),
      QStringLiteral("Matches with multi triggers: ") + n.arg(m.Multi) + FormatPercent(m.Multi, m.Matches),
      QStringLiteral("Form count: ") + n.arg(m.Forms),
      QStringLiteral("Script count: ") + n.arg(m.Scripts),
      QStringLiteral("---"),
  };
}

}  // namespace FileInfoReport
