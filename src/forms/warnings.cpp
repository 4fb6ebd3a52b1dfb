// The limit test of one kind.
#include "forms/Kestrova_main.h"

// Placeholder until the warnings land.
void TMainForm::LimitTest(MemoryKind) {}
