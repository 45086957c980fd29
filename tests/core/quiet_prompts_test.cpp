// Boxes nobody answers: none waits, and a question is answered with the choice that changes
// nothing.
#include "core/support/quiet_prompts.h"

#include <gtest/gtest.h>

namespace fenwick {
namespace {

using Answer = UserPrompts::Answer;
using Buttons = UserPrompts::Buttons;
using Icon = UserPrompts::Icon;

TEST(QuietPrompts, AnswersQuestionsWithTheChoiceThatChangesNothing) {
    QuietPrompts prompts;
    struct Case {
        Buttons buttons;
        Answer answer;
    };
    const Case cases[] = {
        {Buttons::Ok, Answer::Ok},
        {Buttons::OkCancel, Answer::Cancel},
        {Buttons::YesNo, Answer::No},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            prompts.MessageBox(QStringLiteral("t"), QStringLiteral("c"), Icon::Question, c.buttons),
            c.answer);
    }
    EXPECT_TRUE(prompts.OpenFileName(QStringLiteral("*.hex"), QStringLiteral("a.hex")).isEmpty());
    EXPECT_TRUE(prompts.SaveFileName(QStringLiteral("*.cfg"), QStringLiteral("m.cfg")).isEmpty());
}

} // namespace
} // namespace fenwick
