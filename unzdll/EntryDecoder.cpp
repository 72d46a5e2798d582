#include "unzdll/EntryDecoder.h"
#include <algorithm>
#include <memory>
#include <vector>
#include <zlib.h>
#include "unzdll/Crc32.h"
#include "unzdll/ZipCrypto.h"
#include "base/zip/ZipRecords.h"

namespace unz {
namespace {

bool readLocal(ByteSource& src, const CentralDir& dir, const ZipEntry& e, uint64_t& at, LocalHeader& h) {
    const int64_t pos = static_cast<int64_t>(e.localOffset) + dir.shift;
    uint8_t bytes[kLocalSize];
    if (pos < 0 || !src.readAt(static_cast<uint64_t>(pos), bytes, kLocalSize)) return false;
    RecordReader in(bytes, sizeof bytes);
    localHeaderFields(in, h);
    at = static_cast<uint64_t>(pos);
    return in.ok() && h.signature == kLocalSig;
}

Error locateData(ByteSource& src, const CentralDir& dir, const ZipEntry& e, uint64_t& start) {
    uint64_t at = 0;
    LocalHeader h;
    if (!readLocal(src, dir, e, at, h)) return Error::BadLocalHeader;
    start = at + kLocalSize + h.nameLength + h.extraLength;
    return src.holds(start, e.compressedSize) ? Error::None : Error::Truncated;
}

// A chunk buffer for n bytes: no bigger than they need.
size_t bufferFor(uint64_t n) {
    return static_cast<size_t>(std::max<uint64_t>(1, std::min<uint64_t>(n, kChunkSize)));
}

// Compressed bytes of one entry, decrypted when needed, in chunks.
class DataReader {
public:
    DataReader(ByteSource& src, uint64_t start, uint64_t length)
        : src_(src), pos_(start), left_(length), buf_(bufferFor(length)) {}

    Error openEncrypted(const std::string& password, uint8_t check) {
        if (password.empty()) return Error::Password;
        uint8_t header[ZipDecrypter::kHeaderSize];
        if (left_ < sizeof header || !src_.readAt(pos_, header, sizeof header)) return Error::Truncated;
        pos_ += sizeof header;
        left_ -= sizeof header;
        crypt_.reset(new ZipDecrypter(password));
        return crypt_->acceptHeader(header, check) ? Error::None : Error::Password;
    }
    uint64_t left() const { return left_; }
    // Next chunk; n is 0 at the end. False on a read error.
    bool next(const uint8_t*& data, size_t& n) {
        n = static_cast<size_t>(std::min<uint64_t>(left_, buf_.size()));
        if (n && !src_.readAt(pos_, buf_.data(), n)) return false;
        if (crypt_) crypt_->decrypt(buf_.data(), n);
        pos_ += n;
        left_ -= n;
        data = buf_.data();
        return true;
    }

private:
    ByteSource& src_;
    uint64_t pos_, left_;
    std::vector<uint8_t> buf_;
    std::unique_ptr<ZipDecrypter> crypt_;
};

// Checks and hands on the decoded bytes.
class Output {
public:
    Output(uint32_t declared, Sink* sink, const ProgressFn& progress)
        : declared_(declared), sink_(sink), progress_(progress) {}

