// The YAML parser: builds a document of the node model from the lexer's tokens.
//
// Parse reads the one document of the input and refuses (with a located
// EYAMLParseException) anything after the root value, a second document
// included, so that a text is never read in part. ParseAll reads every document.
// Hostile input: collections nest at most MaxNestingDepth levels, and the nodes
// that aliases stand for (each alias counts the nodes of its anchored value) count against
// AliasExpansionBudget; nodes written out in the text do not.
#pragma once

#include "YAML.h"
#include "YAMLIO.h"
#include "YAMLLexer.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Orvane::YAML {

class TYAMLParser {
public:
    static constexpr int MaxNestingDepth = 128;
    // The most nodes all aliases of one document may stand for together.
    static constexpr std::size_t AliasExpansionBudget = 1000000;

    // The lexer belongs to the caller and must outlive the parser.
    TYAMLParser(TYAMLLexer& lexer, IYAMLParserOptionsPtr options);
    ~TYAMLParser();

    IYAMLDocumentPtr Parse();
    std::vector<IYAMLDocumentPtr> ParseAll();

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// A reader, a lexer and a parser over the same options (null options: the
// shared defaults): the first and only document, or every document.
IYAMLDocumentPtr ParseYAMLDocument(IInputReaderPtr reader, const IYAMLParserOptionsPtr& options);
std::vector<IYAMLDocumentPtr> ParseAllYAMLDocuments(IInputReaderPtr reader, const IYAMLParserOptionsPtr& options);

// The kind a plain scalar's text reads as (JSON mode types as JSON does).
TYAMLValueType DetectScalarType(const std::string& text, bool jsonMode);

} // namespace Orvane::YAML
