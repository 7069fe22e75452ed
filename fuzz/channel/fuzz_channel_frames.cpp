// The channel's readers on any bytes, as another process may send them. The low two bits of the
// first byte pick what the rest is:
//   0, 1  a stream of frames as the single-instance server reads it, arriving in pieces of
//         1 to 32 bytes (the next bits give the size): each frame is read as its kind's handler
//         reads it, and the frames read piece by piece are the ones read from the whole stream
//   2     a hand-over record's bytes (UTF-16 text, then its pairs)
//   3     a second start's arguments
// Whatever a reader accepts is written back by the matching writer and read again unchanged.
#include "CopyDataChannel.h"
#include "SingleInstance.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void CheckText(const QString &text)
{
    CopyData::HandOver h;
    if (!CopyData::parseHandOverText(text, h))
        return;
    CopyData::HandOver again;
    if (!CopyData::parseHandOverText(CopyData::handOverText(h.fileName, h.searchTerm), again))
        Fail("the written hand-over text is refused");
    if (again.fileName != h.fileName || again.searchTerm != h.searchTerm)
        Fail("the written hand-over text reads back otherwise");
}

void CheckRecordBytes(const QByteArray &bytes)
{
    QString text;
    if (CopyData::readText(bytes, text) != CopyData::TextError::None)
        return;
    if (CopyData::textBytes(text) != bytes)
        Fail("the text read does not write back to its bytes");
    CheckText(text);
}

void CheckArguments(const QByteArray &payload)
{
    QStringList args;
    if (!CopyData::decodeArguments(payload, args))
        return;
    if (CopyData::encodeArguments(args) != payload)
        Fail("the arguments read do not write back to their bytes");
}

void CheckFrame(const Frames::Frame &f)
{
    switch (f.kind) {
    case CopyData::KindCopyData: {
        quint32 dwData = 0;
        QByteArray bytes;
        if (!CopyData::decodeRecord(f.payload, dwData, bytes))
            return;
        if (CopyData::encodeRecord(dwData, bytes) != f.payload)
            Fail("the record read does not write back to its payload");
        CheckRecordBytes(bytes);
        break;
    }
    case CopyData::KindCommandLine:
        CheckArguments(f.payload);
        break;
    default:
        break;
    }
}

// The server's loop over its buffer: the frames read and whether the stream ended in error.
struct Read
{
    QList<Frames::Frame> frames;
    bool dropped = false;
};

void ReadFrames(QByteArray &buffer, Read &out)
{
    while (!out.dropped && !buffer.isEmpty()) {
        Frames::Frame f;
        qsizetype used = 0;
        const Frames::ParseStatus st = Frames::parseFrame(buffer, f, used);
        if (st == Frames::ParseStatus::Incomplete) {
            if (used != 0)
                Fail("an incomplete frame consumed bytes");
            return;
        }
        if (st != Frames::ParseStatus::Complete) {
            out.dropped = true;
            return;
        }
        if (used < Frames::HeaderSize || used > buffer.size())
            Fail("a frame consumed more than the buffer holds");
        if (Frames::encodeFrame(f.kind, f.payload) != buffer.left(used))
            Fail("a frame read does not write back to its bytes");
        buffer.remove(0, used);
        out.frames.append(f);
    }
}

void CheckStream(const QByteArray &stream, int piece)
{
    Read whole;
    QByteArray all = stream;
    ReadFrames(all, whole);

    Read pieces;
    QByteArray buffer;
    for (qsizetype at = 0; at < stream.size() && !pieces.dropped; at += piece) {
        buffer.append(stream.mid(at, piece));
        ReadFrames(buffer, pieces);
    }
    if (pieces.dropped != whole.dropped || pieces.frames.size() != whole.frames.size())
        Fail("the stream read piece by piece gives other frames than read whole");
    for (qsizetype i = 0; i < whole.frames.size(); ++i) {
        if (pieces.frames[i].kind != whole.frames[i].kind || pieces.frames[i].payload != whole.frames[i].payload)
            Fail("the stream read piece by piece gives other frames than read whole");
        CheckFrame(whole.frames[i]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] & 3) {
    case 0:
    case 1:
        CheckStream(rest, 1 + (data[0] >> 3));
        break;
    case 2:
        CheckRecordBytes(rest);
        break;
    default:
        CheckArguments(rest);
        break;
    }
    return 0;
}
