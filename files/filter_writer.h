// Writes the filter texts of the file dialogs: whole (description, pattern)
// pairs of NUL-terminated strings, always keeping room for the empty string
// that ends the text.
#pragma once
#include <cstddef>
#include <cstring>
#include <string>

class FilterWriter {
public:
    FilterWriter(char* buffer, size_t size) : buffer_(buffer), size_(size) {}
    bool Fits(const std::string& first, const std::string& second) const {
        return pos_ + first.size() + 1 + second.size() + 1 + 1 <= size_;
    }
    bool AddPair(const std::string& first, const std::string& second) {
        if (!Fits(first, second)) return false;
        Put(first);
        Put(second);
        return true;
    }
    // The empty string that ends the text.
    void End() {
        if (pos_ < size_) buffer_[pos_] = '\0';
    }

private:
    void Put(const std::string& s) {
        std::memcpy(buffer_ + pos_, s.c_str(), s.size() + 1);
        pos_ += s.size() + 1;
    }
    char* buffer_;
    size_t size_;
    size_t pos_ = 0;
};
