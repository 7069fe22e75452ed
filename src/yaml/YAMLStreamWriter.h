// Text sinks of the YAML emitter: a string writer and a buffered stream writer that encodes
// UTF-8 text as UTF-8 or UTF-16.
#pragma once

#include "YAML.h"

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace Orvane::YAML {

class TYAMLWriter {
public:
    virtual ~TYAMLWriter() = default;
    virtual void Write(std::string_view value) = 0;
    virtual void WriteLine(std::string_view value) = 0;
    virtual void WriteLine() = 0;
    virtual void Flush() = 0;

    const std::string& NewLine() const { return FNewLine; }
    virtual void SetNewLine(const std::string& value) { FNewLine = value; }

protected:
    std::string FNewLine = "\r\n";
};

class TYAMLStringWriter final : public TYAMLWriter {
public:
    TYAMLStringWriter() { FText.reserve(8192); }
    void Write(std::string_view value) override { FText.append(value); }
    void WriteLine(std::string_view value) override
    {
        FText.append(value);
        FText.append(FNewLine);
    }
    void WriteLine() override { FText.append(FNewLine); }
    void Flush() override {}
    void Close() {}
    const std::string& ToString() const { return FText; }
    std::string TakeText() { return std::move(FText); }

private:
    std::string FText;
};

class TYAMLStreamWriter final : public TYAMLWriter {
public:
    // UTF-8, an 8,192-byte buffer, no byte-order mark; the stream is not owned.
    explicit TYAMLStreamWriter(std::ostream& stream);
    // The given encoding and buffer (at least 128 bytes); the byte-order mark is written first
    // when asked for and the stream stands at its start.
    TYAMLStreamWriter(std::ostream& stream, bool writeBOM, TYAMLEncoding encoding, std::size_t bufferSize = 8192);
    // A new file (created or emptied) that the writer owns; raises Exception when it cannot be made.
    explicit TYAMLStreamWriter(const std::string& fileName);
    TYAMLStreamWriter(const std::string& fileName, bool writeBOM, TYAMLEncoding encoding, std::size_t bufferSize = 8192);
    ~TYAMLStreamWriter() override;

    void Write(std::string_view value) override;
    void WriteLine(std::string_view value) override;
    void WriteLine() override;
    // Writes the buffered bytes; raises Exception when the stream fails.
    void Flush() override;
    void Close();
    void SetNewLine(const std::string& value) override;

    bool AutoFlush() const { return FAutoFlush; }
    void SetAutoFlush(bool value) { FAutoFlush = value; }
    TYAMLEncoding Encoding() const { return FEncoding; }
    std::ostream* BaseStream() const { return FStream; }
    void OwnStream(std::unique_ptr<std::ostream> stream);

private:
    void Init(bool writeBOM, TYAMLEncoding encoding, std::size_t bufferSize);
    void Encode(std::string_view text, std::string& out) const;
    void Append(std::string_view bytes);

    std::ostream* FStream = nullptr;
    std::unique_ptr<std::ostream> FOwnedStream;
    std::string FFileName;
    TYAMLEncoding FEncoding = TYAMLEncoding::UTF8;
    std::string FNewLineBytes;
    bool FAutoFlush = false;
    std::string FBuffer;
    std::size_t FBufferSize = 8192;
    std::string FScratch;
    bool FClosed = false;
};

} // namespace Orvane::YAML
