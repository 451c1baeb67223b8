#pragma once

// The local date and time of one moment, to the second.
struct LocalTime {
    int year = 0;
    int month = 0; // 1 to 12
    int day = 0; // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

LocalTime localTimeNow();
