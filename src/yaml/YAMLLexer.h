// The YAML lexer: turns the characters of an input reader into tokens.
//
// Dialect notes (where the library reads as YAML does):
// - "#" starts a comment only at the start of a line or after a blank.
// - Outside a value, ":" ends a plain key only when a blank, a line break, the end
//   or a flow indicator follows it (so "http://x" and "12:30" keep their text);
//   after a key's colon, a ":" never ends the value. A plain value ends at ",",
//   "[", "]", "{" and "}".
// - "---" and "..." are document markers only at the start of a line and before a
//   blank, a line break or the end.
// - Quoted scalars fold their line breaks as YAML does; block scalars end their
//   lines with LF; a comment may follow a block scalar's header.
// - Hostile input: indentation is limited to 100 levels, a NUL character and a
//   lone surrogate escape are refused with a located parse error.
#pragma once

#include "YAML.h"
#include "YAMLIO.h"

#include <string>
#include <vector>

namespace Orvane::YAML {

enum class TYAMLTokenKind {
    Eof, // "EOF" in messages (EOF itself is a macro of the C library)
    NewLine,
    Indent,
    Key,
    Value,
    SequenceItem,
    Colon,
    Comma,
    LBracket,
    RBracket,
    LBrace,
    RBrace,
    QuotedString,
    Literal,
    Folded,
    Directive,
    DocStart,
    DocEnd,
    Anchor,
    Alias,
    Tag,
    Comment,
    SetItem
};

// The kind's name as messages show it ("EOF", "NewLine", "Colon", ...).
const char* TokenKindName(TYAMLTokenKind kind);

struct TYAMLToken {
    TYAMLTokenKind TokenKind = TYAMLTokenKind::Eof;
    std::string Prefix; // the handle name of a tag ("e" of "!e!x"); a comment: all after "#"; a block
                        // scalar: the comment text of its header line
    std::string Value;  // the token's text
    int Line = 0;
    int Column = 0;
    int IndentLevel = 0;
    int EndLine = 0; // the line on which the token ends (a block scalar: its header's line)
};

class TYAMLLexer {
public:
    static constexpr int MaxIndentLevels = 100;

    TYAMLLexer(IInputReaderPtr reader, IYAMLParserOptionsPtr options);

    TYAMLToken NextToken();
    const TYAMLToken& PeekToken();
    TYAMLTokenKind PeekTokenKind() { return PeekToken().TokenKind; }

    int Line() const { return FReader->Line(); }
    int Column() const { return FReader->Column(); }
    bool JSONMode() const { return FJSONMode; }

    struct TTag {
        std::string Prefix;
        std::string Handle;
    };

private:
    TYAMLToken ReadToken();
    [[noreturn]] void Fail(const std::string& message) const;
    [[noreturn]] void FailAt(const std::string& message, int line, int column) const;

    void PushIndent(int n);
    void PopIndent();
    int CurrentIndent() const { return FIndentStack.empty() ? 0 : FIndentStack.back(); }
    bool MeasureIndent(int& n); // false: a blank or comment-only line
    bool RestOfLineBlankOrComment();

    void ReadPlainScalar(std::string& out);
    void CheckJSONNumber(const std::string& text, int line, int column) const;
    void ReadDoubleQuoted(std::string& out);
    void ReadSingleQuoted(std::string& out);
    // headerComment: the text of a comment on the header line ("|- # note").
    void ReadBlockScalar(bool literal, std::string& out, std::string& headerComment);
    void ReadTag(TYAMLToken& token);
    void ReadAnchorName(std::string& out, const char* emptyMessage);
    // out: the text without the blanks around it; source: all that followed "#".
    void ReadComment(std::string& out, std::string& source);
    void ReadDirective(std::string& out);
    void ReadHexEscape(int digits, std::string& out);
    void FoldLineBreak(std::string& out, std::size_t keep);
    void ConsumeLineBreak();
    // Appends the rest of the line (up to the line break, which stays) to out; a NUL or control
    // character on it is an error.
    void AppendRestOfLine(std::string& out);

    IInputReaderPtr FReaderRef;
    IInputReader* FReader;
    IYAMLParserOptionsPtr FOptions;
    bool FJSONMode = false;
    std::vector<int> FIndentStack;
    int FSequenceItemIndent = -1;
    bool FInValueContext = false;
    int FFlowLevel = 0;
    int FDashIndentOnLine = -1; // indentation of the last "- " on this line
    TYAMLTokenKind FPrevKind = TYAMLTokenKind::NewLine;
    int FPrevLine = 0;
    std::string FStringBuilder;
    TYAMLToken FPeekedToken;
    bool FHasPeekedToken = false;
};

} // namespace Orvane::YAML
