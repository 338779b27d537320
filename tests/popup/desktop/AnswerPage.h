#pragma once

#include "PageProbe.h"
#include "fakes/FakeWorkspace.h"
#include "popup/TranscriptText.h"
#include "ui/HTMLStringView.h"

// A transcript of one turn: `question`, answered with `response`.
inline TranscriptState answered(const QString& question, const QString& response)
{
    TranscriptState state;
    state.turns = {ChatTurn::begun(question)};
    state.turns[0].response = response;
    return state;
}

// An HTML view shown on its own, and the probe that reads its page.
struct AnswerPage {
    AnswerPage()
    {
        view.resize(400, 300);
        view.show();
    }

    FakeWorkspace workspace;
    HTMLStringView view{QString(), workspace};
    PageProbe page{&view};
};
