// The human-like pilot's tap errors: how far off the moment it meant a person's taps land.
#include <gtest/gtest.h>

#include <cmath>

#include "pilot/TapErrors.h"

TEST(TapErrors, TapsLandANormal40MillisecondsOffAndTheSameSeedGivesTheSameErrors) {
    pilot::TapErrors errors(48213907), again(48213907), other(48213908);
    const int n = 20000;
    double sum = 0, squares = 0;
    int beyondTwo = 0, same = 0, differ = 0;
    for (int i = 0; i < n; ++i) {
        float e = errors.Next();
        sum += e;
        squares += double(e) * e;
        beyondTwo += std::fabs(e) > 0.08f;
        same += again.Next() == e;
        differ += other.Next() != e;
    }
    double mean = sum / n, spread = std::sqrt(squares / n - mean * mean);
    EXPECT_NEAR(mean, 0, 0.0015);
    EXPECT_NEAR(spread, 0.040, 0.0012);  // a tenth of the way to 44 ms
    // A normal spread: about one tap in twenty-two lands more than two standard errors off.
    EXPECT_NEAR(double(beyondTwo) / n, 0.0455, 0.006);
    EXPECT_EQ(same, n);
    EXPECT_GT(differ, n - 10);
}
