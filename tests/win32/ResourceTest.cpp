#include <gtest/gtest.h>

TEST(ResourceTest, Placeholder) {}
