// The conformance suite: each probe runs on a Pocket PC device and under
// Wine (the x86-64 Windows build), and the two transcripts are compared
// line by line (a longest common subsequence, so that one extra line costs
// one line). Differences that are Windows CE's own, or Wine's faults, are
// listed in differences.txt beside this file with the documentation that
// settles them: a listed line counts as listed, not as agreement, and any
// other difference fails the probe. The figures per probe and in total are
// printed at the end.
#include <fnmatch.h>
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include "harness.h"
#include "wine_session.h"

using namespace devtest;
using winetest::WineDesktop;

namespace conformance_suite {

namespace {

namespace fs = std::filesystem;

// The probes, as tests/conformance/CMakeLists.txt lists them.
std::vector<std::string> probes() {
    std::vector<std::string> out;
    std::string all = CE_CONFORMANCE_PROBES;
    for (size_t start = 0; start <= all.size();) {
        size_t comma = all.find(',', start);
        if (comma == std::string::npos) comma = all.size();
        if (comma > start) out.push_back(all.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

WineDesktop* gWine = nullptr;
WineDesktop& wine() { return *gWine; }

struct Figures {
    size_t agree = 0, listed = 0, differ = 0;
};
std::map<std::string, Figures> gFigures;

class ConformanceEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        gWine = new WineDesktop();
        gWine->reset("x86_64");
    }
    void TearDown() override {
        delete gWine;
        gWine = nullptr;
        Figures total;
        std::printf("\nconformance: probe, lines agreeing, listed differences, other differences\n");
        for (auto& [probe, f] : gFigures) {
            std::printf("  %-12s %4zu %4zu %4zu\n", probe.c_str(), f.agree, f.listed, f.differ);
            total.agree += f.agree;
            total.listed += f.listed;
            total.differ += f.differ;
        }
        size_t agreeing = 0;
        for (auto& [probe, f] : gFigures) agreeing += f.listed == 0 && f.differ == 0;
        std::printf("  %zu of %zu probes agree on every line; %zu lines agree, %zu listed, %zu differ\n", agreeing,
                    gFigures.size(), total.agree, total.listed, total.differ);
    }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ConformanceEnvironment);

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Keeps a transcript in the artifacts folder, to be read beside the other.
void keepTranscript(const std::string& from, const std::string& name) {
    std::error_code ec;
    fs::create_directories(CE_ARTIFACTS_DIR "/conformance", ec);
    fs::copy_file(from, CE_ARTIFACTS_DIR "/conformance/" + name, fs::copy_options::overwrite_existing, ec);
}

// One listed difference: lines that only one side writes, in the probes a
// pattern names ("*" for all); the line is a pattern too (fnmatch's * and ?).
struct Listed {
    std::string probes;
    std::string side;  // "device" or "wine"
    std::string line;
    std::string reason;
};

std::vector<Listed> listedDifferences() {
    std::vector<Listed> out;
    for (const std::string& row : readLines(CE_SOURCE_DIR "/tests/conformance/differences.txt")) {
        if (row.empty() || row[0] == '#') continue;
        std::vector<std::string> cells;
        std::stringstream ss(row);
        std::string cell;
        while (std::getline(ss, cell, '\t'))
            if (!cell.empty()) cells.push_back(cell);
        if (cells.size() >= 4) out.push_back(Listed{cells[0], cells[1], cells[2], cells[3]});
    }
    return out;
}

// The lines of a and of b that a longest common subsequence leaves out.
void diff(const std::vector<std::string>& a, const std::vector<std::string>& b, std::vector<size_t>& onlyA,
          std::vector<size_t>& onlyB, size_t& common) {
    size_t n = a.size(), m = b.size();
    std::vector<std::vector<uint32_t>> l(n + 1, std::vector<uint32_t>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;) l[i][j] = a[i] == b[j] ? l[i + 1][j + 1] + 1 : std::max(l[i + 1][j], l[i][j + 1]);
    size_t i = 0, j = 0;
    common = l[0][0];
    while (i < n && j < m) {
        if (a[i] == b[j])
            ++i, ++j;
        else if (l[i + 1][j] >= l[i][j + 1])
            onlyA.push_back(i++);
        else
            onlyB.push_back(j++);
    }
    while (i < n) onlyA.push_back(i++);
    while (j < m) onlyB.push_back(j++);
}

std::vector<std::string> onDevice(const std::string& probe) {
    TestDevice d;
    fs::create_directories(d.root() + "/Conformance");
    fs::copy_file(CE_BUILD_DIR "/testimage/Conformance/" + probe + ".exe", d.root() + "/Conformance/" + probe + ".exe",
                  fs::copy_options::overwrite_existing);
    uint32_t pid = d.launch("\\Conformance\\" + probe + ".exe");
    EXPECT_EQ(d.waitExit(pid, 30), 0) << probe << " on the device";
    keepTranscript(d.root() + "/" + probe + ".txt", probe + ".device.txt");
    return readLines(d.root() + "/" + probe + ".txt");
}

std::vector<std::string> underWine(const std::string& probe) {
    std::string transcript = wine().root() + "/" + probe + ".txt";
    fs::remove(transcript);
    wine().reset("x86_64");
    pid_t pid = wine().start("\\Conformance\\" + probe + ".exe");
    int status = -1;
    EXPECT_TRUE(wine().waitExit(pid, 60, &status)) << probe << " under Wine";
    EXPECT_EQ(status, 0) << probe << " under Wine";
    keepTranscript(transcript, probe + ".wine.txt");
    std::vector<std::string> lines = readLines(transcript);
    fs::remove(transcript);
    return lines;
}

}  // namespace

class Conformance : public ::testing::TestWithParam<std::string> {};

TEST_P(Conformance, DeviceAgreesWithWin32) {
    const std::string probe = GetParam();
    std::vector<std::string> device = onDevice(probe);
    std::vector<std::string> win32 = underWine(probe);
    ASSERT_FALSE(device.empty()) << "no transcript on the device";
    ASSERT_FALSE(win32.empty()) << "no transcript under Wine";
    EXPECT_EQ(device.back(), "end");
    EXPECT_EQ(win32.back(), "end");

    std::vector<size_t> onlyDevice, onlyWine;
    size_t common = 0;
    diff(device, win32, onlyDevice, onlyWine, common);
    auto listed = listedDifferences();
    auto isListed = [&](const std::string& side, const std::string& line) -> const Listed* {
        for (const Listed& l : listed)
            if (l.side == side && fnmatch(l.probes.c_str(), probe.c_str(), 0) == 0 &&
                fnmatch(l.line.c_str(), line.c_str(), 0) == 0)
                return &l;
        return nullptr;
    };
    Figures& f = gFigures[probe];
    f.agree = common;
    std::ostringstream unlisted;
    for (size_t i : onlyDevice) {
        if (const Listed* l = isListed("device", device[i])) {
            ++f.listed;
            std::printf("  listed  device: %s  (%s)\n", device[i].c_str(), l->reason.c_str());
        } else {
            ++f.differ;
            unlisted << "  device only: " << device[i] << "\n";
        }
    }
    for (size_t i : onlyWine) {
        if (const Listed* l = isListed("wine", win32[i])) {
            ++f.listed;
            std::printf("  listed  wine:   %s  (%s)\n", win32[i].c_str(), l->reason.c_str());
        } else {
            ++f.differ;
            unlisted << "  Win32 only:  " << win32[i] << "\n";
        }
    }
    EXPECT_EQ(f.differ, 0u) << probe << ": " << common << " lines agree; unlisted differences:\n" << unlisted.str();
}

INSTANTIATE_TEST_SUITE_P(Probe, Conformance,
                         ::testing::ValuesIn(probes()),
                         [](const auto& info) { return info.param; });

}  // namespace conformance_suite