    Error put(const uint8_t* data, size_t n, bool& stopped) {
        if (n == 0) return Error::None;
        // written_ stays at or below declared_, so the subtraction cannot wrap. With 10 bytes
        // declared and 8 written, a chunk of 3 is refused before any of it reaches the sink.
        if (n > declared_ - written_) return Error::TooLong;
        crc_ = unz::crc32(crc_, data, n);
        written_ += n;
        // Without a sink the data is still counted and its CRC checked, which serves to test an
        // entry.
        if (sink_ && !sink_->write(data, n)) return Error::Write;
        if (progress_ && !progress_(n)) stopped = true;
        return Error::None;
    }
    Error finish(uint32_t crc) const {
        // Needs no test for too many bytes, as put has already refused them.
        if (written_ < declared_) return Error::TooShort;
        return crc_ == crc ? Error::None : Error::CrcError;
    }

private:
    uint64_t declared_;
    uint64_t written_ = 0;
    uint32_t crc_ = 0;
    Sink* sink_;
    const ProgressFn& progress_;
};

// The last pass gets n = 0, which put accepts without effect, so an empty entry also ends cleanly.
DecodeResult copyStored(DataReader& in, Output& out) {
    DecodeResult r;
    const uint8_t* data;
    size_t n;
    do {
        if (!in.next(data, n)) return {Error::Truncated, false};
        r.error = out.put(data, n, r.stopped);
    } while (n && r.error == Error::None && !r.stopped);
    return r;
}

class Inflater {
public:
    Inflater() { ok_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK; }
    ~Inflater() {
        if (ok_) inflateEnd(&z_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    bool ok() const { return ok_; }
    z_stream& stream() { return z_; }

private:
    z_stream z_{};
    bool ok_ = false;
};

DecodeResult inflateData(DataReader& in, Output& out, uint64_t declared) {
    Inflater inf;
    if (!inf.ok()) return {Error::OutOfMemory, false};
    z_stream& z = inf.stream();
    std::vector<uint8_t> buf(bufferFor(declared));
    DecodeResult r;
    for (;;) {
        if (z.avail_in == 0) {
            const uint8_t* data;
            size_t n;
            if (!in.next(data, n)) return {Error::Truncated, false};
            if (n == 0) return {Error::DataError, false};  // stream ends early
            z.next_in = const_cast<Bytef*>(data);
            z.avail_in = static_cast<uInt>(n);
        }
        z.next_out = buf.data();
        z.avail_out = static_cast<uInt>(buf.size());
        const int rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            return {rc == Z_MEM_ERROR ? Error::OutOfMemory : Error::DataError, false};
        r.error = out.put(buf.data(), buf.size() - z.avail_out, r.stopped);
        if (r.error != Error::None || r.stopped || rc == Z_STREAM_END) return r;
    }
}

}  // namespace

Error checkSupported(const ZipEntry& e) {
    if (e.zip64) return Error::Zip64;
    if ((e.encrypted() && (e.flags & kFlagStrongEncryption)) || e.method == kMethodAes) return Error::StrongEncryption;
    if (e.method != kMethodStored && e.method != kMethodDeflated) return Error::Method;
    return Error::None;
}

bool localHeaderAgrees(ByteSource& src, const CentralDir& dir, const ZipEntry& e) {
    uint64_t at = 0;
    LocalHeader h;
    if (!readLocal(src, dir, e, at, h)) return false;
    const uint16_t kept = kFlagEncrypted | kFlagDescriptor;
    if (h.method != e.method || ((h.flags ^ e.flags) & kept) || h.time != e.time || h.date != e.date) return false;
    // With a data descriptor, or sizes in a Zip64 field, the header leaves
    // them out: a changed entry of the same size and time there fails its
    // CRC check instead.
    if ((h.flags & kFlagDescriptor) || e.zip64) return true;
    return h.crc == e.crc && h.compressedSize == e.compressedSize && h.size == e.size;
}

DecodeResult decodeEntry(ByteSource& src, const CentralDir& dir, const ZipEntry& e, const std::string& password,
                         Sink* sink, const ProgressFn& progress) {
    if (Error err = checkSupported(e); err != Error::None) return {err, false};
    uint64_t start = 0;
    if (Error err = locateData(src, dir, e, start); err != Error::None) return {err, false};
    DataReader in(src, start, e.compressedSize);
    if (e.encrypted()) {
        // With a data descriptor the check byte comes from the time, as the
        // CRC was not known when the header was written.
        const uint8_t check = static_cast<uint8_t>((e.flags & kFlagDescriptor) ? e.time >> 8 : e.crc >> 24);
        if (Error err = in.openEncrypted(password, check); err != Error::None) return {err, false};
    }
    Output out(e.size, sink, progress);
    DecodeResult r = e.method == kMethodStored ? copyStored(in, out) : inflateData(in, out, e.size);
    if (r.error == Error::None && !r.stopped) r.error = out.finish(e.crc);
    return r;
}

}  // namespace unz
