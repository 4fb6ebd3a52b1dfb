// Graph panels: building, moving and freeing them, the View handlers and the right burst.
#include "forms/Kestrova_main.h"

// Placeholder until the panels land.
void TMainForm::UpdatePanels() {}
void TMainForm::CreatePanel() {}
void TMainForm::AddKind(MemoryKind) {}
void TMainForm::RemoveKind(MemoryKind) {}
void TMainForm::PhysMemoryClick() { ViewItemClick(MemoryKind::Physical); }
void TMainForm::PageFileClick() { ViewItemClick(MemoryKind::PageFile); }
void TMainForm::VirtualMemoryClick() { ViewItemClick(MemoryKind::Virtual); }
void TMainForm::ViewItemClick(MemoryKind) {}
void TMainForm::GraphImageMouseDown(Qt::MouseButton) {}
void TMainForm::FreePanels() {}
void TMainForm::DrawRecordStateIcons(int) {}
