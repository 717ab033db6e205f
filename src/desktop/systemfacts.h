#pragma once

#include <QString>
#include <cstdint>

// Facts about this computer for the about box's identification block.

// The low 32 bits of the file-system id of the volume that holds the
// temporary folder; 0 when it cannot be read.
uint32_t VolumeSerialOfTempFolder();

// The computer's host name; empty when it cannot be read.
QString ComputerName();
