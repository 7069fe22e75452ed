// The TextBlaze importer's reader: 200,000 snippets in one folder against the same
// 200,000 snippets spread over 200 folders of 1,000. A reader that is linear in the
// snippets takes about as long for both (ratio near 1); one that walks a folder's
// list again for every snippet grows with the length of the list.
#include "Converters.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QByteArray snippets(int folders, int perFolder)
{
    QByteArray out = "{\"version\":1,\"folders\":[";
    int n = 0;
    for (int f = 0; f < folders; ++f) {
        if (f)
            out += ',';
        out += "{\"name\":\"Folder " + QByteArray::number(f) + "\",\"snippets\":[";
        for (int s = 0; s < perFolder; ++s, ++n) {
            if (s)
                out += ',';
            out += "{\"name\":\"Snippet " + QByteArray::number(n) + "\",\"shortcut\":\"/s" + QByteArray::number(n)
                   + "\",\"text\":\"Text number " + QByteArray::number(n) + " with a \\\"quote\\\"\\nand a second line\"}";
        }
        out += "]}";
    }
    out += "]}";
    return out;
}

double readMs(const QByteArray &json, qsizetype *entries)
{
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        *entries = ReadConvertEntries(TConvertSource::TextBlaze, json).size();
        runs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(runs.begin(), runs.end());
    return runs[1];
}

} // namespace

int main()
{
    const QByteArray one = snippets(1, 200000);
    const QByteArray many = snippets(200, 1000);
    qsizetype a = 0, b = 0;
    const double oneMs = readMs(one, &a);
    const double manyMs = readMs(many, &b);
    std::printf("TextBlaze reader, 200,000 snippets (%.1f MB):\n", double(one.size()) / 1e6);
    std::printf("  one folder      %8.1f ms  (%lld entries)\n", oneMs, (long long)a);
    std::printf("  200 folders     %8.1f ms  (%lld entries)\n", manyMs, (long long)b);
    std::printf("  ratio one folder / 200 folders: %.2f\n", manyMs > 0 ? oneMs / manyMs : 0.0);
    return a == 200000 && b == 200000 ? 0 : 1;
}
