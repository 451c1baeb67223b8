#pragma once

#include <algorithm>
#include <chrono>

// The longest wait there is: a day. A longer time-out counts as a day, so that the
// milliseconds of any wait fit the platform's int.
constexpr int kLongestWaitSeconds = 24 * 60 * 60;

// A moment on the monotonic clock by which a wait must end.
class Deadline
{
public:
    // seconds is taken between 0 and kLongestWaitSeconds.
    static Deadline afterSeconds(int seconds)
    {
        const std::chrono::seconds wait(std::clamp(seconds, 0, kLongestWaitSeconds));
        return Deadline(std::chrono::steady_clock::now() + wait);
    }

    // Milliseconds left, rounded up, 0 once passed.
    int remainingMilliseconds() const
    {
        const auto left = end_ - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return 0;
        return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    }

private:
    explicit Deadline(std::chrono::steady_clock::time_point end)
        : end_(end)
    {
    }
    std::chrono::steady_clock::time_point end_;
};
