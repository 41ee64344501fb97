// A date number counts days of the proleptic Gregorian calendar, with the time of day as a
// fraction. Day 1 is 1 January of year 0.
#pragma once

/// Months below 1 count as January; later months, days and times beyond their ranges carry over.
/// A NaN gives NaN. Raises `HostMessage::OutOfRange` for a year or month beyond 32 bits.
double dateNumberFromParts(double year, double month, double day, double hour, double minute,
                           double second);
