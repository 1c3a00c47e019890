#pragma once

#include <QByteArrayView>
#include <functional>
#include <string_view>

namespace kit {

// A byte string as a hash key. Qt 6.4 hashes one shorter than 16 bytes on a slow path (130 ns a
// call measured on our machines, against 4 ns from 16 bytes on), and codes and search keys are
// mostly that short.
struct ByteKey {
    QByteArrayView bytes;

    friend bool operator==(ByteKey a, ByteKey b) { return a.bytes == b.bytes; }
    friend size_t qHash(ByteKey key, size_t seed) noexcept {
        return std::hash<std::string_view>{}({key.bytes.data(), size_t(key.bytes.size())}) ^ seed;
    }
};

}  // namespace kit
