// The line readers against the byte-at-a-time readers they replace, on
// random texts: CR, LF and CR LF line ends, blanks, NULs, lines longer than
// the buffer and than the stream's own buffer, no final line end, limits
// short of the file and beyond it, tiny or no stream buffers, and other
// readers of the same FILE stepping in between calls as a host does.
#include <gtest/gtest.h>
#include <cstdio>
#include <random>
#include <string>
#include <vector>
#include "reference/lines_today.h"
#include "util/stream_view.h"
#include "util/text.h"

namespace {

// Lines up to `longest` bytes long.
std::string RandomText(std::mt19937& random, size_t longest) {
    static const char kBytes[] = {'a', 'b', ' ', '\t', '\0', '\r', '\n', 'x'};
    std::string text;
    const int pieces = static_cast<int>(random() % 40);
    for (int i = 0; i < pieces; ++i) {
        switch (random() % 6) {
        case 0: text += std::string(1 + random() % longest, 'L'); break;  // a long run
        case 1: text += "\r\n"; break;
        case 2: text += std::string(1 + random() % 4, ' '); break;
        default:
            for (int n = static_cast<int>(random() % 12); n > 0; --n) text += kBytes[random() % sizeof kBytes];
        }
    }
    return text;
}

// One stream over the text, with the buffering a test run picked.
struct Stream {
    FILE* f;
    std::vector<char> storage;
    Stream(const std::string& text, int buffering) : f(std::tmpfile()) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::rewind(f);
        if (buffering == 1) {
            std::setvbuf(f, nullptr, _IONBF, 0);
        } else if (buffering > 1) {
            storage.resize(static_cast<size_t>(buffering));
            std::setvbuf(f, storage.data(), _IOFBF, storage.size());
        }
    }
    ~Stream() { std::fclose(f); }
};

// What another reader of the FILE does between two lines: the same step on
// both streams.
void StepIn(std::mt19937& random, FILE* a, FILE* b) {
    switch (random() % 8) {
    case 0: {
        const int c = static_cast<int>('A' + random() % 26);  // a byte the file may not hold there
        std::ungetc(c, a);
        std::ungetc(c, b);
        break;
    }
    case 1:
        for (int n = static_cast<int>(random() % 5); n > 0; --n) EXPECT_EQ(std::fgetc(a), std::fgetc(b));
        break;
    case 2: {
        const long at = std::ftell(a);
        std::fseek(a, at, SEEK_SET);
        std::fseek(b, at, SEEK_SET);
        break;
    }
    default: break;
    }
}

struct Case {
    std::string text;
    int32_t flags;
    size_t bufferSize;
    int buffering;
};

Case RandomSetup(std::mt19937& random) {
    static const int kBuffering[] = {0, 0, 0, 1, 2, 3, 7, 64};
    Case s;
    s.buffering = kBuffering[random() % 8];
    // Unbuffered and tiny buffers read a byte or a few per call of the system.
    s.text = RandomText(random, s.buffering && s.buffering < 64 ? 200 : 6000);
    s.flags = static_cast<int32_t>(random() % 4);
    s.bufferSize = random() % 3 ? kTextBufferSize : random() % 40;
    return s;
}

void ExpectSameState(FILE* now, FILE* before, const std::vector<char>& a, const std::vector<char>& b) {
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::ftell(now), std::ftell(before));
    EXPECT_EQ(std::feof(now) != 0, std::feof(before) != 0);
}

TEST(LineReadersDifferential, GetNextLineAsBefore) {
    std::mt19937 random(120);
    for (int run = 0; run < 1500; ++run) {
        const Case s = RandomSetup(random);
        const int32_t length = static_cast<int32_t>(s.text.size());
        int32_t limit = length;
        if (random() % 4 == 0) limit = length ? static_cast<int32_t>(random() % length) : 0;
        if (random() % 8 == 0) limit = length + 1 + static_cast<int32_t>(random() % 50);
        const bool interleave = random() % 3 == 0;
        SCOPED_TRACE("run " + std::to_string(run));
        Stream now(s.text, s.buffering), before(s.text, s.buffering);
        int32_t posNow = 0, posBefore = 0;
        for (int guard = 0; posBefore < limit && guard < 10000; ++guard) {
            std::vector<char> a(s.bufferSize + 8, '#'), b(s.bufferSize + 8, '#');
            EXPECT_EQ(GetNextLineSized(now.f, a.data(), s.bufferSize, &posNow, limit, s.flags),
                      lines_today::GetNextLineSized(before.f, b.data(), s.bufferSize, &posBefore, limit, s.flags));
            ASSERT_EQ(posNow, posBefore);
            ExpectSameState(now.f, before.f, a, b);
            if (interleave) StepIn(random, now.f, before.f);
        }
    }
}

TEST(LineReadersDifferential, GetNextLine2AsBefore) {
    std::mt19937 random(1120);
    for (int run = 0; run < 1500; ++run) {
        const Case s = RandomSetup(random);
        const bool interleave = random() % 3 == 0;
        SCOPED_TRACE("run " + std::to_string(run));
        Stream now(s.text, s.buffering), before(s.text, s.buffering);
        for (int guard = 0; guard < 10000; ++guard) {
            std::vector<char> a(s.bufferSize + 8, '#'), b(s.bufferSize + 8, '#');
            const int32_t got = GetNextLine2Sized(now.f, a.data(), s.bufferSize, s.flags);
            ASSERT_EQ(got, lines_today::GetNextLine2Sized(before.f, b.data(), s.bufferSize, s.flags));
            ExpectSameState(now.f, before.f, a, b);
            if (!got) break;
            if (interleave) StepIn(random, now.f, before.f);
        }
    }
}

// Many lines under one view into one buffer, as the module reader reads
// them: every byte of the buffer, the stale ones a longer line left after
// the terminator included, as the old reader leaves its own.
TEST(LineReadersDifferential, OneViewOneBufferAsBefore) {
    std::mt19937 random(2120);
    for (int run = 0; run < 1500; ++run) {
        Case s = RandomSetup(random);
        s.flags = kLineFlags;
        const int32_t limit = static_cast<int32_t>(s.text.size());
        SCOPED_TRACE("run " + std::to_string(run));
        Stream now(s.text, s.buffering), before(s.text, s.buffering);
        std::vector<char> a(s.bufferSize + 8, '#'), b(s.bufferSize + 8, '#');
        int32_t posNow = 0, posBefore = 0;
        StreamView view(now.f);
        for (int guard = 0; posBefore < limit && guard < 10000; ++guard) {
            GetNextLineFrom(view, a.data(), s.bufferSize, &posNow, limit, s.flags);
            lines_today::GetNextLineSized(before.f, b.data(), s.bufferSize, &posBefore, limit, s.flags);
            ASSERT_EQ(posNow, posBefore);
            ExpectSameState(now.f, before.f, a, b);
        }
    }
}

}  // namespace
