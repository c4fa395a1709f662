// A look at the bytes a read stream holds in its buffer, to scan them and
// consume as many as a reader takes in one step instead of a call per
// byte. The stream never moves past what was consumed: ftell and other
// readers of the same FILE see exactly the bytes taken. The stream stays
// locked while the view lives.
#pragma once
#include <cstddef>
#include <cstdio>

class StreamView {
public:
    explicit StreamView(FILE* file) : file_(file) { flockfile(file_); }
    ~StreamView() { funlockfile(file_); }
    StreamView(const StreamView&) = delete;
    StreamView& operator=(const StreamView&) = delete;

    // The next bytes of the stream, at least one, without consuming them
    // (`count` of them); NULL with 0 at the end of the file or on an error.
    // Valid until the next call.
    const char* Next(size_t* count) {
        buffered_ = true;
        if (const char* bytes = Buffered(count)) return bytes;
        // Nothing buffered: one byte read (the buffer refilled) and stepped
        // back over.
        const int c = getc_unlocked(file_);
        if (c == EOF) {
            *count = 0;
            return nullptr;
        }
        std::ungetc(c, file_);
        if (const char* bytes = Buffered(count)) return bytes;
        buffered_ = false;
        one_ = static_cast<char>(c);
        *count = 1;
        return &one_;
    }
    // Consumes `count` bytes of those the last Next gave.
    void Consume(size_t count) {
#ifdef __GLIBC__
        if (buffered_) {
            file_->_IO_read_ptr += count;
            return;
        }
#endif
        while (count--) getc_unlocked(file_);
    }

private:
    FILE* file_;
    char one_ = 0;
    bool buffered_ = false;  // the last Next gave the buffer's bytes

    // The unread bytes of the stream's buffer where the C library lets them
    // be seen (its read area, none while written bytes wait); NULL otherwise.
    const char* Buffered(size_t* count) {
#ifdef __GLIBC__
        if (file_->_IO_write_ptr <= file_->_IO_write_base && file_->_IO_read_ptr < file_->_IO_read_end) {
            *count = static_cast<size_t>(file_->_IO_read_end - file_->_IO_read_ptr);
            return file_->_IO_read_ptr;
        }
#endif
        *count = 0;
        return nullptr;
    }
};
