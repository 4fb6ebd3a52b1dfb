// Recording samples to a record file.
#include "forms/Kestrova_main.h"

// Placeholder until recording lands.
void TMainForm::RecordClick() {}
void TMainForm::AppendRecordLine() {}
