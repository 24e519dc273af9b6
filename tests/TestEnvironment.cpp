// Gives every test binary a home, registry folder and shared-memory prefix of its own, before
// anything else in the process runs.
#include <cstdlib>

__attribute__((constructor(101))) static void ionwrightTestEnvironment() {
    setenv("IONWRIGHT_HOME", IW_TEST_HOME, 1);
    setenv("IONWRIGHT_REGISTRY_DIR", IW_TEST_HOME "/registry", 1);
    setenv("IONWRIGHT_SHM_PREFIX", IW_TEST_SHM_PREFIX, 1);
    setenv("IONWRIGHT_SOURCE_DIR", IW_TEST_SOURCE_DIR, 1);
    setenv("IONWRIGHT_CLI", IW_TEST_CLI, 1);
}
