#include "LoadedFile.h"

#include "MatchFile.h"
#include "YAMLIO.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <stdexcept>
#include <vector>

using namespace Orvane::YAML;

IYAMLSequencePtr TLoadedFile::MatchesOf(const IYAMLDocumentPtr &doc)
{
    const IYAMLValuePtr root = doc ? doc->GetRoot() : nullptr;
    const IYAMLValuePtr matches =
        (root && root->IsMapping() && root->AsMapping()->ContainsKey("matches")) ? root->GetValue("matches") : nullptr;
    return (matches && matches->IsSequence()) ? matches->AsSequence() : nullptr;
}

TLoadedFile::TEncoding TLoadedFile::EncodingOf(const QByteArray &head)
{
    const QByteArrayView v(head);
    if (v.startsWith("\xFF\xFE"))
        return TEncoding::UTF16LE;
    if (v.startsWith("\xFE\xFF"))
        return TEncoding::UTF16BE;
    if (v.startsWith("\xEF\xBB\xBF"))
        return TEncoding::UTF8BOM;
    return TEncoding::UTF8;
}

void TLoadedFile::Load(const QString &path)
{
    Clear();
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray head = file.read(1 << 16);
            Encoding = EncodingOf(head);
            if (Encoding == TEncoding::UTF8 || Encoding == TEncoding::UTF8BOM) {
                LineEnd = matchfile::LineEndOf(head);
            } else {
                QStringDecoder decode(Encoding == TEncoding::UTF16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
                const QString text = decode(QByteArrayView(head).sliced(2));
                LineEnd = matchfile::LineEndOf(text.toUtf8());
            }
        }
    }
    Doc = LoadYAMLFile(QFile::encodeName(path).toStdString());
    Matches = MatchesOf(Doc);
}

void TLoadedFile::Reload(const QString &path)
{
    IYAMLDocumentPtr doc;
    try {
        doc = LoadYAMLFile(QFile::encodeName(path).toStdString());
    } catch (...) {
        return;
    }
    Var.reset();
    Match.reset();
    Doc = doc;
    Matches = MatchesOf(Doc);
}

void TLoadedFile::Adopt(const IYAMLDocumentPtr &doc, const QByteArray &lineEnd, TEncoding encoding)
{
    Clear();
    Doc = doc;
    LineEnd = lineEnd;
    Encoding = encoding;
    Matches = MatchesOf(Doc);
}

void TLoadedFile::Clear()
{
    Var.reset();
    Match.reset();
    Matches.reset();
    Doc.reset();
    LineEnd = QByteArrayLiteral("\n");
    Encoding = TEncoding::UTF8;
}

int TLoadedFile::PutMatch(const TMatchPanelValues &values, int index)
{
    if (!Doc)
        throw std::runtime_error("No match file is loaded");
    IYAMLMappingPtr target;
    if (index < 0) {
        // A new match is appended to `matches` in the model, wherever that key stands.
        if (!Matches) {
            const IYAMLValuePtr root = Doc->GetRoot();
            if (!root || !root->IsMapping())
                throw std::runtime_error("The file holds no matches section");
            Matches = root->AsMapping()->AddOrSetSequence("matches", std::string());
        }
        target = Matches->AddMapping(std::string());
        index = Matches->GetCount() - 1;
    } else {
        if (!Matches || index >= Matches->GetCount())
            throw std::runtime_error("No match is selected");
        target = Matches->GetItem(index)->AsMapping();
    }
    Match = target;
    RebuildMatch(values, target);
    return index;
}

void TLoadedFile::RemoveMatch(int index)
{
    if (!Doc || !Matches)
        throw std::runtime_error("No match file is loaded");
    // The item leaves the sequence in the model: `matches` is rebuilt in its place with the
    // other items.
    const IYAMLMappingPtr root = Doc->GetRoot()->AsMapping();
    std::vector<IYAMLValuePtr> items;
    for (int i = 0; i < Matches->GetCount(); ++i) {
        if (i != index)
            items.push_back(Matches->GetItem(i));
    }
    // the sequence's own comment lines stay with it
    const TYAMLStrings comments = Matches->HasComments() ? Matches->GetComments() : TYAMLStrings();
    TYAMLCommentPlacesPtr places = Matches->TakeCommentPlaces();
    const std::string own = Matches->GetComment();
    Matches = root->AddOrSetSequence("matches", std::string());
    for (const IYAMLValuePtr &m : items)
        Matches->AddValue(m);
    if (!comments.empty())
        Matches->SetComments(&comments);
    Matches->SetCommentPlaces(std::move(places));
    Matches->SetComment(own);
    Match.reset();
}

QByteArray TLoadedFile::SaveBytes(const QString &productVersion, const QDateTime &localTime) const
{
    if (!Doc)
        throw std::runtime_error("No match file is loaded");
    const IYAMLEmitOptionsPtr options = Doc->GetOptions();
    options->SetEncoding(TYAMLEncoding::UTF8);
    options->SetIndentSize(2);
    options->SetBlockScalarStyle(bssLiteral);
    options->SetBlockChompingIndicator(bciKeep);
    const QByteArray utf8 = matchfile::HeaderedBytes(Doc->ToYAMLString(), productVersion, localTime, LineEnd);
    if (Encoding == TEncoding::UTF8)
        return utf8;
    if (Encoding == TEncoding::UTF8BOM)
        return QByteArrayLiteral("\xEF\xBB\xBF") + utf8;
    QStringEncoder encode(Encoding == TEncoding::UTF16LE ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE,
                          QStringEncoder::Flag::WriteBom);
    return encode(QString::fromUtf8(utf8));
}
