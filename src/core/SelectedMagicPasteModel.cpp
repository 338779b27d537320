#include "SelectedMagicPasteModel.h"

namespace {

// The configuration's default until the launch reads the configuration.
LLMModel g_selectedModel = LLMModel::anthropic(QStringLiteral("claude-sonnet-4-20250514"));

} // namespace

LLMModel selectedMagicPasteModel()
{
    return g_selectedModel;
}

void setSelectedMagicPasteModel(const LLMModel& model)
{
    g_selectedModel = model;
}
