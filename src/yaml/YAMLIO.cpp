/*
 * Turns a string or an istream into a run of UTF-8 bytes for the lexer, with line and column
 * tracking. Both readers share the state kept in IInputReader: the buffer pointer, length,
 * position, line, column and one saved position. The string reader sanitizes its whole input once.
 * The stream reader reads blocks of BlockSize bytes and looks for a byte-order mark in the first
 * one. It decodes UTF-16 or sanitizes UTF-8 into FBuffer, carrying sequences cut at a block
 * boundary into the next block. FillFor grows the buffer on demand and drops consumed bytes,
 * shifting FBase so positions stay absolute; callers pair SavePosition with RestorePosition or
 * ClearSavedPosition.
 */
#include "YAMLIO.h"

#include <algorithm>
#include <stdexcept>

namespace Orvane::YAML {

namespace {

// The bytes appended in place of each invalid sequence, truncated tail or lone surrogate.
const char kReplacement[] = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence at p (1 to 4), 0 when it is invalid,
// -1 when it is a valid but incomplete start cut off by the end.
int Utf8SeqLen(const unsigned char* p, std::size_t avail)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    // n is the sequence length; lo and hi narrow only the second byte's range, which rules out
    // overlong forms after E0 and F0, encoded surrogates after ED and values past the Unicode
    // maximum after F4. Lead bytes C0, C1 and F5 upward fall to the final else and are invalid;
    // e.g. E0 80 80 fails because 0x80 is below lo 0xA0.
    int n;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c == 0xE0) {
        n = 3;
        lo = 0xA0;
    } else if (c == 0xED) {
        n = 3;
        hi = 0x9F; // no encoded surrogates
    } else if (c >= 0xE1 && c <= 0xEF)
        n = 3;
    else if (c == 0xF0) {
        n = 4;
        lo = 0x90;
    } else if (c >= 0xF1 && c <= 0xF3)
        n = 4;
    else if (c == 0xF4) {
        n = 4;
        hi = 0x8F;
    } else
        return 0;
    // Bytes are checked in order, so a bad byte before the cut-off gives 0 rather than -1; e.g. F0
    // 90 with avail 2 gives -1, while F0 41 gives 0.
    for (int i = 1; i < n; ++i) {
        if (static_cast<std::size_t>(i) >= avail)
            return -1;
        const unsigned char b = p[i];
        if (i == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF))
            return 0;
    }
    return n;
}

// Appends the valid prefix of [p, p+n) to out, replacing bad sequences; returns
// the number of bytes consumed (an incomplete tail is left when !last).
std::size_t SanitizeAppend(const unsigned char* p, std::size_t n, bool last, std::string& out)
{
    // run marks the first byte not yet copied to out; valid bytes are only scanned and go out in
    // one append when a bad sequence or the end is met.
    std::size_t i = 0, run = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const int len = Utf8SeqLen(p + i, n - i);
        if (len > 0) {
            i += static_cast<std::size_t>(len);
            continue;
        }
        // Flush the valid run that precedes the bad or truncated byte.
        out.append(reinterpret_cast<const char*>(p + run), i - run);
        // In a block that is not the last, a truncated tail is not replaced: the count consumed
        // stops before it, and the caller keeps those bytes to prepend to the next block.
        if (len < 0 && !last)
            return i;
        // Only the lead byte is replaced and skipped, so the bytes after it are examined again;
        // e.g. C3 41 gives the replacement followed by 'A'.
        out += kReplacement;
        ++i;
        run = i;
    }
    out.append(reinterpret_cast<const char*>(p + run), n - run);
    return n;
}

} // namespace

// A first pass only scans; the text is copied and rebuilt only when a bad or truncated sequence is
// found, so valid input costs no copy.
bool SanitizeUTF8(std::string_view text, std::string& out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const int len = Utf8SeqLen(p + i, n - i);
        // A truncated sequence at the end (-1) counts as invalid here, since the whole text is
        // final.
        if (len <= 0)
            break;
        i += static_cast<std::size_t>(len);
    }
    if (i == n)
        return false;
    out.clear();
    // Each bad byte becomes three bytes, so the reserve is only a starting size for text with few
    // replacements.
    out.reserve(n + 16);
    // last is true, so a truncated tail is replaced rather than carried and all n bytes are
    // consumed.
    SanitizeAppend(p, n, true, out);
    return true;
}

