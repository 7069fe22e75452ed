/*
 * Buffers emitted text and writes it to an output stream, encoding it on the way: UTF-8 passes
 * through unchanged, while UTF-16LE and UTF-16BE are made by decoding each UTF-8 code point and
 * writing 16-bit units. Write (through FScratch when encoding to UTF-16) hands the bytes to
 * Append, which collects them in FBuffer up to FBufferSize. Flush moves the buffer to the stream
 * and raises on failure. The newline is encoded into FNewLineBytes each time it is set. Close
 * flushes once and closes a stream the writer owns; the destructor calls Close and drops its
 * errors.
 */
#include "YAMLStreamWriter.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace Orvane::YAML {

namespace {
// Decodes one UTF-8 sequence at text[i]; invalid bytes give U+FFFD.
char32_t NextCodePoint(std::string_view text, std::size_t& i)
{
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int len = 0;
    char32_t cp = 0;
    // The lead byte sets the length and gives its payload bits: 0xC3 0xA9 gives len 2 and cp 0x03,
    // then (0x03 << 6) | 0x29 = 0xE9.
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + static_cast<std::size_t>(len) > text.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < len; ++k) {
        const unsigned char cc = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        if ((cc & 0xC0) != 0x80) {
            // A bad continuation byte consumes only the lead byte, so the byte after it is decoded
            // afresh.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += static_cast<std::size_t>(len);
    // Overlong forms, values above U+10FFFF and surrogates are refused after the whole sequence is
    // consumed; C0 80 decodes to 0 with len 2 and gives U+FFFD.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0xFFFD;
    return cp;
}

void PutUnit(std::string& out, char16_t u, bool bigEndian)
{
    const char lo = static_cast<char>(u & 0xFF);
    const char hi = static_cast<char>(u >> 8);
    if (bigEndian) {
        out.push_back(hi);
        out.push_back(lo);
    } else {
        out.push_back(lo);
        out.push_back(hi);
    }
}
} // namespace

TYAMLStreamWriter::TYAMLStreamWriter(std::ostream& stream) : FStream(&stream)
{
    Init(false, TYAMLEncoding::UTF8, 8192);
}

TYAMLStreamWriter::TYAMLStreamWriter(std::ostream& stream, bool writeBOM, TYAMLEncoding encoding, std::size_t bufferSize)
    : FStream(&stream)
{
    Init(writeBOM, encoding, bufferSize);
}

TYAMLStreamWriter::TYAMLStreamWriter(const std::string& fileName) : TYAMLStreamWriter(fileName, false, TYAMLEncoding::UTF8, 8192)
{
}

TYAMLStreamWriter::TYAMLStreamWriter(const std::string& fileName, bool writeBOM, TYAMLEncoding encoding, std::size_t bufferSize)
    : FFileName(fileName)
{
    auto file = std::make_unique<std::ofstream>(fileName, std::ios::binary | std::ios::trunc);
    if (!file->is_open())
        throw Exception("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
    FOwnedStream = std::move(file);
    FStream = FOwnedStream.get();
    Init(writeBOM, encoding, bufferSize);
}

TYAMLStreamWriter::~TYAMLStreamWriter()
{
    try {
        Close();
    } catch (...) {
        // A destructor must not throw; callers that care call Close themselves.
    }
}

void TYAMLStreamWriter::Init(bool writeBOM, TYAMLEncoding encoding, std::size_t bufferSize)
{
    FEncoding = encoding;
    FBufferSize = bufferSize < 128 ? 128 : bufferSize;
    FBuffer.reserve(FBufferSize);
    // FEncoding is assigned above because Encode reads it.
    Encode(FNewLine, FNewLineBytes);
    if (writeBOM) {
        const std::streampos pos = FStream->tellp();
        // The mark goes only at the stream's start, or when tellp reports -1 and the position is
        // unknown; it is appended raw, already in the target encoding.
        if (pos == std::streampos(0) || pos == std::streampos(-1)) {
            switch (FEncoding) {
            case TYAMLEncoding::UTF8: Append("\xEF\xBB\xBF"); break;
            case TYAMLEncoding::UTF16LE: Append("\xFF\xFE"); break;
            case TYAMLEncoding::UTF16BE: Append("\xFE\xFF"); break;
            }
        }
    }
}

void TYAMLStreamWriter::Encode(std::string_view text, std::string& out) const
{
    out.clear();
    if (FEncoding == TYAMLEncoding::UTF8) {
        out.assign(text);
        return;
    }
    const bool be = FEncoding == TYAMLEncoding::UTF16BE;
    // Each input byte yields at most two output bytes (ASCII 1 to 2, three-byte sequences 3 to 2,
    // four-byte 4 to 4), so this reserve covers the output.
    out.reserve(text.size() * 2);
    std::size_t i = 0;
    while (i < text.size()) {
        const char32_t cp = NextCodePoint(text, i);
        // Above U+FFFF a surrogate pair is written: U+1F600 gives v = 0xF600, then units 0xD83D
        // and 0xDE00.
        if (cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            PutUnit(out, static_cast<char16_t>(0xD800 + (v >> 10)), be);
            PutUnit(out, static_cast<char16_t>(0xDC00 + (v & 0x3FF)), be);
        } else {
            PutUnit(out, static_cast<char16_t>(cp), be);
        }
    }
}

void TYAMLStreamWriter::Append(std::string_view bytes)
{
    if (FBuffer.size() + bytes.size() > FBufferSize)
        Flush();
    // Bytes at least a buffer long go straight to the stream, and the flush above keeps them in
    // order; with a 128-byte buffer, a 200-byte write goes direct.
    if (bytes.size() >= FBufferSize) {
        FStream->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!*FStream)
            throw Exception("Stream write error");
        return;
    }
    FBuffer.append(bytes);
}

void TYAMLStreamWriter::Write(std::string_view value)
{
    if (FEncoding == TYAMLEncoding::UTF8) {
        Append(value);
    } else {
        Encode(value, FScratch);
        Append(FScratch);
    }
    if (FAutoFlush)
        Flush();
}

void TYAMLStreamWriter::WriteLine(std::string_view value)
{
    Write(value);
    WriteLine();
}

void TYAMLStreamWriter::WriteLine()
{
    Append(FNewLineBytes);
    if (FAutoFlush)
        Flush();
}

void TYAMLStreamWriter::Flush()
{
    if (!FStream)
        return;
    if (!FBuffer.empty()) {
        FStream->write(FBuffer.data(), static_cast<std::streamsize>(FBuffer.size()));
        FBuffer.clear();
    }
    // The stream's state is checked after its own flush, so a failure left by an earlier direct
    // write also raises here.
    FStream->flush();
    if (!*FStream)
        throw Exception(FFileName.empty() ? std::string("Stream write error") : "Cannot write file \"" + FFileName + "\"");
}

void TYAMLStreamWriter::Close()
{
    if (FClosed)
        return;
    // Marked closed before flushing, so when Flush raises, the destructor's later Close does not
    // try again.
    FClosed = true;
    Flush();
    if (FOwnedStream) {
        if (auto* file = dynamic_cast<std::ofstream*>(FOwnedStream.get())) {
            file->close();
            if (file->fail())
                throw Exception("Cannot write file \"" + FFileName + "\"");
        }
        FOwnedStream.reset();
        FStream = nullptr;
    }
}

void TYAMLStreamWriter::SetNewLine(const std::string& value)
{
    FNewLine = value;
    Encode(FNewLine, FNewLineBytes);
}

void TYAMLStreamWriter::OwnStream(std::unique_ptr<std::ostream> stream)
{
    // Replaces any owned stream and points FStream at the new one; bytes still in FBuffer are not
    // flushed first and so go to the new stream.
    FOwnedStream = std::move(stream);
    FStream = FOwnedStream.get();
}

} // namespace Orvane::YAML
