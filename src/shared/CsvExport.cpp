// The CSV layout of a match file; see the header for the format.
#include "CsvExport.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Blanks as the row rules count them: every character up to the space.
bool IsBlankChar(QChar c) { return c.unicode() <= 32; }

bool IsBlankLine(const QString &line)
{
  for (QChar c : line)
    if (!IsBlankChar(c))
      return false;
  return true;
}

QString TrimRight(const QString &s)
{
  qsizetype n = s.size();
  while (n > 0 && IsBlankChar(s.at(n - 1)))
    --n;
  return s.left(n);
}

QString Field(const TMatchField &f)
{
  if (!f.Present)
    return QString();
  QString text = f.Text;
  text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + text + QLatin1Char('"');
}

// A row's fields on one line: blank lines become \\n, the lines are joined by one space each,
// trailing blanks are dropped.
QString OneLine(const QString &row)
{
  QString normal = row;
  normal.replace(kCrLf, QStringLiteral("\n"));
  normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines = normal.split(QLatin1Char('\n'));
  for (QString &line : lines)
    if (IsBlankLine(line))
      line = QStringLiteral("\\\\n");
  return TrimRight(lines.join(QLatin1Char(' ')));
}

}  // namespace

namespace CsvExport {

QString CsvText(const TMatchRecords &records)
{
  QStringList rows;
  rows << QStringLiteral("\"Trigger\",\"Replace\",\"Label\",\"Word\",\"Case\"");
  for (const TMatchRecord &r : records) {
    if (!r.Trigger.Present)
      continue;
    const QStringList fields{Field(r.Trigger), Field(r.Replace), Field(r.Label), Field(r.Word),
                             Field(r.PropagateCase)};
    rows << OneLine(fields.join(QLatin1Char(',')));
  }
  QString text;
  for (const QString &row : rows)
    text += row + kCrLf;
  return text;
}

QString SkippedNote(const TMatchRecords &records)
{
  QStringList names;
  for (qsizetype i = 0; i < records.size(); ++i) {
    const TMatchRecord &r = records.at(i);
    if (!r.IsMapping || r.Trigger.Present)
      continue;
    names << (r.Name.isEmpty() ? QStringLiteral("match %1 of the file").arg(i + 1) : r.Name);
  }
  if (names.isEmpty())
    return QString();
  constexpr int kShown = 10;
  QString note = names.size() == 1 ? QStringLiteral("1 match without a single trigger was not exported:")
                                   : QStringLiteral("%1 matches without a single trigger were not exported:")
                                         .arg(names.size());
  for (qsizetype i = 0; i < names.size() && i < kShown; ++i)
    note += kCrLf + QStringLiteral("  ") + names.at(i);
  if (names.size() > kShown)
    note += kCrLf + QStringLiteral("  and %1 more").arg(names.size() - kShown);
  return note;
}

QByteArray CsvBytes(const TMatchRecords &records)
{
  return QByteArray("\xEF\xBB\xBF") + CsvText(records).toUtf8();
}

QString CsvPath(const QString &folder, const QString &matchFile)
{
  return QDir(folder).filePath(QFileInfo(matchFile).completeBaseName() + QStringLiteral(".csv"));
}

}  // namespace CsvExport