// ---------------------------------------------------------------------------
// IInputReader: the operations over the shared reading state.

void IInputReader::InitState()
{
    // Called once FData and FLen are set; an empty input gets line and column -1, and GetPosition
    // reports -1 through FEmpty.
    FPos = 0;
    FPrev = '\0';
    FHasSave = false;
    FEmpty = FLen == 0;
    FLine = FColumn = FEmpty ? -1 : 1;
}

int IInputReader::GetPosition() const
{
    if (FEmpty)
        return -1;
    // FBase counts bytes the stream reader has dropped from the front of its buffer, so this is
    // the 1-based absolute byte offset; e.g. FBase 16384 and FPos 5 give 16390.
    return static_cast<int>(FBase + static_cast<std::int64_t>(FPos) + 1);
}

int IInputReader::GetLine() const { return FLine; }
int IInputReader::GetColumn() const { return FColumn; }
char IInputReader::GetCurrent() const { return Cur(); }
char IInputReader::GetPrevious() const { return FPrev; }
bool IInputReader::GetIsAtEnd() const { return AtEnd(); }

char IInputReader::Read()
{
    const char c = Cur();
    Advance();
    return c;
}

void IInputReader::Skip(int Count)
{
    if (Count < 0)
        throw std::invalid_argument("Input reader cannot read backwards");
    // Stops quietly at the end of input instead of failing when Count runs past it.
    for (int i = 0; i < Count && !AtEnd(); ++i)
        Advance();
}

char IInputReader::Peek() { return Peek(1); }

char IInputReader::Peek(int Offset)
{
    // Offsets count from the current byte, so Peek() returns the byte after it; At may refill the
    // stream buffer, and a byte that does not exist reads as '\0'.
    if (Offset < 0 || AtEnd())
        return '\0';
    return At(static_cast<std::size_t>(Offset));
}

// Restoring consumes the save, so a second RestorePosition without a new SavePosition throws.
void IInputReader::RestorePosition()
{
    if (!FHasSave)
        throw std::runtime_error("No saved position");
    FPos = FSavedPos;
    FLine = FSavedLine;
    FColumn = FSavedColumn;
    FPrev = FSavedPrev;
    FHasSave = false;
}

void IInputReader::ClearSavedPosition() { FHasSave = false; }

// Defaults for a reader that holds all its input: there is never more to fetch, and AtEnd alone
// decides.
bool IInputReader::FillFor(std::size_t) { return false; }
void IInputReader::Refill() {}

// ---------------------------------------------------------------------------

TStringInputReader::TStringInputReader(std::string theString)
{
    // The sanitized copy is kept only when SanitizeUTF8 reports a change; otherwise the argument
    // is moved in unchanged.
    std::string clean;
    if (SanitizeUTF8(theString, clean))
        FInput = std::move(clean);
    else
        FInput = std::move(theString);
    // FData points into the member FInput, not into the moved-from argument.
    FData = FInput.data();
    FLen = FInput.size();
    // Marked exhausted so that Advance never calls Refill for this reader.
    FExhausted = true;
    InitState();
}

// Overwrites any earlier save without complaint.
void TStringInputReader::SavePosition()
{
    FHasSave = true;
    FSavedPos = FPos;
    FSavedLine = FLine;
    FSavedColumn = FColumn;
    FSavedPrev = FPrev;
}

// ---------------------------------------------------------------------------

TStreamInputReader::TStreamInputReader(std::istream* stream)
    : FStream(stream)
{
    if (!stream)
        throw std::invalid_argument("Parameter Stream cannot be nil");
    Start();
}

TStreamInputReader::TStreamInputReader(std::unique_ptr<std::istream> stream)
    : FStream(stream.get())
    , FOwnedStream(std::move(stream))
{
    if (!FStream)
        throw std::invalid_argument("Parameter Stream cannot be nil");
    Start();
}

