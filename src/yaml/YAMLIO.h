// Character sources of the YAML reader: a string reader and a stream reader.
//
// Both readers deliver the text as UTF-8 code units (bytes). Input that is not
// valid UTF-8 (stray bytes, overlong forms, encoded surrogates) is delivered
// with each bad sequence replaced by U+FFFD; a stream that starts with a UTF-16
// byte-order mark is decoded to UTF-8 (lone surrogates become U+FFFD as well).
// Positions count bytes from 1; lines count from 1 at CR, LF or CR LF; columns
// count characters from 1 (a character above U+FFFF counts two, as in UTF-16).
// An empty input reports -1 for position, line and column.
//
// The reading state lives in the IInputReader base so that the lexer can use
// the inline fast operations (Cur, Advance, At) without a virtual call per
// character; the stream reader refills its buffer through one virtual call per
// block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

namespace Orvane::YAML {

class IInputReader {
public:
    virtual ~IInputReader() = default;
    IInputReader(const IInputReader&) = delete;
    IInputReader& operator=(const IInputReader&) = delete;

    // The reader's operations.
    virtual int GetPosition() const;
    virtual int GetLine() const;
    virtual int GetColumn() const;
    virtual char GetCurrent() const;
    virtual char GetPrevious() const;
    virtual bool GetIsAtEnd() const;
    virtual char Read();
    virtual void Skip(int Count);
    virtual char Peek();
    virtual char Peek(int Offset);
    virtual void SavePosition() = 0;
    virtual void RestorePosition();
    virtual void ClearSavedPosition();

    // Inline fast access for the lexer. Cur() is '\0' at the end (test
    // AtEnd() to tell a NUL byte of the input from the end).
    bool AtEnd() const { return FPos >= FLen; }
    char Cur() const { return FPos < FLen ? FData[FPos] : '\0'; }
    char At(std::size_t offset)
    {
        if (FPos + offset < FLen)
            return FData[FPos + offset];
        return FillFor(offset) ? FData[FPos + offset] : '\0';
    }
    bool HasAt(std::size_t offset)
    {
        return FPos + offset < FLen || FillFor(offset);
    }
    void Advance()
    {
        if (FPos >= FLen)
            return;
        const unsigned char c = static_cast<unsigned char>(FData[FPos++]);
        if (FPos >= FLen && !FExhausted)
            Refill();
        FPrev = static_cast<char>(c);
        if (c == '\n') {
            ++FLine;
            FColumn = 1;
        } else if (c == '\r') {
            if (FPos >= FLen || FData[FPos] != '\n') {
                ++FLine;
                FColumn = 1;
            }
        } else if ((c & 0xC0) != 0x80) {
            FColumn += c >= 0xF0 ? 2 : 1;
        }
    }
    // The bytes from the current one to the end of the buffer (at least one
    // byte unless at the end); the stream reader may hold more behind them.
    std::string_view Window() const { return std::string_view(FData + FPos, FLen - FPos); }
    // Advance over n bytes that contain no line break (from Window()).
    void AdvanceInLine(std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char c = static_cast<unsigned char>(FData[FPos + i]);
            if ((c & 0xC0) != 0x80)
                FColumn += c >= 0xF0 ? 2 : 1;
        }
        FPos += n;
        FPrev = FData[FPos - 1];
        if (FPos >= FLen && !FExhausted)
            Refill();
    }
    int Line() const { return FLine; }
    int Column() const { return FColumn; }

protected:
    IInputReader() = default;
    // Makes the buffer hold at least offset + 1 bytes from the current one when
    // the source has them; answers whether it does.
    virtual bool FillFor(std::size_t offset);
    // Reads the next block when the current byte has been consumed.
    virtual void Refill();
    void InitState();

    const char* FData = nullptr;
    std::size_t FLen = 0;
    std::size_t FPos = 0;
    std::int64_t FBase = 0; // absolute byte index of FData[0]
    int FLine = -1;
    int FColumn = -1;
    char FPrev = '\0';
    bool FEmpty = true;
    bool FExhausted = true;

    bool FHasSave = false;
    std::size_t FSavedPos = 0;
    int FSavedLine = 0;
    int FSavedColumn = 0;
    char FSavedPrev = '\0';
};

using IInputReaderPtr = std::shared_ptr<IInputReader>;

// Replaces every invalid UTF-8 sequence with U+FFFD; returns false (and leaves
// out empty) when the text is valid already.
bool SanitizeUTF8(std::string_view text, std::string& out);

class TStringInputReader final : public IInputReader {
public:
    explicit TStringInputReader(std::string theString);
    void SavePosition() override; // a second save replaces the first

private:
    std::string FInput;
};

class TStreamInputReader final : public IInputReader {
public:
    // The reader does not own the stream; a null stream raises
    // std::invalid_argument "Parameter Stream cannot be nil".
    explicit TStreamInputReader(std::istream* stream);
    // The reader owns the stream and frees it with itself.
    explicit TStreamInputReader(std::unique_ptr<std::istream> stream);
    void SavePosition() override; // a pending save raises "Nested save detected - not supported"

    enum class TEncoding { UTF8, UTF16LE, UTF16BE };
    TEncoding Encoding() const { return FEncoding; }
    static constexpr std::size_t BlockSize = 8192;

protected:
    bool FillFor(std::size_t offset) override;
    void Refill() override;

private:
    void Start();
    bool ReadBlock(); // false when the stream gave no bytes
    void DecodeAppend(const unsigned char* bytes, std::size_t count, bool last);

    std::istream* FStream = nullptr;
    std::unique_ptr<std::istream> FOwnedStream;
    TEncoding FEncoding = TEncoding::UTF8;
    bool FDetectBOM = true;
    bool FNoDataInStream = false;
    std::string FBuffer;    // decoded UTF-8, FData points into it
    std::string FCarry;     // undecoded bytes left from the previous block
    std::uint32_t FHighSurrogate = 0;
};

IInputReaderPtr CreateStringInputReader(std::string text);
IInputReaderPtr CreateStreamInputReader(std::istream& stream);
IInputReaderPtr CreateStreamInputReader(std::istream* stream);
IInputReaderPtr CreateStreamInputReader(std::unique_ptr<std::istream> stream);

// Appends the UTF-8 form of the code point cp (at most U+10FFFF) to out.
inline void AppendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80)
        out += static_cast<char>(cp);
    else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace Orvane::YAML
