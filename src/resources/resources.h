#pragma once

// Registers the pictures compiled into zevoro_gui (":/icons/..."). A static
// library's resources are dropped by the linker unless something refers to
// them; this call is that reference. Safe to call more than once.
void InitResources();