void TStreamInputReader::Start()
{
    // Reads blocks until one yields decoded bytes or the stream gives none; a block may decode to
    // nothing, e.g. a first read holding only a byte-order mark.
    FExhausted = false;
    FBuffer.reserve(BlockSize + 64);
    while (FBuffer.empty() && ReadBlock()) {
    }
    // An empty stream is exhausted at once, so InitState sets it up as empty input with position,
    // line and column -1.
    if (FBuffer.empty())
        FExhausted = true;
    // FData and FLen are taken after the reads, since appending may have moved FBuffer's storage.
    FData = FBuffer.data();
    FLen = FBuffer.size();
    InitState();
}

void TStreamInputReader::SavePosition()
{
    // Only one save may be pending, since FillFor keeps bytes from a single FSavedPos when it
    // trims the buffer.
    if (FHasSave)
        throw std::runtime_error("Nested save detected - not supported");
    FHasSave = true;
    FSavedPos = FPos;
    FSavedLine = FLine;
    FSavedColumn = FColumn;
    FSavedPrev = FPrev;
}

bool TStreamInputReader::ReadBlock()
{
    // Once the stream has given nothing, later calls return false without reading it again.
    if (FNoDataInStream)
        return false;
    unsigned char block[BlockSize];
    std::size_t got = 0;
    // A stream in a failed or end state counts as giving zero bytes; a short final read still
    // delivers its gcount bytes.
    if (FStream->good()) {
        FStream->read(reinterpret_cast<char*>(block), BlockSize);
        got = static_cast<std::size_t>(FStream->gcount());
    }
    if (got == 0) {
        FNoDataInStream = true;
        // flush what an incomplete tail left behind
        if (!FCarry.empty() || FHighSurrogate) {
            DecodeAppend(nullptr, 0, true);
            return true;
        }
        return false;
    }
    const unsigned char* p = block;
    if (FDetectBOM) {
        FDetectBOM = false;
        // a mark may be cut by a tiny first read: gather at least three bytes
        std::string head(reinterpret_cast<const char*>(block), got);
        while (head.size() < 3 && FStream->good()) {
            char more[3];
            FStream->read(more, static_cast<std::streamsize>(3 - head.size()));
            const auto m = static_cast<std::size_t>(FStream->gcount());
            if (m == 0)
                break;
            head.append(more, m);
        }
        std::size_t skip = 0;
        const auto* h = reinterpret_cast<const unsigned char*>(head.data());
        // A UTF-8 mark is dropped and the encoding stays UTF-8; a UTF-16 mark switches FEncoding
        // for the whole stream. Without a mark the bytes are read as UTF-8.
        if (head.size() >= 3 && h[0] == 0xEF && h[1] == 0xBB && h[2] == 0xBF) {
            skip = 3;
        } else if (head.size() >= 2 && h[0] == 0xFF && h[1] == 0xFE) {
            FEncoding = TEncoding::UTF16LE;
            skip = 2;
        } else if (head.size() >= 2 && h[0] == 0xFE && h[1] == 0xFF) {
            FEncoding = TEncoding::UTF16BE;
            skip = 2;
        }
        // Only the first block passes through head; later blocks are decoded straight from the
        // stack buffer.
        DecodeAppend(h + skip, head.size() - skip, false);
        return true;
    }
    DecodeAppend(p, got, false);
    return true;
}

