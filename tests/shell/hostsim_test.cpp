// hostsim end to end: a session's output, its exit status, and the refusals.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include "hostsim/sim_config.h"
#include "hostsim/sim_host.h"
#include "mode/shell.h"
#include "hostsim_run.h"

namespace {

// Runs the hostsim program with session files or -e commands and compares its output and exit
// status with fixed text. The allocation tests first count the allocations of a good run and then
// repeat it with one of them failing. The module show tests write a module file and work out the
// expected listing with printf, and the last test calls the number formatter directly. Files
// written here carry the process id in their names, so parallel runs do not collide.
std::string SessionFile(const std::string& text) {
    std::string path = ::testing::TempDir() + "session_" + std::to_string(getpid()) + ".session";
    // The temporary stream is destroyed at the end of the statement, so the file is complete
    // before the program opens it.
    std::ofstream(path) << text;
    return path;
}

}  // namespace

TEST(Hostsim, RunsASessionAndShutsDownWithNothingLeft) {
    std::string session = SessionFile(
        "# a comment\n"
        "\n"
        "lookup fglob\n"
        "lookup \"No Such Name\"\n"
        "history\n"
        "batch on\n"
        "answer yes\n"
        "shutdown\n");
    HostsimRun run = Hostsim(session);
    EXPECT_EQ(run.status, 0);
    // A name that is not found is an ordinary answer, so the status stays 0.
    EXPECT_EQ(run.out, "fglob: found\nNo Such Name: not found\nhost blocks left: 0\n");
    std::remove(session.c_str());
}

