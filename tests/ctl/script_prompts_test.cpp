// A script's boxes: none waits, and a question is answered with the choice that changes
// nothing.
#include "ctl/script_prompts.h"

#include <gtest/gtest.h>

namespace fenwick::ctl {
namespace {

using Answer = UserPrompts::Answer;
using Buttons = UserPrompts::Buttons;
using Icon = UserPrompts::Icon;

TEST(ScriptPrompts, AnswersQuestionsWithTheChoiceThatChangesNothing) {
    ScriptPrompts prompts;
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
} // namespace fenwick::ctl
