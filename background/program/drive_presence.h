// Which drives answer: the letter is mapped to a drive and its volume
// answers (a medium is present). A drive whose root holds only folders or hidden
// files is as present as any other.
#pragma once

#include "background/core/drive_engines.h"

namespace veltrane::background {

bool DriveAnswers(int index);
DriveMask PresentDrives();

}  // namespace veltrane::background
