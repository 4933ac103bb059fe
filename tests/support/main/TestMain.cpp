// The main of every test program: gtest's, plus a check after each test that
// the manager registry holds only managers a live TestManagers put there.
#include "TestManagers.h"

#include <gtest/gtest.h>

namespace {

// A test that filled a registry entry by hand and left it filled fails here,
// naming the entry, and the entry is emptied so that the next test does not
// reach a manager that may be gone.
class RegistryCheck : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        const std::string leftovers = TestManagers::ClearLeftovers();
        if (!leftovers.empty())
            ADD_FAILURE() << "The test left these registry entries filled by hand (use TestManagers):\n"
                          << leftovers;
    }
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new RegistryCheck);
    return RUN_ALL_TESTS();
}
