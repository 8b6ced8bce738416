#include "core/Parameters.h"
#include <gtest/gtest.h>
TEST (Parameters, Placeholder) { EXPECT_EQ (vd::pid::barId (3, "rate"), "bar4_rate"); }
