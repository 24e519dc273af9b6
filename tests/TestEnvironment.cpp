// Gives every test process a home, registry folder and shared-memory prefix of its own, before
// anything else in the process runs. ctest runs the tests of one binary as parallel processes,
// so the names carry the process id; child processes (fork, exec of the CLI or of the test
// binary itself) inherit the parent's names.
#include <cstdlib>
#include <string>
#include <unistd.h>

__attribute__((constructor(101))) static void ionwrightTestEnvironment() {
    if (std::getenv("IONWRIGHT_TEST_ENVIRONMENT")) return;
    const std::string pid = std::to_string(getpid());
    const std::string home = std::string(IW_TEST_HOME) + "/" + pid;
    setenv("IONWRIGHT_TEST_ENVIRONMENT", "1", 1);
    setenv("IONWRIGHT_HOME", home.c_str(), 1);
    setenv("IONWRIGHT_REGISTRY_DIR", (home + "/registry").c_str(), 1);
    setenv("IONWRIGHT_SHM_PREFIX", (std::string(IW_TEST_SHM_PREFIX) + "_" + pid).c_str(), 1);
    setenv("IONWRIGHT_SOURCE_DIR", IW_TEST_SOURCE_DIR, 1);
    setenv("IONWRIGHT_CLI", IW_TEST_CLI, 1);
    // Windows stay off the screen unless a test asks for a display of its own.
    setenv("IONWRIGHT_WINDOWS", "headless", 0);
}