void TStreamInputReader::DecodeAppend(const unsigned char* bytes, std::size_t count, bool last)
{
    // Bytes carried from the previous block are prepended so a sequence cut at a block boundary is
    // decoded whole.
    std::string joined;
    if (!FCarry.empty()) {
        joined = FCarry;
        if (count > 0)
            joined.append(reinterpret_cast<const char*>(bytes), count);
        FCarry.clear();
        bytes = reinterpret_cast<const unsigned char*>(joined.data());
        count = joined.size();
    }
    if (FEncoding == TEncoding::UTF8) {
        // SanitizeAppend consumes fewer than count only for a truncated tail when last is false;
        // those bytes wait in FCarry for the next block.
        const std::size_t used = SanitizeAppend(bytes, count, last, FBuffer);
        if (used < count)
            FCarry.assign(reinterpret_cast<const char*>(bytes + used), count - used);
        return;
    }
    const bool le = FEncoding == TEncoding::UTF16LE;
    std::size_t i = 0;
    // Each byte pair forms one 16-bit unit in the stream's byte order; e.g. bytes 41 00 read as
    // 0x0041 in UTF-16LE and as 0x4100 in UTF-16BE.
    for (; i + 1 < count; i += 2) {
        const std::uint32_t u = le ? (bytes[i] | (bytes[i + 1] << 8)) : ((bytes[i] << 8) | bytes[i + 1]);
        // A pending high surrogate joins a following low one into a code point above 0xFFFF; e.g.
        // D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Any other unit first
        // emits a replacement for the lone high surrogate and is then handled on its own.
        if (FHighSurrogate) {
            if (u >= 0xDC00 && u <= 0xDFFF) {
                AppendUtf8(FBuffer, 0x10000 + ((FHighSurrogate - 0xD800) << 10) + (u - 0xDC00));
                FHighSurrogate = 0;
                continue;
            }
            FBuffer += kReplacement;
            FHighSurrogate = 0;
        }
        // A high surrogate waits in FHighSurrogate, across block boundaries if needed; a low
        // surrogate without one before it becomes a replacement.
        if (u >= 0xD800 && u <= 0xDBFF)
            FHighSurrogate = u;
        else if (u >= 0xDC00 && u <= 0xDFFF)
            FBuffer += kReplacement;
        else
            AppendUtf8(FBuffer, u);
    }
    // An odd final byte is carried to pair with the next block's first byte, or replaced when no
    // more data will come.
    if (i < count) {
        if (last)
            FBuffer += kReplacement;
        else
            FCarry.assign(reinterpret_cast<const char*>(bytes + i), count - i);
    }
    if (last && FHighSurrogate) {
        FBuffer += kReplacement;
        FHighSurrogate = 0;
    }
}

bool TStreamInputReader::FillFor(std::size_t offset)
{
    // Loops because one pass may add fewer bytes than offset needs.
    while (FPos + offset >= FLen) {
        // keep what a pending save needs, drop the rest of the consumed bytes
        const std::size_t keep = FHasSave ? std::min(FSavedPos, FPos) : FPos;
        if (keep > BlockSize) {
            FBuffer.erase(0, keep);
            FBase += static_cast<std::int64_t>(keep);
            FPos -= keep;
            if (FHasSave)
                FSavedPos -= keep;
        }
        const std::size_t before = FBuffer.size();
        bool got = false;
        // Reads until the buffer really grows, since a block may decode to nothing.
        while (FBuffer.size() == before && ReadBlock())
            got = true;
        // FData is taken again because appending may move FBuffer's storage; a string_view from an
        // earlier Window() is not valid after a refill.
        FData = FBuffer.data();
        FLen = FBuffer.size();
        // With the stream done, the reader is marked exhausted, and the answer says whether the
        // requested byte exists all the same.
        if (!got || FBuffer.size() == before) {
            FExhausted = true;
            return FPos + offset < FLen;
        }
    }
    return true;
}

void TStreamInputReader::Refill()
{
    // Advance calls this after consuming the last buffered byte, so Cur() then sees the next
    // block.
    FillFor(0);
}

// ---------------------------------------------------------------------------

IInputReaderPtr CreateStringInputReader(std::string text)
{
    return std::make_shared<TStringInputReader>(std::move(text));
}

IInputReaderPtr CreateStreamInputReader(std::istream& stream)
{
    // Keeps only the stream's address; the stream must outlive the reader.
    return std::make_shared<TStreamInputReader>(&stream);
}

IInputReaderPtr CreateStreamInputReader(std::istream* stream)
{
    return std::make_shared<TStreamInputReader>(stream);
}

IInputReaderPtr CreateStreamInputReader(std::unique_ptr<std::istream> stream)
{
    return std::make_shared<TStreamInputReader>(std::move(stream));
}

} // namespace Orvane::YAML
