#pragma once

#include "LLMModel.h"

// The process-wide model of the magic paste: set at launch from the configuration, changed from
// the menu and from the popup's model picker; read by the paste and the popup. Main thread only.
LLMModel selectedMagicPasteModel();
void setSelectedMagicPasteModel(const LLMModel& model);
