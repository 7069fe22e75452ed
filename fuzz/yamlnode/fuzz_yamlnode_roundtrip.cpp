// The node layer's round trip as an oracle: whatever it loads, it emits a text
// that loads again to the same tree (kinds, texts, tags, keys in order), with
// and without the Unicode setting.
#include "YamlNode.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Fail(const std::string &what, const QByteArray &written)
{
    std::fprintf(stderr, "%s\n--- written:\n%s\n", what.c_str(), written.constData());
    std::abort();
}

// "" when both trees agree, else where they part.
std::string Diff(const TYamlNode *a, const TYamlNode *b, const std::string &at, long &budget)
{
    if (--budget < 0)
        return std::string();
    if (!a || !b)
        return a == b ? std::string() : at + ": a node is missing";
    if (a->IsScalar() != b->IsScalar() || a->IsSequence() != b->IsSequence() || a->IsMapping() != b->IsMapping())
        return at + ": kind";
    if (a->Tag() != b->Tag())
        return at + ": tag '" + a->Tag().toStdString() + "' / '" + b->Tag().toStdString() + "'";
    if (a->IsScalar()) {
        // An empty plain scalar is a null, and the emitter may write it as "null".
        const auto isNull = [](const TYamlNode *n) {
            const std::string_view t(n->TextUtf8());
            return n->ScalarStyle() == TYamlScalarStyle::Plain
                   && (t.empty() || t == "~" || t == "null" || t == "Null" || t == "NULL");
        };
        if (isNull(a) && isNull(b))
            return std::string();
        if (a->TextUtf8() != b->TextUtf8())
            return at + ": text '" + std::string(a->TextUtf8()) + "' / '" + std::string(b->TextUtf8()) + "'";
        if (a->Text() != b->Text())
            return at + ": Text() differs where TextUtf8() agrees";
        return std::string();
    }
    if (a->Count() != b->Count())
        return at + ": count " + std::to_string(a->Count()) + " / " + std::to_string(b->Count());
    for (int i = 0; i < a->Count(); ++i) {
        const std::string here = at + "/" + std::to_string(i);
        std::string d;
        if (a->IsSequence())
            d = Diff(a->Item(i), b->Item(i), here, budget);
        else {
            d = Diff(a->Key(i), b->Key(i), here + "(key)", budget);
            if (d.empty())
                d = Diff(a->ValueAt(i), b->ValueAt(i), here, budget);
        }
        if (!d.empty())
            return d;
    }
    return std::string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::unique_ptr<TYamlDocument> first;
    try {
        first = TYamlDocument::LoadFromBytes(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const EYamlError &) {
        return 0;
    }
    for (const bool unicode : {false, true}) {
        TYamlEmitOptions options;
        options.Unicode = unicode;
        QByteArray written;
        try {
            written = first->EmitUtf8(options);
        } catch (const EYamlError &e) {
            // Refusing to write (a tree deeper than the layer writes) is an answer; a crash is not.
            continue;
        }
        std::unique_ptr<TYamlDocument> second;
        try {
            second = TYamlDocument::LoadFromBytes(written);
        } catch (const EYamlError &e) {
            Fail("the written text does not load again: " + e.Message().toStdString(), written);
        }
        long budget = 200000;
        const std::string d = Diff(first->Root(), second->Root(), "$", budget);
        if (!d.empty())
            Fail("the written text loads differently: " + d, written);
    }
    return 0;
}
