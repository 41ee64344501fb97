// The stdio mode, between real processes.

#include <gmock/gmock.h>

#include "support/k_test.h"

namespace korvex::test {
namespace {

using testing::HasSubstr;

// Separate interpreter processes are started, and the bytes one writes to standard output become
// the standard input of another. sentBy() runs the sender and cuts off the text before the data;
// the tests then pass that data on whole, shortened or extended, and check the receiver's output,
// errors and exit status. The two constants are the receiver's replies: the first appears even
// when loading then fails, the second follows a variable that was loaded.
const std::string ready = "flushed_stdout\nack load stdio\n";
const std::string finished = "ack load finished\n";

class Stdio : public KTest {
protected:
    /// What follows the line that announces the data.
    static std::string sentBy(const std::string& code) {
        const std::string announcement = "start_binary\n";
        const ProcessResult sender = runKorvex({"-e", code});
        EXPECT_EQ(sender.status, 0) << sender.errors;
        EXPECT_THAT(sender.output, HasSubstr(announcement));
        // Everything up to the end of the output is kept, so a surplus byte from the sender would
        // reach the receiver too.
        return sender.output.substr(sender.output.find(announcement) + announcement.size());
    }
};

TEST_F(Stdio, CarriesTheFirstSelectedVariableAndNoByteMore) {
    // b is sent although c is named first: the order in the workspace decides, not the order of
    // the arguments.
    const std::string first = sentBy("a = 1; b = [2 3]; c = 4; save stdio c b");
    const std::string second =
        sentBy("feature(102, 'stdio', 2); m = containers.Map('k', 7); save stdio");
    // Commands and data share one input, so each load must stop exactly where its data ends or the
    // next command is lost. The output 2372 is 2 and 3 from b, 7 from m, and 2 variables in total,
    // which shows that c did not arrive.
    const ProcessResult receiver = runKorvex({}, "load stdio\n" + first + "load stdio\n" + second +
                                                     "fprintf('%d', b, m('k'), numel(who))\n");
    EXPECT_EQ(receiver.output, ready + finished + ready + finished + "2372");
    EXPECT_EQ(receiver.errors, "");
}

TEST_F(Stdio, WritesVersion4UntilTheLevelIsRaised) {
    // The -v7 option does not lift the level: a cell is still refused as version 4 data.
    EXPECT_THAT(runKorvex({"-e", "c = {}; save stdio -v7"}).errors, HasSubstr("KORVEX 4 WKD-file"));
    // With both arguments wrong, the level is reported before the mode. The mode is
    // case-sensitive, '102' works as text, and 1.9 is cut to 1, not rounded to 2.
    expectCases({
        {"feature(102, 'stdio')", raises("KORVEX:minrhs")},
        {"feature(102, 5, 3)", raises("KORVEX:DefaultSave:InvalidWKDFileLevel")},
        {"feature(102, 5, 1)", raises("KORVEX:DefaultSave:SaveModeMustBeString")},
        {"feature(102, 'STDIO', 1)", raises("KORVEX:DefaultSave:InvalidSaveMode")},
        {"feature('102', 'stdio', 1.9)",
         prints("Default WKD-file level for SAVE in stdio mode set to level 1 \n"
                "(KORVEX 4 compatible).\n")},
        {"save stdio eps other", raises("KORVEX:save:varNotFound", "'eps'")},
    });
}

TEST_F(Stdio, NoVariableIsQuietButDamageIsAnError) {
    const std::string nothing = sentBy("save stdio eps");
    const std::string data = sentBy("a = 1; save stdio");
    struct Exchange {
        std::string code, input, error;
    };
    // An empty error means exit status 0 is expected. Surplus input after an empty transfer passes
    // when a is named but fails without a name; data short of its last byte fails even with the
    // name.
    for (const auto& [code, input, error] : std::vector<Exchange>{
             {"load stdio", "", ""},
             {"load stdio", nothing, ""},
             {"load stdio a", nothing + "more", ""},
             {"load stdio", nothing + "more", "cantReadFile"},
             {"load stdio a", data.substr(0, data.size() - 1), "cantReadFile"},
             {"load stdio", data.substr(0, 20), "cantReadFile"},
             {"load stdio", "no data file", "unableToReadWkdFileFromStdio"},
         }) {
        const ProcessResult receiver = runKorvex({"-e", code}, input);
        EXPECT_EQ(receiver.output, ready);
        EXPECT_EQ(receiver.status, error.empty() ? 0 : 1) << receiver.errors;
        EXPECT_THAT(receiver.errors, HasSubstr(error));
    }
}

}  // namespace
}  // namespace korvex::test
