// Large match files the way users write them: basic, multi-trigger, regex and single-line
// matches, block scalars, variables, word and case options, labels, comments between groups and
// text beyond ASCII, in a shuffled trigger order (so that a sort has work to do).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace Bench {

inline QByteArray MatchEntry(uint32_t n, std::mt19937 &rnd) {
  static const char *const words[] = {"addr", "mail", "sig", "date", "hello", "thx", "brb", "omw", "cafe", "meet",
                                      "zip", "phone", "lorem", "todo", "ty", "Reply", "Hi", "Greet", "url", "note"};
  const QByteArray w = words[rnd() % 20];
  const QByteArray id = QByteArray::number(n);
  QByteArray e;
  switch (rnd() % 10) {
  case 0:
    e = "  - triggers: [\":" + w + id + "\", \":" + w + "x" + id + "\"]\n    replace: \"" + w + " number " + id +
        ", written twice\"\n";
    break;
  case 1:
    e = "  - regex: \":" + w + id + "(?P<count>\\\\d+)\"\n    replace: \"{{count}} times " + w + "\"\n";
    break;
  case 2:
    e = "  - {trigger: \":" + w + "f" + id + "\", replace: \"flow entry " + id + "\"}\n";
    break;
  case 3:
    e = "  - trigger: \":" + w + id + "\"\n    replace: |\n      Kind regards,\n      Ren\xC3\xA9 " + id +
        "\n      Stra\xC3\x9F" "e 12, K\xC3\xB6ln\n";
    break;
  case 4:
    e = "  - trigger: \":" + w + id + "\"\n    replace: \"{{today}} at {{now}}\"\n    vars:\n      - name: today\n"
        "        type: date\n        params:\n          format: \"%Y-%m-%d\"\n      - name: now\n        type: date\n"
        "        params:\n          format: \"%H:%M\"\n";
    break;
  case 5:
    e = "  - trigger: '" + w + id + "'\n    replace: 'It''s " + w + " " + id + "'\n    word: true\n    propagate_case: true\n";
    break;
  case 6:
    e = "  - trigger: \":" + w + id + "\"\n    label: \"" + w + " " + id + " \xE2\x80\x93 with a label\"\n"
        "    replace: \"caf\xC3\xA9 au lait \xE2\x98\x95 number " + id + "\"\n";
    break;
  default:
    e = "  - trigger: \":" + w + id + "\"\n    replace: \"" + w + " expands to a line of replacement text, number " + id +
        "\"\n";
    break;
  }
  if (rnd() % 40 == 0)
    e = "\n  # ---- group " + id + " ----\n" + e;
  return e;
}

// Writes a match file of about `bytes` bytes; returns the number of matches, 0 when the file
// cannot be written.
inline int WriteMatchFile(const QString &path, qint64 bytes, uint32_t seed = 20261216) {
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return 0;
  std::mt19937 rnd(seed);
  // About 110 bytes a match: shuffled numbers make the trigger order random.
  const uint32_t count = uint32_t(std::max<qint64>(1, bytes / 110));
  std::vector<uint32_t> ids(count);
  for (uint32_t i = 0; i < count; ++i)
    ids[i] = i;
  std::shuffle(ids.begin(), ids.end(), rnd);
  QByteArray chunk = "# Generated match file\n\nglobal_vars:\n  - name: sign\n    type: echo\n    params:\n"
                     "      echo: \"Best\"\n\nmatches:\n";
  qint64 written = 0;
  int matches = 0;
  for (uint32_t i = 0; written + chunk.size() < bytes; ++i) {
    chunk += MatchEntry(ids[i % count] + (i / count) * count, rnd);
    ++matches;
    if (chunk.size() > (1 << 20)) {
      if (out.write(chunk) != chunk.size())
        return 0;
      written += chunk.size();
      chunk.clear();
    }
  }
  if (out.write(chunk) != chunk.size())
    return 0;
  return matches;
}

}  // namespace Bench
