// datenumka and datevecka.
#include "runtime/dates.h"

#include <array>
#include <cstdint>
#include <tuple>
#include <vector>

#include "frame/handler.h"

namespace {

/// Year, month, day, hour, minute, second.
using DateParts = std::array<double, 6>;
constexpr std::size_t dayParts = 3;
constexpr std::size_t allParts = 6;
constexpr double secondsPerDay = 86400;

/// The days before each month, and then those of the whole year.
using MonthStarts = std::array<double, 13>;

// Entry m - 1 holds the days before month m, and entry 12 the length of the year. The year 1900
// divides by 100 but not by 400 and gets the common table; 2000 gets the leap one. The tables are
// static, so the reference stays valid after the return.
const MonthStarts& monthStartTable(double year) {
    static constexpr MonthStarts leap{0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
    static constexpr MonthStarts common{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
    const auto y = checkedInteger<std::int32_t>(year);
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0 ? leap : common;
}

// Day number of the last day before `year`, so that adding a day of the year, counted from 1,
// gives a date number. The ceilings count the leap years before `year`, with year 0 as one of
// them: year 1 gives 365 + 1 - 1 + 1 = 366, the full length of year 0.
double daysBeforeYear(double year) {
    return 365 * year + std::ceil(year / 4) - std::ceil(year / 100) + std::ceil(year / 400);
}

enum class Rounding { None, Seconds, Milliseconds };

// The class of the option picks the unit: a double 1 rounds to seconds and a logical true to
// milliseconds. Any other value, an empty array or another class means no rounding and raises no
// error.
Rounding roundingOption(const kaArray* option) {
    const bool isChoice = (kaIsDouble(option) || kaIsLogical(option)) && !kaIsEmpty(option);
    if (!isChoice || kaGetScalar(option) != 1) return Rounding::None;
    return kaIsDouble(option) ? Rounding::Seconds : Rounding::Milliseconds;
}

/// Divides `value` by `unit`, rounding down, and returns what is left over.
double takeRemainder(double& value, double unit) {
    // Rounding down keeps the remainder from going negative for dates before day 0: -6 hours by 24
    // leaves 18 and a quotient of -1.
    const double quotient = std::floor(value / unit);
    return std::exchange(value, quotient) - unit * quotient;
}

// Inverse of dateNumberFromParts for a single number. The time is split off first, because
// rounding it can push the date to the next day, and only then is the day count turned into year,
// month and day.
DateParts partsFromDateNumber(double number, bool withTime, Rounding rounding) {
    // Far enough out for any useful date, yet the year stays near 353 million at most, which fits
    // the 32 bits that monthStartTable asks for. Infinities fail this test too; NaN compares false
    // with everything and so is handled before it.
    constexpr double limit = 30 * 0x1p32;
    if (std::isnan(number)) return {number, number, number, number, number, number};
    if (std::abs(number) > limit) {
        kaErrMsgIdAndTxt("KORVEX:datevecka:InvalidInput", "Date number out of range.");
    }

    DateParts parts{};
    auto& [year, month, day, hour, minute, second] = parts;
    double days = std::floor(number);
    // Without the time, the fraction is dropped and rounding has no effect on the day.
    if (withTime && days != number) {
        // The whole number is scaled, not just its fraction, so a carry from rounding runs through
        // to the day. With rounding to seconds, 1.999999 becomes 172799.9136, then 172800, and
        // comes out as day 2 at 0:00:00.
        double time = number * secondsPerDay;
        if (rounding == Rounding::Seconds) time = std::floor(time + 0.5);
        if (rounding == Rounding::Milliseconds) time = std::floor(time * 1000 + 0.5) / 1000;
        // The order matters: each call leaves the next larger unit in `time`, from seconds to
        // minutes, hours and at last days.
        second = takeRemainder(time, 60);
        minute = takeRemainder(time, 60);
        hour = takeRemainder(time, 24);
        days = time;
    }
    // Day 0 has no calendar date here: year, month and day stay 0 beside the time, so 0.5 gives 0,
    // 0, 0, 12, 0, 0.
    if (days == 0) return parts;

    // Both guesses are right or off by one.
    year = std::floor(days / 365.2425);
    // Day 366 first guesses year 1, but 366 days lie before that year, so it belongs to year 0 as
    // its day 366. Hence the test is "less or equal": the day of the year starts at 1.
    if (days <= daysBeforeYear(year)) --year;
    const double dayOfYear = days - daysBeforeYear(year);
    const MonthStarts& starts = monthStartTable(year);
    // Dividing by 29 gives an index from 0 to 12, within the table. Day 60 of a leap year gives 2;
    // 60 is not above starts[2], so it stays February, day 60 - 31 = 29. Day 61 is above it and
    // becomes 1 March. A day below 29 gives 0 and is always raised to 1, so the index `monthNumber
    // - 1` below cannot wrap.
    auto monthNumber = static_cast<std::size_t>(dayOfYear / 29);
    if (dayOfYear > starts[monthNumber]) ++monthNumber;
    month = static_cast<double>(monthNumber);
    day = dayOfYear - starts[monthNumber - 1];
    return parts;
}

// Returns a copy that the caller owns. Spans taken from it are valid only while that ArrayPtr
// lives.
ArrayPtr doubleArgument(const kaArray* argument, const char* builtin) {
    if (!kaIsDouble(argument)) {
        kaErrMsgIdAndTxt(utSprintf("KORVEX:%s:NonDoubleInput", builtin).c_str(),
                         "The %s function only accepts double arrays.", builtin);
    }
    return ArrayPtr(kaCreateFullCopy(argument));
}

/// One span for each part. A span as long as the result gives each element its own value, and any
/// other gives its first to all.
kaArray* createDateNumbers(std::size_t rows, std::size_t columns,
                           const std::vector<std::span<const double>>& sources) {
    kaArray* result = kaCreateDoubleMatrix(rows, columns);
    const auto numbers = kaWritableElements<double>(result);
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        // Parts without a source stay 0, so three sources give midnight.
        DateParts parts{};
        for (std::size_t i = 0; i < sources.size(); ++i) {
            parts[i] = sources[i][sources[i].size() == numbers.size() ? k : 0];
        }
        numbers[k] = std::apply(dateNumberFromParts, parts);
    }
    return result;
}

// Reads each row as one date. Elements are stored column by column, so part i is the run of `rows`
// values that starts at i * rows; with 4 rows, the months are elements 4 to 7.
kaArray* dateNumbersFromRows(const kaArray* argument) {
    const ArrayPtr matrix = doubleArgument(argument, "datenumka");
    const std::size_t rows = kaGetM(matrix);
    if (kaGetN(matrix) != dayParts && kaGetN(matrix) != allParts) {
        kaErrMsgIdAndTxt("KORVEX:datenumka:InvalidInputSize",
                         "Single argument should have three or six columns.");
    }
    std::vector<std::span<const double>> sources;
    for (std::size_t i = 0; i < kaGetN(matrix); ++i) {
        sources.push_back(kaElements<double>(matrix).subspan(i * rows, rows));
    }
    return createDateNumbers(rows, 1, sources);
}

kaArray* dateNumbersFromArrays(Arguments arguments) {
    // Keeps the copies alive until createDateNumbers has read the spans. Growth of this vector
    // moves only the owners, not the elements the spans point to.
    std::vector<ArrayPtr> arrays;
    std::vector<std::span<const double>> sources;
    std::size_t rows = 0;
    std::size_t columns = 0;
    for (const kaArray* argument : arguments) {
        // One empty argument makes the whole result empty, and the arguments after it are not
        // looked at.
        if (kaIsEmpty(argument)) return kaCreateDoubleMatrix(0, 0);
        sources.push_back(
            kaElements<double>(arrays.emplace_back(doubleArgument(argument, "datenumka"))));
        // Rows and columns grow separately, so a scalar beside a 2-by-5 array gives a 2-by-5
        // result.
        rows = std::max(rows, kaGetM(argument));
        columns = std::max(columns, kaGetN(argument));
    }
    return createDateNumbers(rows, columns, sources);
}

}  // namespace

double dateNumberFromParts(double year, double month, double day, double hour, double minute,
                           double second) {
    // Tested here because these two go through an integer conversion; a NaN in another part
    // spreads through the sum by itself.
    if (std::isnan(year) || std::isnan(month)) return std::numeric_limits<double>::quiet_NaN();
    // The index counts from 0 so that division gives the years to carry: month 14 of 1999 has
    // index 13, which adds one year and leaves 1, February 2000. The carry must come before the
    // leap year is looked up.
    const std::int32_t monthIndex = std::max(checkedInteger<std::int32_t>(month), 1) - 1;
    year += monthIndex / 12;
    const double fraction = (second + (hour * 3600 + minute * 60)) / secondsPerDay;
    // For 1 March 2000 this is 730485 + 60 + 1 = 730546. The day is simply added, so day 0 is the
    // last day of the month before.
    return daysBeforeYear(year) + monthStartTable(year)[monthIndex % 12] + day + fraction;
}

void bnDatenumkaFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    if (nlhs > 1) kaErrMsgIdAndTxt("KORVEX:datenumka:TooManyOutputs", "Too many output arguments.");
    // One input is a matrix with a date in each row; three or six are separate arrays, one for
    // each part.
    if (nrhs != 1 && nrhs != dayParts && nrhs != allParts) {
        kaErrMsgIdAndTxt("KORVEX:datenumka:InvalidNumberOfInputs",
                         "Expect one, three or six input arguments.");
    }
    plhs[0] =
        nrhs == 1 ? dateNumbersFromRows(prhs[0]) : dateNumbersFromArrays(argumentsOf(nrhs, prhs));
}

void bnDateveckaFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    if (nrhs > 2) kaErrMsgIdAndTxt("KORVEX:datevecka:TooManyInputs", "Too many input arguments.");
    if (nrhs < 1) kaErrMsgIdAndTxt("KORVEX:datevecka:TooFewInputs", "Not enough input arguments.");
    const ArrayPtr input = doubleArgument(prhs[0], "datevecka");
    if (nlhs > 1 && nlhs != dayParts && nlhs != allParts) {
        kaErrMsgIdAndTxt("KORVEX:datevecka:IncorrectNumberofOutputs",
                         "Expect one, three or six output arguments.");
    }
    const Rounding rounding = nrhs == 2 ? roundingOption(prhs[1]) : Rounding::None;
    const auto numbers = kaElements<double>(input);

    // Each part goes to a column of the one output, or to an output of its own.
    std::vector<std::span<double>> targets;
    // With one output or none, a single matrix has a row for each date number, whatever the
    // input's shape. Separate outputs keep the input's row and column counts instead.
    if (nlhs <= 1) plhs[0] = kaCreateDoubleMatrix(numbers.size(), allParts);
    for (std::size_t i = 0; i < (nlhs == dayParts ? dayParts : allParts); ++i) {
        if (nlhs > 1) plhs[i] = kaCreateDoubleMatrix(kaGetM(input), kaGetN(input));
        targets.push_back(nlhs > 1
                              ? kaWritableElements<double>(plhs[i])
                              : kaWritableElements<double>(plhs[0]).subspan(i * numbers.size()));
    }
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        // Three outputs leave no place for the time, so it is neither split nor rounded, and the
        // date is that of the number rounded down.
        const DateParts parts = partsFromDateNumber(numbers[k], nlhs != dayParts, rounding);
        for (std::size_t i = 0; i < targets.size(); ++i) targets[i][k] = parts[i];
    }
}
