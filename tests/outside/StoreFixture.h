#pragma once
// Gives each test a shared-memory prefix of its own (tests of one binary may run at once) and
// runs code in a child process.
#include <ionwright/outside/AcquisitionInterfaceShare.h>
#include <ionwright/outside/StatusShare.h>

#include <gtest/gtest.h>

#include <cstdlib>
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
        setenv("IONWRIGHT_SHM_PREFIX", prefix_.c_str(), 1);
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
};
