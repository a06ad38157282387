// Linked into every test program: a test fails when a demo peer, in this process or in a server
// program it started, refused a malformed request while the test ran. The peer writes each such
// request into the file named by KELM_PEER_MALFORMED_LOG (one file per test program, inherited by
// the programs it starts); what the file gained during a test is that test's failure.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

std::string ReportPath() {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/kelm-peer-malformed-" + std::to_string(::getpid()) + ".log";
}

std::streamoff FileSize(const std::string& Path) {
    std::ifstream f(Path, std::ios::binary | std::ios::ate);
    return f ? std::streamoff(f.tellg()) : 0;
}

class TPeerMalformedCheck : public ::testing::EmptyTestEventListener {
public:
    explicit TPeerMalformedCheck(std::string Path) : FPath(std::move(Path)) {}

    void OnTestStart(const ::testing::TestInfo&) override { FStart = FileSize(FPath); }

    // Runs before the result is printed, while the test still takes failures; its fixture (and
    // the peer or server program it owned) is gone by then.
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::ifstream f(FPath, std::ios::binary);
        if (!f)
            return;
        f.seekg(FStart);
        std::stringstream text;
        text << f.rdbuf();
        if (!text.str().empty())
            ADD_FAILURE() << "The demo peer refused malformed requests during this test:\n" << text.str();
        FStart = FileSize(FPath);
    }

private:
    std::string FPath;
    std::streamoff FStart = 0;
};

struct TInstall {
    std::string Path = ReportPath();
    TInstall() {
        std::remove(Path.c_str());
        ::setenv("KELM_PEER_MALFORMED_LOG", Path.c_str(), 1);
        ::testing::UnitTest::GetInstance()->listeners().Append(new TPeerMalformedCheck(Path));
    }
    ~TInstall() { std::remove(Path.c_str()); }
};

const TInstall Install;

} // namespace
