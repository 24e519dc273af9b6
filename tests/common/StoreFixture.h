#pragma once
// Gives each test a shared-memory prefix of its own (tests of one binary may run at once) and
// runs code in a child process.
#include "common/Scratch.h"

#include <ionwright/outside/shm/AcquisitionInterfaceShare.h>
#include <ionwright/outside/shm/StatusShare.h>
#include <ionwright/outside/shm/detail/SharedMemory.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const std::string base = [] {
            const char* b = std::getenv("IONWRIGHT_SHM_PREFIX");
            return std::string(b ? b : "iwtest");
        }();
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        prefix_ = base + "_" + name + "_" + std::to_string(getpid());
        env_.set("IONWRIGHT_SHM_PREFIX", prefix_);
        ionwright::shm::refreshPrefix();
    }
    void TearDown() override {
        ionwright::removeAcquisitionShare();
        ionwright::removeStatusShare();
    }
    // Runs `body` in a child process and returns its exit status (a failed EXPECT in the child
    // is reported through the status: return non-zero from the body).
    static int inChild(const std::function<int()>& body) {
        pid_t pid = fork();
        if (pid == 0)
            _exit(body());
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }
    std::string prefix_;
    iwtest::ScopedEnv env_;
};

// The repository root and the built command-line tool, also when the environment lacks them.
inline std::string sourceDir() {
    const char* s = std::getenv("IONWRIGHT_SOURCE_DIR");
    if (s && *s)
        return s;
    std::string here = __FILE__; // <root>/tests/outside/StoreFixture.h
    for (int i = 0; i < 3; ++i)
        here = here.substr(0, here.find_last_of('/'));
    return here;
}
