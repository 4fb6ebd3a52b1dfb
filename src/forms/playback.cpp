// Playing a record file back through the graphs.
#include "forms/Kestrova_main.h"

// Placeholder until playback lands.
void TMainForm::OpenClick() {}
void TMainForm::PlayClick() {}
void TMainForm::FinishPlayback() {}
void TMainForm::ReadPlayedSample() {}
