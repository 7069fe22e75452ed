// The converters' readers on any bytes: the first byte picks the importer, the
// rest is the export file. Whatever a reader accepts becomes a result text that
// loads as YAML with one match per entry, each with the trigger and replace
// keys a converted entry has.
#include "Converters.h"
#include "CsvReader.h"
#include "YamlNode.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

[[noreturn]] void Fail(const QString &what, const QString &text)
{
    std::fprintf(stderr, "%s\n--- result:\n%s\n", qPrintable(what), text.toUtf8().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QList<TConvertSource> sources = ConvertSources();
    const TConvertSource source = sources.at(data[0] % sources.size());
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    QStringList entries;
    try {
        entries = ReadConvertEntries(source, bytes);
    } catch (const std::exception &) {
        return 0; // refused with a message: an answer
    }
    TConvertOptions options;
    options.Sort = (data[0] & 0x10) != 0;
    options.LnSep = (data[0] & 0x20) != 0;
    options.Word = (data[0] & 0x40) != 0;
    options.DeDup = false; // one match per entry read
    const QStringList result = ApplyConvertOptions(source, entries, options);
    const QString text = ConvertedResultText(result);
    std::unique_ptr<TYamlDocument> doc;
    try {
        doc = TYamlDocument::LoadFromText(text);
    } catch (const EYamlError &e) {
        Fail(QStringLiteral("the result does not load as YAML: ") + e.Message(), text);
    }
    const TYamlNode *root = doc->Root();
    if (!root || !root->IsMapping())
        Fail(QStringLiteral("the result is no mapping"), text);
    const TYamlNode *matches = root->Value("matches");
    const int expected = int(entries.size());
    if (expected == 0) {
        if (matches && !matches->IsScalar())
            Fail(QStringLiteral("no entry, yet matches"), text);
        return 0;
    }
    if (!matches || !matches->IsSequence() || matches->Count() != expected)
        Fail(QStringLiteral("%1 entries read, but the result does not hold as many matches").arg(expected), text);
    for (int i = 0; i < matches->Count(); ++i) {
        const TYamlNode *m = matches->Item(i);
        if (!m->IsMapping() || !m->Value("trigger") || !m->Value("replace") || !m->Value("trigger")->IsScalar()
            || !m->Value("replace")->IsScalar())
            Fail(QStringLiteral("match %1 lacks its trigger or replace").arg(i), text);
    }
    return 0;
}
