/*
 * Answers /media/ requests with a square PNG of one colour worked out from the path, so no picture
 * files are needed. The same CRC-32 gives the colour, the checksum of each PNG chunk and the ETag.
 */
#include "standin/routes_images.h"
#include "standin/standin_server.h"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace velmora::standin {

namespace {

uint32_t crc32(const std::string &data)
{
    // Built on the first call and then reused; entry n is the checksum step for one byte of value
    // n.
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char byte : data)
        c = table[(c ^ byte) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void putBig32(std::string &out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((v >> shift) & 0xFF));
}

// The length counts the data alone, while the checksum covers the type and the data.
void chunk(std::string &png, const char *type, const std::string &data)
{
    putBig32(png, uint32_t(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    putBig32(png, crc32(body));
}

// A zlib stream of stored (uncompressed) blocks: no compressor needed.
std::string zlibStored(const std::string &raw)
{
    std::string out = "\x78\x01";
    // A block holds at most 65535 bytes, so 70000 bytes become blocks of 65535 and 4465, the
    // second marked as last. The loop tests at its end, so empty input still gets its one final
    // block.
    size_t pos = 0;
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        out.push_back(char(last ? 1 : 0));
        // The length goes low byte first, then its complement: 4465 is 71 11 8E EE in hex.
        out.push_back(char(n & 0xFF));
        out.push_back(char(n >> 8));
        out.push_back(char(~n & 0xFF));
        out.push_back(char((~n >> 8) & 0xFF));
        out.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    // The Adler-32 checksum of the raw bytes, which closes the stream high byte first.
    uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBig32(out, (b << 16) | a);
    return out;
}

} // namespace

std::string mediaImage(const std::string &path, int size)
{
    const uint32_t hash = crc32(path);
    // The low three bytes of the hash are the colour, so a path keeps its colour at every size.
    const unsigned char rgb[3] = {static_cast<unsigned char>(hash), static_cast<unsigned char>(hash >> 8),
                                  static_cast<unsigned char>(hash >> 16)};
    std::string raw;
    raw.reserve(size_t(size) * (size_t(size) * 3 + 1));
    for (int y = 0; y < size; ++y) {
        raw.push_back('\0'); // no filter
        for (int x = 0; x < size; ++x)
            for (unsigned char c : rgb)
                raw.push_back(char(c));
    }
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    putBig32(header, uint32_t(size));
    putBig32(header, uint32_t(size));
    // The length is given because the zero bytes would otherwise end the text early.
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlibStored(raw));
    chunk(png, "IEND", "");
    return png;
}

void addImageRoutes(StandinServer &server)
{
    server.route("GET", "/media/(.+)", Access::open, [](Call &call) {
        int size = 48;
        if (call.hasQuery("size")) {
            try {
                // 0 becomes 1 and 5000 becomes 2048; text that is no number leaves 48.
                size = std::clamp(std::stoi(call.query("size")), 1, 2048);
            } catch (const std::exception &) {
            }
        }
        const std::string path = call.match(1);
        // The size is part of the tag, so a cached small picture does not answer for a large one.
        const std::string etag = "\"" + std::to_string(crc32(path + "#" + std::to_string(size))) + "\"";
        call.response.set_header("ETag", etag);
        call.response.set_header("Cache-Control", "max-age=3600");
        if (call.request.get_header_value("If-None-Match") == etag) {
            call.response.status = 304;
            return;
        }
        call.bytes(200, mediaImage(path, size), "image/png");
    });
}

} // namespace velmora::standin
