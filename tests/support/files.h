// Test files: whole files read into memory, the fixtures under
// tests/fixtures/, and heap copies of exactly the bytes under test.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// The whole file into out; false when it does not open.
inline bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* out) {
    out->clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
    std::fclose(f);
    return true;
}

// The whole file, or nothing when it does not open.
inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    ReadFileBytes(path, &bytes);
    return bytes;
}

// The lines of a text file that are not empty; none when it does not open.
inline std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return lines;
    std::string line;
    for (int c; (c = std::fgetc(f)) != EOF;) {
        if (c != '\n') {
            line += char(c);
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line.clear();
    }
    if (!line.empty()) lines.push_back(line);
    std::fclose(f);
    return lines;
}

#ifdef DC_SOURCE_DIR
// A file of tests/fixtures/, by its path below that folder.
inline std::vector<uint8_t> Fixture(const std::string& name) {
    return ReadFileBytes(std::string(DC_SOURCE_DIR) + "/tests/fixtures/" + name);
}
#endif

// A heap copy of exactly n bytes, so the sanitizer sees any read past it.
struct Exact {
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t size;
    Exact(const uint8_t* p, size_t n) : bytes(new uint8_t[n ? n : 1]), size(uint32_t(n)) {
        if (n) std::memcpy(bytes.get(), p, n);
    }
    explicit Exact(const std::vector<uint8_t>& v) : Exact(v.data(), v.size()) {}
    uint8_t* data() const { return bytes.get(); }
};

}  // namespace testsupport