TEST(Hostsim, ExitStatusTellsWhatWentWrong) {
    const struct {
        std::string arguments;
        int status;
        std::string out;
    } cases[] = {
        {"-e \"lookup fglob\"", 0, "fglob: found\n"},
        {"-e frobnicate -e \"lookup fglob\"", 1, "fglob: found\n"},
        {"-e \"batch maybe\"", 1, ""},
        {"-e \"answer perhaps\"", 1, ""},
        {"-e shutdown -e \"lookup fglob\"", 1, "host blocks left: 0\n"},
        {"-e shutdown -e globals", 1, "host blocks left: 0\n"},
        {"-e shutdown -e \"answer yes\" -e \"batch off\"", 0, "host blocks left: 0\n"},
        {"--app /nonexistent-app -e \"lookup fglob\"", 2, ""},
    };
    // A refused command gives status 1 but does not stop the session: after frobnicate the lookup
    // still prints. Once the mode is shut down, lookup and globals are refused while answer and
    // batch are still accepted. Status 2 means the mode did not start, so no command ran.
    for (const auto& c : cases) {
        HostsimRun run = Hostsim(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_EQ(run.out, c.out) << c.arguments;
    }
    HostsimRun help = Hostsim("--help");
    EXPECT_EQ(help.status, 0);
    // The two spaces match the way the help lists its commands, so a word inside a sentence does
    // not pass for an entry.
    for (const char* word : {"lookup", "published", "globals", "history", "answer", "batch", "shutdown"})
        EXPECT_NE(help.out.find(std::string("  ") + word), std::string::npos) << word;
}

namespace {

// Both output streams of a run, and the allocations it counted.
HostsimRun HostsimAll(const std::string& arguments) { return Hostsim(arguments + " 2>&1"); }

uint64_t AllocationsOf(const std::string& arguments) {
    HostsimRun run = Hostsim("--count-alloc " + arguments);
    // The last match is taken because the count ends the output. The label is 13 characters long,
    // and stoull stops at the newline after the digits. A missing count gives 0, which the
    // caller's lower bound on start-up rejects.
    size_t at = run.out.rfind("allocations: ");
    return at == std::string::npos ? 0 : std::stoull(run.out.substr(at + 13));
}

}  // namespace

TEST(Hostsim, CountsAndFailsHostAllocations) {
    HostsimRun run = Hostsim("--count-alloc -e 'lookup fglob' -e shutdown");
    EXPECT_EQ(run.status, 0);
    // Searching backwards from position 0 tests for a prefix, so the number itself is left open.
    ASSERT_EQ(run.out.rfind("fglob: found\nhost blocks left: 0\nallocations: ", 0), 0u) << run.out;
    // The first allocation is the mode's global block: it does not start.
    run = Hostsim("--fail-alloc 1 --count-alloc -e shutdown");
    EXPECT_EQ(run.status, 2);
    // The failed allocation is counted too, and nothing is allocated after it, so the count stays
    // at 1.
    EXPECT_EQ(run.out,
              "box [Error] There isn't enough memory available | to perform this operation!\n"
              "host blocks left: 0\nallocations: 1\n");
    // The value must be a whole number above zero with nothing after it; "2x" is refused rather
    // than read as 2.
    for (const char* bad : {"0", "-3", "x", "2x"}) EXPECT_EQ(Hostsim(std::string("--fail-alloc ") + bad).status, 1) << bad;
}

// Every allocation after start-up of a session that builds a grid and
// computes expressions failed in turn: the stand-in host neither crashes nor
// keeps what a failed step made.
TEST(Hostsim, CommandsSurviveEachFailedAllocation) {
    const std::string commands = "-e 'grid Floor 2 2' -e 'var y = 2 * 3' -e 'eval [Floor:xpos] + 1' -e shutdown";
    uint64_t startUp = AllocationsOf("-e shutdown");
    uint64_t total = AllocationsOf(commands);
    // This also keeps startUp - 10 below from wrapping round, as the counts are unsigned.
    ASSERT_GT(startUp, 100u);
    // Without a clear margin over start-up the loop would hardly reach the allocations made by the
    // commands.
    ASSERT_GT(total, startUp + 20);
    // Beginning ten before the start-up count takes in a few failures around the end of start-up
    // as well.
    for (uint64_t n = startUp - 10; n <= total; ++n) {
        HostsimRun run = HostsimAll("--fail-alloc " + std::to_string(n) + " " + commands);
        EXPECT_GE(run.status, 0) << n;
        EXPECT_LE(run.status, 2) << n;
        // The undefined behaviour sanitizer reports with these words on the error stream, which is
        // why HostsimAll joins both streams.
        EXPECT_EQ(run.out.find("runtime error"), std::string::npos) << n << run.out;
        EXPECT_NE(run.out.find("host blocks left: 0\n"), std::string::npos) << n << run.out;
    }
}

// module show prints every entry of a file, or that it has no record of
// one it cannot read; later lines follow.
TEST(Hostsim, ModuleShowPrintsEveryValue) {
    std::string module = ::testing::TempDir() + "module_" + std::to_string(getpid()) + ".txt";
    std::ofstream(module) << "BeginModuleData m\nFormatType 0\nFormatEntries 15 L\nt 0 1.5\nv3 3 1 -2.5 1e20\n"
                             "v4 4 0.1 0.2 0.3 0.4\nc 5 300\ns 6 two words\nrgb 7 255 128 0\nrgba 8 1 2 3 4\n"
                             "i 9 -7\no 11 NoSuch\nf 28 0.333333333\nvf3 29 1e-5 2 3\nvi3 31 1 2 3\n"
                             "vi4 32 010 0x10 3 4\nbig 33 5000000000\nodd 40 x\nEndModuleData\n";
    HostsimRun run = Hostsim("-e 'module show " + module + "' -e 'module show " + module + ".none' -e 'get dFPS'");
    EXPECT_EQ(run.status, 0);
    // Several values change on the way: c keeps one byte, so 300 becomes 300 - 256 = 44; in vi4,
    // 010 is read as octal 8 and 0x10 as hexadecimal 16; reals are cut to six digits. The unknown
    // type 40 comes out as "(none) 9 0". The file that does not exist gives a line of its own, and
    // the status stays 0.
    EXPECT_EQ(run.out, "module " + module + ": 1\nlist L 15\n  t 0 1.5\n  v3 3 1 -2.5 1e+20\n  v4 4 0.1 0.2 0.3 0.4\n"
                       "  c 5 44\n  s 6 two words\n  rgb 7 255 128 0\n  rgba 8 1 2 3 4\n  i 9 -7\n  o 11 (none)\n"
                       "  f 28 0.333333\n  vf3 29 1e-05 2 3\n  vi3 31 1 2 3\n  vi4 32 8 16 3 4\n  big 33 5000000000\n"
                       "  (none) 9 0\ncustom 0 bytes\nmodule " + module + ".none: 0 (no record)\ndFPS = 30\n");
    std::remove(module.c_str());
}

// module show of a file whose text takes many writes: every line as printf
// sets it out, across the places where the output is handed on, from the
// program and from the host in this process alike.
TEST(Hostsim, ModuleShowOfManyEntriesIsWholeAndInOrder) {
    std::string module = ::testing::TempDir() + "module_many_" + std::to_string(getpid()) + ".txt";
    constexpr int kEntries = 30000;
    // The fixed seed gives the same sequence of draws in each run, so a failure can be repeated.
    std::mt19937 random(2024);
    std::string file = "BeginModuleData m\nFormatType 0\nFormatEntries " + std::to_string(kEntries) + " Many\n";
    std::string expected = "module " + module + ": 1\nlist Many " + std::to_string(kEntries) + "\n";
    char b[256];
    // A 32-bit draw is centred on zero and scaled by a power of two from -40 to 19, which gives
    // both signs and sizes that %g sets out with and without an exponent.
    auto real = [&random] { return std::ldexp(static_cast<double>(random()) - 2147483648.0, static_cast<int>(random() % 60) - 40); };
    for (int i = 0; i < kEntries; ++i) {
        // The index makes each name unique and shows a lost or swapped entry, while the tail of 0
        // to 39 letters varies where a line falls across two writes.
        const std::string name = "e" + std::to_string(i) + std::string(random() % 40, 'n');
        std::string in, out;
        switch (i % 6) {
        case 0: {
            const double v = real();
            // Seventeen digits bring a double back exactly, so the program formats the same value
            // that the %g below does.
            std::snprintf(b, sizeof b, "2 %.17g", v);
            in = b;
            std::snprintf(b, sizeof b, "2 %g", v);
            out = b;
            break;
        }
        case 1: {
            const double x = real(), y = real(), z = real();
            std::snprintf(b, sizeof b, "3 %.17g %.17g %.17g", x, y, z);
            in = b;
            std::snprintf(b, sizeof b, "3 %g %g %g", x, y, z);
            out = b;
            break;
        }
        case 2: {
            // Up to 600 characters, more than b can hold, so this text is built without snprintf.
            std::string text(1 + random() % 600, 't');
            for (size_t at = 5; at < text.size(); at += 7 + random() % 30) text[at] = ' ';
            // A space at the end would make the result depend on whether the reader trims the
            // line. Spaces begin at index 5 and lie at least 7 apart, so none leads the text and
            // no two touch.
            if (text.back() == ' ') text.back() = 'x';
            in = out = "6 " + text;
            break;
        }
        case 3: {
            const float f = static_cast<float>(real());
            // Nine digits are enough to bring a float back exactly.
            std::snprintf(b, sizeof b, "28 %.9g", static_cast<double>(f));
            in = b;
            std::snprintf(b, sizeof b, "28 %g", static_cast<double>(f));
            out = b;
            break;
        }
        case 4: in = out = "9 " + std::to_string(static_cast<int32_t>(random())); break;
        // Parts from 0 to 255 fit a byte, so they come back unchanged.
        default:
            in = out = "7 " + std::to_string(random() % 256) + " " + std::to_string(random() % 256) + " " +
                       std::to_string(random() % 256);
        }
        file += "\t\t" + name + " " + in + "\n";
        expected += "  " + name + " " + out + "\n";
    }
    file += "EndModuleData\n";
    expected += "custom 0 bytes\n";
    std::ofstream(module) << file;

    HostsimRun run = Hostsim("-e 'module show " + module + "' -e 'get dFPS'");
    EXPECT_EQ(run.status, 0);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both texts of 30000 lines; the
    // first 2000 characters are shown instead.
    EXPECT_TRUE(run.out == expected + "dFPS = 30\n") << run.out.substr(0, 2000);

    sim::Host& host = sim::Host::Get();
    host.Reset();
    ASSERT_TRUE(host.StartMode(InitMode));
    // The same listing is made again in this process by calling the command's function directly,
    // with the split words and the whole line.
    EXPECT_EQ(sim::Commands().at("module").fn(host, {"show", module}, "show " + module), 0);
    std::string lines;
    // The host keeps its output as lines without their newlines, so these are put back before the
    // comparison.
    for (const std::string& line : host.output) lines += line + "\n";
    EXPECT_TRUE(lines == expected) << lines.substr(0, 2000);
    host.ShutdownMode();
    host.Close();
    EXPECT_EQ(host.LiveBlocks(), 0u);
    std::remove(module.c_str());
}

// module show prints numbers exactly as "%g" does: the awkward ones, random
// bit patterns taken as doubles and as floats, numbers of few digits at
// every scale %g sets out differently, and numbers of any digits at every
// scale beside the powers of ten and the halfway points where rounding to
// six digits turns.
TEST(Hostsim, ModuleShowNumbersAreThoseOfPrintf) {
    auto printed = [](double v) {
        char b[64];
        std::snprintf(b, sizeof b, "%g", v);
        return std::string(b);
    };
    auto shown = [](double v) {
        std::string text;
        sim::config::AppendNumber(text, v);
        return text;
    };
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // %g leaves fixed notation below 1e-4 and from 1e6 on, judged after rounding to six digits. So
    // 999999 stays as it is, while 999999.5 rounds up and prints as 1e+06.
    const double awkward[] = {1e-5, 1e21, -0.0, 0.0, kInf, -kInf, std::nan(""), -std::nan(""),
                              static_cast<float>(0.1), static_cast<float>(1e-5), 0.1, 1e-4, 123456.5, 999999.5,
                              999999, 100000.5, 0.0001, 0.00012345, 1234.5, 1e5, 1e-300, -1.5,
                              1e6, 100000, 9.9999949e-5, std::numeric_limits<double>::denorm_min(),
                              std::numeric_limits<double>::max(), std::numeric_limits<float>::max(), -2.5e-310};
    for (double v : awkward) EXPECT_EQ(shown(v), printed(v)) << printed(v);
    std::mt19937_64 random(1202);
    for (int i = 0; i < 200000; ++i) {
        const uint64_t bits = random();
        double d;
        float f;
        uint32_t low = static_cast<uint32_t>(bits);
        // Copying the bytes takes the pattern as it is, so infinities, NaNs and denormals can turn
        // up too. The float is made from the low 32 bits of the same draw.
        std::memcpy(&d, &bits, sizeof d);
        std::memcpy(&f, &low, sizeof f);
        ASSERT_EQ(shown(d), printed(d));
        ASSERT_EQ(shown(f), printed(f));
        // A whole number from -10000000 to 10000000 times a power of ten from -14 to 9, so there
        // are at most eight digits to set out.
        const double few = static_cast<double>(static_cast<int64_t>(random() % 20000001) - 10000000) *
                           std::pow(10.0, static_cast<double>(random() % 24) - 14);
        ASSERT_EQ(shown(few), printed(few));
        ASSERT_EQ(shown(static_cast<float>(few)), printed(static_cast<float>(few)));
    }
    for (int k = -22; k <= 32; ++k) {
        const double power = std::pow(10.0, k);
        // 9.999995 lies where six digits round up to the next power: for k = 5 it is 999999.5,
        // which turns into 1e+06. 1.000005 lies between 1.00000 and 1.00001. The nearest double on
        // either side of each value is tried as well, since rounding turns there.
        for (double v : {power, 9.999995 * power, 1.000005 * power, 0.5 * power})
            for (double w : {v, std::nextafter(v, 0.0), std::nextafter(v, kInf)}) {
                EXPECT_EQ(shown(w), printed(w)) << printed(w);
                EXPECT_EQ(shown(-w), printed(-w)) << printed(w);
            }
    }
    for (int i = 0; i < 100000; ++i) {
        const double scale = std::pow(10.0, static_cast<double>(random() % 50) - 22);
        // Dropping 11 of the 64 bits leaves 53, as many as a double holds exactly, so the fraction
        // lies in [0, 1) and the product below 10 * scale.
        const double anywhere = std::ldexp(static_cast<double>(random() >> 11), -53) * 10 * scale;
        // Six digits and a half, from 100000.5 to 999999.5, brought to between 1 and 10 and then
        // scaled. The multiplications round, so the result may miss the exact halfway point by a
        // little; its neighbours are tested for that reason.
        const double halfway = (static_cast<double>(100000 + random() % 900000) + 0.5) * scale * 1e-5;
        for (double v : {anywhere, halfway, std::nextafter(halfway, 0.0), std::nextafter(halfway, kInf)}) {
            ASSERT_EQ(shown(v), printed(v));
            ASSERT_EQ(shown(-v), printed(-v));
            // Scales run from 1e-22 to 1e27, so the values stay within the range of a float.
            ASSERT_EQ(shown(static_cast<float>(v)), printed(static_cast<float>(v)));
        }
    }
}
