// The strip chart of one panel.
#include "forms/Kestrova_main.h"

// Placeholder until the drawing lands.
void TMainForm::AdvanceGraph(MemoryKind) {}
void TMainForm::DrawScaleLabels(int, int) {}
void TMainForm::RedrawTimeStrip(int) {}
