// The local persistent key-value store: opened by name, numbers read and written by key, flushed to storage.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

namespace pictolock {

class KeyValueHandle {
public:
    virtual ~KeyValueHandle() = default;
    // The number stored under `key`; nothing when the key is absent, holds no number or cannot be read.
    virtual std::optional<double> readNumber(std::string_view key) = 0;
    virtual void writeNumber(std::string_view key, double value) = 0;
    // Brings what was written to the device's storage before it returns. Failures are the store's business.
    virtual void flush() = 0;
};

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    // Opens the store of that name, making an empty one when there is none.
    virtual std::unique_ptr<KeyValueHandle> open(std::string_view storeName) = 0;
};

}  // namespace pictolock
